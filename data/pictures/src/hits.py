"""Each fighter taking a hit and losing, in poses of their own: the arms, what they drop or cling
to, and the effects around them, laid over the moves of moves.py (the same rules hold: drawn facing
right, no lettering, props on the side the fighter faces). Most start from two plans, `hit` and
`beaten`, and change what their fighter would.
"""

import random

import fighters as F
from moves import (DEBUGGER, FIRE, GEN, HARUKA, JOE, KAISER, KOTARO, LUNA, MINATO, SHIZUKA, arcade_stick,
                   body_point, bolt, bubbles, camera, cat_head, coin, kitchen_timer, lantern, newspaper,
                   pixel_burst, pocket_watch, ramen_bowl, ramune, sceptre, sticky, strainer, tarot, teapot,
                   train_front)
from svgkit import INK, burst, f, rays, star

W_PIC, H_PIC, CX = F.W_PIC, F.H_PIC, F.CX
P, ell, line, stroke_path = F.P, F.ell, F.line, F.stroke_path
arm = F.arm


def hit_back(ctx, C, hx, hy, tint, rays_col="#ffffff"):
    """The flash of a hit: the picture tinted, rays from where the blow came (ahead of the face)."""
    return (f'<rect width="{W_PIC}" height="{H_PIC}" fill="{tint}" opacity="0.32"/>'
            + rays(hx + 96, hy - 24, 30, 330, 20, 3, rays_col, 0.5))


def gloom_back(tint, streaks="#8a8ad0", n=9, seed=0):
    """A beaten fighter's gloom: the picture dimmed, and falling streaks."""
    r = random.Random(seed)
    out = [f'<rect width="{W_PIC}" height="{H_PIC}" fill="{tint}" opacity="0.5"/>']
    for i in range(n):
        x = 10 + i * (300 / n) + r.randint(-6, 6)
        out.append(line(x, 0, x, 50 + r.randint(0, 50), color=streaks, w=2, extra='opacity="0.7"'))
    return "\n".join(out)


def impact(x, y, s=1.0, col="#ffd23f"):
    return (f'<polygon points="{burst(x, y, 30 * s, 12 * s, 9, 10, [1, 0.7, 0.9])}" fill="#ffffff" stroke="{INK}" '
            'stroke-width="3" stroke-linejoin="round"/>'
            f'<polygon points="{burst(x, y, 18 * s, 8 * s, 9, 30)}" fill="{col}"/>')


def sweat(hx, hy, spots=((-58, -36), (-68, -6))):
    return "".join(P(f"M{hx + dx},{hy + dy} q6,9 6,14 a6,6 0 0 1 -12,0 q0,-5 6,-14 Z", "#9ad8ff", sw=2,
                     extra=f'transform="rotate(-60 {hx + dx} {hy + dy})"') for dx, dy in spots)


def drop(hx, hy):
    """The one sweat drop of a beaten face."""
    return P(f"M{hx + 52},{hy - 30} q8,12 8,18 a8,8 0 0 1 -16,0 q0,-6 8,-18 Z", "#9ad8ff", sw=2.4)


def rotated(svg, x, y, ang):
    return f'<g transform="rotate({f(ang)} {f(x)} {f(y)})">{svg}</g>'


def hands_to_head(C, b, f_, hand="open"):
    """Both hands flung up to the sides of the head."""
    (bx, by), (fx, fy) = b, f_
    return ([arm(C, [(bx, by), (bx - 26, by - 40), (bx + 4, by - 86)], hand=hand)],
            [arm(C, [(fx, fy), (fx + 26, fy - 40), (fx - 2, fy - 86)], hand=hand)])


def slumped(C, b, f_, holding_f="", hand_f="open"):
    """Arms hanging limp, the front hand low and open, perhaps still holding something."""
    (bx, by), (fx, fy) = b, f_
    return ([arm(C, [(bx, by), (bx - 10, by + 44), (bx - 2, by + 90)])],
            [arm(C, [(fx, fy), (fx + 26, fy + 34), (fx + 52, fy + 40)], hand=hand_f, holding=holding_f)])


def crossed_guard(C, b, f_):
    """Fists crossed before the face."""
    (bx, by), (fx, fy) = b, f_
    return ([arm(C, [(bx, by), (bx + 14, by + 20), (CX + 58, fy - 64)], hand="fist")],
            [arm(C, [(fx, fy), (fx + 26, fy + 18), (CX + 34, fy - 60)], hand="fist")])


def thrown_back(C, b, f_, hand="open"):
    """Knocked backwards: both arms thrown out behind and ahead."""
    (bx, by), (fx, fy) = b, f_
    return ([arm(C, [(bx, by), (bx - 40, by - 10), (bx - 78, by - 36)], hand=hand)],
            [arm(C, [(fx, fy), (fx + 36, fy - 20), (fx + 60, fy - 58)], hand=hand)])


# ミナト: the music knocked out of her headphones; the ramune spilt
def minato_damage_front(ctx, C, hx, hy):
    out = [impact(hx + 70, hy - 42)]
    for x, y, sz, a in [(236, 40, 20, 30), (268, 120, 16, -40), (210, 200, 14, 60), (40, 30, 14, -20)]:
        out.append(rotated(F.note_sym(x, y, sz, C["fx_col"]), x, y, a))
    out.append(line(hx + 40, hy - 80, hx + 70, hy - 100, color="#ffffff", w=3))
    return "\n".join(out)


def minato_lose_arms(C, b, f_):
    (fx, fy) = f_
    return slumped(C, b, f_, holding_f=rotated(ramune(fx + 52, fy + 40), fx + 52, fy + 40, 100), hand_f="fist")


def minato_lose_front(ctx, C, hx, hy):
    fx, fy = F.shoulders(C)[1]
    x, y = body_point(C, "lose", fx + 96, fy + 40)
    return "\n".join([drop(hx, hy), bubbles([(x + 8, y + 6, 5), (x + 22, y + 14, 4), (x + 34, y + 4, 3)]),
                      rotated(F.note_sym(60, 200, 16, "#6a7a9a"), 60, 200, 160),
                      rotated(F.note_sym(250, 210, 14, "#6a7a9a"), 250, 210, -150)])


# ミナト, 本気モード: the blow caught on crossed fists; the fire gone to smoke
def fire_damage_front(ctx, C, hx, hy):
    return "\n".join([impact(hx + 96, hy - 10, 1.1, "#ff6a3a")]
                     + [F.flame_sym(x, y, sz, "#ff8a3a") for x, y, sz in [(262, 40, 16), (280, 150, 14), (236, 210, 12)]])


def fire_lose_front(ctx, C, hx, hy):
    return "\n".join([drop(hx, hy)] + [F.steam_sym(x, y, sz, "#9a9aa8") for x, y, sz in
                                       [(80, 40, 20), (150, 20, 16), (230, 44, 18)]])


# コタロウ: the tea knocked from his hand; asleep at last, the café cat asleep on him
def kotaro_damage_arms(C, b, f_):
    (bx, by), (fx, fy) = b, f_
    return ([arm(C, [(bx, by), (bx - 12, by + 50), (bx - 10, by + 100)])],
            [arm(C, [(fx, fy), (fx + 34, fy + 14), (fx + 52, fy - 30)], hand="open")])


def kotaro_damage_front(ctx, C, hx, hy):
    out = [impact(hx + 74, hy - 40)]
    out.append(rotated(teapot(262, 196), 262, 196, 50))
    for x, y, r in [(238, 168, 5), (226, 150, 4), (250, 140, 3.5), (212, 176, 3)]:
        out.append(ell(x, y, r, r * 1.3, "#c8904a", sw=1.6))
    out.append(cat_head(52, 44, 30, C["accent2"]))
    return "\n".join(out)


def kotaro_lose_front(ctx, C, hx, hy):
    out = [cat_head(234, 214, 38, C["accent2"], eyes="closed")]
    # the sleeper's bubble at his nose, and three round puffs of sleep rising
    out.append(ell(hx + 34, hy + 18, 12, 11, "#e8fbff", sw=2, extra='fill-opacity="0.7"'))
    for i, (x, y, r) in enumerate([(hx + 60, hy - 40, 7), (hx + 80, hy - 66, 9), (hx + 104, hy - 96, 11)]):
        out.append(ell(x, y, r, r, "#ffffff", sw=2, extra='fill-opacity="0.8"'))
    return "\n".join(out)


# ハルカ: her extra torn from her hands; buried under the sheets, the camera dropped
def haruka_damage_front(ctx, C, hx, hy):
    out = [impact(hx + 80, hy - 36)]
    for x, y, rot in [(240, 60, 24), (270, 170, -30), (40, 40, -18)]:
        out.append(newspaper(x, y, 44, 34, rot))
    return "\n".join(out)


def haruka_lose_front(ctx, C, hx, hy):
    out = [drop(hx, hy)]
    for x, y, rot in [(110, 236, -8), (190, 240, 12), (150, 218, 4)]:
        out.append(newspaper(x, y, 60, 44, rot))
    out.append(rotated(camera(262, 206), 262, 206, 160))
    return "\n".join(out)


# ゲンさん: the bowl upset and the noodles flying; the strainer hung up, the timer run out
def gen_damage_front(ctx, C, hx, hy):
    out = [impact(hx + 72, hy - 46)]
    out.append(rotated(ramen_bowl(250, 190, 30), 250, 190, 120))
    for k in range(4):
        out.append(stroke_path(f"M{236 + k * 8},{166 - k * 4} q-10,-20 4,-36 t-2,-30", color="#f6d27a", w=3.5))
    return "\n".join(out)


def gen_lose_arms(C, b, f_):
    (fx, fy) = f_
    return slumped(C, b, f_, holding_f=strainer(fx + 52, fy + 40, 80), hand_f="fist")


def gen_lose_front(ctx, C, hx, hy):
    return "\n".join([drop(hx, hy), kitchen_timer(262, 60, 0.8),
                      F.steam_sym(60, 60, 16, "#b8b0c8")])


# ルナ: the cards scattered; the crystal ball cracked and the stars put out
def luna_damage_front(ctx, C, hx, hy):
    out = [impact(hx + 76, hy - 40)]
    for x, y, rot in [(246, 40, 30), (276, 120, -24), (36, 60, -40)]:
        out.append(tarot(x, y, rot, 0.8))
    return "\n".join(out)


def luna_lose_front(ctx, C, hx, hy):
    x, y = 236, 214
    # the ball gone dull: flat glass, no glow left in it
    out = [drop(hx, hy), ell(x, y, 26, 26, "#b8b0d8", sw=3), ell(x - 9, y - 9, 6, 5, "#ffffff", stroke=None,
                                                                   extra='opacity="0.7"'),
           P(f"M{x - 22},{y + 20} L{x + 22},{y + 20} L{x + 16},{y + 32} L{x - 16},{y + 32} Z", "#5a3a7a", sw=2.4)]
    out.append(stroke_path(f"M{x - 8},{y - 24} l6,12 l-8,8 l10,10 l-4,14", color=INK, w=2.4))
    for sx, sy in [(40, 40), (90, 20), (270, 30)]:
        out.append(f'<polygon points="{star(sx, sy, 8, 3.4)}" fill="#6a6a8a" stroke="{INK}" stroke-width="1.5"/>')
    return "\n".join(out)


# ジョー: the stick knocked out of his hand in a shower of pixels; the coins all spent
def joe_damage_front(ctx, C, hx, hy):
    return "\n".join([impact(hx + 76, hy - 40), f'<g transform="translate(262,56) rotate(40) scale(0.6)">{arcade_stick(0, 0)}</g>',
                      pixel_burst(230, 80, 1.0, C["accent"], 5), pixel_burst(60, 40, 0.7, "#ff3ab0", 6)])


def joe_lose_front(ctx, C, hx, hy):
    out = [drop(hx, hy)]
    for x, y in [(200, 240), (222, 234), (244, 242), (186, 248), (264, 236)]:
        out.append(coin(x, y, 8))
    for x, y in [(40, 40), (66, 40), (92, 40)]:
        out.append(F.pixel_sym(x, y, 12, "#5a5a6a"))
    return "\n".join(out)


# シズカ: the watch flung off its chain; the last train gone, the watch stopped in her hand
def shizuka_damage_front(ctx, C, hx, hy):
    return "\n".join([impact(hx + 78, hy - 40), rotated(pocket_watch(250, 70), 250, 70, 40),
                      lantern(268, 190, "#ff5a4a")])


def shizuka_lose_arms(C, b, f_):
    (fx, fy) = f_
    return slumped(C, b, f_, holding_f=pocket_watch(fx + 54, fy + 56), hand_f="fist")


def shizuka_lose_back(ctx, C, hx, hy):
    return gloom_back("#101830", "#7a8ab0", seed=6) + train_front(40, 40, 0.35)


# カイザー: thrown back, the sceptre flying; the sceptre fallen at his feet
def kaiser_damage_front(ctx, C, hx, hy):
    return "\n".join([impact(hx + 82, hy - 30, 1.2), rotated(sceptre(250, 200), 250, 200, 120),
                      bolt(270, 60, 0.7, "#ffd23f")])


def kaiser_lose_front(ctx, C, hx, hy):
    return "\n".join([drop(hx, hy), sceptre(200, 250, -10),
                      F.crown_sym(262, 200, 16, "#8a7a4a")])


# デバッガー: swarmed by bugs; buried in sticky notes, the net torn
def debugger_damage_front(ctx, C, hx, hy):
    out = [impact(hx + 76, hy - 40)]
    for x, y, sz in [(240, 40, 16), (276, 100, 14), (250, 180, 18), (36, 50, 12), (60, 200, 14)]:
        out.append(F.bug_sym(x, y, sz, C["fx_col"]))
    return "\n".join(out)


def debugger_lose_front(ctx, C, hx, hy):
    out = [drop(hx, hy)]
    for x, y, rot, col in [(100, 230, -10, "#ffe45a"), (150, 240, 14, "#ff9ad0"), (200, 226, -20, "#9ae0ff"),
                           (250, 238, 8, "#ffe45a"), (70, 204, 24, "#9ae0ff")]:
        out.append(sticky(x, y, rot, col))
    out.append(F.bug_sym(270, 60, 16, C["fx_col"]))
    return "\n".join(out)


def hit(arms_, front, tint, **extra):
    d = dict(body=(-16, 6, -8), head=(-6, 2, -14), eyes="squeeze", brows="pain", mouth="ouch", arms=arms_,
             back=lambda ctx, C, hx, hy: hit_back(ctx, C, hx, hy, tint), front=front)
    d.update(extra)
    return d


def beaten(arms_, front, tint, streaks, seed, **extra):
    d = dict(body=(-8, 22, -5), head=(4, 16, 12), eyes="swirl", brows="worried", mouth="wavy", arms=arms_,
             back=lambda ctx, C, hx, hy: gloom_back(tint, streaks, seed=seed), front=front)
    d.update(extra)
    return d


MINATO.update(damage=hit(hands_to_head, minato_damage_front, "#ff5a8a"),
              lose=beaten(minato_lose_arms, minato_lose_front, "#1a2a50", "#7ad8d8", 1))
FIRE.update(damage=hit(crossed_guard, fire_damage_front, "#ff3a1a", eyes="fierce", brows="angry",
                       mouth="shout", body=(-12, 4, -5), head=(-4, 4, -8)),
            lose=beaten(slumped, fire_lose_front, "#2a1a1a", "#a08a80", 2, mouth="flat"))
KOTARO.update(damage=hit(kotaro_damage_arms, kotaro_damage_front, "#ffb03a"),
              lose=beaten(slumped, kotaro_lose_front, "#2a2050", "#a08ad0", 3, eyes="closed", mouth="cat",
                          brows="normal", body=(-10, 24, -8), head=(6, 20, 18)))
HARUKA.update(damage=hit(thrown_back, haruka_damage_front, "#ff4a3a", body=(-20, 4, -12), head=(-8, 0, -18)),
              lose=beaten(slumped, haruka_lose_front, "#1a2040", "#8a9ad0", 4))
GEN.update(damage=hit(hands_to_head, gen_damage_front, "#ff7a2a", mouth="shout"),
           lose=beaten(gen_lose_arms, gen_lose_front, "#2a2030", "#b0a0c0", 5, eyes="closed", mouth="flat"))
LUNA.update(damage=hit(thrown_back, luna_damage_front, "#b04aff"),
            lose=beaten(slumped, luna_lose_front, "#0a0a30", "#8a7ad0", 6))
JOE.update(damage=hit(kotaro_damage_arms, joe_damage_front, "#3aff6a"),
           lose=beaten(slumped, joe_lose_front, "#101a20", "#5ad88a", 7, mouth="flat"))
SHIZUKA.update(damage=hit(kotaro_damage_arms, shizuka_damage_front, "#ff6a4a", eyes="squeeze"),
               lose=beaten(shizuka_lose_arms, lambda ctx, C, hx, hy: drop(hx, hy), "#101830", "#7a8ab0", 8,
                           eyes="closed", mouth="flat", back=shizuka_lose_back))
KAISER.update(damage=hit(thrown_back, kaiser_damage_front, "#ffd23f", body=(-22, 2, -12), head=(-10, -2, -20)),
              lose=beaten(slumped, kaiser_lose_front, "#1a1020", "#c0a060", 9, body=(-10, 26, -8)))
DEBUGGER.update(damage=hit(hands_to_head, debugger_damage_front, "#3aff9a"),
                lose=beaten(slumped, debugger_lose_front, "#101418", "#5ad8a0", 10))
