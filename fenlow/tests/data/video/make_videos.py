#!/usr/bin/env python3
"""Makes the Ogg Theora (+ Vorbis) test videos of this folder and their colour expectations.

Run once by hand (needs Debian's ffmpeg); the outputs are committed:

    python3 fenlow/tests/data/video/make_videos.py

Videos (pictures are drawn here as raw RGB frames and encoded by ffmpeg's libtheora; sound comes
from ffmpeg's aevalsrc and is encoded by libvorbis):

- solid420_stereo44.ogv  64x48 4:2:0, 12 fps, 12 frames red x4, green x4, blue x4 (each of the four
                         a little darker than the one before);
                         Vorbis stereo 44100 Hz: 440 Hz sine on the left, silence on the right
- solid422_mono22.ogv    64x48 4:2:2, 12 fps, 12 frames yellow x4, cyan x4, magenta x4 (likewise);
                         Vorbis mono 22050 Hz: 440 Hz sine
- solid444_stereo48.ogv  64x48 4:4:4, 12 fps, 12 frames white x4, grey x4, orange x4 (likewise);
                         Vorbis stereo 48000 Hz: 440 Hz sine on the left, silence on the right
- grey420_silent.ogv     64x48 4:2:0, 10 fps, 20 frames, frame k a solid grey of level 20 + 10k;
                         no sound
- blocks420.ogv          80x48 4:2:0, 12 fps, 2 frames of 5 x 6 blocks (16 x 8 pixels) in distinct
                         colours (the second frame's red shifted); no sound
- blocks420_crop.ogv     blocks420.ogv with its Theora identification header changed to show a
                         47 x 23 picture whose top-left corner is pixel (16, 8) of the coded frame
                         (the Ogg page checksum recomputed)

expected.txt holds, per frame of the solid videos, the Y, U and V that ffmpeg's own Theora decoder
gives (every frame decodes to a single value per plane; the script checks it) and the R, G, B that
the engine's colour tables make of them, computed here with single-precision arithmetic:
R = Y + trunc((V - 128) * 1.37), G = Y + trunc((U - 128) * -0.336) + trunc((V - 128) * -0.698),
B = Y + trunc((U - 128) * 1.732), each clamped to 0..255.
"""

import math
import os
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def ffmpeg(args, stdin_bytes=None):
    cmd = ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y"] + args
    print(" ".join(cmd))
    subprocess.run(cmd, input=stdin_bytes, check=True)


def solid_frames(colours, per_colour, w, h):
    """per_colour frames of each colour, each a little darker than the one before: no two frames
    are alike (the encoder would code a repeated frame as an empty packet)."""
    frames = []
    for c in colours:
        for i in range(per_colour):
            frames.append(bytes(max(0, v - 12 * i) if v else 0 for v in c) * (w * h))
    return frames


def block_frame(w, h, shift):
    out = bytearray()
    for y in range(h):
        for x in range(w):
            bx, by = x // 16, y // 8
            out += bytes(((bx * 53 + 40 + shift) % 256, (by * 41 + 20) % 256, ((bx + by) * 29 + 90) % 256))
    return bytes(out)


def encode(name, frames, w, h, fps, pix_fmt, audio):
    """audio: None or (rate, channels, aevalsrc expression)."""
    args = ["-f", "rawvideo", "-pix_fmt", "rgb24", "-s", "%dx%d" % (w, h), "-r", str(fps), "-i", "-"]
    if audio:
        rate, channels, expr = audio
        seconds = len(frames) / fps
        args += ["-f", "lavfi", "-i", "aevalsrc=%s:s=%d:d=%g" % (expr, rate, seconds)]
    args += ["-map", "0:v", "-fps_mode", "cfr", "-c:v", "libtheora", "-pix_fmt", pix_fmt, "-q:v", "8", "-g", "12"]
    if audio:
        args += ["-map", "1:a", "-c:a", "libvorbis", "-q:a", "0", "-ac", str(audio[1]), "-ar", str(audio[0])]
    args += ["-frames:v", str(len(frames)), os.path.join(HERE, name)]
    ffmpeg(args, b"".join(frames))


def decoded_planes(name, w, h, pix_fmt):
    """Every frame of the video as ffmpeg decodes it: a list of (Y, U, V) byte strings."""
    raw = subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-i", os.path.join(HERE, name),
                          "-f", "rawvideo", "-pix_fmt", pix_fmt, "-"], check=True, capture_output=True).stdout
    cw, ch = {"yuv420p": (w // 2, h // 2), "yuv422p": (w // 2, h), "yuv444p": (w, h)}[pix_fmt]
    size = w * h + 2 * cw * ch
    frames = []
    for k in range(len(raw) // size):
        f = raw[k * size:(k + 1) * size]
        frames.append((f[:w * h], f[w * h:w * h + cw * ch], f[w * h + cw * ch:]))
    return frames


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def table(b, constant):
    # Both factors are single-precision values; their exact product rounded once to single
    # precision is what a float multiplication gives.
    return math.trunc(f32(f32(b - 128) * f32(constant)))


def clamp(v):
    return max(0, min(255, v))


def rgb(y, u, v):
    return (clamp(y + table(v, 1.37)),
            clamp(y + table(u, -0.336) + table(v, -0.698)),
            clamp(y + table(u, 1.732)))


def ogg_crc(data):
    crc = 0
    for byte in data:
        crc ^= byte << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) if crc & 0x80000000 else (crc << 1)
            crc &= 0xFFFFFFFF
    return crc


def crop_header(src, dst, pic_w, pic_h, pic_x, pic_y_from_top):
    data = bytearray(open(os.path.join(HERE, src), "rb").read())
    assert data[:4] == b"OggS"
    segments = data[26]
    header_len = 27 + segments
    packet = header_len  # the first page holds only the identification header
    assert data[packet:packet + 7] == b"\x80theora"
    frame_h = struct.unpack(">H", data[packet + 12:packet + 14])[0] * 16
    # The stream stores the picture's vertical offset from the bottom of the coded frame.
    pic_y = frame_h - pic_h - pic_y_from_top
    data[packet + 14:packet + 17] = pic_w.to_bytes(3, "big")
    data[packet + 17:packet + 20] = pic_h.to_bytes(3, "big")
    data[packet + 20] = pic_x
    data[packet + 21] = pic_y
    page_len = header_len + sum(data[27:27 + segments])
    data[22:26] = b"\0\0\0\0"
    data[22:26] = struct.pack("<I", ogg_crc(bytes(data[:page_len])))
    open(os.path.join(HERE, dst), "wb").write(bytes(data))


def main():
    left_tone = "sin(440*2*PI*t)*0.5|0"
    solid = [
        ("solid420_stereo44.ogv", "yuv420p", [(255, 0, 0), (0, 255, 0), (0, 0, 255)], (44100, 2, left_tone)),
        ("solid422_mono22.ogv", "yuv422p", [(255, 255, 0), (0, 255, 255), (255, 0, 255)],
         (22050, 1, "sin(440*2*PI*t)*0.5")),
        ("solid444_stereo48.ogv", "yuv444p", [(255, 255, 255), (128, 128, 128), (255, 128, 0)],
         (48000, 2, left_tone)),
    ]
    lines = ["# video frame Y U V R G B"]
    for name, pix_fmt, colours, audio in solid:
        encode(name, solid_frames(colours, 4, 64, 48), 64, 48, 12, pix_fmt, audio)
    greys = [(20 + 10 * k,) * 3 for k in range(20)]
    encode("grey420_silent.ogv", solid_frames(greys, 1, 64, 48), 64, 48, 10, "yuv420p", None)
    encode("blocks420.ogv", [block_frame(80, 48, 0), block_frame(80, 48, 32)], 80, 48, 12, "yuv420p", None)
    crop_header("blocks420.ogv", "blocks420_crop.ogv", 47, 23, 16, 8)

    for name, pix_fmt, _, _ in solid + [("grey420_silent.ogv", "yuv420p", None, None)]:
        for k, (y, u, v) in enumerate(decoded_planes(name, 64, 48, pix_fmt)):
            if len(set(y)) != 1 or len(set(u)) != 1 or len(set(v)) != 1:
                sys.exit("%s frame %d does not decode to one colour" % (name, k))
            r, g, b = rgb(y[0], u[0], v[0])
            lines.append("%s %d %d %d %d %d %d %d" % (name, k, y[0], u[0], v[0], r, g, b))
    with open(os.path.join(HERE, "expected.txt"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
