// WPPagesPrinter: text wrap, hyperlinks and animation of a page item, and
// the forms of an animation's key frames, events and motion path.
#include "WPPagesPrinter.h"

#include "Appearance.h"
#include "Interactive.h"
#include "PageItems.h"
#include "Spreads.h"
#include "TGeneric.h"
#include "TPageItemWords.h"
#include "WPPagesPrinterForms.h"

using namespace WPPagesPrinterForms;

namespace {

// Writes the text wrap, hyperlink and animation entries of a page item. For these three, the
// public getters are thin wrappers around Append functions that write at the end of a list the
// caller already has. Text wrap gives five entries for any page item, while hyperlink and
// animation add nothing when they are not set. The animation part collects the item's settings,
// its page events and its motion path, and passes them through the small text builders at the end.
bool IsItem(const UIDRef& item) { return item.GetDataBase() && HostPageItems::IsPageItem(item); }

// Text wrap flags are "1" and "0"; the animation entries use "True" and "False" through Bool, so
// the two helpers cannot be exchanged.
WPAttributeValue Flag(bool16 value) { return WPAttributeValue(value ? "1" : "0"); }

// A point of the path on the page, appended as "x;y".
void AppendPoint(PMString& text, const PMMatrix& toPasteboard, const PMPoint& p, const PMRect& page) {
    // The point is taken to the pasteboard first and the page's corner is subtracted there, both
    // in points; only the difference is converted. A pasteboard point (172, 136) on a page whose
    // corner is (100, 100) gives 72 and 36 points, or 25.4 and 12.7 mm.
    const PMPoint on = toPasteboard.Transform(p);
    text.Append(MillimetresText(on.X() - page.Left()));
    text.Append(";");
    text.Append(MillimetresText(on.Y() - page.Top()));
}

// The values of the key frames, in frame order.
K2Vector<PMReal> KeyFrameValues(const std::vector<AnimationKeyFrame>& frames) {
    K2Vector<PMReal> values;
    for (const AnimationKeyFrame& frame : frames) values.push_back(frame.value);
    return values;
}

}  // namespace

WPAttributeList WPPagesPrinter::GetTextWrapAtts(const UIDRef& item) {
    WPAttributeList list;
    AppendTextWrap(list, item);
    return list;
}

void WPPagesPrinterForms::AppendTextWrap(WPAttributeList& list, const UIDRef& item) {
    if (!IsItem(item)) return;
    const TextWrapData wrap = HostAppearance::GetTextWrap(item);
    Append(list, "WMode", WPGeneralFunctions::IntToAttributeValue(wrap.mode));
    Append(list, "WInvert", Flag(wrap.invert));
    // The text has the form "a;b;c;d;0;": each offset and the closing flag end with a semicolon,
    // and the last semicolon stays.
    PMString offsets;
    for (const PMReal offset : wrap.offsets) {
        offsets.Append(MillimetresText(offset));
        offsets.Append(";");
    }
    // The offsets' flag: the host keeps none beside the four offsets.
    offsets.AppendNumber(int32(0));
    offsets.Append(";");
    Append(list, "WOffset", offsets);
    Append(list, "WIgnore", Flag(wrap.ignoreWrap));
    Append(list, "WSide", WPGeneralFunctions::IntToAttributeValue(wrap.side));
}

WPAttributeList WPPagesPrinter::GetTextWrapContourAtts(const UIDRef& item) {
    WPAttributeList list;
    if (!IsItem(item)) return list;
    const int32 contour = HostAppearance::GetTextWrap(item).contourType;
    // Types 0 to 5 are written as their number. Any other, such as -1 or 6, keeps the WCont key
    // but leaves its value empty.
    Append(list, "WCont",
           contour >= 0 && contour <= 5 ? WPGeneralFunctions::IntToAttributeValue(contour) : WPAttributeValue());
    return list;
}

WPAttributeList WPPagesPrinter::GetHyperlinkAtts(const UIDRef& item) {
    WPAttributeList list;
    AppendHyperlink(list, item);
    return list;
}

void WPPagesPrinterForms::AppendHyperlink(WPAttributeList& list, const UIDRef& item) {
    if (!IsItem(item)) return;
    // Written only for a source joined to its destination.
    const PageItemHyperlink link = HostItemHyperlinks::GetHyperlink(item);
    if (!link.source || !link.linked) return;
    // HLink is never written as "False"; an item without a joined link has none of the three keys.
    Append(list, "HLink", "True");
    Append(list, "HLLinkTo", link.url);
    Append(list, "HLInfo", link.name);
}

WPAttributeList WPPagesPrinter::GetAnimationAtts(const UIDRef& item) {
    WPAttributeList list;
    AppendAnimation(list, item);
    return list;
}

void WPPagesPrinterForms::AppendAnimation(WPAttributeList& list, const UIDRef& item) {
    if (!IsItem(item)) return;
    const AnimationSettings settings = HostAnimation::GetSettings(item);
    // The preset decides whether an item counts as animated: without a valid one nothing is
    // written, even if the settings hold triggers or a path.
    if (!settings.preset.IsValid()) return;
    // A preset's UID is its position in the preset list.
    const int32 position = static_cast<int32>(settings.preset.Get());
    // The UID found at that position is compared with the item's preset before the name is used,
    // so a position that belongs to another preset gives an empty name and not a wrong one.
    const PMString preset =
        HostAnimation::GetPresetUID(position) == settings.preset ? HostAnimation::GetPresetName(position) : PMString();
    PMString duration;
    duration.AppendNumber(settings.duration, 3);
    // The order matters: the item's triggers arrive with a bar after each name, the page events
    // are added in the same form, and the final bar is removed once at the end. With no triggers
    // and a page load event, "OnPageLoad|" becomes "OnPageLoad".
    PMString events = WPPagesPrinter::CheckDynamicEvents(settings.triggers);
    if (WPPagesPrinter::CheckPageEvent(item, kTriggerPageLoad)) events.Append("OnPageLoad|");
    if (WPPagesPrinter::CheckPageEvent(item, kTriggerPageClick)) events.Append("OnPageClick|");
    events = TGeneric::RemoveLastCharacter(events, PMString("|"));
    PMString path;
    const UID page = HostPages::GetOwnerPage(item);
    // Path points are written relative to a page, so an item that no page owns gets an empty
    // AniPath while its other animation entries are still written. The identity matrix passed
    // below means the stored points are taken as pasteboard coordinates already.
    if (page.IsValid())
        path = WPPagesPrinter::GetAnimationPathPointsData(
            settings.path, PMMatrix(), HostPages::GetPageBoundsInPasteboard(UIDRef(item.GetDataBase(), page)));
    Append(list, "Animation", preset);
    Append(list, "Duration", duration);
    Append(list, "HideA", Bool(settings.hideAfter));
    Append(list, "HideI", Bool(settings.hideBefore));
    Append(list, "NPlays", WPGeneralFunctions::IntToAttributeValue(settings.plays));
    Append(list, "OpKeyFr", WPPagesPrinter::GetKeyFrameValues(KeyFrameValues(settings.opacityKeyFrames)));
    Append(list, "Loop", Bool(settings.loop));
    Append(list, "RotKeyFr", WPPagesPrinter::GetKeyFrameValues(KeyFrameValues(settings.rotationKeyFrames)));
    Append(list, "XKeyFr", WPPagesPrinter::GetKeyFrameValues(KeyFrameValues(settings.scaleXKeyFrames)));
    Append(list, "YKeyFr", WPPagesPrinter::GetKeyFrameValues(KeyFrameValues(settings.scaleYKeyFrames)));
    Append(list, "Speed", TPageItemWords::WordOf(TPageItemWords::kSpeeds, settings.speed, TPageItemWords::kOtherSpeed));
    Append(list, "Animate",
           TPageItemWords::WordOf(TPageItemWords::kAnimateModes, settings.mode, TPageItemWords::kOtherAnimateMode));
    Append(list, "Events", events);
    Append(list, "AniPath", path);
}

PMString WPPagesPrinter::GetAnimationPathPointsData(const PMPathPointList& points, const PMMatrix& itemToPasteboard,
                                                    const PMRect& pageBounds) {
    PMString text;
    // Each point brings its own closing bar and an unknown type adds nothing at all, so a skipped
    // point leaves no empty section between two bars.
    for (const PMPathPoint& point : points) text.Append(GetAnimationPointData(point, itemToPasteboard, pageBounds));
    return TGeneric::RemoveLastCharacter(text, PMString("|"));
}

PMString WPPagesPrinter::GetAnimationPointData(const PMPathPoint& point, const PMMatrix& itemToPasteboard,
                                               const PMRect& pageBounds) {
    PMString text;
    // A line point needs its anchor only. The two curve types share one layout, left handle,
    // anchor, right handle, and differ just in their tag.
    switch (point.type) {
        case kL:
            text.Append("kL;");
            AppendPoint(text, itemToPasteboard, point.anchor, pageBounds);
            break;
        case kCS:
        case kCK:
            text.Append(point.type == kCS ? "kCS;" : "kCK;");
            AppendPoint(text, itemToPasteboard, point.left, pageBounds);
            text.Append(";");
            AppendPoint(text, itemToPasteboard, point.anchor, pageBounds);
            text.Append(";");
            AppendPoint(text, itemToPasteboard, point.right, pageBounds);
            break;
        default:
            // Returns before the bar is added, so the text is really empty for an unknown type.
            return text;
    }
    text.Append("|");
    return text;
}

PMString WPPagesPrinter::GetKeyFrameValues(const K2Vector<PMReal>& values) {
    PMString text;
    for (const PMReal value : values) {
        text.AppendNumber(value, 2);
        text.Append("|");
    }
    return TGeneric::RemoveLastCharacter(text, PMString("|"));
}

bool16 WPPagesPrinter::CheckPageEvent(const UIDRef& item, int32 trigger) {
    // -1 means the item is not in the event's list; position 0 is a valid find, so the result must
    // not be tested as a plain truth value.
    return IsItem(item) && HostAnimation::GetPageEventPosition(item, trigger) != -1;
}

// The names keep the order of the triggers, and a repeated trigger is written twice. The last bar
// is left on because AppendAnimation may add page events directly behind it; removing it here
// would run two names together.
PMString WPPagesPrinter::CheckDynamicEvents(const K2Vector<int32>& triggers) {
    PMString text;
    for (const int32 trigger : triggers) {
        text.Append(TPageItemWords::WordOf(TPageItemWords::kEvents, trigger, TPageItemWords::kOtherEvent));
        text.Append("|");
    }
    return text;
}
