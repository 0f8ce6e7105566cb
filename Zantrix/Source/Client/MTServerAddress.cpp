/*
 * Works on server addresses by plain text tests of scheme, host and port, without looking any name
 * up. The three functions are independent and keep no state; each compares in lower case, but
 * GetBaseURL returns the address in its own letter case.
 */
#include "MTServerAddress.h"

#include <cctype>

std::string MTServerAddress::GetBaseURL(const std::string& address) {
    std::string url = address;
    // A scheme in capitals is a scheme too: "HTTP://host" stays as it is
    // rather than becoming "http://HTTP://host".
    std::string scheme;
    for (char c : url.substr(0, 8)) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme.rfind("http://", 0) != 0 && scheme.rfind("https://", 0) != 0) url = "http://" + url;
    if (url.back() != '/') url += "/";
    return url;
}

std::string MTServerAddress::GetServerHost(const std::string& address) {
    std::string host;
    for (char c : address) host += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (host.rfind("http://", 0) == 0) host = host.substr(7);
    if (host.rfind("https://", 0) == 0) host = host.substr(8);
    std::string out;
    for (char c : host)
        if (c != ':') out += c;
    return out.substr(0, out.find('/'));
}

bool MTServerAddress::IsPlainTextToOtherHost(const std::string& url) {
    std::string lower;
    for (char c : url) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.rfind("http://", 0) != 0) return false;
    std::string authority = lower.substr(7);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // Without user information, and without the port.
    const size_t at = authority.rfind('@');
    // What stands before the "@" is no host: "localhost@other" is judged by "other".
    if (at != std::string::npos) authority = authority.substr(at + 1);
    std::string host;
    // An IPv6 address has colons of its own, so it is cut after its bracket: "[::1]:8080" gives
    // "[::1]". Without a closing bracket the host is empty and counts as another host.
    if (!authority.empty() && authority[0] == '[')
        host = authority.substr(0, authority.find(']') + 1);
    else
        host = authority.substr(0, authority.find(':'));
    if (host == "localhost" || host == "[::1]") return false;
    // 127.0.0.0/8: four dotted numbers, the first 127.
    if (host.rfind("127.", 0) == 0) {
        int parts = 0;
        size_t start = 0;
        bool digits = true;
        // With <=, a final dot still yields an empty last part, which refuses "127.0.0.".
        while (start <= host.size()) {
            const size_t dot = host.find('.', start);
            const std::string part = host.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
            // At most three characters, all digits, keep std::stoi below from throwing.
            if (part.empty() || part.size() > 3) digits = false;
            for (char c : part)
                if (!std::isdigit(static_cast<unsigned char>(c))) digits = false;
            if (digits && std::stoi(part) > 255) digits = false;
            ++parts;
            if (dot == std::string::npos) break;
            start = dot + 1;
        }
        // Short forms such as "127.1" have too few parts and count as another host.
        if (digits && parts == 4) return false;
    }
    return true;
}
