/*
 * Runs a small HTTP or HTTPS server on the loopback interface that records requests and answers
 * with scripted replies. The constructor opens the socket and starts one thread, which takes
 * connections one after another; each carries a single request that is read, stored, passed to the
 * handler and answered in the reply's mode. The test's thread shares the handler and the request
 * list with it under fMutex. The destructor sets fStop and writes to the wake pipe, which ends the
 * polls, and then joins the thread.
 */
#include "HttpRecorder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Text of blanks alone gives "". For " text/xml " b is 1 and e is 8, so eight characters are kept.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    size_t e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// One accepted connection, plain or TLS. Every wait also watches the
// recorder's wake pipe, so stopping the recorder never hangs on a client.
class Conn {
public:
    // The descriptors and the SSL object are borrowed; HandleConnection and its caller release
    // them.
    Conn(int fd, int wake, SSL* ssl) : fFd(fd), fWake(wake), fSsl(ssl) {}

    // Waits until the socket is readable; false when the recorder stops.
    bool WaitReadable() {
        // Bytes that OpenSSL has already decrypted no longer show on the socket, so poll alone
        // could wait for data that is at hand.
        if (fSsl && SSL_pending(fSsl) > 0) return true;
        pollfd p[2] = {{fFd, POLLIN, 0}, {fWake, POLLIN, 0}};
        for (;;) {
            // Ten seconds without any event also count as the end, for each wait anew.
            int n = poll(p, 2, 10000);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            if (p[1].revents) return false;
            return true;
        }
    }

    // Some bytes, 0 at the end of the stream or on an error.
    size_t Read(char* buf, size_t len) {
        if (!WaitReadable()) return 0;
        if (fSsl) {
            int n = SSL_read(fSsl, buf, static_cast<int>(len));
            return n > 0 ? static_cast<size_t>(n) : 0;
        }
        ssize_t n = recv(fFd, buf, len, 0);
        return n > 0 ? static_cast<size_t>(n) : 0;
    }

    // Loops because send may take only part of the data. MSG_NOSIGNAL turns a hang-up into an
    // error return; SSL_write has no such flag, hence the signal mask in Serve.
    bool Write(const std::string& data) {
        size_t done = 0;
        while (done < data.size()) {
            if (fSsl) {
                int n = SSL_write(fSsl, data.data() + done, static_cast<int>(data.size() - done));
                if (n <= 0) return false;
                done += static_cast<size_t>(n);
            } else {
                ssize_t n = send(fFd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
                if (n <= 0) return false;
                done += static_cast<size_t>(n);
            }
        }
        return true;
    }

    // Waits for the client to close its side (or the recorder to stop).
    void WaitForClose() {
        char buf[256];
        while (Read(buf, sizeof buf) > 0) {}
    }

private:
    int fFd;
    int fWake;
    SSL* fSsl;
};

// False means that the request was malformed or ended early; HandleConnection then neither records
// nor answers it.
bool ReadRequest(Conn& conn, RecordedRequest& req) {
    std::string data;
    char buf[16384];
    size_t headerEnd;
    // The search covers all the data so far, so a blank line split between two reads is still
    // found.
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
        size_t n = conn.Read(buf, sizeof buf);
        if (n == 0) return false;
        data.append(buf, n);
    }
    std::string head = data.substr(0, headerEnd);
    std::string rest = data.substr(headerEnd + 4);

    size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    // The target lies between the first and the last space: in "GET /a HTTP/1.1" these are at 3
    // and 6, which leaves "/a". A line with a single space is rejected.
    size_t s1 = requestLine.find(' ');
    size_t s2 = requestLine.rfind(' ');
    if (s1 == std::string::npos || s2 == s1) return false;
    req.method = requestLine.substr(0, s1);
    req.target = requestLine.substr(s1 + 1, s2 - s1 - 1);
    req.version = requestLine.substr(s2 + 1);
    size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
        size_t e = head.find("\r\n", pos);
        if (e == std::string::npos) e = head.size();
        std::string line = head.substr(pos, e - pos);
        size_t colon = line.find(':');
        // Only the first colon splits, so a port in a Host value survives. Repeated headers stay
        // separate entries, which HeaderCount relies on.
        if (colon != std::string::npos) req.headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
        pos = e + 2;
    }

    auto more = [&]() {
        size_t n = conn.Read(buf, sizeof buf);
        if (n == 0) return false;
        rest.append(buf, n);
        return true;
    };
    if (Lower(req.Header("Transfer-Encoding")).find("chunked") != std::string::npos) {
        req.chunked = true;
        size_t at = 0;
        // For "5\r\nhello\r\n0\r\n\r\n" the size 5 is read at 0, the data starts at 3 and the next
        // size line at 10; there the size 0 ends the body.
        for (;;) {
            size_t e;
            while ((e = rest.find("\r\n", at)) == std::string::npos)
                if (!more()) return false;
            size_t size = std::strtoul(rest.substr(at, e - at).c_str(), nullptr, 16);
            at = e + 2;
            // The two extra bytes are the line end after the data, or the blank line after the
            // last chunk.
            while (rest.size() < at + size + 2)
                if (!more()) return false;
            if (size == 0) break;
            req.body.append(rest, at, size);
            at += size + 2;
        }
        return true;
    }
    // A missing header gives "" and so a length of 0: the request is complete without a body.
    size_t length = std::strtoul(req.Header("Content-Length").c_str(), nullptr, 10);
    while (rest.size() < length)
        if (!more()) return false;
    req.body = rest.substr(0, length);
    return true;
}

// Without a length when contentLength is npos.
std::string ReplyHead(const ScriptedReply& r, size_t contentLength) {
    std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + r.reason + "\r\n";
    // A Content-Length among the scripted headers takes precedence, so a reply can announce a
    // length other than its body's.
    bool hasLength = contentLength == std::string::npos;
    for (const auto& h : r.headers) {
        out += h.first + ": " + h.second + "\r\n";
        if (Lower(h.first) == "content-length") hasLength = true;
    }
    if (!hasLength) out += "Content-Length: " + std::to_string(contentLength) + "\r\n";
    out += "Connection: close\r\n\r\n";
    return out;
}

}  // namespace

// The first match wins, whatever its case. An absent header and an empty one both give "";
// HeaderCount tells them apart.
std::string RecordedRequest::Header(const std::string& name) const {
    std::string key = Lower(name);
    for (const auto& h : headers)
        if (Lower(h.first) == key) return h.second;
    return std::string();
}

int RecordedRequest::HeaderCount(const std::string& name) const {
    std::string key = Lower(name);
    return static_cast<int>(
        std::count_if(headers.begin(), headers.end(), [&](const auto& h) { return Lower(h.first) == key; }));
}

ScriptedReply ScriptedReply::Ok(const std::string& body, const std::string& contentType) {
    ScriptedReply r;
    r.body = body;
    r.headers.emplace_back("Content-Type", contentType);
    return r;
}

// The body is inserted as it stands, so it must be well-formed XML; it may use the prefix ns1 for
// the service namespace. The envelope namespace and the content type must change together, as each
// SOAP version has its own pair.
ScriptedReply ScriptedReply::Soap(const std::string& bodyXml, const std::string& serviceNamespace, bool soap11) {
    const char* env = soap11 ? "http://schemas.xmlsoap.org/soap/envelope/" : "http://www.w3.org/2003/05/soap-envelope";
    std::string xml = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + "<soap:Envelope xmlns:soap=\"" + env +
                      "\" xmlns:ns1=\"" + serviceNamespace + "\"><soap:Body>" + bodyXml +
                      "</soap:Body></soap:Envelope>";
    return Ok(xml, soap11 ? "text/xml; charset=utf-8" : "application/soap+xml; charset=utf-8");
}

ScriptedReply ScriptedReply::Status(int status, const std::string& reason, const std::string& body) {
    ScriptedReply r;
    r.status = status;
    r.reason = reason;
    r.body = body;
    r.headers.emplace_back("Content-Type", "text/html");
    return r;
}

HttpRecorder::HttpRecorder() { Start(); }

HttpRecorder::HttpRecorder(const std::string& certFile, const std::string& keyFile) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (ctx && SSL_CTX_use_certificate_file(ctx, certFile.c_str(), SSL_FILETYPE_PEM) == 1 &&
        SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) == 1) {
        // Set before Start, because the new thread reads it for each connection. If the
        // certificate or key does not load, no server is started.
        fTls = ctx;
        Start();
    } else if (ctx) {
        SSL_CTX_free(ctx);
    }
}

HttpRecorder::~HttpRecorder() {
    fStop = true;
    if (fWake[1] >= 0) {
        // This byte is never read out, so the pipe stays readable and ends every later poll too,
        // not just the current one.
        char c = 1;
        (void)!write(fWake[1], &c, 1);
    }
    // The descriptors are closed only after the join, as the thread uses them until it ends.
    if (fThread.joinable()) fThread.join();
    if (fListen >= 0) close(fListen);
    if (fWake[0] >= 0) close(fWake[0]);
    if (fWake[1] >= 0) close(fWake[1]);
    if (fTls) SSL_CTX_free(static_cast<SSL_CTX*>(fTls));
}

void HttpRecorder::Start() {
    fHandler = [](const RecordedRequest&) { return ScriptedReply::Ok("", "text/plain"); };
    if (pipe(fWake) != 0) return;
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname below finds out which.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(fd);
        return;
    }
    fListen = fd;
    fPort = ntohs(addr.sin_port);
    // Comes last, since Serve needs the listening socket. Clients may connect even before the
    // thread runs, as the system queues them from listen on.
    fThread = std::thread([this] { Serve(); });
}

std::string HttpRecorder::BaseURL() const {
    return (fTls ? "https://localhost:" : "http://127.0.0.1:") + std::to_string(fPort) + "/";
}

void HttpRecorder::SetHandler(Handler handler) {
    std::lock_guard<std::mutex> lock(fMutex);
    fHandler = std::move(handler);
}

// Returns a copy, so a test can go through it while the thread adds more.
std::vector<RecordedRequest> HttpRecorder::Requests() const {
    std::lock_guard<std::mutex> lock(fMutex);
    return fRequests;
}

size_t HttpRecorder::RequestCount() const {
    std::lock_guard<std::mutex> lock(fMutex);
    return fRequests.size();
}

void HttpRecorder::ClearRequests() {
    std::lock_guard<std::mutex> lock(fMutex);
    fRequests.clear();
}

void HttpRecorder::Serve() {
    // A client that hangs up must not kill the test with SIGPIPE when TLS
    // writes to its socket; the signal is blocked in this thread only, so
    // the client's own handling is still put to the test.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    while (!fStop) {
        pollfd p[2] = {{fListen, POLLIN, 0}, {fWake[0], POLLIN, 0}};
        int n = poll(p, 2, -1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || p[1].revents) break;
        int fd = accept(fListen, nullptr, nullptr);
        if (fd < 0) continue;
        // Counts failed handshakes and incomplete requests too, so it can exceed the number of
        // recorded requests.
        ++fConnections;
        // Runs in this same thread: a slow or silent reply holds up the connections queued behind
        // it.
        HandleConnection(fd);
        close(fd);
    }
}

void HttpRecorder::HandleConnection(int fd) {
    SSL* ssl = nullptr;
    if (fTls) {
        ssl = SSL_new(static_cast<SSL_CTX*>(fTls));
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) != 1) {
            // Errors left in this thread's queue could be mistaken for those of a later
            // connection.
            ERR_clear_error();
            SSL_free(ssl);
            return;
        }
    }
    Conn conn(fd, fWake[0], ssl);
    RecordedRequest req;
    if (ReadRequest(conn, req)) {
        Handler handler;
        {
            std::lock_guard<std::mutex> lock(fMutex);
            // Stored before the handler runs, so whoever has the reply also finds the request in
            // the list.
            fRequests.push_back(req);
            handler = fHandler;
        }
        // Called without the lock, so a handler may itself call Requests or SetHandler without a
        // deadlock.
        ScriptedReply reply = handler(req);
        switch (reply.mode) {
            case ScriptedReply::kComplete:
                conn.Write(ReplyHead(reply, reply.body.size()) + reply.body);
                break;
            case ScriptedReply::kCutOff:
                // The head announces the full length: with a body of 100 bytes and cutAfter 40,
                // the client misses 60 when the connection closes.
                conn.Write(ReplyHead(reply, reply.body.size()) + reply.body.substr(0, reply.cutAfter));
                break;
            case ScriptedReply::kSilent:
                conn.WaitForClose();
                break;
            case ScriptedReply::kTrickle: {
                bool open = conn.Write(ReplyHead(reply, reply.body.size()));
                // At least 1, or the loop would never advance. A body of 10 bytes in pieces of 4
                // goes out as 4, 4 and 2, with two pauses.
                const size_t piece = std::max<size_t>(1, reply.piece);
                for (size_t at = 0; open && at < reply.body.size() && !fStop; at += piece) {
                    if (at > 0) std::this_thread::sleep_for(std::chrono::milliseconds(reply.pauseMs));
                    open = conn.Write(reply.body.substr(at, piece));
                }
                break;
            }
            case ScriptedReply::kEndless: {
                // The last piece of the body is what gets repeated: "abcdef" with a piece of 2
                // gives "ef". The min keeps the start from going below zero.
                const std::string tail =
                    reply.body.substr(reply.body.size() - std::min(reply.piece, reply.body.size()));
                // An empty tail sends nothing, since writing it always succeeds and would spin
                // until the recorder stops. No length is announced, so the client cannot tell
                // where the body ends.
                if (!tail.empty() && conn.Write(ReplyHead(reply, std::string::npos) + reply.body))
                    while (!fStop && conn.Write(tail)) {}
                break;
            }
        }
    }
    if (ssl) {
        // Sends the TLS closing notice, which must go out before the socket is shut down below.
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    shutdown(fd, SHUT_RDWR);
}
