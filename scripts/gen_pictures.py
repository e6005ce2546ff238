#!/usr/bin/env python3
"""Draws the named pictures of Corvane.

Every picture is drawn here as SVG (resources/pictures/svg/<Name>.svg) and
rendered to PNG at its own size (resources/pictures/<Name>.png) and at twice
that size for high-density screens (resources/pictures/<Name>@2x.png). The
SVGs and PNGs are checked in; the build only embeds the PNGs
(src/app/gui/pictures.qrc). Run this script again after changing a drawing:

    apt-get install -y librsvg2-bin fonts-dejavu-core
    python3 scripts/gen_pictures.py

The artwork is Corvane's own, made of simple shapes.
"""

import math
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SVG_DIR = ROOT / "resources" / "pictures" / "svg"
PNG_DIR = ROOT / "resources" / "pictures"

GREEN = "#2E9E4F"
GREEN_DARK = "#1F7A3A"
RED = "#D64541"
RED_DARK = "#A8302D"
ORANGE = "#E8872E"
AMBER = "#F0A422"
BLUE = "#2F7BD8"
BLUE_DARK = "#1D5FB0"
BROWN = "#8B5A2B"
GREY = "#7A7F87"
GREY_LIGHT = "#C4C8CE"
INK = "#2B2F36"
WHITE = "#FFFFFF"


# ---- building blocks -------------------------------------------------------

def svg(width, height, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">\n{body}\n</svg>\n')


def circle(cx, cy, r, fill, stroke=None, width=0):
    line = f' stroke="{stroke}" stroke-width="{width}"' if stroke else ""
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{fill}"{line}/>'


def stroke_path(d, color, width, cap="round"):
    return (f'<path d="{d}" fill="none" stroke="{color}" stroke-width="{width}" '
            f'stroke-linecap="{cap}" stroke-linejoin="round"/>')


def fill_path(d, color):
    return f'<path d="{d}" fill="{color}"/>'


def scaled(size, d_16):
    """Scales a path drawn on a 16-unit grid to size units."""
    return f'<g transform="scale({size / 16})">{d_16}</g>'


def check(color, width):
    """A check mark on a 16-unit grid."""
    return stroke_path("M4.4 8.3 L7 10.9 L11.8 5.6", color, width)


def cross(color, width):
    return stroke_path("M5.2 5.2 L10.8 10.8 M10.8 5.2 L5.2 10.8", color, width)


def circular_arrow(cx, cy, r, start, end, color, width, head, clockwise=True):
    """An arc from start to end degrees (screen angles, 0 = right, 90 = down)
    with an arrowhead at its end."""
    def point(angle):
        a = math.radians(angle)
        return cx + r * math.cos(a), cy + r * math.sin(a)

    span = (end - start) % 360 if clockwise else (start - end) % 360
    x0, y0 = point(start)
    x1, y1 = point(end)
    large = 1 if span > 180 else 0
    sweep = 1 if clockwise else 0
    arc = stroke_path(f"M{x0:.2f} {y0:.2f} A{r} {r} 0 {large} {sweep} {x1:.2f} {y1:.2f}",
                      color, width, cap="butt")
    a = math.radians(end)
    tx, ty = (-math.sin(a), math.cos(a)) if clockwise else (math.sin(a), -math.cos(a))
    nx, ny = math.cos(a), math.sin(a)
    tip = (x1 + tx * head, y1 + ty * head)
    b1 = (x1 + nx * head * 0.85, y1 + ny * head * 0.85)
    b2 = (x1 - nx * head * 0.85, y1 - ny * head * 0.85)
    arrow = fill_path(f"M{tip[0]:.2f} {tip[1]:.2f} L{b1[0]:.2f} {b1[1]:.2f} "
                      f"L{b2[0]:.2f} {b2[1]:.2f} Z", color)
    return arc + arrow


def star_path(cx, cy, outer, inner):
    points = []
    for i in range(10):
        r = outer if i % 2 == 0 else inner
        a = math.radians(-90 + i * 36)
        points.append(f"{cx + r * math.cos(a):.2f} {cy + r * math.sin(a):.2f}")
    return "M" + " L".join(points) + " Z"


def envelope(x, y, w, h, fill, line, width, radius):
    body = (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{radius}" fill="{fill}" '
            f'stroke="{line}" stroke-width="{width}" stroke-linejoin="round"/>')
    flap = stroke_path(f"M{x + width} {y + width} L{x + w / 2} {y + h * 0.55} L{x + w - width} {y + width}",
                       line, width)
    return body + flap


def page(x, y, w, h, fold, fill, line, width):
    d = (f"M{x} {y} L{x + w - fold} {y} L{x + w} {y + fold} L{x + w} {y + h} L{x} {y + h} Z")
    corner = f"M{x + w - fold} {y} L{x + w - fold} {y + fold} L{x + w} {y + fold}"
    return (f'<path d="{d}" fill="{fill}" stroke="{line}" stroke-width="{width}" stroke-linejoin="round"/>'
            + stroke_path(corner, line, width))


def question_mark(color, width):
    """A question mark on a 16-unit grid."""
    return (stroke_path("M6 6.2 A2.2 2.2 0 1 1 8.9 8.2 C8.2 8.6 8 9 8 9.9", color, width)
            + circle(8, 12.3, width * 0.62, color))


def plus(color, width):
    return stroke_path("M8 4.6 L8 11.4 M4.6 8 L11.4 8", color, width)


def minus(color, width):
    return stroke_path("M4.6 8 L11.4 8", color, width)


def gear(cx, cy, outer, inner, hole, teeth, color):
    pts = []
    for i in range(teeth * 4):
        a = math.radians(i * 360 / (teeth * 4) - 90)
        r = outer if i % 4 in (1, 2) else inner
        pts.append(f"{cx + r * math.cos(a):.2f} {cy + r * math.sin(a):.2f}")
    d = "M" + " L".join(pts) + " Z"
    hole_d = (f"M{cx + hole} {cy} A{hole} {hole} 0 1 0 {cx - hole} {cy} "
              f"A{hole} {hole} 0 1 0 {cx + hole} {cy} Z")
    return f'<path d="{d} {hole_d}" fill="{color}" fill-rule="evenodd"/>'


# ---- the pictures ----------------------------------------------------------

def badge16(color, glyph):
    return svg(16, 16, circle(8, 8, 7.3, color) + glyph)


def badge45(color, glyph):
    return svg(45, 45, circle(22.5, 22.5, 21, color) + scaled(45, glyph))


def toolbar(body):
    return svg(32, 32, body)


def add_remove(fill, ring, glyph_color, glyph):
    return svg(16, 16, circle(8, 8, 7, fill, ring, 1) + glyph(glyph_color, 2))


def drop_zone(border, fill, arrow, dash):
    dashes = ' stroke-dasharray="7 5"' if dash else ""
    frame = (f'<rect x="3" y="3" width="105" height="107" rx="14" fill="{fill}" '
             f'stroke="{border}" stroke-width="3"{dashes}/>')
    doc = page(36, 22, 34, 44, 10, WHITE, border, 2.5)
    lines = stroke_path("M42 38 L60 38 M42 46 L60 46 M42 54 L54 54", border, 2.2)
    down = (stroke_path("M74 62 L74 88", arrow, 5)
            + stroke_path("M64 79 L74 89 L84 79", arrow, 5))
    return svg(111, 113, frame + doc + lines + down)


def plug(connected):
    color = GREEN if connected else GREY
    if connected:
        body = (stroke_path("M0.8 5.5 L6 5.5", color, 1.6)
                + f'<rect x="5.5" y="2" width="11" height="7" rx="1.6" fill="{color}"/>'
                + stroke_path("M16 5.5 L21.2 5.5", color, 1.6))
    else:
        body = (stroke_path("M0.8 5.5 L4 5.5", color, 1.6)
                + f'<rect x="3.5" y="2" width="5" height="7" rx="1.3" fill="{color}"/>'
                + stroke_path("M8.5 3.8 L10 3.8 M8.5 7.2 L10 7.2", color, 1.2)
                + f'<rect x="13.5" y="2" width="5" height="7" rx="1.3" fill="{color}"/>'
                + stroke_path("M18 5.5 L21.2 5.5", color, 1.6)
                + stroke_path("M11.6 2.2 L11.6 8.8", RED, 1.1))
    return svg(22, 11, body)


def star(fill, line):
    return svg(23, 23, f'<path d="{star_path(11.5, 12, 10.5, 4.6)}" fill="{fill}" stroke="{line}" '
                       f'stroke-width="1.2" stroke-linejoin="round"/>')


def app_icon(background_top, background_bottom, with_check):
    defs = (f'<defs><linearGradient id="bg" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{background_top}"/>'
            f'<stop offset="1" stop-color="{background_bottom}"/></linearGradient></defs>')
    tile = '<rect x="6" y="6" width="116" height="116" rx="26" fill="url(#bg)"/>'
    mail = envelope(22, 34, 84, 58, WHITE, "#D9E3F0" if with_check else "#E3E5E8", 4, 7)
    mail += stroke_path("M25 89 L52 64 M103 89 L76 64", "#D9E3F0" if with_check else "#E3E5E8", 4)
    badge = ""
    if with_check:
        badge = (circle(94, 90, 22, GREEN, WHITE, 4)
                 + stroke_path("M84 90.5 L91 97.5 L104.5 83", WHITE, 6.5))
    return svg(128, 128, defs + tile + mail + badge)


def logo(text_color):
    mark = (circle(10, 10, 7, "none", BLUE, 3.2)
            + circle(15.2, 4.8, 2.6, ORANGE))
    word = (f'<text x="22" y="15" font-family="DejaVu Sans" font-weight="bold" font-size="13" '
            f'letter-spacing="0.3" fill="{text_color}">Orvenal</text>')
    return svg(90, 20, mark + word)


PICTURES = {
    # Row and status icons of the address list (16 x 16).
    "Icon_Recipient_Generic": svg(16, 16, envelope(1.5, 3.5, 13, 9, "#F4F5F7", GREY, 1.2, 1.5)),
    "Icon_OK_Thick": badge16(GREEN, check(WHITE, 2.2)),
    "Icon_KO_Thick": badge16(RED, cross(WHITE, 2.2)),
    "IconAlert": svg(16, 16, '<path d="M8 1.6 L15 14.2 L1 14.2 Z" fill="%s" stroke="%s" '
                     'stroke-width="1.4" stroke-linejoin="round"/>' % (AMBER, AMBER)
                     + stroke_path("M8 6 L8 9.6", WHITE, 1.9) + circle(8, 12, 1.05, WHITE)),
    "Icon_Refresh": badge16(BLUE, circular_arrow(8, 8, 3.9, 300, 200, WHITE, 1.7, 2.4)),
    "Icon_Cards": svg(16, 16, '<rect x="4.5" y="1.8" width="10" height="7.5" rx="1.2" fill="#DCE6F3" '
                      f'stroke="{BLUE_DARK}" stroke-width="1.1"/>'
                      '<rect x="1.5" y="5.5" width="10" height="8" rx="1.2" fill="#FFFFFF" '
                      f'stroke="{BLUE_DARK}" stroke-width="1.1"/>'
                      + stroke_path("M3.6 8.5 L9.4 8.5 M3.6 10.9 L7.6 10.9", BLUE_DARK, 1.1)),
    "IconUser": svg(16, 16, circle(8, 5, 3, BLUE_DARK)
                    + fill_path("M2.2 15 C2.2 10.9 4.8 9.2 8 9.2 C11.2 9.2 13.8 10.9 13.8 15 Z", BLUE_DARK)),
    # Result counters (45 x 45).
    "Icon_Good_45x45": badge45(GREEN, check(WHITE, 2.1)),
    "Icon_Bad_45x45": badge45(RED, cross(WHITE, 2.1)),
    "Icon_UnableToTest_45x45": badge45(ORANGE, question_mark(WHITE, 1.9)),
    # Drop zone (111 x 113).
    "Icon_DropZone": drop_zone(GREY_LIGHT, "#FAFBFC", GREY, True),
    "Icon_DropZone_DragOver": drop_zone(BLUE, "#EAF2FC", BLUE, False),
    # Connection indicator (22 x 11).
    "IconUnplugged": plug(False),
    "IconPlugged": plug(True),
    # Toolbar buttons (32 x 32).
    "Btn_Run_Blue": toolbar(circle(16, 16, 14.5, BLUE) + fill_path("M12.5 9.5 L23 16 L12.5 22.5 Z", WHITE)),
    "Btn_Stop_Red": toolbar(circle(16, 16, 14.5, RED)
                            + '<rect x="10.5" y="10.5" width="11" height="11" rx="1.8" fill="#FFFFFF"/>'),
    "Btn_Reset_Orange": toolbar(circle(16, 16, 14.5, ORANGE)
                                + circular_arrow(16, 16, 7.2, 250, 330, WHITE, 2.8, 4.2, clockwise=False)),
    "Btn_Import_Green": toolbar(stroke_path("M4 19 L4 27 L28 27 L28 19", GREEN, 3)
                                + stroke_path("M16 3.5 L16 19", GREEN, 3.4)
                                + stroke_path("M9.5 13 L16 19.5 L22.5 13", GREEN, 3.4)),
    "Btn_Export_Green": toolbar(stroke_path("M4 19 L4 27 L28 27 L28 19", GREEN, 3)
                                + stroke_path("M16 20 L16 4.5", GREEN, 3.4)
                                + stroke_path("M9.5 10.5 L16 4 L22.5 10.5", GREEN, 3.4)),
    "Btn_Delete_Red": toolbar(stroke_path("M5.5 8.5 L26.5 8.5 M12.5 8 L13.5 4.5 L18.5 4.5 L19.5 8", RED, 2.6)
                              + fill_path("M8 11 L24 11 L22.6 27 C22.5 28 21.8 28.5 20.8 28.5 "
                                          "L11.2 28.5 C10.2 28.5 9.5 28 9.4 27 Z", RED)
                              + stroke_path("M13 15 L13.4 24.5 M19 15 L18.6 24.5", WHITE, 1.8)),
    "Btn_Search_Brown": toolbar(circle(13.5, 13.5, 8.5, "#F6EEE6", BROWN, 3.2)
                                + stroke_path("M20 20 L27.5 27.5", BROWN, 4.4)),
    "Btn_Support_Blue": toolbar(circle(16, 16, 12, "none", BLUE, 7)
                                + stroke_path("M16 4 L16 9 M16 23 L16 28 M4 16 L9 16 M23 16 L28 16",
                                              WHITE, 3.4, cap="butt")
                                + circle(16, 16, 15.2, "none", BLUE_DARK, 1.2)
                                + circle(16, 16, 8.6, "none", BLUE_DARK, 1.2)),
    "Btn_Prefs": toolbar(gear(16, 16, 14, 10.5, 4.6, 8, GREY)),
    "Btn_Prefs_Advanced_Blue": toolbar(stroke_path("M5 8 L27 8 M5 16 L27 16 M5 24 L27 24", BLUE_DARK, 2.4)
                                       + circle(11, 8, 3.6, WHITE, BLUE, 2.6)
                                       + circle(21, 16, 3.6, WHITE, BLUE, 2.6)
                                       + circle(14, 24, 3.6, WHITE, BLUE, 2.6)),
    "Btn_Prefs_Rules_Red": toolbar('<rect x="5" y="3.5" width="22" height="25" rx="3" fill="#FFFFFF" '
                                   f'stroke="{RED}" stroke-width="2.6"/>'
                                   + circle(10.5, 10.5, 1.9, RED) + circle(10.5, 16.5, 1.9, RED)
                                   + circle(10.5, 22.5, 1.9, RED)
                                   + stroke_path("M14.5 10.5 L22.5 10.5 M14.5 16.5 L22.5 16.5 M14.5 22.5 L20 22.5",
                                                 INK, 2)),
    # Add and remove rows of the editable lists (16 x 16).
    "Icon_Add_Deactivated": add_remove("#EEF0F2", GREY_LIGHT, GREY, plus),
    "Icon_Add_Activated": add_remove(GREEN, GREEN, WHITE, plus),
    "Icon_Add_Pressed": add_remove(GREEN_DARK, GREEN_DARK, WHITE, plus),
    "Icon_Remove_Deactivated": add_remove("#EEF0F2", GREY_LIGHT, GREY, minus),
    "Icon_Remove_Activated": add_remove(RED, RED, WHITE, minus),
    "Icon_Remove_Pressed": add_remove(RED_DARK, RED_DARK, WHITE, minus),
    # Pop-up marker of the rule cells (9 x 12).
    "Icon_DoubleArrow": svg(9, 12, stroke_path("M1.8 4.6 L4.5 1.9 L7.2 4.6 M1.8 7.4 L4.5 10.1 L7.2 7.4",
                                               "#4C4C4C", 1.5)),
    # Menu icons (16 x 16).
    "Icon_Menu_TextFile": svg(16, 16, page(2.5, 1.5, 11, 13, 3.5, WHITE, GREY, 1.1)
                              + stroke_path("M4.8 7 L11.2 7 M4.8 9.3 L11.2 9.3 M4.8 11.6 L9 11.6", BLUE, 1.1)),
    "Icon_Menu_License_Show": svg(16, 16, page(1.5, 1, 10.5, 13.5, 3, WHITE, GREY, 1.1)
                                  + stroke_path("M3.7 5.5 L8.5 5.5 M3.7 7.8 L7.5 7.8", GREY, 1)
                                  + fill_path("M10 12 L9.2 15.5 L11.2 14.5 L13.2 15.5 L12.4 12 Z", RED_DARK)
                                  + circle(11.2, 10.6, 2.9, RED)),
    "Icon_Menu_License_ResetPrefs": svg(16, 16, circular_arrow(8, 8.4, 5.2, 200, 120, ORANGE, 1.9, 2.8)
                                        + circle(8, 8.4, 1.6, ORANGE)),
    # Application icon (128 x 128) and the one shown when it is missing.
    "Icon_App_128x128": app_icon("#3C8CE7", "#1D5FB0", True),
    "Icon_App_Default": app_icon("#A9AEB6", "#7A7F87", False),
    # The maker's logo (90 x 20) and its variant for the dark appearance.
    "LogoOrvenal": logo(INK),
    "LogoOrvenal_Inverted": logo("#F2F4F7"),
    # Backdrop of the about window's tools button (26 x 18).
    "Btn_small_others": svg(26, 18, '<defs><linearGradient id="bg" x1="0" y1="0" x2="0" y2="1">'
                            '<stop offset="0" stop-color="#FDFDFD"/><stop offset="1" stop-color="#E6E8EB"/>'
                            '</linearGradient></defs>'
                            '<rect x="0.75" y="0.75" width="24.5" height="16.5" rx="4" fill="url(#bg)" '
                            f'stroke="{GREY_LIGHT}" stroke-width="1.5"/>'
                            + circle(6.5, 9, 1.5, GREY) + circle(11, 9, 1.5, GREY) + circle(15.5, 9, 1.5, GREY)
                            + stroke_path("M19 7.8 L20.7 9.8 L22.4 7.8", GREY, 1.2)),
    # Rating stars of the review form (23 x 23).
    "Icon_Star_Rating_on": star("#F5B301", "#D99A00"),
    "Icon_Star_Rating_blue": star("#5A9BEA", BLUE_DARK),
    "Icon_Star_Rating_off": star("#F1F2F4", GREY_LIGHT),
}


def size_of(text):
    head = text.split(">", 1)[0]
    width = int(head.split('width="', 1)[1].split('"', 1)[0])
    height = int(head.split('height="', 1)[1].split('"', 1)[0])
    return width, height


def render(svg_path, png_path, width, height):
    subprocess.run(["rsvg-convert", "-w", str(width), "-h", str(height), "-o", str(png_path), str(svg_path)],
                   check=True)


def main():
    SVG_DIR.mkdir(parents=True, exist_ok=True)
    for name, text in PICTURES.items():
        svg_path = SVG_DIR / f"{name}.svg"
        svg_path.write_text(text, encoding="utf-8")
        width, height = size_of(text)
        render(svg_path, PNG_DIR / f"{name}.png", width, height)
        render(svg_path, PNG_DIR / f"{name}@2x.png", 2 * width, 2 * height)
    print(f"{len(PICTURES)} pictures")
    if len(PICTURES) != 43:
        sys.exit("expected 43 pictures")


if __name__ == "__main__":
    main()
