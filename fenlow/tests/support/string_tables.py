#!/usr/bin/env python3
"""Independent writer and reader of string tables in the spreadsheet (XML) form.

    string_tables.py spreadsheet OUT

writes a spreadsheet document to OUT with Python's xml.etree and prints the table a reader
must build from it: one line per key, "<key hex> <value hex>" (UTF-8 bytes), sorted by key.
The rules are applied here on their own: only the texts of data elements directly inside a
cell inside a row count; they alternate between key (ASCII upper-cased) and value (leading
blanks removed, then the escapes \\n, \\r, \\t and \\\\ replaced in that order).
"""
import sys
import xml.etree.ElementTree as ET

# The spreadsheet format's namespace: the default one of the elements, "ss" of the attributes.
NS = "urn:schemas-microsoft-com:office:spreadsheet"

ROWS = [
    ["Greeting", "Hello & welcome <friend>"],
    ["  spaced Key", "   leading blanks go, trailing stay  "],
    ["Escapes", "a\\nb\\tc\\\\d\\\\n\\r"],
    ["Unicode", "Gr\u00fc\u00dfe \u2013 caf\u00e9"],
    ["Three", "first", "Orphan"],
    ["orphan's value", "Tail"],
    ["tail value"],
    ["greeting", "replaced by a later row"],
    ["Quotes", "\"double\" and 'single'"],
]


def ascii_upper(s):
    return "".join(c.upper() if "a" <= c <= "z" else c for c in s)


def unescape(s):
    return s.replace("\\n", "\n").replace("\\r", "\r").replace("\\t", "\t").replace("\\\\", "\\")


def write(path):
    book = ET.Element("Workbook", {"xmlns": NS, "xmlns:ss": NS})
    sheet = ET.SubElement(book, "Worksheet", {"ss:Name": "Texts"})
    table = ET.SubElement(sheet, "Table")
    for n, cells in enumerate(ROWS):
        row = ET.SubElement(table, "Row")
        for text in cells:
            cell = ET.SubElement(row, "Cell")
            if n == 1:
                # A note on the cell: its data is not directly inside the cell.
                comment = ET.SubElement(cell, "Comment")
                ET.SubElement(comment, "Data").text = "not a table text"
            data = ET.SubElement(cell, "Data", {"ss:Type": "String"})
            data.text = text
    ET.indent(book)
    body = ET.tostring(book, encoding="unicode")
    with open(path, "wb") as f:
        f.write(b'<?xml version="1.0"?>\n<?mso-application progid="Excel.Sheet"?>\n')
        f.write(body.encode("utf-8"))


def expected(path):
    root = ET.parse(path).getroot()
    parent = {child: node for node in root.iter() for child in node}
    local = lambda e: e.tag.split("}")[-1].lower()
    texts = []
    for e in root.iter():
        if local(e) != "data" or e.text is None:
            continue
        cell = parent.get(e)
        row = parent.get(cell) if cell is not None else None
        if cell is not None and row is not None and local(cell) == "cell" and local(row) == "row":
            texts.append(e.text)
    table = {}
    for key, value in zip(texts[0::2], texts[1::2]):
        table[ascii_upper(key)] = unescape(value.lstrip(" \t\r\n"))
    for key in sorted(table):
        print(key.encode().hex(), table[key].encode().hex())


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "spreadsheet":
        write(sys.argv[2])
        expected(sys.argv[2])
    else:
        sys.exit(__doc__)
