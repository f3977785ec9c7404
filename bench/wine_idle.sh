#!/usr/bin/env bash
# The Windows build's idle cost under Wine, beside its floor: the real
# tavine.exe standing on its title (music asked for) in a private Xvfb, and a
# bare Sleep(1) loop (win32_sleep_floor.exe, under a 1 ms period) run at the
# same time, each measured as the CPU of its main thread over SECONDS, ROUNDS
# times. Wine sees none of the machine's fonts; the game has the shipped
# IPAGothic. A second floor runs beside them: the same program waiting as
# the game waits (its messages or a high-resolution timer due every
# millisecond), the least any loop that waits on messages costs under Wine.
# Prints "wine: key value" lines and the ratios of each round.
#
#   wine_idle.sh TAVINE_EXE SLEEP_FLOOR_EXE DATA_DIR FONT [SECONDS [ROUNDS]]
set -uo pipefail
exe="$(realpath "$1")"
floor="$(realpath "$2")"
data="$(realpath "$3")"
font="$(realpath "$4")"
seconds="${5:-20}"
rounds="${6:-3}"
work="$(mktemp -d "${TMPDIR:-/tmp}/tavine-wine-idle.XXXXXX")"
xvfb_pid=""
game_pid=""
cleanup() {
  [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null
  WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
die() { echo "wine: error $*"; exit 1; }

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || die "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export FONTCONFIG_FILE="$(cd "$(dirname "$0")/../tests/support" && pwd)/no_host_fonts.conf"
wineboot -i </dev/null >/dev/null 2>&1 || die "wineboot failed"

mkdir -p "$work/game/fonts"
cp "$exe" "$work/game/tavine.exe"
cp "$floor" "$work/game/sleep_floor.exe"
cp "$floor" "$work/game/msgwait_floor.exe"
cp "$font" "$work/game/fonts/"
for f in ga wa ta type; do cp "$data/$f" "$work/game/"; done
(cd "$work/game" && exec wine tavine.exe </dev/null >"$work/game.txt" 2>&1) &
game_pid=$!
# The Unix process that runs a Windows program (Wine names it after the program).
unix_pid() { pgrep -x "$1" | tail -n 1; }
for _ in $(seq 300); do xdotool search --name 'Tavine' >/dev/null 2>&1 && break; sleep 0.1; done
game="$(unix_pid 'tavine.exe')"
[[ -n "$game" ]] || die "tavine.exe did not start"
sleep 8 # the logo (2.5 s) and the wipe to the title
ticks() { awk '{print $14 + $15}' "/proc/$1/task/$1/stat"; }
hz=$(getconf CLK_TCK)
echo "wine: load $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq "$rounds"); do
  (cd "$work/game" && exec wine sleep_floor.exe "$((seconds + 4))" </dev/null >"$work/floor.txt" 2>&1) &
  floor_pid=$!
  (cd "$work/game" && exec wine msgwait_floor.exe "$((seconds + 4))" msgwait </dev/null >"$work/msgwait.txt" 2>&1) &
  msgwait_pid=$!
  f="" m=""
  for _ in $(seq 100); do
    f="$(unix_pid 'sleep_floor.exe')" m="$(unix_pid 'msgwait_floor.e')" # names are cut at 15 characters
    [[ -n "$f" && -n "$m" ]] && break
    sleep 0.1
  done
  [[ -n "$f" && -n "$m" ]] || die "the floors did not start"
  sleep 2
  g0=$(ticks "$game") f0=$(ticks "$f") m0=$(ticks "$m")
  sleep "$seconds"
  g1=$(ticks "$game") f1=$(ticks "$f") m1=$(ticks "$m")
  wait "$floor_pid" "$msgwait_pid"
  awk -v g=$((g1 - g0)) -v f=$((f1 - f0)) -v m=$((m1 - m0)) -v s="$seconds" -v hz="$hz" -v r="$round" 'BEGIN {
    gp = 100 * g / hz / s; fp = 100 * f / hz / s; mp = 100 * m / hz / s
    printf "wine: round %d idle_main_cpu_pct %.2f sleep_floor_cpu_pct %.2f ratio %.2f msgwait_floor_cpu_pct %.2f ratio %.2f\n",
      r, gp, fp, (fp > 0 ? gp / fp : 0), mp, (mp > 0 ? gp / mp : 0) }'
  cat "$work/floor.txt" "$work/msgwait.txt"
done
echo "wine: load $(cut -d' ' -f1-3 /proc/loadavg)"
