/*
 * Tests Color as a plain value: its text, comparison, packed key, use as a hash key and form in a
 * stream. The stream test writes one colour by value and then through pointers, checks the bytes,
 * and reads the same bytes back. The last test feeds in a hand-made stream whose reference cannot
 * be resolved.
 */
#include "fenlow/core/color.h"

#include <gtest/gtest.h>

#include <string>

#include "orv2/hash_impl.h"
#include "orv2/memstream.h"
#include "orv2/stream.h"

using ORV::ObjectStreamer;

namespace {

// The length is passed explicitly because the data contains zero bytes, at which a plain C string
// would end.
std::string bytesOf(ORV::MemStream& stream) {
    return std::string(stream.getData(), static_cast<size_t>(stream.size()));
}

} // namespace

TEST(Color, ConstructionAndText) {
    struct Case {
        Color color;
        const char* pText;
    };
    // Alpha is 255 when it is not given. In the last case 257 leaves 1, -1 and 511 both leave 255,
    // and 0x300 leaves 0.
    const Case cases[] = {
        {Color(), "(0, 0, 0, 255)"},
        {Color(1, 2, 3, 4), "(1, 2, 3, 4)"},
        {Color(10, 20, 30), "(10, 20, 30, 255)"},
        // Only the low 8 bits of each channel are kept.
        {Color(257, -1, 511, 0x300), "(1, 255, 255, 0)"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.color.toString().c_str(), c.pText);
    }
}

TEST(Color, EqualityTakesEveryChannel) {
    const Color base(1, 2, 3, 4);
    // Each entry differs from base in exactly one channel, so a comparison that skipped a channel
    // would fail here.
    const Color others[] = {Color(0, 2, 3, 4), Color(1, 0, 3, 4), Color(1, 2, 0, 4), Color(1, 2, 3, 5)};
    EXPECT_TRUE(base == Color(1, 2, 3, 4));
    EXPECT_FALSE(base != Color(1, 2, 3, 4));
    for (const Color& other : others) {
        EXPECT_TRUE(base != other) << other.toString().c_str();
        EXPECT_FALSE(base == other) << other.toString().c_str();
    }
}

TEST(Color, PackedKeyIsRedAlphaBlueGreen) {
    EXPECT_EQ(Color(1, 2, 3, 4).getKey(), 0x01040302u);
    EXPECT_EQ(Color(0xFF, 0, 0, 0).getKey(), 0xFF000000u);
    // From the top byte down come red 80, alpha 33, blue 22 and green 11. The hash is the same 32
    // bits as a signed int, negative here because the top bit is set.
    EXPECT_EQ(hashKey(Color(0x80, 0x11, 0x22, 0x33)), static_cast<int>(0x80332211u));
}

TEST(Color, KeysAHashTable) {
    ORV::Hash<Color, int> table(97);
    table.set(Color(255, 0, 0), 1);
    table.set(Color(255, 0, 0, 128), 2);
    // Overwrites the first entry; the one with alpha 128 is a different key and keeps its 2.
    table.set(Color(255, 0, 0), 3);
    EXPECT_EQ(table.get(Color(255, 0, 0)), 3);
    EXPECT_EQ(table.get(Color(255, 0, 0, 128)), 2);
    try {
        table.get(Color(9, 8, 7, 6));
        FAIL() << "missing key found";
    } catch (const ORV::FatalErrorException& e) {
        EXPECT_STREQ(e.getMessage(), "Hash key not found : (9, 8, 7, 6)");
    }
}

TEST(Color, PersistsAsFourBytes) {
    ORV::MemStream out;
    const Color shared(1, 2, 3, 4);
    {
        ObjectStreamer os(&out, false);
        ORV::writeObject(os, Color(0x10, 0x20, 0x30, 0x40));
        ORV::writeObjectPtr(os, &shared);
        ORV::writeObjectPtr(os, &shared);
        ORV::writeObjectPtr<Color>(os, nullptr);
    }
    // Header 5; by value: 0 and r, g, b, a; first pointer: 0, its id, the data; then a
    // back-reference 1 and the same id; null: 2.
    std::string bytes = bytesOf(out);
    // The parts start at offsets 0, 1, 6, 15 and 20, which makes 21 bytes. The first pointer takes
    // 9: a marker, a 4-byte id at offset 7 and four channels at 11.
    ASSERT_EQ(bytes.size(), 1u + 5u + 9u + 5u + 1u);
    EXPECT_EQ(bytes.substr(0, 6), std::string("\x05\x00\x10\x20\x30\x40", 6));
    EXPECT_EQ(bytes[6], 0);
    EXPECT_EQ(bytes.substr(11, 4), std::string("\x01\x02\x03\x04", 4));
    EXPECT_EQ(bytes[15], 1);
    EXPECT_EQ(bytes.substr(16, 4), bytes.substr(7, 4));
    EXPECT_EQ(bytes[20], 2);

    ORV::MemStream in(bytes.data(), static_cast<int>(bytes.size()));
    ObjectStreamer is(&in, false);
    Color byValue;
    ORV::readObject(is, byValue);
    EXPECT_EQ(byValue, Color(0x10, 0x20, 0x30, 0x40));
    Color* pFirst = nullptr;
    Color* pSecond = nullptr;
    // Starts out non-null so that the test can tell that reading a null pointer really sets it.
    Color* pNull = &byValue;
    ORV::readObjectPtr(is, pFirst);
    ORV::readObjectPtr(is, pSecond);
    ORV::readObjectPtr(is, pNull);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(*pFirst, shared);
    EXPECT_EQ(pSecond, pFirst);
    EXPECT_EQ(pNull, nullptr);
    // Both pointers refer to one object, so it is deleted once.
    delete pFirst;
}

TEST(Color, BackReferenceToUnreadIdFails) {
    // Header 5, then a back-reference marker 1 with id 7, although no object has been read before
    // it.
    const char bytes[] = {5, 1, 7, 0, 0, 0};
    ORV::MemStream in(bytes, sizeof(bytes));
    ObjectStreamer is(&in, false);
    Color* pColor = nullptr;
    try {
        ORV::readObjectPtr(is, pColor);
        FAIL() << "unknown id accepted";
    } catch (const ORV::FatalErrorException& e) {
        EXPECT_STREQ(e.getMessage(), "AlreadyLoaded failed");
    }
}
