"""Screens and battle pieces: logo, title, select frame, battle frame, icons, lettering, balloons."""

import math
import random

from svgkit import (FONT_PROPORTIONAL, INK, bold_text, burst, doc, f, keycap, lin_grad, pts, rad_grad, rays, sparkle,
                    star, text, write)


def logo():
    body = ['<rect width="196" height="96" fill="#000"/>',
            # three small key caps over the name
            keycap(70, 22, 22, "T", face="#e8fbff", side="#4fb3c4", ink="#0b1d24", sw=1.6),
            keycap(98, 22, 22, "A", face="#fff1e2", side="#f0913a", ink="#0b1d24", sw=1.6),
            keycap(126, 22, 22, "B", face="#e8fbff", side="#4fb3c4", ink="#0b1d24", sw=1.6),
            # the proportional face at this size keeps the e's opening open under a thin outline
            # (the fixed-width one closes it, and the name reads "Tavinθ")
            text(98, 76, "Tavine～", 44, fill="#2aa7b8", stroke="#2aa7b8", sw=3, family=FONT_PROPORTIONAL),
            text(98, 76, "Tavine～", 44, fill="#ffffff", family=FONT_PROPORTIONAL),
            '<rect x="38" y="84" width="120" height="3" rx="1.5" fill="#f0913a"/>']
    write("logo", doc(196, 96, "\n".join(body)))


def house(x, y, w, h, wall, roof, win="#ffe9a8", seed=0):
    r = random.Random(seed)
    out = [f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}" fill="{wall}" stroke="{INK}" '
           f'stroke-width="1.5"/>',
           f'<polygon points="{pts([(x - 4, y), (x + w / 2, y - h * 0.45), (x + w + 4, y)])}" fill="{roof}" '
           f'stroke="{INK}" stroke-width="1.5" stroke-linejoin="round"/>']
    cols = max(1, int(w // 14))
    for i in range(cols):
        if r.random() < 0.7:
            wx = x + 5 + i * (w - 10) / cols
            out.append(f'<rect x="{f(wx)}" y="{f(y + h * 0.3)}" width="6" height="7" fill="{win}"/>')
    return "\n".join(out)


def title():
    defs = "\n".join([
        lin_grad("sky", [(0, "#3f6fb8"), (0.45, "#8fc3e8"), (0.8, "#ffd9a8"), (1, "#ffc38a")]),
        lin_grad("sea", [(0, "#3a9ec2"), (1, "#15506f")]),
        rad_grad("sun", [(0, "#fff7d8"), (0.4, "#ffe2a0", 0.9), (1, "#ffc38a", 0)]),
        lin_grad("hill", [(0, "#7fbf7a"), (1, "#4d8f5a")]),
        lin_grad("panel", [(0, "#1d2c4a"), (1, "#15203a")]),
    ])
    b = ['<rect width="640" height="480" fill="url(#sky)"/>',
         '<circle cx="470" cy="250" r="120" fill="url(#sun)"/>']
    # clouds
    for cx, cy, s in [(90, 150, 1.0), (540, 120, 0.8), (330, 190, 0.6)]:
        b.append(f'<g transform="translate({cx},{cy}) scale({s})" fill="#fff" opacity="0.85">'
                 '<ellipse cx="0" cy="0" rx="46" ry="14"/><ellipse cx="-18" cy="-10" rx="22" ry="14"/>'
                 '<ellipse cx="14" cy="-14" rx="26" ry="18"/></g>')
    # sea with light
    b.append('<rect y="268" width="640" height="212" fill="url(#sea)"/>')
    for i in range(12):
        y = 276 + i * i * 1.5
        w = 20 + i * 9
        b.append(f'<rect x="{f(470 - w / 2)}" y="{f(y)}" width="{f(w)}" height="2" fill="#fff3c8" '
                 f'opacity="{f(0.7 - i * 0.05)}"/>')
    # far hills, then the town climbing the hill on the right
    b.append('<path d="M0,268 C80,240 160,250 230,262 L230,268 Z" fill="#6e9fb8" opacity="0.8"/>')
    b.append('<path d="M360,268 C420,200 520,170 640,160 L640,380 L360,380 Z" fill="url(#hill)" '
             f'stroke="{INK}" stroke-width="2"/>')
    r = random.Random(7)
    walls = ["#fff4e0", "#ffe1c7", "#e8f1ff", "#fbe7ef", "#f2f7e3"]
    roofs = ["#e0623c", "#3f7cc9", "#2e9c8f", "#c94b6a", "#e89a2c"]
    rows = [(205, 530, 640), (235, 420, 640), (268, 380, 640), (300, 375, 640)]
    for ry, x0, x1 in rows:
        x = x0
        while x < x1 - 10:
            w = r.randint(24, 40)
            h = r.randint(20, 30)
            b.append(house(x, ry - h + r.randint(-3, 3), w, h, r.choice(walls), r.choice(roofs),
                           seed=r.randint(0, 999)))
            x += w + r.randint(4, 10)
    # lighthouse on the left point
    b.append('<path d="M0,300 C40,292 90,300 120,318 L120,360 L0,360 Z" fill="#6d8b5a" '
             f'stroke="{INK}" stroke-width="2"/>')
    b.append(f'<polygon points="48,300 72,300 67,220 53,220" fill="#fff" stroke="{INK}" stroke-width="2"/>'
             '<rect x="52" y="248" width="16" height="10" fill="#e0623c"/>'
             '<rect x="51" y="274" width="18" height="10" fill="#e0623c"/>'
             f'<rect x="50" y="208" width="20" height="13" fill="#ffe58a" stroke="{INK}" stroke-width="2"/>'
             f'<polygon points="46,208 74,208 60,196" fill="#e0623c" stroke="{INK}" stroke-width="2"/>'
             '<polygon points="70,214 200,190 200,240" fill="#fff6c0" opacity="0.35"/>')
    # pier in the foreground
    b.append('<polygon points="420,480 640,380 640,480" fill="#8a6848"/>'
             '<polygon points="420,480 640,380 640,392 440,480" fill="#a98260"/>')
    for i in range(6):
        x = 450 + i * 36
        y = 466 - i * 16
        b.append(f'<rect x="{x}" y="{y}" width="6" height="{30 - i * 3}" fill="#5b4330"/>')
    # a small boat
    b.append(f'<path d="M20,410 L90,410 L80,422 L30,422 Z" fill="#f4efe6" stroke="{INK}" stroke-width="2"/>'
             f'<polygon points="52,410 52,376 80,406" fill="#ffffff" stroke="{INK}" stroke-width="2"/>')
    # gulls
    for gx, gy in [(250, 110), (275, 95), (600, 230)]:
        b.append(f'<path d="M{gx - 8},{gy} q4,-5 8,0 q4,-5 8,0" fill="none" stroke="{INK}" stroke-width="2"/>')
    # menu area: a calm dark panel that reads well after the game darkens it
    b.append(f'<rect x="132" y="284" width="226" height="140" rx="14" fill="url(#panel)" stroke="#f5e6c8" '
             'stroke-width="3"/>')
    b.append('<rect x="139" y="291" width="212" height="126" rx="10" fill="none" stroke="#f0913a" '
             'stroke-width="1.5" opacity="0.8"/>')
    # the heroine greets the player from the harbour
    import fighters
    ctx = fighters.Ctx("title")
    b.append('<g transform="translate(384,232) scale(0.95)">' + fighters.figure(ctx, fighters.CAST["s0a"], "win")
             + fighters.pose_front(ctx, fighters.CAST["s0a"], "win") + "</g>")
    defs = defs + "\n" + "\n".join(ctx.defs)
    # title lettering
    b.append(keycap(120, 70, 40, "T", face="#fff", side="#f0913a", sw=3))
    b.append(keycap(528, 50, 40, "A", face="#fff", side="#2aa7b8", sw=3))
    b.append(keycap(578, 86, 36, "B", face="#fff", side="#f0913a", sw=3))
    # proportional letters and a lighter outline keep the e open, as on the logo
    b.append(bold_text(320, 118, "Tavine～", 84, fill="#ffffff", outline=INK, ow=9, inner="#2aa7b8",
                       family=FONT_PROPORTIONAL))
    b.append(f'<rect x="200" y="140" width="240" height="34" rx="17" fill="#f0913a" stroke="{INK}" '
             'stroke-width="3"/>')
    b.append(bold_text(320, 165, "タイピング・バトル", 22, fill="#ffffff", outline=INK, ow=4))
    b.append(sparkle(470, 86, 12) + sparkle(160, 120, 8) + sparkle(500, 135, 6))
    write("title", doc(640, 480, "\n".join(b), "\n".join([defs])))


def panel(x, y, w, h, fill="#fbf6ea", edge="#f0913a", rx=10, sw=3):
    return (f'<rect x="{f(x + 4)}" y="{f(y + 5)}" width="{f(w)}" height="{f(h)}" rx="{rx}" fill="#000" '
            f'opacity="0.25"/>'
            f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}" rx="{rx}" fill="{fill}" '
            f'stroke="{INK}" stroke-width="{f(sw)}"/>'
            f'<rect x="{f(x + 4)}" y="{f(y + 4)}" width="{f(w - 8)}" height="{f(h - 8)}" rx="{max(2, rx - 4)}" '
            f'fill="none" stroke="{edge}" stroke-width="1.5"/>')


def backdrop(gid_a, gid_b):
    """A tiled key-cap pattern used behind the select and battle frames."""
    out = []
    for row in range(0, 17):
        for col in range(0, 23):
            x = col * 30 + (15 if row % 2 else 0) - 10
            y = row * 30 - 6
            out.append(f'<rect x="{x}" y="{y}" width="22" height="22" rx="5" fill="#ffffff" opacity="0.05"/>')
    return "\n".join(out)


def sframe():
    defs = "\n".join([
        lin_grad("bg", [(0, "#263f6e"), (1, "#16203d")]),
        lin_grad("bar", [(0, "#fffdf6"), (1, "#efe6d2")]),
    ])
    b = ['<rect width="640" height="480" fill="url(#bg)"/>', backdrop("a", "b")]
    # heading
    b.append(panel(12, 14, 222, 84, fill="#f0913a", edge="#ffd7ad"))
    b.append(bold_text(123, 50, "キャラクター", 24, fill="#ffffff", outline=INK, ow=5))
    b.append(bold_text(123, 80, "セレクト", 24, fill="#ffffff", outline=INK, ow=5))
    # list panel: black 16 px names from (21, 117) every 45 px
    b.append(panel(12, 106, 222, 364))
    for i in range(8):
        y = 109 + 45 * i
        if i % 2:
            b.append(f'<rect x="17" y="{y}" width="212" height="32" rx="5" fill="#f3e9d3"/>')
        b.append(f'<line x1="20" y1="{y + 38}" x2="226" y2="{y + 38}" stroke="#e2d3b5" stroke-width="1"/>')
    # portrait window (278, 21) 315 x 260
    b.append(f'<rect x="266" y="9" width="339" height="284" rx="12" fill="#f0913a" stroke="{INK}" '
             'stroke-width="3"/>')
    b.append(f'<rect x="275" y="18" width="321" height="266" fill="{INK}"/>')
    b.append('<rect x="278" y="21" width="315" height="260" fill="#3a4a6a"/>')
    for cx, cy in [(272, 15), (599, 15), (272, 287), (599, 287)]:
        b.append(f'<circle cx="{cx}" cy="{cy}" r="3" fill="#fff3d6"/>')
    # one panel for the status and the profile: labels left of the bars (x 404/405, y 299..388), a
    # divider, then the three black 16 px lines at (404, 396/420/444), each resting on its rule
    b.append(panel(266, 290, 362, 184, fill="#fbf6ea"))
    b.append('<rect x="350" y="297" width="1.5" height="91" fill="#e2d3b5"/>')
    labels = [("攻撃", 299), ("防御", 323), ("速度", 347), ("時間", 371)]
    icons = ["#e0623c", "#3f7cc9", "#2e9c8f", "#e89a2c"]
    for (lab, y), col in zip(labels, icons):
        b.append(f'<rect x="280" y="{y}" width="17" height="17" rx="4" fill="{col}" stroke="{INK}" '
                 'stroke-width="1.5"/>')
        b.append(text(345, y + 15, lab, 17, fill=INK, anchor="end"))
        b.append(f'<rect x="402" y="{y - 1}" width="219" height="19" rx="3" fill="url(#bar)" '
                 f'stroke="#b8a888" stroke-width="1"/>')
        for t in range(1, 22):
            b.append(f'<rect x="{404 + 10 * t}" y="{y + 13}" width="1" height="4" fill="#cdbd9c"/>')
    b.append('<rect x="272" y="391" width="350" height="2" fill="#e2d3b5"/>')
    b.append('<rect x="272" y="393" width="350" height="75" fill="#ffffff"/>')
    b.append(f'<rect x="278" y="401" width="110" height="60" rx="10" fill="#2aa7b8"/>')
    b.append(text(333, 428, "プロフィール", 16, fill="#ffffff"))
    b.append(f'<rect x="296" y="438" width="74" height="3" rx="1.5" fill="#ffffff" opacity="0.7"/>')
    for y in (396, 420, 444):
        b.append(f'<circle cx="397" cy="{y + 9}" r="3" fill="#2aa7b8"/>')
        b.append(f'<line x1="404" y1="{y + 19.5}" x2="616" y2="{y + 19.5}" stroke="#cfe0e4" stroke-width="1"/>')
    write("sframe", doc(640, 480, "\n".join(b), defs))


def frame():
    defs = "\n".join([
        lin_grad("bg", [(0, "#243a66"), (1, "#131b35")]),
        lin_grad("hp", [(0, "#fffaf0"), (1, "#f1e6cf")]),
        lin_grad("band", [(0, "#3a2a3a"), (1, "#241a26")]),
        lin_grad("band2", [(0, "#2a3050"), (1, "#1a1e36")]),
        lin_grad("word", [(0, "#ffffff"), (1, "#f6f1e4")]),
        lin_grad("track", [(0, "#1a1420"), (1, "#3a2f44")]),
    ])
    b = ['<rect width="640" height="480" fill="url(#bg)"/>', backdrop("a", "b")]
    # hit-point strips, light, icons are drawn over them
    for x in (15, 330):
        b.append(f'<rect x="{x - 4}" y="11" width="304" height="33" rx="8" fill="{INK}"/>')
        b.append(f'<rect x="{x}" y="15" width="296" height="25" fill="url(#hp)"/>')
        for i in range(14):
            cx = (290 - 21 * i + 10.5) if x == 15 else (330 + 21 * i + 10.5)
            b.append(f'<circle cx="{f(cx)}" cy="27.5" r="2" fill="#e3d6bb"/>')
    # name-plate bands behind the plates at (75, 50) and (390, 50)
    b.append(f'<path d="M0,46 L312,46 L312,83 L0,83 Z" fill="url(#band)" stroke="{INK}" stroke-width="2"/>')
    b.append(f'<path d="M328,46 L640,46 L640,83 L328,83 Z" fill="url(#band2)" stroke="{INK}" stroke-width="2"/>')
    b.append('<rect x="0" y="79" width="312" height="4" fill="#f0913a"/>'
             '<rect x="328" y="79" width="312" height="4" fill="#4aa6d8"/>'
             '<rect x="0" y="47" width="312" height="2" fill="#f0913a" opacity="0.6"/>'
             '<rect x="328" y="47" width="312" height="2" fill="#4aa6d8" opacity="0.6"/>')
    b.append(f'<rect x="6" y="52" width="60" height="24" rx="12" fill="#f0913a" stroke="#ffffff" stroke-width="2"/>')
    b.append(text(36, 70, "1P", 17, fill="#ffffff"))
    b.append(f'<rect x="338" y="52" width="44" height="24" rx="12" fill="#4aa6d8" stroke="#ffffff" '
             'stroke-width="2"/>')
    b.append(text(360, 70, "VS", 16, fill="#ffffff"))
    # portrait windows (0, 83) and (326, 83), the divider between them
    b.append('<rect x="0" y="83" width="315" height="260" fill="#000"/>'
             '<rect x="326" y="83" width="314" height="260" fill="#000"/>')
    b.append(f'<rect x="315" y="40" width="11" height="308" fill="{INK}"/>'
             '<rect x="318" y="40" width="5" height="308" fill="#f0c040"/>')
    # the portraits cover everything either side of the divider, so its marks stay inside it
    for y in (120, 213, 306):
        b.append(f'<polygon points="320.5,{y - 9} 324.5,{y} 320.5,{y + 9} 316.5,{y}" fill="#fff3c8" '
                 f'stroke="{INK}" stroke-width="1"/>')
    # lower panel: word box and time bar track
    b.append(f'<rect x="0" y="343" width="640" height="137" fill="#1d2743"/>')
    b.append(f'<rect x="0" y="343" width="640" height="4" fill="{INK}"/>')
    b.append(f'<rect x="10" y="353" width="620" height="81" rx="8" fill="{INK}"/>')
    b.append('<rect x="16" y="359" width="608" height="69" fill="url(#word)"/>')
    b.append('<line x1="22" y1="393" x2="618" y2="393" stroke="#e4dccb" stroke-width="1" stroke-dasharray="4 4"/>')
    b.append(f'<rect x="10" y="439" width="630" height="28" rx="6" fill="{INK}"/>')
    b.append('<rect x="16" y="443" width="624" height="21" fill="url(#track)"/>')
    for i in range(1, 16):
        b.append(f'<rect x="{16 + 40 * i}" y="443" width="1" height="21" fill="#4c4058"/>')
    # the two hints in the 13 px under the track, clear of its border and of the window's edge
    b.append(text(22, 477, "のこり時間", 10, fill="#f0c040", anchor="start"))
    b.append(text(618, 477, "読みをローマ字で打とう！", 10, fill="#8fa3c8", anchor="end"))
    write("frame", doc(640, 480, "\n".join(b), defs))


def notetip():
    b = [f'<rect x="1.5" y="2.5" width="18" height="21" rx="4" fill="#c2405e" stroke="{INK}" stroke-width="1.5"/>',
         '<rect x="3.5" y="3.5" width="14" height="15" rx="3" fill="#ff8fa8"/>',
         '<path d="M11.5,6 L11.5,14.2 A2.6,2.2 0 1 1 9.8,12.4 L9.8,6.2 Z M11.5,6 L15,7.4 L15,9.4 L11.5,8.2 Z" '
         'fill="#ffffff" stroke="#7a1d36" stroke-width="0.6"/>']
    write("notetip", doc(21, 25, "\n".join(b)))


def winfont():
    b = [rays(157, 170, 60, 150, 16, 7, "#fff3a0", 0.0)]
    for x, y, r in [(40, 120, 14), (280, 110, 18), (60, 235, 10), (262, 230, 12), (158, 118, 9)]:
        b.append(sparkle(x, y, r + 3, fill=INK) + sparkle(x, y, r, fill="#fff6a8"))
    for x, y, r in [(25, 180, 8), (295, 175, 9)]:
        b.append(f'<polygon points="{star(x, y, r + 3, (r + 3) * 0.45)}" fill="{INK}"/>'
                 f'<polygon points="{star(x, y, r, r * 0.45)}" fill="#ffd23f"/>')
    b.append('<g transform="rotate(-8 157 190)">')
    b.append(bold_text(157, 215, "WIN!", 96, fill="#ffd23f", outline=INK, ow=14, inner="#ffffff",
                       extra='font-style="italic"'))
    b.append("</g>")
    write("winfont", doc(315, 260, "\n".join(b)))


def losefont():
    b = ['<g transform="rotate(4 157 190)">']
    b.append(bold_text(157, 218, "LOSE…", 72, fill="#7fa2d6", outline=INK, ow=12, inner="#e8f0ff"))
    b.append("</g>")
    # drips under the letters and a gloomy cloud
    for x, y, h in [(75, 232, 14), (130, 236, 10), (196, 240, 16), (244, 244, 11)]:
        b.append(f'<path d="M{x},{y} q7,{h} 7,{h + 5} a7,7 0 0 1 -14,0 q0,-5 7,-{h + 5} Z" fill="#7fa2d6" '
                 f'stroke="{INK}" stroke-width="2.5" stroke-linejoin="round"/>')
    b.append(f'<g fill="#9aa3b8" stroke="{INK}" stroke-width="3"><ellipse cx="245" cy="132" rx="34" ry="16"/>'
             '<ellipse cx="228" cy="124" rx="16" ry="13"/><ellipse cx="258" cy="120" rx="18" ry="15"/></g>'
             '<g fill="#9aa3b8" stroke="none"><ellipse cx="245" cy="134" rx="31" ry="12"/></g>')
    for x in (232, 248, 262):
        b.append(f'<line x1="{x}" y1="152" x2="{x - 4}" y2="166" stroke="#7fa2d6" stroke-width="3" '
                 'stroke-linecap="round"/>')
    write("losefont", doc(315, 260, "\n".join(b)))


def spfont():
    b = ['<g transform="translate(157,192) scale(1,0.55)">',
         f'<polygon points="{burst(0, 0, 150, 80, 14, 0, [1, 0.8, 0.95, 0.75])}" fill="#ff3b30" '
         f'stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>',
         f'<polygon points="{burst(0, 0, 115, 70, 14, 12, [1, 0.85])}" fill="#ffd23f"/>', '</g>']
    # lightning bolts
    for x, y, s in [(24, 70, 1.0), (291, 66, -1.0)]:
        p = [(x, y), (x + 22 * s, y + 30), (x + 10 * s, y + 32), (x + 28 * s, y + 64), (x + 2 * s, y + 38),
             (x + 12 * s, y + 36)]
        b.append(f'<polygon points="{pts(p)}" fill="#fff6a8" stroke="{INK}" stroke-width="3" '
                 'stroke-linejoin="round"/>')
    b.append('<g transform="rotate(-6 157 195)">')
    b.append(bold_text(157, 222, "必殺!!", 78, fill="#ffffff", outline=INK, ow=14, inner="#ff3b30"))
    b.append("</g>")
    write("spfont", doc(315, 260, "\n".join(b)))


def balloon(name, tail):
    """380 x 150 speech balloon; the text area from (16..36, 16) to (366, 131) stays plain white."""
    body_path = "M14,6 L366,6 Q376,6 376,16 L376,134 Q376,144 366,144 L14,144 Q4,144 4,134 L4,16 Q4,6 14,6 Z"
    if tail == "upleft":
        body_path = ("M30,4 L366,4 Q377,4 377,15 L377,135 Q377,146 366,146 L30,146 Q19,146 19,135 "
                     "L19,46 L3,12 L19,24 L19,15 Q19,4 30,4 Z")
    else:
        body_path = ("M14,4 L350,4 Q361,4 361,15 L361,40 L378,56 L361,66 L361,135 Q361,146 350,146 "
                     "L14,146 Q3,146 3,135 L3,15 Q3,4 14,4 Z")
    b = [f'<path d="{body_path}" fill="#ffffff" stroke="{INK}" stroke-width="3.5" stroke-linejoin="round"/>']
    write(name, doc(380, 150, "\n".join(b)))


def all_screens():
    logo()
    title()
    sframe()
    frame()
    notetip()
    winfont()
    losefont()
    spfont()
    balloon("fhigh", "upleft")
    balloon("flow", "right")
