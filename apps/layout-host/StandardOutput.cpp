/*
 * Swaps the stream buffer of std::cout for one that writes to descriptor 1 and remembers the errno
 * of the first failed write. Characters collect in a fixed space that overflow, xsputn and sync
 * empty through WriteOut, which alone calls write. Once the error is set, no further write is
 * tried. The error is final only after Finish, since text may still wait in the buffer.
 */
#include "StandardOutput.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <vector>

class StandardOutput::Buffer : public std::streambuf {
public:
    Buffer() : fSpace(64 * 1024), fLines(::isatty(STDOUT_FILENO) == 1) {
        setp(fSpace.data(), fSpace.data() + fSpace.size());
    }

    int GetError() const { return fError; }

    // Writes out what is buffered; false once a write failed.
    bool WriteOut() {
        const char* at = pbase();
        const char* const end = pptr();
        while (fError == 0 && at < end) {
            const ssize_t n = ::write(STDOUT_FILENO, at, static_cast<size_t>(end - at));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                fError = n < 0 ? errno : EIO;
                break;
            }
            at += n;
        }
        // The space is emptied after a failure too: unsent text is dropped.
        setp(fSpace.data(), fSpace.data() + fSpace.size());
        return fError == 0;
    }

protected:
    int_type overflow(int_type c) override {
        if (!WriteOut()) return traits_type::eof();
        // An eof argument asks for a flush only; returning it unchanged would signal failure.
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        if (fLines && c == '\n' && !WriteOut()) return traits_type::eof();
        return c;
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override {
        if (fError != 0) return 0;
        for (std::streamsize done = 0; done < count;) {
            if (pptr() == epptr() && !WriteOut()) return done;
            const std::streamsize room = epptr() - pptr();
            // With an empty buffer, 100000 bytes go in as 65536, then, after a WriteOut, 34464.
            const std::streamsize part = count - done < room ? count - done : room;
            std::memcpy(pptr(), text + done, static_cast<size_t>(part));
            pbump(static_cast<int>(part));
            done += part;
        }
        if (fLines && std::memchr(text, '\n', static_cast<size_t>(count)) && !WriteOut()) return 0;
        return count;
    }

    int sync() override { return WriteOut() ? 0 : -1; }

private:
    std::vector<char> fSpace;
    const bool fLines;
    int fError = 0;
};

StandardOutput::StandardOutput() : fBuffer(new Buffer), fFormer(std::cout.rdbuf(fBuffer.get())) {}

StandardOutput::~StandardOutput() {
    Finish();
    // Must come before fBuffer is destroyed, or std::cout would keep a dangling buffer.
    std::cout.rdbuf(fFormer);
}

int StandardOutput::Finish() {
    std::cout.flush();
    // A stream already in a failed state may skip the flush, so the buffer is emptied directly as
    // well.
    fBuffer->WriteOut();
    return fBuffer->GetError();
}

int StandardOutput::GetStatusAfter(int status, int error, const std::string& command, std::string* message) {
    message->clear();
    if (error == 0) return status;
    *message = "layout-host" + (command.empty() ? "" : " " + command) +
               ": cannot write the standard output: " + std::strerror(error);
    return status == 0 ? 1 : status;
}
