# Sourced by the scripts that run the real game in an X server.
# start_xvfb FIRST LAST: starts Xvfb (1024 x 768, 24-bit) on the first free
# display number from FIRST to LAST, logging to $work/xvfb.log, and sets
# xvfb_pid and DISPLAY; returns 1 when no display could be had. Each script
# keeps its own range so that scripts running side by side never meet.
start_xvfb() {
  local first=$1 last=$2 n
  for n in $(seq "$first" "$last"); do
    [[ -e "/tmp/.X11-unix/X$n" || -e "/tmp/.X$n-lock" ]] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
      [[ -e "/tmp/.X11-unix/X$n" ]] && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$xvfb_pid" 2>/dev/null && [[ -e "/tmp/.X11-unix/X$n" ]]; then
      export DISPLAY=":$n"
      return 0
    fi
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
  done
  return 1
}

# wait_for_window TENTHS [SEARCH...]: waits up to TENTHS tenths of a second
# for a window that `xdotool search SEARCH...` finds (by default any titled
# Tavine) while $game_pid runs, and sets wid. Ends the script through its own
# die when the game ends first or no window appears.
wait_for_window() {
  local tenths=$1
  shift
  (($# > 0)) || set -- --name Tavine
  wid=""
  for _ in $(seq "$tenths"); do
    wid="$(xdotool search "$@" 2>/dev/null | head -n 1)"
    [[ -n "$wid" ]] && return 0
    kill -0 "$game_pid" 2>/dev/null || die "the game ended before its window appeared"
    sleep 0.1
  done
  die "no window titled Tavine appeared within $((tenths / 10)) s"
}

# end_game_and_xvfb: kills $game_pid and stops $xvfb_pid when they still run;
# for the scripts' EXIT traps.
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
