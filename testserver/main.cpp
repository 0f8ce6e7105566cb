// zantrix-server: the stand-in content server.
//
//   zantrix-server --fixture DIR [--host ADDR] [--port N] [--port-file FILE]
//                  [--cert FILE --key FILE] [--log FILE] [--save]
//                  [--max-request-bytes N] [--max-read-ahead-bytes N]
//                  [--request-deadline MS] [--script FILE]
//
// Serves until it receives SIGINT or SIGTERM (exit 0; one ignored when it
// starts, as nohup or a shell's background job leaves it, stays so), or until it can no
// longer watch its connections (exit 1, the cause on standard error). A stop
// while it waits for a reader of a FIFO at --port-file or --log ends it
// with the stop's status (130, 143). With
// --port 0 (the default) it takes a free port; --port-file receives the
// port once it listens.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "HostStop.h"
#include "ReplacingFile.h"
#include "ZantrixServer.h"

namespace {

volatile std::sig_atomic_t gStop = 0;
// A stop: the server ends, and a wait for a FIFO's reader at the port file
// or the log (the host's file writes) ends with it.
void OnSignal(int signal) {
    gStop = 1;
    HostStop::Ask(signal);
}

// Stops the server at the signal, unless the caller set it aside (nohup, a
// job a shell starts in the background): ignored at the start, it stays so.
void StopAt(int signal) {
    struct sigaction now {};
    if (::sigaction(signal, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_IGN) return;
    struct sigaction stop {};
    stop.sa_handler = &OnSignal;
    sigemptyset(&stop.sa_mask);
    stop.sa_flags = SA_RESTART;
    ::sigaction(signal, &stop, nullptr);
}

const char kUsage[] =
    "usage: zantrix-server --fixture DIR [--host ADDR] [--port N] [--port-file FILE]\n"
    "                      [--cert FILE --key FILE] [--log FILE] [--save] [--max-request-bytes N]\n"
    "                      [--max-read-ahead-bytes N] [--request-deadline MS] [--script FILE]\n"
    "  --fixture DIR fixture.json and files/ (the build assembles the sample in <build>/samples/server)\n"
    "  --host ADDR   address to listen on (default 127.0.0.1, loopback only)\n"
    "  --port N      port (default 0: a free one)\n"
    "  --port-file F write the port into F once listening\n"
    "  --cert, --key PEM certificate and key: serve HTTPS\n"
    "  --log FILE    append the request log (one JSON line a request)\n"
    "  --save        write the store's changes back into the fixture\n"
    "  --max-request-bytes N  the largest request (default 16 MiB)\n"
    "  --max-read-ahead-bytes N  the bytes of requests held before their turn, for all\n"
    "                connections (default 8 MiB); beyond it, reads wait but for whole requests\n"
    "  --request-deadline MS  a request must arrive whole within MS (default 10000), else 408\n"
    "  --script FILE scripted answers: {\"Operation\": [{\"fault\": \"reason\"}, {\"delayMs\": 500},\n"
    "                {\"close\": true}, {\"value\": \"text\"}, {\"soap11\": true}], ...}, used in order\n";

// The largest script file read.
constexpr off_t kMaxScriptBytes = 1 << 20;

// Reads the script file: a regular file (a FIFO or a device is refused at
// once, without waiting on it) of at most kMaxScriptBytes.
bool ReadScriptFile(const std::string& path, std::string* text, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = "cannot read " + path;
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!ok) *error = path + " is not a regular file";
    if (ok && info.st_size > kMaxScriptBytes) {
        *error = path + " is larger than " + std::to_string(kMaxScriptBytes) + " bytes";
        ok = false;
    }
    char buf[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *error = "cannot read " + path;
            ok = false;
        }
        if (n <= 0) break;
        text->append(buf, static_cast<size_t>(n));
        if (text->size() > static_cast<size_t>(kMaxScriptBytes)) {
            *error = path + " is larger than " + std::to_string(kMaxScriptBytes) + " bytes";
            ok = false;
        }
    }
    ::close(fd);
    return ok;
}

// A stop that came while the server waited for a reader of the FIFO at
// the port file or the log: the file is not written, and the server ends
// with the stop's status (130 for SIGINT, 143 for SIGTERM), as a program
// ended by it before it finished does.
int TellStopped(const std::string& file) {
    std::cerr << "zantrix-server: stopped; not finished, so not written: " << file << "\n";
    return HostStop::GetExitStatus(HostStop::GetSignal());
}

bool ParseNumber(const std::string& text, unsigned long long max, unsigned long long& out) {
    if (text.empty() || text[0] == '-') return false;
    char* end = nullptr;
    out = std::strtoull(text.c_str(), &end, 10);
    return *end == '\0' && out <= max;
}

}  // namespace

int main(int argc, char** argv) {
    ZantrixServerOptions options;
    std::string portFile, scriptFile;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "zantrix-server: " << a << " needs a value\n" << kUsage;
                std::exit(2);
            }
            return argv[++i];
        };
        unsigned long long n = 0;
        if (a == "--fixture")
            options.fixture = value();
        else if (a == "--host")
            options.host = value();
        else if (a == "--port") {
            if (!ParseNumber(value(), 65535, n)) {
                std::cerr << "zantrix-server: --port takes 0 to 65535\n";
                return 2;
            }
            options.port = static_cast<int>(n);
        } else if (a == "--port-file")
            portFile = value();
        else if (a == "--cert")
            options.certFile = value();
        else if (a == "--key")
            options.keyFile = value();
        else if (a == "--log")
            options.logFile = value();
        else if (a == "--save")
            options.saveToDisk = true;
        else if (a == "--script")
            scriptFile = value();
        else if (a == "--max-request-bytes") {
            if (!ParseNumber(value(), 1ull << 32, n) || n < 1024) {
                std::cerr << "zantrix-server: --max-request-bytes takes 1024 to 4294967296\n";
                return 2;
            }
            options.maxRequestBytes = n;
        } else if (a == "--max-read-ahead-bytes") {
            if (!ParseNumber(value(), 1ull << 32, n) || n < 65536) {
                std::cerr << "zantrix-server: --max-read-ahead-bytes takes 65536 to 4294967296\n";
                return 2;
            }
            options.maxReadAheadBytes = n;
        } else if (a == "--request-deadline") {
            if (!ParseNumber(value(), 3600000, n) || n < 100) {
                std::cerr << "zantrix-server: --request-deadline takes 100 to 3600000 (milliseconds)\n";
                return 2;
            }
            options.requestDeadlineMs = static_cast<int>(n);
        } else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else {
            std::cerr << "zantrix-server: unknown argument " << a << "\n" << kUsage;
            return 2;
        }
    }
    if (options.fixture.empty()) {
        std::cerr << "zantrix-server: --fixture is required\n" << kUsage;
        return 2;
    }
    // An idle connection costs a descriptor: the server may hold as many as
    // the system lets it.
    if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    StopAt(SIGINT);
    StopAt(SIGTERM);
    std::signal(SIGPIPE, SIG_IGN);
    ZantrixServer server;
    std::string error;
    if (!server.Start(options, &error)) {
        // a stop that ended the wait for a reader of the log's FIFO
        if (HostStop::IsOutputStopped()) return TellStopped(options.logFile);
        std::cerr << "zantrix-server: " << error << "\n";
        return 1;
    }
    if (!scriptFile.empty()) {
        std::string text;
        if (!ReadScriptFile(scriptFile, &text, &error) || !server.LoadScripts(text, &error)) {
            std::cerr << "zantrix-server: " << error << "\n";
            server.Stop();
            return 2;
        }
    }
    std::cout << "zantrix-server: serving " << options.fixture << " at " << server.BaseURL() << std::endl;
    if (!portFile.empty()) {
        // put in place whole: a reader of the file finds the whole port or no file
        const std::string port = std::to_string(server.Port()) + "\n";
        FileUtils::ReplacingFile out(portFile);
        if (!out.Write(port.data(), port.size()) || !out.Commit()) {
            server.Stop();
            // a stop that ended the wait for a reader of the port file's FIFO
            if (HostStop::IsOutputStopped()) return TellStopped(portFile);
            std::cerr << "zantrix-server: cannot write the port to " << portFile << ": " << out.GetFailure() << "\n";
            return 1;
        }
    }
    while (!gStop && server.Running()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A server that ended by itself has said why; it exits with a failure.
    const std::string failure = server.Failure();
    server.Stop();
    if (!failure.empty()) {
        std::cerr << "zantrix-server: stopped: " << failure << "\n";
        return 1;
    }
    std::cout << "zantrix-server: stopped" << std::endl;
    return 0;
}
