// A link put at a name a download opens, right before it makes its
// temporary file beside the target, renames it over the target, or makes
// the file ahead at the target's own name in a new folder (the host's
// opening function puts it there at that moment): the temporary file is
// made new under another name, the file made ahead gives way to one beside
// the target, and the rename replaces the link. The download still lands at
// its target, and the file the link leads to gets none of its bytes.
#include <gtest/gtest.h>

#include <string>

#include "HttpRecorder.h"
#include "IDFile.h"
#include "LinkAtTheName.h"
#include "MTTransfer.h"

namespace {

const char kFetched[] = "the fetched bytes\n";

// the server the cases' downloads ask, while a case runs
HttpRecorder* gLinkServer = nullptr;

std::string FetchInto(const std::string& path, MTDownloadFile* ahead) {
    MTTransfer transfer;
    const PMString url(gLinkServer->BaseURL() + "f");
    return transfer.Download(url, IDFile(path), nullptr, ahead) ? "" : MTTransfer::DescribeLastFailure();
}

std::string Fetch(const std::string& path) { return FetchInto(path, nullptr); }

std::string FetchMadeAhead(const std::string& path) {
    MTDownloadFile ahead;
    if (!ahead.OpenInNewFolder(IDFile(path))) return "no file was made ahead";
    return FetchInto(path, &ahead);
}

// An XML file, fetched again whatever stands at its name.
const LinkPlace kBeside = {
    "download making its temporary file", "item.xml", &Fetch, kFetched, LinkPlace::kTemporary, 1, false};
const LinkPlace kAtTheName = {
    "download putting it at the name", "item.xml", &Fetch, kFetched, LinkPlace::kTheName, 1, false};
const LinkPlace kMadeAhead = {
    "download made ahead at the name", "item.xml", &FetchMadeAhead, kFetched, LinkPlace::kTheName, 1, false};

// The cache's names are the system's: whatever stands at one is replaced,
// a FIFO too, so none is written into.
const LinkCase kDownloadLinkCases[] = {
    {&kBeside, StoodBefore::kNothing, ""},    {&kBeside, StoodBefore::kFile, ""},
    {&kAtTheName, StoodBefore::kNothing, ""}, {&kAtTheName, StoodBefore::kFile, ""},
    {&kMadeAhead, StoodBefore::kNothing, ""}, {&kMadeAhead, StoodBefore::kFile, ""},
};

class TransferLinkAtTheName : public ::testing::TestWithParam<LinkCase> {
protected:
    void SetUp() override {
        fServer.SetHandler([](const RecordedRequest&) { return ScriptedReply::Ok(kFetched, "text/xml"); });
        gLinkServer = &fServer;
    }
    void TearDown() override { gLinkServer = nullptr; }
    HttpRecorder fServer;
};

TEST_P(TransferLinkAtTheName, IsNotFollowed) { ExpectLinkAtTheNameNotFollowed(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Downloads, TransferLinkAtTheName, ::testing::ValuesIn(kDownloadLinkCases), &LinkCaseName);

}  // namespace
