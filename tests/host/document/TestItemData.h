// The interface of the document tests' plug-in: a string kept by a
// persistent implementation that the plug-in adds to page items and
// documents, and a responder that counts document signals.
#pragma once
#include "IPMUnknown.h"
#include "PMString.h"

constexpr PMIID IID_ITESTITEMDATA = PMIID(0x610001);

class ITestItemData : public IPMUnknown {
public:
    enum { kDefaultIID = 0x610001 };
    virtual void Set(const PMString& text) = 0;
    virtual PMString Get() const = 0;
};

// Signals the responder saw, as "signal:document name" lines, oldest first.
const char* const kTestSignalLogName = "signals.log";
