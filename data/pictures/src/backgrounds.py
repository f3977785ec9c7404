"""Event scene backgrounds, 640 x 480.

The game lays faces, balloons and text over these: the middle band (y 220..340) stays darkish
so white narration reads, and the strip under it (y 355..425) stays light for black text.
"""

import math
import random

from svgkit import INK, doc, f, lin_grad, pts, rad_grad, sparkle, star, text, write

W, H = 640, 480


def rect(x, y, w, h, fill, extra=""):
    return f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}" fill="{fill}" {extra}/>'


def poly(points, fill, extra=""):
    return f'<polygon points="{pts(points)}" fill="{fill}" {extra}/>'


def ln(x1, y1, x2, y2, col, w=1.5, extra=""):
    return (f'<line x1="{f(x1)}" y1="{f(y1)}" x2="{f(x2)}" y2="{f(y2)}" stroke="{col}" stroke-width="{f(w)}" '
            f'{extra}/>')


def floor_lines(vx, vy, y0, y1, x_left, x_right, n_rays, col, n_rows=8, w=1.5, opacity=0.5):
    """Boards or tiles of a floor in one-point perspective from y0 (far) to y1 (near)."""
    out = []
    for i in range(n_rays + 1):
        xb = x_left + (x_right - x_left) * i / n_rays
        t = (y0 - vy) / (y1 - vy)
        xt = vx + (xb - vx) * t
        out.append(ln(xt, y0, xb, y1, col, w, f'opacity="{opacity}"'))
    for k in range(1, n_rows + 1):
        # rows get closer together toward the horizon
        t = (k / n_rows) ** 2
        y = y0 + (y1 - y0) * t
        out.append(ln(0, y, W, y, col, w, f'opacity="{opacity}"'))
    return "\n".join(out)


def light_pool(cx, cy, rx, ry, gid, col="#fff3c8", a=0.5):
    return (rad_grad(gid, [(0, col, a), (1, col, 0)]),
            f'<ellipse cx="{f(cx)}" cy="{f(cy)}" rx="{f(rx)}" ry="{f(ry)}" fill="url(#{gid})"/>')


def vignette(gid="vig"):
    return (rad_grad(gid, [(0.6, "#000000", 0), (1, "#000000", 0.35)], r=0.75),
            f'<rect width="{W}" height="{H}" fill="url(#{gid})"/>')


def shade(gid, alpha, y0=220, y1=334, feather=18, x0=0):
    """A soft darkening over the narration band (white text from (100, 220) down to y 332),
    fading out above and below, for scenes whose middle is otherwise too light for white text."""
    top, bottom = y0 - feather, y1 + feather
    span = bottom - top
    g = lin_grad(gid, [(0, "#000000", 0), (feather / span, "#000000", alpha),
                       ((span - feather) / span, "#000000", alpha), (1, "#000000", 0)])
    return g, rect(x0, top, W - x0, span, f"url(#{gid})")


def finish(name, defs, body):
    write(name, doc(W, H, "\n".join(body), "\n".join(defs)))


# ---------------------------------------------------------------- town

def town_street(r, b, defs, vy, facades, awnings, windows, lit_windows=False):
    """Both sides of the street down to the sea, one-point perspective toward (320, vy)."""
    for side in (-1, 1):
        for k in range(4):
            t0 = 1 - k * 0.19
            t1 = 1 - (k + 1) * 0.19
            x_near = 320 + side * 320 * t0
            x_far = 320 + side * 320 * t1
            rise = r.randint(110, 170)
            top_near = vy - rise * t0
            top_far = vy - rise * t1
            bot_near = vy + 150 * t0
            bot_far = vy + 150 * t1
            col = r.choice(facades)
            pts_ = [(x_near, top_near), (x_far, top_far), (x_far, bot_far), (x_near, bot_near)]
            b.append(poly(pts_, col, f'stroke="{INK}" stroke-width="2" stroke-linejoin="round"'))
            b.append(poly([(x_near, top_near), (x_far, top_far), (x_far, top_far + 10 * t1),
                           (x_near, top_near + 10 * t0)], "#2a2440", 'opacity="0.8"'))
            for row in range(3):
                for c in range(2):
                    u = 0.2 + c * 0.4
                    v = 0.2 + row * 0.22
                    wx = x_near + (x_far - x_near) * u
                    ty = top_near + (top_far - top_near) * u
                    by = bot_near + (bot_far - bot_near) * u
                    wy = ty + (by - ty) * v
                    ww = abs(x_far - x_near) * 0.22
                    wh = (by - ty) * 0.1
                    lit = r.random() < 0.7
                    if lit_windows and lit and (wy + wh < 216 or wy > 336):
                        b.append(rect(wx, wy, ww, wh, "#ffd878", 'opacity="0.9"'))
                    elif not lit_windows:
                        b.append(rect(wx, wy, ww, wh, windows[row], f'stroke="{INK}" stroke-width="1"'))
            u0, u1 = 0.05, 0.95
            ay0 = bot_near - (bot_near - top_near) * 0.3
            ay1 = bot_far - (bot_far - top_far) * 0.3
            awn = r.choice(awnings)
            b.append(poly([(x_near + (x_far - x_near) * u0, ay0 + (ay1 - ay0) * u0),
                           (x_near + (x_far - x_near) * u1, ay0 + (ay1 - ay0) * u1),
                           (x_near + (x_far - x_near) * u1 - side * 6, ay0 + (ay1 - ay0) * u1 + 12 * t1),
                           (x_near + (x_far - x_near) * u0 - side * 14, ay0 + (ay1 - ay0) * u0 + 26 * t0)],
                          awn, f'stroke="{INK}" stroke-width="1.5"'))


def bg_town():
    """The town street on a summer morning: bright sky and sea at the end of the street, the
    street itself still in the shade of the houses."""
    r = random.Random(1)
    vy = 196
    defs = [lin_grad("sky", [(0, "#5d9ede"), (0.55, "#a8d4f0"), (1, "#fff1d2")]),
            lin_grad("sea", [(0, "#58a6d6"), (1, "#2f6f9e")]),
            '<linearGradient id="street" gradientUnits="userSpaceOnUse" x1="0" y1="196" x2="0" y2="480">'
            '<stop offset="0" stop-color="#3c4868"/><stop offset="0.5" stop-color="#4a5270"/>'
            '<stop offset="0.62" stop-color="#8e8a96"/><stop offset="1" stop-color="#e2d8c4"/></linearGradient>']
    b = [rect(0, 0, W, H, "#3a4260"), rect(0, 0, W, vy + 10, "url(#sky)")]
    for cx, cy, sc in [(110, 50, 1.0), (470, 36, 0.8), (300, 96, 0.55)]:
        b.append(f'<g transform="translate({cx},{cy}) scale({sc})" fill="#ffffff" opacity="0.9">'
                 '<ellipse cx="0" cy="0" rx="46" ry="14"/><ellipse cx="-18" cy="-10" rx="22" ry="14"/>'
                 '<ellipse cx="14" cy="-14" rx="26" ry="18"/></g>')
    b.append(rect(0, vy - 20, W, 30, "url(#sea)"))
    for i in range(5):
        b.append(rect(290 - i * 10, vy - 16 + i * 5, 60 + i * 20, 2, "#e8f6ff", f'opacity="{0.7 - i * 0.1}"'))
    b.append(poly([(250, vy + 4), (390, vy + 4), (W, H), (0, H)], "url(#street)"))
    b.append(floor_lines(320, vy, vy + 8, 480, -400, 1040, 14, "#1e2440", n_rows=9, opacity=0.3))
    town_street(r, b, defs, vy,
                facades=["#4e5a78", "#5a5272", "#4a5a6e", "#5e5068"],
                awnings=["#a8402a", "#1e6a62", "#2c5a9a", "#98601a"],
                windows=["#6a8cb0", "#3c5a80", "#344e70"])
    # the sea wall at the end of the street and the lighthouse on the far cape
    b.append(rect(236, vy + 2, 168, 5, "#2a2440"))
    for i in range(9):
        b.append(rect(240 + i * 19, vy - 5, 2, 8, "#2a2440"))
    b.append(f'<path d="M244,{vy - 14} C256,{vy - 22} 280,{vy - 24} 298,{vy - 14} Z" fill="#5a7a8a"/>')
    b.append(rect(266, vy - 34, 4, 14, "#ffffff") + rect(265, vy - 37, 6, 4, "#e0623c"))
    # street lamps, off in the daylight
    for x, y, sc in [(150, 300, 1.0), (490, 300, 1.0), (236, 244, 0.45), (404, 244, 0.45)]:
        b.append(rect(x - 3 * sc, y - 150 * sc, 6 * sc, 150 * sc + 80 * sc, "#2a2440"))
        b.append(rect(x - 8 * sc, y + 70 * sc, 16 * sc, 10 * sc, "#2a2440", 'rx="2"'))
        b.append(f'<circle cx="{f(x)}" cy="{f(y - 150 * sc)}" r="{f(12 * sc)}" fill="#dfe6ea" stroke="{INK}" '
                 f'stroke-width="{f(2 * sc)}"/>')
    # the notice board with the emperor's decree, beside the near lamp
    b.append(f'<g stroke="{INK}" stroke-width="2"><rect x="40" y="356" width="6" height="70" fill="#3a2a20"/>'
             '<rect x="84" y="356" width="6" height="70" fill="#3a2a20"/>'
             '<rect x="30" y="342" width="70" height="46" fill="#8a5a34"/>'
             '<rect x="40" y="348" width="50" height="34" fill="#fff8e8" stroke-width="1"/></g>')
    b.append(text(65, 362, "おふれ", 9, fill="#c8302a"))
    for k in range(3):
        b.append(rect(46, 366 + k * 5, 38, 1.5, "#6a5a4a"))
    for x, y in [(420, 80), (446, 68), (200, 110)]:
        b.append(f'<path d="M{x - 8},{y} q4,-5 8,0 q4,-5 8,0" fill="none" stroke="#2a2440" stroke-width="2"/>')
    g, e = vignette()
    defs.append(g)
    b.append(e)
    finish("bg_town", defs, b)


def lantern(x, y, s, col="#ff6a3a", glow=True, gid=None, defs=None):
    out = []
    if glow and defs is not None:
        g, e = light_pool(x, y, 34 * s, 34 * s, gid, "#ffb070", 0.45)
        defs.append(g)
        out.append(e)
    out.append(f'<g transform="translate({f(x)},{f(y)}) scale({f(s)})">'
               f'<ellipse cx="0" cy="0" rx="11" ry="14" fill="{col}" stroke="{INK}" stroke-width="1.5"/>'
               '<path d="M-10,-5 h20 M-11,0 h22 M-10,5 h20" stroke="#c8402a" stroke-width="1"/>'
               f'<rect x="-6" y="-17" width="12" height="4" fill="{INK}"/><rect x="-6" y="13" width="12" height="4" '
               f'fill="{INK}"/></g>')
    return "\n".join(out)


def taiyaki(x, y, s):
    """A fish-shaped cake, golden brown, facing left."""
    return (f'<g transform="translate({f(x)},{f(y)}) scale({f(s)})">'
            f'<path d="M-14,0 q6,-9 18,-7 l8,-4 l-2,11 l2,11 l-8,-4 q-12,2 -18,-7 z" fill="#d8902a" '
            f'stroke="{INK}" stroke-width="1.2" stroke-linejoin="round"/>'
            '<circle cx="-8" cy="-2" r="1.3" fill="#3a2010"/>'
            '<path d="M-2,-4 q3,4 0,8 M3,-4 q3,4 0,8" fill="none" stroke="#a0601a" stroke-width="1"/></g>')


def queue_person(x, y, s, col, hair):
    """One of a waiting line, facing down the street: a yukata with its sash, the face under the
    hair, feet at y."""
    return (f'<g transform="translate({f(x)},{f(y)}) scale({f(s)})">'
            f'<path d="M-12,0 l2,-40 q10,-8 20,0 l2,40 z" fill="{col}" stroke="{INK}" stroke-width="1.5"/>'
            f'<path d="M-6,-45 l6,12 l6,-12" fill="none" stroke="#d8c8b0" stroke-width="1.5"/>'
            f'<rect x="-11" y="-24" width="22" height="5" fill="#c8a040"/>'
            f'<circle cx="0" cy="-50" r="9" fill="#e8b898" stroke="{INK}" stroke-width="1.5"/>'
            f'<path d="M-9,-50 a9,9 0 0 1 18,0 q-9,-5 -18,0 z" fill="{hair}"/></g>')


def bg_festival():
    """The summer festival at night: the same street hung with lanterns, stalls along both sides,
    the stage at the end of the street and fireworks over the sea."""
    r = random.Random(11)
    vy = 196
    defs = [lin_grad("sky", [(0, "#0c0c2c"), (0.7, "#1e1a4a"), (1, "#3a2a5a")]),
            lin_grad("sea", [(0, "#1a2450"), (1, "#0e1430")]),
            '<linearGradient id="street" gradientUnits="userSpaceOnUse" x1="0" y1="196" x2="0" y2="480">'
            '<stop offset="0" stop-color="#1a1630"/><stop offset="0.5" stop-color="#2a2040"/>'
            '<stop offset="0.62" stop-color="#5a3e4a"/><stop offset="1" stop-color="#8a6050"/></linearGradient>']
    b = [rect(0, 0, W, H, "#1a1630"), rect(0, 0, W, vy + 10, "url(#sky)")]
    for i in range(40):
        b.append(f'<circle cx="{r.randint(0, W)}" cy="{r.randint(0, 150)}" r="1" fill="#ffffff" opacity="0.6"/>')
    # fireworks over the sea
    for cx, cy, rad, col in [(470, 70, 56, "#ffd23f"), (180, 58, 40, "#ff6aa8"), (330, 120, 28, "#7ad8ff")]:
        for i in range(24):
            a = math.radians(i * 15)
            x1, y1 = cx + rad * 0.3 * math.cos(a), cy + rad * 0.3 * math.sin(a)
            x2, y2 = cx + rad * math.cos(a), cy + rad * math.sin(a)
            b.append(ln(x1, y1, x2, y2, col, 2, 'stroke-linecap="round" opacity="0.9"'))
            b.append(f'<circle cx="{f(x2)}" cy="{f(y2)}" r="2" fill="#ffffff" opacity="0.8"/>')
    b.append(rect(0, vy - 20, W, 30, "url(#sea)"))
    for i in range(4):
        b.append(rect(440 - i * 10, vy - 16 + i * 5, 50 + i * 20, 2, "#ffd23f", f'opacity="{0.5 - i * 0.1}"'))
    b.append(poly([(250, vy + 4), (390, vy + 4), (W, H), (0, H)], "url(#street)"))
    b.append(floor_lines(320, vy, vy + 8, 480, -400, 1040, 14, "#0e0c1c", n_rows=9, opacity=0.3))
    town_street(r, b, defs, vy,
                facades=["#2c2a48", "#342a44", "#2a3044", "#3a2c40"],
                awnings=["#6a2820", "#1a4a46", "#22406e", "#6a4418"],
                windows=[], lit_windows=True)
    # the stage at the end of the street: a lit platform under a roof of lights, a small singer with
    # her headphones at the microphone, and the crowd's heads in front of it, the front row included
    b.append(rect(226, 112, 188, 8, "#3a2a40", f'stroke="{INK}" stroke-width="2"'))
    for i in range(9):
        b.append(f'<circle cx="{236 + i * 21}" cy="122" r="3" fill="#ffd878"/>')
    b.append(rect(230, 120, 6, 62, "#2a1a30", f'stroke="{INK}" stroke-width="1.5"'))
    b.append(rect(404, 120, 6, 62, "#2a1a30", f'stroke="{INK}" stroke-width="1.5"'))
    b.append(rect(282, 96, 76, 18, "#c8302a", f'stroke="{INK}" stroke-width="2"'))
    b.append(text(320, 110, "夏祭り", 13, fill="#fff3c8"))
    b.append(rect(236, 128, 168, 52, "#241830"))
    b.append(rect(218, 180, 204, 8, "#e8c890", f'stroke="{INK}" stroke-width="1.5"'))
    # the skirt of the platform in red and white
    for i in range(12):
        b.append(rect(220 + i * 17, 188, 17, 20, "#c8302a" if i % 2 == 0 else "#f4ece0"))
    b.append(rect(220, 188, 204, 20, "none", f'stroke="{INK}" stroke-width="1.5"'))
    # the singer: ミナト's teal hair and dark headphones, her orange sailor top, the microphone
    b.append(ln(336, 150, 336, 180, "#c8c8d0", 1.5))
    b.append('<circle cx="336" cy="150" r="2.5" fill="#2a2a30"/>')
    b.append(poly([(313, 160), (327, 160), (330, 180), (310, 180)], "#f28a2e", f'stroke="{INK}" stroke-width="1"'))
    b.append(poly([(314, 160), (326, 160), (320, 167)], "#ffffff"))
    b.append(f'<path d="M311,156 q-3,8 2,12 l2,-10 z M329,156 q3,8 -2,12 l-2,-10 z" fill="#2bb3b1"/>')
    b.append(f'<circle cx="320" cy="152" r="7" fill="#ffe0c8" stroke="{INK}" stroke-width="1"/>')
    b.append(f'<path d="M312,153 a8,8.5 0 0 1 16,0 q-8,-5 -16,0 z" fill="#2bb3b1" stroke="{INK}" stroke-width="0.8"/>')
    b.append(f'<path d="M312,152 a8,8.5 0 0 1 16,0" fill="none" stroke="#3a3a44" stroke-width="2"/>')
    b.append(rect(309, 149, 4, 7, "#3a3a44", 'rx="1.5"'))
    b.append(rect(327, 149, 4, 7, "#3a3a44", 'rx="1.5"'))
    b.append(ln(327, 165, 334, 154, "#ffe0c8", 2, 'stroke-linecap="round"'))
    # the crowd in front of the stage; in the middle of the front row, the gold of a yukata
    for row, (y, rr, n) in enumerate([(206, 5, 15), (214, 6, 12)]):
        for i in range(n):
            x = 228 + (i + 0.5 * row) * (184 / n)
            col = "#161222"
            b.append(f'<circle cx="{f(x)}" cy="{y}" r="{rr}" fill="{col}"/>')
            b.append(rect(x - rr - 2, y + rr - 2, 2 * rr + 4, 8, col, 'rx="3"'))
    # the emperor in the front row, in his gold yukata, his blond hair and the points of his crown
    b.append(rect(313, 208, 18, 9, "#c8a030", f'rx="3" stroke="{INK}" stroke-width="1"'))
    b.append(f'<circle cx="322" cy="204" r="5.5" fill="#e8c040" stroke="{INK}" stroke-width="1"/>')
    b.append(poly([(317, 200), (318, 195), (320, 198), (322, 194), (324, 198), (326, 195), (327, 200)], "#ffd23f",
                  f'stroke="{INK}" stroke-width="0.8"'))
    # strings of lanterns across the street, above the narration
    # (the long one high over the stage's banner, two short ones from the houses to its roof)
    for k, (x0, y0, x1, y1, sag, n, sc) in enumerate([(0, 54, W, 54, 14, 9, 1.0), (0, 112, 226, 116, 8, 5, 0.6),
                                                      (414, 116, W, 112, 8, 5, 0.6)]):
        mx, my = (x0 + x1) / 2, (y0 + y1) / 2 + 2 * sag
        b.append(f'<path d="M{x0},{y0} Q{f(mx)},{f(my)} {x1},{y1}" fill="none" stroke="#1a1420" '
                 'stroke-width="1.5"/>')
        for i in range(n):
            t = (i + 0.5) / n
            x = (1 - t) ** 2 * x0 + 2 * (1 - t) * t * mx + t * t * x1
            y = (1 - t) ** 2 * y0 + 2 * (1 - t) * t * my + t * t * y1 + 15 * sc
            col = ["#ff6a3a", "#ffd04a", "#ff6a3a", "#ffffff"][(i + k) % 4]
            # only the long string casts glows: each glow is a gradient of its own, dear in the data
            b.append(lantern(x, y, sc, col, k == 0, f"lt{k}_{i}", defs))
    # festival stalls along the near street: striped awnings above the narration, dark noren and
    # the shade under the awning in the middle, the lit counters low
    for side in (-1, 1):
        for k, (x, w, top) in enumerate([(70, 140, 196), (180, 90, 204)]):
            cx = 320 + side * (320 - x)
            x0 = cx - w / 2
            noren = ["#3a1420", "#142440"][k]
            b.append(rect(x0, top, w, 340 - top, "#1a1220", f'stroke="{INK}" stroke-width="2"'))
            # the awning: red and white stripes, scalloped at the front
            n = int(w // 14)
            sw = (w + 16) / n
            for i in range(n):
                b.append(rect(x0 - 8 + i * sw, top - 16, sw, 20, "#d8342c" if i % 2 == 0 else "#f4ece0"))
            b.append(rect(x0 - 8, top - 16, w + 16, 20, "none", f'stroke="{INK}" stroke-width="2"'))
            b.append(f'<path d="M{f(x0 - 8)},{top + 4} ' + " ".join(
                f"q{f(sw / 2)},8 {f(sw)},0" for _ in range(n)) + f'" fill="#d8342c" stroke="{INK}" stroke-width="1.5"/>')
            # noren panels hanging from it, and the goods in the shade behind them
            for i in range(int(w // 22)):
                b.append(rect(x0 + 4 + i * 22, top + 10, 18, 34, noren, f'stroke="{INK}" stroke-width="1"'))
                if side < 0 and k == 0 and i < 4:
                    # ゲンさん's stall, its name on the noren left of the narration
                    b.append(text(x0 + 13 + i * 22, top + 32, "麺屋ゲン"[i], 14, fill="#f4ece0"))
            for i in range(int(w // 18)):
                b.append(rect(x0 + 6 + i * 18, 300, 12, 10, "#3a2a30", 'rx="2"'))
            b.append(rect(x0, 312, w, 4, "#2a1e24"))
            g, e = light_pool(cx, 372, w * 0.7, 34, f"stall{side}{k}", "#ffb070", 0.55)
            defs.append(g)
            b.append(e)
            b.append(rect(x0, 340, w, 34, "#e8c890", f'stroke="{INK}" stroke-width="2"'))
            b.append(rect(x0 + 6, 344, w - 12, 8, "#ff8a4a", 'opacity="0.8"'))
            b.append(rect(x0 + 4, 374, w - 8, 52, "#5a3a2a", f'stroke="{INK}" stroke-width="2"'))
    b.append(text(68, 400, "ラーメン", 14, fill="#ffe8b0"))
    b.append(text(572, 400, "たい焼き", 14, fill="#ffe8b0"))
    b.append(text(460, 400, "射的", 14, fill="#ffe8b0"))
    for tx in (540, 572, 604):
        b.append(taiyaki(tx, 357, 0.95))
    # ゲンさん's queue: from his counter up the street, each one facing the one before (the last
    # heads stay below the narration)
    for i, (qx, qy, qs) in enumerate([(130, 472, 1.25), (156, 450, 1.1), (178, 430, 0.98), (198, 412, 0.86),
                                      (216, 396, 0.76), (232, 382, 0.68), (246, 370, 0.6)][::-1]):
        b.append(queue_person(qx, qy, qs, ["#2a2040", "#4a2036", "#1e2a4a", "#3a2e1e"][i % 4],
                              ["#2a1a1a", "#1a1420", "#3a2418"][i % 3]))
    g, e = vignette()
    defs.append(g)
    b.append(e)
    finish("bg_festival", defs, b)


# ---------------------------------------------------------------- classroom

def bg_school():
    r = random.Random(2)
    defs = [lin_grad("wall", [(0, "#f4ecd8"), (1, "#e0d4b8")]),
            lin_grad("floor", [(0, "#b88a58"), (1, "#e8c89a")]),
            lin_grad("board", [(0, "#2f5a44"), (1, "#24483a")]),
            lin_grad("win", [(0, "#8ac8f0"), (1, "#d8f0ff")]),
            lin_grad("beam", [(0, "#fff8d0", 0.55), (1, "#fff8d0", 0)], 0, 0, 1, 1)]
    bx0, by0, bx1, by1 = 90, 50, 550, 336  # back wall, most of it the blackboard
    b = [rect(0, 0, W, H, "url(#wall)")]
    # ceiling
    b.append(poly([(0, 0), (W, 0), (bx1, by0), (bx0, by0)], "#e8e2d0"))
    for x in (200, 320, 440):
        b.append(poly([(x - 30, by0 - 8), (x + 30, by0 - 8), (x + 50 + (x - 320) * 0.3, 14),
                       (x - 50 + (x - 320) * 0.3, 14)], "#ffffff", 'opacity="0.9"'))
    # left wall with windows
    b.append(poly([(0, 0), (bx0, by0), (bx0, by1), (0, 380)], "#ebe2c8"))
    for k in range(3):
        u0, u1 = 0.05 + k * 0.32, 0.3 + k * 0.32
        xa, xb = bx0 * u0, bx0 * u1
        def yat(x, y_wall, y_edge):
            return y_edge + (y_wall - y_edge) * (x / bx0)
        pts_ = [(xa, yat(xa, by0 + 20, 40)), (xb, yat(xb, by0 + 20, 40)), (xb, yat(xb, by1 - 60, 300)),
                (xa, yat(xa, by1 - 60, 300))]
        b.append(poly(pts_, "url(#win)", f'stroke="#f8f4ea" stroke-width="5"'))
    b.append(poly([(0, 340), (bx0, by1), (bx0 + 300, by1 + 10), (120, 480), (0, 480)], "url(#beam)"))
    # right wall with the door
    b.append(poly([(W, 0), (bx1, by0), (bx1, by1), (W, 380)], "#e4d8bc"))
    # the sliding door to the corridor, dark wood, its window high up
    b.append(poly([(bx1, 70), (W, 40), (W, 392), (bx1, 344)], "#5a3a22", f'stroke="{INK}" stroke-width="2"'))
    b.append(poly([(566, 92), (624, 70), (624, 190), (566, 200)], "#cfe6f6", f'stroke="{INK}" stroke-width="2"'))
    b.append(ln(595, 82, 595, 196, "#5a3a22", 3))
    b.append(rect(570, 260, 8, 30, "#2a1a10", 'rx="3"'))
    # back wall, blackboard
    b.append(rect(bx0, by0, bx1 - bx0, by1 - by0, "#efe6cc"))
    b.append(rect(bx0, 116, bx1 - bx0, by1 - 116, "#7a5a36"))
    b.append(rect(bx0 + 6, 122, bx1 - bx0 - 12, by1 - 128, "url(#board)"))
    b.append(rect(bx0, by1 - 8, bx1 - bx0, 8, "#6a4a2a"))
    # faint chalk: a keyboard doodle and lines of practice
    b.append(f'<g opacity="0.35" fill="none" stroke="#ffffff" stroke-width="2">'
             '<rect x="380" y="150" width="120" height="44" rx="6"/>'
             '<path d="M390,162 h100 M390,174 h100 M390,186 h100"/>'
             '<path d="M140,150 q20,-10 40,0 t40,0 M140,176 h90"/></g>')
    b.append(text(440, 212, "毎日タイピング", 16, fill="#ffffff", extra='opacity="0.4"'))
    # the newspaper club's room: this week's paper and an extra pinned to the board
    for x, y, w, title, rot in [(214, 128, 92, "早打新聞", -2), (318, 136, 62, "号外", 3)]:
        b.append(f'<g transform="rotate({rot} {x + w / 2} {y + 36})">'
                 f'<rect x="{x}" y="{y}" width="{w}" height="72" fill="#f4f0e4" stroke="{INK}" stroke-width="1.5"/>'
                 f'<rect x="{x + 4}" y="{y + 4}" width="{w - 8}" height="18" fill="#c8302a"/>')
        b.append(text(x + w / 2, y + 18, title, 13, fill="#ffffff"))
        for k in range(5):
            b.append(rect(x + 6, y + 30 + k * 8, w - 12 - (k % 2) * 16, 3, "#8a8478"))
        b.append(f'<circle cx="{x + w / 2}" cy="{y + 2}" r="3.5" fill="#e0389a" stroke="{INK}" stroke-width="1"/></g>')
    b.append(rect(104, 84, 66, 26, "#fffdf4", f'stroke="{INK}" stroke-width="2" rx="3"'))
    b.append(text(137, 102, "新聞部", 15, fill=INK))
    b.append(rect(290, 64, 60, 44, "#ffffff", f'stroke="{INK}" stroke-width="2" rx="30"'))
    b.append(ln(320, 86, 320, 72, INK, 2) + ln(320, 86, 332, 86, INK, 2))
    # floor
    b.append(poly([(bx0, by1), (bx1, by1), (W, 380), (W, H), (0, H), (0, 380)], "url(#floor)"))
    b.append(floor_lines(320, 160, by1, 480, -500, 1140, 18, "#8a6038", n_rows=7, opacity=0.35))
    # rows of desks, back to front
    for row, (y, s) in enumerate([(348, 0.5), (370, 0.66), (408, 0.85)]):
        for k in range(-2, 3):
            if row == 2 and k == 0:
                continue
            cx = 320 + k * 170 * s
            w, d = 90 * s, 40 * s
            b.append(poly([(cx - w / 2, y), (cx + w / 2, y), (cx + w / 2 + 6 * s * k, y + d),
                           (cx - w / 2 + 6 * s * k, y + d)], "#e8cfa4", f'stroke="{INK}" stroke-width="{f(2 * s)}"'))
            b.append(rect(cx - w / 2 + 4, y + d, w - 8, 34 * s, "#a87a4a", f'stroke="{INK}" stroke-width="{f(2 * s)}"'))
    g, e = vignette()
    defs.append(g)
    b.append(e)
    finish("bg_school", defs, b)


# ---------------------------------------------------------------- cat cafe

def cat(x, y, s, col, face="#2b2233"):
    return (f'<g transform="translate({f(x)},{f(y)}) scale({f(s)})">'
            f'<ellipse cx="0" cy="0" rx="22" ry="14" fill="{col}" stroke="{INK}" stroke-width="2"/>'
            f'<circle cx="-18" cy="-10" r="11" fill="{col}" stroke="{INK}" stroke-width="2"/>'
            f'<polygon points="-27,-16 -26,-28 -18,-20" fill="{col}" stroke="{INK}" stroke-width="2"/>'
            f'<polygon points="-16,-20 -8,-28 -8,-15" fill="{col}" stroke="{INK}" stroke-width="2"/>'
            f'<path d="M-23,-10 q2,2 4,0 M-15,-10 q2,2 4,0" stroke="{face}" stroke-width="1.5" fill="none"/>'
            f'<path d="M20,-2 q14,-6 10,-20" stroke="{INK}" stroke-width="6" fill="none" stroke-linecap="round"/>'
            f'<path d="M20,-2 q14,-6 10,-20" stroke="{col}" stroke-width="3" fill="none" stroke-linecap="round"/>'
            '</g>')


def bg_cafe():
    defs = [lin_grad("wall", [(0, "#fff3dc"), (1, "#f0d8b0")]),
            lin_grad("counter", [(0, "#6a4028"), (1, "#4a2a18")]),
            lin_grad("floor", [(0, "#d8b890"), (1, "#f6e6cc")]),
            lin_grad("win", [(0, "#a8d8f0"), (1, "#e8f6ff")])]
    b = [rect(0, 0, W, H, "url(#wall)")]
    for x in range(0, W, 40):
        b.append(rect(x, 0, 20, 220, "#ffffff", 'opacity="0.3"'))
    # window with the sea outside
    b.append(rect(420, 30, 170, 130, "url(#win)", f'stroke="#8a5a3c" stroke-width="8" rx="6"'))
    b.append(rect(424, 110, 162, 46, "#5ab8d0"))
    b.append(ln(505, 30, 505, 160, "#8a5a3c", 6) + ln(420, 95, 590, 95, "#8a5a3c", 6))
    # shelves with cups and a sleeping cat
    for y in (70, 140):
        b.append(rect(40, y, 300, 10, "#a86a3a", f'stroke="{INK}" stroke-width="2"'))
    for i, x in enumerate((60, 96, 132, 250, 286)):
        c = ["#ffffff", "#ffd8a0", "#c8e8f0", "#ffc8d0", "#ffffff"][i]
        b.append(rect(x, 46, 24, 24, c, f'stroke="{INK}" stroke-width="2" rx="4"'))
        b.append(f'<path d="M{x + 24},{52} q10,2 0,12" fill="none" stroke="{INK}" stroke-width="2"/>')
    b.append(cat(200, 124, 1.0, "#f0a050"))
    b.append(cat(300, 58, 0.7, "#ffffff"))
    # pendant lamps
    for x in (150, 320, 490):
        b.append(ln(x, 0, x, 80, INK, 2))
        b.append(f'<path d="M{x - 24},104 Q{x},70 {x + 24},104 Z" fill="#3a6a5a" stroke="{INK}" stroke-width="2"/>')
        g, e = light_pool(x, 150, 90, 70, f"lamp{x}", "#fff0b0", 0.5)
        defs.append(g)
        b.append(e)
    # the counter: dark wood across the middle
    b.append(poly([(0, 200), (W, 200), (W, 214), (0, 214)], "#c98b5a", f'stroke="{INK}" stroke-width="2"'))
    b.append(rect(0, 214, W, 132, "url(#counter)"))
    for x in range(20, W, 60):
        b.append(rect(x, 224, 44, 112, "#ffffff", 'opacity="0.05" rx="4"'))
    for x, c in [(100, "#ffffff"), (160, "#ffd0a0"), (520, "#ffffff")]:
        b.append(rect(x, 178, 26, 22, c, f'stroke="{INK}" stroke-width="2" rx="4"'))
        b.append(f'<path d="M{x + 6},174 q4,-8 0,-14 M{x + 16},174 q4,-8 0,-14" fill="none" stroke="#ffffff" '
                 'stroke-width="2" opacity="0.7"/>')
    b.append(cat(380, 186, 0.8, "#8a8a8a"))
    # floor tiles in perspective
    b.append(rect(0, 346, W, 134, "url(#floor)"))
    vx, vy = 320, 250
    for i in range(-10, 11):
        xb = 320 + i * 80
        xt = vx + (xb - vx) * (346 - vy) / (480 - vy)
        b.append(ln(xt, 346, xb, 480, "#c8a47a", 1.5, 'opacity="0.6"'))
    for y in (356, 372, 396, 430, 476):
        b.append(ln(0, y, W, y, "#c8a47a", 1.5, 'opacity="0.6"'))
    b.append(rect(0, 344, W, 4, "#2b2233", 'opacity="0.5"'))
    b.append(paw_print(560, 456, 0.9) + paw_print(600, 420, 0.7))
    finish("bg_cafe", defs, b)


def paw_print(x, y, s):
    return (f'<g transform="translate({f(x)},{f(y)}) scale({f(s)})" fill="#c8a47a" opacity="0.6">'
            '<ellipse cx="0" cy="4" rx="8" ry="7"/><circle cx="-9" cy="-5" r="3.6"/><circle cx="-3" cy="-10" r="3.6"/>'
            '<circle cx="4" cy="-10" r="3.6"/><circle cx="10" cy="-5" r="3.6"/></g>')


# ---------------------------------------------------------------- ramen shop

def bg_ramen():
    defs = [lin_grad("wall", [(0, "#f6e2c0"), (1, "#e0c090")]),
            lin_grad("counterfront", [(0, "#7a2a22"), (1, "#501a14")]),
            lin_grad("top", [(0, "#c8945a"), (1, "#f0d0a0")]),
            lin_grad("steam", [(0, "#ffffff", 0), (0.5, "#ffffff", 0.35), (1, "#ffffff", 0)])]
    b = [rect(0, 0, W, H, "url(#wall)")]
    # menu tags on the back wall
    # menu tags on the back wall, written top to bottom: the long-vowel mark turns upright and
    # small kana sit in the upper right of their square, as in vertical writing
    menu = ["らーめん", "みそ", "しお", "ぎょうざ", "チャーシュー", "替え玉"]
    small = set("ゃゅょャュョっッ")
    for i, m in enumerate(menu):
        x = 352 + i * 42
        b.append(rect(x, 56, 36, 138, "#fff6e0", f'stroke="{INK}" stroke-width="2" rx="3"'))
        for k, ch in enumerate(m):
            cx, cy = x + 18, 64 + k * 20
            if ch == "ー":
                b.append(ln(cx, cy + 4, cx, cy + 16, "#3a2a20", 1.7, 'stroke-linecap="round"'))
            elif ch in small:
                b.append(text(cx + 3, cy + 12, ch, 11, fill="#3a2a20"))
            else:
                b.append(text(cx, cy + 15, ch, 15, fill="#3a2a20"))
    # kitchen: pots with steam, the pass-through (left of the menu wall)
    b.append(rect(0, 150, 340, 70, "#c8a070"))
    b.append(rect(0, 150, 340, 8, "#a8804a"))
    b.append(rect(336, 150, 4, 70, "#a8804a"))
    for x in (70, 170, 270):
        b.append(f'<rect x="{x - 36}" y="166" width="72" height="50" rx="6" fill="#b8bcc8" stroke="{INK}" stroke-width="2"/>'
                 f'<rect x="{x - 40}" y="162" width="80" height="10" rx="3" fill="#d8dce6" stroke="{INK}" stroke-width="2"/>')
        b.append(f'<path d="M{x - 10},160 C{x - 30},120 {x + 10},110 {x - 6},70 M{x + 12},160 C{x - 6},120 {x + 30},100 {x + 10},60" '
                 'fill="none" stroke="#ffffff" stroke-width="8" stroke-linecap="round" opacity="0.45"/>')
    # noren curtain across the top
    for i in range(8):
        x = i * 82 - 6
        b.append(f'<path d="M{x},0 L{x + 78},0 L{x + 78},46 Q{x + 39},50 {x},46 Z" fill="#c8302a" stroke="#5a1a14" stroke-width="2"/>')
    b.append(text(160, 32, "麺屋　ゲン", 22, fill="#ffffff", extra='opacity="0.9"'))
    b.append(text(500, 32, "元気一杯", 20, fill="#ffffff", extra='opacity="0.9"'))
    # paper lanterns
    for x in (330, 620):
        b.append(f'<ellipse cx="{x}" cy="80" rx="16" ry="22" fill="#ff5a3a" stroke="{INK}" stroke-width="2"/>'
                 f'<rect x="{x - 8}" y="54" width="16" height="6" fill="{INK}"/><rect x="{x - 8}" y="100" width="16" height="6" fill="{INK}"/>')
        g, e = light_pool(x, 80, 50, 50, f"lan{x}", "#ffb080", 0.45)
        defs.append(g)
        b.append(e)
    # counter front (dark) across the middle, then the counter top in perspective
    b.append(rect(0, 220, W, 120, "url(#counterfront)"))
    for x in range(0, W, 32):
        b.append(ln(x, 222, x, 340, "#3a100c", 2, 'opacity="0.5"'))
    b.append(poly([(0, 340), (W, 340), (W, H), (0, H)], "url(#top)"))
    for i in range(-6, 7):
        b.append(ln(320 + i * 40, 340, 320 + i * 110, H, "#a87440", 1.2, 'opacity="0.4"'))
    b.append(rect(0, 336, W, 6, "#3a100c"))
    # a bowl, chopsticks and a glass on the counter
    b.append(f'<ellipse cx="90" cy="450" rx="62" ry="18" fill="#f6f6f6" stroke="{INK}" stroke-width="2.5"/>'
             '<ellipse cx="90" cy="448" rx="52" ry="12" fill="#e8a050"/>'
             '<ellipse cx="70" cy="446" rx="14" ry="6" fill="#f0d8b0"/>'
             '<ellipse cx="104" cy="446" rx="12" ry="5" fill="#5a8a3a"/>'
             '<ellipse cx="90" cy="442" rx="8" ry="5" fill="#ffffff" stroke="#e8c040" stroke-width="3"/>'
             f'<path d="M30,452 Q90,492 150,452" fill="#c8302a" stroke="{INK}" stroke-width="2.5"/>')
    b.append(ln(160, 470, 260, 436, "#b8804a", 5) + ln(168, 476, 266, 444, "#b8804a", 5))
    b.append(f'<rect x="580" y="430" width="34" height="44" rx="4" fill="#d8f0ff" fill-opacity="0.7" stroke="{INK}" stroke-width="2"/>')
    finish("bg_ramen", defs, b)


# ---------------------------------------------------------------- shrine at night

def bg_shrine():
    r = random.Random(5)
    defs = [lin_grad("sky", [(0, "#141040"), (0.6, "#4a2a78"), (1, "#8a5a9a")]),
            '<linearGradient id="path" gradientUnits="userSpaceOnUse" x1="0" y1="250" x2="0" y2="480">'
            '<stop offset="0" stop-color="#3a3450"/><stop offset="0.37" stop-color="#4a4460"/>'
            '<stop offset="1" stop-color="#b8b0b8"/></linearGradient>',
            '<linearGradient id="gravel" gradientUnits="userSpaceOnUse" x1="0" y1="250" x2="0" y2="480">'
            '<stop offset="0" stop-color="#221e38"/><stop offset="0.37" stop-color="#3a3452"/>'
            '<stop offset="0.6" stop-color="#7a7290"/><stop offset="1" stop-color="#a8a0b8"/></linearGradient>']
    b = [rect(0, 0, W, H, "url(#sky)")]
    for i in range(70):
        s = r.choice([0.8, 1, 1.2, 1.8])
        b.append(f'<circle cx="{r.randint(0, W)}" cy="{r.randint(0, 200)}" r="{s}" fill="#ffffff" '
                 f'opacity="{r.choice([0.5, 0.7, 1])}"/>')
    b.append('<path d="M560,40 A30,30 0 1 1 530,80 A24,24 0 1 0 560,40 Z" fill="#fff3b0"/>')
    # tree lines on both sides
    for side, x0 in ((-1, 0), (1, W)):
        for k in range(9):
            x = x0 - side * (k * 34 + r.randint(0, 12))
            y = 150 + k * 8 + r.randint(-10, 10)
            b.append(f'<ellipse cx="{x}" cy="{y}" rx="{50 - k * 3}" ry="{90 - k * 5}" fill="#1a1238" opacity="0.95"/>')
    # ground
    b.append(rect(0, 250, W, 230, "url(#gravel)"))
    b.append(poly([(300, 250), (340, 250), (470, H), (170, H)], "url(#path)"))
    for k in range(1, 9):
        t = (k / 9) ** 1.6
        y = 250 + 230 * t
        xl = 300 - 130 * t
        xr = 340 + 130 * t
        b.append(ln(xl, y, xr, y, "#6a6280" if y < 336 else "#8a8098", 1.5, 'opacity="0.7"'))
    # shrine hall in the distance
    b.append(poly([(250, 190), (390, 190), (410, 206), (230, 206)], "#2a1a30"))
    b.append(poly([(220, 190), (320, 150), (420, 190)], "#3a2440", f'stroke="{INK}" stroke-width="2"'))
    b.append(rect(260, 206, 120, 44, "#4a2a3a"))
    b.append(rect(300, 214, 40, 36, "#5a3424"))
    b.append(ln(320, 214, 320, 250, "#2a1a20", 1.5))
    # torii gate in front, drawn in perspective-ish scale
    red, dark = "#d8342c", "#8a1a14"
    b.append(rect(196, 110, 16, 300, red, f'stroke="{INK}" stroke-width="2"'))
    b.append(rect(428, 110, 16, 300, red, f'stroke="{INK}" stroke-width="2"'))
    b.append(f'<path d="M150,96 Q320,80 490,96 L494,112 Q320,98 146,112 Z" fill="{red}" stroke="{INK}" stroke-width="2"/>')
    b.append(rect(170, 130, 300, 14, red, f'stroke="{INK}" stroke-width="2"'))
    b.append(rect(304, 112, 32, 30, dark, f'stroke="{INK}" stroke-width="2"'))
    b.append(rect(150, 90, 340, 7, INK))
    # stone lanterns with warm light
    for x, y, s in [(84, 412, 1.0), (556, 412, 1.0), (240, 262, 0.5), (400, 262, 0.5)]:
        lit = s == 1.0
        if lit:
            g, e = light_pool(x, y - 40 * s, 70 * s, 60 * s, f"sl{x}", "#ffc070", 0.5)
            defs.append(g)
            b.append(e)
        stone, top = ("#9a9aa8", "#b8b8c4") if lit else ("#4e4c5e", "#5e5c70")
        b.append(f'<g transform="translate({x},{y}) scale({s})" stroke="{INK}" stroke-width="2">'
                 f'<rect x="-8" y="-10" width="16" height="60" fill="{stone}"/>'
                 f'<rect x="-22" y="-20" width="44" height="12" fill="{top}"/>'
                 f'<rect x="-16" y="-52" width="32" height="32" fill="{top}"/>'
                 f'<rect x="-9" y="-46" width="18" height="20" fill="{"#ffc070" if lit else "#2a2434"}" stroke="none"/>'
                 f'<polygon points="-28,-52 0,-72 28,-52" fill="{stone}"/></g>')
    # fireflies
    for i in range(14):
        x, y = r.randint(0, W), r.randint(150, 300)
        if y > 214 and x > 96:
            y = r.randint(340, 420)
        b.append(f'<circle cx="{x}" cy="{y}" r="2" fill="#fff6a0" opacity="0.8"/>')
    finish("bg_shrine", defs, b)


# ---------------------------------------------------------------- arcade

def bg_arcade():
    r = random.Random(6)
    defs = [lin_grad("dark", [(0, "#0c0a1a"), (1, "#1a1430")]),
            '<linearGradient id="carpet" gradientUnits="userSpaceOnUse" x1="0" y1="230" x2="0" y2="480">'
            '<stop offset="0" stop-color="#241c44"/><stop offset="0.42" stop-color="#3a2e62"/>'
            '<stop offset="1" stop-color="#9a8cc8"/></linearGradient>']
    b = [rect(0, 0, W, H, "url(#dark)")]
    # ceiling neon strips converging
    vx, vy = 320, 200
    for x in (-200, 0, 200, 440, 640, 840):
        b.append(ln(x, 0, vx + (x - vx) * 0.15, vy - 30, "#ff3ab0" if x < 320 else "#3ad0ff", 4, 'opacity="0.7"'))
    # far wall with a big neon sign
    b.append(rect(200, 120, 240, 120, "#141028"))
    b.append(f'<rect x="236" y="140" width="168" height="52" rx="10" fill="none" stroke="#9be22c" stroke-width="4"/>')
    b.append(text(320, 177, "GAME", 30, fill="#d8ff70", extra='letter-spacing="4"'))
    b.append(text(320, 212, "早打ゲームセンター", 14, fill="#ff8ad0"))
    # cabinets on both sides in perspective
    for side in (-1, 1):
        for k in range(5):
            t0 = 1 - k * 0.17
            t1 = t0 - 0.13
            xn = vx + side * 330 * t0
            xf = vx + side * 330 * t1
            top_n, top_f = vy - 190 * t0, vy - 190 * t1
            bot_n, bot_f = vy + 230 * t0, vy + 230 * t1
            b.append(poly([(xn, top_n), (xf, top_f), (xf, bot_f), (xn, bot_n)], "#2a2440",
                          f'stroke="{INK}" stroke-width="2"'))
            # the glowing screen
            def at(u, v):
                x = xn + (xf - xn) * u
                ty = top_n + (top_f - top_n) * u
                by = bot_n + (bot_f - bot_n) * u
                return x, ty + (by - ty) * v
            col = r.choice(["#3ad0ff", "#9be22c", "#ff3ab0", "#ffd23f"])
            scr = [at(0.15, 0.18), at(0.85, 0.18), at(0.85, 0.42), at(0.15, 0.42)]
            b.append(poly(scr, col, 'opacity="0.85"'))
            b.append(poly([at(0.1, 0.05), at(0.9, 0.05), at(0.9, 0.13), at(0.1, 0.13)], "#ffffff", 'opacity="0.6"'))
            b.append(poly([at(0.05, 0.5), at(0.95, 0.5), at(0.95, 0.58), at(0.05, 0.58)], "#4a3a70"))
    # carpet floor, lighter toward the viewer, with confetti shapes
    b.append(poly([(vx - 20, vy + 30), (vx + 20, vy + 30), (W + 300, H), (-300, H)], "url(#carpet)"))
    for i in range(60):
        y = r.uniform(342, 480)
        t = (y - 230) / 250
        x = vx + r.uniform(-1, 1) * 380 * t
        s = 3 + 6 * t
        col = r.choice(["#ff8ad0", "#8ad8ff", "#d8ff70", "#ffe070"])
        kind = r.random()
        if kind < 0.4:
            b.append(f'<circle cx="{f(x)}" cy="{f(y)}" r="{f(s * 0.6)}" fill="none" stroke="{col}" stroke-width="2" opacity="0.7"/>')
        elif kind < 0.7:
            b.append(f'<polygon points="{star(x, y, s, s * 0.45)}" fill="{col}" opacity="0.6"/>')
        else:
            b.append(rect(x, y, s, s * 0.5, col, 'opacity="0.6"'))
    # glow from the cabinets onto the floor
    g, e = light_pool(90, 430, 160, 50, "ga", "#3ad0ff", 0.25)
    defs.append(g)
    b.append(e)
    g, e = light_pool(550, 430, 160, 50, "gb", "#ff3ab0", 0.25)
    defs.append(g)
    b.append(e)
    finish("bg_arcade", defs, b)


# ---------------------------------------------------------------- station platform

def bg_station():
    """早打駅 at night: the lit platform under its canopy, the empty track waiting for the last
    train, and the night town beyond the fence on the far side."""
    r = random.Random(7)
    defs = [lin_grad("sky", [(0, "#0a0c26"), (0.7, "#1c2050"), (1, "#2e2c5a")]),
            lin_grad("plat", [(0, "#8a8e96"), (1, "#d6d8d2")]),
            lin_grad("wall", [(0, "#24283e"), (1, "#161826")])]
    b = [rect(0, 0, W, H, "url(#sky)")]
    for i in range(30):
        b.append(f'<circle cx="{r.randint(0, W)}" cy="{r.randint(40, 130)}" r="1" fill="#ffffff" opacity="0.7"/>')
    b.append('<path d="M120,74 A16,16 0 1 1 104,96 A13,13 0 1 0 120,74 Z" fill="#fff3b0"/>')
    # the night town on the hills beyond the track: dark roofs, a few lit windows
    b.append('<path d="M0,168 C120,136 260,150 400,144 C500,134 580,140 640,146 L640,214 L0,214 Z" fill="#161a36"/>')
    for i in range(24):
        x = 6 + i * 27
        h = r.randint(14, 30)
        y = 196 - h + r.randint(-8, 6)
        b.append(rect(x, y, 22, h, r.choice(["#22264a", "#282a50", "#1e2442"]), f'stroke="{INK}" stroke-width="1"'))
        if r.random() < 0.6:
            b.append(rect(x + 6, y + 5, 6, 5, "#ffd878", 'opacity="0.85"'))
    # the far side: a retaining wall with a fence, and the track bed in front of it
    b.append(rect(0, 206, W, 10, "#2a2e48"))
    for x in range(0, W, 16):
        b.append(rect(x, 192, 2, 16, "#3a3e5a"))
    b.append(rect(0, 194, W, 2, "#3a3e5a"))
    b.append(rect(0, 216, W, 66, "url(#wall)"))
    for x in range(0, W, 80):
        b.append(rect(x, 216, 2, 66, "#0e101c"))
    b.append(rect(0, 282, W, 64, "#141420"))
    for k, y in enumerate((296, 326)):
        b.append(rect(0, y, W, 4, "#4a4a5a"))
        b.append(rect(0, y, W, 1.5, "#6a6a7a"))
    for x in range(-20, W, 34):
        b.append(poly([(x, 304), (x + 22, 304), (x + 26, 322), (x - 4, 322)], "#2a2420"))
    # a signal at the end of the platform, red until the last train comes in
    b.append(rect(600, 150, 6, 62, "#2a2e48") + rect(590, 130, 26, 24, "#1a1a24", 'rx="4"'))
    b.append('<circle cx="603" cy="142" r="6" fill="#ff4a3a"/>')
    # the canopy with its lights, seen from under it
    b.append(poly([(0, 0), (W, 0), (W, 34), (0, 58)], "#3a4450", f'stroke="{INK}" stroke-width="2"'))
    for k in range(5):
        x = 40 + k * 140
        y = 56 - x * 24 / W
        b.append(rect(x, y - 6, 70 - k * 6, 5, "#fff8e0", 'opacity="0.95" rx="2"'))
    for x in (30, 330):
        b.append(rect(x, 44, 10, 306, "#3a4450", f'stroke="{INK}" stroke-width="1.5"'))
    # the station sign hanging from the canopy
    b.append(ln(470, 30, 470, 62, INK, 2) + ln(560, 26, 560, 62, INK, 2))
    b.append(rect(440, 62, 150, 62, "#f4f4ec", f'stroke="{INK}" stroke-width="3" rx="4"'))
    b.append(rect(440, 104, 150, 20, "#2e8a5a"))
    b.append(text(515, 95, "早打", 28, fill=INK))
    b.append(text(515, 119, "はやうち", 13, fill="#ffffff"))
    # a departure board under the canopy
    b.append(rect(170, 70, 130, 44, "#101018", f'stroke="{INK}" stroke-width="2" rx="3"'))
    b.append(text(235, 88, "最終　道場行", 12, fill="#ffb040"))
    b.append(text(235, 106, "23:59　1番線", 12, fill="#7ad87a"))
    # platform edge, the yellow guide blocks and the floor under the lights
    b.append(rect(0, 346, W, 8, "#1a1a1a"))
    b.append(poly([(0, 352), (W, 340), (W, H), (0, H)], "url(#plat)"))
    b.append(poly([(0, 352), (W, 340), (W, 345), (0, 358)], "#f4f4ee"))
    b.append(poly([(0, 372), (W, 356), (W, 366), (0, 384)], "#e0c030"))
    for i in range(0, W, 16):
        y = 373 - i * 16 / W
        b.append(rect(i + 3, y + 2, 8, 6, "#b09a20", 'opacity="0.8"'))
    for k in range(1, 7):
        y = 386 + k * k * 2.6
        b.append(ln(0, y, W, y - 12 * (1 - k / 8), "#a8aca6", 1.5, 'opacity="0.7"'))
    for i in range(10):
        xb = -200 + i * 120
        b.append(ln(xb + 300, 384, xb, H, "#a8aca6", 1.2, 'opacity="0.6"'))
    g, e = light_pool(320, 420, 360, 70, "platlight", "#fff3c8", 0.35)
    defs.append(g)
    b.append(e)
    # a bench at the near right
    b.append(f'<g stroke="{INK}" stroke-width="2"><rect x="560" y="414" width="80" height="10" fill="#2e8a5a"/>'
             '<rect x="566" y="424" width="6" height="40" fill="#5c6b66"/><rect x="626" y="424" width="6" height="40" '
             'fill="#5c6b66"/><rect x="560" y="392" width="80" height="8" fill="#2e8a5a"/></g>')
    finish("bg_station", defs, b)


# ---------------------------------------------------------------- typing dojo

def bg_dojo():
    defs = [lin_grad("wall", [(0, "#6a4a2a"), (1, "#3a2414")]),
            lin_grad("tatami", [(0, "#d0c88a"), (1, "#eee8bc")]),
            rad_grad("glow", [(0, "#ffe070", 0.5), (1, "#ffe070", 0)])]
    b = [rect(0, 0, W, H, "url(#wall)")]
    bx0, by0, bx1, by1 = 80, 40, 560, 342
    # ceiling beams
    b.append(poly([(0, 0), (W, 0), (bx1, by0), (bx0, by0)], "#2a1a0c"))
    for k in range(1, 5):
        t = k / 5
        y = by0 * t
        b.append(ln(bx0 * t, y, W - (W - bx1) * t, y, "#5a3a1a", 4))
    # side walls with wooden pillars
    b.append(poly([(0, 0), (bx0, by0), (bx0, by1), (0, 420)], "#4a2e18"))
    b.append(poly([(W, 0), (bx1, by0), (bx1, by1), (W, 420)], "#4a2e18"))
    for x in (20, 55):
        b.append(poly([(x, x * by0 / bx0 * 0.9), (x + 10, (x + 10) * by0 / bx0 * 0.9), (x + 10, 400 - (x + 10) * 1.25),
                       (x, 400 - x * 1.25)], "#2a1a0c"))
    for x in (585, 620):
        b.append(poly([(x, (W - x) * by0 / (W - bx1) * 0.9), (x + 10, (W - x - 10) * by0 / (W - bx1) * 0.9),
                       (x + 10, 400 - (W - x - 10) * 1.25), (x, 400 - (W - x) * 1.25)], "#2a1a0c"))
    # back wall: panels, the kamidana and the scroll
    b.append(rect(bx0, by0, bx1 - bx0, by1 - by0, "#5a3a20"))
    for x in range(bx0, bx1, 60):
        b.append(rect(x + 4, by0 + 4, 52, by1 - by0 - 8, "#6a4628", 'opacity="0.8"'))
    b.append(f'<ellipse cx="320" cy="150" rx="200" ry="120" fill="url(#glow)"/>')
    # the scrolls: the dojo's motto in the middle, the emperor's favourite sayings either side
    scrolls = [(128, "一騎当千", 52), (204, "天下無双", 52), (320, "一打入魂", 88), (436, "電光石火", 52),
               (512, "明鏡止水", 52)]
    for cx, words, w in scrolls:
        big = w > 60
        top, bottom = (52, 208) if big else (64, 204)
        b.append(rect(cx - w / 2, top, w, bottom - top, "#f6eed8", f'stroke="{INK}" stroke-width="3"'))
        b.append(rect(cx - w / 2 - 8, top - 6, w + 16, 9, "#3a2414") + rect(cx - w / 2 - 8, bottom - 3, w + 16, 9, "#3a2414"))
        b.append(ln(cx - w / 2, top - 6, cx, top - 22, "#2a1a0c", 1.5) + ln(cx + w / 2, top - 6, cx, top - 22, "#2a1a0c", 1.5))
        size, step = (32, 35) if big else (26, 32)
        for k, ch in enumerate(words):
            b.append(text(cx, top + 36 + k * step if big else top + 30 + k * step, ch, size, fill="#1a1410"))
    # and on the side walls, in perspective
    for x0, x1 in ((14, 44), (596, 626)):
        near = x0 < 320
        ya = 60 if near else 70
        yb = 70 if near else 60
        b.append(poly([(x0, ya), (x1, yb), (x1, yb + 130), (x0, ya + 150)], "#e8dcc0", f'stroke="{INK}" stroke-width="2"'))
    # tatami floor in perspective
    b.append(poly([(bx0, by1), (bx1, by1), (W, 420), (W, H), (0, H), (0, 420)], "url(#tatami)"))
    vx, vy = 320, 120
    for i in range(-4, 5):
        xb = 320 + i * 190
        xt = vx + (xb - vx) * (by1 - vy) / (H - vy)
        b.append(ln(xt, by1, xb, H, "#3a4a2a", 3, 'opacity="0.55"'))
    for y in (356, 384, 430):
        b.append(ln(0, y, W, y, "#3a4a2a", 3, 'opacity="0.55"'))
    b.append(rect(0, by1 - 2, W, 4, "#2a1a0c", 'opacity="0.6"'))
    # low desks with practice keyboards along the walls
    for side in (-1, 1):
        for k in range(3):
            t = 1 - k * 0.25
            cx = 320 + side * 250 * t
            cy = 360 + 70 * t
            w = 110 * t
            b.append(poly([(cx - w / 2, cy), (cx + w / 2, cy), (cx + w / 2 + side * 10 * t, cy + 26 * t),
                           (cx - w / 2 + side * 10 * t, cy + 26 * t)], "#7a4a24", f'stroke="{INK}" stroke-width="2"'))
            b.append(rect(cx - w * 0.35, cy + 5 * t, w * 0.7, 12 * t, "#f4f1ea", f'stroke="{INK}" stroke-width="1.2"'))
            for i in range(6):
                b.append(ln(cx - w * 0.35 + w * 0.7 * i / 6, cy + 5 * t, cx - w * 0.35 + w * 0.7 * i / 6, cy + 17 * t,
                            "#b9b2a6", 1))
    finish("bg_dojo", defs, b)


# ---------------------------------------------------------------- staff room

def bg_studio():
    r = random.Random(9)
    defs = [lin_grad("wall", [(0, "#3a3446"), (1, "#2a2434")]),
            lin_grad("desk", [(0, "#b8b4c0"), (1, "#e8e6ee")]),
            lin_grad("night", [(0, "#141030"), (1, "#3a2a5a")])]
    b = [rect(0, 0, W, H, "url(#wall)")]
    # night window with city lights
    b.append(rect(380, 24, 230, 150, "url(#night)", f'stroke="#8a8a9a" stroke-width="6"'))
    for i in range(40):
        x, y = r.randint(386, 600), r.randint(100, 168)
        b.append(rect(x, y, 3, 3, r.choice(["#ffe070", "#ffffff", "#ff8ad0"]), 'opacity="0.8"'))
    for i in range(9):
        h = r.randint(30, 70)
        b.append(rect(386 + i * 25, 174 - h, 20, h, "#1a1430", 'opacity="0.8"'))
    b.append(ln(495, 24, 495, 174, "#8a8a9a", 5))
    b.append('<path d="M560,40 A14,14 0 1 1 546,60 A11,11 0 1 0 560,40 Z" fill="#fff3b0"/>')
    # whiteboard with a plan of the game
    b.append(rect(40, 30, 300, 150, "#f4f4f8", f'stroke="#8a8a9a" stroke-width="5"'))
    b.append(text(70, 62, "Tavine 進行表", 17, fill="#3a3aa0", anchor="start"))
    b.append(f'<g fill="none" stroke="#e0389a" stroke-width="2.5"><rect x="64" y="80" width="60" height="40" rx="4"/>'
             '<rect x="150" y="80" width="60" height="40" rx="4"/><rect x="236" y="80" width="60" height="40" rx="4"/>'
             '<path d="M124,100 h26 M210,100 h26"/><path d="M146,96 l4,4 -4,4 M232,96 l4,4 -4,4"/></g>')
    b.append(text(94, 106, "絵", 18, fill="#3a3a44") + text(180, 106, "音", 18, fill="#3a3a44") +
             text(266, 106, "虫", 18, fill="#e0389a"))
    b.append(text(70, 150, "しめきり まで あと3日!!", 14, fill="#d8342c", anchor="start"))
    # sticky notes all over the wall
    for i in range(26):
        x, y = r.randint(0, 630), r.randint(184, 196)
        if i < 12:
            x, y = r.choice([(r.randint(0, 36), r.randint(20, 200)), (r.randint(344, 372), r.randint(20, 200)),
                             (r.randint(612, 630), r.randint(20, 200))])
        col = r.choice(["#ffe14a", "#e0389a", "#6ad0f0", "#b8f070"])
        b.append(f'<rect x="{x}" y="{y}" width="18" height="18" fill="{col}" opacity="0.9" '
                 f'transform="rotate({r.randint(-20, 20)} {x + 9} {y + 9})"/>')
    # the wall clock between the whiteboard and the window: two in the morning
    b.append(f'<circle cx="360" cy="58" r="16" fill="#f4f4f8" stroke="#8a8a9a" stroke-width="3"/>')
    for k in range(12):
        a = math.radians(k * 30)
        b.append(ln(360 + 12 * math.sin(a), 58 - 12 * math.cos(a), 360 + 14 * math.sin(a), 58 - 14 * math.cos(a),
                    "#3a3a44", 1.2))
    b.append(ln(360, 58, 360 + 7 * math.sin(math.radians(60)), 58 - 7 * math.cos(math.radians(60)), INK, 2.4,
                'stroke-linecap="round"'))
    b.append(ln(360, 58, 360, 46, INK, 1.6, 'stroke-linecap="round"'))
    # partition and monitors across the middle (darkish)
    b.append(rect(0, 216, W, 130, "#24202e"))
    b.append(rect(0, 216, W, 4, "#3a3446"))
    for x in (30, 190, 350, 510):
        b.append(rect(x, 246, 120, 76, "#0e0c16", f'stroke="#6a6a7a" stroke-width="3" rx="3"'))
        for k in range(6):
            w = r.randint(20, 80)
            col = r.choice(["#e0389a", "#6ad0f0", "#b8f070", "#ffe14a", "#8a8aa0"])
            b.append(rect(x + 8 + r.randint(0, 16), 254 + k * 10, w, 4, col, 'opacity="0.35"'))
        b.append(rect(x + 52, 322, 16, 18, "#6a6a7a"))
        g, e = light_pool(x + 60, 290, 90, 50, f"mon{x}", "#6ad0f0", 0.18)
        defs.append(g)
        b.append(e)
    # desk top, light, in perspective
    b.append(poly([(0, 340), (W, 340), (W, H), (0, H)], "url(#desk)"))
    b.append(rect(0, 338, W, 5, "#5a5668"))
    for i in range(-8, 9):
        b.append(ln(320 + i * 40, 343, 320 + i * 90, H, "#c8c4d0", 1.2, 'opacity="0.6"'))
    # a keyboard, coffee and a rubber bug on the desk
    b.append(poly([(200, 440), (440, 440), (460, 478), (180, 478)], "#3a3a44", f'stroke="{INK}" stroke-width="2"'))
    for row in range(3):
        for i in range(12):
            x = 196 + i * 21 - row * 2 + (row * 4)
            b.append(rect(x + 6, 445 + row * 10, 16, 7, "#d8d8e0", 'rx="1.5"'))
    b.append(f'<rect x="560" y="420" width="34" height="40" rx="4" fill="#ffffff" stroke="{INK}" stroke-width="2"/>'
             f'<path d="M594,428 q12,4 0,18" fill="none" stroke="{INK}" stroke-width="3"/>'
             '<ellipse cx="577" cy="424" rx="15" ry="4" fill="#6a4028"/>')
    b.append(f'<path d="M570,414 q-6,-10 0,-20 M582,414 q6,-10 0,-20" fill="none" stroke="#ffffff" stroke-width="2" opacity="0.6"/>')
    b.append(f'<g transform="translate(90,452)"><ellipse cx="0" cy="0" rx="16" ry="11" fill="#e0389a" stroke="{INK}" stroke-width="2"/>'
             f'<circle cx="-16" cy="-2" r="6" fill="#3a2a3a"/><path d="M-6,-10 l-4,-8 M6,-10 l4,-8 M-4,10 l-4,8 M6,10 l4,8" stroke="{INK}" stroke-width="2"/></g>')
    finish("bg_studio", defs, b)


# ---------------------------------------------------------------- battle lines

def duel(name, player, opponent):
    """The battle screen as the fight is about to begin, for the lines the two fighters say
    before it: the battle frame with both stand pictures, both name plates and full hit-point
    rows. It is drawn from the pictures themselves (the build renders them in), so that it
    always shows the fighters as they look in the battle."""
    b = ['<image x="0" y="0" width="640" height="480" href="frame.svg"/>',
         f'<image x="0" y="83" width="315" height="260" href="{player}_stand.svg"/>',
         f'<image x="326" y="83" width="315" height="260" href="{opponent}_stand.svg"/>',
         f'<image x="75" y="50" width="200" height="30" href="{player}_name.svg"/>',
         f'<image x="390" y="50" width="200" height="30" href="{opponent}_name.svg"/>']
    for i in range(14):
        b.append(f'<image x="{290 - 21 * i}" y="15" width="21" height="25" href="notetip.svg"/>')
        b.append(f'<image x="{330 + 21 * i}" y="15" width="21" height="25" href="notetip.svg"/>')
    finish(name, [], b)


def all_backgrounds():
    bg_town()
    bg_school()
    bg_cafe()
    bg_ramen()
    bg_shrine()
    bg_arcade()
    bg_station()
    bg_dojo()
    bg_studio()
    bg_festival()
    duel("duel_ch7", "s0a", "ch7")
