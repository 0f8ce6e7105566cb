// Transformations, scripts, colour values, script labels, frame operations
// and frame appearance operations.
#include "DocumentTestSupport.h"
#include "ISubject.h"
#include "MTObject.h"
#include "TFunctions.h"
#include "TGeneric.h"
#include "CommandJournal.h"
#include "RecordedScriptRuns.h"

#include <cmath>

// Checks item operations of TFunctions, TGeneric and MTObject on a one-page document: geometry,
// scripts, colours, labels, frames and appearance. The fixture supplies the document and page,
// Rect makes a plain item on that page, and the shared TFunctions object does much of the work.
// Results are read back through the Host functions, so an operation is judged by what it stored
// rather than by its own report. Lengths are in points unless a flag asks for millimetres. Several
// tests reuse one item across steps, so the order of those steps is part of what they check.
class OperationsTest : public OnePageTest {
protected:
    // The rectangle is given in pasteboard coordinates, the same ones in which GetPasteboardBounds
    // reports it. The new UID is joined with the document so that it can be passed on directly.
    UIDRef Rect(const PMRect& r) { return Ref(doc, HostPageItems::CreateRectangle(page, r)); }
    TFunctions f;
};

// ---------------------------------------------------------------- transformations and scripts

TEST_F(OperationsTest, RotateAndSkewNegateTheirAngle) {
    UIDRef a = Rect(PMRect(0, -300, 100, -250)), b = Rect(PMRect(0, -300, 100, -250));
    // The sign is turned on the way to the host: 90 is stored as -90 and -30 as 30. Passing the
    // coordinate space explicitly does not change that.
    TGeneric::Rotate(a, HostGeometry::GetCenter(a), 90);
    EXPECT_NEAR(-90, HostGeometry::GetRotationAngle(a), 1e-9);
    TGeneric::Rotate(b, HostGeometry::GetCenter(b), -30, Transform::CoordinateSpace::Inner());
    EXPECT_NEAR(30, HostGeometry::GetRotationAngle(b), 1e-9);
    // This item is already rotated by 30. The skew is read apart from the rotation and has its
    // sign turned too.
    TGeneric::Skew(b, HostGeometry::GetCenter(b), -15);
    EXPECT_NEAR(15, HostGeometry::GetSkewAngle(b), 1e-9);
}

TEST_F(OperationsTest, ScaleAndResizeAboutTheCentre) {
    // The item is 100 by 50 with its centre at (50, -275). Factor 2 across gives a width of 200,
    // from -50 to 150; factor 0.5 down gives a height of 25, from -287.5 to -262.5.
    const struct {
        PMReal x, y;
        PMRect bounds;
    } cases[] = {{1, 1, PMRect(0, -300, 100, -250)}, {2, 0.5, PMRect(-50, -287.5, 150, -262.5)}};
    for (const auto& c : cases) {
        // A new item for each row, because scaling the same one again would multiply the factors.
        UIDRef item = Rect(PMRect(0, -300, 100, -250));
        TGeneric::Scale(item, HostGeometry::GetCenter(item), c.x, c.y);
        EXPECT_EQ(c.bounds, HostGeometry::GetPasteboardBounds(item)) << c.x;
    }
    UIDRef item = Rect(PMRect(0, -300, 100, -250));
    PMMatrix before = HostGeometry::GetInnerToPasteboard(item);
    // Resize takes the wanted size, not a factor. 100 by 50 is the present size, so the matrix
    // must stay exactly as it was.
    TGeneric::Resize(item, HostGeometry::GetCenter(item), 100, 50);
    EXPECT_EQ(before, HostGeometry::GetInnerToPasteboard(item));
    EXPECT_EQ(PMRect(0, -300, 100, -250), HostGeometry::GetPasteboardBounds(item));
    // 20 by 10 about the centre (50, -275) gives 40 to 60 across and -280 to -270 down.
    TGeneric::Resize(item, HostGeometry::GetCenter(item), 20, 10);
    EXPECT_EQ(PMRect(40, -280, 60, -270), HostGeometry::GetPasteboardBounds(item));
}

TEST_F(OperationsTest, RunScriptAnswersAndRecords) {
    ASSERT_TRUE(WriteFileText(File("item.jsx"), "// a script"));
    // The text starts out filled so that the checks show it being replaced on failure and emptied
    // on success.
    PMString error("left over");
    EXPECT_FALSE(TGeneric::RunScript(IDFile(File("none.jsx")), &error));
    EXPECT_EQ(PMString("No script to execute"), error);
    EXPECT_TRUE(TGeneric::RunScript(IDFile(File("item.jsx")), &error));
    EXPECT_EQ(PMString(), error);
    // This result stays set for the runs that follow, so the call without an error text fails as
    // well. That call shows that a null error pointer is accepted.
    HostScripts::SetRunResult(kFailure);
    EXPECT_FALSE(TGeneric::RunScript(IDFile(File("item.jsx")), &error));
    EXPECT_EQ(PMString("Script failed to run."), error);
    EXPECT_FALSE(TGeneric::RunScript(IDFile(File("item.jsx")), nullptr));
    // One successful and two failed runs were recorded. The missing file was refused before a run,
    // so it does not count.
    EXPECT_EQ(3u, HostScripts::GetRuns().size());
}

// ---------------------------------------------------------------- colour values

TEST_F(OperationsTest, ColourReaderCases) {
    // An RGB colour whose name looks like the start of a CMYK value. It is put in the swatch list
    // so that the check after the loop can tell a match by name from reading the text as numbers.
    UID namedLikeCMYK = HostSwatches::CreateColor(doc, PMString("c=1 special"), kPMCsRGB, {0, 0, 0});
    HostSwatches::AddSwatch(Ref(doc, namedLikeCMYK));
    // CMYK parts are percentages, so 12.5 becomes 0.125, and a part that is not a number, such as
    // "y=x", becomes 0. Hex pairs are divided by 255: 80 is 128 / 255. The swatch command and the
    // list entry are checked separately because the text without semicolons runs the command, yet
    // its colour is not in the list. An unknown name makes a listed CMYK swatch with 0.5 in each
    // part.
    const struct {
        const char* text;
        int32 space;
        std::vector<PMReal> comps;
        int32 addSwatchCommands;
        bool inList;
    } cases[] = {
        {"c=0;m=100;y=100;k=0;", kPMCsCMYK, {0, 1, 1, 0}, 0, false},
        {"c=0m=100y=100k=0", kPMCsCMYK, {0, 1, 1, 0}, 1, false},
        {"c=12.5;m=0;y=x;k=100;", kPMCsCMYK, {0.125, 0, 0, 1}, 0, false},
        {"c=10;k=40;", kPMCsCMYK, {0.1, 0, 0, 0.4}, 0, false},  // missing markers read as far as they go
        {"#FF8000", kPMCsRGB, {1, 128 / 255.0, 0}, 0, false},
        {"#ff8000", kPMCsRGB, {1, 128 / 255.0, 0}, 0, false},
        {"#G1", kPMCsRGB, {0, 0, 0}, 0, false},
        {"Corporate Blue", kPMCsCMYK, {0.5, 0.5, 0.5, 0.5}, 1, true},
    };
    for (const auto& c : cases) {
        // Cleared for each row so that the count of swatch commands belongs to this text alone.
        CmdUtils::ClearJournal();
        UID uid = f.GetColorUID(doc, WideString(c.text));
        ASSERT_TRUE(uid.IsValid()) << c.text;
        EXPECT_EQ(c.space, HostSwatches::GetColorSpace(Ref(doc, uid))) << c.text;
        std::vector<PMReal> got = HostSwatches::GetComponents(Ref(doc, uid));
        ASSERT_EQ(c.comps.size(), got.size()) << c.text;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(c.comps[i], got[i], 1e-12) << c.text << " " << i;
        EXPECT_EQ(c.addSwatchCommands, CountCommands(kAddSwatchCmdBoss)) << c.text;
        EXPECT_EQ(c.inList, HostSwatches::IsInSwatchList(Ref(doc, uid)) != 0) << c.text;
    }
    // Counted after the loop, so "Corporate Blue" is already included. Looking that name up again
    // must find the swatch made there and leave the count unchanged.
    int32 colours = HostSwatches::GetAllColors(doc).Length();
    // a swatch of the whole text's name wins, also with "c=" in it; nothing is made
    EXPECT_EQ(namedLikeCMYK, f.GetColorUID(doc, WideString("c=1 special")));
    EXPECT_EQ(HostSwatches::FindSwatch(doc, PMString("Corporate Blue")),
              f.GetColorUID(doc, WideString("Corporate Blue")));
    EXPECT_EQ(colours, HostSwatches::GetAllColors(doc).Length());
    // colour values make a new colour every time
    EXPECT_NE(f.GetColorUID(doc, WideString("#000000")), f.GetColorUID(doc, WideString("#000000")));
    EXPECT_EQ(kInvalidUID, f.GetColorUID(doc, WideString("")));
    EXPECT_EQ(kInvalidUID, f.GetColorUID(UIDRef(), WideString("#FFFFFF")));
    // The two "#000000" calls made one colour each; the empty text and the null document made
    // none.
    EXPECT_EQ(colours + 2, HostSwatches::GetAllColors(doc).Length());
}

TEST_F(OperationsTest, ColourWriterAndReaderAgree) {
    // The writer prints CMYK as percentages without trailing zeros, so 0.0049 becomes 0.49. RGB
    // parts are cut off, not rounded: 0.5 * 255 = 127.5 is written as 7F. A colour with no space
    // gives empty text.
    const struct {
        int32 space;
        std::vector<PMReal> comps;
        const char* text;
    } cases[] = {
        {kPMCsCMYK, {0, 1, 1, 0}, "c=0;m=100;y=100;k=0;"},
        {kPMCsCMYK, {0.125, 0.333, 0.5, 0.0049}, "c=12.5;m=33.3;y=50;k=0.49;"},
        {kPMCsRGB, {1, 0, 0}, "#FF0000"},
        {kPMCsRGB, {0.5, 0, 0}, "#7F0000"},
        {kPMCsNone, {}, ""},
    };
    for (const auto& c : cases) {
        UIDRef colour = Ref(doc, HostSwatches::CreateColor(doc, PMString("x"), c.space, c.comps));
        PMString text = TGeneric::ConvertColor(doc, colour);
        EXPECT_EQ(PMString(c.text), text) << c.text;
        // Only CMYK is read back. RGB loses precision in the two hex digits, where 0.5 would
        // return as 127 / 255, and the empty text of the last row makes no colour.
        if (c.space != kPMCsCMYK) continue;
        UIDRef back = Ref(doc, f.GetColorUID(doc, WideString(text)));
        std::vector<PMReal> got = HostSwatches::GetComponents(back);
        for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(c.comps[i], got[i], 1e-12);
    }
    // A page is not a colour, and a valid colour without a document cannot be converted either;
    // both give empty text.
    EXPECT_EQ(PMString(), TGeneric::ConvertColor(doc, page));
    EXPECT_EQ(PMString(), TGeneric::ConvertColor(UIDRef(), Ref(doc, HostSwatches::FindSwatch(doc, PMString("Black")))));
}

// ---------------------------------------------------------------- script labels

namespace {
// Counts the change messages sent for script labels. It lives on the test's stack, so AddRef and
// Release do nothing and its lifetime does not depend on reference counts.
class LabelObserver : public IObserver {
public:
    IPMUnknown* QueryInterface(PMIID) const override { return nullptr; }
    void AddRef() const override {}
    void Release() const override {}
    void Update(const ClassID&, ISubject*, const PMIID& protocol, void*) override {
        // Messages of other protocols are ignored, so the count stays tied to label changes.
        if (protocol == IID_ISCRIPTLABEL) ++heard;
    }
    int heard = 0;
};
}  // namespace

TEST_F(OperationsTest, LabelWritesReachObserversOnlyThroughTheNotifyingPath) {
    UIDRef item = Rect(PMRect(0, 0, 5, 5));
    LabelObserver observer;
    InterfacePtr<ISubject> subject(item, IID_ISUBJECT);
    ASSERT_TRUE(subject);
    subject->AttachObserver(&observer, IID_ISCRIPTLABEL);
    MTObject object;
    int32 transactions = doc.GetDataBase()->GetTransactionCount();
    // SetScriptTagValue takes the key before the value, while SetFrameLabel below takes the value
    // before the key. This direct write stores the label without a message and without a
    // transaction.
    object.SetScriptTagValue(item, PMString("QuorvaneFieldname"), PMString("Title"));
    EXPECT_EQ(0, observer.heard);
    EXPECT_EQ(transactions, doc.GetDataBase()->GetTransactionCount());
    f.SetFrameLabel(item, PMString("42"), PMString("QuorvaneID"));
    EXPECT_EQ(1, observer.heard);
    // Without a key the text goes into the plain label, which is stored apart from the keyed ones
    // but notifies in the same way.
    f.SetFrameLabel(item, PMString("plain text"));
    EXPECT_EQ(2, observer.heard);
    // One transaction for each of the two SetFrameLabel calls; the direct write added none.
    EXPECT_EQ(transactions + 2, doc.GetDataBase()->GetTransactionCount());
    // Both classes read the same store: a label written through one is found through the other.
    EXPECT_EQ(PMString("42"), object.GetQuorvaneID(item));
    EXPECT_EQ(PMString("42"), object.GetScriptTagValue(item, PMString("QuorvaneID")));
    EXPECT_EQ(PMString("Title"), f.GetFrameLabel(item, PMString("QuorvaneFieldname")));
    EXPECT_EQ(PMString("plain text"), HostLabels::GetPlainLabel(item));
    f.SetFrameLabel(item, PMString(), PMString("QuorvaneID"));
    EXPECT_EQ(PMString(), object.GetQuorvaneID(item));
    EXPECT_EQ(PMString("plain text"), HostLabels::GetPlainLabel(item));  // keyed and plain are apart
    // The item outlives this function's locals, so the observer must be detached before it goes
    // out of scope, or the subject would keep a pointer to a dead object.
    subject->DetachObserver(&observer, IID_ISCRIPTLABEL);
    // no database, no label store: empty, and writers do nothing
    UIDRef layer = Ref(doc, HostLayers::GetActiveLayer(doc));
    for (const UIDRef& o : {UIDRef(), layer}) {
        f.SetFrameLabel(o, PMString("v"), PMString("k"));
        object.SetScriptTagValue(o, PMString("k"), PMString("v"));
        EXPECT_EQ(PMString(), f.GetFrameLabel(o, PMString("k")));
        EXPECT_EQ(PMString(), object.GetScriptTagValue(o, PMString("k")));
    }
}

// ---------------------------------------------------------------- frames

TEST_F(OperationsTest, GroupItemsOfNoneOneAndTwo) {
    UIDList none(doc.GetDataBase());
    EXPECT_EQ(UIDRef::gNull, f.GroupItems(&none));
    EXPECT_EQ(UIDRef::gNull, f.GroupItems(nullptr));
    UIDRef a = Rect(PMRect(0, 0, 5, 5)), b = Rect(PMRect(10, 0, 15, 5));
    UIDList one(a);
    // A single item is handed back as it is, without a group around it and without a group
    // command. Callers can use the result as one item either way.
    EXPECT_EQ(a, f.GroupItems(&one));
    EXPECT_EQ(0, CountCommands(kGroupCmdBoss));
    UIDList two(a);
    two.Append(b.GetUID());
    UIDRef group = f.GroupItems(&two);
    EXPECT_TRUE(HostPageItems::IsGroup(group));
    EXPECT_EQ(2, two.Length());  // the caller's list is left as it was
}

TEST_F(OperationsTest, TextFrameColumnsAndGutter) {
    TextPrefs prefs;
    // The preferences are read first so that writing them back changes just the column count and
    // the gutter.
    HostPreferences::GetTextPrefs(doc, &prefs);
    prefs.textFrameColumns = 2;
    prefs.textFrameGutter = 9;
    HostPreferences::SetTextPrefs(doc, prefs);
    // A column count of 0 or -1 takes both values from the preferences, here 2 and 9. One column
    // keeps its count but still takes the preference gutter, so the given 30 is not used; three
    // columns use the given 8.
    const struct {
        int32 columns;
        PMReal gutter;
        int32 wantColumns;
        PMReal wantGutter;
    } cases[] = {{1, 30, 1, 9}, {0, 30, 2, 9}, {-1, 30, 2, 9}, {3, 8, 3, 8}};
    for (const auto& c : cases) {
        // The corners are given in reverse, right before left and bottom before top. The frame
        // must come out with ordered bounds.
        UIDRef frame = f.CreateTextFrame(page, PMRect(100, -200, 0, -300), c.columns, 0, c.gutter);
        ASSERT_TRUE(HostPageItems::IsTextFrame(frame)) << c.columns;
        EXPECT_EQ(c.wantColumns, HostStories::GetColumnCount(frame)) << c.columns;
        EXPECT_EQ(c.wantGutter, HostStories::GetColumnGutter(frame)) << c.columns;
        EXPECT_EQ(PMRect(0, -300, 100, -200), HostGeometry::GetPasteboardBounds(frame));
    }
    EXPECT_EQ(UIDRef::gNull, f.CreateTextFrame(UIDRef(), PMRect(0, 0, 1, 1), 1, 0, 0));
}

TEST_F(OperationsTest, TextInsetFromXMLAttributes) {
    UIDRef frame = f.CreateTextFrame(page, PMRect(0, 0, 100, 100), 1, 0, 0);
    ASSERT_EQ(kSuccess, HostXML::ImportXMLString(doc, "<F margin-top=\"10\"/>"));
    // The insets are stored as left, top, right, bottom, so margin-top lands at index 1.
    // Attributes that are absent count as 0. The last argument 0 means the numbers are points.
    f.SetTextInset(frame, HostXML::GetRootElement(doc), 0);
    PMReal in[4];
    HostStories::GetTextInset(frame, in);
    EXPECT_EQ(0, in[0]);
    EXPECT_EQ(10, in[1]);
    EXPECT_EQ(0, in[2]);
    // With the flag 1 the same attribute is read as millimetres: 10 * 72 / 25.4 = 28.3465 points.
    f.SetTextInset(frame, HostXML::GetRootElement(doc), 1);
    HostStories::GetTextInset(frame, in);
    EXPECT_NEAR(28.3465, in[1], 1e-4);
    f.SetTextInset(frame, PMRect(1, 2, 3, 4));
    HostStories::GetTextInset(frame, in);
    EXPECT_EQ(3, in[2]);
    // The bottom inset of 4 from the rectangle above must survive, so an invalid element is not
    // treated as one with zero margins.
    f.SetTextInset(frame, kInvalidXMLReference, 0);  // changes nothing
    HostStories::GetTextInset(frame, in);
    EXPECT_EQ(4, in[3]);
}

TEST_F(OperationsTest, CopyTextFramePropertiesCopiesColumnsAndTransformation) {
    UIDRef source = f.CreateTextFrame(page, PMRect(0, -300, 100, -200), 3, 0, 7);
    UIDRef target = f.CreateTextFrame(page, PMRect(200, -300, 260, -250), 1, 0, 0);
    PMPoint c = HostGeometry::GetCenter(source);
    // The source is turned, skewed and scaled through the host directly, so the angles have no
    // sign change and the target must show the same 30 and 12.
    HostGeometry::Rotate(UIDList(source), c, 30);
    HostGeometry::Skew(UIDList(source), c, 12);
    HostGeometry::Scale(UIDList(source), c, 2, 0.5);
    // Remembered because the transformation is applied about the target's own centre: the target
    // takes over the shape of the change, not the position of the source.
    PMPoint targetCentre = HostGeometry::GetCenter(target);
    f.CopyTextFrameProperties(source, target);
    EXPECT_EQ(3, HostStories::GetColumnCount(target));
    EXPECT_EQ(7, HostStories::GetColumnGutter(target));
    EXPECT_NEAR(30, HostGeometry::GetRotationAngle(target), 1e-9);
    EXPECT_NEAR(12, HostGeometry::GetSkewAngle(target), 1e-9);
    EXPECT_NEAR(2, HostGeometry::GetXScale(target), 1e-9);
    EXPECT_NEAR(0.5, HostGeometry::GetYScale(target), 1e-9);
    EXPECT_NEAR(targetCentre.X(), HostGeometry::GetCenter(target).X(), 1e-9);
    // an unskewed source gives no skew
    UIDRef plain = f.CreateTextFrame(page, PMRect(0, 0, 10, 10), 1, 0, 0);
    UIDRef other = f.CreateTextFrame(page, PMRect(0, 0, 10, 10), 1, 0, 0);
    f.CopyTextFrameProperties(plain, other);
    EXPECT_EQ(0, HostGeometry::GetSkewAngle(other));
    // not text frames: nothing
    UIDRef rect = Rect(PMRect(0, 0, 5, 5));
    // The source is still rotated by 30, so an angle of 0 on the rectangle shows that it was not
    // touched.
    f.CopyTextFrameProperties(source, rect);
    EXPECT_EQ(0, HostGeometry::GetRotationAngle(rect));
}

TEST_F(OperationsTest, PlacingFilesReplacesStaleMissingLinks) {
    ASSERT_TRUE(WritePNG(File("img.png"), 40, 20));
    UIDRef frame = f.PlaceFileInFrame(IDFile(File("img.png")), page, PMRect(10, -300, 110, -200));
    ASSERT_TRUE(HostPageItems::IsGraphicFrame(frame));
    UIDRef oldImage = Ref(doc, HostImages::GetFrameContent(frame));
    // linked and not missing: nothing is deleted
    EXPECT_TRUE(f.DeleteMissingLinks(doc.GetDataBase(), IDFile(File("img.png"))).IsEmpty());
    // the file goes missing and the document learns it; then it comes back
    std::remove(File("img.png").c_str());
    // The document learns that the file is gone only through this update. Writing the file again
    // afterwards does not refresh the link, which leaves a missing link to a file that exists.
    HostLinks::UpdateLinkStates(doc);
    ASSERT_EQ(kLinkMissing, HostLinks::GetState(Ref(doc, HostLinks::GetLinkOf(oldImage))));
    ASSERT_TRUE(WritePNG(File("img.png"), 40, 20));
    UIDRef target = Rect(PMRect(200, -300, 300, -200));
    ASSERT_TRUE(f.ImportResourceToFrame(target, IDFile(File("img.png"))));
    // the stale link is gone and its image is tied to the file again
    URI uri = URI::FromFile(IDFile(File("img.png")));
    EXPECT_EQ(0, HostLinks::FindLinks(doc, uri, kLinkMissing).Length());
    // One link belongs to the old image and one to the newly placed one.
    EXPECT_EQ(2, HostLinks::FindLinks(doc, uri, kLinkNormal).Length());
    EXPECT_EQ(kLinkNormal, HostLinks::GetState(Ref(doc, HostLinks::GetLinkOf(oldImage))));
    // the new image is centred in the frame
    UIDRef placed = Ref(doc, HostImages::GetFrameContent(target));
    // The 40 by 20 image keeps its size and is centred on (250, -250), the middle of the target:
    // 230 to 270 across and -260 to -240 down.
    EXPECT_EQ(PMRect(230, -260, 270, -240), HostGeometry::GetPasteboardBounds(placed));
    EXPECT_TRUE(HostPageItems::IsGraphicFrame(target));
}

TEST_F(OperationsTest, PlacingMissingOrForeignFilesFails) {
    UIDRef target = Rect(PMRect(0, 0, 50, 50));
    EXPECT_FALSE(f.ImportResourceToFrame(target, IDFile(File("none.png"))));
    ASSERT_TRUE(WriteFileText(File("t.txt"), "text"));
    EXPECT_FALSE(f.ImportResourceToFrame(target, IDFile(File("t.txt"))));
    EXPECT_EQ(kInvalidUID, HostImages::GetFrameContent(target));
    EXPECT_EQ(UIDRef::gNull, f.PlaceFileInFrame(IDFile(File("t.txt")), page, PMRect(0, 0, 10, 10)));
    EXPECT_EQ(UIDRef::gNull, f.PlaceFileInFrame(IDFile(File("none.png")), page, PMRect(0, 0, 10, 10)));
    // Only the target rectangle is on the page, so the failed placements left no empty frame
    // behind.
    EXPECT_EQ(1, HostPages::GetItemsOnPage(page).Length());
}

// ---------------------------------------------------------------- appearance

TEST_F(OperationsTest, BlendModesByExactName) {
    // The rows share one item and their order matters: "Nothing" is expected to read 0 because
    // "Normal" was set just before it.
    const struct {
        const char* name;
        int32 mode;
    } cases[] = {{"Multiply", 1}, {"multiply", 1}, {"Soft Light", 4}, {"Luminosity", 15}, {"Num Blending Modes", 17},
                 {"Normal", 0},   {"Nothing", 0}};
    UIDRef item = Rect(PMRect(0, 0, 5, 5));
    for (const auto& c : cases) {
        f.SetTransparency(item, PMString(c.name));  // unknown names keep the mode set before
        EXPECT_EQ(c.mode, HostAppearance::GetBlendMode(item)) << c.name;
    }
    // Opacity is a percentage, 35 and not 0.35.
    f.SetOpacity(item, 35);
    EXPECT_EQ(35, HostAppearance::GetOpacity(item));
}

TEST_F(OperationsTest, CornerShapesAndRadii) {
    UIDRef item = Rect(PMRect(0, 0, 50, 50));
    // One name applies to the four corners; four names divided by bars go to corners 1 to 4 in
    // turn.
    f.SetCornerType(item, PMString("Rounded"));
    for (int32 i = 1; i <= 4; ++i) EXPECT_EQ(kRoundedCornerBoss, HostAppearance::GetCorner(item, i).shape);
    f.SetCornerType(item, PMString("Rounded|Bevel|Rounded|Bevel"));
    EXPECT_EQ(kBevelCornerBoss, HostAppearance::GetCorner(item, 2).shape);
    EXPECT_EQ(kRoundedCornerBoss, HostAppearance::GetCorner(item, 3).shape);
    // A list with a number of names other than one or four is ignored, and so are an empty text
    // and an unknown name. Corner 4 keeps the bevel set above.
    const char* ignored[] = {"Rounded|Bevel", "Inset|Inset|Inset",          "Fancy|Fancy|Fancy|Fancy|Fancy", "",
                             "Square",        "Rounded|Bevel|rounded|Bevel"};
    for (const char* t : ignored) {
        f.SetCornerType(item, PMString(t));
        EXPECT_EQ(kBevelCornerBoss, HostAppearance::GetCorner(item, 4).shape) << t;
    }
    EXPECT_EQ(kInvalidClass, f.GetCornerClass(PMString("rounded")));
    EXPECT_EQ(kFancyCornerBoss, f.GetCornerClass(PMString("Fancy")));
    // The flag 1 means millimetres: 5 * 72 / 25.4 = 14.1732 points for each corner. With 0, as in
    // the next call, the numbers are points, and four values go to the corners in order.
    f.SetCornerRadius(item, PMString("5"), 1);
    for (int32 i = 1; i <= 4; ++i) EXPECT_NEAR(14.1732, HostAppearance::GetCorner(item, i).radius, 1e-4);
    f.SetCornerRadius(item, PMString("2|2|0|0"), 0);
    EXPECT_EQ(2, HostAppearance::GetCorner(item, 2).radius);
    EXPECT_EQ(0, HostAppearance::GetCorner(item, 3).radius);
    EXPECT_EQ(kBevelCornerBoss, HostAppearance::GetCorner(item, 2).shape);  // radii keep the shapes
}

TEST_F(OperationsTest, FittingNamesIgnoreCase) {
    ASSERT_TRUE(WritePNG(File("wide.png"), 200, 100));
    UIDRef frame = f.PlaceFileInFrame(IDFile(File("wide.png")), page, PMRect(0, 0, 100, 100));
    UIDRef image = Ref(doc, HostImages::GetFrameContent(frame));
    // An unknown action leaves the image at its placed size of 200 by 100, reaching beyond the 100
    // by 100 frame.
    f.ApplyFittingAction(frame, PMString("nothing known"));
    EXPECT_EQ(PMRect(0, 0, 200, 100), HostGeometry::GetPasteboardBounds(image));
    // Fitting 200 by 100 into the frame takes the factor 0.5, giving 100 by 50. Centring leaves 25
    // above and below, hence 25 to 75.
    f.ApplyFittingAction(frame, PMString("fit content proportionally and center"));
    EXPECT_EQ(PMRect(0, 25, 100, 75), HostGeometry::GetPasteboardBounds(image));
    // Here both sides are stretched to the frame separately, so the image becomes 100 by 100 and
    // loses its proportions.
    f.ApplyFittingAction(frame, PMString("FIT CONTENT TO FRAME"));
    EXPECT_EQ(PMRect(0, 0, 100, 100), HostGeometry::GetPasteboardBounds(image));
}

TEST_F(OperationsTest, IsLockedSeesTheLockSetters) {
    UIDRef item = Rect(PMRect(0, 0, 5, 5));
    EXPECT_FALSE(f.IsLocked(item));
    // The lock is set by one host function and removed by another; IsLocked must follow both. A
    // null reference and a page count as not locked.
    HostAppearance::SetLockedDirect(item, kTrue);
    EXPECT_TRUE(f.IsLocked(item));
    HostAppearance::SetLocked(UIDList(item), kFalse);
    EXPECT_FALSE(f.IsLocked(item));
    EXPECT_FALSE(f.IsLocked(UIDRef()));
    EXPECT_FALSE(f.IsLocked(page));
}
