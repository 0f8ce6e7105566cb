#include "MTPagesSupport.h"

#include "MTDocumentContext.h"
#include "MTObject.h"
#include "TQuorvane.h"

MTServerCalls::MTServerCalls() : fClient(MTDocumentContext::GetClient()), fFailedBefore(fClient->CountFailedCalls()) {}

bool MTServerCalls::Succeeded() const { return !fRefused && fClient->CountFailedCalls() == fFailedBefore; }

MTImportElement::MTImportElement(const UIDRef& document, const char* tag, const IDFile& file) {
    const XMLReference root = HostXML::GetRootElement(document);
    InterfacePtr<IIDXMLElement> rootElement(root.Instantiate());
    if (!rootElement) return;
    fElement = rootElement->AddChild(WideString(tag));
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
