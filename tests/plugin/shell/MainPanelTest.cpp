// The main project panel: the table of which of the fifteen buttons each
// template enables (with the tree's answers for the selected item, on
// InDesign and on a host of product class 0x200), the select-frame button
// and the owner line, the panel shown while logged off and its least size;
// and the language flag's picture widget: the red cross box without a
// picture, the picture decoded only when the file changes or the flag asks.
#include <gtest/gtest.h>

#include <filesystem>

#include "CaseName.h"
#include "ControlData.h"
#include "GraphicsPort.h"
#include "HostUI.h"
#include "IControlView.h"
#include "IPanelControlData.h"
#include "ImageImport.h"
#include "MTWidgetHelper.h"
#include "Panels.h"
#include "ShellTestSupport.h"
#include "WidgetData.h"
#include "ZantrixID.h"

namespace fs = std::filesystem;

namespace {

// The buttons in the order of the expected letters.
const WidgetID kButtons[15] = {
    kMTAddButtonWidgetID,      kMTLoadButtonWidgetID,      kMTSaveButtonWidgetID,      kMTSaveContentButtonWidgetID,
    kMTDeleteButtonWidgetID,   kMTDuplicateButtonWidgetID, kMTMoveFirstButtonWidgetID, kMTUpButtonWidgetID,
    kMTDownButtonWidgetID,     kMTMoveLastButtonWidgetID,  kMTRefreshButtonWidgetID,   kMTAddNoteButtonWidgetID,
    kMTFindItemButtonWidgetID, kMTCheckOutButtonWidgetID,  kMTCheckInButtonWidgetID,
};

// Asking for the panel's own ID returns the panel itself; any other ID is searched for through all
// levels below it. The result is nil when the panel manager, the panel or the widget is not found.
IControlView* MainPanelWidget(const WidgetID& id) {
    InterfacePtr<IPanelMgr> panels(PanelUtils::QueryPanelMgr());
    IControlView* panel = panels ? panels->GetVisiblePanel(kMTPanelWidgetID) : nil;
    if (!panel || id == kMTPanelWidgetID) return panel;
    InterfacePtr<IPanelControlData> data(panel, IID_IPANELCONTROLDATA);
    return data ? data->FindWidget(id, IPanelControlData::kSearchAllLevels) : nil;
}

// Gives one character per button, in the order of kButtons. A button that is not found gives '?',
// which matches neither letter of an expected row, so a missing button fails the comparison
// instead of passing as disabled.
std::string ButtonStates() {
    std::string out;
    for (const WidgetID& id : kButtons) {
        IControlView* button = MainPanelWidget(id);
        out += !button ? '?' : button->IsEnabled() ? '1' : '0';
    }
    return out;
}

// Sets a known starting state, so that a '0' read later was caused by the call under test.
// MainPanelWidget must find each button, as its result is used unchecked. The select-frame button
// is not in kButtons, so it is enabled separately and ButtonStates does not report it.
void EnableAllButtons() {
    for (const WidgetID& id : kButtons) MainPanelWidget(id)->Enable();
    MainPanelWidget(kMTSelectFrameButtonWidgetID)->Enable();
}

// The tree as a case describes it: the selected item "I", its parent "P"
// and the parent's parent "G".
struct TreeFacts {
    // When false, the query for the selected item answers an empty string.
    bool selected = true;
    bool pageBelow = false;
    int32 children = 0;
    const char* name = "Item";
    const char* grandparentTemplate = "";
};
// Global because the lambdas of kFakeTree capture nothing and read their answers here. It keeps
// its value from one test to the next, so a test sets it before relying on the fake tree.
TreeFacts gTree;

// The widget IDs passed in are ignored: there is one tree, whichever widget asks. Items other than
// those a query knows get an empty string, 0 or false.
const MTTreeQueries kFakeTree = {
    [](WidgetID, WidgetID) { return PMString(gTree.selected ? "I" : ""); },
    [](const PMString& item, WidgetID, WidgetID) {
        // The chain ends after two steps: "I" gives "P", "P" gives "G", and "G" gives an empty
        // string.
        return PMString(item == PMString("I") ? "P" : item == PMString("P") ? "G" : "");
    },
    [](const PMString& item, WidgetID, WidgetID) {
        // "I" and "P" have no template here, so a grandparent's template is found only by going up
        // exactly two parents from the selected item.
        return PMString(item == PMString("G") ? gTree.grandparentTemplate : "");
    },
    [](const PMString& item, WidgetID, WidgetID) { return PMString(item == PMString("I") ? gTree.name : ""); },
    [](const PMString& item, WidgetID, WidgetID) { return item == PMString("I") ? gTree.children : 0; },
    [](const PMString& item, const PMString& templateName, WidgetID, WidgetID) {
        // Asking about another item or for another template than P_Page gives false, even when
        // pageBelow is set.
        return item == PMString("I") && templateName == PMString("P_Page") && gTree.pageBelow;
    },
};

// One row of the table: the inputs, and the expected states as fifteen letters in the order of
// kButtons. For example "010100000010000" has ones at positions 1, 3 and 10 counted from 0: load,
// save content and refresh.
struct EnablingCase {
    const char* name;
    const char* templateName;
    uint32 productFS;
    TreeFacts tree;
    const char* buttons;  // add load save content delete dup first up down last refresh note find out in
};

// This helper and the three after it start from the default facts and change a single one, so a
// row shows just what matters to it.
TreeFacts Page() {
    TreeFacts t;
    t.pageBelow = true;
    return t;
}
TreeFacts Named(const char* name) {
    TreeFacts t;
    t.name = name;
    return t;
}
TreeFacts WithChildren() {
    TreeFacts t;
    t.children = 2;
    return t;
}
TreeFacts UnderSnippetsFolder() {
    TreeFacts t;
    // Written in another case than the "Snippets folder" rows, so the parent's template must be
    // matched without regard to case. The match turns on load and save, which the SnippetElsewhere
    // row has off.
    t.grandparentTemplate = "snippets FOLDER";
    return t;
}

// Several rows come in pairs that differ in one input. P_Project with a page below has load
// enabled on 0x100 but not on 0x200; Documents folder aside, P_Document loses save and save
// content there. P_PageX guards against matching a template by its beginning.
const EnablingCase kEnablingCases[] = {
    {"EmptyDisablesAll", "", 0x100, TreeFacts(), "000000000000000"},
    {"UnknownDisablesAll", "P_Unknown", 0x100, TreeFacts(), "000000000000000"},
    {"LongerNameIsNoMatch", "P_PageX", 0x100, TreeFacts(), "000000000000000"},
    {"PageInAnyCase", "p_PAGE", 0x100, TreeFacts(), "011111111111011"},
    {"ProjectWithAPageBelow", "P_Project", 0x100, Page(), "010100000010000"},
    {"ProjectWithoutAPage", "P_Project", 0x100, TreeFacts(), "000100000010000"},
    {"ProjectOnClass200", "P_Project", 0x200, Page(), "000100000010000"},
    {"BookWithAPageBelow", "P_Book", 0x100, Page(), "110100000010000"},
    {"Script", "P_Script", 0x100, TreeFacts(), "000110111110000"},
    {"Document", "P_Document", 0x100, Page(), "111110111110000"},
    {"DocumentOnClass200", "P_Document", 0x200, Page(), "110010111110000"},
    {"SnippetUnderTheSnippetsFolder", "P_Snippet", 0x100, UnderSnippetsFolder(), "011111111110100"},
    {"SnippetElsewhere", "P_Snippet", 0x100, TreeFacts(), "000111111110100"},
    {"SnippetOnClass200", "P_Snippet", 0x200, UnderSnippetsFolder(), "011111111110100"},
    {"StickyNote", "P_StickyNote", 0x100, TreeFacts(), "000110111110100"},
    {"FolderNamedPages", "Folder", 0x100, Named("pages"), "100000000010000"},
    {"FolderNamedOtherwise", "Books folder", 0x100, Named("Covers"), "000000000010000"},
    {"PagesFolderWithChildren", "Pages folder", 0x100, WithChildren(), "110111111110000"},
    {"PagesFolderOnClass200", "Pages folder", 0x200, WithChildren(), "100111111110000"},
    {"DocumentsFolder", "Documents folder", 0x100, Page(), "110110111110000"},
    {"Image", "P_Text", 0x100, TreeFacts(), "000100000010000"},
    {"SnippetsFolder", "Snippets folder", 0x100, TreeFacts(), "101111111110000"},
    {"SnippetsFolderOnClass200", "Snippets folder", 0x200, TreeFacts(), "100111111110000"},
};

class ButtonEnabling : public ::testing::TestWithParam<EnablingCase> {
protected:
    // The queries are set through a static call and outlast the test, so the fake tree is taken
    // out again here.
    void TearDown() override { MTWidgetHelper::SetTreeQueries(nullptr); }
};

TEST_P(ButtonEnabling, SetsAllFifteenButtonsByTheTemplatesRow) {
    const EnablingCase& c = GetParam();
    // Built in the test body rather than in the fixture because the product class differs from
    // case to case. It is therefore destroyed before TearDown runs.
    ShellHost host(c.productFS);
    ASSERT_TRUE(host.Started()) << host.Error();
    gTree = c.tree;
    MTWidgetHelper::SetTreeQueries(&kFakeTree);
    // No state of a former template survives.
    EnableAllButtons();
    MTWidgetHelper::EnableControlsOfMaster(c.templateName);
    EXPECT_EQ(c.buttons, ButtonStates());
}

INSTANTIATE_TEST_SUITE_P(Templates, ButtonEnabling, ::testing::ValuesIn(kEnablingCases),
                         CaseNameOf<&EnablingCase::name>());

class MainPanel : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.Started()) << host.Error(); }
    void TearDown() override { MTWidgetHelper::SetTreeQueries(nullptr); }

    static std::string OwnerLine() {
        InterfacePtr<ITextControlData> text(MainPanelWidget(kMTOwnerTextWidgetID), IID_ITEXTCONTROLDATA);
        return text ? text->GetString().GetUTF8String() : "<none>";
    }

    ShellHost host;
};

// The first half uses a template that enables most buttons, yet the empty user name wins. The
// second uses the empty template, which disables all fifteen, and the button must stay as it was.
TEST_F(MainPanel, TheSelectFrameButtonIsDisabledOnlyWhileLoggedOff) {
    SetSessionValue("Username", "");
    EnableAllButtons();
    MTWidgetHelper::EnableControlsOfMaster("P_Page");
    EXPECT_FALSE(MainPanelWidget(kMTSelectFrameButtonWidgetID)->IsEnabled());
    SetSessionValue("Username", "demo");
    // The first half left the button disabled. Enabling it by hand means the last check shows that
    // the call leaves it alone, not that the call turns it on.
    MainPanelWidget(kMTSelectFrameButtonWidgetID)->Enable();
    MTWidgetHelper::EnableControlsOfMaster("");
    EXPECT_TRUE(MainPanelWidget(kMTSelectFrameButtonWidgetID)->IsEnabled());
}

TEST_F(MainPanel, TheOwnerLineIsEmptyWithoutASelectionAndNobodyWhenTheServerNamesNone) {
    // No fake tree is installed yet, so there is no selected item although a template is given.
    MTWidgetHelper::EnableControlsOfMaster("P_Page");
    EXPECT_EQ("", OwnerLine());
    // Resets what an earlier case may have left, so that "I" is selected again.
    gTree = TreeFacts();
    MTWidgetHelper::SetTreeQueries(&kFakeTree);
    // No server answers: the owner is empty.
    SetSessionValue("URL", "http://127.0.0.1:1/");
    MTWidgetHelper::EnableControlsOfMaster("P_Page");
    EXPECT_EQ("Checked out by nobody", OwnerLine());
}

TEST_F(MainPanel, ShownWhileLoggedOffItDisablesItsButtons) {
    ASSERT_TRUE(HostUI::HidePanel(kMTPanelWidgetID).IsDone());
    // Done between hiding and showing, so the zeros below can come only from showing the panel. No
    // user name is set in this test.
    EnableAllButtons();
    ASSERT_TRUE(HostUI::ShowPanel(kMTPanelWidgetID).IsDone());
    EXPECT_EQ("000000000000000", ButtonStates());
    EXPECT_FALSE(MainPanelWidget(kMTSelectFrameButtonWidgetID)->IsEnabled());
}

// Each resize goes below the minimum in one direction only, which shows that width and height are
// limited separately: 200 by 500 becomes 340 by 500, and 400 by 100 becomes 400 by 386.
TEST_F(MainPanel, IsNeverSmallerThan340By386) {
    ASSERT_TRUE(HostUI::ResizePanel(kMTPanelWidgetID, PMPoint(200, 500)).IsDone());
    EXPECT_EQ(340.0, MainPanelWidget(kMTPanelWidgetID)->GetFrame().Width());
    EXPECT_EQ(500.0, MainPanelWidget(kMTPanelWidgetID)->GetFrame().Height());
    ASSERT_TRUE(HostUI::ResizePanel(kMTPanelWidgetID, PMPoint(400, 100)).IsDone());
    EXPECT_EQ(400.0, MainPanelWidget(kMTPanelWidgetID)->GetFrame().Width());
    EXPECT_EQ(386.0, MainPanelWidget(kMTPanelWidgetID)->GetFrame().Height());
}

// ---- the picture widget of the language flag

bool IsRed(uint32 pixel) { return (pixel >> 16) >= 0xC0 && ((pixel >> 8) & 0xFF) < 0x40 && (pixel & 0xFF) < 0x40; }

class FlagPicture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.Started()) << host.Error();
        flag = MainPanelWidget(kMTLanguageFlagWidgetID);
        ASSERT_TRUE(flag);
        // The same size as the surfaces the tests draw on, which puts the centre of the widget at
        // pixel (50, 30).
        flag->SetFrame(PMRect(0, 0, 100, 60));
    }

    // Path and read-again flag are two separate interfaces of the same widget. Both are written
    // each time, so a request left from an earlier call does not cause a decode.
    void SetFile(const std::string& path, bool readAgain = false) {
        InterfacePtr<ISysFileData> file(flag, IID_ISYSFILEDATA);
        file->Set(IDFile(path));
        InterfacePtr<IBoolData> again(flag, IID_IBOOLDATA);
        again->Set(readAgain ? kTrue : kFalse);
    }

    // Draws the widget; the decodes it took.
    int64 Draw(GraphicsSurface& surface) {
        // The counter is not reset between drawings, so the difference is what this drawing added.
        const int64 before = HostImageImport::CountDecodes();
        flag->Draw(&surface, nullptr);
        return HostImageImport::CountDecodes() - before;
    }

    static std::string Flag(const char* name) { return std::string(ZX_SAMPLE_FIXTURE_DIR) + "/files/flags/" + name; }

    ShellHost host;
    // Found in SetUp once the host has started; the fixture does not delete it.
    IControlView* flag = nullptr;
};

TEST_F(FlagPicture, WithoutAPictureItShowsTheRedCrossBox) {
    // Three ways to have no picture: no path, a path to nothing, and a file that exists but is not
    // an image.
    for (const std::string& file : {std::string(), std::string("/no/such/flag.png"), SourceDir() + "/README.md"}) {
        SetFile(file);
        GraphicsSurface surface(100, 60);
        Draw(surface);
        // The box from (38, 23) to (62, 37): its diagonals are red, its
        // centre too; outside it the background of colour 3.
        EXPECT_TRUE(IsRed(surface.GetPixel(50, 30))) << file;
        // The box is 24 wide and 14 high, so 2 pixels in from either side a diagonal has moved 2 *
        // 14 / 24, about 1.2, from the bottom edge at 37. That is about 35.8, in pixel row 35.
        EXPECT_TRUE(IsRed(surface.GetPixel(40, 35))) << file;
        EXPECT_TRUE(IsRed(surface.GetPixel(60, 35))) << file;
        // This point and the next lie 8 pixels outside the box, to its left and right.
        EXPECT_FALSE(IsRed(surface.GetPixel(30, 30))) << file;
        EXPECT_FALSE(IsRed(surface.GetPixel(70, 30))) << file;
        EXPECT_EQ(surface.GetPixel(5, 5), surface.GetPixel(95, 55)) << file;
    }
}

TEST_F(FlagPicture, DecodesOnlyWhenTheFileChangesOrTheFlagAsks) {
    GraphicsSurface surface(100, 60);
    SetFile(Flag("en.png"));
    EXPECT_EQ(1, Draw(surface));
    const uint32 english = surface.GetPixel(50, 30);
    EXPECT_FALSE(IsRed(english));
    EXPECT_EQ(0, Draw(surface));  // the same file: from the cache
    flag->SetFrame(PMRect(0, 0, 50, 30));
    EXPECT_EQ(0, Draw(surface));  // a new size alone decodes nothing
    // Restores the size before the pixel at (50, 30) is compared again; in a frame of 50 by 30
    // that point is the corner, not the centre.
    flag->SetFrame(PMRect(0, 0, 100, 60));
    // The path stays the same, so the decode counted next can come only from the flag.
    SetFile(Flag("en.png"), true);
    EXPECT_EQ(1, Draw(surface));  // the flag asks
    InterfacePtr<IBoolData> again(flag, IID_IBOOLDATA);
    EXPECT_FALSE(again->GetBool());  // and is reset by the drawing
    SetFile(Flag("de.png"));
    // A fresh surface, so the pixel compared below cannot be left over from the English flag.
    GraphicsSurface german(100, 60);
    EXPECT_EQ(1, Draw(german));
    EXPECT_NE(english, german.GetPixel(50, 30));
    // A file that cannot be read is tried again at every drawing, and the
    // cross shows meanwhile.
    SetFile("/no/such/flag.png");
    // Drawn over the German flag, so a red centre also shows that the old picture was replaced.
    Draw(german);
    EXPECT_TRUE(IsRed(german.GetPixel(50, 30)));
}

}  // namespace
