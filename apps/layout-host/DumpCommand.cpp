// layout-host dump FILE: prints a saved document or book as JSON.
#include <cstdio>
#include <iostream>

#include "Commands.h"
#include "DocumentFile.h"
#include "HostCommandWords.h"
#include "TableDump.h"
#include "TextDump.h"

int RunDumpCommand(const std::vector<std::string>& args) {
    // Its one word is the file (its --help is the command line's).
    if (!HostCommandWords::CheckPlainWords("dump", "FILE", args, 1, std::cerr)) return 2;
    std::string out;
    ErrorCode error = kSuccess;
    if (!HostDocumentFile::DumpFile(IDFile(args[0]), &out, &error)) {
        std::cerr << "layout-host dump: " << args[0] << ": "
                  << HostDocumentFile::DescribeRefusal(error, "document or book", IDFile(args[0])) << "\n";
        return 1;
    }
    HostTextDump::AddTextToFileDump(IDFile(args[0]), &out);  // stories, text frames, styles, variables, TOCs
    HostTableDump::AddTablesToFileDump(IDFile(args[0]), &out);
    std::cout << out << "\n";
    return 0;
}
