// TPagesBuilder: text frames - creation with their columns, options,
// labels and story text, the overflow indicator, and the text-frame
// options vertical alignment, ignore text wrap and balance columns.
#include "TPagesBuilder.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "Appearance.h"
#include "LocaleSetting.h"
#include "PageItems.h"
#include "Spreads.h"
#include "Stories.h"
#include "TBuilderXML.h"
#include "TFunctions.h"
#include "TGeneric.h"
#include "TLayerHelper.h"
#include "TPagesBuilderReading.h"
#include "TextModel.h"

namespace {

constexpr PMReal kDefaultGutter = 12.0;  // points
constexpr PMReal kIndicatorWidthMM = 14.0;
constexpr PMReal kIndicatorHeightMM = 6.0;
constexpr uint32 kServerProductClass = 0x400;
const char* const kOverFlow = "OverFlow";

// The vertical justification of each name, compared in any case, in order.
struct Justification {
    const char* name;
    int32 value;
};
const Justification kJustifications[] = {
    {"Top", 0}, {"Middle", 1}, {"Bottom", 2}, {"Justify", 3}, {"Invalid", 15}, {"NumValues", 16},
};

// The labels written from attributes of the same name when present.
const char* const kFieldLabels[] = {"QuorvaneFieldname", "ItemReferenceID", "RenderingID", "ItemReferenceDisplayName"};

bool SameIgnoringCase(const WideString& a, const char* b) { return TPagesBuilderReading::IsWordIgnoringCase(a, b); }

// The story a text frame shows; an invalid reference for anything else.
UIDRef StoryOfFrame(const UIDRef& frame) {
    InterfacePtr<ITextFrameColumn> column(HostText::QueryTextFrameColumn(frame));
    return column ? column->GetStoryRef() : UIDRef();
}

PMPoint PageOrigin(const UIDRef& document, UID page) {
    return HostPages::GetPageBoundsInPasteboard(UIDRef(document.GetDataBase(), page)).LeftTop();
}

void LabelFromAttribute(const UIDRef& frame, const XMLReference& element, const char* name) {
    if (!TBuilderXML::HasAttribute(element, name)) return;
    TFunctions().SetFrameLabel(frame, PMString(TBuilderXML::GetAttribute(element, name)), PMString(name));
}

// On a server host, ShowOverflow exactly "True" on a frame outside flows.
bool WantsOverflowIndicator(const XMLReference& element, const WideString& flowName) {
    WideString decision("False");
    if (LocaleSetting::IsProductClass(kServerProductClass) && TBuilderXML::HasAttribute(element, "ShowOverflow") &&
        flowName.empty())
        decision = TBuilderXML::GetAttribute(element, "ShowOverflow");
    return decision == WideString("True");
}

// A one-column frame beside the overset frame's bottom-right corner, on the
// layer "OverFlow", reading the number of overset lines; false when it
// cannot be made.
bool AddOverflowIndicator(TPagesBuilder& builder, const UIDRef& document, UID page, const UIDRef& frame,
                          const XMLReference& element) {
    TFunctions functions;
    PMString lines;
    lines.AppendNumber(functions.NrOfOversetLines(frame));
    PMRect rect = builder.GetFrameRectOverflowIndicator(element);
    const PMPoint origin = PageOrigin(document, page);
    rect.MoveRel(origin.X(), origin.Y());
    const UIDRef layer = TLayerHelper().GetSpreadLayerRef(document, page, PMString(kOverFlow));
    const UIDRef indicator = functions.CreateTextFrame(layer, rect, 1, 0, kDefaultGutter);
    if (indicator == UIDRef::gNull || !indicator.GetDataBase()) return false;
    builder.SetObjectStyleByName(document, indicator, WideString(kOverFlow));
    builder.SetTextByValue(indicator, WideString(lines), WideString(kOverFlow));
    builder.SetStrokeColorByValue(document, frame, WideString(kOverFlow));
    return true;
}

// The characters of the element's text and of its descendants' texts.
int64 CountTextCharacters(const XMLReference& element) {
    int64 count = 0;
    std::vector<XMLReference> pending{element};
    while (!pending.empty()) {
        InterfacePtr<IIDXMLElement> xml(pending.back().Instantiate());
        pending.pop_back();
        if (!xml) continue;
        const int32 children = xml->GetChildCount();
        for (int32 i = 0; i <= children; ++i) count += xml->GetTextPiece(i).CharCount();
        for (int32 i = 0; i < children; ++i) pending.push_back(xml->GetNthChild(i));
    }
    return count;
}

}  // namespace

UIDRef TPagesBuilder::CreateTextFrame(const UIDRef& document, UID page, const XMLReference& element) {
    UIDRef frame = kInvalidUIDRef;
    if (!element.IsValid()) return frame;
    TFunctions functions;

    PMRect rect = GetFrameRect(element);
    const PMPoint origin = PageOrigin(document, page);
    rect.MoveRel(origin.X(), origin.Y());
    const UIDRef layer = TLayerHelper().GetSpreadLayerRef(
        document, page, PMString(TGeneric::GetAttrVal(element, WideString("LayerName"), WideString(""))));

    int32 columns = 1;
    if (TBuilderXML::HasAttribute(element, "NrOfColumns")) {
        columns = TGeneric::ToInt32(TBuilderXML::GetAttribute(element, "NrOfColumns"));
        if (columns == 0) columns = 1;
    }
    PMReal gutter = kDefaultGutter;
    const WideString gutterText = TBuilderXML::GetAttribute(element, "ColumnGutter");
    if (!gutterText.empty()) gutter = TGeneric::ConvertMMToPoint(useMM, gutterText);

    frame = functions.CreateTextFrame(layer, rect, columns, 0, gutter);
    if (frame == UIDRef::gNull || !frame.GetDataBase()) return kInvalidUIDRef;

    const ItemStep transform[] = {kStepRotation, kStepScale, kStepSkew};
    ApplyItemSteps(document, page, frame, element, transform, 3);
    SetVerticalAlignment(frame, element);
    const ItemStep paint[] = {kStepStroke, kStepFill};
    ApplyItemSteps(document, page, frame, element, paint, 2);
    functions.SetTextInset(frame, element, useMM);
    // opacity, transparency, corners, the Name label and the plain label
    const ItemStep look[] = {kStepLook, kStepWrap};
    ApplyItemSteps(document, page, frame, element, look, 2);
    SetTextWrapIgnore(document, frame, element);
    SetBalanceColumns(document, frame, element);
    const ItemStep capAndStyle[] = {kStepCap, kStepStyle};
    ApplyItemSteps(document, page, frame, element, capAndStyle, 2);

    SetText(frame, element);
    StoreLinkTextFrames(frame, element);
    StoreItemsGroups(frame, element);

    for (const char* label : kFieldLabels) LabelFromAttribute(frame, element, label);
    WideString flowName;
    if (TBuilderXML::HasAttribute(element, "FlowName")) {
        flowName = TBuilderXML::GetAttribute(element, "FlowName");
        LabelFromAttribute(frame, element, "FlowName");
    }
    LabelFromAttribute(frame, element, "FlowOrder");
    SetQuorvaneIDs(frame, element);

    // An overset frame outside flows may get its indicator; when the
    // indicator cannot be made, the frame is returned as it stands. Only a
    // frame that asks for one is composed for it.
    if (WantsOverflowIndicator(element, flowName) && functions.IsFrameOverset(frame) &&
        !AddOverflowIndicator(*this, document, page, frame, element))
        return frame;

    const ItemStep interactive[] = {kStepAnimation, kStepHyperlink, kStepScript};
    ApplyItemSteps(document, page, frame, element, interactive, 3);

    if (flowName.empty()) {
        SetFitFrame(frame, element);
    } else {
        const PMString fit = TBuilderXML::HasAttribute(element, "FitFrame")
                                 ? PMString(TBuilderXML::GetAttribute(element, "FitFrame"))
                                 : PMString("False");
        functions.SetFrameLabel(frame, fit, PMString("FitFrame"));
    }
    // A frame deleted after its overflow script hands over to the frame
    // built in its place (already locked), or to none.
    DoScriptOverflow(document, page, frame, element);
    if (GetRebuiltFrame(frame) != frame) return GetRebuiltFrame(frame);
    const ItemStep lock[] = {kStepLock};
    ApplyItemSteps(document, page, frame, element, lock, 1);
    return frame;
}

void TPagesBuilder::SetText(const UIDRef& frame, const XMLReference& element) {
    const UIDRef story = StoryOfFrame(frame);
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    if (!story.GetDataBase() || !xml) return;
    int32 position = HostText::GetLength(story) - 1;
    const int32 count = xml->GetChildCount();
    // The story takes the element's text a run at a time: room for all of
    // it at once spares moving the story's text as it grows.
    if (count > 0) {
        const int64 room = int64(HostText::GetLength(story)) + count + CountTextCharacters(element);
        HostText::ReserveText(story, static_cast<int32>(std::min<int64>(room, std::numeric_limits<int32>::max())));
    }
    for (int32 i = 0; i < count; ++i) {
        position = AppendParagraph(story, xml->GetNthChild(i), position);
        if (i + 1 < count) {
            InsertText(story, PMString("\r"), position);
            position += 1;
        }
    }
    SetInsertLock(story, element);
}

PMRect TPagesBuilder::GetFrameRectOverflowIndicator(const XMLReference& element) {
    if (!element.IsValid()) return PMRect();
    auto number = [&](const char* name) {
        return PMString(TGeneric::GetAttrVal(element, WideString(name), WideString(""))).GetAsDouble();
    };
    // The frame's bottom-right corner in the project's units; the
    // indicator's own size is always in millimetres.
    auto inPoints = [this](PMReal value) { return useMM ? TGeneric::ConvertMMToPoint(value) : value; };
    const PMReal right = inPoints(number("X") + number("Width") * 0.5);
    const PMReal bottom = inPoints(number("Y") + number("Height") * 0.5);
    const PMReal width = TGeneric::ConvertMMToPoint(kIndicatorWidthMM);
    const PMReal height = TGeneric::ConvertMMToPoint(kIndicatorHeightMM);
    return PMRect(right, bottom, right + width, bottom + height);
}

void TPagesBuilder::SetVerticalAlignment(const UIDRef& frame, const XMLReference& element) {
    if (!TBuilderXML::HasAttribute(element, "VerticalAlignment")) return;
    WideString value = TBuilderXML::GetAttribute(element, "VerticalAlignment");
    if (value.empty()) value = WideString("Top");
    InterfacePtr<ITextFrameColumn> column(HostText::QueryTextFrameColumn(frame));
    if (!column) return;
    for (const Justification& j : kJustifications)
        if (SameIgnoringCase(value, j.name)) {
            HostStories::SetVerticalJustification(frame, j.value);
            return;
        }
}

void TPagesBuilder::SetTextWrapIgnore(const UIDRef&, const UIDRef& frame, const XMLReference& element) {
    if (!TBuilderXML::HasAttribute(element, "WIgnore")) return;
    TextWrapData wrap = HostAppearance::GetTextWrap(frame);
    wrap.ignoreWrap = TBuilderXML::GetAttribute(element, "WIgnore") == WideString("1") ? kTrue : kFalse;
    HostAppearance::SetTextWrap(UIDList(frame), wrap);
}

void TPagesBuilder::SetBalanceColumns(const UIDRef&, const UIDRef& frame, const XMLReference& element) {
    if (!TBuilderXML::HasAttribute(element, "BalCols")) return;
    WideString value = TBuilderXML::GetAttribute(element, "BalCols");
    if (value.empty()) value = WideString("False");
    InterfacePtr<ITextFrameColumn> column(HostText::QueryTextFrameColumn(frame));
    if (!column) return;
    if (SameIgnoringCase(value, "True"))
        HostStories::SetColumnBalance(frame, kTrue);
    else if (SameIgnoringCase(value, "False"))
        HostStories::SetColumnBalance(frame, kFalse);
}

void TPagesBuilder::SetTextByValue(const UIDRef& frame, WideString text, WideString paragraphStyleName) {
    const UIDRef story = StoryOfFrame(frame);
    if (!story.GetDataBase()) return;
    AppendSingleParagraph(story, paragraphStyleName, text);
}
