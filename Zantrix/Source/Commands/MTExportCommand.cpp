// `layout-host export FILE`: prints, as one JSON object, the specifications
// that the export writes for a saved document: its swatches ("colors"),
// layers ("layers") and styles ("styles"), each text exactly as written.
#include "MTExportCommand.h"

#include <nlohmann/json.hpp>
#include <ostream>

#include "Documents.h"
#include "HostCommandList.h"
#include "WPColorPrinter.h"
#include "WPLayerPrinter.h"
#include "WPStylePrinter.h"

HOST_REGISTER_COMMAND(MTExportCommand)

int32 MTExportCommand::Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1 || args[0].empty()) {
        err << "usage: layout-host export FILE\n";
        return 2;
    }
    ErrorCode error = kSuccess;
    const UIDRef document = HostDocuments::OpenDocument(IDFile(args[0]), &error);
    if (!HostDocuments::IsDocument(document)) {
        const char* why = error == kFileNotFoundError      ? "the file cannot be read"
                          : error == kNotARegularFileError ? "not a regular file"
                          : error == kFileTooLargeError    ? "the file is larger than the size limit for documents"
                          : error == kDocumentVersionError ? "the file is of a later format version"
                                                           : "the file is not a document of this host";
        err << "layout-host export: " << args[0] << ": " << why << "\n";
        return 1;
    }
    nlohmann::ordered_json specifications;
    specifications["colors"] = WPColorPrinter(&document).PrintColors().GetUTF8String();
    specifications["layers"] = WPLayerPrinter(&document).PrintLayers().GetUTF8String();
    specifications["styles"] = WPStylePrinter(&document).PrintStyles().GetUTF8String();
    HostDocuments::CloseDocument(document);
    // A name that is not valid Unicode is written with replacement characters.
    out << specifications.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    return 0;
}
