// Soft texts: placed as a labelled frame 10 mm inside the active page,
// filled from the server's pattern, and their text sent back with an alert
// for each result.
#include "CaseName.h"
#include "Documents.h"
#include "LayoutContext.h"
#include "MTGeneralFunctions.h"
#include "MTObject.h"
#include "MTSoftTextObject.h"
#include "PageItems.h"
#include "PagesTestSupport.h"
#include "RecordedAlerts.h"
#include "Spreads.h"
#include "Stories.h"
#include "TGeneric.h"
#include "TextModel.h"

namespace {

class SoftText : public PagesTest {
protected:
    // Searches the document anew on each call, so a frame added by a second load would show up in
    // the count.
    UIDList Frames() {
        UIDList all = MTGeneralFunctions().GetListOfAllItems(doc, 1);
        return MTGeneralFunctions().FilterQuorvaneFrames(&all);
    }
};

TEST_F(SoftText, LoadingTwicePlacesOneFrameInsideThePageWithThePatternText) {
    EXPECT_EQ(1, MTSoftTextObject().Load(PMString("{ST-1}")));
    EXPECT_EQ(1, MTSoftTextObject().Load(PMString("{ST-1}")));
    const UIDList frames = Frames();
    ASSERT_EQ(1, frames.Length());
    const UIDRef frame = frames.GetRef(0);
    EXPECT_EQ(PMString("{ST-1}"), MTObject().GetQuorvaneID(frame));
    const PMRect bounds = HostGeometry::GetPasteboardBounds(frame);
    const PMRect page = HostPages::GetPageBoundsInPasteboard(UIDRef(doc.GetDataBase(), PageAt(0)));
    // A 10 mm inset on both sides leaves 210 - 20 = 190 mm of width and 297 - 20 = 277 mm of
    // height. Subtracting the page's own corner below removes its position on the pasteboard.
    EXPECT_NEAR(190.0, TGeneric::ConvertPointToMM(bounds.Width()), 1e-6);
    EXPECT_NEAR(277.0, TGeneric::ConvertPointToMM(bounds.Height()), 1e-6);
    EXPECT_NEAR(10.0, TGeneric::ConvertPointToMM(bounds.Left() - page.Left()), 1e-6);
    EXPECT_NEAR(10.0, TGeneric::ConvertPointToMM(bounds.Top() - page.Top()), 1e-6);
    PMString content;
    MTObject().CollectContent(frame, &content);
    EXPECT_NE(std::string::npos, content.GetUTF8String().find("Price: [Price]")) << content.GetUTF8String();
}

TEST_F(SoftText, APatternThatCannotBeHadLeavesAnEmptyLabelledFrame) {
    // Must be scripted before Load, which fetches the pattern while placing the frame.
    server.Script("FetchTextItemPattern", ScriptedAnswer::Fault("gone"));
    MTSoftTextObject().Load(PMString("{ST-1}"));
    ASSERT_EQ(1, Frames().Length());
    PMString content;
    MTObject().CollectContent(Frames().GetRef(0), &content);
    EXPECT_EQ(PMString(""), content);
}

struct ResultCase {
    const char* name;
    const char* answer;  // the server's scripted result; nullptr: a fault
    const char* alert;   // nullptr: none
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ResultCase; failures then show the case name instead of raw bytes.
void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

class SoftTextResult : public SoftText, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(SoftTextResult, EachResultHasItsAlert) {
    const ResultCase& c = GetParam();
    MTSoftTextObject().Load(PMString("{ST-1}"));
    // The save works on the selected frame, so it is selected first. Alerts are cleared only after
    // loading and selecting, which leaves just those of the save to compare.
    MTGeneralFunctions().SelectPageItemByUIDRef(Frames(), 0);
    ClearAlerts();
    server.Script("SetDataFieldValue", c.answer ? ScriptedAnswer::Value(c.answer) : ScriptedAnswer::Fault("not now"));
    MTSoftTextObject().SaveSoftTextItem(PMString("{ST-1}"));
    // The whole list is compared, so a second alert fails the case too, and a null alert demands
    // an empty list.
    EXPECT_EQ(c.alert ? std::vector<std::string>{c.alert} : std::vector<std::string>{}, AlertKeys());
}

// Result and alert numbers don't run in parallel: a failed call takes kUpdateContent4, so the
// answer 4 shares kUpdateContent5 with the answer 5, and 6 raises nothing.
const ResultCase kResults[] = {
    {"FailedCall", nullptr, "0x149700kUpdateContent4"},
    {"Zero", "0", "0x149700kUpdateContent0"},
    {"One", "1", "0x149700kUpdateContent1"},
    {"Two", "2", "0x149700kUpdateContent2"},
    {"Three", "3", "0x149700kUpdateContent3"},
    {"FourAsFive", "4", "0x149700kUpdateContent5"},
    {"Five", "5", "0x149700kUpdateContent5"},
    {"SixNone", "6", nullptr},
};
// GoogleTest needs these case names to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(SoftText, SoftTextResult, ::testing::ValuesIn(kResults), CaseNameOf<&ResultCase::name>());

TEST_F(SoftText, ASaveWithoutTheOneFrameWarnsAndSendsNothing) {
    MTSoftTextObject().SaveSoftTextItem(PMString("{ST-1}"));
    EXPECT_EQ((std::vector<std::string>{"0x149700kUpdateContent7"}), AlertKeys());
    // The log was emptied at the end of SetUp, so any entry here would come from the save itself.
    EXPECT_TRUE(Operations().empty());
}

}  // namespace
