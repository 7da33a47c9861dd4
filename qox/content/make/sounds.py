#!/usr/bin/python3
"""Samples and music of the common archive, synthesised here and encoded with oggenc.

Samples are short recipes below. Music tracks are rendered from the scores in src/music
(<name>.score: tempo, chords, melody, drum style): a soft bass, a chord pad with a plucked
arpeggio, a bell-like melody and light drums, mixed to a gentle level."""
import os
import subprocess
import tempfile
import wave

import numpy as np

import qoxart

RATE = 22050
rng = np.random.default_rng(1234)


def t_axis(seconds):
    return np.arange(int(RATE * seconds)) / RATE


def env(n, attack=0.005, decay=0.2):
    """Attack then exponential decay, n samples long."""
    t = np.arange(n) / RATE
    a = np.clip(t / max(attack, 1e-4), 0, 1)
    return a * np.exp(-t / decay)


def tone(freq, seconds, decay=0.2, attack=0.005, partials=((1, 1.0),)):
    t = t_axis(seconds)
    out = np.zeros_like(t)
    for mult, amp in partials:
        out += amp * np.sin(2 * np.pi * freq * mult * t)
    return out * env(len(t), attack, decay)


def noise(seconds):
    return rng.standard_normal(int(RATE * seconds))


def lowpass(x, cutoff):
    """One-pole low-pass filter."""
    a = np.exp(-2 * np.pi * cutoff / RATE)
    y = np.zeros_like(x)
    acc = 0.0
    for i, v in enumerate(x):
        acc = (1 - a) * v + a * acc
        y[i] = acc
    return y


def highpass(x, cutoff):
    return x - lowpass(x, cutoff)


def mix(length, *parts):
    """Adds (offset seconds, signal) parts into one signal `length` seconds long."""
    out = np.zeros(int(RATE * length))
    for offset, sig in parts:
        start = int(RATE * offset)
        end = min(len(out), start + len(sig))
        if end > start:
            out[start:end] += sig[:end - start]
    return out


def finish(x, peak=0.6, fade=0.01):
    x = x - np.mean(x)
    m = np.max(np.abs(x)) or 1.0
    x = x / m * peak
    n = int(RATE * fade)
    if n and len(x) > 2 * n:
        x[:n] *= np.linspace(0, 1, n)
        x[-n:] *= np.linspace(1, 0, n)
    return x


def encode(x, name, quality=3):
    """Writes the signal as <name>.ogg into the common archive."""
    pcm = (np.clip(x, -1, 1) * 32000).astype("<i2")
    with tempfile.TemporaryDirectory() as tmp:
        wav_path = os.path.join(tmp, "s.wav")
        ogg_path = os.path.join(tmp, "s.ogg")
        with wave.open(wav_path, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(pcm.tobytes())
        # A fixed serial number keeps the output the same from run to run.
        subprocess.run(["oggenc", "-Q", "-q", str(quality), "-s", "4242", "-o", ogg_path, wav_path],
                       check=True)
        with open(ogg_path, "rb") as f:
            qoxart.write_bytes("common", name + ".ogg", f.read())


BELL = ((1, 1.0), (2.0, 0.35), (3.01, 0.15), (4.2, 0.06))
GLASS = ((1, 1.0), (2.76, 0.4), (5.4, 0.15))


def samples():
    reseed("samples")
    # A mug set down: a glassy clink over a soft wooden knock.
    knock = lowpass(noise(0.08), 900) * env(int(RATE * 0.08), 0.001, 0.02)
    encode(finish(mix(0.35, (0, knock * 1.5), (0.005, tone(1850, 0.33, 0.07, 0.001, GLASS) * 0.5)), 0.5),
           "snd_sitglas")
    # A mug lifted: a short rising blip.
    t = t_axis(0.12)
    blip = np.sin(2 * np.pi * (500 + 1600 * t) * t) * env(len(t), 0.002, 0.04)
    encode(finish(blip, 0.45), "snd_pickup")
    # Stars: a quick sparkling arpeggio.
    notes = [1046.5, 1318.5, 1568.0, 2093.0]
    encode(finish(mix(0.7, *[(i * 0.07, tone(f, 0.45, 0.15, 0.002, BELL)) for i, f in enumerate(notes)]), 0.5),
           "snd_stars")
    # Washing: a swish of water with a few bubbles.
    n = noise(0.8)
    swish = highpass(lowpass(n, 2500), 300) * np.sin(np.pi * np.linspace(0, 1, len(n))) ** 2
    bubbles = [(rng.uniform(0.05, 0.6), tone(rng.uniform(700, 1300), 0.08, 0.025, 0.002)) for _ in range(9)]
    encode(finish(mix(0.8, (0, swish), *[(o, b * 0.35) for o, b in bubbles]), 0.45), "snd_wash")
    # Beer from the tap: a gurgling pour.
    n = lowpass(noise(1.0), 1400)
    gurgle = 0.6 + 0.4 * np.sin(2 * np.pi * 9 * t_axis(1.0))
    shape = np.minimum(1, np.linspace(0, 6, len(n))) * np.minimum(1, np.linspace(5, 0, len(n)))
    encode(finish(highpass(n, 200) * gurgle * shape, 0.4), "snd_beer")
    # Coffee machine: a low hum with steam.
    t = t_axis(1.1)
    hum = (np.sin(2 * np.pi * 110 * t) + 0.4 * np.sin(2 * np.pi * 220 * t)) * 0.5
    steam = highpass(noise(1.1), 3000) * 0.25
    shape = np.minimum(1, np.linspace(0, 8, len(t))) * np.minimum(1, np.linspace(6, 0, len(t)))
    encode(finish((hum + steam) * shape, 0.4), "snd_coffee")
    # Cash register: a drawer click and two bells.
    click = highpass(noise(0.03), 2000) * env(int(RATE * 0.03), 0.001, 0.008)
    encode(finish(mix(0.7, (0, click), (0.04, tone(1760, 0.6, 0.2, 0.002, BELL)),
                      (0.12, tone(2217, 0.55, 0.22, 0.002, BELL))), 0.5), "snd_register")
    # Power-up: a bright rising run.
    notes = [523.3, 659.3, 784.0, 1046.5, 1318.5, 1568.0]
    encode(finish(mix(0.8, *[(i * 0.055, tone(f, 0.35, 0.12, 0.003, ((1, 1), (2, 0.3)))) for i, f in
                             enumerate(notes)]), 0.5), "snd_powerup")
    # Closing time: a warm gong.
    gong = tone(196, 2.4, 0.9, 0.01, ((1, 1.0), (1.48, 0.5), (2.03, 0.35), (2.74, 0.2), (3.9, 0.1)))
    encode(finish(gong, 0.55, 0.05), "snd_gong")
    # Clock tick.
    encode(finish(highpass(noise(0.04), 1500) * env(int(RATE * 0.04), 0.001, 0.006), 0.35), "snd_clocktick")
    # A mistake: a soft falling "bwomp".
    t = t_axis(0.45)
    f = 330 * np.exp(-t * 1.6)
    phase = 2 * np.pi * np.cumsum(f) / RATE
    bwomp = (np.sin(phase) + 0.3 * np.sin(2 * phase)) * env(len(t), 0.01, 0.18)
    encode(finish(lowpass(bwomp, 1800), 0.45), "snd_mistake")
    # Buttons: a little pop when clicked, a faint blip under the pointer.
    t = t_axis(0.06)
    pop = np.sin(2 * np.pi * (900 - 4000 * t) * t) * env(len(t), 0.001, 0.015)
    encode(finish(pop, 0.4), "snd_click")
    encode(finish(tone(1568, 0.05, 0.015, 0.002) , 0.18), "snd_hover")


# ---- Music ----
#
# A score is a text file of "key value..." lines; '#' starts a comment. Keys before the first
# "section" line are the track's defaults: tempo (beats a minute), loop (yes/no), and the voices
# below. A "section NAME" line starts a section: its own chords ("Am:4 G7:2 ..." symbols with
# their beats), melody ("A4:1 C#5:0.5 R:1 ...", R a rest) and any voice key, which replaces the
# default for that section. "form" lines ("form NAME/key=value/...", several entries to a line
# or one) play the sections in order, each entry with voice keys of its own, so one section can
# come back with another lead, register, accompaniment or drum pattern. A score without sections
# is one section played once.
#
# Voice keys: lead (bell, marimba, steel, pluck, flute, reed, organ, synth, strings, none),
# octave (the melody moved by whole octaves), double (the melody again that many semitones
# away, quieter), comp (arp, pad, broken, stab, skank, strum, none), bass (root, two, walk,
# octave, bounce, long, none), drums (none, soft, brush, swing, ride, disco, hats, island,
# sticks), fill (yes: a drum fill over the section's last bar) and vary (yes: the second half of
# each section voices its chords in their first inversion and moves the root and long bass lines,
# so that a phrase that comes back within a section is not played the same).

NOTE_INDEX = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
VOICE_KEYS = ("lead", "octave", "double", "comp", "bass", "drums", "fill", "vary")


def note_freq(name):
    """"A4", "C#5", "Bb4" -> frequency."""
    letter = name[0]
    rest = name[1:]
    semis = NOTE_INDEX[letter]
    while rest and rest[0] in "#b":
        semis += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    octave = int(rest)
    midi = 12 * (octave + 1) + semis
    return 440.0 * 2 ** ((midi - 69) / 12.0)


def chord_notes(symbol):
    """"Am", "G7", "F#", "Bb", "Bdim" -> root frequency (octave 3) and the chord's semitone
    offsets."""
    root = symbol[0]
    rest = symbol[1:]
    if rest[:1] in ("#", "b"):
        root += rest[0]
        rest = rest[1:]
    if rest.startswith("dim"):
        intervals = [0, 3, 6, 9]
    else:
        minor = rest.startswith("m") and not rest.startswith("maj")
        intervals = [0, 3 if minor else 4, 7]
        if rest.endswith("maj7"):
            intervals.append(11)
        elif rest.endswith("7"):
            intervals.append(10)
    return note_freq(root + "3"), intervals


def pluck(freq, seconds, decay, bright=0.5):
    return tone(freq, seconds, decay, 0.004, ((1, 1.0), (2, bright), (3, bright * 0.4), (4, bright * 0.15)))


def pad(freq, seconds):
    t = t_axis(seconds)
    sig = sum(a * np.sin(2 * np.pi * freq * m * t + m) for m, a in ((1, 1.0), (2, 0.25), (3, 0.08)))
    shape = np.minimum(1, t / 0.15) * np.minimum(1, (seconds - t) / 0.25)
    return sig * np.clip(shape, 0, 1)


def held(freq, seconds, partials, attack=0.03, release=0.12, vib=(5.0, 0.0), trem=(0.0, 0.0),
         detune=0.0):
    """A note that sounds for its length: additive partials with vibrato (rate, depth as a
    fraction of the pitch), tremolo (rate, depth) and an optional detuned second voice."""
    t = t_axis(seconds + release)
    vib_rate, vib_depth = vib
    # Vibrato grows in after the attack, as a player's does.
    depth = vib_depth * np.clip((t - 0.15) / 0.3, 0, 1)
    out = np.zeros_like(t)
    for shift in ((1.0,) if not detune else (1.0 - detune, 1.0 + detune)):
        phase = 2 * np.pi * np.cumsum(freq * shift * (1 + depth * np.sin(2 * np.pi * vib_rate * t))) / RATE
        for mult, amp in partials:
            out += amp * np.sin(phase * mult + mult)
    shape = np.clip(t / attack, 0, 1) * np.clip((seconds + release - t) / release, 0, 1)
    if trem[1]:
        shape = shape * (1 - trem[1] * (0.5 + 0.5 * np.sin(2 * np.pi * trem[0] * t)))
    return out * shape


ORGAN = ((1, 1.0), (2, 0.55), (3, 0.3), (4, 0.2), (6, 0.08))
REED = ((1, 1.0), (3, 0.42), (5, 0.2), (7, 0.1), (9, 0.04))
FLUTE = ((1, 1.0), (2, 0.12), (3, 0.05))
SAW = tuple((m, 0.9 / m) for m in range(1, 8))


def lead_note(voice, freq, seconds):
    """One melody note of `seconds` in the named voice, at a common loudness."""
    if voice == "bell":
        return tone(freq, seconds + 0.3, 0.35 * seconds + 0.1, 0.006, BELL) * 0.3
    if voice == "marimba":
        return tone(freq, min(seconds, 0.6) + 0.25, 0.16, 0.002, ((1, 1.0), (3.93, 0.22), (9.4, 0.05))) * 0.38
    if voice == "steel":
        return tone(freq, seconds + 0.35, 0.3 * seconds + 0.12, 0.003,
                    ((1, 1.0), (2.0, 0.55), (3.01, 0.22), (4.16, 0.1), (5.3, 0.04))) * 0.3
    if voice == "pluck":
        return pluck(freq, seconds + 0.4, 0.25 * seconds + 0.12, 0.7) * 0.3
    if voice == "flute":
        return held(freq, seconds, FLUTE, 0.06, 0.12, (5.2, 0.006)) * 0.16
    if voice == "reed":
        return lowpass_fast(held(freq, seconds, REED, 0.04, 0.1, (4.8, 0.005)), 2600) * 0.15
    if voice == "organ":
        return held(freq, seconds * 0.92, ORGAN, 0.01, 0.07, trem=(6.0, 0.18)) * 0.13
    if voice == "synth":
        return lowpass_fast(held(freq, seconds * 0.85, SAW, 0.01, 0.09, (5.5, 0.003), detune=0.004), 3000) * 0.1
    if voice == "strings":
        return held(freq, seconds, SAW[:5], 0.12, 0.3, (5.0, 0.004), detune=0.003) * 0.1
    raise ValueError("unknown lead voice " + voice)


def lowpass_fast(x, cutoff):
    """The one-pole low-pass of `lowpass`, twice over, in blocks of numpy work (for long notes)."""
    for _ in range(2):
        a = np.exp(-2 * np.pi * cutoff / RATE)
        # y[n] = (1 - a) x[n] + a y[n-1], solved as a scaled prefix sum in short blocks so that
        # the powers of a stay representable.
        y = np.empty_like(x)
        acc = 0.0
        block = 256
        powers = a ** np.arange(1, block + 1)
        for start in range(0, len(x), block):
            seg = x[start:start + block] * (1 - a)
            n = len(seg)
            p = powers[:n]
            y[start:start + n] = p * (acc + np.cumsum(seg / p))
            acc = y[start + n - 1]
        x = y
    return x


def drum_kit():
    kick = lambda: np.sin(2 * np.pi * np.cumsum(60 + 90 * np.exp(-t_axis(0.25) * 30)) / RATE) * env(
        int(RATE * 0.25), 0.002, 0.09)
    hat = lambda d=0.03: highpass(noise(0.08), 6000) * env(int(RATE * 0.08), 0.001, d)
    snare = lambda: (highpass(noise(0.2), 1200) * 0.7 + tone(190, 0.2, 0.05)) * env(int(RATE * 0.2), 0.001, 0.06)
    ride = lambda: (tone(3150, 0.5, 0.3, 0.001, ((1, 0.5), (1.47, 0.4), (2.09, 0.3))) * 0.3 +
                    highpass(noise(0.5), 5000) * env(int(RATE * 0.5), 0.001, 0.12) * 0.5)
    brush = lambda: highpass(noise(0.25), 2500) * env(int(RATE * 0.25), 0.03, 0.08)
    stick = lambda: highpass(noise(0.05), 2500) * env(int(RATE * 0.05), 0.001, 0.01) + tone(
        1650, 0.05, 0.012, 0.001)
    tom = lambda f: np.sin(2 * np.pi * np.cumsum(f * (1 + 0.5 * np.exp(-t_axis(0.3) * 20))) / RATE) * env(
        int(RATE * 0.3), 0.002, 0.12)
    return dict(kick=kick, hat=hat, snare=snare, ride=ride, brush=brush, stick=stick, tom=tom)


def drum_hits(style, beats, beat, fill=False):
    """(offset, signal) parts of the drum pattern over `beats` beats; with `fill`, the last
    bar is a fill of snare and toms instead."""
    parts = []
    if style == "none":
        return parts
    k = drum_kit()
    last_bar = beats - 4 if fill else beats
    for b in range(last_bar):
        at = b * beat
        if style == "disco":
            parts += [(at, k["kick"]() * 0.9), (at + beat / 2, k["hat"](0.04) * 0.35)]
            if b % 2 == 1:
                parts.append((at, k["snare"]() * 0.45))
        elif style == "hats":
            parts += [(at + beat / 2, k["hat"](0.04) * 0.3), (at + beat / 4 * 3, k["hat"](0.02) * 0.12)]
            if b % 4 == 0:
                parts.append((at, k["kick"]() * 0.45))
        elif style in ("soft", "brush"):
            if b % 4 == 0:
                parts.append((at, k["kick"]() * 0.6))
            parts.append((at + beat / 2, k["hat"](0.02 if style == "brush" else 0.03) * 0.18))
            if style == "brush" and b % 2 == 1:
                parts.append((at, k["brush"]() * 0.2))
        elif style == "swing":
            if b % 2 == 0:
                parts.append((at, k["kick"]() * 0.6))
            else:
                parts.append((at, k["snare"]() * 0.25))
            parts += [(at, k["hat"]() * 0.2), (at + beat * 2 / 3, k["hat"]() * 0.15)]
        elif style == "ride":
            parts.append((at, k["ride"]() * 0.16))
            if b % 2 == 1:
                parts += [(at + beat * 2 / 3, k["ride"]() * 0.1), (at, k["hat"](0.015) * 0.15)]
            if b % 4 == 0:
                parts.append((at, k["kick"]() * 0.45))
        elif style == "island":
            if b % 4 in (0, 2):
                parts.append((at, k["kick"]() * 0.6))
            parts.append((at + beat / 2, k["snare"]() * 0.18))
            parts.append((at + beat * 0.75, k["hat"]() * 0.15))
        elif style == "sticks":
            if b % 4 == 0:
                parts.append((at, k["kick"]() * 0.5))
            parts.append((at + (beat / 2 if b % 2 else 0), k["stick"]() * 0.22))
            parts.append((at + beat * 0.75, k["hat"](0.015) * 0.12))
        else:
            raise ValueError("unknown drum style " + style)
    if fill:
        at = last_bar * beat
        parts.append((at, k["kick"]() * 0.55))
        for i in range(6):
            parts.append((at + i * beat / 2, k["snare"]() * (0.14 + 0.03 * i)))
        for i, f in enumerate((180, 140, 110, 90)):
            parts.append((at + 3 * beat + i * beat / 4, k["tom"](f) * 0.35))
    return parts


def comp_parts(style, root, intervals, dur, beat, turned=False):
    """The accompaniment of one chord `dur` beats long, from its start; `turned` voices the
    chord in its first inversion (the root an octave up)."""
    parts = []
    tones = [root * 2 ** (iv / 12.0) for iv in intervals]
    if turned:
        tones = tones[1:] + [tones[0] * 2]
    if style in ("arp", "pad"):
        for f in tones:
            parts.append((0, pad(f, dur * beat) * (0.07 if style == "arp" else 0.1)))
    if style == "arp":
        for k in range(int(dur * 2)):
            parts.append((k * beat / 2, pluck(tones[k % len(tones)] * 2, beat, 0.18, 0.2) * 0.12))
    elif style == "broken":
        # A piano's left hand: root, fifth, tenth, fifth on the eighths.
        order = [0, 2, 1, 2] if len(tones) < 4 else [0, 2, 3, 1]
        piano = ((1, 1.0), (2, 0.45), (3, 0.18), (4, 0.08))
        for k in range(int(dur * 2)):
            i = order[k % len(order)]
            f = tones[i] * (2 if i == 1 else 1)
            parts.append((k * beat / 2, tone(f, beat * 1.5, 0.5, 0.003, piano) * (0.13 if k % 4 == 0 else 0.09)))
    elif style in ("stab", "skank"):
        # Short chords: on beats two and four (stab), or on every off-beat (skank).
        hits = [b for b in range(int(dur)) if b % 2 == 1] if style == "stab" else \
            [b + 0.5 for b in range(int(dur))]
        for b in hits:
            for f in tones:
                parts.append((b * beat, pluck(f * 2, 0.25, 0.07, 0.5) * 0.08))
    elif style == "strum":
        # A guitar: down on the beat, up on the "and" of two and three, strings 12 ms apart.
        for b, up in ((0, False), (1.5, True), (2.5, True), (3, False)):
            if b >= dur:
                continue
            strings = [tones[0] / 2] + tones[:3] + [tones[0] * 2]
            if up:
                strings = strings[::-1][:4]
            for i, f in enumerate(strings):
                parts.append((b * beat + i * 0.012, pluck(f, beat * 1.2, 0.35, 0.5) * (0.05 if up else 0.07)))
    elif style not in ("none", "pad"):
        raise ValueError("unknown accompaniment " + style)
    return parts


def bass_parts(style, root, intervals, dur, beat, next_root, turned=False):
    """The bass line of one chord `dur` beats long (next_root: the following chord's root);
    `turned` moves the root and long lines: the octave instead of the fifth, the fifth halfway."""
    low = root / 2
    note = lambda f, n, d=0.3: pluck(f, n * beat, d, 0.3) * 0.55
    if style == "root" and turned:
        return [(0, note(low, 2, 0.5)), (2 * beat, note(low * 2, dur - 2, 0.3) * 0.55)]
    if style == "long" and turned:
        return [(0, pluck(low, dur * beat / 2, 0.8, 0.15) * 0.5),
                (dur * beat / 2, pluck(low * 1.5, dur * beat / 2, 0.8, 0.15) * 0.45)]
    if style == "root":
        # The root for the whole chord, its fifth from the third beat.
        return [(0, note(low, dur, 0.5)), (2 * beat, pluck(low * 1.5, dur * beat / 2, 0.3, 0.3) * 0.3)]
    if style == "two":
        # Half notes, root and fifth: the "two feel" of a swing band's quieter chorus.
        return [(b * beat, note(low * (1.5 if b % 4 == 2 else 1.0), 2, 0.4)) for b in range(0, int(dur), 2)]
    if style == "long":
        return [(0, pluck(low, dur * beat, 1.2, 0.15) * 0.5)]
    if style == "walk":
        # Quarter notes through the chord, the last one a step towards the next root.
        line = [0, intervals[1], 7, 9 if intervals[1] == 4 else 10]
        parts = []
        for b in range(int(dur)):
            if b == int(dur) - 1 and dur > 1:
                target = next_root / 2
                while target > low * 1.5:
                    target /= 2
                while target < low / 1.5:
                    target *= 2
                f = target * (2 ** (-1 / 12.0) if target > low else 2 ** (1 / 12.0))
            else:
                f = low * 2 ** (line[b % 4] / 12.0)
            parts.append((b * beat, note(f, 1, 0.22) * (1.0 if b % 2 == 0 else 0.85)))
        return parts
    if style == "octave":
        return [(k * beat / 2, note(low * (2 if k % 2 else 1), 0.5, 0.12) * 0.9) for k in range(int(dur * 2))]
    if style == "bounce":
        parts = []
        for b, iv in ((0, 0), (1.5, 0), (2, 7), (3.5, 12)):
            if b < dur:
                parts.append((b * beat, note(low * 2 ** (iv / 12.0), 0.5, 0.18)))
        return parts
    if style == "none":
        return []
    raise ValueError("unknown bass " + style)


def read_score(path):
    """-> (defaults, {section: settings}, form [(section, settings)]) of a score file."""
    defaults = {"tempo": "100", "loop": "yes", "lead": "bell", "octave": "0", "double": "0",
                "comp": "arp", "bass": "root", "drums": "soft", "fill": "no", "vary": "no"}
    sections = {}
    form = []
    current = defaults
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split("#", 1)[0].split()
            if not words:
                continue
            key, values = words[0], words[1:]
            if key == "section":
                current = sections.setdefault(values[0], {})
            elif key in ("chords", "melody"):
                current[key] = [(v.split(":")[0], float(v.split(":")[1])) for v in values]
            elif key == "form":
                for entry in values:
                    name, *mods = entry.split("/")
                    form.append((name, dict(m.split("=", 1) for m in mods)))
            else:
                current[key] = values[0] if values else ""
    if not sections:
        sections["main"] = {k: defaults.pop(k) for k in ("chords", "melody") if k in defaults}
    if not form:
        form = [(name, {}) for name in sections]
    for name, mods in form:
        if name not in sections:
            raise ValueError("%s: the form plays an unknown section %s" % (path, name))
        if set(mods) - set(VOICE_KEYS):
            raise ValueError("%s: unknown keys %s in the form" % (path, sorted(set(mods) - set(VOICE_KEYS))))
    return defaults, sections, form


def render_section(section, voice, beat):
    """(offset, signal) parts of one pass through a section, and its length in seconds."""
    chords = section.get("chords", [])
    melody = section.get("melody", [])
    beats = sum(d for _, d in chords)
    parts = []
    at = 0.0
    for i, (symbol, dur) in enumerate(chords):
        root, intervals = chord_notes(symbol)
        next_root = chord_notes(chords[(i + 1) % len(chords)][0])[0]
        turned = voice["vary"] == "yes" and at >= beats * beat / 2
        parts += [(at + o, s) for o, s in bass_parts(voice["bass"], root, intervals, dur, beat, next_root, turned)]
        parts += [(at + o, s) for o, s in comp_parts(voice["comp"], root, intervals, dur, beat, turned)]
        at += dur * beat
    if voice["lead"] != "none":
        shift = 2 ** int(voice["octave"])
        double = int(voice["double"])
        at = 0.0
        for note, dur in melody:
            # A melody longer than its chords stops with them.
            if at >= beats * beat:
                break
            if note != "R":
                f = note_freq(note) * shift
                parts.append((at, lead_note(voice["lead"], f, dur * beat)))
                if double:
                    parts.append((at, lead_note(voice["lead"], f * 2 ** (double / 12.0), dur * beat) * 0.45))
            at += dur * beat
    parts += drum_hits(voice["drums"], int(beats), beat, voice["fill"] == "yes")
    return parts, beats * beat


def render_score(path):
    defaults, sections, form = read_score(path)
    beat = 60.0 / float(defaults["tempo"])
    parts = []
    at = 0.0
    for name, mods in form:
        voice = {k: mods.get(k, sections[name].get(k, defaults[k])) for k in VOICE_KEYS}
        section_parts, length = render_section(sections[name], voice, beat)
        parts += [(at + o, s) for o, s in section_parts]
        at += length
    length = at
    tail = 0.0 if defaults["loop"] == "yes" else 1.5
    total = length + tail
    x = mix(total + 2.0, *parts)
    if defaults["loop"] == "yes":
        # Whatever rings past the end wraps to the start, so the loop is seamless.
        n = int(RATE * length)
        looped = x[:n].copy()
        rest = x[n:]
        looped[:len(rest)] += rest
        x = looped
        return finish(x, 0.55, 0.0)
    return finish(x[:int(RATE * total)], 0.55, 0.3)


def reseed(name):
    """Each sound draws its noise from its own stream, so adding a sound changes no other."""
    global rng
    rng = np.random.default_rng(sum(ord(c) * (i + 1) for i, c in enumerate(name)))


def music():
    folder = os.path.join(qoxart.SRC, "music")
    for name in sorted(os.listdir(folder)):
        if name.endswith(".score"):
            reseed(name)
            encode(render_score(os.path.join(folder, name)), name[:-len(".score")], quality=1)


def main():
    samples()
    music()


if __name__ == "__main__":
    main()
