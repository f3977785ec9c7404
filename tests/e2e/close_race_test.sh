#!/usr/bin/env bash
# Closing the game while events are still on their way: the real game in a
# private Xvfb, started and closed CYCLES times (30 unless given), each time
# under a flood of key presses with its first menu open (the menu's own loop
# takes the events), closed in turn by the exit command chosen in that menu,
# by SIGTERM and by SIGINT. Every close must end the game with exit code 0
# and leave no X error in its output.
#
#   close_race_test.sh TAVINE XWD_PROBE KEEP_DIR DATA_DIR [CYCLES]
set -uo pipefail

tavine="$(realpath "$1")"
probe="$(realpath "$2")"
mkdir -p "$3"
keep="$(realpath "$3")"
data="$(realpath "$4")"
cycles="${5:-30}"
work="$(mktemp -d "${TMPDIR:-/tmp}/tavine-close-race.XXXXXX")"
xvfb_pid=""
game_pid=""
flood_pid=""
failures=0

source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
x_xwd_probe="$probe"
x_test_begin 600 "$keep"
cleanup() {
  [[ -n "$flood_pid" ]] && kill "$flood_pid" 2>/dev/null
  end_game_and_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
x_report_helpers

x_need_data "$data"
folder="$work/game"
mkdir -p "$folder"
for f in ga wa ta type; do ln -s "$data/$f" "$folder/$f"; done

start_xvfb || die "Xvfb did not start"
export SDL_AUDIODRIVER=dummy

# Key presses as fast as xdotool sends them, until stopped: a key that
# neither the game nor its menus take, so that the menu still chooses what
# it is told while the window is flooded with events.
start_flood() {
  (while :; do xdotool key --delay 0 --repeat 50 F12 2>/dev/null || break; done) &
  flood_pid=$!
}
stop_flood() {
  [[ -n "$flood_pid" ]] && kill "$flood_pid" 2>/dev/null && wait "$flood_pid" 2>/dev/null
  flood_pid=""
}

colours() { "$probe" "$work/$1.xwd" stats "${@:2}" | awk '{print $1}'; } # colours SHOT X Y W H
bar_drawn() { [[ "$(colours "$1" "$wx" "$wy" 640 22)" -ge 3 ]]; }
# The first menu drawn under the bar: the picture there has changed.
menu_open() { [[ "$("$probe" "$work/$1.xwd" diff "$work/before.xwd" "$wx" "$((wy + 22))" 160 60 | awk '{print $1}')" -gt 100 ]]; }

errors=0
for ((cycle = 1; cycle <= cycles; cycle++)); do
  x_game_log="$work/game-$cycle"
  start_game "$folder" "$tavine"
  wait_for_window --onlyvisible --class tavine
  read -r wx wy < <(xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
  wait_for_screen before bar_drawn || die "cycle $cycle: the window shows no menu bar ($x_wait_why)"
  xdotool windowfocus --sync "$wid" 2>/dev/null
  start_flood
  # Alt+M opens the first menu: its own loop takes the flood from now on.
  xdotool key alt+m 2>/dev/null
  wait_for_screen menu menu_open || die "cycle $cycle: the first menu did not open ($x_wait_why)"
  case $((cycle % 3)) in
  0) how="the exit command"
     # Up from the first item wraps to the last, the exit command.
     xdotool key Up Return 2>/dev/null ;;
  1) how="SIGTERM"
     kill -TERM "$game_pid" ;;
  2) how="SIGINT"
     kill -INT "$game_pid" ;;
  esac
  if ! x_wait_limit=30 wait_for_exit; then
    # The menu may have missed a key under the flood: ask once more, plainly.
    stop_flood
    kill -TERM "$game_pid" 2>/dev/null
    wait_for_exit || die "cycle $cycle: the game did not end ($how)"
    how="$how, then SIGTERM"
  fi
  stop_flood
  if [[ "$game_status" -ne 0 ]]; then
    fail "cycle $cycle: $how ended the game with exit code $game_status: $(tail -n 5 "$x_game_log.stderr.txt")"
  fi
  if grep -qi "X Error\|X error" "$x_game_log.stderr.txt"; then
    errors=$((errors + 1))
    fail "cycle $cycle ($how): an X error in the game's output: $(grep -i -A4 "X error" "$x_game_log.stderr.txt")"
  fi
done
[[ "$errors" -eq 0 ]] && pass "$cycles starts and closes under key floods: no X error in the game's output"
[[ "$failures" -eq 0 ]] || exit 1
pass "every close ended the game with exit code 0"
