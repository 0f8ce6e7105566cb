/*
 * Connects button widgets to the route table and turns a press into a command call. Attaching and
 * detaching both ask whether the widget is served, while a press looks up its row. Session keys
 * carry the context to the commands, so they must be written before the command runs.
 */
#include "MTButtonObserver.h"

#include "ControlData.h"
#include "IControlView.h"
#include "InterfaceFactory.h"
#include "MTButtonRoutes.h"
#include "MTSessionKeys.h"
#include "ProjectTVDataNode.h"
#include "ProjectTVTree.h"
#include "UIIDs.h"

WidgetID MTButtonObserver::GetOwnWidgetID() const {
    InterfacePtr<IControlView> view(this, IID_ICONTROLVIEW);
    return view ? view->GetWidgetID() : kInvalidWidgetID;
}

void MTButtonObserver::AutoAttach() {
    if (!MTButtonRoutes::IsServed(GetOwnWidgetID())) return;
    InterfacePtr<ISubject> subject(this, IID_ISUBJECT);
    // The IsAttached test keeps a repeated AutoAttach from attaching the observer twice.
    if (subject && !subject->IsAttached(this, IID_ITRISTATECONTROLDATA))
        subject->AttachObserver(this, IID_ITRISTATECONTROLDATA);
}

void MTButtonObserver::AutoDetach() {
    if (!MTButtonRoutes::IsServed(GetOwnWidgetID())) return;
    InterfacePtr<ISubject> subject(this, IID_ISUBJECT);
    if (subject && subject->IsAttached(this, IID_ITRISTATECONTROLDATA))
        subject->DetachObserver(this, IID_ITRISTATECONTROLDATA);
}

bool MTButtonObserver::SetKeys(WidgetID panel, WidgetID tree) {
    ProjectTVTree t(panel, tree);
    if (!t.model) return false;
    const PMString id = ProjectTVNodes::FirstSelected(t.selection);
    // The selected id may have no node in the model, so both cases are checked before either key
    // is written.
    const ProjectTVDataNode* node = id.IsEmpty() ? nullptr : t.model->GetNode(id);
    if (!node) return false;
    MTSessionKeys::SetValue("SelectedMaster", node->GetMaster());
    MTSessionKeys::SetValue("SelectedItemID", id);
    return true;
}

void MTButtonObserver::Update(const ClassID& theChange, ISubject*, const PMIID&, void*) {
    if (theChange != kTrueStateMessage) return;
    const WidgetID button = GetOwnWidgetID();
    const MTButtonRoute* route = MTButtonRoutes::Find(button);
    // A button whose command is not built does nothing at all.
    if (route && !route->command) return;
    // This reset also happens for a button without a row, which then stops at the next test.
    MTSessionKeys::SetValue("fromLibraryBrowser", "false");
    MTSessionKeys::SetValue("fromWorkBox", "false");
    if (!route) return;
    // With kFalseTrue the keys become "false" and "true"; kFalseFalse matches neither comparison
    // and leaves both "false", as kReset does.
    if (route->flags != MTSourceFlags::kReset) {
        MTSessionKeys::SetValue("fromLibraryBrowser", route->flags == MTSourceFlags::kTrueFalse ? "true" : "false");
        MTSessionKeys::SetValue("fromWorkBox", route->flags == MTSourceFlags::kFalseTrue ? "true" : "false");
    }
    if (route->panel.IsValid()) {
        const bool selected = SetKeys(route->panel, route->tree);
        // A refresh row has needsSelection false, so it still runs with nothing selected and the
        // selection keys keep their earlier values.
        if (route->needsSelection && !selected) return;
    }
    route->command(*route);
}

HOST_REGISTER_IMPL(MTButtonObserver, kMTButtonObserverImpl)
