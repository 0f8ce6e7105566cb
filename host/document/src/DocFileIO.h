// Reading and writing the host's document and book files, the XML
// structure's store, and the dump. Internal to the host library.
#pragma once
#include <functional>
#include <string>
#include "DocStore.h"
#include "FieldTable.h"

namespace docmodel {
// The path made absolute and normal (files need not exist).
std::string CanonicalPath(const std::string& path);
// The same without a copy: `path` itself when it is absolute and normal
// already, else `made`, made so.
const std::string& CanonicalPathOf(const std::string& path, std::string& made);
// The whole file: kSuccess, kFileNotFoundError, kNotARegularFileError, or
// kFileTooLargeError for a file above limitBytes.
ErrorCode ReadWholeFile(const std::string& path, std::string* text, int64 limitBytes);
// Writes through a temporary file in the same folder and a rename.
bool WriteWholeFile(const std::string& path, const std::string& text);

// The file's stamp now.
FileStamp StampOf(const std::string& path);

// A file refused with kNotADocumentError or kDocumentVersionError leaves
// the key path of its first failing value for GetReadFailure.
Doc* ReadDocumentFile(const IDFile& file, ErrorCode* error);
// *stamp (when given) becomes the stamp of the file written.
ErrorCode WriteDocumentFile(Doc* d, const IDFile& file, FileStamp* stamp = nullptr);
Doc* ReadBookFile(const IDFile& file, ErrorCode* error);
ErrorCode WriteBookFile(Doc* d, const IDFile& file);
// The key path of the first value that refused the last file read ("" after
// a file that was read, or that was refused before any value).
std::string GetReadFailure();
void SetReadFailure(const std::string& path);

// XML structure
void InitXMLStructure(Doc* d);
// Shares the structure's names with the last structure settled with the
// same names, or keeps them (in no more room than they take) for the next.
void ShareXMLNames(Doc* d);
class JSONPatchWriter;
// The members of the file's "xml" ("next", "nodes", each element in ID
// order, and "root") into an object just begun in `out`, its last members;
// false (and nothing written) when the document has no structure.
bool WriteXMLStructureNodes(Doc* d, JSONPatchWriter& out);
// The value of the member "xml", whose key was given last: write(), or,
// for a structure of the root alone, the text written before for the same
// root against the same base (every document saved before its import
// writes the same).
void WriteKeptXMLStructure(Doc* d, const hostfile::JSONText& base, JSONPatchWriter& out,
                           const std::function<void()>& write);
// Reads the structure from the file's "xml" (the reader's scope).
bool ReadXMLStructure(Doc* d, hostfile::JSONValue j, hostfile::FieldReader& reader);
}  // namespace docmodel
