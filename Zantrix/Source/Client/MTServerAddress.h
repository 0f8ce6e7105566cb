// MTServerAddress: a server address as the user gives it (in config.ini or
// on the command line) turned into the server's base URL and the name of
// its folder in the local cache.
#pragma once
#include <string>

class MTServerAddress {
public:
    // "http://" in front unless the address begins with "http://" or
    // "https://" (in any letter case), and a final "/" unless it ends with
    // one.
    static std::string GetBaseURL(const std::string& address);
    // The address lower-cased, without a leading "http://" (then
    // "https://"), without any ":", cut before the first "/":
    // "HTTP://Host:8080/x" gives "host8080".
    static std::string GetServerHost(const std::string& address);
    // Whether a password sent to the URL crosses the network in the clear:
    // a plain "http://" URL whose host is not a loopback address
    // ("localhost", 127.x.x.x, "[::1]").
    static bool IsPlainTextToOtherHost(const std::string& url);
};
