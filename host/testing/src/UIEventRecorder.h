// The alert recorder (RecordedAlerts.cpp) adds each alert to the user
// interface's events (RecordedUIEvents.cpp), so both come in one order.
#pragma once
#include "CAlert.h"

void RecordAlertAsUIEvent(const AlertRecord& alert);
