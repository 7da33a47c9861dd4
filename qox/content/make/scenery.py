#!/usr/bin/python3
"""The four workplaces' scenery, drawn to the floor plans that make/scenes.py lays out (and
writes down in SCENES.md): the back wall and floor (<scene>_back, 640 x 480; the disco's wall is
640 x 200 over dance-floor tiles disco_floor1..4), the serving counter behind the customers
(<scene>_counter), the cabinets of the service row (<scene>_cabinet<width>), and the animations
of the beer taps, coffee machines and washer basins standing on them (a still default look and a
glowing "highlight", insertion point at the bottom centre, transparent around the object). The
beach also gets its gull. Each workplace keeps to its palette of STYLE.md."""
import qoxart
import scenes
from qoxart import svg_doc, svg_to_image

ARCHIVE = {"bar": "scene0", "disco": "scene1", "restaurant": "scene2", "playa": "scene3"}

PALETTES = {
    "bar": {"wall": "#8B5A2B", "wall2": "#A86E3A", "wall_line": "#5E3A1A", "floor": "#B07A44",
            "floor2": "#9A6636", "floor_line": "#6E4320", "counter": "#8B5A2B", "counter_top": "#C8874A",
            "counter_edge": "#E8A868", "counter_line": "#5E3A1A", "accent": "#F2A93B", "metal": "#D9A441", "metal_line": "#7A5418",
            "machine": "#7A4B24", "table": "#A86E3A", "table_top": "#C8874A", "table_line": "#5E3A1A"},
    "disco": {"wall": "#2E1A4F", "wall2": "#4B2A7B", "wall_line": "#1A0E30", "floor": "#3A2366",
              "counter": "#4B2A7B", "counter_top": "#6C3FA8", "counter_edge": "#39E6F0",
              "counter_line": "#1A0E30", "accent": "#39E6F0",
              "accent2": "#E04AB8", "metal": "#C8D4E0", "metal_line": "#4A5868", "machine": "#5A3A8C",
              "table": "#4B2A7B", "table_top": "#E04AB8", "table_line": "#1A0E30"},
    "restaurant": {"wall": "#F6E7C8", "wall2": "#EAD6AE", "wall_line": "#B89A6A", "floor": "#C8643B",
                   "floor2": "#B4552F", "floor_line": "#8A3F22", "counter": "#9E4A2A", "counter_top": "#C8643B",
                   "counter_edge": "#F6E7C8", "counter_line": "#5E2A14", "accent": "#6E9B45", "metal": "#D8DDE2", "metal_line": "#6A7480",
                   "machine": "#9E4A2A", "table": "#FFFFFF", "table_top": "#FFFFFF", "table_line": "#9E4A2A"},
    "playa": {"wall": "#9EDCF2", "wall2": "#3CC7C9", "wall_line": "#1E9AA8", "floor": "#F1D9A0",
              "floor2": "#E0BF7A", "floor_line": "#B8934A", "counter": "#D9B25F", "counter_top": "#B8834A",
              "counter_edge": "#E8C77A", "counter_line": "#6E4A1E", "accent": "#4E9B3A", "metal": "#D9E6EA", "metal_line": "#5A7480",
              "machine": "#3CC7C9", "table": "#D9B25F", "table_top": "#B8834A", "table_line": "#6E4A1E"},
}


def render(body, w, h, defs=""):
    return svg_to_image(svg_doc(w, h, ("<defs>%s</defs>" % defs if defs else "") + body), w, h)


def save(img, scene, name, colors=128):
    qoxart.save_png(img, ARCHIVE[scene], name, colors=colors)


def shadow(cx, cy, rx, ry):
    return '<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="#000000" fill-opacity="0.22"/>' % (cx, cy, rx, ry)


# ---- Back walls and floors ----

def plank_floor(p, top):
    parts = ['<rect x="0" y="%d" width="640" height="%d" fill="%s"/>' % (top, 480 - top, p["floor"])]
    y = top
    k = 0
    while y < 480:
        h = 22 + k * 2
        parts.append('<rect x="0" y="%d" width="640" height="%d" fill="%s" fill-opacity="%g"/>'
                     % (y, h, p["floor2"], 0.5 if k % 2 else 0.0))
        parts.append('<path d="M0,%d H640" stroke="%s" stroke-width="2"/>' % (y, p["floor_line"]))
        offset = (k * 97) % 160
        for x in range(offset, 640, 160):
            parts.append('<path d="M%d,%d v%d" stroke="%s" stroke-width="1.5"/>' % (x, y, h, p["floor_line"]))
        y += h
        k += 1
    return "".join(parts)


def tile_floor(p, top, size=40):
    parts = ['<rect x="0" y="%d" width="640" height="%d" fill="%s"/>' % (top, 480 - top, p["floor"])]
    for row, y in enumerate(range(top, 480, size)):
        for col, x in enumerate(range(0, 640, size)):
            if (row + col) % 2:
                parts.append('<rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>' % (x, y, size, size, p["floor2"]))
    for y in range(top, 480, size):
        parts.append('<path d="M0,%d H640" stroke="%s" stroke-width="1.5"/>' % (y, p["floor_line"]))
    for x in range(0, 641, size):
        parts.append('<path d="M%d,%d V480" stroke="%s" stroke-width="1.5"/>' % (x, top, p["floor_line"]))
    return "".join(parts)


def bottle(x, y, color, h=34):
    return ('<path d="M%g,%g v%g q0,-6 4,-9 v-9 h4 v9 q4,3 4,9 v%g z" fill="%s" stroke="#2A1A0E" stroke-width="1.5"/>'
            '<rect x="%g" y="%g" width="4" height="3" fill="#E8D6AE"/>'
            '<rect x="%g" y="%g" width="2" height="%g" fill="#FFFFFF" fill-opacity="0.5"/>'
            % (x, y, -(h - 18), h - 18, color, x + 4, y - h + 1, x + 2, y - h + 22, h - 26))


def bar_back(p):
    parts = ['<rect width="640" height="480" fill="%s"/>' % p["wall"]]
    for x in range(0, 640, 40):
        parts.append('<rect x="%d" y="0" width="40" height="200" fill="%s" fill-opacity="%g"/>'
                     % (x, p["wall2"], 0.35 if (x // 40) % 2 else 0))
        parts.append('<path d="M%d,0 V200" stroke="%s" stroke-width="2"/>' % (x, p["wall_line"]))
    # Shelves of bottles behind the counter, glowing lamps.
    for y in (58, 112):
        parts.append('<rect x="20" y="%d" width="600" height="8" fill="#C8874A" stroke="%s" stroke-width="2"/>'
                     % (y, p["wall_line"]))
        for i, x in enumerate(range(34, 610, 26)):
            if (i * 7 + y) % 5 != 0:
                parts.append(bottle(x, y, ("#2F6B3A", "#8E2A1C", "#F2A93B", "#5C3A1A")[(i + y) % 4], 30 + (i % 3) * 4))
    for x in (110, 320, 530):
        parts.append('<path d="M%d,0 v18" stroke="#2A1A0E" stroke-width="2"/>'
                     '<circle cx="%d" cy="26" r="26" fill="#FFE2A0" fill-opacity="0.25"/>'
                     '<path d="M%d,18 h24 l-6,12 h-12 z" fill="#F2A93B" stroke="%s" stroke-width="2"/>'
                     % (x, x, x - 12, p["wall_line"]))
    parts.append(plank_floor(p, 200))
    return render("".join(parts), 640, 480)


def disco_back(p):
    defs = ('<radialGradient id="ball"><stop offset="0" stop-color="#FFFFFF"/><stop offset="1" '
            'stop-color="#8A9AB0"/></radialGradient>')
    parts = ['<rect width="640" height="200" fill="%s"/>' % p["wall"]]
    for i, x in enumerate(range(-40, 680, 80)):
        parts.append('<path d="M%d,0 L%d,200" stroke="%s" stroke-width="10" stroke-opacity="0.35"/>'
                     % (x, x + 60, p["wall2"]))
    for y, color in ((70, p["accent"]), (96, p["accent2"])):
        parts.append('<path d="M0,%d H640" stroke="%s" stroke-width="10" stroke-opacity="0.25"/>'
                     '<path d="M0,%d H640" stroke="%s" stroke-width="3"/>' % (y, color, y, color))
    # Speakers at the sides, a mirror ball in the middle, light spots.
    for x in (14, 566):
        parts.append('<rect x="%d" y="10" width="60" height="100" rx="6" fill="#1A0E30" stroke="#000000" '
                     'stroke-width="2"/><circle cx="%d" cy="42" r="18" fill="#2E1A4F" stroke="%s" stroke-width="3"/>'
                     '<circle cx="%d" cy="88" r="12" fill="#2E1A4F" stroke="%s" stroke-width="3"/>'
                     % (x, x + 30, p["accent"], x + 30, p["accent2"]))
    # The mirror ball hangs high between two customers' heads, so that none of them hides it.
    parts.append('<path d="M320,0 v3" stroke="#C8D4E0" stroke-width="2"/>'
                 '<circle cx="320" cy="16" r="13" fill="url(#ball)" stroke="#4A5868" stroke-width="2"/>')
    for k in range(-1, 2):
        parts.append('<path d="M%g,4 L%g,28" stroke="#4A5868" stroke-width="1"/>' % (320 + k * 6, 320 + k * 6))
    for x, y, c in ((120, 30, p["accent"]), (200, 150, p["accent2"]), (450, 40, p["accent2"]),
                    (520, 160, p["accent"]), (260, 110, "#FFD45C"), (400, 130, p["accent"])):
        parts.append('<circle cx="%d" cy="%d" r="9" fill="%s" fill-opacity="0.45"/><circle cx="%d" cy="%d" r="4" '
                     'fill="%s"/>' % (x, y, c, x, y, c))
    return render("".join(parts), 640, 200, defs)


def disco_tiles(p):
    # Mostly dark tiles with a neon rim, one lit tile in four: busy enough to dance on, calm
    # enough to see the mugs.
    colors = [("#4A2A80", "#E04AB8"), ("#3C2470", "#39E6F0"), ("#55308C", "#7B4BC4"), ("#B03A98", "#FFD45C")]
    for i, (fill, line) in enumerate(colors, start=1):
        body = ('<rect x="0" y="0" width="32" height="32" fill="#1A0E30"/>'
                '<rect x="2" y="2" width="28" height="28" rx="3" fill="%s" stroke="%s" stroke-width="1.5" '
                'stroke-opacity="0.7"/><rect x="6" y="6" width="10" height="3" rx="1.5" fill="#FFFFFF" '
                'fill-opacity="0.25"/>' % (fill, line))
        qoxart.save_png(render(body, 32, 32).convert("RGB"), "scene1", "disco_floor%d" % i, colors=32)


def restaurant_back(p):
    parts = ['<rect width="640" height="200" fill="%s"/>' % p["wall"]]
    for x in range(0, 640, 32):
        parts.append('<path d="M%d,0 V200" stroke="%s" stroke-width="1" stroke-opacity="0.5"/>' % (x, p["wall2"]))
    # Arched windows with green hills, framed pictures, hanging plants.
    for x in (70, 470):
        parts.append('<path d="M%d,120 V40 a50,40 0 0 1 100,0 V120 z" fill="#BFE4F2" stroke="%s" stroke-width="4"/>'
                     '<path d="M%d,120 q30,-36 60,-14 q20,-18 40,-6 V120 z" fill="%s"/>'
                     '<path d="M%d,0 V120 M%d,70 H%d" stroke="%s" stroke-width="3"/>'
                     % (x, p["counter_line"], x + 2, p["accent"], x + 50, x, x + 100, p["counter_line"]))
    for x, w in ((250, 60), (330, 60)):
        parts.append('<rect x="%d" y="36" width="%d" height="46" fill="#F2B33D" stroke="%s" stroke-width="4"/>'
                     '<circle cx="%d" cy="52" r="9" fill="#E2553F"/><path d="M%d,80 q20,-24 40,0" fill="%s"/>'
                     % (x, w, p["counter_line"], x + 20, x + 10, p["accent"]))
    for x in (20, 215, 420, 615):
        parts.append('<path d="M%d,0 v20" stroke="%s" stroke-width="2"/><path d="M%d,20 h20 l-4,16 h-12 z" '
                     'fill="%s" stroke="%s" stroke-width="2"/>' % (x, p["counter_line"], x - 10, p["floor"],
                                                                 p["counter_line"]))
        for k in range(5):
            parts.append('<ellipse cx="%d" cy="%d" rx="6" ry="3" fill="%s" transform="rotate(%d %d %d)"/>'
                         % (x - 12 + k * 6, 36 + (k % 2) * 6, p["accent"], k * 30 - 60, x, 36))
    parts.append(tile_floor(p, 200))
    return render("".join(parts), 640, 480)


def playa_back(p):
    defs = ('<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#6CC8EE"/>'
            '<stop offset="1" stop-color="#CFF0FA"/></linearGradient>')
    parts = ['<rect width="640" height="200" fill="url(#sky)"/>',
             '<circle cx="560" cy="40" r="24" fill="#FFE9A0"/><circle cx="560" cy="40" r="34" fill="#FFE9A0" '
             'fill-opacity="0.3"/>',
             '<path d="M60,50 q20,-16 40,0 q16,-10 28,4 z M380,28 q18,-14 36,0 q14,-8 26,4 z" fill="#FFFFFF"/>',
             '<rect x="0" y="96" width="640" height="60" fill="#3CC7C9"/>',
             '<rect x="0" y="96" width="640" height="4" fill="#1E9AA8"/>']
    for y in (112, 128, 144):
        parts.append('<path d="M0,%d q20,-5 40,0 t40,0 t40,0 t40,0 t40,0 t40,0 t40,0 t40,0 t40,0 t40,0 t40,0 t40,0 '
                     't40,0 t40,0 t40,0 t40,0" stroke="#9EE8EA" stroke-width="2" fill="none"/>' % y)
    parts.append('<path d="M0,150 Q160,138 320,152 T640,146 V200 H0 Z" fill="#F1D9A0"/>')
    # Palms at both sides.
    for x, d in ((40, 1), (600, -1)):
        parts.append('<path d="M%d,200 C%d,150 %d,100 %d,60" stroke="#7A4B24" stroke-width="12" fill="none"/>'
                     % (x, x + 6 * d, x - 4 * d, x + 14 * d))
        for dx, dy in ((-60, 20), (-44, -20), (10, -40), (54, -6), (60, 30)):
            parts.append('<path d="M%d,60 q%g,%g %g,%g q%g,-6 %g,%g z" fill="#4E9B3A" stroke="#2F6E26" '
                         'stroke-width="2.5" stroke-linejoin="round"/>'
                         % (x + 14 * d, dx * 0.5 * d, dy - 24, dx * d, dy, -dx * 0.4 * d, -dx * d, -dy))
    # A deck of boards under the bar, sand beyond.
    deck = dict(p)
    deck.update({"floor": "#D9B27A", "floor2": "#C89F66", "floor_line": "#8A6A3A"})
    parts.append(plank_floor(deck, 200))
    return render("".join(parts), 640, 480, defs)


# ---- The counter and the cabinets ----

def counter(scene, p):
    """640 x 66 from the customers' back edge down to the floor: a rim where their pictures end,
    the top their hands and mugs rest on, a lit front edge, and the front panel. The disco's top
    reaches further forward: its beer tap and coffee machine stand on it."""
    h = scenes.COUNTER_FRONT - scenes.COUNTER_BACK
    top_end = h - (8 if scene == "disco" else 20)
    parts = ['<rect x="0" y="0" width="640" height="%d" fill="%s"/>' % (top_end, p["counter_top"]),
             '<rect x="0" y="%d" width="640" height="%d" fill="#000000" fill-opacity="0.10"/>' % (top_end - 12, 12),
             '<rect x="0" y="0" width="640" height="4" fill="%s"/>' % p["counter_line"],
             '<rect x="0" y="5" width="640" height="3" fill="#FFFFFF" fill-opacity="0.18"/>']
    if scene == "bar":
        for y in (14, 24, 34):
            parts.append('<path d="M0,%d H640" stroke="%s" stroke-width="1" stroke-opacity="0.35"/>' % (y, p["counter_line"]))
        for x in range(37, 640, 113):
            parts.append('<path d="M%d,4 V%d" stroke="%s" stroke-width="1" stroke-opacity="0.35"/>'
                         % (x, top_end, p["counter_line"]))
    elif scene == "disco":
        parts.append('<path d="M0,%d H640" stroke="%s" stroke-width="2" stroke-opacity="0.8"/>' % (top_end - 6, p["accent"]))
        for x in range(20, 640, 80):
            parts.append('<ellipse cx="%d" cy="20" rx="26" ry="6" fill="#FFFFFF" fill-opacity="0.08"/>' % (x + 40))
    elif scene == "restaurant":
        for x in range(0, 640, 64):
            parts.append('<path d="M%d,4 l24,%d" stroke="#FFFFFF" stroke-width="1.5" stroke-opacity="0.18"/>'
                         % (x + 10, top_end - 8))
    else:
        for x in range(0, 640, 10):
            parts.append('<path d="M%d,4 V%d" stroke="%s" stroke-width="1" stroke-opacity="0.45"/>'
                         % (x, top_end, p["counter_line"]))
    # The front edge and the panel.
    parts += ['<rect x="0" y="%d" width="640" height="5" fill="%s"/>' % (top_end - 2, p["counter_edge"]),
              '<path d="M0,%g H640" stroke="%s" stroke-width="2"/>' % (top_end - 2, p["counter_line"]),
              '<rect x="0" y="%d" width="640" height="%d" fill="%s"/>' % (top_end + 3, h - top_end - 3, p["counter"]),
              '<path d="M0,%g H640" stroke="%s" stroke-width="2"/>' % (top_end + 3, p["counter_line"]),
              '<path d="M0,%g H640" stroke="%s" stroke-width="3"/>' % (h - 1.5, p["counter_line"])]
    if scene == "bar":
        for x in range(0, 640, 64):
            parts.append('<path d="M%d,%d V%d" stroke="%s" stroke-width="2"/>' % (x, top_end + 3, h, p["counter_line"]))
        parts.append('<path d="M0,%d H640" stroke="%s" stroke-width="2.5" stroke-opacity="0.8"/>' % (top_end + 10, p["accent"]))
    elif scene == "disco":
        parts.append('<path d="M0,%d H640" stroke="%s" stroke-width="2"/>' % (top_end + 5, p["accent2"]))
    elif scene == "restaurant":
        for x in range(0, 640, 40):
            parts.append('<rect x="%d" y="%d" width="32" height="9" rx="2" fill="none" stroke="%s" '
                         'stroke-width="1.5"/>' % (x + 4, top_end + 6, p["counter_edge"]))
    else:
        for x in range(0, 640, 12):
            parts.append('<path d="M%d,%d V%d" stroke="%s" stroke-width="2"/>' % (x, top_end + 3, h, p["counter_line"]))
        parts.append('<path d="M0,%d H640" stroke="%s" stroke-width="4"/>' % (top_end + 8, "#4E9B3A"))
    save(render("".join(parts), 640, h), scene, scene + "_counter")


def top_and_front(p, w, h, top, front_h):
    """The parts every piece of the service row starts with, w x h: its shadow, its top down to
    the front edge at y top, the front (front_h high) and the lit edge between them."""
    return [shadow(w / 2, h - 3, w / 2 - 2, 3),
            '<rect x="1.5" y="1.5" width="%g" height="%g" rx="3" fill="%s" stroke="%s" stroke-width="2.5"/>'
            % (w - 3, top, p["table_top"], p["table_line"]),
            '<rect x="5" y="4" width="%g" height="3" rx="1.5" fill="#FFFFFF" fill-opacity="0.25"/>' % (w - 10),
            '<rect x="1.5" y="%g" width="%g" height="%g" rx="2" fill="%s" stroke="%s" stroke-width="2.5"/>'
            % (top + 1.5, w - 3, front_h, p["table"], p["table_line"]),
            '<rect x="1.5" y="%g" width="%g" height="4" fill="%s" stroke="%s" stroke-width="1.5"/>'
            % (top + 1.5, w - 3, p["counter_edge"], p["table_line"])]


def cabinet(scene, p, w):
    """A cabinet of the service row, w x CABINET_H: its top (where the coasters, the taps, the
    coffee machines and the basins stand), the lit front edge, the doors and the feet."""
    h = scenes.CABINET_H
    top = scenes.STATION_HAND_Y - scenes.CABINET_TOP + 10   # the front edge of the top
    parts = top_and_front(p, w, h, top, h - top - 8)
    doors = max(1, int(round((w - 8) / 56.0)))
    dw = (w - 8) / doors
    for i in range(doors):
        x = 4 + i * dw
        parts.append('<rect x="%g" y="%g" width="%g" height="%g" rx="3" fill="none" stroke="%s" stroke-width="1.5" '
                     'stroke-opacity="0.7"/><circle cx="%g" cy="%g" r="2" fill="%s"/>'
                     % (x + 3, top + 10, dw - 6, h - top - 24, p["table_line"], x + dw / 2, top + 18, p["metal"]))
    for x in (5, w - 13):
        parts.append('<rect x="%g" y="%g" width="8" height="6" fill="%s" stroke="%s" stroke-width="1.5"/>'
                     % (x, h - 8, p["table_line"], p["table_line"]))
    save(render("".join(parts), w, h), scene, "%s_cabinet%d" % (scene, w))


def shelf(scene, p, w):
    """A low shelf for glasses, w x SHELF_H, standing in front of a cabinet: its top (where the
    coasters stand, 12 px below its back edge), the lit front edge and a plinth."""
    h = scenes.SHELF_H
    top = 18   # the front edge of the top
    parts = top_and_front(p, w, h, top, h - top - 5)
    parts.append('<path d="M8,%g H%g" stroke="%s" stroke-width="1.5" stroke-opacity="0.6"/>'
                 % (top + 10, w - 8, p["table_line"]))
    save(render("".join(parts), w, h), scene, "%s_shelf%d" % (scene, w))


# ---- Taps, coffee machines and washers (animations) ----

GLOW = "#FFE066"


def write_anim(archive, name, frames, colors, comment, anchor, seqs):
    """Writes the frames (file name, image) as <name>_sheet and <name>.anim, which loads each
    frame with its insertion point at anchor ("center bottom", ...), lists the sequences (a
    header line and its frame names each) and makes the first one the default."""
    qoxart.write_sheet(archive, name + "_sheet", frames, colors=colors)
    lines = ["# Generated by make/scenery.py: %s" % comment]
    for fname, _ in frames:
        lines += ["load %s" % fname, "inspos %s %s" % (anchor, fname)]
    for header, names in seqs:
        lines += [header] + ["add %s" % n for n in names]
    lines.append("default default")
    qoxart.write_text(archive, name + ".anim", "\n".join(lines) + "\n")


def anim(scene, name, default_body, w, h, comment):
    """Writes <name>.anim with a still default look and a pulsing highlight (the object outlined
    by a glow), frames at their bottom centre."""
    images = [(name + "_0", render(default_body, w, h))]
    for i, width in enumerate((3, 5)):
        glow = ('<filter id="f" x="-20%%" y="-20%%" width="140%%" height="140%%"><feMorphology operator="dilate" '
                'radius="%d" in="SourceAlpha" result="d"/><feFlood flood-color="%s"/><feComposite in2="d" '
                'operator="in"/><feGaussianBlur stdDeviation="1.2"/></filter>' % (width // 2, GLOW))
        body = '<g filter="url(#f)">%s</g>%s' % (default_body, default_body)
        images.append((name + "_hl%d" % i, render(body, w, h, glow)))
    write_anim(ARCHIVE[scene], name, images, 128, comment, "center bottom",
               [("seq default fps 1 loop", [name + "_0"]),
                ("seq highlight fps 4 loop", [name + "_hl0", name + "_hl1"])])


def tap(scene, p):
    """A beer tap on a cabinet: a drip tray, the column with its nozzle over the hand point and a
    big handle in the workplace's colour."""
    w, h = scenes.TAP_SIZE
    hx, hy = scenes.TAP_HAND
    body = ('<ellipse cx="%(hx)g" cy="%(by)g" rx="15" ry="3.5" fill="#000000" fill-opacity="0.25"/>'
            '<rect x="%(tx)g" y="%(ty)g" width="26" height="7" rx="2" fill="%(m)s" stroke="%(ml)s" stroke-width="1.5"/>'
            '<path d="M%(c1)g,%(ty)g V12 q0,-4 4,-4 h4 q4,0 4,4 V%(ty)g z" fill="%(m)s" stroke="%(ml)s" stroke-width="1.5"/>'
            '<rect x="%(c2)g" y="11" width="2.5" height="%(hh)g" fill="#FFFFFF" fill-opacity="0.6"/>'
            '<path d="M%(c3)g,14 h8 q3,0 3,3 v6 h-4 v-3 h-7 z" fill="%(m)s" stroke="%(ml)s" stroke-width="1.5"/>'
            '<rect x="%(c4)g" y="0.8" width="9" height="12" rx="3.5" fill="%(a)s" stroke="%(cl)s" stroke-width="1.5"/>'
            '<rect x="%(c5)g" y="3" width="2.5" height="7" rx="1" fill="#FFFFFF" fill-opacity="0.55"/>'
            % {"hx": hx, "by": h - 3.5, "tx": hx - 13, "ty": h - 9, "c1": hx - 10, "c2": hx - 8, "hh": h - 22,
               "c3": hx - 2, "c4": hx - 12, "c5": hx - 10, "m": p["metal"], "ml": p["metal_line"],
               "a": p["accent"], "cl": p["counter_line"]})
    anim(scene, scene + "_tap", body, w, h, "the beer tap; it glows under the pointer")


def coffee_machine(scene, p):
    """A coffee machine on a cabinet: the body, a window with two lights, the spout over the
    hand point and its drip tray."""
    w, h = scenes.COFFEE_SIZE
    hx, hy = scenes.COFFEE_HAND
    body = ('<ellipse cx="%(hx)g" cy="%(sy)g" rx="21" ry="3.5" fill="#000000" fill-opacity="0.25"/>'
            '<rect x="2" y="2" width="%(bw)g" height="%(bh)g" rx="6" fill="%(mc)s" stroke="%(cl)s" stroke-width="2"/>'
            '<rect x="5" y="5" width="5" height="%(hl)g" rx="2.5" fill="#FFFFFF" fill-opacity="0.25"/>'
            '<rect x="13" y="6" width="24" height="10" rx="3" fill="#1E1E1E" stroke="%(cl)s" stroke-width="1.5"/>'
            '<circle cx="19" cy="11" r="2.6" fill="#5BB85B"/><circle cx="30" cy="11" r="2.6" fill="#E2553F"/>'
            '<rect x="%(sx)g" y="20" width="12" height="6" rx="1.5" fill="%(m)s" stroke="%(ml)s" stroke-width="1.5"/>'
            '<rect x="%(nx)g" y="25" width="4" height="5" fill="%(m)s" stroke="%(ml)s" stroke-width="1.2"/>'
            '<rect x="%(tx)g" y="%(ty)g" width="24" height="5" rx="1.5" fill="#4A4A4A" stroke="#1E1E1E" stroke-width="1.5"/>'
            % {"hx": hx, "sy": h - 3.5, "bw": w - 4, "bh": h - 12, "hl": h - 22, "mc": p["machine"],
               "cl": p["counter_line"], "sx": hx - 6, "nx": hx - 2, "tx": hx - 12, "ty": h - 8,
               "m": p["metal"], "ml": p["metal_line"]})
    anim(scene, scene + "_coffee", body, w, h, "the coffee machine; it glows under the pointer")


def washer(scene, p, mirrored):
    """A basin of soapy water set into a cabinet's top, with its faucet at the back."""
    w, h = scenes.WASHER_SIZE
    hx, hy = scenes.WASHER_HAND
    body = ('<path d="M%(fx)g,%(fy)g V5 h-9 v4" fill="none" stroke="%(m)s" stroke-width="4" stroke-linecap="round"/>'
            '<path d="M%(fx)g,%(fy)g V5 h-9 v4" fill="none" stroke="%(ml)s" stroke-width="1.2"/>'
            '<ellipse cx="%(hx)g" cy="%(hy)g" rx="27" ry="9" fill="%(m)s" stroke="%(ml)s" stroke-width="2"/>'
            '<ellipse cx="%(hx)g" cy="%(wy)g" rx="22" ry="6.5" fill="#BFEAF7" stroke="%(ml)s" stroke-width="1.2"/>'
            '<circle cx="%(b1)g" cy="%(by)g" r="4.5" fill="#FFFFFF" fill-opacity="0.9" stroke="#9ED6EA" stroke-width="1.2"/>'
            '<circle cx="%(b2)g" cy="%(by2)g" r="3.5" fill="#FFFFFF" fill-opacity="0.9" stroke="#9ED6EA" stroke-width="1.2"/>'
            '<circle cx="%(b3)g" cy="%(by)g" r="4" fill="#FFFFFF" fill-opacity="0.9" stroke="#9ED6EA" stroke-width="1.2"/>'
            % {"fx": hx + 15, "fy": hy - 6, "m": p["metal"], "ml": p["metal_line"], "hx": hx, "hy": hy,
               "wy": hy + 1, "b1": hx - 9, "b2": hx, "b3": hx + 9, "by": hy - 1, "by2": hy - 4})
    if mirrored:
        body = '<g transform="translate(%d 0) scale(-1 1)">%s</g>' % (w, body)
    anim(scene, scene + "_washer", body, w, h, "the basin where mugs are washed; it glows under the pointer")


def gull():
    frames = []
    for i, wing in enumerate((-9, -2, 6, -2)):
        body = ('<path d="M4,14 Q10,%d 17,13 Q24,%d 30,14" stroke="#3A4A58" stroke-width="2.5" fill="none" '
                'stroke-linecap="round"/><ellipse cx="17" cy="14" rx="4" ry="2.5" fill="#FFFFFF" stroke="#3A4A58" '
                'stroke-width="1.2"/>' % (14 + wing, 14 + wing))
        frames.append(("playa_gull_%d" % i, render(body, 34, 24)))
    write_anim("scene3", "playa_gull", frames, 32, "a gull flapping across the beach sky.", "center center",
               [("seq default fps 8 loop", [n for n, _ in frames])])


def main():
    plan = {f.name: f for f in scenes.floors()}
    for scene, p in PALETTES.items():
        mirrored = scene in ("bar", "playa")
        if scene == "disco":
            save(disco_back(p), scene, "disco_back", colors=128)
            disco_tiles(p)
        else:
            back = {"bar": bar_back, "restaurant": restaurant_back, "playa": playa_back}[scene](p)
            qoxart.save_jpg(back, ARCHIVE[scene], scene + "_back")
        counter(scene, p)
        pieces = [o for o in plan[scene].objects if o["kind"] == "image"]
        for w in sorted({o["body"][2] - o["body"][0] for o in pieces if o["shape"] == "cabinet"}):
            cabinet(scene, p, w)
        for w in sorted({o["body"][2] - o["body"][0] for o in pieces if o["shape"] == "shelf"}):
            shelf(scene, p, w)
        tap(scene, p)
        coffee_machine(scene, p)
        washer(scene, p, mirrored)
    gull()


if __name__ == "__main__":
    main()
