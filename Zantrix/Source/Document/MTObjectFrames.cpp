// MTObject: server frames in the layout: loading a frame item onto the
// active page, reloading a text frame's content, importing server XML,
// the link label, the kind of a page item, its outermost group, the first
// frame of a thread, and the static text item of a frame.
#include "MTObject.h"

#include "CAlert.h"
#include "IDataBase.h"
#include "MTDocumentContext.h"
#include "MTGeneralFunctions.h"
#include "MTPageItemKind.h"
#include "PageItems.h"
#include "ScriptLabels.h"
#include "Stories.h"
#include "TCommands.h"
#include "TFunctions.h"
#include "TPagesBuilder.h"
#include "TQuorvane.h"
#include "WPPagesPrinter.h"
#include "XMLElementIDs.h"
#include "XMLElementTag.h"
#include "XMLTextImport.h"

namespace {

const char kFrameNotLoadedKey[] = "0x149700kFrameNotLoadedStringKey";

// The element "tmp" below the root of a document's XML structure, for one
// import; removed with everything below it when the holder goes.
class TemporaryElement {
public:
    explicit TemporaryElement(const UIDRef& document) {
        fRoot = HostXML::GetRootElement(document);
        InterfacePtr<IIDXMLElement> root(fRoot.Instantiate());
        if (root) fElement = root->AddChild(WideString("tmp"));
    }
    ~TemporaryElement() {
        InterfacePtr<IIDXMLElement> root(fRoot.Instantiate());
        if (root && fElement.IsValid()) root->RemoveChild(fElement);
    }
    TemporaryElement(const TemporaryElement&) = delete;
    TemporaryElement& operator=(const TemporaryElement&) = delete;

    const XMLReference& Get() const { return fElement; }
    // The first element below "tmp"; kInvalidXMLReference when none.
    XMLReference GetFirstChild() const {
        InterfacePtr<IIDXMLElement> element(fElement.Instantiate());
        return element && element->GetChildCount() > 0 ? element->GetNthChild(0) : kInvalidXMLReference;
    }

private:
    XMLReference fRoot;
    XMLReference fElement;
};

// Whether the element imported from a file may replace the content of a
// frame of the kind: a text frame takes a TextFrame element only.
bool IsTextFrameContent(const PMString& kind, const XMLReference& first) {
    return kind == PMString("P_TextFrame") && HostXML::HasTag(first, WideString("TextFrame"));
}

PMString FolderOf(const IDFile& file) {
    IDFile folder = FileUtils::GetPathOnly(file);
    return PMString(folder.GetPath());
}

}  // namespace

void MTObject::LoadFrame(const UIDRef& document, const PMString& itemID) {
    // The frame's XML first: nothing in the layout changes (not even the
    // selection) until it is at hand.
    TQuorvane* client = MTDocumentContext::GetClient();
    const bool16 useHighRes = MTDocumentContext::UseHighRes();
    const PMString path = client ? client->BuildXML(itemID, useHighRes, 1) : PMString();
    const IDFile file(path.GetUTF8String());
    if (path.IsEmpty() || !FileUtils::DoesFileExist(file)) {
        CAlert::WarningAlert(PMString(kFrameNotLoadedKey));
        return;
    }
    MTGeneralFunctions functions;
    const UID page = functions.GetActivePageUID();
    UIDRef newFrame;
    {
        TemporaryElement temporary(document);
        if (page != kInvalidUID && temporary.Get().IsValid() && ImportXML(document, file, temporary.Get()) &&
            temporary.GetFirstChild().IsValid()) {
            TPagesBuilder builder(1, useHighRes, FolderOf(file));
            newFrame = builder.CreatePageItem(document, page, temporary.GetFirstChild());
        }
    }
    if (!newFrame.ExistsInDB()) {
        CAlert::WarningAlert(PMString(kFrameNotLoadedKey));
        return;
    }
    // The new frame stands: the one frame that showed the item before goes
    // (several are left alone), and the new one joins its outermost group
    // while that group is still a group of the document.
    UIDList all = functions.GetListOfAllItems(document, 1);
    K2Vector<PMString> ids;
    ids.push_back(itemID);
    UIDList old = functions.FilterQuorvaneFrames(&all, &ids);
    old.Remove(old.Location(newFrame.GetUID()));
    PMString groupText;
    if (old.Length() == 1) {
        groupText = GetRootGroupID(old.GetRef(0));
        functions.DeleteFrames(&old);
    }
    int32 error = 0;
    const int32 groupUID = groupText.IsEmpty() ? 0 : groupText.GetAsNumber(&error);
    if (error == 0 && groupUID > 0) {
        const UIDRef group(document.GetDataBase(), UID(static_cast<uint32>(groupUID)));
        if (group.ExistsInDB() && HostPageItems::IsGroup(group)) {
            functions.DeselectAll();
            UIDList members(newFrame);
            members.Append(group.GetUID());
            TFunctions().GroupItems(&members);
        }
    }
}

bool16 MTObject::ImportXML(const UIDRef& document, const IDFile& file, const XMLReference& parent) {
    return ImportXML(document, file, nil, parent);
}

bool16 MTObject::ImportXML(const UIDRef& document, const IDFile& file, const std::string* text,
                           const XMLReference& parent) {
    if (!HostDocuments::IsDocument(document) || parent.GetDataBase() != document.GetDataBase()) return kFalse;
    const ErrorCode imported =
        text ? HostXML::ImportXMLTextInto(parent, *text) : HostXML::ImportXMLFileInto(parent, file);
    return imported == kSuccess;
}

bool16 MTObject::IsContentValid(const UIDRef& frame, const IDFile& file) { return IsContentValid(frame, file, nil); }

bool16 MTObject::IsContentValid(const UIDRef& frame, const IDFile& file, const std::string* text) {
    const UIDRef document = MTDocumentContext::GetFrontDocument();
    if (!HostDocuments::IsDocument(document)) return kFalse;
    const PMString kind = GetObjectType(frame);
    TemporaryElement temporary(document);
    if (!temporary.Get().IsValid() || !ImportXML(document, file, text, temporary.Get())) return kFalse;
    return IsTextFrameContent(kind, temporary.GetFirstChild());
}

bool16 MTObject::LoadFrameContent(const UIDRef& document, const UIDRef& frame, const IDFile& file) {
    return LoadFrameContent(document, frame, 1, file);
}

bool16 MTObject::LoadFrameContent(const UIDRef& document, const UIDRef& frame, int16 keepParagraphStyle,
                                  const IDFile& file) {
    return LoadFrameContent(document, frame, keepParagraphStyle, file, nil);
}

bool16 MTObject::LoadFrameContent(const UIDRef& document, const UIDRef& frame, int16 keepParagraphStyle,
                                  const IDFile& file, const std::string* text) {
    // The content is checked on the one import that sets it when the
    // document is the front one (where the check imports); for another
    // document the check imports into the front one first.
    const bool16 checkApart = MTDocumentContext::GetFrontDocument() != document;
    if (checkApart && !IsContentValid(frame, file, text)) return kFalse;
    const PMString kind = checkApart ? PMString() : GetObjectType(frame);
    const bool16 useHighRes = MTDocumentContext::UseHighRes();
    TemporaryElement temporary(document);
    if (!temporary.Get().IsValid()) return kFalse;
    const int32 before = HostXML::CountElements(document);
    if (!ImportXML(document, file, text, temporary.Get())) return kFalse;
    const XMLReference first = temporary.GetFirstChild();
    if (!checkApart) {
        if (!IsTextFrameContent(kind, first)) return kFalse;
        // The element IDs go on as after a check of its own: one import
        // into a temporary element of its own, removed again.
        const int32 imported = HostXML::CountElements(document) - before;
        HostXML::SkipElementIDs(document, static_cast<uint32>(imported) + 1);
    }
    if (!first.IsValid()) return kFalse;
    TPagesBuilder builder(1, useHighRes, FolderOf(file));
    const PMString style = WPPagesPrinter::GetParagraphStyle(frame, 1);
    if (!MTGeneralFunctions().DeleteTextContent(frame)) return kFalse;
    builder.SetText(frame, first);
    if (keepParagraphStyle != 0 && !style.IsEmpty()) TFunctions().SetParagraphStyle(frame, style);
    return kTrue;
}

void MTObject::SetQuorvaneIDs(const UIDRef& item, const PMString& id) {
    if (!item.GetDataBase() || !HostLabels::HasLabels(item)) return;
    DataBaseTransaction transaction(item.GetDataBase());
    HostLabels::SetLabel(item, PMString("QuorvaneID"), id);
}

PMString MTObject::GetObjectType(const UIDRef& item) {
    if (!item.GetDataBase() || !HostPageItems::IsPageItem(item)) return PMString();
    return GetPageItemTemplate(item);
}

PMString MTObject::GetRootGroupID(const UIDRef& item) {
    if (!item.GetDataBase() || !HostPageItems::IsPageItem(item)) return PMString();
    UID outermost = kInvalidUID;
    for (UID parent = HostPageItems::GetParent(item); parent != kInvalidUID;) {
        const UIDRef ref(item.GetDataBase(), parent);
        if (!HostPageItems::IsPageItem(ref)) break;
        if (HostPageItems::IsGroup(ref)) outermost = parent;
        parent = HostPageItems::GetParent(ref);
    }
    if (outermost == kInvalidUID && HostPageItems::IsGroup(item)) outermost = item.GetUID();
    return outermost == kInvalidUID ? PMString() : PMString::AsNumber(static_cast<int32>(outermost.Get()));
}

UIDRef MTObject::GetFirstFrame(const UIDRef& frame) {
    if (!frame.GetDataBase() || !HostPageItems::IsTextFrame(frame)) return UIDRef::gNull;
    return TCommands().GetFirstFrameInFlow(frame);
}

void MTObject::DeleteFrameOfItem(const PMString& itemID) {
    const UIDRef document = MTDocumentContext::GetFrontDocument();
    if (!HostDocuments::IsDocument(document)) return;
    MTGeneralFunctions functions;
    UIDList all = functions.GetListOfAllItems(document, 1);
    K2Vector<PMString> ids;
    ids.push_back(itemID);
    UIDList showing = functions.FilterQuorvaneFrames(&all, &ids);
    if (!showing.IsEmpty()) functions.DeleteFrames(&showing);
}

void MTObject::CreateStaticTextItemIfNeeded(const UIDRef& item) {
    TQuorvane* client = MTDocumentContext::GetClient();
    const PMString id = GetQuorvaneID(item);
    const PMString field = GetScriptTagValue(item, PMString("QuorvaneFieldname"));
    const PMString reference = GetScriptTagValue(item, PMString("ItemReferenceID"));
    if (!client || id.IsEmpty()) return;
    const PMString child = client->GetFrameChildId(id, PMString("p_text"));
    bool16 switched = kFalse;
    if (GetScriptTagValue(item, PMString("StaticToDynamic")).IsEqual(PMString("true"), kFalse)) {
        // The label is emptied only once the server has deleted the static
        // item (or there is none), so a failed delete is tried again at the
        // next save.
        const bool16 deleted = child.IsEmpty() || (!client->DeleteItem(child).IsEmpty() &&
                                                   client->GetLastCallOutcome() == TQuorvane::kCallAnswered);
        if (!deleted) return;
        SetScriptTagValue(item, PMString("StaticToDynamic"), PMString());
        switched = kTrue;
    }
    if (!child.IsEmpty() && !switched) return;
    PMString content;
    CollectContent(item, &content);
    if (!field.IsEmpty()) {
        // Bound to a field: the reference goes to the frame item unless its
        // parent on the server names one already; the field always.
        const PMString parent = client->GetParentID(id);
        if (!reference.IsEmpty() && client->GetDataFieldValue(parent, PMString("Item Reference")).IsEmpty())
            client->SetDataFieldValue(id, PMString("Item Reference"), reference);
        client->SetDataFieldValue(id, PMString("Item Field"), field);
    } else if (content.CharCount() > 1) {
        client->CreateStaticTextItem(id, content, PMString("text"));
    }
}
