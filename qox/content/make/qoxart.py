"""Shared helpers of the content generators: where the data goes, SVG rendering, text pictures,
palette-quantised PNG output and the marked placeholders.

Run the generators with Debian's /usr/bin/python3 (python3-pil, python3-numpy); rsvg-convert comes
from librsvg2-bin. Every output is deterministic, so regenerating leaves unchanged files alone.
"""
import io
import os
import subprocess
import tempfile

from PIL import Image, ImageDraw, ImageFont

CONTENT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# QOX_CONTENT_DATA writes elsewhere (a scratch copy, to look at new art while a build reads data/).
DATA = os.environ.get("QOX_CONTENT_DATA", os.path.join(CONTENT, "data"))
SRC = os.path.join(CONTENT, "src")
ARCHIVES = ["lang_en", "common", "chars0", "chars1", "scene0", "scene1", "scene2", "scene3",
            "cutscene0", "cutscene1"]
FONT_DIR = "/usr/share/fonts/truetype/dejavu"
FONT_BOLD = os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf")
FONT_REGULAR = os.path.join(FONT_DIR, "DejaVuSans.ttf")

# The shared palette of STYLE.md.
INK = "#4A2C1A"
PAPER = "#FFF4DC"
BUBBLE = "#7CC6E8"
BUBBLE_SHADE = "#4E9FC9"
BUBBLE_LINE = "#2D6A8E"
YELLOW = "#FFD45C"
GREEN = "#5BB85B"
GREEN_LINE = "#2E7A31"
RED = "#E2553F"
RED_LINE = "#8E2A1C"


def out_path(archive, name):
    assert archive in ARCHIVES, archive
    folder = os.path.join(DATA, archive)
    os.makedirs(folder, exist_ok=True)
    return os.path.join(folder, name)


def write_text(archive, name, text):
    """A text resource (script, side file, table), written only when it changed."""
    data = text.encode("utf-8")
    return write_bytes(archive, name, data)


def write_bytes(archive, name, data):
    return write_file(out_path(archive, name), data)


def write_file(path, data):
    """Writes the bytes to path (a file under DATA), only when they changed. Returns the path."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return path
    with open(path, "wb") as f:
        f.write(data)
    return path


def svg_to_image(svg, width, height):
    """Renders an SVG document (text) to an RGBA PIL image of the given size."""
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "in.svg")
        dst = os.path.join(tmp, "out.png")
        with open(src, "w", encoding="utf-8") as f:
            f.write(svg)
        subprocess.run(["rsvg-convert", "-w", str(width), "-h", str(height), "-o", dst, src],
                       check=True)
        img = Image.open(dst)
        img.load()
        return img.convert("RGBA")


def svg_doc(width, height, body, view=None):
    view = view or "0 0 %d %d" % (width, height)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="%s">%s</svg>'
            % (width, height, view, body))


def save_png(img, archive, name, colors=256, opaque=False):
    """Saves the picture as <name>.png, quantised to a palette of at most `colors` entries (with
    alpha kept) unless colors is 0. Returns the path."""
    if opaque:
        img = img.convert("RGB")
    if colors:
        if img.mode == "RGBA":
            q = img.quantize(colors=colors, method=Image.Quantize.FASTOCTREE, dither=Image.Dither.NONE)
        else:
            q = img.convert("RGB").quantize(colors=colors, method=Image.Quantize.MEDIANCUT,
                                            dither=Image.Dither.NONE)
        img = q
    buf = io.BytesIO()
    img.save(buf, "PNG", optimize=True)
    return write_bytes(archive, name + ".png", buf.getvalue())


def save_jpg(img, archive, name, quality=88):
    buf = io.BytesIO()
    img.convert("RGB").save(buf, "JPEG", quality=quality, optimize=True)
    return write_bytes(archive, name + ".jpg", buf.getvalue())


def font(size, bold=True):
    return ImageFont.truetype(FONT_BOLD if bold else FONT_REGULAR, size)


def text_image(text, size, fill=INK, stroke=PAPER, stroke_width=3, bold=True, pad=2):
    """A tight picture of a line (or lines) of text with an outline, transparent around it."""
    f = font(size, bold)
    probe = ImageDraw.Draw(Image.new("RGBA", (1, 1)))
    box = probe.multiline_textbbox((0, 0), text, font=f, stroke_width=stroke_width, align="center")
    box = [int(round(v)) for v in box]
    w = box[2] - box[0] + 2 * pad
    h = box[3] - box[1] + 2 * pad
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.multiline_text((pad - box[0], pad - box[1]), text, font=f, fill=fill, stroke_width=stroke_width,
                     stroke_fill=stroke, align="center")
    return img


def placeholder(width, height, label, name):
    """A grey card with a dashed outline, the word "placeholder" and the resource name: art that
    is still to come, easy to spot on screen."""
    img = Image.new("RGBA", (width, height), (187, 187, 187, 230))
    d = ImageDraw.Draw(img)
    dash = 6
    for x in range(0, width, dash * 2):
        d.line([(x, 0), (min(x + dash, width - 1), 0)], fill=(90, 90, 90, 255), width=2)
        d.line([(x, height - 1), (min(x + dash, width - 1), height - 1)], fill=(90, 90, 90, 255), width=2)
    for y in range(0, height, dash * 2):
        d.line([(0, y), (0, min(y + dash, height - 1))], fill=(90, 90, 90, 255), width=2)
        d.line([(width - 1, y), (width - 1, min(y + dash, height - 1))], fill=(90, 90, 90, 255), width=2)
    if width >= 40 and height >= 14:
        size = max(8, min(14, height // 3, width // max(6, len(name))))
        f = font(size, bold=False)
        lines = ["placeholder", label] if height >= 3 * size else [label]
        y = (height - len(lines) * (size + 2)) // 2
        for line in lines:
            tw = d.textlength(line, font=f)
            d.text(((width - tw) / 2, y), line, font=f, fill=(60, 60, 60, 255))
            y += size + 2
    return img


def existing_names():
    """Every file name in every archive folder, lower-cased, mapped to its archive."""
    names = {}
    for archive in ARCHIVES:
        folder = os.path.join(DATA, archive)
        if not os.path.isdir(folder):
            continue
        for name in os.listdir(folder):
            if not name.startswith("."):
                names[name.lower()] = archive
    return names


def write_sheet(archive, sheet_name, frames, colors=128, columns=None):
    """Packs (name, image) frames into one sheet picture <sheet_name>.png and writes a
    <name>.subimage side file for each frame (the game cuts the sheet by them). Frames keep
    their own size; the sheet is filled row by row."""
    columns = columns or max(1, int(len(frames) ** 0.5 + 0.999))
    cell_w = max(img.width for _, img in frames)
    cell_h = max(img.height for _, img in frames)
    rows = (len(frames) + columns - 1) // columns
    sheet = Image.new("RGBA", (columns * cell_w, rows * cell_h), (0, 0, 0, 0))
    for i, (name, img) in enumerate(frames):
        x = (i % columns) * cell_w
        y = (i // columns) * cell_h
        sheet.paste(img, (x, y))
        write_text(archive, name + ".subimage", "%s %d %d %d %d" % (sheet_name, x, y, img.width, img.height))
    save_png(sheet, archive, sheet_name, colors=colors)
