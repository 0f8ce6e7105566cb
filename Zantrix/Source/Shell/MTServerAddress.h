// MTServerAddress: the one place where a server address typed by the user
// is checked and made into the URL the client talks to. The settings
// dialog checks each address it keeps; the log-in normalises the chosen
// one and, before a password goes out, warns when it would travel over
// plain HTTP to a host other than this machine.
#pragma once
#include "PMString.h"

class MTServerAddress {
public:
    // Whether the whole text is a server address: optional "http://" or
    // "https://", an IPv4 address or a host name, an optional port of 2 to
    // 5 digits and an optional final "/"; no path, no blanks.
    static bool IsValid(const PMString& address);
    // "http://" in front unless the text begins with "http://" or
    // "https://", and a final "/" unless it ends with one.
    static PMString Normalize(const PMString& address);
    // The host of a URL or address: the part after the scheme, before the
    // first "/" and the port, lower-cased.
    static PMString GetHostName(const PMString& address);
    // localhost, a name ending in ".localhost", and 127.0.0.0/8.
    static bool IsLoopbackHost(const PMString& host);
    // Whether a password sent to the address would travel in the clear:
    // its normalised form is plain http to a host that is not loopback.
    static bool SendsPasswordInClear(const PMString& address);
    // Shows the warning alert "0x149700kMTPlainHttpPasswordWarningKey" when
    // SendsPasswordInClear holds; true when it was shown.
    static bool WarnIfPasswordInClear(const PMString& address);
};
