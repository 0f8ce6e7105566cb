// The store of the XML structure: what an imported file answers through
// the element interface, the same after a save and reopen and after an
// import below an element, and after edits that move an element's lists.
#include <functional>
#include <string>

#include "CaseName.h"
#include "DocumentTestSupport.h"

namespace {
WideString W(const char* s) { return WideString(s); }

// The element and everything below it: Tag[name=value,...]{"piece"Child"piece"...}
std::string Dump(const XMLReference& ref) {
    InterfacePtr<IIDXMLElement> e(ref.Instantiate());
    if (!e) return "<invalid>";
    std::string out = e->GetTagString().GetUTF8String() + "[";
    for (int32 i = 0; i < e->GetAttributeCount(); ++i) {
        const WideString name = e->GetAttributeNameAt(i);
        if (!e->HasAttribute(name)) out += "<absent>";
        out += (i ? "," : "") + name.GetUTF8String() + "=" + e->GetAttributeValue(name).GetUTF8String();
    }
    out += "]{";
    for (int32 i = 0; i <= e->GetChildCount(); ++i) {
        out += "\"" + e->GetTextPiece(i).GetUTF8String() + "\"";
        if (i == e->GetChildCount()) break;
        const XMLReference child = e->GetNthChild(i);
        InterfacePtr<IIDXMLElement> c(child.Instantiate());
        if (!c || c->GetParent() != ref || e->FindChild(child) != i) out += "<not its child>";
        out += Dump(child);
    }
    return out + "}";
}

std::string Content(const XMLReference& ref) {
    InterfacePtr<IIDXMLElement> e(ref.Instantiate());
    return e ? e->GetTextContent().GetUTF8String() : "<invalid>";
}

XMLReference Child(const XMLReference& parent, int32 index) {
    InterfacePtr<IIDXMLElement> e(parent.Instantiate());
    return e ? e->GetNthChild(index) : kInvalidXMLReference;
}

struct StoreCase {
    const char* label;
    const char* xml;
    const char* dump;
    int32 elements;
    const char* content;  // every text piece below the top element
};

const StoreCase kStoreCases[] = {
    {"empty element", "<A/>", "A[]{\"\"}", 1, ""},
    {"empty element with end tag", "<A></A>", "A[]{\"\"}", 1, ""},
    {"attributes in order, empty apart from absent", "<A x=\"1\" y=\"\" z='two words'/>", "A[x=1,y=,z=two words]{\"\"}",
     1, ""},
    {"namespaces kept as written", "<n:A xmlns:n=\"urn:x\" n:b=\"2\"><n:C/><D xmlns=\"urn:y\"/></n:A>",
     "n:A[xmlns:n=urn:x,n:b=2]{\"\"n:C[]{\"\"}\"\"D[xmlns=urn:y]{\"\"}\"\"}", 3, ""},
    {"text between children", "<A>a<B/>b<C/>c</A>", "A[]{\"a\"B[]{\"\"}\"b\"C[]{\"\"}\"c\"}", 3, "abc"},
    {"nesting", "<A><B><C>x</C><C>y</C></B><D>z</D></A>",
     "A[]{\"\"B[]{\"\"C[]{\"x\"}\"\"C[]{\"y\"}\"\"}\"\"D[]{\"z\"}\"\"}", 5, "xyz"},
    {"entities and character references", "<A t=\"&lt;&amp;&gt;&quot;&apos;&#65;&#x42;\">&lt;&#x2014;&amp;</A>",
     "A[t=<&>\"'AB]{\"<\xE2\x80\x94&\"}", 1, "<\xE2\x80\x94&"},
    {"CDATA joins the text around it", "<A> a <![CDATA[<b>]]> c<B/><![CDATA[]]></A>", "A[]{\" a <b> c\"B[]{\"\"}\"\"}",
     2, " a <b> c"},
    {"blanks between elements kept", "<A>\n  <B/>\n\t</A>", "A[]{\"\n  \"B[]{\"\"}\"\n\t\"}", 2, "\n  \n\t"},
    {"line ends read as XML reads them", "<A>a\r\nb\rc</A>", "A[]{\"a\nb\nc\"}", 1, "a\nb\nc"},
    {"characters beyond ASCII", "<\xC3\x84 \xC3\xB6=\"\xC3\xBC\xF0\x9F\x98\x80\">\xC3\xA9</\xC3\x84>",
     "\xC3\x84[\xC3\xB6=\xC3\xBC\xF0\x9F\x98\x80]{\"\xC3\xA9\"}", 1, "\xC3\xA9"},
    {"same tags and names over many elements", "<S><W N=\"1\"><M>RGB</M></W><W N=\"2\"><M>CMYK</M></W></S>",
     "S[]{\"\"W[N=1]{\"\"M[]{\"RGB\"}\"\"}\"\"W[N=2]{\"\"M[]{\"CMYK\"}\"\"}\"\"}", 5, "RGBCMYK"},
};

class XMLStoreCaseTest : public DocumentTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(XMLStoreCaseTest, AnImportAnswersAsTheFileReads) {
    const StoreCase& c = GetParam();
    UIDRef doc = NewDoc();
    ASSERT_EQ(kSuccess, HostXML::ImportXMLString(doc, c.xml));
    const XMLReference root = HostXML::GetRootElement(doc);
    EXPECT_EQ(c.dump, Dump(root));
    EXPECT_EQ(c.elements, HostXML::CountElements(doc));
    EXPECT_EQ(c.content, Content(root));
    EXPECT_EQ(kInvalidXMLReference, InterfacePtr<IIDXMLElement>(root.Instantiate())->GetParent());
}

TEST_P(XMLStoreCaseTest, SaveAndReopenKeepTheAnswers) {
    const StoreCase& c = GetParam();
    UIDRef doc = NewDoc();
    ASSERT_EQ(kSuccess, HostXML::ImportXMLString(doc, c.xml));
    const std::string exported = HostXML::ExportXMLString(HostXML::GetRootElement(doc));
    UIDRef again = SaveAndReopen(doc, "store.indd");
    const XMLReference root = HostXML::GetRootElement(again);
    EXPECT_EQ(c.dump, Dump(root));
    EXPECT_EQ(c.elements, HostXML::CountElements(again));
    EXPECT_EQ(exported, HostXML::ExportXMLString(root));
}

TEST_P(XMLStoreCaseTest, AnImportBelowAnElementAnswersTheSame) {
    const StoreCase& c = GetParam();
    UIDRef doc = NewDoc();
    ASSERT_EQ(kSuccess, HostXML::ImportXMLString(doc, "<Top>t<Kept k=\"v\">x</Kept>u</Top>"));
    const XMLReference top = HostXML::GetRootElement(doc);
    ASSERT_TRUE(WriteFileText(File("part.xml"), c.xml));
    ASSERT_EQ(kSuccess, HostXML::ImportXMLFileInto(top, IDFile(File("part.xml"))));
    EXPECT_EQ(c.dump, Dump(Child(top, 1)));
    EXPECT_EQ(std::string("Top[]{\"t\"Kept[k=v]{\"x\"}\"u\"") + c.dump + "\"\"}", Dump(top));
    EXPECT_EQ(c.elements + 2, HostXML::CountElements(doc));
}

INSTANTIATE_TEST_SUITE_P(Inputs, XMLStoreCaseTest, ::testing::ValuesIn(kStoreCases), CaseNameOf<&StoreCase::label>());

class XMLStoreEditTest : public DocumentTest {};

// Edits of imported elements whose lists were made at their size: each
// list moves when it grows, and the elements around keep their answers.
TEST_F(XMLStoreEditTest, EditsOfImportedElementsKeepEveryAnswer) {
    UIDRef doc = NewDoc();
    ASSERT_EQ(kSuccess, HostXML::ImportXMLString(doc, "<A p=\"1\">a<B q=\"2\">b</B>c<C/>d</A>"));
    const XMLReference a = HostXML::GetRootElement(doc);
    const XMLReference b = Child(a, 0), c = Child(a, 1);
    InterfacePtr<IIDXMLElement> ea(a.Instantiate()), eb(b.Instantiate()), ec(c.Instantiate());
    // children added to two imported elements in turn
    for (int i = 0; i < 5; ++i) {
        ea->AddChild(W("X"));
        eb->AddChild(W("Y"));
    }
    ea->SetTextPiece(3, W("e"));
    EXPECT_EQ(
        "A[p=1]{\"a\"B[q=2]{\"b\"Y[]{\"\"}\"\"Y[]{\"\"}\"\"Y[]{\"\"}\"\"Y[]{\"\"}\"\"Y[]{\"\"}\"\"}\"c\"C[]{\"\"}"
        "\"d\"X[]{\"\"}\"e\"X[]{\"\"}\"\"X[]{\"\"}\"\"X[]{\"\"}\"\"X[]{\"\"}\"\"}",
        Dump(a));
    // attributes added, replaced and removed on imported elements
    eb->SetAttribute(W("r"), W("3"));
    eb->SetAttribute(W("q"), W("4"));
    ea->RemoveAttribute(W("p"));
    ea->RemoveAttribute(W("none"));
    ec->SetAttribute(W("s"), W(""));
    EXPECT_EQ(W("4"), eb->GetAttributeValue(W("q")));
    EXPECT_EQ(W("r"), eb->GetAttributeNameAt(1));
    EXPECT_FALSE(ea->HasAttribute(W("p")));
    EXPECT_EQ(0, ea->GetAttributeCount());
    EXPECT_TRUE(ec->HasAttribute(W("s")));
    // a removal joins the pieces around the child and forgets what is below it
    const XMLReference firstY = Child(b, 0);
    EXPECT_TRUE(ea->RemoveChild(b));
    EXPECT_FALSE(firstY.IsValid());
    EXPECT_EQ("A[]{\"ac\"C[s=]{\"\"}\"d\"X[]{\"\"}\"e\"X[]{\"\"}\"\"X[]{\"\"}\"\"X[]{\"\"}\"\"X[]{\"\"}\"\"}", Dump(a));
    EXPECT_EQ("acde", Content(a));
    // a child added after a removal has an empty piece after it
    ea->AddChild(W("Z"));
    EXPECT_EQ(W(""), ea->GetTextPiece(ea->GetChildCount()));
    EXPECT_EQ(8, HostXML::CountElements(doc));
    ec->SetTag(W("CC"));
    EXPECT_EQ("<A>ac<CC s=\"\"/>d<X/>e<X/><X/><X/><X/><Z/></A>", HostXML::ExportXMLString(a));
    const std::string edited = Dump(a);
    UIDRef again = SaveAndReopen(doc, "edited.indd");
    EXPECT_EQ(edited, Dump(HostXML::GetRootElement(again)));
}

// Most elements of a large structure removed: those left keep their
// references, their order and their text, and new ones follow them.
TEST_F(XMLStoreEditTest, ManyRemovalsKeepTheRest) {
    UIDRef doc = NewDoc();
    std::string xml = "<L>";
    for (int i = 0; i < 3000; ++i) xml += "<I n=\"" + std::to_string(i) + "\">" + std::to_string(i) + "</I>";
    ASSERT_EQ(kSuccess, HostXML::ImportXMLString(doc, xml + "</L>"));
    const XMLReference list = HostXML::GetRootElement(doc);
    InterfacePtr<IIDXMLElement> e(list.Instantiate());
    std::vector<XMLReference> kept;
    for (int i = 0; i < 3000; ++i)
        if (i % 10 == 0) kept.push_back(e->GetNthChild(i));
    for (int i = 2999; i >= 0; --i)
        if (i % 10 != 0) ASSERT_TRUE(e->RemoveChild(e->GetNthChild(i)));
    ASSERT_EQ(300, e->GetChildCount());
    EXPECT_EQ(301, HostXML::CountElements(doc));
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(kept[i], e->GetNthChild(i));
        EXPECT_EQ(std::to_string(i * 10), Content(kept[i]));
        EXPECT_EQ(W(std::to_string(i * 10).c_str()),
                  InterfacePtr<IIDXMLElement>(kept[i].Instantiate())->GetAttributeValue(W("n")));
    }
    const XMLReference added = e->AddChild(W("New"));
    EXPECT_TRUE(kept.back() < added);
    EXPECT_EQ(300, e->FindChild(added));
    const std::string left = Dump(list);
    UIDRef again = SaveAndReopen(doc, "removed.indd");
    EXPECT_EQ(left, Dump(HostXML::GetRootElement(again)));
}
// Values and pieces replaced over and over, and elements added and removed
// in turn: the store makes itself again of what is live along the way, and
// every answer stays as the last edit left it.
TEST_F(XMLStoreEditTest, RepeatedEditsKeepTheLastAnswers) {
    UIDRef doc = NewDoc();
    ASSERT_EQ(kSuccess, HostXML::ImportXMLString(doc, "<A k=\"v\">a<B n=\"1\">b</B>c<C/>d</A>"));
    const XMLReference a = HostXML::GetRootElement(doc);
    const XMLReference b = Child(a, 0), c = Child(a, 1);
    InterfacePtr<IIDXMLElement> ea(a.Instantiate()), eb(b.Instantiate());
    const std::string block(4096, 'x');
    for (int i = 0; i < 1500; ++i) {
        const std::string value = std::to_string(i) + block;
        eb->SetAttribute(W("n"), W(value.c_str()));
        ea->SetTextPiece(1, W(value.c_str()));
        const XMLReference temporary = ea->AddChild(W("T"));
        InterfacePtr<IIDXMLElement>(temporary.Instantiate())->SetAttribute(W("i"), W(std::to_string(i).c_str()));
        ASSERT_TRUE(ea->RemoveChild(temporary));
    }
    const std::string last = "1499" + block;
    EXPECT_EQ(W(last.c_str()), eb->GetAttributeValue(W("n")));
    EXPECT_EQ(W(last.c_str()), ea->GetTextPiece(1));
    EXPECT_EQ(W("v"), ea->GetAttributeValue(W("k")));
    EXPECT_EQ(c, ea->GetNthChild(1));
    EXPECT_EQ(W("d"), ea->GetTextPiece(2));
    EXPECT_EQ("b", Content(b));
    EXPECT_EQ(3, HostXML::CountElements(doc));
    EXPECT_EQ("<A k=\"v\">a<B n=\"" + last + "\">b</B>" + last + "<C/>d</A>", HostXML::ExportXMLString(a));
}
}  // namespace
