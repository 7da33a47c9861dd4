// The reader of the line-oriented text data files (alias tables, image side files, themes,
// layout files, particle definitions).
//
// The whole text is cut into lines at construction: every CR and LF ends a line, '#' starts a
// comment that runs to the end of the line ("\#" stands for a literal '#'), and each line is
// trimmed; empty lines are dropped. The reader then hands the lines out one at a time, each
// split into tokens at blanks and tabs. It knows no format: callers interpret the tokens and
// name getLineNumber() in their own errors. There is no quoting and no line continuation.
//
// Line numbers are 0-based and count the pieces between runs of CR and LF, so an empty line is
// not counted while a line of blanks or a comment is counted but not kept.
//
// A reader owns copies of its lines; it is filled once and drained by nextLine().
#pragma once

#include "orv2/hash_impl.h"
#include "orv2/list_impl.h"
#include "orv2/str.h"

namespace ORV {

class Stream;

class TokenFileReader {
public:
    // Reads the lines of text, which must not be null.
    explicit TokenFileReader(const char* sChunk);
    // Reads the lines of what remains of pFile (not null) from its current position; the
    // stream is neither kept nor closed. Only the bytes actually read count.
    explicit TokenFileReader(Stream* pFile);
    virtual ~TokenFileReader() {}

    // No line remains.
    bool isEmpty() const { return m_lLines.isEmpty(); }
    // Makes the next line current and splits it into tokens. With no line left it throws
    // FatalErrorException "List index out of range : 0 (have 0)".
    void nextLine();
    // The current line without its comment, trimmed; empty before the first nextLine().
    String getLine() const { return m_sLine; }
    // 0-based number of the current line in the text (0 before the first nextLine()).
    int getLineNumber() const { return m_nLineNumber; }
    // The tokens of the current line; indexes beyond them throw the List index error.
    List<String>& getTokens() { return m_lTokens; }
    // Tokens nFirst to the last joined with one blank; "" when nFirst is not below the count.
    String joinTokens(int nFirst);
    // Reads every remaining line as a pair: token 0 maps to token 1 (a later key replaces an
    // earlier one, keys keep their case, further tokens are ignored). A line with one token
    // throws FatalErrorException "List index out of range : 1 (have 1)".
    Hash<String, String> readAsHash();

private:
    // Fills the remaining lines from text.
    void parse(const char* sText);

    List<String> m_lLines;    // remaining lines, cleaned, in text order
    List<int> m_lLineNumbers; // their line numbers, parallel to m_lLines
    String m_sLine;           // the current line
    int m_nLineNumber;        // number of the current line
    List<String> m_lTokens;   // tokens of the current line
};

} // namespace ORV
