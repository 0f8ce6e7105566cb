// A lock file held by the process: an exclusive flock(2) on a regular file
// of its own name. The system lets the lock go when its holder closes the
// file or its process ends in any way (a kill included), so no lock
// outlives its process. A symbolic link, or anything but a regular file of
// one name (a hard link is refused too), at the name is refused and left as
// it is (a link's target is never opened); nothing is ever written into the
// file. The file may be read and written by everyone who may write in its
// folder (given those rights before it has its name, the umask aside), so
// a file left by one user's run never keeps another user from the lock.
//
// The file is made by the first that asks for the lock and removed by the
// holder as it lets the lock go (and by the second stop signal, which ends
// the process: FileUtils::RemoveTemporaryFilesUnderWay); a process killed
// outright leaves it to the next holder. A process that was waiting on a
// file removed so takes its lock only on the file standing at the name:
// having locked the file it opened, it looks whether that is still the file
// of the name, and else opens the name again. So two holders never hold two
// files of one name.
#pragma once
#include <string>

#include "IDFile.h"
#include "ReplacingFile.h"

namespace FileUtils {

class FileLock {
public:
    enum class State { kLocked, kBusy, kFailed };

    FileLock() = default;
    explicit FileLock(const IDFile& file) : fFile(file) {}
    ~FileLock();  // Release
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock without waiting: kLocked (also when this object holds
    // it already), kBusy while another open of the file holds it (another
    // process, or another object of this one), kFailed when the file cannot
    // be made, opened or locked (GetFailure says why).
    State TryLock();
    // Removes the file (when it is still the one held) and lets the lock go.
    void Release();
    bool IsLocked() const { return fLocked; }
    // Why the last TryLock failed: what stands at the name instead of a
    // regular file ("a symbolic link", "a folder, not a regular file"), or
    // the system's words ("Permission denied"); "" when it did not fail.
    const std::string& GetFailure() const { return fFailure; }
    // The error number of the last failure; 0 when it did not fail or when
    // something other than a regular file stands at the name.
    int GetFailureCode() const { return fFailureCode; }
    // Whether the last failure was the lock file's: one stands at the name
    // but cannot be opened (another user's, without the rights to it) or
    // locked; false for one that cannot be made (the folder's failure) and
    // for what is not a regular file of one name.
    bool IsFileFailure() const { return fFileFailure; }
    const IDFile& GetFile() const { return fFile; }

private:
    bool Open();
    void Close();
    // Whether the open file is the one at the name.
    bool IsFileOfName() const;
    void Fail(int error, std::string why);

    IDFile fFile;
    int fFD = -1;
    bool fLocked = false;
    // the held file, for the second stop signal
    TemporaryFileNote fNote;
    std::string fFailure;
    int fFailureCode = 0;
    bool fFileFailure = false;
};

}  // namespace FileUtils
