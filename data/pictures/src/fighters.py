"""The ten fighters: shared body, face and pose templates plus each character's looks.

Every portrait is drawn facing right; opponents are mirrored so that they face the player.
The wink picture is the stand picture with closed eyes, clipped to the eye patches, so that
laid over the stand picture it changes nothing but the eyes.
"""

import math
import random

from svgkit import (INK, bold_text, burst, doc, f, keycap, lin_grad, pts, rad_grad, rays, sparkle,
                    star, text, write)

W_PIC, H_PIC = 315, 260
CX = 150          # body centre line, facing right
HEAD_Y = 100      # head centre
SW = 3            # outline width


# ---------------------------------------------------------------- small shapes

def P(d, fill, stroke=INK, sw=SW, extra=""):
    st = f' stroke="{stroke}" stroke-width="{f(sw)}" stroke-linejoin="round" stroke-linecap="round"' if stroke else ""
    return f'<path d="{d}" fill="{fill}"{st} {extra}/>'


def poly(points, fill, stroke=INK, sw=SW, extra=""):
    st = f' stroke="{stroke}" stroke-width="{f(sw)}" stroke-linejoin="round"' if stroke else ""
    return f'<polygon points="{pts(points)}" fill="{fill}"{st} {extra}/>'


def ell(cx, cy, rx, ry, fill, stroke=INK, sw=SW, extra=""):
    st = f' stroke="{stroke}" stroke-width="{f(sw)}"' if stroke else ""
    return f'<ellipse cx="{f(cx)}" cy="{f(cy)}" rx="{f(rx)}" ry="{f(ry)}" fill="{fill}"{st} {extra}/>'


def line(x1, y1, x2, y2, color=INK, w=SW, extra=""):
    return (f'<line x1="{f(x1)}" y1="{f(y1)}" x2="{f(x2)}" y2="{f(y2)}" stroke="{color}" '
            f'stroke-width="{f(w)}" stroke-linecap="round" {extra}/>')


def stroke_path(d, color=INK, w=SW, extra=""):
    return (f'<path d="{d}" fill="none" stroke="{color}" stroke-width="{f(w)}" stroke-linecap="round" '
            f'stroke-linejoin="round" {extra}/>')


def poly_path(points, closed=True):
    d = "M" + " L".join(f"{f(x)},{f(y)}" for x, y in points)
    return d + (" Z" if closed else "")


def smooth_path(points, closed=True):
    """Catmull-Rom through the points, as cubic Beziers."""
    n = len(points)
    if n < 3:
        return poly_path(points, closed)
    d = f"M{f(points[0][0])},{f(points[0][1])}"
    rng = range(n) if closed else range(n - 1)
    for i in rng:
        p0 = points[(i - 1) % n] if closed or i > 0 else points[0]
        p1 = points[i]
        p2 = points[(i + 1) % n]
        p3 = points[(i + 2) % n] if closed or i + 2 < n else points[-1]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        d += f" C{f(c1[0])},{f(c1[1])} {f(c2[0])},{f(c2[1])} {f(p2[0])},{f(p2[1])}"
    return d + (" Z" if closed else "")


def note_sym(x, y, s, color):
    return (f'<g transform="translate({f(x)},{f(y)}) scale({f(s / 20)})">'
            f'<path d="M4,-14 L4,6 A5,4 0 1 1 0,2 L0,-16 L12,-12 L12,-7 L4,-10 Z" fill="{color}" '
            f'stroke="{INK}" stroke-width="2"/></g>')


def flame_sym(x, y, s, color, inner="#ffe27a"):
    return (f'<g transform="translate({f(x)},{f(y)}) scale({f(s / 20)})">'
            f'<path d="M0,-20 C8,-10 14,-4 10,6 C8,12 4,14 0,14 C-6,14 -12,10 -12,2 C-12,-6 -6,-8 -4,-14 '
            f'C-2,-8 0,-6 2,-8 C4,-12 2,-16 0,-20 Z" fill="{color}" stroke="{INK}" stroke-width="2"/>'
            f'<path d="M0,-2 C4,2 6,6 4,9 C2,12 -4,12 -5,8 C-6,4 -3,2 0,-2 Z" fill="{inner}"/></g>')


def paw_sym(x, y, s, color):
    k = s / 20
    out = [f'<g transform="translate({f(x)},{f(y)}) scale({f(k)})" fill="{color}" stroke="{INK}" stroke-width="2">',
           '<ellipse cx="0" cy="4" rx="8" ry="7"/>', '<circle cx="-9" cy="-5" r="3.6"/>',
           '<circle cx="-3" cy="-10" r="3.6"/>', '<circle cx="4" cy="-10" r="3.6"/>',
           '<circle cx="10" cy="-5" r="3.6"/></g>']
    return "".join(out)


def bug_sym(x, y, s, color):
    k = s / 20
    return (f'<g transform="translate({f(x)},{f(y)}) scale({f(k)})" stroke="{INK}" stroke-width="2">'
            '<path d="M-6,-4 L-13,-9 M6,-4 L13,-9 M-7,2 L-14,2 M7,2 L14,2 M-6,7 L-12,12 M6,7 L12,12 '
            'M-3,-9 L-6,-15 M3,-9 L6,-15" fill="none"/>'
            f'<ellipse cx="0" cy="2" rx="7" ry="9" fill="{color}"/>'
            '<circle cx="0" cy="-8" r="4" fill="#3a2a3a"/>'
            '<line x1="0" y1="-6" x2="0" y2="11" stroke-width="1.5"/></g>')


def crown_sym(x, y, s, color):
    k = s / 20
    return (f'<g transform="translate({f(x)},{f(y)}) scale({f(k)})">'
            f'<polygon points="-12,8 -14,-8 -6,0 0,-12 6,0 14,-8 12,8" fill="{color}" stroke="{INK}" '
            'stroke-width="2" stroke-linejoin="round"/></g>')


def pixel_sym(x, y, s, color):
    h = s / 2
    return (f'<rect x="{f(x - h)}" y="{f(y - h)}" width="{f(s)}" height="{f(s)}" fill="{color}" '
            f'stroke="{INK}" stroke-width="2"/>')


def steam_sym(x, y, s, color):
    k = s / 20
    return (f'<g transform="translate({f(x)},{f(y)}) scale({f(k)})">'
            f'<path d="M0,14 C-8,6 8,0 0,-6 C-8,-12 6,-16 2,-20" fill="none" stroke="{INK}" stroke-width="6" '
            'stroke-linecap="round"/>'
            f'<path d="M0,14 C-8,6 8,0 0,-6 C-8,-12 6,-16 2,-20" fill="none" stroke="{color}" stroke-width="3" '
            'stroke-linecap="round"/></g>')


def flash_sym(x, y, s, color):
    return sparkle(x, y, s * 0.75 + 2, fill=INK) + sparkle(x, y, s * 0.75, fill=color)


def star_sym(x, y, s, color):
    return f'<polygon points="{star(x, y, s * 0.6, s * 0.26)}" fill="{color}" stroke="{INK}" stroke-width="2" ' \
           'stroke-linejoin="round"/>'


def light_sym(x, y, s, color):
    return (ell(x, y, s * 0.5, s * 0.5, color, sw=2) +
            ell(x - s * 0.12, y - s * 0.12, s * 0.16, s * 0.16, "#ffffff", stroke=None, extra='opacity="0.8"'))


SYMBOLS = {"note": note_sym, "flame": flame_sym, "paw": paw_sym, "bug": bug_sym, "crown": crown_sym,
           "pixel": pixel_sym, "steam": steam_sym, "flash": flash_sym, "star": star_sym, "light": light_sym}


# ---------------------------------------------------------------- the cast

CAST = {
    "s0a": dict(name="ミナト", player=True,
                skin="#ffe0c8", skin_sh="#f4bfa0", hair="#2bb3b1", hair_sh="#1b7f86", eye="#1b8d9a",
                cloth="#f28a2e", cloth_sh="#cf6a1c", accent="#2bb3b1", accent2="#ffffff",
                bg=("#bfeff2", "#fff0d8"), scene="sea", fx="note", fx_col="#2bb3b1", aura="#5ff0e6",
                hair_style="girl", torso="sailor", W=50, eyes="big", mouth="smile", phones="head",
                face="soft", nose="dot", lashes=True, neck_w=11, arm_k=0.88, head_dy=2, brow_col="#1f4a50", brow_w=3,
                name_fill="#ffb35c"),
    "s0a2": dict(name="ミナト・本気モード", win_hand="both", stand_prop="fist", player=True,
                 skin="#ffe0c8", skin_sh="#f4bfa0", hair="#2bb3b1", hair_sh="#1b7f86", eye="#d8342c",
                 cloth="#e0442e", cloth_sh="#a82a1e", accent="#2bb3b1", accent2="#ffd23f",
                 bg=("#ffd0b8", "#ff8a5c"), scene="fire", fx="flame", fx_col="#ff5a2a", aura="#ff7a3a",
                 hair_style="girl", torso="sailor", W=52, eyes="big", mouth="smirk", headband=True,
                 face="soft", nose="dot", lashes=True, neck_w=11, arm_k=0.9, head_dy=2, sleeve=0.5, brow_col="#1f4a50", brow_w=3,
                 cuff="#ffffff", ribbon="#ffd23f", clip="#ffd23f", name_fill="#ff6a4a"),
    "ch1": dict(eye_gap=21, eye_y=10, face="round", nose="button", name="コタロウ", win_hand="both", marks=("whiskers",), stand_prop="cup", skin="#ffe6cf", skin_sh="#f2c6a5", hair="#8a5a3c", hair_sh="#6a4028",
                eye="#7a4a2a", cloth="#8a5a3c", cloth_sh="#6a4028", accent="#fff3dc", accent2="#c98b5a",
                bg=("#fff3dc", "#e8c9a4"), scene="cafe", fx="paw", fx_col="#c98b5a", aura="#ffd9a0",
                hair_style="beanie", torso="apron", W=72, eyes="sleepy", mouth="cat", head_w=1.08, head_dy=8,
                name_fill="#f4d6a8"),
    "ch2": dict(face="oval", nose="dot", lashes=True, name="ハルカ", win_hand="v", stand_prop="notebook", skin="#ffe3cf", skin_sh="#f1c2a6", hair="#2f2f52", hair_sh="#1c1c38",
                eye="#3a4fa0", cloth="#26336b", cloth_sh="#18214a", accent="#ffd23f", accent2="#ffffff",
                bg=("#dfe8ff", "#fff6c8"), scene="school", fx="flash", fx_col="#ffd23f", aura="#fff0a0",
                hair_style="ponytail", torso="blazer", W=56, eyes="big", mouth="smile", glasses=True, head_dy=4,
                name_fill="#ffd23f"),
    "ch3": dict(eye_gap=20, face="square", name="ゲンさん", nose="big", stand_prop="crossed", skin="#f6cfa8", skin_sh="#dca67c", hair="#8b8b8b", hair_sh="#5e5e5e",
                eye="#3a2a20", cloth="#ffffff", cloth_sh="#d8dde6", accent="#d8342c", accent2="#3a2a20",
                bg=("#ffe9d0", "#f08a6a"), scene="ramen", fx="steam", fx_col="#ffffff", aura="#ffb08a",
                hair_style="bald", torso="chef", W=80, eyes="small", mouth="beard", head_w=1.1,
                name_fill="#ff6a5a"),
    "ch4": dict(eye_gap=18, eye_y=7, face="heart", nose="dot", lashes=True, name="ルナ", win_hand="v", marks=("mole",), stand_prop="ball", skin="#fbe6df", skin_sh="#e9c4c0", hair="#dfe2f0", hair_sh="#a9aecb",
                eye="#8a4fd0", cloth="#4a2a78", cloth_sh="#311b52", accent="#9a6ad8", accent2="#ffe27a",
                bg=("#2a1f5a", "#7a5ab8"), scene="night", fx="star", fx_col="#ffe27a", aura="#c8a0ff",
                hair_style="long", torso="shawl", W=56, eyes="calm", mouth="smile",
                name_fill="#d8c0ff"),
    "ch5": dict(eye_gap=18, eye_y=5, face="long", sleeve=0.45, name="ジョー", win_hand="both", marks=("bandage",), stand_prop="controller", skin="#f0c9a4", skin_sh="#d6a27c", hair="#1e1e24", hair_sh="#0c0c10",
                eye="#3a3a40", cloth="#1e1e24", cloth_sh="#0c0c10", accent="#9be22c", accent2="#ffffff",
                bg=("#141a22", "#2a3a1a"), scene="arcade", fx="pixel", fx_col="#9be22c", aura="#b8ff40",
                hair_style="cap", torso="tee", W=50, eyes="big", mouth="grin0", neck_long=True,
                gloves=True, name_fill="#b8ff40"),
    "ch6": dict(face="slim", nose="dot", name="シズカ", win_hand="v", stand_prop="point", skin="#ffe6d6", skin_sh="#efc4b0", hair="#26332e", hair_sh="#151d1a",
                eye="#2e6a4a", cloth="#5c6b66", cloth_sh="#434f4b", accent="#2e8a5a", accent2="#e8c35a",
                bg=("#e6efe9", "#b9c9c2"), scene="station", fx="light", fx_col="#7fe0a0", aura="#b0ffd0",
                hair_style="bob", torso="uniform", W=56, eyes="calm", mouth="calm", mic=True,
                name_fill="#8fe0b0"),
    "ch7": dict(eye_gap=20, eye_y=6, face="angular", nose="sharp", sleeve_col="#2e2e3a", name="カイザー", marks=("cheekbones",), stand_prop="crossed", skin="#f6dcc4", skin_sh="#dfb89a", hair="#f0c030", hair_sh="#b88a10",
                eye="#c89010", cloth="#1b1b22", cloth_sh="#0a0a10", accent="#f0c030", accent2="#b8202a",
                bg=("#2a2218", "#7a5a1a"), scene="throne", fx="crown", fx_col="#f0c030", aura="#ffe070",
                hair_style="slick", torso="royal", W=64, eyes="sharp", mouth="smirk", jaw="angular",
                head_dy=-8, name_fill="#ffd84a"),
    "ks03": dict(eye_gap=18, eye_y=7, face="gaunt", name="デバッガー", win_hand="v", stand_prop="can", marks=("hollow",), skin="#f3ddd0", skin_sh="#dbbcae", hair="#4a2a4a", hair_sh="#2e1a2e",
                 eye="#b02a8a", cloth="#7c7f8a", cloth_sh="#5c5f6a", accent="#e0389a", accent2="#ffe14a",
                 bg=("#2a2a36", "#4a3a52"), scene="office", fx="bug", fx_col="#e0389a", aura="#ff6ac0",
                 hair_style="hood", torso="coat", W=60, eyes="tired", mouth="flat",
                 name_fill="#ff7ac8"),
}

ORDER = ["s0a", "s0a2", "ch1", "ch2", "ch3", "ch4", "ch5", "ch6", "ch7", "ks03"]


# ---------------------------------------------------------------- poses

# body: (dx, dy, rotation about the hips), head: (dx, dy, rotation about the head centre)
POSES = {
    "stand":   dict(body=(0, 0, 0), head=(0, 0, 0), eyes="open", brows="normal", mouth=None, arms="rest"),
    "win":     dict(body=(-4, -6, -2), head=(0, -4, -6), eyes="happy", brows="up", mouth="grin", arms="fist"),
    "lose":    dict(body=(-8, 22, -5), head=(4, 16, 12), eyes="swirl", brows="worried", mouth="wavy",
                    arms="hang"),
    "damage":  dict(body=(-16, 6, -8), head=(-6, 2, -14), eyes="squeeze", brows="pain", mouth="ouch",
                    arms="guard"),
    "attack":  dict(body=(8, 4, 7), head=(6, 4, 6), eyes="fierce", brows="angry", mouth="shout",
                    arms="punch"),
    "special": dict(body=(0, -2, 0), head=(0, -4, -3), eyes="glow", brows="angry", mouth="shout",
                    arms="power"),
}

def pose_plan(C, pose):
    """The pose as this fighter strikes it: the shared template with the fighter's own moves over it."""
    s = dict(POSES[pose])
    s.update(C.get("moves", {}).get(pose, {}))
    return s


EYE_SHAPES = {  # half width, upper lid rise, lower lid drop, iris radius
    "big": (10, 12, 10, 7.5),
    "sleepy": (10, 3.5, 8, 7),
    "calm": (10, 7.5, 8.5, 7),
    "tired": (10, 4.5, 7, 6.5),
    "sharp": (11.5, 8, 5.5, 6),
    "small": (5, 7, 6, 4),
}

EYE_Y = 8
FACE_SHIFT = 4    # features sit a little toward the side the fighter faces


def eye_centres(C):
    """The eyes sit further apart on a broad face, higher on a long one."""
    gap, y = C.get("eye_gap", 19), C.get("eye_y", EYE_Y)
    return [(-gap + FACE_SHIFT, y), (gap + FACE_SHIFT, y)]


class Ctx:
    """Per-picture state: the defs collected while drawing and a unique id counter."""

    def __init__(self, prefix):
        self.prefix = prefix
        self.defs = []
        self.n = 0

    def uid(self, base):
        self.n += 1
        return f"{self.prefix}{base}{self.n}"


# ---------------------------------------------------------------- face parts

# Face outlines (head coordinates, the head centre at 0,0) and where the ears sit on them.
FACE_SHAPES = {
    # a soft oval with a small chin
    "soft": ("M-43,-6 C-44,20 -27,44 -7,52 Q2,55 11,52 C31,44 45,20 43,-6 C43,-42 22,-57 0,-57 "
             "C-22,-57 -43,-42 -43,-6 Z", 43),
    # full round cheeks and a short chin
    "round": ("M-47,-4 C-49,30 -28,48 2,48 C32,48 49,30 47,-4 C47,-42 24,-57 0,-57 C-24,-57 -47,-42 -47,-4 Z", 46),
    # a longer egg shape
    "oval": ("M-41,-8 C-42,24 -22,54 2,57 C26,54 43,24 41,-8 C41,-42 22,-58 0,-58 C-22,-58 -41,-42 -41,-8 Z", 41),
    # a broad square jaw
    "square": ("M-45,-8 L-46,26 C-45,44 -30,53 -8,55 L12,55 C34,53 47,44 46,26 L46,-8 C46,-44 24,-58 0,-58 "
               "C-24,-58 -45,-44 -45,-8 Z", 45),
    # wide cheekbones narrowing to a pointed chin
    "heart": ("M-44,-8 C-46,16 -28,40 2,58 C32,40 46,16 44,-8 C44,-42 22,-57 0,-57 C-22,-57 -44,-42 -44,-8 Z", 44),
    # long and narrow with a firm chin
    "long": ("M-39,-10 C-40,28 -26,58 -4,61 L8,61 C30,58 41,28 39,-10 C39,-44 21,-59 0,-59 "
             "C-21,-59 -39,-44 -39,-10 Z", 39),
    # a neat slim oval
    "slim": ("M-41,-6 C-42,20 -21,50 2,55 C25,50 42,20 41,-6 C41,-42 22,-57 0,-57 C-22,-57 -41,-42 -41,-6 Z", 41),
    # cut planes and a strong chin
    "angular": ("M-42,-10 L-41,20 L-16,48 L4,56 L24,47 L42,18 L43,-10 C43,-44 22,-58 0,-58 "
                "C-22,-58 -42,-44 -42,-10 Z", 42),
    # hollow cheeks and a narrow jaw, up all night
    "gaunt": ("M-41,-8 C-41,12 -37,26 -30,38 C-22,50 -8,58 2,58 C12,58 26,50 33,38 C39,26 42,12 41,-8 "
              "C41,-44 22,-58 0,-58 C-22,-58 -41,-44 -41,-8 Z", 41),
    "plain": ("M-44,-6 C-45,24 -24,52 2,54 C26,52 45,24 44,-6 C44,-42 22,-57 0,-57 C-22,-57 -44,-42 -44,-6 Z", 44),
}


def face_path(C):
    return FACE_SHAPES[C.get("face", "plain")][0]


def ear_x(C):
    return FACE_SHAPES[C.get("face", "plain")][1]


def eye_open(ctx, C, x, y, side, expr):
    style = C["eyes"]
    w, t, b, ir = EYE_SHAPES[style]
    out = []
    iris_col = C["eye"]
    if expr == "fierce":
        t = min(t, 7)
    if expr == "glow":
        iris_col = C["aura"]
        if style in ("sleepy", "tired", "calm"):
            t = 9
    if style == "small" and expr not in ("glow",):
        out.append(ell(x, y + 1, 4, 5.5, INK, stroke=None))
        out.append(ell(x - 1.2, y - 1.5, 1.4, 1.6, "#ffffff", stroke=None))
        if expr == "fierce":
            out.append(stroke_path(f"M{f(x - 6)},{f(y - 6 + (3 if side > 0 else -3))} L{f(x + 6)},"
                                   f"{f(y - 6 + (-3 if side > 0 else 3))}", w=3))
        return "\n".join(out)
    # the outer corner is raised for the sharp style; the inner corner drops when fierce
    outer_up = 3 if style == "sharp" else 0
    inner_down = 4 if expr == "fierce" else 0
    xl, xr = x - w, x + w
    yl = y - (outer_up if side < 0 else -inner_down)
    yr = y - (outer_up if side > 0 else -inner_down)
    upper = f"M{f(xl)},{f(yl)} Q{f(x)},{f(y - 2 * t)} {f(xr)},{f(yr)}"
    shape = upper + f" Q{f(x)},{f(y + 2 * b)} {f(xl)},{f(yl)} Z"
    cid = ctx.uid("eye")
    ctx.defs.append(f'<clipPath id="{cid}"><path d="{shape}"/></clipPath>')
    out.append(f'<path d="{shape}" fill="#ffffff"/>')
    g = [f'<g clip-path="url(#{cid})">']
    ix, iy = x + 1.5, y + 1
    g.append(ell(ix, iy, ir, ir * 1.2, iris_col, stroke=None))
    g.append(ell(ix, iy + ir * 0.35, ir * 0.75, ir * 0.7, "#ffffff", stroke=None, extra='opacity="0.22"'))
    if expr == "glow":
        g.append(f'<polygon points="{star(ix, iy, ir * 0.9, ir * 0.35)}" fill="#ffffff"/>')
    else:
        g.append(ell(ix, iy, ir * 0.45, ir * 0.6, INK, stroke=None))
        g.append(ell(ix - ir * 0.4, iy - ir * 0.5, ir * 0.32, ir * 0.32, "#ffffff", stroke=None))
        g.append(ell(ix + ir * 0.35, iy + ir * 0.45, ir * 0.15, ir * 0.15, "#ffffff", stroke=None))
    g.append(f'<path d="{upper} L{f(xr)},{f(y - 20)} L{f(xl)},{f(y - 20)} Z" fill="{INK}" opacity="0.18"/>')
    g.append("</g>")
    out.append("\n".join(g))
    out.append(f'<path d="{shape}" fill="none" stroke="{INK}" stroke-width="1.2"/>')
    out.append(stroke_path(upper, w=3.6))
    # a small lash flick at the outer corner
    ox, oy = (xl, yl) if side < 0 else (xr, yr)
    out.append(stroke_path(f"M{f(ox)},{f(oy)} l{f(-3 if side < 0 else 3)},{f(-3)}", w=2.4))
    if C.get("lashes"):
        # long upper lashes: a heavier lid and two flicks sweeping outwards
        out.append(stroke_path(upper, w=4.6))
        s_ = -1 if side < 0 else 1
        out.append(stroke_path(f"M{f(ox - s_ * 1)},{f(oy - 1)} q{f(s_ * 3)},{f(-1)} {f(s_ * 4)},{f(-5)}", w=2.4))
        out.append(stroke_path(f"M{f(ox - s_ * 4)},{f(oy - 5)} q{f(s_ * 3)},{f(-2)} {f(s_ * 3)},{f(-5)}", w=2))
    if style == "tired":
        out.append(stroke_path(f"M{f(x - 7)},{f(y + b + 4)} Q{f(x)},{f(y + b + 7)} {f(x + 7)},{f(y + b + 4)}",
                               color="#9a6a9a", w=1.8))
    if expr == "glow":
        out.append(ell(x, y, w + 4, w + 3, C["aura"], stroke=None, extra='opacity="0.25"'))
    return "\n".join(out)


def eye_other(C, x, y, side, expr):
    w = EYE_SHAPES[C["eyes"]][0]
    if expr == "closed":
        d = f"M{f(x - w)},{f(y)} Q{f(x)},{f(y + 7)} {f(x + w)},{f(y)}"
        ox = x - w if side < 0 else x + w
        out = stroke_path(d, w=3.4) + stroke_path(f"M{f(ox)},{f(y)} l{f(-3 if side < 0 else 3)},{f(-2)}", w=2.2)
        if C.get("lashes"):
            s_ = -1 if side < 0 else 1
            out += stroke_path(f"M{f(ox - s_ * 2)},{f(y + 2)} l{f(s_ * 5)},{f(3)}", w=2.2)
            out += stroke_path(f"M{f(x + s_ * w * 0.4)},{f(y + 5)} l{f(s_ * 2)},{f(4)}", w=2)
        return out
    if expr == "happy":
        return stroke_path(f"M{f(x - w)},{f(y + 4)} Q{f(x)},{f(y - 10)} {f(x + w)},{f(y + 4)}", w=4)
    if expr == "squeeze":
        s = -side  # points toward the nose
        return stroke_path(f"M{f(x - 8 * s)},{f(y - 7)} L{f(x + 6 * s)},{f(y)} L{f(x - 8 * s)},{f(y + 7)}", w=3.8)
    if expr == "swirl":
        p = []
        for i in range(40):
            a = i * 0.5 * side
            r = 1 + i * 0.24
            p.append((x + r * math.cos(a), y + r * math.sin(a)))
        d = "M" + " L".join(f"{f(px)},{f(py)}" for px, py in p)
        return (ell(x, y, 11, 11, "#ffffff", sw=1.5) + stroke_path(d, color="#4a4a8a", w=2.2))
    return ""


def brows(C, expr):
    out = []
    col = C["hair_sh"] if C["hair_style"] != "bald" else "#4a4040"
    wdt = 7 if C["hair_style"] == "bald" else 4
    if C["hair_style"] == "slick":
        col = "#8a6a10"
    col, wdt = C.get("brow_col", col), C.get("brow_w", wdt)
    for (x, y), side in zip(eye_centres(C), (-1, 1)):
        inner = x - side * 8
        outer = x + side * 10
        iy, oy, ay = {"normal": (-11, -12, -16), "up": (-15, -15, -20), "worried": (-17, -10, -16),
                      "pain": (-18, -9, -15), "angry": (-6, -15, -14)}[expr]
        if C["eyes"] == "sharp" and expr == "normal":
            iy, oy, ay = -8, -15, -14
        if C["eyes"] == "small":
            iy, oy, ay = iy - 2, oy - 2, ay - 2
        mx = (inner + outer) / 2
        out.append(stroke_path(f"M{f(inner)},{f(y + iy)} Q{f(mx)},{f(y + ay)} {f(outer)},{f(y + oy)}",
                               color=col, w=wdt))
    return "\n".join(out)


def mouth(C, kind):
    sx = FACE_SHIFT * 1.3
    y0 = 30 if C["mouth"] != "beard" else 36
    if kind in (None, "stand"):
        kind = C["mouth"]
    if kind == "beard":
        kind = "smile"
    m = {
        "smile": stroke_path(f"M{f(sx - 7)},{f(y0)} Q{f(sx)},{f(y0 + 6)} {f(sx + 7)},{f(y0)}", w=3),
        "calm": stroke_path(f"M{f(sx - 5)},{f(y0 + 1)} Q{f(sx)},{f(y0 + 3)} {f(sx + 5)},{f(y0 + 1)}", w=2.6),
        "cat": stroke_path(f"M{f(sx - 8)},{f(y0)} Q{f(sx - 4)},{f(y0 + 5)} {f(sx)},{f(y0 + 1)} "
                           f"Q{f(sx + 4)},{f(y0 + 5)} {f(sx + 8)},{f(y0)}", w=2.6),
        "smirk": stroke_path(f"M{f(sx - 8)},{f(y0 + 3)} Q{f(sx + 2)},{f(y0 + 6)} {f(sx + 9)},{f(y0 - 2)}", w=3),
        "flat": stroke_path(f"M{f(sx - 6)},{f(y0 + 2)} Q{f(sx)},{f(y0 + 1)} {f(sx + 6)},{f(y0 + 3)}", w=2.6),
        "grin0": (P(f"M{f(sx - 10)},{f(y0 - 2)} Q{f(sx)},{f(y0)} {f(sx + 10)},{f(y0 - 3)} "
                    f"Q{f(sx + 8)},{f(y0 + 8)} {f(sx)},{f(y0 + 8)} Q{f(sx - 8)},{f(y0 + 8)} {f(sx - 10)},{f(y0 - 2)} Z",
                    "#ffffff", sw=2.6)
                  + line(sx - 7, y0 + 2, sx + 8, y0 + 1.5, color="#c8c8c8", w=1)),
        "grin": (P(f"M{f(sx - 12)},{f(y0 - 3)} Q{f(sx)},{f(y0 - 1)} {f(sx + 12)},{f(y0 - 3)} "
                   f"Q{f(sx + 10)},{f(y0 + 14)} {f(sx)},{f(y0 + 14)} Q{f(sx - 10)},{f(y0 + 14)} {f(sx - 12)},{f(y0 - 3)} Z",
                   "#8a2432", sw=2.6)
                 + ell(sx, y0 + 9, 6, 3.5, "#ff8a9a", stroke=None)
                 + P(f"M{f(sx - 10)},{f(y0 - 2)} Q{f(sx)},{f(y0)} {f(sx + 10)},{f(y0 - 2)} L{f(sx + 9)},{f(y0 + 2)} "
                     f"Q{f(sx)},{f(y0 + 3)} {f(sx - 9)},{f(y0 + 2)} Z", "#ffffff", stroke=None)),
        "hum": (ell(sx + 1, y0 + 3, 4.5, 5, "#8a2432", sw=2.4)
                + ell(sx + 1, y0 + 5, 2.4, 2, "#ff8a9a", stroke=None)),
        "sip": stroke_path(f"M{f(sx - 4)},{f(y0 + 2)} Q{f(sx)},{f(y0 + 4)} {f(sx + 4)},{f(y0 + 2)}", w=2.4),
        "laugh": (P(f"M{f(sx - 13)},{f(y0 - 6)} Q{f(sx)},{f(y0 - 2)} {f(sx + 14)},{f(y0 - 8)} "
                    f"Q{f(sx + 12)},{f(y0 + 14)} {f(sx)},{f(y0 + 14)} Q{f(sx - 10)},{f(y0 + 12)} {f(sx - 13)},{f(y0 - 6)} Z",
                    "#8a2432", sw=2.6)
                  + P(f"M{f(sx - 11)},{f(y0 - 5)} Q{f(sx)},{f(y0 - 1)} {f(sx + 12)},{f(y0 - 7)} L{f(sx + 11)},{f(y0 - 2)} "
                      f"Q{f(sx)},{f(y0 + 3)} {f(sx - 10)},{f(y0 - 1)} Z", "#ffffff", stroke=None)),
        "wavy": stroke_path(f"M{f(sx - 10)},{f(y0 + 4)} q2.5,-4 5,0 t5,0 t5,0 t5,0", w=2.6),
        "ouch": (P(f"M{f(sx - 10)},{f(y0)} L{f(sx + 10)},{f(y0 - 3)} L{f(sx + 8)},{f(y0 + 9)} L{f(sx - 8)},{f(y0 + 9)} Z",
                   "#ffffff", sw=2.6)
                 + line(sx - 8, y0 + 4, sx + 9, y0 + 3, color=INK, w=1.4)),
        "shout": (P(f"M{f(sx - 12)},{f(y0 - 4)} Q{f(sx)},{f(y0 - 6)} {f(sx + 13)},{f(y0 - 4)} "
                    f"Q{f(sx + 10)},{f(y0 + 16)} {f(sx)},{f(y0 + 16)} Q{f(sx - 10)},{f(y0 + 16)} {f(sx - 12)},{f(y0 - 4)} Z",
                    "#8a2432", sw=2.6)
                  + ell(sx + 1, y0 + 11, 6, 3.5, "#ff8a9a", stroke=None)),
    }
    return m[kind]


def moustache(C):
    sx = FACE_SHIFT * 1.2
    return P(f"M{f(sx)},{f(21)} C{f(sx - 10)},16 {f(sx - 28)},18 {f(sx - 31)},32 C{f(sx - 22)},28 {f(sx - 10)},31 "
             f"{f(sx)},27 C{f(sx + 10)},31 {f(sx + 22)},28 {f(sx + 31)},32 C{f(sx + 28)},18 {f(sx + 10)},16 {f(sx)},21 Z",
             "#4a3a32", sw=2.6)


def glasses(C):
    out = []
    for x, y in eye_centres(C):
        out.append(f'<rect x="{f(x - 14)}" y="{f(y - 11)}" width="28" height="22" rx="7" fill="#cfe6ff" '
                   f'fill-opacity="0.18" stroke="{INK}" stroke-width="2.6"/>')
    (x1, y1), (x2, y2) = eye_centres(C)
    out.append(stroke_path(f"M{f(x1 + 14)},{f(y1 - 3)} Q{f((x1 + x2) / 2)},{f(y1 - 7)} {f(x2 - 14)},{f(y2 - 3)}", w=2.4))
    out.append(line(x1 - 14, y1 - 4, -44, y1 - 6, w=2.4))
    out.append(stroke_path(f"M{f(x1 - 10)},{f(y1 - 7)} l5,-2", color="#ffffff", w=1.6))
    out.append(stroke_path(f"M{f(x2 - 10)},{f(y2 - 7)} l5,-2", color="#ffffff", w=1.6))
    return "\n".join(out)


# ---------------------------------------------------------------- hair (head coordinates)

def cap_bangs(bottom, top=-66, yl=2, yr=2):
    """A hair cap over the skull whose lower edge follows the bottom points (right to left)."""
    d = (f"M-49,{f(yl)} C-53,{f(top + 22)} -28,{f(top)} 0,{f(top)} C28,{f(top)} 53,{f(top + 22)} 49,{f(yr)} ")
    d += " ".join(f"L{f(x)},{f(y)}" for x, y in bottom) + " Z"
    return d


def hair_parts(C, pose):
    """(back, front, over) hair and headgear of the character, in head coordinates."""
    h, hs = C["hair"], C["hair_sh"]
    style = C["hair_style"]
    back, front, over = [], [], []
    if style == "spiky":
        p = []
        n = 13
        for i in range(n * 2 + 1):
            a = math.radians(160 + i * 220.0 / (n * 2))
            r = 66 if i % 2 else 52
            p.append((-2 + r * math.cos(a), -6 + r * math.sin(a)))
        p += [(44, 30), (-46, 30)]
        back.append(poly(p, h))
        back.append(poly([(x * 0.8 - 1, y * 0.8 - 4) for x, y in p[:-2]] + [(30, 10), (-34, 10)], hs,
                         stroke=None, extra='opacity="0.35"'))
        bottom = [(48, 4), (44, -14), (38, -2), (30, -22), (20, -6), (12, -26), (2, -8), (-8, -28), (-16, -10),
                  (-26, -28), (-34, -8), (-42, -22), (-48, 2)]
        front.append(P(cap_bangs(bottom, top=-62), h))
        front.append(stroke_path("M-30,-50 Q-10,-60 18,-54", color="#ffffff", w=3, extra='opacity="0.5"'))
        if C.get("headband"):
            over.append(P("M-48,-30 Q0,-50 48,-30 L48,-18 Q0,-38 -48,-18 Z", "#e0302a"))
            over.append(P("M-47,-26 L-74,-44 L-66,-24 Z", "#e0302a"))
            over.append(P("M-47,-22 L-80,-20 L-66,-8 Z", "#c02020"))
            over.append(f'<polygon points="{star(2, -34, 6, 2.6)}" fill="#ffd23f" stroke="{INK}" stroke-width="1.5"/>')
    elif style == "girl":
        # shoulder-length hair that flips out at the ends, long side locks framing the face
        back.append(P("M-50,-10 C-56,-52 -30,-72 0,-72 C30,-72 56,-52 52,-10 C54,18 56,42 66,62 "
                      "C56,67 47,63 43,57 C40,65 32,69 24,64 L-24,64 C-32,69 -40,65 -43,57 C-47,63 -56,67 -66,62 "
                      "C-56,42 -54,18 -50,-10 Z", h))
        back.append(P("M-38,22 C-38,42 -34,54 -22,60 L22,60 C34,54 38,42 38,22 Z", hs, stroke=None,
                      extra='opacity="0.6"'))
        tips = [(49, 6), (38, -7), (26, -11), (12, -15), (-4, -19), (-20, -13), (-34, -7), (-49, 6)]
        valleys = [(44, -22), (32, -26), (19, -30), (4, -34), (-12, -32), (-28, -26), (-42, -16)]
        d = "M-49,8 C-54,-42 -28,-66 0,-66 C28,-66 54,-42 49,8"
        for (x1, y1), (mx, vy), (x2, y2) in zip(tips, valleys, tips[1:]):
            d += (f" Q{f(x1 - (x1 - mx) * 0.15)},{f(vy + 10)} {f(mx)},{f(vy)}"
                  f" Q{f(x2 + (mx - x2) * 0.1)},{f(vy + 12)} {f(x2)},{f(y2)}")
        front.append(P(d + " Z", h))
        for sx in (-1, 1):
            front.append(P(f"M{sx * 37},-22 C{sx * 49},2 {sx * 51},32 {sx * 45},60 C{sx * 42},48 {sx * 38},38 "
                           f"{sx * 33},30 C{sx * 36},12 {sx * 36},-4 {sx * 31},-16 Z", h, sw=2.6))
        front.append(stroke_path("M-30,-50 Q-8,-60 20,-54", color="#ffffff", w=3, extra='opacity="0.55"'))
        front.append(stroke_path("M-4,-34 Q-2,-46 6,-58", color=hs, w=2, extra='opacity="0.7"'))
        # a hair clip shaped like a quaver: she hums all day
        front.append(note_sym(30, -34, 13, C.get("clip", "#ffb35c")))
        if C.get("phones") == "head":
            band = "M-50,-6 C-58,-60 -28,-82 0,-82 C28,-82 58,-60 50,-6"
            over.append(stroke_path(band, color=INK, w=12))
            over.append(stroke_path(band, color="#3a3a44", w=7))
            over.append(stroke_path("M-36,-62 C-22,-74 -8,-77 6,-77", color=C["accent"], w=2.4, extra='opacity="0.9"'))
            for sx in (-1, 1):
                over.append(ell(sx * 50, 8, 12, 17, "#3a3a44"))
                over.append(ell(sx * 50 + sx * 2, 8, 6.5, 11, C["accent"], sw=2))
                over.append(ell(sx * 50 + sx * 1, 3, 2, 3.5, "#ffffff", stroke=None, extra='opacity="0.7"'))
        if C.get("headband"):
            over.append(P("M-48,-30 Q0,-50 48,-30 L48,-18 Q0,-38 -48,-18 Z", "#e0302a"))
            over.append(P("M-47,-26 L-74,-44 L-66,-24 Z", "#e0302a"))
            over.append(P("M-47,-22 L-80,-20 L-66,-8 Z", "#c02020"))
            over.append(f'<polygon points="{star(2, -34, 6, 2.6)}" fill="#ffd23f" stroke="{INK}" stroke-width="1.5"/>')
    elif style == "beanie":
        back.append(ell(0, -6, 52, 50, h))
        back.append(poly([(-50, -10), (-56, 18), (-46, 12), (-50, 30), (-38, 16), (38, 16), (50, 30), (46, 12),
                          (56, 18), (50, -10)], h))
        bottom = [(46, -8), (40, -2), (34, -12), (24, -4), (14, -14), (4, -4), (-6, -14), (-16, -4), (-26, -14),
                  (-36, -2), (-46, -8)]
        front.append(P(cap_bangs(bottom, top=-50, yl=-8, yr=-8), h))
        cream, brown = "#f4e2c4", "#6a4028"
        over.append(poly([(-46, -52), (-50, -88), (-18, -72)], cream))
        over.append(poly([(-43, -58), (-46, -80), (-26, -70)], "#ffb3b3", stroke=None))
        over.append(poly([(12, -74), (42, -90), (46, -56)], cream))
        over.append(poly([(20, -72), (39, -82), (41, -62)], "#ffb3b3", stroke=None))
        over.append(P("M-54,-20 C-56,-60 -30,-78 0,-78 C30,-78 56,-60 54,-20 Z", cream))
        over.append(P("M-30,-66 C-20,-72 0,-74 14,-72", cream, stroke="#ffffff", sw=3, extra='opacity="0.7"'))
        over.append('<rect x="-57" y="-32" width="114" height="18" rx="8" fill="%s" stroke="%s" stroke-width="3"/>'
                    % (brown, INK))
        for i in range(-48, 52, 9):
            over.append(line(i, -29, i, -17, color="#4a2a18", w=1.4))
    elif style == "ponytail":
        back.append(P("M-10,-60 C-52,-94 -108,-78 -110,-34 C-112,8 -94,44 -72,76 C-86,34 -84,-6 -64,-28 "
                      "C-52,-40 -34,-46 -22,-44 Z", h))
        back.append(stroke_path("M-30,-62 C-70,-86 -100,-60 -98,-24", color="#ffffff", w=2.4, extra='opacity="0.3"'))
        back.append(P("M-50,12 C-56,-48 -22,-66 4,-64 C40,-62 56,-42 50,12 L44,30 L-46,30 Z", h))
        back.append(ell(-26, -56, 8, 10, C["accent"], extra='transform="rotate(-30 -26 -56)"'))
        bottom = [(48, 6), (46, -10), (36, -18), (24, -14), (12, -22), (0, -18), (-14, -28), (-28, -26),
                  (-40, -18), (-48, 4)]
        front.append(P(cap_bangs(bottom, top=-64), h))
        front.append(P("M-49,-4 C-54,14 -52,30 -46,42 C-44,28 -42,12 -40,-2 Z", h))
        front.append(stroke_path("M-28,-50 Q-6,-60 22,-52", color="#ffffff", w=2.4, extra='opacity="0.35"'))
    elif style == "bald":
        front.append(P("M-43,-20 C-50,-10 -50,4 -45,10 L-40,-6 Z", h, sw=2))
        front.append(P("M43,-20 C50,-10 50,4 45,10 L40,-6 Z", h, sw=2))
        front.append(ell(-16, -42, 12, 5, "#ffffff", stroke=None, extra='opacity="0.5" transform="rotate(-20 -16 -42)"'))
        over.append(P("M-47,-30 Q0,-46 47,-30 L46,-15 Q0,-31 -46,-15 Z", "#ffffff"))
        over.append(stroke_path("M-47,-23 Q0,-38 47,-23", color=C["accent"], w=3))
        over.append(P("M-46,-26 L-72,-40 L-64,-20 Z", "#ffffff", sw=2.6))
        over.append(P("M-46,-20 L-74,-14 L-60,-4 Z", "#ffffff", sw=2.6))
        over.append(ell(-48, -22, 7, 8, "#ffffff", sw=2.6))
    elif style == "long":
        back.append(P("M0,-66 C40,-66 60,-40 60,0 C62,60 70,120 76,180 L-76,180 C-70,120 -62,60 -60,0 "
                      "C-60,-40 -40,-66 0,-66 Z", h))
        back.append(P("M-40,40 C-46,90 -50,130 -52,180 L-36,180 C-36,130 -34,90 -30,40 Z", hs, stroke=None,
                      extra='opacity="0.5"'))
        back.append(P("M40,40 C46,90 50,130 52,180 L36,180 C36,130 34,90 30,40 Z", hs, stroke=None,
                      extra='opacity="0.5"'))
        bottom = [(48, 10), (46, -14), (34, -17), (22, -14), (10, -18), (-2, -14), (-14, -18), (-26, -14),
                  (-38, -17), (-46, -14), (-48, 10)]
        front.append(P(cap_bangs(bottom, top=-66), h))
        front.append(P("M-48,-8 C-56,30 -58,74 -52,116 L-38,110 C-44,72 -44,30 -40,0 Z", h))
        front.append(P("M46,-4 C52,30 54,70 50,104 L40,100 C44,68 42,30 40,4 Z", h))
        front.append(stroke_path("M-30,-52 Q-4,-62 24,-54", color="#ffffff", w=3, extra='opacity="0.7"'))
        over.append(star_sym(32, -46, 16, C["accent2"]))
        over.append(star_sym(44, -30, 12, C["accent2"]))
    elif style == "cap":
        back.append(poly([(-46, -30), (-62, -22), (-50, -14), (-64, -2), (-50, 2), (-58, 18), (-44, 16),
                          (44, 16), (54, 6), (46, -2), (52, -18), (44, -30)], h))
        front.append(poly([(-47, -24), (-50, 6), (-42, -4), (-40, -22)], h, sw=2))
        front.append(poly([(46, -24), (49, 4), (41, -6), (40, -22)], h, sw=2))
        lime, dark = C["accent"], "#5a8a14"
        over.append(P("M-46,-34 Q-86,-42 -100,-28 Q-88,-16 -50,-22 Z", dark))
        over.append(P("M-52,-22 C-54,-62 -26,-74 2,-74 C30,-74 54,-62 52,-22 Q0,-36 -52,-22 Z", lime))
        over.append(stroke_path("M2,-74 Q-4,-50 -6,-30", color=dark, w=2))
        over.append(stroke_path("M2,-74 Q26,-54 30,-30", color=dark, w=2))
        over.append(ell(2, -74, 5, 3, dark, sw=2))
        over.append(P("M6,-27 Q16,-46 30,-28 Z", INK, sw=2))
        over.append(poly([(8, -24), (10, -40), (16, -31), (22, -44), (26, -30), (30, -36), (30, -22)], h, sw=2))
        over.append(stroke_path("M-34,-60 Q-14,-70 10,-68", color="#ffffff", w=3, extra='opacity="0.5"'))
    elif style == "bob":
        back.append(P("M-54,-8 C-58,-60 58,-60 54,-8 L57,40 Q44,52 30,44 L-30,44 Q-44,52 -57,40 Z", h))
        bottom = [(50, 32), (48, -6), (40, -20), (26, -14), (12, -22), (-4, -18), (-18, -26), (-34, -18),
                  (-46, -4), (-50, 32)]
        front.append(P(cap_bangs(bottom, top=-64, yl=32, yr=32), h))
        front.append(stroke_path("M-32,-46 Q-8,-56 20,-48", color="#ffffff", w=2.4, extra='opacity="0.3"'))
        g, dg = C["accent"], "#1f5a3c"
        over.append(P("M-46,-36 L-56,-70 Q0,-86 56,-70 L46,-36 Z", g))
        over.append(P("M-46,-36 L46,-36 L47,-46 L-47,-46 Z", dg, sw=2.4))
        over.append(line(-46, -41, 46, -41, color=C["accent2"], w=2))
        over.append(ell(0, -58, 7, 6, C["accent2"], sw=2))
        over.append(P("M-7,-58 L-18,-62 L-16,-56 Z M7,-58 L18,-62 L16,-56 Z", C["accent2"], sw=1.5))
        over.append(P("M-44,-36 Q6,-26 62,-34 Q44,-18 -36,-28 Z", INK, sw=2))
    elif style == "slick":
        p = [(40, -24), (38, -50), (20, -66), (-8, -72), (-40, -72), (-92, -84), (-60, -60), (-98, -50),
             (-62, -40), (-94, -20), (-58, -16), (-76, 6), (-48, 6), (-44, 24), (-30, 10), (30, 10)]
        back.append(poly(p, h))
        back.append(poly([(-40, -62), (-80, -76), (-56, -58)], "#ffffff", stroke=None, extra='opacity="0.35"'))
        bottom = [(44, -18), (40, -36), (26, -44), (8, -46), (-10, -44), (-28, -40), (-40, -30), (-46, -10)]
        front.append(P(cap_bangs(bottom, top=-66, yl=-10, yr=-18), h))
        front.append(P("M14,-44 C26,-30 24,-12 14,-2 C16,-20 12,-32 4,-42 Z", h, sw=2.4))
        front.append(stroke_path("M-30,-54 Q-4,-64 26,-56", color="#fff6c0", w=3, extra='opacity="0.8"'))
    elif style == "hood":
        back.append(P("M-66,70 C-76,-40 -44,-88 0,-88 C44,-88 76,-40 66,70 Z", C["cloth"]))
        back.append(P("M-54,60 C-62,-30 -36,-72 0,-72 C36,-72 62,-30 54,60 Z", C["cloth_sh"], stroke=None))
        bottom = [(44, -6), (40, -18), (30, -6), (24, -22), (12, -8), (4, -24), (-8, -6), (-16, -22), (-28, -8),
                  (-36, -20), (-46, -4)]
        front.append(P(cap_bangs(bottom, top=-62, yl=-4, yr=-6), h))
        rim = "M-52,56 C-60,-30 -36,-70 0,-70 C36,-70 60,-30 52,56"
        over.append(stroke_path(rim, color=INK, w=20))
        over.append(stroke_path(rim, color=C["cloth"], w=14))
        over.append(f'<rect x="-56" y="-44" width="15" height="15" fill="{C["accent2"]}" stroke="{INK}" '
                    'stroke-width="1.6" transform="rotate(-18 -48 -36)"/>')
        over.append(f'<rect x="30" y="-62" width="15" height="15" fill="{C["accent"]}" stroke="{INK}" '
                    'stroke-width="1.6" transform="rotate(14 38 -54)"/>')
    return "\n".join(back), "\n".join(front), "\n".join(over)


# ---------------------------------------------------------------- body (body coordinates)

def torso_path(W):
    return (f"M{CX - 16},158 C{CX - W * 0.6},159 {CX - W},165 {CX - W - 4},196 L{CX - W - 12},276 "
            f"L{CX + W + 12},276 L{CX + W + 4},196 C{CX + W},165 {CX + W * 0.6},159 {CX + 16},158 Z")


def shoulders(C):
    W = C["W"]
    return (CX - W + 8, 186), (CX + W - 8, 186)


def body_back(C, pose):
    """Things behind the whole figure: capes, the crown keyboard, the bug net, hoods."""
    W = C["W"]
    out = []
    t = C["torso"]
    if t == "royal":
        out.append(P(f"M{CX - W + 4},170 L{CX - W - 56},276 L{CX + W + 56},276 L{CX + W - 4},170 Z", "#0e0e14"))
        out.append(P(f"M{CX - W},176 L{CX - W - 44},276 L{CX - W - 30},276 L{CX - W + 8},184 Z", C["accent2"],
                     stroke=None))
        # the crown-shaped keyboard worn on the back
        by = 84
        pts_ = [(CX - 112, by + 30), (CX - 118, by - 30), (CX - 80, by - 4), (CX - 58, by - 56), (CX - 30, by - 8),
                (CX, by - 70), (CX + 30, by - 8), (CX + 58, by - 56), (CX + 80, by - 4), (CX + 118, by - 30),
                (CX + 112, by + 30)]
        out.append(poly(pts_, C["accent"]))
        out.append(poly([(x, y + 6) for x, y in pts_[1:-1]] + [(CX + 100, by + 16), (CX - 100, by + 16)],
                        "#c89010", stroke=None, extra='opacity="0.5"'))
        for x, y in [pts_[1], pts_[3], pts_[5], pts_[7], pts_[9]]:
            out.append(ell(x, y, 6, 6, C["accent2"], sw=2))
        out.append(f'<rect x="{CX - 114}" y="{by + 8}" width="228" height="30" rx="5" fill="#1b1b22" '
                   f'stroke="{INK}" stroke-width="3"/>')
        for i in range(11):
            x = CX - 108 + i * 20.5
            out.append(f'<rect x="{f(x)}" y="{by + 12}" width="17" height="11" rx="2" fill="#f6e6b0"/>')
            out.append(f'<rect x="{f(x + 4)}" y="{by + 25}" width="17" height="10" rx="2" fill="#f6e6b0" '
                       'opacity="0.85"/>' if i < 10 else "")
    if t == "coat" and not pose_plan(C, pose).get("net_in_hand"):
        x0, y0, x1, y1 = CX - W - 38, 276, CX - W - 4, 52
        out.append(line(x0, y0, x1, y1, color=INK, w=9))
        out.append(line(x0, y0, x1, y1, color="#c8a060", w=5))
        out.append(P(f"M{x1 - 30},{y1 - 12} C{x1 - 40},{y1 + 40} {x1 + 10},{y1 + 50} {x1 + 28},{y1 - 4} Z",
                     "#ffffff", extra='fill-opacity="0.55"'))
        for k in range(1, 5):
            out.append(stroke_path(f"M{x1 - 30 + k * 11},{y1 - 10} Q{x1 - 20 + k * 8},{y1 + 20} "
                                   f"{x1 - 14 + k * 5},{y1 + 36}", color="#888", w=1))
        out.append(ell(x1, y1 - 8, 30, 12, "none", stroke=C["accent"], sw=3.5))
        out.append(ell(x1, y1 - 8, 30, 12, "none", sw=1.2))
    if t in ("hoodie", "sailor"):
        out.append(ell(CX, 166, W * 0.78, 20, C["cloth_sh"]))
    if t == "uniform":
        pass
    return "\n".join(out)


def torso(C, pose):
    W = C["W"]
    cl, cs, ac = C["cloth"], C["cloth_sh"], C["accent"]
    t = C["torso"]
    out = [P(torso_path(W), cl)]
    # soft shading on the back side
    out.append(P(f"M{CX - W - 4},196 L{CX - W - 12},276 L{CX - W * 0.35},276 C{CX - W * 0.6},230 "
                 f"{CX - W * 0.7},200 {CX - W * 0.5},166 C{CX - W * 0.8},168 {CX - W},175 {CX - W - 4},196 Z",
                 cs, stroke=None, extra='opacity="0.55"'))
    if t == "hoodie":
        out.append(stroke_path(f"M{CX + 8},168 L{CX + 10},276", color=cs, w=3))
        out.append(P(f"M{CX - 30},240 L{CX + 46},240 L{CX + 54},276 L{CX - 38},276 Z", cs, sw=2.4,
                     extra='fill-opacity="0.6"'))
        for x0, x1 in ((CX - 8, CX - 10), (CX + 22, CX + 24)):
            out.append(line(x0, 166, x1, 204, color="#ffffff", w=2.5))
            out.append(f'<rect x="{x1 - 2.5}" y="203" width="5" height="8" rx="2" fill="{ac}" stroke="{INK}" '
                       'stroke-width="1.4"/>')
        # headphones resting round the neck
        out.append(stroke_path(f"M{CX - 38},166 Q{CX + 4},196 {CX + 44},166", color=INK, w=9))
        out.append(stroke_path(f"M{CX - 38},166 Q{CX + 4},196 {CX + 44},166", color="#3a3a44", w=5))
        for x in (CX - 38, CX + 44):
            out.append(ell(x, 163, 13, 16, "#3a3a44"))
            out.append(ell(x, 163, 8, 11, ac, sw=2))
    elif t == "sailor":
        # her school's sailor blouse under an open zip hoodie
        out.append(P(f"M{CX - 15},160 L{CX + 19},160 L{CX + 24},276 L{CX - 19},276 Z", "#ffffff", sw=2.4))
        out.append(stroke_path(f"M{CX - 15},196 L{CX - 19},276", color=cs, w=5))
        out.append(stroke_path(f"M{CX + 19},196 L{CX + 24},276", color=cs, w=5))
        for x0, x1 in ((CX - 22, CX - 27), (CX + 28, CX + 33)):
            out.append(line(x0, 172, x1, 214, color="#ffffff", w=2.5))
            out.append(f'<rect x="{x1 - 2.5}" y="213" width="5" height="8" rx="2" fill="{ac}" stroke="{INK}" '
                       'stroke-width="1.4"/>')
        # the sailor collar, teal with a white stripe, and the ribbon
        out.append(P(f"M{CX - 18},158 L{CX - 40},171 L{CX + 2},214 L{CX + 44},171 L{CX + 22},158 L{CX + 2},194 Z",
                     ac, sw=2.4))
        out.append(stroke_path(f"M{CX - 31},170 L{CX + 2},205 L{CX + 35},170", color="#ffffff", w=2.2))
        rx, ry = CX + 2, 208
        rib = C.get("ribbon", "#e8465a")
        out.append(P(f"M{rx - 3},{ry} L{rx - 9},{ry + 24} L{rx - 2},{ry + 19} L{rx + 3},{ry + 25} L{rx + 4},{ry} Z", rib, sw=2))
        out.append(P(f"M{rx},{ry} L{rx - 17},{ry - 9} L{rx - 15},{ry + 9} Z M{rx},{ry} L{rx + 17},{ry - 9} "
                     f"L{rx + 15},{ry + 9} Z", rib, sw=2.2))
        out.append(ell(rx, ry, 4.5, 4, "#c8303f", sw=2))
        out.append(P(f"M{CX - 40},246 L{CX - 19},246 L{CX - 18},276 L{CX - 44},276 Z", cs, sw=2.2,
                     extra='fill-opacity="0.55"'))
        if C.get("phones") != "head":
            out.append(stroke_path(f"M{CX - 36},166 Q{CX + 4},196 {CX + 42},166", color=INK, w=9))
            out.append(stroke_path(f"M{CX - 36},166 Q{CX + 4},196 {CX + 42},166", color="#3a3a44", w=5))
            for x in (CX - 36, CX + 42):
                out.append(ell(x, 163, 13, 16, "#3a3a44"))
                out.append(ell(x, 163, 8, 11, ac, sw=2))
    elif t == "apron":
        out.append(P(f"M{CX - 20},158 L{CX + 4},178 L{CX + 26},158 Z", "#fff3dc", sw=2.4))
        out.append(ell(CX + 4, 180, 5, 5, "#ffd23f", sw=2))
        out.append(line(CX - W * 0.55, 200, CX - 28, 160, color="#e8d2ac", w=5))
        out.append(line(CX + W * 0.6, 200, CX + 36, 160, color="#e8d2ac", w=5))
        out.append(P(f"M{CX - W * 0.62},198 L{CX + W * 0.68},198 L{CX + W * 0.8},276 L{CX - W * 0.76},276 Z",
                     C["accent"]))
        out.append(P(f"M{CX - 18},226 L{CX + 30},226 L{CX + 30},256 Q{CX + 6},262 {CX - 18},256 Z", "#f0dcb8",
                     sw=2.2))
        out.append(paw_sym(CX + 6, 242, 13, C["accent2"]))
    elif t == "blazer":
        out.append(poly([(CX - 16, 158), (CX + 18, 158), (CX + 4, 222)], "#ffffff", sw=2.4))
        out.append(poly([(CX - 16, 158), (CX - 30, 168), (CX - 6, 236), (CX + 4, 222)], cs, sw=2.4))
        out.append(poly([(CX + 18, 158), (CX + 34, 168), (CX + 12, 236), (CX + 4, 222)], cs, sw=2.4))
        out.append(P(f"M{CX + 4},176 L{CX - 14},168 L{CX - 12},186 Z M{CX + 4},176 L{CX + 22},168 L{CX + 20},186 Z",
                     ac, sw=2))
        out.append(ell(CX + 4, 177, 4, 4, ac, sw=2))
        out.append(stroke_path(f"M{CX + W - 8},168 Q{CX + 10},214 {CX - 34},240", color="#3a2a20", w=4))
        out.append(f'<rect x="{CX - 60}" y="232" width="44" height="30" rx="5" fill="#3a3a44" stroke="{INK}" '
                   'stroke-width="2.6"/>')
        out.append(ell(CX - 38, 247, 10, 10, "#8ab0e0", sw=2.4))
        out.append(ell(CX - 38, 247, 4, 4, INK, stroke=None))
        out.append(f'<rect x="{CX - 28}" y="235" width="8" height="5" fill="{ac}"/>')
    elif t == "chef":
        out.append(P(f"M{CX - 24},158 L{CX + 30},158 L{CX + 24},172 L{CX - 18},172 Z", "#ffffff", sw=2.4))
        out.append(poly([(CX - 10, 170), (CX + 18, 170), (CX + 4, 196)], ac, sw=2.4))
        out.append(stroke_path(f"M{CX - 6},182 Q{CX + 18},210 {CX + 16},276", color=cs, w=3))
        for y in (206, 232, 258):
            out.append(ell(CX - 12, y, 4, 4, ac, sw=1.8))
            out.append(ell(CX + 36, y, 4, 4, ac, sw=1.8))
    elif t == "shawl":
        sh = C["accent"]
        out.append(P(f"M{CX - W - 6},184 C{CX - W},166 {CX - 30},160 {CX},160 C{CX + 30},160 {CX + W},166 "
                     f"{CX + W + 6},184 L{CX + W + 2},218 C{CX + 30},214 {CX + 16},222 {CX + 4},240 "
                     f"C{CX - 10},222 {CX - 30},214 {CX - W - 2},218 Z", sh))
        for i in range(14):
            x = CX - W + 4 + i * (2 * W - 8) / 13
            yy = 218 + (22 if abs(x - CX - 4) < 6 else max(0, 22 - abs(x - CX - 4) * 0.5)) - 2
            out.append(line(x, yy - 2, x, yy + 6, color=sh, w=2))
        out.append(P(f"M{CX + 4},196 A9,9 0 1 1 {CX + 4},214 A6,6 0 1 0 {CX + 4},196 Z", C["accent2"], sw=2))
    elif t == "tee":
        out.append(P(f"M{CX - 16},158 Q{CX + 2},176 {CX + 18},158", "none", sw=3))
        for s in (-1, 1):
            x0 = CX + s * (W - 6)
            out.append(stroke_path(f"M{x0},172 L{x0 + s * 10},276", color=ac, w=4))
            out.append(stroke_path(f"M{x0 - s * 8},174 L{x0 + s * 1},276", color=ac, w=3))
        out.append(f'<rect x="{CX - 16}" y="206" width="40" height="24" rx="10" fill="{ac}" stroke="{INK}" '
                   'stroke-width="2.4"/>')
        out.append(line(CX - 8, 218, CX, 218, color=INK, w=2.4) + line(CX - 4, 214, CX - 4, 222, color=INK, w=2.4))
        out.append(ell(CX + 12, 215, 2.4, 2.4, INK, stroke=None) + ell(CX + 17, 221, 2.4, 2.4, INK, stroke=None))
    elif t == "uniform":
        out.append(poly([(CX - 16, 158), (CX + 18, 158), (CX + 4, 210)], "#ffffff", sw=2.4))
        out.append(poly([(CX - 2, 170), (CX + 10, 170), (CX + 8, 206), (CX + 4, 212), (CX, 206)], ac, sw=2))
        out.append(poly([(CX - 16, 158), (CX - 30, 170), (CX - 4, 240), (CX + 4, 212)], cs, sw=2.4))
        out.append(poly([(CX + 18, 158), (CX + 34, 170), (CX + 12, 240), (CX + 4, 212)], cs, sw=2.4))
        for y in (226, 254):
            out.append(ell(CX + 2, y, 4, 4, C["accent2"], sw=1.8))
        for s in (-1, 1):
            x = CX + s * (W - 12)
            out.append(P(f"M{x - 14},{170 - (2 if s > 0 else 0)} L{x + 14},{170 - (2 if s < 0 else 0)} "
                         f"L{x + 12},178 L{x - 12},178 Z", C["accent2"], sw=2))
        out.append(f'<rect x="{CX + 24}" y="196" width="22" height="8" rx="2" fill="{C["accent2"]}" '
                   f'stroke="{INK}" stroke-width="1.6"/>')
    elif t == "royal":
        out.append(P(f"M{CX - 34},150 L{CX - 48},120 L{CX - 16},158 Z", C["accent2"], sw=2.4))
        out.append(P(f"M{CX + 38},150 L{CX + 54},120 L{CX + 20},158 Z", C["accent2"], sw=2.4))
        out.append(poly([(CX - 16, 158), (CX + 18, 158), (CX + 4, 204)], "#f6eedc", sw=2.4))
        out.append(stroke_path(f"M{CX - 16},158 L{CX + 4},204 L{CX + 18},158", color=C["accent"], w=4))
        out.append(stroke_path(f"M{CX + 4},204 L{CX + 6},276", color=C["accent"], w=4))
        for y in (220, 244, 268):
            out.append(ell(CX - 8, y, 3.5, 3.5, C["accent"], sw=1.6) + ell(CX + 20, y, 3.5, 3.5, C["accent"], sw=1.6))
        for s in (-1, 1):
            x = CX + s * (W - 10)
            out.append(P(f"M{x - 16},172 L{x + 16},172 L{x + 14},182 L{x - 14},182 Z", C["accent"], sw=2))
            for k in range(5):
                out.append(line(x - 12 + k * 6, 182, x - 12 + k * 6, 190, color=C["accent"], w=2))
        out.append(f'<polygon points="{star(CX - 30, 214, 9, 4)}" fill="{C["accent"]}" stroke="{INK}" '
                   'stroke-width="1.8"/>')
    elif t == "coat":
        out.append(P(f"M{CX - 22},158 L{CX + 4},196 L{CX + 28},158 Z", "#3a3440", sw=2.4))
        out.append(stroke_path(f"M{CX + 4},196 L{CX + 8},276", color=C["cloth_sh"], w=3))
        out.append(stroke_path(f"M{CX - 18},162 Q{CX + 4},214 {CX + 30},162", color=C["accent"], w=3))
        out.append(line(CX + 4, 200, CX + 4, 214, color=C["accent"], w=2))
        out.append(f'<rect x="{CX - 8}" y="212" width="26" height="18" rx="2" fill="#ffffff" stroke="{INK}" '
                   'stroke-width="2"/>')
        out.append(f'<rect x="{CX - 4}" y="216" width="8" height="10" fill="{C["accent"]}"/>')
        out.append(line(CX + 7, 218, CX + 14, 218, color=INK, w=1.4) + line(CX + 7, 223, CX + 12, 223, color=INK, w=1.4))
        notes = [(CX - W + 12, 196, -12, C["accent2"]), (CX - 30, 240, 8, "#6ad0f0"), (CX + 34, 222, -6, C["accent"]),
                 (CX + W - 14, 186, 14, "#b8f070"), (CX + 26, 256, 10, C["accent2"]), (CX - W + 4, 252, -4, C["accent"])]
        for x, y, r, col in notes:
            out.append(f'<g transform="rotate({r} {x} {y})"><rect x="{x - 9}" y="{y - 9}" width="18" height="18" '
                       f'fill="{col}" stroke="{INK}" stroke-width="1.8"/>'
                       f'<line x1="{x - 5}" y1="{y - 2}" x2="{x + 5}" y2="{y - 2}" stroke="{INK}" stroke-width="1" '
                       f'opacity="0.5"/><line x1="{x - 5}" y1="{y + 3}" x2="{x + 3}" y2="{y + 3}" stroke="{INK}" '
                       'stroke-width="1" opacity="0.5"/></g>')
    return "\n".join(out)


def neck(C):
    long_neck = C.get("neck_long")
    nw = C.get("neck_w", 17 if C["W"] >= 72 else 13)
    top = 124 if long_neck else 132
    return (f'<rect x="{CX - nw + 3}" y="{top}" width="{2 * nw}" height="{170 - top}" fill="{C["skin"]}" '
            f'stroke="{INK}" stroke-width="{SW}"/>'
            f'<rect x="{CX - nw + 4.5}" y="{top}" width="{2 * nw - 3}" height="18" fill="{C["skin_sh"]}"/>')


def arm_centre(points, n=20):
    """Points along a smooth arm through shoulder, elbow and hand (Catmull-Rom, ends held)."""
    if len(points) == 2:
        (x0, y0), (x1, y1) = points
        # a straight arm still bows a little, the way a real one does
        nx, ny = -(y1 - y0), x1 - x0
        ln = math.hypot(nx, ny) or 1
        mid = ((x0 + x1) / 2 + nx / ln * 3, (y0 + y1) / 2 + ny / ln * 3)
        points = [(x0, y0), mid, (x1, y1)]
    ps = [points[0]] + list(points) + [points[-1]]
    segs = len(points) - 1
    per = max(2, n // segs)
    out = []
    for i in range(segs):
        p0, p1, p2, p3 = ps[i], ps[i + 1], ps[i + 2], ps[i + 3]
        for k in range(per + (1 if i == segs - 1 else 0)):
            t = k / per
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * (2 * p1[j] + (-p0[j] + p2[j]) * t + (2 * p0[j] - 5 * p1[j] + 4 * p2[j] - p3[j]) * t2
                                    + (-p0[j] + 3 * p1[j] - 3 * p2[j] + p3[j]) * t3) for j in (0, 1)))
    return out


def ribbon(cl, widths, cap_end=True):
    """Outline of a band of varying width along the centre line, with a round end."""
    n = len(cl)
    left, right = [], []
    for i, (x, y) in enumerate(cl):
        ax, ay = cl[max(0, i - 1)]
        bx, by = cl[min(n - 1, i + 1)]
        tx, ty = bx - ax, by - ay
        ln = math.hypot(tx, ty) or 1
        nx, ny = -ty / ln, tx / ln
        w = widths[i] / 2
        left.append((x + nx * w, y + ny * w))
        right.append((x - nx * w, y - ny * w))
    d = "M" + " L".join(f"{f(x)},{f(y)}" for x, y in left)
    w = widths[-1] / 2
    if cap_end:
        d += f" A{f(w)},{f(w)} 0 0 0 {f(right[-1][0])},{f(right[-1][1])}"
    else:
        d += f" L{f(right[-1][0])},{f(right[-1][1])}"
    d += " L" + " L".join(f"{f(x)},{f(y)}" for x, y in reversed(right[:-1]))
    w0 = widths[0] / 2
    d += f" A{f(w0)},{f(w0)} 0 0 0 {f(left[0][0])},{f(left[0][1])} Z"
    return d


def arm_widths(C, n):
    """Shoulder to wrist: full at the shoulder, a little fuller above the elbow, slim at the wrist."""
    k = C.get("arm_k", 1.0) * (1 + (C["W"] - 56) * 0.008)
    out = []
    for i in range(n):
        t = i / (n - 1)
        w = 23 - 4 * t - 4 * t * t + 2.5 * math.sin(math.pi * min(1, t * 1.6))
        out.append(w * k)
    return out


def hand_shape(C, hand, hx, hy, rot=0):
    """The hand at (hx, hy): fist, open (palm out), v, point (index finger ahead), thumb (up), flat."""
    col = "#1e1e24" if C.get("gloves") else C["skin"]
    out = []
    if hand == "v":
        # a V sign: two fingers up from the fist
        for dx, r_ in ((-4, -12), (5, 12)):
            fx0, fy0 = hx + dx, hy - 8
            fx1 = fx0 + 18 * math.sin(math.radians(r_))
            fy1 = fy0 - 18 * math.cos(math.radians(r_))
            out.append(stroke_path(f"M{f(fx0)},{f(fy0)} L{f(fx1)},{f(fy1)}", color=INK, w=10))
            out.append(stroke_path(f"M{f(fx0)},{f(fy0)} L{f(fx1)},{f(fy1)}", color=col, w=5.5))
        hand = "fist"
    if hand == "point":
        out.append(stroke_path(f"M{f(hx + 4)},{f(hy - 6)} L{f(hx + 26)},{f(hy - 8)}", color=INK, w=10))
        out.append(stroke_path(f"M{f(hx + 4)},{f(hy - 6)} L{f(hx + 26)},{f(hy - 8)}", color=col, w=5.5))
        hand = "fist"
    if hand == "thumb":
        # thumbs up: the fist seen from the side, fingers curled in rows, the thumb on top at the back edge
        out.append(stroke_path(f"M{f(hx - 7)},{f(hy - 8)} L{f(hx - 11)},{f(hy - 25)}", color=INK, w=13))
        out.append(stroke_path(f"M{f(hx - 7)},{f(hy - 8)} L{f(hx - 11)},{f(hy - 25)}", color=col, w=8))
        out.append(f'<rect x="{f(hx - 13)}" y="{f(hy - 12)}" width="26" height="26" rx="9" fill="{col}" '
                   f'stroke="{INK}" stroke-width="{SW}"/>')
        for k in range(3):
            yy = hy - 5 + k * 6.5
            out.append(stroke_path(f"M{f(hx - 1)},{f(yy)} L{f(hx + 12)},{f(yy)}", w=1.8))
        hand = "done"
    if hand == "fist":
        out.append(f'<rect x="{f(hx - 13)}" y="{f(hy - 12)}" width="26" height="24" rx="9" fill="{col}" '
                   f'stroke="{INK}" stroke-width="{SW}"/>')
        out.append(stroke_path(f"M{f(hx - 6)},{f(hy - 12)} L{f(hx - 6)},{f(hy - 2)} M{f(hx + 2)},{f(hy - 12)} "
                               f"L{f(hx + 2)},{f(hy - 2)}", w=1.8))
    elif hand == "done":
        pass
    elif hand == "flat":
        # fingers together, the hand straight (a salute, a hand on the hip)
        out.append(P(f"M{f(hx - 10)},{f(hy - 8)} L{f(hx + 16)},{f(hy - 10)} Q{f(hx + 22)},{f(hy - 4)} {f(hx + 16)},{f(hy + 2)} "
                     f"L{f(hx - 10)},{f(hy + 8)} Z", col))
        out.append(stroke_path(f"M{f(hx - 2)},{f(hy - 3)} L{f(hx + 14)},{f(hy - 4)}", w=1.4))
    else:
        # an open hand, palm out: a mitten with the thumb to the side
        out.append(P(f"M{f(hx - 11)},{f(hy + 6)} C{f(hx - 13)},{f(hy - 6)} {f(hx - 10)},{f(hy - 19)} {f(hx)},{f(hy - 20)} "
                     f"C{f(hx + 10)},{f(hy - 19)} {f(hx + 13)},{f(hy - 6)} {f(hx + 11)},{f(hy + 6)} "
                     f"C{f(hx + 8)},{f(hy + 13)} {f(hx - 8)},{f(hy + 13)} {f(hx - 11)},{f(hy + 6)} Z", col))
        out.append(ell(hx - 13, hy + 1, 5, 8, col, extra=f'transform="rotate(-30 {f(hx - 13)} {f(hy + 1)})"'))
        out.append(stroke_path(f"M{f(hx - 4)},{f(hy - 18)} L{f(hx - 4)},{f(hy - 8)} M{f(hx + 4)},{f(hy - 18)} "
                               f"L{f(hx + 4)},{f(hy - 8)}", w=1.6))
    if C.get("gloves"):
        out.append(ell(hx, hy, 5, 4, C["accent"], stroke=None))
    body = "\n".join(out)
    if rot:
        body = f'<g transform="rotate({f(rot)} {f(hx)} {f(hy)})">{body}</g>'
    return body


def arm(C, points, front=True, hand="open", holding="", hand_rot=0):
    """An arm through shoulder, elbow and hand: a tapering sleeve that bends round the elbow, the
    forearm bare where the sleeve ends, and the hand at the end; `holding` is drawn in the hand,
    between the arm and the fingers."""
    sleeve = C.get("sleeve_col", C["cloth"])
    cl = arm_centre(points)
    n = len(cl)
    widths = arm_widths(C, n)
    cut = C.get("sleeve", 0.9)
    out = []
    # the bare forearm under the sleeve's end
    k0 = max(0, int(cut * (n - 1)) - 2)
    out.append(P(ribbon(cl[k0:], [w * 0.86 for w in widths[k0:]]), C["skin"]))
    k1 = max(2, int(round(cut * (n - 1))))
    sw_ = [w * (1.0 + 0.14 * (i / k1) ** 3) for i, w in enumerate(widths[:k1 + 1])]
    out.append(P(ribbon(cl[:k1 + 1], sw_, cap_end=False), sleeve))
    # shading along the underside gives the sleeve its roundness
    shade = [(x, y) for x, y in cl[1:k1]]
    if len(shade) >= 2:
        sh_line = []
        for i, (x, y) in enumerate(shade):
            ax, ay = cl[i]
            bx, by = cl[i + 2]
            tx, ty = bx - ax, by - ay
            ln = math.hypot(tx, ty) or 1
            w = sw_[i + 1] * 0.24
            sh_line.append((x + ty / ln * w, y - tx / ln * w))
        out.append(stroke_path(poly_path(sh_line, closed=False), color=C["cloth_sh"], w=widths[0] * 0.28,
                               extra='opacity="0.55"'))
    # the cuff
    (ax, ay), (bx, by) = cl[k1 - 1], cl[k1]
    tx, ty = bx - ax, by - ay
    ln = math.hypot(tx, ty) or 1
    w = sw_[-1] / 2 - 1.5
    cx_, cy_ = bx - tx / ln * 3, by - ty / ln * 3
    out.append(line(cx_ + ty / ln * w, cy_ - tx / ln * w, cx_ - ty / ln * w, cy_ + tx / ln * w,
                    color=C.get("cuff", C["cloth_sh"]), w=3))
    if holding:
        out.append(holding)
    hx, hy = points[-1]
    out.append(hand_shape(C, hand, hx, hy, hand_rot))
    return "\n".join(out)


def arms(C, pose):
    """(behind the torso, in front of the torso) for the pose."""
    W = C["W"]
    (bx, by), (fx, fy) = shoulders(C)
    kind = pose_plan(C, pose)["arms"]
    if callable(kind):
        behind, front = kind(C, (bx, by), (fx, fy))
        return "\n".join(behind), "\n".join(front)
    behind, front = [], []
    hang_b = [(bx, by), (bx - 12, by + 50), (bx - 10, by + 100)]
    hang_f = [(fx, fy), (fx + 12, fy + 50), (fx + 10, fy + 100)]
    prop = C.get("stand_prop") if kind == "rest" else None
    if prop == "crossed":
        # arms folded across the chest
        behind.append(arm(C, [(bx, by), (bx - 6, by + 34)]) + arm(C, [(fx, fy), (fx + 6, fy + 38)]))
        front.append(arm(C, [(bx - 6, by + 34), (CX + 26, by + 22)], hand="fist"))
        front.append(arm(C, [(fx + 6, fy + 38), (CX - 22, by + 30)], hand="fist"))
    elif prop:
        behind.append(arm(C, hang_b))
        hx, hy = CX + 22, by + 44
        front.append(arm(C, [(fx, fy), (fx + 16, fy + 52), (hx, hy)],
                         hand="fist" if prop in ("fist", "point", "can", "cup") else "open"))
        front.append(stand_prop(C, prop, hx, hy))
    elif kind in ("rest", "hang"):
        behind.append(arm(C, hang_b) + arm(C, hang_f))
    elif kind == "fist" and C.get("win_hand") == "both":
        behind.append(arm(C, [(bx, by), (bx - 34, by - 36), (bx - 30, by - 100)], hand="fist"))
        front.append(arm(C, [(fx, fy), (fx + 34, fy - 36), (fx + 30, fy - 100)], hand="fist"))
    elif kind == "fist":
        behind.append(arm(C, hang_b))
        front.append(arm(C, [(fx, fy), (fx + 34, fy - 36), (fx + 30, fy - 100)], hand=C.get("win_hand", "fist")))
    elif kind == "guard":
        behind.append(arm(C, hang_b))
        front.append(arm(C, [(fx, fy), (fx + 30, fy + 34), (fx + 40, fy - 22)], hand="open"))
    elif kind == "punch":
        behind.append(arm(C, [(bx, by), (bx - 30, by + 30), (bx - 20, by + 74)], hand="fist"))
        front.append(arm(C, [(fx, fy), (fx + 34, fy + 6), (fx + 64, fy - 12)], hand="fist"))
    elif kind == "power":
        behind.append(arm(C, [(bx, by), (bx - 36, by - 24), (bx - 46, by - 76)], hand="open"))
        front.append(arm(C, [(fx, fy), (fx + 36, fy - 24), (fx + 48, fy - 76)], hand="open"))
    return "\n".join(behind), "\n".join(front)


def stand_prop(C, prop, x, y):
    """Something the character holds in the standing picture."""
    if prop == "cup":
        return (f'<path d="M{x - 12},{y - 30} L{x + 12},{y - 30} L{x + 9},{y - 10} L{x - 9},{y - 10} Z" fill="#ffffff" '
                f'stroke="{INK}" stroke-width="2.4"/>'
                f'<path d="M{x + 11},{y - 26} q9,2 0,12" fill="none" stroke="{INK}" stroke-width="2.4"/>'
                f'<ellipse cx="{x}" cy="{y - 30}" rx="12" ry="3" fill="#8a5a3c" stroke="{INK}" stroke-width="1.6"/>'
                + paw_sym(x, y - 20, 7, C["accent2"]).replace(f'stroke="{INK}"', 'stroke="none"')
                + f'<path d="M{x - 4},{y - 36} q-4,-6 0,-12 M{x + 4},{y - 36} q4,-6 0,-12" fill="none" stroke="#ffffff" '
                  'stroke-width="2" opacity="0.8"/>')
    if prop == "notebook":
        return (f'<g transform="rotate(-12 {x} {y})"><rect x="{x - 16}" y="{y - 34}" width="30" height="38" rx="2" '
                f'fill="#fff8dc" stroke="{INK}" stroke-width="2.4"/>'
                f'<rect x="{x - 16}" y="{y - 34}" width="30" height="6" fill="{C["accent"]}" stroke="{INK}" stroke-width="2"/>'
                + "".join(f'<line x1="{x - 11}" y1="{y - 22 + k * 7}" x2="{x + 9}" y2="{y - 22 + k * 7}" '
                          f'stroke="#8a9ad8" stroke-width="1.4"/>' for k in range(3))
                + f'</g><line x1="{x + 16}" y1="{y - 40}" x2="{x + 6}" y2="{y - 8}" stroke="{INK}" stroke-width="5" '
                  'stroke-linecap="round"/>'
                  f'<line x1="{x + 16}" y1="{y - 40}" x2="{x + 6}" y2="{y - 8}" stroke="{C["accent"]}" stroke-width="2.6" '
                  'stroke-linecap="round"/>')
    if prop == "ball":
        gid = "ball" + "".join(f"{ord(c):x}" for c in C["name"])
        return (f'<radialGradient id="{gid}" cx="0.35" cy="0.35" r="0.7"><stop offset="0" stop-color="#ffffff"/>'
                f'<stop offset="0.5" stop-color="{C["aura"]}"/><stop offset="1" stop-color="{C["accent"]}"/></radialGradient>'
                f'<circle cx="{x}" cy="{y - 26}" r="19" fill="url(#{gid})" stroke="{INK}" stroke-width="2.6"/>'
                f'<polygon points="{star(x + 4, y - 28, 6, 2.5)}" fill="#ffffff" opacity="0.9"/>'
                f'<path d="M{x - 14},{y - 8} L{x + 14},{y - 8} L{x + 10},{y + 2} L{x - 10},{y + 2} Z" fill="{C["accent2"]}" '
                f'stroke="{INK}" stroke-width="2"/>')
    if prop == "controller":
        return (f'<rect x="{x - 26}" y="{y - 22}" width="50" height="24" rx="11" fill="#2a2a30" stroke="{INK}" '
                f'stroke-width="2.4"/>'
                f'<path d="M{x - 18},{y - 10} h10 M{x - 13},{y - 15} v10" stroke="{C["accent"]}" stroke-width="2.6"/>'
                f'<circle cx="{x + 10}" cy="{y - 13}" r="3" fill="{C["accent"]}"/>'
                f'<circle cx="{x + 17}" cy="{y - 7}" r="3" fill="#ff3ab0"/>')
    if prop == "point":
        return (f'<path d="M{x + 10},{y - 4} L{x + 30},{y - 12}" stroke="{INK}" stroke-width="9" stroke-linecap="round"/>'
                f'<path d="M{x + 10},{y - 4} L{x + 30},{y - 12}" stroke="{C["skin"]}" stroke-width="4.5" '
                'stroke-linecap="round"/>'
                f'<path d="M{x + 6},{y - 20} l6,-8 M{x + 14},{y - 18} l8,-6" stroke="{C["accent"]}" stroke-width="2.4" '
                'stroke-linecap="round"/>')
    if prop == "can":
        return (f'<rect x="{x - 9}" y="{y - 40}" width="18" height="32" rx="3" fill="{C["accent"]}" stroke="{INK}" '
                f'stroke-width="2.4"/>'
                f'<rect x="{x - 9}" y="{y - 30}" width="18" height="8" fill="{C["accent2"]}"/>'
                f'<path d="M{x - 4},{y - 22} l3,-6 l2,4 l3,-6" fill="none" stroke="{INK}" stroke-width="1.6"/>')
    return ""


def hand_points(C, pose):
    (bx, by), (fx, fy) = shoulders(C)
    return {"power": [(bx - 46, by - 76), (fx + 48, fy - 76)], "punch": [(fx + 64, fy - 12)],
            "fist": [(fx + 30, fy - 100)]}.get(pose_plan(C, pose)["arms"], [])


# ---------------------------------------------------------------- portrait backgrounds

def scene(ctx, C, pose):
    a, b = C["bg"]
    gid = ctx.uid("bg")
    ctx.defs.append(lin_grad(gid, [(0, a), (1, b)]))
    out = [f'<rect width="{W_PIC}" height="{H_PIC}" fill="url(#{gid})"/>']
    kind = C["scene"]
    r = random.Random(kind)
    if kind == "sea":
        out.append(f'<rect y="176" width="{W_PIC}" height="84" fill="#4bb8c8"/>')
        out.append(f'<rect y="176" width="{W_PIC}" height="6" fill="#8ad8e0"/>')
        for i in range(8):
            x, y = r.randint(0, 300), r.randint(190, 250)
            out.append(f'<rect x="{x}" y="{y}" width="{r.randint(14, 40)}" height="2" rx="1" fill="#ffffff" opacity="0.6"/>')
        for cx, cy in [(50, 50), (260, 30)]:
            out.append(f'<g fill="#ffffff" opacity="0.9"><ellipse cx="{cx}" cy="{cy}" rx="34" ry="10"/>'
                       f'<ellipse cx="{cx - 10}" cy="{cy - 7}" rx="16" ry="10"/><ellipse cx="{cx + 10}" cy="{cy - 9}" '
                       'rx="18" ry="12"/></g>')
        out.append('<path d="M0,176 C30,160 60,164 90,176 Z" fill="#6aa08a"/>')
    elif kind == "fire":
        for i in range(7):
            x = i * 52 - 10
            out.append(flame_sym(x, 240, 70 + (i % 3) * 16, "#ff6a3a", inner="#ffc850").replace(
                f'stroke="{INK}"', 'stroke="none"').replace("<g ", '<g opacity="0.55" ', 1))
        out.append(rays(157, 130, 40, 260, 14, 8, "#ffffff", 0.18))
    elif kind == "cafe":
        for i in range(0, W_PIC, 30):
            out.append(f'<rect x="{i}" y="0" width="15" height="260" fill="#ffffff" opacity="0.35"/>')
        out.append(f'<rect x="0" y="196" width="{W_PIC}" height="64" fill="#c98b5a"/>')
        out.append(f'<rect x="0" y="196" width="{W_PIC}" height="8" fill="#a86a3a"/>')
        out.append(f'<rect x="212" y="24" width="80" height="70" rx="35" fill="#bfe6ff" stroke="#8a5a3c" stroke-width="6"/>')
        out.append('<line x1="252" y1="24" x2="252" y2="94" stroke="#8a5a3c" stroke-width="4"/>')
        out.append(paw_sym(40, 40, 22, "#e8c9a4").replace(f'stroke="{INK}"', 'stroke="none"'))
        out.append(paw_sym(80, 120, 16, "#e8c9a4").replace(f'stroke="{INK}"', 'stroke="none"'))
        for x in (30, 60, 240, 268):
            out.append(f'<rect x="{x}" y="182" width="16" height="14" rx="3" fill="#ffffff" stroke="#8a5a3c" stroke-width="2"/>')
    elif kind == "school":
        out.append(f'<rect x="0" y="0" width="{W_PIC}" height="170" fill="#cfe8ff"/>')
        for x in range(-10, W_PIC, 80):
            out.append(f'<rect x="{x}" y="0" width="10" height="170" fill="#f6f2ea"/>')
        out.append(f'<rect x="0" y="80" width="{W_PIC}" height="8" fill="#f6f2ea"/>')
        out.append(f'<rect x="0" y="170" width="{W_PIC}" height="90" fill="#e8e2d2"/>')
        out.append(f'<rect x="0" y="170" width="{W_PIC}" height="10" fill="#b8ae98"/>')
        out.append('<g fill="#ffffff" opacity="0.9"><ellipse cx="60" cy="40" rx="28" ry="9"/>'
                   '<ellipse cx="250" cy="120" rx="24" ry="8"/></g>')
        for x, y, c in [(30, 200, "#ffd23f"), (250, 196, "#8ab0e0"), (276, 214, "#ff9a9a")]:
            out.append(f'<rect x="{x}" y="{y}" width="22" height="26" fill="{c}" opacity="0.8" '
                       f'transform="rotate(-4 {x} {y})"/>')
    elif kind == "ramen":
        out.append(f'<rect x="0" y="0" width="{W_PIC}" height="46" fill="#8a2a22"/>')
        for i in range(5):
            x = i * 64 + 2
            out.append(f'<rect x="{x}" y="0" width="60" height="58" fill="#c8302a" stroke="#5a1a14" stroke-width="2"/>')
            out.append(f'<circle cx="{x + 30}" cy="30" r="12" fill="#ffffff" opacity="0.85"/>')
            out.append(f'<path d="M{x + 22},30 q4,-6 8,0 t8,0" fill="none" stroke="#c8302a" stroke-width="2.5"/>')
        out.append(f'<rect x="0" y="200" width="{W_PIC}" height="60" fill="#a8703a"/>')
        out.append(f'<rect x="0" y="200" width="{W_PIC}" height="7" fill="#d8a060"/>')
        for x in (30, 270):
            out.append(steam_sym(x, 150, 30, "#ffffff").replace(f'stroke="{INK}"', 'stroke="#ffffff" opacity="0.25"'))
    elif kind == "night":
        for i in range(40):
            x, y, s = r.randint(0, W_PIC), r.randint(0, 200), r.choice([1, 1, 1.5, 2])
            out.append(f'<circle cx="{x}" cy="{y}" r="{s}" fill="#ffffff" opacity="{r.choice([0.5, 0.8, 1])}"/>')
        out.append('<path d="M262,40 A26,26 0 1 1 236,74 A20,20 0 1 0 262,40 Z" fill="#fff3b0"/>')
        out.append('<g fill="#1a1238" opacity="0.85"><rect x="20" y="150" width="10" height="110"/>'
                   '<rect x="90" y="150" width="10" height="110"/><rect x="6" y="140" width="110" height="10"/>'
                   '<rect x="14" y="160" width="94" height="7"/></g>')
        out.append(f'<rect x="0" y="230" width="{W_PIC}" height="30" fill="#1a1238" opacity="0.6"/>')
    elif kind == "arcade":
        for i in range(12):
            x = -200 + i * 64
            out.append(f'<line x1="157" y1="150" x2="{x}" y2="260" stroke="{C["accent"]}" stroke-width="1.5" opacity="0.6"/>')
        for y in (160, 176, 198, 228, 260):
            out.append(f'<line x1="0" y1="{y}" x2="{W_PIC}" y2="{y}" stroke="{C["accent"]}" stroke-width="1.5" opacity="0.6"/>')
        out.append(f'<rect x="0" y="0" width="{W_PIC}" height="150" fill="#0c0c14" opacity="0.6"/>')
        for i in range(18):
            x, y = r.randint(0, W_PIC), r.randint(0, 140)
            c = r.choice([C["accent"], "#ff3ab0", "#3ad0ff"])
            out.append(f'<rect x="{x}" y="{y}" width="6" height="6" fill="{c}" opacity="0.7"/>')
        out.append('<rect x="210" y="20" width="90" height="36" rx="6" fill="none" stroke="#ff3ab0" stroke-width="4" opacity="0.8"/>')
    elif kind == "station":
        out.append(f'<rect x="0" y="0" width="{W_PIC}" height="24" fill="#8a9a94"/>')
        for x in (40, 150, 260):
            out.append(f'<rect x="{x - 30}" y="24" width="60" height="6" rx="3" fill="#ffffff"/>')
        out.append(f'<rect x="0" y="150" width="{W_PIC}" height="110" fill="#c8ccc4"/>')
        out.append(f'<rect x="0" y="150" width="{W_PIC}" height="10" fill="#f0d040"/>')
        for x in range(0, W_PIC, 14):
            out.append(f'<rect x="{x}" y="152" width="6" height="6" fill="#c8a820"/>')
        out.append(f'<rect x="196" y="56" width="110" height="40" rx="4" fill="#ffffff" stroke="#5c6b66" stroke-width="3"/>')
        out.append('<rect x="196" y="84" width="110" height="12" fill="#2e8a5a"/>')
        out.append('<rect x="204" y="64" width="60" height="8" fill="#5c6b66" opacity="0.7"/>')
        out.append('<rect x="20" y="60" width="8" height="90" fill="#8a9a94"/>')
    elif kind == "throne":
        out.append(rays(157, 110, 20, 300, 18, 9, "#f0c030", 0.25))
        for x in (20, 275):
            out.append(f'<rect x="{x}" y="0" width="22" height="260" fill="#1a140c" opacity="0.7"/>')
            out.append(f'<rect x="{x - 4}" y="0" width="30" height="12" fill="#b88a10"/>')
        out.append(f'<rect x="0" y="220" width="{W_PIC}" height="40" fill="#1a140c" opacity="0.6"/>')
    elif kind == "office":
        for x, y in [(14, 110), (214, 96)]:
            out.append(f'<rect x="{x}" y="{y}" width="90" height="62" rx="4" fill="#1a1a24" stroke="#8a8a9a" stroke-width="3"/>')
            for k in range(6):
                w = r.randint(20, 60)
                c = r.choice(["#e0389a", "#6ad0f0", "#b8f070", "#ffe14a"])
                out.append(f'<rect x="{x + 8 + r.randint(0, 10)}" y="{y + 8 + k * 9}" width="{w}" height="4" fill="{c}" opacity="0.8"/>')
            out.append(f'<rect x="{x + 38}" y="{y + 62}" width="14" height="16" fill="#8a8a9a"/>')
        out.append(f'<rect x="0" y="186" width="{W_PIC}" height="74" fill="#3a3440"/>')
        for i in range(10):
            x, y = r.randint(0, 300), r.randint(10, 90)
            c = r.choice(["#e0389a", "#ffe14a", "#6ad0f0"])
            out.append(f'<rect x="{x}" y="{y}" width="14" height="14" fill="{c}" opacity="0.55" '
                       f'transform="rotate({r.randint(-20, 20)} {x} {y})"/>')
    return "\n".join(out)


def head_centre(C, pose):
    bdx, bdy, _ = pose_plan(C, pose)["body"]
    hdx, hdy, _ = pose_plan(C, pose)["head"]
    return CX + bdx + hdx, HEAD_Y + C.get("head_dy", 0) + bdy + hdy


def pose_back(ctx, C, pose):
    """Effects between the background and the figure."""
    hx, hy = head_centre(C, pose)
    own = pose_plan(C, pose).get("back")
    if own:
        return own(ctx, C, hx, hy)
    out = []
    if pose == "win":
        out.append(rays(hx, hy, 30, 320, 16, 8, "#ffffff", 0.4, rot=r_offset(C)))
    elif pose == "lose":
        out.append(f'<rect width="{W_PIC}" height="{H_PIC}" fill="#1a2050" opacity="0.5"/>')
        for i in range(9):
            x = 14 + i * 36
            out.append(line(x, 0, x, 60 + (i % 3) * 22, color="#8a8ad0", w=2, extra='opacity="0.7"'))
    elif pose == "damage":
        out.append(f'<rect width="{W_PIC}" height="{H_PIC}" fill="#ff3a2a" opacity="0.3"/>')
        out.append(rays(hx + 90, hy - 20, 30, 330, 20, 3, "#ffffff", 0.55))
    elif pose == "attack":
        r = random.Random(C["name"])
        for i in range(16):
            y = r.randint(0, H_PIC)
            x = r.randint(-80, 200)
            out.append(f'<rect x="{x}" y="{y}" width="{r.randint(60, 160)}" height="{r.choice([2, 3, 4])}" '
                       'fill="#ffffff" opacity="0.7"/>')
    elif pose == "special":
        gid = ctx.uid("aura")
        ctx.defs.append(rad_grad(gid, [(0, "#ffffff", 0.95), (0.35, C["aura"], 0.85), (1, C["aura"], 0)]))
        out.append(f'<rect width="{W_PIC}" height="{H_PIC}" fill="#0a0614" opacity="0.6"/>')
        out.append(rays(CX, 140, 20, 330, 24, 5, C["aura"], 0.55))
        out.append(f'<ellipse cx="{CX}" cy="150" rx="150" ry="150" fill="url(#{gid})"/>')
        for rr in (70, 110):
            out.append(ell(CX, 150, rr * 1.3, rr * 0.45, "none", stroke=C["aura"], sw=3,
                           extra=f'opacity="0.8" transform="rotate(-14 {CX} 150)"'))
    return "\n".join(out)


def r_offset(C):
    return sum(ord(c) for c in C["name"]) % 20


def pose_front(ctx, C, pose):
    """Effects in front of the figure (no lettering: they are mirrored with it)."""
    hx, hy = head_centre(C, pose)
    own = pose_plan(C, pose).get("front")
    if own:
        return own(ctx, C, hx, hy)
    sym = SYMBOLS[C["fx"]]
    out = []
    if pose == "win":
        for x, y, s in [(40, 40, 22), (270, 36, 26), (28, 150, 16), (286, 150, 18)]:
            out.append(sym(x, y, s, C["fx_col"]))
        for x, y, s in [(80, 20, 9), (230, 80, 7), (60, 100, 6), (250, 200, 8)]:
            out.append(sparkle(x, y, s + 2, fill=INK) + sparkle(x, y, s, fill="#fff6a8"))
    elif pose == "lose":
        # a sweat drop, gloom lines on the forehead and the spirit leaving
        out.append(P(f"M{hx + 52},{hy - 30} q8,12 8,18 a8,8 0 0 1 -16,0 q0,-6 8,-18 Z", "#9ad8ff", sw=2.4))
        for i in range(5):
            x = hx - 24 + i * 12
            out.append(line(x, hy - 44, x, hy - 24 + (i % 2) * 6, color="#5a5aa0", w=2.6, extra='opacity="0.8"'))
        sx, sy = hx + 40, hy + 44
        out.append(P(f"M{sx},{sy} C{sx + 20},{sy - 4} {sx + 26},{sy - 26} {sx + 46},{sy - 30} "
                     f"C{sx + 62},{sy - 32} {sx + 66},{sy - 10} {sx + 52},{sy - 6} C{sx + 40},{sy - 2} {sx + 30},{sy + 4} "
                     f"{sx},{sy} Z", "#ffffff", sw=2.4, extra='fill-opacity="0.9"'))
        out.append(ell(sx + 48, sy - 20, 2, 3, INK, stroke=None) + ell(sx + 56, sy - 20, 2, 3, INK, stroke=None))
    elif pose == "damage":
        bx, by = hx + 66, hy - 40
        out.append(f'<polygon points="{burst(bx, by, 34, 14, 9, 10, [1, 0.7, 0.9])}" fill="#ffffff" stroke="{INK}" '
                   'stroke-width="3" stroke-linejoin="round"/>')
        out.append(f'<polygon points="{burst(bx, by, 20, 9, 9, 30)}" fill="#ffd23f"/>')
        out.append(f'<polygon points="{burst(hx + 78, hy + 66, 22, 9, 8, 0)}" fill="#ffd23f" stroke="{INK}" '
                   'stroke-width="2.6" stroke-linejoin="round"/>')
        for dx, dy in [(-60, -40), (-70, -10), (-56, 20)]:
            out.append(P(f"M{hx + dx},{hy + dy} q6,9 6,14 a6,6 0 0 1 -12,0 q0,-5 6,-14 Z", "#9ad8ff", sw=2,
                         extra=f'transform="rotate(-60 {hx + dx} {hy + dy})"'))
        for k in range(3):
            out.append(stroke_path(f"M{hx - 64 - k * 10},{hy - 50 + k * 4} Q{hx - 80 - k * 10},{hy} "
                                   f"{hx - 64 - k * 10},{hy + 50 - k * 4}", color="#ffffff", w=3))
    elif pose == "attack":
        for x, y in hand_points(C, pose):
            bx, by = x + pose_plan(C, pose)["body"][0] + 10, y + pose_plan(C, pose)["body"][1] + 8
            out.append(f'<polygon points="{burst(bx, by, 30, 14, 10, 0, [1, 0.75])}" fill="#ffffff" stroke="{INK}" '
                       'stroke-width="3" stroke-linejoin="round"/>')
            out.append(f'<polygon points="{burst(bx, by, 18, 9, 10, 18)}" fill="{C["fx_col"]}"/>')
    elif pose == "special":
        for x, y in hand_points(C, pose):
            gid = ctx.uid("orb")
            ctx.defs.append(rad_grad(gid, [(0, "#ffffff"), (0.45, C["aura"], 0.9), (1, C["aura"], 0)]))
            out.append(f'<circle cx="{x}" cy="{y - 10}" r="30" fill="url(#{gid})"/>')
        for x, y, s in [(30, 30, 24), (285, 40, 26), (20, 200, 20), (292, 190, 20), (157, 18, 18)]:
            out.append(sym(x, y, s, C["fx_col"]))
        for x0, s in ((8, 1), (307, -1)):
            p = [(x0, 70), (x0 + 18 * s, 100), (x0 + 6 * s, 102), (x0 + 22 * s, 134), (x0 + 2 * s, 108), (x0 + 12 * s, 106)]
            out.append(poly(p, "#fff6a8", sw=2.4))
    return "\n".join(out)


ATTACK_KEYS = {"s0a": "MINA", "s0a2": "FIRE", "ch1": "NYAN", "ch2": "NEWS", "ch3": "MEN!", "ch4": "HOSI",
               "ch5": "PLAY", "ch6": "EKI!", "ch7": "OUJA", "ks03": "BUG!"}


def pose_letters(C, pid, pose):
    """Key caps with letters, placed after mirroring so that the letters read the right way."""
    spots = pose_plan(C, pose).get("keys", [(232, 44, -14, 32), (292, 96, 12, 26), (298, 228, -8, 26), (282, 20, 20, 22)])
    if pose != "attack" or not spots:
        return []
    keys = ATTACK_KEYS[pid]
    return [(x, y, rot, s, ch) for (x, y, rot, s), ch in zip(spots, keys)]


# ---------------------------------------------------------------- assembly

def transforms(C, pose):
    bdx, bdy, br = pose_plan(C, pose)["body"]
    hdx, hdy, hr = pose_plan(C, pose)["head"]
    body_t = f"translate({bdx},{bdy}) rotate({br} {CX} 276)"
    hw = C.get("head_w", 1.0)
    head_t = f"translate({CX + hdx},{HEAD_Y + C.get('head_dy', 0) + hdy}) rotate({hr}) scale({hw},1)"
    return body_t, head_t


def head_front(ctx, C, pose, eye_expr):
    sp = pose_plan(C, pose)
    out = []
    ex = ear_x(C)
    for x, rx in ((-ex, 8), (ex, 6)):
        out.append(ell(x, 10, rx, 11, C["skin"]))
        out.append(ell(x, 10, rx * 0.45, 6, C["skin_sh"], stroke=None))
    out.append(P(face_path(C), C["skin"]))
    ex = ear_x(C) - 3
    out.append(P(f"M-{ex},-10 C-30,-2 30,-2 {ex},-10 L{ex},-30 L-{ex},-30 Z", C["skin_sh"], stroke=None,
                 extra='opacity="0.45"'))
    blush = 0.55 if pose in ("win", "special") else 0.35
    for x in (-25 + FACE_SHIFT, 25 + FACE_SHIFT):
        out.append(ell(x, 24, 7, 3.6, "#ff7a8a", stroke=None, extra=f'opacity="{blush}"'))
    for (x, y), side in zip(eye_centres(C), (-1, 1)):
        expr = eye_expr
        if expr == "wink":
            expr = "happy" if side > 0 else "open"
        if expr in ("open", "fierce", "glow"):
            out.append(eye_open(ctx, C, x, y, side, expr))
        else:
            out.append(eye_other(C, x, y, side, expr))
    nose = C.get("nose", "line")
    if nose == "big":
        out.append(P(f"M{FACE_SHIFT + 2},10 C{FACE_SHIFT + 12},12 {FACE_SHIFT + 14},22 {FACE_SHIFT + 6},23 "
                     f"C{FACE_SHIFT + 2},24 {FACE_SHIFT - 4},22 {FACE_SHIFT - 2},18", C["skin_sh"], sw=2.2))
        for sx in (-1, 1):
            out.append(stroke_path(f"M{FACE_SHIFT + sx * 30},{-2} q{sx * 4},4 {sx * 2},8", color=C["skin_sh"], w=2))
    elif nose == "button":
        out.append(ell(FACE_SHIFT + 3, 18, 4.5, 3.2, "#e8a08a", sw=1.6))
        out.append(ell(FACE_SHIFT + 2, 17, 1.5, 1, "#ffffff", stroke=None, extra='opacity="0.8"'))
    elif nose == "dot":
        out.append(stroke_path(f"M{FACE_SHIFT + 4},18 l2.5,1.5", color=C["skin_sh"], w=2.2))
    elif nose == "sharp":
        out.append(stroke_path(f"M{FACE_SHIFT + 3},2 L{FACE_SHIFT + 9},18 L{FACE_SHIFT + 3},20", color=C["skin_sh"], w=2.2))
    else:
        out.append(stroke_path(f"M{FACE_SHIFT + 6},16 q3,4 -1,6", color=C["skin_sh"], w=2.4))
    for mark in C.get("marks", ()):
        if mark == "whiskers":
            for sx in (-1, 1):
                x0 = FACE_SHIFT + sx * 30
                for k in (-1, 0, 1):
                    out.append(stroke_path(f"M{x0},{23 + k * 4} l{sx * 9},{k * 2}", color="#8a5a3c", w=1.6))
        elif mark == "bandage":
            out.append(f'<g transform="rotate(-20 {FACE_SHIFT + 26} 24)"><rect x="{FACE_SHIFT + 16}" y="20" width="20" '
                       f'height="8" rx="3" fill="#f6d8b0" stroke="{INK}" stroke-width="1.6"/>'
                       f'<rect x="{FACE_SHIFT + 23}" y="20" width="6" height="8" fill="#e8c090"/></g>')
        elif mark == "cheekbones":
            for sx in (-1, 1):
                out.append(stroke_path(f"M{FACE_SHIFT + sx * 33},{26} q{-sx * 3},8 {-sx * 9},12", color=C["skin_sh"], w=1.8))
        elif mark == "hollow":
            for sx in (-1, 1):
                out.append(stroke_path(f"M{FACE_SHIFT + sx * 28},{28} q{-sx * 2},7 {-sx * 6},10", color=C["skin_sh"], w=1.6))
        elif mark == "freckles":
            for sx in (-1, 1):
                for dx, dy in ((0, 0), (5, 2), (2, 5)):
                    out.append(ell(FACE_SHIFT + sx * (22 + dx), 22 + dy, 1, 1, "#d89a7a", stroke=None))
        elif mark == "mole":
            out.append(ell(FACE_SHIFT + 30, 22, 1.4, 1.4, INK, stroke=None))
    out.append(mouth(C, sp["mouth"]))
    if C["mouth"] == "beard":
        out.append(moustache(C))
    if C.get("glasses"):
        out.append(glasses(C))
    _, hf, ho = hair_parts(C, pose)
    out.append(hf)
    out.append(brows(C, sp["brows"]))
    out.append(ho)
    if C.get("mic"):
        out.append(stroke_path("M47,8 Q44,34 20,38", color=INK, w=3.4))
        out.append(ell(18, 38, 5, 4, "#3a3a44", sw=2))
    return "\n".join(out)


def figure(ctx, C, pose, eye_expr=None):
    eye_expr = eye_expr or pose_plan(C, pose)["eyes"]
    body_t, head_t = transforms(C, pose)
    hb, _, _ = hair_parts(C, pose)
    a_behind, a_front = arms(C, pose)
    return "\n".join([
        f'<g transform="{body_t}">',
        body_back(C, pose),
        f'<g transform="{head_t}">{hb}</g>',
        a_behind,
        neck(C),
        torso(C, pose),
        f'<g transform="{head_t}">',
        head_front(ctx, C, pose, eye_expr),
        "</g>",
        a_front,
        "</g>",
    ])


def mirror_t(C):
    return "" if C.get("player") else f"translate({W_PIC},0) scale(-1,1)"


def portrait_body(ctx, pid, C, pose, eye_expr=None):
    m = mirror_t(C)
    # a soft shadow of the figure on the background gives the picture some depth
    fid = ctx.uid("fig")
    sid = ctx.uid("shade")
    ctx.defs.append(f'<filter id="{sid}" x="-10%" y="-10%" width="120%" height="120%">'
                    '<feFlood flood-color="#1a1020" flood-opacity="0.3"/>'
                    '<feComposite in2="SourceAlpha" operator="in"/></filter>')
    inner = "\n".join([scene(ctx, C, pose), pose_back(ctx, C, pose),
                       f'<use href="#{fid}" transform="translate(-8,4)" filter="url(#{sid})"/>',
                       f'<g id="{fid}">' + figure(ctx, C, pose, eye_expr) + "</g>",
                       pose_front(ctx, C, pose)])
    out = [f'<g transform="{m}">' + inner + "</g>" if m else inner]
    for x, y, rot, s, ch in pose_letters(C, pid, pose):
        if m:
            x, rot = W_PIC - x, -rot
        out.append(keycap(x, y, s, ch, face="#ffffff", side=C["fx_col"] if C["fx_col"] != "#ffffff" else "#c8c8c8",
                          rot=rot, sw=2.6))
    return "\n".join(out)


def portrait(pid, C, pose):
    ctx = Ctx(f"{pid}{pose[:2]}")
    body = portrait_body(ctx, pid, C, pose)
    return doc(W_PIC, H_PIC, body, "\n".join(ctx.defs))


def wink(pid, C):
    """The stand picture with closed eyes, kept only inside the two eye patches."""
    ctx = Ctx(f"{pid}wk")
    body = portrait_body(ctx, pid, C, "stand", eye_expr="closed")
    # The patches are built from whole-pixel rows so that no pixel is partly covered: a partly
    # covered edge would mix background into the face colour along the rim of the patch.
    hw = C.get("head_w", 1.0)
    hy0 = HEAD_Y + C.get("head_dy", 0)
    cid = "winkpatch"
    rows = []
    for ex, ey in eye_centres(C):
        cx = CX + ex * hw
        if not C.get("player"):
            cx = W_PIC - cx
        cy = hy0 + ey
        rx, ry = 17 * hw, 16
        for y in range(int(cy - ry), int(cy + ry) + 1):
            t = (y + 0.5 - cy) / ry
            if abs(t) >= 1:
                continue
            half = rx * math.sqrt(1 - t * t)
            x0, x1 = int(round(cx - half)), int(round(cx + half))
            if x1 > x0:
                rows.append(f'<rect x="{x0}" y="{y}" width="{x1 - x0}" height="1"/>')
    patches = "".join(rows)
    ctx.defs.append(f'<clipPath id="{cid}">{patches}</clipPath>')
    return doc(W_PIC, H_PIC, f'<g clip-path="url(#{cid})">\n{body}\n</g>', "\n".join(ctx.defs))


def face(pid, C):
    """120 x 120 head-and-shoulders crop of the stand picture."""
    ctx = Ctx(f"{pid}fc")
    body = portrait_body(ctx, pid, C, "stand")
    hx, hy = head_centre(C, "stand")
    if not C.get("player"):
        hx = W_PIC - hx
    k = 0.74
    t = f"translate(60,66) scale({k}) translate({f(-hx)},{f(-hy)})"
    frame = (f'<rect x="1.5" y="1.5" width="117" height="117" rx="6" fill="none" stroke="{INK}" stroke-width="3"/>')
    return doc(120, 120, f'<g transform="{t}">\n{body}\n</g>\n{frame}', "\n".join(ctx.defs))


def name_plate(pid, C):
    name = C["name"]
    n = len(name)
    size = min(24, 186 / n)
    body = bold_text(100, 15 + size * 0.36, name, size, fill=C["name_fill"], outline=INK, ow=6, inner="#ffffff")
    return doc(200, 30, body)


def all_fighters(only=None):
    ids = [i for i in ORDER if not only or i in only]
    for pid in ids:
        C = CAST[pid]
        for pose in POSES:
            write(f"{pid}_{pose}", portrait(pid, C, pose))
        write(f"{pid}_wink", wink(pid, C))
        write(f"{pid}_face", face(pid, C))
        write(f"{pid}_name", name_plate(pid, C))


import moves  # noqa: E402  (each fighter's own attack, special and win; it draws with the shapes above)
import hits  # noqa: E402  (each fighter's own damage and lose, over the moves)

for _pid, _moves in moves.MOVES.items():
    CAST[_pid]["moves"] = _moves
