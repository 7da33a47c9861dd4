#!/usr/bin/env python3
"""Writes the small picture files of the image-surface tests into this folder.

Usage: python3 fenlow/tests/data/images/make_images.py
PNG and TGA files are written here byte by byte (zlib for the PNG data); the JPEG files are
made by cjpeg (Debian package libjpeg-turbo-progs) from PPM/PGM files written here.

Every picture's pixels follow the formulas below, which sdl_image_test.cpp repeats: the tests
check decoded pixels against them, not against anything the decoder says.
"""
import os
import struct
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


# ---- pixel formulas (5 x 3 unless stated), repeated by the tests ----

def rgba_pixel(x, y):
    # RGBA PNG: channels differ per pixel; alpha runs from 0 (top-left) to 255.
    return (10 + 60 * x, 20 + 100 * y, 250 - 50 * x, min(255, 40 * x + 100 * y))


def rgb_pixel(x, y):
    # RGB PNG and the 24-bit TGA (truecolor.tga).
    return (30 + 50 * x, 200 - 90 * y, 15 * x + 60 * y, 255)


PALETTE = [(255, 0, 255), (200, 30, 40), (20, 180, 60), (40, 50, 220)]


def pal_index(x, y):
    return (x + 2 * y) % 4


def grey_value(x, y):
    return 5 + 30 * x + 60 * y


# ---- writers ----

def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(name, w, h, color_type, rows, plte=None, trns=None):
    """rows: one bytes object per row, already in the colour type's sample layout (8 bits)."""
    raw = b"".join(b"\x00" + r for r in rows)  # filter type 0 (none) on every row
    out = b"\x89PNG\r\n\x1a\n"
    out += png_chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, color_type, 0, 0, 0))
    if plte is not None:
        out += png_chunk(b"PLTE", b"".join(bytes(c) for c in plte))
    if trns is not None:
        out += png_chunk(b"tRNS", bytes(trns))
    out += png_chunk(b"IDAT", zlib.compress(raw, 9))
    out += png_chunk(b"IEND", b"")
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(out)


def write_tga24(name, w, h, pixel):
    """Uncompressed true-colour TGA, bottom-left origin (the format's default), BGR bytes."""
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, w, h, 24, 0)
    data = b""
    for y in reversed(range(h)):
        for x in range(w):
            r, g, b, _ = pixel(x, y)
            data += bytes((b, g, r))
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(header + data)


def write_jpeg(name, w, h, pixel, grey):
    """A PPM (or PGM for grey) handed to cjpeg at quality 100 without chroma subsampling."""
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "src.pnm")
        with open(src, "wb") as f:
            f.write(b"%s\n%d %d\n255\n" % (b"P5" if grey else b"P6", w, h))
            for y in range(h):
                for x in range(w):
                    f.write(bytes(pixel(x, y)[:1] if grey else pixel(x, y)[:3]))
        subprocess.run(["cjpeg", "-quality", "100", "-sample", "1x1,1x1,1x1", "-outfile",
                        os.path.join(HERE, name), src], check=True)


def photo_pixel(x, y):
    # 24 x 8: three flat 8 x 8 blocks (flat blocks survive JPEG almost exactly).
    return [(200, 40, 40), (40, 190, 60), (30, 60, 220)][x // 8] + (255,)


def photo_mask(x, y):
    # 24 x 8 grey mask of the photo: its blocks become alpha 0, 128 and 255.
    return ([0, 128, 255][x // 8],)


def main():
    w, h = 5, 3
    write_png("rgba.png", w, h, 6,
              [b"".join(bytes(rgba_pixel(x, y)) for x in range(w)) for y in range(h)])
    write_png("rgb.png", w, h, 2,
              [b"".join(bytes(rgb_pixel(x, y)[:3]) for x in range(w)) for y in range(h)])
    # One fully transparent palette entry: SDL_image gives it as a colour key.
    write_png("palkey.png", w, h, 3, [bytes(pal_index(x, y) for x in range(w)) for y in range(h)],
              plte=PALETTE, trns=[0])
    # A translucent entry: SDL_image expands the picture to RGBA.
    write_png("paltrans.png", w, h, 3, [bytes(pal_index(x, y) for x in range(w)) for y in range(h)],
              plte=PALETTE, trns=[0, 128, 255, 255])
    write_png("grey.png", w, h, 0, [bytes(grey_value(x, y) for x in range(w)) for y in range(h)])
    write_tga24("truecolor.tga", w, h, rgb_pixel)
    write_jpeg("photo.jpg", 24, 8, photo_pixel, False)
    write_jpeg("photo.alpha.jpg", 24, 8, photo_mask, True)
    # A grey mask smaller than the 5 x 3 pictures (the tests mount it as one's ".alpha").
    write_png("mask2x2.png", 2, 2, 0, [bytes((255, 0)), bytes((0, 255))])


if __name__ == "__main__":
    main()
