#include "MTTreeviewEventHandler.h"

#include "CAlert.h"
#include "IControlView.h"
#include "IPanelControlData.h"
#include "InterfaceFactory.h"
#include "MTButtonRoutes.h"
#include "MTGeneralFunctions.h"
#include "MTTreeContextCommands.h"
#include "ProjectTVHelper.h"
#include "ProjectTVNodeID.h"
#include "TreeViewIDs.h"
#include "TreeViewWidgetMgr.h"
#include "ZantrixID.h"

namespace {

// The host's handling of tree nodes on the same widget, for the event.
bool16 PassOn(IPMUnknown* boss, bool16 (IEventHandler::*handle)(IEvent*), IEvent* e) {
    InterfacePtr<IEventHandler> host(boss, IID_ITREENODEDEFAULTHANDLER);
    return host ? (host.get()->*handle)(e) : kFalse;
}

const char* const kFrameTemplates[] = {"P_TextFrame", "P_ImageFrame", "P_Line",    "P_Rectangle", "P_Ellipse",
                                       "P_Path",      "P_Script",     "P_Polygon", "P_StickyNote"};

bool16 Is(const PMString& templateName, const char* name) { return templateName.IsEqual(PMString(name), kFalse); }

bool16 IsFrameTemplate(const PMString& templateName) {
    for (const char* name : kFrameTemplates)
        if (Is(templateName, name)) return kTrue;
    return kFalse;
}

// Selects, in the front document, the layout objects of the node's server
// item: a page, a frame, the frames of a snippet, the frame that holds a
// text or an image.
void SelectInLayout(const PMString& templateName, WidgetID panel, WidgetID tree, const PMString& id) {
    MTGeneralFunctions functions;
    if (Is(templateName, "P_Page")) {
        if (!functions.SelectPageByItemId(id).IsValid())
            CAlert::InformationAlert(PMString("0x149700kMTTreeviewEventHandler2StringKey"));
        return;
    }
    K2Vector<PMString> ids;
    if (Is(templateName, "P_Snippet") || Is(templateName, "P_MasterSnippet")) {
        const int32 count = ProjectTVHelper::GetChildCount(id, panel, tree);
        for (int32 i = 0; i < count; ++i) {
            const PMString child = ProjectTVHelper::GetNthChildID(id, i, panel, tree);
            if (!child.IsEmpty()) ids.push_back(child);
        }
    } else if (IsFrameTemplate(templateName)) {
        ids.push_back(id);
    } else if (Is(templateName, "P_Text") || Is(templateName, "P_Image")) {
        const PMString parent = ProjectTVHelper::GetParentID(id, panel, tree);
        if (!parent.IsEmpty()) ids.push_back(parent);
    }
    functions.SelectPageItems(&ids, 1);
}

void ProjectNodeDoubleClicked(IPMUnknown* node) {
    InterfacePtr<ITreeNodeIDData> data(node, UseDefaultIID());
    const ProjectTVNodeID* id = data ? ProjectTVNodeID::From(data->Get()) : nullptr;
    if (!id) return;
    InterfacePtr<IControlView> tree(WidgetTree::QueryParentOfKind(node, WidgetKind::kTree));
    InterfacePtr<IControlView> panel(WidgetTree::QueryRootView(node));
    if (!tree || !panel) return;
    // The document-links tree: the frames its node records.
    if (panel->GetWidgetID() == kRVPanelWidgetID) {
        SelectDocumentLinksNodeFrames(id->GetID());
        return;
    }
    const PMString templateName =
        ProjectTVHelper::GetItemsMasterName(id->GetID(), panel->GetWidgetID(), tree->GetWidgetID());
    if (templateName.IsEmpty()) return;
    SelectInLayout(templateName, panel->GetWidgetID(), tree->GetWidgetID(), id->GetID());
}

}  // namespace

bool16 MTTreeviewEventHandler::LButtonDn(IEvent* e) { return PassOn(this, &IEventHandler::LButtonDn, e); }

bool16 MTTreeviewEventHandler::LButtonUp(IEvent* e) { return PassOn(this, &IEventHandler::LButtonUp, e); }

bool16 MTTreeviewEventHandler::RButtonDn(IEvent* e) {
    InterfacePtr<IControlView> node(this, UseDefaultIID());
    // No context commands here: the default handling of the button's release.
    if (!MTTreeContextCommands::HasContextCommands(node)) return PassOn(this, &IEventHandler::RButtonUp, e);
    return MTTreeContextCommands::RightClick(node);
}

bool16 MTTreeviewEventHandler::RButtonUp(IEvent*) { return kFalse; }

// A double click on a project node first selects its item's layout objects,
// then lets the host expand or collapse the node.
bool16 MTTreeviewEventHandler::LDoubleClick(IEvent* e) {
    InterfacePtr<IControlView> view(this, UseDefaultIID());
    if (view && view->GetWidgetID() == kMTTreeNodeWidgetID) ProjectNodeDoubleClicked(this);
    return PassOn(this, &IEventHandler::LDoubleClick, e);
}

bool16 MTTreeviewEventHandler::MouseDrag(IEvent* e) { return PassOn(this, &IEventHandler::MouseDrag, e); }

HOST_REGISTER_IMPL(MTTreeviewEventHandler, kMTTreeviewEventHandlerImpl)
