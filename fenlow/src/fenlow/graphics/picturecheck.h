// Checks a picture file's bytes before a decoder sees them: what its header promises (chunk
// lengths, the number of pixels) is held against the bytes that are really there. The picture
// decoders the image loader uses read past the end of their data as if more followed, spin over
// pixels that are missing, crash on sizes they cannot make or loop for ever; a file they would
// treat so is refused here instead. Borrows the bytes; keeps nothing.
#pragma once

#include "orv2/str.h"

// The picture formats checked: those the decoders tell by their first bytes whose readers
// misbehave on damaged files, and TGA, which has no signature and is read only when asked for.
enum class PictureFormat {
    kPng,  // signature 89 'P' 'N' 'G'
    kJpeg, // FF D8
    kGif,  // "GIF87a" or "GIF89a"
    kPnm,  // 'P', '1' to '6', white space
    kXcf,  // "gimp xcf "
    kXpm,  // "/* XPM */"
    kTga,  // no signature
};

// Why the bytes, read as a picture of that format, must not be decoded: "" when none of the
// checks below fails (the decoder may still refuse the picture).
// - PNG: the whole signature, then every chunk (length, type, data and CRC) inside the bytes up
//   to and including IEND; what follows IEND is not read.
// - JPEG: at least one byte for every 8192 pixels of the frame's size (the first SOF marker's):
//   each 8 x 8 block of a component costs at least one bit, and a component's block covers at
//   most 16 times 64 pixels.
// - GIF: every extension before the first image ended by an empty sub-block inside the bytes;
//   the first image not empty, less than 16384 pixels wide (the widest surface SDL 1.2 makes),
//   with at least one byte for every 32768 of its pixels (a code costs at least one bit and
//   stands for at most 4096 pixels), and its data's first codes at most 12 bits long.
// - PNM: the plain (text) forms P1 to P3 hold at least one character for every sample.
// - TGA: the header, image id and colour map inside the bytes, then the pixel data: every pixel
//   stored, or with run-length coding at least one packet (a count byte and a pixel) for every
//   128 pixels.
// - XCF and XPM pictures are always refused: their readers crash or loop on damaged files.
ORV::String findPictureFault(PictureFormat format, const unsigned char* pBytes, int nSize);
