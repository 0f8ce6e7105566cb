// Style tables: defaults, creation, editing, chains, deletion, files.
#include "AllocationCount.h"
#include "CaseName.h"
#include "DocumentFile.h"
#include "DocumentTestSupport.h"
#include "Appearance.h"
#include "Swatches.h"
#include "TextStore.h"
#include "TextTestSupport.h"
#include "InstalledFontSettings.h"

#include <functional>
#include <memory>
#include <vector>
#include <nlohmann/json.hpp>

namespace {

// Adds nothing to its base but a suite name. The tests work on the base's fDoc, and some of them
// close it and put another document in its place, so a UIDRef taken before such a step must be
// made anew with Ref from its UID.
class TextStylesTest : public TextTest {};

TEST_F(TextStylesTest, NewDocumentHasItsRootAndDefaultStyles) {
    // The count takes in the root: 2 means the root and the default style, 1 means that one style
    // is both. Object styles come to 3, so they have one more beside the two named here.
    struct Case {
        StyleKind kind;
        const char* root;
        const char* defaultStyle;
        int32 count;
    } cases[] = {
        {kParagraphStyleKind, "[No Paragraph Style]", "[Basic Paragraph]", 2},
        {kCharacterStyleKind, "[None]", "[None]", 1},
        {kTableStyleKind, "[No Table Style]", "[Basic Table]", 2},
        {kCellStyleKind, "[None]", "[None]", 1},
        {kObjectStyleKind, "[None]", "[Basic Graphics Frame]", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        // The root is asked for by kind and not by name, as "[None]" is the root's name for
        // characters, cells and objects alike. An invalid based-on UID is what marks the end of a
        // style chain.
        UIDRef root = Ref(HostTextStyles::GetRootStyle(fDoc, c.kind));
        EXPECT_EQ(PMString(c.root), HostTextStyles::GetName(root));
        EXPECT_EQ(kInvalidUID, HostTextStyles::GetBasedOn(root));
        EXPECT_EQ(PMString(c.defaultStyle),
                  HostTextStyles::GetName(Ref(HostTextStyles::GetDefaultStyle(fDoc, c.kind))));
        EXPECT_EQ(c.count, HostTextStyles::CountStyles(fDoc, c.kind));
        EXPECT_EQ(c.kind, HostTextStyles::GetKind(root));
    }
    // The root paragraph style holds the defaults; "[Basic Paragraph]" none of its own.
    AttributeBossList root =
        HostTextStyles::GetAttributes(Ref(HostTextStyles::GetRootStyle(fDoc, kParagraphStyleKind)));
    EXPECT_EQ(12, root.FindValue(kTextAttrPointSizeBoss)->GetReal());
    EXPECT_EQ(PMString("Regular"), root.FindValue(kTextAttrFontStyleBoss)->GetString());
    EXPECT_EQ(HostFonts::FindFamily(fDoc, "Liberation Serif"), root.FindValue(kTextAttrFontUIDBoss)->GetUID());
    EXPECT_EQ(HostSwatches::FindSwatch(fDoc, "Black"), root.FindValue(kTextAttrColorBoss)->GetUID());
    // An attribute can be absent even from the root, so code that reads leading from the merged
    // list must be ready for FindValue to give no value.
    EXPECT_FALSE(root.ContainsClass(kTextAttrLeadBoss));
    UIDRef basic = Ref(Style(kParagraphStyleKind, "[Basic Paragraph]"));
    // The style's own list is empty, yet its merged list gives 12 points: the value can only have
    // come down the based-on chain from the root.
    EXPECT_EQ(0, HostTextStyles::GetAttributes(basic).CountBosses());
    EXPECT_EQ(12, HostTextStyles::GetMergedAttributes(basic).FindValue(kTextAttrPointSizeBoss)->GetReal());
    // "[Basic Table]" has a one-point solid black border on every side.
    AttributeBossList table = HostTextStyles::GetAttributes(Ref(Style(kTableStyleKind, "[Basic Table]")));
    for (uint32 cls : {0xB653u, 0xB659u, 0xB656u, 0xB65Cu}) EXPECT_EQ(1, table.FindValue(ClassID(cls))->GetReal());
    // A stroke type refers to a stroke style by UID, so it is compared with the UID that "Solid"
    // has in this document, not with a name.
    EXPECT_EQ(HostStyles::FindStrokeStyle(fDoc, "Solid"), table.FindValue(ClassID(0xB655))->GetStrokeType().uid);
}

// New documents start from the same default styles; a change to the styles
// of one stays in that document, and a document made afterwards still gets
// the defaults.
TEST_F(TextStylesTest, DefaultStylesChangeInTheirOwnDocumentOnly) {
    // One row changes a root style that others are based on, the other a table style with values
    // of its own, so both places a default can come from are covered.
    struct Case {
        const char* label;
        StyleKind kind;
        const char* style;
        ClassID cls;
        PMReal defaultValue;
    } cases[] = {
        {"root paragraph style", kParagraphStyleKind, "[No Paragraph Style]", kTextAttrPointSizeBoss, 12},
        {"basic table style", kTableStyleKind, "[Basic Table]", ClassID(0xB653), 1},
    };
    // Reads the style's own list, not the merged one, from whichever document is passed. The
    // look-up is by name within that document. A style that lacks the attribute gives -1, which
    // matches no expected value, so the comparison fails with a readable number.
    auto value = [](const UIDRef& doc, const Case& c) {
        const AttributeBossList a =
            HostTextStyles::GetAttributes(UIDRef(doc.GetDataBase(), HostTextStyles::FindStyle(doc, c.kind, c.style)));
        const AttrValue* v = a.FindValue(c.cls);
        return v ? v->GetReal() : PMReal(-1);
    };
    // The document to be changed stays open through both rows, so its first change is still in
    // force when the second row makes and reads another new document.
    const UIDRef second = HostDocuments::NewDocument();
    ASSERT_TRUE(second.GetDataBase());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const UIDRef style(second.GetDataBase(), HostTextStyles::FindStyle(second, c.kind, c.style));
        // 40 differs from both defaults, 12 and 1, so a value that leaked into another document
        // can't pass for the default.
        ASSERT_EQ(kSuccess, HostTextStyles::AddStyleAttributes(style, OneAttr(c.cls, AttrValue::Real(40))));
        EXPECT_EQ(40, value(second, c));
        // fDoc was opened before the change and the third document is made after it. The first
        // shows that open documents keep their values, the second that the source new documents
        // start from was not written to.
        EXPECT_EQ(c.defaultValue, value(fDoc, c));
        const UIDRef third = HostDocuments::NewDocument();
        ASSERT_TRUE(third.GetDataBase());
        EXPECT_EQ(c.defaultValue, value(third, c));
        HostDocuments::CloseDocument(third);
    }
    HostDocuments::CloseDocument(second);
}

// The default styles are held once for every document that has not
// changed them: an export tag, a rename, a deleted style and an object
// style's record each stay in their own document, also after a document
// equal to the defaults was saved and opened again.
TEST_F(TextStylesTest, AChangeToSharedDefaultStylesStaysInItsDocument) {
    // These UIDs are read from fDoc but used below with the databases of other documents. That
    // works because new documents give their default styles the same UIDs; the loop asserts it for
    // the paragraph style before any change is made.
    const UID basic = Style(kParagraphStyleKind, "[Basic Paragraph]");
    const UID frame = HostStyles::FindObjectStyle(fDoc, "[Basic Graphics Frame]");
    // Each row pairs a change with a question that is true only once that change has been made, so
    // one loop can ask it of the changed document and of its neighbours.
    struct Case {
        const char* label;
        std::function<void(const UIDRef&)> change;
        std::function<bool(const UIDRef&)> changed;
    } cases[] = {
        {"export tag",
         [&](const UIDRef& d) { HostTextStyles::SetExportTag(UIDRef(d.GetDataBase(), basic), "EPUB", "p"); },
         [&](const UIDRef& d) {
             return HostTextStyles::GetExportTag(UIDRef(d.GetDataBase(), basic), "EPUB") == PMString("p");
         }},
        {"rename",
         [&](const UIDRef& d) {
             const UIDRef style(d.GetDataBase(), basic);
             StyleInfo info;
             HostTextStyles::GetStyleInfo(style, &info);
             info.name = "Body";
             // The change functions return nothing because a googletest ASSERT needs a void
             // function; on failure it leaves the lambda, not the test. The empty list takes
             // nothing away here, since "[Basic Paragraph]" has no attributes of its own.
             ASSERT_EQ(kSuccess, HostTextStyles::EditStyle(style, info, AttributeBossList()));
         },
         [&](const UIDRef& d) { return HostTextStyles::FindStyle(d, kParagraphStyleKind, "Body") == basic; }},
        {"deleted style",
         [&](const UIDRef& d) {
             // Made in the short form, "Gone" is based on the root. "Kept" is then based on
             // "Gone", so deleting "Gone" has to rewrite another record, and "Kept" ends up based
             // on the root.
             const UID gone = HostTextStyles::CreateStyle(d, kParagraphStyleKind, "Gone", AttributeBossList());
             ASSERT_TRUE(HostTextStyles::CreateStyle(d, kParagraphStyleKind,
                                                     StyleInfo{"Kept", gone, gone, kInvalidUID, 1, 0},
                                                     AttributeBossList())
                             .IsValid());
             ASSERT_EQ(kSuccess, HostTextStyles::DeleteStyle(UIDRef(d.GetDataBase(), gone)));
         },
         [&](const UIDRef& d) {
             // Both parts are needed: in an untouched document "Kept" isn't found at all, and in
             // the changed one it must also have been handed on to the root.
             const UID kept = HostTextStyles::FindStyle(d, kParagraphStyleKind, "Kept");
             return kept.IsValid() && HostTextStyles::GetBasedOn(UIDRef(d.GetDataBase(), kept)) ==
                                          HostTextStyles::GetRootStyle(d, kParagraphStyleKind);
         }},
        {"object style",
         [&](const UIDRef& d) { HostTextStyles::SetExportTag(UIDRef(d.GetDataBase(), frame), "EPUB", "div"); },
         [&](const UIDRef& d) {
             return HostTextStyles::GetExportTag(UIDRef(d.GetDataBase(), frame), "EPUB") == PMString("div");
         }},
    };
    // Gives back an unchanged new document that has been through a file. It returns a value, so it
    // can use EXPECT but not ASSERT; a failed open shows up in the caller's check of the database.
    auto reopenedNew = [this](const std::string& name) {
        const UIDRef made = HostDocuments::NewDocument();
        const IDFile file(fDir->File(name));
        EXPECT_EQ(kSuccess, HostDocuments::SaveDocumentAs(made, file));
        EXPECT_EQ(kSuccess, HostDocuments::CloseDocument(made));
        // Starts as a failure, so an open that never set the code would not be taken for a
        // success.
        ErrorCode e = kFailure;
        const UIDRef again = HostDocuments::OpenDocument(file, &e);
        EXPECT_EQ(kSuccess, e);
        return again;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The label becomes the file's name, so the rows do not write over each other's files
        // while a document opened from one is in use.
        const UIDRef saved = reopenedNew(std::string(c.label) + ".indd");
        const UIDRef other = HostDocuments::NewDocument();
        ASSERT_TRUE(saved.GetDataBase() && other.GetDataBase());
        ASSERT_EQ(basic, HostTextStyles::FindStyle(other, kParagraphStyleKind, "[Basic Paragraph]"));
        // The order matters. The change is made in one document and looked for in a reopened one,
        // in fDoc, which is older, and in one made afterwards. Then the reopened document is
        // changed, and the newest must still be as it was.
        c.change(other);
        EXPECT_TRUE(c.changed(other));
        EXPECT_FALSE(c.changed(saved));
        EXPECT_FALSE(c.changed(fDoc));
        const UIDRef next = HostDocuments::NewDocument();
        EXPECT_FALSE(c.changed(next));
        c.change(saved);
        EXPECT_TRUE(c.changed(saved));
        EXPECT_FALSE(c.changed(next));
        // fDoc is left open on purpose: it is the unchanged witness for the next row too.
        for (const UIDRef& d : {next, other, saved}) HostDocuments::CloseDocument(d);
    }
}

// What a new document costs on the heap, its text model made with it: its
// default styles are not copied into each.
TEST_F(TextStylesTest, ANewDocumentHoldsNoCopyOfTheDefaultStyles) {
    // A negative count means that this build does not count the heap, so there is nothing to
    // measure and the test is skipped rather than passed.
    if (HeapInUse() < 0) GTEST_SKIP() << "the heap in use is counted in sanitizer builds only";
    // The limit leaves about 200 bytes over the measured figure. A copy of the default styles adds
    // some 5,900, so it fails by a wide margin, while small changes in a record still pass.
    const double kNewDocumentBytes = 3300;  // 3,091; 9,000 with the default styles copied
    // The first document pays for whatever is made once and shared afterwards. It has to come
    // before the first reading, or its cost would be spread over the ten that are measured.
    ASSERT_TRUE(HostDocuments::NewDocument().GetDataBase());
    const int documents = 10;
    const long long before = HeapInUse();
    // The documents are not closed in the loop, so what they hold is still in use at the second
    // reading. Counting the styles makes sure that the text model is there and part of the sum.
    for (int i = 0; i < documents; ++i) HostTextStyles::CountStyles(HostDocuments::NewDocument(), kParagraphStyleKind);
    const double perDocument = static_cast<double>(HeapInUse() - before) / documents;
    EXPECT_LE(perDocument, kNewDocumentBytes);
}

// What a new document with its text model costs on the heap: its look-ups
// of style, variable, swatch and layer names hold their few names alone,
// with no room for hashing them, and its records hold only what they use.
TEST_F(TextStylesTest, ADocumentWithItsTextModelHoldsOnlyWhatItUses) {
    if (HeapInUse() < 0) GTEST_SKIP() << "the heap in use is counted in sanitizer builds only";
    // 3,129; some 300 more with room for variables and hyperlinks in the text record and a copy of
    // the document's name; its own text lists and default records cost about 1 KB more
    const double kNewDocumentBytes = 3300;
    // As in the test before, one document is made ahead of the first reading so that what all of
    // them share is not charged to the ten.
    ASSERT_TRUE(HostDocuments::NewDocument().GetDataBase());
    const int documents = 10;
    // The references are kept for the name look-ups after the measurement. The vector grows
    // between the two readings, so its buffer is in the sum as well, divided over ten documents.
    std::vector<UIDRef> made;
    const long long before = HeapInUse();
    for (int i = 0; i < documents; ++i) {
        made.push_back(HostDocuments::NewDocument());
        // This checks the two default paragraph styles and also makes the document's text model
        // before the second reading; without the call the measured documents might lack part of
        // what the limit is meant to cover.
        EXPECT_EQ(2, HostTextStyles::CountStyles(made.back(), kParagraphStyleKind));
    }
    EXPECT_LE(static_cast<double>(HeapInUse() - before) / documents, kNewDocumentBytes);
    // the names are found as before
    for (const UIDRef& doc : made)
        EXPECT_EQ(HostTextStyles::GetNthStyle(doc, kParagraphStyleKind, 1),
                  HostTextStyles::FindStyle(doc, kParagraphStyleKind, PMString("[Basic Paragraph]")));
}

// New documents share their lists of styles, fonts and languages and
// their style records, made once: a document that adds or renames a style
// or adds a language gets its own copy, and the change stays in it.
TEST_F(TextStylesTest, NewDocumentsShareTheirDefaultListsUntilOneChangesThem) {
    // These two are never changed. They stay open through all rows as the holders of the shared
    // lists that the other documents are compared with.
    const UIDRef first = HostDocuments::NewDocument();
    const UIDRef second = HostDocuments::NewDocument();
    ASSERT_TRUE(first.GetDataBase() && second.GetDataBase());
    // The pointers are kept while other documents are opened and closed in the loop, so a
    // document's record must stay at its address when records are added or removed.
    textmodel::TextDoc* a = textmodel::DocOf(first);
    textmodel::TextDoc* b = textmodel::DocOf(second);
    ASSERT_TRUE(a && b);
    // Sharing is asserted before any change. Otherwise the later checks that a changed document no
    // longer shares could pass without ever having shared.
    EXPECT_TRUE(a->lists.SharesWith(b->lists));
    EXPECT_TRUE(a->styles.SharesWith(b->styles));
    const UID basic = HostTextStyles::FindStyle(first, kParagraphStyleKind, "[Basic Paragraph]");
    ASSERT_EQ(basic, HostTextStyles::FindStyle(second, kParagraphStyleKind, "[Basic Paragraph]"));
    // The four rows reach the lists by different ways: a style added, a style renamed, a language
    // added and a font family added. Each must lead to a private copy before it writes.
    struct Case {
        const char* label;
        std::function<void(const UIDRef&)> change;
        std::function<bool(const UIDRef&)> changed;
    } cases[] = {
        {"new style", [](const UIDRef& d) { HostTextStyles::CreateStyle(d, kCharacterStyleKind, "Emphasis"); },
         [](const UIDRef& d) {
             // Character styles start with the root alone, so the new style makes two and stands
             // at index 1. Asking by name and by index checks that the name look-up and the list
             // agree.
             return HostTextStyles::CountStyles(d, kCharacterStyleKind) == 2 &&
                    HostTextStyles::FindStyle(d, kCharacterStyleKind, "Emphasis") ==
                        HostTextStyles::GetNthStyle(d, kCharacterStyleKind, 1);
         }},
        {"renamed style",
         [basic](const UIDRef& d) {
             StyleInfo info;
             HostTextStyles::GetStyleInfo(UIDRef(d.GetDataBase(), basic), &info);
             info.name = "Body";
             HostTextStyles::EditStyle(UIDRef(d.GetDataBase(), basic), info, AttributeBossList());
         },
         [basic](const UIDRef& d) {
             // The new name must lead to the same UID and the old one to nothing. A look-up that
             // gained "Body" but kept "[Basic Paragraph]" would fail in the second half.
             return HostTextStyles::FindStyle(d, kParagraphStyleKind, "Body") == basic &&
                    !HostTextStyles::FindStyle(d, kParagraphStyleKind, "[Basic Paragraph]").IsValid();
         }},
        {"new language", [](const UIDRef& d) { HostLanguages::AddLanguage(d, "French"); },
         [](const UIDRef& d) {
             // A new document has two languages, so the added one makes three.
             return HostLanguages::CountLanguages(d) == 3 && HostLanguages::FindLanguage(d, "French").IsValid();
         }},
        {"new font family", [](const UIDRef& d) { HostFonts::FindFamily(d, "Some Family", kTrue); },
         [](const UIDRef& d) {
             // The change passes kTrue, which makes a family that isn't there. The question passes
             // kFalse, so that asking can't itself create the family in a document that should not
             // have it.
             return HostFonts::CountFamilies(d) == 2 && HostFonts::FindFamily(d, "Some Family", kFalse).IsValid();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Both are made anew for each row, so the counts expected above, such as three languages,
        // hold whichever rows ran before.
        const UIDRef changed = HostDocuments::NewDocument();
        const UIDRef other = HostDocuments::NewDocument();
        ASSERT_TRUE(changed.GetDataBase() && other.GetDataBase());
        c.change(changed);
        EXPECT_TRUE(c.changed(changed));
        // The lists must part from the shared ones in all four rows, the rename included, although
        // it adds no entry. Whether the style records still share is left open here, as a new
        // language need not touch them.
        EXPECT_FALSE(textmodel::DocOf(changed)->lists.SharesWith(a->lists));
        // Both documents were open before the change, so a write into the shared lists would show
        // in them at once. They must still share one copy, and not merely hold equal ones.
        for (const UIDRef& d : {first, other}) {
            EXPECT_FALSE(c.changed(d));
            EXPECT_TRUE(textmodel::DocOf(d)->lists.SharesWith(b->lists));
            EXPECT_EQ(basic, HostTextStyles::FindStyle(d, kParagraphStyleKind, "[Basic Paragraph]"));
        }
        // its other names are found as before
        EXPECT_EQ(HostTextStyles::GetRootStyle(changed, kCellStyleKind),
                  HostTextStyles::FindStyle(changed, kCellStyleKind, "[None]"));
        // The private copy has to bring along the entries of the kinds that were not changed;
        // index 1 among the table styles is the one after the root.
        EXPECT_EQ(HostTextStyles::GetNthStyle(changed, kTableStyleKind, 1),
                  HostTextStyles::FindStyle(changed, kTableStyleKind, "[Basic Table]"));
        for (const UIDRef& d : {changed, other}) HostDocuments::CloseDocument(d);
    }
}

// What making a new document allocates, its text model made with it: the
// text model's defaults are made once and shared after, the document takes
// the default styles and swatches kept from the first, and the fixed names
// it looks up are made once.
TEST_F(TextStylesTest, ANewDocumentMakesNoRecordsOfItsTextDefaults) {
    // As with the heap, a negative count means that this build keeps no count, and the test is
    // skipped.
    if (AllocationsMade() < 0) GTEST_SKIP() << "allocations are counted in sanitizer builds only";
    // 38.5 (160 when each document made its styles' and swatches' records and
    // names); making the text defaults' records anew costs some 65 more
    const double kAllocationsPerDocument = 42;
    // Makes and closes one document so that the shared defaults exist before counting starts. They
    // must outlive the document that caused them, or the next one would make them again and be
    // charged for it.
    HostDocuments::CloseDocument(HostDocuments::NewDocument());
    const int documents = 10;
    // The vector's own growth is counted too. Where capacity doubles (1, 2, 4, 8, 16), ten
    // references take five allocations, which adds 0.5 to the figure per document.
    std::vector<UIDRef> made;
    const long long before = AllocationsMade();
    for (int i = 0; i < documents; ++i) made.push_back(HostDocuments::NewDocument());
    const double perDocument = static_cast<double>(AllocationsMade() - before) / documents;
    // The limit of 42 lies 3.5 above the measured 38.5 and far below the 65 more that a fresh set
    // of text defaults would cost, so it catches that without failing over a few small
    // allocations.
    EXPECT_LE(perDocument, kAllocationsPerDocument) << "allocations per document: " << perDocument;
    // Closing waits until the count has been read, so allocations made while closing are not
    // charged to making the documents.
    for (const UIDRef& d : made) HostDocuments::CloseDocument(d);
}

TEST_F(TextStylesTest, CreationChecksNameAndKinds) {
    UID body = HostTextStyles::CreateStyle(fDoc, kParagraphStyleKind, "Body");
    ASSERT_TRUE(body.IsValid());
    // A creation goes through a command, and exactly one of them. The count is taken before the
    // rows below create further paragraph styles.
    EXPECT_EQ(1, CountCommands(kCreateParaStyleCmdBoss));
    // Built outside the table because its based-on style is looked up in the document: a character
    // root, offered as the parent of a paragraph style.
    StyleInfo basedOnChar;
    basedOnChar.name = "X";
    basedOnChar.basedOn = HostTextStyles::GetRootStyle(fDoc, kCharacterStyleKind);
    // "Body" already exists as a paragraph style when the rows run, and they share one document.
    // The taken name depends on that, and "body" is also based on it and followed by it.
    struct Case {
        const char* label;
        StyleKind kind;
        StyleInfo info;
        bool made;
    } cases[] = {
        {"taken name", kParagraphStyleKind, StyleInfo{"Body", kInvalidUID, kInvalidUID, kInvalidUID, 1, 0}, false},
        {"empty name", kParagraphStyleKind, StyleInfo{"", kInvalidUID, kInvalidUID, kInvalidUID, 1, 0}, false},
        {"same name, other kind", kCharacterStyleKind, StyleInfo{"Body", kInvalidUID, kInvalidUID, kInvalidUID, 0, 0},
         true},
        {"name differs in case", kParagraphStyleKind, StyleInfo{"body", body, body, kInvalidUID, 1, 0}, true},
        {"based on another kind", kParagraphStyleKind, basedOnChar, false},
        {"table style", kTableStyleKind, StyleInfo{"T", kInvalidUID, kInvalidUID, kInvalidUID, 2, 0}, true},
        {"cell style", kCellStyleKind, StyleInfo{"C", kInvalidUID, kInvalidUID, kInvalidUID, 3, 0}, true},
        {"object style", kObjectStyleKind, StyleInfo{"O", kInvalidUID, kInvalidUID, kInvalidUID, 4, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UID made =
            HostTextStyles::CreateStyle(fDoc, c.kind, c.info, OneAttr(kTextAttrPointSizeBoss, AttrValue::Real(9)));
        // A refused creation is known by its invalid UID; there is no error code to read. Those
        // rows end here, as there is no record to look at.
        EXPECT_EQ(c.made, made.IsValid());
        if (!made.IsValid()) continue;
        // For the row "body" this also shows that the look-up tells it from "Body", because the
        // UID found must be that of the style just made.
        EXPECT_EQ(made, HostTextStyles::FindStyle(fDoc, c.kind, c.info.name));
        // The full form keeps the based-on style as given, even an invalid one: the character
        // style "Body" is not moved under the root. The short form, checked after the loop, does
        // choose the root.
        EXPECT_EQ(c.info.basedOn, HostTextStyles::GetBasedOn(Ref(made)));
        EXPECT_EQ(c.info.nextStyle, HostTextStyles::GetNextStyle(Ref(made)));
        EXPECT_EQ(9, HostTextStyles::GetAttributes(Ref(made)).FindValue(kTextAttrPointSizeBoss)->GetReal());
    }
    // One table row and one cell row were accepted, and each style kind has a command of its own,
    // so each count is one.
    EXPECT_EQ(1, CountCommands(kCreateTableStyleCmdBoss));
    EXPECT_EQ(1, CountCommands(kCreateCellStyleCmdBoss));
    // The short form bases the style on the root, without next style.
    UIDRef s = Ref(HostTextStyles::CreateStyle(fDoc, kCharacterStyleKind, "Em"));
    // The caller gave no based-on style here, so the root found in it was filled in by the short
    // form.
    EXPECT_EQ(HostTextStyles::GetRootStyle(fDoc, kCharacterStyleKind), HostTextStyles::GetBasedOn(s));
}

TEST_F(TextStylesTest, MergedAttributesApplyTheChainFromTheRootDown) {
    // Builds a list of real values by applying them one at a time. Within a list, a class applied
    // twice would keep a single entry, so the rows below name each class once per style.
    auto attrs = [](std::initializer_list<std::pair<uint32, PMReal>> values) {
        AttributeBossList l;
        for (const auto& v : values) l.ApplyAttribute(ClassID(v.first), AttrValue::Real(v.second));
        return l;
    };
    // The values are the style's depth in the chain: 1 in A, 2 in B, 3 in C. A merged value
    // therefore tells at once which style it came from.
    UID a = HostTextStyles::CreateStyle(fDoc, kCharacterStyleKind, "A", attrs({{0x1B03, 1}, {0x1B06, 1}}));
    UID b = HostTextStyles::CreateStyle(fDoc, kCharacterStyleKind, StyleInfo{"B", a, kInvalidUID, kInvalidUID, 0, 0},
                                        attrs({{0x1B03, 2}, {0x1B15, 2}}));
    UID c = HostTextStyles::CreateStyle(fDoc, kCharacterStyleKind, StyleInfo{"C", b, kInvalidUID, kInvalidUID, 0, 0},
                                        attrs({{0x1B15, 3}}));
    // Asked of C, the merge runs root, A, B, C, and a later style replaces the values of an
    // earlier one. 0x1B15 goes from 2 to 3 on the way, and 0x1B03 from 1 to 2.
    AttributeBossList merged = HostTextStyles::GetMergedAttributes(Ref(c));
    EXPECT_EQ(2, merged.FindValue(ClassID(0x1B03))->GetReal());  // B over A
    EXPECT_EQ(1, merged.FindValue(ClassID(0x1B06))->GetReal());  // A alone
    EXPECT_EQ(3, merged.FindValue(ClassID(0x1B15))->GetReal());  // C's own
    // Four entries from A and B and one from C fall on three classes, each listed once. The count
    // also shows that the character root adds nothing.
    EXPECT_EQ(3, merged.CountBosses());
}

TEST_F(TextStylesTest, EditingKeepsTheTableSoundAndRefusesCycles) {
    UID a = HostTextStyles::CreateStyle(fDoc, kParagraphStyleKind, "A");
    // B is based on A, which is what makes the first row below a ring: A based on B would lead
    // from A to B and back to A, and a walk up the chain would never reach the root.
    UID b = HostTextStyles::CreateStyle(fDoc, kParagraphStyleKind, StyleInfo{"B", a, kInvalidUID, kInvalidUID, 1, 0});
    UID root = HostTextStyles::GetRootStyle(fDoc, kParagraphStyleKind);
    // The rows run in order on the same two styles. The refusals come first, so they also show
    // that a refused edit leaves A and its links fit for the last row, which renames it.
    struct Case {
        const char* label;
        UID style;
        StyleInfo info;
        ErrorCode result;
    } cases[] = {
        {"cycle through B", a, StyleInfo{"A", b, kInvalidUID, kInvalidUID, 1, 0}, kFailure},
        {"based on itself", a, StyleInfo{"A", a, kInvalidUID, kInvalidUID, 1, 0}, kFailure},
        {"name of another style", a, StyleInfo{"B", root, kInvalidUID, kInvalidUID, 1, 0}, kFailure},
        {"root renamed", root, StyleInfo{"Root", kInvalidUID, kInvalidUID, kInvalidUID, 1, 0}, kFailure},
        {"root based on a style", root, StyleInfo{"[No Paragraph Style]", a, kInvalidUID, kInvalidUID, 1, 0}, kFailure},
        {"next style of another kind", a,
         StyleInfo{"A", root, HostTextStyles::GetRootStyle(fDoc, kCharacterStyleKind), kInvalidUID, 1, 0}, kFailure},
        {"rename and next style", a, StyleInfo{"A2", root, b, kInvalidUID, 1, 0}, kSuccess},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.result, HostTextStyles::EditStyle(Ref(c.style), c.info, AttributeBossList()));
    }
    // A rename keeps the UID, so text and styles that refer to A need no change when its name
    // becomes "A2".
    EXPECT_EQ(a, Style(kParagraphStyleKind, "A2"));
    EXPECT_EQ(b, HostTextStyles::GetNextStyle(Ref(a)));
    // Seven edits were asked for and one was accepted: the six refused ones add nothing to the
    // count of edit commands.
    EXPECT_EQ(1, CountCommands(kEditTextStyleCmdBoss));
    // AddStyleAttributes keeps the rest of the list.
    ASSERT_EQ(kSuccess, HostTextStyles::AddStyleAttributes(Ref(b), OneAttr(ClassID(0x1B03), AttrValue::Real(8))));
    // The list passed in holds one class and not the one added just before. Two entries afterwards
    // show that the call merges into the style's list, where EditStyle replaces it.
    ASSERT_EQ(kSuccess, HostTextStyles::AddStyleAttributes(Ref(b), OneAttr(ClassID(0x1B06), AttrValue::Real(50))));
    EXPECT_EQ(2, HostTextStyles::GetAttributes(Ref(b)).CountBosses());
}

TEST_F(TextStylesTest, DeletingAStyleHandsItsUsesToItsBasedOnStyle) {
    // A story with text is needed because a style has two kinds of user, paragraphs and other
    // styles, and deletion has to see to both.
    UIDRef story = StoryOf(Frame(10, 10, 100, 100));
    Put(story, "abc");
    UID a = HostTextStyles::CreateStyle(fDoc, kParagraphStyleKind, "A");
    UID b = HostTextStyles::CreateStyle(fDoc, kParagraphStyleKind, StyleInfo{"B", a, kInvalidUID, kInvalidUID, 1, 0});
    // The chain is C, B, A, root. B is the one to go, with a user on each side: C is based on it
    // and the paragraph is set in it.
    UID c = HostTextStyles::CreateStyle(fDoc, kParagraphStyleKind, StyleInfo{"C", b, kInvalidUID, kInvalidUID, 1, 0});
    ASSERT_EQ(kSuccess, HostText::ApplyParagraphStyle(story, 0, 0, b));
    ASSERT_EQ(kSuccess, HostTextStyles::DeleteStyle(Ref(b)));
    EXPECT_FALSE(Style(kParagraphStyleKind, "B").IsValid());
    // Both users move to A, the style B was based on, and not to the root or the default. No
    // reference to the deleted UID may be left, or later look-ups would lead nowhere.
    EXPECT_EQ(a, HostText::GetParagraphStyle(story, 0));
    EXPECT_EQ(a, HostTextStyles::GetBasedOn(Ref(c)));
    // The root and the default style are refused: chains end in the one, and new stories take the
    // other.
    EXPECT_EQ(kFailure, HostTextStyles::DeleteStyle(Ref(HostTextStyles::GetRootStyle(fDoc, kParagraphStyleKind))));
    EXPECT_EQ(kFailure, HostTextStyles::DeleteStyle(Ref(HostTextStyles::GetDefaultStyle(fDoc, kParagraphStyleKind))));
}

TEST_F(TextStylesTest, DefaultStyleChangesWhatNewStoriesTake) {
    UID body = HostTextStyles::CreateStyle(fDoc, kParagraphStyleKind, "Body");
    // The kind is checked against the style, so a paragraph style can't become the default for
    // characters. The refusal comes first, to show that it doesn't stand in the way of the valid
    // call.
    EXPECT_EQ(kFailure, HostTextStyles::SetDefaultStyle(fDoc, kCharacterStyleKind, body));
    ASSERT_EQ(kSuccess, HostTextStyles::SetDefaultStyle(fDoc, kParagraphStyleKind, body));
    // The frame is made after the change, because the default is taken when a story is made.
    EXPECT_EQ(body, HostText::GetParagraphStyle(StoryOf(Frame(10, 10, 50, 50)), 0));
}

TEST_F(TextStylesTest, StylesAndExportTagsSurviveSaveAndOpen) {
    // The styles cover what a file has to carry: an attribute on A, links from B to A as both
    // based-on and next style, an export tag on B, and lists on an object style and a cell style.
    UID a = HostTextStyles::CreateStyle(fDoc, kParagraphStyleKind, "A", OneAttr(ClassID(0x1A401), AttrValue::Int32(1)));
    UID b = HostTextStyles::CreateStyle(fDoc, kParagraphStyleKind, StyleInfo{"B", a, a, kInvalidUID, 1, 0});
    UID o = HostTextStyles::CreateStyle(fDoc, kObjectStyleKind, "Obj", OneAttr(ClassID(0x1B03), AttrValue::Real(3)));
    HostTextStyles::SetExportTag(Ref(b), "EPUB", "h2");
    UID cell = HostTextStyles::CreateStyle(fDoc, kCellStyleKind, "Cell", OneAttr(ClassID(0xB62B), AttrValue::Real(4)));
    ASSERT_TRUE(a.IsValid() && b.IsValid() && o.IsValid() && cell.IsValid());
    // Afterwards fDoc is the reopened document. The UIDs from above remain good and Ref joins them
    // to the new database, which is why plain UIDs were kept and not UIDRefs.
    SaveAndReopen("styles.indd");
    ASSERT_TRUE(HostDocuments::IsDocument(fDoc));
    EXPECT_EQ(a, Style(kParagraphStyleKind, "A"));
    EXPECT_EQ(a, HostTextStyles::GetBasedOn(Ref(b)));
    EXPECT_EQ(a, HostTextStyles::GetNextStyle(Ref(b)));
    EXPECT_EQ(PMString("h2"), HostTextStyles::GetExportTag(Ref(b), "EPUB"));
    // B has no attributes of its own, so the value 1 is read from A. This needs the based-on link
    // and A's list both to have come back from the file.
    EXPECT_EQ(1, HostTextStyles::GetMergedAttributes(Ref(b)).FindValue(ClassID(0x1A401))->GetInt());
    EXPECT_EQ(3, HostTextStyles::GetAttributes(Ref(o)).FindValue(ClassID(0x1B03))->GetReal());
    EXPECT_EQ(4, HostTextStyles::GetAttributes(Ref(cell)).FindValue(ClassID(0xB62B))->GetReal());
    EXPECT_EQ(PMString("[Basic Paragraph]"),
              HostTextStyles::GetName(Ref(HostTextStyles::GetDefaultStyle(fDoc, kParagraphStyleKind))));
}

// A file without its text section opens with a new document's text
// defaults, and saves a file that opens again: the defaults made on
// reading are objects of the file it writes.
TEST_F(TextStylesTest, AFileWithoutItsTextSectionOpensWithDefaultsAndSavesWhole) {
    const std::string path = fDir->File("no-text.indd");
    // A copy is saved, so fDoc stays tied to its own file while the copy's content is taken apart.
    ASSERT_EQ(kSuccess, HostDocuments::SaveACopy(fDoc, IDFile(path)));
    nlohmann::json file = nlohmann::json::parse(ReadWholeFileText(path));
    ASSERT_FALSE(file.contains("base"));  // the file whole, not a patch of a base
    // Erasing a key gives the number of entries removed. Asserting 1 makes sure the file really
    // had a text section, without which the test would prove nothing.
    ASSERT_EQ(1u, file["modules"].erase("text"));
    ASSERT_TRUE(WriteFileText(path, file.dump()));
    // The original is closed before fDoc is given the opened file, so it isn't left open with
    // nothing referring to it.
    ASSERT_EQ(kSuccess, HostDocuments::CloseDocument(fDoc));

    ErrorCode error = kFailure;
    // Put into fDoc so that SaveAndReopen and the fixture's other helpers act on the document that
    // was read without text.
    fDoc = HostDocuments::OpenDocument(IDFile(path), &error);
    ASSERT_EQ(kSuccess, error) << HostDocumentFile::GetReadFailure();
    // saved before anything asks for its text
    SaveAndReopen("no-text.indd");
    // A second open is the real check. Defaults that existed in memory but were not written as
    // objects of the file would leave it with references to nothing.
    ASSERT_TRUE(HostDocuments::IsDocument(fDoc)) << HostDocumentFile::GetReadFailure();
    EXPECT_EQ(PMString("[Basic Paragraph]"),
              HostTextStyles::GetName(Ref(HostTextStyles::GetDefaultStyle(fDoc, kParagraphStyleKind))));
}

// Look-up by name keeps up with renames, deletions, re-creations under a
// freed name and a file round trip; names are exact and kept per kind.
TEST_F(TextStylesTest, FindStyleKeepsUpWithRenamesDeletionsAndReopening) {
    // Changes the name alone. EditStyle replaces the whole attribute list, so the present list is
    // read and handed back; an empty one would strip the style.
    auto rename = [&](UID style, const char* name) {
        StyleInfo info;
        EXPECT_TRUE(HostTextStyles::GetStyleInfo(Ref(style), &info));
        info.name = name;
        return HostTextStyles::EditStyle(Ref(style), info, HostTextStyles::GetAttributes(Ref(style)));
    };
    // The same name is used in two kinds, and then "A" and "B" are freed in two ways, by a rename
    // and by a deletion, before new styles take them. A look-up left behind would still give the
    // old UIDs.
    UID a = HostTextStyles::CreateStyle(fDoc, kParagraphStyleKind, "A");
    UID b = HostTextStyles::CreateStyle(fDoc, kParagraphStyleKind, "B");
    UID charA = HostTextStyles::CreateStyle(fDoc, kCharacterStyleKind, "A");
    ASSERT_TRUE(a.IsValid() && b.IsValid() && charA.IsValid());
    ASSERT_EQ(kSuccess, rename(a, "Renamed"));
    ASSERT_EQ(kSuccess, HostTextStyles::DeleteStyle(Ref(b)));
    UID b2 = HostTextStyles::CreateStyle(fDoc, kParagraphStyleKind, "B");
    UID a2 = HostTextStyles::CreateStyle(fDoc, kParagraphStyleKind, "A");  // the freed name
    ASSERT_TRUE(b2.IsValid() && a2.IsValid());
    // The refused rename must change nothing: the rows below expect "Renamed" to be the first
    // style still, and "A" the second.
    EXPECT_EQ(kFailure, rename(a2, "Renamed"));
    // A change of attributes also goes through the style's record. It must not disturb the name
    // under which the style is found.
    ASSERT_EQ(kSuccess, HostTextStyles::AddStyleAttributes(Ref(a2), OneAttr(ClassID(0x1B03), AttrValue::Real(9))));
    const UID basic = HostTextStyles::GetDefaultStyle(fDoc, kParagraphStyleKind);
    struct Case {
        StyleKind kind;
        const char* name;
        UID expected;
    };
    // The last rows of interest are the misses: "a" differs in case, "Renamed " has a space at its
    // end, and "Renamed" is asked for among the character styles, where it was never used.
    const Case cases[] = {
        {kParagraphStyleKind, "Renamed", a},
        {kParagraphStyleKind, "A", a2},
        {kParagraphStyleKind, "B", b2},
        {kParagraphStyleKind, "a", kInvalidUID},
        {kParagraphStyleKind, "Renamed ", kInvalidUID},
        {kCharacterStyleKind, "A", charA},
        {kCharacterStyleKind, "Renamed", kInvalidUID},
        {kParagraphStyleKind, "[Basic Paragraph]", basic},
    };
    // Run before and after reopening with the same UIDs, so the look-up built up by edits and the
    // one built from the file have to give the same answers.
    auto check = [&](const std::string& when) {
        for (const Case& c : cases)
            EXPECT_EQ(c.expected, Style(c.kind, c.name)) << when << ": " << c.kind << " " << c.name;
    };
    check("made");
    SaveAndReopen("find-styles.indd");
    ASSERT_TRUE(HostDocuments::IsDocument(fDoc));
    check("reopened");
    // Edits after opening must update the look-up that came from the file as well. The old name
    // has to stop working, not just the new one start.
    ASSERT_EQ(kSuccess, rename(a, "Again"));
    EXPECT_EQ(a, Style(kParagraphStyleKind, "Again"));
    EXPECT_EQ(kInvalidUID, Style(kParagraphStyleKind, "Renamed"));
    ASSERT_EQ(kSuccess, HostTextStyles::DeleteStyle(Ref(b2)));
    EXPECT_EQ(kInvalidUID, Style(kParagraphStyleKind, "B"));
    // "A" belongs to the re-created style, so creation is refused: the check for taken names sees
    // styles that were read from the file.
    EXPECT_EQ(kInvalidUID, HostTextStyles::CreateStyle(fDoc, kParagraphStyleKind, "A"));
}

// The missing-font query reads every paragraph, also those inside a
// character run that began in a paragraph of another style; the face used
// instead is the family's nearest face, or the fallback family's.
TEST_F(TextStylesTest, MissingFontsOfEveryParagraphAndTheFacesUsedInstead) {
    // kTrue makes a family entry for a name that is not installed, so that a style can refer to a
    // font the machine lacks.
    const UID nowhere = HostFonts::FindFamily(fDoc, "Nowhere Sans", kTrue);
    AttributeBossList attributes = OneAttr(kTextAttrFontUIDBoss, AttrValue::MakeUID(nowhere));
    attributes.ApplyAttribute(kTextAttrFontStyleBoss, AttrValue::String("Bold"));
    const UID body = HostTextStyles::CreateStyle(fDoc, kParagraphStyleKind, "Body", attributes);
    UIDRef story = StoryOf(Frame(10, 10, 100, 100));
    Put(story, "first\rsecond");
    // "first" and its return take positions 0 to 5, so 6 is the first letter of "second", and the
    // style goes to that paragraph alone.
    ASSERT_EQ(kSuccess, HostText::ApplyParagraphStyle(story, 6, 6, body));
    // This is the condition the test rests on. One run covers both paragraphs, as a paragraph
    // style doesn't split it. Judged by where the run starts, the text would seem to use just the
    // installed font of the first paragraph.
    ASSERT_EQ(1u, HostText::GetCharacterRuns(story).size());
    const auto fonts = HostFonts::GetMissingFonts(fDoc);
    ASSERT_EQ(1u, fonts.size());
    EXPECT_EQ(std::make_pair(PMString("Nowhere Sans"), PMString("Bold")), fonts[0]);

    // "Heavy Oblique" counts as bold and italic, so it becomes "Bold Italic" within its own
    // family. "Nowhere Sans" has no family to search: its "Book" becomes the fallback family's
    // "Regular". An installed face is given back as it is.
    struct Case {
        const char *family, *face, *usedFamily, *usedFace;
    } cases[] = {
        {"Nowhere Sans", "Bold", "Liberation Serif", "Bold"},
        {"Nowhere Sans", "Book", "Liberation Serif", "Regular"},
        {"DejaVu Serif", "Heavy Oblique", "DejaVu Serif", "Bold Italic"},
        {"Liberation Sans", "Italic", "Liberation Sans", "Italic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family) + " " + c.face);
        EXPECT_EQ(std::make_pair(PMString(c.usedFamily), PMString(c.usedFace)),
                  HostFonts::GetFaceUsedFor(c.family, c.face));
    }
}

TEST_F(TextStylesTest, FontsLanguagesAndMissingFonts) {
    // The installed families are fontconfig's; a regular face answers to
    // "Regular" and "Book", an oblique one also to "Italic".
    EXPECT_TRUE(HostFonts::IsInstalled("Liberation Sans"));
    // The family alone isn't enough: "Liberation Sans" is installed but has no "Black", and a
    // query for that face must say so.
    EXPECT_TRUE(HostFonts::HasFace("Liberation Sans", "Bold Italic"));
    EXPECT_FALSE(HostFonts::HasFace("Liberation Sans", "Black"));
    EXPECT_TRUE(HostFonts::HasFace("DejaVu Sans", "Regular"));
    EXPECT_TRUE(HostFonts::HasFace("DejaVu Sans", "Book"));
    EXPECT_TRUE(HostFonts::HasFace("DejaVu Sans", "Italic"));
    EXPECT_FALSE(HostFonts::IsInstalled("Nowhere Sans"));
    // Bold and italic are judged from the face's name alone, with no family given. Heavier names
    // such as "Semibold" and "Black" count as bold, and "Bold Italic" answers yes to all three
    // questions.
    struct Face {
        const char* name;
        bool bold, italic, boldItalic;
    } faces[] = {{"Bold", true, false, false},     {"Black", true, false, false},   {"Heavy", true, false, false},
                 {"Italic", false, true, false},   {"Oblique", false, true, false}, {"Bold Italic", true, true, true},
                 {"Semibold", true, false, false}, {"Regular", false, false, false}};
    for (const Face& f : faces) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.bold, HostFonts::IsBoldFace(f.name) != 0);
        EXPECT_EQ(f.italic, HostFonts::IsItalicFace(f.name) != 0);
        EXPECT_EQ(f.boldItalic, HostFonts::IsBoldItalicFace(f.name) != 0);
    }
    // Without kTrue the look-up doesn't make a family. With it, the first call makes one and the
    // second gives the same UID, so a name never gets two entries.
    EXPECT_FALSE(HostFonts::FindFamily(fDoc, "Nowhere Sans").IsValid());
    UID missing = HostFonts::FindFamily(fDoc, "Nowhere Sans", kTrue);
    ASSERT_TRUE(missing.IsValid());
    EXPECT_EQ(missing, HostFonts::FindFamily(fDoc, "Nowhere Sans", kTrue));
    EXPECT_EQ(PMString("Nowhere Sans"), HostFonts::GetFamilyName(Ref(missing)));

    // The family "Nowhere Sans" now has an entry but no text uses it. A font is missing only when
    // text asks for it.
    EXPECT_EQ(0, HostFonts::CountMissingFonts(fDoc));
    UIDRef story = StoryOf(Frame(10, 10, 100, 100));
    Put(story, "abcdef");
    AttributeBossList a = OneAttr(kTextAttrFontUIDBoss, AttrValue::MakeUID(missing));
    // The arguments are a position and a length: "ab" gets the missing family. Its face is not set
    // here and comes from the root style, so it's reported as "Regular".
    ASSERT_EQ(kSuccess, HostText::ApplyCharacterAttributes(story, 0, 2, a));
    // The letter "e" keeps its installed family but asks for a face that family lacks. That is the
    // second way in which a font can be missing.
    ASSERT_EQ(kSuccess, HostText::ApplyCharacterAttributes(
                            story, 4, 1, OneAttr(kTextAttrFontStyleBoss, AttrValue::String("Heavy"))));
    auto fonts = HostFonts::GetMissingFonts(fDoc);
    ASSERT_EQ(2u, fonts.size());
    EXPECT_EQ(PMString("Nowhere Sans"), fonts[0].first);
    EXPECT_EQ(PMString("Regular"), fonts[0].second);
    EXPECT_EQ(PMString("Liberation Serif"), fonts[1].first);
    EXPECT_EQ(PMString("Heavy"), fonts[1].second);
    // This replaces the installed set, it doesn't add to it, so "Liberation Serif" is listed again
    // with the one face that was missing. Both fonts then count as found, with no change to the
    // text.
    HostFonts::SetInstalledFamilies({{"Nowhere Sans", {"Regular"}}, {"Liberation Serif", {"Regular", "Heavy"}}});
    EXPECT_EQ(0, HostFonts::CountMissingFonts(fDoc));
    // No document gives -1, which keeps it apart from a document with no missing fonts, which
    // gives 0.
    EXPECT_EQ(-1, HostFonts::CountMissingFonts(UIDRef::gNull));
    // Without the settings as the source, the host's defaults are installed.
    const HostFonts::InstalledFamiliesSource settings = HostFonts::SetInstalledFamiliesSource(nullptr);
    // Setting a source gives back the one before it. It must be there, because it is put back
    // below and the later checks depend on it.
    ASSERT_NE(nullptr, settings) << "the testing module's settings give the installed set";
    // The set given above belongs to the settings. With them out of the way it has no effect, and
    // both fonts are missing again.
    EXPECT_EQ(2, HostFonts::CountMissingFonts(fDoc));
    // With the source back the count is 0 again, so the set was kept in the settings meanwhile.
    // The reset then clears it, and the same two fonts are missing as at the start.
    HostFonts::SetInstalledFamiliesSource(settings);
    EXPECT_EQ(0, HostFonts::CountMissingFonts(fDoc));
    HostFonts::ResetInstalledFamilies();
    EXPECT_EQ(2, HostFonts::CountMissingFonts(fDoc));

    EXPECT_TRUE(HostLanguages::FindLanguage(fDoc, "English: USA").IsValid());
    EXPECT_FALSE(HostLanguages::FindLanguage(fDoc, "French").IsValid());
    UID french = HostLanguages::AddLanguage(fDoc, "French");
    ASSERT_TRUE(french.IsValid());
    // Adding a language that is there gives its UID and runs no second command, which the count of
    // one below confirms.
    EXPECT_EQ(french, HostLanguages::AddLanguage(fDoc, "French"));
    EXPECT_EQ(1, CountCommands(kAddLanguageCmdBoss));
    // A name the host doesn't know is refused and leaves no entry, so the final count is the two
    // languages of a new document and French.
    EXPECT_FALSE(HostLanguages::AddLanguage(fDoc, "Klingon").IsValid());
    EXPECT_EQ(PMString("French"), HostLanguages::GetLanguageName(Ref(french)));
    EXPECT_EQ(3, HostLanguages::CountLanguages(fDoc));
}

// A style table holds its records through one counted pointer: tables that
// share a map leave it as it is when one of them changes (that one changes
// a copy), a table held alone changes in place, and a table outlives the
// others that shared its map.
struct StyleTableShareCase {
    // Becomes part of the test's name, so it may hold letters, digits and underscores alone, and
    // no two rows may have the same.
    const char* name;
    int holders;   // tables sharing the first one's map (the first among them)
    int changed;   // which of them changes a record
    int dropped;   // which of them goes first (-1: none)
};
// The number left decides what is expected. Three holders less one dropped leaves two, so the
// change makes a copy; two less one leaves one, and the change is made in place although the map
// was shared before.
const StyleTableShareCase kStyleTableShares[] = {
    {"AloneChangesInPlace", 1, 0, -1},
    {"SharedFirstChangesACopy", 2, 0, -1},
    {"SharedSecondChangesACopy", 2, 1, -1},
    {"ThreeSharedLastChangesAfterTheFirstWent", 3, 2, 0},
    {"SharedChangedOneOutlivesTheOther", 2, 1, 0},
};

class StyleTableShareTest : public ::testing::TestWithParam<StyleTableShareCase> {};

TEST_P(StyleTableShareTest, ChangesOnlyItsOwnTable) {
    const StyleTableShareCase& c = GetParam();
    std::vector<std::unique_ptr<textmodel::StyleTable>> tables;
    // Held by pointer so that one table can be destroyed early while the others keep their places
    // and indexes in the vector.
    tables.push_back(std::make_unique<textmodel::StyleTable>());
    EXPECT_EQ(tables[0]->size(), 0u);
    // Reading a record that isn't there gives null, while the subscript used next makes one.
    EXPECT_EQ(tables[0]->Get(7), nullptr);
    (*tables[0])[7].info.name = "Body";
    (*tables[0])[9].info.name = "Head";
    // Copying a table copies no records: the copies share the first one's map, which the next loop
    // checks before anything is changed.
    for (int i = 1; i < c.holders; ++i) tables.push_back(std::make_unique<textmodel::StyleTable>(*tables[0]));
    for (int i = 1; i < c.holders; ++i) EXPECT_TRUE(tables[i]->SharesWith(*tables[0]));
    // Kept as an address to compare, not to read through. If it is the same after the change, the
    // record was changed where it stood; if not, the table went over to a copy.
    const textmodel::StyleData* before = tables[c.changed]->Get(7);
    // The other holder goes before the change, so that the table has to notice that it is now
    // alone and needs no copy.
    if (c.dropped >= 0 && c.dropped != c.changed) tables[c.dropped].reset();
    // The first Edit of a shared table makes the copy. The second finds the table alone with its
    // map and gives the same record, so the new name lands where later reads look.
    ASSERT_NE(tables[c.changed]->Edit(7), nullptr);
    tables[c.changed]->Edit(7)->info.name = "Changed";
    EXPECT_EQ(tables[c.changed]->Edit(8), nullptr);  // no record: none made
    EXPECT_EQ(tables[c.changed]->size(), 2u);
    // With holders 3 and one dropped, 2 are left and this is false; with holders 2 and one
    // dropped, it is true.
    const bool alone = c.holders - (c.dropped >= 0 ? 1 : 0) == 1;
    // a table held alone keeps its records where they were
    EXPECT_EQ(tables[c.changed]->Get(7) == before, alone);
    // Dropped tables are null and passed over. In the rest, record 9 must be unharmed everywhere,
    // and record 7 changed in one table only.
    for (int i = 0; i < c.holders; ++i) {
        if (!tables[i]) continue;
        EXPECT_EQ(tables[i]->Get(9)->info.name, PMString("Head"));
        EXPECT_EQ(tables[i]->Get(7)->info.name, PMString(i == c.changed ? "Changed" : "Body")) << i;
        if (i != c.changed) {
            // Equal names would not be enough to show that the two have parted, so the maps
            // themselves are compared.
            EXPECT_FALSE(tables[i]->SharesWith(*tables[c.changed]));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, StyleTableShareTest, ::testing::ValuesIn(kStyleTableShares),
                         CaseNameOf<&StyleTableShareCase::name>());

// The text model's record of a document lies under every open document,
// in a hash node: 96 with its style table held by a shared_ptr (a node of
// the allocator's next size up).
TEST(TextDocRecordTest, HoldsItsStyleTableInAWord) {
    // A table of one pointer fits here. A shared_ptr, commonly two pointers wide, would not, so
    // going back to one fails on this line.
    EXPECT_LE(sizeof(textmodel::StyleTable), sizeof(void*));
    // The limit is for the record itself; the hash node adds its own link to it. A new field has
    // to fit into the 88 bytes or take the place of something else.
    EXPECT_LE(sizeof(textmodel::TextDoc), 88u);
}

// The document's style of the kind and name.
UIDRef StyleRef(const UIDRef& doc, StyleKind kind, const char* name) {
    // A name that isn't found gives a reference with the document's database and an invalid UID,
    // so the calls made with it have to report the failure.
    return UIDRef(doc.GetDataBase(), HostTextStyles::FindStyle(doc, kind, name));
}

// Each save writes the attribute lists as the document holds them at that
// save: after a save, a change to a style's attributes or to the local
// attributes of the text (lists that new documents share, and lists of the
// document's own) reads back from the next save as changed.
TEST_F(TextStylesTest, SavesAfterAttributeChangesReadBackAsTheDocumentHolds) {
    // Each change gives back the error code of its call, so that a change that was refused stops
    // the test instead of comparing two equal saves. The story is passed for the rows that change
    // text.
    struct Case {
        const char* label;
        std::function<ErrorCode(const UIDRef& doc, const UIDRef& story)> change;
    } cases[] = {
        {"root paragraph style gets a new size",
         [](const UIDRef& doc, const UIDRef&) {
             return HostTextStyles::AddStyleAttributes(StyleRef(doc, kParagraphStyleKind, "[No Paragraph Style]"),
                                                       OneAttr(kTextAttrPointSizeBoss, AttrValue::Real(31)));
         }},
        {"basic table style loses its attributes",
         [](const UIDRef& doc, const UIDRef&) {
             const UIDRef style = StyleRef(doc, kTableStyleKind, "[Basic Table]");
             StyleInfo info;
             HostTextStyles::GetStyleInfo(style, &info);
             // EditStyle replaces the list, so an empty one takes away the borders the style has
             // by default. The file must then say that the list is empty, or reading would bring
             // the defaults back.
             return HostTextStyles::EditStyle(style, info, AttributeBossList());
         }},
        {"own style edited again",
         [](const UIDRef& doc, const UIDRef&) {
             // "Own" is made with 9 points before the first save and gets 17 after it, so a list
             // kept from that save would read back as 9.
             return HostTextStyles::AddStyleAttributes(StyleRef(doc, kParagraphStyleKind, "Own"),
                                                       OneAttr(kTextAttrPointSizeBoss, AttrValue::Real(17)));
         }},
        {"local size of a word changed",
         [](const UIDRef&, const UIDRef& story) {
             // Four characters from position 0 are "Some", which had 5 points at the first save.
             // The row after this one takes the same override away altogether.
             return HostText::ApplyCharacterAttributes(story, 0, 4,
                                                       OneAttr(kTextAttrPointSizeBoss, AttrValue::Real(7)));
         }},
        {"local attributes of a word cleared",
         [](const UIDRef&, const UIDRef& story) { return HostText::ClearCharacterOverrides(story, 0, 4); }},
        {"local attributes of a paragraph added",
         [](const UIDRef&, const UIDRef& story) {
             return HostText::ApplyParagraphAttributes(story, 0, 0, OneAttr(kTextAttrLeadBoss, AttrValue::Real(20)));
         }},
    };
    // Goes through the kinds and their styles in a fixed order, so the lists taken before saving
    // and after reading can be compared index by index. It takes the styles' own lists, where a
    // merged list could hide a loss in one of them.
    auto styleLists = [](const UIDRef& doc) {
        std::vector<AttributeBossList> lists;
        for (StyleKind kind :
             {kParagraphStyleKind, kCharacterStyleKind, kTableStyleKind, kCellStyleKind, kObjectStyleKind})
            for (int32 i = 0; i < HostTextStyles::CountStyles(doc, kind); ++i)
                lists.push_back(HostTextStyles::GetAttributes(
                    UIDRef(doc.GetDataBase(), HostTextStyles::GetNthStyle(doc, kind, i))));
        return lists;
    };
    // The rows make their own documents, so the fixture's is closed first and not left open behind
    // them.
    HostDocuments::CloseDocument(fDoc);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh document for each row, so that its default lists are again those shared with new
        // documents and no earlier change is in the file.
        fDoc = HostDocuments::NewDocument();
        ASSERT_TRUE(fDoc.GetDataBase());
        ASSERT_TRUE(HostTextStyles::CreateStyle(fDoc, kParagraphStyleKind, "Own",
                                                OneAttr(kTextAttrPointSizeBoss, AttrValue::Real(9)))
                        .IsValid());
        const UIDRef story = StoryOf(Frame(10, 10, 200, 100));
        Put(story, "Some words here");
        ASSERT_EQ(kSuccess,
                  HostText::ApplyCharacterAttributes(story, 0, 4, OneAttr(kTextAttrPointSizeBoss, AttrValue::Real(5))));
        const std::string name = "change" + std::to_string(++n);
        // This save is what the test is about: whatever it writes or keeps must not be used again
        // for lists that change afterwards. Without it the second save would be the first, and
        // could not be out of date.
        ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(fDoc, IDFile(fDir->File(name + "-before.indd"))));
        ASSERT_EQ(kSuccess, c.change(fDoc, story));
        // Taken from the document in memory after the change and before it is closed; this is what
        // the file has to give back.
        const std::vector<AttributeBossList> styles = styleLists(fDoc);
        std::vector<AttributeBossList> charOverrides, paraOverrides;
        // Overrides are read position by position, not by run, so the check holds even if the text
        // is divided into runs differently after reading.
        for (int32 i = 0; i < HostText::GetLength(story); ++i) {
            charOverrides.push_back(HostText::GetCharacterOverrides(story, i));
            paraOverrides.push_back(HostText::GetParagraphOverrides(story, i));
        }
        // The story's reference is bound to the database that is about to be closed. Its UID is
        // kept, and Ref makes a reference into the reopened document from it.
        const UID storyUID = story.GetUID();
        SaveAndReopen(name + "-after.indd");
        ASSERT_TRUE(HostDocuments::IsDocument(fDoc));
        const std::vector<AttributeBossList> readStyles = styleLists(fDoc);
        ASSERT_EQ(styles.size(), readStyles.size());
        for (size_t i = 0; i < styles.size(); ++i) EXPECT_TRUE(styles[i] == readStyles[i]) << "style " << i;
        const UIDRef read = Ref(storyUID);
        // The lengths are compared first, so that the loop below stays within the lists taken
        // before saving.
        ASSERT_EQ(static_cast<int32>(charOverrides.size()), HostText::GetLength(read));
        for (int32 i = 0; i < HostText::GetLength(read); ++i) {
            const size_t at = static_cast<size_t>(i);
            EXPECT_TRUE(charOverrides[at] == HostText::GetCharacterOverrides(read, i)) << "character " << i;
            EXPECT_TRUE(paraOverrides[at] == HostText::GetParagraphOverrides(read, i)) << "character " << i;
        }
        HostDocuments::CloseDocument(fDoc);
    }
    // The last row closed its document, so the fixture gets an open one again before the test
    // ends.
    fDoc = HostDocuments::NewDocument();
}

}  // namespace
