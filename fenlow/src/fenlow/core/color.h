// An RGBA colour of four 8-bit channels, passed by value everywhere in the graphics code.
//
// Owns nothing; only reading from an object stream throws. Colours compare by all four
// channels; their packed key (red in the top byte, then alpha, blue and green) serves hash
// tables keyed by colour. In object streams a colour is its four bytes r, g, b, a.
#pragma once

#include "orv2/str.h"

namespace ORV {
class ObjectStreamer;
}

class Color {
public:
    // Opaque black (0, 0, 0, 255).
    Color();
    // Keeps the low 8 bits of each channel; alpha 255 is opaque, 0 fully transparent.
    Color(int nR, int nG, int nB, int nA = 255);
    Color(const Color& other) = default;
    Color& operator=(const Color& other) = default;
    virtual ~Color() {}

    // "(r, g, b, a)" in decimal.
    ORV::String toString() const;
    // (r << 24) | (a << 16) | (b << 8) | g: distinct colours have distinct keys.
    unsigned int getKey() const {
        return (unsigned(r) << 24) | (unsigned(a) << 16) | (unsigned(b) << 8) | unsigned(g);
    }

    bool operator==(const Color& other) const { return getKey() == other.getKey(); }
    bool operator!=(const Color& other) const { return getKey() != other.getKey(); }

    // The four bytes r, g, b, a, no length or version.
    void persistTo(ORV::ObjectStreamer& os) const;
    void persistFrom(ORV::ObjectStreamer& os);

    unsigned char r; // red 0..255
    unsigned char g; // green 0..255
    unsigned char b; // blue 0..255
    unsigned char a; // alpha 0..255, 255 opaque
};

// Hash<Color, V> support (found by argument-dependent lookup): the packed key, and the
// colour's text for the "Hash key not found" message.
inline int hashKey(const Color& color) {
    return static_cast<int>(color.getKey());
}
inline ORV::String keyToString(const Color& color) {
    return color.toString();
}
