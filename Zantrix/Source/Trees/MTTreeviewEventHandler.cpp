// MTTreeviewEventHandler: the mouse handler of the server trees' node
// widgets. A double click on a node first selects, in the front document,
// the layout objects of the node's server item (a page, a frame, the
// frames of a snippet, the frame that holds a text or image), then lets
// the host's own node handling expand or collapse it. Every other event
// goes to the host's handler of the node widget.
#include "CAlert.h"
#include "IControlView.h"
#include "IPanelControlData.h"
#include "InterfaceFactory.h"
#include "MTGeneralFunctions.h"
#include "MouseEvents.h"
#include "ProjectTVHelper.h"
#include "ProjectTVNodeID.h"
#include "TreeViewIDs.h"
#include "TreeViewWidgetMgr.h"

namespace {

const char* const kFrameTemplates[] = {"P_TextFrame", "P_ImageFrame", "P_Line",    "P_Rectangle", "P_Ellipse",
                                       "P_Path",      "P_Script",     "P_Polygon", "P_StickyNote"};

bool16 Is(const PMString& templateName, const char* name) { return templateName.IsEqual(PMString(name), kFalse); }

bool16 IsFrameTemplate(const PMString& templateName) {
    for (const char* name : kFrameTemplates)
        if (Is(templateName, name)) return kTrue;
    return kFalse;
}

}  // namespace

class MTTreeviewEventHandler : public DVHostedWidgetEH {
public:
    explicit MTTreeviewEventHandler(IPMUnknown* boss) : DVHostedWidgetEH(boss) {}

    bool16 LButtonDn(IEvent* e) override { return PassOn(e); }
    bool16 LButtonUp(IEvent* e) override { return PassOn(e); }
    bool16 RButtonDn(IEvent* e) override { return PassOn(e); }
    bool16 RButtonUp(IEvent* e) override { return PassOn(e); }
    bool16 MouseDrag(IEvent* e) override { return PassOn(e); }
    bool16 LDoubleClick(IEvent* e) override {
        InterfacePtr<IControlView> view(this, UseDefaultIID());
        if (view && view->GetWidgetID() == kMTTreeNodeWidgetID) ProjectNodeDoubleClicked();
        return PassOn(e);
    }

    // The host's handling of the node widget.
    bool16 PassOn(IEvent* e) {
        InterfacePtr<IEventHandler> host(this, IID_ITREENODEDEFAULTHANDLER);
        return host && e ? HostMouse::CallHandler(host.get(), *e) : kFalse;
    }

    void ProjectNodeDoubleClicked() {
        InterfacePtr<ITreeNodeIDData> data(this, UseDefaultIID());
        const ProjectTVNodeID* node = data ? ProjectTVNodeID::From(data->Get()) : nullptr;
        if (!node) return;
        InterfacePtr<IControlView> tree(WidgetTree::QueryParentOfKind(this, WidgetKind::kTree));
        InterfacePtr<IControlView> panel(WidgetTree::QueryRootView(this));
        if (!tree || !panel) return;
        const PMString templateName =
            ProjectTVHelper::GetItemsMasterName(node->GetID(), panel->GetWidgetID(), tree->GetWidgetID());
        if (templateName.IsEmpty()) return;
        ProjectNodeDoubleClicked_cont(templateName, panel->GetWidgetID(), tree->GetWidgetID(), node->GetID());
    }

    void ProjectNodeDoubleClicked_cont(const PMString& templateName, WidgetID panel, WidgetID tree,
                                       const PMString& id) {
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
};

HOST_REGISTER_IMPL(MTTreeviewEventHandler, kMTTreeviewEventHandlerImpl)
