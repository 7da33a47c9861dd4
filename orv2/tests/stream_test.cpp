/*
 * Pins down the byte formats of the ORV streams: first the typed reads and writes of Stream, then
 * ObjectStreamer with its header, object pointers and ids. Data goes through a MemStream whose
 * bytes are compared as hex text or read again through a second stream; a ScriptedStream takes
 * over where reads must come in pieces or writes must be refused. Byte order is a flag on the
 * stream and is not stored in the data, so writer and reader must be set alike before the first
 * typed call. Error tests compare message texts, so rewording a message in the library breaks
 * them.
 */
#include "orv2/stream.h"

#include "orv2/memstream.h"
#include "support/byte_streams.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace ORV;
using qoxtest::bytesOf;
using qoxtest::fromHex;
using qoxtest::ScriptedStream;
using qoxtest::toHex;

namespace {

// The bytes one write operation puts on a fresh little- or big-endian stream.
std::string written(bool bLittleEndian, const std::function<bool(Stream&)>& fnWrite) {
    // The flag must be set before fnWrite runs, since each write lays out its bytes at once. A
    // write that reports failure fails the test here, but its bytes are still returned for
    // comparison.
    MemStream stream;
    stream.setLittleEndian(bLittleEndian);
    EXPECT_TRUE(fnWrite(stream));
    return bytesOf(stream);
}

// Gives "(no exception)" when fnRead returns normally. An exception of an unrelated class is not
// caught here and fails the calling test.
std::string formatError(const std::function<void()>& fnRead) {
    return qoxtest::thrownMessage<BadStreamFormatException>(fnRead);
}

struct TypedCase {
    const char* pName;
    std::function<bool(Stream&)> fnWrite;
    const char* pLittle; // bytes with the little-endian flag
    const char* pBig;    // bytes with the big-endian flag
};

TEST(StreamTest, TypedWritersInBothByteOrders) {
    // Only the fixed-width integers follow the flag; float and double have the same low-byte-first
    // form in both columns. Variable-length integers carry seven bits per byte, lowest group
    // first, with the top bit set while more follow: 300 is 2 * 128 + 44, so 44 with the top bit
    // gives AC and then 02. A negative varint is taken as its 32-bit pattern, so -1 needs the full
    // five bytes. A string is the byte 12, a variable-length byte count and the text without a
    // NUL.
    const std::vector<TypedCase> cases = {
        {"int32 1", [](Stream& s) { return s.writeInt32(1); }, "01 00 00 00", "00 00 00 01"},
        {"int32 -2", [](Stream& s) { return s.writeInt32(-2); }, "FE FF FF FF", "FF FF FF FE"},
        {"int16 0x0102", [](Stream& s) { return s.writeInt16(0x0102); }, "02 01", "01 02"},
        {"byte", [](Stream& s) { return s.writeByte('\x9A'); }, "9A", "9A"},
        {"float 1.0", [](Stream& s) { return s.writeFloat(1.0f); }, "00 00 80 3F", "00 00 80 3F"},
        {"double -2.5", [](Stream& s) { return s.writeDouble(-2.5); }, "00 00 00 00 00 00 04 C0",
         "00 00 00 00 00 00 04 C0"},
        {"varuint 0", [](Stream& s) { return s.writeVarUInt(0); }, "00", "00"},
        {"varuint 127", [](Stream& s) { return s.writeVarUInt(127); }, "7F", "7F"},
        {"varuint 128", [](Stream& s) { return s.writeVarUInt(128); }, "80 01", "80 01"},
        {"varuint 300", [](Stream& s) { return s.writeVarUInt(300); }, "AC 02", "AC 02"},
        {"varint -1", [](Stream& s) { return s.writeVarInt(-1); }, "FF FF FF FF 0F", "FF FF FF FF 0F"},
        {"string abc", [](Stream& s) { return s.writeString("abc"); }, "12 03 61 62 63", "12 03 61 62 63"},
        {"string empty", [](Stream& s) { return s.writeString(""); }, "12 00", "12 00"},
        {"text", [](Stream& s) { return s.writeText("hi\n"); }, "68 69 0A", "68 69 0A"},
    };
    for (const TypedCase& c : cases) {
        // The same operation runs on two fresh streams, so neither result depends on bytes left by
        // the other.
        EXPECT_EQ(toHex(written(true, c.fnWrite)), c.pLittle) << c.pName;
        EXPECT_EQ(toHex(written(false, c.fnWrite)), c.pBig) << c.pName;
    }
}

TEST(StreamTest, TypedReadersRoundTripInBothByteOrders) {
    for (bool bLittle : {true, false}) {
        MemStream out;
        out.setLittleEndian(bLittle);
        out.writeInt32(-123456789);
        out.writeInt16(-2);
        out.writeByte('x');
        out.writeFloat(3.25f);
        out.writeDouble(1e300);
        out.writeVarInt(-1);
        out.writeVarUInt(0xFFFFFFFFu);
        // 16384 is 2 to the power 14, the smallest value that needs three bytes (80 80 01).
        out.writeVarInt(16384);
        // The text is six bytes but five characters in UTF-8, so a length counted in characters
        // would cut it short.
        out.writeString("h\xC3\xA9llo");

        MemStream in(out.getData(), out.size());
        in.setLittleEndian(bLittle);
        // Nothing in the data names the type of a number, so the reads must come in exactly the
        // order of the writes above.
        EXPECT_EQ(in.readInt32(), -123456789);
        EXPECT_EQ(in.readInt16(), -2);
        EXPECT_EQ(in.readByte(), 'x');
        EXPECT_EQ(in.readFloat(), 3.25f);
        EXPECT_EQ(in.readDouble(), 1e300);
        EXPECT_EQ(in.readVarInt(), -1);
        EXPECT_EQ(in.readVarUInt(), 0xFFFFFFFFu);
        EXPECT_EQ(in.readVarInt(), 16384);
        EXPECT_EQ(in.readString(), "h\xC3\xA9llo");
        // Ending exactly at the end shows that the readers together took as many bytes as the
        // writers put out.
        EXPECT_EQ(in.tell(), in.size());
    }
}

TEST(StreamTest, ReadStringTakesBothForms) {
    struct Case {
        const char* pBytes;
        bool bLittle;
        const char* pText;
    };
    // The long form is 01, the three tag bytes 72 74 53, a four-byte length and the text. The tag
    // bytes stand in the same order under both flags; only the length follows the flag, which is
    // why 3 is 03 00 00 00 in one case and 00 00 00 03 in the other.
    const std::vector<Case> cases = {
        {"12 03 61 62 63", true, "abc"},
        {"12 00", true, ""},
        {"01 72 74 53 03 00 00 00 61 62 63", true, "abc"},
        {"01 72 74 53 00 00 00 03 61 62 63", false, "abc"},
        // A NUL in the text cuts the result there; the whole form is still consumed.
        {"12 03 61 00 62", true, "a"},
    };
    for (const Case& c : cases) {
        std::string sBytes = fromHex(c.pBytes);
        MemStream in(sBytes.data(), static_cast<int>(sBytes.size()));
        in.setLittleEndian(c.bLittle);
        EXPECT_EQ(in.readString(), c.pText) << c.pBytes;
        // Checked apart from the text because the text alone would not show bytes left unread, as
        // in the case with the NUL, where two of the three text bytes are missing from the result.
        EXPECT_EQ(in.tell(), in.size()) << c.pBytes;
    }
}

TEST(StreamTest, ReadStringRejectsBadForms) {
    struct Case {
        const char* pBytes;
        const char* pMessage;
    };
    // The type is judged before the version: 23 has both wrong and is reported as a bad format,
    // while 22 and 02 have the right type and fail on the version. A long form with a wrong tag
    // shows the expected and the found tag as hex numbers. In the short form FF FF FF FF 07 is the
    // length 2147483647, the largest int, with a single text byte behind it.
    const std::vector<Case> cases = {
        // The low nibble names the type (2), the high one the version (1).
        {"13 00", "Stream::readString : bad stream format\n"},
        {"23 00", "Stream::readString : bad stream format\n"},
        {"22 00", "Stream::readString : unknown format version\n"},
        {"02 00", "Stream::readString : unknown format version\n"},
        {"01 41 42 43 00 00 00 00", "Stream::readString : bad stream format : 00727453, got 00414243"},
        {"01 72 74 53 FF FF FF FF", "Stream::readString : bad string length -1\n"},
        // The data ends before the text, the length or the tag does.
        {"12 0A 61 62 63 64", "Stream::readString : unexpected end of stream (4 of 10 bytes)\n"},
        {"12 FF FF FF FF 07 61", "Stream::readString : unexpected end of stream (1 of 2147483647 bytes)\n"},
        {"12 80", "Stream::readVarUInt : unexpected end of stream (0 of 1 bytes)\n"},
        {"01 72 74 53 03 00", "Stream::readInt32 : unexpected end of stream (2 of 4 bytes)\n"},
        {"01 72", "Stream::readString : unexpected end of stream (1 of 3 bytes)\n"},
        {"", "Stream::readString : unexpected end of stream (0 of 1 bytes)\n"},
    };
    for (const Case& c : cases) {
        std::string sBytes = fromHex(c.pBytes);
        MemStream in(sBytes.data(), static_cast<int>(sBytes.size()));
        // The message names the method that ran dry, which can be an inner one: 12 80 promises
        // another length byte and fails in readVarUInt, and a long form cut inside its length
        // fails in readInt32.
        EXPECT_EQ(formatError([&] { in.readString(); }), c.pMessage) << c.pBytes;
    }
}

TEST(StreamTest, FixedWidthReadersThrowWhenTheDataEndsEarly) {
    struct Case {
        const char* pName;
        int nAvailable; // bytes present, one short of the form
        std::function<void(Stream&)> fnRead;
    };
    const std::vector<Case> cases = {
        {"readInt32", 3, [](Stream& s) { s.readInt32(); }},
        {"readInt16", 1, [](Stream& s) { s.readInt16(); }},
        {"readByte", 0, [](Stream& s) { s.readByte(); }},
        {"readFloat", 3, [](Stream& s) { s.readFloat(); }},
        {"readDouble", 7, [](Stream& s) { s.readDouble(); }},
        {"readFully", 9,
         [](Stream& s) {
             // The buffer has room for all ten bytes asked for; only the stream is one byte short.
             char pBuf[10];
             s.readFully(10, pBuf);
         }},
    };
    for (const Case& c : cases) {
        std::string sBytes(static_cast<std::size_t>(c.nAvailable), '\x11');
        MemStream in(sBytes.data(), c.nAvailable);
        std::string sMessage = formatError([&] { c.fnRead(in); });
        // rfind with position 0 can match only at the start, so this tests a prefix. The byte
        // counts that follow in the message differ per case and are left out. pName must therefore
        // be spelled as the method names itself in its message.
        EXPECT_EQ(sMessage.rfind(std::string("Stream::") + c.pName + " : unexpected end of stream", 0), 0u)
            << c.pName << ": " << sMessage;
    }
}

TEST(StreamTest, VariableLengthIntegerStopsAfterFiveBytes) {
    // The first four bytes carry zero groups, so only the last counts: 0F shifted left by 28 bits
    // is 0xF0000000. It fills the top four bits of a 32-bit value, which leaves no use for a sixth
    // byte.
    std::string sFive = fromHex("80 80 80 80 0F");
    MemStream in5(sFive.data(), 5);
    EXPECT_EQ(in5.readVarUInt(), 0xF0000000u);

    std::string sSix = fromHex("80 80 80 80 80 01");
    MemStream in6(sSix.data(), 6);
    EXPECT_EQ(formatError([&] { in6.readVarInt(); }),
              "Stream::readVarUInt : variable-length integer longer than 5 bytes\n");
    // The fifth byte still had its top bit set, which is enough to throw; the sixth byte stays
    // unread.
    EXPECT_EQ(in6.tell(), 5);
}

TEST(StreamTest, ReadersGatherPartialReads) {
    MemStream out;
    out.writeInt32(0x01020304);
    // The length 70000 exceeds 16 bits and takes three length bytes itself, so the gathering is
    // tested on the tag, the length and a long text.
    out.writeString(std::string(70000, 'q').c_str());
    ScriptedStream in(bytesOf(out));
    // With at most 3 bytes per call readInt32 needs two calls, 3 bytes and then 1. A reader that
    // took a short read for the end of the data would throw here.
    in.setReadPiece(3);
    EXPECT_EQ(in.readInt32(), 0x01020304);
    String s = in.readString();
    EXPECT_EQ(s.length(), 70000);
    EXPECT_EQ(s, String(std::string(70000, 'q').c_str()));
}

TEST(StreamTest, WritersReportRefusedBytes) {
    ScriptedStream tight(std::string(), Stream::kModeWrite);
    // Three of the four bytes are taken, so a partly accepted write must also count as a failure.
    tight.setWriteLimit(3);
    EXPECT_FALSE(tight.writeInt32(7));

    // The variable-length writer stops at the first byte that is refused.
    ScriptedStream var(std::string(), Stream::kModeWrite);
    // The value needs five bytes. The first is accepted and the second refused, so a count of 2
    // proves one call per byte and no attempt at the other three.
    var.setWriteLimit(1);
    EXPECT_FALSE(var.writeVarUInt(0xFFFFFFFFu));
    EXPECT_EQ(var.getWriteCalls(), 2);

    ScriptedStream noTag(std::string(), Stream::kModeWrite);
    // The tag byte is refused at once; a single call shows that neither the length nor the text
    // was tried after it.
    noTag.setWriteLimit(0);
    EXPECT_FALSE(noTag.writeString("abc"));
    EXPECT_EQ(noTag.getWriteCalls(), 1);

    ScriptedStream shortText(std::string(), Stream::kModeWrite);
    // Room for the tag, the length and two of the three letters, so the failure comes in the text
    // itself.
    shortText.setWriteLimit(4);
    EXPECT_FALSE(shortText.writeString("abc"));
    // The stream is full by now, yet a null text succeeds because there is nothing to write that
    // could be refused.
    EXPECT_TRUE(shortText.writeText(nullptr));
}

// ---- ObjectStreamer ----

// A small persistable class with a pointer to another of its kind.
struct Node {
    int nValue = 0;
    String sName;
    // Not owned: Node has no destructor, so a test that reads a chain must delete the nodes
    // itself.
    Node* pNext = nullptr;
    // The fields must go out in the order persistFrom takes them in, because no field names or
    // types are stored. A pointer not yet written carries its object's data along, so a chain of
    // nodes is written by recursion.
    void persistTo(ObjectStreamer& os) const {
        os.writeInt(nValue);
        os.writeString(sName);
        writeObjectPtr(os, pNext);
    }
    void persistFrom(ObjectStreamer& os) {
        os.readInt(nValue);
        os.readString(sName);
        readObjectPtr(os, pNext);
    }
};

// Another persistable class, to check that a back-reference never changes an object's class.
struct Other {
    double fValue = 0;
    void persistTo(ObjectStreamer& os) const { os.writeDouble(fValue); }
    void persistFrom(ObjectStreamer& os) { os.readDouble(fValue); }
};

// The bytes an object stream holds after fnWrite, header included.
std::string streamed(bool bLittleEndian, const std::function<void(ObjectStreamer&)>& fnWrite) {
    // The byte order is set before the streamer exists, so that it holds for everything the
    // streamer writes.
    MemStream out;
    out.setLittleEndian(bLittleEndian);
    {
        // False leaves the ownership of the stream here, which it must, since the stream lives on
        // the stack. The block ends the streamer before the bytes are taken.
        ObjectStreamer os(&out, false);
        fnWrite(os);
    }
    return bytesOf(out);
}

// Reads sBytes through a streamer over a view.
void readBack(const std::string& sBytes, bool bLittleEndian,
              const std::function<void(ObjectStreamer&)>& fnRead) {
    MemStream in(sBytes.data(), static_cast<int>(sBytes.size()));
    in.setLittleEndian(bLittleEndian);
    // The constructor already consumes the header, so a bad or cut header throws before fnRead is
    // called, and fnRead starts at the first byte after it.
    ObjectStreamer os(&in, false);
    fnRead(os);
}

std::string fatalError(const std::function<void()>& fnRun) {
    return qoxtest::thrownMessage<FatalErrorException>(fnRun);
}

TEST(ObjectStreamerTest, HeaderForms) {
    // The header is written even when no object follows: an empty object stream is one byte, not
    // zero.
    EXPECT_EQ(toHex(streamed(true, [](ObjectStreamer&) {})), "05");

    // Any first byte but 1 is taken as a header; reading goes on after it.
    std::string sOdd = fromHex("07 2A");
    readBack(sOdd, true, [](ObjectStreamer& os) {
        char c = 0;
        os.readChar(c);
        EXPECT_EQ(c, 0x2A);
    });

    // The older header has the layout of a long-form string: tag, length 0x12, which is 18, and
    // the 18 letters of the text. Its length is stored high byte first although the stream is set
    // to little-endian, so it cannot be read as an ordinary string under the stream's flag. The 2B
    // behind it shows where the header ends.
    std::string sOld = fromHex("01 72 74 53 00 00 00 12") + "ORV2 Object Stream" + fromHex("2B");
    readBack(sOld, true, [](ObjectStreamer& os) {
        char c = 0;
        os.readChar(c);
        EXPECT_EQ(c, 0x2B);
    });

    // Only the last tag byte differs (58 in place of 53). A wrong signature is a fatal error,
    // while a header that is cut off is a format error.
    std::string sWrong = fromHex("01 72 74 58 00 00 00 12") + "ORV2 Object Stream";
    EXPECT_EQ(fatalError([&] { readBack(sWrong, true, [](ObjectStreamer&) {}); }),
              "Wrong ObjectStreamer signature");

    EXPECT_EQ(formatError([] { readBack("", true, [](ObjectStreamer&) {}); }),
              "Stream::readByte : unexpected end of stream (0 of 1 bytes)\n");
    std::string sCut = fromHex("01 72 74 53 00");
    EXPECT_NE(formatError([&] { readBack(sCut, true, [](ObjectStreamer&) {}); }), "");
}

TEST(ObjectStreamerTest, RefusesBidirectionalStreamsAndDeletesOwnedStreams) {
    bool bDeleted = false;
    auto* pBoth = new ScriptedStream(std::string(), Stream::kModeRead | Stream::kModeWrite);
    // The streamer owns the stream even when its constructor throws, so the test must not delete
    // pBoth itself. The flag lives outside the stream and can still be read once the stream is
    // gone.
    pBoth->setDeletedFlag(&bDeleted);
    EXPECT_EQ(fatalError([&] { ObjectStreamer os(pBoth, true); }),
              "ORV::ObjectStreamer : Bidirectional streams not supported");
    EXPECT_TRUE(bDeleted);

    bDeleted = false;
    auto* pOut = new ScriptedStream(std::string(), Stream::kModeWrite);
    pOut->setDeletedFlag(&bDeleted);
    pOut->addRef(); // as if held elsewhere: an owned stream is deleted whatever its count
    { ObjectStreamer os(pOut, true); }
    EXPECT_TRUE(bDeleted);
}

TEST(ObjectStreamerTest, TypedCallsInBothByteOrders) {
    // A long travels as four bytes even where the type has eight, so the values are chosen to fit:
    // -3 must regain its sign on reading and 0xFFFFFFFF must stay positive. Float, double, the
    // variable-length integers and strings come out alike in both byte orders. The readers below
    // must keep this order.
    auto fnWrite = [](ObjectStreamer& os) {
        os.writeChar('c');
        os.writeByte(0xFE);
        os.writeBool(true);
        os.writeShort(-2);
        os.writeUShort(0xABCD);
        os.writeInt(0x01020304);
        os.writeUInt(0xF0000001u);
        os.writeLong(-3);
        os.writeULong(0xFFFFFFFFul);
        os.writeFloat(1.0f);
        os.writeDouble(1.0);
        os.writeVarInt(300);
        os.writeVarUInt(5);
        os.writeString("ab");
        os.writeString(String("z"));
    };
    EXPECT_EQ(toHex(streamed(true, fnWrite)),
              "05 63 FE 01 FE FF CD AB 04 03 02 01 01 00 00 F0 FD FF FF FF FF FF FF FF "
              "00 00 80 3F 00 00 00 00 00 00 F0 3F AC 02 05 12 02 61 62 12 01 7A");
    EXPECT_EQ(toHex(streamed(false, fnWrite)),
              "05 63 FE 01 FF FE AB CD 01 02 03 04 F0 00 00 01 FF FF FF FD FF FF FF FF "
              "00 00 80 3F 00 00 00 00 00 00 F0 3F AC 02 05 12 02 61 62 12 01 7A");
    for (bool bLittle : {true, false}) {
        readBack(streamed(bLittle, fnWrite), bLittle, [](ObjectStreamer& os) {
            char c;
            unsigned char b;
            bool f;
            short n16;
            unsigned short u16;
            int n32;
            unsigned u32;
            long l;
            unsigned long ul;
            float fl;
            double d;
            String s1, s2;
            os.readChar(c);
            os.readByte(b);
            os.readBool(f);
            os.readShort(n16);
            os.readUShort(u16);
            os.readInt(n32);
            os.readUInt(u32);
            os.readLong(l);
            os.readULong(ul);
            os.readFloat(fl);
            os.readDouble(d);
            EXPECT_EQ(os.readVarInt(), 300);
            EXPECT_EQ(os.readVarUInt(), 5u);
            os.readString(s1);
            os.readString(s2);
            EXPECT_EQ(c, 'c');
            EXPECT_EQ(b, 0xFE);
            EXPECT_TRUE(f);
            EXPECT_EQ(n16, -2);
            EXPECT_EQ(u16, 0xABCD);
            EXPECT_EQ(n32, 0x01020304);
            EXPECT_EQ(u32, 0xF0000001u);
            EXPECT_EQ(l, -3);
            EXPECT_EQ(ul, 0xFFFFFFFFul);
            EXPECT_EQ(fl, 1.0f);
            EXPECT_EQ(d, 1.0);
            EXPECT_EQ(s1, "ab");
            EXPECT_EQ(s2, "z");
        });
    }
}

TEST(ObjectStreamerTest, BoolIsTrueOnlyForOne) {
    // After the header 05 come four flag bytes; 02 and FF are not zero, yet they read as false.
    readBack(fromHex("05 01 00 02 FF"), true, [](ObjectStreamer& os) {
        bool b[4];
        for (bool& x : b) {
            os.readBool(x);
        }
        EXPECT_TRUE(b[0]);
        EXPECT_FALSE(b[1]);
        EXPECT_FALSE(b[2]);
        EXPECT_FALSE(b[3]);
        // The four flags used up the data. A bool is read as one byte, hence readByte in the
        // message.
        EXPECT_EQ(formatError([&] { os.readBool(b[0]); }),
                  "Stream::readByte : unexpected end of stream (0 of 1 bytes)\n");
    });
}

TEST(ObjectStreamerTest, SharedPointersKeepTheirIdentity) {
    Node shared;
    shared.nValue = 7;
    shared.sName = "s";
    Node* pNull = nullptr;
    auto fnWrite = [&](ObjectStreamer& os) {
        writeObjectPtr(os, &shared);
        writeObjectPtr(os, &shared);
        writeObjectPtr(os, pNull);
    };
    // A pointer starts with a mark: 00 for a new object, followed by its id and data, 01 for a
    // back-reference, followed by the id alone, and 02 for null. Here 00 and id 1 lead to value 7,
    // the name "s" and a null pNext (02); then 01 with id 1 is the second pointer and the last 02
    // is pNull.
    EXPECT_EQ(toHex(streamed(true, fnWrite)), "05 00 01 00 00 00 07 00 00 00 12 01 73 02 01 01 00 00 00 02");
    EXPECT_EQ(toHex(streamed(false, fnWrite)), "05 00 00 00 00 01 00 00 00 07 12 01 73 02 01 00 00 00 01 02");
    for (bool bLittle : {true, false}) {
        readBack(streamed(bLittle, fnWrite), bLittle, [](ObjectStreamer& os) {
            Node* pA = nullptr;
            Node* pB = nullptr;
            // pC starts out pointing to a live object, to show that reading a null pointer
            // overwrites it. The old object is not deleted by the reader, so pFormer keeps it
            // reachable for the delete below.
            Node* pFormer = new Node;
            Node* pC = pFormer;
            readObjectPtr(os, pA);
            readObjectPtr(os, pB);
            readObjectPtr(os, pC);
            ASSERT_NE(pA, nullptr);
            EXPECT_EQ(pA, pB);
            EXPECT_EQ(pA->nValue, 7);
            EXPECT_EQ(pA->sName, "s");
            EXPECT_EQ(pC, nullptr);
            // pA and pB are one object, so it is deleted once. Objects made by readObjectPtr
            // belong to the caller.
            delete pA;
            delete pFormer;
        });
    }
}

TEST(ObjectStreamerTest, ObjectsByValueAndChains) {
    Node tail;
    tail.nValue = 2;
    Node head;
    head.nValue = 1;
    head.pNext = &tail;
    std::string sBytes = streamed(true, [&](ObjectStreamer& os) {
        writeObject(os, head);
        writeObjectPtr(os, &tail); // already written inside head: a back-reference
    });
    // An object written by value has the mark 00 but no id: after it come head's value 1 and its
    // empty name. The next 00 opens tail, which therefore gets id 1, and the closing 01 refers
    // back to that id.
    EXPECT_EQ(toHex(sBytes), "05 00 01 00 00 00 12 00 00 01 00 00 00 02 00 00 00 12 00 02 01 01 00 00 00");
    readBack(sBytes, true, [](ObjectStreamer& os) {
        Node copy;
        readObject(os, copy);
        Node* pTail = nullptr;
        readObjectPtr(os, pTail);
        EXPECT_EQ(copy.nValue, 1);
        ASSERT_NE(copy.pNext, nullptr);
        EXPECT_EQ(copy.pNext, pTail);
        EXPECT_EQ(pTail->nValue, 2);
        // copy is on the stack and does not free its pNext, so this one delete releases the only
        // object the reader made.
        delete pTail;
    });
}

TEST(ObjectStreamerTest, BackReferencesMustNameAnObjectOfTheSameClass) {
    // An id never read.
    EXPECT_EQ(fatalError([] {
                  // The mark 01 asks for id 9, but this stream has loaded nothing yet.
                  readBack(fromHex("05 01 09 00 00 00"), true, [](ObjectStreamer& os) {
                      Node* p = nullptr;
                      readObjectPtr(os, p);
                  });
              }),
              "AlreadyLoaded failed");
    // An id read as another class.
    EXPECT_EQ(fatalError([] {
                  // Id 1 is an Other holding the double 1.0, and the back-reference after it names
                  // the same id. The id is known, but not for a Node, so it is refused just like
                  // an unknown one.
                  readBack(fromHex("05 00 01 00 00 00 00 00 00 00 00 00 F0 3F 01 01 00 00 00"), true,
                           [](ObjectStreamer& os) {
                               Other* pOther = nullptr;
                               readObjectPtr(os, pOther);
                               // Frees the object when the second read throws.
                               std::unique_ptr<Other> owner(pOther);
                               Node* p = nullptr;
                               readObjectPtr(os, p);
                           });
              }),
              "AlreadyLoaded failed");
    // An object whose own data points back to it is written but cannot be read back; the
    // half-read object is freed.
    Node loop;
    // The writer records the id before the object's data, so the inner pointer becomes a
    // back-reference and the recursion ends. The reader knows the id only once the data is
    // complete, so that same back-reference finds nothing.
    loop.pNext = &loop;
    std::string sLoop = streamed(true, [&](ObjectStreamer& os) { writeObjectPtr(os, &loop); });
    EXPECT_EQ(toHex(sLoop), "05 00 01 00 00 00 00 00 00 00 12 00 01 01 00 00 00");
    Node* pRead = nullptr;
    EXPECT_EQ(
        fatalError([&] { readBack(sLoop, true, [&](ObjectStreamer& os) { readObjectPtr(os, pRead); }); }),
        "AlreadyLoaded failed");
    // The caller's pointer is still null after the failed read, so there is nothing to delete.
    EXPECT_EQ(pRead, nullptr);
}

TEST(ObjectStreamerTest, IdsComeFromACounterPerStream) {
    // Sized in advance: ids are tied to addresses, and a vector that grew could move its nodes.
    std::vector<Node> nodes(3);
    std::string sBytes = streamed(true, [&](ObjectStreamer& os) {
        for (Node& n : nodes) {
            os.markSaved(&n);
        }
        EXPECT_TRUE(os.isAlreadySaved(&nodes[2]));
        EXPECT_FALSE(os.isAlreadySaved(&os));
        EXPECT_EQ(os.getSavedId(&nodes[0]), 1ul);
        EXPECT_EQ(os.getSavedId(&nodes[2]), 3ul);
        // An address never marked gives 0, which is no valid id because counting starts at 1.
        EXPECT_EQ(os.getSavedId(&os), 0ul);
    });
    readBack(sBytes, true, [&](ObjectStreamer& os) {
        EXPECT_FALSE(os.isAlreadyLoaded(0xFFFFFFFFul));
        // While loading, the id comes from the caller and not from a counter, so ids may have gaps
        // and go up to the largest 32-bit value.
        os.markLoaded(0xFFFFFFFFul, &nodes[1]);
        EXPECT_TRUE(os.isAlreadyLoaded(0xFFFFFFFFul));
        EXPECT_EQ(os.getLoaded(0xFFFFFFFFul), &nodes[1]);
        EXPECT_EQ(os.getLoaded(4), nullptr);
    });
}

} // namespace
