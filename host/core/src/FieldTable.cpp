// The field tables' reader and the value kinds that are not templates.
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

DefaultsLeftOut::DefaultsLeftOut(bool on) : fWas(gDefaultsLeftOut) { gDefaultsLeftOut = on; }

DefaultsLeftOut::~DefaultsLeftOut() { gDefaultsLeftOut = fWas; }

bool DefaultsLeftOut::IsOn() { return gDefaultsLeftOut; }

bool IsSameValue(const Json& a, const Json& b) {
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case Json::value_t::number_float: {
            const double x = a.get<double>(), y = b.get<double>();
            return std::memcmp(&x, &y, sizeof x) == 0;
        }
        case Json::value_t::array: {
            if (a.size() != b.size()) return false;
            for (size_t i = 0; i < a.size(); ++i)
                if (!IsSameValue(a[i], b[i])) return false;
            return true;
        }
        case Json::value_t::object: {
            if (a.size() != b.size()) return false;
            for (auto it = a.begin(), jt = b.begin(); it != a.end(); ++it, ++jt)
                if (it.key() != jt.key() || !IsSameValue(*it, *jt)) return false;
            return true;
        }
        default:
            return a == b;
    }
}

// ---------------------------------------------------------------- reader

FieldReader::FieldReader(const std::string& path, Mode mode) : fMode(mode), fBase(path) {}

std::string FieldReader::GetPath() const {
    std::string path = fBase;
    for (const Step& step : fPath) {
        if (step.member)
            path += (path.empty() ? "" : ".") + std::string(step.member);
        else if (step.isKey)
            path += "[" + Json(step.key).dump(-1, ' ', false, Json::error_handler_t::replace) + "]";
        else
            path += "[" + std::to_string(step.index) + "]";
    }
    return path;
}

bool FieldReader::Fail() {
    ++fFailures;
    if (fMode == kLenient) return false;
    if (fOK) fFailure = GetPath();
    fOK = false;
    return false;
}

bool FieldReader::FailMember(const char* key) {
    Scope s(*this, key);
    return Fail();
}

bool FieldReader::FailAt(const std::string& path) {
    ++fFailures;
    if (fMode == kLenient) return false;
    if (fOK) fFailure = path;
    fOK = false;
    return false;
}

FieldReader::Scope::Scope(FieldReader& reader, const char* member) : fReader(reader) {
    fReader.fPath.push_back(Step{member, 0, false, std::string()});
}

FieldReader::Scope::Scope(FieldReader& reader, size_t index) : fReader(reader) {
    fReader.fPath.push_back(Step{nullptr, index, false, std::string()});
}

FieldReader::Scope::Scope(FieldReader& reader, const std::string& key) : fReader(reader) {
    fReader.fPath.push_back(Step{nullptr, 0, true, key});
}

FieldReader::Scope::~Scope() { fReader.fPath.pop_back(); }

const Json& FieldReader::Here(const Json& object, const char* key) {
    static const Json kNull;
    if (!object.is_object()) {
        Fail();
        return kNull;
    }
    auto it = object.find(key);
    if (it == object.end()) {
        Fail();
        return kNull;
    }
    return *it;
}

const Json& FieldReader::Get(const Json& object, const char* key) {
    Scope s(*this, key);
    return Here(object, key);
}

PMReal FieldReader::Real(const Json& v) {
    if (!v.is_number()) return Fail();
    const double d = v.get<double>();
    if (!std::isfinite(d)) return Fail();
    return d;
}

int32 FieldReader::Int(const Json& v) {
    if (!v.is_number_integer()) return Fail();
    const int64 n = v.get<int64>();
    if (n < INT32_MIN || n > INT32_MAX) return Fail();
    return static_cast<int32>(n);
}

uint32 FieldReader::U32(const Json& v) {
    if (!v.is_number_unsigned()) return Fail();
    const uint64 n = v.get<uint64>();
    if (n > UINT32_MAX) return Fail();
    return static_cast<uint32>(n);
}

bool16 FieldReader::Bool(const Json& v) {
    if (!v.is_boolean()) return Fail();
    return v.get<bool>() ? kTrue : kFalse;
}

PMString FieldReader::Str(const Json& v) {
    std::u32string text;
    if (!v.is_string() || !HostUnicode::DecodeUTF8(v.get_ref<const std::string&>(), text)) {
        Fail();
        return PMString();
    }
    return PMString(text);
}

std::string FieldReader::Text(const Json& v) {
    if (!v.is_string()) {
        Fail();
        return std::string();
    }
    return v.get<std::string>();
}

PMReal FieldReader::Real(const Json& object, const char* key) { return ReadAt(object, key, &FieldReader::Real); }
int32 FieldReader::Int(const Json& object, const char* key) { return ReadAt(object, key, &FieldReader::Int); }
uint32 FieldReader::U32(const Json& object, const char* key) { return ReadAt(object, key, &FieldReader::U32); }
bool16 FieldReader::Bool(const Json& object, const char* key) { return ReadAt(object, key, &FieldReader::Bool); }
PMString FieldReader::Str(const Json& object, const char* key) { return ReadAt(object, key, &FieldReader::Str); }

uint32 FieldReader::RecordKey(const std::string& key) {
    if (key.empty() || key.size() > 10 || key.find_first_not_of("0123456789") != std::string::npos) return 0;
    const uint64 n = std::stoull(key);
    return n > UINT32_MAX ? 0 : static_cast<uint32>(n);
}

// ---------------------------------------------------------------- kinds

double Rounded(PMReal v) {
    const double r = std::round(v * 1000.0) / 1000.0;
    return (r == 0 || !std::isfinite(r)) ? 0.0 : r;
}

Json WriteIds(const std::vector<UID>& ids) {
    Json a = Json::array();
    for (UID u : ids) a.push_back(u.Get());
    return a;
}

void ReadIds(FieldReader& r, const Json& j, std::vector<UID>& ids) {
    ReadValues(r, j, ids, [](FieldReader& rr, const Json& e, UID& id) { id = UID(rr.U32(e)); });
}

Json WriteReals(const PMReal* values, size_t n) {
    Json a = Json::array();
    for (size_t i = 0; i < n; ++i) a.push_back(values[i]);
    return a;
}

void ReadReals(FieldReader& r, const Json& j, PMReal* values, size_t n) {
    if (!j.is_array() || j.size() != n) {
        r.Fail();
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        FieldReader::Scope s(r, i);
        values[i] = r.Real(j[i]);
    }
}

Json WritePoint(const PMPoint& p) { return Json::array({p.X(), p.Y()}); }

void ReadPoint(FieldReader& r, const Json& j, PMPoint& p) {
    PMReal v[2] = {0, 0};
    const size_t failures = r.CountFailures();
    ReadReals(r, j, v, 2);
    if (r.CountFailures() == failures) p = PMPoint(v[0], v[1]);
}

Json WriteRect(const PMRect& rect) { return Json::array({rect.Left(), rect.Top(), rect.Right(), rect.Bottom()}); }

void ReadRect(FieldReader& r, const Json& j, PMRect& rect) {
    PMReal v[4] = {0, 0, 0, 0};
    const size_t failures = r.CountFailures();
    ReadReals(r, j, v, 4);
    if (r.CountFailures() == failures) rect = PMRect(v[0], v[1], v[2], v[3]);
}

Json WriteMatrix(const PMMatrix& m) { return Json::array({m.A(), m.B(), m.C(), m.D(), m.Tx(), m.Ty()}); }

void ReadMatrix(FieldReader& r, const Json& j, PMMatrix& m) {
    PMReal v[6] = {1, 0, 0, 1, 0, 0};
    const size_t failures = r.CountFailures();
    ReadReals(r, j, v, 6);
    if (r.CountFailures() == failures) m = PMMatrix(v[0], v[1], v[2], v[3], v[4], v[5]);
}

}  // namespace hostfile
