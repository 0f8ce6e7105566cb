// The thumbnail grid's layout rules: the column count for the list
// panel's width (at least one) and each thumbnail's place.
#include <gtest/gtest.h>

#include "CaseName.h"
#include "IVListBoxHelper.h"

namespace {

// Pairs a panel width and a zero-based thumbnail index with the column count and top-left corner
// they must give.
struct GridCase {
    const char* name;
    PMReal listWidth;
    int32 index;
    int32 columns;
    PMReal left, top;
};

// Thumbnails of 60 x 76 with gaps of 5 repeat every 65 points across and 81 down: at width 300,
// index 3 has left 5 + 3 * 65 = 200, and index 4 wraps to top 5 + 81 = 86.
const GridCase kGridCases[] = {
    {"FourColumnsAt300", 300, 3, 4, 200, 5},   {"TheFifthStartsTheSecondRow", 300, 4, 4, 5, 86},
    {"ExactlyOneColumnWide", 70, 1, 1, 5, 86}, {"TooNarrowForOneStillOne", 20, 2, 1, 5, 167},
    {"NoWidthAtAll", 0, 0, 1, 5, 5},           {"NegativeWidth", -50, 1, 1, 5, 86},
};

class GridLayout : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridLayout, PlacesTheThumbnail) {
    const GridCase& c = GetParam();
    EXPECT_EQ(c.columns, IVListBoxHelper::GetColumnCount(60, c.listWidth));
    const PMRect frame = IVListBoxHelper::GetGridFrame(c.index, PMPoint(60, 76), c.listWidth);
    EXPECT_EQ(c.left, frame.Left());
    EXPECT_EQ(c.top, frame.Top());
    // The size stays whole even when the panel is narrower than one thumbnail.
    EXPECT_EQ(60, frame.Width());
    EXPECT_EQ(76, frame.Height());
}

INSTANTIATE_TEST_SUITE_P(Widths, GridLayout, ::testing::ValuesIn(kGridCases), CaseNameOf<&GridCase::name>());

}  // namespace
