// The string tables that plug-ins declare in their resource files. A key
// such as "0x149700kLoginFailedStringKey" translates to the text of the
// current locale's table, else of "en_US"; an unknown key stays as it is.
#pragma once
#include <map>
#include <string>
#include "PMString.h"

namespace StringTables {
void SetLocale(const std::string& locale);  // default "en_US"
const std::string& GetLocale();
void Add(const std::string& locale, const PMString& key, const PMString& text);
bool Lookup(const PMString& key, PMString& text);
void Clear();
}  // namespace StringTables
