// Document layers, spread layers and ruler guides.
//
// The document's layer list runs from front to back. Index 0 holds the
// pages layer ("[Pages]"), which carries the pages themselves: it is never
// shown, found by name, deleted or used for page items. The user layers
// follow from index 1 (the front-most) on. A new layer goes in front of
// all others, at index 1. A new document has one layer, "Layer 1".
//
// Every spread has one spread layer per document layer; page items live on
// spread layers (or inside groups). Within a spread layer, stacking order
// is creation order (the first child is the back-most).
//
// The active layer: one per document, "Layer 1" in a new document; it
// changes only through SetActiveLayer (and when it is deleted, to the
// front-most remaining layer). A page item created with a page or spread
// as its parent goes to that spread's spread layer of the active layer.
#pragma once
#include <vector>
#include "Documents.h"

namespace HostLayers {
int32 CountLayers(const UIDRef& document);  // the pages layer included
UID GetNthLayer(const UIDRef& document, int32 index);
int32 GetLayerIndex(const UIDRef& layer);  // -1 when not a layer of its document
bool16 IsDocumentLayer(const UIDRef& ref);
bool16 IsPagesLayer(const UIDRef& layer);
// A user layer by exact name; kInvalidUID when none.
UID FindLayer(const UIDRef& document, const PMString& name);
// A new user layer in front of all others (kNewLayerCmdBoss). An empty
// name, or a name the document already has, fails with kInvalidUID.
UID CreateLayer(const UIDRef& document, const PMString& name, bool16 visible = kTrue, bool16 locked = kFalse,
                bool16 printable = kTrue);
// Deletes a user layer with every item on it; the last user layer cannot
// be deleted.
ErrorCode DeleteLayer(const UIDRef& layer);

PMString GetName(const UIDRef& layer);
bool16 IsVisible(const UIDRef& layer);
bool16 IsLocked(const UIDRef& layer);
bool16 IsPrintable(const UIDRef& layer);
// Through kShowLayerCmdBoss.
ErrorCode SetVisible(const UIDRef& layer, bool16 visible);
// Directly on the layer, without a command.
void SetLocked(const UIDRef& layer, bool16 locked);
// Through kPrintLayerCmdBoss.
ErrorCode SetPrintable(const UIDRef& layer, bool16 printable);

UID GetActiveLayer(const UIDRef& document);
ErrorCode SetActiveLayer(const UIDRef& layer);

// The spread layer of the spread for the document layer; kInvalidUID when none.
UID GetSpreadLayer(const UIDRef& spread, const UIDRef& documentLayer);
// The document layer of a spread layer, or of a page item or guide (the
// layer it lies on); kInvalidUID when none.
UID GetDocumentLayer(const UIDRef& object);
bool16 IsSpreadLayer(const UIDRef& ref);
}  // namespace HostLayers

// A ruler guide on a spread layer. The position is in the spread's
// coordinates: a y for a horizontal guide, an x for a vertical one. The
// further values are kept as given.
struct GuideData {
    bool16 horizontal = kTrue;
    PMReal position = 0;
    UID page;  // the page the guide belongs to (kInvalidUID: the whole spread)
    int32 value1 = 1;
    PMReal viewThreshold = 0.05;
    int32 value2 = 6;
    int32 value3 = 0;
};

namespace HostGuides {
// A guide on the spread layer (kNewGuideItemCmdBoss); kInvalidUID on failure.
UID CreateGuide(const UIDRef& spreadLayer, const GuideData& data);
bool16 GetGuide(const UIDRef& guide, GuideData* data);
// Guides of the page (those created for it), in creation order.
UIDList GetGuidesOfPage(const UIDRef& page);
UIDList GetGuidesOfSpreadLayer(const UIDRef& spreadLayer);
// Deletes the guides of the list (one kDeleteCmdBoss); what is no guide is
// left alone. kFailure when the list holds no guide.
ErrorCode DeleteGuides(const UIDList& guides);
}  // namespace HostGuides
