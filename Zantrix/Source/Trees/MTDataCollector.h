// MTDataCollector: one record of the server's tree data, cut into its
// tokens. A record is a row of tokens, each ended by ";"; text after the
// last ";" is no token, a record that starts with ";" gives none, and
// tokens after the fifteenth are ignored. The tokens in order: ID, name,
// display name (an empty one copies the name), template, tool tip, path,
// an unused token, the children's IDs joined by "|", the privilege bits
// (a decimal number), icon, additional text, item field, item reference,
// its display name, and the display name of the referenced media item.
#pragma once
#include <string_view>

#include "HostTypes.h"
#include "PMString.h"

class MTDataCollector {
public:
    MTDataCollector() = default;
    explicit MTDataCollector(PMString record);
    // The tokens of a record read in place (a record of a longer answer);
    // the raw record is not kept.
    explicit MTDataCollector(std::u16string_view record);

    // Fills the token members from the raw record (the constructor does).
    void StripData();

    PMString fRecord;
    PMString QuorvaneID;
    PMString Name;
    PMString DisplayName;
    PMString Master;
    PMString ToolTip;
    PMString QVPath;
    PMString Unused;
    PMString ChildIds;
    int32 Privelege = 0;
    PMString Icon;
    PMString AddInfo;
    PMString ItemField;
    PMString ItemReference;
    PMString ItemReferenceDisplayName;
    PMString MediaLibraryReferenceDisplayName;

private:
    void StripTokens(std::u16string_view text);
};
