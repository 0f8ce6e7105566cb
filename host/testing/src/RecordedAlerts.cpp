#include "RecordedAlerts.h"

#include <deque>

#include "ReceiverInstaller.h"
#include "UIEventRecorder.h"

namespace {

std::vector<AlertRecord>& Records() {
    static std::vector<AlertRecord> records;
    return records;
}

std::deque<int16>& Answers() {
    static std::deque<int16> answers;
    return answers;
}

void RecordAlert(AlertRecord* alert) {
    if (alert->kind == AlertKind::kModal && !Answers().empty()) {
        // An answer naming no button of the alert leaves the default.
        const int16 answer = Answers().front();
        Answers().pop_front();
        if (answer >= 1 && static_cast<size_t>(answer) <= alert->buttons.size()) {
            alert->answer = answer;
            alert->answered = kTrue;
        }
    }
    // A run that never clears keeps the most recent alerts only.
    constexpr size_t kLimit = 50000;
    if (Records().size() >= 2 * kLimit) Records().erase(Records().begin(), Records().begin() + kLimit);
    Records().push_back(*alert);
    RecordAlertAsUIEvent(*alert);
}

const ReceiverInstaller gAlertRecorderInstaller(&CAlert::SetAlertReceiver, &RecordAlert);

}  // namespace

namespace HostAlerts {

const std::vector<AlertRecord>& GetRecords() { return Records(); }
void ClearRecords() { Records().clear(); }
void PushScriptedAnswer(int16 button) { Answers().push_back(button); }
void ClearScriptedAnswers() { Answers().clear(); }

}  // namespace HostAlerts
