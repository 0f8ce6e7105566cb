// What the user interface did, as events in order: alerts, dialogs opened
// and closed, refusals, validation refusals, menu changes, progress steps,
// cursors, opened URLs, dumps. Each event is a kind and ordered fields; the
// host reports them to the event receiver (the testing module records them,
// RecordedUIEvents.h) and writes them as JSON objects.
#pragma once
#include <string>
#include <utility>
#include <vector>
#include "HostTypes.h"
#include "PMString.h"

class UIEvent {
public:
    enum FieldType { kText, kNumber, kReal, kFlag, kTexts, kReals, kRecords };
    struct Field {
        std::string key;
        FieldType type = kText;
        std::string text;
        int64 number = 0;
        PMReal real = 0;
        bool flag = false;
        std::vector<std::string> texts;
        std::vector<PMReal> reals;
        std::vector<UIEvent> records;
    };

    UIEvent() = default;
    explicit UIEvent(std::string kind) : fKind(std::move(kind)) {}

    const std::string& GetKind() const { return fKind; }
    const std::vector<Field>& GetFields() const { return fFields; }
    // The field with the key; nil when none.
    const Field* Find(const std::string& key) const;

    UIEvent& AddText(const std::string& key, const std::string& text);
    UIEvent& AddText(const std::string& key, const PMString& text);
    UIEvent& AddText(const std::string& key, const char* text) { return AddText(key, std::string(text)); }
    UIEvent& AddNumber(const std::string& key, int64 number);
    // IDs are written as hexadecimal texts ("0x149706").
    UIEvent& AddID(const std::string& key, uint32 id);
    UIEvent& AddReal(const std::string& key, PMReal real);
    UIEvent& AddFlag(const std::string& key, bool flag);
    UIEvent& AddTexts(const std::string& key, std::vector<std::string> texts);
    UIEvent& AddReals(const std::string& key, std::vector<PMReal> reals);
    UIEvent& AddRecords(const std::string& key, std::vector<UIEvent> records);

    // One JSON object: {"event": KIND, fields in order}; a nested record is
    // an object of its fields (its kind as "event" when it has one).
    std::string ToJSON() const;
    // Appends ToJSON's text to `out`.
    void AppendJSON(std::string& out) const;

private:
    std::string fKind;
    std::vector<Field> fFields;
};

// "0x149706" for an ID.
std::string FormatID(uint32 id);

namespace HostUIEvents {
typedef void (*EventReceiver)(const UIEvent& event);
// Returns the receiver it replaces.
EventReceiver SetEventReceiver(EventReceiver receiver);
void Report(const UIEvent& event);
}  // namespace HostUIEvents
