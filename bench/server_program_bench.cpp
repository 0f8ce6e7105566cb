// The stand-in server's program as users start it: `zantrix-server
// --fixture DIR --port-file FILE`, in a process of its own, on a fixture
// this program makes (one user, 200 products, files of 40 KiB, 1, 4 and
// 16 MiB). With ZX_BENCH_BASE_SERVER naming the zantrix-server of another
// build, that one runs beside it on the same fixture and every case runs on
// both, in turns (this build, the other twice, this build again: the mean of
// each build's two rounds). Printed side by side for each build, and this
// build's over the other's:
// - downloads of 1, 4 and 16 MiB (GET /files/..., read to their end): the
//   time per MiB, the server's processor time per MiB and its page faults
//   per MiB (minflt of /proc/PID/stat, over the timed runs);
// - uploads of 1 and 6 MiB (UploadZip, logged in): the same;
// - ordinary requests, each on a connection of its own: a small call
//   (GetItemNameByID), the same call of 40 KiB (its head padded), a records
//   answer of 200 items (CollectDataStringCaller), a picture of 40 KiB and
//   the service description (?wsdl): the time, the processor time and the
//   page faults per request;
// - a wave of 1,000 clients that each send 60 KiB of a request head and
//   close: the growth of the server's resident memory at its peak (sampled
//   after each client's step, and VmHWM), and once the server has closed
//   them all and its places' threads have ended (goal: back within a few
//   MiB of where it was);
// - four rounds of 1,000 slow TLS downloads of a file of 8 MiB, on a
//   second server of each build started with a certificate this program
//   makes: each client reads 4 KiB every 50 ms for 8 s, then closes. The
//   server's resident memory at the start, at each round's peak (sampled
//   after each client's step and each read, and VmHWM) and after each
//   round, once the server has closed the clients' connections and its
//   places' threads have ended, and whether each round ended within 32 MiB
//   of the start (the goal).
// The zantrix-server is the one beside this program, or ZX_BENCH_SERVER.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "TestCertificate.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

const fs::path kWork = fs::temp_directory_path() / ("zx-server-program-bench-" + std::to_string(getpid()));
constexpr double kMiB = 1 << 20;
const int kDownloadMiB[] = {1, 4, 16};
const int kUploadMiB[] = {1, 6};
const int kRecords = 200;
const size_t kWaveClients = 1000;
const size_t kWaveHeadBytes = 60 * 1024;
// How long a place's thread of the server waits for a next connection
// before it ends, and a margin.
const int kPlaceThreadsEndMs = 5000 + 1500;
// The ordinary call whose request is padded to this size.
const size_t kPaddedCallBytes = 40 * 1024;
// The slow TLS downloads: rounds of clients that each read this much of a
// file of the fixture this often for this long, then close.
const int kSlowRounds = 4;
const size_t kSlowClients = 1000;
const int kSlowFileMiB = 8;
const int kSlowReadBytes = 4096;
const int kSlowReadEveryMs = 50;
const int kSlowReadingMs = 8000;
// How far above its start the server's resident memory may end a round.
const long long kSlowGoalBytes = 32LL << 20;

const char* const kThisBuild = "this build";
const char* const kOtherBuild = "the other build";

// ---- the fixture

// Bytes of a file of the fixture: not all alike, not compressible to nothing.
std::string FileBytes(size_t size) {
    std::string bytes(size, '\0');
    uint32_t x = 2463534242u;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return bytes;
}

bool WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return out.good();
}

std::string ProductId(int i) { return "{PR-" + std::to_string(i) + "}"; }

// The fixture: the user "demo", a folder of kRecords products with a few
// fields each, and the files downloaded.
bool MakeFixture(const fs::path& folder) {
    fs::create_directories(folder / "files");
    std::ostringstream json;
    json << "{\"users\": [{\"name\": \"demo\", \"password\": \"bench\", \"defaultLanguage\": 0}],\n"
            "\"languages\": [{\"name\": \"English\", \"flag\": \"\"}],\n\"items\": [\n"
            "{\"id\": \"{ROOT}\", \"name\": \"Products\", \"template\": \"Folder\"}";
    for (int i = 0; i < kRecords; ++i)
        json << ",\n{\"id\": \"" << ProductId(i) << "\", \"parent\": \"{ROOT}\", \"name\": \"Product " << i
             << "\", \"template\": \"P_Product\", \"fields\": {\"Price\": \"" << 10 + i
             << "\", \"Description\": \"A product of the bench, number " << i << "\"}}";
    json << "\n]}\n";
    bool ok = WriteFile(folder / "fixture.json", json.str()) && WriteFile(folder / "files" / "picture.png", FileBytes(40 << 10));
    for (int mib : kDownloadMiB)
        ok = ok && WriteFile(folder / "files" / ("file-" + std::to_string(mib) + ".bin"), FileBytes(size_t(mib) << 20));
    return ok && WriteFile(folder / "files" / "slow.bin", FileBytes(size_t(kSlowFileMiB) << 20));
}

// ---- the requests

std::string SoapRequest(const std::string& operation, const std::string& fields, const std::string& cookie) {
    const std::string body =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<env:Envelope "
        "xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:ns1=\"http://www.tessavo.com/zantrixservice/\">"
        "<env:Body><ns1:" +
        operation + ">" + fields + "</ns1:" + operation + "></env:Body></env:Envelope>";
    return "POST /tessavo/services/zantrixservice.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
           (cookie.empty() ? std::string() : "Cookie: ZXSESSION=" + cookie + "\r\n") +
           "Content-Type: application/soap+xml; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// Headers that mean nothing ("X-Pad-0: aaa..."), of 100 bytes at most
// each, as many as bring `bytesSoFar` to about `bytes`.
std::string PaddingHeaders(size_t bytesSoFar, size_t bytes) {
    std::string padding;
    for (int i = 0; bytesSoFar + padding.size() + 100 <= bytes; ++i)
        padding += "X-Pad-" + std::to_string(i) + ": " + std::string(80, 'a') + "\r\n";
    return padding;
}

// The request with such headers after its request line, of about `bytes`.
std::string Padded(const std::string& request, size_t bytes) {
    const size_t line = request.find("\r\n") + 2;
    return request.substr(0, line) + PaddingHeaders(request.size(), bytes) + request.substr(line);
}

std::string GetRequest(const std::string& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

std::string Base64(const std::string& bytes) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (n > 1) v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (n > 2) v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 2]));
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += n > 1 ? kDigits[(v >> 6) & 63] : '=';
        out += n > 2 ? kDigits[v & 63] : '=';
    }
    return out;
}

// One exchange on a connection of its own: the answer's status line and,
// with `body`, the answer; `bytes` the answer's length. The answer is read
// into a buffer used again, as a client that writes it away would.
struct Answer {
    bool ok = false;
    std::string status;
    std::string text;  // the whole answer, when kept
    size_t bytes = 0;
};

Answer Exchange(int port, const std::string& request, bool keep) {
    Answer a;
    const int fd = ConnectLoopback(port);
    if (fd < 0) return a;
    size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    static char buffer[256 * 1024];
    std::string head;
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
        if (head.size() < 64) head.append(buffer, static_cast<size_t>(std::min<ssize_t>(n, 64)));
        if (keep) a.text.append(buffer, static_cast<size_t>(n));
        a.bytes += static_cast<size_t>(n);
    }
    ::close(fd);
    a.status = head.substr(0, head.find("\r\n"));
    a.ok = sent == request.size() && a.status.rfind("HTTP/1.1 200", 0) == 0;
    return a;
}

// ---- the server's process

struct ProcessUse {
    double faults = 0;      // minor page faults
    double cpuSeconds = 0;  // user and system
};

ProcessUse UseOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ProcessUse use;
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return use;
    std::istringstream fields(text.substr(close + 2));
    std::vector<std::string> f;
    for (std::string word; fields >> word && f.size() < 13;) f.push_back(word);
    if (f.size() < 13) return use;
    // from the state on: minflt is the 8th, utime and stime the 12th and 13th
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    use.faults = std::atof(f[7].c_str());
    use.cpuSeconds = (std::atof(f[11].c_str()) + std::atof(f[12].c_str())) / tick;
    return use;
}

// A line of /proc/PID/status in bytes ("VmRSS:", "VmHWM:"); -1 when unknown.
long long StatusBytes(pid_t pid, const char* key) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::atoll(line.c_str() + std::strlen(key)) * 1024;
    return -1;
}

// Waits up to a minute for the condition; whether it came.
template <class Condition>
bool Eventually(Condition condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A server program started on the fixture, logged in as "demo"; with a
// certificate, serving HTTPS (and not logged in).
struct ServerProgram {
    std::string build;
    fs::path program;
    pid_t pid = -1;
    int port = 0;
    std::string cookie;

    bool Start(const std::string& name, const fs::path& binary, const fs::path& fixture, int index,
               const TestCertificate* tls = nullptr) {
        build = name;
        program = binary;
        const fs::path folder = kWork / ("server-" + std::to_string(index));
        fs::create_directories(folder);
        const std::string portFile = (folder / "port").string();
        const std::string log = (folder / "output").string();
        pid = fork();
        if (pid == 0) {
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out >= 0) {
                dup2(out, STDOUT_FILENO);
                dup2(out, STDERR_FILENO);
            }
            // None of the wave's heads is late while it is sent.
            std::vector<const char*> args = {"zantrix-server", "--fixture",          fixture.c_str(), "--port-file",
                                             portFile.c_str(), "--request-deadline", "600000"};
            if (tls) args.insert(args.end(), {"--cert", tls->certFile.c_str(), "--key", tls->keyFile.c_str()});
            args.push_back(nullptr);
            execv(binary.c_str(), const_cast<char* const*>(args.data()));
            _exit(127);
        }
        if (pid < 0 || !Eventually([&] { return !ReadText(portFile).empty() || waitpid(pid, nullptr, WNOHANG) != 0; }))
            return false;
        port = std::atoi(ReadText(portFile).c_str());
        if (port <= 0) {
            std::fprintf(stderr, "%s: %s did not start: %s\n", build.c_str(), binary.c_str(), ReadText(log).c_str());
            pid = -1;
            return false;
        }
        if (tls) return true;
        const Answer login = Exchange(
            port, SoapRequest("LogIn", "<ns1:username>demo</ns1:username><ns1:password>bench</ns1:password>", ""),
            true);
        const size_t at = login.text.find("ZXSESSION=");
        if (at != std::string::npos) cookie = login.text.substr(at + 10, login.text.find(';', at) - at - 10);
        if (cookie.empty()) std::fprintf(stderr, "%s: no log-in: %s\n", build.c_str(), login.status.c_str());
        return !cookie.empty();
    }
    void Stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
};

std::vector<ServerProgram> gServers;
// The same builds serving HTTPS, for the slow TLS downloads.
std::vector<ServerProgram> gTlsServers;

// ---- the measures

// What a case cost on a build: per operation, and the bytes each moved.
struct Measure {
    double seconds = 0;  // wall time per operation
    double cpuSeconds = 0;
    double faults = 0;
    double mebibytes = 0;  // moved per operation (0 for an ordinary request)
};
// Each case runs on this build, then twice on the other, then on this
// build again, so that neither gains by its turn: the two rounds of each
// build, then their mean.
std::map<std::string, std::map<std::string, std::map<int, Measure>>> gRounds;  // by case, build and round
std::map<std::string, std::map<std::string, Measure>> gMeasures;               // by case, then build

void AverageRounds() {
    for (const auto& [name, builds] : gRounds)
        for (const auto& [build, rounds] : builds) {
            Measure mean;
            for (const auto& [round, m] : rounds) {
                mean.seconds += m.seconds / static_cast<double>(rounds.size());
                mean.cpuSeconds += m.cpuSeconds / static_cast<double>(rounds.size());
                mean.faults += m.faults / static_cast<double>(rounds.size());
                mean.mebibytes = m.mebibytes;
            }
            gMeasures[name][build] = mean;
        }
}

// Times `request` against the server; every answer must be a 200 of at
// least `least` bytes.
void Run(benchmark::State& state, const ServerProgram& server, const std::string& name, int round,
         const std::string& request, double mebibytes, size_t least) {
    const ProcessUse before = UseOf(server.pid);
    const auto start = std::chrono::steady_clock::now();
    int64_t runs = 0;
    for (auto _ : state) {
        const Answer a = Exchange(server.port, request, false);
        if (!a.ok || a.bytes < least) {
            state.SkipWithError(("no whole answer: " + a.status).c_str());
            return;
        }
        ++runs;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const ProcessUse after = UseOf(server.pid);
    if (runs == 0) return;
    Measure& m = gRounds[name][server.build][round];
    m.seconds = seconds / static_cast<double>(runs);
    m.cpuSeconds = (after.cpuSeconds - before.cpuSeconds) / static_cast<double>(runs);
    m.faults = (after.faults - before.faults) / static_cast<double>(runs);
    m.mebibytes = mebibytes;
    if (mebibytes > 0) {
        state.counters["ms_per_MiB"] = 1000 * m.seconds / mebibytes;
        state.counters["faults_per_MiB"] = m.faults / mebibytes;
    } else {
        state.counters["faults"] = m.faults;
    }
}

// What the wave of closing clients grew the server by, in bytes.
struct Wave {
    bool ok = false;
    long long peak = 0;
    long long after = 0;
};
std::map<std::string, Wave> gWaves;  // by build

std::string UnendedHead() {
    const std::string head = "POST /tessavo/services/zantrixservice.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    return head + PaddingHeaders(head.size(), kWaveHeadBytes);
}

// A connection to the server from a loopback address of its own eight
// (127.0.0.2 on): each address's slow places hold all of its connections,
// as many clients' would.
int ConnectOneOfMany(int port, size_t i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1 + static_cast<uint32_t>(i / 8));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// kWaveClients clients, eight from each loopback address, that each send
// 60 KiB of a head they never end, then close, one after another.
Wave RunWave(const ServerProgram& server) {
    Wave wave;
    const std::string head = UnendedHead();
    const size_t descriptors = CountOpenDescriptors(server.pid);
    std::ofstream("/proc/" + std::to_string(server.pid) + "/clear_refs") << "5";
    const long long before = StatusBytes(server.pid, "VmRSS:");
    long long peak = before;
    const auto sample = [&] {
        peak = std::max({peak, StatusBytes(server.pid, "VmRSS:"), StatusBytes(server.pid, "VmHWM:")});
    };
    std::vector<int> clients;
    for (size_t i = 0; i < kWaveClients; ++i) {
        const int fd = ConnectOneOfMany(server.port, i);
        if (fd < 0 || ::send(fd, head.data(), head.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(head.size())) {
            if (fd >= 0) ::close(fd);
            break;
        }
        clients.push_back(fd);
        sample();
    }
    for (int fd : clients) {
        ::close(fd);
        sample();
    }
    const bool closed = Eventually([&] {
        sample();
        return CountOpenDescriptors(server.pid) <= descriptors;
    });
    sample();
    std::this_thread::sleep_for(std::chrono::milliseconds(kPlaceThreadsEndMs));
    wave.ok = clients.size() == kWaveClients && closed && before > 0;
    wave.peak = peak - before;
    wave.after = StatusBytes(server.pid, "VmRSS:") - before;
    return wave;
}

// What the rounds of slow TLS downloads did to the server's resident
// memory, in bytes.
struct SlowRound {
    long long peak = 0;
    long long after = 0;
};
struct SlowDownloads {
    bool ok = false;
    long long start = 0;
    std::vector<SlowRound> rounds;
};
std::map<std::string, SlowDownloads> gSlowDownloads;  // by build

// A client of the slow downloads: its TLS session on its socket.
struct SlowClient {
    int fd = -1;
    SSL* ssl = nullptr;
    size_t read = 0;  // bytes of the answer read
};

// A TLS connection that has sent its GET of the slow file and reads no
// more than it is told to, without waiting; false when it could not.
bool StartSlowClient(SSL_CTX* context, int port, SlowClient* client) {
    const std::string get = GetRequest("/files/slow.bin");
    client->fd = ConnectLoopback(port);
    if (client->fd < 0) return false;
    client->ssl = SSL_new(context);
    if (!client->ssl || SSL_set_fd(client->ssl, client->fd) != 1 || SSL_connect(client->ssl) != 1 ||
        SSL_write(client->ssl, get.data(), static_cast<int>(get.size())) != static_cast<int>(get.size()))
        return false;
    return ::fcntl(client->fd, F_SETFL, ::fcntl(client->fd, F_GETFL) | O_NONBLOCK) == 0;
}

// Closes the connection as a client that goes away does, without a close
// alert.
void EndSlowClient(SlowClient& client) {
    if (client.ssl) SSL_free(client.ssl);
    if (client.fd >= 0) ::close(client.fd);
    client = SlowClient();
}

// kSlowRounds rounds of kSlowClients clients that each ask for the slow
// file, read kSlowReadBytes of it every kSlowReadEveryMs for
// kSlowReadingMs, then close.
SlowDownloads RunSlowDownloads(const ServerProgram& server) {
    SlowDownloads slow;
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (!context) return slow;
    SSL_CTX_set_verify(context, SSL_VERIFY_NONE, nullptr);
    const size_t descriptors = CountOpenDescriptors(server.pid);
    slow.start = StatusBytes(server.pid, "VmRSS:");
    bool ok = slow.start > 0;
    std::vector<char> buffer(kSlowReadBytes);
    for (int round = 0; round < kSlowRounds && ok; ++round) {
        std::ofstream("/proc/" + std::to_string(server.pid) + "/clear_refs") << "5";
        long long peak = StatusBytes(server.pid, "VmRSS:");
        const auto sample = [&] {
            peak = std::max({peak, StatusBytes(server.pid, "VmRSS:"), StatusBytes(server.pid, "VmHWM:")});
        };
        std::vector<SlowClient> clients(kSlowClients);
        for (SlowClient& client : clients) {
            ok = ok && StartSlowClient(context, server.port, &client);
            sample();
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSlowReadingMs);
        while (ok && std::chrono::steady_clock::now() < until) {
            for (SlowClient& client : clients) {
                const int n = SSL_read(client.ssl, buffer.data(), kSlowReadBytes);
                if (n > 0) client.read += static_cast<size_t>(n);
            }
            sample();
            std::this_thread::sleep_for(std::chrono::milliseconds(kSlowReadEveryMs));
        }
        // Every client has read some of its file, none all of it.
        for (const SlowClient& client : clients)
            ok = ok && client.read > 0 && client.read < (size_t(kSlowFileMiB) << 20);
        for (SlowClient& client : clients) EndSlowClient(client);
        ok = ok && Eventually([&] {
                 sample();
                 return CountOpenDescriptors(server.pid) <= descriptors;
             });
        sample();
        std::this_thread::sleep_for(std::chrono::milliseconds(kPlaceThreadsEndMs));
        slow.rounds.push_back({peak, StatusBytes(server.pid, "VmRSS:")});
    }
    SSL_CTX_free(context);
    slow.ok = ok;
    return slow;
}

// ---- the cases

struct Requests {
    std::map<int, std::string> downloads, uploads;
    std::string small, padded, records, picture, wsdl;
};
Requests gRequests;

void MakeRequests(const std::string& cookie) {
    for (int mib : kDownloadMiB) gRequests.downloads[mib] = GetRequest("/files/file-" + std::to_string(mib) + ".bin");
    for (int mib : kUploadMiB)
        gRequests.uploads[mib] =
            SoapRequest("UploadZip",
                        "<ns1:username>demo</ns1:username><ns1:zipFileData>" + Base64(FileBytes(size_t(mib) << 20)) +
                            "</ns1:zipFileData><ns1:zipName>bench-" + std::to_string(mib) +
                            ".zip</ns1:zipName><ns1:languageIndex>0</ns1:languageIndex>",
                        cookie);
    gRequests.small = SoapRequest(
        "GetItemNameByID",
        "<ns1:username>demo</ns1:username><ns1:itemID>" + ProductId(7) + "</ns1:itemID><ns1:languageIndex>0</ns1:languageIndex>",
        cookie);
    gRequests.padded = Padded(gRequests.small, kPaddedCallBytes);
    std::string ids;
    for (int i = 0; i < kRecords; ++i) ids += (i ? "|" : "") + ProductId(i);
    gRequests.records = SoapRequest("CollectDataStringCaller",
                                    "<ns1:username>demo</ns1:username><ns1:itemID>" + ids +
                                        "</ns1:itemID><ns1:languageIndex>0</ns1:languageIndex><ns1:fromWorkBox>false</"
                                        "ns1:fromWorkBox><ns1:fromImagesViewer>false</ns1:fromImagesViewer><ns1:caller>"
                                        "1</ns1:caller>",
                                    cookie);
    gRequests.picture = GetRequest("/files/picture.png");
    gRequests.wsdl = GetRequest("/tessavo/services/zantrixservice.asmx?wsdl");
}

// The cookie of the request, replaced with the server's session.
std::string WithCookie(const std::string& request, const ServerProgram& server) {
    const std::string key = "ZXSESSION=";
    const size_t at = request.find(key);
    if (at == std::string::npos) return request;
    const size_t end = request.find("\r\n", at);
    return request.substr(0, at + key.size()) + server.cookie + request.substr(end);
}

void Register() {
    // Each case on this build, then twice on the other, then on this build
    // again (on this build once when there is no other).
    const std::vector<size_t> turns = gServers.size() > 1 ? std::vector<size_t>{0, 1, 1, 0} : std::vector<size_t>{0};
    const auto add = [turns](const std::string& name, const std::string* request, double mebibytes, size_t least,
                             int iterations) {
        for (size_t t = 0; t < turns.size(); ++t) {
            const size_t s = turns[t];
            const int round = t < 2 ? 0 : 1;
            auto* b = benchmark::RegisterBenchmark(
                (name + "/" + (s == 0 ? "this" : "other")).c_str(),
                [name, request, mebibytes, least, s, round](benchmark::State& state) {
                    Run(state, gServers[s], name, round, WithCookie(*request, gServers[s]), mebibytes, least);
                });
            b->Unit(benchmark::kMicrosecond)->UseRealTime();
            if (iterations > 0)
                b->Iterations(iterations);
            else
                b->MinTime(0.5);
        }
    };
    for (int mib : kDownloadMiB)
        add("download " + std::to_string(mib) + " MiB", &gRequests.downloads[mib], mib, size_t(mib) << 20,
            std::max(8, 64 / mib));
    for (int mib : kUploadMiB)
        add("upload " + std::to_string(mib) + " MiB", &gRequests.uploads[mib], mib, 0, std::max(16, 64 / mib));
    add("small call", &gRequests.small, 0, 0, 0);
    add("call of 40 KiB", &gRequests.padded, 0, 0, 0);
    add("records of 200 items", &gRequests.records, 0, 0, 0);
    add("picture of 40 KiB", &gRequests.picture, 0, 40 << 10, 0);
    add("service description", &gRequests.wsdl, 0, 0, 0);
    // The cases of the server's memory run once on each build, this one
    // first.
    const auto once = [](const std::string& name, void (*run)(benchmark::State&, size_t)) {
        for (size_t s = 0; s < gServers.size(); ++s)
            benchmark::RegisterBenchmark((name + (s == 0 ? "/this" : "/other")).c_str(),
                                         [run, s](benchmark::State& state) {
                                             for (auto _ : state) run(state, s);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1);
    };
    once("wave of closing heads", [](benchmark::State& state, size_t s) {
        const Wave w = RunWave(gServers[s]);
        if (!w.ok) state.SkipWithError("the wave did not come whole");
        gWaves[gServers[s].build] = w;
        state.counters["peak_MiB"] = static_cast<double>(w.peak) / kMiB;
        state.counters["after_MiB"] = static_cast<double>(w.after) / kMiB;
    });
    once("slow TLS downloads", [](benchmark::State& state, size_t s) {
        const SlowDownloads d = RunSlowDownloads(gTlsServers[s]);
        if (!d.ok) state.SkipWithError("the slow downloads did not all run");
        gSlowDownloads[gTlsServers[s].build] = d;
        if (d.rounds.empty()) return;
        state.counters["last_peak_MiB"] = static_cast<double>(d.rounds.back().peak - d.start) / kMiB;
        state.counters["last_after_MiB"] = static_cast<double>(d.rounds.back().after - d.start) / kMiB;
    });
}

// ---- the report

void PrintRow(const std::string& name, const char* unit, double (*of)(const Measure&), int digits) {
    const auto cases = gMeasures.find(name);
    if (cases == gMeasures.end()) return;
    const auto mine = cases->second.find(kThisBuild);
    const auto other = cases->second.find(kOtherBuild);
    const bool both = mine != cases->second.end() && other != cases->second.end();
    std::printf("  %-26s %-16s", name.c_str(), unit);
    if (mine != cases->second.end()) std::printf(" %12.*f", digits, of(mine->second));
    if (both) {
        const double a = of(mine->second), b = of(other->second);
        std::printf(" %12.*f", digits, b);
        if (b > 0)
            std::printf("   %.2f", a / b);
    }
    std::printf("\n");
}

// One line of the slow downloads' table: for each build, the text `cell`
// gives of its rounds.
template <class Cell>
void PrintSlowRow(const std::string& label, Cell cell) {
    std::printf("  %-43s", label.c_str());
    for (const ServerProgram& server : gTlsServers) {
        const auto d = gSlowDownloads.find(server.build);
        std::printf(" %16s", d == gSlowDownloads.end() ? "-" : cell(d->second).c_str());
    }
    std::printf("\n");
}

std::string MiBText(long long bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / kMiB);
    return text;
}

void PrintSlowDownloads() {
    if (gSlowDownloads.empty()) return;
    std::printf("  %zu slow TLS downloads of %d MiB a round (%d KiB every %d ms for %d s, then closed), the "
                "server's resident MiB:\n",
                kSlowClients, kSlowFileMiB, kSlowReadBytes / 1024, kSlowReadEveryMs, kSlowReadingMs / 1000);
    std::printf("  %-43s", "");
    for (const ServerProgram& server : gTlsServers) std::printf(" %16s", server.build.c_str());
    std::printf("\n");
    PrintSlowRow("at the start", [](const SlowDownloads& d) { return MiBText(d.start); });
    for (int r = 0; r < kSlowRounds; ++r) {
        const auto round = [r](const SlowDownloads& d) -> const SlowRound* {
            return static_cast<size_t>(r) < d.rounds.size() ? &d.rounds[static_cast<size_t>(r)] : nullptr;
        };
        const std::string name = "round " + std::to_string(r + 1);
        PrintSlowRow(name + " at its peak", [&](const SlowDownloads& d) {
            return round(d) ? MiBText(round(d)->peak) : std::string("-");
        });
        PrintSlowRow(name + " after", [&](const SlowDownloads& d) {
            return round(d) ? MiBText(round(d)->after) : std::string("-");
        });
        PrintSlowRow(name + " ended within 32 MiB of the start", [&](const SlowDownloads& d) {
            return round(d) ? std::string(round(d)->after - d.start <= kSlowGoalBytes ? "yes" : "no")
                            : std::string("-");
        });
    }
    for (const ServerProgram& server : gTlsServers) {
        const auto d = gSlowDownloads.find(server.build);
        if (d != gSlowDownloads.end() && !d->second.ok)
            std::printf("  %s: the slow downloads did not all run (a client could not connect or read)\n",
                        server.build.c_str());
    }
    std::printf("  (goal: each round ends within 32 MiB of the start, as over plain HTTP)\n");
}

double PerUnit(const Measure& m) { return m.mebibytes > 0 ? m.mebibytes : 1; }
double Milliseconds(const Measure& m) { return 1000 * m.seconds / PerUnit(m); }
double CpuMilliseconds(const Measure& m) { return 1000 * m.cpuSeconds / PerUnit(m); }
double Faults(const Measure& m) { return m.faults / PerUnit(m); }

void PrintReport() {
    AverageRounds();
    const bool both = gServers.size() > 1;
    std::printf("\n-- zantrix-server as users start it: %s%s%s\n", gServers[0].program.c_str(),
                both ? ", beside " : "", both ? gServers[1].program.c_str() : "");
    std::printf("  %-26s %-16s %12s%s\n", "", "", kThisBuild, both ? "  the other build   this/other" : "");
    std::vector<std::string> names;
    for (int mib : kDownloadMiB) names.push_back("download " + std::to_string(mib) + " MiB");
    for (int mib : kUploadMiB) names.push_back("upload " + std::to_string(mib) + " MiB");
    for (const std::string& name : names) {
        PrintRow(name, "ms per MiB", Milliseconds, 3);
        PrintRow(name, "CPU ms per MiB", CpuMilliseconds, 3);
        PrintRow(name, "faults per MiB", Faults, 1);
    }
    for (const char* name :
         {"small call", "call of 40 KiB", "records of 200 items", "picture of 40 KiB", "service description"}) {
        PrintRow(name, "us per request", [](const Measure& m) { return 1e6 * m.seconds; }, 1);
        PrintRow(name, "CPU us a request", [](const Measure& m) { return 1e6 * m.cpuSeconds; }, 1);
        PrintRow(name, "faults a request", Faults, 1);
    }
    std::printf("  (goal: downloads and uploads within 1.10 of the build before the server's memory bound, their "
                "page faults per MiB near 0)\n");
    for (const ServerProgram& server : gServers) {
        const auto w = gWaves.find(server.build);
        if (w == gWaves.end() || !w->second.ok) continue;
        std::printf("  %s: %zu clients that send %zu KiB of a head and close grow it by %.1f MiB at the peak (goal "
                    "at most 32), by %.1f MiB once they are gone and its places' threads have ended\n",
                    server.build.c_str(), kWaveClients, kWaveHeadBytes / 1024, static_cast<double>(w->second.peak) / kMiB,
                    static_cast<double>(w->second.after) / kMiB);
    }
    PrintSlowDownloads();
}

fs::path ServerNamedBy(const char* variable, bool besideThis) {
    const char* named = std::getenv(variable);
    if (named && *named) return fs::path(named);
    return besideThis ? fs::read_symlink("/proc/self/exe").parent_path() / "zantrix-server" : fs::path();
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The wave's clients and the servers' connections: as many descriptors
    // as the system lets this process (and the servers it starts) open.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    const fs::path fixture = kWork / "fixture";
    if (!MakeFixture(fixture)) {
        std::fprintf(stderr, "cannot make the fixture in %s\n", fixture.c_str());
        return 1;
    }
    const fs::path other = ServerNamedBy("ZX_BENCH_BASE_SERVER", false);
    gServers.resize(other.empty() ? 1 : 2);
    const fs::path mine = ServerNamedBy("ZX_BENCH_SERVER", true);
    TestCertificate certificate;
    fs::create_directories(kWork / "tls");
    if (!MakeTestCertificate((kWork / "tls").string(), &certificate)) {
        std::fprintf(stderr, "cannot make a certificate in %s\n", (kWork / "tls").c_str());
        return 1;
    }
    gTlsServers.resize(gServers.size());
    bool started = gServers[0].Start(kThisBuild, mine, fixture, 0) &&
                   gTlsServers[0].Start(kThisBuild, mine, fixture, 2, &certificate);
    if (started && !other.empty())
        started = gServers[1].Start(kOtherBuild, other, fixture, 1) &&
                  gTlsServers[1].Start(kOtherBuild, other, fixture, 3, &certificate);
    if (started) {
        MakeRequests(gServers[0].cookie);
        Register();
        benchmark::RunSpecifiedBenchmarks();
        PrintReport();
    }
    for (ServerProgram& server : gServers) server.Stop();
    for (ServerProgram& server : gTlsServers) server.Stop();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(kWork, ignored);
    return started ? 0 : 1;
}
