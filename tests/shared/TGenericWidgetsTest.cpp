// The widget helpers on a panel of the user-interface host: a panel with a
// nested group, found by the panel's WidgetID through the panel manager or
// by its widget list, at any depth.
#include <gtest/gtest.h>

#include <memory>

#include "CaseName.h"
#include "IPanelControlData.h"
#include "Panels.h"
#include "TGeneric.h"
#include "TestSupport.h"
#include "UIResources.h"

namespace {

constexpr WidgetID kPanel = WidgetID(0x620000);
constexpr WidgetID kGroup = WidgetID(0x620001);
constexpr WidgetID kNestedButton = WidgetID(0x620002);
constexpr WidgetID kButton = WidgetID(0x620003);
constexpr WidgetID kOtherPanel = WidgetID(0x620010);
constexpr WidgetID kOtherButton = WidgetID(0x620011);
// Declared by neither panel in SetUp, so it serves as an ID that is not found, both as a panel and
// as a widget.
constexpr WidgetID kNowhere = WidgetID(0x62FFFF);

// A parent of kInvalidWidgetID puts the widget directly on its panel; another widget's ID nests it
// below that one.
WidgetDecl Widget(WidgetID id, WidgetKind kind, WidgetID parent) {
    WidgetDecl w;
    w.id = id;
    w.kind = kind;
    w.parent = parent;
    w.frame = PMRect(0, 0, 40, 20);
    return w;
}

PanelDecl Panel(WidgetID id, std::vector<WidgetDecl> widgets) {
    PanelDecl p;
    p.id = id;
    p.plugin = PluginID(0x620000);
    p.size = PMPoint(200, 100);
    p.shown = kTrue;
    p.widgets = std::move(widgets);
    return p;
}

class WidgetHelpers : public ::testing::Test {
protected:
    // A failed ASSERT here keeps gtest from running the test body, so a test can rely on a started
    // host and both panels.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(
            HostUIResources::DeclarePanel(Panel(kPanel, {Widget(kGroup, WidgetKind::kPanel, kInvalidWidgetID),
                                                         Widget(kNestedButton, WidgetKind::kButton, kGroup),
                                                         Widget(kButton, WidgetKind::kButton, kInvalidWidgetID)}),
                                          &error))
            << error;
        ASSERT_TRUE(HostUIResources::DeclarePanel(
            Panel(kOtherPanel, {Widget(kOtherButton, WidgetKind::kButton, kInvalidWidgetID)}), &error))
            << error;
        host = std::make_unique<ScopedHost>(cache.Path(), 0x100, false);
        ASSERT_TRUE(host->Started()) << host->Error();
    }

    // The result is a bare pointer: the InterfacePtrs that led to it are gone on return, so use it
    // at once and don't keep it. It is nil when there is no panel data to search.
    IControlView* View(WidgetID panel, WidgetID widget) {
        InterfacePtr<IControlView> p(PanelUtils::QueryPanelByWidgetID(panel));
        InterfacePtr<IPanelControlData> data(p, IID_IPANELCONTROLDATA);
        return data ? data->FindWidget(widget, IPanelControlData::kSearchAllLevels) : nil;
    }

    // Every widget's enabled and shown states, and the panels' shown states.
    std::string States() {
        // A capital letter means on and a small one off: with only the nested button disabled the
        // text is "ES eS ES ES PP". The order of the widgets here must match the strings in
        // kCases.
        std::string out;
        for (WidgetID w : {kGroup, kNestedButton, kButton}) {
            IControlView* v = View(kPanel, w);
            out += v ? std::string(v->IsEnabled() ? "E" : "e") + (v->IsVisible() ? "S" : "s") + " " : "? ";
        }
        // The second panel is read too, so that a helper reaching beyond the panel it was given
        // shows up.
        IControlView* other = View(kOtherPanel, kOtherButton);
        out += std::string(other->IsEnabled() ? "E" : "e") + (other->IsVisible() ? "S" : "s") + " ";
        InterfacePtr<IPanelMgr> panels(PanelUtils::QueryPanelMgr());
        out += std::string(panels->IsPanelWithWidgetIDShown(kPanel) ? "P" : "p") +
               (panels->IsPanelWithWidgetIDShown(kOtherPanel) ? "P" : "p");
        return out;
    }

    // Members are destroyed in reverse order, so the host goes before the directory it was given.
    TempDir cache;
    std::unique_ptr<ScopedHost> host;
};

// The action is a plain function pointer, so the lambdas in kCases cannot capture anything.
struct HelperCase {
    const char* name;
    void (*act)();
    const char* states;  // group, nested button, button, other panel's button; the two panels
};

// For EnableControl a flag of 0 disables; for HideControl and HidePanel 1 hides and 0 shows.
// Hiding a panel changes only its own letter, "pP", and leaves its widgets at "ES".
const HelperCase kCases[] = {
    {"DisableNestedByPanelID", [] { TGeneric::EnableControl(kNestedButton, 0, kPanel); }, "ES eS ES ES PP"},
    {"DisableByPanelData",
     [] {
         InterfacePtr<IControlView> p(PanelUtils::QueryPanelByWidgetID(kPanel));
         // The temporary InterfacePtr lives to the end of the full expression, so the panel data
         // stays held during the call.
         TGeneric::EnableControl(kButton, 0, InterfacePtr<IPanelControlData>(p, IID_IPANELCONTROLDATA));
     },
     "ES ES eS ES PP"},
    {"DisableThenEnable",
     [] {
         TGeneric::EnableControl(kButton, 0, kPanel);
         // The flag is 2 and not 1 to show that another nonzero value enables as well.
         TGeneric::EnableControl(kButton, 2, kPanel);
     },
     "ES ES ES ES PP"},
    {"HideNested", [] { TGeneric::HideControl(kNestedButton, 1, kPanel); }, "ES Es ES ES PP"},
    {"HideThenShow",
     [] {
         TGeneric::HideControl(kGroup, 1, kPanel);
         TGeneric::HideControl(kGroup, 0, kPanel);
     },
     "ES ES ES ES PP"},
    {"HidePanel", [] { TGeneric::HidePanel(kPanel, 1); }, "ES ES ES ES pP"},
    {"HideThenShowPanel",
     [] {
         TGeneric::HidePanel(kPanel, 1);
         TGeneric::HidePanel(kPanel, 0);
     },
     "ES ES ES ES PP"},
    // Not found: ignored, whatever the flag.
    {"WidgetOfAnotherPanel", [] { TGeneric::EnableControl(kOtherButton, 0, kPanel); }, "ES ES ES ES PP"},
    {"UnknownPanel", [] { TGeneric::HideControl(kButton, 1, kNowhere); }, "ES ES ES ES PP"},
    {"UnknownWidget", [] { TGeneric::EnableControl(kNowhere, 0, kPanel); }, "ES ES ES ES PP"},
    {"NullPanelData", [] { TGeneric::EnableControl(kButton, 0, InterfacePtr<IPanelControlData>()); }, "ES ES ES ES PP"},
    {"UnknownPanelToHide", [] { TGeneric::HidePanel(kNowhere, 1); }, "ES ES ES ES PP"},
    {"PanelIDAsWidget", [] { TGeneric::EnableControl(kPanel, 0, kPanel); }, "ES ES ES ES PP"},
};

class WidgetHelperCases : public WidgetHelpers, public ::testing::WithParamInterface<HelperCase> {};

TEST_P(WidgetHelperCases, ChangeOnlyTheWidgetFound) {
    // Checking the starting state first ties any later difference to the case's own action.
    ASSERT_EQ("ES ES ES ES PP", States());
    GetParam().act();
    EXPECT_EQ(GetParam().states, States());
}

// The names must differ from case to case, as gtest refuses duplicates within a suite.
INSTANTIATE_TEST_SUITE_P(Helpers, WidgetHelperCases, ::testing::ValuesIn(kCases), CaseNameOf<&HelperCase::name>());

TEST_F(WidgetHelpers, DoNothingWithoutARunningHost) {
    // With the host gone there are no states left to read; the test passes when the three calls
    // simply return.
    host.reset();
    TGeneric::EnableControl(kButton, 0, kPanel);
    TGeneric::HideControl(kButton, 1, kPanel);
    TGeneric::HidePanel(kPanel, 1);
}

}  // namespace
