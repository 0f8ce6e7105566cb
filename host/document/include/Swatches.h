// Colours and swatches. A colour is an object of class kColorBoss with a
// colour space and components as fractions from 0 to 1: CMYK (cyan,
// magenta, yellow, black) or RGB (red, green, blue). A colour with a name
// that has been added to the document's swatch list is a swatch; unnamed
// colours (and named ones not added) are used by page items without being
// swatches.
//
// A new document's swatch list: "None" (no colour space), "Registration",
// "Paper", "Black", "Cyan", "Magenta", "Yellow" (CMYK).
#pragma once
#include <vector>
#include "Documents.h"

enum ColorSpaceValue { kPMCsNone = 0, kPMCsRGB = 5, kPMCsCMYK = 6 };

namespace HostSwatches {
int32 CountSwatches(const UIDRef& document);
UID GetNthSwatch(const UIDRef& document, int32 index);
// A swatch of the list by exact name; kInvalidUID when none.
UID FindSwatch(const UIDRef& document, const PMString& name);
bool16 IsInSwatchList(const UIDRef& color);
bool16 IsColor(const UIDRef& ref);

// A new colour (kNewColorCmdBoss), not in the swatch list; the name may be
// empty. Components are clamped to 0..1; CMYK takes four, RGB three, none
// none. kInvalidUID for a wrong component count or no document.
UID CreateColor(const UIDRef& document, const PMString& name, int32 colorSpace, const std::vector<PMReal>& components);
// Adds a colour to the swatch list (kAddSwatchCmdBoss). A colour without
// a name, or whose name the list already has, is refused (the command
// runs and fails).
ErrorCode AddSwatch(const UIDRef& color);
// Whether users may change the colour: not for the swatches "None",
// "Registration" and "Black" of the swatch list.
bool16 IsEditable(const UIDRef& color);
// Changes space and components (kEditColorCmdBoss); a swatch that is not
// editable keeps its colour (the command runs and fails).
ErrorCode EditColor(const UIDRef& color, int32 colorSpace, const std::vector<PMReal>& components);

PMString GetName(const UIDRef& color);
int32 GetColorSpace(const UIDRef& color);  // kPMCsNone for a reference that is no colour
std::vector<PMReal> GetComponents(const UIDRef& color);
// Every colour of the document, named or not, in order of making.
UIDList GetAllColors(const UIDRef& document);
}  // namespace HostSwatches
