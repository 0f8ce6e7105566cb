// Reading and writing the host's document and book files, the XML
// structure's store, and the dump. Internal to the host library.
#pragma once
#include <string>
#include <nlohmann/json.hpp>
#include "DocStore.h"

namespace docmodel {
// The path made absolute and normal (files need not exist).
std::string CanonicalPath(const std::string& path);
// The whole file: kSuccess, kFileNotFoundError, kNotARegularFileError, or
// kFileTooLargeError for a file above limitBytes.
ErrorCode ReadWholeFile(const std::string& path, std::string* text, int64 limitBytes);
// Writes through a temporary file in the same folder and a rename.
bool WriteWholeFile(const std::string& path, const std::string& text);

Doc* ReadDocumentFile(const IDFile& file, ErrorCode* error);
ErrorCode WriteDocumentFile(Doc* d, const IDFile& file);
Doc* ReadBookFile(const IDFile& file, ErrorCode* error);
ErrorCode WriteBookFile(Doc* d, const IDFile& file);

// XML structure
void InitXMLStructure(Doc* d);
nlohmann::json WriteXMLStructure(Doc* d);
bool ReadXMLStructure(Doc* d, const nlohmann::json& j);
}  // namespace docmodel
