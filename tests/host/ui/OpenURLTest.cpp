// The open-URL service: one argument per URL, never a shell; recorded in
// the headless host, started and waited for in desktop mode.
#include "OpenURL.h"

#include <sys/stat.h>

#include "CaseName.h"
#include "ExtrasTestSupport.h"

namespace {

class OpenURLTest : public UIExtrasTest {};

TEST_F(OpenURLTest, RecordsTheURLAsOneArgumentByDefault) {
    ASSERT_EQ(HostOpenURL::kRecordOnly, HostOpenURL::GetMode());
    // Blanks, the semicolon, $(id) and the backquotes all mean something to a shell. Each must
    // come through unchanged, inside one argument.
    const std::string url = "https://server.example/quorvane/login/changepassword.aspx?u=a b;rm -rf ~ $(id) `id`";
    EXPECT_EQ(kSuccess, HostOpenURL::OpenURL(PMString(url)));
    const std::vector<UIEvent> opened = EventsOf("open-url");
    ASSERT_EQ(1u, opened.size());
    EXPECT_EQ(url, TextOf(opened[0], "url"));
    EXPECT_EQ("recorded", TextOf(opened[0], "result"));
    ASSERT_NE(nil, opened[0].Find("arguments"));
    // Exactly two entries: the program and the whole URL. Splitting at the blanks would give more.
    EXPECT_EQ((std::vector<std::string>{"xdg-open", url}), opened[0].Find("arguments")->texts);
    EXPECT_EQ(std::vector<std::string>{url}, HostOpenURL::GetOpenedURLs());
}

struct RefusedCase {
    const char* label;
    const char* url;
};

const RefusedCase kRefused[] = {
    {"empty", ""},
    {"option for the opener", "--help"},
    {"file URL", "file:///etc/passwd"},
    {"script URL", "javascript:alert(1)"},
    {"no scheme", "server.example/page"},
    {"line break", "https://server.example/\nrm -rf /"},
    {"no host", "https:///path"},
};

class RefusedURLTest : public UIExtrasTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedURLTest, RunsNothingAndSaysWhy) {
    // Desktop mode is set because an accepted URL would start the opener here, whereas recording
    // never starts one.
    HostOpenURL::SetMode(HostOpenURL::kDesktop);
    HostOpenURL::SetOpener({"/bin/false"});  // would fail the call if it ran; it must not run
    EXPECT_EQ(kFailure, HostOpenURL::OpenURL(PMString(GetParam().url)));
    EXPECT_TRUE(HostOpenURL::GetOpenerArguments(PMString(GetParam().url)).empty());
    const std::vector<UIEvent> opened = EventsOf("open-url");
    ASSERT_EQ(1u, opened.size());
    // rfind from position 0 can match only at the very start, so 0 means that the text begins with
    // "refused: ". The reason after it is left open and printed on failure.
    EXPECT_EQ(0u, TextOf(opened[0], "result").rfind("refused: ", 0)) << TextOf(opened[0], "result");
    // A refusal leaves an event but does not count as an opened URL.
    EXPECT_TRUE(HostOpenURL::GetOpenedURLs().empty());
}

INSTANTIATE_TEST_SUITE_P(URLs, RefusedURLTest, ::testing::ValuesIn(kRefused), CaseNameOf<&RefusedCase::label>());

// In desktop mode the opener gets the URL as its last argument, unchanged:
// test(1) compares it with the same text given ahead of it.
TEST_F(OpenURLTest, DesktopModeHandsTheOpenerTheURLUnchanged) {
    // Read by a shell, the first semicolon would end one command and touch would create the file.
    // The missing file further down therefore shows that no shell was involved.
    const std::string url = "http://h/;touch " + File("pwned") + ";echo 'x' \"y\" $HOME";
    HostOpenURL::SetMode(HostOpenURL::kDesktop);
    HostOpenURL::SetOpener({"test", url, "="});
    EXPECT_EQ(kSuccess, HostOpenURL::OpenURL(PMString(url)));
    EXPECT_EQ("opened", TextOf(EventsOf("open-url").at(0), "result"));
    struct stat st;
    EXPECT_NE(0, stat(File("pwned").c_str(), &st)) << "a shell ran the URL";

    // Two ways to fail: test compares two different texts and exits with a nonzero status, and the
    // second opener names a program that does not exist.
    HostOpenURL::SetOpener({"test", "http://other/", "="});
    EXPECT_EQ(kFailure, HostOpenURL::OpenURL(PMString(url)));
    HostOpenURL::SetOpener({File("no-such-opener")});
    EXPECT_EQ(kFailure, HostOpenURL::OpenURL(PMString(url)));
}

TEST_F(OpenURLTest, AHostStartGoesBackToRecording) {
    HostOpenURL::SetMode(HostOpenURL::kDesktop);
    HostOpenURL::SetOpener({"/bin/false"});
    // The opener exits with a failure status, so this result shows that desktop mode is in force
    // before the restart.
    EXPECT_EQ(kFailure, HostOpenURL::OpenURL(PMString("http://a/")));
    // The old host is gone before a new one starts on the same folder.
    fHost.reset();
    fHost = std::make_unique<ScopedHost>(fDir->Path(), 0x100, false);
    ASSERT_TRUE(fHost->Started());
    EXPECT_EQ(HostOpenURL::kRecordOnly, HostOpenURL::GetMode());
    EXPECT_TRUE(HostOpenURL::GetOpenedURLs().empty());
    // The URL that failed above now succeeds, because it is only recorded and the failing opener
    // is not run.
    EXPECT_EQ(kSuccess, HostOpenURL::OpenURL(PMString("http://a/")));
}

}  // namespace
