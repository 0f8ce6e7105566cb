// Document preferences and page transitions.
#include "DocumentPreferences.h"
#include "DocStore.h"

#include <cmath>

using namespace docmodel;

namespace {
// Reads and changes the preferences kept with a document, and the page transitions of its spreads.
// Preference calls go through Document(), which gives nil unless the reference names the
// document's root, so a reference to an object inside the document is refused. Getters copy out of
// d->prefs; setters replace one member inside prefs.Change and then call Touch. Page setup,
// watermark and transitions validate first and then change the document inside RunCommand, while
// the other setters change it directly and ignore a bad reference.
Doc* Document(const UIDRef& document) {
    Doc* d = FindDoc(document);
    return (d && document.GetUID() == d->root) ? d : nil;
}
}  // namespace

namespace HostPreferences {

bool16 GetPageSetup(const UIDRef& document, PageSetupPrefs* prefs) {
    Doc* d = Document(document);
    if (!d || !prefs) return kFalse;
    *prefs = d->prefs->pageSetup;
    return kTrue;
}

ErrorCode SetPageSetup(const UIDRef& document, const PageSetupPrefs& prefs) {
    Doc* d = Document(document);
    // Written as !(x > 0) and not x <= 0 because a comparison with NaN is false: this form refuses
    // NaN too. Infinity passes the first test, hence isfinite.
    if (!d || !(prefs.pageWidth > 0) || !(prefs.pageHeight > 0) || !std::isfinite(prefs.pageWidth) ||
        !std::isfinite(prefs.pageHeight))
        return kFailure;
    // Zero and negative bleeds are accepted; NaN and infinity are not.
    for (PMReal b : prefs.bleed)
        if (!std::isfinite(b)) return kFailure;
    return RunCommand(kPageSetupPrefsCmdBoss, UIDList(document), [&](UIDList&) -> ErrorCode {
        d->prefs.Change([&](DocPrefs& p) { p.pageSetup = prefs; });
        // A page sized on its own in these spreads loses that size: they all take the new one.
        for (UID s : d->spreads) {
            SpreadRec* sr = Find(d->spreadRecs, s);
            for (UID p : sr->pages)
                if (PageRec* pr = Find(d->pageRecs, p)) {
                    pr->width = prefs.pageWidth;
                    pr->height = prefs.pageHeight;
                }
            // Laid out once per spread, after its last page has the new size.
            LayoutSpread(d, s);
        }
        Touch(d);
        return kSuccess;
    });
}

bool16 GetAllowPageShuffle(const UIDRef& document) {
    Doc* d = Document(document);
    return d && d->prefs->shuffle;
}

void SetAllowPageShuffle(const UIDRef& document, bool16 allow) {
    if (Doc* d = Document(document)) {
        // Any nonzero value is stored as kTrue.
        d->prefs.Change([&](DocPrefs& p) { p.shuffle = allow ? kTrue : kFalse; });
        Touch(d);
    }
}

bool16 GetTextPrefs(const UIDRef& document, TextPrefs* prefs) {
    Doc* d = Document(document);
    if (!d || !prefs) return kFalse;
    *prefs = d->prefs->text;
    return kTrue;
}

void SetTextPrefs(const UIDRef& document, const TextPrefs& prefs) {
    if (Doc* d = Document(document)) {
        d->prefs.Change([&](DocPrefs& p) { p.text = prefs; });
        Touch(d);
    }
}

bool16 GetWatermark(const UIDRef& document, WatermarkPrefs* prefs) {
    Doc* d = Document(document);
    if (!d || !prefs) return kFalse;
    *prefs = d->prefs->watermark;
    return kTrue;
}

ErrorCode SetWatermark(const UIDRef& document, const WatermarkPrefs& prefs) {
    Doc* d = Document(document);
    if (!d) return kFailure;
    // An invalid UID is accepted as it is; a valid one must name a colour of this same document.
    if (prefs.color.IsValid() && !Find(d->colorRecs, prefs.color)) return kFailure;
    if (!std::isfinite(prefs.offset1) || !std::isfinite(prefs.offset2)) return kFailure;
    return RunCommand(kWatermarkPrefsCmdBoss, UIDList(document), [&](UIDList&) -> ErrorCode {
        d->prefs.Change([&](DocPrefs& p) { p.watermark = prefs; });
        Touch(d);
        return kSuccess;
    });
}

bool16 GetXMLImportPrefs(const UIDRef& document, XMLImportPrefs* prefs) {
    Doc* d = Document(document);
    if (!d || !prefs) return kFalse;
    *prefs = d->prefs->xmlImport;
    return kTrue;
}

void SetXMLImportPrefs(const UIDRef& document, const XMLImportPrefs& prefs) {
    if (Doc* d = Document(document)) {
        d->prefs.Change([&](DocPrefs& p) { p.xmlImport = prefs; });
        Touch(d);
    }
}

PageTransition GetPageTransition(const UIDRef& spread) {
    SpreadRec* s = SpreadOf(spread);
    // An unresolved spread gives a default transition, which the caller can't tell from a spread
    // that has one.
    return s ? s->transition : PageTransition();
}

ErrorCode SetPageTransition(const UIDList& spreads, const PageTransition& transition) {
    // The list's database is enough to find the document, so no root UID is asked for.
    Doc* d = FindDoc(UIDRef(spreads.GetDataBase(), kInvalidUID));
    if (!d || spreads.IsEmpty()) return kFailure;
    // The whole list is checked before the command starts: one unknown or master spread refuses it
    // with nothing changed. The command relies on this when it uses Find's result without a test.
    for (int32 i = 0; i < spreads.Length(); ++i) {
        SpreadRec* s = Find(d->spreadRecs, spreads[i]);
        if (!s || s->master) return kFailure;
    }
    return RunCommand(kPageTransitionCmdBoss, spreads, [&](UIDList&) -> ErrorCode {
        for (int32 i = 0; i < spreads.Length(); ++i) Find(d->spreadRecs, spreads[i])->transition = transition;
        Touch(d);
        return kSuccess;
    });
}

}  // namespace HostPreferences
