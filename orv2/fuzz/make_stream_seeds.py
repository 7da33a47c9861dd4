#!/usr/bin/env python3
"""Writes the seed corpora of readstring_fuzz and objectstream_fuzz (run from anywhere)."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, '..', 'tests', 'support'))
from object_stream import i32, old_string, tagged, varint  # noqa: E402


def write(name, seeds):
    folder = os.path.join(HERE, 'corpus', name)
    os.makedirs(folder, exist_ok=True)
    for i, data in enumerate(seeds):
        with open(os.path.join(folder, 'seed%02d' % i), 'wb') as f:
            f.write(data)


# readstring_fuzz: a byte-order byte (bit 0 set: big-endian), then (reader, data) pairs.
write('readstring_fuzz', [
    b'\x00' + b'\x00' + tagged(b'abc') + b'\x02' + i32(-5) + b'\x06' + varint(300),
    b'\x01' + b'\x01' + old_string(b'hello', False) + b'\x03' + b'\x01\x02' + b'\x05' + b'\0' * 8,
    b'\x00' + b'\x00' + old_string(b'x' * 40) + b'\x07' + varint(0xFFFFFFFF) + b'\x04' + b'\0\0\x80\x3f',
    b'\x00' + b'\x00' + b'\x12\x0a' + b'abcd',
])

# objectstream_fuzz: a byte choosing the first container (0 List<String>, 1 List<int>,
# 2 List<bool>, 3 list of records, 4 a list by value, 5 Hash<String, String>; bit 7 set:
# big-endian), then the object stream; a byte before each further container chooses it.
OLD_HEADER = b'\x01rtS' + i32(18, False) + b'ORV2 Object Stream'


def record(rid, value, name, little=True):
    return b'\x00' + i32(rid, little) + i32(value, little) + tagged(name)


def node(nid, key, value, little=True):
    return b'\x00' + i32(nid, little) + tagged(key) + tagged(value)


def hash_v1(little=True):
    buckets = [b'\x00\x14\x01' + node(1, b'a', b'1', little), b'\x00\x14\x00',
               b'\x00\x14\x02' + node(2, b'b', b'2', little) + node(3, b'c', b'3', little),
               b'\x00\x14\x00', b'\x00\x14\x01\x01' + i32(2, little)]
    return b'\x01hsH' + i32(5, little) + b''.join(buckets)


write('objectstream_fuzz', [
    b'\x00' + b'\x05' + b'\x14\x02' + tagged(b'one') + tagged(b'') + b'\x05' + b'\x13\x01' + tagged(b'k') + tagged(b'v'),
    b'\x81' + b'\x05' + b'\x01tsL' + i32(2, False) + i32(7, False) + i32(-1, False),
    b'\x02' + OLD_HEADER + b'\x14\x03\x01\x00\x02',
    b'\x03' + b'\x05' + b'\x14\x03' + record(1, 5, b'r') + b'\x02' + b'\x01' + i32(1),
    b'\x05' + b'\x05' + hash_v1(),
    b'\x85' + b'\x05' + hash_v1(False),
    b'\x05' + b'\x05' + b'\x02hsH' + b'\x00\x14\x02' + tagged(b'k1') + tagged(b'k2') + b'\x00\x14\x02' + tagged(b'v1') + tagged(b'v2'),
    b'\x04' + b'\x05' + b'\x00\x14\x01' + old_string(b'old'),
])
