// TPagesBuilder: the page and text builder. Turns the Pages part of a
// document's imported XML into pages with their guides, transitions,
// sizes, margins and page items, builds the text of text frames, tables
// and anchored objects, threads the frames of flows and groups the items
// that share a GroupID. Callers make one on their own stack per task.
#pragma once
#include <map>
#include <set>
#include <utility>
#include "IDFile.h"
#include "K2Vector.h"
#include "PMGeometry.h"
#include "PMString.h"
#include "UIDRef.h"
#include "WideString.h"
#include "XMLReference.h"

class TPagesBuilder {
public:
    TPagesBuilder(int16 useMM, int16 useHighRes, const PMString& projectFolder);
    ~TPagesBuilder();

    // ---- Pages, guides, transitions, sizes, margins, groups ----
    void DoPages(const UIDRef& document, const XMLReference& element);
    // Copies the element's QuorvaneID into the target's script label.
    void SetQuorvaneIDs(const UIDRef& target, const XMLReference& element);
    // Records a created item for grouping by its GroupID.
    void StoreItemsGroups(const UIDRef& item, const XMLReference& element);
    // Groups the items of each GroupID, those of one parent together (an
    // item inside a multi-state object is never pulled out of its state,
    // nor another into it); a GroupID whose items have different parents
    // is noted.
    void GroupAllItems();
    void DoPage(const UIDRef& document, const XMLReference& pageElement);
    // Finds or creates the page of a Page or Flow element; kInvalidUID when
    // the document cannot be reached.
    UID GetPageUID(const UIDRef& document, const XMLReference& element);
    // The first page whose page string equals the text exactly.
    UID PageStringToUID(const UIDRef& document, const PMString& text);
    void PublishGuides(const XMLReference& pageElement, const UIDRef& document, UID page);
    void SetPageTransition(const UIDRef& document, UID page, const XMLReference& pageElement);
    void SetPageSize(const XMLReference& pageElement, const UIDRef& document, UID page);
    void SetPageMargins(const XMLReference& pageElement, const UIDRef& document, UID page);
    // Empties the five flow lists.
    void ClearFlowLists();

    // ---- Page items: creation order, frame geometry, per-kind steps ----
    UIDRef CreatePageItem(const UIDRef& document, UID page, const XMLReference& element);
    // The item rectangle before the page origin is added.
    PMRect GetFrameRect(const XMLReference& element);
    void DoItems(const UIDRef& document, UID page, const XMLReference& pageElement);
    // Collects one child (recursing into Grid) into zOrderedItems.
    void GetPageItem(const XMLReference& element);
    // The attribute steps that every item creator applies, each kind in its
    // own order; every step reads its own attributes from the element.
    enum ItemStep {
        kStepRotation,
        kStepScale,
        kStepSkew,
        kStepStroke,
        kStepFill,
        kStepLook,
        kStepWrap,
        kStepCap,
        kStepAnimation,
        kStepHyperlink,
        kStepStyle,
        kStepGroup,
        kStepField,
        kStepId,
        kStepScript,
        kStepButton,
        kStepLock,
        kStepText
    };
    void ApplyItemSteps(const UIDRef& document, UID page, const UIDRef& item, const XMLReference& element,
                        const ItemStep* steps, int32 count);

    // ---- Shapes and path points ----
    UIDRef CreateRectangle(const UIDRef& document, UID page, const XMLReference& element);
    UIDRef CreateEllipse(const UIDRef& document, UID page, const XMLReference& element);
    UIDRef CreatePolygon(const UIDRef& document, UID page, const XMLReference& element);
    UIDRef CreatePath(const UIDRef& document, UID page, const XMLReference& element);
    UIDRef CreateLine(const UIDRef& document, UID page, const XMLReference& element);
    UIDRef CreateStickyNote(const UIDRef& document, UID page, const XMLReference& element);
    // Appends the points of the element's LinePoint children, in pasteboard coordinates.
    void GetPathPointList(const UIDRef& document, UID page, const XMLReference& element, K2Vector<PMPathPoint>* points);

    // ---- Appearance setters ----
    void SetRotation(const UIDRef& item, const XMLReference& element);
    void SetRotation(const UIDRef& item, const XMLReference& element, Transform::CoordinateSpace space);
    bool16 SetScale(const UIDRef& item, const XMLReference& element);
    void SetSkew(const UIDRef& item, const XMLReference& element);
    void SetStrokeType(const UIDRef& document, const UIDRef& item, const XMLReference& element);
    void SetStrokeWeight(const UIDRef& item, const XMLReference& element);
    void SetStrokeColor(const UIDRef& document, const UIDRef& item, const XMLReference& element);
    void SetBackgroundColor(const UIDRef& document, const UIDRef& item, const XMLReference& element);
    void SetTextWrap(const UIDRef& document, const UIDRef& item, const XMLReference& element);
    void SetLineCap(const UIDRef& document, const UIDRef& item, const XMLReference& element);
    void SetObjectStyle(const UIDRef& document, const UIDRef& item, const XMLReference& element);
    void SetLock(const UIDRef& item, const XMLReference& element);
    void SetObjectStyleByName(const UIDRef& document, const UIDRef& item, WideString name);
    void SetStrokeColorByValue(const UIDRef& document, const UIDRef& item, WideString colour);
    // The stroke or fill colour of the attribute's ColorValue, with the
    // element's tint when the value names a swatch.
    void SetColourAndTint(const UIDRef& document, const UIDRef& item, const XMLReference& element,
                          const char* attribute, ErrorCode (*setColour)(const UIDList&, const UIDRef&),
                          void (TPagesBuilder::*setTint)(const UIDRef&, const UIDRef&, const XMLReference&));

    // ---- Strokes, tints, columns, flow-frame lists, transitions, motion paths ----
    void UpdateLinkedTextFramesVectors(WideString flowName, WideString flowOrder, const UIDRef& frame);
    void SetAmountOfCoumns(const UIDRef& frame, int32 columns, PMReal gutter);
    void SetStrokeType(const UIDRef& document, const UIDRef& item, const PMString& name);
    void SetStrokeWeight(const UIDRef& item, const PMString& weight);
    void SetStrokeTint(const UIDRef& unused, const UIDRef& item, const XMLReference& element);
    void SetFillTint(const UIDRef& unused, const UIDRef& item, const XMLReference& element);
    ClassID GetPageTransitionClassId(WideString name);
    uint32 GetPageTransitionDirection(WideString name);
    uint32 GetPageTransitionSpeed(WideString name);
    // Appends the element's AniPath motion path, in pasteboard coordinates.
    void GetAnimationPathPointList(UIDRef document, UID page, InterfacePtr<IIDXMLElement> element,
                                   K2Vector<PMPathPoint>* points);

    // ---- Story text: paragraphs, runs, formatting, special characters ----
    int32 AppendParagraph(const UIDRef& story, const XMLReference& element, int32 position);
    ErrorCode InsertText(const UIDRef& story, PMString text, int32& position);
    int32 AppendStyledText(const UIDRef& story, PMString text, UID paragraphStyle, UID characterStyle, int32 position);
    void SetInsertLock(const UIDRef& story, const XMLReference& element);
    int32 AppendSingleParagraph(const UIDRef& story, WideString paragraphStyleName, WideString text);
    int32 AppendSpecialCharacter(const UIDRef& story, const XMLReference& element, UID paragraphStyle,
                                 UID characterStyle, int32 position);
    // A CharacterStyle run; its Format elements go into the paragraph's lists.
    int32 AppendCharacter(const UIDRef& story, const XMLReference& element, UID paragraphStyle,
                          K2Vector<uint32>& formatStarts, K2Vector<uint32>& formatEnds, K2Vector<XMLReference>& formats,
                          int32 position);
    // Inserts the text unstyled; the position after it.
    int32 AppendText(const UIDRef& story, PMString text, int32 position);
    void CreateParaStyle(const UIDRef& workspace, WideString name);
    void CreateCharStyle(const UIDRef& workspace, WideString name);
    // The text of one content item of an element: its text piece at the index.
    WideString GetWideStringFromTextRange(const XMLReference& element, int32 piece);
    // A break of the host's kind (1 column, 2 frame, 3 page); the position
    // after it, or the position when it fails.
    int32 AppendBreakChar(const UIDRef& story, int32 position, int32 kind = 1);
    // Inserts a Format element's content; its attributes come later.
    int32 AppendFormat(const UIDRef& story, const XMLReference& element, UID paragraphStyle, int32 position);
    // Applies the Format's attributes over [start, end) as one list.
    void ApplyFormatting(const UIDRef& story, int32 start, int32 end, const XMLReference& element);
    int32 AppendTextVar(const UIDRef& story, const XMLReference& element, UID paragraphStyle, UID characterStyle,
                        int32 position);
    ErrorCode InsertAnchorChar(const UIDRef& story, int32 position);
    int32 AppendHyperlink(const UIDRef& story, const XMLReference& element, int32 position);

    // ---- Text frames ----
    UIDRef CreateTextFrame(const UIDRef& document, UID page, const XMLReference& element);
    // Appends the element's children to the frame's story, then its insert lock.
    void SetText(const UIDRef& frame, const XMLReference& element);
    // The overflow indicator's rectangle, in page coordinates.
    PMRect GetFrameRectOverflowIndicator(const XMLReference& element);
    void SetVerticalAlignment(const UIDRef& frame, const XMLReference& element);
    void SetTextWrapIgnore(const UIDRef& unused, const UIDRef& frame, const XMLReference& element);
    void SetBalanceColumns(const UIDRef& unused, const UIDRef& frame, const XMLReference& element);
    // One paragraph in the named style in front of the frame's text.
    void SetTextByValue(const UIDRef& frame, WideString text, WideString paragraphStyleName);

    // ---- Page-level flows ----
    void StoreLinkTextFrames(const UIDRef& frame, const XMLReference& element);
    void ConnectAllTextFrames();
    void DoFlowNewTest(const UIDRef& document, const XMLReference& flowElement);
    void SetFitFrame(const UIDRef& frame, const XMLReference& element);

    // ---- Image frames ----
    // The placed image of an ImageFrame element (its first child is the
    // image element), or an empty graphic frame when no usable file is found.
    UIDRef CreateImage(const UIDRef& document, UID page, const XMLReference& element);
    UIDRef CreateEmptyGraphicFrame(const UIDRef& document, UID page, const XMLReference& element);
    void SetFittingOptions(const UIDRef& frame, const XMLReference& element);
    // Resizes about the centre of the item's pasteboard bounds (points).
    void SetDimensions(const UIDRef& item, PMReal width, PMReal height);
    // The fitting action of the element's Scaling, when the frame holds an item.
    void ApplyAutoScaling(const UIDRef& frame, const XMLReference& element);
    void SetImageDimensions(const UIDRef& item, PMReal width, PMReal height);
    // Centres the image in its frame, then moves it by the point: the point
    // is the offset of the image's centre from the frame's centre.
    void MoveImage(const UIDRef& item, PMPoint point);
    void SetImageContourWrap(const UIDRef& unused, const UIDRef& item, const XMLReference& element);
    // The image file of a path: the path itself when it is taken as
    // written (TGeneric::IsTakenAsWritten: it exists inside the project or
    // application cache folder), else its file name in the project folder;
    // an empty IDFile when neither can be used.
    IDFile ResolveImageFile(const PMString& path) const;
    // Rotates, skews and styles the frame's image by the image element, then
    // sizes and moves it by the frame element's Scaling.
    void PositionImage(const UIDRef& document, const UIDRef& frame, const UIDRef& image, const XMLReference& element,
                       const XMLReference& imageElement);

    // ---- Buttons, states, animation, hyperlinks, scripts ----
    // CtoBtn "True" (any case) makes the item a button, else its States
    // children become states of a multi-state object made from it.
    void AddButtonOrStates(const UIDRef& document, UID page, const XMLReference& element, const UIDRef& item);
    UIDRef PublishButton(const UIDRef& document, UID unused, const XMLReference& element, const UIDList& items);
    UIDRef PublishStates(const UIDRef& document, UID page, const XMLReference& element, const UIDList& items);
    void SetAnimation(const UIDRef& document, const UIDRef& item, const XMLReference& element, UID page);
    void SetHyperlink(const UIDRef& item, const XMLReference& element);
    // Item scripts and overflow scripts run only from inside the project folder.
    void RunScript(const UIDRef& document, UID unused, const UIDRef& item, XMLReference element);
    // While the frame is overset, runs its ScriptOverflow; after a
    // successful run the frame is deleted and, with RunOnce "False", built
    // once more from its element (never a second time).
    void DoScriptOverflow(const UIDRef& document, UID page, const UIDRef& frame, XMLReference element);
    // The frame that replaced a frame rebuilt after its overflow script
    // (kInvalidUIDRef when none did), else the frame itself.
    UIDRef GetRebuiltFrame(const UIDRef& frame) const;

    // Fields, in declaration order.
    PMString projectFolder;   // base folder of relative file paths
    int16 useMM = 0;          // 1: item lengths in the XML are millimetres
    int16 useHighRes = 0;     // 1: images from HighResSrc, else LowResSrc
    int16 flowMode = 0;       // a page-level Flow element has been met
    int16 firstPageUsed = 0;  // the single page of a one-page document is taken
    K2Vector<std::pair<int32, XMLReference>> zOrderedItems;
    const K2Vector<std::pair<PMString, PMString>>& specialCharacters;  // (type, character), shared by every builder
    // The flow lists.
    K2Vector<PMString> flowNames;
    std::set<PMString> flowNameSet;  // the names of flowNames, to find one
    K2Vector<std::pair<PMString, UIDRef>> flowFrames;
    K2Vector<std::pair<int32, UIDRef>> flowOrders;
    K2Vector<std::pair<int32, UIDRef>> flowThread;
    K2Vector<UIDRef> flowHeads;
    std::map<UID, std::map<PMString, UIDList>> itemGroups;
    // What could not be built as the XML asks, for the publishing log.
    K2Vector<PMString> notes;
    // Frames deleted after their overflow script, and what replaced them.
    std::map<UID, UIDRef> rebuiltFrames;
    int16 rebuildingFrame = 0;  // an overflow rebuild is under way
};
