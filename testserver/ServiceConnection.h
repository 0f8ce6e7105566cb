// ServiceConnection: an accepted connection of the stand-in server while a
// place serves the requests whose bytes are there. It is the generated
// service skeleton with the 81 operations implemented over the server's
// store, and the HTTP GET handler for files.
#pragma once
#include <chrono>
#include <string>

#include "RequestFrame.h"
#include "soapZantrixServiceSoapService.h"

class ZantrixServer;
struct ClientConnection;
struct ScriptedAnswer;

class ServiceConnection : public ZantrixServiceSoapService {
public:
    // Serves the client's connection, whose next request's bytes are there
    // (or, new, its TLS hand-shake's).
    ServiceConnection(const struct soap& master, ZantrixServer& server, ClientConnection& connection);
    ~ServiceConnection() override;

    ZantrixServiceSoapService* copy() override { return nullptr; }

    // Serves the request, and while the client keeps the connection alive
    // each further one whose bytes are already there (sent before the
    // answer to the one before: pipelined), in the order they came, at
    // most 100 in a connection's life; each request is logged on its own.
    // Then the connection is the server's again, its socket and TLS session
    // left open: true when it waits for the client's next request, false
    // when it is to be closed (the client asked, an error, its last request).
    bool ServeReady();

#define ZX_OPERATION(op) int op(_ns1__##op* request, _ns1__##op##Response& response) override;
#include "ZantrixServiceOperations.def"
#undef ZX_OPERATION

    // ---- HTTP hooks (static trampolines call these)
    int ParseHeader(const char* key, const char* value);
    size_t Receive(char* buf, size_t len);
    int Get();
    int Respond(int status, unsigned long long length);
    int Close();

private:
    // Runs one operation: the session check (unless `open`), the scripted
    // answer, then `compute` under the store lock; the result is set into
    // `result` and logged.
    template <class Result, class Compute>
    int Answer(const char* op, Result& result, Compute compute, bool open = false);
    int Fail(const char* op, const std::string& reason, bool sender);
    // One request of the connection, answered and logged (refused without
    // an answer when not `accepted`, a TLS hand-shake that failed); true
    // when the connection carries another (at most `more` others).
    bool ServeRequest(bool accepted, int more);
    // Forgets the last request; the next one's clock starts.
    void ForgetRequest();
    void StartRequestClock();
    enum class Next { kHere, kNotYet, kGone };
    // Whether the next request's bytes are there already.
    Next LookForNextRequest();
    // Receives from the client within the request's deadline, asking for a
    // slow place once the request has taken long (ZantrixServerOptions).
    size_t ReceiveFromClient(char* buf, size_t len);
    void ReleaseSlowPlace();
    bool LoggedIn(std::string* user);
    void WriteLog();
    // Answers with the status and a plain text body (the connection closes).
    void SendPlain(int status, const std::string& text);
    // Answers with a SOAP 1.2 Fault (HTTP 500) outside an operation.
    void SendFault(const std::string& reason, bool sender);
    ZantrixServer& fServer;
    ClientConnection& fConnection;
    unsigned long long fNumber;  // of the connection
    std::string fAddress;        // of the client
    RequestFrame fFrame;         // the end of the request being read
    std::string fPending;        // bytes received after it: the next requests'
    std::string fRaw;            // the request as received (bounded)
    std::string fCookie;       // the session cookie's value, "" when none came
    bool fCookieSent = false;  // a session cookie came (valid or not)
    std::string fUser;         // the session's user after LoggedIn
    std::string fSetCookie;    // the Set-Cookie header of a log-in answer
    std::string fOperation, fAnswer, fFault;
    int fStatus = 0;
    bool fLogged = false;
    std::chrono::steady_clock::time_point fDeadline;  // the whole request by then
    std::chrono::steady_clock::time_point fSlowAt;    // slow if not whole by then
    bool fSlow = false;                               // holds a slow place of its address
    bool fTooSlow = false;                            // became slow with no slow place left
    bool fAnsweredInSoap11 = false;                   // the namespaces of the answer were SOAP 1.1
    bool fTimedOut = false;                           // the deadline passed while reading
    bool fNoSession = false;                          // cut off: more than a log-in without a session
    uint64_t fReceived = 0;                           // bytes of the request read so far
    int (*fDefaultParseHeader)(struct soap*, const char*, const char*) = nullptr;
    size_t (*fDefaultReceive)(struct soap*, char*, size_t) = nullptr;
    int (*fDefaultResponse)(struct soap*, int, ULONG64) = nullptr;
    int (*fDefaultClose)(struct soap*) = nullptr;
    bool fResponded = false;  // an answer was begun
};
