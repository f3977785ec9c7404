# Shared by every script that runs the real game in an X server (tests/e2e,
# tests/play, tests/install, bench). Source it after setting `work`, the
# script's scratch folder; set `game_pid=""` and `xvfb_pid=""` and call
# end_game_and_xvfb from the EXIT trap.
#
# Nothing here sleeps for a fixed time and then looks: every wait polls its
# condition until it holds or the test's one deadline passes, so a slow or
# busy machine makes a test slower, never red. Where the game keeps time
# itself (the logo's wait, a word's allowance, winks), the test gives it room
# in its fixture: a held clock (below), slow opponents, long allowances.
#
#   x_test_begin SECONDS [KEEP_DIR]
#       The deadline of the whole test, SECONDS from now (TAVINE_TEST_SECONDS
#       overrides it), and the folder where failures are kept (emptied of
#       earlier failures here). Give the CTest test a TIMEOUT a minute longer,
#       so that the script fails by itself and keeps its traces.
#   start_xvfb [SCREEN]
#       A private Xvfb (SCREEN: 1024x768x24 unless given) on a display no
#       other X server holds: Xvfb picks it (-displayfd) and reports it once
#       it takes clients; it does not reset between clients. Sets DISPLAY
#       and xvfb_pid; returns 1 when the server could not start (its log:
#       $work/xvfb.log). Earlier arguments (a range of display numbers) are
#       accepted and ignored.
#   start_game FOLDER [VAR=VALUE...] COMMAND [ARGS...]
#       Runs COMMAND in FOLDER with the variables given, its output in
#       $x_game_log.stdout.txt and .stderr.txt ($work/game unless set), and
#       sets game_pid. Leak checks of sanitizer builds are off (the real
#       program holds allocations of system libraries at exit; leaks are the
#       headless tests' business). With x_held_clock set to the built
#       held_clock.so, the game runs on the clock that hold_clock and
#       release_clock stop and start (support/held_clock.c).
#   hold_clock, release_clock
#       Stop the game's clock (before start_game: it starts stopped) and let
#       it run on; release_clock notes the time in x_released_ns.
#   wait_for COMMAND [ARGS...]
#       Runs COMMAND until it succeeds (every 0.1 s). Returns 1 when the
#       deadline passes or the game ($game_pid, when set) ends first, with the
#       reason in x_wait_why. Set x_wait_limit=SECONDS for one call to look
#       for at most that long (for a fallback, never for a verdict).
#   grab NAME
#       The whole screen into $work/NAME.xwd (remembered as the last look).
#   wait_for_screen NAME TEST [ARGS...]
#       grab NAME, then TEST NAME ARGS, until TEST holds (as wait_for).
#   x_game_area X Y [W H]
#       Where the game's picture lies on the screen (640 x 480 unless given),
#       for wait_for_still; the whole screen until it is set.
#   wait_for_still NAME TEST [ARGS...]
#   wait_for_still_in "X Y W H" NAME TEST [ARGS...]
#       The wait before a key: grab NAME until TEST NAME ARGS holds on two
#       grabs in a row whose game area (or the rectangle, in the game's
#       coordinates, for a screen where something moves by design: a winking
#       portrait, a battle's time bar) is the same, and the game ran between
#       them after the picture had stood for x_still_ms (100: twice the
#       wipe's 50 ms step): its main thread was switched out
#       x_still_passes times (10) since then, so it has been on the CPU
#       after its next timer fell due. A wipe's last band and the end of the
#       wipe, when the game begins to take keys again, are one step apart: a
#       picture that merely looks final while the game is starved of the CPU
#       does not pass. Let TEST check the whole final picture, not a part a
#       wipe completes early. Set x_still_passes=0 for a window whose own
#       loop waits without ticking (a message box, a menu, another
#       program's window); the game is not looked at when game_pid is unset
#       or not readable.
#   wait_for_window [SEARCH...]
#       A window `xdotool search SEARCH` finds (default: --name Tavine) that
#       is mapped; sets wid. Ends the script through its `die` otherwise.
#   wait_for_file PATH, wait_for_exit
#       PATH exists; the game ended (its exit status in game_status).
#   x_keep_failure WHY
#       Keeps, in KEEP_DIR, a PNG of the screen now and one of the last grab,
#       the game's output and the scripts' logs ($work/*.txt), and prints
#       where to CTest's log. The scripts' fail and die call it. PNGs need
#       x_xwd_probe (tests/e2e/xwd_probe); without it the dumps stay XWD.
#   end_game_and_xvfb
#       Kills the game and stops the server, for the EXIT trap.
#   x_report_helpers
#       Defines pass, fail (counted in `failures`) and die, each failure kept
#       by x_keep_failure, for scripts that have none of their own.
#   x_need_data DIR
#       Dies unless DIR holds the built game data (ga, wa, ta, type).
#
# A new test, in short (see tests/e2e/tavine_e2e.sh for a whole one):
#
#   work="$(mktemp -d)"; xvfb_pid=""; game_pid=""
#   source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
#   trap 'end_game_and_xvfb; rm -rf "$work"' EXIT
#   die() { echo "FAIL: $*" >&2; x_keep_failure "$*"; exit 1; }
#   x_xwd_probe=$XWD_PROBE; x_held_clock=$HELD_CLOCK   # both optional
#   x_test_begin 300 "$KEEP_DIR"
#   start_xvfb || die "Xvfb did not start"
#   hold_clock                                        # the logo stays
#   start_game "$work" SDL_AUDIODRIVER=dummy "$TAVINE"
#   wait_for_window
#   logo() { ...test $work/$1.xwd... }; wait_for_screen logo_shot logo || die "no logo ($x_wait_why)"
#   release_clock
#   x_game_area "$gx" "$gy"                           # where the game's picture lies
#   title() { ...the whole title in $work/$1.xwd... }
#   wait_for_still title_shot title || die "no title ($x_wait_why)"
#   xdotool key Return                                # a key only on a still, final picture
#
# The held clock works for the SDL build of the game only (it stands in for
# SDL's clock); a game that keeps time otherwise runs on real time.
#
# CTest: each script has its own server, so X tests may run side by side.
# A test that needs something the machine has only once (the DISPLAY CTest
# was started with, one user's input-method daemon or D-Bus session, a fixed
# WINEPREFIX) says so with RESOURCE_LOCK named after it (tests here use
# "ambient_display"); RUN_SERIAL only for a test that must have the machine
# to itself.

x_deadline_ns=""
x_keep_dir=""
x_failures_kept=0
x_wait_limit=""
x_wait_why=""
x_released_ns=""
last_grab=""
: "${x_game_log:=}" "${x_held_clock:=}" "${x_xwd_probe:=}"

x_now_ns() { date +%s%N; }

x_test_begin() {
  local seconds=${TAVINE_TEST_SECONDS:-$1}
  x_deadline_ns=$(($(x_now_ns) + seconds * 1000000000))
  x_keep_dir=${2:-}
  if [[ -n "$x_keep_dir" ]]; then
    mkdir -p "$x_keep_dir"
    rm -f "$x_keep_dir"/failed_*
  fi
}

# Seconds left before the deadline (0 when it has passed).
x_time_left() {
  local left
  [[ -n "$x_deadline_ns" ]] || x_test_begin 600
  left=$(((x_deadline_ns - $(x_now_ns)) / 1000000000))
  echo $((left > 0 ? left : 0))
}

start_xvfb() {
  local screen=1024x768x24 n
  [[ $# -ge 1 && "$1" == *x*x* ]] && screen=$1
  : >"$work/xvfb.display"
  # -noreset: the server keeps its state when the last client leaves (the
  # game between two sessions), and no client meets it in the middle of a reset.
  Xvfb -displayfd 1 -screen 0 "$screen" -nolisten tcp -noreset >"$work/xvfb.display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  while :; do
    n=$(head -n 1 "$work/xvfb.display")
    # A whole line: the server has written its number and takes clients.
    if [[ "$n" =~ ^[0-9]+$ && "$(wc -l <"$work/xvfb.display")" -ge 1 ]]; then
      export DISPLAY=":$n"
      return 0
    fi
    if ! kill -0 "$xvfb_pid" 2>/dev/null || [[ "$(x_time_left)" -eq 0 ]]; then
      echo "Xvfb did not start: $(tail -n 3 "$work/xvfb.log" | tr '\n' ' ')" >&2
      kill "$xvfb_pid" 2>/dev/null
      wait "$xvfb_pid" 2>/dev/null
      xvfb_pid=""
      return 1
    fi
    sleep 0.05
  done
}

start_game() {
  local folder=$1 log=${x_game_log:-$work/game} asan=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
  shift
  local preload=()
  if [[ -n "$x_held_clock" ]]; then
    # The sanitizer runtime wants to come first; the clock holds no memory of its own.
    preload=(LD_PRELOAD="$x_held_clock${LD_PRELOAD:+:$LD_PRELOAD}" TAVINE_CLOCK_HOLD="$work/clock.hold")
    asan="$asan:verify_asan_link_order=0"
  fi
  (cd "$folder" && exec env ASAN_OPTIONS="$asan" "${preload[@]}" "$@") >"$log.stdout.txt" 2>"$log.stderr.txt" &
  game_pid=$!
}

hold_clock() { : >"$work/clock.hold"; }
release_clock() {
  rm -f "$work/clock.hold"
  x_released_ns=$(x_now_ns)
}

wait_for() {
  local limit_ns=$x_deadline_ns
  [[ -n "$limit_ns" ]] || { x_test_begin 600; limit_ns=$x_deadline_ns; }
  if [[ -n "$x_wait_limit" ]]; then
    local mine=$(($(x_now_ns) + x_wait_limit * 1000000000))
    ((mine < limit_ns)) && limit_ns=$mine
    x_wait_limit=""
  fi
  x_wait_why=""
  while :; do
    "$@" && return 0
    if [[ -n "${game_pid:-}" ]] && ! kill -0 "$game_pid" 2>/dev/null; then
      # One more look: the condition may have come true as the game ended.
      "$@" && return 0
      x_wait_why="the game ended"
      return 1
    fi
    if (($(x_now_ns) > limit_ns)); then
      x_wait_why="time ran out"
      return 1
    fi
    sleep 0.1
  done
}

grab() {
  xwd -root -silent >"$work/$1.xwd" || return 1
  last_grab=$1
}

x_grab_test() { # x_grab_test NAME TEST [ARGS...]
  local name=$1 test=$2
  shift 2
  grab "$name" && "$test" "$name" "$@"
}
wait_for_screen() { wait_for x_grab_test "$@"; }

x_area=""
x_game_area() { x_area="$1 $2 ${3:-640} ${4:-480}"; }

# How often the game's main thread has been switched out, by its own sleeps
# and waits or by the scheduler (empty when there is no game to look at):
# each time, it had been on the CPU.
x_game_runs() {
  [[ -n "${game_pid:-}" ]] || return 0
  awk '$1 ~ /^(non)?voluntary_ctxt_switches:$/ {n += $2; seen = 1} END {if (seen) print n}' \
    "/proc/$game_pid/task/$game_pid/status" 2>/dev/null
}

# x_same_picture A B [X Y W H]: the two dumps show the same pixels there
# (the rectangle in screen coordinates; the whole screen without one).
x_same_picture() {
  local a=$1 b=$2
  shift 2
  if [[ $# -eq 4 && -n "$x_xwd_probe" ]]; then
    [[ "$("$x_xwd_probe" "$a" diff "$b" "$@" 2>/dev/null | awk '{print $1}')" == 0 ]]
  else
    cmp -s "$a" "$b"
  fi
}

x_still_ms=100
x_still_passes=10
x_still_rect=""
x_still_since="" # when the picture held TEST and stood as it is now
x_still_seen=""  # the game's runs x_still_ms after that
x_still_try() { # x_still_try NAME TEST [ARGS...]: one look of wait_for_still
  local name=$1 test=$2 now
  shift 2
  local previous="$work/$name.still.xwd"
  if [[ -f "$previous" ]]; then
    # The picture stands x_still_ms first; then the game has to run on.
    (($(x_now_ns) - x_still_since < x_still_ms * 1000000)) && return 1
    if ((x_still_passes > 0)); then
      now=$(x_game_runs)
      if [[ -n "$now" ]]; then
        [[ -n "$x_still_seen" ]] || { x_still_seen=$now; return 1; }
        ((now - x_still_seen < x_still_passes)) && return 1
      fi
    fi
  fi
  grab "$name" || return 1
  if ! "$test" "$name" "$@"; then
    rm -f "$previous"
    return 1
  fi
  local rect=()
  if [[ -n "$x_area" ]]; then
    local ax ay aw ah rx ry rw rh
    read -r ax ay aw ah <<<"$x_area"
    if [[ -n "$x_still_rect" ]]; then
      read -r rx ry rw rh <<<"$x_still_rect"
      rect=($((ax + rx)) $((ay + ry)) "$rw" "$rh")
    else
      rect=("$ax" "$ay" "$aw" "$ah")
    fi
  fi
  if [[ -f "$previous" ]] && x_same_picture "$work/$name.xwd" "$previous" "${rect[@]}"; then
    rm -f "$previous"
    return 0
  fi
  cp "$work/$name.xwd" "$previous"
  x_still_since=$(x_now_ns)
  x_still_seen=""
  return 1
}
wait_for_still() {
  rm -f "$work/$1.still.xwd"
  x_still_seen=""
  x_still_since=""
  wait_for x_still_try "$@"
  local status=$?
  x_still_rect=""
  return "$status"
}
wait_for_still_in() {
  x_still_rect=$1
  shift
  wait_for_still "$@"
}

x_window_ready() {
  wid="$(xdotool search "$@" 2>/dev/null | head -n 1)"
  [[ -n "$wid" ]] && xwininfo -id "$wid" 2>/dev/null | grep -q 'Map State: IsViewable'
}
wait_for_window() {
  [[ $# -ge 1 && "$1" =~ ^[0-9]+$ ]] && shift # a time limit of old: the deadline rules
  (($# > 0)) || set -- --name Tavine
  wid=""
  wait_for x_window_ready "$@" && return 0
  if [[ "$x_wait_why" == "the game ended" ]]; then
    die "the game ended before its window appeared"
  fi
  die "no window ($*) appeared before the test's deadline"
}

wait_for_file() { wait_for test -e "$1"; }

wait_for_exit() {
  game_status=""
  local pid=$game_pid
  game_pid="" # wait_for must not stop at the very end it waits for
  if wait_for x_game_ended_pid "$pid"; then
    return 0
  fi
  game_pid=$pid
  return 1
}
x_game_ended_pid() {
  kill -0 "$1" 2>/dev/null && return 1
  wait "$1"
  game_status=$?
  return 0
}

x_to_png() { # x_to_png XWD PNG
  if [[ -n "$x_xwd_probe" ]] && "$x_xwd_probe" "$1" png "$2" 2>/dev/null; then
    return 0
  fi
  cp "$1" "${2%.png}.xwd"
}

x_report_helpers() {
  failures=${failures:-0}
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
}

x_need_data() {
  local f
  for f in ga wa ta type; do
    [[ -f "$1/$f" ]] || die "no built game data: $1/$f is missing"
  done
}

x_keep_failure() {
  [[ -n "$x_keep_dir" ]] || return 0
  x_failures_kept=$((x_failures_kept + 1))
  local n f
  n=$(printf 'failed_%02d' "$x_failures_kept")
  mkdir -p "$x_keep_dir"
  echo "$*" >"$x_keep_dir/$n.txt"
  if [[ -n "${DISPLAY:-}" ]] && xwd -root -silent >"$work/$n.xwd" 2>/dev/null; then
    x_to_png "$work/$n.xwd" "$x_keep_dir/$n.png"
  fi
  [[ -n "$last_grab" && -f "$work/$last_grab.xwd" ]] && x_to_png "$work/$last_grab.xwd" "$x_keep_dir/${n}_last_$last_grab.png"
  for f in "$work"/*.txt "$work/xvfb.log"; do
    [[ -f "$f" ]] && cp "$f" "$x_keep_dir/${n}_$(basename "$f")"
  done
  echo "failure kept in $x_keep_dir/$n* (the screen now, the last screenshot looked at, the game's output)" >&2
}

end_game_and_xvfb() {
  if [[ -n "${game_pid:-}" ]] && kill -0 "$game_pid" 2>/dev/null; then
    kill -KILL "$game_pid" 2>/dev/null
    wait "$game_pid" 2>/dev/null
  fi
  if [[ -n "${xvfb_pid:-}" ]] && kill -0 "$xvfb_pid" 2>/dev/null; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
}
