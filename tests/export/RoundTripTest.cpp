// The specifications written from a document built by the resource
// builders (with based-on chains added) build a new document that writes
// the same specifications again: a fixed point.
#include <set>
#include "Appearance.h"
#include "ExportTestSupport.h"
#include "Fonts.h"
#include "IDataBase.h"
#include "Styles.h"
#include "TStyleAttributeTables.h"

namespace {

// The classes of the rows that the builder reads and the export writes,
// sub-tables included. Of the list settings, only the rows of the list's
// type (bulleted or numbered); of the alternating fills, only the column
// of the style's pattern: the rest is not written.
void CollectSharedClasses(const TStyleAttr::Table& table, const AttributeBossList& list, std::set<uint32>* classes) {
    for (int32 i = 0; i < table.count; ++i) {
        const TStyleAttr::Row& row = table.rows[i];
        if (row.use != TStyleAttr::kReadAndWrite) continue;
        for (uint32 cls : row.classID)
            if (cls != 0) classes->insert(cls);
        const AttrValue* kind = row.classID[0] != 0 ? list.FindValue(ClassID(row.classID[0])) : nullptr;
        const int32 chosen = kind != nullptr ? kind->GetInt() : -1;
        if (row.form == TStyleAttr::kBullets) {
            if (chosen == 1) CollectSharedClasses(TStyleAttr::kBulletedAttributes, list, classes);
            if (chosen == 2) CollectSharedClasses(TStyleAttr::kNumberedAttributes, list, classes);
        } else if (row.form == TStyleAttr::kFillPattern) {
            for (int32 j = 0; chosen >= 0 && chosen <= 1 && j < row.sub->count; ++j)
                classes->insert(row.sub->rows[j].classID[chosen]);
        } else if (row.sub != nullptr) {
            CollectSharedClasses(*row.sub, list, classes);
        }
    }
}

// A value as the document names it: UIDs by the name of what they name.
std::string Describe(const UIDRef& document, const AttrValue& value) {
    IDataBase* db = document.GetDataBase();
    if (value.GetKind() == AttrValue::kUID) {
        const UIDRef ref(db, value.GetUID());
        PMString name = HostSwatches::GetName(ref);
        if (name.IsEmpty()) name = HostTextStyles::GetName(ref);
        if (name.IsEmpty()) name = HostFonts::GetFamilyName(ref);
        if (name.IsEmpty()) name = HostLanguages::GetLanguageName(ref);
        return "uid:" + name.GetUTF8String();
    }
    if (value.GetKind() == AttrValue::kStrokeType)
        return "stroke:" + HostStyles::GetStrokeStyleName(UIDRef(db, value.GetStrokeType().uid)).GetUTF8String();
    if (value.GetKind() == AttrValue::kTabs) return "tabs:" + std::to_string(value.GetTabs().size());
    if (value.GetKind() == AttrValue::kString) return "text:" + value.GetString().GetUTF8String();
    if (value.GetKind() == AttrValue::kClass) return "class:" + std::to_string(value.GetClass().Get());
    return "number:" + PMString::AsNumber(value.GetReal()).GetUTF8String();
}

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
        ASSERT_EQ(kSuccess,
                  HostTextStyles::EditStyle(Ref(childStyle), info, HostTextStyles::GetAttributes(Ref(childStyle))));
    }

    void BuildFixture() {
        BuildSpecifications(doc, ReadFixture("resources.xml"));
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
    // Every attribute of the shared vocabulary that a style of the first
    // document has (along its chain) the style of that name in the new
    // one has, with the same value.
    const StyleKind kinds[] = {kParagraphStyleKind, kCharacterStyleKind, kTableStyleKind, kCellStyleKind};
    const TStyleAttr::Table* tables[] = {&TStyleAttr::kTextStyleAttributes, &TStyleAttr::kTextStyleAttributes,
                                         &TStyleAttr::kTableStyleAttributes, &TStyleAttr::kCellStyleAttributes};
    for (int k = 0; k < 4; ++k) {
        for (int32 i = 1; i < HostTextStyles::CountStyles(firstDoc, kinds[k]); ++i) {
            const UIDRef first(firstDoc.GetDataBase(), HostTextStyles::GetNthStyle(firstDoc, kinds[k], i));
            const PMString name = HostTextStyles::GetName(first);
            const UID second = HostTextStyles::FindStyle(doc, kinds[k], name);
            ASSERT_NE(kInvalidUID, second) << name;
            const AttributeBossList before = HostTextStyles::GetMergedAttributes(first);
            const AttributeBossList after = HostTextStyles::GetMergedAttributes(Ref(second));
            std::set<uint32> shared;
            CollectSharedClasses(*tables[k], before, &shared);
            for (int32 n = 0; n < before.CountBosses(); ++n) {
                const ClassID cls = before.GetClassN(n);
                if (shared.count(cls.Get()) == 0) continue;
                const AttrValue* value = after.FindValue(cls);
                ASSERT_NE(nullptr, value) << name << " 0x" << std::hex << cls.Get();
                EXPECT_EQ(Describe(firstDoc, *before.FindValue(cls)), Describe(doc, *value))
                    << name << " 0x" << std::hex << cls.Get();
            }
        }
    }
}

}  // namespace
