// ServiceConnection: one accepted connection of the stand-in server. It is
// the generated service skeleton with the 81 operations implemented over
// the server's store, and the HTTP GET handler for files.
#pragma once
#include <string>

#include "soapZantrixServiceSoapService.h"

class ZantrixServer;
struct ScriptedAnswer;

class ServiceConnection : public ZantrixServiceSoapService {
public:
    ServiceConnection(const struct soap& master, ZantrixServer& server);
    ~ServiceConnection() override;

    ZantrixServiceSoapService* copy() override { return nullptr; }

    // Serves the one request of the connection and logs it.
    void ServeOne();

#define ZX_OPERATION(op) int op(_ns1__##op* request, _ns1__##op##Response& response) override;
#include "ZantrixServiceOperations.def"
#undef ZX_OPERATION

    // ---- HTTP hooks (static trampolines call these)
    int ParseHeader(const char* key, const char* value);
    size_t Receive(char* buf, size_t len);
    int Get();

private:
    // Runs one operation: the session check (unless `open`), the scripted
    // answer, then `compute` under the store lock; the result is set into
    // `result` and logged.
    template <class Result, class Compute>
    int Answer(const char* op, Result& result, Compute compute, bool open = false);
    int Fail(const char* op, const std::string& reason, bool sender);
    bool LoggedIn(std::string* user);
    void WriteLog();

    ZantrixServer& fServer;
    std::string fRaw;          // the request as received (bounded)
    std::string fCookie;       // the session cookie's value, "" when none came
    bool fCookieSent = false;  // a session cookie came (valid or not)
    std::string fUser;         // the session's user after LoggedIn
    std::string fSetCookie;    // the Set-Cookie header of a log-in answer
    std::string fOperation, fAnswer, fFault;
    int fStatus = 0;
    bool fLogged = false;
    int (*fDefaultParseHeader)(struct soap*, const char*, const char*) = nullptr;
    size_t (*fDefaultReceive)(struct soap*, char*, size_t) = nullptr;
};
