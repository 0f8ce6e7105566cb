// WPPagesPrinter: the tables and text variables of story text - a Table
// element with its rows and cells, and an InsertVar element for a
// variable instance.
#include "WPPagesPrinter.h"

#include "TStoryTextWords.h"
#include "TextVariables.h"
#include "WPStoryText.h"

using namespace TStoryTextWords;
using namespace WPStoryText;

PMString WPPagesPrinter::CollectTableContent(const UIDRef&, const UIDRef&) { return PMString(); }

bool16 WPPagesPrinter::AppendVariable(WideString* output, const InDesign::TextRange& range, int index) {
    const UIDRef& story = range.GetStory();
    if (output == nullptr || !HostText::IsStory(story)) return kFalse;
    const UIDRef document = HostText::GetDocument(story);
    if (!HostDocuments::IsDocument(document)) return kFalse;
    const OwnedItem owned = HostText::GetOwnedItemAt(story, index);
    if (owned.kind != kTextVariableInstanceBoss || !owned.uid.IsValid()) return kFalse;
    const PMString name = HostTextVariables::GetInstanceVariableName(UIDRef(story.GetDataBase(), owned.uid));
    if (name.IsEmpty()) return kFalse;
    const UID variable = HostTextVariables::FindVariable(document, name);
    const PMString value =
        variable.IsValid() ? HostTextVariables::GetText(UIDRef(story.GetDataBase(), variable)) : PMString();
    // Written, with its value or an empty one, the character is done.
    AppendText(output, kCloseSection);
    AppendText(output, "<");
    AppendText(output, kInsertVar);
    AppendAttribute(output, "Name", name);
    AppendAttribute(output, "Value", value);
    AppendText(output, " />");
    AppendText(output, kOpenSection);
    return kTrue;
}
