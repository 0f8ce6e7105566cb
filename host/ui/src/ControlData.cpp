/*
 * Holds the values behind widgets: text, check state, button presses, list entries and the
 * drop-down selection. The setters written here store the new value first and then call the shared
 * Changed function, which reaches the view and the subject through the same boss, so observers
 * read the new value when they are told. The drop-down controller keeps just an index and asks the
 * string list on its boss how many entries there are.
 */
#include "ControlData.h"

#include "IControlView.h"
#include "IStringListControlData.h"
#include "ISubject.h"
#include "UIRegistry.h"

namespace {

// Redraws the widget and tells its observers, as the flags ask.
void Changed(const IPMUnknown* widget, bool16 invalidate, bool16 notify, const ClassID& message,
             const PMIID& protocol) {
    if (invalidate) {
        // A boss without a control view, or without a subject below, is passed over quietly, so
        // the data also works on objects that are not drawn or observed.
        InterfacePtr<IControlView> view(widget, IID_ICONTROLVIEW);
        if (view) view->Invalidate();
    }
    if (notify) {
        InterfacePtr<ISubject> subject(widget, IID_ISUBJECT);
        if (subject) subject->Change(message, protocol, nil);
    }
}

class TextControlData : public CPMUnknown<ITextControlData> {
public:
    explicit TextControlData(IPMUnknown* boss) : CPMUnknown<ITextControlData>(boss) {}
    void SetString(const PMString& text, bool16 invalidate, bool16 notifyOfChange) override {
        fText = text;
        Changed(this, invalidate, notifyOfChange, kTextChangeStateMessage, IID_ITEXTCONTROLDATA);
    }
    PMString GetString() const override { return fText; }
    PMString GetDisplayString() const override {
        PMString shown = fText;
        // The copy is translated, so GetString still gives the text as it was set.
        if (shown.IsTranslatable()) shown.Translate();
        return shown;
    }

private:
    PMString fText;
};

class TriStateControlData : public CPMUnknown<ITriStateControlData> {
public:
    explicit TriStateControlData(IPMUnknown* boss) : CPMUnknown<ITriStateControlData>(boss) {}
    void SetState(TriState state, bool16 invalidate, bool16 notifyOfChange) override {
        fState = state;
        // A state other than kSelected is announced as kFalseStateMessage; an observer that must
        // tell further states apart has to read GetState.
        Changed(this, invalidate, notifyOfChange, state == kSelected ? kTrueStateMessage : kFalseStateMessage,
                IID_ITRISTATECONTROLDATA);
    }
    TriState GetState() const override { return fState; }

private:
    TriState fState = kUnselected;
};

class BooleanControlData : public CPMUnknown<IBooleanControlData> {
public:
    explicit BooleanControlData(IPMUnknown* boss) : CPMUnknown<IBooleanControlData>(boss) {}
    void Press(bool16 notifyOfChange) override {
        ++fPresses;
        Changed(this, kTrue, notifyOfChange, kTrueStateMessage, IID_IBOOLEANCONTROLDATA);
        // The press is announced again for observers attached under the tri-state protocol. The
        // redraw was asked for above and is not repeated.
        Changed(this, kFalse, notifyOfChange, kTrueStateMessage, IID_ITRISTATECONTROLDATA);
    }
    int32 GetPressCount() const override { return fPresses; }

private:
    int32 fPresses = 0;
};

// A widget's entries. Changes are not kept (a long session would grow);
// each redraws and notifies as its flags ask.
class WidgetStringList : public StringListControlDataImpl<CPMUnknown<IStringListControlData>> {
public:
    explicit WidgetStringList(IPMUnknown* boss) : StringListControlDataImpl<CPMUnknown<IStringListControlData>>(boss) {}

protected:
    // This member hides the free function of the same name, so the call needs the leading :: to
    // reach it.
    void Changed(const Change& change) override {
        ::Changed(this, change.invalidate, change.notifyOfChange, kListContentChangeMessage,
                  IID_ISTRINGLISTCONTROLDATA);
    }
};

class DropDownListController : public CPMUnknown<IDropDownListController> {
public:
    explicit DropDownListController(IPMUnknown* boss) : CPMUnknown<IDropDownListController>(boss) {}
    void Select(int32 index, bool16 invalidate, bool16 notifyOfChange) override {
        // An index outside the list becomes no selection: with three entries 2 is kept, while 3
        // gives kNoSelection. Observers are told even when the index stays the same.
        fSelected = index >= 0 && index < Count() ? index : kNoSelection;
        ::Changed(this, invalidate, notifyOfChange, kPopupChangeStateMessage, IID_IDROPDOWNLISTCONTROLLER);
    }
    void Deselect(bool16 invalidate, bool16 notifyOfChange) override {
        Select(kNoSelection, invalidate, notifyOfChange);
    }
    // An entry removed since it was selected leaves no selection.
    int32 GetSelected() const override { return fSelected < Count() ? fSelected : kNoSelection; }

private:
    int32 Count() const {
        InterfacePtr<IStringListControlData> list(this, IID_ISTRINGLISTCONTROLDATA);
        // With no list on the boss the count is 0, so no index can be selected.
        return list ? list->Length() : 0;
    }
    int32 fSelected = kNoSelection;
};

}  // namespace

namespace UIRegistry {
void RegisterControlDataImpls() {
    RegisterHostImpl<TextControlData>(kTextControlDataImpl);
    RegisterHostImpl<TriStateControlData>(kTriStateControlDataImpl);
    RegisterHostImpl<BooleanControlData>(kBooleanControlDataImpl);
    RegisterHostImpl<WidgetStringList>(kWidgetStringListImpl);
    RegisterHostImpl<DropDownListController>(kDropDownListControllerImpl);
}
}  // namespace UIRegistry
