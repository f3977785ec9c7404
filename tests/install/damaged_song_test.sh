#!/usr/bin/env bash
# A player's own "wa" whose songs are cut short (a broken download, a mod
# gone wrong): the installed game must not play on damaged data. It tells
# which member is damaged (a box in its window, the same words on standard
# error) before anything is written, and quits with exit code 1 once the box
# is closed, instead of playing in silence or freezing on a song.
#
#   damaged_song_test.sh CMAKE BUILD_DIR [KEEP_DIR]
#
# The game runs in a private Xvfb; SDL plays into its dummy audio driver,
# which still runs the synthesizer. A failure keeps the screen and the game's
# output in KEEP_DIR.
set -uo pipefail

cmake_command=$1
build=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/tavine-song.XXXXXX")
xvfb_pid=""
game_pid=""

source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
[[ -x "$build/tests/e2e/xwd_probe" ]] && x_xwd_probe="$build/tests/e2e/xwd_probe"
x_test_begin 240 "${3:-}"
cleanup() {
  end_game_and_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
die() {
  echo "FAIL: $*" >&2
  x_keep_failure "$*"
  exit 1
}

"$cmake_command" --install "$build" --prefix "$work/prefix" >"$work/install.txt" 2>&1 ||
  die "cmake --install failed: $(cat "$work/install.txt")"

# The same archive with every song member cut to half its length.
mkdir -p "$work/wa" "$work/home/.local/share/tavine"
tar -xf "$work/prefix/share/games/tavine/wa" -C "$work/wa" || die "cannot unpack wa"
members=$(tar -tf "$work/prefix/share/games/tavine/wa")
for member in $members; do
  if [[ "$member" == *.mgz ]]; then
    size=$(stat -c %s "$work/wa/$member")
    head -c $((size / 2)) "$work/wa/$member" >"$work/cut" && mv "$work/cut" "$work/wa/$member"
  fi
done
# shellcheck disable=SC2086 # one word per member name
tar --format=ustar -cf "$work/home/.local/share/tavine/wa" -C "$work/wa" $members || die "cannot pack wa"

start_xvfb || die "Xvfb did not start"
export SDL_AUDIODRIVER=dummy HOME="$work/home"
unset XDG_DATA_HOME

start_game "$work" "$work/prefix/bin/tavine"
wait_for_window --all --pid "$game_pid" --name Tavine
wait_for grep -q "wa: its member .*\.mgz is cut short" "$work/game.stderr.txt" ||
  die "the damaged songs were not told ($x_wait_why): $(cat "$work/game.stderr.txt")"
# The box closes with Enter, and the game ends with it: Enter once the box
# stands in the window (its own loop takes the key), again should the game
# still be there at the next look.
read -r wx wy ww wh < <(xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                             /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}')
x_game_area "$wx" "$wy" "$ww" "$wh"
box_drawn() {
  [[ -z "$x_xwd_probe" ]] && return 0
  (($("$x_xwd_probe" "$work/$1.xwd" stats "$wx" "$wy" "$ww" "$wh" | awk '{print $1}') > 8))
}
x_still_passes=0 wait_for_still box box_drawn || die "no box in the game's window ($x_wait_why)"
close_box() {
  xdotool key --window "$wid" Return 2>/dev/null
  ! kill -0 "$game_pid" 2>/dev/null
}
wait_for close_box
wait_for_exit || die "the game did not end after its box ($x_wait_why)"
rc=$game_status
[[ $rc -eq 1 ]] || die "exit code $rc"
[[ ! -e "$HOME/.local/share/tavine/sa" ]] || die "the progress file was written on damaged data"
grep -q "Tavine cannot start: the game's data file(s) wa in the folder" "$work/game.stderr.txt" ||
  die "standard error does not name wa: $(cat "$work/game.stderr.txt")"
echo "ok: damaged songs are told before anything plays; the game quit with exit code 1"
