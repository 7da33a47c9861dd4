/*
 * Builds a complete PNG file in memory and hands it to the stream in a single write. encodePNG
 * copies the pixels row by row into a raw buffer, deflates that with zlib and lets putChunk frame
 * the header, the data and the end mark, with putUInt32 writing the numbers. The stream is touched
 * last, so a zlib failure leaves it unwritten.
 */
#include "fenlow/graphics/pngwriter.h"

#include "fenlow/graphics/image.h"
#include "orv2/error.h"
#include "orv2/stream.h"

#include <zlib.h>

#include <string>

using ORV::String;

namespace {

// Big-endian 32-bit integer, as PNG stores its numbers.
void putUInt32(std::string& sOut, unsigned long nValue) {
    // The highest byte goes first: 300 becomes 00 00 01 2C. Where unsigned long is wider than 32
    // bits, the upper bits are dropped.
    for (int nShift = 24; nShift >= 0; nShift -= 8) {
        sOut += static_cast<char>((nValue >> nShift) & 0xFF);
    }
}

// One PNG chunk: length, type, data and the CRC of type and data.
void putChunk(std::string& sOut, const char* pType, const std::string& sData) {
    // The length counts the data alone: IEND gets 0, though its CRC still covers the four type
    // letters.
    putUInt32(sOut, sData.size());
    std::string sBody(pType, 4);
    sBody += sData;
    sOut += sBody;
    uLong nCrc = crc32(0L, reinterpret_cast<const Bytef*>(sBody.data()), static_cast<uInt>(sBody.size()));
    putUInt32(sOut, nCrc);
}

} // namespace

void encodePNG(Image* pImage, ORV::Stream* pOut) {
    ORV_TRACE("encodePNG");
    int nWidth = pImage->getPixelWidth();
    int nHeight = pImage->getPixelHeight();
    ORV_ASSERT(nWidth > 0 && nHeight > 0);
    bool bAlpha = pImage->hasAlpha();
    int nChannels = bAlpha ? 4 : 3;
    // The extra byte holds the row's filter type, so an RGB row of 10 pixels takes 31 bytes. The
    // cast keeps the product out of int range limits.
    size_t nRowBytes = static_cast<size_t>(nWidth) * nChannels + 1;
    std::string sRaw(nRowBytes * nHeight, '\0');
    {
        ImagePixelLock lock(pImage);
        for (int nY = 0; nY < nHeight; ++nY) {
            char* pRow = &sRaw[nRowBytes * nY];
            pRow[0] = 0; // filter type None
            for (int nX = 0; nX < nWidth; ++nX) {
                Color c = pImage->readPixel(nX, nY);
                char* pPixel = pRow + 1 + static_cast<size_t>(nX) * nChannels;
                pPixel[0] = static_cast<char>(c.r);
                pPixel[1] = static_cast<char>(c.g);
                pPixel[2] = static_cast<char>(c.b);
                if (bAlpha) {
                    pPixel[3] = static_cast<char>(c.a);
                }
            }
        }
    }
    uLongf nPacked = compressBound(static_cast<uLong>(sRaw.size()));
    std::string sPacked(nPacked, '\0');
    int nResult = compress2(reinterpret_cast<Bytef*>(&sPacked[0]), &nPacked,
                            reinterpret_cast<const Bytef*>(sRaw.data()), static_cast<uLong>(sRaw.size()),
                            Z_BEST_COMPRESSION);
    if (nResult != Z_OK) {
        ORV_THROW(ORV::FatalErrorException, String::format("encodePNG : zlib error %d", nResult).c_str());
    }
    // compress2 has replaced the capacity in nPacked by the real length; the unused tail would
    // otherwise be counted as chunk data.
    sPacked.resize(nPacked);
    std::string sHeader;
    putUInt32(sHeader, static_cast<unsigned long>(nWidth));
    putUInt32(sHeader, static_cast<unsigned long>(nHeight));
    sHeader += static_cast<char>(8);              // bits per channel
    sHeader += static_cast<char>(bAlpha ? 6 : 2); // colour type: RGBA or RGB
    sHeader += std::string(3, '\0');              // deflate, adaptive filters, no interlace
    std::string sFile("\x89PNG\r\n\x1a\n", 8);
    putChunk(sFile, "IHDR", sHeader);
    putChunk(sFile, "IDAT", sPacked);
    putChunk(sFile, "IEND", std::string());
    pOut->write(static_cast<int>(sFile.size()), sFile.data());
}
