#include "MTTransfer.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <xxhash.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cctype>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "HostBoot.h"
#include "IDFile.h"
#include "MTCachePath.h"
#include "MTConnectionSettings.h"
#include "ReplacingFile.h"
#include "HostStop.h"
#include "TGeneric.h"
#include "TQuorvaneSend.h"

namespace {

const char* const kFileHandler = "tessavo/handlers/PrintCacheHandler.ashx?fileName=";

// The last Download's failure, and the bound it passed (ms or bytes).
MTTransfer::Failure gLastFailure = MTTransfer::kNoFailure;
int64 gPassedBound = 0;
// Why the last Download failed beyond its Failure, "" when that says all.
std::string gFailureReason;
// The folder or file of a kCannotWrite failure.
std::string gUnwritablePath;
// The links the last DownloadInternalLinks could not fetch.
std::mutex gLinkFailuresLock;
std::vector<MTTransfer::LinkFailure> gLinkFailures;

void ForgetLinkFailures() {
    std::lock_guard<std::mutex> guard(gLinkFailuresLock);
    gLinkFailures.clear();
}
// How far libcurl's clock may run ahead of std::chrono::steady_clock over
// one download (it reads another system clock and rounds to milliseconds).
constexpr int64 kClockSlackMs = 50;

// Extensions that are fetched again even when the file is in the cache.
bool16 AlwaysRefetched(const IDFile& file) {
    PMString ext = FileUtils::GetExtension(file);
    return ext.IsEqual("xml", kFalse) || ext.IsEqual("indd", kFalse);
}

// Removes, at the first download of this process into the target's folder,
// the temporary files that downloads and writes of processes that ended
// before they finished left there (a killed load): they carry the ID of
// their process.
void RemoveLeftDownloadsBeside(const std::string& target) {
    static std::mutex lock;
    static std::unordered_set<std::string> cleaned;
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!cleaned.insert(folder).second) return;
    }
    FileUtils::RemoveLeftTemporaryFiles(IDFile(folder));
}

// A new empty file beside the target, for the download to fill, under a
// temporary name of this process (FileUtils::ReplacingFile), so that the
// next run finds it when this one is killed before it renames or removes
// it. Not open when it cannot be made (its GetError says why). The cache's
// names are the system's: whatever stands at one is replaced.
std::unique_ptr<FileUtils::ReplacingFile> OpenTemporaryBeside(const IDFile& target) {
    RemoveLeftDownloadsBeside(target.GetPath());
    return std::make_unique<FileUtils::ReplacingFile>(target, FileUtils::TargetNamer::kSystem);
}

// ---------------------------------------------------------------- records

// XXH64 (seed 0) of bytes taken as they come, by the system's xxHash: a
// download's checksum. Without the room for its state (none could be had)
// it gives none, and the download goes without a record.
class Checksum {
public:
    Checksum() : fState(XXH64_createState()) {
        if (fState && XXH64_reset(fState, 0) != XXH_OK) {
            XXH64_freeState(fState);
            fState = nil;
        }
    }
    ~Checksum() { XXH64_freeState(fState); }
    Checksum(const Checksum&) = delete;
    Checksum& operator=(const Checksum&) = delete;

    void Add(const void* data, size_t size) {
        if (fState && XXH64_update(fState, data, size) != XXH_OK) {
            XXH64_freeState(fState);
            fState = nil;
        }
    }
    // The checksum of the bytes added; false when there is none.
    bool Get(uint64_t* sum) const {
        if (!fState) return false;
        *sum = XXH64_digest(fState);
        return true;
    }

private:
    XXH64_state_t* fState;
};

const char kRecordName[] = "user.zantrix.download";
// The room for a record's text: its form, with a boot ID of up to 80 bytes.
constexpr size_t kRecordRoom = 128;

MTTransfer::RecordGetFunction gGetRecord = nil;
MTTransfer::RecordSetFunction gSetRecord = nil;

ssize_t GetRecord(int fd, char* text, size_t size) {
    return gGetRecord ? gGetRecord(fd, kRecordName, text, size) : ::fgetxattr(fd, kRecordName, text, size);
}

// Gives the file its download record, this boot's; 0, or the error number.
int SetRecord(int fd, uint64_t length, uint64_t checksum) {
    const std::string& boot = HostBoot::GetID();
    char text[kRecordRoom];
    const int size = std::snprintf(text, sizeof text, "1 %" PRIu64 " %016" PRIx64 " %s", length, checksum,
                                   boot.empty() ? "-" : boot.c_str());
    if (size <= 0 || static_cast<size_t>(size) >= sizeof text) return EINVAL;
    const int result = gSetRecord ? gSetRecord(fd, kRecordName, text, static_cast<size_t>(size), 0)
                                  : ::fsetxattr(fd, kRecordName, text, static_cast<size_t>(size), 0);
    return result == 0 ? 0 : errno != 0 ? errno : EIO;
}

// Reads a record's text strictly, as SetRecord writes it: "1", a blank, the
// length in decimal digits alone (no sign, no blank before them, no
// leading zero but in "0" itself, within 64 bits), a blank, the checksum in
// exactly 16 lower-case hex digits, a blank, and the boot ID as written
// (all the rest: printable characters, no blank). False for a text of any
// other form.
bool ReadRecord(std::string_view text, uint64_t* length, uint64_t* checksum, std::string* boot) {
    if (text.substr(0, 2) != "1 ") return false;
    text.remove_prefix(2);
    const size_t lengthEnd = text.find(' ');
    if (lengthEnd == std::string_view::npos) return false;
    const std::string_view lengthText = text.substr(0, lengthEnd);
    if (lengthText.empty() || (lengthText[0] == '0' && lengthText.size() > 1)) return false;
    for (const char c : lengthText)
        if (c < '0' || c > '9') return false;
    const char* const lengthStop = lengthText.data() + lengthText.size();
    const std::from_chars_result readLength = std::from_chars(lengthText.data(), lengthStop, *length, 10);
    if (readLength.ec != std::errc() || readLength.ptr != lengthStop) return false;
    text.remove_prefix(lengthEnd + 1);
    constexpr size_t kChecksumDigits = 16;
    if (text.size() <= kChecksumDigits || text[kChecksumDigits] != ' ') return false;
    const std::string_view sumText = text.substr(0, kChecksumDigits);
    for (const char c : sumText)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    // 16 hex digits always fit in 64 bits
    (void)std::from_chars(sumText.data(), sumText.data() + kChecksumDigits, *checksum, 16);
    const std::string_view bootText = text.substr(kChecksumDigits + 1);
    if (bootText.empty()) return false;
    for (const char c : bootText)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return false;
    boot->assign(bootText);
    return true;
}

// The checksum of the open file's bytes from its start; false when they
// cannot be read.
bool ChecksumOfFile(int fd, uint64_t* checksum) {
    Checksum sum;
    char block[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, block, sizeof block, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        sum.Add(block, static_cast<size_t>(n));
        at += n;
    }
    return sum.Get(checksum);
}

// Whether a regular file stands at the path (a link followed).
bool IsRegularFile(const std::string& path) {
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The quoted values that follow `attribute` (with its "=" and opening
// quote) in the text, in order; a value without a closing quote runs to the
// end of the text.
std::vector<std::string> QuotedValues(const std::string& text, const std::string& attribute) {
    std::vector<std::string> values;
    const std::string marker = attribute + "=\"";
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
        at += marker.size();
        size_t end = text.find('"', at);
        values.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    }
    return values;
}

// Where the bytes of one download go, up to the download bound. They are
// written to the file as they come, each piece in whole (libcurl hands
// over pieces of its receive buffer): no stream buffer between them, whose
// set-up and position asks cost system calls of their own.
struct DownloadSink {
    int file = -1;
    int64 written = 0;
    int64 limit = 0;
    bool overLimit = false;
    bool failed = false;      // a write to the file failed
    int error = 0;            // and the system's reason
    std::string* copy = nil;  // the bytes written, when asked for
    Checksum checksum;        // of the bytes written
};

size_t WriteBounded(void* data, size_t size, size_t count, void* userData) {
    DownloadSink* sink = static_cast<DownloadSink*>(userData);
    const size_t bytes = size * count;
    // Anything but the full count ends the transfer as failed.
    if (sink->written + static_cast<int64>(bytes) > sink->limit) {
        sink->overLimit = true;
        return 0;
    }
    if (const int error = FileUtils::WriteWhole(sink->file, data, bytes)) {
        sink->failed = true;
        sink->error = error;
        return 0;
    }
    sink->written += static_cast<int64>(bytes);
    sink->checksum.Add(data, bytes);
    if (sink->copy) sink->copy->append(static_cast<const char*>(data), bytes);
    return bytes;
}

// The receive time-out as an idle time-out: the transfer is given up when no
// byte has arrived for that long, however slowly bytes came before.
struct IdleWatch {
    std::chrono::steady_clock::time_point lastByte = std::chrono::steady_clock::now();
    curl_off_t received = 0;
    std::chrono::milliseconds limit{0};
    bool silent = false;
};

int CheckIdle(void* userData, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    IdleWatch* watch = static_cast<IdleWatch*>(userData);
    const auto now = std::chrono::steady_clock::now();
    if (downloaded + uploaded != watch->received) {
        watch->received = downloaded + uploaded;
        watch->lastByte = now;
        return 0;
    }
    watch->silent = now - watch->lastByte > watch->limit;
    return watch->silent ? 1 : 0;
}

// Whether two paths name one file, links resolved (neither need exist).
bool SameFile(const IDFile& a, const IDFile& b) {
    namespace fs = std::filesystem;
    std::error_code ea, eb;
    const fs::path pa = fs::weakly_canonical(fs::absolute(fs::path(a.GetPath()), ea), ea);
    const fs::path pb = fs::weakly_canonical(fs::absolute(fs::path(b.GetPath()), eb), eb);
    return !ea && !eb && pa.lexically_normal() == pb.lexically_normal();
}

// Where a file that the XML names goes: its last path component, made safe,
// in the XML's folder. Empty when the value names no file.
IDFile LinkTarget(const IDFile& folder, const std::string& value) {
    PMString name = MTCachePath::MakeSafeComponent(FileUtils::GetFileName(IDFile(value)));
    if (name.IsEmpty()) return IDFile();
    IDFile target = folder;
    FileUtils::AppendPath(&target, name);
    return target;
}

// Whether the URL starts with the scheme (given in lower case, with its
// "://"), in any case.
bool StartsWithScheme(const std::string& url, const char* scheme) {
    const size_t n = std::char_traits<char>::length(scheme);
    if (url.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
}

}  // namespace

MTFileAtName::MTFileAtName(MTFileAtName&& other) noexcept { *this = std::move(other); }

MTFileAtName& MTFileAtName::operator=(MTFileAtName&& other) noexcept {
    if (this != &other) {
        Forget();
        fFolder = std::exchange(other.fFolder, -1);
        fFile = std::exchange(other.fFile, -1);
        fName = std::move(other.fName);
        fDevice = other.fDevice;
        fInode = other.fInode;
    }
    return *this;
}

void MTFileAtName::TakeAt(const std::string& path) {
    Forget();
    // Held, not opened for reading: a FIFO does not wait, a link is the
    // link itself.
    fFile = path.empty() ? -1 : ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat info;
    if (fFile < 0 || ::fstat(fFile, &info) != 0 || S_ISDIR(info.st_mode)) return Forget();
    fDevice = info.st_dev;
    fInode = info.st_ino;
    TakeFolder(path);
}

void MTFileAtName::TakeOpen(const std::string& path, int fd) {
    Forget();
    struct stat info;
    if (path.empty() || fd < 0 || ::fstat(fd, &info) != 0) return;
    fFile = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (fFile < 0) return;
    fDevice = info.st_dev;
    fInode = info.st_ino;
    TakeFolder(path);
}

void MTFileAtName::TakeFolder(const std::string& path) {
    const size_t slash = path.rfind('/');
    fName = slash == std::string::npos ? path : path.substr(slash + 1);
    fFolder = fName.empty() ? -1 : ::open(FileUtils::GetFolderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fFolder < 0) Forget();
}

void MTFileAtName::Remove() {
    struct stat info;
    if (fFile >= 0 && ::fstatat(fFolder, fName.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && info.st_dev == fDevice &&
        info.st_ino == fInode)
        (void)::unlinkat(fFolder, fName.c_str(), 0);
    Forget();
}

void MTFileAtName::Forget() {
    if (fFile >= 0) (void)::close(fFile);
    if (fFolder >= 0) (void)::close(fFolder);
    fFile = fFolder = -1;
    fName.clear();
}

size_t MTTransfer::writeData(void* data, size_t size, size_t count, FILE* file) {
    return std::fwrite(data, size, count, file);
}

bool16 MTTransfer::IsHttpURL(const std::string& url) {
    return StartsWithScheme(url, "http://") || StartsWithScheme(url, "https://") ? kTrue : kFalse;
}

std::string MTTransfer::EscapeQueryValue(const std::string& bytes) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

PMString MTTransfer::FileHandlerURL(const PMString& url, const std::string& fileName) {
    PMString base = url;
    TGeneric::ReplaceString(base, " ", "%20");
    base.Append(kFileHandler);
    base.Append(EscapeQueryValue(fileName).c_str());
    return base;
}

namespace {

// libcurl, loaded on the first download rather than with the plug-in: a
// command that downloads nothing never maps it or the libraries it needs.
// The functions the downloads call, looked up once; all of them or none.
struct CurlLibrary {
    decltype(&::curl_easy_init) easyInit = nil;
    decltype(&::curl_easy_setopt) easySetopt = nil;
    decltype(&::curl_easy_perform) easyPerform = nil;
    decltype(&::curl_easy_getinfo) easyGetinfo = nil;
    decltype(&::curl_easy_cleanup) easyCleanup = nil;
    decltype(&::curl_easy_strerror) easyStrerror = nil;
    // Why the library or one of its functions could not be loaded; "" when
    // loaded.
    std::string error;
};

const char kCurlLibraryName[] = "libcurl.so.4";

// Whether the library has been loaded whole: from then on a handle may be
// made ahead of a download without loading it for one that never comes.
std::atomic<bool> gCurlLoaded{false};

CurlLibrary LoadCurlLibrary() {
    CurlLibrary curl;
    // Kept for the rest of the process.
    void* library = dlopen(kCurlLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        curl.error = std::string("cannot load ") + kCurlLibraryName + ": " + (why ? why : "unknown error");
        return curl;
    }
    bool complete = true;
    auto find = [&](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
        if (!function && complete) {
            complete = false;
            curl.error = std::string(kCurlLibraryName) + " has no " + name;
        }
    };
    find(curl.easyInit, "curl_easy_init");
    find(curl.easySetopt, "curl_easy_setopt");
    find(curl.easyPerform, "curl_easy_perform");
    find(curl.easyGetinfo, "curl_easy_getinfo");
    find(curl.easyCleanup, "curl_easy_cleanup");
    find(curl.easyStrerror, "curl_easy_strerror");
    if (!complete) curl.easyInit = nil;
    gCurlLoaded.store(complete, std::memory_order_release);
    return curl;
}

// The loaded library; its easyInit is nil when it could not be loaded.
const CurlLibrary& GetCurl() {
    static const CurlLibrary curl = LoadCurlLibrary();
    return curl;
}

// The connection settings that a download's handle is made under.
struct HandleSettings {
    std::string caFile;
    int64 maxBytes = 0;
    int32 connectTimeoutMs = 0;
    int32 timeLimitMs = 0;

    bool operator==(const HandleSettings& other) const {
        return caFile == other.caFile && maxBytes == other.maxBytes && connectTimeoutMs == other.connectTimeoutMs &&
               timeLimitMs == other.timeLimitMs;
    }
};

HandleSettings CurrentHandleSettings() {
    HandleSettings settings;
    settings.caFile = MTConnectionSettings::GetCAFile();
    settings.maxBytes = MTConnectionSettings::GetMaxDownloadBytes();
    settings.connectTimeoutMs = MTConnectionSettings::GetConnectTimeoutMs();
    settings.timeLimitMs = MTConnectionSettings::GetDownloadTimeLimitMs();
    return settings;
}

// A new handle with every option of a download but its URL and where its
// bytes and progress go; nil when libcurl makes none.
CURL* MakeHandle(const CurlLibrary& library, const HandleSettings& settings) {
    CURL* curl = library.easyInit();
    if (!curl) return nil;
    const auto setopt = library.easySetopt;
    setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBounded);
    setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.maxBytes));
    setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caFile.empty()) {
        setopt(curl, CURLOPT_CAINFO, settings.caFile.c_str());
        setopt(curl, CURLOPT_CAPATH, nil);
    }
    setopt(curl, CURLOPT_FAILONERROR, 1L);
    setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeoutMs));
    setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.timeLimitMs));
    setopt(curl, CURLOPT_XFERINFOFUNCTION, &CheckIdle);
    setopt(curl, CURLOPT_NOPROGRESS, 0L);
    // libcurl's plain sends ask the system to leave SIGPIPE out; around TLS
    // the signal is blocked on this thread for the transfer and the handle's
    // release (which closes the connection) instead of libcurl setting it to
    // be ignored and back at every step.
    setopt(curl, CURLOPT_NOSIGNAL, 1L);
    return curl;
}

}  // namespace

// A handle made ahead, with the settings it was made under.
struct MTDownloadFile::Handle {
    CURL* curl = nil;
    HandleSettings settings;
};

MTTransfer::Failure MTTransfer::GetLastFailure() { return gLastFailure; }

void MTTransfer::ForgetLastFailure() {
    gLastFailure = kNoFailure;
    gPassedBound = 0;
    gFailureReason.clear();
    gUnwritablePath.clear();
    ForgetLinkFailures();
}

void MTTransfer::NoteCannotWrite(const std::string& path, int error) {
    gLastFailure = kCannotWrite;
    gPassedBound = 0;
    gUnwritablePath = path;
    gFailureReason = std::strerror(error);
}

std::string MTTransfer::DescribeLastFailure() {
    const std::string bound = std::to_string(gPassedBound);
    switch (gLastFailure) {
        case kNoFailure:
            return std::string();
        case kTimeLimit:
            return "the download took longer than its limit of " + std::to_string(gPassedBound / 1000) + " s";
        case kSilence:
            return "no byte of the download came for " + std::to_string(gPassedBound / 1000) + " s";
        case kTooLarge:
            return "the file is larger than the download bound of " + bound + " bytes";
        case kCannotWrite:
            return "cannot write into " + gUnwritablePath + ": " + gFailureReason;
        case kOtherFailure:
            break;
    }
    return gFailureReason.empty() ? "the download failed" : "the download failed: " + gFailureReason;
}

bool16 MTTransfer::Download(const PMString& url, const PMString& localPath) { return Download(url, localPath, nil); }

bool16 MTTransfer::Download(const PMString& url, const PMString& localPath, std::string* body) {
    return Download(url, IDFile(localPath), body);
}

bool16 MTDownloadFile::Open(const IDFile& target) {
    Discard();
    fBeside = OpenTemporaryBeside(target);
    if (!fBeside->IsOpen()) {
        fBeside.reset();
        return kFalse;
    }
    return Made(target);
}

bool16 MTDownloadFile::OpenInNewFolder(const IDFile& target) {
    Discard();
    const std::string& path = target.GetPath();
    FileUtils::BeforeOpening(AT_FDCWD, path.c_str());
    fFile = path.empty() ? -1 : ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fFile < 0) return Open(target);
    fNote = FileUtils::TemporaryFileNote(path);
    fMade.TakeOpen(path, fFile);
    return Made(target);
}

bool16 MTDownloadFile::Made(const IDFile& target) {
    fTarget = target.GetPath();
    // The handle too, while the answer is awaited; never the library's
    // loading for it.
    if (gCurlLoaded.load(std::memory_order_acquire)) {
        HandleSettings settings = CurrentHandleSettings();
        if (CURL* curl = MakeHandle(GetCurl(), settings)) fHandle = new Handle{curl, std::move(settings)};
    }
    return kTrue;
}

void MTDownloadFile::Discard() {
    if (fHandle) {
        GetCurl().easyCleanup(fHandle->curl);
        delete fHandle;
        fHandle = nil;
    }
    fBeside.reset();  // its file removed
    if (fFile >= 0) {
        fMade.Remove();  // while the name still leads to it
        (void)::close(fFile);
        fFile = -1;
        fNote.Forget();
    }
    fTarget.clear();
}

bool16 MTTransfer::Download(const PMString& url, const IDFile& target, std::string* body) {
    return Download(url, target, body, nil);
}

bool16 MTTransfer::Download(const PMString& url, const IDFile& target, std::string* body, MTDownloadFile* ahead) {
    if (body) body->clear();
    gLastFailure = kOtherFailure;
    gPassedBound = 0;
    gFailureReason.clear();
    // A stop asked of the process: no download is begun after it, and the
    // cache is left as it is.
    if (HostStop::IsAsked()) {
        gFailureReason = "the process was asked to stop";
        return kFalse;
    }
    // A kind always fetched anew (an XML file, a master) outlives no failed
    // transfer: the file that stood at the target when the download began
    // goes too, whoever wrote it, so that no stale one is taken after; one
    // that another run put there meanwhile is not this download's to remove
    // and stays. Any other kind (a picture) that stood there stays: the
    // cache fetches one again only when it could be a download cut short,
    // and never loses it. A download that could not begin (no transfer
    // handle, no file to write into) leaves the target as it was.
    MTFileAtName earlier;
    if (AlwaysRefetched(target)) earlier.TakeAt(target.GetPath());
    bool failedTransfer = false;
    if (Fetch(url, target, body, ahead, &failedTransfer)) return kTrue;
    if (failedTransfer) earlier.Remove();
    return kFalse;
}

bool16 MTTransfer::Fetch(const PMString& url, const IDFile& target, std::string* body, MTDownloadFile* ahead,
                         bool* failedTransfer) {
    // The cache rule comes first, whatever the address: a file it keeps
    // is kept. The rule is looked at before the file: a file always
    // fetched again costs no look at the disk, nor does the file made
    // ahead at the target for this download.
    const bool aheadForTarget = ahead && ahead->IsOpen() && ahead->fTarget == target.GetPath();
    if (!AlwaysRefetched(target) && !(aheadForTarget && ahead->IsAtTarget()) && IsKeptWhole(target)) {
        gLastFailure = kNoFailure;
        return kTrue;
    }
    const std::string address = url.GetUTF8String();
    if (!IsHttpURL(address)) {
        // Nothing is sent for it: a transfer that fails at once.
        gFailureReason = "the file is not named by an http or https URL";
        *failedTransfer = true;
        return kFalse;
    }

    const CurlLibrary& library = GetCurl();
    if (!library.easyInit) {
        gFailureReason = library.error;
        return kFalse;
    }
    // The handle made ahead for this target serves when the settings are
    // still those it was made under.
    const HandleSettings settings = CurrentHandleSettings();
    CURL* curl = nil;
    if (aheadForTarget && ahead->fHandle && ahead->fHandle->settings == settings) {
        curl = ahead->fHandle->curl;
        delete ahead->fHandle;
        ahead->fHandle = nil;
    } else {
        curl = MakeHandle(library, settings);
    }
    if (!curl) return kFalse;
    // Beside the target, to be renamed over it; or, made ahead into the
    // target itself, noted until it is whole.
    std::unique_ptr<FileUtils::ReplacingFile> beside;
    int file = -1;
    FileUtils::TemporaryFileNote atTargetNote;
    MTFileAtName madeAtTarget;
    if (aheadForTarget) {
        beside = std::move(ahead->fBeside);
        file = ahead->fFile;
        atTargetNote = std::move(ahead->fNote);
        madeAtTarget = std::move(ahead->fMade);
        ahead->fFile = -1;
        ahead->fTarget.clear();
    } else {
        beside = OpenTemporaryBeside(target);
    }
    if (beside) file = beside->GetDescriptor();
    if (file < 0) {
        const std::string folder = FileUtils::GetPathOnly(target).GetPath();
        NoteCannotWrite(folder.empty() ? target.GetPath() : folder, beside ? beside->GetError() : EBADF);
        library.easyCleanup(curl);
        return kFalse;
    }

    // Made ahead into the target itself: nothing to rename.
    const bool atTarget = !beside;
    DownloadSink sink;
    sink.file = file;
    sink.copy = body;
    sink.limit = settings.maxBytes;
    IdleWatch idle;
    const auto setopt = library.easySetopt;
    idle.limit = std::chrono::milliseconds(MTConnectionSettings::GetReceiveTimeoutMs());
    setopt(curl, CURLOPT_URL, address.c_str());
    setopt(curl, CURLOPT_WRITEDATA, &sink);
    setopt(curl, CURLOPT_XFERINFODATA, &idle);
    const int32 connectTimeoutMs = settings.connectTimeoutMs;
    const int32 timeLimitMs = settings.timeLimitMs;

    // One transfer on the handle's own connection, closed with the handle.
    const auto started = std::chrono::steady_clock::now();
    CURLcode result = CURLE_FAILED_INIT;
    std::chrono::steady_clock::duration took{};
    long status = 0;
    {
        TQuorvaneSigPipeGuard guard(!StartsWithScheme(address, "http://"));
        *failedTransfer = true;
        result = library.easyPerform(curl);
        took = std::chrono::steady_clock::now() - started;
        library.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        library.easyCleanup(curl);
    }
    const bool answered = result == CURLE_OK && status >= 200 && status < 300 && !sink.failed && sink.written > 0;
    // Put in place whole: with its record, renamed over the target (or the
    // target itself) unsynced; without one (a file system that takes
    // none), synced before and its folder after, a sync of the folder that
    // fails leaving the whole file in place.
    uint64_t checksum = 0;
    const bool recorded =
        answered && sink.checksum.Get(&checksum) && SetRecord(file, static_cast<uint64_t>(sink.written), checksum) == 0;
    bool placed = false;
    if (atTarget) {
        placed = answered && (recorded || FileUtils::SyncFile(file) == 0);
        placed = ::close(file) == 0 && placed;
        if (placed && !recorded) (void)FileUtils::SyncFolderOf(target.GetPath());
    } else {
        placed = answered && (recorded ? beside->CommitUnsynced() : beside->Commit());
        if (answered && !placed) gFailureReason = beside->GetFailure();
    }
    if (placed) {
        gLastFailure = kNoFailure;
        return kTrue;
    }
    if (body) body->clear();
    if (sink.overLimit || result == CURLE_FILESIZE_EXCEEDED) {
        gLastFailure = kTooLarge;
        gPassedBound = sink.limit;
    } else if (idle.silent) {
        gLastFailure = kSilence;
        gPassedBound = idle.limit.count();
    } else if (result == CURLE_OPERATION_TIMEDOUT &&
               (timeLimitMs <= connectTimeoutMs ||
                took + std::chrono::milliseconds(kClockSlackMs) >= std::chrono::milliseconds(timeLimitMs))) {
        // Ended at the time limit, not at the connection's own (shorter) one:
        // libcurl keeps the time by its own clock, which may run a little
        // ahead of this one.
        gLastFailure = kTimeLimit;
        gPassedBound = timeLimitMs;
    } else if (sink.failed) {
        NoteCannotWrite(target.GetPath(), sink.error);
    } else if (status >= 300) {
        gFailureReason = "the server answered HTTP " + std::to_string(status);
    } else if (result == CURLE_OK && status >= 200 && status < 300 && sink.written == 0) {
        gFailureReason = "the server sent an empty file";
    } else if (result != CURLE_OK) {
        gFailureReason = library.easyStrerror(result);  // the transfer's own error
    }
    beside.reset();  // its file removed, when it was not renamed
    // The file made at the target is the download's own, while the name
    // leads to it; what stood there before is Download's to settle.
    madeAtTarget.Remove();
    return kFalse;
}

void MTTransfer::DownloadInternalLinks(const PMString& xmlPath, const PMString& /*projectFolder*/, const PMString& url,
                                       int16 useHighRes) {
    const IDFile xmlFile(xmlPath);
    FILE* file = FileUtils::OpenRegularFile(xmlFile);
    if (!file) {
        ForgetLinkFailures();  // none fetched, none failed
        return;
    }
    std::string text;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        long size = std::ftell(file);
        if (size > 0 && std::fseek(file, 0, SEEK_SET) == 0) {
            text.resize(static_cast<size_t>(size));
            text.resize(std::fread(&text[0], 1, text.size(), file));
        }
    }
    std::fclose(file);
    DownloadInternalLinksOf(xmlPath, text, url, useHighRes);
}

void MTTransfer::DownloadInternalLinksOf(const PMString& xmlPath, const std::string& text, const PMString& url,
                                         int16 useHighRes) {
    DownloadInternalLinksOf(IDFile(xmlPath), text, url, useHighRes);
}

void MTTransfer::DownloadInternalLinksOf(const IDFile& xmlFile, const std::string& text, const PMString& url,
                                         int16 useHighRes) {
    ForgetLinkFailures();
    const IDFile folder = FileUtils::GetPathOnly(xmlFile);
    // A link is never fetched over the XML file itself. One that could not
    // be fetched is noted with why.
    auto fetch = [&](const IDFile& target, const char* attribute, const std::string& value) {
        if (target.IsEmpty() || SameFile(target, xmlFile) || Download(FileHandlerURL(url, value), target, nil)) return;
        // a failed download leaves a file there only when it stood there
        // before, or another run put it there meanwhile
        LinkFailure failure{attribute, value, GetLastFailure(), DescribeLastFailure(),
                            IsRegularFile(target.GetPath())};
        std::lock_guard<std::mutex> guard(gLinkFailuresLock);
        gLinkFailures.push_back(std::move(failure));
    };

    // Masters first: always fetched again (the cache rule for ".indd").
    for (const std::string& value : QuotedValues(text, "MasterFilename")) {
        if (value.empty()) continue;
        fetch(LinkTarget(folder, value), "MasterFilename", value);
    }
    // Then the images of the chosen resolution, each once: none that the
    // builders take as it is named (in the project folder, which is the
    // XML's, or the cache), and none that is in the folder already and not
    // cut (the cache rule).
    const char* const attribute = useHighRes ? "HighResSrc" : "LowResSrc";
    const PMString projectFolder(folder.GetPath().c_str());
    for (const std::string& value : QuotedValues(text, attribute)) {
        if (value.empty() || TGeneric::IsTakenAsWritten(IDFile(value), projectFolder)) continue;
        fetch(LinkTarget(folder, value), attribute, value);
    }
}

std::vector<MTTransfer::LinkFailure> MTTransfer::GetLinkFailures() {
    std::lock_guard<std::mutex> guard(gLinkFailuresLock);
    return gLinkFailures;
}

bool16 MTTransfer::IsKeptWhole(const IDFile& file) {
    const std::string& path = file.GetPath();
    if (path.empty()) return kFalse;
    // not held up by a FIFO at the name
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info;
    if (fd < 0)
        return errno != ENOENT && errno != ENOTDIR && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)
                   ? kTrue
                   : kFalse;
    bool kept = false;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        kept = false;  // no download's file: a folder, say, never stands for one
    } else {
        char text[kRecordRoom];
        const ssize_t size = GetRecord(fd, text, sizeof text);
        if (size < 0) {
            // No record: a file no download wrote (the user's, a copy
            // without extended attributes, one kept from before records)
            // is kept as it is, as is any file on a file system that takes
            // no records (its downloads were synced). A record too long for
            // its form is of another form.
            kept = errno == ENODATA || errno == ENOTSUP || errno == EOPNOTSUPP;
        } else {
            uint64_t length = 0, checksum = 0, sum = 0;
            std::string boot;
            const uint64_t fileLength = static_cast<uint64_t>(info.st_size);
            const bool read = ReadRecord(std::string_view(text, static_cast<size_t>(size)), &length, &checksum, &boot);
            // Longer than its record: no crash leaves a download so, the
            // user changed it in place and it is theirs. Shorter: cut.
            kept = read && fileLength >= length;
            // of its record's length, written in another boot: its bytes may
            // not all have reached the disk before a crash
            if (kept && fileLength == length && boot != HostBoot::GetID()) {
                kept = ChecksumOfFile(fd, &sum) && sum == checksum;
                if (kept) (void)SetRecord(fd, length, checksum);
            }
        }
    }
    ::close(fd);
    return kept ? kTrue : kFalse;
}

bool16 MTTransfer::RecordAsKept(const IDFile& file) {
    const int fd = ::open(file.GetPath().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return kFalse;
    struct stat info;
    uint64_t checksum = 0;
    const bool recorded = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ChecksumOfFile(fd, &checksum) &&
                          SetRecord(fd, static_cast<uint64_t>(info.st_size), checksum) == 0;
    ::close(fd);
    return recorded ? kTrue : kFalse;
}

void MTTransfer::SetRecordFunctions(RecordGetFunction get, RecordSetFunction set) {
    gGetRecord = get;
    gSetRecord = set;
}
