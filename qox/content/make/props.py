#!/usr/bin/python3
"""Small animated things of the play screen, in the common archive: the beer mug and coffee cup
(jarro.anim, cafe.anim) with their sparkle and glow, the two coasters, the bonus stars, the clock
(hand frames, face, the HUD clock animation and the menu's day-length pictures), the walk marker
and the tutorial's pointing arrow."""
import math

import qoxart
from qoxart import INK, svg_doc, svg_to_image

A = "common"

# Beer mug: glass, beer, foam. A mug on the counter is 28 px tall, a cup 24 px, so that the five
# looks (clean and empty, dirty, half, full beer, full coffee) read apart at play size.
GLASS = "#DDEFF5"
GLASS_LINE = "#3E6A7A"
DIRT = "#D9C9A6"
BEER = "#F2B33D"
BEER_SHADE = "#D9901F"
FOAM = "#FFF8E8"
COFFEE = "#5A321A"
MUG_W, MUG_H = 22, 28
CUP_W, CUP_H = 22, 24


def mug_svg(level, foam, dirty, clean, handle_right, tilt, scale=4):
    """A beer mug drawn at `scale` times its MUG_W x MUG_H size, tilted clockwise by `tilt`
    degrees about its bottom centre; level 0..1 of beer. A clean mug is clear and glints, a
    dirty one is clouded with the rings of the foam it held."""
    s = scale
    w, h = MUG_W * s, MUG_H * s
    bx, bw, top, bottom = 3 * s, 14 * s, 5 * s, 27 * s
    hx = bx + bw if handle_right else bx
    hd = 1 if handle_right else -1
    parts = ['<path d="M%g,%g h%g a%g,%g 0 0 %d 0,%g h%g" fill="none" stroke="%s" stroke-width="%g"/>'
             % (hx, top + 4 * s, hd * 1.2 * s, 2.8 * s, 5 * s, 1 if handle_right else 0, 10 * s, -hd * 1.2 * s,
                GLASS_LINE, 2.2 * s)]
    parts.append('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s" fill-opacity="%g"/>'
                 % (bx, top, bw, bottom - top, 2 * s, DIRT if dirty else GLASS, 0.85 if dirty else 0.7))
    if level > 0:
        beer_top = bottom - 1 * s - (bottom - top - 2 * s) * level
        parts.append('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s"/>'
                     % (bx + 1 * s, beer_top, bw - 2 * s, bottom - beer_top - 1 * s, 1.2 * s, BEER))
        parts.append('<rect x="%g" y="%g" width="%g" height="%g" fill="%s"/>'
                     % (bx + bw - 4.5 * s, beer_top, 3.2 * s, bottom - beer_top - 1.2 * s, BEER_SHADE))
        for fx, fy in ((0.35, 0.75), (0.55, 0.45), (0.3, 0.3)):
            y = bottom - (bottom - beer_top) * fy
            if y > beer_top + 2.5 * s:
                parts.append('<circle cx="%g" cy="%g" r="%g" fill="#FFFFFF" fill-opacity="0.7"/>'
                             % (bx + bw * fx, y, 0.7 * s))
        if not foam:
            # the thin head on a drink that has been sipped
            parts.append('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s"/>'
                         % (bx + 1 * s, beer_top - 0.6 * s, bw - 2 * s, 2 * s, 0.8 * s, FOAM))
    if dirty:
        for y in (top + 3 * s, top + 9 * s):
            parts.append('<path d="M%g,%g q%g,%g %g,0" stroke="#F4ECD8" stroke-width="%g" fill="none" '
                         'stroke-opacity="0.9"/>' % (bx + 1.2 * s, y, bw / 2 - 1.2 * s, 1.6 * s, bw - 2.4 * s, 1.1 * s))
        parts.append('<path d="M%g,%g v%g" stroke="#8A6A3A" stroke-width="%g" stroke-linecap="round"/>'
                     % (bx + 4 * s, top + 4 * s, 9 * s, 1 * s))
        parts.append('<rect x="%g" y="%g" width="%g" height="%g" fill="#8A6A3A" fill-opacity="0.55"/>'
                     % (bx + 1 * s, bottom - 3 * s, bw - 2 * s, 2 * s))
    parts.append('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="none" stroke="%s" stroke-width="%g"/>'
                 % (bx, top, bw, bottom - top, 2 * s, GLASS_LINE, 1.5 * s))
    if clean:
        parts.append('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="#FFFFFF" fill-opacity="0.95"/>'
                     % (bx + 2 * s, top + 2.5 * s, 2 * s, bottom - top - 7 * s, 1 * s))
        parts.append('<path d="M%g,%g l%g,%g m%g,0 l%g,%g" stroke="#FFFFFF" stroke-width="%g" stroke-linecap="round"/>'
                     % (bx + bw - 4 * s, top + 3 * s, 1.5 * s, 1.5 * s, 0, -1.5 * s, 1.5 * s, 0.8 * s))
    elif not dirty:
        parts.append('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="#FFFFFF" fill-opacity="0.55"/>'
                     % (bx + 2 * s, top + 2.5 * s, 1.6 * s, bottom - top - 7 * s, 0.8 * s))
    if foam:
        # a head of foam over the rim, running down the side away from the handle
        for cx, cy, r in ((4.5, 4.2, 2.8), (8.5, 3.0, 3.2), (12.8, 3.4, 3.0), (15.6, 4.6, 2.4)):
            parts.append('<circle cx="%g" cy="%g" r="%g" fill="%s" stroke="#B8A27A" stroke-width="%g"/>'
                         % (bx - 3 * s + cx * s, cy * s + 1 * s, r * s, FOAM, 0.6 * s))
        parts.append('<rect x="%g" y="%g" width="%g" height="%g" fill="%s"/>'
                     % (bx + 0.2 * s, top - 0.6 * s, bw - 0.4 * s, 2.6 * s, FOAM))
        dx = bx + 0.6 * s if handle_right else bx + bw - 0.6 * s
        parts.append('<path d="M%g,%g v%g" stroke="%s" stroke-width="%g" stroke-linecap="round"/>'
                     % (dx, top + 1 * s, 4 * s, FOAM, 1.6 * s))
    return place("".join(parts), w, h, s, tilt)


def place(body, w, h, s, tilt):
    """The upright picture (w x h at scale s, bottom centre at (w/2, h - s/2)) as an SVG: upright
    in its own size, or tilted clockwise about its bottom centre in the tilted canvas."""
    if not tilt:
        return svg_doc(w, h, body)
    cw, ch, px, py = tilted_canvas(w // s, h // s)
    return svg_doc(cw * s, ch * s, '<g transform="translate(%g %g) rotate(%g) translate(%g %g)">%s</g>'
                   % (px * s, py * s, tilt, -w / 2, -(h - 0.5 * s), body))


def tilted_canvas(w, h):
    """Canvas size and pivot (the mug's bottom centre) of a tilted frame of a w x h picture: room
    for the top swung to the right and the bottom corner swung down."""
    return w + h, h + 16, w // 2 + 2, h + 2


def cup_svg(full, dirty, clean, handle_right, tilt, scale=4):
    """A coffee cup on its saucer, CUP_W x CUP_H at `scale`: a full one has dark coffee and
    steam, a clean one shines, a dirty one keeps a brown ring and a drip."""
    s = scale
    w, h = CUP_W * s, CUP_H * s
    hd = 1 if handle_right else -1
    hx = 17.5 * s if handle_right else 4.5 * s
    parts = ['<path d="M%g,%g q%g,0 %g,%g q0,%g %g,%g" fill="none" stroke="%s" stroke-width="%g"/>'
             % (hx, 12 * s, hd * 3 * s, hd * 3 * s, 3 * s, 3 * s, -hd * 3.4 * s, 3 * s, INK, 1.8 * s),
             '<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="#FFFFFF" stroke="%s" stroke-width="%g"/>'
             % (11 * s, 22 * s, 9.5 * s, 1.6 * s, INK, 1.2 * s),
             '<path d="M%g,%g h%g l%g,%g q%g,%g %g,0 z" fill="#FFFFFF" stroke="%s" stroke-width="%g"/>'
             % (3.5 * s, 10 * s, 15 * s, -1.8 * s, 10 * s, -5.7 * s, 2.4 * s, -11.4 * s, INK, 1.3 * s),
             '<path d="M%g,%g h%g" stroke="#C8643B" stroke-width="%g"/>' % (4.5 * s, 14 * s, 13 * s, 1.6 * s),
             '<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s" stroke="%s" stroke-width="%g"/>'
             % (11 * s, 10 * s, 7.5 * s, 1.9 * s, COFFEE if full else ("#C9A679" if dirty else "#F4F8FA"), INK, 1.1 * s)]
    if full:
        parts.append('<path d="M%g,%g q%g,%g %g,0" stroke="#D8B48A" stroke-width="%g" fill="none"/>'
                     % (8 * s, 10 * s, 3 * s, 1.2 * s, 6 * s, 0.9 * s))
        for x in (8.5, 13):
            parts.append('<path d="M%g,%g q%g,%g 0,%g q%g,%g 0,%g" stroke="#FFFFFF" stroke-width="%g" fill="none" '
                         'stroke-opacity="0.9" stroke-linecap="round"/>'
                         % (x * s, 7.5 * s, -1.8 * s, -1.5 * s, -3 * s, 1.8 * s, -1.5 * s, -3 * s, 1.1 * s))
    if dirty:
        parts.append('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="none" stroke="#8A5A2A" stroke-width="%g"/>'
                     % (11 * s, 10.4 * s, 5 * s, 1.1 * s, 0.9 * s))
        parts.append('<path d="M%g,%g q%g,%g 0,%g" stroke="#7A4A22" stroke-width="%g" fill="none" '
                     'stroke-linecap="round"/>' % (6 * s, 11 * s, 0.8 * s, 2.5 * s, 6 * s, 1.4 * s))
    if clean:
        parts.append('<path d="M%g,%g v%g" stroke="#BFE6F2" stroke-width="%g" stroke-linecap="round"/>'
                     % (6 * s, 12 * s, 5 * s, 1.3 * s))
        parts.append('<path d="M%g,%g l%g,%g m%g,0 l%g,%g" stroke="#9ED6EA" stroke-width="%g" stroke-linecap="round"/>'
                     % (15 * s, 4 * s, 1.5 * s, 1.5 * s, 0, -1.5 * s, 1.5 * s, 0.8 * s))
    return place("".join(parts), w, h, s, tilt)


def render(svg, w, h):
    return svg_to_image(svg, w, h)


def mug_script(stem, looks, canonical, w, h, handles):
    """Writes the frames as one sheet and the animation script that uses them."""
    frames = []
    lines = ["# Generated by make/props.py: the %s in every look, held four ways and drunk from." % stem]
    images = {}

    cw, ch, px, py = tilted_canvas(w, h)

    def frame(name, img, tilted=False):
        if name not in images:
            frames.append((name, img))
            images[name] = True
            lines.append("load %s" % name)
            lines.append("inspos %s %s" % ("%d %d" % (px, py) if tilted else "center bottom", name))
        return name

    seqs = []
    for word, draw in looks.items():
        right = render(draw(True, 0), w, h)
        # The handle on the left is the mirror image (the mug is drawn with room on its right).
        looks_by_handle = {1: right, 0: right.transpose(qoxart.Image.FLIP_LEFT_RIGHT)}
        stand = [frame("%s_%s_h%d" % (stem, word, handles[i]), looks_by_handle[handles[i]]) for i in range(4)]
        seqs.append(("stand_" + word, stand))
        if word != "limpio":
            drink = [stand[2], stand[2]] + [
                frame("%s_%s_t%d" % (stem, word, t), render(draw(True, t), cw, ch), True)
                for t in (35, 70)]
            seqs.append(("drink_" + word, drink))
    # The HUD's hand bubbles show these, placed by their middle: copies of the standing looks
    # with the insertion point in the middle (a standing look's, at its foot, put the mug in the
    # bubble's upper half, over the bubble's word).
    icons = []
    for word in canonical:
        icon = "%s_%s_icon" % (stem, word)
        lines.append("clone %s %s" % (frame("%s_%s_h1" % (stem, word), None), icon))
        lines.append("inspos center center %s" % icon)
        icons.append(icon)
    seqs.append(("canonical", icons))
    # Keep every frame on the sheet even when only the canonical sequence uses it.
    frames = [(n, img) for n, img in frames if img is not None]
    for name, names in seqs:
        lines.append("seq %s fps 1" % name)
        lines += ["add %s" % n for n in names]
    lines.append("default stand_limpio")
    qoxart.write_sheet(A, stem + "_sheet", frames, colors=96)
    qoxart.write_text(A, stem + ".anim", "\n".join(lines) + "\n")


def mugs():
    S = 4
    beer_looks = {
        "vacio": lambda right, tilt: mug_svg(0, False, True, False, right, tilt, S),
        "medio": lambda right, tilt: mug_svg(0.45, False, True, False, right, tilt, S),
        "lleno": lambda right, tilt: mug_svg(0.82, False, False, False, right, tilt, S),
        "espuma": lambda right, tilt: mug_svg(0.8, True, False, False, right, tilt, S),
        "limpio": lambda right, tilt: mug_svg(0, False, False, True, right, tilt, S),
    }
    # Held facing north (her back to us) and east the handle is on the right; south and west on
    # the left.
    mug_script("jarro", beer_looks, ["limpio", "vacio", "medio", "lleno", "espuma"], MUG_W, MUG_H, [1, 1, 0, 0])
    cup_looks = {
        "vacio": lambda right, tilt: cup_svg(False, True, False, right, tilt, S),
        "medio": lambda right, tilt: cup_svg(True, False, False, right, tilt, S),
        "lleno": lambda right, tilt: cup_svg(True, False, False, right, tilt, S),
        "espuma": lambda right, tilt: cup_svg(True, False, False, right, tilt, S),
        "limpio": lambda right, tilt: cup_svg(False, False, True, right, tilt, S),
    }
    mug_script("cafe", cup_looks, ["limpio", "vacio", "medio"], CUP_W, CUP_H, [1, 1, 0, 0])


def star_path(cx, cy, outer, inner, points=5, rot=-90):
    pts = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        a = math.radians(rot + i * 180.0 / points)
        pts.append("%.2f,%.2f" % (cx + r * math.cos(a), cy + r * math.sin(a)))
    return "M" + " L".join(pts) + " Z"


def simple_anim(name, frames, seqs, inspos, comment, colors=64):
    """frames: list of (frame name, image); seqs: list of (sequence, [frame names], fps, loop)."""
    qoxart.write_sheet(A, name[:-5] + "_sheet", frames, colors=colors)
    lines = ["# Generated by make/props.py: %s" % comment]
    for fname, _ in frames:
        lines += ["load %s" % fname, "inspos %s %s" % (inspos, fname)]
    for seq, names, fps, loop in seqs:
        lines.append("seq %s fps %d%s" % (seq, fps, " loop" if loop else ""))
        lines += ["add %s" % n for n in names]
    # Named, since without it the engine takes whichever sequence its table lists first.
    lines.append("default %s" % seqs[0][0])
    qoxart.write_text(A, name, "\n".join(lines) + "\n")


def sparkle_and_glow():
    frames = []
    for i, (r, a) in enumerate(((2, 0.6), (4, 1.0), (6, 1.0), (5, 0.8), (3, 0.5), (1.5, 0.3))):
        svg = svg_doc(16, 16, '<path d="%s" fill="#FFFFFF" fill-opacity="%g" stroke="#BFF3FF" stroke-width="0.8"/>'
                      % (star_path(8, 8, r + 1.5, r * 0.28 + 0.4, 4, -90), a))
        frames.append(("blink_%d" % i, render(svg, 16, 16)))
    simple_anim("blink.anim", frames, [("default", [n for n, _ in frames], 14, False)], "center center",
                "a sparkle on a clean mug; it ends so the mug can sparkle again later")
    frames = []
    gw, gh = MUG_W + 12, MUG_H + 12
    for i, a in enumerate((0.55, 0.8)):
        svg = svg_doc(gw, gh, '<defs><radialGradient id="g"><stop offset="0.35" stop-color="#FFF3A0" '
                      'stop-opacity="%g"/><stop offset="1" stop-color="#FFD45C" stop-opacity="0"/></radialGradient>'
                      '</defs><ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="url(#g)"/>'
                      % (a, gw / 2, gh / 2, gw / 2, gh / 2))
        frames.append(("jarro_brillo_%d" % i, render(svg, gw, gh)))
    # The glow is placed by its top-left corner, centred on the mug by the game.
    simple_anim("jarro_brillo.anim", frames, [("default", [n for n, _ in frames], 4, True)], "left top",
                "the glow around a mug under the pointer")


def coasters():
    for k, (fill, ring) in enumerate((("#C8643B", "#F6E7C8"), ("#2F6B3A", "#F2B33D"))):
        # 24 px across: the coasters of a cabinet stand 24 px apart.
        base = ('<ellipse cx="13" cy="6" rx="10" ry="3.6" fill="%s" stroke="%s" stroke-width="1.4"/>'
                '<ellipse cx="13" cy="6" rx="6.2" ry="2" fill="none" stroke="%s" stroke-width="1.1"/>'
                % (fill, INK, ring))
        frames = [("posavasos%d_0" % k, render(svg_doc(26, 12, base), 26, 12))]
        for i, a in enumerate((0.6, 1.0)):
            glow = ('<ellipse cx="13" cy="6" rx="12" ry="5" fill="none" stroke="#FFD45C" stroke-width="2" '
                    'stroke-opacity="%g"/>' % a)
            frames.append(("posavasos%d_hl%d" % (k, i), render(svg_doc(26, 12, base + glow), 26, 12)))
        simple_anim("posavasos%d.anim" % k, frames,
                    [("default", [frames[0][0]], 1, True), ("highlight", [frames[1][0], frames[2][0]], 4, True)],
                    "center center", "a coaster; it glows while the pointer is on a free one")


def bonus_stars():
    kinds = {
        "money": lambda g: ('<circle cx="18" cy="18" r="12" fill="#F2C94C" stroke="#8A6A1A" stroke-width="2"/>'
                            '<circle cx="18" cy="18" r="8.5" fill="none" stroke="#D9A62E" stroke-width="1.5"/>'
                            '<text x="18" y="23.5" text-anchor="middle" font-family="DejaVu Sans" '
                            'font-weight="bold" font-size="14" fill="#8A6A1A">$</text>'
                            '<ellipse cx="%g" cy="13" rx="2.5" ry="1.6" fill="#FFFFFF" fill-opacity="0.8"/>' % (13 + g)),
        "gold": lambda g: ('<path d="%s" fill="#FFD45C" stroke="#9A6A10" stroke-width="2" stroke-linejoin="round"/>'
                           % star_path(18, 19, 15, 6.5) +
                           '<circle cx="%g" cy="13" r="2" fill="#FFFFFF" fill-opacity="0.8"/>' % (14 + g)),
        "silver": lambda g: ('<path d="%s" fill="#DDE6EC" stroke="#6E7F8A" stroke-width="2" stroke-linejoin="round"/>'
                             % star_path(18, 19, 15, 6.5) +
                             '<circle cx="%g" cy="13" r="2" fill="#FFFFFF" fill-opacity="0.9"/>' % (14 + g)),
        "bubble": lambda g: ('<circle cx="18" cy="18" r="13" fill="#BFEAF7" fill-opacity="0.55" stroke="#4E9FC9" '
                             'stroke-width="2"/><path d="M10,14 a9,9 0 0 1 8,-6" stroke="#FFFFFF" stroke-width="2.5" '
                             'fill="none" stroke-linecap="round"/><circle cx="%g" cy="24" r="2" fill="#FFFFFF"/>'
                             % (23 + g)),
    }
    for kind, draw in kinds.items():
        frames = []
        for i, g in enumerate((0, 2)):
            frames.append(("bonus_%s_%d" % (kind, i), render(svg_doc(36, 36, draw(g)), 36, 36)))
        simple_anim("bonus_%s.anim" % kind, frames, [("default", [n for n, _ in frames], 6, True)],
                    "center center", "a rising %s bonus star" % kind)


def clock_base(fraction, hand=True):
    """The dial with the part of the day gone filled in, and the hand; 64 x 64."""
    parts = ['<circle cx="32" cy="32" r="28" fill="#FFF4DC"/>']
    if fraction > 0:
        a = math.radians(-90 + 360 * min(fraction, 0.9999))
        large = 1 if fraction > 0.5 else 0
        parts.append('<path d="M32,32 L32,6 A26,26 0 %d 1 %.2f,%.2f Z" fill="#F2B33D" fill-opacity="0.75"/>'
                     % (large, 32 + 26 * math.cos(a), 32 + 26 * math.sin(a)))
    if hand:
        a = math.radians(-90 + 360 * fraction)
        parts.append('<path d="M32,32 L%.2f,%.2f" stroke="%s" stroke-width="3.5" stroke-linecap="round"/>'
                     % (32 + 21 * math.cos(a), 32 + 21 * math.sin(a), INK))
    return svg_doc(64, 64, "".join(parts))


def clocks():
    for i in range(21):
        qoxart.save_png(render(clock_base(i / 20.0), 64, 64), A, "clock_%d" % i, colors=64)
    # The day-length pictures of the menu read as the minute hand of a real clock: the hand and the
    # slice behind it reach the day's minutes on the hour's dial (3, 5, 10 and 15 minutes past).
    # The 3-minute picture is clock_1, the frame above at one twentieth of the dial: 3 of 60
    # minutes.
    for name, minutes in (("clock_b", 5), ("clock_c", 10), ("clock_d", 15)):
        qoxart.save_png(render(clock_base(minutes / 60.0), 64, 64), A, name, colors=64)
    ticks = "".join('<path d="M%.2f,%.2f L%.2f,%.2f" stroke="%s" stroke-width="%g" stroke-linecap="round"/>'
                    % (32 + 24 * math.cos(math.radians(a)), 32 + 24 * math.sin(math.radians(a)),
                       32 + (20 if a % 90 == 0 else 22) * math.cos(math.radians(a)),
                       32 + (20 if a % 90 == 0 else 22) * math.sin(math.radians(a)), INK, 2.5 if a % 90 == 0 else 1.5)
                    for a in range(0, 360, 30))
    face = svg_doc(64, 64, (
        '<circle cx="32" cy="32" r="28.5" fill="none" stroke="#C8643B" stroke-width="5"/>'
        '<circle cx="32" cy="32" r="30.5" fill="none" stroke="%s" stroke-width="2"/>'
        '<circle cx="32" cy="32" r="26" fill="none" stroke="%s" stroke-width="1.2"/>%s'
        '<circle cx="32" cy="32" r="3.5" fill="%s"/><circle cx="31" cy="31" r="1" fill="#FFFFFF"/>'
        '<path d="M14,16 a24,24 0 0 1 14,-8" stroke="#FFFFFF" stroke-width="3" stroke-opacity="0.7" fill="none" '
        'stroke-linecap="round"/>' % (INK, INK, ticks, INK)))
    qoxart.save_png(render(face, 64, 64), A, "clock", colors=64)
    # The HUD clock: the hand frames again, centred on the clock's point.
    lines = ["# Generated by make/props.py: the play screen's clock, one frame per twentieth of the day."]
    for i in range(21):
        lines += ["load clock_%d" % i, "clone clock_%d hud_clock_%d" % (i, i), "inspos center center hud_clock_%d" % i]
    lines.append("seq default fps 1")
    lines += ["add hud_clock_%d" % i for i in range(21)]
    lines.append("default default")
    qoxart.write_text(A, "clock.anim", "\n".join(lines) + "\n")


def markers():
    frames = []
    for i, (r, a) in enumerate(((4, 1.0), (7, 0.9), (10, 0.7), (13, 0.45), (15, 0.2))):
        svg = svg_doc(34, 16, '<ellipse cx="17" cy="8" rx="%g" ry="%g" fill="none" stroke="#FFD45C" '
                      'stroke-width="2.5" stroke-opacity="%g"/><ellipse cx="17" cy="8" rx="2.5" ry="1.4" '
                      'fill="#FFD45C" fill-opacity="%g"/>' % (r, r * 0.45, a, a))
        frames.append(("walk_marker_%d" % i, render(svg, 34, 16)))
    simple_anim("walk_marker.anim", frames, [("default", [n for n, _ in frames], 12, False)], "center center",
                "rings on the floor where the waitress is going")
    arrow = ('<path d="M4,11 h20 v-7 l14,13 l-14,13 v-7 h-20 z" fill="#FFD45C" stroke="#6B2A10" stroke-width="2.5" '
             'stroke-linejoin="round"/><path d="M7,14 h17" stroke="#FFFFFF" stroke-width="2" stroke-opacity="0.7" '
             'stroke-linecap="round"/>')
    right = render(svg_doc(40, 34, arrow), 40, 34)
    frames = [("tutorial_marker_r0", right), ("tutorial_marker_l0", right.transpose(qoxart.Image.FLIP_LEFT_RIGHT))]
    qoxart.write_sheet(A, "tutorial_marker_sheet", frames, colors=64)
    # The tip of the arrow is the point it shows; it nudges towards it and back.
    lines = ["# Generated by make/props.py: the tutorial's arrow, pointing right or left at its point.",
             "load tutorial_marker_r0", "clone tutorial_marker_r0 r_near", "clone tutorial_marker_r0 r_far",
             "inspos right center r_near", "inspos right+6 center r_far",
             "load tutorial_marker_l0", "clone tutorial_marker_l0 l_near", "clone tutorial_marker_l0 l_far",
             "inspos left center l_near", "inspos left-6 center l_far",
             "seq point_r fps 4 loop", "add r_far", "add r_near",
             "seq point_l fps 4 loop", "add l_far", "add l_near", "default point_r"]
    qoxart.write_text(A, "tutorial_marker.anim", "\n".join(lines) + "\n")


def main():
    mugs()
    sparkle_and_glow()
    coasters()
    bonus_stars()
    clocks()
    markers()


if __name__ == "__main__":
    main()
