// The text part of the document dump.
#include "TextDump.h"
#include "TextDumpJSON.h"

#include "DocumentFile.h"
#include "PageItems.h"
#include "Stories.h"
#include "TextStore.h"

using nlohmann::json;
using namespace textmodel;

namespace {

std::string S(const PMString& s) { return s.GetUTF8String(); }

json StyleName(const UIDRef& doc, UID style) {
    if (!style.IsValid()) return nullptr;
    return S(HostTextStyles::GetName(UIDRef(doc.GetDataBase(), style)));
}

json Attributes(const AttributeBossList& list) {
    json out = json::object();
    for (int32 i = 0; i < list.CountBosses(); ++i) {
        ClassID cls = list.GetClassN(i);
        out[Hex(cls.Get())] = HostTextDump::ValueToJSON(*list.FindValue(cls));
    }
    return out;
}

std::vector<UIDRef> AllStories(const UIDRef& document) {
    std::vector<UIDRef> out;
    for (int32 i = 0; i < HostStories::CountStories(document); ++i)
        out.push_back(UIDRef(document.GetDataBase(), HostStories::GetNthStory(document, i)));
    return out;
}

}  // namespace

namespace HostTextDump {

json ValueToJSON(const AttrValue& v) {
    switch (v.GetKind()) {
        case AttrValue::kBool: return v.GetBool() != 0;
        case AttrValue::kInt16:
        case AttrValue::kInt32: return v.GetInt();
        case AttrValue::kReal: return v.GetReal();
        case AttrValue::kUID: return v.GetUID().Get();
        case AttrValue::kString: return S(v.GetString());
        case AttrValue::kClass: return Hex(v.GetClass().Get());
        case AttrValue::kStrokeType:
            return json{{"class", Hex(v.GetStrokeType().cls.Get())}, {"uid", v.GetStrokeType().uid.Get()}};
        case AttrValue::kTabs: {
            json tabs = json::array();
            for (const TabStop& t : v.GetTabs())
                tabs.push_back(json{{"position", t.position}, {"alignment", t.alignment},
                                    {"alignToChar", t.alignToChar}, {"leader", S(t.leader)}});
            return tabs;
        }
        default: return nullptr;
    }
}

json DumpStories(const UIDRef& document) {
    json out = json::array();
    for (const UIDRef& story : AllStories(document)) {
        StoryComposition comp;
        HostComposition::Compose(story, &comp);
        json frames = json::array();
        UIDList thread = HostStories::GetThread(story);
        for (int32 i = 0; i < thread.Length(); ++i) frames.push_back(thread[i].Get());
        json paragraphs = json::array();
        for (const TextRun& r : HostText::GetParagraphRuns(story))
            paragraphs.push_back(json{{"start", r.start}, {"length", r.length}, {"style", StyleName(document, r.style)},
                                      {"attributes", Attributes(r.overrides)}});
        json runs = json::array();
        for (const TextRun& r : HostText::GetCharacterRuns(story))
            runs.push_back(json{{"start", r.start}, {"length", r.length}, {"style", StyleName(document, r.style)},
                                {"attributes", Attributes(r.overrides)}});
        json owned = json::array();
        for (const OwnedItem& o : HostText::GetOwnedItems(story)) {
            json item{{"position", o.position}, {"uid", o.uid.Get()}};
            UIDRef ref(document.GetDataBase(), o.uid);
            if (o.kind == kInlineBoss) {
                item["kind"] = "anchoredObject";
                UIDRef pageItem = HostAnchoredObjects::GetAnchoredItem(ref);
                item["item"] = pageItem.GetUID().Get();
            } else {
                item["kind"] = "textVariable";
                item["variable"] = S(HostTextVariables::GetInstanceVariableName(ref));
            }
            owned.push_back(item);
        }
        out.push_back(json{{"uid", story.GetUID().Get()},
                           {"frames", frames},
                           {"length", HostText::GetLength(story)},
                           {"text", HostText::GetText(story).GetUTF8String()},
                           {"insertLock", HostText::GetInsertLock(story) != 0},
                           {"overset", comp.oversetStart >= 0},
                           {"oversetLines", comp.oversetLines},
                           {"paragraphs", paragraphs},
                           {"runs", runs},
                           {"owned", owned}});
    }
    return out;
}

json DumpTextFrames(const UIDRef& document) {
    json out = json::array();
    for (const UIDRef& story : AllStories(document)) {
        StoryComposition comp;
        HostComposition::Compose(story, &comp);
        for (const ComposedFrame& f : comp.frames) {
            UIDRef frame(document.GetDataBase(), f.frame);
            out.push_back(json{{"uid", f.frame.Get()},
                               {"story", story.GetUID().Get()},
                               {"indexInThread", HostStories::GetIndexInThread(frame)},
                               {"columns", HostStories::GetColumnCount(frame)},
                               {"textStart", f.start},
                               {"textEnd", f.end},
                               {"lines", f.lineCount},
                               {"storyOverset", comp.oversetStart >= 0}});
        }
    }
    return out;
}

json DumpStyles(const UIDRef& document) {
    json out = json::object();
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
            if (!HostTextStyles::GetStyleInfo(style, &info)) continue;
            json entry{{"name", S(info.name)},
                       {"basedOn", StyleName(document, info.basedOn)},
                       {"next", StyleName(document, info.nextStyle)},
                       {"attributes", Attributes(HostTextStyles::GetAttributes(style))}};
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
        out.push_back(json{{"name", S(HostTextVariables::GetName(v))},
                           {"kind", Hex(HostTextVariables::GetKind(v).Get())},
                           {"text", S(HostTextVariables::GetText(v))}});
    }
    return out;
}

json DumpText(const UIDRef& document) {
    return json{{"stories", DumpStories(document)},
                {"textFrames", DumpTextFrames(document)},
                {"styles", DumpStyles(document)},
                {"textVariables", DumpTextVariables(document)}};
}

std::string DumpTextAsJSON(const UIDRef& document) {
    return DumpText(document).dump(2, ' ', false, json::error_handler_t::replace);
}

void AddTextToFileDump(const IDFile& file, std::string* dump) {
    if (!dump || !HostDocumentFile::IsDocumentFile(file)) return;
    json j = json::parse(*dump, nullptr, false);
    if (!j.is_object()) return;
    // An open document of that file is used as it is; otherwise the file is
    // opened for the dump and closed again.
    int32 open = HostDocuments::GetDocumentCount();
    ErrorCode e = kSuccess;
    UIDRef doc = HostDocuments::OpenDocument(file, &e);
    if (!HostDocuments::IsDocument(doc)) return;
    j["text"] = DumpText(doc);
    if (HostDocuments::GetDocumentCount() > open) HostDocuments::CloseDocument(doc);
    *dump = j.dump(2, ' ', false, json::error_handler_t::replace);
}

}  // namespace HostTextDump
