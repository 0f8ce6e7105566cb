/*
 * Holds one process-wide set of connection settings in a function-local static that every setter
 * and getter reaches through Current(). The first access after start or Reset also takes the CA
 * file from the environment. A generation number rises with each change of the CA file and with
 * each Reset, while the time-outs and size bounds leave it alone.
 */
#include "MTConnectionSettings.h"

#include <cstdlib>

namespace {

struct Settings {
    bool loaded = false;
    std::string caFile;
    int32 connectMs = MTConnectionSettings::kDefaultConnectTimeoutMs;
    int32 receiveMs = MTConnectionSettings::kDefaultReceiveTimeoutMs;
    int32 downloadMs = MTConnectionSettings::kDefaultDownloadTimeLimitMs;
    int64 maxAnswerBytes = MTConnectionSettings::kDefaultMaxAnswerBytes;
    int64 maxDownloadBytes = MTConnectionSettings::kDefaultMaxDownloadBytes;
    uint32 tlsGeneration = 1;
};

Settings& Current() {
    static Settings settings;
    if (!settings.loaded) {
        // The environment is read once until the next Reset. As SetCAFile comes through here
        // first, a path it sets is not overwritten later by the variable.
        settings.loaded = true;
        const char* env = std::getenv("ZANTRIX_CA_FILE");
        settings.caFile = env ? env : "";
    }
    return settings;
}

}  // namespace

void MTConnectionSettings::SetCAFile(const std::string& pemPath) {
    Settings& s = Current();
    // Setting the same path again keeps the generation, so a TLS context already built stays
    // current.
    if (s.caFile == pemPath) return;
    s.caFile = pemPath;
    ++s.tlsGeneration;
}

std::string MTConnectionSettings::GetCAFile() { return Current().caFile; }

void MTConnectionSettings::SetConnectTimeoutMs(int32 ms) {
    Current().connectMs = ms > 0 ? ms : kDefaultConnectTimeoutMs;
}

void MTConnectionSettings::SetReceiveTimeoutMs(int32 ms) {
    Current().receiveMs = ms > 0 ? ms : kDefaultReceiveTimeoutMs;
}

int32 MTConnectionSettings::GetConnectTimeoutMs() { return Current().connectMs; }

int32 MTConnectionSettings::GetReceiveTimeoutMs() { return Current().receiveMs; }

void MTConnectionSettings::SetDownloadTimeLimitMs(int32 ms) {
    Current().downloadMs = ms > 0 ? ms : kDefaultDownloadTimeLimitMs;
}

int32 MTConnectionSettings::GetDownloadTimeLimitMs() { return Current().downloadMs; }

void MTConnectionSettings::SetMaxAnswerBytes(int64 bytes) {
    Current().maxAnswerBytes = bytes > 0 ? bytes : kDefaultMaxAnswerBytes;
}

void MTConnectionSettings::SetMaxDownloadBytes(int64 bytes) {
    Current().maxDownloadBytes = bytes > 0 ? bytes : kDefaultMaxDownloadBytes;
}

int64 MTConnectionSettings::GetMaxAnswerBytes() { return Current().maxAnswerBytes; }

int64 MTConnectionSettings::GetMaxDownloadBytes() { return Current().maxDownloadBytes; }

void MTConnectionSettings::Reset() {
    Settings& s = Current();
    s.loaded = false;
    // Saved before the assignment below, which would put the generation back to 1: from 3, Reset
    // goes on to 4.
    uint32 generation = s.tlsGeneration + 1;
    s = Settings();
    s.tlsGeneration = generation;
    // Reads the environment's CA file again now, not at the next use.
    Current();
}

uint32 MTConnectionSettings::GetTlsGeneration() { return Current().tlsGeneration; }
