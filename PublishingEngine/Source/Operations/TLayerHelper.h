// TLayerHelper: finds and creates document layers by name, sets their
// visibility and lock, names the layer of a page item, and gives the spread
// layer into which the builders put new page items. No fields; callers make
// a local instance for each use.
#pragma once
#include "PMString.h"
#include "UIDRef.h"

class TLayerHelper {
public:
    TLayerHelper() {}
    ~TLayerHelper() {}

    // The layer of that name; a missing one is made with the given visibility
    // and lock. An existing layer is returned unchanged. kInvalidUID on failure
    // (an empty name, no document).
    UID CreateLayer(const UIDRef& document, const PMString& name, int16 visible, int16 locked);
    // Changes the layer only when its state differs (visibility through a
    // command, the lock directly).
    void SetLayerVisible(const UIDRef& document, UID layer, int16 visible);
    void SetLayerLocked(const UIDRef& document, UID layer, int16 locked);
    // The name of the document layer the item lies on; "" when unknown.
    PMString GetLayersName(const UIDRef& item);
    // The page's spread layer of the layer of that name (made visible and
    // unlocked when missing); the spread, or the page, when a step fails.
    UIDRef GetSpreadLayerRef(const UIDRef& document, UID page, const PMString& name);
};
