# Sourced by the Wine benchmarks: a private Xvfb and a fresh Wine prefix in
# $work (made by the caller), Wine seeing none of the machine's fonts, and
# the helpers that find and time the Unix process of a Windows program.
# The caller sets a trap that calls wine_session_end.
xvfb_pid=""
wine_session_end() {
  WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
die() { echo "wine: error $*"; exit 1; }
wine_session_start() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
  [[ -s "$work/display" ]] || die "Xvfb did not start"
  export DISPLAY=":$(cat "$work/display")"
  export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  FONTCONFIG_FILE="$(cd "$(dirname "${BASH_SOURCE[0]}")/../tests/support" && pwd)/no_host_fonts.conf"
  export FONTCONFIG_FILE
  wineboot -i </dev/null >/dev/null 2>&1 || die "wineboot failed"
}
# The Unix process that runs a Windows program: Wine names it after the
# program, cut at 15 characters as the kernel keeps names.
unix_pid() { pgrep -x "${1:0:15}" | tail -n 1; }
# CPU ticks of a process's main thread, user and system.
ticks() { awk '{print $14 + $15}' "/proc/$1/task/$1/stat"; }
hz=$(getconf CLK_TCK)
load() { cut -d' ' -f1-3 /proc/loadavg; }
