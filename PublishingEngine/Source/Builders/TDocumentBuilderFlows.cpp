// TDocumentBuilder: document-level flows poured over pages made from a
// master, the overflow pages of document and page-level flows, and the
// footnotes of each page.
#include "TDocumentBuilder.h"

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Composition.h"
#include "IDataBase.h"
#include "Layers.h"
#include "PageItems.h"
#include "Spreads.h"
#include "Stories.h"
#include "Styles.h"
#include "TBuilderXML.h"
#include "TCommands.h"
#include "TFunctions.h"
#include "TGeneric.h"
#include "TLayerHelper.h"
#include "TPagesBuilder.h"
#include "TextIDs.h"
#include "TextModel.h"
#include "TextVariables.h"

namespace {

constexpr const char* kFlowLayer = "flow";
constexpr const char* kFootnotesLayer = "footnotes";
constexpr const char* kFootnotePrefix = "FN_";
// Names that one page's table of placed footnotes holds.
constexpr size_t kPlacedNamesPerPage = 100;
// The frames made when a flow master has no frame of the flow's name.
constexpr int32 kCopiedFrameColumns = 1;
constexpr PMReal kCopiedFrameGutter = 12.0;

bool HasMaster(const XMLReference& flowElement) {
    return TBuilderXML::HasAttribute(flowElement, "MasterPrefix") &&
           TBuilderXML::HasAttribute(flowElement, "MasterBase");
}

void ApplyFlowMaster(const UIDRef& document, UID page, const XMLReference& flowElement) {
    TCommands().ApplyMasterToPage(document, page, PMString(TBuilderXML::GetAttribute(flowElement, "MasterPrefix")),
                                  PMString(TBuilderXML::GetAttribute(flowElement, "MasterBase")));
}

// What a console tells of a page that took no frame on the layer "flow"
// from the master the Flow names: the master, why, and then the outcome.
PMString NoFlowFrameOn(const UIDRef& document, const XMLReference& flowElement, const char* outcome) {
    const PMString prefix(TBuilderXML::GetAttribute(flowElement, "MasterPrefix"));
    const PMString baseName(TBuilderXML::GetAttribute(flowElement, "MasterBase"));
    const bool known = TCommands().GetMasterSpreadRef(document, prefix, baseName) != kInvalidUIDRef;
    PMString words("the Flow's master \"");
    words.Append(prefix);
    words.Append("-");
    words.Append(baseName);
    words.Append(known ? "\" has no text frame on the layer \"flow\", so " : "\" is no master of the document, so ");
    words.Append(outcome);
    return words;
}

bool IsTrueOrAbsent(const WideString& value) { return TGeneric::CompareWStr(value, WideString("False"), 0) != 1; }

// The footnote's mark for the counter: a capital letter counted from "A"
// (past "Z" the characters after it), a decimal number, or nothing.
PMString MarkOf(const WideString& type, int32 number) {
    PMString mark;
    if (TGeneric::CompareWStr(type, WideString("Alphabetical"), 0) == 1) {
        const int64 code = 64 + static_cast<int64>(number);
        // A count that reaches no character gives no mark.
        if (code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF))
            mark.AppendW(static_cast<UTF32TextChar>(code));
    } else if (TGeneric::CompareWStr(type, WideString("Numbers"), 0) == 1) {
        mark.AppendNumber(number);
    }
    return mark;
}

// The names of the footnote references that the frame shows, in text order
// (a name as often as it occurs).
std::vector<PMString> ReferencesShownBy(const UIDRef& frame, const UIDRef& story) {
    std::vector<PMString> names;
    int32 start = 0, end = 0;
    if (!HostComposition::GetFrameTextRange(frame, &start, &end) || start >= end) return names;
    for (const OwnedItem& owned : HostText::GetOwnedItems(story, start, end)) {
        if (owned.kind != kTextVariableInstanceBoss) continue;
        const PMString name = HostTextVariables::GetInstanceVariableName(UIDRef(story.GetDataBase(), owned.uid));
        if (name.IndexOfString(PMString(kFootnotePrefix)) == 0) names.push_back(name);
    }
    return names;
}

// A frame that received no text of its overset story.
bool ReceivedNoText(const UIDRef& frame) {
    return !HostPageItems::IsTextFrame(frame) || HostComposition::ShowsNoTextWhileOverset(frame);
}

// What a flow does after a frame was threaded onto its end.
enum class Threaded { kGoesOn, kFits, kNoText };

// Threads the frame after the current last frame; while the story stays
// overset the frame becomes the current one.
Threaded ThreadAfter(TCommands& commands, UIDRef* current, const UIDRef& frame) {
    commands.LinkFrames(*current, frame);
    if (!commands.IsOverset(*current)) return Threaded::kFits;
    *current = frame;
    return ReceivedNoText(frame) ? Threaded::kNoText : Threaded::kGoesOn;
}

// A text frame on the page at the place the source frame has on its own
// page, with the source's size, rotation, skew and scale, on the same
// layer; UIDRef::gNull when any of that cannot be had.
UIDRef CopyFrameOntoPage(const UIDRef& document, const UIDRef& source, const UIDRef& page) {
    if (!HostPageItems::IsTextFrame(source)) return UIDRef::gNull;
    const UID sourcePage = HostPages::GetOwnerPage(source);
    if (!sourcePage.IsValid()) return UIDRef::gNull;
    TLayerHelper layers;
    const PMString layerName = layers.GetLayersName(source);
    const UID layer = HostLayers::FindLayer(document, layerName);
    const UID spread = HostSpreads::GetSpreadOf(page);
    if (!layer.IsValid() || !spread.IsValid()) return UIDRef::gNull;
    const UID spreadLayer =
        HostLayers::GetSpreadLayer(UIDRef(document.GetDataBase(), spread), UIDRef(document.GetDataBase(), layer));
    if (!spreadLayer.IsValid()) return UIDRef::gNull;
    const PMRect size = HostGeometry::GetInnerBounds(source);
    const PMPoint centre = HostGeometry::GetCenter(source);
    const PMRect from = HostPages::GetPageBoundsInPasteboard(UIDRef(source.GetDataBase(), sourcePage));
    const PMRect to = HostPages::GetPageBoundsInPasteboard(page);
    const PMPoint at(to.Left() + (centre.X() - from.Left()), to.Top() + (centre.Y() - from.Top()));
    const PMRect bounds(at.X() - size.Width() / 2, at.Y() - size.Height() / 2, at.X() + size.Width() / 2,
                        at.Y() + size.Height() / 2);
    TFunctions functions;
    const UIDRef frame = functions.CreateTextFrame(UIDRef(document.GetDataBase(), spreadLayer), bounds,
                                                   kCopiedFrameColumns, 0, kCopiedFrameGutter);
    if (!HostPageItems::IsTextFrame(frame)) return UIDRef::gNull;
    functions.CopyTextFrameProperties(source, frame);
    return frame;
}

// The footnote elements by name, as GetFootnoteXmlRef finds them (the
// first child tagged "footnote" whose Name equals the name, both ignoring
// case), made once for all the names of a placing.
class FootnoteIndex {
public:
    explicit FootnoteIndex(const XMLReference& footnotesElement) {
        const int32 count = TBuilderXML::GetChildCount(footnotesElement);
        for (int32 i = 0; i < count; ++i) {
            const XMLReference child = TBuilderXML::GetChild(footnotesElement, i);
            if (TGeneric::CompareWStr(TBuilderXML::GetTag(child), WideString("footnote"), 0) != 1) continue;
            if (!TBuilderXML::HasAttribute(child, "Name")) continue;
            WideString name = TBuilderXML::GetAttribute(child, "Name");
            name.ToLower();
            fByName.emplace(name.GetText(), child);
        }
    }
    XMLReference Find(const PMString& name) const {
        WideString key(name);
        key.ToLower();
        auto it = fByName.find(key.GetText());
        return it == fByName.end() ? kInvalidXMLReference : it->second;
    }

private:
    std::unordered_map<std::u32string, XMLReference> fByName;
};

}  // namespace

void TDocumentBuilder::DoFlows(const UIDRef& document, const XMLReference& element) {
    TBuilderXML::ForEachTagged(element, "Flows", [&](const XMLReference& flows) { DoFlowsElement(document, flows); });
}

void TDocumentBuilder::DoFlowsElement(const UIDRef& document, const XMLReference& flowsElement) {
    const int32 count = TBuilderXML::GetChildCount(flowsElement);
    TCommands commands;
    bool first = true;
    for (int32 i = 0; i < count; ++i) {
        const XMLReference flow = TBuilderXML::GetChild(flowsElement, i);
        if (!TBuilderXML::TagIs(flow, "Flow")) continue;
        if (!HostDocuments::IsDocument(document) || HostPages::CountPages(document) <= 0) continue;
        // The first flow starts on the document's first page, each later one
        // on a new page at the end.
        const UID page = first ? HostPages::GetNthPage(document, 0) : commands.CreatePage(document, -1, kInvalidUIDRef);
        first = false;
        if (page == kInvalidUID || !HasMaster(flow)) continue;
        ApplyFlowMaster(document, page, flow);
        const UIDRef frame =
            commands.CreateOverrideMasterPageItems(UIDList(UIDRef(document.GetDataBase(), page)), PMString(kFlowLayer));
        if (frame.GetDataBase() == nil || frame.GetUID() == kInvalidUID) {
            if (findingReceiver)
                findingReceiver(document, flow, NoFlowFrameOn(document, flow, "its text is not placed"));
            continue;
        }
        {
            TPagesBuilder pages(useMM, useHighRes, projectFolder);
            pages.SetText(frame, flow);
        }
        DoFlowOverrun(document, frame, flow);
    }
    for (int32 i = 0; i < count; ++i) {
        const XMLReference footnotes = TBuilderXML::GetChild(flowsElement, i);
        if (TBuilderXML::TagIs(footnotes, "Footnotes")) PlaceFootnotes(document, footnotes);
    }
}

void TDocumentBuilder::DoFlowOverrun(const UIDRef& document, const UIDRef& frame, const XMLReference& flowElement) {
    // One page at a time while the story is overset. It ends when a new page
    // brings no frame on the layer "flow", when a new frame receives none of
    // the text (text that can never fit), and after kMaxOverrunPages pages.
    TCommands commands;
    UIDRef current = frame;
    for (int32 added = 0; added < kMaxOverrunPages; ++added) {
        if (!HostPageItems::IsTextFrame(current) || !commands.IsOverset(current)) return;
        if (!HasMaster(flowElement)) return;
        const UID page = commands.CreatePage(document, -1, kInvalidUIDRef);
        if (page == kInvalidUID) return;
        ApplyFlowMaster(document, page, flowElement);
        const UIDRef next =
            commands.CreateOverrideMasterPageItems(UIDList(UIDRef(document.GetDataBase(), page)), PMString(kFlowLayer));
        if (next.GetDataBase() == nil || !HostPageItems::IsTextFrame(next)) {
            if (findingReceiver)
                findingReceiver(
                    document, flowElement,
                    NoFlowFrameOn(document, flowElement, "the page added for the text that does not fit stays empty"));
            return;
        }
        if (ThreadAfter(commands, &current, next) != Threaded::kGoesOn) return;
    }
}

void TDocumentBuilder::DoFlowOverrunNew(const UIDRef& document, const UIDRef& lastFrame, const UIDList& threadFrames,
                                        const XMLReference& flowElement, const PMString& flowName, const UID& page,
                                        const UIDRef& flowMaster) {
    if (!flowElement.IsValid() || !HostDocuments::IsDocument(document)) return;
    TCommands commands;
    TFunctions functions;
    IDataBase* db = document.GetDataBase();
    UIDRef current = lastFrame;
    UID next = page;
    int32 added = 0;
    for (;;) {
        if (!commands.IsOverset(current)) return;
        // A frame that shows nothing of its overset story: nothing more fits.
        if (ReceivedNoText(current)) return;
        if (next == kInvalidUID) {
            if (added >= kMaxOverrunPages) return;
            next = commands.CreatePage(document, -1, flowMaster);
            if (next == kInvalidUID) return;
            ++added;
        }
        const UIDRef pageRef(db, next);
        const UID masterPage = HostMasters::GetMasterPageFor(pageRef);
        const UID masterSpread = HostMasters::GetAppliedMaster(pageRef);
        if (!masterPage.IsValid() || !masterSpread.IsValid()) return;
        const int32 index = HostPages::GetIndexInSpread(UIDRef(db, masterPage));
        const UIDList masterFrames =
            functions.GetItemsFromMasterSpreadByName(UIDRef(db, masterSpread), static_cast<uint16>(index), flowName);
        int32 frames = 0;
        bool noText = false;
        if (!masterFrames.IsEmpty()) {
            std::vector<UIDRef> locals;
            for (int32 i = 0; i < masterFrames.Length(); ++i) {
                const UIDRef local = HostMasters::OverrideMasterItem(masterFrames.GetRef(i), pageRef);
                if (HostPageItems::IsTextFrame(local)) locals.push_back(local);
            }
            for (const UIDRef& local : locals) {
                commands.DeleteTextContent(local);
                ++frames;
                const Threaded threaded = ThreadAfter(commands, &current, local);
                noText = threaded == Threaded::kNoText;
                if (threaded != Threaded::kGoesOn) break;
            }
        } else {
            for (int32 i = 0; i < threadFrames.Length(); ++i) {
                const UIDRef copy = CopyFrameOntoPage(document, threadFrames.GetRef(i), pageRef);
                if (copy.GetDataBase() == nil) break;
                ++frames;
                const Threaded threaded = ThreadAfter(commands, &current, copy);
                noText = threaded == Threaded::kNoText;
                if (threaded != Threaded::kGoesOn) break;
            }
        }
        // A page that took no frame, or a frame that took no text, ends the
        // flow: more pages would take none either.
        if (frames == 0 || noText) return;
        const int32 at = HostPages::GetPageIndex(pageRef);
        if (at < 0) return;
        next = at + 1 < HostPages::CountPages(document) ? HostPages::GetNthPage(document, at + 1) : kInvalidUID;
    }
}

void TDocumentBuilder::PlaceFootnotes(const UIDRef& document, const XMLReference& footnotesElement) {
    if (!HostDocuments::IsDocument(document)) return;
    // First what each page's flow frame shows, then the footnotes: the
    // marks that placing sets do not move the references between pages
    // while the pages are being read.
    struct PageReferences {
        UID page;
        std::vector<PMString> names;
    };
    std::vector<PageReferences> pages;
    const int32 count = HostPages::CountPages(document);
    for (int32 i = 0; i < count; ++i) {
        const UID page = HostPages::GetNthPage(document, i);
        if (!HostMasters::GetAppliedMaster(UIDRef(document.GetDataBase(), page)).IsValid()) continue;
        const UIDRef flowFrame = GetFrame(document, page, PMString(kFlowLayer));
        const UIDRef story = GetTextModelRef(flowFrame);
        if (story.GetDataBase() == nil) continue;
        // Only the references that this page's own flow frame shows.
        pages.push_back(PageReferences{page, ReferencesShownBy(flowFrame, story)});
    }
    TCommands commands;
    const FootnoteIndex footnoteElements(footnotesElement);
    for (const PageReferences& page : pages) {
        const UIDRef pageRef(document.GetDataBase(), page.page);
        // Numbering starts at 1 on every page.
        std::set<PMString> placed;
        int32 counter = 1;
        for (const PMString& name : page.names) {
            if (placed.count(name) > 0) continue;
            // Past a full table a name is placed every time it occurs.
            if (placed.size() < kPlacedNamesPerPage) placed.insert(name);
            UIDRef footnotes = commands.CreateOverrideMasterPageItems(UIDList(pageRef), PMString(kFootnotesLayer));
            if (footnotes.GetDataBase() == nil || footnotes.GetUID() == kInvalidUID)
                footnotes = GetFrame(document, page.page, PMString(kFootnotesLayer));
            counter = PlaceFootnote(footnotes, name, footnoteElements.Find(name), counter);
        }
    }
}

int32 TDocumentBuilder::PlaceFootnote(const UIDRef& footnotesFrame, const PMString& name,
                                      const XMLReference& footnoteElement, int32 number) {
    const UIDRef story = GetTextModelRef(footnotesFrame);
    if (story.GetDataBase() == nil) return number;
    const UIDRef document = HostText::GetDocument(story);
    if (!HostDocuments::IsDocument(document)) return number;
    const UID variable = HostTextVariables::FindVariable(document, name);
    if (variable == kInvalidUID) return number;
    if (!footnoteElement.IsValid() || TBuilderXML::GetChildCount(footnoteElement) < 1) return number;
    const XMLReference firstChild = TBuilderXML::GetChild(footnoteElement, 0);
    if (!firstChild.IsValid()) return number;

    // The footnote's text: lengths in points, low-resolution images.
    TPagesBuilder builder(0, 0, projectFolder);
    if (IsTrueOrAbsent(TGeneric::GetAttrVal(footnoteElement, WideString("Autonumber"), WideString("True")))) {
        const PMString mark = MarkOf(TGeneric::GetAttrVal(footnoteElement, WideString("Type"), WideString()), number);
        PMString label(TGeneric::GetAttrVal(footnoteElement, WideString("Prefix"), WideString()));
        label.Append(mark);
        label.Append(PMString(TGeneric::GetAttrVal(footnoteElement, WideString("Suffix"), WideString())));
        const UID characterStyle = HostTextStyles::FindStyle(
            document, kCharacterStyleKind,
            PMString(TGeneric::GetAttrVal(footnoteElement, WideString("Style"), WideString())));
        {
            DataBaseTransaction transaction(document.GetDataBase());
            HostTextVariables::SetText(UIDRef(document.GetDataBase(), variable), mark);
        }
        if (!TBuilderXML::HasAttribute(firstChild, "Style")) return number;
        const WideString styleName = TBuilderXML::GetAttribute(firstChild, "Style");
        UID paragraphStyle = HostTextStyles::FindStyle(document, kParagraphStyleKind, PMString(styleName));
        if (paragraphStyle == kInvalidUID && !styleName.empty()) {
            builder.CreateParaStyle(document, styleName);
            paragraphStyle = HostTextStyles::FindStyle(document, kParagraphStyleKind, PMString(styleName));
        }
        if (paragraphStyle == kInvalidUID) return number;
        builder.AppendStyledText(story, label, paragraphStyle, characterStyle, HostText::GetLength(story) - 1);
        number += 1;
    }
    const int32 count = TBuilderXML::GetChildCount(footnoteElement);
    for (int32 i = 0; i < count; ++i) {
        builder.AppendParagraph(story, TBuilderXML::GetChild(footnoteElement, i), HostText::GetLength(story) - 1);
        int32 end = HostText::GetLength(story) - 1;
        builder.InsertText(story, PMString("\r"), end);
    }
    return number;
}

UIDRef TDocumentBuilder::GetFrame(const UIDRef& document, UID page, const PMString& layerName) {
    const UIDRef pageRef(document.GetDataBase(), page);
    if (!HostPages::IsPage(pageRef)) return UIDRef::gNull;
    TLayerHelper layers;
    const UIDList items = HostPages::GetItemsOnPage(pageRef);
    for (int32 i = 0; i < items.Length(); ++i)
        if (layers.GetLayersName(items.GetRef(i)).IsEqual(layerName, kFalse)) return items.GetRef(i);
    return UIDRef::gNull;
}

UIDRef TDocumentBuilder::GetTextModelRef(const UIDRef& frame) {
    if (!HostPageItems::IsPageItem(frame)) return UIDRef::gNull;
    // A text frame is its own column item; else the first text frame among
    // its descendants.
    if (HostPageItems::IsTextFrame(frame)) {
        const UID story = HostStories::GetStory(frame);
        return story.IsValid() ? UIDRef(frame.GetDataBase(), story) : UIDRef::gNull;
    }
    const int32 count = HostPageItems::CountChildren(frame);
    for (int32 i = 0; i < count; ++i) {
        const UIDRef story = GetTextModelRef(UIDRef(frame.GetDataBase(), HostPageItems::GetNthChild(frame, i)));
        if (story.GetDataBase() != nil) return story;
    }
    return UIDRef::gNull;
}

XMLReference TDocumentBuilder::GetFootnoteXmlRef(const XMLReference& footnotesElement, WideString name) {
    const int32 count = TBuilderXML::GetChildCount(footnotesElement);
    for (int32 i = 0; i < count; ++i) {
        const XMLReference child = TBuilderXML::GetChild(footnotesElement, i);
        if (TGeneric::CompareWStr(TBuilderXML::GetTag(child), WideString("footnote"), 0) != 1) continue;
        if (!TBuilderXML::HasAttribute(child, "Name")) continue;
        if (TGeneric::CompareWStr(TBuilderXML::GetAttribute(child, "Name"), name, 0) == 1) return child;
    }
    return kInvalidXMLReference;
}
