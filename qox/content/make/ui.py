#!/usr/bin/python3
"""The user interface of the common archive: the window icon, the start-up logos, the theme file
(src/bubble.theme) and every picture it names: frames, buttons, sliders, radio buttons, cursor
and separators. Everything is drawn here as SVG and rendered with rsvg-convert."""
import os

import qoxart
from PIL import Image
from qoxart import BUBBLE, BUBBLE_LINE, BUBBLE_SHADE, INK, PAPER, svg_doc, svg_to_image


# The fill of the name entry's box.
EDIT_BACK = "#3B2618"


def save(img, name, colors=256):
    qoxart.save_png(img, "common", name, colors=colors)


# ---- Frames ----

def frame_sheet(size, radius, line, band, inner, back, gloss=True):
    """A whole rounded frame `size` px square: outline, coloured band, inner line, back, and a
    gloss over the upper half unless `gloss` is false."""
    body = (
        '<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1">'
        '<stop offset="0" stop-color="#FFFFFF" stop-opacity="0.45"/>'
        '<stop offset="0.5" stop-color="#FFFFFF" stop-opacity="0"/></linearGradient></defs>'
        '<rect x="1.5" y="1.5" width="%(s)g" height="%(s)g" rx="%(r)g" fill="%(band)s" stroke="%(line)s" stroke-width="3"/>'
        '<rect x="1.5" y="1.5" width="%(s)g" height="%(s)g" rx="%(r)g" fill="url(#g)" opacity="%(gloss)g"/>'
        '<rect x="9" y="9" width="%(s2)g" height="%(s2)g" rx="%(r2)g" fill="%(back)s" stroke="%(inner)s" stroke-width="2"/>'
        % {"s": size - 3, "r": radius, "band": band, "line": line, "s2": size - 18,
           "r2": max(2, radius - 7), "back": back, "inner": inner, "gloss": 1 if gloss else 0})
    return svg_to_image(svg_doc(size, size, body), size, size)


def frame_parts(prefix, sheet, corner, edge):
    """Cuts a frame sheet into corners (corner px), edge middles (edge px long) and the back."""
    s = sheet.width
    parts = {
        "ul": (0, 0, corner, corner),
        "ur": (s - corner, 0, s, corner),
        "ll": (0, s - corner, corner, s),
        "lr": (s - corner, s - corner, s, s),
        "top": (corner, 0, corner + edge, corner),
        "bottom": (corner, s - corner, corner + edge, s),
        "left": (0, corner, corner, corner + edge),
        "right": (s - corner, corner, s, corner + edge),
        "backtile": (s // 2 - 8, s // 2 - 8, s // 2 + 8, s // 2 + 8),
    }
    for part, box in parts.items():
        img = sheet.crop(box)
        if part == "backtile":
            img = img.convert("RGB")
        save(img, "%s_%s" % (prefix, part), colors=64)


# ---- Buttons ----

def pill(w, h, fill, shade, line, text_glow=True):
    r = (h - 3) / 2.0
    return svg_to_image(svg_doc(w, h, (
        '<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1">'
        '<stop offset="0" stop-color="%(fill)s"/><stop offset="0.55" stop-color="%(fill)s"/>'
        '<stop offset="1" stop-color="%(shade)s"/></linearGradient></defs>'
        '<rect x="1.5" y="1.5" width="%(w)g" height="%(h)g" rx="%(r)g" fill="url(#g)" stroke="%(line)s" stroke-width="3"/>'
        '<rect x="%(hx)g" y="5" width="%(hw)g" height="%(hh)g" rx="%(hr)g" fill="#FFFFFF" fill-opacity="0.45"/>'
        % {"fill": fill, "shade": shade, "line": line, "w": w - 3, "h": h - 3, "r": r,
           "hx": r, "hw": w - 2 * r, "hh": h * 0.22, "hr": h * 0.11})), w, h)


# The ruled lines of the menu's long note (the player's greeting is written on them: keep
# PlayerNote::kRuleY in qox/src/qox/screens/playernote.h the same).
LONG_NOTE_RULES = (17, 31)
RULE = "#B9CCE0"


def paper(w, h, fill, line, fold, rules=()):
    """A pinned paper note: slightly uneven edges, a folded lower-right corner, ruled lines
    (1 px, light blue) at the rows given, which stop short of the fold."""
    f = 14
    path = ("M3,4 L%(a)g,2 L%(w)g,5 L%(w2)g,%(hf)g L%(wf)g,%(h)g L5,%(h1)g Z"
            % {"a": w * 0.55, "w": w - 3, "w2": w - 4, "hf": h - 3 - f, "wf": w - 4 - f, "h": h - 3,
               "h1": h - 5})
    foldp = ("M%(w2)g,%(hf)g L%(wf)g,%(hf)g L%(wf)g,%(h)g Z"
             % {"w2": w - 4, "hf": h - 3 - f, "wf": w - 4 - f, "h": h - 3})
    ruled = "".join('<path d="M9,%g H%g" stroke="%s" stroke-width="1"/>'
                    % (y + 0.5, w - 8 - (f + 4 if y > h - 3 - f else 0), RULE) for y in rules)
    return svg_to_image(svg_doc(w, h, (
        '<path d="%s" fill="#000000" fill-opacity="0.18" transform="translate(2,2)"/>'
        '<path d="%s" fill="%s" stroke="%s" stroke-width="2" stroke-linejoin="round"/>%s'
        '<path d="%s" fill="%s" stroke="%s" stroke-width="2" stroke-linejoin="round"/>'
        % (path, path, fill, line, ruled, foldp, fold, line))), w, h)


def wood_sign(w, h, fill, shade, line):
    return svg_to_image(svg_doc(w, h, (
        '<rect x="1.5" y="1.5" width="%(w)g" height="%(h)g" rx="7" fill="%(fill)s" stroke="%(line)s" stroke-width="3"/>'
        '<path d="M8,%(y1)g C%(c1)g,%(y2)g %(c2)g,%(y0)g %(e)g,%(y1)g" stroke="%(shade)s" stroke-width="2" fill="none"/>'
        '<path d="M12,%(y3)g C%(c1)g,%(y4)g %(c2)g,%(y3)g %(e2)g,%(y4)g" stroke="%(shade)s" stroke-width="1.5" fill="none"/>'
        '<circle cx="9" cy="%(cy)g" r="2.2" fill="%(line)s"/><circle cx="%(rx)g" cy="%(cy)g" r="2.2" fill="%(line)s"/>'
        % {"w": w - 3, "h": h - 3, "fill": fill, "shade": shade, "line": line, "y0": h * 0.3,
           "y1": h * 0.35, "y2": h * 0.25, "y3": h * 0.7, "y4": h * 0.75, "c1": w * 0.3, "c2": w * 0.6,
           "e": w - 10, "e2": w - 14, "cy": h / 2, "rx": w - 9})), w, h)


BUTTON_STATES = {
    # state: (fill, shade, line)
    "normal": (BUBBLE, BUBBLE_SHADE, BUBBLE_LINE),
    "highlight": ("#A8DDF3", "#6FB7DB", BUBBLE_LINE),
    "pushed": (BUBBLE_SHADE, "#3A86AE", "#1F4E6A"),
    "disabled": ("#C9CFD2", "#A7AEB2", "#7C8589"),
}

PAPER_STATES = {
    "normal": (PAPER, "#E8D6AE"),
    "highlight": ("#FFF9C8", "#F2DA7A"),
    "pushed": ("#EFE0BC", "#D3BD8C"),
    "disabled": ("#E4E0D8", "#C8C2B6"),
}

WOOD_STATES = {
    "normal": ("#E8B872", "#C48A45", "#6E4320"),
    "highlight": ("#F6CE86", "#D49B52", "#6E4320"),
    "pushed": ("#C99655", "#A87433", "#4F2E14"),
    "disabled": ("#D2C3AE", "#B5A58E", "#857660"),
}


def buttons():
    for state, (fill, shade, line) in BUTTON_STATES.items():
        save(pill(120, 40, fill, shade, line), "bubble_btn_" + state, colors=128)
    for state, (fill, fold) in PAPER_STATES.items():
        # Three of them stand side by side on the menu's cork board, overlapping by 10 px, and
        # stay inside its frame (3 x 138 - 20 of the board's 407 px).
        save(paper(138, 46, fill, INK, fold), "paper_" + state, colors=128)
        save(paper(290, 52, fill, INK, fold, LONG_NOTE_RULES), "paper_long_" + state, colors=128)
    for state, (fill, shade, line) in WOOD_STATES.items():
        # 5 px of air above and below: the menu stacks its rows of signs 10 px into each other.
        # Wide enough for "Photo album" with air at both ends; three side by side (10 px apart)
        # stay on the screen right of the copyright.
        sign = wood_sign(130, 36, fill, shade, line)
        padded = Image.new("RGBA", (130, 46), (0, 0, 0, 0))
        padded.paste(sign, (0, 5))
        save(padded, "long_" + state, colors=128)
    # Profile list rows: flat bands, a bubble tint under the pointer.
    for state, fill in {"normal": PAPER, "highlight": "#D9F0FA", "pushed": "#A8DDF3"}.items():
        img = svg_to_image(svg_doc(260, 28, '<rect x="1" y="1" width="258" height="26" rx="6" fill="%s"/>'
                                   % fill), 260, 28)
        save(img, "list_item_" + state, colors=32)


# ---- Small controls ----

def controls():
    track = ('<rect x="1.5" y="4.5" width="157" height="13" rx="6.5" fill="%s" stroke="%s" stroke-width="3"/>'
             '<rect x="8" y="7" width="144" height="3" rx="1.5" fill="#FFFFFF" fill-opacity="0.5"/>')
    save(svg_to_image(svg_doc(160, 22, track % ("#EADFC6", INK)), 160, 22), "slider_empty", colors=64)
    save(svg_to_image(svg_doc(160, 22, track % (qoxart.GREEN, qoxart.GREEN_LINE)), 160, 22), "slider_full",
         colors=64)
    save(svg_to_image(svg_doc(26, 26, (
        '<circle cx="13" cy="13" r="11" fill="%s" stroke="%s" stroke-width="3"/>'
        '<circle cx="10" cy="9.5" r="3.5" fill="#FFFFFF" fill-opacity="0.7"/>' % (qoxart.YELLOW, INK))),
        26, 26), "slider_thumb", colors=64)
    ring = '<circle cx="13" cy="13" r="10.5" fill="%s" stroke="%s" stroke-width="3"/>' % (PAPER, INK)
    save(svg_to_image(svg_doc(26, 26, ring), 26, 26), "radio_off", colors=64)
    save(svg_to_image(svg_doc(26, 26, ring + (
        '<circle cx="13" cy="13" r="5.5" fill="%s"/><circle cx="11.5" cy="11.5" r="1.8" fill="#FFFFFF"/>'
        % qoxart.GREEN_LINE)), 26, 26), "radio_on", colors=64)
    save(svg_to_image(svg_doc(28, 28, (
        '<path d="M2,2 L2,22 L7.5,17 L11.5,26 L15.5,24.2 L11.6,15.6 L19,15.4 Z" fill="#FFFFFF" '
        'stroke="%s" stroke-width="2.2" stroke-linejoin="round"/>'
        '<path d="M4.5,6 L4.5,16" stroke="%s" stroke-width="2" stroke-linecap="round"/>' % (INK, BUBBLE))),
        28, 28), "cursor", colors=32)
    for name, w in (("separator_long", 420), ("separator_short", 220), ("bubble_separator", 320)):
        dots = "".join('<circle cx="%g" cy="5" r="%g" fill="%s"/>'
                       % (x, 2.6 if (x // 12) % 3 == 1 else 1.8, BUBBLE_SHADE) for x in range(6, w - 3, 12))
        save(svg_to_image(svg_doc(w, 10, dots), w, 10), name, colors=16)


# ---- Icon and logos ----

MUG = ('<g transform="translate(%(x)g,%(y)g) scale(%(s)g)">'
       '<path d="M26,14 h7 a8,8 0 0 1 0,22 h-7" fill="none" stroke="#6B3E1A" stroke-width="4"/>'
       '<path d="M26,14 h7 a8,8 0 0 1 0,22 h-7" fill="none" stroke="#DDEFF5" stroke-width="1.6"/>'
       '<rect x="4" y="10" width="24" height="32" rx="4" fill="#F2B33D" stroke="#6B3E1A" stroke-width="2.5"/>'
       '<rect x="8" y="16" width="4" height="20" rx="2" fill="#FFFFFF" fill-opacity="0.55"/>'
       '<path d="M2,12 C2,4 10,3 13,6 C15,1 24,1 26,6 C32,4 33,12 29,13 L3,14 Z" fill="#FFF8E8" '
       'stroke="#6B3E1A" stroke-width="2.2" stroke-linejoin="round"/></g>')


def icon_and_logos():
    save(svg_to_image(svg_doc(32, 32, MUG % {"x": 1, "y": -1, "s": 0.72}), 32, 32), "icon", colors=64)

    # The maker's logo: three bubbles rising from a mug and the name.
    bubbles = "".join('<circle cx="%g" cy="%g" r="%g" fill="%s" stroke="%s" stroke-width="3"/>'
                      '<circle cx="%g" cy="%g" r="%g" fill="#FFFFFF" fill-opacity="0.7"/>'
                      % (x, y, r, BUBBLE, BUBBLE_LINE, x - r * 0.35, y - r * 0.35, r * 0.25)
                      for x, y, r in ((70, 70, 26), (118, 42, 17), (148, 82, 12)))
    logo = svg_doc(400, 200, (
        bubbles + MUG % {"x": 40, "y": 92, "s": 2.0} +
        '<text x="178" y="120" font-family="DejaVu Sans" font-weight="bold" font-size="58" fill="%s" '
        'stroke="%s" stroke-width="8" stroke-linejoin="round" paint-order="stroke">Zorbel</text>'
        '<text x="182" y="156" font-family="DejaVu Sans" font-size="20" fill="%s">fizzy little games</text>'
        % (PAPER, BUBBLE_LINE, "#A8DDF3")))
    save(svg_to_image(logo, 400, 200), "zorb", colors=128)

    # The title screen: sunset over the sea, the beach bar of Rovia's dream, the title. The
    # credits scroll over the same picture without its title, so that their lines never cross
    # the big letters.
    scene = (
        '<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">'
        '<stop offset="0" stop-color="#5B3B8C"/><stop offset="0.55" stop-color="#E97A5A"/>'
        '<stop offset="1" stop-color="#FFD27A"/></linearGradient>'
        '<linearGradient id="sea" x1="0" y1="0" x2="0" y2="1">'
        '<stop offset="0" stop-color="#3CC7C9"/><stop offset="1" stop-color="#1E7A88"/></linearGradient></defs>'
        '<rect width="640" height="480" fill="url(#sky)"/>'
        '<circle cx="470" cy="300" r="70" fill="#FFE9A0" fill-opacity="0.9"/>'
        '<rect y="292" width="640" height="120" fill="url(#sea)"/>'
        '<path d="M0,300 Q80,292 160,300 T320,300 T480,300 T640,300" stroke="#9EE8EA" stroke-width="3" fill="none"/>'
        '<path d="M0,340 Q80,332 160,340 T320,340 T480,340 T640,340" stroke="#7FD6DA" stroke-width="2" fill="none"/>'
        '<path d="M0,392 Q160,370 320,385 T640,378 L640,480 L0,480 Z" fill="#F1D9A0" stroke="#C9A15E" stroke-width="3"/>'
        # palm
        '<path d="M96,400 C104,330 96,270 118,210" stroke="#7A4B24" stroke-width="14" fill="none" stroke-linecap="round"/>'
        '<path d="M96,400 C104,330 96,270 118,210" stroke="#A8703A" stroke-width="7" fill="none" stroke-linecap="round"/>'
        + "".join('<path d="M118,210 q%g,%g %g,%g q%g,%g %g,%g z" fill="#4E9B3A" stroke="#2F6E26" stroke-width="3" '
                  'stroke-linejoin="round"/>' % (dx * 0.5, dy - 30, dx, dy, -dx * 0.4, -8, -dx, -dy)
                  for dx, dy in ((-90, 30), (-70, -20), (20, -60), (85, -10), (90, 45)))
        # beach bar hut
        + '<rect x="400" y="330" width="190" height="80" fill="#C8843F" stroke="#6E4320" stroke-width="3"/>'
        '<rect x="400" y="330" width="190" height="16" fill="#A86E3A" stroke="#6E4320" stroke-width="3"/>'
        '<path d="M380,332 L495,262 L610,332 Z" fill="#D9B25F" stroke="#8A6A2A" stroke-width="3" stroke-linejoin="round"/>'
        + "".join('<path d="M%g,%g l-6,18" stroke="#B08A3C" stroke-width="2"/>' % (400 + i * 20, 312 + abs(i - 5) * 2)
                  for i in range(11))
        + '<rect x="420" y="360" width="22" height="40" rx="3" fill="#FFF4DC" stroke="#6E4320" stroke-width="2"/>'
        '<rect x="548" y="360" width="22" height="40" rx="3" fill="#FFF4DC" stroke="#6E4320" stroke-width="2"/>'
        + MUG % {"x": 470, "y": 286, "s": 1.1})
    title = ('<text x="320" y="120" text-anchor="middle" font-family="DejaVu Sans" font-weight="bold" '
             'font-size="66" fill="#FFD45C" stroke="#6B2A10" stroke-width="12" stroke-linejoin="round" '
             'paint-order="stroke">Rovia\'s</text>'
             '<text x="320" y="190" text-anchor="middle" font-family="DejaVu Sans" font-weight="bold" '
             'font-size="66" fill="#FFF4DC" stroke="#6B2A10" stroke-width="12" stroke-linejoin="round" '
             'paint-order="stroke">Rounds</text>')
    qoxart.save_jpg(svg_to_image(svg_doc(640, 480, scene + title), 640, 480), "common", "pantalla")
    qoxart.save_jpg(svg_to_image(svg_doc(640, 480, scene), 640, 480), "common", "credits_back")


def main():
    # The sprite of a click that waits in the queue: nothing to see, the markers show the clicks.
    qoxart.save_png(qoxart.Image.new("RGBA", (2, 2), (0, 0, 0, 0)), "common", "empty", colors=0)
    frame_parts("bubble_frame", frame_sheet(60, 18, BUBBLE_LINE, BUBBLE, BUBBLE_SHADE, PAPER), 20, 8)
    frame_parts("list_frame", frame_sheet(40, 8, INK, "#E8D6AE", "#C9A15E", "#FFFBF0"), 12, 8)
    # The name entry's box: dark all through for its white letters, small corners for one line,
    # no gloss (its pieces are repeated over the box's height).
    frame_parts("edit_frame", frame_sheet(24, 6, INK, EDIT_BACK, EDIT_BACK, EDIT_BACK, gloss=False), 8, 8)
    buttons()
    controls()
    icon_and_logos()
    with open(os.path.join(qoxart.SRC, "bubble.theme"), "rb") as f:
        qoxart.write_bytes("common", "bubble.theme", f.read())


if __name__ == "__main__":
    main()
