#!/usr/bin/env bash
# What the player is told, and that nothing is lost or left waiting: the real
# game in a private Xvfb.
#
#   told_test.sh TAVINE XWD_PROBE KEEP_DIR DATA_DIR
#
# - A folder named in Japanese with characters Shift-JIS does not have: the
#   message names it exactly as written (standard error byte for byte; the
#   box in the window is kept as a picture in KEEP_DIR).
# - A termination signal while the desktop's message box is shown (no game
#   in the folder) ends the game and the box's process with it; while the
#   game's own box is shown in the window, it ends the game with exit 0.
# - A new file of a save cut short by a kill ("sa.new", and a link planted at
#   "records.txt.new") is removed at the next start; the old files and what
#   the link named are untouched.
set -uo pipefail

tavine="$(realpath "$1")"
probe="$(realpath "$2")"
mkdir -p "$3"
keep="$(realpath "$3")"
data="$(realpath "$4")"
work="$(mktemp -d "${TMPDIR:-/tmp}/tavine-told.XXXXXX")"
chmod 755 "$work"
xvfb_pid=""
game_pid=""
failures=0

source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
x_xwd_probe="$probe"
x_test_begin 240 "$keep"
cleanup() {
  end_game_and_xvfb
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
x_report_helpers

x_need_data "$data"
start_xvfb || die "Xvfb did not start"
export SDL_AUDIODRIVER=dummy

# 読み取り 専用, then é and 한, which Shift-JIS does not have.
name=$'\xe8\xaa\xad\xe3\x81\xbf\xe5\x8f\x96\xe3\x82\x8a \xe5\xb0\x82\xe7\x94\xa8 caf\xc3\xa9 \xed\x95\x9c'

# ---------------------------------------------------------------- the desktop's box and SIGTERM
empty="$work/empty $name"
mkdir -p "$empty"
x_game_log="$work/desktop-box"
start_game "$empty" "$tavine"
desktop_box() { xwininfo -root -children | grep -q '"Tavine": ()'; }
wait_for desktop_box || die "no desktop message box for a folder with no game ($x_wait_why)"
box_process="$(pgrep -P "$game_pid" | head -n 1)"
kill -TERM "$game_pid"
if wait_for_exit; then
  [[ "$game_status" -eq 1 ]] && pass "desktop box: SIGTERM ends the game (exit 1, it could not start)" ||
    fail "desktop box: the game exited with $game_status after SIGTERM"
else
  fail "desktop box: the game still waits on its box after SIGTERM ($x_wait_why)"
  kill -KILL "$game_pid" 2>/dev/null
  game_pid=""
fi
box_gone() { ! desktop_box && { [[ -z "$box_process" ]] || ! kill -0 "$box_process" 2>/dev/null; }; }
wait_for box_gone && pass "desktop box: the box and its process went with the game" ||
  fail "desktop box: the box or its process ($box_process) stayed"
if grep -qF -- "the folder $empty holds no game" "$x_game_log.stderr.txt"; then
  pass "desktop box: standard error names the folder as it is written"
else
  fail "desktop box: standard error: $(cat "$x_game_log.stderr.txt")"
fi

# ---------------------------------------------------------------- the game's own box and SIGTERM
# A folder the game cannot write: told in the window. Root writes
# everywhere: as root the game runs as nobody there.
locked="$work/locked $name"
mkdir -p "$locked"
for f in ga wa ta type; do cp "$data/$f" "$locked/"; done
chmod 644 "$locked"/*
chmod 555 "$locked"
runas=()
program="$tavine"
if [[ "$(id -u)" -eq 0 ]]; then
  runas=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
  program="$work/tavine"
  cp "$tavine" "$program"
  chmod 755 "$program"
fi
x_game_log="$work/window-box"
start_game "$locked" "${runas[@]}" "$program"
wait_for_window --onlyvisible --class tavine
read -r wx wy < <(xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
told() { grep -q "will not be saved" "$x_game_log.stderr.txt"; }
wait_for told || fail "window box: nothing told about the folder ($x_wait_why)"
# The box over the picture: its warning icon's yellow and its text.
box_drawn() { (($("$probe" "$work/$1.xwd" stats "$wx" "$((wy + 22))" 640 480 | awk '{print $1}') > 8)); }
wait_for_screen window_box box_drawn || fail "window box: no box drawn ($x_wait_why)"
x_to_png "$work/window_box.xwd" "$keep/window_box_named_folder.png" 2>/dev/null
if grep -qF -- "the folder $locked" "$x_game_log.stderr.txt"; then
  pass "window box: standard error names the folder as it is written"
else
  fail "window box: standard error: $(cat "$x_game_log.stderr.txt")"
fi
kill -TERM "$game_pid"
if wait_for_exit; then
  [[ "$game_status" -eq 0 ]] && pass "window box: SIGTERM while the box is shown ends the game (exit 0)" ||
    fail "window box: exit $game_status after SIGTERM"
else
  fail "window box: the game did not end on SIGTERM while its box was shown ($x_wait_why)"
  kill -KILL "$game_pid" 2>/dev/null
  game_pid=""
fi

# ---------------------------------------------------------------- leftovers of a kill
left="$work/left"
mkdir -p "$left" "$work/outside"
for f in ga wa ta type; do ln -s "$data/$f" "$left/$f"; done
printf '\003' >"$left/sa"
printf 'half a save' >"$left/sa.new"
printf 'not the game'"'"'s' >"$work/outside/victim.txt"
ln -s "$work/outside/victim.txt" "$left/records.txt.new"
x_game_log="$work/leftovers"
start_game "$left" "$tavine"
wait_for_window --onlyvisible --class tavine
tidied() { [[ ! -e "$left/sa.new" && ! -L "$left/sa.new" && ! -L "$left/records.txt.new" && ! -e "$left/records.txt.new" ]]; }
wait_for tidied && pass "leftovers: sa.new and the link at records.txt.new are removed at start" ||
  fail "leftovers: the folder still holds $(ls -A "$left" | tr '\n' ' ')"
[[ "$(cat "$work/outside/victim.txt")" == "not the game's" ]] && pass "leftovers: what the link named is untouched" ||
  fail "leftovers: the link's target now holds '$(cat "$work/outside/victim.txt")'"
[[ "$(od -An -tu1 "$left/sa" | tr -d ' ')" == "3" ]] && pass "leftovers: the progress is kept" ||
  fail "leftovers: sa holds $(od -An -tu1 "$left/sa")"
kill -TERM "$game_pid"
wait_for_exit || fail "leftovers: the game did not end on SIGTERM"

[[ "$failures" -eq 0 ]] || exit 1
echo "all told checks passed"
