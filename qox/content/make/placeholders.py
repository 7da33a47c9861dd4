#!/usr/bin/python3
"""Marked placeholders for every picture and animation the game loads that no generator has made
yet, so the program never stops on a missing name. Runs last (make/all.sh): whatever a real
generator wrote is left alone, and the placeholders this script wrote before (listed with their
checksums in data/.placeholders) are removed first unless something else has replaced them.

The names come from the table below (the game's fixed names) and from the scene files in the
data folders (their "image" and "animation" lines). Names drawn by the characters generator
(the waitress, customers, their props, cash and power-up pick-ups) are never made here."""
import hashlib
import io
import os
import re

import qoxart

RECORD = os.path.join(qoxart.DATA, ".placeholders")

# Fixed picture names: archive, name, width, height.
IMAGES = [
    # menu
    ("common", "bubble_frame_back", 640, 480), ("common", "qox_main", 200, 120),
    ("common", "qox_leftimage", 200, 260), ("common", "cork_pin", 20, 20), ("common", "cork_pin1", 20, 20),
    ("common", "cork_notme", 110, 80), ("common", "cork_pap_grande", 300, 190),
    ("common", "cork_cork", 410, 170), ("common", "screenframe", 190, 150),
    ("common", "clock", 64, 64), ("common", "clock_b", 64, 64), ("common", "clock_c", 64, 64),
    ("common", "clock_d", 64, 64), ("common", "bigbutton_active", 190, 170),
    ("common", "bigbutton_highlight", 190, 170), ("common", "bigbutton_pushed", 190, 170),
    # welcome dialog
    ("common", "qox_small", 140, 140), ("common", "welcome", 140, 100),
    # photo album
    ("common", "historieta_fondo", 64, 64), ("common", "album_prev", 24, 24), ("common", "album_stop", 24, 24),
    ("common", "album_next", 24, 24), ("common", "littlebutton_active", 48, 40),
    ("common", "littlebutton_highlight", 48, 40), ("common", "littlebutton_pushed", 48, 40),
    # HUD
    ("common", "burbuja_4", 170, 56), ("common", "burbuja_2", 90, 80), ("common", "burbuja_3", 70, 60),
    ("common", "cash_digits", 120, 22), ("common", "queued_1", 24, 24), ("common", "queued_2", 24, 24),
    ("common", "queued_3", 24, 24), ("common", "queued_4", 24, 24), ("common", "queued_5", 24, 24),
    ("common", "queued_extra", 24, 24), ("common", "powerup_ts", 48, 48), ("common", "powerup_hh", 48, 48),
    ("common", "powerup_sh", 48, 48), ("common", "powerup_cp", 48, 48),
    # inter-level board
    ("common", "cork", 80, 80), ("common", "papel", 524, 372), ("common", "pin", 22, 22),
    ("common", "graph", 200, 290), ("common", "dollarstack_1", 36, 10), ("common", "dollarstack_2", 36, 10),
    # story panels
    ("cutscene0", "historieta_a", 300, 210), ("cutscene0", "historieta_b", 300, 215),
    ("cutscene0", "historieta_c", 280, 280), ("cutscene0", "historieta_d", 330, 300),
    ("cutscene0", "historieta_e", 300, 220), ("cutscene0", "historieta_h", 300, 220),
    ("cutscene0", "historieta_g", 300, 210), ("cutscene0", "historieta_f", 300, 210),
    ("cutscene0", "historieta_go", 520, 400),
    ("cutscene1", "historieta_j", 330, 230), ("cutscene1", "historieta_l", 380, 330),
    ("cutscene1", "historieta_m", 330, 220), ("cutscene1", "historieta_n", 310, 240),
    ("cutscene1", "historieta_o", 320, 200), ("cutscene1", "historieta_p", 280, 300),
    ("cutscene1", "historieta_i", 300, 230), ("cutscene1", "historieta_r", 310, 215),
    ("cutscene1", "historieta_q", 600, 430),
] + [("common", "clock_%d" % i, 64, 64) for i in range(21)]

# Fixed animation names: archive, name, sequences (name, frame count, looping), frame size,
# insertion point words, extra script lines.
MUG_SEQS = ([("stand_" + w, 4, False) for w in ("vacio", "medio", "lleno", "espuma", "limpio")] +
            [("drink_" + w, 4, False) for w in ("vacio", "medio", "lleno", "espuma")])
ANIMS = [
    ("common", "jarro.anim", MUG_SEQS + [("canonical", 5, False)], (16, 20), "center bottom"),
    ("common", "cafe.anim", MUG_SEQS + [("canonical", 3, False)], (14, 12), "center bottom"),
    ("common", "blink.anim", [("default", 4, False)], (16, 16), "center center"),
    ("common", "jarro_brillo.anim", [("default", 2, True)], (26, 30), "center bottom"),
    ("common", "posavasos0.anim", [("default", 1, True), ("highlight", 2, True)], (28, 10), "center center"),
    ("common", "posavasos1.anim", [("default", 1, True), ("highlight", 2, True)], (28, 10), "center center"),
    ("common", "bonus_money.anim", [("default", 2, True)], (32, 32), "center center"),
    ("common", "bonus_gold.anim", [("default", 2, True)], (32, 32), "center center"),
    ("common", "bonus_silver.anim", [("default", 2, True)], (32, 32), "center center"),
    ("common", "bonus_bubble.anim", [("default", 2, True)], (32, 32), "center center"),
    ("common", "clock.anim", [("default", 21, False)], (64, 64), "center center"),
    ("common", "walk_marker.anim", [("default", 4, False)], (24, 12), "center center"),
    ("common", "tutorial_marker.anim", [("point_r", 2, True), ("point_l", 2, True)], (40, 30), "center center"),
    ("common", "snaps_bar.anim", [("default", 1, True)], (180, 140), "left top"),
    ("common", "snaps_disco.anim", [("default", 1, True)], (180, 140), "left top"),
    ("common", "snaps_rest.anim", [("default", 1, True)], (180, 140), "left top"),
    ("common", "snaps_playa.anim", [("default", 1, True)], (180, 140), "left top"),
]

# Made by the characters generator: never placeholders here.
OTHERS = re.compile(r"^(._rovia|ch_.*|globos|drunk|cash|powerup_(ts|hh|sh|cp))\.anim$")


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha1(f.read()).hexdigest()


def remove_old():
    if not os.path.exists(RECORD):
        return
    with open(RECORD, encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if len(parts) != 2:
                continue
            path = os.path.join(qoxart.DATA, parts[0])
            if os.path.exists(path) and digest(path) == parts[1]:
                os.remove(path)


class Writer:
    """Writes placeholder files and remembers them."""

    def __init__(self):
        self.written = []
        self.names = qoxart.existing_names()

    def has_image(self, name):
        name = name.lower()
        return any(name + suffix in self.names for suffix in (".png", ".jpg", ".subimage", ".tga", ""))

    def image(self, archive, name, w, h, label=None):
        if self.has_image(name):
            return
        img = qoxart.placeholder(w, h, label or name, name)
        self.record(qoxart.save_png(img, archive, name, colors=32))

    def anim(self, archive, name, seqs, size, inspos, label=None):
        if name.lower() in self.names or OTHERS.match(name):
            return
        stem = "ph_" + name[:-len(".anim")]
        lines = ["# Placeholder until the real art is drawn: %s" % name]
        frames = max(n for _, n, _ in seqs)
        for i in range(frames):
            frame = "%s_%d" % (stem, i)
            img = qoxart.placeholder(size[0], size[1], str(i), name)
            self.record(qoxart.save_png(img, archive, frame, colors=32))
            lines += ["load %s" % frame, "inspos %s %s" % (inspos, frame)]
        for seq, count, loop in seqs:
            lines.append("seq %s fps 6%s" % (seq, " loop" if loop else ""))
            lines += ["add %s_%d" % (stem, i) for i in range(count)]
        lines.append("default %s" % seqs[0][0])
        self.record(qoxart.write_text(archive, name, "\n".join(lines) + "\n"))

    def record(self, path):
        self.written.append(path)
        self.names[os.path.basename(path).lower()] = True


def scene_names():
    """(archive, kind, name) of every picture and animation that a scene file loads."""
    found = []
    for archive in qoxart.ARCHIVES:
        folder = os.path.join(qoxart.DATA, archive)
        if not os.path.isdir(folder):
            continue
        for fname in sorted(os.listdir(folder)):
            if not fname.endswith(".scene"):
                continue
            with open(os.path.join(folder, fname), encoding="utf-8") as f:
                for line in f:
                    tokens = line.split("#", 1)[0].split()
                    if len(tokens) < 2:
                        continue
                    cmd = tokens[0].lower()
                    if cmd == "image":
                        found.append((archive, "image", tokens[1]))
                    elif cmd == "animation":
                        found.append((archive, "anim", tokens[1]))
                    elif cmd == "background":
                        found.append((archive, "tile", tokens[1] + "1"))
    return found


def main():
    remove_old()
    w = Writer()
    for archive, name, width, height in IMAGES:
        w.image(archive, name, width, height)
    for archive, name, seqs, size, inspos in ANIMS:
        w.anim(archive, name, seqs, size, inspos)
    for archive, kind, name in scene_names():
        if kind == "image":
            w.image(archive, name, 640 if name.endswith("_back") else 120, 480 if name.endswith("_back") else 90)
        elif kind == "tile":
            w.image(archive, name, 32, 32, "tile")
        else:
            w.anim(archive, name, [("default", 1, True), ("highlight", 2, True)], (60, 90), "center bottom")
    with open(RECORD, "w", encoding="utf-8") as f:
        for path in sorted(w.written):
            f.write("%s %s\n" % (os.path.relpath(path, qoxart.DATA), digest(path)))


if __name__ == "__main__":
    main()
