// Files that are replaced only when whole. The bytes go to a temporary file
// beside the target, under a name of this process that nobody can guess
// (FileUtils::GetTemporaryPathBeside), which is synced, renamed over the
// target once it is written and closed, and its folder synced: a reader of
// the target finds the earlier file or the new one, never a part of either,
// and the new one outlives a crash once Commit says so. A write that fails
// leaves the earlier file as it was, removes the temporary file and says why;
// a rename that succeeded is never undone. Commits can be held back and
// placed together (HeldReplacements).
//
// What stands at the name decides how it is written (FindWritePlace), for
// every file written where a user or a project names it: a regular file (or
// nothing) is replaced as above; a character device or a FIFO is written
// into as a stream, as a shell redirection writes (the bytes are kept in an
// anonymous file of memory until the commit pours them in whole: no
// temporary file beside it, no rename); a name that leads into the
// process's own descriptors (/dev/stdout, /dev/fd/N, /proc/self/fd/N) is
// written into that open descriptor as a stream, never opened again, when
// the program was handed it at its start (NoteHandedDescriptors), never
// into one the run opened itself; a symbolic link of the run's own user (or
// of root) is written through, the file it leads to replaced beside itself
// and the link kept; a dangling link, a link of another user, a block
// device or a socket is refused, with what stands there in the failure's
// words. A folder at the name is refused by the rename ("Is a directory").
// Nothing but a regular file is ever replaced. The name is resolved once,
// through descriptors: its folders are walked one name at a time from "/"
// or the current folder (OpenWalkedFolder), every link met on the way
// judged as a link at the name is (another user's refused, "a symbolic
// link of another user on the way: PATH"), each link read through a
// descriptor of the link itself, and the temporary file is made and
// renamed in the folder the walk holds open, so that a link or a folder
// put at a name after it was looked at is never followed.
//
// The temporary files of the process are known to it, so that a signal that
// ends it at once can remove them (RemoveTemporaryFilesUnderWay); those of a
// process killed outright are found by the next run in their folder by their
// names (RemoveLeftTemporaryFiles).
#pragma once
#include <sys/types.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "IDFile.h"

namespace FileUtils {

// A descriptor closed when its holder goes (or takes another).
class HeldDescriptor {
public:
    HeldDescriptor() = default;
    explicit HeldDescriptor(int fd) : fFD(fd) {}
    ~HeldDescriptor() { Reset(); }
    HeldDescriptor(HeldDescriptor&& other) noexcept : fFD(other.Release()) {}
    HeldDescriptor& operator=(HeldDescriptor&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    HeldDescriptor(const HeldDescriptor&) = delete;
    HeldDescriptor& operator=(const HeldDescriptor&) = delete;
    bool IsOpen() const { return fFD >= 0; }
    int Get() const { return fFD; }
    // Gives the descriptor up to the caller, who closes it.
    int Release() {
        const int fd = fFD;
        fFD = -1;
        return fd;
    }
    void Reset(int fd = -1);

private:
    int fFD = -1;
};

// Where a write to the path goes, by what stands there (the one rule of
// ReplacingFile; the session transcript (OpenInPlace) and config.ini's
// rewrite go through it too).
struct WritePlace {
    enum class Kind {
        kReplace,  // a regular file, or none yet: replaced whole at `path`
        kStream,   // a character device or a FIFO at `path`, or a descriptor of the process: written into
        kRefused,  // nothing is written: `refusal` says what stands there
    };
    Kind kind = Kind::kReplace;
    // the name itself, or the file its links lead to
    std::string path;
    // for kRefused: the words ("a dangling symbolic link to PATH", "a
    // symbolic link of another user", "a symbolic link of another user on
    // the way: PATH", "a device, not a regular file", "a socket, not a
    // regular file", "a symbolic link to PATH, a socket, not a regular
    // file", "the process's descriptor N, which is not open", "the
    // process's descriptor N, one the run opened itself, not one handed to
    // it"; the system's words for a folder the walk could not open) and an
    // error number that stands for them
    std::string refusal;
    int error = 0;
    // for kReplace, and kStream into a device or FIFO: the folder `path`
    // stands in, held open (O_PATH) since the walk looked the name up in
    // it, and the name in it; the file is made, renamed, opened there, never
    // by `path` again. A folder the walk cannot open, or a path that names
    // a folder ("/", "dir/", "dir/."), is refused in the system's words.
    HeldDescriptor folder;
    std::string name;
    // for kStream into a descriptor of the process (the walk reached an
    // entry of /proc/self/fd, as /dev/stdout and /dev/fd/N lead there): a
    // duplicate of that descriptor, written into as a shell redirection
    // writes into it (at its own offset, appended when it appends; a pipe
    // takes the bytes); not open for a device or FIFO, opened by `name` in
    // `folder`
    HeldDescriptor descriptor;
};
WritePlace FindWritePlace(const std::string& path);

// Which missing folders a walk makes: none, the last one (as mkdir), or
// every one (as mkdir -p).
enum class FolderMaking { kNone, kLast, kAll };

// Opens the folder of the path (O_PATH), walked one name at a time from "/"
// or the current folder, as FindWritePlace walks an output's folders: a
// link of root or of the run's own user is followed (its text read through
// its descriptor, a relative one from the link's folder; 40 links in all,
// ELOOP after), another user's is refused. The missing folders asked for
// are made with mkdirat in the folder the walk holds (`mode`, less the
// umask), never through a link; a link at a name to make is followed, not
// made (a dangling one: EEXIST). Something that is no folder at the last
// name is EEXIST for kLast (as mkdir says), ENOTDIR else. The descriptor;
// not open with *error, and *refusal the words of a refused link ("a
// symbolic link of another user on the way: PATH", the link's path as the
// walk reached it), "" for the system's error.
HeldDescriptor OpenWalkedFolder(const std::string& path, FolderMaking making, mode_t mode, int* error,
                                std::string* refusal);

// Notes the descriptors open now as the ones the program was handed (its
// standard streams, a shell's `>> file` or `3> x`, a pipe): a name that
// leads into the process's descriptors is written into one of these only,
// and while it is still open on what it was open on then (its number with
// device and inode), so that one the run opened itself (its lock, its
// temporary files), even under a number it closed and took again, is
// refused ("the process's descriptor N, one the run opened itself, not one
// handed to it"). The note is taken when the host library is loaded, and
// again by a program first thing (layout-host's RunLayoutHost); a test that
// opens a descriptor to name it takes it again.
void NoteHandedDescriptors();

// Opens the device or FIFO of the name in the folder (a descriptor, or
// AT_FDCWD) for writing, as a shell redirection opens it (never through a
// link at the name); `path` names it in words. With one difference: a FIFO
// that no reader has open is waited for in short steps, not in a blocking
// open, so that the first stop signal ends the wait (ECANCELED, nothing
// opened nor sent; HostStop::NoteOutputStopped), and after a second of it
// the console says so (HostStop::TellWaiting, "waiting for a reader of the
// FIFO PATH (Ctrl-C stops)"). The descriptor, blocking as a redirection's,
// or -1 with errno.
int OpenStreamTarget(int folder, const std::string& name, const std::string& path);

// Opens the file the rule leads the path to for writing as it goes, as a
// shell redirection opens it (a file created or emptied in place, a device
// or FIFO opened, a FIFO waiting for its reader; a descriptor of the
// process duplicated), for an output that is written while the work goes
// on (a session's transcript). A link put at the file's name after the
// walk makes the walk go again, so that it is judged as any link is. The
// descriptor, or -1 with *why (the refusal's words, or the system's) and
// *error. kAppended opens a file as `>>` does (kept, written at its end: a
// request log), kEmptied as `>` does.
enum class InPlace { kEmptied, kAppended };
int OpenInPlace(const std::string& path, std::string* why, int* error, InPlace mode = InPlace::kEmptied);

// A setting the system keeps for the user (a line of config.ini) that
// could not be saved: the file and why, in words. The host puts in the
// receiver that tells the user (layout-host: on standard error, and as an
// event of a session's transcript); nil, the default, tells nobody.
using UnsavedSettingReceiver = void (*)(const std::string& file, const std::string& key, const std::string& why);
void SetUnsavedSettingReceiver(UnsavedSettingReceiver receiver);
void ReportUnsavedSetting(const std::string& file, const std::string& key, const std::string& why);

class HeldReplacements;

// Who named a target: a user or a project (what stands at the name is kept,
// FindWritePlace), or the system itself in a folder of its own (the
// downloads' cache), where whatever stands at the name is replaced, as
// nobody else names files there.
enum class TargetNamer { kUserOrProject, kSystem };

class ReplacingFile {
public:
    // Makes the temporary file (for a stream, its bytes' file of memory);
    // IsOpen is false when it cannot be made or what stands at the target
    // is refused (GetFailure says why).
    explicit ReplacingFile(const IDFile& target, TargetNamer namer = TargetNamer::kUserOrProject);
    explicit ReplacingFile(const std::string& target, TargetNamer namer = TargetNamer::kUserOrProject);
    // A temporary file that was not committed is removed.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool IsOpen() const { return fFD >= 0; }
    // The temporary file's descriptor (-1 when it could not be made).
    int GetDescriptor() const { return fFD; }
    // A buffered stream on the temporary file, made on the first call (nil
    // when there is no file); a write of it that fails keeps its reason.
    FILE* GetStream();
    // Writes all the bytes; false, with the reason kept, when the file
    // takes no more (and for every write after a failure).
    bool Write(const void* bytes, size_t count);
    // A write made on the descriptor failed with the error number: the file
    // is not committed.
    void NoteFailure(int error);
    // Closes the file and renames it over the target; true when the target
    // is now the new file, whole (a failed sync of its folder after the
    // rename leaves it so: GetSyncFailure tells it). False (the temporary
    // file removed, the reason kept and made the thread's last write
    // failure) otherwise. A stream target (a device or FIFO) takes the
    // bytes now, opened by OpenStreamTarget (a FIFO waits for its reader,
    // until a stop: "Operation canceled"), a descriptor of the process at
    // its own offset; held, at PlaceAll.
    bool Commit();
    // Commit without making the file or its name durable (no sync): for a
    // file whose readers tell a cut one from a whole one after a crash of
    // the system (a download's record).
    bool CommitUnsynced();
    // Why the file could not be made, written or put in place, in the
    // system's words ("No space left on device"); "" while nothing failed.
    const std::string& GetFailure() const { return fFailure; }
    // The error number of that failure; 0 while nothing failed.
    int GetError() const { return fError; }
    // Why the folder could not be synced after the new file took the
    // target's name (Commit said true: the file is in place, but a crash of
    // the system may still take the name back); "" when it was synced.
    const std::string& GetSyncFailure() const { return fSyncFailure; }
    // "" for a stream target, whose bytes wait in a file of memory.
    const char* GetTemporaryPath() const { return fPath; }

private:
    void Open(const std::string& target, TargetNamer namer);
    void Fail(int error);
    void Refuse(int error, const std::string& words);
    void Discard();
    bool Finish(bool durable);
    bool FinishStream(int fd, HeldReplacements* holding);
    // The folder the *at calls go to (the current one's mark when no
    // folder is held: the names are paths then).
    int GetFolder() const;
    // The temporary file's name in that folder.
    const char* GetTemporaryName() const { return fPath + fNameAt; }

    std::string fTarget;
    // where the bytes go: the target, or the file its links lead to
    std::string fPlace;
    // the folder of fPlace, held from the walk, and fPlace's name in it
    // (fPlace itself when no folder is held)
    HeldDescriptor fFolder;
    std::string fName;
    // where the temporary file's name begins in its path (0 when no folder is held)
    size_t fNameAt = 0;
    // a descriptor of the process that a stream goes into
    HeldDescriptor fInto;
    // the bytes are poured into a device or FIFO at fPlace, not renamed
    bool fStreamed = false;
    // the temporary path: on the object when short (a run writes many files)
    char fShort[1024];
    std::string fLong;
    const char* fPath = fShort;
    int fFD = -1;
    size_t fNote = 0;  // its note among the temporary files
    FILE* fStream = nil;
    bool fCommitted = false;
    int fError = 0;
    std::string fFailure;
    std::string fSyncFailure;
};

// Replaces the file with the pieces through a ReplacingFile; false when it
// cannot, the reason then in GetLastWriteFailure.
bool16 ReplaceFilePieces(const IDFile& file, const std::string_view* pieces, size_t count);

// Why the last file write on this thread that failed (a ReplacingFile,
// WriteFilePieces, a document or book save) failed, in the system's words
// ("No space left on device"); "" when none has failed.
const std::string& GetLastWriteFailure();
// Makes the error number's words the thread's last write failure.
void NoteWriteFailure(int error);
// Forgets the thread's last write failure (before a write whose failure is
// to be told apart from earlier ones).
void ForgetLastWriteFailure();

// Writes all the bytes of the pieces to the file descriptor, in order (a
// gathered write of them, again for what a short one left), through the
// host's write function (hostfile::SetFileWriteFunction); 0 when all are
// written, else the error number (ENOSPC for a write that took nothing).
// The one write loop of the host's file writes.
int WriteWhole(int fd, const std::string_view* pieces, size_t count);
inline int WriteWhole(int fd, const void* bytes, size_t count) {
    const std::string_view piece(static_cast<const char*>(bytes), count);
    return WriteWhole(fd, &piece, 1);
}

// Makes the file's bytes, or the names in the folder of the path, durable
// (fsync); 0, or the error number. Nothing while durable replacement is
// switched off; a folder whose file system cannot sync folders counts as
// synced.
int SyncFile(int fd);
int SyncFolderOf(const std::string& path);

// What a sync makes durable: a file, the names of a folder, a file system.
enum class SyncKind { kFile, kFolder, kFileSystem };
// The function every sync of the host's file writes goes through (SyncFile,
// SyncFolderOf, ReplacingFile::Commit, HeldReplacements::PlaceAll): 0, or -1
// with errno, as fsync(2) and syncfs(2). A test puts in its own (to count
// syncs or make them fail); nil puts back the system's.
using SyncFunction = int (*)(int fd, SyncKind kind);
void SetSyncFunction(SyncFunction sync);

// The function called right before each open, making or rename of a name a
// write goes to, once what stands there was judged: a ReplacingFile's
// temporary file and its rename over the target (held ones too, at
// PlaceAll), a device or FIFO opened by OpenStreamTarget, the file
// OpenInPlace opens, config.ini's rewrite (the file, its copy, the copy's
// rename) and a download's file made at its target's own name. It is given
// the folder (a descriptor, or AT_FDCWD) and the name in it, so that a test
// can put a link there at that moment and see that it is not followed; nil,
// the default, for none. A run never puts one in.
using OpeningFunction = void (*)(int folder, const char* name);
void SetOpeningFunction(OpeningFunction opening);
// Calls the opening function put in, if any, with the folder and the name.
void BeforeOpening(int folder, const char* name);

// Removes the temporary files that safe writes of processes that ended
// before they finished left in the folder: files of the temporary name form
// (ReadTemporaryName) whose process is surely gone. The count removed.
int32 RemoveLeftTemporaryFiles(const IDFile& folder);

// Removes the temporary files of the process: those of the writes under
// way, the held ones and the noted ones; safe in a signal handler.
void RemoveTemporaryFilesUnderWay();

// Whether a commit makes the new file durable (fsync of the file before the
// rename, of the folder after it). On unless switched off, for measurements
// of what the syncs cost (benchmarks); a run never switches it off.
void SetDurableReplacement(bool durable);
bool IsDurableReplacement();

// Replacements held back: while a HoldingReplacements scope of a group is alive on a thread,
// every ReplacingFile::Commit on that thread writes and closes its temporary file but does not
// rename it: the group keeps it, by target (a later commit to the same target takes the place
// of the earlier one, whose file is removed). Reading the target meanwhile finds the earlier file.
// A group may be installed on several threads at once: its calls take turns.
class HeldReplacements {
public:
    HeldReplacements();
    ~HeldReplacements();  // removes every file still held (Discard)
    HeldReplacements(const HeldReplacements&) = delete;
    HeldReplacements& operator=(const HeldReplacements&) = delete;
    bool IsHeld(const std::string& target) const;
    size_t CountHeld() const;
    // The targets held, in the order of their first commit.
    std::vector<std::string> GetTargets() const;
    // Makes every held file durable (one sync for all, e.g. syncfs or fsync of each), then
    // renames each over its target, then syncs each folder once. The order of the renames: the
    // targets tied to none in the order of their first commit, each followed at once by its
    // followers (Tie; in the order of their first commit, each with its own followers), pair by
    // pair: a process ended among the renames (killed, or by a second stop signal, whose handler
    // interrupts the renames and removes the held files) leaves at most one leader in place
    // without its followers. True when all are in place and their folders synced. A target that
    // cannot be put in place (a folder at its name, a folder that cannot be synced before) keeps
    // its earlier file and its held file is removed; the others are placed all the same. A device
    // or FIFO target (or a descriptor of the process) is held as its bytes in memory and placed by
    // pouring them into it (no rename, no sync), in the same turn a file would be renamed; a
    // linked target is renamed over the file the link leads to, in the folder held since its
    // walk. *placed, when given, lists the targets in place, in the order
    // of the renames; GetFailures says which were not and why.
    bool PlaceAll(std::vector<std::string>* placed = nullptr);
    // Ties a held target to one held before it (its leader): PlaceAll puts the follower in place
    // right after the leader, and only once it has put the leader in place; when the leader is
    // not placed (discarded, or it could not be), the follower's held file is removed and its
    // earlier file stays, and it is neither in *placed nor among GetFailures. So a file made from
    // another (a document's PDF) never stands beside an earlier one of the other, but for the one
    // pair whose renames a process ended between. False (nothing tied) when either is not held
    // or the leader was not held first.
    bool Tie(const std::string& follower, const std::string& leader);
    // Removes the held temporary files; their targets stay as they were.
    void Discard(const std::string& target);  // one
    void Discard();                           // all
    // The first failure of the last PlaceAll, "TARGET: REASON"; "" when it placed all.
    std::string GetFailure() const;
    // Each target the last PlaceAll could not put in place, with the system's words for why
    // ("Is a directory"), in the order of their first commit. A target placed whose folder
    // could not be synced after is not among them (it is in *placed); that failure is
    // GetFailure's.
    std::vector<std::pair<std::string, std::string>> GetFailures() const;

private:
    friend class ReplacingFile;
    static constexpr size_t kNoLeader = ~size_t{0};
    struct Held {
        std::string target;
        std::string temporary;
        size_t note;
        std::string place;          // where it goes: the target, or the file its links lead to
        int stream = -1;            // for a device or FIFO target: its bytes' file of memory
        // the folder of place, held from the walk (none, or not open: by paths); one descriptor
        // for all the held targets of a folder (Hold), so that a group of thousands keeps a few
        std::shared_ptr<HeldDescriptor> folder;
        std::string name;           // place's name in it
        size_t nameAt = 0;          // where the temporary file's name begins in its path
        HeldDescriptor into;        // a descriptor of the process the stream goes into
        bool discarded = false;     // Discard(target): kept in its place, so that no other moves
        bool placed = false;        // put in place by PlaceAll
        size_t leader = kNoLeader;  // the place in fHeld of the target it is tied to
    };
    // Takes the committed temporary file of the target (and its note), or
    // the file of memory of a stream target (stream >= 0); its folder's
    // descriptor is the one held for that folder already, when there is one.
    void Hold(Held&& taken);
    // The descriptor of the held target's folder; AT_FDCWD when it has none.
    static int FolderOf(const Held& held);
    void Remove(Held& held);
    // Puts the held file in place (a rename, or its bytes poured into a
    // stream): 0, or the error number.
    int Put(Held& held);

    // a group may be installed on several threads at once
    mutable std::mutex fLock;
    std::vector<Held> fHeld;
    // where each target stands in fHeld: a run holds hundreds
    std::unordered_map<std::string, size_t> fPlaceOf;
    // the folders' descriptors the held targets share, by device and inode
    std::map<std::pair<dev_t, ino_t>, std::weak_ptr<HeldDescriptor>> fFolders;
    std::string fFailure;
    std::vector<std::pair<std::string, std::string>> fFailures;
};

// The function HeldReplacements::PlaceAll calls after each target it put in place, with the
// target (a test's, to end the process at a chosen rename); nil, the default, for none.
using PlacedFunction = void (*)(const std::string& target);
void SetPlacedFunction(PlacedFunction placed);

// Installs the group on this thread for the scope's life (scopes nest: the innermost holds).
class HoldingReplacements {
public:
    explicit HoldingReplacements(HeldReplacements& group);
    ~HoldingReplacements();
    HoldingReplacements(const HoldingReplacements&) = delete;
    HoldingReplacements& operator=(const HoldingReplacements&) = delete;

private:
    HeldReplacements* fOuter;
};

// A temporary file of the run noted for the second stop signal, which
// removes every noted file before it ends the process; the note is taken
// back when it goes (the file is left as it is: its maker renames or
// removes it). A note is taken and given back in constant time and holds
// its path in a block of its own size; its place in the list is made in
// normal context and kept for the next note, so that notes have no fixed
// bound and the signal handler only reads.
class TemporaryFileNote {
public:
    TemporaryFileNote() = default;
    explicit TemporaryFileNote(const std::string& path);
    ~TemporaryFileNote();
    TemporaryFileNote(TemporaryFileNote&& other) noexcept;
    TemporaryFileNote& operator=(TemporaryFileNote&& other) noexcept;
    TemporaryFileNote(const TemporaryFileNote&) = delete;
    TemporaryFileNote& operator=(const TemporaryFileNote&) = delete;
    // Takes the note back (the file is no longer the run's temporary one).
    void Forget();

private:
    size_t fNote = 0;
};

// The folder of the path, where a file of that path is made: the part
// before its last '/' ("." when it has none, "/" for a name in the root).
std::string GetFolderOf(const std::string& path);

// The owner a temporary name carries: the process, since when it runs and
// where.
struct TemporaryOwner {
    uint32 machine = 0;     // the machine ID, shortened
    uint32 boot = 0;        // the boot ID, shortened
    uint32 namespace_ = 0;  // the PID namespace (its inode)
    int32 process = 0;      // the process ID in that namespace
    uint64_t start = 0;     // its start, in clock ticks after the boot (0: unknown)
};
// The owner of this process (its temporary names carry it).
TemporaryOwner GetOwnTemporaryOwner();
// The one maker of temporary names: the owner's temporary path beside
// `path` with the random part `random` (GetTemporaryPathBeside makes this
// process's, with a new random part each).
std::string GetTemporaryPathOf(const std::string& path, const TemporaryOwner& owner, uint64_t random);
// The one reader: reads a file name of the temporary form
// ("NAME.zxtmp-MMMMMMMM-BBBBBBBB-NNNNNNNN-PID-START-RRRRRRRRRRRRRRRR",
// GetTemporaryPathBeside's); false for any other name.
bool ReadTemporaryName(const char* name, TemporaryOwner* owner, uint64_t* random = nullptr);
// Where the random parts of new temporary names come from: getrandom(2),
// unless a test puts in its own function (nil puts it back).
using TemporaryRandomFunction = uint64_t (*)();
void SetTemporaryRandomFunction(TemporaryRandomFunction random);

}  // namespace FileUtils
