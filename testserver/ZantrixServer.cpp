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

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "FixtureFiles.h"
#include "ReplacingFile.h"
#include "OwnMapping.h"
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

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// A closing connection: how long what the client still sends is read and
// dropped at most, how much of it, and how much a wake reads.
constexpr int kClosingReadMs = 2000;
constexpr uint64_t kClosingReadBytes = 64u << 20;
constexpr size_t kClosingReadPerWake = 256 * 1024;
// The watching thread looks for Stop and judges the connections it holds
// this often; while it accepts no new ones, it looks again this often.
constexpr int kServeLookMs = 100;
constexpr int kListenLookMs = 10;
// Descriptors left to the rest of the process (the connections being
// served, the files they read, the log) when connections are held.
constexpr rlim_t kDescriptorReserve = 128;
// The epoll data of the listening socket; held connections have tickets
// of 4 and more.
constexpr uint64_t kListeningTicket = 0;
// At the read-ahead bound, a request whose bytes have all come within this
// many more is read all the same.
constexpr size_t kWholeAtTheBound = 4096;
// How long a place's thread waits for the next connection before it ends:
// a thread is not made and ended for each connection.
constexpr int kPlaceThreadKeptMs = 5000;
// The TLS sessions kept for clients to resume, the most recent first. Each
// connection leaves two (TLS 1.3 gives a client two tickets) of about 1 KiB
// each; the library's own bound (20,480 for two hours) let every thousand
// clients grow the server by some 2 MiB and more of scattered blocks.
constexpr long kTlsSessionsKept = 1024;
// The heap's free pages go back to the system once the server has been
// quiet this long after letting connections go, and not more often than
// this: see GiveBackFreedMemoryLocked.
constexpr int kQuietBeforeGivingBackMs = 1000;
constexpr int kGivingBackEveryMs = 5000;

// A client that hangs up before its answer is written (or a TLS alert)
// must not end the process that runs the server (tests run it in their
// own): the write fails instead, SIGPIPE blocked in the server's threads.
void BlockPipeSignal() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
}

// Gives the pages of the blocks the C library's heaps hold free back to the
// system (with its allocator; another one keeps its own ways).
void GiveBackFreePages() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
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
    fStore.SetFailureReporter([this](const std::string& text) { ReportError(text); });
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fSessions.clear();
        fScripts.clear();
        fLog = RequestLogWindow(fOptions.logWindowBytes);
        fRaw = RequestLogWindow(fOptions.logWindowBytes);
        fSlowByAddress.clear();
        fReady.clear();
        for (HeldMap& held : fHeld) held.clear();
        fUnsentBytes = 0;
        fHeldFiles = 0;
        fReadAheadBytes = 0;
        fWaiting.clear();
        fHandedOver.clear();
        fAccepted = 0;
        fListening = true;
        fListenAgainAt = {};
        fActiveAt = fGivenBackAt = {};
        fLetGo = false;
        fFailure.clear();
    }
    fFailed = false;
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
    fFilesFolder = ::open((fOptions.fixture + "/files").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    fLogFailed = false;
    if (!fOptions.logFile.empty()) {
        std::string why;
        int number = 0;
        fLogFile = FileUtils::OpenInPlace(fOptions.logFile, &why, &number, FileUtils::InPlace::kAppended);
        if (fLogFile < 0) return fail("cannot write the log to " + fOptions.logFile + ": " + why);
    }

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
        SSL_CTX_sess_set_cache_size(fMaster->ctx, kTlsSessionsKept);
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
    // The watching thread accepts whatever the listen queue holds, without
    // waiting on it.
    const int flags = ::fcntl(fMaster->master, F_GETFL);
    fPoll = ::epoll_create1(EPOLL_CLOEXEC);
    epoll_event listening{};
    listening.events = EPOLLIN;
    listening.data.u64 = kListeningTicket;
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
        CloseAllLocked();
        fWork.notify_all();
        fIdle.wait(lock, [this] { return fActive.load() == 0 && fThreads == 0; });
        JoinEndedThreadsLocked();
    }
    ReleaseMaster();
}

std::string ZantrixServer::Failure() const {
    std::lock_guard<std::mutex> lock(fMutex);
    return fFailure;
}

void ZantrixServer::ReportError(const std::string& text) {
    std::fprintf(stderr, "zantrix-server: %s\n", text.c_str());
    std::fflush(stderr);
}

void ZantrixServer::ReleaseMaster() {
    for (int* held : {&fFilesFolder, &fLogFile}) {
        if (*held >= 0) ::close(*held);
        *held = -1;
    }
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
    BlockPipeSignal();
    epoll_event events[256];
    auto nextLook = Clock::now();
    while (!fStopping) {
        const int n = ::epoll_wait(fPoll, events, 256, fListening ? kServeLookMs : kListenLookMs);
        if (n < 0 && errno == EINTR) continue;
        std::unique_lock<std::mutex> lock(fMutex);
        if (n < 0) {
            // The connections can no longer be watched: the server ends,
            // and says why.
            fFailure = std::string("cannot wait for its connections: ") + std::strerror(errno);
            fFailed = true;
            CloseAllLocked();
            ReportError(fFailure);
            return;
        }
        for (int i = 0; i < n; ++i) {
            if (events[i].data.u64 == kListeningTicket)
                AcceptConnections();
            else
                OnHeldEvent(events[i].data.u64, events[i].events);
        }
        const auto now = Clock::now();
        if (n > 0) fActiveAt = now;
        bool giveBack = false;
        if (now >= nextLook) {
            JudgeHeld();
            nextLook = now + milliseconds(kServeLookMs);
            giveBack = GiveBackFreedMemoryLocked(now);
        }
        ResumeWaitingLocked();
        // Accepting again once there is room.
        if (!fListening && now >= fListenAgainAt && HeldDescriptorsLocked() < fHeldBound) {
            epoll_event listening{};
            listening.events = EPOLLIN;
            listening.data.u64 = kListeningTicket;
            fListening = ::epoll_ctl(fPoll, EPOLL_CTL_MOD, fMaster->master, &listening) == 0;
        }
        if (giveBack) {
            // Without the lock: a place or a caller that wants it waits not.
            lock.unlock();
            GiveBackFreePages();
        }
    }
}

bool ZantrixServer::GiveBackFreedMemoryLocked(Clock::time_point now) {
    // What slow clients held (a TLS session, its buffers and the piece of
    // its answer for each, some 50 KiB) is freed as they go, but the C
    // library keeps the freed blocks, scattered among those still in use
    // across the heap of the watching thread and those of the places'
    // threads: a thousand slow TLS downloads left 100 MiB behind, more with
    // each thousand. Once the server has been quiet a while (no connection
    // served, waiting for a place, arriving or with answers to take, and no
    // news of any for a second) after it let connections go, their pages go
    // back to the system: at most once in 5 s, and never while a request is
    // under way, so that none waits for it but one that comes as it runs
    // (for some milliseconds, some tens after a thousand TLS sessions), nor
    // finds its memory to fault in again. The allocator's settings are left
    // as they are (a bound of its own costs every request); the program
    // built with the sanitizers has their allocator, which this leaves be.
    if (fActive.load() > 0 || !fReady.empty() || !fHeld[kReading].empty() || !fHeld[kSending].empty())
        fActiveAt = now;
    if (!fLetGo || now - fActiveAt < milliseconds(kQuietBeforeGivingBackMs) ||
        now - fGivenBackAt < milliseconds(kGivingBackEveryMs))
        return false;
    fLetGo = false;
    fGivenBackAt = now;
    return true;
}

void ZantrixServer::AcceptConnections() {
    // A bounded batch a wake, so that the held connections' news is not
    // kept waiting behind a flood of new ones.
    auto stopListening = [this](Clock::time_point until) {
        epoll_event none{};
        none.data.u64 = kListeningTicket;
        if (::epoll_ctl(fPoll, EPOLL_CTL_MOD, fMaster->master, &none) == 0) fListening = false;
        fListenAgainAt = until;
    };
    for (int batch = 0; batch < 256; ++batch) {
        // At the bound with every connection waiting for a place, the next
        // ones wait to be accepted.
        if (HeldDescriptorsLocked() >= fHeldBound && fReady.size() >= OpenConnectionsLocked())
            return stopListening(Clock::now());
        const int socket = ::accept4(fMaster->master, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (socket < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            // Out of descriptors: the connection held longest makes way, as
            // it does for the bound; with none to close, the ones being
            // served free theirs in time.
            const bool outOfDescriptors = errno == EMFILE || errno == ENFILE;
            if (outOfDescriptors && CloseOldestHeld()) continue;
            if (outOfDescriptors) stopListening(Clock::now() + milliseconds(kListenLookMs));
            return;
        }
        const int on = 1;
        setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ClientConnection connection;
        connection.socket = socket;
        connection.address = PeerAddress(socket);
        connection.number = ++fAccepted;
        connection.quietUntil = Clock::now() + milliseconds(fOptions.requestDeadlineMs);
        // Beyond the bound the connection held longest makes way. What the
        // new one has sent already is read at once.
        while (HeldDescriptorsLocked() >= fHeldBound && CloseOldestHeld()) {}
        RouteLocked(std::move(connection));
    }
}

size_t ZantrixServer::OpenConnectionsLocked() const {
    size_t open = fReady.size();
    for (const HeldMap& held : fHeld) open += held.size();
    return open;
}

size_t ZantrixServer::HeldDescriptorsLocked() const { return OpenConnectionsLocked() + fHeldFiles; }

void ZantrixServer::HoldLocked(ClientConnection connection, Held kind, bool waits) {
    if (fStopping || fFailed) {
        DropLocked(connection);
        return;
    }
    const auto now = Clock::now();
    HeldConnection held;
    uint32_t events = EPOLLIN | EPOLLRDHUP;
    switch (kind) {
        case kQuiet:
            if (connection.quietUntil == Clock::time_point{})
                connection.quietUntil = now + milliseconds(kKeptConnectionWaitMs);
            held.until = connection.quietUntil;
            break;
        case kReading:
            // One whose reads wait hears of the client's new bytes once each,
            // to read a request they end; with TLS, of its end only.
            if (waits)
                events = connection.tls ? EPOLLET : EPOLLIN | EPOLLRDHUP | EPOLLET;
            else if (connection.tlsWantsToWrite)
                events |= EPOLLOUT;
            break;
        case kSending:
            held.until = now + seconds(fOptions.ioTimeoutSeconds);
            events = EPOLLOUT;
            // Answers kept beyond the bound: those kept waiting longest go.
            while (fUnsentBytes + connection.unsent.size() > fOptions.maxUnsentBytes && !fHeld[kSending].empty()) {
                ClientConnection oldest = TakeHeld(fHeld[kSending].begin(), kSending);
                DropLocked(oldest);
            }
            break;
        default:
            held.until = now + milliseconds(kClosingReadMs);
            // What it had read ahead will not be served.
            ReadAheadBuffer().swap(connection.pending);
            break;
    }
    // What it brings (its socket, and the file of an answer it takes
    // slowly: one a place hands back) stays within the bound, so that the
    // places always find the descriptors they need: the one held longest
    // makes way, a new client that has yet to send its request never before
    // those that have waited longer.
    const size_t brings = 1 + (kind == kSending && connection.unsentFile >= 0);
    while (HeldDescriptorsLocked() + brings > fHeldBound && CloseHeldLongest()) {}
    const uint64_t ticket = (++fTickets << 2) | kind;
    epoll_event watch{};
    watch.events = events;
    watch.data.u64 = ticket;
    if (::epoll_ctl(fPoll, EPOLL_CTL_ADD, connection.socket, &watch) != 0) {
        DropLocked(connection);
        return;
    }
    if (kind == kSending) {
        fUnsentBytes += connection.unsent.size();
        fHeldFiles += connection.unsentFile >= 0;
    }
    fReadAheadBytes += ReadAheadHeld(connection);
    held.waits = kind == kReading && waits;
    if (held.waits) fWaiting.insert(ticket);
    held.connection = std::move(connection);
    fHeld[kind].emplace(ticket, std::move(held));
}

ClientConnection ZantrixServer::TakeHeld(HeldMap::iterator held, Held kind) {
    if (held->second.waits) fWaiting.erase(held->first);
    ClientConnection connection = std::move(held->second.connection);
    fHeld[kind].erase(held);
    fReadAheadBytes -= ReadAheadHeld(connection);
    ::epoll_ctl(fPoll, EPOLL_CTL_DEL, connection.socket, nullptr);
    if (kind == kSending) {
        fUnsentBytes -= connection.unsent.size();
        fHeldFiles -= connection.unsentFile >= 0;
    }
    return connection;
}

void ZantrixServer::DropLocked(ClientConnection& connection) {
    if (connection.slow) ReleaseSlowPlaceLocked(connection.address);
    connection.slow = false;
    CloseConnection(connection);
    fLetGo = true;
}

void ZantrixServer::MakeReadyLocked(ClientConnection connection) {
    connection.quietUntil = {};
    fReadAheadBytes += ReadAheadHeld(connection);
    fReady.push_back(std::move(connection));
    StartWorkers();
}

ClientConnection ZantrixServer::TakeReadyLocked() {
    ClientConnection connection = std::move(fReady.front());
    fReady.pop_front();
    return connection;
}

uint64_t ZantrixServer::ReadAheadLimitLocked(bool readsOn) const {
    return fOptions.maxReadAheadBytes + (readsOn ? 2 * kReadAheadBytes + kReadPieceBytes : 0);
}

size_t ZantrixServer::ReadBudgetLocked(size_t counted, bool readsOn) const {
    const uint64_t others = fReadAheadBytes - counted;
    const uint64_t limit = ReadAheadLimitLocked(readsOn);
    return others < limit ? static_cast<size_t>(limit - others) : 0;
}

void ZantrixServer::RouteLocked(ClientConnection connection) {
    if (fStopping || fFailed) {
        DropLocked(connection);
        return;
    }
    if (HasUnsent(connection)) return HoldLocked(std::move(connection), kSending);
    if (connection.ending) {
        ShutSending(connection);
        return HoldLocked(std::move(connection), kClosing);
    }
    if (fMaster->ctx && !connection.tlsReady) {
        std::string why;
        const Transfer step = StepTlsHandshake(connection, fMaster->ctx, &why);
        if (step == Transfer::kNotNow) return HoldLocked(std::move(connection), connection.tls ? kReading : kQuiet);
        if (step == Transfer::kEnded) {
            // A client that went before its first byte leaves no word.
            if (!why.empty())
                AddLogLocked(RequestLogLine("(bad request)", "", false, "", "the TLS hand-shake failed: " + why, 400,
                                            connection.number),
                             "");
            return DropLocked(connection);
        }
    }
    // At the read-ahead bound it is read only as far as its request's bytes
    // have all come, unless it is to be the one whose request has been
    // arriving longest (which reads on within ReadAheadLimitLocked).
    Arrival next = ReadNextRequest(connection, ReadBudgetLocked(0, fHeld[kReading].empty()));
    if (next == Arrival::kHeldBack) next = ReadWholeRequestOnly(connection, kWholeAtTheBound);
    // The client went before its next request: no word in the log.
    if (next == Arrival::kGone) return DropLocked(connection);
    if (next == Arrival::kNothing) return HoldLocked(std::move(connection), kQuiet);
    if (connection.closeOnNextRequest) {
        // A server that ends each connection after its answer: the next
        // request finds it closed.
        connection.ending = true;
        ShutSending(connection);
        return HoldLocked(std::move(connection), kClosing);
    }
    if (next == Arrival::kWhole) return MakeReadyLocked(std::move(connection));
    connection.quietUntil = {};
    HoldLocked(std::move(connection), kReading, next == Arrival::kHeldBack);
}

void ZantrixServer::OnHeldEvent(uint64_t ticket, uint32_t events) {
    const Held kind = static_cast<Held>(ticket & 3);
    const auto held = fHeld[kind].find(ticket);
    if (held == fHeld[kind].end()) return;
    ClientConnection& connection = held->second.connection;
    if (kind == kClosing) {
        // Read and drop what the client still sends; its close (or an
        // error, or too much) ends the connection.
        char buf[65536];
        for (size_t read = 0;;) {
            // The rest waits for the next wake.
            if (read >= kClosingReadPerWake) return;
            const ssize_t n = ::recv(connection.socket, buf, sizeof buf, MSG_DONTWAIT);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (n <= 0) break;
            held->second.dropped += static_cast<uint64_t>(n);
            read += static_cast<size_t>(n);
            if (held->second.dropped > kClosingReadBytes) break;
        }
        ClientConnection closed = TakeHeld(held, kind);
        return DropLocked(closed);
    }
    if (kind == kSending) {
        // The client takes more of its answers; once it has them all, the
        // connection goes on with its next request (or closes).
        const size_t before = connection.unsent.size();
        const bool file = connection.unsentFile >= 0;
        const Transfer sent = SendUnsent(connection);
        fHeldFiles -= file && connection.unsentFile < 0;
        // (with TLS a piece of a file may have come into what is kept)
        fUnsentBytes = fUnsentBytes - before + connection.unsent.size();
        if (sent == Transfer::kEnded) {
            ClientConnection gone = TakeHeld(held, kind);
            return DropLocked(gone);
        }
        if (HasUnsent(connection)) {
            if (sent == Transfer::kMoved) held->second.until = Clock::now() + seconds(fOptions.ioTimeoutSeconds);
            return;
        }
    }
    if (kind == kReading && held->second.waits) {
        // Its reads wait: new bytes that end its request are read, a client
        // that went ends it, anything else leaves it waiting in its turn.
        if (events & (EPOLLERR | EPOLLHUP)) {
            ClientConnection gone = TakeHeld(held, kind);
            return DropLocked(gone);
        }
        const size_t before = ReadAheadHeld(connection);
        const Arrival next = ReadWholeRequestOnly(connection, kWholeAtTheBound);
        fReadAheadBytes = fReadAheadBytes - before + ReadAheadHeld(connection);
        if (next == Arrival::kWhole || next == Arrival::kGone) RouteLocked(TakeHeld(held, kind));
        return;
    }
    if (kind == kReading) return ReadHeldLocked(held);
    RouteLocked(TakeHeld(held, kind));
}

void ZantrixServer::ReadHeldLocked(HeldMap::iterator held) {
    ClientConnection& connection = held->second.connection;
    if ((!connection.tls || connection.tlsReady) && !connection.tlsWantsToWrite) {
        // More of a request that is arriving: it stays held as it is, what
        // it is watched for unchanged, until it has arrived whole; at the
        // read-ahead bound its reads wait, but for the one held longest
        // (within ReadAheadLimitLocked).
        const size_t before = ReadAheadHeld(connection);
        Arrival next = ReadNextRequest(connection, ReadBudgetLocked(before, held == fHeld[kReading].begin()));
        if (next == Arrival::kHeldBack) next = ReadWholeRequestOnly(connection, kWholeAtTheBound);
        fReadAheadBytes = fReadAheadBytes - before + ReadAheadHeld(connection);
        if (next == Arrival::kArriving && !connection.tlsWantsToWrite) return;
        if (next == Arrival::kHeldBack && !connection.tlsWantsToWrite) return WaitLocked(held);
    }
    RouteLocked(TakeHeld(held, kReading));
}

void ZantrixServer::WaitLocked(HeldMap::iterator held) {
    const ClientConnection& connection = held->second.connection;
    epoll_event watch{};
    watch.events = connection.tls ? EPOLLET : EPOLLIN | EPOLLRDHUP | EPOLLET;
    watch.data.u64 = held->first;
    if (::epoll_ctl(fPoll, EPOLL_CTL_MOD, connection.socket, &watch) != 0) {
        ClientConnection failed = TakeHeld(held, kReading);
        return DropLocked(failed);
    }
    held->second.waits = true;
    fWaiting.insert(held->first);
}

void ZantrixServer::ResumeWaitingLocked() {
    while (!fWaiting.empty() && !fStopping && !fFailed) {
        const auto held = fHeld[kReading].find(*fWaiting.begin());
        if (fReadAheadBytes >= ReadAheadLimitLocked(held == fHeld[kReading].begin())) return;
        fWaiting.erase(fWaiting.begin());
        held->second.waits = false;
        const ClientConnection& connection = held->second.connection;
        epoll_event watch{};
        watch.events = EPOLLIN | EPOLLRDHUP | (connection.tlsWantsToWrite ? EPOLLOUT : 0u);
        watch.data.u64 = held->first;
        if (::epoll_ctl(fPoll, EPOLL_CTL_MOD, connection.socket, &watch) != 0) {
            ClientConnection failed = TakeHeld(held, kReading);
            DropLocked(failed);
            continue;
        }
        // What came while it waited is read at once: no news may come of it.
        ReadHeldLocked(held);
    }
}

void ZantrixServer::JudgeHeld() {
    const auto now = Clock::now();
    for (Held kind : {kQuiet, kSending, kClosing}) {
        HeldMap& held = fHeld[kind];
        for (auto it = held.begin(); it != held.end();) {
            if (it->second.until > now) {
                ++it;
                continue;
            }
            ClientConnection expired = TakeHeld(it++, kind);
            DropLocked(expired);
        }
    }
    // A request that takes long to arrive: once slow it holds a slow place
    // of its address or is answered 408 at once, and at its deadline it is
    // answered 408. A TLS hand-shake that takes that long ends.
    HeldMap& reading = fHeld[kReading];
    for (auto it = reading.begin(); it != reading.end();) {
        ClientConnection& connection = it->second.connection;
        using Verdict = ClientConnection::Verdict;
        Verdict verdict = Verdict::kNone;
        if (now >= connection.begun + milliseconds(fOptions.requestDeadlineMs)) {
            verdict = Verdict::kTimedOut;
        } else if (!connection.slow && now >= connection.begun + milliseconds(fOptions.slowAfterMs)) {
            connection.slow = TakeSlowPlaceLocked(connection.address);
            if (!connection.slow) verdict = Verdict::kTooSlow;
        }
        if (verdict == Verdict::kNone) {
            ++it;
            continue;
        }
        ClientConnection judged = TakeHeld(it++, kReading);
        if (!judged.tlsReady && judged.tls) {
            DropLocked(judged);
            continue;
        }
        judged.verdict = verdict;
        MakeReadyLocked(std::move(judged));
    }
}

bool ZantrixServer::CloseOldestOf(Held kind) {
    if (fHeld[kind].empty()) return false;
    ClientConnection oldest = TakeHeld(fHeld[kind].begin(), kind);
    DropLocked(oldest);
    return true;
}

bool ZantrixServer::CloseHeldLongest() {
    // A closing one first (it is done); else the one whose ticket is the
    // oldest, whatever it waits for.
    if (CloseOldestOf(kClosing)) return true;
    Held longest = kClosing;
    for (Held kind : {kQuiet, kReading, kSending})
        if (!fHeld[kind].empty() &&
            (fHeld[longest].empty() || fHeld[kind].begin()->first < fHeld[longest].begin()->first))
            longest = kind;
    return CloseOldestOf(longest);
}

bool ZantrixServer::CloseOldestHeld() {
    for (Held kind : {kClosing, kQuiet, kReading, kSending})
        if (CloseOldestOf(kind)) return true;
    return false;
}

void ZantrixServer::CloseAllLocked() {
    for (Held kind : {kQuiet, kReading, kSending, kClosing})
        while (!fHeld[kind].empty()) {
            ClientConnection held = TakeHeld(fHeld[kind].begin(), kind);
            DropLocked(held);
        }
    while (!fReady.empty()) {
        ClientConnection ready = TakeReadyLocked();
        fReadAheadBytes -= ReadAheadHeld(ready);
        DropLocked(ready);
    }
}

void ZantrixServer::StartWorkers() {
    while (!fReady.empty() && fActive.load() < fOptions.maxConnections) {
        ClientConnection next = TakeReadyLocked();
        fSockets.insert(next.socket);
        ++fActive;
        // To a thread that waits for one, else to a new thread.
        if (fHandedOver.size() < fWaitingThreads) {
            fHandedOver.push_back(std::move(next));
            fWork.notify_one();
            continue;
        }
        JoinEndedThreadsLocked();
        ++fThreads;
        fPlaceThreads.emplace_back([this, next = std::move(next)]() mutable { RunWorker(std::move(next)); });
    }
}

void ZantrixServer::JoinEndedThreadsLocked() {
    // An ended thread noted itself under the lock this holds, so it holds
    // the lock no more: what is left of it needs none.
    for (const std::thread::id ended : fEndedThreads) {
        for (size_t i = 0; i < fPlaceThreads.size(); ++i) {
            if (fPlaceThreads[i].get_id() != ended) continue;
            fPlaceThreads[i].join();
            fPlaceThreads[i] = std::move(fPlaceThreads.back());
            fPlaceThreads.pop_back();
            break;
        }
    }
    fEndedThreads.clear();
}

void ZantrixServer::RunWorker(ClientConnection connection) {
    BlockPipeSignal();
    // The place's SOAP context (some 160 KiB) is made for each connection in
    // room of the thread's own, the same room each time, which goes back to
    // the system when the thread ends: a wave of connections served leaves
    // none of it in the C library's heap of the thread.
    const OwnMappingRoom room(sizeof(ServiceConnection));
    for (;;) {
        // What the connection holds read ahead stays counted while the place
        // serves its request: the place holds those bytes (and what it makes
        // of them) until it is done.
        const size_t readAhead = ReadAheadHeld(connection);
        ServiceConnection* served = nullptr;
        {
            std::lock_guard<std::mutex> lock(fTemplateMutex);
            served = room.Memory() ? new (room.Memory()) ServiceConnection(*fTemplate, *this, connection)
                                   : new ServiceConnection(*fTemplate, *this, connection);
        }
        // The requests that have arrived whole while the client takes the
        // answers; then the connection is the watching thread's again.
        served->ServeReady();
        if (room.Memory())
            served->~ServiceConnection();
        else
            delete served;
        std::unique_lock<std::mutex> lock(fMutex);
        fReadAheadBytes -= readAhead;
        fSockets.erase(connection.socket);
        RouteLocked(std::move(connection));
        // What the place held read ahead is freed: there may be room.
        ResumeWaitingLocked();
        if (!fStopping && !fReady.empty()) {
            connection = TakeReadyLocked();
            fSockets.insert(connection.socket);
            continue;
        }
        --fActive;
        fIdle.notify_all();
        if (!fStopping) {
            // The place is free; its thread waits a while to serve the next
            // connection handed to it.
            ++fWaitingThreads;
            fWork.wait_for(lock, milliseconds(kPlaceThreadKeptMs),
                           [this] { return fStopping.load() || !fHandedOver.empty(); });
            --fWaitingThreads;
            if (!fHandedOver.empty()) {
                connection = std::move(fHandedOver.front());
                fHandedOver.pop_front();
                continue;
            }
        }
        --fThreads;
        fEndedThreads.push_back(std::this_thread::get_id());
        fIdle.notify_all();
        return;
    }
}

bool ZantrixServer::TakeSlowPlace(const std::string& address) {
    std::lock_guard<std::mutex> lock(fMutex);
    return TakeSlowPlaceLocked(address);
}

bool ZantrixServer::TakeSlowPlaceLocked(const std::string& address) {
    int& slow = fSlowByAddress[address];
    if (slow >= fOptions.maxSlowConnectionsPerAddress) return false;
    ++slow;
    return true;
}

void ZantrixServer::ReleaseSlowPlace(const std::string& address) {
    std::lock_guard<std::mutex> lock(fMutex);
    ReleaseSlowPlaceLocked(address);
}

void ZantrixServer::ReleaseSlowPlaceLocked(const std::string& address) {
    auto it = fSlowByAddress.find(address);
    if (it != fSlowByAddress.end() && --it->second <= 0) fSlowByAddress.erase(it);
}

size_t ZantrixServer::IdleConnections() const {
    std::lock_guard<std::mutex> lock(fMutex);
    return fHeld[kQuiet].size() + fHeld[kClosing].size();
}

size_t ZantrixServer::WaitingConnections() const {
    std::lock_guard<std::mutex> lock(fMutex);
    return fReady.size();
}

uint64_t ZantrixServer::ReadAheadBytes() const {
    std::lock_guard<std::mutex> lock(fMutex);
    return fReadAheadBytes;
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
    AddLogLocked(line, rawRequest);
}

void ZantrixServer::AddLogLocked(const std::string& line, const std::string& rawRequest) {
    if (fOptions.keepRawRequests) fRaw.Add(rawRequest);
    fLog.Add(line);
    if (fLogFile < 0 || fLogFailed) return;
    const std::string_view pieces[] = {line, "\n"};
    if (const int error = FileUtils::WriteWhole(fLogFile, pieces, 2)) {
        fLogFailed = true;
        ReportError("cannot write the log to " + fOptions.logFile + ": " + std::strerror(error) +
                    "; the requests from here on are not in it");
    }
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
