// A small pull tokenizer for XML text held in memory.
//
// The caller sets a text and calls next() until it returns false; each successful call makes
// one node current (an opening tag, one attribute, a run of text, a closing tag, one half of
// a processing instruction, or a comment) whose kind, name and value can then be read. The
// parser keeps the names of the open tags and checks that closing tags match, but builds no
// tree and does not validate. It knows only the five predefined entities, decodes them only
// in text nodes, and reads attribute values only in double quotes.
//
// Malformed input never throws and is never read past its end: a closing tag that does not
// match, a tag that ends badly, a close with no open tag or a text that ends inside a tag set
// the error text and make next() return false. A comment or CDATA section that is never
// closed just ends the stream of nodes. After an error next() keeps returning false until the
// next setText() or reset().
//
// The parser owns a copy of its text. It is not copyable (the cursor points into that copy).
#pragma once

#include "orv2/list_impl.h"
#include "orv2/str.h"

namespace ORV {

class XMLParser {
public:
    // Node kinds reported by getNodeType().
    enum NodeType {
        kNodeNone = 0,      // nothing current (after a reset)
        kNodeOpenTag = 1,   // '<' and a tag name: the name
        kNodeAttribute = 2, // an attribute of a tag or processing instruction: name and raw value
        kNodeText = 3,      // text between tags or a CDATA section: the value
        kNodeCloseTag = 4,  // "</name" or the "/>" of an empty-element tag: the name
        kNodePIOpen = 5,    // "<?" and a name: the name
        kNodePIClose = 6,   // the "?>" of a processing instruction: its name
        kNodeComment = 7    // "<!--" to "-->": the text between the markers
    };

    // An empty text: next() returns false at once.
    XMLParser();
    virtual ~XMLParser() {}
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    // Takes a copy of xml (null counts as the empty text) and starts over at its beginning.
    void setText(const char* xml);
    // Back to the start of the text: no current node, no open tags, no error.
    void reset();

    // Makes the next node current. False at the end of the text (the current node is then
    // left as it was) and on a syntax error (hasError() is then true).
    bool next();

    int getNodeType() const { return m_nNodeType; }
    String getName() const { return m_sName; }
    // The current node's value. A text node that is not a CDATA section has its entities
    // &lt; &gt; &amp; &apos; &quot; replaced (once, left to right; other text stays as
    // written); every other value is returned as read.
    String getValue() const;

    // Names of the open tags and processing instructions, the innermost first.
    List<String>& getTagStack() { return m_lTagStack; }

    bool hasError() const { return m_sError.length() > 0; }
    String getError() const { return m_sError; }

private:
    // Reads a tag name after "<", "</" or "<?" and reports it as the current node.
    bool readTagName(bool bClosing);
    // Reads the rest of a tag after its name: one attribute, its "/>" or "?>", or its '>'.
    // Sets bNode when a node became current.
    bool readInsideTag(bool& bNode);
    // Reads a comment or a CDATA section up to sEnd; false (no node, no error) when the text
    // ends first.
    bool readUntil(const char* sEnd, int nNodeType, bool bDecoded);
    // Sets the error text (once) and returns false.
    bool fail(const String& sError);
    bool atEnd() const { return m_pCursor >= m_pEnd; }
    bool startsWith(const char* s) const;
    void skipBlanks();

    String m_sText;               // the text being read (a copy)
    const char* m_pCursor;        // next unread character of m_sText
    const char* m_pEnd;           // the terminator of m_sText
    int m_nNodeType;              // kind of the current node (NodeType)
    String m_sName;               // name of the current node
    mutable String m_sValue;      // value of the current node, decoded on demand for text
    int m_nState;                 // 0 between tags, 1 just after '<', 2 inside a tag after its name
    bool m_bInPI;                 // the tag being read began with "<?"
    List<String> m_lTagStack;     // open tag names, innermost first
    String m_sError;              // the syntax error; empty while there is none
    mutable bool m_bValueDecoded; // m_sValue needs no more entity replacement
};

} // namespace ORV
