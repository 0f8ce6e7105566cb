// Shared pieces of the client tests: the host with the plug-in (for the
// session store), a scripted SOAP and file server over the recorder, and
// the client pointed at it.
#pragma once
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "HttpRecorder.h"
#include "PMString.h"

class TQuorvane;

// The service namespace the tests expect on the wire.
extern const std::string kServiceNs;
// The endpoint path below the server URL.
extern const std::string kEndpointPath;

// Whether the host with the plug-in could be started for this test binary
// (on the first call; it runs until the tests end).
bool ClientHostStarted();
std::string ClientHostError();

// The operation named by a request's SOAPAction header ("" for none).
std::string OperationOf(const RecordedRequest& request);

// A SOAP service and file server on the recorder. Every POST is answered
// with the response element of the operation its action names (empty unless
// scripted); every GET with the file scripted for its path, else 404.
class FakeServer {
public:
    FakeServer();
    FakeServer(const std::string& certFile, const std::string& keyFile);

    HttpRecorder recorder;

    std::string BaseURL() const { return recorder.BaseURL(); }
    // The response element's content for an operation.
    void Reply(const std::string& op, const std::string& innerXml);
    // A response with one result element holding the text (already escaped).
    void Result(const std::string& op, const std::string& text);
    // A SOAP 1.2 fault for the operation.
    void Fault(const std::string& op, const std::string& reason);
    // Extra reply headers (such as Set-Cookie) for the operation.
    void Headers(const std::string& op, std::vector<std::pair<std::string, std::string>> headers);
    // The reply to a GET of the path ("/files/a.xml").
    void File(const std::string& path, const ScriptedReply& reply);
    void File(const std::string& path, const std::string& body);
    std::string FileURL(const std::string& path) const { return BaseURL() + path.substr(1); }

    std::vector<RecordedRequest> Calls(const std::string& op) const;
    std::vector<RecordedRequest> Gets() const;

private:
    void Install();
    mutable std::mutex fMutex;
    std::map<std::string, std::string> fReplies;
    std::map<std::string, std::string> fFaults;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> fHeaders;
    std::map<std::string, ScriptedReply> fFiles;
};

// The client, re-targeted at the server.
TQuorvane* ClientFor(const FakeServer& server, const PMString& user, int language, const std::string& projectFolder,
                     const PMString& serverHost = "server.test");
