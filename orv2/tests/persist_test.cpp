// The persisted forms of List and Hash<String, String> in object streams.
#include "orv2/hash_impl.h"
#include "orv2/list_impl.h"
#include "orv2/memstream.h"
#include "orv2/stream.h"

#include "support/byte_streams.h"
#include "support/list_items.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace ORV;
using qoxtest::bytesOf;
using qoxtest::fromHex;
using qoxtest::items;
using qoxtest::texts;
using qoxtest::thrownMessage;
using qoxtest::toHex;

namespace {

// The bytes after the object-stream header that fnWrite produces.
std::string persisted(bool bLittleEndian, const std::function<void(ObjectStreamer&)>& fnWrite) {
    // The byte order is set before the streamer exists, so everything it writes uses that order.
    // The inner block ends the streamer's life before the bytes are collected, and substr(1) drops
    // the single header byte that readBody puts back.
    MemStream out;
    out.setLittleEndian(bLittleEndian);
    {
        ObjectStreamer os(&out, false);
        fnWrite(os);
    }
    return bytesOf(out).substr(1);
}

// Reads sBody (the bytes after the header) through a streamer.
void readBody(const std::string& sBody, bool bLittleEndian,
              const std::function<void(ObjectStreamer&)>& fnRead) {
    // The header byte is the same for both byte orders, so the stream cannot tell them apart: the
    // caller must pass the order used for writing. sBytes is declared before the stream that reads
    // from it and so outlives it. The length is passed because the bodies contain zero bytes.
    std::string sBytes = "\x05" + sBody;
    MemStream in(sBytes.data(), static_cast<int>(sBytes.size()));
    in.setLittleEndian(bLittleEndian);
    ObjectStreamer os(&in, false);
    fnRead(os);
}

// Copies the table into a sorted map, so tables with different bucket orders compare equal. Each
// value is fetched with get, which means an entry must also be found by its key, not merely be
// listed.
std::map<std::string, std::string> pairs(Hash<String, String>& h) {
    std::map<std::string, std::string> m;
    List<String> lKeys = h.getKeys();
    for (int i = 0; i < lKeys.getLength(); ++i) {
        m[lKeys[i].c_str()] = h.get(lKeys[i]).c_str();
    }
    return m;
}

// Bytes of an int32 in either order.
std::string int32(int n, bool bLittle) {
    // The number 2 becomes 02 00 00 00 in little-endian order and 00 00 00 02 otherwise.
    MemStream s;
    s.setLittleEndian(bLittle);
    s.writeInt32(n);
    return bytesOf(s);
}

// Builds a string as a list or table persists it: the byte 12, the length, then the characters, so
// "xyz" is 12 03 78 79 7A. The length is put in one byte, which is enough here because the longest
// string has 29 characters.
std::string tagged(const std::string& s) {
    return "\x12" + std::string(1, static_cast<char>(s.size())) + s;
}

// A persistable record for lists of pointers.
struct Item {
    // Persisted as one four-byte integer, which makes an element cut short easy to build in the
    // failure tests.
    int nValue = 0;
    void persistTo(ObjectStreamer& os) const { os.writeInt(nValue); }
    void persistFrom(ObjectStreamer& os) { os.readInt(nValue); }
};

TEST(PersistedListTest, CurrentFormInBothByteOrders) {
    List<int> lInts;
    lInts.append(1);
    lInts.append(-2);
    // The leading 14 and the count 02 are single bytes and look the same in both orders; only the
    // four-byte elements are turned round.
    EXPECT_EQ(toHex(persisted(true, [&](ObjectStreamer& os) { lInts.persistTo(os); })),
              "14 02 01 00 00 00 FE FF FF FF");
    EXPECT_EQ(toHex(persisted(false, [&](ObjectStreamer& os) { lInts.persistTo(os); })),
              "14 02 00 00 00 01 FF FF FF FE");

    List<String> lTexts("a", "", "xyz");
    List<bool> lBools;
    lBools.append(true);
    lBools.append(false);
    for (bool bLittle : {true, false}) {
        // Three lists share one stream with nothing between them. Each reader must consume exactly
        // its own bytes, or the next list would start at the wrong place.
        std::string sBody = persisted(bLittle, [&](ObjectStreamer& os) {
            lInts.persistTo(os);
            lTexts.persistTo(os);
            lBools.persistTo(os);
        });
        readBody(sBody, bLittle, [&](ObjectStreamer& os) {
            List<int> lInts2;
            lInts2.append(99); // the reader empties the list first
            List<String> lTexts2;
            List<bool> lBools2;
            lInts2.persistFrom(os);
            lTexts2.persistFrom(os);
            lBools2.persistFrom(os);
            EXPECT_EQ(items(lInts2), (std::vector<int>{1, -2}));
            EXPECT_EQ(texts(lTexts2), (std::vector<std::string>{"a", "", "xyz"}));
            EXPECT_EQ(items(lBools2), (std::vector<bool>{true, false}));
        });
    }
    // Strings carry their own 12 and length, so the empty one still takes two bytes, 12 00, and
    // keeps its place in the list.
    EXPECT_EQ(toHex(persisted(true, [&](ObjectStreamer& os) { lTexts.persistTo(os); })),
              "14 03 12 01 61 12 00 12 03 78 79 7A");
}

TEST(PersistedListTest, OldFormInBothByteOrders) {
    for (bool bLittle : {true, false}) {
        // Here the count is a four-byte integer in the stream's order, where the current form has
        // a single byte for so small a number. The elements are one byte each: 01 reads as true
        // and 02 as false.
        std::string sBody = fromHex("01 74 73 4C") + int32(2, bLittle) + fromHex("01 02");
        readBody(sBody, bLittle, [](ObjectStreamer& os) {
            List<bool> l;
            l.persistFrom(os);
            EXPECT_EQ(items(l), (std::vector<bool>{true, false}));
        });
    }
}

TEST(PersistedListTest, PointerElementsKeepTheirIdentity) {
    Item a, b;
    a.nValue = 5;
    b.nValue = 6;
    List<Item*> l;
    l.append(&a);
    l.append(nullptr);
    l.append(&b);
    l.append(&a);
    std::string sBody = persisted(true, [&](ObjectStreamer& os) { l.persistTo(os); });
    // After 14 and the count 04, each pointer starts with a marker. 00 is a new object, followed
    // by its id and data: id 1 with value 5, later id 2 with value 6. 02 is a null pointer. 01
    // refers back to an id already written, so the second &a costs only 01 and the id 1.
    EXPECT_EQ(toHex(sBody), "14 04 00 01 00 00 00 05 00 00 00 02 00 02 00 00 00 06 00 00 00 01 01 00 00 00");
    readBody(sBody, true, [](ObjectStreamer& os) {
        List<Item*> r;
        r.persistFrom(os);
        ASSERT_EQ(r.getLength(), 4);
        EXPECT_EQ(r[0]->nValue, 5);
        EXPECT_EQ(r[1], nullptr);
        EXPECT_EQ(r[2]->nValue, 6);
        // Both positions must hold the same object, not two equal ones. That is also why only r[0]
        // and r[2] are deleted: deleting r[3] as well would free the first object twice.
        EXPECT_EQ(r[3], r[0]);
        delete r[0];
        delete r[2];
    });
}

TEST(PersistedListTest, BadFormsThrowFormatErrors) {
    struct Case {
        const char* pBody;
        const char* pMessage;
        std::vector<int> kept; // elements read before the error
    };
    const std::vector<Case> cases = {
        {"13 00", "List::persistFrom : bad stream format\n", {}},
        {"24 00", "List::persistFrom : unknown format version\n", {}},
        {"01 74 73 58 00 00 00 00", "List::persistFrom : bad stream format\n", {}},
        {"01 74 73 4C FF FF FF FF", "List::persistFrom : bad element count\n", {}},
        {"14 FF FF FF FF 0F", "List::persistFrom : bad element count\n", {}},
        // A count larger than the data: the reading ends with the data.
        {"14 FF FF FF FF 07 01 00 00 00 02 00 00 00 03",
         "Stream::readInt32 : unexpected end of stream (1 of 4 bytes)\n",
         {1, 2}},
        {"14", "Stream::readVarUInt : unexpected end of stream (0 of 1 bytes)\n", {}},
        {"", "Stream::readByte : unexpected end of stream (0 of 1 bytes)\n", {}},
    };
    // 24 differs from 14 only in its upper half and is reported as an unknown version; 13 differs
    // in the lower half and is a bad format. Counts come seven bits to a byte, lowest first: FF FF
    // FF FF 0F gives 0xFFFFFFFF, which is refused, while FF FF FF FF 07 gives 2147483647, which is
    // accepted. Reading then goes on until the third element finds one byte of four.
    for (const Case& c : cases) {
        readBody(fromHex(c.pBody), true, [&](ObjectStreamer& os) {
            List<int> l;
            // The 42 must be gone in every case, even when the very first byte is wrong or
            // missing, so no caller can take old elements for loaded ones.
            l.append(42);
            EXPECT_EQ(thrownMessage<BadStreamFormatException>([&] { l.persistFrom(os); }), c.pMessage)
                << c.pBody;
            EXPECT_EQ(items(l), c.kept) << c.pBody;
        });
    }
}

TEST(PersistedListTest, AFailingElementIsNotKept) {
    // The second element's data ends early: the first stays, the half-read one is freed.
    readBody(fromHex("14 02 00 01 00 00 00 07 00 00 00 00 02 00 00 00 08"), true, [](ObjectStreamer& os) {
        List<Item*> l;
        EXPECT_EQ(thrownMessage<BadStreamFormatException>([&] { l.persistFrom(os); }),
                  "Stream::readInt32 : unexpected end of stream (1 of 4 bytes)\n");
        ASSERT_EQ(l.getLength(), 1);
        EXPECT_EQ(l[0]->nValue, 7);
        // The elements were created by the reader and belong to whoever holds the list, so the
        // test has to free them.
        l.clearAndDelete();
    });
}

TEST(PersistedHashTest, CurrentForm) {
    Hash<String, String> empty;
    std::string sEmpty = persisted(true, [&](ObjectStreamer& os) { empty.persistTo(os); });
    EXPECT_EQ(toHex(sEmpty), "13 00");
    readBody(sEmpty, true, [](ObjectStreamer& os) {
        Hash<String, String> h;
        // An empty persisted table must still clear what was there before.
        h.set("stale", "x");
        h.persistFrom(os);
        EXPECT_TRUE(h.isEmpty());
        EXPECT_EQ(h.getBucketCount(), 5u);
    });

    Hash<String, String> h;
    std::map<std::string, std::string> expected;
    // Value lengths run from 0 to 29, so the empty string is covered too. The 30 entries appear as
    // 1E in the count byte.
    for (int i = 0; i < 30; ++i) {
        std::string sKey = "key" + std::to_string(i);
        std::string sValue = std::string(static_cast<std::size_t>(i), 'v');
        h.set(sKey.c_str(), sValue.c_str());
        expected[sKey] = sValue;
    }
    // The pairs stand in the table's iteration order.
    std::string sBody = persisted(false, [&](ObjectStreamer& os) { h.persistTo(os); });
    // The expected bytes follow the order of getKeys, so the test does not depend on how keys are
    // hashed.
    List<String> lKeys = h.getKeys();
    std::string sExpected = fromHex("13 1E");
    for (int i = 0; i < lKeys.getLength(); ++i) {
        sExpected += tagged(lKeys[i].c_str()) + tagged(h.get(lKeys[i]).c_str());
    }
    EXPECT_EQ(toHex(sBody), toHex(sExpected));
    // A table that is read back may hold its entries in another order, so contents are compared as
    // maps and not by persisting again.
    readBody(sBody, false, [&](ObjectStreamer& os) {
        Hash<String, String> r;
        r.persistFrom(os);
        EXPECT_EQ(pairs(r), expected);
        EXPECT_EQ(r.getBucketCount(), 47u); // rehashed for 30 entries
    });
}

// The version-1 form: bucket count, then each bucket as a list (by value) of node references.
std::string oldVersion1(bool bLittle, int nBuckets, const std::vector<std::string>& buckets) {
    // nBuckets is written as given and need not match the number of buckets passed. The failure
    // tests use this to announce five buckets and supply fewer, or to give a count that no table
    // has.
    std::string s = fromHex("01 68 73 48") + int32(nBuckets, bLittle);
    for (const std::string& sBucket : buckets) {
        s += sBucket;
    }
    return s;
}

// A new node: marker 0, its id, key and value.
std::string newNode(bool bLittle, int nId, const std::string& sKey, const std::string& sValue) {
    // The zero byte is built with a count because the literal "\0" would turn into an empty
    // string. Node 1 with "a" and "1" in little-endian order is 00, 01 00 00 00, 12 01 61, 12 01
    // 31.
    return std::string(1, '\0') + int32(nId, bLittle) + tagged(sKey) + tagged(sValue);
}

// The 00 in front belongs to the bucket and not to its list, which begins at 14. An empty bucket
// is therefore 00 14 00, and a table must still contain it.
std::string bucket(int nCount, const std::string& sNodes) {
    return std::string(1, '\0') + "\x14" + std::string(1, static_cast<char>(nCount)) + sNodes;
}

TEST(PersistedHashTest, OldVersion1) {
    for (bool bLittle : {true, false}) {
        // Node 2 is referred to again from the last bucket: it stands once in the table.
        std::string sBody =
            oldVersion1(bLittle, 5,
                        {bucket(1, newNode(bLittle, 1, "a", "1")), bucket(0, ""),
                         bucket(2, newNode(bLittle, 2, "b", "2") + newNode(bLittle, 3, "c", "3")),
                         bucket(0, ""), bucket(1, "\x01" + int32(2, bLittle))});
        readBody(sBody, bLittle, [](ObjectStreamer& os) {
            Hash<String, String> h;
            // Reading this form prints a warning, which is captured both to check its text and to
            // keep it out of the test output.
            testing::internal::CaptureStderr();
            h.persistFrom(os);
            EXPECT_EQ(testing::internal::GetCapturedStderr(),
                      "WARNING : Hash::persistFrom : reading old format version 1\n");
            // The buckets hold four node references but only three different nodes, so three pairs
            // result.
            EXPECT_EQ(pairs(h), (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}, {"c", "3"}}));
            EXPECT_EQ(h.getBucketCount(), 5u);
        });
    }
}

TEST(PersistedHashTest, OldVersion1Failures) {
    struct Case {
        const char* pWhat;
        std::string sBody;
        const char* pMessage;
        std::map<std::string, std::string> kept;
    };
    const std::vector<Case> cases = {
        {"bucket count not a table size",
         oldVersion1(true, 6, {}),
         "Hash::persistFrom : bad bucket count 6\n",
         {}},
        {"bucket count 0", oldVersion1(true, 0, {}), "Hash::persistFrom : bad bucket count 0\n", {}},
        {"huge bucket count",
         oldVersion1(true, 0x7FFFFFFF, {}),
         "Hash::persistFrom : bad bucket count 2147483647\n",
         {}},
        {"null node",
         oldVersion1(true, 5, {bucket(1, "\x02")}),
         "Hash::persistFrom : bad stream format\n",
         {}},
        {"data ends in a later bucket",
         oldVersion1(true, 5, {bucket(1, newNode(true, 1, "a", "1")), bucket(1, newNode(true, 2, "b", "2"))}),
         "Stream::readByte : unexpected end of stream (0 of 1 bytes)\n",
         {{"a", "1"}, {"b", "2"}}},
    };
    // The three bad bucket counts have no data after them. Getting the count error and not an
    // end-of-stream error shows that the count is checked before the first bucket is read, so a
    // huge number is refused at once. In the last case two of five buckets are present: the
    // missing third one raises the error and the pairs already read stay.
    for (const Case& c : cases) {
        readBody(c.sBody, true, [&](ObjectStreamer& os) {
            Hash<String, String> h;
            testing::internal::CaptureStderr();
            EXPECT_EQ(thrownMessage<BadStreamFormatException>([&] { h.persistFrom(os); }), c.pMessage)
                << c.pWhat;
            // The text is dropped, but the capture has to be ended here: googletest allows only
            // one at a time, and the next case starts another.
            testing::internal::GetCapturedStderr();
            EXPECT_EQ(pairs(h), c.kept) << c.pWhat;
        });
    }

    // A reference to a node never read.
    readBody(oldVersion1(true, 5, {bucket(1, "\x01" + int32(9, true))}), true, [](ObjectStreamer& os) {
        Hash<String, String> h;
        testing::internal::CaptureStderr();
        // An unknown id is a fatal error and not a BadStreamFormatException, so code that catches
        // only format errors will not catch this one.
        EXPECT_EQ(thrownMessage<FatalErrorException>([&] { h.persistFrom(os); }), "AlreadyLoaded failed");
        testing::internal::GetCapturedStderr();
    });

    // Nodes of one table are freed after it is read; a later table cannot refer to them.
    std::string sTwo = oldVersion1(true, 5,
                                   {bucket(1, newNode(true, 1, "a", "1")), bucket(0, ""), bucket(0, ""),
                                    bucket(0, ""), bucket(0, "")}) +
                       oldVersion1(true, 5, {bucket(1, "\x01" + int32(1, true))});
    // Both tables are read through the same streamer, which is what makes an id from the first one
    // reachable in principle. Id 1 must be forgotten once its node is freed, or h2 would follow a
    // dangling pointer.
    readBody(sTwo, true, [](ObjectStreamer& os) {
        Hash<String, String> h1, h2;
        testing::internal::CaptureStderr();
        h1.persistFrom(os);
        EXPECT_EQ(thrownMessage<FatalErrorException>([&] { h2.persistFrom(os); }), "AlreadyLoaded failed");
        testing::internal::GetCapturedStderr();
        // The pair outlives the freed node, and the failure of the second read leaves the first
        // table alone.
        EXPECT_EQ(pairs(h1), (std::map<std::string, std::string>{{"a", "1"}}));
    });
}

TEST(PersistedHashTest, OldVersion2) {
    for (bool bLittle : {true, false}) {
        List<String> lKeys("k1", "k2", "k3");
        List<String> lValues("v1", "v2", "v3");
        // This form is two whole lists, first the keys and then the values, matched by index: k1
        // goes with v1. persisted has already cut off the header byte, so the lists follow
        // directly on the four bytes in front.
        std::string sBody = fromHex("02 68 73 48") + persisted(bLittle, [&](ObjectStreamer& os) {
                                writeObject(os, lKeys);
                                writeObject(os, lValues);
                            });
        readBody(sBody, bLittle, [](ObjectStreamer& os) {
            Hash<String, String> h;
            h.persistFrom(os);
            EXPECT_EQ(pairs(h),
                      (std::map<std::string, std::string>{{"k1", "v1"}, {"k2", "v2"}, {"k3", "v3"}}));
            EXPECT_EQ(h.getBucketCount(), 5u);
        });
    }
    // Fewer values than keys: the list's index error, after the pairs that matched.
    List<String> lKeys("k1", "k2", "k3");
    List<String> lValues("v1");
    std::string sShort = fromHex("02 68 73 48") + persisted(true, [&](ObjectStreamer& os) {
                             writeObject(os, lKeys);
                             writeObject(os, lValues);
                         });
    readBody(sShort, true, [](ObjectStreamer& os) {
        Hash<String, String> h;
        // Key 0 finds its value. Key 1 then asks for index 1 in a list of one, and the list's own
        // fatal error passes through persistFrom unchanged.
        EXPECT_EQ(thrownMessage<FatalErrorException>([&] { h.persistFrom(os); }),
                  "List index out of range : 1 (have 1)");
        EXPECT_EQ(pairs(h), (std::map<std::string, std::string>{{"k1", "v1"}}));
    });
}

TEST(PersistedHashTest, BadFormsThrowFormatErrors) {
    struct Case {
        const char* pBody;
        const char* pMessage;
        std::map<std::string, std::string> kept;
    };
    const std::vector<Case> cases = {
        {"14 00", "Hash::persistFrom : bad stream format\n", {}},
        {"23 00", "Hash::persistFrom : unknown format version\n", {}},
        {"01 68 73 78", "Hash::persistFrom : bad stream format\n", {}},
        {"02 68 73 78", "Hash::persistFrom : bad stream format\n", {}},
        {"13 FF FF FF FF 0F", "Hash::persistFrom : bad entry count\n", {}},
        // A count larger than the data: entries read before the end stay.
        {"13 FF FF FF FF 07 12 01 61 12 01 62 12 01 63",
         "Stream::readString : unexpected end of stream (0 of 1 bytes)\n",
         {{"a", "b"}}},
    };
    // In the last case "a" and "b" form a full pair. The key "c" is read as well, but the data
    // ends where its value should start, so "c" is not entered. Both old forms are tried with a
    // wrong fourth byte, 78 in place of 48, and must be refused.
    for (const Case& c : cases) {
        readBody(fromHex(c.pBody), true, [&](ObjectStreamer& os) {
            Hash<String, String> h;
            // This entry must vanish even when the form is rejected at its first byte, just as
            // with lists.
            h.set("old", "gone");
            EXPECT_EQ(thrownMessage<BadStreamFormatException>([&] { h.persistFrom(os); }), c.pMessage)
                << c.pBody;
            EXPECT_EQ(pairs(h), c.kept) << c.pBody;
        });
    }
}

} // namespace
