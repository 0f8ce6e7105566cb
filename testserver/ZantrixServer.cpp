#include "ZantrixServer.h"

#include <arpa/inet.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "FixtureFiles.h"
#include "RequestLog.h"
#include "ServiceConnection.h"
#include "soapH.h"

const char* const ZantrixServer::kSessionCookie = "ZXSESSION";

namespace {

std::string RandomToken() {
    unsigned char bytes[16] = {};
    std::ifstream random("/dev/urandom", std::ios::binary);
    random.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

// The client's address of a connection, as text ("127.0.0.2").
std::string PeerAddress(int socket) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    char text[INET6_ADDRSTRLEN] = "";
    if (getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return std::string();
    if (peer.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&peer)->sin_addr, text, sizeof text);
    else if (peer.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&peer)->sin6_addr, text, sizeof text);
    return text;
}

}  // namespace

ZantrixServer::ZantrixServer() = default;

ZantrixServer::~ZantrixServer() { Stop(); }

bool ZantrixServer::Start(const ZantrixServerOptions& options, std::string* error) {
    auto fail = [&](const std::string& message) {
        if (error) *error = message;
        ReleaseMaster();
        return false;
    };
    if (fRunning) return fail("already running");
    fOptions = options;
    fStore = ServerStore();
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fSessions.clear();
        fScripts.clear();
        fLog = RequestLogWindow(fOptions.logWindowBytes);
        fRaw = RequestLogWindow(fOptions.logWindowBytes);
        fSlowByAddress.clear();
        fWaiting.clear();
        fAccepted = 0;
    }
    if (fOptions.maxConnections < 1) fOptions.maxConnections = 1;
    if (fOptions.maxWaitingConnections < 1) fOptions.maxWaitingConnections = 1;
    if (fOptions.maxSlowConnectionsPerAddress < 1) fOptions.maxSlowConnectionsPerAddress = 1;
    if (fOptions.slowAfterMs < 1) fOptions.slowAfterMs = 1;
    if (fOptions.ioTimeoutSeconds < 1) fOptions.ioTimeoutSeconds = 1;
    std::string storeError;
    if (!fStore.Load(fOptions.fixture, &storeError)) return fail(storeError);
    fStore.SetSaveToDisk(fOptions.saveToDisk);

    fMaster = soap_new();
    soap_set_namespaces(fMaster, namespaces);
    fMaster->bind_flags = SO_REUSEADDR;
    fMaster->accept_timeout = -100000;  // the accept loop looks for Stop every 0.1 s
    const bool tls = !fOptions.certFile.empty() || !fOptions.keyFile.empty();
    if (tls) {
        if (fOptions.certFile.empty() || fOptions.keyFile.empty())
            return fail("HTTPS needs both a certificate and a key");
        soap_ssl_init();
        if (soap_ssl_server_context(fMaster, SOAP_SSL_NO_AUTHENTICATION, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, "zantrix-server") != SOAP_OK ||
            !fMaster->ctx || SSL_CTX_use_certificate_chain_file(fMaster->ctx, fOptions.certFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(fMaster->ctx, fOptions.keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_check_private_key(fMaster->ctx) != 1)
            return fail("cannot use the certificate " + fOptions.certFile + " with the key " + fOptions.keyFile);
    }
    if (!soap_valid_socket(soap_bind(fMaster, fOptions.host.c_str(), fOptions.port, 64)))
        return fail("cannot listen on " + fOptions.host + ":" + std::to_string(fOptions.port));
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    getsockname(fMaster->master, reinterpret_cast<sockaddr*>(&address), &length);
    // Each connection's context is a copy of the listening one, made from
    // this copy of it (the listening one is the accepting thread's).
    fTemplate = soap_copy(fMaster);
    if (!fTemplate) return fail("cannot make a context for the connections");
    fPort = address.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port)
                                          : ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    fStopping = false;
    fRunning = true;
    fThread = std::thread([this] { Serve(); });
    return true;
}

void ZantrixServer::Stop() {
    if (!fRunning.exchange(false)) return;
    fStopping = true;
    if (fThread.joinable()) fThread.join();
    {
        // Connections still waiting for a client's bytes end now, and those
        // waiting for a place go unserved.
        std::unique_lock<std::mutex> lock(fMutex);
        for (int socket : fSockets) ::shutdown(socket, SHUT_RDWR);
        for (const Accepted& waiting : fWaiting) ::close(waiting.socket);
        fWaiting.clear();
        fIdle.wait(lock, [this] { return fActive.load() == 0; });
    }
    ReleaseMaster();
}

void ZantrixServer::ReleaseMaster() {
    if (fTemplate) {
        soap_free(fTemplate);
        fTemplate = nullptr;
    }
    if (!fMaster) return;
    soap_destroy(fMaster);
    soap_end(fMaster);
    soap_free(fMaster);
    fMaster = nullptr;
}

void ZantrixServer::Serve() {
    while (!fStopping) {
        {
            // Beyond the waiting bound the system's listen queue holds the
            // further clients until a place frees.
            std::unique_lock<std::mutex> lock(fMutex);
            if (fWaiting.size() >= static_cast<size_t>(fOptions.maxWaitingConnections)) {
                fIdle.wait_for(lock, std::chrono::milliseconds(100));
                continue;
            }
        }
        if (!soap_valid_socket(soap_accept(fMaster))) continue;  // time-out: look for Stop
        Accepted connection;
        connection.socket = fMaster->socket;
        connection.address = PeerAddress(connection.socket);
        fMaster->socket = SOAP_INVALID_SOCKET;  // the connection owns it now
        std::lock_guard<std::mutex> lock(fMutex);
        connection.number = ++fAccepted;
        fWaiting.push_back(std::move(connection));
        StartWorkers();
    }
}

void ZantrixServer::StartWorkers() {
    while (!fWaiting.empty() && fActive.load() < fOptions.maxConnections) {
        Accepted next = std::move(fWaiting.front());
        fWaiting.pop_front();
        fSockets.insert(next.socket);
        ++fActive;
        std::thread([this, next] { RunWorker(next); }).detach();
    }
}

void ZantrixServer::RunWorker(Accepted connection) {
    // A client that hangs up before its answer is written must not end the
    // process that runs the server (tests run it in their own): the write
    // fails instead, and SIGPIPE stays blocked in this thread until it ends.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    for (;;) {
        ServiceConnection* served = nullptr;
        {
            std::lock_guard<std::mutex> lock(fTemplateMutex);
            served = new ServiceConnection(*fTemplate, *this, connection.number, connection.address);
        }
        served->socket = connection.socket;
        served->ServeOne();
        delete served;
        std::lock_guard<std::mutex> lock(fMutex);
        fSockets.erase(connection.socket);
        if (fStopping || fWaiting.empty()) {
            --fActive;
            fIdle.notify_all();
            return;
        }
        connection = std::move(fWaiting.front());
        fWaiting.pop_front();
        fSockets.insert(connection.socket);
        fIdle.notify_all();
    }
}

bool ZantrixServer::TakeSlowPlace(const std::string& address) {
    std::lock_guard<std::mutex> lock(fMutex);
    int& slow = fSlowByAddress[address];
    if (slow >= fOptions.maxSlowConnectionsPerAddress) return false;
    ++slow;
    return true;
}

void ZantrixServer::ReleaseSlowPlace(const std::string& address) {
    std::lock_guard<std::mutex> lock(fMutex);
    auto it = fSlowByAddress.find(address);
    if (it != fSlowByAddress.end() && --it->second <= 0) fSlowByAddress.erase(it);
}

bool ZantrixServer::HasWaitingConnections() const {
    std::lock_guard<std::mutex> lock(fMutex);
    return !fWaiting.empty();
}

std::string ZantrixServer::BaseURL() const {
    const bool tls = !fOptions.certFile.empty();
    std::string host = fOptions.host;
    if (host == "0.0.0.0" || host.empty()) host = "127.0.0.1";
    if (tls && host == "127.0.0.1") host = "localhost";
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    return std::string(tls ? "https://" : "http://") + host + ":" + std::to_string(fPort) + "/";
}

std::string ZantrixServer::FileURL(const std::string& file) const { return BaseURL() + kPrintCacheHandler + file; }

void ZantrixServer::Script(const std::string& operation, const ScriptedAnswer& answer) {
    std::lock_guard<std::mutex> lock(fMutex);
    fScripts[operation].push_back(answer);
}

void ZantrixServer::ClearScripts() {
    std::lock_guard<std::mutex> lock(fMutex);
    fScripts.clear();
}

bool ZantrixServer::LoadScripts(const std::string& jsonText, std::string* error) {
    const nlohmann::json j = nlohmann::json::parse(jsonText, nullptr, false);
    auto fail = [&](const std::string& message) {
        if (error) *error = message;
        return false;
    };
    if (j.is_discarded() || !j.is_object()) return fail("the scripts are not a JSON object");
    std::vector<std::pair<std::string, ScriptedAnswer>> answers;
    for (const auto& [operation, list] : j.items()) {
        if (!list.is_array()) return fail("the answers of " + operation + " are not a list");
        for (const nlohmann::json& a : list) {
            if (!a.is_object()) return fail("an answer of " + operation + " is not an object");
            if (a.contains("fault") && a["fault"].is_string())
                answers.emplace_back(operation, ScriptedAnswer::Fault(a["fault"].get<std::string>()));
            else if (a.contains("delayMs") && a["delayMs"].is_number_integer())
                answers.emplace_back(operation, ScriptedAnswer::Delay(a["delayMs"].get<int>()));
            else if (a.contains("close") && a["close"] == true)
                answers.emplace_back(operation, ScriptedAnswer::Close());
            else if (a.contains("soap11") && a["soap11"] == true)
                answers.emplace_back(operation, ScriptedAnswer::Soap11());
            else if (a.contains("value") && a["value"].is_string())
                answers.emplace_back(operation, ScriptedAnswer::Value(a["value"].get<std::string>()));
            else if (a.contains("delete") && a["delete"].is_string())
                answers.emplace_back(operation, ScriptedAnswer::Change(ScriptedAnswer::ItemChange::kDelete,
                                                                       a["delete"].get<std::string>()));
            else if (const char* key = a.contains("rename") ? "rename"
                                       : a.contains("move") ? "move"
                                                            : nullptr;
                     key && a[key].is_array() && a[key].size() == 2 && a[key][0].is_string() && a[key][1].is_string())
                answers.emplace_back(
                    operation, ScriptedAnswer::Change(std::string(key) == "rename" ? ScriptedAnswer::ItemChange::kRename
                                                                                   : ScriptedAnswer::ItemChange::kMove,
                                                      a[key][0].get<std::string>(), a[key][1].get<std::string>()));
            else
                return fail("an answer of " + operation +
                            " is none of fault, delayMs, close, value, soap11, rename, move or delete");
        }
    }
    for (const auto& [operation, answer] : answers) Script(operation, answer);
    return true;
}

bool ZantrixServer::NextScript(const std::string& operation, ScriptedAnswer* out) {
    std::lock_guard<std::mutex> lock(fMutex);
    auto it = fScripts.find(operation);
    if (it == fScripts.end() || it->second.empty()) return false;
    *out = it->second.front();
    it->second.pop_front();
    return true;
}

std::vector<std::string> ZantrixServer::Log() const {
    std::lock_guard<std::mutex> lock(fMutex);
    return fLog.GetLines();
}

std::vector<std::string> ZantrixServer::RawRequests() const {
    std::lock_guard<std::mutex> lock(fMutex);
    return fRaw.GetLines();
}

void ZantrixServer::ClearLog() {
    std::lock_guard<std::mutex> lock(fMutex);
    fLog.Clear();
    fRaw.Clear();
}

void ZantrixServer::AddLog(const std::string& line, const std::string& rawRequest) {
    std::lock_guard<std::mutex> lock(fMutex);
    if (fOptions.keepRawRequests) fRaw.Add(rawRequest);
    fLog.Add(line);
    if (!fOptions.logFile.empty()) std::ofstream(fOptions.logFile, std::ios::app) << line << "\n";
}

void ZantrixServer::WithStore(const std::function<void(ServerStore&)>& f) {
    std::lock_guard<std::mutex> lock(fStoreMutex);
    f(fStore);
}

std::string ZantrixServer::OpenSession(const std::string& user) {
    std::lock_guard<std::mutex> lock(fMutex);
    const std::string token = RandomToken();
    fSessions[token] = Session{user};
    return token;
}

bool ZantrixServer::FindSession(const std::string& cookie, Session* out) const {
    std::lock_guard<std::mutex> lock(fMutex);
    auto it = fSessions.find(cookie);
    if (it == fSessions.end()) return false;
    *out = it->second;
    return true;
}

void ZantrixServer::CloseSession(const std::string& cookie) {
    std::lock_guard<std::mutex> lock(fMutex);
    fSessions.erase(cookie);
}
