#!/usr/bin/env python3
"""Independent reader of crash-report addresses, for the tests of the crash report.

    crash_report.py decode URL

prints, as hex, the text carried by the address's "rpt" query value: the value is read as
base64 with the URL-safe alphabet (A-Z a-z 0-9 - _) and no padding, the bytes are inflated
with zlib (trailing fill bytes of the last group are ignored by zlib's end-of-stream), and the
result must be one tagged string: 0x12, the length as a 7-bit group varint, the bytes.
"""
import base64
import os
import sys
import urllib.parse
import zlib

# The object-stream forms live with the foundation library's test support.
sys.path.insert(
    0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "orv2", "tests", "support")
)
from object_stream import read_tagged  # noqa: E402


def decode(url):
    query = urllib.parse.urlsplit(url).query
    value = dict(urllib.parse.parse_qsl(query, keep_blank_values=True))["rpt"]
    raw = base64.urlsafe_b64decode(value + "=" * (-len(value) % 4))
    inflater = zlib.decompressobj()
    data = inflater.decompress(raw)
    assert inflater.eof, "zlib stream not finished"
    text, pos = read_tagged(data, 0)
    assert pos == len(data), "bytes after the text"
    return text


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "decode":
        print(decode(sys.argv[2]).hex())
    else:
        sys.exit(__doc__)
