#!/usr/bin/env python3
"""Writes the seed corpus of chars_fuzz: the workplace customer tables and small variants."""
import glob
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "chars_fuzz")
DATA = os.path.join(HERE, "..", "content", "data")

VARIANTS = {
    "small": "# types\nana 1 hat\nben 1 hat\ncid 2\n",
    "tabs_and_comments": "\tana\t1\t# all in tabs\n  ben   2.5   old  hair  \n\n#only a comment\n",
    "duplicate": "ana 1\nana 3 hat\nben 1\n",
    "one_token": "ana 1\nben\n",
    "not_a_number": "ana many\nben 1e3 x\ncid -2\n",
    "crlf": "ana 1 hat\r\nben 2\r\n",
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for path in sorted(glob.glob(os.path.join(DATA, "scene*", "chars_*"))):
        with open(path) as src, open(os.path.join(OUT, os.path.basename(path)), "w") as dst:
            dst.write(src.read())
    for name, text in VARIANTS.items():
        with open(os.path.join(OUT, name), "w", newline="") as fh:
            fh.write(text)


if __name__ == "__main__":
    main()
