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
    bdx, bdy, br = F.pose_plan(C, pose)["body"]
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


# ================================================================ ルナ (the fortune teller)

def tarot(x, y, rot, s=1.0, face="#3a2460"):
    w, h = 22 * s, 34 * s
    return (f'<g transform="rotate({f(rot)} {f(x)} {f(y)})">'
            f'<rect x="{f(x - w / 2)}" y="{f(y - h / 2)}" width="{f(w)}" height="{f(h)}" rx="3" fill="{face}" '
            f'stroke="{INK}" stroke-width="2.2"/>'
            f'<rect x="{f(x - w / 2 + 3)}" y="{f(y - h / 2 + 3)}" width="{f(w - 6)}" height="{f(h - 6)}" rx="2" fill="none" '
            f'stroke="#ffe27a" stroke-width="1.6"/>'
            f'<polygon points="{star(x, y - 3 * s, 6 * s, 2.6 * s)}" fill="#ffe27a"/>'
            f'<path d="M{f(x - 3 * s)},{f(y + 6 * s)} a4,4 0 1 0 {f(6 * s)},0 a3,3 0 1 1 {f(-6 * s)},0 Z" fill="#ffe27a"/></g>')


def luna_attack_arms(C, b, f_):
    (bx, by), (fx, fy) = b, f_
    return ([arm(C, [(bx, by), (bx - 20, by + 36), (bx + 2, by + 64)], hand="fist")],
            [arm(C, [(fx, fy), (fx + 32, fy - 6), (fx + 48, fy - 36)], hand="open",
                 holding=tarot(fx + 56, fy - 56, 20, 0.9))])


def luna_attack_front(ctx, C, hx, hy):
    out = []
    for x, y, rot in [(238, 60, 30), (268, 110, 50), (252, 170, 70), (290, 200, 90)]:
        out.append(stroke_path(f"M{x - 40},{y + 10} Q{x - 20},{y - 6} {x},{y}", color=C["aura"], w=3, extra='opacity="0.8"'))
        out.append(tarot(x, y, rot, 1.0))
    return "\n".join(out)


def luna_attack_back(ctx, C, hx, hy):
    return speed_lines(C["name"], color="#d8c0ff")


def crystal_ball(ctx, C, x, y, r):
    gid = ctx.uid("ball")
    ctx.defs.append(rad_grad(gid, [(0, "#ffffff"), (0.5, C["aura"]), (1, C["accent"])], cx=0.35, cy=0.35, r=0.7))
    return (f'<circle cx="{x}" cy="{y}" r="{r}" fill="url(#{gid})" stroke="{INK}" stroke-width="3"/>'
            f'<polygon points="{star(x + 4, y - 2, r * 0.35, r * 0.14)}" fill="#ffffff" opacity="0.9"/>'
            f'<path d="M{x - r * 0.7},{y + r * 0.75} L{x + r * 0.7},{y + r * 0.75} L{x + r * 0.5},{y + r * 1.15} '
            f'L{x - r * 0.5},{y + r * 1.15} Z" fill="{C["accent2"]}" stroke="{INK}" stroke-width="2.4"/>')


class _Ball:
    ctx = None


def luna_special_arms(C, b, f_):
    (bx, by), (fx, fy) = b, f_
    x, y = CX + 4, 206
    ball = crystal_ball(_Ball.ctx, C, x, y, 30) if _Ball.ctx else ""
    return ([], [arm(C, [(bx, by), (bx + 4, by + 36), (x - 30, y + 18)], hand="open"),
                 arm(C, [(fx, fy), (fx + 2, fy + 36), (x + 30, y + 18)], hand="open", holding=ball)])


def constellation(pts_, col):
    out = [stroke_path("M" + " L".join(f"{x},{y}" for x, y in pts_), color=col, w=1.8, extra='opacity="0.8"')]
    for x, y in pts_:
        out.append(f'<polygon points="{star(x, y, 6, 2.4)}" fill="#ffffff"/>')
    return "".join(out)


def luna_special_back(ctx, C, hx, hy):
    _Ball.ctx = ctx
    out = [glow_back(ctx, C, cy=200, dark="#0a0620", dim=0.5)]
    out.append(constellation([(20, 40), (60, 24), (96, 50), (80, 96), (34, 110)], "#ffe27a"))
    out.append(constellation([(230, 30), (262, 64), (300, 44), (290, 110), (246, 120)], "#ffe27a"))
    out.append('<path d="M286,150 A26,26 0 1 1 260,184 A20,20 0 1 0 286,150 Z" fill="#fff3b0" opacity="0.9"/>')
    return "\n".join(out)


def luna_special_front(ctx, C, hx, hy):
    return twinkles([(40, 170, 9), (110, 20, 8), (200, 30, 9), (270, 230, 8), (30, 230, 7)], fill="#ffe27a")


def konpeito(x, y, s, col):
    return (f'<polygon points="{star(x, y, s, s * 0.62, n=8)}" fill="{col}" stroke="{INK}" stroke-width="1.6" '
            'stroke-linejoin="round"/>')


def luna_win_arms(C, b, f_):
    (bx, by), (fx, fy) = b, f_
    return ([arm(C, [(bx, by), (bx - 30, by - 30), (bx - 26, by - 92)], hand="v")],
            [arm(C, [(fx, fy), (fx + 32, fy - 36), (fx + 28, fy - 90)], hand="fist",
                 holding=tarot(fx + 28, fy - 116, -8, 1.3, face="#4a2a78"))])


def luna_win_front(ctx, C, hx, hy):
    r = random.Random("konpeito")
    out = []
    for _ in range(12):
        out.append(konpeito(r.randint(16, 300), r.randint(16, 244), r.choice([5, 6, 7]),
                            r.choice(["#ffb3d0", "#fff3a0", "#b8e8ff", "#d8c0ff", "#ffffff"])))
    return "\n".join(out)


LUNA = {
    "attack": dict(body=(4, 2, 3), head=(4, 4, 5), arms=luna_attack_arms, back=luna_attack_back,
                   front=luna_attack_front, keys=[(286, 24, -14, 26), (214, 236, 12, 24), (300, 150, -8, 22), (200, 20, 20, 22)]),
    "special": dict(body=(0, -2, 0), head=(0, -4, 4), eyes="glow", brows="up", mouth="calm",
                    arms=luna_special_arms, back=luna_special_back, front=luna_special_front),
    "win": dict(body=(-4, -6, -2), head=(0, -4, -6), eyes="wink", brows="up", mouth="smile",
                arms=luna_win_arms, back=minato_win_back, front=luna_win_front),
}


# ================================================================ ジョー (the arcade)

def arcade_stick(x, y):
    """An arcade stick laid in front of him: the box, the ball-top lever and six buttons."""
    out = [P(f"M{x - 60},{y} L{x + 60},{y} L{x + 70},{y + 34} L{x - 70},{y + 34} Z", "#2a2a30", sw=3),
           f'<rect x="{x - 70}" y="{y + 34}" width="140" height="10" fill="#1a1a20" stroke="{INK}" stroke-width="2.4"/>',
           line(x - 34, y + 16, x - 34, y - 20, color=INK, w=7), line(x - 34, y + 16, x - 34, y - 20, color="#c8c8d0", w=3),
           ell(x - 34, y - 24, 10, 10, "#e0302a", sw=2.6)]
    for i, col in enumerate(["#9be22c", "#ff3ab0", "#3ad0ff", "#ffe14a", "#9be22c", "#ff3ab0"]):
        bx_ = x + 4 + (i % 3) * 18
        by_ = y + 10 + (i // 3) * 12
        out.append(ell(bx_, by_, 6.5, 4, col, sw=2))
    return "".join(out)


def joe_attack_arms(C, b, f_):
    (bx, by), (fx, fy) = b, f_
    x, y = CX + 20, 206
    return ([], [arm(C, [(bx, by), (bx + 16, by + 30), (x - 34, y - 26)], hand="fist"),
                 arm(C, [(fx, fy), (fx + 14, fy + 20), (x + 26, y + 2)], hand="open", holding=arcade_stick(x, y))])


def pixel_burst(x, y, s, col, seed):
    r = random.Random(seed)
    out = []
    for _ in range(14):
        a = r.random() * math.pi * 2
        d = r.random() * s
        q = r.choice([6, 8, 10])
        out.append(F.pixel_sym(x + d * math.cos(a), y + d * math.sin(a), q, r.choice([col, "#ffffff", "#ff3ab0"])))
    return "".join(out)


def joe_attack_front(ctx, C, hx, hy):
    return pixel_burst(262, 150, 46, C["fx_col"], "combo") + pixel_burst(240, 60, 30, "#3ad0ff", "combo2")


def joe_attack_back(ctx, C, hx, hy):
    return speed_lines(C["name"], color=C["accent"], opacity=0.5)


def pixel_fireball(x, y, s):
    """An eight-bit fireball flying ahead, drawn in square pixels."""
    rows = ["..oooo..", ".oyyyyo.", "oyywwyyo", "oywwwwyo", "oywwwwyo", "oyywwyyo", ".oyyyyo.", "..oooo.."]
    cols = {"o": "#ff6a1a", "y": "#ffe14a", "w": "#ffffff"}
    out = []
    for j, row in enumerate(rows):
        for i, c in enumerate(row):
            if c in cols:
                out.append(f'<rect x="{f(x + (i - 4) * s)}" y="{f(y + (j - 4) * s)}" width="{f(s)}" height="{f(s)}" '
                           f'fill="{cols[c]}"/>')
    for k in range(1, 4):
        out.append(f'<rect x="{f(x - 4 * s - k * s * 2.2)}" y="{f(y - s * (1.5 - k % 2))}" width="{f(s * 1.4)}" '
                   f'height="{f(s * 1.4)}" fill="#ff6a1a" opacity="{1 - k * 0.25}"/>')
    return f'<g stroke="{INK}" stroke-width="1">' + "".join(out) + "</g>"


def joe_special_arms(C, b, f_):
    (bx, by), (fx, fy) = b, f_
    return ([arm(C, [(bx, by), (bx + 30, by + 14), (CX + 54, 168)], hand="open")],
            [arm(C, [(fx, fy), (fx + 24, fy + 4), (CX + 72, 162)], hand="open")])


def coin(x, y, s):
    return (ell(x, y, s, s, "#e8c050", sw=2) + ell(x, y, s * 0.62, s * 0.62, "none", stroke="#b08a20", sw=1.6))


def joe_special_front(ctx, C, hx, hy):
    out = [pixel_fireball(262, 150, 7)]
    for x, y, s in [(40, 40, 9), (76, 212, 8), (280, 40, 9), (200, 230, 8), (30, 140, 7)]:
        out.append(coin(x, y, s))
    return "\n".join(out)


def joe_special_back(ctx, C, hx, hy):
    return glow_back(ctx, C, cx=230, cy=140, dark="#000000", dim=0.55)


def cola(x, y):
    return (P(f"M{x - 9},{y + 10} L{x - 9},{y - 18} C{x - 9},{y - 28} {x - 4},{y - 30} {x - 4},{y - 40} L{x + 4},{y - 40} "
              f"C{x + 4},{y - 30} {x + 9},{y - 28} {x + 9},{y - 18} L{x + 9},{y + 10} Z", "#4a1e10", sw=2.4)
            + f'<rect x="{x - 9}" y="{y - 14}" width="18" height="12" fill="#e0302a"/>'
            + stroke_path(f"M{x - 6},{y - 8} q6,-5 12,0", color="#ffffff", w=1.6)
            + f'<rect x="{x - 5}" y="{y - 45}" width="10" height="6" rx="1.5" fill="#e0302a" stroke="{INK}" stroke-width="1.6"/>')


def joe_win_arms(C, b, f_):
    (bx, by), (fx, fy) = b, f_
    hx, hy = fx + 22, fy - 96
    return ([arm(C, [(bx, by), (bx - 34, by - 36), (bx - 30, by - 98)], hand="fist")],
            [arm(C, [(fx, fy), (fx + 32, fy - 40), (hx, hy)], hand="fist", holding=cola(hx, hy - 6))])


def joe_win_front(ctx, C, hx, hy):
    bx, by = body_point(C, "win", CX + C["W"] - 8 + 22, 186 - 96 - 56)
    out = [bubbles([(bx - 8, by - 4, 5), (bx + 8, by - 14, 6), (bx, by - 28, 4), (bx + 16, by + 4, 4), (bx - 18, by - 20, 3)])]
    for x, y, s in [(40, 40, 14), (270, 36, 16), (28, 150, 10), (286, 150, 12)]:
        out.append(F.pixel_sym(x, y, s, C["fx_col"]))
    return "\n".join(out)


JOE = {
    "attack": dict(body=(2, 4, 2), head=(4, 6, 8), eyes="fierce", arms=joe_attack_arms, back=joe_attack_back,
                   front=joe_attack_front, keys=[(290, 30, -14, 26), (300, 230, 12, 24), (190, 20, -8, 22), (300, 96, 20, 22)]),
    "special": dict(body=(4, 0, 3), head=(4, -2, 2), eyes="glow", brows="angry", mouth="shout",
                    arms=joe_special_arms, back=joe_special_back, front=joe_special_front),
    "win": dict(body=(-4, -6, -2), head=(0, -4, -6), eyes="happy", brows="up", mouth="grin",
                arms=joe_win_arms, back=minato_win_back, front=joe_win_front),
}


# ================================================================ シズカ (the station)

def shizuka_attack_arms(C, b, f_):
    (bx, by), (fx, fy) = b, f_
    return ([arm(C, [(bx, by), (bx - 12, by + 44), (bx + 8, by + 74)], hand="fist")],
            [arm(C, [(fx, fy), (fx + 34, fy - 16), (fx + 60, fy - 34)], hand="point")])


def shizuka_attack_front(ctx, C, hx, hy):
    x, y = body_point(C, "attack", CX + C["W"] - 8 + 60 + 36, 186 - 34 - 10)
    return (P(f"M{f(x)},{f(y)} L{f(x + 80)},{f(y - 40)} L{f(x + 80)},{f(y + 30)} Z", "#b0ffd0", stroke=None,
              extra='opacity="0.55"')
            + f'<polygon points="{burst(x + 4, y, 16, 7, 8, 0)}" fill="#ffffff" stroke="{INK}" stroke-width="2"/>'
            + ell(x + 4, y, 5, 5, "#7fe0a0", stroke=None))


def shizuka_attack_back(ctx, C, hx, hy):
    return speed_lines(C["name"])


def lantern(x, y, col="#7fe0a0"):
    return (line(x, y, x, y - 16, color=INK, w=3)
            + f'<rect x="{x - 11}" y="{y - 44}" width="22" height="28" rx="4" fill="{col}" stroke="{INK}" stroke-width="2.6"/>'
            + f'<rect x="{x - 13}" y="{y - 48}" width="26" height="6" rx="2" fill="#3a3a44" stroke="{INK}" stroke-width="2"/>'
            + ell(x, y - 30, 6, 8, "#ffffff", stroke=None, extra='opacity="0.7"'))


def train_front(x, y, s):
    """The front of a train rushing in, headlights on."""
    k = s / 100
    return (f'<g transform="translate({f(x)},{f(y)}) scale({f(k)})">'
            f'<path d="M-80,100 L-80,-40 Q-80,-90 -30,-96 L30,-96 Q80,-90 80,-40 L80,100 Z" fill="#e8ecea" '
            f'stroke="{INK}" stroke-width="4"/>'
            f'<path d="M-64,-20 L-60,-70 Q-56,-80 -40,-82 L40,-82 Q56,-80 60,-70 L64,-20 Z" fill="#26332e" '
            f'stroke="{INK}" stroke-width="3"/>'
            f'<rect x="-80" y="10" width="160" height="16" fill="#2e8a5a"/>'
            f'<circle cx="-50" cy="52" r="13" fill="#fff6a8" stroke="{INK}" stroke-width="3"/>'
            f'<circle cx="50" cy="52" r="13" fill="#fff6a8" stroke="{INK}" stroke-width="3"/>'
            f'<rect x="-20" y="40" width="40" height="16" rx="3" fill="#3a3a44"/></g>')


def shizuka_special_arms(C, b, f_):
    (bx, by), (fx, fy) = b, f_
    hx, hy = fx + 22, fy - 98
    return ([F.arm(C, [(bx, by), (bx - 10, by + 50), (bx - 6, by + 100)])],
            [arm(C, [(fx, fy), (fx + 32, fy - 40), (hx, hy)], hand="fist", holding=lantern(hx, hy - 6))])


def shizuka_special_back(ctx, C, hx, hy):
    out = [glow_back(ctx, C, cy=130, dark="#061a10", dim=0.55)]
    out.append(f'<g opacity="0.85">{train_front(60, 140, 90)}</g>')
    for k in range(8):
        y = 60 + k * 22
        out.append(f'<rect x="120" y="{y}" width="200" height="3" fill="#ffffff" opacity="0.6"/>')
    out.append(rays(16, 188, 10, 330, 6, 4, "#fff6a8", 0.35))
    return "\n".join(out)


def shizuka_special_front(ctx, C, hx, hy):
    out = []
    for x, y, s in [(276, 40, 18), (290, 200, 16), (30, 30, 14), (230, 230, 14)]:
        out.append(F.light_sym(x, y, s, C["fx_col"]))
    return "\n".join(out)


def pocket_watch(x, y):
    return (stroke_path(f"M{x},{y - 12} q-10,-14 -20,-6", color="#e8c35a", w=2)
            + ell(x, y, 11, 11, "#e8c35a", sw=2.4) + ell(x, y, 8, 8, "#ffffff", sw=1.4)
            + stroke_path(f"M{x},{y} L{x},{y - 6} M{x},{y} L{x + 5},{y}", w=1.6))


def shizuka_win_arms(C, b, f_):
    (bx, by), (fx, fy) = b, f_
    hx, hy = CX + 46, 66
    return ([], [arm(C, [(bx, by), (bx + 12, by + 40), (CX - 14, 222)], hand="fist", holding=pocket_watch(CX - 12, 206)),
                 arm(C, [(fx, fy), (fx + 30, fy - 40), (hx, hy)], hand="flat", hand_rot=-30)])


def shizuka_win_front(ctx, C, hx, hy):
    return twinkles([(40, 40, 9), (270, 160, 8), (30, 170, 7), (280, 40, 9)], fill="#b0ffd0")


SHIZUKA = {
    "attack": dict(body=(4, 2, 3), head=(4, 2, 2), arms=shizuka_attack_arms, back=shizuka_attack_back,
                   front=shizuka_attack_front, keys=[(250, 30, -14, 26), (296, 60, 12, 24), (298, 226, -8, 22), (236, 232, 20, 22)]),
    "special": dict(body=(0, -2, 0), head=(0, -4, -3), eyes="fierce", brows="angry", mouth="shout",
                    arms=shizuka_special_arms, back=shizuka_special_back, front=shizuka_special_front),
    "win": dict(body=(-2, -4, -1), head=(0, -2, -4), eyes="open", brows="normal", mouth="smile",
                arms=shizuka_win_arms, back=minato_win_back, front=shizuka_win_front),
}


# ================================================================ カイザー (the dojo's emperor)

def sceptre(x, y, ang=-50):
    a = math.radians(ang)
    ex, ey = x + 70 * math.cos(a), y + 70 * math.sin(a)
    bx_, by_ = x - 16 * math.cos(a), y - 16 * math.sin(a)
    return (line(bx_, by_, ex, ey, color=INK, w=9) + line(bx_, by_, ex, ey, color="#f0c030", w=5)
            + f'<g transform="rotate({f(ang + 90)} {f(ex)} {f(ey)})">'
            + F.keycap(ex, ey - 6, 22, "", face="#fff3c0", side="#c89010", rot=0, sw=2.4)
            + F.crown_sym(ex, ey - 26, 14, "#f0c030") + "</g>")


def kaiser_attack_arms(C, b, f_):
    (bx, by), (fx, fy) = b, f_
    hx, hy = fx + 30, fy - 34
    return ([arm(C, [(bx, by), (bx - 26, by + 30), (bx - 12, by + 68)], hand="fist")],
            [arm(C, [(fx, fy), (fx + 26, fy - 4), (hx, hy)], hand="fist", holding=sceptre(hx, hy, -72))])


def bolt(x, y, s, col):
    k = s / 20
    return (f'<polygon transform="translate({f(x)},{f(y)}) scale({f(k)})" points="-4,-20 8,-20 2,-4 10,-4 -6,20 -2,2 -10,2" '
            f'fill="{col}" stroke="{INK}" stroke-width="2" stroke-linejoin="round"/>')


def kaiser_attack_front(ctx, C, hx, hy):
    out = []
    for x, y, s in [(270, 60, 30), (290, 130, 24), (250, 200, 22)]:
        out.append(bolt(x, y, s, "#ffe070"))
    return "\n".join(out)


def kaiser_attack_back(ctx, C, hx, hy):
    return speed_lines(C["name"], color="#ffe070", opacity=0.6)


def kaiser_special_arms(C, b, f_):
    (bx, by), (fx, fy) = b, f_
    return ([arm(C, [(bx, by), (bx - 40, by - 6), (bx - 70, by - 34)], hand="open")],
            [arm(C, [(fx, fy), (fx + 40, fy - 6), (fx + 68, fy - 34)], hand="open")])


def key_orbit(cx, cy, rx, ry, n, col, front):
    out = []
    for i in range(n):
        a = math.pi * 2 * i / n + 0.3
        y = cy + ry * math.sin(a)
        if (math.sin(a) > 0) != front:
            continue
        x = cx + rx * math.cos(a)
        s = 18 + 6 * math.sin(a)
        out.append(F.keycap(x, y, s, "", face="#fff3c0", side=col, rot=math.degrees(a) % 30 - 15, sw=2.2))
    return "".join(out)


def kaiser_special_back(ctx, C, hx, hy):
    out = [glow_back(ctx, C, cy=120, dark="#140c00", dim=0.6)]
    out.append(ell(CX, 150, 140, 46, "none", stroke="#ffe070", sw=3, extra='opacity="0.7" transform="rotate(-10 150 150)"'))
    out.append(key_orbit(CX, 150, 140, 46, 12, "#c89010", front=False))
    return "\n".join(out)


def kaiser_special_front(ctx, C, hx, hy):
    out = [key_orbit(CX, 150, 140, 46, 12, "#c89010", front=True)]
    for x, y, s in [(30, 30, 22), (288, 30, 24), (157, 14, 18)]:
        out.append(F.crown_sym(x, y, s, C["fx_col"]))
    return "\n".join(out)


def kaiser_win_arms(C, b, f_):
    (bx, by), (fx, fy) = b, f_
    hx, hy = CX + 30, 116
    return ([F.arm(C, [(bx, by), (bx - 26, by + 40), (bx + 4, by + 70)], hand="fist")],
            [arm(C, [(fx, fy), (fx + 20, fy - 30), (hx, hy)], hand="flat", hand_rot=-110)])


def kaiser_win_front(ctx, C, hx, hy):
    out = []
    r = random.Random("kinkira")
    for _ in range(10):
        out.append(coin(r.randint(16, 300), r.randint(10, 250), r.choice([6, 7, 8])))
    for x, y, s in [(40, 40, 22), (280, 36, 26)]:
        out.append(F.crown_sym(x, y, s, C["fx_col"]))
    return "\n".join(out)


KAISER = {
    "attack": dict(body=(4, 2, 3), head=(4, 2, 4), arms=kaiser_attack_arms, back=kaiser_attack_back,
                   front=kaiser_attack_front, keys=[(232, 24, -14, 28), (300, 86, 12, 24), (298, 228, -8, 24), (212, 232, 20, 22)]),
    "special": dict(body=(0, -2, 0), head=(0, -4, -2), eyes="glow", brows="angry", mouth="smirk",
                    arms=kaiser_special_arms, back=kaiser_special_back, front=kaiser_special_front),
    "win": dict(body=(-4, -4, -3), head=(0, -4, -10), eyes="happy", brows="up", mouth="laugh",
                arms=kaiser_win_arms, back=minato_win_back, front=kaiser_win_front),
}


# ================================================================ デバッガー (the staff room)

def bug_net(x, y, ang, col, length=78):
    a = math.radians(ang)
    ex, ey = x + length * math.cos(a), y + length * math.sin(a)
    bx_, by_ = x - 20 * math.cos(a), y - 20 * math.sin(a)
    return (line(bx_, by_, ex, ey, color=INK, w=9) + line(bx_, by_, ex, ey, color="#c8a060", w=5)
            + f'<g transform="rotate({f(ang + 90)} {f(ex)} {f(ey)})">'
            + P(f"M{f(ex - 28)},{f(ey - 12)} C{f(ex - 34)},{f(ey - 60)} {f(ex + 20)},{f(ey - 66)} {f(ex + 28)},{f(ey - 12)} Z",
                "#ffffff", extra='fill-opacity="0.55"')
            + "".join(stroke_path(f"M{f(ex - 22 + k * 11)},{f(ey - 12)} Q{f(ex - 16 + k * 8)},{f(ey - 40)} {f(ex - 8 + k * 4)},{f(ey - 56)}",
                                  color="#888", w=1) for k in range(5))
            + ell(ex, ey - 12, 30, 10, "none", stroke=col, sw=3.5) + "</g>")


def sticky(x, y, rot, col, tick=False):
    out = (f'<g transform="rotate({f(rot)} {f(x)} {f(y)})"><rect x="{f(x - 10)}" y="{f(y - 10)}" width="20" height="20" '
           f'fill="{col}" stroke="{INK}" stroke-width="1.8"/>')
    if tick:
        out += stroke_path(f"M{f(x - 5)},{f(y)} L{f(x - 1)},{f(y + 5)} L{f(x + 6)},{f(y - 5)}", color="#2e8a5a", w=2.6)
    else:
        out += (line(x - 6, y - 3, x + 6, y - 3, color=INK, w=1, extra='opacity="0.5"')
                + line(x - 6, y + 3, x + 4, y + 3, color=INK, w=1, extra='opacity="0.5"'))
    return out + "</g>"


def debugger_attack_arms(C, b, f_):
    (bx, by), (fx, fy) = b, f_
    hx, hy = fx + 8, fy - 16
    return ([arm(C, [(bx, by), (bx - 18, by + 40), (bx + 4, by + 70)], hand="fist")],
            [arm(C, [(fx, fy), (fx + 26, fy + 6), (hx, hy)], hand="fist",
                 holding=bug_net(hx, hy, -42, C["accent"], length=58))])


def debugger_attack_front(ctx, C, hx, hy):
    out = [stroke_path("M190,20 Q300,40 296,170", color="#ffffff", w=4, extra='opacity="0.8"'),
           stroke_path("M200,36 Q286,56 282,160", color="#ffffff", w=2.5, extra='opacity="0.6"')]
    for x, y, s in [(290, 200, 22), (250, 230, 18), (300, 120, 16)]:
        out.append(F.bug_sym(x, y, s, C["fx_col"]))
    return "\n".join(out)


def debugger_attack_back(ctx, C, hx, hy):
    return speed_lines(C["name"], color="#ff6ac0", opacity=0.5)


def debugger_special_arms(C, b, f_):
    (bx, by), (fx, fy) = b, f_
    return ([arm(C, [(bx, by), (bx - 34, by - 26), (bx - 44, by - 84)], hand="open")],
            [arm(C, [(fx, fy), (fx + 34, fy - 26), (fx + 46, fy - 84)], hand="open")])


def debugger_special_back(ctx, C, hx, hy):
    return glow_back(ctx, C, cy=130, dark="#0a0a14", dim=0.6)


def debugger_special_front(ctx, C, hx, hy):
    out = []
    cols = [C["accent2"], "#6ad0f0", C["accent"], "#b8f070"]
    for i in range(22):
        a = i * 0.62
        r = 40 + i * 5.4
        x, y = CX + r * math.cos(a), 140 + r * 0.7 * math.sin(a)
        if 0 < x < W_PIC and 0 < y < H_PIC and not (100 < x < 200 and 40 < y < 170):
            out.append(sticky(x, y, (i * 37) % 60 - 30, cols[i % 4], tick=i % 3 == 0))
    for x, y, s in [(30, 30, 20), (290, 40, 22), (40, 220, 18)]:
        out.append(F.bug_sym(x, y, s, C["fx_col"]))
    return "\n".join(out)


def energy_can(x, y):
    return (f'<rect x="{x - 9}" y="{y - 38}" width="18" height="32" rx="3" fill="#e0389a" stroke="{INK}" stroke-width="2.4"/>'
            f'<rect x="{x - 9}" y="{y - 28}" width="18" height="8" fill="#ffe14a"/>'
            f'<path d="M{x - 4},{y - 20} l3,-6 l2,4 l3,-6" fill="none" stroke="{INK}" stroke-width="1.6"/>')


def debugger_win_arms(C, b, f_):
    (bx, by), (fx, fy) = b, f_
    hx, hy = CX + 26, 150
    return ([F.arm(C, [(bx, by), (bx - 10, by + 50), (bx - 6, by + 100)])],
            [arm(C, [(fx, fy), (fx + 24, fy - 10), (hx, hy)], hand="fist",
                 holding=f'<g transform="rotate(-60 {hx} {hy - 20})">{energy_can(hx, hy)}</g>')])


def debugger_win_front(ctx, C, hx, hy):
    out = []
    for i, (x, y) in enumerate([(30, 40), (70, 130), (26, 210), (286, 30), (296, 120), (250, 220), (206, 30)]):
        out.append(sticky(x, y, (i * 23) % 50 - 25, [C["accent2"], "#b8f070"][i % 2], tick=True))
    out.append(twinkles([(80, 20, 8), (250, 200, 7)]))
    return "\n".join(out)


DEBUGGER = {
    "attack": dict(body=(6, 2, 4), head=(4, 2, 4), net_in_hand=True, arms=debugger_attack_arms,
                   back=debugger_attack_back, front=debugger_attack_front,
                   keys=[(300, 70, -14, 26), (212, 236, 12, 24), (300, 236, -8, 22), (250, 150, 20, 22)]),
    "special": dict(body=(0, -2, 0), head=(0, -4, -3), eyes="glow", brows="angry", mouth="shout",
                    arms=debugger_special_arms, back=debugger_special_back, front=debugger_special_front),
    "win": dict(body=(-2, -4, -3), head=(2, -2, -14), eyes="closed", brows="up", mouth="sip",
                arms=debugger_win_arms, back=minato_win_back, front=debugger_win_front),
}


# ================================================================ ミナト・本気モード

def fire_attack_arms(C, b, f_):
    (bx, by), (fx, fy) = b, f_
    return ([arm(C, [(bx, by), (bx - 26, by + 26), (bx - 8, by + 58)], hand="fist")],
            [arm(C, [(fx, fy), (fx + 36, fy - 6), (fx + 70, fy - 16)], hand="fist")])


def fire_attack_front(ctx, C, hx, hy):
    x, y = body_point(C, "attack", CX + C["W"] - 8 + 70, 186 - 16)
    out = []
    for k, (dx, dy, s) in enumerate([(-96, 10, 30), (-74, -2, 28), (-52, 8, 24)]):
        out.append(F.flame_sym(x + dx, y + dy, s, "#ff6a3a").replace("<g ", f'<g opacity="{0.55 + k * 0.15}" ', 1))
    out.append(f'<polygon points="{burst(x + 14, y, 32, 14, 10, 0, [1, 0.75])}" fill="#ffffff" stroke="{INK}" '
               'stroke-width="3" stroke-linejoin="round"/>')
    out.append(f'<polygon points="{burst(x + 14, y, 20, 9, 10, 18)}" fill="{C["fx_col"]}"/>')
    return "\n".join(out)


def fire_attack_back(ctx, C, hx, hy):
    return speed_lines(C["name"], color="#fff0c0")


def fire_special_arms(C, b, f_):
    (bx, by), (fx, fy) = b, f_
    return ([arm(C, [(bx, by), (bx + 40, by + 12), (CX + 78, 170)], hand="open")],
            [arm(C, [(fx, fy), (fx + 30, fy + 4), (CX + 94, 164)], hand="open")])


def fire_special_front(ctx, C, hx, hy):
    gid = ctx.uid("fireball")
    ctx.defs.append(rad_grad(gid, [(0, "#ffffff"), (0.35, "#ffe27a"), (0.7, "#ff7a3a", 0.9), (1, "#ff3a1a", 0)]))
    out = [f'<circle cx="290" cy="150" r="50" fill="url(#{gid})"/>',
           F.flame_sym(294, 150, 50, "#ff6a3a").replace("<g ", '<g opacity="0.85" ', 1)]
    for x, y, s in [(30, 30, 24), (285, 40, 26), (20, 200, 20), (157, 18, 18)]:
        out.append(F.flame_sym(x, y, s, C["fx_col"]))
    return "\n".join(out)


def fire_special_back(ctx, C, hx, hy):
    return glow_back(ctx, C, cx=240, cy=160, dark="#1a0604", dim=0.55)


def fire_win_arms(C, b, f_):
    (bx, by), (fx, fy) = b, f_
    return ([arm(C, [(bx, by), (bx - 30, by - 8), (bx - 36, by - 50)], hand="thumb")],
            [arm(C, [(fx, fy), (fx + 30, fy - 42), (fx + 24, fy - 100)], hand="fist")])


def fire_win_front(ctx, C, hx, hy):
    x, y = body_point(C, "win", CX + C["W"] - 8 + 24, 186 - 100 - 26)
    out = [F.flame_sym(x, y, 34, "#ff6a3a")]
    for x_, y_, s in [(40, 40, 22), (286, 150, 18), (28, 160, 16)]:
        out.append(F.flame_sym(x_, y_, s, C["fx_col"]))
    out.append(twinkles([(80, 20, 9), (250, 200, 8), (230, 30, 7)]))
    return "\n".join(out)


FIRE = {
    "attack": dict(body=(10, 4, 8), head=(6, 4, 6), arms=fire_attack_arms, back=fire_attack_back,
                   front=fire_attack_front, keys=[(232, 36, -14, 30), (290, 90, 12, 26), (296, 232, -8, 24), (200, 228, 20, 22)]),
    "special": dict(body=(4, 0, 3), head=(4, -2, 2), eyes="glow", brows="angry", mouth="shout",
                    arms=fire_special_arms, back=fire_special_back, front=fire_special_front),
    "win": dict(body=(-4, -6, -2), head=(0, -4, -6), eyes="wink", brows="up", mouth="grin",
                arms=fire_win_arms, back=minato_win_back, front=fire_win_front),
}


MOVES = {"s0a": MINATO, "s0a2": FIRE, "ch1": KOTARO, "ch2": HARUKA, "ch3": GEN, "ch4": LUNA, "ch5": JOE, "ch6": SHIZUKA,
         "ch7": KAISER, "ks03": DEBUGGER}
