// Numeric IDs of the user-interface host: interfaces, boss classes,
// implementations, change messages and the host's own widgets. Where the
// system's code names a host interface or message by number, that number
// is used here; the rest are the host's own, at 0x7F1300 and up.
#pragma once
#include "HostTypes.h"

// Interfaces named by number in the plug-in's design.
constexpr PMIID IID_ICONTROLVIEW = PMIID(0x601);
constexpr PMIID IID_IBOOLEANCONTROLDATA = PMIID(0x602);   // a button's press protocol
constexpr PMIID IID_ITRISTATECONTROLDATA = PMIID(0x62B);  // a check box's or button's state
constexpr PMIID IID_ITREEVIEWCONTROLLER = PMIID(0x66A);   // reserved for the tree views
constexpr PMIID IID_ITREEVIEWMGR = PMIID(0x66B);          // reserved for the tree views
constexpr PMIID IID_ISYSFILEDATA = PMIID(0xE03);
constexpr PMIID IID_IBOOLDATA = PMIID(0x1003);

// The host's own interfaces.
constexpr PMIID IID_IPANELCONTROLDATA = PMIID(0x7F1301);
constexpr PMIID IID_IWIDGETPARENT = PMIID(0x7F1302);
constexpr PMIID IID_ITEXTCONTROLDATA = PMIID(0x7F1303);
constexpr PMIID IID_IDROPDOWNLISTCONTROLLER = PMIID(0x7F1304);
constexpr PMIID IID_ISTRINGDATA = PMIID(0x7F1305);
constexpr PMIID IID_IINTDATA = PMIID(0x7F1306);
constexpr PMIID IID_IRSRCIDDATA = PMIID(0x7F1307);
constexpr PMIID IID_IDIALOGCONTROLLER = PMIID(0x7F1309);
constexpr PMIID IID_IDIALOG = PMIID(0x7F130A);
constexpr PMIID IID_IDIALOGMGR = PMIID(0x7F130B);
constexpr PMIID IID_IPANELMGR = PMIID(0x7F130C);
constexpr PMIID IID_IACTIONMANAGER = PMIID(0x7F130D);
constexpr PMIID IID_IMENUMANAGER = PMIID(0x7F130E);
constexpr PMIID IID_IACTIONCOMPONENT = PMIID(0x7F130F);
// IID_IAPPLICATION (0x7F1310) is in HostIDs.h: the session hands out the application.

// Change messages (the `theChange` of ISubject::Change).
constexpr ClassID kTrueStateMessage = ClassID(0x768);      // a button pressed, a box ticked
constexpr ClassID kFalseStateMessage = ClassID(0x7F1301);  // a box unticked
constexpr ClassID kTextChangeStateMessage = ClassID(0x7F1302);
constexpr ClassID kPopupChangeStateMessage = ClassID(0x7F1303);  // a drop-down or list selection
constexpr ClassID kListContentChangeMessage = ClassID(0x7F1304);

// Widget boss classes, one per kind, all derived from kWidgetBoss. A
// plug-in's widget class names one of them as its parent and adds or
// replaces implementations (its control view, observers).
constexpr ClassID kWidgetBoss = ClassID(0x7F1310);
constexpr ClassID kPanelWidgetBoss = ClassID(0x7F1311);
constexpr ClassID kButtonWidgetBoss = ClassID(0x7F1312);
constexpr ClassID kTextWidgetBoss = ClassID(0x7F1313);
constexpr ClassID kEditBoxWidgetBoss = ClassID(0x7F1314);
constexpr ClassID kCheckBoxWidgetBoss = ClassID(0x7F1315);
constexpr ClassID kDropDownWidgetBoss = ClassID(0x7F1316);
constexpr ClassID kPictureWidgetBoss = ClassID(0x7F1317);
constexpr ClassID kTreeWidgetBoss = ClassID(0x7F1318);
constexpr ClassID kListWidgetBoss = ClassID(0x7F1319);
constexpr ClassID kScrollBarWidgetBoss = ClassID(0x7F131A);
constexpr ClassID kStaticLabelWidgetBoss = ClassID(0x7F131B);
// A dialog: a panel that is also the dialog (IDialog), with its controller
// (IDialogController) and its observer of OK and Cancel (IObserver).
constexpr ClassID kDialogBoss = ClassID(0x7F131C);
// The application: IApplication, the panel manager, the dialog manager,
// the action manager and the menu manager.
constexpr ClassID kApplicationBoss = ClassID(0x7F131D);

// Implementations of the host's user interface (registered under kHostPluginID).
constexpr ImplementationID kControlViewImpl = ImplementationID(0x7F1301);
constexpr ImplementationID kWidgetParentImpl = ImplementationID(0x7F1302);
constexpr ImplementationID kPanelControlDataImpl = ImplementationID(0x7F1303);
constexpr ImplementationID kTextControlDataImpl = ImplementationID(0x7F1304);
constexpr ImplementationID kTriStateControlDataImpl = ImplementationID(0x7F1305);
constexpr ImplementationID kBooleanControlDataImpl = ImplementationID(0x7F1306);
constexpr ImplementationID kWidgetStringListImpl = ImplementationID(0x7F1307);
constexpr ImplementationID kDropDownListControllerImpl = ImplementationID(0x7F1308);
constexpr ImplementationID kBoolDataImpl = ImplementationID(0x7F1309);
constexpr ImplementationID kStringDataImpl = ImplementationID(0x7F130A);
constexpr ImplementationID kIntDataImpl = ImplementationID(0x7F130B);
constexpr ImplementationID kSysFileDataImpl = ImplementationID(0x7F130C);
constexpr ImplementationID kRsrcIDDataImpl = ImplementationID(0x7F130D);
constexpr ImplementationID kDialogImpl = ImplementationID(0x7F130E);
constexpr ImplementationID kDialogControllerImpl = ImplementationID(0x7F130F);
constexpr ImplementationID kDialogObserverImpl = ImplementationID(0x7F1310);
constexpr ImplementationID kApplicationImpl = ImplementationID(0x7F1311);
constexpr ImplementationID kPanelMgrImpl = ImplementationID(0x7F1312);
constexpr ImplementationID kDialogMgrImpl = ImplementationID(0x7F1313);
constexpr ImplementationID kActionManagerImpl = ImplementationID(0x7F1314);
constexpr ImplementationID kMenuManagerImpl = ImplementationID(0x7F1315);

// The host's own widgets: the OK and Cancel buttons that dialog layouts
// name, and the path field of the folder chooser.
constexpr WidgetID kInvalidWidgetID = WidgetID(0);
constexpr WidgetID kDefaultWidgetId = WidgetID(0);
constexpr WidgetID kOKButtonWidgetID = WidgetID(0x7F1301);
constexpr WidgetID kCancelButtonWidgetID = WidgetID(0x7F1302);
constexpr WidgetID kFolderChooserPathWidgetID = WidgetID(0x7F1303);

// The folder chooser is a host dialog with this layout number.
constexpr int32 kFolderChooserDialogView = 0x7F01;

constexpr ActionID kInvalidActionID = ActionID(0);

// A resource number ('VIEW', icons, pictures).
typedef int32 RsrcID;
constexpr uint32 kViewRsrcType = 0x56494557;  // 'VIEW'
