/*
 * Answers questions about a server tree and makes small changes to it, looking the tree up by its
 * two widget IDs and keeping no state between calls. Single text fields go through NodeText and
 * GetDataNode, while parents, children and templates are asked of the model directly. Changes go
 * through ProjectTVTree, which supplies the model and the view together; the model changes before
 * the view redraws, but a removal is announced to the view beforehand. GetDeleteMessage combines
 * the tree's data with answers from the server client.
 */
#include "ProjectTVHelper.h"

#include <set>

#include "MTTreeClient.h"
#include "ProjectTVDataNode.h"
#include "ProjectTVTree.h"
#include "StringTables.h"
#include "TQuorvane.h"

namespace {

// The model of a tree; null when the panel, the tree or the model is missing.
InterfacePtr<IProjectTVDataModel> QueryModel(WidgetID panel, WidgetID tree) { return ProjectTVTree(panel, tree).model; }

// The member pointer picks the field to read. A node that is not held and a field that is empty
// both give "", so callers cannot tell them apart.
PMString NodeText(const PMString& id, WidgetID panel, WidgetID tree, PMString (ProjectTVDataNode::*get)() const) {
    const ProjectTVDataNode* node = ProjectTVHelper::GetDataNode(id, panel, tree);
    return node ? (node->*get)() : PMString();
}

PMString Translated(const char* key) {
    PMString text(key);
    text.Translate();
    return text;
}

}  // namespace

// The model reference taken here is released on return and the raw pointer holds nothing, so use
// it at once rather than keep it across changes to the tree.
ProjectTVDataNode* ProjectTVHelper::GetDataNode(const PMString& id, WidgetID panel, WidgetID tree) {
    InterfacePtr<IProjectTVDataModel> model = QueryModel(panel, tree);
    return model ? model->GetNode(id) : nullptr;
}

PMString ProjectTVHelper::GetItemsName(const PMString& id, WidgetID panel, WidgetID tree) {
    return NodeText(id, panel, tree, &ProjectTVDataNode::GetName);
}

PMString ProjectTVHelper::GetItemsDisplayName(const PMString& id, WidgetID panel, WidgetID tree) {
    return NodeText(id, panel, tree, &ProjectTVDataNode::GetDisplayName);
}

PMString ProjectTVHelper::GetItemsMasterName(const PMString& id, WidgetID panel, WidgetID tree) {
    return NodeText(id, panel, tree, &ProjectTVDataNode::GetMaster);
}

PMString ProjectTVHelper::GetItemsIcon(const PMString& id, WidgetID panel, WidgetID tree) {
    return NodeText(id, panel, tree, &ProjectTVDataNode::GetIcon);
}

PMString ProjectTVHelper::GetToolTip(const PMString& id, WidgetID panel, WidgetID tree) {
    return NodeText(id, panel, tree, &ProjectTVDataNode::GetToolTip);
}

bool16 ProjectTVHelper::CheckPrivelege(const PMString& id, int32 wanted, WidgetID panel, WidgetID tree) {
    const ProjectTVDataNode* node = GetDataNode(id, panel, tree);
    // All wanted bits must be present, not just one: rights 6 satisfy wanted 2 or 6, but not 3,
    // since 6 & 3 is 2. A wanted value of 0 is true for any node that is held.
    return node && (node->GetPrivelege() & wanted) == wanted ? kTrue : kFalse;
}

PMString ProjectTVHelper::GetParentID(const PMString& id, WidgetID panel, WidgetID tree) {
    InterfacePtr<IProjectTVDataModel> model = QueryModel(panel, tree);
    return model ? model->GetParentItemID(id) : PMString();
}

PMString ProjectTVHelper::QueryParentByTemplateName(const PMString& id, const PMString& templateName, WidgetID panel,
                                                    WidgetID tree) {
    InterfacePtr<IProjectTVDataModel> model = QueryModel(panel, tree);
    if (!model) return PMString();
    std::set<PMString> visited;
    // An ID already visited fails to insert and ends the walk, so a parent cycle cannot loop
    // forever: with A and B as each other's parent, a start at A stops when A comes round again.
    for (PMString current = id; !current.IsEmpty() && visited.insert(current).second;
         current = model->GetParentItemID(current)) {
        const ProjectTVDataNode* node = model->GetNode(current);
        // An ancestor the model does not hold ends the search, with no attempt to look above it.
        if (!node) break;
        if (node->GetMaster() == templateName) return current;
    }
    return PMString();
}

int32 ProjectTVHelper::GetChildCount(const PMString& id, WidgetID panel, WidgetID tree) {
    InterfacePtr<IProjectTVDataModel> model = QueryModel(panel, tree);
    return model ? model->GetChildCount(id) : 0;
}

PMString ProjectTVHelper::GetNthChildID(const PMString& id, int32 n, WidgetID panel, WidgetID tree) {
    InterfacePtr<IProjectTVDataModel> model = QueryModel(panel, tree);
    // The range is checked here so that the model is asked only for an existing index; with 3
    // children, n may be 0 to 2.
    if (!model || n < 0 || n >= model->GetChildCount(id)) return PMString();
    return model->GetNthChildItemID(id, n);
}

bool16 ProjectTVHelper::HasDescendantOfTemplate(const PMString& id, const PMString& templateName, WidgetID panel,
                                                WidgetID tree) {
    InterfacePtr<IProjectTVDataModel> model = QueryModel(panel, tree);
    return model ? model->HasDescendantOfTemplate(id, templateName) : kFalse;
}

K2Vector<PMString> ProjectTVHelper::GetDescendantOfTemplate(const PMString&, const PMString& templateName,
                                                            WidgetID panel, WidgetID tree) {
    InterfacePtr<IProjectTVDataModel> model = QueryModel(panel, tree);
    return model ? model->GetItemsOfTemplate(templateName) : K2Vector<PMString>();
}

PMString ProjectTVHelper::GetRootNode(WidgetID panel, WidgetID tree) {
    InterfacePtr<IProjectTVDataModel> model = QueryModel(panel, tree);
    return model ? model->GetRootItemID() : PMString();
}

PMString ProjectTVHelper::GetRootID() { return GetRootNode(kMTPanelWidgetID, kMTTreeViewWidgetID); }

PMString ProjectTVHelper::GetSelectedTreeItemId(WidgetID panel, WidgetID tree) {
    // Without a tree the selection is null, which FirstSelected turns into "". With several rows
    // selected, only the first counts.
    return ProjectTVNodes::FirstSelected(ProjectTVTree(panel, tree).selection);
}

bool16 ProjectTVHelper::IsEmpty(WidgetID panel, WidgetID tree) {
    ProjectTVTree t(panel, tree);
    // False also when the tree cannot be reached, so it does not prove that the tree holds a node.
    return t.model && t.selection ? t.model->IsEmpty() : kFalse;
}

void ProjectTVHelper::ClearTree(WidgetID panel, WidgetID tree) {
    ProjectTVTree t(panel, tree);
    if (!t.model) return;
    t.model->ClearTree();
    // The view is optional here: the model is emptied even without one, whereas UpdateNode does
    // nothing unless both are present.
    if (t.view) t.view->ChangeRoot(kTrue);
}

void ProjectTVHelper::UpdateNode(const PMString& id, WidgetID panel, WidgetID tree) {
    ProjectTVTree t(panel, tree);
    if (!t.model || !t.view) return;
    t.model->UpdateSingleNode(id);
    t.view->NodeChanged(ProjectTVNodes::Make(id), kFalse, kFalse);
}

void ProjectTVHelper::RemoveNode(const PMString& id, WidgetID panel, WidgetID tree) {
    ProjectTVTree t(panel, tree);
    if (!t.IsComplete()) return;
    // Read before the removal, because afterwards the model can no longer be relied on to know the
    // item's parent.
    const PMString parentID = t.model->GetParentItemID(id);
    // The view is told while the model still holds the node, so it can let go of the row before
    // its data disappears.
    t.view->BeforeNodeDelete(ProjectTVNodes::Make(id));
    // The root's removal empties the tree; the view is then laid out anew.
    const bool wasRoot = id == t.model->GetRootItemID();
    t.model->ClearTree(K2Vector<PMString>{id});
    if (wasRoot) t.view->ChangeRoot(kTrue);
    // A root has no parent, so nothing is selected after its removal.
    if (!parentID.IsEmpty()) t.selection->Select(ProjectTVNodes::Make(parentID), kTrue, kTrue);
}

PMString ProjectTVHelper::GetDeleteMessage(const PMString& id, WidgetID panel, WidgetID tree) {
    TQuorvane* client = MTTreeClient::Get();
    PMString name = client ? client->GetItemDisplayNameByID(id) : PMString();
    // The server's display name comes first; the fallback is the tree's plain name, not its
    // display name.
    if (name.IsEmpty()) name = GetItemsName(id, panel, tree);
    // The name is data, so it must not be looked up as a string key when it is put into the
    // message.
    name.SetTranslatable(kFalse);
    PMString text = Translated("0x149700kDeleteSelectedItemStringKey");
    StringTables::ReplaceParameters(text, {name});
    text.SetTranslatable(kFalse);

    const PMString values = client ? client->GetDataFieldsValues(id, "FlowName|FlowOrder", "|") : PMString();
    if (!values.IsEmpty()) {
        const int32 bar = values.IndexOfString("|");
        // The flow name is what precedes the first bar: "News|3" gives "News", "|3" gives "", and
        // an answer without a bar is taken whole.
        const PMString flowName = bar < 0 ? values : values.Substring(0, bar);
        // The literal text "null" counts as no flow, just as an empty name does.
        if (!flowName.IsEmpty() && flowName != PMString("null")) {
            text.Append("\n");
            text.Append(Translated("0x149700kDeleteContentFlowStringKey"));
            // Returning here also spares the server the link count, which this message would not
            // use.
            return text;
        }
    }
    const int32 links = client ? client->GetNumberOfLinksForItem(id) : 0;
    // Children are counted in the tree and links by the server, so both lines can appear, or
    // neither.
    if (GetChildCount(id, panel, tree) > 0) {
        text.Append("\n");
        text.Append(Translated("0x149700kDeleteSelectedItemWithChildsStringKey"));
    }
    if (links > 0) {
        text.Append("\n");
        text.Append(Translated("0x149700kDeleteSelectedItemWithLinksStringKey"));
    }
    return text;
}
