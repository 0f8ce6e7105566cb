// The layout side that panels call: the active context (the front
// document and its layout view), the current page and spread, the active
// layer, the layout selection, a text selection with its insertion point,
// and the toolbox.
//
// - The active context (kActiveContextBoss, IActiveContext, one per
//   session) answers for the front document (HostDocuments). Its subject
//   broadcasts a change on protocol IID_IACTIVECONTEXT (0x122) with an
//   ActiveContextChange naming IID_IDOCUMENT when the front document has
//   changed; HostLayout::NotifyContextChanges finds that out (the host
//   calls it when its event loop idles, and every selection call does).
// - The front layout view (kLayoutViewBoss, ILayoutControlData) exists
//   while the front document has a layout window; a session's documents
//   get one when they are made or opened through HostLayout.
// - Each document keeps its own layout selection (page items, in the order
//   selected) or text selection (a story range; an insertion point has
//   length 0); selecting one clears the other. Deleted items drop out.
//   Every change is reported as a "selection" event (HostUIEvents).
// - The abstract selection (kAbstractSelectionBoss, ISelectionManager,
//   ILayoutSelectionSuite, ITextSelectionSuite, IIntegratorTarget) exists
//   while there is a front layout view; the selection utilities
//   (ISelectionUtils on the utilities boss) give it and its suites.
//   Plug-ins add their suites to kAbstractSelectionBoss (what callers
//   query) and kLayoutSelectionBoss (which reads the layout target,
//   ILayoutTarget); IIntegratorTarget collects the latter.
#pragma once
#include <string>
#include <utility>
#include <vector>
#include "IDFile.h"
#include "IPMUnknown.h"
#include "PMString.h"
#include "UIDRef.h"
#include "UIEvents.h"
#include "UIExtrasIDs.h"

class ILayoutControlData;
class ISelectionManager;

// What a change of the active context names (the changedBy of the change).
struct ActiveContextChange {
    PMIID changedInterface;  // IID_IDOCUMENT: the front document changed
};

class IActiveContext : public IPMUnknown {
public:
    enum { kDefaultIID = 0x122 };
    // The front document; UIDRef::gNull when none is open.
    virtual UIDRef GetContextDocument() const = 0;
    // The front layout view (not AddRef'd); nil when the front document
    // has no layout window or there is none.
    virtual ILayoutControlData* GetContextView() const = 0;
    // The active selection (not AddRef'd); nil without a front layout view.
    virtual ISelectionManager* GetContextSelection() const = 0;
};

class ILayoutControlData : public IPMUnknown {
public:
    enum { kDefaultIID = 0x1D00C };
    virtual UIDRef GetDocument() const = 0;
    virtual UID GetPage() const = 0;  // the current page
    virtual UIDRef GetPageRef() const = 0;
    virtual UID GetSpread() const = 0;  // the current page's spread
    virtual UIDRef GetSpreadRef() const = 0;
    virtual UID GetActiveLayer() const = 0;  // the document's active layer
};

// Whether and how a selection scrolls to what it selects.
enum SelectionScroll : int32 { kDontScrollSelection = 1, kScrollIntoViewIfNecessary = 2 };
enum SelectionAction : int32 { kReplaceSelection = 0, kAddToSelection = 1, kRemoveFromSelection = 2 };
// How the layout target lists its items.
enum StandoffStrip : int32 { kStripStandoffs = 0, kDontStripStandoffs = 1 };
enum LockedParentStrip : int32 { kStripIfParentLocked = 0, kDontStripIfParentLocked = 1 };

class ISelectionManager : public IPMUnknown {
public:
    enum { kDefaultIID = 0x28E };
    // Clears the layout and the text selection of the front document.
    virtual void DeselectAll() = 0;
    virtual bool16 SelectionExists() const = 0;
};

class ILayoutSelectionSuite : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F1402 };
    // Page items of the front document (others are left out); kFailure
    // when none of them is one.
    virtual ErrorCode SelectPageItems(const UIDList& items, SelectionAction action, SelectionScroll scroll) = 0;
    virtual void DeselectAllPageItems() = 0;
};

class ITextSelectionSuite : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F1403 };
    // The range of the story (of the front document) becomes the text
    // selection; length 0 is an insertion point. kFailure for a range
    // outside the story (which may end at its final return).
    virtual ErrorCode SetTextSelection(const UIDRef& story, int32 start, int32 length) = 0;
    // false when there is no text selection.
    virtual bool16 GetTextSelection(UIDRef* story, int32* start, int32* length) const = 0;
};

// The layout selection's items, on the layout selection boss.
class ILayoutTarget : public IPMUnknown {
public:
    enum { kDefaultIID = 0x17F };
    // The selected page items (text wrap standoffs are no page items of
    // their own here, so both standoff choices give the same list); with
    // kStripIfParentLocked, items inside a locked group are left out.
    virtual UIDList GetUIDList(StandoffStrip standoffs, LockedParentStrip lockedParents) const = 0;
};

// The concrete selections behind the abstract one.
class IIntegratorTarget : public IPMUnknown {
public:
    enum { kDefaultIID = 0x19E };
    // The interface iid of every concrete selection that serves it,
    // each AddRef'd (the layout selection only, while there is a layout).
    virtual std::vector<IPMUnknown*> QueryConcreteSuites(const PMIID& iid) const = 0;
};

class ISelectionUtils : public IPMUnknown {
public:
    enum { kDefaultIID = 0x16103 };
    // The active selection (not AddRef'd); nil without a front layout view.
    virtual ISelectionManager* GetActiveSelection() const = 0;
    // The interface iid of the active selection, AddRef'd; nil when there
    // is none or it does not serve iid.
    virtual IPMUnknown* QueryActiveSelectionSuite(const PMIID& iid) const = 0;
    template <class T>
    T* QuerySuite() const {
        return static_cast<T*>(QueryActiveSelectionSuite(PMIID(T::kDefaultIID)));
    }
};

// The data of kSetLayoutPageCmdBoss (besides IBoolData, a flag it keeps):
// the page, and the document with its layout view; its item list names
// the page's spread.
class IUIDData : public IPMUnknown {
public:
    enum { kDefaultIID = 0x1004 };
    virtual void Set(const UIDRef& ref) = 0;
    virtual UIDRef GetRef() const = 0;
};

class ILayoutCmdData : public IPMUnknown {
public:
    enum { kDefaultIID = 0x1005 };
    virtual void Set(const UIDRef& document, ILayoutControlData* view) = 0;
    virtual UIDRef GetDocument() const = 0;
    virtual ILayoutControlData* GetLayoutControlData() const = 0;
};

class IToolBoxUtils : public IPMUnknown {
public:
    enum { kDefaultIID = 0x19B };
    // Tools: kPointerToolType, kDirectSelectToolType, kTextToolType,
    // kHandToolType. The pointer tool is active when the host starts.
    virtual bool16 HasTool(uint32 toolType) const = 0;
    // Reports a "tool" event when the tool changes; kFailure for an
    // unknown tool.
    virtual ErrorCode SetActiveTool(uint32 toolType) = 0;
    virtual uint32 GetActiveTool() const = 0;
};

namespace HostLayout {
// The session's active context, AddRef'd; nil before the host starts.
IActiveContext* QueryActiveContext();
// Broadcasts the change of the front document when it has changed since
// the last call, and drops the selections of closed documents.
void NotifyContextChanges();

// Documents of a session: each gets a layout window (and so becomes the
// front document). UIDRef::gNull on failure (*error set by Open).
UIDRef NewDocument();
UIDRef OpenDocument(const IDFile& file, ErrorCode* error = nil);

// The current page of the front layout view made the page at the index
// (0-based, page order) through kSetLayoutPageCmdBoss; kFailure without a
// front layout view or for an index outside the document.
ErrorCode ShowPage(int32 pageIndex);
ErrorCode ShowPage(const UIDRef& page);

// The front document's page items (top level and inside groups, in page
// order, back to front) whose script labels hold every key with its value;
// the key "label" (kPlainLabelKey) compares the item's plain label.
constexpr const char* kPlainLabelKey = "label";
UIDList FindItemsByLabels(const std::vector<std::pair<PMString, PMString>>& labels);

// The layout selection of the front document (kDontStripStandoffs,
// kDontStripIfParentLocked); empty without one.
UIDList GetSelectedItems();
ErrorCode SelectItems(const UIDList& items, SelectionAction action = kReplaceSelection);
void DeselectAll();

// The layout as a "layout" event: the open documents (name, file, layout
// window, labels), the front document, its current page (1-based, and its
// page string), spread (1-based), active layer, the active tool, the
// layout selection with each item's UID, kind and labels ("key=value",
// sorted), and the text selection.
UIEvent DumpLayout();
}  // namespace HostLayout
