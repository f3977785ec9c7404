#!/usr/bin/env bash
# The Windows build's present under Wine, beside its floor in the same X
# server: win32_present_probe.exe times platformPresent in a real window for a
# whole new 640 x 480 frame and for a frame with one changed line (Wine turns
# the painted rows into X11 calls), and the Linux benchmark's
# putImageReference puts the same frame, and the same 20 rows, into a window
# of that server with XShmPutImage: the least any present there costs. ROUNDS
# runs of the probe, each of 200 frames. Prints "winpresent: key value" lines.
#
#   wine_present.sh PRESENT_PROBE_EXE PLATFORM_SDL_BENCH [ROUNDS]
set -uo pipefail
probe="$(realpath "$1")"
sdl_bench="$(realpath "$2")"
rounds="${3:-3}"
work="$(mktemp -d "${TMPDIR:-/tmp}/tavine-wine-present.XXXXXX")"
source "$(dirname "$0")/wine_session.sh"
trap wine_session_end EXIT
wine_session_start
# The probe draws no text, so Wine needs no font.
cp "$probe" "$work/present_probe.exe"
for round in $(seq "$rounds"); do
  echo "winpresent: round $round load $(load)"
  (cd "$work" && timeout 300 wine present_probe.exe </dev/null 2>/dev/null) |
    awk -v r="$round" '/^whole new frame/ {printf "winpresent: round %d whole_median_us %s whole_p90_us %s\n", r, $5, $8}
                       /^one changed line/ {printf "winpresent: round %d line_median_us %s line_p90_us %s\n", r, $5, $8}
                       /^unchanged/ {printf "winpresent: round %d same_median_us %s same_p90_us %s\n", r, $3, $6}'
done
# The floor, in the same server, medians of 5 repetitions (real time, in µs).
SDL_AUDIODRIVER=dummy "$sdl_bench" --benchmark_filter='putImageReference' --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_out="$work/floor.json" --benchmark_out_format=json \
  >/dev/null 2>&1 || { echo "winpresent: error the floor did not run"; exit 1; }
python3 - "$work/floor.json" <<'FLOOR'
import json, sys
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[b.get("time_unit", "ns")]
    what = {"putImageReference/0/480": "floor_whole_us", "putImageReference/400/420": "floor_line_us"}.get(b["run_name"])
    if what:
        print("winpresent: %s %.1f" % (what, b["real_time"] * scale))
FLOOR
