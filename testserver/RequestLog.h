// The stand-in server's request log: one JSON text a request.
#pragma once
#include <string>

// {"time":..., "operation":..., "fields":{...}, "cookie":bool, "status":N, "answer":... or "fault":...}
// "time" is when the line was made (UTC, ISO 8601 with milliseconds).
// The fields are the request element's children, read from the raw
// request (headers and body); a password is written as "***" and a
// base64 value as its length.
std::string RequestLogLine(const std::string& operation, const std::string& rawRequest, bool cookie,
                           const std::string& answer, const std::string& fault, int status);

// The time now as the log writes it: "2026-01-31T12:00:00.000Z".
std::string LogTimeStamp();
