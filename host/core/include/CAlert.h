// Alerts. The headless host shows nothing: every alert is reported to the
// receiver set with SetAlertReceiver (the testing module records them and
// answers a modal alert from its scripted answers, RecordedAlerts.h); a
// modal alert is answered with its default button unless the receiver
// gives another answer.
#pragma once
#include <vector>
#include "PMString.h"

enum class AlertKind { kWarning, kError, kInformation, kModal };

struct AlertRecord {
    AlertKind kind;
    PMString message;               // the string key as passed
    std::vector<PMString> buttons;  // modal alerts only
    int16 defaultButton = 0;        // 1-based
    int16 iconType = 0;
    int16 answer = 0;  // the 1-based button pressed
    // A modal alert that no receiver answered: its answer is the default.
    bool16 answered = kFalse;
};

class CAlert {
public:
    static void WarningAlert(const PMString& message);
    static void ErrorAlert(const PMString& message);
    static void InformationAlert(const PMString& message);
    // Buttons with an empty text are absent. Returns the 1-based button.
    static int16 ModalAlert(const PMString& message, const PMString& button1, const PMString& button2,
                            const PMString& button3, int16 defaultButton, int16 iconType);

    // The receiver gets each alert as it is raised; for a modal alert it
    // may set the record's answer (the default button until then).
    // Returns the receiver it replaces.
    typedef void (*AlertReceiver)(AlertRecord* alert);
    static AlertReceiver SetAlertReceiver(AlertReceiver receiver);
};
