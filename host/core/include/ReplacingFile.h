// Files that are replaced only when whole. The bytes go to a temporary file
// beside the target, under a name of this process
// (FileUtils::GetTemporaryPathBeside), which is renamed over the target once
// it is written and closed: a reader of the target finds the earlier file or
// the new one, never a part of either. A write that fails leaves the earlier
// file as it was, removes the temporary file and says why.
//
// The temporary files of writes under way are known to the process, so that
// a signal that ends it at once can remove them (RemoveTemporaryFilesUnderWay);
// those of a process killed outright are found by the next run in their folder
// by their names (RemoveLeftTemporaryFiles).
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

#include "IDFile.h"

namespace FileUtils {

class ReplacingFile {
public:
    // Makes the temporary file; IsOpen is false when it cannot be made
    // (GetFailure says why).
    explicit ReplacingFile(const IDFile& target);
    explicit ReplacingFile(const std::string& target);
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
    // is now the new file, whole. False (the temporary file removed, the
    // reason kept and made the thread's last write failure) otherwise.
    bool Commit();
    // Why the file could not be made, written or put in place, in the
    // system's words ("No space left on device"); "" while nothing failed.
    const std::string& GetFailure() const { return fFailure; }
    const char* GetTemporaryPath() const { return fPath; }

private:
    void Open(const std::string& target);
    void Fail(int error);
    void Discard();

    std::string fTarget;
    // the temporary path: on the object when short (a run writes many files)
    char fShort[1024];
    std::string fLong;
    const char* fPath = fShort;
    int fFD = -1;
    int fSlot = -1;  // its place among the temporary files under way
    FILE* fStream = nil;
    bool fCommitted = false;
    std::string fFailure;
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

// Removes the temporary files that safe writes of processes that ended
// before they finished left in the folder: files whose names end in ".tmp-"
// and the ID of a process that no longer runs. The count removed.
int32 RemoveLeftTemporaryFiles(const IDFile& folder);

// Removes the temporary files of the writes under way in this process;
// safe in a signal handler.
void RemoveTemporaryFilesUnderWay();

}  // namespace FileUtils
