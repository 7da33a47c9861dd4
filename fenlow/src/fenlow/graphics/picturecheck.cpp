#include "fenlow/graphics/picturecheck.h"

#include "orv2/error.h"

#include <cstdint>
#include <cstring>

using ORV::String;

namespace {

const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The largest length a PNG chunk may have.
const uint32_t kMaxPngChunk = 0x7FFFFFFFu;
// Pixels a JPEG can describe per byte: a block of 8 x 8 samples costs at least one bit, and a
// component sampled at a quarter of the frame's rate both ways covers 16 pixels per sample.
const long long kJpegPixelsPerByte = 8 * 64 * 16;
// The widest GIF image: its reader writes the first image into an 8-bit surface of the image's
// size without checking that SDL made one with pixels, and SDL 1.2 makes none 16384 or more
// pixels wide (nor any for an empty image).
const int kMaxGifWidth = 16383;
// Pixels a GIF can describe per byte: a code costs at least one bit and stands for at most as
// many pixels as its table has entries, 4096.
const long long kGifPixelsPerByte = 8 * 4096;
// The largest first code size of a GIF's image data, less one: its codes grow to 12 bits at
// most. The reader takes larger sizes and can loop for ever on them.
const int kMaxGifCodeSize = 11;
// Pixels one run-length packet of a TGA can cover.
const long long kTgaPixelsPerPacket = 128;

uint32_t bigEndian32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

int bigEndian16(const unsigned char* p) {
    return p[0] << 8 | p[1];
}

int littleEndian16(const unsigned char* p) {
    return p[0] | p[1] << 8;
}

// A chunk type as text: its letters, anything else as '?'.
String chunkName(const unsigned char* p) {
    char pName[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        bool bLetter = (p[i] >= 'A' && p[i] <= 'Z') || (p[i] >= 'a' && p[i] <= 'z');
        pName[i] = bLetter ? static_cast<char>(p[i]) : '?';
    }
    return String(pName);
}

String pngFault(const unsigned char* pBytes, int nSize) {
    if (nSize < 8 || std::memcmp(pBytes, kPngSignature, 8) != 0) {
        return "PNG signature cut short or damaged";
    }
    long long nPos = 8;
    for (;;) {
        if (nPos + 8 > nSize) {
            return String::format("PNG ends after %lld bytes without its IEND chunk", nPos);
        }
        uint32_t nLength = bigEndian32(pBytes + nPos);
        String sType = chunkName(pBytes + nPos + 4);
        long long nLeft = nSize - nPos - 8;
        if (nLength > kMaxPngChunk || nLength + 4LL > nLeft) {
            return String::format("PNG chunk %s at byte %lld claims %u bytes, %lld are left", sType.c_str(),
                                  nPos, nLength, nLeft < 4 ? 0 : nLeft - 4);
        }
        if (std::memcmp(pBytes + nPos + 4, "IEND", 4) == 0) {
            return "";
        }
        nPos += 12LL + nLength;
    }
}

// SOFn markers: C0 to CF, except DHT (C4), JPG (C8) and DAC (CC).
bool isFrameMarker(int nMarker) {
    return nMarker >= 0xC0 && nMarker <= 0xCF && nMarker != 0xC4 && nMarker != 0xC8 && nMarker != 0xCC;
}

String jpegFault(const unsigned char* pBytes, int nSize) {
    if (nSize < 2 || pBytes[0] != 0xFF || pBytes[1] != 0xD8) {
        return "";
    }
    // The marker segments up to the frame header; anything unexpected is the decoder's to refuse.
    long long nPos = 2;
    while (nPos < nSize && pBytes[nPos] == 0xFF) {
        while (nPos < nSize && pBytes[nPos] == 0xFF) {
            ++nPos;
        }
        if (nPos >= nSize) {
            break;
        }
        int nMarker = pBytes[nPos++];
        if (nMarker == 0x01 || (nMarker >= 0xD0 && nMarker <= 0xD7)) {
            continue;
        }
        if (nMarker == 0x00 || nMarker == 0xD8 || nMarker == 0xD9 || nMarker == 0xDA || nPos + 2 > nSize) {
            break;
        }
        int nLength = bigEndian16(pBytes + nPos);
        if (isFrameMarker(nMarker)) {
            if (nPos + 7 > nSize) {
                break;
            }
            long long nHeight = bigEndian16(pBytes + nPos + 3);
            long long nWidth = bigEndian16(pBytes + nPos + 5);
            if (nWidth * nHeight > kJpegPixelsPerByte * nSize) {
                return String::format("JPEG of %lldx%lld pixels in %d bytes: too few for its pixels", nWidth,
                                      nHeight, nSize);
            }
            break;
        }
        if (nLength < 2) {
            break;
        }
        nPos += nLength;
    }
    return "";
}

String gifFault(const unsigned char* pBytes, int nSize) {
    if (nSize < 13) {
        return "";
    }
    int nFlags = pBytes[10];
    long long nPos = 13;
    if (nFlags & 0x80) {
        nPos += 3LL << ((nFlags & 7) + 1); // the global colour table
    }
    // The blocks as the reader walks them: extensions skipped sub-block by sub-block, bytes that
    // start nothing passed over one at a time, up to the first image or the trailer.
    while (nPos < nSize) {
        int nIntroducer = pBytes[nPos++];
        if (nIntroducer == ';') {
            break;
        }
        if (nIntroducer == '!') {
            // The reader reads sub-blocks until an empty one, also when the bytes end first.
            long long nStart = nPos - 1;
            if (nPos++ >= nSize) {
                break; // no label: refused by the reader
            }
            for (;;) {
                if (nPos >= nSize) {
                    return String::format("GIF extension at byte %lld runs past the end", nStart);
                }
                int nBlock = pBytes[nPos++];
                if (nBlock == 0) {
                    break;
                }
                nPos += nBlock;
            }
        } else if (nIntroducer == ',') {
            if (nPos + 9 > nSize) {
                break;
            }
            int nWidth = littleEndian16(pBytes + nPos + 4);
            int nHeight = littleEndian16(pBytes + nPos + 6);
            if (nWidth > kMaxGifWidth) {
                return String::format("GIF image %d pixels wide: no surface is that wide", nWidth);
            }
            if (nWidth == 0 || nHeight == 0) {
                return String::format("GIF image of %dx%d pixels is empty", nWidth, nHeight);
            }
            if (static_cast<long long>(nWidth) * nHeight > kGifPixelsPerByte * nSize) {
                return String::format("GIF image of %dx%d pixels in %d bytes: too few for its pixels", nWidth,
                                      nHeight, nSize);
            }
            int nImageFlags = pBytes[nPos + 8];
            nPos += 9;
            if (nImageFlags & 0x80) {
                nPos += 3LL << ((nImageFlags & 7) + 1); // the image's own colour table
            }
            if (nPos < nSize && pBytes[nPos] > kMaxGifCodeSize) {
                return String::format("GIF image data of %d-bit codes: GIF codes have at most 12 bits",
                                      pBytes[nPos] + 1);
            }
            break;
        }
    }
    return "";
}

// A number of a PNM header as its reader takes it: white space and '#' comments skipped, then
// the first other character and the digits after it, added up with the reader's wrap-around,
// and the character that ends them. Returns false where the reader finds no number: at the end
// of the bytes.
bool readPnmNumber(const unsigned char* pBytes, int nSize, long long& nPos, int& nNumber) {
    for (;;) {
        if (nPos >= nSize) {
            return false;
        }
        unsigned char c = pBytes[nPos++];
        if (c == '#') {
            while (nPos < nSize && pBytes[nPos] != '\r' && pBytes[nPos] != '\n') {
                ++nPos;
            }
        } else if (!(c == ' ' || (c >= '\t' && c <= '\r'))) {
            --nPos;
            break;
        }
    }
    uint32_t nValue = 0;
    do {
        nValue = nValue * 10 + static_cast<uint32_t>(pBytes[nPos++] - '0');
    } while (nPos < nSize && pBytes[nPos] >= '0' && pBytes[nPos] <= '9');
    if (nPos >= nSize) {
        return false;
    }
    ++nPos;
    nNumber = static_cast<int32_t>(nValue);
    return true;
}

String pnmFault(const unsigned char* pBytes, int nSize) {
    if (nSize < 3 || pBytes[0] != 'P' || pBytes[1] < '1' || pBytes[1] > '3') {
        return ""; // the raw forms: their reader stops where the bytes do
    }
    int nKind = pBytes[1] - '0';
    long long nPos = 2;
    int nWidth = 0;
    int nHeight = 0;
    int nMaxValue = 1;
    if (!readPnmNumber(pBytes, nSize, nPos, nWidth) || !readPnmNumber(pBytes, nSize, nPos, nHeight) ||
        (nKind != 1 && !readPnmNumber(pBytes, nSize, nPos, nMaxValue)) || nWidth <= 0 || nHeight <= 0) {
        return "";
    }
    // width x height x channels > left, without the product's overflow.
    if (static_cast<long long>(nWidth) * nHeight > (nSize - nPos) / (nKind == 3 ? 3 : 1)) {
        return String::format("plain PNM of %dx%d pixels in %d bytes: too few for its samples", nWidth,
                              nHeight, nSize);
    }
    return "";
}

String tgaFault(const unsigned char* pBytes, int nSize) {
    if (nSize < 18) {
        return "TGA header cut short";
    }
    int nIdLength = pBytes[0];
    bool bColorMap = pBytes[1] != 0;
    bool bRunLength = (pBytes[2] & 8) != 0;
    long long nMapBytes =
        bColorMap ? static_cast<long long>(littleEndian16(pBytes + 5)) * ((pBytes[7] + 7) / 8) : 0;
    long long nWidth = littleEndian16(pBytes + 12);
    long long nHeight = littleEndian16(pBytes + 14);
    int nPixelBytes = (pBytes[16] + 7) / 8;
    long long nData = nSize - (18 + nIdLength + nMapBytes);
    if (nData < 0) {
        return "TGA image id or colour map cut short";
    }
    long long nPixels = nWidth * nHeight;
    if (bRunLength ? nPixels * (1 + nPixelBytes) > kTgaPixelsPerPacket * nData
                   : nPixels * nPixelBytes > nData) {
        return String::format("TGA of %lldx%lld pixels in %d bytes: too few for its pixels", nWidth, nHeight,
                              nSize);
    }
    return "";
}

} // namespace

String findPictureFault(PictureFormat format, const unsigned char* pBytes, int nSize) {
    ORV_TRACE("findPictureFault");
    switch (format) {
    case PictureFormat::kPng:
        return pngFault(pBytes, nSize);
    case PictureFormat::kJpeg:
        return jpegFault(pBytes, nSize);
    case PictureFormat::kGif:
        return gifFault(pBytes, nSize);
    case PictureFormat::kPnm:
        return pnmFault(pBytes, nSize);
    case PictureFormat::kTga:
        return tgaFault(pBytes, nSize);
    case PictureFormat::kXcf:
        return "XCF pictures are not read";
    case PictureFormat::kXpm:
        return "XPM pictures are not read";
    }
    return "";
}
