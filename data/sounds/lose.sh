#!/bin/sh
# Defeat: a slow falling phrase that sags at its end, like a sigh.
set -e
out="$1"
note() { # length, frequency (or a glide "from-to")
    echo "|sox -n -r 22050 -c 1 -p synth $1 triangle $2 synth $1 sine mix $2 fade t 0.01 $1 0.05"
}
sox -r 22050 -c 1 "$(note 0.32 392)" "$(note 0.32 369.99)" "$(note 0.32 349.23)" \
    "$(note 1.1 329.63-233.08)" \
    -r 22050 -c 1 -b 16 -e signed-integer "$out" lowpass 2500 tremolo 5 20 fade t 0 2.06 0.6 gain -n -3
