// The JSON value of a module's section of the document file
// (IDocumentModule::WriteSection and ReadSection). Internal to the host.
#pragma once
#include <nlohmann/json.hpp>

// The section to fill; left null, no section is written.
struct DocumentSectionWriter {
    nlohmann::json& value;
};

// The section as the file holds it.
struct DocumentSectionReader {
    const nlohmann::json& value;
};
