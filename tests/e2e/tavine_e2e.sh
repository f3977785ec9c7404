#!/usr/bin/env bash
# End to end: the real game in a private Xvfb server, driven by xdotool and
# looked at through screenshots.
#
#   tavine_e2e.sh TAVINE XWD_PROBE SHOT_DIR [DATA_DIR [HELD_CLOCK]]
#
# Checks the window's title, icon and its 640 x 480 game area under the menu
# bar, that the bar and the logo show, that keys reach the game (Down moves
# the title's cursor), full screen in and out with Alt+Enter, that a right
# click opens the pop-up and a click on the bar opens a menu, and that the
# exit command, SIGINT and SIGTERM end the game cleanly with exit code 0.
# Screenshots (PNG) are left in SHOT_DIR, and a failure keeps the screen of
# its moment and the game's output there (failed_*). With HELD_CLOCK (the
# built held_clock.so) the game's clock stands still until the logo has been
# seen. With TAVINE_E2E_IDLE_SECONDS=N it also measures the CPU the idle
# frame loop uses over N seconds.
set -uo pipefail

tavine="$(realpath "$1")"
probe="$(realpath "$2")"
mkdir -p "$3"
shots="$(realpath "$3")"
data=""
# The game's data is used only when it has been built.
[[ -n "${4:-}" && -f "$4/ga" ]] && data="$(realpath "$4")"
idle_seconds="${TAVINE_E2E_IDLE_SECONDS:-0}"

work="$(mktemp -d "${TMPDIR:-/tmp}/tavine-e2e.XXXXXX")"
xvfb_pid=""
game_pid=""
failures=0

source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
x_xwd_probe="$probe"
[[ -n "${5:-}" && -f "$5" ]] && x_held_clock="$(realpath "$5")"
x_test_begin 600 "$shots"
cleanup() {
  end_game_and_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
  x_keep_failure "$*"
}
die() {
  echo "FAIL: $*" >&2
  x_keep_failure "$*"
  [[ -f "$work/game.stderr.txt" ]] && sed 's/^/  game: /' "$work/game.stderr.txt" | tail -n 20 >&2
  exit 1
}
pass() { echo "ok: $*"; }

# ---------------------------------------------------------------- X server
start_xvfb || die "Xvfb did not start"
echo "Xvfb on $DISPLAY"

# ---------------------------------------------------------------- the game
if [[ -n "$data" ]]; then
  for f in ga wa ta type; do
    [[ -e "$data/$f" ]] && ln -s "$data/$f" "$work/$f"
  done
fi
launch() {
  : >"$work/game.stderr.txt"
  start_game "$work" SDL_AUDIODRIVER=dummy "$tavine"
  wait_for_window
}
# The logo waits 2.5 s by the game's clock, which may pass before a busy
# machine has shown the window: the clock stands still until the logo is seen.
[[ -n "$x_held_clock" ]] && hold_clock
launch

title="$(xdotool getwindowname "$wid")"
[[ "$title" == "Tavine～" ]] && pass "window title is $title" || fail "window title is '$title', not 'Tavine～'"

has_icon() { xprop -id "$wid" _NET_WM_ICON 2>/dev/null | grep "Icon (32 x 32)" >/dev/null; }
if wait_for has_icon; then
  pass "the window carries the 32 x 32 icon"
else
  fail "the window has no 32 x 32 icon"
fi
icon_sizes="$(xprop -id "$wid" _NET_WM_ICON 2>/dev/null | sed -n 's/.*Icon (\([0-9]*\) x \1).*/\1/p' | tr '\n' ' ')"
if [[ "$icon_sizes" == "16 24 32 48 64 128 " ]]; then
  pass "the window carries its icon at 16, 24, 32, 48, 64 and 128 pixels"
else
  fail "the window's icons are of the sizes '$icon_sizes', not 16 24 32 48 64 128"
fi

geometry() {
  xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                             /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}'
}
read -r wx wy ww wh < <(geometry)
bar=$((wh - 480))
echo "window at $wx,$wy, ${ww}x${wh}: menu bar $bar pixels high"
[[ "$ww" -eq 640 ]] && pass "window is 640 pixels wide" || fail "window is $ww pixels wide"
if [[ "$bar" -ge 12 && "$bar" -le 64 ]]; then
  pass "a 640 x 480 game area lies under a $bar-pixel menu bar"
else
  die "window height $wh leaves no room for a menu bar above 480 rows"
fi
gx=$wx
gy=$((wy + bar))
x_game_area "$gx" "$gy"

shot_count=0
shot() { # shot NAME: the screen in $work/NAME.xwd and a PNG of the window to look at
  grab "$1" || die "xwd failed"
  png "$1"
}
png() { # png NAME: a PNG of the window from $work/NAME.xwd
  "$probe" "$work/$1.xwd" png "$shots/$1.png" "$wx" "$wy" "$ww" "$wh" || die "xwd_probe could not write $1.png"
  shot_count=$((shot_count + 1))
}
colours() { # colours SHOT X Y W H: how many colours the rectangle holds
  local distinct
  read -r distinct _ < <("$probe" "$work/$1.xwd" stats "$2" "$3" "$4" "$5")
  echo "${distinct:-0}"
}
differs() { "$probe" "$work/$1.xwd" diff "$work/$2.xwd" "${@:3}"; } # differs SHOT OTHER X Y W H

# The menu bar: a background of one colour with its item texts on it. The
# first paint may come late on a busy machine: look until it is there.
bar_drawn() { [[ "$(colours "$1" "$wx" "$wy" 640 "$bar")" -ge 3 && "$(colours "$1" $((wx + 8)) $((wy + 2)) 150 $((bar - 4)))" -ge 2 ]]; }
if wait_for_screen start bar_drawn; then
  read -r distinct br bg bb _ < <("$probe" "$work/start.xwd" stats "$wx" "$wy" 640 "$bar")
  pass "the menu bar shows (background $br $bg $bb and $distinct colours with its texts; the first item has text)"
else
  fail "the menu bar area has only $(colours start "$wx" "$wy" 640 "$bar") colours ($x_wait_why)"
fi
png start

if [[ -n "$data" ]]; then
  # The game itself: its logo, then the title menu.
  logo_drawn() { [[ "$(colours "$1" "$gx" "$gy" 640 480)" -ge 2 ]]; }
  if wait_for_screen logo logo_drawn; then
    pass "the current screen shows ($(colours logo "$gx" "$gy" 640 480) colours: the logo)"
  else
    fail "the game area stays blank ($x_wait_why)"
  fi
  png logo
  [[ -n "$x_held_clock" ]] && release_clock
  # The title stands still after the logo and the wipe, far from the logo,
  # and the game has run on since (so its wipe has ended); then Down moves
  # its cursor.
  title_shown() { [[ "$(differs "$1" logo "$gx" "$gy" 640 480)" -gt 10000 ]]; }
  wait_for_still title title_shown || die "the title never stood still after the logo ($x_wait_why)"
  png title
  xdotool mousemove "$((gx + 500))" "$((gy + 300))"
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
  xdotool key Down
  moved() { [[ "$(differs "$1" title "$gx" "$gy" 640 480)" -gt 0 ]]; }
  if wait_for_screen title_down moved; then
    pass "keys reach the game: Down moves the title cursor ($(differs title_down title "$gx" "$gy" 640 480) pixels)"
  else
    fail "Down changed nothing on the title ($x_wait_why)"
  fi
  png title_down
  wait_for_still title_down moved || fail "the title did not stand still after Down ($x_wait_why)"
  xdotool key Up
  back_up() { [[ "$(differs "$1" title "$gx" "$gy" 640 480)" -eq 0 ]]; }
  wait_for_screen title_up back_up || fail "Up did not bring the title cursor back ($x_wait_why)"
else
  echo "note: no game data; the game area is not looked at"
fi

# Alt+Enter: full screen over the whole display, the picture scaled; again:
# back to the window with its bar.
read -r sw sh < <(xwd -root -silent >"$work/root.xwd" && "$probe" "$work/root.xwd" size)
grab windowed
xdotool key alt+Return
fills() { local x y w h; read -r x y w h < <(geometry); [[ "$w" -eq "$sw" && "$h" -eq "$sh" ]]; }
if wait_for fills; then
  pass "Alt+Enter fills the ${sw}x${sh} display"
else
  read -r _ _ fw fh < <(geometry)
  fail "Alt+Enter gives a ${fw}x${fh} window on a ${sw}x${sh} display"
fi
xwd -root -silent >"$work/full.xwd" && "$probe" "$work/full.xwd" png "$shots/full_screen.png"
xdotool key alt+Return
windowed_again() {
  local x y w h
  read -r x y w h < <(geometry)
  [[ "$x $y $w $h" == "$wx $wy $ww $wh" ]] && grab after_full &&
    [[ "$(differs after_full windowed "$wx" "$wy" "$ww" "$wh")" -eq 0 ]]
}
if wait_for windowed_again; then
  pass "a second Alt+Enter returns to the window with its bar and the same picture"
else
  read -r wx2 wy2 ww2 wh2 < <(geometry)
  fail "after full screen the window is at $wx2,$wy2 ${ww2}x${wh2}, not $wx,$wy ${ww}x${wh}, or shows another picture"
fi
png after_full

# A right click opens the pop-up menu where clicked.
shot before_popup
xdotool mousemove "$((gx + 300))" "$((gy + 150))" click 3
popup_open() { [[ "$(differs "$1" before_popup "$((gx + 300))" "$((gy + 150))" 120 60)" -ge 1000 ]]; }
if wait_for_screen popup popup_open; then
  pass "the pop-up menu opens at the click ($(differs popup before_popup "$((gx + 300))" "$((gy + 150))" 120 60) pixels changed)"
else
  fail "no pop-up at the click ($x_wait_why)"
fi
png popup
xdotool key Escape
popup_gone() { [[ "$(differs "$1" before_popup "$((gx + 300))" "$((gy + 150))" 200 200)" -lt 100 ]]; }
# Escape closes it; should it not, a click beside it must.
if ! x_wait_limit=5 wait_for_screen after_popup popup_gone; then
  xdotool mousemove "$((gx + 20))" "$((gy + 300))" click 1
  wait_for_screen after_popup popup_gone
fi
png after_popup
popup_gone after_popup && pass "the pop-up closes again" ||
  fail "the pop-up stays on screen ($(differs after_popup before_popup "$((gx + 300))" "$((gy + 150))" 200 200) pixels)"

# A click on the bar's first item opens its menu under it.
menu_open() { [[ "$(differs "$1" before_menu "$gx" "$gy" 160 60)" -ge 1000 ]]; }
open_main_menu() {
  shot before_menu
  xdotool mousemove "$((wx + 30))" "$((wy + bar / 2))" click 1
  wait_for_screen menu menu_open
}
if open_main_menu; then
  pass "the menu bar opens its first menu ($(differs menu before_menu "$gx" "$gy" 160 60) pixels changed)"
else
  fail "no menu under the bar ($x_wait_why)"
fi
png menu
xdotool key Escape
menu_gone() { [[ "$(differs "$1" before_menu "$gx" "$gy" 160 60)" -lt 100 ]]; }
if ! x_wait_limit=5 wait_for_screen menu_closed menu_gone; then
  xdotool mousemove "$((gx + 500))" "$((gy + 300))" click 1
  wait_for_screen menu_closed menu_gone || fail "the menu stays open after Escape and a click beside it"
fi
# Idle: how much of one core the frame loop takes on a still screen.
if [[ "$idle_seconds" -gt 0 ]]; then
  clk="$(getconf CLK_TCK)"
  # The whole process, and its main thread alone (the frame loop; music is
  # synthesised on threads of its own).
  read -r -a before < <(cat "/proc/$game_pid/stat")
  read -r -a before_main < <(cat "/proc/$game_pid/task/$game_pid/stat")
  start_ns="$(date +%s%N)"
  sleep "$idle_seconds"
  read -r -a after < <(cat "/proc/$game_pid/stat")
  read -r -a after_main < <(cat "/proc/$game_pid/task/$game_pid/stat")
  end_ns="$(date +%s%N)"
  # Fields 14 and 15 (utime, stime); the name field holds no spaces here.
  used=$(((after[13] + after[14]) - (before[13] + before[14])))
  used_main=$(((after_main[13] + after_main[14]) - (before_main[13] + before_main[14])))
  elapsed_ms=$(((end_ns - start_ns) / 1000000))
  percent() { awk -v u="$1" -v c="$clk" -v e="$elapsed_ms" 'BEGIN {printf "%.2f", 100 * u / c * 1000 / e}'; }
  echo "idle: $((used * 1000 / clk)) ms of CPU in $elapsed_ms ms ($(percent "$used") % of one core)," \
       "frame loop thread $((used_main * 1000 / clk)) ms ($(percent "$used_main") %)"
fi

# The quit path: the game ends by itself and returns 0.
check_end() { # check_end HOW
  if ! wait_for_exit; then
    fail "the game did not end on $1 ($x_wait_why)"
    kill -KILL "$game_pid" 2>/dev/null
    wait "$game_pid" 2>/dev/null
    game_pid=""
    return
  fi
  [[ "$game_status" -eq 0 ]] && pass "$1 ends the game with exit code 0" || fail "the game exited with $game_status on $1"
}

# First session: "ゲームの終了", the last of the three items of the first menu.
if open_main_menu; then
  menu_height="$("$probe" "$work/menu.xwd" diffrows "$work/before_menu.xwd" "$((wx + 2))" "$gy" 120 150)"
else
  menu_height=0
fi
if [[ "$menu_height" -ge 30 ]]; then
  xdotool mousemove "$((wx + 40))" "$((gy + menu_height * 5 / 6))" click 1
  check_end "the exit command"
else
  fail "the first menu could not be measured (height $menu_height)"
  kill -TERM "$game_pid"
  check_end "SIGTERM"
fi

# Two more sessions, ended by SIGINT and SIGTERM once the window is up and
# drawn (the frame loop runs).
for signal in INT TERM; do
  launch
  wait_for_screen "drawn_$signal" bar_drawn || fail "the window of the SIG$signal session shows no menu bar"
  kill "-$signal" "$game_pid"
  check_end "SIG$signal"
done

echo "screenshots: $shots ($shot_count taken)"
if [[ "$failures" -gt 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all end-to-end checks passed"
