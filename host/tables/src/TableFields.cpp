// The field tables of the "tables" section of the document file.
#include "TableFields.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>

using namespace hostfile;

namespace tablemodel {

namespace {

// Upper-case digits without padding, such as 0xB69F. The longest result, 0xFFFFFFFF, takes 10
// characters and the end mark, so it fits.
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
    // end rests on the first character that is no hexadecimal digit, so 0xB69G is refused instead
    // of being read as 0xB69.
    if (!end || *end || cls > 0xFFFFFFFFul) return 0;
    return static_cast<uint32>(cls);
}

// One attribute value: [kind, value].
bool ReadAttributeValue(FieldReader& r, JSONValue v, AttrValue& value) {
    if (!v.IsArray() || v.GetSize() != 2 || !v.GetElement(0).IsString()) return r.Fail();
    const std::string_view kind = v.GetElement(0).GetString();
    if (kind != "bool" && kind != "int" && kind != "real" && kind != "uid") {
        // Reports an unknown kind at element 0 of the pair; a bad value is reported at element 1
        // by the scope below.
        FieldReader::Scope s(r, size_t(0));
        return r.Fail();
    }
    FieldReader::Scope s(r, size_t(1));
    // The readers below give back a value even when they fail, so a failure shows only as a higher
    // count, and the caller then leaves the value out.
    const size_t failures = r.CountFailures();
    const JSONValue x = v.GetElement(1);
    if (kind == "bool")
        value = AttrValue::Bool(r.Bool(x));
    else if (kind == "int")
        value = AttrValue::Int32(r.Int(x));
    else if (kind == "real")
        value = AttrValue::Real(r.Real(x));
    else
        value = AttrValue::MakeUID(UID(r.U32(x)));
    return r.CountFailures() == failures;
}

void ReadAttributeLists(FieldReader& r, JSONValue j, std::vector<AttributeBossList>& lists) {
    ReadValues(r, j, lists, [](FieldReader& rr, JSONValue e, AttributeBossList& list) { ReadAttributes(rr, e, list); });
}

// Writes one object per list, in order. A list without attributes still gets its empty object,
// since ReadTable wants as many row lists as the table has rows.
void WriteAttributeLists(const std::vector<AttributeBossList>& lists, JSONSink& out) {
    out.BeginArray();
    for (const AttributeBossList& a : lists) WriteAttributes(a, out);
    out.EndArray();
}

}  // namespace

void WriteAttributes(const AttributeBossList& list, JSONSink& out) {
    // keyed by the classes' texts, in text order
    std::vector<std::pair<std::string, const AttrValue*>> keyed;
    for (int32 i = 0; i < list.CountBosses(); ++i) {
        const ClassID cls = list.GetClassN(i);
        const AttrValue* v = list.FindValue(cls);
        if (!v) continue;
        // Only kinds that ReadAttributeValue has a name for go on, which also lets the default
        // case of the later switch mean kUID alone.
        switch (v->GetKind()) {
            case AttrValue::kBool:
            case AttrValue::kInt16:
            case AttrValue::kInt32:
            case AttrValue::kReal:
            case AttrValue::kUID:
                keyed.emplace_back(Hex(cls.Get()), v);
                break;
            default:
                break;
        }
    }
    // Sorting makes the output independent of the order in the list. It compares text, not
    // numbers: 0x10408 comes before 0xB60C, as '1' sorts before 'B'.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    out.BeginObject();
    for (const auto& e : keyed) {
        out.Key(e.first);
        const AttrValue* v = e.second;
        out.BeginArray();
        switch (v->GetKind()) {
            case AttrValue::kBool:
                out.String("bool");
                out.Bool(v->GetBool() != 0);
                break;
            case AttrValue::kInt16:
            case AttrValue::kInt32:
                // Both integer kinds are written alike, and ReadAttributeValue makes an Int32 of
                // either.
                out.String("int");
                out.Int(v->GetInt());
                break;
            case AttrValue::kReal:
                out.String("real");
                out.Real(v->GetReal());
                break;
            default:
                out.String("uid");
                out.Uint(v->GetUID().Get());
                break;
        }
        out.EndArray();
    }
    out.EndObject();
}

void ReadAttributes(FieldReader& r, JSONValue j, AttributeBossList& list) {
    if (!j.IsObject()) {
        r.Fail();
        return;
    }
    // Stops at the first failure, so after a bad key the continue ends the loop. Attributes
    // applied before it stay in the list; ReadTable then drops the whole record.
    for (size_t i = 0; i < j.GetSize() && r.IsOK(); ++i) {
        const std::string_view key = j.GetKeyAt(i);
        FieldReader::Scope s(r, key);
        const uint32 cls = AttributeClass(std::string(key));
        if (cls == 0) {
            r.Fail();
            continue;
        }
        AttrValue value;
        if (ReadAttributeValue(r, j.GetValueAt(i), value)) list.ApplyAttribute(ClassID(cls), value);
    }
}

const FieldTable<CellFileRec> kCellFields = {
    Int("row", &CellFileRec::row),         Int("column", &CellFileRec::column),
    Int("rowSpan", &CellFileRec::rowSpan), Int("columnSpan", &CellFileRec::columnSpan),
    Id("story", &CellFileRec::story),      Id("style", &CellFileRec::style),
};

// The grid vectors (anchors, spans, cell stories and styles) have no entry: PlaceCells rebuilds
// them from the cells. ReadTable passes these same names to FailMember, so change both together.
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

// Must follow the two tables above: it is built from them, and globals of one source file are
// initialized in the order they are defined.
const FieldTable<TableFileRec> kTableFileFields = {
    Id("uid", &TableFileRec::uid),
    Inline(&TableFileRec::table, kTableFields),
    List("cells", &TableFileRec::cells, kCellFields),
};

}  // namespace tablemodel
