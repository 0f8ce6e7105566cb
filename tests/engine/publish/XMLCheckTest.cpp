// The well-formedness check of a project file: what passes, and for what
// does not, the reason and the place (line, column in characters).
#include <gtest/gtest.h>

#include <string>

#include "CaseName.h"
#include "TXMLCheck.h"

namespace {

// Runs TXMLCheck::CheckWellFormed over a table of small XML texts and compares its verdict,
// reason, line and column with those of the row. A row with an empty reason is a well-formed text,
// and its line and column stay at the default 0, which the check must return too. The other rows
// count both from 1. Apart from the table, a last test builds a very deep document in memory to
// show that nesting does not exhaust the call stack.
struct CheckCase {
    const char* name;
    std::string text;
    std::string reason;  // "" for a well-formed text
    int32 line = 0;
    int32 column = 0;
};

// GoogleTest finds this overload by the argument's type and prints the case name in messages
// instead of the bytes of the struct.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

// The place depends on the kind of error. A construct cut short is reported where it begins: in "
// <b x=\"1\" y" that is column 3, the "<". An element left open is reported at the end of the
// file, with its opening line in the reason. A doubled attribute is reported at its second name,
// column 16, and "--" in a comment at the dashes, column 8, not at the comment's start. In the
// large valid row, the "]" and ">" inside the inner comment must not end the document type, and
// "&e;" passes because that document type declares it.
const CheckCase kCheckCases[] = {
    {"an empty element", "<a/>", ""},
    {"a comment holding two dashes", "<?xml version=\"1.0\"?>\n<!-- a -- b -->\n<a/>", "\"--\" inside a comment", 2, 8},
    {"everything a project may hold",
     "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- note -->\n"
     "<!DOCTYPE p [<!ENTITY e \"x\"> <!-- ] > -->]>\n"
     "<p a='1' b = \"&amp;&#x41;&#65;&e;\">t\xC3\xA9xt<![CDATA[<>&]]]><?pi x?>&lt;<q/>\t</p>\n<!-- end -->\n",
     ""},
    {"names and text in Latin-1", "<caf\xE9 n\xE9=\"\xE9\">\xE9</caf\xE9>", ""},
    {"a tag cut short", "<a>\n  <b x=\"1\" y", "the tag \"b\" is not closed by \">\"", 2, 3},
    {"an element not closed", "<a>\n<b></b>\n", "the file ends inside the element \"a\" opened at line 1", 3, 1},
    {"a value cut short", "<a>\n<b x=\"1", "an attribute value that is not closed by its quote", 2, 4},
    {"an end tag of another element", "<a><b>\n</a>",
     "the end tag \"a\" does not match the element \"b\" opened at line 1", 2, 1},
    {"an end tag that closes nothing", "<a/></a>", "the end tag \"a\" closes no element", 1, 5},
    {"a second root element", "<a/>\n<b/>", "a second root element \"b\"", 2, 1},
    {"no root element", "<?xml version=\"1.0\"?>\n<!-- -->\n", "no root element", 3, 1},
    {"text before the root element", "x<a/>", "text before the root element", 1, 1},
    {"text after the root element", "<a/>\n \xC3\xA9", "text after the root element", 2, 2},
    {"an entity that is not declared", "<a>&nbsp;</a>", "the entity \"&nbsp;\" is not declared", 1, 4},
    {"an ampersand alone", "<a>fish & chips</a>", "\"&\" that starts no reference (write \"&amp;\")", 1, 9},
    {"a character reference to NUL", "<a x=\"&#0;\"/>", "a character reference to a character XML does not allow", 1,
     7},
    {"a character reference without its end", "<a>&#x41</a>", "a character reference that is not closed by \";\"", 1,
     4},
    {"a less-than sign in a value", "<a x=\"1<2\"/>", "\"<\" in an attribute value", 1, 8},
    {"an attribute given twice", "<a x=\"1\" y=\"2\" x=\"3\"/>", "the attribute \"x\" is given twice", 1, 16},
    {"a value without quotes", "<a x=1/>", "the value of the attribute \"x\" is not in quotes", 1, 6},
    {"an attribute without a value", "<a x/>", "the attribute \"x\" has no \"=\" and value", 1, 5},
    {"attributes without a space between", "<a x=\"1\"y=\"2\"/>", "a space is missing before an attribute", 1, 9},
    {"a control character", "<a>\x01</a>", "the control character U+0001 is not allowed", 1, 4},
    {"\"]]>\" in text", "<a>]]></a>", "\"]]>\" in text", 1, 4},
    {"a CDATA section cut short", "<a><![CDATA[x", "a CDATA section that is not closed by \"]]>\"", 1, 4},
    {"a CDATA section outside the root", "<![CDATA[x]]><a/>", "a CDATA section outside the root element", 1, 1},
    {"a comment cut short", "<a/><!-- x", "a comment that is not closed by \"-->\"", 1, 5},
    {"a declaration not at the start", "\n<?xml version=\"1.0\"?><a/>",
     "an XML declaration that is not at the start of the file", 2, 1},
    {"a declaration cut short", "<?xml version=\"1.0\"\n<a/>", "a processing instruction that is not closed by \"?>\"",
     1, 1},
    {"a less-than sign that starts no tag", "<a>1 < 2</a>", "\"<\" that starts no tag (write \"&lt;\")", 1, 6},
    {"a document type after the root", "<a/><!DOCTYPE a>",
     "a document type declaration after the start of the document", 1, 5},
};

class XMLCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(XMLCheck, GivesTheReasonAndThePlace) {
    const CheckCase& c = GetParam();
    const TXMLCheckResult r = TXMLCheck::CheckWellFormed(c.text);
    // The verdict has no field of its own in the table, so it is derived from the reason being
    // empty.
    EXPECT_EQ(r.wellFormed, c.reason.empty());
    EXPECT_EQ(r.reason, c.reason);
    EXPECT_EQ(r.line, c.line);
    EXPECT_EQ(r.column, c.column);
}

// The member pointer selects the field from which the generated tests take their names.
INSTANTIATE_TEST_SUITE_P(Texts, XMLCheck, ::testing::ValuesIn(kCheckCases), CaseNameOf<&CheckCase::name>());

// Deep nesting is read without recursion.
TEST(XMLCheckDepth, ReadsDeepNestingInOnePass) {
    // 100000 start tags of three bytes and as many end tags of four make a text of 700000 bytes,
    // nested 100000 deep.
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "<e>";
    for (int i = 0; i < 100000; ++i) text += "</e>";
    EXPECT_TRUE(TXMLCheck::CheckWellFormed(text).wellFormed);
    // Dropping the last byte leaves the outermost end tag as "</e", so the error shows up after
    // the other 99999 elements have been closed, and it concerns the tag itself, not an open
    // element.
    EXPECT_EQ(TXMLCheck::CheckWellFormed(text.substr(0, text.size() - 1)).reason,
              "an end tag that is not written \"</name>\"");
}

}  // namespace
