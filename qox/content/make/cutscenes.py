#!/usr/bin/python3
"""The story's comic panels (historieta_a .. historieta_r, historieta_go) in cutscene0 and
cutscene1: each panel is a framed picture built from the workplaces' scenery, Rovia and a few
props, sized so that it stays on the screen at the point where the slideshow puts it.

The ending's panel (historieta_q) stays on screen under all thirteen of the ending's captions
(src/text/cutscene.txt), so it shows everything they speak of: the beach bar with its new sign
ROVIA'S, the OPEN board, clean mugs on the counter, the keys in Rovia's raised hand, a cake with
one candle, and the palms and the sea of the beach."""
import os

import qoxart
import scenes as floorplan
import screens
from qoxart import INK, PAPER, svg_doc, svg_to_image


def render(body, w, h):
    return svg_to_image(svg_doc(w, h, body), w, h)


def scenery(archive, name):
    folder = os.path.join(qoxart.DATA, archive)
    for f in sorted(os.listdir(folder)):
        if f.startswith(name + "_back."):
            img = qoxart.Image.open(os.path.join(folder, f)).convert("RGBA")
            if img.height < 480:
                full = qoxart.Image.new("RGBA", (640, 480), (58, 35, 102, 255))
                full.alpha_composite(img, (0, 0))
                img = full
            counter = os.path.join(folder, name + "_counter.png")
            if os.path.exists(counter):
                img.alpha_composite(qoxart.Image.open(counter).convert("RGBA"), (0, floorplan.COUNTER_BACK))
            return img
    return qoxart.Image.new("RGBA", (640, 480), (200, 180, 150, 255))


def backdrop(kind, w, h):
    """A background filling w x h: a workplace's scenery cropped around its counter, or a plain
    warm colour."""
    scenes = {"bar": ("scene0", "bar"), "disco": ("scene1", "disco"), "restaurant": ("scene2", "restaurant"),
              "playa": ("scene3", "playa")}
    if kind in scenes:
        img = scenery(*scenes[kind])
        crop_h = min(480, int(640 * h / w))
        return img.crop((0, 0, 640, crop_h)).resize((w, h), qoxart.Image.LANCZOS)
    colors = {"warm": ("#FFE2A0", "#F2A93B"), "night": ("#4B2A7B", "#2E1A4F"), "sad": ("#A8B4C0", "#6E7C8A")}
    top, bottom = colors[kind]
    return render('<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="%s"/>'
                  '<stop offset="1" stop-color="%s"/></linearGradient></defs><rect width="%d" height="%d" '
                  'fill="url(#g)"/>' % (top, bottom, w, h), w, h)


def hut(label, font_size, for_sale=False):
    """A beach hut with its name on a sign under the roof and, for_sale, a FOR SALE board
    hanging on its front."""
    # The sign grows with its label (DejaVu Sans Bold is about 0.65 em per capital).
    sign_w = max(48, min(92, len(label) * font_size * 0.68 + 8))
    body = ('<rect x="14" y="50" width="72" height="40" fill="#C8843F" stroke="#6E4320" stroke-width="3"/>'
            '<path d="M4,52 L50,18 L96,52 Z" fill="#D9B25F" stroke="#8A6A2A" stroke-width="3" stroke-linejoin="round"/>'
            '<rect x="%g" y="30" width="%g" height="14" rx="3" fill="%s" stroke="%s" stroke-width="2"/>'
            '<text x="50" y="40.5" text-anchor="middle" font-family="DejaVu Sans" font-weight="bold" font-size="%g" '
            'fill="#C8643B">%s</text>' % (50 - sign_w / 2, sign_w, PAPER, INK, font_size, label))
    if for_sale:
        body += ('<g transform="rotate(-5 50 70)"><rect x="20" y="59" width="60" height="22" rx="3" fill="#FFFFFF" '
                 'stroke="#8E2A1C" stroke-width="2.5"/><text x="50" y="74.5" text-anchor="middle" '
                 'font-family="DejaVu Sans" font-weight="bold" font-size="10" fill="#E2553F">FOR SALE</text></g>')
    return body


def prop(name, size):
    s = size
    shapes = {
        "piggy": '<ellipse cx="50" cy="55" rx="38" ry="30" fill="#F5A3B5" stroke="#9A4A5E" stroke-width="4"/>'
                 '<ellipse cx="86" cy="52" rx="10" ry="12" fill="#F5A3B5" stroke="#9A4A5E" stroke-width="4"/>'
                 '<circle cx="84" cy="49" r="2.5" fill="#9A4A5E"/><circle cx="89" cy="55" r="2.5" fill="#9A4A5E"/>'
                 '<path d="M30,28 l6,-12 l8,12 z" fill="#F5A3B5" stroke="#9A4A5E" stroke-width="3"/>'
                 '<circle cx="66" cy="44" r="4" fill="#3A2418"/><rect x="40" y="24" width="20" height="4" rx="2" '
                 'fill="#9A4A5E"/><rect x="26" y="78" width="10" height="14" fill="#F5A3B5" stroke="#9A4A5E" '
                 'stroke-width="3"/><rect x="62" y="78" width="10" height="14" fill="#F5A3B5" stroke="#9A4A5E" '
                 'stroke-width="3"/>',
        "coins": ''.join('<ellipse cx="%d" cy="%d" rx="16" ry="7" fill="#F2C94C" stroke="#8A6A1A" stroke-width="3"/>'
                         % (50 + dx, 86 - k * 9) for dx, k in ((-28, 0), (-28, 1), (-28, 2), (0, 0), (0, 1), (0, 2),
                                                              (0, 3), (28, 0), (28, 1))),
        # The notice hangs in the Old Barrel and names it on a board above.
        "sign": '<rect x="14" y="4" width="72" height="18" rx="9" fill="#A86E3A" stroke="#5E3A1A" stroke-width="3"/>'
                '<text x="50" y="17" text-anchor="middle" font-family="DejaVu Sans" font-weight="bold" '
                'font-size="8.5" fill="%s">OLD BARREL</text>'
                '<path d="M50,22 V30" stroke="#5E3A1A" stroke-width="3"/><rect x="6" y="30" width="88" height="50" '
                'rx="6" fill="%s" stroke="%s" stroke-width="4"/><text x="50" y="52" text-anchor="middle" '
                'font-family="DejaVu Sans" font-weight="bold" font-size="14" fill="#C8643B">WAITRESS</text>'
                '<text x="50" y="70" text-anchor="middle" font-family="DejaVu Sans" font-weight="bold" '
                'font-size="14" fill="#C8643B">WANTED</text>' % (PAPER, PAPER, INK),
        "apron": '<path d="M30,20 h40 l8,70 q-28,10 -56,0 z" fill="#FFFFFF" stroke="#8A8A8A" stroke-width="4"/>'
                 '<path d="M30,20 q20,-20 40,0" stroke="#8A8A8A" stroke-width="4" fill="none"/>'
                 '<rect x="38" y="50" width="24" height="16" fill="none" stroke="#B8B8B8" stroke-width="3"/>',
        "flyer": '<g transform="rotate(-6 50 50)"><rect x="10" y="6" width="80" height="88" fill="#2E1A4F" '
                 'stroke="#E04AB8" stroke-width="4"/><text x="50" y="36" text-anchor="middle" font-family="DejaVu Sans" '
                 'font-weight="bold" font-size="15" fill="#39E6F0">NEON</text><text x="50" y="54" text-anchor="middle" '
                 'font-family="DejaVu Sans" font-weight="bold" font-size="15" fill="#39E6F0">NIGHTS</text>'
                 '<text x="50" y="78" text-anchor="middle" font-family="DejaVu Sans" font-size="10" fill="#FFD45C">'
                 'staff wanted</text></g>',
        "suitcase": '<rect x="10" y="30" width="80" height="56" rx="8" fill="#C8643B" stroke="#6E2A14" stroke-width="4"/>'
                    '<path d="M38,30 v-10 h24 v10" fill="none" stroke="#6E2A14" stroke-width="4"/>'
                    '<path d="M10,52 h80" stroke="#6E2A14" stroke-width="3"/>'
                    '<path d="M60,24 q10,-18 24,-6 l-4,10 z" fill="#E04AB8" stroke="#6E1A50" stroke-width="3"/>',
        "keys": '<circle cx="36" cy="40" r="18" fill="none" stroke="#D9A441" stroke-width="7"/>'
                '<path d="M52,50 l34,26 m-12,-9 l-8,10 m-2,-16 l-7,9" stroke="#D9A441" stroke-width="7" '
                'stroke-linecap="round"/>',
        "cake": '<rect x="16" y="46" width="68" height="40" rx="6" fill="#F6E7C8" stroke="%s" stroke-width="4"/>'
                '<path d="M16,58 q11,8 22,0 q11,8 22,0 q11,8 24,0" stroke="#E04AB8" stroke-width="5" fill="none"/>'
                '<rect x="46" y="24" width="8" height="22" fill="#7CC6E8" stroke="%s" stroke-width="2"/>'
                '<path d="M50,10 q6,8 0,14 q-6,-6 0,-14" fill="#FFD45C"/>' % (INK, INK),
        "mug": '<rect x="24" y="30" width="42" height="56" rx="6" fill="#F2B33D" stroke="#6B3E1A" stroke-width="4"/>'
               '<path d="M66,42 h8 a10,12 0 0 1 0,24 h-8" fill="none" stroke="#6B3E1A" stroke-width="5"/>'
               '<path d="M20,34 q0,-14 14,-10 q6,-10 20,-4 q14,-6 16,10 z" fill="#FFF8E8" stroke="#6B3E1A" '
               'stroke-width="3"/>',
        "heart": '<path d="M50,88 C10,60 10,24 34,22 C44,21 50,30 50,36 C50,30 56,21 66,22 C90,24 90,60 50,88 Z" '
                 'fill="#E2553F" stroke="#8E2A1C" stroke-width="4"/>',
        "cloud": '<path d="M20,60 q-14,-20 8,-28 q6,-22 30,-14 q20,-14 32,8 q18,4 10,26 z" fill="#8A96A4" '
                 'stroke="#4A5664" stroke-width="4" transform="translate(4,0) scale(0.9)"/>' + ''.join('<path d="M%d,68 l-5,14" stroke="#3CA0D8" '
                                                                 'stroke-width="4" stroke-linecap="round"/>'
                                                                 % x for x in (30, 48, 66, 84)),
        "plates": ''.join('<ellipse cx="50" cy="%d" rx="38" ry="9" fill="#FFFFFF" stroke="%s" stroke-width="3"/>'
                          % (86 - k * 12, INK) for k in range(6)),
        "sun": '<circle cx="50" cy="50" r="24" fill="#FFD45C" stroke="#C88A1A" stroke-width="4"/>' +
               ''.join('<path d="M50,50 m0,-32 v-12" stroke="#FFD45C" stroke-width="6" stroke-linecap="round" '
                       'transform="rotate(%d 50 50)"/>' % a for a in range(0, 360, 45)),
        "hut": hut("ROVIA'S", 9),
        "palms": hut("SUNNY PALMS", 6.5, for_sale=True),
    }
    return render(shapes[name], 100, 100).resize((s, s), qoxart.Image.LANCZOS)


def speech(text, w):
    lines = text.split("|")
    h = 16 + 18 * len(lines)
    body = ('<path d="M6,4 H%g Q%g,4 %g,12 V%g Q%g,%g %g,%g H34 L22,%g L24,%g H6 Q2,%g 2,%g V12 Q2,4 6,4 Z" '
            'fill="#FFFFFF" stroke="%s" stroke-width="2.5"/>'
            % (w - 6, w - 2, w - 2, h - 14, w - 2, h - 6, w - 6, h - 6, h, h - 6, h - 6, h - 14, INK))
    for i, line in enumerate(lines):
        body += ('<text x="%g" y="%d" text-anchor="middle" font-family="DejaVu Sans" font-weight="bold" '
                 'font-size="13" fill="%s">%s</text>' % (w / 2, 20 + 18 * i, INK, line))
    return render(body, w, h)


def beach_bar(w, h):
    """The beach bar of the ending, drawn at its size: straw roof on four posts, the sign ROVIA'S
    under the roof, a counter with four clean mugs on it, and an OPEN board leaning on its right."""
    mug = ('<g transform="translate(%g,170)"><rect x="0" y="0" width="18" height="24" rx="3" fill="#DDEFF5" '
           'stroke="#5E7A84" stroke-width="2"/><path d="M18,6 h4 a5,6 0 0 1 0,12 h-4" fill="none" stroke="#5E7A84" '
           'stroke-width="2.5"/><path d="M3,4 v16" stroke="#FFFFFF" stroke-width="2.5" stroke-linecap="round"/></g>')
    body = (
        # posts
        '<rect x="34" y="70" width="12" height="190" fill="#A8703A" stroke="#5E3A1A" stroke-width="3"/>'
        '<rect x="214" y="70" width="12" height="190" fill="#A8703A" stroke="#5E3A1A" stroke-width="3"/>'
        # back wall with a shelf of bottles
        '<rect x="46" y="80" width="168" height="120" fill="#E0BF7A" stroke="#8A6A2A" stroke-width="3"/>'
        '<path d="M56,130 H204" stroke="#8A6A2A" stroke-width="4"/>' +
        "".join('<rect x="%d" y="106" width="10" height="24" rx="3" fill="%s" stroke="#1E3A22" stroke-width="2"/>'
                % (66 + 22 * i, ("#2F6B3A", "#C8643B", "#3CC7C9", "#2F6B3A", "#F2A93B", "#C8643B")[i])
                for i in range(6)) +
        # straw roof
        '<path d="M8,84 L130,14 L252,84 Z" fill="#D9B25F" stroke="#8A6A2A" stroke-width="4" stroke-linejoin="round"/>' +
        "".join('<path d="M%g,%g l-7,20" stroke="#B08A3C" stroke-width="2.5"/>' % (28 + 22 * i, 80 - abs(i - 4.5) * 0)
                for i in range(10)) +
        # the sign
        '<rect x="70" y="42" width="120" height="32" rx="6" fill="#FFF4DC" stroke="#4A2C1A" stroke-width="3"/>'
        '<text x="130" y="66" text-anchor="middle" font-family="DejaVu Sans" font-weight="bold" font-size="20" '
        'fill="#C8643B">ROVIA\'S</text>'
        # the counter
        '<rect x="24" y="192" width="212" height="14" rx="3" fill="#8B5A2B" stroke="#4A2C12" stroke-width="3"/>'
        '<rect x="32" y="206" width="196" height="60" fill="#C8843F" stroke="#6E4320" stroke-width="3"/>' +
        "".join('<path d="M%d,210 V262" stroke="#A86E3A" stroke-width="3"/>' % (52 + 24 * i) for i in range(8)) +
        "".join(mug % (60 + 38 * i) for i in range(4)) +
        # the OPEN board on its easel
        '<path d="M250,176 L238,268 M278,176 L290,268" stroke="#5E3A1A" stroke-width="4" stroke-linecap="round"/>'
        '<rect x="232" y="150" width="64" height="40" rx="5" fill="#5BB85B" stroke="#2E7A31" stroke-width="3"/>'
        '<text x="264" y="177" text-anchor="middle" font-family="DejaVu Sans" font-weight="bold" font-size="17" '
        'fill="#FFFFFF">OPEN</text>')
    return svg_to_image(svg_doc(w, h, body, view="0 0 300 270"), w, h)


def ending_panel():
    """historieta_q: the beach bar on the right, Rovia cheering on the left with the keys in her
    raised hand, the cake with its candle on a crate in front."""
    w, h = 600, 430
    img = backdrop("playa", w, h)
    img.alpha_composite(beach_bar(330, 297), (250, 100))
    size = 290
    rovia = screens.heroine(int(size * 200 / 260), size, "cheer")
    rx, ry = 40, 118
    img.alpha_composite(rovia, (rx, ry))
    # The keys hang from her right hand (the hand at (167, 56) of the 200 x 260 drawing).
    keys = svg_to_image(svg_doc(36, 90, '<path d="M11,0 v10" stroke="#8A6A1A" stroke-width="3"/>'
                                '<circle cx="11" cy="20" r="9" fill="#FFF4DC" stroke="#8A6A1A" stroke-width="8"/>'
                                '<circle cx="11" cy="20" r="9" fill="none" stroke="#F2C94C" stroke-width="4"/>'
                                '<path d="M11,29 v28 m0,-9 h9 m-9,-9 h7" stroke="#8A6A1A" stroke-width="7" '
                                'stroke-linecap="round"/><path d="M11,29 v28 m0,-9 h9 m-9,-9 h7" stroke="#F2C94C" '
                                'stroke-width="3.5" stroke-linecap="round"/>', view="0 0 24 60"), 36, 90)
    scale = size / 260
    img.alpha_composite(keys, (int(rx + 167 * scale) - 16, int(ry + 56 * scale) + 6))
    crate = ('<rect x="4" y="50" width="92" height="46" fill="#C8843F" stroke="#6E4320" stroke-width="3"/>'
             '<path d="M4,73 H96 M35,50 V96 M66,50 V96" stroke="#A86E3A" stroke-width="3"/>'
             '<rect x="14" y="24" width="72" height="28" rx="5" fill="#F6E7C8" stroke="#4A2C1A" stroke-width="3"/>'
             '<path d="M14,34 q9,7 18,0 q9,7 18,0 q9,7 18,0 q9,7 18,0" stroke="#E04AB8" stroke-width="4" fill="none"/>'
             '<rect x="46" y="6" width="8" height="18" fill="#7CC6E8" stroke="#4A2C1A" stroke-width="2"/>'
             '<path d="M50,-4 q6,6 0,12 q-6,-6 0,-12" fill="#FFD45C" stroke="#C88A1A" stroke-width="1.5"/>')
    img.alpha_composite(svg_to_image(svg_doc(100, 100, crate, view="0 -8 100 108"), 100, 100), (222, 318))
    frame = render('<rect x="3" y="3" width="%d" height="%d" fill="none" stroke="#FFFFFF" stroke-width="6"/>'
                   '<rect x="1.5" y="1.5" width="%d" height="%d" fill="none" stroke="%s" stroke-width="3"/>'
                   % (w - 6, h - 6, w - 3, h - 3, INK), w, h)
    img.alpha_composite(frame)
    qoxart.save_jpg(img, "cutscene1", "historieta_q", quality=85)


def panel(archive, name, w, h, back, items):
    """A comic panel: the backdrop, then each item (kind, argument, x, y, size) with x and y as
    fractions of the panel, then a white border and an ink outline."""
    img = backdrop(back, w, h)
    for kind, arg, fx, fy, size in items:
        if kind == "rovia":
            # arg: the pose ("" waving), and "flip" to face the other way.
            words = arg.split()
            pose = next((w for w in words if w != "flip"), "wave")
            pic = screens.heroine(int(size * 200 / 260), size, pose)
            if "flip" in words:
                pic = pic.transpose(qoxart.Image.FLIP_LEFT_RIGHT)
        elif kind == "prop":
            pic = prop(arg, size)
        else:
            pic = speech(arg, size)
        img.alpha_composite(pic, (int(fx * w - pic.width / 2), int(fy * h - pic.height / 2)))
    frame = render('<rect x="3" y="3" width="%d" height="%d" fill="none" stroke="#FFFFFF" stroke-width="6"/>'
                   '<rect x="1.5" y="1.5" width="%d" height="%d" fill="none" stroke="%s" stroke-width="3"/>'
                   % (w - 6, h - 6, w - 3, h - 3, INK), w, h)
    img.alpha_composite(frame)
    qoxart.save_jpg(img, archive, name, quality=85)


PANELS = [
    # archive, name, w, h, backdrop, items
    ("cutscene0", "historieta_a", 300, 210, "playa", [("rovia", "cheer", 0.25, 0.62, 140), ("prop", "hut", 0.72, 0.6, 110)]),
    ("cutscene0", "historieta_b", 300, 215, "warm", [("rovia", "sad", 0.3, 0.55, 170), ("prop", "piggy", 0.72, 0.66, 100),
                                                     ("speech", "Empty!", 0.74, 0.2, 90)]),
    ("cutscene0", "historieta_c", 280, 280, "bar", [("prop", "sign", 0.5, 0.42, 150), ("rovia", "", 0.2, 0.72, 150)]),
    ("cutscene0", "historieta_d", 330, 300, "bar", [("rovia", "cheer", 0.3, 0.6, 210), ("prop", "apron", 0.72, 0.62, 110),
                                                    ("speech", "You start|tonight!", 0.72, 0.18, 130)]),
    ("cutscene0", "historieta_e", 300, 220, "bar", [("prop", "heart", 0.3, 0.5, 90), ("prop", "mug", 0.7, 0.55, 90)]),
    ("cutscene0", "historieta_h", 300, 220, "night", [("prop", "flyer", 0.5, 0.5, 170)]),
    ("cutscene0", "historieta_g", 300, 210, "warm", [("rovia", "", 0.3, 0.55, 170), ("prop", "suitcase", 0.72, 0.62, 110)]),
    ("cutscene0", "historieta_f", 300, 210, "disco", [("rovia", "tray", 0.5, 0.66, 130)]),
    ("cutscene0", "historieta_go", 520, 400, "sad", [("rovia", "sad flip", 0.45, 0.6, 280), ("prop", "cloud", 0.45, 0.14, 110),
                                                     ("prop", "piggy", 0.78, 0.78, 100),
                                                     ("speech", "I missed the|sales goal...", 0.72, 0.34, 150)]),
    ("cutscene1", "historieta_j", 330, 230, "disco", [("rovia", "sad", 0.3, 0.62, 160), ("speech", "So loud...", 0.7, 0.2, 110)]),
    ("cutscene1", "historieta_l", 380, 330, "restaurant", [("rovia", "", 0.42, 0.64, 230), ("speech", "Casa Verde!", 0.74, 0.3, 130)]),
    ("cutscene1", "historieta_m", 330, 220, "restaurant", [("prop", "plates", 0.3, 0.55, 120),
                                                          ("speech", "Six plates?", 0.7, 0.25, 120)]),
    ("cutscene1", "historieta_n", 310, 240, "restaurant", [("rovia", "tray", 0.3, 0.6, 180),
                                                          ("speech", "Two - but|very fast!", 0.72, 0.2, 120)]),
    ("cutscene1", "historieta_o", 320, 200, "warm", [("prop", "piggy", 0.35, 0.55, 110), ("prop", "coins", 0.72, 0.55, 100)]),
    ("cutscene1", "historieta_p", 280, 300, "playa", [("prop", "palms", 0.3, 0.6, 150), ("prop", "sun", 0.82, 0.14, 70)]),
    ("cutscene1", "historieta_i", 300, 230, "playa", [("rovia", "cheer", 0.25, 0.62, 170),
                                                     ("speech", "One season,|and it's yours!", 0.66, 0.24, 150)]),
    ("cutscene1", "historieta_r", 310, 215, "playa", [("rovia", "tray", 0.3, 0.6, 150), ("prop", "mug", 0.7, 0.6, 80)]),
]


def main():
    for archive, name, w, h, back, items in PANELS:
        panel(archive, name, w, h, back, items)
    ending_panel()


if __name__ == "__main__":
    main()
