/*
 * Pulls XML text apart one node per call to next, keeping its place between calls in a cursor and
 * a state. State 0 reads text up to a '<', state 1 decides what follows the '<', and state 2 is
 * inside a tag after its name, where attributes and the tag's end are read. Opened names go on a
 * stack that closing tags must match. A failure stores its message and makes next return false
 * until reset, and entities in text are decoded only when getValue asks for them.
 */
#include "orv2/xml.h"

#include <cstring>
#include <string>

#include "orv2/error.h"

namespace ORV {

namespace {

const char* const kEndInsideTag = "Unexpected end of text inside a tag";

// The five predefined entities and what they stand for.
struct Entity {
    const char* sRef; // the reference as written, '&' to ';'
    int nRefLength;   // its length in bytes
    char cChar;       // the character it stands for
};
const Entity kEntities[] = {
    {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&amp;", 5, '&'}, {"&apos;", 6, '\''}, {"&quot;", 6, '"'},
};

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The text with every predefined entity replaced, in one pass from left to right: what a
// reference yields is never looked at again.
String decodeEntities(const String& sRaw) {
    const char* p = sRaw.c_str();
    std::string sOut;
    sOut.reserve(std::strlen(p));
    while (*p != 0) {
        const Entity* pHit = nullptr;
        if (*p == '&') {
            for (const Entity& e : kEntities) {
                if (std::strncmp(p, e.sRef, e.nRefLength) == 0) {
                    pHit = &e;
                    break;
                }
            }
        }
        if (pHit != nullptr) {
            sOut += pHit->cChar;
            p += pHit->nRefLength;
        } else {
            // An '&' that starts none of the five references is copied as it stands, so "a & b"
            // comes out unchanged.
            sOut += *p++;
        }
    }
    return String(sOut.c_str(), static_cast<int>(sOut.size()));
}

} // namespace

XMLParser::XMLParser()
    : m_pCursor(nullptr), m_pEnd(nullptr), m_nNodeType(kNodeNone), m_nState(0), m_bInPI(false),
      m_bValueDecoded(false) {
    ORV_TRACE("XMLParser::XMLParser");
    reset();
}

void XMLParser::setText(const char* xml) {
    ORV_TRACE("XMLParser::setText");
    m_sText = xml;
    reset();
}

void XMLParser::reset() {
    ORV_TRACE("XMLParser::reset");
    // Both pointers point into the buffer of m_sText, so they must be set again whenever the text
    // changes.
    m_pCursor = m_sText.c_str();
    m_pEnd = m_pCursor + m_sText.length();
    m_nNodeType = kNodeNone;
    m_sName = "";
    m_sValue = "";
    m_bValueDecoded = false;
    m_nState = 0;
    m_bInPI = false;
    m_sError = "";
    m_lTagStack.clear();
}

// Goes round the loop again only when a tag's '>' was consumed without yielding a node. For <a
// x="1">t</a> successive calls give open a, attribute x, text t and close a, then false.
bool XMLParser::next() {
    ORV_TRACE("XMLParser::next");
    if (hasError()) {
        return false;
    }
    if (atEnd()) {
        // Ending between tags is the normal end; ending after a '<' or inside a tag is not.
        return m_nState == 0 ? false : fail(kEndInsideTag);
    }
    for (;;) {
        m_sName = "";
        m_sValue = "";
        m_nNodeType = kNodeNone;
        m_bValueDecoded = false;

        if (m_nState == 0) {
            // Text runs to the next '<'; white space between tags is text too.
            const char* pStart = m_pCursor;
            while (!atEnd() && *m_pCursor != '<') {
                ++m_pCursor;
            }
            const char* pTextEnd = m_pCursor;
            if (!atEnd()) {
                ++m_pCursor;
                m_nState = 1;
            }
            if (pTextEnd > pStart) {
                m_sValue.assign(pStart, static_cast<int>(pTextEnd - pStart));
                m_nNodeType = kNodeText;
                return true;
            }
            if (m_nState == 0) {
                return false;
            }
        }

        if (m_nState == 1) {
            // A '?' tag ended by a plain '>' leaves the flag set, so it is cleared after each new
            // '<'.
            m_bInPI = false;
            if (startsWith("!--")) {
                m_pCursor += 3;
                return readUntil("-->", kNodeComment, false);
            }
            if (startsWith("![CDATA[")) {
                m_pCursor += 8;
                // CDATA counts as already decoded, so getValue leaves any '&' in it alone.
                return readUntil("]]>", kNodeText, true);
            }
            bool bClosing = false;
            if (startsWith("?")) {
                ++m_pCursor;
                m_bInPI = true;
            } else if (startsWith("/")) {
                ++m_pCursor;
                bClosing = true;
            }
            return readTagName(bClosing);
        }

        bool bNode = false;
        if (!readInsideTag(bNode)) {
            return false;
        }
        if (bNode) {
            return true;
        }
        if (atEnd()) {
            return false;
        }
    }
}

// Stops in front of the blank, '>' or '/' that ends the name, so readInsideTag deals with the rest
// of the tag on the next call, for closing tags too. A closing name is compared with the top of
// the stack, which is taken off whether or not it matches.
bool XMLParser::readTagName(bool bClosing) {
    ORV_TRACE("XMLParser::readTagName");
    m_nState = 2;
    skipBlanks();
    const char* pStart = m_pCursor;
    while (!atEnd() && !isBlank(*m_pCursor) && *m_pCursor != '>' && *m_pCursor != '/') {
        ++m_pCursor;
    }
    if (atEnd()) {
        return fail(kEndInsideTag);
    }
    m_sName.assign(pStart, static_cast<int>(m_pCursor - pStart));

    if (bClosing) {
        if (m_lTagStack.isEmpty()) {
            return fail(String::format("Unmatched tag close : %s", m_sName.c_str()));
        }
        String sTop = m_lTagStack.removeAt(0);
        if (sTop != m_sName) {
            return fail(
                String::format("Mismatched tag close : open %s, close %s", sTop.c_str(), m_sName.c_str()));
        }
        m_nNodeType = kNodeCloseTag;
        return true;
    }
    m_lTagStack.push(m_sName);
    m_nNodeType = m_bInPI ? kNodePIOpen : kNodeOpenTag;
    return true;
}

// Handles one item after a tag's name. True with bNode still false means a plain '>' ended the tag
// and next must read on; false means an error was stored.
bool XMLParser::readInsideTag(bool& bNode) {
    ORV_TRACE("XMLParser::readInsideTag");
    skipBlanks();
    if (atEnd()) {
        return fail(kEndInsideTag);
    }
    char c = *m_pCursor;
    if ((c == '?' && m_bInPI) || (c == '/' && !m_bInPI)) {
        // "/>" or "?>", with blanks allowed between the two characters.
        ++m_pCursor;
        skipBlanks();
        if (atEnd()) {
            return fail(kEndInsideTag);
        }
        if (*m_pCursor != '>') {
            String sTop = m_lTagStack.isEmpty() ? String() : m_lTagStack.removeAt(0);
            return fail(String::format("Bad tag close : open %s %s, found '%c'", sTop.c_str(),
                                       m_bInPI ? "[special]" : "", *m_pCursor));
        }
        ++m_pCursor;
        if (m_lTagStack.isEmpty()) {
            return fail(String::format("Unmatched tag close : %s", m_bInPI ? "?>" : "/>"));
        }
        // This closing form carries no name, so the name comes from the stack. The node type
        // depends on m_bInPI and must be chosen before the flag is cleared.
        m_sName = m_lTagStack.removeAt(0);
        m_nNodeType = m_bInPI ? kNodePIClose : kNodeCloseTag;
        m_bInPI = false;
        m_nState = 0;
        bNode = true;
        return true;
    }
    if (c == '>') {
        ++m_pCursor;
        m_nState = 0;
        return true;
    }

    // An attribute: its name, then everything up to the opening double quote is passed over,
    // and the value runs to the closing one.
    const char* pStart = m_pCursor;
    while (!atEnd() && !isBlank(*m_pCursor) && *m_pCursor != '=') {
        ++m_pCursor;
    }
    if (atEnd()) {
        return fail(kEndInsideTag);
    }
    m_sName.assign(pStart, static_cast<int>(m_pCursor - pStart));
    // The search for the quotes pays no heed to '>', so a="x>y" gives the whole value x>y.
    const char* pOpen = std::strchr(m_pCursor, '"');
    const char* pClose = pOpen != nullptr ? std::strchr(pOpen + 1, '"') : nullptr;
    if (pClose == nullptr) {
        m_pCursor = m_pEnd;
        return fail(kEndInsideTag);
    }
    m_sValue.assign(pOpen + 1, static_cast<int>(pClose - pOpen - 1));
    m_pCursor = pClose + 1;
    m_nNodeType = kNodeAttribute;
    bNode = true;
    return true;
}

// Takes everything up to sEnd as one raw value. The state returns to 0 because both terminators in
// use include the '>'. When sEnd is not found, the cursor moves to the end and the result is false
// with no error text.
bool XMLParser::readUntil(const char* sEnd, int nNodeType, bool bDecoded) {
    ORV_TRACE("XMLParser::readUntil");
    m_nState = 0;
    const char* pHit = std::strstr(m_pCursor, sEnd);
    if (pHit == nullptr) {
        m_pCursor = m_pEnd;
        return false;
    }
    m_sValue.assign(m_pCursor, static_cast<int>(pHit - m_pCursor));
    m_pCursor = pHit + std::strlen(sEnd);
    m_nNodeType = nNodeType;
    m_bValueDecoded = bDecoded;
    return true;
}

String XMLParser::getValue() const {
    ORV_TRACE("XMLParser::getValue");
    // Text is decoded on the first call and kept; the flag prevents a second pass, which would
    // turn &amp;lt; into '<' instead of &lt;. Attribute and comment values are returned as
    // written.
    if (m_nNodeType == kNodeText && !m_bValueDecoded) {
        m_sValue = decodeEntities(m_sValue);
        m_bValueDecoded = true;
    }
    return m_sValue;
}

bool XMLParser::fail(const String& sError) {
    // The first message is kept, and the constant false lets callers return the result directly.
    if (!hasError()) {
        m_sError = sError;
    }
    return false;
}

bool XMLParser::startsWith(const char* s) const {
    // The text ends in a NUL, so the comparison stops there at the latest.
    return std::strncmp(m_pCursor, s, std::strlen(s)) == 0;
}

void XMLParser::skipBlanks() {
    while (!atEnd() && isBlank(*m_pCursor)) {
        ++m_pCursor;
    }
}

} // namespace ORV
