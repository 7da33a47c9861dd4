#!/usr/bin/env python3
"""Writes the small picture files of the image-surface tests into this folder.

Usage: python3 fenlow/tests/data/images/make_images.py
PNG and TGA files are written here byte by byte (zlib for the PNG data); the JPEG files are
made by cjpeg (Debian package libjpeg-turbo-progs) from PPM/PGM files written here.

Every picture's pixels follow the formulas below, which sdl_image_test.cpp repeats: the tests
check decoded pixels against them, not against anything the decoder says.

The bad_* files are damaged pictures whose headers promise more than their bytes hold (one is
the picture a fuzz run found); trailing.png is rgb.png followed by bytes that are no part of it.
"""
import base64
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


# ---- damaged pictures: each header promises more than its bytes hold ----

def png_bytes(w, h, color_type, rows):
    raw = b"".join(b"\x00" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + png_chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, color_type, 0, 0, 0))
            + png_chunk(b"IDAT", zlib.compress(raw, 9)) + png_chunk(b"IEND", b""))


def write_bytes(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def write_damaged(w, h):
    rgb = png_bytes(w, h, 2, [b"".join(bytes(rgb_pixel(x, y)[:3]) for x in range(w)) for y in range(h)])
    idat = rgb.index(b"IDAT") - 4
    # Well formed, with bytes after IEND that no reader looks at.
    write_bytes("trailing.png", rgb + b"not part of the picture " * 4)
    # A text chunk before the image data claims 0x7FFFFFF0 bytes.
    write_bytes("bad_textlength.png", rgb[:idat] + struct.pack(">I", 0x7FFFFFF0) + b"tEXtcut")
    # The 8 x 6 picture a fuzz run found: its image data chunk claims 0x69000074 bytes, and
    # libpng inflates what its reads leave behind until the claim is used up.
    write_bytes("bad_idatlength.png", base64.b64decode(
        "iVBORw0KGgoAAAANSUhEUgAAAAgAAAAGCAYAAAD+Bd/7aQAAdElEQVR42hXKIQHEQAwF0S+i+PCKiIjFhyMiIoKLIyIiFhdX"
        "xEm4ydB5En2ky6T1lSykfUveUjxSzr8AC2CADXBAABJQAxbAABvggAAkoAA9wE5ErkJggg=="))
    # Cut after the image data: no IEND chunk.
    write_bytes("bad_noiend.png", rgb[:-12])
    write_bytes("bad_signature.png", rgb[:6])

    # A progressive JPEG whose frame header says 12000 x 12000 pixels.
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "src.ppm")
        out = os.path.join(tmp, "out.jpg")
        with open(src, "wb") as f:
            f.write(b"P6\n24 8\n255\n")
            f.write(b"".join(bytes(photo_pixel(x, y)[:3]) for y in range(8) for x in range(24)))
        subprocess.run(["cjpeg", "-progressive", "-outfile", out, src], check=True)
        with open(out, "rb") as f:
            jpeg = bytearray(f.read())
    sof = jpeg.index(b"\xff\xc2")
    jpeg[sof + 5:sof + 9] = struct.pack(">HH", 12000, 12000)
    write_bytes("bad_frame.jpg", bytes(jpeg))

    # A GIF image 16384 pixels wide (two colours; the data is a clear code and the end code).
    write_bytes("bad_wide.gif", b"GIF89a" + struct.pack("<HHBBB", 16384, 2, 0x80, 0, 0)
                + b"\x00\x00\x00\xff\xff\xff" + b"," + struct.pack("<HHHHB", 0, 0, 16384, 2, 0)
                + b"\x02\x01\x2c\x00;")
    # A GIF image of no pixels at all: 0 x 2.
    write_bytes("bad_empty.gif", b"GIF89a" + struct.pack("<HHBBB", 8, 2, 0x80, 0, 0)
                + b"\x00\x00\x00\xff\xff\xff" + b"," + struct.pack("<HHHHB", 0, 0, 0, 2, 0)
                + b"\x02\x01\x2c\x00;")
    # A GIF whose comment (three bytes in one sub-block) has no empty sub-block to end it.
    write_bytes("bad_extension.gif", b"GIF89a" + struct.pack("<HHBBB", 8, 2, 0x80, 0, 0)
                + b"\x00\x00\x00\xff\xff\xff" + b"!\xfe\x03abc")
    # A GIF image of 11776 x 59647 pixels with 20 bytes of its data.
    write_bytes("bad_large.gif", b"GIF89a" + struct.pack("<HHBBB", 8, 2, 0, 0, 0) + b","
                + struct.pack("<HHHHB", 0, 0, 11776, 59647, 0) + b"\x08" + bytes([56]) + bytes(range(20)))
    # A GIF whose image data starts with 47-bit codes (a minimum code size of 46).
    write_bytes("bad_codesize.gif", b"GIF89a" + struct.pack("<HHBBB", 8, 2, 0, 0, 0) + b","
                + struct.pack("<HHHHB", 0, 0, 8, 2, 0x40) + b"\x2e" + bytes([97]) + bytes(range(97))
                + bytes([112]) + bytes(range(60)))
    # A plain grey map of 16000 x 16000 pixels with three samples.
    write_bytes("bad_plain.pgm", b"P2\n16000 16000\n255\n1 2 3\n")
    # An XPM whose rows are shorter than its width, and an XCF cut after its header.
    write_bytes("bad_cut.xpm", b'/* XPM */\nstatic char *x[] = {\n"8 2 1 1",\n"a c #ff0000",\n"aaaa",\n')
    write_bytes("bad_cut.xcf", b"gimp xcf file\x00" + struct.pack(">III", w, h, 0))
    # TGAs of 16000 x 16000 pixels with 30 bytes of pixel data: stored, and run-length coded.
    for name, kind in (("bad_stored.tga", 2), ("bad_runs.tga", 10)):
        write_bytes(name, struct.pack("<BBBHHBHHHHBB", 0, 0, kind, 0, 0, 0, 0, 0, 16000, 16000, 32, 8)
                    + b"\x00" * 30)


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
    write_damaged(w, h)


if __name__ == "__main__":
    main()
