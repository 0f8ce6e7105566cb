// One table per saved record: each field's key in the file, the member that
// holds it, and its kind. The writer, the reader with its checks and the
// dump walk the same table, so a field is declared once. The reader keeps
// the key path of the first value that fails its check. Internal to the
// host (host_core_internal); docs/host.md, "Add a saved record", shows how
// a module uses it.
#pragma once
#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "HostTypes.h"
#include "PMGeometry.h"
#include "PMString.h"
#include "UIDRef.h"

namespace hostfile {

using Json = nlohmann::json;

// Reads values with their checks. A strict reader (the default) refuses on
// any failure: IsOK turns false, and the first failure is kept with its key
// path from the top of the file: a member as ".name", an array element as
// "[index]", a record keyed by its UID as "[\"uid\"]", e.g.
// `spreads["12"].pages[0]` (the path selects the value in jq or JavaScript,
// without jq's leading dot). A lenient reader skips what fails: the member
// keeps what it held, a list or record set leaves out the element, and
// IsOK stays true. In both, a value that fails its check is not stored.
class FieldReader {
public:
    enum Mode { kStrict, kLenient };
    // The reader starts at `path` (e.g. "modules.text" for a section).
    explicit FieldReader(const std::string& path = std::string(), Mode mode = kStrict);

    bool IsOK() const { return fOK; }
    bool IsLenient() const { return fMode == kLenient; }
    // Every failure so far, strict or lenient (to tell whether a value read well).
    size_t CountFailures() const { return fFailures; }
    // The key path of the first failure; "" while nothing failed.
    const std::string& GetFailure() const { return fFailure; }
    // The key path of the value being read.
    std::string GetPath() const;

    // Fails at the current path, at the current path's member `key`, or at
    // the path given. Each returns false, for `return r.Fail();`.
    bool Fail();
    bool FailMember(const char* key);
    bool FailAt(const std::string& path);

    // The reader is inside a member, an array element or a keyed record
    // while the scope lives.
    class Scope {
    public:
        Scope(FieldReader& reader, const char* member);
        Scope(FieldReader& reader, size_t index);
        Scope(FieldReader& reader, const std::string& key);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        FieldReader& fReader;
    };

    // The member of the object; a JSON null (and a failure at the member's
    // path) when the value is no object or has no such member.
    const Json& Get(const Json& object, const char* key);
    // The same, at the current path (the caller's scope names the member).
    const Json& Here(const Json& object, const char* key);

    // The value, checked for its kind; a failure gives 0, false or "".
    PMReal Real(const Json& value);  // a finite number
    int32 Int(const Json& value);    // a whole number in 32 bits
    uint32 U32(const Json& value);   // a whole number from 0 to 2^32 - 1
    bool16 Bool(const Json& value);
    PMString Str(const Json& value);
    std::string Text(const Json& value);
    // Stores the value read by `read` (Real, Int, ...) in `target` when it
    // passes its check; a value that fails leaves the target as it was.
    template <class T, class U>
    void Take(const Json& value, T (FieldReader::*read)(const Json&), U& target) {
        const size_t failures = fFailures;
        T v = (this->*read)(value);
        if (fFailures == failures) target = static_cast<U>(v);
    }
    // The member `key` of the object, checked (the path names the member).
    PMReal Real(const Json& object, const char* key);
    int32 Int(const Json& object, const char* key);
    uint32 U32(const Json& object, const char* key);
    bool16 Bool(const Json& object, const char* key);
    PMString Str(const Json& object, const char* key);

    // Each element of the member array `key` (failure when it is no array),
    // read by fn(index, element) in the element's scope.
    template <class F>
    void Elements(const Json& object, const char* key, F fn) {
        Scope s(*this, key);
        const Json& list = Here(object, key);
        if (!list.is_array()) {
            Fail();
            return;
        }
        for (size_t i = 0; i < list.size() && fOK; ++i) {
            Scope e(*this, i);
            fn(i, list[i]);
        }
    }
    // Each record of the member object `key`, keyed by UID text (a decimal
    // from 1 to 2^32 - 1), read by fn(uid, value) in the record's scope.
    template <class F>
    void Records(const Json& object, const char* key, F fn) {
        Scope s(*this, key);
        RecordsIn(Here(object, key), fn);
    }
    // The same for the records of the value read at the current path.
    template <class F>
    void RecordsIn(const Json& records, F fn) {
        if (!records.is_object()) {
            Fail();
            return;
        }
        for (auto it = records.begin(); it != records.end() && fOK; ++it) {
            Scope e(*this, it.key());
            const uint32 uid = RecordKey(it.key());
            if (uid == 0) {
                Fail();
                continue;
            }
            fn(uid, it.value());
        }
    }
    // The UID of a record key; 0 for a key that is none.
    static uint32 RecordKey(const std::string& key);

private:
    template <class T>
    T ReadAt(const Json& object, const char* key, T (FieldReader::*read)(const Json&)) {
        Scope s(*this, key);
        return (this->*read)(Here(object, key));
    }

    // A step of the path; written out only for a failure.
    struct Step {
        const char* member;  // nullptr: an index or a key
        size_t index;
        bool isKey;
        std::string key;
    };

    Mode fMode = kStrict;
    bool fOK = true;
    size_t fFailures = 0;
    std::string fFailure;
    std::string fBase;  // the path the reader starts at
    std::vector<Step> fPath;
};

// One field of a record of type Rec: its key, how it is written, how it is
// read (with its checks, in the field's scope) and, when the dump shows it,
// its key and value there. Make fields with the functions below.
template <class Rec>
struct Field {
    const char* name = nullptr;  // nullptr: several keys (Inline)
    std::function<void(const Rec&, Json& object)> write;
    std::function<void(FieldReader&, const Json& object, Rec&)> read;
    std::function<Json(const Rec&)> dumpValue;  // lengths rounded as the dump has them
    const char* dumpName = nullptr;             // nullptr: not in the dump
    // Whether the member holds nothing (a field of a member with empty());
    // an optional field is written and dumped only when it holds something.
    std::function<bool(const Rec&)> isEmpty;
    bool optional = false;

    // The field, shown in the dump under its own key or `as`.
    Field Dumped(const char* as = nullptr) const {
        Field f = *this;
        f.dumpName = as ? as : name;
        return f;
    }
    // The field, written (and dumped) only when the member is not empty, and
    // read only when its key is present: a file without it keeps the member
    // empty, and a record without it is written as before the field came.
    Field Optional() const {
        Field f = *this;
        f.optional = true;
        const char* key = name;
        const auto isEmptyHere = isEmpty;
        const auto writeHere = write;
        const auto readHere = read;
        f.write = [=](const Rec& rec, Json& object) {
            if (!isEmptyHere || !isEmptyHere(rec)) writeHere(rec, object);
        };
        f.read = [=](FieldReader& r, const Json& object, Rec& rec) {
            if (object.is_object() && object.contains(key)) readHere(r, object, rec);
        };
        return f;
    }
    // Whether the record's dump shows the field.
    bool IsDumped(const Rec& rec) const { return dumpName && !(optional && isEmpty && isEmpty(rec)); }
};

// Whether a value has empty() (lists, maps, texts): the fields that may be
// optional.
template <class T, class = void>
struct HasEmpty : std::false_type {};
template <class T>
struct HasEmpty<T, std::void_t<decltype(std::declval<const T&>().empty())>> : std::true_type {};

template <class Rec>
using FieldTable = std::vector<Field<Rec>>;

// A length or other real number as the dumps show it: rounded to three
// decimals, and 0 for -0 and anything not finite.
double Rounded(PMReal value);

// A list of UIDs as an array of numbers (a lenient reader leaves out what
// is none).
Json WriteIds(const std::vector<UID>& ids);
void ReadIds(FieldReader& r, const Json& j, std::vector<UID>& ids);
// A fixed number of reals as an array of exactly that many numbers.
Json WriteReals(const PMReal* values, size_t n);
void ReadReals(FieldReader& r, const Json& j, PMReal* values, size_t n);
// Geometry: a point [x, y], a rectangle [left, top, right, bottom], a
// matrix [a, b, c, d, tx, ty].
Json WritePoint(const PMPoint& p);
void ReadPoint(FieldReader& r, const Json& j, PMPoint& p);
Json WriteRect(const PMRect& rect);
void ReadRect(FieldReader& r, const Json& j, PMRect& rect);
Json WriteMatrix(const PMMatrix& m);
void ReadMatrix(FieldReader& r, const Json& j, PMMatrix& m);

// Files that leave out defaults: while a DefaultsLeftOut scope lives, the
// writer leaves out every field whose value is that of a record made by
// the record type's default constructor, and the reader takes a field the
// object lacks from such a record. (Only for records that can be made and
// copied so; the others are written whole.) The defaults are thus part of
// the format: changing a record's default needs a new file version.
class DefaultsLeftOut {
public:
    explicit DefaultsLeftOut(bool on = true);
    ~DefaultsLeftOut();
    DefaultsLeftOut(const DefaultsLeftOut&) = delete;
    DefaultsLeftOut& operator=(const DefaultsLeftOut&) = delete;
    static bool IsOn();

private:
    bool fWas;
};

// Whether two values are the same to the bit: of one kind, numbers of one
// type and value (0 and -0 differ), arrays and objects alike element by
// element.
bool IsSameValue(const Json& a, const Json& b);

template <class Rec>
constexpr bool kMayLeaveOutDefaults = std::is_default_constructible_v<Rec>&& std::is_copy_constructible_v<Rec>;

template <class Rec>
Json WriteFields(const FieldTable<Rec>& table, const Rec& rec);

// The object a default-made record is written as (with defaults left out
// in the records it holds), kept per table.
template <class Rec>
const Json& DefaultFields(const FieldTable<Rec>& table) {
    static std::map<const FieldTable<Rec>*, Json> defaults;
    auto it = defaults.find(&table);
    if (it != defaults.end()) return it->second;
    Json object = Json::object();
    const Rec made{};
    for (const Field<Rec>& f : table) f.write(made, object);
    return defaults.emplace(&table, std::move(object)).first->second;
}

// The record as an object of its fields.
template <class Rec>
Json WriteFields(const FieldTable<Rec>& table, const Rec& rec) {
    Json object = Json::object();
    for (const Field<Rec>& f : table) f.write(rec, object);
    if constexpr (kMayLeaveOutDefaults<Rec>) {
        if (DefaultsLeftOut::IsOn()) {
            const Json& made = DefaultFields(table);
            for (auto it = made.begin(); it != made.end(); ++it) {
                auto found = object.find(it.key());
                if (found != object.end() && IsSameValue(*found, *it)) object.erase(found);
            }
        }
    }
    return object;
}

// Reads every field of the object into the record; a failure when the
// value is no object, or any field fails.
template <class Rec>
void ReadFields(FieldReader& r, const FieldTable<Rec>& table, const Json& object, Rec& rec) {
    if (!object.is_object()) {
        r.Fail();
        return;
    }
    if constexpr (kMayLeaveOutDefaults<Rec>) {
        if (DefaultsLeftOut::IsOn()) {
            const Json& made = DefaultFields(table);
            for (const Field<Rec>& f : table) {
                if (f.name) {
                    f.read(r, object.contains(f.name) ? object : made, rec);
                    continue;
                }
                Json merged = made;  // fields at this level (Inline)
                merged.update(object);
                f.read(r, merged, rec);
            }
            return;
        }
    }
    for (const Field<Rec>& f : table) f.read(r, object, rec);
}

// Reads the fields of the object's member `key` into the record.
template <class Rec>
void ReadMember(FieldReader& r, const FieldTable<Rec>& table, const Json& object, const char* key, Rec& rec) {
    FieldReader::Scope s(r, key);
    ReadFields(r, table, r.Here(object, key), rec);
}

// The fields the dump shows, under their dump keys.
template <class Rec>
Json DumpFields(const FieldTable<Rec>& table, const Rec& rec) {
    Json object = Json::object();
    for (const Field<Rec>& f : table)
        if (f.IsDumped(rec)) object[f.dumpName] = f.dumpValue(rec);
    return object;
}

// Records kept by UID: an object keyed by UID text.
template <class Rec>
Json WriteRecords(const FieldTable<Rec>& table, const std::map<uint32, Rec>& records) {
    Json object = Json::object();
    for (const auto& e : records) object[std::to_string(e.first)] = WriteFields(table, e.second);
    return object;
}

// Reads the records of the value (keyed by UID text) into the map; a record
// that is no object is left out (or refuses).
template <class Rec>
void ReadRecordsIn(FieldReader& r, const FieldTable<Rec>& table, const Json& value, std::map<uint32, Rec>& records) {
    r.RecordsIn(value, [&](uint32 uid, const Json& element) {
        if (!element.is_object()) {
            r.Fail();
            return;
        }
        Rec rec;
        ReadFields(r, table, element, rec);
        records[uid] = std::move(rec);
    });
}

// Reads the records of the object's member `key` (keyed by UID text) into
// the map; a record that is no object is left out (or refuses).
template <class Rec>
void ReadRecords(FieldReader& r, const FieldTable<Rec>& table, const Json& object, const char* key,
                 std::map<uint32, Rec>& records) {
    FieldReader::Scope s(r, key);
    ReadRecordsIn(r, table, r.Here(object, key), records);
}

// A list of records as an array of objects.
template <class Rec>
Json WriteList(const FieldTable<Rec>& table, const std::vector<Rec>& list) {
    Json a = Json::array();
    for (const Rec& e : list) a.push_back(WriteFields(table, e));
    return a;
}

// Appends each value of the array that reads well: read(reader, element,
// value) in the element's scope; a lenient reader leaves out the others.
template <class T, class F>
void ReadValues(FieldReader& r, const Json& array, std::vector<T>& list, F read) {
    if (!array.is_array()) {
        r.Fail();
        return;
    }
    for (size_t i = 0; i < array.size(); ++i) {
        FieldReader::Scope s(r, i);
        const size_t failures = r.CountFailures();
        T value{};
        read(r, array[i], value);
        if (r.CountFailures() == failures) list.push_back(std::move(value));
    }
}

// Appends each record of the array; an element that is no object is left
// out (or refuses), a record with a failing field is kept by a lenient
// reader (the field keeps its default).
template <class Rec>
void ReadList(FieldReader& r, const FieldTable<Rec>& table, const Json& array, std::vector<Rec>& list) {
    if (!array.is_array()) {
        r.Fail();
        return;
    }
    for (size_t i = 0; i < array.size(); ++i) {
        FieldReader::Scope s(r, i);
        if (!array[i].is_object()) {
            r.Fail();
            continue;
        }
        Rec e;
        ReadFields(r, table, array[i], e);
        list.push_back(std::move(e));
    }
}

// ---------------------------------------------------------------- kinds

// A field of any kind: the member's value written by `write`, read by
// read(reader, value, member) and dumped by `dump` (nullptr: as written).
template <class Rec, class T, class W, class R>
Field<Rec> Value(const char* name, T Rec::*member, W write, R read,
                 std::function<Json(const T&)> dump = std::function<Json(const T&)>()) {
    Field<Rec> f;
    f.name = name;
    f.write = [=](const Rec& rec, Json& object) { object[name] = write(rec.*member); };
    f.read = [=](FieldReader& r, const Json& object, Rec& rec) {
        FieldReader::Scope s(r, name);
        read(r, r.Here(object, name), rec.*member);
    };
    if (dump)
        f.dumpValue = [=](const Rec& rec) { return dump(rec.*member); };
    else
        f.dumpValue = [=](const Rec& rec) { return Json(write(rec.*member)); };
    if constexpr (HasEmpty<T>::value) f.isEmpty = [=](const Rec& rec) { return (rec.*member).empty(); };
    return f;
}

// A field that reads and writes the whole record: write(rec) gives the
// value, read(reader, value, rec) takes it.
template <class Rec, class W, class R>
Field<Rec> Custom(const char* name, W write, R read) {
    Field<Rec> f;
    f.name = name;
    f.write = [=](const Rec& rec, Json& object) { object[name] = write(rec); };
    f.read = [=](FieldReader& r, const Json& object, Rec& rec) {
        FieldReader::Scope s(r, name);
        read(r, r.Here(object, name), rec);
    };
    f.dumpValue = [=](const Rec& rec) { return Json(write(rec)); };
    return f;
}

template <class Rec>
Field<Rec> Real(const char* name, PMReal Rec::*member) {
    return Value(
        name, member, [](PMReal v) { return Json(v); },
        [](FieldReader& r, const Json& j, PMReal& v) { r.Take(j, &FieldReader::Real, v); },
        std::function<Json(const PMReal&)>([](const PMReal& v) { return Json(Rounded(v)); }));
}

template <class Rec>
Field<Rec> Int(const char* name, int32 Rec::*member) {
    return Value(
        name, member, [](int32 v) { return Json(v); },
        [](FieldReader& r, const Json& j, int32& v) { r.Take(j, &FieldReader::Int, v); });
}

// A 16-bit number, read as a 32-bit one and cut to 16 bits.
template <class Rec>
Field<Rec> Int16(const char* name, int16 Rec::*member) {
    return Value(
        name, member, [](int16 v) { return Json(v); },
        [](FieldReader& r, const Json& j, int16& v) { r.Take(j, &FieldReader::Int, v); });
}

template <class Rec>
Field<Rec> U32(const char* name, uint32 Rec::*member) {
    return Value(
        name, member, [](uint32 v) { return Json(v); },
        [](FieldReader& r, const Json& j, uint32& v) { r.Take(j, &FieldReader::U32, v); });
}

// A bool16 (or a bool: Flag) as a JSON boolean.
template <class Rec>
Field<Rec> Bool(const char* name, bool16 Rec::*member) {
    return Value(
        name, member, [](bool16 v) { return Json(v != 0); },
        [](FieldReader& r, const Json& j, bool16& v) { r.Take(j, &FieldReader::Bool, v); });
}

template <class Rec>
Field<Rec> Flag(const char* name, bool Rec::*member) {
    return Value(
        name, member, [](bool v) { return Json(v); },
        [](FieldReader& r, const Json& j, bool& v) { r.Take(j, &FieldReader::Bool, v); });
}

// A UID, ClassID or other ID as its number.
template <class Rec, class ID>
Field<Rec> Id(const char* name, ID Rec::*member) {
    return Value(
        name, member, [](const ID& v) { return Json(v.Get()); },
        [](FieldReader& r, const Json& j, ID& v) {
            uint32 n = v.Get();
            r.Take(j, &FieldReader::U32, n);
            v = ID(n);
        });
}

// A std::string as it is (UTF-8).
template <class Rec>
Field<Rec> Text(const char* name, std::string Rec::*member) {
    return Value(
        name, member, [](const std::string& v) { return Json(v); },
        [](FieldReader& r, const Json& j, std::string& v) { r.Take(j, &FieldReader::Text, v); });
}

template <class Rec>
Field<Rec> Str(const char* name, PMString Rec::*member) {
    return Value(
        name, member, [](const PMString& v) { return Json(v.GetUTF8String()); },
        [](FieldReader& r, const Json& j, PMString& v) { r.Take(j, &FieldReader::Str, v); });
}

// A list of UIDs as an array of numbers.
template <class Rec>
Field<Rec> Ids(const char* name, std::vector<UID> Rec::*member) {
    return Value(name, member, &WriteIds, &ReadIds);
}

// A fixed number of reals (insets, margins, a crop) as an array of exactly
// that many numbers.
template <class Rec, size_t N>
Field<Rec> Reals(const char* name, PMReal (Rec::*member)[N]) {
    Field<Rec> f;
    f.name = name;
    f.write = [=](const Rec& rec, Json& object) { object[name] = WriteReals(rec.*member, N); };
    f.read = [=](FieldReader& r, const Json& object, Rec& rec) {
        FieldReader::Scope s(r, name);
        PMReal values[N] = {};
        const size_t failures = r.CountFailures();
        ReadReals(r, r.Here(object, name), values, N);
        if (r.CountFailures() == failures) std::copy(values, values + N, rec.*member);
    };
    f.dumpValue = [=](const Rec& rec) {
        Json a = Json::array();
        for (size_t i = 0; i < N; ++i) a.push_back(Rounded((rec.*member)[i]));
        return a;
    };
    return f;
}

// Any number of reals (the dump rounds them).
template <class Rec>
Field<Rec> RealList(const char* name, std::vector<PMReal> Rec::*member) {
    return Value(
        name, member, [](const std::vector<PMReal>& v) { return Json(v); },
        [](FieldReader& r, const Json& j, std::vector<PMReal>& v) {
            ReadValues(r, j, v, [](FieldReader& rr, const Json& e, PMReal& x) { x = rr.Real(e); });
        },
        std::function<Json(const std::vector<PMReal>&)>([](const std::vector<PMReal>& v) {
            Json a = Json::array();
            for (PMReal e : v) a.push_back(Rounded(e));
            return a;
        }));
}

// Any number of whole numbers in 32 bits.
template <class Rec>
Field<Rec> IntList(const char* name, std::vector<int32> Rec::*member) {
    return Value(
        name, member, [](const std::vector<int32>& v) { return Json(v); },
        [](FieldReader& r, const Json& j, std::vector<int32>& v) {
            ReadValues(r, j, v, [](FieldReader& rr, const Json& e, int32& x) { x = rr.Int(e); });
        });
}

template <class Rec>
Field<Rec> Point(const char* name, PMPoint Rec::*member) {
    return Value(name, member, &WritePoint, &ReadPoint);
}
template <class Rec>
Field<Rec> Rect(const char* name, PMRect Rec::*member) {
    return Value(name, member, &WriteRect, &ReadRect);
}
template <class Rec>
Field<Rec> Matrix(const char* name, PMMatrix Rec::*member) {
    return Value(name, member, &WriteMatrix, &ReadMatrix);
}

// An enumeration as its number, refused outside [lowest, highest].
template <class Rec, class E>
Field<Rec> Enum(const char* name, E Rec::*member, int32 lowest, int32 highest) {
    return Value(
        name, member, [](E v) { return Json(static_cast<int>(v)); },
        [=](FieldReader& r, const Json& j, E& v) {
            int32 n = lowest - 1;
            r.Take(j, &FieldReader::Int, n);
            if (n < lowest || n > highest)
                r.Fail();
            else
                v = static_cast<E>(n);
        });
}

// A record held by the member, as an object of its own fields.
template <class Rec, class Sub>
Field<Rec> Record(const char* name, Sub Rec::*member, const FieldTable<Sub>& table) {
    const FieldTable<Sub>* t = &table;
    return Value(
        name, member, [t](const Sub& v) { return WriteFields(*t, v); },
        [t](FieldReader& r, const Json& j, Sub& v) { ReadFields(r, *t, j, v); },
        std::function<Json(const Sub&)>([t](const Sub& v) { return DumpFields(*t, v); }));
}

// More fields of the same record under one key (an object of its own).
template <class Rec>
Field<Rec> Group(const char* name, const FieldTable<Rec>& table) {
    const FieldTable<Rec>* t = &table;
    return Custom<Rec>(
        name, [t](const Rec& rec) { return WriteFields(*t, rec); },
        [t](FieldReader& r, const Json& j, Rec& rec) { ReadFields(r, *t, j, rec); });
}

// The fields of a record the member holds, at this level (no key of their own).
template <class Rec, class Sub>
Field<Rec> Inline(Sub Rec::*member, const FieldTable<Sub>& table) {
    const FieldTable<Sub>* t = &table;
    Field<Rec> f;
    f.write = [=](const Rec& rec, Json& object) {
        for (const Field<Sub>& sub : *t) sub.write(rec.*member, object);
    };
    f.read = [=](FieldReader& r, const Json& object, Rec& rec) {
        for (const Field<Sub>& sub : *t) sub.read(r, object, rec.*member);
    };
    f.dumpValue = [](const Rec&) { return Json(); };
    return f;
}

// Records kept by UID (an object keyed by UID text).
template <class Rec, class Sub>
Field<Rec> Records(const char* name, std::map<uint32, Sub> Rec::*member, const FieldTable<Sub>& table) {
    const FieldTable<Sub>* t = &table;
    return Value(
        name, member, [t](const std::map<uint32, Sub>& v) { return WriteRecords(*t, v); },
        [t](FieldReader& r, const Json& j, std::map<uint32, Sub>& v) { ReadRecordsIn(r, *t, j, v); },
        std::function<Json(const std::map<uint32, Sub>&)>([t](const std::map<uint32, Sub>& v) {
            Json object = Json::object();
            for (const auto& e : v) object[std::to_string(e.first)] = DumpFields(*t, e.second);
            return object;
        }));
}

// A list of records as an array of objects.
template <class Rec, class Sub>
Field<Rec> List(const char* name, std::vector<Sub> Rec::*member, const FieldTable<Sub>& table) {
    const FieldTable<Sub>* t = &table;
    return Value(
        name, member, [t](const std::vector<Sub>& v) { return WriteList(*t, v); },
        [t](FieldReader& r, const Json& j, std::vector<Sub>& v) { ReadList(r, *t, j, v); },
        std::function<Json(const std::vector<Sub>&)>([t](const std::vector<Sub>& v) {
            Json a = Json::array();
            for (const Sub& e : v) a.push_back(DumpFields(*t, e));
            return a;
        }));
}

// A fixed number of records as an array of exactly that many objects.
template <class Rec, class Sub, size_t N>
Field<Rec> Array(const char* name, Sub (Rec::*member)[N], const FieldTable<Sub>& table) {
    const FieldTable<Sub>* t = &table;
    Field<Rec> f;
    f.name = name;
    f.write = [=](const Rec& rec, Json& object) {
        Json a = Json::array();
        for (const Sub& e : rec.*member) a.push_back(WriteFields(*t, e));
        object[name] = std::move(a);
    };
    f.read = [=](FieldReader& r, const Json& object, Rec& rec) {
        FieldReader::Scope s(r, name);
        const Json& j = r.Here(object, name);
        if (!j.is_array() || j.size() != N) {
            r.Fail();
            return;
        }
        for (size_t i = 0; i < N; ++i) {
            FieldReader::Scope e(r, i);
            ReadFields(r, *t, j[i], (rec.*member)[i]);
        }
    };
    f.dumpValue = [=](const Rec& rec) {
        Json a = Json::array();
        for (const Sub& e : rec.*member) a.push_back(DumpFields(*t, e));
        return a;
    };
    return f;
}

}  // namespace hostfile
