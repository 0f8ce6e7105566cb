/*
 * Runs a drag and drop from a scripted request to its reported result, and supplies the scrap
 * stores, commands, controller and layout target for it. Drag finds both ends, empties the
 * controller, has the source fill it with items and promised flavours, and offers these to the
 * target: the node's widget in a tree, or the flavour helpers in turn in a layout. Data is taken
 * in by exchange handlers, made on first use, each with a scrap database of its own. Controller,
 * handlers and modifier keys are shared state that ReleaseDragState drops.
 */
#include "DragDrop.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

#include "Cursors.h"
#include "Documents.h"
#include "HostRegistration.h"
#include "HostTreeViews.h"
#include "ICommand.h"
#include "IControlView.h"
#include "IDataBase.h"
#include "IPanelControlData.h"
#include "ISession.h"
#include "Layers.h"
#include "LayoutContext.h"
#include "LayoutGeometry.h"
#include "MouseEvents.h"
#include "ObjectModel.h"
#include "Panels.h"
#include "Spreads.h"
#include "UIIDs.h"
#include "WidgetData.h"

const DragDrop::TargetResponse DragDrop::kWontAcceptTargetResponse;

namespace {

// Tested before the controller and the handlers are made: a call with no session makes nothing and
// leaves it to a later call.
bool16 Running() { return GetExecutionContextSession() != nil; }

// ---------------------------------------------------------------- session state

// One handler per flavour, each the object of its own scrap database.
struct Handler {
    // Members are destroyed in reverse order, so with the database declared first the handler's
    // reference goes before the database its object lives in.
    std::unique_ptr<IDataBase> db;
    InterfacePtr<IDataExchangeHandler> handler;
};

struct DragState {
    // Holds the reference from CreateInstance until ReleaseDragState gives it back.
    IPMUnknown* controller = nil;  // kDragDropControllerBoss
    bool handlersMade = false;
    std::map<uint32, Handler> handlers;  // by flavour
    uint32 modifiers = 0;
};

DragState& State() {
    static DragState state;
    return state;
}

// Every class that serves IDataExchangeHandler gets its handler, in the
// order of the class IDs; the first handler of a flavour serves it.
void MakeHandlers() {
    DragState& s = State();
    if (s.handlersMade || !Running()) return;
    // Set before the loop, because making a handler runs a command and may lead to a question for
    // another handler. A nested call then returns here instead of starting over.
    s.handlersMade = true;
    std::vector<ClassID> classes = ObjectModel::Get().GetClassesWithInterface(IID_IDATAEXCHANGEHANDLER);
    // Without the sort, the winner among several handlers of one flavour would depend on how the
    // object model lists its classes.
    std::sort(classes.begin(), classes.end(), [](ClassID a, ClassID b) { return a.Get() < b.Get(); });
    for (ClassID cls : classes) {
        Handler h;
        h.db = std::make_unique<IDataBase>(PMString("scrap"));
        // The scrap document is the first object and becomes the root. The handler is a second
        // object in the same database, which is how CreateScrapStorage finds the scrap through
        // ::GetDataBase.
        const UID root = h.db->NewUID(kScrapDocBoss);
        h.db->SetRootUID(root);
        const UID uid = h.db->NewUID(cls);
        if (!uid.IsValid()) continue;
        h.handler = InterfacePtr<IDataExchangeHandler>(h.db.get(), uid, UseDefaultIID());
        if (!h.handler) continue;
        h.handler->CreateScrapStorage();
        const PMFlavor flavor = h.handler->GetFlavor();
        // The flavour is known only once the handler exists, so a later one for the same flavour
        // is built first and then dropped with its database as h leaves the scope.
        if (s.handlers.count(flavor)) continue;
        s.handlers[flavor] = std::move(h);
    }
}

void ReleaseDragState() {
    DragState& s = State();
    // The controller may hold handlers as source and target, so it is released before the handlers
    // and their databases.
    if (s.controller) s.controller->Release();
    s.controller = nil;
    // The handlers go before their databases.
    for (auto& e : s.handlers) e.second.handler.reset();
    s.handlers.clear();
    // Lets the next question for a handler build them anew, from the classes declared by then.
    s.handlersMade = false;
    s.modifiers = 0;
}

// "'AOL2'" for a printable code, else its number.
std::string FlavorText(PMFlavor flavor) {
    std::string code;
    // Takes the highest byte first: 0x54455854 gives 'TEXT'. One unprintable byte is enough to
    // write the whole code as a number, so 1, with three zero bytes in front, goes to FormatID.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((flavor >> shift) & 0xFF);
        if (!std::isprint(static_cast<unsigned char>(c))) return FormatID(flavor);
        code += c;
    }
    return "'" + code + "'";
}

// The implementation of the interface on the object's class, as a text.
std::string ImplementationOf(const IPMUnknown* obj, PMIID iid) {
    for (const auto& e : ObjectModel::Get().GetInterfaces(GetClass(obj)))
        if (e.first == iid) return FormatID(e.second.Get());
    // The class ID stands in when the class lists no such interface, so the event still names
    // something.
    return FormatID(GetClass(obj).Get());
}

// ---------------------------------------------------------------- scraps

class PageItemScrapData : public CPMUnknown<IPageItemScrapData> {
public:
    explicit PageItemScrapData(IPMUnknown* boss) : CPMUnknown<IPageItemScrapData>(boss) {}
    void SetRootNode(const UIDRef& root) override { fRoot = root; }
    UIDRef GetRootNode() const override { return fRoot; }
    void Replace(const UIDList& items) override { fItems = items; }
    UIDList GetList() const override { return fItems; }
    bool16 IsEmpty() const override { return fItems.Length() == 0; }
    // The root node stays, as CreateScrapStorage sets it once for the handler while the items
    // change from drag to drag.
    void Clear() override { fItems = UIDList(); }

private:
    UIDRef fRoot;
    UIDList fItems;
};

// Layer names that go with the items in the scrap. AddLayoutContent fills them for a drag from the
// layout, and the handler's Clear empties both stores.
class PageItemLayerData : public CPMUnknown<IPageItemLayerData> {
public:
    explicit PageItemLayerData(IPMUnknown* boss) : CPMUnknown<IPageItemLayerData>(boss) {}
    void SetLayerNames(const std::vector<PMString>& names) override { fNames = names; }
    std::vector<PMString> GetLayerNames() const override { return fNames; }
    void Clear() override { fNames.clear(); }

private:
    std::vector<PMString> fNames;
};

class NewScrapItemCmdData : public CPMUnknown<INewScrapItemCmdData> {
public:
    explicit NewScrapItemCmdData(IPMUnknown* boss) : CPMUnknown<INewScrapItemCmdData>(boss) {}
    void Set(IDataBase* db, ClassID cls, const std::vector<PMPoint>& points) override {
        fDB = db;
        fClass = cls;
        fPoints = points;
    }
    IDataBase* GetDataBase() const override { return fDB; }
    ClassID GetClass() const override { return fClass; }
    std::vector<PMPoint> GetPoints() const override { return fPoints; }

private:
    // Borrowed: the database has to outlive the command that uses it.
    IDataBase* fDB = nil;
    ClassID fClass;
    std::vector<PMPoint> fPoints;
};

// Makes an object of the data's class in the data's database; the item
// list then holds it.
class NewScrapItemCmd : public Command {
public:
    explicit NewScrapItemCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override {
        InterfacePtr<INewScrapItemCmdData> data(this, UseDefaultIID());
        IDataBase* db = data ? data->GetDataBase() : nil;
        const UID uid = db ? db->NewUID(data->GetClass()) : kInvalidUID;
        if (!uid.IsValid()) {
            // Do returns nothing, so failure is told through the global error code, and the item
            // list is left alone.
            ErrorUtils::PMSetGlobalErrorCode(kFailure);
            return;
        }
        // The item list carries the result back; CreateScrapStorage reads the new object from it
        // after the command has run.
        fItems = UIDList(db);
        fItems.Append(uid);
    }
    PMString CreateName() override { return PMString("New Scrap Item"); }
};

// Makes the spread of the item list current in the view of ILayoutCmdData
// (its first page becomes the current page).
class SetSpreadCmd : public Command {
public:
    explicit SetSpreadCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override {
        InterfacePtr<ILayoutCmdData> layout(this, UseDefaultIID());
        // One spread at a time can be made current, so a list with no item or several is replaced
        // by the null reference before the checks.
        const UIDRef spread = fItems.Length() == 1 ? fItems.GetRef(0) : UIDRef::gNull;
        // The page count is checked because page 0 is taken below. The spread also has to belong
        // to the document in the command data, so a view is not given a page from another
        // document.
        if (!layout || !layout->GetLayoutControlData() || HostSpreads::GetSpreadIndex(spread) < 0 ||
            HostSpreads::CountPages(spread) == 0 || HostDocuments::GetDocumentOf(spread) != layout->GetDocument()) {
            ErrorUtils::PMSetGlobalErrorCode(kFailure);
            return;
        }
        HostPages::SetCurrentPage(UIDRef(spread.GetDataBase(), HostSpreads::GetNthPage(spread, 0)));
    }
    PMString CreateName() override { return PMString("Set Spread"); }
};

// ---------------------------------------------------------------- handlers

// The host's page-item flavour.
class PageItemDataExchangeHandler : public CDataExchangeHandlerFor {
public:
    explicit PageItemDataExchangeHandler(IPMUnknown* boss) : CDataExchangeHandlerFor(boss) {}
    // The flavour is the one thing this handler adds to its base. Its scrap and layer data come
    // from the parent boss, kDataExchangeHandlerBoss.
    PMFlavor GetFlavor() const override { return kPageItemFlavor; }
};

// ---------------------------------------------------------------- the controller

class DragDropController : public CPMUnknown<IDragDropController> {
public:
    explicit DragDropController(IPMUnknown* boss) : CPMUnknown<IDragDropController>(boss) {}

    IDataExchangeHandler* QueryHandler(PMFlavor flavor) const override {
        // Making the handlers on the first question rather than at registration lets classes
        // declared in the meantime be found too.
        MakeHandlers();
        auto it = State().handlers.find(flavor);
        if (it == State().handlers.end() || !it->second.handler) return nil;
        // The map keeps its own reference; this one is for the caller to release.
        it->second.handler->AddRef();
        return it->second.handler.get();
    }
    void SetSourceHandler(IDataExchangeHandler* handler) override { fSource = Hold(handler); }
    IDataExchangeHandler* QuerySourceHandler() const override { return Give(fSource); }
    bool16 AddDragItem(uint32 itemID) override {
        // A repeated ID is refused: PromiseFlavor stops at the first match, so a second item under
        // the same ID would stay without flavours.
        for (uint32 id : fItemIDs)
            if (id == itemID) return kFalse;
        fItemIDs.push_back(itemID);
        fItems.emplace_back();
        return kTrue;
    }
    bool16 PromiseFlavor(uint32 itemID, PMFlavor flavor, PMFlavorFlags flags) override {
        // The item has to be added before its flavours are promised; an unknown ID changes nothing
        // and gives kFalse.
        for (size_t i = 0; i < fItemIDs.size(); ++i)
            if (fItemIDs[i] == itemID) {
                fItems[i].emplace_back(flavor, flags);
                return kTrue;
            }
        return kFalse;
    }
    int32 CountDragItems() const override { return static_cast<int32>(fItems.size()); }
    const DataObjectIterator::Items& GetDragItems() const override { return fItems; }
    ErrorCode InternalizeDrag(PMFlavor external, PMFlavor internal) override {
        // Cleared first, so after a failed attempt QueryTargetHandler gives nil and not the
        // handler of an earlier drop.
        fTarget.reset();
        InterfacePtr<IDataExchangeHandler> handler(QueryHandler(internal));
        if (!handler || fItems.empty()) return kFailure;
        DataObjectIterator it(&fItems);
        // The internal flavour is tried first, and the external one counts just when the handler
        // can convert it. Either has to be promised by every item: if one of two items lacks it,
        // the drop fails before the handler is asked to take the data.
        bool16 promised = it.FlavorExistsWithPriorityInAllObjects(internal).CanDo();
        if (!promised && external != kNoFlavor && handler->CanConvertExternalFlavor(external))
            promised = it.FlavorExistsWithPriorityInAllObjects(external).CanDo();
        if (!promised) return kFailure;
        const ErrorCode result = handler->Internalize(this, external, internal);
        // Kept on success alone, so a target handler is there to query once its data has been
        // taken in.
        if (result == kSuccess) fTarget = handler;
        return result;
    }
    IDataExchangeHandler* QueryTargetHandler() const override { return Give(fTarget); }
    PMPoint GetDragMouseLocation() const override { return fLocation; }

    // A new drag: no items, no handlers, the page-item scrap emptied.
    void Reset() {
        fItemIDs.clear();
        fItems.clear();
        fSource.reset();
        fTarget.reset();
        fLocation = PMPoint();
        // The page-item handler outlives a single drag, so its scrap would still list the items of
        // the last one. Asking for it here also makes the handlers if none exist yet.
        InterfacePtr<IDataExchangeHandler> pageItems(QueryHandler(kPageItemFlavor));
        if (pageItems) pageItems->Clear();
    }
    void SetLocation(const PMPoint& p) { fLocation = p; }

private:
    // Adds the reference that InterfacePtr then takes over, since the pointer passed in stays the
    // caller's. Give goes the other way: the member keeps its reference and the caller gets a new
    // one. Both let nil through.
    static InterfacePtr<IDataExchangeHandler> Hold(IDataExchangeHandler* h) {
        if (h) h->AddRef();
        return InterfacePtr<IDataExchangeHandler>(h);
    }
    static IDataExchangeHandler* Give(const InterfacePtr<IDataExchangeHandler>& h) {
        if (h) h->AddRef();
        return h.get();
    }
    // Parallel to fItems: the flavours at an index belong to the ID at that index, so the two are
    // filled and cleared together.
    std::vector<uint32> fItemIDs;
    DataObjectIterator::Items fItems;
    InterfacePtr<IDataExchangeHandler> fSource, fTarget;
    PMPoint fLocation;
};

DragDropController* Controller() {
    DragState& s = State();
    if (!s.controller && Running()) s.controller = ObjectModel::Get().CreateInstance(kDragDropControllerBoss);
    if (!s.controller) return nil;
    // The pointer returned is borrowed: c drops its reference on return and the one in
    // s.controller keeps the object alive. The cast relies on kDragDropControllerImpl being
    // registered as DragDropController.
    InterfacePtr<IDragDropController> c(s.controller, UseDefaultIID());
    return static_cast<DragDropController*>(c.get());
}

// ---------------------------------------------------------------- the layout's target

// The layout view's drop target: the flavour helpers, asked in turn.
class LayoutDropTarget : public CDragDropTarget {
public:
    explicit LayoutDropTarget(IPMUnknown* boss) : CDragDropTarget(boss) {}
    DragDrop::TargetResponse CouldAcceptTypes(DataObjectIterator* it, const IDragDropSource* source,
                                              const IDragDropController* controller) const override {
        for (const InterfacePtr<IDragDropTargetFlavorHelper>& helper : QueryHelpers()) {
            const DragDrop::TargetResponse r = helper->CouldAcceptTypes(this, it, source, controller);
            // The first helper to accept decides, and those after it are not asked.
            if (r.CanAccept()) return r;
        }
        return DragDrop::kWontAcceptTargetResponse;
    }
    ErrorCode ProcessDragDropCommand(IDragDropController* controller, DragDrop::eCommandType type) override {
        DataObjectIterator it(&controller->GetDragItems());
        // The helpers are asked again, this time with a nil source because the call does not
        // receive one, so a helper has to expect that. The first to accept gets the command, and
        // its result stands even if it is a failure.
        for (const InterfacePtr<IDragDropTargetFlavorHelper>& helper : QueryHelpers())
            if (helper->CouldAcceptTypes(this, &it, nil, controller).CanAccept())
                return helper->ProcessDragDropCommand(this, controller, type);
        return kFailure;
    }

    // One helper of every class that serves the interface, by class ID.
    static std::vector<InterfacePtr<IDragDropTargetFlavorHelper>> QueryHelpers() {
        std::vector<ClassID> classes = ObjectModel::Get().GetClassesWithInterface(IID_IDRAGDROPTARGETFLAVORHELPER);
        // As the first helper to accept wins, a fixed order is needed for the same drop to reach
        // the same helper again.
        std::sort(classes.begin(), classes.end(), [](ClassID a, ClassID b) { return a.Get() < b.Get(); });
        std::vector<InterfacePtr<IDragDropTargetFlavorHelper>> helpers;
        for (ClassID cls : classes) {
            // Instances are created for this call and released with the vector, so a helper cannot
            // count on its members lasting from one round of questions to the next.
            InterfacePtr<IDragDropTargetFlavorHelper> h(static_cast<IDragDropTargetFlavorHelper*>(
                ObjectModel::Get().CreateInstance(cls, IID_IDRAGDROPTARGETFLAVORHELPER)));
            if (h) helpers.push_back(h);
        }
        return helpers;
    }
};

// ---------------------------------------------------------------- registration

void RegisterDragDrop() {
    // Registration may run more than once, but the quit hook is added the first time alone. The
    // state is dropped on each run, since it may hold objects made from the former declarations.
    static bool hooked = false;
    if (!hooked) HostModuleRegistrar::AddQuitHook(&ReleaseDragState);
    hooked = true;
    ReleaseDragState();

    ObjectModel& om = ObjectModel::Get();
    RegisterHostImpl<PageItemScrapData>(kPageItemScrapDataImpl);
    RegisterHostImpl<PageItemLayerData>(kPageItemLayerDataImpl);
    RegisterHostImpl<PageItemDataExchangeHandler>(kPageItemDataExchangeHandlerImpl);
    RegisterHostImpl<DragDropController>(kDragDropControllerImpl);
    RegisterHostImpl<NewScrapItemCmd>(kNewScrapItemCmdImpl);
    RegisterHostImpl<NewScrapItemCmdData>(kNewScrapItemCmdDataImpl);
    RegisterHostImpl<LayoutDropTarget>(kLayoutDropTargetImpl);
    RegisterHostImpl<SetSpreadCmd>(kSetSpreadCmdImpl);

    // A parent stands before the class derived from it: kDataExchangeHandlerBoss comes first, and
    // the page-item handler takes both scrap interfaces from it.
    const struct {
        ClassID cls;
        ClassID parent;
        const char* name;
        std::vector<std::pair<PMIID, ImplementationID>> interfaces;
    } classes[] = {
        {kDataExchangeHandlerBoss,
         kInvalidClass,
         "kDataExchangeHandlerBoss",
         {{IID_IPAGEITEMSCRAPDATA, kPageItemScrapDataImpl}, {IID_IPAGEITEMLAYERDATA, kPageItemLayerDataImpl}}},
        {kPageItemDataExchangeHandlerBoss,
         kDataExchangeHandlerBoss,
         "kPageItemDataExchangeHandlerBoss",
         {{IID_IDATAEXCHANGEHANDLER, kPageItemDataExchangeHandlerImpl}}},
        {kDragDropControllerBoss,
         kInvalidClass,
         "kDragDropControllerBoss",
         {{IID_IDRAGDROPCONTROLLER, kDragDropControllerImpl}}},
        {kScrapDocBoss, kInvalidClass, "kScrapDocBoss", {{IID_ISUBJECT, kSubjectImpl}}},
        {kScrapRootItemBoss, kInvalidClass, "kScrapRootItemBoss", {{IID_ISUBJECT, kSubjectImpl}}},
        {kNewScrapItemCmdBoss,
         kInvalidClass,
         "kNewScrapItemCmdBoss",
         {{IID_ICOMMAND, kNewScrapItemCmdImpl}, {IID_INEWSCRAPITEMCMDDATA, kNewScrapItemCmdDataImpl}}},
        {kSetSpreadCmdBoss,
         kInvalidClass,
         "kSetSpreadCmdBoss",
         {{IID_ICOMMAND, kSetSpreadCmdImpl}, {IID_ILAYOUTCMDDATA, kLayoutCmdDataImpl}}},
    };
    for (const auto& c : classes) {
        om.DeclareClass(BossClassDecl{c.cls, c.parent, PMString(c.name), kHostPluginID, c.interfaces});
        om.DefineName(c.name, c.cls.Get());
    }
    // Gives the layout view the two interfaces that Drag queries from the front layout: a control
    // view for the widget ID and a drop target to pass to the helpers.
    om.AddIn(kLayoutViewBoss, kHostPluginID,
             {{IID_ICONTROLVIEW, kControlViewImpl}, {IID_IDRAGDROPTARGET, kLayoutDropTargetImpl}});
    for (const char* name : {"IID_IDRAGDROPSOURCE", "IID_IDRAGDROPTARGET", "IID_IDRAGDROPTARGETFLAVORHELPER",
                             "IID_IDATAEXCHANGEHANDLER", "IID_IPAGEITEMSCRAPDATA", "IID_IPAGEITEMLAYERDATA"}) {
        static const std::map<std::string, uint32> kIIDs = {
            {"IID_IDRAGDROPSOURCE", IID_IDRAGDROPSOURCE.Get()},
            {"IID_IDRAGDROPTARGET", IID_IDRAGDROPTARGET.Get()},
            {"IID_IDRAGDROPTARGETFLAVORHELPER", IID_IDRAGDROPTARGETFLAVORHELPER.Get()},
            {"IID_IDATAEXCHANGEHANDLER", IID_IDATAEXCHANGEHANDLER.Get()},
            {"IID_IPAGEITEMSCRAPDATA", IID_IPAGEITEMSCRAPDATA.Get()},
            {"IID_IPAGEITEMLAYERDATA", IID_IPAGEITEMLAYERDATA.Get()}};
        // A name in the loop has to be in the map as well, because at throws for a missing key.
        om.DefineName(name, kIIDs.at(name));
    }
}

const HostModuleRegistrar gRegistrar(&RegisterDragDrop);

// ---------------------------------------------------------------- the scripted user

// The widget of a shown panel whose string data is the text and that is a
// drag source (not AddRef'd); nil when none.
IControlView* FindThumbnail(IControlView* widget, const PMString& media) {
    // A hidden widget ends the search of its whole subtree, so a thumbnail inside a hidden group
    // is not found.
    if (!widget || !widget->IsVisible()) return nil;
    InterfacePtr<IStringData> data(widget, UseDefaultIID());
    InterfacePtr<IDragDropSource> source(widget, UseDefaultIID());
    // The text alone is not enough: a plain label with the same string has no drag source and is
    // passed over. The widget is tested before its children, so the outermost match wins.
    if (data && source && data->GetString() == media) return widget;
    InterfacePtr<IPanelControlData> children(widget, UseDefaultIID());
    for (int32 i = 0; children && i < children->Length(); ++i)
        if (IControlView* found = FindThumbnail(children->GetWidget(i), media)) return found;
    return nil;
}

IControlView* FindThumbnail(const PMString& media) {
    InterfacePtr<IPanelMgr> panels(PanelUtils::QueryPanelMgr());
    if (!panels) return nil;
    // Panels are searched in the order of GetPanelIDs; of two thumbnails with the same text, the
    // first one met is dragged.
    for (const WidgetID& id : panels->GetPanelIDs()) {
        if (!panels->IsPanelWithWidgetIDShown(id)) continue;
        if (IControlView* found = FindThumbnail(panels->GetVisiblePanel(id), media)) return found;
    }
    return nil;
}

std::string Describe(const HostDragDrop::DragEnd& end, bool target) {
    switch (end.kind) {
        case HostDragDrop::DragEnd::kTree:
            return "tree " + FormatID(end.tree.Get()) + " " + end.node;
        case HostDragDrop::DragEnd::kThumbnail:
            return "thumbnail " + end.media;
        case HostDragDrop::DragEnd::kLayout:
            break;
    }
    // The point is written for a target alone, because a drag out of the layout starts from the
    // selection and not from a place.
    if (!target) return "layout";
    PMString text("layout ");
    text.AppendNumber(end.point.X());
    text.Append(" ");
    text.AppendNumber(end.point.Y());
    return text.GetUTF8String();
}

// Ends a request before the drag begins, so no drag event is reported. The same holds for Refused.
UIResult NotFound(const std::string& why) {
    UIResult r;
    r.status = UIResult::kNotFound;
    r.reason = why;
    return r;
}

UIResult Refused(const std::string& why) {
    UIResult r;
    r.status = UIResult::kRefused;
    r.reason = why;
    return r;
}

// Fills the drag from the layout's selection: the page-item handler's
// scrap holds the selected items.
bool16 AddLayoutContent(DragDropController* controller) {
    InterfacePtr<IDataExchangeHandler> handler(controller->QueryHandler(kPageItemFlavor));
    InterfacePtr<IPageItemScrapData> scrap(handler, UseDefaultIID());
    InterfacePtr<IPageItemLayerData> layers(handler, UseDefaultIID());
    const UIDList items = HostLayout::GetSelectedItems();
    // With no scrap to fill or nothing selected, the drag does not start.
    if (!scrap || items.Length() == 0) return kFalse;
    scrap->Replace(items);
    if (layers) {
        std::vector<PMString> names;
        for (int32 i = 0; i < items.Length(); ++i) {
            const PMString name =
                HostLayers::GetName(UIDRef(items.GetDataBase(), HostLayers::GetDocumentLayer(items.GetRef(i))));
            // A name is listed once, in the order in which the items first show it: items on
            // layers A, B and A give A, B.
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
        layers->SetLayerNames(names);
    }
    controller->SetSourceHandler(handler);
    // The whole selection travels as one drag item with one flavour. The controller holds just
    // that promise, while the items themselves are in the scrap of the source handler.
    controller->AddDragItem(1);
    controller->PromiseFlavor(1, kPageItemFlavor, 0);
    return kTrue;
}

}  // namespace

// ---------------------------------------------------------------- public parts

DataExchangeResponse DataObjectIterator::FlavorExistsWithPriorityInAllObjects(PMFlavor flavor) const {
    // Without this test an empty list would pass the loop below and count as having the flavour in
    // all its items.
    if (!fItems || fItems->empty()) return DataExchangeResponse();
    for (const auto& item : *fItems) {
        bool found = false;
        for (const auto& f : item) found = found || f.first == flavor;
        // One item without the flavour settles it. With items promising {A, B} and {B}, B is
        // answered with yes and A with no.
        if (!found) return DataExchangeResponse();
    }
    return DataExchangeResponse(kTrue, flavor);
}

DataExchangeResponse DataObjectIterator::FlavorExistsWithPriorityInAnyObject(PMFlavor flavor) const {
    if (!fItems) return DataExchangeResponse();
    // One match is enough here: with items promising {A, B} and {B}, A is answered with yes as
    // well.
    for (const auto& item : *fItems)
        for (const auto& f : item)
            if (f.first == flavor) return DataExchangeResponse(kTrue, flavor);
    return DataExchangeResponse();
}

void CDataExchangeHandlerFor::CreateScrapStorage() {
    // The new root goes into the handler's own database, so a handler that is not a database
    // object gets none. MakeHandlers calls this when it has made the handler.
    IDataBase* db = ::GetDataBase(this);
    if (!db) return;
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kNewScrapItemCmdBoss));
    InterfacePtr<INewScrapItemCmdData> data(cmd, UseDefaultIID());
    if (!cmd || !data) return;
    data->Set(db, kScrapRootItemBoss, {PMPoint(0, 0), PMPoint(0, 0)});
    if (CmdUtils::ProcessCommand(cmd) != kSuccess) return;
    InterfacePtr<IPageItemScrapData> scrap(this, UseDefaultIID());
    const UIDList* items = cmd->GetItemList();
    // Reached after a successful command; on the earlier returns the root node stays unset.
    if (scrap && items && items->Length() > 0) scrap->SetRootNode(items->GetRef(0));
}

void CDataExchangeHandlerFor::Clear() {
    InterfacePtr<IPageItemScrapData> scrap(this, UseDefaultIID());
    if (scrap) scrap->Clear();
    InterfacePtr<IPageItemLayerData> layers(this, UseDefaultIID());
    if (layers) layers->Clear();
}

bool16 CDataExchangeHandlerFor::IsEmpty() const {
    InterfacePtr<IPageItemScrapData> scrap(this, UseDefaultIID());
    // A handler without a scrap store counts as empty.
    return !scrap || scrap->IsEmpty();
}

// The defaults from here on suit a flavour used inside the host: the handler takes its own
// flavour, converts no other and offers none to the outside. A handler that does more overrides
// them.
bool16 CDataExchangeHandlerFor::CanInternalizeData(PMFlavor flavor) const { return flavor == GetFlavor(); }
bool16 CDataExchangeHandlerFor::CanConvertExternalFlavor(PMFlavor) const { return kFalse; }
void CDataExchangeHandlerFor::AddInternalizeableFlavorsToList(std::vector<PMFlavor>* list) const {
    if (list) list->push_back(GetFlavor());
}
void CDataExchangeHandlerFor::AddExternalizeableFlavorsToList(std::vector<PMFlavor>*) const {}
ErrorCode CDataExchangeHandlerFor::ExternalizePromises(IDragDropController*) { return kSuccess; }
ErrorCode CDataExchangeHandlerFor::Externalize(PMFlavor) { return kFailure; }
ErrorCode CDataExchangeHandlerFor::Internalize(PMFlavor flavor) {
    return CanInternalizeData(flavor) ? kSuccess : kFailure;
}
// The controller and the external flavour are ignored, so a handler that says it can convert an
// external flavour also needs its own version of this method.
ErrorCode CDataExchangeHandlerFor::Internalize(IDragDropController*, PMFlavor, PMFlavor internal) {
    return Internalize(internal);
}

// Gives the keys last set through SetModifierKeys, not those held on a keyboard.
uint32 GetKBSCModifierKeys() { return State().modifiers; }

namespace HostDragDrop {

IDragDropController* QueryController() {
    DragDropController* c = Controller();
    // Controller returns a borrowed pointer, so the caller's reference is added here.
    if (c) c->AddRef();
    return c;
}

void SetModifierKeys(uint32 keys) { State().modifiers = keys; }

UIResult Drag(const DragEnd& from, const DragEnd& to, uint32 modifiers) {
    DragDropController* controller = Controller();
    if (!controller) return NotFound("the host is not running");
    UIResult found;
    // Both ends are found before the drag starts.
    IControlView* sourceWidget = nil;
    if (from.kind == DragEnd::kTree) {
        // When no widget comes back, found is what the caller of Drag receives.
        sourceWidget = HostTreeViews::FindNodeWidget("drag", from.tree, from.node, &found);
        if (!sourceWidget) return found;
    } else if (from.kind == DragEnd::kThumbnail) {
        sourceWidget = FindThumbnail(PMString(from.media));
        if (!sourceWidget) return NotFound("no thumbnail " + from.media + " in a shown panel");
    } else if (!HostLayoutGeometry::GetFrontLayout()) {
        return Refused("there is no layout window to drag from");
    } else if (HostLayout::GetSelectedItems().Length() == 0) {
        return Refused("nothing is selected in the layout");
    }
    IControlView* targetWidget = nil;
    if (to.kind == DragEnd::kTree) {
        targetWidget = HostTreeViews::FindNodeWidget("drop", to.tree, to.node, &found);
        if (!targetWidget) return found;
    } else if (to.kind == DragEnd::kThumbnail) {
        return Refused("a thumbnail takes no drop");
    } else if (!HostLayoutGeometry::GetFrontLayout()) {
        return Refused("there is no layout window to drop onto");
    }

    // The drop is an event of its own: it starts with no error. The cursor
    // that targets and helpers show while the drag passes comes back to
    // the one before the drag when it ends.
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    const CursorKind cursorBefore = HostCursors::GetCursor();
    // Has to come before the source is asked, as it empties the page-item scrap that
    // AddLayoutContent fills. The modifier keys are set by then too, so source and target can read
    // them.
    controller->Reset();
    SetModifierKeys(modifiers);
    UIEvent event("drag");
    event.AddText("from", Describe(from, false)).AddText("to", Describe(to, true)).AddNumber("modifiers", modifiers);

    // The source.
    InterfacePtr<IDragDropSource> source(sourceWidget, UseDefaultIID());
    bool16 started = kFalse;
    if (from.kind == DragEnd::kLayout) {
        started = AddLayoutContent(controller);
    } else if (source) {
        event.AddText("source", ImplementationOf(source, IID_IDRAGDROPSOURCE));
        IEvent e(IEvent::kMouseDrag, PMPoint(40, 8), modifiers);
        // The source may decline in WillDrag, and then it is not asked for content.
        started = source->WillDrag(&e) && source->DoAddDragContent(controller);
    }
    event.AddFlag("started", started != kFalse);
    if (!started) {
        if (!source && from.kind != DragEnd::kLayout) event.AddText("why", "the widget is no drag source");
        HostUIEvents::Report(event);
        // The request was carried out, so the result is Done; the started flag in the event tells
        // that no drag came of it.
        return UIResult::Done();
    }
    std::vector<std::string> flavors;
    // Flattened over the items: a flavour promised by two items is listed twice.
    for (const auto& item : controller->GetDragItems())
        for (const auto& f : item) flavors.push_back(FlavorText(f.first));
    event.AddTexts("flavors", flavors);

    // The target.
    CmdUtils::ClearEndedSequences();
    DataObjectIterator it(&controller->GetDragItems());
    std::vector<UIEvent> asked;
    std::string handler;
    ErrorCode result = kSuccess;
    bool processed = false;
    if (to.kind == DragEnd::kTree) {
        InterfacePtr<IDragDropTarget> target(targetWidget, UseDefaultIID());
        if (target) {
            const bool accepted = target->CouldAcceptTypes(&it, source, controller).CanAccept();
            asked.push_back(UIEvent()
                                .AddText("target", ImplementationOf(target, IID_IDRAGDROPTARGET))
                                .AddFlag("accepted", accepted));
            if (accepted) {
                // Entering and highlighting come after acceptance and before the drop, and a
                // target that refuses sees neither.
                target->DoDragEnter();
                const DragDrop::HiliteRegion region = target->DoMakeDropHiliteRegion();
                event.AddFlag("highlight", region.present != kFalse);
                // A drop on a tree has no point of its own, as the node's widget is itself the
                // target.
                controller->SetLocation(PMPoint());
                result = target->ProcessDragDropCommand(controller, DragDrop::kDropCommand);
                handler = ImplementationOf(target, IID_IDRAGDROPTARGET);
                processed = true;
            }
        }
    } else {
        ILayoutControlData* view = HostLayoutGeometry::GetFrontLayout();
        InterfacePtr<IControlView> layoutView(view, UseDefaultIID());
        // Set before the helpers are asked, so they can know the layout view by this ID.
        if (layoutView) layoutView->SetWidgetID(WidgetID(kLayoutWidgetID));
        InterfacePtr<IDragDropTarget> target(view, UseDefaultIID());
        controller->SetLocation(to.point);
        // The helpers are walked here rather than through LayoutDropTarget, so that each answer
        // goes into the event. The walk ends at the first to accept: if the second of three does,
        // asked holds two records.
        for (const InterfacePtr<IDragDropTargetFlavorHelper>& helper : LayoutDropTarget::QueryHelpers()) {
            const bool accepted = helper->CouldAcceptTypes(target, &it, source, controller).CanAccept();
            asked.push_back(UIEvent()
                                .AddText("helper", ImplementationOf(helper, IID_IDRAGDROPTARGETFLAVORHELPER))
                                .AddFlag("accepted", accepted));
            if (!accepted) continue;
            result = helper->ProcessDragDropCommand(target, controller, DragDrop::kDropCommand);
            handler = ImplementationOf(helper, IID_IDRAGDROPTARGETFLAVORHELPER);
            processed = true;
            break;
        }
    }
    event.AddRecords("asked", asked);
    event.AddFlag("accepted", processed);
    // Handler and result appear just when a drop was processed, so a refused drag is not mistaken
    // for one that succeeded with result 0.
    if (processed) event.AddText("handler", handler).AddNumber("result", result);
    std::vector<UIEvent> sequences;
    for (const CmdUtils::SequenceRecord& s : CmdUtils::GetEndedSequences())
        sequences.push_back(
            UIEvent().AddText("name", s.name).AddNumber("error", s.error).AddFlag("undone", s.undone != kFalse));
    event.AddRecords("sequences", sequences);
    // Set to kSuccess before the drag, so another value here was raised while it ran. It is
    // reported beside the result because a handler may return success and still leave an error
    // set.
    event.AddNumber("error", ErrorUtils::PMGetGlobalErrorCode());
    HostUIEvents::Report(event);
    SetModifierKeys(0);
    HostCursors::SetCursor(cursorBefore);
    return UIResult::Done();
}

}  // namespace HostDragDrop
