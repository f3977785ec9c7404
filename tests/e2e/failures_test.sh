#!/usr/bin/env bash
# What a player is told when the game cannot run, or cannot save: the real
# game in a private Xvfb server, started in folders that hold no game, a
# damaged archive, no Japanese font, a folder it cannot write, and a second
# time in the same folder; and its --help and --version.
#
#   failures_test.sh TAVINE XWD_PROBE SHOT_DIR DATA_DIR
#
# Each problem must show one message box and the same words on standard
# error (the file or folder, what is wrong, what to do); where the game
# cannot run it exits non-zero once the box is closed and leaves nothing in
# the folder; where it can go on, it goes on. Screenshots of every box are
# left in SHOT_DIR.
set -uo pipefail

tavine="$(realpath "$1")"
probe="$(realpath "$2")"
mkdir -p "$3"
shots="$(realpath "$3")"
data="$(realpath "$4")"
rm -f "$shots"/*.png
work="$(mktemp -d "${TMPDIR:-/tmp}/tavine-failures.XXXXXX")"
chmod 755 "$work"
xvfb_pid=""
game_pid=""
first_pid=""
failures=0

source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
x_xwd_probe="$probe"
# One deadline for the whole test; every wait is for a condition.
x_test_begin 180 "$shots"
cleanup() {
  [[ -n "$first_pid" ]] && kill -KILL "$first_pid" 2>/dev/null
  end_game_and_xvfb
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
pass() { echo "ok: $*"; }
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
  x_keep_failure "$*"
}
die() {
  echo "FAIL: $*" >&2
  x_keep_failure "$*"
  exit 1
}

for f in ga wa ta type; do
  [[ -f "$data/$f" ]] || die "no built game data: $data/$f is missing"
done

# ---------------------------------------------------------------- command line
out="$("$tavine" --version)" && [[ "$out" =~ ^Tavine\ [0-9]+\.[0-9]+ ]] && pass "--version answers \"$out\"" ||
  fail "--version answered '$out'"
out="$("$tavine" --help)" && [[ "$out" == Usage:* && "$out" == *--version* ]] && pass "--help shows the usage" ||
  fail "--help answered '$out'"

# ---------------------------------------------------------------- X server
start_xvfb || die "Xvfb did not start"

# A folder for each case, with links to the game's data where it has them.
folder() { # folder NAME FILES...
  mkdir -p "$work/$1"
  local name="$1" f
  shift
  for f in "$@"; do ln -s "$data/$f" "$work/$name/$f"; done
  echo "$work/$name"
}

# The game takes no command line: an argument it does not know is ignored
# with a note on standard error, and the game starts.
options="$(folder options ga wa ta type)"
(cd "$options" && SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  exec "$tavine" --no-such-option file.txt) >/dev/null 2>"$work/option.txt" &
game_pid=$!
wait_for_window --onlyvisible --class tavine
kill -TERM "$game_pid"
wait "$game_pid"
status=$?
game_pid=""
[[ "$status" -eq 0 ]] && grep -q "ignored" "$work/option.txt" &&
  pass "unknown arguments are ignored with a note and the game starts" ||
  fail "with unknown arguments the game exited $status: $(cat "$work/option.txt")"

# start_in FOLDER [ENV...]: the game, its error output in $work/stderr.txt.
start_in() {
  local dir="$1"
  shift
  (cd "$dir" && env SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$@" \
    "$tavine") >/dev/null 2>"$work/stderr.txt" &
  game_pid=$!
}
# The desktop's own message box of a game with no window: a top-level
# window titled exactly "Tavine". Sets box to "W H X Y".
box_geometry() {
  xwininfo -root -children | awk '/"Tavine": \(\)/ { split($4, g, /[x+]/); print g[1], g[2], g[3], g[4]; exit }'
}
box_found() { box="$(box_geometry)"; [[ -n "$box" ]]; }
wait_box() {
  box=""
  wait_for box_found
}
# Clicks the box's OK button (bottom centre) and waits for the game's end.
# The box's window may be found before its button is drawn and listening, or
# before it takes its final size and place, on a busy machine: every second
# the box is looked up again and the click made again until the game ends.
box_tries=0
box_clicked_away() {
  local w h x y now
  ! kill -0 "$game_pid" 2>/dev/null && return 0
  if ((box_tries++ % 10 == 0)); then
    read -r w h x y <<<"$box"
    now="$(box_geometry)"
    [[ -n "$now" ]] && read -r w h x y <<<"$now"
    xdotool mousemove $((x + w / 2)) $((y + h - 40)) click 1
  fi
  return 1
}
close_box_and_wait() {
  box_tries=0
  local pid=$game_pid
  if ! wait_for box_clicked_away; then
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    game_pid=""
    return 124
  fi
  wait "$pid"
  local status=$?
  game_pid=""
  return "$status"
}
shot() { # shot NAME X Y W H
  xwd -root -silent >"$work/$1.xwd" && "$probe" "$work/$1.xwd" png "$shots/$1.png" "$2" "$3" "$4" "$5"
}

# fatal NAME FOLDER WORDS NAMED [ENV...]: the game cannot run there: one box,
# the same text (holding WORDS, and the folder when NAMED is 1) on standard
# error, exit 1 once the box is closed.
fatal() {
  local name="$1" dir="$2" words="$3" named="$4" before status
  shift 4
  before="$(ls -A "$dir" | tr '\n' ' ')"
  start_in "$dir" "$@"
  if ! wait_box; then
    fail "$name: no message box (game $(kill -0 "$game_pid" 2>/dev/null && echo running || echo ended))"
    end_game_and_xvfb_game_only
    return
  fi
  read -r w h x y <<<"$box"
  shot "$name" "$x" "$y" "$w" "$h"
  close_box_and_wait
  status=$?
  if [[ "$status" -eq 1 ]] && grep -qF -- "$words" "$work/stderr.txt" &&
    { [[ "$named" -eq 0 ]] || grep -qF -- "$dir" "$work/stderr.txt"; }; then
    pass "$name: a message box and standard error say \"$words\"$([[ "$named" -eq 1 ]] && echo " and name $dir"); exit 1"
  else
    fail "$name: exit $status, standard error: $(tr '\n' ' ' <"$work/stderr.txt")"
  fi
  [[ "$(ls -A "$dir" | tr '\n' ' ')" == "$before" ]] && pass "$name: nothing is left behind in the folder" ||
    fail "$name: the folder now holds $(ls -A "$dir" | tr '\n' ' ')"
}
end_game_and_xvfb_game_only() {
  [[ -n "$game_pid" ]] && kill -KILL "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null
  game_pid=""
}

fatal empty_folder "$(folder empty)" "holds no game" 1
damaged="$(folder damaged wa ta type)"
head -c 100000 /dev/urandom >"$damaged/ga"
fatal damaged_archive "$damaged" "ga in the folder" 1
# Every font hidden from fontconfig.
printf '<?xml version="1.0"?>\n<fontconfig><cachedir>%s</cachedir></fontconfig>\n' "$work/fc-cache" >"$work/no-fonts.conf"
nofont="$(folder nofont ga wa ta type)"
fatal no_japanese_font "$nofont" "fonts-noto-cjk" 0 FONTCONFIG_FILE="$work/no-fonts.conf"
grep -q "no Japanese font" "$work/stderr.txt" || fail "no_japanese_font: the message does not say what is missing"

# A second game in the same folder: told, and the first plays on.
twice="$(folder twice ga wa ta type)"
start_in "$twice"
first_pid=$game_pid
wait_for_window --onlyvisible --class tavine
first_wid=$wid
game_pid=""
# Another program's window over the first game's.
xlogo -geometry 800x600+0+0 >/dev/null 2>&1 &
logo_pid=$!
xlogo_shown() { xwininfo -root -children | grep -q '"xlogo"'; }
wait_for xlogo_shown || die "xlogo did not show ($x_wait_why)"
stacked_above() { # stacked_above WINDOW NAME: WINDOW is above the top-level window called NAME
  # (xwininfo lists the top-level windows from the top of the stack down)
  local n=0 me=0 other=0 id name
  while read -r id name _; do
    n=$((n + 1))
    [[ $((id)) -eq $(($1)) ]] && me=$n
    [[ "$name" == "\"$2\":" ]] && other=$n
  done < <(xwininfo -root -children | grep -E '^ +0x')
  ((other > 0 && me > 0 && me < other))
}
stacked_above "$first_wid" xlogo && fail "second_start: xlogo did not cover the first game's window"
# The first game's own files come first (a slow build writes them late), so
# that only what the second start leaves is counted.
first_files() { [[ -e "$twice/sa" && -e "$twice/temp.mid" ]]; }
game_pid=$first_pid wait_for first_files || echo "note: second_start: the first game wrote no sa and temp.mid ($x_wait_why)"
fatal second_start "$twice" "already running" 1
stacked_above "$first_wid" xlogo && pass "second_start: the first game's window was brought to the front" ||
  fail "second_start: the first game's window stayed under another window"
kill "$logo_pid" 2>/dev/null
wait "$logo_pid" 2>/dev/null
kill -0 "$first_pid" 2>/dev/null && pass "second_start: the first game plays on" || fail "second_start: the first game ended"
kill -TERM "$first_pid"
wait "$first_pid"
first_pid=""

# A folder the game cannot write: told in the window, and the game goes on.
# Root writes everywhere: as root the game runs as nobody there.
readonly_dir="$work/readonly"
mkdir -p "$readonly_dir"
for f in ga wa ta type; do cp "$data/$f" "$readonly_dir/"; done
chmod 644 "$readonly_dir"/*
chmod 555 "$readonly_dir"
runas=()
program="$tavine"
if [[ "$(id -u)" -eq 0 ]]; then
  runas=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
  program="$work/tavine" # where nobody may read it
  cp "$tavine" "$program"
  chmod 755 "$program"
fi
(cd "$readonly_dir" && SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  exec "${runas[@]}" "$program") >/dev/null 2>"$work/stderr.txt" &
game_pid=$!
wait_for_window --onlyvisible --class tavine
wait_for grep -q "will not be saved" "$work/stderr.txt"
read -r wx wy ww wh < <(xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                             /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}')
# The box over the logo: the window's picture holds its text and frame, and
# stands still (the box's own loop takes the key, without the frame loop's ticks).
drawn() { (($("$probe" "$work/$1.xwd" stats "$wx" "$wy" "$ww" "$wh" | awk '{print $1}') > 8)); }
x_game_area "$wx" "$wy" "$ww" "$wh"
x_still_passes=0 wait_for_still unwritable_folder drawn || fail "unwritable_folder: no box drawn ($x_wait_why)"
"$probe" "$work/unwritable_folder.xwd" png "$shots/unwritable_folder.png" "$wx" "$wy" "$ww" "$wh"
if grep -qF "$readonly_dir" "$work/stderr.txt" && grep -q "will not be saved" "$work/stderr.txt"; then
  pass "unwritable_folder: standard error names the folder and says the progress will not be saved"
else
  fail "unwritable_folder: standard error: $(tr '\n' ' ' <"$work/stderr.txt")"
fi
xdotool windowfocus --sync "$wid" 2>/dev/null
xdotool key Return
# Enter closes the box: the picture under it changes, and the game is still there.
closed() { (($("$probe" "$work/$1.xwd" diff "$work/unwritable_folder.xwd" "$wx" "$wy" "$ww" "$wh" | awk '{print $1}') > 0)); }
wait_for_screen after_box closed || fail "unwritable_folder: Enter did not close the box ($x_wait_why)"
kill -0 "$game_pid" 2>/dev/null && pass "unwritable_folder: the game goes on" || fail "unwritable_folder: the game ended"
kill -TERM "$game_pid"
wait "$game_pid"
game_pid=""

[[ "$failures" -eq 0 ]] || exit 1
