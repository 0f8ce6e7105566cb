// The plug-in's IDs, each declared once here as an offset from the plug-in
// prefix. ZantrixID.h makes a constant of each; the build writes the "ids"
// block of the plug-in's resource file from them (Resources/MakeResourceFile.cpp);
// the plug-in's factory list (Shell/PlugInEntry.cpp) takes every
// implementation marked Built, whose class registers itself with
// HOST_REGISTER_IMPL or HOST_REGISTER_PERSISTENT_IMPL.
//
// To build a planned implementation: mark it Built here, and register its
// class in its source. Nothing else lists it.
#pragma once

// X(name, offset)
#define ZX_INTERFACE_IDS(X)          \
    X(IID_IPROJECTTVDATAMODEL, 0x00) \
    X(IID_ISELECTIONSUITE, 0x01)     \
    X(IID_IMTOPTIONS, 0x02)          \
    X(IID_IMTFACADE, 0x03)           \
    X(IID_IIVDEFAULTEH, 0x04)        \
    X(IID_IMTDOCUMENTOBSERVER, 0x07) \
    X(IID_IMTPAGEITEMOBSERVER, 0x0A) \
    X(IID_IMTDRAGDATA, 0x0B)         \
    X(IID_IMTOBJECTDATA, 0x3A)

// X(name, offset)
#define ZX_CLASS_IDS(X)               \
    X(kMTActionComponentBoss, 0x00)   \
    X(kMTChangeOptionsCmdBoss, 0x05)  \
    X(kMTStartupShutdownBoss, 0x06)   \
    X(kMTDialogBoss, 0x07)            \
    X(kMTTreeNodeWidgetBoss, 0x0A)    \
    X(kMTSetScriptTagCmdBoss, 0x0F)   \
    X(kMTPanelWidgetBoss, 0x20)       \
    X(kMTPreviewWidgetBoss, 0x21)     \
    X(kMTDocumentResponderBoss, 0x2B) \
    X(kMTReplaceResponderBoss, 0x2E)  \
    X(kProjectTVWidgetBoss, 0x31)     \
    X(kMTButtonWidgetBoss, 0x32)      \
    X(kRVTreeWidgetBoss, 0x39)        \
    X(kEBTreeViewWidgetBoss, 0x3C)    \
    X(kCBItemsTreeBoss, 0x3E)         \
    X(kCBFieldsTreeBoss, 0x3F)        \
    X(kIVGridPanelWidgetBoss, 0x42) \
    X(kIVThumbnailWidgetBoss, 0x49) \
    ZX_DIALOG_CLASS_IDS(X)          \
    ZX_DRAG_CLASS_IDS(X)            \
    ZX_DROP_CLASS_IDS(X)

// The plug-in menu's actions. X(name, offset)
#define ZX_ACTION_IDS(X)               \
    X(kMTAboutActionID, 0x03)          \
    X(kMTLanguageActionID, 0x05)       \
    X(kMTLogInActionID, 0x06)          \
    X(kMTLogOffActionID, 0x07)         \
    X(kMTWipeCacheActionID, 0x08)      \
    X(kMTHighResActionID, 0x0A)        \
    X(kMTLowResActionID, 0x0B)         \
    X(kMTChangePasswordActionID, 0x10) \
    X(kMTSettingsActionID, 0x11)       \
    X(kMTServerHostActionID, 0x12)

// The panels, their trees and the main panel's widgets. X(name, offset)
#define ZX_WIDGET_IDS(X)                  \
    X(kMTPanelWidgetID, 0x00)             \
    X(kMTAddButtonWidgetID, 0x01)         \
    X(kMTLoadButtonWidgetID, 0x02)        \
    X(kMTSaveButtonWidgetID, 0x03)        \
    X(kMTSaveContentButtonWidgetID, 0x04) \
    X(kMTDeleteButtonWidgetID, 0x05)      \
    X(kMTUpButtonWidgetID, 0x06)          \
    X(kMTDownButtonWidgetID, 0x07)        \
    X(kMTRefreshButtonWidgetID, 0x08)     \
    X(kMTTreeViewWidgetID, 0x09)          \
    X(kMTTreeNodeWidgetID, 0x0A)          \
    X(kMTTreeNodeIconWidgetID, 0x0C)      \
    X(kMTTreeNodeNameWidgetID, 0x0D)      \
    X(kMTUserNameWidgetID, 0x10)          \
    X(kMTPasswordWidgetID, 0x11)          \
    X(kMTLogInMarkerWidgetID, 0x12)       \
    X(kMTMoveFirstButtonWidgetID, 0x29)   \
    X(kMTMoveLastButtonWidgetID, 0x2A)    \
    X(kMTDuplicateButtonWidgetID, 0x2F)   \
    X(kMTLanguageFlagWidgetID, 0x33)      \
    X(kMTLanguageNameWidgetID, 0x34)      \
    X(kMTSelectFrameButtonWidgetID, 0x3A) \
    X(kRVSelectFrameButtonWidgetID, 0x3B) \
    X(kIVPanelWidgetID, 0x3D)             \
    X(kIVScrollPanelWidgetID, 0x42)       \
    X(kIVPreviewAreaWidgetID, 0x43)       \
    X(kIVTreeViewWidgetID, 0x44)          \
    X(kIVListPanelWidgetID, 0x45)         \
    X(kIVScrollBarWidgetID, 0x46)         \
    X(kIVPreviewWidgetID, 0x47)           \
    X(kIVThumbnailWidgetID, 0x48)         \
    X(kIVThumbnailPanelWidgetID, 0x49)    \
    X(kIVThumbnailImageWidgetID, 0x4B)    \
    X(kIVThumbnailNameWidgetID, 0x4C)     \
    X(kIVRefreshButtonWidgetID, 0x4D)     \
    X(kIVFindButtonWidgetID, 0x51)        \
    X(kMTAddNoteButtonWidgetID, 0x50)     \
    X(kMTWebHostDropDownWidgetID, 0x76)   \
    X(kWBPanelWidgetID, 0x77)             \
    X(kWBTreeViewWidgetID, 0x79)          \
    X(kWBRefreshButtonWidgetID, 0x7D)     \
    X(kWBOpenProjectButtonWidgetID, 0x7F) \
    X(kWBWorkflowTextWidgetID, 0x80)      \
    X(kWBStateTextWidgetID, 0x81)         \
    X(kWBInfo1TextWidgetID, 0x82)         \
    X(kWBInfo2TextWidgetID, 0x83)         \
    X(kMTCheckOutButtonWidgetID, 0x84)    \
    X(kMTCheckInButtonWidgetID, 0x85)     \
    X(kWBAcceptButtonWidgetID, 0x86)      \
    X(kWBCommandsDropDownWidgetID, 0x87)  \
    X(kWBOwnerTextWidgetID, 0x88)         \
    X(kMTOwnerTextWidgetID, 0x89)         \
    X(kWBCommentLabelWidgetID, 0x8B)      \
    X(kWBCommentTextWidgetID, 0x8C)       \
    X(kLBPanelWidgetID, 0x92)             \
    X(kLBRefreshButtonWidgetID, 0x93)     \
    X(kLBTreeViewWidgetID, 0x95)          \
    X(kLBLoadButtonWidgetID, 0x96)        \
    X(kLBSaveButtonWidgetID, 0x97)        \
    X(kLBAddButtonWidgetID, 0x98)         \
    X(kLBAddFolderButtonWidgetID, 0x9A)   \
    X(kLBDeleteButtonWidgetID, 0x9B)      \
    X(kLBCutButtonWidgetID, 0x9E)         \
    X(kLBCopyButtonWidgetID, 0x9F)        \
    X(kLBPasteButtonWidgetID, 0xA0)       \
    X(kEBPanelWidgetID, 0xBD)             \
    X(kEBRefreshButtonWidgetID, 0xBE)     \
    X(kEBTreeViewWidgetID, 0xBF)          \
    X(kEBLoadButtonWidgetID, 0xC0)        \
    X(kEBSaveButtonWidgetID, 0xC1)        \
    X(kCBPanelWidgetID, 0xFA)             \
    X(kCBRefreshButtonWidgetID, 0xFB)     \
    X(kCBTreeViewWidgetID, 0xFC)          \
    X(kCBFieldsTreeViewWidgetID, 0x10F)   \
    X(kCBInsertVarButtonWidgetID, 0x110)  \
    X(kEBAddItemButtonWidgetID, 0x118)    \
    X(kEBAddFolderButtonWidgetID, 0x119)  \
    X(kEBDeleteButtonWidgetID, 0x11A)     \
    X(kEBCutButtonWidgetID, 0x11B)        \
    X(kEBCopyButtonWidgetID, 0x11C)       \
    X(kEBPasteButtonWidgetID, 0x11D)      \
    X(kEBMoveFirstButtonWidgetID, 0x11E)  \
    X(kEBMoveLastButtonWidgetID, 0x11F)   \
    X(kEBUpButtonWidgetID, 0x120)         \
    X(kEBDownButtonWidgetID, 0x121)       \
    X(kEBInsertVarButtonWidgetID, 0x122)  \
    X(kLBMoveFirstButtonWidgetID, 0x1F4)  \
    X(kLBMoveLastButtonWidgetID, 0x1F5)   \
    X(kLBUpButtonWidgetID, 0x1F6)         \
    X(kLBDownButtonWidgetID, 0x1F7)       \
    X(kMTFindItemButtonWidgetID, 0x1F8)   \
    X(kIVItemNameInfoWidgetID, 0x223)     \
    X(kIVDisplayNameInfoWidgetID, 0x224)  \
    X(kIVDimensionsInfoWidgetID, 0x225)   \
    X(kIVFormatInfoWidgetID, 0x226)       \
    X(kIVSizeInfoWidgetID, 0x227)         \
    X(kRVPanelWidgetID, 0x229)            \
    X(kRVTreeViewWidgetID, 0x22A)         \
    X(kRVLoadButtonWidgetID, 0x22B)       \
    ZX_DIALOG_WIDGET_IDS(X)

// The modal dialogs' widgets and the settings dialog's. X(name, offset)
#define ZX_DIALOG_WIDGET_IDS(X)                 \
    X(kMTDropDownLabelWidgetID, 0x14)           \
    X(kMTDropDownWidgetID, 0x15)                \
    X(kMTEditBoxLabelWidgetID, 0x17)            \
    X(kMTEditBoxWidgetID, 0x18)                 \
    X(kMTNumberLabelWidgetID, 0x31)             \
    X(kMTNumberEditBoxWidgetID, 0x32)           \
    X(kMTChoiceDropDownWidgetID, 0x90)          \
    X(kMTChoiceLabelWidgetID, 0x91)             \
    X(kMTItemNameWidgetID, 0xA9)                \
    X(kMTThirdTextWidgetID, 0xAA)               \
    X(kMTPropertyCheckBoxWidgetID, 0xAB)        \
    X(kMTMasterPrefixWidgetID, 0xB5)            \
    X(kMTMasterBaseWidgetID, 0xB7)              \
    X(kMTSpreadIDWidgetID, 0xB9)                \
    X(kMTFlowOrderWidgetID, 0xBB)               \
    X(kMTSaveFirstCheckBoxWidgetID, 0x136)      \
    X(kMTSaveSecondCheckBoxWidgetID, 0x137)     \
    X(kMTScalingDropDownWidgetID, 0x20B)        \
    X(kMTMergePathWidgetID, 0x20D)              \
    X(kMTMergeFieldWidgetID, 0x20F)             \
    X(kMTChildItemsCheckBoxWidgetID, 0x211)     \
    X(kMTSingleTableCheckBoxWidgetID, 0x212)    \
    X(kMTFolderButtonWidgetID, 0x214)           \
    X(kMTProjectFolderWidgetID, 0x215)          \
    X(kMTConnectionRowTextWidgetID, 0x219)      \
    X(kMTConnectionRowWidgetID, 0x21A)          \
    X(kMTConnectionsListWidgetID, 0x21B)        \
    X(kMTAddConnectionButtonWidgetID, 0x21C)    \
    X(kMTRemoveConnectionButtonWidgetID, 0x21D) \
    X(kMTEditConnectionButtonWidgetID, 0x21E)   \
    X(kMTEditBoxHintWidgetID, 0x21F)            \
    X(kMTDisplayNameLabelWidgetID, 0x220)       \
    X(kMTDisplayNameWidgetID, 0x221)            \
    X(kMTItemDisplayNameWidgetID, 0x222)        \
    X(kMTFlowMasterBaseWidgetID, 0x22C)         \
    X(kMTFlowMasterPrefixWidgetID, 0x22D)       \
    X(kMTFlowCheckBoxWidgetID, 0x22E)           \
    X(kMTConnectionCheckWidgetID, 0x22F)

// The modal dialogs' classes and the server list's. X(name, offset)
#define ZX_DIALOG_CLASS_IDS(X)          \
    X(kMTSettingsDialogBoss, 0x51)      \
    X(kMTAddConnectionDialogBoss, 0x52) \
    X(kMTConnectionsListWidgetBoss, 0x53)

// The drag and drop classes: the private flavours' data-exchange handlers
// and the node widgets of the trees whose rows are drag sources or drop
// targets. X(name, offset)
#define ZX_DRAG_CLASS_IDS(X)                    \
    X(kIVCustomDataExchangeHandlerBoss, 0x60)   \
    X(kCBFieldDataExchangeHandlerBoss, 0x61)    \
    X(kMTProjectDataExchangeHandlerBoss, 0x62)  \
    X(kCBTreeNodeDataExchangeHandlerBoss, 0x63) \
    X(kEBTreeNodeDataExchangeHandlerBoss, 0x64) \
    X(kMTProjectTreeNodeWidgetBoss, 0x65)       \
    X(kMTLibraryTreeNodeWidgetBoss, 0x66)       \
    X(kCBFieldsTreeNodeWidgetBoss, 0x67)        \
    X(kCBTreeNodeWidgetBoss, 0x68)              \
    X(kEBTreeNodeWidgetBoss, 0x69)

// The layout's flavour helpers, one class each. X(name, offset)
#define ZX_DROP_CLASS_IDS(X)            \
    X(kIVCustomFlavorHelperBoss, 0x70)  \
    X(kCBFieldFlavorHelperBoss, 0x71)   \
    X(kMTProjectFlavorHelperBoss, 0x72) \
    X(kCBGroupFlavorHelperBoss, 0x73)   \
    X(kEBFlavorHelperBoss, 0x74)

// X(name, offset, Built or Planned)
#define ZX_IMPLEMENTATION_IDS(X)                               \
    X(kMTActionComponentImpl, 0x00, Built)                     \
    X(kMTButtonObserverImpl, 0x01, Built)                      \
    X(kMTTipImpl, 0x02, Built)                                 \
    X(kProjectTVWidgetMgrImpl, 0x03, Built)                    \
    X(kProjectTVHierarchyAdapterImpl, 0x04, Built)             \
    X(kProjectTVDataModelImpl, 0x05, Built)                    \
    X(kMTTreeviewObserverImpl, 0x06, Built)                    \
    X(kMTStartupShutdownImpl, 0x07, Built)                     \
    X(kSelectionSuiteASBImpl, 0x08, Built)                     \
    X(kSelectionSuiteCSBImpl, 0x09, Built)                     \
    X(kMTChangeOptionsCmdImpl, 0x0A, Built)                    \
    X(kMTOptionsImpl, 0x0B, Built)                             \
    X(kMTFacadeImpl, 0x0C, Built)                              \
    X(kMTDialogControllerImpl, 0x0D, Built)                    \
    X(kMTTreeviewEventHandlerImpl, 0x0F, Built)                \
    X(kPreviewImpl, 0x10, Built)                               \
    X(kIVScrollBarObserverImpl, 0x11, Built)                   \
    X(kIVGenPanelEventHandlerImpl, 0x12, Built)      \
    X(kPnlTrvDragDropSourceImpl, 0x13, Built)        \
    X(kPnlTrvDropTargetImpl, 0x14, Built)            \
    X(kIVCustomDataExchangeHandlerImpl, 0x15, Built) \
    X(kIVCustomFlavorHelperImpl, 0x16, Built)        \
    X(kMTPanelControlViewImpl, 0x19, Built)                    \
    X(kMTConnectionsListBoxObserverImpl, 0x1A, Built)          \
    X(kMTConnectionsTVHierarchyAdapterImpl, 0x1B, Built)       \
    X(kMTConnectionsTVWidgetMgrImpl, 0x1C, Built)              \
    X(kIVGenericPanelControlViewImpl, 0x1D, Built) \
    X(kIVListBoxItemDragSourceImpl, 0x1E, Built)   \
    X(kMTSetScriptTagCmdImpl, 0x1F, Built)                     \
    X(kCBFieldsTreeviewWidgetMgrImpl, 0x20, Built)             \
    X(kCBFieldsTreeNodeDragSourceImpl, 0x21, Built)            \
    X(kCBFieldDataExchangeHandlerImpl, 0x23, Built)            \
    X(kCBFieldFlavorHelperImpl, 0x24, Built)                   \
    X(kIVGenericPanelWithScrollBarPanoramaImpl, 0x28, Built)   \
    X(kCBTreeviewWidgetMgrImpl, 0x29, Built)                   \
    X(kMTDocumentObserverImpl, 0x2A, Built)                    \
    X(kMTDocumentResponderImpl, 0x2B, Built)                   \
    X(kMTDocumentServiceProviderImpl, 0x2C, Built)             \
    X(kMTReplaceServiceProviderImpl, 0x2D, Built)              \
    X(kMTReplaceResponderImpl, 0x2E, Built)                    \
    X(kMTProjectDataExchangeHandlerImpl, 0x2F, Built)          \
    X(kMTProjectFlavorHelperImpl, 0x30, Built)                 \
    X(kCBTreeNodeDataExchangeHandlerImpl, 0x34, Built)         \
    X(kCBTreeNodeDragSourceImpl, 0x35, Built)                  \
    X(kCBGroupFlavorHelperImpl, 0x36, Built)                   \
    X(kMTDialogObserverImpl, 0x37, Built)                      \
    X(kRVTreeviewWidgetMgrImpl, 0x38, Built)           \
    X(kRVDataModelImpl, 0x39, Built)                   \
    X(kMTObjectDataPersistImpl, 0x3A, Built)           \
    X(kRVSelectionObserverImpl, 0x3B, Built)           \
    X(kEBTreeviewWidgetMgrImpl, 0x3C, Built)           \
    X(kEBTreeNodeDragSourceImpl, 0x3D, Built)          \
    X(kEBTreeNodeDataExchangeHandlerImpl, 0x3E, Built) \
    X(kEBFlavorHelperImpl, 0x3F, Built)                \
    X(kMTDrawablePageItemObserverImpl, 0x40, Built)    \
    X(kIVGenericPanelWithScrollBarEHImpl, 0x41, Built) \
    X(kMTDragDataImpl, 0x43, Built)                    \
    X(kMTAddConnectionDialogControllerImpl, 0x44, Built)
