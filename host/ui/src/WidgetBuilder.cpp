/*
 * Builds live widget trees from declarations and can put a simple tree back to its declared state,
 * so that it can be used again. BuildTree works in passes: it makes, sets and attaches the widgets
 * in list order, then runs DoPostCreate, then attaches observers. ResetTree must be given the
 * declarations the tree was built from; it compares the whole tree with them before it changes
 * anything.
 */
#include "WidgetBuilder.h"

#include "BossGroup.h"
#include "ControlData.h"
#include "IPanelControlData.h"
#include "IStringListControlData.h"
#include "ISubject.h"
#include "ITreeViewMgr.h"
#include "ObjectModel.h"
#include "UIExtrasIDs.h"
#include "WidgetData.h"

namespace {

// The static cast holds only because the same call asks for IID_ICONTROLVIEW; the two must change
// together.
IControlView* MakeView(BossGroup& group, ClassID cls) {
    return static_cast<IControlView*>(group.CreateInstance(cls, IID_ICONTROLVIEW));
}

// Each data interface is asked for and skipped when the widget has none, so one declaration type
// serves widgets of every kind.
void SetUp(IControlView* view, const WidgetDecl& d, PluginID plugin) {
    view->Init(d.id, d.frame, d.rsrcID);
    view->SetWidgetKind(d.kind);
    view->Enable(d.enabled, kFalse);
    view->SetFrameBinding(d.binding);
    if (!d.shown) view->Hide();
    if (InterfacePtr<ITextControlData> text(view, IID_ITEXTCONTROLDATA); text) {
        // The declaration is const and stays as it is; the translatable flag is set on a copy.
        PMString t = d.text;
        t.SetTranslatable(d.translatable);
        text->SetString(t, kFalse, kFalse);
    }
    if (InterfacePtr<IStringListControlData> list(view, IID_ISTRINGLISTCONTROLDATA); list) {
        // Entries go in before the selection is made, since the selection refers to them.
        for (const PMString& e : d.entries) list->AddString(e, IStringListControlData::kEnd, kFalse, kFalse);
        InterfacePtr<IDropDownListController> selection(view, IID_IDROPDOWNLISTCONTROLLER);
        if (selection) selection->Select(d.selected, kFalse, kFalse);
    }
    if (InterfacePtr<ITriStateControlData> state(view, IID_ITRISTATECONTROLDATA); state)
        state->SetState(static_cast<ITriStateControlData::TriState>(d.state), kFalse, kFalse);
    if (InterfacePtr<IRsrcIDData> rsrc(view, IID_IRSRCIDDATA); rsrc && d.rsrcID) rsrc->Set(d.rsrcID, plugin);
    if (InterfacePtr<ITreeViewMgr> tree(view, IID_ITREEVIEWMGR); tree) tree->SetRootShown(d.rootShown);
}

}  // namespace

namespace WidgetBuilder {

IControlView* BuildTree(ClassID rootClass, ClassID kindClass, const WidgetID& rootID, const PMPoint& size,
                        const std::vector<WidgetDecl>& widgets, PluginID plugin) {
    // The widgets of a layout are made together and mostly go together
    // (a grid's thumbnail): they share a block, once their classes' sizes
    // are known.
    const ClassID rootMade = rootClass.IsValid() ? rootClass : kindClass;
    // Adds up the block size, with 0 meaning unknown. Sizes 200, 80 and 120 give 400; with 200, 0
    // and 120 the total drops to 0 at the second and stays there.
    size_t bytes = BossGroup::GetKnownSize(rootMade);
    for (const WidgetDecl& d : widgets) {
        const size_t size = BossGroup::GetKnownSize(d.cls.IsValid() ? d.cls : GetWidgetKindClass(d.kind));
        bytes = size == 0 || bytes == 0 ? 0 : bytes + size;
    }
    BossGroup group(bytes);
    InterfacePtr<IControlView> root(MakeView(group, rootMade));
    if (!root) return nil;
    WidgetDecl rootDecl;
    rootDecl.id = rootID;
    rootDecl.kind = WidgetKind::kPanel;
    rootDecl.frame = PMRect(0, 0, size.X(), size.Y());
    rootDecl.translatable = kFalse;
    SetUp(root, rootDecl, plugin);
    InterfacePtr<IPanelControlData> rootPanel(root, IID_IPANELCONTROLDATA);
    // A root that cannot hold children is of no use here, so this too ends in nil.
    if (!rootPanel) return nil;
    std::vector<IControlView*> made;
    for (const WidgetDecl& d : widgets) {
        InterfacePtr<IControlView> view(MakeView(group, d.cls.IsValid() ? d.cls : GetWidgetKindClass(d.kind)));
        if (!view) continue;
        SetUp(view, d, plugin);
        // The root is not looked up, as the search is for widgets below it. Any other parent must
        // already be attached to be found, hence parents come first in the list.
        IControlView* parentView = d.parent.IsValid() && d.parent != rootID
                                       ? rootPanel->FindWidget(d.parent, IPanelControlData::kSearchAllLevels)
                                       : root.get();
        InterfacePtr<IPanelControlData> parent(parentView, IID_IPANELCONTROLDATA);
        // When a parent was left out, its children are left out here as well, and so on down.
        if (!parent) continue;
        parent->AddWidget(view);
        // These are plain pointers; they stay good because the parent keeps the widget after the
        // loop's own reference is gone.
        made.push_back(view);
    }
    // Waits until the whole tree stands, so a widget's DoPostCreate can find its siblings and
    // children.
    for (IControlView* view : made) view->DoPostCreate();
    root->DoPostCreate();
    // The widgets' own observers (a button's, a list's) attach now; a
    // dialog's observer attaches when the dialog opens.
    for (IControlView* view : made) {
        // A widget may carry an observer under either ID or both, and each is attached on its own.
        if (InterfacePtr<IObserver> observer(view, IID_IOBSERVER); observer) observer->AutoAttach();
        if (InterfacePtr<IObserver> observer(view, IID_IACTIVESELECTIONOBSERVER); observer) observer->AutoAttach();
    }
    // Gives the reference to the caller instead of releasing it with the InterfacePtr.
    return root.forget();
}

bool ResetTree(IControlView* root, const std::vector<WidgetDecl>& widgets, PluginID plugin) {
    InterfacePtr<IPanelControlData> rootPanel(root, IID_IPANELCONTROLDATA);
    // Also turns away a tree from which BuildTree left a widget out: three declarations against
    // two children do not match.
    if (!rootPanel || rootPanel->Length() != static_cast<int32>(widgets.size())) return false;
    // This pass only reads, so a refusal at the last widget still leaves the tree untouched.
    for (size_t i = 0; i < widgets.size(); ++i) {
        const WidgetDecl& d = widgets[i];
        IControlView* view = rootPanel->GetWidget(static_cast<int32>(i));
        if (!view || view->GetWidgetID() != d.id || (d.parent.IsValid() && d.parent != root->GetWidgetID()) ||
            !d.entries.empty())
            return false;
        // The pass below does not restore list entries, selections or tree contents, so such
        // widgets need a fresh build.
        if (InterfacePtr<IStringListControlData> list(view, IID_ISTRINGLISTCONTROLDATA); list) return false;
        if (InterfacePtr<ITreeViewMgr> tree(view, IID_ITREEVIEWMGR); tree) return false;
    }
    if (!root->IsEnabled()) root->Enable(kTrue, kFalse);
    if (!root->IsVisible()) root->Show();
    for (size_t i = 0; i < widgets.size(); ++i) {
        const WidgetDecl& d = widgets[i];
        IControlView* view = rootPanel->GetWidget(static_cast<int32>(i));
        // No nil test is needed: the first pass has already found a widget at each index.
        if (view->GetRsrcID() != d.rsrcID) view->SetRsrcID(d.rsrcID);
        if (view->GetFrame() != d.frame) view->SetFrame(d.frame, kFalse);
        if (view->IsEnabled() != d.enabled) view->Enable(d.enabled, kFalse);
        if (view->IsVisible() != d.shown) view->Show(d.shown);
        if (InterfacePtr<ITextControlData> text(view, IID_ITEXTCONTROLDATA); text) {
            PMString t = d.text;
            t.SetTranslatable(d.translatable);
            text->SetString(t, kFalse, kFalse);
        }
        if (InterfacePtr<ITriStateControlData> state(view, IID_ITRISTATECONTROLDATA); state)
            state->SetState(static_cast<ITriStateControlData::TriState>(d.state), kFalse, kFalse);
        // Made without a resource, the data holds none.
        if (InterfacePtr<IRsrcIDData> rsrc(view, IID_IRSRCIDDATA); rsrc)
            rsrc->Set(d.rsrcID, d.rsrcID ? plugin : PluginID());
    }
    return true;
}

}  // namespace WidgetBuilder
