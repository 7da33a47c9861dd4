"""An independent writer and reader of resource archives (".dat"), for tests and fuzz seeds.

Written from the file format alone, with Python's struct and zlib; it shares no code with the
C++ reader and writer it checks.

  python3 resource_archive.py write SPEC.json OUT.dat   writes the archive SPEC.json describes
  python3 resource_archive.py read ARCHIVE.dat          prints the header and every entry
  python3 resource_archive.py damage IN.dat OUT.dat rename OLD NEW
      copies the archive with every OLD in its index's content replaced by NEW (hex, same
      length), deflated again but under the checksum of the old content, as bits flipped on a
      disk would leave it
  python3 resource_archive.py damage IN.dat OUT.dat cut N
      copies the archive without its last N bytes

SPEC.json: {"entries": [[hex name, hex data], ...], plus any of the options of write_archive,
with bytes given as hex text}. "read" prints "header <tag hex> <index offset> <count>" and then
"<name>\t<offset>\t<size>\t<flag>\t<hex data>" per entry in index order.
"""

import json
import struct
import sys
import zlib

FORMAT_TAG = 0x0146524F  # 'O' 'R' 'F' in bits 0-23 (first letter lowest), version 1
RECORD_TAG = 0x01454952  # 'R' 'I' 'E', version 1


def int32(value, big_endian):
    return struct.pack(">I" if big_endian else "<I", value & 0xFFFFFFFF)


def var_uint(value):
    out = bytearray()
    value &= 0xFFFFFFFF
    while True:
        group = value & 0x7F
        value >>= 7
        if value:
            out.append(group | 0x80)
        else:
            out.append(group)
            return bytes(out)


def tagged_string(text):
    return b"\x12" + var_uint(len(text)) + text


def stale(data, changed, level):
    """changed deflated under the checksum of data: bytes changed after their checksum was made."""
    return zlib.compress(changed, level)[:-4] + struct.pack(">I", zlib.adler32(data))


def entry_record(name, offset, size, big_endian, flag=1, record_tag=RECORD_TAG):
    return (int32(record_tag, big_endian) + tagged_string(name) + int32(offset, big_endian)
            + int32(size, big_endian) + bytes([flag]))


def write_archive(entries, big_endian=False, magic=b"ORF", header=b"\x05", format_tag=FORMAT_TAG,
                  idx_off=None, index_header=b"\x05\x00", list_tag=0x14, count=None,
                  extra_elements=b"", record_tag=RECORD_TAG, offsets=None, sizes=None,
                  index_tail=b"", index_zeros=0, index_raw=None, truncate=None, level=9, changed=None,
                  index_changed=None):
    """The archive's bytes. entries: [(name bytes, data bytes)]. The other arguments change one
    field each, to make damaged archives: offsets/sizes map an entry's position in entries to
    the value its record states; extra_elements are raw list elements after the records (the
    count includes them, as one element each, unless count is given); index_tail is appended to
    the index after the list; index_raw replaces the compressed index; truncate keeps only that
    many bytes; changed maps an entry's position to an (old, new) replacement made in its data
    after the checksum was taken, index_changed is the same for the index's content."""
    offsets = offsets or {}
    sizes = sizes or {}
    changed = changed or {}
    out = bytearray(magic + header + int32(format_tag, big_endian) + int32(0, big_endian))
    records = []
    for position, (name, data) in enumerate(entries):
        offset = len(out)
        if position in changed:
            old, new = changed[position]
            out += stale(data, data.replace(old, new), level)
        else:
            out += zlib.compress(data, level)
        records.append(entry_record(name, offsets.get(position, offset), sizes.get(position, len(data)),
                                    big_endian, record_tag=record_tag))
    elements = b"".join(b"\x00" + int32(position + 1, big_endian) + record
                        for position, record in enumerate(records))
    if count is None:
        count = len(records) + len(extra_elements_list(extra_elements))
    index = index_header + bytes([list_tag]) + var_uint(count) + elements + b"".join(
        extra_elements_list(extra_elements)) + index_tail + bytes(index_zeros)
    index_offset = len(out)
    if index_raw is not None:
        out += index_raw
    elif index_changed is not None:
        out += stale(index, index.replace(*index_changed), 9)
    else:
        out += zlib.compress(index, 9)
    stated = index_offset if idx_off is None else idx_off
    position = len(magic) + len(header) + 4
    out[position:position + 4] = int32(stated, big_endian)
    return bytes(out if truncate is None else out[:truncate])


def extra_elements_list(extra):
    """extra_elements as a list of raw elements: a list is taken as it is, bytes as one element."""
    if isinstance(extra, (bytes, bytearray)):
        return [bytes(extra)] if extra else []
    return [bytes(element) for element in extra]


class Reader:
    def __init__(self, data, big_endian):
        self.data = data
        self.position = 0
        self.big_endian = big_endian

    def take(self, count):
        if self.position + count > len(self.data):
            raise ValueError("data ends early")
        chunk = self.data[self.position:self.position + count]
        self.position += count
        return chunk

    def int32(self):
        return struct.unpack(">i" if self.big_endian else "<i", self.take(4))[0]

    def var_uint(self):
        value = 0
        for shift in range(0, 35, 7):
            byte = self.take(1)[0]
            value |= (byte & 0x7F) << shift
            if not byte & 0x80:
                return value
        raise ValueError("var int too long")

    def string(self):
        if self.take(1) != b"\x12":
            raise ValueError("bad string tag")
        return self.take(self.var_uint())


def read_archive(data):
    """[(name, offset, size, flag, content)] and the header fields of an archive written in
    the current forms, checking every field on the way."""
    if data[:4] != b"ORF\x05":
        raise ValueError("bad magic or header byte")
    big_endian = data[4:8] == b"\x01FRO"
    head = Reader(data[4:12], big_endian)
    tag, idx_off = head.int32(), head.int32()
    if tag != FORMAT_TAG:
        raise ValueError("bad format tag")
    inflater = zlib.decompressobj()
    index = Reader(inflater.decompress(data[idx_off:]), big_endian)
    if not inflater.eof or inflater.unused_data:
        raise ValueError("the index does not end with the file")
    if index.take(3) != b"\x05\x00\x14":
        raise ValueError("bad index header")
    entries = []
    count = index.var_uint()
    for expected_id in range(1, count + 1):
        if index.take(1) != b"\x00" or index.int32() != expected_id:
            raise ValueError("bad object reference")
        if index.int32() != RECORD_TAG:
            raise ValueError("bad record tag")
        name = index.string()
        offset, size = index.int32(), index.int32()
        flag = index.take(1)[0]
        inflater = zlib.decompressobj()
        content = inflater.decompress(data[offset:idx_off])
        if len(content) != size or not inflater.eof:
            raise ValueError("entry data does not inflate to its size")
        entries.append((name, offset, size, flag, content))
    if index.position != len(index.data):
        raise ValueError("bytes after the index list")
    return tag, idx_off, entries


def damage(data, how, args):
    """The archive's bytes damaged as the "damage" command describes."""
    if how == "cut":
        return data[:len(data) - int(args[0])]
    if how == "rename":
        old, new = bytes.fromhex(args[0]), bytes.fromhex(args[1])
        big_endian = data[4:8] == b"\x01FRO"
        idx_off = Reader(data[8:12], big_endian).int32()
        index = zlib.decompress(data[idx_off:])
        if old not in index or len(old) != len(new):
            raise ValueError("nothing to rename")
        return data[:idx_off] + stale(index, index.replace(old, new), 9)
    raise ValueError("unknown damage " + how)


def main(argv):
    if len(argv) == 4 and argv[1] == "write":
        with open(argv[2]) as spec_file:
            spec = json.load(spec_file)
        entries = [(bytes.fromhex(name), bytes.fromhex(data)) for name, data in spec.pop("entries")]
        for key in ("magic", "header", "index_header", "index_tail", "index_raw"):
            if key in spec:
                spec[key] = bytes.fromhex(spec[key])
        if "extra_elements" in spec:
            spec["extra_elements"] = [bytes.fromhex(element) for element in spec["extra_elements"]]
        for key in ("offsets", "sizes"):
            if key in spec:
                spec[key] = {int(position): value for position, value in spec[key].items()}
        if "changed" in spec:
            spec["changed"] = {int(position): (bytes.fromhex(old), bytes.fromhex(new))
                               for position, (old, new) in spec["changed"].items()}
        if "index_changed" in spec:
            spec["index_changed"] = tuple(bytes.fromhex(part) for part in spec["index_changed"])
        with open(argv[3], "wb") as out:
            out.write(write_archive(entries, **spec))
        return 0
    if len(argv) >= 6 and argv[1] == "damage":
        with open(argv[2], "rb") as archive:
            data = archive.read()
        with open(argv[3], "wb") as out:
            out.write(damage(data, argv[4], argv[5:]))
        return 0
    if len(argv) == 3 and argv[1] == "read":
        with open(argv[2], "rb") as archive:
            tag, idx_off, entries = read_archive(archive.read())
        print("header %08X %d %d" % (tag, idx_off, len(entries)))
        for name, offset, size, flag, content in entries:
            print("%s\t%d\t%d\t%d\t%s" % (name.decode("latin-1"), offset, size, flag, content.hex()))
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
