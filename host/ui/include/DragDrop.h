// Drag and drop. A drag starts at a drag source (IDragDropSource on a
// widget: a tree's node widget, a thumbnail), which the host asks whether
// the drag may start (WillDrag) and then to fill it (DoAddDragContent): the
// source adds drag items to the session's drag-and-drop controller
// (IDragDropController) and promises flavours on them. A private flavour's
// data lives in the data-exchange handler of that flavour
// (IDataExchangeHandler, one per flavour for the session, each an object in
// its own scrap database), which the source makes the controller's source
// handler. The drop lands on a drop target: a tree node widget's
// IDragDropTarget, or the layout, whose target asks the flavour helpers
// (IDragDropTargetFlavorHelper, every class that serves it, in the order of
// their class IDs) in turn until one accepts. The accepting target is told
// that the drag entered (DoDragEnter), asked for its highlight
// (DoMakeDropHiliteRegion) and then to process the drop
// (ProcessDragDropCommand with DragDrop::kDropCommand), where it
// internalises the drag into the handler of the flavour it reads. The
// scripted user runs it all with HostDragDrop::Drag (the session's `drag`).
// docs/host.md, "Drag and drop".
#pragma once
#include <string>
#include <utility>
#include <vector>
#include "HostTypes.h"
#include "IPMUnknown.h"
#include "PMGeometry.h"
#include "PMString.h"
#include "UIDRef.h"
#include "HostUI.h"

class IControlView;
class IEvent;
class IDragDropController;
class IDragDropSource;
class IDragDropTarget;
class IDataExchangeHandler;

// A flavour: a four-character code.
typedef uint32 PMFlavor;
typedef uint32 PMFlavorFlags;
constexpr PMFlavor kNoFlavor = 0;
// The host's page items ('PMPI'): a drag from the layout carries the
// dragged page items in the page-item handler's scrap.
constexpr PMFlavor kPageItemFlavor = 0x504D5049;

// ---------------------------------------------------------------- IDs
constexpr PMIID IID_IDRAGDROPSOURCE = PMIID(0x7F1701);
constexpr PMIID IID_IDRAGDROPTARGET = PMIID(0x7F1702);
constexpr PMIID IID_IDRAGDROPTARGETFLAVORHELPER = PMIID(0x7F1703);
constexpr PMIID IID_IDATAEXCHANGEHANDLER = PMIID(0x7F1704);
constexpr PMIID IID_IDRAGDROPCONTROLLER = PMIID(0x7F1705);
constexpr PMIID IID_IPAGEITEMSCRAPDATA = PMIID(0xF03);
constexpr PMIID IID_IPAGEITEMLAYERDATA = PMIID(0xF05);
constexpr PMIID IID_INEWSCRAPITEMCMDDATA = PMIID(0x2C0C);

// The base class of every data-exchange handler: it serves the page-item
// scrap (IPageItemScrapData) and the layer scrap (IPageItemLayerData); a
// plug-in's handler class names it as parent and adds its
// IDataExchangeHandler (and whatever data it carries).
constexpr ClassID kDataExchangeHandlerBoss = ClassID(0x7F1701);
constexpr ClassID kPageItemDataExchangeHandlerBoss = ClassID(0x7F1702);  // kPageItemFlavor
constexpr ClassID kDragDropControllerBoss = ClassID(0x7F1703);
constexpr ClassID kScrapDocBoss = ClassID(0x7F1704);       // the root of a scrap database
constexpr ClassID kScrapRootItemBoss = ClassID(0xF0B);     // the root node of a page-item scrap
constexpr ClassID kNewScrapItemCmdBoss = ClassID(0x2C01);  // makes an item in a database (INewScrapItemCmdData)
constexpr ClassID kSetSpreadCmdBoss = ClassID(0x50B);  // makes a spread current (ILayoutCmdData; item list: the spread)

constexpr ImplementationID kPageItemScrapDataImpl = ImplementationID(0x7F1701);
constexpr ImplementationID kPageItemLayerDataImpl = ImplementationID(0x7F1702);
constexpr ImplementationID kPageItemDataExchangeHandlerImpl = ImplementationID(0x7F1703);
constexpr ImplementationID kDragDropControllerImpl = ImplementationID(0x7F1704);
constexpr ImplementationID kNewScrapItemCmdImpl = ImplementationID(0x7F1705);
constexpr ImplementationID kNewScrapItemCmdDataImpl = ImplementationID(0x7F1706);
constexpr ImplementationID kLayoutDropTargetImpl = ImplementationID(0x7F1707);
constexpr ImplementationID kSetSpreadCmdImpl = ImplementationID(0x7F1708);

// The layout view's widget ID (its IControlView).
constexpr uint32 kLayoutWidgetID = 0x7F1701;

// ---------------------------------------------------------------- responses
// Whether a flavour is there (and which).
class DataExchangeResponse {
public:
    DataExchangeResponse() = default;
    DataExchangeResponse(bool16 canDo, PMFlavor flavor) : fCanDo(canDo), fFlavor(flavor) {}
    bool16 CanDo() const { return fCanDo; }
    PMFlavor GetFlavor() const { return fFlavor; }

private:
    bool16 fCanDo = kFalse;
    PMFlavor fFlavor = kNoFlavor;
};

namespace DragDrop {
// What the target is asked to do: follow the pointer, or the drop itself.
enum eCommandType : int32 { kDragMoveCommand = 1, kDropCommand = 2 };
// The drop action a target names: 1 copy, 2 move.
enum eDropAction : int32 { kDropWillNotHappen = 0, kDropWillCopy = 1, kDropWillMove = 2 };

// A target's answer: accepted (for the flavour of the exchange response)
// or not; the drop action and a feedback value (0: the host's).
class TargetResponse {
public:
    TargetResponse() = default;
    TargetResponse(const DataExchangeResponse& response, int32 dropAction, int32 feedback = 0)
        : fResponse(response), fDropAction(dropAction), fFeedback(feedback) {}
    bool16 CanAccept() const { return fResponse.CanDo(); }
    PMFlavor GetFlavor() const { return fResponse.GetFlavor(); }
    int32 GetDropAction() const { return fDropAction; }
    int32 GetFeedback() const { return fFeedback; }

private:
    DataExchangeResponse fResponse;
    int32 fDropAction = 0;
    int32 fFeedback = 0;
};
extern const TargetResponse kWontAcceptTargetResponse;

// A highlight region: none, or a rectangle of the target widget.
struct HiliteRegion {
    bool16 present = kFalse;
    PMRect bounds;
};
}  // namespace DragDrop

// The dragged items as a target sees them: each item with the flavours
// promised on it.
class DataObjectIterator {
public:
    typedef std::vector<std::vector<std::pair<PMFlavor, PMFlavorFlags>>> Items;
    explicit DataObjectIterator(const Items* items) : fItems(items) {}
    int32 CountObjects() const { return fItems ? static_cast<int32>(fItems->size()) : 0; }
    // Positive when every item (at least one) promises the flavour.
    DataExchangeResponse FlavorExistsWithPriorityInAllObjects(PMFlavor flavor) const;
    // Positive when one item promises it.
    DataExchangeResponse FlavorExistsWithPriorityInAnyObject(PMFlavor flavor) const;

private:
    const Items* fItems;
};

// ---------------------------------------------------------------- scraps
// The page items of a handler's scrap: a root node (an item of the
// handler's scrap database) and the list of page items (of a document)
// that the scrap holds.
class IPageItemScrapData : public IPMUnknown {
public:
    enum { kDefaultIID = 0xF03 };
    virtual void SetRootNode(const UIDRef& root) = 0;
    virtual UIDRef GetRootNode() const = 0;
    virtual void Replace(const UIDList& items) = 0;
    virtual UIDList GetList() const = 0;
    virtual bool16 IsEmpty() const = 0;
    virtual void Clear() = 0;  // the list (the root stays)
};

// The layers of the scrap's page items, by name.
class IPageItemLayerData : public IPMUnknown {
public:
    enum { kDefaultIID = 0xF05 };
    virtual void SetLayerNames(const std::vector<PMString>& names) = 0;
    virtual std::vector<PMString> GetLayerNames() const = 0;
    virtual void Clear() = 0;
};

// The data of kNewScrapItemCmdBoss: the database, the class of the new
// item and its points. The command's item list then holds the new item.
class INewScrapItemCmdData : public IPMUnknown {
public:
    enum { kDefaultIID = 0x2C0C };
    virtual void Set(IDataBase* db, ClassID cls, const std::vector<PMPoint>& points) = 0;
    virtual IDataBase* GetDataBase() const = 0;
    virtual ClassID GetClass() const = 0;
    virtual std::vector<PMPoint> GetPoints() const = 0;
};

// ---------------------------------------------------------------- handlers
class IDataExchangeHandler : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F1704 };
    // Prepares the scrap database for a drag (the host calls it once, when
    // it makes the handler).
    virtual void CreateScrapStorage() = 0;
    virtual void Clear() = 0;
    virtual bool16 IsEmpty() const = 0;
    virtual PMFlavor GetFlavor() const = 0;
    // Whether the handler takes the flavour in: its own flavour.
    virtual bool16 CanInternalizeData(PMFlavor flavor) const = 0;
    // Whether it can turn an external flavour into its own: no external
    // flavours in this host.
    virtual bool16 CanConvertExternalFlavor(PMFlavor external) const = 0;
    virtual void AddInternalizeableFlavorsToList(std::vector<PMFlavor>* list) const = 0;
    virtual void AddExternalizeableFlavorsToList(std::vector<PMFlavor>* list) const = 0;
    // The flavours promised outside the host: none here.
    virtual ErrorCode ExternalizePromises(IDragDropController* controller) = 0;
    virtual ErrorCode Externalize(PMFlavor flavor) = 0;
    // Takes the drag in (the source's data is this handler's own: kSuccess
    // for its flavour, kFailure for another).
    virtual ErrorCode Internalize(PMFlavor flavor) = 0;
    virtual ErrorCode Internalize(IDragDropController* controller, PMFlavor external, PMFlavor internal) = 0;
};

// The base of data-exchange handlers: the host's behaviour for all but
// GetFlavor (CreateScrapStorage, Clear and IsEmpty work on the boss's
// page-item scrap; the scrap root is an item of the handler's database).
class CDataExchangeHandlerFor : public CPMUnknown<IDataExchangeHandler> {
public:
    explicit CDataExchangeHandlerFor(IPMUnknown* boss) : CPMUnknown<IDataExchangeHandler>(boss) {}
    void CreateScrapStorage() override;
    void Clear() override;
    bool16 IsEmpty() const override;
    bool16 CanInternalizeData(PMFlavor flavor) const override;
    bool16 CanConvertExternalFlavor(PMFlavor external) const override;
    void AddInternalizeableFlavorsToList(std::vector<PMFlavor>* list) const override;
    void AddExternalizeableFlavorsToList(std::vector<PMFlavor>* list) const override;
    ErrorCode ExternalizePromises(IDragDropController* controller) override;
    ErrorCode Externalize(PMFlavor flavor) override;
    ErrorCode Internalize(PMFlavor flavor) override;
    ErrorCode Internalize(IDragDropController* controller, PMFlavor external, PMFlavor internal) override;
};

// ---------------------------------------------------------------- the controller
class IDragDropController : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F1705 };
    // The handler of the flavour, AddRef'd; nil when no class serves it.
    virtual IDataExchangeHandler* QueryHandler(PMFlavor flavor) const = 0;
    virtual void SetSourceHandler(IDataExchangeHandler* handler) = 0;
    virtual IDataExchangeHandler* QuerySourceHandler() const = 0;  // AddRef'd; nil when none
    // Adds a drag item; false when the ID is taken.
    virtual bool16 AddDragItem(uint32 itemID) = 0;
    // Promises the flavour on the item; false for an unknown item.
    virtual bool16 PromiseFlavor(uint32 itemID, PMFlavor flavor, PMFlavorFlags flags) = 0;
    virtual int32 CountDragItems() const = 0;
    virtual const DataObjectIterator::Items& GetDragItems() const = 0;
    // Internalises the drag into the handler of the internal flavour:
    // kSuccess when every drag item promises it (or promises the external
    // flavour, not kNoFlavor, and the handler converts it) and the handler
    // takes it in; that handler is then the target handler. kFailure
    // otherwise (the target handler stays nil).
    virtual ErrorCode InternalizeDrag(PMFlavor external, PMFlavor internal) = 0;
    virtual IDataExchangeHandler* QueryTargetHandler() const = 0;  // AddRef'd; nil when none
    // Where the pointer is (global coordinates: docs/host.md).
    virtual PMPoint GetDragMouseLocation() const = 0;
};

// ---------------------------------------------------------------- sources and targets
class IDragDropSource : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F1701 };
    virtual bool16 WillDrag(IEvent* e) const = 0;
    virtual bool16 DoAddDragContent(IDragDropController* controller) = 0;
};

// The base of drag sources: no drag.
class CDragDropSource : public CPMUnknown<IDragDropSource> {
public:
    explicit CDragDropSource(IPMUnknown* boss) : CPMUnknown<IDragDropSource>(boss) {}
    bool16 WillDrag(IEvent*) const override { return kFalse; }
    bool16 DoAddDragContent(IDragDropController*) override { return kFalse; }
};

class IDragDropTarget : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F1702 };
    virtual DragDrop::HiliteRegion DoMakeDropHiliteRegion() const = 0;
    virtual DragDrop::TargetResponse CouldAcceptTypes(DataObjectIterator* it, const IDragDropSource* source,
                                                      const IDragDropController* controller) const = 0;
    virtual void DoDragEnter() = 0;
    virtual ErrorCode ProcessDragDropCommand(IDragDropController* controller, DragDrop::eCommandType type) = 0;
};

// The base of drop targets: accepts nothing, no highlight.
class CDragDropTarget : public CPMUnknown<IDragDropTarget> {
public:
    explicit CDragDropTarget(IPMUnknown* boss) : CPMUnknown<IDragDropTarget>(boss) {}
    DragDrop::HiliteRegion DoMakeDropHiliteRegion() const override { return DragDrop::HiliteRegion(); }
    DragDrop::TargetResponse CouldAcceptTypes(DataObjectIterator*, const IDragDropSource*,
                                              const IDragDropController*) const override {
        return DragDrop::kWontAcceptTargetResponse;
    }
    void DoDragEnter() override {}
    ErrorCode ProcessDragDropCommand(IDragDropController*, DragDrop::eCommandType) override { return kFailure; }
};

// A flavour helper of the layout's drop target.
class IDragDropTargetFlavorHelper : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F1703 };
    virtual DragDrop::TargetResponse CouldAcceptTypes(const IDragDropTarget* target, DataObjectIterator* it,
                                                      const IDragDropSource* source,
                                                      const IDragDropController* controller) const = 0;
    virtual ErrorCode ProcessDragDropCommand(IDragDropTarget* target, IDragDropController* controller,
                                             DragDrop::eCommandType type) = 0;
};

class CDragDropTargetFlavorHelper : public CPMUnknown<IDragDropTargetFlavorHelper> {
public:
    explicit CDragDropTargetFlavorHelper(IPMUnknown* boss) : CPMUnknown<IDragDropTargetFlavorHelper>(boss) {}
    DragDrop::TargetResponse CouldAcceptTypes(const IDragDropTarget*, DataObjectIterator*, const IDragDropSource*,
                                              const IDragDropController*) const override {
        return DragDrop::kWontAcceptTargetResponse;
    }
    ErrorCode ProcessDragDropCommand(IDragDropTarget*, IDragDropController*, DragDrop::eCommandType) override {
        return kFailure;
    }
};

// The modifier keys held while the drag runs (ModifierKey bits of
// MouseEvents.h, or any value the scripted user gives).
uint32 GetKBSCModifierKeys();

// ---------------------------------------------------------------- the scripted user
namespace HostDragDrop {
// The session's controller, AddRef'd; nil before the host starts.
IDragDropController* QueryController();
void SetModifierKeys(uint32 keys);

// Where a drag starts and where it ends.
struct DragEnd {
    enum Kind { kTree, kThumbnail, kLayout } kind = kLayout;
    WidgetID tree;      // kTree
    std::string node;   // kTree: "@N" or the node's ID (as HostTreeViews names it)
    std::string media;  // kThumbnail: the thumbnail widget's IStringData
    PMPoint point;      // kLayout as a target: on the current page (global coordinates)
};

// Drags from `from` (a tree node's widget, a thumbnail widget of a shown
// panel, or the layout: its selection) to `to` (a tree node's widget, or
// the layout at the point) with the modifier keys. kNotFound when the
// source or target widget is not there; kRefused when the host refuses
// (a tree or node it cannot reach, no layout window, no selection to drag
// from the layout). Everything else is in the "drag" event it reports:
// from, to, started, the promised flavours, each target asked and whether
// it accepted, the handler that processed the drop, its result, and the
// command sequences that ended inside with their global error codes.
UIResult Drag(const DragEnd& from, const DragEnd& to, uint32 modifiers);
}  // namespace HostDragDrop
