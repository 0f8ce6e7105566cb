// ZantrixServer: the stand-in content server. It answers the service's 81
// SOAP operations from a ServerStore, serves the files of its fixture over
// HTTP GET (the print cache handler and plain paths below /files/), and
// keeps the session cookie that log-in sets. With a certificate and key it
// speaks HTTPS.
//
// Safe by default: it listens on 127.0.0.1, serves only regular files that
// lie inside the fixture's files/ folder once links are resolved, caps the
// size of a request, bounds every connection in time and the connections
// it serves at once in number (each request must arrive whole within a
// deadline; one client address holds a few slow requests only; the
// connections beyond the bound wait their turn), reads no more than a
// log-in needs of a request without a session, keeps uploads on disk,
// keeps a bounded window of its log in memory, and never writes a password
// to its log.
//
// Connections are served by readiness: one thread watches every open
// connection that is not being served. It accepts new ones, reads what
// comes of their requests as it comes (the TLS hand-shake too), and hands
// a connection to a place among those served only once its request has
// arrived whole (or as much of it as is read ahead, kReadAheadBytes): a
// connection that sends nothing, or sends its request a byte at a time,
// costs its socket and a few bytes, no thread and no place. What it holds
// read ahead for all the connections is bounded as well, until the places
// are done with it (maxReadAheadBytes): beyond, their reads wait, but for a
// request whose bytes have all come. A place's thread waits a while for the
// next connection once it has none to serve. A place never waits for a client
// to take an answer either: what the client does not take at once is
// kept, and the watching thread sends it as the client reads, the
// connection's next request waiting until then.
//
// A client may keep its connection for further requests and send them
// before their answers (pipelined): they are served in the order they
// came, each logged on its own. A connection the server closes is closed
// gracefully: its sending side is shut after the last answer, and what the
// client still sends is read and dropped for a while, so that the client
// reads every answer rather than a reset.
//
// Faults are SOAP 1.2 Fault answers with HTTP status 500; a request that
// is not a SOAP message gets 400 with the reason as plain text; a GET with
// the query "?wsdl" gets the service's WSDL.
//
// Every request leaves one JSON line in the request log (operation, fields,
// whether a session cookie came, the answer). A test can script the next
// answers of an operation: a fault, a delay, a closed connection or a given
// result value. What fails in the server itself (a save of its fixture, the
// wait for its connections) is told on standard error with its cause; a
// failed wait ends the server (Running, Failure).
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ClientConnection.h"
#include "RequestLog.h"
#include "ServerStore.h"

struct soap;

// How long a kept connection waits for its next request.
constexpr int kKeptConnectionWaitMs = 5000;

struct ZantrixServerOptions {
    std::string fixture;  // folder with fixture.json and files/
    std::string host = "127.0.0.1";
    int port = 0;                   // 0: a free port
    std::string certFile, keyFile;  // both set: HTTPS
    std::string logFile;            // request log, one JSON line each ("" none)
    bool saveToDisk = false;        // changes written back into the fixture
    uint64_t maxRequestBytes = 16 * 1024 * 1024;
    // A read of a request that is being served waits this long at most for
    // the client's bytes; an answer the client does not read for this long
    // is given up, the connection closed.
    int ioTimeoutSeconds = 30;
    // The whole request (headers and body) must arrive within this long
    // of its first bytes, else it is answered 408.
    int requestDeadlineMs = 10 * 1000;
    // Connections served at the same time: a connection is served once its
    // request has arrived whole; further ones wait in the order they
    // arrived whole, and none is refused for want of a place.
    int maxConnections = 32;
    // Open connections held besides those served (new ones that have sent
    // nothing yet, kept ones between their requests, ones whose request is
    // arriving, ones whose answers the client has yet to take, closing
    // ones, and those waiting for a place), the file of an answer a client
    // takes slowly counting as one more: beyond this many (or beyond the
    // descriptors the process may open, less a reserve), the one held
    // longest is closed to make way for a new one, or for one a place hands
    // back with the file of its answer (a closing one first,
    // then one that has sent nothing, then one whose request is arriving,
    // then one whose answers wait); while all of them wait for a place, new
    // connections wait to be accepted. A new connection is held up to
    // requestDeadlineMs for its first bytes, a kept one
    // kKeptConnectionWaitMs.
    int maxIdleConnections = 10000;
    // A request that has not arrived whole this long after it began is
    // slow; one client address holds at most maxSlowConnectionsPerAddress
    // slow ones, and a further request of it that becomes slow is answered
    // 408 at once: clients that keep reconnecting slowly hold a few
    // requests only, however many clients share their address.
    int slowAfterMs = 2000;
    int maxSlowConnectionsPerAddress = 8;
    // The bytes read ahead of their turn that the server holds for the
    // connections (requests arriving, the next requests of those whose
    // answers wait, those waiting for a place, and those a place serves
    // until it is done with them; each connection's at most
    // kReadAheadBytes). At this many, the connections are read no further,
    // their reads waiting in the order they came until there is room
    // again, with two exceptions that keep every request moving: a request
    // whose bytes have all come within 4 KiB more is read all the same (a
    // call), and the one whose request has been arriving longest reads on,
    // beyond the bound by 144 KiB at most (ReadAheadLimitLocked; and the
    // frame's copy of a line may take one piece more). A request that has
    // come whole (or whose client has gone) stays counted however many come
    // whole at once, so that clients that leave together never add their
    // bytes up beyond the bound. A request keeps its deadline and slow time
    // while its reads wait.
    uint64_t maxReadAheadBytes = uint64_t(8) << 20;
    // The answers kept for clients that have not taken them yet, in bytes
    // at most: beyond, the connection that has kept its answer waiting
    // longest is closed (never the one whose answer comes).
    uint64_t maxUnsentBytes = uint64_t(256) << 20;
    // A connection kept for further requests is closed, unanswered, when
    // the client's next request begins on it: a server (or a gateway) that
    // ends a connection after each answer without saying so.
    bool closeKeptConnections = false;
    bool keepRawRequests = false;  // keep each request's bytes (RawRequests)
    // The request log (and the raw requests) kept in memory: the last
    // lines within this many bytes. The log file keeps every line.
    size_t logWindowBytes = size_t(16) << 20;
};

// The next answer of an operation, as a test scripts it.
struct ScriptedAnswer {
    enum Kind {
        kFault,   // a SOAP fault with `text` as its reason
        kDelay,   // wait `delayMs`, then answer as usual
        kClose,   // close the connection without an answer
        kValue,   // answer `text` as the result (an int or boolean as text)
        kChange,  // change the items first (`change`), then answer as usual
        kSoap11   // answer as usual, in a SOAP 1.1 envelope (text/xml)
    };
    Kind kind = kValue;
    std::string text;
    int delayMs = 0;
    // A change of the items made before the answer, as another client's
    // would be: a rename, a move or a delete (kChange).
    struct ItemChange {
        enum What { kRename, kMove, kDelete } what = kRename;
        std::string id, value;  // value: the new name or the new parent
    } change;

    static ScriptedAnswer Fault(const std::string& reason) { return {kFault, reason, 0, {}}; }
    static ScriptedAnswer Delay(int ms) { return {kDelay, "", ms, {}}; }
    static ScriptedAnswer Close() { return {kClose, "", 0, {}}; }
    static ScriptedAnswer Value(const std::string& value) { return {kValue, value, 0, {}}; }
    static ScriptedAnswer Soap11() { return {kSoap11, "", 0, {}}; }
    static ScriptedAnswer Change(ItemChange::What what, const std::string& id, const std::string& value = "") {
        ScriptedAnswer a{kChange, "", 0, {}};
        a.change = {what, id, value};
        return a;
    }
};

class ZantrixServer {
public:
    ZantrixServer();
    ~ZantrixServer();
    ZantrixServer(const ZantrixServer&) = delete;
    ZantrixServer& operator=(const ZantrixServer&) = delete;

    // Loads the fixture, binds and starts serving on a thread of its own.
    bool Start(const ZantrixServerOptions& options, std::string* error);
    // Stops accepting, waits for the requests in progress.
    void Stop();
    // Started, not stopped, and serving: false too once the wait for its
    // connections failed (Failure says why).
    bool Running() const { return fRunning.load() && !fFailed.load(); }
    // Why the server ended by itself; "" while it serves.
    std::string Failure() const;

    int Port() const { return fPort; }
    // "http://127.0.0.1:<port>/" (https and "localhost" with TLS).
    std::string BaseURL() const;

    // Scripts the next answer of an operation; several queue up.
    void Script(const std::string& operation, const ScriptedAnswer& answer);
    void ClearScripts();
    // Scripts from a JSON object: operation name to a list of answers, each
    // {"fault": reason}, {"delayMs": n}, {"close": true}, {"value": text},
    // {"soap11": true}, {"rename": [id, name]}, {"move": [id, parent]} or
    // {"delete": id}.
    bool LoadScripts(const std::string& jsonText, std::string* error);

    // The request log since the start (or the last ClearLog), one JSON text
    // a request: its last lines within logWindowBytes.
    std::vector<std::string> Log() const;
    // The requests as received (headers and body), when kept: the last
    // ones within logWindowBytes.
    std::vector<std::string> RawRequests() const;
    void ClearLog();

    // Runs `f` on the store while no request changes it.
    void WithStore(const std::function<void(ServerStore&)>& f);

    // ---- used by the connections
    struct Session {
        std::string user;
    };
    // A new session for the user; its cookie value.
    std::string OpenSession(const std::string& user);
    bool FindSession(const std::string& cookie, Session* out) const;
    void CloseSession(const std::string& cookie);
    bool NextScript(const std::string& operation, ScriptedAnswer* out);
    void AddLog(const std::string& line, const std::string& rawRequest = std::string());
    std::mutex& StoreMutex() { return fStoreMutex; }
    ServerStore& Store() { return fStore; }
    const ZantrixServerOptions& Options() const { return fOptions; }
    // The fixture's files/ folder, held (O_PATH) from the start: what the
    // server serves is opened beneath it. -1 when the fixture has none.
    int FilesFolder() const { return fFilesFolder; }
    std::string FileURL(const std::string& file) const;
    // A place for a slow request of the client address; false when the
    // address holds all its slow places. Each place taken is given back.
    bool TakeSlowPlace(const std::string& address);
    void ReleaseSlowPlace(const std::string& address);
    // The open connections held without a request under way: those that
    // have sent nothing of their next request, and closing ones.
    size_t IdleConnections() const;
    // The connections whose request has arrived whole, waiting for a place.
    size_t WaitingConnections() const;
    // The bytes read ahead that the server holds for its connections, those
    // being served until their place is done (what maxReadAheadBytes
    // bounds).
    uint64_t ReadAheadBytes() const;
    // Tells what failed in the server, on standard error.
    void ReportError(const std::string& text);

    static const char* const kSessionCookie;

private:
    // The connections the watching thread holds, by what they wait for.
    enum Held : uint64_t {
        kQuiet,    // the first bytes of their next request
        kReading,  // the rest of a request begun (or of a TLS hand-shake)
        kSending,  // the client to take its answers
        kClosing,  // the client's end, its sending side shut, what it sends dropped
        kHeldKinds
    };
    struct HeldConnection {
        ClientConnection connection;
        std::chrono::steady_clock::time_point until;  // quiet, sending, closing: held no longer
        uint64_t dropped = 0;                         // bytes read and dropped while closing
        // Reading, but its reads wait for room (maxReadAheadBytes): its
        // socket is watched for news only, edge-triggered.
        bool waits = false;
    };
    // By ticket (its kind in the low two bits): the oldest first.
    using HeldMap = std::map<uint64_t, HeldConnection>;

    // Watches the listening socket and the held connections.
    void Serve();
    // Accepts what the listen queue holds (fMutex held); stops accepting
    // for a while when out of descriptors with no held connection to
    // close, or when every held connection waits for a place at the bound.
    void AcceptConnections();
    // A held connection's socket has news (the epoll events; fMutex held).
    void OnHeldEvent(uint64_t ticket, uint32_t events);
    // Reads more of the request of a held connection that is arriving, in
    // place, within the read-ahead bound; routes it once it has arrived
    // whole (fMutex held).
    void ReadHeldLocked(HeldMap::iterator held);
    // What all the connections may hold read ahead before a read of one
    // of them: the bound, and for the one that reads on at the bound (the
    // reading connection held longest, or a new one while none is
    // reading), room for its request's read-ahead (kReadAheadBytes) and
    // the copy its frame may keep of a line of it, and for the copy the
    // others' last pieces may have added to theirs (kReadPieceBytes), more:
    // so it always reaches its request's end. Once its request is whole it
    // no longer reads on, so that what it holds while it waits for a place
    // leaves the next no room beyond.
    uint64_t ReadAheadLimitLocked(bool readsOn) const;
    // The most bytes a connection may hold read ahead after a read, when
    // it holds `counted` now among those counted (fMutex held).
    size_t ReadBudgetLocked(size_t counted, bool readsOn) const;
    // The held reading connection reads no further until there is room.
    void WaitLocked(HeldMap::iterator held);
    // Reads on, the oldest first, the connections whose reads wait, while
    // there is room or one is the reading connection held longest (fMutex
    // held).
    void ResumeWaitingLocked();
    // Ends what has been held too long, and judges the requests that take
    // long to arrive (fMutex held).
    void JudgeHeld();
    // Whether the heap's free pages are to go back to the system now: the
    // server has let connections go since it last gave them back, has
    // been quiet for a while, and gave them back long enough ago (fMutex
    // held; the watching thread gives them back without it).
    bool GiveBackFreedMemoryLocked(std::chrono::steady_clock::time_point now);
    // Closes the connection held longest, in the order maxIdleConnections
    // gives; false when none is held but those waiting for a place.
    bool CloseOldestHeld();
    // Closes the connection of that kind held longest; false when none is.
    bool CloseOldestOf(Held kind);
    // Closes a closing connection, else the one held longest whatever it
    // waits for (a connection a place hands back takes its place); false
    // when none is held but those waiting for a place.
    bool CloseHeldLongest();
    // Where a connection the watching thread has (new news, back from a
    // place, its answers taken) goes: to a place once its request has
    // arrived whole, else held for what it waits for, or closed (fMutex
    // held).
    void RouteLocked(ClientConnection connection);
    void HoldLocked(ClientConnection connection, Held kind, bool waits = false);
    void MakeReadyLocked(ClientConnection connection);
    // The connection waiting for a place longest, taken from the queue;
    // what it holds read ahead stays counted until its place is done.
    ClientConnection TakeReadyLocked();
    // Closes it, giving back its slow place (fMutex held).
    void DropLocked(ClientConnection& connection);
    // Takes the held connection out of the watching thread's hands.
    ClientConnection TakeHeld(HeldMap::iterator held, Held kind);
    size_t OpenConnectionsLocked() const;
    // The descriptors the held connections take: their sockets, and the
    // files of answers whose clients take them slowly (what fHeldBound
    // bounds).
    size_t HeldDescriptorsLocked() const;
    // Gives each ready connection that has a place to a thread: one that
    // waits for a connection, else a new one (fMutex held).
    void StartWorkers();
    // Serves the connection, then each ready one while there are any; then
    // waits a while for one handed over before the thread ends.
    void RunWorker(ClientConnection connection);
    // Joins the places' threads that have ended (fMutex held).
    void JoinEndedThreadsLocked();
    void CloseAllLocked();
    void ReleaseMaster();
    bool TakeSlowPlaceLocked(const std::string& address);
    void ReleaseSlowPlaceLocked(const std::string& address);
    void AddLogLocked(const std::string& line, const std::string& rawRequest);

    ZantrixServerOptions fOptions;
    ServerStore fStore;
    std::mutex fStoreMutex;
    struct soap* fMaster = nullptr;    // the listening context
    struct soap* fTemplate = nullptr;  // what each connection's context is copied from
    std::mutex fTemplateMutex;
    int fPort = 0;
    int fFilesFolder = -1;
    // the request log (--log), opened once at the start as `>>` opens it,
    // by the rule of every output a user names (FileUtils::OpenInPlace);
    // a write that fails is told once
    int fLogFile = -1;
    bool fLogFailed = false;
    int fPoll = -1;          // the epoll set of the listening socket and the held connections
    size_t fHeldBound = 0;   // connections held at most: maxIdleConnections, and the descriptors
    bool fListening = true;  // the listening socket is watched (not while at the bound)
    std::chrono::steady_clock::time_point fListenAgainAt{};  // out of descriptors: accept again then
    // Last seen with news of a connection or one under way; when the heap's
    // free pages last went back to the system; whether a connection has
    // been let go since.
    std::chrono::steady_clock::time_point fActiveAt{}, fGivenBackAt{};
    bool fLetGo = false;
    std::thread fThread;
    std::atomic<bool> fRunning{false};
    std::atomic<bool> fStopping{false};
    std::atomic<bool> fFailed{false};
    std::string fFailure;         // why the server ended by itself
    std::atomic<int> fActive{0};  // places serving connections (or handed one)
    int fThreads = 0;             // the places' threads, serving or waiting for a connection
    // The places' threads, each joined once it has ended (its ID noted), by
    // the next start of a thread and by Stop: a thread's own ending (what
    // its libraries keep for it freed) is over before Stop returns.
    std::vector<std::thread> fPlaceThreads;
    std::vector<std::thread::id> fEndedThreads;
    size_t fWaitingThreads = 0;   // of them, those waiting for a connection
    std::deque<ClientConnection> fHandedOver;  // to a waiting thread, its place taken
    std::condition_variable fWork;             // a connection handed over, or Stop
    mutable std::mutex fMutex;
    std::map<std::string, Session> fSessions;
    std::map<std::string, std::deque<ScriptedAnswer>> fScripts;
    RequestLogWindow fLog{0};
    RequestLogWindow fRaw{0};
    std::condition_variable fIdle;
    std::set<int> fSockets;                     // of the connections being served
    std::deque<ClientConnection> fReady;        // arrived whole, waiting for a place
    HeldMap fHeld[kHeldKinds];                  // by what they wait for
    uint64_t fUnsentBytes = 0;                  // of the answers held for their clients
    size_t fHeldFiles = 0;                      // files of those answers, open until they are sent
    uint64_t fReadAheadBytes = 0;               // held read ahead (ReadAheadHeld) by fHeld, fReady and the places
    std::set<uint64_t> fWaiting;                // tickets of the reading connections whose reads wait
    uint64_t fTickets = 0;                      // of the held connections
    unsigned long long fAccepted = 0;           // connections accepted
    std::map<std::string, int> fSlowByAddress;  // slow requests being read, by client address
};
