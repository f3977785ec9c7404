#!/usr/bin/env bash
# What each way of waiting a millisecond costs under Wine: every mode of
# win32_sleep_floor.exe run side by side in one private Xvfb for SECONDS,
# ROUNDS times, each one's main-thread CPU read from /proc as wine_idle.sh
# reads the game's. Prints "wine: round R MODE cpu_pct C per_s T" lines,
# then a table of the medians and ranges, with the load.
#
#   wine_waits.sh SLEEP_FLOOR_EXE [SECONDS [ROUNDS [MODE...]]]
set -uo pipefail
floor="$(realpath "$1")"
seconds="${2:-20}"
rounds="${3:-3}"
shift $(($# < 3 ? $# : 3))
modes=("$@")
((${#modes[@]})) || modes=(sleep sleep_peek sleep_peek2 sleepex_peek status_sleep timer timer_peek timer_peek2 oneshot_peek
                           msgwait msgwait_peek msgtime_peek)
work="$(mktemp -d "${TMPDIR:-/tmp}/tavine-wine-waits.XXXXXX")"
source "$(dirname "$0")/wine_session.sh"
trap wine_session_end EXIT
wine_session_start
mkdir -p "$work/run"
for mode in "${modes[@]}"; do cp "$floor" "$work/run/$mode.exe"; done
results="$work/results.txt"
for round in $(seq "$rounds"); do
  echo "wine: round $round load $(load)"
  pids=()
  for mode in "${modes[@]}"; do
    (cd "$work/run" && exec wine "$mode.exe" "$((seconds + 4))" "$mode" </dev/null >"$work/$mode.txt" 2>&1) &
    pids+=($!)
  done
  declare -A unix=()
  for _ in $(seq 200); do
    missing=0
    for mode in "${modes[@]}"; do
      [[ -n "${unix[$mode]:-}" ]] || unix[$mode]="$(unix_pid "$mode.exe")"
      [[ -n "${unix[$mode]}" ]] || missing=1
    done
    ((missing)) || break
    sleep 0.1
  done
  ((missing)) && die "not every wait started"
  sleep 2
  declare -A t0=()
  for mode in "${modes[@]}"; do t0[$mode]=$(ticks "${unix[$mode]}"); done
  sleep "$seconds"
  declare -A t1=()
  for mode in "${modes[@]}"; do t1[$mode]=$(ticks "${unix[$mode]}"); done
  wait "${pids[@]}"
  for mode in "${modes[@]}"; do
    rate="$(awk '/per_s/ {print $4}' "$work/$mode.txt")"
    awk -v t=$((t1[$mode] - t0[$mode])) -v s="$seconds" -v hz="$hz" -v r="$round" -v m="$mode" -v rate="${rate:-0}" \
      'BEGIN { printf "wine: round %d %s cpu_pct %.2f per_s %.0f\n", r, m, 100 * t / hz / s, rate }' | tee -a "$results"
  done
  unset unix t0 t1
done
echo "wine: load $(load)"
# The table: each mode's CPU and ticks a second over the rounds, and its CPU
# beside the bare Sleep(1) loop's of the same round.
awk '
  { mode = $4; round = $3; cpu[mode, round] = $6; rate[mode, round] = $8; if (!(mode in seen)) { seen[mode]; order[++n] = mode }; rounds[round] }
  END {
    print "| wait | CPU of a core (rounds) | ticks/s (rounds) | ÷ Sleep(1) of the same round |"
    print "|---|---|---|---|"
    for (i = 1; i <= n; i++) {
      m = order[i]; c = ""; t = ""; q = ""
      for (r in rounds) {}
      for (r = 1; (m, r) in cpu; r++) {
        c = c (r > 1 ? " / " : "") sprintf("%.2f %%", cpu[m, r])
        t = t (r > 1 ? " / " : "") rate[m, r]
        if (("sleep", r) in cpu && cpu["sleep", r] > 0) q = q (r > 1 ? " / " : "") sprintf("%.2f", cpu[m, r] / cpu["sleep", r])
      }
      printf "| %s | %s | %s | %s |\n", m, c, t, q
    }
  }' "$results"
