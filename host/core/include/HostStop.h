// A stop asked of the process by a signal: SIGINT, SIGTERM or SIGHUP, and
// SIGQUIT while a prompt that has silenced the terminal takes it
// (TakeQuitSignal). The first one asks the command under way to stop at its
// next safe point (between documents, steps or downloads): it is noted, and
// the command looks for it there; a wait for a FIFO's reader looks for it
// as it waits, and ends (NoteOutputStopped). A second one ends the process at once, after removing
// every temporary file of the process (those of the safe writes under way,
// the held and the noted ones: FileUtils::RemoveTemporaryFilesUnderWay), so
// no file is left cut (exit status 128 and the signal's number), and clears
// the line of progress a terminal shows (NoteProgressLine). The first one
// again from the process that sent it (kill, sigqueue) within a second of
// it is the same stop, not a second one: `timeout` sends its signal to the
// command and then to its own process group. One the system sends (a
// terminal's Ctrl-C or hang-up), one from another process, another signal,
// or the same sender's after that second is a second one. A stop signal
// that is ignored when the program starts (nohup's SIGHUP, the SIGINT and
// SIGQUIT of a job a shell starts in the background) stays ignored for the
// whole run.
#pragma once
#include <string>

namespace HostStop {
// Installs the handlers of the three signals (once a process), but for
// those that are ignored, and lets them in (a program's start may block
// them until then, so that one that comes before is held, not fatal;
// blocking leaves what a signal does as the caller set it); ignores
// SIGXFSZ: a write past the file size limit then fails with EFBIG and is
// told as any refused write ("File too large").
void InstallSignalHandlers();
// While `take` holds, SIGQUIT (Ctrl-\) asks for the stop as the three others
// do, so that a prompt that has silenced the terminal gives it its
// settings back before the process ends; otherwise it does what it did
// before (its default action). One that is ignored stays ignored. The
// prompt blocks it, as the others, while the terminal is silent, and lets
// it in only while it waits for a key.
void TakeQuitSignal(bool take);
// The signal that asked for the stop; 0 while none has.
int GetSignal();
bool IsAsked();
// "SIGINT", "SIGTERM", "SIGHUP", "SIGQUIT" (else "a signal").
const char* GetSignalName(int signal);
// The exit status of a command stopped by the signal: 128 and its number
// (130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP, 131 for SIGQUIT).
int GetExitStatus(int signal);
// Notes a stop as the first signal would (the host's own and tests' use).
void Ask(int signal);
// The terminal (its file descriptor) whose last line shows the progress of
// a run now, which a second signal clears ("\r" and "ESC [ K") before it
// ends the process; -1 once no progress shows.
void NoteProgressLine(int fd);
// Forgets a stop noted before, that an output was whole and a line of
// progress (tests).
void Forget();
// The command's output is whole (an export printed its JSON): a stop that
// comes after it no longer changes the command's exit status.
void NoteOutputWhole();
bool IsOutputWhole();
// A wait for a FIFO's reader that the stop ended, leaving its output
// unwritten (FileUtils::OpenStreamTarget): the command is stopped, whatever
// else it finished.
void NoteOutputStopped();
bool IsOutputStopped();
// The command whose name the host's own lines on standard error begin with
// ("PROGRAM COMMAND: "; "PROGRAM: " while none is noted), PROGRAM being the
// name the program was started by ("layout-host", "zantrix-server").
void NoteCommand(const std::string& name);
// Says on standard error, on a line of its own (a line of progress shown
// there is cleared first), what the run waits for and that Ctrl-C stops it:
// "PROGRAM COMMAND: waiting for WHAT (Ctrl-C stops)".
void TellWaiting(const std::string& what);
}  // namespace HostStop
