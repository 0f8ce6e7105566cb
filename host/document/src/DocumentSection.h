// A module's section of the document file (IDocumentModule::WriteSection
// and ReadSection). Internal to the host.
#pragma once
#include "FieldTable.h"
#include "FileJSON.h"

// Where the section is written: the file's writer, at the section's place
// among the modules' sections. A module writes its section (an object) to
// Section(), whose first call puts the section's key; a module that does
// not call it writes no section. Written against a base document
// (DocFilePatch.h), `base` is the base's section (or nothing): a member
// the module knows to hold just what the base's holds may be given as
// SameAsBase().
struct DocumentSectionWriter {
    hostfile::JSONSink& out;
    hostfile::JSONValue base;
    const char* name;
    bool begun = false;

    hostfile::JSONSink& Section() {
        if (!begun) out.Key(name);
        begun = true;
        return out;
    }
};

// The section as the file holds it, and the file's reader, at the
// section's key path ("modules.NAME"): a module that reads with it (and
// its field tables) names the first value that fails in the refusal.
struct DocumentSectionReader {
    hostfile::JSONValue value;
    hostfile::FieldReader& reader;
};
