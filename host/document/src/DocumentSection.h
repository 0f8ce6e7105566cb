// The JSON value of a module's section of the document file
// (IDocumentModule::WriteSection and ReadSection). Internal to the host.
#pragma once
#include <nlohmann/json.hpp>
#include "FieldTable.h"

// The section to fill; left null, no section is written.
struct DocumentSectionWriter {
    nlohmann::json& value;
};

// The section as the file holds it, and the file's reader, at the
// section's key path ("modules.NAME"): a module that reads with it (and
// its field tables) names the first value that fails in the refusal.
struct DocumentSectionReader {
    const nlohmann::json& value;
    hostfile::FieldReader& reader;
};
