/*
 * Hands alerts to a single installed receiver, and keeps the product number and locale name the
 * host runs under. Each alert becomes a record whose answer is filled in beforehand; the receiver
 * may change it through the pointer it gets, and without a receiver it stands.
 */
#include "CAlert.h"
#include "LocaleSetting.h"

namespace {
CAlert::AlertReceiver gAlertReceiver = nil;

int16 Raise(AlertRecord record) {
    // The receiver gets the address of this call's own copy, which is gone once Raise returns.
    if (gAlertReceiver) gAlertReceiver(&record);
    return record.answer;
}

uint32 gProductFS = 0x100;
std::string gLocaleName = "en_US";
}  // namespace

void CAlert::WarningAlert(const PMString& m) { Raise(AlertRecord{AlertKind::kWarning, m, {}, 1, 0, 1}); }
void CAlert::ErrorAlert(const PMString& m) { Raise(AlertRecord{AlertKind::kError, m, {}, 1, 0, 1}); }
void CAlert::InformationAlert(const PMString& m) { Raise(AlertRecord{AlertKind::kInformation, m, {}, 1, 0, 1}); }

int16 CAlert::ModalAlert(const PMString& message, const PMString& b1, const PMString& b2, const PMString& b3,
                         int16 defaultButton, int16 iconType) {
    AlertRecord r{AlertKind::kModal, message, {}, defaultButton, iconType, defaultButton};
    for (const PMString* b : {&b1, &b2, &b3})
        if (!b->IsEmpty()) r.buttons.push_back(*b);
    return Raise(r);
}

CAlert::AlertReceiver CAlert::SetAlertReceiver(AlertReceiver receiver) {
    const AlertReceiver former = gAlertReceiver;
    gAlertReceiver = receiver;
    return former;
}

namespace LocaleSetting {
uint32 GetProductFS() { return gProductFS; }
void SetProductFS(uint32 fs) { gProductFS = fs; }
// The low byte is ignored: 0x0102 matches class 0x0100. From 0xFF00 up, every class matches.
bool16 IsProductClass(uint32 productClass) { return gProductFS > 0xFEFF || (gProductFS & 0xFF00) == productClass; }
const std::string& GetLocaleName() { return gLocaleName; }
void SetLocaleName(const std::string& locale) { gLocaleName = locale; }
}  // namespace LocaleSetting
