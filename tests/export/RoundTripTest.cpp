// The specifications written from a document built by the resource
// builders (with based-on chains added) build a new document that writes
// the same specifications again: a fixed point.
#include "ExportTestSupport.h"
#include "Styles.h"

namespace {

class RoundTripTest : public ExportTest {
protected:
    // Chains that the XML cannot express: child based on parent.
    void SetBasedOn(StyleKind kind, const char* child, const char* parent) {
        const UID childStyle = HostTextStyles::FindStyle(doc, kind, PMString(child));
        const UID parentStyle = HostTextStyles::FindStyle(doc, kind, PMString(parent));
        ASSERT_NE(kInvalidUID, childStyle) << child;
        ASSERT_NE(kInvalidUID, parentStyle) << parent;
        StyleInfo info;
        ASSERT_TRUE(HostTextStyles::GetStyleInfo(Ref(childStyle), &info));
        info.basedOn = parentStyle;
        ASSERT_EQ(kSuccess, HostTextStyles::EditStyle(Ref(childStyle), info, HostTextStyles::GetAttributes(Ref(childStyle))));
    }

    void BuildFixture() {
        BuildSpecifications(doc, ReadFixture("specifications.xml"));
        SetBasedOn(kParagraphStyleKind, "Heading", "Body");
        SetBasedOn(kParagraphStyleKind, "Heading 2", "Heading");
        SetBasedOn(kParagraphStyleKind, "List Number", "List Bullet");
        SetBasedOn(kCharacterStyleKind, "Mark <&>", "Emphasis");
        SetBasedOn(kTableStyleKind, "Columns", "Grid");
        SetBasedOn(kCellStyleKind, "Cell B", "Cell A");
    }

    static std::string AsDocument(const Specifications& specs) {
        return "<Document>" + specs.colors + specs.styles + specs.layers + "</Document>";
    }
};

TEST_F(RoundTripTest, TheBuiltFixtureIsWrittenInFull) {
    BuildFixture();
    ExpectGolden("styles.xml", PrintSpecifications(doc).styles);
}

// Names with "&", "<" and quotes everywhere (swatches, fonts, styles,
// layers) still give well-formed XML.
TEST_F(RoundTripTest, TheWrittenTextIsWellFormed) {
    BuildFixture();
    const Specifications specs = PrintSpecifications(doc);
    for (const std::string* text : {&specs.colors, &specs.layers, &specs.styles}) {
        const UIDRef check = HostDocuments::NewDocument();
        EXPECT_EQ(kSuccess, HostXML::ImportXMLString(check, *text)) << *text;
    }
    EXPECT_NE(std::string::npos, specs.styles.find("<FontFamily>Smith &amp; Co &quot;Sans&quot;</FontFamily>"));
}

TEST_F(RoundTripTest, BuildingWhatWasWrittenWritesTheSameText) {
    BuildFixture();
    const Specifications first = PrintSpecifications(doc);
    const UIDRef firstDoc = doc;
    doc = HostDocuments::NewDocument();
    ASSERT_TRUE(HostDocuments::IsDocument(doc));
    BuildSpecifications(doc, AsDocument(first));
    const Specifications second = PrintSpecifications(doc);
    EXPECT_EQ(first.colors, second.colors);
    EXPECT_EQ(first.layers, second.layers);
    EXPECT_EQ(first.styles, second.styles);
    // The merged attributes of a chained style survive: Heading 2 carries
    // Body's indents, Heading's size and its own style.
    const UID heading = HostTextStyles::FindStyle(doc, kParagraphStyleKind, PMString("Heading 2"));
    const AttributeBossList merged = HostTextStyles::GetMergedAttributes(Ref(heading));
    ASSERT_NE(nullptr, merged.FindValue(ClassID(0x1B03)));
    EXPECT_EQ(18, merged.FindValue(ClassID(0x1B03))->GetReal());
    EXPECT_EQ(4.7, merged.FindValue(ClassID(0x1B16))->GetReal());
    EXPECT_EQ(PMString("Bold"), merged.FindValue(ClassID(0x1B02))->GetString());
    EXPECT_NE(firstDoc, doc);
}

}  // namespace
