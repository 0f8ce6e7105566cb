// Document preferences that the system sets: page setup, page shuffling,
// text preferences, the watermark, XML import options; page transitions
// per spread. Values the host does not interpret are kept as given.
#pragma once
#include <vector>
#include "Documents.h"

struct PageSetupPrefs {
    PMReal pageWidth = 612;
    PMReal pageHeight = 792;
    PMReal bleed[4] = {0, 0, 0, 0};  // top, bottom, inside (left), outside (right); points
    bool16 wide = kFalse;            // landscape
    int16 value1 = 1;                // kept as given
    int16 value2 = 0;                // kept as given
    int32 value3 = 0;                // kept as given
};

struct TextPrefs {
    PMReal superscriptPosition = 33.3;  // percent
    PMReal superscriptSize = 58.3;
    PMReal subscriptPosition = 33.3;
    PMReal subscriptSize = 58.3;
    int32 textFrameColumns = 1;  // defaults of new text frames
    PMReal textFrameGutter = 12;
    PMReal textFrameInsets[4] = {0, 0, 0, 0};
};

struct WatermarkPrefs {
    bool16 shown = kFalse;
    int16 flag2 = 1;
    int16 flag3 = 0;
    PMString text;
    PMString fontFamily = "Arial";
    PMString fontStyle;
    int32 pointSize = 58;
    UID color;  // a colour of the document
    int32 opacity = 100;
    int32 rotation = -15;
    int32 placement1 = 1;
    PMReal offset1 = 0;
    int32 placement2 = 1;
    PMReal offset2 = 0;
};

// Options of the XML import, kept as given (the import itself always works
// as XMLReference.h describes).
struct XMLImportPrefs {
    bool16 importToSelected = kFalse;
    bool16 importStyle = kFalse;  // kFalse: merge, kTrue: append
    bool16 createLinkToXML = kFalse;
    bool16 repeatTextElements = kTrue;
    bool16 importTextOnly = kFalse;
    bool16 deleteUnmatched = kFalse;
    bool16 ignoreWhitespace = kFalse;
    bool16 ignoreUnmatchedIncoming = kFalse;
};

// The page transition of a spread; classID kInvalidClass means none.
struct PageTransition {
    ClassID classID;
    uint32 direction = 0;
    uint32 speed = 40;
};

namespace HostPreferences {
bool16 GetPageSetup(const UIDRef& document, PageSetupPrefs* prefs);
// Through kPageSetupPrefsCmdBoss: the document's page size becomes the
// preferred size and every page of the document (not of its masters) takes it.
ErrorCode SetPageSetup(const UIDRef& document, const PageSetupPrefs& prefs);
// Page shuffling, on in a new document; set directly.
bool16 GetAllowPageShuffle(const UIDRef& document);
void SetAllowPageShuffle(const UIDRef& document, bool16 allow);
bool16 GetTextPrefs(const UIDRef& document, TextPrefs* prefs);
void SetTextPrefs(const UIDRef& document, const TextPrefs& prefs);  // directly
bool16 GetWatermark(const UIDRef& document, WatermarkPrefs* prefs);
ErrorCode SetWatermark(const UIDRef& document, const WatermarkPrefs& prefs);  // kWatermarkPrefsCmdBoss
bool16 GetXMLImportPrefs(const UIDRef& document, XMLImportPrefs* prefs);
void SetXMLImportPrefs(const UIDRef& document, const XMLImportPrefs& prefs);  // directly

PageTransition GetPageTransition(const UIDRef& spread);
// Sets the transition of every spread of the list (kPageTransitionCmdBoss),
// also an invalid class ID (which takes the transition away).
ErrorCode SetPageTransition(const UIDList& spreads, const PageTransition& transition);
}  // namespace HostPreferences
