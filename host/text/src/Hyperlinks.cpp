// Hyperlinks: text sources over story ranges, URL destinations and the
// hyperlinks between them.
#include "Hyperlinks.h"

#include <algorithm>

#include "TextStore.h"

namespace {

using namespace textmodel;

// These three return nil when the reference has no record in their own table, which the functions
// below use as the test of an object's kind. A caller that also needs the document passes doc.
SourceData* Source(const UIDRef& ref, TextDoc** doc = nil) { return RecordOf(&TextExtras::sources, ref, doc); }
DestinationData* Destination(const UIDRef& ref, TextDoc** doc = nil) {
    return RecordOf(&TextExtras::destinations, ref, doc);
}
HyperlinkData* Hyperlink(const UIDRef& ref, TextDoc** doc = nil) { return RecordOf(&TextExtras::hyperlinks, ref, doc); }

// A field of the record of the object; the fallback when there is none.
template <class Rec, class T>
T FieldOf(SparseTable<Rec> TextExtras::*table, const UIDRef& ref, T Rec::*field, T fallback) {
    Rec* rec = RecordOf(table, ref);
    return rec ? rec->*field : fallback;
}

// A source is kept in two halves: its record names the story, and the story holds the start and
// length. Returns nil if either half is gone. The pointer leads into the story's vector, so adding
// a source there may invalidate it.
const SourceRange* RangeOf(TextDoc* t, UID source) {
    auto rec = t->Extras().sources.find(source.Get());
    if (rec == t->Extras().sources.end() || !rec->second.story.IsValid()) return nil;
    StoryData* s = StoryOf(UIDRef(t->db, rec->second.story));
    if (!s) return nil;
    for (const SourceRange& r : s->sources)
        if (r.uid == source) return &r;
    return nil;
}

// The member pointer picks which order list is counted, so sources, destinations and hyperlinks
// share this code. No document counts as 0.
int32 CountOf(const UIDRef& document, SparseList TextExtras::*list) {
    TextDoc* t = DocOf(document);
    return t ? static_cast<int32>((t->Extras().*list).size()) : 0;
}

UID NthIn(const UIDRef& document, SparseList TextExtras::*list, int32 index) {
    TextDoc* t = DocOf(document);
    return t ? NthOf(t->Extras().*list, index) : kInvalidUID;
}

}  // namespace

namespace HostHyperlinks {

// Creates the record, its place in the order list and the range in the story as one command. All
// arguments are checked beforehand, so a refused call creates nothing.
UID CreateTextSource(const UIDRef& story, int32 start, int32 length, const PMString& name, UID characterStyle,
                     bool16 visible) {
    TextDoc* t = nil;
    StoryData* s = StoryOf(story, &t);
    // The story's last character can't be part of a source. With a Length() of 10, start 4 and
    // length 5 end at 9 and pass, while length 6 is refused. A length of 0 is allowed.
    if (!s || start < 0 || length < 0 || start + length > s->Length() - 1) return kInvalidUID;
    if (characterStyle.IsValid() && HostTextStyles::GetKind(UIDRef(t->db, characterStyle)) != kCharacterStyleKind)
        return kInvalidUID;
    UID made;
    ErrorCode e = RunCommand(
        kNewHyperlinkTextSourceCmdBoss, UIDList(story),
        [&]() -> ErrorCode {
            made = NewObject(t, kHyperlinkTextSourceBoss);
            if (!made.IsValid()) return kFailure;
            t->EditExtras().sources[made.Get()] = SourceData{story.GetUID(), name, characterStyle, visible};
            t->EditExtras().sourceOrder.push_back(made);
            // This is the half that RangeOf looks for; without it GetTextSourceRange would report
            // the source as having no place in the text.
            StoryOf(story)->sources.push_back(SourceRange{made, start, length});
            // An empty range has no characters to style, though the style is still kept in the
            // record.
            if (characterStyle.IsValid() && length > 0)
                HostText::ApplyCharacterStyle(story, start, length, characterStyle);
            return kSuccess;
        },
        story);
    return e == kSuccess ? made : kInvalidUID;
}

UID CreateURLDestination(const UIDRef& document, const PMString& url, const PMString& name, bool16 shared,
                         bool16 hidden) {
    TextDoc* t = DocOf(document);
    // DocOf also accepts references to objects inside a document, as the getters below rely on, so
    // IsDocument makes sure the document itself was passed.
    if (!t || !HostDocuments::IsDocument(document)) return kInvalidUID;
    UID made;
    ErrorCode e = RunCommand(kNewURLDestinationCmdBoss, UIDList(document), [&]() -> ErrorCode {
        made = NewObject(t, kHyperlinkURLDestinationBoss);
        if (!made.IsValid()) return kFailure;
        t->EditExtras().destinations[made.Get()] = DestinationData{name, url, shared, hidden};
        // The table is keyed by UID, while this list gives counting and indexing their order; an
        // object missing from it would not be reached by index.
        t->EditExtras().destinationOrder.push_back(made);
        return kSuccess;
    });
    return e == kSuccess ? made : kInvalidUID;
}

// Both ends must already exist in this document, so sources and destinations are created first.
// Nothing limits a source to one hyperlink, which is why GetHyperlinksOfSource returns a list.
UID CreateHyperlink(const UIDRef& document, UID source, UID destination, const PMString& name,
                    const HyperlinkSettings& settings) {
    TextDoc* t = DocOf(document);
    if (!t || !HostDocuments::IsDocument(document) || !t->Extras().sources.count(source.Get()) ||
        !t->Extras().destinations.count(destination.Get()))
        return kInvalidUID;
    UID made;
    ErrorCode e = RunCommand(kNewHyperlinkCmdBoss, UIDList(document), [&]() -> ErrorCode {
        made = NewObject(t, kHyperlinkBoss);
        if (!made.IsValid()) return kFailure;
        t->EditExtras().hyperlinks[made.Get()] = HyperlinkData{name, source, destination, settings, kFalse};
        t->EditExtras().hyperlinkOrder.push_back(made);
        return kSuccess;
    });
    return e == kSuccess ? made : kInvalidUID;
}

// The body writes through the record pointer found before the command, so that record must stay in
// place until the body has run.
ErrorCode ApplyDefaultAppearance(const UIDRef& hyperlink) {
    TextDoc* t = nil;
    HyperlinkData* h = Hyperlink(hyperlink, &t);
    if (!h) return kFailure;
    return RunCommand(kHyperlinkAppearanceCmdBoss, UIDList(hyperlink), [h]() -> ErrorCode {
        h->defaultAppearance = kTrue;
        return kSuccess;
    });
}

int32 CountTextSources(const UIDRef& document) { return CountOf(document, &TextExtras::sourceOrder); }
UID GetNthTextSource(const UIDRef& document, int32 index) { return NthIn(document, &TextExtras::sourceOrder, index); }
int32 CountDestinations(const UIDRef& document) { return CountOf(document, &TextExtras::destinationOrder); }
UID GetNthDestination(const UIDRef& document, int32 index) {
    return NthIn(document, &TextExtras::destinationOrder, index);
}
int32 CountHyperlinks(const UIDRef& document) { return CountOf(document, &TextExtras::hyperlinkOrder); }
UID GetNthHyperlink(const UIDRef& document, int32 index) { return NthIn(document, &TextExtras::hyperlinkOrder, index); }

// Names need not be unique: the first match in list order is returned, and hyperlinks are appended
// to that list as they are created.
UID FindHyperlink(const UIDRef& document, const PMString& name) {
    TextDoc* t = DocOf(document);
    if (!t) return kInvalidUID;
    for (UID h : t->Extras().hyperlinkOrder)
        if (t->Extras().hyperlinks.Read(h.Get()).name == name) return h;
    return kInvalidUID;
}

// Tries the three tables in turn. Each object is entered in just one of them when created, so the
// order doesn't affect the result. An empty string can mean an unnamed object as well as an
// unknown one.
PMString GetName(const UIDRef& object) {
    if (SourceData* s = Source(object)) return s->name;
    if (DestinationData* d = Destination(object)) return d->name;
    if (HyperlinkData* h = Hyperlink(object)) return h->name;
    return PMString();
}

// kFalse means the object is no text source, and the outputs stay untouched. A source whose range
// can't be found still gives kTrue, with an invalid story, start -1 and length 0. Each output may
// be nil.
bool16 GetTextSourceRange(const UIDRef& source, UID* story, int32* start, int32* length) {
    TextDoc* t = nil;
    SourceData* s = Source(source, &t);
    if (!s) return kFalse;
    const SourceRange* r = RangeOf(t, source.GetUID());
    if (story) *story = r ? s->story : kInvalidUID;
    if (start) *start = r ? r->start : -1;
    if (length) *length = r ? r->length : 0;
    return kTrue;
}

UID GetTextSourceStyle(const UIDRef& source) {
    return FieldOf(&TextExtras::sources, source, &SourceData::style, kInvalidUID);
}

std::vector<UID> GetTextSourcesOf(const UIDRef& story) {
    std::vector<UID> out;
    StoryData* s = StoryOf(story);
    if (!s) return out;
    // Sorts a copy, so the story's own order stays as it is. The stable sort keeps sources with
    // equal starts in stored order: starts 8, 3, 3 come out as the two at 3, in that order, then
    // 8.
    std::vector<SourceRange> ranges = s->sources;
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const SourceRange& a, const SourceRange& b) { return a.start < b.start; });
    for (const SourceRange& r : ranges) out.push_back(r.uid);
    return out;
}

PMString GetURL(const UIDRef& destination) {
    return FieldOf(&TextExtras::destinations, destination, &DestinationData::url, PMString());
}

UID GetSource(const UIDRef& hyperlink) {
    return FieldOf(&TextExtras::hyperlinks, hyperlink, &HyperlinkData::source, kInvalidUID);
}

UID GetDestination(const UIDRef& hyperlink) {
    return FieldOf(&TextExtras::hyperlinks, hyperlink, &HyperlinkData::destination, kInvalidUID);
}

// Reports success apart from the value, because default settings could not be told from a failed
// lookup. With settings nil it only tests whether the hyperlink exists.
bool16 GetSettings(const UIDRef& hyperlink, HyperlinkSettings* settings) {
    HyperlinkData* h = Hyperlink(hyperlink);
    if (!h) return kFalse;
    if (settings) *settings = h->settings;
    return kTrue;
}

bool16 HasDefaultAppearance(const UIDRef& hyperlink) {
    // The cast is needed because FieldOf deduces T from both the field and the fallback, and the
    // two types must agree exactly.
    return FieldOf(&TextExtras::hyperlinks, hyperlink, &HyperlinkData::defaultAppearance, bool16(kFalse));
}

// A source record doesn't know its hyperlinks, so the document's whole list is searched. A source
// without hyperlinks and an object that is no source both give an empty list.
std::vector<UID> GetHyperlinksOfSource(const UIDRef& source) {
    std::vector<UID> out;
    TextDoc* t = nil;
    if (!Source(source, &t)) return out;
    for (UID h : t->Extras().hyperlinkOrder)
        if (t->Extras().hyperlinks.Read(h.Get()).source == source.GetUID()) out.push_back(h);
    return out;
}

}  // namespace HostHyperlinks
