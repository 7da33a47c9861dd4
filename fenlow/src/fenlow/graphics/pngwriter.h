// The PNG writer: an image's stored pixels as a PNG file, for tools that store pictures (the
// animation script writer puts its frame images into archives this way). Borrows the image
// and the stream.
#pragma once

class Image;

namespace ORV {
class Stream;
}

// Writes a PNG file (8-bit RGB, or RGBA for an image with alpha; one IDAT chunk, no filtering,
// deflated at the best compression) of the image's stored pixels as they are stored (pending
// mirrorings not applied) to the stream. The image must have pixels (an assertion); a zlib
// failure throws FatalErrorException "encodePNG : zlib error <code>".
void encodePNG(Image* pImage, ORV::Stream* pOut);
