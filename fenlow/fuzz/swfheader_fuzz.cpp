// Feeds arbitrary bytes to the SWF header reader as a movie file: it must read nothing beyond
// the data, and a header it accepts must hold a stage size that follows from its rectangle.
// A plain ("FWS") file must parse the same from its bytes after offset 8 directly.
// Seeds (corpus/swfheader_fuzz/), written by python3 with struct and zlib: plain_550x400 and
// zlib_550x400 (the rectangle 0..11000 x 0..8000 twips in 15-bit fields, 24 frames per second,
// 120 frames), wide_fields (31-bit fields), cut (plain_550x400's first 12 bytes).
#include "fenlow/graphics/flashsprite_impl.h"
#include "fuzz_support.h"
#include "orv2/memstream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

using qoxfuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > 65536) {
        return 0;
    }
    // The bytes in a buffer of their own size, so that reading past them is caught.
    std::vector<uint8_t> bytes(pData, pData + nSize);
    ORV::MemStream stream(bytes.data(), static_cast<int>(bytes.size()));
    SWFHeader header;
    if (!readSWFHeader(&stream, header)) {
        return 0;
    }
    check(header.nWidth == header.nXMax / 20 - header.nXMin / 20);
    check(header.nHeight == header.nYMax / 20 - header.nYMin / 20);
    check(header.nFrameCount >= 0 && header.nFrameCount <= 65535);
    if (std::memcmp(header.sSignature, "CWS", 3) != 0) {
        const int nBody = static_cast<int>(std::min<size_t>(256, nSize - 8));
        std::vector<uint8_t> body(bytes.begin() + 8, bytes.begin() + 8 + nBody);
        SWFHeader again;
        check(parseSWFHeader(body.data(), nBody, again));
        check(again.nXMin == header.nXMin && again.nXMax == header.nXMax && again.nYMin == header.nYMin &&
              again.nYMax == header.nYMax && again.nFrameCount == header.nFrameCount);
    }
    return 0;
}
