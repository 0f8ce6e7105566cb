// A small plug-in for the user-interface tests: a panel whose view keeps
// a minimum size and counts how often it is shown, a button observer that
// opens the log-in dialog, a dialog controller that refuses empty fields,
// a dialog observer that opens a nested dialog, and an action component
// with an action enabled only after a log-in and one that asks a modal
// question. What they did is written into the panel's status text. A
// second panel holds a tree of a few named nodes (its adapter, widget
// manager and selection observer), whose status text says what was
// selected and which nodes were asked for their children.
#include "Actions.h"
#include "CAlert.h"
#include "ControlData.h"
#include "Dialogs.h"
#include "DragDrop.h"
#include "ICommand.h"
#include "LayoutContext.h"
#include "LayoutGeometry.h"
#include "PageItems.h"
#include "ScriptLabels.h"
#include "IPanelControlData.h"
#include "ISubject.h"
#include "IPMStream.h"
#include "ITreeViewController.h"
#include "ITreeViewHierarchyAdapter.h"
#include "InterfaceFactory.h"
#include "Panels.h"
#include "PlugIn.h"
#include "TestUIIDs.h"
#include "TreeViewWidgetMgr.h"
#include "WidgetData.h"

namespace {

using namespace uitest;

// Supplies the behaviour behind the test panels and dialogs and leaves its traces in status texts
// that a test can read. A button press or the log-in action runs LogIn, which opens a dialog whose
// controller checks the fields and whose observer may open a nested dialog to fill the name. The
// tree part answers from one constant table; its adapter notes the nodes asked for children in a
// list that the selection observer prints. The drag helper does its work in one command sequence.
// The macros near the end tie these classes to the IDs below.
constexpr ImplementationID kTestPanelViewImpl = ImplementationID(0x610001);
constexpr ImplementationID kTestButtonObserverImpl = ImplementationID(0x610002);
constexpr ImplementationID kTestDialogControllerImpl = ImplementationID(0x610003);
constexpr ImplementationID kTestDialogObserverImpl = ImplementationID(0x610004);
constexpr ImplementationID kTestActionComponentImpl = ImplementationID(0x610005);
constexpr ImplementationID kTestTreeAdapterImpl = ImplementationID(0x610006);
constexpr ImplementationID kTestTreeWidgetMgrImpl = ImplementationID(0x610007);
constexpr ImplementationID kTestTreeObserverImpl = ImplementationID(0x610008);
constexpr ImplementationID kTestFlavorHelperImpl = ImplementationID(0x610009);

// Finds the text by way of the panel's ID at each call, so no pointer to the panel is kept. Where
// the panel, its data or the text widget is absent, nil is passed on from step to step and nothing
// is written.
void SetStatus(const char* text) {
    InterfacePtr<IControlView> panel(PanelUtils::QueryPanelByWidgetID(kPanel));
    InterfacePtr<IPanelControlData> data(panel, IID_IPANELCONTROLDATA);
    InterfacePtr<ITextControlData> status(data ? data->FindWidget(kStatusText) : nil, IID_ITEXTCONTROLDATA);
    PMString s(text);
    // Marks the text as one to show as it stands, not as a key to be translated.
    s.SetTranslatable(kFalse);
    if (status) status->SetString(s);
}

PMString GetStatus() {
    InterfacePtr<IControlView> panel(PanelUtils::QueryPanelByWidgetID(kPanel));
    InterfacePtr<IPanelControlData> data(panel, IID_IPANELCONTROLDATA);
    InterfacePtr<ITextControlData> status(data ? data->FindWidget(kStatusText) : nil, IID_ITEXTCONTROLDATA);
    // An absent panel reads as an empty status, which UpdateActionStates takes as not logged in.
    return status ? status->GetString() : PMString();
}

// Gives nil when there is no dialog manager. Both callers put the result straight into an
// InterfacePtr, which takes over the reference.
IDialog* CreateDialog(RsrcID view) {
    InterfacePtr<IDialogMgr> mgr(HostDialogs::QueryDialogMgr());
    return mgr ? mgr->CreateNewDialog(RsrcSpec("en_US", kTestUIPluginID, kViewRsrcType, view)) : nil;
}

// Writes one of four outcomes into the status: no dialog, cancelled, or the name logged in with.
// The close reason is read right after Open, which relies on Open returning when the dialog has
// been closed.
void LogIn() {
    InterfacePtr<IDialog> dialog(CreateDialog(kLoginView));
    if (!dialog) return SetStatus("no dialog");
    dialog->Open();
    if (dialog->GetCloseReason() != IDialog::kClosedOK) return SetStatus("cancelled");
    InterfacePtr<IDialogController> controller(dialog, IID_IDIALOGCONTROLLER);
    // The closed dialog is still held by the pointer above, so its field can be read. The words
    // "logged in" at the start matter: UpdateActionStates looks for them.
    const std::string line = "logged in as " + controller->GetTextControlData(kNameField).GetUTF8String();
    SetStatus(line.c_str());
}

class TestPanelView : public CIDErasablePanelView {
public:
    explicit TestPanelView(IPMUnknown* boss) : CIDErasablePanelView(boss) {}
    void DoPostCreate() override {
        // Leaves a mark in the panel's string data that shows that this hook has run.
        InterfacePtr<IStringData> made(this, IID_ISTRINGDATA);
        if (made) made->Set(PMString("made"));
    }
    void WindowShown() override {
        CIDErasablePanelView::WindowShown();
        InterfacePtr<IIntData> shown(this, IID_IINTDATA);
        // The count is kept in the panel's integer data, not in a member, so it can be read
        // through an interface.
        if (shown) shown->Set(shown->GetInt() + 1);
    }
    PMPoint ConstrainDimensions(const PMPoint& desired) const override {
        PMPoint size = desired;
        // The limit lies a hair under 340, so a width short of it by a rounding error is left
        // alone: 300 becomes 340, 339.999999995 stays as it is, and 400 stays too. The height is
        // treated alike with 386.
        if (size.X() < 339.99999999) size.X(340.0);
        if (size.Y() < 385.99999999) size.Y(386.0);
        return size;
    }
};

class TestButtonObserver : public CObserver {
public:
    explicit TestButtonObserver(IPMUnknown* boss) : CObserver(boss) {}
    void AutoAttach() override {
        // The subject is asked of the observer's own object, so the observer watches the widget it
        // sits on. AutoDetach must name the same protocol to undo this.
        InterfacePtr<ISubject> subject(this, IID_ISUBJECT);
        if (subject) subject->AttachObserver(this, IID_IBOOLEANCONTROLDATA);
    }
    void AutoDetach() override {
        InterfacePtr<ISubject> subject(this, IID_ISUBJECT);
        if (subject) subject->DetachObserver(this, IID_IBOOLEANCONTROLDATA);
    }
    void Update(const ClassID& change, ISubject*, const PMIID& protocol, void*) override {
        // The change to the off state is passed over. The whole log-in runs within this
        // notification.
        if (change == kTrueStateMessage && protocol == IID_IBOOLEANCONTROLDATA) LogIn();
    }
};

// Refuses OK while the name or the password is empty; counts cancels in
// the name field's integer slot.
class TestDialogController : public CDialogController {
public:
    explicit TestDialogController(IPMUnknown* boss) : CDialogController(boss) {}
    WidgetID ValidateDialogFields(IActiveContext* context) override {
        // The base class is asked first, but its answer counts just when both fields are filled.
        // An empty name goes before an empty password, so with both empty the name field is
        // returned.
        WidgetID answer = CDialogController::ValidateDialogFields(context);
        if (GetTextControlData(kNameField).IsEmpty()) return kNameField;
        if (GetTextControlData(kPasswordField).IsEmpty()) return kPasswordField;
        return answer;
    }
    void UserCancelled() override {
        InterfacePtr<IPanelControlData> data(QueryIfNilElseAddRef());
        // The count sits on the name field's widget, where a test can find it by ID without
        // knowing this class.
        InterfacePtr<IIntData> cancels(data ? data->FindWidget(kNameField) : nil, IID_IINTDATA);
        if (cancels) cancels->Set(cancels->GetInt() + 1);
    }
};

// The "more" button opens the nested dialog; its OK fills the name.
class TestDialogObserver : public CDialogObserver {
public:
    explicit TestDialogObserver(IPMUnknown* boss) : CDialogObserver(boss) {}
    void AutoAttach() override {
        CDialogObserver::AutoAttach();
        // Adds the "more" button to what the base class watches; AutoDetach undoes it with the
        // same widget and protocol.
        AttachToWidget(kMoreButton, IID_IBOOLEANCONTROLDATA);
    }
    void AutoDetach() override {
        CDialogObserver::AutoDetach();
        DetachFromWidget(kMoreButton, IID_IBOOLEANCONTROLDATA);
    }
    void Update(const ClassID& change, ISubject* subject, const PMIID& protocol, void* data) override {
        // The base class sees each message before the filter below, also those this observer then
        // ignores.
        CDialogObserver::Update(change, subject, protocol, data);
        InterfacePtr<IControlView> view(subject, IID_ICONTROLVIEW);
        // One observer gets messages from several widgets, so the sender's ID is checked as well
        // as the change.
        if (change != kTrueStateMessage || !view || view->GetWidgetID() != kMoreButton) return;
        InterfacePtr<IDialog> nested(CreateDialog(kNestedView));
        if (!nested) return;
        nested->Open();
        // A nested dialog that was cancelled leaves the name as it was.
        if (nested->GetCloseReason() != IDialog::kClosedOK) return;
        // Both dialogs offer the same interface: inner belongs to the nested one, still held
        // though closed, and outer to the dialog this observer is on.
        InterfacePtr<IDialogController> inner(nested, IID_IDIALOGCONTROLLER);
        InterfacePtr<IDialogController> outer(this, IID_IDIALOGCONTROLLER);
        PMString name = inner->GetTextControlData(kNestedField);
        name.SetTranslatable(kFalse);
        outer->SetTextControlData(kNameField, name);
    }
};

class TestActionComponent : public CActionComponent {
public:
    explicit TestActionComponent(IPMUnknown* boss) : CActionComponent(boss) {}
    // An action with another ID falls through the tests and does nothing.
    void DoAction(IActiveContext*, ActionID action, SysPoint, IPMUnknown*) override {
        if (action == kLoginAction) LogIn();
        if (action == kMaskedAction) SetStatus("masked ran");
        if (action == kAskAction) {
            // The third button's text is empty. The number that comes back goes into the status as
            // it is, for example "answer 1".
            const int16 answer = CAlert::ModalAlert(PMString("0x610000kAskKey"), PMString("0x610000kYesKey"),
                                                    PMString("0x610000kNoKey"), PMString(), 2, 4);
            const std::string line = "answer " + std::to_string(answer);
            SetStatus(line.c_str());
        }
    }
    void UpdateActionStates(IActiveContext*, IActionStateList* list, SysPoint, IPMUnknown*) override {
        if (!list) return;
        // Being logged in is stored nowhere else: it is read off the status text. Any later text
        // that begins otherwise, such as "cancelled", "masked ran" or "answer 1", turns the action
        // off at the next update.
        const bool loggedIn = GetStatus().BeginsWith(PMString("logged in"));
        // The list may hold other actions too; their states are left alone.
        for (int32 i = 0; i < list->Length(); ++i)
            if (list->GetNthAction(i) == kMaskedAction)
                list->SetNthActionState(
                    i, loggedIn ? IActionStateList::kEnabledAction : IActionStateList::kDisabled_Unselected);
    }
};

// The tree: nodes named by texts (compared ignoring case).
constexpr NodeType kTestNodeType = 0x610001;

// A tree node that is nothing but its text, so two objects with the same text stand for the same
// node.
class TestNodeID : public NodeIDClass {
public:
    explicit TestNodeID(const PMString& id) : fID(id) {}
    NodeType GetNodeType() const override { return kTestNodeType; }
    // The other node must be a TestNodeID, as the cast goes by that without a check. Case is
    // ignored: "alpha" and "Alpha" compare equal.
    int32 Compare(const NodeIDClass* other) const override {
        return fID.Compare(kFalse, static_cast<const TestNodeID*>(other)->fID);
    }
    // The copy is a new object that belongs to the caller.
    NodeIDClass* Clone() const override { return new TestNodeID(fID); }
    void Read(IPMStream* stream) override { fID.ReadWrite(stream); }
    void Write(IPMStream* stream) const override {
        // ReadWrite serves both directions and may change its string, so this const method hands
        // it a copy.
        PMString copy(fID);
        copy.ReadWrite(stream);
    }
    const PMString& Get() const { return fID; }

private:
    PMString fID;
};

// One node and its parent by name; an empty parent marks the root.
struct TreeRow {
    const char* id;
    const char* parent;
};
// The tree laid flat. The order of the rows is the order of siblings, so Root has Alpha, Beta and
// Gamma as children 0, 1 and 2.
constexpr TreeRow kTreeRows[] = {
    {"Root", ""},         {"Alpha", "Root"},    {"Beta", "Root"},        {"Gamma", "Root"},
    {"Alpha-1", "Alpha"}, {"Alpha-2", "Alpha"}, {"Alpha-1a", "Alpha-1"}, {"Gamma-1", "Gamma"}};

// The type is checked before the cast, so a node of another type gives an empty text.
PMString IdOf(const NodeID& node) {
    return node.GetNodeType() == kTestNodeType ? static_cast<const TestNodeID*>(node.Get())->Get() : PMString();
}

std::vector<PMString> ChildrenOf(const PMString& id) {
    std::vector<PMString> out;
    // The empty ID is ruled out first: it would match the root's empty parent and make Root a
    // child of nothing. "Alpha" gives Alpha-1 and Alpha-2, but not Alpha-1a, which is a level
    // lower.
    for (const TreeRow& r : kTreeRows)
        if (!id.IsEmpty() && id.IsEqual(PMString(r.parent), kFalse)) out.push_back(PMString(r.id));
    return out;
}

void SetTreeStatus(const std::string& text) {
    InterfacePtr<IControlView> panel(PanelUtils::QueryPanelByWidgetID(kTreePanel));
    InterfacePtr<IPanelControlData> data(panel, IID_IPANELCONTROLDATA);
    InterfacePtr<ITextControlData> status(data ? data->FindWidget(kTreeStatus) : nil, IID_ITEXTCONTROLDATA);
    PMString s(text.c_str());
    s.SetTranslatable(kFalse);
    if (status) status->SetString(s);
}

// The nodes asked for their children, in the order first asked.
std::vector<std::string>& Asked() {
    // One list for the whole plug-in, filled by the adapter and read by the observer. It is not
    // cleared here, so it goes on growing from one tree to the next.
    static std::vector<std::string> asked;
    return asked;
}

class TestTreeAdapter : public CPMUnknown<ITreeViewHierarchyAdapter> {
public:
    explicit TestTreeAdapter(IPMUnknown* boss) : CPMUnknown<ITreeViewHierarchyAdapter>(boss) {}
    NodeID GetRootNode() const override { return NodeID(new TestNodeID(PMString("Root"))); }
    NodeID GetParentNode(const NodeID& node) const override {
        // The root's row matches by name but has no parent, so the loop runs out and an empty node
        // is returned, as for an unknown name. Alpha-1a gives Alpha-1.
        for (const TreeRow& r : kTreeRows)
            if (IdOf(node).IsEqual(PMString(r.id), kFalse) && *r.parent)
                return NodeID(new TestNodeID(PMString(r.parent)));
        return NodeID();
    }
    int32 GetNumChildren(const NodeID& node) const override {
        const std::string id = IdOf(node).GetUTF8String();
        // A node is noted the first time it is asked about; later questions leave the list as it
        // is. ApplyDataToWidget calls this method too, so filling a row also puts its node on the
        // list.
        bool known = false;
        for (const std::string& a : Asked()) known = known || a == id;
        if (!known) Asked().push_back(id);
        return static_cast<int32>(ChildrenOf(IdOf(node)).size());
    }
    bool16 ShouldAddNthChild(const NodeID&, const int32&) const override { return kTrue; }
    NodeID GetNthChild(const NodeID& node, const int32& n) const override {
        const std::vector<PMString> kids = ChildrenOf(IdOf(node));
        // An index below 0 or past the last child gives an empty node: Alpha has two children, so
        // 0 and 1 are answered and 2 is not.
        return n >= 0 && n < static_cast<int32>(kids.size()) ? NodeID(new TestNodeID(kids[static_cast<size_t>(n)]))
                                                             : NodeID();
    }
    int32 GetChildIndex(const NodeID& parent, const NodeID& child) const override {
        const std::vector<PMString> kids = ChildrenOf(IdOf(parent));
        for (size_t i = 0; i < kids.size(); ++i)
            if (kids[i].IsEqual(IdOf(child), kFalse)) return static_cast<int32>(i);
        // Reached when the child is not directly under this parent, as for Alpha-1a under Alpha.
        return -1;
    }
    // A node of the right type with no text yet, which Read can fill from a stream.
    NodeID GetGenericNodeID() const override { return NodeID(new TestNodeID(PMString())); }
};

// The plug-in's node layout; the icon is 302 for a node with children, 304
// for one without; the name is the node's ID.
class TestTreeWidgetMgr : public CTreeViewWidgetMgr {
public:
    explicit TestTreeWidgetMgr(IPMUnknown* boss) : CTreeViewWidgetMgr(boss, 1) {}
    // Ties the row style to this plug-in's own view, whose widgets ApplyDataToWidget then looks up
    // by ID.
    void RegisterStyles() override { RegisterStyleWidget(kTreeRowStyle, kTreeNodeView, kTestUIPluginID); }
    bool16 ApplyDataToWidget(const NodeID& node, IPanelControlData* widget, int32 message) const override {
        InterfacePtr<ITreeViewHierarchyAdapter> adapter(this, IID_ITREEVIEWHIERARCHYADAPTER);
        // Without an adapter the node is treated as one without children: no expander and icon
        // 304.
        const int32 children = adapter ? adapter->GetNumChildren(node) : 0;
        // Shown or hidden each time, not just hidden, so the result does not hang on what the row
        // showed before.
        if (IControlView* expander = widget->FindWidget(kTreeNodeExpanderWidgetID)) expander->Show(children > 0);
        if (IControlView* icon = widget->FindWidget(kTreeNodeIcon)) icon->SetRsrcID(children > 0 ? 302 : 304);
        InterfacePtr<ITextControlData> name(widget->FindWidget(kTreeNodeName), IID_ITEXTCONTROLDATA);
        PMString text = IdOf(node);
        text.SetTranslatable(kFalse);
        // Set without a change notice, since filling a row is no edit by the user.
        if (name) name->SetString(text, kTrue, kFalse);
        (void)message;
        return kTrue;
    }
};

// Writes the count of selection changes, the selection and the nodes
// asked for children so far into the tree panel's status text at every
// selection change.
class TestTreeObserver : public CObserver {
public:
    explicit TestTreeObserver(IPMUnknown* boss) : CObserver(boss) {}
    void AutoAttach() override {
        InterfacePtr<ISubject> subject(this, IID_ISUBJECT);
        // The observer sits on the same object as the tree's controller, so the subject is its own
        // and Update can ask this object for the selection.
        if (subject) subject->AttachObserver(this, IID_ITREEVIEWCONTROLLER);
    }
    void AutoDetach() override {
        InterfacePtr<ISubject> subject(this, IID_ISUBJECT);
        if (subject) subject->DetachObserver(this, IID_ITREEVIEWCONTROLLER);
    }
    void Update(const ClassID& change, ISubject*, const PMIID& protocol, void*) override {
        if (change != kTreeSelectionChangedMessage || protocol != IID_ITREEVIEWCONTROLLER) return;
        InterfacePtr<ITreeViewController> selection(this, IID_ITREEVIEWCONTROLLER);
        // Builds one line, for example "change 1, selected: Alpha; asked: Root Alpha". The number
        // tells two changes with the same selection apart.
        std::string text = "change " + std::to_string(++fChanges) + ", selected:";
        for (const NodeID& n : selection->GetSelectedItems()) text += " " + IdOf(n).GetUTF8String();
        text += "; asked:";
        for (const std::string& a : Asked()) text += " " + a;
        SetTreeStatus(text);
    }

private:
    // Counts for this observer alone and starts at 0 with a new one, unlike the shared list of
    // nodes asked.
    int fChanges = 0;
};

// The layout's helper for page items: inside the sequence
// "ProcessDragDropCommand" it moves the dragged items 10 points right and
// makes a 20-point square at the drop point; the sequence fails when the
// first dragged item's label Drop is "fail".
class TestFlavorHelper : public CDragDropTargetFlavorHelper {
public:
    explicit TestFlavorHelper(IPMUnknown* boss) : CDragDropTargetFlavorHelper(boss) {}
    DragDrop::TargetResponse CouldAcceptTypes(const IDragDropTarget*, DataObjectIterator* it, const IDragDropSource*,
                                              const IDragDropController*) const override {
        // The flavour must be present in all the dragged objects, so a mixed drag is turned down.
        // Without an iterator the answer rests on a default response.
        const DataExchangeResponse r =
            it ? it->FlavorExistsWithPriorityInAllObjects(kPageItemFlavor) : DataExchangeResponse();
        return r.CanDo() ? DragDrop::TargetResponse(r, DragDrop::kDropWillCopy) : DragDrop::kWontAcceptTargetResponse;
    }
    ErrorCode ProcessDragDropCommand(IDragDropTarget* target, IDragDropController* controller,
                                     DragDrop::eCommandType) override {
        ICommandSequence* seq = CmdUtils::BeginCommandSequence();
        if (!seq) return kFailure;
        seq->SetName(PMString("ProcessDragDropCommand"));
        // Brings the dragged data into the target's handler; the scrap data read below come from
        // there, so this has to run first.
        ErrorCode result = controller->InternalizeDrag(kNoFlavor, kPageItemFlavor);
        InterfacePtr<IDataExchangeHandler> handler(controller->QueryTargetHandler());
        InterfacePtr<IPageItemScrapData> scrap(handler, UseDefaultIID());
        InterfacePtr<ILayoutControlData> layout(target, UseDefaultIID());
        if (result == kSuccess && scrap && layout) {
            const UIDList items = scrap->GetList();
            HostGeometry::Move(items, 10, 0);
            // The mouse position is global and the square needs pasteboard coordinates. A drop at
            // (100, 50) on the pasteboard makes a square from there to (120, 70).
            const PMPoint at = HostLayoutGeometry::GlobalToPasteboard(nil, controller->GetDragMouseLocation());
            HostPageItems::CreateRectangle(HostLayoutGeometry::GetActiveSpreadLayer(layout),
                                           PMRect(at.X(), at.Y(), at.X() + 20, at.Y() + 20));
            // The label is looked at after the move and the new square, so a failure comes when
            // the sequence already holds changes.
            if (HostLabels::GetLabel(items.GetRef(0), PMString("Drop")) == PMString("fail")) result = kFailure;
        }
        // The error is set before the sequence ends, so that it is in force when
        // EndCommandSequence runs.
        if (result != kSuccess) ErrorUtils::PMSetGlobalErrorCode(result);
        // Both outcomes pass here, so a sequence that was begun is also ended; the early return
        // above is for one that never began.
        CmdUtils::EndCommandSequence(seq);
        return result;
    }
};

}  // namespace

// Registers each class under its implementation ID. A further class needs an ID of its own above
// and a line here.
HOST_REGISTER_IMPL(TestFlavorHelper, kTestFlavorHelperImpl)
HOST_REGISTER_IMPL(TestTreeAdapter, kTestTreeAdapterImpl)
HOST_REGISTER_IMPL(TestTreeWidgetMgr, kTestTreeWidgetMgrImpl)
HOST_REGISTER_IMPL(TestTreeObserver, kTestTreeObserverImpl)
HOST_REGISTER_IMPL(TestPanelView, kTestPanelViewImpl)
HOST_REGISTER_IMPL(TestButtonObserver, kTestButtonObserverImpl)
HOST_REGISTER_IMPL(TestDialogController, kTestDialogControllerImpl)
HOST_REGISTER_IMPL(TestDialogObserver, kTestDialogObserverImpl)
HOST_REGISTER_IMPL(TestActionComponent, kTestActionComponentImpl)

class TestUIPlugIn : public PlugIn {};
// One object that lives as long as the plug-in is loaded; GetPlugIn hands out its address, so the
// caller must not delete it.
static TestUIPlugIn gTestUIPlugIn;
// C linkage keeps the plain name and default visibility exports it, so the entry point can be
// looked up by name even in a build that hides its other symbols.
extern "C" __attribute__((visibility("default"))) IPlugIn* GetPlugIn() { return &gTestUIPlugIn; }
