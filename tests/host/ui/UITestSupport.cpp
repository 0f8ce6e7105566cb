/*
 * Starts and stops the host around each user-interface test and gives the tests short ways to look
 * at the result. SetUp starts the host on a fresh cache directory with the test plug-in, then
 * empties the event log and the scripted answers. The lookups go through the panel manager to a
 * panel and from its panel data to a widget, while the event helpers read the shared log. They
 * need a started host, so they belong between SetUp and TearDown.
 */
#include "UITestSupport.h"

#include "ITreeViewHierarchyAdapter.h"
#include "Panels.h"
#include "RecordedAlerts.h"

namespace uitest {

std::string TestPluginPath() {
    const std::string zantrix = PluginLibraryPath();
    // Swaps the file name and keeps the directory. Without a slash, find_last_of gives npos, npos
    // + 1 wraps to 0, and the bare file name is left.
    return zantrix.substr(0, zantrix.find_last_of('/') + 1) + "TestUIPlugIn.so";
}

IControlView* FindWidget(const WidgetID& id) {
    InterfacePtr<IControlView> panel(PanelUtils::QueryPanelByWidgetID(kPanel));
    InterfacePtr<IPanelControlData> data(panel, IID_IPANELCONTROLDATA);
    // Searches at all depths, so widgets inside nested groups are found too, hidden groups
    // included.
    return data ? data->FindWidget(id, IPanelControlData::kSearchAllLevels) : nil;
}

std::string Status() {
    InterfacePtr<ITextControlData> text(FindWidget(kStatusText), IID_ITEXTCONTROLDATA);
    // "(none)" sets a missing status widget apart from one whose text is empty.
    return text ? text->GetString().GetUTF8String() : std::string("(none)");
}

IControlView* PlugInTreePanel() {
    InterfacePtr<IControlView> panel(PanelUtils::QueryPanelByWidgetID(kTreePanel));
    return panel.get();
}

IControlView* PlugInTree() {
    InterfacePtr<IPanelControlData> data(PlugInTreePanel(), IID_IPANELCONTROLDATA);
    return data ? data->FindWidget(kTree) : nil;
}

NodeID PlugInTreeNode(const char* id) {
    InterfacePtr<ITreeViewHierarchyAdapter> adapter(PlugInTree(), UseDefaultIID());
    return adapter ? HostNodeIDs::MakeFromText(adapter->GetGenericNodeID(), PMString(id)) : NodeID();
}

std::vector<std::string> EventKinds() {
    std::vector<std::string> kinds;
    for (const UIEvent& e : HostUIEventLog::GetEvents()) kinds.push_back(e.GetKind());
    return kinds;
}

const UIEvent* FindEvent(const std::string& kind) {
    for (const UIEvent& e : HostUIEventLog::GetEvents())
        if (e.GetKind() == kind) return &e;
    return nil;
}

}  // namespace uitest

void UIHostTest::SetUp() {
    fCache = std::make_unique<TempDir>();
    HostOptions options;
    options.cacheRoot = fCache->Path();
    options.plugins = {uitest::TestPluginPath()};
    std::string error;
    ASSERT_TRUE(HostApplication::Get().Start(options, &error)) << error;
    // Cleared after the start, so that a test sees only the events of its own acts.
    HostUIEventLog::ClearEvents();
    HostScriptedDialogs::Clear();
    HostAlerts::ClearScriptedAnswers();
    HostAlerts::ClearRecords();
}

void UIHostTest::TearDown() {
    // The host stops before its cache directory is removed at the end.
    HostApplication::Get().Quit();
    HostUIEventLog::ClearEvents();
    HostScriptedDialogs::Clear();
    fCache.reset();
}
