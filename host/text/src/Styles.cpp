// Style tables: paragraph, character, table and cell styles of the text
// model, and the text model's part of the document model's object styles.
#include "Styles.h"
#include "TextStore.h"

#include <algorithm>

#include "Appearance.h"

namespace textmodel {

namespace {
// An object style has no class here and gets kInvalidClass, so MakeStyle refuses it.
ClassID StyleClassOf(int32 kind) {
    switch (kind) {
        case kCharacterStyleKind:
            return kCharStyleBoss;
        case kParagraphStyleKind:
            return kParaStyleBoss;
        case kTableStyleKind:
            return kTableStyleBoss;
        case kCellStyleKind:
            return kCellStyleBoss;
        default:
            return kInvalidClass;
    }
}
}  // namespace

// The class is checked before NewObject, so a kind without one leaves no stray object behind. The
// name is not checked for duplicates here; CreateStyle does that before it runs its command.
UID MakeStyle(TextDoc* t, int32 kind, const StyleInfo& info, const AttributeBossList& attrs) {
    ClassID cls = StyleClassOf(kind);
    if (!cls.IsValid()) return kInvalidUID;
    UID uid = NewObject(t, cls);
    if (uid.IsValid()) RecordStyle(t, uid, kind, info, attrs);
    return uid;
}

// The record is filled in before the name goes into the index, because the index asks for names
// through StyleName, which reads the record. The new style goes to the end of its kind's order, so
// the first one recorded stays the root (see GetRootStyle). The kind given here overrides the one
// in info, and it must be a kind that has lists: it is used as an index unchecked.
void RecordStyle(TextDoc* t, UID uid, int32 kind, const StyleInfo& info, const AttributeBossList& attrs) {
    TextLists& lists = EditLists(t);
    StyleData& s = t->styles[uid.Get()];
    s.kind = kind;
    s.info = info;
    s.info.kind = kind;
    s.attrs = attrs;
    lists.styleOrder[kind].push_back(uid);
    lists.styleNames[kind].Add(s.info.name, uid, [t](UID u) { return StyleName(t, u); });
}

// The pointer leads into the record itself, so it must not be used once the record is renamed or
// erased; nil for a UID without a record.
const PMString* StyleName(TextDoc* t, UID style) {
    const StyleData* s = t->styles.Get(style.Get());
    return s ? &s->info.name : nil;
}

// Reading can also write: the first look at an object style of the document model makes its
// record.
const StyleData* ObjectStyleRecord(TextDoc* t, UID objectStyle) {
    if (!t || t->db->GetClass(objectStyle) != kObjectStyleBoss) return nil;
    if (const StyleData* s = t->styles.Get(objectStyle.Get())) return s;
    return ObjectStyleRecordToChange(t, objectStyle);
}

// Returns the record there is, or makes one from the document model: its name, and the first
// object style as its parent. Nil for a UID of another class, so callers can try it on any UID.
StyleData* ObjectStyleRecordToChange(TextDoc* t, UID objectStyle) {
    if (!t || t->db->GetClass(objectStyle) != kObjectStyleBoss) return nil;
    if (StyleData* s = t->styles.Edit(objectStyle.Get())) return s;
    UIDRef doc = DocRef(t);
    StyleData& s = t->styles[objectStyle.Get()];
    s.kind = kObjectStyleKind;
    s.info.kind = kObjectStyleKind;
    s.info.name = HostStyles::GetObjectStyleName(UIDRef(t->db, objectStyle));
    UID root = HostStyles::GetNthObjectStyle(doc, 0);
    // The root gets no parent, as it would otherwise be based on itself.
    s.info.basedOn = root == objectStyle ? kInvalidUID : root;
    return &s;
}

}  // namespace textmodel

namespace {

using namespace textmodel;

// Relies on the character kind being the lowest and the object kind the highest. The public
// functions check this before using a kind as an index into the defaults and the lists.
bool ValidKind(int32 kind) { return kind >= kCharacterStyleKind && kind <= kObjectStyleKind; }

// The style's record, also for an object style of the document model.
const StyleData* Record(const UIDRef& style, TextDoc** doc = nil) {
    TextDoc* t = DocOf(style);
    if (!t || !style.GetUID().IsValid() || !t->db->IsValidUID(style.GetUID())) return nil;
    // Set before the record is looked up, so it may be filled in even when the result is nil;
    // callers use it only after a result that isn't.
    if (doc) *doc = t;
    if (const StyleData* s = t->styles.Get(style.GetUID().Get())) return s;
    return ObjectStyleRecord(t, style.GetUID());
}

// The same, to change: the document's own.
StyleData* RecordToChange(const UIDRef& style) {
    TextDoc* t = nil;
    // Record does the checks and finds the document; for an object style it also makes a record
    // not there yet.
    if (!Record(style, &t)) return nil;
    if (StyleData* s = t->styles.Edit(style.GetUID().Get())) return s;
    return ObjectStyleRecordToChange(t, style.GetUID());
}

// Also false for an invalid UID, so callers that allow no parent or no next style test IsValid
// first.
bool IsOfKind(TextDoc* t, UID style, int32 kind) {
    const StyleData* s = Record(UIDRef(t->db, style));
    return s && s->kind == kind;
}

// Whether making `basedOn` the parent of `style` would close a cycle.
bool MakesCycle(TextDoc* t, UID style, UID basedOn) {
    // Walks from the new parent up to a style without one. With A based on B, basing B on A starts
    // at A, steps to B and returns true; basing a style on itself is found at the first step. The
    // list of styles seen ends the walk in a loop that does not pass through `style`, which would
    // otherwise go on for ever.
    std::vector<UID> seen;
    for (UID s = basedOn; s.IsValid();) {
        if (s == style || std::find(seen.begin(), seen.end(), s) != seen.end()) return true;
        seen.push_back(s);
        const StyleData* r = Record(UIDRef(t->db, s));
        if (!r) break;
        s = r->info.basedOn;
    }
    return false;
}

// CreateStyle deals with object styles before it asks for a command, so they have none here.
ClassID CreateCommandOf(int32 kind) {
    switch (kind) {
        case kCharacterStyleKind:
            return kCreateCharStyleCmdBoss;
        case kParagraphStyleKind:
            return kCreateParaStyleCmdBoss;
        case kTableStyleKind:
            return kCreateTableStyleCmdBoss;
        case kCellStyleKind:
            return kCreateCellStyleCmdBoss;
        default:
            return kInvalidClass;
    }
}

// Unlike CreateCommandOf, the default here serves object styles, which EditStyle does change
// through a command.
ClassID EditCommandOf(int32 kind) {
    switch (kind) {
        case kCharacterStyleKind:
        case kParagraphStyleKind:
            return kEditTextStyleCmdBoss;
        case kTableStyleKind:
            return kEditTableStyleCmdBoss;
        case kCellStyleKind:
            return kEditCellStyleCmdBoss;
        default:
            return kEditObjectStyleCmdBoss;
    }
}

}  // namespace

namespace HostTextStyles {

int32 CountStyles(const UIDRef& document, StyleKind kind) {
    TextDoc* t = DocOf(document);
    if (!t || !ValidKind(kind)) return 0;
    // The document model keeps the order of object styles; the text lists hold only the other
    // kinds.
    if (kind == kObjectStyleKind) return HostStyles::CountObjectStyles(DocRef(t));
    return static_cast<int32>(t->lists->styleOrder[kind].size());
}

UID GetNthStyle(const UIDRef& document, StyleKind kind, int32 index) {
    TextDoc* t = DocOf(document);
    if (!t || !ValidKind(kind) || index < 0) return kInvalidUID;
    if (kind == kObjectStyleKind) return HostStyles::GetNthObjectStyle(DocRef(t), index);
    const auto& order = t->lists->styleOrder[kind];
    return index < static_cast<int32>(order.size()) ? order[static_cast<size_t>(index)] : kInvalidUID;
}

// The root is simply the first style in the order, which holds as long as new styles are appended
// and DeleteStyle refuses the first.
UID GetRootStyle(const UIDRef& document, StyleKind kind) { return GetNthStyle(document, kind, 0); }

UID GetDefaultStyle(const UIDRef& document, StyleKind kind) {
    TextDoc* t = DocOf(document);
    return t && ValidKind(kind) ? t->defaults[kind] : kInvalidUID;
}

ErrorCode SetDefaultStyle(const UIDRef& document, StyleKind kind, UID style) {
    TextDoc* t = DocOf(document);
    // The style must be of the very kind it becomes the default for; an invalid UID fails too, so
    // a default can't be cleared this way.
    if (!t || !ValidKind(kind) || !IsOfKind(t, style, kind)) return kFailure;
    return RunCommand(kSetDefaultStyleCmdBoss, UIDList(UIDRef(t->db, style)), [t, kind, style]() -> ErrorCode {
        t->defaults[kind] = style;
        return kSuccess;
    });
}

UID FindStyle(const UIDRef& document, StyleKind kind, const PMString& name) {
    TextDoc* t = DocOf(document);
    if (!t || !ValidKind(kind)) return kInvalidUID;
    if (kind == kObjectStyleKind) return HostStyles::FindObjectStyle(DocRef(t), name);
    return t->lists->styleNames[kind].Find(name, [t](UID s) { return StyleName(t, s); });
}

bool16 IsStyle(const UIDRef& ref) { return Record(ref) != nil; }

int32 GetKind(const UIDRef& style) {
    const StyleData* s = Record(style);
    return s ? s->kind : -1;
}

// A name must be unique within its kind only, so a paragraph and a character style may share one.
// No cycle check is needed: the new style has no UID yet, so no parent chain can lead to it.
UID CreateStyle(const UIDRef& document, StyleKind kind, const StyleInfo& info, const AttributeBossList& attributes) {
    TextDoc* t = DocOf(document);
    if (!t || !ValidKind(kind) || info.name.IsEmpty() || FindStyle(document, kind, info.name).IsValid())
        return kInvalidUID;
    if (info.basedOn.IsValid() && !IsOfKind(t, info.basedOn, kind)) return kInvalidUID;
    if (info.nextStyle.IsValid() && !IsOfKind(t, info.nextStyle, kind)) return kInvalidUID;
    UID made;
    if (kind == kObjectStyleKind) {
        made = HostStyles::CreateObjectStyle(DocRef(t), info.name);
        // This first makes a record with the document model's values, which the caller's info and
        // attributes then replace.
        StyleData* s = made.IsValid() ? ObjectStyleRecordToChange(t, made) : nil;
        if (!s) return kInvalidUID;
        s->info = info;
        s->info.kind = kObjectStyleKind;
        s->attrs = attributes;
        return made;
    }
    ErrorCode e = RunCommand(CreateCommandOf(kind), UIDList(DocRef(t)), [&]() -> ErrorCode {
        made = MakeStyle(t, kind, info, attributes);
        return made.IsValid() ? kSuccess : kFailure;
    });
    // The command's body sets `made` before the command's own result is known, so the UID counts
    // only on success.
    return e == kSuccess ? made : kInvalidUID;
}

// Bases the style on the kind's root. For an invalid kind the root is kInvalidUID, and the call
// below refuses the kind itself.
UID CreateStyle(const UIDRef& document, StyleKind kind, const PMString& name, const AttributeBossList& attributes) {
    StyleInfo info;
    info.name = name;
    info.basedOn = GetRootStyle(document, kind);
    info.kind = kind;
    return CreateStyle(document, kind, info, attributes);
}

// Replaces the info and the attributes as a whole; a caller who wants to keep some must pass them
// in again, as AddStyleAttributes does. All checks come before the command, so a refused edit
// changes nothing in the style.
ErrorCode EditStyle(const UIDRef& style, const StyleInfo& info, const AttributeBossList& attributes) {
    TextDoc* t = nil;
    const StyleData* s = Record(style, &t);
    if (!s || info.name.IsEmpty()) return kFailure;
    int32 kind = s->kind;
    UIDRef doc = DocRef(t);
    UID root = GetRootStyle(doc, static_cast<StyleKind>(kind));
    UID other = FindStyle(doc, static_cast<StyleKind>(kind), info.name);
    // With its name unchanged the style finds itself, which is no clash.
    if (other.IsValid() && other != style.GetUID()) return kFailure;
    // The root keeps its name and never gets a parent.
    if (style.GetUID() == root && (info.basedOn.IsValid() || info.name != s->info.name)) return kFailure;
    if (kind == kObjectStyleKind && info.name != s->info.name) return kFailure;
    if (info.basedOn.IsValid() && (!IsOfKind(t, info.basedOn, kind) || MakesCycle(t, style.GetUID(), info.basedOn)))
        return kFailure;
    if (info.nextStyle.IsValid() && !IsOfKind(t, info.nextStyle, kind)) return kFailure;
    UID uid = style.GetUID();
    // The body holds copies of info and attributes: AddStyleAttributes passes the record's own
    // info, which the body overwrites.
    return RunCommand(
        EditCommandOf(kind), UIDList(doc),
        [t, uid, info, attributes, kind]() -> ErrorCode {
            // the lists are made the document's own while the record has its old name
            const StyleData* before = t->styles.Get(uid.Get());
            // Object styles have no name index here, so they never count as renamed.
            const bool renamed = kind < kObjectStyleKind && (!before || before->info.name != info.name);
            TextLists* lists = renamed ? &EditLists(t) : nil;
            StyleData& r = t->styles[uid.Get()];
            // Copied, since the next assignment overwrites it and the index still has to be told
            // the old name.
            const PMString oldName = r.info.name;
            r.info = info;
            r.info.kind = kind;
            // The export tags are left alone, so they survive an edit.
            r.attrs = attributes;
            if (lists) {
                // the new name is no other style's (checked above)
                NameIndex& names = lists->styleNames[kind];
                // The old name is passed in because StyleName already answers with the new one:
                // after "Body" becomes "Text", the index files the style under "Body" while its
                // record says "Text".
                names.Remove(oldName, uid, lists->styleOrder[kind], [t](UID s) { return StyleName(t, s); });
                names.Add(r.info.name, uid, [t](UID s) { return StyleName(t, s); });
            }
            return kSuccess;
        },
        style, IID_ISTYLEINFO);
}

ErrorCode AddStyleAttributes(const UIDRef& style, const AttributeBossList& attributes) {
    const StyleData* s = Record(style);
    if (!s) return kFailure;
    // Works on a copy and hands it to EditStyle, so the change goes through the same checks and
    // command as any other edit.
    AttributeBossList merged = s->attrs;
    merged.ApplyAttributes(&attributes);
    return EditStyle(style, s->info, merged);
}

// Refuses object styles, the root and the kind's current default; to delete a default, another
// must be set first.
ErrorCode DeleteStyle(const UIDRef& style) {
    TextDoc* t = nil;
    const StyleData* s = Record(style, &t);
    if (!s || s->kind == kObjectStyleKind) return kFailure;
    int32 kind = s->kind;
    UID uid = style.GetUID();
    UIDRef doc = DocRef(t);
    if (uid == GetRootStyle(doc, static_cast<StyleKind>(kind)) || uid == t->defaults[kind]) return kFailure;
    // The parent stands in for the deleted style, or the root where it has no parent.
    UID replacement = s->info.basedOn.IsValid() ? s->info.basedOn : GetRootStyle(doc, static_cast<StyleKind>(kind));
    return RunCommand(kDeleteStyleCmdBoss, UIDList(doc), [t, uid, kind, replacement]() -> ErrorCode {
        // The uses move to the replacement while the style still has its record. The order and the
        // name index follow, then the record, and the object goes last.
        ReplaceStyleUses(t, uid, replacement);
        TextLists& lists = EditLists(t);
        auto& order = lists.styleOrder[kind];
        order.erase(std::remove(order.begin(), order.end(), uid), order.end());
        if (const PMString* name = StyleName(t, uid)) {
            // A copy, as StyleName's pointer leads into the record erased below.
            const PMString gone = *name;
            lists.styleNames[kind].Remove(gone, uid, order, [t](UID s) { return StyleName(t, s); });
        }
        t->styles.erase(uid.Get());
        DeleteObject(t, uid);
        return kSuccess;
    });
}

// info may be nil, to ask only whether the style exists.
bool16 GetStyleInfo(const UIDRef& style, StyleInfo* info) {
    const StyleData* s = Record(style);
    if (!s) return kFalse;
    if (info) *info = s->info;
    return kTrue;
}

PMString GetName(const UIDRef& style) {
    const StyleData* s = Record(style);
    return s ? s->info.name : PMString();
}

// kInvalidUID means either no parent or no such style; IsStyle tells them apart.
UID GetBasedOn(const UIDRef& style) {
    const StyleData* s = Record(style);
    return s ? s->info.basedOn : kInvalidUID;
}

UID GetNextStyle(const UIDRef& style) {
    const StyleData* s = Record(style);
    return s ? s->info.nextStyle : kInvalidUID;
}

// Only what the style's own record holds; GetMergedAttributes goes through MergedStyleAttributes
// instead.
AttributeBossList GetAttributes(const UIDRef& style) {
    const StyleData* s = Record(style);
    return s ? s->attrs : AttributeBossList();
}

AttributeBossList GetMergedAttributes(const UIDRef& style) {
    TextDoc* t = nil;
    if (!Record(style, &t)) return AttributeBossList();
    return MergedStyleAttributes(t, style.GetUID());
}

// An empty string means no tag for this export kind, or no such style.
PMString GetExportTag(const UIDRef& style, const PMString& exportKind) {
    const StyleData* s = Record(style);
    if (!s) return PMString();
    auto it = s->exportTags.find(exportKind.GetUTF8String());
    return it == s->exportTags.end() ? PMString() : it->second;
}

void SetExportTag(const UIDRef& style, const PMString& exportKind, const PMString& tag) {
    StyleData* s = RecordToChange(style);
    if (!s) return;
    // An empty tag removes the entry, which GetExportTag reads the same way as an empty one.
    if (tag.IsEmpty())
        s->exportTags.erase(exportKind.GetUTF8String());
    else
        s->exportTags[exportKind.GetUTF8String()] = tag;
    // The tag is written without a command, so the document is marked as modified here, even when
    // the tag stays the same.
    if (UIDRef doc = DocRef(DocOf(style)); doc.GetDataBase()) HostDocuments::SetModified(doc, kTrue);
}

}  // namespace HostTextStyles
