#!/usr/bin/env python3
"""Writes the seed corpus of resourcefile_fuzz (run from anywhere) with the independent archive
writer of the tests (orv2/tests/support/resource_archive.py)."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "support"))
import resource_archive  # noqa: E402

ENTRIES = [
    (b"Readme.txt", b"customer 1 orders beer\r\ncustomer 2 orders coffee\r\n" * 3),
    (b"images/Mug.png", bytes((i * 7) & 0xFF for i in range(96))),
    (b"empty", b""),
]

SEEDS = {
    "little_endian.dat": dict(entries=ENTRIES),
    "big_endian.dat": dict(entries=ENTRIES, big_endian=True),
    "no_entries.dat": dict(entries=[]),
    "stored_level0.dat": dict(entries=ENTRIES[:1], level=0),
    "case_twins.dat": dict(entries=[(b"Dup.txt", b"first"), (b"DUP.TXT", b"second")]),
    "back_reference.dat": dict(entries=ENTRIES[:1], extra_elements=[b"\x01\x01\x00\x00\x00"],
                               index_tail=b"\x00" * 24),
    # Bytes changed after their checksums were taken, in an entry and in the index.
    "stale_entry.dat": dict(entries=ENTRIES, level=0, changed={0: (b"beer", b"bear")}),
    "stale_index.dat": dict(entries=ENTRIES, index_changed=(b".png", b".pnh")),
    # An index of some 4 KB that inflates to 4 MB, near deflate's limit of 1032 bytes per byte:
    # zeros after the list.
    "index_bomb.dat": dict(entries=ENTRIES[:1], index_tail=b"\x00" * 4000000),
    # One that would inflate past the 16 MiB an index may take.
    "index_past_bound.dat": dict(entries=ENTRIES[:1], index_zeros=17000000),
}


def main():
    out_dir = os.path.join(HERE, "corpus", "resourcefile_fuzz")
    os.makedirs(out_dir, exist_ok=True)
    for name, spec in SEEDS.items():
        spec = dict(spec)
        entries = spec.pop("entries")
        with open(os.path.join(out_dir, name), "wb") as out:
            out.write(resource_archive.write_archive(entries, **spec))


if __name__ == "__main__":
    main()
