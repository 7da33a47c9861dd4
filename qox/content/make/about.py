#!/usr/bin/python3
"""The page about the game that the game opens when it closes, and the link file that names it.

data/about/ holds the page (index.html, from src/about/index.html with every {{Key}} replaced by
the text of that key in the string tables of src/text, so its credits are the game's own) and its
picture of Rovia. data/play.url is the link file the game opens at exit: an Internet shortcut
whose link is the page's path relative to the link file. The build copies both beside the game,
so the page opens from the game's folder without any network."""
import html
import io
import os
import re

import qoxart
import screens

ABOUT = os.path.join(qoxart.DATA, "about")
TABLES = ["nontranslated.txt", "tutorial.txt", "messages.txt", "cutscene.txt", "private.txt"]


def string_table():
    """The game's string tables as one dict (keys upper-cased, later tables win), read as the
    game reads them: "#" starts a comment unless escaped, the key is the first word, the value
    the rest of the line without its leading blanks, "\\n" a line break; then the words of the
    text pictures under their picture names."""
    table = {}
    for name in TABLES:
        with open(os.path.join(qoxart.SRC, "text", name), encoding="utf-8-sig") as f:
            for line in f:
                line = re.split(r"(?<!\\)#", line.rstrip("\r\n"), maxsplit=1)[0]
                parts = line.strip().split(None, 1)
                if not parts:
                    continue
                value = parts[1].lstrip() if len(parts) > 1 else ""
                table[parts[0].upper()] = value.replace("\\#", "#").replace("\\n", "\n").replace("\\\\", "\\")
    # The words of the text pictures (labels.txt: name, style, text with "|" breaking lines).
    with open(os.path.join(qoxart.SRC, "text", "labels.txt"), encoding="utf-8") as f:
        for line in f:
            parts = line.split("#", 1)[0].split(None, 2)
            if len(parts) == 3:
                table[parts[0].upper()] = parts[2].strip().replace("|", " ")
    return table


def as_html(text):
    """A string-table text as HTML: escaped, its lines joined by line breaks, a line holding only
    "-" (the credits' blank line) shown empty."""
    return "<br>".join("" if line.strip() == "-" else html.escape(line) for line in text.split("\n"))


def main():
    table = string_table()
    with open(os.path.join(qoxart.SRC, "about", "index.html"), encoding="utf-8") as f:
        page = f.read()
    # Every placeholder must name a key: a page with a raw "{{...}}" in it is a broken page.
    page = re.sub(r"\{\{(\w+)\}\}", lambda m: as_html(table[m.group(1).upper()]), page)
    qoxart.write_file(os.path.join(ABOUT, "index.html"), page.encode("utf-8"))
    buf = io.BytesIO()
    picture = screens.heroine(160, 208).quantize(colors=128, method=qoxart.Image.Quantize.FASTOCTREE,
                                                 dither=qoxart.Image.Dither.NONE)
    picture.save(buf, "PNG", optimize=True)
    qoxart.write_file(os.path.join(ABOUT, "rovia.png"), buf.getvalue())
    qoxart.write_file(os.path.join(qoxart.DATA, "play.url"),
                      b"[InternetShortcut]\r\nURL=about/index.html\r\n")


if __name__ == "__main__":
    main()
