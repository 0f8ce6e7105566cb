// `layout-host export FILE`: prints, as one JSON object, what the export
// writes for a saved document: its pages with their page items' attribute
// lists ("pages"), its swatches ("colors"), layers ("layers") and styles
// ("styles"), each text exactly as written; a text frame that starts a
// thread carries its story text ("story").
#include "MTExportCommand.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>

#include "DocumentFile.h"
#include "Documents.h"
#include "HostCommandList.h"
#include "HostCommandWords.h"
#include "HostStop.h"
#include "Stories.h"
#include "WPColorPrinter.h"
#include "WPLayerPrinter.h"
#include "WPPagesPrinter.h"
#include "WPStylePrinter.h"

namespace {

using Json = nlohmann::ordered_json;

Json ListJson(const WPAttributeList& list) {
    Json out = Json::array();
    for (const WPAttribute& a : list) out.push_back(Json::array({a.name.GetUTF8String(), a.value.GetUTF8String()}));
    return out;
}

// {"page": ..., "items": [{"kind", "name", "attributes", ["image"], ["story"], ["points"]}]}
Json PagesJson(const UIDRef& document) {
    Json pages = Json::array();
    for (const WPPageEntry& page : WPPagesPrinter::CollectPages(document)) {
        Json items = Json::array();
        for (const WPPageItemEntry& item : page.items) {
            Json entry;
            entry["kind"] = item.kind.GetUTF8String();
            entry["name"] = item.name.GetUTF8String();
            entry["attributes"] = ListJson(item.attributes);
            if (item.hasImage) entry["image"] = ListJson(item.image);
            if (item.kind == PMString("TextFrame") && HostStories::GetIndexInThread(item.item) == 0) {
                WideString story;
                WPPagesPrinter(&document, 1).CollectContent(item.item, &story);
                entry["story"] = story.GetUTF8String();
            }
            if (!item.points.empty()) {
                Json points = Json::array();
                for (const WPAttributeList& point : item.points) points.push_back(ListJson(point));
                entry["points"] = std::move(points);
            }
            items.push_back(std::move(entry));
        }
        pages.push_back(Json{{"page", page.page.GetUTF8String()}, {"items", std::move(items)}});
    }
    return pages;
}

}  // namespace

HOST_REGISTER_COMMAND(MTExportCommand)

int32 MTExportCommand::Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << "usage: layout-host export FILE\n"
               "Prints, as one JSON object, what the export writes for a saved document: its pages\n"
               "with their page items (\"pages\"), swatches (\"colors\"), layers and styles.\n"
               "Exit status: 0 printed, 1 the file cannot be opened as a document (the cause on\n"
               "standard error) or the output could not be written whole, 2 wrong use; 130, 143 or 129\n"
               "stopped by SIGINT, SIGTERM or SIGHUP before the JSON was printed (nothing is printed).\n";
        return 0;
    }
    std::vector<std::string> words;
    if (!HostCommandWords::CheckPlainWords("export", "FILE", args, 1, err, &words)) return 2;
    const std::string& path = words[0];
    ErrorCode error = kSuccess;
    const UIDRef document = HostDocuments::OpenDocument(IDFile(path), &error);
    if (!HostDocuments::IsDocument(document)) {
        err << "layout-host export: " << path << ": "
            << HostDocumentFile::DescribeRefusal(error, "document", IDFile(path)) << "\n";
        return 1;
    }
    // A signal stops the export between its parts; nothing is printed then.
    nlohmann::ordered_json specifications;
    const std::function<void()> parts[] = {
        [&] { specifications["pages"] = PagesJson(document); },
        [&] { specifications["colors"] = WPColorPrinter(&document).PrintColors().GetUTF8String(); },
        [&] { specifications["layers"] = WPLayerPrinter(&document).PrintLayers().GetUTF8String(); },
        [&] { specifications["styles"] = WPStylePrinter(&document).PrintStyles().GetUTF8String(); },
    };
    for (const auto& part : parts) {
        if (HostStop::IsAsked()) break;
        part();
    }
    HostDocuments::CloseDocument(document);
    if (const int signal = HostStop::GetSignal()) {
        err << "layout-host export: stopped by " << HostStop::GetSignalName(signal) << "; nothing printed\n";
        return HostStop::GetExitStatus(signal);
    }
    // A name that is not valid Unicode is written with replacement characters.
    out << specifications.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n" << std::flush;
    // printed whole: a stop from here on does not undo the export
    if (out) HostStop::NoteOutputWhole();
    return 0;
}
