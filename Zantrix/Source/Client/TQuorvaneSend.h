// The one way a TQuorvane wrapper sends an operation; included by the
// client's sources only.
#pragma once
#include <signal.h>

#include <chrono>

#include "TGeneric.h"
#include "TQuorvane.h"

namespace TQuorvaneText {
// A host string as a request field (32-bit characters).
inline std::wstring Field(const PMString& text) { return TGeneric::ConvertPMStringToWCharT(text); }
// A result string as a host string, up to its first null character.
PMString Result(const std::wstring& text);
}  // namespace TQuorvaneText

// Keeps SIGPIPE from ending the host while the runtime writes to a TLS
// connection the server has closed (plain writes ask the system to leave
// the signal out; TLS writes cannot). When active, the signal is blocked on
// this thread for the guard's life; one raised meanwhile is taken back
// before unblocking.
class TQuorvaneSigPipeGuard {
public:
    explicit TQuorvaneSigPipeGuard(bool active = true) : fActive(active) {
        if (!fActive) return;
        sigemptyset(&fPipe);
        sigaddset(&fPipe, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        fWasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &fPipe, &fOld);
    }
    ~TQuorvaneSigPipeGuard() {
        if (!fActive) return;
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        if (!fWasPending && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now = {0, 0};
            (void)sigtimedwait(&fPipe, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &fOld, nullptr);
    }
    TQuorvaneSigPipeGuard(const TQuorvaneSigPipeGuard&) = delete;
    TQuorvaneSigPipeGuard& operator=(const TQuorvaneSigPipeGuard&) = delete;

private:
    bool fActive;
    sigset_t fPipe;
    sigset_t fOld;
    bool fWasPending = false;
};

// Sends the operation `op` from a TQuorvane member; the statements after it
// fill the request `q`. Gives the response.
#define ZX_SEND(op, ...) \
    Send<_ns1__##op, _ns1__##op##Response>(&ZantrixServiceSoapProxy::op, [&](_ns1__##op& q) { __VA_ARGS__; })

template <class Request, class Response, class Fill>
Response TQuorvane::Send(int (ZantrixServiceSoapProxy::*operation)(const char*, const char*, Request*, Response&),
                         Fill fill, bool replayCookies) {
    if (replayCookies) ReplayCookies();
    ApplyConnectionSettings();
    fHeldHeader.clear();
    Request request;
    fill(request);
    Response response;
    response.soap_default(this);
    int rc;
    const auto started = std::chrono::steady_clock::now();
    {
        TQuorvaneSigPipeGuard guard(UsesTls());
        rc = (this->*operation)(nullptr, nullptr, &request, response);
    }

    fLastError = rc;
    fLastFault.Clear();
    fLastFailure = kNoFailure;
    fLastFailureText.Clear();
    if (rc == SOAP_OK) {
        fLastOutcome = kCallAnswered;
    } else if (lastReplyFault) {
        fLastOutcome = kCallFault;
        const char* reason = soap_fault_string();
        if (reason) fLastFault = PMString(reason);
    } else {
        fLastOutcome = kCallFailed;
        NoteFailure(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
    }
    // A call that failed gives nothing that was parsed from part of an
    // answer: the response is back at its defaults.
    if (fLastOutcome != kCallAnswered) {
        ++fFailedCalls;
        response.soap_default(this);
    }
    // Nothing of the call is kept: the response holds its own copies. The
    // runtime's scratch tables of the call are cleared when the next call
    // begins (or the context ends), not twice.
    ::soap_destroy(this);
    ::soap_dealloc(this, nil);
    ::soap_closesock(this);
    return response;
}
