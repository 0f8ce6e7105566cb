/*
 * Serves the client tests with scripted HTTP answers and starts the plug-in host on demand. A test
 * fills the maps of a FakeServer, and the handler that Install gives to the recorder looks them up
 * when a request arrives, so a script may change between two calls. The setters and the handler
 * share one mutex, since a request can come in while a test is still scripting. The host lives in
 * a global test environment, is started by the first ClientHostStarted and is kept until the tests
 * end.
 */
#include "ClientTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

#include "MTConnectionSettings.h"
#include "TQuorvane.h"
#include "TestSupport.h"
#include "ZantrixServiceConfig.h"

const std::string kServiceNs = ZX_SERVICE_NAMESPACE;
const std::string kEndpointPath = "tessavo/services/zantrixservice.asmx";

namespace {

class ClientEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Short time-outs: every server in these tests is on loopback.
        MTConnectionSettings::SetConnectTimeoutMs(2000);
        MTConnectionSettings::SetReceiveTimeoutMs(2000);
    }
    void TearDown() override {
        // The host was given the folder's path, so it goes first and the folder outlives it.
        host.reset();
        cache.reset();
    }
    std::unique_ptr<TempDir> cache;
    std::unique_ptr<ScopedHost> host;
};

// GoogleTest owns the registered environment and deletes it, so this pointer is for access alone.
ClientEnvironment* gEnvironment =
    static_cast<ClientEnvironment*>(::testing::AddGlobalTestEnvironment(new ClientEnvironment));

}  // namespace

bool ClientHostStarted() {
    // Started on first use: most tests need no session store.
    if (!gEnvironment->host) {
        // The folder must exist before the host gets its path. The host object is kept even when
        // the start fails, so later calls report that failure and do not try again.
        gEnvironment->cache = std::make_unique<TempDir>();
        gEnvironment->host = std::make_unique<ScopedHost>(gEnvironment->cache->Path());
    }
    return gEnvironment->host->Started();
}

std::string ClientHostError() { return gEnvironment->host ? gEnvironment->host->Error() : "no host"; }

// Strips the quotes as a pair, then the namespace: the quoted form of kServiceNs + "LogIn" gives
// "LogIn". The size check keeps a lone quote from counting as both ends. An action outside the
// namespace gives "".
std::string OperationOf(const RecordedRequest& request) {
    std::string action = request.Header("SOAPAction");
    if (action.size() >= 2 && action.front() == '"' && action.back() == '"')
        action = action.substr(1, action.size() - 2);
    return action.rfind(kServiceNs, 0) == 0 ? action.substr(kServiceNs.size()) : std::string();
}

FakeServer::FakeServer() { Install(); }

FakeServer::FakeServer(const std::string& certFile, const std::string& keyFile) : recorder(certFile, keyFile) {
    Install();
}

void FakeServer::Install() {
    recorder.SetHandler([this](const RecordedRequest& r) {
        // Held for the whole lookup, so one reply is built from one state of the maps.
        std::lock_guard<std::mutex> lock(fMutex);
        if (r.method == "GET") {
            auto f = fFiles.find(r.target);
            return f != fFiles.end() ? f->second : ScriptedReply::Status(404, "Not Found", "<html>missing</html>");
        }
        const std::string op = OperationOf(r);
        ScriptedReply reply;
        // A scripted fault wins over a scripted reply. The setters remove nothing, so an operation
        // keeps its fault for the life of the server.
        auto fault = fFaults.find(op);
        if (fault != fFaults.end()) {
            // The reason goes into the XML as it stands, so the caller must escape it.
            reply = ScriptedReply::Soap(
                "<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code>"
                "<soap:Reason><soap:Text xml:lang=\"en\">" +
                    fault->second + "</soap:Text></soap:Reason></soap:Fault>",
                kServiceNs);
            reply.status = 500;
            reply.reason = "Internal Server Error";
        } else {
            auto inner = fReplies.find(op);
            reply = ScriptedReply::Soap("<ns1:" + op + "Response>" + (inner != fReplies.end() ? inner->second : "") +
                                            "</ns1:" + op + "Response>",
                                        kServiceNs);
        }
        // Applies to faults and answers alike, and adds to the headers the reply already has.
        auto headers = fHeaders.find(op);
        if (headers != fHeaders.end())
            reply.headers.insert(reply.headers.end(), headers->second.begin(), headers->second.end());
        return reply;
    });
}

void FakeServer::Reply(const std::string& op, const std::string& innerXml) {
    std::lock_guard<std::mutex> lock(fMutex);
    fReplies[op] = innerXml;
}

// Stores through Reply, so the later of the two calls wins for an operation. It must not lock
// here: Reply takes the mutex, which is not recursive.
void FakeServer::Result(const std::string& op, const std::string& text) {
    Reply(op, "<ns1:" + op + "Result>" + text + "</ns1:" + op + "Result>");
}

void FakeServer::Fault(const std::string& op, const std::string& reason) {
    std::lock_guard<std::mutex> lock(fMutex);
    fFaults[op] = reason;
}

void FakeServer::Headers(const std::string& op, std::vector<std::pair<std::string, std::string>> headers) {
    std::lock_guard<std::mutex> lock(fMutex);
    fHeaders[op] = std::move(headers);
}

void FakeServer::File(const std::string& path, const ScriptedReply& reply) {
    std::lock_guard<std::mutex> lock(fMutex);
    fFiles[path] = reply;
}

void FakeServer::File(const std::string& path, const std::string& body) {
    File(path, ScriptedReply::Ok(body, "application/octet-stream"));
}

// Compares whole names, so asking for "" gives the POSTs whose action named no operation.
std::vector<RecordedRequest> FakeServer::Calls(const std::string& op) const {
    std::vector<RecordedRequest> out;
    for (const RecordedRequest& r : recorder.Requests())
        if (r.method == "POST" && OperationOf(r) == op) out.push_back(r);
    return out;
}

std::vector<RecordedRequest> FakeServer::Gets() const {
    std::vector<RecordedRequest> out;
    for (const RecordedRequest& r : recorder.Requests())
        if (r.method == "GET") out.push_back(r);
    return out;
}

TQuorvane* ClientFor(const FakeServer& server, const PMString& user, int language, const std::string& projectFolder,
                     const PMString& serverHost) {
    return TQuorvane::GetInstance(user, language, PMString(server.BaseURL()), PMString(projectFolder), serverHost);
}
