// The user-interface entries of a resource file: a file with a wrong entry
// refuses the start and names the entry; nothing of it stays declared.
#include <filesystem>

#include "CaseName.h"
#include "Panels.h"
#include "UIResources.h"
#include "UITestSupport.h"

using namespace uitest;

namespace {

// One edit of the good resource file and the error it must cause. Working from the good file keeps
// the rest of the text valid, so the message can come from the edited entry alone.
struct BrokenCase {
    const char* name;
    // Must occur in the good file, and its first occurrence must lie in the entry that the message
    // names, since Replace changes no other.
    const char* from;  // text of the good file
    const char* to;    // what it becomes
    const char* message;
};

// Changes the first occurrence only. Without a match it returns an empty string instead of the
// unchanged text, so a case that no longer fits the good file fails at the caller's assertion and
// is not mistaken for a broken file that started.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at == std::string::npos) return std::string();
    return text.replace(at, from.size(), to);
}

// Not based on UIHostTest, whose SetUp would already have started the host with the good plug-in.
class UIResourceFileTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(UIResourceFileTest, RefusesTheStartNamingTheEntry) {
    const BrokenCase& c = GetParam();
    TempDir dir;
    const std::string good = ReadFileText(SourceDir() + "/tests/host/ui/TestUIPlugIn.resources.json");
    const std::string broken = Replace(good, c.from, c.to);
    ASSERT_FALSE(broken.empty()) << "the good file has no " << c.from;
    // The plug-in is copied under a new name so that the edited resource file can lie beside it
    // with the same base name, Broken, leaving the good pair untouched.
    std::filesystem::copy_file(TestPluginPath(), dir.File("Broken.so"));
    ASSERT_TRUE(WriteFileText(dir.File("Broken.resources.json"), broken));

    HostOptions options;
    options.cacheRoot = dir.Path();
    options.plugins = {dir.File("Broken.so")};
    std::string error;
    EXPECT_FALSE(HostApplication::Get().Start(options, &error));
    // The whole text is compared: the path of the resource file, a colon and a space, then the
    // message for the entry.
    EXPECT_EQ(error, dir.File("Broken.resources.json") + ": " + c.message);
    // Entries read before the wrong one must not stay behind. The edited dialog, action and menu
    // entries are no panels, yet the panel list has to be empty for them too.
    EXPECT_TRUE(HostUIResources::GetPanels().empty());

    // The good file starts afterwards, with its panels once.
    options.plugins = {TestPluginPath()};
    // Uses the same application object as the refused start. A panel left over from that attempt
    // would show up as a surplus ID in the list compared below.
    ASSERT_TRUE(HostApplication::Get().Start(options, &error)) << error;
    {
        // The inner block ends this pointer's life before Quit, so the test holds no panel manager
        // while the host shuts down.
        InterfacePtr<IPanelMgr> mgr(PanelUtils::QueryPanelMgr());
        EXPECT_EQ(mgr->GetPanelIDs(), (std::vector<WidgetID>{kPanel, kTreePanel}));
    }
    HostApplication::Get().Quit();
}

// Each case edits one value. DialogDeclaredTwice, for example, turns view 101 into 100, which
// collides with the dialog already declared as 100, and PositionAsText keeps the value 4 but
// quotes it, so that only its type is wrong.
INSTANTIATE_TEST_SUITE_P(
    Entries, UIResourceFileTest,
    ::testing::Values(
        BrokenCase{"UnknownKind", "\"kind\": \"label\"", "\"kind\": \"slider\"",
                   "panel kTestPanelWidgetID, widget kLabelWidgetID: unknown kind \"slider\""},
        BrokenCase{"ParentNotAPanel", "\"parent\": \"kHiddenGroupWidgetID\"", "\"parent\": \"kStatusWidgetID\"",
                   "panel kTestPanelWidgetID: the parent of widget kInnerButtonWidgetID is no panel declared "
                   "before it"},
        BrokenCase{"WidgetDeclaredTwice", "{ \"id\": \"kLabelWidgetID\"", "{ \"id\": \"kEditWidgetID\"",
                   "panel kTestPanelWidgetID: widget kEditWidgetID is declared twice"},
        BrokenCase{"HiddenRootOfNoTree", "\"kind\": \"label\"", "\"kind\": \"label\", \"rootShown\": false",
                   "panel kTestPanelWidgetID, widget kLabelWidgetID: only a tree hides its root"},
        BrokenCase{"NegativeFrame", "\"frame\": [10, 180, 200, 20]", "\"frame\": [10, 180, -200, 20]",
                   "panel kTestPanelWidgetID, widget kEditWidgetID: a frame's width and height must not be "
                   "negative"},
        BrokenCase{"FrameOfThreeNumbers", "\"frame\": [10, 180, 200, 20]", "\"frame\": [10, 180, 200]",
                   "panel kTestPanelWidgetID, widget kEditWidgetID: \"frame\" must be 4 numbers"},
        BrokenCase{"ClassOfAnotherKind", "\"class\": \"kTestButtonBoss\"", "\"class\": \"kTestPanelBoss\"",
                   "panel kTestPanelWidgetID: the class of widget kLoginButtonWidgetID is not a button"},
        BrokenCase{"DialogDeclaredTwice", "\"view\": 101", "\"view\": 100", "dialog 100 is declared twice"},
        BrokenCase{"ActionWithoutComponent",
                   "\"component\": \"kTestActionComponentBoss\", \"name\": \"0x610000kOffKey\"",
                   "\"name\": \"0x610000kOffKey\"", "an action needs an \"id\" and a \"component\""},
        BrokenCase{"PositionAsText", "\"position\": 4.0", "\"position\": \"4\"",
                   "menu entry \"kOffActionID\": \"position\" must be a number"},
        BrokenCase{"StateOutOfRange", "\"text\": \"0x610000kCheckKey\"",
                   "\"text\": \"0x610000kCheckKey\", \"state\": 3",
                   "panel kTestPanelWidgetID, widget kCheckWidgetID: \"state\" must be 0, 1 or 2"}),
    CaseNameOf<&BrokenCase::name>());

}  // namespace
