// The plug-in's fixed identifiers. Class, interface, implementation,
// action and widget IDs are separate spaces that all start at the plug-in
// prefix, so one number means different things in different spaces.
#pragma once
#include "HostTypes.h"

constexpr uint32 kMTPrefix = 0x149700;
constexpr PluginID kMTPluginID = PluginID(kMTPrefix);

// Interfaces
constexpr PMIID IID_IPROJECTTVDATAMODEL = PMIID(kMTPrefix + 0x00);
constexpr PMIID IID_IMTOPTIONS = PMIID(kMTPrefix + 0x02);
constexpr PMIID IID_IMTFACADE = PMIID(kMTPrefix + 0x03);
constexpr PMIID IID_IMTDRAGDATA = PMIID(kMTPrefix + 0x0B);

// Classes
constexpr ClassID kMTChangeOptionsCmdBoss = ClassID(kMTPrefix + 0x05);

// Implementations
#define ZX_IMPL(name, offset) constexpr ImplementationID name = ImplementationID(kMTPrefix + offset);
ZX_IMPL(kMTActionComponentImpl, 0x00)
ZX_IMPL(kMTButtonObserverImpl, 0x01)
ZX_IMPL(kMTTipImpl, 0x02)
ZX_IMPL(kProjectTVWidgetMgrImpl, 0x03)
ZX_IMPL(kProjectTVHierarchyAdapterImpl, 0x04)
ZX_IMPL(kProjectTVDataModelImpl, 0x05)
ZX_IMPL(kMTTreeviewObserverImpl, 0x06)
ZX_IMPL(kMTStartupShutdownImpl, 0x07)
ZX_IMPL(kSelectionSuiteASBImpl, 0x08)
ZX_IMPL(kSelectionSuiteCSBImpl, 0x09)
ZX_IMPL(kMTChangeOptionsCmdImpl, 0x0A)
ZX_IMPL(kMTOptionsImpl, 0x0B)
ZX_IMPL(kMTFacadeImpl, 0x0C)
ZX_IMPL(kMTDialogControllerImpl, 0x0D)
ZX_IMPL(kMTTreeviewEventHandlerImpl, 0x0F)
ZX_IMPL(kPreviewImpl, 0x10)
ZX_IMPL(kIVScrollBarObserverImpl, 0x11)
ZX_IMPL(kIVGenPanelEventHandlerImpl, 0x12)
ZX_IMPL(kPnlTrvDragDropSourceImpl, 0x13)
ZX_IMPL(kPnlTrvDropTargetImpl, 0x14)
ZX_IMPL(kIVCustomDataExchangeHandlerImpl, 0x15)
ZX_IMPL(kIVCustomFlavorHelperImpl, 0x16)
ZX_IMPL(kMTPanelControlViewImpl, 0x19)
ZX_IMPL(kMTConnectionsListBoxObserverImpl, 0x1A)
ZX_IMPL(kMTConnectionsTVHierarchyAdapterImpl, 0x1B)
ZX_IMPL(kMTConnectionsTVWidgetMgrImpl, 0x1C)
ZX_IMPL(kIVGenericPanelControlViewImpl, 0x1D)
ZX_IMPL(kIVListBoxItemDragSourceImpl, 0x1E)
ZX_IMPL(kMTSetScriptTagCmdImpl, 0x1F)
ZX_IMPL(kCBFieldsTreeviewWidgetMgrImpl, 0x20)
ZX_IMPL(kCBFieldsTreeNodeDragSourceImpl, 0x21)
ZX_IMPL(kCBFieldDataExchangeHandlerImpl, 0x23)
ZX_IMPL(kCBFieldFlavorHelperImpl, 0x24)
ZX_IMPL(kIVGenericPanelWithScrollBarPanoramaImpl, 0x28)
ZX_IMPL(kCBTreeviewWidgetMgrImpl, 0x29)
ZX_IMPL(kMTDocumentObserverImpl, 0x2A)
ZX_IMPL(kMTDocumentResponderImpl, 0x2B)
ZX_IMPL(kMTDocumentServiceProviderImpl, 0x2C)
ZX_IMPL(kMTReplaceServiceProviderImpl, 0x2D)
ZX_IMPL(kMTReplaceResponderImpl, 0x2E)
ZX_IMPL(kMTProjectDataExchangeHandlerImpl, 0x2F)
ZX_IMPL(kMTProjectFlavorHelperImpl, 0x30)
ZX_IMPL(kCBTreeNodeDataExchangeHandlerImpl, 0x34)
ZX_IMPL(kCBTreeNodeDragSourceImpl, 0x35)
ZX_IMPL(kCBGroupFlavorHelperImpl, 0x36)
ZX_IMPL(kMTDialogObserverImpl, 0x37)
ZX_IMPL(kRVTreeviewWidgetMgrImpl, 0x38)
ZX_IMPL(kRVDataModelImpl, 0x39)
ZX_IMPL(kMTObjectDataPersistImpl, 0x3A)
ZX_IMPL(kRVSelectionObserverImpl, 0x3B)
ZX_IMPL(kEBTreeviewWidgetMgrImpl, 0x3C)
ZX_IMPL(kEBTreeNodeDragSourceImpl, 0x3D)
ZX_IMPL(kEBTreeNodeDataExchangeHandlerImpl, 0x3E)
ZX_IMPL(kEBFlavorHelperImpl, 0x3F)
ZX_IMPL(kMTDrawablePageItemObserverImpl, 0x40)
ZX_IMPL(kIVGenericPanelWithScrollBarEHImpl, 0x41)
ZX_IMPL(kMTDragDataImpl, 0x43)
ZX_IMPL(kMTAddConnectionDialogControllerImpl, 0x44)
#undef ZX_IMPL

// Session-store notifications: change class and protocol.
constexpr ClassID kMTChangeOptionsCmdChange = ClassID(kMTPrefix + 0x05);
constexpr PMIID kMTOptionsProtocol = PMIID(kMTPrefix + 0x02);
