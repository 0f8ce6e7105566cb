// Drops onto the layout: a field binds a frame and fills it through the
// server, a content item re-points a group, an image, a rendering and a
// master snippet are placed; content that does not arrive changes nothing.
#include <filesystem>
#include <set>

#include "Appearance.h"
#include "CaseName.h"
#include "DragDrop.h"
#include "LayoutContext.h"
#include "LayoutGeometry.h"
#include "ObjectModel.h"
#include "ICommand.h"
#include "DropTestSupport.h"
#include "Links.h"
#include "MTFieldDrop.h"
#include "MTItemDrops.h"
#include "MTTransfer.h"
#include "PageItems.h"
#include "ScriptLabels.h"
#include "Spreads.h"
#include "Stories.h"
#include "ZantrixID.h"

namespace {

// Alert keys in the form AlertKeys() gives them. The tests compare the whole list, as in
// Strings{kRefused}, so a second alert for the same drop fails them as well as a missing one. The
// first is expected when a drop is turned down, the second when its content could not be had.
const char kRefused[] = "0x149700kMTDropHandler1StringKey";
const char kNotLoaded[] = "0x149700kMTDropContentNotLoadedStringKey";
// Compared as one string with what BindingOf() returns, so an extra label, a missing one or
// another order of the three fails the test too.
const char kBoundToPrice[] =
    "QuorvaneFieldname=Price ItemReferenceID={PR-1} ItemReferenceDisplayName=Garden chair 2027";

// The same name fills the first two members. The item is always {PR-1}, so a frame labelled {PR-2}
// beforehand shows whether a drop really rewrote its reference.
MTFieldDrag Field(const char* name) {
    return MTFieldDrag{PMString(name), PMString(name), "{PR-1}", "Garden chair 2027"};
}

using Strings = std::vector<std::string>;

// ---------------------------------------------------------------- text fields

TEST_F(DropTest, ATextFieldOnEmptyPageAreaMakesABoundSquareFrameAtThePoint) {
    // Kept in a variable because its point is compared with the new frame's pasteboard bounds
    // below. A text field centres its frame on that point: at 112 by 112 the edges lie 56 to each
    // side of it.
    const MTDropPlace place = PlaceAt(200, 300);
    MTFieldDrop().Drop(place, Field("Price"), "Text");
    const UIDList items = ItemsOnPage();
    ASSERT_EQ(1, items.Length());
    const UIDRef frame = items.GetRef(0);
    ASSERT_TRUE(HostPageItems::IsTextFrame(frame));
    const PMRect bounds = HostGeometry::GetPasteboardBounds(frame);
    EXPECT_DOUBLE_EQ(112.0, bounds.Width());
    EXPECT_DOUBLE_EQ(112.0, bounds.Height());
    EXPECT_DOUBLE_EQ(place.point.X(), bounds.GetCenter().X());
    EXPECT_DOUBLE_EQ(place.point.Y(), bounds.GetCenter().Y());
    EXPECT_EQ(1, HostStories::GetColumnCount(frame));
    EXPECT_DOUBLE_EQ(12.0, HostStories::GetColumnGutter(frame));
    EXPECT_EQ("49.00", TextOf(frame));
    EXPECT_EQ(kBoundToPrice, BindingOf(frame));
    EXPECT_EQ(1, CountRequests("RenderItem"));
    EXPECT_EQ(Strings{}, AlertKeys());
}

// An existing text frame: bound or not, and the modifier keys.
struct ExistingFrameCase {
    const char* label;
    const char* boundField;  // "" for an unbound frame
    // Value 1 binds an unbound frame but 3 does not, so the rule compares the whole value and does
    // not test a single bit. A frame that is already bound is rebound even with 0.
    int32 modifiers;
    bool bound;  // bound to the dropped field afterwards
};

// DropTest is already a gtest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second testing::Test base.
class TextFieldOnFrame : public DropTest, public ::testing::WithParamInterface<ExistingFrameCase> {};

TEST_P(TextFieldOnFrame, GetsTheContentAndIsBoundByTheRules) {
    const ExistingFrameCase& c = GetParam();
    std::vector<std::pair<std::string, std::string>> labels;
    // The earlier reference is {PR-2} while Field() drags {PR-1}. In the rebound case "Title" and
    // {PR-2} must therefore both give way to "Price" and {PR-1}, not the field name alone.
    if (*c.boundField) labels = {{"QuorvaneFieldname", c.boundField}, {"ItemReferenceID", "{PR-2}"}};
    const UIDRef frame = MakeTextFrame(100, 100, 200, 50, "Old text", labels);
    // Must be read before the drop, as it is the expected value for the rows that get content
    // without a binding.
    const std::string before = BindingOf(frame);
    // The kind is written in lower case here and as "Text" in the other tests; both have to be
    // taken as a text field.
    MTFieldDrop().Drop(PlaceAt(150, 120, c.modifiers), Field("Price"), "text");
    EXPECT_EQ(1, ItemsOnPage().Length());
    EXPECT_EQ("49.00", TextOf(frame));
    EXPECT_EQ(c.bound ? std::string(kBoundToPrice) : before, BindingOf(frame));
}

// Each row gets the content "49.00"; what differs is the binding. Rows one and three end with the
// empty binding they began with, rows two and four with kBoundToPrice.
const ExistingFrameCase kExistingFrameCases[] = {
    {"unbound, no modifier: content only", "", 0, false},
    {"unbound, the modifier: bound", "", 1, true},
    {"unbound, the modifier with another key: content only", "", 3, false},
    {"bound to another field, no modifier: rebound", "Title", 0, true},
};
INSTANTIATE_TEST_SUITE_P(Modifiers, TextFieldOnFrame, ::testing::ValuesIn(kExistingFrameCases),
                         CaseNameOf<&ExistingFrameCase::label>());

// The point (150, 150) is the middle of the image frame, yet a text field cannot fill it. The drop
// acts as on empty area: a second item appears, and the image frame keeps its image and stays
// unlabelled.
TEST_F(DropTest, ATextFieldOnAnImageFrameMakesANewTextFrame) {
    const UIDRef image = MakeImageFrame(100, 100, 100, 100);
    MTFieldDrop().Drop(PlaceAt(150, 150), Field("Title"), "Text");
    EXPECT_EQ(2, ItemsOnPage().Length());
    EXPECT_EQ("", BindingOf(image));
    EXPECT_TRUE(HostImages::GetFrameContent(image).IsValid());
}

// A render that fails, however it fails, leaves an existing frame as it
// was and a new frame made for it goes again; the user is told, and the
// drop fails.
struct FailedRenderCase {
    const char* label;
    // What the server gives for RenderItem. It has to be scripted before the drop, which sends the
    // request.
    ScriptedAnswer answer;
};

class FailedRender : public DropTest, public ::testing::WithParamInterface<FailedRenderCase> {};

// The frame is bound to "Title", so a successful drop of "Price" would rebind it without any
// modifier. The unchanged label shows that the binding is not left behind when the content fails.
TEST_P(FailedRender, LeavesTheFrameAsItWasAndTellsTheUser) {
    const UIDRef frame = MakeTextFrame(100, 100, 200, 50, "Old text", {{"QuorvaneFieldname", "Title"}});
    server.Script("RenderItem", GetParam().answer);
    EXPECT_EQ(kFailure, MTFieldDrop().Drop(PlaceAt(150, 120), Field("Price"), "Text"));
    EXPECT_EQ("Old text", TextOf(frame));
    EXPECT_EQ("QuorvaneFieldname=Title", BindingOf(frame));
    EXPECT_EQ(Strings{kNotLoaded}, AlertKeys());
}

// Nothing lies at (300, 500), so this drop needs a new frame. The page must be empty afterwards,
// because a frame left without content would look like a successful drop.
TEST_P(FailedRender, TakesANewFrameAwayAgainAndTellsTheUser) {
    server.Script("RenderItem", GetParam().answer);
    EXPECT_EQ(kFailure, MTFieldDrop().Drop(PlaceAt(300, 500), Field("Price"), "Text"));
    EXPECT_EQ(0, ItemsOnPage().Length());
    EXPECT_EQ(Strings{kNotLoaded}, AlertKeys());
}

// Both tests above run on every row, ten runs in all. The rows fail at different stages: no usable
// answer, an answer naming a file that cannot be fetched, and a file that arrives but does not
// hold a text frame.
const FailedRenderCase kFailedRenderCases[] = {
    {"a fault", ScriptedAnswer::Fault("broken")},
    {"no answer", ScriptedAnswer::Close()},
    {"an empty answer", ScriptedAnswer::Value("")},
    {"a file the server does not have", ScriptedAnswer::Value("{base}files/none.xml")},
    {"a file that is no text frame", ScriptedAnswer::Value("{base}files/snippet.xml")},
};
INSTANTIATE_TEST_SUITE_P(Answers, FailedRender, ::testing::ValuesIn(kFailedRenderCases),
                         CaseNameOf<&FailedRenderCase::label>());

// An empty field is valid content and replaces "Old text" with nothing. This differs from the
// empty answer among the failed renders, which has to leave the old text standing.
TEST_F(DropTest, AnEmptyTextFieldEmptiesTheFrame) {
    const UIDRef frame = MakeTextFrame(100, 100, 200, 50, "Old text", {{"QuorvaneFieldname", "Title"}});
    MTFieldDrop().Drop(PlaceAt(150, 120), Field("Note"), "Text");
    EXPECT_EQ("", TextOf(frame));
}

// The kind is judged before anything is made or asked: no frame, no RenderItem request. The alert
// has its own key, so the user learns that the kind of field is the reason and not the frame.
TEST_F(DropTest, AKindThatIsNeitherTextNorImageIsRefusedWithItsReason) {
    EXPECT_EQ(kFailure, MTFieldDrop().Drop(PlaceAt(150, 120), Field("Price"), "P_Field"));
    EXPECT_EQ(0, ItemsOnPage().Length());
    EXPECT_EQ(0, CountRequests("RenderItem"));
    EXPECT_EQ(Strings{"0x149700kMTDropFieldKindStringKey"}, AlertKeys());
}

// ---------------------------------------------------------------- image fields

TEST_F(DropTest, AnImageFieldOnEmptyAreaPlacesABoundFrameAtThePoint) {
    const MTDropPlace place = PlaceAt(100, 200);
    MTFieldDrop().Drop(place, Field("Photo"), "Image");
    const UIDList items = ItemsOnPage();
    ASSERT_EQ(1, items.Length());
    const UIDRef frame = items.GetRef(0);
    EXPECT_TRUE(HostImages::GetFrameContent(frame).IsValid());
    // For an image the point becomes the top-left corner of the new frame, whereas a text field's
    // new frame is centred on it.
    EXPECT_EQ(place.point, HostGeometry::GetPasteboardBounds(frame).LeftTop());
    EXPECT_EQ("QuorvaneFieldname=Photo ItemReferenceID={PR-1} ItemReferenceDisplayName=Garden chair 2027",
              BindingOf(frame));
}

// A rendering refills a frame that exists and makes none of its own, so empty page area is a
// refusal and not a reason to create one.
TEST_F(DropTest, ARenderingOnEmptySpaceIsRefused) {
    MTRenderingDrop().Drop(PlaceAt(400, 600), "{R-1}");
    EXPECT_EQ(Strings{kRefused}, AlertKeys());
    EXPECT_EQ(0, ItemsOnPage().Length());
}

TEST_F(DropTest, AnImageThatDoesNotArrivePlacesNoNewFrame) {
    MTFieldDrop().Drop(PlaceAt(150, 150), Field("Lost photo"), "Image");
    EXPECT_EQ(0, ItemsOnPage().Length());
    EXPECT_EQ(Strings{kNotLoaded}, AlertKeys());
}

// A field that has no image clears the frame without an alert. An image that exists but cannot be
// had, as with "Lost photo", is the failure that keeps the frame and tells the user.
TEST_F(DropTest, AnImageFieldWithoutAnImageEmptiesTheFrame) {
    const UIDRef frame = MakeImageFrame(100, 100, 100, 100);
    MTFieldDrop().Drop(PlaceAt(150, 150), Field("Note"), "Image");
    EXPECT_FALSE(HostImages::GetFrameContent(frame).IsValid());
    EXPECT_EQ(Strings{}, AlertKeys());
}

// Without the modifier an unbound frame takes the image but no field name or item reference. Only
// the media ID is written, so the expected string holds that single label.
TEST_F(DropTest, AnImageFieldOnAnUnboundFrameLabelsTheMediaOnly) {
    const UIDRef frame = MakeImageFrame(100, 100, 100, 100);
    MTFieldDrop().Drop(PlaceAt(150, 150), Field("Photo"), "Image");
    EXPECT_TRUE(HostImages::GetFrameContent(frame).IsValid());
    EXPECT_EQ("QuorvaneMediaID={MD-CHAIR}", BindingOf(frame));
}

// ---------------------------------------------------------------- media images

TEST_F(DropTest, AMediaImageOnEmptyAreaIsPlacedInANewLabelledFrame) {
    MTMediaDrop().Drop(PlaceAt(100, 200), "{MD-CHAIR}");
    // Read once after the first drop and used again after the second, so the later checks look at
    // the very frame that the first drop made.
    const UIDList items = ItemsOnPage();
    ASSERT_EQ(1, items.Length());
    EXPECT_TRUE(HostImages::GetFrameContent(items.GetRef(0)).IsValid());
    EXPECT_EQ("QuorvaneMediaID={MD-CHAIR}", BindingOf(items.GetRef(0)));
    // The second drop, onto the new frame, takes the cached file.
    MTMediaDrop().Drop(PlaceAt(110, 210), "{MD-CHAIR}");
    // The second point lies 10 to the right of and below the first, inside the frame just placed.
    // A count of 1 shows that this frame was reused.
    EXPECT_EQ(1, ItemsOnPage().Length());
    EXPECT_TRUE(HostImages::GetFrameContent(items.GetRef(0)).IsValid());
    EXPECT_EQ(1, CountRequests("DownloadMediaItem"));
}

// ---------------------------------------------------------------- renderings

TEST_F(DropTest, ARenderingOnAPlainTextFrameSendsItsTextAndLabelsIt) {
    const UIDRef frame = MakeTextFrame(100, 100, 200, 50, "Old text");
    MTRenderingDrop().Drop(PlaceAt(150, 120), "{R-1}");
    EXPECT_EQ("RENDERED TEXT", TextOf(frame));
    EXPECT_EQ("RenderingID={R-1}", BindingOf(frame));
    EXPECT_EQ(1, CountRequests("RenderTextFrame"));
}

// The point (150, 320) lies in the second frame, which spans y from 300 to 350. A rendering is not
// accepted on a later frame of a thread; the refusal has a key of its own, different from
// kRefused.
TEST_F(DropTest, ARenderingOnTheSecondFrameOfAThreadIsRefused) {
    const UIDRef first = MakeTextFrame(100, 100, 100, 50, "Threaded");
    const UIDRef second = MakeTextFrame(100, 300, 100, 50, "");
    ASSERT_EQ(kSuccess, HostStories::LinkFrames(first, second));
    MTRenderingDrop().Drop(PlaceAt(150, 320), "{R-1}");
    EXPECT_EQ(Strings{"0x149700kMTRenderingAssignmentDisallowed1"}, AlertKeys());
    EXPECT_EQ("", BindingOf(second));
}

// ---------------------------------------------------------------- refused drops

// A drop that the frame refuses, or whose content does not arrive, leaves
// the frame exactly as it was: its text or image and its labels.
struct UntouchedCase {
    const char* label;
    bool imageFrame;
    const char* boundField;  // "" for an unbound frame
    bool locked;
    // A plain function pointer, so the rows' lambdas must not capture anything; all they need
    // comes in through the place.
    ErrorCode (*drop)(const MTDropPlace& place);
    const char* alert;
    // Proves that a refusal comes before the request. It is empty in the rows where the content
    // does not arrive, since there the server may well be asked.
    const char* notAsked;  // an operation the drop must not send ("" none)
    // What the drop gives: kFailure, a drop without effect; the master
    // snippet's drop gives the result of the whole drop, which its refusal
    // does not fail.
    ErrorCode result = kFailure;
};

class UntouchedFrame : public DropTest, public ::testing::WithParamInterface<UntouchedCase> {};

// Runs one drop at the middle of a single frame and compares item count, image, text and labels
// with their state before it. The result and the alert must match the row exactly.
TEST_P(UntouchedFrame, KeepsItsContentAndLabels) {
    const UntouchedCase& c = GetParam();
    std::vector<std::pair<std::string, std::string>> labels;
    if (*c.boundField) labels = {{"QuorvaneFieldname", c.boundField}};
    const UIDRef frame = c.imageFrame ? MakeImageFrame(100, 100, 100, 100, labels)
                                      : MakeTextFrame(100, 100, 100, 100, "Old text", labels);
    if (c.locked) HostAppearance::SetLockedDirect(frame, kTrue);
    // Read for text frames as well; there the comparison after the drop only has to give the same
    // value again.
    const UID image = HostImages::GetFrameContent(frame);
    const std::string binding = BindingOf(frame);
    // Modifier 1 is the value that binds an unbound frame. Passing it makes the label check
    // strict: a binding written in spite of the refusal or failure would show.
    EXPECT_EQ(c.result, c.drop(PlaceAt(150, 150, 1)));
    EXPECT_EQ(1, ItemsOnPage().Length());
    EXPECT_EQ(image, HostImages::GetFrameContent(frame));
    if (!c.imageFrame) {
        EXPECT_EQ("Old text", TextOf(frame));
    }
    EXPECT_EQ(binding, BindingOf(frame));
    EXPECT_EQ(Strings{c.alert}, AlertKeys());
    if (*c.notAsked) {
        EXPECT_EQ(0, CountRequests(c.notAsked));
    }
}

const UntouchedCase kUntouchedCases[] = {
    {"a text field onto a locked text frame", false, "", true,
     [](const MTDropPlace& p) { return MTFieldDrop().Drop(p, Field("Price"), "Text"); }, kRefused, "RenderItem"},
    {"a QR code onto an unbound frame", true, "", false,
     [](const MTDropPlace& p) {
         // The test passes modifier 1 in a const place, so this row works on a copy with 0 to try
         // the drop on an unbound frame without the modifier.
         MTDropPlace without = p;
         without.modifiers = 0;
         return MTFieldDrop().Drop(without, Field("Photo"), "QR code image");
     },
     kRefused, "GetMediaItemIDByFieldName"},
    {"an image field that does not arrive", true, "", false,
     [](const MTDropPlace& p) { return MTFieldDrop().Drop(p, Field("Lost photo"), "Image"); }, kNotLoaded, ""},
    {"a media image onto a field-bound frame", true, "Photo", false,
     [](const MTDropPlace& p) { return MTMediaDrop().Drop(p, "{MD-CHAIR}"); }, kRefused, "DownloadMediaItem"},
    {"a media image that does not arrive", true, "", false,
     [](const MTDropPlace& p) { return MTMediaDrop().Drop(p, "{MD-LOST}"); }, kNotLoaded, ""},
    {"a rendering onto an image frame", true, "", false,
     [](const MTDropPlace& p) { return MTRenderingDrop().Drop(p, "{R-1}"); }, kRefused, "RenderTextFrame"},
    {"a master snippet onto a frame", false, "", false,
     [](const MTDropPlace& p) { return MTSnippetDrop().Drop(p, "{MSN-1}", kLBPanelWidgetID, kLBTreeViewWidgetID); },
     kRefused, "BuildPublishXml", kSuccess},
};
INSTANTIATE_TEST_SUITE_P(Drops, UntouchedFrame, ::testing::ValuesIn(kUntouchedCases),
                         CaseNameOf<&UntouchedCase::label>());

// ---------------------------------------------------------------- groups

TEST_F(DropTest, AContentItemOnAGroupRepointsItsBoundFrames) {
    const UIDRef title = MakeTextFrame(100, 100, 200, 50, "Garden chair",
                                       {{"QuorvaneFieldname", "Title"}, {"ItemReferenceID", "{PR-1}"}});
    // Carries no field name. It sits in the group to show that frames without a binding are passed
    // over, keeping both text and empty labels.
    const UIDRef plain = MakeTextFrame(100, 200, 200, 50, "Plain");
    const UIDRef photo = MakeImageFrame(350, 100, 100, 100, {{"QuorvaneFieldname", "Photo"}});
    UIDList members(title);
    members.Append(plain.GetUID());
    members.Append(photo.GetUID());
    const UIDRef group(doc.GetDataBase(), HostPageItems::Group(members));
    // The point lies within the title frame, yet the answer must be the group around it; a hit on
    // a member counts as a hit on its group.
    ASSERT_TRUE(MTGroupDrop::IsGroupAt(PlaceAt(150, 120)));
    MTGroupDrop().Drop(PlaceAt(150, 120), "{PR-2}", "Parasol 2027");
    EXPECT_EQ("Parasol", TextOf(title));
    // The two names come from different places: the text "Parasol" is the rendered Title field,
    // while "Parasol 2027" in the label is the display name handed to Drop().
    EXPECT_EQ("QuorvaneFieldname=Title ItemReferenceID={PR-2} ItemReferenceDisplayName=Parasol 2027", BindingOf(title));
    EXPECT_EQ("Plain", TextOf(plain));
    EXPECT_EQ("", BindingOf(plain));
    EXPECT_TRUE(HostImages::GetFrameContent(photo).IsValid());
    // This frame had only a field name and no item reference. The drop must add both reference
    // labels and not just update those already there.
    EXPECT_EQ("QuorvaneFieldname=Photo ItemReferenceID={PR-2} ItemReferenceDisplayName=Parasol 2027", BindingOf(photo));
    EXPECT_TRUE(HostPageItems::IsGroup(group));
}

TEST_F(DropTest, AGroupsFrameWhoseContentDoesNotArriveStaysAsItWas) {
    const UIDRef lost = MakeImageFrame(100, 100, 100, 100, {{"QuorvaneFieldname", "Lost photo"}});
    const UIDRef title = MakeTextFrame(250, 100, 200, 50, "Garden chair", {{"QuorvaneFieldname", "Title"}});
    const UIDRef later = MakeTextFrame(250, 300, 200, 50, "", {{"QuorvaneFieldname", "Title"}});
    // Both text frames are bound to "Title" but share one story after this, so rendering each of
    // them would ask the server twice for the same text.
    ASSERT_EQ(kSuccess, HostStories::LinkFrames(title, later));
    UIDList members(lost);
    members.Append(title.GetUID());
    members.Append(later.GetUID());
    HostPageItems::Group(members);
    const UID image = HostImages::GetFrameContent(lost);
    server.Script("RenderItem", ScriptedAnswer::Fault("broken"));
    // No frame followed: the drop fails and names both frames.
    EXPECT_EQ(kFailure, MTGroupDrop().Drop(PlaceAt(150, 150), "{PR-2}", "Parasol 2027"));
    // One alert stands for the whole group, however many of its frames did not follow.
    EXPECT_EQ(1u, AlertKeys().size());
    EXPECT_EQ(image, HostImages::GetFrameContent(lost));
    EXPECT_EQ("QuorvaneFieldname=Lost photo", BindingOf(lost));
    EXPECT_EQ("QuorvaneFieldname=Title", BindingOf(title));
    // Only the first frame of the thread is rendered.
    EXPECT_EQ(1, CountRequests("RenderItem"));
    EXPECT_EQ("QuorvaneFieldname=Title", BindingOf(later));
}

// The frame is bound to a field, but that alone does not make it a target for a content item;
// without a group around it the answer is no.
TEST_F(DropTest, ASingleFrameIsNoGroup) {
    MakeTextFrame(100, 100, 200, 50, "Alone", {{"QuorvaneFieldname", "Title"}});
    EXPECT_FALSE(MTGroupDrop::IsGroupAt(PlaceAt(150, 120)));
}

// ---------------------------------------------------------------- master snippets

TEST_F(DropTest, AMasterSnippetPlacesAnUnlinkedCopyAtThePointAndLeavesEarlierCopies) {
    // Stands for a copy placed before, with a QuorvaneID label. The drop must neither move it nor
    // strip that label, although the copy it places itself ends up without any.
    const UIDRef earlier = MakeTextFrame(400, 700, 100, 40, "Earlier", {{"QuorvaneID", "{SF-1}"}});
    const PMRect earlierBounds = HostGeometry::GetPasteboardBounds(earlier);
    const MTDropPlace place = PlaceAt(300, 300);
    EXPECT_EQ(kSuccess, MTSnippetDrop().Drop(place, "{MSN-1}", kLBPanelWidgetID, kLBTreeViewWidgetID));
    EXPECT_EQ("QuorvaneID={SF-1}", BindingOf(earlier));
    EXPECT_EQ(earlierBounds, HostGeometry::GetPasteboardBounds(earlier));
    const UIDList items = ItemsOnPage();
    // The earlier frame and the two items of the snippet.
    ASSERT_EQ(3, items.Length());
    PMRect placed;
    // The first box is taken as it is. Without the flag the default-constructed rectangle would
    // enter the union and could shift the corner that is checked below.
    bool first = true;
    for (int32 i = 0; i < items.Length(); ++i) {
        if (items[i] == earlier.GetUID()) continue;
        EXPECT_EQ("", BindingOf(items.GetRef(i)));
        const PMRect b = HostGeometry::GetPasteboardBounds(items.GetRef(i));
        placed = first ? b : placed.Union(b);
        first = false;
    }
    // The point is the corner of the items' joint bounds, so neither item needs to begin there by
    // itself. The small tolerance allows for rounding when they are moved.
    EXPECT_NEAR(place.point.X(), placed.Left(), 1e-9);
    EXPECT_NEAR(place.point.Y(), placed.Top(), 1e-9);
}

// ---------------------------------------------------------------- media names in the cache

// A media ID that no cache file may carry finds no other item's cached
// image: the look-up follows the names the downloads write.
TEST_F(DropTest, AMediaIDWithASlashNeverTakesTheCachedImageOfAnotherItem) {
    // The look-up expects the image below the cache, in a folder for the server's host and then
    // ImageViewer, so the file is planted there.
    const std::string folder = cache.Path() + "/" + kServerHost + "/ImageViewer";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::string(ZX_DROPS_FIXTURE_DIR) + "/files/chair.png", folder + "/a_b.png");
    ASSERT_TRUE(MTTransfer::RecordAsKept(IDFile(folder + "/a_b.png")));
    // Were the slash turned into an underscore for the look-up, "a/b" would lead to a_b.png and
    // the drop would place another item's image. It has to fail instead.
    EXPECT_EQ(kFailure, MTMediaDrop().Drop(PlaceAt(100, 200), "a/b"));
    EXPECT_EQ(0, ItemsOnPage().Length());
    EXPECT_EQ(Strings{kNotLoaded}, AlertKeys());
    // The item whose name the file carries finds it, without the server.
    ClearAlerts();
    EXPECT_EQ(kSuccess, MTMediaDrop().Drop(PlaceAt(100, 200), "a_b"));
    EXPECT_EQ(1, ItemsOnPage().Length());
    EXPECT_EQ(0, CountRequests("DownloadMediaItem"));
}

// ---------------------------------------------------------------- a drag without its payload

// A controller whose drag internalises into a handler that carries no
// payload (the host's page-item handler), with the pointer on the page.
class PayloadlessController : public IDragDropController {
public:
    // The real controller is held as a bare pointer without a reference of its own, so the caller
    // must keep it alive for as long as this object is used.
    PayloadlessController(IDragDropController* real, const PMPoint& global) : fReal(real), fGlobal(global) {}
    IPMUnknown* QueryInterface(PMIID) const override { return nil; }
    // The object lives on the test's stack. Counting does nothing, so that a helper's Release()
    // can never delete it.
    void AddRef() const override {}
    void Release() const override {}
    IDataExchangeHandler* QueryHandler(PMFlavor flavor) const override { return fReal->QueryHandler(flavor); }
    void SetSourceHandler(IDataExchangeHandler*) override {}
    IDataExchangeHandler* QuerySourceHandler() const override { return nil; }
    bool16 AddDragItem(uint32) override { return kFalse; }
    bool16 PromiseFlavor(uint32, PMFlavor, PMFlavorFlags) override { return kFalse; }
    int32 CountDragItems() const override { return 1; }
    const DataObjectIterator::Items& GetDragItems() const override { return fItems; }
    // Reports success so that the helper goes on to ask for the target handler, which is where the
    // payload turns out to be absent.
    ErrorCode InternalizeDrag(PMFlavor, PMFlavor) override { return kSuccess; }
    IDataExchangeHandler* QueryTargetHandler() const override { return fReal->QueryHandler(kPageItemFlavor); }
    PMPoint GetDragMouseLocation() const override { return fGlobal; }

private:
    IDragDropController* fReal;
    PMPoint fGlobal;
    DataObjectIterator::Items fItems;
};

struct PayloadlessCase {
    const char* label;
    ClassID helper;
    // Expected both as the helper's return value and as the global error code after the call.
    ErrorCode result;
    const char* alert;  // "" for none
};

class PayloadlessDrop : public DropTest, public ::testing::WithParamInterface<PayloadlessCase> {};

TEST_P(PayloadlessDrop, EndsAsTheHelperSays) {
    const PayloadlessCase& c = GetParam();
    InterfacePtr<IDragDropController> real(HostDragDrop::QueryController());
    ASSERT_TRUE(real);
    // Wraps the real controller, which the InterfacePtr above holds until the end of the test.
    PayloadlessController controller(real.get(), PMPoint(300, 400));
    InterfacePtr<IDragDropTarget> target(HostLayoutGeometry::GetFrontLayout(), UseDefaultIID());
    InterfacePtr<IDragDropTargetFlavorHelper> helper(static_cast<IDragDropTargetFlavorHelper*>(
        ObjectModel::Get().CreateInstance(c.helper, IID_IDRAGDROPTARGETFLAVORHELPER)));
    ASSERT_TRUE(target && helper);
    // The global error code outlives single calls. Clearing it here makes the check after the drop
    // speak for this drop alone.
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    EXPECT_EQ(c.result, helper->ProcessDragDropCommand(target, &controller, DragDrop::kDropCommand));
    EXPECT_EQ(c.result, ErrorUtils::PMGetGlobalErrorCode());
    EXPECT_EQ(*c.alert ? Strings{c.alert} : Strings{}, AlertKeys());
    EXPECT_EQ(0, ItemsOnPage().Length());
    // Matters most for the master snippet: it ends with kSuccess and no alert, so only the empty
    // page and the absent request show that nothing was attempted.
    EXPECT_EQ(0, CountRequests("BuildPublishXml"));
}

// The same absent payload ends in two ways: the snippet's helper treats it as nothing to do, while
// the field's and the media image's helpers set an error and show the refusal.
const PayloadlessCase kPayloadlessCases[] = {
    {"a master snippet places nothing without an error", kMTProjectFlavorHelperBoss, kSuccess, ""},
    {"a field fails the road", kCBFieldFlavorHelperBoss, kFailure, kRefused},
    {"a media image fails the road", kIVCustomFlavorHelperBoss, kFailure, kRefused},
};
INSTANTIATE_TEST_SUITE_P(Drops, PayloadlessDrop, ::testing::ValuesIn(kPayloadlessCases),
                         CaseNameOf<&PayloadlessCase::label>());

}  // namespace
