// Checks arbitrary bytes as a picture file with findPictureFault: the input's first byte picks
// the format (its value modulo the number of formats, in the order of PictureFormat), the rest
// are the file's bytes. Invariants: the answer depends on the bytes alone (the same twice), and
// a PNG or TGA that passes still passes with bytes added after it (their checks ask for every
// byte the header promises, and nothing after the picture counts).
//
// Seeds (corpus/picturecheck_fuzz/): make_seeds.py.
#include "fenlow/graphics/picturecheck.h"

#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

const PictureFormat kFormats[] = {PictureFormat::kPng, PictureFormat::kJpeg, PictureFormat::kGif,
                                  PictureFormat::kPnm, PictureFormat::kXcf,  PictureFormat::kXpm,
                                  PictureFormat::kTga};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize == 0 || nSize > 65536) {
        return 0;
    }
    PictureFormat format = kFormats[pData[0] % (sizeof kFormats / sizeof kFormats[0])];
    // A copy of exactly the picture's bytes, so that reading past them is a fault the sanitizer sees.
    std::vector<unsigned char> bytes(pData + 1, pData + nSize);
    int nBytes = static_cast<int>(bytes.size());
    ORV::String sFault = findPictureFault(format, bytes.data(), nBytes);
    qoxfuzz::check(findPictureFault(format, bytes.data(), nBytes) == sFault);
    if (sFault == "" && (format == PictureFormat::kPng || format == PictureFormat::kTga)) {
        bytes.resize(bytes.size() + 16, 0xFF);
        qoxfuzz::check(findPictureFault(format, bytes.data(), nBytes + 16) == "");
    }
    return 0;
}
