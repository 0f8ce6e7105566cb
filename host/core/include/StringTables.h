// The string tables that plug-ins declare in their resource files. A key
// such as "0x149700kLoginFailedStringKey" translates to the text of the
// current locale's table, else of "en_US"; an unknown key stays as it is.
#pragma once
#include <map>
#include <string>
#include <vector>
#include "PMString.h"

namespace StringTables {
void SetLocale(const std::string& locale);  // default "en_US"
const std::string& GetLocale();
void Add(const std::string& locale, const PMString& key, const PMString& text);
bool Lookup(const PMString& key, PMString& text);
// The key of a number a translated text keeps (PMString::GetTranslatedKey).
PMString GetKey(int32 index);
void Clear();
// The text of a key, or the key itself when no table has it.
PMString Translate(const PMString& key);
// Every key of a locale's table, in order.
std::vector<PMString> GetKeys(const std::string& locale);
// Format texts: "^1" to "^9" in a text stand for its arguments, "^^" for a
// "^". Replaces each with its argument and gives true when the text uses
// exactly the arguments given (each at least once, none beyond them); else
// false and the text stays as it was, so the caller shows the plain text.
bool ReplaceParameters(PMString& text, const std::vector<PMString>& args);
}  // namespace StringTables
