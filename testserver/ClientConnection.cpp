#include "ClientConnection.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// A TLS session reads and writes its socket itself: the socket must not
// wait (the runtime may have changed its mode while it served).
void KeepFromWaiting(int socket) {
    const int flags = ::fcntl(socket, F_GETFL);
    if (flags >= 0 && !(flags & O_NONBLOCK)) ::fcntl(socket, F_SETFL, flags | O_NONBLOCK);
}

// What a TLS call's result means for the connection.
Transfer TlsOutcome(ClientConnection& connection, int result) {
    switch (SSL_get_error(connection.tls, result)) {
        case SSL_ERROR_WANT_READ:
            connection.tlsWantsToWrite = false;
            return Transfer::kNotNow;
        case SSL_ERROR_WANT_WRITE:
            connection.tlsWantsToWrite = true;
            return Transfer::kNotNow;
        case SSL_ERROR_SYSCALL:
            // errno is cleared before each call: 0 here is the client's end.
            return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK ? Transfer::kNotNow : Transfer::kEnded;
        default:
            return Transfer::kEnded;
    }
}

// One read or write of the connection: `tls` makes it on the TLS session,
// `plain` on the socket; each gives the bytes moved, or what failed.
template <class Tls, class Plain>
Transfer MoveBytes(ClientConnection& connection, size_t* moved, Tls tls, Plain plain) {
    *moved = 0;
    if (connection.tls) {
        KeepFromWaiting(connection.socket);
        ERR_clear_error();
        errno = 0;
        const int n = tls(connection.tls);
        if (n > 0) *moved = static_cast<size_t>(n);
        return n > 0 ? Transfer::kMoved : TlsOutcome(connection, n);
    }
    for (;;) {
        const ssize_t n = plain(connection.socket);
        if (n > 0) *moved = static_cast<size_t>(n);
        if (n > 0) return Transfer::kMoved;
        if (n < 0 && errno == EINTR) continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? Transfer::kNotNow : Transfer::kEnded;
    }
}

// The most of an answer's file read into memory at a time, for TLS: one
// record's worth. A connection that takes its answer slowly keeps its piece
// for as long (a thousand such connections, a thousand pieces), and a
// piece's end is a record's end whatever the records' size (16 KiB, or the
// shorter fragments a client may ask for), so the records, and the bytes
// the client reads, are those that larger pieces made.
constexpr size_t kFilePieceBytes = 16 * 1024;

// A TLS call moves at most an int's worth: a larger piece goes in several.
int TlsPiece(size_t length) { return static_cast<int>(std::min<size_t>(length, 1u << 30)); }

Transfer WriteSome(ClientConnection& connection, const char* bytes, size_t length, size_t* moved) {
    return MoveBytes(
        connection, moved, [&](SSL* ssl) { return SSL_write(ssl, bytes, TlsPiece(length)); },
        [&](int socket) { return ::send(socket, bytes, length, MSG_DONTWAIT | MSG_NOSIGNAL); });
}

// Lets the TLS session go: a close alert when its hand-shake was done,
// then the session itself (the socket stays open).
void ReleaseTls(ClientConnection& connection) {
    if (!connection.tls) return;
    SSL* ssl = connection.tls;
    connection.tls = nullptr;
    // The alert is sent if it can be at once: a client that reads nothing
    // holds up no one.
    if (connection.socket >= 0) KeepFromWaiting(connection.socket);
    if (connection.tlsReady) SSL_shutdown(ssl);
    SSL_free(ssl);
    connection.tlsReady = false;
}

}  // namespace

Transfer ReadSome(ClientConnection& connection, char* buffer, size_t length, size_t* moved) {
    return MoveBytes(
        connection, moved, [&](SSL* ssl) { return SSL_read(ssl, buffer, TlsPiece(length)); },
        [&](int socket) { return ::recv(socket, buffer, length, MSG_DONTWAIT); });
}

size_t ReadAheadHeld(const ClientConnection& connection) {
    return connection.pending.size() + connection.arriving.LineBytes();
}

namespace {

// Frames the bytes read ahead that the frame has not looked at yet.
void FrameArriving(ClientConnection& connection) {
    connection.framed += connection.arriving.Take(connection.pending.data() + connection.framed,
                                                  connection.pending.size() - connection.framed);
}

// The first bytes of the request have come.
void NoteBegun(ClientConnection& connection) {
    if (connection.begun == ClientConnection::Clock::time_point{}) connection.begun = ClientConnection::Clock::now();
}

// Whether the request `pending` begins with is served as it is: whole, or
// its end not to be found, or as much of it as is read ahead.
bool IsServedAsItIs(const ClientConnection& connection) {
    return connection.pending.size() >= kReadAheadBytes || connection.arriving.IsComplete() ||
           connection.arriving.IsUnframed();
}

// The number of bytes that have come on the socket and wait to be read
// (for TLS, before they are deciphered); 0 when it cannot tell.
size_t BytesWaiting(int socket) {
    int waiting = 0;
    return ::ioctl(socket, FIONREAD, &waiting) == 0 && waiting > 0 ? static_cast<size_t>(waiting) : 0;
}

// Appends the bytes read to `pending`, which takes no more room than the
// bytes it is to hold: when it grows, it makes room for those read and
// those that wait to be read, `most` at most of both, rather than doubling
// (a head of 60 KiB takes 60 KiB, not 64, nor the 16 and 32 KiB it passes
// on the way).
void KeepRead(ClientConnection& connection, const char* bytes, size_t count, size_t most) {
    ReadAheadBuffer& pending = connection.pending;
    if (pending.capacity() - pending.size() < count) {
        const size_t wanted = pending.size() + std::max(count, std::min(most, count + BytesWaiting(connection.socket)));
        ReadAheadBuffer grown;
        grown.reserve(wanted);
        grown.append(pending);
        pending.swap(grown);
    }
    pending.append(bytes, count);
}

}  // namespace

Arrival ReadNextRequest(ClientConnection& connection, size_t budget) {
    char buffer[kReadPieceBytes];
    Transfer read = Transfer::kMoved;
    bool heldBack = false;
    for (;;) {
        FrameArriving(connection);
        if (connection.pending.size() >= kReadAheadBytes) break;
        const size_t held = ReadAheadHeld(connection);
        if (held >= budget) {
            heldBack = true;
            break;
        }
        // A piece takes no more than the budget leaves (the frame's copy of
        // the line its bytes begin may go beyond by the piece).
        const size_t most = std::min(kReadAheadBytes - connection.pending.size(), budget - held);
        size_t moved = 0;
        read = ReadSome(connection, buffer, std::min(sizeof buffer, most), &moved);
        if (read != Transfer::kMoved) break;
        NoteBegun(connection);
        KeepRead(connection, buffer, moved, most);
    }
    if (connection.pending.empty())
        return read == Transfer::kEnded ? Arrival::kGone : heldBack ? Arrival::kHeldBack : Arrival::kNothing;
    if (read == Transfer::kEnded || IsServedAsItIs(connection)) return Arrival::kWhole;
    return heldBack ? Arrival::kHeldBack : Arrival::kArriving;
}

Arrival ReadWholeRequestOnly(ClientConnection& connection, size_t most) {
    FrameArriving(connection);
    if (IsServedAsItIs(connection)) return Arrival::kWhole;
    const bool none = connection.pending.empty();
    char look[4096];
    const size_t want = connection.tls ? 1 : std::min({most, sizeof look, kReadAheadBytes - connection.pending.size()});
    ssize_t n = 0;
    if (connection.tls && SSL_pending(connection.tls) > 0) {
        n = 1;
    } else {
        do {
            n = ::recv(connection.socket, look, want, MSG_PEEK | MSG_DONTWAIT);
        } while (n < 0 && errno == EINTR);
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return none ? Arrival::kNothing : Arrival::kArriving;
    // The client's end (or a failed connection) leaves the request as far as
    // it came.
    if (n <= 0) return none ? Arrival::kGone : Arrival::kWhole;
    NoteBegun(connection);
    if (connection.tls) return Arrival::kHeldBack;
    RequestFrame ahead = connection.arriving;
    const size_t part = ahead.Take(look, static_cast<size_t>(n));
    const bool whole = ahead.IsComplete() || ahead.IsUnframed() ||
                       connection.pending.size() + static_cast<size_t>(n) >= kReadAheadBytes;
    if (!whole) return Arrival::kHeldBack;
    // Those bytes are there: they are read at once.
    const size_t take = ahead.IsComplete() ? part : static_cast<size_t>(n);
    size_t taken = 0;
    Transfer read = Transfer::kMoved;
    while (taken < take && read == Transfer::kMoved) {
        size_t moved = 0;
        read = ReadSome(connection, look + taken, take - taken, &moved);
        taken += moved;
    }
    connection.pending.append(look, taken);
    FrameArriving(connection);
    return read == Transfer::kEnded || IsServedAsItIs(connection) ? Arrival::kWhole : Arrival::kArriving;
}

void BeginNextRequest(ClientConnection& connection) {
    connection.arriving.Reset();
    connection.framed = 0;
    // What is left keeps no more room than it takes (none when nothing is).
    connection.pending.shrink_to_fit();
    connection.begun =
        connection.pending.empty() ? ClientConnection::Clock::time_point{} : ClientConnection::Clock::now();
}

Transfer SendOrKeep(ClientConnection& connection, const char* bytes, size_t length) {
    if (!connection.unsent.empty()) {
        connection.unsent.append(bytes, length);
        return SendUnsent(connection);
    }
    while (length > 0) {
        size_t moved = 0;
        const Transfer sent = WriteSome(connection, bytes, length, &moved);
        if (sent == Transfer::kEnded) return sent;
        if (sent == Transfer::kNotNow) {
            // A TLS write that waits is made again with the same bytes first.
            connection.unsent.assign(bytes, length);
            return Transfer::kNotNow;
        }
        bytes += moved;
        length -= moved;
    }
    return Transfer::kMoved;
}

Transfer SendFileOrKeep(ClientConnection& connection, int file, off_t length) {
    // An answer ends with one file at most: the next waits for its turn.
    if (connection.unsentFile >= 0) {
        ::close(file);
        return Transfer::kEnded;
    }
    if (length <= 0) {
        ::close(file);
        return SendUnsent(connection);
    }
    connection.unsentFile = file;
    connection.unsentFileAt = 0;
    connection.unsentFileEnd = length;
    return SendUnsent(connection);
}

namespace {

// Writes `unsent` as far as the client takes it: kMoved when some went or
// none is left, kNotNow when none went, kEnded when the connection failed.
Transfer SendKeptBytes(ClientConnection& connection) {
    size_t sent = 0;
    Transfer outcome = Transfer::kMoved;
    while (sent < connection.unsent.size()) {
        size_t moved = 0;
        outcome = WriteSome(connection, connection.unsent.data() + sent, connection.unsent.size() - sent, &moved);
        if (outcome != Transfer::kMoved) break;
        sent += moved;
    }
    connection.unsent.erase(0, sent);
    return outcome == Transfer::kEnded ? outcome : sent > 0 || connection.unsent.empty() ? Transfer::kMoved : outcome;
}

void CloseUnsentFile(ClientConnection& connection) {
    if (connection.unsentFile >= 0) ::close(connection.unsentFile);
    connection.unsentFile = -1;
    connection.unsentFileAt = connection.unsentFileEnd = 0;
}

// The next piece of the answer's file read into `unsent` (the file closed
// once it is all read); false when it cannot be read or ends before its
// length.
bool ReadFilePiece(ClientConnection& connection) {
    const size_t want = static_cast<size_t>(
        std::min<off_t>(static_cast<off_t>(kFilePieceBytes), connection.unsentFileEnd - connection.unsentFileAt));
    const size_t start = connection.unsent.size();
    connection.unsent.resize(start + want);
    ssize_t n = 0;
    do {
        n = ::pread(connection.unsentFile, connection.unsent.data() + start, want, connection.unsentFileAt);
    } while (n < 0 && errno == EINTR);
    connection.unsent.resize(start + (n > 0 ? static_cast<size_t>(n) : 0));
    if (n <= 0) return false;
    connection.unsentFileAt += n;
    if (connection.unsentFileAt >= connection.unsentFileEnd) CloseUnsentFile(connection);
    return true;
}

// Writes the rest of the answer's file from the file to the socket as far
// as the client takes it (*moved when some went); kEnded when the
// connection failed or the file ends before its length.
Transfer SendFileBytes(ClientConnection& connection, bool* moved) {
    KeepFromWaiting(connection.socket);
    while (connection.unsentFileAt < connection.unsentFileEnd) {
        const ssize_t n = ::sendfile(connection.socket, connection.unsentFile, &connection.unsentFileAt,
                                     static_cast<size_t>(connection.unsentFileEnd - connection.unsentFileAt));
        if (n > 0) *moved = true;
        if (n > 0 || (n < 0 && errno == EINTR)) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Transfer::kNotNow;
        return Transfer::kEnded;
    }
    CloseUnsentFile(connection);
    return Transfer::kMoved;
}

}  // namespace

Transfer SendUnsent(ClientConnection& connection) {
    bool moved = false;
    for (;;) {
        if (!connection.unsent.empty()) {
            const size_t before = connection.unsent.size();
            if (SendKeptBytes(connection) == Transfer::kEnded) return Transfer::kEnded;
            moved = moved || connection.unsent.size() < before;
            if (!connection.unsent.empty()) return moved ? Transfer::kMoved : Transfer::kNotNow;
        }
        if (connection.unsentFile < 0) {
            // All of it has gone: the room it took is let go rather than
            // kept with the connection while it waits for its next request.
            std::string().swap(connection.unsent);
            return Transfer::kMoved;
        }
        // A plain connection takes the file's bytes from the file itself;
        // TLS enciphers them a piece at a time.
        if (!connection.tls) {
            const Transfer sent = SendFileBytes(connection, &moved);
            return sent == Transfer::kNotNow && moved ? Transfer::kMoved : sent;
        }
        if (!ReadFilePiece(connection)) return Transfer::kEnded;
    }
}

bool HasUnsent(const ClientConnection& connection) {
    return !connection.unsent.empty() || connection.unsentFile >= 0;
}

Transfer StepTlsHandshake(ClientConnection& connection, ssl_ctx_st* context, std::string* why) {
    why->clear();
    if (!connection.tls) {
        // Nothing is made for a client that went before its first byte.
        char byte;
        const ssize_t n = ::recv(connection.socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n == 0) return Transfer::kEnded;
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Transfer::kNotNow : Transfer::kEnded;
        connection.tls = SSL_new(context);
        if (!connection.tls || SSL_set_fd(connection.tls, connection.socket) != 1) {
            *why = "cannot make a TLS session";
            return Transfer::kEnded;
        }
        // A write that waits for the client is made again from its bytes
        // kept elsewhere (`unsent`), and may end short. The session's
        // buffers of a record each way are let go while empty: a connection
        // kept between its requests, or one whose answer waits for the
        // client, holds no buffer it does not use (the bytes sent are the
        // same).
        SSL_set_mode(connection.tls, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER |
                                         SSL_MODE_RELEASE_BUFFERS);
        SSL_set_accept_state(connection.tls);
        connection.begun = ClientConnection::Clock::now();
    }
    KeepFromWaiting(connection.socket);
    ERR_clear_error();
    errno = 0;
    const int done = SSL_do_handshake(connection.tls);
    if (done == 1) {
        connection.tlsReady = true;
        connection.tlsWantsToWrite = false;
        connection.begun = {};
        return Transfer::kMoved;
    }
    const unsigned long error = ERR_peek_error();
    const Transfer outcome = TlsOutcome(connection, done);
    if (outcome == Transfer::kEnded) {
        char text[256] = "the client ended the connection";
        if (error) ERR_error_string_n(error, text, sizeof text);
        *why = text;
    }
    return outcome;
}

void ShutSending(ClientConnection& connection) {
    ReleaseTls(connection);
    if (connection.socket >= 0) ::shutdown(connection.socket, SHUT_WR);
}

void CloseConnection(ClientConnection& connection) {
    ReleaseTls(connection);
    CloseUnsentFile(connection);
    if (connection.socket >= 0) ::close(connection.socket);
    connection.socket = -1;
}
