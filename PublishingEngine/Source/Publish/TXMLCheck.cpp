/*
 * Decides in one forward pass whether an XML text is well formed and, if not, gives a reason with
 * its line and column. CheckWellFormed makes a Checker for the call, and its loop hands each
 * stretch to the markup or the character data routine by whether a "<" stands at the cursor. These
 * routines share that cursor, the stack of open elements and a failure flag. The first failure
 * stops the pass, so every routine that calls another which can fail must look at the flag before
 * it goes on. No tree is built and nothing is decoded except numeric character references.
 */
#include "TXMLCheck.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Bytes that end a run of plain text: markup, references, "]" (for "]]>")
// and the control characters XML does not allow.
constexpr std::array<bool, 256> MakeTextStops() {
    std::array<bool, 256> stops{};
    // Tab, line feed and carriage return stay plain. Bytes from 0x80 up are no stops either, so
    // multi-byte UTF-8 characters pass byte by byte.
    for (int c = 0; c < 0x20; ++c) stops[c] = c != '\t' && c != '\n' && c != '\r';
    stops['<'] = stops['&'] = stops[']'] = true;
    return stops;
}
constexpr std::array<bool, 256> kTextStops = MakeTextStops();

// The same inside an attribute value, where "]" is plain and the quote ends it.
constexpr std::array<bool, 256> MakeValueStops() {
    std::array<bool, 256> stops = MakeTextStops();
    stops[']'] = false;
    // Both quotes stop the scan because one table serves both kinds of value; Value then decides
    // whether the quote found is the closing one.
    stops['"'] = stops['\''] = true;
    return stops;
}
constexpr std::array<bool, 256> kValueStops = MakeValueStops();

bool IsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Every byte from 0x80 up counts as a name character, so names with non-ASCII UTF-8 letters are
// taken without decoding them.
bool IsNameStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}
bool IsNameChar(unsigned char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
// Takes a decoded code point, not a byte. The gaps between the ranges leave out the surrogates
// 0xD800 to 0xDFFF as well as 0xFFFE and 0xFFFF.
bool IsXmlChar(uint32 c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// One use only: the cursor, the flags and the stack are never reset, so each text needs its own
// Checker. Nesting is kept in a vector, not by recursion, so deep documents do not use up the call
// stack.
class Checker {
public:
    explicit Checker(std::string_view text) : s(text) {}

    TXMLCheckResult Run() {
        // A UTF-8 byte order mark is stepped over, and start is taken after it, so that an XML
        // declaration behind the mark still counts as being at the start.
        if (s.substr(0, 3) == "\xEF\xBB\xBF") p = 3;
        const size_t start = p;
        // Ends because each round either moves p forward or sets failed.
        while (!failed && p < s.size()) {
            if (s[p] == '<') {
                Markup(start);
            } else {
                Text();
            }
        }
        if (!failed) {
            if (!open.empty()) {
                Fail("the file ends inside the element \"" + std::string(open.back().name) + "\" opened at line " +
                     std::to_string(LineOf(open.back().at)));
            } else if (!rootDone) {
                Fail("no root element");
            }
        }
        // Only a failure writes to the result; otherwise it goes back with its own defaults. Line
        // and column are worked out here, once, instead of being counted during the scan.
        TXMLCheckResult r;
        if (failed) {
            r.wellFormed = false;
            r.reason = reason;
            r.line = LineOf(where);
            r.column = ColumnOf(where);
        }
        return r;
    }

private:
    // An element whose end tag is still awaited: its name as written, and the offset of its "<",
    // from which messages derive the line.
    struct Open {
        std::string_view name;
        size_t at;
    };

    void Fail(const std::string& why, size_t at) {
        // The first failure wins; a later call changes nothing, so the reason and the place always
        // belong together.
        if (failed) return;
        failed = true;
        reason = why;
        where = std::min(at, s.size());
    }
    void Fail(const std::string& why) { Fail(why, p); }

    int32 LineOf(size_t at) const {
        return 1 + static_cast<int32>(std::count(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    }
    int32 ColumnOf(size_t at) const {
        size_t from = 0;
        // At offset 0, at - 1 would wrap round to the largest size_t. Searching from at - 1 also
        // keeps a line feed standing at the offset itself on the line it ends.
        if (at > 0) {
            const size_t newline = s.rfind('\n', at - 1);
            if (newline != std::string_view::npos) from = newline + 1;
        }
        int32 column = 1;
        // Counts characters, not bytes, by passing over UTF-8 continuation bytes (10xxxxxx). After
        // a line start and one two-byte letter the offset has grown by 2, but the column is 2, not
        // 3.
        for (size_t i = from; i < at; ++i)
            if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++column;
        return column;
    }

    // Near the end compare takes the shorter rest, which then does not match. p may equal s.size()
    // but must not exceed it, as compare would throw.
    bool At(const char* word) const { return s.compare(p, std::strlen(word), word) == 0; }
    unsigned char Byte(size_t at) const { return static_cast<unsigned char>(s[at]); }

    // Character data up to the next "<".
    void Text() {
        // Can be read once, because nothing in this method opens or closes an element. Outside the
        // root only white space is let through.
        const bool inRoot = !open.empty();
        while (p < s.size()) {
            const unsigned char c = Byte(p);
            if (!kTextStops[c]) {
                if (!inRoot && !IsSpace(c)) {
                    Fail(rootDone ? "text after the root element" : "text before the root element");
                    return;
                }
                ++p;
                continue;
            }
            if (c == '<') return;
            if (!inRoot) {
                Fail(rootDone ? "text after the root element" : "text before the root element");
                return;
            }
            if (c == '&') {
                Reference();
                if (failed) return;
            } else if (c == ']') {
                // Moves on by one byte when there is no match, so that "]]]>" is still caught: the
                // first "]" is passed and the second begins "]]>".
                if (At("]]>")) {
                    Fail("\"]]>\" in text");
                    return;
                }
                ++p;
            } else {
                Fail("the control character " + Hex(c) + " is not allowed");
                return;
            }
        }
    }

    static std::string Hex(uint32 c) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
        return buf;
    }

    // "&name;", "&#digits;" or "&#xhex;" at p.
    void Reference() {
        const size_t at = p++;
        if (p < s.size() && s[p] == '#') {
            ++p;
            const bool hex = p < s.size() && s[p] == 'x';
            if (hex) ++p;
            uint32 value = 0;
            const size_t digits = p;
            while (p < s.size()) {
                const unsigned char c = Byte(p);
                int d = -1;
                if (c >= '0' && c <= '9') d = c - '0';
                if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
                if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
                if (d < 0) break;
                // Once above 0x10FFFF the value is left as it is, so a long row of digits cannot
                // wrap round to an allowed character. For "&#x41;" it goes 4, then 4 * 16 + 1 =
                // 65.
                value = value > 0x10FFFF ? value : value * (hex ? 16 : 10) + static_cast<uint32>(d);
                ++p;
            }
            // p == digits means that no digit was read, as in "&#;" or "&#x;".
            if (p == digits || p >= s.size() || s[p] != ';') {
                Fail("a character reference that is not closed by \";\"", at);
                return;
            }
            ++p;
            if (!IsXmlChar(value)) Fail("a character reference to a character XML does not allow", at);
            return;
        }
        const size_t name = p;
        if (p >= s.size() || !IsNameStart(Byte(p))) {
            Fail("\"&\" that starts no reference (write \"&amp;\")", at);
            return;
        }
        while (p < s.size() && IsNameChar(Byte(p))) ++p;
        if (p >= s.size() || s[p] != ';') {
            Fail("an entity reference that is not closed by \";\"", at);
            return;
        }
        const std::string_view entity = s.substr(name, p - name);
        ++p;
        // The declaration is passed over without noting the entities it declares, so after one any
        // name is accepted. Without one, only the five predefined names are.
        if (hasDoctype) return;
        for (const char* known : {"lt", "gt", "amp", "apos", "quot"})
            if (entity == known) return;
        Fail("the entity \"&" + std::string(entity) + ";\" is not declared", at);
    }

    // A name at p; empty when none stands there.
    std::string_view Name() {
        const size_t from = p;
        if (p < s.size() && IsNameStart(Byte(p))) {
            ++p;
            while (p < s.size() && IsNameChar(Byte(p))) ++p;
        }
        return s.substr(from, p - from);
    }

    void SkipSpace() {
        while (p < s.size() && IsSpace(Byte(p))) ++p;
    }

    // Moves past the terminator found from p; fails with the message when
    // the text ends first.
    bool SkipPast(const char* terminator, const char* unclosed, size_t at) {
        const size_t end = s.find(terminator, p);
        if (end == std::string_view::npos) {
            Fail(unclosed, at);
            return false;
        }
        p = end + std::strlen(terminator);
        return true;
    }

    void Markup(size_t documentStart) {
        const size_t at = p;
        if (At("<?")) {
            p += 2;
            const std::string_view target = Name();
            if (target.empty()) {
                Fail("a processing instruction without a target", at);
                return;
            }
            // Setting bit 0x20 folds the case, so "<?XML" is recognised and refused even at the
            // start. A longer target such as "xml-stylesheet" has another length and is treated as
            // an ordinary instruction.
            const bool isXml = target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' &&
                               (target[2] | 0x20) == 'l';
            if (isXml && (at != documentStart || target != "xml")) {
                Fail(at == documentStart ? "the XML declaration must be written \"<?xml\""
                                         : "an XML declaration that is not at the start of the file",
                     at);
                return;
            }
            if (p < s.size() && !IsSpace(Byte(p)) && !At("?>")) {
                Fail("a processing instruction whose target is not followed by a space", p);
                return;
            }
            SkipPast("?>", "a processing instruction that is not closed by \"?>\"", at);
            return;
        }
        if (At("<!--")) {
            p += 4;
            const size_t end = s.find("--", p);
            if (end == std::string_view::npos) {
                Fail("a comment that is not closed by \"-->\"", at);
                return;
            }
            // The first "--" has to be the one that closes the comment, so "<!-- a --->" fails:
            // its first "--" is followed by "-".
            if (end + 2 >= s.size() || s[end + 2] != '>') {
                Fail("\"--\" inside a comment", end);
                return;
            }
            p = end + 3;
            return;
        }
        if (At("<![CDATA[")) {
            if (open.empty()) {
                Fail("a CDATA section outside the root element", at);
                return;
            }
            p += 9;
            SkipPast("]]>", "a CDATA section that is not closed by \"]]>\"", at);
            return;
        }
        if (At("<!DOCTYPE")) {
            if (hasDoctype || rootDone || !open.empty()) {
                Fail("a document type declaration after the start of the document", at);
                return;
            }
            hasDoctype = true;
            Doctype(at);
            return;
        }
        if (At("</")) {
            p += 2;
            const std::string_view name = Name();
            SkipSpace();
            if (name.empty() || p >= s.size() || s[p] != '>') {
                Fail("an end tag that is not written \"</name>\"", at);
                return;
            }
            if (open.empty()) {
                Fail("the end tag \"" + std::string(name) + "\" closes no element", at);
                return;
            }
            // Only the innermost open element may be closed, and names are compared byte for byte,
            // case included. "<a><b></a>" fails here, with "b" on top of the stack.
            if (open.back().name != name) {
                Fail("the end tag \"" + std::string(name) + "\" does not match the element \"" +
                         std::string(open.back().name) + "\" opened at line " + std::to_string(LineOf(open.back().at)),
                     at);
                return;
            }
            open.pop_back();
            ++p;
            // From here on Text accepts only white space and StartTag refuses another element;
            // comments and processing instructions may still follow.
            if (open.empty()) rootDone = true;
            return;
        }
        StartTag(at);
    }

    void StartTag(size_t at) {
        ++p;
        const std::string_view name = Name();
        if (name.empty()) {
            Fail("\"<\" that starts no tag (write \"&lt;\")", at);
            return;
        }
        if (open.empty() && rootDone) {
            Fail("a second root element \"" + std::string(name) + "\"", at);
            return;
        }
        // The list is a member so that its storage is reused from tag to tag; it must be emptied
        // here or names from the tag before would count as duplicates.
        attributes.clear();
        for (;;) {
            const size_t beforeSpace = p;
            SkipSpace();
            if (p >= s.size()) {
                Fail("the tag \"" + std::string(name) + "\" is not closed by \">\"", at);
                return;
            }
            if (s[p] == '>' || At("/>")) break;
            // No white space was skipped and the tag does not end here, as in <a b="1"c="2">,
            // where "c" directly follows the closing quote.
            if (p == beforeSpace) {
                Fail("a space is missing before an attribute", p);
                return;
            }
            const size_t attributeAt = p;
            const std::string_view attribute = Name();
            if (attribute.empty()) {
                Fail("not an attribute name", p);
                return;
            }
            if (std::find(attributes.begin(), attributes.end(), attribute) != attributes.end()) {
                Fail("the attribute \"" + std::string(attribute) + "\" is given twice", attributeAt);
                return;
            }
            attributes.push_back(attribute);
            SkipSpace();
            // If the text ends right after the name, neither branch runs, and the check below
            // reports the unclosed tag instead of a missing "=".
            if (p < s.size() && s[p] == '=') {
                ++p;
                SkipSpace();
            } else if (p < s.size()) {
                Fail("the attribute \"" + std::string(attribute) + "\" has no \"=\" and value", p);
                return;
            }
            if (p >= s.size()) {
                Fail("the tag \"" + std::string(name) + "\" is not closed by \">\"", at);
                return;
            }
            if (s[p] != '"' && s[p] != '\'') {
                Fail("the value of the attribute \"" + std::string(attribute) + "\" is not in quotes", p);
                return;
            }
            // p is moved past the opening quote before Value runs; otherwise Value would take that
            // quote for the closing one.
            Value(s[p++], attributeAt);
            if (failed) return;
        }
        if (s[p] == '/') {
            // The loop leaves on "/" only when ">" follows, so two bytes can be skipped. An empty
            // element never goes on the stack, so a root written this way has to set rootDone
            // itself.
            p += 2;
            if (open.empty()) rootDone = true;
            return;
        }
        ++p;
        open.push_back(Open{name, at});
    }

    void Value(char quote, size_t attributeAt) {
        while (p < s.size()) {
            const unsigned char c = Byte(p);
            if (!kValueStops[c]) {
                ++p;
                continue;
            }
            if (c == static_cast<unsigned char>(quote)) {
                ++p;
                return;
            }
            // The quote of the other kind is plain text here, as the apostrophe in "it's".
            if (c == '"' || c == '\'') {
                ++p;
            } else if (c == '&') {
                Reference();
                if (failed) return;
            } else if (c == '<') {
                Fail("\"<\" in an attribute value", p);
                return;
            } else {
                Fail("the control character " + Hex(c) + " is not allowed", p);
                return;
            }
        }
        Fail("an attribute value that is not closed by its quote", attributeAt);
    }

    // "<!DOCTYPE" name, an external identifier and an internal subset in
    // "[...]", each passed over with its quoted strings and comments.
    void Doctype(size_t at) {
        p += 9;
        // Counts open brackets, so that a ">" inside the subset does not end the declaration. In
        // <!DOCTYPE a [<!ELEMENT a (b)>]> the first ">" is met at depth 1 and passed; the last
        // one, at depth 0, ends it.
        int depth = 0;
        while (p < s.size()) {
            const char c = s[p];
            if (c == '"' || c == '\'') {
                const size_t end = s.find(c, p + 1);
                if (end == std::string_view::npos) break;
                p = end + 1;
            } else if (depth > 0 && At("<!--")) {
                const size_t end = s.find("-->", p + 4);
                if (end == std::string_view::npos) break;
                p = end + 3;
            } else if (c == '[') {
                ++depth;
                ++p;
            } else if (c == ']') {
                --depth;
                ++p;
            } else if (c == '>' && depth <= 0) {
                ++p;
                return;
            } else {
                ++p;
            }
        }
        Fail("a document type declaration that is not closed by \">\"", at);
    }

    // The names on the stack and in the attribute list are views into this text, so its characters
    // must stay alive and unchanged while the Checker runs.
    std::string_view s;
    size_t p = 0;
    bool failed = false;
    std::string reason;
    size_t where = 0;
    bool rootDone = false;
    bool hasDoctype = false;
    std::vector<Open> open;
    std::vector<std::string_view> attributes;
};

}  // namespace

TXMLCheckResult TXMLCheck::CheckWellFormed(std::string_view text) { return Checker(text).Run(); }
