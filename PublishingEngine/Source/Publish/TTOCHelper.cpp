// The after-build passes: tables of contents, page-reference variables,
// variables to text and the last page's overflow.
#include "TTOCHelper.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Composition.h"
#include "DocumentModel.h"
#include "IDataBase.h"
#include "Stories.h"
#include "TCommands.h"
#include "TDocumentBuilder.h"
#include "TGeneric.h"
#include "TLayerHelper.h"
#include "Tables.h"
#include "TablesOfContents.h"
#include "TextModel.h"
#include "TextVariables.h"

namespace {

bool StartsWith(const PMString& text, const char* prefix) {
    const std::u32string s = text.GetUTF32String();
    const std::u32string p = PMString(prefix).GetUTF32String();
    return s.compare(0, p.size(), p) == 0;
}

// The page list text: the numbers ascending, each once, joined by ", ".
PMString PageListText(K2Vector<int32> numbers) {
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    PMString text;
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) text.Append(", ");
        text.AppendNumber(numbers[i]);
    }
    return text;
}

// Calls handle(story, instance, position) for each variable instance of
// the document's stories, stories in order, each story's instances in text
// order (listed before the first call); handle returns false to end the story.
template <class Handle>
void ForEachInstance(const UIDRef& document, Handle handle) {
    IDataBase* db = document.GetDataBase();
    for (int32 s = 0; s < HostStories::CountStories(document); ++s) {
        const UIDRef story(db, HostStories::GetNthStory(document, s));
        if (!HostText::IsStory(story)) continue;
        for (const OwnedItem& item : HostText::GetOwnedItems(story))
            if (item.kind == kTextVariableInstanceBoss && !handle(story, UIDRef(db, item.uid), item.position)) break;
    }
}

// The frame that shows the character; for text in a table cell, the frame
// that shows the table (a cell's story is shown by no frame of its own).
// kInvalidUID for overset text.
UID FrameShowing(UIDRef story, int32 position) {
    // Tables nest in cells; a chain that comes back on itself stops.
    for (int32 depth = 0; depth < 64; ++depth) {
        UIDRef table;
        int32 row = 0, column = 0;
        if (!HostTables::FindCellOfStory(story, &table, &row, &column))
            return HostComposition::GetFrameShowing(story, position);
        story = HostTables::GetStory(table);
        position = HostTables::GetAnchorPosition(table);
        if (position < 0) return kInvalidUID;
    }
    return kInvalidUID;
}

}  // namespace

TTOCHelper::TTOCHelper(const PMString& projectFolder) : fProjectFolder(projectFolder) {}

TTOCHelper::~TTOCHelper() {}

// ---------------------------------------------------------------- tables of contents

void TTOCHelper::UpdateTOC(const UIDRef& document) { MakeTOC(document, false); }

void TTOCHelper::RemakeTOC(const UIDRef& document) { MakeTOC(document, true); }

void TTOCHelper::MakeTOC(const UIDRef& document, bool again) {
    if (!HostDocuments::IsDocument(document)) return;
    IDataBase* db = document.GetDataBase();
    const int32 stories = HostStories::CountStories(document);
    // The stories are listed first: the overflow pass below adds frames,
    // not stories, but a build must not walk a list it changes.
    std::vector<UID> list;
    for (int32 i = 0; i < stories; ++i) list.push_back(HostStories::GetNthStory(document, i));
    for (UID storyUID : list) {
        const UIDRef story(db, storyUID);
        if (!HostText::IsStory(story)) continue;
        const std::vector<UID> records = HostTablesOfContents::GetStoryRecords(document, storyUID);
        if (records.empty() || !records[0].IsValid()) continue;

        // The workspace's first style, whichever style the story was made with.
        const UIDRef style(db, HostTablesOfContents::GetNthStyle(document, 0));
        if (!HostTablesOfContents::IsStyle(style)) continue;
        HostTablesOfContents::SetIncludeBookDocuments(style, kTrue);
        // made again: text that did not fit before has had its pages
        const bool oversetBefore = again && HostComposition::IsOverset(story);
        if (HostTablesOfContents::BuildTableOfContents(style, story, kTrue) != kSuccess) continue;
        if (again && (oversetBefore || !HostComposition::IsOverset(story))) continue;

        const XMLReference flow = RecurseToChild(HostXML::GetRootElement(document), WideString("Flow"));
        const UIDList frames = HostStories::GetThread(story);
        if (frames.IsEmpty()) continue;
        const UIDRef lastFrame(db, frames[frames.Length() - 1]);
        TDocumentBuilder builder;
        builder.useMM = 0;
        builder.useHighRes = 0;
        builder.projectFolder = fProjectFolder;
        builder.findingReceiver = findingReceiver;
        builder.DoFlowOverrun(document, lastFrame, flow);
    }
}

XMLReference TTOCHelper::RecurseToChild(const XMLReference& element, const WideString& tagName) {
    // Depth first in document order, kept on a stack of (element, next
    // child) so that deep structures cannot exhaust the call stack.
    InterfacePtr<IIDXMLElement> start(element.Instantiate());
    if (!start) return kInvalidXMLReference;
    std::vector<std::pair<XMLReference, int32>> stack{{element, 0}};
    while (!stack.empty()) {
        InterfacePtr<IIDXMLElement> current(stack.back().first.Instantiate());
        const int32 index = stack.back().second++;
        if (!current || index >= current->GetChildCount()) {
            stack.pop_back();
            continue;
        }
        const XMLReference child = current->GetNthChild(index);
        InterfacePtr<IIDXMLElement> c(child.Instantiate());
        if (!c) continue;
        if (c->GetTagString() == tagName) return child;
        stack.emplace_back(child, 0);
    }
    return kInvalidXMLReference;
}

// ---------------------------------------------------------------- variables

void TTOCHelper::UpdateVariables(const UIDRef& document, K2Vector<UIDRef>* documents) {
    if (!HostDocuments::IsDocument(document)) return;
    IDataBase* db = document.GetDataBase();
    for (int32 i = 0; i < HostTextVariables::CountVariables(document); ++i) {
        const UIDRef variable(db, HostTextVariables::GetNthVariable(document, i));
        const PMString name = HostTextVariables::GetName(variable);
        if (!StartsWith(name, "I_") && !StartsWith(name, "TOC_")) continue;
        PMString target("T");
        target.Append(name);
        K2Vector<int32> numbers;
        if (documents) CollectPageNumbers(documents, &numbers, target);
        const PMString text = PageListText(numbers);
        DataBaseTransaction transaction(db);
        HostTextVariables::SetText(variable, text);
    }
}

void TTOCHelper::CollectPageNumbers(K2Vector<UIDRef>* documents, K2Vector<int32>* pageNumbers, PMString targetName) {
    if (!documents || !pageNumbers) return;
    for (const UIDRef& document : *documents) {
        if (!document.GetDataBase() || !HostDocuments::IsDocument(document)) continue;
        IDataBase* db = document.GetDataBase();
        ForEachInstance(document, [&](const UIDRef& story, const UIDRef& instance, int32 position) {
            if (HostTextVariables::GetInstanceVariableName(instance) != targetName) return true;
            const UID frame = FrameShowing(story, position);
            if (!frame.IsValid()) return true;  // overset: on no page
            const UIDRef page(db, HostPages::GetOwnerPage(UIDRef(db, frame)));
            // A master page's instance stands on no page of the document.
            if (HostPages::GetPageIndex(page) < 0) return true;
            // Read as a number: "iv" or "A-3" gives what the conversion gives.
            int32 error = 0;
            pageNumbers->push_back(HostPages::GetPageNumberString(page).GetAsNumber(&error));
            return true;
        });
    }
}

void TTOCHelper::ConvertVariablesToText(const UIDRef& document) {
    if (!HostDocuments::IsDocument(document)) return;
    IDataBase* db = document.GetDataBase();
    ForEachInstance(document, [&](const UIDRef& story, const UIDRef& instance, int32) {
        const PMString name = HostTextVariables::GetInstanceVariableName(instance);
        if (name.IsEmpty() || !StartsWith(name, "I_")) return true;
        // Read now: replacements before it have moved it.
        const int32 position = HostText::GetOwnedItemPosition(instance);
        const UID variable = HostTextVariables::FindVariable(document, name);
        if (position < 0 || !variable.IsValid()) return true;
        const PMString text = HostTextVariables::GetText(UIDRef(db, variable));
        return HostText::ReplaceText(story, position, 1, WideString(text)) == kSuccess;
    });
}

// ---------------------------------------------------------------- last page

void TTOCHelper::DoLastPageOverflow(const UIDRef& document) {
    if (!HostDocuments::IsDocument(document)) return;
    IDataBase* db = document.GetDataBase();
    const int32 pages = HostPages::CountPages(document);
    if (pages < 1) return;
    const UIDRef lastPage(db, HostPages::GetNthPage(document, pages - 1));
    const UIDList items = HostPages::GetItemsOnPage(lastPage);
    TCommands commands;
    for (int32 i = 0; i < items.Length(); ++i) {
        const UIDRef item(db, items[i]);
        const PMString layer = TLayerHelper().GetLayersName(item);
        if (TGeneric::CompareWStr(WideString(layer), WideString("flow"), 0) != 1) continue;
        if (!commands.IsOverset(item)) continue;
        const UIDRef master(db, HostMasters::GetAppliedMaster(lastPage));
        const PMString prefix = master.GetUID().IsValid() ? HostMasters::GetPrefix(master) : PMString();
        const PMString baseName = master.GetUID().IsValid() ? HostMasters::GetBaseName(master) : PMString();
        const UID page = commands.CreatePage(document, -1, UIDRef());
        if (!page.IsValid()) continue;
        commands.ApplyMasterToPage(document, page, prefix, baseName);
        const UIDRef frame = commands.CreateOverrideMasterPageItems(UIDList(UIDRef(db, page)), PMString("flow"));
        if (frame.GetDataBase()) {
            commands.LinkFrames(item, frame);
        } else if (findingReceiver) {
            PMString words("the last page has no master");
            if (master.GetUID().IsValid()) {
                words = "the last page's master \"";
                words.Append(HostMasters::GetName(master));
                words.Append("\" has no text frame on the layer \"flow\"");
            }
            words.Append(", so the page added for the text that does not fit its frame on \"flow\" stays empty");
            findingReceiver(document, kInvalidXMLReference, words);
        }
    }
}
