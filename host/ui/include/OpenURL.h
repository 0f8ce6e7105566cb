// Opening a web page in the desktop's browser. The URL is handed to the
// desktop opener (xdg-open) as one argument of an argument vector; no
// shell ever sees it, so a URL with ";", "$(...)", quotes or blanks stays
// one argument and runs nothing. Only http and https URLs without control
// characters are opened; anything else is refused (kFailure) and runs
// nothing.
//
// The headless host records instead of opening: in record mode (the
// default, and what layout-host and the tests use) each request is
// reported as an "open-url" event (HostUIEvents) with the URL and the
// argument vector the opener would get, and succeeds. In desktop mode the
// opener is started with posix_spawnp (standard input from /dev/null) and
// waited for; the result is kFailure when it cannot be started or exits
// with a non-zero status. Refusals are reported too, with the reason.
#pragma once
#include <string>
#include <vector>
#include "PMString.h"

namespace HostOpenURL {
enum Mode { kRecordOnly = 0, kDesktop = 1 };
// Returns the mode it replaces.
Mode SetMode(Mode mode);
Mode GetMode();

// The opener's program and its leading arguments ({"xdg-open"} unless
// set); the URL is appended as the last argument. Returns the former.
std::vector<std::string> SetOpener(const std::vector<std::string>& opener);

// Whether the URL may be opened; *reason says why not.
bool16 IsOpenable(const PMString& url, std::string* reason = nil);
// The argument vector the opener gets for the URL (empty when the URL is
// refused).
std::vector<std::string> GetOpenerArguments(const PMString& url);

ErrorCode OpenURL(const PMString& url);

// The URLs opened (or recorded) in this process, in order; cleared by a
// host start.
const std::vector<std::string>& GetOpenedURLs();
void Reset();  // record mode, the default opener, no URLs kept
}  // namespace HostOpenURL
