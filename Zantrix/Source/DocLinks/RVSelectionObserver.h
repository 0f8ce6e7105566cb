// RVSelectionObserver: on the document-links tree, it follows the front
// document and the layout selection. A change of the front document
// rebuilds the tree for the new one (closing the last one empties it); a
// selection of exactly one page item enables the two select-frame buttons
// (this panel's while its tree is not empty, the project panel's while
// the project tree is not empty); a layout without the plug-in's
// selection suite disables them; every selected page item gets its own
// label observer. It is the tree widget's observer of the active
// selection (IID_IACTIVESELECTIONOBSERVER), attached with the widget.
#pragma once
#include "ISubject.h"
#include "UIDRef.h"

class IDocument;

class RVSelectionObserver : public CObserver {
public:
    explicit RVSelectionObserver(IPMUnknown* boss) : CObserver(boss) {}
    ~RVSelectionObserver() override = default;

    void AutoAttach() override;
    void AutoDetach() override;
    void Update(const ClassID& theChange, ISubject* subject, const PMIID& protocol, void* changedBy) override;

    void HandleSelectionChanged();
    void ActiveDocChange();
    void AttachToNewFrontDoc(IDocument* document);
    void DetachFromDoc();

private:
    // The active context's subject attached (attach) or detached for the
    // document and the selection protocols.
    void SetContextAttached(bool attach);

    UIDRef fDocument;  // the front document at the last change; not owned
    bool fAttached = false;
};
