#include "UIEvents.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace {

HostUIEvents::EventReceiver gReceiver = nil;

nlohmann::ordered_json ToValue(const UIEvent& event) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    if (!event.GetKind().empty()) out["event"] = event.GetKind();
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

}  // namespace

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

UIEVENT_ADD(AddText, const std::string&, kText, text)
UIEVENT_ADD(AddNumber, int64, kNumber, number)
UIEVENT_ADD(AddReal, PMReal, kReal, real)
UIEVENT_ADD(AddFlag, bool, kFlag, flag)
UIEVENT_ADD(AddTexts, std::vector<std::string>, kTexts, texts)
UIEVENT_ADD(AddReals, std::vector<PMReal>, kReals, reals)
UIEVENT_ADD(AddRecords, std::vector<UIEvent>, kRecords, records)
#undef UIEVENT_ADD

UIEvent& UIEvent::AddText(const std::string& key, const PMString& text) { return AddText(key, text.GetUTF8String()); }

UIEvent& UIEvent::AddID(const std::string& key, uint32 id) { return AddText(key, FormatID(id)); }

std::string UIEvent::ToJSON() const {
    // Texts that are not UTF-8 are written with replacement characters
    // rather than refused.
    return ToValue(*this).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string FormatID(uint32 id) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", id);
    return buf;
}

namespace HostUIEvents {

EventReceiver SetEventReceiver(EventReceiver receiver) {
    const EventReceiver former = gReceiver;
    gReceiver = receiver;
    return former;
}

void Report(const UIEvent& event) {
    if (gReceiver) gReceiver(event);
}

}  // namespace HostUIEvents
