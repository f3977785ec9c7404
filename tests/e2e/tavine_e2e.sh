#!/usr/bin/env bash
# End to end: the real game in a private Xvfb server, driven by xdotool and
# looked at through screenshots.
#
#   tavine_e2e.sh TAVINE XWD_PROBE SHOT_DIR [DATA_DIR]
#
# Checks the window's title and its 640 x 480 game area under the menu bar,
# that the bar and the current screen show, that a right click opens the
# pop-up and a click on the bar opens a menu, that keys reach the game
# (while the stand-in scene flow is in place it shows the last input code as
# eight bit boxes), and that SIGTERM ends the game cleanly with exit code 0.
# Screenshots (PNG) are left in SHOT_DIR. With TAVINE_E2E_IDLE_SECONDS=N it
# also measures the CPU the idle frame loop uses over N seconds.
set -uo pipefail

tavine="$(realpath "$1")"
probe="$(realpath "$2")"
mkdir -p "$3"
shots="$(realpath "$3")"
data=""
# The game's data is used only when it has been built.
[[ -n "${4:-}" && -f "$4/ga" ]] && data="$(realpath "$4")"
idle_seconds="${TAVINE_E2E_IDLE_SECONDS:-0}"

mkdir -p "$shots"
work="$(mktemp -d "${TMPDIR:-/tmp}/tavine-e2e.XXXXXX")"
xvfb_pid=""
game_pid=""
failures=0

source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
cleanup() {
  end_game_and_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
die() {
  echo "FAIL: $*" >&2
  [[ -f "$work/stderr.txt" ]] && grep -v 'stand-in scene:' "$work/stderr.txt" | sed 's/^/  game: /' >&2
  exit 1
}
pass() { echo "ok: $*"; }

# ---------------------------------------------------------------- X server
start_xvfb 71 140 || die "no free display for Xvfb between :71 and :140"
echo "Xvfb on $DISPLAY"

# ---------------------------------------------------------------- the game
if [[ -n "$data" && -d "$data" ]]; then
  for f in ga wa ta type; do
    [[ -e "$data/$f" ]] && ln -s "$data/$f" "$work/$f"
  done
fi
start_game() {
  # Under the sanitizer build, leak checking is left to the headless tests: at
  # exit the real program holds allocations of system libraries (D-Bus,
  # fontconfig, codecs that SDL loads and unloads) that are not the game's.
  (cd "$work" && SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" exec "$tavine") \
    >"$work/stdout.txt" 2>"$work/stderr.txt" &
  game_pid=$!
  wait_for_window 100
}
start_game
sleep 0.5

title="$(xdotool getwindowname "$wid")"
[[ "$title" == "Tavine～" ]] && pass "window title is $title" || fail "window title is '$title', not 'Tavine～'"

if xprop -id "$wid" _NET_WM_ICON 2>/dev/null | grep "Icon (32 x 32)" >/dev/null; then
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
  fail "window height $wh leaves no room for a menu bar above 480 rows"
fi
gx=$wx
gy=$((wy + bar))

shot_count=0
grab() { # grab NAME: a dump of the whole screen in $work/NAME.xwd
  xwd -root -silent >"$work/$1.xwd" || die "xwd failed"
}
shot() { # shot NAME: the same, and a PNG of the window to look at
  grab "$1"
  "$probe" "$work/$1.xwd" png "$shots/$1.png" "$wx" "$wy" "$ww" "$wh" || die "xwd_probe could not write $1.png"
  shot_count=$((shot_count + 1))
}
pixel() { "$probe" "$work/$1.xwd" probe "$2" "$3"; }
near() { # near "r g b" R G B TOLERANCE
  local r g b
  read -r r g b <<<"$1"
  (( ${r} - $2 <= $5 && $2 - ${r} <= $5 && ${g} - $3 <= $5 && $3 - ${g} <= $5 && ${b} - $4 <= $5 && $4 - ${b} <= $5 ))
}

shot start

# The menu bar: a background of one colour with its item texts on it, unlike the game area.
read -r distinct br bg bb _ < <("$probe" "$work/start.xwd" stats "$wx" "$wy" 640 "$bar")
if [[ "$distinct" -ge 3 ]]; then
  pass "the menu bar shows (background $br $bg $bb and $distinct colours with its texts)"
else
  fail "the menu bar area has only $distinct colours"
fi
read -r distinct _ < <("$probe" "$work/start.xwd" stats "$((wx + 8))" "$((wy + 2))" 150 "$((bar - 4))")
[[ "$distinct" -ge 2 ]] && pass "the first bar item has text" || fail "no text on the first bar item"

# The current screen: the stand-in scene's gradient, or at least not a blank area.
standin=0
if near "$(pixel start $((gx + 320)) $((gy + 200)))" 127 106 128 3 &&
   near "$(pixel start $((gx + 600)) $((gy + 300)))" 239 159 128 3 &&
   near "$(pixel start $((gx + 10)) $((gy + 250)))" 3 133 128 3 &&
   near "$(pixel start $((gx + 639)) $((gy + 479)))" 255 255 128 3 &&
   near "$(pixel start $((gx + 0)) $((gy + 0)))" 0 0 128 3; then
  standin=1
  pass "the current screen shows, aligned to the game area (stand-in scene picture)"
  read -r distinct _ < <("$probe" "$work/start.xwd" stats "$((gx + 40))" "$((gy + 40))" 400 20)
  [[ "$distinct" -ge 20 ]] && pass "the Japanese title text is drawn ($distinct colours)" || fail "no text drawn at the top"
elif [[ -n "$data" ]]; then
  # The game itself: its logo, then the title menu.
  distinct=0
  for _ in $(seq 30); do
    read -r distinct _ < <("$probe" "$work/start.xwd" stats "$gx" "$gy" 640 480)
    [[ "$distinct" -ge 2 ]] && break
    sleep 0.2
    grab start
  done
  shot logo
  [[ "$distinct" -ge 2 ]] && pass "the current screen shows ($distinct colours: the logo)" ||
    fail "the game area stays blank"
else
  echo "note: no game data and not the stand-in scene; the game area stays black"
fi

# Keys reach the game through the latch.
xdotool mousemove "$((gx + 500))" "$((gy + 300))"
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
shown_code() {
  local code=0 i r
  for i in 0 1 2 3 4 5 6 7; do
    read -r r _ < <(pixel "$1" $((gx + 175 + 40 * i)) $((gy + 415)))
    code=$((code * 2 + (r > 160 ? 1 : 0)))
  done
  echo "$code"
}
if [[ "$standin" -eq 1 ]]; then
  n=0
  for pair in "a:97" "Return:2" "shift+b:98" "Up:3" "space:32" "Escape:5" "7:55" "Down:4" "asciitilde:126"; do
    key="${pair%%:*}"
    want="${pair##*:}"
    xdotool key "$key"
    got=""
    for _ in $(seq 30); do
      sleep 0.1
      grab key
      got="$(shown_code key)"
      [[ "$got" == "$want" ]] && break
    done
    [[ "$got" == "$want" ]] && pass "key $key reaches the game as code $got" || fail "key $key shows code $got, not $want"
    n=$((n + 1))
  done
  shot keys_done
elif [[ -n "$data" ]]; then
  # Wait for the title to stand still after the logo and the wipe, then Down
  # moves its cursor.
  still=0
  shot title
  for _ in $(seq 40); do
    sleep 0.5
    grab title_next
    if [[ "$("$probe" "$work/title_next.xwd" diff "$work/title.xwd" "$gx" "$gy" 640 480)" -eq 0 &&
          "$("$probe" "$work/title_next.xwd" diff "$work/start.xwd" "$gx" "$gy" 640 480)" -gt 10000 ]]; then
      still=1
      break
    fi
    cp "$work/title_next.xwd" "$work/title.xwd"
  done
  [[ "$still" -eq 1 ]] || fail "the title never stood still after the logo"
  shot title
  xdotool key Down
  moved=0
  for _ in $(seq 30); do
    sleep 0.1
    grab title_down
    moved="$("$probe" "$work/title_down.xwd" diff "$work/title.xwd" "$gx" "$gy" 640 480)"
    [[ "$moved" -gt 0 ]] && break
  done
  shot title_down
  [[ "$moved" -gt 0 ]] && pass "keys reach the game: Down moves the title cursor ($moved pixels)" ||
    fail "Down changed nothing on the title"
  xdotool key Up
  sleep 0.3
fi

# Alt+Enter: full screen over the whole display, the picture scaled; again:
# back to the window with its bar. No input code comes from it.
read -r sw sh < <(xwd -root -silent >"$work/root.xwd" && "$probe" "$work/root.xwd" size)
code_before=""
[[ "$standin" -eq 1 ]] && { shot before_full; code_before="$(shown_code before_full)"; }
xdotool key alt+Return
sleep 1
read -r _ _ fw fh < <(geometry)
[[ "$fw" -eq "$sw" && "$fh" -eq "$sh" ]] && pass "Alt+Enter fills the ${sw}x${sh} display" ||
  fail "Alt+Enter gives a ${fw}x${fh} window on a ${sw}x${sh} display"
xwd -root -silent >"$work/full.xwd" && "$probe" "$work/full.xwd" png "$shots/full_screen.png"
xdotool key alt+Return
sleep 1
read -r wx2 wy2 ww2 wh2 < <(geometry)
[[ "$wx2 $wy2 $ww2 $wh2" == "$wx $wy $ww $wh" ]] && pass "a second Alt+Enter returns to the window with its bar" ||
  fail "after full screen the window is at $wx2,$wy2 ${ww2}x${wh2}, not $wx,$wy ${ww}x${wh}"
if [[ "$standin" -eq 1 ]]; then
  shot after_full
  code_after="$(shown_code after_full)"
  [[ "$code_after" == "$code_before" ]] && pass "Alt+Enter latches no input code" ||
    fail "Alt+Enter changed the input code from $code_before to $code_after"
fi

# A right click opens the pop-up menu where clicked.
shot before_popup
xdotool mousemove "$((gx + 300))" "$((gy + 150))" click 3
sleep 0.7
shot popup
changed="$("$probe" "$work/popup.xwd" diff "$work/before_popup.xwd" "$((gx + 300))" "$((gy + 150))" 120 60)"
[[ "$changed" -ge 1000 ]] && pass "the pop-up menu opens at the click ($changed pixels changed)" ||
  fail "no pop-up at the click ($changed pixels changed)"
xdotool key Escape
sleep 0.5
shot after_popup
left="$("$probe" "$work/after_popup.xwd" diff "$work/before_popup.xwd" "$((gx + 300))" "$((gy + 150))" 200 200)"
if [[ "$left" -ge 100 ]]; then
  xdotool mousemove "$((gx + 20))" "$((gy + 300))" click 1
  sleep 0.5
  shot after_popup
  left="$("$probe" "$work/after_popup.xwd" diff "$work/before_popup.xwd" "$((gx + 300))" "$((gy + 150))" 200 200)"
fi
[[ "$left" -lt 100 ]] && pass "the pop-up closes again" || fail "the pop-up stays on screen ($left pixels)"

# A click on the bar's first item opens its menu under it.
open_main_menu() {
  shot before_menu
  xdotool mousemove "$((wx + 30))" "$((wy + bar / 2))" click 1
  sleep 0.7
  shot menu
}
open_main_menu
changed="$("$probe" "$work/menu.xwd" diff "$work/before_menu.xwd" "$gx" "$gy" 160 60)"
[[ "$changed" -ge 1000 ]] && pass "the menu bar opens its first menu ($changed pixels changed)" ||
  fail "no menu under the bar ($changed pixels changed)"
xdotool key Escape
sleep 0.3
xdotool mousemove "$((gx + 500))" "$((gy + 300))" click 1
sleep 0.5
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
  # The stand-in scene reports its tick count once a second: the rate over
  # the reports that fall inside the idle time.
  if [[ "$standin" -eq 1 ]]; then
    grep 'stand-in scene:' "$work/stderr.txt" | tail -n "$((idle_seconds - 1))" |
      awk 'NR == 1 {t0 = $3; m0 = $6} {t1 = $3; m1 = $6}
           END {if (m1 > m0) printf "idle: %d ticks in %d ms (%.0f ticks a second)\n", t1 - t0, m1 - m0, 1000 * (t1 - t0) / (m1 - m0)}'
  fi
fi

# The quit path: the game ends by itself and returns 0, with its quit tick run.
wait_for_end() { # wait_for_end HOW
  local status="" pid="$game_pid"
  for _ in $(seq 50); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      status=$?
      break
    fi
    sleep 0.1
  done
  game_pid=""
  if [[ -z "$status" ]]; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    fail "the game did not end on $1"
    return
  fi
  [[ "$status" -eq 0 ]] && pass "$1 ends the game with exit code 0" || fail "the game exited with $status on $1"
  if [[ "$standin" -eq 1 ]]; then
    if grep -q "stand-in scene:" "$work/stderr.txt"; then
      pass "the quit tick ran on $1 ($(grep 'stand-in scene:' "$work/stderr.txt" | tail -n 1))"
    else
      fail "the quit tick did not run on $1"
    fi
  fi
}

# First session: "ゲームの終了", the last item of the first menu.
open_main_menu
menu_height="$("$probe" "$work/menu.xwd" diffrows "$work/before_menu.xwd" "$((wx + 2))" "$gy" 120 150)"
if [[ "$menu_height" -ge 30 ]]; then
  xdotool mousemove "$((wx + 40))" "$((gy + menu_height * 5 / 6))" click 1
  wait_for_end "the exit command"
else
  fail "the first menu could not be measured (height $menu_height)"
  kill -TERM "$game_pid"
  wait_for_end "SIGTERM"
fi

# Two more sessions, ended by SIGINT and SIGTERM.
for signal in INT TERM; do
  : >"$work/stderr.txt"
  start_game
  sleep 0.5
  kill "-$signal" "$game_pid"
  wait_for_end "SIG$signal"
done

echo "screenshots: $shots ($shot_count taken)"
if [[ "$failures" -gt 0 ]]; then
  grep -v 'stand-in scene:' "$work/stderr.txt" | sed 's/^/  game: /' >&2
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all end-to-end checks passed"
