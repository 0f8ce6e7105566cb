// The dump of a document or book: a stable JSON view for tests and tools.
#include "DocumentFile.h"
#include "DocFileFields.h"
#include "Composition.h"
#include "DocFileIO.h"
#include "Interactive.h"

#include <algorithm>
#include <cmath>

using nlohmann::json;
using namespace docmodel;
using hostfile::DumpFields;
using hostfile::Rounded;

namespace {

// nlohmann::json holds its strings as UTF-8, so PMString text goes through here before it enters
// the tree.
std::string S(const PMString& s) { return s.GetUTF8String(); }

// Keyed labels go into a json object, which sorts its keys, so the dump does not depend on the
// order GetLabelKeys returns. With no keys, "keyed" is still {} and not null.
json Labels(const UIDRef& ref) {
    json keyed = json::object();
    for (const PMString& k : HostLabels::GetLabelKeys(ref)) keyed[S(k)] = S(HostLabels::GetLabel(ref, k));
    return json{{"keyed", keyed}, {"plain", S(HostLabels::GetPlainLabel(ref))}};
}

// Any space other than CMYK or RGB comes out as "None", so a newly supported space needs its own
// case here to show up in the dump.
const char* SpaceName(int32 space) {
    switch (space) {
        case kPMCsCMYK:
            return "CMYK";
        case kPMCsRGB:
            return "RGB";
        default:
            return "None";
    }
}

// A colour as the dump names it: the swatch name, or for an unnamed colour
// its colour value; "" for none.
std::string ColorName(Doc* d, UID color) {
    const ColorRec* c = Find(d->colorRecs, color);
    if (!c) return std::string();
    if (!c->name.IsEmpty()) return S(c->name);
    return S(ColorValueText(*c));
}

// Every item's button, states, animation and hyperlink.
void AddInteractive(const UIDRef& ref, const PMPoint& origin, json* j) {
    (*j)["button"] = HostInteractive::IsButton(ref) != 0;
    // Starting from json::array() matters: a default-constructed json would print as null when the
    // item has no states, where readers of the dump get [].
    json states = json::array();
    for (int32 i = 0; i < HostInteractive::CountStates(ref); ++i) {
        const UIDList items = HostInteractive::GetState(ref, i);
        json uids = json::array();
        for (int32 k = 0; k < items.Length(); ++k) uids.push_back(static_cast<int64_t>(items[k].Get()));
        states.push_back(json{{"name", S(HostInteractive::GetStateName(ref, i))}, {"items", uids}});
    }
    (*j)["states"] = states;
    // A valid preset is the test for having an animation. Without one the key is still written, as
    // null, so a reader can tell "no animation" from a missing field.
    const AnimationSettings a = HostAnimation::GetSettings(ref);
    if (a.preset.IsValid()) {
        // relative to the page's top-left
        auto at = [&](const PMPoint& p) {
            // These points are shifted by the origin only. Item's own path points go through the
            // item's matrix first, so the two lambdas are not interchangeable.
            return json::array({Rounded(p.X() - origin.X()), Rounded(p.Y() - origin.Y())});
        };
        json path = json::array();
        for (const PMPathPoint& p : a.path)
            path.push_back(json{{"type", p.type == kCS   ? "kCS"
                                         : p.type == kCK ? "kCK"
                                                         : "kL"},
                                {"anchor", at(p.anchor)},
                                {"left", at(p.left)},
                                {"right", at(p.right)}});
        // The field table fills the object first; the keys set after it are added, and would
        // replace a table entry of the same name.
        json animation = DumpFields(kAnimationFields, a);
        animation["preset"] = S(HostAnimation::GetPresetName(static_cast<int32>(a.preset.Get())));
        animation["hide"] = json::array({a.hideAfter != 0, a.hideBefore != 0});
        animation["path"] = path;
        (*j)["animation"] = std::move(animation);
    } else {
        (*j)["animation"] = nullptr;
    }
    const PageItemHyperlink h = HostItemHyperlinks::GetHyperlink(ref);
    (*j)["hyperlink"] = h.source ? DumpFields(kItemHyperlinkFields, h) : json(nullptr);
}

// Builds one item's JSON and calls itself for the children. The uid must have a record in
// itemRecs, since r is used without a check. Positions are pasteboard coordinates minus
// pageOrigin, so passing a different origin moves the whole subtree in the dump.
json Item(Doc* d, UID uid, const PMPoint& pageOrigin) {
    UIDRef ref(d->db.get(), uid);
    ItemRec* r = Find(d->itemRecs, uid);
    json j = DumpFields(kItemFields, *r);
    j["kind"] = S(HostPageItems::GetKindName(ref));
    j["layer"] = S(HostLayers::GetName(UIDRef(d->db.get(), HostLayers::GetDocumentLayer(ref))));
    // Left, top, right, bottom. With a page origin of x = 612, an item whose left edge is at 700
    // reports 88.
    PMRect b = HostGeometry::GetUntransformedPasteboardBounds(ref);
    j["bounds"] = json::array({Rounded(b.Left() - pageOrigin.X()), Rounded(b.Top() - pageOrigin.Y()),
                               Rounded(b.Right() - pageOrigin.X()), Rounded(b.Bottom() - pageOrigin.Y())});
    PMMatrix m = HostGeometry::GetInnerToPasteboard(ref);
    j["rotation"] = Rounded(m.GetRotationAngle());
    j["skew"] = Rounded(m.GetXSkewAngle());
    j["scale"] = json::array({Rounded(m.GetXScale()), Rounded(m.GetYScale())});
    j["labels"] = Labels(ref);
    j["locked"] = HostAppearance::IsLocked(ref) != 0;
    ItemRec* parent = Find(d->itemRecs, r->parent);
    // Only a direct parent that is a group counts. A child of a frame has a parent too, yet
    // reports 0.
    j["group"] = parent && parent->kind == kGroupItem ? static_cast<int64_t>(r->parent.Get()) : 0;
    const NamedRec* st = Find(d->strokeStyleRecs, r->strokeType);
    j["stroke"] = json{{"color", ColorName(d, r->strokeColor)},
                       {"tint", Rounded(r->strokeTint)},
                       {"weight", Rounded(r->strokeWeight)},
                       {"type", st ? S(st->name) : std::string()}};
    j["fill"] = json{{"color", ColorName(d, r->fillColor)}, {"tint", Rounded(r->fillTint)}};
    j["arrowheads"] = json{{"start", S(r->startArrow)}, {"end", S(r->endArrow)}};
    const NamedRec* os = Find(d->objectStyleRecs, r->objectStyle);
    j["objectStyle"] = os ? S(os->name) : std::string();
    json points = json::array();
    // Other shapes keep an empty "points" array, and "closed" is forced to false for them below
    // whatever the record says.
    if (r->shape == kPathShape) {
        // in pasteboard coordinates, then relative to the page's top-left
        auto at = [&](const PMPoint& p) {
            PMPoint q = r->matrix.Transform(p);
            return json::array({Rounded(q.X() - pageOrigin.X()), Rounded(q.Y() - pageOrigin.Y())});
        };
        for (const PMPathPoint& p : r->points)
            points.push_back(json{{"type", p.type == kCS   ? "kCS"
                                           : p.type == kCK ? "kCK"
                                                           : "kL"},
                                  {"anchor", at(p.anchor)},
                                  {"left", at(p.left)},
                                  {"right", at(p.right)}});
    }
    j["path"] = json{{"closed", r->shape == kPathShape && r->closed != 0}, {"points", points}};
    // A group gets "children" even when it is empty; for any other kind the key appears only if
    // there are some.
    if (r->kind == kGroupItem || !r->children.empty()) {
        json children = json::array();
        for (UID c : r->children) {
            // An anchored object stands where composition places it.
            const HostComposition::AnchoredPlacement placed =
                HostComposition::GetAnchoredPlacement(UIDRef(d->db.get(), c));
            const PMPoint shift = placed.shown ? placed.offset : PMPoint();
            // Moving the origin back by the shift adds the shift to each coordinate. With origin
            // 100, shift 30 and a left edge at 150, the child reports 150 - 70 = 80, which is 50 +
            // 30. The moved origin is handed down, so nested children carry the shift as well.
            children.push_back(Item(d, c, PMPoint(pageOrigin.X() - shift.X(), pageOrigin.Y() - shift.Y())));
        }
        j["children"] = children;
    }
    if (r->content == kContentText && r->kind == kSplineItem) {
        // The story is written as its position in d->stories, counted from 0, and not as a UID, so
        // frames of one thread share the same number.
        auto it = std::find(d->stories.begin(), d->stories.end(), r->story);
        StoryRec* s = Find(d->storyRecs, r->story);
        j["story"] = static_cast<int32>(it - d->stories.begin());
        j["thread"] = json{{"index", HostStories::GetIndexInThread(ref)},
                           {"length", s ? static_cast<int32>(s->frames.size()) : 0}};
        j["columns"] = r->columns;
        j["gutter"] = Rounded(r->gutter);
    }
    AddInteractive(ref, pageOrigin, &j);
    if (r->kind == kSplineItem && r->content == kContentGraphic) {
        j["fitting"] = DumpFields(kFittingFields, r->looks.Get().fitting);
    }
    if (r->kind == kImageItem) {
        const LinkRec* l = Find(LinkRecs(d), r->link);
        j["link"] = l ? json{{"uri", l->uri.GetText()},
                             {"path", l->uri.ToFile().GetPath()},
                             {"state", l->state == kLinkNormal ? "normal" : "missing"}}
                      : json(nullptr);
        // natural size, size as placed, and the top-left's offset from the frame's top-left
        const PMRect placed = HostGeometry::GetPasteboardBounds(ref);
        const UIDRef frame(d->db.get(), r->parent);
        // An image whose parent is not a frame is compared with its own bounds, which makes its
        // offset 0, 0. Inside a frame, an image starting at 90 in a frame starting at 100 gives
        // -10.
        const PMRect base =
            parent && parent->kind == kSplineItem ? HostGeometry::GetUntransformedPasteboardBounds(frame) : placed;
        PMReal naturalW = 0, naturalH = 0;
        // The test on l comes first so that l->uri is not touched for an image without a link;
        // such an image takes the fallback size too.
        if (!l || !HostImages::GetNaturalSize(l->uri.ToFile(), &naturalW, &naturalH)) {
            naturalW = r->inner.Width();  // the file is gone: the size it was placed at
            naturalH = r->inner.Height();
        }
        j["natural"] = json::array({Rounded(naturalW), Rounded(naturalH)});
        j["placed"] = json::array({Rounded(placed.Width()), Rounded(placed.Height())});
        j["offset"] = json::array({Rounded(placed.Left() - base.Left()), Rounded(placed.Top() - base.Top())});
    }
    return j;
}

// A horizontal guide is placed by its y and a vertical one by its x, so each subtracts a different
// part of the origin: a horizontal guide at 136 on a page whose origin y is 100 reports 36.
json Guides(Doc* d, UID page, const PMPoint& origin) {
    json out = json::array();
    UIDList guides = HostGuides::GetGuidesOfPage(UIDRef(d->db.get(), page));
    for (int32 i = 0; i < guides.Length(); ++i) {
        const GuideRec* g = Find(GuideRecs(d), guides[i]);
        // A guide without a record is left out, so the array can be shorter than the list from
        // GetGuidesOfPage.
        if (!g) continue;
        bool h = g->data.horizontal != 0;
        out.push_back(json{{"orientation", h ? "horizontal" : "vertical"},
                           {"position", Rounded(g->data.position - (h ? origin.Y() : origin.X()))},
                           {"layer", S(HostLayers::GetName(UIDRef(d->db.get(), HostLayers::GetDocumentLayer(UIDRef(
                                                                                   d->db.get(), guides[i])))))}});
    }
    return out;
}

json PageJSON(Doc* d, UID page) {
    UIDRef ref(d->db.get(), page);
    PageRec* p = Find(d->pageRecs, page);
    json j = DumpFields(kPageFields, *p);
    j["number"] = S(HostPages::GetPageNumberString(ref));
    j["master"] = p->master.IsValid() ? S(HostMasters::GetName(UIDRef(d->db.get(), p->master))) : std::string();
    j["labels"] = Labels(ref);
    j["size"] = json::array({Rounded(p->width), Rounded(p->height)});
    j["guides"] = Guides(d, page, p->origin);
    SpreadRec* spread = Find(d->spreadRecs, p->spread);
    // The transition is stored on the spread, so pages of one spread report the same one. A page
    // whose spread is not found gets the default transition.
    const PageTransition t = spread ? spread->transition : PageTransition();
    j["transition"] = DumpFields(kTransitionFields, t);
    json items = json::array();
    UIDList list = HostPages::GetItemsOnPage(ref);
    for (int32 i = 0; i < list.Length(); ++i) items.push_back(Item(d, list[i], p->origin));
    j["items"] = items;
    return j;
}

// Gathers the whole document into one tree. Layers, swatches, masters and pages keep the order of
// the document's own lists, and the records those lists name must exist, as they are dereferenced
// directly.
json DocumentJSON(Doc* d) {
    UIDRef doc = DocRef(d);
    json j;
    j["type"] = "document";
    j["name"] = S(d->db->GetName());
    j["labels"] = Labels(doc);
    j["pageSize"] = json::array({Rounded(d->prefs->pageSetup.pageWidth), Rounded(d->prefs->pageSetup.pageHeight)});
    j["bleed"] = json::array({Rounded(d->prefs->pageSetup.bleed[0]), Rounded(d->prefs->pageSetup.bleed[1]),
                              Rounded(d->prefs->pageSetup.bleed[2]), Rounded(d->prefs->pageSetup.bleed[3])});
    const TextPrefs& tp = d->prefs->text;
    const WatermarkPrefs& wm = d->prefs->watermark;
    j["preferences"] = json{
        {"shuffle", d->prefs->shuffle != 0},
        {"wide", d->prefs->pageSetup.wide != 0},
        {"superscript", json::array({Rounded(tp.superscriptPosition), Rounded(tp.superscriptSize)})},
        {"subscript", json::array({Rounded(tp.subscriptPosition), Rounded(tp.subscriptSize)})},
    };
    j["preferences"]["watermark"] = DumpFields(kWatermarkFields, wm);
    // The watermark's colour is written by name through ColorName, which needs the document to
    // look up the swatch.
    j["preferences"]["watermark"]["color"] = ColorName(d, wm.color);
    json layers = json::array();
    // Starts at 1: the entry at index 0 is not dumped, so three entries in d->layers give two in
    // the output.
    for (size_t i = 1; i < d->layers.size(); ++i) {
        json layer = DumpFields(kLayerFields, *Find(d->layerRecs, d->layers[i]));
        layer["active"] = d->layers[i] == d->activeLayer;
        layers.push_back(std::move(layer));
    }
    j["layers"] = layers;
    json swatches = json::array();
    for (UID s : d->swatches) {
        const ColorRec* c = Find(d->colorRecs, s);
        json swatch = DumpFields(kColorFields, *c);
        swatch["space"] = SpaceName(c->space);
        swatches.push_back(std::move(swatch));
    }
    j["swatches"] = swatches;
    json masters = json::array();
    // Master pages get just size and items, not the full PageJSON. The name joins prefix and base
    // name with a hyphen, so "A" and "Master" give "A-Master".
    for (UID m : d->masters) {
        SpreadRec* s = Find(d->spreadRecs, m);
        json pages = json::array();
        for (UID p : s->pages) {
            PageRec* pr = Find(d->pageRecs, p);
            json items = json::array();
            UIDList list = HostPages::GetItemsOnPage(UIDRef(d->db.get(), p));
            for (int32 i = 0; i < list.Length(); ++i) items.push_back(Item(d, list[i], pr->origin));
            pages.push_back(json{{"size", json::array({Rounded(pr->width), Rounded(pr->height)})}, {"items", items}});
        }
        masters.push_back(json{{"name", S(s->prefix + PMString("-") + s->baseName)}, {"pages", pages}});
    }
    j["masters"] = masters;
    json pages = json::array();
    // Pages are listed spread by spread, then in order within each spread.
    for (UID s : d->spreads)
        for (UID p : Find(d->spreadRecs, s)->pages) pages.push_back(PageJSON(d, p));
    j["pages"] = pages;
    json runs = json::array();
    for (const ScriptRun& r : HostScripts::GetDocumentRuns(DocRef(d)))
        runs.push_back(json{{"file", r.file}, {"arguments", r.arguments}});
    j["scriptRuns"] = runs;
    // The result is merged into the top level last, so one of its keys would replace an equal key
    // set above. It is held in a named variable because items() refers to the object it iterates
    // and must not outlive it.
    const json interactive = DumpInteractive(doc);
    for (const auto& e : interactive.items()) j[e.key()] = e.value();
    return j;
}

// Keeps the order of the book's contents; an entry without a file record is skipped.
json BookJSON(Doc* d) {
    json docs = json::array();
    for (UID c : BookOf(d).contents)
        if (IDFile* f = Find(BookOf(d).contentRecs, c)) docs.push_back(f->GetPath());
    return json{
        {"type", "book"}, {"documents", docs}, {"numbering", DumpFields(kNumberingFields, BookOf(d).numbering)}};
}

// Indents by 2 and leaves non-ASCII characters unescaped. The replace handler swaps invalid UTF-8
// for the replacement character; the library's default would throw instead.
std::string Text(const json& j) { return j.dump(2, ' ', false, json::error_handler_t::replace); }

}  // namespace

namespace HostDocumentFile {

// The reference must name the document's root; a reference to a page or item inside it gives an
// empty string. The document stays open, unlike in DumpFile.
std::string DumpDocument(const UIDRef& document) {
    Doc* d = FindDoc(document);
    if (!d || document.GetUID() != d->root) return std::string();
    return Text(DocumentJSON(d));
}

std::string DumpBook(const UIDRef& book) {
    Doc* d = FindBook(book);
    return d ? Text(BookJSON(d)) : std::string();
}

// Tries the file as a document, then as a book, but the second only after kNotADocumentError;
// other errors are returned at once. Both out and error may be null, and *out is left untouched on
// failure.
bool16 DumpFile(const IDFile& file, std::string* out, ErrorCode* error) {
    ErrorCode e = kSuccess;
    if (Doc* d = ReadDocumentFile(file, &e)) {
        if (out) *out = Text(DocumentJSON(d));
        // The text is complete before this point; nothing may read d afterwards.
        DestroyDoc(d);
        if (error) *error = kSuccess;
        return kTrue;
    }
    if (e == kNotADocumentError) {
        // Copied before ReadBookFile runs, since that call can replace the stored failure.
        const std::string failure = GetReadFailure();
        ErrorCode be = kSuccess;
        if (Doc* b = ReadBookFile(file, &be)) {
            if (out) *out = Text(BookJSON(b));
            DestroyDoc(b);
            if (error) *error = kSuccess;
            return kTrue;
        }
        // A version error means the file was recognised as a book, so it replaces the document's
        // error. In the other cases e stays kNotADocumentError, and the book's failure text is
        // kept unless it is "format".
        if (be == kDocumentVersionError)
            e = be;
        else if (GetReadFailure() == "format")
            SetReadFailure(failure);  // not a book: the document's failure stands
    }
    if (error) *error = e;
    return kFalse;
}

}  // namespace HostDocumentFile
