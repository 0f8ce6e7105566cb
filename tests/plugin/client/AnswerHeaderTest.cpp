// The client reads the header lines that every answer carries itself: each
// line must leave the SOAP context exactly as the runtime's own reading
// leaves it, from any state the context is in when the line comes.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "TQuorvane.h"

namespace {

struct HeaderCase {
    const char* name;
    const char* key;
    const char* value;
};

void PrintTo(const HeaderCase& line, std::ostream* out) { *out << line.key << ": " << line.value; }

const HeaderCase kHeaderCases[] = {
    // Read by the client.
    {"Server", "Server", "gSOAP/2.8"},
    {"FrameOptions", "X-Frame-Options", "SAMEORIGIN"},
    {"KeepAlive", "Keep-Alive", "timeout=5, max=99"},
    {"ConnectionKeptAlive", "Connection", "keep-alive"},
    {"ContentLength", "Content-Length", "450"},
    {"LargestPlainLength", "Content-Length", "999999999999999999"},
    {"SoapContentType", "Content-Type", "application/soap+xml; charset=utf-8"},
    {"XmlContentType", "Content-Type", "text/xml; charset=utf-8"},
    {"SoapContentTypeWithAction", "Content-Type",
     "application/soap+xml; charset=utf-8; action=\"http://www.tessavo.com/zantrixservice/LogIn\""},
    {"SoapContentTypeWithShortAction", "Content-Type", "application/soap+xml; charset=utf-8; action=\"urn:op\""},
    {"SoapContentTypeWithEmptyAction", "Content-Type", "application/soap+xml; charset=utf-8; action=\"\""},
    // Left to the runtime.
    {"ActionWithEscape", "Content-Type", "application/soap+xml; charset=utf-8; action=\"urn:a\\\"b\""},
    {"ActionWithSpace", "Content-Type", "application/soap+xml; charset=utf-8; action=\"urn:a b\""},
    {"ActionNotQuoted", "Content-Type", "application/soap+xml; charset=utf-8; action=urn:op"},
    {"ActionNotClosed", "Content-Type", "application/soap+xml; charset=utf-8; action=\"urn:op"},
    {"ParameterAfterAction", "Content-Type", "application/soap+xml; charset=utf-8; action=\"urn:op\"; x=1"},
    {"XmlContentTypeWithAction", "Content-Type", "text/xml; charset=utf-8; action=\"urn:op\""},
    {"ContentTypeWithoutCharset", "Content-Type", "text/xml"},
    {"LowerCaseContentType", "content-type", "text/xml; charset=utf-8"},
    {"EmptyContentLength", "Content-Length", "0"},
    {"LengthWithLeadingZero", "Content-Length", "0450"},
    {"LengthWithSpace", "Content-Length", "450 "},
    {"LongLength", "Content-Length", "123456789012345678901"},
    {"NegativeLength", "Content-Length", "-1"},
    {"ConnectionClosed", "Connection", "close"},
    {"ConnectionInOtherCase", "Connection", "Keep-Alive"},
    {"ServerInOtherCase", "server", "gSOAP/2.8"},
    {"Unknown", "X-Other", "value"},
};

// States of the context when a header line comes.
const std::vector<std::function<void(struct soap*)>>& States() {
    static const std::vector<std::function<void(struct soap*)>> states = {
        [](struct soap*) {},
        [](struct soap* c) { c->keep_alive = 1; },
        [](struct soap* c) { c->keep_alive = -1; },
        [](struct soap* c) {
            c->keep_alive = 5;
            c->length = 12;
            c->status = 500;
        },
        [](struct soap* c) { c->imode |= SOAP_IO_CHUNK; },
        [](struct soap* c) { c->body = 0; },
        [](struct soap* c) {
            c->body = 1;
            c->keep_alive = 0;
            c->length = 7;
        },
    };
    return states;
}

// What reading one line left: its result, the context's bytes and the
// strings that it may have copied into the context's memory.
struct Reading {
    int result = 0;
    std::vector<unsigned char> bytes;
    std::string content, action;
};

std::string Text(const char* text) { return text ? std::string("\"") + text + "\"" : "<none>"; }

// Reads the line with the parser and puts the context back as it was.
Reading Read(struct soap* context, int (*parse)(struct soap*, const char*, const char*), const HeaderCase& line) {
    std::vector<unsigned char> before(sizeof(struct soap));
    std::memcpy(before.data(), static_cast<void*>(context), sizeof(struct soap));
    const char* content = context->http_content;
    const char* action = context->action;
    Reading reading;
    reading.result = parse(context, line.key, line.value);
    reading.bytes.resize(sizeof(struct soap));
    std::memcpy(reading.bytes.data(), static_cast<void*>(context), sizeof(struct soap));
    reading.content = Text(context->http_content);
    reading.action = Text(context->action);
    if (context->http_content != content) ::soap_dealloc(context, const_cast<char*>(context->http_content));
    if (context->action != action) ::soap_dealloc(context, const_cast<char*>(context->action));
    std::memcpy(static_cast<void*>(context), before.data(), sizeof(struct soap));
    return reading;
}

// The parts of the context that a copied string changes (its pointer and
// the list of the context's memory) and the runtime's scratch buffer, which
// is written before every use.
bool IsMasked(size_t offset) {
    const struct {
        size_t at, size;
    } masked[] = {{offsetof(struct soap, http_content), sizeof(const char*)},
                  {offsetof(struct soap, action), sizeof(char*)},
                  {offsetof(struct soap, alist), sizeof(void*)},
                  {offsetof(struct soap, tmpbuf), sizeof(((struct soap*)nullptr)->tmpbuf)}};
    for (const auto& m : masked)
        if (offset >= m.at && offset < m.at + m.size) return true;
    return false;
}

class AnswerHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(AnswerHeaderTest, LeavesTheContextAsTheRuntimeDoes) {
    const HeaderCase& line = GetParam();
    struct soap* context = ::soap_new();
    ASSERT_NE(nullptr, context);
    int (*runtime)(struct soap*, const char*, const char*) = context->fparsehdr;
    TQuorvane* client = TQuorvane::GetInstance("anna", 0, PMString("http://127.0.0.1:9/"), PMString(""), PMString(""));
    int (*ours)(struct soap*, const char*, const char*) = client->fparsehdr;
    ASSERT_NE(runtime, ours);

    for (size_t state = 0; state < States().size(); ++state) {
        SCOPED_TRACE("state " + std::to_string(state));
        ::soap_begin(context);
        // Without the client's bound on the answer's length, which fails a
        // long answer on purpose (tested with the calls).
        context->recv_maxlength = 0;
        States()[state](context);
        const Reading expected = Read(context, runtime, line);
        const Reading got = Read(context, ours, line);
        EXPECT_EQ(expected.result, got.result);
        EXPECT_EQ(expected.content, got.content);
        EXPECT_EQ(expected.action, got.action);
        size_t differing = 0, first = 0;
        for (size_t i = 0; i < sizeof(struct soap); ++i)
            if (!IsMasked(i) && expected.bytes[i] != got.bytes[i] && differing++ == 0) first = i;
        EXPECT_EQ(0u, differing) << "first differing byte at offset " << first;
        ::soap_end(context);
    }
    ::soap_free(context);
}

INSTANTIATE_TEST_SUITE_P(Lines, AnswerHeaderTest, ::testing::ValuesIn(kHeaderCases),
                         [](const ::testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

}  // namespace
