// Alerts. The headless host shows nothing: every alert is recorded in
// order, and a modal alert is answered from a queue of scripted answers,
// else with its default button.
#pragma once
#include <deque>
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
};

class CAlert {
public:
    static void WarningAlert(const PMString& message);
    static void ErrorAlert(const PMString& message);
    static void InformationAlert(const PMString& message);
    // Buttons with an empty text are absent. Returns the 1-based button.
    static int16 ModalAlert(const PMString& message, const PMString& button1, const PMString& button2,
                            const PMString& button3, int16 defaultButton, int16 iconType);

    static const std::vector<AlertRecord>& GetRecords();
    static void ClearRecords();
    static void PushScriptedAnswer(int16 button);
    static void ClearScriptedAnswers();
};
