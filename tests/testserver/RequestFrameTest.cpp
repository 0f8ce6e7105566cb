// Where a request ends among the bytes of a connection: what belongs to it
// and what waits for the requests after it, whether the bytes come whole
// or a few at a time, and whether they hold a whole request yet.
#include <gtest/gtest.h>

#include <string>

#include "CaseName.h"
#include "RequestFrame.h"

namespace {

struct FrameCase {
    const char* label;
    std::string request;  // the whole request
    bool framed;          // its end is found (else every byte counts as its)
};

// The request followed by the next one's bytes, handed over in pieces of
// each size: the request's bytes are taken, the next one's left.
class RequestFrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(RequestFrameTest, TakesTheRequestAndLeavesWhatFollows) {
    const FrameCase& c = GetParam();
    const std::string next = "POST /next HTTP/1.1\r\nContent-Length: 2\r\n\r\nok";
    const std::string bytes = c.request + next;
    for (size_t piece : {size_t(1), size_t(3), size_t(7), bytes.size()}) {
        RequestFrame frame;
        size_t taken = 0;
        for (size_t at = 0; at < bytes.size() && !frame.IsComplete(); at += piece) {
            const size_t count = std::min(piece, bytes.size() - at);
            const size_t mine = frame.Take(bytes.data() + at, count);
            taken += mine;
            if (mine < count) break;
        }
        if (c.framed) {
            EXPECT_TRUE(frame.IsComplete()) << piece;
            EXPECT_EQ(c.request.size(), taken) << piece;
        } else {
            EXPECT_FALSE(frame.IsComplete()) << piece;
            EXPECT_EQ(bytes.size(), taken) << piece;
        }
        frame.Reset();
        EXPECT_EQ(next.size(), frame.Take(next.data(), next.size())) << piece;
        EXPECT_TRUE(frame.IsComplete()) << piece;
    }
}

// Whether bytes begin with a whole request, as the server asks before a
// place serves it: the request and what follows it do; a framed request
// short of its last byte does not.
TEST_P(RequestFrameTest, TellsWhetherTheBytesBeginWithAWholeRequest) {
    const FrameCase& c = GetParam();
    EXPECT_TRUE(BeginsWithWholeRequest(c.request + "GET /next HTTP/1.1\r\n"));
    if (c.framed) {
        EXPECT_FALSE(BeginsWithWholeRequest(c.request.substr(0, c.request.size() - 1)));
    }
}

const FrameCase kFrameCases[] = {
    {"a body of its length", "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello", true},
    {"a length in other cases and blanks", "POST /a HTTP/1.1\r\ncontent-LENGTH:  3 \r\n\r\nabc", true},
    {"no body", "GET /files/a.png HTTP/1.1\r\nHost: x\r\n\r\n", true},
    {"lines ended by a line feed alone", "GET /a HTTP/1.1\nHost: x\n\n", true},
    {"empty lines before the request line", "\r\n\r\nGET /a HTTP/1.1\r\n\r\n", true},
    {"a chunked body with a trailer",
     "POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n4;x=y\r\nwiki\r\nA\r\n0123456789\r\n0\r\nTail: 1\r\n\r\n",
     true},
    {"a chunk size that is no number", "POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false},
    {"two lengths that differ", "POST /a HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc", false},
};
INSTANTIATE_TEST_SUITE_P(Requests, RequestFrameTest, ::testing::ValuesIn(kFrameCases), CaseNameOf<&FrameCase::label>());

}  // namespace
