// Document layers, spread layers and guides.
#include "Layers.h"
#include "DocStore.h"

#include <algorithm>

using namespace docmodel;

namespace {
// The gate for the editing functions: the pages layer gives nil just as an unknown reference does,
// so it cannot be renumbered, hidden, locked, activated or deleted through them.
LayerRec* UserLayer(const UIDRef& layer, Doc** doc) {
    LayerRec* l = LayerOf(layer, doc);
    return (l && !l->pagesLayer) ? l : nil;
}
}  // namespace

namespace HostLayers {

int32 CountLayers(const UIDRef& document) {
    // The reference must be the document's root object; any other object of the same database
    // counts no layers. The number includes every entry of the list, not just those UserLayer
    // accepts.
    Doc* d = FindDoc(document);
    return (d && document.GetUID() == d->root) ? static_cast<int32>(d->layers.size()) : 0;
}

UID GetNthLayer(const UIDRef& document, int32 index) {
    Doc* d = FindDoc(document);
    if (!d || document.GetUID() != d->root || index < 0 || index >= static_cast<int32>(d->layers.size()))
        return kInvalidUID;
    return d->layers[index];
}

int32 GetLayerIndex(const UIDRef& layer) {
    Doc* d = nil;
    if (!LayerOf(layer, &d)) return -1;
    auto it = std::find(d->layers.begin(), d->layers.end(), layer.GetUID());
    return it == d->layers.end() ? -1 : static_cast<int32>(it - d->layers.begin());
}

bool16 IsDocumentLayer(const UIDRef& ref) { return LayerOf(ref) != nil; }

bool16 IsPagesLayer(const UIDRef& layer) {
    LayerRec* l = LayerOf(layer);
    return l && l->pagesLayer;
}

UID FindLayer(const UIDRef& document, const PMString& name) {
    Doc* d = FindDoc(document);
    if (!d || document.GetUID() != d->root) return kInvalidUID;
    // The name index gets a callback that supplies the current name of a layer, so it can check
    // its candidates against the records.
    return d->layerNames.Find(name, [d](UID l) { return UserLayerName(d, l); });
}

// Creates a layer inside a command and returns its UID, which leaves the command through its item
// list and `result`. An empty or already used name makes the command fail and gives kInvalidUID.
UID CreateLayer(const UIDRef& document, const PMString& name, bool16 visible, bool16 locked, bool16 printable) {
    Doc* d = FindDoc(document);
    if (!d || document.GetUID() != d->root) return kInvalidUID;
    UIDList result;
    ErrorCode e = RunCommand(
        kNewLayerCmdBoss, UIDList(document),
        [&](UIDList& items) -> ErrorCode {
            if (name.IsEmpty() || FindLayer(document, name).IsValid()) return kFailure;
            UID l = NewObject(d, kDocumentLayerBoss);
            if (!l.IsValid()) return kFailure;
            LayerRec rec;
            rec.name = name;
            rec.visible = visible ? kTrue : kFalse;
            rec.locked = locked ? kTrue : kFalse;
            rec.printable = printable ? kTrue : kFalse;
            // Stored before the name index is updated, because the index is handed a callback that
            // asks for layers' names.
            d->layerRecs[l.Get()] = rec;
            // The entry at position 0 keeps its place: a list P, A becomes P, B, A. The list must
            // therefore hold at least one entry here.
            d->layers.insert(d->layers.begin() + 1, l);                              // in front of the others
            d->layerNames.Add(name, l, [d](UID u) { return UserLayerName(d, u); });  // the name is new
            AddLayerToSpreads(d, l, 1);
            items = UIDList(UIDRef(d->db.get(), l));
            return kSuccess;
        },
        &result);
    return e == kSuccess ? result.First() : kInvalidUID;
}

ErrorCode DeleteLayer(const UIDRef& layer) {
    Doc* d = nil;
    // At least two layers must remain after the deletion, because the active layer may fall back
    // to position 1. With three in the list the deletion goes ahead; with two it is refused.
    if (!UserLayer(layer, &d) || d->layers.size() <= 2) return kFailure;
    return RunCommand(kDeleteLayerCmdBoss, UIDList(layer), [&](UIDList&) -> ErrorCode {
        // Master spreads have layers of their own to clear, so they are walked together with the
        // ordinary ones.
        std::vector<UID> all(d->spreads.begin(), d->spreads.end());
        all.insert(all.end(), d->masters.begin(), d->masters.end());
        for (UID s : all) {
            SpreadRec* sr = Find(d->spreadRecs, s);
            // Walks a copy of the list, since the matching entry is erased from the spread's own
            // list inside the loop.
            for (UID sl : SpreadLayerList(sr->spreadLayers)) {
                SpreadLayerRec* r = Find(d->spreadLayerRecs, sl);
                if (!r || r->layer != layer.GetUID()) continue;
                // Copied for the same reason: deleting an item tree can change the children being
                // walked.
                for (UID c : ShortUIDList(r->children.begin(), r->children.end())) DeleteItemTree(d, c);
                // Looked up again, so the code does not rely on a record pointer obtained before
                // the item trees were deleted.
                r = Find(d->spreadLayerRecs, sl);
                for (UID g : r->guides) {
                    DeleteObject(d, g);
                    OnDemandOf(d).guideRecs.erase(g.Get());
                }
                DeleteObject(d, sl);
                d->spreadLayerRecs.erase(sl.Get());
                sr = Find(d->spreadRecs, s);
                sr->spreadLayers.erase(std::remove(sr->spreadLayers.begin(), sr->spreadLayers.end(), sl),
                                       sr->spreadLayers.end());
            }
        }
        d->layers.erase(std::remove(d->layers.begin(), d->layers.end(), layer.GetUID()), d->layers.end());
        // The name is read from the layer's record, so this has to happen before that record is
        // erased below. The layer has already left the list, so the index is given only the
        // remaining layers.
        if (const PMString* name = UserLayerName(d, layer.GetUID()))
            d->layerNames.Remove(*name, layer.GetUID(), d->layers, [d](UID l) { return UserLayerName(d, l); });
        DeleteObject(d, layer.GetUID());
        d->layerRecs.erase(layer.GetUID().Get());
        // Position 1 exists because of the size test at the start.
        if (d->activeLayer == layer.GetUID()) d->activeLayer = d->layers[1];
        return kSuccess;
    });
}

PMString GetName(const UIDRef& layer) {
    LayerRec* l = LayerOf(layer);
    return l ? l->name : PMString();
}

bool16 IsVisible(const UIDRef& layer) {
    LayerRec* l = LayerOf(layer);
    return l && l->visible;
}

bool16 IsLocked(const UIDRef& layer) {
    LayerRec* l = LayerOf(layer);
    return l && l->locked;
}

bool16 IsPrintable(const UIDRef& layer) {
    LayerRec* l = LayerOf(layer);
    return l && l->printable;
}

ErrorCode SetVisible(const UIDRef& layer, bool16 visible) {
    Doc* d = nil;
    if (!UserLayer(layer, &d)) return kFailure;
    return RunCommand(kShowLayerCmdBoss, UIDList(layer), [&](UIDList&) -> ErrorCode {
        // The record is fetched inside the command rather than captured from the check outside, so
        // the change applies to the record as it is when the command runs.
        LayerRec* l = Find(d->layerRecs, layer.GetUID());
        if (!l) return kFailure;
        l->visible = visible ? kTrue : kFalse;
        Touch(d);
        return kSuccess;
    });
}

// Writes the record directly instead of running a command as SetVisible and SetPrintable do, and
// ignores a reference it cannot use without reporting it.
void SetLocked(const UIDRef& layer, bool16 locked) {
    Doc* d = nil;
    LayerRec* l = UserLayer(layer, &d);
    if (!l) return;
    l->locked = locked ? kTrue : kFalse;
    Touch(d);
}

ErrorCode SetPrintable(const UIDRef& layer, bool16 printable) {
    Doc* d = nil;
    if (!UserLayer(layer, &d)) return kFailure;
    return RunCommand(kPrintLayerCmdBoss, UIDList(layer), [&](UIDList&) -> ErrorCode {
        LayerRec* l = Find(d->layerRecs, layer.GetUID());
        if (!l) return kFailure;
        l->printable = printable ? kTrue : kFalse;
        Touch(d);
        return kSuccess;
    });
}

UID GetActiveLayer(const UIDRef& document) {
    Doc* d = FindDoc(document);
    return (d && document.GetUID() == d->root) ? d->activeLayer : kInvalidUID;
}

ErrorCode SetActiveLayer(const UIDRef& layer) {
    Doc* d = nil;
    if (!UserLayer(layer, &d)) return kFailure;
    return RunCommand(kSetActiveLayerCmdBoss, UIDList(layer), [&](UIDList&) -> ErrorCode {
        // UserLayer has already excluded the pages layer, so it cannot become active through this
        // call.
        d->activeLayer = layer.GetUID();
        Touch(d);
        return kSuccess;
    });
}

UID GetSpreadLayer(const UIDRef& spread, const UIDRef& documentLayer) {
    Doc* d = nil;
    SpreadRec* s = SpreadOf(spread, &d);
    // UIDs are only comparable within one database, so without this test a layer of another
    // document could match by number alone.
    if (!s || documentLayer.GetDataBase() != spread.GetDataBase()) return kInvalidUID;
    for (UID sl : s->spreadLayers)
        if (SpreadLayerRec* r = Find(d->spreadLayerRecs, sl))
            if (r->layer == documentLayer.GetUID()) return sl;
    return kInvalidUID;
}

// Finds the document layer of an item, a guide or a spread layer. A guide steps to its spread
// layer; an item climbs its parents until the UID is no longer an item's. What remains must be a
// spread layer, otherwise the answer is kInvalidUID.
UID GetDocumentLayer(const UIDRef& object) {
    Doc* d = FindDoc(object);
    if (!d) return kInvalidUID;
    UID uid = object.GetUID();
    if (const GuideRec* g = Find(GuideRecs(d), uid)) uid = g->spreadLayer;
    size_t steps = 0;
    while (ItemRec* it = Find(d->itemRecs, uid)) {
        // Ends the climb if parents form a loop. With three item records a proper chain takes at
        // most three steps, so the fifth is proof of a cycle.
        if (++steps > d->itemRecs.size() + 1) return kInvalidUID;
        uid = it->parent;
    }
    SpreadLayerRec* sl = Find(d->spreadLayerRecs, uid);
    return sl ? sl->layer : kInvalidUID;
}

bool16 IsSpreadLayer(const UIDRef& ref) { return SpreadLayerOf(ref) != nil; }

}  // namespace HostLayers

namespace HostGuides {

UID CreateGuide(const UIDRef& spreadLayer, const GuideData& data) {
    Doc* d = nil;
    SpreadLayerRec* sl = SpreadLayerOf(spreadLayer, &d);
    if (!sl) return kInvalidUID;
    // A guide may do without a page, but a page it names has to lie on the same spread as the
    // spread layer.
    if (data.page.IsValid()) {
        PageRec* p = Find(d->pageRecs, data.page);
        if (!p || p->spread != sl->spread) return kInvalidUID;
    }
    UIDList result;
    ErrorCode e = RunCommand(
        kNewGuideItemCmdBoss, UIDList(spreadLayer),
        [&](UIDList& items) -> ErrorCode {
            UID g = NewObject(d, kGuideItemBoss);
            if (!g.IsValid()) return kFailure;
            // A guide is recorded twice: its data under its own UID, and its UID in the spread
            // layer's list. Deletion has to undo both.
            OnDemandOf(d).guideRecs[g.Get()] = GuideRec{spreadLayer.GetUID(), data};
            Find(d->spreadLayerRecs, spreadLayer.GetUID())->guides.push_back(g);
            items = UIDList(UIDRef(d->db.get(), g));
            return kSuccess;
        },
        &result);
    return e == kSuccess ? result.First() : kInvalidUID;
}

// Deletes the guides in the list and passes over other objects; it fails if there is no guide
// among them.
ErrorCode DeleteGuides(const UIDList& guides) {
    Doc* d = FindDoc(guides.GetRef(0));
    if (!d) return kFailure;
    UIDList gone(guides.GetDataBase());
    for (int32 i = 0; i < guides.Length(); ++i)
        if (Find(GuideRecs(d), guides[i])) gone.Append(guides[i]);
    if (gone.IsEmpty()) return kFailure;
    return RunCommand(kDeleteCmdBoss, gone, [&](UIDList&) -> ErrorCode {
        for (int32 i = 0; i < gone.Length(); ++i) {
            const GuideRec* g = Find(GuideRecs(d), gone[i]);
            // Skips a guide listed twice, whose record went in the earlier pass.
            if (!g) continue;
            // Done while the guide's record still exists, since the spread layer is read from it;
            // erasing the record first would leave `g` dangling.
            if (SpreadLayerRec* sl = Find(d->spreadLayerRecs, g->spreadLayer))
                sl->guides.erase(std::remove(sl->guides.begin(), sl->guides.end(), gone[i]), sl->guides.end());
            OnDemandOf(d).guideRecs.erase(gone[i].Get());
            DeleteObject(d, gone[i]);
        }
        return kSuccess;
    });
}

bool16 GetGuide(const UIDRef& guide, GuideData* data) {
    Doc* d = FindDoc(guide);
    const GuideRec* g = d ? Find(GuideRecs(d), guide.GetUID()) : nil;
    if (!g) return kFalse;
    // The output is optional, so a nil pointer turns the call into a test for being a guide.
    if (data) *data = g->data;
    return kTrue;
}

// Pages keep no list of their guides, so this scans the spread layers of the page's spread and
// picks the guides that name the page. The result follows the spread layers' order, then each
// layer's own guide order. Guides without a page are left out.
UIDList GetGuidesOfPage(const UIDRef& page) {
    Doc* d = nil;
    PageRec* p = PageOf(page, &d);
    UIDList out(page.GetDataBase());
    if (!p) return out;
    SpreadRec* s = Find(d->spreadRecs, p->spread);
    for (UID sl : s->spreadLayers)
        if (SpreadLayerRec* r = Find(d->spreadLayerRecs, sl))
            for (UID g : r->guides)
                if (const GuideRec* gr = Find(GuideRecs(d), g))
                    if (gr->data.page == page.GetUID()) out.Append(g);
    return out;
}

UIDList GetGuidesOfSpreadLayer(const UIDRef& spreadLayer) {
    SpreadLayerRec* sl = SpreadLayerOf(spreadLayer);
    // A reference that is no spread layer gives an empty list, the same answer as a spread layer
    // without guides.
    UIDList out(spreadLayer.GetDataBase());
    if (sl)
        for (UID g : sl->guides) out.Append(g);
    return out;
}

}  // namespace HostGuides
