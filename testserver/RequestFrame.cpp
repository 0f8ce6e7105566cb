/*
 * Finds the end of an HTTP request byte by byte, as a state machine that can be fed in pieces of
 * any size. Take() skips body and chunk data by count and gathers everything else into fLine,
 * which EndLine() reads according to the state. Head lines set the framing fields, and the empty
 * line after them lets EndHead() choose between chunks, a counted body and no body. Once complete,
 * a frame takes nothing more until Reset().
 */
#include "RequestFrame.h"

#include <algorithm>
#include <cctype>

namespace {

// A head, and a line of a chunked body, longer than this is not framed.
constexpr size_t kMaxHeadBytes = 1u << 20;
constexpr size_t kMaxLineBytes = 64u << 10;

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Strips only spaces and tabs; EndLine() has already removed the line end.
std::string Trim(const std::string& text) {
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return std::string();
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

}  // namespace

void RequestFrame::Reset() { *this = RequestFrame(); }

size_t RequestFrame::Take(const char* bytes, size_t count) {
    size_t taken = 0;
    while (taken < count && fState != kComplete) {
        if (fState == kUnframed) return count;
        // Data is skipped by count and never searched for line ends. With fLeft 10 and 4 bytes at
        // hand, 4 are taken and 6 stay due for the next call.
        if (fState == kBody || fState == kChunkData) {
            const size_t part = static_cast<size_t>(std::min<uint64_t>(fLeft, count - taken));
            taken += part;
            fLeft -= part;
            if (fLeft == 0) fState = fState == kBody ? kComplete : kChunkDataEnd;
            continue;
        }
        // A line: of the head, a chunk's size, the end of a chunk's data or
        // the trailer.
        const char c = bytes[taken++];
        // Counted over all head lines, since the limit per line alone would let a head of many
        // short lines grow without end.
        if (fState == kHead && ++fHeadBytes > kMaxHeadBytes) {
            fState = kUnframed;
            continue;
        }
        if (c == '\n') {
            EndLine();
        } else if (fLine.size() < kMaxLineBytes) {
            fLine.push_back(c);
        } else {
            fState = kUnframed;
        }
    }
    return taken;
}

void RequestFrame::EndLine() {
    std::string line;
    // The swap empties fLine, so the next line starts afresh whatever this one leads to.
    line.swap(fLine);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    switch (fState) {
        case kHead:
            EndHeadLine(line);
            break;
        case kChunkSize: {
            // A chunk extension after ';' is dropped: "1a;x=y" gives "1a", which is 1 * 16 + 10 =
            // 26 bytes.
            const std::string size = Trim(line.substr(0, line.find(';')));
            uint64_t value = 0;
            // Fifteen hex digits stay below 2^60, so the value cannot overflow 64 bits.
            bool valid = !size.empty() && size.size() <= 15;
            for (char c : size) {
                if (!std::isxdigit(static_cast<unsigned char>(c))) valid = false;
                value =
                    value * 16 + static_cast<uint64_t>(std::isdigit(static_cast<unsigned char>(c))
                                                           ? c - '0'
                                                           : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
            }
            if (!valid) {
                fState = kUnframed;
            } else if (value == 0) {
                fState = kTrailer;
            } else {
                fLeft = value;
                fState = kChunkData;
            }
            break;
        }
        // The line end after a chunk's data is not part of its size, so exactly an empty line must
        // follow here.
        case kChunkDataEnd:
            fState = line.empty() ? kChunkSize : kUnframed;
            break;
        case kTrailer:
            if (line.empty()) fState = kComplete;
            break;
        default:
            break;
    }
}

void RequestFrame::EndHeadLine(const std::string& line) {
    if (line.empty()) {
        // Empty lines before the request line are passed over.
        if (fRequestLine) EndHead();
        return;
    }
    if (!fRequestLine) {
        fRequestLine = true;
        return;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos) return;
    const std::string name = Lower(Trim(line.substr(0, colon)));
    const std::string value = Lower(Trim(line.substr(colon + 1)));
    if (name == "transfer-encoding") {
        fChunked = fChunked || value.find("chunked") != std::string::npos;
    } else if (name == "content-length") {
        uint64_t length = 0;
        // Eighteen decimal digits fit in 64 bits; a sign, a list or an empty value fails.
        bool valid = !value.empty() && value.size() <= 18;
        for (char c : value) {
            if (!std::isdigit(static_cast<unsigned char>(c))) valid = false;
            length = length * 10 + static_cast<uint64_t>(c - '0');
        }
        // Two lengths that differ cannot be framed.
        if (!valid || (fLengthGiven && length != fLength)) fState = kUnframed;
        fLengthGiven = true;
        fLength = length;
    }
}

void RequestFrame::EndHead() {
    if (fState == kUnframed) return;
    // Chunked coding takes precedence over a Content-Length, whose value is then unused.
    if (fChunked) {
        fState = kChunkSize;
    } else if (fLength > 0) {
        fLeft = fLength;
        fState = kBody;
    } else {
        fState = kComplete;
    }
}

bool BeginsWithWholeRequest(const std::string& bytes) {
    // A fresh frame reads from the first byte on each call; bytes beyond the first request do not
    // affect the result.
    RequestFrame frame;
    frame.Take(bytes.data(), bytes.size());
    return frame.IsComplete() || frame.IsUnframed();
}
