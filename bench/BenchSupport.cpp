/*
 * Exchanges raw bytes with a server on the loopback address and turns benchmark timings into
 * ratios and rates. Each BareExchange opens a connection of its own, sends the prepared request
 * unchanged, reads one answer and closes the socket. RatioReporter gathers seconds per iteration
 * as runs are reported, so Ratio and PerSecond have values only after that.
 */
#include "BenchSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

int ConnectLoopback(int port, int receiveBytes) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    // Set before connect, because TCP settles its window scaling during the handshake; 0 or less
    // keeps the system's default.
    if (receiveBytes > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBytes, sizeof receiveBytes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
    close(fd);
    return -1;
}

bool BareExchange(int port, const std::string& bytes) {
    std::string answer;
    return BareExchange(port, bytes, &answer);
}

namespace {

// The length of the answer's body from its headers; -1 when they give none.
long long BodyLength(const std::string& headers) {
    std::string lower = headers;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The leading line break ties the match to the start of a header line. The pattern is 17
    // characters long, so "Content-Length: 42" is read from " 42" and gives 42.
    const size_t at = lower.find("\r\ncontent-length:");
    return at == std::string::npos ? -1 : std::atoll(lower.c_str() + at + 17);
}

// Sends the request and reads one answer: its headers, then as many bytes
// as they give (all until the server closes when they give no length).
bool ExchangeOn(int fd, const std::string& bytes, std::string* answer) {
    answer->clear();
    // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE; a partial send
    // counts as failure.
    if (send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) return false;
    char buf[16384];
    long long length = -1;
    size_t bodyAt = std::string::npos;
    for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) {
        answer->append(buf, static_cast<size_t>(n));
        // The whole answer is searched, since the blank line may be split between two reads.
        if (bodyAt == std::string::npos && (bodyAt = answer->find("\r\n\r\n")) != std::string::npos) {
            bodyAt += 4;
            length = BodyLength(answer->substr(0, bodyAt));
        }
        // Headers of 100 bytes and a length of 50 end the loop at 150 bytes; waiting for a close
        // could block on a connection kept open.
        if (bodyAt != std::string::npos && length >= 0 &&
            answer->size() >= bodyAt + static_cast<unsigned long long>(length))
            break;
    }
    return !answer->empty();
}

}  // namespace

bool BareExchange(int port, const std::string& bytes, std::string* answer) {
    const int fd = ConnectLoopback(port);
    if (fd < 0) return false;
    const bool ok = ExchangeOn(fd, bytes, answer);
    close(fd);
    return ok;
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    // Aggregates such as means are skipped. The time is a total, so 2 s over 1000 iterations
    // stores 0.002; a later run of the same function name replaces the earlier.
    for (const Run& run : runs)
        if (run.run_type == Run::RT_Iteration && run.iterations > 0)
            fTimes[run.run_name.function_name] = run.real_accumulated_time / static_cast<double>(run.iterations);
    ConsoleReporter::ReportRuns(runs);
}

double RatioReporter::Ratio(const char* a, const char* b) const {
    auto x = fTimes.find(a), y = fTimes.find(b);
    // Times of 0.006 and 0.002 give 3; -1 marks a missing name or a zero divisor.
    return x != fTimes.end() && y != fTimes.end() && y->second > 0 ? x->second / y->second : -1.0;
}

double RatioReporter::PerSecond(const char* a) const {
    auto x = fTimes.find(a);
    return x != fTimes.end() && x->second > 0 ? 1.0 / x->second : -1.0;
}
