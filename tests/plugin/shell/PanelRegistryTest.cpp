// The panels join the shell through its registry: after a log-in the
// browser panels are filled in their order, through whatever panels have
// joined; a panel that has not joined is skipped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MTActionComponent.h"
#include "MTPanelRegistry.h"
#include "ZantrixID.h"

namespace {

std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

void Note(const char* what, const PMString& argument) {
    Calls().push_back(std::string(what) + "(" + argument.GetUTF8String() + ")");
}

// Stand-ins for the browser panels; the extensions browser has not joined.
MT_REGISTER_PANEL(
    Library, kLBPanelWidgetID, [](const PMString& item) { Note("LB refresh", item); },
    [](const PMString& t) { Note("LB enable", t); }, nullptr)
MT_REGISTER_PANEL(
    ImageViewer, kIVPanelWidgetID, [](const PMString& item) { Note("IV refresh", item); },
    [](const PMString& t) { Note("IV enable", t); }, nullptr)
MT_REGISTER_PANEL(
    Workbox, kWBPanelWidgetID, nullptr, [](const PMString& t) { Note("WB enable", t); }, nullptr)
MT_REGISTER_PANEL(
    DocumentLinks, kRVPanelWidgetID, [](const PMString& item) { Note("RV refresh", item); }, nullptr,
    [] { Note("RV selection", PMString()); })
MT_REGISTER_PANEL(
    ContentBrowser, kCBPanelWidgetID, [](const PMString& item) { Note("CB refresh", item); }, nullptr, nullptr)
// A second registration under a panel's WidgetID is ignored.
MT_REGISTER_PANEL(
    LibraryAgain, kLBPanelWidgetID, [](const PMString& item) { Note("second LB refresh", item); }, nullptr, nullptr)

TEST(PanelRegistry, AfterALogInTheBrowserPanelsThatJoinedAreFilledInOrder) {
    Calls().clear();
    MTActionComponent(nullptr).InitialLoadTrees();
    EXPECT_EQ((std::vector<std::string>{"LB refresh()", "IV refresh()", "IV enable()", "WB enable()", "RV selection()",
                                        "CB refresh()"}),
              Calls());
}

TEST(PanelRegistry, CallsForAPanelThatHasNotJoinedDoNothing) {
    Calls().clear();
    MTPanelRegistry::RefreshProjectContext(kEBPanelWidgetID, "item");
    MTPanelRegistry::EnableControlsOfMaster(kMTPanelWidgetID, "P_Page");
    MTPanelRegistry::EnableControlsOfSelectedItem(kCBFieldsTreeViewWidgetID);
    // Operations a joined panel does not offer.
    MTPanelRegistry::RefreshProjectContext(kWBPanelWidgetID, "item");
    MTPanelRegistry::EnableControlsOfSelectedItem(kLBPanelWidgetID);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(nullptr, MTPanelRegistry::FindPanel(kEBPanelWidgetID));
    MTPanelRegistry::RefreshProjectContext(kLBPanelWidgetID, "{A1}");
    EXPECT_EQ(std::vector<std::string>{"LB refresh({A1})"}, Calls());
}

}  // namespace
