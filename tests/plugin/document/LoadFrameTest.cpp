// Loading server frames into the front document against the stand-in
// server: each frame template lands on the current page with its labels,
// geometry and content, replacing the frame that showed the item; a
// download that fails leaves the layout as it was and tells the user; a
// reload joins the old frame's group while it is still a group. Also the
// kinds, groups and threads the page-item objects read, and the static
// text item a frame keeps on the server.
#include "CaseName.h"
#include "DocumentModel.h"
#include "DocumentTestSupport.h"
#include "FrameServerFixture.h"
#include "IMTFacade.h"
#include "ISession.h"
#include "LayoutContext.h"
#include "MTConnectionSettings.h"
#include "MTDocumentContext.h"
#include "MTGeneralFunctions.h"
#include "MTObject.h"
#include "PageItems.h"
#include "RecordedAlerts.h"
#include "ScriptLabels.h"
#include "Spreads.h"
#include "Stories.h"
#include "TQuorvane.h"
#include "TestSupport.h"
#include "TextModel.h"
#include "ZantrixServer.h"

namespace {

// Points per millimetre, about 2.835, from 72 points and 25.4 mm to the inch.
constexpr double kMM = 72.0 / 25.4;
const char kNotLoaded[] = "0x149700kFrameNotLoadedStringKey";

// Each test gets its own host, server, logged-in client and empty front document. Tests go through
// Load, which loads an item and hands back its frame, and then read the layout, the alerts and the
// document's XML structure.
class LoadFrameTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the two folders, declared first, outlive the host
    // and the server that use them.
    TempDir cache;
    TempDir fixture;
    // Held by pointer so that the host starts inside SetUp and ends at a chosen point in TearDown.
    std::unique_ptr<ScopedHost> host;
    ZantrixServer server;
    UIDRef doc;

    void SetUp() override {
        // Two seconds bounds the wait for a server that does not answer. The timeouts are set
        // before the client is created.
        MTConnectionSettings::SetConnectTimeoutMs(2000);
        MTConnectionSettings::SetReceiveTimeoutMs(2000);
        host = std::make_unique<ScopedHost>(cache.Path());
        ASSERT_TRUE(host->Started()) << host->Error();
        // The server has to run before the client is made, because its base URL is one of the
        // client's arguments.
        ASSERT_TRUE(StartFrameServer(fixture, &server));
        TQuorvane* client = TQuorvane::GetInstance(PMString("demo"), 0, PMString(server.BaseURL().c_str()),
                                                   PMString(cache.File("Projects").c_str()), PMString("server.test"));
        ASSERT_TRUE(client->LogIn(PMString("zantrix-demo")));
        // The stored settings repeat the user, URL, project folder and server host the client was
        // created with, so code that reads the settings and code that uses the client agree on one
        // connection.
        SetKey("Username", "demo");
        SetKey("URL", server.BaseURL());
        SetKey("ProjectFolder", cache.File("Projects"));
        SetKey("ServerHost", "server.test");
        SetKey("LanguageIndex", "0");
        doc = HostLayout::NewDocument();
        ASSERT_TRUE(HostDocuments::IsDocument(doc));
        // Done last, so that an alert raised during the preparation is not counted by a test.
        HostAlerts::ClearRecords();
    }
    // Documents are closed while the host still exists, and the host goes last. GoogleTest also
    // runs this after a fatal failure in SetUp, so a step can meet a host or server that did not
    // start.
    void TearDown() override {
        HostDocuments::CloseAll();
        server.Stop();
        TQuorvane::ReleaseInstance();
        host.reset();
    }
    // Goes through the facade. The assertion makes this helper return void, and a failure in it
    // ends the helper, not its caller.
    void SetKey(const char* key, const std::string& value) {
        InterfacePtr<IMTFacade> facade(UtilsBoss::QueryUtils<IMTFacade>());
        ASSERT_TRUE(facade);
        facade->SetKeyValuePair(PMString(key), PMString(value.c_str()));
    }
    // Finds frames by their server ID label, so it sees any item that carries the ID, including
    // copies labelled by hand.
    UIDList Showing(const char* item) {
        return HostLayout::FindItemsByLabels({{PMString("QuorvaneID"), PMString(item)}});
    }
    // Gives a frame only when exactly one shows the item. None, or two after a load that failed to
    // remove the old one, both give the null reference, which callers catch with ExistsInDB.
    UIDRef Load(const char* item) {
        MTObject().LoadFrame(doc, PMString(item));
        const UIDList showing = Showing(item);
        return showing.Length() == 1 ? showing.GetRef(0) : UIDRef::gNull;
    }
    // Elements below the root of the document's structure (-1 without a
    // root): a load's temporary import element is gone again when none.
    int32 RootChildren() const {
        InterfacePtr<IIDXMLElement> root(HostXML::GetRootElement(doc).Instantiate());
        return root ? root->GetChildCount() : -1;
    }
    // Counts just this one message, so other alerts do not disturb the expected numbers.
    int NotLoadedAlerts() const {
        int count = 0;
        for (const AlertRecord& r : HostAlerts::GetRecords()) count += r.message == PMString(kNotLoaded) ? 1 : 0;
        return count;
    }
    // The item's centre from the current page's top-left, millimetres.
    PMPoint CentreMM(const UIDRef& item) const {
        // Measured from the current page and not from the item's own, so the page holding the item
        // has to be the one shown.
        const UIDRef page(doc.GetDataBase(), HostPages::GetCurrentPage(doc));
        const PMRect p = HostPages::GetPageBoundsInPasteboard(page);
        const PMPoint c = HostGeometry::GetCenter(item);
        // A centre about 297.64 points right of the page's left edge gives 297.64 / 2.8346, or 105
        // mm, the value expected for the text frame.
        return PMPoint((c.X() - p.Left()) / kMM, (c.Y() - p.Top()) / kMM);
    }
};

// ---------------------------------------------------------------- per template

struct FrameCase {
    const char* label;
    const char* item;
    const char* kind;  // MTObject::GetObjectType of the new frame
    double x, y;       // its centre on the page, mm (x < 0: not checked)
};

const FrameCase kFrames[] = {
    {"text frame", "{F-TITLE}", "P_TextFrame", 105, 40},
    {"image frame", "{F-LEAF}", "P_ImageFrame", 60, 100},
    {"rectangle", "{F-BOX}", "P_Rectangle", 40, 200},
    {"ellipse", "{F-DOT}", "P_Ellipse", 120, 200},
    {"line", "{F-RULE}", "P_Line", 105, 250},
    {"polygon", "{F-STAR}", "P_Polygon", 160, 150},
    {"path", "{F-WAVE}", "P_Path", -1, -1},
};

class LoadEachTemplateTest : public LoadFrameTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(LoadEachTemplateTest, LandsOnTheCurrentPageLabelledWhereTheServerPutsIt) {
    const FrameCase& c = GetParam();
    // The load targets the current page, so the page is chosen explicitly before it.
    ASSERT_EQ(kSuccess, HostLayout::ShowPage(0));
    const UIDRef frame = Load(c.item);
    ASSERT_TRUE(frame.ExistsInDB()) << c.item;
    EXPECT_EQ(PMString(c.kind), MTObject().GetObjectType(frame));
    EXPECT_EQ(HostPages::GetCurrentPage(doc), HostPages::GetOwnerPage(frame));
    // The wave path has x = -1 and skips the position check; its kind and page are still checked.
    if (c.x >= 0) {
        // A hundredth of a millimetre leaves room for the rounding between millimetres and points.
        EXPECT_NEAR(c.x, CentreMM(frame).X(), 0.01);
        EXPECT_NEAR(c.y, CentreMM(frame).Y(), 0.01);
    }
    EXPECT_EQ(0, NotLoadedAlerts());
    EXPECT_EQ(0, RootChildren()) << "the temporary import element is gone again";
}

INSTANTIATE_TEST_SUITE_P(Templates, LoadEachTemplateTest, ::testing::ValuesIn(kFrames),
                         CaseNameOf<&FrameCase::label>());

TEST_F(LoadFrameTest, ATextFrameBringsItsTextAndItsFieldLabel) {
    const UIDRef frame = Load("{F-TITLE}");
    ASSERT_TRUE(frame.ExistsInDB());
    EXPECT_EQ(PMString("Title"), HostLabels::GetLabel(frame, PMString("QuorvaneFieldname")));
    const UIDRef story(doc.GetDataBase(), HostStories::GetStory(frame));
    // The whole story is read, so the expected text ends with the paragraph's carriage return.
    EXPECT_EQ("Spring catalogue 2027\r", HostText::GetText(story, 0, HostText::GetLength(story)).GetUTF8String());
}

TEST_F(LoadFrameTest, AnImageFrameHoldsTheDownloadedPicture) {
    const UIDRef frame = Load("{F-LEAF}");
    ASSERT_TRUE(frame.ExistsInDB());
    // The frame's single child is the placed picture. This is fatal because without it the media
    // label would say nothing about what was loaded.
    ASSERT_EQ(1, HostPageItems::CountChildren(frame));
    EXPECT_EQ(PMString("{MD-LEAF}"), HostLabels::GetLabel(frame, PMString("QuorvaneMediaID")));
}

TEST_F(LoadFrameTest, ALoadOnAnotherPageReplacesTheFrameThere) {
    UIDRef spread(doc.GetDataBase(), HostSpreads::GetNthSpread(doc, 0));
    // Adds the second page that ShowPage(1) turns to; page indexes start at 0.
    ASSERT_FALSE(HostPages::CreatePages(spread, -1, 1).IsEmpty());
    const UIDRef first = Load("{F-BOX}");
    ASSERT_TRUE(first.ExistsInDB());
    ASSERT_EQ(kSuccess, HostLayout::ShowPage(1));
    const UIDRef second = Load("{F-BOX}");
    ASSERT_TRUE(second.ExistsInDB());
    // The old frame is gone although it stood on another page: replacing goes by the item's ID
    // across the document, not by the current page.
    EXPECT_FALSE(first.ExistsInDB());
    EXPECT_EQ(HostPages::GetNthPage(doc, 1), HostPages::GetOwnerPage(second));
}

// ---------------------------------------------------------------- failures

struct FailureCase {
    const char* label;
    const char* item;
    // Names the server request to disturb: "GET" for the file download, "BuildPublishXml" for the
    // step that composes the frame.
    const char* operation;  // scripted to fail ("" none)
    ScriptedAnswer answer;
    int times = 1;  // how many requests in a row get it
};

// A request that a kept connection loses before any answer is sent once
// more on a new connection, as HTTP clients do: a cut download fails only
// when the second try is cut too.
const FailureCase kFailures[] = {
    {"the download fails", "{F-BOX}", "GET", ScriptedAnswer::Fault("disk full")},
    {"the download is cut", "{F-BOX}", "GET", ScriptedAnswer::Close(), 2},
    {"the server composes nothing", "{F-BOX}", "BuildPublishXml", ScriptedAnswer::Value("")},
    {"the server faults", "{F-BOX}", "BuildPublishXml", ScriptedAnswer::Fault("busy")},
};

class FailedLoadTest : public LoadFrameTest, public ::testing::WithParamInterface<FailureCase> {};

// Loads the item once normally, so there is an old frame to protect, then scripts the failure and
// loads again. The second load must fail before it touches the layout.
TEST_P(FailedLoadTest, LeavesTheOldFrameAndTellsTheUser) {
    const FailureCase& c = GetParam();
    const UIDRef old = Load(c.item);
    ASSERT_TRUE(old.ExistsInDB());
    const PMRect bounds = HostGeometry::GetPasteboardBounds(old);
    // The selection is emptied so that anything the failing load selects shows up below.
    HostLayout::DeselectAll();
    // Each call scripts one answer. The cut download needs two, because the first cut is followed
    // by a second try that would otherwise succeed.
    for (int i = 0; i < c.times; ++i) server.Script(c.operation, c.answer);
    HostAlerts::ClearRecords();
    // LoadFrame is called directly, since the old frame is still there and Load would return it as
    // if the load had worked.
    MTObject().LoadFrame(doc, PMString(c.item));
    EXPECT_TRUE(old.ExistsInDB());
    EXPECT_EQ(1, Showing(c.item).Length());
    // The frame must not have moved at all, so the rectangles are compared exactly, without a
    // tolerance.
    EXPECT_TRUE(bounds == HostGeometry::GetPasteboardBounds(old));
    EXPECT_TRUE(HostLayout::GetSelectedItems().IsEmpty()) << "not even the selection changes";
    // One alert for one failed load, even when two requests were cut.
    EXPECT_EQ(1, NotLoadedAlerts());
}

INSTANTIATE_TEST_SUITE_P(Failures, FailedLoadTest, ::testing::ValuesIn(kFailures), CaseNameOf<&FailureCase::label>());

TEST_F(LoadFrameTest, AnItemWhoseFileTheServerLacksChangesNothing) {
    // There is no old frame here, so a failed first load must leave no frame with this ID behind
    // and still raise one alert.
    MTObject().LoadFrame(doc, PMString("{F-GONE}"));
    EXPECT_EQ(0, Showing("{F-GONE}").Length());
    EXPECT_EQ(1, NotLoadedAlerts());
}

// ---------------------------------------------------------------- groups

TEST_F(LoadFrameTest, AReloadJoinsTheOldFramesOutermostGroup) {
    // Builds two levels: box and dot form the inner group, and that group with rule forms the
    // outer one.
    const UIDRef box = Load("{F-BOX}");
    const UIDRef dot = Load("{F-DOT}");
    const UIDRef rule = Load("{F-RULE}");
    UIDList inner(box);
    inner.Append(dot.GetUID());
    const UIDRef innerGroup(doc.GetDataBase(), HostPageItems::Group(inner));
    UIDList outer(innerGroup);
    outer.Append(rule.GetUID());
    const UIDRef outerGroup(doc.GetDataBase(), HostPageItems::Group(outer));
    ASSERT_TRUE(outerGroup.ExistsInDB());
    // The box's direct parent is the inner group, yet the answer is the outer group's UID, written
    // as a number in text form.
    EXPECT_EQ(PMString::AsNumber(static_cast<int32>(outerGroup.GetUID().Get())), MTObject().GetRootGroupID(box));

    const UIDRef reloaded = Load("{F-BOX}");
    ASSERT_TRUE(reloaded.ExistsInDB());
    EXPECT_FALSE(box.ExistsInDB());
    // The new frame and the old outermost group make one new group.
    const UIDRef parent(doc.GetDataBase(), HostPageItems::GetParent(reloaded));
    ASSERT_TRUE(HostPageItems::IsGroup(parent));
    // The dot lies in a group below this one, so finding it here also needs GetGroupItems to
    // descend into nested groups.
    const UIDList members = MTGeneralFunctions().GetGroupItems(parent);
    EXPECT_TRUE(members.Contains(dot.GetUID()));
    EXPECT_TRUE(members.Contains(rule.GetUID()));
    EXPECT_TRUE(members.Contains(reloaded.GetUID()));
}

TEST_F(LoadFrameTest, AGroupThatIsGoneIsNotRegrouped) {
    // The old frame is the last member of its group: the group goes with
    // it, and the remembered group ID names nothing (or, later, another
    // item) when the new frame would join it.
    const UIDRef box = Load("{F-BOX}");
    const UIDRef dot = Load("{F-DOT}");
    UIDList both(box);
    both.Append(dot.GetUID());
    const UIDRef group(doc.GetDataBase(), HostPageItems::Group(both));
    ASSERT_TRUE(group.ExistsInDB());
    // A group survives with a single member, which sets up the case: the reload's deletion of the
    // box then removes the group too.
    ASSERT_EQ(kSuccess, HostPageItems::Delete(UIDList(dot)));
    ASSERT_TRUE(group.ExistsInDB()) << "the frame still holds it";
    const UIDRef reloaded = Load("{F-BOX}");
    ASSERT_TRUE(reloaded.ExistsInDB());
    EXPECT_FALSE(group.ExistsInDB());
    // The new frame stands alone, without a group made just for it.
    EXPECT_FALSE(HostPageItems::IsGroup(UIDRef(doc.GetDataBase(), HostPageItems::GetParent(reloaded))));
    // A group that no longer exists is not a failed load, so the user is told nothing.
    EXPECT_EQ(0, NotLoadedAlerts());
}

// ---------------------------------------------------------------- kinds, groups, threads

TEST_F(LoadFrameTest, KindsGroupsAndThreadsOfPageItems) {
    MTObject object;
    const UIDRef page(doc.GetDataBase(), HostPages::GetNthPage(doc, 0));
    const UIDRef a(doc.GetDataBase(), HostPageItems::CreateTextFrame(page, PMRect(0, 0, 100, 100)));
    const UIDRef b(doc.GetDataBase(), HostPageItems::CreateTextFrame(page, PMRect(0, 200, 100, 300)));
    const UIDRef c(doc.GetDataBase(), HostPageItems::CreateTextFrame(page, PMRect(0, 400, 100, 500)));
    // Links the frames into one thread, a to b to c. Asking from c must walk back over b to a, and
    // asking from a must stop at once.
    ASSERT_EQ(kSuccess, HostStories::LinkFrames(a, b));
    ASSERT_EQ(kSuccess, HostStories::LinkFrames(b, c));
    EXPECT_EQ(a, object.GetFirstFrame(c));
    EXPECT_EQ(a, object.GetFirstFrame(a));
    const UIDRef single(doc.GetDataBase(), HostPageItems::CreateTextFrame(page, PMRect(200, 0, 300, 100)));
    // An unthreaded text frame counts as a thread of one and is its own first frame.
    EXPECT_EQ(single, object.GetFirstFrame(single));
    const UIDRef graphic(doc.GetDataBase(),
                         HostPageItems::CreateRectangle(page, PMRect(200, 200, 300, 300), kContentGraphic));
    // A graphic frame holds no text and so has no first frame. The null reference tells this apart
    // from a thread of one.
    EXPECT_EQ(UIDRef::gNull, object.GetFirstFrame(graphic));
    EXPECT_EQ(PMString("P_EmptyImageFrame"), object.GetObjectType(graphic));
    // A null reference is accepted and has no kind; the result is an empty string.
    EXPECT_EQ(PMString(""), object.GetObjectType(UIDRef::gNull));
    // Outside any group the answer is empty and not the item's own ID.
    EXPECT_EQ(PMString(""), object.GetRootGroupID(single));
    UIDList two(single);
    two.Append(graphic.GetUID());
    const UIDRef group(doc.GetDataBase(), HostPageItems::Group(two));
    // Asked about an outermost group itself, the method returns that group's own ID.
    EXPECT_EQ(PMString::AsNumber(static_cast<int32>(group.GetUID().Get())), object.GetRootGroupID(group));
    // A group exists but has none of the kinds, so an empty kind does not mean that the item is
    // missing.
    EXPECT_EQ(PMString(""), object.GetObjectType(group));

    object.SetQuorvaneIDs(single, PMString("{S}"));
    EXPECT_EQ(PMString("{S}"), HostLabels::GetLabel(single, PMString("QuorvaneID")));
    // An empty ID is written like any other value and so clears the label.
    object.SetQuorvaneIDs(single, PMString());
    EXPECT_EQ(PMString(""), HostLabels::GetLabel(single, PMString("QuorvaneID")));
}

TEST_F(LoadFrameTest, DeletingTheFramesOfAnItemTakesEveryOne) {
    const UIDRef box = Load("{F-BOX}");
    ASSERT_TRUE(box.ExistsInDB());
    const UIDRef copy(doc.GetDataBase(), HostPageItems::Duplicate(box, 20, 20));
    // Two frames must show the same item, so the copy's ID is written here and does not depend on
    // what duplicating does to the label.
    HostLabels::SetLabel(copy, PMString("QuorvaneID"), PMString("{F-BOX}"));
    const UIDRef dot = Load("{F-DOT}");
    MTObject().DeleteFrameOfItem(PMString("{F-BOX}"));
    EXPECT_FALSE(box.ExistsInDB());
    EXPECT_FALSE(copy.ExistsInDB());
    // The dot carries another ID and must stay, so the deletion is limited to the item asked for.
    EXPECT_TRUE(dot.ExistsInDB());
}

// ---------------------------------------------------------------- content

TEST_F(LoadFrameTest, ContentOfATextFrameIsReplacedOnlyByTextFrameXml) {
    const UIDRef title = Load("{F-TITLE}");
    ASSERT_TRUE(title.ExistsInDB());
    // The files are read straight from the fixture's folder, so this test reaches the content
    // check without another download.
    const IDFile textXml(fixture.Path() + "/files/frame-title.xml");
    const IDFile boxXml(fixture.Path() + "/files/frame-box.xml");
    const UIDRef box = Load("{F-BOX}");
    MTObject object;
    // Valid needs both sides to fit: a text frame as the target and text frame XML as the file.
    // The two checks below each break one side.
    EXPECT_TRUE(object.IsContentValid(title, textXml));
    EXPECT_FALSE(object.IsContentValid(title, boxXml));
    EXPECT_FALSE(object.IsContentValid(box, textXml));
    const UIDRef story(doc.GetDataBase(), HostStories::GetStory(title));
    // The story is changed first, because the file's text equals what the frame already shows and
    // a reload could not be seen otherwise.
    ASSERT_EQ(kSuccess, HostText::InsertText(story, 0, WideString("Old ")));
    EXPECT_FALSE(object.LoadFrameContent(doc, title, boxXml));
    // The refused file leaves the story as it was, with "Old " still in front.
    EXPECT_EQ("Old Spring catalogue 2027\r", HostText::GetText(story, 0, HostText::GetLength(story)).GetUTF8String());
    EXPECT_TRUE(object.LoadFrameContent(doc, title, textXml));
    // The new content replaces the whole story. Were it added to the old text, "Old " would still
    // be there.
    EXPECT_EQ("Spring catalogue 2027\r", HostText::GetText(story, 0, HostText::GetLength(story)).GetUTF8String());
    EXPECT_EQ(0, RootChildren());
}

// A content load imports the file once, checking it on that import, yet
// hands out the element IDs (saved with the document) as a check on an
// import of its own and the load after it do: the check's IDs, and as many
// again when the content is set.
struct ContentCase {
    const char* label;
    const char* frame;  // the item whose frame is loaded into
    const char* file;   // below the fixture's folder; written when text is given
    // A null pointer and an empty string differ: with null nothing is written, so "missing.xml"
    // does not exist, while "" creates "empty.xml" with no bytes.
    const char* text;
    // The answer expected from both the check and the load, which must agree on every file.
    bool valid;
};

const ContentCase kContentCases[] = {
    {"text frame xml into a text frame", "{F-TITLE}", "files/frame-title.xml", nullptr, true},
    {"nested text frame xml", "{F-TITLE}", "nested.xml",
     "<TextFrame X=\"1\"><P><Run>New <B>text</B></Run></P><P>two</P></TextFrame>", true},
    {"box xml into a text frame", "{F-TITLE}", "files/frame-box.xml", nullptr, false},
    {"text frame xml into a box", "{F-BOX}", "files/frame-title.xml", nullptr, false},
    {"malformed xml", "{F-TITLE}", "bad.xml", "<TextFrame><P>a</TextFrame>", false},
    {"bad UTF-8 deep in the file", "{F-TITLE}", "utf8.xml", "<TextFrame><P>a</P><P>\xC3\x28</P></TextFrame>", false},
    {"missing file", "{F-TITLE}", "missing.xml", nullptr, false},
    {"empty file", "{F-TITLE}", "empty.xml", "", false},
};

// The ID the document's structure gives its next element (taking it).
uint32 TakeNextID(const UIDRef& document) {
    // Adds a child, notes its ID and removes it again. IDs are not handed out twice, so each call
    // uses one up, and the number taken between two calls is their difference minus one.
    InterfacePtr<IIDXMLElement> root(HostXML::GetRootElement(document).Instantiate());
    // Without a root element there is nothing to probe, and 0 is returned.
    if (!root) return 0;
    const XMLReference probe = root->AddChild(WideString("probe"));
    // The probe must go, or the later check that the root has no children would fail. Its
    // reference still holds the ID afterwards.
    root->RemoveChild(probe);
    return probe.GetID();
}

class LoadFrameContentTest : public LoadFrameTest, public ::testing::WithParamInterface<ContentCase> {};

// With a start of 10, a check that takes 2 IDs uses 11 and 12, so the next probe gives 13 and
// check is 13 - 10 - 1 = 2. A valid load then takes 4, from 14 to 17, and the probe gives 18: 18 -
// 13 - 1 = 4, twice the check.
TEST_P(LoadFrameContentTest, TakesTheElementIDsOfACheckAndALoad) {
    const ContentCase& c = GetParam();
    const UIDRef frame = Load(c.frame);
    ASSERT_TRUE(frame.ExistsInDB());
    const std::string path = fixture.Path() + "/" + c.file;
    if (c.text) {
        ASSERT_TRUE(WriteFileText(path, c.text));
    }
    const IDFile file(path);
    MTObject object;
    // Taken after the first load and just before the check, so the IDs that load used are left out
    // of the count.
    const uint32 start = TakeNextID(doc);
    // Comparing with kFalse turns the host's boolean into a C++ bool, so that both sides of the
    // comparison have the same type.
    EXPECT_EQ(c.valid, object.IsContentValid(frame, file) != kFalse);
    const uint32 checked = TakeNextID(doc);
    EXPECT_EQ(c.valid, object.LoadFrameContent(doc, frame, file) != kFalse);
    const uint32 loaded = TakeNextID(doc);
    const uint32 check = checked - start - 1;
    // A refused file stops after its check, so the load takes as many IDs as the check alone; an
    // accepted file takes the same number again when the content is set.
    EXPECT_EQ(c.valid ? 2 * check : check, loaded - checked - 1);
    // Guards against a count of 0, with which the comparison above would pass trivially. A valid
    // file gives at least the temporary element and one element of its own, a refused one at least
    // the temporary element.
    EXPECT_GE(check, c.valid ? 2u : 1u) << "the temporary element (and the file's elements)";
    EXPECT_EQ(0, RootChildren());
}

INSTANTIATE_TEST_SUITE_P(Files, LoadFrameContentTest, ::testing::ValuesIn(kContentCases),
                         CaseNameOf<&ContentCase::label>());

TEST_F(LoadFrameTest, ContentForADocumentBehindTheFrontOneIsCheckedInTheFrontOne) {
    const UIDRef title = Load("{F-TITLE}");
    ASSERT_TRUE(title.ExistsInDB());
    // The new document comes to the front and leaves doc behind it, which the assertion on the
    // front document confirms before anything is counted.
    const UIDRef front = HostLayout::NewDocument();
    ASSERT_TRUE(HostDocuments::IsDocument(front));
    ASSERT_EQ(front, MTDocumentContext::GetFrontDocument());
    const IDFile textXml(fixture.Path() + "/files/frame-title.xml");
    // Each document numbers its elements separately, so both need a starting probe.
    const uint32 frontStart = TakeNextID(front), start = TakeNextID(doc);
    EXPECT_TRUE(MTObject().LoadFrameContent(doc, title, textXml));
    const uint32 check = TakeNextID(front) - frontStart - 1;
    EXPECT_GE(check, 2u);
    // In one document a valid load takes twice the check's IDs. Here the two halves part: if the
    // check takes 2, the front document loses 2 and doc loses 2, not 4.
    EXPECT_EQ(check, TakeNextID(doc) - start - 1) << "the load's own import only";
    const UIDRef story(doc.GetDataBase(), HostStories::GetStory(title));
    // The content must land in the frame's own document, although the check ran in the other one.
    EXPECT_EQ("Spring catalogue 2027\r", HostText::GetText(story, 0, HostText::GetLength(story)).GetUTF8String());
}

// ---------------------------------------------------------------- static text

TEST_F(LoadFrameTest, TheStaticTextLabelStaysUntilTheServerDeletedTheStaticItem) {
    const UIDRef title = Load("{F-TITLE}");
    ASSERT_TRUE(title.ExistsInDB());
    MTObject object;
    // A static text item under the frame's item, as a first save makes it.
    HostLabels::SetLabel(title, PMString("QuorvaneFieldname"), PMString());
    // With no field name the frame's text counts as static, so the call creates a child item on
    // the server, found below under the name "p_text".
    object.CreateStaticTextItemIfNeeded(title);
    TQuorvane* client = TQuorvane::GetInstance(PMString("demo"), 0, PMString(server.BaseURL().c_str()),
                                               PMString(cache.File("Projects").c_str()), PMString("server.test"));
    const PMString child = client->GetFrameChildId(PMString("{F-TITLE}"), PMString("p_text"));
    // Without this child the failed and the successful delete below would look alike, so the test
    // stops here.
    ASSERT_FALSE(child.IsEmpty());

    // Switched to the field binding: a failed delete keeps the label.
    HostLabels::SetLabel(title, PMString("QuorvaneFieldname"), PMString("Title"));
    // Marks that the frame has changed from static text to a field, so the static child is due for
    // deletion at the next save.
    HostLabels::SetLabel(title, PMString("StaticToDynamic"), PMString("true"));
    // The fault answers one DeleteItem request, so the second call below meets a server that
    // works.
    server.Script("DeleteItem", ScriptedAnswer::Fault("locked"));
    object.CreateStaticTextItemIfNeeded(title);
    // The label is the record that the deletion is still due. Were it cleared after a failure, the
    // child would stay on the server with nothing left to trigger another try.
    EXPECT_EQ(PMString("true"), HostLabels::GetLabel(title, PMString("StaticToDynamic")));
    EXPECT_EQ(child, client->GetFrameChildId(PMString("{F-TITLE}"), PMString("p_text")));

    // The next save tries again and succeeds.
    object.CreateStaticTextItemIfNeeded(title);
    // Cleared now that the delete has succeeded; the next line confirms that the child is really
    // gone from the server.
    EXPECT_EQ(PMString(""), HostLabels::GetLabel(title, PMString("StaticToDynamic")));
    EXPECT_EQ(PMString(""), client->GetFrameChildId(PMString("{F-TITLE}"), PMString("p_text")));
    // The frame's item on the server must also name the field it is now bound to.
    EXPECT_EQ(PMString("Title"), client->GetDataFieldValue(PMString("{F-TITLE}"), PMString("Item Field")));
}

}  // namespace
