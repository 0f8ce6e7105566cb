// The field tables' reader, the dumps' values and the value kinds that
// are not templates.
#include "FieldTable.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "WideString.h"

namespace hostfile {

// ---------------------------------------------------------------- defaults left out

namespace {
bool gDefaultsLeftOut = false;
}

// Keeps the former setting for the destructor to put back, so these can be nested as long as they
// end in reverse order.
DefaultsLeftOut::DefaultsLeftOut(bool on) : fWas(gDefaultsLeftOut) { gDefaultsLeftOut = on; }

DefaultsLeftOut::~DefaultsLeftOut() { gDefaultsLeftOut = fWas; }

bool DefaultsLeftOut::IsOn() { return gDefaultsLeftOut; }

bool IsSameUTF8(const PMString& a, const PMString& b) {
    // The UTF-8 texts are built only when the strings differ and at least one holds a surrogate,
    // as that conversion is the costly part. A lone 0xD800 and a U+FFFD differ as strings but come
    // out the same.
    if (a == b) return true;
    // UTF-16 without surrogates is one code point a unit: different units
    // are different text; with surrogates, lone ones become U+FFFD
    auto plain = [](const PMString& s) {
        for (char16_t c : s.GrabUTF16Buffer())
            if (c >= 0xD800 && c <= 0xDFFF) return false;
        return true;
    };
    if (plain(a) && plain(b)) return false;
    return a.GetUTF8String() == b.GetUTF8String();
}

// ---------------------------------------------------------------- dumps

Json* JsonMaker::Put(Json value) {
    // With no array or object open, the value is the whole dump.
    if (fOpen.empty()) {
        fValue = std::move(value);
        return &fValue;
    }
    // fOpen points into the tree itself. That holds because only the innermost open container
    // grows: an outer one could move its elements only if something were added to it, which must
    // wait until the inner one is closed.
    Json& top = *fOpen.back();
    if (top.is_array()) {
        top.push_back(std::move(value));
        return &top.back();
    }
    // A key put twice in one object keeps the later value.
    Json& member = top[fKey];
    member = std::move(value);
    return &member;
}

// The array is put in its place empty and then filled there through the pointer, so EndArray has
// only to drop the pointer.
void JsonMaker::BeginArray() { fOpen.push_back(Put(Json::array())); }
void JsonMaker::EndArray() { fOpen.pop_back(); }
void JsonMaker::BeginObject(bool) { fOpen.push_back(Put(Json::object())); }
void JsonMaker::EndObject() { fOpen.pop_back(); }

// ---------------------------------------------------------------- reader

FieldReader::FieldReader(const std::string& path, Mode mode) : fMode(mode), fBase(path) {}

std::string FieldReader::GetPath() const {
    std::string path = fBase;
    // Only the first fDepth steps are current; those after them are left from scopes that have
    // ended. With an empty base, member "pages", index 2 and member "x" give "pages[2].x".
    for (size_t i = 0; i < fDepth; ++i) {
        const Step& step = fPath[i];
        if (step.member)
            path += (path.empty() ? "" : ".") + std::string(step.member);
        else if (step.isKey)
            path += "[" + TextOf([&](JSONSink& out) { out.String(step.key); }) + "]";
        else
            path += "[" + std::to_string(step.index) + "]";
    }
    return path;
}

bool FieldReader::Fail() {
    // Counted in both modes, so that callers can tell whether a read failed even when lenient,
    // where fOK stays as it was.
    ++fFailures;
    if (fMode == kLenient) return false;
    // Only the first failure's path is kept. The path is built here, while the scopes that lead to
    // the value are still open.
    if (fOK) fFailure = GetPath();
    fOK = false;
    // The false also serves the readers that return Fail() as their own result: it becomes 0 for a
    // number.
    return false;
}

bool FieldReader::FailMember(const char* key) {
    // Opened only so that the recorded path ends with the member's name.
    Scope s(*this, key);
    return Fail();
}

bool FieldReader::FailAt(const std::string& path) {
    ++fFailures;
    if (fMode == kLenient) return false;
    // The path is recorded as given, without fBase or the open scopes in front.
    if (fOK) fFailure = path;
    fOK = false;
    return false;
}

FieldReader::Scope::Scope(FieldReader& reader, const char* member) : fReader(reader) {
    // Steps are reused, not removed, when scopes end, so the list grows only at a new greatest
    // depth. A reused step holds old values, which is why each constructor sets the fields that
    // GetPath tests.
    if (fReader.fDepth == fReader.fPath.size()) fReader.fPath.emplace_back();
    Step& step = fReader.fPath[fReader.fDepth++];
    // The pointer is kept, not the characters: the name must outlive the scope.
    step.member = member;
    step.isKey = false;
}

FieldReader::Scope::Scope(FieldReader& reader, size_t index) : fReader(reader) {
    if (fReader.fDepth == fReader.fPath.size()) fReader.fPath.emplace_back();
    Step& step = fReader.fPath[fReader.fDepth++];
    step.member = nullptr;
    step.index = index;
    step.isKey = false;
}

FieldReader::Scope::Scope(FieldReader& reader, std::string_view key) : fReader(reader) {
    if (fReader.fDepth == fReader.fPath.size()) fReader.fPath.emplace_back();
    Step& step = fReader.fPath[fReader.fDepth++];
    step.member = nullptr;
    step.isKey = true;
    // Copied, so the caller's key need not last; a reused step's string can keep its room.
    step.key.assign(key.data(), key.size());
}

// Takes off the last step whichever scope ends, so scopes must end in reverse order.
FieldReader::Scope::~Scope() { --fReader.fDepth; }

JSONValue FieldReader::Here(JSONValue object, const char* key) {
    // Opens no scope itself: the caller must have opened the key's, as Get does, or the failure is
    // reported at the object.
    if (!object.IsObject()) {
        Fail();
        return JSONValue();
    }
    const JSONValue member = object.GetMember(key);
    if (!member.Exists()) Fail();
    return member;
}

JSONValue FieldReader::Get(JSONValue object, const char* key) {
    Scope s(*this, key);
    return Here(object, key);
}

PMReal FieldReader::Real(JSONValue v) {
    if (!v.IsNumber()) return Fail();
    const double d = v.GetDouble();
    // Infinity and NaN count as failures, so a value read here is finite.
    if (!std::isfinite(d)) return Fail();
    return d;
}

int32 FieldReader::Int(JSONValue v) {
    if (!v.IsInteger()) return Fail();
    const int64 n = v.GetInt64();
    // 2147483648 is a failure and gives 0, instead of wrapping to a negative number.
    if (n < INT32_MIN || n > INT32_MAX) return Fail();
    return static_cast<int32>(n);
}

uint32 FieldReader::U32(JSONValue v) {
    if (!v.IsUnsigned()) return Fail();
    const uint64 n = v.GetUint64();
    if (n > UINT32_MAX) return Fail();
    return static_cast<uint32>(n);
}

bool16 FieldReader::Bool(JSONValue v) {
    if (!v.IsBoolean()) return Fail();
    return v.GetBool() ? kTrue : kFalse;
}

PMString FieldReader::Str(JSONValue v) {
    std::u32string text;
    // Decoded here so that invalid UTF-8 is a failure; Text passes the bytes on unchecked.
    if (!v.IsString() || !HostUnicode::DecodeUTF8(std::string(v.GetString()), text)) {
        Fail();
        return PMString();
    }
    return PMString(text);
}

std::string FieldReader::Text(JSONValue v) {
    if (!v.IsString()) {
        Fail();
        return std::string();
    }
    return std::string(v.GetString());
}

PMReal FieldReader::Real(JSONValue object, const char* key) { return ReadAt(object, key, &FieldReader::Real); }
int32 FieldReader::Int(JSONValue object, const char* key) { return ReadAt(object, key, &FieldReader::Int); }
uint32 FieldReader::U32(JSONValue object, const char* key) { return ReadAt(object, key, &FieldReader::U32); }
bool16 FieldReader::Bool(JSONValue object, const char* key) { return ReadAt(object, key, &FieldReader::Bool); }
PMString FieldReader::Str(JSONValue object, const char* key) { return ReadAt(object, key, &FieldReader::Str); }

uint32 FieldReader::RecordKey(std::string_view key) {
    // UINT32_MAX has ten digits, so longer keys are turned down, and ten digits can't overflow the
    // 64-bit sum. 0 stands for no valid key: "", "-1", "4294967296" and "0" all give it, while
    // "007" gives 7.
    if (key.empty() || key.size() > 10 || key.find_first_not_of("0123456789") != std::string_view::npos) return 0;
    uint64 n = 0;
    for (char c : key) n = n * 10 + static_cast<uint64>(c - '0');
    return n > UINT32_MAX ? 0 : static_cast<uint32>(n);
}

// ---------------------------------------------------------------- kinds

double Rounded(PMReal v) {
    // Keeps three decimals: 1.23456 becomes 1.235. -0.0004 rounds to negative zero, which the next
    // line turns into plain 0; values that are not finite, or become so when multiplied, give 0
    // too.
    const double r = std::round(v * 1000.0) / 1000.0;
    return (r == 0 || !std::isfinite(r)) ? 0.0 : r;
}

void WriteIds(const std::vector<UID>& ids, JSONSink& out) {
    out.BeginArray();
    for (UID u : ids) out.Uint(u.Get());
    out.EndArray();
}

void ReadIds(FieldReader& r, JSONValue j, std::vector<UID>& ids) {
    ReadValues(r, j, ids, [](FieldReader& rr, JSONValue e, UID& id) { id = UID(rr.U32(e)); });
}

void WriteReals(const PMReal* values, size_t n, JSONSink& out) {
    out.BeginArray();
    for (size_t i = 0; i < n; ++i) out.Real(values[i]);
    out.EndArray();
}

void ReadReals(FieldReader& r, JSONValue j, PMReal* values, size_t n) {
    // The count must match exactly; otherwise it is one failure and the values stay untouched.
    if (!j.IsArray() || j.GetSize() != n) {
        r.Fail();
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        FieldReader::Scope s(r, i);
        // A bad element is set to 0 and the rest are still read, so the array may be part good on
        // failure. The callers below therefore read into an array of their own.
        values[i] = r.Real(j.GetElement(i));
    }
}

void WritePoint(const PMPoint& p, JSONSink& out) {
    const PMReal v[2] = {p.X(), p.Y()};
    WriteReals(v, 2, out);
}

void ReadPoint(FieldReader& r, JSONValue j, PMPoint& p) {
    PMReal v[2] = {0, 0};
    // Comparing counts shows whether this read failed, whatever failed before it and in either
    // mode. On failure p keeps its former value.
    const size_t failures = r.CountFailures();
    ReadReals(r, j, v, 2);
    if (r.CountFailures() == failures) p = PMPoint(v[0], v[1]);
}

void WriteRect(const PMRect& rect, JSONSink& out) {
    // ReadRect takes the four by place, so the order here must stay the same as there.
    const PMReal v[4] = {rect.Left(), rect.Top(), rect.Right(), rect.Bottom()};
    WriteReals(v, 4, out);
}

void ReadRect(FieldReader& r, JSONValue j, PMRect& rect) {
    PMReal v[4] = {0, 0, 0, 0};
    const size_t failures = r.CountFailures();
    ReadReals(r, j, v, 4);
    if (r.CountFailures() == failures) rect = PMRect(v[0], v[1], v[2], v[3]);
}

void WriteMatrix(const PMMatrix& m, JSONSink& out) {
    const PMReal v[6] = {m.A(), m.B(), m.C(), m.D(), m.Tx(), m.Ty()};
    WriteReals(v, 6, out);
}

void ReadMatrix(FieldReader& r, JSONValue j, PMMatrix& m) {
    PMReal v[6] = {1, 0, 0, 1, 0, 0};
    const size_t failures = r.CountFailures();
    ReadReals(r, j, v, 6);
    // Set only when all six numbers were read, so a matrix is never mixed from old and new parts.
    if (r.CountFailures() == failures) m = PMMatrix(v[0], v[1], v[2], v[3], v[4], v[5]);
}

}  // namespace hostfile
