// TStyleBuilder: the walk over Styles and the creation and adjustment of
// paragraph, character, table and cell styles.
#include <string>
#include <vector>
#include "BuilderTestSupport.h"
#include "ICommand.h"
#include "Styles.h"
#include "TStyleBuilder.h"
#include "TextIDs.h"
#include "CommandJournal.h"

namespace {

// Feeds Styles XML to TStyleBuilder and checks the styles it leaves in the document, along with
// the commands it issued. BuildStyles imports the XML and runs DoStyles, after which Find and Own
// look up a style by kind and name and read one of its attributes. Tests that care about commands
// clear the journal first, since CreateCommands reads whatever it has gathered. The parameterized
// fixture repeats the create and adjust checks for the character, paragraph, table and cell kinds.
class StyleBuilderTest : public BuilderTest {
protected:
    void BuildStyles(const std::string& xml) {
        const XMLReference root = Import(xml);
        TStyleBuilder builder;
        builder.DoStyles(doc, root);
    }
    UID Find(StyleKind kind, const char* name) { return HostTextStyles::FindStyle(doc, kind, PMString(name)); }
    // The returned pointer refers to the list held in fHeld, so use it before the next call to
    // Own, which replaces that list. It is null when the list has no such attribute, and callers
    // assert on that before reading a value.
    const AttrValue* Own(StyleKind kind, const char* name, uint32 cls) {
        fHeld = HostTextStyles::GetAttributes(Ref(Find(kind, name)));
        return fHeld.FindValue(ClassID(cls));
    }
    // Filters the journal down to the commands that create one of the four style kinds, in the
    // order they were issued. Adjusting commands are left out, so the size of the result tells how
    // many styles were created.
    std::vector<ClassID> CreateCommands() {
        std::vector<ClassID> classes;
        for (const CommandRecord& record : CmdUtils::GetJournal()) {
            const ClassID cls = record.commandClass;
            if (cls == kCreateParaStyleCmdBoss || cls == kCreateCharStyleCmdBoss || cls == kCreateTableStyleCmdBoss ||
                cls == kCreateCellStyleCmdBoss)
                classes.push_back(cls);
        }
        return classes;
    }
    // Keeps the attributes alive after Own returns; a local list there would leave the returned
    // pointer dangling. It also lets a test inspect the whole list of the style last looked up.
    AttributeBossList fHeld;
};

struct KindCase {
    const char* container;
    StyleKind kind;
    // Must set exactly the attribute in cls to the number in value, because the creation test
    // expects the new style to hold a single attribute.
    const char* setting;  // one child of the Style element
    uint32 cls;
    PMReal value;
    uint32 otherCls;  // a setting the element does not name
};

const KindCase kKindCases[] = {
    {"CharacterStyles", kCharacterStyleKind, "<FontSize>9</FontSize>", 0x1B03, 9, 0x1B06},
    {"ParagraphStyles", kParagraphStyleKind, "<LeftIndent>5</LeftIndent>", 0x1B16, 5, 0x1B17},
    {"TableStyles", kTableStyleKind, "<SpaceBefore>6</SpaceBefore>", 0xB662, 6, 0xB663},
    {"CellStyles", kCellStyleKind, "<InsetTop>2</InsetTop>", 0xB62C, 2, 0xB62B},
};

class StyleKindTest : public StyleBuilderTest, public ::testing::WithParamInterface<KindCase> {};

// The BasedOn element names a style this test does not create, and the new style is expected to
// hang from the root of its kind.
TEST_P(StyleKindTest, CreatesAStyleBasedOnTheRootWithoutNextStyle) {
    const KindCase& c = GetParam();
    BuildStyles(std::string("<Styles><") + c.container + "><Style Stylename='New'>" + c.setting +
                "<BasedOn>Other</BasedOn></Style></" + c.container + "></Styles>");
    const UID style = Find(c.kind, "New");
    ASSERT_NE(kInvalidUID, style);
    EXPECT_EQ(HostTextStyles::GetRootStyle(doc, c.kind), HostTextStyles::GetBasedOn(Ref(style)));
    EXPECT_EQ(kInvalidUID, HostTextStyles::GetNextStyle(Ref(style)));
    const AttrValue* value = Own(c.kind, "New", c.cls);
    ASSERT_NE(nullptr, value);
    EXPECT_EQ(c.value, value->GetReal());
    // fHeld still holds the list that Own fetched above. A count of 1 shows that BasedOn added no
    // attribute and that no unnamed settings were written.
    EXPECT_EQ(1, fHeld.CountBosses());
}

TEST_P(StyleKindTest, AdjustsAnExistingStyleKeepingItsDescriptionAndOtherSettings) {
    const KindCase& c = GetParam();
    const UID parent = HostTextStyles::CreateStyle(doc, c.kind, PMString("Parent"));
    const UID next = HostTextStyles::CreateStyle(doc, c.kind, PMString("Next"));
    // The style starts with 1 for the attribute the XML sets and 7 for one it does not mention.
    // For character styles the first must go from 1 to 9 while the second stays 7.
    AttributeBossList own;
    own.ApplyAttribute(ClassID(c.cls), AttrValue::Real(1));
    own.ApplyAttribute(ClassID(c.otherCls), AttrValue::Real(7));
    StyleInfo info;
    info.name = PMString("Existing");
    info.basedOn = parent;
    info.nextStyle = next;
    info.kind = c.kind;
    const UID existing = HostTextStyles::CreateStyle(doc, c.kind, info, own);
    ASSERT_NE(kInvalidUID, existing);
    const AttributeBossList before = HostTextStyles::GetAttributes(Ref(existing));

    BuildStyles(std::string("<Styles><") + c.container + "><Style Stylename='Existing'>" + c.setting + "</Style></" +
                c.container + "></Styles>");
    EXPECT_EQ(existing, Find(c.kind, "Existing"));
    EXPECT_EQ(parent, HostTextStyles::GetBasedOn(Ref(existing)));
    EXPECT_EQ(next, HostTextStyles::GetNextStyle(Ref(existing)));
    const AttributeBossList after = HostTextStyles::GetAttributes(Ref(existing));
    // An equal count shows that the new value replaced the old one instead of being added next to
    // it.
    EXPECT_EQ(before.CountBosses(), after.CountBosses());
    ASSERT_NE(nullptr, after.FindValue(ClassID(c.cls)));
    EXPECT_EQ(c.value, after.FindValue(ClassID(c.cls))->GetReal());
    ASSERT_NE(nullptr, after.FindValue(ClassID(c.otherCls)));
    EXPECT_EQ(7, after.FindValue(ClassID(c.otherCls))->GetReal());
}

// Without a name generator GoogleTest labels the cases by index, so 0 is the character row and 3
// the cell row; reordering the table changes the labels.
INSTANTIATE_TEST_SUITE_P(Kinds, StyleKindTest, ::testing::ValuesIn(kKindCases));

// The XML lists the kinds as table, cell, paragraph, character, but creation must run character,
// paragraph, cell, table. P refers to the character style Numbers, which has to exist by the time
// P is built for its UID to be stored.
TEST_F(StyleBuilderTest, CharacterStylesAreBuiltFirstWhateverTheOrder) {
    CmdUtils::ClearJournal();
    BuildStyles(
        "<Styles>"
        "<TableStyles><Style Stylename='T'/></TableStyles>"
        "<CellStyles><Style Stylename='C'/></CellStyles>"
        "<ParagraphStyles><Style Stylename='P'><Bullets CharStyle='Numbers'>Numbered</Bullets></Style>"
        "</ParagraphStyles>"
        "<CharacterStyles><Style Stylename='Numbers'/></CharacterStyles>"
        "</Styles>");
    EXPECT_EQ((std::vector<ClassID>{kCreateCharStyleCmdBoss, kCreateParaStyleCmdBoss, kCreateCellStyleCmdBoss,
                                    kCreateTableStyleCmdBoss}),
              CreateCommands());
    // The numbering of P finds the character style of the same Styles element.
    const AttrValue* numberStyle = Own(kParagraphStyleKind, "P", 0x1A420);
    ASSERT_NE(nullptr, numberStyle);
    EXPECT_EQ(Find(kCharacterStyleKind, "Numbers"), numberStyle->GetUID());
}

TEST_F(StyleBuilderTest, StylesAnywhereBelowTheElementAreBuilt) {
    BuildStyles(
        "<Document><Pages><Page><Styles><ParagraphStyles><Style Stylename='Deep'/></ParagraphStyles>"
        "</Styles></Page></Pages></Document>");
    EXPECT_NE(kInvalidUID, Find(kParagraphStyleKind, "Deep"));
}

// Group is looked through, so Grouped is found below it, but the search stops at a Style element
// and Nested is not built.
TEST_F(StyleBuilderTest, StylesWalkedThroughOtherElementsButNotThroughStyles) {
    BuildStyles(
        "<Styles><ParagraphStyles><Group><Style Stylename='Grouped'>"
        "<Style Stylename='Nested'/></Style></Group></ParagraphStyles></Styles>");
    EXPECT_NE(kInvalidUID, Find(kParagraphStyleKind, "Grouped"));
    EXPECT_EQ(kInvalidUID, Find(kParagraphStyleKind, "Nested"));
}

// Comparing the count before and after catches a style created under whatever name, which looking
// up Lost and Lost2 would not.
TEST_F(StyleBuilderTest, ContainerNamesMatchOnlyInTheirExactCase) {
    const int32 before = HostTextStyles::CountStyles(doc, kParagraphStyleKind);
    BuildStyles(
        "<Styles><paragraphstyles><Style Stylename='Lost'/></paragraphstyles>"
        "<ParagraphStyles><style Stylename='Lost2'/></ParagraphStyles></Styles>");
    EXPECT_EQ(before, HostTextStyles::CountStyles(doc, kParagraphStyleKind));
}

// The search for Styles goes down through other elements, as the Deep case shows, but does not
// carry on inside a Styles element it has found.
TEST_F(StyleBuilderTest, AStylesElementInsideStylesIsNotSearched) {
    BuildStyles(
        "<Styles><Extra><Styles><ParagraphStyles><Style Stylename='Inner'/></ParagraphStyles></Styles>"
        "</Extra></Styles>");
    EXPECT_EQ(kInvalidUID, Find(kParagraphStyleKind, "Inner"));
}

// The journal is cleared after the import, so it holds what DoStyles did and nothing earlier. The
// missing swatch shows that the settings are not processed for a nameless style, not even the
// colour they would need.
TEST_F(StyleBuilderTest, AStyleWithoutStylenameChangesNothing) {
    const XMLReference root =
        Import("<Styles><ParagraphStyles><Style><FontColor>New</FontColor></Style></ParagraphStyles></Styles>");
    CmdUtils::ClearJournal();
    TStyleBuilder().DoStyles(doc, root);
    EXPECT_TRUE(CmdUtils::GetJournal().empty());
    EXPECT_EQ(kInvalidUID, HostSwatches::FindSwatch(doc, PMString("New")));
}

// A name identifies a style within its kind, so the two must keep separate sizes, 12 and 8.
TEST_F(StyleBuilderTest, ParagraphAndCharacterStylesOfOneNameStandSideBySide) {
    BuildStyles(
        "<Styles><ParagraphStyles><Style Stylename='Same'><FontSize>12</FontSize></Style></ParagraphStyles>"
        "<CharacterStyles><Style Stylename='Same'><FontSize>8</FontSize></Style></CharacterStyles></Styles>");
    ASSERT_NE(nullptr, Own(kParagraphStyleKind, "Same", 0x1B03));
    EXPECT_EQ(12, Own(kParagraphStyleKind, "Same", 0x1B03)->GetReal());
    ASSERT_NE(nullptr, Own(kCharacterStyleKind, "Same", 0x1B03));
    EXPECT_EQ(8, Own(kCharacterStyleKind, "Same", 0x1B03)->GetReal());
}

// One create command is expected for two elements. The second sets the size from 12 to 14, and the
// indent of 4, which it does not mention, stays from the first.
TEST_F(StyleBuilderTest, TheSecondStyleOfANameAdjustsTheFirst) {
    CmdUtils::ClearJournal();
    BuildStyles(
        "<Styles><ParagraphStyles>"
        "<Style Stylename='Twice'><FontSize>12</FontSize><LeftIndent>4</LeftIndent></Style>"
        "<Style Stylename='Twice'><FontSize>14</FontSize></Style>"
        "</ParagraphStyles></Styles>");
    EXPECT_EQ(1u, CreateCommands().size());
    ASSERT_NE(nullptr, Own(kParagraphStyleKind, "Twice", 0x1B03));
    EXPECT_EQ(14, Own(kParagraphStyleKind, "Twice", 0x1B03)->GetReal());
    ASSERT_NE(nullptr, Own(kParagraphStyleKind, "Twice", 0x1B16));
    EXPECT_EQ(4, Own(kParagraphStyleKind, "Twice", 0x1B16)->GetReal());
}

// The second Tab has a Position but lacks the other three attributes, and it yields no stop. The
// resulting empty list must still replace the one stored before: the attribute is present, with
// zero tabs, rather than left at the old stop.
TEST_F(StyleBuilderTest, AdjustingWithAnEmptyTabsListRemovesTheStops) {
    BuildStyles(
        "<Styles><ParagraphStyles>"
        "<Style Stylename='Tabbed'><Tabs><Tab LeaderCount='0' Position='36' Alignment='0' AlignToChar='0'/>"
        "</Tabs></Style>"
        "<Style Stylename='Tabbed'><Tabs><Tab Position='9'/></Tabs></Style>"
        "</ParagraphStyles></Styles>");
    const AttrValue* tabs = Own(kParagraphStyleKind, "Tabbed", 0x1B29);
    ASSERT_NE(nullptr, tabs);
    EXPECT_EQ(0, tabs->GetTabs().size());
}

// Each call has one usable argument and one that is not, so both checks are exercised separately,
// and neither may leave a command in the journal.
TEST_F(StyleBuilderTest, NoDocumentOrUnresolvedElementBuildsNothing) {
    const XMLReference root = Import("<Styles><ParagraphStyles><Style Stylename='X'/></ParagraphStyles></Styles>");
    CmdUtils::ClearJournal();
    TStyleBuilder builder;
    builder.DoStyles(UIDRef::gNull, root);
    builder.DoStyles(doc, kInvalidXMLReference);
    EXPECT_TRUE(CmdUtils::GetJournal().empty());
}

}  // namespace
