#!/usr/bin/env bash
# End to end under a real window manager: the real game in a private Xvfb
# of the given size with openbox or xfwm4 (which put a frame around it),
# looked at by the window's real position on the screen (xwininfo of the
# client window), not by what the game believes.
#
#   window_manager_e2e.sh TAVINE XWD_PROBE SHOT_DIR DATA_DIR WM WIDTHxHEIGHT
#
# WM "none" runs the same checks with no window manager at all (no frame,
# no full-screen state to ask for).
#
# Checks that Alt+Enter asks the window manager for full-screen state, covers
# the display from its origin with the picture centred (crisp at a whole
# multiple, or filling the display smoothly, as the display's size asks), and
# that Alt+Enter again puts the window back exactly where it was, after one
# and after three round trips; then that Ctrl++ doubles the window with the
# picture and menu bar crisply twice as large, that a window dragged to any
# size shows the whole picture centred, and that Ctrl+0 gives the first size
# back. Screenshots (PNG) are left in SHOT_DIR.
set -uo pipefail

tavine="$(realpath "$1")"
probe="$(realpath "$2")"
mkdir -p "$3"
shots="$(realpath "$3")"
data="$(realpath "$4")"
wm="$5"
screen="$6"
screen_w="${screen%x*}"
screen_h="${screen#*x}"

work="$(mktemp -d "${TMPDIR:-/tmp}/tavine-wm.XXXXXX")"
xvfb_pid=""
game_pid=""
wm_pid=""
failures=0
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
cleanup() {
  end_game_and_xvfb
  [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
die() {
  echo "FAIL: $*" >&2
  [[ -f "$work/stderr.txt" ]] && sed 's/^/  game: /' "$work/stderr.txt" >&2
  exit 1
}
pass() { echo "ok: $*"; }

[[ "$wm" == none ]] || command -v "$wm" >/dev/null || { echo "SKIP: $wm is not installed"; exit 77; }
for f in ga wa ta type; do
  [[ -f "$data/$f" ]] || { echo "SKIP: no built game data in $data"; exit 77; }
done

x_xwd_probe="$probe"
x_test_begin 840 "$shots"
# until SECONDS COMMAND...: runs COMMAND until it succeeds, or the test's one
# deadline passes (the seconds say how long the step takes on a quiet machine).
until_ok() {
  shift
  wait_for "$@"
}

# ---------------------------------------------------------------- X server and window manager
start_xvfb "${screen}x24" || die "Xvfb did not start (see its log: $(tail -n 3 "$work/xvfb.log"))"
echo "Xvfb on $DISPLAY, ${screen}, window manager $wm"

if [[ "$wm" != none ]]; then
  case "$wm" in
    # xfwm4 keeps its settings in xfconf, which needs a session bus: without
    # one (a bare CI shell) it gives its own private bus for its lifetime.
    xfwm4)
      if [[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
        xfwm4 --compositor=off >"$work/wm.log" 2>&1 &
      else
        dbus-run-session -- xfwm4 --compositor=off >"$work/wm.log" 2>&1 &
      fi ;;
    *) "$wm" >"$work/wm.log" 2>&1 & ;;
  esac
  wm_pid=$!
  wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  until_ok 30 wm_running || die "$wm did not start"
fi

# ---------------------------------------------------------------- the game
for f in ga wa ta type; do ln -s "$data/$f" "$work/$f"; done
(cd "$work" && SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" exec "$tavine") \
  >"$work/stdout.txt" 2>"$work/stderr.txt" &
game_pid=$!
wait_for_window 600

geometry() { # "x y w h" of the client window on the screen
  xwininfo -id "$wid" 2>/dev/null | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                                         /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}'
}
framed() { # the window manager has framed the window at its first size
  { [[ "$wm" == none ]] || xprop -id "$wid" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; } &&
    [[ "$(geometry)" == *" 640 502" ]]
}
until_ok 60 framed || die "the window was never framed by $wm (at $(geometry))"
read -r x0 y0 w0 h0 < <(geometry)
echo "window at $x0,$y0 ${w0}x${h0}"

# The title stands: its picture has many colours, the logo before it few,
# and two dumps in a row are the same with the game run on between them
# (the wipe from the logo is over).
title_shown() {
  local distinct
  read -r distinct _ < <("$probe" "$work/$1.xwd" stats "$x0" "$((y0 + 22))" 640 480)
  [[ "${distinct:-0}" -ge 1000 ]]
}
x_game_area "$x0" "$y0" 640 502
wait_for_still title title_shown || die "the title never showed ($x_wait_why)"
xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || xdotool windowfocus --sync "$wid" >/dev/null 2>&1

at() { [[ "$(geometry)" == "$*" ]]; }
full_state() { xprop -id "$wid" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN; }
no_full_state() { ! full_state; }

# Where the picture lies on the display in full screen, by the rule a player
# sees: a whole multiple of 640 x 480 with borders when it fills at least 85 %
# of the best fit, else the best fit with the aspect kept.
read -r pw ph < <(awk -v W="$screen_w" -v H="$screen_h" 'BEGIN {
  fit = (W / 640 < H / 480) ? W / 640 : H / 480; k = int(fit)
  if (k >= 1 && k >= 0.85 * fit) { print 640 * k, 480 * k }
  else if (W * 480 > H * 640) { print int(H * 640 / 480), H } else { print W, int(W * 480 / 640) } }')
px=$(((screen_w - pw) / 2))
py=$(((screen_h - ph) / 2))
scale_k=$((pw % 640 == 0 ? pw / 640 : 0))

# ---------------------------------------------------------------- full screen round trips
for round in 1 2 3; do
  xdotool key alt+Return
  if until_ok 30 at "0 0 $screen_w $screen_h"; then
    [[ "$round" -eq 1 ]] && pass "Alt+Enter covers the display from its origin (0,0 ${screen_w}x${screen_h})"
  else
    fail "round $round: in full screen the window is at $(geometry), not 0 0 $screen_w $screen_h"
  fi
  if [[ "$round" -eq 1 && "$wm" != none ]]; then
    until_ok 20 full_state && pass "the window is in the window manager's full-screen state" ||
      fail "the window never asked for _NET_WM_STATE_FULLSCREEN"
  fi
  if [[ "$round" -eq 1 ]]; then
    # The picture once drawn at its new size: the middle is no longer black.
    picture_drawn() {
      grab full
      [[ "$("$probe" "$work/full.xwd" probe "$((screen_w / 2))" "$((screen_h / 2 + ph / 4))")" != "0 0 0" ]]
    }
    until_ok 20 picture_drawn
    "$probe" "$work/full.xwd" png "$shots/full_screen_${wm}_${screen}.png"
    borders_black=1
    if [[ "$py" -gt 0 ]]; then
      read -r distinct r g b _ < <("$probe" "$work/full.xwd" stats 0 0 "$screen_w" "$py")
      [[ "$distinct $r $g $b" == "1 0 0 0" ]] || borders_black=0
    fi
    if [[ "$px" -gt 0 ]]; then
      read -r distinct r g b _ < <("$probe" "$work/full.xwd" stats 0 0 "$px" "$screen_h")
      [[ "$distinct $r $g $b" == "1 0 0 0" ]] || borders_black=0
    fi
    if [[ "$scale_k" -ge 1 ]]; then what="${scale_k}x"; else what="smoothly scaled"; fi
    [[ "$borders_black" -eq 1 ]] && pass "the ${pw}x${ph} picture ($what) lies at $px,$py with black borders around it" ||
      fail "the borders around $px,$py ${pw}x${ph} are not plain black"
    read -r distinct _ < <("$probe" "$work/full.xwd" stats "$px" "$py" "$pw" "$ph")
    read -r _ er eg eb _ < <("$probe" "$work/full.xwd" stats "$px" "$py" "$pw" 1)
    [[ "$distinct" -ge 1000 && "$er $eg $eb" != "0 0 0" ]] && pass "the title fills the picture's place up to its top row" ||
      fail "the picture's place holds $distinct colours, its top row is mostly $er $eg $eb"
    if [[ "$scale_k" -ge 2 ]]; then
      read -r uneven total < <("$probe" "$work/full.xwd" blocks "$scale_k" "$px" "$py" "$pw" "$ph")
      [[ "$uneven" -eq 0 ]] && pass "the picture is ${scale_k}x crisp: each pixel a ${scale_k}x${scale_k} block ($total blocks)" ||
        fail "$uneven of $total ${scale_k}x${scale_k} blocks are uneven"
    fi
  fi
  xdotool key alt+Return
  if until_ok 30 at "$x0 $y0 $w0 $h0"; then
    [[ "$round" -eq 1 || "$round" -eq 3 ]] && pass "after $round round trip(s) the window is back at $x0,$y0 ${w0}x${h0}"
  else
    fail "after $round round trip(s) the window is at $(geometry), not $x0 $y0 $w0 $h0"
  fi
  [[ "$wm" == none ]] || until_ok 20 no_full_state || fail "round $round: the window keeps the full-screen state after leaving it"
done

# ---------------------------------------------------------------- larger windows
xdotool key ctrl+plus
if until_ok 30 at "$x0 $y0 1280 1004"; then
  pass "Ctrl++ doubles the window (1280x1004 at $x0,$y0)"
  bar_drawn() {
    grab double
    local distinct
    read -r distinct _ < <("$probe" "$work/double.xwd" stats "$x0" "$y0" 400 44)
    [[ "${distinct:-0}" -ge 3 ]]
  }
  until_ok 20 bar_drawn || fail "the doubled window shows no menu bar"
  "$probe" "$work/double.xwd" png "$shots/window_2x_${wm}.png" "$x0" "$y0" 1280 1004
  read -r uneven total < <("$probe" "$work/double.xwd" blocks 2 "$x0" "$y0" 1280 1004)
  [[ "$uneven" -eq 0 ]] && pass "bar and picture are crisp at 2x ($total blocks of 2x2)" ||
    fail "$uneven of $total 2x2 blocks of the doubled window are uneven"
else
  fail "after Ctrl++ the window is at $(geometry), not $x0 $y0 1280 1004"
fi

xdotool windowsize "$wid" 1000 700
if until_ok 30 at "$x0 $y0 1000 700"; then
  # 640 x 502 scaled to 700 rows is 892 wide: 54 columns of border each side.
  centred() {
    grab dragged
    local l r m
    read -r l _ < <("$probe" "$work/dragged.xwd" stats "$x0" "$y0" 54 700)
    read -r r _ < <("$probe" "$work/dragged.xwd" stats "$((x0 + 946))" "$y0" 54 700)
    read -r m _ < <("$probe" "$work/dragged.xwd" stats "$((x0 + 54))" "$((y0 + 60))" 892 600)
    [[ "$l" -eq 1 && "$r" -eq 1 && "$m" -ge 1000 ]]
  }
  until_ok 20 centred && pass "a window dragged to 1000x700 shows the whole picture centred between borders" ||
    fail "the 1000x700 window does not show the picture centred"
  "$probe" "$work/dragged.xwd" png "$shots/window_1000x700_${wm}.png" "$x0" "$y0" 1000 700
else
  fail "the window could not be sized to 1000x700 (at $(geometry))"
fi

xdotool key ctrl+0
until_ok 30 at "$x0 $y0 640 502" && pass "Ctrl+0 gives the first size back" ||
  fail "after Ctrl+0 the window is at $(geometry), not $x0 $y0 640 502"

kill -0 "$game_pid" 2>/dev/null || die "the game ended on its own"
if [[ "$failures" -gt 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed; screenshots in $shots"
