#include "PELogWriter.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

// Text and attribute values with the five XML specials escaped; a control
// character XML cannot hold becomes U+FFFD.
std::string EscapeXML(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                if (u < 0x20 && c != '\t' && c != '\n' && c != '\r')
                    out += "\xEF\xBF\xBD";
                else
                    out += c;
        }
    }
    return out;
}

// An ASCII XML name: a letter or "_" first, then letters, digits, "_", "-", ".".
bool IsXMLName(const std::string& name) {
    if (name.empty()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!letter && (i == 0 || !other)) return false;
    }
    // Names starting with "xml" (any case) are reserved.
    return !(name.size() >= 3 && (name[0] | 0x20) == 'x' && (name[1] | 0x20) == 'm' && (name[2] | 0x20) == 'l');
}

std::string FormatTime(int64 unixMillis) {
    const std::time_t seconds = static_cast<std::time_t>(unixMillis / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buf[96];  // room for any int the fields could hold
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(unixMillis % 1000));
    return buf;
}

}  // namespace

void PELogWriter::WriteInfo(const PMString& tag, const PMString& text) {
    if (!enabled) return;
    Record(kFalse, tag, text);
}

const K2Vector<PMString>& PELogWriter::GetInfoEntries() const {
    for (; infoFormedUpTo < written.size(); ++infoFormedUpTo) {
        const Written& w = written[infoFormedUpTo];
        if (w.isError) continue;
        PMString entry("<");
        entry.Append(w.name);
        entry.Append(">");
        entry.Append(w.text);
        entry.Append("</");
        entry.Append(w.name);
        entry.Append(">\n");
        infoEntries.push_back(entry);
    }
    return infoEntries;
}

void PELogWriter::WriteError(const PMString& function, const PMString& text) {
    if (!enabled) return;
    ++errorCount;
    PMString entry("    <melding niveau=\"2\" functie=\"");
    entry.Append(function);
    entry.Append("\">");
    entry.Append(text);
    entry.Append("</melding>\n");
    errorEntries.push_back(entry);
    Record(kTrue, function, text);
}

void PELogWriter::Record(bool16 isError, const PMString& name, const PMString& text) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    written.push_back(Written{isError, name, text, std::chrono::duration_cast<std::chrono::milliseconds>(now).count()});
    if (entryReceiver) entryReceiver(isError, name, text);
}

bool16 PELogWriter::WriteToFile(const IDFile& file) const {
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<log>\n";
    for (const Written& w : written) {
        const std::string name = w.name.GetUTF8String();
        const std::string time = FormatTime(w.unixMillis);
        const std::string text = EscapeXML(w.text.GetUTF8String());
        if (w.isError)
            doc += "    <melding niveau=\"2\" functie=\"" + EscapeXML(name) + "\" time=\"" + time + "\">" + text +
                   "</melding>\n";
        else if (IsXMLName(name))
            doc += "  <" + name + " time=\"" + time + "\">" + text + "</" + name + ">\n";
        else
            doc += "  <entry tag=\"" + EscapeXML(name) + "\" time=\"" + time + "\">" + text + "</entry>\n";
    }
    doc += "</log>\n";
    FILE* f = FileUtils::OpenFile(file, "wb");
    if (!f) return kFalse;
    bool ok = std::fwrite(doc.data(), 1, doc.size(), f) == doc.size();
    ok = std::fclose(f) == 0 && ok;
    return ok ? kTrue : kFalse;
}
