#!/usr/bin/env python3
"""Writes the four workplace scene files and the floor-plan notes (qox/content/SCENES.md).

Every position is computed here from one floor plan per workplace, so that the scene files,
the notes the artists draw from and the tutorial's fixed marker points stay in step.
Run from anywhere: python3 qox/content/make/scenes.py
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.normpath(os.path.join(HERE, ".."))

SCREEN_W, SCREEN_H = 640, 480
SPOT_COUNT = 7
START = (193, 416)          # where the waitress appears on every floor

# Rows shared by every workplace: the customers stand behind the serving counter at the top.
CHAR_POS_Y = 150            # customers' feet line (their row y)
CHAR_DEPTH = 0              # customers' z (arms +2, held mug +1/+3, drunk sign +4)
SPOT_TOP, SPOT_BOTTOM = 190, 260   # the spot rectangles on the floor in front of the counter

# z orders of the scenery
Z_WALL, Z_FLOOR, Z_COUNTER, Z_MACHINE, Z_WASHER, Z_TABLE, Z_MUG = -10, -20, 1, 10, 30, 40, 45
DEPTH_FRONT, DEPTH_FLOOR = 100, 110   # the waitress's z in the walk areas

# Hand points of the waitress relative to her feet, by heading (north, east, south, west).
HAND = {"n": (0, -100), "e": (45, -104), "s": (0, -100), "w": (-45, -104)}
FACE_FROM_SIDE = {"n": "s", "e": "w", "s": "n", "w": "e"}   # side she stands on -> facing


def rect_centre(r):
    return ((r[0] + r[2]) // 2, (r[1] + r[3]) // 2)


class Floor:
    """One workplace: the objects in screen pixels, mirrored when asked."""

    def __init__(self, name, archive, mirror):
        self.name, self.archive, self.mirror = name, archive, mirror
        self.walk = []       # (left, top, right, bottom, depth)
        self.objects = []    # dicts written as scene lines, see emit
        self.notes = []

    def mx(self, x):
        return SCREEN_W - x if self.mirror else x

    def mrect(self, l, t, r, b):
        if not self.mirror:
            return (l, t, r, b)
        return (SCREEN_W - r, t, SCREEN_W - l, b)

    def mside(self, side):
        if not self.mirror:
            return side
        return {"e": "w", "w": "e"}.get(side, side)

    def walkarea(self, l, t, r, b, depth):
        self.walk.append(self.mrect(l, t, r, b) + (depth,))

    def machine(self, kind, drink, body, hand, side, label):
        """A tap, coffee machine or washer: body is the sprite's footprint (l, t, r, b) before
        mirroring; hand is where her hand meets it; side is the side she stands on."""
        side = self.mside(side)
        bx = self.mrect(*body)
        hx, hy = self.mx(hand[0]), hand[1]
        face = FACE_FROM_SIDE[side]
        ox, oy = HAND[face]
        stand = (hx - ox, hy - oy)
        rect = (stand[0] - 20, stand[1] - 20, stand[0] + 20, stand[1] + 20)
        self.objects.append(dict(kind=kind, drink=drink, body=bx, hand=(hx, hy), side=side,
                                 stand=stand, rect=rect, label=label))

    def coaster(self, x, y, mug, label):
        x = self.mx(x)
        stand = (x, y + 104 - 4)   # facing north, hand 100 above the feet
        self.objects.append(dict(kind="glassspot", x=x, y=y, stand=stand, mug=mug, label=label))

    def scenery(self, image, body, z, label):
        self.objects.append(dict(kind="image", image=image, body=self.mrect(*body), z=z, label=label))


def disco_like(name, archive, mirror, beer_taps, coffee_machines, spare_coaster=False):
    """The standard floor: serving counter with the customers at the top, the washer on one
    wall with the beer table below it, the coffee table on the other side."""
    f = Floor(name, archive, mirror)
    # Walk areas: the strip in front of the counter, the main floor, and the two bays in front
    # of the side tables.
    f.walkarea(20, 200, 620, 260, DEPTH_FRONT)
    f.walkarea(150, 260, 520, 430, DEPTH_FLOOR)
    f.walkarea(20, 380, 150, 430, DEPTH_FLOOR)
    f.walkarea(520, 345, 620, 430, DEPTH_FLOOR)
    f.scenery("%s_counter" % name, (0, 120, 640, 200), Z_COUNTER, "serving counter (hides the customers below their row)")
    f.scenery("%s_table_beer" % name, (30, 285, 150, 375), Z_TABLE, "beer table (top at y 290-312, the mugs stand at y 302)")
    f.scenery("%s_table_coffee" % name, (520, 248, 630, 340), Z_TABLE, "coffee table (top at y 252-272, the cups stand at y 262)")
    f.machine("washer", None, (35, 205, 125, 280), (110, 241), "e", "glass washer on the wall, basin around the hand point")
    for i, x in enumerate(beer_taps):
        f.machine("filler", "beer", (x - 25, 115, x + 20, 200), (x, 172), "s", "beer tap %d on the counter, nozzle at the hand point" % (i + 1))
    for i, (x, y) in enumerate(coffee_machines):
        f.machine("filler", "coffee", (x - 25, 105, x + 45, 195), (x, y), "w", "coffee machine %d, spout at the hand point" % (i + 1))
    # Five beer glasses, one of them at the near end of the coffee table: a day's drinks are served in as many
    # glasses as there are, and with fewer an easy day's customers sit with empty hands while the
    # glasses are out. The disco, where the tutorial puts a glass down on the free coaster at the
    # end of the beer table, keeps that one free (and four glasses).
    for x in (55, 80, 105, 130):
        f.coaster(x, 302, None if x == 55 and spare_coaster else "beer", "beer table coaster")
    for x in (545, 575, 605):
        f.coaster(x, 262, "beer" if x == 545 else "coffee", "coffee table coaster")
    return f


def floors():
    # Taps and coffee machines stand on the counter between the customers' columns (91 px wide,
    # mugs put down in their middles at x = 45 + 91 i): one in front of a column's middle would
    # hide that customer's drink, money and any power-up behind it.
    bar = disco_like("bar", "scene0", True, beer_taps=(290, 350), coffee_machines=[(545, 178)])
    disco = disco_like("disco", "scene1", False, beer_taps=(290,), coffee_machines=[(545, 178)], spare_coaster=True)
    rest = disco_like("restaurant", "scene2", False, beer_taps=(276,), coffee_machines=[(545, 178), (445, 178)])
    playa = disco_like("playa", "scene3", True, beer_taps=(279, 370), coffee_machines=[(545, 178)])
    return [bar, disco, rest, playa]


def scene_text(f):
    n = f.name
    out = ["# %s: generated by qox/content/make/scenes.py; edit the script, not this file." % n, ""]
    out += ["soundtrack st_%s" % n, ""]
    out += ["# Walls and floor"]
    if n == "disco":
        out += ["background disco_floor %d" % Z_FLOOR]   # dance-floor tiles from y 200 down
        out += ["image disco_back", "sprite disco_back 0 0 %d" % Z_WALL]
    else:
        out += ["image %s_back" % n, "sprite %s_back 0 0 %d" % (n, Z_WALL)]
    out += ["", "# Customers' row and spots"]
    out += ["charposy %d" % CHAR_POS_Y, "chardepth %d" % CHAR_DEPTH, "charspots %d %d" % (SPOT_TOP, SPOT_BOTTOM)]
    out += ["", "# Furniture (insertion point at the bottom centre)"]
    for o in f.objects:
        if o["kind"] == "image":
            l, t, r, b = o["body"]
            out += ["image %s" % o["image"], "inspos center bottom %s" % o["image"],
                    "sprite %s %d %d %d" % (o["image"], (l + r) // 2, b, o["z"])]
    out += ["", "# Taps, coffee machines and the washer (animations with a highlight sequence)"]
    anims = {}
    for o in f.objects:
        if o["kind"] in ("filler", "washer"):
            a = "%s_%s.anim" % (n, {"beer": "tap", "coffee": "coffee", None: "washer"}[o["drink"]])
            o["anim"] = a
            if a not in anims:
                anims[a] = 0
                out += ["animation %s" % a]
    counts = {}
    for o in f.objects:
        if o["kind"] in ("filler", "washer"):
            base = o["anim"][len(n) + 1:-5]
            counts[base] = counts.get(base, 0) + 1
            o["sprite"] = "%s%d" % (base, counts[base])
            l, t, r, b = o["body"]
            z = Z_WASHER if o["kind"] == "washer" else Z_MACHINE
            out += ["animsprite %s %d %d %d %s" % (o["anim"], (l + r) // 2, b, z, o["sprite"])]
            l, t, r, b = o["rect"]
            if o["kind"] == "filler":
                out += ["actionspot filler %s %d %d %d %d %d 0 0 %s %s" % (o["side"], l, t, r, b, o["hand"][0], o["drink"], o["sprite"])]
            else:
                out += ["actionspot washer %s %d %d %d %d %s" % (o["side"], l, t, r, b, o["sprite"])]
    out += ["", "# Coasters: point, z, where she stands, facing, mug"]
    for o in f.objects:
        if o["kind"] == "glassspot":
            sx, sy = o["stand"]
            out += ["actionspot glassspot %d %d %d %d %d n%s" % (o["x"], o["y"], Z_MUG, sx, sy, (" " + o["mug"]) if o["mug"] else "")]
    out += ["", "# Where the waitress walks (left top right bottom depth)"]
    for w in f.walk:
        out += ["walkarea %d %d %d %d %d" % w]
    out += ["", "# The arrow keys keep her on the line in front of the counter"]
    out += ["preferred y %d ew %d %d %d %d" % (SPOT_BOTTOM - 10, 20, SPOT_BOTTOM - 25, 620, SPOT_BOTTOM + 5)]
    if n == "playa":
        out += ["", "# A gull crossing the sky"]
        out += ["animation playa_gull.anim", "path gull"]
        for x in range(-40, 700, 60):
            out += ["waypoint %d %d" % (x, 40 + (x // 60 % 2) * 6)]
        out += ["pathsprite playa_gull.anim gull -5 4 0"]
    return "\n".join(out) + "\n"


def plan_text(fs):
    out = ["# Scene floor plans", "",
           "Generated by `qox/content/make/scenes.py` together with the scene files",
           "(`qox/content/data/scene0..3/<scene>.scene`); change the script, not this file.",
           "All positions are in the 640 x 480 screen; x to the right, y down. The art for each",
           "name below is drawn to these plans by the content scripts.", "",
           "## Shared by every workplace", "",
           "- The customers stand in a row behind the serving counter: feet line (row y) %d, z %d;"
           " seven spots of %d px (spot i covers x %d i .. %d (i + 1)), the waitress serves spot i"
           " standing at (%d i + 45, %d)." % (CHAR_POS_Y, CHAR_DEPTH, SCREEN_W // SPOT_COUNT, SCREEN_W // SPOT_COUNT,
                                            SCREEN_W // SPOT_COUNT, SCREEN_W // SPOT_COUNT, SPOT_BOTTOM - 10),
           "- A mug on the counter in front of a customer stands with its bottom centre at y %d, z 3:"
           " the counter's top surface must show there; the customers' mug placement property should"
           " give z 3 as well." % (CHAR_POS_Y + 25),
           "- The serving counter image `<scene>_counter` is drawn at z %d over the customers (z %d) and"
           " under their arms (z %d): it hides their legs. Counter top surface y 140-180, front to y 200." % (Z_COUNTER, CHAR_DEPTH, CHAR_DEPTH + 2),
           "- The wall `<scene>_back` is one 640 x 480 picture at z %d (the disco has its wall"
           " `disco_back` over y 0-200 and dance-floor tiles `disco_floor1`, `disco_floor2`, ... (PNG, square,"
           " e.g. 32 x 32) laid from y 200 down at z %d)." % (Z_WALL, Z_FLOOR),
           "- Furniture images are placed by their bottom centre (the scene sets the insertion point);"
           " the taps, coffee machines and washer are animations whose frames have their insertion point"
           " at the bottom centre of the object, with a default sequence and a `highlight` sequence"
           " (a glow or outline) and transparent pixels around the object (clicks test the pixels).",
           "- Every animation names its default sequence with a `default` line: without one the first"
           " sequence of the engine's table is taken, which may be `highlight`.",
           "- The waitress starts at (%d, %d); her hand is about 100 px above her feet facing north/south"
           " and 104 px above and 45 px to the side facing east/west." % START,
           "- Music: `st_<scene>` (looped).",
           "- Customer tables `chars_<scene>_0` (one per workplace) name the types of CHARACTERS.md.", ""]
    for f in fs:
        out += ["## %s (%s, %s)" % (f.name, f.archive, "mirrored plan" if f.mirror else "standard plan"), ""]
        out += ["| object | name | footprint (l, t, r, b) or point | z | she stands at, facing |", "|---|---|---|---|---|"]
        for o in f.objects:
            if o["kind"] == "image":
                out += ["| %s | `%s` | %s | %d | - |" % (o["label"], o["image"], o["body"], o["z"])]
            elif o["kind"] in ("filler", "washer"):
                out += ["| %s | `%s` (sprite %s) | %s, hand at %s | %d | %s, facing %s |" % (
                    o["label"], o["anim"], o["sprite"], o["body"], o["hand"],
                    Z_WASHER if o["kind"] == "washer" else Z_MACHINE, o["stand"], FACE_FROM_SIDE[o["side"]])]
            else:
                out += ["| %s | coaster (`posavasos0/1.anim`) | (%d, %d) %s | %d | %s, facing n |" % (
                    o["label"], o["x"], o["y"], ("with a " + o["mug"]) if o["mug"] else "free", Z_MUG, o["stand"])]
        out += ["", "Walk areas (l, t, r, b, depth): " + "; ".join(str(w) for w in f.walk) + ".", ""]
        if f.name == "playa":
            out += ["A gull (`playa_gull.anim`, z -5) hops along the sky at y 40-46, 4 hops a second.", ""]
    return "\n".join(out)


# Customer tables: type, weight, tags. Types are those of CHARACTERS.md; look-alikes share a tag
# (never in the bar together). Every table keeps more than seven types that can be present at
# once, so all seven spots stay usable.
CUSTOMERS = {
    "bar": [("abuelo", 3, "old"), ("senora", 2, "old"), ("obrero", 3, ""), ("pescador", 3, ""),
            ("ejecutivo", 2, ""), ("rockero", 2, "hair"), ("punki", 1, "hair"), ("chica", 1, ""),
            ("preso", 1, ""), ("turista", 1, "")],
    "disco": [("preso", 2, ""), ("punki", 3, "hair"), ("rockero", 3, "hair"), ("chica", 3, ""),
              ("ejecutivo", 2, ""), ("obrero", 1, ""), ("pescador", 1, ""), ("senora", 1, ""),
              ("turista", 1, "")],
    "restaurant": [("abuelo", 2, "old"), ("senora", 3, "old"), ("ejecutivo", 3, ""), ("turista", 2, "hat"),
                   ("chef", 2, "hat"), ("chica", 2, ""), ("pescador", 1, ""), ("obrero", 1, ""),
                   ("rockero", 1, ""), ("preso", 1, "")],
    "playa": [("banista", 3, ""), ("turista", 3, "hat"), ("chef", 1, "hat"), ("chica", 3, ""),
              ("pescador", 2, ""), ("rockero", 1, ""), ("punki", 1, ""), ("ejecutivo", 1, ""),
              ("preso", 1, "")],
}


def customer_table(name):
    out = ["# Customers of the %s: type weight [tags]; generated by qox/content/make/scenes.py" % name]
    for t, w, tags in CUSTOMERS[name]:
        out.append(("%s %d %s" % (t, w, tags)).rstrip())
    return "\n".join(out) + "\n"


def main():
    fs = floors()
    for f in fs:
        with open(os.path.join(CONTENT, "data", f.archive, "chars_%s_0" % f.name), "w") as fh:
            fh.write(customer_table(f.name))
    for f in fs:
        folder = os.path.join(CONTENT, "data", f.archive)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, f.name + ".scene"), "w") as fh:
            fh.write(scene_text(f))
    with open(os.path.join(CONTENT, "SCENES.md"), "w") as fh:
        fh.write(plan_text(fs))


if __name__ == "__main__":
    main()
