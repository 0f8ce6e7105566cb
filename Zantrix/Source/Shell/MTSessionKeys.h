// MTSessionKeys: the session store as the shell reads and writes it, one
// key at a time through the store's facade (IMTFacade), so that every
// write is one store command.
#pragma once
#include "PMString.h"

class MTSessionKeys {
public:
    // "" when the key is absent or there is no store.
    static PMString GetValue(const PMString& key);
    // Writes one pair; the result is the store command's error code.
    static ErrorCode SetValue(const PMString& key, const PMString& value);
    // Writes one pair unless the store holds that value already (then
    // kSuccess, without a command): for the keys that are set again at
    // every step of a run of steps (each selection), mostly unchanged.
    static ErrorCode ChangeValue(const PMString& key, const PMString& value);
    // The same for `count` keys at once, one after another, the store looked
    // for once; the first failing command's error code, else kSuccess.
    static ErrorCode ChangeValues(const PMString* keys, const PMString* values, int32 count);
    // values[i] is GetValue(keys[i]), the store looked for once.
    static void GetValues(const PMString* keys, PMString* values, int32 count);
    // Logged on means that Username is not empty.
    static bool IsLoggedOn();
    // Whether the start-up service has reset the store in this run. Until
    // it has, the store holds what the last run left (a user among it),
    // which is no session of this run.
    static bool IsSessionStarted();
    static void SetSessionStarted(bool started);
};
