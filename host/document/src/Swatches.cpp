// Colours and the swatch list.
#include "Swatches.h"
#include "DocStore.h"

#include <algorithm>
#include <cmath>

using namespace docmodel;

namespace {
// Keeps a document's colours and the part of them that forms its swatch list. CreateColor makes a
// colour that is in no list yet, and AddSwatch then enters it under a name no other swatch has. A
// swatch is recorded in three places that must agree: the inList flag of its record, the ordered
// swatches list and the swatchNames index that FindSwatch searches. New and edited components pass
// ComponentsFit for count and finiteness, then Clamped for range, before they are stored.
bool ComponentsFit(int32 space, const std::vector<PMReal>& comps) {
    size_t want = space == kPMCsCMYK ? 4 : space == kPMCsRGB ? 3 : space == kPMCsNone ? 0 : 99;
    if (comps.size() != want) return false;
    for (PMReal c : comps)
        if (!std::isfinite(c)) return false;
    return true;
}
// The swatches of every document whose colour users cannot change.
const char* const kFixedSwatches[] = {"None", "Registration", "Black"};

// Values outside 0 to 1 are cut to the nearer end, not refused: {1.2, -0.1, 0.5, 0} is stored as
// {1, 0, 0.5, 0}.
ColorComponents Clamped(const std::vector<PMReal>& comps) {
    ColorComponents out;
    for (PMReal c : comps) out.push_back(std::min<PMReal>(1, std::max<PMReal>(0, c)));
    return out;
}
}  // namespace

namespace HostSwatches {

int32 CountSwatches(const UIDRef& document) {
    Doc* d = FindDoc(document);
    return (d && document.GetUID() == d->root) ? static_cast<int32>(d->swatches.size()) : 0;
}

UID GetNthSwatch(const UIDRef& document, int32 index) {
    Doc* d = FindDoc(document);
    if (!d || document.GetUID() != d->root || index < 0 || index >= static_cast<int32>(d->swatches.size()))
        return kInvalidUID;
    return d->swatches[index];
}

UID FindSwatch(const UIDRef& document, const PMString& name) {
    Doc* d = FindDoc(document);
    // An empty name finds nothing, even though colours may be unnamed.
    if (!d || document.GetUID() != d->root || name.IsEmpty()) return kInvalidUID;
    return d->swatchNames.Find(name, [d](UID s) { return SwatchName(d, s); });
}

bool16 IsInSwatchList(const UIDRef& color) {
    const ColorRec* c = ColorOf(color);
    return c && c->inList;
}

bool16 IsColor(const UIDRef& ref) { return ColorOf(ref) != nil; }

// The name is not checked here: it may be empty or already in use, and such a colour exists but
// AddSwatch refuses it.
UID CreateColor(const UIDRef& document, const PMString& name, int32 colorSpace, const std::vector<PMReal>& components) {
    Doc* d = FindDoc(document);
    if (!d || document.GetUID() != d->root || !ComponentsFit(colorSpace, components)) return kInvalidUID;
    UIDList result;
    ErrorCode e = RunCommand(
        kNewColorCmdBoss, UIDList(document),
        [&](UIDList& out) -> ErrorCode {
            UID c = NewObject(d, kColorBoss);
            if (!c.IsValid()) return kFailure;
            ColorRec& rec = d->colorRecs[c.Get()];
            rec.name = name;
            rec.space = colorSpace;
            rec.comps = Clamped(components);
            d->colors.push_back(c);
            // The new UID leaves the command through its output list, from which the last line of
            // the function takes it.
            out = UIDList(UIDRef(d->db.get(), c));
            return kSuccess;
        },
        &result);
    return e == kSuccess ? result.First() : kInvalidUID;
}

ErrorCode AddSwatch(const UIDRef& color) {
    Doc* d = nil;
    if (!ColorOf(color, &d)) return kFailure;
    // the command runs (and fails) also for a colour it cannot add
    return RunCommand(kAddSwatchCmdBoss, UIDList(color), [&](UIDList&) -> ErrorCode {
        const ColorRec* held = Find(d->colorRecs, color.GetUID());
        // Refuses a colour already listed, one without a name, and one whose name another swatch
        // holds, so that a name leads to one swatch.
        if (!held || held->inList || held->name.IsEmpty() || FindSwatch(DocRef(d), held->name).IsValid())
            return kFailure;
        // Edit is called only once nothing can be refused any more; the checks above read through
        // Find.
        ColorRec* rec = d->colorRecs.Edit(color.GetUID().Get());
        rec->inList = true;
        d->swatches.push_back(color.GetUID());
        d->swatchNames.Add(rec->name, color.GetUID(), [d](UID s) { return SwatchName(d, s); });
        Touch(d);
        return kSuccess;
    });
}

// The fixed names bind only listed swatches: a colour called Black that is outside the list can
// still be edited.
bool16 IsEditable(const UIDRef& color) {
    const ColorRec* c = ColorOf(color);
    if (!c) return kFalse;
    if (!c->inList) return kTrue;
    for (const char* name : kFixedSwatches)
        if (c->name == PMString(name)) return kFalse;
    return kTrue;
}

// A bad reference or unfit components fail without a command. Space and components are replaced
// together, so their count keeps matching the space; name and list membership stay.
ErrorCode EditColor(const UIDRef& color, int32 colorSpace, const std::vector<PMReal>& components) {
    Doc* d = nil;
    if (!ColorOf(color, &d) || !ComponentsFit(colorSpace, components)) return kFailure;
    // the command runs (and fails) also for a swatch that keeps its colour
    return RunCommand(kEditColorCmdBoss, UIDList(color), [&](UIDList&) -> ErrorCode {
        if (!Find(d->colorRecs, color.GetUID()) || !IsEditable(color)) return kFailure;
        ColorRec* rec = d->colorRecs.Edit(color.GetUID().Get());
        rec->space = colorSpace;
        rec->comps = Clamped(components);
        Touch(d);
        return kSuccess;
    });
}

PMString GetName(const UIDRef& color) {
    const ColorRec* c = ColorOf(color);
    return c ? c->name : PMString();
}

// kPMCsNone is the answer both for a colour of that space and for a reference that is no colour;
// IsColor tells them apart.
int32 GetColorSpace(const UIDRef& color) {
    const ColorRec* c = ColorOf(color);
    return c ? c->space : kPMCsNone;
}

std::vector<PMReal> GetComponents(const UIDRef& color) {
    const ColorRec* c = ColorOf(color);
    return c ? std::vector<PMReal>(c->comps.begin(), c->comps.end()) : std::vector<PMReal>();
}

// Includes colours outside the swatch list, so it can hold more than CountSwatches reports.
UIDList GetAllColors(const UIDRef& document) {
    Doc* d = FindDoc(document);
    UIDList out(document.GetDataBase());
    if (d && document.GetUID() == d->root)
        for (UID c : d->colors) out.Append(c);
    return out;
}

}  // namespace HostSwatches
