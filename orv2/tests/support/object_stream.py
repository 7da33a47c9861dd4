"""Byte forms of the object stream, shared by the Python test helpers and the seed generators of
every layer: the 7-bit group varint (lowest group first, bit 7 set when another byte follows; a
value is taken as 32 bits, so -1 is 0xFFFFFFFF), the tagged string (0x12, the length as a
varint, the bytes), the 32-bit integer and the older string form (b'\\x01rtS', 32-bit length,
bytes) in either byte order, and readers for the varint and the tagged string."""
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


def read_varint(data, pos):
    """The varint at pos and the position after it."""
    n = shift = 0
    while True:
        b = data[pos]
        pos += 1
        n |= (b & 0x7F) << shift
        shift += 7
        if b < 0x80:
            return n, pos


def read_tagged(data, pos):
    """The tagged string at pos (checked whole) and the position after it."""
    assert data[pos] == 0x12, data[pos]
    n, pos = read_varint(data, pos + 1)
    text = data[pos:pos + n]
    assert len(text) == n, 'string cut short'
    return text, pos + n
