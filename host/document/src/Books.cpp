// Books: open books, their contents and numbering options.
#include "Books.h"
#include "DocFileIO.h"

#include <algorithm>

using namespace docmodel;

namespace {
// Gives null when no open book has the file; MakeBook and OpenBook use this to keep one file from
// being open as two books.
Doc* BookOfFile(const IDFile& file) { return FindDocOfFile(file, true); }

// The content must have a record, as Get's result is used without a null check. The reference
// points into that record and is good only while the record stays.
const std::string& PathOf(BookRec& b, uint32 content) { return b.contentRecs.Get(content)->GetPath(); }

// The book's contents in order of their paths, made anew when it does not
// list them all.
std::vector<uint32>& PathIndexOf(BookRec& b) {
    // Only the counts are compared. With 3 records and an empty index the index is rebuilt, but a
    // path changed in place, or one record swapped for another, leaves the counts equal and goes
    // unnoticed. Code that does either must mend or clear byPath itself.
    if (b.byPath.size() != b.contentRecs.size()) {
        b.byPath.clear();
        b.byPath.reserve(b.contentRecs.size());
        for (const auto& c : b.contentRecs) b.byPath.push_back(c.first);
        // Contents with equal paths stay in the order of contentRecs, so a rebuilt index comes out
        // the same each time.
        std::stable_sort(b.byPath.begin(), b.byPath.end(),
                         [&](uint32 x, uint32 y) { return PathOf(b, x) < PathOf(b, y); });
    }
    return b.byPath;
}

// The first content of the path in the index, or where one would go.
std::vector<uint32>::iterator PathPlace(BookRec& b, const std::string& path) {
    std::vector<uint32>& index = PathIndexOf(b);
    // The comparison must stay the same plain string order that PathIndexOf sorts by, or the
    // search misses paths that are there.
    return std::lower_bound(index.begin(), index.end(), path,
                            [&](uint32 c, const std::string& p) { return PathOf(b, c) < p; });
}

// Takes the content out of the index, before its record goes.
void UnindexPath(BookRec& b, uint32 content) {
    const IDFile* f = b.contentRecs.Get(content);
    if (!f) return;
    // Several contents may share a path, so the walk goes on from the first of them until the UID
    // matches or the path changes.
    for (auto it = PathPlace(b, f->GetPath()); it != b.byPath.end() && PathOf(b, *it) == f->GetPath(); ++it)
        if (*it == content) {
            b.byPath.erase(it);
            return;
        }
}
}  // namespace

namespace HostBooks {

int32 CountOpenBooks() { return static_cast<int32>(Documents().size()) - CountOpenDocuments(); }

// The count n advances only on books, since the right side of && is not reached for other
// documents. With document, book, document, book open, index 1 gives the fourth entry. A negative
// or too large index gives gNull.
UIDRef GetNthOpenBook(int32 index) {
    int32 n = 0;
    for (auto& d : Documents())
        if (d->isBook && n++ == index) return DocRef(d.get());
    return UIDRef::gNull;
}

namespace {
UIDRef MakeBook(const IDFile& file, bool write) {
    // Without a file name, for a directory, or for a file already open as a book, nothing is made
    // and no command runs.
    if (file.IsEmpty() || FileUtils::IsDirectory(file) || BookOfFile(file)) return UIDRef::gNull;
    UIDRef result;
    ErrorCode e = RunCommand(kNewBookCmdBoss, UIDList(), [&](UIDList& out) -> ErrorCode {
        Doc* d = NewDocStore(true, FileUtils::GetFileName(file));
        if (!d) return kFailure;
        SetDocFile(d, file);
        // The file is set before this, because the write takes its target from d->file. A failed
        // write destroys the new store, so no half-made book stays open.
        if (write && WriteBookFile(d, d->file) != kSuccess) {
            DestroyDoc(d);
            return kFailure;
        }
        // unwritten, it is a change to save
        d->db->SetModified(write ? kFalse : kTrue);
        result = DocRef(d);
        out = UIDList(result);
        return kSuccess;
    });
    return e == kSuccess ? result : UIDRef::gNull;
}
}  // namespace

UIDRef NewBook(const IDFile& file) { return MakeBook(file, true); }
UIDRef NewUnsavedBook(const IDFile& file) { return MakeBook(file, false); }

// A file already open gives the open book with kSuccess and is not read again. The error pointer
// may be null.
UIDRef OpenBook(const IDFile& file, ErrorCode* error) {
    if (error) *error = kSuccess;
    if (Doc* open = BookOfFile(file)) return DocRef(open);
    ErrorCode e = kSuccess;
    Doc* d = ReadBookFile(file, &e);
    if (!d) {
        if (error) *error = e;
        return UIDRef::gNull;
    }
    SetDocFile(d, file);
    return DocRef(d);
}

ErrorCode SaveBook(const UIDRef& book) {
    Doc* d = FindBook(book);
    if (!d) return kInvalidReferenceError;
    return RunCommand(kSaveBookCmdBoss, UIDList(book), [&](UIDList&) -> ErrorCode {
        ErrorCode e = WriteBookFile(d, d->file);
        // The modified mark is cleared only after a successful write, so a failed save still
        // counts as a change to save.
        if (e == kSuccess) d->db->SetModified(kFalse);
        return e;
    });
}

// Neither saves nor looks at the modified mark; a caller who wants the changes kept calls SaveBook
// first. The command gets an empty list, as a reference to the book would outlive it.
ErrorCode CloseBook(const UIDRef& book) {
    Doc* d = FindBook(book);
    if (!d) return kInvalidReferenceError;
    return RunCommand(kCloseBookCmdBoss, UIDList(), [&](UIDList&) -> ErrorCode {
        DestroyDoc(d);
        return kSuccess;
    });
}

bool16 IsBook(const UIDRef& ref) { return FindBook(ref) != nil; }

bool16 GetBookFile(const UIDRef& book, IDFile* file) {
    Doc* d = FindBook(book);
    if (!d) return kFalse;
    if (file) *file = d->file;
    return kTrue;
}

bool16 IsModified(const UIDRef& book) {
    Doc* d = FindBook(book);
    return d && d->db->IsModified();
}

int32 CountContents(const UIDRef& book) {
    Doc* d = FindBook(book);
    return d ? static_cast<int32>(BookOf(d).contents.size()) : 0;
}

UID GetNthContent(const UIDRef& book, int32 index) {
    Doc* d = FindBook(book);
    if (!d || index < 0 || index >= static_cast<int32>(BookOf(d).contents.size())) return kInvalidUID;
    return BookOf(d).contents[index];
}

IDFile GetContentFile(const UIDRef& content) {
    Doc* d = FindAny(content);
    if (!d || !d->isBook) return IDFile();
    IDFile* f = Find(BookOf(d).contentRecs, content.GetUID());
    return f ? *f : IDFile();
}

UIDList AddDocuments(const UIDRef& book, const std::vector<IDFile>& files, int32 position) {
    Doc* d = FindBook(book);
    UIDList none(book.GetDataBase());
    if (!d || files.empty()) return none;
    UIDList result;
    ErrorCode e = RunCommand(
        kAddDocToBookCmdBoss, UIDList(book),
        [&](UIDList& out) -> ErrorCode {
            UIDList made(d->db.get());
            BookRec& b = BookOf(d);
            int32 at = position;
            // A negative position, or one beyond the end, appends.
            if (at < 0 || at > static_cast<int32>(b.contents.size())) at = static_cast<int32>(b.contents.size());
            for (const IDFile& f : files) {
                if (f.IsEmpty()) continue;
                std::string path = CanonicalPath(f.GetPath());
                const auto place = PathPlace(b, path);
                // The index already holds the files added earlier in this loop, so a path given
                // twice in one call is added once, just like one the book had before.
                if (place != b.byPath.end() && PathOf(b, *place) == path) continue;
                UID c = NewObject(d, kBookContentBoss);
                if (!c.IsValid()) return kFailure;
                b.contentRecs[c.Get()] = IDFile(path);
                // The place was found before the record was added and must not be looked up again
                // here: with the counts unequal, PathPlace would rebuild the index with the new
                // content in it, and this insert would list it twice.
                b.byPath.insert(place, c.Get());
                // Advancing the position keeps the files in the order given: X and Y put at 1 into
                // A, B give A, X, Y, B.
                b.contents.insert(b.contents.begin() + at++, c);
                made.Append(c);
            }
            out = made;
            return made.IsEmpty() ? kFailure : kSuccess;
        },
        &result);
    return e == kSuccess ? result : none;
}

// The position counts in the list as it stands before the move, and a negative one means the end.
// Every UID is checked before the command starts, so one that is not a content of this book leaves
// the order untouched.
ErrorCode MoveContents(const UIDRef& book, const UIDList& contents, int32 position) {
    Doc* d = FindBook(book);
    if (!d || contents.IsEmpty() || contents.GetDataBase() != d->db.get()) return kFailure;
    for (int32 i = 0; i < contents.Length(); ++i)
        if (!Find(BookOf(d).contentRecs, contents[i])) return kFailure;
    return RunCommand(kMoveBookContentCmdBoss, contents, [&](UIDList&) -> ErrorCode {
        std::vector<UID> rest;
        int32 at = position < 0 ? static_cast<int32>(BookOf(d).contents.size()) : position;
        int32 before = 0, index = 0;
        for (UID c : BookOf(d).contents) {
            if (contents.Contains(c)) {
                if (index < at) ++before;
            } else {
                rest.push_back(c);
            }
            ++index;
        }
        // Moved contents that stood before the target no longer count. Moving A to 3 in A, B, C, D
        // leaves B, C, D with one taken from before, so A goes in at 2: B, C, A, D. The clamp
        // turns a position past the end into an append.
        at = std::min<int32>(std::max<int32>(0, at - before), static_cast<int32>(rest.size()));
        // The moved contents land side by side in the order of the given list, not the order they
        // had in the book.
        for (int32 i = 0; i < contents.Length(); ++i) rest.insert(rest.begin() + at + i, contents[i]);
        BookOf(d).contents = rest;
        Touch(d);
        return kSuccess;
    });
}

ErrorCode RemoveContent(const UIDRef& content) {
    Doc* d = FindAny(content);
    if (!d || !d->isBook || !Find(BookOf(d).contentRecs, content.GetUID())) return kFailure;
    BookRec& b = BookOf(d);
    b.contents.erase(std::remove(b.contents.begin(), b.contents.end(), content.GetUID()), b.contents.end());
    // This has to come before the record is erased, since the index is searched through the paths
    // in the records. Taking one entry from each keeps the counts equal, so the next lookup needs
    // no rebuild.
    UnindexPath(b, content.GetUID().Get());
    b.contentRecs.erase(content.GetUID().Get());
    DeleteObject(d, content.GetUID());
    return kSuccess;
}

BookNumberingOptions GetNumberingOptions(const UIDRef& book) {
    Doc* d = FindBook(book);
    return d ? BookOf(d).numbering : BookNumberingOptions();
}

// Only stores the options; page numbers in the documents change when Repaginate is called.
ErrorCode SetNumberingOptions(const UIDRef& book, const BookNumberingOptions& options) {
    Doc* d = FindBook(book);
    if (!d) return kInvalidReferenceError;
    return RunCommand(kSetBookPaginationCmdBoss, UIDList(book), [&](UIDList&) -> ErrorCode {
        BookOf(d).numbering = options;
        Touch(d);
        return kSuccess;
    });
}

// Walks the contents in book order and carries the next free page number from one open document to
// the next. The first open document keeps its own start; for later ones only the first section is
// changed. Contents whose document is not open are passed over.
ErrorCode Repaginate(const UIDRef& book) {
    Doc* d = FindBook(book);
    if (!d) return kInvalidReferenceError;
    return RunCommand(kRepaginateBookCmdBoss, UIDList(book), [&](UIDList&) -> ErrorCode {
        int32 next = 1;
        bool first = true;
        for (UID c : BookOf(d).contents) {
            IDFile* f = Find(BookOf(d).contentRecs, c);
            if (!f) continue;
            const UIDRef doc = HostDocuments::FindDocument(*f);
            if (!doc.GetDataBase()) continue;
            UIDRef section(doc.GetDataBase(), HostSections::GetNthSection(doc, 0));
            if (!first) {
                int32 start = next;
                // Page order 1 moves an even start up to the next odd number, and 2 moves an odd
                // start up to an even one: after a last page of 4, the start is 5 with order 1 and
                // 6 with order 2.
                if (BookOf(d).numbering.pageOrder == 1 && start % 2 == 0) ++start;
                if (BookOf(d).numbering.pageOrder == 2 && start % 2 == 1) ++start;
                SectionInfo info;
                if (HostSections::GetSection(section, &info)) {
                    info.startNumber = start;
                    info.continueNumbering = kFalse;
                    HostSections::SetSection(section, info);
                }
            }
            first = false;
            int32 pages = HostPages::CountPages(doc);
            // Read after the section is set, so that the number reflects the new start and any
            // later sections of the document.
            PMString last =
                HostPages::GetPageNumberString(UIDRef(doc.GetDataBase(), HostPages::GetNthPage(doc, pages - 1)));
            int32 err = 0;
            int32 n = last.GetAsNumber(&err);
            // A last page numbered 12 makes the next start 13. When the string does not convert,
            // the page count is added instead: from 1, three pages give 4.
            next = err == 0 ? n + 1 : next + pages;
        }
        return kSuccess;
    });
}

}  // namespace HostBooks
