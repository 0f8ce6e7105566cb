// TPagesBuilder: construction, the walk over Pages, one page with its
// master, label, guides, transition, size and margins, and the grouping of
// items that share a GroupID.
#include "TPagesBuilder.h"

#include <algorithm>
#include "DocumentPreferences.h"
#include "Layers.h"
#include "LocaleSetting.h"
#include "PageItems.h"
#include "Spreads.h"
#include "TBuilderXML.h"
#include "TCommands.h"
#include "TFunctions.h"
#include "TGeneric.h"
#include "TLayerHelper.h"
#include "TPagesBuilderReading.h"
#include "TStoryTextWords.h"

using namespace TPagesBuilderReading;

namespace {

constexpr int16 kProductClass0x400 = 0x400;

// A new page after the document's last one, without a master.
UID AppendPage(const UIDRef& document) { return TCommands().CreatePage(document, -1, kInvalidUIDRef); }

}  // namespace

namespace {
// The special characters' types and their characters, made once for every
// builder.
const K2Vector<std::pair<PMString, PMString>>& SpecialCharacters() {
    // A local static is initialised once, even when several threads arrive together, and lasts
    // until the program ends. Each builder keeps a reference to it instead of a copy.
    static const K2Vector<std::pair<PMString, PMString>> kCharacters = [] {
        K2Vector<std::pair<PMString, PMString>> characters;
        for (const auto& row : TStoryTextWords::kSpecialCharacters) {
            PMString character;
            character.AppendW(row.character);
            characters.emplace_back(PMString(row.type), character);
        }
        return characters;
    }();
    return kCharacters;
}
}  // namespace

TPagesBuilder::TPagesBuilder(int16 useMM_, int16 useHighRes_, const PMString& projectFolder_)
    : projectFolder(projectFolder_), useMM(useMM_), useHighRes(useHighRes_), specialCharacters(SpecialCharacters()) {}

TPagesBuilder::~TPagesBuilder() = default;

// flowNameSet mirrors flowNames, so the two must be emptied together; otherwise a name could look
// known though the list no longer holds it.
void TPagesBuilder::ClearFlowLists() {
    flowNames.clear();
    flowNameSet.clear();
    flowFrames.clear();
    flowOrders.clear();
    flowThread.clear();
    flowHeads.clear();
}

void TPagesBuilder::DoPages(const UIDRef& document, const XMLReference& element) {
    ClearFlowLists();
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    if (xml) {
        const int32 count = xml->GetChildCount();
        // Any element other than Pages is only searched, by calling this method for each child.
        // Every such call also runs the threading and grouping at the end, so each Pages element
        // is finished before its next sibling starts.
        if (!TBuilderXML::TagIs(element, "Pages")) {
            for (int32 i = 0; i < count; ++i) DoPages(document, xml->GetNthChild(i));
        } else {
            firstPageUsed = 0;
            for (int32 i = 0; i < count; ++i) {
                const XMLReference child = xml->GetNthChild(i);
                if (TBuilderXML::TagIs(child, "Page")) {
                    DoPage(document, child);
                } else if (TBuilderXML::TagIs(child, "Flow")) {
                    // Frames of the pages before the Flow are threaded now, because the lists are
                    // emptied next. The Flow then starts with empty lists, and what it leaves in
                    // them is dropped before the following Page.
                    ConnectAllTextFrames();
                    ClearFlowLists();
                    // DoPages does not set this back. While it is non-zero, GetPageUID ignores
                    // Number, so a numbered Page is then placed like one without a number.
                    flowMode = 1;
                    DoFlowNewTest(document, child);
                    ClearFlowLists();
                }
            }
        }
    }
    ConnectAllTextFrames();
    // The frames just threaded are done: an enclosing call must not thread
    // them again (nor record their flows' heads twice).
    ClearFlowLists();
    // Grouping waits until the frames are threaded. It empties itemGroups, so the enclosing calls
    // find nothing left to group.
    GroupAllItems();
}

// The page must exist before any other step, and its size and margins are set before DoItems
// places items on it. When no page can be had, the element is skipped with all its items.
void TPagesBuilder::DoPage(const UIDRef& document, const XMLReference& pageElement) {
    if (!pageElement.IsValid()) return;
    const UID page = GetPageUID(document, pageElement);
    if (!page.IsValid()) return;
    if (Has(pageElement, "MasterPrefix") && Has(pageElement, "MasterBase"))
        TCommands().ApplyMasterToPage(document, page, PMString(Attr(pageElement, "MasterPrefix")),
                                      PMString(Attr(pageElement, "MasterBase")));
    SetQuorvaneIDs(UIDRef(document.GetDataBase(), page), pageElement);
    // For this product class the whole step is skipped, so the "Guides" layer is not requested
    // either.
    if (!LocaleSetting::IsProductClass(kProductClass0x400)) PublishGuides(pageElement, document, page);
    SetPageTransition(document, page, pageElement);
    SetPageSize(pageElement, document, page);
    SetPageMargins(pageElement, document, page);
    DoItems(document, page, pageElement);
}

UID TPagesBuilder::GetPageUID(const UIDRef& document, const XMLReference& element) {
    const WideString number = Attr(element, "Number");
    // A Number that matches no page string adds one page at the end, whatever the number is: "9"
    // in a document with pages 1 to 3 gives the fourth page, and no pages are added to fill the
    // gap.
    if (!number.empty() && flowMode == 0) {
        UID page = PageStringToUID(document, PMString(number));
        if (!page.IsValid()) page = AppendPage(document);
        // Set even when the page was found by its number, so that a later element without a Number
        // appends a page instead of taking the document's single page again.
        firstPageUsed = 1;
        return page;
    }
    if (!document.GetDataBase() || !HostDocuments::IsDocument(document)) return kInvalidUID;
    UID page;
    // A document with one page lends that page to the first element that needs one. With two or
    // more pages, a new page is always appended, even if the existing ones are empty.
    if (HostPages::CountPages(document) == 1 && firstPageUsed == 0)
        page = HostPages::GetNthPage(document, 0);
    else
        page = AppendPage(document);
    firstPageUsed = 1;
    return page;
}

UID TPagesBuilder::PageStringToUID(const UIDRef& document, const PMString& text) {
    // The host numbers all pages in one pass: the cost does not grow with
    // the square of the page count.
    return HostPages::FindPageByNumberString(document, text);
}

void TPagesBuilder::SetQuorvaneIDs(const UIDRef& target, const XMLReference& element) {
    const WideString id = Attr(element, "QuorvaneID");
    // Without an ID the target's label is left as it is, not cleared.
    if (id.empty()) return;
    TFunctions().SetFrameLabel(target, PMString(id), PMString("QuorvaneID"));
}

void TPagesBuilder::PublishGuides(const XMLReference& pageElement, const UIDRef& document, UID page) {
    const UIDRef pageRef(document.GetDataBase(), page);
    if (!HostPages::IsPage(pageRef)) return;
    const WideString horizontal = Attr(pageElement, "HorizontalGuides");
    const WideString vertical = Attr(pageElement, "VerticalGuides");
    K2Vector<PMString> rows, columns;
    if (!horizontal.empty()) rows = TGeneric::SplitStringToVector(PMString(horizontal), PMString("|"));
    if (!vertical.empty()) columns = TGeneric::SplitStringToVector(PMString(vertical), PMString("|"));
    // The layer is made for every page, with guides or without.
    const UIDRef guideLayer = TLayerHelper().GetSpreadLayerRef(document, page, PMString("Guides"));
    // Guides lie at the given distance from the page's top or left edge,
    // always in millimetres, wherever the page stands in its spread.
    const PMRect bounds = HostPages::GetPageBoundsInPasteboard(pageRef);
    // One record serves all guides: the page is set once, and the direction changes between the
    // two loops. With the page's top at 100 points, a horizontal guide of "10" lies at 100 + 28.35
    // = 128.35 points.
    GuideData guide;
    guide.page = page;
    guide.horizontal = kTrue;
    for (const PMString& value : rows) {
        guide.position = bounds.Top() + TGeneric::ConvertMMToPoint(1, WideString(value));
        HostGuides::CreateGuide(guideLayer, guide);
    }
    guide.horizontal = kFalse;
    for (const PMString& value : columns) {
        guide.position = bounds.Left() + TGeneric::ConvertMMToPoint(1, WideString(value));
        HostGuides::CreateGuide(guideLayer, guide);
    }
}

void TPagesBuilder::SetPageTransition(const UIDRef& document, UID page, const XMLReference& pageElement) {
    if (!Has(pageElement, "Transition")) return;
    PageTransition transition;
    transition.classID = GetPageTransitionClassId(Attr(pageElement, "Transition"));
    transition.direction = GetPageTransitionDirection(Attr(pageElement, "Direction"));
    transition.speed = GetPageTransitionSpeed(Attr(pageElement, "Speed"));
    // The transition is applied to the page's spread, not to the page alone. When two pages of one
    // spread both carry Transition, the one built later prevails.
    const UID spread = HostSpreads::GetSpreadOf(UIDRef(document.GetDataBase(), page));
    if (!spread.IsValid()) return;
    UIDList spreads(document.GetDataBase());
    spreads.Append(spread);
    HostPreferences::SetPageTransition(spreads, transition);
}

void TPagesBuilder::SetPageSize(const XMLReference& pageElement, const UIDRef& document, UID page) {
    const UIDRef pageRef(document.GetDataBase(), page);
    if (!HostPages::IsPage(pageRef)) return;
    const WideString width = Attr(pageElement, "Width");
    const WideString height = Attr(pageElement, "Height");
    PMReal w = 0, h = 0;
    // Both attributes are needed. If either is missing, the other is ignored too and the page
    // takes the width and height of the document's setup. Given values are read as millimetres
    // whatever useMM says: "210" becomes about 595.28 points.
    if (!width.empty() && !height.empty()) {
        w = TGeneric::ConvertMMToPoint(TGeneric::ToPMReal(width));
        h = TGeneric::ConvertMMToPoint(TGeneric::ToPMReal(height));
    } else {
        PageSetupPrefs setup;
        if (!HostPreferences::GetPageSetup(document, &setup)) return;
        w = setup.pageWidth;
        h = setup.pageHeight;
    }
    HostPages::SetPageSize(pageRef, w, h);
}

void TPagesBuilder::SetPageMargins(const XMLReference& pageElement, const UIDRef& document, UID page) {
    const UIDRef pageRef(document.GetDataBase(), page);
    if (!page.IsValid() || !HostPages::IsPage(pageRef)) return;
    const K2Vector<PMString> pieces =
        TGeneric::SplitStringToVector(PMString(Attr(pageElement, "Margin")), PMString("|"));
    // Fewer than four values, or no Margin at all, leave the page's margins unchanged; values
    // after the fourth are ignored.
    if (pieces.size() < 4) return;
    PMReal m[4];
    // "10|20|30|40" becomes 28.35, 56.69, 85.04 and 113.39 points, and is passed on as 28.35,
    // 85.04, 56.69, 113.39.
    for (int32 i = 0; i < 4; ++i) m[i] = TGeneric::ConvertMMToPoint(TGeneric::ToPMReal(WideString(pieces[i])));
    // The margin command takes them in the order first, third, second, fourth.
    HostPages::SetMargins(pageRef, m[0], m[2], m[1], m[3]);
}

void TPagesBuilder::StoreItemsGroups(const UIDRef& item, const XMLReference& element) {
    const WideString groupID = Attr(element, "GroupID");
    if (groupID.empty() || !HostPageItems::IsPageItem(item)) return;
    const UID spread = HostSpreads::GetSpreadOf(item);
    if (!spread.IsValid()) return;
    // Lists are kept by spread first, so one GroupID used on two spreads gives two separate
    // groups. emplace leaves an existing list alone and returns it, and the check below keeps an
    // item recorded twice from being listed twice.
    auto inserted = itemGroups[spread].emplace(PMString(groupID), UIDList(item.GetDataBase()));
    UIDList& list = inserted.first->second;
    if (list.Location(item.GetUID()) < 0) list.Append(item.GetUID());
}

void TPagesBuilder::GroupAllItems() {
    for (auto& spread : itemGroups)
        for (auto& group : spread.second) {
            // The members by parent, parents in the order first met. Items
            // standing on the spread's layers are one set, whatever their
            // layer: a group takes them all onto one layer.
            std::vector<std::pair<UID, UIDList>> byParent;
            const UIDList& members = group.second;
            // All parents of this GroupID are read before the first GroupItems call, since
            // grouping gives items a new parent.
            for (int32 i = 0; i < members.Length(); ++i) {
                UID parent = HostPageItems::GetParent(members.GetRef(i));
                // The spread's own UID stands in for its layers as the key. Two items on different
                // layers and a third inside a state thus make two parts, of two items and of one.
                if (HostLayers::IsSpreadLayer(UIDRef(members.GetDataBase(), parent))) parent = spread.first;
                auto at = std::find_if(byParent.begin(), byParent.end(),
                                       [parent](const std::pair<UID, UIDList>& p) { return p.first == parent; });
                // insert may move the vector's storage, so the search result is replaced by the
                // iterator it returns before the member is appended.
                if (at == byParent.end())
                    at = byParent.insert(byParent.end(), {parent, UIDList(members.GetDataBase())});
                at->second.Append(members[i]);
            }
            for (auto& part : byParent) TFunctions().GroupItems(&part.second);
            if (byParent.size() > 1) {
                PMString note("The items of GroupID \"");
                note.Append(group.first);
                note.Append("\" have different parents and were grouped by parent.");
                notes.push_back(note);
            }
        }
    itemGroups.clear();
}
