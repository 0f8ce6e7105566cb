// layout-host export FILE: prints, as one JSON object, the specifications
// that the export writes for a saved document: its swatches ("colors"),
// layers ("layers") and styles ("styles"), each text exactly as written.
#include <iostream>
#include <nlohmann/json.hpp>

#include "Commands.h"
#include "Documents.h"
#include "WPColorPrinter.h"
#include "WPLayerPrinter.h"
#include "WPStylePrinter.h"

int RunExportCommand(const std::vector<std::string>& args) {
    if (args.size() != 1 || args[0].empty()) {
        std::cerr << "usage: layout-host export FILE\n";
        return 2;
    }
    ErrorCode error = kSuccess;
    const UIDRef document = HostDocuments::OpenDocument(IDFile(args[0]), &error);
    if (!HostDocuments::IsDocument(document)) {
        const char* why = error == kFileNotFoundError     ? "the file cannot be read"
                          : error == kDocumentVersionError ? "the file is of a later format version"
                                                           : "the file is not a document of this host";
        std::cerr << "layout-host export: " << args[0] << ": " << why << "\n";
        return 1;
    }
    nlohmann::ordered_json out;
    out["colors"] = WPColorPrinter(&document).PrintColors().GetUTF8String();
    out["layers"] = WPLayerPrinter(&document).PrintLayers().GetUTF8String();
    out["styles"] = WPStylePrinter(&document).PrintStyles().GetUTF8String();
    HostDocuments::CloseDocument(document);
    // A name that is not valid Unicode is written with replacement characters.
    std::cout << out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    return 0;
}
