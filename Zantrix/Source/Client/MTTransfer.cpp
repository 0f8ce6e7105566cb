#include "MTTransfer.h"

#include <curl/curl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <vector>

#include "IDFile.h"
#include "MTCachePath.h"
#include "MTConnectionSettings.h"
#include "TGeneric.h"

namespace {

const char* const kFileHandler = "tessavo/handlers/PrintCacheHandler.ashx?fileName=";

// Extensions that are fetched again even when the file is in the cache.
bool16 AlwaysRefetched(const IDFile& file) {
    PMString ext = FileUtils::GetExtension(file);
    return ext.IsEqual("xml", kFalse) || ext.IsEqual("indd", kFalse);
}

// A new empty file beside the target, for the download to fill; its path in
// *tempPath. Nil when it cannot be made.
FILE* OpenTemporaryBeside(const IDFile& target, std::string* tempPath) {
    std::string pattern = target.GetPath() + ".part-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    int fd = mkstemp(buf.data());
    if (fd < 0) return nil;
    // The finished file gets the permissions of any new file, not the
    // owner-only ones of a temporary file.
    const mode_t mask = umask(0);
    umask(mask);
    (void)fchmod(fd, 0666 & ~mask);
    FILE* file = fdopen(fd, "wb+");
    if (!file) {
        close(fd);
        unlink(buf.data());
        return nil;
    }
    *tempPath = buf.data();
    return file;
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

// Where a file that the XML names goes: its last path component, made safe,
// in the XML's folder. Empty when the value names no file.
IDFile LinkTarget(const IDFile& folder, const std::string& value) {
    PMString name = MTCachePath::MakeSafeComponent(FileUtils::GetFileName(IDFile(value)));
    if (name.IsEmpty()) return IDFile();
    IDFile target = folder;
    FileUtils::AppendPath(&target, name);
    return target;
}

}  // namespace

size_t MTTransfer::writeData(void* data, size_t size, size_t count, FILE* file) {
    return std::fwrite(data, size, count, file);
}

bool16 MTTransfer::IsHttpURL(const std::string& url) {
    auto startsWith = [&](const char* scheme) {
        size_t n = std::char_traits<char>::length(scheme);
        if (url.size() < n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://") ? kTrue : kFalse;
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

bool16 MTTransfer::Download(const PMString& url, const PMString& localPath) {
    const std::string address = url.GetUTF8String();
    if (!IsHttpURL(address)) return kFalse;
    const IDFile target(localPath);
    if (AFile::Exists(target) && !AlwaysRefetched(target)) return kTrue;

    CURL* curl = curl_easy_init();
    if (!curl) return kFalse;
    std::string tempPath;
    FILE* file = OpenTemporaryBeside(target, &tempPath);
    if (!file) {
        curl_easy_cleanup(curl);
        return kFalse;
    }

    const std::string caFile = MTConnectionSettings::GetCAFile();
    const long receiveSeconds = (MTConnectionSettings::GetReceiveTimeoutMs() + 999) / 1000;
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &MTTransfer::writeData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(curl, CURLOPT_CAPATH, nil);
    }
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(MTConnectionSettings::GetConnectTimeoutMs()));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, receiveSeconds);

    CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    const bool written = std::fflush(file) == 0 && std::ftell(file) > 0;
    const bool closed = std::fclose(file) == 0;

    if (result == CURLE_OK && status >= 200 && status < 300 && written && closed &&
        FileUtils::RenameFile(IDFile(tempPath), target))
        return kTrue;
    FileUtils::DeleteFile(IDFile(tempPath));
    if (AFile::Exists(target)) FileUtils::DeleteFile(target);
    return kFalse;
}

void MTTransfer::DownloadInternalLinks(const PMString& xmlPath, const PMString& /*projectFolder*/, const PMString& url,
                                       int16 useHighRes) {
    const IDFile xmlFile(xmlPath);
    FILE* file = FileUtils::OpenFile(xmlFile, "rb");
    if (!file) return;
    std::string text;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        long size = std::ftell(file);
        if (size > 0 && std::fseek(file, 0, SEEK_SET) == 0) {
            text.resize(static_cast<size_t>(size));
            text.resize(std::fread(&text[0], 1, text.size(), file));
        }
    }
    std::fclose(file);
    const IDFile folder = FileUtils::GetPathOnly(xmlFile);

    // Masters first: always fetched again (the cache rule for ".indd").
    for (const std::string& value : QuotedValues(text, "MasterFilename")) {
        if (value.empty()) continue;
        IDFile target = LinkTarget(folder, value);
        if (!target.IsEmpty()) Download(FileHandlerURL(url, value), FileUtils::IDFileToPMString(target));
    }
    // Then the images of the chosen resolution, each once.
    for (const std::string& value : QuotedValues(text, useHighRes ? "HighResSrc" : "LowResSrc")) {
        if (value.empty() || AFile::Exists(IDFile(value))) continue;
        IDFile target = LinkTarget(folder, value);
        if (!target.IsEmpty() && !AFile::Exists(target))
            Download(FileHandlerURL(url, value), FileUtils::IDFileToPMString(target));
    }
}
