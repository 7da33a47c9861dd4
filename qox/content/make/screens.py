#!/usr/bin/python3
"""Pictures of the screens around the play: the HUD (bubbles, money digits, click markers,
power-up icons), the main menu (backdrop, cork board, papers, pins, workplace buttons and
snapshots, the game's title and the heroine), the welcome dialog, the photo album's backdrop
and buttons, and the cork board shown between days (frame tiles, paper, pins, savings chart,
dollar stacks). All in the common archive."""
import math
import os

import qoxart
import scenes as floorplan
from qoxart import BUBBLE, BUBBLE_LINE, BUBBLE_SHADE, INK, PAPER, svg_doc, svg_to_image

A = "common"


def render(body, w, h, defs=""):
    return svg_to_image(svg_doc(w, h, ("<defs>%s</defs>" % defs if defs else "") + body), w, h)


def save(img, name, colors=128):
    qoxart.save_png(img, A, name, colors=colors)


# ---- HUD ----

def bubble(w, h):
    defs = ('<linearGradient id="b" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#D9F0FA"/>'
            '<stop offset="1" stop-color="%s"/></linearGradient>' % BUBBLE)
    r = min(w, h) / 2 - 2
    body = ('<rect x="2" y="2" width="%g" height="%g" rx="%g" fill="url(#b)" fill-opacity="0.92" stroke="%s" '
            'stroke-width="3"/><path d="M%g,%g h%g" stroke="#FFFFFF" stroke-width="4" stroke-opacity="0.7" '
            'stroke-linecap="round"/>' % (w - 4, h - 4, r, BUBBLE_LINE, r * 0.8 + 4, 9, max(4, w - 2 * r * 0.8 - 16)))
    return render(body, w, h, defs)


def hud():
    save(bubble(160, 56), "burbuja_4")
    save(bubble(80, 76), "burbuja_2")
    save(bubble(58, 52), "burbuja_3")
    # Money digits 0-9, 14 px each, in one strip.
    f = qoxart.font(20)
    strip = qoxart.Image.new("RGBA", (140, 24), (0, 0, 0, 0))
    for d in range(10):
        img = qoxart.text_image(str(d), 19, "#FFFFFF", BUBBLE_LINE, 3, pad=0)
        strip.alpha_composite(img, (d * 14 + (14 - img.width) // 2, (24 - img.height) // 2))
    save(strip, "cash_digits", colors=64)
    # Markers of clicks waiting their turn.
    for i in range(1, 6):
        body = ('<circle cx="12" cy="12" r="9.5" fill="%s" stroke="%s" stroke-width="2.5"/>'
                '<text x="12" y="16.5" text-anchor="middle" font-family="DejaVu Sans" font-weight="bold" '
                'font-size="12" fill="%s">%d</text>' % (qoxart.YELLOW, "#6B2A10", "#6B2A10", i))
        save(render(body, 24, 24), "queued_%d" % i, colors=32)
    body = ('<circle cx="12" cy="12" r="9.5" fill="%s" stroke="%s" stroke-width="2.5"/><path d="M12,7 v10 M7,12 h10" '
            'stroke="%s" stroke-width="3" stroke-linecap="round"/>' % (qoxart.YELLOW, "#6B2A10", "#6B2A10"))
    save(render(body, 24, 24), "queued_extra", colors=32)
    # Power-up icons.
    ring = '<circle cx="24" cy="24" r="21" fill="%s" stroke="%s" stroke-width="3"/>'
    icons = {
        "ts": ring % ("#BFE4F2", BUBBLE_LINE) +
        '<path d="M16,10 h16 M16,38 h16 M18,10 q0,10 6,14 q-6,4 -6,14 M30,10 q0,10 -6,14 q6,4 6,14" '
        'stroke="%s" stroke-width="2.5" fill="none" stroke-linecap="round"/>'
        '<path d="M20,34 q4,-5 8,0 z" fill="#F2B33D"/><path d="M20,15 h8 l-4,6 z" fill="#F2B33D"/>' % INK,
        "hh": ring % ("#FFE2A0", "#9A6A10") +
        '<g transform="rotate(-14 17 27)"><rect x="10" y="18" width="13" height="18" rx="2" fill="#F2B33D" '
        'stroke="%s" stroke-width="2"/><path d="M10,19 q3,-5 6,-2 q3,-4 7,1" fill="#FFF8E8" stroke="%s" '
        'stroke-width="1.5"/></g><g transform="rotate(14 31 27)"><rect x="25" y="18" width="13" height="18" rx="2" '
        'fill="#F2B33D" stroke="%s" stroke-width="2"/><path d="M25,19 q3,-5 6,-2 q3,-4 7,1" fill="#FFF8E8" '
        'stroke="%s" stroke-width="1.5"/></g><path d="M24,8 v5 M18,10 l2,4 M30,10 l-2,4" stroke="#E2553F" '
        'stroke-width="2" stroke-linecap="round"/>' % (INK, INK, INK, INK),
        "sh": ring % ("#D9F0FA", BUBBLE_LINE) +
        '<path d="M14,34 v-10 q0,-3 3,-3 v-5 q0,-3 3,-3 q3,0 3,3 v-2 q0,-3 3,-3 q3,0 3,3 v3 q0,-2 3,-2 q3,0 3,3 '
        'v12 q0,8 -9,8 h-4 q-8,0 -8,-6 z" fill="#FFD9B8" stroke="%s" stroke-width="2"/>'
        '<circle cx="14" cy="14" r="4" fill="#FFFFFF" stroke="%s" stroke-width="1.5"/>'
        '<circle cx="34" cy="12" r="3" fill="#FFFFFF" stroke="%s" stroke-width="1.5"/>'
        '<circle cx="36" cy="34" r="4.5" fill="#FFFFFF" stroke="%s" stroke-width="1.5"/>'
        % (INK, BUBBLE_SHADE, BUBBLE_SHADE, BUBBLE_SHADE),
        "cp": ring % ("#F6E7C8", "#6B3E22") +
        '<g transform="rotate(-35 24 24)"><rect x="11" y="17" width="26" height="14" rx="7" fill="#FFFFFF" '
        'stroke="%s" stroke-width="2"/><path d="M24,17 h6 a7,7 0 0 1 0,14 h-6 z" fill="#6B3E22" stroke="%s" '
        'stroke-width="2"/></g><path d="M33,9 q3,3 0,6 M37,8 q3,3 0,6" stroke="#9A6A3A" stroke-width="1.8" '
        'fill="none" stroke-linecap="round"/>' % (INK, INK),
    }
    for key, body in icons.items():
        save(render(body, 48, 48), "powerup_" + key, colors=64)


# ---- Main menu ----

def cork_texture(w, h, seed):
    """Cork: a warm brown with darker and lighter specks."""
    import random
    rnd = random.Random(seed)
    dots = "".join('<circle cx="%d" cy="%d" r="%g" fill="%s"/>'
                   % (rnd.randrange(w), rnd.randrange(h), rnd.choice((0.8, 1.2, 1.6)),
                      rnd.choice(("#9A6A3A", "#C99A5E", "#7E5028", "#D8AE72")))
                   for _ in range(w * h // 60))
    return '<rect width="%d" height="%d" fill="#B98550"/>%s' % (w, h, dots)


def menu():
    # Backdrop: a warm wall with a soft window light and a wooden wainscot.
    defs = ('<radialGradient id="light" cx="0.62" cy="0.35" r="0.7"><stop offset="0" stop-color="#FFF1C9"/>'
            '<stop offset="1" stop-color="#E9B77A"/></radialGradient>')
    body = ['<rect width="640" height="480" fill="url(#light)"/>']
    for x in range(0, 640, 48):
        body.append('<path d="M%d,0 V380" stroke="#D9A366" stroke-width="10" stroke-opacity="0.35"/>' % x)
    body.append('<rect y="380" width="640" height="100" fill="#A86E3A"/><path d="M0,380 H640" stroke="#5E3A1A" '
                'stroke-width="5"/>')
    for x in range(0, 640, 80):
        body.append('<rect x="%d" y="394" width="64" height="72" rx="4" fill="none" stroke="#7A4B24" '
                    'stroke-width="3"/>' % (x + 8))
    save(render("".join(body), 640, 480, defs), "bubble_frame_back")

    # The cork board of the menu (top right) and of the board between days (tiles).
    board = (cork_texture(410, 170, 1) + '<rect x="3" y="3" width="404" height="164" rx="6" fill="none" '
             'stroke="#7A4B24" stroke-width="7"/><rect x="3" y="3" width="404" height="164" rx="6" fill="none" '
             'stroke="#A86E3A" stroke-width="3"/>')
    save(render(board, 410, 170), "cork_cork")
    save(render(cork_texture(80, 80, 2), 80, 80).convert("RGB"), "cork", colors=64)
    for name, color in (("cork_pin", "#E2553F"), ("cork_pin1", "#3CA0D8"), ("pin", "#E2553F")):
        size = 22 if name == "pin" else 20
        c = size / 2
        pin = ('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="#000000" fill-opacity="0.25"/>'
               '<circle cx="%g" cy="%g" r="%g" fill="%s" stroke="#4A1A10" stroke-width="1.8"/>'
               '<circle cx="%g" cy="%g" r="%g" fill="#FFFFFF" fill-opacity="0.7"/>'
               % (c + 2, c + 3, c * 0.7, c * 0.5, c - 1, c - 1, c * 0.62, color, c - 3, c - 3, c * 0.18))
        save(render(pin, size, size), name, colors=32)
    # The note is placed 10 px below the top of the welcome button, which holds the greeting: it
    # hangs from the button's lower edge into the gap above the game types, pinned where the two
    # meet, and leaves the greeting readable.
    note = ('<path d="M14,38 L98,35 L100,72 L16,75 Z" fill="#000000" fill-opacity="0.18" transform="translate(2,2)"/>'
            '<path d="M14,38 L98,35 L100,72 L16,75 Z" fill="#FFF9C8" stroke="%s" stroke-width="2"/>'
            '<text x="57" y="61" text-anchor="middle" font-family="DejaVu Sans" font-weight="bold" font-size="14" '
            'fill="#C8643B" transform="rotate(-2 57 55)">Not me?</text>'
            '<circle cx="57" cy="39" r="4.5" fill="#E2553F" stroke="#4A1A10" stroke-width="1.5"/>'
            '<circle cx="55.6" cy="37.6" r="1.2" fill="#FFFFFF" fill-opacity="0.7"/>' % INK)
    save(render(note, 110, 80), "cork_notme")
    # The menu writes the game types' descriptions on its rules (every 22 rows from row 40,
    # columns 16 to 284: keep kDescFirstRule, kDescRulePitch, kDescRuleLeft and kDescRuleRight in
    # qox/src/qox/screens/menumode.cpp the same).
    paper = ('<path d="M6,8 L292,4 L295,182 L4,186 Z" fill="#000000" fill-opacity="0.18" transform="translate(3,3)"/>'
             '<path d="M6,8 L292,4 L295,182 L4,186 Z" fill="%s" stroke="%s" stroke-width="2"/>' % (PAPER, INK) +
             "".join('<path d="M16,%d H284" stroke="#C9D8E8" stroke-width="1.2"/>' % y for y in range(40, 180, 22)))
    save(render(paper, 300, 190), "cork_pap_grande")
    # The note pinned over the heroine while the game cannot save, below her face and above the
    # copyright, its pins on the wall at its upper corners: the menu writes its heading centred
    # on row 30 and its text from row 48 on, in lines 14 rows apart within columns 16 to 194
    # (keep the constants of qox/src/qox/screens/savenote.h the same).
    w, h = 210, 156
    shape = "M6,10 L%d,6 L%d,%d L4,%d Z" % (w - 6, w - 4, h - 10, h - 6)
    pins = "".join('<circle cx="%g" cy="%g" r="5" fill="#E2553F" stroke="#4A1A10" stroke-width="1.5"/>'
                   '<circle cx="%g" cy="%g" r="1.3" fill="#FFFFFF" fill-opacity="0.7"/>'
                   % (x, y, x - 1.5, y - 1.5) for x, y in ((16, 15), (w - 16, 12)))
    notice = ('<path d="%s" fill="#000000" fill-opacity="0.18" transform="translate(3,3)"/>'
              '<path d="%s" fill="#FFF9C8" stroke="%s" stroke-width="2"/>%s' % (shape, shape, INK, pins))
    save(render(notice, w, h), "cork_pap_notice")

    # Big workplace buttons: a rounded card, lifted when highlighted, pressed in when pushed.
    for state, (fill, line, dy) in {"active": (PAPER, INK, 0), "highlight": ("#FFF9C8", "#C8643B", -2),
                                    "pushed": ("#EFE0BC", INK, 2)}.items():
        card = ('<rect x="8" y="10" width="176" height="156" rx="16" fill="#000000" fill-opacity="0.2"/>'
                '<rect x="4" y="%d" width="176" height="156" rx="16" fill="%s" stroke="%s" stroke-width="3"/>'
                % (6 + dy, fill, line))
        save(render(card, 190, 170), "bigbutton_" + state)
    # The frame over each workplace snapshot: a wooden picture frame, open in the middle.
    # It and the workplace's title fit inside the big button's card together.
    frame = ('<rect x="3" y="3" width="154" height="118" rx="6" fill="none" stroke="#7A4B24" stroke-width="10"/>'
             '<rect x="3" y="3" width="154" height="118" rx="6" fill="none" stroke="#C8874A" stroke-width="4"/>'
             '<path d="M12,9 H148" stroke="#FFFFFF" stroke-opacity="0.35" stroke-width="2"/>')
    save(render(frame, 160, 124), "screenframe")

    # The game's title for the menu's left panel and the welcome dialog.
    def title(w, h, size1, size2):
        return render('<text x="%g" y="%g" text-anchor="middle" font-family="DejaVu Sans" font-weight="bold" '
                      'font-size="%g" fill="#FFD45C" stroke="#6B2A10" stroke-width="%g" stroke-linejoin="round" '
                      'paint-order="stroke">Rovia\'s</text><text x="%g" y="%g" text-anchor="middle" '
                      'font-family="DejaVu Sans" font-weight="bold" font-size="%g" fill="#FFF4DC" stroke="#6B2A10" '
                      'stroke-width="%g" stroke-linejoin="round" paint-order="stroke">Rounds</text>'
                      % (w / 2, h * 0.45, size1, size1 / 6, w / 2, h * 0.9, size2, size2 / 6), w, h)
    save(title(200, 110, 40, 40), "qox_main")
    small = render('<circle cx="70" cy="70" r="66" fill="#BFE4F2" stroke="%s" stroke-width="4"/>' % BUBBLE_LINE,
                   140, 140)
    small.alpha_composite(title(140, 90, 30, 30), (0, 25))
    save(small, "qox_small")
    save(heroine(200, 260), "qox_leftimage")
    welcome = heroine(100, 130)
    card = render('<rect x="2" y="2" width="136" height="96" rx="12" fill="#FFF9C8" stroke="%s" stroke-width="3"/>'
                  '<text x="100" y="40" text-anchor="middle" font-family="DejaVu Sans" font-weight="bold" '
                  'font-size="16" fill="#C8643B">Hi!</text>' % INK, 140, 100)
    card.alpha_composite(welcome.resize((70, 91)), (8, 6))
    save(card, "welcome")


# Arms (the two arm strokes and the hands) and faces (eyes and mouth) of Rovia's poses.
SKIN, SKIN_LINE = "#FFD9B8", "#B07A50"


def _arm(path, hand):
    return ('<path d="%s" stroke="%s" stroke-width="13" fill="none" stroke-linecap="round"/>' % (path, SKIN) +
            ('<circle cx="%g" cy="%g" r="10" fill="%s" stroke="%s" stroke-width="2"/>' % (hand + (SKIN, SKIN_LINE))
             if hand else ""))


HIP = _arm("M72,118 Q48,150 66,178", None)
POSE_ARMS = {
    "wave": HIP + _arm("M128,118 Q160,100 166,62", (167, 56)),
    "cheer": _arm("M72,118 Q40,100 34,62", (33, 56)) + _arm("M128,118 Q160,100 166,62", (167, 56)),
    "sad": _arm("M72,118 Q58,150 68,184", (68, 188)) + _arm("M128,118 Q142,150 132,184", (132, 188)),
    "tray": HIP + _arm("M128,118 Q160,100 166,62", (167, 56)) +
    '<ellipse cx="167" cy="46" rx="26" ry="5" fill="#C8C8C8" stroke="#6E6E6E" stroke-width="2.5"/>'
    '<rect x="148" y="20" width="15" height="23" rx="3" fill="#F2B33D" stroke="#6B3E1A" stroke-width="2"/>'
    '<rect x="172" y="20" width="15" height="23" rx="3" fill="#F2B33D" stroke="#6B3E1A" stroke-width="2"/>'
    '<path d="M147,22 q8,-8 17,0 M171,22 q8,-8 17,0" fill="#FFF8E8" stroke="#6B3E1A" stroke-width="2"/>',
}
EYES = ('<ellipse cx="87" cy="68" rx="5" ry="7" fill="#3A2418"/><ellipse cx="113" cy="68" rx="5" ry="7" fill="#3A2418"/>'
        '<circle cx="88.5" cy="65.5" r="1.8" fill="#FFFFFF"/><circle cx="114.5" cy="65.5" r="1.8" fill="#FFFFFF"/>')
CHEEKS = ('<ellipse cx="78" cy="82" rx="6" ry="4" fill="#F59A8A" fill-opacity="0.6"/>'
          '<ellipse cx="122" cy="82" rx="6" ry="4" fill="#F59A8A" fill-opacity="0.6"/>')
POSE_FACES = {
    "wave": EYES + CHEEKS + '<path d="M89,86 Q100,96 111,86" stroke="#7A2A10" stroke-width="3" fill="none" '
    'stroke-linecap="round"/>',
    "cheer": EYES + CHEEKS + '<path d="M88,84 Q100,102 112,84 Z" fill="#7A2A10" stroke="#7A2A10" stroke-width="2" '
    'stroke-linejoin="round"/>',
    "sad": '<path d="M81,70 Q87,74 93,70 M107,70 Q113,74 119,70" stroke="#3A2418" stroke-width="3" fill="none" '
    'stroke-linecap="round"/><path d="M80,60 L92,63 M120,60 L108,63" stroke="#5C2C12" stroke-width="2.5" '
    'stroke-linecap="round"/><path d="M90,92 Q100,84 110,92" stroke="#7A2A10" stroke-width="3" fill="none" '
    'stroke-linecap="round"/><path d="M121,76 q4,7 0,10 q-4,-3 0,-10 Z" fill="#7CC6E8" stroke="#2D6A8E" '
    'stroke-width="1.2"/>',
}
POSE_FACES["tray"] = POSE_FACES["wave"]


def heroine(w, h, pose="wave"):
    """Rovia: red ponytail, white apron (the look of the characters page), drawn for the menu at
    200 x 260 and scaled. Poses: "wave" (one hand on the hip, one waving), "cheer" (both arms up,
    laughing), "sad" (arms hanging, eyes down, a tear) and "tray" (a tray of beer held up)."""
    body = (
        '<ellipse cx="100" cy="252" rx="50" ry="7" fill="#000000" fill-opacity="0.2"/>'
        # legs and shoes
        '<rect x="80" y="200" width="14" height="48" rx="5" fill="#FFD9B8" stroke="#B07A50" stroke-width="2"/>'
        '<rect x="106" y="200" width="14" height="48" rx="5" fill="#FFD9B8" stroke="#B07A50" stroke-width="2"/>'
        '<ellipse cx="86" cy="249" rx="12" ry="6" fill="#7A3B2A" stroke="#3A1A10" stroke-width="2"/>'
        '<ellipse cx="114" cy="249" rx="12" ry="6" fill="#7A3B2A" stroke="#3A1A10" stroke-width="2"/>'
        # teal skirt, amber top, white apron (her bar outfit on the characters page)
        '<path d="M62,160 H138 L148,210 Q100,222 52,210 Z" fill="#2FA39A" stroke="#16625B" stroke-width="3"/>'
        '<path d="M70,112 Q100,100 130,112 L138,162 H62 Z" fill="#F2A93B" stroke="#9A6A10" stroke-width="3"/>'
        '<path d="M80,128 H120 L130,206 Q100,214 70,206 Z" fill="#FFFFFF" stroke="#A8A8A8" stroke-width="2.5"/>'
        '<path d="M84,150 h32 v20 h-32 z" fill="none" stroke="#C8C8C8" stroke-width="2"/>' +
        POSE_ARMS[pose] +
        # head, ponytail, hair
        '<path d="M124,46 Q162,44 150,96 Q140,76 126,70 Z" fill="#9A4A2A" stroke="#5C2C12" stroke-width="3"/>'
        '<circle cx="100" cy="66" r="36" fill="#FFD9B8" stroke="#B07A50" stroke-width="3"/>'
        '<path d="M64,64 Q64,24 100,26 Q138,24 136,62 Q120,44 96,46 Q76,48 64,64 Z" fill="#9A4A2A" stroke="#5C2C12" '
        'stroke-width="3" stroke-linejoin="round"/>'
        '<circle cx="128" cy="44" r="6" fill="#F2A93B" stroke="#9A6A10" stroke-width="2"/>' +
        POSE_FACES[pose])
    return render(body, 200, 260).resize((w, h), qoxart.Image.LANCZOS) if (w, h) != (200, 260) else render(body, 200, 260)


# ---- Photo album ----

def album():
    tile = ('<rect width="64" height="64" fill="#3A2A4A"/><circle cx="16" cy="16" r="3" fill="#5A4470"/>'
            '<circle cx="48" cy="48" r="3" fill="#5A4470"/><path d="M0,32 H64 M32,0 V64" stroke="#44335A" '
            'stroke-width="1.5"/>')
    save(render(tile, 64, 64).convert("RGB"), "historieta_fondo", colors=16)
    icons = {"prev": '<path d="M17,5 L6,12 L17,19 Z M20,5 v14" fill="%s" stroke="%s" stroke-width="2"/>',
             "next": '<path d="M7,5 L18,12 L7,19 Z M4,5 v14" fill="%s" stroke="%s" stroke-width="2"/>',
             "stop": '<rect x="6" y="6" width="12" height="12" rx="2" fill="%s" stroke="%s" stroke-width="2"/>'}
    for name, shape in icons.items():
        save(render(shape % (PAPER, INK), 24, 24), "album_" + name, colors=32)
    for state, (fill, shade, line) in {"active": (BUBBLE, BUBBLE_SHADE, BUBBLE_LINE),
                                       "highlight": ("#A8DDF3", "#6FB7DB", BUBBLE_LINE),
                                       "pushed": (BUBBLE_SHADE, "#3A86AE", "#1F4E6A")}.items():
        body = ('<rect x="2" y="2" width="44" height="36" rx="12" fill="%s" stroke="%s" stroke-width="3"/>'
                '<rect x="8" y="6" width="32" height="6" rx="3" fill="#FFFFFF" fill-opacity="0.45"/>'
                % (fill, line))
        save(render(body, 48, 40), "littlebutton_" + state, colors=64)


# ---- Between days ----

def board():
    # One big sheet over the middle of the board (its cork tiles leave the middle free): the
    # note is written on its ruled left half, the chart card is pinned on its right half.
    edge = "M4,4 L516,8 L514,366 L6,362 Z"
    paper = ('<path d="%s" fill="#000000" fill-opacity="0.2" transform="translate(3,3)"/>'
             '<path d="%s" fill="%s" stroke="%s" stroke-width="2"/>' % (edge, edge, PAPER, INK) +
             '<path d="M30,16 V352" stroke="#E8A0A0" stroke-width="1.4"/>' +
             "".join('<path d="M16,%d H222" stroke="#C9D8E8" stroke-width="1.2"/>' % y for y in range(36, 356, 22)))
    save(render(paper, 524, 372), "papel")
    # The chart the savings are stacked on: two columns (goal and savings) over a baseline at
    # y 250, texts at the top and bottom.
    graph = ('<rect x="3" y="3" width="214" height="294" rx="8" fill="%s" stroke="%s" stroke-width="3"/>'
             '<path d="M30,250 H200" stroke="%s" stroke-width="3"/>'
             '<path d="M30,60 V250" stroke="%s" stroke-width="2"/>' % (PAPER, INK, INK, INK) +
             "".join('<path d="M30,%d H200" stroke="#C9D8E8" stroke-width="1" stroke-dasharray="4 4"/>' % y
                     for y in range(70, 250, 30)))
    save(render(graph, 220, 300), "graph")
    for i, (fill, line) in enumerate((("#7CC47A", "#2E7A31"), ("#A4D89A", "#3E8A3E")), start=1):
        body = ('<rect x="2" y="2" width="36" height="9" rx="2" fill="%s" stroke="%s" stroke-width="1.5"/>'
                '<circle cx="20" cy="6.5" r="2.5" fill="none" stroke="%s" stroke-width="1.2"/>' % (fill, line, line))
        save(render(body, 40, 13), "dollarstack_%d" % i, colors=32)


# ---- Workplace snapshots for the menu ----

def snapshots():
    """A still of each workplace's scenery, scaled into the menu's picture frame."""
    scenes = {"bar": "scene0", "disco": "scene1", "rest": "scene2", "playa": "scene3"}
    full = {"bar": "bar", "disco": "disco", "rest": "restaurant", "playa": "playa"}
    for key, archive in scenes.items():
        name = full[key]
        folder = os.path.join(qoxart.DATA, archive)
        canvas = qoxart.Image.new("RGBA", (640, 480), (40, 20, 60, 255))
        back = [f for f in os.listdir(folder) if f.startswith(name + "_back.")]
        if back:
            canvas.alpha_composite(qoxart.Image.open(os.path.join(folder, back[0])).convert("RGBA"), (0, 0))
        if name == "disco":
            tile = os.path.join(folder, "disco_floor1.png")
            if os.path.exists(tile):
                t = qoxart.Image.open(tile).convert("RGBA")
                for y in range(200, 480, 32):
                    for x in range(0, 640, 32):
                        canvas.alpha_composite(t, (x, y))
        counter = os.path.join(folder, name + "_counter.png")
        if os.path.exists(counter):
            canvas.alpha_composite(qoxart.Image.open(counter).convert("RGBA"), (0, floorplan.COUNTER_BACK))
        snap = canvas.crop((0, 0, 640, 420)).resize((148, 112), qoxart.Image.LANCZOS)
        qoxart.save_png(snap, A, "snaps_%s_0" % key, colors=128)
        qoxart.write_text(A, "snaps_%s.anim" % key,
                          "# Generated by make/screens.py: the menu's picture of the workplace.\n"
                          "load snaps_%s_0\nseq default fps 1 loop\nadd snaps_%s_0\ndefault default\n" % (key, key))


def main():
    hud()
    menu()
    album()
    board()
    snapshots()


if __name__ == "__main__":
    main()
