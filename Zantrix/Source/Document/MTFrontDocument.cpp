/*
 * Both functions ask the active context afresh and return a null result when there is none.
 */
#include "MTFrontDocument.h"

UIDRef GetFrontDocument() {
    InterfacePtr<IActiveContext> context(HostLayout::QueryActiveContext());
    return context ? context->GetContextDocument() : UIDRef::gNull;
}

ILayoutControlData* GetFrontLayoutView() {
    InterfacePtr<IActiveContext> context(HostLayout::QueryActiveContext());
    return context ? context->GetContextView() : nil;
}
