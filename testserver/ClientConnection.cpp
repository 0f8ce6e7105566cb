#include "ClientConnection.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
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

Transfer ReadPending(ClientConnection& connection, size_t bound) {
    char buffer[16384];
    while (connection.pending.size() < bound) {
        size_t moved = 0;
        const Transfer read = ReadSome(connection, buffer, sizeof buffer, &moved);
        if (read != Transfer::kMoved) return read;
        if (connection.begun == ClientConnection::Clock::time_point{})
            connection.begun = ClientConnection::Clock::now();
        connection.pending.append(buffer, moved);
    }
    return Transfer::kMoved;
}

Arrival ReadNextRequest(ClientConnection& connection) {
    const Transfer read = ReadPending(connection, kReadAheadBytes);
    if (connection.pending.empty()) return read == Transfer::kEnded ? Arrival::kGone : Arrival::kNothing;
    connection.framed += connection.arriving.Take(connection.pending.data() + connection.framed,
                                                  connection.pending.size() - connection.framed);
    if (read == Transfer::kEnded || connection.pending.size() >= kReadAheadBytes || connection.arriving.IsComplete() ||
        connection.arriving.IsUnframed())
        return Arrival::kWhole;
    return Arrival::kArriving;
}

void BeginNextRequest(ClientConnection& connection) {
    connection.arriving.Reset();
    connection.framed = 0;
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

Transfer SendUnsent(ClientConnection& connection) {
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
        // kept elsewhere (`unsent`), and may end short.
        SSL_set_mode(connection.tls, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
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
    if (connection.socket >= 0) ::close(connection.socket);
    connection.socket = -1;
}
