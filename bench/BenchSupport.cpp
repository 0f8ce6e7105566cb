#include "BenchSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

bool BareExchange(int port, const std::string& bytes) {
    std::string answer;
    return BareExchange(port, bytes, &answer);
}

bool BareExchange(int port, const std::string& bytes, std::string* answer) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
              send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    answer->clear();
    char buf[16384];
    for (ssize_t n; ok && (n = recv(fd, buf, sizeof buf, 0)) > 0;) answer->append(buf, static_cast<size_t>(n));
    close(fd);
    return ok && !answer->empty();
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs)
        if (run.run_type == Run::RT_Iteration && run.iterations > 0)
            fTimes[run.run_name.function_name] = run.real_accumulated_time / static_cast<double>(run.iterations);
    ConsoleReporter::ReportRuns(runs);
}

double RatioReporter::Ratio(const char* a, const char* b) const {
    auto x = fTimes.find(a), y = fTimes.find(b);
    return x != fTimes.end() && y != fTimes.end() && y->second > 0 ? x->second / y->second : -1.0;
}

double RatioReporter::PerSecond(const char* a) const {
    auto x = fTimes.find(a);
    return x != fTimes.end() && x->second > 0 ? 1.0 / x->second : -1.0;
}
