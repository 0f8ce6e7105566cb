// TPagesBuilder: the page and text builder. Turns the Pages part of a
// document's imported XML into pages with their guides, transitions,
// sizes, margins and page items, builds the text of text frames, tables
// and anchored objects, threads the frames of flows and groups the items
// that share a GroupID. Callers make one on their own stack per task.
#pragma once
#include <map>
#include <utility>
#include "K2Vector.h"
#include "PMString.h"
#include "UIDRef.h"
#include "XMLReference.h"

class TPagesBuilder {
public:
    TPagesBuilder(int16 useMM, int16 useHighRes, PMString projectFolder);
    ~TPagesBuilder();

    // ---- Pages, guides, transitions, sizes, margins, groups ----

    // ---- Page items: creation order, frame geometry, per-kind steps ----

    // ---- Shapes and path points ----

    // ---- Appearance setters ----

    // ---- Strokes, tints, columns, flow-frame lists, transitions, motion paths ----

    // ---- Story text: paragraphs, runs, formatting, special characters ----

    // ---- Text frames ----

    // ---- Page-level flows ----

    // ---- Image frames ----

    // ---- Buttons, states, animation, hyperlinks, scripts ----

    // Fields, in declaration order.
    PMString projectFolder;   // base folder of relative file paths
    int16 useMM = 0;          // 1: item lengths in the XML are millimetres
    int16 useHighRes = 0;     // 1: images from HighResSrc, else LowResSrc
    int16 flowMode = 0;       // a page-level Flow element has been met
    int16 firstPageUsed = 0;  // the single page of a one-page document is taken
    K2Vector<std::pair<int32, XMLReference>> zOrderedItems;
    K2Vector<std::pair<PMString, PMString>> specialCharacters;
    // The flow lists.
    K2Vector<PMString> flowNames;
    K2Vector<std::pair<PMString, UIDRef>> flowFrames;
    K2Vector<std::pair<int32, UIDRef>> flowOrders;
    K2Vector<std::pair<int32, UIDRef>> flowThread;
    K2Vector<UIDRef> flowHeads;
    std::map<UID, std::map<PMString, UIDList>> itemGroups;
};
