// Books: an ordered list of document files with numbering options, kept
// in its own database (root object of class kBookBoss) and saved in the
// host's book format (JSON, see DocumentFile.h) whatever the extension.
// The book manager is the list of open books.
#pragma once
#include <vector>
#include "Documents.h"

struct BookNumberingOptions {
    int32 pageOrder = 1;  // 0 continue from the previous document, 1 next odd page, 2 next even page
    bool16 insertBlankPage = kFalse;
    bool16 autoUpdate = kTrue;  // repaginate when the contents change
};

namespace HostBooks {
int32 CountOpenBooks();
UIDRef GetNthOpenBook(int32 index);
// An empty book at the path (kNewBookCmdBoss): the book is written there at
// once. A path that cannot be written, or a book already open there,
// fails with UIDRef::gNull.
UIDRef NewBook(const IDFile& file);
// As NewBook, but nothing is written yet: the book's first SaveBook writes
// its file (an earlier file there stays as it is until then).
UIDRef NewUnsavedBook(const IDFile& file);
// Opens a saved book (the open one when that file is open already).
UIDRef OpenBook(const IDFile& file, ErrorCode* error = nil);
ErrorCode SaveBook(const UIDRef& book);   // kSaveBookCmdBoss
ErrorCode CloseBook(const UIDRef& book);  // kCloseBookCmdBoss, without saving
bool16 IsBook(const UIDRef& ref);
bool16 GetBookFile(const UIDRef& book, IDFile* file);
bool16 IsModified(const UIDRef& book);

int32 CountContents(const UIDRef& book);
UID GetNthContent(const UIDRef& book, int32 index);
IDFile GetContentFile(const UIDRef& content);
// Adds the files at the position (-1 or beyond the end: at the end), each
// as a new content, in order (kAddDocToBookCmdBoss); a file already in the
// book is not added again. The new contents' UIDs.
UIDList AddDocuments(const UIDRef& book, const std::vector<IDFile>& files, int32 position = -1);
// Moves contents to the position (kMoveBookContentCmdBoss).
ErrorCode MoveContents(const UIDRef& book, const UIDList& contents, int32 position);
ErrorCode RemoveContent(const UIDRef& content);

BookNumberingOptions GetNumberingOptions(const UIDRef& book);
ErrorCode SetNumberingOptions(const UIDRef& book, const BookNumberingOptions& options);  // kSetBookPaginationCmdBoss
// Renumbers the documents of the book that are open, in book order
// (kRepaginateBookCmdBoss): with numbering on, each one's first section
// starts after the last page number of the open document before it
// (page order 1: on the next odd number, 2: the next even one, 0: the next
// number). Documents that are not open are left alone.
ErrorCode Repaginate(const UIDRef& book);
}  // namespace HostBooks
