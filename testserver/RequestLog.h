// The stand-in server's request log: one JSON text a request.
#pragma once
#include <string>

// {"operation":..., "fields":{...}, "cookie":bool, "status":N, "answer":... or "fault":...}
// The fields are the request element's children, read from the raw
// request (headers and body); a password is written as "***" and a
// base64 value as its length.
std::string RequestLogLine(const std::string& operation, const std::string& rawRequest, bool cookie,
                           const std::string& answer, const std::string& fault, int status);
