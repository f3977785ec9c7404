#!/bin/sh
# Miss: a short dull buzz, two detuned low saws beating against each other,
# muffled so it tells off without startling.
set -e
out="$1"
sox -n -r 22050 -c 1 -b 16 -e signed-integer "$out" \
    synth 0.22 sawtooth 98 synth 0.22 sawtooth mix 104 \
    lowpass 700 fade t 0.005 0.22 0.06 gain -n -4
