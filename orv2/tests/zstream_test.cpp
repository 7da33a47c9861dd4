// ZStream against Python's zlib: what one side deflates, the other inflates.
#include "orv2/zstream.h"

#include "orv2/memstream.h"
#include "support/byte_streams.h"
#include "support/python_oracle.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace ORV;
using qoxtest::bytesOf;
using qoxtest::ScriptedStream;
using qoxtest::thrownMessage;

namespace {

// About 150 KB: compressible text runs mixed with pseudo-random bytes, so both the input and
// the output cross the 4096-byte buffer many times.
std::string sampleData() {
    std::string s;
    unsigned nSeed = 12345;
    for (int nBlock = 0; nBlock < 60; ++nBlock) {
        for (int i = 0; i < 40; ++i) {
            s += "Rovia serves beer and coffee. ";
        }
        for (int i = 0; i < 1300; ++i) {
            nSeed = nSeed * 1103515245u + 12345u;
            s += static_cast<char>(nSeed >> 24);
        }
    }
    return s;
}

// Runs a Python snippet that maps the file "in" to the file "out" in dir; returns "out".
std::string pythonMaps(const qoxtest::TempDir& dir, const std::string& sInput, const std::string& sExpr) {
    EXPECT_TRUE(qoxtest::writeFileBytes(dir.file("in"), sInput));
    std::string sScript = "import sys, zlib\n"
                          "data = open(sys.argv[1], 'rb').read()\n"
                          "open(sys.argv[2], 'wb').write(" +
                          sExpr + ")\n";
    qoxtest::PythonResult r = qoxtest::runPython(sScript, {dir.file("in"), dir.file("out")});
    EXPECT_EQ(r.nExitCode, 0) << sExpr;
    return qoxtest::readFileBytes(dir.file("out"));
}

// Deflates sData through a ZStream at nLevel, writing it in pieces of the given sizes in turn.
std::string deflateHere(const std::string& sData, int nLevel, const std::vector<int>& pieces) {
    MemStream out;
    {
        ZStream z(&out, nLevel);
        std::size_t nPos = 0;
        for (std::size_t i = 0; nPos < sData.size(); ++i) {
            int nPiece = pieces[i % pieces.size()];
            if (nPos + nPiece > sData.size()) {
                nPiece = static_cast<int>(sData.size() - nPos);
            }
            EXPECT_EQ(z.write(nPiece, sData.data() + nPos), nPiece);
            nPos += nPiece;
        }
        EXPECT_EQ(z.tell(), static_cast<int>(sData.size()));
    }
    return bytesOf(out);
}

// Inflates everything a ZStream over sCompressed gives, in reads of nPiece bytes.
std::string inflateHere(const std::string& sCompressed, int nPiece) {
    MemStream in(sCompressed.data(), static_cast<int>(sCompressed.size()));
    ZStream z(&in);
    std::string sOut;
    std::vector<char> buf(static_cast<std::size_t>(nPiece));
    for (;;) {
        int nGot = z.read(nPiece, buf.data());
        if (nGot <= 0) {
            break;
        }
        sOut.append(buf.data(), nGot);
    }
    EXPECT_EQ(z.tell(), static_cast<int>(sOut.size()));
    EXPECT_EQ(z.size(), static_cast<int>(sCompressed.size()));
    return sOut;
}

TEST(ZStreamTest, DeflatedHereInflatesInPython) {
    qoxtest::TempDir dir("zstream");
    const std::string sData = sampleData();
    for (int nLevel : {-1, 0, 1, 9}) {
        std::string sCompressed = deflateHere(sData, nLevel, {1, 4097, 300, 20000});
        std::string sBack = pythonMaps(dir, sCompressed, "zlib.decompress(data)");
        EXPECT_TRUE(sBack == sData) << "level " << nLevel;
    }
    // An empty stream is still a complete zlib stream.
    EXPECT_EQ(pythonMaps(dir, deflateHere("", 9, {1}), "b'ok' if zlib.decompress(data) == b'' else b'bad'"),
              "ok");
}

TEST(ZStreamTest, DeflatedByPythonInflatesHere) {
    qoxtest::TempDir dir("zstream");
    const std::string sData = sampleData();
    for (const char* pExpr : {"zlib.compress(data, 1)", "zlib.compress(data, 9)", "zlib.compress(data, 0)"}) {
        std::string sCompressed = pythonMaps(dir, sData, pExpr);
        for (int nPiece : {1, 777, 4096, 200000}) {
            if (nPiece == 1 && sCompressed.size() > 100000) {
                continue; // byte by byte is slow under the sanitizers and adds nothing here
            }
            EXPECT_TRUE(inflateHere(sCompressed, nPiece) == sData) << pExpr << " in reads of " << nPiece;
        }
    }
}

TEST(ZStreamTest, LevelsAndTheDefault) {
    const std::string sData = sampleData().substr(0, 5000);
    std::string sDefault = deflateHere(sData, -1, {5000});
    // The second header byte names the compression level class (3: maximum, 0: fastest).
    EXPECT_EQ(static_cast<unsigned char>(sDefault[1]) >> 6, 3);
    EXPECT_EQ(static_cast<unsigned char>(deflateHere(sData, 1, {5000})[1]) >> 6, 0);
    EXPECT_EQ(sDefault, deflateHere(sData, 9, {5000}));
    EXPECT_EQ(ZStream::getDefaultLevel(), 9);

    MemStream out;
    EXPECT_EQ(thrownMessage<AssertFailException>([&] { ZStream z(&out, 10); }),
              "Assertion failed : nLevel <= 9");
    EXPECT_EQ(thrownMessage<AssertFailException>([&] { ZStream z(&out, -2); }),
              "Assertion failed : nLevel >= 0");
    EXPECT_EQ(thrownMessage<AssertFailException>([&] { ZStream z(nullptr); }),
              "Assertion failed : m_pStream");
    ScriptedStream both(std::string(), Stream::kModeRead | Stream::kModeWrite);
    EXPECT_EQ(thrownMessage<FatalErrorException>([&] { ZStream z(&both); }),
              "ORV::ZStream : Bidirectional streams not supported");
    ZStream z(&out);
    EXPECT_EQ(thrownMessage<FatalErrorException>([&] { z.seek(0); }),
              "ORV::ZStream : Positioning not implemented");
    EXPECT_TRUE(z.hasMode(Stream::kModeWrite));
    EXPECT_FALSE(z.hasMode(Stream::kModeRead));
    EXPECT_EQ(z.write(0, "x"), 0);
}

TEST(ZStreamTest, AReaderLeavesTheSourceJustAfterTheCompressedData) {
    qoxtest::TempDir dir("zstream");
    const std::string sData = sampleData().substr(0, 3000);
    std::string sBytes = pythonMaps(dir, sData, "zlib.compress(data, 6)") + "TAIL";
    MemStream in(sBytes.data(), static_cast<int>(sBytes.size()));
    {
        ZStream z(&in);
        std::vector<char> buf(sData.size() + 10);
        EXPECT_EQ(z.read(static_cast<int>(buf.size()), buf.data()), static_cast<int>(sData.size()));
        EXPECT_EQ(std::string(buf.data(), sData.size()), sData);
        EXPECT_EQ(z.read(10, buf.data()), 0);
        EXPECT_EQ(z.read(0, buf.data()), 0);
    }
    EXPECT_EQ(in.tell(), static_cast<int>(sBytes.size()) - 4);
    EXPECT_EQ(in.readByte(), 'T');
}

TEST(ZStreamTest, TypedOperationsFollowTheZStreamsOwnByteOrder) {
    MemStream out;
    out.setLittleEndian(false);
    {
        ZStream z(&out);
        EXPECT_TRUE(z.isLittleEndian());
        z.writeInt32(1);
        z.setLittleEndian(false);
        z.writeInt32(1);
        z.writeString("abc");
    }
    std::string sCompressed = bytesOf(out);
    EXPECT_EQ(inflateHere(sCompressed, 100), std::string("\x01\0\0\0\0\0\0\x01\x12\x03"
                                                         "abc",
                                                         13));

    MemStream in(sCompressed.data(), static_cast<int>(sCompressed.size()));
    ZStream z(&in);
    EXPECT_EQ(z.readInt32(), 1);
    z.setLittleEndian(false);
    EXPECT_EQ(z.readInt32(), 1);
    EXPECT_EQ(z.readString(), "abc");
    EXPECT_EQ(thrownMessage<BadStreamFormatException>([&] { z.readByte(); }),
              "Stream::readByte : unexpected end of stream (0 of 1 bytes)\n");
}

TEST(ZStreamTest, DamagedDataEndsTheReadWithoutSpinning) {
    qoxtest::TempDir dir("zstream");
    const std::string sData = sampleData();
    const std::string sCompressed = pythonMaps(dir, sData, "zlib.compress(data, 9)");

    // Cut short: what arrived is handed out, and an exact read reports the short data.
    std::string sCut = sCompressed.substr(0, sCompressed.size() / 2);
    std::string sPartial = inflateHere(sCut, 100000);
    EXPECT_GT(sPartial.size(), 0u);
    EXPECT_LT(sPartial.size(), sData.size());
    EXPECT_TRUE(sData.compare(0, sPartial.size(), sPartial) == 0);
    {
        MemStream in(sCut.data(), static_cast<int>(sCut.size()));
        ZStream z(&in);
        std::vector<char> buf(sData.size());
        EXPECT_EQ(thrownMessage<BadStreamFormatException>(
                      [&] { z.readFully(static_cast<int>(sData.size()), buf.data()); }),
                  "Stream::readFully : unexpected end of stream (" + std::to_string(sPartial.size()) +
                      " of " + std::to_string(sData.size()) + " bytes)\n");
    }

    // Garbage in the middle, or no zlib data at all: zlib's error is thrown, not a short read.
    std::string sBad = sCompressed;
    for (std::size_t i = sBad.size() / 3; i < sBad.size() / 3 + 64; ++i) {
        sBad[i] = static_cast<char>(sBad[i] ^ 0x5A);
    }
    std::string sMessage = thrownMessage<BadStreamFormatException>([&] { inflateHere(sBad, 4096); });
    EXPECT_EQ(sMessage.rfind("ZStream::read : damaged data (", 0), 0u) << sMessage;
    EXPECT_EQ(thrownMessage<BadStreamFormatException>([&] { inflateHere("not zlib at all", 10); }),
              "ZStream::read : damaged data (incorrect header check)");
}

// Python makes one stream from the data for each expression (the files "stream<i>" in dir) and
// judges it with its zlib: one verdict a stream, its error message or "ok".
std::vector<std::string> pythonStreams(const qoxtest::TempDir& dir, const std::string& sData,
                                       const std::vector<const char*>& exprs) {
    EXPECT_TRUE(qoxtest::writeFileBytes(dir.file("in"), sData));
    std::string sScript = "import os, sys, zlib\n"
                          "data = open(sys.argv[1], 'rb').read()\n"
                          "for i, expr in enumerate(sys.argv[3:]):\n"
                          "    stream = eval(expr)\n"
                          "    open(os.path.join(sys.argv[2], 'stream%d' % i), 'wb').write(stream)\n"
                          "    try:\n"
                          "        zlib.decompress(stream)\n"
                          "        print('ok')\n"
                          "    except zlib.error as e:\n"
                          "        print(e)\n";
    std::vector<std::string> args = {dir.file("in"), dir.file("")};
    args.insert(args.end(), exprs.begin(), exprs.end());
    qoxtest::PythonResult r = qoxtest::runPython(sScript, args);
    EXPECT_EQ(r.nExitCode, 0);
    return qoxtest::splitLines(r.sOutput);
}

// Reads exactly nSize bytes, then checks the end: "ok", or the reason thrown by either (zlib
// meets the checksum in the read or in checkEnd, as its buffers fall), without "ZStream::read : "
// or "ZStream::checkEnd : " before it.
std::string readExactlyThenCheck(const std::string& sStream, int nSize, bool& bAtEnd) {
    MemStream in(sStream.data(), static_cast<int>(sStream.size()));
    ZStream z(&in);
    std::string sOut(static_cast<size_t>(nSize), '\0');
    std::string sMessage = thrownMessage<BadStreamFormatException>([&] {
        EXPECT_EQ(z.read(nSize, &sOut[0]), nSize);
        z.checkEnd();
    });
    bAtEnd = z.isAtEnd();
    if (sMessage == "(no exception)") {
        return "ok";
    }
    return sMessage.substr(sMessage.find(" : ") + 3);
}

TEST(ZStreamTest, ChangedBytesUnderTheOldChecksumAndCutStreamsAreRefused) {
    qoxtest::TempDir dir("zstream");
    const std::string sData = sampleData().substr(0, 20000);
    // Each stream is made by Python from the data and holds at least the data's size; a reader
    // takes exactly that many bytes and then checks the end.
    struct Case {
        const char* pLabel;
        const char* pExpr;   // the stream, from the original data
        const char* pPython; // Python's verdict on it
        const char* pOurs;   // ours
    } cases[] = {
        {"whole", "zlib.compress(data, 9)", "ok", "ok"},
        {"stored bytes changed, old checksum",
         "(lambda c: c[:100] + bytes([c[100] ^ 4]) + c[101:])(zlib.compress(data, 0))",
         "Error -3 while decompressing data: incorrect data check", "damaged data (incorrect data check)"},
        {"other text deflated, old checksum",
         "zlib.compress(data.replace(b'Rovia', b'Rovja'), 9)[:-4] + zlib.compress(data, 9)[-4:]",
         "Error -3 while decompressing data: incorrect data check", "damaged data (incorrect data check)"},
        {"checksum cut", "zlib.compress(data, 9)[:-2]",
         "Error -5 while decompressing data: incomplete or truncated stream",
         "the data ends early (its end or its checksum is missing)"},
        {"longer data", "zlib.compress(data + b'!', 9)", "ok", "more data follows"},
    };
    std::vector<const char*> exprs;
    for (const Case& c : cases) {
        exprs.push_back(c.pExpr);
    }
    std::vector<std::string> verdicts = pythonStreams(dir, sData, exprs);
    ASSERT_EQ(verdicts.size(), exprs.size());
    for (size_t i = 0; i < exprs.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.pLabel);
        EXPECT_EQ(verdicts[i], c.pPython);
        std::string sStream = qoxtest::readFileBytes(dir.file("stream" + std::to_string(i)));
        bool bAtEnd = false;
        EXPECT_EQ(readExactlyThenCheck(sStream, static_cast<int>(sData.size()), bAtEnd), c.pOurs);
        // At the end means a checksum that matched; a reader that stopped short is not there.
        if (std::string(c.pOurs) != "more data follows") {
            EXPECT_EQ(bAtEnd, std::string(c.pOurs) == "ok");
        }
    }
    // A reader that goes on to the end meets the checksum in its reads.
    std::string sChanged = qoxtest::readFileBytes(dir.file("stream1"));
    EXPECT_EQ(thrownMessage<BadStreamFormatException>([&] { inflateHere(sChanged, 100000); }),
              "ZStream::read : damaged data (incorrect data check)");
}

TEST(ZStreamTest, ATargetThatRefusesBytesMakesWritingFail) {
    const std::string sData = sampleData();
    // Writing: output goes to the target as soon as zlib produces it.
    {
        ScriptedStream target(std::string(), Stream::kModeWrite);
        target.setWriteLimit(100);
        ZStream z(&target);
        std::string sMessage = thrownMessage<FatalErrorException>(
            [&] { z.write(static_cast<int>(sData.size()), sData.data()); });
        int nAccepted = -1;
        int nOffered = -1;
        char cEnd = 0;
        EXPECT_EQ(std::sscanf(sMessage.c_str(),
                              "ZStream::write : the target accepted %d of %d compressed byte%c", &nAccepted,
                              &nOffered, &cEnd),
                  3)
            << sMessage;
        EXPECT_LE(nAccepted, 100) << sMessage;
        EXPECT_GT(nOffered, nAccepted) << sMessage;
    } // the destructor's finish fails quietly
    // Finishing: a few bytes fit in zlib's own buffers until the stream is completed.
    {
        ScriptedStream target(std::string(), Stream::kModeWrite);
        target.setWriteLimit(3);
        ZStream z(&target);
        EXPECT_EQ(z.write(5, "hello"), 5);
        std::string sMessage = thrownMessage<FatalErrorException>([&] { z.finish(); });
        EXPECT_EQ(sMessage.rfind("ZStream::finish : the target accepted ", 0), 0u) << sMessage;
    }
    // finish completes the data once; the destructor adds nothing.
    MemStream out;
    {
        ZStream z(&out);
        z.write(5, "hello");
        z.finish();
        int nSize = out.size();
        z.finish();
        EXPECT_EQ(out.size(), nSize);
    }
    EXPECT_EQ(inflateHere(bytesOf(out), 100), "hello");
}

TEST(ZStreamTest, OwnsItsSourceWhenTold) {
    bool bDeleted = false;
    auto* pSource = new ScriptedStream(std::string(), Stream::kModeWrite);
    pSource->setDeletedFlag(&bDeleted);
    {
        ZStream z(pSource);
        EXPECT_EQ(z.getStream(), pSource);
        z.setOwnsStream(true);
    }
    EXPECT_TRUE(bDeleted);
}

} // namespace
