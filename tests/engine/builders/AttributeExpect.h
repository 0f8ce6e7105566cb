// Expected attributes of a filled AttributeBossList, for the tables of
// cases of the style attribute tests, and a check that a set of cases
// covers every ClassID of an attribute table.
#pragma once
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>
#include "BuilderTestSupport.h"
#include "CaseName.h"
#include "Fonts.h"
#include "Styles.h"
#include "TStyleAttributeTables.h"
#include "TextAttributes.h"

enum ExpectKind {
    kAbsent,      // the list holds no attribute of the class
    kNumber,      // a number (real or integer)
    kFlag,        // a boolean
    kText,        // a string
    kSwatch,      // the UID of the swatch named text
    kNoUID,       // kInvalidUID
    kStroke,      // the stroke style named text
    kCharStyle,   // the character style named text; "" the root character style
    kFamily,      // the document's font family named text
    kClassValue,  // a ClassID (numbering format)
    kTabCount,    // a tab list with that many stops
};

struct Expect {
    uint32 cls;
    ExpectKind kind;
    double number = 0;
    const char* text = "";
};

struct AttrCase {
    const char* label;
    const char* xml;  // the children of the Style element
    std::vector<Expect> expects;
    int32 count = -1;  // the list's size; -1: not checked
};

inline void CheckExpect(const UIDRef& doc, const AttributeBossList& list, const Expect& e, const char* label) {
    SCOPED_TRACE(::testing::Message() << label << " class 0x" << std::hex << e.cls);
    const AttrValue* value = list.FindValue(ClassID(e.cls));
    if (e.kind == kAbsent) {
        EXPECT_EQ(nullptr, value);
        return;
    }
    ASSERT_NE(nullptr, value);
    const PMString text(e.text);
    switch (e.kind) {
        case kNumber:
            EXPECT_NEAR(e.number, value->GetReal(), 1e-9);
            break;
        case kFlag:
            EXPECT_EQ(e.number != 0, value->GetBool() != 0);
            break;
        case kText:
            EXPECT_EQ(text, value->GetString());
            break;
        case kSwatch:
            EXPECT_NE(kInvalidUID, value->GetUID());
            EXPECT_EQ(HostSwatches::FindSwatch(doc, text), value->GetUID());
            break;
        case kNoUID:
            EXPECT_EQ(kInvalidUID, value->GetUID());
            break;
        case kStroke:
            EXPECT_NE(kInvalidUID, value->GetStrokeType().uid);
            EXPECT_EQ(HostStyles::FindStrokeStyle(doc, text), value->GetStrokeType().uid);
            break;
        case kCharStyle:
            EXPECT_EQ(text.IsEmpty() ? HostTextStyles::GetRootStyle(doc, kCharacterStyleKind)
                                     : HostTextStyles::FindStyle(doc, kCharacterStyleKind, text),
                      value->GetUID());
            break;
        case kFamily:
            EXPECT_NE(kInvalidUID, value->GetUID());
            EXPECT_EQ(HostFonts::FindFamily(doc, text), value->GetUID());
            break;
        case kClassValue:
            EXPECT_EQ(ClassID(static_cast<uint32>(e.number)), value->GetClass());
            break;
        case kTabCount:
            EXPECT_EQ(static_cast<int32>(e.number), value->GetTabs().size());
            break;
        default:
            break;
    }
}

// An enumeration value set under the class, or (kNoValue) none.
inline void ExpectWordValue(const AttributeBossList& list, uint32 cls, int32 value) {
    const AttrValue* found = list.FindValue(ClassID(cls));
    if (value == TStyleAttr::kNoValue) {
        EXPECT_EQ(nullptr, found);
        return;
    }
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(value, found->GetInt());
}

inline void CheckCase(const UIDRef& doc, const AttributeBossList& list, const AttrCase& c) {
    for (const Expect& e : c.expects) CheckExpect(doc, list, e, c.label);
    if (c.count >= 0) {
        EXPECT_EQ(c.count, list.CountBosses()) << c.label;
    }
}

// The classes that the cases expect to be set.
template <class Cases>
std::set<uint32> ClassesSetBy(const Cases& cases) {
    std::set<uint32> classes;
    for (const AttrCase& c : cases)
        for (const Expect& e : c.expects)
            if (e.kind != kAbsent) classes.insert(e.cls);
    return classes;
}

// Every ClassID of the table (its sub-tables included) that the cases
// never see set.
inline void CollectUncovered(const TStyleAttr::Table& table, const std::set<uint32>& covered,
                             std::vector<std::string>* missing) {
    for (int32 i = 0; i < table.count; ++i) {
        const TStyleAttr::Row& row = table.rows[i];
        if (row.use == TStyleAttr::kWriteOnly) continue;  // the builder does not read it
        for (uint32 cls : row.classID) {
            if (cls != 0 && covered.count(cls) == 0) {
                char id[16];
                std::snprintf(id, sizeof id, "0x%X", cls);
                missing->push_back(std::string(row.name) + " " + id);
            }
        }
        if (row.sub != nullptr) CollectUncovered(*row.sub, covered, missing);
    }
}
