// TPagesBuilder: stroke type, weight and tints by value, the columns of a
// text frame, the flow-frame lists, the page-transition name tables and
// motion paths.
#include "TPagesBuilder.h"

#include <cmath>
#include "Appearance.h"
#include "PageItems.h"
#include "Stories.h"
#include "TGeneric.h"
#include "TPageItemWords.h"
#include "TPagesBuilderReading.h"

using namespace TPagesBuilderReading;

namespace {

// Rows are tried in table order and the first match wins, so order matters if two rows hold the
// same word. A name that matches no row gives the fallback.
template <size_t N>
uint32 FindCode(const TPageItemWords::NumberWord (&table)[N], const WideString& name, uint32 fallback) {
    for (const auto& row : table)
        if (IsWordIgnoringCase(name, row.text)) return static_cast<uint32>(row.value);
    return fallback;
}

// A tint attribute as a number of percent; false when absent, empty or
// not a number. Fractions ("33.3") are read as written.
bool ReadTint(const XMLReference& element, const char* name, PMReal* tint) {
    // Absent and empty attributes both arrive as "", so the one test below covers both.
    const WideString value = Attr(element, name);
    if (value.empty()) return false;
    int32 error = 0;
    *tint = PMString(value).GetAsDouble(&error);
    // A failed conversion, an infinity and a NaN all give false. By then *tint has been written,
    // so callers must test the result before using it.
    return error == 0 && std::isfinite(*tint);
}

}  // namespace

// A name with no matching stroke style leaves the item's stroke type as it was.
void TPagesBuilder::SetStrokeType(const UIDRef& document, const UIDRef& item, const PMString& name) {
    if (name.IsEmpty() || !document.GetDataBase()) return;
    const UID style = HostStyles::FindStrokeStyle(document, name);
    // FindStrokeStyle gives a bare UID, which means something only within a database, so it is
    // paired with the document's.
    if (style.IsValid()) HostAppearance::SetStrokeType(UIDList(item), UIDRef(document.GetDataBase(), style));
}

void TPagesBuilder::SetStrokeWeight(const UIDRef& item, const PMString& weight) {
    // Always points, whatever the project's unit of length.
    if (!weight.IsEmpty()) HostAppearance::SetStrokeWeight(UIDList(item), TGeneric::ToPMReal(WideString(weight)));
}

// Without a readable StrokeTint the item keeps the tint it has. "33.3" sets 33.3, not 33.
void TPagesBuilder::SetStrokeTint(const UIDRef&, const UIDRef& item, const XMLReference& element) {
    PMReal tint = 0;
    if (ReadTint(element, "StrokeTint", &tint)) HostAppearance::SetStrokeTint(UIDList(item), tint);
}

void TPagesBuilder::SetFillTint(const UIDRef&, const UIDRef& item, const XMLReference& element) {
    PMReal tint = 0;
    if (ReadTint(element, "FillTint", &tint)) HostAppearance::SetFillTint(UIDList(item), tint);
}

// Starting from empty lists, ("A", "2", f1) then ("A", "1", f2) give flowNames {A}, flowFrames
// {(A, f1), (A, f2)} and flowOrders {(2, f1), (1, f2)}. The set keeps names unique in first-seen
// order; nothing is sorted by order number here.
void TPagesBuilder::UpdateLinkedTextFramesVectors(WideString flowName, WideString flowOrder, const UIDRef& frame) {
    const PMString name(flowName);
    if (flowNameSet.insert(name).second) flowNames.push_back(name);
    flowFrames.emplace_back(name, frame);
    flowOrders.emplace_back(TGeneric::ToInt32(flowOrder), frame);
}

void TPagesBuilder::SetAmountOfCoumns(const UIDRef& frame, int32 columns, PMReal gutter) {
    if (!frame.GetDataBase() || !HostPageItems::IsTextFrame(frame)) return;
    HostStories::SetColumns(frame, columns, gutter);
}

ClassID TPagesBuilder::GetPageTransitionClassId(WideString name) {
    if (name.empty()) return kInvalidClass;
    for (const auto& row : TPageItemWords::kPageTransitions)
        if (IsWordIgnoringCase(name, row.text)) return row.cls;
    return kInvalidClass;
}

uint32 TPagesBuilder::GetPageTransitionDirection(WideString name) {
    return FindCode(TPageItemWords::kPageTransitionDirections, name, 0);
}

// An empty or unknown speed name gives 40, whereas an unknown direction gives 0.
uint32 TPagesBuilder::GetPageTransitionSpeed(WideString name) {
    return FindCode(TPageItemWords::kPageTransitionSpeeds, name, 40);
}

// "kL;10;20|kCS;1;2;3;4;5;6" appends a line point at (10, 20) and a curve point from (1, 2), (3,
// 4) and (5, 6), each converted by useMM and then moved by the page origin. Points already in the
// list stay.
void TPagesBuilder::GetAnimationPathPointList(UIDRef document, UID page, InterfacePtr<IIDXMLElement> element,
                                              K2Vector<PMPathPoint>* points) {
    if (!element || !points || !element->HasAttribute(WideString("AniPath"))) return;
    const PMString value(element->GetAttributeValue(WideString("AniPath")));
    PMPoint origin;
    if (value.IsEmpty() || !GetPageOrigin(document, page, &origin)) return;
    K2Vector<PMString> entries;
    if (value.Contains(PMString("|")))
        entries = TGeneric::SplitStringToVector(value, PMString("|"));
    else
        entries.push_back(value);
    for (const PMString& entry : entries) {
        // An entry without ";" ends the reading: in "kL;1;2|x|kL;3;4" only the first point is
        // taken.
        if (!entry.Contains(PMString(";"))) break;
        const K2Vector<PMString> fields = TGeneric::SplitStringToVector(entry, PMString(";"));
        if (fields.empty()) continue;
        // The kind word is not counted. The empty test above keeps this unsigned subtraction from
        // wrapping round.
        const size_t numbers = fields.size() - 1;
        // Reads fields at and at + 1 without checking the range, so each caller compares numbers
        // with its highest index first.
        auto point = [&](size_t at) {
            return PMPoint(TGeneric::ConvertMMToPoint(useMM, WideString(fields[at])) + origin.X(),
                           TGeneric::ConvertMMToPoint(useMM, WideString(fields[at + 1])) + origin.Y());
        };
        // An entry with fewer numbers than its kind needs is passed over.
        if (fields[0] == PMString("kL")) {
            if (numbers >= 2) points->push_back(PMPathPoint::Line(point(1)));
        } else if (fields[0] == PMString("kCS") || fields[0] == PMString("kCK")) {
            if (numbers >= 6)
                points->push_back(
                    PMPathPoint::Curve(fields[0] == PMString("kCS") ? kCS : kCK, point(1), point(3), point(5)));
        }
    }
}
