#!/usr/bin/env python3
"""Draws the device pictures of the programming windows' info boxes as SVG
(the source, in svg/) and renders each to PNG with ImageMagick's convert:
the maker's radar models, the KR610 probe, the Tessamount-labelled variants,
the maker's generic device and a generic HART transmitter.
Run from this folder: python3 make_device_pictures.py"""
from make_pictures import render

W, H = 120, 160
INK = "#34495e"
METAL = "#c9d2da"
ZOR = "#2f6fd0"      # the maker's housing colour
TESSA = "#2e8b6e"    # the partner label's housing colour
GENERIC = "#8a96a3"


def svg(body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">'
            f'<rect x="0" y="0" width="{W}" height="{H}" fill="white"/>{body}</svg>\n')


def text(x, y, s, size=11, colour=INK, weight="bold"):
    return (f'<text x="{x}" y="{y}" font-family="sans-serif" font-size="{size}" font-weight="{weight}" '
            f'text-anchor="middle" fill="{colour}">{s}</text>')


def housing(colour, label):
    """Round-topped head with a cable gland, a window and the type label."""
    return (f'<rect x="28" y="14" width="64" height="46" rx="16" fill="{colour}" stroke="{INK}" stroke-width="2"/>'
            f'<rect x="92" y="30" width="10" height="12" rx="2" fill="{METAL}" stroke="{INK}" stroke-width="1.5"/>'
            f'<rect x="40" y="24" width="40" height="16" rx="3" fill="white" stroke="{INK}" stroke-width="1.2"/>'
            + text(60, 36, label, 11 if len(label) <= 6 else 9)
            + f'<rect x="48" y="60" width="24" height="12" fill="{METAL}" stroke="{INK}" stroke-width="2"/>'
            + f'<rect x="40" y="72" width="40" height="6" rx="1" fill="{METAL}" stroke="{INK}" stroke-width="2"/>')


def horn():
    return (f'<path d="M50 78 L70 78 L88 134 L32 134 Z" fill="{METAL}" stroke="{INK}" stroke-width="2" stroke-linejoin="round"/>'
            + '<path d="M44 112 Q60 120 76 112 M40 124 Q60 134 80 124" stroke="#1f5fa8" stroke-width="1.5" fill="none"/>')


def lens():
    return (f'<rect x="42" y="78" width="36" height="30" fill="{METAL}" stroke="{INK}" stroke-width="2"/>'
            f'<path d="M38 108 L82 108 Q60 132 38 108 Z" fill="#e8eef4" stroke="{INK}" stroke-width="2"/>'
            + '<path d="M46 132 Q60 140 74 132" stroke="#1f5fa8" stroke-width="1.5" fill="none"/>')


def encapsulated():
    return (f'<path d="M46 78 L74 78 L74 118 Q60 130 46 118 Z" fill="#f0f0f0" stroke="{INK}" stroke-width="2"/>'
            + '<path d="M48 130 Q60 138 72 130" stroke="#1f5fa8" stroke-width="1.5" fill="none"/>')


def probe():
    return (f'<rect x="56" y="78" width="8" height="70" fill="{METAL}" stroke="{INK}" stroke-width="2"/>'
            + f'<rect x="54" y="146" width="12" height="6" rx="1" fill="{INK}"/>'
            + '<path d="M34 118 L86 118" stroke="#1f5fa8" stroke-width="1.5" stroke-dasharray="4 3"/>')


def stem():
    return (f'<rect x="52" y="78" width="16" height="40" fill="{METAL}" stroke="{INK}" stroke-width="2"/>'
            + f'<path d="M44 118 L76 118 L76 126 L44 126 Z" fill="{METAL}" stroke="{INK}" stroke-width="2"/>')


def hart_box():
    """A plain field transmitter: square head, two glands, the HART mark."""
    return (f'<rect x="24" y="24" width="72" height="56" rx="6" fill="{GENERIC}" stroke="{INK}" stroke-width="2"/>'
            f'<rect x="14" y="44" width="10" height="14" rx="2" fill="{METAL}" stroke="{INK}" stroke-width="1.5"/>'
            f'<rect x="96" y="44" width="10" height="14" rx="2" fill="{METAL}" stroke="{INK}" stroke-width="1.5"/>'
            f'<circle cx="60" cy="52" r="18" fill="white" stroke="{INK}" stroke-width="1.5"/>'
            + text(60, 56, "HART", 11)
            + f'<rect x="50" y="80" width="20" height="40" fill="{METAL}" stroke="{INK}" stroke-width="2"/>'
            + f'<rect x="40" y="120" width="40" height="10" rx="2" fill="{METAL}" stroke="{INK}" stroke-width="2"/>')


def pictures():
    yield "device_zor_generic", housing(ZOR, "Zorvane") + stem() + text(60, 152, "level transmitter", 10, INK, "normal")
    yield "device_p350", housing(ZOR, "RX-527") + horn() + text(60, 152, "radar, horn", 10, INK, "normal")
    yield "device_pl350", housing(ZOR, "PL-350") + lens() + text(60, 152, "radar, lens", 10, INK, "normal")
    yield "device_pq450", housing(ZOR, "RZ-538") + encapsulated() + text(60, 152, "radar, sealed", 10, INK, "normal")
    yield "device_kr610", housing(ZOR, "KR610") + probe()
    yield "device_tessamount_y45", housing(TESSA, "Y45") + horn() + text(60, 152, "Tessamount", 10, INK, "normal")
    yield "device_tessamount_kr610", housing(TESSA, "KR610") + probe()
    yield "device_hart_generic", hart_box() + text(60, 150, "HART device", 10, INK, "normal")


def main():
    for name, body in pictures():
        # Rendered at twice the size and scaled down for smoother edges.
        render(name, svg(body), ("-density", "192"), ("-resize", f"{W}x{H}"))


if __name__ == "__main__":
    main()
