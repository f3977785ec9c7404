# Sourced by the scripts that run the real game in an X server of their own.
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
