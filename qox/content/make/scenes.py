#!/usr/bin/env python3
"""Writes the four workplace scene files and the floor-plan notes (qox/content/SCENES.md).

Every position is computed here from one floor plan per workplace, so that the scene files, the
notes the artists draw from and the scenery pictures (make/scenery.py reads the plan from here)
stay in step.
Run from anywhere: python3 qox/content/make/scenes.py
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.normpath(os.path.join(HERE, ".."))

SCREEN_W, SCREEN_H = 640, 480
START = (193, 416)          # where the waitress appears on every floor

# The customers: the game's seven spots, columns of a seventh of the screen (91 px) on the floor
# in front of the counter; the customers sit behind the counter 90 px apart from x 45, so they
# drift left of their columns' middles (the last one by 6 px).
SPOT_COUNT = 7
SPOT_W = SCREEN_W // SPOT_COUNT
CUSTOMER_X = [45 + 90 * i for i in range(SPOT_COUNT)]
CHAR_POS_Y = 125            # customers' row y: their mugs stand 25 px below it, on the counter
CHAR_DEPTH = 0              # customers' z (arms +2, held mug +1/+3, drunk sign +4)
SPOT_TOP, SPOT_BOTTOM = 190, 260   # the spot rectangles on the floor in front of the counter
SERVE_Y = SPOT_BOTTOM - 10  # where she stands to serve a customer, facing north

# The serving counter: the customers' pictures end 13 px below their row (the counter's back
# edge, at their chests); their hands rest on its top round a served mug, which stands on it 25 px
# below the row.
COUNTER_BACK = CHAR_POS_Y + 13
COUNTER_FRONT = 204         # the bottom of its front panel: the floor starts here
MUG_Y = CHAR_POS_Y + 25

# The service row: cabinets standing on the floor below the aisle, with the glasses and cups on
# coasters, the washers' basins, the beer taps and the coffee machines on their tops, all worked
# facing north from one line. Gaps between the cabinets lead from the aisle to their fronts.
STATION_HAND_Y = 246        # her hands at the taps, the basins and the coasters
STAND_Y = STATION_HAND_Y + 100
STATION_BASE_Y = 304        # the cabinets' feet on the floor (the bottom of their pictures)
CABINET_H = 70              # a cabinet's picture: the top surface, then the front down to its feet
CABINET_TOP = STATION_BASE_Y - CABINET_H

GAP_MIN = 30                # the narrowest gap she walks through

# z orders: the wall and the counter behind the customers; the service row between the waitress
# behind it (in the aisle) and in front of it; the coasters' mugs above their cabinet.
Z_FLOOR, Z_WALL, Z_COUNTER = -20, -10, -2
Z_TABLE, Z_UNIT, Z_MUG = 103, 104, 106
Z_ON_COUNTER = 5            # a tap or coffee machine standing on the counter: over the counter and
                            # the customers' mugs and money, under the waitress in the aisle
DEPTH_BACK, DEPTH_FRONT = 100, 110   # the waitress's z behind and in front of the service row

# Hand points of the waitress relative to her feet, by heading (north, east, south, west).
HAND = {"n": (0, -100), "e": (45, -104), "s": (0, -100), "w": (-45, -104)}
FACE_FROM_SIDE = {"n": "s", "e": "w", "s": "n", "w": "e"}   # side she stands on -> facing

# Sizes of the taps', coffee machines' and washers' pictures (width, height) and the point her
# hand meets in each, from the picture's top-left corner.
TAP_SIZE, TAP_HAND = (36, 42), (18, 34)
COFFEE_SIZE, COFFEE_HAND = (46, 44), (23, 36)
WASHER_SIZE, WASHER_HAND = (60, 36), (30, 24)
COASTER_STEP = 24           # coasters stand this far apart, 16 px in from a cabinet's ends

# The disco, where the tutorial is played, is laid out round the points its arrow shows: the
# beer tap and the coffee machine stand on the serving counter, worked from the aisle; the washer
# is at the far left with a low shelf of beer glasses in front of it, the coffee cups on a cabinet
# at the far right.
COUNTER_STAND_Y = 258       # where she stands in the aisle to work a thing on the counter
SHELF_TOP, SHELF_H = 293, 36   # the glass shelf's top edge and its height
Z_SHELF = 105               # the shelf in front of its cabinet; its coasters' mugs at Z_SHELF + 3


class Floor:
    """One workplace: the objects in screen pixels, mirrored when asked."""

    def __init__(self, name, archive, mirror):
        self.name, self.archive, self.mirror = name, archive, mirror
        self.walk = []       # (left, top, right, bottom, depth)
        self.objects = []    # dicts written as scene lines, see scene_text

    def mx(self, x):
        return SCREEN_W - x if self.mirror else x

    def mrect(self, l, t, r, b):
        if not self.mirror:
            return (l, t, r, b)
        return (SCREEN_W - r, t, SCREEN_W - l, b)

    def walkarea(self, l, t, r, b, depth):
        self.walk.append(self.mrect(l, t, r, b) + (depth,))

    def unit(self, kind, x, label, hand_y=STATION_HAND_Y, stand_y=STAND_Y, z=Z_UNIT):
        """A tap, coffee machine or washer basin, its hand point at (x, hand_y) (x before
        mirroring), worked facing north from (x, stand_y)."""
        size, hand = {"tap": (TAP_SIZE, TAP_HAND), "coffee": (COFFEE_SIZE, COFFEE_HAND),
                      "washer": (WASHER_SIZE, WASHER_HAND)}[kind]
        hx = self.mx(x)
        left, top = hx - hand[0], hand_y - hand[1]
        stand = (hx, stand_y)
        self.objects.append(dict(kind="washer" if kind == "washer" else "filler",
                                 drink={"tap": "beer", "coffee": "coffee"}.get(kind),
                                 body=(left, top, left + size[0], top + size[1]), hand=(hx, hand_y),
                                 side="s", stand=stand, rect=(hx - 20, stand_y - 20, hx + 20, stand_y + 20),
                                 label=label, z=z))

    def counter_unit(self, kind, x, bottom, label):
        """A tap or coffee machine standing on the serving counter with its bottom at y bottom,
        worked facing north from the aisle."""
        size, hand = {"tap": (TAP_SIZE, TAP_HAND), "coffee": (COFFEE_SIZE, COFFEE_HAND)}[kind]
        self.unit(kind, x, label, hand_y=bottom - size[1] + hand[1], stand_y=COUNTER_STAND_Y, z=Z_ON_COUNTER)

    def cabinet(self, image, l, r, label, top=CABINET_TOP):
        """A cabinet of the service row over x l..r (before mirroring), its top edge at y top."""
        self.objects.append(dict(kind="image", shape="cabinet", image=image,
                                 body=self.mrect(l, top, r, top + CABINET_H), z=Z_TABLE, label=label))

    def shelf(self, image, l, r, label):
        """A low glass shelf over x l..r (before mirroring), standing in front of a cabinet."""
        self.objects.append(dict(kind="image", shape="shelf", image=image,
                                 body=self.mrect(l, SHELF_TOP, r, SHELF_TOP + SHELF_H), z=Z_SHELF, label=label))

    def coasters(self, x0, mugs, label, y=STATION_HAND_Y, z=Z_MUG):
        """Coasters at height y from x0 (before mirroring) every COASTER_STEP px, one per entry of
        mugs ("beer", "coffee" or None for a free coaster), worked facing north from 100 px below."""
        for i, mug in enumerate(mugs):
            x = self.mx(x0 + i * COASTER_STEP)
            self.objects.append(dict(kind="glassspot", x=x, y=y, stand=(x, y + 100), mug=mug, z=z, label=label))


# The parts of a cabinet, left to right: ("tap" | "coffee" | "washer") or a list of coaster mugs.
PART_W = {"tap": 48, "coffee": 54, "washer": 58}


def floor(name, archive, mirror, cabinets):
    """The floor every workplace shares: the counter with the customers at the top, the aisle in
    front of it where she serves, and the service row below the aisle: cabinets (lists of
    parts, left to right before mirroring) laid from x 24 with the gaps between them even."""
    f = Floor(name, archive, mirror)
    widths = [sum(PART_W[p] if isinstance(p, str) else COASTER_STEP * len(p) + 8 for p in c) for c in cabinets]
    gap = (SCREEN_W - 48 - sum(widths)) // (len(cabinets) - 1)
    assert gap >= GAP_MIN, (name, gap)
    f.walkarea(20, COUNTER_FRONT, 620, 262, DEPTH_BACK)
    f.walkarea(20, STATION_BASE_Y, 620, 430, DEPTH_FRONT)
    x = 24
    for k, (parts, w) in enumerate(zip(cabinets, widths)):
        f.cabinet("%s_cabinet%d" % (name, w), x, x + w, "cabinet")
        px = x
        for p in parts:
            if isinstance(p, str):
                f.unit(p, px + PART_W[p] // 2, {"tap": "beer tap", "coffee": "coffee machine",
                                                 "washer": "washer basin"}[p])
                px += PART_W[p]
            else:
                f.coasters(px + 16, p, "coaster")
                px += COASTER_STEP * len(p) + 8
        if k + 1 < len(cabinets):
            f.walkarea(x + w, 262, x + w + gap, STATION_BASE_Y, DEPTH_BACK)
        x += w + gap
    return f


def disco_floor():
    """The disco: the things the tutorial's arrow shows stand where it points (the washer's left
    edge at x 52 beside (50, 240); the first beer glass 3 px right of (70, 295) with its coaster by
    (65, 305); the beer tap's right edge by (320, 175) and the coffee machine's by (600, 180), both
    on the counter; the last coffee cup's right edge by (590, 260))."""
    f = Floor("disco", "scene1", False)
    f.cabinet("disco_cabinet76", 44, 120, "cabinet")
    f.unit("washer", 82, "washer basin")
    f.shelf("disco_shelf130", 70, 200, "glass shelf")
    f.coasters(84, ["beer"] * 4 + [None], "coaster", y=SHELF_TOP + 12, z=Z_SHELF + 3)
    f.counter_unit("tap", 296, 198, "beer tap")
    f.counter_unit("coffee", 567, 200, "coffee machine")
    # In the middle: more glasses beside the second tap and the second washer, so that a day's
    # rounds do not all lead to the far corner.
    f.cabinet("disco_cabinet186", 266, 452, "cabinet")
    f.coasters(282, ["beer"] * 3, "coaster")
    f.unit("tap", 370, "beer tap")
    f.unit("washer", 423, "washer basin")
    cups_top = 262
    f.cabinet("disco_cabinet80", 511, 591, "cabinet", top=cups_top)
    f.coasters(527, ["coffee"] * 3, "coaster", y=cups_top + 12)
    # The aisle; the front of the floor below the shelf and the cups; in front of the middle
    # cabinet; the gaps on either side of it up to the aisle.
    f.walkarea(20, COUNTER_FRONT, 620, 262, DEPTH_BACK)
    f.walkarea(20, cups_top + CABINET_H, 620, 430, DEPTH_FRONT)
    f.walkarea(200, STATION_BASE_Y, 511, cups_top + CABINET_H, DEPTH_FRONT)
    f.walkarea(200, 262, 266, STATION_BASE_Y, DEPTH_BACK)
    f.walkarea(452, 262, 511, STATION_BASE_Y, DEPTH_BACK)
    return f


def floors():
    # Two work places of a washer and a tap (or a coffee machine) near the middle, the glasses
    # and the cups at the ends.
    beer, cups = ["beer"] * 5, ["coffee"] * 3
    bar = floor("bar", "scene0", True, [[beer], ["washer", "tap"], ["tap", "washer"], ["coffee", cups]])
    disco = disco_floor()
    rest = floor("restaurant", "scene2", False, [[beer], ["washer", "tap"], ["coffee", "washer"],
                                                 ["coffee", cups]])
    playa = floor("playa", "scene3", True, [[beer], ["washer", "tap"], ["tap", "washer"], ["coffee", cups]])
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
    out += ["", "# The serving counter, behind the customers (their pictures end at its back edge)"]
    out += ["image %s_counter" % n, "inspos center bottom %s_counter" % n,
            "sprite %s_counter %d %d %d" % (n, SCREEN_W // 2, COUNTER_FRONT, Z_COUNTER)]
    out += ["", "# Customers' row and spots"]
    out += ["charposy %d" % CHAR_POS_Y, "chardepth %d" % CHAR_DEPTH,
            "charspots %d %d" % (SPOT_TOP, SPOT_BOTTOM)]
    out += ["", "# The service row's cabinets and shelves (insertion point at the bottom centre)"]
    loaded = set()
    for o in f.objects:
        if o["kind"] == "image":
            l, t, r, b = o["body"]
            if o["image"] not in loaded:
                loaded.add(o["image"])
                out += ["image %s" % o["image"], "inspos center bottom %s" % o["image"]]
            out += ["sprite %s %d %d %d" % (o["image"], (l + r) // 2, b, o["z"])]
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
            out += ["animsprite %s %d %d %d %s" % (o["anim"], (l + r) // 2, b, o["z"], o["sprite"])]
            l, t, r, b = o["rect"]
            if o["kind"] == "filler":
                out += ["actionspot filler %s %d %d %d %d %d 0 0 %s %s" % (o["side"], l, t, r, b, o["hand"][0], o["drink"], o["sprite"])]
            else:
                out += ["actionspot washer %s %d %d %d %d %s" % (o["side"], l, t, r, b, o["sprite"])]
    out += ["", "# Coasters: point, z, where she stands, facing, mug"]
    for o in f.objects:
        if o["kind"] == "glassspot":
            sx, sy = o["stand"]
            out += ["actionspot glassspot %d %d %d %d %d n%s" % (o["x"], o["y"], o["z"], sx, sy, (" " + o["mug"]) if o["mug"] else "")]
    out += ["", "# Where the waitress walks (left top right bottom depth)"]
    for w in f.walk:
        out += ["walkarea %d %d %d %d %d" % w]
    out += ["", "# The arrow keys keep her on the line in front of the counter"]
    out += ["preferred y %d ew %d %d %d %d" % (SERVE_Y, 20, SERVE_Y - 15, 620, SERVE_Y + 12)]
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
           "- The customers sit in a row behind the serving counter: row y %d, z %d; the game's %d"
           " spots of %d px (spot i covers x %d i .. %d (i + 1)), the waitress serves spot i standing at"
           " (%d i + %d, %d); the customers sit 90 px apart at x %s. Their heads are centred about"
           " 46 px above the row line (y 79), under the call balloon that hangs at the upper right"
           " of the head (y 36-68) and the drunk sign's stars (centred on y 50)." % (
               CHAR_POS_Y, CHAR_DEPTH, SPOT_COUNT, SPOT_W, SPOT_W, SPOT_W, SPOT_W, SPOT_W // 2, SERVE_Y,
               ", ".join(str(x) for x in CUSTOMER_X)),
           "- The serving counter `<scene>_counter` (640 x %d, its bottom at y %d) is drawn at z %d,"
           " behind the customers: their pictures end at its back edge (y %d), at their chests; their"
           " hands rest on its top round a served mug, which stands on it with its bottom at y %d, and"
           " the money they leave lies beside it. Nothing is drawn over the customers (a test over the"
           " scene files checks it); only in the disco a beer tap and the coffee machine stand on the"
           " counter's front part (z %d), below the customers' mugs." % (
               COUNTER_FRONT - COUNTER_BACK, COUNTER_FRONT, Z_COUNTER, COUNTER_BACK, MUG_Y, Z_ON_COUNTER),
           "- The aisle in front of the counter (y %d-262) is where she serves; below it the service"
           " row's cabinets `<scene>_cabinet<width>` (%d px high, their feet at y %d) hold the glasses"
           " and cups on coasters, the washers' basins, the taps and the coffee machines, each worked"
           " facing north from y %d with her hands at y %d; at least %d px wide gaps between the"
           " cabinets lead from the aisle to their fronts. She walks behind the row at z %d and in front"
           " of it at z %d; the row is drawn at z %d-%d between." % (
               COUNTER_FRONT, CABINET_H, STATION_BASE_Y, STAND_Y, STATION_HAND_Y, GAP_MIN, DEPTH_BACK,
               DEPTH_FRONT, Z_TABLE, Z_MUG),
           "- The wall `<scene>_back` is one 640 x 480 picture at z %d (the disco has its wall"
           " `disco_back` over y 0-200 and dance-floor tiles `disco_floor1`, `disco_floor2`, ... (PNG, square,"
           " e.g. 32 x 32) laid from y 200 down at z %d)." % (Z_WALL, Z_FLOOR),
           "- Cabinets are placed by their bottom centre (the scene sets the insertion point); the taps,"
           " coffee machines and washer basins are animations whose frames have their insertion point at"
           " the bottom centre, with a default sequence and a `highlight` sequence (a glow or outline) and"
           " transparent pixels around the object (clicks test the pixels). Sizes: tap %s, coffee"
           " machine %s, washer basin %s, hand points from their top-left corners %s, %s, %s; coasters"
           " stand every %d px, %d px below a cabinet's top edge. The tutorial, played in the disco,"
           " points its arrow at fixed points, which the disco's floor is laid out round." % (
               TAP_SIZE, COFFEE_SIZE, WASHER_SIZE, TAP_HAND, COFFEE_HAND, WASHER_HAND, COASTER_STEP,
               STATION_HAND_Y - CABINET_TOP),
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
                    o["label"], o.get("anim", ""), o.get("sprite", ""), o["body"], o["hand"],
                    o["z"], o["stand"], FACE_FROM_SIDE[o["side"]])]
            else:
                out += ["| %s | coaster (`posavasos0/1.anim`) | (%d, %d) %s | %d | %s, facing n |" % (
                    o["label"], o["x"], o["y"], ("with a " + o["mug"]) if o["mug"] else "free", o["z"], o["stand"])]
        out += ["", "Walk areas (l, t, r, b, depth): " + "; ".join(str(w) for w in f.walk) + ".", ""]
        if f.name == "disco":
            out += ["The tutorial's arrow (its tip at the point) shows: the beer glasses from (70, 295), the"
                    " coaster to put one on from (65, 305), the tap from (320, 175), the washer from (50, 240),"
                    " the coffee cups from (590, 260), the coffee machine from (600, 180); its guest sits at"
                    " spot 3 (x 315): its head from (340, 80) and (300, 80), its mug from (320, 120), its money"
                    " from (300, 140).", ""]
        if f.name == "playa":
            out += ["A gull (`playa_gull.anim`, z -5) hops along the sky at y 40-46, 4 hops a second.", ""]
    return "\n".join(out)


# Customer tables: type, weight, tags. Types are those of CHARACTERS.md; look-alikes share a tag
# (never in the bar together). Every table keeps more types that can be present at once than
# there are spots, so all of them stay usable.
CUSTOMERS = {
    "bar": [("abuelo", 3, "old"), ("senora", 2, "old"), ("obrero", 3, ""), ("pescador", 3, ""),
            ("ejecutivo", 2, ""), ("rockero", 2, "hair"), ("punki", 1, "hair"), ("chica", 1, ""),
            ("preso", 1, ""), ("turista", 1, ""), ("chef", 1, "")],
    "disco": [("preso", 2, ""), ("punki", 3, "hair"), ("rockero", 3, "hair"), ("chica", 3, ""),
              ("ejecutivo", 2, ""), ("obrero", 1, ""), ("pescador", 1, ""), ("senora", 1, ""),
              ("turista", 1, ""), ("banista", 1, "")],
    "restaurant": [("abuelo", 2, "old"), ("senora", 3, "old"), ("ejecutivo", 3, ""), ("turista", 2, "hat"),
                   ("chef", 2, "hat"), ("chica", 2, ""), ("pescador", 1, ""), ("obrero", 1, ""),
                   ("rockero", 1, ""), ("preso", 1, ""), ("punki", 1, "")],
    "playa": [("banista", 3, ""), ("turista", 3, "hat"), ("chef", 1, "hat"), ("chica", 3, ""),
              ("pescador", 2, ""), ("rockero", 1, ""), ("punki", 1, ""), ("ejecutivo", 1, ""),
              ("preso", 1, ""), ("obrero", 1, "")],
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
