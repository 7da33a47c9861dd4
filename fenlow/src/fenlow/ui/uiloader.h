// The UI layout file reader: fills a layout Table of a mode from a text resource that describes
// nested tables, rows and cells holding labels, buttons, radio buttons, edit boxes and images.
//
// The file is read with the token-file reader (lines, "#" comments, blank-separated tokens);
// keywords are compared lower-cased, values keep their case. A table is the line "table" with
// item options, a "{" line, table lines and a "}" line. Table lines: "debuglayout"/"debug",
// "cellhspacing n", "cellvspacing n", "framestyle name", "drawframe bool", "extraborder l t r
// b", "row", or a child. Children: "label", "button", "radiobutton", "editbox" and "table",
// each followed by a "{" ... "}" block of its keys, and "image" (no block; its name is the image
// resource). Item options, any tokens of a child line: alignment words ("left", "right",
// "hcenter", "top", "bottom", "vcenter", "middle", OR-ed), "name:<value>" and "span:<n>".
//
// Controls made by the reader are added to the mode with id -1; the owner finds them by name
// (Table::findItem) and gives them ids. Only the first table of the file is read; an end of
// file inside a block ends the load quietly.
//
// Errors end the load (what was made so far stays in the mode and the table). The messages are
// those of the grammar's checks ("Assertion failed : lTokens[0].lower() == \"{\"", "Assertion
// failed : lTokens.size() > 1", "Unknown token '<key>'", ...), each followed by the resource
// name and the 1-based line, for example " [postscore.ui line 7]". Because the file is outside
// data, spans outside 1..kMaxLayoutSpan, sizes, spacings and borders outside 0..kMaxLayoutSize
// (frames at least 1), unknown frame styles and tables nested deeper than kMaxLayoutDepth are
// refused the same way.
#pragma once

#include "fenlow/ui/uitable.h"
#include "orv2/refcount.h"

class GameMode;

// Most columns one item may span.
constexpr int kMaxLayoutSpan = 64;
// Largest width, height, spacing or border in pixels, and the largest frame insertion offset.
constexpr int kMaxLayoutSize = 2048;
// Deepest nesting of tables.
constexpr int kMaxLayoutDepth = 32;

// Reads the layout resource (GameApp::getResource: a missing one throws its ResourceException)
// into the table, or into a new Table of the mode when pTable is null, and returns that table.
ORV::SmartPtr<Table> loadUILayout(GameMode* pMode, const char* pResourceName, ORV::SmartPtr<Table> pTable);
