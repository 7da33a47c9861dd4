#!/usr/bin/env python3
"""Independent writer of player-profile blobs, for the tests of the profile manager.

    profile_blobs.py blob COUNT ORDER [dup]
    profile_blobs.py names ORDER HEXNAME...

prints, as hex, the settings text of a blob holding COUNT profiles of the test record, with
the count and the record's integers in ORDER ("little" or "big"). With "dup" the last profile
gets the first one's name in capitals with blanks around it (one key twice). "names" gives
the profiles the names given (as hex, "-" for the empty name) instead.

Blob: the object-stream header byte 5, the count (int32), then per profile its name as a
tagged string (0x12, the length as a 7-bit group varint, the bytes), the byte 0 and the
record: the name again as a tagged string, then the test record's score (int32) and level
(one byte). Text form: 0x00 becomes 01 01 and 0x01 becomes 01 02.
Profile i is named "Player <i>" with the bytes 0x01 and 0x7f inside for odd i; its score is
i * 65536 + 1 (0x00 and 0x01 bytes in every order) and its level i % 256.
"""
import struct
import os
import sys

# The object-stream forms live with the foundation library's test support.
sys.path.insert(
    0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "orv2", "tests", "support")
)
from object_stream import tagged  # noqa: E402


def name(i):
    return ("Player %d" % i).encode() + (b"\x01\x7f" if i % 2 else b"")


def blob(names, order):
    fmt = "<i" if order == "little" else ">i"
    out = bytearray(b"\x05") + struct.pack(fmt, len(names))
    for i, n in enumerate(names):
        out += tagged(n) + b"\x00" + tagged(n) + struct.pack(fmt, i * 65536 + 1) + bytes([i % 256])
    return bytes(out)


def numbered(count, dup):
    names = [name(i) for i in range(count)]
    if dup:
        names[-1] = b"  " + name(0).upper() + b" "
    return names


def escape(b):
    return b.replace(b"\x01", b"\x01\x02").replace(b"\x00", b"\x01\x01")


if __name__ == "__main__":
    if len(sys.argv) in (4, 5) and sys.argv[1] == "blob":
        print(escape(blob(numbered(int(sys.argv[2]), len(sys.argv) == 5), sys.argv[3])).hex())
    elif len(sys.argv) >= 3 and sys.argv[1] == "names":
        print(escape(blob([b"" if n == "-" else bytes.fromhex(n) for n in sys.argv[3:]], sys.argv[2])).hex())
    else:
        sys.exit(__doc__)
