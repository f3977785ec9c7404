#!/bin/sh
# Key click (about 40 ms): a bright tick over a breath of noise, gone at once,
# so fast typing stays crisp and never smears.
set -e
out="$1"
sox -n -r 22050 -c 1 -b 16 -e signed-integer "$out" \
    synth 0.04 sine 2600 synth 0.04 pinknoise mix \
    highpass 900 fade q 0.002 0.04 0.034 gain -n -3
