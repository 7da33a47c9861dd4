/*
 * Builds colours from ints, formats them and streams them bytewise.
 */
#include "fenlow/core/color.h"

#include "orv2/error.h"
#include "orv2/stream.h"

Color::Color() : r(0), g(0), b(0), a(255) {}

// Out-of-range channels wrap instead of clamping: 256 becomes 0, -1 becomes 255.
Color::Color(int nR, int nG, int nB, int nA)
    : r(static_cast<unsigned char>(nR & 0xFF)), g(static_cast<unsigned char>(nG & 0xFF)),
      b(static_cast<unsigned char>(nB & 0xFF)), a(static_cast<unsigned char>(nA & 0xFF)) {}

ORV::String Color::toString() const {
    ORV_TRACE("Color::toString");
    return ORV::String::format("(%d, %d, %d, %d)", r, g, b, a);
}

void Color::persistTo(ORV::ObjectStreamer& os) const {
    ORV_TRACE("Color::persistTo");
    os.writeByte(r);
    os.writeByte(g);
    os.writeByte(b);
    os.writeByte(a);
}

// Must read in persistTo's order; if a read throws, channels already read keep their new values.
void Color::persistFrom(ORV::ObjectStreamer& os) {
    ORV_TRACE("Color::persistFrom");
    os.readByte(r);
    os.readByte(g);
    os.readByte(b);
    os.readByte(a);
}
