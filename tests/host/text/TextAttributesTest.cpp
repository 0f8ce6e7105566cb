// Attribute objects, their value interfaces, attribute lists and tab stops.
#include "ObjectModel.h"
#include "SnpTextAttrHelper.h"
#include "TextTestSupport.h"

namespace {

class TextAttributesTest : public TextTest {};

template <class I>
InterfacePtr<I> Make(uint32 cls) {
    return InterfacePtr<I>(static_cast<I*>(ObjectModel::Get().CreateInstance(ClassID(cls), PMIID(I::kDefaultIID))));
}

TEST_F(TextAttributesTest, EachClassServesTheValueInterfacesOfItsKind) {
    struct Case {
        uint32 cls;
        uint32 iid;
        bool served;
    } cases[] = {
        {0x1B03, 0x1B06, true},   {0x1B03, 0x1B02, false},   // point size: a real
        {0x1B3D, 0x1B02, true},   {0x1B3D, 0x1B06, false},   // strikethrough: a flag
        {0x1B73, 0x1B02, true},   {0x1B73, 0x1B18, true},    // balance lines: flag and 32-bit view
        {0x1A421, 0x1B09, true},  {0x1A421, 0x1A404, true},  // bullet alignment: both alignment views
        {0x1B02, 0x1B0D, true},   {0x1B2B, 0x1B01, true},    // font style name; font family UID
        {0x1B29, 0x1B05, true},   {0x1B95, 0x1B6E, true},    // tabs; underline stroke type
        {0x1A40B, 0x1A400, true}, {0x1A401, 0x1A401, true}, {0x1A406, 0x1A403, true}, {0x1B52, 0x1B13, true},
        {0x1B1F, 0x1B0B, true},   {0x1B37, 0x1B0E, true},   {0xB653, 0xB614, true},   {0xB654, 0xB61C, true},
        {0xB6BE, 0xB648, true},   {0xB677, 0xB602, true},   {0xB655, 0xB626, true},   {0xB653, 0x1B06, false},
        {0x1B03, 0x232, true},    {0x7F0399, 0x232, false},  // an unknown class cannot be made
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.cls << " " << c.iid);
        IPMUnknown* obj = ObjectModel::Get().CreateInstance(ClassID(c.cls), PMIID(c.iid));
        EXPECT_EQ(c.served, obj != nullptr);
        if (obj) obj->Release();
    }
}

TEST_F(TextAttributesTest, ValueInterfacesOfOneObjectShareOneValue) {
    InterfacePtr<ITextAttrBoolean> flag = Make<ITextAttrBoolean>(0x1B73);
    ASSERT_TRUE(flag);
    flag->Set(kTrue);
    InterfacePtr<ITextAttrFlag32> wide(flag, PMIID(ITextAttrFlag32::kDefaultIID));
    ASSERT_TRUE(wide);
    EXPECT_EQ(1, wide->Get());
    wide->Set(0);
    EXPECT_FALSE(flag->Get());

    InterfacePtr<ITextAttrAlign> align = Make<ITextAttrAlign>(0x1A421);
    align->Set(2);
    InterfacePtr<ITextAttrListAlignment> listAlign(align, PMIID(ITextAttrListAlignment::kDefaultIID));
    EXPECT_EQ(2, listAlign->Get());

    InterfacePtr<ITextAttrFont> face = Make<ITextAttrFont>(0x1B02);
    face->SetFontName("Bold Italic", kTrue);
    EXPECT_EQ(PMString("Bold Italic"), face->GetFontName());
    InterfacePtr<IAttrReport> report(face, IID_IATTRREPORT);
    EXPECT_EQ(ClassID(0x1B02), report->GetAttributeClass());
    EXPECT_EQ(AttrValue::kString, report->GetValue().GetKind());

    InterfacePtr<ITextAttrUnderlineMode> underline = Make<ITextAttrUnderlineMode>(0x1B2A);
    underline->Set(IDrawingStyle::kUnderlineSingle);
    EXPECT_EQ(IDrawingStyle::kUnderlineSingle, underline->Get());

    InterfacePtr<ITextAttrNumberingFormat> format = Make<ITextAttrNumberingFormat>(0x1A40B);
    format->Set(kLowerRomanNumberingFormatBoss);
    EXPECT_EQ(kLowerRomanNumberingFormatBoss, format->Get());
}

TEST_F(TextAttributesTest, NewObjectsStartAtZeroExceptTheRuleWidth) {
    EXPECT_EQ(0, Make<ITextAttrRealNumber>(0x1B03)->Get());
    EXPECT_FALSE(Make<ITextAttrBoolean>(0x1B3D)->Get());
    EXPECT_EQ(kInvalidUID, Make<ITextAttrUID>(0x1B01)->Get());
    EXPECT_TRUE(Make<ITextAttrString>(0x1A424)->Get().IsEmpty());
    EXPECT_EQ(1, Make<ITextAttrRuleWidth>(0x1B52)->Get());
    EXPECT_EQ(1, Make<ITextAttrRuleWidth>(0x1B59)->Get());
}

TEST_F(TextAttributesTest, ListsKeepOneValuePerClassAndGiveNewObjects) {
    AttributeBossList list;
    InterfacePtr<ITextAttrRealNumber> size = Make<ITextAttrRealNumber>(0x1B03);
    size->Set(12);
    list.ApplyAttribute(size);
    size->Set(99);  // the list holds a copy
    InterfacePtr<ITextAttrBoolean> strike = Make<ITextAttrBoolean>(0x1B3D);
    strike->Set(kTrue);
    list.ApplyAttribute(strike);
    list.ApplyAttribute(nullptr);
    EXPECT_EQ(2, list.CountBosses());
    EXPECT_EQ(ClassID(0x1B03), list.GetClassN(0));
    EXPECT_EQ(ClassID(0x1B3D), list.GetClassN(1));
    EXPECT_EQ(kInvalidClass, list.GetClassN(2));

    InterfacePtr<ITextAttrRealNumber> back(
        static_cast<ITextAttrRealNumber*>(list.QueryByClassID(ClassID(0x1B03), PMIID(0x1B06))));
    ASSERT_TRUE(back);
    EXPECT_EQ(12, back->Get());
    EXPECT_EQ(nullptr, list.QueryByClassID(ClassID(0x1B03), PMIID(0x1B02)));
    EXPECT_EQ(nullptr, list.QueryByClassID(ClassID(0x1B04), PMIID(0x1B06)));
    EXPECT_EQ(nullptr, list.QueryBossN(5, PMIID(0x232)));

    // A later attribute of the same class replaces; ApplyAttributes merges.
    AttributeBossList other;
    other.ApplyAttribute(ClassID(0x1B03), AttrValue::Real(14));
    other.ApplyAttribute(ClassID(0x1B11), AttrValue::Int32(2));
    list.ApplyAttributes(&other);
    EXPECT_EQ(3, list.CountBosses());
    EXPECT_EQ(14, list.FindValue(ClassID(0x1B03))->GetReal());
    // Values take the kind of their class.
    list.ApplyAttribute(ClassID(0x1B03), AttrValue::Int32(9));
    EXPECT_EQ(AttrValue::kReal, list.FindValue(ClassID(0x1B03))->GetKind());
    list.RemoveAttribute(ClassID(0x1B11));
    EXPECT_FALSE(list.ContainsClass(ClassID(0x1B11)));
    EXPECT_TRUE(list == AttributeBossList(list));
}

// A copy shares its values with the list it was made from until one of
// the two changes: each change, on either side, leaves the other as it was.
struct CopyEdit {
    const char* label;
    void (*edit)(AttributeBossList& list);
};

const CopyEdit kCopyEdits[] = {
    {"apply an attribute", [](AttributeBossList& l) { l.ApplyAttribute(ClassID(0x1B03), AttrValue::Real(30)); }},
    {"apply a new class", [](AttributeBossList& l) { l.ApplyAttribute(ClassID(0x1B3D), AttrValue::Bool(kTrue)); }},
    {"apply a list",
     [](AttributeBossList& l) {
         AttributeBossList other;
         other.ApplyAttribute(ClassID(0x1B11), AttrValue::Int32(1));
         l.ApplyAttributes(&other);
     }},
    {"remove an attribute", [](AttributeBossList& l) { l.RemoveAttribute(ClassID(0x1B03)); }},
    {"clear", [](AttributeBossList& l) { l.ClearAll(); }},
};

TEST_F(TextAttributesTest, CopiesOfAListChangeApart) {
    AttributeBossList original;
    original.ApplyAttribute(ClassID(0x1B03), AttrValue::Real(12));
    original.ApplyAttribute(ClassID(0x1B11), AttrValue::Int32(2));
    for (const CopyEdit& c : kCopyEdits) {
        SCOPED_TRACE(c.label);
        for (bool editCopy : {true, false}) {
            AttributeBossList kept = original;
            AttributeBossList copy = kept;
            AttributeBossList& edited = editCopy ? copy : kept;
            const AttributeBossList& untouched = editCopy ? kept : copy;
            c.edit(edited);
            EXPECT_TRUE(untouched == original);
            EXPECT_FALSE(edited == original);
            ASSERT_TRUE(untouched.FindValue(ClassID(0x1B03)));
            EXPECT_EQ(12, untouched.FindValue(ClassID(0x1B03))->GetReal());
            EXPECT_EQ(2, untouched.CountBosses());
        }
    }
    // An empty list takes the other's values and still changes apart.
    AttributeBossList empty;
    empty.ApplyAttributes(&original);
    EXPECT_TRUE(empty == original);
    empty.RemoveAttribute(ClassID(0x1B11));
    EXPECT_EQ(2, original.CountBosses());
    EXPECT_EQ(1, empty.CountBosses());
}

TEST_F(TextAttributesTest, TabStopsStayOrderedAndReplaceAtOnePosition) {
    TabStopTable t;
    t.Insert(TabStop{72, 0, 0, PMString()});
    t.Insert(TabStop{36, 1, 0, PMString("0123456789")});
    t.Insert(TabStop{72, 2, '.', PMString()});
    ASSERT_EQ(2, t.size());
    EXPECT_EQ(36, t[0].position);
    EXPECT_EQ(8, t[0].GetLeaderCount());
    EXPECT_EQ(2, t[1].alignment);
    EXPECT_EQ(UTF32TextChar('.'), t[1].alignToChar);
}

TEST_F(TextAttributesTest, EveryDeclaredClassCanBeMadeAndReadBack) {
    for (ClassID cls : HostTextAttributes::GetAttributeClasses()) {
        SCOPED_TRACE(::testing::Message() << std::hex << cls.Get());
        InterfacePtr<IAttrReport> r(static_cast<IAttrReport*>(
            HostTextAttributes::CreateAttribute(cls, HostTextAttributes::GetInitialValue(cls))));
        ASSERT_TRUE(r);
        EXPECT_EQ(HostTextAttributes::GetValueKind(cls), r->GetValue().GetKind());
        EXPECT_FALSE(HostTextAttributes::GetAttributeName(cls).IsEmpty());
    }
    EXPECT_TRUE(HostTextAttributes::IsTableAttribute(ClassID(0xB653)));
    EXPECT_FALSE(HostTextAttributes::IsTableAttribute(ClassID(0x1B03)));
}

TEST_F(TextAttributesTest, AttributeHelperMakesAttributesOrNothing) {
    struct Case {
        const char* label;
        uint32 cls;
        bool made;
    } boolCases[] = {
        {"strikethrough", 0x1B3D, true}, {"a real class", 0x1B03, false}, {"unknown class", 0x7F03FF, false}};
    for (const Case& c : boolCases) {
        SCOPED_TRACE(c.label);
        InterfacePtr<IAttrReport> r(
            static_cast<IAttrReport*>(SnpTextAttrHelper::CreateTextBool16Attribute(ClassID(c.cls), kTrue)));
        EXPECT_EQ(c.made, r.get() != nullptr);
        if (!r) continue;
        EXPECT_EQ(ClassID(c.cls), r->GetAttributeClass());
        EXPECT_TRUE(r->GetValue().GetBool());
    }
    InterfacePtr<IAttrReport> face(
        static_cast<IAttrReport*>(SnpTextAttrHelper::CreateTextFontStyleAttribute(kTextAttrFontStyleBoss, "Bold")));
    ASSERT_TRUE(face);
    EXPECT_EQ(PMString("Bold"), face->GetValue().GetString());
    EXPECT_EQ(nullptr, SnpTextAttrHelper::CreateTextFontStyleAttribute(kTextAttrPointSizeBoss, "Bold"));
    InterfacePtr<IAttrReport> size(static_cast<IAttrReport*>(
        SnpTextAttrHelper::CreateTextAttribute<ITextAttrRealNumber>(kTextAttrPointSizeBoss, PMReal(9.5))));
    ASSERT_TRUE(size);
    EXPECT_EQ(9.5, size->GetValue().GetReal());
    InterfacePtr<IAttrReport> caps(
        static_cast<IAttrReport*>(SnpTextAttrHelper::CreateTextAttribute<ITextAttrCapitalMode>(
            kTextAttrCapitalModeBoss, IDrawingStyle::kCapSmallLowercase)));
    ASSERT_TRUE(caps);
    AttributeBossList list;
    list.ApplyAttribute(caps);
    list.ApplyAttribute(size);
    list.ApplyAttribute(face);
    EXPECT_EQ(3, list.CountBosses());
    EXPECT_EQ(1, list.FindValue(kTextAttrCapitalModeBoss)->GetInt());
}

}  // namespace
