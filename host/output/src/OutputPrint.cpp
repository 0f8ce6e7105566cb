// Printing books: print presets, the print data of each book, and the
// print command, which hands its job to the print receiver in place of a
// printer.
#include "Output.h"
#include <map>

#include "OutputRender.h"

namespace {

// Keeps the print presets and the preset chosen for each book, and turns a book into a PrintJob
// for a receiver callback. Setting print data and printing both run as commands, which report
// failure through the global error code. Printing looks up the book's preset, walks its documents
// to collect paths and a page total, and then calls the receiver once. Registration resets the
// presets and the books' print data but leaves the receiver in place.
constexpr ImplementationID kSetBookPrintDataCmdImpl = ImplementationID(0x7F1503);
constexpr ImplementationID kPrintBookCmdImpl = ImplementationID(0x7F1504);

output::PresetList<PrintPreset> gPresets;
// Holds copies of presets, so a book's data does not follow later changes to the preset list.
std::map<UIDRef, PrintPreset> gBookPrintData;
// While this is nil, a book that can be read still prints with success, and its job goes nowhere.
HostPrint::PrintReceiver gPrintReceiver = nil;

std::vector<PrintPreset> DefaultPresets() {
    std::vector<PrintPreset> list(1);
    list[0].name = PMString("[Default]");
    return list;
}

class SetBookPrintDataCmd : public Command {
public:
    explicit SetBookPrintDataCmd(IPMUnknown* boss) : Command(boss) {}
    UIDRef fBook;
    int32 fPresetIndex = -1;

protected:
    // Both the book and the index are checked before the map is touched, so a failure keeps the
    // book's former data.
    void Do() override {
        if (!HostBooks::IsBook(fBook) || fPresetIndex < 0 || fPresetIndex >= gPresets.Count()) {
            ErrorUtils::PMSetGlobalErrorCode(kFailure);
            return;
        }
        gBookPrintData[fBook] = gPresets.GetNth(fPresetIndex);
    }
    PMString CreateName() override { return PMString("Set Book Print Data"); }
};

class PrintBookCmd : public Command {
public:
    explicit PrintBookCmd(IPMUnknown* boss) : Command(boss) {}
    UIDRef fBook;

protected:
    void Do() override {
        IDFile bookFile;
        if (!HostBooks::GetBookFile(fBook, &bookFile)) {
            ErrorUtils::PMSetGlobalErrorCode(kFailure);
            return;
        }
        PrintJob job;
        job.book = bookFile.GetPath();
        job.preset = HostPrint::GetBookPrintData(fBook);
        // The callback always returns true, so a false result means the walk itself failed, for
        // example on a document that could not be opened. Documents of 4 and 6 pages give two
        // paths and a total of 10.
        const bool read = output::ForEachBookDocument(fBook, [&](const UIDRef& d) {
            IDFile f;
            HostDocuments::GetFile(d, &f);
            job.documents.push_back(f.GetPath());
            job.pages += HostPages::CountPages(d);
            return true;
        });
        // The receiver is not called with an incomplete job. Whatever error it returns is reported
        // as plain kFailure.
        if (!read || (gPrintReceiver && gPrintReceiver(job) != kSuccess)) ErrorUtils::PMSetGlobalErrorCode(kFailure);
    }
    PMString CreateName() override { return PMString("Print Book"); }
};

void RegisterPrinting() {
    output::RegisterOutputCommand<SetBookPrintDataCmd>(kSetBookPrintDataCmdBoss, kSetBookPrintDataCmdImpl,
                                                       "kSetBookPrintDataCmdBoss");
    output::RegisterOutputCommand<PrintBookCmd>(kPrintBookCmdBoss, kPrintBookCmdImpl, "kPrintBookCmdBoss");
    gPresets.Reset(DefaultPresets());
    gBookPrintData.clear();
}

const HostModuleRegistrar gRegistrar(&RegisterPrinting);

}  // namespace

namespace HostPrint {

int32 CountPresets() { return gPresets.Count(); }
PrintPreset GetNthPreset(int32 index) { return gPresets.GetNth(index); }
int32 FindPreset(const PMString& name) { return gPresets.Find(name); }
int32 AddPreset(const PrintPreset& preset) { return gPresets.Add(preset); }

ErrorCode SetBookPrintData(const UIDRef& book, int32 presetIndex) {
    return output::RunOutputCommand<SetBookPrintDataCmd>(kSetBookPrintDataCmdBoss, UIDList(book),
                                                         [&](SetBookPrintDataCmd& c) {
                                                             c.fBook = book;
                                                             c.fPresetIndex = presetIndex;
                                                         });
}

// Stored data counts only while the reference still names a book; otherwise the first preset
// stands in, which registration sets to "[Default]".
PrintPreset GetBookPrintData(const UIDRef& book) {
    auto it = gBookPrintData.find(book);
    if (it != gBookPrintData.end() && HostBooks::IsBook(book)) return it->second;
    return gPresets.GetNth(0);
}

ErrorCode PrintBook(const UIDRef& book) {
    if (!HostBooks::IsBook(book)) return kFailure;
    return output::RunOutputCommand<PrintBookCmd>(kPrintBookCmdBoss, UIDList(book),
                                                  [&](PrintBookCmd& c) { c.fBook = book; });
}

// Hands back the former receiver so that a caller can restore it later; nil removes the current
// one.
PrintReceiver SetPrintReceiver(PrintReceiver receiver) {
    const PrintReceiver former = gPrintReceiver;
    gPrintReceiver = receiver;
    return former;
}

}  // namespace HostPrint
