// `layout-host load`: publishes an item from the content server. Logs in
// through the client, asks for the item's publishing XML (downloaded with
// its masters and images into the cache), runs the publishing run on it,
// prints the run's result on one line (or one JSON object) and logs off.
// Error entries and warnings go to standard error as in `publish`; each
// failure names its cause (the host name, the connection, TLS, a time-out,
// the password, the item); a master or image whose download failed is
// logged and warned of with why, and the run goes on without it. Exit
// status 0 for a clean run, 1 for a failure, a run that made nothing or no
// password typed at the prompt, 2 for wrong use, 3 when the run logged an
// error entry; 130, 143 or 129 when SIGINT, SIGTERM or SIGHUP stopped it,
// 131 when SIGQUIT stopped the prompt. Any other signal that ends or stops
// the process at the prompt and that a process can catch does so with the
// terminal's settings back.
//
// The password is the first line of --password-file, else it is asked for
// on the terminal (without echo), else read from standard input; it is
// never taken from the command line.
#include "MTLoadCommand.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "HostCommandList.h"
#include "HostCommandWords.h"
#include "IDFile.h"
#include "MTConnectionSettings.h"
#include "MTRunReport.h"
#include "MTServerAddress.h"
#include "MTServerLogIn.h"
#include "MTTransfer.h"
#include "PELogWriter.h"
#include "HostStop.h"
#include "TPublisher.h"
#include "TQuorvane.h"

namespace {

const char kUsage[] =
    "usage: layout-host load --server URL --user NAME [--password-file FILE] [--ca-file FILE]\n"
    "                        [--project-folder DIR] [--high-res] [--max-time SECONDS] [--log FILE]\n"
    "                        [--json] ITEM\n";

const char kHelp[] =
    "Logs in to the content server, downloads the item's publishing XML with its masters and\n"
    "images, publishes it and prints the files made, each followed by \";\", then logs off.\n"
    "options:\n"
    "  --server URL         the server (\"http://\" is assumed without a scheme)\n"
    "  --user NAME          the user name\n"
    "  --password-file FILE read the password from the first line of FILE; without it the\n"
    "                       password is asked for on the terminal (no echo), else read from\n"
    "                       the first line of standard input\n"
    "  --ca-file FILE       trust only the certificates of this PEM file (https)\n"
    "  --project-folder DIR the cache folder of the downloads (default: the cache's Projects)\n"
    "  --high-res           download the high-resolution images\n"
    "  --max-time SECONDS   the longest one download may take (default 3600)\n"
    "  --log FILE           write the run's log to FILE (XML, each entry with its time)\n"
    "  --json               print the result as one JSON object: files by kind, error\n"
    "                       entries and warnings\n"
    "  --help               this text\n"
    "Errors and warnings go to standard error. Exit status: 0 a clean run, 1 a failure,\n"
    "nothing made or no password typed at the prompt (Ctrl-D), 2 wrong use, 3 the run logged\n"
    "an error or the log was not written; 130, 143 or 129 stopped by SIGINT, SIGTERM or SIGHUP\n"
    "(at the prompt, after the log-in, between downloads or between documents), 131 by\n"
    "SIGQUIT (Ctrl-\\) at the prompt. Ctrl-Z at the prompt stops the command with the\n"
    "terminal's settings put back; once it goes on (fg) the prompt asks again.\n";

int Usage(std::ostream& err, const std::string& message) {
    err << "layout-host load: " << message << "\n" << kUsage;
    return 2;
}

// The signals the prompt takes while the terminal is silent: every one
// whose default action ends or stops the process and that a process can
// take, so that none leaves the terminal silent. The stop signals
// (HostStop; SIGQUIT among them while the terminal is silent) end the
// prompt as a stop of the command, but for one that was ignored when the
// program started (nohup's SIGHUP, a background job's SIGINT and SIGQUIT),
// which stays ignored there too; those that stop the process (Ctrl-Z,
// SIGTTIN, SIGTTOU) stop it once the terminal has its settings back; the
// others end it as they would have, once the terminal has its settings
// back: a time limit's SIGALRM, a CPU limit's SIGXCPU, a user's SIGUSR1, a
// closed pipe's SIGPIPE, the real-time signals (SIGRTMIN to SIGRTMAX, those
// the C library leaves to programs), and those of a fault sent to the
// process. SIGXFSZ is none of them: the host ignores it (HostStop), so that
// a write past the file size limit fails. They are held while the terminal
// is silent and let in only while the prompt waits for a key.
const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
const int kSuspendSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
const int kEndingSignals[] = {SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM,
                              SIGPROF, SIGPIPE, SIGIO,   SIGPWR,  SIGSTKFLT};
// Those the system raises for a fault of the program (and abort()'s): a
// sanitizer (or a crash reporter) may handle them, and the prompt takes
// them from it while the terminal is silent. Held there, a fault of the
// prompt itself still ends the process by the default action.
const int kFaultSignals[] = {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGSYS, SIGTRAP};

// Each signal that ends the process by its default action and is no stop
// of the command.
template <class Each>
void ForEachEndingSignal(const Each& each) {
    for (int signal : kEndingSignals) each(signal);
    for (int signal : kFaultSignals) each(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) each(signal);
}

template <class Each>
void ForEachPromptSignal(const Each& each) {
    for (int signal : kStopSignals) each(signal);
    for (int signal : kSuspendSignals) each(signal);
    ForEachEndingSignal(each);
}

sigset_t PromptSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    ForEachPromptSignal([&signals](int signal) { sigaddset(&signals, signal); });
    return signals;
}

// The terminal while the prompt has it: its settings as they were, the
// silent ones, the prompt's words, and the signals the prompt took with
// what each did before.
struct PromptTerminal {
    struct TakenSignal {
        int signal;
        struct sigaction before;
    };
    int fd = -1;
    termios saved{};
    termios quiet{};
    std::string prompt;
    std::vector<TakenSignal> taken;

    bool Takes(int signal) const {
        for (const TakenSignal& t : taken)
            if (t.signal == signal) return true;
        return false;
    }
};
// The prompt that has the terminal (a process asks once), for the wait.
PromptTerminal* gPromptTerminal = nullptr;

// A signal that stops the process came while the terminal was silent: the
// prompt stops the process itself, once the terminal has its settings back.
std::atomic<int> gSuspendSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler writes it");
void OnSuspendSignal(int signal) { gSuspendSignal.store(signal); }

// The first signal that ends the process by its default action (not a
// stop signal) that came while the terminal was silent.
std::atomic<int> gEndingSignal{0};
void OnEndingSignal(int signal) {
    int none = 0;
    gEndingSignal.compare_exchange_strong(none, signal);
}

bool IsFaultSignal(int signal) {
    for (int fault : kFaultSignals)
        if (fault == signal) return true;
    return false;
}

// Takes the signal with the handler while the prompt has the terminal,
// when it does its default action now: one that is ignored (as a shell may
// leave it to a job) is left as it is, and so is one handled elsewhere but
// for a fault's (kFaultSignals). The others wait while the handler runs,
// as they wait for each other.
void TakeSignal(PromptTerminal& terminal, int signal, void (*handler)(int)) {
    struct sigaction now {};
    if (sigaction(signal, nullptr, &now) != 0) return;
    const bool handled = (now.sa_flags & SA_SIGINFO) || now.sa_handler != SIG_DFL;
    const bool ignored = !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_IGN;
    if (ignored || (handled && !IsFaultSignal(signal))) return;
    struct sigaction ours {};
    ours.sa_handler = handler;
    ours.sa_mask = PromptSignals();
    sigaction(signal, &ours, nullptr);
    terminal.taken.push_back({signal, now});
}

// Gives each signal the prompt took what it did before.
void GiveSignalsBack(PromptTerminal& terminal) {
    for (const PromptTerminal::TakenSignal& t : terminal.taken) sigaction(t.signal, &t.before, nullptr);
    terminal.taken.clear();
}

// Runs the step with the signal let in by its default action, then holds
// it again with the prompt's handler.
template <class Step>
void WithDefaultAction(int signal, const Step& step) {
    struct sigaction byDefault {};
    struct sigaction ours {};
    byDefault.sa_handler = SIG_DFL;
    sigaction(signal, &byDefault, &ours);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    step();
    pthread_sigmask(SIG_BLOCK, &one, nullptr);
    sigaction(signal, &ours, nullptr);
}

// Silences the terminal. A job of the background is stopped first, as a
// job that sets its terminal is (SIGTTOU by its default action), with the
// terminal's settings as they were; it silences the terminal once it goes
// on in the foreground.
void SilenceTerminal(const PromptTerminal& terminal) {
    const auto silence = [&terminal] { tcsetattr(terminal.fd, TCSAFLUSH, &terminal.quiet); };
    if (terminal.Takes(SIGTTOU))
        WithDefaultAction(SIGTTOU, silence);
    else
        silence();
}

// Stops the process as the signal does (SIGTSTP, SIGTTIN, SIGTTOU), with
// the terminal's settings back while it is stopped; once it goes on
// (SIGCONT) the terminal is silenced again and the prompt asks anew (what
// was typed before the stop is dropped with the terminal's input). A
// process group that has no shell to go on with it (orphaned) is not
// stopped by the system: it asks anew at once.
void SuspendPrompt(const PromptTerminal& terminal, int signal) {
    tcsetattr(terminal.fd, TCSAFLUSH, &terminal.saved);
    // taken as it is let in: the process stops here until SIGCONT
    WithDefaultAction(signal, [signal] { raise(signal); });
    SilenceTerminal(terminal);
    std::cerr << terminal.prompt << std::flush;
}

// Waits for a key with the prompt's signals let in; false once a stop is
// asked or a signal came that ends the process (the signal ends the wait
// at once: a wait is never taken up again). A signal that another thread
// of the process takes is seen within a quarter of a second.
bool WaitForKeyUnlessStopped(int fd) {
    sigset_t waiting;
    pthread_sigmask(SIG_SETMASK, nullptr, &waiting);
    ForEachPromptSignal([&waiting](int signal) { sigdelset(&waiting, signal); });
    const timespec kLookAgain{0, 250 * 1000 * 1000};
    for (;;) {
        if (HostStop::IsAsked() || gEndingSignal.load() != 0) return false;
        if (const int suspend = gSuspendSignal.exchange(0); suspend != 0 && gPromptTerminal)
            SuspendPrompt(*gPromptTerminal, suspend);
        pollfd in{fd, POLLIN, 0};
        const int ready = ppoll(&in, 1, &kLookAgain, &waiting);
        if (ready > 0 || (ready < 0 && errno != EINTR)) return true;
    }
}

// kNotTyped: the end of input at the terminal's empty prompt (Ctrl-D).
enum class PasswordEnd { kRead, kNone, kNotTyped, kStopped };

// Reads the password from standard input; on a terminal it asks for it,
// with echo off. A stop signal ends the reading at once, SIGQUIT (Ctrl-\)
// among them while the terminal is silent, unless it is ignored; SIGTSTP (Ctrl-Z), SIGTTIN and
// SIGTTOU stop the process with the terminal's settings back; any other
// signal that ends the process by its default action ends it so, with the
// terminal's settings back (the partial password wiped). The terminal's
// settings are given back on every way out: the signals are held from
// before the terminal is silenced until after its settings are back, so
// that a second one, which ends the process, comes only then.
PasswordEnd ReadPassword(const std::string& user, const std::string& url, std::string* password, bool* tooLong) {
    const sigset_t held = PromptSignals();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &held, &before);
    const bool terminal = isatty(STDIN_FILENO);
    PromptTerminal prompt;
    prompt.fd = STDIN_FILENO;
    prompt.prompt = "Password for " + user + " at " + url + ": ";
    const bool canSilence = terminal && tcgetattr(STDIN_FILENO, &prompt.saved) == 0;
    if (canSilence) {
        prompt.quiet = prompt.saved;
        prompt.quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        prompt.quiet.c_lflag |= ECHONL;
        // every signal that ends or stops the process goes through the prompt
        HostStop::TakeQuitSignal(true);
        gSuspendSignal.store(0);
        gEndingSignal.store(0);
        for (int signal : kSuspendSignals) TakeSignal(prompt, signal, &OnSuspendSignal);
        ForEachEndingSignal([&prompt](int signal) { TakeSignal(prompt, signal, &OnEndingSignal); });
        gPromptTerminal = &prompt;
        SilenceTerminal(prompt);
    }
    if (terminal) std::cerr << prompt.prompt << std::flush;
    const bool read = MTServerLogIn::ReadBoundedLine(STDIN_FILENO, password, tooLong, &WaitForKeyUnlessStopped);
    const bool stopped = HostStop::IsAsked();
    const int ending = gEndingSignal.load();
    if (canSilence) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &prompt.saved);
        gPromptTerminal = nullptr;
        // one held until now does what it does outside the prompt
        GiveSignalsBack(prompt);
    }
    // the prompt's line, which the user did not end
    if (terminal && (stopped || ending != 0 || !read)) std::cerr << "\n" << std::flush;
    if (ending != 0) {
        MTServerLogIn::Wipe(*password);
        // as the signal would have ended it: the status of a process it ended
        WithDefaultAction(ending, [ending] { raise(ending); });
        ::_exit(HostStop::GetExitStatus(ending));
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    // a second SIGQUIT held until now ends the process as the other stops do
    if (canSilence) HostStop::TakeQuitSignal(false);
    if (stopped) return PasswordEnd::kStopped;
    if (read) return PasswordEnd::kRead;
    return terminal && !*tooLong ? PasswordEnd::kNotTyped : PasswordEnd::kNone;
}

// The end of a command a signal stopped before the run made anything: what
// the report says of a stopped run that made no file.
int32 EndStopped(std::ostream& out, std::ostream& err, bool json, const std::string& logFile) {
    PELogWriter none;
    MTRunReport report("load", err, false);
    return report.Finish(out, PMString(), json, none, logFile);
}

}  // namespace

HOST_REGISTER_COMMAND(MTLoadCommand)

int32 MTLoadCommand::Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string server, user, passwordFile, caFile, projectFolder, logFile, item, maxTime;
    bool highRes = false, json = false;
    HostCommandWords::WordReader words(args);
    while (words.Next()) {
        const std::string& a = words.GetWord();
        if (!words.IsOption()) {
            if (!item.empty()) return Usage(err, "one item only");
            item = a;
        } else if (a == "--help" || a == "-h") {
            if (!words.TakeNoValue()) return Usage(err, words.GetWrongUse());
            out << kUsage << kHelp;
            return 0;
        } else if (a == "--server") {
            if (!words.TakeNonEmptyValue(&server)) return Usage(err, "--server needs a URL");
        } else if (a == "--user") {
            if (!words.TakeNonEmptyValue(&user)) return Usage(err, "--user needs a name");
        } else if (a == "--password-file") {
            if (!words.TakeNonEmptyValue(&passwordFile)) return Usage(err, "--password-file needs a file");
        } else if (a == "--ca-file") {
            if (!words.TakeNonEmptyValue(&caFile)) return Usage(err, "--ca-file needs a file");
        } else if (a == "--project-folder") {
            if (!words.TakeNonEmptyValue(&projectFolder)) return Usage(err, "--project-folder needs a folder");
        } else if (a == "--log") {
            if (!words.TakeNonEmptyValue(&logFile)) return Usage(err, "--log needs a file");
        } else if (a == "--max-time") {
            if (!words.TakeNonEmptyValue(&maxTime)) return Usage(err, "--max-time needs a number of seconds");
        } else if (a == "--high-res") {
            highRes = true;
        } else if (a == "--json") {
            json = true;
        } else if (a == "--password") {
            return Usage(err,
                         "the password is read from --password-file or standard input, never from the command line");
        } else {
            return Usage(err, "unknown option " + words.GetGiven());
        }
    }
    if (!words.GetWrongUse().empty()) return Usage(err, words.GetWrongUse());
    if (server.empty()) return Usage(err, "no --server");
    if (user.empty()) return Usage(err, "no --user");
    if (item.empty()) return Usage(err, "no item");
    int32 maxTimeMs = 0;
    if (!maxTime.empty()) {
        char* end = nullptr;
        errno = 0;
        const long seconds = std::strtol(maxTime.c_str(), &end, 10);
        if (errno || *end != '\0' || seconds < 1 || seconds > 24 * 3600)
            return Usage(err, "--max-time takes a number of seconds from 1 to 86400");
        maxTimeMs = static_cast<int32>(seconds * 1000);
    }
    const std::string urlText = MTServerAddress::GetBaseURL(server);

    std::string password;
    bool tooLong = false;
    if (!passwordFile.empty()) {
        std::string why;
        if (!MTServerLogIn::ReadPasswordFile(passwordFile, &password, &why)) {
            err << "layout-host load: cannot read the password from " << passwordFile << ": " << why << "\n";
            return 2;
        }
    } else {
        const PasswordEnd read = ReadPassword(user, urlText, &password, &tooLong);
        if (read != PasswordEnd::kRead) {
            MTServerLogIn::Wipe(password);
            if (read == PasswordEnd::kStopped) return EndStopped(out, err, json, logFile);
            if (read == PasswordEnd::kNotTyped) {
                err << "layout-host load: no password was typed\n";
                return 1;
            }
            err << "layout-host load: " << (tooLong ? "the password line is too long" : "no password on standard input")
                << "\n";
            return 2;
        }
    }
    if (password.empty()) {
        err << "layout-host load: the password is empty\n";
        return 2;
    }

    if (!caFile.empty()) MTConnectionSettings::SetCAFile(caFile);
    if (maxTimeMs > 0) MTConnectionSettings::SetDownloadTimeLimitMs(maxTimeMs);
    if (projectFolder.empty()) {
        IDFile cache;
        FileUtils::GetAppCacheFolder(&cache);
        projectFolder = cache.GetPath() + "/Projects";
    }
    const PMString url(urlText.c_str());
    const PMString host(MTServerAddress::GetServerHost(server).c_str());
    const PMString folder(projectFolder.c_str());
    TQuorvane* client = TQuorvane::GetInstance(PMString(user.c_str()), 0, url, folder, host);
    const bool16 loggedIn = client->LogIn(PMString(password.c_str()));
    MTServerLogIn::Wipe(password);
    if (!loggedIn) {
        err << "layout-host load: log-in as " << user << " at " << urlText
            << " failed: " << MTServerLogIn::DescribeLogInFailure(*client, urlText) << "\n";
        return 1;
    }
    // A signal stops the command at its next safe point: after the log-in,
    // between downloads, or in the run.
    const auto endStopped = [&]() {
        client->LogOut();
        return EndStopped(out, err, json, logFile);
    };
    if (HostStop::IsAsked()) return endStopped();
    const int32 language = client->GetUserDefaultLanguage();
    client = TQuorvane::GetInstance(PMString(user.c_str()), language < 0 ? 0 : language, url, folder, host);

    MTTransfer::ForgetLastFailure();
    const PMString xml = client->BuildXML(PMString(item.c_str()), highRes ? 1 : 0, 0);
    if (HostStop::IsAsked()) return endStopped();
    if (xml.IsEmpty()) {
        // The download's failure, when the answer named a file to fetch: a
        // cache folder or file that cannot be written, or the download's own.
        const MTTransfer::Failure download = MTTransfer::GetLastFailure();
        err << "layout-host load: ";
        if (client->GetLastCallOutcome() == TQuorvane::kCallFailed)
            err << "asking for the publishing XML of " << item
                << " failed: " << MTServerLogIn::DescribeCallFailure(*client, urlText);
        else if (client->GetLastCallOutcome() == TQuorvane::kCallFault)
            err << "the server refused the publishing XML of " << item << ": "
                << client->GetLastFaultString().GetUTF8String();
        else if (download == MTTransfer::kCannotWrite)
            err << MTTransfer::DescribeLastFailure();
        else if (download != MTTransfer::kNoFailure)
            err << "the publishing XML of " << item << " could not be downloaded: " << MTTransfer::DescribeLastFailure()
                << (download == MTTransfer::kTimeLimit ? " (--max-time)" : "");
        else if (client->GetItemNameByID(PMString(item.c_str())).IsEmpty() && client->LastCallAnswered())
            err << "the server knows no item " << item;
        else
            err << "the server gave no publishing XML for " << item;
        err << "\n";
        client->LogOut();
        return 1;
    }
    if (!json) err << "layout-host load: publishing " << xml.GetUTF8String() << "\n";
    PELogWriter log;
    MTRunReport report("load", err, &err == &std::cerr && isatty(STDERR_FILENO));
    report.Attach(log, xml.GetUTF8String());
    report.NoteFailedDownloads(MTTransfer::GetLinkFailures(), log);
    TPublisher publisher;
    publisher.logWriter = &log;
    publisher.documentDone = [&](const UIDRef& document, const PMString& file, bool bookHighRes) {
        report.CheckDocument(document, file, bookHighRes);
    };
    publisher.closingProgress = [&](TPublisher::ClosingStep step, int32 count, int32 total) {
        report.ShowClosingStep(step, count, total);
    };
    publisher.stopAsked = [] { return HostStop::IsAsked(); };
    publisher.waitingReceiver = [&](const PMString& folder) { report.ReportWaiting(folder); };
    publisher.errorWordsReceiver = [&](const PMString& words) { report.TakeErrorWords(words); };
    publisher.findingReceiver = [&](const PMString& file, int32 line, const PMString& words) {
        report.NoteFinding(file, line, words);
    };
    const PMString result = publisher.Publish(xml, 0, PMString(), PMString(), 0);
    client->LogOut();
    if (!publisher.WasStopped()) report.ReportWarnings(result, highRes);
    return report.Finish(out, result, json, log, logFile);
}
