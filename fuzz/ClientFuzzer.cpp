// The server client on raw HTTP answers: a loopback server answers every
// call and every download with the input's bytes. Rules: a call that failed
// gives the wrapper's failure value; a download that failed leaves nothing.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "FuzzSupport.h"
#include "MTConnectionSettings.h"
#include "MTTransfer.h"
#include "TQuorvane.h"

using namespace ZXFuzz;

namespace {

// Guards gAnswer, which the fuzzing thread replaces for each input while the detached server
// thread copies it out.
std::mutex gMutex;
std::string gAnswer;
// Set once during initialization, before the first input runs; both the client's base address and
// the download address are built from it.
int gPort = 0;

// Reads the request (its head and the body its length announces), so the
// client is not cut off while sending, then writes the answer and closes.
void Answer(int fd) {
    std::string request;
    char buffer[8192];
    size_t headEnd = std::string::npos, wanted = 0;
    while (true) {
        pollfd p = {fd, POLLIN, 0};
        // Two seconds without data, or an error, end the reading but not the exchange: the answer
        // is still sent. A stalled client therefore cannot hold the only server thread for good.
        if (::poll(&p, 1, 2000) <= 0) break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<size_t>(n));
        if (headEnd == std::string::npos) {
            headEnd = request.find("\r\n\r\n");
            if (headEnd == std::string::npos) continue;
            const size_t length = request.find("Content-Length:");
            // The offset 15 skips "Content-Length:" itself; std::stoul then passes over the
            // leading space and stops at the line's end. A request without that header has no body
            // to wait for.
            wanted = length == std::string::npos ? 0 : std::stoul(request.substr(length + 15, 20));
        }
        // The 4 is the blank line's "\r\n\r\n". With headEnd at 100 and a length of 12, the
        // request is complete at 116 bytes.
        if (request.size() >= headEnd + 4 + wanted) break;
    }
    std::string answer;
    {
        // The answer is copied so that the lock is not held while sending; a slow reader would
        // otherwise block the next input from setting gAnswer.
        std::lock_guard<std::mutex> lock(gMutex);
        answer = gAnswer;
    }
    for (size_t done = 0; done < answer.size();) {
        // One send may take only part of the answer, hence the loop. MSG_NOSIGNAL makes a
        // connection the client has already closed an error return instead of a SIGPIPE that would
        // end the fuzzer.
        const ssize_t n = ::send(fd, answer.data() + done, answer.size() - done, MSG_NOSIGNAL);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

// Answers one connection at a time, while others wait in the listen queue. It never returns, so
// its thread is detached rather than joined.
void Serve(int listener) {
    while (true) {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd >= 0) Answer(fd);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in address is still zero here, so bind picks a free one and parallel fuzzers do not
    // collide. getsockname has to come after bind to learn which port that was.
    Check(listener >= 0 && ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              ::listen(listener, 16) == 0 &&
              ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0,
          "a loopback server can listen");
    gPort = ntohs(address.sin_port);
    std::thread(&Serve, listener).detach();
    MTConnectionSettings::SetConnectTimeoutMs(2000);
    MTConnectionSettings::SetReceiveTimeoutMs(2000);
    // Both limits are 1,048,576 bytes.
    MTConnectionSettings::SetMaxAnswerBytes(int64(1) << 20);
    MTConnectionSettings::SetMaxDownloadBytes(int64(1) << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::lock_guard<std::mutex> lock(gMutex);
        // Assigning with an explicit size keeps NUL bytes in the input.
        gAnswer.assign(reinterpret_cast<const char*>(data), size);
    }
    TQuorvane* client = TQuorvane::GetInstance("fuzz", 0, PMString("http://127.0.0.1:" + std::to_string(gPort) + "/"),
                                               PMString(ScratchFolder()), PMString("fuzz.test"));
    // Looks at the latest call only, so each check has to follow its own call before the next one
    // is made.
    auto failed = [&] { return client->GetLastCallOutcome() != TQuorvane::kCallAnswered; };

    const bool16 content = client->CheckIfContentItem("item");
    if (failed()) Check(content == kFalse, "a failed CheckIfContentItem gives false");
    const PMString languages = client->GetLanguagesAsString();
    if (failed()) Check(languages.IsEmpty(), "a failed GetLanguagesAsString gives \"\"");
    const int32 language = client->GetUserDefaultLanguage();
    if (failed()) Check(language == -1, "a failed GetUserDefaultLanguage gives -1");
    const int32 links = client->GetNumberOfLinksForItem("item");
    if (failed()) Check(links == 0, "a failed GetNumberOfLinksForItem gives 0");
    const int32 set = client->SetDataFieldValue("item", "field", "value");
    if (failed()) Check(set == -1, "a failed SetDataFieldValue gives -1");

    const std::string folder = ScratchFolder() + "/downloads";
    std::error_code ec;
    // Emptied for each input; a file left by an earlier successful download would otherwise break
    // the rule for a failed one.
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directory(folder, ec);
    MTTransfer transfer;
    const bool16 downloaded = transfer.Download(PMString("http://127.0.0.1:" + std::to_string(gPort) + "/files/a.jpg"),
                                                PMString(folder + "/a.jpg"));
    if (!downloaded)
        Check(std::filesystem::is_empty(folder, ec), "a failed download leaves nothing");
    else
        Check(Exists(folder + "/a.jpg"), "a download that succeeded leaves its file");
    return 0;
}
