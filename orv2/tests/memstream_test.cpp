/*
 * Exercises an in-memory stream in two kinds: one that grows its own buffer as it is written, and
 * one that views bytes handed to it. One position serves both reading and writing. Seeking may put
 * it below 0 or past the end; the read or write that follows decides whether bytes move. Contents
 * are compared through bytesOf, which gives the whole stream and not just the part after the
 * position.
 */
#include "orv2/memstream.h"

#include "support/byte_streams.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace ORV;
using qoxtest::bytesOf;
using qoxtest::toHex;

namespace {

TEST(MemStreamTest, GrowsToFixedStepsWhenTheEndReachesTheCapacity) {
    MemStream empty;
    EXPECT_EQ(empty.getCapacity(), 0);
    EXPECT_EQ(empty.getData(), nullptr);

    MemStream one;
    EXPECT_EQ(one.write(1, "x"), 1);
    EXPECT_EQ(one.getCapacity(), 32768);

    std::vector<char> big(60000, 'b');
    MemStream large;
    // A first write of more than 32768 bytes gets exactly the room it needs.
    EXPECT_EQ(large.write(40000, big.data()), 40000);
    EXPECT_EQ(large.getCapacity(), 40000);

    // 32767 bytes, then one more: the end reaches the capacity, so the buffer grows.
    MemStream steps;
    steps.write(32767, big.data());
    EXPECT_EQ(steps.getCapacity(), 32768);
    steps.write(1, "y");
    // Each new capacity is 7/4 of the old one, rounded down, plus 1: 32768 gives 57344 + 1, 57345
    // gives 100353 + 1, and 100354 gives 175619 + 1.
    EXPECT_EQ(steps.getCapacity(), 57345);
    steps.write(57345 - 32768, big.data());
    EXPECT_EQ(steps.getCapacity(), 100354);
    steps.write(100354 - 57345, big.data());
    EXPECT_EQ(steps.getCapacity(), 175620);
    EXPECT_EQ(steps.size(), 100354);
    // The byte written just before the first growth must survive all three moves to a larger
    // buffer.
    EXPECT_EQ(steps.getData()[32767], 'y');
}

TEST(MemStreamTest, OverwritesAndExtends) {
    MemStream s;
    s.write(10, "0123456789");
    s.seek(5);
    s.write(10, "abcdefghij");
    EXPECT_EQ(s.size(), 15);
    s.seek(2);
    s.write(3, "XYZ");
    EXPECT_EQ(s.size(), 15);
    EXPECT_EQ(s.tell(), 5);
    EXPECT_EQ(bytesOf(s), "01XYZabcdefghij");

    // A write-mode stream reads from its position.
    char pBuf[4] = {0};
    // The last write ended at position 5, so this takes bytes 5 to 7.
    EXPECT_EQ(s.read(3, pBuf), 3);
    EXPECT_EQ(std::string(pBuf, 3), "abc");
}

TEST(MemStreamTest, ViewsReadForeignBytes) {
    const char pData[] = {1, 2, 3, 4};
    MemStream view(pData, 4);
    char pBuf[10];
    EXPECT_EQ(view.read(10, pBuf), 4);
    EXPECT_EQ(view.read(10, pBuf), 0);
    EXPECT_EQ(view.size(), 4);
    EXPECT_EQ(view.getCapacity(), 4);

    MemStream writer;
    writer.write(3, "\x00\x01\x02");
    std::unique_ptr<MemStream> pReader(writer.createReader());
    EXPECT_EQ(pReader->getRefCount(), 0);
    EXPECT_EQ(toHex(bytesOf(*pReader)), "00 01 02");
    EXPECT_EQ(pReader->read(10, pBuf), 3);
    EXPECT_EQ(toHex(std::string(pBuf, 3)), "00 01 02");

    struct Case {
        MemStream* pStream;
        int nMode;
        bool bHas;
    };
    // hasMode does not list everything a stream can do: writer denies mode 1, although a written
    // stream can be read from its position.
    for (const Case& c : std::vector<Case>{{pReader.get(), 1, true},
                                           {pReader.get(), 2, false},
                                           {pReader.get(), 3, false},
                                           {&writer, 2, true},
                                           {&writer, 1, false},
                                           {&writer, 3, false}}) {
        EXPECT_EQ(c.pStream->hasMode(c.nMode), c.bHas) << c.nMode;
    }
}

TEST(MemStreamTest, OutOfRangePositionsNeverTouchForeignMemory) {
    // A view is never written to.
    char pData[] = {'a', 'b'};
    MemStream view(pData, 2);
    EXPECT_EQ(view.write(2, "zz"), 0);
    EXPECT_EQ(std::string(pData, 2), "ab");

    // Reads and writes at a position below 0 move nothing; reads past the end give nothing.
    MemStream s;
    s.write(2, "ab");
    char c = 0;
    s.seek(-1);
    EXPECT_EQ(s.read(1, &c), 0);
    EXPECT_EQ(s.write(1, "x"), 0);
    s.seek(100);
    EXPECT_EQ(s.read(1, &c), 0);

    // Bytes skipped by seeking past the end read as zeros.
    s.seek(6);
    EXPECT_EQ(s.write(1, "z"), 1);
    EXPECT_EQ(toHex(bytesOf(s)), "61 62 00 00 00 00 7A");
}

} // namespace
