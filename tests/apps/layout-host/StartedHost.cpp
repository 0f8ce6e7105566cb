/*
 * Starts layout-host as a child process with the arguments, environment, descriptors, terminal,
 * limits and user a test asks for, and waits with a time limit for its output, stop or end. With
 * asJob a small shell process stands in between: it leads the terminal's session, forks the host
 * into a group of its own, and sends the host's ID and then an S for each stop through a pipe. So
 * fPid is the process to wait for and fHostPid the host itself; without a job they are equal.
 */
#include "StartedHost.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "TestSupport.h"

extern char** environ;

namespace {

// Milliseconds left until the moment (0 when past).
int MillisecondsUntil(std::chrono::steady_clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Reads what is there; false at its end.
bool ReadAvailable(int fd, std::string* into) {
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // An error counts as the end too: on Linux the master of a pseudo-terminal gives EIO, not 0,
    // once its slave is closed.
    if (n <= 0) return false;
    if (into) into->append(buf, static_cast<size_t>(n));
    return true;
}

}  // namespace

PseudoTerminal::PseudoTerminal() {
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) master = slave = -1;
}

PseudoTerminal::~PseudoTerminal() {
    if (master >= 0) ::close(master);
    if (slave >= 0) ::close(slave);
}

std::string LayoutHostProgram() { return BuildBinDir() + "/layout-host"; }

int ExitCodeOf(int status) { return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

StartedHost::StartedHost(const HostStart& start) {
    // Everything the child needs is made before the fork: after it, only
    // calls that are safe in a child of a threaded process.
    const std::string program = LayoutHostProgram();
    std::vector<std::string> words = {program};
    words.insert(words.end(), start.args.begin(), start.args.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must not change from here until execve.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        // NAME=value replaces an inherited entry, a bare NAME only removes it. The = in the
        // comparison keeps a change of HOME from matching HOMEPAGE=x.
        for (const std::string& change : start.env) {
            const std::string name = change.substr(0, change.find('='));
            replaced = replaced || entry.compare(0, name.size() + 1, name + "=") == 0;
        }
        if (!replaced) environment.push_back(entry);
    }
    for (const std::string& change : start.env)
        if (change.find('=') != std::string::npos) environment.push_back(change);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    const bool dropRights = start.unprivileged && ::geteuid() == 0;

    const bool asJob = start.asJob && start.terminal >= 0;
    int news[2] = {-1, -1};
    // Close-on-exec keeps the host from holding the write end, so the pipe ends when the shell
    // does.
    if (asJob && ::pipe2(news, O_CLOEXEC) != 0) return;

    fPid = ::fork();
    if (fPid != 0) {
        // This descriptor becomes readable when the process ends, which lets Wait poll it beside
        // the output.
        if (fPid > 0) fPidFd = static_cast<int>(::syscall(SYS_pidfd_open, fPid, 0));
        fHostPid = fPid;
        if (!asJob) return;
        ::close(news[1]);
        fShellNews = news[0];
        pid_t job = -1;
        // The read blocks until the shell has sent the job's ID; a shell that fails earlier closes
        // the pipe, and the ID becomes -1.
        if (fPid < 0 || ::read(fShellNews, &job, sizeof job) != static_cast<ssize_t>(sizeof job)) job = -1;
        fHostPid = job;
        return;
    }
    // From here on the child runs. It leaves by _exit, which skips the exit handlers copied from
    // the test, with a code from 120 up that points to the failed step.
    const int none = ::open("/dev/null", O_RDWR);
    if (start.terminal >= 0) {
        // Only a session leader without a controlling terminal can take one, hence setsid first.
        if (::setsid() < 0 || ::ioctl(start.terminal, TIOCSCTTY, 0) != 0) ::_exit(120);
        for (int fd = 0; fd < 3; ++fd) ::dup2(start.terminal, fd);
    }
    if (asJob) {
        const pid_t job = ::fork();
        if (job < 0) ::_exit(124);
        if (job == 0) {
            // a process group of its own, the terminal's foreground one (SIGTTOU
            // held, as a job of the background may not take the terminal else)
            sigset_t ttou, before;
            sigemptyset(&ttou);
            sigaddset(&ttou, SIGTTOU);
            ::setpgid(0, 0);
            ::sigprocmask(SIG_BLOCK, &ttou, &before);
            if (::tcsetpgrp(0, ::getpid()) != 0) ::_exit(125);
            ::sigprocmask(SIG_SETMASK, &before, nullptr);
        } else {
            // the shell: tells the job's ID and each stop, and ends as the job does
            ::setpgid(job, job);
            if (::write(news[1], &job, sizeof job) != static_cast<ssize_t>(sizeof job)) ::_exit(126);
            for (;;) {
                int status = 0;
                if (::waitpid(job, &status, WUNTRACED) < 0) {
                    if (errno == EINTR) continue;
                    ::_exit(127);
                }
                if (WIFSTOPPED(status)) {
                    if (::write(news[1], "S", 1) != 1) ::_exit(126);
                    continue;
                }
                // The shell copies the job's end, by exit code or by signal, so that the status
                // Wait gets from the shell reads as the host's.
                if (WIFEXITED(status)) ::_exit(WEXITSTATUS(status));
                ::signal(WTERMSIG(status), SIG_DFL);
                ::kill(::getpid(), WTERMSIG(status));
                ::_exit(128);
            }
        }
    }
    if (start.terminal < 0) {
        ::dup2(start.in >= 0 ? start.in : none, 0);
        ::dup2(start.out >= 0 ? start.out : none, 1);
        ::dup2(start.err >= 0 ? start.err : none, 2);
    }
    if (start.fileSizeLimit > 0) {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = start.fileSizeLimit;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(121);
    }
    if (!start.workingFolder.empty() && ::chdir(start.workingFolder.c_str()) != 0) ::_exit(129);
    ::signal(SIGPIPE, start.pipeSignalIgnored ? SIG_IGN : SIG_DFL);
    // An ignored signal stays ignored through execve, unlike one with a handler.
    for (int signal : start.ignoredSignals) ::signal(signal, SIG_IGN);
    // The user changes last: after setuid the process no longer has the right to change its
    // groups.
    if (dropRights && (::setgroups(0, nullptr) != 0 || ::setgid(kBoundUserID) != 0 || ::setuid(kBoundUserID) != 0)) ::_exit(122);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(123);
}

StartedHost::~StartedHost() {
    if (fPid > 0 && !fEnded) {
        // Killing the shell alone would leave the job running, so the host is killed first.
        if (fHostPid > 0 && fHostPid != fPid) ::kill(fHostPid, SIGKILL);
        ::kill(fPid, SIGKILL);
        ::waitpid(fPid, nullptr, 0);
    }
    if (fPidFd >= 0) ::close(fPidFd);
    if (fShellNews >= 0) ::close(fShellNews);
}

bool StartedHost::WaitForStop(int seconds) {
    if (fShellNews < 0) return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        pollfd news = {fShellNews, POLLIN, 0};
        const int left = MillisecondsUntil(until);
        if (left == 0 || ::poll(&news, 1, left) <= 0) return false;
        char what = 0;
        if (::read(fShellNews, &what, 1) != 1) return false;
        if (what == 'S') return true;
    }
}

int StartedHost::Wait(int seconds, int drain, std::string* drained) {
    if (fPid <= 0 || fEnded) return -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool ended = false;
    while (!ended) {
        const int left = MillisecondsUntil(until);
        if (left == 0) break;
        pollfd fds[2] = {{fPidFd, POLLIN, 0}, {drain, POLLIN, 0}};
        if (::poll(fds, drain >= 0 ? 2 : 1, left) < 0 && errno != EINTR) break;
        // Reading along keeps a host that writes much from blocking on a full pipe. At the end of
        // the output drain becomes -1, or poll would return at once again and again.
        if (drain >= 0 && (fds[1].revents & (POLLIN | POLLHUP)) && !ReadAvailable(drain, drained)) drain = -1;
        ended = fds[0].revents & POLLIN;
    }
    int status = 0;
    if (!ended && fHostPid > 0 && fHostPid != fPid) ::kill(fHostPid, SIGKILL);
    if (!ended) ::kill(fPid, SIGKILL);
    ::waitpid(fPid, &status, 0);
    // The child is reaped and its ID may be given to another process, so the destructor and a
    // second Wait must leave it alone.
    fEnded = true;
    // what the process wrote before it ended
    while (ended && drain >= 0) {
        pollfd last = {drain, POLLIN, 0};
        if (::poll(&last, 1, 0) <= 0 || !ReadAvailable(drain, drained)) break;
    }
    return ended ? status : -1;
}

bool StartedHost::ReadUntil(int from, const std::string& text, int seconds, std::string* read) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // All text read so far is searched, so a match split over two reads is found, and one already
    // present returns without reading.
    while (read->find(text) == std::string::npos) {
        const int left = MillisecondsUntil(until);
        pollfd in = {from, POLLIN, 0};
        if (left == 0 || ::poll(&in, 1, left) <= 0 || !ReadAvailable(from, read)) return false;
    }
    return true;
}
