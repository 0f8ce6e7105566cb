// ProjectTVHelper: any panel's server tree for code that does not hold the
// tree widget. Each operation names the tree by its panel's WidgetID and
// its own, finds the tree widget and its model (and, where the view must
// follow, its view manager or selection controller), and does one thing.
// A panel, tree or interface that cannot be found gives the empty answer
// (null, "", 0, false, an empty list) and changes nothing.
#pragma once
#include "K2Vector.h"
#include "PMString.h"
#include "ZantrixID.h"

class ProjectTVDataNode;

class ProjectTVHelper {
public:
    static ProjectTVDataNode* GetDataNode(const PMString& id, WidgetID panel, WidgetID tree);
    static PMString GetItemsName(const PMString& id, WidgetID panel, WidgetID tree);
    static PMString GetItemsDisplayName(const PMString& id, WidgetID panel, WidgetID tree);
    static PMString GetItemsMasterName(const PMString& id, WidgetID panel, WidgetID tree);
    static PMString GetItemsIcon(const PMString& id, WidgetID panel, WidgetID tree);
    static PMString GetToolTip(const PMString& id, WidgetID panel, WidgetID tree);
    // True when the node is held and its rights have every wanted bit.
    static bool16 CheckPrivelege(const PMString& id, int32 wanted, WidgetID panel, WidgetID tree);
    static PMString GetParentID(const PMString& id, WidgetID panel, WidgetID tree);
    // The nearest node, the node itself first, whose template is the name
    // (exact); the walk up is bounded by the tree's size.
    static PMString QueryParentByTemplateName(const PMString& id, const PMString& templateName, WidgetID panel,
                                              WidgetID tree);
    static int32 GetChildCount(const PMString& id, WidgetID panel, WidgetID tree);
    // "" unless n is below the child count.
    static PMString GetNthChildID(const PMString& id, int32 n, WidgetID panel, WidgetID tree);
    static bool16 HasDescendantOfTemplate(const PMString& id, const PMString& templateName, WidgetID panel,
                                          WidgetID tree);
    // Every node of the template that the tree holds (not only those below id).
    static K2Vector<PMString> GetDescendantOfTemplate(const PMString& id, const PMString& templateName, WidgetID panel,
                                                      WidgetID tree);
    static PMString GetRootNode(WidgetID panel, WidgetID tree);
    // The project panel's root.
    static PMString GetRootID();
    static PMString GetSelectedTreeItemId(WidgetID panel, WidgetID tree);
    static bool16 IsEmpty(WidgetID panel, WidgetID tree);
    // Empties the model, then tells the view that its root changed.
    static void ClearTree(WidgetID panel, WidgetID tree);
    // Reads the node's record again and tells the view the node changed.
    static void UpdateNode(const PMString& id, WidgetID panel, WidgetID tree);
    // After the item was deleted on the server: the node leaves the view and
    // the model, and its parent becomes the selection.
    static void RemoveNode(const PMString& id, WidgetID panel, WidgetID tree);
    // The text of the delete confirmation: the item's name, then a line for
    // a content flow (and nothing more), else lines for children and links.
    static PMString GetDeleteMessage(const PMString& id, WidgetID panel, WidgetID tree);
};
