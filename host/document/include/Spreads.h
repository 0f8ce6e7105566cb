// Spreads, pages, sections and page numbers, and master spreads.
//
// Coordinates: every spread has its own pasteboard coordinates, with the
// origin at the spread's centre (the binding). A spread's pages lie side by
// side along the x axis, each centred vertically on the origin:
//  - a one-page spread: the page right of the origin (x from 0 to width);
//  - a two-page spread: the left page ends at the origin, the right page
//    starts there;
//  - with three or more pages the row of pages is centred on the origin.
// A page's inner coordinates have their origin at the page's top-left
// corner, so its bounds are (0, 0, width, height); GetPageToPasteboard
// gives the matrix from them to its spread's coordinates.
#pragma once
#include <vector>
#include "Documents.h"

enum PagePosition { kLeftOfSpine = 0, kCentredOnSpine = 1, kRightOfSpine = 2 };

enum PageNumberStyle {
    kArabicNumbers = 0,      // 1, 2, 3
    kUpperRomanNumbers = 1,  // I, II, III
    kLowerRomanNumbers = 2,  // i, ii, iii
    kUpperLetters = 3,       // A, B, ... Z, AA
    kLowerLetters = 4,       // a, b, ... z, aa
};

struct SectionInfo {
    UID startPage;                     // the first page of the section
    int32 startNumber = 1;             // used when continueNumbering is off
    bool16 continueNumbering = kTrue;  // go on from the previous section
    PMString prefix;                   // put before the number when includePrefix
    bool16 includePrefix = kFalse;
    int32 style = kArabicNumbers;
};

namespace HostSpreads {
// Spreads of the document (not the masters), in order.
int32 CountSpreads(const UIDRef& document);
UID GetNthSpread(const UIDRef& document, int32 index);
int32 GetSpreadIndex(const UIDRef& spread);  // -1 when not a document spread
bool16 IsSpread(const UIDRef& ref);          // document spreads and master spreads
int32 CountPages(const UIDRef& spread);
UID GetNthPage(const UIDRef& spread, int32 index);
// The spread of a page, spread layer, page item or guide (for a spread,
// itself); kInvalidUID when none.
UID GetSpreadOf(const UIDRef& object);
}  // namespace HostSpreads

namespace HostPages {
// Pages of the document in page order (the masters' pages not included).
int32 CountPages(const UIDRef& document);
UID GetNthPage(const UIDRef& document, int32 index);
int32 GetPageIndex(const UIDRef& page);  // -1 when not a document page
bool16 IsPage(const UIDRef& ref);        // document and master pages
bool16 IsMasterPage(const UIDRef& ref);
int32 GetIndexInSpread(const UIDRef& page);
PagePosition GetPagePosition(const UIDRef& page);

// (0, 0, width, height)
PMRect GetPageBounds(const UIDRef& page);
// Page inner coordinates to its spread's (pasteboard) coordinates.
PMMatrix GetPageToPasteboard(const UIDRef& page);
PMRect GetPageBoundsInPasteboard(const UIDRef& page);
// Through kSetPageSizeCmdBoss; the spread's pages are laid out anew.
ErrorCode SetPageSize(const UIDRef& page, PMReal width, PMReal height);
// left, top, right, bottom
bool16 GetMargins(const UIDRef& page, PMReal* left, PMReal* top, PMReal* right, PMReal* bottom);
// Through kSetPageMarginsCmdBoss with the page alone as the item list.
ErrorCode SetMargins(const UIDRef& page, PMReal left, PMReal top, PMReal right, PMReal bottom);

// Adds count pages to the spread at the position among the spread's pages
// (-1: after its last page), each of the size of its neighbour (the page
// before it, or the first page when inserted in front). With the
// document's shuffle preference on, every new page gets a spread of its
// own after the given spread; with it off, the pages join the spread.
// The master, when valid, is applied to the new pages. Through
// kNewPageCmdBoss; the new pages' UIDs, or an empty list on failure.
UIDList CreatePages(const UIDRef& spread, int32 position, int32 count, const UIDRef& master = UIDRef());
// Deletes a document page with its page items (through kDeletePageCmdBoss).
// The last page of a document cannot be deleted (kFailure); a spread
// whose last page goes is deleted with it.
ErrorCode DeletePage(const UIDRef& page);

// The page's page number string, as its section numbers it.
PMString GetPageNumberString(const UIDRef& page);
// The first page, in page order, whose page number string equals the text
// exactly; kInvalidUID when none. One pass over the pages.
UID FindPageByNumberString(const UIDRef& document, const PMString& text);
// Top-level page items (children of spread layers) whose owning page this
// is, in stacking order: layers from back to front, then each spread
// layer's items in creation order.
UIDList GetItemsOnPage(const UIDRef& page);
// The page that owns a page item: the page of its spread whose bounds hold
// the centre of the item's pasteboard bounds, else the page that its
// bounds overlap most, else the nearest page. kInvalidUID when none.
UID GetOwnerPage(const UIDRef& item);

// The current page of the document's layout view; the first page until set.
UID GetCurrentPage(const UIDRef& document);
void SetCurrentPage(const UIDRef& page);
}  // namespace HostPages

namespace HostSections {
// A new document has one section starting at its first page, numbered
// from 1. Sections are kept in page order.
int32 CountSections(const UIDRef& document);
UID GetNthSection(const UIDRef& document, int32 index);
bool16 GetSection(const UIDRef& section, SectionInfo* info);
// Through kModifySectionCmdBoss.
ErrorCode SetSection(const UIDRef& section, const SectionInfo& info);
ErrorCode SetStartNumber(const UIDRef& section, int32 number);
ErrorCode SetContinueNumbering(const UIDRef& section, bool16 continueNumbering);
// A new section starting at the page (kNewSectionCmdBoss); a page that
// already starts a section has its section replaced.
UID CreateSection(const UIDRef& page, const SectionInfo& info);
}  // namespace HostSections

// A master spread is named by a prefix and a base name, shown as
// prefix "-" base ("A-Master").
struct MasterOverride {
    UIDRef masterItem;  // the master page item
    UIDRef page;        // the document page it was overridden onto
    UIDRef localItem;   // the page's copy
    PMMatrix matrix;    // master page to document page
};

namespace HostMasters {
int32 CountMasterSpreads(const UIDRef& document);
UID GetNthMasterSpread(const UIDRef& document, int32 index);
bool16 IsMasterSpread(const UIDRef& ref);
// kInvalidUID when none matches (names compared exactly).
UID FindMasterSpread(const UIDRef& document, const PMString& prefix, const PMString& baseName);
PMString GetPrefix(const UIDRef& master);
PMString GetBaseName(const UIDRef& master);
PMString GetName(const UIDRef& master);
// A master spread of one or two pages of the document's page size
// (kNewMasterSpreadCmdBoss); kInvalidUID when the prefix or base name is
// empty, the name is taken or pageCount is not 1 or 2.
UID CreateMasterSpread(const UIDRef& document, const PMString& prefix, const PMString& baseName, int32 pageCount = 1);
// Applies the master to the pages (kApplyMasterSpreadCmdBoss); an invalid
// master ("[None]") takes the master away.
ErrorCode ApplyMaster(const UIDList& pages, const UIDRef& master);
// The master applied to the page; kInvalidUID for none.
UID GetAppliedMaster(const UIDRef& page);
// The master page whose items the page shows: with a two-page master a
// page left of the spine takes the master's first page and any other page
// its second; with a one-page master its page. kInvalidUID for none.
UID GetMasterPageFor(const UIDRef& page);
// The page items of a master page (its own top-level items), in stacking order.
UIDList GetMasterPageItems(const UIDRef& masterPage);
// Copies every master item that the page shows onto the page (the copy
// keeps the item's layer, its place relative to the page, its labels and
// its appearance), skipping items already overridden on that page. One
// entry per new copy, page by page in list order. Through
// kOverrideMasterPageItemCmdBoss.
std::vector<MasterOverride> OverrideMasterItems(const UIDList& pages);
// Copies one item of the master page that the page shows onto the page, as
// OverrideMasterItems does; the copy, or UIDRef::gNull when the page's
// master page does not hold the item or it is overridden there already.
UIDRef OverrideMasterItem(const UIDRef& masterItem, const UIDRef& page);
// The master item a local item overrides, and the reverse question.
UIDRef GetOverriddenMasterItem(const UIDRef& localItem);
bool16 IsOverridden(const UIDRef& masterItem, const UIDRef& page);
}  // namespace HostMasters
