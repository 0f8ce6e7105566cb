/*
 * Keeps one pointer to the installed call table in a function-local static; each forwarder tests
 * the table and then its own entry, so a null entry makes that call a no-op.
 */
#include "MTImageViewerLink.h"

namespace {
const MTImageViewerCalls*& Installed() {
    static const MTImageViewerCalls* calls = nullptr;
    return calls;
}
}  // namespace

namespace MTImageViewerLink {

void Install(const MTImageViewerCalls* calls) {
    if (!Installed()) Installed() = calls;
}

void Find() {
    if (Installed() && Installed()->find) Installed()->find();
}

void FillListContent() {
    if (Installed() && Installed()->fillListContent) Installed()->fillListContent();
}

void ShowHidePreview(bool16 show) {
    if (Installed() && Installed()->showHidePreview) Installed()->showHidePreview(show);
}

}  // namespace MTImageViewerLink
