// The wrappers that work with local files: the nine that download what the
// server names into the cache, and the upload of a media file.
//
// Cache tree below projectFolder:
//   serverHost/username/language/n/n.xml (+ the files that XML names)
//   serverHost/username/language/m/masterItemID.indd
//   serverHost/folder/mediaID.ext, mediaID_th.ext, or the URL's last "=" part
//   serverHost/Flags/(the URL's last segment)
// Every part that comes from outside is made safe (MTCachePath), so nothing
// is written outside projectFolder.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <vector>

#include "MTCachePath.h"
#include "MTTransfer.h"
#include "TQuorvaneSend.h"

using MTCachePath::MakeSafeComponent;
using MTCachePath::NormaliseItemName;
using TQuorvaneText::Field;
using TQuorvaneText::Result;

namespace {
// Makes the folder with the folders above it that are not there. False
// when one cannot be made, with the cause noted as the download's failure
// (MTTransfer::kCannotWrite): the folder above that is there and cannot be
// written into, or the file that stands where a folder must be, and why.
bool MakeFolders(const std::string& path) {
    // Up to the nearest folder that is there, then down making each.
    std::vector<std::string> missing;
    for (std::string at = path;;) {
        struct stat status;
        if (::stat(at.c_str(), &status) == 0) {
            if (S_ISDIR(status.st_mode)) break;
            MTTransfer::NoteCannotWrite(at, ENOTDIR);
            return false;
        }
        if (errno != ENOENT && errno != ENOTDIR) {
            MTTransfer::NoteCannotWrite(at, errno);
            return false;
        }
        missing.push_back(at);
        const std::string above = FileUtils::GetPathOnly(IDFile(at)).GetPath();
        if (above.empty() || above == at) break;
        at = above;
    }
    for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
        if (::mkdir(folder->c_str(), 0777) == 0) continue;
        const int error = errno;
        struct stat status;
        if (error == EEXIST && ::stat(folder->c_str(), &status) == 0 && S_ISDIR(status.st_mode)) continue;
        const std::string above = FileUtils::GetPathOnly(IDFile(*folder)).GetPath();
        if (error == EEXIST)
            MTTransfer::NoteCannotWrite(*folder, ENOTDIR);
        else
            MTTransfer::NoteCannotWrite(above.empty() ? std::string(".") : above, error);
        return false;
    }
    return true;
}

// The folder, made when it is not there: one look when it is (the usual
// case: every call after the first into the same folder), one mkdir more
// for a new one in a folder that is there (an item's first download), and
// any other is made with the folders above it. Empty when it cannot be
// made (MakeFolders notes why).
IDFile MadeFolder(const IDFile& folder) {
    const std::string& path = folder.GetPath();
    struct stat status;
    if (!path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return folder;
    if (!path.empty() && ::mkdir(path.c_str(), 0777) == 0) return folder;
    return !path.empty() && MakeFolders(path) ? folder : IDFile();
}

// A folder of a name just made (a new GUID) is made at once: one mkdir, and
// only when that fails (the folder above is not there, or the name was taken
// after all) the usual look first.
IDFile MadeNewFolder(const IDFile& folder) {
    const std::string& path = folder.GetPath();
    if (!path.empty() && ::mkdir(path.c_str(), 0777) == 0) return folder;
    return MadeFolder(folder);
}
}  // namespace

namespace {
// The new GUID name of a render of no item, and what is made for it ahead.
struct FreshItemFolder {
    PMString name;
    std::string path;    // the folder's path; "" until tried
    bool made = false;   // the folder was made here
    MTDownloadFile xml;  // the file of name.xml in it, with its transfer handle

    // Makes the name, its folder in the user's folder (one mkdir) and the
    // file of its XML, where FetchXml puts them: under its own name, as the
    // folder is new (no rename once it is downloaded).
    void Make(const IDFile& userFolder) {
        name = TGeneric::CreateGuid();
        const PMString safe = MakeSafeComponent(NormaliseItemName(name));
        IDFile folder = userFolder;
        FileUtils::AppendPath(&folder, safe);
        path = folder.GetPath();
        made = !path.empty() && ::mkdir(path.c_str(), 0777) == 0;
        if (!made) return;
        FileUtils::AppendPath(&folder, safe + PMString(".xml"));
        (void)xml.OpenInNewFolder(folder);
    }
    // Nothing was rendered: what was made goes again.
    void Remove() {
        xml.Discard();
        if (made) (void)::rmdir(path.c_str());
        made = false;
    }
};
}  // namespace

IDFile TQuorvane::CacheFolder(std::initializer_list<PMString> parts) const {
    // The whole path first, then one look.
    IDFile folder(projectFolder);
    FileUtils::AppendPath(&folder, MakeSafeComponent(serverHost));
    for (const PMString& part : parts) FileUtils::AppendPath(&folder, MakeSafeComponent(part));
    return MadeFolder(folder);
}

const IDFile& TQuorvane::UserFolderPath() const {
    if (!fUserFolderSet || fUserFolderLanguage != languageIndex || fUserFolderUser != username ||
        fUserFolderHost != serverHost || fUserFolderProject != projectFolder) {
        IDFile folder(projectFolder);
        FileUtils::AppendPath(&folder, MakeSafeComponent(serverHost));
        FileUtils::AppendPath(&folder, MakeSafeComponent(username));
        FileUtils::AppendPath(&folder, MakeSafeComponent(PMString::AsNumber(static_cast<int32>(languageIndex))));
        fUserFolder = folder;
        fUserFolderProject = projectFolder;
        fUserFolderHost = serverHost;
        fUserFolderUser = username;
        fUserFolderLanguage = languageIndex;
        fUserFolderSet = true;
    }
    return fUserFolder;
}

IDFile TQuorvane::ItemFolder(const PMString& name) const { return ItemFolderOfSafeName(MakeSafeComponent(name)); }

IDFile TQuorvane::ItemFolderOfSafeName(const PMString& safeName, bool fresh) const {
    IDFile folder = UserFolderPath();
    FileUtils::AppendPath(&folder, safeName);
    return fresh ? MadeNewFolder(folder) : MadeFolder(folder);
}

PMString TQuorvane::DownloadURL(PMString answer, bool16 trim) {
    if (trim) answer.StripWhiteSpace(PMString::kTrailingWhiteSpace);
    TGeneric::ReplaceString(answer, " ", "%20");
    return answer;
}

namespace {
// The path of the file of the name, made safe, in the folder; empty when
// the name is refused.
PMString CachePath(const IDFile& folder, const PMString& fileName) {
    PMString safeName = MakeSafeComponent(fileName);
    if (safeName.IsEmpty()) return PMString();
    IDFile file = folder;
    FileUtils::AppendPath(&file, safeName);
    return FileUtils::IDFileToPMString(file);
}
}  // namespace

PMString TQuorvane::DownloadInto(const IDFile& folder, const PMString& fileName, const PMString& downloadURL) {
    if (folder.IsEmpty()) return PMString();  // it could not be made
    const PMString path = CachePath(folder, fileName);
    if (path.IsEmpty()) return PMString();
    MTTransfer transfer;
    return transfer.Download(downloadURL, path) ? path : PMString();
}

PMString TQuorvane::FetchXml(const PMString& answer, const PMString& name, bool16 trimAnswer, bool16 withLinks,
                             int16 useHighRes, ItemFolderState folderState, MTDownloadFile* ahead, std::string* text) {
    if (text) text->clear();
    if (answer.IsEmpty()) return PMString();
    const PMString n = MakeSafeComponent(NormaliseItemName(name));
    const PMString downloadURL = DownloadURL(answer, trimAnswer);
    // A safe name stays safe with ".xml" after it (and is never only dots):
    // neither is made safe again.
    IDFile file;
    if (folderState == ItemFolderState::kMade) {
        file = UserFolderPath();
        FileUtils::AppendPath(&file, n);
    } else {
        file = ItemFolderOfSafeName(n, folderState == ItemFolderState::kFreshName);
        if (file.IsEmpty()) return PMString();  // it could not be made
    }
    FileUtils::AppendPath(&file, n + PMString(".xml"));
    const PMString path = FileUtils::IDFileToPMString(file);
    // The links are looked for in the bytes just fetched rather than in the
    // file read back. The file goes on as the path it is, not as its text.
    std::string body;
    MTTransfer transfer;
    if (!transfer.Download(downloadURL, file, withLinks || text ? &body : nil, ahead)) return PMString();
    if (withLinks && !body.empty())
        transfer.DownloadInternalLinksOf(file, body, url, useHighRes);
    else if (withLinks)
        transfer.DownloadInternalLinks(path, projectFolder, url, useHighRes);
    if (text) text->swap(body);
    return path;
}

PMString TQuorvane::MediaFileName(const PMString& mediaID, const char* suffix) {
    PMString name = MTCachePath::MakeMediaFileBase(mediaID, suffix);
    if (name.IsEmpty()) return PMString();
    PMString ext = GetDataFieldValue(mediaID, "Extension");
    if (ext.IsEmpty()) ext = "jpg";
    if (!MTCachePath::IsSafeMediaExtension(ext)) return PMString();
    name.Append(".");
    name.Append(ext);
    return name;
}

PMString TQuorvane::DownloadMediaFile(const PMString& answer, const PMString& mediaID, const char* suffix,
                                     const PMString& folder) {
    if (answer.IsEmpty()) return PMString();
    const PMString name = MediaFileName(mediaID, suffix);
    if (name.IsEmpty()) return PMString();
    return DownloadInto(CacheFolder({folder}), name, DownloadURL(answer, kTrue));
}

PMString TQuorvane::BuildXML(const PMString& itemID, int16 useHighRes, int16 fromLibraryBrowser) {
    PMString answer =
        Result(ZX_SEND(BuildPublishXml, q.username = User(); q.itemID = Field(itemID); q.languageIndex = languageIndex;
                       q.versionNumber = -1; q.useHighRes = useHighRes ? L"True" : L"False";
                       q.fromLibraryBrowser = fromLibraryBrowser != 0)
                   .BuildPublishXmlResult);
    return FetchXml(answer, itemID, kTrue, kTrue, useHighRes);
}

PMString TQuorvane::FetchTextItemPattern(const PMString& itemID) {
    PMString answer = Result(ZX_SEND(FetchTextItemPattern, q.username = User(); q.itemID = Field(itemID);
                                     q.languageIndex = languageIndex; q.destination = Field(projectFolder))
                                 .FetchTextItemPatternResult);
    return FetchXml(answer, itemID, kTrue, kFalse, 0);
}

PMString TQuorvane::RenderItem(const PMString& itemId, const PMString& renderId, const PMString& frameType,
                               const PMString& contentItemId, const PMString& contentFieldName, int16 useHighRes,
                               std::string* text) {
    if (text) text->clear();
    // A render of no item goes to the folder of a new name: the name, the
    // folder and the temporary file of its XML are made while the server
    // renders, not after its reply.
    const bool fresh = itemId.IsEmpty() && renderId.IsEmpty();
    FreshItemFolder folder;
    if (fresh) fWhileReplyAwaited = [this, &folder] { folder.Make(UserFolderPath()); };
    PMString answer =
        Result(ZX_SEND(RenderItem, q.username = User(); q.itemId = Field(itemId); q.renderId = Field(renderId);
                       q.frameType = Field(frameType); q.contentItemId = Field(contentItemId);
                       q.contentFieldName = Field(contentFieldName); q.languageIndex = languageIndex)
                   .RenderItemResult);
    fWhileReplyAwaited = nullptr;
    if (answer.IsEmpty()) {
        folder.Remove();
        return PMString();
    }
    if (!fresh)
        return FetchXml(answer, !itemId.IsEmpty() ? itemId : renderId, kFalse, kTrue, useHighRes,
                        ItemFolderState::kUnknown, nil, text);
    if (folder.name.IsEmpty()) folder.name = TGeneric::CreateGuid();  // not made while waiting
    return FetchXml(answer, folder.name, kFalse, kTrue, useHighRes,
                    folder.made ? ItemFolderState::kMade : ItemFolderState::kFreshName, &folder.xml, text);
}

PMString TQuorvane::RenderTextFrame(const PMString& renderId, const PMString& frameType,
                                    const PMString& textFrameContent, int16 useHighRes) {
    PMString answer = Result(ZX_SEND(RenderTextFrame, q.username = User(); q.renderId = Field(renderId);
                                     q.frameType = Field(frameType); q.textFrameContent = Field(textFrameContent);
                                     q.languageIndex = languageIndex)
                                 .RenderTextFrameResult);
    if (answer.IsEmpty()) return PMString();
    if (!renderId.IsEmpty()) return FetchXml(answer, renderId, kTrue, kTrue, useHighRes);
    return FetchXml(answer, TGeneric::CreateGuid(), kTrue, kTrue, useHighRes, ItemFolderState::kFreshName);
}

PMString TQuorvane::DownloadMaster(const PMString& masterItemID, const PMString& folderName) {
    const PMString m = NormaliseItemName(folderName);
    PMString answer = Result(ZX_SEND(DownloadMaster, q.username = User(); q.masterItemID = Field(masterItemID);
                                     q.languageIndex = languageIndex)
                                 .DownloadMasterResult);
    if (answer.IsEmpty()) return PMString();
    if (answer == PMString("FAILED")) return answer;
    return DownloadInto(ItemFolder(m), masterItemID + PMString(".indd"), DownloadURL(answer, kTrue));
}

PMString TQuorvane::DownloadImage(const PMString& mediaID, const PMString& folder) {
    // A media ID that cannot name a cache file is not asked for; the
    // extension is asked for once the server has answered with a file.
    if (MTCachePath::MakeMediaFileBase(mediaID, "").IsEmpty()) return PMString();
    PMString answer = Result(
        ZX_SEND(DownloadMediaItem, q.username = User(); q.mediaID = Field(mediaID); q.languageIndex = languageIndex)
            .DownloadMediaItemResult);
    return DownloadMediaFile(answer, mediaID, "", folder);
}

PMString TQuorvane::DownloadImageThumbnail(const PMString& mediaID, const PMString& folder, PMString& displayName) {
    // The display name comes first, whatever becomes of the download; then
    // as DownloadImage.
    displayName = GetItemDisplayNameByID(mediaID);
    if (displayName.IsEmpty()) displayName = GetItemNameByID(mediaID);
    if (MTCachePath::MakeMediaFileBase(mediaID, "_th").IsEmpty()) return PMString();
    PMString answer = Result(ZX_SEND(DownloadMediaItemThumbNail, q.username = User(); q.mediaID = Field(mediaID);
                                     q.languageIndex = languageIndex)
                                 .DownloadMediaItemThumbNailResult);
    return DownloadMediaFile(answer, mediaID, "_th", folder);
}

PMString TQuorvane::DownloadImageByFieldName(const PMString& contentItemID, const PMString& fieldName,
                                             const PMString& mediaID, const PMString& folder) {
    PMString answer =
        Result(ZX_SEND(DownloadMediaItemByFieldName, q.username = User(); q.contentItemID = Field(contentItemID);
                       q.fieldName = Field(fieldName); q.languageIndex = languageIndex)
                   .DownloadMediaItemByFieldNameResult);
    if (answer.IsEmpty()) return PMString();
    const IDFile target = CacheFolder({folder});
    const PMString downloadURL = DownloadURL(answer, kTrue);
    PMString name;
    if (mediaID.IsEmpty()) {
        // The name is what follows the URL's last "=".
        int32 at = downloadURL.LastIndexOfString("=");
        if (at < 0 || at == downloadURL.CharCount() - 1) return PMString();
        name = downloadURL.Substring(at + 1);
    } else {
        name = MediaFileName(mediaID, "");
    }
    return DownloadInto(target, name, downloadURL);
}

PMString TQuorvane::DownloadCountryFlag() {
    PMString answer = Result(
        ZX_SEND(DownloadCountryFlag, q.username = User(); q.languageIndex = languageIndex).DownloadCountryFlagResult);
    if (answer.IsEmpty()) return PMString();
    answer.StripWhiteSpace(PMString::kTrailingWhiteSpace);
    // The name is the URL's last segment, taken before blanks are escaped.
    int32 at = answer.LastIndexOfString("/");
    if (at < 0 || at == answer.CharCount() - 1) return PMString();
    const PMString name = answer.Substring(at + 1);
    return DownloadInto(CacheFolder({PMString("Flags")}), name, DownloadURL(answer, kFalse));
}

PMString TQuorvane::SaveMediaDocument(const PMString& itemID, const PMString& fileName, const PMString& filePath,
                                      int16 isNew) {
    const IDFile file(filePath);
    if (!AFile::Exists(file)) return PMString();
    FILE* in = FileUtils::OpenFile(file, "rb");
    if (!in) return PMString();
    // The whole file or nothing: a size that cannot be read, a file too
    // large for the request, or a short read sends no request.
    std::vector<unsigned char> bytes;
    bool complete = false;
    if (std::fseek(in, 0, SEEK_END) == 0) {
        long size = std::ftell(in);
        if (size >= 0 && size <= std::numeric_limits<int>::max() && std::fseek(in, 0, SEEK_SET) == 0) {
            bytes.resize(static_cast<size_t>(size));
            // ...and nothing after it: a file that holds more than its size
            // says (a kernel file, a file still growing) is not sent cut.
            complete = std::fread(bytes.data(), 1, bytes.size(), in) == bytes.size() && std::fgetc(in) == EOF;
        }
    }
    std::fclose(in);
    if (!complete) return PMString();

    xsd__base64Binary data;
    data.__ptr = bytes.data();
    data.__size = static_cast<int>(bytes.size());
    data.id = data.type = data.options = nil;
    if (isNew) {
        return Result(ZX_SEND(AddMediaDocumentByteArray, q.username = User(); q.file = &data;
                              q.fileName = Field(fileName); q.languageIndex = languageIndex;
                              q.parentFolderItemId = Field(itemID))
                          .AddMediaDocumentByteArrayResult);
    }
    return Result(ZX_SEND(SaveMediaDocumentByteArray, q.username = User(); q.file = &data; q.fileName = Field(fileName);
                          q.languageIndex = languageIndex; q.mediaItemId = Field(itemID))
                      .SaveMediaDocumentByteArrayResult);
}
