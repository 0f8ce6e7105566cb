/*
 * Moves snippets between server and layout, with the item ID labelled on each page item as the
 * link between the two. Loading has the client build an XML file, removes the old frames, lets
 * TPagesBuilder build new ones and then repairs groups and text threads. Saving goes the other
 * way: it finds the labelled frames, packs their frame data and text into XML envelopes and sends
 * each envelope in one call. AddItemsToSnippet creates the link in the first place, by making
 * server items and writing their IDs onto the page items. Most entry points report to the user by
 * alerts, so they need a user at the screen.
 */
#include "MTSnippet.h"

#include <map>

#include "CAlert.h"
#include "K2Vector.h"
#include "LocaleSetting.h"
#include "MTAttrsXml.h"
#include "MTDocumentContext.h"
#include "MTGeneralEvents.h"
#include "MTGeneralFunctions.h"
#include "MTObject.h"
#include "MTPage.h"
#include "MTPagesSupport.h"
#include "MTServerTree.h"
#include "PageItems.h"
#include "TBuilderXML.h"
#include "TPagesBuilder.h"
#include "TQuorvane.h"

namespace {

constexpr int16 kProductClass0x200 = 0x200;

const char kSavedKey[] = "0x149700kItemsSavedRemindMasterStringKey";
const char kNothingAddedKey[] = "0x149700kMTButtonEvents28StringKey";

// The non-empty IDs of the item's children in the tree.
K2Vector<PMString> ChildIDs(const PMString& itemID, WidgetID panel, WidgetID tree) {
    MTServerTree serverTree;
    K2Vector<PMString> ids;
    const int32 count = serverTree.GetChildCount(itemID, panel, tree);
    for (int32 i = 0; i < count; ++i) {
        const PMString id = serverTree.GetNthChildID(itemID, i, panel, tree);
        // An empty ID names no item, and the callers look up or filter frames by these IDs, so it
        // is left out.
        if (!id.IsEmpty()) ids.push_back(id);
    }
    return ids;
}

PMString Attribute(const XMLReference& element, const char* name) {
    return PMString(TBuilderXML::GetAttribute(element, name));
}

// One child element of the snippet's XML: its frame back into the group
// it stood in, as the group's last member (a frame that the build put in
// a group already stays there), its text frames threaded. False when the
// remembered group is gone (the new items are then grouped by their
// GroupIDs).
bool16 RestoreElement(const UIDRef& document, const XMLReference& element, const std::map<PMString, PMString>& groups) {
    MTGeneralFunctions functions;
    const PMString id = Attribute(element, "QuorvaneID");
    // Stays true for an element without a GroupID or without a remembered group. Only a group that
    // was remembered and no longer exists makes the caller regroup.
    bool16 groupFound = kTrue;
    auto remembered = groups.find(id);
    if (!Attribute(element, "GroupID").IsEmpty() && remembered != groups.end()) {
        // The map holds the group's UID as text, noted before the old frames were deleted. The
        // group may have gone with them, so it is tested before anything is moved into it.
        const UIDRef group(document.GetDataBase(), UID(static_cast<uint32>(remembered->second.GetAsNumber())));
        if (!HostPageItems::IsGroup(group)) {
            groupFound = kFalse;
        } else {
            const UIDRef frame = functions.GetQvPageItemUidRef(id);
            functions.DeselectAll();
            // The build may have made no frame for this ID, in which case there is nothing to
            // move.
            if (frame.GetDataBase() && !HostPageItems::IsInGroup(frame)) HostPageItems::MoveIntoGroup(frame, group);
        }
    }
    if (TBuilderXML::TagIs(element, "TextFrame") && !Attribute(element, "FlowName").IsEmpty()) {
        InterfacePtr<IDocument> front(HostDocuments::QueryDocument(document));
        functions.ConnectTextFrames(id, front);
    }
    return groupFound;
}

// The data fields that bind a new frame item to the field of its frame.
void BindField(TQuorvane* client, const PMString& newID, const PMString& parentID, const PMString& field,
               const PMString& referenceLabel) {
    // The reference stored on the parent wins; the label on the page item is used only if the
    // parent has none.
    PMString reference = client->GetDataFieldValue(parentID, PMString("Item Reference"));
    if (reference.IsEmpty()) reference = referenceLabel;
    client->SetDataFieldValue(newID, PMString("Item Reference"), reference);
    client->SetDataFieldValue(newID, PMString("Item Field"), field);
}

}  // namespace

void MTSnippet::Load(PMString itemID, WidgetID panel, WidgetID tree) { LoadItems(itemID, panel, tree, kTrue); }

void MTSnippet::LoadCopy(PMString itemID, WidgetID panel, WidgetID tree) { LoadItems(itemID, panel, tree, kFalse); }

// The order matters: fetch the XML, note the groups, delete the old frames, build, restore groups
// and threads, record the page. With replace false the child list is empty, so nothing is noted or
// deleted, and the new frames are grouped by their GroupIDs.
void MTSnippet::LoadItems(const PMString& itemID, WidgetID panel, WidgetID tree, bool16 replace) {
    const UIDRef document = MTDocumentContext::GetFrontDocument();
    if (!document.GetDataBase()) return;
    TQuorvane* client = MTDocumentContext::GetClient();
    const bool16 highRes = MTDocumentContext::UseHighRes();
    // The XML first: the old frames go only once it is at hand.
    const PMString path = client->BuildXML(itemID, highRes, 1);
    if (!FileExistsAt(path)) {
        CAlert::WarningAlert(PMString("0x149700kMTSnippetNotLoadedStringKey"));
        return;
    }
    MTObject object;
    MTGeneralFunctions functions;
    std::map<PMString, PMString> groups;
    for (const PMString& child : replace ? ChildIDs(itemID, panel, tree) : K2Vector<PMString>()) {
        // For this product class no groups are noted, so the map stays empty and the new frames
        // are grouped afresh below. The old frames are deleted all the same.
        if (!LocaleSetting::IsProductClass(kProductClass0x200)) {
            const UIDRef frame = functions.GetQvPageItemUidRef(child);
            // A child without a frame in the layout has neither a group to note nor a frame to
            // delete.
            if (!frame.GetDataBase()) continue;
            // Must be read before the delete below, because the group is found through the frame.
            const PMString group = object.GetRootGroupID(frame);
            if (!group.IsEmpty()) groups.emplace(child, group);
        }
        object.DeleteFrameOfItem(child);
    }
    MTImportElement tmp(document, "tmp", IDFile(path));
    if (!tmp.Element().IsValid()) return;
    TPagesBuilder builder(1, highRes, FolderOf(path));
    builder.DoItems(document, functions.GetActivePageUID(), tmp.Element());

    // With no remembered group there is nothing to put frames back into, so the builder groups
    // everything. Otherwise this stays false until one RestoreElement finds its group gone; a
    // single lost group is enough to regroup.
    bool16 regroup = groups.empty();
    InterfacePtr<IIDXMLElement> xml(tmp.Element().Instantiate());
    for (int32 i = 0; xml && i < xml->GetChildCount(); ++i) {
        const XMLReference child = xml->GetNthChild(i);
        InterfacePtr<IIDXMLElement> childXml(child.Instantiate());
        if (!childXml) break;
        // Only the elements inside a "Grid" go back into remembered groups. A text frame directly
        // under the root is just threaded.
        if (TBuilderXML::TagIs(child, "Grid")) {
            for (int32 k = 0; k < childXml->GetChildCount(); ++k) {
                const XMLReference element = childXml->GetNthChild(k);
                if (!element.IsValid()) break;
                if (!RestoreElement(document, element, groups)) regroup = kTrue;
            }
        } else if (TBuilderXML::TagIs(child, "TextFrame") && !Attribute(child, "FlowName").IsEmpty()) {
            InterfacePtr<IDocument> front(HostDocuments::QueryDocument(document));
            functions.ConnectTextFrames(Attribute(child, "QuorvaneID"), front);
        }
    }
    if (regroup) builder.GroupAllItems();
    // The active page now holds the snippet's frames.
    MTPage::RecordFramesOnPage(document, functions.GetActivePageUID(), kFalse);
}

// The panel and tree are not used: the parent comes from the session's selection, read before the
// dialog opens. A name the client rejects ends the call with a warning, and the dialog is not
// shown again.
bool16 MTSnippet::AddSnippetToParent(WidgetID, WidgetID, short master) {
    const PMString parentID = MTDocumentContext::GetSessionValue(PMString("SelectedItemID"));
    TQuorvane* client = MTDocumentContext::GetClient();
    const PMString title("0x149700kMTAssignSnippetDialogTitleStringKey");
    PMString name, displayName;
    MTGeneralEvents dialogs;
    if (master) {
        // Only a master snippet needs an open document; a plain snippet can be created without
        // one.
        if (!MTDocumentContext::GetFrontDocument().GetDataBase()) {
            CAlert::ErrorAlert(PMString("0x149700kMTSnippet1StringKey"));
            return kFalse;
        }
        if (!dialogs.DoMasterSnippetEditBoxDialog(title, PMString("New master snippet"), PMString(""), PMString(""),
                                                  PMString(""), &name, &displayName, nil, nil))
            return kFalse;
    } else if (!dialogs.DoRenameBoxDialog(title, PMString("New snippet"), PMString("0x149700kMTItemNameStringKey"),
                                          PMString(""), PMString("0x149700kMTItemDisplayNameStringKey"), &name,
                                          &displayName)) {
        return kFalse;
    }
    if (!client->IsItemNameValid(name)) {
        CAlert::WarningAlert(PMString("0x149700kNoValidNameStringKey"));
        return kFalse;
    }
    const PMString id = master ? client->AddMasterSnippetItem(parentID, name, displayName, PMString(""), PMString(""))
                               : client->AddItem(PMString("P_Snippet"), parentID, name, displayName);
    // The client reports failure by an empty ID.
    if (id.IsEmpty()) {
        CAlert::ErrorAlert(PMString("0x149700kEBButtonEvents2StringKey"));
        return kFalse;
    }
    CAlert::InformationAlert(PMString(master ? "0x149700kMTSnippet2StringKey" : "0x149700kMTDropHandler13StringKey"));
    return kTrue;
}

int32 MTSnippet::AddSelectedPageItems(PMString snippetID) {
    UIDList items = MTGeneralFunctions().CheckSelection();
    if (items.IsEmpty() || !items.GetDataBase()) {
        CAlert::InformationAlert(PMString(kNothingAddedKey));
        return 0;
    }
    // Passes 0 for sendContent, so the text of frames bound to a field is not sent. Items that
    // already carry an ID are not counted; a selection of only such items gives 0 and the alert
    // that nothing was added.
    const int32 count = AddItemsToSnippet(&items, snippetID, 0);
    CAlert::InformationAlert(PMString(count < 1 ? kNothingAddedKey : kSavedKey));
    return count;
}

int32 MTSnippet::Save(WidgetID panel, WidgetID tree, PMString snippetID) {
    // The values the save dialog is given: frames on, content off. Product class 0x200 gets no
    // choice, only a confirmation, and then sends content alone.
    short frames = 1, content = 0;
    if (LocaleSetting::IsProductClass(kProductClass0x200)) {
        if (CAlert::ModalAlert(PMString("0x149700kMTButtonEvents30StringKey"), PMString("OK"), PMString("Cancel"),
                               PMString(""), 2, 4) != 1)
            return 0;
        frames = 0;
        content = 1;
    } else if (!MTGeneralEvents().DoSaveItemDialog(
                   PMString("0x149700kMTSaveItemTitleStringKey"), PMString("0x149700kMTSaveFrameStringKey"),
                   PMString("0x149700kMTSaveContentShortStringKey"), frames, content, 0, 0)) {
        return 0;
    }
    PMString failure;
    // False means the list was empty, which SaveSnippetItems has already told the user, so no
    // further alert is needed here.
    if (SaveSnippetItems(panel, tree, frames, content, GetListOfSnippetItems(snippetID, panel, tree), &failure)) {
        if (failure.IsEmpty())
            CAlert::InformationAlert(PMString(kSavedKey));
        else
            CAlert::ErrorAlert(failure);
    }
    return 0;
}

UIDList MTSnippet::GetListOfSnippetItems(PMString snippetID, WidgetID panel, WidgetID tree) {
    const UIDRef document = MTDocumentContext::GetFrontDocument();
    if (!document.GetDataBase()) {
        CAlert::WarningAlert(PMString("0x149700kOpenMasterFirstStringKey"));
        return UIDList();
    }
    K2Vector<PMString> ids = ChildIDs(snippetID, panel, tree);
    MTGeneralFunctions functions;
    // Starts from the document's items and narrows them by the snippet's child IDs, so a child
    // with no frame in the layout simply does not appear.
    UIDList all = functions.GetListOfAllItems(document, 0);
    return functions.FilterQuorvaneFrames(&all, &ids);
}

bool16 MTSnippet::SaveSnippetItems(WidgetID panel, WidgetID tree, short saveFrames, short saveContent, UIDList items) {
    // Without a failure pointer the caller does not learn of a failed call: the result is still
    // true for a non-empty list.
    return SaveSnippetItems(panel, tree, saveFrames, saveContent, items, nil);
}

bool16 MTSnippet::SaveSnippetItems(WidgetID panel, WidgetID tree, short saveFrames, short saveContent, UIDList items,
                                   PMString* failure) {
    // Notes both the frame call and the content call. A failed frame call does not stop the
    // content call, and *failure is settled once, after both.
    MTServerCalls calls;
    if (items.IsEmpty()) {
        CAlert::WarningAlert(PMString("0x149700kNoFramesToSaveStringKey"));
        return kFalse;
    }
    MTObject object;
    MTServerTree serverTree;
    // Only the value 1 switches a part on; other non-zero values count as off.
    if (saveFrames == 1) {
        MTItemsXml envelope;
        for (int32 i = 0; i < items.Length(); ++i) {
            const PMString id = object.GetQuorvaneID(items.GetRef(i));
            if (id.IsEmpty()) continue;
            const PMString templateName = serverTree.GetItemsMasterName(id, panel, tree);
            // The first child stands for the image of an image frame, which is how
            // AddItemsToSnippet builds it. An item without children passes "".
            const PMString imageID = serverTree.GetChildCount(id, panel, tree) > 0
                                         ? serverTree.GetNthChildID(id, 0, panel, tree)
                                         : PMString();
            envelope.AddItem(id, object.GetTemplateXml(items.GetRef(i), templateName, imageID));
        }
        calls.Note(calls->SetItemsByXML(envelope.GetXml()));
    }
    if (saveContent == 1) {
        MTItemsXml envelope;
        for (int32 i = 0; i < items.Length(); ++i) {
            const PMString id = object.GetQuorvaneID(items.GetRef(i));
            // Content is sent for text frames only, so the envelope can stay empty, as with a
            // snippet made up of images. The count test below then saves the call.
            if (id.IsEmpty() || object.GetObjectType(items.GetRef(i)) != PMString("P_TextFrame")) continue;
            PMString content;
            object.CollectContent(items.GetRef(i), &content);
            envelope.AddItem(id, content);
        }
        if (envelope.CountItems() > 0) calls.Note(calls->SetItemsContentByXML(envelope.GetXml()));
    }
    if (failure)
        *failure = calls.Succeeded() ? PMString() : calls.DescribeFailure("0x149700kMTSnippetSaveFailedStringKey");
    // True says that there were items to send, not that the server accepted them; that is told by
    // *failure.
    return kTrue;
}

void MTSnippet::Duplicate(PMString snippetID, WidgetID, WidgetID) {
    // The snippet's children and parent are those of the project tree.
    DuplicateOnServer(snippetID, kMTProjectPanelWidgetID, kMTProjectTreeWidgetID);
}

void MTSnippet::DeleteFrameOfItem(PMString snippetID, WidgetID panel, WidgetID tree) {
    MTObject object;
    // Only the layout is changed. The frames are found through the tree's children, so this must
    // run while the tree still lists them.
    for (const PMString& id : ChildIDs(snippetID, panel, tree)) object.DeleteFrameOfItem(id);
}

// Walks the list and calls itself for groups. An item that cannot be created on the server is
// skipped and the rest go on, so the result can be lower than the number of unlinked items. Labels
// are written onto a page item only after the server has given its ID.
int32 MTSnippet::AddItemsToSnippet(UIDList* items, PMString parentID, short sendContent) {
    if (!items) return 0;
    TQuorvane* client = MTDocumentContext::GetClient();
    MTObject object;
    int32 count = 0;
    for (int32 i = 0; i < items->Length(); ++i) {
        const UIDRef item = items->GetRef(i);
        const PMString kind = object.GetObjectType(item);
        const PMString id = object.GetQuorvaneID(item);
        const PMString group = object.GetRootGroupID(item);
        const PMString field = object.GetScriptTagValue(item, PMString("QuorvaneFieldname"));
        const PMString rendering = object.GetScriptTagValue(item, PMString("RenderingID"));
        const PMString referenceLabel = object.GetScriptTagValue(item, PMString("ItemReferenceID"));
        // Tested before the group case, so a linked item is never created twice and a linked group
        // is not opened. Its GroupID is still brought up to date, even to "" when it has left its
        // group.
        if (!id.IsEmpty()) {
            client->SetDataFieldValue(id, PMString("GroupID"), group);
            continue;
        }
        if (HostPageItems::IsGroup(item)) {
            UIDList members = MTGeneralFunctions().GetGroupItems(item);
            // Members are added under the same parent, not under an item for the group; the
            // GroupID on each member records the grouping. A group with two unlinked text frames
            // and one linked frame adds 2. Sending content is off for members, whatever the caller
            // asked.
            count += AddItemsToSnippet(&members, parentID, 0);
            continue;
        }
        if (IsTemplate(kind, "P_TextFrame")) {
            const PMString newID =
                client->AddItem(PMString("P_TextFrame"), parentID, PMString("TextFrame"), PMString(""));
            // The frame gets no label, so it still counts as unlinked and a later call can try it
            // again.
            if (newID.IsEmpty()) continue;
            client->SetDataFieldValue(newID, PMString("GroupID"), group);
            if (!rendering.IsEmpty()) client->SetDataFieldValue(newID, PMString("Xml Renderer"), rendering);
            object.SetQuorvaneIDs(item, newID);
            object.SetTextFrameAttributes(item, newID);
            PMString content;
            // The text is taken from the frame that GetFirstFrame gives, which need not be the
            // item itself. Without one, content stays "".
            const UIDRef first = object.GetFirstFrame(item);
            if (first.GetDataBase()) object.CollectContent(first, &content);
            // A frame with a field name is bound to that field and named after it, and its text
            // goes out only on request. Any other frame gets a static text item, but only if it
            // holds more than one character: "A" creates none, "AB" does.
            if (!field.IsEmpty()) {
                BindField(client, newID, parentID, field, referenceLabel);
                client->SetItemName(newID, field);
                if (sendContent) {
                    MTItemsXml envelope;
                    envelope.AddItem(newID, content);
                    client->SetItemsContentByXML(envelope.GetXml());
                }
            } else if (content.CharCount() > 1) {
                client->CreateStaticTextItem(newID, content, PMString("text"));
            }
            ++count;
        } else if (IsTemplate(kind, "P_ImageFrame") || IsTemplate(kind, "P_EmptyImageFrame")) {
            // An image frame becomes two server items: the frame under the parent and the image
            // under the frame. An empty image frame gets the same pair.
            const PMString newID =
                client->AddItem(PMString("P_ImageFrame"), parentID, PMString("ImageFrame"), PMString(""));
            if (newID.IsEmpty()) continue;
            client->SetDataFieldValue(newID, PMString("GroupID"), group);
            object.SetQuorvaneIDs(item, newID);
            const PMString imageID = client->AddItem(PMString("P_Image"), newID, PMString("Image"), PMString(""));
            // The item is counted only when both the frame and the image were created.
            if (imageID.IsEmpty()) continue;
            object.SetImageFrameAttributes(item, newID, imageID);
            // The picture in the layout is the frame's first child and carries the image's ID. An
            // empty frame has no child to label.
            if (HostPageItems::CountChildren(item) > 0)
                object.SetQuorvaneIDs(UIDRef(item.GetDataBase(), HostPageItems::GetNthChild(item, 0)), imageID);
            const PMString media = object.GetScriptTagValue(item, PMString("QuorvaneMediaID"));
            if (!media.IsEmpty()) {
                client->SetDataFieldValue(newID, PMString("MediaLibrary Reference"), media);
                client->SetDataFieldValue(imageID, PMString("MediaLibrary Reference"), media);
            }
            if (!field.IsEmpty()) {
                BindField(client, newID, parentID, field, referenceLabel);
                // Bound through the snippet's parentID, not through the new frame, so that image
                // and frame get the same reference.
                BindField(client, imageID, parentID, field, referenceLabel);
                client->SetItemName(newID, field);
                client->SetItemName(imageID, field);
            }
            ++count;
        } else {
            // Maps the kind of a page item to the template and name of its server item. A polygon
            // has no template of its own here and is created as a path. A kind that matches no row
            // is passed over and not counted.
            static const struct {
                const char* kind;
                const char* templateName;
                const char* name;
            } kShapes[] = {{"P_Rectangle", "P_Rectangle", "Rectangle"},
                           {"P_Ellipse", "P_Ellipse", "Ellipse"},
                           {"P_Path", "P_Path", "Path"},
                           {"P_Line", "P_Line", "Line"},
                           {"P_Polygon", "P_Path", "Path"}};
            for (const auto& shape : kShapes) {
                if (!IsTemplate(kind, shape.kind)) continue;
                const PMString newID =
                    client->AddItem(PMString(shape.templateName), parentID, PMString(shape.name), PMString(""));
                // Leaves only the table search; the outer loop goes on with the next page item.
                if (newID.IsEmpty()) break;
                client->SetDataFieldValue(newID, PMString("GroupID"), group);
                object.SetQuorvaneIDs(item, newID);
                // Chosen by the kind in the layout. Paths, lines and polygons share the line
                // attributes.
                if (IsTemplate(kind, "P_Rectangle"))
                    object.SetRectangleAttributes(item, newID);
                else if (IsTemplate(kind, "P_Ellipse"))
                    object.SetEllipseAttributes(item, newID);
                else
                    object.SetLineAttributes(item, newID);
                ++count;
                break;
            }
        }
    }
    return count;
}
