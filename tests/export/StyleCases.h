// Tables of cases for the style attribute export: each case builds one
// style through the style builder (and sets what the builder does not
// read directly), exports the document and looks for the expected text in
// that style's element. Coverage: every row of an attribute table that the
// export writes has a case whose expected text carries a value for it.
#pragma once
#include <regex>
#include <string>
#include <vector>
#include "ExportTestSupport.h"
#include "Styles.h"
#include "TStyleAttributeTables.h"
#include "TStyleBuilder.h"
#include "TextAttributes.h"

struct DirectValue {
    uint32 cls;
    AttrValue value;
};

struct StyleCase {
    const char* label;
    const char* xml;                       // the children of the Style element
    const char* expected;                  // found in the style's element; "!" first: not found
    std::vector<DirectValue> direct = {};  // set on the style after it is built
};

inline void PrintTo(const StyleCase& c, std::ostream* os) { *os << c.label; }

// What differs between the kinds of style the cases build.
struct StyleCaseKind {
    const char* container;  // ParagraphStyles, CharacterStyles, TableStyles, CellStyles
    StyleKind kind;
};

// The style "S" of the kind, built and exported; its element.
inline std::string ExportStyleCase(const UIDRef& doc, const StyleCaseKind& kind, const StyleCase& c) {
    BuildSpecifications(doc, std::string("<Styles><") + kind.container + "><Style Stylename='S'>" + c.xml +
                                 "</Style></" + kind.container + "></Styles>");
    const UID style = HostTextStyles::FindStyle(doc, kind.kind, PMString("S"));
    EXPECT_NE(kInvalidUID, style);
    if (!c.direct.empty()) {
        AttributeBossList list;
        for (const DirectValue& d : c.direct) list.ApplyAttribute(ClassID(d.cls), d.value);
        EXPECT_EQ(kSuccess, HostTextStyles::AddStyleAttributes(UIDRef(doc.GetDataBase(), style), list));
    }
    return FindStyleElement(PrintSpecifications(doc).styles, kind.container, "S");
}

inline void CheckStyleCase(const std::string& element, const StyleCase& c) {
    ASSERT_FALSE(element.empty());
    const std::string expected(c.expected);
    if (!expected.empty() && expected[0] == '!')
        EXPECT_EQ(std::string::npos, element.find(expected.substr(1))) << element;
    else
        EXPECT_NE(std::string::npos, element.find(expected)) << element;
}

// The patterns a case must match to cover each written row of the table
// (and of its sub-tables), by row.
inline void CollectRowPatterns(const TStyleAttr::Table& table, std::vector<std::pair<std::string, std::string>>* out) {
    using namespace TStyleAttr;
    const std::string value = "=\"[^\"]+\"";
    for (int32 i = 0; i < table.count; ++i) {
        const Row& row = table.rows[i];
        if (row.use == kReadOnly) continue;
        const std::string name(row.name);
        switch (row.form) {
            case kAttributes:
            case kSwitched:
                out->push_back({name, "<" + name + "[ >/]"});
                for (int32 j = 0; j < row.sub->count; ++j)
                    if (row.sub->rows[j].classID[row.column] != 0)
                        out->push_back({name + "/" + row.sub->rows[j].name,
                                        "<" + name + "[^>]* " + row.sub->rows[j].name + value});
                break;
            case kBullets: {
                const Table* forms[] = {&kBulletedAttributes, &kNumberedAttributes};
                const char* words[] = {"Bulleted", "Numbered"};
                for (int f = 0; f < 2; ++f)
                    for (int32 j = 0; j < forms[f]->count; ++j)
                        out->push_back(
                            {name + "/" + words[f] + "/" + forms[f]->rows[j].name,
                             "<Bullets[^>]* " + std::string(forms[f]->rows[j].name) + value + "[^>]*>" + words[f]});
                break;
            }
            case kFillPattern:
                for (int32 column = 0; column < 2; ++column) {
                    const std::string word = TStyleAttr::FindWordForValue(*row.words, column)->text;
                    for (int32 j = 0; j < row.sub->count; ++j)
                        out->push_back(
                            {name + "/" + word + "/" + row.sub->rows[j].name,
                             "<" + name + " Pattern=\"" + word + "\"[^>]* " + row.sub->rows[j].name + value});
                }
                break;
            case kFourEdges:
                out->push_back(
                    {name, "<" + name + " Left" + value + " Top" + value + " Right" + value + " Bottom" + value});
                break;
            case kTabStops:
                out->push_back({name, "<Tabs><Tab "});
                break;
            case kLanguage:
                out->push_back({name, "<" + name + "><!\\[CDATA\\[.+\\]\\]></" + name + ">"});
                break;
            default:
                out->push_back({name, "<" + name + ">[^<]+</" + name + ">"});
                break;
        }
    }
}

// The rows of the table that no case covers.
template <class Cases>
std::vector<std::string> UncoveredRows(const TStyleAttr::Table& table, const Cases& cases) {
    std::vector<std::pair<std::string, std::string>> patterns;
    CollectRowPatterns(table, &patterns);
    std::vector<std::string> missing;
    for (const auto& p : patterns) {
        const std::regex pattern(p.second);
        bool covered = false;
        for (const StyleCase& c : cases)
            covered = covered || (c.expected[0] != '!' && std::regex_search(std::string(c.expected), pattern));
        if (!covered) missing.push_back(p.first);
    }
    return missing;
}
