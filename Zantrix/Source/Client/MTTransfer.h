// MTTransfer: single-file HTTP(S) downloads into the local cache, and the
// fetching of the master documents and images that a downloaded XML file
// names. No data members: callers make an instance on the spot. Each
// download is one libcurl handle with a connection of its own, released
// (and the connection closed) when the download ends; nothing is reused
// from one download to the next, and a download that fails is not sent
// again.
//
// Cache rule: a regular file that already exists is kept and not fetched
// again (IsKeptWhole), unless its extension is "xml" or "indd" (any case);
// those are always fetched anew. A file that carries no download record
// (the user's, a copy without its extended attributes, one kept from
// before records) is kept as it is; only one that could be a download cut
// short is fetched again: no longer than its record and not matching it
// (cut short by a crash, changed in place, or written in another boot and
// holding other bytes). One longer than its record, which no crash
// leaves, is the user's (a picture changed and grown in place) and kept.
//
// A download is complete or leaves nothing: the bytes go to a temporary
// file beside the target (FileUtils::ReplacingFile), which takes the
// target's name only after a 2xx answer with a non-empty body has arrived
// whole (or, made ahead in a folder new for it, to the target itself). Any
// failure of the transfer removes the download's own file, and only that:
// for an XML file or a master, also the file that stood at the target when
// the download began, record or not (anything there but a folder), so
// that no stale one is taken after; it is known by its device and inode
// (MTFileAtName), and a file another run put at the name meanwhile stays.
// An address that is not http or https is such a failure, once the cache
// rule has kept no file (a file it keeps is kept, whatever the address). A file of any
// other kind that stood there (a picture fetched again as its record shows
// it cut) stays as it was.
//
// Whole after a crash without a sync a file: before the file takes its name
// (or, at its target, once it is whole) it gets its download record, an
// extended attribute "user.zantrix.download" holding
// "1 LENGTH CHECKSUM BOOT": the bytes the server sent in decimal (no
// leading zero), their XXH64 (the system's xxHash, seed 0; 16 lower-case
// hex digits) and the boot ID of the system that wrote it
// (HostBoot::GetID), read back strictly in that form. A copy that keeps
// extended attributes (cp -a, rsync -X) keeps the record, and is taken as
// the download it copies: kept when it matches.
// The file and its name are not synced: a crash of the system may leave it
// cut or empty under its name, but never with a record that matches. A
// file with a record is kept only when its length is the record's and,
// written in another boot (before a crash, say), its bytes give the
// record's checksum (the record then takes this boot's ID). On a file
// system that takes no records the file is synced before it takes its name
// and its folder after (a file kept there is used as it is, and a failed
// download leaves it but an XML file or a master).
//
// Only http and https URLs are fetched; TLS verifies the server's certificate and
// host name; redirects are not followed; no cookies or credentials are sent.
// Time-outs, the download size bound and the CA file come from
// MTConnectionSettings: the receive time-out counts silence (no byte for
// that long), the download time limit bounds the whole download, and a
// body above the bound fails the download.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>
#include <memory>
#include <vector>
#include <sys/types.h>
#include "HostTypes.h"
#include "IDFile.h"
#include "PMString.h"
#include "ReplacingFile.h"

// A file at a name, known by what it is (its device and inode) rather than
// by the name: removed only while the name still leads to it, so that a
// file another run renamed over the name meanwhile stays. The file and its
// folder are held open (unread) until it is removed or forgotten: neither
// passes its identity on to another meanwhile, and the name is looked at,
// and removed, in that folder (unlinkat), wherever it has been moved to.
class MTFileAtName {
public:
    MTFileAtName() = default;
    ~MTFileAtName() { Forget(); }
    MTFileAtName(MTFileAtName&& other) noexcept;
    MTFileAtName& operator=(MTFileAtName&& other) noexcept;
    MTFileAtName(const MTFileAtName&) = delete;
    MTFileAtName& operator=(const MTFileAtName&) = delete;

    // Takes what stands at the path now (a file, a link, a FIFO: no link
    // followed); nothing when nothing does, and for a folder, which is
    // never removed.
    void TakeAt(const std::string& path);
    // Takes the open file just made at the path.
    void TakeOpen(const std::string& path, int fd);
    // Removes it when the name still leads to it; it is forgotten then,
    // whether or not it was removed.
    void Remove();
    // Closes what it holds, removing nothing.
    void Forget();

private:
    void TakeFolder(const std::string& path);
    int fFolder = -1;
    int fFile = -1;
    std::string fName;
    dev_t fDevice = 0;
    ino_t fInode = 0;
};

// The file of a download into a target, made ahead (while the answer that
// names the download is awaited): a Download into that target fills it
// instead of making its own, and takes the transfer handle made with it
// too when libcurl is already loaded and the connection settings are still
// those it was made with. One that no download took is closed and removed
// when it goes, or by Discard, with its handle.
class MTDownloadFile {
public:
    MTDownloadFile() = default;
    ~MTDownloadFile() { Discard(); }
    MTDownloadFile(const MTDownloadFile&) = delete;
    MTDownloadFile& operator=(const MTDownloadFile&) = delete;

    // Makes it beside the target, as a Download makes its own; false when
    // it cannot be made.
    bool16 Open(const IDFile& target);
    // Makes it under the target's own name, in a folder just made for it
    // that nothing else knows yet: a complete download then needs no
    // rename, and a failed one still leaves nothing. Beside the target, as
    // Open, when that name cannot be made.
    bool16 OpenInNewFolder(const IDFile& target);
    // Closes and removes it, unless a download took it.
    void Discard();
    // Whether it is made and not yet taken.
    bool16 IsOpen() const { return fBeside || fFile >= 0 ? kTrue : kFalse; }
    // Whether it is the target itself (OpenInNewFolder).
    bool16 IsAtTarget() const { return fFile >= 0 ? kTrue : kFalse; }
    // Whether a transfer handle was made with it and not yet taken.
    bool16 HasHandle() const { return fHandle ? kTrue : kFalse; }

    struct Handle;

private:
    friend class MTTransfer;
    bool16 Made(const IDFile& target);
    std::string fTarget;  // the target's path
    // beside the target, under a temporary name (Open)
    std::unique_ptr<FileUtils::ReplacingFile> fBeside;
    // the target itself (OpenInNewFolder), noted as a temporary file until
    // it is whole, and known as the one made there
    int fFile = -1;
    FileUtils::TemporaryFileNote fNote;
    MTFileAtName fMade;
    Handle* fHandle = nil;
};

class MTTransfer {
public:
    // True when the file at localPath stays from the cache or was fetched
    // completely and is not empty; false otherwise. The URL is used as
    // given (callers trim it and escape its blanks).
    bool16 Download(const PMString& url, const PMString& localPath);
    // Download, with the bytes fetched in *body as well; *body is empty when
    // nothing was fetched (a failure, or a file kept from the cache).
    bool16 Download(const PMString& url, const PMString& localPath, std::string* body);
    // Download into the file at target.
    bool16 Download(const PMString& url, const IDFile& target, std::string* body);
    // Download into the file at target, filling the temporary file made
    // ahead when it was made for that target (it is taken then).
    bool16 Download(const PMString& url, const IDFile& target, std::string* body, MTDownloadFile* ahead);

    // Why the last Download of the process failed, for a message: the
    // download time limit or the receive time-out passed, the file passed
    // the download bound, or a local folder or file could not be written
    // (kCannotWrite: the download's file could not be made or written, or
    // a cache folder it goes into could not be made, NoteCannotWrite);
    // kNoFailure after a Download that did not fail, and before any.
    enum Failure { kNoFailure, kTimeLimit, kSilence, kTooLarge, kOtherFailure, kCannotWrite };
    static Failure GetLastFailure();
    static void ForgetLastFailure();
    // The failure in words, with the bound that was passed or the path
    // that could not be written: "the download took longer than its limit
    // of 60 s", "cannot write into /cache/Projects: Permission denied";
    // "" for kNoFailure.
    static std::string DescribeLastFailure();
    // Notes as the last failure that the local folder or file at path
    // cannot be written, for the system's error number: for the one who
    // makes the folders of a download and cannot.
    static void NoteCannotWrite(const std::string& path, int error);

    // libcurl's write callback: the items written to the file.
    static size_t writeData(void* data, size_t size, size_t count, FILE* file);

    // Downloads the masters ("MasterFilename" values) and then the images
    // ("HighResSrc" values when useHighRes is not 0, else "LowResSrc") that
    // the XML file names, through the server's file handler under the base
    // URL `url` (ending with "/"), into the XML file's folder under the
    // cache rule; a name that leads to the XML file itself is not fetched,
    // nor an image that the builders take as it is named
    // (TGeneric::IsTakenAsWritten, the XML's folder being the project
    // folder). Failures are not reported, only noted (GetLinkFailures).
    // projectFolder does not influence the result.
    void DownloadInternalLinks(const PMString& xmlPath, const PMString& projectFolder, const PMString& url,
                               int16 useHighRes);
    // DownloadInternalLinks for the XML file at xmlPath whose text is at
    // hand (the body its Download fetched), without reading the file.
    void DownloadInternalLinksOf(const PMString& xmlPath, const std::string& text, const PMString& url,
                                 int16 useHighRes);
    void DownloadInternalLinksOf(const IDFile& xmlFile, const std::string& text, const PMString& url, int16 useHighRes);

    // A file that an XML names and that DownloadInternalLinks could not
    // fetch: the attribute that names it ("MasterFilename", "LowResSrc" or
    // "HighResSrc"), its value as the XML holds it, and why, as its
    // Download left GetLastFailure and DescribeLastFailure.
    // kept: a file stays at its target: an earlier picture the cache
    // fetched again as its record shows it cut, as the failure left it, or
    // one another run put there while the download was under way.
    struct LinkFailure {
        std::string attribute;
        std::string value;
        Failure failure = kNoFailure;
        std::string cause;
        bool kept = false;
    };
    // The files the last DownloadInternalLinks of the process could not
    // fetch, in its order; none before any, and after ForgetLastFailure.
    static std::vector<LinkFailure> GetLinkFailures();

    // The file handler's URL for a file name: the base URL (blanks as
    // "%20"), "tessavo/handlers/PrintCacheHandler.ashx?fileName=" and the
    // name escaped as a URL query value ("/" stays).
    static PMString FileHandlerURL(const PMString& url, const std::string& fileName);
    // Every byte but A-Z a-z 0-9 - . _ ~ and "/" as %XX.
    static std::string EscapeQueryValue(const std::string& bytes);
    // Whether the URL starts with http:// or https:// (any case).
    static bool16 IsHttpURL(const std::string& url);

    // Whether the cache keeps the file at the path: a regular file without
    // a download record (no download wrote it), or whose record matches it
    // (its length, and in a later boot its checksum), or that is longer
    // than its record (the user's, grown in place: no crash leaves one);
    // any regular file on a file system that takes no records. False for a
    // file that could be a download cut short: no longer than its record
    // and not matching it (cut short by a crash, or changed in place), or
    // with a record of another form; for no file, and for something there
    // that is no regular file (a folder, say: a download there fails as it
    // cannot take its place).
    static bool16 IsKeptWhole(const IDFile& file);
    // Gives the regular file at the path the record a download would give
    // it with its bytes as they are now, so that the cache tells it cut
    // from then on as it does a download's: for a cache filled by other
    // means than a download (a copy, a test's files). False when the file
    // cannot be read or takes no record.
    static bool16 RecordAsKept(const IDFile& file);
    // The functions the download records go through, fgetxattr(2) and
    // fsetxattr(2) unless a test puts in its own (a file system that takes
    // no records, say); nil puts back the system's.
    using RecordGetFunction = ssize_t (*)(int fd, const char* name, void* value, size_t size);
    using RecordSetFunction = int (*)(int fd, const char* name, const void* value, size_t size, int flags);
    static void SetRecordFunctions(RecordGetFunction get, RecordSetFunction set);

private:
    // The fetch of a Download, the cache rule looked at first; on a failure
    // it removes its own file, and leaves what stood at the target before.
    // *failedTransfer tells whether the transfer failed (one begun, or an
    // address that is not http or https), not that it could not begin.
    static bool16 Fetch(const PMString& url, const IDFile& target, std::string* body, MTDownloadFile* ahead,
                        bool* failedTransfer);
};
