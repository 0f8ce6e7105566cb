// `layout-host load`: publishes an item from the content server. Logs in
// through the client, asks for the item's publishing XML (downloaded with
// its masters and images into the cache), runs the publishing run on it,
// prints the run's result on one line and logs off.
//
//   load --server URL --user NAME [--password-file FILE] [--ca-file FILE]
//        [--project-folder DIR] [--high-res] [--log FILE] ITEM
//
// The password is the first line of the file, or of standard input; it is
// never taken from the command line.
#include "MTLoadCommand.h"

#include <cctype>
#include <fstream>
#include <iostream>

#include "HostCommandList.h"
#include "IDFile.h"
#include "MTConnectionSettings.h"
#include "PELogWriter.h"
#include "TPublisher.h"
#include "TQuorvane.h"

namespace {

const char kUsage[] =
    "usage: layout-host load --server URL --user NAME [--password-file FILE] [--ca-file FILE]\n"
    "                        [--project-folder DIR] [--high-res] [--log FILE] ITEM\n"
    "       the password is the first line of FILE, else of standard input\n";

int Usage(std::ostream& err, const std::string& message) {
    err << "layout-host load: " << message << "\n" << kUsage;
    return 2;
}

// The first line of a stream, without its line end.
bool ReadFirstLine(std::istream& in, std::string* line) {
    if (!std::getline(in, *line)) return false;
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return true;
}

void Wipe(std::string& secret) {
    for (char& c : secret) c = '\0';
    secret.clear();
}

// The server's base URL as the log-in dialog makes it: "http://" in front
// unless a scheme is there, a final "/".
std::string LoadServerURL(const std::string& address) {
    std::string url = address;
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) url = "http://" + url;
    if (url.empty() || url.back() != '/') url += "/";
    return url;
}

// The server host (the cache folder name) as the log-in dialog derives it.
std::string LoadServerHost(const std::string& address) {
    std::string host;
    for (char c : address) host += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (host.rfind("http://", 0) == 0) host = host.substr(7);
    if (host.rfind("https://", 0) == 0) host = host.substr(8);
    std::string out;
    for (char c : host)
        if (c != ':') out += c;
    return out.substr(0, out.find('/'));
}

}  // namespace

HOST_REGISTER_COMMAND(MTLoadCommand)

int32 MTLoadCommand::Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string server, user, passwordFile, caFile, projectFolder, logFile, item;
    bool highRes = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size() || args[i + 1].empty()) return false;
            out = args[++i];
            return true;
        };
        if (a == "--server") {
            if (!value(server)) return Usage(err, "--server needs a URL");
        } else if (a == "--user") {
            if (!value(user)) return Usage(err, "--user needs a name");
        } else if (a == "--password-file") {
            if (!value(passwordFile)) return Usage(err, "--password-file needs a file");
        } else if (a == "--ca-file") {
            if (!value(caFile)) return Usage(err, "--ca-file needs a file");
        } else if (a == "--project-folder") {
            if (!value(projectFolder)) return Usage(err, "--project-folder needs a folder");
        } else if (a == "--log") {
            if (!value(logFile)) return Usage(err, "--log needs a file");
        } else if (a == "--high-res") {
            highRes = true;
        } else if (a == "--password") {
            return Usage(err,
                         "the password is read from --password-file or standard input, never from the command line");
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage(err, "unknown option " + a);
        } else if (item.empty()) {
            item = a;
        } else {
            return Usage(err, "one item only");
        }
    }
    if (server.empty()) return Usage(err, "no --server");
    if (user.empty()) return Usage(err, "no --user");
    if (item.empty()) return Usage(err, "no item");

    std::string password;
    if (!passwordFile.empty()) {
        std::ifstream in(passwordFile);
        if (!in || !ReadFirstLine(in, &password)) {
            err << "layout-host load: cannot read the password from " << passwordFile << "\n";
            return 2;
        }
    } else if (!ReadFirstLine(std::cin, &password)) {
        err << "layout-host load: no password on standard input\n";
        return 2;
    }
    if (password.empty()) {
        err << "layout-host load: the password is empty\n";
        return 2;
    }

    if (!caFile.empty()) MTConnectionSettings::SetCAFile(caFile);
    if (projectFolder.empty()) {
        IDFile cache;
        FileUtils::GetAppCacheFolder(&cache);
        projectFolder = cache.GetPath() + "/Projects";
    }
    const PMString url(LoadServerURL(server).c_str());
    const PMString host(LoadServerHost(server).c_str());
    const PMString folder(projectFolder.c_str());
    TQuorvane* client = TQuorvane::GetInstance(PMString(user.c_str()), 0, url, folder, host);
    const bool16 loggedIn = client->LogIn(PMString(password.c_str()));
    Wipe(password);
    if (!loggedIn) {
        err << "layout-host load: log-in as " << user << " at " << url.GetUTF8String() << " failed";
        if (client->GetLastCallOutcome() == TQuorvane::kCallFailed) err << " (the server did not answer)";
        err << "\n";
        return 1;
    }
    const int32 language = client->GetUserDefaultLanguage();
    client = TQuorvane::GetInstance(PMString(user.c_str()), language < 0 ? 0 : language, url, folder, host);

    const PMString xml = client->BuildXML(PMString(item.c_str()), highRes ? 1 : 0, 0);
    if (xml.IsEmpty()) {
        err << "layout-host load: the server gave no publishing XML for " << item << "\n";
        client->LogOut();
        return 1;
    }
    err << "layout-host load: publishing " << xml.GetUTF8String() << "\n";
    PELogWriter log;
    TPublisher publisher;
    if (!logFile.empty()) publisher.logWriter = &log;
    const PMString result = publisher.Publish(xml, 0, PMString(), PMString(), 0);
    out << result.GetUTF8String() << "\n";
    client->LogOut();
    if (!logFile.empty() && !log.WriteToFile(IDFile(logFile))) {
        err << "layout-host load: cannot write the log to " << logFile << "\n";
        return 1;
    }
    return 0;
}
