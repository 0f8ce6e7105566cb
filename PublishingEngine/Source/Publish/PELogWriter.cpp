#include "PELogWriter.h"

#include <cstdio>

void PELogWriter::WriteInfo(PMString tag, PMString text) {
    if (!enabled) return;
    PMString entry("<");
    entry.Append(tag);
    entry.Append(">");
    entry.Append(text);
    entry.Append("</");
    entry.Append(tag);
    entry.Append(">\n");
    infoEntries.push_back(entry);
}

void PELogWriter::WriteError(PMString function, PMString text) {
    if (!enabled) return;
    ++errorCount;
    PMString entry("    <melding niveau=\"2\" functie=\"");
    entry.Append(function);
    entry.Append("\">");
    entry.Append(text);
    entry.Append("</melding>\n");
    errorEntries.push_back(entry);
}

bool16 PELogWriter::WriteToFile(const IDFile& file) const {
    FILE* f = FileUtils::OpenFile(file, "wb");
    if (!f) return kFalse;
    bool ok = true;
    for (const K2Vector<PMString>* list : {&infoEntries, &errorEntries})
        for (const PMString& entry : *list) {
            const std::string bytes = entry.GetUTF8String();
            ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && ok;
        }
    ok = std::fclose(f) == 0 && ok;
    return ok ? kTrue : kFalse;
}
