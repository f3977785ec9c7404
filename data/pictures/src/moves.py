"""Each fighter's own attack, special and win: arms, what they hold and the effects around them.

A move overrides the shared pose template in fighters.POSES: "arms" is a function of the fighter
and the two shoulders that gives (behind the torso, in front of it), "back" and "front" draw the
effects behind and in front of the figure (given the head centre in picture coordinates), "keys"
places the typed key caps of the attack (None for none). Pictures are drawn facing right;
opponents are mirrored afterwards, so nothing here may hold lettering.
"""

import math
import random

import fighters as F
from svgkit import INK, burst, f, rad_grad, rays, sparkle, star

W_PIC, H_PIC, CX = F.W_PIC, F.H_PIC, F.CX
P, ell, line, stroke_path, poly = F.P, F.ell, F.line, F.stroke_path, F.poly
arm = F.arm


def body_point(C, pose, x, y):
    """Where a point of the body (before the pose's lean) lands in the picture."""
    bdx, bdy, br = F.spec(C, pose)["body"]
    a = math.radians(br)
    dx, dy = x - CX, y - 276
    return CX + dx * math.cos(a) - dy * math.sin(a) + bdx, 276 + dx * math.sin(a) + dy * math.cos(a) + bdy


def speed_lines(seed, color="#ffffff", n=16, x0=-80, x1=200, opacity=0.7):
    r = random.Random(seed)
    out = []
    for _ in range(n):
        y = r.randint(0, H_PIC)
        x = r.randint(x0, x1)
        out.append(f'<rect x="{x}" y="{y}" width="{r.randint(60, 160)}" height="{r.choice([2, 3, 4])}" '
                   f'fill="{color}" opacity="{opacity}"/>')
    return "\n".join(out)


def glow_back(ctx, C, cx=CX, cy=140, dark="#0a0614", dim=0.6, n=24):
    gid = ctx.uid("aura")
    ctx.defs.append(rad_grad(gid, [(0, "#ffffff", 0.95), (0.35, C["aura"], 0.85), (1, C["aura"], 0)]))
    return (f'<rect width="{W_PIC}" height="{H_PIC}" fill="{dark}" opacity="{dim}"/>'
            + rays(cx, cy, 20, 330, n, 5, C["aura"], 0.5)
            + f'<ellipse cx="{f(cx)}" cy="{f(cy + 10)}" rx="150" ry="150" fill="url(#{gid})"/>')


def win_rays(C, hx, hy):
    return rays(hx, hy, 30, 320, 16, 8, "#ffffff", 0.4, rot=F.r_offset(C))


def twinkles(spots, fill="#fff6a8"):
    return "".join(sparkle(x, y, s + 2, fill=INK) + sparkle(x, y, s, fill=fill) for x, y, s in spots)


def outlined(d, color, w, ow=3):
    return stroke_path(d, color=INK, w=w + 2 * ow) + stroke_path(d, color=color, w=w)


# ================================================================ ミナト

def ramune(x, y):
    """A ramune bottle held upright at (x, y), the marble in its pinched neck."""
    glass = "#8fe0ee"
    return (P(f"M{x - 9},{y + 10} L{x - 9},{y - 20} C{x - 9},{y - 27} {x - 5},{y - 28} {x - 5},{y - 33} "
              f"C{x - 7},{y - 37} {x - 7},{y - 41} {x - 4},{y - 44} L{x - 4},{y - 52} L{x + 4},{y - 52} L{x + 4},{y - 44} "
              f"C{x + 7},{y - 41} {x + 7},{y - 37} {x + 5},{y - 33} C{x + 5},{y - 28} {x + 9},{y - 27} {x + 9},{y - 20} "
              f"L{x + 9},{y + 10} Z", glass, sw=2.4, extra='fill-opacity="0.92"')
            + ell(x, y - 38, 4, 4, "#d8f6ff", sw=1.6)
            + f'<rect x="{x - 5}" y="{y - 56}" width="10" height="6" rx="2" fill="#2a6ad8" stroke="{INK}" stroke-width="1.8"/>'
            + f'<rect x="{x - 9}" y="{y - 14}" width="18" height="10" fill="#2a6ad8" opacity="0.85"/>'
            + line(x - 5, y - 24, x - 5, y + 6, color="#ffffff", w=2, extra='opacity="0.7"'))


def bubbles(spots):
    return "".join(ell(x, y, r, r, "#e8fbff", sw=1.8, extra='fill-opacity="0.6"')
                   + ell(x - r * 0.35, y - r * 0.35, r * 0.28, r * 0.28, "#ffffff", stroke=None) for x, y, r in spots)


def minato_attack_arms(C, b, f_):
    (bx, by), (fx, fy) = b, f_
    return ([arm(C, [(bx, by), (bx - 20, by + 34), (bx + 2, by + 62)], hand="fist")],
            [arm(C, [(fx, fy), (fx + 30, fy - 2), (fx + 62, fy - 16)], hand="open")])


def sound_waves(x, y, color, radii=(18, 32, 46, 60), spread=55, w=5):
    out = []
    for r in radii:
        a0, a1 = math.radians(-spread), math.radians(spread)
        d = (f"M{f(x + r * math.cos(a0))},{f(y + r * math.sin(a0))} "
             f"A{r},{r} 0 0 1 {f(x + r * math.cos(a1))},{f(y + r * math.sin(a1))}")
        out.append(outlined(d, color, w, ow=2))
    return "".join(out)


def minato_attack_front(ctx, C, hx, hy):
    px, py = body_point(C, "attack", C["W"] + CX - 8 + 62, 186 - 16)
    out = [sound_waves(px + 8, py - 8, C["aura"])]
    for x, y, s in [(292, 150, 20), (230, 236, 18), (120, 30, 16)]:
        out.append(F.note_sym(x, y, s, C["fx_col"]))
    return "\n".join(out)


def minato_attack_back(ctx, C, hx, hy):
    return speed_lines(C["name"])


def minato_special_arms(C, b, f_):
    (bx, by), (fx, fy) = b, f_
    cx, cy = CX + 50, F.HEAD_Y + C.get("head_dy", 0) - 6 + 10
    return ([], [arm(C, [(bx, by), (bx - 34, by - 14), (bx - 58, by - 50)], hand="open"),
                 arm(C, [(fx, fy), (fx + 30, fy - 26), (cx + 4, cy + 10)], hand="open")])


def staff_ribbon(x0, y0, x1, y1, amp, color, gap=6):
    """A music staff of five lines sweeping through the picture."""
    out = []
    for k in range(5):
        off = (k - 2) * gap
        d = (f"M{x0},{y0 + off} C{x0 + (x1 - x0) * 0.35},{y0 + off - amp} {x0 + (x1 - x0) * 0.65},{y1 + off + amp} "
             f"{x1},{y1 + off}")
        out.append(stroke_path(d, color=color, w=2.2, extra='opacity="0.9"'))
    return "".join(out)


def minato_special_back(ctx, C, hx, hy):
    out = [glow_back(ctx, C, cy=120, dark="#06262c", dim=0.55)]
    for r in (58, 76, 96):
        out.append(ell(hx, hy, r, r * 0.92, "none", stroke="#ffffff", sw=2.4,
                       extra='opacity="0.5" stroke-dasharray="10 8"'))
    out.append(staff_ribbon(-10, 236, 330, 60, 90, "#ffffff"))
    out.append(staff_ribbon(-10, 30, 330, 230, -80, C["aura"], gap=5))
    return "\n".join(out)


def minato_special_front(ctx, C, hx, hy):
    out = []
    for x, y, s in [(34, 70, 26), (96, 26, 20), (262, 40, 24), (292, 118, 20), (30, 176, 22), (258, 214, 26)]:
        out.append(F.note_sym(x, y, s, "#ffffff" if s > 22 else C["fx_col"]))
    out.append(twinkles([(70, 120, 8), (240, 160, 7), (150, 16, 8)]))
    return "\n".join(out)


def minato_win_arms(C, b, f_):
    (bx, by), (fx, fy) = b, f_
    hx, hy = fx + 22, fy - 98
    return ([arm(C, [(bx, by), (bx - 30, by - 44), (bx - 28, by - 100)], hand="v")],
            [arm(C, [(fx, fy), (fx + 30, fy - 42), (hx, hy)], hand="fist", holding=ramune(hx, hy - 4))])


def minato_win_front(ctx, C, hx, hy):
    bx, by = body_point(C, "win", CX + C["W"] - 8 + 22, 186 - 98 - 60)
    out = [bubbles([(bx - 10, by - 6, 5), (bx + 8, by - 18, 4), (bx - 2, by - 30, 6), (bx + 18, by + 2, 3.5),
                    (bx - 22, by - 24, 3)])]
    for x, y, s in [(40, 40, 22), (28, 150, 16), (286, 160, 18)]:
        out.append(F.note_sym(x, y, s, C["fx_col"]))
    out.append(twinkles([(80, 20, 9), (250, 200, 8), (60, 100, 6)]))
    return "\n".join(out)


def minato_win_back(ctx, C, hx, hy):
    return win_rays(C, hx, hy)


MINATO = {
    "attack": dict(body=(10, 4, 8), head=(6, 4, 6), arms=minato_attack_arms, back=minato_attack_back,
                   front=minato_attack_front),
    "special": dict(body=(0, -2, 0), head=(0, -4, -4), eyes="closed", brows="up", mouth="hum",
                    arms=minato_special_arms, back=minato_special_back, front=minato_special_front),
    "win": dict(body=(-4, -6, -2), head=(0, -4, -6), eyes="wink", brows="up", mouth="grin",
                arms=minato_win_arms, back=minato_win_back, front=minato_win_front),
}


# ================================================================ コタロウ (the cat café)

def cat_head(x, y, s, col, eyes="open"):
    """A cat's head of size s at (x, y)."""
    k = s / 20
    e = ("<ellipse cx='-6' cy='0' rx='2' ry='3' fill='%s'/><ellipse cx='6' cy='0' rx='2' ry='3' fill='%s'/>" % (INK, INK)
         if eyes == "open" else
         f"<path d='M-9,0 q3,-3 6,0 M3,0 q3,-3 6,0' fill='none' stroke='{INK}' stroke-width='1.8'/>")
    return (f'<g transform="translate({f(x)},{f(y)}) scale({f(k)})">'
            f'<path d="M-16,-6 L-14,-22 L-4,-13 L4,-13 L14,-22 L16,-6 C18,8 10,14 0,14 C-10,14 -18,8 -16,-6 Z" '
            f'fill="{col}" stroke="{INK}" stroke-width="2.4" stroke-linejoin="round"/>'
            f'<path d="M-12,-10 L-12,-18 L-7,-13 Z M12,-10 L12,-18 L7,-13 Z" fill="#ffb3b3"/>'
            + e +
            f'<path d="M-2,4 L2,4 L0,6.5 Z" fill="#e07a7a"/>'
            f'<path d="M0,6.5 q-3,3 -5,1 M0,6.5 q3,3 5,1" fill="none" stroke="{INK}" stroke-width="1.4"/>'
            f'<path d="M-10,5 l-8,-1 M-10,8 l-8,2 M10,5 l8,-1 M10,8 l8,2" stroke="{INK}" stroke-width="1.1"/></g>')


def teapot(x, y):
    """A teapot held by its handle at (x, y), the spout ahead."""
    return (P(f"M{x - 4},{y - 14} C{x - 6},{y - 34} {x + 36},{y - 34} {x + 34},{y - 14} C{x + 34},{y + 2} {x - 2},{y + 4} "
              f"{x - 4},{y - 14} Z", "#ffffff", sw=2.6)
            + P(f"M{x + 32},{y - 18} L{x + 52},{y - 34} L{x + 54},{y - 30} L{x + 34},{y - 10} Z", "#ffffff", sw=2.4)
            + ell(x + 15, y - 29, 10, 3.5, "#c98b5a", sw=2) + ell(x + 15, y - 34, 3, 3, "#c98b5a", sw=1.8)
            + F.paw_sym(x + 15, y - 14, 8, "#c98b5a").replace(f'stroke="{INK}"', 'stroke="none"'))


def kotaro_attack_arms(C, b, f_):
    (bx, by), (fx, fy) = b, f_
    hx, hy = fx - 16, fy - 80
    return ([arm(C, [(bx, by), (bx - 16, by + 40), (bx + 6, by + 70)], hand="fist")],
            [arm(C, [(fx, fy), (fx + 26, fy - 34), (hx, hy)], hand="fist", holding=teapot(hx + 2, hy + 2))])


def kotaro_attack_front(ctx, C, hx, hy):
    sx, sy = body_point(C, "attack", CX + C["W"] - 8 - 16 + 56, 186 - 80 - 32)
    d = f"M{f(sx)},{f(sy)} C{f(sx + 30)},{f(sy - 10)} {f(sx + 36)},{f(sy + 90)} {f(sx + 12)},{f(sy + 170)}"
    out = [outlined(d, "#d8a878", 8, ow=2.4), stroke_path(d, color="#f6e0c0", w=2.5, extra='opacity="0.8"')]
    for x, y, r in [(sx + 30, sy + 40, 4), (sx + 20, sy + 100, 3.5), (sx + 36, sy + 70, 3)]:
        out.append(ell(x, y, r, r * 1.2, "#d8a878", sw=1.6))
    for x, y, s in [(40, 40, 20), (24, 200, 16), (290, 30, 16)]:
        out.append(F.paw_sym(x, y, s, C["fx_col"]))
    return "\n".join(out)


def kotaro_attack_back(ctx, C, hx, hy):
    return speed_lines(C["name"], color="#fff8ec")


def kotaro_special_arms(C, b, f_):
    (bx, by), (fx, fy) = b, f_
    cx, cy = CX + 6, 232
    return ([], [arm(C, [(bx, by), (bx + 6, by + 40), (cx - 18, cy)], hand="fist"),
                 arm(C, [(fx, fy), (fx - 2, fy + 40), (cx + 18, cy)], hand="fist",
                     holding=F.stand_prop(C, "cup", cx, cy + 4))])


def kotaro_special_back(ctx, C, hx, hy):
    out = [glow_back(ctx, C, cy=120, dark="#2a1a0a", dim=0.55)]
    out.append(f'<g opacity="0.55">{cat_head(CX, 100, 190, C["aura"])}</g>')
    return "\n".join(out)


def kotaro_special_front(ctx, C, hx, hy):
    out = []
    for x, y, s, col in [(36, 60, 30, "#f4e2c4"), (276, 52, 34, "#8a5a3c"), (30, 190, 28, "#3a3a44"),
                         (284, 176, 30, "#ffffff"), (156, 18, 22, "#c98b5a")]:
        out.append(cat_head(x, y, s, col, eyes="closed" if x > 150 else "open"))
    for x, y, s in [(90, 30, 12), (230, 110, 12), (70, 140, 10), (250, 236, 12)]:
        out.append(F.paw_sym(x, y, s, C["fx_col"]))
    return "\n".join(out)


def heart(x, y, s, col):
    k = s / 20
    return (f'<path transform="translate({f(x)},{f(y)}) scale({f(k)})" d="M0,8 C-14,-2 -10,-14 0,-7 C10,-14 14,-2 0,8 Z" '
            f'fill="{col}" stroke="{INK}" stroke-width="2.2" stroke-linejoin="round"/>')


def kotaro_win_arms(C, b, f_):
    (bx, by), (fx, fy) = b, f_
    hx, hy = CX + 14, 168
    return ([F.arm(C, [(bx, by), (bx - 10, by + 50), (bx - 6, by + 100)])],
            [arm(C, [(fx, fy), (fx + 6, fy + 36), (hx, hy)], hand="fist",
                 holding=F.stand_prop(C, "cup", hx, hy + 2))])


def kotaro_win_front(ctx, C, hx, hy):
    out = []
    for x, y, s in [(190, 90, 18), (210, 56, 14), (186, 30, 11)]:
        out.append(heart(x, y, s, "#ff8a9a"))
    out.append(cat_head(58, 214, 40, "#f4e2c4", eyes="closed"))
    out.append(cat_head(270, 200, 34, "#3a3a44"))
    for x, y, s in [(40, 40, 20), (270, 40, 22)]:
        out.append(F.paw_sym(x, y, s, C["fx_col"]))
    out.append(twinkles([(80, 20, 8), (240, 120, 7)]))
    return "\n".join(out)


KOTARO = {
    "attack": dict(body=(4, 2, 3), head=(4, 4, 6), arms=kotaro_attack_arms, back=kotaro_attack_back,
                   front=kotaro_attack_front, keys=[(296, 60, -14, 28), (232, 236, 12, 24), (290, 238, -8, 24), (250, 20, 20, 22)]),
    "special": dict(body=(0, -2, 0), head=(0, -2, -3), eyes="closed", brows="up", mouth="cat",
                    arms=kotaro_special_arms, back=kotaro_special_back, front=kotaro_special_front),
    "win": dict(body=(-4, -4, -2), head=(0, -2, -8), eyes="closed", brows="up", mouth="sip",
                arms=kotaro_win_arms, back=minato_win_back, front=kotaro_win_front),
}


# ================================================================ ハルカ (the newspaper club)

def camera(x, y):
    return (f'<rect x="{x - 18}" y="{y - 30}" width="40" height="28" rx="5" fill="#3a3a44" stroke="{INK}" stroke-width="2.6"/>'
            f'<rect x="{x - 12}" y="{y - 36}" width="14" height="8" rx="2" fill="#3a3a44" stroke="{INK}" stroke-width="2"/>'
            + ell(x + 4, y - 16, 10, 10, "#8ab0e0", sw=2.4) + ell(x + 4, y - 16, 4, 4, INK, stroke=None)
            + f'<rect x="{x + 12}" y="{y - 27}" width="7" height="4" fill="#ffd23f"/>')


def newspaper(x, y, w, h, rot, col="#fbf6e8", accent="#d8342c"):
    """A sheet of the club's extra: headline bars, a photo and columns, no real letters."""
    out = [f'<g transform="rotate({f(rot)} {f(x)} {f(y)})">',
           f'<rect x="{f(x - w / 2)}" y="{f(y - h / 2)}" width="{f(w)}" height="{f(h)}" fill="{col}" stroke="{INK}" stroke-width="2.2"/>',
           f'<rect x="{f(x - w / 2 + 4)}" y="{f(y - h / 2 + 4)}" width="{f(w * 0.62)}" height="{f(h * 0.16)}" fill="{accent}"/>',
           f'<rect x="{f(x + w * 0.16)}" y="{f(y - h / 2 + 4)}" width="{f(w * 0.28)}" height="{f(h * 0.4)}" fill="#8ab0e0" '
           f'stroke="{INK}" stroke-width="1.2"/>']
    for k in range(4):
        yy = y - h / 2 + h * 0.3 + k * h * 0.15
        out.append(line(x - w / 2 + 5, yy, x + w * 0.1, yy, color="#6a6a7a", w=1.6))
    out.append("</g>")
    return "".join(out)


def haruka_attack_arms(C, b, f_):
    (bx, by), (fx, fy) = b, f_
    hx, hy = fx + 30, fy - 44
    return ([arm(C, [(bx, by), (bx - 20, by + 38), (bx + 2, by + 66)], hand="fist")],
            [arm(C, [(fx, fy), (fx + 30, fy - 2), (hx, hy)], hand="fist", holding=camera(hx + 4, hy + 4))])


def haruka_attack_front(ctx, C, hx, hy):
    cx, cy = body_point(C, "attack", CX + C["W"] - 8 + 30 + 26, 186 - 44 - 20)
    return (f'<polygon points="{burst(cx + 10, cy, 40, 16, 12, 0, [1, 0.7])}" fill="#ffffff" stroke="{INK}" '
            'stroke-width="2.6" stroke-linejoin="round" opacity="0.95"/>'
            + f'<polygon points="{burst(cx + 10, cy, 22, 10, 12, 15)}" fill="#ffd23f"/>'
            + rays(cx + 10, cy, 44, 120, 12, 4, "#fff6a8", 0.7))


def haruka_attack_back(ctx, C, hx, hy):
    return speed_lines(C["name"])


def haruka_special_arms(C, b, f_):
    (bx, by), (fx, fy) = b, f_
    return ([arm(C, [(bx, by), (bx - 34, by - 26), (bx - 44, by - 84)], hand="open")],
            [arm(C, [(fx, fy), (fx + 34, fy - 26), (fx + 46, fy - 84)], hand="fist",
                 holding=newspaper(fx + 52, fy - 106, 46, 36, 12))])


def haruka_special_front(ctx, C, hx, hy):
    r = random.Random("gogai")
    out = []
    for x, y in [(34, 40), (282, 30), (22, 150), (296, 140), (60, 226), (262, 226), (120, 16), (200, 200)]:
        out.append(newspaper(x, y, r.randint(34, 46), r.randint(26, 34), r.randint(-40, 40)))
    return "\n".join(out)


def haruka_special_back(ctx, C, hx, hy):
    return glow_back(ctx, C, cy=130, dark="#10183a", dim=0.5)


def haruka_win_arms(C, b, f_):
    (bx, by), (fx, fy) = b, f_
    return ([arm(C, [(bx, by), (bx - 30, by - 30), (bx - 26, by - 90)], hand="thumb")],
            [arm(C, [(fx, fy), (fx + 34, fy - 34), (fx + 34, fy - 86)], hand="fist",
                 holding=newspaper(fx + 44, fy - 120, 70, 54, 6))])


def haruka_win_front(ctx, C, hx, hy):
    out = [twinkles([(40, 40, 10), (30, 150, 8), (290, 170, 9), (250, 220, 7), (80, 210, 7)], fill="#ffd23f")]
    return "\n".join(out)


HARUKA = {
    "attack": dict(body=(4, 2, 3), head=(4, 4, 4), arms=haruka_attack_arms, back=haruka_attack_back,
                   front=haruka_attack_front, keys=[(240, 30, -14, 28), (292, 30, 12, 24), (290, 226, -8, 24), (236, 228, 20, 22)]),
    "special": dict(body=(0, -2, 0), head=(0, -4, -3), eyes="glow", brows="angry", mouth="shout",
                    arms=haruka_special_arms, back=haruka_special_back, front=haruka_special_front),
    "win": dict(body=(-4, -6, -2), head=(-2, -4, -6), eyes="happy", brows="up", mouth="grin",
                arms=haruka_win_arms, back=minato_win_back, front=haruka_win_front),
}


# ================================================================ ゲンさん (the ramen stall)

def strainer(x, y, ang=-30):
    """The noodle strainer (tebo) on its long handle, held at (x, y), pointing along ang degrees."""
    a = math.radians(ang)
    ex, ey = x + 56 * math.cos(a), y + 56 * math.sin(a)
    return (line(x, y, ex, ey, color=INK, w=8) + line(x, y, ex, ey, color="#c89a5a", w=4.5)
            + f'<g transform="rotate({f(ang + 90)} {f(ex)} {f(ey)})">'
            + P(f"M{f(ex - 18)},{f(ey - 2)} L{f(ex + 18)},{f(ey - 2)} L{f(ex + 12)},{f(ey - 34)} Q{f(ex)},{f(ey - 42)} "
                f"{f(ex - 12)},{f(ey - 34)} Z", "#d8dde6", sw=2.6)
            + "".join(line(ex - 14 + k * 7, ey - 4, ex - 10 + k * 5, ey - 34, color="#8a8f9a", w=1.2) for k in range(5))
            + ell(ex, ey - 2, 18, 4, "#b8bdc6", sw=2.4) + "</g>")


def gen_attack_arms(C, b, f_):
    (bx, by), (fx, fy) = b, f_
    hx, hy = fx - 4, fy - 64
    return ([arm(C, [(bx, by), (bx - 20, by + 36), (bx + 4, by + 66)], hand="fist")],
            [arm(C, [(fx, fy), (fx + 30, fy - 30), (hx, hy)], hand="fist", holding=strainer(hx, hy, -55))])


def gen_attack_front(ctx, C, hx, hy):
    sx, sy = body_point(C, "attack", CX + C["W"] - 8 - 4 + 44, 186 - 64 - 66)
    d = f"M{f(sx - 10)},{f(sy - 30)} C{f(sx + 40)},{f(sy - 10)} {f(sx + 50)},{f(sy + 60)} {f(sx + 20)},{f(sy + 120)}"
    out = [outlined(d, "#bfe6ff", 7, ow=2), stroke_path(d, color="#ffffff", w=2.5)]
    r = random.Random("yugiri")
    for _ in range(9):
        t = r.random()
        x = sx + 20 + t * 40 + r.randint(-10, 10)
        y = sy - 20 + t * 130 + r.randint(-10, 10)
        out.append(P(f"M{f(x)},{f(y)} q5,8 5,12 a5,5 0 0 1 -10,0 q0,-4 5,-12 Z", "#bfe6ff", sw=1.8))
    return "\n".join(out)


def gen_attack_back(ctx, C, hx, hy):
    return speed_lines(C["name"], color="#fff0e0")


def ramen_bowl(cx, cy, r):
    """A big bowl of ramen seen from the front and a little above."""
    out = [P(f"M{cx - r},{cy - 6} Q{cx - r},{cy + r * 0.75} {cx},{cy + r * 0.8} Q{cx + r},{cy + r * 0.75} {cx + r},{cy - 6} Z",
             "#d8342c", sw=3),
           f'<path d="M{cx - r * 0.86},{cy + r * 0.2} Q{cx},{cy + r * 0.5} {cx + r * 0.86},{cy + r * 0.2}" fill="none" '
           f'stroke="#ffffff" stroke-width="4" stroke-dasharray="8 6"/>',
           ell(cx, cy - 6, r, r * 0.28, "#f0c060", sw=3)]
    for k in range(5):
        out.append(stroke_path(f"M{cx - r * 0.8 + k * r * 0.18},{cy - 4} q6,-8 12,0 t12,0", color="#fff2a8", w=3))
    out.append(ell(cx - r * 0.45, cy - 10, r * 0.2, r * 0.12, "#c87850", sw=2))
    out.append(ell(cx + r * 0.1, cy - 12, r * 0.16, r * 0.1, "#ffffff", sw=2) +
               stroke_path(f"M{cx + r * 0.04},{cy - 12} q4,-4 8,0", color="#e05a8a", w=2))
    out.append(ell(cx + r * 0.5, cy - 9, r * 0.13, r * 0.1, "#fff6e0", sw=2) + ell(cx + r * 0.5, cy - 9, r * 0.06, r * 0.05,
                                                                                  "#ffb020", stroke=None))
    out.append(f'<rect x="{cx + r * 0.62}" y="{cy - r * 0.5}" width="{r * 0.2}" height="{r * 0.42}" fill="#1e3a24" '
               f'stroke="{INK}" stroke-width="2" transform="rotate(12 {cx + r * 0.7} {cy - 10})"/>')
    return "".join(out)


def gen_special_arms(C, b, f_):
    (bx, by), (fx, fy) = b, f_
    return ([], [arm(C, [(bx, by), (bx + 2, by + 36), (CX - 70, 238)], hand="open"),
                 arm(C, [(fx, fy), (fx - 2, fy + 36), (CX + 70, 238)], hand="open", holding=ramen_bowl(CX, 232, 76))])


def gen_special_back(ctx, C, hx, hy):
    out = [glow_back(ctx, C, cy=130, dark="#2a0a06", dim=0.5)]
    return "\n".join(out)


def gen_special_front(ctx, C, hx, hy):
    out = []
    for x, y, s in [(40, 130, 60), (274, 120, 64), (70, 40, 40), (246, 30, 44)]:
        out.append(F.steam_sym(x, y, s, "#ffffff"))
    return "\n".join(out)


def kitchen_timer(x, y, s):
    k = s / 20
    return (f'<g transform="translate({f(x)},{f(y)}) scale({f(k)}) rotate(-12)">'
            f'<circle cx="0" cy="2" r="14" fill="#ffffff" stroke="{INK}" stroke-width="2.4"/>'
            f'<rect x="-4" y="-16" width="8" height="5" rx="1.5" fill="#d8342c" stroke="{INK}" stroke-width="1.8"/>'
            f'<path d="M0,2 L0,-7 M0,2 L6,5" stroke="{INK}" stroke-width="2" stroke-linecap="round"/>'
            f'<path d="M-18,-8 l-6,-3 M18,-8 l6,-3 M-20,2 l-7,0 M20,2 l7,0" stroke="{INK}" stroke-width="2" '
            'stroke-linecap="round"/></g>')


def gen_win_arms(C, b, f_):
    (bx, by), (fx, fy) = b, f_
    return ([F.arm(C, [(bx, by), (bx - 10, by + 50), (bx - 6, by + 100)])],
            [arm(C, [(fx, fy), (fx + 28, fy - 6), (fx + 34, fy - 52)], hand="thumb")])


def gen_win_front(ctx, C, hx, hy):
    out = [kitchen_timer(262, 54, 30)]
    for x, y, s in [(40, 40, 26), (30, 150, 20), (290, 150, 20)]:
        out.append(F.steam_sym(x, y, s, "#ffffff"))
    out.append(twinkles([(80, 20, 9), (230, 100, 7), (250, 210, 8)]))
    return "\n".join(out)


GEN = {
    "attack": dict(body=(2, 2, 2), head=(4, 2, 4), arms=gen_attack_arms, back=gen_attack_back,
                   front=gen_attack_front, keys=[(296, 96, -14, 28), (290, 40, 12, 24), (298, 230, -8, 24), (248, 238, 20, 22)]),
    "special": dict(body=(0, -4, 0), head=(0, -6, 0), eyes="fierce", brows="angry", mouth="shout",
                    arms=gen_special_arms, back=gen_special_back, front=gen_special_front),
    "win": dict(body=(-2, -4, -2), head=(0, -2, -5), eyes="happy", brows="up", mouth="grin",
                arms=gen_win_arms, back=minato_win_back, front=gen_win_front),
}


MOVES = {"s0a": MINATO, "ch1": KOTARO, "ch2": HARUKA, "ch3": GEN}
