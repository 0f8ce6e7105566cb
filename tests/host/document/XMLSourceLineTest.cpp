// The line each imported element began on in the text it came from: read
// plain and by the general reader, below an element, after edits that make
// the store again, after a failed import; none for elements an edit made
// and none once the document is read from its file.
#include <string>
#include <vector>

#include "CaseName.h"
#include "DocumentTestSupport.h"
#include "XMLSourceLine.h"

namespace {

// The lines of the element and of every element below it, in document order.
std::vector<int32> LinesBelow(const XMLReference& top) {
    std::vector<int32> lines;
    std::vector<XMLReference> pending{top};
    while (!pending.empty()) {
        const XMLReference next = pending.back();
        pending.pop_back();
        lines.push_back(HostXML::GetSourceLine(next));
        InterfacePtr<IIDXMLElement> e(next.Instantiate());
        if (!e) continue;
        for (int32 c = e->GetChildCount() - 1; c >= 0; --c) pending.push_back(e->GetNthChild(c));
    }
    return lines;
}

XMLReference ChildAt(const XMLReference& parent, int32 index) {
    InterfacePtr<IIDXMLElement> e(parent.Instantiate());
    return e ? e->GetNthChild(index) : kInvalidXMLReference;
}

struct LineCase {
    const char* label;
    std::string xml;
    std::vector<int32> lines;  // of the elements in document order
};

const LineCase kLineCases[] = {
    {"one line", "<A><B/><C><D/></C></A>", {1, 1, 1, 1}},
    {"after a declaration of two lines", "<?xml version=\"1.0\"\n?><A>\n<B/></A>", {2, 3}},
    {"one element a line, indented", "<A>\n  <B>\n    <C/>\n  </B>\n  <D/>\n</A>\n", {1, 2, 3, 5}},
    {"blank lines and text between elements", "\n\n<A>text\n\nmore<B/>\n<C>x\ny</C><D/></A>", {3, 5, 6, 7}},
    {"line breaks inside a start tag count from its \"<\"", "<A>\n<B x=\"1\"\n   y=\"2\"/><C/></A>", {1, 2, 3}},
    {"comments, CDATA and instructions count their lines",
     "<A><!-- a\nb --><B/><![CDATA[\n\n]]><C/><?pi \n?><D/></A>",
     {1, 2, 4, 5}},
    {"CR LF read by the general reader", "<A>\r\n<B/>\r\n\r\n<C/></A>", {1, 2, 4}},
    {"lone CR", "<A>\r<B/>\r\r<C/></A>", {1, 2, 4}},
    {"a document type sends it to the general reader", "<!DOCTYPE A>\n<A>\n<B/></A>", {2, 3}},
    {"names beyond ASCII, by the general reader", "<A>\n<\xC3\x84/>\n<B \xC3\xB6=\"1\"/></A>", {1, 2, 3}},
    {"an element whose name is in an earlier text", "<B><A/>\n<B>B</B></B>", {1, 1, 2}},
};

class XMLSourceLineTest : public DocumentTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(XMLSourceLineTest, EachElementHasTheLineItBeganOn) {
    const LineCase& c = GetParam();
    UIDRef doc = NewDoc();
    ASSERT_EQ(kSuccess, HostXML::ImportXMLString(doc, c.xml));
    EXPECT_EQ(c.lines, LinesBelow(HostXML::GetRootElement(doc)));
}

// Imported below an element: its elements have the lines of their own
// text; the elements there before keep theirs.
TEST_P(XMLSourceLineTest, AnImportBelowAnElementHasTheLinesOfItsText) {
    const LineCase& c = GetParam();
    UIDRef doc = NewDoc();
    ASSERT_EQ(kSuccess, HostXML::ImportXMLString(doc, "<Top>\n<Kept/>\n</Top>"));
    const XMLReference top = HostXML::GetRootElement(doc);
    ASSERT_TRUE(WriteFileText(File("part.xml"), c.xml));
    ASSERT_EQ(kSuccess, HostXML::ImportXMLFileInto(top, IDFile(File("part.xml"))));
    EXPECT_EQ(c.lines, LinesBelow(ChildAt(top, 1)));
    EXPECT_EQ(1, HostXML::GetSourceLine(top));
    EXPECT_EQ(2, HostXML::GetSourceLine(ChildAt(top, 0)));
}

INSTANTIATE_TEST_SUITE_P(Texts, XMLSourceLineTest, ::testing::ValuesIn(kLineCases), CaseNameOf<&LineCase::label>());

// What no import made has no line: the root of a new document, elements
// an edit adds (also after an import below them, or after one that
// failed), elements read from the document's file and an invalid reference.
TEST_F(DocumentTest, ElementsNoImportMadeHaveNoLine) {
    UIDRef doc = NewDoc();
    EXPECT_EQ(0, HostXML::GetSourceLine(HostXML::GetRootElement(doc)));
    EXPECT_EQ(0, HostXML::GetSourceLine(kInvalidXMLReference));
    ASSERT_EQ(kSuccess, HostXML::ImportXMLString(doc, "<A>\n<B/>\n</A>"));
    const XMLReference a = HostXML::GetRootElement(doc);
    InterfacePtr<IIDXMLElement> e(a.Instantiate());
    ASSERT_TRUE(e);
    const XMLReference added = e->AddChild(WideString("New"));
    EXPECT_EQ(0, HostXML::GetSourceLine(added));
    ASSERT_EQ(kSuccess, HostXML::ImportXMLTextInto(added, "<P>\n\n<Q/></P>"));
    ASSERT_NE(kSuccess, HostXML::ImportXMLTextInto(a, "<R>\n<S>\n</R>"));
    const XMLReference later = e->AddChild(WideString("Later"));
    EXPECT_EQ((std::vector<int32>{1, 2, 0, 1, 3, 0}), LinesBelow(a));
    // a text of another encoding than UTF-8
    const std::string utf16 = std::string("\xFF\xFE<\0P\0>\0\n\0<\0Q\0/\0>\0<\0/\0P\0>\0", 26);
    ASSERT_EQ(kSuccess, HostXML::ImportXMLTextInto(later, utf16));
    EXPECT_EQ((std::vector<int32>{0, 0}), LinesBelow(ChildAt(later, 0)));
    const UIDRef again = SaveAndReopen(doc, "lines.indd");
    EXPECT_EQ((std::vector<int32>(8, 0)), LinesBelow(HostXML::GetRootElement(again)));
    HostDocuments::CloseDocument(again);
    EXPECT_EQ(0, HostXML::GetSourceLine(a));
}

// Most elements of a large structure removed, so that the store is made
// again of what is live: those left keep their lines, and an element
// added then has none.
TEST_F(DocumentTest, ElementsLeftAfterManyRemovalsKeepTheirLines) {
    UIDRef doc = NewDoc();
    std::string xml = "<L>";
    for (int i = 0; i < 3000; ++i) xml += "\n<I/>" + std::string(i % 3 == 0 ? "<J/>" : "");
    ASSERT_EQ(kSuccess, HostXML::ImportXMLString(doc, xml + "</L>"));
    InterfacePtr<IIDXMLElement> e(HostXML::GetRootElement(doc).Instantiate());
    ASSERT_TRUE(e);
    for (int32 i = e->GetChildCount() - 1; i >= 0; --i) {
        if (i % 7 != 0) {
            ASSERT_TRUE(e->RemoveChild(e->GetNthChild(i)));
        }
    }
    const XMLReference added = e->AddChild(WideString("New"));
    std::vector<int32> expected{1};
    for (int i = 0, child = 0; i < 3000; ++i)
        for (int k = 0; k < (i % 3 == 0 ? 2 : 1); ++k, ++child)
            if (child % 7 == 0) expected.push_back(i + 2);
    expected.push_back(0);
    EXPECT_EQ(expected, LinesBelow(HostXML::GetRootElement(doc)));
    EXPECT_EQ(0, HostXML::GetSourceLine(added));
}

}  // namespace
