#!/usr/bin/env python3
"""Prints the performance table from the results bench/run leaves behind.

    report.py RESULTS_DIR

Every row is a figure beside its reference from the same run; the ratio is
figure / reference (a throughput ratio for streams, a time ratio otherwise).
Google Benchmark figures are the medians of the repetitions.
"""

import json
import os
import re
import statistics
import sys

UNIT_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def load_medians(path):
    """run_name -> the median aggregate of a Google Benchmark JSON file."""
    try:
        with open(path) as f:
            data = json.load(f)
    except (OSError, ValueError):
        return {}
    medians = {}
    for b in data.get("benchmarks", []):
        if b.get("aggregate_name") == "median" and "error_occurred" not in b:
            medians[re.sub(r"/repeats:\d+$", "", b["run_name"])] = b
        elif b.get("run_type") == "iteration" and b["run_name"] not in medians and "error_occurred" not in b:
            medians.setdefault(re.sub(r"/repeats:\d+$", "", b["run_name"]), b)  # a single run when no repetitions were made
    return medians


def ms(b):
    return b["real_time"] * UNIT_MS[b.get("time_unit", "ns")]


def mib_s(b):
    return b["bytes_per_second"] / (1024 * 1024)


def fmt_ms(v):
    if v is None:
        return "not run"
    if v < 0.001:
        return "%.1f ns" % (v * 1e6)
    if v < 0.01:
        return "%.2f µs" % (v * 1000)
    if v < 1:
        return "%.3f ms" % v
    return "%.2f ms" % v


def main():
    out = sys.argv[1]
    rows = []

    def row(figure, value, reference, ref_value, ratio, goal, met):
        rows.append((figure, value, reference, ref_value, ratio, goal, met))

    def bench(name):
        return load_medians(os.path.join(out, name + ".json"))

    def yes(condition):
        return "yes" if condition else "**no**"

    def load_before(name):
        """The load average (1, 5, 15 min) load.txt gives before part NAME, "" when none."""
        try:
            with open(os.path.join(out, "load.txt")) as f:
                for line in f:
                    if line.startswith(name + ":") and "load before " in line:
                        return " ".join(line.split("load before ", 1)[1].split()[:3])
        except OSError:
            pass
        return ""

    # Where the presents' X server and client ran (bench/run pins them).
    placements = (("one_core", "server and client pinned to one core"),
                  ("two_cores", "server and client pinned to two cores"),
                  ("unpinned", "unpinned"))

    # ------------------------------------------------------------- archive
    a = bench("archive_bench")
    shapes = {0: "noisy 640-wide rows (deflate 5:1)", 1: "flat drawn picture"}
    for arg, shape in shapes.items():
        ref = a.get("BM_RawInflateReference/%d" % arg)
        for fig, label, goal in (("BM_StreamReadByte", "streamReadByte, 4 MiB member, " + shape, 0.8),
                                 ("BM_StreamReadBlock", "streamReadBlock (1920-byte rows), " + shape, None),
                                 ("BM_ChunkedInflate", "bare inflate in 1 KiB in / 4 KiB out chunks, " + shape, None)):
            b = a.get("%s/%d" % (fig, arg))
            if b and ref:
                r = mib_s(b) / mib_s(ref)
                row(label, "%.0f MiB/s" % mib_s(b), "one raw inflate into a 4 MiB buffer",
                    "%.0f MiB/s" % mib_s(ref), "%.2f" % r, "≥ 0.8" if goal else "—",
                    yes(r >= goal) if goal else "—")

    # The floor of any byte-by-byte reader: the same loop over bytes already
    # decompressed. With it, the best ratio a byte reader can reach against
    # one inflate call is about ref / (ref + floor), in time per byte.
    h = bench("byte_handout_bench")
    handout, block = h.get("BM_ByteHandoutNoInflate"), h.get("BM_BlockCopyReference")
    if handout and block:
        row("byte handout loop alone (4 KiB window, no inflate), 4 MiB", "%.0f MiB/s" % mib_s(handout),
            "memcpy of the same bytes", "%.0f MiB/s" % mib_s(block), "%.3f" % (mib_s(handout) / mib_s(block)), "—", "—")
        floor_ns = 1e9 / handout["bytes_per_second"]
        for arg, shape in shapes.items():
            ref = a.get("BM_RawInflateReference/%d" % arg)
            if ref:
                ref_ns = 1e9 / ref["bytes_per_second"]
                row("bound for any byte reader, %s: inflate + handout floor" % shape,
                    "%.2f + %.2f ns/byte" % (ref_ns, floor_ns), "one raw inflate", "%.2f ns/byte" % ref_ns,
                    "≤ %.2f" % (ref_ns / (ref_ns + floor_ns)), "≥ 0.8", "—")

    # ------------------------------------------------------------- bitmaps
    g = bench("graphics_bench")
    copy = g.get("BM_ReferencePlainCopy")
    for arg, shape in ((0, "noisy"), (1, "flat")):
        inflate = g.get("BM_ReferenceInflateMember/%d" % arg)
        for fig, label in (("BM_BitmapLoad", "bitmapLoad 640 × 480, "), ("BM_BitmapLoadKeyed", "bitmapLoadKeyed 640 × 480, ")):
            b = g.get("%s/%d" % (fig, arg))
            if b and copy:
                row(label + shape, fmt_ms(ms(b)), "memcpy of the same pixels", fmt_ms(ms(copy)),
                    "%.1f" % (ms(b) / ms(copy)), "—", "—")
            if b and inflate:
                row(label + shape, fmt_ms(ms(b)), "inflating the member alone (streamReadBlock)",
                    fmt_ms(ms(inflate)), "%.2f" % (ms(b) / ms(inflate)), "—", "—")
    wipe, screen = g.get("BM_WipeStep"), g.get("BM_ReferenceScreenCopy")
    if wipe and screen:
        row("one wipe step", fmt_ms(ms(wipe)), "surfaceCopy of the whole screen", fmt_ms(ms(screen)),
            "%.2f" % (ms(wipe) / ms(screen)), "—", "—")
    text, box = g.get("BM_DrawTextLine"), g.get("BM_ReferenceFillTextBox")
    if text and box:
        row("surfaceDrawText, a battle line", fmt_ms(ms(text)), "filling its box", fmt_ms(ms(box)),
            "%.1f" % (ms(text) / ms(box)), "—", "—")

    # ------------------------------------------------------------- present
    presents = [("platform_bench", "headless")]
    for placement, how in placements:
        name = "platform_sdl_bench_" + placement
        if os.path.exists(os.path.join(out, name + ".json")):
            presents.append((name, "SDL under Xvfb, %s (load %s)" % (how, load_before(name))))
    for name, where in presents:
        p = bench(name)
        ref = p.get("copyFrameReference")
        for fig, label in (("presentWholeFrame", "platformPresent 640 × 480, every pixel new, "),
                           ("presentChangedLine", "platformPresent 640 × 480, one text line changed, ")):
            b = p.get(fig)
            if b is None:
                row(label + where, "not run", "memcpy of the frame", "", "", "< 1 ms", "—")
                continue
            row(label + where, fmt_ms(ms(b)), "memcpy of the frame", fmt_ms(ms(ref)) if ref else "",
                "%.1f" % (ms(b) / ms(ref)) if ref else "", "< 1 ms", yes(ms(b) < 1.0))
            put = p.get("putImageReference/0/480")
            lines = p.get("putImageReference/400/420")
            if put and fig == "presentWholeFrame":
                row(label + where, fmt_ms(ms(b)), "memcpy + XShmPutImage of the frame, same server",
                    fmt_ms(ms(put)), "%.2f" % (ms(b) / ms(put)), "≤ 2", yes(ms(b) <= 2 * ms(put)))
                # The processor time of the present's own thread, beside the floor's.
                row(label + where + ", processor time of the presenting thread", fmt_ms(b["cpu_time"] * UNIT_MS[b.get("time_unit", "ns")]),
                    "the same of memcpy + XShmPutImage", fmt_ms(put["cpu_time"] * UNIT_MS[put.get("time_unit", "ns")]),
                    "%.2f" % (b["cpu_time"] / put["cpu_time"]) if put["cpu_time"] > 0 else "", "—", "—")
            elif lines:
                row(label + where, fmt_ms(ms(b)), "memcpy + XShmPutImage of those 20 rows, same server",
                    fmt_ms(ms(lines)), "%.2f" % (ms(b) / ms(lines)), "≤ 0.1 ms", yes(ms(b) <= 0.1))
    p = bench("platform_bench")
    new, rep = p.get("renderNewLine"), p.get("renderRepeatedLine")
    if new and rep:
        row("rendering a new line of text", fmt_ms(ms(new)), "the same line again (cached)", fmt_ms(ms(rep)),
            "%.1f" % (ms(new) / ms(rep)), "—", "—")

    # ------------------------------------------------------------- battle
    bt = bench("battle_bench")
    key, present, idle = (bt.get("BM_AcceptedKeyToPresentedFrame"), bt.get("BM_PresentOnly"), bt.get("BM_IdleFrame"))
    if key:
        if present:
            row("accepted key in battle → presented frame (headless)", fmt_ms(ms(key)), "screenPresent alone",
                fmt_ms(ms(present)), "%.2f" % (ms(key) / ms(present)), "median < 1 ms", yes(ms(key) < 1.0))
        if idle:
            row("accepted key in battle → presented frame (headless)", fmt_ms(ms(key)),
                "a frame with no key and no change", fmt_ms(ms(idle)), "%.0f" % (ms(key) / ms(idle)),
                "median < 1 ms", yes(ms(key) < 1.0))

    # ------------------------------------------------------------- scenes
    s = bench("scenes_bench")
    big, portrait = s.get("BM_ReferenceDecode640x480"), s.get("BM_ReferenceDecodePortrait")
    for fig, label, goal in (("BM_OpenSelectTwelveEntries", "opening the character select, 12 entries (noise pictures)", 16.0),
                             ("BM_OpenEvent", "opening an event scene (noise pictures)", None),
                             ("BM_OpenSelectBundledStory", "opening the bundled story list", 16.0),
                             ("BM_OpenEventBundled", "opening the bundled first chapter's event", None)):
        b = s.get(fig)
        if b is None:
            continue
        ref, ref_label = (portrait, "decoding one 315 × 260 portrait") if "Select" in fig else (big, "decoding one 640 × 480 picture")
        if ref:
            row(label, fmt_ms(ms(b)), ref_label, fmt_ms(ms(ref)), "%.1f" % (ms(b) / ms(ref)),
                "< 16 ms" if goal else "—", yes(ms(b) < goal) if goal else "—")

    # ------------------------------------------------------------- typing
    t = bench("typing_bench")
    load, read = t.get("BM_KanaTableLoad"), t.get("BM_ReadTableFileBytes")
    if load and read:
        entries = load.get("entries")
        row("kanaTableLoad, bundled table%s" % (" (%d entries)" % entries if entries else ""), fmt_ms(ms(load)),
            "reading the file with getc", fmt_ms(ms(read)), "%.1f" % (ms(load) / ms(read)), "—", "—")
    find = t.get("BM_KanaTableFind")
    for n in (5, 40, 200):
        k, reset = t.get("BM_MatcherKey/%d" % n), t.get("BM_MatcherReset/%d" % n)
        if k and find:
            row("typingMatcherKey, accepted key, %d-kana reading" % n, fmt_ms(ms(k)), "one kanaTableFind",
                fmt_ms(ms(find)), "%.1f" % (ms(k) / ms(find)), "—", "—")
        if k and reset:
            row("typingMatcherKey, accepted key, %d-kana reading" % n, fmt_ms(ms(k)), "typingMatcherReset (whole guide)",
                fmt_ms(ms(reset)), "%.2f" % (ms(k) / ms(reset)), "—", "—")
    miss = t.get("BM_MatcherMiss")
    if miss and find:
        row("typingMatcherKey, a wrong key", fmt_ms(ms(miss)), "one kanaTableFind", fmt_ms(ms(find)),
            "%.1f" % (ms(miss) / ms(find)), "—", "—")

    # ------------------------------------------------------------- start-up data check
    st = bench("startup_bench")
    check, whole, start = st.get("BM_DataCheckOneThread"), st.get("BM_ReadDataFilesWhole"), st.get(
        "BM_StartupChecksNoWindowBetween")
    if check and whole:
        row("start-up data check of the bundled game (every member inflated and checksummed, type), one thread",
            fmt_ms(ms(check)), "reading ga, wa, ta and type whole", fmt_ms(ms(whole)), "%.1f" % (ms(check) / ms(whole)),
            "≤ 50 ms", yes(ms(check) <= 50))
    if start and check:
        row("startupBeforeWindow + startupAfterWindow, no window between (headless)", fmt_ms(ms(start)),
            "the data check alone", fmt_ms(ms(check)), "%.2f" % (ms(start) / ms(check)), "—", "—")

    # ------------------------------------------------------------- sound, headless
    so = bench("sound_bench")
    for fig, ref, label, ref_label in (("BM_LoadSoundBank", "BM_LoadSoundBankReference", "loading the battle's 7 effects",
                                        "the same members in one block each"),
                                       ("BM_PlayMusicHeadless", "BM_PlayMusicReference", "playMusic, headless (8 kB song)",
                                        "writing and reading temp.mid alone")):
        b, r = so.get(fig), so.get(ref)
        if b and r:
            row(label, fmt_ms(ms(b)), ref_label, fmt_ms(ms(r)), "%.2f" % (ms(b) / ms(r)), "—", "—")

    # ------------------------------------------------------------- sound through SDL's disk driver
    measures = {}
    resident = None
    try:
        with open(os.path.join(out, "sound_sdl.txt")) as f:
            for line in f:
                m = re.match(r"\[measure\] (.*): median ([\d.]+) ms, min ([\d.]+) ms, max ([\d.]+) ms over (\d+) runs", line)
                if m:
                    measures[m.group(1)] = (float(m.group(2)), float(m.group(3)), float(m.group(4)), int(m.group(5)))
                m = re.match(r"\[measure\] resident memory: (\d+) kB before initMusic, (\d+) kB after, (\d+) kB with a song playing, (\d+) kB after shutdownMusic", line)
                if m:
                    resident = [int(x) for x in m.groups()]
    except OSError:
        pass
    for key, value in measures.items():
        med, lo, hi, n = value
        if key.startswith("playSoundEffect to first sound sample mixed"):
            call = next((v for k, v in measures.items() if k.startswith("playSoundEffect call")), None)
            row("effect latency, playSoundEffect → first sample mixed (disk driver, upper bound)",
                "%.2f ms (%.2f–%.2f, %d runs)" % (med, lo, hi, n), "the playSoundEffect call itself",
                "%.3f ms" % call[0] if call else "", "%.0f" % (med / call[0]) if call and call[0] > 0 else "",
                "< 20 ms", yes(med < 20))
        elif key.startswith("playMusic"):
            row("%s, SDL (FluidSynth)" % key, "%.2f ms (%.2f–%.2f, %d runs)" % (med, lo, hi, n), "", "", "",
                "< 50 ms", yes(med < 50))
    if resident:
        before, init, playing, after = resident
        row("music memory: resident with a song playing", "%d kB" % playing, "before initMusic", "%d kB" % before,
            "%.2f (+%d kB; %d kB after shutdownMusic)" % (playing / before, playing - before, after), "—", "—")

    # ------------------------------------------------------------- the real game under Xvfb
    x = {}
    starts, windows, idle_rounds, threads, sleep_rates, check_waits = [], [], [], {}, [], []
    floors, syscalls, key_frames = {}, {}, {}
    try:
        with open(os.path.join(out, "game_under_x.txt")) as f:
            for line in f:
                w = line.split()
                if len(w) < 3 or w[0] != "x:":
                    continue
                if w[1] == "start_logo_ms":
                    starts.append(int(w[2]))
                elif w[1] == "start_window_ms":
                    windows.append(int(w[2]))
                elif w[1] == "start_wait_ms":
                    check_waits.append(float(w[2]))
                elif w[1] == "idle":
                    idle_rounds.append(dict(zip(w[4::2], w[5::2])))
                elif w[1] == "sleep_floor":
                    x["floor_per_s"], x["floor_cpu_pct"] = float(w[3]), float(w[5])
                elif w[1] == "round" and len(w) >= 8 and w[3].startswith("sleep_floor"):
                    floors.setdefault(w[3], []).append((float(w[5]), float(w[7])))
                elif w[1] == "idle_syscalls":
                    for name, count in zip(w[4::2], w[5::2]):
                        syscalls.setdefault(name, []).append(float(count))
                elif w[1] == "idle_sleeps":
                    sleep_rates.append(float(w[5]))
                elif w[1] == "key_frame" and w[2] == "error":
                    key_frames["error"] = " ".join(w[3:])
                elif w[1] == "key_frame" and len(w) >= 5:
                    key_frames[w[2]] = dict(zip(w[3::2], [float(v) for v in w[4::2]]))
                elif w[1] == "key_frame_samples":
                    pass
                elif w[1] == "idle_thread":
                    if float(w[7]) > 0:
                        threads.setdefault((w[4], w[5]), []).append(float(w[7]))
                else:
                    x[w[1]] = w[2]
    except OSError:
        pass
    if starts:
        logo, window = statistics.median(starts), statistics.median(windows)
        row("exec → first screenshot with the logo (real game, Xvfb, %d starts, median)" % len(starts),
            "%d ms (%d–%d)" % (logo, min(starts), max(starts)), "exec → window mapped", "%d ms" % window,
            "%.2f" % (logo / window), "median < 300 ms", yes(logo < 300))
    check = bench("startup_bench").get("BM_DataCheckOneThread")
    if check_waits and check:
        wait = statistics.median(check_waits)
        row("what the real start waits for the data check (startupAfterWindow, %d starts, median)" % len(check_waits),
            "%.1f ms (%.1f–%.1f)" % (wait, min(check_waits), max(check_waits)), "the data check on one thread",
            fmt_ms(ms(check)), "%.2f" % (wait / ms(check)), "—", "—")
    if idle_rounds:
        main_cpu = statistics.median(float(r["main_cpu_pct"]) for r in idle_rounds)
        switches = statistics.median(float(r["ticks_per_s"]) for r in idle_rounds)
        # Ticks: the main thread's sleep calls counted by perf when it could,
        # else its voluntary context switches (one per tick's sleep).
        ticks = statistics.median(sleep_rates) if sleep_rates else switches
        other = statistics.median(float(r["other_cpu_pct"]) for r in idle_rounds)
        seconds = round(float(idle_rounds[0]["elapsed_ms"]) / 1000)
        row("idle CPU of the frame loop (main thread), title standing still, %s s × %d, median" %
            (seconds, len(idle_rounds)),
            "%.2f %% of a core at %.0f ticks/s" % (main_cpu, ticks), "one core", "100 %",
            "%.4f" % (main_cpu / 100), "—", "—")
        for (role, name), values in sorted(threads.items()):
            if role == "main":
                continue
            what = "music synthesis (SDL audio thread)" if name.startswith("SDLAudio") else "thread " + name
            row("idle CPU, %s" % what, "%.2f %%" % statistics.median(values), "one core", "100 %",
                "%.4f" % (statistics.median(values) / 100), "—", "—")
        row("idle CPU, all threads but the main one", "%.2f %%" % other, "one core",
            "100 %", "%.4f" % (other / 100), "—", "—")
        # The floors ran beside every round, for as long: the ratio of each
        # round is set against its own floor, and the median of those taken.
        for key, what, goal in (("sleep_floor", "a bare 1 ms sleep loop run beside it (bench/sleep_floor)",
                                 "≤ 1.25 at ≥ 990 ticks/s"),
                                ("sleep_floor_absolute", "a bare loop sleeping to absolute 1 ms deadlines beside it",
                                 "—")):
            values = floors.get(key)
            if not values:
                continue
            mains = [float(r["main_cpu_pct"]) for r in idle_rounds]
            ratios = [m / max(f[1], 0.001) for m, f in zip(mains, values)]
            ratio = statistics.median(ratios)
            floor_cpu = statistics.median(f[1] for f in values)
            floor_rate = statistics.median(f[0] for f in values)
            met = yes(ratio <= 1.25 and ticks >= 990) if goal != "—" else "—"
            row("idle CPU of the frame loop (main thread), as above", "%.2f %% at %.0f ticks/s" % (main_cpu, ticks),
                what, "%.2f %% at %.0f ticks/s" % (floor_cpu, floor_rate),
                "%.2f (rounds %s)" % (ratio, ", ".join("%.2f" % r for r in ratios)), goal, met)
        if "floor_cpu_pct" in x and not floors:
            row("idle CPU of the frame loop (main thread), as above", "%.2f %% at %.0f ticks/s" % (main_cpu, ticks),
                "a bare 1 ms sleep loop beside it (bench/sleep_floor)", "%.2f %% at %.0f ticks/s" %
                (x["floor_cpu_pct"], x["floor_per_s"]), "%.2f" % (main_cpu / max(x["floor_cpu_pct"], 0.001)), "—", "—")
        if "recvmsg" in syscalls and sleep_rates:
            reads = statistics.median(syscalls["recvmsg"]) / seconds
            row("reads of the X socket on the idle title (recvmsg, perf tracepoint count)", "%.0f /s" % reads,
                "the main thread's sleeps", "%.0f /s" % ticks, "%.3f" % (reads / max(ticks, 1)), "—", "—")
        total = statistics.median(float(r["total_cpu_pct"]) for r in idle_rounds)
        row("idle CPU of the whole process, title standing still with its music playing, median", "%.2f %%" % total,
            "one core", "100 %", "%.4f" % (total / 100), "≤ 3 %", yes(total <= 3))
        if sleep_rates:
            row("tick rate: the main thread's sleep calls (perf tracepoint count)", "%.0f /s" % ticks,
                "its voluntary context switches", "%.0f /s" % switches, "%.3f" % (ticks / switches),
                "≥ 990 /s", yes(ticks >= 990))
    # Key -> frame through the X server: XTest key sent -> first DAMAGE of the
    # window, the game's beside a bare Xlib window's in the same server.
    game_keys, floor_keys = key_frames.get("game"), key_frames.get("floor")
    if game_keys and floor_keys and game_keys["keys"] > 0 and floor_keys["keys"] > 0:
        def spread(k):
            return "%s (p90 %s, max %s)" % (fmt_ms(k["median_ms"]), fmt_ms(k["p90_ms"]), fmt_ms(k["max_ms"]))
        floor_what = ("a bare Xlib window of the same size, same server: a 20-row band of new pixels per key "
                      "(XShmPutImage + XSync)")
        row("accepted key → frame through X: real game on the title, Xvfb, XTest key → first DAMAGE of its window "
            "(%d keys, median)" % game_keys["keys"], spread(game_keys), floor_what, spread(floor_keys),
            "%.2f (+%s)" % (game_keys["median_ms"] / max(floor_keys["median_ms"], 0.001),
                            fmt_ms(game_keys["median_ms"] - floor_keys["median_ms"])),
            "median ≤ floor + 1 ms", yes(game_keys["keys"] > game_keys["lost"] and
                                        game_keys["median_ms"] <= floor_keys["median_ms"] + 1))
        def lost(k):
            text = "%d of %d" % (k["lost"], k["keys"])
            if k.get("asked", k["keys"]) > k["keys"]:
                text += " (%d more not sent: the window stopped answering or the run's deadline passed)" % (k["asked"] - k["keys"])
            if k.get("restless", 0) > 0:
                text += " (%d sent before the picture settled)" % k["restless"]
            return text
        row("keys lost through X: no change of the game's window within 1 s of the key", lost(game_keys),
            "the same for the bare Xlib window", lost(floor_keys), "—", "none lost",
            yes(all(k["lost"] == 0 and k.get("asked", k["keys"]) == k["keys"] for k in (game_keys, floor_keys))))
    elif "error" in key_frames or x.get("key_frame_failed"):
        row("accepted key → frame through X (real game on the title, Xvfb)", "not run (%s)" %
            key_frames.get("error", "bench/key_to_frame failed"), "", "", "", "median ≤ floor + 1 ms", "**no**")
    if "title_hwm_kib" in x:
        title_mb = int(x["title_hwm_kib"]) / 1024
        row("VmHWM of the real game on the title (music playing)", "%d kB" % int(x["title_hwm_kib"]),
            "VmRSS there", "%d kB" % int(x.get("title_rss_kib", 0)), "%.3f" % (int(x["title_hwm_kib"]) /
            max(int(x.get("title_rss_kib", 0)), 1)), "< 80 MB", yes(title_mb < 80))
    if "battle_hwm_kib" in x and "title_hwm_kib" in x:
        row("VmHWM of the real game through the title and a battle (%s s of battle; battle reached: %s)" %
            (x.get("battle_seconds", "?"), "yes" if x.get("battle_reached") == "1" else "no"),
            "%d kB" % int(x["battle_hwm_kib"]), "VmHWM on the title", "%d kB" % int(x["title_hwm_kib"]),
            "%.3f" % (int(x["battle_hwm_kib"]) / int(x["title_hwm_kib"])), "< 80 MB",
            yes(int(x["battle_hwm_kib"]) / 1024 < 80 and x.get("battle_reached") == "1"))

    # ------------------------------------------------------------- keys through an input method
    # bench/input_method_keys.sh: keys sent with ibus + mozc on under load,
    # against the keys the game counted in its fight records.
    im, im_loads = {}, []
    try:
        with open(os.path.join(out, "input_method_keys.txt")) as f:
            for line in f:
                w = line.split()
                if len(w) >= 8 and w[0] == "im:" and w[1] == "keys_sent":
                    im = {"sent": int(w[2]), "counted": int(w[4])}
                elif len(w) >= 13 and w[0] == "im:" and w[1] == "round" and w[-4] == "load":
                    im_loads.append(float(w[-3]))
    except OSError:
        pass
    if im and im["sent"] > 0:
        load_text = ", load %.1f–%.1f" % (min(im_loads), max(im_loads)) if im_loads else ""
        row("keys lost on the game's side with ibus + mozc composing, busy loops beside it (%d rounds of 200 "
            "keys%s)" % (len(im_loads), load_text), "%d of %d" % (im["sent"] - im["counted"], im["sent"]),
            "keys sent with xdotool type", "%d" % im["sent"], "%.3f" % (im["counted"] / im["sent"]),
            "none lost", yes(im["counted"] == im["sent"]))

    # ------------------------------------------------------------- the Windows build under Wine
    # bench/wine_idle.sh: each round the game's main thread beside the bare
    # loops run at the same time, each ratio against its own round's floor.
    wine_rounds, wine_rates, wine_loads, wine_sleeps = {}, {}, [], None
    try:
        with open(os.path.join(out, "wine_idle.txt")) as f:
            for line in f:
                w = line.split()
                if len(w) < 3 or w[0] != "wine:":
                    continue
                if w[1] == "round" and len(w) >= 6 and w[3] == "idle_main_cpu_pct":
                    r = wine_rounds.setdefault(int(w[2]), {})
                    r["game"] = float(w[4])
                    for name, value in zip(w[5::2], w[6::2]):
                        if name.endswith("_floor_cpu_pct"):
                            r[name[:-len("_cpu_pct")]] = float(value)
                elif w[1] == "round" and len(w) >= 7 and w[3] in ("load_before", "load_after"):
                    wine_loads.append(float(w[4]))
                elif w[1] == "load":
                    wine_loads.append(float(w[2]))
                elif len(w) >= 4 and w[1].endswith("_floor") and w[2] == "per_s":
                    wine_rates.setdefault(w[1], []).append(float(w[3]))
                elif w[1] == "idle_sleeps_per_s":
                    wine_sleeps = float(w[2])
    except OSError:
        pass
    if wine_rounds:
        rounds = [wine_rounds[k] for k in sorted(wine_rounds)]
        games = [r["game"] for r in rounds]
        load_text = ", load %.1f–%.1f" % (min(wine_loads), max(wine_loads)) if wine_loads else ""
        seconds = os.environ.get("TAVINE_BENCH_IDLE_SECONDS", "20")
        rate_text = " at %.0f ticks/s" % wine_sleeps if wine_sleeps else ""
        for key, what, goal in (("sleep_floor", "a bare Sleep(1) loop under a 1 ms period beside it",
                                 "≤ 1.25 at ≥ 990 ticks/s where the floor reaches that"),
                                ("peek_floor", "a bare PeekMessage + Sleep(1) loop beside it (the game's shape)", "—"),
                                ("msgwait_floor", "a bare loop waiting on messages or a 1 ms high-resolution timer "
                                 "beside it", "—")):
            pairs = [(r["game"], r[key]) for r in rounds if key in r]
            if not pairs:
                continue
            ratios = [g / max(f, 0.001) for g, f in pairs]
            rates = wine_rates.get(key, [])
            floor_rate = statistics.median(rates) if rates else None
            met = "—"
            if goal != "—":
                fast_enough = floor_rate is not None and floor_rate < 990 or (wine_sleeps or 0) >= 990
                met = yes(statistics.median(ratios) <= 1.25 and fast_enough)
            row("Windows build under Wine: idle title, main thread CPU (%s s × %d%s)" % (seconds, len(pairs), load_text),
                " / ".join("%.2f %%" % g for g, _ in pairs) + rate_text, what,
                " / ".join("%.2f %%" % f for _, f in pairs) +
                (" at %.0f–%.0f ticks/s" % (min(rates), max(rates)) if rates else ""),
                " / ".join("%.2f" % r for r in ratios), goal, met)

    # ------------------------------------------------------------- headless playthrough
    pt = {}
    try:
        with open(os.path.join(out, "playthrough.txt")) as f:
            for line in f:
                w = line.split()
                if len(w) >= 3 and w[0] == "playthrough:":
                    pt[w[1]] = w[2]
    except OSError:
        pass
    if "hwm_kib" in pt:
        row("VmHWM of a whole playthrough, headless (%s battles, %s frames; completed: %s)" %
            (pt.get("battles"), pt.get("frames"), "yes" if pt.get("completed") == "1" else "no"),
            "%d kB" % int(pt["hwm_kib"]), "VmHWM before the first frame", "%d kB" % int(pt["base_hwm_kib"]),
            "%.2f" % (int(pt["hwm_kib"]) / int(pt["base_hwm_kib"])), "—", "—")
        row("time of that playthrough (10 ms of game time a frame)", "%.0f ms wall, %.0f ms CPU" %
            (float(pt["wall_ms"]), float(pt["cpu_ms"])), "game time played", "%d ms" % int(pt["virtual_ms"]),
            "%.4f" % (float(pt["wall_ms"]) / int(pt["virtual_ms"])), "—", "—")

    # ------------------------------------------------------------- the music's synthesis, rendered
    renders = {}
    try:
        with open(os.path.join(out, "music_render.txt")) as f:
            for line in f:
                w = line.split()
                if len(w) >= 4 and w[0] == "music:" and w[1] == "render":
                    renders[(w[2], w[3])] = dict(zip(w[4::2], [float(v) for v in w[5::2]]))
    except OSError:
        pass
    names = {"reference_44100_effects": "44.1 kHz, reverb and chorus on (as before)",
             "halved_doubled_effects": "22.05 kHz doubled to 44.1 kHz, reverb and chorus on",
             "full_rate_no_effects": "44.1 kHz, reverb and chorus off",
             "halved_doubled_no_effects": "22.05 kHz doubled to 44.1 kHz, reverb and chorus off (the game now)"}
    for (song, config), r in sorted(renders.items(), key=lambda kv: list(names).index(kv[0][1])):
        ref = renders.get((song, "reference_44100_effects"))
        if ref is None:
            continue
        row("music synthesis of %s rendered offline: %s" % (song, names.get(config, config)),
            "%.2f %% of a core; level %+.2f dB; octave bands to 4 kHz within %.2f dB, to 8 kHz %.2f dB; "
            "above 11 kHz %.1f dB of the whole" % (r["cpu_pct"], r["rms_diff_db"], r["band_diff_to_4k_db"],
                                                   r["band_diff_to_8k_db"], r["above_11k_db"]),
            "the same song as before (44.1 kHz, effects on)", "%.2f %% of a core; %.1f dB of the whole above 11 kHz"
            % (ref["cpu_pct"], ref["above_11k_db"]), "%.2f" % (r["cpu_pct"] / max(ref["cpu_pct"], 0.001)), "—", "—")

    # ------------------------------------------------------------- the Windows build's present under Wine
    for placement, how in placements:
        present = {}
        try:
            with open(os.path.join(out, "wine_present_%s.txt" % placement)) as f:
                for line in f:
                    w = line.split()
                    if len(w) >= 3 and w[0] == "winpresent:" and w[1] == "round":
                        for key, value in zip(w[3::2], w[4::2]):
                            if key.endswith("_us"):
                                present.setdefault(key, []).append(float(value))
                    elif len(w) == 3 and w[0] == "winpresent:" and w[1].startswith("floor_"):
                        present[w[1]] = [float(w[2])]
        except OSError:
            continue
        for kind, label, floor_label, goal in (
                ("whole", "every pixel new", "memcpy + XShmPutImage of the frame, same server", "≤ 2"),
                ("line", "one text line changed", "memcpy + XShmPutImage of those 20 rows, same server", "≤ 0.1 ms")):
            medians = present.get(kind + "_median_us")
            floor = present.get("floor_" + kind + "_us")
            if not medians or not floor:
                continue
            value = statistics.median(medians) / 1000
            ratio = value / (floor[0] / 1000)
            met = ratio <= 2 if kind == "whole" else value <= 0.1
            row("platformPresent 640 × 480, %s, Windows build under Wine, %s (load %s; median of %d rounds of 200: %s)" %
                (label, how, load_before("wine_present_" + placement), len(medians),
                 ", ".join("%.3f" % (m / 1000) for m in medians)),
                fmt_ms(value), floor_label, fmt_ms(floor[0] / 1000), "%.2f" % ratio, goal, yes(met))

    print("| figure | value | reference | reference value | ratio | goal | met? |")
    print("|---|---|---|---|---|---|---|")
    for r in rows:
        print("| " + " | ".join(str(c) for c in r) + " |")


if __name__ == "__main__":
    main()
