// MTConnectionSettings: how the client reaches the server, for the SOAP
// calls and the file downloads alike. Process-wide; read before every call
// and every download, so a change applies to the next one.
//
// TLS always verifies the server's certificate chain and its host name.
// Without a CA file the system's CA store is trusted; with one, only the
// certificates in that PEM file are (for a private or self-signed server).
// The first use takes the CA file from the environment variable
// ZANTRIX_CA_FILE when it is set.
//
// Time-outs are in milliseconds. The connect time-out bounds the TCP (and
// TLS) set-up; the receive time-out bounds each wait for the server's next
// bytes, so a slow but steady transfer is never cut off, while a server that
// stops answering is given up after that long. The download time limit
// bounds each download as a whole (connecting included), so a server that
// trickles a byte now and then cannot hold a download for ever.
//
// Size bounds, in bytes: a service answer above the answer bound fails the
// call (the wrapper's failure value); a download above the download bound
// fails and leaves nothing. Values below 1 restore the defaults.
#pragma once
#include <string>
#include "HostTypes.h"

class MTConnectionSettings {
public:
    static constexpr int32 kDefaultConnectTimeoutMs = 30 * 1000;
    static constexpr int32 kDefaultReceiveTimeoutMs = 5 * 60 * 1000;
    static constexpr int32 kDefaultDownloadTimeLimitMs = 60 * 60 * 1000;
    static constexpr int64 kDefaultMaxAnswerBytes = int64(64) << 20;
    static constexpr int64 kDefaultMaxDownloadBytes = int64(2) << 30;

    static void SetCAFile(const std::string& pemPath);  // "" for the system store
    static std::string GetCAFile();
    // Values below 1 restore the default.
    static void SetConnectTimeoutMs(int32 ms);
    static void SetReceiveTimeoutMs(int32 ms);
    static int32 GetConnectTimeoutMs();
    static int32 GetReceiveTimeoutMs();
    static void SetDownloadTimeLimitMs(int32 ms);
    static int32 GetDownloadTimeLimitMs();
    static void SetMaxAnswerBytes(int64 bytes);
    static void SetMaxDownloadBytes(int64 bytes);
    static int64 GetMaxAnswerBytes();
    static int64 GetMaxDownloadBytes();
    // Back to the defaults (the environment's CA file included).
    static void Reset();
    // Changes whenever a TLS setting changes, so a holder of a TLS context
    // knows to build a new one.
    static uint32 GetTlsGeneration();
};
