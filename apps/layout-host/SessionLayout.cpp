/*
 * Runs the session steps that act on documents, pages and the selection, and makes the dumps and
 * panel pictures. The steps keep nothing here between calls; they work through the host's front
 * document, selection and clipboard, so order counts: labelling, writing, duplicating, copying and
 * selecting text need page items left selected by an earlier step such as SelectItems or
 * DrawTextFrame. FrontDocument and Selection make the shared checks and touch the outcome they are
 * given only on failure. A missing document, view or selection comes back as CannotRun, a declined
 * edit as Refused. The dumps and pictures report through a bool and fill a string instead.
 */
#include "SessionLayout.h"

#include <sstream>

#include "Commands.h"
#include "DocumentFile.h"
#include "Documents.h"
#include "HostApplication.h"
#include "IHostCommand.h"
#include "LayoutContext.h"
#include "PageItems.h"
#include "PanelPicture.h"
#include "ReplacingFile.h"
#include "ScriptLabels.h"
#include "SessionScript.h"
#include "SessionTranscript.h"
#include "Spreads.h"
#include "Stories.h"
#include "TableDump.h"
#include "TextModel.h"
#include "TextDump.h"

std::string StepOutcome::GetResult() const {
    // The reason is joined on only when the status is not kOK, so a reason set on an ok outcome
    // would not show.
    return status == kOK ? "ok" : (status == kRefused ? "refused: " : "cannot run: ") + reason;
}

namespace {

// The outcome is written only when no document is open, so callers pass one that starts as kOK and
// must test it before they use the returned reference.
UIDRef FrontDocument(StepOutcome* outcome) {
    const UIDRef doc = HostDocuments::GetFrontDocument();
    if (!HostDocuments::IsDocument(doc)) *outcome = StepOutcome::CannotRun("no document is open");
    return doc;
}

// The JSON object text with further members added before its end.
std::string AddMembersTo(const std::string& object, const std::string& members) {
    // The last brace closes the outermost object, and whatever follows it, such as a newline, is
    // kept. Text without a closing brace comes back unchanged.
    const size_t end = object.rfind('}');
    if (end == std::string::npos) return object;
    // Decides whether a comma is needed. In {"a":1} the first non-blank after the opening brace is
    // the quote at 1, not the end at 6, so the result is {"a":1,MEMBERS}; in { } it is the closing
    // brace itself, so no comma is put in.
    const bool empty = object.find_first_not_of(" \t\r\n", object.find('{') + 1) == end;
    return object.substr(0, end) + (empty ? "" : ",") + members + object.substr(end);
}

}  // namespace

namespace SessionLayout {

// The document is made before the master's name is looked at, and no later failure closes it
// again. An empty name leaves the document with the masters it was made with.
StepOutcome NewDocument(const std::string& master) {
    const UIDRef doc = HostLayout::NewDocument();
    if (!HostDocuments::IsDocument(doc)) return StepOutcome::CannotRun("the document cannot be made");
    if (master.empty()) return StepOutcome::OK();
    const size_t dash = master.find('-');
    // The first dash splits the name: B-Master gives the prefix B and the base Master, and A-B-C
    // gives A and B-C. A name with no dash, or with nothing on one side of it, is turned away, so
    // neither part is ever empty below.
    if (dash == std::string::npos || dash == 0 || dash + 1 == master.size())
        return StepOutcome::CannotRun("a master is named PREFIX-NAME, such as B-Master");
    const PMString prefix(master.substr(0, dash)), base(master.substr(dash + 1));
    UID spread = HostMasters::FindMasterSpread(doc, prefix, base);
    // An existing master is used as it is; one is created only when the search finds none, so
    // naming a master that the document has makes no second one.
    if (spread == kInvalidUID) spread = HostMasters::CreateMasterSpread(doc, prefix, base);
    if (spread == kInvalidUID) return StepOutcome::CannotRun("the master " + master + " cannot be made");
    UIDList pages(doc.GetDataBase());
    // The master goes onto the pages in one call, so they are first gathered by their index from
    // 0, in the order that GoToPage also counts in.
    for (int32 i = 0; i < HostPages::CountPages(doc); ++i) pages.Append(HostPages::GetNthPage(doc, i));
    if (HostMasters::ApplyMaster(pages, UIDRef(doc.GetDataBase(), spread)) != kSuccess)
        return StepOutcome::CannotRun("the master " + master + " cannot be applied");
    return StepOutcome::OK();
}

// The host's error code is kept only to word the refusal; whether the step ran is judged by the
// document that came back.
StepOutcome Open(const std::string& path) {
    ErrorCode error = kSuccess;
    const UIDRef doc = HostLayout::OpenDocument(IDFile(path), &error);
    if (!HostDocuments::IsDocument(doc))
        return StepOutcome::CannotRun(ShortenForMessage(path) + ": " +
                                      HostDocumentFile::DescribeRefusal(error, "document", IDFile(path)));
    return StepOutcome::OK();
}

StepOutcome Save(const std::string& path) {
    StepOutcome outcome;
    const UIDRef doc = FrontDocument(&outcome);
    if (outcome.status != StepOutcome::kOK) return outcome;
    // Clears the recorded write failure, so that one found after the save cannot stem from an
    // earlier write.
    FileUtils::ForgetLastWriteFailure();
    const ErrorCode error = HostDocuments::SaveDocumentAs(doc, IDFile(path));
    if (error != kSuccess)
        return StepOutcome::CannotRun(ShortenForMessage(path) + ": " +
                                      HostDocumentFile::DescribeRefusal(error, "document or book", IDFile(path)));
    return StepOutcome::OK();
}

StepOutcome Close() {
    StepOutcome outcome;
    const UIDRef doc = FrontDocument(&outcome);
    if (outcome.status != StepOutcome::kOK) return outcome;
    HostDocuments::CloseDocument(doc);
    return StepOutcome::OK();
}

StepOutcome GoToPage(uint32_t number) {
    StepOutcome outcome;
    const UIDRef doc = FrontDocument(&outcome);
    if (outcome.status != StepOutcome::kOK) return outcome;
    const int32 count = HostPages::CountPages(doc);
    // Checked while the number is still unsigned and 1-based, so the cast below stays in range:
    // with 5 pages, 5 becomes index 4, while 0 and 6 are turned away.
    if (number < 1 || number > static_cast<uint32_t>(count))
        return StepOutcome::CannotRun("the document has pages 1 to " + std::to_string(count));
    if (HostLayout::ShowPage(static_cast<int32>(number) - 1) != kSuccess)
        return StepOutcome::CannotRun("the page cannot be shown");
    return StepOutcome::OK();
}

// Finding no item ends the session, since later steps would act on the wrong selection, while a
// failure to select the found items is an ordinary refusal.
StepOutcome SelectItems(const std::vector<std::pair<std::string, std::string>>& labels) {
    StepOutcome outcome;
    FrontDocument(&outcome);
    if (outcome.status != StepOutcome::kOK) return outcome;
    std::vector<std::pair<PMString, PMString>> wanted;
    std::string described;
    for (const auto& l : labels) {
        wanted.emplace_back(PMString(l.first), PMString(l.second));
        // Rebuilds the labels as the script gives them, such as a=1 b=2, for the message when
        // nothing matches.
        described += (described.empty() ? "" : " ") + l.first + "=" + l.second;
    }
    const UIDList items = HostLayout::FindItemsByLabels(wanted);
    if (items.IsEmpty()) return StepOutcome::CannotRun("no page item has the labels " + described);
    if (HostLayout::SelectItems(items) != kSuccess) return StepOutcome::Refused("the items cannot be selected");
    return StepOutcome::OK();
}

// Needs no open document and reports ok even when nothing was selected.
StepOutcome Deselect() {
    HostLayout::DeselectAll();
    return StepOutcome::OK();
}

StepOutcome SelectText(int32 start, int32 length) {
    StepOutcome outcome;
    FrontDocument(&outcome);
    if (outcome.status != StepOutcome::kOK) return outcome;
    const UIDList items = HostLayout::GetSelectedItems();
    if (items.IsEmpty()) return StepOutcome::CannotRun("no page item is selected");
    // Only the first selected item counts; further ones are ignored. The item must belong to a
    // story, which a plain graphic, for example, does not.
    const UID story = HostStories::GetStory(items.GetRef(0));
    if (story == kInvalidUID) return StepOutcome::CannotRun("the selected page item shows no story");
    InterfacePtr<IActiveContext> context(HostLayout::QueryActiveContext());
    // A missing context gives a nil selection, so the one test of the suite below covers a missing
    // context, selection and suite alike. The selection is a plain pointer and is not released
    // here.
    ISelectionManager* selection = context ? context->GetContextSelection() : nil;
    InterfacePtr<ITextSelectionSuite> texts(selection, IID_ITEXTSELECTIONSUITE);
    if (!texts) return StepOutcome::CannotRun("the front document has no layout window");
    if (texts->SetTextSelection(UIDRef(items.GetDataBase(), story), start, length) != kSuccess)
        return StepOutcome::Refused("the range is outside the story");
    return StepOutcome::OK();
}

namespace {
// The selected page items of the front document; none is a step that
// cannot run.
UIDList Selection(StepOutcome* outcome) {
    // On failure the list is empty and the outcome says why. Callers may therefore run their loops
    // without a check and return the outcome, but must test it before they put a refusal of their
    // own in its place.
    FrontDocument(outcome);
    if (outcome->status != StepOutcome::kOK) return UIDList();
    UIDList items = HostLayout::GetSelectedItems();
    if (items.IsEmpty()) *outcome = StepOutcome::CannotRun("no page item is selected");
    return items;
}
}  // namespace

StepOutcome LabelSelection(const std::vector<std::pair<std::string, std::string>>& labels) {
    StepOutcome outcome;
    const UIDList items = Selection(&outcome);
    // With no selection the loop has no rounds and the outcome from Selection is returned. Labels
    // are written in the order given, so a later pair with the same key is written after the
    // earlier one.
    for (int32 i = 0; i < items.Length(); ++i)
        for (const auto& l : labels) {
            if (l.first == HostLayout::kPlainLabelKey)
                HostLabels::SetPlainLabel(items.GetRef(i), PMString(l.second));
            else
                HostLabels::SetLabel(items.GetRef(i), PMString(l.first), PMString(l.second));
        }
    return outcome;
}

StepOutcome DrawTextFrame(uint32_t left, uint32_t top, uint32_t width, uint32_t height) {
    StepOutcome outcome;
    FrontDocument(&outcome);
    if (outcome.status != StepOutcome::kOK) return outcome;
    InterfacePtr<IActiveContext> context(HostLayout::QueryActiveContext());
    ILayoutControlData* view = context ? context->GetContextView() : nil;
    // The page comes from the active view, not from the document, so an open document without a
    // view that shows a page cannot take the frame.
    if (!view || !view->GetPage().IsValid()) return StepOutcome::CannotRun("no layout view shows a page");
    if (width == 0 || height == 0) return StepOutcome::Refused("a frame needs a width and a height");
    const UIDRef page = view->GetPageRef();
    const PMRect bounds = HostPages::GetPageBoundsInPasteboard(page);
    // The given distances count from the page's corner, but the frame is made in pasteboard
    // coordinates. With a page whose left edge is at 612, a left of 72 gives x = 684, and a width
    // of 100 puts the right edge at 784.
    const PMReal x = bounds.Left() + PMReal(left), y = bounds.Top() + PMReal(top);
    const UID frame = HostPageItems::CreateTextFrame(page, PMRect(x, y, x + PMReal(width), y + PMReal(height)));
    if (!frame.IsValid()) return StepOutcome::Refused("the frame cannot be drawn there");
    UIDList items(page.GetDataBase());
    items.Append(frame);
    // Leaves the new frame as the selection, so that WriteText or LabelSelection can follow
    // directly.
    HostLayout::SelectItems(items);
    return StepOutcome::OK();
}

StepOutcome WriteText(const std::string& text) {
    StepOutcome outcome;
    const UIDList items = Selection(&outcome);
    // Counts the frames whose story took the new text. Other page items, and frames whose old text
    // cannot be deleted, are passed over without stopping the rest.
    int32 written = 0;
    for (int32 i = 0; i < items.Length(); ++i) {
        const UIDRef frame = items.GetRef(i);
        if (!HostPageItems::IsTextFrame(frame)) continue;
        const UIDRef story(frame.GetDataBase(), HostStories::GetStory(frame));
        // The story's last character ends it and stays.
        const int32 length = HostText::GetText(story).CharCount();
        // A story of 4 characters loses the first 3, and the text then goes in before the one that
        // stays. A length of 1 is an empty story with nothing to delete. When two selected frames
        // share a story, the second round replaces the text of the first with the same text.
        if (length > 1 && HostText::DeleteText(story, 0, length - 1) != kSuccess) continue;
        if (HostText::InsertText(story, 0, WideString(text)) == kSuccess) ++written;
    }
    // The status is tested too, so that a missing document or selection keeps its own message
    // rather than becoming a refusal.
    if (written == 0 && outcome.status == StepOutcome::kOK) return StepOutcome::Refused("no text frame is selected");
    return outcome;
}

StepOutcome DuplicateSelection() {
    StepOutcome outcome;
    const UIDList items = Selection(&outcome);
    UIDList copies(items.GetDataBase());
    // The copies are gathered from the original selection, and the selection moves to them only
    // after the last one is made.
    for (int32 i = 0; i < items.Length(); ++i) copies.Append(HostPageItems::Duplicate(items.GetRef(i)));
    if (copies.IsEmpty() && outcome.status == StepOutcome::kOK)
        return StepOutcome::Refused("nothing could be duplicated");
    if (!copies.IsEmpty()) HostLayout::SelectItems(copies);
    return outcome;
}

StepOutcome CopySelection() {
    StepOutcome outcome;
    const UIDList items = Selection(&outcome);
    // The status is tested first, so an empty list from a failed Selection never reaches the
    // clipboard.
    if (outcome.status == StepOutcome::kOK && HostPageItems::CopyToClipboard(items) != kSuccess)
        return StepOutcome::Refused("nothing could be copied");
    return outcome;
}

// Makes no document check of its own: an empty result, whatever the cause, is one refusal, and the
// selection then stays as it was.
StepOutcome Paste() {
    const UIDList copies = HostPageItems::PasteFromClipboard();
    if (copies.IsEmpty()) return StepOutcome::Refused("nothing to paste");
    HostLayout::SelectItems(copies);
    return StepOutcome::OK();
}

bool DumpSessionStore(std::string* json) {
    // The plug-in's `store` command lists the store as "  KEY = "VALUE""
    // lines, secrets hidden; layout-host reaches the plug-in only through
    // its commands.
    IHostCommand* store = HostApplication::Get().FindCommand("store");
    if (!store) {
        *json = "the plug-in offers no session store";
        return false;
    }
    std::ostringstream out, err;
    // The command writes into local streams, so its listing stays out of the program's own output.
    // On failure its error text becomes the message, without its final newlines so that it can
    // stand inside a line.
    if (store->Run({}, out, err) != 0) {
        *json = err.str().empty() ? "the session store cannot be read" : err.str();
        while (!json->empty() && json->back() == '\n') json->pop_back();
        return false;
    }
    TranscriptObject keys;
    std::istringstream lines(out.str());
    std::string line;
    while (std::getline(lines, line)) {
        // The first " = " divides key and value, so a value may hold another one. Lines that lack
        // it or the two leading blanks are not entries and are skipped.
        const size_t equals = line.find(" = ");
        if (line.compare(0, 2, "  ") != 0 || equals == std::string::npos) continue;
        std::string value = line.substr(equals + 3);
        // Takes off one pair of outer quotes and leaves quotes further in alone. The line "  a =
        // "b"" has its divider at 3, so the value starts at 6 and becomes b, and the key is the
        // one character from 2. A lone quote is too short to be a pair.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        keys.Add(line.substr(2, equals - 2).c_str(), value);
    }
    *json = keys.GetText();
    return true;
}

// Without an open document the string is left untouched, so there is no message to read after
// false.
bool DumpFrontDocument(std::string* json) {
    const UIDRef doc = HostDocuments::GetFrontDocument();
    if (!HostDocuments::IsDocument(doc)) return false;
    // As `layout-host dump` writes a file: the model, then "tables" and "text".
    *json = AddMembersTo(HostDocumentFile::DumpDocument(doc),
                         "\"tables\":" + CompactJSON(HostTableDump::DumpTablesAsJSON(doc)) +
                             ",\"text\":" + CompactJSON(HostTextDump::DumpTextAsJSON(doc)));
    return true;
}

std::string DumpLayout() { return HostLayout::DumpLayout().ToJSON(); }

namespace {
// The picture's failure, with why when its write said so (what stands at
// the name, in the words of the rule every output keeps, or the system's):
// the thread's last write failure, forgotten before the write.
bool CannotWritePicture(const std::string& file, std::string* error) {
    *error = ShortenForMessage(file) + ": the picture cannot be written";
    // An empty reason means that no failed write was recorded, and the message then ends without
    // brackets.
    if (const std::string& why = FileUtils::GetLastWriteFailure(); !why.empty()) *error += " (" + why + ")";
    return false;
}
}  // namespace

bool DrawPanel(IControlView* panel, const std::string& file, std::string* error) {
    // No other write may come between this call and CannotWritePicture, or the message would give
    // the reason of a different file.
    FileUtils::ForgetLastWriteFailure();
    if (HostPanelPicture::WritePanelPicture(panel, IDFile(file)) == kSuccess) return true;
    return CannotWritePicture(file, error);
}

bool DrawChangedPanel(IControlView* panel, const std::string& file, HostPanelPicture::PanelPictureStamp* stamp,
                      bool* written, std::string* error) {
    // The picture writer fills a bool16, which is another type than the caller's bool, so the
    // answer goes through a local. The caller's flag is set on failure as well, and success with
    // the flag false means that the file was left alone.
    bool16 wrote = kFalse;
    FileUtils::ForgetLastWriteFailure();
    const bool drawn = HostPanelPicture::WriteChangedPanelPicture(panel, IDFile(file), stamp, &wrote) == kSuccess;
    *written = wrote != kFalse;
    return drawn || CannotWritePicture(file, error);
}

}  // namespace SessionLayout
