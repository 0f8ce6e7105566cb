// MTPage: loading a server page or pages folder into the front document,
// sending a layout page back, and the new snippets of unlinked items.
#include "MTPage.h"

#include <set>

#include "CAlert.h"
#include "K2Vector.h"
#include "MTAttrsXml.h"
#include "MTDocumentContext.h"
#include "MTGeneralFunctions.h"
#include "MTObject.h"
#include "MTPagesSupport.h"
#include "MTServerTree.h"
#include "MTSnippet.h"
#include "Layers.h"
#include "PageItems.h"
#include "Progress.h"
#include "Spreads.h"
#include "TPagesBuilder.h"
#include "TQuorvane.h"

namespace {

// The ten page fields in the order of their values.
const char kPageFieldNames[] =
    "HorizontalGuides;VerticalGuides;MasterPrefix;MasterBase;Margin;Width;Height;Transition;Direction;Speed";

const char kUpdatingKey[] = "0x149700kUpdatingStringKey";

// The first page of the document whose "QuorvaneID" is the item's ID.
UID PageOfItem(const UIDRef& document, const PMString& id) {
    MTObject object;
    for (int32 p = 0; p < HostPages::CountPages(document); ++p) {
        const UID page = HostPages::GetNthPage(document, p);
        if (object.GetQuorvaneID(UIDRef(document.GetDataBase(), page)) == id) return page;
    }
    return kInvalidUID;
}

// Each imported Page element that names a page of the document by its
// "QuorvaneID" is given that page's number, so the builder rebuilds that
// very page whatever number the server keeps for it. The IDs of the
// imported pages.
K2Vector<PMString> PointPagesAtTheirLayoutPages(const UIDRef& document, const XMLReference& element) {
    K2Vector<PMString> ids;
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    if (!xml) return ids;
    for (int32 i = 0; i < xml->GetChildCount(); ++i) {
        InterfacePtr<IIDXMLElement> child(xml->GetNthChild(i).Instantiate());
        if (!child || child->GetTagString() != WideString("Page")) continue;
        const PMString id(child->GetAttributeValue(WideString("QuorvaneID")));
        if (id.IsEmpty()) continue;
        ids.push_back(id);
        const UID page = PageOfItem(document, id);
        if (page.IsValid())
            child->SetAttribute(
                WideString("Number"),
                WideString(HostPages::GetPageNumberString(UIDRef(document.GetDataBase(), page)).GetWString()));
    }
    return ids;
}

// The page's record of the server frames it has held: their IDs joined by
// "|" in the page's label (server IDs hold no "|").
const PMString kFrameRecordKey("QuorvaneFrameIDs");

std::set<PMString> ReadFrameRecord(const UIDRef& page) {
    std::set<PMString> ids;
    const std::string text = MTObject().GetScriptTagValue(page, kFrameRecordKey).GetUTF8String();
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('|', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) ids.insert(PMString(text.substr(start, end - start).c_str()));
        start = end + 1;
    }
    return ids;
}

void WriteFrameRecord(const UIDRef& page, const std::set<PMString>& ids) {
    PMString text;
    for (const PMString& id : ids) {
        if (!text.IsEmpty()) text.Append("|");
        text.Append(id);
    }
    MTObject().SetScriptTagValue(page, kFrameRecordKey, text);
}

// The IDs of the linked items on the page (groups give their members).
std::set<PMString> LinkedItemsOn(const UIDRef& document, UID page) {
    MTObject object;
    std::set<PMString> ids;
    const UIDList items = MTGeneralFunctions().GetListOfItemsOnPage(page, document);
    for (int32 i = 0; i < items.Length(); ++i) {
        const PMString id = object.GetQuorvaneID(items.GetRef(i));
        if (!id.IsEmpty()) ids.insert(id);
    }
    return ids;
}

// Fetches the page XML of the item; "" (and a warning) when it cannot be had.
PMString FetchPageXml(const PMString& itemID) {
    const PMString path = MTDocumentContext::GetClient()->BuildXML(itemID, MTDocumentContext::UseHighRes(), 1);
    if (FileExistsAt(path)) return path;
    CAlert::WarningAlert(PMString("0x149700kMTPageNotLoadedStringKey"));
    return PMString();
}

// Builds the Pages element (or the Pages element at or below it); each
// page built records the frames it now holds.
void BuildPages(const UIDRef& document, const XMLReference& pages, const PMString& path) {
    const K2Vector<PMString> ids = PointPagesAtTheirLayoutPages(document, pages);
    {
        TPagesBuilder builder(1, MTDocumentContext::UseHighRes(), FolderOf(path));
        builder.DoPages(document, pages);
    }
    for (const PMString& id : ids) MTPage::RecordFramesOnPage(document, PageOfItem(document, id), kTrue);
}

bool16 IsFrameTemplate(const PMString& templateName) {
    for (const char* name : {"P_TextFrame", "P_ImageFrame", "P_EmptyImageFrame", "P_Rectangle", "P_Ellipse", "P_Path",
                             "P_Line", "P_Polygon"})
        if (IsTemplate(templateName, name)) return kTrue;
    return kFalse;
}

// Whether a page item of the document other than those on the page saved
// carries the ID.
bool16 HeldElsewhere(const UIDRef& document, const PMString& id) {
    MTGeneralFunctions functions;
    UIDList all = functions.GetListOfAllItems(document, 1);
    K2Vector<PMString> ids;
    ids.push_back(id);
    return !functions.FilterQuorvaneFrames(&all, &ids).IsEmpty();
}

// The data fields of one linked frame of a frames save: its group, the
// field binding of an image frame (on the frame and its image), the
// renderer of a text frame, the reference of a content merge.
void SaveFrameFields(MTServerCalls* calls, const UIDRef& frame, const PMString& id) {
    MTObject object;
    MTServerTree tree;
    TQuorvane* client = calls->Client();
    const PMString kind = object.GetObjectType(frame);
    const PMString field = object.GetScriptTagValue(frame, PMString("QuorvaneFieldname"));
    const PMString reference = object.GetScriptTagValue(frame, PMString("ItemReferenceID"));
    const PMString rendering = object.GetScriptTagValue(frame, PMString("RenderingID"));
    calls->Note(client->SetDataFieldValue(id, PMString("GroupID"), object.GetRootGroupID(frame)));
    if (IsTemplate(kind, "P_EmptyImageFrame") || IsTemplate(kind, "P_ImageFrame")) {
        PMString binding = object.GetScriptTagValue(frame, PMString("QuorvaneMediaID"));
        binding.Append("|");
        binding.Append(field);
        const PMString names("MediaLibrary Reference|Item Field");
        calls->Note(client->SetDataFieldsValues(id, names, binding, PMString("|")));
        const PMString child = client->GetImageFrameChildID(id);
        if (!child.IsEmpty()) calls->Note(client->SetDataFieldsValues(child, names, binding, PMString("|")));
        const PMString parent = tree.GetParentID(id, kMTProjectPanelWidgetID, kMTProjectTreeWidgetID);
        if (client->GetDataFieldValue(parent, PMString("Item Reference")).IsEmpty() && !reference.IsEmpty() &&
            !field.IsEmpty()) {
            calls->Note(client->SetDataFieldValue(id, PMString("Item Reference"), reference));
            if (!child.IsEmpty()) calls->Note(client->SetDataFieldValue(child, PMString("Item Reference"), reference));
        }
    } else if (IsTemplate(kind, "P_TextFrame")) {
        if (!rendering.IsEmpty()) calls->Note(client->SetDataFieldValue(id, PMString("Xml Renderer"), rendering));
        if (!client->GetFrameChildId(id, PMString("p_contentmerge")).IsEmpty())
            calls->Note(client->SetDataFieldValue(id, PMString("Item Reference"), reference));
        else
            object.CreateStaticTextItemIfNeeded(frame);
    }
}

}  // namespace

bool16 MTPage::LoadPage(PMString pageID, WidgetID panel, WidgetID tree) {
    const UIDRef document = MTDocumentContext::GetFrontDocument();
    if (!document.GetDataBase()) return kFalse;
    const PMString path = FetchPageXml(pageID);
    if (path.IsEmpty()) return kFalse;
    ClearPageItems(pageID, panel, tree);
    MTImportElement pages(document, "Pages", IDFile(path));
    if (!pages.Element().IsValid()) return kFalse;
    BuildPages(document, pages.Element(), path);
    return kTrue;
}

bool16 MTPage::LoadPagesFolder(PMString folderID, WidgetID panel, WidgetID tree) {
    const UIDRef document = MTDocumentContext::GetFrontDocument();
    if (!document.GetDataBase()) return kFalse;
    const PMString path = FetchPageXml(folderID);
    if (path.IsEmpty()) return kFalse;
    ClearPagesItems(folderID, panel, tree);
    MTImportElement tmp(document, "tmp", IDFile(path));
    if (!tmp.Element().IsValid()) return kFalse;
    const XMLReference root = tmp.FirstChild();
    if (root.IsValid()) BuildPages(document, root, path);
    return kTrue;
}

void MTPage::ClearPageItems(PMString pageID, WidgetID, WidgetID) {
    const UIDRef document = MTDocumentContext::GetFrontDocument();
    if (!document.GetDataBase()) return;
    MTGeneralFunctions functions;
    const UID page = functions.SelectPageByItemId(pageID);
    if (!page.IsValid()) return;
    UIDList items = functions.GetListOfItemsOnPage(page, document);
    if (!items.IsEmpty()) functions.DeleteFrames(&items);
    // The page's guides go too: the page builder makes them anew.
    const UIDList guides = HostGuides::GetGuidesOfPage(UIDRef(document.GetDataBase(), page));
    if (!guides.IsEmpty()) HostGuides::DeleteGuides(guides);
}

void MTPage::ClearPagesItems(PMString folderID, WidgetID panel, WidgetID tree) {
    // A walk with a list of its own: a deep folder tree needs no stack.
    MTServerTree serverTree;
    K2Vector<PMString> pending;
    pending.push_back(folderID);
    while (!pending.empty()) {
        const PMString folder = pending.back();
        pending.pop_back();
        const int32 count = serverTree.GetChildCount(folder, panel, tree);
        for (int32 i = count - 1; i >= 0; --i) {
            const PMString child = serverTree.GetNthChildID(folder, i, panel, tree);
            if (child.IsEmpty()) continue;
            if (IsTemplate(serverTree.GetItemsMasterName(child, panel, tree), "P_Page"))
                ClearPageItems(child, panel, tree);
            else
                pending.push_back(child);
        }
    }
}

bool16 MTPage::AddPageItems(PMString parentID, UIDList items, short contentFlag) {
    MTGeneralFunctions functions;
    const UIDList untagged = functions.FilterNoneQuorvaneFrames(&items);
    if (untagged.IsEmpty()) return kFalse;
    TQuorvane* client = MTDocumentContext::GetClient();
    // Each group is a snippet of its own; the other items share one, last.
    K2Vector<UIDList> lists;
    UIDList loose(untagged.GetDataBase());
    for (int32 i = 0; i < untagged.Length(); ++i) {
        if (HostPageItems::IsGroup(untagged.GetRef(i))) {
            UIDList group(untagged.GetDataBase());
            group.Append(untagged[i]);
            lists.push_back(group);
        } else {
            loose.Append(untagged[i]);
        }
    }
    if (!loose.IsEmpty()) lists.push_back(loose);
    int32 total = 0;
    for (UIDList& list : lists) {
        const PMString snippetID =
            client->AddItem(PMString("P_Snippet"), parentID, PMString("New snippet"), PMString(""));
        if (snippetID.IsEmpty()) continue;
        const int32 added = MTSnippet().AddItemsToSnippet(&list, snippetID, contentFlag);
        if (added < 1) client->DeleteItem(snippetID);  // no empty snippet stays
        total += added > 0 ? added : 0;
    }
    return total > 0;
}

short MTPage::AddSelectedPageItems(PMString parentID) {
    return AddPageItems(parentID, MTGeneralFunctions().CheckSelection(), 0);
}

int32 MTPage::Save(PMString pageItemID, UID page, IDocument* document, short framesFlag, short contentFlag) {
    MTObject object;
    MTGeneralFunctions functions;
    const UIDRef documentRef = document ? document->GetDocumentRef() : UIDRef::gNull;
    const UIDRef pageRef(documentRef.GetDataBase(), page);
    // Only the page that carries the item's ID is sent to that item.
    if (!documentRef.GetDataBase() || !page.IsValid() || !HostPages::IsPage(pageRef) || pageItemID.IsEmpty() ||
        object.GetQuorvaneID(pageRef) != pageItemID) {
        CAlert::ErrorAlert(PMString("0x149700kMTPageNotSavedStringKey"));
        return 0;
    }
    MTServerCalls calls;
    MTServerTree tree;
    const WidgetID panel = kMTProjectPanelWidgetID, treeID = kMTProjectTreeWidgetID;

    // 1. The page fields, in one call.
    PMString values = GetGuides(document, page);
    for (const PMString& part : {GetAppliedMasterPage(document, page), GetPageMargins(document, page),
                                 GetPageSize(document, page), GetAppliedTransition(document, page)}) {
        values.Append(";");
        values.Append(part);
    }
    calls.Note(calls->SetDataFieldsValues(pageItemID, PMString(kPageFieldNames), values, PMString(";")));

    // 2. The frames the server holds for the page: its snippets' children,
    // its sticky notes, and frames right below it.
    const K2Vector<PMString> children = tree.GetChildIDs(pageItemID, panel, treeID);
    RangeProgressBar progress(PMString(""), 0, static_cast<int32>(children.size()), kTrue);
    K2Vector<PMString> expected, found;
    for (const PMString& child : children) {
        progress.SetTaskText(PMString(kUpdatingKey));
        progress.Increment();
        if (child.IsEmpty()) continue;
        const PMString templateName = tree.GetItemsMasterName(child, panel, treeID);
        if (IsTemplate(templateName, "P_Snippet")) {
            for (const PMString& frame : tree.GetChildIDs(child, panel, treeID))
                if (!frame.IsEmpty()) expected.push_back(frame);
        } else if (IsTemplate(templateName, "P_StickyNote") || IsFrameTemplate(templateName)) {
            expected.push_back(child);
        }
    }

    // 3. The linked frames on the page.
    UIDList onPage = functions.GetListOfItemsOnPage(page, documentRef);
    const UIDList frames = functions.FilterQuorvaneFrames(&onPage, &expected, &found);

    // 4. Frames gone from the page go on the server: only those that this
    // page held (a load built them onto it, a save found or made them on
    // it), and not while another page of the document holds them; a
    // snippet left empty goes with its last frame. A server frame that the
    // layout never held stays.
    std::set<PMString> record = ReadFrameRecord(pageRef);
    const std::set<PMString> onThePage(found.begin(), found.end());
    for (const PMString& id : expected) {
        if (onThePage.count(id) || !record.count(id) || HeldElsewhere(documentRef, id)) continue;
        const PMString parent = tree.GetParentID(id, panel, treeID);
        const PMString parentTemplate = tree.GetItemsMasterName(parent, panel, treeID);
        const PMString deleted = calls->DeleteItem(id);
        calls.Note(deleted);
        if (deleted.IsEmpty()) continue;
        record.erase(id);
        tree.RemoveNode(id, panel, treeID);
        if (!parent.IsEmpty() && parent != pageItemID && tree.GetChildCount(parent, panel, treeID) == 0 &&
            !IsTemplate(parentTemplate, "P_Page")) {
            const PMString gone = calls->DeleteItem(parent);
            calls.Note(gone);
            if (!gone.IsEmpty()) tree.RemoveNode(parent, panel, treeID);
        }
    }

    if (!frames.IsEmpty()) {
        // 5. The frames: their XML and their field bindings.
        if (framesFlag) {
            MTItemsXml items;
            for (int32 i = 0; i < frames.Length(); ++i) {
                progress.SetTaskText(PMString(kUpdatingKey));
                progress.Increment();
                const UIDRef frame = frames.GetRef(i);
                const PMString id = object.GetQuorvaneID(frame);
                if (id.IsEmpty()) continue;
                const MTServerTreeItem item = tree.GetItem(id, panel, treeID);
                const PMString imageID = item.childIDs.empty() ? PMString() : item.childIDs[0];
                items.AddItem(id, object.GetTemplateXml(frame, item.masterName, imageID));
                SaveFrameFields(&calls, frame, id);
            }
            calls.Note(calls->SetItemsByXML(items.GetXml()));
        } else {
            for (int32 i = 0; i < frames.Length(); ++i) {
                progress.SetTaskText(PMString(kUpdatingKey));
                progress.Increment();
                if (IsTemplate(object.GetObjectType(frames.GetRef(i)), "P_TextFrame"))
                    object.CreateStaticTextItemIfNeeded(frames.GetRef(i));
            }
        }
        // 6. The stories, each under its thread's first frame.
        if (contentFlag) {
            MTItemsXml items;
            for (int32 i = 0; i < frames.Length(); ++i) {
                progress.SetTaskText(PMString(kUpdatingKey));
                progress.Increment();
                const UIDRef first = object.GetFirstFrame(frames.GetRef(i));
                const PMString id = first.GetDataBase() ? object.GetQuorvaneID(first) : PMString();
                if (id.IsEmpty() || object.GetObjectType(first) != PMString("P_TextFrame")) continue;
                PMString content;
                object.CollectContent(first, &content);
                items.AddItem(id, content);
            }
            if (items.CountItems() > 0) calls.Note(calls->SetItemsContentByXML(items.GetXml()));
        }
    }

    // 7. Unlinked items become new snippets of the page. The page now holds
    // the frames that it holds after the save, besides those it held.
    AddPageItems(pageItemID, functions.GetListOfItemsOnPage(page, documentRef, 0), contentFlag);
    const std::set<PMString> linked = LinkedItemsOn(documentRef, page);
    record.insert(linked.begin(), linked.end());
    WriteFrameRecord(pageRef, record);
    calls.Note(calls->SetDataFieldValue(pageItemID, PMString("PageXml"), PMString("")));
    tree.RefreshProjectContext(pageItemID);
    if (!calls.Succeeded()) {
        CAlert::ErrorAlert(calls.DescribeFailure("0x149700kMTPageSaveFailedStringKey"));
        return 0;
    }
    return 1;
}

void MTPage::RecordFramesOnPage(const UIDRef& document, UID page, bool16 replace) {
    const UIDRef pageRef(document.GetDataBase(), page);
    if (!document.GetDataBase() || !page.IsValid() || !HostPages::IsPage(pageRef)) return;
    std::set<PMString> record = replace ? std::set<PMString>() : ReadFrameRecord(pageRef);
    const std::set<PMString> linked = LinkedItemsOn(document, page);
    record.insert(linked.begin(), linked.end());
    WriteFrameRecord(pageRef, record);
}

void MTPage::RecordFramesOnPages(const UIDRef& document) {
    MTObject object;
    for (int32 p = 0; p < HostPages::CountPages(document); ++p) {
        const UID page = HostPages::GetNthPage(document, p);
        if (!object.GetQuorvaneID(UIDRef(document.GetDataBase(), page)).IsEmpty())
            RecordFramesOnPage(document, page, kTrue);
    }
}
