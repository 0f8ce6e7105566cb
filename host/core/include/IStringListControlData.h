// The data of a string-list widget (drop-down lists, list boxes): the
// display strings that it shows, in order. `invalidate` asks the widget to
// redraw itself, `notifyOfChange` tells the widget's observers.
#pragma once
#include <vector>
#include "IPMUnknown.h"
#include "PMString.h"

constexpr PMIID IID_ISTRINGLISTCONTROLDATA = PMIID(0x102B);

class IStringListControlData : public IPMUnknown {
public:
    enum { kDefaultIID = 0x102B };
    enum { kEnd = -1 };

    // Inserts at atIndex (kEnd, or an index past the end, appends).
    virtual void AddString(const PMString& text, int32 atIndex = kEnd, bool16 invalidate = kTrue,
                           bool16 notifyOfChange = kTrue) = 0;
    // Replaces the string at index; nothing for an index outside the list.
    virtual void SetString(int32 index, const PMString& text, bool16 invalidate = kTrue,
                           bool16 notifyOfChange = kTrue) = 0;
    // Removes the string at index; nothing for an index outside the list.
    virtual void RemoveString(int32 index, bool16 invalidate = kTrue, bool16 notifyOfChange = kTrue) = 0;
    virtual void Clear(bool16 invalidate = kTrue, bool16 notifyOfChange = kTrue) = 0;
    virtual int32 Length() const = 0;
    // "" for an index outside the list.
    virtual PMString GetString(int32 index) const = 0;
    // The first index holding the text (exact comparison); -1 when none.
    virtual int32 GetIndex(const PMString& text) const = 0;
};

// The list kept in memory, with a record of every change and the redraw and
// notification flags it came with. Base is IStringListControlData for a
// free-standing list, or CPMUnknown<IStringListControlData> for a widget
// boss's implementation.
template <class Base>
class StringListControlDataImpl : public Base {
public:
    using Base::Base;

    struct Change {
        enum Kind { kAdded, kSet, kRemoved, kCleared };
        Kind kind;
        int32 index;
        bool16 invalidate;
        bool16 notifyOfChange;
    };

    void AddString(const PMString& text, int32 atIndex = IStringListControlData::kEnd, bool16 invalidate = kTrue,
                   bool16 notifyOfChange = kTrue) override {
        int32 n = Length();
        if (atIndex < 0 || atIndex > n) atIndex = n;
        fStrings.insert(fStrings.begin() + atIndex, text);
        Changed(Change{Change::kAdded, atIndex, invalidate, notifyOfChange});
    }
    void SetString(int32 index, const PMString& text, bool16 invalidate = kTrue,
                   bool16 notifyOfChange = kTrue) override {
        if (index < 0 || index >= Length()) return;
        fStrings[static_cast<size_t>(index)] = text;
        Changed(Change{Change::kSet, index, invalidate, notifyOfChange});
    }
    void RemoveString(int32 index, bool16 invalidate = kTrue, bool16 notifyOfChange = kTrue) override {
        if (index < 0 || index >= Length()) return;
        fStrings.erase(fStrings.begin() + index);
        Changed(Change{Change::kRemoved, index, invalidate, notifyOfChange});
    }
    void Clear(bool16 invalidate = kTrue, bool16 notifyOfChange = kTrue) override {
        fStrings.clear();
        Changed(Change{Change::kCleared, -1, invalidate, notifyOfChange});
    }
    int32 Length() const override { return static_cast<int32>(fStrings.size()); }
    PMString GetString(int32 index) const override {
        return index >= 0 && index < Length() ? fStrings[static_cast<size_t>(index)] : PMString();
    }
    int32 GetIndex(const PMString& text) const override {
        for (size_t i = 0; i < fStrings.size(); ++i)
            if (fStrings[i] == text) return static_cast<int32>(i);
        return -1;
    }

    const std::vector<PMString>& GetStrings() const { return fStrings; }
    const std::vector<Change>& GetChanges() const { return fChanges; }
    void ForgetChanges() { fChanges.clear(); }

protected:
    // Called after every change; a widget implementation redraws and
    // broadcasts here as the flags ask.
    virtual void Changed(const Change& change) { fChanges.push_back(change); }

private:
    std::vector<PMString> fStrings;
    std::vector<Change> fChanges;
};

// A free-standing, reference-counted list outside any boss: for lists that
// are filled away from a widget. It starts with one reference, which the
// creator owns:
//   auto* data = new InMemoryStringListControlData;
//   InterfacePtr<IStringListControlData> list(data);
class InMemoryStringListControlData final : public StringListControlDataImpl<IStringListControlData> {
public:
    IPMUnknown* QueryInterface(PMIID iid) const override {
        if (iid != IID_IUNKNOWN && iid != IID_ISTRINGLISTCONTROLDATA) return nil;
        AddRef();
        return const_cast<InMemoryStringListControlData*>(this);
    }
    void AddRef() const override { ++fRefs; }
    void Release() const override {
        if (--fRefs == 0) delete this;
    }

private:
    ~InMemoryStringListControlData() override = default;
    mutable int32 fRefs = 1;
};
