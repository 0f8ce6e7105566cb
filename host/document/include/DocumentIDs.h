// IDs of the document model: the classes of the objects in a document's
// database, the command classes that change them, and the interfaces and
// protocols observers use. Where the system names a host class or
// interface by number, that number is used; the others are the host's own,
// from 0x7F0100 up. Resource files may use every name below.
#pragma once
#include "HostTypes.h"

// ---------------------------------------------------------------- object classes
// Every object class answers IID_ISUBJECT. Plug-ins extend the page-item
// classes by adding interfaces to kPageItemBoss (all page items inherit it)
// and documents through kDocBoss; persistent implementations added that way
// are saved with the document.
constexpr ClassID kDocBoss = ClassID(0x7F0100);
constexpr ClassID kSpreadBoss = ClassID(0x7F0101);
constexpr ClassID kMasterPagesBoss = ClassID(0x7F0102);  // a master spread
constexpr ClassID kPageBoss = ClassID(0x7F0103);
constexpr ClassID kDocumentLayerBoss = ClassID(0x7F0104);
constexpr ClassID kSpreadLayerBoss = ClassID(0x7F0105);
constexpr ClassID kPageItemBoss = ClassID(0x7F0106);    // base of every page item
constexpr ClassID kSplineItemBoss = ClassID(0x7F0107);  // rectangles, ellipses, polygons, paths, frames
constexpr ClassID kGroupItemBoss = ClassID(0x401);      // a group
constexpr ClassID kImageItemBoss = ClassID(0x7F0108);   // placed content inside a graphic frame
constexpr ClassID kGuideItemBoss = ClassID(0x7F0109);
constexpr ClassID kColorBoss = ClassID(0x7F010A);  // a colour, named (a swatch) or unnamed
constexpr ClassID kStrokeStyleBoss = ClassID(0x7F010B);
constexpr ClassID kObjectStyleBoss = ClassID(0x7F010C);
constexpr ClassID kTextStoryBoss = ClassID(0x7F010D);
constexpr ClassID kLinkBoss = ClassID(0x7F010E);
constexpr ClassID kSectionBoss = ClassID(0x7F010F);
constexpr ClassID kBookBoss = ClassID(0x7F0110);
constexpr ClassID kBookContentBoss = ClassID(0x7F0111);

// ---------------------------------------------------------------- interfaces and protocols
constexpr PMIID IID_IXMLELEMENT = PMIID(0x7F0101);
constexpr PMIID IID_IHOSTMODELCOMMAND = PMIID(0x7F0102);
constexpr PMIID IID_IRESPONDER = PMIID(0x7F0103);
constexpr PMIID IID_IPLACERESPONDER = PMIID(0x7F0150);  // told after a place replaced a frame's content
// Protocols of model changes broadcast on an object's subject.
constexpr PMIID IID_ISCRIPTLABEL = PMIID(0x7703);   // script labels of the object
constexpr PMIID IID_IHIERARCHY = PMIID(0x2C04);     // children added, removed, reordered
constexpr PMIID IID_IGEOMETRY = PMIID(0x16C8);      // bounds or matrix changed
constexpr PMIID IID_IGRAPHICSTYLE = PMIID(0x16D9);  // appearance changed
constexpr PMIID IID_IDOCUMENTLAYER = PMIID(0x302);  // a layer's settings changed
constexpr PMIID IID_ISPREADLIST = PMIID(0x501);     // spreads or pages added, removed
constexpr PMIID IID_ISWATCHLIST = PMIID(0x1F02);    // swatches added, changed
// On a document's subject: page items were added to the document (new,
// duplicated, pasted, placed). The change is kNewPageItemMessage and
// changedBy the command (ICommand*), whose item list holds the new items.
constexpr PMIID IID_IHIERARCHY_DOCUMENT = PMIID(0x2C2A);
constexpr ClassID kNewPageItemMessage = ClassID(0x2C19);

// ---------------------------------------------------------------- commands
// The model's changes are processed as commands of these classes, so they
// show in the command journal (CmdUtils::GetJournal, CommandJournal.h).
constexpr ClassID kNewDocCmdBoss = ClassID(0x7F0120);
constexpr ClassID kOpenLayoutCmdBoss = ClassID(0x1D01C);
constexpr ClassID kSetDocNameCmdBoss = ClassID(0xE09);
constexpr ClassID kNewPageCmdBoss = ClassID(0x508);
constexpr ClassID kDeletePageCmdBoss = ClassID(0x509);
constexpr ClassID kSetPageMarginsCmdBoss = ClassID(0x50C);
constexpr ClassID kSetPageSizeCmdBoss = ClassID(0x7F0121);
constexpr ClassID kPageSetupPrefsCmdBoss = ClassID(0x512);
constexpr ClassID kApplyMasterSpreadCmdBoss = ClassID(0x140D);
constexpr ClassID kNewMasterSpreadCmdBoss = ClassID(0x7F0122);
constexpr ClassID kOverrideMasterPageItemCmdBoss = ClassID(0x7F0123);
constexpr ClassID kNewSectionCmdBoss = ClassID(0x7F0124);
constexpr ClassID kModifySectionCmdBoss = ClassID(0x7F0125);
constexpr ClassID kNewLayerCmdBoss = ClassID(0x304);
constexpr ClassID kShowLayerCmdBoss = ClassID(0x308);
constexpr ClassID kPrintLayerCmdBoss = ClassID(0x323);
constexpr ClassID kDeleteLayerCmdBoss = ClassID(0x7F0126);
constexpr ClassID kSetActiveLayerCmdBoss = ClassID(0x7F0127);
constexpr ClassID kNewGuideItemCmdBoss = ClassID(0x3303);
constexpr ClassID kNewPageItemCmdBoss = ClassID(0x7F0128);
constexpr ClassID kCreateMultiColumnItemCmdBoss = ClassID(0x264);  // a new text frame
constexpr ClassID kGroupCmdBoss = ClassID(0x405);
constexpr ClassID kUngroupCmdBoss = ClassID(0x7F0129);
constexpr ClassID kMoveToGroupCmdBoss = ClassID(0x7F0139);  // an item into a group
constexpr ClassID kDeleteCmdBoss = ClassID(0xF02);
constexpr ClassID kDuplicateCmdBoss = ClassID(0x7F012A);
constexpr ClassID kPasteCmdBoss = ClassID(0x7F0150);
constexpr ClassID kSetItemNameCmdBoss = ClassID(0x7F012B);
constexpr ClassID kConvertShapeCmdBoss = ClassID(0x6242);
constexpr ClassID kTransformPageItemsCmdBoss = ClassID(0x2C44);
constexpr ClassID kResizeItemsCmdBoss = ClassID(0x7F012C);
constexpr ClassID kSetTextInsetCmdBoss = ClassID(0x370E);
constexpr ClassID kTextFrameColumnsCmdBoss = ClassID(0x7F012D);
constexpr ClassID kGraphicAttrCmdBoss = ClassID(0x7F012E);   // stroke, fill, tints, caps, arrowheads
constexpr ClassID kTransparencyCmdBoss = ClassID(0x7F012F);  // opacity, blend mode
constexpr ClassID kSetCornerCmdBoss = ClassID(0x6E4D);
constexpr ClassID kApplyObjectStyleCmdBoss = ClassID(0x7F0130);
constexpr ClassID kNewObjectStyleCmdBoss = ClassID(0x7F0131);
constexpr ClassID kTextWrapCmdBoss = ClassID(0x7F0132);
constexpr ClassID kSetLockPositionCmdBoss = ClassID(0x7F0133);
constexpr ClassID kFittingCmdBoss = ClassID(0x7F0134);
constexpr ClassID kNewColorCmdBoss = ClassID(0x1F03);
constexpr ClassID kAddSwatchCmdBoss = ClassID(0x1F1A);
constexpr ClassID kEditColorCmdBoss = ClassID(0x7F0135);
constexpr ClassID kImportCmdBoss = ClassID(0x7304);
constexpr ClassID kPlaceItemInGraphicFrameCmdBoss = ClassID(0x7313);
constexpr ClassID kImportAndPlaceCmdBoss = ClassID(0x7312);
constexpr ClassID kRelinkCmdBoss = ClassID(0x7F0136);
constexpr ClassID kDeleteLinksCmdBoss = ClassID(0x7F0137);
constexpr ClassID kImportXMLFileCmdBoss = ClassID(0xBF0D);
constexpr ClassID kLinkTextFramesCmdBoss = ClassID(0x213);
constexpr ClassID kUnlinkTextFramesCmdBoss = ClassID(0x214);
constexpr ClassID kPageTransitionCmdBoss = ClassID(0x7F0138);
constexpr ClassID kWatermarkPrefsCmdBoss = ClassID(0x16329);
constexpr ClassID kNewBookCmdBoss = ClassID(0x10004);
constexpr ClassID kSaveBookCmdBoss = ClassID(0x10006);
constexpr ClassID kCloseBookCmdBoss = ClassID(0x10008);
constexpr ClassID kAddDocToBookCmdBoss = ClassID(0x1000C);
constexpr ClassID kMoveBookContentCmdBoss = ClassID(0x10009);
constexpr ClassID kSetBookPaginationCmdBoss = ClassID(0x10015);
constexpr ClassID kRepaginateBookCmdBoss = ClassID(0x1000D);

// Host implementations of the document model (kHostPluginID).
constexpr ImplementationID kHostModelCommandImpl = ImplementationID(0x7F0100);
constexpr ImplementationID kHostDocumentImpl = ImplementationID(0x7F0101);  // IDocument on kDocBoss
