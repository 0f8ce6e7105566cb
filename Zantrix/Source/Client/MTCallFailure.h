// Why a call of the client got no usable answer, in the words the user
// reads: the cause the client knows (the server's name does not resolve,
// the connection was refused, the secure connection failed, no answer in
// time, no usable answer), each naming the server's address. Part of the
// client, so that all that reports a call shares it: the log-in's alert
// and the alerts of the saves (shell, page objects) and the messages of
// the commands.
#pragma once
#include "PMString.h"

class TQuorvane;

namespace MTCallFailure {
// The cause of the client's last call as one translated line, its ^1 the
// server's address; for a call that got no usable answer only (see
// TQuorvane::GetLastCallOutcome).
PMString DescribeCause(const TQuorvane& client, const PMString& serverURL);
// The key's text with the argument for its ^1, not to be translated again.
PMString TranslateWith(const char* key, const PMString& argument);
}  // namespace MTCallFailure
