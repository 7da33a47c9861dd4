"""The pieces of the object-stream format that the Python test helpers share: the 7-bit group
varint (lowest group first, bit 7 set when another byte follows) and the tagged string (0x12,
the length as a varint, the bytes)."""


def varint(n):
    out = bytearray()
    while True:
        out.append((n & 0x7F) | (0x80 if n > 127 else 0))
        if n < 128:
            return bytes(out)
        n >>= 7


def tagged(b):
    return b"\x12" + varint(len(b)) + b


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
    assert len(text) == n, "string cut short"
    return text, pos + n
