#!/usr/bin/python3
"""Draws the waitress, the customers and their props, and writes their animations.

Output (qox/content/data/chars0 and chars1): one palette PNG sprite sheet per animation, one
".subimage" cut per frame picture, and the ".anim" script that loads the cuts, sets their
insertion points and builds the sequences with their frame properties. Identical frame
pictures are stored once, and the waitress's west-facing pictures are mirrored from the east
ones by the script, so the sheets hold only what differs. The customers' sheets are packed: each
frame keeps only its drawn pixels, and a ".spec" per frame puts them back in the frame's canvas.

Everything is drawn here with PIL at four times the size and reduced, so the edges are smooth.
Run with Debian's Python (it has PIL): /usr/bin/python3 qox/content/make/chars.py
"""

import math
import multiprocessing
import os
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter

HERE = os.path.dirname(os.path.abspath(__file__))
# The content folder; QOX_CHARS_OUT writes elsewhere (to compare a change before it replaces
# the committed pictures).
DATA = os.environ.get("QOX_CHARS_OUT") or os.path.normpath(os.path.join(HERE, "..", "data"))

SS = 4            # supersampling factor
LINE = 2.0        # outline width in screen pixels
THIN = 1.5        # outline of small details


# ---------------------------------------------------------------- colours

def hexc(s, a=255):
    s = s.lstrip("#")
    return (int(s[0:2], 16), int(s[2:4], 16), int(s[4:6], 16), a)


def scale(c, f):
    return tuple(max(0, min(255, int(round(v * f)))) for v in c[:3]) + (c[3],)


def mix(c1, c2, t):
    return tuple(int(round(c1[i] + (c2[i] - c1[i]) * t)) for i in range(3)) + (255,)


def outline_of(c):
    """The outline colour of a fill: darker and a little more saturated."""
    r, g, b = c[:3]
    m = (r + g + b) / 3.0
    sat = tuple(v + (v - m) * 0.25 for v in (r, g, b))
    return scale(tuple(max(0, min(255, v)) for v in sat) + (255,), 0.45)


SKIN = hexc("#FFD9B8")
SKIN_MID = hexc("#E0A878")
SKIN_DARK = hexc("#8D5A3B")
WHITE = hexc("#FFFFFF")
INK = hexc("#3A2418")
CHEEK = hexc("#F59A8C", 150)


# ---------------------------------------------------------------- drawing

class Canvas:
    """A supersampled RGBA picture of w x h screen pixels, with shaded, outlined shapes."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))

    def p(self, x, y):
        return (x * SS, y * SS)

    def _mask(self, fn, grow):
        m = Image.new("L", self.img.size, 0)
        fn(ImageDraw.Draw(m), grow * SS)
        return m

    def _paint(self, colour, mask):
        layer = Image.new("RGBA", self.img.size, colour[:3] + (255,))
        if colour[3] != 255:
            mask = mask.point(lambda v: v * colour[3] // 255)
        self.img.paste(layer, (0, 0), self._under(mask))

    def _under(self, mask):
        return mask

    def shape(self, fn, fill, line=None, width=LINE, shade=True, light=None):
        """fn(draw, grow) draws the shape grown by grow (supersampled px) in white."""
        if line is None:
            line = outline_of(fill)
        if width > 0:
            self._paint(line, self._mask(fn, width))
        m = self._mask(fn, 0)
        if not shade:
            self._paint(fill, m)
            return
        self._paint(scale(fill, 0.85), m)
        lit = Image.new("L", m.size, 0)
        d = int(3.0 * SS)
        lit.paste(m, (-d, -d))
        lit = ImageChops.multiply(lit.filter(ImageFilter.GaussianBlur(1.2 * SS)), m)
        self._paint(fill, lit)
        if light is not None:
            hl = self._mask(light, 0)
            self._paint(mix(fill, WHITE, 0.35)[:3] + (200,), ImageChops.multiply(hl, m))

    # ---- shape helpers (coordinates in screen pixels, floats allowed)
    def ellipse(self, cx, cy, rx, ry, fill, **kw):
        def fn(d, g):
            d.ellipse([cx * SS - rx * SS - g, cy * SS - ry * SS - g, cx * SS + rx * SS + g,
                       cy * SS + ry * SS + g], fill=255)
        self.shape(fn, fill, **kw)

    def poly(self, pts, fill, **kw):
        sp = [(x * SS, y * SS) for x, y in pts]

        def fn(d, g):
            d.polygon(sp, fill=255)
            if g > 0:
                d.line(sp + [sp[0]], fill=255, width=int(2 * g), joint="curve")
                for x, y in sp:
                    d.ellipse([x - g, y - g, x + g, y + g], fill=255)
        self.shape(fn, fill, **kw)

    def limb(self, pts, wid, fill, **kw):
        sp = [(x * SS, y * SS) for x, y in pts]

        def fn(d, g):
            r = wid * SS / 2 + g
            d.line(sp, fill=255, width=int(2 * r), joint="curve")
            for x, y in sp:
                d.ellipse([x - r, y - r, x + r, y + r], fill=255)
        self.shape(fn, fill, **kw)

    def line(self, pts, wid, colour):
        d = ImageDraw.Draw(self.img)
        sp = [(x * SS, y * SS) for x, y in pts]
        d.line(sp, fill=colour, width=max(1, int(wid * SS)), joint="curve")
        r = wid * SS / 2
        for x, y in (sp[0], sp[-1]):
            d.ellipse([x - r, y - r, x + r, y + r], fill=colour)

    def dot(self, cx, cy, rx, ry, colour):
        layer = Image.new("RGBA", self.img.size, (0, 0, 0, 0))
        ImageDraw.Draw(layer).ellipse([(cx - rx) * SS, (cy - ry) * SS, (cx + rx) * SS,
                                       (cy + ry) * SS], fill=colour)
        self.img.alpha_composite(layer)

    def arc(self, cx, cy, rx, ry, a0, a1, wid, colour):
        ImageDraw.Draw(self.img).arc([(cx - rx) * SS, (cy - ry) * SS, (cx + rx) * SS,
                                      (cy + ry) * SS], a0, a1, fill=colour,
                                     width=max(1, int(wid * SS)))

    def flat_poly(self, pts, colour):
        layer = Image.new("RGBA", self.img.size, (0, 0, 0, 0))
        ImageDraw.Draw(layer).polygon([(x * SS, y * SS) for x, y in pts], fill=colour)
        self.img.alpha_composite(layer)

    def clip_below(self, y):
        """Makes everything below the line y transparent."""
        a = self.img.getchannel("A")
        ImageDraw.Draw(a).rectangle([0, int(y * SS), self.img.size[0], self.img.size[1]], fill=0)
        self.img.putalpha(a)

    def transform(self, dx=0.0, dy=0.0, angle=0.0, pivot=(0, 0), alpha=1.0):
        """Moves, turns (degrees, counter-clockwise) about pivot and fades the drawing."""
        img = self.img
        if angle:
            img = img.rotate(angle, resample=Image.BICUBIC, center=(pivot[0] * SS, pivot[1] * SS))
        if dx or dy:
            moved = Image.new("RGBA", img.size, (0, 0, 0, 0))
            moved.paste(img, (int(round(dx * SS)), int(round(dy * SS))))
            img = moved
        if alpha < 1.0:
            a = img.getchannel("A").point(lambda v: int(v * alpha))
            img.putalpha(a)
        self.img = img

    def result(self):
        small = self.img.convert("RGBa").reduce(SS).convert("RGBA")
        return small


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def elbow(sh, hand, upper, fore, bend):
    """Two-bone reach: the elbow between shoulder and hand; bend +1/-1 picks the side."""
    dx, dy = hand[0] - sh[0], hand[1] - sh[1]
    dist = math.hypot(dx, dy)
    reach = upper + fore - 0.01
    if dist > reach:
        hand = (sh[0] + dx * reach / dist, sh[1] + dy * reach / dist)
        dx, dy, dist = hand[0] - sh[0], hand[1] - sh[1], reach
    dist = max(dist, 0.01)
    a = (upper * upper - fore * fore + dist * dist) / (2 * dist)
    h = math.sqrt(max(0.0, upper * upper - a * a))
    mx, my = sh[0] + dx * a / dist, sh[1] + dy * a / dist
    return (mx - bend * h * dy / dist, my + bend * h * dx / dist), hand


# ---------------------------------------------------------------- sheets and scripts

class Anim:
    """Collects the unique frame pictures of one animation and its script lines.

    Pictures may differ in size; each has an insertion point (the animation's unless given)."""

    def __init__(self, name, archive, cell_w, cell_h, ins):
        self.name, self.archive = name, archive
        self.stem = name[:-len(".anim")]
        self.cell_w, self.cell_h, self.ins = cell_w, cell_h, ins
        self.cells = []        # unique (picture, insertion point)
        self.index = {}        # picture bytes and insertion point -> index
        self.head = []         # lines before the sequences
        self.seqs = []         # lines of the sequences
        self.tail = []         # lines after the sequences
        self.packed = False    # frames trimmed to their drawn pixels and packed tightly

    def cell(self, img, ins=None):
        ins = ins or self.ins
        key = (img.size, ins, img.tobytes())
        if key not in self.index:
            self.index[key] = len(self.cells)
            self.cells.append((img, ins))
        return self.index[key]

    def img_name(self, i):
        return "%s_%03d" % (self.stem, i)

    def seq(self, name, fps=None, loop=False):
        line = "seq " + name
        if loop:
            line += " loop"
        if fps is not None:
            line += " fps %g" % fps
        self.seqs.append(line)

    def add(self, image_name, props=()):
        self.seqs.append("add " + image_name)
        for k, v in props:
            self.seqs.append("prop %s %s" % (k, v))

    def write(self):
        out = os.path.join(DATA, self.archive)
        os.makedirs(out, exist_ok=True)
        # shelves of cells, left to right, at most 2048 px wide
        places, x, y, shelf, width = [], 0, 0, 0, 0
        for img, _ in self.cells:
            w, h = img.size
            if x + w > 2048:
                x, y, shelf = 0, y + shelf, 0
            places.append((x, y))
            x, shelf, width = x + w, max(shelf, h), max(width, x + w)
        sheet = Image.new("RGBA", (width, y + shelf), (0, 0, 0, 0))
        sheet_name = self.stem + "_sheet"
        own_ins = []
        for i, ((img, ins), (x, y)) in enumerate(zip(self.cells, places)):
            sheet.paste(img, (x, y))
            if ins != self.ins:
                own_ins.append("inspos %d %d %s" % (ins[0], ins[1], self.img_name(i)))
        # The colours are chosen over the cells laid out in rows, so that packing changes no
        # pixel of a frame.
        sheet = palette_of(sheet)
        cuts = [(x, y, img.size[0], img.size[1]) for (img, _), (x, y) in zip(self.cells, places)]
        if self.packed:
            sheet, cuts, specs = pack_frames(sheet, cuts)
            for i, spec in enumerate(specs):
                with open(os.path.join(out, self.img_name(i) + ".spec"), "w") as f:
                    f.write(spec + "\n")
        for i, cut in enumerate(cuts):
            with open(os.path.join(out, self.img_name(i) + ".subimage"), "w") as f:
                f.write("%s %d %d %d %d" % ((sheet_name,) + cut))
        sheet.save(os.path.join(out, sheet_name + ".png"), optimize=True)
        lines = ["# %s: made by qox/content/make/chars.py; change the script, not this file." %
                 self.name]
        lines += self.head
        lines.append("mload %s_ 000 %03d" % (self.stem, len(self.cells) - 1))
        lines.append("inspos %d %d all" % self.ins)
        lines += own_ins
        lines += self.tail
        lines += self.seqs
        with open(os.path.join(out, self.name), "w") as f:
            f.write("\n".join(lines) + "\n")


def palette_of(img):
    """The picture with a palette (the alpha kept in the palette) when that keeps the look, else
    itself in RGBA."""
    q = img.quantize(colors=256, method=Image.Quantize.LIBIMAGEQUANT, dither=Image.Dither.NONE)
    back = q.convert("RGBA")
    diff = ImageChops.difference(back, img)
    worst = max(hi for lo, hi in diff.getextrema())
    return q if worst < 48 else img


GUTTER = 1                 # transparent pixels between packed frames


def skyline_pack(sizes, width):
    """Places rectangles (w, h) bottom-left on a skyline `width` wide, the tallest first.
    Returns their top-left corners in the order given and the height used."""
    order = sorted(range(len(sizes)), key=lambda i: (-sizes[i][1], -sizes[i][0], i))
    sky = [(0, 0, width)]      # segments (x, y, w): the height of the filled part
    places = [None] * len(sizes)
    for i in order:
        w, h = sizes[i]
        best = None
        for k, (x, _, _) in enumerate(sky):
            if x + w > width:
                break
            # The rectangle rests on the highest segment it spans.
            top, span, j = 0, 0, k
            while span < w:
                top, span, j = max(top, sky[j][1]), span + sky[j][2], j + 1
            if best is None or (top + h, x) < (best[0] + h, best[1]):
                best = (top, x)
        if best is None:
            return None, None
        top, x = best
        places[i] = (x, top)
        # Raise the skyline under the rectangle.
        new, end = [], x + w
        for sx, sy, sw in sky:
            if sx + sw <= x or sx >= end:
                new.append((sx, sy, sw))
                continue
            if sx < x:
                new.append((sx, sy, x - sx))
            if sx + sw > end:
                new.append((end, sy, sx + sw - end))
        new.append((x, top + h, w))
        new.sort()
        merged = [new[0]]
        for seg in new[1:]:
            if seg[1] == merged[-1][1]:
                merged[-1] = (merged[-1][0], merged[-1][1], merged[-1][2] + seg[2])
            else:
                merged.append(seg)
        sky = merged
    return places, max(p[1] + sizes[i][1] for i, p in enumerate(places))


def pack_frames(sheet, cuts):
    """Trims every frame (x, y, w, h) of the sheet to its drawn pixels and packs the trimmed
    pictures tightly into a new sheet of the same mode and palette. Returns the new sheet, each
    frame's rectangle in it, and the ".spec" line that puts the trimmed pixels back at their
    place in the frame's own canvas (so the canvas, the insertion point and every pixel stay)."""
    alpha = sheet.convert("RGBA").getchannel("A")
    boxes = []
    for x, y, w, h in cuts:
        # A frame with nothing drawn keeps one transparent pixel.
        boxes.append(alpha.crop((x, y, x + w, y + h)).getbbox() or (0, 0, 1, 1))
    sizes = [(b[2] - b[0] + GUTTER, b[3] - b[1] + GUTTER) for b in boxes]
    widest = max(w for w, _ in sizes)
    best = None
    for width in range(max(64, widest), 2049, 16):
        places, height = skyline_pack(sizes, width)
        if places and (best is None or width * height < best[0]):
            best = (width * height, width, height, places)
    _, width, height, places = best
    if sheet.mode == "P":
        # The gutters and the unused parts take a transparent colour of the palette.
        colours = sheet.getpalette("RGBA")
        clear = [i for i in range(len(colours) // 4) if colours[4 * i + 3] == 0]
        packed = Image.new("P", (width, height), clear[0])
        packed.putpalette(colours, "RGBA")
    else:
        packed = Image.new(sheet.mode, (width, height), (0, 0, 0, 0))
    new_cuts, specs = [], []
    for (x, y, w, h), box, (px, py) in zip(cuts, boxes, places):
        tw, th = box[2] - box[0], box[3] - box[1]
        packed.paste(sheet.crop((x + box[0], y + box[1], x + box[2], y + box[3])), (px, py))
        new_cuts.append((px, py, tw, th))
        specs.append("vcanvas %d %d %d %d" % (w, h, box[0], box[1]))
    return packed, new_cuts, specs


def clean_output():
    for archive in ("chars0", "chars1"):
        out = os.path.join(DATA, archive)
        if not os.path.isdir(out):
            continue
        for f in os.listdir(out):
            if f.startswith(("ch_", "globos", "drunk", "cash", "powerup_")) or "_rovia" in f:
                os.remove(os.path.join(out, f))


# ---------------------------------------------------------------- the waitress

W_CELL = (112, 150)
W_INS = (56, 144)          # between her feet

HAIR = hexc("#A0522D")
HAIR_LINE = hexc("#5C2C12")
BLOUSE = hexc("#FFFFFF")
APRON = hexc("#2FA39A")
APRON_LINE = hexc("#16625B")
SHOES = hexc("#7A3B2A")
BOW = hexc("#FFF4DC")

# Outfit accents by workplace: bodice and sleeves, trim, shoes.
OUTFITS = {
    "b": {"archive": "chars0", "accent": hexc("#F2A93B"), "trim": hexc("#FFE2A0")},
    "d": {"archive": "chars0", "accent": hexc("#E04AB8"), "trim": hexc("#39E6F0")},
    "r": {"archive": "chars1", "accent": hexc("#C8643B"), "trim": hexc("#F6E7C8")},
    "p": {"archive": "chars1", "accent": hexc("#3CC7C9"), "trim": hexc("#F1D9A0")},
}

UPPER, FORE = 19.0, 17.0


def wx(x):
    return W_INS[0] + x


def wy(y):
    return W_INS[1] + y


def w_body(view, outfit, step=None, phase=0):
    """The body without arms. view: 's', 'n' or 'e'; step: None, 'right' or 'left'."""
    c = Canvas(*W_CELL)
    acc = outfit["accent"]
    bob = [-1.5, -3.0, -1.5, 0.0][phase] if step else 0.0
    # soft ground shadow
    c.dot(wx(0), wy(-1), 17, 4, (0, 0, 0, 60))
    # legs: hip and ankle points of (right leg, left leg)
    lift = [2.0, 5.0, 2.5, 0.0][phase] if step else 0.0
    if view in ("s", "n"):
        sgn = 1 if view == "n" else -1       # her right leg is on the picture's left facing south
        legs = {"right": [(wx(sgn * 6), wy(-44 + bob)), (wx(sgn * 7), wy(-5))],
                "left": [(wx(-sgn * 6), wy(-44 + bob)), (wx(-sgn * 7), wy(-5))]}
        if step:
            hip, ank = legs[step]
            fwd = 2.0 if view == "s" else -1.0
            legs[step] = [hip, (ank[0], ank[1] - lift + fwd * (phase in (2, 3)))]
        order = ["right", "left"]
    else:
        swing = [3.0, 8.0, 10.0, 6.0][phase] if step else 0.0
        legs = {"right": [(wx(1), wy(-44 + bob)), (wx(1 + swing), wy(-5 - lift))],
                "left": [(wx(-1), wy(-44 + bob)), (wx(-1 - swing * 0.8), wy(-5))]}
        if step == "left":
            legs = {"left": [(wx(-1), wy(-44 + bob)), (wx(-1 + swing), wy(-5 - lift))],
                    "right": [(wx(1), wy(-44 + bob)), (wx(1 - swing * 0.8), wy(-5))]}
        order = ["left", "right"]              # the far leg first
    for leg in order:
        hip, ank = legs[leg]
        far = view == "e" and leg == "left"
        skin = scale(SKIN, 0.9) if far else SKIN
        c.limb([hip, ank], 8, skin)
        shoe = scale(SHOES, 0.85) if far else SHOES
        if view == "e":
            c.ellipse(ank[0] + 3, ank[1] + 2.5, 6.5, 3.5, shoe)
        else:
            c.ellipse(ank[0], ank[1] + 2.5, 5.5, 4, shoe)
    top = -88 + bob
    # ponytail behind the head (south and east views)
    hx, hy = 0, -108 + bob
    if view == "s":
        c.poly([(wx(10), wy(hy - 14)), (wx(24), wy(hy - 20)), (wx(30), wy(hy - 4)),
                (wx(24), wy(hy + 14)), (wx(18), wy(hy + 4))], HAIR, line=HAIR_LINE)
    if view == "e":
        c.poly([(wx(-10), wy(hy - 12)), (wx(-26), wy(hy - 10)), (wx(-33), wy(hy + 6)),
                (wx(-27), wy(hy + 22)), (wx(-22), wy(hy + 6)), (wx(-14), wy(hy - 2))],
               HAIR, line=HAIR_LINE)
    # skirt (apron colour) and blouse
    if view in ("s", "n"):
        c.poly([(wx(-12), wy(top + 22)), (wx(12), wy(top + 22)), (wx(21), wy(top + 52)),
                (wx(-21), wy(top + 52))], APRON, line=APRON_LINE)
        c.poly([(wx(-14), wy(top)), (wx(14), wy(top)), (wx(12), wy(top + 24)),
                (wx(-12), wy(top + 24))], BLOUSE, line=outline_of(hexc("#D8D0C8")))
        # bodice in the workplace colour
        c.poly([(wx(-11), wy(top + 8)), (wx(11), wy(top + 8)), (wx(12), wy(top + 24)),
                (wx(-12), wy(top + 24))], acc)
        if view == "s":
            # apron bib and waist band, white bow in front
            c.poly([(wx(-7), wy(top + 6)), (wx(7), wy(top + 6)), (wx(8), wy(top + 26)),
                    (wx(-8), wy(top + 26))], BOW, width=THIN)
            c.poly([(wx(-13), wy(top + 22)), (wx(13), wy(top + 22)), (wx(14), wy(top + 26)),
                    (wx(-14), wy(top + 26))], outfit["trim"], width=THIN)
            c.line([(wx(-16), wy(top + 46)), (wx(16), wy(top + 46))], 1.5, acc)
        else:
            c.ellipse(wx(-4), wy(top + 24), 4, 3, BOW, width=THIN)
            c.ellipse(wx(4), wy(top + 24), 4, 3, BOW, width=THIN)
            c.poly([(wx(-1), wy(top + 25)), (wx(-5), wy(top + 36)), (wx(-2), wy(top + 36))],
                   BOW, width=THIN)
            c.poly([(wx(1), wy(top + 25)), (wx(5), wy(top + 36)), (wx(2), wy(top + 36))],
                   BOW, width=THIN)
            c.ellipse(wx(0), wy(top + 24), 2, 2, outfit["trim"], width=THIN)
    else:
        c.poly([(wx(-9), wy(top + 22)), (wx(10), wy(top + 22)), (wx(20), wy(top + 52)),
                (wx(-15), wy(top + 52))], APRON, line=APRON_LINE)
        c.poly([(wx(-8), wy(top)), (wx(9), wy(top)), (wx(11), wy(top + 24)),
                (wx(-9), wy(top + 24))], BLOUSE, line=outline_of(hexc("#D8D0C8")))
        c.poly([(wx(-8), wy(top + 8)), (wx(9), wy(top + 8)), (wx(11), wy(top + 24)),
                (wx(-9), wy(top + 24))], acc)
        c.poly([(wx(3), wy(top + 6)), (wx(10), wy(top + 6)), (wx(12), wy(top + 26)),
                (wx(5), wy(top + 26))], BOW, width=THIN)
        c.line([(wx(-12), wy(top + 46)), (wx(18), wy(top + 46))], 1.5, acc)
    # neck and head
    c.limb([(wx(0), wy(top - 4)), (wx(0), wy(top + 2))], 8, SKIN, shade=False)
    if view == "e":
        c.ellipse(wx(2), wy(hy), 17, 17, SKIN)
        c.poly([(wx(17), wy(hy - 2)), (wx(22), wy(hy + 4)), (wx(17), wy(hy + 6))], SKIN,
               width=THIN, shade=False)
        c.poly([(wx(-16), wy(hy + 6)), (wx(-18), wy(hy - 8)), (wx(-8), wy(hy - 19)),
                (wx(8), wy(hy - 19)), (wx(18), wy(hy - 10)), (wx(17), wy(hy - 5)),
                (wx(6), wy(hy - 8)), (wx(-2), wy(hy - 2)), (wx(-4), wy(hy + 10)),
                (wx(-10), wy(hy + 14))], HAIR, line=HAIR_LINE,
               light=lambda d, g: d.ellipse([wx(-6) * SS, wy(hy - 17) * SS, wx(4) * SS,
                                             wy(hy - 12) * SS], fill=255))
        c.ellipse(wx(-6), wy(hy - 13), 3.5, 3.5, outfit["trim"], width=THIN)
        c.dot(wx(10), wy(hy + 1), 2.0, 3.0, INK)
        c.dot(wx(10.6), wy(hy), 0.7, 0.8, WHITE)
        c.dot(wx(10), wy(hy + 8), 3.5, 2.2, CHEEK)
        c.arc(wx(14), wy(hy + 8), 3, 2.5, 20, 120, 1.2, INK)
    else:
        c.ellipse(wx(0), wy(hy), 17.5, 17, SKIN)
        if view == "s":
            c.poly([(wx(-18), wy(hy + 2)), (wx(-17), wy(hy - 10)), (wx(-8), wy(hy - 18)),
                    (wx(8), wy(hy - 18)), (wx(17), wy(hy - 10)), (wx(18), wy(hy + 2)),
                    (wx(14), wy(hy - 6)), (wx(6), wy(hy - 8)), (wx(0), wy(hy - 4)),
                    (wx(-6), wy(hy - 8)), (wx(-14), wy(hy - 6))], HAIR, line=HAIR_LINE,
                   light=lambda d, g: d.ellipse([wx(-10) * SS, wy(hy - 17) * SS, wx(-2) * SS,
                                                 wy(hy - 12) * SS], fill=255))
            c.ellipse(wx(13), wy(hy - 15), 3.5, 3.5, outfit["trim"], width=THIN)
            for ex in (-6.5, 6.5):
                c.dot(wx(ex), wy(hy + 2), 2.2, 3.2, INK)
                c.dot(wx(ex + 0.7), wy(hy + 0.8), 0.8, 0.9, WHITE)
                c.dot(wx(ex * 1.6), wy(hy + 8), 3.5, 2.2, CHEEK)
            c.arc(wx(0), wy(hy + 7), 4, 3, 20, 160, 1.3, INK)
        else:
            c.ellipse(wx(0), wy(hy - 1), 18, 17.5, HAIR, line=HAIR_LINE,
                      light=lambda d, g: d.ellipse([wx(-10) * SS, wy(hy - 15) * SS,
                                                    wx(-2) * SS, wy(hy - 9) * SS], fill=255))
            c.poly([(wx(-4), wy(hy - 14)), (wx(4), wy(hy - 14)), (wx(7), wy(hy + 8)),
                    (wx(3), wy(hy + 24)), (wx(-3), wy(hy + 24)), (wx(-7), wy(hy + 8))],
                   HAIR, line=HAIR_LINE)
            c.ellipse(wx(0), wy(hy - 12), 4, 3, outfit["trim"], width=THIN)
    return c.result()


# Shoulder points (x, y above the feet) by view and hand, and the elbow bend side.
def w_shoulder(view, hand):
    if view == "s":
        return (-14 if hand == "right" else 14, -84)
    if view == "n":
        return (14 if hand == "right" else -14, -84)
    return (0 if hand == "right" else 3, -84)


def w_arm(view, hand, pose, outfit, bob=0.0):
    """One arm: pose = hand point (x, y above the feet), with the mug point for that pose."""
    c = Canvas(*W_CELL)
    sx, sy = w_shoulder(view, hand)
    sy += bob
    hx, hy = pose
    side = -1 if sx < 0 else 1
    far = view == "e" and hand == "left"
    if view == "e":
        bend = -1          # elbow down and back when reaching forward
    else:
        bend = -side if view == "s" else side
    el, hnd = elbow((wx(sx), wy(sy)), (wx(hx), wy(hy)), UPPER, FORE, bend)
    skin = scale(SKIN, 0.9) if far else SKIN
    sleeve = scale(BLOUSE, 0.9) if far else BLOUSE
    c.limb([el, hnd], 7, skin)
    c.limb([(wx(sx), wy(sy)), el], 9, sleeve, line=outline_of(hexc("#D8D0C8")))
    c.ellipse(wx(sx), wy(sy + 1), 5.5, 5, outfit["accent"] if not far else scale(outfit["accent"], 0.9),
              width=THIN)
    c.ellipse(hnd[0], hnd[1], 4.5, 4.5, skin)
    return c.result(), (hnd[0], hnd[1])


def w_mug_point(view, hand, hnd):
    """Where a held mug's bottom centre goes for a hand at hnd (cell coordinates)."""
    x, y = hnd
    if view == "e":
        return x + 5, y + 15
    side = -1 if (view == "s") == (hand == "right") else 1
    return x + side * 4, y + 15


def w_poses(view, hand):
    """Hand points for each pose of one arm (x, y above her feet)."""
    sx, sy = w_shoulder(view, hand)
    side = -1 if sx < 0 else 1
    if view == "e":
        far = 4 if hand == "left" else 0
        return {
            "hang": (2 + far, -48),
            "hold": (18 + far, -66),
            "hip": (-6, -62),
            "hipmid": (-2, -56),
            "front": [(6 + far, -50), (13 + far, -52), (16 + far, -54), (10 + far, -50)],
            "back": [(-2, -50), (-9, -52), (-12, -54), (-6, -50)],
            "reach": (40 + far, -100),
            "low": (36 + far, -92),
            "mid": (26 + far, -80),
        }
    if view == "s":
        return {
            "hang": (side * 19, -50),
            "hold": (side * 15, -62),
            "hip": (side * 11, -64),
            "hipmid": (side * 17, -58),
            "front": [(side * 19, -51), (side * 18, -54), (side * 17, -56), (side * 18, -52)],
            "back": [(side * 19, -50), (side * 21, -49), (side * 22, -48), (side * 20, -49)],
            "reach": (side * 12, -98),
            "low": (side * 14, -86),
            "mid": (side * 16, -76),
        }
    return {
        "hang": (side * 19, -50),
        "hold": (side * 20, -66),
        "hip": (side * 11, -64),
        "hipmid": (side * 17, -58),
        "front": [(side * 19, -52), (side * 19, -56), (side * 19, -58), (side * 19, -54)],
        "back": [(side * 19, -50), (side * 20, -48), (side * 21, -47), (side * 20, -49)],
        "reach": (side * 10, -100),
        "low": (side * 12, -92),
        "mid": (side * 16, -82),
    }


def waitress(letter):
    outfit = OUTFITS[letter]
    a = Anim("%s_rovia.anim" % letter, outfit["archive"], W_CELL[0], W_CELL[1], W_INS)
    a.head.append("fps 12")
    mirrored = set()            # east cells used for west sequences

    def arm_frame(view, hand, pt, bob=0.0):
        img, hnd = w_arm(view, hand, pt, outfit, bob)
        mx, my = w_mug_point(view, hand, hnd)
        return a.cell(img), int(round(mx)), int(round(my))

    # East first, so that its cells are one block that the script mirrors for the west.
    frames = {}   # (view, key) -> list of (cell, mugx, mugy, extra props)
    for view in ("e", "s", "n"):
        frames[(view, "stand_main")] = [(a.cell(w_body(view, outfit)), 0, 0, ())]
        for step in ("right", "left"):
            frames[(view, "walk_main_" + step)] = [
                (a.cell(w_body(view, outfit, step, ph)), 0, 0, ()) for ph in range(4)]
        for hand in ("left", "right"):
            P = w_poses(view, hand)

            def f(pt, bob=0.0, props=()):
                cell, mx, my = arm_frame(view, hand, pt, bob)
                return (cell, mx, my, props)
            k = lambda name: (view, "%s_%s" % (name, hand))
            frames[k("stand_empty")] = [f(P["hang"])]
            frames[k("stand_full")] = [f(P["hold"])]
            frames[k("idle")] = [f(P["hang"]), f(P["hipmid"]), f(P["hip"])]
            bobs = [-1.5, -3.0, -1.5, 0.0]
            frames[k("walk_empty_front")] = [f(pt, bobs[i]) for i, pt in enumerate(P["front"])]
            frames[k("walk_empty_back")] = [f(pt, bobs[i]) for i, pt in enumerate(P["back"])]
            hold = P["hold"]
            frames[k("walk_full_front")] = [f((hold[0], hold[1] + bobs[i]), bobs[i])
                                            for i in range(4)]
            frames[k("walk_full_back")] = [f((hold[0], hold[1] + bobs[i] + 1), bobs[i])
                                           for i in range(4)]
            mid, reach, low = P["mid"], P["reach"], P["low"]
            act = [("doaction", "1")]
            frames[k("serve")] = [f(hold), f(mid), f(reach, props=act), f(reach), f(mid),
                                  f(P["hang"])]
            frames[k("take")] = [f(P["hang"]), f(mid), f(reach, props=act), f(reach), f(mid),
                                 f(hold)]
            jig = (reach[0], reach[1] + 2)
            frames[k("fill")] = [f(hold), f(mid), f(reach), f(reach), f(jig), f(reach), f(jig),
                                 f(reach, props=act), f(mid), f(hold)]
            scrub = [(low[0] + 3, low[1] + 2), (low[0], low[1] + 4), (low[0] - 3, low[1] + 2)]
            frames[k("wash")] = [f(hold), f(mid), f(low), f(scrub[0]), f(scrub[1]), f(scrub[2]),
                                 f(low), f(scrub[0], props=act), f(mid), f(hold)]
        if view == "e":
            east_cells = len(a.cells)

    # West: the mirror of east, with the hands swapped and mug x mirrored.
    other = {"left": "right", "right": "left"}
    for (view, key), lst in list(frames.items()):
        if view != "e":
            continue
        wkey = key
        for hand in ("left", "right"):
            if key.endswith("_" + hand):
                wkey = key[:-len(hand)] + other[hand]
        frames[("w", wkey)] = [("m%03d" % cell, W_CELL[0] - mx if mx else 0, my, props)
                               for cell, mx, my, props in lst]
        for cell, _, _, _ in lst:
            mirrored.add(cell)
    assert max(mirrored) < east_cells

    def name_of(cell):
        return cell if isinstance(cell, str) else a.img_name(cell)

    def emit(seq, key_view, key, fps=None, loop=False, mug=True):
        a.seq(seq, fps, loop)
        for cell, mx, my, props in frames[(key_view, key)]:
            p = list(props)
            if mug:
                p = [("mugx", mx), ("mugy", my)] + p
            a.add(name_of(cell), p)

    for h in "nesw":
        emit("stand_%s_main" % h, h, "stand_main", mug=False)
        for step in ("right", "left"):
            emit("walk_%s_main_%s" % (h, step), h, "walk_main_" + step, fps=16, mug=False)
        for hand in ("left", "right"):
            for load in ("empty", "full"):
                emit("stand_%s_arm_%s_%s" % (h, load, hand), h, "stand_%s_%s" % (load, hand))
                for fb in ("front", "back"):
                    emit("walk_%s_arm_%s_%s_%s" % (h, load, hand, fb), h,
                         "walk_%s_%s_%s" % (load, fb, hand), fps=16)
            emit("stand_%s_arm_idle_%s" % (h, hand), h, "idle_" + hand, fps=8)
            for action, fps in (("serve", 14), ("take", 14), ("fill", 12), ("wash", 12)):
                emit("%s_%s_%s" % (action, h, hand), h, "%s_%s" % (action, hand), fps=fps)
    a.seqs.append("default stand_s_main")
    lo, hi = 0, east_cells - 1
    a.tail.append("mclone %s_$ m$ %03d %03d" % (a.stem, lo, hi))
    a.tail.append("mhflip m %03d %03d" % (lo, hi))
    a.write()
    return a


# ---------------------------------------------------------------- customers

C_CELL = (120, 184)
C_COLUMN = 90              # width of a customer's body pictures
C_INS = (60, 119)          # the middle of the row line (row y), where the spawner seats them
MUG_REST = (60, 144)       # a mug on the counter in front: 25 px below the row line
COUNTER_TOP = 132          # the counter hides the body below this line (cell y)
C_FIG = (60, 169)          # the point the figure is drawn from (its seat), 50 px below the row
                           # line: the counter top reaches the chest, the head is centred 46 px
                           # above the row line


def cx(x):
    return C_FIG[0] + x


def cy(y):
    return C_FIG[1] + y


TYPES = {
    "abuelo": dict(archive="chars0", skin=SKIN, hair="fringe", hair_c=hexc("#F4F1EA"),
                   shirt=hexc("#8B5A2B"), collar=hexc("#F6E7C8"), extra=["moustache", "buttons"]),
    "obrero": dict(archive="chars0", skin=SKIN_MID, hair="hardhat", hair_c=hexc("#FFD45C"),
                   shirt=hexc("#9AA3A8"), vest=hexc("#F28A2E"), extra=["stubble"]),
    "pescador": dict(archive="chars0", skin=SKIN, hair="beanie", hair_c=hexc("#3C6FB4"),
                     shirt=hexc("#E8E2D0"), extra=["beard"], beard=hexc("#C0502A")),
    "senora": dict(archive="chars0", skin=SKIN, hair="curls", hair_c=hexc("#C9C6CF"),
                   shirt=hexc("#8E4FA8"), extra=["pearls", "lipstick"]),
    "ejecutivo": dict(archive="chars0", skin=SKIN_MID, hair="neat", hair_c=hexc("#4A3020"),
                      shirt=hexc("#3A4256"), collar=WHITE, extra=["tie", "glasses"]),
    "rockero": dict(archive="chars0", skin=SKIN, hair="long", hair_c=hexc("#2A2430"),
                    shirt=hexc("#2F2A33"), extra=["zip", "sunglasses"]),
    "chica": dict(archive="chars0", skin=SKIN_MID, hair="pigtails", hair_c=hexc("#F5D36B"),
                  shirt=hexc("#F48FB8"), extra=["lipstick"]),
    "preso": dict(archive="chars0", skin=SKIN, hair="buzz", hair_c=hexc("#3B3330"),
                  shirt=hexc("#F4F1EA"), stripes=hexc("#2E2A2A"), extra=["stubble"]),
    "punki": dict(archive="chars0", skin=SKIN, hair="mohawk", hair_c=hexc("#6FD64A"),
                  shirt=hexc("#D8443A"), vest=hexc("#2F2A33"), extra=["studs"]),
    "turista": dict(archive="chars1", skin=hexc("#FFB89A"), hair="strawhat",
                    hair_c=hexc("#D9B25F"), shirt=hexc("#3CC7C9"), extra=["flowers", "rednose"]),
    "banista": dict(archive="chars1", skin=SKIN_DARK, hair="swimcap", hair_c=hexc("#E2553F"),
                    shirt=None, extra=["goggles", "towel"]),
    "chef": dict(archive="chars1", skin=SKIN_DARK, hair="toque", hair_c=WHITE,
                 shirt=WHITE, extra=["buttons2", "moustache"]),
}


def c_body(t, face="normal", rise=0.0):
    """The customer's body and head (no arms), seated with the feet line at the row."""
    c = Canvas(*C_CELL)
    skin = t["skin"]
    hc = t["hair_c"]
    y0 = -rise
    hx, hy = 0, -96 + y0
    sh = -70 + y0
    # hair that falls behind the shoulders
    if t["hair"] == "long":
        c.poly([(cx(-21), cy(hy - 6)), (cx(21), cy(hy - 6)), (cx(26), cy(sh + 18)),
                (cx(-26), cy(sh + 18))], hc)
    if t["hair"] == "pigtails":
        for s in (-1, 1):
            c.poly([(cx(s * 18), cy(hy - 6)), (cx(s * 30), cy(hy + 2)), (cx(s * 32), cy(hy + 22)),
                    (cx(s * 26), cy(hy + 30)), (cx(s * 20), cy(hy + 8))], hc)
            c.ellipse(cx(s * 20), cy(hy - 3), 3.5, 3.5, hexc("#E04AB8"), width=THIN)
    # torso
    shirt = t["shirt"] if t["shirt"] is not None else skin
    torso = [(cx(-25), cy(sh + 8)), (cx(-18), cy(sh)), (cx(18), cy(sh)), (cx(25), cy(sh + 8)),
             (cx(27), cy(30)), (cx(-27), cy(30))]
    c.poly(torso, shirt)
    if t.get("stripes"):
        for i in range(6):
            yy = sh + 6 + i * 9
            c.flat_poly([(cx(-27), cy(yy)), (cx(27), cy(yy)), (cx(27), cy(yy + 4)),
                         (cx(-27), cy(yy + 4))], t["stripes"])
    if t.get("vest"):
        v = t["vest"]
        c.poly([(cx(-25), cy(sh + 8)), (cx(-18), cy(sh)), (cx(-6), cy(sh)), (cx(-4), cy(30)),
                (cx(-27), cy(30))], v)
        c.poly([(cx(25), cy(sh + 8)), (cx(18), cy(sh)), (cx(6), cy(sh)), (cx(4), cy(30)),
                (cx(27), cy(30))], v)
        if t["hair"] == "hardhat":
            c.flat_poly([(cx(-26), cy(sh + 26)), (cx(-5), cy(sh + 26)), (cx(-5), cy(sh + 30)),
                         (cx(-26), cy(sh + 30))], hexc("#F4F1EA"))
            c.flat_poly([(cx(5), cy(sh + 26)), (cx(26), cy(sh + 26)), (cx(26), cy(sh + 30)),
                         (cx(5), cy(sh + 30))], hexc("#F4F1EA"))
    if t["shirt"] is None:
        # a towel round the neck of the swimmer
        c.limb([(cx(-14), cy(sh + 2)), (cx(-10), cy(sh + 30))], 8, hexc("#FFD45C"))
        c.limb([(cx(14), cy(sh + 2)), (cx(10), cy(sh + 30))], 8, hexc("#FFD45C"))
        c.limb([(cx(-14), cy(sh + 1)), (cx(14), cy(sh + 1))], 8, hexc("#FFD45C"))
    if t.get("collar"):
        col = t["collar"]
        c.poly([(cx(-10), cy(sh - 1)), (cx(0), cy(sh + 10)), (cx(-2), cy(sh + 14)),
                (cx(-12), cy(sh + 5))], col, width=THIN)
        c.poly([(cx(10), cy(sh - 1)), (cx(0), cy(sh + 10)), (cx(2), cy(sh + 14)),
                (cx(12), cy(sh + 5))], col, width=THIN)
    ex = t["extra"]
    if "tie" in ex:
        c.poly([(cx(-3), cy(sh + 8)), (cx(3), cy(sh + 8)), (cx(5), cy(sh + 40)), (cx(0), cy(sh + 46)),
                (cx(-5), cy(sh + 40))], hexc("#E2553F"), width=THIN)
    if "buttons" in ex:
        for i in range(4):
            c.ellipse(cx(0), cy(sh + 14 + i * 10), 2, 2, hexc("#F2D8A0"), width=1.0, shade=False)
        c.line([(cx(0), cy(sh + 6)), (cx(0), cy(30))], 1.2, outline_of(shirt))
    if "buttons2" in ex:
        for i in range(3):
            for s in (-7, 7):
                c.ellipse(cx(s), cy(sh + 14 + i * 11), 2, 2, hexc("#BBBBBB"), width=1.0,
                          shade=False)
    if "zip" in ex:
        c.line([(cx(2), cy(sh + 2)), (cx(2), cy(30))], 1.5, hexc("#BBBBBB"))
        c.poly([(cx(-10), cy(sh)), (cx(-2), cy(sh + 8)), (cx(-16), cy(sh + 16))], shirt,
               width=THIN)
    if "studs" in ex:
        for i in range(4):
            for s in (-16, 16):
                c.dot(cx(s), cy(sh + 10 + i * 8), 1.6, 1.6, hexc("#E8E8E8"))
    if "flowers" in ex:
        for fx, fy in ((-16, 10), (10, 6), (-4, 26), (16, 30), (-18, 38), (4, 46)):
            for k in range(5):
                ang = k * 2 * math.pi / 5
                c.dot(cx(fx + 3 * math.cos(ang)), cy(sh + fy + 3 * math.sin(ang)), 2.2, 2.2,
                      hexc("#FFF4DC"))
            c.dot(cx(fx), cy(sh + fy), 1.5, 1.5, hexc("#F2A93B"))
    if "pearls" in ex:
        for i in range(9):
            ang = math.radians(200 + i * 17.5)
            c.ellipse(cx(12 * math.cos(ang) * -1), cy(sh + 2 - 10 * math.sin(ang)), 1.8, 1.8,
                      WHITE, width=0.8, shade=False)
    # neck and head
    c.limb([(cx(0), cy(sh - 6)), (cx(0), cy(sh + 2))], 12, skin, shade=False)
    for s in (-1, 1):
        c.ellipse(cx(s * 21), cy(hy + 3), 4, 5, skin)
    c.ellipse(cx(hx), cy(hy), 21.5, 21, skin)
    # face
    eye_y = hy + 2
    if face == "closed":
        for s in (-1, 1):
            c.arc(cx(s * 8), cy(eye_y), 3.5, 2.5, 200, 340, 1.5, INK)
    elif face == "dizzy":
        for s in (-1, 1):
            c.line([(cx(s * 8 - 3), cy(eye_y - 3)), (cx(s * 8 + 3), cy(eye_y + 3))], 1.5, INK)
            c.line([(cx(s * 8 - 3), cy(eye_y + 3)), (cx(s * 8 + 3), cy(eye_y - 3))], 1.5, INK)
    else:
        for s in (-1, 1):
            c.dot(cx(s * 8), cy(eye_y), 2.6, 3.6, INK)
            c.dot(cx(s * 8 + 0.8), cy(eye_y - 1.3), 0.9, 1.0, WHITE)
    if face == "call":
        for s in (-1, 1):
            c.line([(cx(s * 5), cy(eye_y - 7)), (cx(s * 11), cy(eye_y - 9))], 1.6, INK)
    c.ellipse(cx(0), cy(hy + 8), 3.2, 2.6, scale(skin, 0.92), width=THIN, shade=False)
    if "rednose" in ex:
        c.ellipse(cx(0), cy(hy + 8), 3.4, 2.8, hexc("#F27A5E"), width=THIN, shade=False)
    for s in (-1, 1):
        c.dot(cx(s * 13), cy(hy + 10), 4, 2.5, CHEEK)
    my = hy + 14
    lip = hexc("#C8325A") if "lipstick" in ex else INK
    if face == "call":
        c.ellipse(cx(0), cy(my + 1), 4.5, 4, hexc("#7A2A2A"), line=INK, width=1.2, shade=False)
    elif face == "drink":
        c.ellipse(cx(0), cy(my), 2.5, 2.2, hexc("#7A2A2A"), line=INK, width=1.2, shade=False)
    elif face == "dizzy":
        c.line([(cx(-5), cy(my)), (cx(-2), cy(my - 2)), (cx(1), cy(my)), (cx(4), cy(my - 2))],
               1.4, lip)
    else:
        c.arc(cx(0), cy(my - 3), 6, 4, 25, 155, 1.5, lip)
    if "moustache" in ex:
        mc = hc if t["hair"] != "toque" else hexc("#3B3330")
        c.poly([(cx(-9), cy(my - 2)), (cx(-2), cy(my - 6)), (cx(0), cy(my - 4)), (cx(2), cy(my - 6)),
                (cx(9), cy(my - 2)), (cx(2), cy(my - 3)), (cx(0), cy(my - 2)),
                (cx(-2), cy(my - 3))], mc, width=THIN)
    if "stubble" in ex:
        for i in range(14):
            ang = math.radians(20 + i * 10)
            c.dot(cx(14 * math.cos(ang)), cy(hy + 6 + 11 * math.sin(ang)), 0.7, 0.7,
                  (60, 50, 50, 150))
    if "beard" in ex:
        b = t["beard"]
        c.poly([(cx(-20), cy(hy + 2)), (cx(-14), cy(hy + 10)), (cx(-6), cy(my - 2)),
                (cx(6), cy(my - 2)), (cx(14), cy(hy + 10)), (cx(20), cy(hy + 2)), (cx(18), cy(hy + 20)),
                (cx(8), cy(hy + 30)), (cx(0), cy(hy + 32)), (cx(-8), cy(hy + 30)),
                (cx(-18), cy(hy + 20))], b)
        c.ellipse(cx(0), cy(my + 1), 3.5, 2, hexc("#7A2A2A"), line=INK, width=1.0, shade=False)
    if "glasses" in ex or "sunglasses" in ex:
        dark = "sunglasses" in ex
        for s in (-1, 1):
            c.ellipse(cx(s * 8), cy(eye_y), 6, 5, (30, 30, 40, 255) if dark else (220, 240, 250, 90),
                      line=INK, width=1.3, shade=False)
        c.line([(cx(-2), cy(eye_y - 1)), (cx(2), cy(eye_y - 1))], 1.3, INK)
    # hair and hats
    style = t["hair"]
    hl = lambda x0, y0_, x1, y1: (lambda d, g: d.ellipse([cx(x0) * SS, cy(y0_) * SS, cx(x1) * SS,
                                                          cy(y1) * SS], fill=255))
    if style == "fringe":
        for s in (-1, 1):
            c.ellipse(cx(s * 18), cy(hy - 6), 6, 9, hc)
        c.dot(cx(-6), cy(hy - 14), 5, 3, (255, 255, 255, 90))
    elif style == "hardhat":
        c.poly([(cx(-26), cy(hy - 8)), (cx(26), cy(hy - 8)), (cx(26), cy(hy - 4)),
                (cx(-26), cy(hy - 4))], hc)
        c.poly([(cx(-20), cy(hy - 8)), (cx(-18), cy(hy - 20)), (cx(-8), cy(hy - 28)),
                (cx(8), cy(hy - 28)), (cx(18), cy(hy - 20)), (cx(20), cy(hy - 8))], hc,
               light=hl(-12, -27 + hy, -2, -20 + hy))
        c.line([(cx(0), cy(hy - 28)), (cx(0), cy(hy - 9))], 2.0, outline_of(hc))
    elif style == "beanie":
        c.poly([(cx(-22), cy(hy - 2)), (cx(-21), cy(hy - 16)), (cx(-12), cy(hy - 26)),
                (cx(12), cy(hy - 26)), (cx(21), cy(hy - 16)), (cx(22), cy(hy - 2))], hc,
               light=hl(-14, hy - 24, -4, hy - 18))
        c.poly([(cx(-23), cy(hy - 8)), (cx(23), cy(hy - 8)), (cx(23), cy(hy)), (cx(-23), cy(hy))],
               scale(hc, 0.85))
        c.ellipse(cx(0), cy(hy - 28), 5, 5, hexc("#E2553F"))
    elif style == "curls":
        for (x, y) in ((-18, -4), (-20, -12), (-15, -20), (-7, -24), (2, -25), (11, -22),
                       (18, -15), (20, -6), (-10, -15), (6, -16), (-2, -18)):
            c.ellipse(cx(x), cy(hy + y), 7, 7, hc)
    elif style == "neat":
        c.poly([(cx(-21), cy(hy + 2)), (cx(-21), cy(hy - 12)), (cx(-10), cy(hy - 22)),
                (cx(10), cy(hy - 22)), (cx(21), cy(hy - 12)), (cx(21), cy(hy + 2)), (cx(17), cy(hy - 8)),
                (cx(-4), cy(hy - 10)), (cx(-17), cy(hy - 6))], hc, light=hl(-14, hy - 20, -4, hy - 15))
    elif style == "long":
        c.poly([(cx(-22), cy(hy + 14)), (cx(-22), cy(hy - 12)), (cx(-10), cy(hy - 23)),
                (cx(10), cy(hy - 23)), (cx(22), cy(hy - 12)), (cx(22), cy(hy + 14)), (cx(17), cy(hy - 6)),
                (cx(1), cy(hy - 14)), (cx(-1), cy(hy - 14)), (cx(-17), cy(hy - 6))], hc,
               light=hl(-14, hy - 21, -4, hy - 16))
    elif style == "pigtails":
        c.poly([(cx(-21), cy(hy + 2)), (cx(-20), cy(hy - 12)), (cx(-10), cy(hy - 22)),
                (cx(10), cy(hy - 22)), (cx(20), cy(hy - 12)), (cx(21), cy(hy + 2)), (cx(14), cy(hy - 8)),
                (cx(0), cy(hy - 12)), (cx(-14), cy(hy - 8))], hc, light=hl(-14, hy - 20, -4, hy - 15))
    elif style == "buzz":
        c.poly([(cx(-21), cy(hy - 2)), (cx(-19), cy(hy - 13)), (cx(-10), cy(hy - 21)),
                (cx(10), cy(hy - 21)), (cx(19), cy(hy - 13)), (cx(21), cy(hy - 2)), (cx(16), cy(hy - 10)),
                (cx(-16), cy(hy - 10))], scale(hc, 1.0), width=THIN)
    elif style == "mohawk":
        c.poly([(cx(-7), cy(hy - 18)), (cx(-10), cy(hy - 34)), (cx(-3), cy(hy - 26)), (cx(0), cy(hy - 42)),
                (cx(4), cy(hy - 27)), (cx(11), cy(hy - 36)), (cx(8), cy(hy - 18))], hc,
               light=hl(-4, hy - 34, 0, hy - 26))
    elif style == "strawhat":
        c.ellipse(cx(0), cy(hy - 12), 32, 7, hc)
        c.poly([(cx(-16), cy(hy - 12)), (cx(-14), cy(hy - 28)), (cx(14), cy(hy - 28)), (cx(16), cy(hy - 12))],
               hc, light=hl(-12, hy - 27, -4, hy - 20))
        c.flat_poly([(cx(-16), cy(hy - 17)), (cx(16), cy(hy - 17)), (cx(16), cy(hy - 13)),
                     (cx(-16), cy(hy - 13))], hexc("#E2553F"))
    elif style == "swimcap":
        c.poly([(cx(-22), cy(hy - 2)), (cx(-21), cy(hy - 14)), (cx(-11), cy(hy - 24)),
                (cx(11), cy(hy - 24)), (cx(21), cy(hy - 14)), (cx(22), cy(hy - 2))], hc,
               light=hl(-14, hy - 22, -4, hy - 16))
    elif style == "toque":
        c.poly([(cx(-16), cy(hy - 10)), (cx(16), cy(hy - 10)), (cx(16), cy(hy - 22)),
                (cx(-16), cy(hy - 22))], hc)
        for x, y, r in ((-12, -30, 9), (0, -36, 11), (12, -30, 9)):
            c.ellipse(cx(x), cy(hy + y), r, r, hc)
    if "goggles" in ex:
        for s in (-1, 1):
            c.ellipse(cx(s * 8), cy(hy - 12), 6, 4.5, hexc("#7CC6E8"), line=INK, width=1.3)
        c.line([(cx(-22), cy(hy - 12)), (cx(22), cy(hy - 12))], 1.6, INK)
    return c


def c_arm_pair(t, right, left, clip=None, rise=0.0):
    """Both arms: right and left are hand points (x, y) relative to the figure's seat.
    The customer's right hand is on the picture's left."""
    c = Canvas(*C_CELL)
    sleeve = t["shirt"] if t["shirt"] is not None else t["skin"]
    if t.get("vest"):
        sleeve = t["shirt"]
    skin = t["skin"]
    for s, hand in ((-1, right), (1, left)):
        sh = (cx(s * 20), cy(-62 - rise))
        # of the two ways the elbow can bend, the one that hangs lower and further out
        cands = [elbow(sh, (cx(hand[0]), cy(hand[1])), 36.0, 33.0, k) for k in (1, -1)]
        el, hnd = max(cands, key=lambda e: e[0][1] + 0.6 * abs(e[0][0] - cx(0)))
        c.limb([sh, el], 14, sleeve)
        c.limb([el, hnd], 12, sleeve if t["shirt"] is not None else skin)
        c.ellipse(hnd[0], hnd[1], 6.5, 6, skin)
        if t.get("stripes"):
            c.ellipse(sh[0], sh[1], 4, 4, t["stripes"], width=THIN, shade=False)
    if clip is not None:
        c.clip_below(clip)
    return c


C_REST_R, C_REST_L = (-12, -32), (12, -32)   # hands round the foot of a mug on the counter
C_HANG_R, C_HANG_L = (-30, -4), (30, -4)     # hands down by the sides (hidden by the counter)


def customer(name):
    t = TYPES[name]
    a = Anim("ch_%s.anim" % name, t["archive"], C_CELL[0], C_CELL[1], C_INS)
    # A day holds every customer type of its workplace: their frames are packed tightly.
    a.packed = True
    mug_rest = [("mugx", MUG_REST[0]), ("mugy", MUG_REST[1])]
    # The animation's own mug point: the seat places its mug 15 px below it.
    a.head += ["fps 10", "prop mugx %d" % MUG_REST[0], "prop mugy %d" % (MUG_REST[1] - 15)]

    def body(face="normal", rise=0.0, **tf):
        c = c_body(t, face, rise)
        if tf:
            c.transform(pivot=(cx(0), cy(0)), **tf)
        c.clip_below(COUNTER_TOP)
        # The body's canvas is the customer's click area: one column wide, so that a click never
        # reaches the neighbour.
        m = (C_CELL[0] - C_COLUMN) // 2
        return a.cell(c.result().crop((m, 0, m + C_COLUMN, C_CELL[1])), (C_INS[0] - m, C_INS[1]))

    def arms(right, left, clip=None, rise=0.0, **tf):
        c = c_arm_pair(t, right, left, rise=rise)
        if tf:
            c.transform(pivot=(cx(0), cy(0)), **tf)
        if clip is not None:
            c.clip_below(clip)
        return a.cell(c.result())

    def put(seq, cells, fps, loop=False, props=None):
        a.seq(seq, fps, loop)
        for i, cell in enumerate(cells):
            if props:
                p = props[i]
            else:
                p = mug_rest if seq.startswith("arm_") else []
            a.add(a.img_name(cell), p)

    # stand: blink now and then; the hands rest round the mug, a finger taps
    open_, shut = body(), body("closed")
    put("body_stand", [open_] * 7 + [shut], 4, loop=True)
    rest = arms(C_REST_R, C_REST_L)
    tap = arms((C_REST_R[0], C_REST_R[1] - 3), C_REST_L)
    put("arm_stand", [rest, tap, rest, tap, rest], 6)
    # call: mouth open, the left hand waves above the head
    call_a, call_b = body("call"), body("call", rise=1.0)
    put("body_call", [call_a, call_b], 6, loop=True)
    wave = [C_REST_L, (30, -50), (34, -96), (26, -100), (36, -96), (26, -100), (36, -96),
            (30, -50)]
    put("arm_call", [arms(C_REST_R, w) for w in wave], 8)
    # drink: the right hand lifts the mug to the mouth; one sip at the top
    lift = [(-12, -38), (-17, -52), (-16, -62), (-10, -68), (-8, -71), (-10, -68), (-16, -62),
            (-17, -44)]
    mugf = [0, 1, 1, 2, 3, 2, 1, 0]
    drink_props = []
    cells = []
    for i, hnd in enumerate(lift):
        cells.append(arms(hnd, C_REST_L))
        if mugf[i] == 0:
            mx, my = MUG_REST
        else:
            mx, my = cx(hnd[0]) + 9, cy(hnd[1]) + 16
        p = [("mugx", mx), ("mugy", my), ("mug", mugf[i])]
        if i == 4:
            p.append(("dodrink", "1"))
        drink_props.append(p)
    put("arm_drink", cells, 8, props=drink_props)
    sip = body("drink")
    put("body_drink", [open_, open_, sip, sip, sip, sip, open_, open_], 8)
    # entering: glides in from the right behind the counter, fading in, and sits down
    ent_b, ent_a = [], []
    for i, dx in enumerate((16, 12, 8, 5, 2, 1, 0)):
        al = min(1.0, 0.35 + i * 0.15)
        rise = 6.0 if i < 5 else (3.0 if i == 5 else 0.0)
        ent_b.append(body(rise=rise, dx=dx, alpha=al))
        ent_a.append(arms(C_HANG_R, C_HANG_L, clip=COUNTER_TOP, rise=rise, dx=dx, alpha=al))
    ent_a[-1] = rest
    put("body_entering", ent_b, 10)
    put("arm_entering", ent_a, 10)
    # exiting: stands up, turns away to the left and fades out
    ex_b, ex_a = [], []
    for i, dx in enumerate((0, -2, -5, -8, -11, -14, -16)):
        al = max(0.0, 1.0 - max(0, i - 2) * 0.22)
        rise = min(6.0, i * 3.0)
        ex_b.append(body(rise=rise, dx=dx, alpha=al))
        ex_a.append(arms(C_HANG_R, C_HANG_L, clip=COUNTER_TOP, rise=rise, dx=dx, alpha=al))
    put("body_exiting", ex_b, 10)
    put("arm_exiting", ex_a, 10)
    # drunk: staggers off to the right, swaying, and fades out
    dr_b, dr_a = [], []
    sway = [(0, 0), (2, 5), (-1, -4), (4, 6), (2, -5), (6, 6), (5, -5), (8, 5), (9, -4),
            (10, 3)]
    for i, (dx, ang) in enumerate(sway):
        al = 1.0 if i < 6 else max(0.0, 1.0 - (i - 5) * 0.24)
        dr_b.append(body("dizzy", rise=5.0, dx=dx, angle=ang, alpha=al))
        dr_a.append(arms((-34, -40 + (i % 2) * 8), (34, -48 + (i % 2) * 10), clip=COUNTER_TOP,
                         rise=5.0, dx=dx, angle=ang, alpha=al))
    put("body_drunk", dr_b, 8)
    put("arm_drunk", dr_a, 8)
    a.seqs.append("default body_stand")
    a.write()
    return a


# ---------------------------------------------------------------- props

def balloon(level):
    """The call balloon, 48 x 32: it hangs at the upper right of the caller's head (the game puts
    it 2 px from the top of the screen; its insertion point sets it 10 px right of the caller's
    middle and 34 px lower, clear of a hint line across the top of the screen), its tail
    pointing down at the head."""
    c = Canvas(48, 32)
    fill = [WHITE, hexc("#FFF4DC"), hexc("#FFD2C8")][level]
    line = hexc("#4A2C1A")
    c.poly([(8, 18), (1, 30), (16, 22)], fill, line=line, shade=False)
    c.ellipse(26, 14, 20.5, 12.5, fill, line=line, light=lambda d, g: d.ellipse(
        [12 * SS, 4 * SS, 26 * SS, 9 * SS], fill=255))
    c.poly([(9, 17), (3, 28), (17, 21), (14, 15)], fill, width=0, shade=False)
    # a little beer mug
    mx = 20 if level else 26
    c.poly([(mx - 5, 7), (mx + 5, 7), (mx + 4, 21), (mx - 4, 21)], hexc("#F2B33D"))
    c.ellipse(mx, 7, 6, 2.5, hexc("#FFF8E8"), width=THIN)
    c.arc(mx + 6, 14, 3, 4, 270, 90, 2.0, outline_of(hexc("#F2B33D")))
    red = hexc("#E2553F")
    for k in range(level):
        x = 33 + k * 7
        c.poly([(x - 2.5, 5), (x + 2.5, 5), (x + 1.2, 16), (x - 1.2, 16)], red, width=THIN)
        c.ellipse(x, 20.5, 2, 2, red, width=THIN)
    if level == 2:
        for (x0, y0, x1, y1) in ((43, 1, 46, 5), (46, 13, 47, 16)):
            c.line([(x0, y0), (x1, y1)], 1.4, red)
    return c.result()


def drunk_sign(phase):
    c = Canvas(76, 30)
    for k in range(4):
        ang = 2 * math.pi * (k / 4.0 + phase / 8.0)
        x, y = 38 + 30 * math.cos(ang), 15 + 9 * math.sin(ang)
        if k % 2 == 0:
            c.poly(star_points(x, y, 6.5, 3, rot=-90 + phase * 9), hexc("#FFD45C"), width=THIN)
        else:
            c.ellipse(x, y, 4, 4, hexc("#BDE8F7"), line=hexc("#2D6A8E"), width=THIN,
                      light=lambda d, g, x=x, y=y: d.ellipse([(x - 3) * SS, (y - 3) * SS,
                                                              (x - 1) * SS, (y - 1) * SS],
                                                             fill=255))
    return c.result()


def cash_pile(kind):
    c = Canvas(40, 28)
    c.dot(20, 25, 17, 3, (0, 0, 0, 60))
    gold = hexc("#F2C43D")
    if kind in (1, 2):
        c.poly([(4, 16), (30, 11), (33, 22), (7, 26)], hexc("#8CCB7A"))
        c.ellipse(19, 18.5, 4.5, 3, hexc("#5BB85B"), width=THIN, shade=False)
    stacks = {0: [(20, 4)], 1: [(28, 3)], 2: [(12, 3), (27, 5)]}[kind]
    for x, n in stacks:
        for i in range(n):
            c.ellipse(x, 22 - i * 3.5, 7, 3, gold, width=THIN)
    if kind == 0:
        c.ellipse(8, 23, 5, 2.5, gold, width=THIN)
    return c.result()


def powerup(code):
    c = Canvas(40, 40)
    base = {"ts": hexc("#7CC6E8"), "hh": hexc("#F2A93B"), "sh": hexc("#BDE8F7"),
            "cp": hexc("#B07A4E")}[code]
    c.ellipse(20, 20, 17, 17, hexc("#FFD45C"), light=lambda d, g: d.ellipse(
        [8 * SS, 7 * SS, 16 * SS, 12 * SS], fill=255))
    c.ellipse(20, 20, 12.5, 12.5, base, width=THIN)
    if code == "ts":      # an hourglass
        c.poly([(13, 11), (27, 11), (21, 20), (27, 29), (13, 29), (19, 20)], WHITE, width=THIN)
        c.poly([(16, 14), (24, 14), (20, 19)], hexc("#F2C43D"), width=0, shade=False)
        c.poly([(15, 28), (25, 28), (20, 24)], hexc("#F2C43D"), width=0, shade=False)
    elif code == "hh":    # two mugs clinking
        for x, tilt in ((14, -3), (26, 3)):
            c.poly([(x - 5 + tilt, 13), (x + 5 + tilt, 13), (x + 4, 28), (x - 4, 28)],
                   hexc("#FFE2A0"), width=THIN)
            c.ellipse(x + tilt, 13, 5.5, 2.5, WHITE, width=1.0, shade=False)
    elif code == "sh":    # soap and bubbles
        c.poly([(11, 20), (25, 17), (28, 25), (14, 28)], hexc("#F48FB8"), width=THIN)
        for x, y, r in ((16, 13, 3.5), (24, 11, 2.5), (27, 16, 2)):
            c.ellipse(x, y, r, r, WHITE, line=hexc("#2D6A8E"), width=1.0, shade=False)
    else:                 # a pill
        c.limb([(13, 26), (27, 14)], 9, WHITE, width=THIN)
        c.limb([(20, 20), (27, 14)], 9, hexc("#6B3E22"), width=THIN)
    return c.result()


def props():
    g = Anim("globos.anim", "chars0", 48, 32, (-10, -34))
    g.head.append("fps 1")
    cells = [g.cell(balloon(k)) for k in range(3)]
    g.seq("default")
    for i in cells:
        g.add(g.img_name(i))
    g.write()
    d = Anim("drunk.anim", "chars0", 76, 30, (38, 15))
    cells = [d.cell(drunk_sign(k)) for k in range(8)]
    d.seq("default", 10, loop=True)
    for i in cells:
        d.add(d.img_name(i))
    d.write()
    # The game lays a pile 20 px right of the mug point and 12 px below it: the insertion point
    # puts the pile beside the mug on the counter, level with its foot.
    m = Anim("cash.anim", "chars0", 40, 28, (24, 34))
    cells = [m.cell(cash_pile(k)) for k in range(3)]
    m.seq("default", 1)
    for i in cells:
        m.add(m.img_name(i))
    m.write()
    for code in ("ts", "hh", "sh", "cp"):
        p = Anim("powerup_%s.anim" % code, "chars0", 40, 40, (20, 20))
        p.seq("default", 1)
        p.add(p.img_name(p.cell(powerup(code))))
        p.write()


def run_job(job):
    kind, arg = job
    if kind == "waitress":
        waitress(arg)
    elif kind == "customer":
        customer(arg)
    else:
        props()


def main(argv):
    """Makes everything, or only the named parts (b_rovia ... p_rovia, customer types, props)."""
    only = argv[1:]
    jobs = [("waitress", k) for k in "bdrp"] + [("customer", n) for n in TYPES] + [("props", "")]
    if only:
        jobs = [j for j in jobs if (j[1] + "_rovia" if j[0] == "waitress" else j[1] or j[0])
                in only]
    else:
        clean_output()
    with multiprocessing.Pool(min(4, os.cpu_count() or 1)) as pool:
        pool.map(run_job, jobs, chunksize=1)


if __name__ == "__main__":
    main(sys.argv)
