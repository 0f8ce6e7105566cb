// The plug-in menu's session commands: the change-password page, the
// content language and the wiping of the server's cached files.
#include "MTMenuEvents.h"

#include <cctype>
#include <string>

#include "CAlert.h"
#include "Documents.h"
#include "IDFile.h"
#include "MTGeneralEvents.h"
#include "MTSessionKeys.h"
#include "OpenURL.h"
#include "TGeneric.h"
#include "TQuorvane.h"

namespace {

const char* const kChangePasswordPage = "quorvane/login/changepassword.aspx";

// The URL's scheme and server address ("http://host:port/"), "" when it
// is neither http nor https.
std::string GetServerPart(const std::string& url) {
    std::string lower;
    // Lower-cased only to recognise the scheme; the length stays the same, so offsets found here
    // also fit the original text.
    for (char c : url) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t start = 0;
    if (lower.rfind("http://", 0) == 0)
        start = 7;
    else if (lower.rfind("https://", 0) == 0)
        start = 8;
    else
        return std::string();
    // The search starts behind the scheme's own slashes. Without a later slash, find gives npos
    // and substr takes the whole text, so the result ends in exactly one "/" either way.
    return url.substr(0, url.find('/', start)) + "/";
}

// A folder name that stays inside its parent: not empty, not "." or "..",
// without a path separator.
bool IsPlainFolderName(const PMString& name) {
    const std::string text = name.GetUTF8String();
    return !text.empty() && text != "." && text != ".." && text.find('/') == std::string::npos &&
           text.find('\\') == std::string::npos && text.find('\0') == std::string::npos;
}

}  // namespace

void MTMenuEvents::ChangePassword() {
    const std::string url = MTSessionKeys::GetValue("URL").GetUTF8String();
    const std::string server = GetServerPart(url);
    // Only the server part is checked, because the address check accepts no path, while the page
    // below is built from the whole URL.
    if (server.empty() || !TGeneric::IsValidUrlDomain(PMString(server.c_str()))) {
        CAlert::ErrorAlert("0x149700kMTChangePasswordRefusedStringKey");
        return;
    }
    // The page constant has no leading slash, so the stored URL has to end with one.
    PMString page((url + kChangePasswordPage).c_str());
    page.SetTranslatable(kFalse);
    if (HostOpenURL::OpenURL(page) != kSuccess) CAlert::ErrorAlert("0x149700kMTChangePasswordRefusedStringKey");
}

void MTMenuEvents::WipeCachedFiles() {
    const PMString projectFolder = MTSessionKeys::GetValue("ProjectFolder");
    const PMString serverHost = MTSessionKeys::GetValue("ServerHost");
    // Tested before the question, so the user is not asked to confirm a deletion that would be
    // refused.
    if (HostDocuments::GetDocumentCount() > 0) {
        CAlert::ErrorAlert("0x149700kMTMenuEvents5StringKey");
        return;
    }
    // The host becomes the last path component: an empty name would leave the project folder
    // itself as the target, and ".." its parent.
    if (projectFolder.IsEmpty() || !IsPlainFolderName(serverHost)) {
        CAlert::ErrorAlert("0x149700kMTClearCacheUnSuccessfullLabelKey");
        return;
    }
    // 2 is the second button, "Cancel"; nothing has been touched up to here.
    if (CAlert::ModalAlert("0x149700kClearCacheWarningStringKey", "OK", "Cancel", "", 2, 4) == 2) return;
    IDFile target = FileUtils::PMStringToIDFile(projectFolder);
    FileUtils::AppendPath(&target, serverHost);
    // A folder that is not there is no failure; a link there is removed
    // itself, never followed.
    if (!FileUtils::DeleteFolderTree(target)) {
        CAlert::ErrorAlert("0x149700kMTClearCacheUnSuccessfullLabelKey");
        return;
    }
    CAlert::InformationAlert("0x149700kMTClearCacheSuccessfullLabelKey");
}

bool MTMenuEvents::SetLanguage() {
    TQuorvane* client =
        TQuorvane::GetInstance(MTSessionKeys::GetValue("Username"), 0, MTSessionKeys::GetValue("URL"),
                               MTSessionKeys::GetValue("ProjectFolder"), MTSessionKeys::GetValue("ServerHost"));
    if (!client) return false;
    // The languages come as one text separated by "|"; the position in this list is what
    // LanguageIndex holds.
    K2Vector<PMString> languages = TGeneric::SplitStringToVector(client->GetLanguagesAsString(), "|");
    const int32 current = MTSessionKeys::GetValue("LanguageIndex").GetAsNumber();
    const int32 chosen = MTGeneralEvents().DoDropDownDialog("0x149700kSelectLanguageStringKey", &languages, current,
                                                            "0x149700kLanguageStringKey", nil);
    // A negative result means cancel, and 0 is a valid choice. The stored index and the widgets
    // stay as they were.
    if (chosen < 0) return false;
    // The store holds text, so the index is written as digits and read back with GetAsNumber:
    // choice 1 is kept as "1".
    PMString index;
    index.AppendNumber(chosen);
    MTSessionKeys::SetValue("LanguageIndex", index);
    SetLanguageWidgets(chosen);
    return true;
}
