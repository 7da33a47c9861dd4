// Small free functions shared by the bar simulation and the game's screens: heading letters,
// integer distances, the letter encoding of bytes, the dialog inactivity timer, the game's one
// random source, and where a font's baseline lies.
//
// Every random draw of the game (the play screen's, the bar objects', the engine's particles,
// theme sounds and playlist, the C library's rand) comes from one seed: the game's source is the
// process's default generator (ORV::defaultRandom), and setGameSeed seeds it, so a test can
// replay a day.
#pragma once

#include "orv2/random.h"
#include "orv2/str.h"

class Font;

// Headings: 0 north, 1 east, 2 south, 3 west; their letters "n", "e", "s", "w"; kNoHeading where
// none is given.
enum Heading { kNoHeading = -1, kNorth = 0, kEast = 1, kSouth = 2, kWest = 3 };

// abFlags[i] = the letter of heading i occurs anywhere in pText ("sw" sets south and west).
void parseHeadingLetters(const char* pText, bool abFlags[4]);
// Exactly "n", "e", "s" or "w" -> 0..3; anything else throws BadParmException
// "abbrToHeading : bad abbreviation '<text>'".
int abbrToHeading(const char* pText);
// Euclidean distance truncated toward zero (sqrt of the integer sum of squares, in float).
int distance(int nX1, int nY1, int nX2, int nY2);
// |x1 - x2| + |y1 - y2|.
int manhattanDistance(int nX1, int nY1, int nX2, int nY2);
// Each byte as two capitals A..P: low four bits first, then high ("abc" -> "BGCGDG"); nLength
// -1 means up to the terminator.
ORV::String encodeNibbles(const char* pData, int nLength = -1);

// The inactivity timer the game's dialogs poll: it never expires.
class DialogTimeout {
public:
    virtual ~DialogTimeout() {}
    static void reset() {}
    static bool update(float fDt) { return false; }
};

// Seeds the game's random source (and with it the engine's) and the C library's rand with one
// value.
void setGameSeed(unsigned nSeed);
// The game's random source, ORV::defaultRandom (MT19937; seeded from the calendar time until
// setGameSeed).
ORV::Random& gameRandom();
// A draw in [0, 0x7fffffff] from the game's source, for the places that take "rand() mod n".
int gameRand();

// The application's setting read as a decimal integer: leading blanks, a sign and the leading
// digits count, anything after them is ignored, no digits give 0; values beyond int saturate.
int settingInt(const char* pKey);

// Rows from the top of a line of the font to its baseline, measured on a drawn capital (so it
// holds for every kind of font); what writing on a ruled line is placed by. Needs the
// application (its images).
int baselineOf(Font& font);
