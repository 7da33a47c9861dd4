// Runs the typed readers of Stream over arbitrary bytes: the input chooses the byte order, then
// a sequence of readers. Each reader either consumes its whole form or throws
// BadStreamFormatException; a string read back must write and read again to the same text.
#include "fuzz_support.h"
#include "orv2/memstream.h"
#include "orv2/stream.h"

#include <cstdint>
#include <cstring>

using namespace ORV;
using qoxfuzz::check;

namespace {

void checkStringRoundTrip(const String& s, bool bLittleEndian) {
    MemStream out;
    out.setLittleEndian(bLittleEndian);
    check(out.writeString(s.c_str()));
    MemStream in(out.getData(), out.size());
    check(in.readString() == s);
    check(in.tell() == out.size());
}

// Runs one reader chosen by nOp; throws when the data is bad or ends early.
void readOne(Stream& in, unsigned char nOp, bool bLittleEndian) {
    int nBefore = in.tell();
    switch (nOp % 9) {
    case 0:
    case 1: {
        String s = in.readString();
        check(s.length() <= in.tell() - nBefore);
        checkStringRoundTrip(s, bLittleEndian);
        break;
    }
    case 2:
        in.readInt32();
        check(in.tell() == nBefore + 4);
        break;
    case 3:
        in.readInt16();
        check(in.tell() == nBefore + 2);
        break;
    case 4:
        in.readFloat();
        break;
    case 5:
        in.readDouble();
        check(in.tell() == nBefore + 8);
        break;
    case 6: {
        int n = in.readVarInt();
        check(in.tell() - nBefore <= 5);
        MemStream out;
        out.writeVarInt(n);
        check(out.size() <= in.tell() - nBefore);
        break;
    }
    case 7:
        in.readVarUInt();
        break;
    default: {
        char pBuf[16];
        in.readFully(nOp % 16, pBuf);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 1 || nSize > 65536) {
        return 0;
    }
    bool bLittleEndian = (pData[0] & 1) == 0;
    MemStream in(pData + 1, static_cast<int>(nSize - 1));
    in.setLittleEndian(bLittleEndian);
    try {
        while (in.tell() < in.size()) {
            unsigned char nOp = static_cast<unsigned char>(in.readByte());
            readOne(in, nOp, bLittleEndian);
        }
    } catch (const BadStreamFormatException&) {
        // Bad or short data: the expected way out.
    }
    check(in.tell() <= in.size());
    return 0;
}
