// A document's first save held as text: the document takes its file at
// once, and the file is written later, when nothing else has written it.
#pragma once
#include <string>
#include "Documents.h"

namespace HostDocuments {
// As SaveDocumentAs, but the file is not written: *text receives what
// would have been written there. The caller writes it (WriteDocumentText)
// or saves the document before anything reads the file; until then a save
// writes the document whatever its dirty flag says.
ErrorCode SaveDocumentAsText(const UIDRef& document, const IDFile& file, std::string* text);
// Writes the text SaveDocumentAsText gave to the document's file, as a
// save would (kNoFileError when the document has none); the dirty flag
// stays as it is.
ErrorCode WriteDocumentText(const UIDRef& document, const std::string& text);
}  // namespace HostDocuments
