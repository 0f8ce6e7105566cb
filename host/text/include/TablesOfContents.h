// Tables of contents: the document's table-of-contents styles and the
// generated tables of contents (docs/host.md, "Tables of contents").
//
// A table-of-contents style names the paragraph styles whose paragraphs
// become entries, the paragraph style each entry gets, and a title. A
// story becomes a generated table of contents when a build fills it from a
// style; the story then keeps a record that names that style. A build
// lists the paragraphs of the document's stories (with the style's
// include-book-documents option: of every open document of the open book
// that holds the document, in book order) whose paragraph style an entry
// names, page by page, each with the page number string of the page whose
// frame shows the paragraph's first character; paragraphs that no frame
// shows (overset text) are left out, and so are the stories that are
// tables of contents themselves.
//
// The document is the styles' workspace: styles and records are kept with
// the document, in its own section ("tablesOfContents") of the document
// file. Every change runs a command of the class named at the function.
#pragma once
#include <vector>
#include "Documents.h"

constexpr ClassID kTOCStyleBoss = ClassID(0x7F030A);
constexpr ClassID kNewTOCStyleCmdBoss = ClassID(0x7F0322);
constexpr ClassID kEditTOCStyleCmdBoss = ClassID(0x7F0323);
constexpr ClassID kDeleteTOCStyleCmdBoss = ClassID(0x7F0324);
// The build of a table of contents (the number the system gives it).
constexpr ClassID kBuildTOCCmdBoss = ClassID(0x11616);

// One kind of entry: paragraphs of paragraphStyle are listed at the level,
// in entryStyle ("" or an unknown name: the document's default paragraph
// style), followed by the separator and the page number when asked.
struct TOCStyleEntry {
    PMString paragraphStyle;
    PMString entryStyle;
    int32 level = 1;
    bool16 pageNumber = kTrue;
    PMString separator = PMString("\t");
};

struct TOCStyleInfo {
    PMString name;
    PMString title;       // "" : no title paragraph
    PMString titleStyle;  // as entryStyle
    std::vector<TOCStyleEntry> entries;
    bool16 includeBookDocuments = kFalse;
};

namespace HostTablesOfContents {
int32 CountStyles(const UIDRef& document);
UID GetNthStyle(const UIDRef& document, int32 index);  // order of making
UID FindStyle(const UIDRef& document, const PMString& name);
bool16 IsStyle(const UIDRef& ref);
// A new style (kNewTOCStyleCmdBoss); kInvalidUID for an empty or taken name.
UID CreateStyle(const UIDRef& document, const TOCStyleInfo& info);
bool16 GetStyle(const UIDRef& style, TOCStyleInfo* info);
// Replaces the style's settings (kEditTOCStyleCmdBoss); a name that
// another style has is refused.
ErrorCode EditStyle(const UIDRef& style, const TOCStyleInfo& info);
ErrorCode SetIncludeBookDocuments(const UIDRef& style, bool16 include);  // kEditTOCStyleCmdBoss
// Deletes the style (kDeleteTOCStyleCmdBoss); the records that name it
// then give kInvalidUID.
ErrorCode DeleteStyle(const UIDRef& style);

// The records of a generated table of contents: for each, the style its
// build used (kInvalidUID once that style is deleted). Empty for a story
// that is no table of contents.
std::vector<UID> GetStoryRecords(const UIDRef& document, UID story);

// Builds the table of contents of the style into the story, replacing the
// story's text (kBuildTOCCmdBoss, its item list the document). The host
// only regenerates in place: replaceExisting false fails (kFailure), as do
// a style and story of different documents.
ErrorCode BuildTableOfContents(const UIDRef& style, const UIDRef& story, bool16 replaceExisting);
}  // namespace HostTablesOfContents
