// Opening URLs: an argument vector for the desktop opener, never a shell.
#include "OpenURL.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "HostRegistration.h"
#include "UIEvents.h"

extern char** environ;

namespace {

struct OpenerState {
    HostOpenURL::Mode mode = HostOpenURL::kRecordOnly;
    std::vector<std::string> opener{"xdg-open"};
    std::vector<std::string> opened;
};

// A function-local static is built on first use, so the state exists even when registration code
// asks for it during static initialisation.
OpenerState& State() {
    static OpenerState state;
    return state;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i)
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// Starts the program with the arguments (no shell) and waits for it.
ErrorCode Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // These pointers refer to the strings in args, which must stay unchanged until the spawn call
    // returns. The closing null marks the end of the vector.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nil);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads end-of-file instead of taking the host's standard input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nil, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return kFailure;
    int status = 0;
    // A signal can interrupt the wait; only then is it retried.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return kFailure;
    // A child killed by a signal counts as a failure, as does a nonzero exit code.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? kSuccess : kFailure;
}

void RegisterOpenURL() { HostOpenURL::Reset(); }

const HostModuleRegistrar gRegistrar(&RegisterOpenURL);

}  // namespace

namespace HostOpenURL {

Mode SetMode(Mode mode) {
    const Mode former = State().mode;
    State().mode = mode;
    return former;
}

Mode GetMode() { return State().mode; }

// An empty list or an empty program name leaves the opener as it was. The former opener is
// returned either way, so a caller can restore it.
std::vector<std::string> SetOpener(const std::vector<std::string>& opener) {
    std::vector<std::string> former = State().opener;
    if (!opener.empty() && !opener.front().empty()) State().opener = opener;
    return former;
}

bool16 IsOpenable(const PMString& url, std::string* reason) {
    const std::string text = url.GetUTF8String();
    auto refuse = [&](const char* why) {
        if (reason) *reason = why;
        return kFalse;
    };
    if (text.empty()) return refuse("empty URL");
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return refuse("control character in URL");
    if (!StartsWithNoCase(text, "http://") && !StartsWithNoCase(text, "https://"))
        return refuse("not an http or https URL");
    const size_t hostStart = text.find("://") + 3;
    if (hostStart >= text.size() || text[hostStart] == '/') return refuse("URL without host");
    return kTrue;
}

std::vector<std::string> GetOpenerArguments(const PMString& url) {
    if (!IsOpenable(url)) return {};
    std::vector<std::string> args = State().opener;
    // The URL goes last as one argument, after any options the opener carries.
    args.push_back(url.GetUTF8String());
    return args;
}

ErrorCode OpenURL(const PMString& url) {
    UIEvent e("open-url");
    e.AddText("url", url);
    std::string reason;
    if (!IsOpenable(url, &reason)) {
        e.AddText("result", "refused: " + reason);
        HostUIEvents::Report(e);
        return kFailure;
    }
    const std::vector<std::string> args = GetOpenerArguments(url);
    e.AddTexts("arguments", args);
    ErrorCode result = kSuccess;
    // Only desktop mode starts a process, and the call then blocks until it ends. Otherwise the
    // arguments are just reported and the result is success.
    if (State().mode == kDesktop) {
        result = Spawn(args);
        e.AddText("result", std::string(result == kSuccess ? "opened" : "failed"));
    } else {
        e.AddText("result", std::string("recorded"));
    }
    // Every URL that passed the check is listed, even if the opener failed.
    State().opened.push_back(url.GetUTF8String());
    HostUIEvents::Report(e);
    return result;
}

const std::vector<std::string>& GetOpenedURLs() { return State().opened; }

// Restores record-only mode and the default opener, and empties the list that GetOpenedURLs refers
// to.
void Reset() { State() = OpenerState(); }

}  // namespace HostOpenURL
