// The steps of a session that reach past the user interface: documents
// (new, open, save, close), the layout (page, selection), the dumps of the
// session store, the front document and the layout, and the pictures of
// panels.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "IControlView.h"
#include "PanelPicture.h"

// What became of a step: it ran (ok), the user interface refused it (a
// result like any other), or it cannot run at all (the session ends, exit 1).
struct StepOutcome {
    enum Status { kOK, kRefused, kCannotRun };
    Status status = kOK;
    std::string reason;
    static StepOutcome OK() { return StepOutcome{}; }
    static StepOutcome Refused(const std::string& why) { return StepOutcome{kRefused, why}; }
    static StepOutcome CannotRun(const std::string& why) { return StepOutcome{kCannotRun, why}; }
    // "ok", "refused: WHY" or "cannot run: WHY".
    std::string GetResult() const;
};

namespace SessionLayout {
// A new document in a layout window (the front document); with a master
// name ("B-Master") that master is made when the document lacks it and
// applied to its pages.
StepOutcome NewDocument(const std::string& master);
StepOutcome Open(const std::string& path);
// Saves the front document as the file.
StepOutcome Save(const std::string& path);
StepOutcome Close();
// Makes the front document's page N (1-based, in page order) current.
StepOutcome GoToPage(uint32_t number);
// Selects the page items of the front document whose labels hold every
// LABEL=VALUE (the item's keyed label; "label" for its plain label).
StepOutcome SelectItems(const std::vector<std::pair<std::string, std::string>>& labels);
StepOutcome Deselect();
// The text of the first selected page item's story from START, LENGTH
// characters (0: an insertion point), becomes the text selection.
StepOutcome SelectText(int32 start, int32 length);
// Writes the labels (keyed; "label" the plain label) onto the selected page
// items, directly, as a script would.
StepOutcome LabelSelection(const std::vector<std::pair<std::string, std::string>>& labels);
// Draws a text frame on the current page of the front layout view (points
// from the page's top left corner) and selects it, as the user with the
// text frame tool.
StepOutcome DrawTextFrame(uint32_t left, uint32_t top, uint32_t width, uint32_t height);
// Replaces the whole text of each selected text frame's story, as the user
// typing it; refused when no text frame is selected.
StepOutcome WriteText(const std::string& text);
// Duplicates the selected page items in place; the copies become the
// selection.
StepOutcome DuplicateSelection();
// Copies the selected page items to the clipboard; pastes its items in
// place, the copies becoming the selection.
StepOutcome CopySelection();
StepOutcome Paste();

// The plug-in's session store as a JSON object of keys and values (the
// secrets hidden, as `layout-host store` shows them); false with a message.
bool DumpSessionStore(std::string* json);
// The front document as `layout-host dump` shows it; false when none is open.
bool DumpFrontDocument(std::string* json);
// The members of the "layout" event: open documents with names and labels,
// the front document, the current page, the selection with each item's labels.
std::string DumpLayout();
// Draws the panel as PNG into the file; false with a message.
bool DrawPanel(IControlView* panel, const std::string& file, std::string* error);
// Draws the panel as PNG into the file only when it looks other than the
// picture the stamp tells of (HostPanelPicture::WriteChangedPanelPicture):
// *written says whether it was; false with a message.
bool DrawChangedPanel(IControlView* panel, const std::string& file, HostPanelPicture::PanelPictureStamp* stamp,
                      bool* written, std::string* error);
}  // namespace SessionLayout
