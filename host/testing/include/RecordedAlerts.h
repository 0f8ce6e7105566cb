// The alerts the host raised, as CAlert reports them, and the scripted
// answers to modal alerts. For tests and layout-host.
#pragma once
#include <vector>
#include "CAlert.h"

namespace HostAlerts {
// Every alert since the last ClearRecords, in order, with the answer given.
const std::vector<AlertRecord>& GetRecords();
void ClearRecords();
// A modal alert takes the oldest scripted answer (the 1-based button),
// else its default button.
void PushScriptedAnswer(int16 button);
void ClearScriptedAnswers();
}  // namespace HostAlerts
