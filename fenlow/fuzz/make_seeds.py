#!/usr/bin/env python3
"""Writes the seed corpora of the engine's file-reader fuzz targets (run from anywhere):
imagefiles_fuzz, picturecheck_fuzz, themefile_fuzz, glyphsheet_fuzz, settingsfile_fuzz, registry_fuzz,
linkfile_fuzz, theora_fuzz and uilayout_fuzz. Every seed is made here from scratch, except the Theora ones, which are the test
videos of fenlow/tests/data/video (made by their own script) whole and cut short, and the damaged
pictures, which are those of fenlow/tests/data/images (made by make_images.py there)."""
import base64
import os
import shutil
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, '..', '..', 'orv2', 'tests', 'support'))
from object_stream import tagged  # noqa: E402
VIDEOS = os.path.join(HERE, '..', 'tests', 'data', 'video')
IMAGES = os.path.join(HERE, '..', 'tests', 'data', 'images')


def image(name):
    with open(os.path.join(IMAGES, name), 'rb') as f:
        return f.read()


def write(name, seeds):
    folder = os.path.join(HERE, 'corpus', name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for seed_name, data in seeds:
        with open(os.path.join(folder, seed_name), 'wb') as f:
            f.write(data)


def png(width, height, pixel):
    """An 8-bit RGBA PNG; pixel(x, y) gives (r, g, b, a)."""
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
    rows = b''.join(b'\x00' + b''.join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    header = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(rows, 9)) +
            chunk(b'IEND', b''))


# imagefiles_fuzz: flags byte (1 .subimage, 2 .spec, 4 .colorkey, 8 .alpha mask), then
# sub-image text, NUL, spec text, NUL, mask bytes.
def side_files(flags, subimage=b'', spec=b'', mask=b''):
    return bytes([flags]) + subimage + b'\x00' + spec + b'\x00' + mask


MASK = png(8, 6, lambda x, y: (x * 30, 0, 0, (x + y) * 20))
write('imagefiles_fuzz', [
    ('plain', side_files(0)),
    ('subimage', side_files(1, b'base 2 1 5 4')),
    ('subimage_beyond', side_files(1, b'base 9 7 6 5')),
    ('spec', side_files(2, spec=b'vcanvas 20 16 3 2\n')),
    ('spec_lines', side_files(2, spec=b'# canvas\nvcanvas 4 4 0 0\nvcanvas 10 8 -2 1\n')),
    ('subimage_spec', side_files(3, b'base 0 0 12 10', b'vcanvas 30 30 9 9')),
    ('colorkey', side_files(4)),
    ('mask', side_files(8, mask=MASK)),
    ('everything', side_files(15, b'base 1 1 8 6', b'vcanvas 16 12 4 3', MASK)),
    ('short_subimage', side_files(1, b'base 1 2')),
    ('self_subimage', side_files(1, b'pic 0 0 1 1')),
    ('missing_source', side_files(1, b'nosuch 0 0 1 1')),
    # Sources the application holds itself.
    ('builtin_source', side_files(3, b'fenlow::systemfont.png 30 30 92 9')),
    ('cached_source', side_files(1, b'greyoverlaypatch 70 50 20 20')),
    ('negative_canvas', side_files(2, spec=b'vcanvas -1 2 0 0')),
    ('short_spec', side_files(2, spec=b'vcanvas 1 2 3')),
    ('unknown_spec', side_files(2, spec=b'canvas 1 2 3 4')),
    ('broken_mask', side_files(8, mask=MASK[:40])),
    # The input a fuzz run stalled on for half a minute: a mask whose image data chunk claims
    # 0x69000074 bytes.
    ('mask_chunk_past_end', base64.b64decode(
        'CAAAiVBORw0KGgoAAAANSUhEUgAAAAgAAAAGCAYAAAD+Bd/7aQAAdElEQVR42hXKIQHEQAwF0S+i+PCKiIjFhyMiIoKLIyIiFhdX'
        'xEm4ydB5En2ky6T1lSykfUveUjxSzr8AC2CADXBAABJQAxbAABvggAAkoAA9wE5ErkJggg==')),
] + [
    # Masks whose headers promise more than their bytes hold, of every format the loader checks
    # that a mask can be.
    ('mask_' + name.replace('.', '_'), side_files(8, mask=image(name)))
    for name in ('bad_textlength.png', 'bad_noiend.png', 'bad_frame.jpg', 'bad_wide.gif', 'bad_empty.gif', 'bad_extension.gif', 'bad_codesize.gif', 'bad_large.gif', 'bad_plain.pgm',
                 'bad_cut.xpm', 'bad_cut.xcf')
])

# picturecheck_fuzz: the format's index (PNG, JPEG, GIF, PNM, XCF, XPM, TGA), then the bytes.
write('picturecheck_fuzz', [
    ('png', b'\x00' + MASK),
    ('png_trailing', b'\x00' + image('trailing.png')),
    ('png_chunk_past_end', b'\x00' + image('bad_idatlength.png')),
    ('png_no_iend', b'\x00' + image('bad_noiend.png')),
    ('jpeg', b'\x01' + image('photo.jpg')),
    ('jpeg_frame', b'\x01' + image('bad_frame.jpg')),
    ('gif_wide', b'\x02' + image('bad_wide.gif')),
    ('gif_empty', b'\x02' + image('bad_empty.gif')),
    ('gif_extension', b'\x02' + image('bad_extension.gif')),
    ('gif_code_size', b'\x02' + image('bad_codesize.gif')),
    ('gif_large', b'\x02' + image('bad_large.gif')),
    ('pnm_plain', b'\x03' + image('bad_plain.pgm')),
    ('pnm_plain_largest', b'\x03P3\n2147483647 2147483647\n255\n'),
    ('pnm_comments', b'\x03P3\n# size\n2 1 # w h\n255\n1 2 3 4 5 6\n'),
    ('xcf', b'\x04' + image('bad_cut.xcf')),
    ('xpm', b'\x05' + image('bad_cut.xpm')),
    ('tga', b'\x06' + image('truecolor.tga')),
    ('tga_runs', b'\x06' + image('bad_runs.tga')),
])

# themefile_fuzz: theme files over the pictures btn (20 x 10), edge (6 x 3) and corner (4 x 4).
write('themefile_fuzz', [
    ('buttons', b'buttonstyle Main\nbuttonimage normal btn\nbuttonimage pushed btn\n'
                b'buttonimage highlight btn\nbuttonimage disabled missing\nbuttontextoffset highlight 1 -2\n'
                b'buttonfont Main\nbuttoncap 6\nresizebuttons yes\ntilecenter TRUE\n'
                b'buttonsound clicked click\nbuttonstyle Other\nbuttoncap 3 4\n'),
    ('frames', b'framestyle Panel\nframe ul corner\nframe ur corner\nframe ll corner\nframe lr corner\n'
               b'frame top edge\nframe down edge\nframe left edge\nframe right edge\nframe back btn\n'
               b'frame tl edge fixed\ndecoration ul corner\ndecoration top btn other\n'
               b'framestyle Bordered\nframe back btn\nborder_udlr 1 2 3 4\n'),
    ('images', b'defaultcursor corner 1 1\nlongseparator edge\nshortseparator edge\n'
               b'sliderimages btn edge corner\nsliderstyle FrontBack edge\nsliderrange 10 80\n'
               b'sliderscale 0.5 1.25\nradiobuttonimages corner btn\nimagecopy btn copied\n'
               b'imageinspos btn center bottom-1\n'),
    ('fonts', b'font Main\nclass SimpleFont Fenlow::SystemFont\ntextcolor 10 20 30\n'
              b'shadowcolor 40 50 60\nshadowoffset 2\ndrawshadow TRUE\nextralinespacing 4\n'
              b'textalign hcenter bottom\n}\nfont Copy\ncopy Main\n}\n'
              b'font Bits\nclass BitmapFont Fenlow::SystemFont\ncopysettings Main\n}\n'),
    ('errors', b'buttonstyle A\nbuttonimage hover btn\nbogus 1\n'),
    ('font_errors', b'font F\n{\n}\nfont G\ntextcolor 1 2 3\n}\nfont H\nclass NoSuch\n}\n'),
])


# glyphsheet_fuzz: width - 1, height - 1, mode (bit 0 alpha), then one byte per pixel.
def glyph_sheet(width, glyphs_per_row, alpha, rows=7, glyph_height=4, level=255):
    row_height = glyph_height + 2
    height = rows * row_height
    pixels = [[0] * width for _ in range(height)]
    for row in range(rows):
        top = row * row_height
        pixels[top][0] = level
        pixels[top + row_height - 1][0] = level
        x = 2
        for g in range(glyphs_per_row):
            glyph_width = 1 + (g + row) % 3
            if x + glyph_width + 1 >= width:
                break
            for gx in range(glyph_width):
                for gy in range(glyph_height - (g % 2)):
                    pixels[top + 1 + gy + (g % 2)][x + gx] = level
            x += glyph_width + 1 + g % 2
    body = bytes(v for line in pixels for v in line)
    return bytes([(width - 1) & 63, (height - 1) & 127, 1 if alpha else 0]) + body


write('glyphsheet_fuzz', [
    ('alpha', glyph_sheet(64, 30, True)),
    ('colorkey', glyph_sheet(64, 30, False)),
    ('one_glyph_rows', glyph_sheet(8, 1, True)),
    ('faint', glyph_sheet(40, 10, True, level=1)),
    ('too_few_markers', glyph_sheet(20, 3, True, rows=3)),
    ('tall_rows', glyph_sheet(48, 12, False, glyph_height=12)),
])


# settingsfile_fuzz: a zlib stream of an object stream: header 0x05, the tag byte 0x00, then
# the table (0x13, count, tagged key and value strings), or its older version-1 form (bucket
# count, then per bucket a list of nodes), big-endian in the oldest files.
def settings(pairs):
    return zlib.compress(b'\x05\x00\x13' + bytes([len(pairs)]) + b''.join(tagged(k) + tagged(v) for k, v in pairs), 9)


def old_settings(pairs, fmt):
    body = b'\x01hsH' + struct.pack(fmt, 5)
    buckets = [[] for _ in range(5)]
    for i, (k, v) in enumerate(pairs):
        buckets[i % 5].append(b'\x00' + struct.pack(fmt, i + 1) + tagged(k) + tagged(v))
    for b in buckets:
        body += b'\x00\x14' + bytes([len(b)]) + b''.join(b)
    return zlib.compress(b'\x05\x00' + body, 9)


PAIRS = [(b'Fullscreen', b'FALSE'), (b'MusicVolume', b'128'), (b'SoundVolume', b'255'),
         (b'Player', b'Rovia'), (b'', b'empty key')]
write('settingsfile_fuzz', [
    ('table', settings(PAIRS)),
    ('empty', settings([])),
    ('old_little', old_settings(PAIRS, '<i')),
    ('old_big', old_settings(PAIRS, '>i')),
    ('cut', settings(PAIRS)[:20]),
    ('not_zlib', b'Fullscreen=TRUE\n'),
])

# registry_fuzz: the registry's text file.
HEADER = b'# fenlow registry: K<tab>key or V<tab>key<tab>name<tab>text\n'
write('registry_fuzz', [
    ('keys_and_values', HEADER + b'K\tSoftware\nK\tSoftware\\Fenlow\nV\tSoftware\t\tdefault\n'
                        b'V\tSoftware\\Fenlow\tUrl\thttp://example.invalid/%25\n'
                        b'K\tA\nK\tA\\Sub\nV\tA\\Sub\tName\tline%0Abreak%09tab\n'),
    ('repeats', HEADER + b'K\tk\nK\tK\nV\tk\t\tone\nV\tK\t\ttwo\nK\tk\\sub\nV\tk\\SUB\tname\t3\n'),
    ('damaged', b'K\nV\tx\nV\ta\tb\nK\t%zz\nV\tk\t\t%0\n\n#\tcomment\nK\tk\t\textra\n'),
    ('empty', b''),
])

# linkfile_fuzz: link files in a game folder that holds about/index.html.
write('linkfile_fuzz', [
    ('web', b'[InternetShortcut]\r\nURL=https://www.example.org/page?x=1\r\n'),
    ('page', b'[InternetShortcut]\r\nURL=about/index.html\r\n'),
    ('page_dots', b'[InternetShortcut]\nURL=./about/./index.html\n'),
    ('outside', b'[InternetShortcut]\r\nURL=../outside.html\r\n'),
    ('inside_out', b'[InternetShortcut]\r\nURL=about/../../outside.html\r\n'),
    ('scheme', b'[InternetShortcut]\r\nURL=file:about/index.html\r\n'),
    ('sections', b'[Other]\nURL=about/index.html\n[InternetShortcut]\n  url= about/index.html \n'),
    ('no_section', b'URL=about/index.html\n'),
    ('empty', b''),
])

# theora_fuzz: the test videos, whole and cut short.
videos = []
for name in ('grey420_silent.ogv', 'blocks420_crop.ogv', 'solid422_mono22.ogv'):
    with open(os.path.join(VIDEOS, name), 'rb') as f:
        data = f.read()
    base = name[:-4]
    videos.append((base, data))
    videos.append((base + '_cut', data[:len(data) // 3]))
write('theora_fuzz', videos)

# uilayout_fuzz: layout files over the frame style "plain" and the pictures "back" and "corner".
write('uilayout_fuzz', [
    ('label', b'TABLE\n{\n  Label name:Title span:2 HCENTER\n  {\n    string TITLE\n  }\n}\n'),
    ('everything', b'table\n{\ndebuglayout\ncellhspacing 4\ncellvspacing 2\nframestyle plain\n'
                   b'drawframe TRUE\nextraborder 1 2 3 4\nlabel name:a left top\n{\ntext Hello   world\n'
                   b'textalign right\nwidth 80\nframe 40 20 plain 2 3\nfont Theme::Default\nregister\n}\n'
                   b'row\nbutton name:b middle\n{\nstring OK\ntext go on\nnoregister\n}\n'
                   b'radiobutton name:r\n{\nstring TITLE\n}\neditbox name:e span:2\n{\nstring NAME\n'
                   b'font Theme::Default\nwidth 100\nallowedchars abc\nforbiddenchars x\nbackimage back\n'
                   b'frame 60 20 plain\nmaskchar *\n}\nrow\nimage name:corner\ntable name:t\n{\ndebug\n'
                   b'label\n{\ntext inner\n}\n}\n}\n'),
    ('nested', b'table\n{\ntable\n{\ntable\n{\nimage name:back span:3\n}\n}\n}\n'),
    ('end_in_block', b'table\n{\nbutton\n{\ntext half'),
    ('no_brace', b'table\nrow\n'),
    ('short_keys', b'table\n{\nextraborder 1 2\nlabel\n{\nframe 1 2\n}\n}\n'),
    ('absurd', b'table\n{\nlabel span:100000\n{\nwidth 99999999\n}\n}\n'),
    ('unknown', b'table\n{\nwidget\n}\n'),
    ('image_without_name', b'table\n{\nimage left\n}\n'),
    # A row opened after the table was measured, and a table without rows: both are measured anew.
    ('row_after_measure', b'table\n{\ncellvspacing 2\nlabel'),
    ('no_rows', b'table\n{\ncellvspacing 2\n}\n'),
])
