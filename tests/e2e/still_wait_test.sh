#!/usr/bin/env bash
# The wait every X test makes before a key (tests/support/xvfb.sh,
# wait_for_still) passes only when the game has run on over a still picture:
# a game starved of the CPU at a picture that looks final (the last band of a
# wipe drawn, the wipe's end and the keys it takes one step later) must not
# pass it, however many grabs in a row are the same. The starved game is the
# real one, stopped (SIGSTOP) on a still picture, in a private Xvfb.
#
#   still_wait_test.sh TAVINE XWD_PROBE DATA_DIR [KEEP_DIR]
set -uo pipefail

tavine="$(realpath "$1")"
probe="$(realpath "$2")"
data="$(realpath "$3")"
work="$(mktemp -d "${TMPDIR:-/tmp}/tavine-still.XXXXXX")"
xvfb_pid=""
game_pid=""
failures=0

source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
x_xwd_probe="$probe"
x_test_begin 180 "${4:-}"
cleanup() {
  [[ -n "$game_pid" ]] && kill -CONT "$game_pid" 2>/dev/null
  end_game_and_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
x_report_helpers

x_need_data "$data"
for f in ga wa ta type; do ln -s "$data/$f" "$work/$f"; done
start_xvfb || die "Xvfb did not start"
start_game "$work" SDL_AUDIODRIVER=dummy "$tavine"
wait_for_window
read -r wx wy ww wh < <(xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                             /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}')
x_game_area "$wx" $((wy + wh - 480))
[[ -n "$(x_game_runs)" ]] || die "the game's main thread cannot be looked at"

# Any picture that stands: the logo, or the title after it.
drawn() { [[ "$("$probe" "$work/$1.xwd" stats "$wx" $((wy + wh - 480)) 640 480 | awk '{print $1}')" -ge 2 ]]; }
wait_for_still running drawn || die "the game's picture never stood still ($x_wait_why)"
pass "a running game's still picture passes the wait"

# Stopped: the picture stays as it is, grab after grab.
kill -STOP "$game_pid"
tries=40 passed=0 same=0
rm -f "$work/stopped.still.xwd"
x_still_seen=""
x_still_since=""
for _ in $(seq "$tries"); do
  x_still_try stopped drawn && passed=$((passed + 1))
  # A grab the same as the one the wait holds, which a wait on the picture
  # alone takes for still.
  grab look && [[ -f "$work/stopped.still.xwd" ]] && x_same_picture "$work/look.xwd" "$work/stopped.still.xwd" \
    "$wx" $((wy + wh - 480)) 640 480 && same=$((same + 1))
done
# The looks outlast the time the picture has to stand: only the game's
# running decides.
if [[ "$passed" -eq 0 && "$same" -gt 0 && -n "$x_still_seen" ]]; then
  pass "a stopped game does not pass: $tries looks, $same of them the same picture as the one before, none passed"
else
  fail "a stopped game passed the wait $passed times in $tries looks ($same showed the same picture)"
fi

# Running again, it passes.
kill -CONT "$game_pid"
wait_for_still again drawn && pass "the game run on, its still picture passes the wait again" ||
  fail "the game run on, the wait did not pass ($x_wait_why)"

kill -TERM "$game_pid"
wait_for_exit || fail "the game did not end on SIGTERM"
[[ "$failures" -eq 0 ]] || exit 1
echo "all still-wait checks passed"
