// Style tables of a document: paragraph, character, table, cell and object
// styles. Each kind has its own table with a root style (the top of every
// based-on chain; it holds the defaults), a default style, and the styles
// made later in order of making. A style is an object of the document's
// database: it has a name (unique within its kind, compared exactly), a
// based-on style (the root's is kInvalidUID), a next style, a third style
// reference and a creation setting kept as given, an export tag per export
// kind, and its own AttributeBossList. The merged list of a style applies
// the lists of its chain from the root down to the style itself.
//
// Object styles are the document model's (Appearance.h, HostStyles): their
// names and UIDs come from there; the text model keeps their based-on
// style and attribute list.
//
// Default contents of a new document: see docs/host.md ("The text model").
#pragma once
#include <vector>
#include "Documents.h"
#include "TextAttributes.h"

enum StyleKind {
    kCharacterStyleKind = 0,
    kParagraphStyleKind = 1,
    kTableStyleKind = 2,
    kCellStyleKind = 3,
    kObjectStyleKind = 4,
};

struct StyleInfo {
    PMString name;
    UID basedOn;     // kInvalidUID: none (the root)
    UID nextStyle;   // kInvalidUID: none
    UID thirdStyle;  // kept as given
    int32 kind = kParagraphStyleKind;
    int32 creationSetting = 0;  // kept as given
};

namespace HostTextStyles {
int32 CountStyles(const UIDRef& document, StyleKind kind);  // the root included, first
UID GetNthStyle(const UIDRef& document, StyleKind kind, int32 index);
UID GetRootStyle(const UIDRef& document, StyleKind kind);
// The style new text (or a new table, cell) takes.
UID GetDefaultStyle(const UIDRef& document, StyleKind kind);
ErrorCode SetDefaultStyle(const UIDRef& document, StyleKind kind, UID style);  // kSetDefaultStyleCmdBoss
// Exact, case-sensitive name; kInvalidUID when none.
UID FindStyle(const UIDRef& document, StyleKind kind, const PMString& name);
bool16 IsStyle(const UIDRef& ref);
// The kind; -1 for anything else.
int32 GetKind(const UIDRef& style);

// A new style (kCreateParaStyleCmdBoss, kCreateCharStyleCmdBoss,
// kCreateTableStyleCmdBoss, kCreateCellStyleCmdBoss; object styles through
// the document model). info.basedOn kInvalidUID means no based-on style
// (the style stands alone, not under the root); a based-on or next style
// of another kind is refused. kInvalidUID for an empty or taken name.
UID CreateStyle(const UIDRef& document, StyleKind kind, const StyleInfo& info,
                const AttributeBossList& attributes = AttributeBossList());
// The same with the based-on style the root and no next style.
UID CreateStyle(const UIDRef& document, StyleKind kind, const PMString& name,
                const AttributeBossList& attributes = AttributeBossList());
// Replaces the style's description and its whole attribute list
// (kEditTextStyleCmdBoss, kEditTableStyleCmdBoss, kEditCellStyleCmdBoss).
// Refused: an empty name or one another style of the kind has, a based-on
// chain that would reach the style itself, a new name or based-on style
// for the root.
ErrorCode EditStyle(const UIDRef& style, const StyleInfo& info, const AttributeBossList& attributes);
// Applies the attributes over the style's own list (same commands).
ErrorCode AddStyleAttributes(const UIDRef& style, const AttributeBossList& attributes);
// Deletes a style that is neither root nor default; text, styles and
// cells that used it take its based-on style (kDeleteStyleCmdBoss).
ErrorCode DeleteStyle(const UIDRef& style);

bool16 GetStyleInfo(const UIDRef& style, StyleInfo* info);
PMString GetName(const UIDRef& style);
UID GetBasedOn(const UIDRef& style);
UID GetNextStyle(const UIDRef& style);
AttributeBossList GetAttributes(const UIDRef& style);        // its own
AttributeBossList GetMergedAttributes(const UIDRef& style);  // along the chain; a cycle stops
// The export tag for an export kind ("EPUB"); "" when none.
PMString GetExportTag(const UIDRef& style, const PMString& exportKind);
void SetExportTag(const UIDRef& style, const PMString& exportKind, const PMString& tag);
}  // namespace HostTextStyles
