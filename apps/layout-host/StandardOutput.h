// The program's standard output, checked: while a StandardOutput lives,
// std::cout writes through a buffer of its own to descriptor 1 and keeps
// the cause of the first write that fails; what comes after it is dropped
// (the stream is bad from then on). To a terminal each line goes out as it
// ends; elsewhere the buffer goes out when full, when standard error is
// written (std::cerr is tied to std::cout) and at the end.
#pragma once
#include <iosfwd>
#include <memory>
#include <string>

class StandardOutput {
public:
    StandardOutput();
    ~StandardOutput();
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;

    // Hands what is buffered to the descriptor; 0 when everything written
    // so far went out whole, else the error number of the failed write.
    int Finish();

    // The exit status of a run whose command gave `status` once its
    // standard output ended with `error` (Finish): a failed write is an
    // error of the run: "layout-host COMMAND: cannot write the standard
    // output: REASON" in *message (without " COMMAND" before a command is
    // known), and the status 1 when the command had not failed already.
    static int GetStatusAfter(int status, int error, const std::string& command, std::string* message);

private:
    class Buffer;
    std::unique_ptr<Buffer> fBuffer;
    std::streambuf* fFormer;
};
