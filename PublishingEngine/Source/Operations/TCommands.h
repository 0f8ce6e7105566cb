// TCommands: single document operations on books, the XML import, pages,
// master spreads and frames. No fields and no state; callers declare a
// local instance. Failures show only in the results.
#pragma once
#include "IDFile.h"
#include "IPMUnknown.h"
#include "PMString.h"
#include "UIDRef.h"

class ITextFrameColumn;

class TCommands {
public:
    // ---- books (TCommands.cpp)
    // A new empty book at the path; UIDRef::gNull on any failure.
    UIDRef CreateBook(const IDFile& bookPath);
    void SaveBook(const UIDRef& book);
    void CloseBook(const UIDRef& book);
    // Adds the document's file after the book's other documents; nothing
    // when the document has never been saved.
    void AddDocToBook(const IDFile& bookFile, const UIDRef& book, const UIDRef& document);

    // ---- XML import (TCommands.cpp)
    // Imports the file into the document's XML structure, then deletes the
    // file (also when the import failed). A missing file changes nothing.
    void ImportDocContent(const IDFile& xmlFile, const UIDRef& document);

    // ---- pages and masters (TCommands.cpp)
    // A page after the last page of the last spread (position -1) with its
    // neighbour's size, with the master unless it is kInvalidUIDRef;
    // kInvalidUID on failure.
    UID CreatePage(const UIDRef& document, int32 position, const UIDRef& masterSpread);
    void DeletePage(UID page, const UIDRef& document);
    // Overrides the master items of the pages onto them and returns the last
    // new local item whose layer is named layerName (any case); a reference
    // with a null database and kInvalidUID when none.
    UIDRef CreateOverrideMasterPageItems(const UIDList& pages, const PMString& layerName);
    UIDRef GetMasterSpreadRef(const UIDRef& document, const PMString& prefix, const PMString& baseName);
    bool ApplyMasterToPage(const UIDRef& document, UID page, const PMString& prefix, const PMString& baseName);

    // ---- frames (TCommands.cpp)
    // false for a null or empty list; else whether the delete command succeeded.
    bool DeleteFrames(UIDList* items);

    // ---- text frames: threads, overset and text (TCommandsText.cpp)
    // Threads the second frame (with the rest of its thread) after the
    // first's thread; its text, when it holds any, is appended to the
    // first's story. Frames already threaded together stay as they are.
    void LinkFrames(const UIDRef& first, const UIDRef& second);
    // Breaks the thread after the frame.
    void UnlinkFrames(const UIDRef& frame);
    // True for a text frame that has a next frame in its thread.
    bool CanUnlinkTextFrame(const UIDRef& frame);
    // The graphic frame that holds the column (a text frame is its own
    // column item, so the flag changes nothing); UIDRef::gNull for none.
    UIDRef GetGraphicFrameRef(InterfacePtr<ITextFrameColumn> column, int16 flag);
    // The frame before it in its thread; UIDRef::gNull for a first frame.
    UIDRef GetPreviousGraphicFrame(const UIDRef& frame);
    // The first frame of its thread (the frame itself when first); UIDRef::gNull on failure.
    UIDRef GetFirstFrameInFlow(const UIDRef& frame);
    // True when the frame's story runs through more than one frame.
    bool IsPartOfFlow(const UIDRef& frame);
    // Whether the frame's story does not fit its thread (composition).
    bool IsOverset(const UIDRef& frame);
    // Deletes the frame's text up to its final paragraph return; true when
    // the delete succeeded.
    bool DeleteTextContent(const UIDRef& frame);
};
