// Appearance, styles, swatches and script labels.
#include "DocumentTestSupport.h"
#include "CaseName.h"

#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Exercises the appearance, swatch and label calls against real documents made by the base
// fixture. Most tests set values through the host functions and read them back. Many then save,
// reopen and read again, which checks both the live model and the file format. An object keeps its
// UID across a reopen but belongs to a new database, so each reference has to be rebuilt from the
// reopened document and the old UID. Table-driven tests run one body over many cases, comparing
// against a text snapshot for looks and a map of expected values for labels.
class AppearanceTest : public DocumentTest {
protected:
    // The base set-up runs first, because NewDoc and the other helpers belong to that fixture. The
    // rectangle sits at negative y, from -300 to -250, so it does not overlap the items that tests
    // add to the same page from 0 downwards.
    void SetUp() override {
        DocumentTest::SetUp();
        doc = NewDoc();
        item = Ref(doc, HostPageItems::CreateRectangle(Page(doc, 0), PMRect(0, -300, 100, -250)));
    }
    UIDRef doc, item;
};

// Pins what a new shape carries before any setter runs. Styles and colours are held as UIDs, so a
// name is checked by resolving the UID to a reference first, and kInvalidUID stands for no colour
// at all.
TEST_F(AppearanceTest, NewItemDefaults) {
    EXPECT_EQ(1, HostAppearance::GetStrokeWeight(item));
    EXPECT_EQ(HostSwatches::FindSwatch(doc, PMString("Black")), HostAppearance::GetStrokeColor(item));
    EXPECT_EQ(kInvalidUID, HostAppearance::GetFillColor(item));
    EXPECT_EQ(PMString("Solid"), HostStyles::GetStrokeStyleName(Ref(doc, HostAppearance::GetStrokeType(item))));
    // A shape takes the graphic default, as a layout host gives it.
    EXPECT_EQ(PMString("[Basic Graphics Frame]"),
              HostStyles::GetObjectStyleName(Ref(doc, HostAppearance::GetObjectStyle(item))));
    EXPECT_EQ(100, HostAppearance::GetOpacity(item));
    EXPECT_EQ(PMString("None"), HostAppearance::GetEndArrowhead(item));
    UIDRef text = Ref(doc, HostPageItems::CreateTextFrame(Page(doc, 0), PMRect(0, 0, 10, 10)));
    EXPECT_EQ(PMString("[Basic Text Frame]"),
              HostStyles::GetObjectStyleName(Ref(doc, HostAppearance::GetObjectStyle(text))));
    // Unlike the rectangle above, which starts with a Black stroke, a new text frame has no stroke
    // colour.
    EXPECT_EQ(kInvalidUID, HostAppearance::GetStrokeColor(text));
}

// The setters used here keep numbers as given, with no clamping and no check against known
// enumeration values: a cap of 7 and a join of -3 come back as 7 and -3. A range check added to
// one of them would break this test. Contrast a negative stroke weight, which is refused, and
// colour components, which are clamped.
TEST_F(AppearanceTest, ValuesPassThroughUnchanged) {
    UIDList l(item);
    ASSERT_EQ(kSuccess, HostAppearance::SetStrokeWeight(l, 2.5));
    ASSERT_EQ(kSuccess, HostAppearance::SetLineCap(l, 7));
    ASSERT_EQ(kSuccess, HostAppearance::SetJoinType(l, -3));
    ASSERT_EQ(kSuccess, HostAppearance::SetMiterLimit(l, 0));
    ASSERT_EQ(kSuccess, HostAppearance::SetStrokeAlignment(l, 2));
    ASSERT_EQ(kSuccess, HostAppearance::SetStartArrowhead(l, PMString("CurvedArrowHead")));
    ASSERT_EQ(kSuccess, HostAppearance::SetBlendMode(l, 17));
    ASSERT_EQ(kSuccess, HostAppearance::SetOpacity(l, 55.5));
    // Only some fields are changed, each to a value that differs from its neighbours, so a field
    // written to or read from the wrong place in the file shows up as a mismatch.
    TextWrapData w;
    w.mode = 8;
    w.side = 5;
    w.offsets[2] = 3.5;
    w.contourType = -1;
    ASSERT_EQ(kSuccess, HostAppearance::SetTextWrap(l, w));
    FittingOptions f;
    f.referencePoint = 8;
    f.crop[3] = 1.25;
    f.fittingType = 3;
    ASSERT_EQ(kSuccess, HostAppearance::SetFittingOptions(l, f));
    UIDRef again = SaveAndReopen(doc, "appearance.indd");
    // The UID is still good after reopening, but the old reference names the old database, so the
    // item is looked up again in the reopened one.
    UIDRef it = Ref(again, item.GetUID());
    EXPECT_EQ(2.5, HostAppearance::GetStrokeWeight(it));
    EXPECT_EQ(7, HostAppearance::GetLineCap(it));
    EXPECT_EQ(-3, HostAppearance::GetJoinType(it));
    EXPECT_EQ(0, HostAppearance::GetMiterLimit(it));
    EXPECT_EQ(2, HostAppearance::GetStrokeAlignment(it));
    EXPECT_EQ(PMString("CurvedArrowHead"), HostAppearance::GetStartArrowhead(it));
    EXPECT_EQ(17, HostAppearance::GetBlendMode(it));
    EXPECT_EQ(55.5, HostAppearance::GetOpacity(it));
    TextWrapData wb = HostAppearance::GetTextWrap(it);
    EXPECT_EQ(8, wb.mode);
    EXPECT_EQ(5, wb.side);
    EXPECT_EQ(3.5, wb.offsets[2]);
    EXPECT_EQ(-1, wb.contourType);
    FittingOptions fb = HostAppearance::GetFittingOptions(it);
    EXPECT_EQ(8, fb.referencePoint);
    EXPECT_EQ(1.25, fb.crop[3]);
}

// Corners, line ends, text wrap and fitting as one text, reals to the bit
// (-0 apart from 0).
std::string DescribeLooks(const UIDRef& item) {
    // The text serves as a snapshot: two items have the same looks when their strings are equal,
    // and a failed comparison prints both in full. A look left out here would go unchecked by
    // every LooksTest case.
    std::ostringstream s;
    auto real = [&s](PMReal v) {
        char text[48];
        // %a writes a double exactly in hexadecimal, so no rounding can hide a difference. It also
        // keeps the sign of zero, giving 0x0p+0 and -0x0p+0, which == would treat as equal.
        std::snprintf(text, sizeof text, "%a ", v);
        s << text;
    };
    // Corners are numbered from 1 to 4, not from 0.
    for (int32 corner = 1; corner <= 4; ++corner) {
        const CornerData c = HostAppearance::GetCorner(item, corner);
        s << c.shape.Get() << ' ';
        real(c.radius);
    }
    s << HostAppearance::GetStartArrowhead(item) << ' ' << HostAppearance::GetEndArrowhead(item) << ' ';
    const TextWrapData w = HostAppearance::GetTextWrap(item);
    s << w.mode << ' ' << w.invert << ' ' << w.ignoreWrap << ' ' << w.side << ' ' << w.contourType << ' ';
    for (PMReal o : w.offsets) real(o);
    const FittingOptions f = HostAppearance::GetFittingOptions(item);
    s << f.referencePoint << ' ' << f.fittingType << ' ' << f.autoFit << ' ';
    for (PMReal c : f.crop) real(c);
    return s.str();
}

struct LooksCase {
    const char* label;
    // Makes the change through the public setters. Its result must be kSuccess or the test stops
    // there.
    std::function<ErrorCode(const UIDList&)> apply;
    // Compared with whether the snapshot text is unchanged, so it must be true for a case that
    // ends on the default values and false for one that differs only in the sign of a zero.
    bool staysDefault;  // the change leaves every look at its default
};

// Gives four equal corners, the number SetCorners expects; a list of three is refused, as
// InvalidTargetsAndValuesFail shows.
std::vector<CornerData> Corners(ClassID shape, PMReal radius) {
    CornerData c;
    c.shape = shape;
    c.radius = radius;
    return std::vector<CornerData>(4, c);
}

// A default-made value, changed.
template <class T>
T With(const std::function<void(T&)>& change) {
    // Fields the change does not touch keep the type's own defaults, so a case differs from the
    // default only where it says so. Callers must name T, as in With<TextWrapData>, because it
    // cannot be deduced from a lambda through std::function.
    T value;
    change(value);
    return value;
}

// Cases come in three sorts: a real change, a change to minus zero, and a return to the default.
// Minus zero matters because -0.0 == 0 is true, so code that drops default values by plain
// comparison would lose the sign, while DescribeLooks would still tell the two apart.
const LooksCase kLooksCases[] = {
    {"rounded corners", [](const UIDList& l) { return HostAppearance::SetCorners(l, Corners(kRoundedCornerBoss, 5)); },
     false},
    {"plain corners of radius minus zero",
     [](const UIDList& l) { return HostAppearance::SetCorners(l, Corners(kInvalidClass, -0.0)); }, false},
    {"plain corners again", [](const UIDList& l) { return HostAppearance::SetCorners(l, Corners(kInvalidClass, 0)); },
     true},
    {"start arrowhead",
     [](const UIDList& l) { return HostAppearance::SetStartArrowhead(l, PMString("CurvedArrowHead")); }, false},
    {"end arrowhead", [](const UIDList& l) { return HostAppearance::SetEndArrowhead(l, kBarArrowHeadBoss); }, false},
    {"arrowhead of a name the host does not know",
     [](const UIDList& l) { return HostAppearance::SetStartArrowhead(l, PMString("Hand-drawn arrowhead")); }, false},
    {"no end arrowhead again", [](const UIDList& l) { return HostAppearance::SetEndArrowhead(l, PMString("None")); },
     true},
    {"wrap inverted",
     [](const UIDList& l) {
         return HostAppearance::SetTextWrap(l, With<TextWrapData>([](TextWrapData& w) { w.invert = kTrue; }));
     },
     false},
    {"wrap offset minus zero",
     [](const UIDList& l) {
         // One offset becomes -0.0 and the other fields stay at their defaults, so the whole value
         // compares equal to a default one by == and yet must be kept.
         return HostAppearance::SetTextWrap(l, With<TextWrapData>([](TextWrapData& w) { w.offsets[1] = -0.0; }));
     },
     false},
    {"fitting crop",
     [](const UIDList& l) {
         return HostAppearance::SetFittingOptions(l, With<FittingOptions>([](FittingOptions& f) {
                                                      f.crop[0] = 2.5;
                                                      f.autoFit = kTrue;
                                                  }));
     },
     false},
    {"fitting crop minus zero",
     [](const UIDList& l) {
         return HostAppearance::SetFittingOptions(l, With<FittingOptions>([](FittingOptions& f) { f.crop[3] = -0.0; }));
     },
     false},
    {"every look changed then set back",
     [](const UIDList& l) {
         // Each look is moved off its default first and then set back, so the item has held
         // non-default values before it returns. The snapshot must then match that of an item
         // never touched.
         HostAppearance::SetCorners(l, Corners(kBevelCornerBoss, 3));
         HostAppearance::SetStartArrowhead(l, kSimpleArrowHeadBoss);
         HostAppearance::SetTextWrap(l, With<TextWrapData>([](TextWrapData& w) { w.mode = 2; }));
         HostAppearance::SetFittingOptions(l, With<FittingOptions>([](FittingOptions& f) { f.fittingType = 3; }));
         HostAppearance::SetCorners(l, Corners(kInvalidClass, 0));
         HostAppearance::SetStartArrowhead(l, PMString("None"));
         HostAppearance::SetTextWrap(l, TextWrapData());
         return HostAppearance::SetFittingOptions(l, FittingOptions());
     },
     true},
};

// Takes the document and rectangle from AppearanceTest's SetUp, and so gets a fresh pair for each
// case of the table.
class LooksTest : public AppearanceTest, public ::testing::WithParamInterface<LooksCase> {};

// Each look keeps its value, to the bit, through a failed sequence and a file,
// and changes no other item; a look set back to its default reads as one.
TEST_P(LooksTest, KeepTheirValuesThroughAFailedSequenceAndAFile) {
    // A bystander on the same page. It is checked after every stage to show that a change to one
    // item does not leak into another, for example through shared storage.
    UIDRef other = Ref(doc, HostPageItems::CreateRectangle(Page(doc, 0), PMRect(0, 0, 20, 20)));
    const std::string defaults = DescribeLooks(item);
    // Both rectangles must start alike, since the one string of defaults is used below as the
    // expected text for each of them.
    ASSERT_EQ(defaults, DescribeLooks(other));
    ASSERT_EQ(kSuccess, GetParam().apply(UIDList(item)));
    const std::string changed = DescribeLooks(item);
    // Compares two booleans: the text must equal the defaults exactly when the case says so. A
    // case wrongly marked fails here, and the streamed text shows what the item holds.
    EXPECT_EQ(GetParam().staysDefault, changed == defaults) << changed;
    EXPECT_EQ(defaults, DescribeLooks(other));
    // a failed sequence puts the looks back as they were
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    // The three setters inside the sequence all succeed. They touch corners, an arrowhead and the
    // other item's wrap, so the rollback has to restore several looks on two items, including one
    // that held only defaults.
    ICommandSequence* seq = CmdUtils::BeginCommandSequence();
    ASSERT_TRUE(seq);
    ASSERT_EQ(kSuccess, HostAppearance::SetCorners(UIDList(item), Corners(kFancyCornerBoss, 7)));
    ASSERT_EQ(kSuccess, HostAppearance::SetEndArrowhead(UIDList(item), kCircleArrowHeadBoss));
    ASSERT_EQ(kSuccess,
              HostAppearance::SetTextWrap(UIDList(other), With<TextWrapData>([](TextWrapData& w) { w.mode = 1; })));
    // The global error code decides how the sequence ends. Set to failure before
    // EndCommandSequence, it makes the whole sequence roll back, although each command in it
    // succeeded.
    ErrorUtils::PMSetGlobalErrorCode(kFailure);
    CmdUtils::EndCommandSequence(seq);
    // The error is global and outlasts the sequence, so it is cleared before the save and the
    // later checks.
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    EXPECT_EQ(changed, DescribeLooks(item));
    EXPECT_EQ(defaults, DescribeLooks(other));
    UIDRef again = SaveAndReopen(doc, "looks.indd");
    ASSERT_TRUE(again.GetDataBase());
    EXPECT_EQ(changed, DescribeLooks(Ref(again, item.GetUID())));
    EXPECT_EQ(defaults, DescribeLooks(Ref(again, other.GetUID())));
    // read back, the item's looks write as they did
    UIDRef twice = SaveAndReopen(again, "looks-again.indd");
    ASSERT_TRUE(twice.GetDataBase());
    EXPECT_EQ(changed, DescribeLooks(Ref(twice, item.GetUID())));
    // Compares the whole text of both files. Reading must therefore lose nothing and add nothing,
    // such as a default written out explicitly, and what is written must not depend on the file's
    // name or the time of saving.
    EXPECT_EQ(ReadWholeFileText(File("looks.indd")), ReadWholeFileText(File("looks-again.indd")));
}

INSTANTIATE_TEST_SUITE_P(Changes, LooksTest, ::testing::ValuesIn(kLooksCases), CaseNameOf<&LooksCase::label>());

// Setters report bad input by returning kFailure: an empty list, a negative weight, three corners
// instead of four, or a page's UID where a stroke style or a colour is wanted. Getters have no
// error result, so an empty reference reads as 0 or false.
TEST_F(AppearanceTest, InvalidTargetsAndValuesFail) {
    UIDList none(doc.GetDataBase());
    EXPECT_EQ(kFailure, HostAppearance::SetStrokeWeight(none, 1));
    EXPECT_EQ(kFailure, HostAppearance::SetStrokeWeight(UIDList(item), -1));
    EXPECT_EQ(kFailure, HostAppearance::SetCorners(UIDList(item), std::vector<CornerData>(3)));
    EXPECT_EQ(kFailure, HostAppearance::SetStrokeType(UIDList(item), Page(doc, 0)));
    EXPECT_EQ(kFailure, HostAppearance::SetFillColor(UIDList(item), Page(doc, 0)));
    EXPECT_EQ(0, HostAppearance::GetStrokeWeight(UIDRef()));
    EXPECT_FALSE(HostAppearance::IsLocked(UIDRef()));
}

TEST_F(AppearanceTest, LocksFromBothSettersAndFromALockedGroup) {
    // The direct setter and the list-based one act on the same state: a lock made by the first is
    // removed by the second.
    HostAppearance::SetLockedDirect(item, kTrue);
    EXPECT_TRUE(HostAppearance::IsLocked(item));
    ASSERT_EQ(kSuccess, HostAppearance::SetLocked(UIDList(item), kFalse));
    EXPECT_FALSE(HostAppearance::IsLocked(item));
    UIDRef other = Ref(doc, HostPageItems::CreateRectangle(Page(doc, 0), PMRect(0, 0, 5, 5)));
    UIDList both(item);
    both.Append(other.GetUID());
    UIDRef group = Ref(doc, HostPageItems::Group(both));
    // Only the group is locked here. The member still reports locked, so IsLocked must take the
    // enclosing group into account and not just the item's own flag.
    HostAppearance::SetLockedDirect(group, kTrue);
    EXPECT_TRUE(HostAppearance::IsLocked(other));
}

TEST_F(AppearanceTest, FittingActionsPlaceTheImage) {
    ASSERT_TRUE(WritePNG(File("i.png"), 200, 100));
    UIDRef frame =
        Ref(doc, HostImages::PlaceFileInNewFrame(Page(doc, 0), IDFile(File("i.png")), PMRect(0, 0, 100, 100)));
    UIDRef image = Ref(doc, HostImages::GetFrameContent(frame));
    // The order of these cases counts, as each acts on what the one before left. The first
    // stretches the 200 by 100 image to a 100 by 100 square, which already fits the frame, so the
    // proportional fit, the centring and the proportional fill then leave it where it is.
    const struct {
        FittingAction action;
        PMRect imageBounds;
    } cases[] = {
        {kFitContentToFrame, PMRect(0, 0, 100, 100)},
        {kFitContentProportionally, PMRect(0, 0, 100, 100)},
        {kCenterContent, PMRect(0, 0, 100, 100)},
        {kFillFrameProportionally, PMRect(0, 0, 100, 100)},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(kSuccess, HostAppearance::ApplyFittingAction(UIDList(frame), c.action));
        EXPECT_EQ(c.imageBounds, HostGeometry::GetPasteboardBounds(image)) << c.action;
    }
    // a proportional fit of the 2:1 image
    UIDRef f2 = Ref(doc, HostImages::PlaceFileInNewFrame(Page(doc, 0), IDFile(File("i.png")), PMRect(0, 0, 100, 100)));
    UIDRef i2 = Ref(doc, HostImages::GetFrameContent(f2));
    // Placing does not scale: the image keeps its 200 by 100 size and runs past the right edge of
    // the 100 by 100 frame.
    EXPECT_EQ(PMRect(0, 0, 200, 100), HostGeometry::GetPasteboardBounds(i2));
    // The scale is the smaller of 100/200 and 100/100, so 0.5, which gives 100 by 50 at the
    // frame's top left.
    HostAppearance::ApplyFittingAction(UIDList(f2), kFitContentProportionally);
    EXPECT_EQ(PMRect(0, 0, 100, 50), HostGeometry::GetPasteboardBounds(i2));
    // Centring moves the image without scaling it: the spare height is 100 - 50 = 50, half of it
    // goes above, and the image spans y from 25 to 75.
    HostAppearance::ApplyFittingAction(UIDList(f2), kCenterContent);
    EXPECT_EQ(PMRect(0, 25, 100, 75), HostGeometry::GetPasteboardBounds(i2));
    // This action goes the other way and changes the frame, which takes on the image's bounds.
    HostAppearance::ApplyFittingAction(UIDList(f2), kFitFrameToContent);
    EXPECT_EQ(PMRect(0, 25, 100, 75), HostGeometry::GetPasteboardBounds(f2));
    // an empty frame takes no action
    UIDRef empty = Ref(doc, HostPageItems::CreateRectangle(Page(doc, 0), PMRect(0, 0, 5, 5), kContentGraphic));
    EXPECT_EQ(kFailure, HostAppearance::ApplyFittingAction(UIDList(empty), kCenterContent));
    EXPECT_FALSE(HostAppearance::CanCenterContent(empty));
}

class SwatchesTest : public DocumentTest {};

TEST_F(SwatchesTest, ColoursAreMadeAddedAndEdited) {
    UIDRef doc = NewDoc();
    int32 before = HostSwatches::CountSwatches(doc);
    // The components are out of range on purpose. They are clamped to 0..1 and not refused, so
    // 1.5, 0.5 and -1 read back as 1, 0.5 and 0.
    UID c = HostSwatches::CreateColor(doc, PMString("Brand"), kPMCsRGB, {1.5, 0.5, -1});
    ASSERT_TRUE(c.IsValid());
    // A colour exists in the document as soon as it is created, but it is neither listed nor found
    // by name until AddSwatch puts it in the swatch list.
    EXPECT_FALSE(HostSwatches::IsInSwatchList(Ref(doc, c)));
    EXPECT_EQ(kInvalidUID, HostSwatches::FindSwatch(doc, PMString("Brand")));
    std::vector<PMReal> comps = HostSwatches::GetComponents(Ref(doc, c));
    EXPECT_EQ((std::vector<PMReal>{1, 0.5, 0}), comps);
    ASSERT_EQ(kSuccess, HostSwatches::AddSwatch(Ref(doc, c)));
    EXPECT_EQ(c, HostSwatches::FindSwatch(doc, PMString("Brand")));
    EXPECT_EQ(before + 1, HostSwatches::CountSwatches(doc));
    // A colour may be created without a name, but it cannot join the swatch list, where look-up
    // goes by name.
    UID unnamed = HostSwatches::CreateColor(doc, PMString(), kPMCsCMYK, {0, 1, 1, 0});
    EXPECT_EQ(kFailure, HostSwatches::AddSwatch(Ref(doc, unnamed)));
    EXPECT_EQ(2, CountCommands(kAddSwatchCmdBoss));  // the refused one ran and failed
    // Editing may change the colour space as well as the components; the colour keeps its UID.
    ASSERT_EQ(kSuccess, HostSwatches::EditColor(Ref(doc, c), kPMCsCMYK, {0.1, 0.2, 0.3, 0.4}));
    EXPECT_EQ(kPMCsCMYK, HostSwatches::GetColorSpace(Ref(doc, c)));
    // Creation fails with kInvalidUID when the number of components does not suit the space, here
    // two for CMYK's four, or when the space is unknown.
    EXPECT_EQ(kInvalidUID, HostSwatches::CreateColor(doc, PMString("x"), kPMCsCMYK, {1, 2}));
    EXPECT_EQ(kInvalidUID, HostSwatches::CreateColor(doc, PMString("x"), 99, {}));
    EXPECT_EQ(kPMCsNone, HostSwatches::GetColorSpace(Page(doc, 0)));
}

// Look-up by exact name over the default and added swatches, kept through
// refused adds and a file round trip.
TEST_F(SwatchesTest, FindSwatchByExactNameAlsoAfterReopening) {
    UIDRef doc = NewDoc();
    for (const char* n : {"Brand", "brand 2"}) {
        UID c = HostSwatches::CreateColor(doc, PMString(n), kPMCsRGB, {0.1, 0.2, 0.3});
        ASSERT_EQ(kSuccess, HostSwatches::AddSwatch(Ref(doc, c))) << n;
    }
    // Two colours may share a name as long as only one is listed. Creating the twin works and
    // adding it is refused, so a look-up of Brand must go on giving the first one.
    UID twin = HostSwatches::CreateColor(doc, PMString("Brand"), kPMCsRGB, {1, 1, 1});
    EXPECT_EQ(kFailure, HostSwatches::AddSwatch(Ref(doc, twin)));
    ASSERT_TRUE(HostSwatches::CreateColor(doc, PMString("Unlisted"), kPMCsRGB, {0, 0, 0}).IsValid());
    struct Case {
        const char* name;
        bool found;
    };
    // Matching is exact, case included: "Brand" and "brand 2" are listed, while "brand" and "Brand
    // 2" differ from them only in case and must not be found. "Unlisted" exists as a colour but
    // was never added, and an empty name finds nothing.
    const Case cases[] = {{"Black", true},  {"None", true},     {"Brand", true},     {"brand 2", true},
                          {"brand", false}, {"Brand 2", false}, {"Unlisted", false}, {"", false}};
    auto check = [&](const UIDRef& d, const std::string& when) {
        for (const Case& c : cases) {
            UID s = HostSwatches::FindSwatch(d, PMString(c.name));
            EXPECT_EQ(c.found, s.IsValid()) << when << ": " << c.name;
            // The checks below need a real swatch. A name that should have been found has already
            // failed on the line above.
            if (!s.IsValid()) continue;
            EXPECT_EQ(PMString(c.name), HostSwatches::GetName(Ref(d, s))) << when;
            EXPECT_TRUE(HostSwatches::IsInSwatchList(Ref(d, s))) << when;
        }
        EXPECT_NE(twin, HostSwatches::FindSwatch(d, PMString("Brand"))) << when;
    };
    check(doc, "made");
    UIDRef reopened = SaveAndReopen(doc, "swatches.zxd");
    ASSERT_TRUE(reopened.GetDataBase());
    check(reopened, "reopened");
    // The twin keeps its UID in the reopened document, and its name is still taken there, so it is
    // refused again.
    EXPECT_EQ(kFailure, HostSwatches::AddSwatch(Ref(reopened, twin)));
    UID late = HostSwatches::CreateColor(reopened, PMString("Late"), kPMCsCMYK, {0, 0, 0, 1});
    ASSERT_EQ(kSuccess, HostSwatches::AddSwatch(Ref(reopened, late)));
    EXPECT_EQ(late, HostSwatches::FindSwatch(reopened, PMString("Late")));
    // Adding a swatch after a reload must not disturb look-up of those read from the file, so the
    // full table is run once more.
    check(reopened, "after the round trip");
}

// A file lists the colours in the text order of their UIDs ("10" before
// "9", "1000" before "999"), across UIDs of two to four digits.
TEST_F(SwatchesTest, FileListsColoursInTheTextOrderOfTheirUIDs) {
    UIDRef doc = NewDoc();
    // Each colour takes a UID of its own, so 1100 of them carry the UIDs past 999 into four
    // digits. Fewer could leave the change from three to four digits untested.
    for (int i = 0; i < 1100; ++i)
        ASSERT_TRUE(HostSwatches::CreateColor(doc, PMString(("C" + std::to_string(i)).c_str()), kPMCsCMYK, {0, 0, 0, 1})
                        .IsValid())
            << i;
    const std::string path = File("colours-in-order.indd");
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(doc, IDFile(path)));
    // The ordered type keeps keys as they stand in the file. The plain nlohmann::json type sorts
    // its object keys, which would make the order check below pass whatever the file held.
    const nlohmann::ordered_json file = nlohmann::ordered_json::parse(ReadWholeFileText(path));
    std::vector<std::string> keys;
    std::vector<uint32_t> digits(6, 0);
    for (auto it = file["colors"].begin(); it != file["colors"].end(); ++it) {
        keys.push_back(it.key());
        // Counts keys by length. The min puts keys of five or more digits in the last of the six
        // slots and keeps the index in range.
        ++digits[std::min<size_t>(it.key().size(), 5)];
    }
    // Every colour of the document is written, the unlisted ones too.
    ASSERT_EQ(static_cast<size_t>(HostSwatches::GetAllColors(doc).Length()), keys.size());
    // Guards the test itself: without UIDs of two, three and four digits, text order and number
    // order might agree and the comparison below would prove little.
    EXPECT_TRUE(digits[2] > 0 && digits[3] > 0 && digits[4] > 0)
        << digits[1] << " " << digits[2] << " " << digits[3] << " " << digits[4];
    std::vector<std::string> ordered = keys;
    // std::string compares character by character, so "1000" sorts before "999", as the file is
    // expected to have it.
    std::sort(ordered.begin(), ordered.end());
    EXPECT_EQ(ordered, keys);
}

// Many colours of each space, some listed, some edited: every query
// answers the same after a file round trip, whose records come back in the
// text order of their UIDs ("10" before "9"), and colours made afterwards
// join them.
TEST_F(SwatchesTest, ManyColoursAnswerAlikeAfterReopening) {
    struct Kind {
        int32 space;
        std::vector<PMReal> comps;
    };
    const Kind kinds[] = {{kPMCsRGB, {0.25, 1, 0}}, {kPMCsCMYK, {0, 0.5, 0.75, 1}}, {kPMCsNone, {}}};
    UIDRef doc = NewDoc();
    // The steps 3, 4 and 5 share no factor, so every mix of kind, listed and edited turns up
    // within 60 colours, and 300 run through them five times. Colour 20, for instance, starts with
    // no colour space, is listed, and is then edited to RGB.
    for (int i = 0; i < 300; ++i) {
        const Kind& k = kinds[i % 3];
        UID c =
            HostSwatches::CreateColor(doc, PMString(("Colour number " + std::to_string(i)).c_str()), k.space, k.comps);
        ASSERT_TRUE(c.IsValid()) << i;
        if (i % 4 == 0) {
            ASSERT_EQ(kSuccess, HostSwatches::AddSwatch(Ref(doc, c))) << i;
        }
        if (i % 5 == 0) {
            ASSERT_EQ(kSuccess, HostSwatches::EditColor(Ref(doc, c), kPMCsRGB, {0.5, 0.5, 0.5})) << i;
        }
    }
    // Holds the query results for one colour. The fields are compared one at a time further down,
    // so a failure names the query that differs.
    struct Answers {
        PMString name;
        int32 space;
        std::vector<PMReal> comps;
        bool16 listed, editable;
    };
    auto answers = [this](const UIDRef& d) {
        std::vector<std::pair<UID, Answers>> out;
        const UIDList all = HostSwatches::GetAllColors(d);
        for (int32 i = 0; i < all.Length(); ++i) {
            const UIDRef c = Ref(d, all[i]);
            out.push_back({all[i], Answers{HostSwatches::GetName(c), HostSwatches::GetColorSpace(c),
                                           HostSwatches::GetComponents(c), HostSwatches::IsInSwatchList(c),
                                           HostSwatches::IsEditable(c)}});
        }
        // Every listed swatch must be found by its own name and give back the same UID, which
        // holds only while names in the list are unique. EXPECT is used because googletest's
        // ASSERT macros cannot stand in a lambda that returns a value.
        for (int32 i = 0; i < HostSwatches::CountSwatches(d); ++i) {
            const UID s = HostSwatches::GetNthSwatch(d, i);
            EXPECT_EQ(s, HostSwatches::FindSwatch(d, HostSwatches::GetName(Ref(d, s)))) << i;
        }
        return out;
    };
    const auto made = answers(doc);
    ASSERT_EQ(307u, made.size());  // with the new document's seven
    UIDRef reopened = SaveAndReopen(doc, "many-colours.zxd");
    ASSERT_TRUE(reopened.GetDataBase());
    const auto read = answers(reopened);
    // The sizes must match before the loop, which indexes both lists together. Comparing by
    // position also requires GetAllColors to give the same order before and after the reload.
    ASSERT_EQ(made.size(), read.size());
    for (size_t i = 0; i < made.size(); ++i) {
        const Answers &a = made[i].second, &b = read[i].second;
        EXPECT_EQ(made[i].first, read[i].first) << i;
        EXPECT_EQ(a.name, b.name) << i;
        EXPECT_EQ(a.space, b.space) << i;
        EXPECT_EQ(a.comps, b.comps) << i;
        EXPECT_EQ(a.listed, b.listed) << i;
        EXPECT_EQ(a.editable, b.editable) << i;
    }
    UID late = HostSwatches::CreateColor(reopened, PMString("Late"), kPMCsCMYK, {1, 0, 0, 0});
    ASSERT_EQ(kSuccess, HostSwatches::AddSwatch(Ref(reopened, late)));
    EXPECT_EQ(late, HostSwatches::FindSwatch(reopened, PMString("Late")));
    EXPECT_EQ((std::vector<PMReal>{1, 0, 0, 0}), HostSwatches::GetComponents(Ref(reopened, late)));
    EXPECT_EQ(made.size() + 1, static_cast<size_t>(HostSwatches::GetAllColors(reopened).Length()));
}

class LabelsTest : public DocumentTest {};

TEST_F(LabelsTest, KeyedAndPlainLabelsOnEveryKindOfObject) {
    UIDRef doc = NewDoc();
    UIDRef item = Ref(doc, HostPageItems::CreateRectangle(Page(doc, 0), PMRect(0, 0, 5, 5)));
    // The document, a page and a page item each carry labels of their own. All three use the same
    // key, and each must start out without it.
    for (const UIDRef& o : {doc, Page(doc, 0), item}) {
        EXPECT_TRUE(HostLabels::HasLabels(o));
        EXPECT_EQ(PMString(), HostLabels::GetLabel(o, PMString("QuorvaneID")));
        HostLabels::SetLabel(o, PMString("QuorvaneID"), PMString("1"));
        HostLabels::SetLabel(o, PMString("QuorvaneID"), PMString("2"));
        HostLabels::SetPlainLabel(o, PMString("plain"));
        EXPECT_EQ(PMString("2"), HostLabels::GetLabel(o, PMString("QuorvaneID")));
        // An empty value does not remove a label: the key is still reported by HasLabel. GetLabel
        // alone cannot tell the two cases apart, since a missing key also gives an empty string.
        HostLabels::SetLabel(o, PMString("QuorvaneID"), PMString());
        EXPECT_TRUE(HostLabels::HasLabel(o, PMString("QuorvaneID")));
        // The plain label is kept apart from the keyed ones and survives their changes.
        EXPECT_EQ(PMString("plain"), HostLabels::GetPlainLabel(o));
    }
    // objects without a label store
    UIDRef layer = Ref(doc, HostLayers::GetActiveLayer(doc));
    // A layer, an empty reference and a UID that names no object must all be tolerated: setting
    // does nothing, and reading gives an empty string.
    for (const UIDRef& o : {layer, UIDRef(), Ref(doc, UID(77777))}) {
        EXPECT_FALSE(HostLabels::HasLabels(o));
        HostLabels::SetLabel(o, PMString("k"), PMString("v"));
        EXPECT_EQ(PMString(), HostLabels::GetLabel(o, PMString("k")));
    }
}

// More keys than are shared for the run: each label past them holds its own
// key, copied with its object, dropped with it, and written as any other.
TEST_F(LabelsTest, KeysBeyondTheSharedOnesAreHeldByTheirLabels) {
    const UIDRef doc = NewDoc();
    const UIDRef item = Ref(doc, HostPageItems::CreateRectangle(Page(doc, 0), PMRect(0, 0, 5, 5)));
    const int kKeys = 1500;
    const auto key = [](int i) { return PMString(("many-" + std::to_string(i)).c_str()); };
    for (int i = 0; i < kKeys; ++i) HostLabels::SetLabel(item, key(i), key(i));
    // The copy is made before anything is removed or changed, so it must keep all 1500 labels with
    // their first values. If the two objects shared storage, the edits below would show in the
    // copy.
    const UIDRef copy = Ref(doc, HostPageItems::Duplicate(item));
    // Removes the even keys 0 to 1498, leaving the 750 odd ones on the original.
    for (int i = 0; i < kKeys; i += 2) HostLabels::RemoveLabel(item, key(i));
    HostLabels::SetLabel(item, key(1), PMString("changed"));
    const auto check = [&](const UIDRef& d, const std::string& when) {
        const UIDRef copied = Ref(d, copy.GetUID()), original = Ref(d, item.GetUID());
        ASSERT_EQ(static_cast<size_t>(kKeys), HostLabels::GetLabelKeys(copied).size()) << when;
        for (int i = 0; i < kKeys; ++i) EXPECT_EQ(key(i), HostLabels::GetLabel(copied, key(i))) << when << i;
        ASSERT_EQ(static_cast<size_t>(kKeys / 2), HostLabels::GetLabelKeys(original).size()) << when;
        // The last even key, 1498, is gone, while 1499 further down is still there with its value.
        // Both lie at the end of the run, where keys are the least likely to be shared.
        EXPECT_FALSE(HostLabels::HasLabel(original, key(kKeys - 2))) << when;
        EXPECT_EQ(PMString("changed"), HostLabels::GetLabel(original, key(1))) << when;
        EXPECT_EQ(key(kKeys - 1), HostLabels::GetLabel(original, key(kKeys - 1))) << when;
    };
    check(doc, "open");
    check(SaveAndReopen(doc, "many-labels.indd"), "read back");
}

namespace {
// Labels of one object against a map of what they should be, step by step:
// "+k=v" sets k to v, "-k" removes k, "p=t" sets the plain label (t may be
// empty). Another document's page labelled with the same keys keeps its
// own values throughout, and both read back from their files.
struct LabelStepsCase {
    const char* name;
    std::vector<std::string> steps;
};

// Besides plain setting, the steps cover removing a key that was never set ("-zz"), setting one
// again after its removal, emptying the store and refilling it, and adding keys in falling order
// so that each goes in front of the others.
const LabelStepsCase kLabelSteps[] = {
    {"SetInAnyOrder", {"+b=2", "+a=1", "+c=3", "+a=4"}},
    {"RemovedAndSetAgain", {"+a=1", "+b=2", "-a", "-zz", "+a=5", "-b", "-a"}},
    {"PlainSetAndCleared", {"p=x", "+k=v", "p=", "p=y", "-k"}},
    {"EmptyValuesStay", {"+k=", "+l=", "-k", "+m=1"}},
    {"ManyKeys", {"+k1=1", "+k2=2", "+k3=3", "+k4=4", "+k5=5", "+k6=6", "-k3", "+k0=0", "p=many"}},
    {"PlainAloneClearedAndSetAgain", {"p=x", "p=", "p=y", "+a=1", "-a", "p=", "+b=2"}},
    {"EachNewKeyFirst", {"p=top", "+k9=9", "+k8=8", "+k7=7", "+k6=6", "+k5=5", "+k4=4", "+k3=3", "+k2=2", "+k1=1",
                         "-k1", "-k9", "-k5", "p=", "-k2", "-k3", "-k4", "-k6", "-k7", "-k8", "+k0=0"}},
};

class LabelStepsTest : public DocumentTest, public ::testing::WithParamInterface<LabelStepsCase> {};

TEST_P(LabelStepsTest, KeepWhatWasSetInKeyOrderAndApartFromOtherObjects) {
    const UIDRef doc = NewDoc(), other = NewDoc();
    const UIDRef page = Page(doc, 0), otherPage = Page(other, 0);
    // The map sorts by key, so walking it gives the order in which GetLabelKeys is expected to
    // list the keys, whatever order they were set in.
    std::map<std::string, std::string> expected;
    std::string plain;
    auto check = [&](const UIDRef& o, const std::string& step) {
        std::vector<std::string> keys;
        for (const PMString& k : HostLabels::GetLabelKeys(o)) keys.push_back(k.GetUTF8String());
        std::vector<std::string> wanted;
        for (const auto& e : expected) {
            wanted.push_back(e.first);
            EXPECT_TRUE(HostLabels::HasLabel(o, PMString(e.first.c_str()))) << step;
            EXPECT_EQ(e.second, HostLabels::GetLabel(o, PMString(e.first.c_str())).GetUTF8String()) << step;
        }
        EXPECT_EQ(wanted, keys) << step;
        EXPECT_EQ(plain, HostLabels::GetPlainLabel(o).GetUTF8String()) << step;
    };
    for (const std::string& step : GetParam().steps) {
        const size_t eq = step.find('=');
        // Takes the key from between the first character and the equals sign: "+k1=1" has it at
        // index 3, so two characters are taken, giving "k1". Without an equals sign, as in "-zz",
        // the rest of the step is the key. For "p=x" the key comes out empty and is not used.
        const std::string key = step.substr(1, eq == std::string::npos ? std::string::npos : eq - 1);
        const std::string value = eq == std::string::npos ? std::string() : step.substr(eq + 1);
        if (step[0] == '+') {
            HostLabels::SetLabel(page, PMString(key.c_str()), PMString(value.c_str()));
            // The other document's page gets the same key with a value of its own, so any storage
            // shared by key between documents would show up as a wrong value on one side.
            HostLabels::SetLabel(otherPage, PMString(key.c_str()), PMString("other"));
            expected[key] = value;
        } else if (step[0] == '-') {
            HostLabels::RemoveLabel(page, PMString(key.c_str()));
            EXPECT_FALSE(HostLabels::HasLabel(page, PMString(key.c_str()))) << step;
            // Erasing a key that the map does not hold does nothing, which matches the expected
            // effect of RemoveLabel on an unknown key.
            expected.erase(key);
        } else {
            HostLabels::SetPlainLabel(page, PMString(value.c_str()));
            plain = value;
        }
        // Checking after every step and not only at the end ties a failure to the step that caused
        // it.
        check(page, step);
        for (const PMString& k : HostLabels::GetLabelKeys(otherPage))
            EXPECT_EQ(PMString("other"), HostLabels::GetLabel(otherPage, k)) << step;
        // Plain labels are set on the first page only, so the other page's must stay empty
        // throughout.
        EXPECT_EQ(PMString(), HostLabels::GetPlainLabel(otherPage)) << step;
    }
    check(Page(SaveAndReopen(doc, "labels.indd"), 0), "read back");
}

INSTANTIATE_TEST_SUITE_P(Steps, LabelStepsTest, ::testing::ValuesIn(kLabelSteps), CaseNameOf<&LabelStepsCase::name>());

}  // namespace
