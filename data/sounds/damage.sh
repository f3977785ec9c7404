#!/bin/sh
# Damage: a lower, heavier thud than the attack, with a short rumble after it.
set -e
out="$1"
sox -n -r 22050 -c 1 -b 16 -e signed-integer "$out" \
    synth 0.4 sine 150-38 synth 0.4 brownnoise mix \
    lowpass 420 fade q 0.002 0.4 0.3 gain -n -2
