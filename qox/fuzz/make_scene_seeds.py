#!/usr/bin/env python3
"""Writes the seed corpus of scene_fuzz: the workplace scenes and small broken variants."""
import glob
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "scene_fuzz")
DATA = os.path.join(HERE, "..", "content", "data")

SMALL = """# a tiny floor
image back
sprite back 0 0 0 wall
animation tap.anim
animsprite tap.anim 100 100 10 tap1
charposy 150
charspots 190 260
chardepth 0
walkarea 0 200 640 430 100
actionspot filler s 80 250 120 290 100 0 0 beer tap1
actionspot washer e 200 250 240 290 tap1
actionspot glassspot 300 300 45 300 400 n coffee
preferred y 250 ew 0 235 640 265
path p
waypoint 10 10
waypoint 20 20
pathsprite tap.anim p 5 2.5 1
"""

VARIANTS = {
    "no_charspots": SMALL.replace("charspots 190 260\n", ""),
    "charspots_more_words": SMALL.replace("charspots 190 260\n", "charspots 190 260 8 wide\n"),
    "no_actionspot": "".join(line for line in SMALL.splitlines(True) if not line.startswith("actionspot")),
    "split_areas": SMALL.replace("walkarea 0 200 640 430 100", "walkarea 0 200 300 430 100\nwalkarea 320 200 640 430 100"),
    "start_outside": SMALL.replace("walkarea 0 200 640 430 100", "walkarea 0 200 640 400 100"),
    "filler_no_sprite": SMALL.replace(" beer tap1", " beer"),
    "short_actionspot": SMALL.replace("n coffee", ""),
    "waypoint_first": "waypoint 1 2\n" + SMALL,
    "unknown": SMALL + "dance 1 2\n",
    "lowest_charspots": SMALL.replace("charspots 190 260", "charspots -2147483648 -2147483648"),
    "huge_actionspot": SMALL.replace("200 250 240 290 tap1", "290 250 2147483647 2147483647 tap1"),
    "inspos_words": SMALL + "inspos center bottom back\ninspos Right 3 back\nclone back copy\nhflip copy\n",
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for path in sorted(glob.glob(os.path.join(DATA, "scene*", "*.scene"))):
        with open(path) as src, open(os.path.join(OUT, os.path.basename(path)), "w") as dst:
            dst.write(src.read())
    with open(os.path.join(OUT, "small"), "w") as fh:
        fh.write(SMALL)
    for name, text in VARIANTS.items():
        with open(os.path.join(OUT, name), "w") as fh:
            fh.write(text)


if __name__ == "__main__":
    main()
