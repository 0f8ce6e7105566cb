// One table per saved record: each field's key in the file, the member that
// holds it, and its kind. The writer, the reader with its checks and the
// dump walk the same table, so a field is declared once. The writer gives
// the record to a JSON sink as it goes (FileJSON.h), its fields in key
// order; the reader reads a parsed text's values (JSONValue) and keeps the
// key path of the first value that fails its check; the dump makes JSON
// values (nlohmann). Internal to the host (host_core_internal);
// docs/host.md, "Add a saved record", shows how a module uses it.
#pragma once
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "FileJSON.h"
#include "HostTypes.h"
#include "PMGeometry.h"
#include "PMString.h"
#include "ThreadKept.h"
#include "UIDRef.h"

namespace hostfile {

// The dumps' values.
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
        Scope(FieldReader& reader, std::string_view key);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        FieldReader& fReader;
    };

    // The member of the object; null (and a failure at the member's path)
    // when the value is no object or has no such member.
    JSONValue Get(JSONValue object, const char* key);
    // The same, at the current path (the caller's scope names the member).
    JSONValue Here(JSONValue object, const char* key);

    // The value, checked for its kind; a failure gives 0, false or "".
    PMReal Real(JSONValue value);  // a finite number
    int32 Int(JSONValue value);    // a whole number in 32 bits
    uint32 U32(JSONValue value);   // a whole number from 0 to 2^32 - 1
    bool16 Bool(JSONValue value);
    PMString Str(JSONValue value);  // UTF-8 text
    std::string Text(JSONValue value);
    // Stores the value read by `read` (Real, Int, ...) in `target` when it
    // passes its check; a value that fails leaves the target as it was.
    template <class T, class U>
    void Take(JSONValue value, T (FieldReader::*read)(JSONValue), U& target) {
        const size_t failures = fFailures;
        T v = (this->*read)(value);
        if (fFailures == failures) target = static_cast<U>(v);
    }
    // The member `key` of the object, checked (the path names the member).
    PMReal Real(JSONValue object, const char* key);
    int32 Int(JSONValue object, const char* key);
    uint32 U32(JSONValue object, const char* key);
    bool16 Bool(JSONValue object, const char* key);
    PMString Str(JSONValue object, const char* key);

    // Each element of the member array `key` (failure when it is no array),
    // read by fn(index, element) in the element's scope.
    template <class F>
    void Elements(JSONValue object, const char* key, F fn) {
        Scope s(*this, key);
        const JSONValue list = Here(object, key);
        if (!list.IsArray()) {
            Fail();
            return;
        }
        for (size_t i = 0; i < list.GetSize() && fOK; ++i) {
            Scope e(*this, i);
            fn(i, list.GetElement(i));
        }
    }
    // Each record of the member object `key`, keyed by UID text (a decimal
    // from 1 to 2^32 - 1), read by fn(uid, value) in the record's scope.
    template <class F>
    void Records(JSONValue object, const char* key, F fn) {
        Scope s(*this, key);
        RecordsIn(Here(object, key), fn);
    }
    // The same for the records of the value read at the current path.
    template <class F>
    void RecordsIn(JSONValue records, F fn) {
        if (!records.IsObject()) {
            Fail();
            return;
        }
        for (size_t i = 0; i < records.GetSize() && fOK; ++i) {
            const std::string_view key = records.GetKeyAt(i);
            Scope e(*this, key);
            const uint32 uid = RecordKey(key);
            if (uid == 0) {
                Fail();
                continue;
            }
            fn(uid, records.GetValueAt(i));
        }
    }
    // The UID of a record key; 0 for a key that is none.
    static uint32 RecordKey(std::string_view key);

private:
    template <class T>
    T ReadAt(JSONValue object, const char* key, T (FieldReader::*read)(JSONValue)) {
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
    size_t fDepth = 0;  // steps of fPath in use (the rest keep their room)
};

// Makes a JSON value (nlohmann) of what a writer gives: for the dumps.
class JsonMaker : public JSONSink {
public:
    void Null() override { Put(Json(nullptr)); }
    void Bool(bool value) override { Put(Json(value)); }
    void Int(int64_t value) override { Put(Json(value)); }
    void Uint(uint64_t value) override { Put(Json(value)); }
    void Real(double value) override { Put(Json(value)); }
    void String(std::string_view utf8) override { Put(Json(std::string(utf8))); }
    void BeginArray() override;
    void EndArray() override;
    void BeginObject(bool patchKeys = false) override;
    void Key(std::string_view key) override { fKey.assign(key); }
    void EndObject() override;
    Json Take() { return std::move(fValue); }

private:
    Json* Put(Json value);
    Json fValue;
    std::vector<Json*> fOpen;
    std::string fKey;
};

// The JSON value (nlohmann) of what write(sink) gives.
template <class F>
Json JsonOf(F write) {
    JsonMaker maker;
    write(static_cast<JSONSink&>(maker));
    return maker.Take();
}

// The JSON text of what write(sink) gives.
template <class F>
std::string TextOf(F write) {
    std::string text;
    JSONWriter writer(&text);
    write(static_cast<JSONSink&>(writer));
    return text;
}

// Whether two strings are written as the same UTF-8 text.
bool IsSameUTF8(const PMString& a, const PMString& b);
// Whether two reals are the same to the bit (0 and -0 differ).
inline bool IsSameReal(PMReal a, PMReal b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// One field of a record of type Rec: its key, how it is written, whether
// two records write it alike, how it is read (with its checks, in the
// field's scope) and, when the dump shows it, its key and value there.
// Make fields with the functions below.
template <class Rec>
struct Field {
    const char* name = nullptr;  // nullptr: several keys (Inline)
    // Writes the member's value (its key is written before).
    std::function<void(const Rec&, JSONSink&)> write;
    // Whether both records write the same value.
    std::function<bool(const Rec&, const Rec&)> same;
    // Copies the member's value from one record into another; empty where
    // the field does not know its member.
    std::function<void(const Rec& from, Rec& to)> copy;
    std::function<void(FieldReader&, JSONValue object, Rec&)> read;
    std::function<Json(const Rec&)> dumpValue;  // lengths rounded as the dump has them
    const char* dumpName = nullptr;             // nullptr: not in the dump
    // Whether the member holds nothing (a field of a member with empty());
    // an optional field is written and dumped only when it holds something.
    std::function<bool(const Rec&)> isEmpty;
    bool optional = false;
    std::vector<Field> inlined;  // Inline: the fields it puts at this level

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
        const auto readHere = read;
        f.read = [=](FieldReader& r, JSONValue object, Rec& rec) {
            if (object.IsObject() && object.HasMember(key)) readHere(r, object, rec);
        };
        return f;
    }
    // Whether the record's dump shows the field.
    bool IsDumped(const Rec& rec) const { return dumpName && !(optional && isEmpty && isEmpty(rec)); }
    // Whether the record writes the field at all (an optional field that holds nothing does not).
    bool IsWritten(const Rec& rec) const { return !(optional && isEmpty && isEmpty(rec)); }
};

// Whether a value has empty() (lists, maps, texts): the fields that may be
// optional.
template <class T, class = void>
struct HasEmpty : std::false_type {};
template <class T>
struct HasEmpty<T, std::void_t<decltype(std::declval<const T&>().empty())>> : std::true_type {};

// The fields of a record in the order declared (the reader and the dump
// walk them so), and as written: the fields of Inline members among them,
// in key order.
template <class Rec>
class FieldTable {
public:
    FieldTable(std::initializer_list<Field<Rec>> fields) : fFields(fields) {
        for (const Field<Rec>& f : fFields) {
            if (f.name)
                fWritten.push_back(f);
            else
                fWritten.insert(fWritten.end(), f.inlined.begin(), f.inlined.end());
        }
        std::stable_sort(fWritten.begin(), fWritten.end(),
                         [](const Field<Rec>& a, const Field<Rec>& b) { return std::strcmp(a.name, b.name) < 0; });
    }
    typename std::vector<Field<Rec>>::const_iterator begin() const { return fFields.begin(); }
    typename std::vector<Field<Rec>>::const_iterator end() const { return fFields.end(); }
    size_t size() const { return fFields.size(); }
    const std::vector<Field<Rec>>& Written() const { return fWritten; }

private:
    std::vector<Field<Rec>> fFields;
    std::vector<Field<Rec>> fWritten;
};

// A length or other real number as the dumps show it: rounded to three
// decimals, and 0 for -0 and anything not finite.
double Rounded(PMReal value);

// A list of UIDs as an array of numbers (a lenient reader leaves out what
// is none).
void WriteIds(const std::vector<UID>& ids, JSONSink& out);
void ReadIds(FieldReader& r, JSONValue j, std::vector<UID>& ids);
// A fixed number of reals as an array of exactly that many numbers.
void WriteReals(const PMReal* values, size_t n, JSONSink& out);
void ReadReals(FieldReader& r, JSONValue j, PMReal* values, size_t n);
// Geometry: a point [x, y], a rectangle [left, top, right, bottom], a
// matrix [a, b, c, d, tx, ty].
void WritePoint(const PMPoint& p, JSONSink& out);
void ReadPoint(FieldReader& r, JSONValue j, PMPoint& p);
void WriteRect(const PMRect& rect, JSONSink& out);
void ReadRect(FieldReader& r, JSONValue j, PMRect& rect);
void WriteMatrix(const PMMatrix& m, JSONSink& out);
void ReadMatrix(FieldReader& r, JSONValue j, PMMatrix& m);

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

template <class Rec>
inline constexpr bool kMayLeaveOutDefaults = std::is_default_constructible_v<Rec>&& std::is_copy_constructible_v<Rec>;

// A record as its default constructor makes it.
template <class Rec>
const Rec& DefaultRecord() {
    static const Rec made{};
    return made;
}

// The object a default-made record is written as (with defaults left out
// in the records it holds).
template <class Rec>
std::unique_ptr<JSONText> MakeDefaultFields(const FieldTable<Rec>& table) {
    const DefaultsLeftOut leftOut;
    std::string json;
    JSONWriter out(&json);
    const Rec& rec = DefaultRecord<Rec>();
    out.BeginObject();
    for (const Field<Rec>& f : table.Written()) {
        if (!f.IsWritten(rec)) continue;
        out.Key(f.name);
        f.write(rec, out);
    }
    out.EndObject();
    auto text = std::make_unique<JSONText>();
    text->Parse(std::move(json));
    return text;
}

// The same, kept per table: by each thread, and once the thread's have gone
// (while it ends) to the end of the process.
template <class Rec>
JSONValue DefaultFields(const FieldTable<Rec>& table) {
    using Made = std::map<const FieldTable<Rec>*, std::unique_ptr<JSONText>>;
    if (Made* made = ThreadKept<Made>::Get()) {
        std::unique_ptr<JSONText>& text = (*made)[&table];
        if (!text) text = MakeDefaultFields(table);
        return text->GetRoot();
    }
    static std::mutex lock;
    static Made* late = new Made();
    const std::lock_guard<std::mutex> hold(lock);
    std::unique_ptr<JSONText>& text = (*late)[&table];
    if (!text) text = MakeDefaultFields(table);
    return text->GetRoot();
}

// The record as an object of its fields, in key order.
template <class Rec>
void WriteFields(const FieldTable<Rec>& table, const Rec& rec, JSONSink& out) {
    const Rec* made = nullptr;
    if constexpr (kMayLeaveOutDefaults<Rec>) {
        if (DefaultsLeftOut::IsOn()) made = &DefaultRecord<Rec>();
    }
    out.BeginObject();
    for (const Field<Rec>& f : table.Written()) {
        if (!f.IsWritten(rec) || (made && f.same(rec, *made))) continue;
        out.Key(f.name);
        f.write(rec, out);
    }
    out.EndObject();
}

// A member written beside a record's fields: its key and its writer.
struct MoreMember {
    const char* key;
    std::function<void(JSONSink&)> write;
};

// The record's fields and more members, all in key order (a member's key
// is no field's).
template <class Rec>
void WriteFieldsWith(const FieldTable<Rec>& table, const Rec& rec, JSONSink& out, std::vector<MoreMember> more) {
    const Rec* made = nullptr;
    if constexpr (kMayLeaveOutDefaults<Rec>) {
        if (DefaultsLeftOut::IsOn()) made = &DefaultRecord<Rec>();
    }
    std::sort(more.begin(), more.end(),
              [](const MoreMember& a, const MoreMember& b) { return std::strcmp(a.key, b.key) < 0; });
    auto extra = more.begin();
    out.BeginObject();
    for (const Field<Rec>& f : table.Written()) {
        for (; extra != more.end() && std::strcmp(extra->key, f.name) < 0; ++extra) {
            out.Key(extra->key);
            extra->write(out);
        }
        if (!f.IsWritten(rec) || (made && f.same(rec, *made))) continue;
        out.Key(f.name);
        f.write(rec, out);
    }
    for (; extra != more.end(); ++extra) {
        out.Key(extra->key);
        extra->write(out);
    }
    out.EndObject();
}

// The text of the record's object.
template <class Rec>
std::string WriteFieldsText(const FieldTable<Rec>& table, const Rec& rec) {
    return TextOf([&](JSONSink& out) { WriteFields(table, rec, out); });
}

// Whether both records are written alike, field by field.
template <class Rec>
bool IsSameFields(const FieldTable<Rec>& table, const Rec& a, const Rec& b) {
    for (const Field<Rec>& f : table.Written())
        if (f.IsWritten(a) != f.IsWritten(b) || (f.IsWritten(a) && !f.same(a, b))) return false;
    return true;
}

// Reads the field from the object, or (defaults left out) from `made`
// when the object lacks it.
template <class Rec>
void ReadField(FieldReader& r, const Field<Rec>& f, JSONValue object, JSONValue made, Rec& rec) {
    if (f.name) {
        f.read(r, !made.Exists() || object.HasMember(f.name) ? object : made, rec);
        return;
    }
    for (const Field<Rec>& inner : f.inlined) ReadField(r, inner, object, made, rec);
}

// Reads every field of the object into the record; a failure when the
// value is no object, or any field fails.
template <class Rec>
void ReadFields(FieldReader& r, const FieldTable<Rec>& table, JSONValue object, Rec& rec) {
    if (!object.IsObject()) {
        r.Fail();
        return;
    }
    JSONValue made;
    if constexpr (kMayLeaveOutDefaults<Rec>) {
        if (DefaultsLeftOut::IsOn()) made = DefaultFields(table);
    }
    for (const Field<Rec>& f : table) ReadField(r, f, object, made, rec);
}

// Reads the fields of the object's member `key` into the record.
template <class Rec>
void ReadMember(FieldReader& r, const FieldTable<Rec>& table, JSONValue object, const char* key, Rec& rec) {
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

// Records kept by UID (a map or a table of UID and record in UID order) in
// the order of their keys' texts ("10" before "9").
template <class Records, class Rec = typename std::decay<decltype(std::declval<Records>().begin()->second)>::type>
std::vector<std::pair<std::string, const Rec*>> RecordsInKeyOrder(const Records& records) {
    std::vector<std::pair<std::string, const Rec*>> keyed;
    keyed.reserve(records.size());
    for (const auto& e : records) keyed.emplace_back(std::to_string(e.first), &e.second);
    if (!std::is_sorted(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; }))
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return keyed;
}

// The number of decimal digits of n.
inline int DigitsOfKey(uint64_t n) {
    int count = 1;
    for (; n >= 10; n /= 10) ++count;
    return count;
}

// Whether the decimal text of a comes before that of b in byte order,
// without making either text: the shorter scaled to the other's length
// compares as its digits do, and a prefix comes first.
inline bool IsKeyTextBefore(uint64_t a, uint64_t b) {
    int da = DigitsOfKey(a), db = DigitsOfKey(b);
    if (da == db) return a < b;
    // UIDs are 32 bits: scaled to 10 digits they stay within 64 bits
    uint64_t x = a, y = b;
    for (; da < db; ++da) x *= 10;
    for (; db < da; ++db) y *= 10;
    if (x != y) return x < y;
    return DigitsOfKey(a) < DigitsOfKey(b);
}

// The place of a 32-bit UID's text in that order as one number, to be
// compared as numbers are: its digits scaled to ten places, then (a prefix
// first) its digit count.
inline uint64_t KeyTextPlaceOf(uint32_t uid) {
    static constexpr uint64_t kScale[] = {0, 1000000000, 100000000, 10000000, 1000000, 100000, 10000, 1000, 100, 10, 1};
    const int digits = DigitsOfKey(uid);
    return uid * kScale[digits] * 16 + static_cast<uint64_t>(digits);
}

// The UID's text, made in `buffer`.
inline std::string_view KeyTextOf(uint64_t uid, char (&buffer)[24]) {
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, uid);
    return std::string_view(buffer, static_cast<size_t>(r.ptr - buffer));
}

// Walks records kept by UID (a map or a table of UID and record in UID
// order) in the order of their keys' texts, as each(key text, record):
// records in that order already as they are, a few more through an index
// on the stack, many through RecordsInKeyOrder.
template <class Records, class Each,
          class Rec = typename std::decay<decltype(std::declval<Records>().begin()->second)>::type>
void ForRecordsInKeyOrder(const Records& records, Each each) {
    constexpr size_t kIndexedOnStack = 64;
    std::pair<uint64_t, const Rec*> index[kIndexedOnStack];
    size_t count = 0;
    bool ordered = true;
    for (const auto& e : records) {
        if (count == kIndexedOnStack) {
            for (const auto& k : RecordsInKeyOrder(records)) each(std::string_view(k.first), *k.second);
            return;
        }
        ordered = ordered && (count == 0 || IsKeyTextBefore(index[count - 1].first, e.first));
        index[count++] = {e.first, &e.second};
    }
    if (!ordered)
        std::sort(index, index + count, [](const auto& a, const auto& b) { return IsKeyTextBefore(a.first, b.first); });
    char key[24];
    for (size_t i = 0; i < count; ++i) each(KeyTextOf(index[i].first, key), *index[i].second);
}

// Records kept by UID (a map or a table of UID and record in UID order):
// an object keyed by UID text.
template <class Rec, class Records>
void WriteRecords(const FieldTable<Rec>& table, const Records& records, JSONSink& out) {
    out.BeginObject();
    ForRecordsInKeyOrder(records, [&](std::string_view key, const Rec& rec) {
        out.Key(key);
        WriteFields(table, rec, out);
    });
    out.EndObject();
}

// Reads the records of the value (keyed by UID text) into the map; a record
// that is no object is left out (or refuses).
template <class Rec>
void ReadRecordsIn(FieldReader& r, const FieldTable<Rec>& table, JSONValue value, std::map<uint32, Rec>& records) {
    r.RecordsIn(value, [&](uint32 uid, JSONValue element) {
        if (!element.IsObject()) {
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
void ReadRecords(FieldReader& r, const FieldTable<Rec>& table, JSONValue object, const char* key,
                 std::map<uint32, Rec>& records) {
    FieldReader::Scope s(r, key);
    ReadRecordsIn(r, table, r.Here(object, key), records);
}

// A list of records as an array of objects.
template <class Rec>
void WriteList(const FieldTable<Rec>& table, const std::vector<Rec>& list, JSONSink& out) {
    out.BeginArray();
    for (const Rec& e : list) WriteFields(table, e, out);
    out.EndArray();
}

// Appends each value of the array that reads well: read(reader, element,
// value) in the element's scope; a lenient reader leaves out the others.
template <class T, class F>
void ReadValues(FieldReader& r, JSONValue array, std::vector<T>& list, F read) {
    if (!array.IsArray()) {
        r.Fail();
        return;
    }
    list.reserve(list.size() + array.GetSize());
    for (size_t i = 0; i < array.GetSize(); ++i) {
        FieldReader::Scope s(r, i);
        const size_t failures = r.CountFailures();
        T value{};
        read(r, array.GetElement(i), value);
        if (r.CountFailures() == failures) list.push_back(std::move(value));
    }
}

// Appends each record of the array; an element that is no object is left
// out (or refuses), a record with a failing field is kept by a lenient
// reader (the field keeps its default).
template <class Rec>
void ReadList(FieldReader& r, const FieldTable<Rec>& table, JSONValue array, std::vector<Rec>& list) {
    if (!array.IsArray()) {
        r.Fail();
        return;
    }
    for (size_t i = 0; i < array.GetSize(); ++i) {
        FieldReader::Scope s(r, i);
        const JSONValue element = array.GetElement(i);
        if (!element.IsObject()) {
            r.Fail();
            continue;
        }
        Rec e;
        ReadFields(r, table, element, e);
        list.push_back(std::move(e));
    }
}

// ---------------------------------------------------------------- kinds

// A field of any kind: the member's value written by write(value, sink),
// read by read(reader, value, member), dumped by `dump` (nullptr: as
// written) and compared by `same` (nullptr: by the text written).
template <class Rec, class T, class W, class R>
Field<Rec> Value(const char* name, T Rec::*member, W write, R read,
                 std::function<Json(const T&)> dump = std::function<Json(const T&)>(),
                 std::function<bool(const T&, const T&)> same = std::function<bool(const T&, const T&)>()) {
    Field<Rec> f;
    f.name = name;
    f.write = [=](const Rec& rec, JSONSink& out) { write(rec.*member, out); };
    if constexpr (std::is_copy_assignable_v<T>) f.copy = [=](const Rec& from, Rec& to) { to.*member = from.*member; };
    if (same)
        f.same = [=](const Rec& a, const Rec& b) { return same(a.*member, b.*member); };
    else
        f.same = [=](const Rec& a, const Rec& b) {
            return TextOf([&](JSONSink& out) { write(a.*member, out); }) ==
                   TextOf([&](JSONSink& out) { write(b.*member, out); });
        };
    f.read = [=](FieldReader& r, JSONValue object, Rec& rec) {
        FieldReader::Scope s(r, name);
        read(r, r.Here(object, name), rec.*member);
    };
    if (dump)
        f.dumpValue = [=](const Rec& rec) { return dump(rec.*member); };
    else
        f.dumpValue = [=](const Rec& rec) { return JsonOf([&](JSONSink& out) { write(rec.*member, out); }); };
    if constexpr (HasEmpty<T>::value) f.isEmpty = [=](const Rec& rec) { return (rec.*member).empty(); };
    return f;
}

// A field that reads and writes the whole record: write(rec, sink) gives
// the value, read(reader, value, rec) takes it.
template <class Rec, class W, class R>
Field<Rec> Custom(const char* name, W write, R read) {
    Field<Rec> f;
    f.name = name;
    f.write = write;
    f.same = [=](const Rec& a, const Rec& b) {
        return TextOf([&](JSONSink& out) { write(a, out); }) == TextOf([&](JSONSink& out) { write(b, out); });
    };
    f.read = [=](FieldReader& r, JSONValue object, Rec& rec) {
        FieldReader::Scope s(r, name);
        read(r, r.Here(object, name), rec);
    };
    f.dumpValue = [=](const Rec& rec) { return JsonOf([&](JSONSink& out) { write(rec, out); }); };
    return f;
}

// A field whose value is written as one scalar of the member: `same`
// compares members.
template <class Rec, class T, class W, class R, class S>
Field<Rec> Scalar(const char* name, T Rec::*member, W write, R read, S same,
                  std::function<Json(const T&)> dump = std::function<Json(const T&)>()) {
    return Value(name, member, write, read, dump, std::function<bool(const T&, const T&)>(same));
}

template <class Rec>
Field<Rec> Real(const char* name, PMReal Rec::*member) {
    return Scalar(
        name, member, [](PMReal v, JSONSink& out) { out.Real(v); },
        [](FieldReader& r, JSONValue j, PMReal& v) { r.Take(j, &FieldReader::Real, v); }, &IsSameReal,
        std::function<Json(const PMReal&)>([](const PMReal& v) { return Json(Rounded(v)); }));
}

template <class Rec>
Field<Rec> Int(const char* name, int32 Rec::*member) {
    return Scalar(
        name, member, [](int32 v, JSONSink& out) { out.Int(v); },
        [](FieldReader& r, JSONValue j, int32& v) { r.Take(j, &FieldReader::Int, v); },
        [](const int32& a, const int32& b) { return a == b; });
}

// A 16-bit number, read as a 32-bit one and cut to 16 bits.
template <class Rec>
Field<Rec> Int16(const char* name, int16 Rec::*member) {
    return Scalar(
        name, member, [](int16 v, JSONSink& out) { out.Int(v); },
        [](FieldReader& r, JSONValue j, int16& v) { r.Take(j, &FieldReader::Int, v); },
        [](const int16& a, const int16& b) { return a == b; });
}

template <class Rec>
Field<Rec> U32(const char* name, uint32 Rec::*member) {
    return Scalar(
        name, member, [](uint32 v, JSONSink& out) { out.Uint(v); },
        [](FieldReader& r, JSONValue j, uint32& v) { r.Take(j, &FieldReader::U32, v); },
        [](const uint32& a, const uint32& b) { return a == b; });
}

// A bool16 (or a bool: Flag) as a JSON boolean.
template <class Rec>
Field<Rec> Bool(const char* name, bool16 Rec::*member) {
    return Scalar(
        name, member, [](bool16 v, JSONSink& out) { out.Bool(v != 0); },
        [](FieldReader& r, JSONValue j, bool16& v) { r.Take(j, &FieldReader::Bool, v); },
        [](const bool16& a, const bool16& b) { return (a != 0) == (b != 0); },
        std::function<Json(const bool16&)>([](const bool16& v) { return Json(v != 0); }));
}

template <class Rec>
Field<Rec> Flag(const char* name, bool Rec::*member) {
    return Scalar(
        name, member, [](bool v, JSONSink& out) { out.Bool(v); },
        [](FieldReader& r, JSONValue j, bool& v) { r.Take(j, &FieldReader::Bool, v); },
        [](const bool& a, const bool& b) { return a == b; });
}

// A UID, ClassID or other ID as its number.
template <class Rec, class ID>
Field<Rec> Id(const char* name, ID Rec::*member) {
    return Scalar(
        name, member, [](const ID& v, JSONSink& out) { out.Uint(v.Get()); },
        [](FieldReader& r, JSONValue j, ID& v) {
            uint32 n = v.Get();
            r.Take(j, &FieldReader::U32, n);
            v = ID(n);
        },
        [](const ID& a, const ID& b) { return a.Get() == b.Get(); });
}

// A std::string as it is (UTF-8).
template <class Rec>
Field<Rec> Text(const char* name, std::string Rec::*member) {
    return Value(
        name, member, [](const std::string& v, JSONSink& out) { out.String(v); },
        [](FieldReader& r, JSONValue j, std::string& v) { r.Take(j, &FieldReader::Text, v); });
}

template <class Rec>
Field<Rec> Str(const char* name, PMString Rec::*member) {
    return Scalar(
        name, member, [](const PMString& v, JSONSink& out) { WriteStringUTF16(out, v.GrabUTF16Buffer()); },
        [](FieldReader& r, JSONValue j, PMString& v) { r.Take(j, &FieldReader::Str, v); }, &IsSameUTF8);
}

// A list of UIDs as an array of numbers.
template <class Rec>
Field<Rec> Ids(const char* name, std::vector<UID> Rec::*member) {
    return Scalar(name, member, &WriteIds, &ReadIds,
                  [](const std::vector<UID>& a, const std::vector<UID>& b) { return a == b; });
}

// A fixed number of reals (insets, margins, a crop) as an array of exactly
// that many numbers.
template <class Rec, size_t N>
Field<Rec> Reals(const char* name, PMReal (Rec::*member)[N]) {
    Field<Rec> f;
    f.name = name;
    f.write = [=](const Rec& rec, JSONSink& out) { WriteReals(rec.*member, N, out); };
    f.same = [=](const Rec& a, const Rec& b) {
        for (size_t i = 0; i < N; ++i)
            if (!IsSameReal((a.*member)[i], (b.*member)[i])) return false;
        return true;
    };
    f.read = [=](FieldReader& r, JSONValue object, Rec& rec) {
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
    return Scalar(
        name, member,
        [](const std::vector<PMReal>& v, JSONSink& out) {
            out.BeginArray();
            for (PMReal e : v) out.Real(e);
            out.EndArray();
        },
        [](FieldReader& r, JSONValue j, std::vector<PMReal>& v) {
            ReadValues(r, j, v, [](FieldReader& rr, JSONValue e, PMReal& x) { x = rr.Real(e); });
        },
        [](const std::vector<PMReal>& a, const std::vector<PMReal>& b) {
            return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), &IsSameReal);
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
    return Scalar(
        name, member,
        [](const std::vector<int32>& v, JSONSink& out) {
            out.BeginArray();
            for (int32 e : v) out.Int(e);
            out.EndArray();
        },
        [](FieldReader& r, JSONValue j, std::vector<int32>& v) {
            ReadValues(r, j, v, [](FieldReader& rr, JSONValue e, int32& x) { x = rr.Int(e); });
        },
        [](const std::vector<int32>& a, const std::vector<int32>& b) { return a == b; });
}

template <class Rec>
Field<Rec> Point(const char* name, PMPoint Rec::*member) {
    return Scalar(name, member, &WritePoint, &ReadPoint, [](const PMPoint& a, const PMPoint& b) {
        return IsSameReal(a.X(), b.X()) && IsSameReal(a.Y(), b.Y());
    });
}
template <class Rec>
Field<Rec> Rect(const char* name, PMRect Rec::*member) {
    return Scalar(name, member, &WriteRect, &ReadRect, [](const PMRect& a, const PMRect& b) {
        return IsSameReal(a.Left(), b.Left()) && IsSameReal(a.Top(), b.Top()) && IsSameReal(a.Right(), b.Right()) &&
               IsSameReal(a.Bottom(), b.Bottom());
    });
}
template <class Rec>
Field<Rec> Matrix(const char* name, PMMatrix Rec::*member) {
    return Scalar(name, member, &WriteMatrix, &ReadMatrix, [](const PMMatrix& a, const PMMatrix& b) {
        return IsSameReal(a.A(), b.A()) && IsSameReal(a.B(), b.B()) && IsSameReal(a.C(), b.C()) &&
               IsSameReal(a.D(), b.D()) && IsSameReal(a.Tx(), b.Tx()) && IsSameReal(a.Ty(), b.Ty());
    });
}

// An enumeration as its number, refused outside [lowest, highest].
template <class Rec, class E>
Field<Rec> Enum(const char* name, E Rec::*member, int32 lowest, int32 highest) {
    return Scalar(
        name, member, [](E v, JSONSink& out) { out.Int(static_cast<int>(v)); },
        [=](FieldReader& r, JSONValue j, E& v) {
            int32 n = lowest - 1;
            r.Take(j, &FieldReader::Int, n);
            if (n < lowest || n > highest)
                r.Fail();
            else
                v = static_cast<E>(n);
        },
        [](const E& a, const E& b) { return static_cast<int>(a) == static_cast<int>(b); });
}

// A record held by the member, as an object of its own fields.
template <class Rec, class Sub>
Field<Rec> Record(const char* name, Sub Rec::*member, const FieldTable<Sub>& table) {
    const FieldTable<Sub>* t = &table;
    return Value(
        name, member, [t](const Sub& v, JSONSink& out) { WriteFields(*t, v, out); },
        [t](FieldReader& r, JSONValue j, Sub& v) { ReadFields(r, *t, j, v); },
        std::function<Json(const Sub&)>([t](const Sub& v) { return DumpFields(*t, v); }),
        std::function<bool(const Sub&, const Sub&)>(
            [t](const Sub& a, const Sub& b) { return IsSameFields(*t, a, b); }));
}

// More fields of the same record under one key (an object of its own).
template <class Rec>
Field<Rec> Group(const char* name, const FieldTable<Rec>& table) {
    const FieldTable<Rec>* t = &table;
    Field<Rec> f = Custom<Rec>(
        name, [t](const Rec& rec, JSONSink& out) { WriteFields(*t, rec, out); },
        [t](FieldReader& r, JSONValue j, Rec& rec) { ReadFields(r, *t, j, rec); });
    f.same = [t](const Rec& a, const Rec& b) { return IsSameFields(*t, a, b); };
    return f;
}

// The fields of a record the member holds, at this level (no key of their own).
template <class Rec, class Sub>
Field<Rec> Inline(Sub Rec::*member, const FieldTable<Sub>& table) {
    Field<Rec> f;
    for (const Field<Sub>& sub : table.Written()) {
        Field<Rec> g;
        g.name = sub.name;
        const auto write = sub.write;
        const auto same = sub.same;
        const auto read = sub.read;
        g.write = [=](const Rec& rec, JSONSink& out) { write(rec.*member, out); };
        g.same = [=](const Rec& a, const Rec& b) { return same(a.*member, b.*member); };
        g.read = [=](FieldReader& r, JSONValue object, Rec& rec) { read(r, object, rec.*member); };
        if (sub.isEmpty) {
            const auto isEmpty = sub.isEmpty;
            g.isEmpty = [=](const Rec& rec) { return isEmpty(rec.*member); };
        }
        g.optional = sub.optional;
        f.inlined.push_back(std::move(g));
    }
    // read in the order declared (the fields of a table inlined in it last)
    std::vector<Field<Rec>> declared;
    for (const Field<Sub>& sub : table)
        for (Field<Rec>& g : f.inlined)
            if (sub.name && g.name && std::strcmp(g.name, sub.name) == 0) {
                declared.push_back(std::move(g));
                g.name = nullptr;
            }
    for (Field<Rec>& g : f.inlined)
        if (g.name) declared.push_back(std::move(g));
    f.inlined = std::move(declared);
    f.dumpValue = [](const Rec&) { return Json(); };
    return f;
}

// Records kept by UID (an object keyed by UID text).
template <class Rec, class Sub>
Field<Rec> Records(const char* name, std::map<uint32, Sub> Rec::*member, const FieldTable<Sub>& table) {
    const FieldTable<Sub>* t = &table;
    return Value(
        name, member, [t](const std::map<uint32, Sub>& v, JSONSink& out) { WriteRecords(*t, v, out); },
        [t](FieldReader& r, JSONValue j, std::map<uint32, Sub>& v) { ReadRecordsIn(r, *t, j, v); },
        std::function<Json(const std::map<uint32, Sub>&)>([t](const std::map<uint32, Sub>& v) {
            Json object = Json::object();
            for (const auto& e : v) object[std::to_string(e.first)] = DumpFields(*t, e.second);
            return object;
        }),
        std::function<bool(const std::map<uint32, Sub>&, const std::map<uint32, Sub>&)>(
            [t](const std::map<uint32, Sub>& a, const std::map<uint32, Sub>& b) {
                if (a.size() != b.size()) return false;
                for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
                    if (i->first != j->first || !IsSameFields(*t, i->second, j->second)) return false;
                return true;
            }));
}

// A list of records as an array of objects.
template <class Rec, class Sub>
Field<Rec> List(const char* name, std::vector<Sub> Rec::*member, const FieldTable<Sub>& table) {
    const FieldTable<Sub>* t = &table;
    return Value(
        name, member, [t](const std::vector<Sub>& v, JSONSink& out) { WriteList(*t, v, out); },
        [t](FieldReader& r, JSONValue j, std::vector<Sub>& v) { ReadList(r, *t, j, v); },
        std::function<Json(const std::vector<Sub>&)>([t](const std::vector<Sub>& v) {
            Json a = Json::array();
            for (const Sub& e : v) a.push_back(DumpFields(*t, e));
            return a;
        }),
        std::function<bool(const std::vector<Sub>&, const std::vector<Sub>&)>(
            [t](const std::vector<Sub>& a, const std::vector<Sub>& b) {
                if (a.size() != b.size()) return false;
                for (size_t i = 0; i < a.size(); ++i)
                    if (!IsSameFields(*t, a[i], b[i])) return false;
                return true;
            }));
}

// A fixed number of records as an array of exactly that many objects.
template <class Rec, class Sub, size_t N>
Field<Rec> Array(const char* name, Sub (Rec::*member)[N], const FieldTable<Sub>& table) {
    const FieldTable<Sub>* t = &table;
    Field<Rec> f;
    f.name = name;
    f.write = [=](const Rec& rec, JSONSink& out) {
        out.BeginArray();
        for (const Sub& e : rec.*member) WriteFields(*t, e, out);
        out.EndArray();
    };
    f.same = [=](const Rec& a, const Rec& b) {
        for (size_t i = 0; i < N; ++i)
            if (!IsSameFields(*t, (a.*member)[i], (b.*member)[i])) return false;
        return true;
    };
    f.read = [=](FieldReader& r, JSONValue object, Rec& rec) {
        FieldReader::Scope s(r, name);
        const JSONValue j = r.Here(object, name);
        if (!j.IsArray() || j.GetSize() != N) {
            r.Fail();
            return;
        }
        for (size_t i = 0; i < N; ++i) {
            FieldReader::Scope e(r, i);
            ReadFields(r, *t, j.GetElement(i), (rec.*member)[i]);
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
