// Text variables: the document's variable table (name, kind, current
// text) and the instances of a variable in stories. An instance is one
// character (U+0017) owning an object of class kTextVariableInstanceBoss
// that names its variable; it shows the variable's current text.
// Variable names are unique in a document and compared exactly.
#pragma once
#include <vector>
#include "Documents.h"
#include "TextIDs.h"

namespace HostTextVariables {
int32 CountVariables(const UIDRef& document);
UID GetNthVariable(const UIDRef& document, int32 index);  // order of making
UID FindVariable(const UIDRef& document, const PMString& name);
// A new variable (kCreateTextVariableCmdBoss); kInvalidUID for an empty
// or taken name.
UID CreateVariable(const UIDRef& document, const PMString& name, const PMString& text,
                   ClassID kind = kCustomTextVariableBoss);
PMString GetName(const UIDRef& variable);
ClassID GetKind(const UIDRef& variable);
PMString GetText(const UIDRef& variable);
// Sets the current text directly, without a command (the caller opens a
// database transaction when it wants one).
ErrorCode SetText(const UIDRef& variable, const PMString& text);

// Inserts an instance of the named variable (kInsertTextVariableCmdBoss);
// the new instance, kInvalidUID when the variable or the position is bad.
UID InsertInstance(const UIDRef& story, int32 position, const PMString& variableName);
bool16 IsInstance(const UIDRef& ref);
// The name of the variable the instance shows ("" for none).
PMString GetInstanceVariableName(const UIDRef& instance);
UID GetInstanceVariable(const UIDRef& instance);
// Every instance of the document, stories in order, text order.
std::vector<UIDRef> GetInstances(const UIDRef& document);
// Replaces the instance's character with its variable's current text
// (kConvertVariableToTextCmdBoss).
ErrorCode ConvertInstanceToText(const UIDRef& instance);
}  // namespace HostTextVariables
