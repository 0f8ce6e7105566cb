// TPagesBuilder: buttons and multi-state objects, animations, page-item
// hyperlinks, item scripts and overflow scripts.
#include "TPagesBuilder.h"

#include <algorithm>
#include <string>
#include "IDFile.h"
#include "Interactive.h"
#include "PageItems.h"
#include "ScriptRunner.h"
#include "TCommands.h"
#include "TFunctions.h"
#include "TGeneric.h"
#include "TPageItemWords.h"
#include "TPagesBuilderReading.h"

using namespace TPagesBuilderReading;

namespace {

// Applies the interactive attributes of a page element to an item already on the page, and runs
// the scripts the element names. Item creators reach the button, animation, hyperlink and script
// methods through ApplyItemSteps. Multi-state objects call back into CreatePageItem to build their
// states. An overflow script can delete its frame and build it again; the flow lists, the group
// lists and rebuiltFrames are then updated together, so code holding the old reference has to ask
// GetRebuiltFrame.
bool IsTrue(const WideString& value) { return IsWordIgnoringCase(value, "True"); }

// The value of the word in the table, in any case; 0 when absent.
template <size_t N>
int32 FindWord(const TPageItemWords::NumberWord (&words)[N], const WideString& value) {
    for (const TPageItemWords::NumberWord& word : words)
        if (IsWordIgnoringCase(value, word.text)) return word.value;
    // A table word whose own value is 0 cannot be told apart from an unknown word, so callers get
    // 0 as the default.
    return 0;
}

// Runs the script with the item's arguments and records the run in the
// document; true when it ran successfully.
bool RunItemScript(const UIDRef& document, const UIDRef& item, const XMLReference& element, const IDFile& file) {
    const PMString name = HostDocuments::GetName(document);
    if (!HostDocuments::IsDocument(document)) return false;
    // Arguments are cleared on success alone, so this call drops what a failed run may have left
    // behind.
    HostScripts::ClearScriptArguments();
    HostScripts::SetScriptArgument(PMString("arg1"), name);
    HostScripts::SetScriptArgument(PMString("arg2"), PMString(std::to_string(element.GetID())));
    HostScripts::SetScriptArgument(PMString("arg3"), PMString(std::to_string(item.GetUID().Get())));
    // The run count tells whether a script really started: a failed run that raised the count is
    // still recorded, while one that never began leaves no record of an older run.
    const int32 before = HostScripts::CountRuns();
    PMString error;
    const bool ran = TGeneric::RunScript(file, &error);
    if (HostScripts::CountRuns() > before) HostScripts::RecordRun(document, HostScripts::GetLastRun());
    if (ran) HostScripts::ClearScriptArguments();
    return ran;
}

// The file when it exists and lies inside the project folder, links resolved.
bool IsUsableScript(const IDFile& file, const PMString& projectFolder) {
    // The path tests come after the empty and existence tests, so LiesInside sees paths of
    // existing files and not of folders.
    return !file.IsEmpty() && FileUtils::DoesFileExist(file) && !FileUtils::IsDirectory(file) &&
           FileUtils::LiesInside(file.GetPath(), projectFolder.GetUTF8String());
}

// Puts the new reference in the first place the old one held, keeping that entry's name or order
// number, and leaves one entry for the new frame. With F replaced by R, the list A, F, B, R
// becomes A, R, B: F turns into R, then the later R is erased because it was already seen. When
// the new reference is invalid, entries for the old one are erased.
template <class Entry>
void ReplaceIn(K2Vector<Entry>& list, const UIDRef& from, const UIDRef& to) {
    bool seen = false;
    for (auto it = list.begin(); it != list.end();) {
        UIDRef& ref = it->second;
        if (ref == from && to.GetUID().IsValid() && !seen) ref = to;
        // Reached with the old reference when it has no valid replacement or the replacement
        // already stands earlier in the list. Erasing returns the next position, so the loop must
        // not advance again.
        if (ref == from || (ref == to && seen)) {
            it = list.erase(it);
            continue;
        }
        if (ref == to) seen = true;
        ++it;
    }
}

}  // namespace

// Chooses by CtoBtn: True in any case makes a button, and everything else, a missing attribute
// included, is tried as a multi-state object. That attempt ends without converting the item when
// no state could be created.
void TPagesBuilder::AddButtonOrStates(const UIDRef& document, UID page, const XMLReference& element,
                                      const UIDRef& item) {
    if (!element.IsValid()) return;
    const UIDList items(item);
    if (IsTrue(Attr(element, "CtoBtn")))
        PublishButton(document, kInvalidUID, element, items);
    else
        PublishStates(document, page, element, items);
}

// The invalid result says nothing about success; it is returned after a conversion too.
UIDRef TPagesBuilder::PublishButton(const UIDRef&, UID, const XMLReference& element, const UIDList& items) {
    // Actions children are recognised, but a button gets no actions.
    if (element.IsValid() && items.Length() > 0) HostInteractive::Convert(items, kButtonClass);
    return kInvalidUIDRef;
}

// Creates the children of the States elements as ordinary page items first, then converts the
// given items and hands the new ones over as states. Returns an invalid reference if no state was
// created or the conversion failed; state items created before a failed conversion stay in the
// document.
UIDRef TPagesBuilder::PublishStates(const UIDRef& document, UID page, const XMLReference& element,
                                    const UIDList& items) {
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    if (!xml) return kInvalidUIDRef;
    UIDList states(document.GetDataBase());
    for (int32 i = 0; i < xml->GetChildCount(); ++i) {
        const XMLReference child = xml->GetNthChild(i);
        InterfacePtr<IIDXMLElement> group(child.Instantiate());
        if (!group || group->GetTagString() != WideString("States")) continue;
        for (int32 k = 0; k < group->GetChildCount(); ++k) {
            const UIDRef state = CreatePageItem(document, page, group->GetNthChild(k));
            // A tag CreatePageItem does not know yields an invalid reference, which must not enter
            // the list; the list also holds bare UIDs, so they must belong to its database.
            if (state.GetDataBase() == document.GetDataBase() && state.GetUID().IsValid())
                states.Append(state.GetUID());
        }
    }
    if (states.Length() == 0 || items.Length() == 0) return kInvalidUIDRef;
    const UID uid = HostInteractive::Convert(items, kMultiStateClass);
    if (!uid.IsValid()) return kInvalidUIDRef;
    const UIDRef object(items.GetDataBase(), uid);
    HostInteractive::AddStates(object, states);
    if (HostInteractive::CountStates(object) >= 3) HostInteractive::DeleteState(object, 1);
    // Renaming follows the deletion so that the numbers have no gap: if four states became three,
    // they are named State 1, State 2 and State 3.
    for (int32 i = 0; i < HostInteractive::CountStates(object); ++i)
        HostInteractive::RenameState(object, i, PMString("State " + std::to_string(i + 1)));
    return object;
}

// Applies the named preset, then overrides its settings with the element's attributes. An unknown
// preset, or one that cannot be applied, leaves the settings unwritten.
void TPagesBuilder::SetAnimation(const UIDRef& document, const UIDRef& item, const XMLReference& element, UID page) {
    if (!HasValue(element, "Animation")) return;
    // Position 0 of the preset list is a placeholder, never an animation.
    const int32 position = HostAnimation::FindPreset(PMString(Attr(element, "Animation")), kTrue);
    if (position <= 0) return;
    const UID preset = HostAnimation::GetPresetUID(position);
    if (!preset.IsValid() || HostAnimation::ApplyPreset(item, preset) != kSuccess) return;
    // Read after the preset is applied, so fields not assigned below keep the values the item has
    // at that point.
    AnimationSettings settings = HostAnimation::GetSettings(item);
    settings.duration = HasValue(element, "Duration") ? TGeneric::ToPMReal(Attr(element, "Duration")) : PMReal(1.0);
    settings.hideAfter = IsTrue(Attr(element, "HideA")) ? kTrue : kFalse;
    settings.hideBefore = IsTrue(Attr(element, "HideI")) ? kTrue : kFalse;
    settings.plays = HasValue(element, "NPlays") ? TGeneric::ToInt32(Attr(element, "NPlays")) : 1;
    settings.loop = IsTrue(Attr(element, "Loop")) ? kTrue : kFalse;
    // A missing or unknown Speed or Animate word gives 0, replacing the preset's value.
    settings.speed = FindWord(TPageItemWords::kSpeeds, Attr(element, "Speed"));
    settings.mode = FindWord(TPageItemWords::kAnimateModes, Attr(element, "Animate"));
    K2Vector<PMPathPoint> path;
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    GetAnimationPathPointList(document, page, xml, &path);
    settings.path = path;
    HostAnimation::SetSettings(item, settings);
}

// Makes the item a hyperlink source even without a target; the link is added when HLLinkTo is
// present, even if it is empty.
void TPagesBuilder::SetHyperlink(const UIDRef& item, const XMLReference& element) {
    if (!IsTrue(Attr(element, "HLink"))) return;
    HostItemHyperlinks::MakeSource(item, PMString());
    if (Has(element, "HLLinkTo")) HostItemHyperlinks::LinkToURL(item, PMString(Attr(element, "HLLinkTo")), PMString());
}

// Tries the value as a path as written, then as a path below the project folder. With the folder
// /proj and / as separator, fx\glow.jsx becomes /proj/fx/glow.jsx.
void TPagesBuilder::RunScript(const UIDRef& document, UID, const UIDRef& item, XMLReference element) {
    const PMString value(Attr(element, "RunScript"));
    if (value.IsEmpty()) return;
    IDFile file = FileUtils::PMStringToIDFile(value);
    if (!IsUsableScript(file, projectFolder)) {
        // A script keeps its relative folders below the project folder.
        PMString relative(value);
        TGeneric::ReplaceString(relative, PMString("\\"), PMString(std::string(1, FileUtils::kDirectorySeparator)));
        PMString path(projectFolder);
        path.Append(PMString(std::string(1, FileUtils::kDirectorySeparator)));
        path.Append(relative);
        file = FileUtils::PMStringToIDFile(path);
        // The joined path is tested again, since a value containing .. can lead back out of the
        // folder.
        if (!IsUsableScript(file, projectFolder)) return;
    }
    RunItemScript(document, item, element, file);
}

// Runs the overflow script on an overset frame, then deletes the frame and, if RunOnce is False,
// builds it anew from the element. An early return leaves the frame and the lists as they were.
// Unlike RunScript, it does not retry the path below the project folder.
void TPagesBuilder::DoScriptOverflow(const UIDRef& document, UID page, const UIDRef& frame, XMLReference element) {
    // A frame built again after its script is not rebuilt a second time.
    if (rebuildingFrame || !HasValue(element, "ScriptOverflow")) return;
    const WideString runOnce = Has(element, "RunOnce") ? Attr(element, "RunOnce") : WideString("True");
    const IDFile file = FileUtils::PMStringToIDFile(PMString(Attr(element, "ScriptOverflow")));
    if (!IsUsableScript(file, projectFolder) || !TFunctions().IsFrameOverset(frame)) return;
    if (!RunItemScript(document, frame, element, file)) return;
    UIDList frames(frame);
    if (!TCommands().DeleteFrames(&frames)) return;
    UIDRef rebuilt = kInvalidUIDRef;
    // The comparison is exact, so false in lower case counts as run once, and the frame is deleted
    // without a replacement.
    if (runOnce == WideString("False")) {
        // The flag must be set around this call alone; left at 1, it would switch off overflow
        // scripts for later frames.
        rebuildingFrame = 1;
        rebuilt = CreateTextFrame(document, page, element);
        rebuildingFrame = 0;
        if (!rebuilt.GetUID().IsValid()) rebuilt = kInvalidUIDRef;
    }
    // An invalid value is stored on purpose of the lookup: it tells GetRebuiltFrame that the frame
    // is gone, where a missing entry means it was left alone.
    rebuiltFrames[frame.GetUID()] = rebuilt;
    // The deleted frame leaves the flow and group lists; a rebuilt frame takes its place.
    ReplaceIn(flowFrames, frame, rebuilt);
    ReplaceIn(flowOrders, frame, rebuilt);
    ReplaceIn(flowThread, frame, rebuilt);
    // A head is replaced if the new frame is valid and not yet a head; otherwise it is erased,
    // which also removes a second entry for the old frame.
    for (auto it = flowHeads.begin(); it != flowHeads.end();) {
        if (*it == frame && rebuilt.GetUID().IsValid() &&
            std::find(flowHeads.begin(), flowHeads.end(), rebuilt) == flowHeads.end()) {
            *it = rebuilt;
            ++it;
        } else if (*it == frame) {
            it = flowHeads.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& pageGroups : itemGroups)
        for (auto& group : pageGroups.second) {
            UIDList& list = group.second;
            // Each group list is built again in order, without invalid or repeated UIDs. With
            // frame 12 rebuilt as 30, the list 12, 15, 30 becomes 30, 15.
            UIDList kept(list.GetDataBase());
            for (int32 i = 0; i < list.Length(); ++i) {
                UID uid = list[i];
                if (uid == frame.GetUID()) uid = rebuilt.GetUID();
                if (!uid.IsValid()) continue;
                bool twice = false;
                for (int32 k = 0; k < kept.Length(); ++k) twice = twice || kept[k] == uid;
                if (!twice) kept.Append(uid);
            }
            list = kept;
        }
}

// Gives the frame itself if it was not replaced, its successor if it was, and an invalid reference
// if it was deleted without one, so callers must test the result.
UIDRef TPagesBuilder::GetRebuiltFrame(const UIDRef& frame) const {
    auto it = rebuiltFrames.find(frame.GetUID());
    return it == rebuiltFrames.end() ? frame : it->second;
}
