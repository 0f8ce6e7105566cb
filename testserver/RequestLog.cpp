/*
 * Turns one handled request into a single line of JSON, and keeps recent lines in a window bounded
 * by bytes. The line is made from values the caller already has plus the raw request, which is
 * parsed again here to list the SOAP request's fields, with some values masked or replaced by
 * their length. A body that does not parse still gives a line, with empty fields.
 */
#include "RequestLog.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

namespace {

// Cuts the namespace prefix, so "soap:Body" and "Body" compare equal whichever prefix a client
// picks.
std::string LocalName(const char* name) {
    const std::string n(name);
    const size_t colon = n.find(':');
    return colon == std::string::npos ? n : n.substr(colon + 1);
}

// Fields whose value never enters the log, and those logged by length.
bool Secret(const std::string& field) { return field == "password"; }
bool Binary(const std::string& field) { return field == "file" || field == "zipFileData"; }

// The SOAP version of an Envelope element by its namespace; "" for any
// other element.
const char* SoapVersionOf(const pugi::xml_node& envelope) {
    if (LocalName(envelope.name()) != "Envelope") return "";
    const std::string name = envelope.name();
    const size_t colon = name.find(':');
    // The prefix decides which declaration counts: "s:Envelope" looks up "xmlns:s", a plain
    // "Envelope" looks up "xmlns". Only declarations on the element itself are seen.
    const std::string declaration = colon == std::string::npos ? "xmlns" : "xmlns:" + name.substr(0, colon);
    const std::string ns = envelope.attribute(declaration.c_str()).value();
    if (ns == "http://www.w3.org/2003/05/soap-envelope") return "1.2";
    if (ns == "http://schemas.xmlsoap.org/soap/envelope/") return "1.1";
    return "";
}

}  // namespace

std::string LogTimeStamp() {
    const auto now = std::chrono::system_clock::now();
    // Split into whole seconds for the calendar fields and a remainder for the fraction: 1500 ms
    // gives second 1 and ".500".
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buf[96];  // room for any int the fields could hold
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000));
    return buf;
}

std::string RequestLogLine(const std::string& operation, const std::string& rawRequest, bool cookie,
                           const std::string& answer, const std::string& fault, int status,
                           unsigned long long connection) {
    nlohmann::json line;
    line["time"] = LogTimeStamp();
    if (connection > 0) line["connection"] = connection;
    line["operation"] = operation;
    nlohmann::json fields = nlohmann::json::object();
    // The body starts 4 bytes on, past the empty line that ends the head. Without that line a
    // request other than a GET is logged with empty fields.
    const size_t bodyAt = rawRequest.find("\r\n\r\n");
    if (bodyAt != std::string::npos && operation != "GET") {
        pugi::xml_document doc;
        if (doc.load_buffer(rawRequest.data() + bodyAt + 4, rawRequest.size() - bodyAt - 4)) {
            pugi::xml_node envelope = doc.first_child();
            const char* version = SoapVersionOf(envelope);
            if (*version) line["soap"] = version;
            // Stays a null node when the envelope has no Body; pugixml gives that no children, so
            // the loop below adds nothing.
            pugi::xml_node request;
            for (const pugi::xml_node& part : envelope.children())
                if (LocalName(part.name()) == "Body") request = part.first_child();
            for (const pugi::xml_node& field : request.children()) {
                // Fields are keyed by local name, so of several with the same name the last one
                // remains.
                const std::string name = LocalName(field.name());
                // (an upload's base64 value is only counted, not copied)
                const char* value = field.child_value();
                fields[name] = Secret(name)   ? std::string("***")
                               : Binary(name) ? std::to_string(std::strlen(value)) + " base64 characters"
                                              : std::string(value);
            }
        }
    } else if (operation == "GET") {
        // A GET has no envelope, so its request line stands in for the fields, cut to 512 bytes.
        const size_t lineEnd = rawRequest.find("\r\n");
        fields["request"] = rawRequest.substr(0, lineEnd == std::string::npos ? std::min<size_t>(rawRequest.size(), 512)
                                                                              : std::min<size_t>(lineEnd, 512));
    }
    line["fields"] = fields;
    line["cookie"] = cookie;
    line["status"] = status;
    if (!fault.empty())
        line["fault"] = fault;
    else
        line["answer"] = answer;
    // An indent of -1 keeps the JSON on one line, and line breaks inside values are escaped. The
    // replace handler substitutes invalid UTF-8, where the default one would throw.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void RequestLogWindow::Add(const std::string& line) {
    // Room is made before the line goes in: with a bound of 100 and lines of 60 and 30, adding 50
    // drops the 60 and leaves 80. fBytes must remain the sum of the kept lines' sizes, so every
    // change to fLines adjusts it too.
    while (!fLines.empty() && fBytes + line.size() > fMaxBytes) {
        fBytes -= fLines.front().size();
        fLines.pop_front();
    }
    fLines.push_back(line);
    fBytes += line.size();
}

void RequestLogWindow::Clear() {
    fLines.clear();
    fBytes = 0;
}
