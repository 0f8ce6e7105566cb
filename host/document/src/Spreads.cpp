// Spreads, pages, sections, page numbers and master spreads.
#include "Spreads.h"
#include "DocStore.h"

#include <algorithm>
#include <cmath>

using namespace docmodel;

namespace {

// A page record alone is not enough, because master pages have one too; the master flag of the
// page's spread decides. Callers use this to refuse master pages where a place in the document's
// page order is needed.
bool IsDocPage(Doc* d, UID page) {
    PageRec* p = Find(d->pageRecs, page);
    if (!p) return false;
    SpreadRec* s = Find(d->spreadRecs, p->spread);
    return s && !s->master;
}

// The list comes back by reference, so code that changes pages or sections while reading it should
// take a copy first, as DeletePage does.
const FewUIDList& AllPages(Doc* d) { return PageList(d); }

// The spread's index in the document's spread list, looked for from the
// end: pages are mostly added to the last spread, so a document built page
// by page finds it at once. The list's length when it is not listed.
int32 SpreadIndexFromBack(Doc* d, UID spread) {
    const auto found = std::find(d->spreads.rbegin(), d->spreads.rend(), spread);
    // With three spreads, finding the last one gives rend - found = 3 and so index 2; finding the
    // first gives 1 and so index 0.
    return found == d->spreads.rend() ? static_cast<int32>(d->spreads.size())
                                      : static_cast<int32>(d->spreads.rend() - found) - 1;
}

PMString Roman(int32 n, bool upper) {
    // Numbers outside 1 to 3999 are written in arabic digits, so the result is never empty.
    if (n <= 0 || n >= 4000) {
        PMString s;
        s.AppendNumber(n);
        return s;
    }
    // The subtractive pairs stand in the table in descending order with the plain digits, which
    // lets the loop take the largest value that fits each time: 1994 gives m, cm, xc, iv.
    // Reordering the table would break this, and both arrays must stay in step.
    const int values[] = {1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1};
    const char* digits[] = {"m", "cm", "d", "cd", "c", "xc", "l", "xl", "x", "ix", "v", "iv", "i"};
    PMString s;
    for (int i = 0; i < 13; ++i)
        while (n >= values[i]) {
            s.Append(digits[i]);
            n -= values[i];
        }
    if (upper) s.ToUpper();
    return s;
}

PMString Letters(int32 n, bool upper) {
    if (n <= 0) {
        PMString s;
        s.AppendNumber(n);
        return s;
    }
    // a..z, then aa, bb, ... zz, then aaa ...
    int32 repeat = (n - 1) / 26 + 1;
    // The letter comes from (n - 1) % 26 and the repeat from (n - 1) / 26 + 1: 26 gives one z, 27
    // gives aa, 52 gives zz.
    char c = static_cast<char>((upper ? 'A' : 'a') + (n - 1) % 26);
    PMString s;
    // The limit keeps the string to 100 letters however large the page number is.
    for (int32 i = 0; i < repeat && i < 100; ++i) s.AppendW(static_cast<UTF32TextChar>(c));
    return s;
}

// A style without a case of its own falls back to arabic. FindInRun searches by comparing with
// this function's output, so writing a page number and finding it by text stay in agreement as
// long as both go through here.
PMString FormatNumber(int32 n, int32 style) {
    switch (style) {
        case kUpperRomanNumbers:
            return Roman(n, true);
        case kLowerRomanNumbers:
            return Roman(n, false);
        case kUpperLetters:
            return Letters(n, true);
        case kLowerLetters:
            return Letters(n, false);
        default: {
            PMString s;
            s.AppendNumber(n);
            return s;
        }
    }
}

// The numbering of the document's pages as runs of pages numbered one
// after the other: pages [begin, end) carry the numbers first, first + 1, ...
// in the section's style (info nil: arabic from 1, no prefix).
struct NumberRun {
    // info is borrowed from the document's section records, so a run is valid only until those
    // change. Both users build the runs afresh for each lookup and do not store them.
    int32 begin = 0, end = 0, first = 1;
    const SectionInfo* info = nil;
};

// A document mostly has a section or a few: its runs are held in the list
// itself, and so are the sections' starts while they are put in order.
typedef InlineList<NumberRun, 4> NumberRunList;

// Cuts the page list at each section start. With ten pages, a section starting at index 0 with
// number 1 and a continuing one at index 4, the runs are [0, 4) from 1 and [4, 10) from 1 + (4 -
// 0) = 5. Pages before the first section form a run without info. The runs come out in page order,
// without gaps or overlaps.
NumberRunList NumberRuns(Doc* d, const FewUIDList& pages) {
    // the sections by the index of their first page; of two at one page, the earlier listed first
    struct Start {
        int32 at;
        uint32 listed;
        const SectionInfo* info;
    };
    InlineList<Start, 4> starts;
    for (UID s : d->sections)
        if (SectionInfo* info = Find(d->sectionRecs, s)) {
            const int32 at = PageIndexOf(d, info->startPage);
            // A section whose start page has no index in the document is left out, and its pages
            // fall to the section before it.
            if (at >= 0) starts.push_back(Start{at, static_cast<uint32>(starts.size()), info});
        }
    std::sort(starts.begin(), starts.end(),
              [](const Start& a, const Start& b) { return a.at < b.at || (a.at == b.at && a.listed < b.listed); });
    NumberRunList runs;
    NumberRun run;
    run.end = static_cast<int32>(pages.size());
    for (const Start& start : starts) {
        // the first section continues from 1, a later one from the page before it
        const int32 next = run.info ? run.first + (start.at - run.begin) : 1;
        run.end = start.at;
        // Empty runs are dropped. This happens when a section starts at page 0, and when two
        // sections start at one page: the one listed earlier then gets no pages and the later one
        // numbers them.
        if (run.end > run.begin) runs.push_back(run);
        run.begin = start.at;
        run.info = start.info;
        run.first = start.info->continueNumbering ? next : start.info->startNumber;
        run.end = static_cast<int32>(pages.size());
    }
    if (run.end > run.begin) runs.push_back(run);
    return runs;
}

// The section that holds the page index, and the number of the page.
bool PageNumber(Doc* d, int32 index, const SectionInfo** section, int32* number) {
    // The runs cover each page once, so the first hit is the answer. The section handed back is
    // nil for pages ahead of the first section, which callers must allow for.
    for (const NumberRun& run : NumberRuns(d, AllPages(d)))
        if (index >= run.begin && index < run.end) {
            *section = run.info;
            *number = run.first + (index - run.begin);
            return true;
        }
    return false;
}

// The page index in the run whose page string is the text; -1 when none.
int32 FindInRun(const NumberRun& run, const PMString& text) {
    PMString rest = text;
    if (run.info && run.info->includePrefix) {
        const PMString& prefix = run.info->prefix;
        // The prefix must match in full at the start of the text. Only what follows it is compared
        // with the number, so a text without the prefix finds nothing in a section that shows one.
        if (text.CharCount() < prefix.CharCount() || text.Substring(0, prefix.CharCount()) != prefix) return -1;
        rest = text.Substring(prefix.CharCount());
    }
    const int32 style = run.info ? run.info->style : kArabicNumbers;
    if (style == kArabicNumbers) {
        // the one number the text can stand for, when it is written as the host writes it
        int32 error = 0;
        const int32 n = rest.GetAsNumber(&error);
        // Formatting the number again rejects other spellings of it: "07" reads as 7 but is
        // written "7", so it names no page.
        if (error != 0 || FormatNumber(n, style) != rest) return -1;
        // Worked out in 64 bits, since a typed number can be large enough to overflow int32. In a
        // run that begins at index 4 with number 5, the text "8" gives 4 + 8 - 5 = 7.
        const int64_t index = static_cast<int64_t>(run.begin) + n - run.first;
        return (index >= run.begin && index < run.end) ? static_cast<int32>(index) : -1;
    }
    // There is no parser for roman numbers or letters, so the string of each page in the run is
    // made and compared in turn.
    for (int32 index = run.begin; index < run.end; ++index)
        if (FormatNumber(run.first + (index - run.begin), style) == rest) return index;
    return -1;
}

// The master page whose items a page shows.
UID MasterPageFor(Doc* d, UID page) {
    PageRec* p = Find(d->pageRecs, page);
    if (!p || !p->master.IsValid()) return kInvalidUID;
    SpreadRec* m = Find(d->spreadRecs, p->master);
    if (!m || m->pages.empty()) return kInvalidUID;
    // A master with one page serves every page it is applied to. With two, a page left of the
    // spine takes the first, and a page right of the spine or centred on it takes the second.
    if (m->pages.size() == 1) return m->pages[0];
    PagePosition pos = HostPages::GetPagePosition(UIDRef(d->db.get(), page));
    return pos == kLeftOfSpine ? m->pages[0] : m->pages[1];
}

// Takes the spread apart from the inside out: items, guides, spread layers, then the spread
// itself. It does not delete pages; DeletePage calls it once the spread's last page is out of the
// list.
void DeleteSpread(Doc* d, UID spread) {
    SpreadRec* s = Find(d->spreadRecs, spread);
    if (!s) return;
    // The layers, and the children of each layer below, are copied before the loops, because the
    // deletions change the records those lists live in.
    SpreadLayerList layers = s->spreadLayers;
    for (UID sl : layers) {
        SpreadLayerRec* r = Find(d->spreadLayerRecs, sl);
        if (!r) continue;
        const ShortUIDList children(r->children.begin(), r->children.end());
        for (UID c : children) DeleteItemTree(d, c);
        // The layer's record is looked up again here, so that nothing depends on r still pointing
        // at it after the item trees were deleted.
        for (UID g : Find(d->spreadLayerRecs, sl)->guides) {
            DeleteObject(d, g);
            OnDemandOf(d).guideRecs.erase(g.Get());
        }
        DeleteObject(d, sl);
        d->spreadLayerRecs.erase(sl.Get());
    }
    // The record's master flag chooses the list, so the record has to outlive this step and is
    // erased last.
    FewUIDList& list = Find(d->spreadRecs, spread)->master ? d->masters : d->spreads;
    list.erase(std::remove(list.begin(), list.end(), spread), list.end());
    PagesChanged(d);
    DeleteObject(d, spread);
    d->spreadRecs.erase(spread.Get());
}

}  // namespace

// ---------------------------------------------------------------- spreads

namespace HostSpreads {

int32 CountSpreads(const UIDRef& document) {
    Doc* d = FindDoc(document);
    // The ref must name the document's root object. A ref to a page or an item in the same
    // database counts as no document, and the other calls that take a document ref hold to the
    // same rule.
    return (d && document.GetUID() == d->root) ? static_cast<int32>(d->spreads.size()) : 0;
}

UID GetNthSpread(const UIDRef& document, int32 index) {
    Doc* d = FindDoc(document);
    if (!d || document.GetUID() != d->root || index < 0 || index >= static_cast<int32>(d->spreads.size()))
        return kInvalidUID;
    return d->spreads[index];
}

int32 GetSpreadIndex(const UIDRef& spread) {
    Doc* d = nil;
    SpreadRec* s = SpreadOf(spread, &d);
    // Master spreads are held in a list of their own and so have no index here.
    if (!s || s->master) return -1;
    auto it = std::find(d->spreads.begin(), d->spreads.end(), spread.GetUID());
    return it == d->spreads.end() ? -1 : static_cast<int32>(it - d->spreads.begin());
}

bool16 IsSpread(const UIDRef& ref) { return SpreadOf(ref) != nil; }

int32 CountPages(const UIDRef& spread) {
    SpreadRec* s = SpreadOf(spread);
    return s ? static_cast<int32>(s->pages.size()) : 0;
}

UID GetNthPage(const UIDRef& spread, int32 index) {
    SpreadRec* s = SpreadOf(spread);
    if (!s || index < 0 || index >= static_cast<int32>(s->pages.size())) return kInvalidUID;
    return s->pages[index];
}

// Tries the kinds of object that know their spread directly or through one record: spread, page,
// spread layer, guide. What remains is taken for a page item and followed upwards; a UID of
// another kind ends as kInvalidUID.
UID GetSpreadOf(const UIDRef& object) {
    Doc* d = FindDoc(object);
    if (!d) return kInvalidUID;
    UID uid = object.GetUID();
    if (Find(d->spreadRecs, uid)) return uid;
    if (PageRec* p = Find(d->pageRecs, uid)) return p->spread;
    if (SpreadLayerRec* sl = Find(d->spreadLayerRecs, uid)) return sl->spread;
    if (const GuideRec* g = Find(GuideRecs(d), uid)) {
        SpreadLayerRec* sl = Find(d->spreadLayerRecs, g->spreadLayer);
        return sl ? sl->spread : kInvalidUID;
    }
    // page items: up the parents to the spread layer
    size_t steps = 0;
    while (ItemRec* it = Find(d->itemRecs, uid)) {
        // A chain of parents cannot be longer than the number of item records, so counting steps
        // ends the walk even if the parents form a loop.
        if (!it->parent.IsValid() || ++steps > d->itemRecs.size()) return kInvalidUID;
        uid = it->parent;
        if (SpreadLayerRec* sl = Find(d->spreadLayerRecs, uid)) return sl->spread;
    }
    return kInvalidUID;
}

}  // namespace HostSpreads

// ---------------------------------------------------------------- pages

namespace HostPages {

int32 CountPages(const UIDRef& document) {
    Doc* d = FindDoc(document);
    return (d && document.GetUID() == d->root) ? static_cast<int32>(AllPages(d).size()) : 0;
}

UID GetNthPage(const UIDRef& document, int32 index) {
    Doc* d = FindDoc(document);
    if (!d || document.GetUID() != d->root) return kInvalidUID;
    const FewUIDList& pages = AllPages(d);
    return (index >= 0 && index < static_cast<int32>(pages.size())) ? pages[index] : kInvalidUID;
}

int32 GetPageIndex(const UIDRef& page) {
    Doc* d = FindDoc(page);
    if (!d || !IsDocPage(d, page.GetUID())) return -1;
    return PageIndexOf(d, page.GetUID());
}

bool16 IsPage(const UIDRef& ref) { return PageOf(ref) != nil; }

bool16 IsMasterPage(const UIDRef& ref) {
    Doc* d = nil;
    PageRec* p = PageOf(ref, &d);
    if (!p) return kFalse;
    SpreadRec* s = Find(d->spreadRecs, p->spread);
    return s && s->master;
}

int32 GetIndexInSpread(const UIDRef& page) {
    Doc* d = nil;
    PageRec* p = PageOf(page, &d);
    if (!p) return -1;
    SpreadRec* s = Find(d->spreadRecs, p->spread);
    auto it = std::find(s->pages.begin(), s->pages.end(), page.GetUID());
    return static_cast<int32>(it - s->pages.begin());
}

PagePosition GetPagePosition(const UIDRef& page) {
    Doc* d = nil;
    PageRec* p = PageOf(page, &d);
    if (!p) return kRightOfSpine;
    // The spine lies at x = 0. A page 600 wide is left of it with its origin at -600, right of it
    // at 0, and centred on it at -300. The small tolerance keeps rounding in the origin from
    // turning a left or right page into a centred one.
    if (p->origin.X() + p->width <= 1e-9) return kLeftOfSpine;
    if (p->origin.X() >= -1e-9) return kRightOfSpine;
    return kCentredOnSpine;
}

PMRect GetPageBounds(const UIDRef& page) {
    PageRec* p = PageOf(page);
    // These bounds are in the page's own coordinates, with the corner at 0, 0. GetPageToPasteboard
    // supplies the offset to the spread's pasteboard, which is a plain shift, as a page record
    // holds an origin and no rotation.
    return p ? PMRect(0, 0, p->width, p->height) : PMRect();
}

PMMatrix GetPageToPasteboard(const UIDRef& page) {
    PageRec* p = PageOf(page);
    return p ? PMMatrix::Translation(p->origin.X(), p->origin.Y()) : PMMatrix();
}

PMRect GetPageBoundsInPasteboard(const UIDRef& page) {
    PageRec* p = PageOf(page);
    return p ? PMRect(p->origin.X(), p->origin.Y(), p->origin.X() + p->width, p->origin.Y() + p->height) : PMRect();
}

ErrorCode SetPageSize(const UIDRef& page, PMReal width, PMReal height) {
    // Written as !(width > 0) so that a NaN is refused as well, since every comparison with NaN is
    // false; the isfinite tests refuse infinity.
    if (!PageOf(page) || !(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height))
        return kFailure;
    return RunCommand(kSetPageSizeCmdBoss, UIDList(page), [&](UIDList&) -> ErrorCode {
        Doc* d = nil;
        // The record is looked up again inside the command, so the change goes to the page as it
        // is when the command runs and not as it was at the check.
        PageRec* p = PageOf(page, &d);
        if (!p) return kFailure;
        p->width = width;
        p->height = height;
        LayoutSpread(d, p->spread);
        Touch(d);
        return kSuccess;
    });
}

bool16 GetMargins(const UIDRef& page, PMReal* left, PMReal* top, PMReal* right, PMReal* bottom) {
    PageRec* p = PageOf(page);
    if (!p) return kFalse;
    // The array order is left, top, right, bottom, and SetMargins has to match it. A caller may
    // pass nil for any side it does not want.
    if (left) *left = p->margins[0];
    if (top) *top = p->margins[1];
    if (right) *right = p->margins[2];
    if (bottom) *bottom = p->margins[3];
    return kTrue;
}

ErrorCode SetMargins(const UIDRef& page, PMReal left, PMReal top, PMReal right, PMReal bottom) {
    if (!PageOf(page)) return kFailure;
    return RunCommand(kSetPageMarginsCmdBoss, UIDList(page), [&](UIDList&) -> ErrorCode {
        Doc* d = nil;
        PageRec* p = PageOf(page, &d);
        if (!p) return kFailure;
        p->margins[0] = left;
        p->margins[1] = top;
        p->margins[2] = right;
        p->margins[3] = bottom;
        Touch(d);
        return kSuccess;
    });
}

// Returns the new pages in order, or an empty list when an argument is refused or the command
// fails. A master ref with a nil database means no master; any other must be a master spread in
// the same database, because pages store only its UID.
UIDList CreatePages(const UIDRef& spread, int32 position, int32 count, const UIDRef& master) {
    Doc* d = nil;
    SpreadRec* s = SpreadOf(spread, &d);
    UIDList created(spread.GetDataBase());
    if (!s || s->master || count < 1 || count > 9999) return created;
    if (master.GetDataBase() && !HostMasters::IsMasterSpread(master)) return created;
    if (master.GetDataBase() && master.GetDataBase() != spread.GetDataBase()) return created;
    UIDList result;
    ErrorCode e = RunCommand(
        kNewPageCmdBoss, UIDList(spread),
        [&](UIDList& items) -> ErrorCode {
            SpreadRec* sr = Find(d->spreadRecs, spread.GetUID());
            int32 at = position;
            // A position that is negative or past the end means the end of the spread.
            if (at < 0 || at > static_cast<int32>(sr->pages.size())) at = static_cast<int32>(sr->pages.size());
            // the neighbour's size: the page before the new one (or the first)
            UID neighbour = at > 0 ? sr->pages[at - 1] : sr->pages[0];
            PageRec* np = Find(d->pageRecs, neighbour);
            PMReal w = np ? np->width : d->prefs->pageSetup.pageWidth,
                   h = np ? np->height : d->prefs->pageSetup.pageHeight;
            // Size and margins are copied out before any page is added, because np points into the
            // page records, which grow below.
            PMReal margins[4] = {0, 0, 0, 0};
            if (np) std::copy(np->margins, np->margins + 4, margins);
            UIDList made(d->db.get());
            const int32 spreadIndex = SpreadIndexFromBack(d, spread.GetUID());
            const size_t more = static_cast<size_t>(count);
            // Makes room for the whole batch at once. When pages shuffle, each brings its own
            // spread with a spread layer for each layer: three pages in a document with two layers
            // need three spreads and six spread layers.
            d->pageRecs.ReserveMore(more);
            if (d->prefs->shuffle) {
                d->spreadRecs.ReserveMore(more);
                d->spreadLayerRecs.ReserveMore(more * d->layers.size());
            }
            for (int32 i = 0; i < count; ++i) {
                UID page;
                if (d->prefs->shuffle) {
                    // Each page gets a new spread after the given one: with spreadIndex 1 and two
                    // pages, the spreads go in at 2 and 3. The position argument then decides only
                    // which neighbour's size is used.
                    UID ns = NewSpread(d, false, spreadIndex + 1 + i);
                    page = NewPage(d, ns, -1, w, h);
                } else {
                    page = NewPage(d, spread.GetUID(), at + i, w, h);
                }
                if (!page.IsValid()) return kFailure;
                PageRec* pr = Find(d->pageRecs, page);
                std::copy(margins, margins + 4, pr->margins);
                pr->master = master.GetDataBase() ? master.GetUID() : kInvalidUID;
                made.Append(page);
            }
            items = std::move(made);
            Touch(d);
            return kSuccess;
        },
        &result);
    return e == kSuccess ? result : created;
}

ErrorCode DeletePage(const UIDRef& page) {
    Doc* d = nil;
    PageRec* p = PageOf(page, &d);
    // The last document page cannot be deleted, so the steps below can count on another page for
    // the section start and the current page. Master pages are refused as well.
    if (!p || !IsDocPage(d, page.GetUID()) || AllPages(d).size() <= 1) return kFailure;
    return RunCommand(kDeletePageCmdBoss, UIDList(page), [&](UIDList&) -> ErrorCode {
        PageRec* pr = Find(d->pageRecs, page.GetUID());
        if (!pr) return kFailure;
        UID spread = pr->spread;
        // the page's items go with it
        UIDList items = GetItemsOnPage(page);
        for (int32 i = 0; i < items.Length(); ++i) DeleteItemTree(d, items[i]);
        if (!GuideRecs(d).empty()) {
            FlatRecords<GuideRec>& guides = OnDemandOf(d).guideRecs;
            for (auto it = guides.begin(); it != guides.end();) {
                if (it->second.data.page == page.GetUID()) {
                    if (SpreadLayerRec* sl = Find(d->spreadLayerRecs, it->second.spreadLayer))
                        sl->guides.erase(std::remove(sl->guides.begin(), sl->guides.end(), UID(it->first)),
                                         sl->guides.end());
                    // The UID is taken before the erase, which ends the use of the iterator, and
                    // the walk goes on from the iterator that erase returns.
                    UID g(it->first);
                    it = guides.erase(it);
                    DeleteObject(d, g);
                } else {
                    ++it;
                }
            }
        }
        // sections starting here move to the next page, or go
        const FewUIDList pages = AllPages(d);
        auto pos = std::find(pages.begin(), pages.end(), page.GetUID());
        UID next = (pos + 1 != pages.end()) ? *(pos + 1) : kInvalidUID;
        for (auto it = d->sections.begin(); it != d->sections.end();) {
            SectionInfo* info = Find(d->sectionRecs, *it);
            if (info && info->startPage == page.GetUID()) {
                // With pages A, B, C and a section at B, deleting B moves the section to C. If C
                // already starts a section, or B was the last page, the section is deleted,
                // because two sections must not share a start page.
                bool nextStarts = false;
                for (UID s : d->sections)
                    if (SectionInfo* o = Find(d->sectionRecs, s))
                        if (o->startPage == next) nextStarts = true;
                if (next.IsValid() && !nextStarts) {
                    info->startPage = next;
                    ++it;
                } else {
                    UID sec = *it;
                    it = d->sections.erase(it);
                    d->sectionRecs.erase(sec.Get());
                    DeleteObject(d, sec);
                }
            } else {
                ++it;
            }
        }
        if (d->sections.empty()) {
            // the first page always starts a section
            UID sec = NewObject(d, kSectionBoss);
            SectionInfo info;
            // The deleted page is still in the list here, so it may be the front one; in that case
            // the page after it starts the new section.
            info.startPage = AllPages(d).front() == page.GetUID() ? next : AllPages(d).front();
            info.continueNumbering = kFalse;
            d->sectionRecs[sec.Get()] = info;
            d->sections.push_back(sec);
        }
        SpreadRec* s = Find(d->spreadRecs, spread);
        s->pages.erase(std::remove(s->pages.begin(), s->pages.end(), page.GetUID()), s->pages.end());
        // Comes after the spread's list has changed, so that the page list read further down no
        // longer holds the deleted page.
        PagesChanged(d);
        if (d->currentPage == page.GetUID()) d->currentPage = kInvalidUID;
        // All items are searched, because an override made for this page may have been moved to
        // another page and so survive; its record must not go on naming a page that is gone.
        for (auto& e : d->itemRecs)
            if (e.second.overridePage == page.GetUID()) e.second.overridePage = kInvalidUID;
        DeleteObject(d, page.GetUID());
        d->pageRecs.erase(page.GetUID().Get());
        if (s->pages.empty())
            DeleteSpread(d, spread);
        else
            LayoutSpread(d, spread);
        // Left until the page is out of the list, so the first remaining page becomes current and
        // not the deleted one.
        if (!d->currentPage.IsValid()) d->currentPage = AllPages(d).front();
        return kSuccess;
    });
}

PMString GetPageNumberString(const UIDRef& page) {
    Doc* d = FindDoc(page);
    int32 index = GetPageIndex(page);
    if (!d || index < 0) {
        // a master page shows its master's prefix
        Doc* md = nil;
        PageRec* p = PageOf(page, &md);
        if (p) {
            SpreadRec* s = Find(md->spreadRecs, p->spread);
            if (s && s->master) return s->prefix;
        }
        return PMString();
    }
    const SectionInfo* info = nil;
    int32 number = 0;
    if (!PageNumber(d, index, &info, &number)) return PMString();
    PMString s;
    // With prefix "A-", lower roman style and number 4 the result is "A-iv". Without includePrefix
    // it is "iv", and a page that belongs to no section is written in arabic.
    if (info && info->includePrefix) s.Append(info->prefix);
    s.Append(FormatNumber(number, info ? info->style : kArabicNumbers));
    return s;
}

UID FindPageByNumberString(const UIDRef& document, const PMString& text) {
    Doc* d = FindDoc(document);
    if (!d || document.GetUID() != d->root) return kInvalidUID;
    const FewUIDList& pages = AllPages(d);
    // Page strings can repeat when a section restarts its numbering. The runs are searched in page
    // order, so "1" finds the earliest page that carries it.
    for (const NumberRun& run : NumberRuns(d, pages)) {
        const int32 index = FindInRun(run, text);
        if (index >= 0) return pages[index];
    }
    return kInvalidUID;
}

// Decides the page by position, in three steps: the page that holds the centre of the item's
// bounds, else the page it overlaps most, else the page whose centre is nearest. An item on a
// spread with pages therefore always has exactly one owner, even if it spans two pages or lies on
// the pasteboard.
UID GetOwnerPage(const UIDRef& item) {
    Doc* d = FindDoc(item);
    if (!d || !Find(d->itemRecs, item.GetUID())) return kInvalidUID;
    UID spread = HostSpreads::GetSpreadOf(item);
    SpreadRec* s = Find(d->spreadRecs, spread);
    if (!s || s->pages.empty()) return kInvalidUID;
    PMRect b = ItemPasteboardBounds(d, item.GetUID());
    PMPoint c = b.GetCenter();
    UID best;
    PMReal bestArea = 0;
    for (UID p : s->pages) {
        PMRect pb = GetPageBoundsInPasteboard(UIDRef(d->db.get(), p));
        if (pb.PointIn(c)) return p;
        PMRect x = pb.Intersection(b);
        PMReal area = x.Width() * x.Height();
        // Only an overlap larger than zero counts, so a line without height whose centre is off
        // the pages goes on to the distance step.
        if (area > bestArea) {
            bestArea = area;
            best = p;
        }
    }
    if (best.IsValid()) return best;
    // -1 stands for no distance yet. With pages 600 wide at -600 and 0 and an item centred at x =
    // 700 at the height of the page centres, the distances are 1000 and 400, so the second page
    // wins.
    PMReal bestDistance = -1;
    for (UID p : s->pages) {
        PMPoint pc = GetPageBoundsInPasteboard(UIDRef(d->db.get(), p)).GetCenter();
        PMReal dist = std::hypot(pc.X() - c.X(), pc.Y() - c.Y());
        if (bestDistance < 0 || dist < bestDistance) {
            bestDistance = dist;
            best = p;
        }
    }
    return best;
}

UIDList GetItemsOnPage(const UIDRef& page) {
    Doc* d = nil;
    PageRec* p = PageOf(page, &d);
    UIDList out(page.GetDataBase());
    if (!p) return out;
    SpreadRec* s = Find(d->spreadRecs, p->spread);
    // back to front: the layer list runs front to back
    for (auto it = s->spreadLayers.rbegin(); it != s->spreadLayers.rend(); ++it) {
        SpreadLayerRec* sl = Find(d->spreadLayerRecs, *it);
        if (!sl) continue;
        // Only the direct children of a spread layer are tested. What is nested inside an item is
        // not listed on its own and belongs to the page of its outermost parent.
        for (UID c : sl->children)
            if (GetOwnerPage(UIDRef(d->db.get(), c)) == page.GetUID()) out.Append(c);
    }
    return out;
}

UID GetCurrentPage(const UIDRef& document) {
    Doc* d = FindDoc(document);
    if (!d || document.GetUID() != d->root) return kInvalidUID;
    // The stored page may be unset or no longer have a record; the first page of the document then
    // stands in, without being stored.
    if (!Find(d->pageRecs, d->currentPage)) return AllPages(d).empty() ? kInvalidUID : AllPages(d).front();
    return d->currentPage;
}

void SetCurrentPage(const UIDRef& page) {
    Doc* d = FindDoc(page);
    // A master page, or a ref that is no page, leaves the current page as it was. The value is
    // written directly, without a command.
    if (d && IsDocPage(d, page.GetUID())) d->currentPage = page.GetUID();
}

}  // namespace HostPages

// ---------------------------------------------------------------- sections

namespace HostSections {

int32 CountSections(const UIDRef& document) {
    Doc* d = FindDoc(document);
    return (d && document.GetUID() == d->root) ? static_cast<int32>(d->sections.size()) : 0;
}

UID GetNthSection(const UIDRef& document, int32 index) {
    Doc* d = FindDoc(document);
    if (!d || document.GetUID() != d->root || index < 0 || index >= static_cast<int32>(d->sections.size()))
        return kInvalidUID;
    return d->sections[index];
}

bool16 GetSection(const UIDRef& section, SectionInfo* info) {
    Doc* d = FindDoc(section);
    SectionInfo* s = d ? Find(d->sectionRecs, section.GetUID()) : nil;
    if (!s) return kFalse;
    // Callers get a copy, so editing it changes nothing until it is passed to SetSection. A nil
    // info merely tests that the section exists.
    if (info) *info = *s;
    return kTrue;
}

ErrorCode SetSection(const UIDRef& section, const SectionInfo& info) {
    Doc* d = FindDoc(section);
    if (!d || !Find(d->sectionRecs, section.GetUID()) || !IsDocPage(d, info.startPage)) return kFailure;
    return RunCommand(kModifySectionCmdBoss, UIDList(section), [&](UIDList&) -> ErrorCode {
        SectionInfo* s = Find(d->sectionRecs, section.GetUID());
        if (!s) return kFailure;
        // Keeps start pages unique among sections. The test comes before the write, so a refused
        // change leaves the section untouched.
        for (UID other : d->sections)
            if (other != section.GetUID())
                if (SectionInfo* o = Find(d->sectionRecs, other))
                    if (o->startPage == info.startPage) return kFailure;
        *s = info;
        Touch(d);
        return kSuccess;
    });
}

ErrorCode SetStartNumber(const UIDRef& section, int32 number) {
    SectionInfo info;
    if (!GetSection(section, &info)) return kFailure;
    // The number has no effect on the pages while the section continues its numbering, because
    // NumberRuns then takes the next number of the section before it.
    info.startNumber = number;
    return SetSection(section, info);
}

ErrorCode SetContinueNumbering(const UIDRef& section, bool16 continueNumbering) {
    SectionInfo info;
    if (!GetSection(section, &info)) return kFailure;
    info.continueNumbering = continueNumbering;
    return SetSection(section, info);
}

UID CreateSection(const UIDRef& page, const SectionInfo& info) {
    Doc* d = FindDoc(page);
    if (!d || !IsDocPage(d, page.GetUID())) return kInvalidUID;
    UIDList result;
    ErrorCode e = RunCommand(
        kNewSectionCmdBoss, UIDList(page),
        [&](UIDList& items) -> ErrorCode {
            // A page that already starts a section gets no second one: the existing section takes
            // over the new settings and its UID is returned.
            for (UID s : d->sections)
                if (SectionInfo* o = Find(d->sectionRecs, s))
                    if (o->startPage == page.GetUID()) {
                        *o = info;
                        // The page argument wins over whatever startPage the caller left in info,
                        // here and for a new section below.
                        o->startPage = page.GetUID();
                        items = UIDList(UIDRef(d->db.get(), s));
                        Touch(d);
                        return kSuccess;
                    }
            UID sec = NewObject(d, kSectionBoss);
            if (!sec.IsValid()) return kFailure;
            SectionInfo rec = info;
            rec.startPage = page.GetUID();
            d->sectionRecs[sec.Get()] = rec;
            d->sections.push_back(sec);
            items = UIDList(UIDRef(d->db.get(), sec));
            return kSuccess;
        },
        &result);
    return e == kSuccess ? result.First() : kInvalidUID;
}

}  // namespace HostSections

// ---------------------------------------------------------------- masters

namespace HostMasters {

int32 CountMasterSpreads(const UIDRef& document) {
    Doc* d = FindDoc(document);
    return (d && document.GetUID() == d->root) ? static_cast<int32>(d->masters.size()) : 0;
}

UID GetNthMasterSpread(const UIDRef& document, int32 index) {
    Doc* d = FindDoc(document);
    if (!d || document.GetUID() != d->root || index < 0 || index >= static_cast<int32>(d->masters.size()))
        return kInvalidUID;
    return d->masters[index];
}

bool16 IsMasterSpread(const UIDRef& ref) {
    SpreadRec* s = SpreadOf(ref);
    return s && s->master;
}

UID FindMasterSpread(const UIDRef& document, const PMString& prefix, const PMString& baseName) {
    Doc* d = FindDoc(document);
    if (!d || document.GetUID() != d->root) return kInvalidUID;
    for (UID m : d->masters)
        if (SpreadRec* s = Find(d->spreadRecs, m))
            if (s->prefix == prefix && s->baseName == baseName) return m;
    return kInvalidUID;
}

PMString GetPrefix(const UIDRef& master) {
    SpreadRec* s = SpreadOf(master);
    return (s && s->master) ? s->prefix : PMString();
}

PMString GetBaseName(const UIDRef& master) {
    SpreadRec* s = SpreadOf(master);
    return (s && s->master) ? s->baseName : PMString();
}

PMString GetName(const UIDRef& master) {
    SpreadRec* s = SpreadOf(master);
    if (!s || !s->master) return PMString();
    // The two parts are stored apart and joined only here: "A" and "Master" give "A-Master".
    return s->prefix + PMString("-") + s->baseName;
}

UID CreateMasterSpread(const UIDRef& document, const PMString& prefix, const PMString& baseName, int32 pageCount) {
    Doc* d = FindDoc(document);
    // One or two pages are allowed, which fits MasterPageFor: it chooses between the first and the
    // second page only.
    if (!d || document.GetUID() != d->root || prefix.IsEmpty() || baseName.IsEmpty() || pageCount < 1 || pageCount > 2)
        return kInvalidUID;
    if (FindMasterSpread(document, prefix, baseName).IsValid()) return kInvalidUID;
    UIDList result;
    ErrorCode e = RunCommand(
        kNewMasterSpreadCmdBoss, UIDList(document),
        [&](UIDList& items) -> ErrorCode {
            UID m = NewSpread(d, true, -1);
            if (!m.IsValid()) return kFailure;
            SpreadRec* s = Find(d->spreadRecs, m);
            s->prefix = prefix;
            s->baseName = baseName;
            for (int32 i = 0; i < pageCount; ++i)
                NewPage(d, m, -1, d->prefs->pageSetup.pageWidth, d->prefs->pageSetup.pageHeight);
            items = UIDList(UIDRef(d->db.get(), m));
            return kSuccess;
        },
        &result);
    return e == kSuccess ? result.First() : kInvalidUID;
}

ErrorCode ApplyMaster(const UIDList& pages, const UIDRef& master) {
    Doc* d = FindDoc(UIDRef(pages.GetDataBase(), kInvalidUID));
    if (!d || pages.IsEmpty()) return kFailure;
    if (master.GetDataBase() && (master.GetDataBase() != pages.GetDataBase() || !IsMasterSpread(master)))
        return kFailure;
    // All pages are checked before the command starts, so one master page or foreign UID in the
    // list means that no page is changed.
    for (int32 i = 0; i < pages.Length(); ++i)
        if (!IsDocPage(d, pages[i])) return kFailure;
    return RunCommand(kApplyMasterSpreadCmdBoss, pages, [&](UIDList&) -> ErrorCode {
        for (int32 i = 0; i < pages.Length(); ++i)
            if (PageRec* p = Find(d->pageRecs, pages[i]))
                p->master = master.GetDataBase() ? master.GetUID() : kInvalidUID;
        Touch(d);
        return kSuccess;
    });
}

UID GetAppliedMaster(const UIDRef& page) {
    PageRec* p = PageOf(page);
    // This is the UID of the master spread. GetMasterPageFor goes one step further, to the page
    // within that spread whose items are shown.
    return p ? p->master : kInvalidUID;
}

UID GetMasterPageFor(const UIDRef& page) {
    Doc* d = FindDoc(page);
    return d ? MasterPageFor(d, page.GetUID()) : kInvalidUID;
}

UIDList GetMasterPageItems(const UIDRef& masterPage) {
    if (!HostPages::IsMasterPage(masterPage)) return UIDList(masterPage.GetDataBase());
    return HostPages::GetItemsOnPage(masterPage);
}

bool16 IsOverridden(const UIDRef& masterItem, const UIDRef& page) {
    Doc* d = FindDoc(masterItem);
    // The override is looked up by UIDs alone, which mean something only within one database, so
    // refs from two databases are answered with kFalse.
    if (!d || page.GetDataBase() != masterItem.GetDataBase() || !masterItem.GetUID().IsValid()) return kFalse;
    return IsOverriddenOn(d, masterItem.GetUID(), page.GetUID());
}

namespace {

// Copies one master item that the page shows onto the page; false when it
// is overridden there already or its layer has no spread layer there.
bool OverrideOne(Doc* d, UID page, UID mp, UID mi, MasterOverride* made) {
    if (IsOverridden(UIDRef(d->db.get(), mi), UIDRef(d->db.get(), page))) return false;
    PageRec* pr = Find(d->pageRecs, page);
    PageRec* mpr = Find(d->pageRecs, mp);
    ItemRec* mir = Find(d->itemRecs, mi);
    if (!pr || !mpr || !mir) return false;
    // Keeps the item at the same place relative to its page: from a master page at x = -600 to a
    // page at x = 0, the copy moves by 600.
    PMMatrix move = PMMatrix::Translation(pr->origin.X() - mpr->origin.X(), pr->origin.Y() - mpr->origin.Y());
    SpreadRec* ps = Find(d->spreadRecs, pr->spread);
    // the same layer on the page's spread
    SpreadLayerRec* msl = Find(d->spreadLayerRecs, mir->parent);
    UID target;
    for (UID sl : ps->spreadLayers)
        if (SpreadLayerRec* r = Find(d->spreadLayerRecs, sl))
            if (msl && r->layer == msl->layer) target = sl;
    if (!target.IsValid()) return false;
    UID local = CopyItemTree(d, mi, target, -1, move);
    if (!local.IsValid()) return false;
    ItemRec* lr = Find(d->itemRecs, local);
    // These two fields are what makes the copy an override: they tie it to its master item and to
    // the page it was made for.
    lr->overriddenMasterItem = mi;
    lr->overridePage = page;
    // The index by master item and page is extended only if it is there already; the fields set
    // above hold the same facts.
    if (d->onDemand && d->onDemand->overrides)
        d->onDemand->overrides->emplace(std::make_pair(mi.Get(), page.Get()), local.Get());
    *made = MasterOverride{UIDRef(d->db.get(), mi), UIDRef(d->db.get(), page), UIDRef(d->db.get(), local), move};
    return true;
}

}  // namespace

std::vector<MasterOverride> OverrideMasterItems(const UIDList& pages) {
    std::vector<MasterOverride> out;
    Doc* d = FindDoc(UIDRef(pages.GetDataBase(), kInvalidUID));
    if (!d || pages.IsEmpty()) return out;
    RunCommand(kOverrideMasterPageItemCmdBoss, pages, [&](UIDList& items) -> ErrorCode {
        UIDList made(d->db.get());
        for (int32 i = 0; i < pages.Length(); ++i) {
            UID page = pages[i];
            // Master pages and pages without a master are passed over and do not fail the batch.
            // Items overridden earlier are passed over too, so a second call with the same pages
            // returns an empty list.
            if (!IsDocPage(d, page)) continue;
            UID mp = MasterPageFor(d, page);
            if (!mp.IsValid()) continue;
            UIDList masterItems = HostPages::GetItemsOnPage(UIDRef(d->db.get(), mp));
            for (int32 k = 0; k < masterItems.Length(); ++k) {
                MasterOverride o;
                if (!OverrideOne(d, page, mp, masterItems[k], &o)) continue;
                made.Append(o.localItem.GetUID());
                out.push_back(o);
            }
        }
        items = made;
        // The overrides made are recorded as they are made; nothing else
        // changed when nothing was made.
        if (!made.IsEmpty()) Touch(d);
        return kSuccess;
    });
    return out;
}

UIDRef OverrideMasterItem(const UIDRef& masterItem, const UIDRef& page) {
    Doc* d = FindDoc(page);
    if (!d || masterItem.GetDataBase() != page.GetDataBase() || !IsDocPage(d, page.GetUID())) return UIDRef::gNull;
    const UID mp = MasterPageFor(d, page.GetUID());
    if (!mp.IsValid()) return UIDRef::gNull;
    const UIDList shown = HostPages::GetItemsOnPage(UIDRef(d->db.get(), mp));
    bool onMasterPage = false;
    // Only items the page really shows can be overridden. An item inside a group is refused,
    // because GetItemsOnPage lists the group and not its contents.
    for (int32 k = 0; k < shown.Length() && !onMasterPage; ++k) onMasterPage = shown[k] == masterItem.GetUID();
    if (!onMasterPage) return UIDRef::gNull;
    UIDRef result = UIDRef::gNull;
    RunCommand(kOverrideMasterPageItemCmdBoss, UIDList(page), [&](UIDList& items) -> ErrorCode {
        MasterOverride o;
        // Unlike the batch call, a single item that cannot be overridden, for instance because it
        // already is, fails the command, and the caller gets gNull.
        if (!OverrideOne(d, page.GetUID(), mp, masterItem.GetUID(), &o)) return kFailure;
        items = UIDList(o.localItem);
        result = o.localItem;
        Touch(d);
        return kSuccess;
    });
    return result;
}

UIDRef GetOverriddenMasterItem(const UIDRef& localItem) {
    ItemRec* r = ItemOf(localItem);
    // An item that was not made as an override gives gNull, as does a ref that is no item.
    return (r && r->overriddenMasterItem.IsValid()) ? UIDRef(localItem.GetDataBase(), r->overriddenMasterItem)
                                                    : UIDRef::gNull;
}

}  // namespace HostMasters
