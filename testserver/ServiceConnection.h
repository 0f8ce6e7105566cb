// ServiceConnection: one accepted connection of the stand-in server. It is
// the generated service skeleton with the 81 operations implemented over
// the server's store, and the HTTP GET handler for files.
#pragma once
#include <chrono>
#include <string>

#include "soapZantrixServiceSoapService.h"

class ZantrixServer;
struct ScriptedAnswer;

class ServiceConnection : public ZantrixServiceSoapService {
public:
    ServiceConnection(const struct soap& master, ZantrixServer& server);
    ~ServiceConnection() override;

    ZantrixServiceSoapService* copy() override { return nullptr; }

    // Serves the connection: its request, and while the client keeps the
    // connection alive, each further request that begins within a few
    // seconds (at most 100 in all); each request is logged on its own.
    void ServeOne();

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
    // Forgets the last request and waits for the next one to begin; false
    // when the client closed the connection or stayed quiet.
    bool AwaitNextRequest();
    bool LoggedIn(std::string* user);
    void WriteLog();
    // Answers with the status and a plain text body (the connection closes).
    void SendPlain(int status, const std::string& text);
    // Answers with a SOAP 1.2 Fault (HTTP 500) outside an operation.
    void SendFault(const std::string& reason, bool sender);
    // After an answer to a request that was not read whole: stops sending
    // and reads what the client still sends, for a while, so that closing
    // does not reset the connection before the client reads its answer.
    void Linger();

    ZantrixServer& fServer;
    std::string fRaw;          // the request as received (bounded)
    std::string fCookie;       // the session cookie's value, "" when none came
    bool fCookieSent = false;  // a session cookie came (valid or not)
    std::string fUser;         // the session's user after LoggedIn
    std::string fSetCookie;    // the Set-Cookie header of a log-in answer
    std::string fOperation, fAnswer, fFault;
    int fStatus = 0;
    bool fLogged = false;
    std::chrono::steady_clock::time_point fDeadline;  // the whole request by then
    bool fTimedOut = false;                           // the deadline passed while reading
    bool fNoSession = false;                          // cut off: more than a log-in without a session
    uint64_t fReceived = 0;                           // bytes of the request read so far
    int (*fDefaultParseHeader)(struct soap*, const char*, const char*) = nullptr;
    size_t (*fDefaultReceive)(struct soap*, char*, size_t) = nullptr;
    int (*fDefaultResponse)(struct soap*, int, ULONG64) = nullptr;
    int (*fDefaultClose)(struct soap*) = nullptr;
    bool fResponded = false;  // an answer was begun
    bool fMayClose = false;   // the runtime may close the connection (ServeOne's end)
};
