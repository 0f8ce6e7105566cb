/*
 * Turns UI events into JSON text and hands events to a single receiver. An event is an ordered
 * list of typed fields built by chained Add calls, and its records are events themselves.
 * AppendJSON first tries a direct writer and falls back on a JSON library object when a key
 * repeats at some level. The two routes have to spell values alike, so a change to one needs the
 * same change in the other. Report passes on the event itself, not its JSON.
 */
#include "UIEvents.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

namespace {

// While this is nil, reported events are dropped.
HostUIEvents::EventReceiver gReceiver = nil;

nlohmann::ordered_json ToValue(const UIEvent& event) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    if (!event.GetKind().empty()) out["event"] = event.GetKind();
    // Assigning by key overwrites an earlier member but keeps its place: a=1, b=2, a=3 gives
    // {"a":3,"b":2}.
    for (const UIEvent::Field& f : event.GetFields()) {
        switch (f.type) {
            case UIEvent::kText:
                out[f.key] = f.text;
                break;
            case UIEvent::kNumber:
                out[f.key] = f.number;
                break;
            case UIEvent::kReal:
                out[f.key] = f.real;
                break;
            case UIEvent::kFlag:
                out[f.key] = f.flag;
                break;
            case UIEvent::kTexts:
                out[f.key] = f.texts;
                break;
            case UIEvent::kReals:
                out[f.key] = f.reals;
                break;
            case UIEvent::kRecords: {
                nlohmann::ordered_json list = nlohmann::ordered_json::array();
                for (const UIEvent& r : f.records) list.push_back(ToValue(r));
                out[f.key] = list;
                break;
            }
        }
    }
    return out;
}

// Texts that are not UTF-8 are written with replacement characters rather
// than refused.
std::string Dump(const nlohmann::ordered_json& value) {
    // Indent -1 puts everything on one line without spaces, and false leaves non-ASCII characters
    // unescaped, which is what the direct writer produces too.
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Whether the text stands between quotes as it is: well-formed UTF-8 with
// no quote, backslash or control character.
bool IsPlainText(const std::string& text) {
    // The byte 0x7F counts as plain, since the library also writes it unescaped with these
    // settings.
    const size_t size = text.size();
    // Eight ASCII bytes at a time while none is a control character, a
    // quote or a backslash.
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    // Taking 1 from a zero byte borrows into its high bit (0x00 becomes 0xFF), while 0x22 becomes
    // 0x21 and leaves it clear. ~w drops bytes whose high bit was set before.
    auto hasZero = [](uint64_t w) { return ((w - kOnes) & ~w & kHighs) != 0; };
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t w;
        std::memcpy(&w, text.data() + i, 8);
        // The same trick with 0x20 finds control characters: 0x1F borrows, 0x20 gives 0. XOR turns
        // a matching quote or backslash into a zero byte. A hit only ends the fast loop, because a
        // non-ASCII byte may still be valid; the loop below decides from the same i.
        if ((w & kHighs) || ((w - kOnes * 0x20) & ~w & kHighs) || hasZero(w ^ (kOnes * '"')) ||
            hasZero(w ^ (kOnes * '\\')))
            break;
    }
    while (i < size) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == '"' || c == '\\') return false;
            ++i;
            continue;
        }
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;  // the second byte's range
        // 0xC0 and 0xC1 could only begin overlong forms, and 0x80 to 0xBF only continue a
        // sequence, so none of them may lead.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;   // no overlong forms
            if (c == 0xED) high = 0x9F;  // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;  // up to U+10FFFF
        } else {
            return false;
        }
        // Keeps the reads below inside the text: E2 82 at the end has 2 bytes left of 3 and fails,
        // while E2 82 AC passes and moves i on by 3.
        if (size - i < length) return false;
        const unsigned char second = static_cast<unsigned char>(text[i + 1]);
        if (second < low || second > high) return false;
        for (size_t k = 2; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

// A whole number below 10^15 is written as the JSON library writes it
// (its digits and ".0"); any other real by the library.
void AppendReal(PMReal real, std::string& out) {
    const double value = real;
    // NaN fails the first test and infinity the second, so both go to the library, which writes
    // null. Negative zero goes there as well, because the cast would lose its sign. The bound also
    // keeps the cast within long long. 12 becomes "12.0" here; 12.5 is left to the library.
    if (value == std::trunc(value) && std::fabs(value) < 1e15 && !(value == 0 && std::signbit(value))) {
        char buf[24];
        const std::to_chars_result end = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
        out.append(buf, end.ptr);
        out += ".0";
        return;
    }
    out += Dump(nlohmann::ordered_json(value));
}

void AppendText(const std::string& text, std::string& out) {
    if (IsPlainText(text)) {
        out += '"';
        out += text;
        out += '"';
    } else {
        out += Dump(nlohmann::ordered_json(text));
    }
}

// Writes the event as ToValue(event) dumps, and gives true; false when a
// key repeats (the object keeps one member for it), left to the library.
bool AppendPlainJSON(const UIEvent& event, std::string& out) {
    const std::vector<UIEvent::Field>& fields = event.GetFields();
    const bool hasKind = !event.GetKind().empty();
    // This level's keys are checked before it writes anything, but a repeat inside a record is met
    // when the outer text is already partly written, so a false result can leave a fragment in
    // out.
    for (size_t i = 0; i < fields.size(); ++i) {
        // A kind takes the "event" key for itself; with an empty kind, a field may use that name.
        if (hasKind && fields[i].key == "event") return false;
        for (size_t j = 0; j < i; ++j)
            if (fields[j].key == fields[i].key) return false;
    }
    out += '{';
    bool first = true;
    auto addKey = [&](const std::string& key) {
        if (!first) out += ',';
        first = false;
        AppendText(key, out);
        out += ':';
    };
    if (hasKind) {
        addKey("event");
        AppendText(event.GetKind(), out);
    }
    for (const UIEvent::Field& f : fields) {
        addKey(f.key);
        switch (f.type) {
            case UIEvent::kText:
                AppendText(f.text, out);
                break;
            case UIEvent::kNumber: {
                char buf[24];
                // to_chars adds no terminator, so the end pointer gives the length. The longest
                // int64 takes 20 characters with its sign.
                const std::to_chars_result end = std::to_chars(buf, buf + sizeof buf, f.number);
                out.append(buf, end.ptr);
                break;
            }
            case UIEvent::kReal:
                AppendReal(f.real, out);
                break;
            case UIEvent::kFlag:
                out += f.flag ? "true" : "false";
                break;
            case UIEvent::kTexts:
                out += '[';
                for (size_t i = 0; i < f.texts.size(); ++i) {
                    if (i) out += ',';
                    AppendText(f.texts[i], out);
                }
                out += ']';
                break;
            case UIEvent::kReals:
                out += '[';
                for (size_t i = 0; i < f.reals.size(); ++i) {
                    if (i) out += ',';
                    AppendReal(f.reals[i], out);
                }
                out += ']';
                break;
            case UIEvent::kRecords:
                out += '[';
                for (size_t i = 0; i < f.records.size(); ++i) {
                    if (i) out += ',';
                    if (!AppendPlainJSON(f.records[i], out)) return false;
                }
                out += ']';
                break;
        }
    }
    out += '}';
    return true;
}

}  // namespace

// With a repeated key this gives the first field, whereas the JSON keeps the last value. The
// pointer leads into fFields, so a later Add can invalidate it.
const UIEvent::Field* UIEvent::Find(const std::string& key) const {
    for (const Field& f : fFields)
        if (f.key == key) return &f;
    return nil;
}

// Each Add appends one field of its type, in order.
#define UIEVENT_ADD(Name, ValueType, Type, member)                    \
    UIEvent& UIEvent::Name(const std::string& key, ValueType value) { \
        Field f;                                                      \
        f.key = key;                                                  \
        f.type = Type;                                                \
        f.member = std::move(value);                                  \
        fFields.push_back(std::move(f));                              \
        return *this;                                                 \
    }

// The vector versions take their value by copy and move it into the field; text comes by const
// reference, so it is copied there.
UIEVENT_ADD(AddText, const std::string&, kText, text)
UIEVENT_ADD(AddNumber, int64, kNumber, number)
UIEVENT_ADD(AddReal, PMReal, kReal, real)
UIEVENT_ADD(AddFlag, bool, kFlag, flag)
UIEVENT_ADD(AddTexts, std::vector<std::string>, kTexts, texts)
UIEVENT_ADD(AddReals, std::vector<PMReal>, kReals, reals)
UIEVENT_ADD(AddRecords, std::vector<UIEvent>, kRecords, records)
#undef UIEVENT_ADD

UIEvent& UIEvent::AddText(const std::string& key, const PMString& text) { return AddText(key, text.GetUTF8String()); }

// The ID travels as text, not as a number: 6699 is stored as "0x1A2B".
UIEvent& UIEvent::AddID(const std::string& key, uint32 id) { return AddText(key, FormatID(id)); }

std::string UIEvent::ToJSON() const {
    std::string out;
    AppendJSON(out);
    return out;
}

void UIEvent::AppendJSON(std::string& out) const {
    // Most events (cursors, menus, alerts) are written straight; the JSON
    // library writes those with a repeated key, and every text or real
    // whose spelling it decides.
    const size_t start = out.size();
    if (AppendPlainJSON(*this, out)) return;
    out.resize(start);
    out += Dump(ToValue(*this));
}

std::string FormatID(uint32 id) {
    char buf[16];
    // No zero padding: 255 gives "0xFF" and 0 gives "0x0". The longest result, "0xFFFFFFFF", is 10
    // characters and fits with its terminator.
    std::snprintf(buf, sizeof buf, "0x%X", id);
    return buf;
}

namespace HostUIEvents {

EventReceiver SetEventReceiver(EventReceiver receiver) {
    // The former receiver is returned so that a caller can put it back later; passing nil turns
    // reporting off.
    const EventReceiver former = gReceiver;
    gReceiver = receiver;
    return former;
}

void Report(const UIEvent& event) {
    // The receiver is called directly, so it has finished with this call before Report returns.
    if (gReceiver) gReceiver(event);
}

}  // namespace HostUIEvents
