// The store of the XML structure: what an imported file answers through
// the element interface, the same after a save and reopen and after an
// import below an element, and after edits that move an element's lists.
// Any text imports as the general XML reader reads it, plain or not.
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "AllocationCount.h"
#include "CaseName.h"
#include "DocFileIO.h"
#include "DocFilePatch.h"
#include "DocStore.h"
#include "DocumentTestSupport.h"
#include "UnreadableFiles.h"
#include "XMLElementIDs.h"
#include "XMLElementTag.h"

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

// What an imported element costs beside the bytes of its texts: resource
// lists of many small elements, read plain and by the general reader (a
// DOCTYPE takes that way). Its record and its place among its parent's
// children; lists, text pieces and attributes only where it has them.
struct CostCase {
    const char* label;
    const char* prolog;
    double bytesPerElement;  // at most, over the text bytes
};

const CostCase kCostCases[] = {
    {"plain", "", 34},
    {"general reader", "<!DOCTYPE Colors>", 34},
};

class XMLStoreCostTest : public DocumentTest, public ::testing::WithParamInterface<CostCase> {};

TEST_P(XMLStoreCostTest, AnElementCostsLittleBesideItsText) {
    if (HeapInUse() < 0) GTEST_SKIP() << "the heap in use is counted in sanitizer builds only";
    const CostCase& c = GetParam();
    std::string xml = std::string(c.prolog) + "<Colors>";
    const int swatches = 20000;
    size_t textBytes = 0;
    for (int i = 0; i < swatches; ++i) {
        const std::string n = std::to_string(i);
        xml += "<Swatch Name='RGB " + n + "'><Mode>RGB</Mode><Red>" + n +
               "</Red><Green>10</Green><Blue>200</Blue></Swatch>";
        textBytes += 4 + n.size() + 3 + n.size() + 2 + 3;
    }
    xml += "</Colors>";
    const int32 elements = 1 + 5 * swatches;
    UIDRef doc = NewDoc();
    const long long before = HeapInUse();
    ASSERT_EQ(kSuccess, HostXML::ImportXMLString(doc, xml));
    const long long grown = HeapInUse() - before;
    ASSERT_EQ(elements, HostXML::CountElements(doc));
    const double perElement = static_cast<double>(grown - static_cast<long long>(textBytes)) / elements;
    EXPECT_LE(perElement, c.bytesPerElement);
    InterfacePtr<IIDXMLElement> last(Child(Child(HostXML::GetRootElement(doc), swatches - 1), 1).Instantiate());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->GetTextContent(), W(std::to_string(swatches - 1).c_str()));
}

INSTANTIATE_TEST_SUITE_P(Forms, XMLStoreCostTest, ::testing::ValuesIn(kCostCases), CaseNameOf<&CostCase::label>());

// What the structure of the root alone holds on the heap, new or read
// from its file: its record and its root, in two blocks; the lists,
// texts and look-ups it has no use for take no room.
struct RootOnlyCase {
    const char* label;
    bool reopened;
};

const RootOnlyCase kRootOnlyCases[] = {
    {"new", false},
    {"reopened", true},
};

class XMLRootOnlyTest : public DocumentTest, public ::testing::WithParamInterface<RootOnlyCase> {};

TEST_P(XMLRootOnlyTest, HoldsItsRecordAndItsRootAlone) {
    if (HeapInUse() < 0 || AllocationsMade() < 0) GTEST_SKIP() << "the heap is counted in sanitizer builds only";
    // 176 (24 of them its line marks); 248 with its lists in vectors and its rarely used members in the record
    const long long kRootOnlyBytes = 184;
    const long long kRootOnlyBlocks = 2;
    UIDRef doc = NewDoc();
    if (GetParam().reopened) doc = SaveAndReopen(doc, "root.indd");
    docmodel::Doc* d = docmodel::FindDoc(doc);
    ASSERT_TRUE(d);
    ASSERT_EQ(1, HostXML::CountElements(doc));
    const long long held = HeapInUse();
    d->xml.reset();
    EXPECT_LE(held - HeapInUse(), kRootOnlyBytes);
    const long long before = AllocationsMade();
    docmodel::InitXMLStructure(d);
    EXPECT_LE(AllocationsMade() - before, kRootOnlyBlocks);
    InterfacePtr<IIDXMLElement> root(HostXML::GetRootElement(doc).Instantiate());
    ASSERT_TRUE(root);
    EXPECT_EQ(W("Root"), root->GetTagString());
}

INSTANTIATE_TEST_SUITE_P(Documents, XMLRootOnlyTest, ::testing::ValuesIn(kRootOnlyCases),
                         CaseNameOf<&RootOnlyCase::label>());

// Documents whose structures are the root alone, saved one after another:
// each file holds its own root's tag and IDs, though a structure of the
// root alone writes the text it wrote before when nothing it depends on
// changed.
struct RootOnlySave {
    const char* label;
    const char* tag;  // nil: the root's own ("Root")
    bool grownAndCut;  // a child added and removed, the document reopened
};

const RootOnlySave kRootOnlySaves[] = {
    {"new", nil, false},
    {"another new", nil, false},
    {"retagged", "Story", false},
    {"new after the retagged", nil, false},
    {"grown and cut", nil, true},
    {"grown and cut again", nil, true},
    {"new at last", nil, false},
};

TEST_F(DocumentTest, StructuresOfTheRootAloneWriteTheirOwnMembers) {
    std::string firstNew;  // the member "xml" of the first new document
    int saved = 0;
    for (const RootOnlySave& step : kRootOnlySaves) {
        SCOPED_TRACE(step.label);
        UIDRef doc = NewDoc();
        const XMLReference root = HostXML::GetRootElement(doc);
        if (step.tag) {
            InterfacePtr<IIDXMLElement> e(root.Instantiate());
            ASSERT_TRUE(e);
            e->SetTag(W(step.tag));
        }
        if (step.grownAndCut) {
            InterfacePtr<IIDXMLElement> e(root.Instantiate());
            ASSERT_TRUE(e);
            ASSERT_TRUE(e->RemoveChild(e->AddChild(W("Gone"))));
            doc = SaveAndReopen(doc, "cut" + std::to_string(saved) + ".indd");
        }
        const std::string path = File("root" + std::to_string(saved++) + ".indd");
        ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(doc, IDFile(path)));
        const std::string text = ReadFileText(path);
        const size_t at = text.find("\"xml\":");
        ASSERT_NE(std::string::npos, at);
        const std::string member = text.substr(at);
        const nlohmann::json xml = nlohmann::json::parse(text).at("xml");
        ASSERT_EQ(1u, xml.at("nodes").size());
        EXPECT_EQ(step.tag ? step.tag : "Root", xml.at("nodes")[0].value("tag", ""));
        // the removed child's ID stays handed out
        const uint32 next = xml.at("next").get<uint32>();
        EXPECT_EQ(xml.at("root").get<uint32>() + (step.grownAndCut ? 2u : 1u), next);
        if (!step.tag && !step.grownAndCut) {
            if (firstNew.empty()) firstNew = member;
            EXPECT_EQ(firstNew, member);
        }
        const UIDRef again = SaveAndReopen(doc, "again" + std::to_string(saved) + ".indd");
        EXPECT_EQ(std::string(step.tag ? step.tag : "Root") + "[]{\"\"}", Dump(HostXML::GetRootElement(again)));
        InterfacePtr<IIDXMLElement> top(HostXML::GetRootElement(again).Instantiate());
        ASSERT_TRUE(top);
        EXPECT_EQ(next, top->AddChild(W("New")).GetID());
    }
}

// The names of a small structure cost about their text; a structure of
// many names finds each as well, made, edited, saved and read again.
TEST_F(DocumentTest, AStructuresNamesAreHeldOnceInOneText) {
    const std::string small =
        "<Document Name='Doc1' QuorvaneID='1' DocFilename='d1.indd' PageWidth='210' PageHeight='297'><Pages><Page "
        "Number='1'><TextFrame X='50' Y='50' Width='80' Height='40'><Text>Text of document "
        "1</Text></TextFrame></Page></Pages></Document>";
    if (HeapInUse() >= 0) {
        // 659; 726 with the names in the structure's record; 1,080 with the names held as UTF-32,
        // 2,600 with each held twice
        const double kSmallStructureBytes = 700;
        const int documents = 10;
        std::vector<UIDRef> made;
        for (int i = 0; i < documents; ++i) made.push_back(NewDoc());
        const long long before = HeapInUse();
        for (const UIDRef& d : made) ASSERT_EQ(kSuccess, HostXML::ImportXMLString(d, small));
        const double perDocument = static_cast<double>(HeapInUse() - before) / documents;
        EXPECT_LE(perDocument, kSmallStructureBytes);
    }
    std::string many = "<R>", expected = "R[]{\"\"";
    const int names = 80;
    for (int i = 0; i < names; ++i) {
        const std::string n = std::to_string(i);
        many += "<t" + n + " a" + n + "='" + n + "' a" + std::to_string(names - 1 - i) + "='x'/>";
        expected += "t" + n + "[a" + n + "=" + n + ",a" + std::to_string(names - 1 - i) + "=x]{\"\"}\"\"";
    }
    many += "</R>";
    expected += "}";
    UIDRef doc = NewDoc();
    ASSERT_EQ(kSuccess, HostXML::ImportXMLString(doc, many));
    const XMLReference top = HostXML::GetRootElement(doc);
    EXPECT_EQ(expected, Dump(top));
    InterfacePtr<IIDXMLElement> last(Child(top, names - 1).Instantiate());
    ASSERT_TRUE(last);
    last->SetTag(W("t3"));
    last->SetAttribute(W("new"), W("y"));
    EXPECT_EQ(W("y"), last->GetAttributeValue(W("new")));
    EXPECT_EQ(W("79"), last->GetAttributeValue(W("a79")));
    const UIDRef again = SaveAndReopen(doc, "names.indd");
    InterfacePtr<IIDXMLElement> read(Child(HostXML::GetRootElement(again), names - 1).Instantiate());
    ASSERT_TRUE(read);
    EXPECT_EQ(W("t3"), read->GetTagString());
    EXPECT_EQ(W("y"), read->GetAttributeValue(W("new")));
    EXPECT_EQ(W("x"), InterfacePtr<IIDXMLElement>(Child(HostXML::GetRootElement(again), 0).Instantiate())
                          ->GetAttributeValue(W("a79")));
}

// Saved documents of the same element and attribute names hold them once
// between them; a name one of them takes afterwards is its own alone, and
// each keeps its structure through its file.
TEST_F(DocumentTest, SavedStructuresOfTheSameNamesShareThemAndChangeAlone) {
    const std::string xml = "<Document Name='D'><Page Number='1'/><TextFrame X='50'>text</TextFrame></Document>";
    std::vector<UIDRef> docs;
    for (int i = 0; i < 3; ++i) {
        const UIDRef d = NewDoc();
        ASSERT_EQ(kSuccess, HostXML::ImportXMLString(d, xml));
        ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(d, IDFile(File("same" + std::to_string(i) + ".indd"))));
        docs.push_back(d);
    }
    const std::string saved = Dump(HostXML::GetRootElement(docs[1]));
    EXPECT_EQ(saved, Dump(HostXML::GetRootElement(docs[0])));
    InterfacePtr<IIDXMLElement> page(Child(HostXML::GetRootElement(docs[0]), 0).Instantiate());
    ASSERT_TRUE(page);
    page->SetTag(W("Sheet"));
    page->SetAttribute(W("Side"), W("left"));
    EXPECT_EQ(W("Sheet"), page->GetTagString());
    EXPECT_EQ(W("left"), page->GetAttributeValue(W("Side")));
    EXPECT_EQ(W("1"), page->GetAttributeValue(W("Number")));
    const std::string changed = Dump(HostXML::GetRootElement(docs[0]));
    EXPECT_NE(saved, changed);
    for (size_t i = 1; i < docs.size(); ++i) {
        EXPECT_EQ(saved, Dump(HostXML::GetRootElement(docs[i]))) << i;
        EXPECT_FALSE(HostXML::HasTag(Child(HostXML::GetRootElement(docs[i]), 0), WideString("Sheet"))) << i;
    }
    // the changed one saved again shares nothing it no longer has
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocument(docs[0]));
    EXPECT_EQ(changed, Dump(HostXML::GetRootElement(docs[0])));
    EXPECT_EQ(changed, Dump(HostXML::GetRootElement(SaveAndReopen(docs[0], "changed.indd"))));
    EXPECT_EQ(saved, Dump(HostXML::GetRootElement(SaveAndReopen(docs[2], "kept.indd"))));
}

// Saved documents of as many different names as the case gives (two of
// each, sharing them): a document that takes a name changes its own names
// only, whether its names are still kept for sharing or (beyond the few
// kept) held by the two alone; a document closed leaves the names of the
// one it shared them with as they were; a new document's names (the
// root's) stay those of every new one.
struct SharedNamesCase {
    const char* name;
    int sets;  // documents of different names, two of each
};
const SharedNamesCase kSharedNames[] = {
    {"OneSet", 1},
    {"AsManyAsKept", 4},
    {"OneMoreThanKept", 5},
    {"TwiceAsManyAsKept", 8},
};

class XMLSharedNamesTest : public DocumentTest, public ::testing::WithParamInterface<SharedNamesCase> {};

TEST_P(XMLSharedNamesTest, EachDocumentChangesOnlyItsOwn) {
    const int sets = GetParam().sets;
    std::vector<UIDRef> firsts, seconds;
    std::vector<std::string> saved;
    for (int set = 0; set < sets; ++set) {
        const std::string tag = "Frame" + std::to_string(set);
        const std::string xml = "<Document Name='D'><" + tag + " X='1'>text</" + tag + "></Document>";
        for (std::vector<UIDRef>* docs : {&firsts, &seconds}) {
            const UIDRef d = NewDoc();
            ASSERT_EQ(kSuccess, HostXML::ImportXMLString(d, xml));
            const std::string file = "names" + std::to_string(set) + "-" + std::to_string(docs->size()) +
                                     (docs == &firsts ? "a" : "b") + ".indd";
            ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(d, IDFile(File(file))));
            docs->push_back(d);
        }
        saved.push_back(Dump(HostXML::GetRootElement(firsts.back())));
        EXPECT_EQ(saved.back(), Dump(HostXML::GetRootElement(seconds.back())));
    }
    // the first of every odd set goes; the second of every even set takes a
    // new name and an attribute, its first staying open beside it
    for (int set = 1; set < sets; set += 2) HostDocuments::CloseDocument(firsts[static_cast<size_t>(set)]);
    for (int set = 0; set < sets; ++set) {
        if (set % 2) continue;
        InterfacePtr<IIDXMLElement> frame(Child(HostXML::GetRootElement(seconds[static_cast<size_t>(set)]), 0).Instantiate());
        ASSERT_TRUE(frame);
        frame->SetTag(W("Changed"));
        frame->SetAttribute(W("Y"), W("2"));
        EXPECT_EQ(W("Changed"), frame->GetTagString());
        EXPECT_EQ(W("1"), frame->GetAttributeValue(W("X")));
    }
    for (int set = 0; set < sets; ++set) {
        const UIDRef d = seconds[static_cast<size_t>(set)];
        const std::string now = Dump(HostXML::GetRootElement(d));
        if (set % 2) {
            EXPECT_EQ(saved[static_cast<size_t>(set)], now) << set;
        } else {
            EXPECT_NE(saved[static_cast<size_t>(set)], now) << set;
            EXPECT_TRUE(HostXML::HasTag(Child(HostXML::GetRootElement(d), 0), WideString("Changed"))) << set;
            EXPECT_EQ(saved[static_cast<size_t>(set)], Dump(HostXML::GetRootElement(firsts[static_cast<size_t>(set)])))
                << set;
        }
        EXPECT_EQ(now, Dump(HostXML::GetRootElement(SaveAndReopen(d, "again" + std::to_string(set) + ".indd"))))
            << set;
    }
    // a new document holds the root's name alone, whatever the others took
    const UIDRef fresh = NewDoc();
    EXPECT_EQ("Root[]{\"\"}", Dump(HostXML::GetRootElement(fresh)));
    InterfacePtr<IIDXMLElement> root(HostXML::GetRootElement(fresh).Instantiate());
    ASSERT_TRUE(root);
    root->AddChild(W("Own"));
    EXPECT_EQ("Root[]{\"\"}", Dump(HostXML::GetRootElement(NewDoc())));
}

INSTANTIATE_TEST_SUITE_P(Sets, XMLSharedNamesTest, ::testing::ValuesIn(kSharedNames),
                         CaseNameOf<&SharedNamesCase::name>());

// A builder reads an element many times: the element objects are made
// again from those released, and a tag is compared where it is held.
// IDs passed over are never given, in the open document or once it is
// saved and reopened; a refused skip hands out nothing.
TEST_F(DocumentTest, ElementIDsPassedOverAreNeverGiven) {
    UIDRef doc = NewDoc();
    const XMLReference root = HostXML::GetRootElement(doc);
    InterfacePtr<IIDXMLElement> e(root.Instantiate());
    ASSERT_TRUE(e);
    const XMLReference a = e->AddChild(W("a"));
    ASSERT_EQ(kSuccess, HostXML::SkipElementIDs(doc, 3));
    const XMLReference b = e->AddChild(W("b"));
    EXPECT_EQ(a.GetID() + 4, b.GetID());
    ASSERT_EQ(kSuccess, HostXML::SkipElementIDs(doc, 0));
    EXPECT_NE(kSuccess, HostXML::SkipElementIDs(UIDRef::gNull, 1));
    EXPECT_NE(kSuccess, HostXML::SkipElementIDs(UIDRef(doc.GetDataBase(), UID(999999)), 1)) << "not the document";
    EXPECT_NE(kSuccess, HostXML::SkipElementIDs(doc, 0xFFFFFFFFu - b.GetID()));
    const XMLReference c = InterfacePtr<IIDXMLElement>(b.Instantiate())->AddChild(W("c"));
    EXPECT_EQ(b.GetID() + 1, c.GetID());
    const std::string dumped = Dump(root);
    EXPECT_EQ("Root[]{\"\"a[]{\"\"}\"\"b[]{\"\"c[]{\"\"}\"\"}\"\"}", dumped);
    ASSERT_EQ(kSuccess, HostXML::SkipElementIDs(doc, 5));

    const UIDRef again = SaveAndReopen(doc, "skipped.indd");
    const XMLReference reopened = HostXML::GetRootElement(again);
    EXPECT_EQ(dumped, Dump(reopened));
    EXPECT_EQ(b.GetID(), Child(reopened, 1).GetID());
    EXPECT_EQ(c.GetID(), Child(Child(reopened, 1), 0).GetID());
    InterfacePtr<IIDXMLElement> r(reopened.Instantiate());
    ASSERT_TRUE(r);
    EXPECT_EQ(c.GetID() + 6, r->AddChild(W("d")).GetID());
}

TEST_F(DocumentTest, ReadingAnElementAgainAndAgainAllocatesLittle) {
    if (AllocationsMade() < 0) GTEST_SKIP() << "allocations are counted in sanitizer builds only";
    UIDRef doc = NewDoc();
    ASSERT_EQ(kSuccess, HostXML::ImportXMLString(doc, "<Document Name='D'><TextFrame X='50'/><Page/></Document>"));
    const XMLReference frame = Child(HostXML::GetRootElement(doc), 0), page = Child(HostXML::GetRootElement(doc), 1);
    const WideString frameTag("TextFrame"), pageTag("Page");
    const int reads = 1000;
    const long long before = AllocationsMade();
    for (int i = 0; i < reads; ++i) {
        InterfacePtr<IIDXMLElement> e(frame.Instantiate()), other(page.Instantiate());
        ASSERT_TRUE(e && other);
        ASSERT_EQ(1, e->GetAttributeCount());
        ASSERT_EQ(0, other->GetAttributeCount());
        ASSERT_TRUE(HostXML::HasTag(frame, frameTag) && HostXML::HasTag(page, pageTag));
        ASSERT_FALSE(HostXML::HasTag(frame, pageTag) || HostXML::HasTag(page, frameTag));
    }
    EXPECT_LE(AllocationsMade() - before, reads / 10);
    // an element object made again answers for its own element only
    InterfacePtr<IIDXMLElement> again(page.Instantiate());
    ASSERT_TRUE(again);
    EXPECT_EQ(W("Page"), again->GetTagString());
    EXPECT_EQ(kInvalidXMLReference, again->GetNthChild(0));
    HostDocuments::CloseDocument(doc);
    EXPECT_FALSE(HostXML::HasTag(page, pageTag));
    EXPECT_EQ(nil, page.Instantiate());
}

// A tag or an attribute name asked for is found only when it is the very
// name, whatever character it first differs in, ASCII or not.
struct NameQuery {
    const char* label;
    std::u32string name;
    bool isTag;
    const char* value;  // of the attribute of that name; nullptr: none
};

const NameQuery kNameQueries[] = {
    {"the tag", U"Name", true, "1"},
    {"a prefix", U"Nam", false, "2"},
    {"one character more", U"Names", false, "3"},
    {"another first character", U"xame", false, nullptr},
    {"the first letter's other case", U"name", false, nullptr},
    {"another last character", U"Namf", false, nullptr},
    {"a name beyond ASCII", U"\u00e9t\u00e9", false, "4"},
    {"another character beyond ASCII first", U"\u00e8t\u00e9", false, nullptr},
    {"ASCII where the name is beyond it", U"et\u00e9", false, nullptr},
    {"beyond ASCII later on", U"N\u00e9", false, "5"},
    {"the same letters, the last beyond ASCII", U"Ne", false, nullptr},
    {"a character beyond the first plane", U"\U0001F600", false, "6"},
    {"nothing", U"", false, nullptr},
};

class XMLNameQueryTest : public DocumentTest, public ::testing::WithParamInterface<NameQuery> {};

TEST_P(XMLNameQueryTest, ATagOrAttributeIsFoundByItsVeryName) {
    const NameQuery& q = GetParam();
    UIDRef doc = NewDoc();
    ASSERT_EQ(kSuccess, HostXML::ImportXMLString(doc, "<Name Name=\"1\" Nam=\"2\" Names=\"3\" \xC3\xA9t\xC3\xA9=\"4\" "
                                                      "N\xC3\xA9=\"5\" \xF0\x9F\x98\x80=\"6\"/>"));
    const XMLReference top = HostXML::GetRootElement(doc);
    const WideString name(q.name);
    EXPECT_EQ(q.isTag, static_cast<bool>(HostXML::HasTag(top, name)));
    InterfacePtr<IIDXMLElement> e(top.Instantiate());
    ASSERT_TRUE(e);
    EXPECT_EQ(q.value != nullptr, static_cast<bool>(e->HasAttribute(name)));
    EXPECT_EQ(WideString(q.value ? q.value : ""), e->GetAttributeValue(name));
    HostDocuments::CloseDocument(doc);
}

INSTANTIATE_TEST_SUITE_P(Names, XMLNameQueryTest, ::testing::ValuesIn(kNameQueries), CaseNameOf<&NameQuery::label>());

// A structure's members written straight into the text of its object
// read as those written one by one through the writer, whatever the
// elements hold.
struct WrittenStructureCase {
    const char* label;
    const char* xml;
};

const WrittenStructureCase kWrittenStructures[] = {
    {"one element", "<A/>"},
    {"attributes and text", "<A x=\"1\" y=\"\">a<B z='q&quot;\\'>b</B>c</A>"},
    {"long names and values",
     "<AVeryLongElementNameThatFillsARun AnAttributeNameLongerThanThirtyTwoBytes=\"a value of some length\">"
     "<AnotherLongElementNameHere/></AVeryLongElementNameThatFillsARun>"},
    {"deep nesting", "<A><B><C><D><E>x</E></D></C></B><F/><G><H/></G></A>"},
    {"many children", "<S><W N=\"1\"/><W N=\"2\"/><W N=\"3\"/><W N=\"4\"/><W N=\"5\"/><W N=\"6\"/></S>"},
    {"characters beyond ASCII and controls", "<\xC3\x84 \xC3\xB6=\"\xC3\xBC&#9;\">\xC3\xA9&#x1;</\xC3\x84>"},
};

class XMLWrittenStructureTest : public DocumentTest, public ::testing::WithParamInterface<WrittenStructureCase> {};

TEST_P(XMLWrittenStructureTest, MembersWrittenIntoTheTextReadAsThoseWrittenOneByOne) {
    const WrittenStructureCase& c = GetParam();
    UIDRef doc = NewDoc();
    ASSERT_EQ(kSuccess, HostXML::ImportXMLString(doc, c.xml));
    docmodel::Doc* d = docmodel::FindDoc(doc);
    ASSERT_TRUE(d);
    hostfile::JSONText empty;
    ASSERT_TRUE(empty.Parse("{}"));
    std::string direct, oneByOne;
    {
        docmodel::JSONPatchWriter w(&direct, empty.GetRoot());
        w.TakeAsIs();
        w.BeginObject(true);
        ASSERT_TRUE(w.GetAsIsText());
        ASSERT_TRUE(docmodel::WriteXMLStructureNodes(d, w));
        w.EndObject();
    }
    {
        docmodel::JSONPatchWriter w(&oneByOne, empty.GetRoot());
        w.BeginObject();
        ASSERT_FALSE(w.GetAsIsText());
        ASSERT_TRUE(docmodel::WriteXMLStructureNodes(d, w));
        w.EndObject();
    }
    const nlohmann::json written = nlohmann::json::parse(direct, nullptr, false);
    ASSERT_FALSE(written.is_discarded()) << direct;
    EXPECT_EQ(nlohmann::json::parse(oneByOne, nullptr, false), written) << direct << "\n" << oneByOne;
    EXPECT_EQ(static_cast<size_t>(HostXML::CountElements(doc)), written["nodes"].size()) << direct;
    HostDocuments::CloseDocument(doc);
}

INSTANTIATE_TEST_SUITE_P(Structures, XMLWrittenStructureTest, ::testing::ValuesIn(kWrittenStructures),
                         CaseNameOf<&WrittenStructureCase::label>());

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
        if (i % 10 != 0) {
            ASSERT_TRUE(e->RemoveChild(e->GetNthChild(i)));
        }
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

// Imported elements without text get their pieces with the first text
// set, wherever their lists then stand, and keep them as the lists grow.
TEST_F(XMLStoreEditTest, TextSetOnElementsWithoutTextKeepsEveryAnswer) {
    UIDRef doc = NewDoc();
    ASSERT_EQ(kSuccess, HostXML::ImportXMLString(doc, "<A><B/><C/></A>"));
    const XMLReference a = HostXML::GetRootElement(doc);
    const XMLReference b = Child(a, 0), c = Child(a, 1);
    InterfacePtr<IIDXMLElement> ea(a.Instantiate()), eb(b.Instantiate());
    for (int i = 0; i < 3; ++i) {
        ea->AddChild(W("X"));
        eb->AddChild(W("Y"));
    }
    ea->SetTextPiece(4, W("t"));
    eb->SetTextPiece(0, W(""));
    eb->SetTextPiece(3, W("y"));
    for (int i = 0; i < 5; ++i) ea->AddChild(W("X"));
    EXPECT_TRUE(ea->RemoveChild(c));
    EXPECT_EQ("<A><B><Y/><Y/><Y/>y</B><X/><X/>t<X/><X/><X/><X/><X/><X/></A>", HostXML::ExportXMLString(a));
    EXPECT_EQ("yt", Content(a));
    EXPECT_EQ(W(""), eb->GetTextPiece(0));
    const std::string edited = Dump(a);
    UIDRef again = SaveAndReopen(doc, "edited.indd");
    EXPECT_EQ(edited, Dump(HostXML::GetRootElement(again)));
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

// A structure built or read whole holds its lists in one block: edits
// grow one list out of it after another (attributes, text, then elements,
// which move the rest along), and every answer stays, saved and read again.
struct WholeCase {
    const char* label;
    const char* prolog;  // a DOCTYPE takes the general reader's way
    bool reopened;
};

const WholeCase kWholeCases[] = {
    {"imported plain", "", false},
    {"imported by the general reader", "<!DOCTYPE A>", false},
    {"read from its file", "", true},
};

class XMLWholeStructureTest : public DocumentTest, public ::testing::WithParamInterface<WholeCase> {};

TEST_P(XMLWholeStructureTest, EditsMoveItsListsOutOneByOne) {
    const WholeCase& w = GetParam();
    UIDRef doc = NewDoc();
    ASSERT_EQ(kSuccess, HostXML::ImportXMLString(doc, std::string(w.prolog) + "<A p=\"1\">a<B q=\"2\">b</B>c<C/>d</A>"));
    if (w.reopened) doc = SaveAndReopen(doc, "whole.indd");
    const XMLReference a = HostXML::GetRootElement(doc);
    const XMLReference b = Child(a, 0), c = Child(a, 1);
    InterfacePtr<IIDXMLElement> ea(a.Instantiate()), eb(b.Instantiate()), ec(c.Instantiate());
    ASSERT_TRUE(ea && eb && ec);
    ec->SetAttribute(W("s"), W("3"));
    EXPECT_EQ("A[p=1]{\"a\"B[q=2]{\"b\"}\"c\"C[s=3]{\"\"}\"d\"}", Dump(a));
    ec->SetTextPiece(0, W("e"));
    EXPECT_EQ("A[p=1]{\"a\"B[q=2]{\"b\"}\"c\"C[s=3]{\"e\"}\"d\"}", Dump(a));
    for (int i = 0; i < 3; ++i) eb->AddChild(W("Y"));
    ea->AddChild(W("X"));
    EXPECT_EQ(W("2"), eb->GetAttributeValue(W("q")));
    EXPECT_EQ(W("1"), ea->GetAttributeValue(W("p")));
    EXPECT_EQ("<A p=\"1\">a<B q=\"2\">b<Y/><Y/><Y/></B>c<C s=\"3\">e</C>d<X/></A>", HostXML::ExportXMLString(a));
    EXPECT_EQ("abced", Content(a));
    EXPECT_EQ(7, HostXML::CountElements(doc));
    const std::string edited = Dump(a);
    UIDRef again = SaveAndReopen(doc, "whole-edited.indd");
    const XMLReference readA = HostXML::GetRootElement(again);
    EXPECT_EQ(edited, Dump(readA));
    // the structure read back grows as well
    InterfacePtr<IIDXMLElement> ra(readA.Instantiate());
    ASSERT_TRUE(ra);
    ra->AddChild(W("Z"));
    ra->SetAttribute(W("r"), W("4"));
    EXPECT_EQ("<A p=\"1\" r=\"4\">a<B q=\"2\">b<Y/><Y/><Y/></B>c<C s=\"3\">e</C>d<X/><Z/></A>",
              HostXML::ExportXMLString(readA));
}

INSTANTIATE_TEST_SUITE_P(Structures, XMLWholeStructureTest, ::testing::ValuesIn(kWholeCases),
                         CaseNameOf<&WholeCase::label>());

// What an import of the text gives, as the general reader (pugixml, no
// DOCTYPE, entities as XML has them, blanks kept) reads it, dumped as Dump
// does (an attribute answers the value of the first of its name); "" when
// it refuses the text or its names and texts are no UTF-8 or nest deeper
// than 1,000 elements. `file`: read as a file is (its encoding found).
std::string GeneralReading(const std::string& text, bool file = false) {
    pugi::xml_document parsed;
    if (!parsed.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata,
                            file ? pugi::encoding_auto : pugi::encoding_utf8))
        return "";
    bool valid = true;
    auto utf8 = [&](const char* s) {
        std::u32string decoded;
        valid = valid && HostUnicode::DecodeUTF8(s, decoded);
        return std::string(s);
    };
    std::function<std::string(pugi::xml_node, int)> dump = [&](pugi::xml_node n, int depth) {
        if (depth > 1000) valid = false;
        if (!valid) return std::string();
        std::string out = utf8(n.name()) + "[";
        bool first = true;
        for (pugi::xml_attribute a : n.attributes()) {
            out += (first ? "" : ",") + utf8(a.name()) + "=" + utf8(n.attribute(a.name()).value());
            utf8(a.value());
            first = false;
        }
        out += "]{\"";
        for (pugi::xml_node c : n.children()) {
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
                out += utf8(c.value());
            else if (c.type() == pugi::node_element)
                out += "\"" + dump(c, depth + 1) + "\"";
        }
        return out + "\"}";
    };
    const std::string out = dump(parsed.document_element(), 1);
    return valid && parsed.document_element() ? out : "";
}

class XMLImportTest : public DocumentTest {
protected:
    // The text imported into a new document, its structure dumped; "" when
    // the import fails.
    std::string OurReading(const std::string& text) {
        UIDRef doc = NewDoc();
        const bool imported = HostXML::ImportXMLString(doc, text) == kSuccess;
        const std::string out = imported ? Dump(HostXML::GetRootElement(doc)) : "";
        HostDocuments::CloseDocument(doc);
        return out;
    }
    // The same text in a file, imported from it and below an element.
    void ExpectFileReadAsTheGeneralReader(const std::string& text) {
        const std::string expected = GeneralReading(text, true);
        const std::string path = File("import.xml");
        ASSERT_TRUE(WriteFileText(path, text));
        UIDRef doc = NewDoc();
        const bool imported = HostXML::ImportXMLFile(doc, IDFile(path)) == kSuccess;
        EXPECT_EQ(expected, imported ? Dump(HostXML::GetRootElement(doc)) : "") << text;
        HostDocuments::CloseDocument(doc);
        UIDRef other = NewDoc();
        ASSERT_EQ(kSuccess, HostXML::ImportXMLString(other, "<top/>"));
        const XMLReference top = HostXML::GetRootElement(other);
        const bool below = HostXML::ImportXMLFileInto(top, IDFile(path)) == kSuccess;
        EXPECT_EQ(expected.empty() ? "top[]{\"\"}" : "top[]{\"\"" + expected + "\"\"}", Dump(top)) << text;
        EXPECT_EQ(below, !expected.empty()) << text;
        HostDocuments::CloseDocument(other);
    }
};

// Texts on the edges of the plain forms: each imports as the general
// reader reads it, whether read straight or declined to it.
const char* const kTrickyTexts[] = {
    "<a/>",
    "<a></a>",
    "",
    " ",
    "x<a/>",
    "<a/>x",
    "<a/><b/>",
    "<a/>\n<!-- c -->\n<?p?>\n",
    "\xEF\xBB\xBF<a>bom</a>",
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>",
    "<?xml version='1.0' encoding='utf8'?><a/>",
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>",
    "<?xml version=\"1.0\" encoding=\"latin1\"?><a>\xE9</a>",
    "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>",
    "<?xml version=\"1.0\" encoding=?><a/>",
    "<?1?><a/>",
    ("<?"
     "?><a/>"),
    "<?><a/>",
    "<? p?><a/>",
    "<a><?1?></a>",
    "<a><?><b/>?></a>",
    "<a>x<?p ?>y</a>",
    "<!DOCTYPE a><a/>",
    "<!DOCTYPE a [<!ENTITY e \"v\">]><a>&e;</a>",
    "<a>&bogus;</a>",
    "<a>&amp;&lt;&gt;&quot;&apos;</a>",
    "<a>&amp</a>",
    "<a>&#65;&#x42;&#x20AC;&#233;&#x1F600;</a>",
    "<a>&#0;</a>",
    "<a>&#x0;</a>",
    "<a>&#xD800;</a>",
    "<a>&#x110000;</a>",
    "<a>&#99999999999;</a>",
    "<a>&#X41;</a>",
    "<a>&#x;</a>",
    "<a>&#;</a>",
    "<a>&#0065;</a>",
    "<a>&#x00000041;</a>",
    "<a b='&#65;&amp;&lt;'/>",
    "<a b='x&bogus;'/>",
    "<a b=\"1\" b=\"2\"/>",
    "<a b=\"1\"c=\"2\"/>",
    "<a b = \"1\"/>",
    "<a b=1/>",
    "<a b=\"<\"/>",
    "<a b=\">\"/>",
    "<a b=\"'\" c='\"'/>",
    "<a b=\"x\ty\nz\"/>",
    "<a b=\"x\r\ny\"/>",
    "<a b=\"x\ry\"/>",
    "<a b=\"unclosed/>",
    "<a\tb=\"1\"\n/>",
    "<a>x\r\ny\rz</a>",
    "<a>\t \n</a>",
    "<a> <b/> <c> </c> </a>",
    "<a>]]></a>",
    "<a>></a>",
    "<a><![CDATA[x<y>&amp;]]></a>",
    "<a><![CDATA[]]></a>",
    "<a>x<![CDATA[y]]>z<b/><![CDATA[\r\n]]></a>",
    "<a><![CDATA[unclosed</a>",
    "<![CDATA[x]]><a/>",
    "<a><!-- c --></a>",
    "<a><!----></a>",
    "<a><!---></a>",
    "<a><!-----></a>",
    "<a><!-- a -- b --></a>",
    "<a><!-- unclosed</a>",
    "<a><!- c --></a>",
    "<a><!X></a>",
    "<a></a >",
    "<a></b>",
    "<a></ab>",
    "<ab></a>",
    "<a>",
    "<a><b></a>",
    "</a>",
    "<1/>",
    "<a 1=\"x\"/>",
    "<:a _b=\"1\" c-d.e=\"2\" f:g=\"3\"/>",
    "<a-/>",
    "< a/>",
    "<a/ >",
    "<\xC3\xA9t \xC3\xA9=\"v\"/>",
    "<a\xC3\xA9/>",
    "<a>\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80</a>",
    "<a>\xFF</a>",
    "<a>\xC3</a>",
    "<a>\xC0\x80</a>",
    "<a>\xED\xA0\x80</a>",
    "<a>\xF4\x90\x80\x80</a>",
    "<a b=\"\xC3\"/>",
    "<a>\xC3<!---->\xA9</a>",
    "<a>\xC3<![CDATA[\xA9]]></a>",
    "<a><![CDATA[\xC3]]>\xA9</a>",
    "<a>\xE2\x82<?p?>\xAC</a>",
    "<a>\xC3<b/>\xA9</a>",
    "<a>\xC3&#65;</a>",
    "<a><!-- \xFF --><?p \xFF?></a>",
};

TEST_F(XMLImportTest, TrickyTextsImportAsTheGeneralReaderReadsThem) {
    for (const char* text : kTrickyTexts) {
        EXPECT_EQ(GeneralReading(text), OurReading(text)) << text;
        ExpectFileReadAsTheGeneralReader(text);
    }
    // NUL bytes within the text
    const std::string withNul[] = {std::string("<a><!-- \0 --></a>", 18),
                                   std::string("<a><?p \0?></a>", 15),
                                   std::string("<a/>\0", 5),
                                   std::string("<a>x\0y</a>", 11),
                                   std::string("<a b=\"\0\"/>", 10),
                                   std::string("<a><![CDATA[\0]]></a>", 21)};
    for (const std::string& text : withNul) {
        EXPECT_EQ(GeneralReading(text), OurReading(text)) << text;
        ExpectFileReadAsTheGeneralReader(text);
    }
}

TEST_F(XMLImportTest, SampleFilesImportAsTheGeneralReaderReadsThem) {
    const char* source = std::getenv("ZX_TEST_SOURCE_DIR");
    ASSERT_NE(nullptr, source);
    const char* const samples[] = {"/samples/catalog/project.xml", "/samples/server/files/catalog.xml",
                                   "/samples/server/files/rendering.xml", "/samples/server/files/pattern.xml"};
    for (const char* sample : samples) {
        const std::string text = ReadFileText(std::string(source) + sample);
        ASSERT_FALSE(text.empty()) << sample;
        ASSERT_NE("", GeneralReading(text, true)) << sample;
        EXPECT_EQ(GeneralReading(text), OurReading(text)) << sample;
        ExpectFileReadAsTheGeneralReader(text);
    }
}

// Texts where the plain reading takes a run of bytes at once and where it
// stops: at each byte that needs a look of its own, at the end of the text,
// and with bytes beyond ASCII in the run or made by a reference. Each
// imports as the general reader reads it, as a text, a file and below an
// element.
struct PlainReadingCase {
    const char* label;
    std::string_view text;
};

using namespace std::string_view_literals;

const PlainReadingCase kPlainReadings[] = {
    {"ContentOfASCII", "<a>a run of plain text</a>"sv},
    {"ContentRunToAnEntity", "<a>ab&amp;cd</a>"sv},
    {"ContentEntityFirstAndLast", "<a>&lt;x y&gt;</a>"sv},
    {"ContentReferencesBeyondASCII", "<a>x&#xE9;&#8364;&#x1F600;y</a>"sv},
    {"ContentUTF8InTheRun", "<a>\xC3\xA9t\xC3\xA9 \xE2\x82\xAC</a>"sv},
    {"ContentBadUTF8AfterARun", "<a>abc\xC3</a>"sv},
    {"ContentBadUTF8AfterAReference", "<a>&#xE9;\xA9</a>"sv},
    {"ContentRunToACarriageReturn", "<a>ab\rcd</a>"sv},
    {"ContentRunToANul", "<a>ab\0cd</a>"sv},
    {"ContentRunToTheEnd", "<a>abc"sv},
    {"ContentRunToAnUnclosedEntity", "<a>abc&amp</a>"sv},
    {"ContentRunToAnEntityAtTheEnd", "<a>abc&"sv},
    {"ContentRunWithQuotesAndGreater", "<a>'x' \"y\" z></a>"sv},
    {"ValueOfASCII", "<a b='a plain value'/>"sv},
    {"ValueRunToAnEntity", "<a b=\"ab&quot;cd\"/>"sv},
    {"ValueReferencesBeyondASCII", "<a b='&#xE9;x&#x20AC;'/>"sv},
    {"ValueUTF8InTheRun", "<a b='x\xC3\xA9y'/>"sv},
    {"ValueBadUTF8AfterARun", "<a b='abc\xFF'/>"sv},
    {"ValueRunToATabAndALineBreak", "<a b='ab\tcd\nef\t'/>"sv},
    {"ValueRunToALess", "<a b='abc<'/>"sv},
    {"ValueRunToACarriageReturn", "<a b='ab\rcd'/>"sv},
    {"ValueRunToANul", "<a b='ab\0cd'/>"sv},
    {"ValueRunToTheEnd", "<a b='abc"sv},
    {"ValueRunToTheOtherQuote", "<a b='ab\"cd' c=\"ef'gh\"/>"sv},
    {"ValueRunToAnUnclosedEntity", "<a b='x&lt'/>"sv},
    {"ValueWithAGreater", "<a b='x>y'>z</a>"sv},
    {"NameOfEveryKindOfByte", "<a-b.c_d:e9 f-g.h_i:j0='1'/>"sv},
    {"NameToTheEnd", "<abc"sv},
    {"AttributeNameToTheEnd", "<a bcd"sv},
    {"NameStartingWithADigit", "<a 9b='1'/>"sv},
    {"NameBeyondASCII", "<a\xC3\xA9 b='1'/>"sv},
    {"AttributeNameBeyondASCII", "<a b\xC3\xA9='1'/>"sv},
    {"CDATAWithBracketsBeforeItsEnd", "<a><![CDATA[x]]y]]]>z</a>"sv},
    {"CDATAUnclosedAfterBrackets", "<a><![CDATA[x]]y]</a>"sv},
    {"InstructionWithQuestionMarks", "<?p a?b?\?><a><?q ?x?\?>y</a>"sv},
    {"InstructionUnclosedAfterAQuestionMark", "<a><?p ?</a>"sv},
    {"DeclarationThenADocument", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<D N=\"d\"><P><T X=\"1\">t</T></P>\n</D>"sv},
};

class XMLPlainReadingTest : public XMLImportTest, public ::testing::WithParamInterface<PlainReadingCase> {};

TEST_P(XMLPlainReadingTest, ImportsAsTheGeneralReaderReadsIt) {
    const std::string text(GetParam().text);
    EXPECT_EQ(GeneralReading(text), OurReading(text));
    ExpectFileReadAsTheGeneralReader(text);
}

INSTANTIATE_TEST_SUITE_P(Runs, XMLPlainReadingTest, ::testing::ValuesIn(kPlainReadings),
                         CaseNameOf<&PlainReadingCase::label>());

// Structures of many tag and attribute names, new and met again, imported
// into a new document and below an element of a structure whose names are
// held with a saved document's.
struct ManyNamesCase {
    const char* label;
    int names;    // distinct
    int repeats;  // times each element is written
};

const ManyNamesCase kManyNames[] = {
    {"One", 1, 1},
    {"AFewMetAgain", 5, 3},
    {"MoreThanHalfTheFirstHashSlots", 20, 1},
    {"ThirtyOne", 30, 1},
    {"ThirtyThree", 32, 1},
    {"ManyMetAgain", 40, 2},
    {"Hundreds", 300, 2},
};

std::string ManyNamesText(const ManyNamesCase& c) {
    std::string text = "<Top>";
    for (int r = 0; r < c.repeats; ++r)
        for (int i = 0; i < c.names; i += 2)
            text += "<T" + std::to_string(i) + " A" + std::to_string(i + 1) + "='" + std::to_string(r) + "' Top='x'>t" +
                    std::to_string(i) + "</T" + std::to_string(i) + ">";
    return text + "</Top>";
}

class XMLManyNamesTest : public XMLImportTest, public ::testing::WithParamInterface<ManyNamesCase> {};

TEST_P(XMLManyNamesTest, ImportsAsTheGeneralReaderReadsIt) {
    const std::string text = ManyNamesText(GetParam());
    const std::string expected = GeneralReading(text);
    ASSERT_NE("", expected);
    EXPECT_EQ(expected, OurReading(text));
    // below an element, some of the names held already and shared
    UIDRef doc = NewDoc();
    ASSERT_EQ(kSuccess, HostXML::ImportXMLString(doc, "<Top A1='k'><T0/></Top>"));
    UIDRef again = SaveAndReopen(doc, "names.indd");
    const XMLReference top = HostXML::GetRootElement(again);
    ASSERT_TRUE(WriteFileText(File("names.xml"), text));
    ASSERT_EQ(kSuccess, HostXML::ImportXMLFileInto(top, IDFile(File("names.xml"))));
    EXPECT_EQ("Top[A1=k]{\"\"T0[]{\"\"}\"\"" + expected + "\"\"}", Dump(top));
    HostDocuments::CloseDocument(again);
}

INSTANTIATE_TEST_SUITE_P(Names, XMLManyNamesTest, ::testing::ValuesIn(kManyNames), CaseNameOf<&ManyNamesCase::label>());

// Texts of random elements written in the forms XML allows (and a few it
// does not), some damaged.
class XMLMaker {
public:
    explicit XMLMaker(uint32_t seed) : fRandom(seed) {}
    std::string Text() {
        fPlainOnly = One(2);
        std::string out;
        if (One(3)) out += One(2) ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" : "<?xml version='1.0'?>";
        if (One(30)) out += "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
        if (One(20)) out += "<!DOCTYPE a>";
        if (One(5)) out += Pick({"\n", "<!-- head -->", "<?pi data?>", " \t"});
        out += Element(0);
        if (One(5)) out += Pick({"\n", "<!-- tail -->", "<?pi?>", "x", "<b/>"});
        if (One(6)) Damage(out);
        return out;
    }

private:
    bool One(uint32_t in) { return fRandom() % in == 0; }
    std::string Pick(std::initializer_list<const char*> choices) {
        auto it = choices.begin();
        std::advance(it, fRandom() % choices.size());
        return *it;
    }
    std::string Name() { return Pick({"a", "b", "n:c", "_d", "e-f.g", "A1", "\xC3\xA9t", "a"}); }
    std::string Chars(bool attribute) {
        std::string out;
        const int n = static_cast<int>(fRandom() % 4);
        // the first 16 in forms a plain reading takes
        const char* const pieces[] = {"x",
                                      " ",
                                      "\t",
                                      "\n",
                                      "&amp;",
                                      "&lt;",
                                      "&gt;",
                                      "&quot;",
                                      "&apos;",
                                      "&#65;",
                                      "&#x42;",
                                      "&#x20AC;",
                                      "&#233;",
                                      ">",
                                      "]]>",
                                      "\xC3\xA9",
                                      "&#0;",
                                      "&#xD800;",
                                      "&#X41;",
                                      "&bogus;",
                                      "&",
                                      "&#;",
                                      "\r\n",
                                      "\r",
                                      "\xFF",
                                      attribute ? "'" : "\"",
                                      attribute ? "<" : "'"};
        for (int i = 0; i < n; ++i) out += pieces[fRandom() % (fPlainOnly ? 16 : std::size(pieces))];
        return out;
    }
    std::string Element(int depth) {
        const std::string name = Name();
        std::string out = "<" + name;
        const int attributes = static_cast<int>(fRandom() % 4);
        for (int i = 0; i < attributes; ++i) {
            const char quote = One(2) ? '"' : '\'';
            std::string value = Chars(true);
            for (char& c : value)
                if (c == quote) c = 'q';
            out += Pick({" ", "\n", "\t", "  "}) + Pick({"x", "y", "n:z", "x"}) + (One(15) ? " = " : "=") + quote +
                   value + quote;
        }
        if (One(6)) out += Pick({" ", "\n"});
        if (depth > 3 || One(4)) return out + "/>";
        out += ">";
        const int parts = static_cast<int>(fRandom() % 5);
        for (int i = 0; i < parts; ++i) {
            switch (fRandom() % 6) {
                case 0:
                case 1:
                    out += Chars(false);
                    break;
                case 2:
                    out += Element(depth + 1);
                    break;
                case 3:
                    out += Pick({"<![CDATA[a<b>&amp;]]>", "<![CDATA[]]>", "<![CDATA[\r\n]]>"});
                    break;
                case 4:
                    out += Pick({"<!-- c -->", "<!---->", "<!-- a -- b -->", "<?p x?>"});
                    break;
                default:
                    out += Element(depth + 1);
                    break;
            }
        }
        return out + "</" + name + (One(20) ? " >" : ">");
    }
    void Damage(std::string& text) {
        if (text.empty()) return;
        const size_t at = fRandom() % text.size();
        if (One(2))
            text.erase(at, 1);
        else
            text.insert(at, Pick({"<", ">", "&", "\"", "/", "\0", "]]>"}));
    }
    std::mt19937 fRandom;
    bool fPlainOnly = false;
};

TEST_F(XMLImportTest, RandomTextsImportAsTheGeneralReaderReadsThem) {
    XMLMaker maker(1119);
    int read = 0;
    for (int i = 0; i < 2000; ++i) {
        const std::string text = maker.Text();
        const std::string expected = GeneralReading(text);
        ASSERT_EQ(expected, OurReading(text)) << text;
        read += !expected.empty();
    }
    EXPECT_GT(read, 1000);  // most texts are XML
}

TEST_F(XMLImportTest, NestingBeyondTheLimitIsRefused) {
    std::string deep;
    for (int i = 0; i < 1001; ++i) deep += "<a>";
    for (int i = 0; i < 1001; ++i) deep += "</a>";
    EXPECT_EQ("", OurReading(deep));
    EXPECT_NE("", OurReading(deep.substr(3, deep.size() - 7)));
}

// A file that is no regular file is refused by either import at once,
// without being read or waited on (a FIFO without a writer, a link to a
// device), and the structure stays as it was.
class XMLImportUnreadableTest : public DocumentTest, public ::testing::WithParamInterface<UnreadableCase> {};

const UnreadableCase kUnreadableImports[] = {
    {"Folder", "folder", ""},
    {"FifoWithoutWriter", "fifo", ""},
    {"LinkToDevice", "zero", ""},
    {"Missing", "missing", ""},
};

TEST_P(XMLImportUnreadableTest, ImportRefusesItUnread) {
    const std::string path = File("unreadable.xml");
    ASSERT_TRUE(MakeUnreadableFile(path, GetParam().kind, 0));
    UIDRef doc = NewDoc();
    ASSERT_EQ(kSuccess, HostXML::ImportXMLString(doc, "<top a=\"1\">t</top>"));
    const XMLReference top = HostXML::GetRootElement(doc);
    EXPECT_NE(kSuccess, ReadWithoutWaiting(path, [&] { return HostXML::ImportXMLFile(doc, IDFile(path)); }));
    EXPECT_NE(kSuccess, ReadWithoutWaiting(path, [&] { return HostXML::ImportXMLFileInto(top, IDFile(path)); }));
    EXPECT_EQ("top[a=1]{\"t\"}", Dump(HostXML::GetRootElement(doc)));
    HostDocuments::CloseDocument(doc);
}

INSTANTIATE_TEST_SUITE_P(Kinds, XMLImportUnreadableTest, ::testing::ValuesIn(kUnreadableImports),
                         CaseNameOf<&UnreadableCase::label>());

// Tag and attribute names asked for as characters against the names the
// store keeps as UTF-8: of every width, and with characters that are
// written as the replacement character.
struct NameCase {
    const char* label;
    const char32_t* asked;
    bool rootTag, childTag, rootAttribute;
};

const NameCase kNameCases[] = {
    {"TheTagOfEveryWidth", U"Gr\u00F6\u00DFe\u20AC\U0001D11E", true, false, false},
    {"AnASCIIStartOfTheTag", U"Gr", false, false, false},
    {"OneCharacterMore", U"Gr\u00F6\u00DFe\u20AC\U0001D11Ex", false, false, false},
    {"TheFirstCharacterDiffers", U"gr\u00F6\u00DFe\u20AC\U0001D11E", false, false, false},
    {"TheLastFourByteCharacterDiffers", U"Gr\u00F6\u00DFe\u20AC\U0001D11F", false, false, false},
    {"ASCIIOfTheTagsByteLength", U"Groesse_abcdef", false, false, false},
    {"TheTagsBytesReadAsCharacters", U"Gr\u00C3\u00B6\u00C3\u009Fe", false, false, false},
    {"ASCIIForTwoByteCharacters", U"Grosse\u20AC\U0001D11E", false, false, false},
    {"Empty", U"", false, false, false},
    {"TheReplacementCharacter", U"x\uFFFD", false, true, false},
    {"ALoneSurrogate", U"x\xD800", false, true, false},
    {"ALoneLowSurrogate", U"x\xDFFF", false, true, false},
    {"PastTheLastPlane", U"x\x110000", false, true, false},
    {"TheReplacementAlone", U"\uFFFD", false, false, false},
    {"TheStartOfTheTagWithTheReplacement", U"x", false, false, false},
    {"AnAttributeOfTwoByteCharacters", U"Ma\u00DF", false, false, true},
    {"AnAttributeASCIILookalike", U"Mas", false, false, false},
    {"AnAttributeWithASurrogate", U"a\xDBFF", false, false, true},
    {"AnAttributeWithTheReplacement", U"a\uFFFD", false, false, true},
    {"AnAttributeOneCharacterShort", U"a", false, false, false},
    {"AnAttributeOfOneFourByteCharacter", U"\U0001D11E", false, false, true},
    {"AnAttributeOfOneFourByteCharacterTwice", U"\U0001D11E\U0001D11E", false, false, false},
    // ASCII names up to 64 characters are looked up as their bytes, longer
    // ones as others are
    {"AnASCIIAttributeOf64Characters", U"SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS", false, false, true},
    {"AnASCIIAttributeOf70Characters", U"LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL", false, false, true},
    {"TheStartOfAnASCIIAttribute", U"SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS", false, false, false},
    {"AnASCIIAttributeAndOneCharacterMore", U"SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS\u00DF", false, false, false},
};

class XMLNameLookupTest : public DocumentTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(XMLNameLookupTest, AnswersAsTheNameWrittenAsUTF8) {
    UIDRef doc = NewDoc();
    ASSERT_EQ(kSuccess,
              HostXML::ImportXMLString(doc,
                                       "<Gr\xC3\xB6\xC3\x9F"
                                       "e\xE2\x82\xAC\xF0\x9D\x84\x9E Ma\xC3\x9F=\"1\" "
                                       "a\xEF\xBF\xBD=\"2\" \xF0\x9D\x84\x9E=\"3\" SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS=\"4\" LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL=\"5\"><x\xEF\xBF\xBD/></Gr\xC3\xB6\xC3\x9F"
                                       "e\xE2\x82\xAC\xF0\x9D\x84\x9E>"));
    const XMLReference root = HostXML::GetRootElement(doc), child = Child(root, 0);
    InterfacePtr<IIDXMLElement> e(root.Instantiate());
    ASSERT_TRUE(e);
    ASSERT_EQ(5, e->GetAttributeCount());
    const WideString asked{std::u32string(GetParam().asked)};
    EXPECT_EQ(GetParam().rootTag, bool(HostXML::HasTag(root, asked)));
    EXPECT_EQ(GetParam().childTag, bool(HostXML::HasTag(child, asked)));
    EXPECT_EQ(GetParam().rootAttribute, bool(e->HasAttribute(asked)));
    HostDocuments::CloseDocument(doc);
}

INSTANTIATE_TEST_SUITE_P(Names, XMLNameLookupTest, ::testing::ValuesIn(kNameCases), CaseNameOf<&NameCase::label>());

}  // namespace
