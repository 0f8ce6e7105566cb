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
// deadline; one client address holds a few slow connections only; the
// connections beyond the bound wait their turn), reads no more than a
// log-in needs of a request without a session, keeps uploads on disk,
// keeps a bounded window of its log in memory, and never writes a password
// to its log.
//
// Connections are served by readiness: one thread watches every open
// connection that has no request under way (a new one, a kept one between
// its requests, one being closed), and a connection takes a place among
// those served only once its request's bytes are there. A connection that
// sends nothing costs its socket and a few bytes, no thread and no place.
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
// result value.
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

#include "RequestLog.h"
#include "ServerStore.h"

struct soap;
struct ssl_st;

// How long a kept connection waits for its next request.
constexpr int kKeptConnectionWaitMs = 5000;

// A client's connection as the server holds it between its requests: its
// socket, its client's address, its number (from 1, in the order of
// acceptance), its TLS session once the hand-shake is done, and the
// requests it has carried.
struct ClientConnection {
    int socket = -1;
    std::string address;
    unsigned long long number = 0;
    ssl_st* tls = nullptr;
    int requests = 0;
    // Closed unanswered once its next request begins (closeKeptConnections).
    bool closeOnNextRequest = false;
};

struct ZantrixServerOptions {
    std::string fixture;  // folder with fixture.json and files/
    std::string host = "127.0.0.1";
    int port = 0;                   // 0: a free port
    std::string certFile, keyFile;  // both set: HTTPS
    std::string logFile;            // request log, one JSON line each ("" none)
    bool saveToDisk = false;        // changes written back into the fixture
    uint64_t maxRequestBytes = 16 * 1024 * 1024;
    int ioTimeoutSeconds = 30;  // per read or write of a connection
    // The whole request (headers and body) must arrive within this long
    // of the moment a place takes it up (once its first bytes are there),
    // else it is answered 408.
    int requestDeadlineMs = 10 * 1000;
    // Connections served at the same time: a connection is served once the
    // bytes of its request are there; further ones wait in the order their
    // bytes came, and none is refused for want of a place.
    int maxConnections = 32;
    // Open connections held without a request under way (new ones that
    // have sent nothing yet, kept ones between their requests, closing
    // ones): beyond this many (or beyond the descriptors the process may
    // open, less a reserve), the one held longest is closed to make way
    // for the new one. A new connection is held up to requestDeadlineMs
    // for its first bytes, a kept one kKeptConnectionWaitMs.
    int maxIdleConnections = 10000;
    // A request that has not arrived whole this long after it began is
    // slow; one client address holds at most maxSlowConnectionsPerAddress
    // slow ones, and a further request of it that becomes slow is answered
    // 408 at once: clients that keep reconnecting slowly leave the other
    // places to the others, however many clients share their address.
    int slowAfterMs = 2000;
    int maxSlowConnectionsPerAddress = 8;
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
        kFault,  // a SOAP fault with `text` as its reason
        kDelay,  // wait `delayMs`, then answer as usual
        kClose,  // close the connection without an answer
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
    bool Running() const { return fRunning.load(); }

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
    std::string FileURL(const std::string& file) const;
    // A place for a slow request of the client address; false when the
    // address holds all its slow places. Each place taken is given back.
    bool TakeSlowPlace(const std::string& address);
    void ReleaseSlowPlace(const std::string& address);
    // The open connections held without a request under way.
    size_t IdleConnections() const;

    static const char* const kSessionCookie;

private:
    // A connection the serving thread holds: quiet (waiting for the first
    // bytes of its next request) or closing (its sending side shut, what
    // the client still sends read and dropped), until a time.
    struct Held {
        ClientConnection connection;
        std::chrono::steady_clock::time_point until;
        uint64_t dropped = 0;  // bytes read and dropped while closing
    };
    using HeldMap = std::map<uint64_t, Held>;  // by ticket: the oldest first

    // Watches the listening socket and the held connections.
    void Serve();
    // Accepts what the listen queue holds (fMutex held); false when out of
    // descriptors with no held connection to close.
    bool AcceptConnections();
    // A held connection's socket has news: its next request's first bytes
    // (it goes to a worker), the client's close, or bytes to drop.
    void OnHeldEvent(uint64_t ticket);
    void CloseExpired();
    // Closes the connection held longest, a closing one first; false when
    // none is held.
    bool CloseOldestHeld();
    // Holds the connection, quiet or closing (fMutex held); closes it when
    // the server stops.
    void HoldLocked(ClientConnection connection, bool closing);
    // Starts a worker for each ready connection that has a place (fMutex
    // held).
    void StartWorkers();
    // Serves the connection, then each ready one while there are any.
    void RunWorker(ClientConnection connection);
    void ReleaseMaster();

    ZantrixServerOptions fOptions;
    ServerStore fStore;
    std::mutex fStoreMutex;
    struct soap* fMaster = nullptr;    // the listening context
    struct soap* fTemplate = nullptr;  // what each connection's context is copied from
    std::mutex fTemplateMutex;
    int fPort = 0;
    int fPoll = -1;  // the epoll set of the listening socket and the held connections
    size_t fHeldBound = 0;  // connections held at most: maxIdleConnections, and the descriptors
    std::thread fThread;
    std::atomic<bool> fRunning{false};
    std::atomic<bool> fStopping{false};
    std::atomic<int> fActive{0};  // workers serving connections
    mutable std::mutex fMutex;
    std::map<std::string, Session> fSessions;
    std::map<std::string, std::deque<ScriptedAnswer>> fScripts;
    RequestLogWindow fLog{0};
    RequestLogWindow fRaw{0};
    std::condition_variable fIdle;
    std::set<int> fSockets;                     // of the connections being served
    std::deque<ClientConnection> fReady;        // a request's bytes there, waiting for a place
    HeldMap fQuiet;                             // waiting for their next request
    HeldMap fClosing;                           // answered, being closed
    uint64_t fTickets = 0;                      // of the held connections
    unsigned long long fAccepted = 0;           // connections accepted
    std::map<std::string, int> fSlowByAddress;  // slow requests being read, by client address
};
