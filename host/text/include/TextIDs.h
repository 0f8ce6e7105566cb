// IDs of the host's text model: the classes of its objects in a document's
// database, the command classes that change text and styles, and the
// interfaces it serves. Where the system names a host class or interface by
// number, that number is used; the others are the text model's own, from
// 0x7F0300 up. Resource files may use every name below.
#pragma once
#include "HostTypes.h"

// ---------------------------------------------------------------- object classes
constexpr ClassID kParaStyleBoss = ClassID(0x7F0300);
constexpr ClassID kCharStyleBoss = ClassID(0x7F0301);
constexpr ClassID kTableStyleBoss = ClassID(0x7F0302);
constexpr ClassID kCellStyleBoss = ClassID(0x7F0303);
constexpr ClassID kFontFamilyBoss = ClassID(0x7F0304);
constexpr ClassID kLanguageBoss = ClassID(0x7F0305);
constexpr ClassID kTextVariableBoss = ClassID(0x7F0306);
// Owned items of a story: an anchored object and a text-variable instance.
constexpr ClassID kInlineBoss = ClassID(0x262);
constexpr ClassID kTextVariableInstanceBoss = ClassID(0xCA64);
// Hyperlinks: a text source, a URL destination, a hyperlink.
constexpr ClassID kHyperlinkTextSourceBoss = ClassID(0x7F0307);
constexpr ClassID kHyperlinkURLDestinationBoss = ClassID(0x7F0308);
constexpr ClassID kHyperlinkBoss = ClassID(0x7F0309);

// The strands of a story, as the system names them (for reference only:
// the text model keeps paragraph, character and owned-item data itself).
constexpr ClassID kParaAttrStrandBoss = ClassID(0x236);
constexpr ClassID kCharAttrStrandBoss = ClassID(0x235);
constexpr ClassID kOwnedItemStrandBoss = ClassID(0x208);

// Text-variable kinds (the variable's type class).
constexpr ClassID kCustomTextVariableBoss = ClassID(0xCAA3);  // fixed text

// Numbering formats of numbered lists (the value of the numbering-format attribute).
constexpr ClassID kArabicNumberingFormatBoss = ClassID(0x1A477);       // 1, 2, 3
constexpr ClassID kArabicZeroNumberingFormatBoss = ClassID(0x1A497);   // 01, 02, 03
constexpr ClassID kUpperRomanNumberingFormatBoss = ClassID(0x1A478);   // I, II, III
constexpr ClassID kLowerRomanNumberingFormatBoss = ClassID(0x1A479);   // i, ii, iii
constexpr ClassID kUpperLetterNumberingFormatBoss = ClassID(0x1A47A);  // A, B, C
constexpr ClassID kLowerLetterNumberingFormatBoss = ClassID(0x1A47B);  // a, b, c

// ---------------------------------------------------------------- commands
constexpr ClassID kCreateParaStyleCmdBoss = ClassID(0x20C);
constexpr ClassID kCreateCharStyleCmdBoss = ClassID(0x20D);
constexpr ClassID kEditTextStyleCmdBoss = ClassID(0x25D);
constexpr ClassID kCreateTableStyleCmdBoss = ClassID(0xB60F);
constexpr ClassID kEditTableStyleCmdBoss = ClassID(0x20302);
constexpr ClassID kCreateCellStyleCmdBoss = ClassID(0x2021C);
constexpr ClassID kEditCellStyleCmdBoss = ClassID(0x10461);
constexpr ClassID kAddLanguageCmdBoss = ClassID(0x2D08);
constexpr ClassID kInsertBreakCharacterCmdBoss = ClassID(0x29C);
constexpr ClassID kNewAnchoredFrameCmdBoss = ClassID(0x26A);
constexpr ClassID kInsertTextCmdBoss = ClassID(0x7F0310);
constexpr ClassID kDeleteTextCmdBoss = ClassID(0x7F0311);
constexpr ClassID kReplaceTextCmdBoss = ClassID(0x7F0312);
constexpr ClassID kApplyTextStyleCmdBoss = ClassID(0x7F0313);
constexpr ClassID kApplyTextAttrCmdBoss = ClassID(0x7F0314);
constexpr ClassID kClearTextOverridesCmdBoss = ClassID(0x7F0315);
constexpr ClassID kCreateTextVariableCmdBoss = ClassID(0x7F0316);
constexpr ClassID kInsertTextVariableCmdBoss = ClassID(0x7F0317);
constexpr ClassID kConvertVariableToTextCmdBoss = ClassID(0x7F0318);
constexpr ClassID kSetDefaultStyleCmdBoss = ClassID(0x7F0319);
constexpr ClassID kAnchoredObjectSettingsCmdBoss = ClassID(0x7F031A);
constexpr ClassID kDeleteStyleCmdBoss = ClassID(0x7F031B);
constexpr ClassID kSetStoryLockCmdBoss = ClassID(0x7F031C);
constexpr ClassID kEditObjectStyleCmdBoss = ClassID(0x7F031D);
constexpr ClassID kNewHyperlinkTextSourceCmdBoss = ClassID(0x7F031E);
constexpr ClassID kNewURLDestinationCmdBoss = ClassID(0x7F031F);
constexpr ClassID kNewHyperlinkCmdBoss = ClassID(0x7F0320);
constexpr ClassID kHyperlinkAppearanceCmdBoss = ClassID(0x7F0321);

// ---------------------------------------------------------------- interfaces
// The attribute object's own interface (every text, table and cell
// attribute answers it; see TextAttributes.h).
constexpr PMIID IID_IATTRREPORT = PMIID(0x232);
// A text frame's column: served by every spline item; answers only for text
// frames (HostText::QueryTextFrameColumn).
constexpr PMIID IID_ITEXTFRAMECOLUMN = PMIID(0x7F0301);
// Protocol broadcast on a story's subject when its text or formatting changes.
constexpr PMIID IID_ITEXTMODEL = PMIID(0x202);
// Protocol broadcast on a style's subject when it changes.
constexpr PMIID IID_ISTYLEINFO = PMIID(0x218);

// Implementations of the text model (kHostPluginID); its commands use
// the document model's kHostModelCommandImpl.
constexpr ImplementationID kAttrReportImpl = ImplementationID(0x7F0301);
constexpr ImplementationID kTextFrameColumnImpl = ImplementationID(0x7F0302);
// 0x7F0310 .. 0x7F033F: the attribute value interfaces (TextAttributes.cpp).
