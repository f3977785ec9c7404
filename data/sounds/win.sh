#!/bin/sh
# Victory fanfare: three quick rising notes and a long bright chord of C major.
set -e
out="$1"
note() { # length, then the frequencies of the voices sounding together
    len="$1"; shift
    spec="synth $len square $1"
    shift
    for f in "$@"; do spec="$spec synth $len square mix $f"; done
    echo "|sox -n -r 22050 -c 1 -p $spec fade t 0.005 $len 0.03"
}
sox -r 22050 -c 1 "$(note 0.12 392)" "$(note 0.12 523.25)" "$(note 0.12 659.25)" \
    "$(note 0.9 523.25 659.25 783.99 1046.5)" \
    -r 22050 -c 1 -b 16 -e signed-integer "$out" lowpass 6000 fade t 0 1.26 0.4 gain -n -3
