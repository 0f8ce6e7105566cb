// The data slots a widget carries for the code that uses it: a boolean, a
// string, an integer, a file, a resource ID. Each is its own interface on
// every widget boss; setting one does not redraw or notify (the setter
// invalidates the widget when the change should show).
#pragma once
#include "IDFile.h"
#include "IPMUnknown.h"
#include "PMString.h"
#include "UIIDs.h"

class IBoolData : public IPMUnknown {
public:
    enum { kDefaultIID = 0x1003 };
    virtual void Set(bool16 value) = 0;
    virtual bool16 GetBool() const = 0;
};

class IStringData : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F1305 };
    virtual void Set(const PMString& value) = 0;
    virtual PMString GetString() const = 0;
};

class IIntData : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F1306 };
    virtual void Set(int32 value) = 0;
    virtual int32 GetInt() const = 0;
};

class ISysFileData : public IPMUnknown {
public:
    enum { kDefaultIID = 0xE03 };
    virtual void Set(const IDFile& file) = 0;
    virtual IDFile GetSysFile() const = 0;
};

class IRsrcIDData : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F1307 };
    virtual void Set(RsrcID value, PluginID plugin = PluginID(0)) = 0;
    virtual RsrcID GetRsrcID() const = 0;
    virtual PluginID GetPluginID() const = 0;
};
