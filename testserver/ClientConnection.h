// ClientConnection: a client's connection of the stand-in server, as the
// watching thread and the serving places hand it to each other, and its
// reads and writes, none of which waits: what the client has sent is read
// as far as it has come, what it does not take yet is kept for later.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "OwnMapping.h"
#include "RequestFrame.h"

struct ssl_st;
struct ssl_ctx_st;

// How much of a client's requests is read ahead of their turn, and with it
// how much of one request arrives before a place serves it: a request that
// does not end within this many bytes (an upload) is served once they are
// there, the rest read by its place.
constexpr size_t kReadAheadBytes = 64 * 1024;
// The most one read of a request read ahead takes.
constexpr size_t kReadPieceBytes = 16 * 1024;

struct ClientConnection {
    using Clock = std::chrono::steady_clock;
    // What the watching thread found of a request that did not arrive whole
    // in time; its place answers it so.
    enum class Verdict {
        kNone,
        kTimedOut,  // not whole within the request deadline
        kTooSlow    // slow, and its address holds all its slow places
    };

    int socket = -1;
    std::string address;            // the client's ("127.0.0.2")
    unsigned long long number = 0;  // from 1, in the order of acceptance
    ssl_st* tls = nullptr;          // the TLS session, from the first bytes on
    bool tlsReady = false;          // its hand-shake is done
    bool tlsWantsToWrite = false;   // its hand-shake or a read waits to write
    int requests = 0;               // carried so far
    // Closed unanswered once its next request begins (closeKeptConnections).
    bool closeOnNextRequest = false;
    // Closed once the client has taken its answers.
    bool ending = false;
    // Bytes of the client's next requests read ahead of their turn.
    ReadAheadBuffer pending;
    // Where the request `pending` begins with ends, as far as its first
    // `framed` bytes tell: each byte read ahead is looked at once, however
    // few come at a time.
    RequestFrame arriving;
    size_t framed = 0;
    // When the first bytes of the request that `pending` begins with came
    // (of a TLS hand-shake, before it); the epoch while none have come.
    Clock::time_point begun{};
    // Until when a connection with no request begun is kept.
    Clock::time_point quietUntil{};
    bool slow = false;  // its request holds a slow place of its address
    Verdict verdict = Verdict::kNone;
    // Bytes of its answers that the client has not taken yet, in order.
    std::string unsent;
    // The rest of a file an answer ends with, sent from the file after
    // `unsent` (-1 when none): its descriptor, the next byte and the end.
    int unsentFile = -1;
    off_t unsentFileAt = 0;
    off_t unsentFileEnd = 0;
};

// One read or write: the bytes it moved, none for now (the client has sent
// no more, or takes no more), or the end of the connection (the client
// closed it, or it failed).
enum class Transfer { kMoved, kNotNow, kEnded };

// The bytes a connection holds of its requests read ahead: those in
// `pending`, and the line its frame has begun (a copy of some of them).
size_t ReadAheadHeld(const ClientConnection& connection);
// How far the client's next request has come.
enum class Arrival {
    kNothing,   // none of it yet
    kGone,      // none of it, and the client closed its side
    kArriving,  // a part
    kWhole,     // whole, or as much as is read ahead, or cut off by the client's end
    kHeldBack   // none or a part read, and what may have come beyond left unread (a budget)
};
// Reads what has come of the client's next request into `pending`, a piece
// at a time while the connection holds fewer than `budget` bytes
// (ReadAheadHeld), each piece within what the budget leaves, until nothing
// more is there or kReadAheadBytes are pending, and tells how far it has
// come: a request that is whole in the sense above is served, as far as it
// came. The first bytes of a request set `begun`; `pending` takes the room
// of the bytes read and of those waiting to be read (within the budget),
// not more.
Arrival ReadNextRequest(ClientConnection& connection, size_t budget = SIZE_MAX);
// Looks at what has come of the client's next request without taking it,
// `most` bytes at most: when they end the request begun in `pending` (or
// bring it to kReadAheadBytes), reads just those (kWhole). Otherwise reads
// nothing: kGone when the client closed with nothing pending (kWhole when it
// closed after a part), kNothing or kArriving when nothing more has come,
// kHeldBack when some has (`begun` set by the first). A TLS connection's
// bytes cannot be looked at before they are read: it is kHeldBack once any
// have come.
Arrival ReadWholeRequestOnly(ClientConnection& connection, size_t most);
// The request served has been taken from `pending`: the next one begins
// with what is left of it (its clock from now when some of it is there).
void BeginNextRequest(ClientConnection& connection);
// Reads up to `length` bytes into `buffer` (*moved of them).
Transfer ReadSome(ClientConnection& connection, char* buffer, size_t length, size_t* moved);
// Writes as much of the bytes as the client takes now, after the bytes
// still unsent: what it does not take is kept in `unsent`, in order.
// kEnded when the connection failed.
Transfer SendOrKeep(ClientConnection& connection, const char* bytes, size_t length);
// Writes the bytes of the file from its start to `length` the same way,
// after what is still unsent, without reading them into memory but a
// piece at a time for TLS: the connection takes the descriptor over, and
// what the client does not take now is sent from the file later. kEnded
// when the connection failed or the file could not be read.
Transfer SendFileOrKeep(ClientConnection& connection, int file, off_t length);
// Writes what is unsent (bytes, then the rest of the file) as far as the
// client takes it.
Transfer SendUnsent(ClientConnection& connection);
// Whether some of its answers waits for the client.
bool HasUnsent(const ClientConnection& connection);

// A step of the server side of the TLS hand-shake of a new connection (the
// session made on the first). kMoved once it is done; kNotNow while it
// waits for the client (tlsWantsToWrite tells which way); kEnded when it
// failed or the client went (*why says which, "" when the client went
// before sending anything).
Transfer StepTlsHandshake(ClientConnection& connection, ssl_ctx_st* context, std::string* why);

// Ends the sending side after the last answer (with TLS, after the close
// alert): the client reads what was sent, then the end.
void ShutSending(ClientConnection& connection);
// Closes the socket (and the file of an answer not sent whole) and lets
// the TLS session go.
void CloseConnection(ClientConnection& connection);
