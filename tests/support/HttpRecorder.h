// A small loopback HTTP/1.1 server for the client's tests. It records every
// request exactly as it arrived (request line, headers in order, body) and
// answers each with a reply that the test scripts. It knows nothing of the
// service binding: the tests check the raw bytes the client sends.
//
// One request per connection; every reply closes the connection. Replies
// can also be cut off mid-body or withheld until the client gives up.
// Optionally speaks TLS with a certificate the test supplies.
#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct RecordedRequest {
    std::string method;
    std::string target;   // path and query as sent
    std::string version;  // "HTTP/1.1"
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;      // decoded when the request was chunked
    bool chunked = false;  // Transfer-Encoding: chunked was used

    // The first header of that name (case-insensitive), "" when absent.
    std::string Header(const std::string& name) const;
    int HeaderCount(const std::string& name) const;
};

struct ScriptedReply {
    enum Mode {
        kComplete,  // status, headers, Content-Length and the whole body
        kCutOff,    // announces the whole body, sends cutAfter bytes, closes
        kSilent,    // reads the request and never answers
        kTrickle,   // the whole body in pieces of `piece` bytes, pauseMs apart
        kEndless    // no length: the body, then its last `piece` bytes over and
                    // over until the client hangs up
    };
    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    Mode mode = kComplete;
    size_t cutAfter = 0;
    size_t piece = 1;
    int pauseMs = 0;

    static ScriptedReply Ok(const std::string& body, const std::string& contentType);
    // A SOAP reply: the body element's XML inside an envelope (SOAP 1.2 by
    // default, 1.1 when soap11) with the given service namespace on "ns1".
    static ScriptedReply Soap(const std::string& bodyXml, const std::string& serviceNamespace, bool soap11 = false);
    static ScriptedReply Status(int status, const std::string& reason, const std::string& body = "");
};

class HttpRecorder {
public:
    using Handler = std::function<ScriptedReply(const RecordedRequest&)>;

    // Plain HTTP on 127.0.0.1. With a certificate and key (PEM files) it
    // speaks TLS instead.
    HttpRecorder();
    HttpRecorder(const std::string& certFile, const std::string& keyFile);
    ~HttpRecorder();
    HttpRecorder(const HttpRecorder&) = delete;
    HttpRecorder& operator=(const HttpRecorder&) = delete;

    bool Running() const { return fListen >= 0; }
    int Port() const { return fPort; }
    // "http://127.0.0.1:<port>/", or "https://localhost:<port>/" with TLS
    // (the certificate names localhost).
    std::string BaseURL() const;

    void SetHandler(Handler handler);
    // Replies 404 to everything the handler does not take; the default
    // handler answers every request with an empty 200.
    std::vector<RecordedRequest> Requests() const;
    size_t RequestCount() const;
    void ClearRequests();
    // Connections accepted, whether or not a request followed.
    int Connections() const { return fConnections.load(); }

private:
    void Start();
    void Serve();
    void HandleConnection(int fd);

    int fListen = -1;
    int fPort = 0;
    int fWake[2] = {-1, -1};
    void* fTls = nullptr;  // SSL_CTX*
    std::thread fThread;
    mutable std::mutex fMutex;
    Handler fHandler;
    std::vector<RecordedRequest> fRequests;
    std::atomic<int> fConnections{0};
    std::atomic<bool> fStop{false};
};
