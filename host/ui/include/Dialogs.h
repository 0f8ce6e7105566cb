// Dialogs, made from the dialog layouts a plug-in declares ('VIEW'
// resources, by number). A dialog's boss is its panel (IControlView,
// IPanelControlData), the dialog (IDialog), its controller
// (IDialogController) and its observer (IObserver, which handles OK and
// Cancel). A modal dialog's Open returns when the user has closed it: the
// host hands the open dialog to the dialog player (SetDialogPlayer), which
// acts as the user (types, chooses, presses OK or Cancel); a dialog the
// player leaves open is cancelled and reported as unanswered.
#pragma once
#include <string>
#include <vector>
#include "IDFile.h"
#include "IPanelControlData.h"
#include "ISubject.h"
#include "PMString.h"

class IActiveContext;
class IStringListControlData;

// Where a dialog layout is: the plug-in, the type ('VIEW') and the number.
struct RsrcSpec {
    RsrcSpec() = default;
    RsrcSpec(const std::string& locale, PluginID plugin, uint32 type, RsrcID id, bool16 = kTrue)
        : fLocale(locale), fPlugin(plugin), fType(type), fID(id) {}
    std::string fLocale;
    PluginID fPlugin;
    uint32 fType = kViewRsrcType;
    RsrcID fID = 0;
};

class IDialog : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F130A };
    enum DialogType { kModeless = 0, kMovableModal = 1 };
    enum CloseReason { kStillOpen, kClosedOK, kClosedCancel, kUnanswered };

    // The dialog's panel: the boss itself (not AddRef'd).
    virtual IControlView* GetDialogPanel() const = 0;
    virtual RsrcID GetViewNumber() const = 0;
    virtual PluginID GetPluginID() const = 0;
    virtual DialogType GetDialogType() const = 0;
    virtual void SetTitle(const PMString& title) = 0;
    virtual PMString GetTitle() const = 0;

    // Opens the dialog. A modal dialog returns when it is closed again;
    // `defaultWidget` is the widget selected first.
    virtual void Open(const WidgetID& defaultWidget = kDefaultWidgetId) = 0;
    virtual bool16 IsOpen() const = 0;
    virtual CloseReason GetCloseReason() const = 0;
    // The widget selected (by the user or by a refused OK).
    virtual WidgetID GetSelectedWidget() const = 0;
    virtual void SelectWidget(const WidgetID& widgetId) = 0;

    // What OK and Cancel do (the dialog observer calls them): OK asks the
    // controller to validate the fields; a widget it names keeps the
    // dialog open, selected, and the refusal is reported. Otherwise the
    // controller applies the fields and the dialog closes. Cancel tells the
    // controller (UserCancelled) and closes. Both return kFailure when the
    // dialog is not open, OK also when it stays open.
    virtual ErrorCode DoOK() = 0;
    virtual ErrorCode DoCancel() = 0;
    virtual void Close(CloseReason reason) = 0;
};

class IDialogMgr : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F130B };
    // Makes the dialog of the layout, AddRef'd; nil when no plug-in
    // declares it. The three flags are accepted and have no effect here.
    virtual IDialog* CreateNewDialog(const RsrcSpec& spec, IDialog::DialogType type = IDialog::kMovableModal,
                                     bool16 = kTrue, bool16 = kTrue, bool16 = kFalse) = 0;
    // The open dialogs, the innermost last (not AddRef'd).
    virtual std::vector<IDialog*> GetOpenDialogs() const = 0;
};

// A dialog's controller: it fills the fields when the dialog opens, checks
// them on OK and applies them; the getters and setters reach the widgets
// of the dialog's panel (or of `panel` when given) by WidgetID.
class IDialogController : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F1309 };

    virtual void InitializeDialogFields(IActiveContext* context) = 0;
    // kDefaultWidgetId lets the dialog close; another ID keeps it open with
    // that widget selected.
    virtual WidgetID ValidateDialogFields(IActiveContext* context) = 0;
    virtual void ApplyDialogFields(IActiveContext* context, const WidgetID& widgetId) = 0;
    virtual void ResetDialogFields(IActiveContext* context) = 0;
    virtual void UserCancelled() = 0;
    virtual void ClosingDialog() = 0;

    virtual void SetTextControlData(const WidgetID& widgetId, const PMString& text, IPanelControlData* panel = nil,
                                    bool16 invalidate = kTrue, bool16 notifyOfChange = kTrue) = 0;
    virtual PMString GetTextControlData(const WidgetID& widgetId, IPanelControlData* panel = nil) = 0;
    // A number as text (PMString::AppendNumber), read back with GetAsDouble;
    // *isValid is false (and the result 0) for a text that is no number.
    virtual void SetTextValue(const WidgetID& widgetId, PMReal value, IPanelControlData* panel = nil,
                              bool16 invalidate = kTrue, bool16 notifyOfChange = kTrue) = 0;
    virtual PMReal GetTextValue(const WidgetID& widgetId, IPanelControlData* panel = nil, bool16* isValid = nil) = 0;
    virtual void SetTriStateControlData(const WidgetID& widgetId, bool16 selected, IPanelControlData* panel = nil,
                                        bool16 invalidate = kTrue, bool16 notifyOfChange = kTrue) = 0;
    virtual int32 GetTriStateControlData(const WidgetID& widgetId, IPanelControlData* panel = nil) = 0;
    // The entries of a drop-down or list, AddRef'd; nil when the widget has none.
    virtual IStringListControlData* QueryListControlDataInterface(const WidgetID& widgetId,
                                                                  IPanelControlData* panel = nil) = 0;
    virtual void SelectDropDownListElement(const WidgetID& widgetId, int32 index, IPanelControlData* panel = nil,
                                           bool16 invalidate = kTrue, bool16 notifyOfChange = kTrue) = 0;
    virtual int32 GetSelectedDropDownIndex(const WidgetID& widgetId, IPanelControlData* panel = nil) = 0;
    virtual void SelectDialogWidget(const WidgetID& widgetId) = 0;
    // `panel` AddRef'd when given, else the dialog's own panel data.
    virtual IPanelControlData* QueryIfNilElseAddRef(IPanelControlData* panel = nil) = 0;
};

// The host's controller. The field hooks do nothing and return 0; derive
// and override what the dialog needs.
class CDialogController : public CPMUnknown<IDialogController> {
public:
    explicit CDialogController(IPMUnknown* boss) : CPMUnknown<IDialogController>(boss) {}

    void InitializeDialogFields(IActiveContext* context) override { InitializeFields(context); }
    WidgetID ValidateDialogFields(IActiveContext* context) override { return ValidateFields(context); }
    void ApplyDialogFields(IActiveContext* context, const WidgetID& widgetId) override {
        ApplyFields(context, widgetId);
    }
    void ResetDialogFields(IActiveContext* context) override { ResetFields(context); }
    void UserCancelled() override {}
    void ClosingDialog() override {}

    void SetTextControlData(const WidgetID& widgetId, const PMString& text, IPanelControlData* panel = nil,
                            bool16 invalidate = kTrue, bool16 notifyOfChange = kTrue) override;
    PMString GetTextControlData(const WidgetID& widgetId, IPanelControlData* panel = nil) override;
    void SetTextValue(const WidgetID& widgetId, PMReal value, IPanelControlData* panel = nil, bool16 invalidate = kTrue,
                      bool16 notifyOfChange = kTrue) override;
    PMReal GetTextValue(const WidgetID& widgetId, IPanelControlData* panel = nil, bool16* isValid = nil) override;
    void SetTriStateControlData(const WidgetID& widgetId, bool16 selected, IPanelControlData* panel = nil,
                                bool16 invalidate = kTrue, bool16 notifyOfChange = kTrue) override;
    int32 GetTriStateControlData(const WidgetID& widgetId, IPanelControlData* panel = nil) override;
    IStringListControlData* QueryListControlDataInterface(const WidgetID& widgetId,
                                                          IPanelControlData* panel = nil) override;
    void SelectDropDownListElement(const WidgetID& widgetId, int32 index, IPanelControlData* panel = nil,
                                   bool16 invalidate = kTrue, bool16 notifyOfChange = kTrue) override;
    int32 GetSelectedDropDownIndex(const WidgetID& widgetId, IPanelControlData* panel = nil) override;
    void SelectDialogWidget(const WidgetID& widgetId) override;
    IPanelControlData* QueryIfNilElseAddRef(IPanelControlData* panel = nil) override;

protected:
    virtual void InitializeFields(IActiveContext*) {}
    virtual WidgetID ValidateFields(IActiveContext*) { return kDefaultWidgetId; }
    virtual void ApplyFields(IActiveContext*, const WidgetID&) {}
    virtual void ResetFields(IActiveContext*) {}

private:
    IControlView* FindControl(const WidgetID& widgetId, IPanelControlData* panel);
};

// The host's dialog observer: attached to the dialog's OK and Cancel
// buttons (protocol 0x602), it runs IDialog::DoOK and DoCancel on their
// presses. A plug-in's dialog observer derives from it, calls the base in
// AutoAttach, AutoDetach and Update, and handles its own buttons.
class CDialogObserver : public CObserver {
public:
    explicit CDialogObserver(IPMUnknown* boss) : CObserver(boss) {}
    void AutoAttach() override;
    void AutoDetach() override;
    void Update(const ClassID& theChange, ISubject* subject, const PMIID& protocol, void* changedBy) override;

protected:
    // Attaches this observer to (or detaches it from) the widget of the
    // dialog on the protocol; nothing when the dialog has no such widget.
    void AttachToWidget(const WidgetID& widgetId, const PMIID& protocol, IPanelControlData* panel = nil);
    void DetachFromWidget(const WidgetID& widgetId, const PMIID& protocol, IPanelControlData* panel = nil);
};

// The folder chooser: a modal host dialog (layout kFolderChooserDialogView,
// its path field kFolderChooserPathWidgetID), answered like any dialog.
class SDKFolderChooser {
public:
    void SetTitle(const PMString& title) { fTitle = title; }
    void SetPath(const IDFile& start) { fPath = start; }
    // true when the user chose a folder (pressed OK with a path).
    bool16 ShowDialog();
    bool16 IsChosen() const { return fChosen; }
    IDFile GetIDFile() const { return fPath; }
    PMString GetPath() const { return PMString(fPath.GetPath().c_str()); }

private:
    PMString fTitle;
    IDFile fPath;
    bool16 fChosen = kFalse;
};

namespace HostDialogs {
// The dialog player: called with each modal dialog that opens, it plays
// what the user does and closes the dialog. Returns the former player.
typedef void (*DialogPlayer)(IDialog* dialog);
DialogPlayer SetDialogPlayer(DialogPlayer player);
// The dialog manager of the running application, AddRef'd; nil before start.
IDialogMgr* QueryDialogMgr();
}  // namespace HostDialogs
