// The document's text variables and their instances in stories.
#include "TextVariables.h"
#include "TextStore.h"

#include <algorithm>

namespace {

using namespace textmodel;

// The member pointer tells RecordOf which map of the document's extras to search. A non-nil doc
// also receives the owning document, which SetText needs for its later steps.
VariableData* Variable(const UIDRef& variable, TextDoc** doc = nil) {
    return RecordOf(&TextExtras::variableRecs, variable, doc);
}

InstanceData* Instance(const UIDRef& instance, TextDoc** doc = nil) {
    return RecordOf(&TextExtras::instances, instance, doc);
}

}  // namespace

// The result points into the stored record rather than to a copy, and is nil when the UID has no
// record. The name index calls this to turn its UIDs back into names.
const PMString* textmodel::VariableName(TextDoc* t, UID variable) {
    auto it = t->Extras().variableRecs.find(variable.Get());
    return it == t->Extras().variableRecs.end() ? nil : &it->second.name;
}

namespace HostTextVariables {

int32 CountVariables(const UIDRef& document) {
    TextDoc* t = DocOf(document);
    return t ? static_cast<int32>(t->Extras().variables.size()) : 0;
}

// CreateVariable appends to the list behind this index, so a new variable takes the highest index.
UID GetNthVariable(const UIDRef& document, int32 index) {
    TextDoc* t = DocOf(document);
    return t ? NthOf(t->Extras().variables, index) : kInvalidUID;
}

UID FindVariable(const UIDRef& document, const PMString& name) {
    TextDoc* t = DocOf(document);
    return t ? t->Extras().variableNames.Find(name, [t](UID u) { return VariableName(t, u); }) : kInvalidUID;
}

UID CreateVariable(const UIDRef& document, const PMString& name, const PMString& text, ClassID kind) {
    TextDoc* t = DocOf(document);
    // Names must be non-empty and unique within a document, because instances refer to their
    // variable by name alone.
    if (!t || name.IsEmpty() || FindVariable(document, name).IsValid()) return kInvalidUID;
    UID made;
    ErrorCode e = RunCommand(kCreateTextVariableCmdBoss, UIDList(DocRef(t)), [&]() -> ErrorCode {
        made = NewObject(t, kTextVariableBoss);
        if (!made.IsValid()) return kFailure;
        t->EditExtras().variables.push_back(made);
        // Stored before the name is indexed, so that the callback passed to Add can already
        // resolve the new UID.
        t->EditExtras().variableRecs[made.Get()] = VariableData{name, kind, text};
        t->EditExtras().variableNames.Add(name, made, [t](UID u) { return VariableName(t, u); });
        return kSuccess;
    });
    return e == kSuccess ? made : kInvalidUID;
}

PMString GetName(const UIDRef& variable) {
    VariableData* v = Variable(variable);
    return v ? v->name : PMString();
}

ClassID GetKind(const UIDRef& variable) {
    VariableData* v = Variable(variable);
    return v ? v->kind : kInvalidClass;
}

// An unknown variable and one whose text is empty both give an empty string.
PMString GetText(const UIDRef& variable) {
    VariableData* v = Variable(variable);
    return v ? v->text : PMString();
}

ErrorCode SetText(const UIDRef& variable, const PMString& text) {
    TextDoc* t = nil;
    VariableData* v = Variable(variable, &t);
    if (!v) return kFailure;
    // Compared before the assignment below overwrites the old text. Setting an equal text keeps
    // the format revision but still marks the document modified.
    if (v->text != text) t->formatRevision = NextRevision();
    v->text = text;
    HostDocuments::SetModified(DocRef(t), kTrue);
    return kSuccess;
}

UID InsertInstance(const UIDRef& story, int32 position, const PMString& variableName) {
    TextDoc* t = nil;
    StoryData* s = StoryOf(story, &t);
    // The position must fall before an existing character: in a story of length 5, 0 to 4 are
    // accepted and 5 is refused. The nil test comes first because t is used only once the story is
    // found.
    if (!s || position < 0 || position >= s->Length() || !FindVariable(DocRef(t), variableName).IsValid())
        return kInvalidUID;
    UID made;
    ErrorCode e = RunCommand(
        kInsertTextVariableCmdBoss, UIDList(story),
        [&]() -> ErrorCode {
            made = NewObject(t, kTextVariableInstanceBoss);
            if (!made.IsValid()) return kFailure;
            if (HostText::InsertText(story, position, WideString(std::u32string(1, TextChars::kTextVariable))) !=
                kSuccess) {
                // Without its placeholder character the new object would belong to no place in the
                // story, so it is removed before the command fails.
                DeleteObject(t, made);
                made = kInvalidUID;
                return kFailure;
            }
            StoryData* sd = StoryOf(story);
            // The instance keeps the variable's name, not its UID, so each later lookup goes
            // through FindVariable.
            t->EditExtras().instances[made.Get()] = InstanceData{story.GetUID(), variableName};
            // Inserting before the first item at a greater position keeps the list ascending: with
            // items at 2 and 6, a new one at 4 goes between them.
            auto at = std::find_if(sd->owned.begin(), sd->owned.end(),
                                   [&](const OwnedItem& o) { return o.position > position; });
            sd->owned.insert(at, OwnedItem{position, kTextVariableInstanceBoss, made});
            return kSuccess;
        },
        story);
    return e == kSuccess ? made : kInvalidUID;
}

bool16 IsInstance(const UIDRef& ref) { return Instance(ref) != nil; }

PMString GetInstanceVariableName(const UIDRef& instance) {
    InstanceData* i = Instance(instance);
    return i ? i->variable : PMString();
}

// Resolved by name on each call, so the result is kInvalidUID when no variable currently bears the
// stored name.
UID GetInstanceVariable(const UIDRef& instance) {
    TextDoc* t = nil;
    InstanceData* i = Instance(instance, &t);
    return i ? FindVariable(DocRef(t), i->variable) : kInvalidUID;
}

std::vector<UIDRef> GetInstances(const UIDRef& document) {
    std::vector<UIDRef> out;
    TextDoc* t = DocOf(document);
    if (!t) return out;
    // Collected from the stories' owned items, not from the instances map, so results are grouped
    // by story and follow each story's owned order.
    for (const auto& e : t->stories)
        for (const OwnedItem& o : e.second.owned)
            if (o.kind == kTextVariableInstanceBoss) out.push_back(UIDRef(t->db, o.uid));
    return out;
}

// The variable's current text replaces the single placeholder character: "Draft" at position 7
// fills 7 to 11 and lengthens the story by 4. An instance with no position, or whose variable
// can't be found, is left as it is.
ErrorCode ConvertInstanceToText(const UIDRef& instance) {
    TextDoc* t = nil;
    InstanceData* i = Instance(instance, &t);
    if (!i) return kFailure;
    UIDRef story(t->db, i->story);
    int32 position = HostText::GetOwnedItemPosition(instance);
    UID variable = FindVariable(DocRef(t), i->variable);
    if (position < 0 || !variable.IsValid()) return kFailure;
    // Copied before the command starts, so the replacement doesn't depend on the instance or
    // variable records while the story changes.
    PMString text = GetText(UIDRef(t->db, variable));
    return RunCommand(
        kConvertVariableToTextCmdBoss, UIDList(story),
        [story, position, text]() -> ErrorCode { return HostText::ReplaceText(story, position, 1, WideString(text)); },
        story);
}

}  // namespace HostTextVariables
