#!/bin/sh
# Special attack: a rising sweep with a shimmer of vibrato, ending on a ring.
set -e
out="$1"
sox -n -r 22050 -c 1 -b 16 -e signed-integer "$out" \
    synth 0.9 square 220-1760 synth 0.9 sine mix 440-3520 \
    gain -8 tremolo 18 40 lowpass 5000 echo 0.8 0.7 60 0.35 fade t 0.01 0.9 0.25 gain -n -3
