// layout-host started by a test as a process of its own, with the standard
// streams, limits and signal settings the test gives it, and waited for
// within a bound (the process is killed when it takes longer).
#pragma once
#include <sys/resource.h>
#include <sys/types.h>

#include <string>
#include <vector>

struct HostStart {
    std::vector<std::string> args;  // after the program's name
    std::vector<std::string> env;   // "NAME=VALUE" set, "NAME" unset, for this process
    std::string workingFolder;      // its current folder ("": the test's)
    // Its standard input, output and error (-1: /dev/null); a terminal
    // given as `terminal` becomes its controlling terminal and all three.
    int in = -1, out = -1, err = -1;
    int terminal = -1;
    // With a terminal: started as the foreground job of a small shell that
    // holds the terminal, as a shell with job control starts it, so that
    // its process group is not orphaned and a stop (SIGTSTP) stops it
    // (StartedHost::WaitForStop); the shell ends with its status.
    bool asJob = false;
    rlim_t fileSizeLimit = 0;  // 0: the test's own
    bool pipeSignalIgnored = false;
    // Signals ignored when it starts, as nohup (SIGHUP) or a shell (SIGINT
    // and SIGQUIT of a job of the background) leaves them to a command.
    std::vector<int> ignoredSignals;
    // Run as an unprivileged user (nobody) when the test runs as root, so
    // that a folder's permissions bind it.
    bool unprivileged = false;
};

class StartedHost {
public:
    explicit StartedHost(const HostStart& start);
    ~StartedHost();
    StartedHost(const StartedHost&) = delete;
    StartedHost& operator=(const StartedHost&) = delete;

    bool Started() const { return fPid > 0 && fHostPid > 0; }
    // The host's process (the job's, not its shell's).
    pid_t Pid() const { return fHostPid; }
    // Waits for the end, at most the seconds (then kills it), reading what
    // comes on `drain` meanwhile into *drained (a terminal's other side, so
    // that the process never waits for its reader). The wait status; -1 when
    // it did not end by itself.
    int Wait(int seconds, int drain = -1, std::string* drained = nullptr);
    // Reads from `from` until the text has come (at most the seconds);
    // whether it came. What was read goes to *read.
    static bool ReadUntil(int from, const std::string& text, int seconds, std::string* read);
    // A job's: waits until its shell saw it stop (at most the seconds);
    // whether it did.
    bool WaitForStop(int seconds);

private:
    pid_t fPid = -1;  // the process waited for: the host, or a job's shell
    pid_t fHostPid = -1;
    int fShellNews = -1;  // a job's shell writes the host's process ID, then "S" at each stop
    int fPidFd = -1;
    bool fEnded = false;
};

// A pseudo-terminal pair for a started host's terminal, closed with it.
struct PseudoTerminal {
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;
    bool IsOpen() const { return master >= 0 && slave >= 0; }
    int master = -1;  // the test's side
    int slave = -1;   // the host's
};

// The layout-host beside the tests.
std::string LayoutHostProgram();
// The exit code a wait status gives (-1 when the process did not exit).
int ExitCodeOf(int status);
