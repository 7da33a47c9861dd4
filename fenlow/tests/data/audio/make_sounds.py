#!/usr/bin/env python3
"""Writes the small sound files of the audio-driver tests into this folder.

Usage: python3 fenlow/tests/data/audio/make_sounds.py
WAV files are written with Python's wave module; the OGG Vorbis files are encoded by oggenc
(Debian package vorbis-tools) from WAV files written to a temporary folder. All sounds are
22050 Hz, mono, 16-bit sines of 441 Hz (50 samples per period); the tests repeat the
amplitudes and durations below and measure what the mixer makes of them.
"""
import math
import os
import struct
import subprocess
import tempfile
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
RATE = 22050
PERIOD = 50  # samples per period of the 441 Hz sine


def sine(amplitude, seconds):
    count = int(RATE * seconds)
    return [int(round(amplitude * math.sin(2 * math.pi * i / PERIOD))) for i in range(count)]


def write_wav(path, samples):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(struct.pack("<%dh" % len(samples), *samples))


def write_ogg(path, samples):
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "src.wav")
        write_wav(src, samples)
        subprocess.run(["oggenc", "--quiet", "-q", "0", "-o", path, src], check=True)


def main():
    # beep.wav: 0.1 s at amplitude 16000, the sample the tests listen to.
    write_wav(os.path.join(HERE, "beep.wav"), sine(16000, 0.1))
    # beep.ogg: the same sine for 0.2 s, so its decoded length tells it from beep.wav.
    write_ogg(os.path.join(HERE, "beep.ogg"), sine(16000, 0.2))
    # steps.ogg: music of 1 s at amplitude 16000 followed by 1 s at amplitude 4000.
    write_ogg(os.path.join(HERE, "steps.ogg"), sine(16000, 1.0) + sine(4000, 1.0))


if __name__ == "__main__":
    main()
