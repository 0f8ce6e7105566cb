// `layout-host frame --server URL --user NAME --password-file FILE
// [--high-res] ITEM`: logs in to the server as the log-in dialog does
// (the session keys of the user, the server, its cache folder and the
// language are written to the session store, and the session stays logged
// on), then loads the frame item into the front document. Prints how many
// frames of the front document show the item afterwards. Exit status 0
// when the item's frame stands, 1 when the log-in failed, there is no
// front document or the frame could not be loaded, 2 for wrong use.
#include "MTFrameCommand.h"

#include <ostream>

#include "HostCommandList.h"
#include "HostCommandWords.h"
#include "IDFile.h"
#include "IMTFacade.h"
#include "ISession.h"
#include "LayoutContext.h"
#include "MTObject.h"
#include "MTServerAddress.h"
#include "MTServerLogIn.h"
#include "MTTransfer.h"
#include "TQuorvane.h"

namespace {

const char kUsage[] = "usage: layout-host frame --server URL --user NAME --password-file FILE [--high-res] ITEM\n";

const char kHelp[] =
    "Logs in to the content server (the session stays logged on), downloads the frame item's XML\n"
    "and loads the frame onto the current page of the front document, in place of the frame that\n"
    "showed the item; a failed download leaves the layout as it was. Prints how many frames show\n"
    "the item. It works on the front document of a session: from a shell no document is open,\n"
    "so run it in a session script as `command frame ...` once a step has opened the document.\n"
    "options:\n"
    "  --server URL         the server (\"http://\" is assumed without a scheme)\n"
    "  --user NAME          the user name\n"
    "  --password-file FILE read the password from the first line of FILE\n"
    "  --high-res           download the high-resolution images\n"
    "  --help               this text\n"
    "Exit status: 0 the frame stands, 1 a failure, 2 wrong use; 130, 143 or 129 stopped by\n"
    "SIGINT, SIGTERM or SIGHUP.\n";

int Usage(std::ostream& err, const std::string& message) {
    err << "layout-host frame: " << message << "\n" << kUsage;
    return 2;
}

void SetSessionValue(IMTFacade* facade, const char* key, const std::string& value) {
    facade->SetKeyValuePair(PMString(key), PMString(value.c_str()));
}

}  // namespace

int32 MTFrameCommand::Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string server, user, passwordFile, item;
    bool highRes = false;
    HostCommandWords::WordReader words(args);
    while (words.Next()) {
        const std::string& a = words.GetWord();
        if (!words.IsOption()) {
            if (!item.empty()) return Usage(err, "one item only");
            item = a;
        } else if (a == "--help") {
            if (!words.TakeNoValue()) return Usage(err, words.GetWrongUse());
            out << kUsage << kHelp;
            return 0;
        } else if (a == "--server" || a == "--user" || a == "--password-file") {
            if (!words.TakeValue(&(a == "--server" ? server : a == "--user" ? user : passwordFile)))
                return Usage(err, a + " needs a value");
        } else if (a == "--high-res") {
            highRes = true;
        } else {
            return Usage(err, "unknown option " + words.GetGiven());
        }
    }
    if (!words.GetWrongUse().empty()) return Usage(err, words.GetWrongUse());
    if (server.empty() || user.empty() || passwordFile.empty() || item.empty())
        return Usage(err, "--server, --user, --password-file and ITEM are needed");

    // The password file is the command's input: wrong use before anything
    // is looked at.
    std::string password, why;
    if (!MTServerLogIn::ReadPasswordFile(passwordFile, &password, &why)) {
        err << "layout-host frame: cannot read the password from " << passwordFile << ": " << why << "\n";
        return 2;
    }
    InterfacePtr<IActiveContext> context(HostLayout::QueryActiveContext());
    const UIDRef document = context ? context->GetContextDocument() : UIDRef::gNull;
    if (!document.GetDataBase()) {
        MTServerLogIn::Wipe(password);
        err << "layout-host frame: no document is open (frame works on the front document of a session: "
               "`command frame ...` in a session script)\n";
        return 1;
    }
    InterfacePtr<IMTFacade> facade(UtilsBoss::QueryUtils<IMTFacade>());
    if (!facade) {
        MTServerLogIn::Wipe(password);
        err << "layout-host frame: the plug-in's session store is missing\n";
        return 1;
    }
    const std::string url = MTServerAddress::GetBaseURL(server);
    const std::string host = MTServerAddress::GetServerHost(server);
    std::string folder = facade->GetValueFromKey(PMString("ProjectFolder")).GetUTF8String();
    if (folder.empty()) {
        IDFile cache;
        FileUtils::GetAppCacheFolder(&cache);
        folder = cache.GetPath() + "/Projects";
    }
    TQuorvane* client = TQuorvane::GetInstance(PMString(user.c_str()), 0, PMString(url.c_str()),
                                               PMString(folder.c_str()), PMString(host.c_str()));
    const bool16 loggedIn = client->LogIn(PMString(password.c_str()));
    MTServerLogIn::Wipe(password);
    if (!loggedIn) {
        err << "layout-host frame: log-in as " << user << " at " << url
            << " failed: " << MTServerLogIn::DescribeLogInFailure(*client, url) << "\n";
        return 1;
    }
    const int32 language = client->GetUserDefaultLanguage();
    SetSessionValue(facade, "Username", user);
    SetSessionValue(facade, "URL", url);
    SetSessionValue(facade, "ServerHost", host);
    SetSessionValue(facade, "ProjectFolder", folder);
    SetSessionValue(facade, "LanguageIndex", std::to_string(language < 0 ? 0 : language));
    SetSessionValue(facade, "UseHighRes", highRes ? "true" : "false");

    MTTransfer::ForgetLastFailure();
    MTObject().LoadFrame(document, PMString(item.c_str()));
    const UIDList showing = HostLayout::FindItemsByLabels({{PMString("QuorvaneID"), PMString(item.c_str())}});
    out << item << ": " << showing.Length() << " frame" << (showing.Length() == 1 ? "" : "s") << "\n";
    if (showing.Length() == 1) return 0;
    // A cache folder or file that cannot be written is the load's cause.
    if (MTTransfer::GetLastFailure() == MTTransfer::kCannotWrite)
        err << "layout-host frame: " << MTTransfer::DescribeLastFailure() << "\n";
    return 1;
}

HOST_REGISTER_COMMAND(MTFrameCommand)
