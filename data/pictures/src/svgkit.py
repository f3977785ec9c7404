"""Small helpers for writing the game's SVG pictures: documents, lettering, shapes."""

import math
import os

OUT_DIR = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
FONT = "IPAGothic"
FONT_PROPORTIONAL = "IPAPGothic"  # the same family with proportional Latin letters
INK = "#2b2233"  # the outline colour shared by every picture


def esc(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def doc(w, h, body, defs=""):
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
        f'viewBox="0 0 {w} {h}">\n'
        + (f"<defs>\n{defs}\n</defs>\n" if defs else "")
        + body
        + "\n</svg>\n"
    )


def write(name, content):
    path = os.path.join(OUT_DIR, name + ".svg")
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(content)
    return path


def f(v):
    """Compact number formatting for coordinates."""
    if isinstance(v, float):
        s = f"{v:.2f}".rstrip("0").rstrip(".")
        return s if s not in ("-0", "") else "0"
    return str(v)


def pts(points):
    return " ".join(f"{f(x)},{f(y)}" for x, y in points)


def lin_grad(gid, stops, x1=0, y1=0, x2=0, y2=1):
    s = "".join(
        f'<stop offset="{f(o)}" stop-color="{c}"' + (f' stop-opacity="{f(a)}"' if a is not None else "") + "/>"
        for o, c, a in [(t + (None,))[:3] for t in stops]
    )
    return f'<linearGradient id="{gid}" x1="{f(x1)}" y1="{f(y1)}" x2="{f(x2)}" y2="{f(y2)}">{s}</linearGradient>'


def rad_grad(gid, stops, cx=0.5, cy=0.5, r=0.5, units=None):
    s = "".join(
        f'<stop offset="{f(o)}" stop-color="{c}"' + (f' stop-opacity="{f(a)}"' if a is not None else "") + "/>"
        for o, c, a in [(t + (None,))[:3] for t in stops]
    )
    u = f' gradientUnits="{units}"' if units else ""
    return f'<radialGradient id="{gid}" cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}"{u}>{s}</radialGradient>'


def text(x, y, s, size, fill="#fff", stroke=None, sw=0, anchor="middle", weight="bold",
         extra="", family=FONT, spacing=None):
    st = ""
    if stroke:
        st = (f' stroke="{stroke}" stroke-width="{f(sw)}" stroke-linejoin="round" '
              f'paint-order="stroke fill"')
    sp = f' letter-spacing="{f(spacing)}"' if spacing is not None else ""
    return (f'<text x="{f(x)}" y="{f(y)}" font-family="{family}" font-size="{f(size)}" '
            f'font-weight="{weight}" text-anchor="{anchor}" fill="{fill}"{st}{sp} {extra}>{esc(s)}</text>')


def bold_text(x, y, s, size, fill, outline=INK, ow=6, anchor="middle", extra="", spacing=None,
              inner=None, family=FONT):
    """Lettering in the game's look: thick rounded outline, thickened fill."""
    out = [text(x, y, s, size, fill=outline, stroke=outline, sw=ow, anchor=anchor, extra=extra,
                spacing=spacing, family=family)]
    if inner:
        out.append(text(x, y, s, size, fill=inner, stroke=inner, sw=max(1.0, ow * 0.45), anchor=anchor,
                        extra=extra, spacing=spacing, family=family))
    out.append(text(x, y, s, size, fill=fill, stroke=fill, sw=max(0.6, size * 0.035), anchor=anchor,
                    extra=extra, spacing=spacing, family=family))
    return "\n".join(out)


def star(cx, cy, r_out, r_in, n=5, rot=-90):
    p = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        p.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts(p)


def burst(cx, cy, r_out, r_in, n=12, rot=0, jitter=None):
    p = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        if jitter and i % 2 == 0:
            r *= jitter[(i // 2) % len(jitter)]
        a = math.radians(rot + i * 180.0 / n)
        p.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts(p)


def rays(cx, cy, r1, r2, n, width_deg, fill, opacity=1.0, rot=0):
    out = []
    for i in range(n):
        a = rot + i * 360.0 / n
        a1 = math.radians(a - width_deg / 2)
        a2 = math.radians(a + width_deg / 2)
        p = [(cx + r1 * math.cos(a1), cy + r1 * math.sin(a1)),
             (cx + r2 * math.cos(a1), cy + r2 * math.sin(a1)),
             (cx + r2 * math.cos(a2), cy + r2 * math.sin(a2)),
             (cx + r1 * math.cos(a2), cy + r1 * math.sin(a2))]
        out.append(f'<polygon points="{pts(p)}" fill="{fill}" opacity="{f(opacity)}"/>')
    return "\n".join(out)


def sparkle(cx, cy, r, fill="#fff", opacity=1.0):
    d = (f"M{f(cx)},{f(cy - r)} Q{f(cx + r * 0.15)},{f(cy - r * 0.15)} {f(cx + r)},{f(cy)} "
         f"Q{f(cx + r * 0.15)},{f(cy + r * 0.15)} {f(cx)},{f(cy + r)} "
         f"Q{f(cx - r * 0.15)},{f(cy + r * 0.15)} {f(cx - r)},{f(cy)} "
         f"Q{f(cx - r * 0.15)},{f(cy - r * 0.15)} {f(cx)},{f(cy - r)} Z")
    return f'<path d="{d}" fill="{fill}" opacity="{f(opacity)}"/>'


def keycap(cx, cy, s, label="", face="#f4f1ea", side="#b9b2a6", ink=INK, rot=0, label_fill=None,
           sw=2.5):
    """A keyboard key seen slightly from above, centred at (cx, cy), size s."""
    h = s / 2
    lf = label_fill or ink
    out = [f'<g transform="translate({f(cx)},{f(cy)}) rotate({f(rot)})">',
           f'<rect x="{f(-h)}" y="{f(-h)}" width="{f(s)}" height="{f(s)}" rx="{f(s * 0.18)}" fill="{side}" '
           f'stroke="{ink}" stroke-width="{f(sw)}"/>',
           f'<rect x="{f(-h + s * 0.12)}" y="{f(-h + s * 0.07)}" width="{f(s * 0.76)}" height="{f(s * 0.68)}" '
           f'rx="{f(s * 0.14)}" fill="{face}"/>']
    if label:
        out.append(text(0, -h + s * 0.56, label, s * 0.46, fill=lf))
    out.append("</g>")
    return "\n".join(out)
