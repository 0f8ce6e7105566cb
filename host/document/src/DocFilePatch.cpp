// Patches of documents against a base document.
#include "DocFilePatch.h"

#include <string>

#include "FieldTable.h"

using nlohmann::json;

namespace docmodel {

namespace {

const char* const kValueKey = "$value";
const char* const kLengthKey = "$length";

// Whether the two read the same from a file: whole numbers of one value
// alike, whether signed or not (a file tells them apart only by their
// sign), and otherwise as hostfile::IsSameValue has it.
bool IsSame(const json& a, const json& b) {
    const bool wholeA = a.is_number_integer(), wholeB = b.is_number_integer();
    if (wholeA || wholeB) {
        if (!wholeA || !wholeB) return false;
        if (a.is_number_unsigned() == b.is_number_unsigned()) return a == b;
        const json& s = a.is_number_unsigned() ? b : a;
        const json& u = a.is_number_unsigned() ? a : b;
        return s.get<int64_t>() >= 0 && static_cast<uint64_t>(s.get<int64_t>()) == u.get<uint64_t>();
    }
    if (a.type() != b.type()) return false;
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!IsSame(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(), jt = b.begin(); it != a.end(); ++it, ++jt)
            if (it.key() != jt.key() || !IsSame(*it, *jt)) return false;
        return true;
    }
    return hostfile::IsSameValue(a, b);
}

// An object that a patch could not hold as a member-by-member patch.
bool HasPatchKeys(const json& object) { return object.contains(kValueKey) || object.contains(kLengthKey); }

// The value as a patch of nothing.
json Literal(const json& value) {
    if (value.is_null() || (value.is_object() && HasPatchKeys(value))) return json{{kValueKey, value}};
    if (!value.is_object()) return value;
    json patch = json::object();
    for (auto it = value.begin(); it != value.end(); ++it) patch[it.key()] = Literal(it.value());
    return patch;
}

bool PatchOf(const json& base, const json& value, json* patch);

// Member by member, walking both (their members in key order) side by
// side; false when every member is the same.
bool PatchOfObject(const json& base, const json& value, json* patch) {
    json p;  // an object once it holds something
    auto in = base.begin();
    for (auto it = value.begin(); it != value.end(); ++it) {
        while (in != base.end() && in.key() < it.key()) {
            p[in.key()] = nullptr;  // gone
            ++in;
        }
        if (it.value().is_discarded()) {  // SameAsBase
            if (in != base.end() && in.key() == it.key()) ++in;
            continue;
        }
        if (in == base.end() || it.key() < in.key()) {
            p[it.key()] = Literal(it.value());
            continue;
        }
        json member;
        if (PatchOf(in.value(), it.value(), &member)) p[it.key()] = std::move(member);
        ++in;
    }
    for (; in != base.end(); ++in) p[in.key()] = nullptr;
    if (p.is_null()) return false;
    *patch = std::move(p);
    return true;
}

// Element by element (the elements past the base's as they are) when at
// most half the elements both have change; else the array as it is. False
// when the two are the same.
bool PatchOfArray(const json& base, const json& value, json* patch) {
    const size_t common = std::min(base.size(), value.size());
    json p;  // an object once it holds something
    size_t changed = 0;
    for (size_t i = 0; i < common; ++i) {
        json element;
        if (!PatchOf(base[i], value[i], &element)) continue;
        p[std::to_string(i)] = std::move(element);
        ++changed;
    }
    if (changed == 0 && base.size() == value.size()) return false;
    if (base.empty() || 2 * changed > common) {
        *patch = value;
        return true;
    }
    for (size_t i = common; i < value.size(); ++i) p[std::to_string(i)] = Literal(value[i]);
    p[kLengthKey] = value.size();
    // mostly grown: the shorter of the two (each element's key costs)
    if (value.size() - common > common && value.dump().size() <= p.dump().size()) {
        *patch = value;
        return true;
    }
    *patch = std::move(p);
    return true;
}

// What turns base into value; false when they are the same.
bool PatchOf(const json& base, const json& value, json* patch) {
    if (value.is_discarded()) return false;  // SameAsBase
    if (base.is_object() && value.is_object()) {
        if (!HasPatchKeys(value)) return PatchOfObject(base, value, patch);
        if (IsSame(base, value)) return false;
        *patch = json{{kValueKey, value}};
        return true;
    }
    if (base.is_array() && value.is_array()) return PatchOfArray(base, value, patch);
    if (IsSame(base, value)) return false;
    *patch = Literal(value);
    return true;
}

// The index of an array patch's key; false for a key that is none.
bool IndexOf(const std::string& key, size_t length, size_t* index) {
    if (key.empty() || key.size() > 10 || key.find_first_not_of("0123456789") != std::string::npos) return false;
    const unsigned long long n = std::stoull(key);
    if (n >= length) return false;
    *index = static_cast<size_t>(n);
    return true;
}

json ApplyToArray(const json& base, const json& patch) {
    const json& length = patch[kLengthKey];
    json result = base.is_array() ? base : json::array();
    // every element past the base's is in the patch: a length beyond that is no patch
    if (!length.is_number_unsigned() || length.get<uint64_t>() > result.size() + patch.size() - 1) return json();
    const size_t n = length.get<size_t>();
    while (result.size() > n) result.erase(result.size() - 1);
    while (result.size() < n) result.push_back(nullptr);
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        if (it.key() == kLengthKey) continue;
        size_t i = 0;
        if (!IndexOf(it.key(), n, &i)) return json();
        result[i] = ApplyPatch(result[i], it.value());
    }
    return result;
}

}  // namespace

bool MakePatch(const json& base, const json& value, json* patch) { return PatchOf(base, value, patch); }

json SameAsBase() { return json(json::value_t::discarded); }

json ApplyPatch(const json& base, const json& patch) {
    if (!patch.is_object()) return patch;
    auto value = patch.find(kValueKey);
    if (value != patch.end()) return patch.size() == 1 ? *value : json();
    if (patch.contains(kLengthKey)) return ApplyToArray(base, patch);
    json result = base.is_object() ? base : json::object();
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        if (it.value().is_null()) {
            result.erase(it.key());
            continue;
        }
        auto in = result.find(it.key());
        static const json kNone;
        json member = ApplyPatch(in == result.end() ? kNone : *in, it.value());
        result[it.key()] = std::move(member);
    }
    return result;
}

}  // namespace docmodel
