// Why a call got no usable answer, in the words of the log-in's alerts, as
// the client offers them to all that reports a call (the shell's alerts,
// the page objects' and the commands' messages): each cause the client
// tells apart, naming the server's address.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "CaseName.h"
#include "ClientTestSupport.h"
#include "MTCallFailure.h"
#include "TQuorvane.h"
#include "TestSupport.h"

namespace {

// An address where nothing listens any more.
std::string AddressWithNothingListening() {
    HttpRecorder gone;
    return gone.BaseURL();
}

struct CauseCase {
    const char* label;
    TQuorvane::FailureKind kind;
    // Where the call goes, given the server that answers as scripted.
    std::function<std::string(FakeServer&)> target;
    const char* words;  // the cause, URL standing for the server's address
};

void PrintTo(const CauseCase& c, std::ostream* os) { *os << c.label; }

const CauseCase kCauseCases[] = {
    {"nothing listens", TQuorvane::kConnectionRefused, [](FakeServer&) { return AddressWithNothingListening(); },
     "The connection to URL was refused: is the server running?"},
    {"an error page", TQuorvane::kOtherFailure,
     [](FakeServer& server) {
         server.recorder.SetHandler(
             [](const RecordedRequest&) { return ScriptedReply::Status(503, "Service Unavailable", "busy"); });
         return server.BaseURL();
     },
     "The server at URL gave no usable answer."},
};

class CallFailureTest : public ::testing::TestWithParam<CauseCase> {};

TEST_P(CallFailureTest, NamesTheCauseAndTheServer) {
    ASSERT_TRUE(ClientHostStarted()) << ClientHostError();
    const CauseCase& c = GetParam();
    TempDir project;
    FakeServer server;
    TQuorvane* client = ClientFor(server, "anna", 0, project.Path());
    const std::string url = c.target(server);
    TQuorvane::GetInstance("anna", 0, PMString(url.c_str()), PMString(project.Path()), "h");
    EXPECT_FALSE(client->LogIn("pw"));
    ASSERT_EQ(TQuorvane::kCallFailed, client->GetLastCallOutcome());
    ASSERT_EQ(c.kind, client->GetLastFailureKind());
    std::string words = c.words;
    words.replace(words.find("URL"), 3, url);
    EXPECT_EQ(words, MTCallFailure::DescribeCause(*client, PMString(url.c_str())).GetUTF8String());
}

INSTANTIATE_TEST_SUITE_P(Causes, CallFailureTest, ::testing::ValuesIn(kCauseCases), CaseNameOf<&CauseCase::label>());

}  // namespace
