#!/usr/bin/env python3
"""Draws the engine's built-in system font as a glyph sheet and writes it into the engine as a
C++ byte array (fenlow/src/fenlow/graphics/systemfont.cpp).

The sheet is a PNG with 8-bit grey and alpha: white glyph pixels on a transparent ground. Column
0 holds one opaque marker pixel above and one below each of the seven character rows; every glyph
is a run of columns with at least one pixel, glyphs are four clear columns apart, and each row
begins with its reference "A". Each row band is 11 lines: two for accents over capitals, seven
for capitals, two for descenders.

Run from anywhere:  python3 fenlow/tools/make_systemfont.py
"""
import os
import struct
import zlib

# The characters of the seven rows, as Latin-1 bytes (the order the bitmap font cutter expects).
ROWS = [
    b"ABCDEFGHIJKLMN\xD1OPQRSTUVWXYZ\xC1\xC9\xCD\xD3\xDA",
    b"Aabcdefghijklmn\xF1opqrstuvwxyz\xE1\xE9\xED\xF3\xFA",
    b"A0123456789\xE4\xF6\xC4\xD6\xE0\xE2\xC0\xC2\xE8\xEA\xC8\xCA\xEE\xEF\xCE\xCF\xF4\xD4\xF9\xFB\xD9\xDB",
    b"A,.;:=_'\"",
    b"A\xA1!\xBF?(){}[]",
    b"A@#$%&\\~|",
    b"A+-*/<>\xAA\xBA",
]

ACCENT_LINES = 2  # lines above the capitals
BODY_LINES = 9    # capitals (7) and descenders (2)
BAND = ACCENT_LINES + BODY_LINES
GAP = 4           # clear columns between glyphs
LEFT = 2          # first glyph column

# Glyph bodies: rows from the capital top down; missing rows are clear. "#" is a pixel.
G = {}


def glyph(ch, *rows):
    G[ch] = list(rows)


glyph("A", ".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#")
glyph("B", "####.", "#...#", "#...#", "####.", "#...#", "#...#", "####.")
glyph("C", ".###.", "#...#", "#....", "#....", "#....", "#...#", ".###.")
glyph("D", "####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####.")
glyph("E", "#####", "#....", "#....", "####.", "#....", "#....", "#####")
glyph("F", "#####", "#....", "#....", "####.", "#....", "#....", "#....")
glyph("G", ".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###.")
glyph("H", "#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#")
glyph("I", "###", ".#.", ".#.", ".#.", ".#.", ".#.", "###")
glyph("J", "..###", "...#.", "...#.", "...#.", "#..#.", "#..#.", ".##..")
glyph("K", "#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#")
glyph("L", "#....", "#....", "#....", "#....", "#....", "#....", "#####")
glyph("M", "#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#")
glyph("N", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#")
glyph("O", ".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###.")
glyph("P", "####.", "#...#", "#...#", "####.", "#....", "#....", "#....")
glyph("Q", ".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#")
glyph("R", "####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#")
glyph("S", ".####", "#....", "#....", ".###.", "....#", "....#", "####.")
glyph("T", "#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#..")
glyph("U", "#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###.")
glyph("V", "#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#..")
glyph("W", "#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#.")
glyph("X", "#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#")
glyph("Y", "#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#..")
glyph("Z", "#####", "....#", "...#.", "..#..", ".#...", "#....", "#####")

glyph("a", ".....", ".....", ".###.", "....#", ".####", "#...#", ".####")
glyph("b", "#....", "#....", "####.", "#...#", "#...#", "#...#", "####.")
glyph("c", "....", "....", ".###", "#...", "#...", "#...", ".###")
glyph("d", "....#", "....#", ".####", "#...#", "#...#", "#...#", ".####")
glyph("e", ".....", ".....", ".###.", "#...#", "#####", "#....", ".###.")
glyph("f", "..##", ".#..", ".#..", "####", ".#..", ".#..", ".#..")
glyph("g", ".....", ".....", ".####", "#...#", "#...#", "#...#", ".####", "....#", ".###.")
glyph("h", "#....", "#....", "####.", "#...#", "#...#", "#...#", "#...#")
glyph("i", "#", ".", "#", "#", "#", "#", "#")
glyph("j", "..#", "...", "..#", "..#", "..#", "..#", "..#", "#.#", ".#.")
glyph("k", "#...", "#...", "#..#", "#.#.", "##..", "#.#.", "#..#")
glyph("l", "#.", "#.", "#.", "#.", "#.", "#.", ".#")
glyph("m", ".....", ".....", "####.", "#.#.#", "#.#.#", "#.#.#", "#.#.#")
glyph("n", "....", "....", "###.", "#..#", "#..#", "#..#", "#..#")
glyph("o", ".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###.")
glyph("p", ".....", ".....", "####.", "#...#", "#...#", "#...#", "####.", "#....", "#....")
glyph("q", ".....", ".....", ".####", "#...#", "#...#", "#...#", ".####", "....#", "....#")
glyph("r", "....", "....", "#.##", "##..", "#...", "#...", "#...")
glyph("s", "....", "....", ".###", "#...", ".##.", "...#", "###.")
glyph("t", ".#..", ".#..", "####", ".#..", ".#..", ".#..", "..##")
glyph("u", "....", "....", "#..#", "#..#", "#..#", "#..#", ".###")
glyph("v", ".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#..")
glyph("w", ".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#.")
glyph("x", ".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#")
glyph("y", "....", "....", "#..#", "#..#", "#..#", "#..#", ".###", "...#", "###.")
glyph("z", "....", "....", "####", "...#", "..#.", ".#..", "####")
# Dotless i: the stem of the accented i's, centred under a three-column accent.
glyph("dotless-i", "...", "...", ".#.", ".#.", ".#.", ".#.", ".#.")

glyph("0", ".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###.")
glyph("1", ".#.", "##.", ".#.", ".#.", ".#.", ".#.", "###")
glyph("2", ".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####")
glyph("3", "####.", "....#", "....#", ".###.", "....#", "....#", "####.")
glyph("4", "...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#.")
glyph("5", "#####", "#....", "####.", "....#", "....#", "#...#", ".###.")
glyph("6", ".###.", "#....", "#....", "####.", "#...#", "#...#", ".###.")
glyph("7", "#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#...")
glyph("8", ".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###.")
glyph("9", ".###.", "#...#", "#...#", ".####", "....#", "....#", ".###.")

glyph(",", "..", "..", "..", "..", "..", ".#", ".#", "#.")
glyph(".", ".", ".", ".", ".", ".", ".", "#")
glyph(";", "..", "..", ".#", "..", "..", ".#", ".#", "#.")
glyph(":", ".", ".", "#", ".", ".", ".", "#")
glyph("=", "....", "....", "####", "....", "####")
glyph("_", ".....", ".....", ".....", ".....", ".....", ".....", ".....", "#####")
glyph("'", "#", "#")
glyph('"', "##", "##")
glyph("\xA1", "#", ".", "#", "#", "#", "#", "#")
glyph("!", "#", "#", "#", "#", "#", ".", "#")
glyph("\xBF", "..#.", "....", "..#.", ".#..", "#...", "#..#", ".##.")
glyph("?", ".##.", "#..#", "...#", "..#.", ".#..", "....", ".#..")
glyph("(", "..#", ".#.", "#..", "#..", "#..", ".#.", "..#")
glyph(")", "#..", ".#.", "..#", "..#", "..#", ".#.", "#..")
glyph("{", "..#", ".#.", ".#.", "#..", ".#.", ".#.", "..#")
glyph("}", "#..", ".#.", ".#.", "..#", ".#.", ".#.", "#..")
glyph("[", "##", "#.", "#.", "#.", "#.", "#.", "##")
glyph("]", "##", ".#", ".#", ".#", ".#", ".#", "##")
glyph("@", ".###.", "#...#", "#.###", "#.#.#", "#.###", "#....", ".###.")
glyph("#", ".#.#.", ".#.#.", "#####", ".#.#.", "#####", ".#.#.", ".#.#.")
glyph("$", "..#..", ".####", "#.#..", ".###.", "..#.#", "####.", "..#..")
glyph("%", "##..#", "##..#", "...#.", "..#..", ".#...", "#..##", "#..##")
glyph("&", ".##..", "#..#.", "#.#..", ".#...", "#.#.#", "#..#.", ".##.#")
glyph("\\", "#....", "#....", ".#...", "..#..", "...#.", "....#", "....#")
glyph("~", ".....", ".....", ".#..#", "#.##.")
glyph("|", "#", "#", "#", "#", "#", "#", "#", "#")
glyph("+", ".....", "..#..", "..#..", "#####", "..#..", "..#..")
glyph("-", "....", "....", "....", "####")
glyph("*", ".....", "#.#.#", ".###.", "#####", ".###.", "#.#.#")
glyph("/", "....#", "....#", "...#.", "..#..", ".#...", "#....", "#....")
glyph("<", "...#", "..#.", ".#..", "#...", ".#..", "..#.", "...#")
glyph(">", "#...", ".#..", "..#.", "...#", "..#.", ".#..", "#...")
glyph("\xAA", ".##", "#.#", ".##", "...", "###")
glyph("\xBA", ".#.", "#.#", ".#.", "...", "###")

# Accents: two rows, centred over the letter.
ACCENTS = {
    "acute": ["..#", ".#."],
    "grave": ["#..", ".#."],
    "circumflex": [".#.", "#.#"],
    "diaeresis": ["...", "#.#"],
    "tilde": [".#.#", "#.#."],
}
# Accented letters: (base glyph, accent).
COMPOSED = {
    "\xD1": ("N", "tilde"), "\xC1": ("A", "acute"), "\xC9": ("E", "acute"), "\xCD": ("I", "acute"),
    "\xD3": ("O", "acute"), "\xDA": ("U", "acute"), "\xF1": ("n", "tilde"), "\xE1": ("a", "acute"),
    "\xE9": ("e", "acute"), "\xED": ("dotless-i", "acute"), "\xF3": ("o", "acute"), "\xFA": ("u", "acute"),
    "\xE4": ("a", "diaeresis"), "\xF6": ("o", "diaeresis"), "\xC4": ("A", "diaeresis"),
    "\xD6": ("O", "diaeresis"), "\xE0": ("a", "grave"), "\xE2": ("a", "circumflex"),
    "\xC0": ("A", "grave"), "\xC2": ("A", "circumflex"), "\xE8": ("e", "grave"),
    "\xEA": ("e", "circumflex"), "\xC8": ("E", "grave"), "\xCA": ("E", "circumflex"),
    "\xEE": ("dotless-i", "circumflex"), "\xEF": ("dotless-i", "diaeresis"), "\xCE": ("I", "circumflex"),
    "\xCF": ("I", "diaeresis"), "\xF4": ("o", "circumflex"), "\xD4": ("O", "circumflex"),
    "\xF9": ("u", "grave"), "\xFB": ("u", "circumflex"), "\xD9": ("U", "grave"), "\xDB": ("U", "circumflex"),
}


def band_of(ch):
    """The glyph as BAND rows of equal width (accent lines included)."""
    if ch in COMPOSED:
        base, accent = COMPOSED[ch]
        rows = band_of(base)
        width = len(rows[0])
        marks = ACCENTS[accent]
        # Capitals carry the accent above their top, small letters in their own top lines.
        top = 0 if base[0].isupper() else ACCENT_LINES
        offset = (width - len(marks[0])) // 2
        rows = [list(r) for r in rows]
        for i, mark in enumerate(marks):
            for j, c in enumerate(mark):
                if c == "#":
                    rows[top + i][offset + j] = "#"
        return ["".join(r) for r in rows]
    body = G[ch]
    width = max(len(r) for r in body)
    rows = ["." * width] * ACCENT_LINES + [r.ljust(width, ".") for r in body]
    return rows + ["." * width] * (BAND - len(rows))


def trimmed(rows):
    """Drops clear columns at both ends; refuses a clear column inside (it would split the glyph)."""
    cols = ["".join(r[x] for r in rows) for x in range(len(rows[0]))]
    used = [i for i, c in enumerate(cols) if "#" in c]
    first, last = used[0], used[-1]
    for x in range(first, last + 1):
        if "#" not in cols[x]:
            raise ValueError("glyph has a clear column inside")
    return [r[first:last + 1] for r in rows]


def sheet():
    bands = []
    for row in ROWS:
        glyphs = [trimmed(band_of(chr(b))) for b in row]
        width = LEFT + sum(len(g[0]) + GAP for g in glyphs)
        bands.append((glyphs, width))
    sheet_w = max(w for _, w in bands) + 2
    # Per row: top marker, the band, bottom marker, one clear line.
    sheet_h = len(bands) * (BAND + 3)
    px = [[0] * sheet_w for _ in range(sheet_h)]
    for r, (glyphs, _) in enumerate(bands):
        top = r * (BAND + 3)
        px[top][0] = 1
        px[top + BAND + 1][0] = 1
        x = LEFT
        for g in glyphs:
            for y, line in enumerate(g):
                for i, c in enumerate(line):
                    if c == "#":
                        px[top + 1 + y][x + i] = 1
            x += len(g[0]) + GAP
    return px, sheet_w, sheet_h


def png(px, w, h):
    raw = b"".join(b"\x00" + b"".join(b"\xff\xff" if v else b"\x00\x00" for v in line) for line in px)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", w, h, 8, 4, 0, 0, 0)  # 8-bit grey with alpha
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    px, w, h = sheet()
    data = png(px, w, h)
    lines = []
    for i in range(0, len(data), 16):
        lines.append("    " + ", ".join("0x%02X" % b for b in data[i:i + 16]) + ",")
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "fenlow", "graphics", "systemfont.cpp")
    with open(out, "w") as f:
        f.write("// The built-in system font's glyph sheet: a %d x %d PNG (8-bit grey with alpha), %d bytes.\n"
                % (w, h, len(data)))
        f.write("// Made by fenlow/tools/make_systemfont.py, which draws the glyphs; edit that script, not this file.\n")
        f.write("// @generated: the format check skips this file.\n")
        f.write('#include "fenlow/graphics/systemfont.h"\n\n')
        f.write("namespace {\n\nconst unsigned char kSheet[] = {\n")
        f.write("\n".join(lines) + "\n};\n\n} // namespace\n\n")
        f.write("const unsigned char* getSystemFontSheet(int* pSize) {\n")
        f.write("    if (pSize != nullptr) {\n        *pSize = static_cast<int>(sizeof(kSheet));\n    }\n")
        f.write("    return kSheet;\n}\n")
    print("%s: %d x %d, %d bytes" % (out, w, h, len(data)))


if __name__ == "__main__":
    main()
