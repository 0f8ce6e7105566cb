// Buttons, multi-state objects, animations, page-item hyperlinks and item
// scripts through the document builder, checked in the document dump; the
// value words as tables of cases.
#include <nlohmann/json.hpp>
#include <filesystem>
#include <fstream>
#include "BuilderTestSupport.h"
#include "CaseName.h"
#include "Interactive.h"
#include "Stories.h"
#include "TDocumentBuilder.h"
#include "TPagesBuilder.h"
#include "TextModel.h"
#include "RecordedScriptRuns.h"

namespace {

using nlohmann::json;

// Holds the project folder and the helpers that build one page and return its dump. Scripts are
// checked through the runs the host records, not through any effect of their text.
class InteractiveItemsTest : public BuilderTest {
protected:
    TempDir project;

    // The recorded runs and the result a run returns belong to the host, not to the fixture, so
    // they outlast a test. Without this reset a failure set by an overflow case would reach later
    // tests, and their counts would include earlier runs.
    void SetUp() override {
        BuilderTest::SetUp();
        HostScripts::ClearRuns();
        HostScripts::SetRunResult(kSuccess);
    }
    // Returns the whole dump, because script runs are listed beside the pages and not with the
    // items.
    json Build(const std::string& items) {
        const XMLReference root = Import("<Document><Pages><Page>" + items + "</Page></Pages></Document>");
        TDocumentBuilder builder;
        builder.useMM = 0;
        builder.projectFolder = PMString(project.Path());
        builder.Build(doc, root, 0);
        return json::parse(HostDocumentFile::DumpDocument(doc), nullptr, false);
    }
    // Must return by value: the lookup gives a reference into the temporary dump, which is gone
    // when the statement ends.
    json Items(const std::string& items) { return Build(items)["pages"][0]["items"]; }
    // For tests that expect one item on the page. EXPECT is used because ASSERT needs a function
    // without a result; the empty object avoids indexing an empty list.
    json Item(const std::string& item) {
        const json items = Items(item);
        EXPECT_EQ(1u, items.size()) << items.dump();
        return items.empty() ? json::object() : items[0];
    }
    // The attributes passed in must not repeat Z-Index, X, Y, Width or Height, because duplicates
    // make the XML invalid. Children are put between the tags as they are.
    static std::string Rect(const std::string& attrs, const std::string& children = "") {
        return "<Rectangle Z-Index='1' X='50' Y='50' Width='20' Height='20' " + attrs + ">" + children + "</Rectangle>";
    }
    // The name may contain folders, which are created first since opening a stream doesn't make
    // them. The content is only a script comment: the file has to exist, not to do anything.
    std::string Script(const std::string& name) {
        const std::string path = project.File(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << "// script\n";
        return path;
    }
};

// ---------------------------------------------------------------- buttons

struct ButtonCase {
    const char* label;
    const char* attrs;
    // XML placed inside the rectangle.
    const char* children;
    bool button;
};

class Buttons : public InteractiveItemsTest, public ::testing::WithParamInterface<ButtonCase> {};

// Becoming a button leaves the item what it was: the kind is still Rectangle and there are no
// states, whereas a conversion to a multi-state object puts a Group in its place.
TEST_P(Buttons, CtoBtnTrueInAnyCase) {
    const json item = Item(Rect(GetParam().attrs, GetParam().children));
    EXPECT_EQ("Rectangle", item["kind"]);
    EXPECT_EQ(GetParam().button, item["button"]);
    EXPECT_TRUE(item["states"].empty());
}

// Only the word True counts, in any case. 'yes' isn't an error: the item is treated as one that
// may have states, and as it has none here it stays a plain rectangle. An Actions child doesn't
// change the outcome.
const ButtonCase kButtonCases[] = {
    {"True", "CtoBtn='True'", "", true},
    {"lower case", "CtoBtn='true'", "", true},
    {"with Actions", "CtoBtn='TRUE'", "<Actions><Action/></Actions>", true},
    {"yes takes the states road", "CtoBtn='yes'", "", false},
    {"absent", "", "", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, Buttons, ::testing::ValuesIn(kButtonCases), CaseNameOf<&ButtonCase::label>());

// ---------------------------------------------------------------- states

TEST_F(InteractiveItemsTest, ThreeStateItemsMakeAMultiStateObjectWithoutTheCopy) {
    // The rectangle itself is the first state and each child that can be built adds one: 1 + 3 =
    // 4. The Unknown element builds nothing and leaves no gap in the numbering, so s3 is in State
    // 4.
    const json items = Items(Rect("QuorvaneID='main'",
                                  "<States>"
                                  "<Ellipse X='10' Y='10' Width='5' Height='5' QuorvaneID='s1'/>"
                                  "<Rectangle X='20' Y='20' Width='5' Height='5' QuorvaneID='s2'/>"
                                  "<Unknown/>"
                                  "<Rectangle X='30' Y='30' Width='5' Height='5' QuorvaneID='s3'/>"
                                  "</States>"));
    // One item on the page means that the children went into the object and weren't left on the
    // page as well.
    ASSERT_EQ(1u, items.size()) << items.dump();
    const json object = items[0];
    EXPECT_EQ("Group", object["kind"]);
    ASSERT_EQ(4u, object["states"].size());
    std::vector<std::string> names, ids;
    for (const json& s : object["states"]) names.push_back(s["name"]);
    EXPECT_EQ((std::vector<std::string>{"State 1", "State 2", "State 3", "State 4"}), names);
    // The order matters: the element's own item comes first and the states follow in document
    // order.
    for (const json& c : object["children"]) ids.push_back(c["labels"]["keyed"].value("QuorvaneID", ""));
    EXPECT_EQ((std::vector<std::string>{"main", "s1", "s2", "s3"}), ids);
}

TEST_F(InteractiveItemsTest, StatesThatBuildNothingLeaveTheItem) {
    // The element has a States child, but nothing in it can be built. The item must not be
    // converted then, or it would turn into an object with a state and its copy, as the next test
    // shows for a single item.
    const json item = Item(Rect("", "<States><Unknown/></States>"));
    EXPECT_EQ("Rectangle", item["kind"]);
    EXPECT_TRUE(item["states"].empty());
}

// Pins the host behaviour the builder has to deal with: converting a single item gives two states,
// the item and a copy of it. That copy is the one that must not appear in the object of four
// states above.
TEST_F(InteractiveItemsTest, ConvertingOneItemGivesTheItemAndACopy) {
    Build(Rect("QuorvaneID='one'"));
    const UIDRef page = Ref(HostPages::GetNthPage(doc, 0));
    const UIDList onPage = HostPages::GetItemsOnPage(page);
    ASSERT_EQ(1, onPage.Length());
    const UID object = HostInteractive::Convert(UIDList(onPage.GetRef(0)), kMultiStateClass);
    ASSERT_TRUE(object.IsValid());
    EXPECT_EQ(2, HostInteractive::CountStates(Ref(object)));
    // State indexes start at 0 and the names at 1, so index 1 is "State 2".
    EXPECT_EQ(PMString("State 2"), HostInteractive::GetStateName(Ref(object), 1));
    // The first state holds the original item, recognised by its UID; the second holds another
    // item, which is the copy.
    EXPECT_EQ(onPage[0], HostInteractive::GetState(Ref(object), 0)[0]);
    EXPECT_NE(onPage[0], HostInteractive::GetState(Ref(object), 1)[0]);
}

// Items of one GroupID with different parents: those of a state stay in
// their state, an item on the layer stays on the layer, and the builder
// notes that the group could not be made whole.
struct SplitGroupCase {
    const char* label;
    const char* items;
};

// The two cases differ in who carries the GroupID: in the first it is the element that becomes the
// multi-state object, in the second a child that ends up inside a state. Either way the other
// member of 'g' is an ellipse directly on the page, so the two members have no common parent.
const SplitGroupCase kSplitGroupCases[] = {
    {"a multi-state object and an item beside it",
     "<Rectangle Z-Index='1' X='50' Y='50' Width='20' Height='20' GroupID='g' QuorvaneID='main'><States>"
     "<Ellipse X='10' Y='10' Width='5' Height='5' QuorvaneID='s1'/></States></Rectangle>"
     "<Ellipse Z-Index='2' X='90' Y='90' Width='10' Height='10' GroupID='g' QuorvaneID='beside'/>"},
    {"a state child and an item beside it",
     "<Rectangle Z-Index='1' X='50' Y='50' Width='20' Height='20' QuorvaneID='main'><States>"
     "<Ellipse X='10' Y='10' Width='5' Height='5' GroupID='g' QuorvaneID='s1'/></States></Rectangle>"
     "<Ellipse Z-Index='2' X='90' Y='90' Width='10' Height='10' GroupID='g' QuorvaneID='beside'/>"},
};

// Googletest looks for this function by name in the type's namespace. Without it a failing case
// would print the bytes of the struct instead of its label.
void PrintTo(const SplitGroupCase& c, std::ostream* os) { *os << c.label; }

class SplitGroups : public InteractiveItemsTest, public ::testing::WithParamInterface<SplitGroupCase> {};

// The builder is made here and not through Build because the test reads its notes afterwards.
TEST_P(SplitGroups, EachItemKeepsItsParentAndTheRunNotesIt) {
    const XMLReference root =
        Import(std::string("<Document><Pages><Page>") + GetParam().items + "</Page></Pages></Document>");
    TDocumentBuilder builder;
    builder.Build(doc, root, 0);
    const json items = json::parse(HostDocumentFile::DumpDocument(doc), nullptr, false)["pages"][0]["items"];
    ASSERT_EQ(2u, items.size()) << items.dump();
    std::vector<std::string> ids;
    // An item without a QuorvaneID gives an empty string, which is how the object itself appears
    // in the list.
    for (const json& item : items) ids.push_back(item["labels"]["keyed"].value("QuorvaneID", ""));
    // The multi-state object (named by its first state's item) and the
    // item beside it, on the layer, in no group.
    EXPECT_EQ((std::vector<std::string>{"", "beside"}), ids) << items.dump();
    // The main rectangle and s1, one state each.
    EXPECT_EQ(2u, items[0]["states"].size());
    EXPECT_EQ(0, items[1]["group"]);
    // Exactly one note for the group, and it has to name the GroupID in quotes; IndexOfString
    // gives -1 when the text isn't found.
    ASSERT_EQ(1u, builder.notes.size());
    EXPECT_NE(-1, builder.notes[0].IndexOfString(PMString("\"g\"")));
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitGroups, ::testing::ValuesIn(kSplitGroupCases),
                         CaseNameOf<&SplitGroupCase::label>());

// Items on different layers of the spread share a parent as far as
// grouping goes: one GroupID makes one group of them, with no note.
TEST_F(InteractiveItemsTest, ItemsOnTwoLayersWithOneGroupIDMakeOneGroup) {
    // Art and Copy are two layers, which could be taken for two parents like those of the split
    // groups above. The result must differ: one group with two children and no note.
    const XMLReference root = Import(
        "<Document><Pages><Page>"
        "<Rectangle Z-Index='1' X='50' Y='50' Width='20' Height='20' GroupID='g' LayerName='Art' QuorvaneID='a'/>"
        "<Ellipse Z-Index='2' X='90' Y='90' Width='10' Height='10' GroupID='g' LayerName='Copy' QuorvaneID='b'/>"
        "</Page></Pages></Document>");
    TDocumentBuilder builder;
    builder.Build(doc, root, 0);
    const json items = json::parse(HostDocumentFile::DumpDocument(doc), nullptr, false)["pages"][0]["items"];
    EXPECT_TRUE(builder.notes.empty());
    ASSERT_EQ(1u, items.size()) << items.dump();
    EXPECT_EQ(2u, items[0]["children"].size()) << items.dump();
}

// ---------------------------------------------------------------- animation

struct AnimationCase {
    const char* label;
    // Attributes of the rectangle, the preset's name among them.
    const char* attrs;
    const char* preset;  // nullptr: no animation
    double duration;
    // Taken from NPlays, and 1 when that is absent or empty.
    int plays;
    // Linear is 0, EaseIn 1, EaseOut 2 and EaseInOut 3; without a Speed it is 0.
    int speed;
    // Set by Animate: 1 for animateto, 2 for kAnimateOffset and 0 for another word or none.
    int mode;
    bool hideAfter, hideBefore, loop;
};

class Animations : public InteractiveItemsTest, public ::testing::WithParamInterface<AnimationCase> {};

// The values after the preset are checked only where an animation is expected; rows with a null
// preset fill them with zeros that are never read.
TEST_P(Animations, PresetAndSettings) {
    // Copied into a value on purpose, as a reference would point into the temporary item.
    const json a = Item(Rect(GetParam().attrs))["animation"];
    if (!GetParam().preset) {
        EXPECT_TRUE(a.is_null()) << a.dump();
        return;
    }
    ASSERT_TRUE(a.is_object());
    // The JSON library turns the C string into a JSON string before comparing, so the text is
    // compared and not the pointer.
    EXPECT_EQ(GetParam().preset, a["preset"]);
    EXPECT_DOUBLE_EQ(GetParam().duration, a["duration"].get<double>());
    EXPECT_EQ(GetParam().plays, a["plays"]);
    EXPECT_EQ(GetParam().speed, a["speed"]);
    EXPECT_EQ(GetParam().mode, a["mode"]);
    EXPECT_EQ(GetParam().hideAfter, a["hide"][0]);
    EXPECT_EQ(GetParam().hideBefore, a["hide"][1]);
    EXPECT_EQ(GetParam().loop, a["loop"]);
}

// The preset is found in any case, but the dump shows the host's own spelling: 'fade in' comes
// back as "Fade In". Without a known name the other attributes have no effect, not even a valid
// Duration. An empty Duration or NPlays counts as absent and gives 1. The hide flags need the word
// True; 'yes' and '1' leave them off.
const AnimationCase kAnimationCases[] = {
    {"defaults", "Animation='Fade In'", "Fade In", 1, 1, 0, 0, false, false, false},
    {"name in any case", "Animation='fade in'", "Fade In", 1, 1, 0, 0, false, false, false},
    {"empty name ignores the rest", "Animation='' Duration='3'", nullptr, 0, 0, 0, 0, false, false, false},
    {"unknown preset", "Animation='Wobble' Duration='3'", nullptr, 0, 0, 0, 0, false, false, false},
    {"settings", "Animation='Spin' Duration='2.5' NPlays='3' Loop='TRUE' HideA='true' HideI='True'", "Spin", 2.5, 3, 0,
     0, true, true, true},
    {"empty NPlays plays once", "Animation='Spin' NPlays='' Duration=''", "Spin", 1, 1, 0, 0, false, false, false},
    {"Speed Linear is 0", "Animation='Spin' Speed='Linear'", "Spin", 1, 1, 0, 0, false, false, false},
    {"Speed EaseIn", "Animation='Spin' Speed='easein'", "Spin", 1, 1, 1, 0, false, false, false},
    {"Speed EaseOut", "Animation='Spin' Speed='EaseOut'", "Spin", 1, 1, 2, 0, false, false, false},
    {"Speed EaseInOut", "Animation='Spin' Speed='EASEINOUT'", "Spin", 1, 1, 3, 0, false, false, false},
    {"Animate To", "Animation='Spin' Animate='animateto'", "Spin", 1, 1, 0, 1, false, false, false},
    {"Animate offset", "Animation='Spin' Animate='kAnimateOffset'", "Spin", 1, 1, 0, 2, false, false, false},
    {"Animate other", "Animation='Spin' Animate='AnimateBy'", "Spin", 1, 1, 0, 0, false, false, false},
    {"hide only on True", "Animation='Spin' HideA='yes' HideI='1'", "Spin", 1, 1, 0, 0, false, false, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, Animations, ::testing::ValuesIn(kAnimationCases), CaseNameOf<&AnimationCase::label>());

// An empty name is found, at index 0, but that entry has no valid UID. A found index therefore
// doesn't prove that there is a preset to apply, and this is why an empty Animation has to end
// without one.
TEST_F(InteractiveItemsTest, ThePlaceholderPresetIsNeverUsed) {
    EXPECT_EQ(0, HostAnimation::FindPreset(PMString(""), kTrue));
    EXPECT_FALSE(HostAnimation::GetPresetUID(0).IsValid());
    EXPECT_TRUE(Item(Rect("Animation='Fade In'"))["animation"].is_object());
}

// Points are separated by '|' and the parts of a point by ';', with x and y after the leading
// word. The anchors must come out as written, 10, 20 and 30, 40, and not shifted by the
// rectangle's own position at 50, 50.
TEST_F(InteractiveItemsTest, AMotionPathIsOnThePage) {
    const json a = Item(Rect("Animation='Fade In' AniPath='kL;10;20|kL;30;40'"))["animation"];
    ASSERT_TRUE(a.is_object());
    ASSERT_EQ(2u, a["path"].size());
    EXPECT_EQ((std::vector<double>{10, 20}), a["path"][0]["anchor"].get<std::vector<double>>());
    EXPECT_EQ((std::vector<double>{30, 40}), a["path"][1]["anchor"].get<std::vector<double>>());
}

// ---------------------------------------------------------------- hyperlinks

struct HyperlinkCase {
    const char* label;
    const char* attrs;
    // The first flag says whether the item has a hyperlink at all, the second whether that
    // hyperlink has a destination. A source without a destination is a valid result.
    bool source, linked;
    const char* url;
};

class Hyperlinks : public InteractiveItemsTest, public ::testing::WithParamInterface<HyperlinkCase> {};

// Without a source the dump holds null for the hyperlink, so the test ends there; the other two
// values have nothing to compare with.
TEST_P(Hyperlinks, OfThePageItem) {
    const json h = Item(Rect(GetParam().attrs))["hyperlink"];
    if (!GetParam().source) {
        EXPECT_TRUE(h.is_null());
        return;
    }
    ASSERT_TRUE(h.is_object());
    EXPECT_EQ(GetParam().linked, h["linked"]);
    EXPECT_EQ(GetParam().url, h["url"]);
}

// HLink decides alone: with True and no HLLinkTo there is still a source, with an empty URL, while
// HLLinkTo on its own makes nothing. The target is taken as text, so 'x' is kept as it is.
const HyperlinkCase kHyperlinkCases[] = {
    {"link to a URL", "HLink='True' HLLinkTo='https://example.com/a'", true, true, "https://example.com/a"},
    {"any case", "HLink='TRUE' HLLinkTo='x'", true, true, "x"},
    {"source without destination", "HLink='true'", true, false, ""},
    {"not True", "HLink='yes' HLLinkTo='x'", false, false, ""},
    {"absent", "HLLinkTo='x'", false, false, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, Hyperlinks, ::testing::ValuesIn(kHyperlinkCases), CaseNameOf<&HyperlinkCase::label>());

// ---------------------------------------------------------------- item scripts

TEST_F(InteractiveItemsTest, AnItemScriptIsRecordedWithItsArguments) {
    // The script gets three arguments: the document's name, a second one that is only required not
    // to be empty, and the UID of the item in decimal digits.
    const std::string script = Script("fit.jsx");
    const json dump = Build(Rect("RunScript='" + script + "'"));
    ASSERT_EQ(1u, dump["scriptRuns"].size()) << dump["scriptRuns"].dump();
    const json run = dump["scriptRuns"][0];
    EXPECT_EQ(std::filesystem::canonical(script), std::filesystem::canonical(run["file"].get<std::string>()));
    EXPECT_EQ(HostDocuments::GetName(doc).GetUTF8String(), run["arguments"]["arg1"]);
    EXPECT_FALSE(run["arguments"]["arg2"].get<std::string>().empty());
    // Reads the item's UID from the open document, so the third argument is compared with the item
    // that was really placed.
    const UIDList onPage = HostPages::GetItemsOnPage(Ref(HostPages::GetNthPage(doc, 0)));
    ASSERT_EQ(1, onPage.Length());
    EXPECT_EQ(std::to_string(onPage[0].Get()), run["arguments"]["arg3"]);
}

// The backslash is read as a folder separator and the folder is kept, so the file found is
// scripts/fit below the project. This differs from an image source, where a backslash stays part
// of the name. The name also shows that no extension is required.
TEST_F(InteractiveItemsTest, ARelativeScriptKeepsItsFoldersBelowTheProject) {
    Script("scripts/fit");
    const json dump = Build(Rect("RunScript='scripts\\fit'"));
    ASSERT_EQ(1u, dump["scriptRuns"].size());
    EXPECT_EQ(std::filesystem::canonical(project.File("scripts/fit")),
              std::filesystem::canonical(dump["scriptRuns"][0]["file"].get<std::string>()));
}

// A script outside the project folder is never run, even through a link.
TEST_F(InteractiveItemsTest, AScriptOutsideTheProjectFolderIsNotRun) {
    // Three ways to the same outside file: its full path, a link inside the project folder, and a
    // relative path that climbs out with '../'. Each sits on its own item of one page, so an empty
    // list of runs rules out all three at once.
    TempDir elsewhere;
    const std::string outside = elsewhere.File("evil.jsx");
    std::ofstream(outside) << "// evil\n";
    std::filesystem::create_symlink(outside, project.File("link.jsx"));
    const json dump = Build(Rect("RunScript='" + outside + "'") +
                            "<Ellipse Z-Index='2' X='5' Y='5' Width='2' Height='2' RunScript='link.jsx'/>"
                            "<Ellipse Z-Index='3' X='5' Y='5' Width='2' Height='2' RunScript='../" +
                            std::filesystem::path(elsewhere.Path()).filename().string() + "/evil.jsx'/>");
    EXPECT_TRUE(dump["scriptRuns"].empty()) << dump["scriptRuns"].dump();
    // The dump shows what the document recorded; this asks the host itself, so a run that was
    // merely left out of the document would be noticed too.
    EXPECT_TRUE(HostScripts::GetRuns().empty());
}

// A script that isn't in the project folder is no error for the build; it just leaves no run.
TEST_F(InteractiveItemsTest, AMissingScriptRunsNothing) {
    EXPECT_TRUE(Build(Rect("RunScript='none.jsx'"))["scriptRuns"].empty());
}

// ---------------------------------------------------------------- the document file

// Buttons, states, animations, hyperlinks and script runs are kept in the
// document file: its dump shows them as the open document's does.
TEST_F(InteractiveItemsTest, TheDocumentFileKeepsThem) {
    Script("fit.jsx");
    // One item carries every kind of setting except states, which the ellipse has, since a button
    // and a multi-state object are made on separate roads.
    const json built = Build(Rect("CtoBtn='True' Animation='Spin' Duration='2' AniPath='kL;1;2' HLink='True' "
                                  "HLLinkTo='https://example.com/' RunScript='fit.jsx'") +
                             "<Ellipse Z-Index='2' X='80' Y='80' Width='5' Height='5'>"
                             "<States><Rectangle X='90' Y='90' Width='4' Height='4'/></States></Ellipse>");
    const std::string file = project.File("saved.indd");
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(doc, IDFile(file)));
    std::string text;
    // Reads the saved file and not the open document, so the comparison below covers both writing
    // and reading.
    ASSERT_TRUE(HostDocumentFile::DumpFile(IDFile(file), &text));
    const json saved = json::parse(text, nullptr, false);
    EXPECT_EQ(built["pages"], saved["pages"]);
    EXPECT_EQ(built["scriptRuns"], saved["scriptRuns"]);
    // Two dumps that both lack a setting would still be equal, so the values are also checked one
    // by one. The ellipse has two states, itself and the rectangle in it.
    const json items = saved["pages"][0]["items"];
    ASSERT_EQ(2u, items.size()) << items.dump();
    EXPECT_EQ(true, items[0]["button"]);
    EXPECT_EQ("Spin", items[0]["animation"]["preset"]);
    EXPECT_EQ("https://example.com/", items[0]["hyperlink"]["url"]);
    EXPECT_EQ(2u, items[1]["states"].size());
    EXPECT_EQ(1u, saved["scriptRuns"].size());
}

// The Part's rebuild has no bound: a rebuilt frame that is overset again
// would run the script and be rebuilt without end. It is rebuilt once, takes
// the deleted frame's place, and stays.
TEST_F(InteractiveItemsTest, AnOversetFrameIsRebuiltOnceOnly) {
    // 300 times "many words " is 3300 characters, far more than a frame of 40 x 20 points can
    // show, so the rebuilt frame is overset as well. RunOnce='False' is what asks for the rebuild.
    const std::string script = Script("overflow.jsx");
    std::string text;
    for (int i = 0; i < 300; ++i) text += "many words ";
    const json items = Items(
        "<TextFrame Z-Index='1' X='50' Y='50' Width='40' Height='20' QuorvaneID='t' "
        "ScriptOverflow='" +
        script + "' RunOnce='False' Lock='True'><ParagraphStyle>" + text + "</ParagraphStyle></TextFrame>");
    // One run in total: the rebuilt frame must not start the script again.
    EXPECT_EQ(1u, HostScripts::GetRuns().size());
    ASSERT_EQ(1u, items.size()) << items.dump();
    EXPECT_EQ("TextFrame", items[0]["kind"]);
    // The label and the lock come from the element, so they show that the remaining frame was
    // built from it with all its attributes.
    EXPECT_EQ("t", items[0]["labels"]["keyed"].value("QuorvaneID", ""));
    EXPECT_EQ(true, items[0]["locked"]);
}

// ---------------------------------------------------------------- overflow scripts

struct OverflowCase {
    const char* label;
    const char* attrs;  // ScriptOverflow is added before them
    // Decides how much text the test puts into the frame.
    bool overset;
    bool inside;  // the script lies in the project folder
    // What the host reports for the run. It is set before the call, and only success lets the
    // frame be deleted.
    ErrorCode result;
    // Two separate flags, because a script that fails has run but leaves the frame in place.
    bool runs, deleted;
};

class Overflow : public InteractiveItemsTest, public ::testing::WithParamInterface<OverflowCase> {};

// A text frame of 200 x 200 points, overset or not; the overflow script of
// the element runs on it once, and after a successful run the frame is gone
// from the page, the flow lists and the group lists.
TEST_P(Overflow, RunsWhileOversetAndDeletesTheFrame) {
    TempDir elsewhere;
    // The outside script is written as a real file too, so that its location is the only reason
    // for not running it.
    const std::string script = GetParam().inside ? Script("overflow.jsx") : elsewhere.File("overflow.jsx");
    if (!GetParam().inside) std::ofstream(script) << "// outside\n";
    HostScripts::SetRunResult(GetParam().result);
    const XMLReference element = Import("<TextFrame ScriptOverflow='" + script + "' " + GetParam().attrs + "/>");
    const UID page = HostPages::GetNthPage(doc, 0);
    const UIDRef layer = Ref(HostSpreads::GetNthSpread(doc, 0));
    // The frame is made directly by the host and the element carries only the script attributes,
    // so the method is tested without building a page.
    const UIDRef frame = Ref(HostPageItems::CreateTextFrame(layer, PMRect(10, 10, 210, 210)));
    ASSERT_TRUE(HostPageItems::IsTextFrame(frame));
    const UIDRef story = Ref(HostStories::GetStory(frame));
    std::string text = "word";
    // 200 times " more words" after "word" makes 2204 characters, meant to overflow 200 x 200
    // points; the single word fits.
    if (GetParam().overset)
        for (int i = 0; i < 200; ++i) text += " more words";
    ASSERT_EQ(kSuccess, HostText::InsertText(story, 0, WideString(text)));

    TPagesBuilder builder(0, 0, PMString(project.Path()));
    // Fills by hand the lists that refer to the frame: the flow entries, the flow heads and the
    // group members, which are kept per page and then per GroupID. A deleted frame has to
    // disappear from each, as later use of its UID would point at nothing.
    builder.flowFrames.emplace_back(PMString("flow"), frame);
    builder.flowHeads.push_back(frame);
    UIDList group(frame);
    builder.itemGroups[page][PMString("g")] = group;
    builder.DoScriptOverflow(doc, page, frame, element);

    EXPECT_EQ(GetParam().runs ? 1u : 0u, HostScripts::GetRuns().size());
    // The old reference is asked whether it still names a page item, so this stays correct when
    // another frame has taken its place.
    EXPECT_EQ(GetParam().deleted, !HostPageItems::IsPageItem(frame));
    if (GetParam().deleted) {
        // The answer has three forms: the frame itself while it stands, a different valid frame
        // once one was built in its place, and a reference without a valid UID when it was deleted
        // for good.
        const UIDRef rebuilt = builder.GetRebuiltFrame(frame);
        EXPECT_NE(frame, rebuilt);
        // The lists may be empty when nothing was rebuilt, and the loops then have nothing to
        // object to.
        for (const auto& entry : builder.flowFrames) EXPECT_NE(frame, entry.second);
        for (const UIDRef& head : builder.flowHeads) EXPECT_NE(frame, head);
        const UIDList& kept = builder.itemGroups[page][PMString("g")];
        for (int32 i = 0; i < kept.Length(); ++i) EXPECT_NE(frame.GetUID(), kept[i]);
        // a frame built again stands in the lists in the deleted frame's place
        if (rebuilt.GetUID().IsValid()) {
            ASSERT_FALSE(builder.flowFrames.empty());
            // The position counts as well as the presence: the new frame takes over the first
            // entry, so the order of the flow is kept.
            EXPECT_EQ(rebuilt, builder.flowFrames[0].second);
        }
    } else {
        // A frame that wasn't deleted stands for itself, and its flow entry is untouched.
        EXPECT_EQ(frame, builder.GetRebuiltFrame(frame));
        ASSERT_EQ(1u, builder.flowFrames.size());
        EXPECT_EQ(frame, builder.flowFrames[0].second);
    }
}

// RunOnce False has the same flags as the first two rows because they describe the old frame,
// which goes either way; a rebuilt one is checked in the test body. The last two rows split the
// flags: a failed run counts as a run but deletes nothing, and an outside script does neither even
// though the text is overset.
const OverflowCase kOverflowCases[] = {
    {"RunOnce absent deletes the frame", "", true, true, kSuccess, true, true},
    {"RunOnce True deletes the frame", "RunOnce='True'", true, true, kSuccess, true, true},
    {"RunOnce False rebuilds once", "RunOnce='False'", true, true, kSuccess, true, true},
    {"a frame that fits runs nothing", "", false, true, kSuccess, false, false},
    {"a failed script keeps the frame", "", true, true, kFailure, true, false},
    {"a script outside the project never runs", "", true, false, kSuccess, false, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, Overflow, ::testing::ValuesIn(kOverflowCases), CaseNameOf<&OverflowCase::label>());

}  // namespace
