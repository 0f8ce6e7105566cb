// ServiceConnection: an accepted connection of the stand-in server while a
// place serves the requests that have arrived whole. It is the generated
// service skeleton with the 81 operations implemented over the server's
// store, and the HTTP GET handler for files. It never waits for the client
// to take an answer: what the client does not take at once is kept in the
// connection and sent by the server's watching thread.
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
    // Serves the client's connection, whose next request has arrived whole
    // (or as much of it as is read ahead), or whose request the watching
    // thread has judged (its verdict).
    ServiceConnection(const struct soap& master, ZantrixServer& server, ClientConnection& connection);
    ~ServiceConnection() override;

    ZantrixServiceSoapService* copy() override { return nullptr; }

    // Serves the request, and while the client keeps the connection alive
    // and takes its answers, each further one that has already arrived
    // whole (sent before the answer to the one before: pipelined), in the
    // order they came, at most 100 in a connection's life; each request is
    // logged on its own. Then the connection is the server's again, its
    // socket and TLS session left open, with what the client has not taken
    // yet and what it has sent of its next request: `ending` is set when it
    // is to be closed once its answers are taken (the client asked, an
    // error, its last request).
    void ServeReady();

#define ZX_OPERATION(op) int op(_ns1__##op* request, _ns1__##op##Response& response) override;
#include "ZantrixServiceOperations.def"
#undef ZX_OPERATION

    // ---- HTTP hooks (static trampolines call these)
    int ParseHeader(const char* key, const char* value);
    size_t Receive(char* buf, size_t len);
    int Send(const char* bytes, size_t length);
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
    // One request of the connection, answered and logged (answered as the
    // watching thread judged it, unread, when not `accepted`); true when
    // the connection carries another (at most `more` others).
    bool ServeRequest(bool accepted, int more);
    // Forgets the last request; the next one's clock waits for its bytes.
    void ForgetRequest();
    // The request's clock, from its first bytes.
    void StartRequestClock();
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
    std::string fRaw;            // the request as received (bounded)
    std::string fCookie;         // the session cookie's value, "" when none came
    bool fCookieSent = false;    // a session cookie came (valid or not)
    std::string fUser;           // the session's user after LoggedIn
    std::string fSetCookie;      // the Set-Cookie header of a log-in answer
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
    uint64_t fContentLength = 0;                      // of its body, as its headers give it
    int (*fDefaultParseHeader)(struct soap*, const char*, const char*) = nullptr;
    int (*fDefaultResponse)(struct soap*, int, ULONG64) = nullptr;
    int (*fDefaultClose)(struct soap*) = nullptr;
    bool fResponded = false;  // an answer was begun
    // The answer's headers are those of a file of fFileBytes that follows
    // them from the file itself.
    bool fSendsFile = false;
    uint64_t fFileBytes = 0;
};
