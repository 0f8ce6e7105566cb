// Files a reader must refuse without reading them or waiting on them: a
// folder, a FIFO without a writer, a link to /dev/zero, a regular file
// above a size bound (sparse: no bytes written).
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <string>

// One such file, by its case.
struct UnreadableCase {
    const char* label;
    const char* kind;  // folder, fifo, zero, missing (nothing), large
    const char* why;   // how the reader says why it refuses it
};

// Makes the file of the kind at `path` ("large": `largeBytes` long); false
// when it cannot be made.
bool MakeUnreadableFile(const std::string& path, const std::string& kind, int64_t largeBytes);

// Opens the FIFO at `path` for writing and closes it again, so that a
// reader waiting on it ends.
void ReleaseFifoReaders(const std::string& path);

// Runs `read`, which must not wait on the file at `path`: when it has not
// ended after 20 s the test fails, and a writer comes and goes so that a
// reader waiting on a FIFO there ends. What `read` gives.
template <class Read>
auto ReadWithoutWaiting(const std::string& path, Read read) {
    auto done = std::async(std::launch::async, read);
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the reader waits on " << path;
        ReleaseFifoReaders(path);
    }
    return done.get();
}
