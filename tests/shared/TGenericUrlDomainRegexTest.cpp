// TGeneric::IsValidUrlDomain against the regular expression it stands for,
// run with Boost.Regex over many generated texts near the expression's
// edges: lengths 253 to 256, parts of an IPv4 address from 249 to 256,
// ports of 1 to 6 digits, labels of 62 to 64 characters, five and six
// labels, line breaks and bytes outside ASCII.
#include <gtest/gtest.h>

#include <boost/regex.hpp>

#include <exception>
#include <random>
#include <string>
#include <vector>

#include "TGeneric.h"

namespace {

// The address check as one perl expression, matched against the whole text.
const char kUrlDomainExpression[] =
    R"RE(^(https?:\/\/)?(?=.{1,254}$)(?:(?<ipaddress>(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)(?:\.(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)){3}(?:\:[\d]{2,5})?(?:\/?)$)|(?<hostname>(?:[a-zA-Z0-9\-]{1,63}\.){0,4}(?:[a-zA-Z0-9\-]){2,}(?:\:[\d]{2,5})?(?:\/?)$)))RE";
// Stops the build when a character of the expression is lost or added by accident; the 1 taken off
// is the closing zero.
static_assert(sizeof(kUrlDomainExpression) - 1 == 248, "the address expression is 248 characters long");

// Gives each text to both the expression and IsValidUrlDomain through Check, and counts how many
// were tried and how many the expression took, so that a test can show at its end that it met both
// outcomes.
class UrlDomainAgainstRegex : public ::testing::Test {
protected:
    // Checks one text; returns whether the expression took it.
    bool Check(const std::string& text) {
        // The expression gets the text as PMString gives it back, so both sides judge the same
        // characters even if PMString changes bytes that are not valid UTF-8.
        const std::string utf8 = PMString(text).GetUTF8String();
        bool expected = false;
        try {
            // regex_match needs the expression to use up the whole text. A "$" may also hold right
            // before a line break, but "ab\n" still fails, because no part of the expression
            // consumes the break.
            expected = boost::regex_match(utf8, fExpression);
        } catch (const std::exception&) {
            // Boost.Regex throws when a match becomes too complex; such a text counts as not
            // taken, and IsValidUrlDomain is expected to refuse it as well.
            expected = false;
        }
        ++fChecked;
        if (expected) ++fPassed;
        EXPECT_EQ(TGeneric::IsValidUrlDomain(PMString(text)), expected) << Printable(text);
        return expected;
    }

    static std::string Printable(const std::string& text) {
        static const char kHex[] = "0123456789ABCDEF";
        std::string out = "\"";
        // Read as unsigned char, because a negative char shifted right would index in front of
        // kHex. The byte 0xC3 becomes \xC3 from 12 and 3. The backslash is written as a code too,
        // so that an escape in the message cannot be mistaken for text.
        for (unsigned char c : text) {
            if (c >= 0x20 && c < 0x7F && c != '\\') {
                out += static_cast<char>(c);
            } else {
                out += "\\x";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
        }
        return out + "\" (" + std::to_string(text.size()) + " bytes)";
    }

    const boost::regex fExpression{kUrlDomainExpression, boost::regex::perl};
    size_t fChecked = 0;
    size_t fPassed = 0;
};

// The first three are what the expression allows in front of an address, the empty one included;
// the others are near misses in case, colon, slashes, name or repetition.
const std::vector<std::string> kSchemes = {"",       "http://", "https://", "HTTP://",
                                           "http:/", "https//", "ftp://",   "http://http://"};
// Two to five digits fit, and their value does not count, so ":00000" fits. The entry in bytes
// holds full-width digits, which are digits in Unicode but not here.
const std::vector<std::string> kPorts = {
    "",       ":",   ":1", ":12", ":123", ":1234", ":12345", ":123456", ":00000", ":1a", ":\xEF\xBC\x91\xEF\xBC\x92",
    ":80:80", "::80"};
// Only nothing or a single "/" may end an address. The zero byte is built with a count, since the
// literal "\0" would give an empty string.
const std::vector<std::string> kEnds = {"",
                                        "/",
                                        "//",
                                        "/x",
                                        "\n",
                                        "/\n",
                                        "\r\n",
                                        "\r",
                                        "\f",
                                        "\v",
                                        " ",
                                        "\t",
                                        std::string(1, '\0'),
                                        "\xC2\x85",
                                        "\xE2\x80\xA8",
                                        "\xC3\xA9",
                                        "\x85"};

TEST_F(UrlDomainAgainstRegex, IPv4PartsAroundTheirLimits) {
    const std::vector<std::string> parts = {"0",   "00",  "000",  "0000", "1",   "9",   "01",       "001", "10",  "99",
                                            "100", "199", "200",  "249",  "250", "255", "256",      "259", "260", "299",
                                            "300", "999", "1000", "",     "a1",  "-1",  "\xD9\xA3", "2\n5"};
    // The fixed seed brings the same texts in every run of a build, so a failure can be repeated.
    std::mt19937 random(47);
    auto part = [&] { return parts[random() % parts.size()]; };
    for (const std::string& scheme : {std::string(""), std::string("https://")}) {
        // Every part in every place, the others plain.
        for (const std::string& p : parts) {
            for (int place = 0; place < 4; ++place) {
                std::string address;
                for (int i = 0; i < 4; ++i) address += (i ? "." : "") + (i == place ? p : std::string("1"));
                for (const std::string& port : kPorts)
                    for (const std::string& end : {std::string(""), std::string("/"), std::string("\n")})
                        Check(scheme + address + port + end);
            }
        }
    }
    // Three to five parts, drawn at random.
    for (int round = 0; round < 4000; ++round) {
        std::string address = part();
        // Gives 3, 4 or 5 parts, one fewer and one more than an IPv4 address has.
        const int count = 3 + static_cast<int>(random() % 3);
        for (int i = 1; i < count; ++i) address += "." + part();
        Check(kSchemes[random() % kSchemes.size()] + address + kPorts[random() % kPorts.size()] +
              kEnds[random() % kEnds.size()]);
    }
    // Guards the test itself: if nearly all texts were refused, or none, both sides could agree
    // without the limits having been tried.
    EXPECT_GT(fPassed, fChecked / 10);
    EXPECT_LT(fPassed, fChecked);
}

TEST_F(UrlDomainAgainstRegex, HostNameLabelsAndLengthsAroundTheirLimits) {
    std::mt19937 random(4747);
    // The last letter is two bytes, and the draws below take single bytes, so half a character can
    // end up in a text.
    const std::string alphabet = "abzAZ09-._:/ \xC3\xA9";
    // Hyphens may fall at the start or end of a label, which the expression allows.
    auto label = [&](size_t length) {
        std::string text;
        for (size_t i = 0; i < length; ++i) text += "aZ9-"[random() % 4];
        return text;
    };
    // 0 and 64 are the lengths just outside the allowed 1 to 63.
    const std::vector<size_t> labelLengths = {0, 1, 2, 3, 62, 63, 64};
    // Zero to six labels of the edge lengths before a last part of 0 to 3
    // characters.
    for (int round = 0; round < 4000; ++round) {
        std::string host;
        const int labels = static_cast<int>(random() % 7);
        for (int i = 0; i < labels; ++i) host += label(labelLengths[random() % labelLengths.size()]) + ".";
        host += label(random() % 4);
        Check(kSchemes[random() % kSchemes.size()] + host + kPorts[random() % kPorts.size()] +
              kEnds[random() % kEnds.size()]);
    }
    // Texts of 250 to 258 characters after the scheme, port and '/' included.
    for (const std::string& scheme : {std::string(""), std::string("http://"), std::string("https://")}) {
        for (size_t length = 250; length <= 258; ++length) {
            for (int labels = 0; labels <= 5; ++labels) {
                for (const std::string& port : {std::string(""), std::string(":8080")}) {
                    for (const std::string& end : {std::string(""), std::string("/")}) {
                        std::string host;
                        for (int i = 0; i < labels; ++i) host += label(63) + ".";
                        const size_t fixed = host.size() + port.size() + end.size();
                        // The last label needs two characters. The check also keeps length - fixed
                        // below from wrapping round, as both are unsigned: four labels take 256
                        // characters, which leaves room only at length 258 without port or slash.
                        if (fixed + 2 > length) continue;
                        host += label(length - fixed);
                        Check(scheme + host + port + end);
                        // The same with one byte changed.
                        std::string changed = scheme + host + port + end;
                        // The change can hit the scheme, a dot or the port as well, and may put in
                        // the byte that was there already; either is fine, as the expression
                        // decides what to expect.
                        changed[random() % changed.size()] = alphabet[random() % alphabet.size()];
                        Check(changed);
                    }
                }
            }
        }
    }
    // Short texts of the address characters and a few others in any order.
    for (int round = 0; round < 6000; ++round) {
        std::string text;
        const size_t length = random() % 12;
        for (size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
        Check(kSchemes[random() % kSchemes.size()] + text + kEnds[random() % kEnds.size()]);
    }
    // A lower share than in the IPv4 test is asked for, since texts put together at random seldom
    // form an address.
    EXPECT_GT(fPassed, fChecked / 50);
    EXPECT_LT(fPassed, fChecked);
}

TEST_F(UrlDomainAgainstRegex, LineBreaksAndForeignBytesAnywhere) {
    // Valid addresses with a line break or a byte outside ASCII put in at
    // every place.
    const std::vector<std::string> addresses = {"http://192.168.1.10:8080/", "https://print-server.example.com", "ab",
                                                "a.b.c.d.example:12345/", "255.255.255.255"};
    const std::vector<std::string> inserts = {
        "\n", "\r", "\r\n", "\f", "\v", std::string(1, '\0'), "\xC2\x85", "\xE2\x80\xA8", "\xC3\xA9", "\xFF", "\x85"};
    for (const std::string& address : addresses) {
        // Shows that the address passes untouched, so a refusal below comes from what was put in.
        EXPECT_TRUE(Check(address));
        // The places run from before the first character to behind the last, where the second
        // substr gives an empty text.
        for (const std::string& insert : inserts)
            for (size_t at = 0; at <= address.size(); ++at) Check(address.substr(0, at) + insert + address.substr(at));
    }
}

}  // namespace
