#include "orv2/xml.h"

#include "support/python_oracle.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

using namespace ORV;

namespace {

// The node sequence of a document as expat sees it, one line per node in the form that
// describeForOracle() gives ours. expat splits character data where it likes, so runs are
// joined; it reports a CDATA section as its own run, the XML declaration and processing
// instructions as one event each (their pseudo-attributes are split out here), and no
// character data outside the root element.
const char* const kExpatEvents = R"PY(
import re, sys
from xml.parsers import expat

out = []
text = []
cdata = None

def esc(s):
    return s.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t").replace("\r", "\\r")

def flush():
    if text:
        out.append("text\t" + esc("".join(text)))
        del text[:]

def emit(*fields):
    flush()
    out.append("\t".join(esc(f) for f in fields))

def xml_decl(version, encoding, standalone):
    emit("piopen", "xml")
    emit("attr", "version", version)
    if encoding:
        emit("attr", "encoding", encoding)
    if standalone != -1:
        emit("attr", "standalone", "yes" if standalone else "no")
    emit("piclose", "xml")

def pi(target, data):
    emit("piopen", target)
    for name, value in re.findall(r'([^\s=]+)\s*=\s*"([^"]*)"', data):
        emit("attr", name, value)
    emit("piclose", target)

def start(name, attrs):
    emit("open", name)
    for i in range(0, len(attrs), 2):
        emit("attr", attrs[i], attrs[i + 1])

def chars(data):
    if cdata is not None:
        cdata.append(data)
    else:
        text.append(data)

def start_cdata():
    global cdata
    flush()
    cdata = []

def end_cdata():
    global cdata
    out.append("text\t" + esc("".join(cdata)))
    cdata = None

p = expat.ParserCreate()
p.ordered_attributes = True
p.XmlDeclHandler = xml_decl
p.ProcessingInstructionHandler = pi
p.StartElementHandler = start
p.EndElementHandler = lambda name: emit("close", name)
p.CharacterDataHandler = chars
p.StartCdataSectionHandler = start_cdata
p.EndCdataSectionHandler = end_cdata
p.CommentHandler = lambda data: emit("comment", data)
with open(sys.argv[1], "rb") as f:
    p.ParseFile(f)
flush()
sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))
)PY";

std::string escapeField(const String& s) {
    std::string sOut;
    for (const char* p = s.c_str(); *p != 0; ++p) {
        switch (*p) {
        case '\\':
            sOut += "\\\\";
            break;
        case '\n':
            sOut += "\\n";
            break;
        case '\t':
            sOut += "\\t";
            break;
        case '\r':
            sOut += "\\r";
            break;
        default:
            sOut += *p;
        }
    }
    return sOut;
}

// An attribute value with the predefined entities replaced, the way expat reports it. The
// parser keeps attribute values raw; its text-node decoding (checked against expat on text
// nodes) does the replacing here.
String decodedAttribute(const String& sRaw) {
    XMLParser decoder;
    decoder.setText(sRaw.c_str());
    return decoder.next() ? decoder.getValue() : String();
}

// One line per node of a whole document, in the oracle's form; text outside the root element
// (white space in the prolog) is left out as expat leaves it out.
std::string describeForOracle(XMLParser& parser) {
    std::string sOut;
    while (parser.next()) {
        std::string sLine;
        switch (parser.getNodeType()) {
        case XMLParser::kNodeOpenTag:
            sLine = "open\t" + escapeField(parser.getName());
            break;
        case XMLParser::kNodeAttribute:
            sLine = "attr\t" + escapeField(parser.getName()) + "\t" +
                    escapeField(decodedAttribute(parser.getValue()));
            break;
        case XMLParser::kNodeText:
            if (parser.getTagStack().isEmpty()) {
                continue;
            }
            sLine = "text\t" + escapeField(parser.getValue());
            break;
        case XMLParser::kNodeCloseTag:
            sLine = "close\t" + escapeField(parser.getName());
            break;
        case XMLParser::kNodePIOpen:
            sLine = "piopen\t" + escapeField(parser.getName());
            break;
        case XMLParser::kNodePIClose:
            sLine = "piclose\t" + escapeField(parser.getName());
            break;
        case XMLParser::kNodeComment:
            sLine = "comment\t" + escapeField(parser.getValue());
            break;
        default:
            sLine = "unexpected node type " + std::to_string(parser.getNodeType());
        }
        sOut += sLine + "\n";
    }
    return sOut;
}

class XMLParserOracleTest : public ::testing::TestWithParam<const char*> {};

TEST_P(XMLParserOracleTest, NodeSequenceMatchesExpat) {
    std::string sPath = std::string(QOX_TEST_DATA_DIR) + "/xml/" + GetParam();
    std::string sDocument = qoxtest::readFileBytes(sPath);
    ASSERT_FALSE(sDocument.empty()) << sPath;

    qoxtest::PythonResult oracle = qoxtest::runPython(kExpatEvents, {sPath});
    ASSERT_EQ(0, oracle.nExitCode) << "expat could not read " << sPath;
    ASSERT_GT(qoxtest::splitLines(oracle.sOutput).size(), 40u);

    XMLParser parser;
    parser.setText(sDocument.c_str());
    EXPECT_EQ(oracle.sOutput, describeForOracle(parser));
    EXPECT_FALSE(parser.hasError()) << parser.getError().c_str();
    EXPECT_TRUE(parser.getTagStack().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Documents, XMLParserOracleTest,
                         ::testing::Values("iso_3166_sample.xml", "spreadsheet_strings.xml"));

// Every node of a text in a compact form: <open, @attr=raw value, T:decoded text, /close,
// <?pi-open, ?>pi-close, C:comment; joined with " | ".
std::string describeCompact(XMLParser& parser) {
    std::string sOut;
    while (parser.next()) {
        if (!sOut.empty()) {
            sOut += " | ";
        }
        std::string sName = parser.getName().c_str();
        switch (parser.getNodeType()) {
        case XMLParser::kNodeOpenTag:
            sOut += "<" + sName;
            break;
        case XMLParser::kNodeAttribute:
            sOut += "@" + sName + "=" + parser.getValue().c_str();
            break;
        case XMLParser::kNodeText:
            sOut += std::string("T:") + parser.getValue().c_str();
            break;
        case XMLParser::kNodeCloseTag:
            sOut += "/" + sName;
            break;
        case XMLParser::kNodePIOpen:
            sOut += "<?" + sName;
            break;
        case XMLParser::kNodePIClose:
            sOut += "?>" + sName;
            break;
        case XMLParser::kNodeComment:
            sOut += std::string("C:") + parser.getValue().c_str();
            break;
        default:
            sOut += "?" + std::to_string(parser.getNodeType());
        }
    }
    return sOut;
}

struct NodeCase {
    const char* sXml;   // the text
    const char* sNodes; // the nodes it yields, in describeCompact's form
    const char* sError; // the error text after next() turned false; "" for none
};

const char* const kEndInTag = "Unexpected end of text inside a tag";

const NodeCase kNodeCases[] = {
    // Well-formed pieces.
    {"<a x=\"1\">t</a>", "<a | @x=1 | T:t | /a", ""},
    {"<?xml version=\"1.0\"?>", "<?xml | @version=1.0 | ?>xml", ""},
    {"<b/>", "<b | /b", ""},
    {"<a / ><b\n\t/>", "<a | /a | <b | /b", ""},
    {"<a> <b/>\n</a>", "<a | T:  | <b | /b | T:\n | /a", ""},
    {"<a x = \"1\" y=\"\"\n z=\"2\"/>", "<a | @x=1 | @y= | @z=2 | /a", ""},
    {"< a></a>", "<a | /a", ""},
    {"<!-- c -->", "C: c ", ""},
    {"<!---->", "C:", ""},
    {"plain text", "T:plain text", ""},
    {"<a>open at the end", "<a | T:open at the end", ""},
    // Entities: replaced once, left to right, in text only.
    {"<a>&amp;lt;</a>", "<a | T:&lt; | /a", ""},
    {"<a>&amp;apos;</a>", "<a | T:&apos; | /a", ""},
    {"<a>&lt;&gt;&amp;&apos;&quot;</a>", "<a | T:<>&'\" | /a", ""},
    {"<a>&nbsp; &#38; &amp &AMP;</a>", "<a | T:&nbsp; &#38; &amp &AMP; | /a", ""},
    {"<a><![CDATA[&amp;<x>]]></a>", "<a | T:&amp;<x> | /a", ""},
    {"<a><![CDATA[]]></a>", "<a | T: | /a", ""},
    {"<a x=\"&amp;\"/>", "<a | @x=&amp; | /a", ""},
    // Mismatched and stray closes.
    {"<a></b>", "<a", "Mismatched tag close : open a, close b"},
    {"<a></A>", "<a", "Mismatched tag close : open a, close A"},
    {"<a / x>", "<a", "Bad tag close : open a , found 'x'"},
    {"<?p ? x?>", "<?p", "Bad tag close : open p [special], found 'x'"},
    {"</a>", "", "Unmatched tag close : a"},
    {"<a></a/>", "<a | /a", "Unmatched tag close : />"},
    // Texts that end inside a tag.
    {"<", "", kEndInTag},
    {"abc<", "T:abc", kEndInTag},
    {"<a", "", kEndInTag},
    {"</a", "", kEndInTag},
    {"<?xml", "", kEndInTag},
    {"<a ", "<a", kEndInTag},
    {"<a x", "<a", kEndInTag},
    {"<a x=", "<a", kEndInTag},
    {"<a x=\"1", "<a", kEndInTag},
    {"<a x=\"1\"", "<a | @x=1", kEndInTag},
    {"<a /", "<a", kEndInTag},
    {"<a></a", "<a", kEndInTag},
    // An unfinished comment or CDATA section just ends the nodes.
    {"<!-- c", "", ""},
    {"<a><![CDATA[x", "<a", ""},
};

TEST(XMLParserTest, NodesAndErrorsOfSmallTexts) {
    for (const NodeCase& c : kNodeCases) {
        SCOPED_TRACE(c.sXml);
        XMLParser parser;
        parser.setText(c.sXml);
        EXPECT_EQ(c.sNodes, describeCompact(parser));
        EXPECT_STREQ(c.sError, parser.getError().c_str());
        EXPECT_EQ(c.sError[0] != 0, parser.hasError());
        // Once false, next() stays false and the error stays.
        EXPECT_FALSE(parser.next());
        EXPECT_STREQ(c.sError, parser.getError().c_str());
    }
}

TEST(XMLParserTest, TagStackHoldsOpenTagsInnermostFirst) {
    XMLParser parser;
    parser.setText("<Row><Cell><Data ss:Type=\"String\">KEY</Data></Cell></Row>");
    while (parser.next() && parser.getNodeType() != XMLParser::kNodeText) {
    }
    ASSERT_EQ(XMLParser::kNodeText, parser.getNodeType());
    List<String>& lStack = parser.getTagStack();
    ASSERT_EQ(3, lStack.getLength());
    EXPECT_STREQ("Data", lStack[0].c_str());
    EXPECT_STREQ("Cell", lStack[1].c_str());
    EXPECT_STREQ("Row", lStack[2].c_str());
}

TEST(XMLParserTest, DecodedValueIsStableAndSetTextStartsOver) {
    XMLParser parser;
    parser.setText("<a>&amp;amp;</a>");
    ASSERT_TRUE(parser.next());
    ASSERT_TRUE(parser.next());
    EXPECT_STREQ("&amp;", parser.getValue().c_str());
    EXPECT_STREQ("&amp;", parser.getValue().c_str());

    parser.setText("<a></b>");
    while (parser.next()) {
    }
    ASSERT_TRUE(parser.hasError());
    parser.setText("<c/>");
    EXPECT_FALSE(parser.hasError());
    EXPECT_EQ(XMLParser::kNodeNone, parser.getNodeType());
    EXPECT_TRUE(parser.getTagStack().isEmpty());
    EXPECT_EQ("<c | /c", describeCompact(parser));

    parser.setText(nullptr);
    EXPECT_FALSE(parser.next());
    EXPECT_FALSE(parser.hasError());
}

} // namespace
