#!/usr/bin/env python3
"""Draws the program's icons and state images as SVG (the source, in svg/)
and renders each to PNG (what the program loads) with ImageMagick's convert.
One line style for all: a 24-unit grid, dark slate strokes 1.6 wide with round
ends, and four accent colours (green add/ok, red remove/wrong, amber changed,
blue information). Run from this folder: python3 make_icons.py"""
import os
import subprocess

INK = "#34495e"
GREEN = "#2e9e48"
RED = "#d03a32"
AMBER = "#e79a1c"
BLUE = "#2f6fd0"
GREY = "#9aa3ab"
PALE = "#e4ecf4"


def svg(body, size):
    # Drawn on a 24-unit grid; the view box scales it to the wanted size.
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 24 24">'
            f'{body}</svg>\n')


def line(d, colour=INK, width=1.6, fill="none"):
    return (f'<path d="{d}" fill="{fill}" stroke="{colour}" stroke-width="{width}" '
            f'stroke-linecap="round" stroke-linejoin="round"/>')


def disc(cx, cy, r, fill, stroke="none", width=0):
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{fill}" stroke="{stroke}" stroke-width="{width}"/>'


# ---- small badges in the lower right corner -------------------------------

def badge_plus():
    return disc(18, 18, 5.2, GREEN) + line("M18 15.2 L18 20.8 M15.2 18 L20.8 18", "white", 1.8)


def badge_minus():
    return disc(18, 18, 5.2, RED) + line("M15.2 18 L20.8 18", "white", 1.8)


def badge_cross():
    return disc(18, 18, 5.2, RED) + line("M16 16 L20 20 M20 16 L16 20", "white", 1.8)


def badge_stop():
    return disc(18, 18, 5.2, RED) + '<rect x="16" y="16" width="4" height="4" fill="white"/>'


# ---- pictograms ----------------------------------------------------------

def network(scale_right=False):
    # Three stations on one line: the multidrop loop of a network.
    right = 14 if scale_right else 20
    return (line(f"M3 8 L{right} 8") + line("M6 8 L6 13 M12 8 L12 13") +
            f'<rect x="3.5" y="13" width="5" height="5" rx="1" fill="{PALE}" stroke="{INK}" stroke-width="1.4"/>'
            f'<rect x="9.5" y="13" width="5" height="5" rx="1" fill="{PALE}" stroke="{INK}" stroke-width="1.4"/>'
            + disc(3, 8, 1.6, INK))


def magnifier(x=10, y=10, r=5.5):
    return (disc(x, y, r, PALE, INK, 1.6) + line(f"M{x + r * 0.72:.1f} {y + r * 0.72:.1f} L{x + r * 1.55:.1f} {y + r * 1.55:.1f}", INK, 2.6))


def transmitter(fill=PALE):
    # A level transmitter: round head, neck and a horn below.
    return (f'<rect x="6" y="3" width="12" height="8" rx="3" fill="{fill}" stroke="{INK}" stroke-width="1.5"/>'
            + line("M10 11 L10 14 L14 14 L14 11") +
            line("M10 14 L7 21 L17 21 L14 14", INK, 1.5, fill))


def gear(cx=12, cy=12):
    teeth = ""
    import math
    for k in range(8):
        a = k * math.pi / 4
        x1, y1 = cx + 6.2 * math.cos(a), cy + 6.2 * math.sin(a)
        x2, y2 = cx + 8.6 * math.cos(a), cy + 8.6 * math.sin(a)
        teeth += f"M{x1:.2f} {y1:.2f} L{x2:.2f} {y2:.2f} "
    return line(teeth, INK, 2.6) + disc(cx, cy, 6, PALE, INK, 1.6) + disc(cx, cy, 2.2, "white", INK, 1.4)


def chart(points="M4 17 L9 12 L13 14 L20 6"):
    return (line("M3 3 L3 21 L21 21") + line(points, BLUE, 1.8))


def echo_curve():
    return (line("M3 3 L3 21 L21 21") +
            line("M4 19 C6 19 6 9 7.5 9 C9 9 9 19 11 18 C13 17 13 5 15 5 C17 5 17 19 20 19", BLUE, 1.6) +
            line("M4 14 L21 11", RED, 1.1))


def dial():
    return (f'<path d="M3.5 17 A8.5 8.5 0 1 1 20.5 17 Z" fill="{PALE}" stroke="{INK}" stroke-width="1.6" stroke-linejoin="round"/>'
            + line("M12 16 L16.5 9.5", RED, 1.8) + disc(12, 16, 1.5, INK)
            + line("M6 13 L7.3 13.5 M12 7 L12 8.4 M18 13 L16.7 13.5", INK, 1.2))


def document(lines=3):
    body = (f'<path d="M5 3 L15 3 L19 7 L19 21 L5 21 Z" fill="white" stroke="{INK}" stroke-width="1.6" stroke-linejoin="round"/>'
            + line("M15 3 L15 7 L19 7", INK, 1.2))
    for k in range(lines):
        body += line(f"M8 {11 + 3 * k} L16 {11 + 3 * k}", GREY, 1.4)
    return body


def icons():
    """(name, body): the icons of the windows' actions and trees, 24 x 24."""
    yield "exit", (f'<rect x="4" y="3" width="10" height="18" rx="1" fill="{PALE}" stroke="{INK}" stroke-width="1.6"/>'
                   + line("M11 12 L21 12 M17.5 8.5 L21 12 L17.5 15.5", RED, 1.8))
    yield "about", disc(12, 12, 9, BLUE) + disc(12, 7.5, 1.4, "white") + line("M12 11 L12 17.5", "white", 2.2)
    yield "network_add", network(True) + badge_plus()
    yield "network_delete", network(True) + badge_minus()
    yield "network_delete_all", network(True) + badge_cross()
    yield "detect_all_nodes", network(True) + disc(18, 17, 4, "white", INK, 1.5) + line("M20.8 19.8 L23 22", INK, 2.2)
    yield "project_window", (f'<rect x="3" y="3" width="18" height="18" rx="1.5" fill="white" stroke="{INK}" stroke-width="1.6"/>'
                             + line("M9 3 L9 21") + line("M5 7 L7 7 M5 10.5 L7 10.5 M5 14 L7 14", GREY, 1.4))
    yield "log_window", document(3)
    yield "detect", magnifier()
    yield "detect_all", magnifier(10, 10, 5.5) + line("M7 10 L7 10 M10 10 L10 10 M13 10 L13 10", INK, 2.0)
    yield "stop_detect", magnifier(9, 9, 5) + badge_stop()
    yield "polling", (line("M19 9 A7.5 7.5 0 0 0 5.5 8", INK, 1.8) + line("M5 4 L5.3 8.3 L9.5 8", INK, 1.8)
                      + line("M5 15 A7.5 7.5 0 0 0 18.5 16", INK, 1.8) + line("M19 20 L18.7 15.7 L14.5 16", INK, 1.8)
                      + disc(12, 12, 2, GREEN))
    yield "node_settings", gear()
    yield "connect", (line("M2 12 L7 12") + f'<rect x="7" y="8" width="5" height="8" rx="1" fill="{PALE}" stroke="{INK}" stroke-width="1.5"/>'
                      + f'<rect x="12" y="8" width="5" height="8" rx="1" fill="{PALE}" stroke="{INK}" stroke-width="1.5"/>'
                      + line("M17 12 L22 12") + disc(12, 4, 1.8, GREEN))
    yield "disconnect", (line("M2 12 L6 12") + f'<rect x="6" y="8" width="4.5" height="8" rx="1" fill="{PALE}" stroke="{INK}" stroke-width="1.5"/>'
                         + f'<rect x="13.5" y="8" width="4.5" height="8" rx="1" fill="{PALE}" stroke="{INK}" stroke-width="1.5"/>'
                         + line("M18 12 L22 12") + line("M10.5 10 L13.5 10 M10.5 14 L13.5 14", GREY, 1.2)
                         + line("M10 3 L14 5 M14 19 L10 21", RED, 1.6))
    yield "device_settings", (transmitter() + f'<path d="M14.5 21.5 L15 18.5 L21 12.5 L23 14.5 L17 20.5 Z" '
                              f'fill="{AMBER}" stroke="{INK}" stroke-width="1.2" stroke-linejoin="round"/>')
    yield "load_settings", (f'<path d="M3 7 L9 7 L11 9 L21 9 L21 20 L3 20 Z" fill="{PALE}" stroke="{INK}" stroke-width="1.6" stroke-linejoin="round"/>'
                            + line("M12 18 L12 11 M9 13.5 L12 10.5 L15 13.5", BLUE, 1.8))
    yield "save_settings", (f'<path d="M4 3 L17 3 L20 6 L20 21 L4 21 Z" fill="{PALE}" stroke="{INK}" stroke-width="1.6" stroke-linejoin="round"/>'
                            f'<rect x="7" y="3" width="8" height="5" fill="white" stroke="{INK}" stroke-width="1.2"/>'
                            f'<rect x="7" y="13" width="10" height="8" fill="white" stroke="{INK}" stroke-width="1.2"/>'
                            + line("M12 19.5 L12 14.5 M10 17.5 L12 19.5 L14 17.5", BLUE, 1.4))
    yield "calibration", (disc(12, 12, 8, "white", INK, 1.6) + disc(12, 12, 4, "white", INK, 1.4)
                          + line("M12 2 L12 7 M12 17 L12 22 M2 12 L7 12 M17 12 L22 12") + disc(12, 12, 1.4, RED))
    counters = (line("M4 8 L14 8 M11 5 L14 8 L11 11", BLUE, 1.6) + line("M16 15 L6 15 M9 12 L6 15 L9 18", GREEN, 1.6))
    yield "clear_counters", counters + badge_cross()
    yield "clear_all_counters", (counters + line("M4 21 L14 21", GREY, 1.4) + badge_cross())
    yield "echo_diagram", echo_curve()
    yield "echo_diagram_close", echo_curve() + badge_cross()
    yield "meas_window_all_on", dial()
    yield "meas_window_all_close", dial() + badge_cross()
    yield "select_invert", (f'<rect x="3" y="4" width="8" height="8" rx="1" fill="white" stroke="{INK}" stroke-width="1.5"/>'
                            + line("M4.8 8 L6.8 10 L9.5 6", GREEN, 1.6)
                            + f'<rect x="13" y="12" width="8" height="8" rx="1" fill="white" stroke="{INK}" stroke-width="1.5"/>'
                            + line("M14 5 C18 5 19 7 19 10 M17 8.5 L19 10.5 L21 8.5", INK, 1.4)
                            + line("M10 20 C6 20 5 18 5 15 M3 16.5 L5 14.5 L7 16.5", INK, 1.4))
    yield "trend_on", chart()
    yield "trend_close", chart() + badge_cross()
    yield "trend_all_on", chart() + line("M4 19 L9 16 L13 18 L20 12", GREEN, 1.4)
    yield "trend_all_close", chart() + line("M4 19 L9 16 L13 18 L20 12", GREEN, 1.4) + badge_cross()
    yield "device_status", (transmitter() + disc(18, 18, 5.2, AMBER) + line("M18 15.5 L18 18.6", "white", 1.8)
                            + disc(18, 20.6, 0.9, "white"))
    yield "tree_root", (f'<rect x="3" y="4" width="18" height="12" rx="1" fill="{PALE}" stroke="{INK}" stroke-width="1.6"/>'
                        + line("M12 16 L12 19 M7 20 L17 20"))
    yield "tree_network", network()
    yield "tree_device", transmitter()


def state_images():
    """The state images of the bound controls, 18 x 18: 0 empty, 1 valid,
    2 not valid, 3 changed, 4 insecure (the indices of their image list)."""
    yield "state_empty", disc(12, 12, 9, "none", GREY, 1.6)
    yield "state_valid", disc(12, 12, 10, GREEN) + line("M7 12.5 L10.5 16 L17 8.5", "white", 2.6)
    yield "state_not_valid", disc(12, 12, 10, RED) + line("M8 8 L16 16 M16 8 L8 16", "white", 2.6)
    yield "state_changed", (disc(12, 12, 10, AMBER) + line("M8 16 L15.5 8.5", "white", 2.8)
                            + line("M7.2 16.8 L7.6 16.4", "white", 1.4))
    yield "state_insecure", disc(12, 12, 10, BLUE) + line("M12 6.5 L12 13", "white", 2.6) + disc(12, 17, 1.5, "white")


def list_marks():
    """Row marks of the table list views, 16 x 16, by their image index."""
    check = line("M7 12.5 L10.5 16 L17 8.5", "white", 2.6)
    yield "list_downloaded", (disc(12, 12, 10, "#1f7a37") + check)   # 0 valid and in the device
    yield "list_ok", disc(12, 12, 10, GREEN) + check                    # 1 valid
    yield "list_wrong", disc(12, 12, 10, RED) + line("M8 8 L16 16 M16 8 L8 16", "white", 2.6)  # 2
    yield "list_changed", disc(12, 12, 10, AMBER) + disc(12, 12, 3, "white")  # 3 and 4
    yield "list_not_initialized", disc(12, 12, 9, "none", GREY, 1.8)    # 5


def parameter_marks():
    """Row marks of the parameter list, 16 x 16, by their state image index."""
    yield "param_applied", disc(12, 12, 10, "#1f7a37") + line("M7 12.5 L10.5 16 L17 8.5", "white", 2.6)   # 1
    yield "param_ok", disc(12, 12, 10, GREEN) + disc(12, 12, 3.2, "white")                                 # 2
    yield "param_not_in_device", disc(12, 12, 9, "#eef0f2", GREY, 1.8) + line("M7 12 L17 12", GREY, 2.2)   # 3
    yield "param_refused", disc(12, 12, 10, RED) + line("M8 8 L16 16 M16 8 L8 16", "white", 2.6)          # 5
    yield "param_read_only", (f'<rect x="5" y="10" width="14" height="11" rx="2" fill="{AMBER}"/>'
                              + line("M8 10 L8 7.5 A4 4 0 0 1 16 7.5 L16 10", AMBER, 2.2) + disc(12, 15, 1.6, "white"))  # 7
    yield "param_saved", (f'<rect x="3" y="3" width="18" height="18" rx="3" fill="{BLUE}"/>'
                          + '<rect x="8" y="3" width="8" height="5" fill="#9cc0f0"/>'
                          + '<rect x="6.5" y="12" width="11" height="9" rx="1" fill="white"/>')                 # 8


def render(name, body, size):
    source = os.path.join("svg", name + ".svg")
    with open(source, "w", encoding="utf-8") as f:
        f.write(svg(body, size))
    # Rendered large and scaled down: ImageMagick's own SVG renderer draws
    # thin strokes poorly at icon size.
    subprocess.run(["convert", "-background", "none", "-density", str(96 * 8), source,
                    "-resize", f"{size}x{size}", "-depth", "8", f"PNG32:{name}.png"], check=True)


def main():
    os.makedirs("svg", exist_ok=True)
    for name, body in icons():
        render(name, body, 24)
    for name, body in state_images():
        render(name, body, 18)
    for group in (list_marks(), parameter_marks()):
        for name, body in group:
            render(name, body, 16)


if __name__ == "__main__":
    main()
