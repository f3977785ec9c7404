#!/usr/bin/env bash
# Figures of the real game in a private Xvfb server, sound through SDL's disk
# driver:
#   - start: from exec to the window, and to the first screenshot in which the
#     game area holds the logo (more than one colour), RUNS times; and where
#     perf may put probes on the program (root, uprobes), how long each start
#     waits in startupAfterWindow for the data check;
#   - idle: the title standing still, CPU of each thread over IDLE_SECONDS
#     (the main thread runs the frame loop; SDL's audio thread synthesises the
#     music) and the tick rate, counted as the main thread's voluntary context
#     switches and, where perf may count tracepoints, as its sleep calls: on
#     a still screen each tick ends in one 1 ms sleep;
#   - key -> frame: Down and Up sent to the title through XTest, each timed to
#     the first change of the window's pixels the server reports (DAMAGE),
#     beside a bare Xlib window of the same size doing the least any program
#     can (bench/key_to_frame, when it was built);
#   - memory: VmHWM and VmRSS on the title, then after the story's first
#     chapter, its event and into its battle (keys sent with xdotool), with
#     the battle played on by a few letters a second until it ends.
#
#   game_under_x.sh TAVINE XWD_PROBE DATA_DIR [PLAY_PROBE]
#
# Prints "x: key value" lines for bench/run.
set -uo pipefail

tavine="$(realpath "$1")"
xprobe="$(realpath "$2")"
data="$(realpath "$3")"
pprobe="${4:+$(realpath "$4")}"
runs="${TAVINE_BENCH_START_RUNS:-20}"
idle_seconds="${TAVINE_BENCH_IDLE_SECONDS:-20}"
idle_rounds="${TAVINE_BENCH_IDLE_ROUNDS:-3}"

work="$(mktemp -d "${TMPDIR:-/tmp}/tavine-bench.XXXXXX")"
xvfb_pid=""
game_pid=""
source "$(dirname "${BASH_SOURCE[0]}")/../tests/support/xvfb.sh"
# One deadline for everything below: every wait is for a condition.
x_test_begin "${TAVINE_BENCH_X_SECONDS:-900}"
wait_probes="" # the probes' group while they stand (the start's wait below)
wait_perf=""
cleanup() {
  end_game_and_xvfb
  [[ -n "$wait_perf" ]] && kill -INT "$wait_perf" 2>/dev/null && wait "$wait_perf" 2>/dev/null
  [[ -n "$wait_probes" ]] && perf probe -q -d "$wait_probes:*" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
die() { echo "x: error $*"; exit 1; }
now_ns() { date +%s%N; }

for f in ga wa ta type; do
  [[ -f "$data/$f" ]] || die "no built game data in $data"
done

# ---------------------------------------------------------------- X server
start_xvfb || die "Xvfb did not start"

# ---------------------------------------------------------------- the game
# Each start gets a fresh folder: no settings and no progress of an earlier run.
start_game() {
  local folder="$work/run$1"
  mkdir -p "$folder/home"
  for f in ga wa ta type; do ln -s "$data/$f" "$folder/$f"; done
  # The time is taken in the subshell just before exec, so it counts the
  # program's own start and not the shell's.
  (cd "$folder" && date +%s%N >"$folder/exec_ns" &&
    HOME="$folder/home" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null exec "$tavine") \
    >"$folder/stdout.txt" 2>"$folder/stderr.txt" &
  game_pid=$!
  folder_now="$folder"
}
stop_game() {
  [[ -n "$game_pid" ]] || return
  kill -TERM "$game_pid" 2>/dev/null
  for _ in $(seq 50); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$game_pid" 2>/dev/null
  wait "$game_pid" 2>/dev/null
  game_pid=""
}
geometry() {
  xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                             /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}'
}
# wait_window: sets wid, gx, gy and window_ns. Looks without pause, for the
# figure's resolution.
wait_window() {
  wid=""
  while [[ "$(x_time_left)" -gt 0 ]]; do
    wid="$(xdotool search --name 'Tavine' 2>/dev/null | head -n 1)"
    [[ -n "$wid" ]] && break
    kill -0 "$game_pid" 2>/dev/null || die "the game ended before its window appeared"
  done
  window_ns="$(now_ns)"
  [[ -n "$wid" ]] || die "no window titled Tavine appeared"
  read -r wx wy ww wh < <(geometry)
  gx=$wx
  gy=$((wy + wh - 480))
  x_game_area "$gx" "$gy"
}
grab() { xwd -root -silent >"$work/$1.xwd"; }
distinct() { "$xprobe" "$work/$1.xwd" stats "$gx" "$gy" 640 480 | awk '{print $1}'; }

# ---------------------------------------------------------------- start
# The wait for the data check: probes on the entry and the return of
# startupAfterWindow, recorded machine-wide (they fire in this program only)
# from when perf says it records until the idle game's title stands still
# below, paired by process.
if command -v perf >/dev/null &&
   perf probe -q -x "$tavine" -a "tavinewait$$:entry=startupAfterWindow" \
     -a "tavinewait$$:done=startupAfterWindow%return" >/dev/null 2>&1; then
  wait_probes="tavinewait$$"
  mkfifo "$work/perf.ctl" "$work/perf.ack"
  perf record -q -a -e "$wait_probes:*" -D -1 --control "fifo:$work/perf.ctl,$work/perf.ack" \
    -o "$work/wait.data" >/dev/null 2>&1 &
  wait_perf=$!
  exec 7<>"$work/perf.ctl" 8<>"$work/perf.ack"
  echo enable >&7
  read -r -t 10 _ <&8 || echo "x: start_wait_error perf did not start recording"
fi
for run in $(seq "$runs"); do
  start_game "$run"
  wait_window
  polls=0
  logo_ns=""
  # The window alone is dumped: a smaller picture, so a shorter poll.
  while [[ "$(x_time_left)" -gt 0 ]]; do
    xwd -id "$wid" -silent >"$work/start.xwd" 2>/dev/null || continue
    polls=$((polls + 1))
    if [[ "$("$xprobe" "$work/start.xwd" stats 0 "$((wh - 480))" 640 480 | awk '{print $1}')" -ge 2 ]]; then
      logo_ns="$(now_ns)"
      break
    fi
  done
  exec_ns="$(cat "$folder_now/exec_ns")"
  [[ -n "$logo_ns" ]] || die "the logo never showed"
  echo "x: start_window_ms $(((window_ns - exec_ns) / 1000000))"
  echo "x: start_logo_ms $(((logo_ns - exec_ns) / 1000000)) polls $polls"
  [[ "$run" -lt "$runs" ]] && stop_game
done
# How long one poll takes (the resolution of the figure above).
t0="$(now_ns)"
for _ in 1 2 3 4 5; do
  xwd -id "$wid" -silent >"$work/poll.xwd" && "$xprobe" "$work/poll.xwd" stats 0 "$((wh - 480))" 640 480 >/dev/null
done
echo "x: poll_ms $((($(now_ns) - t0) / 5000000))"

stop_game

# ---------------------------------------------------------------- idle on the title
start_game idle
wait_window
# The title stands still: two screenshots in a row are the same with the
# game run on between them, and the logo has gone (the title differs from
# the logo in most of its pixels).
x_xwd_probe="$xprobe"
grab logo
title_shown() { [[ "$("$xprobe" "$work/$1.xwd" diff "$work/logo.xwd" "$gx" "$gy" 640 480)" -gt 10000 ]]; }
wait_for_still title title_shown || die "the title never stood still ($x_wait_why)"
# Every start so far (this one's too) is past its wait for the data check.
if [[ -n "$wait_perf" ]]; then
  kill -INT "$wait_perf" 2>/dev/null
  wait "$wait_perf" 2>/dev/null
  wait_perf=""
  exec 7>&- 8>&-
  perf script -i "$work/wait.data" -F pid,time,event 2>/dev/null |
    awk '{ pid = $1; t = $2; sub(/:$/, "", t)
           if ($3 ~ /:entry:/) entry[pid] = t
           else if ($3 ~ /__return:/ && (pid in entry)) printf "x: start_wait_ms %.2f\n", (t - entry[pid]) * 1000 }'
  perf probe -q -d "$wait_probes:*" >/dev/null 2>&1
  wait_probes=""
fi
xdotool mousemove "$((gx + 620))" "$((gy + 470))"

clk="$(getconf CLK_TCK)"
# thread_times: "tid name ticks voluntary" for each thread of the game, read
# by one awk so that the snapshot takes milliseconds, not a process per thread.
thread_times() {
  awk 'FNR == 1 && FILENAME ~ /\/stat$/ {
         line = $0; tid = FILENAME; sub(/\/stat$/, "", tid); sub(/.*\//, "", tid)
         name = substr(line, index(line, "(") + 1); name = substr(name, 1, index(name, ")") - 1); gsub(/ /, "_", name)
         rest = substr(line, index(line, ") ") + 2); split(rest, f, " ")
         # After the name: state is field 3 of the line, utime 14, stime 15.
         names[tid] = name; ticks[tid] = f[12] + f[13] }
       FILENAME ~ /\/status$/ && $1 == "voluntary_ctxt_switches:" {
         tid = FILENAME; sub(/\/status$/, "", tid); sub(/.*\//, "", tid); vol[tid] = $2 }
       END { for (t in names) print t, names[t], ticks[t], vol[t] + 0 }' \
    /proc/"$game_pid"/task/*/stat /proc/"$game_pid"/task/*/status 2>/dev/null
}
# perf can count tracepoints here (root, or a low perf_event_paranoid).
have_perf=0
if command -v perf >/dev/null &&
   perf stat -e syscalls:sys_enter_clock_nanosleep -t "$game_pid" -- sleep 0.1 >/dev/null 2>&1; then
  have_perf=1
fi
# The floors, run beside every round for as long: a bare 1 ms sleep loop, and
# one that sleeps to absolute 1 ms deadlines as the game does.
floor="$(dirname "$xprobe")/../../bench/sleep_floor"
[[ -x "$floor" ]] || floor=""
for round in $(seq "$idle_rounds"); do
  floor_pids=()
  if [[ -n "$floor" ]]; then
    # Under the same perf counting as the game's main thread when it is counted.
    counted=()
    [[ "$have_perf" -eq 1 ]] && counted=(perf stat -x, -e syscalls:sys_enter_clock_nanosleep,syscalls:sys_enter_nanosleep
                                         -o /dev/null --)
    "${counted[@]}" "$floor" "$idle_seconds" relative >"$work/floor_relative" & floor_pids+=($!)
    "${counted[@]}" "$floor" "$idle_seconds" absolute >"$work/floor_absolute" & floor_pids+=($!)
  fi
  thread_times | sort >"$work/before"
  t0="$(now_ns)"
  # The frame loop's sleeps on the main thread, counted by the kernel's
  # tracepoints while the time passes (no tracing stop per call). On Linux
  # the loop sleeps in a futex wait to its deadline (op 137:
  # FUTEX_WAIT_BITSET_PRIVATE, which the display watcher can end early);
  # elsewhere in clock_nanosleep.
  sleeps=""
  if [[ "$have_perf" -eq 1 ]]; then
    perf stat -x, -e syscalls:sys_enter_futex --filter 'op == 137' \
      -e syscalls:sys_enter_clock_nanosleep,syscalls:sys_enter_nanosleep,syscalls:sys_enter_ppoll,syscalls:sys_enter_recvmsg \
      -t "$game_pid" -o "$work/perf.txt" -- sleep "$idle_seconds" >/dev/null 2>&1
    sleeps="$(awk -F, '$3 ~ /nanosleep|ppoll|futex/ {n += $1} END {print n + 0}' "$work/perf.txt")"
    # The X socket's reads: what pumping SDL costs while nothing comes.
    echo "x: idle_syscalls round $round $(awk -F, '$3 ~ /sys_enter/ {sub(/syscalls:sys_enter_/, "", $3); printf "%s %s ", $3, $1}' "$work/perf.txt")"
  else
    sleep "$idle_seconds"
  fi
  thread_times | sort >"$work/after"
  t1="$(now_ns)"
  for pid in "${floor_pids[@]}"; do wait "$pid"; done
  [[ -n "$floor" ]] && sed "s/^x: /x: round $round /" "$work/floor_relative" "$work/floor_absolute"
  elapsed_ms=$(((t1 - t0) / 1000000))
  # Counted while "sleep" ran: over IDLE_SECONDS, not over the snapshots' time.
  [[ -n "$sleeps" ]] && echo "x: idle_sleeps round $round per_s $(awk -v n="$sleeps" -v e="$idle_seconds" 'BEGIN {printf "%.1f", n / e}')"
  # One line per thread: name, CPU %, voluntary switches per second.
  join "$work/before" "$work/after" | awk -v pid="$game_pid" -v clk="$clk" -v e="$elapsed_ms" -v r="$round" '
    { cpu = 100 * ($6 - $3) / clk * 1000 / e; sw = ($7 - $4) * 1000 / e
      role = ($1 == pid) ? "main" : "other"
      total += cpu
      printf "x: idle_thread round %d %s %s cpu_pct %.3f switches_per_s %.1f\n", r, role, $2, cpu, sw
      if ($1 == pid) { main = cpu; ticks = sw } else { others += cpu } }
    END { printf "x: idle round %d elapsed_ms %d main_cpu_pct %.3f other_cpu_pct %.3f total_cpu_pct %.3f ticks_per_s %.1f\n",
                 r, e, main, others, total, ticks }'
done
title_hwm="$(awk '/^VmHWM/ {print $2}' /proc/"$game_pid"/status)"
title_rss="$(awk '/^VmRSS/ {print $2}' /proc/"$game_pid"/status)"
echo "x: title_hwm_kib $title_hwm"
echo "x: title_rss_kib $title_rss"
# Where the resident memory lies: the largest mappings, summed by file
# ([heap], [anon] for anonymous memory: the allocator's arenas, thread stacks,
# the renderer's buffers).
awk '/^[0-9a-f]+-[0-9a-f]+ / { name = ($6 == "") ? "[anon]" : $6 }
     /^Rss:/ { rss[name] += $2 }
     END { for (n in rss) print rss[n], n }' /proc/"$game_pid"/smaps 2>/dev/null | sort -rn | head -n 8 |
  while read -r kib name; do echo "x: title_rss_by_mapping $kib $name"; done

# ---------------------------------------------------------------- key -> frame on the title
# Down and Up in turn move the title's cursor, so every key changes the
# picture; an even count of them leaves the cursor on the story entry for the
# battle below. The floor beside it is a bare window of the same size and
# place in this server, answering each key with a band of new pixels.
keyframe="$(dirname "$xprobe")/../../bench/key_to_frame"
if [[ -x "$keyframe" ]]; then
  "$keyframe" "$wid" "${TAVINE_BENCH_KEY_FRAME_KEYS:-200}" || echo "x: key_frame_failed 1"
  kill -0 "$game_pid" 2>/dev/null || die "the game ended while keys were timed"
fi

# ---------------------------------------------------------------- into a battle
frame_bmp=""
if [[ -n "$pprobe" ]]; then
  tar -xOf "$data/ga" frame.bgz 2>/dev/null | gzip -dc >"$work/frame.bmp" 2>/dev/null && frame_bmp="$work/frame.bmp"
fi
in_battle() {
  [[ -n "$frame_bmp" ]] || return 1
  local m t
  read -r m t _ < <("$pprobe" "$work/$1.xwd" bmp "$frame_bmp" "$gx" "$gy" plain 0 0 640 15)
  [[ "${t:-0}" -gt 0 && $((m * 100 / t)) -ge 99 ]]
}
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid" 2>/dev/null
# Enter on the story entry opens the character list, Enter there the first
# chapter's event, and Enter moves the event on until the battle begins. Each
# Enter waits for the screen before it to stand still, the game run on (a key
# that comes during a wipe is dropped); one that the event's opening pause
# drops is followed by the first line, which comes by itself. The list's
# portrait winks: its side alone is compared.
battle=0
grab before_key
changed_since() { [[ "$("$xprobe" "$work/$1.xwd" diff "$work/before_key.xwd" "$gx" "$gy" 640 480)" -gt 200 ]]; }
while [[ -n "$frame_bmp" ]]; do
  if in_battle before_key; then battle=1; break; fi
  xdotool key Return
  wait_for_still_in "0 0 270 480" after_key changed_since || break
  cp "$work/after_key.xwd" "$work/before_key.xwd"
done
echo "x: battle_reached $battle"
# Play on: letters of the home row, a few a second, until the battle ends by
# time or by hits (about half a minute of battle).
battle_ns="$(now_ns)"
while [[ $(($(now_ns) - battle_ns)) -lt 30000000000 ]]; do
  xdotool type --delay 80 "aiueokstn"
  kill -0 "$game_pid" 2>/dev/null || die "the game ended in battle"
done
echo "x: battle_seconds $((($(now_ns) - battle_ns) / 1000000000))"
echo "x: battle_hwm_kib $(awk '/^VmHWM/ {print $2}' /proc/"$game_pid"/status)"
echo "x: battle_rss_kib $(awk '/^VmRSS/ {print $2}' /proc/"$game_pid"/status)"
stop_game
