#!/usr/bin/python3
"""The language archive: the five string tables (copied from src/text) and the text pictures
listed in src/text/labels.txt, drawn with DejaVu Sans Bold."""
import os

import qoxart
from qoxart import INK, PAPER

TABLES = ["nontranslated.txt", "tutorial.txt", "messages.txt", "cutscene.txt", "private.txt"]

# style -> (size, fill, outline colour, outline width)
STYLES = {
    "title": (26, INK, PAPER, 4),
    "head": (22, "#C8643B", PAPER, 3),
    "choice": (20, INK, PAPER, 3),
    "stat": (18, INK, PAPER, 3),
    "hud": (16, "#FFFFFF", qoxart.BUBBLE_LINE, 3),
    "small": (11, "#FFFFFF", qoxart.BUBBLE_LINE, 2),
    "message": (34, "#FFD45C", "#6B2A10", 5),
    "star": (16, "#FFFFFF", "#6B2A10", 3),
}

# Transparent room (right, bottom) after a picture's text. The play screen pins the "RIGHT" word by
# its bottom-right corner 45 px right of its hand bubble's middle and on the bubble's middle
# line, where the "LEFT" word is pinned 20 px right and 9 px above: the room puts the two words
# at the same place in their bubbles.
ROOM = {"text_right": (25, 9)}


def main():
    for table in TABLES:
        with open(os.path.join(qoxart.SRC, "text", table), "rb") as f:
            qoxart.write_bytes("lang_en", table, f.read())
    with open(os.path.join(qoxart.SRC, "text", "labels.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            name, style, text = line.split(None, 2)
            size, fill, stroke, width = STYLES[style]
            img = qoxart.text_image(text.replace("|", "\n"), size, fill, stroke, width)
            if name in ROOM:
                right, bottom = ROOM[name]
                padded = qoxart.Image.new("RGBA", (img.width + right, img.height + bottom), (0, 0, 0, 0))
                padded.paste(img, (0, 0))
                img = padded
            qoxart.save_png(img, "lang_en", name, colors=64)


if __name__ == "__main__":
    main()
