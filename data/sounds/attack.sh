#!/bin/sh
# Attack: a punchy hit, a crack of noise on top of a fast falling tone.
set -e
out="$1"
sox -n -r 22050 -c 1 -b 16 -e signed-integer "$out" \
    synth 0.26 sine 520-90 synth 0.26 whitenoise mix \
    lowpass 3500 fade q 0.001 0.26 0.22 overdrive 6 gain -n -2
