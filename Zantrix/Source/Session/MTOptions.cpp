// MTOptions: the session store's map; persistent with the session workspace.
#include <map>
#include <utility>

#include "IMTOptions.h"
#include "IPMStream.h"
#include "InterfaceFactory.h"

class MTOptions : public CPMUnknown<IMTOptions> {
public:
    explicit MTOptions(IPMUnknown* boss) : CPMUnknown<IMTOptions>(boss) {}
    ~MTOptions() override = default;

    void AddKeyValuePair(PMString key, PMString value) override {
        // An empty key is dropped without a sign to the caller; ReadWrite skips it too, so the map
        // never holds one.
        if (key.IsEmpty()) return;
        // The host must hear of the change before it happens, or the new pair may not be saved
        // with the workspace.
        PreDirty(kInvalidImpl, kTrue);
        fMap[std::move(key)] = std::move(value);
    }

    // A missing key and a key stored with an empty value give the same answer.
    PMString GetValueFromKey(PMString key) override {
        auto it = fMap.find(key);
        return it == fMap.end() ? PMString() : it->second;
    }

    void GetValuesFromKeys(const PMString* keys, PMString* values, int32 count) override {
        for (int32 i = 0; i < count; ++i) {
            const auto it = fMap.find(keys[i]);
            values[i] = it == fMap.end() ? PMString() : it->second;
        }
    }

    // An index outside the map gives the first key ("" for an empty map).
    PMString GetNthKey(int32 index) override {
        if (fMap.empty()) return PMString();
        if (index < 0 || index >= static_cast<int32>(fMap.size())) return fMap.begin()->first;
        auto it = fMap.begin();
        // The map is sorted, so the index follows key order and shifts when a smaller key is
        // added. Each call walks from the start.
        std::advance(it, index);
        return it->first;
    }

    int32 GetKeyValuePairCount() override { return static_cast<int32>(fMap.size()); }

    void ReadWrite(IPMStream* stream, ImplementationID) override {
        if (!stream) return;
        if (stream->IsReading()) {
            int32 count = 0;
            stream->XferInt32(count);
            for (int32 i = 0; i < count && !stream->Failed(); ++i) {
                PMString key, value;
                key.ReadWrite(stream);
                value.ReadWrite(stream);
                if (stream->Failed()) break;  // a stream cut short adds no half pair
                // Pairs are laid over what the map holds; a key read twice keeps the later value.
                if (!key.IsEmpty()) fMap[key] = value;
            }
        } else {
            // The count goes first because reading uses it to know how many pairs follow. Both
            // branches must keep the order count, key, value.
            int32 count = static_cast<int32>(fMap.size());
            stream->XferInt32(count);
            for (auto& pair : fMap) {
                // ReadWrite may change its string and map keys are const, so a copy is streamed.
                PMString key = pair.first;
                key.ReadWrite(stream);
                pair.second.ReadWrite(stream);
            }
        }
    }

private:
    std::map<PMString, PMString> fMap;
};

HOST_REGISTER_PERSISTENT_IMPL(MTOptions, kMTOptionsImpl)
