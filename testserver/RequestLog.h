// The stand-in server's request log: one JSON text a request.
#pragma once
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

// {"time":..., "connection":N, "operation":..., "soap":"1.2", "fields":{...}, "cookie":bool, "status":N,
//  "answer":... or "fault":...}
// "time" is when the line was made (UTC, ISO 8601 with milliseconds);
// "connection" the number of the connection that carried the request (the
// server counts the connections it accepts from 1; left out when 0).
// "soap" is the SOAP version of the request's envelope ("1.2" or "1.1",
// by its namespace; left out when the request is no SOAP envelope). The
// fields are the request element's children, read from the raw request
// (headers and body); a password is written as "***" and a base64 value
// as its length.
std::string RequestLogLine(const std::string& operation, const std::string& rawRequest, bool cookie,
                           const std::string& answer, const std::string& fault, int status,
                           unsigned long long connection = 0);

// The time now as the log writes it: "2026-01-31T12:00:00.000Z".
std::string LogTimeStamp();

// The last lines of the log in memory, within a bound of bytes: a new line
// pushes out the oldest ones (the log file keeps every line). A line
// larger than the bound is kept alone until the next.
class RequestLogWindow {
public:
    explicit RequestLogWindow(size_t maxBytes) : fMaxBytes(maxBytes) {}
    void Add(const std::string& line);
    std::vector<std::string> GetLines() const { return {fLines.begin(), fLines.end()}; }
    // The bytes of the lines kept.
    size_t GetBytes() const { return fBytes; }
    void Clear();

private:
    std::deque<std::string> fLines;
    size_t fBytes = 0;
    size_t fMaxBytes;
};
