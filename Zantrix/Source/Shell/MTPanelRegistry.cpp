/*
 * Keeps the joined panels in a singly linked list whose nodes are the registering objects
 * themselves, so a record must live as long as the list is used. The forwarding calls look the
 * panel up in it and call through its function pointer.
 */
#include "MTPanelRegistry.h"

namespace {
MTPanelRegistry*& FirstPanel() {
    // Starts as a constant null, before the constructor of any registration runs, so sources may
    // register in any order.
    static MTPanelRegistry* first = nullptr;
    return first;
}
}  // namespace

MTPanelRegistry::MTPanelRegistry(const MTPanelOperations& operations) : fOperations(operations), fNext(nullptr) {
    // A rejected duplicate stays unlinked, with its fNext null.
    if (FindPanel(operations.panel)) return;
    fNext = FirstPanel();
    FirstPanel() = this;
}

const MTPanelOperations* MTPanelRegistry::FindPanel(WidgetID panel) {
    for (const MTPanelRegistry* r = FirstPanel(); r; r = r->fNext)
        if (r->fOperations.panel == panel) return &r->fOperations;
    return nullptr;
}

void MTPanelRegistry::RefreshProjectContext(WidgetID panel, const PMString& item) {
    const MTPanelOperations* ops = FindPanel(panel);
    if (ops && ops->refreshProjectContext) ops->refreshProjectContext(item);
}

void MTPanelRegistry::EnableControlsOfMaster(WidgetID panel, const PMString& templateName) {
    const MTPanelOperations* ops = FindPanel(panel);
    if (ops && ops->enableControlsOfMaster) ops->enableControlsOfMaster(templateName);
}

void MTPanelRegistry::EnableControlsOfSelectedItem(WidgetID panel) {
    const MTPanelOperations* ops = FindPanel(panel);
    if (ops && ops->enableControlsOfSelectedItem) ops->enableControlsOfSelectedItem();
}
