// A document's file as text, and whole files written with their stamps.
// Internal to the host library.
#pragma once
#include <string>
#include "DocStore.h"

namespace docmodel {
// What WriteDocumentFile would write now, into *text.
void WriteDocumentText(Doc* d, std::string* text);
// As WriteWholeFile; *stamp becomes the stamp of the file written.
bool WriteWholeFile(const std::string& path, const std::string& text, FileStamp* stamp);
}  // namespace docmodel
