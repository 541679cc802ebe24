#!/usr/bin/env python3
"""Draws the schematic pictures of the model frames as SVG (the source) and
renders each to PNG (what the program loads) with ImageMagick's convert.
Run from this folder: python3 make_pictures.py"""
import os
import subprocess

W, H = 200, 220
FILL = "#d6e8f7"
LIQ = "#7fb3e0"


def svg(body, w=W, h=H):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">'
            f'<rect x="0" y="0" width="{w}" height="{h}" fill="white"/>{body}</svg>\n')


def text(x, y, s, size=11, anchor="middle", colour="black"):
    return f'<text x="{x}" y="{y}" font-family="sans-serif" font-size="{size}" text-anchor="{anchor}" fill="{colour}">{s}</text>'


def arrow_v(x, y1, y2, label):
    return (f'<line x1="{x}" y1="{y1}" x2="{x}" y2="{y2}" stroke="#c00000" stroke-width="1"/>'
            f'<path d="M{x-3} {y1+6} L{x} {y1} L{x+3} {y1+6} Z M{x-3} {y2-6} L{x} {y2} L{x+3} {y2-6} Z" fill="#c00000"/>'
            + text(x - 4, (y1 + y2) / 2 + 4, label, 10, "end", "#c00000"))


def arrow_h(y, x1, x2, label):
    return (f'<line x1="{x1}" y1="{y}" x2="{x2}" y2="{y}" stroke="#c00000" stroke-width="1"/>'
            f'<path d="M{x1+6} {y-3} L{x1} {y} L{x1+6} {y+3} Z M{x2-6} {y-3} L{x2} {y} L{x2-6} {y+3} Z" fill="#c00000"/>'
            + text((x1 + x2) / 2, y - 4, label, 10, "middle", "#c00000"))


def standing_domed(b):
    depth = [0, 14, 26, 40][b]
    if depth == 0:
        bottom = "L150 170 L60 170 Z"
    else:
        bottom = f"Q105 {170 + 2 * depth} 60 170 Z"
    body = f'<path d="M60 30 L150 30 L150 170 {bottom}" fill="{FILL}" stroke="black" stroke-width="2"/>'
    body += arrow_h(20, 60, 150, "DIM2") + arrow_v(48, 30, 170, "DIM1")
    if depth:
        body += arrow_v(170, 170, 170 + depth, "DIM3")
    return body + text(105, 214, f"bottom b{b}", 10)


def standing_conical():
    body = f'<path d="M60 30 L150 30 L150 140 L105 195 L60 140 Z" fill="{FILL}" stroke="black" stroke-width="2"/>'
    return body + arrow_h(20, 60, 150, "DIM2") + arrow_v(48, 30, 140, "DIM1") + arrow_v(170, 140, 195, "DIM3")


def prism_pyramid():
    body = (f'<path d="M55 40 L135 40 L135 140 L95 195 L55 140 Z" fill="{FILL}" stroke="black" stroke-width="2"/>'
            f'<path d="M135 40 L165 25 L165 125 L135 140 Z M55 40 L85 25 L165 25" fill="#bcd6ec" stroke="black" stroke-width="2"/>'
            f'<path d="M165 125 L95 195" stroke="black" stroke-width="2"/>')
    return body + arrow_h(210, 55, 135, "DIM2") + arrow_v(44, 40, 140, "DIM1") + arrow_v(182, 125, 195, "DIM4") \
        + text(170, 18, "DIM3", 10, "middle", "#c00000")


def lying(b):
    depth = [0, 10, 20, 32][b]
    left, right = 50, 160
    if depth == 0:
        path = f"M{left} 60 L{right} 60 L{right} 160 L{left} 160 Z"
    else:
        path = (f"M{left} 60 L{right} 60 Q{right + 2 * depth} 110 {right} 160 L{left} 160 "
                f"Q{left - 2 * depth} 110 {left} 60 Z")
    body = f'<path d="{path}" fill="{FILL}" stroke="black" stroke-width="2"/>'
    body += arrow_h(45, left, right, "DIM2") + arrow_v(38, 60, 160, "DIM1")
    if depth:
        body += arrow_h(180, right, right + depth, "DIM3")
    return body + text(105, 214, f"ends b{b}", 10)


def sphere():
    return (f'<circle cx="105" cy="110" r="75" fill="{FILL}" stroke="black" stroke-width="2"/>'
            + arrow_h(110, 30, 180, "DIM1"))


def relay(mode, en_above):
    """A level trace with the EN and DEN lines and the relay state below it."""
    body = ('<path d="M20 150 L20 20 M20 150 L190 150" stroke="black" stroke-width="1.5" fill="none"/>'
            '<path d="M20 200 L190 200" stroke="black" stroke-width="1" fill="none"/>'
            + text(24, 16, "level", 10, "start") + text(24, 172, "relay", 10, "start"))
    level = "M20 130 L70 50 L120 50 L170 130 L190 130"
    body += f'<path d="{level}" stroke="#1f5fa8" stroke-width="2" fill="none"/>'
    if mode == "pulse":
        for x in range(40, 190, 24):
            body += f'<path d="M{x} 200 L{x} 182 L{x + 8} 182 L{x + 8} 200" stroke="#c00000" stroke-width="2" fill="none"/>'
        return body + text(105, 214, "pulses per volume", 10)
    if mode == "other":
        body += '<path d="M20 200 L190 200" stroke="#c00000" stroke-width="2"/>'
        return body + text(105, 214, "relay by function", 10)
    top, bottom = (70, 110) if en_above else (110, 70)
    body += (f'<line x1="20" y1="{top}" x2="190" y2="{top}" stroke="#008000" stroke-dasharray="4 3"/>'
             f'<line x1="20" y1="{bottom}" x2="190" y2="{bottom}" stroke="#a06000" stroke-dasharray="4 3"/>'
             + text(188, top - 3, "EN", 10, "end", "#008000") + text(188, bottom - 3, "DEN", 10, "end", "#a06000"))

    def cross(y, rising):
        # x where the level trace crosses y on its way up or down.
        return 20 + (130 - y) * 50 / 80 if rising else 120 + (y - 50) * 50 / 80

    on = cross(top if en_above else bottom, True) if en_above else cross(top, True)
    off = cross(bottom, False) if en_above else cross(bottom, False)
    if mode == "window":
        on, off = cross(max(top, bottom), True), cross(min(top, bottom), True)
    body += (f'<path d="M20 200 L{on:.0f} 200 L{on:.0f} 182 L{off:.0f} 182 L{off:.0f} 200 L190 200" '
             'stroke="#c00000" stroke-width="2" fill="none"/>')
    return body + text(105, 214, "EN &gt; DEN" if en_above else "EN &lt;= DEN", 10)


def flume(label):
    body = ('<path d="M20 40 L70 40 L95 70 L125 70 L150 40 L190 40" stroke="black" stroke-width="2" fill="none"/>'
            '<path d="M20 160 L70 160 L95 130 L125 130 L150 160 L190 160" stroke="black" stroke-width="2" fill="none"/>'
            f'<path d="M20 45 L70 45 L95 75 L125 75 L150 45 L190 45 L190 155 L150 155 L125 125 L95 125 L70 155 L20 155 Z" fill="{LIQ}" opacity="0.5"/>'
            '<path d="M30 100 L60 100 M52 94 L60 100 L52 106" stroke="black" stroke-width="1.5" fill="none"/>'
            '<circle cx="55" cy="70" r="5" fill="#c00000"/>' + text(55, 62, "sensor", 9)
            + arrow_h(115, 95, 125, "W"))
    return body + text(105, 200, label, 12)


def pictures():
    for b in range(4):
        yield f"allo_hengeres_domboru_b{b}", standing_domed(b)
        yield f"fekvo_hengeres_b{b}", lying(b)
    yield "allo_hengeres_kupos", standing_conical()
    yield "allo_hasab_gula", prism_pyramid()
    yield "gomb", sphere()
    for family in ("P350", "KR610"):
        yield f"{family}ReleFunkcio_00", relay("other", True)
        yield f"{family}ReleFunkcio_01", relay("level", True)
        yield f"{family}ReleFunkcio_02", relay("level", False)
        yield f"{family}ReleFunkcio_03", relay("window", True)
        yield f"{family}ReleFunkcio_04", relay("window", False)
        yield f"{family}ReleFunkcio_07", relay("pulse", True)
    yield "PharshallCsatornaKepek_00_08", flume("Parshall flume 0 - 8")
    for n in range(9, 21):
        yield f"PharshallCsatornaKepek_{n:02d}", flume(f"Parshall flume {n}")


def render(name, document, before=(), after=()):
    """Writes svg/<name>.svg and renders it to <name>.png; `before` and `after`
    are extra convert options around the source."""
    os.makedirs("svg", exist_ok=True)
    source = os.path.join("svg", name + ".svg")
    with open(source, "w", encoding="utf-8") as f:
        f.write(document)
    subprocess.run(["convert", *before, source, *after, "-depth", "8", name + ".png"], check=True)


def main():
    for name, body in pictures():
        render(name, svg(body))


if __name__ == "__main__":
    main()
