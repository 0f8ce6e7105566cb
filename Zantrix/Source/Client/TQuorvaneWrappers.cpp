// The wrappers that only send an operation and convert its result. Each
// sets the request fields in wire order: the client's user and language,
// the parameters of the same names, and the constants the operation needs.
#include "TQuorvaneSend.h"

using TQuorvaneText::Field;
using TQuorvaneText::Result;

namespace {
// A result as the wrapper returns it.
PMString Out(const std::wstring& text) { return Result(text); }
// The type of the result member picks the overload, so the macros below can wrap a text, a yes/no
// or a number in the same Out call. A call that failed leaves the response at its defaults, so its
// kFalse looks just like a "no" from the server; fLastOutcome tells the two apart.
bool16 Out(bool value) { return value ? kTrue : kFalse; }
// It looks idle but must stay: without it an int result would convert to bool and take the
// overload above, so a count of 5 links from GetNumberOfLinksForItem would come back as 1.
int32 Out(int value) { return value; }
}  // namespace

// The wrappers whose request is the user, one parameter and the language.
#define ZX_ONE_FIELD_WRAPPER(Type, wrapper, op, field)                                                             \
    Type TQuorvane::wrapper(const PMString& field) {                                                               \
        return Out(                                                                                                \
            ZX_SEND(op, q.username = User(); q.field = Field(field); q.languageIndex = languageIndex).op##Result); \
    }
// The last argument is both the C++ parameter's name and the member of the request that it fills,
// so it must be spelled as the generated request has it: itemID in most rows, itemId for
// GetItemWorkflowInfo. The wrapper and the operation are given apart because they can differ:
// SetItemsByXML sends SetItemsByXml and reads SetItemsByXmlResult.
ZX_ONE_FIELD_WRAPPER(bool16, CheckIfContentItem, CheckIfContentItem, itemID)
ZX_ONE_FIELD_WRAPPER(bool16, CheckIfItemCanBeEdited, CheckIfItemCanBeEdited, itemID)
ZX_ONE_FIELD_WRAPPER(bool16, CheckInPageItem, CheckInPageItem, pageItemID)
ZX_ONE_FIELD_WRAPPER(bool16, CheckItemIsCheckedOut, CheckItemIsCheckedOut, itemID)
ZX_ONE_FIELD_WRAPPER(bool16, CheckOutPageItem, CheckOutPageItem, pageItemID)
ZX_ONE_FIELD_WRAPPER(PMString, DeleteItem, DeleteItem, itemID)
ZX_ONE_FIELD_WRAPPER(bool16, CheckIfItemExist, CheckIfItemExist, itemPath)
ZX_ONE_FIELD_WRAPPER(PMString, GetItemDisplayNameByID, GetItemDisplayNameByID, itemID)
ZX_ONE_FIELD_WRAPPER(PMString, GetItemNameByID, GetItemNameByID, itemID)
ZX_ONE_FIELD_WRAPPER(PMString, FetchOwnerOfItem, FetchOwnerOfItem, itemID)
ZX_ONE_FIELD_WRAPPER(PMString, GetImageFrameChildID, GetImageFrameChildID, itemID)
ZX_ONE_FIELD_WRAPPER(int32, GetNumberOfLinksForItem, GetNumberOfLinksForItem, itemID)
ZX_ONE_FIELD_WRAPPER(PMString, GetImagesIDsNames, GetImagesIDsNames, parentID)
ZX_ONE_FIELD_WRAPPER(PMString, GetItemTemplateID, GetItemTemplateID, itemID)
ZX_ONE_FIELD_WRAPPER(PMString, GetItemTemplateName, GetItemTemplateName, itemID)
ZX_ONE_FIELD_WRAPPER(PMString, GetItemWorkflowInfo, GetItemWorkflowInfo, itemId)
ZX_ONE_FIELD_WRAPPER(PMString, GetParentID, GetParentID, itemID)
ZX_ONE_FIELD_WRAPPER(PMString, LookupProject, LookupProject, itemID)
ZX_ONE_FIELD_WRAPPER(PMString, SetItemsByXML, SetItemsByXml, itemsXml)
ZX_ONE_FIELD_WRAPPER(int32, SetItemsContentByXML, SetItemsContentByXml, itemsXml)
#undef ZX_ONE_FIELD_WRAPPER

// The wrappers whose request is the user and the language.
#define ZX_SESSION_WRAPPER(Type, wrapper, op)                                                     \
    Type TQuorvane::wrapper() {                                                                   \
        return Out(ZX_SEND(op, q.username = User(); q.languageIndex = languageIndex).op##Result); \
    }
ZX_SESSION_WRAPPER(PMString, FetchImageScalingMethods, FetchImageScalingMethods)
ZX_SESSION_WRAPPER(PMString, GetImagesLibStartNodeId, GetImagesLibraryStartNodeId)
#undef ZX_SESSION_WRAPPER

PMString TQuorvane::AddContentMergeItem(const PMString& parentID, const PMString& itemName,
                                        const PMString& itemDisplayName) {
    // The statements become a lambda that takes the parameters by reference. Send runs it before
    // the request goes out and does not keep it, so the references cannot outlive this call. The
    // response is a temporary, and Out converts its text before it goes.
    return Out(ZX_SEND(AddContentMergeItem, q.username = User(); q.parentID = Field(parentID);
                       q.itemName = Field(itemName); q.itemDisplayName = Field(itemDisplayName);
                       q.languageIndex = languageIndex)
                   .AddContentMergeItemResult);
}

// The master comes before the parent here, while the other Add wrappers that take a parent and an
// item name differ in order. All the arguments are strings, so two that are swapped still compile
// and go out in the wrong fields.
PMString TQuorvane::AddItem(const PMString& mastername, const PMString& parentID, const PMString& itemName,
                            const PMString& itemDisplayName) {
    return Out(ZX_SEND(AddItem, q.username = User(); q.mastername = Field(mastername); q.parentID = Field(parentID);
                       q.itemName = Field(itemName); q.itemDisplayName = Field(itemDisplayName);
                       q.languageIndex = languageIndex)
                   .AddItemResult);
}

// The answer is a yes or no, not a text as from AddItem, so a caller that needs to know more about
// the new item has to ask for it separately. A kFalse can also mean that the call failed.
bool16 TQuorvane::AddItemFromBranch(const PMString& branchType, const PMString& branchName, const PMString& newItemName,
                                    const PMString& newItemDisplayName, const PMString& parentID) {
    return Out(ZX_SEND(AddItemFromBranch, q.username = User(); q.branchType = Field(branchType);
                       q.branchName = Field(branchName); q.newItemName = Field(newItemName);
                       q.newItemDisplayName = Field(newItemDisplayName); q.parentID = Field(parentID);
                       q.languageIndex = languageIndex)
                   .AddItemFromBranchResult);
}

// An empty text comes back when the call failed as well as when the server answered with nothing.
// Check fLastOutcome before taking it for the server's answer.
PMString TQuorvane::AddLibraryFolder(const PMString& parentFolderItemId, const PMString& newItemName,
                                     const PMString& newDisplayName, const PMString& templateName) {
    return Out(ZX_SEND(AddLibraryFolder, q.username = User(); q.parentFolderItemId = Field(parentFolderItemId);
                       q.newItemName = Field(newItemName); q.newDisplayName = Field(newDisplayName);
                       q.templateName = Field(templateName); q.languageIndex = languageIndex)
                   .AddLibraryFolderResult);
}

// The two offsets travel as text just as the caller wrote them. Nothing here parses them or
// settles a decimal sign or a unit, so their format is a matter between the caller and the server.
PMString TQuorvane::AddMasterSnippetItem(const PMString& parentID, const PMString& itemName,
                                         const PMString& itemDisplayName, const PMString& diffX,
                                         const PMString& diffY) {
    return Out(ZX_SEND(AddMasterSnippetItem, q.username = User(); q.parentID = Field(parentID);
                       q.itemName = Field(itemName); q.itemDisplayName = Field(itemDisplayName);
                       q.languageIndex = languageIndex; q.diffX = Field(diffX); q.diffY = Field(diffY))
                   .AddMasterSnippetItemResult);
}

// This request has no display name, unlike those of AddItem and AddStickyNote; the item name is
// the one name sent.
PMString TQuorvane::AddSoftTextItem(const PMString& parentID, const PMString& itemName) {
    return Out(ZX_SEND(AddSoftTextItem, q.username = User(); q.parentID = Field(parentID); q.itemName = Field(itemName);
                       q.languageIndex = languageIndex)
                   .AddSoftTextItemResult);
}

PMString TQuorvane::AddStickyNote(const PMString& parentID, const PMString& itemName, const PMString& itemDisplayName) {
    return Out(ZX_SEND(AddStickyNote, q.username = User(); q.parentID = Field(parentID); q.itemName = Field(itemName);
                       q.itemDisplayName = Field(itemDisplayName); q.languageIndex = languageIndex)
                   .AddStickyNoteResult);
}

// No language is sent, so the request is the same whatever languageIndex holds. A failed call
// gives kFalse, which means that a privilege that could not be checked reads as not granted. The
// odd spellings are those of the generated request and operation, and changing them here alone
// would not compile.
bool16 TQuorvane::CheckRequestedPrivelege(const PMString& itemID, const PMString& requestedPrivalige) {
    return Out(ZX_SEND(CheckRequestedPrivelege, q.username = User(); q.itemID = Field(itemID);
                       q.requestedPrivalige = Field(requestedPrivalige))
                   .CheckRequestedPrivelegeResult);
}

// The operation sent is CollectDataStringCaller, the one that takes the extra caller number. The
// two int16 flags are compared with 0 to make real booleans, so 1, 2 and -1 all go out as true.
PMString TQuorvane::CollectDataString(const PMString& itemID, int16 fromWorkBox, int16 fromImagesViewer, int32 caller) {
    return Out(ZX_SEND(CollectDataStringCaller, q.username = User(); q.itemID = Field(itemID);
                       q.languageIndex = languageIndex; q.fromWorkBox = fromWorkBox != 0;
                       q.fromImagesViewer = fromImagesViewer != 0; q.caller = caller)
                   .CollectDataStringCallerResult);
}

// The caller has no say over folderID: the wrapper fills it itself. The item and the language are
// set before the user here, in contrast to the other wrappers.
bool16 TQuorvane::CreateStaticTextItem(const PMString& itemID, const PMString& value, const PMString& itemName) {
    return Out(ZX_SEND(CreateStaticTextItem, q.itemID = Field(itemID); q.languageIndex = languageIndex;
                       q.username = User(); q.value = Field(value); q.itemName = Field(itemName);
                       q.folderID = std::wstring())
                   .CreateStaticTextItemResult);
}

// MediaFileName calls this for the "Extension" field while a download is under way and takes "jpg"
// when the text is empty, whether the field is empty or the call failed. It is a full round trip
// that goes through Send, so it replaces fLastOutcome and the error details of the download
// operation sent before it.
PMString TQuorvane::GetDataFieldValue(const PMString& itemID, const PMString& fieldname) {
    return Out(ZX_SEND(GetDataFieldValue, q.username = User(); q.itemID = Field(itemID); q.fieldname = Field(fieldname);
                       q.languageIndex = languageIndex)
                   .GetDataFieldValueResult);
}

// The response is dropped, so a caller learns of a failure from the state that Send leaves behind,
// such as fLastOutcome, and not from a return value. The name of the copies cannot be chosen
// through this wrapper, and amountOfCopies is passed on without a range check.
void TQuorvane::DuplicateItem(const PMString& sourceID, int16 includeChildren, int32 amountOfCopies) {
    (void)ZX_SEND(DuplicateItem, q.username = User(); q.sourceID = Field(sourceID); q.targetName = std::wstring();
                  q.includeChildren = includeChildren != 0; q.amountOfCopies = amountOfCopies;
                  q.languageIndex = languageIndex);
}

// Six strings in a row: the item the task is run on, then one item for each of five places in the
// user interface. The compiler cannot notice a swap, so keep the order the same in the
// declaration, here and at the calls.
PMString TQuorvane::ExecuteTask(const PMString& itemID, const PMString& projectPanelItem,
                                const PMString& contentBrowserItem, const PMString& libraryBrowserItem,
                                const PMString& imageViewerItem, const PMString& workBoxItem) {
    return Out(ZX_SEND(ExecuteTask, q.username = User(); q.itemID = Field(itemID); q.languageIndex = languageIndex;
                       q.projectPanelItem = Field(projectPanelItem); q.contentBrowserItem = Field(contentBrowserItem);
                       q.libraryBrowserItem = Field(libraryBrowserItem); q.imageViewerItem = Field(imageViewerItem);
                       q.workBoxItem = Field(workBoxItem))
                   .ExecuteTaskResult);
}

// The command is named by its ID and the comments go along in the same request, so there is no
// second call to add them later.
PMString TQuorvane::ExecuteWorkflowCommand(const PMString& itemId, const PMString& commandId,
                                           const PMString& comments) {
    return Out(ZX_SEND(ExecuteWorkflowCommand, q.username = User(); q.itemId = Field(itemId);
                       q.languageIndex = languageIndex; q.commandId = Field(commandId); q.comments = Field(comments))
                   .ExecuteWorkflowCommandResult);
}

// A kFalse does not prove that the field is missing, since a failed call gives the same. Look at
// fLastOutcome before acting on the absence of a field.
bool16 TQuorvane::HasField(const PMString& itemID, const PMString& fieldName) {
    return Out(ZX_SEND(HasField, q.username = User(); q.itemID = Field(itemID); q.fieldName = Field(fieldName);
                       q.languageIndex = languageIndex)
                   .HasFieldResult);
}

// Despite the name no folder is sent; the branch type, with the user and the language, is all the
// server has to go by.
PMString TQuorvane::FetchBranchesFromFolder(const PMString& branchType) {
    return Out(ZX_SEND(FetchBranchesFromFolder, q.username = User(); q.languageIndex = languageIndex;
                       q.branchType = Field(branchType))
                   .FetchBranchesFromFolderResult);
}

// The number stays text, the same form in which the two RenumberPages wrappers take their
// startNumber, so no conversion is needed between them.
PMString TQuorvane::FetchStartNumberFirstPage(const PMString& itemId) {
    return Out(ZX_SEND(FetchStartNumberFirstPage, q.username = User(); q.languageIndex = languageIndex;
                       q.itemId = Field(itemId))
                   .FetchStartNumberFirstPageResult);
}

// The user goes into userName here, with a capital N, where the other requests have username. That
// is the generated member's name, so do not bring it into line with the rest. The field names go
// out as one string with the separator beside it, and the result comes back as one string; nothing
// is split or counted here.
PMString TQuorvane::GetDataFieldsValues(const PMString& itemID, const PMString& fieldnames,
                                        const PMString& fieldSeperator) {
    return Out(ZX_SEND(GetDataFieldsValues, q.userName = User(); q.itemID = Field(itemID);
                       q.fieldnames = Field(fieldnames); q.languageIndex = languageIndex;
                       q.fieldSeperator = Field(fieldSeperator))
                   .GetDataFieldsValuesResult);
}

// Without a language in the request, a change of languageIndex makes no difference to what is
// asked.
PMString TQuorvane::GetDefaultSettingRootItemId(const PMString& fieldName) {
    return Out(ZX_SEND(GetDefaultSettingRootItemId, q.username = User(); q.fieldName = Field(fieldName))
                   .GetDefaultSettingRootItemIdResult);
}

PMString TQuorvane::GetMediaItemIDByFieldName(const PMString& contentItemID, const PMString& fieldName) {
    return Out(ZX_SEND(GetMediaItemIDByFieldName, q.username = User(); q.contentItemID = Field(contentItemID);
                       q.fieldName = Field(fieldName); q.languageIndex = languageIndex)
                   .GetMediaItemIDByFieldNameResult);
}

// The server judges the name; the rules of MakeSafeComponent for cache files are not applied here.
// As a failed call also gives kFalse, a lost connection looks like a name that is not valid unless
// fLastOutcome is checked.
bool16 TQuorvane::IsItemNameValid(const PMString& name) {
    return Out(ZX_SEND(IsItemNameValid, q.username = User(); q.name = Field(name)).IsItemNameValidResult);
}

PMString TQuorvane::GetFrameChildId(const PMString& itemId, const PMString& itemType) {
    return Out(ZX_SEND(GetFrameChildId, q.username = User(); q.itemId = Field(itemId); q.itemType = Field(itemType);
                       q.languageIndex = languageIndex)
                   .GetFrameChildIdResult);
}

// The wrapper's name is plural but the operation's is not. Just the user is sent, so this works
// without regard to the client's current language.
PMString TQuorvane::GetLanguagesAsString() {
    return Out(ZX_SEND(GetLanguageAsString, q.username = User()).GetLanguageAsStringResult);
}

// The language sent is the argument, not the client's own languageIndex, which stays as it was.
// Asking about language 3 therefore does not switch later calls to it.
PMString TQuorvane::GetLanguageByIndex(int32 index) {
    return Out(ZX_SEND(GetLanguageByIndex, q.username = User(); q.languageIndex = index).GetLanguageByIndexResult);
}

PMString TQuorvane::GetLibrariesSettingsItemId(int32 callerType) {
    return Out(ZX_SEND(GetLibrariesSettingsItemId, q.username = User(); q.languageIndex = languageIndex;
                       q.callerType = callerType)
                   .GetLibrariesSettingsItemIdResult);
}

// A failed call gives -1 and not the response's default, which could not be told from a language
// index the server really sent. The client's languageIndex is not changed; using the answer is
// left to the caller.
int32 TQuorvane::GetUserDefaultLanguage() {
    auto r = ZX_SEND(GetUserDefaultLanguage, q.username = User());
    // Send sets fLastOutcome, so the response is first kept in r and the outcome read afterwards.
    // With both in one expression the outcome could be that of the call before.
    return fLastOutcome == kCallAnswered ? r.GetUserDefaultLanguageResult : -1;
}

namespace {
// MoveItem's movetype for each direction.
enum MoveType { kMoveUp = 1, kMoveDown = 2, kMoveFirst = 3, kMoveLast = 4 };
}  // namespace

// The enumerator's number is what goes on the wire as movetype: MoveItemFirst sends 3. The values
// are part of the agreement with the server and must not be renumbered.
#define ZX_MOVE_ITEM(wrapper, type)                                                                    \
    PMString TQuorvane::wrapper(const PMString& itemID) {                                              \
        return Out(ZX_SEND(MoveItem, q.username = User(); q.itemID = Field(itemID); q.movetype = type; \
                           q.languageIndex = languageIndex)                                            \
                       .MoveItemResult);                                                               \
    }
// The rows are in the order of their names, not of their numbers, which run 2, 3, 4, 1 here. The
// server's text is returned as it came, and is empty when the call failed.
ZX_MOVE_ITEM(MoveItemDown, kMoveDown)
ZX_MOVE_ITEM(MoveItemFirst, kMoveFirst)
ZX_MOVE_ITEM(MoveItemLast, kMoveLast)
ZX_MOVE_ITEM(MoveItemUp, kMoveUp)
#undef ZX_MOVE_ITEM

int32 TQuorvane::ProcessCopyAndPasteCommand(const PMString& sourceId, const PMString& targetId,
                                            const PMString& copyPasteCommand) {
    // The result is already a number and is returned without Out. Unlike SetDataFieldValue, this
    // does not turn a failed call into -1: the caller gets the response's default and needs
    // fLastOutcome to tell it from an answer.
    return ZX_SEND(ProcessCopyAndPasteCommand, q.username = User(); q.languageIndex = languageIndex;
                   q.sourceId = Field(sourceId); q.targetId = Field(targetId);
                   q.copyPasteCommand = Field(copyPasteCommand))
        .ProcessCopyAndPasteCommandResult;
}

// It takes the same three fields as ProcessCopyAndPasteCommand but is an operation of its own, so
// a change to one request does not reach the other.
int32 TQuorvane::ProcessCopyAndPasteCommandExtensionBrowser(const PMString& sourceId, const PMString& targetId,
                                                            const PMString& copyPasteCommand) {
    return ZX_SEND(ProcessCopyAndPasteCommandExtensionBrowser, q.username = User(); q.languageIndex = languageIndex;
                   q.sourceId = Field(sourceId); q.targetId = Field(targetId);
                   q.copyPasteCommand = Field(copyPasteCommand))
        .ProcessCopyAndPasteCommandExtensionBrowserResult;
}

// The source comes first, then the target. Both are plain ID strings, so a swap compiles and asks
// for the opposite move.
int32 TQuorvane::ProcessDragAndDropCommand(const PMString& sourceId, const PMString& targetId) {
    return ZX_SEND(ProcessDragAndDropCommand, q.username = User(); q.languageIndex = languageIndex;
                   q.sourceId = Field(sourceId); q.targetId = Field(targetId))
        .ProcessDragAndDropCommandResult;
}

// This differs from RenumberPagesInFolder in nothing but the operation. Whether itemId really is a
// document is not checked here.
bool16 TQuorvane::RenumberPagesInDocument(const PMString& itemId, const PMString& startNumber) {
    return Out(ZX_SEND(RenumberPagesInDocument, q.username = User(); q.languageIndex = languageIndex;
                       q.itemId = Field(itemId); q.startNumber = Field(startNumber))
                   .RenumberPagesInDocumentResult);
}

bool16 TQuorvane::RenumberPagesInFolder(const PMString& itemId, const PMString& startNumber) {
    return Out(ZX_SEND(RenumberPagesInFolder, q.username = User(); q.languageIndex = languageIndex;
                       q.itemId = Field(itemId); q.startNumber = Field(startNumber))
                   .RenumberPagesInFolderResult);
}

PMString TQuorvane::SearchImagesIdsAndNames(const PMString& itemID, const PMString& searchValue) {
    return Out(ZX_SEND(SearchImagesIdsAndNames, q.username = User(); q.itemID = Field(itemID);
                       q.searchValue = Field(searchValue); q.languageIndex = languageIndex)
                   .SearchImagesIdsAndNamesResult);
}

// The XML is sent as the text of one field. It is not parsed here, so a mistake in it shows up no
// earlier than in the server's answer.
PMString TQuorvane::SetAttributesByXML(const PMString& itemId, const PMString& attributeXml) {
    return Out(ZX_SEND(SetAttributesByXml, q.username = User(); q.itemId = Field(itemId);
                       q.attributeXml = Field(attributeXml); q.languageIndex = languageIndex)
                   .SetAttributesByXmlResult);
}

// The server's number is returned when it answered, and -1 when the call failed. A -1 does not
// prove that nothing was written: a connection can break after the server has done the work but
// before its reply arrives.
int32 TQuorvane::SetDataFieldValue(const PMString& itemID, const PMString& fieldname, const PMString& value) {
    auto r = ZX_SEND(SetDataFieldValue, q.username = User(); q.itemID = Field(itemID); q.fieldname = Field(fieldname);
                     q.value = Field(value); q.languageIndex = languageIndex);
    return fLastOutcome == kCallAnswered ? r.SetDataFieldValueResult : -1;
}

// Names and values go out as two strings with one separator for both. Nothing here checks that
// they hold the same number of parts, so the caller must keep them in step.
int32 TQuorvane::SetDataFieldsValues(const PMString& itemID, const PMString& fieldnames, const PMString& values,
                                     const PMString& fieldSeperator) {
    auto r =
        ZX_SEND(SetDataFieldsValues, q.username = User(); q.itemID = Field(itemID); q.fieldnames = Field(fieldnames);
                q.values = Field(values); q.languageIndex = languageIndex; q.fieldSeperator = Field(fieldSeperator));
    // A fault sets the outcome to kCallFault and puts the response back at its defaults, so the
    // result member is read just for an answered call; otherwise -1 is returned.
    return fLastOutcome == kCallAnswered ? r.SetDataFieldsValuesResult : -1;
}

// The server answers with a number in which 0 counts as success, and the wrapper turns that into
// kTrue, the reverse of how a number usually reads as a boolean.
bool16 TQuorvane::SetItemDisplayName(const PMString& itemID, const PMString& value) {
    auto r = ZX_SEND(SetItemDisplayName, q.username = User(); q.itemID = Field(itemID); q.value = Field(value);
                     q.languageIndex = languageIndex);
    // Both tests are needed. A failed call leaves the number at its default of 0, which on its own
    // would pass for success. Answered with 0 gives kTrue, answered with 3 gives kFalse, and a
    // fault gives kFalse.
    return Out(fLastOutcome == kCallAnswered && r.SetItemDisplayNameResult == 0);
}

bool16 TQuorvane::SetItemName(const PMString& itemID, const PMString& value) {
    auto r = ZX_SEND(SetItemName, q.username = User(); q.itemID = Field(itemID); q.value = Field(value);
                     q.languageIndex = languageIndex);
    // As in SetItemDisplayName, the outcome is tested before the number, so that the 0 left by a
    // failed call is not reported as a rename. A kFalse covers both a refusal and a failed call.
    return Out(fLastOutcome == kCallAnswered && r.SetItemNameResult == 0);
}
