// TFunctions: single document operations - documents, master frames,
// colour values, script labels, frames and their appearance. No fields;
// callers use a local instance. Failures show only in the results.
#pragma once
#include "IDFile.h"
#include "PMGeometry.h"
#include "PMString.h"
#include "UIDRef.h"
#include "WideString.h"
#include "XMLReference.h"

class IDataBase;

class TFunctions {
public:
    TFunctions() {}
    ~TFunctions() {}

    // ---- documents (TFunctions.cpp)
    // Names the document, keeping the part of its current name from its
    // first "-" on: "Untitled-3" named "Brochure" becomes "Brochure-3".
    void SetDocName(const UIDRef& document, const PMString& name);
    // A new 612 x 792 pt document with the standard margins, in a layout
    // window; UIDRef::gNull on failure.
    UIDRef CreateDocument();
    // The text frames on the master spread's page whose host names equal
    // the name in any case, in stacking order.
    UIDList GetItemsFromMasterSpreadByName(const UIDRef& spread, uint16 pageIndex, const PMString& name);

    // ---- colour values (TFunctionsColor.cpp)
    // The swatch of a ColorValue: a swatch whose name is the whole text, else
    // a new CMYK colour ("c=" in the text), a new RGB colour ("#"), or a new
    // swatch of that name with 50 % of each ink. kInvalidUID on failure.
    UID GetColorUID(const UIDRef& document, const WideString& text);
    UID GetColorUIDCMYK(const UIDRef& document, const WideString& text);
    UID GetColorUIDRGB(const UIDRef& document, const WideString& text);
    UID CreateSwatch(const UIDRef& document, const WideString& name);

    // ---- script labels (TFunctions.cpp)
    // Inside a transaction, then a change on the item's subject with the
    // protocol IID_ISCRIPTLABEL, so that the item's label observers hear it.
    void SetFrameLabel(const UIDRef& item, const PMString& value, const PMString& key);
    void SetFrameLabel(const UIDRef& item, const PMString& label);
    PMString GetFrameLabel(const UIDRef& item, const PMString& key);

    // ---- frames (TFunctionsFrames.cpp)
    // The group of the items, the single item of a one-item list, or
    // UIDRef::gNull for none.
    UIDRef GroupItems(UIDList* items);
    UIDRef CreateTextFrame(const UIDRef& parent, const PMRect& bounds, int32 columns, int16 flag, PMReal gutter);
    // left, top, right, bottom
    void SetTextInset(const UIDRef& frame, const PMRect& insets);
    // From "margin-left", "margin-top", "margin-right", "margin-bottom"
    // (millimetres when millimetres != 0); absent ones are 0.
    void SetTextInset(const UIDRef& frame, const XMLReference& element, int16 millimetres);
    // Columns, gutter, rotation, skew and scale of one text frame onto another.
    void CopyTextFrameProperties(const UIDRef& source, const UIDRef& target);
    // Deletes the document's missing links to the file; the page items that
    // held them.
    UIDList DeleteMissingLinks(IDataBase* db, const IDFile& file);
    // Places the file into the frame, centred; true when placed and centred.
    bool ImportResourceToFrame(const UIDRef& frame, const IDFile& file);
    // A new graphic frame at the bounds holding the file; UIDRef::gNull on failure.
    UIDRef PlaceFileInFrame(const IDFile& file, const UIDRef& parent, const PMRect& bounds);

    // ---- appearance (TFunctionsFrames.cpp)
    void SetOpacity(const UIDRef& item, PMReal opacity);
    // Blend-mode names, with regard to case: "Normal" 0 ... "Num Blending Modes" 17.
    void SetTransparency(const UIDRef& item, const PMString& blendMode);
    // One corner shape for all corners, or four joined by "|".
    void SetCornerType(const UIDRef& item, const PMString& corners);
    ClassID GetCornerClass(const PMString& name);
    void SetCornerRadius(const UIDRef& item, const PMString& radii, int16 millimetres);
    // Fitting names, without regard to case.
    void ApplyFittingAction(const UIDRef& frame, const PMString& fitting);
    bool IsLocked(const UIDRef& item);

    // ---- text frames: overset and paragraph style (TFunctionsText.cpp)
    // The same as TCommands::IsOverset.
    bool IsFrameOverset(const UIDRef& frame);
    // Lines of the frame's story that do not fit its thread; 0 on failure.
    int32 NrOfOversetLines(const UIDRef& frame);
    // Applies the document's paragraph style of that name to the whole
    // story of the frame; nothing when the document has no such style.
    void SetParagraphStyle(const UIDRef& frame, const PMString& styleName);
};
