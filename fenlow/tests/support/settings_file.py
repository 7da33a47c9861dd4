#!/usr/bin/env python3
"""Independent reader and writer of settings files, for the tests of the settings store.

    settings_file.py check PATH
        reads the file strictly: one zlib stream whose content is the object-stream header 5,
        the tag 0, the hash form 0x13, the pair count as a 7-bit group varint and that many
        key/value pairs as tagged strings (0x12, varint length, bytes), nothing after them.
        Prints "<key hex> <value hex>" per pair in file order, after checking that encoding
        those pairs again gives the same bytes and that zlib at level 9 compresses them to the
        very file.
    settings_file.py write PATH FORM KEYHEX=VALUEHEX...
        writes the pairs in FORM: "current", or the older hash form 1 with 32-bit counts and
        node ids in "little" or "big" byte order.
"""
import os
import struct
import sys
import zlib

# The object-stream forms live with the foundation library's test support.
sys.path.insert(
    0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "orv2", "tests", "support")
)
from object_stream import read_tagged, read_varint, tagged, varint  # noqa: E402


def encode(pairs):
    return b"\x05\x00\x13" + varint(len(pairs)) + b"".join(tagged(k) + tagged(v) for k, v in pairs)


def check(path):
    raw = open(path, "rb").read()
    data = zlib.decompress(raw)
    assert data[:3] == b"\x05\x00\x13", data[:3]
    count, pos = read_varint(data, 3)
    pairs = []
    for _ in range(count):
        key, pos = read_tagged(data, pos)
        value, pos = read_tagged(data, pos)
        pairs.append((key, value))
    assert pos == len(data), "bytes after the pairs"
    assert encode(pairs) == data, "pairs encode differently"
    assert zlib.compress(data, 9) == raw, "not zlib level 9 of the content"
    for k, v in pairs:
        print(k.hex(), v.hex())


def write(path, form, args):
    pairs = [tuple(bytes.fromhex(x) for x in a.split("=", 1)) for a in args]
    if form == "current":
        body = encode(pairs)[2:]
    else:
        # Hash form 1: the old signature, the bucket count, then each bucket as a list of
        # nodes (node id, key, value).
        order = "<i" if form == "little" else ">i"
        body = b"\x01hsH" + struct.pack(order, 5)
        buckets = [[] for _ in range(5)]
        for i, (k, v) in enumerate(pairs):
            buckets[i % 5].append(b"\x00" + struct.pack(order, i + 1) + tagged(k) + tagged(v))
        for b in buckets:
            body += b"\x00\x14" + varint(len(b)) + b"".join(b)
    open(path, "wb").write(zlib.compress(b"\x05\x00" + body, 9))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "check":
        check(sys.argv[2])
    elif len(sys.argv) >= 4 and sys.argv[1] == "write":
        write(sys.argv[2], sys.argv[3], sys.argv[4:])
    else:
        sys.exit(__doc__)
