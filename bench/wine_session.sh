# Sourced by the Wine benchmarks: a private Xvfb and a fresh Wine prefix in
# $work (made by the caller), Wine seeing none of the machine's fonts, and
# the helpers that find and time the Unix process of a Windows program.
# The caller sets a trap that calls wine_session_end.
#
#   wine_session_start [X_CORE CLIENT_CORE]
#       With two core numbers, the server runs on X_CORE and the calling
#       shell, with everything it starts from then on (wineboot, Wine's
#       server, the programs, the floor), on CLIENT_CORE (taskset); they may
#       be the same core.
xvfb_pid=""
wine_session_end() {
  WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
die() { echo "wine: error $*"; exit 1; }
wine_session_start() {
  local x_pin=() client_core=""
  if [[ $# -ge 2 && -n "$1" && -n "$2" ]]; then
    command -v taskset >/dev/null || die "taskset is needed to pin the session to cores $1 and $2"
    x_pin=(taskset -c "$1")
    client_core=$2
  fi
  "${x_pin[@]}" Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  if [[ -n "$client_core" ]]; then
    taskset -pc "$client_core" $$ >/dev/null || die "cannot pin the session to core $client_core"
  fi
  for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
  [[ -s "$work/display" ]] || die "Xvfb did not start"
  export DISPLAY=":$(cat "$work/display")"
  export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  FONTCONFIG_FILE="$(cd "$(dirname "${BASH_SOURCE[0]}")/../tests/support" && pwd)/no_host_fonts.conf"
  export FONTCONFIG_FILE
  wineboot -i </dev/null >/dev/null 2>&1 || die "wineboot failed"
}
# The Unix process that runs a Windows program of this session: Wine names it
# after the program, cut at 15 characters as the kernel keeps names. Only a
# process of this user that runs in this session's prefix counts (another
# user's game, or one in another prefix, has the same name); of several, the
# one started last.
unix_pid() {
  local pid start best="" best_start=-1
  for pid in $(pgrep -u "$(id -u)" -x "${1:0:15}"); do
    # Its environment as it was started: Wine's programs inherit WINEPREFIX.
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
    # The start time, field 22 of stat: the 20th after the name's closing bracket.
    start="$(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null | awk '{print $20}')"
    [[ -n "$start" ]] || continue
    if ((start > best_start)); then
      best=$pid
      best_start=$start
    fi
  done
  echo "$best"
}
# CPU ticks of a process's main thread, user and system.
ticks() { awk '{print $14 + $15}' "/proc/$1/task/$1/stat"; }
hz=$(getconf CLK_TCK)
load() { cut -d' ' -f1-3 /proc/loadavg; }
