// Drawing documents with cairo for the host's outputs, and the small file
// helpers they share. Internal to the host library.
#pragma once
#include <cairo.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <jpeglib.h>

#include "DocumentModel.h"
#include "HostRegistration.h"
#include "ICommand.h"
#include "Output.h"
#include "ReplacingFile.h"
#include "TextSetter.h"

namespace output {

// One export or snapshot: what to draw, and the images decoded so far.
class RenderContext {
public:
    RenderContext(bool16 drawHidden, bool16 drawNonPrinting)
        : fDrawHidden(drawHidden), fDrawNonPrinting(drawNonPrinting) {}
    ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    bool16 ShowsLayer(const UIDRef& layer) const;
    // The decoded image of the file (owned by the context); nil when it
    // cannot be read.
    cairo_surface_t* GetImage(const std::string& path);
    // The lines [*first, *end) of the story's placed lines that the frame
    // shows, read once per story for the whole output (nothing changes
    // while it is drawn); nil for no story.
    const textsetter::PlacedStoryLines* GetFrameLines(const UIDRef& story, UID frame, size_t* first, size_t* end);
    // Lets go of the stories' lines read so far (a document done, which
    // may close).
    void ForgetStories() { fStories.clear(); }
    // Whether frames are drawn from their stories' lines read once (an
    // output of many pages); else each frame reads its own lines (a
    // snapshot of one page of a long story).
    void KeepStoryLines() { fKeepsStoryLines = kTrue; }
    bool16 KeepsStoryLines() const { return fKeepsStoryLines; }

private:
    struct KeptStory {
        textsetter::PlacedStoryLines lines;
        std::unordered_map<uint32, size_t> frameIndex;  // a frame's first place in lines.frames
        bool16 valid = kFalse;
    };
    bool16 fDrawHidden;
    bool16 fDrawNonPrinting;
    bool16 fKeepsStoryLines = kFalse;
    std::map<std::string, cairo_surface_t*> fImages;
    std::map<std::pair<IDataBase*, uint32>, KeptStory> fStories;
};

// Draws the page with cairo's current matrix mapping the page's inner
// coordinates (points, origin at its top-left) to the device: master
// items and spread items, layer by layer from the back, clipped to the page.
void DrawPage(cairo_t* cr, const UIDRef& page, RenderContext& context);
// Draws one page item with everything below it; `toTarget` maps the
// item's pasteboard coordinates to cairo's current user space.
void DrawItem(cairo_t* cr, const UIDRef& item, const PMMatrix& toTarget, RenderContext& context);

// The colour of a swatch UID as RGB with the tint applied; false for no
// colour (kInvalidUID, the swatch "None" or a reference that is no colour).
bool ResolveColor(IDataBase* db, UID color, PMReal tint, double rgb[3]);
// Draws the objects anchored in the text frame's story whose characters
// the frame shows, where composition places them.
void DrawAnchoredItems(cairo_t* cr, const UIDRef& frame, const PMMatrix& toTarget, RenderContext& context);
// Draws the lines of the story that the frame's columns show (frame
// kInvalidUID: the column of a story no frame shows, a cell's), in
// coordinates where the columns have the geometry g; table rows among
// them are drawn with DrawTableRows.
void DrawStoryText(cairo_t* cr, const UIDRef& story, UID frame, const textsetter::ColumnGeometry& g, PMReal alpha);
// Draws count of the story's lines with what drawing them needs, as
// DrawStoryText does.
void DrawLines(cairo_t* cr, const UIDRef& story, const ComposedLine* lines, const textsetter::PlacedLine* placed,
               size_t count, const textsetter::ColumnGeometry& g, PMReal alpha);
// Draws the table's rows [firstRow, endRow), the first row's top-left at
// (x, y) of cairo's current user space: each cell that starts in them with
// its fill, its edges and its composed text (OutputTables.cpp).
void DrawTableRows(cairo_t* cr, const UIDRef& table, int32 firstRow, int32 endRow, double x, double y, PMReal alpha);

// A file written next to its final place and renamed over it on Commit
// (FileUtils::ReplacingFile); dropped when it is not committed.
class PendingFile {
public:
    explicit PendingFile(const IDFile& target) : fFile(target) {}
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    FILE* Stream() { return fFile.GetStream(); }
    // Closes the stream and moves the file into place; false (and nothing
    // left behind, the reason the thread's last write failure) when writing
    // or the move failed.
    bool Commit() { return fFile.Commit(); }
    // Why the file could not be made, written or moved ("" while nothing failed).
    const std::string& GetFailure() const { return fFile.GetFailure(); }

private:
    FileUtils::ReplacingFile fFile;
};

// Runs fn on every document of the book in book order, opening those that
// are not open and closing them again afterwards. false when a content's
// file cannot be opened or fn returns false (the walk stops there).
bool ForEachBookDocument(const UIDRef& book, const std::function<bool(const UIDRef& document)>& fn);

// A session's list of named presets (PDF export, print).
template <class Preset>
class PresetList {
public:
    void Reset(std::vector<Preset> presets) { fItems = std::move(presets); }
    int32 Count() const { return static_cast<int32>(fItems.size()); }
    // A preset without name outside the list.
    Preset GetNth(int32 index) const { return index >= 0 && index < Count() ? fItems[index] : Preset(); }
    int32 Find(const PMString& name) const {
        for (int32 i = 0; i < Count(); ++i)
            if (fItems[i].name == name) return i;
        return -1;
    }
    // Adds, or replaces the preset of the same name; its index.
    int32 Add(const Preset& preset) {
        const int32 i = Find(preset.name);
        if (i >= 0) {
            fItems[i] = preset;
            return i;
        }
        fItems.push_back(preset);
        return Count() - 1;
    }

private:
    std::vector<Preset> fItems;
};

// libjpeg reports a fatal error by jumping back to the setjmp of the
// caller, which must hold no C++ object with a destructor across it.
struct JpegErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
};
void JpegErrorExit(j_common_ptr info);
// Makes libjpeg quiet and lets its errors jump to manager.jump.
void UseJpegErrorManager(jpeg_common_struct* info, JpegErrorManager* manager);

// Registers a host command class of the outputs with its implementation
// and gives resource files its name.
template <class CommandImpl>
void RegisterOutputCommand(ClassID cls, ImplementationID impl, const char* name) {
    ObjectModel& om = ObjectModel::Get();
    RegisterHostImpl<CommandImpl>(impl);
    om.DeclareClass(BossClassDecl{cls, kInvalidClass, PMString(name), kHostPluginID, {{IID_ICOMMAND, impl}}});
    om.DefineName(name, cls.Get());
}

// Runs a host command of an output class, whose implementation is the
// given type: fill sets its data before it is processed.
template <class CommandImpl>
ErrorCode RunOutputCommand(ClassID cls, const UIDList& items, const std::function<void(CommandImpl&)>& fill) {
    ICommand* raw = CmdUtils::CreateCommand(cls);
    if (!raw) return kFailure;
    InterfacePtr<ICommand> cmd(raw);
    CommandImpl* impl = dynamic_cast<CommandImpl*>(raw);
    if (!impl) return kFailure;
    cmd->SetItemList(items);
    fill(*impl);
    return CmdUtils::ProcessCommand(cmd);
}

}  // namespace output
