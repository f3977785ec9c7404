#!/usr/bin/env bash
# The Windows build's idle cost under Wine, beside its floors: the real
# tavine.exe standing on its title (music asked for) in a private Xvfb, and
# beside it, at the same time, the bare loops of win32_sleep_floor.exe, each
# measured as the CPU of its main thread over SECONDS, ROUNDS times:
#   sleep_floor     Sleep(1) under a 1 ms period, nothing else (the floor)
#   peek_floor      a window's messages taken with PeekMessage, then Sleep(1):
#                   the game's own loop with nothing in its tick
#   msgwait_floor   a wait on the window's messages or a high-resolution timer
#                   due every millisecond, whichever comes first
# Wine sees none of the machine's fonts; the game has the shipped IPAGothic.
# Prints "wine: key value" lines, each round's figures with the ratio to each
# floor, the floors' ticks a second, and the load before and after every round.
# Where perf may count tracepoints, the game's own sleeps a second follow.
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
source "$(dirname "$0")/wine_session.sh"
game_pid=""
cleanup() {
  [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null
  wine_session_end
}
trap cleanup EXIT
wine_session_start

# Each floor runs as a copy named after it (Wine names the process so); the
# mode win32_sleep_floor.exe is told for each.
floors=(sleep_floor peek_floor msgwait_floor)
declare -A mode=([sleep_floor]=sleep [peek_floor]=sleep_peek [msgwait_floor]=msgwait)
mkdir -p "$work/game/fonts"
cp "$exe" "$work/game/tavine.exe"
for f in "${floors[@]}"; do cp "$floor" "$work/game/$f.exe"; done
cp "$font" "$work/game/fonts/"
for f in ga wa ta type; do cp "$data/$f" "$work/game/"; done
(cd "$work/game" && exec wine tavine.exe </dev/null >"$work/game.txt" 2>&1) &
game_pid=$!
for _ in $(seq 300); do xdotool search --name 'Tavine' >/dev/null 2>&1 && break; sleep 0.1; done
game="$(unix_pid 'tavine.exe')"
[[ -n "$game" ]] || die "tavine.exe did not start"
sleep 8 # the logo (2.5 s) and the wipe to the title
echo "wine: load $(load)"
for round in $(seq "$rounds"); do
  echo "wine: round $round load_before $(load)"
  pids=()
  for f in "${floors[@]}"; do
    (cd "$work/game" && exec wine "$f.exe" "$((seconds + 4))" "${mode[$f]}" </dev/null >"$work/$f.txt" 2>&1) &
    pids+=($!)
  done
  declare -A unix=()
  missing=1
  for _ in $(seq 100); do
    missing=0
    for f in "${floors[@]}"; do
      [[ -n "${unix[$f]:-}" ]] || unix[$f]="$(unix_pid "$f.exe")"
      [[ -n "${unix[$f]}" ]] || missing=1
    done
    ((missing)) || break
    sleep 0.1
  done
  ((missing)) && die "the floors did not start"
  sleep 2
  g0=$(ticks "$game")
  declare -A t0=()
  for f in "${floors[@]}"; do t0[$f]=$(ticks "${unix[$f]}"); done
  sleep "$seconds"
  g1=$(ticks "$game")
  declare -A t1=()
  for f in "${floors[@]}"; do t1[$f]=$(ticks "${unix[$f]}"); done
  wait "${pids[@]}"
  # The old line first (its two ratios: to the Sleep(1) floor and to the
  # message wait), then the game's shape as its own line.
  awk -v g=$((g1 - g0)) -v f=$((t1[sleep_floor] - t0[sleep_floor])) -v p=$((t1[peek_floor] - t0[peek_floor])) \
      -v m=$((t1[msgwait_floor] - t0[msgwait_floor])) -v s="$seconds" -v hz="$hz" -v r="$round" 'BEGIN {
    gp = 100 * g / hz / s; fp = 100 * f / hz / s; pp = 100 * p / hz / s; mp = 100 * m / hz / s
    printf "wine: round %d idle_main_cpu_pct %.2f sleep_floor_cpu_pct %.2f ratio %.2f msgwait_floor_cpu_pct %.2f ratio %.2f\n",
      r, gp, fp, (fp > 0 ? gp / fp : 0), mp, (mp > 0 ? gp / mp : 0)
    printf "wine: round %d idle_main_cpu_pct %.2f peek_floor_cpu_pct %.2f ratio %.2f\n", r, gp, pp, (pp > 0 ? gp / pp : 0) }'
  for f in "${floors[@]}"; do
    # "wine: sleep_floor per_s N" as before; the others named after their floor.
    sed "s/^wine: [a-z_]*_floor per_s/wine: $f per_s/" "$work/$f.txt"
  done
  echo "wine: round $round load_after $(load)"
  unset unix t0 t1
done
echo "wine: load $(load)"
# The game's ticks: under Wine a plain Sleep is one pselect6 call, so where
# perf may count tracepoints its main thread's pselect6 calls are its sleeps,
# counted after the rounds so that the counting adds nothing to their CPU.
# (A loop that waits on messages or timers waits in Wine's server instead,
# and counts none.)
if command -v perf >/dev/null &&
   perf stat -x, -e syscalls:sys_enter_pselect6 -t "$game" -o "$work/perf.txt" -- sleep 5 >/dev/null 2>&1; then
  awk -F, '$3 ~ /pselect6/ {printf "wine: idle_sleeps_per_s %.0f\n", $1 / 5}' "$work/perf.txt"
fi
