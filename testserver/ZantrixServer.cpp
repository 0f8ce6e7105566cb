#include "ZantrixServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <fstream>
#include <nlohmann/json.hpp>

#include "FixtureFiles.h"
#include "RequestLog.h"
#include "ServiceConnection.h"
#include "soapH.h"

const char* const ZantrixServer::kSessionCookie = "ZXSESSION";

namespace {

std::string RandomToken() {
    unsigned char bytes[16] = {};
    std::ifstream random("/dev/urandom", std::ios::binary);
    random.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

// The client's address of a connection, as text ("127.0.0.2").
std::string PeerAddress(int socket) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    char text[INET6_ADDRSTRLEN] = "";
    if (getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return std::string();
    if (peer.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&peer)->sin_addr, text, sizeof text);
    else if (peer.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&peer)->sin6_addr, text, sizeof text);
    return text;
}

// A closing connection: how long what the client still sends is read and
// dropped at most, how much of it, and how much a wake reads.
constexpr int kClosingReadMs = 2000;
constexpr uint64_t kClosingReadBytes = 64u << 20;
constexpr size_t kClosingReadPerWake = 256 * 1024;
// The serving thread looks for Stop and for connections held too long
// this often.
constexpr int kServeLookMs = 100;
// Descriptors left to the rest of the process (the connections being
// served, the files they read, the log) when idle connections are held.
constexpr rlim_t kDescriptorReserve = 128;

// Lets the TLS session go: a close alert when its hand-shake was done,
// then the session itself (the socket stays open).
void ReleaseTls(ClientConnection& connection) {
    if (!connection.tls) return;
    SSL* ssl = connection.tls;
    connection.tls = nullptr;
    // The alert is sent if it can be at once: a client that reads nothing
    // holds up no one.
    if (connection.socket >= 0) {
        const int flags = ::fcntl(connection.socket, F_GETFL);
        if (flags >= 0) ::fcntl(connection.socket, F_SETFL, flags | O_NONBLOCK);
    }
    if (BIO* read = SSL_get_rbio(ssl)) BIO_set_close(read, BIO_NOCLOSE);
    if (BIO* write = SSL_get_wbio(ssl)) BIO_set_close(write, BIO_NOCLOSE);
    if (SSL_is_init_finished(ssl)) SSL_shutdown(ssl);
    SSL_free(ssl);
}

void CloseConnection(ClientConnection& connection) {
    ReleaseTls(connection);
    if (connection.socket >= 0) ::close(connection.socket);
    connection.socket = -1;
}

// Ends the sending side after the last answer: the client reads what was
// sent, then the end.
void ShutSending(ClientConnection& connection) {
    ReleaseTls(connection);
    if (connection.socket >= 0) ::shutdown(connection.socket, SHUT_WR);
}

}  // namespace

ZantrixServer::ZantrixServer() = default;

ZantrixServer::~ZantrixServer() { Stop(); }

bool ZantrixServer::Start(const ZantrixServerOptions& options, std::string* error) {
    auto fail = [&](const std::string& message) {
        if (error) *error = message;
        ReleaseMaster();
        return false;
    };
    if (fRunning) return fail("already running");
    fOptions = options;
    fStore = ServerStore();
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fSessions.clear();
        fScripts.clear();
        fLog = RequestLogWindow(fOptions.logWindowBytes);
        fRaw = RequestLogWindow(fOptions.logWindowBytes);
        fSlowByAddress.clear();
        fReady.clear();
        fQuiet.clear();
        fClosing.clear();
        fAccepted = 0;
    }
    if (fOptions.maxConnections < 1) fOptions.maxConnections = 1;
    if (fOptions.maxIdleConnections < 1) fOptions.maxIdleConnections = 1;
    if (fOptions.maxSlowConnectionsPerAddress < 1) fOptions.maxSlowConnectionsPerAddress = 1;
    if (fOptions.slowAfterMs < 1) fOptions.slowAfterMs = 1;
    if (fOptions.ioTimeoutSeconds < 1) fOptions.ioTimeoutSeconds = 1;
    fHeldBound = static_cast<size_t>(fOptions.maxIdleConnections);
    if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        fHeldBound =
            std::min<size_t>(fHeldBound, files.rlim_cur > 2 * kDescriptorReserve ? files.rlim_cur - kDescriptorReserve
                                                                                 : files.rlim_cur / 2);
    std::string storeError;
    if (!fStore.Load(fOptions.fixture, &storeError)) return fail(storeError);
    fStore.SetSaveToDisk(fOptions.saveToDisk);

    fMaster = soap_new();
    soap_set_namespaces(fMaster, namespaces);
    fMaster->bind_flags = SO_REUSEADDR;
    const bool tls = !fOptions.certFile.empty() || !fOptions.keyFile.empty();
    if (tls) {
        if (fOptions.certFile.empty() || fOptions.keyFile.empty())
            return fail("HTTPS needs both a certificate and a key");
        soap_ssl_init();
        if (soap_ssl_server_context(fMaster, SOAP_SSL_NO_AUTHENTICATION, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, "zantrix-server") != SOAP_OK ||
            !fMaster->ctx || SSL_CTX_use_certificate_chain_file(fMaster->ctx, fOptions.certFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(fMaster->ctx, fOptions.keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_check_private_key(fMaster->ctx) != 1)
            return fail("cannot use the certificate " + fOptions.certFile + " with the key " + fOptions.keyFile);
    }
    if (!soap_valid_socket(soap_bind(fMaster, fOptions.host.c_str(), fOptions.port, 1024)))
        return fail("cannot listen on " + fOptions.host + ":" + std::to_string(fOptions.port));
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    getsockname(fMaster->master, reinterpret_cast<sockaddr*>(&address), &length);
    // Each connection's context is a copy of the listening one, made from
    // this copy of it (the listening one is the accepting thread's).
    fTemplate = soap_copy(fMaster);
    if (!fTemplate) return fail("cannot make a context for the connections");
    fPort = address.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port)
                                          : ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    // The serving thread accepts whatever the listen queue holds, without
    // waiting on it.
    const int flags = ::fcntl(fMaster->master, F_GETFL);
    fPoll = ::epoll_create1(EPOLL_CLOEXEC);
    epoll_event listening{};
    listening.events = EPOLLIN;
    listening.data.u64 = 0;  // held connections have tickets from 1
    if (flags < 0 || ::fcntl(fMaster->master, F_SETFL, flags | O_NONBLOCK) != 0 || fPoll < 0 ||
        ::epoll_ctl(fPoll, EPOLL_CTL_ADD, fMaster->master, &listening) != 0)
        return fail("cannot watch the connections");
    fStopping = false;
    fRunning = true;
    fThread = std::thread([this] { Serve(); });
    return true;
}

void ZantrixServer::Stop() {
    if (!fRunning.exchange(false)) return;
    fStopping = true;
    if (fThread.joinable()) fThread.join();
    {
        // Connections still waiting for a client's bytes end now, and those
        // waiting for a place go unserved.
        std::unique_lock<std::mutex> lock(fMutex);
        for (int socket : fSockets) ::shutdown(socket, SHUT_RDWR);
        for (ClientConnection& ready : fReady) CloseConnection(ready);
        fReady.clear();
        for (HeldMap* held : {&fQuiet, &fClosing}) {
            for (auto& [ticket, h] : *held) CloseConnection(h.connection);
            held->clear();
        }
        fIdle.wait(lock, [this] { return fActive.load() == 0; });
    }
    ReleaseMaster();
}

void ZantrixServer::ReleaseMaster() {
    if (fPoll >= 0) {
        ::close(fPoll);
        fPoll = -1;
    }
    if (fTemplate) {
        soap_free(fTemplate);
        fTemplate = nullptr;
    }
    if (!fMaster) return;
    soap_destroy(fMaster);
    soap_end(fMaster);
    soap_free(fMaster);
    fMaster = nullptr;
}

void ZantrixServer::Serve() {
    epoll_event events[256];
    auto nextLook = std::chrono::steady_clock::now();
    while (!fStopping) {
        const int n = ::epoll_wait(fPoll, events, 256, kServeLookMs);
        if (n < 0 && errno != EINTR) break;
        bool starved = false;  // out of descriptors with none to free
        {
            std::lock_guard<std::mutex> lock(fMutex);
            for (int i = 0; i < n; ++i) {
                if (events[i].data.u64 == 0)
                    starved = !AcceptConnections();
                else
                    OnHeldEvent(events[i].data.u64);
            }
            if (std::chrono::steady_clock::now() >= nextLook) {
                CloseExpired();
                nextLook = std::chrono::steady_clock::now() + std::chrono::milliseconds(kServeLookMs);
            }
        }
        // The connections being served free theirs in time.
        if (starved) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool ZantrixServer::AcceptConnections() {
    // A bounded batch a wake, so that the held connections' news is not
    // kept waiting behind a flood of new ones.
    for (int batch = 0; batch < 256; ++batch) {
        const int socket = ::accept4(fMaster->master, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            // Out of descriptors: the connection held longest makes way, as
            // it would for the bound of idle connections.
            const bool outOfDescriptors = errno == EMFILE || errno == ENFILE;
            if (outOfDescriptors && CloseOldestHeld()) continue;
            return !outOfDescriptors;
        }
        const int on = 1;
        setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ClientConnection connection;
        connection.socket = socket;
        connection.address = PeerAddress(socket);
        connection.number = ++fAccepted;
        HoldLocked(std::move(connection), false);
    }
    return true;
}

void ZantrixServer::HoldLocked(ClientConnection connection, bool closing) {
    if (fStopping) {
        CloseConnection(connection);
        return;
    }
    while (fQuiet.size() + fClosing.size() >= fHeldBound && CloseOldestHeld()) {}
    using namespace std::chrono;
    const auto now = steady_clock::now();
    Held held;
    held.until = now + milliseconds(closing                   ? kClosingReadMs
                                    : connection.requests > 0 ? kKeptConnectionWaitMs
                                                              : fOptions.requestDeadlineMs);
    const uint64_t ticket = ++fTickets;
    epoll_event watch{};
    watch.events = EPOLLIN | EPOLLRDHUP;
    watch.data.u64 = ticket;
    if (::epoll_ctl(fPoll, EPOLL_CTL_ADD, connection.socket, &watch) != 0) {
        CloseConnection(connection);
        return;
    }
    held.connection = std::move(connection);
    (closing ? fClosing : fQuiet).emplace(ticket, std::move(held));
}

void ZantrixServer::OnHeldEvent(uint64_t ticket) {
    if (auto closing = fClosing.find(ticket); closing != fClosing.end()) {
        // Read and drop what the client still sends; its close (or an
        // error, or too much) ends the connection.
        Held& held = closing->second;
        char buf[65536];
        for (size_t read = 0;;) {
            // The rest waits for the next wake.
            if (read >= kClosingReadPerWake) return;
            const ssize_t n = ::recv(held.connection.socket, buf, sizeof buf, MSG_DONTWAIT);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (n <= 0) break;
            held.dropped += static_cast<uint64_t>(n);
            read += static_cast<size_t>(n);
            if (held.dropped > kClosingReadBytes) break;
        }
        CloseConnection(held.connection);
        fClosing.erase(closing);
        return;
    }
    auto quiet = fQuiet.find(ticket);
    if (quiet == fQuiet.end()) return;
    ClientConnection& connection = quiet->second.connection;
    char byte;
    const ssize_t n = ::recv(connection.socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) {
        // The client went before a request: no word in the log.
        CloseConnection(connection);
        fQuiet.erase(quiet);
        return;
    }
    if (connection.closeOnNextRequest) {
        // A server that ends each connection after its answer: the next
        // request finds it closed.
        ShutSending(connection);
        ClientConnection closing = std::move(connection);
        fQuiet.erase(quiet);
        ::epoll_ctl(fPoll, EPOLL_CTL_DEL, closing.socket, nullptr);
        HoldLocked(std::move(closing), true);
        return;
    }
    ::epoll_ctl(fPoll, EPOLL_CTL_DEL, connection.socket, nullptr);
    fReady.push_back(std::move(connection));
    fQuiet.erase(quiet);
    StartWorkers();
}

void ZantrixServer::CloseExpired() {
    const auto now = std::chrono::steady_clock::now();
    for (HeldMap* held : {&fQuiet, &fClosing})
        for (auto it = held->begin(); it != held->end();) {
            if (it->second.until > now) {
                ++it;
                continue;
            }
            CloseConnection(it->second.connection);
            it = held->erase(it);
        }
}

bool ZantrixServer::CloseOldestHeld() {
    HeldMap& held = fClosing.empty() ? fQuiet : fClosing;
    if (held.empty()) return false;
    CloseConnection(held.begin()->second.connection);
    held.erase(held.begin());
    return true;
}

void ZantrixServer::StartWorkers() {
    while (!fReady.empty() && fActive.load() < fOptions.maxConnections) {
        ClientConnection next = std::move(fReady.front());
        fReady.pop_front();
        fSockets.insert(next.socket);
        ++fActive;
        std::thread([this, next] { RunWorker(next); }).detach();
    }
}

void ZantrixServer::RunWorker(ClientConnection connection) {
    // A client that hangs up before its answer is written must not end the
    // process that runs the server (tests run it in their own): the write
    // fails instead, and SIGPIPE stays blocked in this thread until it ends.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    for (;;) {
        ServiceConnection* served = nullptr;
        {
            std::lock_guard<std::mutex> lock(fTemplateMutex);
            served = new ServiceConnection(*fTemplate, *this, connection);
        }
        // The requests whose bytes are there; then the connection waits
        // for its next one without a place, or closes.
        const bool kept = served->ServeReady();
        delete served;
        if (!kept) ShutSending(connection);
        std::lock_guard<std::mutex> lock(fMutex);
        fSockets.erase(connection.socket);
        HoldLocked(std::move(connection), !kept);
        if (fStopping || fReady.empty()) {
            --fActive;
            fIdle.notify_all();
            return;
        }
        connection = std::move(fReady.front());
        fReady.pop_front();
        fSockets.insert(connection.socket);
    }
}

bool ZantrixServer::TakeSlowPlace(const std::string& address) {
    std::lock_guard<std::mutex> lock(fMutex);
    int& slow = fSlowByAddress[address];
    if (slow >= fOptions.maxSlowConnectionsPerAddress) return false;
    ++slow;
    return true;
}

void ZantrixServer::ReleaseSlowPlace(const std::string& address) {
    std::lock_guard<std::mutex> lock(fMutex);
    auto it = fSlowByAddress.find(address);
    if (it != fSlowByAddress.end() && --it->second <= 0) fSlowByAddress.erase(it);
}

size_t ZantrixServer::IdleConnections() const {
    std::lock_guard<std::mutex> lock(fMutex);
    return fQuiet.size() + fClosing.size();
}

std::string ZantrixServer::BaseURL() const {
    const bool tls = !fOptions.certFile.empty();
    std::string host = fOptions.host;
    if (host == "0.0.0.0" || host.empty()) host = "127.0.0.1";
    if (tls && host == "127.0.0.1") host = "localhost";
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    return std::string(tls ? "https://" : "http://") + host + ":" + std::to_string(fPort) + "/";
}

std::string ZantrixServer::FileURL(const std::string& file) const { return BaseURL() + kPrintCacheHandler + file; }

void ZantrixServer::Script(const std::string& operation, const ScriptedAnswer& answer) {
    std::lock_guard<std::mutex> lock(fMutex);
    fScripts[operation].push_back(answer);
}

void ZantrixServer::ClearScripts() {
    std::lock_guard<std::mutex> lock(fMutex);
    fScripts.clear();
}

bool ZantrixServer::LoadScripts(const std::string& jsonText, std::string* error) {
    const nlohmann::json j = nlohmann::json::parse(jsonText, nullptr, false);
    auto fail = [&](const std::string& message) {
        if (error) *error = message;
        return false;
    };
    if (j.is_discarded() || !j.is_object()) return fail("the scripts are not a JSON object");
    std::vector<std::pair<std::string, ScriptedAnswer>> answers;
    for (const auto& [operation, list] : j.items()) {
        if (!list.is_array()) return fail("the answers of " + operation + " are not a list");
        for (const nlohmann::json& a : list) {
            if (!a.is_object()) return fail("an answer of " + operation + " is not an object");
            if (a.contains("fault") && a["fault"].is_string())
                answers.emplace_back(operation, ScriptedAnswer::Fault(a["fault"].get<std::string>()));
            else if (a.contains("delayMs") && a["delayMs"].is_number_integer())
                answers.emplace_back(operation, ScriptedAnswer::Delay(a["delayMs"].get<int>()));
            else if (a.contains("close") && a["close"] == true)
                answers.emplace_back(operation, ScriptedAnswer::Close());
            else if (a.contains("soap11") && a["soap11"] == true)
                answers.emplace_back(operation, ScriptedAnswer::Soap11());
            else if (a.contains("value") && a["value"].is_string())
                answers.emplace_back(operation, ScriptedAnswer::Value(a["value"].get<std::string>()));
            else if (a.contains("delete") && a["delete"].is_string())
                answers.emplace_back(operation, ScriptedAnswer::Change(ScriptedAnswer::ItemChange::kDelete,
                                                                       a["delete"].get<std::string>()));
            else if (const char* key = a.contains("rename") ? "rename"
                                       : a.contains("move") ? "move"
                                                            : nullptr;
                     key && a[key].is_array() && a[key].size() == 2 && a[key][0].is_string() && a[key][1].is_string())
                answers.emplace_back(
                    operation, ScriptedAnswer::Change(std::string(key) == "rename" ? ScriptedAnswer::ItemChange::kRename
                                                                                   : ScriptedAnswer::ItemChange::kMove,
                                                      a[key][0].get<std::string>(), a[key][1].get<std::string>()));
            else
                return fail("an answer of " + operation +
                            " is none of fault, delayMs, close, value, soap11, rename, move or delete");
        }
    }
    for (const auto& [operation, answer] : answers) Script(operation, answer);
    return true;
}

bool ZantrixServer::NextScript(const std::string& operation, ScriptedAnswer* out) {
    std::lock_guard<std::mutex> lock(fMutex);
    auto it = fScripts.find(operation);
    if (it == fScripts.end() || it->second.empty()) return false;
    *out = it->second.front();
    it->second.pop_front();
    return true;
}

std::vector<std::string> ZantrixServer::Log() const {
    std::lock_guard<std::mutex> lock(fMutex);
    return fLog.GetLines();
}

std::vector<std::string> ZantrixServer::RawRequests() const {
    std::lock_guard<std::mutex> lock(fMutex);
    return fRaw.GetLines();
}

void ZantrixServer::ClearLog() {
    std::lock_guard<std::mutex> lock(fMutex);
    fLog.Clear();
    fRaw.Clear();
}

void ZantrixServer::AddLog(const std::string& line, const std::string& rawRequest) {
    std::lock_guard<std::mutex> lock(fMutex);
    if (fOptions.keepRawRequests) fRaw.Add(rawRequest);
    fLog.Add(line);
    if (!fOptions.logFile.empty()) std::ofstream(fOptions.logFile, std::ios::app) << line << "\n";
}

void ZantrixServer::WithStore(const std::function<void(ServerStore&)>& f) {
    std::lock_guard<std::mutex> lock(fStoreMutex);
    f(fStore);
}

std::string ZantrixServer::OpenSession(const std::string& user) {
    std::lock_guard<std::mutex> lock(fMutex);
    const std::string token = RandomToken();
    fSessions[token] = Session{user};
    return token;
}

bool ZantrixServer::FindSession(const std::string& cookie, Session* out) const {
    std::lock_guard<std::mutex> lock(fMutex);
    auto it = fSessions.find(cookie);
    if (it == fSessions.end()) return false;
    *out = it->second;
    return true;
}

void ZantrixServer::CloseSession(const std::string& cookie) {
    std::lock_guard<std::mutex> lock(fMutex);
    fSessions.erase(cookie);
}
