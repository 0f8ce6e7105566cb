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
    std::vector<std::string> words;
    if (!HostCommandWords::CheckPlainWords("dump", "FILE", args, 1, std::cerr, &words)) return 2;
    const std::string& path = words[0];
    std::string out;
    ErrorCode error = kSuccess;
    if (!HostDocumentFile::DumpFile(IDFile(path), &out, &error)) {
        std::cerr << "layout-host dump: " << path << ": "
                  << HostDocumentFile::DescribeRefusal(error, "document or book", IDFile(path)) << "\n";
        return 1;
    }
    HostTextDump::AddTextToFileDump(IDFile(path), &out);  // stories, text frames, styles, variables, TOCs
    HostTableDump::AddTablesToFileDump(IDFile(path), &out);
    std::cout << out << "\n";
    return 0;
}
