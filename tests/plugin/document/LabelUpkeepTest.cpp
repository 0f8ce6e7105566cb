// Labels kept in step with document events: a document created or opened
// loses its "QuorvaneID" labels (document, pages, listed page items), copies
// made by duplicating or pasting lose theirs, new items keep what their
// creator writes, and a place that replaces an unbound image frame's image
// empties its field-binding labels through the label command.
#include "CaseName.h"
#include "CommandJournal.h"
#include "DocumentTestSupport.h"
#include "LabelledPage.h"
#include "LayoutContext.h"
#include "MTDocumentResponders.h"
#include "ObjectModel.h"
#include "ServiceProviders.h"
#include "ZantrixID.h"

namespace {

// The labels that tie an item to its field, as opposed to the server ID. Opening must leave all
// four non-empty on "Rect", which got them in SetUp.
const char* const kFieldKeys[] = {"QuorvaneFieldname", "QuorvaneMediaID", "ItemReferenceID", "RenderingID"};

// Attachment is asked for the exact triple of observer, script-label protocol and observer
// interface. An item lacking either interface also gives false, so a false result proves a detach
// only when the same item was seen attached before.
bool PageItemObserverAttached(const UIDRef& item) {
    InterfacePtr<ISubject> subject(item, IID_ISUBJECT);
    InterfacePtr<IObserver> observer(item, IID_IMTPAGEITEMOBSERVER);
    return subject && observer && subject->IsAttached(observer, IID_ISCRIPTLABEL, IID_IMTPAGEITEMOBSERVER);
}

// Same query as for page items, but the document's observer listens on the document hierarchy
// protocol instead of the label protocol.
bool DocumentObserverAttached(const UIDRef& document) {
    InterfacePtr<ISubject> subject(document, IID_ISUBJECT);
    InterfacePtr<IObserver> observer(document, IID_IMTDOCUMENTOBSERVER);
    return subject && observer && subject->IsAttached(observer, IID_IHIERARCHY_DOCUMENT, IID_IMTDOCUMENTOBSERVER);
}

// Every item of the labelled page gets field labels too, so that the test
// sees which labels an event leaves.
class UpkeepTest : public LabelledPageTest {
public:
    void SetUp() override {
        LabelledPageTest::SetUp();
        if (HasFatalFailure()) return;
        // "Img" and "Empty" are passed over so that they keep the field labels the base page gave
        // them; the replace cases below set their own. All other kept items, groups included, are
        // overwritten: "T4" changes from "Body" to "F".
        for (auto& i : fItems)
            if (i.first != "Img" && i.first != "Empty")
                SetLabels(i.second, {{"QuorvaneFieldname", "F"},
                                     {"QuorvaneMediaID", "M"},
                                     {"ItemReferenceID", "R"},
                                     {"RenderingID", "X"}});
        SetLabels(doc, {{"QuorvaneID", "D1"}});
        // Page 2 already carries "P2" from the base class, so with this line both pages have an ID
        // that opening must empty.
        SetLabels(Page(0), {{"QuorvaneID", "P1"}});
    }
};

TEST_F(UpkeepTest, OpeningEmptiesTheServerIDsOfTheListedItemsPagesAndDocument) {
    UIDRef again = SaveAndReopenHere();
    ASSERT_TRUE(HostDocuments::IsDocument(again));
    // The checks below reach pages and items through doc, so it must name the reopened document
    // before any of them runs.
    doc = again;
    EXPECT_EQ("", Label(doc, "QuorvaneID"));
    for (int32 p = 0; p < HostPages::CountPages(doc); ++p) EXPECT_EQ("", Label(Page(p), "QuorvaneID")) << p;
    // Holds just the exceptions. A name missing from this map is expected to end with an empty ID.
    std::map<std::string, std::string> expected = {
        // groups are not listed: they keep theirs; so does the hidden layer's frame
        {"Outer", "OuterID"},
        {"H1", "H1"}};
    // "Plain" starts with an empty ID and "Bare" and "G3" with none; they are here because they
    // must still be listed and observed.
    for (const char* name : {"T1", "T2", "T3", "Img", "Empty", "Rect", "Oval", "Line", "Poly", "Path", "G1", "G2", "G3",
                             "Plain", "Bare", "T4", "M1", "Outer", "H1"}) {
        UIDRef item = FindByName(name);
        ASSERT_TRUE(item.GetDataBase()) << name;
        // expected[name] is evaluated only when the name is present, so the lookup never inserts
        // an entry. An insertion would raise count(name) to 1 and silently skip the observer check
        // further down.
        EXPECT_EQ(expected.count(name) ? expected[name] : "", Label(item, "QuorvaneID")) << name;
        if (std::string(name) == "Rect") {
            for (const char* key : kFieldKeys) EXPECT_NE("", Label(item, key)) << key;
        }
        // Emptying and observing go together: an item whose ID was emptied must also have its
        // observer. Nothing is claimed here about "Outer" and "H1".
        if (expected.count(name) == 0) {
            EXPECT_TRUE(PageItemObserverAttached(item)) << name;
        }
    }
    EXPECT_TRUE(DocumentObserverAttached(doc));
}

TEST_F(DocumentObjectsTest, ANewDocumentIsEmptiedAndItsNewItemsKeepWhatTheirCreatorWrites) {
    NewLayoutDocument();
    // The label must exist with an empty value; being absent is not enough.
    EXPECT_TRUE(HostLabels::HasLabel(doc, PMString("QuorvaneID")));
    EXPECT_EQ("", Label(doc, "QuorvaneID"));
    EXPECT_TRUE(DocumentObserverAttached(doc));
    UIDRef item = Keep("new", HostPageItems::CreateRectangle(Page(0), PMRect(0, 0, 10, 10)), {{"QuorvaneID", "S1"}});
    // Delayed notifications are delivered after the creator has written "S1". The ID must survive
    // them, so the upkeep may not treat a new item like a copy.
    HostNotifications::FlushLazy();
    EXPECT_EQ("S1", Label(item, "QuorvaneID"));
    EXPECT_TRUE(PageItemObserverAttached(item));
}

struct CopyCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture. They get the fixture
    // as an argument to reach its document, and return the copies they made.
    UIDList (*copy)(LabelledPageTest& t, const UIDList& originals);
};

const CopyCase kCopyCases[] = {
    {"duplicate",
     [](LabelledPageTest& t, const UIDList& originals) {
         // A UIDList belongs to one database and stores bare UIDs, so it has to be created with
         // the document's database before UIDs are appended.
         UIDList copies(t.doc.GetDataBase());
         for (int32 i = 0; i < originals.Length(); ++i)
             copies.Append(HostPageItems::Duplicate(originals.GetRef(i), 5, 5));
         return copies;
     }},
    {"paste",
     [](LabelledPageTest&, const UIDList& originals) {
         // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not
         // compile in a lambda that returns a list.
         EXPECT_EQ(kSuccess, HostPageItems::CopyToClipboard(originals));
         return HostPageItems::PasteFromClipboard(5, 5);
     }},
};

class CopiesTest : public UpkeepTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(CopiesTest, CopiesLoseTheirServerIDAndGetObservers) {
    UIDList originals(Item("Rect"));
    originals.Append(Item("T1").GetUID());
    UIDList copies = GetParam().copy(*this, originals);
    // Two originals must give two copies. This is fatal because a short or empty list would
    // otherwise let the loop pass with too few checks.
    ASSERT_EQ(2, copies.Length());
    for (int32 i = 0; i < copies.Length(); ++i) {
        EXPECT_EQ("", Label(copies.GetRef(i), "QuorvaneID")) << i;
        // Both originals carry "F", so the check holds whatever order the copies come back in. It
        // also shows that emptying is limited to the server ID.
        EXPECT_EQ("F", Label(copies.GetRef(i), "QuorvaneFieldname")) << i;
        EXPECT_TRUE(PageItemObserverAttached(copies.GetRef(i))) << i;
    }
    // The originals must keep their IDs; an upkeep that emptied the source along with the copy
    // would fail here.
    EXPECT_EQ("Q6", Label(Item("Rect"), "QuorvaneID"));
    EXPECT_EQ("Q1", Label(Item("T1"), "QuorvaneID"));
}

INSTANTIATE_TEST_SUITE_P(Copies, CopiesTest, ::testing::ValuesIn(kCopyCases), CaseNameOf<&CopyCase::name>());

TEST_F(UpkeepTest, ClosingDetachesTheObservers) {
    MTDocumentResponder responder(nil);
    // The signal is handed to the responder directly and the document stays open, so its observers
    // and labels can still be read afterwards.
    responder.Respond(kBeforeCloseDocSignal, doc);
    EXPECT_FALSE(DocumentObserverAttached(doc));
    EXPECT_FALSE(PageItemObserverAttached(Item("Rect")));
    // a duplicate made now is no longer emptied
    UID copy = HostPageItems::Duplicate(Item("Rect"));
    EXPECT_EQ("Q6", Label(Ref(copy), "QuorvaneID"));
}

// Closing detaches the observer of every listed item (visible layers,
// group members, master items) and of no other: the hidden layer's frame
// keeps its observer, and so does a group itself.
TEST_F(UpkeepTest, ClosingDetachesTheObserversOfTheListedItemsOnly) {
    const std::vector<std::string> listed = {"T1",   "T2", "T3", "Img", "Empty", "Rect", "Oval", "Line", "Poly",
                                             "Path", "G1", "G2", "G3",  "Plain", "Bare", "T4",   "M1"};
    // Seen attached first, so that the false results after the signal mean a detach and not an
    // observer that was never there.
    for (const std::string& name : listed) ASSERT_TRUE(PageItemObserverAttached(FindByName(name))) << name;
    ASSERT_TRUE(PageItemObserverAttached(FindByName("H1")));
    // The group's state is recorded instead of asserted: the test requires that closing does not
    // change it, whichever it is.
    const bool groupAttached = PageItemObserverAttached(FindByName("Outer"));
    MTDocumentResponder responder(nil);
    responder.Respond(kBeforeCloseDocSignal, doc);
    for (const std::string& name : listed) EXPECT_FALSE(PageItemObserverAttached(FindByName(name))) << name;
    EXPECT_TRUE(PageItemObserverAttached(FindByName("H1")));
    EXPECT_EQ(groupAttached, PageItemObserverAttached(FindByName("Outer")));
}

// ---- place and replace

struct ReplaceCase {
    const char* name;
    const char* frame;  // an item of the labelled page
    // Written to the frame before the place. An empty value makes the frame unbound, which is the
    // condition for clearing.
    const char* fieldname;
    // True when the field name, media ID and item reference must all end up empty through one
    // command.
    bool cleared;
};

// The three cases separate the two conditions. "Img" with no field name is cleared, "Img" bound to
// "Photo" is not, and "Empty" is unbound as well but holds no image, so placing into it replaces
// nothing.
const ReplaceCase kReplaceCases[] = {
    {"unbound image frame", "Img", "", true},
    {"bound image frame", "Img", "Photo", false},
    {"empty graphic frame is no replace", "Empty", "", false},
};

class ReplaceTest : public UpkeepTest, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(ReplaceTest, ReplacingTheImageOfAnUnboundImageFrameEmptiesItsFieldBinding) {
    const ReplaceCase& c = GetParam();
    UIDRef frame = Item(c.frame);
    // Every label gets a known value first, so an emptied label can be told from one that was
    // never set.
    SetLabels(
        frame,
        {{"QuorvaneFieldname", c.fieldname}, {"QuorvaneMediaID", "M"}, {"ItemReferenceID", "R"}, {"RenderingID", "X"}});
    ASSERT_TRUE(WritePNG(File("new.png"), 20, 20));
    // The import makes an image item of its own, which the place below then moves into the frame.
    UIDRef image(doc.GetDataBase(), HostImages::ImportImage(doc, IDFile(File("new.png"))));
    // Cleared directly before the place so that the count covers what the place issues and nothing
    // from the preparation.
    CmdUtils::ClearJournal();
    ASSERT_EQ(kSuccess, HostImages::PlaceIntoFrame(image, frame));
    // One command has to cover all the labels it empties; a command per label would give a higher
    // count.
    EXPECT_EQ(c.cleared ? 1 : 0, CountCommands(kMTSetScriptTagCmdBoss));
    EXPECT_EQ(c.cleared ? "" : c.fieldname, Label(frame, "QuorvaneFieldname"));
    EXPECT_EQ(c.cleared ? "" : "M", Label(frame, "QuorvaneMediaID"));
    EXPECT_EQ(c.cleared ? "" : "R", Label(frame, "ItemReferenceID"));
    // RenderingID is not part of the binding that gets emptied, so it stays "X" even in the
    // cleared case.
    EXPECT_EQ("X", Label(frame, "RenderingID"));
}

INSTANTIATE_TEST_SUITE_P(Replace, ReplaceTest, ::testing::ValuesIn(kReplaceCases), CaseNameOf<&ReplaceCase::name>());

// What the responder is told may name an item whose parent is no image
// frame (here a member of a group): no label changes.
TEST_F(UpkeepTest, AReplaceInsideAnythingButAnImageFrameChangesNoLabel) {
    PlaceSignalData data;
    // Built by hand to report a replace of "G2", whose parent is the group "Inner".
    data.replaced = kTrue;
    data.placedItems = UIDList(Item("G2"));
    // SetUp gave "Inner" the field name "F". Emptying it makes the group look unbound, so the
    // parent's kind is the one thing left that can stop the labels from being cleared.
    SetLabels(Item("Inner"), {{"QuorvaneFieldname", ""}});
    MTReplaceResponder responder(nil);
    responder.Respond(data);
    EXPECT_EQ("R", Label(Item("Inner"), "ItemReferenceID"));
    EXPECT_EQ(0, CountCommands(kMTSetScriptTagCmdBoss));
}

}  // namespace

namespace {

// The responders' classes name the signals they serve, so the host tells
// each only those.
struct ProviderCase {
    const char* name;
    ClassID boss;
    const char* providerName;
    // In the order the provider must list them; the first is also the one it must return as its
    // single service ID.
    std::vector<ServiceID> ids;
};
const ProviderCase kProviderCases[] = {
    {"document",
     kMTDocumentResponderBoss,
     "Document Responder Service",
     {kAfterNewDocSignal, kAfterOpenDocSignal, kBeforeCloseDocSignal}},
    {"replace", kMTReplaceResponderBoss, "Replace Responder Service", {kAfterReplaceSignal}},
};

class ProviderTest : public DocumentObjectsTest, public ::testing::WithParamInterface<ProviderCase> {};

TEST_P(ProviderTest, ListsItsSignalsInOrderAndServesNoOther) {
    const ProviderCase& c = GetParam();
    // The provider is created through its boss class, so the test also covers that the class is
    // registered with this interface.
    InterfacePtr<IK2ServiceProvider> provider(
        static_cast<IK2ServiceProvider*>(ObjectModel::Get().CreateInstance(c.boss, IID_IK2SERVICEPROVIDER)));
    ASSERT_TRUE(provider);
    PMString name;
    provider->GetName(&name);
    EXPECT_EQ(PMString(c.providerName), name);
    // A caller that asks for one ID gets the first of the list, although the provider reports
    // several.
    EXPECT_EQ(c.ids.front(), provider->GetServiceID());
    EXPECT_FALSE(provider->IsDefaultServiceProvider());
    EXPECT_EQ(0, provider->GetInstantiationPolicy());
    EXPECT_TRUE(provider->HasMultipleIDs());
    K2Vector<ServiceID> ids = {42};  // appended to, not replaced
    provider->GetServiceIDs(ids);
    std::vector<ServiceID> expected = {42};
    expected.insert(expected.end(), c.ids.begin(), c.ids.end());
    EXPECT_EQ(expected, ids);
    // The host's own view is checked too: it must route each listed signal to this class, and must
    // not route the after-save signal, which neither case lists.
    for (ServiceID id : c.ids) EXPECT_TRUE(HostServices::ServesSignal(c.boss, id));
    EXPECT_FALSE(HostServices::ServesSignal(c.boss, kAfterSaveDocSignal));
}
INSTANTIATE_TEST_SUITE_P(Providers, ProviderTest, ::testing::ValuesIn(kProviderCases),
                         CaseNameOf<&ProviderCase::name>());

}  // namespace
