// The stand-in server's HTTP side: files of the fixture served by GET, the
// session cookie read from a Cookie header, and the XML forms that clients
// save (the items envelope and the attribute set).
#pragma once
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

class ZantrixServer;

// The print cache handler's path below the server's base URL.
extern const char* const kPrintCacheHandler;

// The file that a GET target names, opened for reading (*file, its
// descriptor, the caller's to close; *size, its length) with its content
// type: it is sent from the file, never read whole into memory. The target
// is "/tessavo/handlers/PrintCacheHandler.ashx?fileName=F" or "/files/F"; F
// is percent-decoded and must name a regular file inside the fixture's
// files/ folder (no absolute path, no "..", no link that leads out) or an
// upload; it is opened beneath the files/ folder the server holds since it
// started (ZantrixServer::FilesFolder), no link on the way followed but as
// the name was resolved. Returns the HTTP status: 200 (and only then a
// descriptor), 400, 404, or 503 when the server is out of descriptors (the
// file may be there: never told as missing).
int OpenFixtureFile(ZantrixServer& server, const std::string& target, int* file, off_t* size, std::string* type);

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
