"""Byte forms of the object stream that the seed generators of every layer share."""
import struct


def i32(n, little=True):
    return struct.pack('<i' if little else '>i', n)


def varint(n):
    n &= 0xFFFFFFFF
    out = bytearray()
    while True:
        out.append((n & 0x7F) | (0x80 if n > 127 else 0))
        if n < 128:
            return bytes(out)
        n >>= 7


def tagged(s):
    return b'\x12' + varint(len(s)) + s


def old_string(s, little=True):
    return b'\x01rtS' + i32(len(s), little) + s
