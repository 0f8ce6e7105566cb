// The layout side: the active context, the front layout view, the
// selections of the documents and the toolbox.
#include "LayoutContext.h"

#include <algorithm>
#include <map>
#include <unordered_set>

#include "Appearance.h"
#include "HostRegistration.h"
#include "HostUI.h"
#include "ICommand.h"
#include "ISession.h"
#include "ISubject.h"
#include "PageItems.h"
#include "ScriptLabels.h"
#include "Spreads.h"
#include "TextModel.h"
#include "UIEvents.h"
#include "UIIDs.h"
#include "WidgetData.h"
#include "Layers.h"

namespace {

// ---------------------------------------------------------------- the state of a session

struct DocSelection {
    // Items and a text selection exclude each other: SelectItems clears the story, and
    // SetTextSelection empties the items. The list may still name items deleted since, so readers
    // pass it through LiveItems.
    UIDList items;  // page items in the order selected
    UIDRef story;   // the text selection's story; gNull when none
    int32 start = 0;
    int32 length = 0;
};

// What the classes below share. The objects made from them hold little or nothing of their own and
// look here on each call. Each of the four boss pointers owns one reference, filled by SessionBoss
// and given back by ReleaseLayoutState.
struct LayoutState {
    std::map<UIDRef, DocSelection> selections;  // by document
    // Compared with the current front document in NotifyContextChanges, so that a change of front
    // is broadcast once.
    UIDRef notifiedFront;                       // the front document last broadcast
    uint32 activeTool = kPointerToolType;
    IPMUnknown* context = nil;            // kActiveContextBoss
    IPMUnknown* view = nil;               // kLayoutViewBoss
    IPMUnknown* abstractSelection = nil;  // kAbstractSelectionBoss
    IPMUnknown* layoutSelection = nil;    // kLayoutSelectionBoss
};

// The static is built on the first call, so its use doesn't depend on the order in which source
// files are initialized.
LayoutState& State() {
    static LayoutState state;
    return state;
}

bool16 Running() { return GetExecutionContextSession() != nil; }

// The boss of the class, made once per session.
IPMUnknown* SessionBoss(IPMUnknown*& slot, ClassID cls) {
    // Without a session nothing is made and the slot stays nil, so callers have to test the
    // result. The pointer returned is borrowed: the slot keeps the reference.
    if (!slot && Running()) slot = ObjectModel::Get().CreateInstance(cls);
    return slot;
}

UIDRef FrontDocument() { return HostDocuments::GetFrontDocument(); }

// A front document without a layout window doesn't count: selections and the layout view need
// both.
bool16 HasFrontLayout() {
    const UIDRef doc = FrontDocument();
    return doc != UIDRef::gNull && HostDocuments::HasLayoutWindow(doc);
}

// The selection of the front document; nil without a front layout view.
DocSelection* FrontSelection() {
    if (!HasFrontLayout()) return nil;
    // The lookup makes an empty entry for a document seen for the first time. The pointer stays
    // valid while other entries come and go, but not once NotifyContextChanges drops this
    // document; SelectItems and DeselectAll therefore notify first and fetch the pointer
    // afterwards.
    return &State().selections[FrontDocument()];
}

// The items that are still page items of the document.
UIDList LiveItems(const UIDList& items) {
    // The new list takes over the database of the old one, since a bare UID means nothing without
    // it. The order of the items is kept.
    UIDList live(items.GetDataBase());
    for (int32 i = 0; i < items.Length(); ++i)
        if (HostPageItems::IsPageItem(items.GetRef(i))) live.Append(items[i]);
    return live;
}

// A list of distinct UIDs being made, asked whether it holds a UID: a walk
// while it is short, a set once it is long, so that a selection of many
// items costs per item what one of few does.
class DistinctUIDs {
public:
    explicit DistinctUIDs(UIDList& list) : fList(list) {}
    // An empty set means the list is still short and is searched itself. Once the set is filled it
    // alone is asked, so from then on UIDs must enter the list through Add.
    bool Has(UID uid) const { return fSet.empty() ? fList.Contains(uid) : fSet.count(uid.Get()) > 0; }
    void Add(UID uid) {
        // Add doesn't look for duplicates; callers ask Has first. The item that makes the list
        // longer than kShort, the 17th, copies the whole list into the set, and later items go
        // into both.
        fList.Append(uid);
        if (!fSet.empty())
            fSet.insert(uid.Get());
        else if (fList.Length() > kShort)
            for (int32 i = 0; i < fList.Length(); ++i) fSet.insert(fList[i].Get());
    }

private:
    static constexpr int32 kShort = 16;
    UIDList& fList;
    std::unordered_set<uint32> fSet;
};

std::string UIDText(UID uid) { return std::to_string(uid.Get()); }

UIEvent DescribeItem(const UIDRef& item) {
    UIEvent e;
    e.AddNumber("uid", item.GetUID().Get());
    e.AddText("kind", HostPageItems::GetKindName(item));
    std::vector<std::string> labels;
    for (const PMString& key : HostLabels::GetLabelKeys(item))
        labels.push_back(key.GetUTF8String() + "=" + HostLabels::GetLabel(item, key).GetUTF8String());
    // Sorted so that the same labels give the same text whatever order the keys come in.
    std::sort(labels.begin(), labels.end());
    e.AddTexts("labels", labels);
    return e;
}

// Called after the selection was stored, so that whoever hears of it and asks back finds the new
// state. The event goes out for any document, the message to observers just for the front one.
void ReportSelection(const UIDRef& document, const DocSelection& sel) {
    UIEvent e("selection");
    e.AddText("document", HostDocuments::GetName(document));
    std::vector<std::string> items;
    for (int32 i = 0; i < sel.items.Length(); ++i) items.push_back(UIDText(sel.items[i]));
    e.AddTexts("items", items);
    // The three text fields are left out altogether when no text is selected.
    if (sel.story != UIDRef::gNull) {
        e.AddNumber("story", sel.story.GetUID().Get());
        e.AddNumber("start", sel.start);
        e.AddNumber("length", sel.length);
    }
    HostUIEvents::Report(e);
    // Observers of the active selection hear of every change of the front
    // document's selection.
    if (document != FrontDocument() || !State().context) return;
    InterfacePtr<ISubject> subject(State().context, UseDefaultIID());
    if (subject) subject->Change(kLayoutSelectionChangedMessage, IID_ISELECTIONMANAGER, nil);
}

// ---------------------------------------------------------------- the front layout view

class LayoutControlData : public CPMUnknown<ILayoutControlData> {
public:
    explicit LayoutControlData(IPMUnknown* boss) : CPMUnknown<ILayoutControlData>(boss) {}
    UIDRef GetDocument() const override { return HasFrontLayout() ? FrontDocument() : UIDRef::gNull; }
    UID GetPage() const override {
        const UIDRef doc = GetDocument();
        return doc == UIDRef::gNull ? kInvalidUID : HostPages::GetCurrentPage(doc);
    }
    UIDRef GetPageRef() const override {
        const UID page = GetPage();
        return page.IsValid() ? UIDRef(GetDocument().GetDataBase(), page) : UIDRef::gNull;
    }
    UID GetSpread() const override {
        const UIDRef page = GetPageRef();
        // The spread is the one holding the current page, so it follows when the page changes.
        return page == UIDRef::gNull ? kInvalidUID : HostSpreads::GetSpreadOf(page);
    }
    UIDRef GetSpreadRef() const override {
        const UID spread = GetSpread();
        return spread.IsValid() ? UIDRef(GetDocument().GetDataBase(), spread) : UIDRef::gNull;
    }
    UID GetActiveLayer() const override {
        const UIDRef doc = GetDocument();
        return doc == UIDRef::gNull ? kInvalidUID : HostLayers::GetActiveLayer(doc);
    }
};

class ActiveContext : public CPMUnknown<IActiveContext> {
public:
    explicit ActiveContext(IPMUnknown* boss) : CPMUnknown<IActiveContext>(boss) {}
    // Unlike the view and the selection, the document is given even when it has no layout window.
    UIDRef GetContextDocument() const override { return FrontDocument(); }
    ILayoutControlData* GetContextView() const override {
        if (!HasFrontLayout()) return nil;
        IPMUnknown* view = SessionBoss(State().view, kLayoutViewBoss);
        if (!view) return nil;
        InterfacePtr<ILayoutControlData> data(view, UseDefaultIID());
        // The InterfacePtr drops its own reference on return; the pointer remains good because the
        // session's state holds the view's boss. Callers must not release it.
        return data.get();
    }
    ISelectionManager* GetContextSelection() const override;
};

// ---------------------------------------------------------------- selections

class SelectionManager : public CPMUnknown<ISelectionManager> {
public:
    explicit SelectionManager(IPMUnknown* boss) : CPMUnknown<ISelectionManager>(boss) {}
    // Goes through HostLayout, so that clearing by this interface is reported like any other
    // change.
    void DeselectAll() override { HostLayout::DeselectAll(); }
    bool16 SelectionExists() const override {
        const DocSelection* sel = FrontSelection();
        return sel && (!LiveItems(sel->items).IsEmpty() || sel->story != UIDRef::gNull);
    }
};

class LayoutSelectionSuite : public CPMUnknown<ILayoutSelectionSuite> {
public:
    explicit LayoutSelectionSuite(IPMUnknown* boss) : CPMUnknown<ILayoutSelectionSuite>(boss) {}
    // The scroll argument has no name and no effect; items and action go to
    // HostLayout::SelectItems, which holds the rules.
    ErrorCode SelectPageItems(const UIDList& items, SelectionAction action, SelectionScroll) override {
        return HostLayout::SelectItems(items, action);
    }
    void DeselectAllPageItems() override { HostLayout::DeselectAll(); }
};

class TextSelectionSuite : public CPMUnknown<ITextSelectionSuite> {
public:
    explicit TextSelectionSuite(IPMUnknown* boss) : CPMUnknown<ITextSelectionSuite>(boss) {}
    ErrorCode SetTextSelection(const UIDRef& story, int32 start, int32 length) override {
        DocSelection* sel = FrontSelection();
        // The story has to belong to the front document, as the selection is stored under that
        // document.
        if (!sel || !HostText::IsStory(story) || HostDocuments::GetDocumentOf(story) != FrontDocument())
            return kFailure;
        const int32 storyLength = HostText::GetLength(story);
        // The start must lie on a character of the story, while a length of 0 is allowed. In a
        // story of 10, start 9 with length 1 passes and start 10 fails; a story of length 0
        // refuses every start.
        if (start < 0 || length < 0 || start > storyLength - 1 || start + length > storyLength) return kFailure;
        // Selecting text drops the selected items, leaving an empty list tied to the document's
        // database.
        sel->items = UIDList(FrontDocument().GetDataBase());
        sel->story = story;
        sel->start = start;
        sel->length = length;
        ReportSelection(FrontDocument(), *sel);
        return kSuccess;
    }
    bool16 GetTextSelection(UIDRef* story, int32* start, int32* length) const override {
        const DocSelection* sel = FrontSelection();
        // The story may have been deleted since it was selected, so it is tested again before use.
        if (!sel || sel->story == UIDRef::gNull || !HostText::IsStory(sel->story)) return kFalse;
        // Each out pointer may be nil if the caller doesn't want that value. On failure none of
        // them is written.
        if (story) *story = sel->story;
        if (start) *start = sel->start;
        if (length) *length = sel->length;
        return kTrue;
    }
};

class LayoutTarget : public CPMUnknown<ILayoutTarget> {
public:
    explicit LayoutTarget(IPMUnknown* boss) : CPMUnknown<ILayoutTarget>(boss) {}
    // Returns the live selected items in the order selected, without regard to the standoff
    // argument.
    UIDList GetUIDList(StandoffStrip, LockedParentStrip lockedParents) const override {
        const DocSelection* sel = FrontSelection();
        if (!sel) return UIDList();
        UIDList live = LiveItems(sel->items);
        if (lockedParents == kStripIfParentLocked) {
            UIDList kept(live.GetDataBase());
            for (int32 i = 0; i < live.Length(); ++i) {
                const UIDRef parent(live.GetDataBase(), HostPageItems::GetParent(live.GetRef(i)));
                // Looks at the direct parent alone: an item is left out if that parent is a locked
                // group. An item in an unlocked group stays, even if that group sits in a locked
                // one.
                if (!(HostPageItems::IsGroup(parent) && HostAppearance::IsLocked(parent))) kept.Append(live[i]);
            }
            return kept;
        }
        return live;
    }
};

class IntegratorTarget : public CPMUnknown<IIntegratorTarget> {
public:
    explicit IntegratorTarget(IPMUnknown* boss) : CPMUnknown<IIntegratorTarget>(boss) {}
    std::vector<IPMUnknown*> QueryConcreteSuites(const PMIID& iid) const override {
        // At most one suite comes back, as there is one concrete selection, the layout's. Each
        // pointer holds a reference that the caller must release.
        std::vector<IPMUnknown*> suites;
        if (!HasFrontLayout()) return suites;
        IPMUnknown* layout = SessionBoss(State().layoutSelection, kLayoutSelectionBoss);
        if (IPMUnknown* suite = layout ? layout->QueryInterface(iid) : nil) suites.push_back(suite);
        return suites;
    }
};

// Returns a borrowed pointer, kept alive by the session's abstract selection boss; nil without a
// front layout.
ISelectionManager* ActiveSelection() {
    if (!HasFrontLayout()) return nil;
    IPMUnknown* boss = SessionBoss(State().abstractSelection, kAbstractSelectionBoss);
    if (!boss) return nil;
    InterfacePtr<ISelectionManager> manager(boss, UseDefaultIID());
    return manager.get();
}

// Defined down here because ActiveSelection needs SelectionManager's side of the file, which comes
// after ActiveContext.
ISelectionManager* ActiveContext::GetContextSelection() const { return ActiveSelection(); }

class SelectionUtils : public CPMUnknown<ISelectionUtils> {
public:
    explicit SelectionUtils(IPMUnknown* boss) : CPMUnknown<ISelectionUtils>(boss) {}
    ISelectionManager* GetActiveSelection() const override {
        // Pending news of a changed front document goes out first, so that observers hear of the
        // switch before the caller works with the new selection.
        HostLayout::NotifyContextChanges();
        return ActiveSelection();
    }
    IPMUnknown* QueryActiveSelectionSuite(const PMIID& iid) const override {
        ISelectionManager* manager = GetActiveSelection();
        // Finds the suites that share the abstract selection's boss, such as the layout and text
        // selection suites. ILayoutTarget sits on another boss and is reached through
        // IIntegratorTarget.
        return manager ? manager->QueryInterface(iid) : nil;
    }
};

// ---------------------------------------------------------------- the toolbox

const uint32 kTools[] = {kPointerToolType, kDirectSelectToolType, kTextToolType, kHandToolType};

const char* ToolName(uint32 tool) {
    switch (tool) {
        case kPointerToolType:
            return "pointer";
        case kDirectSelectToolType:
            return "direct-select";
        case kTextToolType:
            return "text";
        case kHandToolType:
            return "hand";
    }
    return "";
}

class ToolBoxUtils : public CPMUnknown<IToolBoxUtils> {
public:
    explicit ToolBoxUtils(IPMUnknown* boss) : CPMUnknown<IToolBoxUtils>(boss) {}
    bool16 HasTool(uint32 toolType) const override {
        return std::find(std::begin(kTools), std::end(kTools), toolType) != std::end(kTools);
    }
    ErrorCode SetActiveTool(uint32 toolType) override {
        if (!HasTool(toolType)) return kFailure;
        // Choosing the tool already active succeeds without an event, so listeners hear of real
        // changes only.
        if (State().activeTool == toolType) return kSuccess;
        State().activeTool = toolType;
        HostUIEvents::Report(UIEvent("tool").AddText("tool", std::string(ToolName(toolType))));
        return kSuccess;
    }
    uint32 GetActiveTool() const override { return State().activeTool; }
};

// ---------------------------------------------------------------- the page command

class UIDData : public CPMUnknown<IUIDData> {
public:
    explicit UIDData(IPMUnknown* boss) : CPMUnknown<IUIDData>(boss) {}
    void Set(const UIDRef& ref) override { fRef = ref; }
    UIDRef GetRef() const override { return fRef; }

private:
    UIDRef fRef;
};

class LayoutCmdData : public CPMUnknown<ILayoutCmdData> {
public:
    explicit LayoutCmdData(IPMUnknown* boss) : CPMUnknown<ILayoutCmdData>(boss) {}
    void Set(const UIDRef& document, ILayoutControlData* view) override {
        fDocument = document;
        // The view is kept without a reference, so it has to outlive the command. ShowPage passes
        // the session's view, which does.
        fView = view;
    }
    UIDRef GetDocument() const override { return fDocument; }
    ILayoutControlData* GetLayoutControlData() const override { return fView; }

private:
    UIDRef fDocument;
    ILayoutControlData* fView = nil;
};

// Makes the page of IUIDData current in the layout view of ILayoutCmdData
// (the item list names its spread).
class SetLayoutPageCmd : public Command {
public:
    explicit SetLayoutPageCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override {
        InterfacePtr<IUIDData> page(this, UseDefaultIID());
        InterfacePtr<ILayoutCmdData> layout(this, UseDefaultIID());
        const UIDRef pageRef = page ? page->GetRef() : UIDRef::gNull;
        const UIDRef doc = layout ? layout->GetDocument() : UIDRef::gNull;
        // The page must be a page of the given document and no master page. The nil tests come
        // first because the later ones rely on them. A refusal is passed on through the global
        // error code, as Do returns nothing, and the current page stays as it was.
        if (!layout || !layout->GetLayoutControlData() || !HostPages::IsPage(pageRef) ||
            HostPages::IsMasterPage(pageRef) || HostDocuments::GetDocumentOf(pageRef) != doc) {
            ErrorUtils::PMSetGlobalErrorCode(kFailure);
            return;
        }
        HostPages::SetCurrentPage(pageRef);
    }
    PMString CreateName() override { return PMString("Set Layout Page"); }
};

// ---------------------------------------------------------------- registration

void ReleaseLayoutState() {
    // Gives back the four bosses and returns the rest to its starting values. With the slots nil
    // again, SessionBoss makes new bosses in the next session instead of handing out released
    // ones.
    LayoutState& s = State();
    for (IPMUnknown** boss : {&s.context, &s.view, &s.abstractSelection, &s.layoutSelection}) {
        if (*boss) (*boss)->Release();
        *boss = nil;
    }
    s.selections.clear();
    s.notifiedFront = UIDRef::gNull;
    s.activeTool = kPointerToolType;
}

// The active context the user interface hands actions and dialog
// controllers (not AddRef'd: the session keeps it).
IActiveContext* ContextForUI() {
    IPMUnknown* boss = SessionBoss(State().context, kActiveContextBoss);
    if (!boss) return nil;
    InterfacePtr<IActiveContext> context(boss, UseDefaultIID());
    return context.get();
}

void RegisterLayoutContext() {
    static bool hooked = false;
    // The static flag keeps the quit hook single when registration runs more than once; everything
    // below it is done anew each time.
    if (!hooked) HostModuleRegistrar::AddQuitHook(&ReleaseLayoutState);
    hooked = true;
    // Starts from a clean state, so that nothing from an earlier registration carries over.
    ReleaseLayoutState();
    HostUI::SetActiveContextSource(&ContextForUI);

    ObjectModel& om = ObjectModel::Get();
    RegisterHostImpl<ActiveContext>(kActiveContextImpl);
    RegisterHostImpl<LayoutControlData>(kLayoutControlDataImpl);
    RegisterHostImpl<SelectionManager>(kSelectionManagerImpl);
    RegisterHostImpl<IntegratorTarget>(kIntegratorTargetImpl);
    RegisterHostImpl<LayoutSelectionSuite>(kLayoutSelectionSuiteImpl);
    RegisterHostImpl<TextSelectionSuite>(kTextSelectionSuiteImpl);
    RegisterHostImpl<LayoutTarget>(kLayoutTargetImpl);
    RegisterHostImpl<SelectionUtils>(kSelectionUtilsImpl);
    RegisterHostImpl<ToolBoxUtils>(kToolBoxUtilsImpl);
    RegisterHostImpl<UIDData>(kUIDDataImpl);
    RegisterHostImpl<LayoutCmdData>(kLayoutCmdDataImpl);
    RegisterHostImpl<SetLayoutPageCmd>(kSetLayoutPageCmdImpl);

    // Each row lists the interfaces of one boss and their implementations. Interfaces in the same
    // row can be queried from one another, which SetLayoutPageCmd relies on to find its page and
    // layout data.
    const struct {
        ClassID cls;
        const char* name;
        std::vector<std::pair<PMIID, ImplementationID>> interfaces;
    } classes[] = {
        {kActiveContextBoss,
         "kActiveContextBoss",
         {{IID_IACTIVECONTEXT, kActiveContextImpl}, {IID_ISUBJECT, kSubjectImpl}}},
        {kLayoutViewBoss, "kLayoutViewBoss", {{IID_ILAYOUTCONTROLDATA, kLayoutControlDataImpl}}},
        {kAbstractSelectionBoss,
         "kAbstractSelectionBoss",
         {{IID_ISELECTIONMANAGER, kSelectionManagerImpl},
          {IID_ILAYOUTSELECTIONSUITE, kLayoutSelectionSuiteImpl},
          {IID_ITEXTSELECTIONSUITE, kTextSelectionSuiteImpl},
          {IID_IINTEGRATORTARGET, kIntegratorTargetImpl}}},
        {kLayoutSelectionBoss, "kLayoutSelectionBoss", {{IID_ILAYOUTTARGET, kLayoutTargetImpl}}},
        {kSetLayoutPageCmdBoss,
         "kSetLayoutPageCmdBoss",
         {{IID_ICOMMAND, kSetLayoutPageCmdImpl},
          {IID_IUIDDATA, kUIDDataImpl},
          {IID_IBOOLDATA, kBoolDataImpl},
          {IID_ILAYOUTCMDDATA, kLayoutCmdDataImpl}}},
    };
    for (const auto& c : classes) {
        om.DeclareClass(BossClassDecl{c.cls, kInvalidClass, PMString(c.name), kHostPluginID, c.interfaces});
        // The class is also made known by name, with the number of its ID.
        om.DefineName(c.name, c.cls.Get());
    }
    om.DefineName("IID_IACTIVESELECTIONOBSERVER", IID_IACTIVESELECTIONOBSERVER.Get());
    // The utilities boss is declared elsewhere, so the two interfaces are added to it rather than
    // listed in the table.
    om.AddIn(kUtilsBoss, kHostPluginID,
             {{IID_ISELECTIONUTILS, kSelectionUtilsImpl}, {IID_ITOOLBOXUTILS, kToolBoxUtilsImpl}});
}

const HostModuleRegistrar gRegistrar(&RegisterLayoutContext);

// The page items of the object (a spread layer, a group) and inside its
// groups, back to front.
void CollectItems(const UIDRef& object, UIDList& out) {
    const int32 n = HostPageItems::CountChildren(object);
    for (int32 i = 0; i < n; ++i) {
        const UIDRef child(object.GetDataBase(), HostPageItems::GetNthChild(object, i));
        // A child that is no page item is skipped together with whatever it holds.
        if (!HostPageItems::IsPageItem(child)) continue;
        // A group goes in before its members: a group 3 holding 4 and 5 gives 3, 4, 5.
        out.Append(child.GetUID());
        if (HostPageItems::IsGroup(child)) CollectItems(child, out);
    }
}

}  // namespace

namespace HostLayout {

IActiveContext* QueryActiveContext() {
    IPMUnknown* boss = SessionBoss(State().context, kActiveContextBoss);
    // QueryInterface adds a reference that passes to the caller, as the Query in the name says;
    // ContextForUI returns the same object without one.
    return boss ? static_cast<IActiveContext*>(boss->QueryInterface(IID_IACTIVECONTEXT)) : nil;
}

void NotifyContextChanges() {
    if (!Running()) return;
    LayoutState& s = State();
    // Forgets the selections of documents that are gone. The erase returns the next entry, as the
    // iterator to the erased one can't be advanced.
    for (auto it = s.selections.begin(); it != s.selections.end();)
        it = HostDocuments::IsDocument(it->first) ? std::next(it) : s.selections.erase(it);
    const UIDRef front = FrontDocument();
    if (front == s.notifiedFront) return;
    // Stored before the broadcast: an observer that calls back into this function then finds the
    // front unchanged and returns at once, instead of starting the broadcast again.
    s.notifiedFront = front;
    IPMUnknown* boss = SessionBoss(s.context, kActiveContextBoss);
    InterfacePtr<ISubject> subject(boss, UseDefaultIID());
    // Lives on the stack until this call ends, so observers may read it during the message but
    // must not keep its address.
    ActiveContextChange change{IID_IDOCUMENT};
    if (subject) subject->Change(kActiveDocumentChangedMessage, IID_IACTIVECONTEXT, &change);
}

UIDRef NewDocument() {
    const UIDRef doc = HostDocuments::NewDocument();
    // The window is what makes the document count in HasFrontLayout; without it nothing could be
    // selected in it.
    if (doc != UIDRef::gNull) HostDocuments::OpenLayoutWindow(doc);
    return doc;
}

UIDRef OpenDocument(const IDFile& file, ErrorCode* error) {
    const UIDRef doc = HostDocuments::OpenDocument(file, error);
    // No window is opened when opening failed; the reason is left in the caller's error argument.
    if (doc != UIDRef::gNull) HostDocuments::OpenLayoutWindow(doc);
    return doc;
}

// Changes the page through a command rather than directly, so the outcome is the command's error
// code. Without a front layout view it fails before a command is made.
ErrorCode ShowPage(const UIDRef& page) {
    InterfacePtr<IActiveContext> context(QueryActiveContext());
    ILayoutControlData* view = context ? context->GetContextView() : nil;
    if (!view) return kFailure;
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kSetLayoutPageCmdBoss));
    if (!cmd) return kFailure;
    InterfacePtr<IUIDData> pageData(cmd, UseDefaultIID());
    InterfacePtr<IBoolData> flag(cmd, UseDefaultIID());
    InterfacePtr<ILayoutCmdData> layoutData(cmd, UseDefaultIID());
    if (!pageData || !layoutData) return kFailure;
    pageData->Set(page);
    if (flag) flag->Set(kFalse);
    // The document is read from the view now and stored beside it, so the command checks the page
    // against the document that was in front when it was made.
    layoutData->Set(view->GetDocument(), view);
    // A reference that is no page gets an invalid spread here; the command's own test then refuses
    // it.
    const UID spread = HostPages::IsPage(page) ? HostSpreads::GetSpreadOf(page) : kInvalidUID;
    cmd->SetItemList(UIDList(UIDRef(page.GetDataBase(), spread)));
    return CmdUtils::ProcessCommand(cmd);
}

ErrorCode ShowPage(int32 pageIndex) {
    const UIDRef doc = FrontDocument();
    // The index counts from 0 over the front document's pages, so with 3 pages 0 to 2 are valid.
    if (doc == UIDRef::gNull || pageIndex < 0 || pageIndex >= HostPages::CountPages(doc)) return kFailure;
    return ShowPage(UIDRef(doc.GetDataBase(), HostPages::GetNthPage(doc, pageIndex)));
}

UIDList FindItemsByLabels(const std::vector<std::pair<PMString, PMString>>& labels) {
    const UIDRef doc = FrontDocument();
    if (doc == UIDRef::gNull) return UIDList();
    // First gathers every item of all pages, those inside groups too, then filters. The result
    // therefore follows page order, with a group ahead of its members.
    UIDList all(doc.GetDataBase());
    for (int32 p = 0; p < HostPages::CountPages(doc); ++p) {
        const UIDList top = HostPages::GetItemsOnPage(UIDRef(doc.GetDataBase(), HostPages::GetNthPage(doc, p)));
        for (int32 i = 0; i < top.Length(); ++i) {
            all.Append(top[i]);
            if (HostPageItems::IsGroup(top.GetRef(i))) CollectItems(top.GetRef(i), all);
        }
    }
    UIDList found(doc.GetDataBase());
    for (int32 i = 0; i < all.Length(); ++i) {
        const UIDRef item = all.GetRef(i);
        // Every pair has to match. With no pairs at all the test holds for each item, and the
        // whole list comes back.
        const bool match = std::all_of(labels.begin(), labels.end(), [&](const auto& kv) {
            if (kv.first == PMString(HostLayout::kPlainLabelKey)) return HostLabels::GetPlainLabel(item) == kv.second;
            // HasLabel is asked as well, so that an item lacking the key doesn't pass for one
            // whose label is empty.
            return HostLabels::HasLabel(item, kv.first) && HostLabels::GetLabel(item, kv.first) == kv.second;
        });
        // The Contains test lists an item once even if it was gathered more than once.
        if (match && !found.Contains(all[i])) found.Append(all[i]);
    }
    return found;
}

UIDList GetSelectedItems() {
    const DocSelection* sel = FrontSelection();
    return sel ? LiveItems(sel->items) : UIDList();
}

// Builds the new selection aside and stores it at the end, so a failure leaves the old one
// untouched. With 5 and 7 selected and 7 and 9 given, replacing gives 7, 9, removing gives 5, and
// any other action adds, giving 5, 7, 9.
ErrorCode SelectItems(const UIDList& items, SelectionAction action) {
    NotifyContextChanges();
    DocSelection* sel = FrontSelection();
    if (!sel) return kFailure;
    IDataBase* db = FrontDocument().GetDataBase();
    UIDList chosen(db);
    DistinctUIDs inChosen(chosen);
    // UIDs of another database could by chance equal ones of this document, so such a list
    // contributes nothing.
    if (items.GetDataBase() == db)
        for (int32 i = 0; i < items.Length(); ++i)
            if (!inChosen.Has(items[i]) && HostPageItems::IsPageItem(items.GetRef(i))) inChosen.Add(items[i]);
    // Fails if items were named but none is usable; if some are, the others are dropped silently.
    // An empty list is a valid request, and replacing with it clears the selection.
    if (chosen.IsEmpty() && !items.IsEmpty()) return kFailure;
    UIDList kept = action == kReplaceSelection ? UIDList(db) : LiveItems(sel->items);
    // A selection never set may hold a list without this document's database; an empty list with
    // the right one takes its place.
    if (kept.GetDataBase() != db) kept = UIDList(db);
    UIDList next(db);
    DistinctUIDs inNext(next);
    for (int32 i = 0; i < kept.Length(); ++i)
        if (!(action == kRemoveFromSelection && inChosen.Has(kept[i])) && !inNext.Has(kept[i])) inNext.Add(kept[i]);
    // Items kept from before stay in front, and new ones follow in the order given.
    if (action != kRemoveFromSelection)
        for (int32 i = 0; i < chosen.Length(); ++i)
            if (!inNext.Has(chosen[i])) inNext.Add(chosen[i]);
    sel->items = next;
    // Any success here ends a text selection, whatever the action was.
    sel->story = UIDRef::gNull;
    sel->start = sel->length = 0;
    ReportSelection(FrontDocument(), *sel);
    return kSuccess;
}

void DeselectAll() {
    NotifyContextChanges();
    DocSelection* sel = FrontSelection();
    // Returns without a report when nothing was selected, so repeated calls cause no further
    // events. The stored list is tested, not the live one, so a selection of deleted items is
    // still cleared and reported.
    if (!sel || (sel->items.IsEmpty() && sel->story == UIDRef::gNull)) return;
    *sel = DocSelection();
    ReportSelection(FrontDocument(), *sel);
}

UIEvent DumpLayout() {
    NotifyContextChanges();
    UIEvent e("layout");
    std::vector<UIEvent> docs;
    for (int32 i = 0; i < HostDocuments::GetDocumentCount(); ++i) {
        const UIDRef doc = HostDocuments::GetNthDocument(i);
        // Used for its labels alone; the document's own record is built in `named`.
        UIEvent d = DescribeItem(doc);
        UIEvent named;
        named.AddText("name", HostDocuments::GetName(doc));
        IDFile file;
        named.AddText("file", HostDocuments::GetFile(doc, &file) ? file.GetPath() : std::string());
        named.AddFlag("window", HostDocuments::HasLayoutWindow(doc));
        named.AddTexts("labels", d.Find("labels") ? d.Find("labels")->texts : std::vector<std::string>());
        docs.push_back(named);
    }
    e.AddRecords("documents", docs);
    const UIDRef front = FrontDocument();
    e.AddText("front", front == UIDRef::gNull ? PMString() : HostDocuments::GetName(front));
    InterfacePtr<IActiveContext> context(QueryActiveContext());
    ILayoutControlData* view = context ? context->GetContextView() : nil;
    // Page, spread and layer appear just when there is a front layout view; the other fields are
    // written either way, empty if need be.
    if (view) {
        const UIDRef page = view->GetPageRef();
        // One is added to the index, so index 0 is shown as 1. The page number string is separate,
        // as it can differ from the position.
        e.AddNumber("page", HostPages::GetPageIndex(page) + 1);
        e.AddText("pageNumber", HostPages::GetPageNumberString(page));
        e.AddNumber("spread", HostSpreads::GetSpreadIndex(view->GetSpreadRef()) + 1);
        e.AddText("layer", HostLayers::GetName(UIDRef(front.GetDataBase(), view->GetActiveLayer())));
    }
    e.AddText("tool", std::string(ToolName(State().activeTool)));
    std::vector<UIEvent> selected;
    const UIDList items = GetSelectedItems();
    for (int32 i = 0; i < items.Length(); ++i) selected.push_back(DescribeItem(items.GetRef(i)));
    e.AddRecords("selection", selected);
    const DocSelection* sel = FrontSelection();
    // Leaves out a text selection whose story no longer exists, as GetTextSelection does.
    if (sel && sel->story != UIDRef::gNull && HostText::IsStory(sel->story)) {
        UIEvent text;
        text.AddNumber("story", sel->story.GetUID().Get());
        text.AddNumber("start", sel->start);
        text.AddNumber("length", sel->length);
        e.AddRecords("text", {text});
    }
    return e;
}

}  // namespace HostLayout
