// Tool tips: the main panel's widgets through `layout-host session` (the
// `tip` step), and the buttons of the other panels on widgets made with
// their IDs in a host with the plug-in. A widget shows its row's string
// key, translated; a widget without a row shows nothing.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "CaseName.h"
#include "IControlView.h"
#include "IPanelControlData.h"
#include "ObjectModel.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "Tips.h"
#include "UIResources.h"
#include "ZantrixID.h"

using nlohmann::json;

namespace {

// A row for both tip suites. An empty key also picks the branch of checks: such a widget must show
// no text, where a row with a key must be marked translatable.
struct TipCase {
    const char* name;
    uint32 widget;
    const char* key;  // "" for no tip
};

// The main panel's widgets.
const TipCase kPanelCases[] = {
    {"Add", 0x149701, "0x149700kMTAddButtonStringKey"},
    {"Load", 0x149702, "0x149700kMTLoadButtonStringKey"},
    {"Save", 0x149703, "0x149700kMTSaveButtonStringKey"},
    {"SaveContent", 0x149704, "0x149700kMTSaveContentButtonStringKey"},
    {"Delete", 0x149705, "0x149700kMTDeleteButtonStringKey"},
    {"Up", 0x149706, "0x149700kMTUpButtonStringKey"},
    {"Down", 0x149707, "0x149700kMTDownButtonStringKey"},
    {"Refresh", 0x149708, "0x149700kMTRefreshButtonStringKey"},
    {"MoveFirst", 0x149729, "0x149700kMTMoveFirstButtonStringKey"},
    {"MoveLast", 0x14972A, "0x149700kMTMoveLastButtonStringKey"},
    {"Duplicate", 0x14972F, "0x149700kMTDuplicateButtonStringKey"},
    {"SelectFrame", 0x14973A, "0x149700kMTSelectFrameInTreeStringKey"},
    {"AddNote", 0x149750, "0x149700kMTAddNoteStringKey"},
    {"CheckOutUsesTheWorkboxKey", 0x149784, "0x149700kWBCheckOutImageButtonStringKey"},
    {"CheckInUsesTheWorkboxKey", 0x149785, "0x149700kWBCheckInImageButtonStringKey"},
    {"FindItem", 0x1498F8, "0x149700kMTFindItemButtonStringKey"},
    {"TreeItselfHasNone", 0x149709, ""},
    {"OwnerTextHasNone", 0x149789, ""},
};

// Buttons of panels built elsewhere, and IDs between the rows.
const TipCase kOtherCases[] = {
    {"LibraryLoadSharesTheKey", 0x149796, "0x149700kMTLoadButtonStringKey"},
    {"ExtensionsLoadSharesTheKey", 0x1497C0, "0x149700kMTLoadButtonStringKey"},
    {"ExtensionsRefreshUsesTheContentBrowserKey", 0x1497BE, "0x149700kCBRefreshButtonStringKey"},
    {"DocumentLinksSelectFrame", 0x14973B, "0x149700kMTSelectFrameInTreeStringKey"},
    {"ImageViewerRefresh", 0x14974D, "0x149700kMTRefreshButtonStringKey"},
    {"WorkboxOpenProject", 0x14977F, "0x149700kWBOpenProjectImageButtonStringKey"},
    {"LibraryPaste", 0x1497A0, "0x149700kLBPasteButtonStringKey"},
    {"ExtensionsInsertVariable", 0x149822, "0x149700kMTInsertVarButtonStringKey"},
    {"LibraryDown", 0x1498F7, "0x149700kMTDownButtonStringKey"},
    {"DocumentLinksUpdate", 0x14992B, "0x149700kMTUpdateCorrespondingItemStringKey"},
    {"BetweenTheRows", 0x149730, ""},
};

// Gives upper-case digits without padding, such as 0x14972A. The text is both the argument in the
// script and the key looked up in the results, so it has to match the spelling of the transcript's
// widget field. The longest result, 0x and eight digits with the terminator, takes 11 of the 16
// bytes.
std::string Hex(uint32 id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", id);
    return text;
}

// One session asks every main-panel widget of the table for its tip.
class PanelTips : public ::testing::TestWithParam<TipCase> {
protected:
    // Runs once before the suite's cases, so the host program is launched once and not for each
    // widget. It writes the script, runs the session and sorts the transcript into the map that
    // the cases read.
    static void SetUpTestSuite() {
        cache = new TempDir;
        std::string script;
        // One line for each row, such as "tip 0x149701" for Add.
        for (const TipCase& c : kPanelCases) script += "tip " + Hex(c.widget) + "\n";
        const std::string path = cache->File("tips.session");
        ASSERT_TRUE(WriteFileText(path, script));
        const std::string transcript = cache->File("transcript.jsonl");
        const Outcome o = RunLayoutHost(cache->Path(), "session --transcript " + Quote(transcript) + " " + Quote(path));
        ASSERT_EQ(0, o.exitCode) << o.err;
        std::istringstream in(ReadFileText(transcript));
        for (std::string line; std::getline(in, line);) {
            const json l = json::parse(line, nullptr, false);
            // Other events are passed over. Results are stored by widget, so the cases do not
            // depend on the order of the transcript, and a widget reported twice keeps its last
            // line.
            if (l.value("event", "") == "tip") tips[l.value("widget", "")] = l;
        }
    }
    static void TearDownTestSuite() {
        delete cache;
        cache = nullptr;
        // The map is static, so without this a repeated run of the suite in one process could pass
        // on the results of the run before.
        tips.clear();
    }
    static TempDir* cache;
    static std::map<std::string, json> tips;
};
TempDir* PanelTips::cache = nullptr;
std::map<std::string, json> PanelTips::tips;

TEST_P(PanelTips, ShowTheirRowsKeyTranslated) {
    const TipCase& c = GetParam();
    // Tells a widget that was never reported from one without a tip. It must come before the
    // lookup below, since operator[] would add an empty entry for a missing widget.
    ASSERT_EQ(1u, tips.count(Hex(c.widget)));
    const json& tip = tips[Hex(c.widget)];
    // The default is a text no row has: with an empty default, a transcript line lacking the field
    // would pass for a widget without a tip.
    EXPECT_EQ(c.key, tip.value("key", "?"));
    if (*c.key) {
        EXPECT_TRUE(tip.value("translatable", false));
        EXPECT_NE(c.key, tip.value("text", ""));  // the plug-in's string tables have its text
        EXPECT_FALSE(tip.value("text", "").empty());
    } else {
        EXPECT_EQ("", tip.value("text", "?"));
    }
}

INSTANTIATE_TEST_SUITE_P(MainPanel, PanelTips, ::testing::ValuesIn(kPanelCases), CaseNameOf<&TipCase::name>());

// These buttons are not in the main panel's session, so each case starts its own host and makes a
// bare button.
class OtherTips : public ::testing::TestWithParam<TipCase> {};

TEST_P(OtherTips, ShowTheirRowsKey) {
    const TipCase& c = GetParam();
    ShellHost host;
    ASSERT_TRUE(host.Started()) << host.Error();
    InterfacePtr<IControlView> button(
        static_cast<IControlView*>(ObjectModel::Get().CreateInstance(kButtonWidgetBoss, IID_ICONTROLVIEW)));
    ASSERT_TRUE(button);
    // Each row uses the same kind of button with the same frame, so the ID given here is all that
    // can lead to a different tip.
    button->Init(WidgetID(c.widget), PMRect(0, 0, 20, 20), 0);
    // Starts as false, so a true value below must have been set by GetTip.
    bool16 translatable = kFalse;
    // Compares the key itself and not its translation, which the main panel's suite covers.
    EXPECT_EQ(c.key, HostTips::GetTip(button, &translatable).GetUTF8String());
    if (*c.key) {
        EXPECT_TRUE(translatable);
    }
}

INSTANTIATE_TEST_SUITE_P(OtherPanels, OtherTips, ::testing::ValuesIn(kOtherCases), CaseNameOf<&TipCase::name>());

// The image viewer's thumbnail, made from the grid's layout as the grid
// makes each one: every part of it serves the plug-in's tip and shows none,
// and all of it goes with the thumbnail's last reference.
struct PartCase {
    const char* name;
    WidgetID widget;
};

const PartCase kThumbnailParts[] = {
    {"Thumbnail", kIVThumbnailWidgetID},
    {"Panel", kIVThumbnailPanelWidgetID},
    {"Image", kIVThumbnailImageWidgetID},
    {"Name", kIVThumbnailNameWidgetID},
};

class ThumbnailTips : public ::testing::TestWithParam<PartCase> {};

TEST_P(ThumbnailTips, EachPartServesTheTipAndShowsNone) {
    const PartCase& c = GetParam();
    ShellHost host;
    ASSERT_TRUE(host.Started()) << host.Error();
    // Three thumbnails are made in turn in one host. Each is released at the end of its round,
    // before the next is made, so a later round shows whether the tips still work after an earlier
    // thumbnail has gone.
    for (int made = 0; made < 3; ++made) {
        InterfacePtr<IControlView> thumbnail(HostUIResources::CreateWidgetFromLayout(kMTPluginID, 1304));
        ASSERT_TRUE(thumbnail);
        InterfacePtr<IPanelControlData> parts(thumbnail, IID_IPANELCONTROLDATA);
        // The thumbnail is itself one of the parts and is taken directly; the others are searched
        // for at every level below it. The result is a plain pointer that holds no reference, so
        // it may be used only while the thumbnail lives.
        IControlView* part = thumbnail->GetWidgetID() == c.widget
                                 ? thumbnail.get()
                                 : parts ? parts->FindWidget(c.widget, IPanelControlData::kSearchAllLevels) : nil;
        ASSERT_TRUE(part) << made;
        InterfacePtr<ITip> tip(part, IID_ITIP);
        // An empty text proves something only when the part has a tip interface, so a part without
        // one fails here.
        ASSERT_TRUE(tip) << made;
        EXPECT_EQ("", tip->GetTipText(PMPoint(1, 1)).GetUTF8String()) << made;
        // Starts as true, the reverse of the button test, so the false expected below must come
        // from GetTip.
        bool16 translatable = kTrue;
        // Asks again the way the host does, since the direct call above does not show what the
        // host makes of an empty text.
        EXPECT_EQ("", HostTips::GetTip(part, &translatable).GetUTF8String()) << made;
        EXPECT_FALSE(translatable) << made;
    }
}

INSTANTIATE_TEST_SUITE_P(ImageViewer, ThumbnailTips, ::testing::ValuesIn(kThumbnailParts),
                         CaseNameOf<&PartCase::name>());

}  // namespace
