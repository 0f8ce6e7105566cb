// WPPagesPrinter: the page-item side of the export. Tells the kind of a
// page item and writes its attribute list in the names and value forms
// that the page builder reads back: geometry in millimetres (the stroke
// weight in points), appearance, labels, text wrap, caps, animation and
// hyperlinks; image frames with their image, shapes with their path
// points. Every operation is static, reads the document and changes
// nothing; a value the item cannot give is the getter's default.
#pragma once
#include "PMGeometry.h"
#include "PMString.h"
#include "TextModel.h"
#include "UIDRef.h"
#include "WPAttributeList.h"
#include "WideString.h"

class IPMUnknown;

// One page item as the export writes it: its kind, its host name, its list,
// and for image frames the image's (or empty frame's) list, for lines,
// polygons and paths the list of each point of its path.
struct WPPageItemEntry {
    UIDRef item;
    PMString kind;
    PMString name;
    WPAttributeList attributes;
    bool16 hasImage = kFalse;
    WPAttributeList image;
    K2Vector<WPAttributeList> points;
};

// A page (its page string) and its items in stacking order, each group's
// members after the group.
struct WPPageEntry {
    PMString page;
    K2Vector<WPPageItemEntry> items;
};

class WPPagesPrinter {
public:
    // The creator keeps the document's UIDRef alive for the printer's life.
    WPPagesPrinter(const UIDRef* document, int16 flag) : fDocument(document), fFlag(flag) {}

    // ---- kinds and lists (WPPagesPrinter.cpp)
    // "TextFrame", "ImageFrame", "EmptyImageFrame", "Rectangle", "Ellipse",
    // "Path", "Polygon", "Line", or "" when no kind applies.
    static PMString GetFrameType(const UIDRef& item);
    static WPAttributeList attList_TextFrame(const UID& page, const UIDRef& item);
    // The page is not read.
    static WPAttributeList attList_CommonAttributes(const UID& page, const UIDRef& item);

    // The list of the item's kind (empty for an item of no kind).
    static WPPageItemEntry CollectItem(const UID& page, const UIDRef& item);
    // Every page of the document in page order with its items.
    static K2Vector<WPPageEntry> CollectPages(const UIDRef& document);

    // ---- values (WPPagesPrinterValues.cpp)
    static PMReal GetRotation(const UIDRef& item);
    static WPAttributeValue GetStrokeType(const UIDRef& item);
    static PMString GetStrokeColor(const UIDRef& item);
    static PMReal GetStrokeThickness(const UIDRef& item);
    static int32 GetItemsZIndex(const UIDRef& item);
    static PMString GetLayerName(const UIDRef& item);
    static PMReal GetOpacity(const UIDRef& item);
    static PMString GetTransparency(const UIDRef& item);
    static PMString GetFrameLabel(const UIDRef& item);
    static WPAttributeValue GetObjectStyle(const UIDRef& item);
    // left, top, right, bottom insets in points.
    static PMRect GetTextInset(const UIDRef& item);
    // The centre of the item's pasteboard bounds from the page's top-left, points.
    static PMPoint GetItemsCenter(const UID& page, const UIDRef& item);
    // Width and height of the untransformed bounds, points.
    static PMPoint GetItemsDimensions(const UIDRef& item);
    static PMPoint GetItemsScale(const UIDRef& item);
    static bool16 GetColumnBalance(const UIDRef& item);
    static int32 GetNrOfColumns(const UIDRef& item);
    static PMReal GetColumnGutter(const UIDRef& item);
    static PMString GetVerticalJustification(const UIDRef& item);
    static WPAttributeValue GetScriptTag(const UIDRef& item, PMString key);
    static PMReal GetItemsSkew(const UIDRef& item);
    static PMString GetItemsBGColor(const UIDRef& item);
    static PMString GetItemsFillTint(const UIDRef& item);
    static PMString GetItemsStrokeTint(const UIDRef& item);
    static WPAttributeList GetStrokeCapAtts(const UIDRef& item);

    // ---- image frames (WPPagesPrinterImages.cpp)
    static WPAttributeList attList_ImageFrame(const UID& page, const UIDRef& frame);
    static WPAttributeList attList_Image(const UID& page, const UIDRef& frame);
    static WPAttributeList attList_EmptyImage(const UID& page, const UIDRef& frame);
    static WPAttributeValue GetReferencePoint(const UIDRef& frame);
    static WPAttributeValue GetCropAmount(const UIDRef& frame);
    static WPAttributeValue GetPersistentFitting(const UIDRef& frame);
    // The child's pasteboard centre minus the parent's, points.
    static PMPoint GetItemsDifference(const UIDRef& parent, const UIDRef& child);
    static PMString GetImageItemLink(const UIDRef& image);

    // ---- shapes (WPPagesPrinterShapes.cpp)
    static WPAttributeList attList_Rectangle(const UID& page, const UIDRef& item);
    static WPAttributeList attList_Elipse(const UID& page, const UIDRef& item);
    static WPAttributeList attList_Line(const UID& page, const UIDRef& item);
    // Point `index` of the item's path, relative to the top-left of `origin`.
    static WPAttributeList GetPointsDataAtts(const UIDRef& item, int index, PMRect origin);
    static PMString GetCornerRadius(const UIDRef& item);
    static PMString GetCornerTypes(const UIDRef& item);
    static PMString GetCornerType(ClassID effect);

    // ---- text wrap, hyperlinks, animation (WPPagesPrinterInteractive.cpp)
    static WPAttributeList GetTextWrapAtts(const UIDRef& item);
    static WPAttributeList GetTextWrapContourAtts(const UIDRef& item);
    static WPAttributeList GetHyperlinkAtts(const UIDRef& item);
    static WPAttributeList GetAnimationAtts(const UIDRef& item);
    // A motion path in page coordinates, as the page builder reads "AniPath":
    // each point "kCS;lx;ly;ax;ay;rx;ry", "kCK;..." or "kL;x;y", joined by "|".
    // `itemToPasteboard` takes the points to pasteboard coordinates;
    // `pageBounds` is the page in pasteboard coordinates.
    static PMString GetAnimationPathPointsData(const PMPathPointList& points, const PMMatrix& itemToPasteboard,
                                               const PMRect& pageBounds);
    // One point of a motion path, ended by "|"; "" for an unknown anchor type.
    static PMString GetAnimationPointData(const PMPathPoint& point, const PMMatrix& itemToPasteboard,
                                          const PMRect& pageBounds);
    // Key-frame values at precision 2 joined by "|".
    static PMString GetKeyFrameValues(const K2Vector<PMReal>& values);
    // The item's trigger names, each followed by "|"; the page events are
    // added by the caller.
    static PMString CheckDynamicEvents(const K2Vector<int32>& triggers);
    // Whether the item plays on the page event (page load 1, page click 2)
    // of its own document.
    static bool16 CheckPageEvent(const UIDRef& item, int32 trigger);

    // ---- story text (WPPagesPrinterStory.cpp). Each appends to the output.
    // The story of a text frame as story text XML; nothing for a frame
    // that is no text frame, a later frame of a thread, or a story that
    // holds only its final return.
    void CollectContent(const UIDRef& frame, WideString* output);
    // The paragraphs that begin in [start, end), each whole.
    void CollectParagraphText(const UIDRef& story, WideString* output, int32 start, int32 end);
    // The character-style runs of [start, end).
    void CollectCharacterText(const UIDRef& story, WideString* output, int32 start, int32 end);
    // The text of the range in CDATA sections, with the elements of its
    // anchored objects, tables, variables, special characters and local
    // formats spliced in.
    WideString GetWideStringFromTextRange(const InDesign::TextRange& range);
    // A SpecialCharacter element for one of the special characters; false
    // (nothing written) for any other character.
    bool16 AppendSpecialCharacter(WideString* output, UTF32TextChar character);
    // The paragraph style of the first paragraph of a text frame's story;
    // "" when that paragraph is empty, and, with allParagraphs, when a
    // paragraph of the frame has another style.
    static PMString GetParagraphStyle(const UIDRef& frame, int16 allParagraphs);

    // ---- local formats (WPPagesPrinterFormat.cpp)
    // The Format start tag of one character's local overrides.
    WideString GetOverrideAttributes(DataWrapper<AttributeBossList> overrides, const InDesign::TextRange& range);
    // ' name="value"', the value escaped.
    WideString WriteAttribute(PMString name, PMString value);

    // ---- tables and variables (WPPagesPrinterTables.cpp)
    // The Table element of a table of the story; "" when the table cannot
    // be read.
    PMString CollectTableContent(const UIDRef& story, const UIDRef& table);
    // An InsertVar element for a character that is a text-variable
    // instance; true when it was written.
    bool16 AppendVariable(WideString* output, const InDesign::TextRange& range, int index);

private:
    // GetWideStringFromTextRange and CollectTableContent written straight
    // into the output: a large table is not copied and converted again at
    // every level.
    void AppendTextRange(const InDesign::TextRange& range, WideString* output);
    void AppendTableContent(const UIDRef& story, const UIDRef& table, WideString* output);

    IPMUnknown* fInterface = nullptr;  // not read or set by any operation
    const UIDRef* fDocument;
    int16 fFlag;
};
