// The document's XML structure: import, elements, attributes, text pieces,
// and the attribute and text readers built on it.
#include "CaseName.h"
#include "DocumentTestSupport.h"
#include "FileJSON.h"
#include "TGeneric.h"
#include "XMLTextImport.h"

#include <nlohmann/json.hpp>

namespace {
WideString W(const char* s) { return WideString(s); }

XMLReference Child(const XMLReference& parent, int32 index) {
    InterfacePtr<IIDXMLElement> e(parent.Instantiate());
    return e ? e->GetNthChild(index) : kInvalidXMLReference;
}

std::string Piece(const XMLReference& element, int32 index) {
    InterfacePtr<IIDXMLElement> e(element.Instantiate());
    return e ? e->GetTextPiece(index).GetUTF8String() : std::string("<none>");
}
}  // namespace

class XMLStructureTest : public DocumentTest {};

TEST_F(XMLStructureTest, NewDocumentHasAnEmptyRoot) {
    UIDRef doc = NewDoc();
    XMLReference root = HostXML::GetRootElement(doc);
    InterfacePtr<IIDXMLElement> e(root.Instantiate());
    ASSERT_TRUE(e);
    EXPECT_EQ(W("Root"), e->GetTagString());
    EXPECT_EQ(0, e->GetChildCount());
    EXPECT_EQ(kInvalidXMLReference, e->GetParent());
}

TEST_F(XMLStructureTest, ImportedTopElementBecomesTheRoot) {
    UIDRef doc = NewDoc();
    ASSERT_TRUE(WriteFileText(File("d.xml"),
                              "<?xml version=\"1.0\"?>\n<Document Type=\"Dynamic\"><Pages/><Layers/></Document>"));
    ASSERT_EQ(kSuccess, HostXML::ImportXMLFile(doc, IDFile(File("d.xml"))));
    EXPECT_EQ(1, CountCommands(kImportXMLFileCmdBoss));
    XMLReference root = HostXML::GetRootElement(doc);
    InterfacePtr<IIDXMLElement> e(root.Instantiate());
    ASSERT_TRUE(e);
    EXPECT_EQ(W("Document"), e->GetTagString());
    ASSERT_EQ(2, e->GetChildCount());
    XMLReference layers = e->GetNthChild(1);
    EXPECT_EQ(1, e->FindChild(layers));
    InterfacePtr<IIDXMLElement> l(layers.Instantiate());
    EXPECT_EQ(W("Layers"), l->GetTagString());
    EXPECT_EQ(root, l->GetParent());
    EXPECT_EQ(kInvalidXMLReference, e->GetNthChild(2));
    EXPECT_EQ(kInvalidXMLReference, e->GetNthChild(-1));
    EXPECT_EQ(-1, l->FindChild(root));
    EXPECT_TRUE(HostDocuments::IsModified(doc));
}

TEST_F(XMLStructureTest, AFailedImportLeavesTheStructureAlone) {
    UIDRef doc = NewDoc();
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"bad.xml", "<a><b></a>"},
        {"empty.xml", ""},
        {"text.xml", "just text"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteFileText(File(c.name), c.text));
        EXPECT_NE(kSuccess, HostXML::ImportXMLFile(doc, IDFile(File(c.name)))) << c.name;
    }
    EXPECT_NE(kSuccess, HostXML::ImportXMLFile(doc, IDFile(File("missing.xml"))));
    EXPECT_NE(kSuccess, HostXML::ImportXMLFile(UIDRef(), IDFile(File("bad.xml"))));
    InterfacePtr<IIDXMLElement> e(HostXML::GetRootElement(doc).Instantiate());
    EXPECT_EQ(W("Root"), e->GetTagString());
}

TEST_F(XMLStructureTest, DoctypeAndEntitiesAreNotExpanded) {
    UIDRef doc = NewDoc();
    ASSERT_TRUE(WriteFileText(File("secret.txt"), "SECRET"));
    std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x SYSTEM \"file://" + File("secret.txt") +
                      "\"><!ENTITY y \"yy\">]><a t=\"&lt;&#65;\">&x;&y;</a>";
    ASSERT_EQ(kSuccess, HostXML::ImportXMLString(doc, xml));
    XMLReference root = HostXML::GetRootElement(doc);
    std::string text = Piece(root, 0);
    EXPECT_EQ(std::string::npos, text.find("SECRET"));
    EXPECT_EQ(std::string::npos, text.find("yy"));
    EXPECT_EQ(W("<A"), TGeneric::GetAttrVal(root, W("t"), W("")));
}

TEST_F(XMLStructureTest, TextPiecesKeepEveryCharacter) {
    UIDRef doc = NewDoc();
    ASSERT_EQ(kSuccess, HostXML::ImportXMLString(
                            doc, "<P>\n  <C>one</C>\n\t<C>two</C>A <![CDATA[ b ]]>\r\n<X>x</X>B&amp;&#x2014;\n</P>"));
    XMLReference p = HostXML::GetRootElement(doc);
    InterfacePtr<IIDXMLElement> e(p.Instantiate());
    ASSERT_EQ(3, e->GetChildCount());
    // indentation is text; CDATA and the text around it form one piece;
    // entities are decoded; a CR LF pair reads as one line feed
    const char* expected[] = {"\n  ", "\n\t", "A  b \n", "B&\xE2\x80\x94\n"};
    for (int32 i = 0; i < 4; ++i) EXPECT_EQ(expected[i], Piece(p, i)) << "piece " << i;
    EXPECT_EQ("<none>", Piece(kInvalidXMLReference, 0));
    EXPECT_EQ("", Piece(p, 4));
    // a CDATA section of blanks only is kept
    ASSERT_EQ(kSuccess, HostXML::ImportXMLString(doc, "<P><![CDATA[  ]]><C/></P>"));
    EXPECT_EQ("  ", Piece(HostXML::GetRootElement(doc), 0));
}

TEST_F(XMLStructureTest, GetAttrValTellsPresentEmptyFromAbsent) {
    UIDRef doc = NewDoc();
    ASSERT_EQ(kSuccess, HostXML::ImportXMLString(doc, "<Item Width=\"\" Height=\"12.5\" width=\"9\"/>"));
    XMLReference item = HostXML::GetRootElement(doc);
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"Width", ""},       // present but empty: empty, not the default
        {"Height", "12.5"},  // as written
        {"Depth", "0.0"},    // absent: the default
        {"HEIGHT", "0.0"},   // names are exact
        {"width", "9"},
    };
    for (const auto& c : cases) EXPECT_EQ(W(c.expected), TGeneric::GetAttrVal(item, W(c.name), W("0.0"))) << c.name;
    EXPECT_EQ(W("d"), TGeneric::GetAttrVal(kInvalidXMLReference, W("Width"), W("d")));
    // an element of a closed document gives the default
    HostDocuments::CloseDocument(doc);
    EXPECT_EQ(W("d"), TGeneric::GetAttrVal(item, W("Height"), W("d")));
}

TEST_F(XMLStructureTest, GetStringFromElementTakesNestedTextWithoutControls) {
    UIDRef doc = NewDoc();
    ASSERT_EQ(kSuccess,
              HostXML::ImportXMLString(doc, "<Name>Lay<b>er\t1</b>&#x16;&#x17;&#xFEFF;<![CDATA[\r\n x]]></Name>"));
    XMLReference name = HostXML::GetRootElement(doc);
    EXPECT_EQ(PMString("Layer1 x"), TGeneric::GetStringFromElement(name));
    EXPECT_EQ(PMString(), TGeneric::GetStringFromElement(kInvalidXMLReference));
    ASSERT_EQ(kSuccess, HostXML::ImportXMLString(doc, "<Empty/>"));
    EXPECT_EQ(PMString(), TGeneric::GetStringFromElement(HostXML::GetRootElement(doc)));
}

TEST_F(XMLStructureTest, ReferencesOfAReplacedStructureAreInvalid) {
    UIDRef doc = NewDoc();
    ASSERT_EQ(kSuccess, HostXML::ImportXMLString(doc, "<A><B/></A>"));
    XMLReference b = Child(HostXML::GetRootElement(doc), 0);
    ASSERT_TRUE(b.IsValid());
    ASSERT_EQ(kSuccess, HostXML::ImportXMLString(doc, "<C/>"));
    EXPECT_FALSE(b.IsValid());
    EXPECT_EQ(nullptr, b.Instantiate());
}

TEST_F(XMLStructureTest, BuildingAndRemovingElements) {
    UIDRef doc = NewDoc();
    XMLReference root = HostXML::GetRootElement(doc);
    InterfacePtr<IIDXMLElement> e(root.Instantiate());
    e->SetTextPiece(0, W("a"));
    XMLReference c = e->AddChild(W("C"));
    e->SetTextPiece(1, W("b"));
    InterfacePtr<IIDXMLElement> ce(c.Instantiate());
    ce->SetAttribute(W("k"), W(""));
    EXPECT_TRUE(ce->HasAttribute(W("k")));
    EXPECT_EQ(W("k"), ce->GetAttributeNameAt(0));
    EXPECT_EQ("<Root>a<C k=\"\"/>b</Root>", HostXML::ExportXMLString(root));
    EXPECT_TRUE(e->RemoveChild(c));
    EXPECT_FALSE(c.IsValid());
    EXPECT_EQ(0, e->GetChildCount());
    EXPECT_EQ("ab", Piece(root, 0));
    EXPECT_EQ(kInvalidXMLReference, e->AddChild(W("")));
}

TEST_F(XMLStructureTest, TooDeepXMLIsRefused) {
    UIDRef doc = NewDoc();
    std::string deep;
    for (int i = 0; i < 1100; ++i) deep += "<a>";
    for (int i = 0; i < 1100; ++i) deep += "</a>";
    EXPECT_NE(kSuccess, HostXML::ImportXMLString(doc, deep));
    EXPECT_EQ(1, HostXML::CountElements(doc));
}

TEST_F(XMLStructureTest, StructureSurvivesSaveAndReopen) {
    UIDRef doc = NewDoc();
    ASSERT_EQ(kSuccess, HostXML::ImportXMLString(doc, "<D a=\"1\" e=\"\">x<![CDATA[ ]]><E>y</E>z</D>"));
    UIDRef again = SaveAndReopen(doc, "xml.indd");
    XMLReference root = HostXML::GetRootElement(again);
    EXPECT_EQ(W(""), TGeneric::GetAttrVal(root, W("e"), W("default")));
    EXPECT_EQ("x ", Piece(root, 0));
    EXPECT_EQ("z", Piece(root, 1));
    EXPECT_EQ(PMString("x yz"), TGeneric::GetStringFromElement(root));
}

// An import below an element: the file's top element becomes its last
// child, read as a whole-file import reads (no DTD, no external entity),
// and a file that cannot be read or nests too deep changes nothing.
TEST_F(XMLStructureTest, AnImportBelowAnElementAddsTheFilesTopElementAsItsLastChild) {
    UIDRef doc = NewDoc();
    InterfacePtr<IIDXMLElement> root(HostXML::GetRootElement(doc).Instantiate());
    const XMLReference first = root->AddChild(W("Kept"));
    const XMLReference tmp = root->AddChild(W("tmp"));
    ASSERT_TRUE(WriteFileText(File("secret.txt"), "SECRET"));
    ASSERT_TRUE(
        WriteFileText(File("frame.xml"), "<?xml version=\"1.0\"?><!DOCTYPE TextFrame [<!ENTITY x SYSTEM \"file://" +
                                             File("secret.txt") + "\">]><TextFrame X=\"1\">&x;<P>a</P></TextFrame>"));
    const int32 before = CountCommands(kImportXMLFileCmdBoss);
    ASSERT_EQ(kSuccess, HostXML::ImportXMLFileInto(tmp, IDFile(File("frame.xml"))));
    EXPECT_EQ(before + 1, CountCommands(kImportXMLFileCmdBoss));
    EXPECT_EQ(first, Child(HostXML::GetRootElement(doc), 0)) << "the rest of the structure stays";
    InterfacePtr<IIDXMLElement> frame(Child(tmp, 0).Instantiate());
    ASSERT_TRUE(frame);
    EXPECT_EQ(W("TextFrame"), frame->GetTagString());
    EXPECT_EQ(tmp, frame->GetParent());
    EXPECT_EQ(W("1"), frame->GetAttributeValue(W("X")));
    EXPECT_EQ(std::string::npos, frame->GetTextContent().GetUTF8String().find("SECRET"));
    EXPECT_EQ(W("P"), InterfacePtr<IIDXMLElement>(Child(Child(tmp, 0), 0).Instantiate())->GetTagString());

    const int32 elements = HostXML::CountElements(doc);
    ASSERT_TRUE(WriteFileText(File("bad.xml"), "<a><b></a>"));
    EXPECT_NE(kSuccess, HostXML::ImportXMLFileInto(tmp, IDFile(File("bad.xml"))));
    EXPECT_NE(kSuccess, HostXML::ImportXMLFileInto(tmp, IDFile(File("missing.xml"))));
    EXPECT_NE(kSuccess, HostXML::ImportXMLFileInto(kInvalidXMLReference, IDFile(File("frame.xml"))));
    std::string deep;
    for (int i = 0; i < 999; ++i) deep += "<a>";
    for (int i = 0; i < 999; ++i) deep += "</a>";
    ASSERT_TRUE(WriteFileText(File("deep.xml"), deep));
    EXPECT_NE(kSuccess, HostXML::ImportXMLFileInto(tmp, IDFile(File("deep.xml")))) << "counted from the root";
    EXPECT_EQ(elements, HostXML::CountElements(doc));
    EXPECT_EQ(1, InterfacePtr<IIDXMLElement>(tmp.Instantiate())->GetChildCount());
}

// XML text already in memory is imported below an element as a file holding
// the same bytes is: the same outcome and the same elements, whatever the
// encoding the bytes declare, and nothing changed when the text is refused.
TEST_F(XMLStructureTest, AnImportOfTextBelowAnElementIsTheImportOfAFileOfThoseBytes) {
    std::string deep;
    for (int i = 0; i < 999; ++i) deep += "<a>";
    for (int i = 0; i < 999; ++i) deep += "</a>";
    const std::string utf16 = std::string("\xFF\xFE<\0T\0/\0>\0", 10);
    const struct {
        const char* name;
        std::string bytes;
        bool imported;
    } cases[] = {
        {"plain", "<TextFrame X=\"1\"><P>a &amp; b</P></TextFrame>", true},
        {"utf8 mark", "\xEF\xBB\xBF<TextFrame><P>\xC3\xA9</P></TextFrame>", true},
        {"latin1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><T>\xE9</T>", true},
        {"utf16 mark", utf16, true},
        {"entity", "<!DOCTYPE T [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><T>&x;</T>", true},
        {"not well formed", "<a><b></a>", false},
        {"empty", "", false},
        {"too deep", deep, false},
    };
    for (const auto& c : cases) {
        UIDRef byFile = NewDoc(), byText = NewDoc();
        const XMLReference fileParent =
            InterfacePtr<IIDXMLElement>(HostXML::GetRootElement(byFile).Instantiate())->AddChild(W("tmp"));
        const XMLReference textParent =
            InterfacePtr<IIDXMLElement>(HostXML::GetRootElement(byText).Instantiate())->AddChild(W("tmp"));
        ASSERT_TRUE(WriteFileText(File("text.xml"), c.bytes)) << c.name;
        const int32 before = HostXML::CountElements(byText);
        const int32 commands = CountCommands(kImportXMLFileCmdBoss);
        EXPECT_EQ(c.imported, HostXML::ImportXMLFileInto(fileParent, IDFile(File("text.xml"))) == kSuccess) << c.name;
        const int32 byFileCommands = CountCommands(kImportXMLFileCmdBoss) - commands;
        EXPECT_EQ(c.imported, HostXML::ImportXMLTextInto(textParent, c.bytes) == kSuccess) << c.name;
        EXPECT_EQ(byFileCommands, CountCommands(kImportXMLFileCmdBoss) - commands - byFileCommands) << c.name;
        if (c.imported) {
            EXPECT_EQ(1, byFileCommands) << c.name;
        }
        EXPECT_EQ(HostXML::ExportXMLString(fileParent), HostXML::ExportXMLString(textParent)) << c.name;
        if (!c.imported) {
            EXPECT_EQ(before, HostXML::CountElements(byText)) << c.name;
        }
    }
    EXPECT_NE(kSuccess, HostXML::ImportXMLTextInto(kInvalidXMLReference, "<T/>"));
}

// A text piece reads as written, entities decoded, wherever in the piece
// (and in a long run of plain text) its references and other characters
// stand: the piece is read in runs between the characters that need a look
// of their own, and its characters are decoded from UTF-8 in one pass.
struct TextPieceCase {
    const char* name;
    const char* content;   // as the file has it, between <P> and <C/>
    const char* expected;  // as the piece reads, UTF-8
};

const TextPieceCase kTextPieces[] = {
    {"Plain", "plain words", "plain words"},
    {"ReferenceFirst", "&amp;rest", "&rest"},
    {"ReferenceLast", "rest&lt;", "rest<"},
    {"ReferencesSideBySide", "a&lt;&gt;&amp;&apos;&quot;b", "a<>&'\"b"},
    {"CharacterReferences", "x&#65;&#x42;&#x20AC;y", "xAB\xE2\x82\xACy"},
    {"TwoAndThreeAndFourBytes", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80!",
     "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80!"},
    {"NonASCIIAtTheEnds", "\xF0\x9F\x98\x80middle\xC3\xA9", "\xF0\x9F\x98\x80middle\xC3\xA9"},
    {"GreaterThanAndQuotes", "a > b \"c\" 'd'", "a > b \"c\" 'd'"},
    {"TabsAndLineFeeds", "\tone\ntwo\n", "\tone\ntwo\n"},
    {"CarriageReturns", "one\r\ntwo\rthree", "one\ntwo\nthree"},
    {"CDATAAmidText", "a<![CDATA[&lt;<]]>b&amp;", "a&lt;<b&"},
    {"CommentAmidText", "a<!-- x -->b", "ab"},
};

class XMLTextPieceTest : public DocumentTest, public ::testing::WithParamInterface<TextPieceCase> {};

TEST_P(XMLTextPieceTest, ReadsAsWrittenWithReferencesDecoded) {
    UIDRef doc = NewDoc();
    const TextPieceCase& c = GetParam();
    // short, and again after and before a long run of plain text
    const std::string run(300, 'w');
    const std::pair<std::string, std::string> around[] = {{"", ""}, {run, ""}, {"", run}, {run, run}};
    for (const auto& [before, after] : around) {
        const std::string xml = "<P>" + before + c.content + after + "<C/>" + c.content + "</P>";
        ASSERT_EQ(kSuccess, HostXML::ImportXMLString(doc, xml)) << xml;
        const XMLReference p = HostXML::GetRootElement(doc);
        EXPECT_EQ(before + c.expected + after, Piece(p, 0));
        EXPECT_EQ(c.expected, Piece(p, 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Pieces, XMLTextPieceTest, ::testing::ValuesIn(kTextPieces),
                         CaseNameOf<&TextPieceCase::name>());

// A document's file holds its structure in the writer's very form, large
// structures too (their text leaves the writer while it is written), and
// the structure read back is the one written.
struct WrittenStructureCase {
    const char* name;
    std::string xml;  // "": the root alone
};

void PrintTo(const WrittenStructureCase& c, std::ostream* os) { *os << c.name; }

namespace {
std::string ManyElements() {
    std::string xml = "<Many>";
    for (int i = 0; i < 3000; ++i)
        xml += "<Item Name=\"item " + std::to_string(i) + " of a long list\">text " + std::to_string(i) + "</Item>";
    return xml + "</Many>";
}
}  // namespace

class WrittenStructureTest : public DocumentTest, public ::testing::WithParamInterface<WrittenStructureCase> {};

TEST_P(WrittenStructureTest, IsTheWritersFormAndReadsBack) {
    UIDRef doc = NewDoc();
    if (!GetParam().xml.empty()) {
        ASSERT_EQ(kSuccess, HostXML::ImportXMLString(doc, GetParam().xml));
    }
    const nlohmann::json before = nlohmann::json::parse(HostDocumentFile::DumpDocument(doc))["xml"];
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(doc, IDFile(File("s.indd"))));
    const std::string file = ReadFileText(File("s.indd"));
    // the structure is the file's last member
    const size_t at = file.rfind(",\"xml\":");
    ASSERT_NE(std::string::npos, at);
    const std::string member = file.substr(at + 7, file.size() - at - 8);
    hostfile::JSONText parsed;
    ASSERT_TRUE(parsed.Parse(member)) << member.substr(0, 200);
    std::string rewritten;
    hostfile::JSONWriter writer(&rewritten);
    parsed.GetRoot().WriteTo(writer);
    EXPECT_EQ(rewritten, member);

    ASSERT_EQ(kSuccess, HostDocuments::CloseDocument(doc));
    ErrorCode error = kSuccess;
    const UIDRef again = HostDocuments::OpenDocument(IDFile(File("s.indd")), &error);
    ASSERT_EQ(kSuccess, error);
    EXPECT_EQ(before, nlohmann::json::parse(HostDocumentFile::DumpDocument(again))["xml"]);
}

INSTANTIATE_TEST_SUITE_P(
    Structures, WrittenStructureTest,
    ::testing::Values(WrittenStructureCase{"RootAlone", ""},
                      WrittenStructureCase{"AttributesTextAndChildren",
                                           "<D a=\"1\" e=\"\">x<![CDATA[ ]]><E>y</E>z<F/></D>"},
                      WrittenStructureCase{"EscapedAndWideText",
                                           "<D q=\"&quot;&lt;&gt;\\ &#9;/\">tab&#9;line&#10;\xC3\xA9\xE2\x80\x94"
                                           "\xF0\x9D\x84\x9E<E k=\"\xC3\xBC\"/></D>"},
                      WrittenStructureCase{"EmptyElementsNested", "<a><b><c/><c/></b><b/><b><c><d/></c></b></a>"},
                      WrittenStructureCase{"LargerThanTheWritersBuffer", ManyElements()}),
    CaseNameOf<&WrittenStructureCase::name>());

// An element's attribute is found by its name whether the structure has
// few names or many (then looked up through an index of them): exact
// names, names of other elements' attributes and names of no attribute
// are told apart, and names beyond ASCII are found as any other.
struct AttributeLookupCase {
    const char* name;
    int extraNames;  // other elements' attribute names beside the looked-at element
};

void PrintTo(const AttributeLookupCase& c, std::ostream* os) { *os << c.name; }

class AttributeLookupTest : public DocumentTest, public ::testing::WithParamInterface<AttributeLookupCase> {};

TEST_P(AttributeLookupTest, FindsEachAttributeByItsExactName) {
    UIDRef doc = NewDoc();
    std::string xml = "<Top><Item Width=\"1\" \xC3\xA9tat=\"2\" w=\"\" Other=\"4\"/><More shared=\"5\"";
    for (int i = 0; i < GetParam().extraNames; ++i) xml += " a" + std::to_string(i) + "=\"x\"";
    xml += "/></Top>";
    ASSERT_EQ(kSuccess, HostXML::ImportXMLString(doc, xml));
    InterfacePtr<IIDXMLElement> item(Child(HostXML::GetRootElement(doc), 0).Instantiate());
    ASSERT_TRUE(item);
    const struct {
        const char* name;
        bool present;
        const char* value;
    } cases[] = {
        {"Width", true, "1"},      {"\xC3\xA9tat", true, "2"}, {"w", true, ""},       {"Other", true, "4"},
        {"width", false, ""},      {"Widt", false, ""},        {"\xC3\xA9", false, ""}, {"shared", false, ""},
        {"a0", false, ""},         {"", false, ""},            {"Item", false, ""},
    };
    for (const auto& c : cases) {
        const WideString name = WideString(PMString(c.name));
        EXPECT_EQ(c.present, item->HasAttribute(name) != kFalse) << c.name;
        EXPECT_EQ(W(c.value), item->GetAttributeValue(name)) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Structures, AttributeLookupTest,
                         ::testing::Values(AttributeLookupCase{"FewNames", 0}, AttributeLookupCase{"ManyNames", 40}),
                         CaseNameOf<&AttributeLookupCase::name>());
