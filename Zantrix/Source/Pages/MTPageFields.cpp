// MTPage: the ten page fields of a page as the page save sends them and
// the page builder reads them back: guides, master, margins, size and the
// transition of the page's spread. Lengths in millimetres.
#include "MTPage.h"

#include "DocumentPreferences.h"
#include "Layers.h"
#include "Spreads.h"
#include "TGeneric.h"
#include "TPageItemWords.h"
#include "WPGeneralFunctions.h"

namespace {

// The page of the document; UIDRef::gNull when the UID names none.
UIDRef PageRef(IDocument* document, UID page) {
    if (!document || !page.IsValid()) return UIDRef::gNull;
    const UIDRef ref(document->GetDocumentRef().GetDataBase(), page);
    return HostPages::IsPage(ref) ? ref : UIDRef::gNull;
}

// Millimetres in the export's number form: the noise that the conversion
// to points and back leaves in the last digits is dropped, so 20 mm is
// written "20", as the page builder reads it back.
void AppendMM(PMString* text, PMReal points) {
    text->Append(WPGeneralFunctions::RealToText(TGeneric::ConvertPointToMM(points)));
}

}  // namespace

PMString MTPage::GetGuides(IDocument* document, UID page) {
    const UIDRef ref = PageRef(document, page);
    if (!ref.GetDataBase()) return PMString();
    // Each guide from the page's top or left edge, wherever the page
    // stands on its spread.
    const PMRect bounds = HostPages::GetPageBoundsInPasteboard(ref);
    PMString horizontal, vertical;
    const UIDList guides = HostGuides::GetGuidesOfPage(ref);
    for (int32 i = 0; i < guides.Length(); ++i) {
        GuideData guide;
        if (!HostGuides::GetGuide(guides.GetRef(i), &guide)) continue;
        if (guide.horizontal) {
            AppendMM(&horizontal, guide.position - bounds.Top());
            horizontal.Append("|");
        } else {
            AppendMM(&vertical, guide.position - bounds.Left());
            vertical.Append("|");
        }
    }
    PMString out = TGeneric::RemoveLastCharacter(horizontal, PMString("|"));
    out.Append(";");
    out.Append(TGeneric::RemoveLastCharacter(vertical, PMString("|")));
    return out;
}

PMString MTPage::GetAppliedMasterPage(IDocument* document, UID page) {
    const UIDRef ref = PageRef(document, page);
    if (!ref.GetDataBase()) return PMString();
    const UIDRef master(ref.GetDataBase(), HostMasters::GetAppliedMaster(ref));
    if (!master.GetUID().IsValid() || !HostMasters::IsMasterSpread(master)) return PMString("A;None");
    PMString out = HostMasters::GetPrefix(master);
    out.Append(";");
    out.Append(HostMasters::GetBaseName(master));
    return out;
}

PMString MTPage::GetPageMargins(IDocument* document, UID page) {
    const UIDRef ref = PageRef(document, page);
    if (!ref.GetDataBase()) return PMString();
    PMReal left = 0, top = 0, right = 0, bottom = 0;
    if (!HostPages::GetMargins(ref, &left, &top, &right, &bottom)) left = top = right = bottom = 0;
    PMString out;
    for (PMReal value : {left, right, top, bottom}) {
        if (!out.IsEmpty()) out.Append("|");
        AppendMM(&out, value);
    }
    return out;
}

PMString MTPage::GetPageSize(IDocument* document, UID page) {
    const UIDRef ref = PageRef(document, page);
    if (!ref.GetDataBase()) return PMString();
    const PMRect bounds = HostPages::GetPageBounds(ref);
    PMString out;
    AppendMM(&out, bounds.Width());
    out.Append(";");
    AppendMM(&out, bounds.Height());
    return out;
}

PMString MTPage::GetAppliedTransition(IDocument* document, UID page) {
    const UIDRef ref = PageRef(document, page);
    if (!ref.GetDataBase()) return PMString();
    PageTransition transition;
    transition.classID = kInvalidClass;
    transition.direction = 0;
    transition.speed = 40;
    const UID spread = HostSpreads::GetSpreadOf(ref);
    if (spread.IsValid()) transition = HostPreferences::GetPageTransition(UIDRef(ref.GetDataBase(), spread));
    PMString out = GetPageTransitionClassIdString(transition.classID);
    out.Append(";");
    out.Append(GetPageTransitionDirectionString(transition.direction));
    out.Append(";");
    out.Append(GetPageTransitionSpeedString(transition.speed));
    return out;
}

PMString MTPage::GetPageTransitionClassIdString(ClassID transition) {
    for (const auto& row : TPageItemWords::kPageTransitions)
        if (row.cls == transition) return PMString(row.text);
    return PMString("None");
}

PMString MTPage::GetPageTransitionDirectionString(uint32 direction) {
    for (const auto& row : TPageItemWords::kPageTransitionDirections)
        if (static_cast<uint32>(row.value) == direction) return PMString(row.text);
    return PMString();
}

PMString MTPage::GetPageTransitionSpeedString(uint32 speed) {
    for (const auto& row : TPageItemWords::kPageTransitionSpeeds)
        if (static_cast<uint32>(row.value) == speed) return PMString(row.text);
    return PMString("Slow");
}
