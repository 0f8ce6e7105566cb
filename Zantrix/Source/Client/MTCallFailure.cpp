/*
 * Turns the last failure of a client into a translated message that can include the server's
 * address. DescribeCause picks a string key from the table, and TranslateWith translates it and
 * fills in the argument.
 */
#include "MTCallFailure.h"

#include "StringTables.h"
#include "TQuorvane.h"

namespace {

// The string key of the cause for each way a call fails; any other failure
// is an answer that could not be used.
struct CallCause {
    TQuorvane::FailureKind failure;
    const char* key;
};
const CallCause kCallCauses[] = {
    {TQuorvane::kHostNotFound, "0x149700kLoginFailedHostNotFoundStringKey"},
    {TQuorvane::kConnectionRefused, "0x149700kLoginFailedConnectionRefusedStringKey"},
    {TQuorvane::kTlsUntrusted, "0x149700kLoginFailedTlsUntrustedStringKey"},
    {TQuorvane::kTlsNameMismatch, "0x149700kLoginFailedTlsNameStringKey"},
    {TQuorvane::kTlsFailed, "0x149700kLoginFailedTlsStringKey"},
    {TQuorvane::kTimedOut, "0x149700kLoginFailedTimedOutStringKey"},
};
const char kNoAnswerKey[] = "0x149700kLoginFailedNoAnswerStringKey";

}  // namespace

PMString MTCallFailure::DescribeCause(const TQuorvane& client, const PMString& serverURL) {
    const char* key = kNoAnswerKey;
    // The key starts as the no-answer text, so a failure kind without a row still gets a message.
    for (const CallCause& cause : kCallCauses)
        if (cause.failure == client.GetLastFailureKind()) key = cause.key;
    return TranslateWith(key, serverURL);
}

PMString MTCallFailure::TranslateWith(const char* key, const PMString& argument) {
    PMString text = StringTables::Translate(PMString(key));
    // If the argument cannot be filled in, the text is translated afresh, so the plain translation
    // is returned.
    if (!StringTables::ReplaceParameters(text, {argument})) text = StringTables::Translate(PMString(key));
    // The text is already translated; the mark keeps it from being looked up as a key again.
    text.SetTranslatable(kFalse);
    return text;
}
