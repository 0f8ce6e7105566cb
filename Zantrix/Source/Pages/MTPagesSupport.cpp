/*
 * Judges a run of server calls as a whole, holds imported server XML under a temporary element,
 * and has the server duplicate an item once the user has answered. MTServerCalls remembers the
 * client's failure count when it is made and compares it later, so it must be created before the
 * first call it is to cover. Note only collects the reason for the message and has no part in
 * whether the run succeeded.
 */
#include "MTPagesSupport.h"

#include <cmath>

#include "CAlert.h"
#include "MTCallFailure.h"
#include "MTDocumentContext.h"
#include "MTGeneralEvents.h"
#include "MTObject.h"
#include "MTServerTree.h"
#include "StringTables.h"
#include "TQuorvane.h"

// The second initializer uses fClient, so fClient has to stay declared before fFailedBefore in the
// class.
MTServerCalls::MTServerCalls() : fClient(MTDocumentContext::GetClient()), fFailedBefore(fClient->CountFailedCalls()) {}

void MTServerCalls::Note() {
    // LastCallAnswered speaks of the latest call only, so Note has to run before the client makes
    // another one.
    if (!fReason.IsEmpty() || fClient->LastCallAnswered()) return;
    // A fault gives the server's reason; a call without a usable answer the
    // cause the client knows, as the log-in tells it.
    fReason = fClient->GetLastCallOutcome() == TQuorvane::kCallFault
                  ? fClient->GetLastFaultString()
                  : MTCallFailure::DescribeCause(*fClient, fClient->url);
}

bool MTServerCalls::Succeeded() const { return fClient->CountFailedCalls() == fFailedBefore; }

PMString MTServerCalls::DescribeFailure(const char* key) const {
    PMString message = StringTables::Translate(PMString(key));
    if (!fReason.IsEmpty()) {
        message.Append("\n");
        message.Append(fReason);
    }
    // The message is already translated and carries the reason, so it must not be taken for a
    // string key again.
    message.SetTranslatable(kFalse);
    return message;
}

MTImportElement::MTImportElement(const UIDRef& document, const char* tag, const IDFile& file) {
    const XMLReference root = HostXML::GetRootElement(document);
    InterfacePtr<IIDXMLElement> rootElement(root.Instantiate());
    if (!rootElement) return;
    fElement = rootElement->AddChild(WideString(tag));
    // An import that adds nothing leaves the element without children, which FirstChild reports as
    // an invalid reference.
    if (fElement.IsValid()) MTObject().ImportXML(document, file, fElement);
}

MTImportElement::~MTImportElement() {
    InterfacePtr<IIDXMLElement> element(fElement.Instantiate());
    if (!element) return;
    InterfacePtr<IIDXMLElement> parent(element->GetParent().Instantiate());
    if (parent) parent->RemoveChild(fElement);
}

XMLReference MTImportElement::FirstChild() const {
    InterfacePtr<IIDXMLElement> element(fElement.Instantiate());
    return element && element->GetChildCount() > 0 ? element->GetNthChild(0) : XMLReference();
}

bool IsTemplate(const PMString& templateName, const char* name) { return templateName.IsEqual(PMString(name), kFalse); }

PMString FolderOf(const PMString& path) { return FileUtils::IDFileToPMString(FileUtils::GetPathOnly(IDFile(path))); }

bool16 FileExistsAt(const PMString& path) { return !path.IsEmpty() && AFile::Exists(IDFile(path)); }

void DuplicateOnServer(const PMString& itemID, WidgetID panel, WidgetID tree) {
    MTServerTree serverTree;
    int16 include = 1;
    if (serverTree.GetChildCount(itemID, panel, tree) > 0) {
        const int16 answer = CAlert::ModalAlert(PMString("0x149700kDuplicateSubItemsStringKey"), PMString("Yes"),
                                                PMString("No"), PMString("Cancel"), 3, 4);
        if (answer == 3) return;
        include = answer == 1 ? 1 : 0;
    }
    const PMReal amount = MTGeneralEvents().DoNumEditBoxDialog(PMString("0x149700kMTDuplicateDialogTitleStringKey"),
                                                               1.0, PMString("0x149700kAmountStringKey"));
    // Written as a negated range so that a value that is not a number is refused too.
    if (!(amount > 0.00000001 && amount <= 20.00000001)) return;
    // The float cast absorbs tiny rounding noise before the cut: 2.9999999999 becomes 3 copies,
    // while 2.7 gives 2 and 0.5 gives 0, which the next check stops.
    const int32 copies = static_cast<int32>(std::trunc(static_cast<float>(amount)));
    if (copies < 1) return;
    MTDocumentContext::GetClient()->DuplicateItem(itemID, include, copies);
    serverTree.RefreshProjectContext(serverTree.GetParentID(itemID, panel, tree));
}
