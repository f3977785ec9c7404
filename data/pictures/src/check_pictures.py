#!/usr/bin/env python3
"""Renders every picture with rsvg-convert and checks what the game relies on.

Sizes, opaque pictures fully opaque, keyed pictures transparent where the pipeline takes the
key colour from (top-left for copies, bottom-left for decoders), wink patches without partly
transparent pixels, keys.txt naming exactly the keyed pictures, and white narration readable over
every background (`check_pictures.py --narration` checks only that, and prints each background's
lowest contrast).  Exit status 1 on a fault.
"""

import os
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
PICS = os.path.normpath(os.path.join(HERE, ".."))
FIGHTERS = ["s0a", "s0a2", "ch1", "ch2", "ch3", "ch4", "ch5", "ch6", "ch7", "ks03"]
POSES = ["stand", "win", "lose", "damage", "attack", "special"]
BACKGROUNDS = ["town", "school", "cafe", "ramen", "shrine", "arcade", "station", "dojo", "studio", "festival"]
# The battle screen before a fight, for the fighters' lines (black text in the word box).
DUELS = ["duel_ch7"]
# White narration (#middle) is drawn from (100, 220) in up to five lines 23 pixels apart with a
# 20-pixel font, to the right edge of the screen: over that area every pixel of a background must
# leave white text a contrast of at least 4.5 : 1.
NARRATION_AREA = (100, 220, 640, 332)
NARRATION_CONTRAST = 4.5


def expected():
    """name -> (width, height, kind) with kind 'opaque', 'copy' or 'decoder'."""
    e = {"logo": (196, 96, "opaque"), "title": (640, 480, "opaque"), "sframe": (640, 480, "opaque"),
         "frame": (640, 480, "opaque"), "notetip": (21, 25, "copy"), "fhigh": (380, 150, "copy"),
         "flow": (380, 150, "copy")}
    for n in ("winfont", "losefont", "spfont"):
        e[n] = (315, 260, "decoder")
    for b in BACKGROUNDS:
        e["bg_" + b] = (640, 480, "opaque")
    for d in DUELS:
        e[d] = (640, 480, "opaque")
    for f in FIGHTERS:
        for p in POSES:
            e[f"{f}_{p}"] = (315, 260, "opaque")
        e[f + "_wink"] = (315, 260, "copy")
        e[f + "_name"] = (200, 30, "decoder")
        e[f + "_face"] = (120, 120, "opaque")
    return e


def read_png(path, colours=False):
    """(width, height, alpha rows[, colour rows]) for the 8-bit RGB/RGBA PNGs rsvg-convert writes."""
    data = open(path, "rb").read()
    pos, idat = 8, b""
    while pos < len(data):
        ln, = struct.unpack(">I", data[pos:pos + 4])
        kind, chunk = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + ln]
        pos += 12 + ln
        if kind == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", chunk[:10])
        elif kind == b"IDAT":
            idat += chunk
    if depth != 8 or ctype not in (2, 6):
        raise ValueError(f"{path}: unexpected PNG format")
    bpp = 4 if ctype == 6 else 3
    raw = zlib.decompress(idat)
    stride = w * bpp
    prev = bytearray(stride)
    rows, i = [], 0
    for _ in range(h):
        ft = raw[i]
        line = bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if ft == 1:
                line[x] = (line[x] + a) & 255
            elif ft == 2:
                line[x] = (line[x] + b) & 255
            elif ft == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif ft == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    alpha = [[(r[x * 4 + 3] if bpp == 4 else 255) for x in range(w)] for r in rows]
    if colours:
        rgb = [[tuple(r[x * bpp:x * bpp + 3]) for x in range(w)] for r in rows]
        return w, h, alpha, rgb
    return w, h, alpha


def check_winks(present):
    """Laid over the stand picture, each wink must give the stand picture with closed eyes."""
    sys.path.insert(0, HERE)
    import fighters
    from svgkit import doc
    faults = []
    with tempfile.TemporaryDirectory() as tmp:
        for pid in FIGHTERS:
            if pid + "_wink" not in present or pid + "_stand" not in present:
                continue
            C = fighters.CAST[pid]
            ctx = fighters.Ctx(pid + "cl")
            body = fighters.portrait_body(ctx, pid, C, "stand", eye_expr="closed")
            closed_svg = os.path.join(tmp, pid + "_closed.svg")
            with open(closed_svg, "w", encoding="utf-8") as fh:
                fh.write(doc(fighters.W_PIC, fighters.H_PIC, body, "\n".join(ctx.defs)))
            imgs = {}
            for kind, src in (("closed", closed_svg), ("stand", os.path.join(PICS, pid + "_stand.svg")),
                              ("wink", os.path.join(PICS, pid + "_wink.svg"))):
                png = os.path.join(tmp, f"{pid}_{kind}.png")
                subprocess.run(["rsvg-convert", src, "-o", png], check=True)
                imgs[kind] = read_png(png, colours=True)
            _, _, _, closed = imgs["closed"]
            _, _, _, stand = imgs["stand"]
            w, h, wa, wink = imgs["wink"]
            off = 0
            for y in range(h):
                for x in range(w):
                    shown = wink[y][x] if wa[y][x] >= 128 else stand[y][x]
                    if max(abs(a - b) for a, b in zip(shown, closed[y][x])) > 16:
                        off += 1
            if off > 5:
                faults.append(f"{pid}_wink: {off} pixels differ from the closed-eye stand picture")
    return faults


def _linear(c):
    c /= 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


LINEAR = [_linear(i) for i in range(256)]


def white_contrast(rgb):
    """The contrast ratio of white text over a pixel (relative luminance, 1.05 / (L + 0.05))."""
    r, g, b = rgb
    lum = 0.2126 * LINEAR[r] + 0.7152 * LINEAR[g] + 0.0722 * LINEAR[b]
    return 1.05 / (lum + 0.05)


def check_narration(name, rgb):
    """The lowest contrast of white narration over the narration area, as a fault or None."""
    x0, y0, x1, y1 = NARRATION_AREA
    worst, where, low = None, None, 0
    for y in range(y0, y1):
        row = rgb[y]
        for x in range(x0, x1):
            c = white_contrast(row[x])
            if c < NARRATION_CONTRAST:
                low += 1
            if worst is None or c < worst:
                worst, where = c, (x, y)
    if worst < NARRATION_CONTRAST:
        return (f"{name}: white narration has a contrast of only {worst:.2f} : 1 at {where} "
                f"({low} pixels of the narration area below {NARRATION_CONTRAST} : 1)")
    return None


def main():
    if sys.argv[1:] == ["--narration"]:
        return narration_only()
    faults = []
    exp = expected()
    present = {n[:-4] for n in os.listdir(PICS) if n.endswith(".svg")}
    for n in sorted(set(exp) - present):
        faults.append(f"{n}: missing")
    for n in sorted(present - set(exp)):
        faults.append(f"{n}: not a picture the game knows")
    keys = {}
    with open(os.path.join(PICS, "keys.txt"), encoding="utf-8") as fh:
        for line in fh:
            if line.strip():
                name, how = line.split()
                keys[name] = how
    for n, (_, _, kind) in exp.items():
        if kind != "opaque" and keys.get(n) != kind:
            faults.append(f"{n}: keys.txt should say '{kind}', says {keys.get(n)!r}")
        if kind == "opaque" and n in keys:
            faults.append(f"{n}: opaque picture listed in keys.txt")
    with tempfile.TemporaryDirectory() as tmp:
        for n in sorted(set(exp) & present):
            w0, h0, kind = exp[n]
            png = os.path.join(tmp, n + ".png")
            subprocess.run(["rsvg-convert", os.path.join(PICS, n + ".svg"), "-o", png], check=True)
            w, h, alpha, rgb = read_png(png, colours=True)
            if (w, h) != (w0, h0):
                faults.append(f"{n}: {w}x{h}, should be {w0}x{h0}")
                continue
            if n.startswith("bg_"):
                fault = check_narration(n, rgb)
                if fault:
                    faults.append(fault)
            if kind == "opaque":
                if any(a != 255 for row in alpha for a in row):
                    faults.append(f"{n}: not fully opaque")
                continue
            if kind == "copy" and alpha[0][0] >= 128:
                faults.append(f"{n}: top-left pixel is not transparent")
            if kind == "decoder" and alpha[h - 1][0] >= 128:
                faults.append(f"{n}: bottom-left pixel is not transparent")
            shown = sum(1 for row in alpha for a in row if a >= 128)
            if shown == 0:
                faults.append(f"{n}: nothing visible")
            if n.endswith("_wink"):
                partial = sum(1 for row in alpha for a in row if 0 < a < 255)
                if partial:
                    faults.append(f"{n}: {partial} partly transparent pixels in the eye patches")
    faults += check_winks(present)
    for fl in faults:
        print(fl)
    print(f"{len(present & set(exp))} pictures checked, {len(faults)} faults")
    return 1 if faults else 0


def narration_only():
    """Only the narration contrast of every background, with each one's lowest contrast."""
    faults = []
    with tempfile.TemporaryDirectory() as tmp:
        for b in BACKGROUNDS:
            n = "bg_" + b
            if not os.path.exists(os.path.join(PICS, n + ".svg")):
                faults.append(f"{n}: missing")
                continue
            png = os.path.join(tmp, n + ".png")
            subprocess.run(["rsvg-convert", os.path.join(PICS, n + ".svg"), "-o", png], check=True)
            _, _, _, rgb = read_png(png, colours=True)
            x0, y0, x1, y1 = NARRATION_AREA
            lowest = min(white_contrast(rgb[y][x]) for y in range(y0, y1) for x in range(x0, x1))
            print(f"{n}: lowest contrast of white narration {lowest:.2f} : 1")
            fault = check_narration(n, rgb)
            if fault:
                faults.append(fault)
    for fl in faults:
        print(fl)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
