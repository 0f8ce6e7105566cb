// The value words of page-item attributes: which word of the page XML
// stands for which host value. The page builder reads these words and the
// page-item export writes them, so each table is declared here once, for
// both sides. Each table lists its rows in the host's value order; what a
// value outside a table is written as is the writer's fallback, named
// beside the table.
#pragma once
#include "Appearance.h"
#include "HostTypes.h"

namespace TPageItemWords {

struct NumberWord {
    const char* text;
    int32 value;
};

struct ClassWord {
    const char* text;
    ClassID cls;
};

// Blend modes (the host's blend-mode value); any other value: "".
inline constexpr NumberWord kBlendModes[] = {
    {"Normal", 0},
    {"Multiply", 1},
    {"Screen", 2},
    {"Overlay", 3},
    {"Soft Light", 4},
    {"Hard Light", 5},
    {"Color Dodge", 6},
    {"Color Burn", 7},
    {"Darken", 8},
    {"Lighten", 9},
    {"Difference", 10},
    {"Exclusion", 11},
    {"Hue", 12},
    {"Saturation", 13},
    {"Color", 14},
    {"Luminosity", 15},
    {"Non Zero Overprint", 16},
    {"Num Blending Modes", 17},
};

// Vertical justification of a text frame's columns; any other value: "".
inline constexpr NumberWord kVerticalJustifications[] = {
    {"Top", 0}, {"Middle", 1}, {"Bottom", 2}, {"Justify", 3}, {"Invalid", 15}, {"NumValues", 16},
};

// Arrowheads, by the host's arrowhead class; any other class: "None".
inline constexpr const char kNoArrowhead[] = "None";
inline constexpr ClassWord kArrowheads[] = {
    {"Simple", kSimpleArrowHeadBoss},     {"SimpleWide", kSimpleWideArrowHeadBoss},
    {"Triangle", kTriangleArrowHeadBoss}, {"TriangleWide", kTriangleWideArrowHeadBoss},
    {"Barbed", kBarbedArrowHeadBoss},     {"Curved", kCurvedArrowHeadBoss},
    {"Circle", kCircleArrowHeadBoss},     {"CircleSolid", kCircleSolidArrowHeadBoss},
    {"Square", kSquareArrowHeadBoss},     {"SquareSolid", kSquareSolidArrowHeadBoss},
    {"Bar", kBarArrowHeadBoss},
};

// Corner effects, by the host's corner class; any other class: "None".
inline constexpr const char kNoCorner[] = "None";
inline constexpr ClassWord kCorners[] = {
    {"Rounded", kRoundedCornerBoss}, {"Inverse Rounded", kInverseRoundedCornerBoss},
    {"Inset", kInsetCornerBoss},     {"Bevel", kBevelCornerBoss},
    {"Fancy", kFancyCornerBoss},
};

// Reference point of a frame's fitting (0 top left .. 8 bottom right);
// any other value: "Center".
inline constexpr NumberWord kReferencePoints[] = {
    {"Top left", 0},     {"Top center", 1},  {"Top right", 2},     {"Left center", 3},  {"Center", 4},
    {"Right center", 5}, {"Bottom left", 6}, {"Bottom center", 7}, {"Bottom right", 8},
};
inline constexpr const char kOtherReferencePoint[] = "Center";

// Fitting of a frame's content (the host's fitting action; 0 none); any
// other value: "None".
inline constexpr NumberWord kScalings[] = {
    {"None", 0},
    {"Fit Content to Frame", kFitContentToFrame},
    {"Fit Content Proportionally", kFitContentProportionally},
    {"Fill Frame Proportionally", kFillFrameProportionally},
};
inline constexpr const char kOtherScaling[] = "None";

// Animation ease ("Speed"); any other value: "None".
inline constexpr NumberWord kSpeeds[] = {{"None", 0}, {"EaseIn", 1}, {"EaseOut", 2}, {"EaseInOut", 3}};
inline constexpr const char kOtherSpeed[] = "None";

// Animate mode ("Animate"); any other value: "AnimateFrom".
inline constexpr NumberWord kAnimateModes[] = {{"AnimateFrom", 0}, {"AnimateTo", 1}, {"kAnimateOffset", 2}};
inline constexpr const char kOtherAnimateMode[] = "AnimateFrom";

// Event triggers of an item ("Events"); any other value: "None". The page
// events come from the document's page timing, not from this table.
inline constexpr NumberWord kEvents[] = {
    {"None", 0},    {"None", 1},      {"None", 2},       {"OnSelfClick", 3}, {"OnSelfRollover", 4},
    {"OnClick", 5}, {"OnRelease", 6}, {"OnRollover", 7}, {"OnRolloff", 8},
};
inline constexpr const char kOtherEvent[] = "None";
inline constexpr const char kPageLoadEvent[] = "OnPageLoad";
inline constexpr const char kPageClickEvent[] = "OnPageClick";

// The word of a value; the fallback when the table has no row for it.
template <size_t N>
const char* WordOf(const NumberWord (&table)[N], int32 value, const char* fallback) {
    for (const NumberWord& row : table)
        if (row.value == value) return row.text;
    return fallback;
}

template <size_t N>
const char* WordOf(const ClassWord (&table)[N], ClassID cls, const char* fallback) {
    for (const ClassWord& row : table)
        if (row.cls == cls) return row.text;
    return fallback;
}

// Page transitions of a page's spread (the host's transition class); any
// other class, none included: "None".
inline constexpr ClassWord kPageTransitions[] = {
    {"Blinds", ClassID(0x205C8)},   {"Box", ClassID(0x205C9)},      {"Comb", ClassID(0x205CA)},
    {"Cover", ClassID(0x205CB)},    {"Dissolve", ClassID(0x205CC)}, {"Fade", ClassID(0x205CD)},
    {"PageTurn", ClassID(0x205CE)}, {"Push", ClassID(0x205CF)},     {"Split", ClassID(0x205D0)},
    {"Uncover", ClassID(0x205D1)},  {"Wipe", ClassID(0x205D2)},     {"ZoomIn", ClassID(0x205D3)},
    {"ZoomOut", ClassID(0x205D4)},
};

// The transition's direction (the host's code); 0 and any other code: "".
inline constexpr NumberWord kPageTransitionDirections[] = {
    {"Down", 1},
    {"Left", 2},
    {"LeftDown", 3},
    {"LeftUp", 4},
    {"Right", 5},
    {"RightDown", 6},
    {"RightUp", 7},
    {"Up", 8},
    {"In", 9},
    {"Out", 10},
    {"Horizontal", 11},
    {"Vertical", 12},
    {"HorizontalIn", 13},
    {"HorizontalOut", 14},
    {"VerticalIn", 15},
    {"VerticalOut", 16},
};

// The transition's speed (the host's value); any other value: "Slow".
inline constexpr NumberWord kPageTransitionSpeeds[] = {{"Fast", 20}, {"Medium", 40}, {"Slow", 60}};

}  // namespace TPageItemWords
