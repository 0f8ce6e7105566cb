// `layout-host load` end to end against the stand-in server: log-in, the
// publishing XML with its master and images downloaded, the documents,
// book and PDF made, log-off; and its failures.
#include <fcntl.h>
#include <sys/stat.h>
#include <spawn.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "OutputFiles.h"
#include "CaseName.h"
#include "DumpedItems.h"
#include "MTConnectionSettings.h"
#include "MTTransfer.h"
#include "ReplacingFile.h"
#include "ServerTestSupport.h"
#include "TQuorvane.h"
#include "TestCertificate.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct HostRun {
    int exitCode = -1;
    std::string out, err;
};

// A program of the build and its arguments, with this process's
// environment but for the changes ("NAME=value") in place of the variables
// they name: what is handed to exec.
struct ProgramCall {
    std::vector<std::string> all, environment;
    std::vector<char*> argv, envp;
    ProgramCall(const std::string& program, const std::vector<std::string>& args,
                const std::vector<std::string>& changes)
        : all{BuildBinDir() + "/" + program}, environment(changes) {
        all.insert(all.end(), args.begin(), args.end());
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (char** e = environ; *e; ++e) {
            const std::string variable = *e;
            const std::string name = variable.substr(0, variable.find('=') + 1);
            if (std::none_of(changes.begin(), changes.end(),
                             [&](const std::string& change) { return change.rfind(name, 0) == 0; }))
                environment.push_back(variable);
        }
        for (std::string& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
    }
};

// Starts a program of the build with the arguments (no shell), standard
// input from `in`, standard output and error into files of `work`, in this
// process's environment with the changes ("NAME=value") in place of the
// variables they name.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args, const std::string& in,
            const TempDir& work, const std::vector<std::string>& changes = {}) {
    const std::string out = work.File("stdout"), err = work.File("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ProgramCall call(program, args, changes);
    pid_t pid = 0;
    if (posix_spawn(&pid, call.argv[0], &actions, nullptr, call.argv.data(), call.envp.data()) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Starts it as Spawn does, with at most `descriptors` open at once (its
// soft and hard limit, as `prlimit --nofile=N:N` sets them).
pid_t SpawnWithDescriptorLimit(const std::string& program, const std::vector<std::string>& args,
                               const std::string& in, const TempDir& work, rlim_t descriptors) {
    const std::string out = work.File("stdout"), err = work.File("stderr");
    ProgramCall call(program, args, {});
    const rlimit limit{descriptors, descriptors};
    const pid_t pid = ::fork();
    if (pid != 0) return pid < 0 ? 0 : pid;
    // the child: only calls that are safe after a fork
    const int files[] = {::open(in.c_str(), O_RDONLY), ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                         ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)};
    for (int i = 0; i < 3; ++i)
        if (files[i] < 0 || ::dup2(files[i], i) < 0) ::_exit(127);
    for (const int file : files) ::close(file);
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(127);
    ::execve(call.argv[0], call.argv.data(), call.envp.data());
    ::_exit(127);
}

// Waits for the program, at most `limit`; kills it when it takes longer.
HostRun Wait(pid_t pid, std::chrono::milliseconds limit, const TempDir& work) {
    HostRun run;
    if (pid <= 0) return run;
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + limit;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFileText(work.File("stdout"));
    run.err = ReadFileText(work.File("stderr"));
    return run;
}

// Runs layout-host with the arguments, standard input from `input`,
// bounded to two minutes.
HostRun RunLayoutHost(const std::vector<std::string>& args, const std::string& input, const TempDir& work) {
    WriteFileText(work.File("stdin"), input);
    return Wait(Spawn("layout-host", args, work.File("stdin"), work), std::chrono::minutes(2), work);
}

class LoadCommandTest : public ServerTest {
protected:
    std::vector<std::string> Args(std::vector<std::string> more) {
        std::vector<std::string> args{"--cache-root",   hostCache.Path(), "load",   "--server",
                                      server.BaseURL(), "--user",         kDemoUser};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    std::string PasswordFile(const std::string& password) {
        WriteFileText(work.File("password"), password + "\n");
        return work.File("password");
    }
    // The items of a document file that a load made, as its dump shows them.
    DumpedItems DumpOf(const std::string& file) {
        const HostRun dump = RunLayoutHost({"--cache-root", hostCache.Path(), "dump", file}, "", work);
        EXPECT_EQ(0, dump.exitCode) << file << ": " << dump.err;
        return ReadDumpedItems(nlohmann::json::parse(dump.out, nullptr, false));
    }
    // The cache folder of the sample's project, where its XML, masters and
    // pictures are downloaded.
    fs::path ProjectFolder() const {
        return fs::path(hostCache.Path()) / "Projects" / ("127.0.0.1" + std::to_string(server.Port())) / "demo" / "0" /
               "p-catalog";
    }
    std::vector<std::string> Operations() {
        std::vector<std::string> ops;
        for (const std::string& line : server.Log()) {
            const size_t at = line.find("\"operation\":\"");
            if (at != std::string::npos) ops.push_back(line.substr(at + 13, line.find('"', at + 13) - at - 13));
        }
        return ops;
    }
    TempDir hostCache, work;
};

TEST_F(LoadCommandTest, PublishesTheSampleProjectFromTheServer) {
    const HostRun run = RunLayoutHost(Args({"--password-file", PasswordFile(kDemoPassword), "{P-CATALOG}"}), "", work);
    ASSERT_EQ(0, run.exitCode) << run.err;
    // The cache folder of the server follows the address: host and port without ":".
    const fs::path folder = ProjectFolder();
    const std::string expected = (folder / "catalogue.indb").string() + ";" + (folder / "cover.indd").string() + ";" +
                                 (folder / "contents.indd").string() + ";" + (folder / "products.indd").string() + ";" +
                                 (folder / "catalogue.pdf").string() + ";\n";
    EXPECT_EQ(expected, run.out);
    for (const char* name : {"p-catalog.xml", "catalogue-master.indd", "leaf_low.png", "sky_low.png", "catalogue.indb",
                             "cover.indd", "contents.indd", "products.indd", "catalogue.pdf"})
        EXPECT_TRUE(fs::is_regular_file(folder / name)) << name;
    EXPECT_EQ("%PDF", ReadFileText((folder / "catalogue.pdf").string()).substr(0, 4));
    const std::vector<std::string> ops = Operations();
    ASSERT_GE(ops.size(), 4u);
    EXPECT_EQ("LogIn", ops.front());
    EXPECT_EQ("GetUserDefaultLanguage", ops[1]);
    EXPECT_EQ("BuildPublishXml", ops[2]);
    EXPECT_EQ("LogOut", ops.back());
    EXPECT_EQ(std::string::npos, run.err.find(kDemoPassword));
}

TEST_F(LoadCommandTest, ReadsThePasswordFromStandardInput) {
    const HostRun run = RunLayoutHost(Args({"--high-res", "{B-1001}"}), std::string(kDemoPassword) + "\n", work);
    ASSERT_EQ(0, run.exitCode) << run.err;
    EXPECT_NE(std::string::npos, run.out.find("catalogue.pdf"));
    // With high resolution the full images come.
    EXPECT_TRUE(fs::is_regular_file(fs::path(hostCache.Path()) / "Projects" /
                                    ("127.0.0.1" + std::to_string(server.Port())) / "demo" / "0" / "b-1001" /
                                    "leaf.png"));
}

TEST_F(LoadCommandTest, WrongPasswordFailsBeforeAnythingIsAsked) {
    const HostRun run = RunLayoutHost(Args({"--password-file", PasswordFile("wrong"), "{P-CATALOG}"}), "", work);
    EXPECT_EQ(1, run.exitCode);
    EXPECT_NE(std::string::npos, run.err.find("log-in as demo"));
    EXPECT_NE(std::string::npos, run.err.find("wrong user name or password")) << run.err;
    EXPECT_EQ(std::vector<std::string>{"LogIn"}, Operations());
}

TEST_F(LoadCommandTest, NeverTakesThePasswordFromTheCommandLine) {
    const HostRun run = RunLayoutHost(Args({"--password", kDemoPassword, "{P-CATALOG}"}), "", work);
    EXPECT_EQ(2, run.exitCode);
    EXPECT_TRUE(Operations().empty());
    const HostRun empty = RunLayoutHost(Args({"{P-CATALOG}"}), "", work);
    EXPECT_EQ(2, empty.exitCode);
    EXPECT_NE(std::string::npos, empty.err.find("no password"));
}

TEST_F(LoadCommandTest, ItemWithoutXmlFailsAndLogsOff) {
    const HostRun run = RunLayoutHost(Args({"--password-file", PasswordFile(kDemoPassword), "{F-TITLE}"}), "", work);
    EXPECT_EQ(1, run.exitCode);
    EXPECT_NE(std::string::npos, run.err.find("no publishing XML for {F-TITLE}"));
    const std::vector<std::string> operations = Operations();
    ASSERT_FALSE(operations.empty());
    EXPECT_EQ("LogOut", operations.back());
}

TEST_F(LoadCommandTest, OverHttpsWithItsCaFile) {
    TestCertificate certificate;
    ASSERT_TRUE(StartTlsServer(work.Path(), &certificate));
    const HostRun trusted = RunLayoutHost(
        Args({"--password-file", PasswordFile(kDemoPassword), "--ca-file", certificate.certFile, "{B-1001}"}), "",
        work);
    ASSERT_EQ(0, trusted.exitCode) << trusted.err;
    EXPECT_NE(std::string::npos, trusted.out.find("catalogue.pdf"));
}

TEST_F(LoadCommandTest, OverHttpsWithoutItsCaFileTheCertificateIsNotTrusted) {
    TestCertificate certificate;
    ASSERT_TRUE(StartTlsServer(work.Path(), &certificate));
    const HostRun untrusted =
        RunLayoutHost(Args({"--password-file", PasswordFile(kDemoPassword), "{B-1001}"}), "", work);
    EXPECT_EQ(1, untrusted.exitCode);
    EXPECT_TRUE(Operations().empty() || Operations() == std::vector<std::string>{"(bad request)"});
    EXPECT_NE(std::string::npos, untrusted.err.find("the server's certificate is not trusted. (--ca-file)"))
        << untrusted.err;
}

TEST_F(LoadCommandTest, OverHttpsACertificateForAnotherNameIsRefused) {
    TestCertificate certificate;
    ASSERT_TRUE(StartTlsServer(work.Path(), &certificate));
    // Trusted, but the certificate names localhost, not the address asked for.
    std::vector<std::string> byAddress =
        Args({"--password-file", PasswordFile(kDemoPassword), "--ca-file", certificate.certFile, "{B-1001}"});
    byAddress[4] = "https://127.0.0.1:" + std::to_string(server.Port()) + "/";
    const HostRun mismatch = RunLayoutHost(byAddress, "", work);
    EXPECT_EQ(1, mismatch.exitCode);
    EXPECT_NE(std::string::npos, mismatch.err.find("the server's certificate is for another host name"))
        << mismatch.err;
}

TEST_F(LoadCommandTest, ServerDownFails) {
    const std::vector<std::string> args = Args({"--password-file", PasswordFile(kDemoPassword), "{P-CATALOG}"});
    server.Stop();
    const HostRun run = RunLayoutHost(args, "", work);
    EXPECT_EQ(1, run.exitCode);
    EXPECT_NE(std::string::npos, run.err.find("was refused: is the server running?")) << run.err;
}

TEST_F(LoadCommandTest, AHostNameThatDoesNotResolveIsNamed) {
    std::vector<std::string> args = Args({"--password-file", PasswordFile(kDemoPassword), "{P-CATALOG}"});
    args[4] = "http://no-such-host.invalid/";
    const HostRun run = RunLayoutHost(args, "", work);
    EXPECT_EQ(1, run.exitCode);
    EXPECT_NE(std::string::npos,
              run.err.find("The server's name in http://no-such-host.invalid/ is not known (it does not resolve)."))
        << run.err;
}

TEST_F(LoadCommandTest, AnUnknownItemIsNamed) {
    const HostRun run = RunLayoutHost(Args({"--password-file", PasswordFile(kDemoPassword), "{NO-SUCH}"}), "", work);
    EXPECT_EQ(1, run.exitCode);
    EXPECT_NE(std::string::npos, run.err.find("the server knows no item {NO-SUCH}")) << run.err;
    EXPECT_EQ("LogOut", Operations().back());
}

// A cache folder that cannot be written is named with its reason, after
// the server answered: the load never blames the server for it. A file
// where a folder must be made stops the load as root too; a folder without
// write permission only for another user.
struct CacheFolderCase {
    const char* label;
    // Below the test's folder: what stands in the way (a file, or a folder
    // made read-only), the project folder, and the path the message names.
    // PORT stands for the server's folder name, 127.0.0.1 and its port.
    const char* blocker;
    bool readOnlyFolder;
    const char* projectFolder;
    const char* named;
    const char* reason;
};

const CacheFolderCase kCacheFolderCases[] = {
    {"project folder below a file", "file", false, "file/projects", "file", "Not a directory"},
    {"a file where the server's folder goes", "projects/PORT", false, "projects", "projects/PORT", "Not a directory"},
    {"a file where the item's folder goes", "projects/PORT/demo/0/d-2001", false, "projects",
     "projects/PORT/demo/0/d-2001", "Not a directory"},
    {"project folder not writable", "projects", true, "projects", "projects", "Permission denied"},
    {"item's folder not writable", "projects/PORT/demo/0/d-2001", true, "projects", "projects/PORT/demo/0/d-2001",
     "Permission denied"},
};

void PrintTo(const CacheFolderCase& c, std::ostream* out) { *out << c.label; }

class CacheFolderLoadTest : public LoadCommandTest, public ::testing::WithParamInterface<CacheFolderCase> {
protected:
    std::string Below(std::string path) {
        const size_t at = path.find("PORT");
        if (at != std::string::npos) path.replace(at, 4, "127.0.0.1" + std::to_string(server.Port()));
        return work.File(path);
    }
    void TearDown() override {
        if (!readOnly.empty()) fs::permissions(readOnly, fs::perms::owner_all);
        LoadCommandTest::TearDown();
    }
    std::string readOnly;
};

TEST_P(CacheFolderLoadTest, NamesTheFolderAndWhyItCannotBeWritten) {
    const CacheFolderCase& c = GetParam();
    if (c.readOnlyFolder && geteuid() == 0) GTEST_SKIP() << "permissions do not bind this user";
    const std::string blocker = Below(c.blocker);
    fs::create_directories(fs::path(blocker).parent_path());
    if (c.readOnlyFolder) {
        fs::create_directories(blocker);
        fs::permissions(blocker, fs::perms::owner_read | fs::perms::owner_exec);
        readOnly = blocker;
    } else {
        ASSERT_TRUE(WriteFileText(blocker, "in the way"));
    }
    const HostRun run = RunLayoutHost(
        Args({"--password-file", PasswordFile(kDemoPassword), "--project-folder", Below(c.projectFolder), "{D-2001}"}),
        "", work);
    EXPECT_EQ(1, run.exitCode) << run.err;
    EXPECT_EQ("layout-host load: cannot write into " + Below(c.named) + ": " + c.reason + "\n", run.err);
    EXPECT_EQ("", run.out);
    const std::vector<std::string> operations = Operations();
    EXPECT_NE(operations.end(), std::find(operations.begin(), operations.end(), "BuildPublishXml"));
    ASSERT_FALSE(operations.empty());
    EXPECT_EQ("LogOut", operations.back());
    if (!c.readOnlyFolder) {
        EXPECT_EQ("in the way", ReadFileText(blocker));
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, CacheFolderLoadTest, ::testing::ValuesIn(kCacheFolderCases),
                         CaseNameOf<&CacheFolderCase::label>());

// `frame` (in a session, on a new document) names a cache folder it cannot
// write into as `load` does: here a file stands where the session's project
// folder goes (the product's, InDesignProjects in the cache). The item is
// one whose XML the server gives: the download of its XML needs the folder.
TEST_F(LoadCommandTest, AFrameWhoseCacheFolderCannotBeMadeNamesIt) {
    const std::string projects = hostCache.File("InDesignProjects");
    ASSERT_TRUE(WriteFileText(projects, "in the way"));
    WriteFileText(work.File("frame.session"), "new-document\ncommand frame --server " + server.BaseURL() +
                                                  " --user demo --password-file \"" + PasswordFile(kDemoPassword) +
                                                  "\" {D-2001}\n");
    const HostRun run = RunLayoutHost({"--cache-root", hostCache.Path(), "session", "--transcript",
                                       work.File("transcript.jsonl"), work.File("frame.session")},
                                      "", work);
    nlohmann::json command;
    std::istringstream lines(ReadFileText(work.File("transcript.jsonl")));
    for (std::string line; std::getline(lines, line);) {
        const nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
        if (event.is_object() && event.value("event", "") == "command") command = event;
    }
    ASSERT_TRUE(command.is_object()) << run.err;
    EXPECT_EQ(1, command["exit"]);
    EXPECT_EQ("{D-2001}: 0 frames\n", command["out"]);
    EXPECT_EQ("layout-host frame: cannot write into " + projects + ": Not a directory\n", command["err"]);
    EXPECT_EQ("in the way", ReadFileText(projects));
}

// Sends the request on a new loopback connection and reads the answer (as
// long as its Content-Length says, or until the server closes), then
// closes; its status (0 when none came) and the answer.
int ExchangeOnce(int port, const std::string& request, std::string* answer) {
    answer->clear();
    const int fd = ConnectLoopback(port);
    if (fd < 0) return 0;
    timeval patient{60, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patient, sizeof patient);
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buf[16384];
        for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) {
            answer->append(buf, static_cast<size_t>(n));
            const size_t end = answer->find("\r\n\r\n");
            const size_t length = answer->find("Content-Length: ");
            if (end != std::string::npos && length != std::string::npos && length < end &&
                answer->size() >= end + 4 + std::strtoul(answer->c_str() + length + 16, nullptr, 10))
                break;
        }
    }
    ::close(fd);
    return answer->rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(answer->c_str() + 9) : 0;
}

// The requests of a load sent again, each on a connection of its own, with
// the session cookie its own log-in gives; whether each was answered 200.
bool ReplayLoad(int port, const std::vector<std::string>& requests) {
    const std::string key = std::string(ZantrixServer::kSessionCookie) + "=";
    std::string cookie, answer;
    for (std::string request : requests) {
        const size_t at = request.find(key);
        if (at != std::string::npos && !cookie.empty())
            request.replace(at + key.size(), request.find_first_of(";\r", at) - at - key.size(), cookie);
        if (ExchangeOnce(port, request, &answer) != 200) return false;
        const size_t given = answer.find("Set-Cookie: " + key);
        if (given != std::string::npos) {
            const size_t start = given + 12 + key.size();
            cookie = answer.substr(start, answer.find_first_of(";\r", start) - start);
        }
    }
    return true;
}

// Loads at once from one address (users behind a proxy or a gateway) are
// all served: eight `layout-host load` runs, each publishing the
// catalogue, and meanwhile the requests of a load sent as thirty loads.
TEST_F(LoadCommandTest, LoadsAtOnceFromOneAddressAreAllServed) {
    ZantrixServerOptions options;
    options.keepRawRequests = true;
    ASSERT_TRUE(StartServer(options));
    const std::vector<std::string> args = Args({"--password-file", PasswordFile(kDemoPassword), "{P-CATALOG}"});
    const HostRun first = RunLayoutHost(args, "", work);
    ASSERT_EQ(0, first.exitCode) << first.err;
    const std::vector<std::string> load = server.RawRequests();
    ASSERT_GE(load.size(), 4u);
    EXPECT_NE(std::string::npos, load.front().find("LogIn>"));
    EXPECT_NE(std::string::npos, load.back().find("LogOut>"));
    server.ClearLog();

    struct Run {
        TempDir work, cache;
        pid_t pid = 0;
    };
    std::vector<std::unique_ptr<Run>> runs;
    for (int i = 0; i < 8; ++i) {
        runs.push_back(std::make_unique<Run>());
        Run& run = *runs.back();
        std::vector<std::string> own = args;
        own[1] = run.cache.Path();
        WriteFileText(run.work.File("stdin"), "");
        run.pid = Spawn("layout-host", own, run.work.File("stdin"), run.work);
    }
    std::atomic<int> served{0};
    std::vector<std::thread> loads;
    for (int i = 0; i < 30; ++i)
        loads.emplace_back([&] {
            if (ReplayLoad(server.Port(), load)) ++served;
        });
    for (const std::unique_ptr<Run>& run : runs) {
        const HostRun done = Wait(run->pid, std::chrono::minutes(5), run->work);
        EXPECT_EQ(0, done.exitCode) << done.err;
        EXPECT_NE(std::string::npos, done.out.find("catalogue.pdf")) << done.out;
    }
    for (std::thread& t : loads) t.join();
    EXPECT_EQ(30, served.load());
    const std::vector<std::string> operations = Operations();
    EXPECT_EQ(38, std::count(operations.begin(), operations.end(), "LogOut"));
}

// The demo's two roads: the sample catalogue published from disk and the
// same catalogue loaded from the server give the same pages, word for word,
// and the same colour discs on the last page (pictures of other sizes, the
// same share of each drawn in the disc's colour).
TEST_F(LoadCommandTest, TheCatalogueFromDiskAndFromTheServerHasTheSamePages) {
    const fs::path disk = fs::path(work.Path()) / "catalog", served = fs::path(work.Path()) / "server";
    fs::copy(SourceDir() + "/samples/catalog", disk, fs::copy_options::recursive);
    const HostRun published =
        RunLayoutHost({"--cache-root", hostCache.Path(), "publish", (disk / "project.xml").string()}, "", work);
    ASSERT_EQ(0, published.exitCode) << published.err;
    const HostRun loaded = RunLayoutHost(Args({"--password-file", PasswordFile(kDemoPassword), "--high-res",
                                               "--project-folder", served.string(), "{P-CATALOG}"}),
                                         "", work);
    ASSERT_EQ(0, loaded.exitCode) << loaded.err;
    const auto pages = [](const fs::path& pdf) {
        std::string text;
        EXPECT_TRUE(ReadPdfText(pdf.string(), &text)) << pdf;
        std::vector<std::string> out;
        size_t from = 0;
        for (size_t at = text.find('\f'); at != std::string::npos; at = text.find('\f', from = at + 1))
            out.push_back(text.substr(from, at - from));
        return out;
    };
    const std::vector<std::string> fromDisk = pages(disk / "catalogue.pdf");
    const std::vector<std::string> fromServer =
        pages(served / ("127.0.0.1" + std::to_string(server.Port())) / "demo" / "0" / "p-catalog" / "catalogue.pdf");
    ASSERT_EQ(4u, fromDisk.size());
    ASSERT_EQ(fromDisk.size(), fromServer.size());
    for (size_t p = 0; p < fromDisk.size(); ++p) EXPECT_EQ(fromDisk[p], fromServer[p]) << "page " << p + 1;

    // the colour discs: leaf green and sky blue
    const uint32_t colours[] = {0x339933, 0x3373D9};
    const auto count = [&](const fs::path& pdf, int page, uint32_t colour) {
        const std::string png = (fs::path(work.Path()) / "page.png").string();
        EXPECT_TRUE(RenderPdfPage(pdf.string(), page, 72, png)) << pdf;
        const PngPixels pixels(png);
        int n = 0;
        // within 2 of the colour in each channel: a picture scaled down may
        // come out a step off
        const auto near = [](uint32_t a, uint32_t b) {
            for (int shift : {0, 8, 16})
                if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2)
                    return false;
            return true;
        };
        for (int y = 0; y < pixels.GetHeight(); ++y)
            for (int x = 0; x < pixels.GetWidth(); ++x) n += near(pixels.Pixel(x, y), colour);
        return n;
    };
    const fs::path serverPdf =
        served / ("127.0.0.1" + std::to_string(server.Port())) / "demo" / "0" / "p-catalog" / "catalogue.pdf";
    for (const uint32_t colour : colours) {
        const int onDisk = count(disk / "catalogue.pdf", 4, colour);
        const int onServer = count(serverPdf, 4, colour);
        EXPECT_GT(onDisk, 500) << std::hex << colour;
        // the edges of pictures of other sizes may fall apart by a few pixels
        EXPECT_NEAR(onDisk, onServer, onDisk / 20) << std::hex << colour;
    }
}

// Runs in a folder while it lives, the build's programs found as before.
class InWorkingFolder {
public:
    explicit InWorkingFolder(const std::string& folder) : before(fs::current_path().string()) {
        ::setenv("ZX_BIN_DIR", fs::absolute(BuildBinDir()).c_str(), 1);
        changed = ::chdir(folder.c_str()) == 0;
    }
    ~InWorkingFolder() {
        if (changed) {
            EXPECT_EQ(0, ::chdir(before.c_str()));
        }
    }
    bool changed = false;

private:
    std::string before;
};

// A picture whose name is also a file of the working folder is fetched and
// placed all the same: the builders take a file as named only inside the
// project folder or the cache.
TEST_F(LoadCommandTest, APictureNamedAsAFileOfTheWorkingFolderIsFetchedAndPlaced) {
    const TempDir here;
    ASSERT_TRUE(WriteFileText(here.File("garden_low.png"), "not the picture"));
    HostRun run;
    {
        const InWorkingFolder in(here.Path());
        ASSERT_TRUE(in.changed);
        run = RunLayoutHost(Args({"--password-file", PasswordFile(kDemoPassword), "{P-CATALOG}"}), "", work);
    }
    ASSERT_EQ(0, run.exitCode) << run.err;
    EXPECT_EQ(std::string::npos, run.err.find("warning")) << run.err;
    const fs::path folder = ProjectFolder();
    EXPECT_EQ(ReadFileText(SampleFixture() + "/files/garden_low.png"),
              ReadFileText((folder / "garden_low.png").string()));
    EXPECT_EQ("not the picture", ReadFileText(here.File("garden_low.png")));
    const DumpedItems cover = DumpOf((folder / "cover.indd").string());
    EXPECT_EQ(0u, cover.kinds.count("EmptyImageFrame"));
    EXPECT_EQ(1u, cover.pictures.count("garden_low.png"));
}

// The sample catalogue from the server shows every picture, from the
// images of the resolution the load asked for: the server writes the
// Book's UseHighRes from the request, so the run places the images the
// load downloaded.
struct ResolutionCase {
    const char* label;
    std::vector<std::string> options;
    std::multiset<std::string> pictures;  // the file of each placed image
};

const ResolutionCase kResolutionCases[] = {
    {"default",
     {},
     {"garden_low.png", "chair_low.png", "planter_low.png", "parasol_low.png", "leaf_low.png", "sky_low.png"}},
    {"high resolution",
     {"--high-res"},
     {"garden.png", "chair.png", "planter.png", "parasol.png", "leaf.png", "sky.png"}},
};

void PrintTo(const ResolutionCase& c, std::ostream* out) { *out << c.label; }

class CataloguePictureTest : public LoadCommandTest, public ::testing::WithParamInterface<ResolutionCase> {};

TEST_P(CataloguePictureTest, EveryFrameShowsItsPicture) {
    std::vector<std::string> options{"--password-file", PasswordFile(kDemoPassword)};
    options.insert(options.end(), GetParam().options.begin(), GetParam().options.end());
    options.push_back("{P-CATALOG}");
    const HostRun run = RunLayoutHost(Args(options), "", work);
    ASSERT_EQ(0, run.exitCode) << run.err;
    EXPECT_EQ(std::string::npos, run.err.find("warning")) << run.err;
    const fs::path folder = ProjectFolder();
    std::multiset<std::string> pictures;
    for (const char* document : {"cover.indd", "products.indd"}) {
        const DumpedItems items = DumpOf((folder / document).string());
        EXPECT_EQ(0u, items.kinds.count("EmptyImageFrame")) << document;
        pictures.insert(items.pictures.begin(), items.pictures.end());
    }
    EXPECT_EQ(GetParam().pictures, pictures);
}

// Every document, page and snippet of the sample loads alone: the server
// composes a project of it (a document, or a page, alone in its Book; a
// snippet on the page of a document of its own), and the run builds it
// with its pictures.
struct SampleItemCase {
    const char* label;
    const char* item;
    const char* document;            // the file of the document the load makes
    std::vector<std::string> pages;  // its pages' numbers
    std::set<std::string> ids;       // server items among its items
};

const SampleItemCase kSampleItemCases[] = {
    {"cover document", "{D-2001}", "cover.indd", {"1"}, {"{F-LEAF}", "{F-TITLE}"}},
    {"products document", "{D-2002}", "products.indd", {"1", "2"}, {"{F-SKY}", "{F-BODY}", "{F-PRICE}"}},
    {"cover page", "{PG-1}", "cover.indd", {"1"}, {"{F-LEAF}", "{F-TITLE}"}},
    {"first products page", "{PG-2}", "products.indd", {"1"}, {"{F-SKY}", "{F-BODY}"}},
    {"second products page", "{PG-3}", "products.indd", {"2"}, {"{F-PRICE}"}},
    {"snippet of the project", "{SN-2}", "Sale badge_{SN-2}.indd", {"1"}, {"{F-SALE}"}},
    {"snippet of the library", "{SN-1}", "Price badge_{SN-1}.indd", {"1"}, {"{F-BADGE}"}},
};

void PrintTo(const SampleItemCase& c, std::ostream* out) { *out << c.label; }

class SampleItemLoadTest : public LoadCommandTest, public ::testing::WithParamInterface<SampleItemCase> {};

TEST_P(SampleItemLoadTest, BuildsItAlone) {
    const SampleItemCase& c = GetParam();
    const HostRun run = RunLayoutHost(Args({"--password-file", PasswordFile(kDemoPassword), c.item}), "", work);
    ASSERT_EQ(0, run.exitCode) << run.err;
    EXPECT_EQ(std::string::npos, run.err.find("image")) << run.err;
    // the result's documents: this one alone
    std::vector<std::string> documents;
    std::string file;
    for (size_t from = 0, end; (end = run.out.find(';', from)) != std::string::npos; from = end + 1) {
        const fs::path path = run.out.substr(from, end - from);
        if (path.extension() != ".indd") continue;
        documents.push_back(path.filename().string());
        file = path.string();
    }
    ASSERT_EQ(std::vector<std::string>{c.document}, documents) << run.out;
    const DumpedItems items = DumpOf(file);
    EXPECT_EQ(c.pages, items.pages);
    EXPECT_TRUE(std::includes(items.ids.begin(), items.ids.end(), c.ids.begin(), c.ids.end()))
        << testing::PrintToString(items.ids);
    EXPECT_EQ(0u, items.kinds.count("EmptyImageFrame"));
}

INSTANTIATE_TEST_SUITE_P(Items, SampleItemLoadTest, ::testing::ValuesIn(kSampleItemCases),
                         CaseNameOf<&SampleItemCase::label>());

INSTANTIATE_TEST_SUITE_P(Resolutions, CataloguePictureTest, ::testing::ValuesIn(kResolutionCases),
                         CaseNameOf<&ResolutionCase::label>());

// Behind a server that answers item-name look-ups with nothing, a
// download of the publishing XML that passes --max-time is named as such,
// not as an unknown item.
TEST_F(LoadCommandTest, ADownloadPastItsTimeLimitIsNamed) {
    server.Script("GET", ScriptedAnswer::Delay(4000));
    server.Script("GetItemNameByID", ScriptedAnswer::Value(""));
    const HostRun run = RunLayoutHost(
        Args({"--password-file", PasswordFile(kDemoPassword), "--max-time", "1", "{P-CATALOG}"}), "", work);
    EXPECT_EQ(1, run.exitCode);
    EXPECT_NE(std::string::npos,
              run.err.find("layout-host load: the publishing XML of {P-CATALOG} could not be downloaded: the download "
                           "took longer than its limit of 1 s (--max-time)\n"))
        << run.err;
    EXPECT_EQ(std::string::npos, run.err.find("knows no item")) << run.err;
    EXPECT_EQ("LogOut", Operations().back());
}

// SIGINT while the publishing XML is asked for: no download is begun after
// it and nothing is published; the load logs off, says it was stopped and
// exits 130.
TEST_F(LoadCommandTest, AStopSignalEndsTheLoadBeforeItPublishes) {
    server.Script("BuildPublishXml", ScriptedAnswer::Delay(1500));
    WriteFileText(work.File("stdin"), "");
    const pid_t pid = Spawn("layout-host", Args({"--password-file", PasswordFile(kDemoPassword), "{P-CATALOG}"}),
                            work.File("stdin"), work);
    ASSERT_GT(pid, 0);
    // the log-in is done once the user's language is asked for
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < until) {
        const std::vector<std::string> ops = Operations();
        if (std::find(ops.begin(), ops.end(), "GetUserDefaultLanguage") != ops.end()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGINT);
    const HostRun run = Wait(pid, std::chrono::minutes(2), work);
    EXPECT_EQ(130, run.exitCode) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("layout-host load: stopped by SIGINT before it made a file\n"))
        << run.err;
    EXPECT_EQ("", run.out);
    EXPECT_EQ("LogOut", Operations().back());
    for (const auto& entry : fs::recursive_directory_iterator(hostCache.Path()))
        EXPECT_NE(".indd", entry.path().extension().string()) << entry.path();
}

// The password file is read only when it is a regular file, and only its
// first line, up to a bound; `load` and `frame` name why they cannot read
// it, both with the same words, before they ask anything.
struct PasswordFileCase {
    const char* label;
    const char* kind;  // fifo, zero (/dev/zero), folder, long, missing, empty, blank, unreadable
    const char* cause;
};

const PasswordFileCase kPasswordFileCases[] = {
    {"FIFO", "fifo", "a FIFO, not a regular file"},
    {"zero device", "zero", "a device, not a regular file"},
    {"folder", "folder", "a folder, not a regular file"},
    {"first line too long", "long", "its first line is too long"},
    {"no such file", "missing", "No such file or directory"},
    {"empty file", "empty", "the file is empty"},
    {"empty first line", "blank", "its first line is empty"},
    {"no permission", "unreadable", "Permission denied"},
};

class PasswordFileTest : public LoadCommandTest, public ::testing::WithParamInterface<PasswordFileCase> {};

TEST_P(PasswordFileTest, IsRefusedAtOnceWithItsCause) {
    const std::string kind = GetParam().kind;
    std::string file = work.File("pipe");
    if (kind == "fifo") {
        ASSERT_EQ(0, mkfifo(file.c_str(), 0600));
    } else if (kind == "zero") {
        file = "/dev/zero";
        if (access(file.c_str(), R_OK) != 0) GTEST_SKIP() << "no /dev/zero to read";
    } else if (kind == "folder") {
        file = work.Path();
    } else if (kind == "long") {
        WriteFileText(file, std::string(100000, 'p'));
    } else if (kind == "empty" || kind == "blank") {
        WriteFileText(file, kind == "empty" ? "" : "\n" + std::string(kDemoPassword) + "\n");
    } else if (kind == "unreadable") {
        if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind this user";
        WriteFileText(file, std::string(kDemoPassword) + "\n");
        ASSERT_EQ(0, chmod(file.c_str(), 0200));
    }
    const std::vector<std::vector<std::string>> commands = {
        Args({"--password-file", file, "{P-CATALOG}"}),
        {"--cache-root", hostCache.Path(), "frame", "--server", server.BaseURL(), "--user", kDemoUser,
         "--password-file", file, "{F-TITLE}"},
    };
    for (const std::vector<std::string>& args : commands) {
        const std::string command = args[2];
        const auto start = std::chrono::steady_clock::now();
        const HostRun run = RunLayoutHost(args, "", work);
        EXPECT_EQ(2, run.exitCode) << command << " " << file;
        EXPECT_EQ("layout-host " + command + ": cannot read the password from " + file + ": " + GetParam().cause + "\n",
                  run.err);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60)) << file;
    }
    EXPECT_TRUE(Operations().empty());
}

INSTANTIATE_TEST_SUITE_P(Files, PasswordFileTest, ::testing::ValuesIn(kPasswordFileCases),
                         CaseNameOf<&PasswordFileCase::label>());

// A fixture of the test's own: the sample's, with project files that the
// scripted BuildPublishXml answers name.
class LoadProjectTest : public LoadCommandTest {
protected:
    void SetUp() override {
        LoadCommandTest::SetUp();
        fs::copy(SampleFixture(), fixture.Path(), fs::copy_options::recursive);
        ZantrixServerOptions options;
        options.fixture = fixture.Path();
        ASSERT_TRUE(StartServer(options));
    }
    // Serves the project text as the next publishing XML.
    void ServeProject(const std::string& name, const std::string& text) {
        WriteFileText(fixture.File("files/" + name), text);
        server.Script("BuildPublishXml", ScriptedAnswer::Value(server.FileURL(name)));
    }
    TempDir fixture;
};

TEST_F(LoadProjectTest, ARunWithAnErrorEntryExitsThree) {
    ServeProject("broken.xml",
                 "<?xml version=\"1.0\"?>\n<Project><Books><Book><Documents>\n"
                 "<Document MasterFilename=\"absent.indd\" DocFilename=\"a.indd\"><Pages/></Document>\n"
                 "<Document DocFilename=\"b.indd\"><Pages/></Document>\n"
                 "</Documents></Book></Books></Project>\n");
    const HostRun run =
        RunLayoutHost(Args({"--password-file", PasswordFile(kDemoPassword), "--json", "{P-CATALOG}"}), "", work);
    EXPECT_EQ(3, run.exitCode) << run.err;
    // the master as the run looked for it in the project's folder, and the
    // line of its Document in the project file the load saved
    const std::string said = "layout-host load: error: a.indd: Document of MasterFilename attribute not found: ";
    const size_t at = run.err.find(said);
    ASSERT_NE(std::string::npos, at) << run.err;
    const std::string rest = run.err.substr(at + said.size(), run.err.find('\n', at) - at - said.size());
    EXPECT_NE(std::string::npos, rest.find("/absent.indd (")) << rest;
    EXPECT_EQ(" line 3).", rest.substr(rest.size() - 9)) << rest;
    const nlohmann::json result = nlohmann::json::parse(run.out);
    ASSERT_EQ(1u, result["errors"].size());
    EXPECT_EQ("a.indd", result["errors"][0]["document"]);
    ASSERT_EQ(1u, result["files"]["indd"].size());
    EXPECT_NE(std::string::npos, result["files"]["indd"][0].get<std::string>().find("b.indd"));
}

TEST_F(LoadProjectTest, ARunThatMakesNothingFailsWithItsReason) {
    ServeProject("nothing.xml",
                 "<?xml version=\"1.0\"?>\n<Project><Books><Book><Documents>\n"
                 "</Documents></Book></Books></Project>\n");
    const HostRun run = RunLayoutHost(Args({"--password-file", PasswordFile(kDemoPassword), "{P-CATALOG}"}), "", work);
    EXPECT_EQ(1, run.exitCode);
    EXPECT_NE(std::string::npos, run.err.find("layout-host load: the project file holds no document\n")) << run.err;
}

// The server answered with a file its file handler does not have: the
// download's own failure is named, with the HTTP status.
TEST_F(LoadProjectTest, AnXmlTheServerCannotSendIsNamedByItsStatus) {
    server.Script("BuildPublishXml", ScriptedAnswer::Value(server.FileURL("missing.xml")));
    const HostRun run = RunLayoutHost(Args({"--password-file", PasswordFile(kDemoPassword), "{P-CATALOG}"}), "", work);
    EXPECT_EQ(1, run.exitCode);
    EXPECT_NE(std::string::npos, run.err.find("layout-host load: the publishing XML of {P-CATALOG} could not be "
                                              "downloaded: the download failed: the server answered HTTP 404\n"))
        << run.err;
    EXPECT_EQ("LogOut", Operations().back());
}

// The files the server was asked for, each as its request line names it.
std::vector<std::string> FilesAsked(const ZantrixServer& server) {
    std::vector<std::string> files;
    for (const std::string& line : server.Log()) {
        const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
        if (entry.is_discarded() || entry.value("operation", "") != "GET") continue;
        const std::string request = entry["fields"].value("request", "");
        const size_t name = request.find("fileName="), end = request.find(' ', name);
        if (name != std::string::npos) files.push_back(request.substr(name + 9, end - name - 9));
    }
    return files;
}

const char* const kCataloguePictures[] = {"garden_low.png",  "chair_low.png", "planter_low.png",
                                          "parasol_low.png", "leaf_low.png",  "sky_low.png"};

// An image already in the project folder is never fetched again, nor lost,
// even when it carries no download record (one put there by a copy, a
// backup or an earlier build) and the server no longer has it.
TEST_F(LoadProjectTest, AnImageInTheFolderWithoutARecordIsNeitherFetchedNorLost) {
    const std::vector<std::string> args = Args({"--password-file", PasswordFile(kDemoPassword), "{P-CATALOG}"});
    ASSERT_EQ(0, RunLayoutHost(args, "", work).exitCode);
    const fs::path folder = ProjectFolder();
    std::map<std::string, std::string> pictures;
    for (const char* picture : kCataloguePictures) {
        const std::string path = (folder / picture).string();
        pictures[picture] = ReadFileText(path);
        ASSERT_FALSE(pictures[picture].empty()) << picture;
        ASSERT_EQ(0, ::removexattr(path.c_str(), "user.zantrix.download")) << picture;
    }
    fs::remove(fixture.File("files/garden_low.png"));
    server.ClearLog();
    const HostRun again = RunLayoutHost(args, "", work);
    ASSERT_EQ(0, again.exitCode) << again.err;
    EXPECT_EQ(std::string::npos, again.err.find("warning")) << again.err;
    for (const std::string& file : FilesAsked(server))
        EXPECT_EQ(std::string::npos, file.find(".png")) << file << " fetched again";
    for (const auto& [picture, bytes] : pictures)
        EXPECT_EQ(bytes, ReadFileText((folder / picture).string())) << picture;
    const DumpedItems cover = DumpOf((folder / "cover.indd").string());
    EXPECT_EQ(0u, cover.kinds.count("EmptyImageFrame"));
    EXPECT_EQ(1u, cover.pictures.count("garden_low.png"));
}

// The names in the folder, sorted.
std::set<std::string> NamesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// A picture in the folder changed in place since its download, its record
// as the download left it so that it no longer matches, when the server
// no longer has it. Made longer than its record (13 bytes added), which
// no crash does, it is the user's: not asked for, kept and built with, no
// warning. Cut short of its record (13 bytes fewer), it could
// be a download a crash cut short: asked for again, and as that fails the
// changed file stays byte for byte and is built with, the warning says so,
// and the run ends as it would.
struct EditedPictureCase {
    const char* name;
    long change;   // bytes added (or, below 0, taken) at its end
    bool fetched;  // asked for again, and warned of as it could not be
};

const EditedPictureCase kEditedPictures[] = {
    {"GrownPastItsRecord", 13, false},
    {"CutShortOfItsRecord", -13, true},
};

class EditedPictureTest : public LoadProjectTest, public ::testing::WithParamInterface<EditedPictureCase> {};

TEST_P(EditedPictureTest, IsKeptAndAskedForOnlyWhenItCouldBeCut) {
    const EditedPictureCase& c = GetParam();
    const std::vector<std::string> args = Args({"--password-file", PasswordFile(kDemoPassword), "{P-CATALOG}"});
    ASSERT_EQ(0, RunLayoutHost(args, "", work).exitCode);
    const fs::path folder = ProjectFolder();
    const std::string path = (folder / "garden_low.png").string();
    char record[256];
    const ssize_t recordSize = ::getxattr(path.c_str(), "user.zantrix.download", record, sizeof record);
    ASSERT_GT(recordSize, 0);
    {
        std::string bytes = ReadFileText(path);
        ASSERT_GT(bytes.size(), 100u);
        if (c.change > 0) bytes += std::string(static_cast<size_t>(c.change), 'e');
        if (c.change < 0) bytes.resize(bytes.size() - static_cast<size_t>(-c.change));
        std::ofstream edit(path, std::ios::binary | std::ios::trunc);  // in place: the record stays
        edit << bytes;
        ASSERT_TRUE(edit.good());
    }
    char after[256];
    ASSERT_EQ(recordSize, ::getxattr(path.c_str(), "user.zantrix.download", after, sizeof after));
    ASSERT_EQ(std::string(record, recordSize), std::string(after, recordSize));
    const std::string edited = ReadFileText(path);
    fs::remove(fixture.File("files/garden_low.png"));
    server.ClearLog();
    const HostRun again = RunLayoutHost(args, "", work);
    EXPECT_EQ(0, again.exitCode) << again.err;
    const std::vector<std::string> asked = FilesAsked(server);
    EXPECT_EQ(c.fetched ? 1 : 0, std::count(asked.begin(), asked.end(), "garden_low.png"));
    EXPECT_EQ(edited, ReadFileText(path));
    const bool warned = again.err.find(
                            "layout-host load: warning: p-catalog.xml: image garden_low.png (LowResSrc) could not be "
                            "downloaded: the download failed: the server answered HTTP 404; the earlier file in the "
                            "folder is kept\n") != std::string::npos;
    EXPECT_EQ(c.fetched, warned) << again.err;
    EXPECT_EQ(c.fetched, again.err.find("warning") != std::string::npos) << again.err;
    EXPECT_EQ(std::string::npos, again.err.find("missing image")) << again.err;
    const DumpedItems cover = DumpOf((folder / "cover.indd").string());
    EXPECT_EQ(0u, cover.kinds.count("EmptyImageFrame"));
    EXPECT_EQ(1u, cover.pictures.count("garden_low.png"));
}

INSTANTIATE_TEST_SUITE_P(Changes, EditedPictureTest, ::testing::ValuesIn(kEditedPictures),
                         CaseNameOf<&EditedPictureCase::name>());

// An XML file or a master in the folder that cannot be fetched again (the
// server's file handler no longer has it) leaves no file at its name, with
// the record of its download or without one (put there by other means),
// and no temporary file of the download: no stale one is built with.
struct StaleFileCase {
    const char* name;
    const char* file;
    bool master;    // else the project's XML
    bool recorded;  // the earlier file keeps the record of its download
};

const StaleFileCase kStaleFiles[] = {
    {"MasterWithItsRecord", "catalogue-master.indd", true, true},
    {"MasterWithoutARecord", "catalogue-master.indd", true, false},
    {"XmlWithItsRecord", "p-catalog.xml", false, true},
    {"XmlWithoutARecord", "p-catalog.xml", false, false},
};

class StaleFileTest : public LoadProjectTest, public ::testing::WithParamInterface<StaleFileCase> {};

TEST_P(StaleFileTest, IsRemovedWhenItCannotBeFetchedAgain) {
    const StaleFileCase& c = GetParam();
    const std::vector<std::string> args = Args({"--password-file", PasswordFile(kDemoPassword), "{P-CATALOG}"});
    ASSERT_EQ(0, RunLayoutHost(args, "", work).exitCode);
    const fs::path folder = ProjectFolder();
    const std::string path = (folder / c.file).string();
    ASSERT_TRUE(fs::is_regular_file(path));
    if (!c.recorded) {
        ASSERT_EQ(0, ::removexattr(path.c_str(), "user.zantrix.download"));
    }
    std::set<std::string> expected = NamesIn(folder);  // but the file
    expected.erase(c.file);
    if (c.master)
        fs::remove(fixture.File(std::string("files/") + c.file));
    else
        server.Script("BuildPublishXml", ScriptedAnswer::Value(server.FileURL("missing.xml")));
    const HostRun again = RunLayoutHost(args, "", work);
    EXPECT_EQ(c.master ? 3 : 1, again.exitCode) << again.err;
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    // the other files stay, and no download's temporary file is left
    const std::set<std::string> after = NamesIn(folder);
    for (const std::string& name : expected) EXPECT_EQ(1u, after.count(name)) << name << " lost";
    FileUtils::TemporaryOwner owner;
    for (const std::string& name : after) EXPECT_FALSE(FileUtils::ReadTemporaryName(name.c_str(), &owner)) << name;
}

INSTANTIATE_TEST_SUITE_P(Files, StaleFileTest, ::testing::ValuesIn(kStaleFiles), CaseNameOf<&StaleFileCase::name>());

// A picture the server would not give is warned of with why, and so is a
// master, each also in the run's log; the run's exit stays as it was.
TEST_F(LoadProjectTest, APictureOrMasterThatCouldNotBeDownloadedIsNamedWithWhy) {
    fs::remove(fixture.File("files/garden_low.png"));
    const std::string log = work.File("run-log.xml");
    const HostRun run =
        RunLayoutHost(Args({"--password-file", PasswordFile(kDemoPassword), "--log", log, "{P-CATALOG}"}), "", work);
    EXPECT_EQ(0, run.exitCode) << run.err;
    EXPECT_NE(std::string::npos, run.err.find(": warning: cover.indd (Document \"Cover\", p-catalog.xml line "))
        << run.err;
    EXPECT_NE(std::string::npos, run.err.find("): missing image garden_low.png (LowResSrc of ImageFrame): the download "
                                              "failed: the server answered HTTP 404\n"))
        << run.err;
    EXPECT_NE(std::string::npos,
              ReadFileText(log).find(">the image garden_low.png (LowResSrc) could not be downloaded: "
                                     "the download failed: the server answered HTTP 404<"))
        << ReadFileText(log);

    ServeProject("broken.xml",
                 "<?xml version=\"1.0\"?>\n<Project><Books><Book><Documents>\n"
                 "<Document MasterFilename=\"absent.indd\" DocFilename=\"a.indd\"><Pages/></Document>\n"
                 "<Document DocFilename=\"b.indd\"><Pages/></Document>\n"
                 "</Documents></Book></Books></Project>\n");
    const HostRun master =
        RunLayoutHost(Args({"--password-file", PasswordFile(kDemoPassword), "--log", log, "{P-CATALOG}"}), "", work);
    EXPECT_EQ(3, master.exitCode) << master.err;
    EXPECT_NE(std::string::npos,
              master.err.find("layout-host load: warning: p-catalog.xml: master absent.indd (MasterFilename) could not "
                              "be downloaded: the download failed: the server answered HTTP 404\n"))
        << master.err;
    EXPECT_NE(std::string::npos,
              ReadFileText(log).find(">the master absent.indd (MasterFilename) could not be "
                                     "downloaded: the download failed: the server answered HTTP 404<"))
        << ReadFileText(log);
}

// A download tells which of its bounds it passed.
TEST_F(ServerTest, ADownloadNamesTheBoundItPassed) {
    const std::string url = server.FileURL("leaf.png");
    const std::string target = cache.File("leaf.png");
    MTTransfer transfer;
    ASSERT_TRUE(transfer.Download(PMString(url.c_str()), PMString(target.c_str())));
    EXPECT_EQ(MTTransfer::kNoFailure, MTTransfer::GetLastFailure());
    fs::remove(target);

    MTConnectionSettings::SetMaxDownloadBytes(100);
    EXPECT_FALSE(transfer.Download(PMString(url.c_str()), PMString(target.c_str())));
    EXPECT_EQ(MTTransfer::kTooLarge, MTTransfer::GetLastFailure());
    EXPECT_EQ("the file is larger than the download bound of 100 bytes", MTTransfer::DescribeLastFailure());
    EXPECT_FALSE(fs::exists(target));
    MTConnectionSettings::SetMaxDownloadBytes(0);

    server.Script("GET", ScriptedAnswer::Delay(3000));
    MTConnectionSettings::SetDownloadTimeLimitMs(1000);
    EXPECT_FALSE(transfer.Download(PMString(url.c_str()), PMString(target.c_str())));
    EXPECT_EQ(MTTransfer::kTimeLimit, MTTransfer::GetLastFailure());
    EXPECT_EQ("the download took longer than its limit of 1 s", MTTransfer::DescribeLastFailure());
    MTConnectionSettings::SetDownloadTimeLimitMs(0);
    MTTransfer::ForgetLastFailure();
    EXPECT_EQ("", MTTransfer::DescribeLastFailure());
}

// The client tells the causes of a call without an answer apart.
TEST_F(ServerTest, TheClientNamesWhyACallFailed) {
    MTConnectionSettings::SetReceiveTimeoutMs(1000);
    server.Script("LogIn", ScriptedAnswer::Delay(4000));  // beyond that receive time-out
    TQuorvane* client = Client();
    EXPECT_FALSE(client->LogIn(PMString(kDemoPassword)));
    MTConnectionSettings::SetReceiveTimeoutMs(kTestReceiveTimeoutMs);
    EXPECT_EQ(TQuorvane::kCallFailed, client->GetLastCallOutcome());
    EXPECT_EQ(TQuorvane::kTimedOut, client->GetLastFailureKind()) << client->GetLastFailureText().GetUTF8String();
    server.Stop();
    EXPECT_FALSE(client->LogIn(PMString(kDemoPassword)));
    EXPECT_EQ(TQuorvane::kConnectionRefused, client->GetLastFailureKind())
        << client->GetLastFailureText().GetUTF8String();
    // An answered call has no failure.
    ASSERT_TRUE(StartServer());
    EXPECT_TRUE(LogIn());
    EXPECT_EQ(TQuorvane::kNoFailure, Client()->GetLastFailureKind());
}

}  // namespace

namespace {

// Starts the server program on the sample fixture with the further
// arguments (and environment changes, as Spawn); its process, and *port
// once it listens (0 when it does not).
pid_t SpawnServerProgram(const std::vector<std::string>& more, const TempDir& work, int* port,
                         const std::vector<std::string>& changes = {}) {
    WriteFileText(work.File("stdin"), "");
    std::vector<std::string> args{"--fixture", SampleFixture(), "--port-file", work.File("port")};
    args.insert(args.end(), more.begin(), more.end());
    const pid_t pid = Spawn("zantrix-server", args, work.File("stdin"), work, changes);
    *port = 0;
    if (pid > 0 && Eventually([&] { return !ReadFileText(work.File("port")).empty(); }))
        *port = std::stoi(ReadFileText(work.File("port")));
    return pid;
}

// A client of the server program at the port.
TQuorvane* ProgramClient(int port, const TempDir& work) {
    return TQuorvane::GetInstance(PMString(kDemoUser), 0,
                                  PMString(("http://127.0.0.1:" + std::to_string(port) + "/").c_str()),
                                  PMString(work.Path().c_str()), PMString(kServerHost));
}

// Stops the server program with SIGTERM: how it ended.
HostRun StopServerProgram(pid_t pid, const TempDir& work) {
    kill(pid, SIGTERM);
    return Wait(pid, std::chrono::seconds(10), work);
}

// The server program itself: a free port written to the port file, the
// scripted answers of --script, and a clean stop on SIGTERM.
TEST(ServerProgramTest, ServesUntilTerminated) {
    TempDir work;
    WriteFileText(work.File("script.json"), R"({"GetItemNameByID": [{"value": "From the script"}]})");
    int port = 0;
    const pid_t pid =
        SpawnServerProgram({"--script", work.File("script.json"), "--log", work.File("log.jsonl")}, work, &port);
    ASSERT_GT(pid, 0);
    ASSERT_GT(port, 0) << ReadFileText(work.File("stderr"));
    TQuorvane* client = ProgramClient(port, work);
    EXPECT_TRUE(client->LogIn(PMString(kDemoPassword)));
    EXPECT_EQ(PMString("From the script"), client->GetItemNameByID("{PG-1}"));
    EXPECT_EQ(PMString("Page 1"), client->GetItemNameByID("{PG-1}"));
    client->LogOut();
    const HostRun run = StopServerProgram(pid, work);
    EXPECT_EQ(0, run.exitCode) << run.err;
    EXPECT_NE(std::string::npos, run.out.find("stopped"));
    EXPECT_NE(std::string::npos, ReadFileText(work.File("log.jsonl")).find("\"answer\":\"From the script\""));
}

// The resident memory of the process (VmRSS), in bytes; -1 when unknown.
long long ResidentBytes(pid_t pid) {
    std::istringstream status(ReadFileText("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
    return -1;
}

// The peak of the process's resident memory since it started or since
// ResetResidentPeak (VmHWM), in bytes; -1 when unknown.
long long ResidentPeakBytes(pid_t pid) {
    std::istringstream status(ReadFileText("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
    return -1;
}

// Makes the process's resident memory now its peak (VmHWM); whether the
// system did (else the peak is the one since it started, never lower).
bool ResetResidentPeak(pid_t pid) {
    std::ofstream clear("/proc/" + std::to_string(pid) + "/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

// How many connections wait to be accepted at the loopback port, by its
// listening socket's line in /proc/net/tcp; -1 when none listens there.
long ListenQueue(int port) {
    char local[16];
    std::snprintf(local, sizeof local, "0100007F:%04X", port);
    std::istringstream table(ReadFileText("/proc/net/tcp"));
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string slot, address, remote, state, queues;
        fields >> slot >> address >> remote >> state >> queues;
        if (address == local && state == "0A") return std::strtol(queues.c_str() + queues.find(':') + 1, nullptr, 16);
    }
    return -1;
}

// The many connections of a memory test of the server program: up to a
// thousand, fewer with fewer descriptors, and the options that start the
// server for them (none is late while the test runs; with fewer
// connections, a read-ahead bound fewer in proportion).
struct ManyConnections {
    size_t count = 0;
    std::vector<std::string> options{"--request-deadline", "600000"};
    explicit ManyConnections(const RaisedDescriptorLimit& limit)
        : count(std::min<size_t>(1000, limit.Limit() > 300 ? limit.Limit() - 200 : 100)) {
        if (count < 1000) {
            const uint64_t bound = ZantrixServerOptions().maxReadAheadBytes * count / 1000;
            options.insert(options.end(), {"--max-read-ahead-bytes", std::to_string(std::max<uint64_t>(bound, 65536))});
        }
    }
};

// Starts the server program for a memory test: the sanitizers' quarantine
// of freed memory (the process's and each thread's) is off in it, so that
// it grows by what it holds, not by what it has freed.
pid_t SpawnMeasuredServer(const std::vector<std::string>& options, const TempDir& work, int* port) {
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string noQuarantine = std::string("ASAN_OPTIONS=") +
                                     (sanitizer && *sanitizer ? std::string(sanitizer) + ":" : "") +
                                     "quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
    return SpawnServerProgram(options, work, port, {noQuarantine});
}

// A client of the server program that has logged in and made a call.
TQuorvane* ClientThatCalled(int port, const TempDir& work) {
    TQuorvane* client = ProgramClient(port, work);
    EXPECT_TRUE(client->LogIn(PMString(kDemoPassword)));
    EXPECT_EQ(PMString("Page 1"), client->GetItemNameByID("{PG-1}"));
    return client;
}

// About 60 KiB of the head of a call, its end never sent.
std::string UnendedHead() {
    std::string head = "POST /tessavo/services/zantrixservice.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (int i = 0; head.size() + 100 <= 60 * 1024; ++i)
        head += "X-Pad-" + std::to_string(i) + ": " + std::string(80, 'a') + "\r\n";
    return head;
}

// A connection of the many from a loopback address of its own eight: each
// address's slow places hold all of its connections.
int ConnectOneOfMany(int port, size_t i) {
    const std::string from = "127.0.0." + std::to_string(2 + i / 8);
    return ConnectLoopback(port, from.c_str());
}

// A thousand connections that each hold 60 KiB of a request head they never
// end grow the server program by what its read-ahead bound allows, not by
// their bytes, and a client's call beside them is answered: it comes whole.
// The thousand come from many addresses and are neither slow nor late while
// the test runs, so that only a read at the bound lets the call through.
// Their bytes have all come and the server has accepted every one before
// the call connects: a server that reads all it is sent has read them by
// the time it answers. With fewer descriptors the connections, the bound
// and what they may grow the server by are fewer in proportion.
TEST(ServerProgramTest, HeadsHeldByManyConnectionsGrowItByItsReadAheadBoundOnly) {
    const RaisedDescriptorLimit limit;
    const ManyConnections many(limit);
    const long long allowed = (32ll << 20) * static_cast<long long>(many.count) / 1000;
    TempDir work;
    int port = 0;
    const pid_t pid = SpawnMeasuredServer(many.options, work, &port);
    ASSERT_GT(pid, 0);
    ASSERT_GT(port, 0) << ReadFileText(work.File("stderr"));
    TQuorvane* client = ClientThatCalled(port, work);
    const std::string head = UnendedHead();
    const long long before = ResidentBytes(pid);
    ASSERT_GT(before, 0);
    std::vector<int> holding;
    for (size_t i = 0; i < many.count; ++i) {
        holding.push_back(ConnectOneOfMany(port, i));
        ASSERT_GE(holding.back(), 0) << i;
        ASSERT_TRUE(SendAll(holding.back(), head)) << i;
    }
    ASSERT_TRUE(Eventually([&] { return ListenQueue(port) <= 0; }));
    EXPECT_EQ(PMString("Page 1"), client->GetItemNameByID("{PG-1}"));
    EXPECT_TRUE(client->LastCallAnswered());
    const long long grown = ResidentBytes(pid) - before;
    EXPECT_LE(grown, allowed) << "grown by " << grown / 1024 << " KiB";
    client->LogOut();
    for (int fd : holding) ::close(fd);
    const HostRun run = StopServerProgram(pid, work);
    EXPECT_EQ(0, run.exitCode) << run.err;
}

// A thousand connections that each send 60 KiB of a request head and then
// close grow the server program by no more at any moment than heads held
// may: each request comes whole (as far as it came) once its client has
// gone, and waits for a place with its bytes counted, so that the next
// ones read no further than the bound allows while the places serve them.
// The server's resident memory is read after each connection's step, and
// its peak (VmHWM, reset once it has served a call) once it has closed
// every one. The places the connections take and their threads cost the
// same with fewer of them: what they may grow the server by stays.
TEST(ServerProgramTest, HeadsOfManyConnectionsThatCloseGrowItByItsReadAheadBoundOnly) {
    const RaisedDescriptorLimit limit;
    const ManyConnections many(limit);
    const long long allowed = 32ll << 20;
    TempDir work;
    int port = 0;
    const pid_t pid = SpawnMeasuredServer(many.options, work, &port);
    ASSERT_GT(pid, 0);
    ASSERT_GT(port, 0) << ReadFileText(work.File("stderr"));
    ClientThatCalled(port, work)->LogOut();
    const std::string head = UnendedHead();
    const size_t descriptors = CountOpenDescriptors(pid);
    ResetResidentPeak(pid);
    const long long before = ResidentBytes(pid);
    ASSERT_GT(before, 0);
    long long peak = before;
    const auto sample = [&] { peak = std::max({peak, ResidentBytes(pid), ResidentPeakBytes(pid)}); };
    std::vector<int> leaving;
    for (size_t i = 0; i < many.count; ++i) {
        leaving.push_back(ConnectOneOfMany(port, i));
        ASSERT_GE(leaving.back(), 0) << i;
        ASSERT_TRUE(SendAll(leaving.back(), head)) << i;
        sample();
    }
    ASSERT_TRUE(Eventually([&] { return ListenQueue(port) <= 0; }));
    for (int fd : leaving) {
        ::close(fd);
        sample();
    }
    // Done once it has closed every one of them.
    EXPECT_TRUE(Eventually([&] {
        sample();
        return CountOpenDescriptors(pid) <= descriptors;
    })) << CountOpenDescriptors(pid)
        << " descriptors open, " << descriptors << " before";
    sample();
    RecordProperty("grownAtThePeakKiB", std::to_string((peak - before) / 1024));
    EXPECT_LE(peak - before, allowed) << "grown by " << (peak - before) / 1024 << " KiB at the peak";
    const HostRun run = StopServerProgram(pid, work);
    EXPECT_EQ(0, run.exitCode) << run.err;
}

// The byte of a large file of the fixture at the offset: not all alike.
char LargeFileByte(size_t at) { return static_cast<char>((at * 7 + at / 4093) & 0xff); }

// A large download that its client reads slowly grows the server program by
// none of its file: the file goes from the file to the client as the
// client takes it, neither read into memory whole nor kept whole for the
// client. The server's memory is read once the client has the answer's
// headers and first bytes: by then it has answered, and what it keeps for
// the client is there. Then the client reads it all, byte for byte.
TEST(ServerProgramTest, ALargeDownloadReadSlowlyGrowsItByNoneOfItsFile) {
    constexpr size_t kFileBytes = size_t(64) << 20;
    TempDir work;
    const std::string fixture = work.File("fixture");
    fs::create_directories(fixture + "/files");
    WriteFileText(fixture + "/fixture.json", R"({"users": [{"name": "demo", "password": "demo"}], "items": []})");
    {
        std::string bytes(kFileBytes, '\0');
        for (size_t i = 0; i < kFileBytes; ++i) bytes[i] = LargeFileByte(i);
        std::ofstream out(fixture + "/files/large.bin", std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good());
    }
    int port = 0;
    const pid_t pid = SpawnMeasuredServer({"--fixture", fixture}, work, &port);
    ASSERT_GT(pid, 0);
    ASSERT_GT(port, 0) << ReadFileText(work.File("stderr"));
    const long long before = ResidentBytes(pid);
    ASSERT_GT(before, 0);
    // A client that reads no faster than its small buffer lets it.
    const int fd = ConnectLoopback(port, nullptr, 16 * 1024);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(SendAll(fd, "GET /files/large.bin HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"));
    std::string head;
    size_t bodyAt = std::string::npos;
    char buf[16384];
    while (bodyAt == std::string::npos || head.size() == bodyAt) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        ASSERT_GT(n, 0) << head;
        head.append(buf, static_cast<size_t>(n));
        if (bodyAt == std::string::npos && (bodyAt = head.find("\r\n\r\n")) != std::string::npos) bodyAt += 4;
    }
    const long long grown = ResidentBytes(pid) - before;
    EXPECT_LT(grown, 16ll << 20) << "grown by " << grown / 1024 << " KiB";
    EXPECT_NE(std::string::npos, head.find("Content-Length: " + std::to_string(kFileBytes) + "\r\n")) << head;
    size_t received = head.size() - bodyAt, wrong = 0;
    for (size_t i = 0; i < received; ++i) wrong += head[bodyAt + i] != LargeFileByte(i);
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0; received += static_cast<size_t>(n))
        for (ssize_t i = 0; i < n; ++i) wrong += buf[i] != LargeFileByte(received + static_cast<size_t>(i));
    ::close(fd);
    EXPECT_EQ(kFileBytes, received);
    EXPECT_EQ(0u, wrong);
    const HostRun run = StopServerProgram(pid, work);
    EXPECT_EQ(0, run.exitCode) << run.err;
}

// Wrong use of the server program, one start a case.
struct ServerUseCase {
    const char* label;
    std::vector<std::string> args;  // WORK stands for the test's folder
};

const ServerUseCase kServerUseCases[] = {
    {"no fixture", {}},
    {"no such port", {"--fixture", "SAMPLE", "--port", "70000"}},
    {"no such option", {"--fixture", "SAMPLE", "--password", "x"}},
    {"no fixture file", {"--fixture", "WORK"}},
    {"no script file", {"--fixture", "SAMPLE", "--script", "WORK/none"}},
    {"script not a regular file", {"--fixture", "SAMPLE", "--script", "/dev/zero"}},
    {"script a folder", {"--fixture", "SAMPLE", "--script", "WORK"}},
    {"script too large", {"--fixture", "SAMPLE", "--script", "WORK/big"}},
    {"deadline below 100 ms", {"--fixture", "SAMPLE", "--request-deadline", "5"}},
    {"read-ahead bound below 64 KiB", {"--fixture", "SAMPLE", "--max-read-ahead-bytes", "65535"}},
};

class ServerProgramUseTest : public ::testing::TestWithParam<ServerUseCase> {};

TEST_P(ServerProgramUseTest, RefusesWrongUse) {
    TempDir work;
    WriteFileText(work.File("stdin"), "");
    WriteFileText(work.File("big"), "{\"GetItemNameByID\": [" + std::string(2 << 20, ' ') + "]}");
    std::vector<std::string> args = GetParam().args;
    for (std::string& a : args) {
        if (a.rfind("SAMPLE", 0) == 0) a = SampleFixture() + a.substr(6);
        if (a.rfind("WORK", 0) == 0) a = work.Path() + a.substr(4);
    }
    const HostRun run = Wait(Spawn("zantrix-server", args, work.File("stdin"), work), std::chrono::seconds(20), work);
    EXPECT_NE(0, run.exitCode);
    EXPECT_NE(std::string::npos, run.err.find("zantrix-server:")) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Lines, ServerProgramUseTest, ::testing::ValuesIn(kServerUseCases),
                         CaseNameOf<&ServerUseCase::label>());

// A stop signal the caller set aside when it started the server (nohup, a
// shell's background job) stays so: SIGINT ignored at the start does not
// stop it, SIGTERM still does.
TEST(ServerProgramTest, AStopIgnoredAtTheStartStaysIgnored) {
    TempDir work;
    int port = 0;
    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(0, sigaction(SIGINT, &ignore, &before));
    const pid_t pid = SpawnServerProgram({}, work, &port);
    sigaction(SIGINT, &before, nullptr);
    ASSERT_GT(pid, 0);
    ASSERT_GT(port, 0) << ReadFileText(work.File("stderr"));
    kill(pid, SIGINT);
    // the server looks for a stop every tenth of a second: given many times that
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int status = 0;
    EXPECT_EQ(0, waitpid(pid, &status, WNOHANG)) << "SIGINT stopped the server";
    TQuorvane* client = ProgramClient(port, work);
    EXPECT_TRUE(client->LogIn(PMString(kDemoPassword))) << ReadFileText(work.File("stderr"));
    client->LogOut();
    const HostRun run = StopServerProgram(pid, work);
    EXPECT_EQ(0, run.exitCode) << run.err;
    EXPECT_NE(std::string::npos, run.out.find("zantrix-server: stopped")) << run.out;
}

// The request log is opened as `>>` opens it, by the rule of every output
// a user names: the lines before stay, and another user's link at its name
// is refused before the server serves.
TEST(ServerProgramTest, TheLogKeepsItsEarlierLinesAndNoOtherUsersLinkIsFollowed) {
    TempDir work;
    WriteFileText(work.File("log.jsonl"), "an earlier line\n");
    int port = 0;
    const pid_t pid = SpawnServerProgram({"--log", work.File("log.jsonl")}, work, &port);
    ASSERT_GT(port, 0) << ReadFileText(work.File("stderr"));
    TQuorvane* client = ProgramClient(port, work);
    EXPECT_TRUE(client->LogIn(PMString(kDemoPassword)));
    client->LogOut();
    EXPECT_EQ(0, StopServerProgram(pid, work).exitCode);
    const std::string log = ReadFileText(work.File("log.jsonl"));
    EXPECT_EQ(0u, log.rfind("an earlier line\n{", 0)) << log;
    EXPECT_NE(std::string::npos, log.find("\"LogIn\"")) << log;

    if (geteuid() != 0) GTEST_SKIP() << "only root makes a link of another user";
    WriteFileText(work.File("victim"), "the user's own\n");
    ASSERT_EQ(0, symlink(work.File("victim").c_str(), work.File("linked.jsonl").c_str()));
    ASSERT_EQ(0, lchown(work.File("linked.jsonl").c_str(), 65534, 65534));
    const HostRun run = Wait(Spawn("zantrix-server", {"--fixture", SampleFixture(), "--log", work.File("linked.jsonl")},
                                   work.File("stdin"), work),
                             std::chrono::seconds(20), work);
    EXPECT_EQ(1, run.exitCode);
    EXPECT_NE(std::string::npos, run.err.find("zantrix-server: cannot write the log to " + work.File("linked.jsonl") +
                                              ": a symbolic link of another user"))
        << run.err;
    EXPECT_EQ("the user's own\n", ReadFileText(work.File("victim")));
}

// At its descriptor limit the server still serves every file it has and
// every new client: a thousand clients that ask for a large file and read
// none of it hold their connections and the file each answer is read
// from; those held longest make way for the new ones, so that the places
// always find a descriptor for the file they open, and none is answered
// 404 (or 503) for want of one. With fewer descriptors for this test's
// clients, the server's limit is fewer in proportion.
TEST(ServerProgramTest, AtItsDescriptorLimitItServesEveryFileAndANewClient) {
    const RaisedDescriptorLimit limit;
    const ManyConnections many(limit);
    const rlim_t serverLimit = static_cast<rlim_t>(many.count * 3 / 5);
    TempDir work, fixture;
    fs::copy(SampleFixture(), fixture.Path(), fs::copy_options::recursive);
    WriteFileText(fixture.File("files/large.bin"), std::string(size_t(8) << 20, 'x'));
    WriteFileText(work.File("stdin"), "");
    const pid_t pid = SpawnWithDescriptorLimit(
        "zantrix-server", {"--fixture", fixture.Path(), "--port-file", work.File("port"), "--request-deadline", "600000"},
        work.File("stdin"), work, serverLimit);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(Eventually([&] { return !ReadFileText(work.File("port")).empty(); })) << ReadFileText(work.File("stderr"));
    const int port = std::stoi(ReadFileText(work.File("port")));
    const std::string ask = "GET /files/large.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::vector<int> asking;
    for (size_t i = 0; i < many.count; ++i) {
        asking.push_back(ConnectLoopback(port, nullptr, 4096));
        ASSERT_GE(asking.back(), 0) << i;
        ASSERT_TRUE(SendAll(asking.back(), ask)) << i;
    }
    ASSERT_TRUE(Eventually([&] { return ListenQueue(port) <= 0; }));
    // a new client beside them
    const int fresh = ConnectLoopback(port);
    ASSERT_GE(fresh, 0);
    ASSERT_TRUE(SendAll(fresh, "GET /files/catalog.xml HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"));
    std::string answer;
    char buffer[16384];
    for (ssize_t n; (n = ::recv(fresh, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<size_t>(n));
    ::close(fresh);
    EXPECT_EQ(0u, answer.rfind("HTTP/1.1 200 ", 0)) << answer.substr(0, 200);
    EXPECT_NE(std::string::npos, answer.find(ReadFileText(fixture.File("files/catalog.xml"))));
    EXPECT_LT(CountOpenDescriptors(pid), serverLimit);
    // what each of the thousand has been answered: the file, or nothing yet
    // (closed to make way, or not served yet)
    std::map<std::string, int> answers;
    for (const int fd : asking) {
        char head[12];
        const ssize_t n = ::recv(fd, head, sizeof head, MSG_DONTWAIT);
        ++answers[n > 0 ? std::string(head, static_cast<size_t>(n)) : "(none)"];
        ::close(fd);
    }
    for (const auto& [status, count] : answers)
        EXPECT_TRUE(status == "HTTP/1.1 200" || status == "(none)") << count << " answered " << status;
    const HostRun run = StopServerProgram(pid, work);
    EXPECT_EQ(0, run.exitCode) << run.err;
}

// A FIFO at --port-file or --log that nobody reads is waited for in the
// server's own name, and the first SIGINT or SIGTERM ends the wait and the
// server at once, with the stop's status; nothing is sent into the FIFO.
struct FifoStopCase {
    const char* name;
    const char* option;  // the output at the FIFO
    int signal;
    int status;
};

class ServerFifoStopTest : public ::testing::TestWithParam<FifoStopCase> {};

TEST_P(ServerFifoStopTest, EndsTheWaitAndTheServer) {
    const FifoStopCase& c = GetParam();
    TempDir work;
    WriteFileText(work.File("stdin"), "");
    const std::string fifo = work.File("out.fifo");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    std::vector<std::string> args{"--fixture", SampleFixture(), c.option, fifo};
    if (std::string(c.option) == "--log") args.insert(args.end(), {"--port-file", work.File("port")});
    const pid_t pid = Spawn("zantrix-server", args, work.File("stdin"), work);
    ASSERT_GT(pid, 0);
    const std::string waiting = "zantrix-server: waiting for a reader of the FIFO " + fifo + " (Ctrl-C stops)\n";
    EXPECT_TRUE(Eventually([&] { return ReadFileText(work.File("stderr")).find(waiting) != std::string::npos; }))
        << ReadFileText(work.File("stderr"));
    kill(pid, c.signal);
    // a stop the wait does not hear is killed after a few seconds: -1
    const HostRun run = Wait(pid, std::chrono::seconds(5), work);
    EXPECT_EQ(c.status, run.exitCode) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("zantrix-server: stopped; not finished, so not written: " + fifo))
        << run.err;
    EXPECT_EQ(std::string::npos, run.err.find("layout-host")) << run.err;
    const int read = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(read, 0);
    char byte;
    EXPECT_EQ(0, ::read(read, &byte, 1)) << "something was sent into the FIFO";
    ::close(read);
}

INSTANTIATE_TEST_SUITE_P(Outputs, ServerFifoStopTest,
                         ::testing::Values(FifoStopCase{"PortFileAtSigterm", "--port-file", SIGTERM, 143},
                                           FifoStopCase{"PortFileAtSigint", "--port-file", SIGINT, 130},
                                           FifoStopCase{"LogAtSigterm", "--log", SIGTERM, 143},
                                           FifoStopCase{"LogAtSigint", "--log", SIGINT, 130}),
                         CaseNameOf<&FifoStopCase::name>());

}  // namespace
