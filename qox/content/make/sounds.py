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

NOTE_INDEX = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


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
    """"Am", "G7", "F#", "Bb" -> root frequency (octave 3) and the chord's semitone offsets."""
    root = symbol[0]
    rest = symbol[1:]
    if rest[:1] in ("#", "b"):
        root += rest[0]
        rest = rest[1:]
    minor = rest.startswith("m")
    seventh = rest.endswith("7")
    intervals = [0, 3 if minor else 4, 7] + ([10] if seventh else [])
    return note_freq(root + "3"), intervals


def pluck(freq, seconds, decay, bright=0.5):
    return tone(freq, seconds, decay, 0.004, ((1, 1.0), (2, bright), (3, bright * 0.4), (4, bright * 0.15)))


def pad(freq, seconds):
    t = t_axis(seconds)
    sig = sum(a * np.sin(2 * np.pi * freq * m * t + m) for m, a in ((1, 1.0), (2, 0.25), (3, 0.08)))
    shape = np.minimum(1, t / 0.15) * np.minimum(1, (seconds - t) / 0.25)
    return sig * np.clip(shape, 0, 1)


def drum_hits(style, beats, beat):
    """(offset, signal) parts of the drum pattern over `beats` beats."""
    parts = []
    if style == "none":
        return parts
    kick = lambda: np.sin(2 * np.pi * np.cumsum(60 + 90 * np.exp(-t_axis(0.25) * 30)) / RATE) * env(
        int(RATE * 0.25), 0.002, 0.09)
    hat = lambda d=0.03: highpass(noise(0.08), 6000) * env(int(RATE * 0.08), 0.001, d)
    snare = lambda: (highpass(noise(0.2), 1200) * 0.7 + tone(190, 0.2, 0.05)) * env(int(RATE * 0.2), 0.001, 0.06)
    for b in range(beats):
        at = b * beat
        if style == "disco":
            parts += [(at, kick() * 0.9), (at + beat / 2, hat(0.04) * 0.35)]
            if b % 2 == 1:
                parts.append((at, snare() * 0.45))
        elif style in ("soft", "brush"):
            if b % 4 == 0:
                parts.append((at, kick() * 0.6))
            parts.append((at + beat / 2, hat(0.02 if style == "brush" else 0.03) * 0.18))
            if style == "brush" and b % 2 == 1:
                parts.append((at, highpass(noise(0.25), 2500) * env(int(RATE * 0.25), 0.03, 0.08) * 0.2))
        elif style == "swing":
            if b % 2 == 0:
                parts.append((at, kick() * 0.6))
            else:
                parts.append((at, snare() * 0.25))
            parts += [(at, hat() * 0.2), (at + beat * 2 / 3, hat() * 0.15)]
        elif style == "island":
            if b % 4 in (0, 2):
                parts.append((at, kick() * 0.6))
            parts.append((at + beat / 2, snare() * 0.18))
            parts.append((at + beat * 0.75, hat() * 0.15))
    return parts


def render_score(path):
    settings = {"tempo": "100", "drums": "soft", "loop": "yes"}
    chords = []
    melody = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].split()
            if not line:
                continue
            if line[0] == "chords":
                chords = [(c.split(":")[0], float(c.split(":")[1])) for c in line[1:]]
            elif line[0] == "melody":
                melody = [(m.split(":")[0], float(m.split(":")[1])) for m in line[1:]]
            else:
                settings[line[0]] = line[1] if len(line) > 1 else ""
    beat = 60.0 / float(settings["tempo"])
    beats = int(sum(d for _, d in chords))
    length = beats * beat
    tail = 0.0 if settings["loop"] == "yes" else 1.5
    parts = []
    at = 0.0
    for symbol, dur in chords:
        root, intervals = chord_notes(symbol)
        parts.append((at, pluck(root / 2, dur * beat, 0.5, 0.3) * 0.55))
        parts.append((at + 2 * beat, pluck(root / 2 * 1.5, dur * beat / 2, 0.3, 0.3) * 0.3))
        for k, iv in enumerate(intervals):
            parts.append((at, pad(root * 2 ** (iv / 12.0), dur * beat) * 0.07))
        for k in range(int(dur * 2)):
            iv = intervals[k % len(intervals)]
            parts.append((at + k * beat / 2, pluck(root * 2 * 2 ** (iv / 12.0), beat, 0.18, 0.2) * 0.12))
        at += dur * beat
    at = 0.0
    for name, dur in melody:
        if at >= length:
            break
        if name != "R":
            parts.append((at, tone(note_freq(name), dur * beat + 0.3, 0.35 * dur * beat + 0.1, 0.006, BELL) * 0.3))
        at += dur * beat
    parts += drum_hits(settings["drums"], beats, beat)
    total = length + tail
    x = mix(total + 2.0, *parts)
    if settings["loop"] == "yes":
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
