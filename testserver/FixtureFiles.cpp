#include "FixtureFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <pugixml.hpp>
#include <sstream>

#include "ReplacingFile.h"
#include "ZantrixServer.h"

namespace fs = std::filesystem;

const char* const kPrintCacheHandler = "tessavo/handlers/PrintCacheHandler.ashx?fileName=";

namespace {

const char kFilesPrefix[] = "/files/";
// Nothing larger is served.
const uintmax_t kMaxFileBytes = 256u * 1024 * 1024;

bool PercentDecode(const std::string& in, std::string* out) {
    out->clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            *out += in[i];
            continue;
        }
        if (i + 2 >= in.size() || !std::isxdigit(static_cast<unsigned char>(in[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(in[i + 2])))
            return false;
        *out += static_cast<char>(std::stoi(in.substr(i + 1, 2), nullptr, 16));
        i += 2;
    }
    return true;
}

std::string ContentType(const std::string& name) {
    const size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const std::pair<const char*, const char*> kTypes[] = {
        {"xml", "application/xml"}, {"png", "image/png"},  {"jpg", "image/jpeg"},       {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},       {"txt", "text/plain"}, {"json", "application/json"}};
    for (const auto& [e, type] : kTypes)
        if (ext == e) return type;
    return "application/octet-stream";
}

std::string InnerXml(const pugi::xml_node& node) {
    std::ostringstream out;
    for (const pugi::xml_node& child : node.children()) child.print(out, "", pugi::format_raw);
    return out.str();
}

}  // namespace

std::string FixtureFileName(const std::string& target) {
    const std::string handler = std::string("/") + kPrintCacheHandler;
    std::string raw;
    if (target.compare(0, handler.size(), handler) == 0) {
        raw = target.substr(handler.size());
    } else if (target.compare(0, sizeof kFilesPrefix - 1, kFilesPrefix) == 0) {
        raw = target.substr(sizeof kFilesPrefix - 1);
        raw = raw.substr(0, raw.find('?'));
    } else {
        return {};
    }
    std::string name;
    if (!PercentDecode(raw, &name) || name.empty() || name[0] == '/') return {};
    std::string out;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part == "..") return {};
        for (char c : part)
            if (c == '\\' || c == '\0' || static_cast<unsigned char>(c) < 0x20) return {};
        if (!part.empty() && part != ".") out += (out.empty() ? "" : "/") + part;
        start = end + 1;
    }
    return out;
}

namespace {

// The status of a file that could not be opened for the error: 503 when
// the server is out of descriptors (the file may well be there: the client
// may ask again), else 404.
int StatusOfUnopened(int error) { return error == EMFILE || error == ENFILE ? 503 : 404; }

// Takes the open file if it is a regular file of at most `most` bytes; 200
// (the descriptor is the caller's), else 404 (it is closed).
int TakeRegularFile(int fd, uintmax_t most, int* file, off_t* size) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<uintmax_t>(info.st_size) > most) {
        ::close(fd);
        return 404;
    }
    *file = fd;
    *size = info.st_size;
    return 200;
}

// Opens the file at the relative path beneath the folder, one name at a
// time and no link followed (the path is one whose links were resolved):
// a link put on the way meanwhile fails the open, it never leads out.
// The descriptor, or -1 with errno.
int OpenBeneath(int folder, const std::string& relative) {
    FileUtils::HeldDescriptor at(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    size_t begin = 0;
    while (at.IsOpen()) {
        const size_t end = relative.find('/', begin);
        const std::string name = relative.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        // without waiting on a FIFO
        if (end == std::string::npos)
            return ::openat(at.Get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        at.Reset(::openat(at.Get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        begin = end + 1;
    }
    return -1;
}

}  // namespace

int OpenFixtureFile(ZantrixServer& server, const std::string& target, int* file, off_t* size, std::string* type) {
    const std::string name = FixtureFileName(target);
    if (name.empty()) return 400;
    *type = ContentType(name);
    std::string upload;
    {
        std::lock_guard<std::mutex> lock(server.StoreMutex());
        upload = server.Store().UploadPath(name);
    }
    if (!upload.empty()) {
        const int fd = ::open(upload.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        return fd < 0 ? StatusOfUnopened(errno) : TakeRegularFile(fd, UINTMAX_MAX, file, size);
    }
    // files/ as the server holds it since it started, wherever it is now
    const int files = server.FilesFolder();
    if (files < 0) return 404;
    std::error_code ec;
    const fs::path root = fs::canonical("/proc/self/fd/" + std::to_string(files), ec);
    if (ec) return StatusOfUnopened(ec.value());
    const fs::path path = fs::canonical(root / name, ec);
    if (ec) return StatusOfUnopened(ec.value());
    // Links are followed only as far as they stay inside files/; what they
    // lead to is opened beneath the folder held.
    const std::string rootText = root.string() + "/";
    if (path.string().compare(0, rootText.size(), rootText) != 0) return 404;
    const int fd = OpenBeneath(files, path.string().substr(rootText.size()));
    return fd < 0 ? StatusOfUnopened(errno) : TakeRegularFile(fd, kMaxFileBytes, file, size);
}

std::string SessionCookieOf(const std::string& header, const std::string& name, bool* present) {
    std::string value;
    size_t start = 0;
    while (start < header.size()) {
        size_t end = header.find(';', start);
        if (end == std::string::npos) end = header.size();
        std::string pair = header.substr(start, end - start);
        const size_t first = pair.find_first_not_of(' ');
        pair = first == std::string::npos ? "" : pair.substr(first);
        const size_t eq = pair.find('=');
        if (eq != std::string::npos && pair.substr(0, eq) == name) {
            *present = true;
            value = pair.substr(eq + 1);
        }
        start = end + 1;
    }
    return value;
}

bool ParseItemsEnvelope(const std::string& xml, std::vector<std::pair<std::string, std::string>>* items) {
    pugi::xml_document doc;
    if (!doc.load_string(xml.c_str(), pugi::parse_default)) return false;
    const pugi::xml_node root = doc.child("Items");
    if (!root) return false;
    for (const pugi::xml_node& item : root.children("Item"))
        items->emplace_back(item.attribute("itemId").value(), InnerXml(item));
    return true;
}

bool ParseAttributeSet(const std::string& xml, std::vector<std::pair<std::string, std::string>>* attrs) {
    pugi::xml_document doc;
    if (!doc.load_string(xml.c_str(), pugi::parse_default)) return false;
    // An image frame's set comes as <Image><attrs>frame</attrs>...</Image>.
    const pugi::xml_node root = doc.child("Image") ? doc.child("Image").child("attrs") : doc.child("attrs");
    if (!root) return false;
    for (const pugi::xml_node& attr : root.children("attr")) {
        const std::string nested = InnerXml(attr);
        attrs->emplace_back(attr.attribute("name").value(), nested.empty() ? attr.attribute("value").value() : nested);
    }
    return true;
}
