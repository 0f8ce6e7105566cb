// Interactive page items: buttons, multi-state objects, animations with
// their presets and motion paths, page-item hyperlinks, and the script runs
// recorded for a document. Kept per document in the document file's
// "interactive" section.
//
// A button is the item itself, marked as a button (it has no actions). A
// multi-state object is a group of its states' items, marked as such:
// converting one item groups the item with a copy of it, which become the
// states "State 1" and "State 2"; states added later bring their items
// into the group. Deleting a state deletes its items.
//
// The animation presets are the application's: a fixed list whose position
// 0 holds a placeholder that no item uses; a preset's UID is its position.
#pragma once
#include <map>
#include <string>
#include <vector>
#include "Documents.h"
#include "ScriptRunner.h"

// The host's classes of a button and of a multi-state object.
constexpr ClassID kButtonClass = ClassID(0x1450C);
constexpr ClassID kMultiStateClass = ClassID(0x145D8);

// One key frame of an animated property: the frame it stands at and the
// property's value there.
struct AnimationKeyFrame {
    int32 frame = 0;
    PMReal value = 0;
};

// The event triggers of an animation (the numbers of the layout
// application's event triggers).
enum AnimationTrigger : int32 {
    kTriggerPageLoad = 1,
    kTriggerPageClick = 2,
    kTriggerSelfClick = 3,
    kTriggerSelfRollover = 4,
    kTriggerClick = 5,
    kTriggerRelease = 6,
    kTriggerRollover = 7,
    kTriggerRolloff = 8,
};

struct AnimationSettings {
    UID preset;                  // kInvalidUID: no animation
    PMReal duration = 1;         // seconds
    bool16 hideAfter = kFalse;   // the first hide setting: hidden once the animation ends
    bool16 hideBefore = kFalse;  // the second: hidden until the animation starts
    int32 plays = 1;
    bool16 loop = kFalse;
    int32 speed = 0;       // 0 none, 1 ease in, 2 ease out, 3 ease in and out
    int32 mode = 0;        // 0 animate from, 1 animate to, 2 animate by offset
    PMPathPointList path;  // motion path, pasteboard coordinates
    // Key frames of opacity (percent), rotation (degrees) and the
    // horizontal and vertical scale (percent), in frame order.
    std::vector<AnimationKeyFrame> opacityKeyFrames;
    std::vector<AnimationKeyFrame> rotationKeyFrames;
    std::vector<AnimationKeyFrame> scaleXKeyFrames;
    std::vector<AnimationKeyFrame> scaleYKeyFrames;
    // The item's own event triggers, in the order they were given. The page
    // events (page load, page click) are the document's: see
    // HostAnimation::AddPageEventTarget.
    std::vector<int32> triggers;
};

struct PageItemHyperlink {
    bool16 source = kFalse;  // the item is a hyperlink source
    PMString sourceName;
    bool16 linked = kFalse;  // a hyperlink joins the source to a URL destination
    PMString url;
    PMString name;
};

namespace HostInteractive {
// ---- buttons and multi-state objects. Convert takes kButtonClass or
// kMultiStateClass and the items (one item for a multi-state object);
// kInvalidUID on failure.
UID Convert(const UIDList& items, ClassID cls);
bool16 IsButton(const UIDRef& item);
bool16 IsMultiState(const UIDRef& item);
// Each item becomes a state of its own, named "State N" after its position.
ErrorCode AddStates(const UIDRef& object, const UIDList& items);
int32 CountStates(const UIDRef& object);
// The items of the state at the index; empty outside.
UIDList GetState(const UIDRef& object, int32 index);
PMString GetStateName(const UIDRef& object, int32 index);
ErrorCode DeleteState(const UIDRef& object, int32 index);
ErrorCode RenameState(const UIDRef& object, int32 index, const PMString& name);
}  // namespace HostInteractive

namespace HostAnimation {
// The preset list, placeholder included.
int32 CountPresets();
PMString GetPresetName(int32 position);
// The position of the preset of that name (any case when ignoreCase is
// set); -1 when none.
int32 FindPreset(const PMString& name, bool16 ignoreCase);
UID GetPresetUID(int32 position);  // kInvalidUID outside the list
// Gives the item the preset with default settings.
ErrorCode ApplyPreset(const UIDRef& item, UID preset);
// The item's settings; their preset is kInvalidUID when it has none.
AnimationSettings GetSettings(const UIDRef& item);
// Replaces the settings of an item that has a preset.
ErrorCode SetSettings(const UIDRef& item, const AnimationSettings& settings);
// The document's page events: the animated items that play on page load
// (kTriggerPageLoad) or page click (kTriggerPageClick), in playing order.
// Adding an item that is already a target keeps its place; an item
// without an animation, or another trigger, is refused.
ErrorCode AddPageEventTarget(const UIDRef& item, int32 trigger);
// The item's position among the targets of the page event; -1 when it is
// none (or the trigger is no page event).
int32 GetPageEventPosition(const UIDRef& item, int32 trigger);
}  // namespace HostAnimation

namespace HostItemHyperlinks {
ErrorCode MakeSource(const UIDRef& item, const PMString& name);
// Joins the item's source to a URL destination.
ErrorCode LinkToURL(const UIDRef& item, const PMString& url, const PMString& name);
PageItemHyperlink GetHyperlink(const UIDRef& item);
}  // namespace HostItemHyperlinks

namespace HostScripts {
// Records a run in the document (the dump shows it), in order of running.
void RecordRun(const UIDRef& document, const ScriptRun& run);
std::vector<ScriptRun> GetDocumentRuns(const UIDRef& document);
}  // namespace HostScripts
