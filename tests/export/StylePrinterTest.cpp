// WPStylePrinter: the walk over the four kinds of style and the merging
// along the based-on chains.
#include <nlohmann/json.hpp>
#include "ExportTestSupport.h"
#include "DocumentTestSupport.h"
#include "Styles.h"
#include "TStyleBuilder.h"
#include "WPStylePrinter.h"

namespace {

using StylePrinterTest = ExportTest;

// A new document: its default paragraph and table styles with the root's
// attributes; the roots themselves are not written.
TEST_F(StylePrinterTest, ANewDocumentIsWrittenInFull) {
    // The whole text is compared, so a changed default value, a new attribute or another element
    // order shows up here even if no other test looks at it.
    ExpectGolden("new-document-styles.xml", PrintSpecifications(doc).styles);
}

TEST_F(StylePrinterTest, WithoutADocumentEveryGroupIsEmpty) {
    // The four group elements are written even with nothing in them, so the output keeps its
    // structure.
    const WideString empty(
        "<Styles><ParagraphStyles></ParagraphStyles><CharacterStyles></CharacterStyles><TableStyles></TableStyles>"
        "<CellStyles></CellStyles></Styles>");
    // A pointer to a null reference and a null pointer are separate paths to the same result, and
    // the printer has to check for both.
    EXPECT_EQ(empty, WPStylePrinter(&UIDRef::gNull).PrintStyles());
    EXPECT_EQ(empty, WPStylePrinter(nullptr).PrintStyles());
}

// The names are stored raw and escaped on output only. Between them they hold the five characters
// that XML has entities for.
TEST_F(StylePrinterTest, StyleNamesAreEscaped) {
    ASSERT_NE(kInvalidUID, HostTextStyles::CreateStyle(doc, kCharacterStyleKind, PMString("A & <B> \"q\"")));
    ASSERT_NE(kInvalidUID, HostTextStyles::CreateStyle(doc, kTableStyleKind, PMString("T&T")));
    ASSERT_NE(kInvalidUID, HostTextStyles::CreateStyle(doc, kCellStyleKind, PMString("C'<")));
    const std::string styles = PrintSpecifications(doc).styles;
    EXPECT_NE(std::string::npos, styles.find("<Style Stylename=\"A &amp; &lt;B&gt; &quot;q&quot;\">")) << styles;
    EXPECT_NE(std::string::npos, styles.find("<Style Stylename=\"T&amp;T\">")) << styles;
    EXPECT_NE(std::string::npos, styles.find("<Style Stylename=\"C&apos;&lt;\">")) << styles;
}

// C based on B based on A: an attribute of A and B is B's, one of A only
// A's, one that C sets C's.
TEST_F(StylePrinterTest, AttributesMergeAlongTheChain) {
    // The XML sets no based-on link, so the three styles start out unrelated and are chained
    // afterwards.
    BuildSpecifications(doc,
                        "<Styles><CharacterStyles>"
                        "<Style Stylename='A'><FontSize>8</FontSize><SkewAngle>5</SkewAngle></Style>"
                        "<Style Stylename='B'><FontSize>9</FontSize><BaselineShift>2</BaselineShift></Style>"
                        "<Style Stylename='C'><BaselineShift>3</BaselineShift></Style>"
                        "</CharacterStyles></Styles>");
    const UID a = HostTextStyles::FindStyle(doc, kCharacterStyleKind, PMString("A"));
    const UID b = HostTextStyles::FindStyle(doc, kCharacterStyleKind, PMString("B"));
    const UID c = HostTextStyles::FindStyle(doc, kCharacterStyleKind, PMString("C"));
    // Each pair is a child and the style it is to be based on: B on A, then C on B.
    for (auto link : {std::make_pair(b, a), std::make_pair(c, b)}) {
        StyleInfo info;
        // The current info is read first so that only basedOn changes, and the style's own
        // attributes are handed back with it because EditStyle takes the info and the list
        // together.
        ASSERT_TRUE(HostTextStyles::GetStyleInfo(Ref(link.first), &info));
        info.basedOn = link.second;
        ASSERT_EQ(kSuccess,
                  HostTextStyles::EditStyle(Ref(link.first), info, HostTextStyles::GetAttributes(Ref(link.first))));
    }
    const std::string styles = PrintSpecifications(doc).styles;
    const std::string element = FindStyleElement(styles, "CharacterStyles", "C");
    // Traced for C: FontSize is 8 in A and 9 in B, so the nearer 9 wins. SkewAngle 5 comes down
    // two steps from A, and C's own BaselineShift 3 beats B's 2.
    EXPECT_NE(std::string::npos, element.find("<FontSize>9</FontSize>")) << element;
    EXPECT_NE(std::string::npos, element.find("<SkewAngle>5</SkewAngle>")) << element;
    EXPECT_NE(std::string::npos, element.find("<BaselineShift>3</BaselineShift>")) << element;
    // B is written with its own and A's.
    const std::string elementB = FindStyleElement(styles, "CharacterStyles", "B");
    // Output for B has to come from B and A alone. A 3 here would mean that C's value had leaked
    // up the chain.
    EXPECT_NE(std::string::npos, elementB.find("<BaselineShift>2</BaselineShift>")) << elementB;
    EXPECT_NE(std::string::npos, elementB.find("<SkewAngle>5</SkewAngle>")) << elementB;
    // Merged lists are the same when a style is reported on its own.
    WPStylePrinter printer(&doc);
    AttributeBossList list;
    // The caller owns the list and the printer fills it. It must equal the host's own merge, so
    // the two ways of walking the chain cannot drift apart.
    printer.ReportTextAttributes(c, &list);
    EXPECT_EQ(HostTextStyles::GetMergedAttributes(Ref(c)), list);
}

// Text, table and cell styles are merged along separate chains, so what holds for character styles
// is checked again for these two kinds.
TEST_F(StylePrinterTest, TableAndCellStylesMergeAlongTheirChains) {
    BuildSpecifications(doc,
                        "<Styles><TableStyles><Style Stylename='T1'><SpaceAfter>7</SpaceAfter></Style>"
                        "<Style Stylename='T2'><BorderTint>50</BorderTint></Style></TableStyles>"
                        "<CellStyles><Style Stylename='C1'><InsetLeft>4</InsetLeft></Style>"
                        "<Style Stylename='C2'><InsetTop>2</InsetTop></Style></CellStyles></Styles>");
    const StyleKind kinds[] = {kTableStyleKind, kCellStyleKind};
    // The rows run parallel to kinds; each holds the child first and then the style it will be
    // based on.
    const char* names[][2] = {{"T2", "T1"}, {"C2", "C1"}};
    for (int k = 0; k < 2; ++k) {
        const UID child = HostTextStyles::FindStyle(doc, kinds[k], PMString(names[k][0]));
        StyleInfo info;
        ASSERT_TRUE(HostTextStyles::GetStyleInfo(Ref(child), &info));
        info.basedOn = HostTextStyles::FindStyle(doc, kinds[k], PMString(names[k][1]));
        ASSERT_EQ(kSuccess, HostTextStyles::EditStyle(Ref(child), info, HostTextStyles::GetAttributes(Ref(child))));
    }
    const std::string styles = PrintSpecifications(doc).styles;
    const std::string table = FindStyleElement(styles, "TableStyles", "T2");
    EXPECT_NE(std::string::npos, table.find("<BorderTint>50</BorderTint>")) << table;
    EXPECT_NE(std::string::npos, table.find("<SpaceAfter>7</SpaceAfter>")) << table;
    const std::string cell = FindStyleElement(styles, "CellStyles", "C2");
    // The two insets come from different styles, C1 and C2, yet are expected side by side with the
    // inherited one first and nothing in between.
    EXPECT_NE(std::string::npos, cell.find("<InsetLeft>4</InsetLeft><InsetTop>2</InsetTop>")) << cell;
}

// A damaged document whose based-on chain comes back to itself is written
// (each chain stops at the style it meets again).
TEST_F(StylePrinterTest, ABasedOnCycleEnds) {
    // The first link, Q on P, is made through the host; the second, P on Q, is written into the
    // saved file to close the circle.
    BuildSpecifications(doc,
                        "<Styles><ParagraphStyles><Style Stylename='P'><FontSize>11</FontSize></Style>"
                        "<Style Stylename='Q'><LeftIndent>6</LeftIndent></Style></ParagraphStyles></Styles>");
    const UID p = HostTextStyles::FindStyle(doc, kParagraphStyleKind, PMString("P"));
    const UID q = HostTextStyles::FindStyle(doc, kParagraphStyleKind, PMString("Q"));
    StyleInfo info;
    ASSERT_TRUE(HostTextStyles::GetStyleInfo(Ref(q), &info));
    info.basedOn = p;
    ASSERT_EQ(kSuccess, HostTextStyles::EditStyle(Ref(q), info, HostTextStyles::GetAttributes(Ref(q))));
    const std::string file = cache.File("cycle.indd");
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(doc, IDFile(file)));
    // The document has to be closed before its file is changed, and doc must not be used again
    // until it is reopened below.
    HostDocuments::CloseAll();
    // Damage the file: P based on Q.
    nlohmann::json json = nlohmann::json::parse(ReadWholeFileText(file));
    bool damaged = false;
    // The loop takes each style by reference; with a copy the new basedOn would never reach the
    // JSON that is written back.
    for (nlohmann::json& style : json["modules"]["text"]["styles"]) {
        if (style["uid"] == p.Get()) {
            style["basedOn"] = q.Get();
            damaged = true;
        }
    }
    // If no style matched, the file would hold a plain chain and the test would say nothing about
    // cycles.
    ASSERT_TRUE(damaged);
    ASSERT_TRUE(WriteFileText(file, json.dump()));
    ErrorCode error = kSuccess;
    // The UIDs p and q are used again after this, which relies on the saved file keeping them.
    doc = HostDocuments::OpenDocument(IDFile(file), &error);
    ASSERT_TRUE(HostDocuments::IsDocument(doc)) << error;
    // Shows that opening the file kept the damaged link. Had it been dropped, the walk below would
    // never meet a cycle.
    ASSERT_EQ(q, HostTextStyles::GetBasedOn(Ref(p)));
    const std::string styles = PrintSpecifications(doc).styles;
    const std::string elementP = FindStyleElement(styles, "ParagraphStyles", "P");
    const std::string elementQ = FindStyleElement(styles, "ParagraphStyles", "Q");
    // P shows its own size and the indent from Q; the walk then comes back to P and stops.
    EXPECT_NE(std::string::npos, elementP.find("<FontSize>11</FontSize><LeftIndent>6</LeftIndent>")) << elementP;
    EXPECT_NE(std::string::npos, elementQ.find("<LeftIndent>6</LeftIndent>")) << elementQ;
    // On its own, each style of the cycle merges the others once.
    AttributeBossList list;
    // Starts the walk at the other end of the cycle with a new printer. Reaching the next line at
    // all shows that it ended.
    WPStylePrinter(&doc).ReportTextAttributes(q, &list);
    EXPECT_TRUE(list.ContainsClass(ClassID(0x1B03)));
}

// Without a list every value is missing: the elements always written
// stand with empty values, nothing else.
TEST_F(StylePrinterTest, AMissingListWritesTheFramesOnly) {
    WPStylePrinter printer(&doc);
    const std::string text = printer.PrintTextAttributes(PMString("N"), nullptr).GetUTF8String();
    // A find result of 0 means that the text starts with this, so no element may come before
    // Hyphenation.
    EXPECT_EQ(0u, text.find("<Style Stylename=\"N\"><Hyphenation Capitalized=\"\""));
    // A flag without a value must not be written as if it were on.
    EXPECT_EQ(std::string::npos, text.find("=\"True\""));
    // These three parts have no frame of their own, so without a list they give an empty string
    // and not an empty element.
    EXPECT_EQ(PMString(), printer.GetBulletNumbering(doc, nullptr));
    EXPECT_EQ(PMString(), printer.GetTabs(nullptr, ClassID(0x1B29)));
    EXPECT_EQ(PMString(), printer.GetTableFills(doc, nullptr));
    const std::string cell = printer.PrintCellAttributes(PMString("C"), nullptr).GetUTF8String();
    EXPECT_EQ(0u, cell.find("<Style Stylename=\"C\"><StrokeWeight Left=\"\" Top=\"\""));
    // With no list there is no value to look up in a document, so even a printer on a null
    // reference writes the frame.
    const std::string table =
        WPStylePrinter(&UIDRef::gNull).PrintTableAttributes(PMString("T"), nullptr).GetUTF8String();
    EXPECT_EQ(0u, table.find("<Style Stylename=\"T\"><ColumnStrokes FirstCount=\"\""));
}

TEST_F(StylePrinterTest, ReportingANonStyleAddsNothing) {
    AttributeBossList list;
    WPStylePrinter printer(&doc);
    // Three ways to name no style: an invalid UID, the UID of an object that is not a style, and a
    // real style asked of a printer without a document. They share one list, so the single count
    // at the end covers them all.
    printer.ReportTextAttributes(kInvalidUID, &list);
    printer.ReportTableAttributes(doc.GetUID(), &list);
    WPStylePrinter(&UIDRef::gNull).ReportTextAttributes(HostTextStyles::GetRootStyle(doc, kParagraphStyleKind), &list);
    EXPECT_EQ(0, list.CountBosses());
}

}  // namespace
