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


MOVES = {"s0a": MINATO}
