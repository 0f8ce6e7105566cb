/*
 * Works on address text alone, without contacting a server. The password check chains the other
 * steps: Normalize supplies a scheme, GetHostName cuts out the host, and IsLoopbackHost exempts
 * this machine.
 */
#include "MTServerAddress.h"

#include <string>

#include "CAlert.h"
#include "TGeneric.h"

namespace {

const char* const kHttp = "http://";
const char* const kHttps = "https://";
const char* const kPlainHttpWarningKey = "0x149700kMTPlainHttpPasswordWarningKey";

bool StartsWith(const PMString& text, const char* prefix) {
    const PMString p(prefix);
    return text.CharCount() >= p.CharCount() && text.Substring(0, p.CharCount()) == p;
}

// Whether the text is a dotted IPv4 address whose first number is 127.
bool IsLoopbackIPv4(const std::string& host) {
    int parts = 0;
    std::string first;
    std::string piece;
    for (size_t i = 0; i <= host.size(); ++i) {
        // The loop runs one step past the end so that the last number is closed like those before
        // a dot.
        if (i == host.size() || host[i] == '.') {
            // Limiting a piece to one to three digits, checked before the conversion, means
            // std::stoi cannot throw.
            if (piece.empty() || piece.size() > 3) return false;
            if (std::stoi(piece) > 255) return false;
            if (parts == 0) first = piece;
            ++parts;
            piece.clear();
        } else if (host[i] >= '0' && host[i] <= '9') {
            piece += host[i];
        } else {
            return false;
        }
    }
    // All four numbers are required: "127.1" has two parts and is not accepted as loopback.
    return parts == 4 && std::stoi(first) == 127;
}

}  // namespace

bool MTServerAddress::IsValid(const PMString& address) { return TGeneric::IsValidUrlDomain(address); }

PMString MTServerAddress::Normalize(const PMString& address) {
    PMString url(address);
    url.SetTranslatable(kFalse);
    if (!StartsWith(url, kHttp) && !StartsWith(url, kHttps)) url.Insert(PMString(kHttp), 0);
    if (url.IsEmpty() || url.Substring(url.CharCount() - 1, 1) != PMString("/")) url.Append("/");
    return url;
}

PMString MTServerAddress::GetHostName(const PMString& address) {
    PMString host(address);
    host.SetTranslatable(kFalse);
    host.ToLower();
    if (StartsWith(host, kHttp))
        host.Remove(0, PMString(kHttp).CharCount());
    else if (StartsWith(host, kHttps))
        host.Remove(0, PMString(kHttps).CharCount());
    const int32 slash = host.IndexOfString(PMString("/"));
    if (slash >= 0) host = host.Substring(0, slash);
    const int32 colon = host.IndexOfString(PMString(":"));
    if (colon >= 0) host = host.Substring(0, colon);
    return host;
}

bool MTServerAddress::IsLoopbackHost(const PMString& host) {
    const std::string name = host.GetUTF8String();
    const std::string suffix = ".localhost";
    if (name == "localhost") return true;
    // The strict size test keeps the start offset from wrapping below zero and leaves out a bare
    // ".localhost".
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        return true;
    return IsLoopbackIPv4(name);
}

bool MTServerAddress::SendsPasswordInClear(const PMString& address) {
    const PMString url = Normalize(address);
    // Normalised first, so an address typed without a scheme counts as plain http.
    return StartsWith(url, kHttp) && !IsLoopbackHost(GetHostName(url));
}

bool MTServerAddress::WarnIfPasswordInClear(const PMString& address) {
    // The result only tells that the alert was shown; whether to go on is left to the caller.
    if (!SendsPasswordInClear(address)) return false;
    CAlert::WarningAlert(PMString(kPlainHttpWarningKey));
    return true;
}
