// Animations of page items: key frames, the item's own event triggers and
// the document's page events, kept in the document file.
#include "DocumentTestSupport.h"

#include "Interactive.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

class AnimationTest : public OnePageTest {
protected:
    // Items are 10 wide, so lefts of 0, 20 and 40 keep them from overlapping on the page.
    UIDRef NewItem(PMReal left) {
        return Ref(doc, HostPageItems::CreateRectangle(page, PMRect(left, 0, left + 10, 10)));
    }
};

TEST_F(AnimationTest, KeyFramesAndTriggersAreKeptWithTheSettings) {
    const UIDRef item = NewItem(0);
    ASSERT_EQ(kSuccess, HostAnimation::ApplyPreset(item, HostAnimation::GetPresetUID(1)));
    // This is a copy: edits to it reach the item only through SetSettings. The preset alone brings
    // no key frames or triggers.
    AnimationSettings settings = HostAnimation::GetSettings(item);
    EXPECT_TRUE(settings.opacityKeyFrames.empty());
    EXPECT_TRUE(settings.triggers.empty());
    settings.opacityKeyFrames = {{0, 100}, {12, 50}, {24, 0}};
    settings.rotationKeyFrames = {{0, 0}, {24, 90}};
    settings.scaleXKeyFrames = {{6, 120.5}};
    settings.scaleYKeyFrames = {{6, 80}};
    settings.triggers = {kTriggerClick, kTriggerPageLoad};
    ASSERT_EQ(kSuccess, HostAnimation::SetSettings(item, settings));
    // Page events are kept apart from the item's own triggers. The item has page load as a trigger
    // and page click as a page event, so after reopening only page click has a position.
    ASSERT_EQ(kSuccess, HostAnimation::AddPageEventTarget(item, kTriggerPageClick));

    const UIDRef reopened = SaveAndReopen(doc, "animation.indd");
    // The item is looked up by its old UID in the reopened document, so UIDs have to survive the
    // save.
    const UIDRef again = Ref(reopened, item.GetUID());
    const AnimationSettings read = HostAnimation::GetSettings(again);
    ASSERT_EQ(3u, read.opacityKeyFrames.size());
    EXPECT_EQ(12, read.opacityKeyFrames[1].frame);
    EXPECT_EQ(50, read.opacityKeyFrames[1].value);
    ASSERT_EQ(2u, read.rotationKeyFrames.size());
    EXPECT_EQ(90, read.rotationKeyFrames[1].value);
    ASSERT_EQ(1u, read.scaleXKeyFrames.size());
    // The fraction has to come back exactly; the file may not round it as the dump rounds its
    // values.
    EXPECT_EQ(120.5, read.scaleXKeyFrames[0].value);
    ASSERT_EQ(1u, read.scaleYKeyFrames.size());
    EXPECT_EQ((std::vector<int32>{kTriggerClick, kTriggerPageLoad}), read.triggers);
    EXPECT_EQ(0, HostAnimation::GetPageEventPosition(again, kTriggerPageClick));
    EXPECT_EQ(-1, HostAnimation::GetPageEventPosition(again, kTriggerPageLoad));
}

TEST_F(AnimationTest, PageEventsKeepTheirOrderAndOnlyAnimatedTargets) {
    const UIDRef first = NewItem(0), second = NewItem(20), still = NewItem(40);
    ASSERT_EQ(kSuccess, HostAnimation::ApplyPreset(first, HostAnimation::GetPresetUID(1)));
    ASSERT_EQ(kSuccess, HostAnimation::ApplyPreset(second, HostAnimation::GetPresetUID(2)));
    EXPECT_EQ(kSuccess, HostAnimation::AddPageEventTarget(second, kTriggerPageLoad));
    EXPECT_EQ(kSuccess, HostAnimation::AddPageEventTarget(first, kTriggerPageLoad));
    // Adding a target again succeeds but neither moves nor repeats it: second stays at 0 and first
    // at 1.
    EXPECT_EQ(kSuccess, HostAnimation::AddPageEventTarget(second, kTriggerPageLoad));  // keeps its place
    EXPECT_EQ(0, HostAnimation::GetPageEventPosition(second, kTriggerPageLoad));
    EXPECT_EQ(1, HostAnimation::GetPageEventPosition(first, kTriggerPageLoad));
    // Refused: an item without animation, a trigger that is no page event, a bad reference.
    EXPECT_EQ(kFailure, HostAnimation::AddPageEventTarget(still, kTriggerPageLoad));
    // The item is animated, so it is the trigger alone that gets this call refused.
    EXPECT_EQ(kFailure, HostAnimation::AddPageEventTarget(first, kTriggerClick));
    EXPECT_EQ(kFailure, HostAnimation::AddPageEventTarget(UIDRef(), kTriggerPageLoad));
    // A position of -1 means not a target; the refused calls above must have left nothing behind.
    EXPECT_EQ(-1, HostAnimation::GetPageEventPosition(still, kTriggerPageLoad));
    EXPECT_EQ(-1, HostAnimation::GetPageEventPosition(first, kTriggerClick));
    EXPECT_EQ(-1, HostAnimation::GetPageEventPosition(UIDRef(), kTriggerPageLoad));
    // A deleted target leaves the event; the others move up.
    ASSERT_EQ(kSuccess, HostPageItems::Delete(UIDList(second)));
    // With second gone, first moves from 1 to 0.
    EXPECT_EQ(0, HostAnimation::GetPageEventPosition(first, kTriggerPageLoad));
}

// The dump shows an item's key frames and triggers, and the document's page
// events, only where there are some.
TEST_F(AnimationTest, TheDumpShowsKeyFramesTriggersAndPageEvents) {
    const UIDRef animated = NewItem(0), plain = NewItem(20);
    ASSERT_EQ(kSuccess, HostAnimation::ApplyPreset(animated, HostAnimation::GetPresetUID(1)));
    // This item is animated too, but only by a preset, so it has an animation record in which the
    // optional keys must be missing.
    ASSERT_EQ(kSuccess, HostAnimation::ApplyPreset(plain, HostAnimation::GetPresetUID(2)));
    AnimationSettings settings = HostAnimation::GetSettings(animated);
    // The second value has more decimals than the dump shows: 33.33333 appears there as 33.333.
    settings.opacityKeyFrames = {{0, 100}, {12, 33.33333}};
    settings.scaleYKeyFrames = {{6, 80}};
    settings.triggers = {kTriggerSelfClick, kTriggerPageLoad};
    ASSERT_EQ(kSuccess, HostAnimation::SetSettings(animated, settings));
    ASSERT_EQ(kSuccess, HostAnimation::AddPageEventTarget(animated, kTriggerPageLoad));
    const std::string path = File("dumped.indd");
    // The dump is made from the file at this path, not from the open document, so each change has
    // to be saved before it is dumped.
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(doc, IDFile(path)));

    std::string text;
    ErrorCode e = kFailure;
    ASSERT_TRUE(HostDocumentFile::DumpFile(IDFile(path), &text, &e));
    const json dump = json::parse(text);
    const json& items = dump["pages"][0]["items"];
    // The checks below take the items by index, in the order they were created: animated at 0,
    // plain at 1.
    ASSERT_EQ(2u, items.size());
    const json& a = items[0]["animation"];
    EXPECT_EQ(json::parse("[[0, 100.0], [12, 33.333]]"), a["opacityKeyFrames"]);  // values rounded
    EXPECT_EQ(json::parse("[[6, 80.0]]"), a["scaleYKeyFrames"]);
    EXPECT_FALSE(a.contains("rotationKeyFrames"));
    EXPECT_FALSE(a.contains("scaleXKeyFrames"));
    EXPECT_EQ(json::array({kTriggerSelfClick, kTriggerPageLoad}), a["triggers"]);
    const json& b = items[1]["animation"];
    for (const char* key : {"opacityKeyFrames", "rotationKeyFrames", "scaleXKeyFrames", "scaleYKeyFrames", "triggers"})
        EXPECT_FALSE(b.contains(key)) << key;
    // An object with the trigger's number, as text, for its key and the list of target UIDs for
    // its value.
    EXPECT_EQ(json({{std::to_string(kTriggerPageLoad), {animated.GetUID().Get()}}}), dump["pageEvents"]);
    // The file writes them only where there are some, too.
    const json section = json::parse(ReadWholeFileText(path))["modules"]["interactive"];
    // The file keys its animation records by the item's UID written as text.
    const json& plainRecord = section["animations"][std::to_string(plain.GetUID().Get())];
    for (const char* key : {"opacityKeyFrames", "rotationKeyFrames", "scaleXKeyFrames", "scaleYKeyFrames", "triggers"})
        EXPECT_FALSE(plainRecord.contains(key)) << key;
    EXPECT_EQ(json::parse("[[6, 80.0]]"),
              section["animations"][std::to_string(animated.GetUID().Get())]["scaleYKeyFrames"]);

    // Without page events the document's dump has no such key.
    ASSERT_EQ(kSuccess, HostPageItems::Delete(UIDList(animated)));
    // The deleted item was the only page event target, so the event is now empty and its key has
    // to go from both the dump and the file.
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(doc, IDFile(path)));
    // The string still holds the first dump; it has to be replaced, not added to, for the parse
    // below to succeed.
    ASSERT_TRUE(HostDocumentFile::DumpFile(IDFile(path), &text, &e));
    EXPECT_FALSE(json::parse(text).contains("pageEvents"));
    EXPECT_FALSE(json::parse(ReadWholeFileText(path))["modules"]["interactive"].contains("pageEvents"));
}

}  // namespace
