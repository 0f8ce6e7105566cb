// RequestFrame: where one HTTP/1.1 request ends among the bytes a
// connection brings, so that the bytes of the requests that follow it
// (sent before its answer, pipelined) wait for their turn rather than
// being read as part of it. The request is its head up to the empty line,
// then a body of its Content-Length, or the chunks of a chunked body up to
// the last one and its trailer, or no body. A head or a chunk line that
// cannot be read is not framed: every byte after it counts as the
// request's, and the runtime judges it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class RequestFrame {
public:
    // How many of the bytes, which follow those taken so far, belong to the
    // request; the rest belong to the requests after it.
    size_t Take(const char* bytes, size_t count);
    // Whether the request has arrived whole.
    bool IsComplete() const { return fState == kComplete; }
    // Whether its end cannot be found (every byte after counts as its).
    bool IsUnframed() const { return fState == kUnframed; }
    // For the next request.
    void Reset();
    // The bytes of the line it has begun, which it keeps until the line ends.
    size_t LineBytes() const { return fLine.size(); }

private:
    enum State { kHead, kBody, kChunkSize, kChunkData, kChunkDataEnd, kTrailer, kComplete, kUnframed };
    // A line of the head, of a chunk's size or of the trailer has ended.
    void EndLine();
    void EndHeadLine(const std::string& line);
    void EndHead();

    State fState = kHead;
    std::string fLine;          // the line so far, without its line end
    size_t fHeadBytes = 0;      // of the head so far
    bool fRequestLine = false;  // the head's first line has come
    bool fChunked = false;
    bool fLengthGiven = false;
    uint64_t fLength = 0;
    uint64_t fLeft = 0;  // bytes left of the body or the chunk
};

// Whether the bytes begin with a whole request, or with one whose end
// cannot be found (the runtime judges what it can read of it).
bool BeginsWithWholeRequest(const std::string& bytes);
