// WPPagesPrinter: the story of a text frame as story text XML - paragraphs
// with their styles, character-style runs with their hyperlinks, and the
// text of each run in CDATA sections with anchored objects, tables,
// variables, special characters and local formats spliced in.
#include "WPPagesPrinter.h"

#include <algorithm>
#include "AnchoredObjects.h"
#include "Hyperlinks.h"
#include "PageItems.h"
#include "Stories.h"
#include "Styles.h"
#include "TStoryTextWords.h"
#include "Tables.h"
#include "TextIDs.h"
#include "WPInlinePrinter.h"
#include "WPStoryText.h"

using namespace TStoryTextWords;
using namespace WPStoryText;

namespace {

bool IsTextFrame(const UIDRef& frame) {
    return frame.GetDataBase() && HostPageItems::IsPageItem(frame) && HostStories::GetIndexInThread(frame) >= 0;
}

UIDRef StoryOfFrame(const UIDRef& frame) { return UIDRef(frame.GetDataBase(), HostStories::GetStory(frame)); }

// The style's export tag for story text; `fallback` when it has none.
PMString TagOf(const UIDRef& style, const char* fallback) {
    const PMString tag = HostTextStyles::GetExportTag(style, PMString(kExportTagKind));
    return tag.IsEmpty() ? PMString(fallback) : tag;
}

// The hyperlink whose text source covers the index, with its destination;
// false when there is none or either cannot be had.
bool FindHyperlinkAt(const UIDRef& story, int32 index, UIDRef* hyperlink, UIDRef* destination) {
    IDataBase* db = story.GetDataBase();
    for (const UID source : HostHyperlinks::GetTextSourcesOf(story)) {
        UID sourceStory;
        int32 start = 0, length = 0;
        if (!HostHyperlinks::GetTextSourceRange(UIDRef(db, source), &sourceStory, &start, &length)) continue;
        if (index < start || index >= start + length) continue;
        const std::vector<UID> links = HostHyperlinks::GetHyperlinksOfSource(UIDRef(db, source));
        if (links.empty()) return false;
        *hyperlink = UIDRef(db, links.front());
        *destination = UIDRef(db, HostHyperlinks::GetDestination(*hyperlink));
        return destination->GetUID().IsValid();
    }
    return false;
}

}  // namespace

void WPPagesPrinter::CollectContent(const UIDRef& frame, WideString* output) {
    if (output == nullptr || !IsTextFrame(frame)) return;
    const UIDRef story = StoryOfFrame(frame);
    if (!story.GetUID().IsValid()) return;
    // A threaded story is written once, by its first frame, which shows
    // the story from its first character.
    if (HostStories::GetThread(story).Length() >= 2 && HostStories::GetIndexInThread(frame) != 0) return;
    const int32 start = 0;
    const int32 length = HostText::GetLength(story);
    if (length < 2) return;
    CollectParagraphText(story, output, start, start + length);
}

void WPPagesPrinter::CollectParagraphText(const UIDRef& story, WideString* output, int32 start, int32 end) {
    if (output == nullptr || !HostText::IsStory(story)) return;
    IDataBase* db = story.GetDataBase();
    for (int32 index = start; index < end;) {
        int32 paragraphStart = 0, paragraphLength = 0;
        if (!HostText::GetParagraphRange(story, index, &paragraphStart, &paragraphLength)) return;
        const int32 length = paragraphStart + paragraphLength - index;
        const UIDRef style(db, HostText::GetParagraphStyle(story, index));
        if (length <= 0 || !style.GetUID().IsValid() || !HostTextStyles::IsStyle(style)) return;

        // The style's own list type wins over its export tag.
        PMString tag = TagOf(style, kParagraphTag);
        const AttributeBossList own = HostTextStyles::GetAttributes(style);
        if (const AttrValue* listType = own.FindValue(kTextAttrListTypeBoss)) {
            if (listType->GetInt() == 1) tag = PMString(kBulletedListTag);
            if (listType->GetInt() == 2) tag = PMString(kNumberedListTag);
        }
        AppendText(output, "<");
        AppendText(output, kParagraphStyle);
        AppendAttribute(output, "Style", HostTextStyles::GetName(style));
        AppendAttribute(output, "Tag", tag);
        AppendText(output, ">");
        // The paragraph's return is not written: the builder puts one
        // between paragraphs itself.
        CollectCharacterText(story, output, index, index + length - 1);
        AppendText(output, "</");
        AppendText(output, kParagraphStyle);
        AppendText(output, ">");
        index += length;
    }
}

void WPPagesPrinter::CollectCharacterText(const UIDRef& story, WideString* output, int32 start, int32 end) {
    if (output == nullptr || !HostText::IsStory(story)) return;
    const UIDRef document = HostText::GetDocument(story);
    const UID emptyRunStyle = HostTextStyles::GetRootStyle(document, kCharacterStyleKind);
    IDataBase* db = story.GetDataBase();
    // The runs of one character style: the host's runs of [start, end),
    // which also split where local overrides change, joined by style.
    const std::vector<TextRun> pieces = HostText::GetCharacterRuns(story, start, end);
    auto piece = pieces.begin();
    for (int32 index = start; index < end && piece != pieces.end();) {
        const UIDRef style(db, piece->style);
        int32 run = 0;
        for (; piece != pieces.end() && piece->style == style.GetUID(); ++piece) run += piece->length;
        run = std::min(run, end - index);
        if (run <= 0 || !style.GetUID().IsValid()) return;
        const InDesign::TextRange text(story, index, run);
        if (style.GetUID() == emptyRunStyle) {
            AppendTextRange(text, output);
            index += run;
            continue;
        }
        const PMString name = HostTextStyles::GetName(style);
        AppendText(output, "<");
        AppendText(output, kCharacterStyle);
        AppendAttribute(output, "Style", name);
        AppendAttribute(output, "Tag", TagOf(style, kCharacterTag));
        AppendText(output, ">");
        UIDRef hyperlink, destination;
        const bool linked = FindHyperlinkAt(story, index, &hyperlink, &destination);
        if (linked) {
            AppendText(output, "<");
            AppendText(output, kHyperlinkTextSource);
            // The destination's name is its information text.
            AppendAttribute(output, "Type", HostHyperlinks::GetName(destination));
            AppendAttribute(output, "URL", HostHyperlinks::GetURL(destination));
            AppendAttribute(output, "Name", HostHyperlinks::GetName(hyperlink));
            AppendAttribute(output, "Style", name);
            AppendText(output, ">");
        }
        AppendTextRange(text, output);
        if (linked) {
            AppendText(output, "</");
            AppendText(output, kHyperlinkTextSource);
            AppendText(output, ">");
        }
        AppendText(output, "</");
        AppendText(output, kCharacterStyle);
        AppendText(output, ">");
        index += run;
    }
}

WideString WPPagesPrinter::GetWideStringFromTextRange(const InDesign::TextRange& range) {
    WideString result;
    AppendTextRange(range, &result);
    return result;
}

void WPPagesPrinter::AppendTextRange(const InDesign::TextRange& range, WideString* output) {
    WideString& result = *output;
    Section section(&result);
    section.Open();
    const UIDRef& story = range.GetStory();
    bool formatOpen = false;
    if (story.GetUID().IsValid() && HostText::IsStory(story) && range.Length() > 0) {
        IDataBase* db = story.GetDataBase();
        const WideString text = HostText::GetText(story, range.Start(), range.Length());
        const std::vector<OwnedItem> owned = HostText::GetOwnedItems(story, range.Start(), range.End());
        const std::vector<TextRun> runs = HostText::GetCharacterRuns(story, range.Start(), range.End());
        auto nextOwned = owned.begin();
        auto run = runs.begin();
        auto checkedRun = runs.end();
        // The overrides of the open Format.
        AttributeBossList formatOverrides;
        for (int32 i = range.Start(); i < range.End(); ++i) {
            const UTF32TextChar c = text[i - range.Start()];
            while (nextOwned != owned.end() && nextOwned->position < i) ++nextOwned;
            const bool owns = nextOwned != owned.end() && nextOwned->position == i;
            if (c == TextChars::kAnchoredObject) {
                const UIDRef anchor(db, owns ? nextOwned->uid : kInvalidUID);
                if (owns && nextOwned->kind == kInlineBoss && HostAnchoredObjects::IsAnchoredObject(anchor)) {
                    section.Close();
                    result.Append(WPInlinePrinter(fFlag).CollectInlineData(anchor));
                    // An anchored object covers its one character: nothing
                    // further to skip (max(0, covered - 1)).
                    section.Open();
                }
                continue;
            }
            if (c == TextChars::kTable || c == TextChars::kTableContinued) {
                // A table takes one character per body row; its first
                // writes the whole table, the others nothing.
                const UIDRef table = HostTables::GetTableAt(story, i);
                if (c == TextChars::kTable && table.GetDataBase()) {
                    section.Close();
                    AppendTableContent(story, table, &result);
                    section.Open();
                    i += std::max(0, HostTables::GetBodyRowCount(table) - 1);
                }
                continue;
            }
            if (owns && AppendVariable(&result, range, i)) {
                section.Reopened();
                continue;
            }
            // Text and special characters, inside a Format of their local
            // overrides: a Format ends where the overrides change, so a
            // character after a formatted run is written outside it.
            while (run != runs.end() && run->start + run->length <= i) ++run;
            if (run == runs.end()) continue;
            const AttributeBossList& overrides = run->overrides;
            // The characters of one run share their overrides.
            if (run != checkedRun && formatOpen && overrides != formatOverrides) {
                section.Close();
                AppendText(&result, "</");
                AppendText(&result, kFormat);
                AppendText(&result, ">");
                section.Open();
                formatOpen = false;
            }
            if (run != checkedRun && !formatOpen && overrides.CountBosses() > 0) {
                section.Close();
                result.Append(GetOverrideAttributes(DataWrapper<AttributeBossList>(overrides), range));
                section.Open();
                formatOverrides = overrides;
                formatOpen = true;
            }
            checkedRun = run;
            if (AppendSpecialCharacter(&result, c))
                section.Reopened();
            else
                section.Append(c);
        }
    }
    section.Close();
    if (formatOpen) {
        AppendText(&result, "</");
        AppendText(&result, kFormat);
        AppendText(&result, ">");
    }
}

bool16 WPPagesPrinter::AppendSpecialCharacter(WideString* output, UTF32TextChar character) {
    // Printable ASCII and most other text is none of them: no look-up.
    if ((character >= 0x20 && character < 0xA0) || character > 0x2014) return kFalse;
    const SpecialCharacter* row = FindWrittenSpecialCharacter(character);
    const char* type = row != nullptr ? row->type : nullptr;
    for (const BreakCharacter& breakRow : kBreakCharacters)
        if (breakRow.character == character) type = breakRow.type;
    if (output == nullptr || type == nullptr) return kFalse;
    // The Type is the character's code in decimal (a break's: its code).
    AppendText(output, kCloseSection);
    AppendText(output, "<");
    AppendText(output, kSpecialCharacter);
    AppendAttribute(output, "Type", PMString(type));
    AppendText(output, " />");
    AppendText(output, kOpenSection);
    return kTrue;
}

PMString WPPagesPrinter::GetParagraphStyle(const UIDRef& frame, int16 allParagraphs) {
    if (!IsTextFrame(frame)) return PMString();
    const UIDRef story = StoryOfFrame(frame);
    if (!HostText::IsStory(story)) return PMString();
    // The story's first paragraph, whatever frame of the thread is asked.
    const UTF32TextChar first = HostText::GetChar(story, 0);
    if (first == 0 || first == TextChars::kParagraphEnd) return PMString();
    const UID style = HostText::GetParagraphStyle(story, 0);
    if (!style.IsValid()) return PMString();
    if (allParagraphs != 0) {
        int32 from = 0;
        if (HostStories::GetIndexInThread(frame) > 0) {
            InterfacePtr<ITextFrameColumn> column(HostText::QueryTextFrameColumn(frame));
            if (column) from = column->GetTextStart();
        }
        for (const TextRun& paragraphs : HostText::GetParagraphRuns(story, from, -1))
            if (paragraphs.style != style) return PMString();
    }
    return HostTextStyles::GetName(UIDRef(frame.GetDataBase(), style));
}
