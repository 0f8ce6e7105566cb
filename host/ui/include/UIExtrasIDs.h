// Numeric IDs of the layout side, the mouse events, the colours, progress
// bars and the cursors of the user-interface host. Where the system's code
// names a host interface by number, that number is used here; the rest are
// the host's own, at 0x7F1400 and up.
#pragma once
#include "HostTypes.h"

// Interfaces named by number in the plug-in's design.
constexpr PMIID IID_IACTIVECONTEXT = PMIID(0x122);  // also the protocol of its changes
constexpr PMIID IID_ILAYOUTTARGET = PMIID(0x17F);
constexpr PMIID IID_ITOOLBOXUTILS = PMIID(0x19B);
constexpr PMIID IID_IINTEGRATORTARGET = PMIID(0x19E);
constexpr PMIID IID_ISELECTIONMANAGER = PMIID(0x28E);
// A widget's observer of the active selection and the front document, besides
// its own IID_IOBSERVER: attached and detached with the widget.
constexpr PMIID IID_IACTIVESELECTIONOBSERVER = PMIID(0x614);
constexpr PMIID IID_IDOCUMENT = PMIID(0xE02);  // names a change of the context's document
constexpr PMIID IID_IUIDDATA = PMIID(0x1004);
constexpr PMIID IID_ILAYOUTCMDDATA = PMIID(0x1005);  // names a change of the context's document
constexpr PMIID IID_IGRAPHICSPORT = PMIID(0x1605);
constexpr PMIID IID_IUICOLORUTILS = PMIID(0x2203);
constexpr PMIID IID_ISELECTIONUTILS = PMIID(0x16103);
constexpr PMIID IID_ILAYOUTCONTROLDATA = PMIID(0x1D00C);

// The host's own interfaces.
constexpr PMIID IID_IEVENTHANDLER = PMIID(0x7F1401);
constexpr PMIID IID_ILAYOUTSELECTIONSUITE = PMIID(0x7F1402);
constexpr PMIID IID_ITEXTSELECTIONSUITE = PMIID(0x7F1403);

// Classes: the active context, the front layout view, the abstract
// selection (where plug-ins add their selection suites for callers) and
// the layout selection (a concrete selection, where plug-ins add the
// suites that read it).
constexpr ClassID kActiveContextBoss = ClassID(0x7F1401);
constexpr ClassID kLayoutViewBoss = ClassID(0x7F1402);
constexpr ClassID kAbstractSelectionBoss = ClassID(0x7F1403);
constexpr ClassID kLayoutSelectionBoss = ClassID(0x7F1404);

// Implementations (registered under kHostPluginID).
constexpr ImplementationID kUIColorUtilsImpl = ImplementationID(0x7F1401);
constexpr ImplementationID kActiveContextImpl = ImplementationID(0x7F1402);
constexpr ImplementationID kLayoutControlDataImpl = ImplementationID(0x7F1403);
constexpr ImplementationID kSelectionManagerImpl = ImplementationID(0x7F1404);
constexpr ImplementationID kIntegratorTargetImpl = ImplementationID(0x7F1405);
constexpr ImplementationID kLayoutSelectionSuiteImpl = ImplementationID(0x7F1406);
constexpr ImplementationID kTextSelectionSuiteImpl = ImplementationID(0x7F1407);
constexpr ImplementationID kLayoutTargetImpl = ImplementationID(0x7F1408);
constexpr ImplementationID kSelectionUtilsImpl = ImplementationID(0x7F1409);
constexpr ImplementationID kToolBoxUtilsImpl = ImplementationID(0x7F140A);
constexpr ImplementationID kUIDDataImpl = ImplementationID(0x7F140C);
constexpr ImplementationID kLayoutCmdDataImpl = ImplementationID(0x7F140D);
constexpr ImplementationID kSetLayoutPageCmdImpl = ImplementationID(0x7F140E);
// The host's default event handler of a widget: every event unhandled.
constexpr ImplementationID kDefaultEventHandlerImpl = ImplementationID(0x7F140B);

// Change messages: the front document changed (protocol IID_IACTIVECONTEXT).
constexpr ClassID kActiveDocumentChangedMessage = ClassID(0x7F1405);
// The layout selection of the front document changed (protocol
// IID_ISELECTIONMANAGER, on the active context's subject; no data).
constexpr ClassID kLayoutSelectionChangedMessage = ClassID(0x7F1406);

// Commands.
constexpr ClassID kSetLayoutPageCmdBoss = ClassID(0x53A);  // make a page (and its spread) current

// Tools of the toolbox.
constexpr uint32 kPointerToolType = 0x1D010;  // the selection tool
constexpr uint32 kDirectSelectToolType = 0x7F1401;
constexpr uint32 kTextToolType = 0x7F1402;
constexpr uint32 kHandToolType = 0x7F1403;
