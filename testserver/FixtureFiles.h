// The stand-in server's HTTP side: files of the fixture served by GET, the
// session cookie read from a Cookie header, and the XML forms that clients
// save (the items envelope and the attribute set).
#pragma once
#include <string>
#include <utility>
#include <vector>

class ZantrixServer;

// The print cache handler's path below the server's base URL.
extern const char* const kPrintCacheHandler;

// The file that a GET target names, read into `bytes` with its content
// type. The target is "/tessavo/handlers/PrintCacheHandler.ashx?fileName=F"
// or "/files/F"; F is percent-decoded and must name a regular file inside
// the fixture's files/ folder (no absolute path, no "..", no link that
// leads out) or an upload. Returns the HTTP status: 200, 400 or 404.
int ReadFixtureFile(ZantrixServer& server, const std::string& target, std::string* bytes, std::string* type);

// The relative file name that a target names, normalised, or "" when it is
// refused (exposed for the tests).
std::string FixtureFileName(const std::string& target);

// The value of the named cookie in a Cookie header ("" when absent);
// `present` tells whether the cookie came at all.
std::string SessionCookieOf(const std::string& header, const std::string& name, bool* present);

// <Items><Item itemId="...">payload</Item>...</Items>: the IDs with their
// payload as XML text. False when the text is no such envelope.
bool ParseItemsEnvelope(const std::string& xml, std::vector<std::pair<std::string, std::string>>* items);
// <attrs [itemId="..."]><attr name="..." value="..." />...</attrs>: the
// names and values (a nested value as its XML text). An image frame's
// <Image> element gives those of its first set, the frame's.
bool ParseAttributeSet(const std::string& xml, std::vector<std::pair<std::string, std::string>>* attrs);
