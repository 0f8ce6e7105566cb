// The JSON value of a module's section of the document file
// (IDocumentModule::WriteSection and ReadSection). Internal to the host.
#pragma once
#include <nlohmann/json.hpp>
#include "FieldTable.h"

// The section to fill; left null, no section is written. Written against
// a base document (DocFilePatch.h), `base` is the base's section: a member
// the module knows to hold just what the base's holds may be given as
// docmodel::SameAsBase().
struct DocumentSectionWriter {
    nlohmann::json& value;
    const nlohmann::json* base = nullptr;
};

// The section as the file holds it, and the file's reader, at the
// section's key path ("modules.NAME"): a module that reads with it (and
// its field tables) names the first value that fails in the refusal.
struct DocumentSectionReader {
    const nlohmann::json& value;
    hostfile::FieldReader& reader;
};
