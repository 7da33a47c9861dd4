#!/usr/bin/env python3
"""Writes the seed corpora of stringtable_fuzz and profileblob_fuzz (run from anywhere)."""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "..", "orv2", "tests", "support"))
from object_stream import tagged  # noqa: E402


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# String tables: the first byte chooses the form (even: text, odd: spreadsheet XML).
TEXT_TABLES = {
    "plain": b"Title Tumblewharf\nPlay Play a day\n",
    "comments": b"# texts\nScore \\#1 # best\n\n   \t\nKey\tvalue\twith tab  # note\n",
    "escapes": b"Esc a\\nb\\rc\\td \\\\n \\\\x\n",
    "continuation": b"Story Once upon\n. \\na time\n.  , the end\n",
    "bom": b"\xef\xbb\xbfFirst one\r\nsecond two\r",
    "orphan": b". before any key\nkey value\n",
    "utf8": "Gr\u00fc\u00dfe Stra\u00dfe caf\u00e9\n".encode(),
}
XML_TABLES = {
    "sheet": b'<?xml version="1.0"?>\n<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet">'
    b"<Worksheet><Table><Row><Cell><Data>Title</Data></Cell><Cell><Data> A &amp; B</Data></Cell></Row>"
    b"<Row><Cell><Data>Esc</Data></Cell><Cell><Data>line\\nnext</Data></Cell></Row></Table></Worksheet>"
    b"</Workbook>",
    "three_cells": b"<Row><Cell><Data>a</Data></Cell><Cell><Data>1</Data></Cell><Cell><Data>b</Data></Cell></Row>"
    b"<Row><Cell><Data>2</Data></Cell></Row>",
    "comment_data": b"<Row><Cell><Comment><Data>no</Data></Comment><Data>k</Data></Cell>"
    b"<Cell><Data><![CDATA[<v>]]></Data></Cell></Row>",
    "broken": b"<Row><Cell><Data>k</Data></Cell></Wrong><Cell><Data>v</Data></Cell></Row>",
}

for name, text in TEXT_TABLES.items():
    write("stringtable_fuzz", "text_" + name, b"\x00" + text)
for name, text in XML_TABLES.items():
    write("stringtable_fuzz", "xml_" + name, b"\x01" + text)


# Profile blobs: header 5, count, records of name, tag 0, name again, a number, a note.


def blob(names, little=True):
    fmt = "<i" if little else ">i"
    out = bytearray(b"\x05") + struct.pack(fmt, len(names))
    for i, name in enumerate(names):
        out += tagged(name) + b"\x00" + tagged(name) + struct.pack(fmt, i * 1000 + 1) + tagged(b"note")
    return bytes(out)


write("profileblob_fuzz", "empty", blob([]))
write("profileblob_fuzz", "one", blob([b"Rovia"]))
write("profileblob_fuzz", "three", blob([b"Rovia", b" Ann ", b"x\x01\x7f"]))
write("profileblob_fuzz", "three_big_endian", blob([b"Rovia", b"Ann", b"Bo"], little=False))
write("profileblob_fuzz", "cut", blob([b"Rovia", b"Ann"])[:-3])
bad = bytearray(blob([b"Rovia"]))
bad[5] = 0x22
write("profileblob_fuzz", "bad_tag", bytes(bad))
