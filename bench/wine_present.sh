#!/usr/bin/env bash
# The Windows build's present under Wine, beside its floor in the same X
# server: win32_present_probe.exe times platformPresent in a real window for a
# whole new 640 x 480 frame and for a frame with one changed line (Wine turns
# the painted rows into X11 calls), and the Linux benchmark's
# putImageReference puts the same frame, and the same 20 rows, into a window
# of that server with XShmPutImage: the least any present there costs. ROUNDS
# runs of the probe, each of 200 frames. With X_CORE and CLIENT_CORE the
# server runs on the one and Wine, the probe and the floor on the other (the
# same core, or two): where the scheduler puts them moves both figures.
# Prints "winpresent: key value" lines.
#
#   wine_present.sh PRESENT_PROBE_EXE PLATFORM_SDL_BENCH [ROUNDS [X_CORE CLIENT_CORE]]
set -uo pipefail
probe="$(realpath "$1")"
sdl_bench="$(realpath "$2")"
rounds="${3:-3}"
x_core="${4:-}"
client_core="${5:-}"
work="$(mktemp -d "${TMPDIR:-/tmp}/tavine-wine-present.XXXXXX")"
source "$(dirname "$0")/wine_session.sh"
trap wine_session_end EXIT
wine_session_start "$x_core" "$client_core"
[[ -n "$x_core" ]] && echo "winpresent: cores $x_core $client_core"
# The probe draws no text, so Wine needs no font.
cp "$probe" "$work/present_probe.exe"
for round in $(seq "$rounds"); do
  echo "winpresent: round $round load $(load)"
  (cd "$work" && timeout 300 wine present_probe.exe </dev/null 2>/dev/null) |
    awk -v r="$round" '/^whole new frame/ {printf "winpresent: round %d whole_median_us %s whole_p90_us %s\n", r, $5, $8}
                       /^one changed line/ {printf "winpresent: round %d line_median_us %s line_p90_us %s\n", r, $5, $8}
                       /^unchanged/ {printf "winpresent: round %d same_median_us %s same_p90_us %s\n", r, $3, $6}'
done
# The floor, in the same server: 5 runs, the median of their times (real
# time, in µs). Separate runs rather than the library's repetitions, whose
# statistics abort when a busy machine makes the runs' iteration counts differ.
for run in 1 2 3 4 5; do
  SDL_AUDIODRIVER=dummy "$sdl_bench" --benchmark_filter='putImageReference' \
    --benchmark_out="$work/floor$run.json" --benchmark_out_format=json >/dev/null 2>&1 ||
    { echo "winpresent: error the floor did not run"; exit 1; }
done
python3 - "$work"/floor?.json <<'FLOOR'
import json, statistics, sys
times = {}
for path in sys.argv[1:]:
    for b in json.load(open(path))["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[b.get("time_unit", "ns")]
        times.setdefault(b["run_name"], []).append(b["real_time"] * scale)
for name, what in (("putImageReference/0/480", "floor_whole_us"), ("putImageReference/400/420", "floor_line_us")):
    if name in times:
        print("winpresent: %s %.1f" % (what, statistics.median(times[name])))
FLOOR
