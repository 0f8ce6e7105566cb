// The field tables of the "tables" section of the document file.
#include "TableFields.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace hostfile;
using nlohmann::json;

namespace tablemodel {

namespace {

std::string Hex(uint32 value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// The class of an attribute key ("0x" and hexadecimal digits); 0 for none.
uint32 AttributeClass(const std::string& key) {
    if (key.size() < 3 || key.compare(0, 2, "0x") != 0) return 0;
    char* end = nil;
    const unsigned long cls = std::strtoul(key.c_str() + 2, &end, 16);
    if (!end || *end || cls > 0xFFFFFFFFul) return 0;
    return static_cast<uint32>(cls);
}

// One attribute value: [kind, value].
bool ReadAttributeValue(FieldReader& r, const json& v, AttrValue& value) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_string()) return r.Fail();
    const std::string kind = v[0].get<std::string>();
    if (kind != "bool" && kind != "int" && kind != "real" && kind != "uid") {
        FieldReader::Scope s(r, size_t(0));
        return r.Fail();
    }
    FieldReader::Scope s(r, size_t(1));
    const size_t failures = r.CountFailures();
    if (kind == "bool")
        value = AttrValue::Bool(r.Bool(v[1]));
    else if (kind == "int")
        value = AttrValue::Int32(r.Int(v[1]));
    else if (kind == "real")
        value = AttrValue::Real(r.Real(v[1]));
    else
        value = AttrValue::MakeUID(UID(r.U32(v[1])));
    return r.CountFailures() == failures;
}

void ReadAttributeLists(FieldReader& r, const json& j, std::vector<AttributeBossList>& lists) {
    ReadValues(r, j, lists,
               [](FieldReader& rr, const json& e, AttributeBossList& list) { ReadAttributes(rr, e, list); });
}

json WriteAttributeLists(const std::vector<AttributeBossList>& lists) {
    json out = json::array();
    for (const AttributeBossList& a : lists) out.push_back(WriteAttributes(a));
    return out;
}

}  // namespace

json WriteAttributes(const AttributeBossList& list) {
    json out = json::object();
    for (int32 i = 0; i < list.CountBosses(); ++i) {
        const ClassID cls = list.GetClassN(i);
        const AttrValue* v = list.FindValue(cls);
        if (!v) continue;
        switch (v->GetKind()) {
            case AttrValue::kBool:
                out[Hex(cls.Get())] = json::array({"bool", v->GetBool() != 0});
                break;
            case AttrValue::kInt16:
            case AttrValue::kInt32:
                out[Hex(cls.Get())] = json::array({"int", v->GetInt()});
                break;
            case AttrValue::kReal:
                out[Hex(cls.Get())] = json::array({"real", v->GetReal()});
                break;
            case AttrValue::kUID:
                out[Hex(cls.Get())] = json::array({"uid", v->GetUID().Get()});
                break;
            default:
                break;
        }
    }
    return out;
}

void ReadAttributes(FieldReader& r, const json& j, AttributeBossList& list) {
    if (!j.is_object()) {
        r.Fail();
        return;
    }
    for (auto it = j.begin(); it != j.end() && r.IsOK(); ++it) {
        FieldReader::Scope s(r, it.key());
        const uint32 cls = AttributeClass(it.key());
        if (cls == 0) {
            r.Fail();
            continue;
        }
        AttrValue value;
        if (ReadAttributeValue(r, it.value(), value)) list.ApplyAttribute(ClassID(cls), value);
    }
}

const FieldTable<CellFileRec> kCellFields = {
    Int("row", &CellFileRec::row),         Int("column", &CellFileRec::column),
    Int("rowSpan", &CellFileRec::rowSpan), Int("columnSpan", &CellFileRec::columnSpan),
    Id("story", &CellFileRec::story),      Id("style", &CellFileRec::style),
};

const FieldTable<TableRec> kTableFields = {
    Id("story", &TableRec::story),
    Int("rows", &TableRec::rows),
    Int("columns", &TableRec::columns),
    Int("headerRows", &TableRec::headerRows),
    Int("footerRows", &TableRec::footerRows),
    Id("style", &TableRec::style),
    RealList("widths", &TableRec::widths),
    Value("attributes", &TableRec::attrs, &WriteAttributes, &ReadAttributes),
    Value("rowAttributes", &TableRec::rowAttrs, &WriteAttributeLists, &ReadAttributeLists),
};

const FieldTable<TableFileRec> kTableFileFields = {
    Id("uid", &TableFileRec::uid),
    Inline(&TableFileRec::table, kTableFields),
    List("cells", &TableFileRec::cells, kCellFields),
};

}  // namespace tablemodel
