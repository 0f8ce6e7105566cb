// The text part of the document dump.
#include "TextDump.h"
#include "TextDumpJSON.h"

#include "DocumentFile.h"
#include "PageItems.h"
#include "Stories.h"
#include "TextStore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "AnchoredObjects.h"
#include "Footnotes.h"
#include "Hyperlinks.h"
#include "ScriptLabels.h"
#include "Spreads.h"

using nlohmann::json;
using namespace textmodel;

namespace {

std::string S(const PMString& s) { return s.GetUTF8String(); }

// Lengths in points rounded to 3 decimals, as the document dump has them.
double Rounded(PMReal v) { return std::round(v * 1000.0) / 1000.0; }

// An invalid UID gives JSON null, which keeps "no style" apart from a style whose name is an empty
// string. The UID is resolved in the database of doc, so it has to come from that same document.
json StyleName(const UIDRef& doc, UID style) {
    if (!style.IsValid()) return nullptr;
    return S(HostTextStyles::GetName(UIDRef(doc.GetDataBase(), style)));
}

// Builds an object keyed by the attribute's class ID in hex, with the value converted by
// ValueToJSON. The json object sorts its keys, so the order of bosses in the list does not show in
// the output.
json Attributes(const AttributeBossList& list) {
    json out = json::object();
    for (int32 i = 0; i < list.CountBosses(); ++i) {
        ClassID cls = list.GetClassN(i);
        // The class was just read from this same list, which is why the result of FindValue is
        // dereferenced without a null test.
        out[Hex(cls.Get())] = HostTextDump::ValueToJSON(*list.FindValue(cls));
    }
    return out;
}

// DumpStories and DumpTextFrames both walk the stories through this list, so the two sections of
// the dump follow the same story order.
std::vector<UIDRef> AllStories(const UIDRef& document) {
    std::vector<UIDRef> out;
    for (int32 i = 0; i < HostStories::CountStories(document); ++i)
        out.push_back(UIDRef(document.GetDataBase(), HostStories::GetNthStory(document, i)));
    return out;
}

// Characters that the dump shows by code point: controls (breaks, tabs,
// page numbers ...), fixed and hard spaces, hyphens and dashes, the line
// separator. Paragraph returns end their paragraph; anchored objects and
// variable instances show as items.
bool ShownByCodePoint(UTF32TextChar c) {
    // The first test takes in the tab (U+0009) and the other controls. The ordinary space U+0020
    // and the hyphen U+002D match none of the tests and stay in the plain text.
    return c < 0x20 || c == 0x00A0 || c == 0x00AD || (c >= 0x2001 && c <= 0x200A) || c == 0x2011 || c == 0x2013 ||
           c == 0x2014 || c == 0x2028;
}

// Pads to at least four hex digits and grows beyond that when needed: 9 becomes "U+0009" and
// 0x1F600 becomes "U+1F600".
std::string CodePoint(UTF32TextChar c) {
    // The longest result for a 32-bit value is "U+FFFFFFFF", ten characters and the terminator, so
    // nothing is cut off at 16.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
}

// The pieces of [start, end) of the story: runs of plain text, special
// characters by code point, variable instances by name, anchored objects.
json Pieces(const UIDRef& story, int32 start, int32 end) {
    json out = json::array();
    // The third argument is a length, not an end. Index i in this text is position start + i in
    // the story, which the owned item lookup below depends on.
    const WideString text = HostText::GetText(story, start, end - start);
    std::u32string plain;
    // Emits the plain text gathered so far. Each special piece calls it first so the pieces stay
    // in reading order, and the empty test prevents blank text pieces between two neighbouring
    // specials. For example "a", tab, "b" gives text "a", char "U+0009", text "b".
    auto flush = [&]() {
        if (plain.empty()) return;
        out.push_back(json{{"text", HostUnicode::EncodeUTF8(plain)}});
        plain.clear();
    };
    for (int32 i = 0; i < text.CharCount(); ++i) {
        const UTF32TextChar c = text[i];
        // Owned items are looked up for just the two characters that can stand for one here; any
        // other character gets a default OwnedItem.
        const OwnedItem item = (c == TextChars::kAnchoredObject || c == TextChars::kTextVariable)
                                   ? HostText::GetOwnedItemAt(story, start + i)
                                   : OwnedItem();
        // Decided by the kind of the item, not by the character, and tested before the anchored
        // object case. A variable character without a valid variable item falls through to the
        // tests below and is shown like any other character.
        if (item.uid.IsValid() && item.kind == kTextVariableInstanceBoss) {
            flush();
            out.push_back(json{
                {"variable", S(HostTextVariables::GetInstanceVariableName(UIDRef(story.GetDataBase(), item.uid)))}});
        } else if (c == TextChars::kAnchoredObject) {
            flush();
            // The anchor is reported even when no valid item belongs to the character; the "item"
            // key is then absent.
            json anchor{{"anchor", CodePoint(c)}};
            if (item.uid.IsValid())
                anchor["item"] =
                    HostAnchoredObjects::GetAnchoredItem(UIDRef(story.GetDataBase(), item.uid)).GetUID().Get();
            out.push_back(anchor);
        } else if (c != TextChars::kParagraphEnd && ShownByCodePoint(c)) {
            flush();
            out.push_back(json{{"char", CodePoint(c)}});
        } else if (c != TextChars::kParagraphEnd) {
            // A paragraph end reaches no branch at all: it adds no piece and does not split the
            // text.
            plain.push_back(c);
        }
    }
    // Plain text after the last special character is still pending here and would be lost without
    // this call. A range that holds nothing but a paragraph end returns an empty array, which
    // Content uses to drop the run.
    flush();
    return out;
}

// The hyperlink sources of the story that begin in [start, end).
json Links(const UIDRef& story, int32 start, int32 end) {
    json out = json::array();
    IDataBase* db = story.GetDataBase();
    for (UID source : HostHyperlinks::GetTextSourcesOf(story)) {
        int32 from = 0, length = 0;
        HostHyperlinks::GetTextSourceRange(UIDRef(db, source), nil, &from, &length);
        // A link belongs to the paragraph in which it begins, so one that crosses a paragraph end
        // is listed once, with its full length and text. With paragraphs [0,10) and [10,20), a
        // source at 8 of length 5 appears under the first only. The "start" written is a story
        // position, not an offset in the paragraph.
        if (from < start || from >= end) continue;
        json link{{"name", S(HostHyperlinks::GetName(UIDRef(db, source)))},
                  {"start", from},
                  {"length", length},
                  {"text", HostText::GetText(story, from, length).GetUTF8String()}};
        // Each hyperlink of the source writes the same key, so with several the last URL stays,
        // and with none there is no "url" key.
        for (UID h : HostHyperlinks::GetHyperlinksOfSource(UIDRef(db, source)))
            link["url"] = S(HostHyperlinks::GetURL(UIDRef(db, HostHyperlinks::GetDestination(UIDRef(db, h)))));
        out.push_back(link);
    }
    return out;
}

// Each paragraph with its style, local attributes, runs and links.
json Content(const UIDRef& document, const UIDRef& story) {
    json out = json::array();
    const int32 length = HostText::GetLength(story);
    // The loop has no step of its own: start moves to the end of the paragraph at the bottom of
    // the body.
    for (int32 start = 0; start < length;) {
        int32 from = 0, size = 0;
        // A size of zero or less would keep start from advancing and the loop from ending, so the
        // walk stops there and returns the paragraphs gathered so far.
        if (!HostText::GetParagraphRange(story, start, &from, &size) || size <= 0) break;
        const int32 end = from + size;
        json runs = json::array();
        for (const TextRun& r : HostText::GetCharacterRuns(story, from, end)) {
            // A character run can reach past the paragraph on either side, so it is clipped to it.
            // A run at 5 of length 20 in paragraph [10,18) gives a = max(5, 10) = 10 and b =
            // min(25, 18) = 18.
            const int32 a = std::max(r.start, from), b = std::min(r.start + r.length, end);
            json pieces = Pieces(story, a, b);
            // A run that covers only the paragraph return has no pieces. An empty paragraph
            // therefore keeps its entry, with style and attributes, but has an empty "runs" array.
            if (pieces.empty()) continue;
            runs.push_back(json{
                {"style", StyleName(document, r.style)}, {"attributes", Attributes(r.overrides)}, {"content", pieces}});
        }
        out.push_back(json{{"start", from},
                           {"style", StyleName(document, HostText::GetParagraphStyle(story, from))},
                           {"attributes", Attributes(HostText::GetParagraphOverrides(story, from))},
                           {"runs", runs},
                           {"hyperlinks", Links(story, from, end)}});
        start = end;
    }
    return out;
}

}  // namespace

namespace HostTextDump {

// The kind of the value picks the JSON type. Class IDs come out as hex strings, matching the keys
// written by Attributes, while UIDs are plain numbers.
json ValueToJSON(const AttrValue& v) {
    switch (v.GetKind()) {
        case AttrValue::kBool:
            // The comparison makes this a JSON true or false whatever type GetBool returns.
            return v.GetBool() != 0;
        case AttrValue::kInt16:
        case AttrValue::kInt32:
            return v.GetInt();
        case AttrValue::kReal:
            // Reals are passed on unrounded, because an attribute value need not be a length;
            // Rounded is applied only by callers that know they hold one.
            return v.GetReal();
        case AttrValue::kUID:
            return v.GetUID().Get();
        case AttrValue::kString:
            return S(v.GetString());
        case AttrValue::kClass:
            return Hex(v.GetClass().Get());
        case AttrValue::kStrokeType:
            return json{{"class", Hex(v.GetStrokeType().cls.Get())}, {"uid", v.GetStrokeType().uid.Get()}};
        case AttrValue::kTabs: {
            json tabs = json::array();
            for (const TabStop& t : v.GetTabs())
                tabs.push_back(json{{"position", t.position},
                                    {"alignment", t.alignment},
                                    {"alignToChar", t.alignToChar},
                                    {"leader", S(t.leader)}});
            return tabs;
        }
        default:
            // A kind without a case above gives null, so the attribute's key still shows in the
            // dump.
            return nullptr;
    }
}

// Turns the placement into page coordinates by shifting the item's untransformed bounds, in the
// order left, top, right, bottom. With left 0, right 50, a placed x offset of 100 and a page
// origin at x 30, dx is 70 and the item spans 70 to 120.
json Placed(const UIDRef& document, const UIDRef& pageItem, const HostComposition::AnchoredPlacement& placed) {
    IDataBase* db = document.GetDataBase();
    const PMRect b = HostGeometry::GetUntransformedPasteboardBounds(pageItem);
    PMPoint origin;
    const UIDRef page(db, HostPages::GetOwnerPage(UIDRef(db, placed.frame)));
    // The page's own (0, 0) expressed on the pasteboard is what has to be subtracted. When the
    // frame's owner is not a page, origin keeps its default value.
    if (HostPages::IsPage(page)) origin = HostPages::GetPageToPasteboard(page).Transform(PMPoint(0, 0));
    const PMReal dx = placed.offset.X() - origin.X(), dy = placed.offset.Y() - origin.Y();
    return json{{"frame", placed.frame.Get()},
                {"bounds", json::array({Rounded(b.Left() + dx), Rounded(b.Top() + dy), Rounded(b.Right() + dx),
                                        Rounded(b.Bottom() + dy)})}};
}

json DumpStories(const UIDRef& document) {
    json out = json::array();
    for (const UIDRef& story : AllStories(document)) {
        StoryComposition comp;
        // The composition supplies the overset values written with the story below.
        HostComposition::Compose(story, &comp);
        json frames = json::array();
        UIDList thread = HostStories::GetThread(story);
        for (int32 i = 0; i < thread.Length(); ++i) frames.push_back(thread[i].Get());
        json paragraphs = json::array();
        for (const TextRun& r : HostText::GetParagraphRuns(story))
            paragraphs.push_back(json{{"start", r.start},
                                      {"length", r.length},
                                      {"style", StyleName(document, r.style)},
                                      {"attributes", Attributes(r.overrides)}});
        json runs = json::array();
        // These runs cover the whole story unclipped, as stored. The "content" entry shows the
        // same text again with its runs cut at paragraph bounds and split into pieces.
        for (const TextRun& r : HostText::GetCharacterRuns(story))
            runs.push_back(json{{"start", r.start},
                                {"length", r.length},
                                {"style", StyleName(document, r.style)},
                                {"attributes", Attributes(r.overrides)}});
        json owned = json::array();
        for (const OwnedItem& o : HostText::GetOwnedItems(story)) {
            json item{{"position", o.position}, {"uid", o.uid.Get()}};
            UIDRef ref(document.GetDataBase(), o.uid);
            if (o.kind == kInlineBoss) {
                item["kind"] = "anchoredObject";
                UIDRef pageItem = HostAnchoredObjects::GetAnchoredItem(ref);
                item["item"] = pageItem.GetUID().Get();
                AnchoredObjectSettings a;
                // Without readable settings the "settings" key is left out instead of being filled
                // with defaults.
                if (HostAnchoredObjects::GetSettings(ref, &a))
                    item["settings"] = json{{"position", a.position},
                                            {"offset", json::array({Rounded(a.xOffset), Rounded(a.yOffset)})},
                                            {"spaceBefore", Rounded(a.spaceBefore)},
                                            {"lockPosition", a.lockPosition != 0},
                                            {"spineRelative", a.spineRelative != 0},
                                            {"objectPoint", json::array({a.objectHorizontal, a.objectVertical})},
                                            {"anchorPoint", json::array({a.anchorHorizontal, a.anchorVertical})},
                                            {"relativeTo", json::array({a.anchorTypeHorizontal, a.anchorTypeVertical})},
                                            {"pinPosition", a.pinPosition != 0}};
                // Where composition shows the item: its frame and its bounds
                // on the frame's page (null while its character is overset).
                const HostComposition::AnchoredPlacement placed = HostComposition::GetAnchoredPlacement(pageItem);
                // Both branches must have the type json, hence the explicit json(nullptr).
                item["placed"] = placed.shown ? Placed(document, pageItem, placed) : json(nullptr);
            } else if (o.kind != kTextVariableInstanceBoss) {
                // An owned item that is neither an anchored object nor a variable is named by its
                // class ID in hex.
                item["kind"] = Hex(o.kind.Get());
            } else {
                item["kind"] = "textVariable";
                item["variable"] = S(HostTextVariables::GetInstanceVariableName(ref));
            }
            owned.push_back(item);
        }
        // A negative oversetStart means that everything fits. Position 0 is a real overset start,
        // for a story with no text shown, so the test is >= 0 and not > 0.
        out.push_back(json{{"uid", story.GetUID().Get()},
                           {"frames", frames},
                           {"length", HostText::GetLength(story)},
                           {"text", HostText::GetText(story).GetUTF8String()},
                           {"insertLock", HostText::GetInsertLock(story) != 0},
                           {"overset", comp.oversetStart >= 0},
                           {"oversetLines", comp.oversetLines},
                           {"paragraphs", paragraphs},
                           {"runs", runs},
                           {"owned", owned},
                           {"content", Content(document, story)}});
        // Characters no installed face has, where there are some.
        json missing = json::array();
        for (UTF32TextChar c : HostComposition::GetMissingGlyphs(story)) missing.push_back(CodePoint(c));
        // Adds to the story entry pushed just above, so this has to stay after that push_back.
        if (!missing.empty()) out.back()["missingGlyphs"] = missing;
    }
    return out;
}

json DumpTextFrames(const UIDRef& document) {
    json out = json::array();
    for (const UIDRef& story : AllStories(document)) {
        StoryComposition comp;
        HostComposition::Compose(story, &comp);
        // Gives one entry for each composed frame. The overset values come from the story as a
        // whole and repeat on every frame of its thread, while the text range and line count are
        // the frame's own.
        for (const ComposedFrame& f : comp.frames) {
            UIDRef frame(document.GetDataBase(), f.frame);
            PMReal insets[4] = {0, 0, 0, 0};
            HostStories::GetTextInset(frame, insets);
            const PMString fit = HostLabels::GetLabel(frame, PMString("FitFrame"));
            // For "fitFrame", HasLabel is asked separately because a label that exists with empty
            // text is written as "", and a missing label as null.
            out.push_back(json{{"uid", f.frame.Get()},
                               {"story", story.GetUID().Get()},
                               {"indexInThread", HostStories::GetIndexInThread(frame)},
                               {"columns", HostStories::GetColumnCount(frame)},
                               {"gutter", Rounded(HostStories::GetColumnGutter(frame))},
                               {"insets", json::array({Rounded(insets[0]), Rounded(insets[1]), Rounded(insets[2]),
                                                       Rounded(insets[3])})},
                               {"verticalJustification", HostStories::GetVerticalJustification(frame)},
                               {"balanceColumns", HostStories::GetColumnBalance(frame) != 0},
                               {"fitFrame", HostLabels::HasLabel(frame, PMString("FitFrame")) ? json(S(fit)) : json()},
                               {"textStart", f.start},
                               {"textEnd", f.end},
                               {"lines", f.lineCount},
                               {"storyOverset", comp.oversetStart >= 0},
                               {"oversetLines", comp.oversetLines}});
        }
    }
    return out;
}

json DumpStyles(const UIDRef& document) {
    json out = json::object();
    // Pairs each output key with the style kind it lists. A kind with no styles still gets its
    // key, with an empty array.
    const std::pair<const char*, StyleKind> kinds[] = {{"paragraph", kParagraphStyleKind},
                                                       {"character", kCharacterStyleKind},
                                                       {"table", kTableStyleKind},
                                                       {"cell", kCellStyleKind},
                                                       {"object", kObjectStyleKind}};
    for (const auto& k : kinds) {
        json list = json::array();
        UID def = HostTextStyles::GetDefaultStyle(document, k.second);
        for (int32 i = 0; i < HostTextStyles::CountStyles(document, k.second); ++i) {
            UIDRef style(document.GetDataBase(), HostTextStyles::GetNthStyle(document, k.second, i));
            StyleInfo info;
            // A style whose info cannot be read is skipped, but i still counts it, so the "root"
            // mark below never moves on to the next style.
            if (!HostTextStyles::GetStyleInfo(style, &info)) continue;
            json entry = hostfile::DumpFields(kStyleInfoFields, info);
            // Related styles are written by name, and as null where the UID is not valid.
            entry["basedOn"] = StyleName(document, info.basedOn);
            entry["next"] = StyleName(document, info.nextStyle);
            entry["attributes"] = Attributes(HostTextStyles::GetAttributes(style));
            // "root" and "default" are present only where they are true; the first style can carry
            // both.
            if (i == 0) entry["root"] = true;
            if (style.GetUID() == def) entry["default"] = true;
            list.push_back(entry);
        }
        out[k.first] = list;
    }
    return out;
}

json DumpTextVariables(const UIDRef& document) {
    json out = json::array();
    for (int32 i = 0; i < HostTextVariables::CountVariables(document); ++i) {
        UIDRef v(document.GetDataBase(), HostTextVariables::GetNthVariable(document, i));
        const VariableData* record = RecordOf(&TextExtras::variableRecs, v);
        // A variable without a record is dumped with default data, so the array keeps one entry
        // per variable in document order.
        const VariableData data = record ? *record : VariableData();
        json entry = hostfile::DumpFields(kVariableFields, data);
        // Set after DumpFields so that the hex class ID is what ends up under "kind".
        entry["kind"] = Hex(data.kind.Get());
        out.push_back(std::move(entry));
    }
    return out;
}

// Per page, the footnote references its text frames show and the text of
// its footnote frames.
json DumpFootnotes(const UIDRef& document) {
    json out = json::array();
    // Each page gets an entry, with empty arrays where it has no footnotes.
    for (int32 i = 0; i < HostPages::CountPages(document); ++i) {
        const UIDRef page(document.GetDataBase(), HostPages::GetNthPage(document, i));
        json references = json::array();
        for (const FootnoteReference& r : HostFootnotes::GetReferencesOnPage(page))
            references.push_back(json{{"name", S(r.name)},
                                      {"mark", S(r.mark)},
                                      {"frame", r.frame.Get()},
                                      {"story", r.story.GetUID().Get()},
                                      {"position", r.position}});
        json frames = json::array();
        const UIDList footnoteFrames = HostFootnotes::GetFootnoteFrames(page);
        for (int32 k = 0; k < footnoteFrames.Length(); ++k) {
            // The footnote text is read from the story behind the frame, so "text" is that story's
            // whole text and not just the lines the frame shows.
            const UIDRef story(document.GetDataBase(), HostStories::GetStory(footnoteFrames.GetRef(k)));
            frames.push_back(json{{"uid", footnoteFrames[k].Get()},
                                  {"story", story.GetUID().Get()},
                                  {"text", HostText::GetText(story).GetUTF8String()}});
        }
        out.push_back(json{
            {"page", S(HostPages::GetPageNumberString(page))}, {"references", references}, {"footnoteFrames", frames}});
    }
    return out;
}

json DumpText(const UIDRef& document) {
    // The sections are independent of each other: the story and frame dumps each compose the
    // stories themselves, so neither needs the other to have run.
    return json{{"stories", DumpStories(document)},     {"textFrames", DumpTextFrames(document)},
                {"styles", DumpStyles(document)},       {"textVariables", DumpTextVariables(document)},
                {"footnotes", DumpFootnotes(document)}, {"tablesOfContents", DumpTablesOfContents(document)}};
}

std::string DumpTextAsJSON(const UIDRef& document) {
    // Indents by two spaces and writes non-ASCII characters as UTF-8. The replace handler puts
    // U+FFFD for invalid UTF-8, where the default handler would throw.
    return DumpText(document).dump(2, ' ', false, json::error_handler_t::replace);
}

// Reads the JSON in *dump and writes it back with a "text" entry. On each early return *dump stays
// exactly as it was passed in.
void AddTextToFileDump(const IDFile& file, std::string* dump) {
    if (!dump || !HostDocumentFile::IsDocumentFile(file)) return;
    // With exceptions turned off, bad JSON gives a discarded value. That is not an object, so the
    // next test covers both a failed parse and a dump of another JSON type.
    json j = json::parse(*dump, nullptr, false);
    if (!j.is_object()) return;
    // An open document of that file is used as it is; otherwise the file is
    // opened for the dump and closed again.
    int32 open = HostDocuments::GetDocumentCount();
    ErrorCode e = kSuccess;
    UIDRef doc = HostDocuments::OpenDocument(file, &e);
    // Success is judged by the returned reference; the error code is not looked at.
    if (!HostDocuments::IsDocument(doc)) return;
    j["text"] = DumpText(doc);
    // A count above the earlier one means that this call opened the document: 2 before and 3 now
    // closes it, 2 and 2 leaves the user's document open. Closing comes after DumpText, which
    // reads from the open document; j holds its own copy of the results.
    if (HostDocuments::GetDocumentCount() > open) HostDocuments::CloseDocument(doc);
    *dump = j.dump(2, ' ', false, json::error_handler_t::replace);
}

}  // namespace HostTextDump
