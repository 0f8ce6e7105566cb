// The document and book files' checks: a file with one broken value is
// refused, and the refusal names that value's key path (modules' sections
// included).
#include "DocumentTestSupport.h"
#include "AnchoredObjects.h"
#include "CaseName.h"
#include "Interactive.h"
#include "Tables.h"
#include "TextModel.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// The UID text of the list's element, as the record tables key it.
std::string Key(const json& list, size_t index) { return std::to_string(list.at(index).get<uint32>()); }
// The lists hold UIDs as numbers, while the record tables are keyed by their text: for [12, 15],
// index 1 gives "15". An index past the end throws, so the saved file has to hold the element.
std::string DocKey(const json& j, const char* list, size_t index) { return Key(j["document"][list], index); }
// The first record of the table, by key.
std::string FirstKey(const json& j, const char* table) { return j[table].begin().key(); }
// The first page item of a kind (1 spline, 2 group, 3 image).
std::string ItemKey(const json& j, int kind) {
    // Objects iterate in the order of their keys as text, so "10" comes before "9": the first item
    // is not necessarily the one with the lowest UID.
    for (auto it = j["items"].begin(); it != j["items"].end(); ++it)
        if (it.value()["kind"] == kind) return it.key();
    // An empty key means the saved file has no item of this kind; SavedFile has to make one for
    // the cases that ask for it.
    return std::string();
}
// Record keys are written in brackets and quotes, members with a dot: Rec("pages", "12") +
// ".width" is pages["12"].width.
std::string Rec(const char* table, const std::string& key) { return std::string(table) + "[\"" + key + "\"]"; }

// One damage and the refusal it has to cause. The path function is given the file before breakIt
// changes it, so the size of a list there is the index an appended element will have.
struct BrokenFileCase {
    const char* name;
    bool book;
    void (*breakIt)(json& file);
    std::string (*path)(const json& intact);  // the key path the refusal names
    ErrorCode error = kNotADocumentError;
};

// Each row but Intact spoils one thing in a file that otherwise reads well. Intact is the control:
// it shows that SavedFile's content, parsed and written again, is accepted, so a refusal in
// another row comes from its damage. The lambdas capture nothing, which lets them convert to the
// plain function pointers of the struct.
const BrokenFileCase kBrokenFiles[] = {
    {"Intact", false, [](json&) {}, [](const json&) { return std::string(); }, kSuccess},
    {"OtherFormat", false, [](json& j) { j["format"] = "layout-host-other"; },
     [](const json&) { return std::string("format"); }},
    {"LaterVersion", false, [](json& j) { j["version"] = HostDocumentFile::kVersion + 1; },
     [](const json&) { return std::string("version"); }, kDocumentVersionError},
    {"NameMissing", false, [](json& j) { j.erase("name"); }, [](const json&) { return std::string("name"); }},
    {"RootNotANumber", false, [](json& j) { j["root"] = "1"; }, [](const json&) { return std::string("root"); }},
    {"ObjectWithoutClass", false, [](json& j) { j["objects"][2].erase("class"); },
     [](const json&) { return std::string("objects[2].class"); }},
    {"ObjectDataNotBase64", false,
     [](json& j) {
         // The entry has the right shape, but "*" is outside the Base64 alphabet, so the failing
         // value is the text and not the entry around it.
         j["objects"][0]["data"] = json::array({{{"impl", 1}, {"bytes", "*"}}});
     },
     [](const json&) { return std::string("objects[0].data[0].bytes"); }},
    {"DocumentListNotAnArray", false, [](json& j) { j["document"]["layers"] = 3; },
     [](const json&) { return std::string("document.layers"); }},
    {"DocumentLabelNotText", false, [](json& j) { j["document"]["labels"]["keyed"]["Key"] = 1; },
     [](const json&) { return std::string("document.labels.keyed[\"Key\"]"); }},
    {"WatermarkSizeWithAFraction", false, [](json& j) { j["document"]["preferences"]["watermark"]["pointSize"] = 1.5; },
     [](const json&) { return std::string("document.preferences.watermark.pointSize"); }},
    {"PageSetupBleedShort", false,
     [](json& j) {
         // A braced list of numbers becomes a JSON array, here with two elements, so the path
         // names the array itself and not an element.
         j["document"]["preferences"]["pageSetup"]["bleed"] = {0, 0};
     },
     [](const json&) { return std::string("document.preferences.pageSetup.bleed"); }},
    {"RecordKeyNotAUID", false, [](json& j) { j["spreads"]["first"] = json::object(); },
     [](const json&) { return Rec("spreads", "first"); }},
    {"RecordKeyEmpty", false, [](json& j) { j["layers"][""] = json::object(); },
     [](const json&) { return Rec("layers", ""); }},
    {"PageWidthText", false, [](json& j) { j["pages"][FirstKey(j, "pages")]["width"] = "wide"; },
     [](const json& j) { return Rec("pages", FirstKey(j, "pages")) + ".width"; }},
    {"SpreadPageNegative", false, [](json& j) { j["spreads"][DocKey(j, "spreads", 0)]["pages"][0] = -1; },
     [](const json& j) { return Rec("spreads", DocKey(j, "spreads", 0)) + ".pages[0]"; }},
    {"SpreadPageWithoutRecord", false, [](json& j) { j["spreads"][DocKey(j, "spreads", 0)]["pages"][0] = 999999; },
     [](const json& j) { return Rec("spreads", DocKey(j, "spreads", 0)) + ".pages[0]"; }},
    {"SpreadTransitionSpeedNegative", false,
     [](json& j) { j["spreads"][DocKey(j, "spreads", 0)]["transition"]["speed"] = -4; },
     [](const json& j) { return Rec("spreads", DocKey(j, "spreads", 0)) + ".transition.speed"; }},
    {"ItemKindOutOfRange", false, [](json& j) { j["items"][ItemKey(j, 1)]["kind"] = 99; },
     [](const json& j) { return Rec("items", ItemKey(j, 1)) + ".kind"; }},
    {"ItemWrapOffsetsShort", false,
     [](json& j) {
         j["items"][ItemKey(j, 1)]["wrap"]["offsets"] = {1, 2};
     },
     [](const json& j) { return Rec("items", ItemKey(j, 1)) + ".wrap.offsets"; }},
    {"ItemCornerRadiusText", false,
     [](json& j) {
         // corners that hold their defaults are left out of the file: four that do
         json& corners = j["items"][ItemKey(j, 1)]["corners"];
         // Asking a non-const object for a member it lacks adds it as null, which is how corners
         // left out of the file show here.
         if (corners.is_null()) corners = json::array({json::object(), json::object(), json::object(), json::object()});
         corners[2]["radius"] = "round";
     },
     [](const json& j) { return Rec("items", ItemKey(j, 1)) + ".corners[2].radius"; }},
    {"ItemMatrixShort", false,
     [](json& j) {
         j["items"][ItemKey(j, 1)]["matrix"] = {1, 0, 0, 1};
     },
     [](const json& j) { return Rec("items", ItemKey(j, 1)) + ".matrix"; }},
    {"ItemStrokeColorWithoutRecord", false, [](json& j) { j["items"][ItemKey(j, 1)]["strokeColor"] = 999999; },
     [](const json& j) { return Rec("items", ItemKey(j, 1)) + ".strokeColor"; }},
    {"GroupMemberWithoutRecord", false, [](json& j) { j["items"][ItemKey(j, 2)]["children"].push_back(999999); },
     [](const json& j) { return Rec("items", ItemKey(j, 2)) + ".children[2]"; }},
    {"ActiveLayerIsThePagesLayer", false, [](json& j) { j["document"]["activeLayer"] = j["document"]["layers"][0]; },
     [](const json&) { return std::string("document.activeLayer"); }},
    {"MasterListedTwice", false, [](json& j) { j["document"]["masters"].push_back(j["document"]["spreads"][0]); },
     [](const json& j) { return "document.masters[" + std::to_string(j["document"]["masters"].size()) + "]"; }},
    {"ColorComponentsMissingOne", false,
     [](json& j) {
         // Only the first color with components is changed. The path function below searches with
         // the same condition in the same order, so both find the same record; change one and the
         // other has to follow.
         for (auto& c : j["colors"])
             if (c.contains("components") && c["components"].size() > 0) {
                 c["components"].erase(0);
                 break;
             }
     },
     [](const json& j) {
         for (auto it = j["colors"].begin(); it != j["colors"].end(); ++it)
             if (it.value().contains("components") && it.value()["components"].size() > 0)
                 return Rec("colors", it.key()) + ".components";
         // Reached only if no color has components. Then nothing was broken either, the file is
         // accepted, and the case fails instead of passing unnoticed.
         return std::string();
     }},
    {"ColorComponentsOneTooMany", false,
     [](json& j) {
         // Looks for exactly four components, so that the fifth is one too many whatever its
         // value. As above, the path function has to search in the same way.
         for (auto& c : j["colors"])
             if (c.contains("components") && c["components"].size() == 4) {
                 c["components"].push_back(0.5);
                 break;
             }
     },
     [](const json& j) {
         for (auto it = j["colors"].begin(); it != j["colors"].end(); ++it)
             if (it.value().contains("components") && it.value()["components"].size() == 4)
                 return Rec("colors", it.key()) + ".components";
         return std::string();
     }},
    {"StoryFrameWithoutRecord", false,
     [](json& j) { j["stories"][FirstKey(j, "stories")]["frames"].push_back(999999); },
     [](const json& j) {
         // The size is that of the intact list, so with one frame in the story the appended UID is
         // expected at frames[1].
         return Rec("stories", FirstKey(j, "stories")) + ".frames[" +
                std::to_string(j["stories"][FirstKey(j, "stories")]["frames"].size()) + "]";
     }},
    {"SectionStartsOnAMasterPage", false,
     [](json& j) {
         // Masters are kept in the spreads table too, so this page has a record, unlike the UID
         // 999999 used elsewhere: the refusal is about which page it is, not about a missing one.
         j["sections"][FirstKey(j, "sections")]["startPage"] = j["spreads"][DocKey(j, "masters", 0)]["pages"][0];
     },
     [](const json& j) { return Rec("sections", FirstKey(j, "sections")) + ".startPage"; }},
    // a file written against a base document
    {"BaseUnknown", false, [](json& j) { j["base"] = 99; }, [](const json&) { return std::string("base"); }},
    {"BaseNotANumber", false, [](json& j) { j["base"] = "1"; }, [](const json&) { return std::string("base"); }},
    {"BaseInAnEarlierVersion", false,
     [](json& j) {
         j["base"] = 1;
         // Base 1 is known, as the patch cases below get past it, so only the version can make the
         // reader refuse it here.
         j["version"] = HostDocumentFile::kBaseDocumentVersion - 1;
     },
     [](const json&) { return std::string("base"); }},
    {"BaseArrayPatchLongerThanItsElements", false,
     [](json& j) {
         j["base"] = 1;
         // The braces hold pairs that begin with a text, so they make an object: an array patch
         // that claims 4000000000 elements and gives one. The length fits 32 bits unsigned but not
         // signed.
         j["objects"] = json{{"$length", 4000000000u}, {"0", json::object()}};
     },
     [](const json&) { return std::string("objects"); }},
    {"BaseArrayPatchIndexBeyondItsLength", false,
     [](json& j) {
         j["base"] = 1;
         // A length of 1 leaves 0 as the only valid index, so element 5 has no place.
         j["objects"] = json{{"$length", 1}, {"5", json::object()}};
     },
     [](const json&) { return std::string("objects"); }},
    {"BaseValuePatchWithMoreMembers", false,
     [](json& j) {
         j["base"] = 1;
         // "$value" gives the whole value, so a second member beside it leaves unclear which of
         // the two forms is meant.
         j["document"] = json{{"$value", json::object()}, {"spreads", json::array()}};
     },
     [](const json&) { return std::string("document"); }},
    {"XMLStructureNotAnObject", false, [](json& j) { j["xml"] = 5; }, [](const json&) { return std::string("xml"); }},
    {"XMLNodeTagNotText", false, [](json& j) { j["xml"]["nodes"][1]["tag"] = 5; },
     [](const json&) { return std::string("xml.nodes[1].tag"); }},
    {"XMLNodeAttributeNotAPair", false, [](json& j) { j["xml"]["nodes"][0]["attributes"][0] = json::array({"a"}); },
     [](const json&) { return std::string("xml.nodes[0].attributes[0]"); }},
    {"XMLNodeChildMissing", false, [](json& j) { j["xml"]["nodes"][0]["children"][0] = 99; },
     [](const json&) { return std::string("xml.nodes[0].children[0]"); }},
    {"XMLNodePiecesOneShort", false, [](json& j) { j["xml"]["nodes"][0]["pieces"].erase(0); },
     [](const json&) { return std::string("xml.nodes[0].pieces"); }},
    {"XMLNodeIDBeyondNext", false, [](json& j) { j["xml"]["next"] = j["xml"]["nodes"][0]["id"]; },
     [](const json&) { return std::string("xml.nodes[0].id"); }},
    {"ModuleSectionsMissing", false, [](json& j) { j.erase("modules"); },
     [](const json&) { return std::string("modules"); }},
    {"TextVersionLater", false, [](json& j) { j["modules"]["text"]["version"] = 2; },
     [](const json&) { return std::string("modules.text.version"); }},
    {"TextStyleNameNotText", false, [](json& j) { j["modules"]["text"]["styles"][1]["name"] = 5; },
     [](const json&) { return std::string("modules.text.styles[1].name"); }},
    {"TextDefaultParagraphStyleOfAnotherKind", false,
     [](json& j) { j["modules"]["text"]["defaults"]["paragraph"] = j["modules"]["text"]["defaults"]["character"]; },
     [](const json&) { return std::string("modules.text.defaults.paragraph"); }},
    {"TextStoryWithoutFinalReturn", false, [](json& j) { j["modules"]["text"]["stories"][0]["text"] = "no return"; },
     [](const json&) { return std::string("modules.text.stories[0].text"); }},
    // refused before the run's characters are made
    {"TextRunFarLongerThanTheStory", false,
     [](json& j) { j["modules"]["text"]["stories"][0]["runs"][0]["length"] = 4000000000u; },
     [](const json&) { return std::string("modules.text.stories[0].runs[0].length"); }},
    {"TextOwnedItemUnknown", false, [](json& j) { j["modules"]["text"]["stories"][0]["owned"][0]["uid"] = 999999; },
     [](const json&) { return std::string("modules.text.stories[0].owned[0].uid"); }},
    {"TextAnchorSettingText", false, [](json& j) { j["modules"]["text"]["inlines"][0]["settings"]["xOffset"] = "0"; },
     [](const json&) { return std::string("modules.text.inlines[0].settings.xOffset"); }},
    {"TablesVersionLater", false, [](json& j) { j["modules"]["tables"]["version"] = 2; },
     [](const json&) { return std::string("modules.tables.version"); }},
    {"TableColumnsText", false, [](json& j) { j["modules"]["tables"]["tables"][0]["columns"] = "2"; },
     [](const json&) { return std::string("modules.tables.tables[0].columns"); }},
    {"TableCellSpanPastTheGrid", false, [](json& j) { j["modules"]["tables"]["tables"][0]["cells"][3]["rowSpan"] = 2; },
     [](const json&) { return std::string("modules.tables.tables[0].cells[3].rowSpan"); }},
    {"TableRowAttributeRealText", false,
     [](json& j) {
         // Two texts make an array, not an object: the type's name, then the value. The name is
         // right, so the path ends in [1], the text where a number belongs.
         j["modules"]["tables"]["tables"][0]["rowAttributes"][1]["0xB66F"] = {"real", "tall"};
     },
     [](const json&) { return std::string("modules.tables.tables[0].rowAttributes[1][\"0xB66F\"][1]"); }},
    {"InteractiveSectionNotAnObject", false, [](json& j) { j["modules"]["interactive"] = json::array(); },
     [](const json&) { return std::string("modules.interactive"); }},
    {"BookDocumentNotText", true, [](json& j) { j["documents"][0] = 3; },
     [](const json&) { return std::string("documents[0]"); }},
    {"BookNumberingFlagText", true, [](json& j) { j["numbering"]["autoUpdate"] = "yes"; },
     [](const json&) { return std::string("numbering.autoUpdate"); }},
};

// The parameter comes through WithParamInterface because the fixture already derives from
// DocumentTest; TestWithParam would bring in a second test base.
class BrokenFileTest : public DocumentTest, public ::testing::WithParamInterface<BrokenFileCase> {
protected:
    // A saved document with a group, a threaded text frame, a master and
    // a label; or a book with two documents.
    json SavedFile(const std::string& path) {
        // The two documents give the list an element 0 for the case that breaks it.
        if (GetParam().book) {
            UIDRef book = HostBooks::NewBook(IDFile(path));
            HostBooks::AddDocuments(book, {IDFile(File("a.indd")), IDFile(File("b.indd"))});
            EXPECT_EQ(kSuccess, HostBooks::SaveBook(book));
            HostBooks::CloseBook(book);
        } else {
            UIDRef doc = NewDoc();
            UIDRef page = Page(doc, 0);
            // The label case overwrites this key's value, so the two have to use the same "Key".
            HostLabels::SetLabel(doc, PMString("Key"), PMString("value"));
            PMRect pb = HostPages::GetPageBoundsInPasteboard(page);
            UIDRef a(doc.GetDataBase(), HostPageItems::CreateRectangle(page, PMRect(pb.Left() + 10, pb.Top() + 10,
                                                                                    pb.Left() + 50, pb.Top() + 50)));
            UIDRef b(doc.GetDataBase(), HostPageItems::CreateTextFrame(page, PMRect(pb.Left() + 60, pb.Top() + 10,
                                                                                    pb.Left() + 200, pb.Top() + 90)));
            // The group gets exactly two members, which is why the case that appends a member
            // without a record expects children[2].
            UIDList group(a);
            group.Append(b.GetUID());
            HostPageItems::Group(group);
            HostPageItems::CreateRectangle(page,
                                           PMRect(pb.Left() + 10, pb.Top() + 100, pb.Left() + 50, pb.Top() + 150));
            // The XML cases index into this structure: the first node needs an attribute and a
            // child, and there has to be a second node whose tag can be broken.
            EXPECT_EQ(kSuccess, HostXML::ImportXMLString(doc, "<Root a=\"1\"><Child/>text</Root>"));
            // text with an anchored frame
            const UIDRef story(doc.GetDataBase(), HostStories::GetStory(b));
            // The literal is split because a hex escape takes in as many hex digits as follow: in
            // one piece, "B" would be read as part of the number. The story now begins with A, the
            // object replacement character and B.
            EXPECT_EQ(kSuccess, HostText::InsertText(story, 0,
                                                     WideString(std::wstring(L"A\xFFFC"
                                                                             L"B"))));
            AnchoredFrameData frame;
            frame.width = 20;
            frame.height = 10;
            // Position 1 is the replacement character inserted above, which stands for the frame
            // in the text.
            EXPECT_TRUE(HostAnchoredObjects::CreateAnchoredFrame(story, 1, frame).IsValid());
            // and a table at its end
            EXPECT_TRUE(HostTables::InsertTable(story, 3, 2, 2, 0, 0, 30, 12, kInvalidUID).IsValid());
            EXPECT_EQ(kSuccess, HostDocuments::SaveDocumentAs(doc, IDFile(path)));
            HostDocuments::CloseDocument(doc);
        }
        // Parsing throws on a text that is not JSON, so a failed save ends the test here and not
        // in a misleading comparison later.
        return json::parse(ReadWholeFileText(path));
    }
};

TEST_P(BrokenFileTest, TheRefusalNamesTheFirstFailingValue) {
    const std::string path = File(GetParam().book ? "broken.indb" : "broken.indd");
    json file = SavedFile(path);
    // Taken before breakIt runs: afterwards the lists may have grown, or the member that leads to
    // the record may be gone.
    const std::string failure = GetParam().path(file);
    GetParam().breakIt(file);
    ASSERT_TRUE(WriteFileText(path, file.dump(1, '\t')));
    // Starts as a failure, so the Intact case passes only if the reader itself sets kSuccess.
    ErrorCode e = kFailure;
    std::string dump;
    // Comparing with 0 turns the result into a bool, so it can be set against whether the case
    // expects success.
    EXPECT_EQ(GetParam().error == kSuccess, HostDocumentFile::DumpFile(IDFile(path), &dump, &e) != 0);
    EXPECT_EQ(GetParam().error, e);
    // Holds the path of the latest read, so it has to be asked before another file is read; after
    // a good read it is empty.
    EXPECT_EQ(failure, HostDocumentFile::GetReadFailure());
    // Books are left out, as OpenDocument is for documents. For a document, dumping and opening
    // have to agree on both the error and the path.
    if (!GetParam().book) {
        // opening says the same
        e = kFailure;
        const UIDRef doc = HostDocuments::OpenDocument(IDFile(path), &e);
        EXPECT_EQ(GetParam().error, e);
        EXPECT_EQ(failure, HostDocumentFile::GetReadFailure());
        // Only the Intact case gets a document here; it is closed so that it doesn't stay open
        // after the test.
        if (doc != UIDRef::gNull) HostDocuments::CloseDocument(doc);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenFileTest, ::testing::ValuesIn(kBrokenFiles), CaseNameOf<&BrokenFileCase::name>());

// Files written against the base document whose patch does not make a
// document of it, or that nest without end: each is refused, without a
// crash, the patch's refusal naming "base".
struct DamagedPatchCase {
    // The text is made by a function, so the long nested ones are built when their case runs and
    // not when the program starts. An empty failure means that the refusal names no path.
    const char* name;
    std::string (*text)();
    const char* failure;
};

// Nested("[", "]", 3) gives "[[[1]]]". It is built in loops, so the depth costs no stack here,
// only in a reader that recurses.
std::string Nested(const std::string& open, const std::string& close, int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += "1";
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

// The object is left open: each case goes on with a comma and its own members and adds the closing
// brace.
const char* const kPatchHead = "{\"base\":1,\"format\":\"layout-host-document\",\"version\":3";

// The first two put a patch key at the top, where the patch has to be one of an object's members:
// "$value" would replace the whole document and "$length" would make it an array. The other two
// are balanced JSON, 200000 levels deep, which would exhaust the stack of a reader that calls
// itself for each level without a limit.
const DamagedPatchCase kDamagedPatches[] = {
    {"WholeValueInPlaceOfTheDocument", [] { return std::string(kPatchHead) + ",\"$value\":{}}"; }, "base"},
    {"ArrayPatchInPlaceOfTheDocument", [] { return std::string(kPatchHead) + ",\"$length\":0}"; }, "base"},
    {"ObjectsNestedWithoutEnd",
     [] { return std::string(kPatchHead) + ",\"document\":" + Nested("{\"a\":", "}", 200000) + "}"; }, ""},
    {"ArraysNestedWithoutEnd", [] { return std::string(kPatchHead) + ",\"x\":" + Nested("[", "]", 200000) + "}"; }, ""},
};

class DamagedPatchTest : public DocumentTest, public ::testing::WithParamInterface<DamagedPatchCase> {};

TEST_P(DamagedPatchTest, IsRefusedAsNoDocument) {
    const std::string path = File("damaged.indd");
    ASSERT_TRUE(WriteFileText(path, GetParam().text()));
    ErrorCode e = kFailure;
    std::string dump;
    EXPECT_FALSE(HostDocumentFile::DumpFile(IDFile(path), &dump, &e));
    EXPECT_EQ(kNotADocumentError, e);
    EXPECT_EQ(GetParam().failure, HostDocumentFile::GetReadFailure());
    // Set back, so that the error checked next comes from opening and is not left over from the
    // dump.
    e = kFailure;
    EXPECT_EQ(UIDRef::gNull, HostDocuments::OpenDocument(IDFile(path), &e));
    EXPECT_EQ(kNotADocumentError, e);
    std::string whole;
    EXPECT_FALSE(HostDocumentFile::GetWholeFileText(IDFile(path), &whole, &e));
    EXPECT_EQ(kNotADocumentError, e);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedPatchTest, ::testing::ValuesIn(kDamagedPatches),
                         CaseNameOf<&DamagedPatchCase::name>());

// The "interactive" section is read leniently: an entry of the wrong shape
// is left out and a value of the wrong kind keeps its default, so the rest
// of the section (and the document) still opens.
struct LenientCase {
    const char* name;
    // Is given the section itself to change in place, and the item's UID as text, the key of its
    // entries there.
    void (*breakIt)(json& section, const std::string& item);
    void (*check)(const json& item, const json& dump);  // the item and the document as the dump shows them
};

const LenientCase kLenientSections[] = {
    {"DurationNotANumber", [](json& s, const std::string& k) { s["animations"][k]["duration"] = "slow"; },
     [](const json& item, const json&) {
         EXPECT_EQ(1.0, item["animation"]["duration"]);  // the default
         // The plays set by the test survive, so one bad value doesn't cost the animation its
         // others.
         EXPECT_EQ(3, item["animation"]["plays"]);
     }},
    {"PathPointsOfTheWrongShape",
     [](json& s, const std::string& k) {
         json& path = s["animations"][k]["path"];
         path.push_back(5);                                                                       // left out
         path[0]["anchor"] = json::array({1});                                                    // keeps (0, 0)
         path.push_back({{"type", 7}, {"anchor", {1, 2}}, {"left", {1, 2}}, {"right", {1, 2}}});  // type kL
     },
     [](const json& item, const json&) {
         const json& path = item["animation"]["path"];
         // Three entries went in: the saved point with a bad anchor, the 5, and the new point. The
         // 5 is dropped, so the new point moves from index 2 to 1.
         ASSERT_EQ(2u, path.size());
         EXPECT_EQ("kCS", path[0]["type"]);
         EXPECT_EQ("kL", path[1]["type"]);
     }},
    {"AnimationOfAnItemThatIsNoUID",
     [](json& s, const std::string&) {
         s["animations"]["first"] = {{"preset", 2}};
     },
     [](const json& item, const json&) {
         EXPECT_EQ("Fade In", item["animation"]["preset"]);  // its own stays
     }},
    {"HyperlinkURLNotText", [](json& s, const std::string& k) { s["hyperlinks"][k]["url"] = 5; },
     [](const json& item, const json&) {
         // Only the address falls back to empty; the link keeps its name and still counts as
         // linked.
         EXPECT_EQ("", item["hyperlink"]["url"]);
         EXPECT_EQ("link", item["hyperlink"]["name"]);
         EXPECT_EQ(true, item["hyperlink"]["linked"]);
     }},
    {"ButtonsThatAreNoUIDs", [](json& s, const std::string&) { s["buttons"].push_back("x"); },
     [](const json& item, const json&) { EXPECT_EQ(true, item["button"]); }},
    {"ScriptRunsOfTheWrongShape",
     [](json& s, const std::string&) {
         s["runs"].push_back(5);
         s["runs"].push_back({{"file", 3}, {"arguments", {{"a", 1}, {"b", "2"}}}});
     },
     [](const json&, const json& dump) {
         // The test records one run, which stays at index 0. The 5 is dropped, so the second entry
         // pushed is at index 1, with an empty file for the number 3 and only the argument whose
         // value is a text.
         ASSERT_EQ(2u, dump["scriptRuns"].size());
         EXPECT_EQ("", dump["scriptRuns"][1]["file"]);
         EXPECT_EQ(json({{"b", "2"}}), dump["scriptRuns"][1]["arguments"]);
     }},
    {"KeyFramesOfTheWrongShape",
     [](json& s, const std::string& k) {
         s["animations"][k]["opacityKeyFrames"] = json::parse(R"([[0, 100], [1], "x", [2.5, 3], [4, "y"], [6, 50]])");
         s["animations"][k]["rotationKeyFrames"] = 5;  // keeps none
         s["animations"][k]["triggers"] = json::parse(R"([3, "click", 4.5, 1])");
     },
     [](const json& item, const json&) {
         // [1] has no value, "x" is no pair, 2.5 is no whole frame and "y" is no number, which
         // leaves the first and last pairs in their order.
         EXPECT_EQ(json::parse("[[0, 100.0], [6, 50.0]]"), item["animation"]["opacityKeyFrames"]);
         EXPECT_FALSE(item["animation"].contains("rotationKeyFrames"));
         // Whole numbers alone are kept: "click" and 4.5 go, and 3 and 1 close up.
         EXPECT_EQ(json::array({3, 1}), item["animation"]["triggers"]);
     }},
    {"PageEventsOfTheWrongShape",
     [](json& s, const std::string& k) {
         // Targets are numbers while the item's key is text, so the key is turned back into one.
         const uint32 uid = static_cast<uint32>(std::stoul(k));
         // Among the targets of "1" only the item's UID is usable: -1 is negative, "x" is a text
         // and 4294967296 is one more than 32 bits can hold. The other entries fail as a whole:
         // "5" and "first" by their key, "2" because its value is no list.
         s["pageEvents"] = {{"1", {uid, -1, "x", 4294967296u}}, {"5", {uid}}, {"2", "x"}, {"first", {uid}}};
     },
     [](const json&, const json& dump) {
         ASSERT_EQ(1u, dump["pageEvents"].size());  // only the page load's event, with its one target
         EXPECT_EQ(1u, dump["pageEvents"]["1"].size());
     }},
    {"SectionEmpty", [](json& s, const std::string&) { s = json::object(); },
     [](const json& item, const json&) {
         // With nothing to read, the item is still there but is no button and has no animation.
         EXPECT_EQ(false, item["button"]);
         EXPECT_TRUE(item["animation"].is_null());
     }},
};

class LenientSectionTest : public DocumentTest, public ::testing::WithParamInterface<LenientCase> {};

// One item is given something of each kind that the cases break: a button, an animation with a
// path, a hyperlink and a recorded script run. The saved file's section is then damaged and read
// again through the dump.
TEST_P(LenientSectionTest, TheRestOfTheSectionIsRead) {
    UIDRef doc = NewDoc();
    UIDRef page = Page(doc, 0);
    PMRect pb = HostPages::GetPageBoundsInPasteboard(page);
    UIDRef item(doc.GetDataBase(), HostPageItems::CreateRectangle(
                                       page, PMRect(pb.Left() + 10, pb.Top() + 10, pb.Left() + 50, pb.Top() + 50)));
    HostPageItems::SetName(item, PMString("animated"));
    HostInteractive::Convert(UIDList(item), kButtonClass);
    ASSERT_EQ(kSuccess, HostAnimation::ApplyPreset(item, HostAnimation::GetPresetUID(1)));
    // The settings are read after the preset is applied and handed back with SetSettings, so the
    // preset's own values are kept and only the plays and the path differ.
    AnimationSettings a = HostAnimation::GetSettings(item);
    a.plays = 3;
    // The point is at (1, 1), so that an anchor fallen back to (0, 0) would differ from the saved
    // one.
    a.path = {PMPathPoint{kCS, PMPoint(1, 1), PMPoint(1, 1), PMPoint(1, 1)}};
    ASSERT_EQ(kSuccess, HostAnimation::SetSettings(item, a));
    ASSERT_EQ(kSuccess, HostItemHyperlinks::MakeSource(item, PMString("source")));
    ASSERT_EQ(kSuccess, HostItemHyperlinks::LinkToURL(item, PMString("https://example.org/"), PMString("link")));
    ScriptRun run;
    run.file = "/scripts/a.js";
    HostScripts::RecordRun(doc, run);
    const std::string path = File("lenient.indd");
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(doc, IDFile(path)));
    HostDocuments::CloseDocument(doc);

    json file = json::parse(ReadWholeFileText(path));
    // The UID is only a number, so it can still be used as the key although the document is
    // closed.
    GetParam().breakIt(file["modules"]["interactive"], std::to_string(item.GetUID().Get()));
    ASSERT_TRUE(WriteFileText(path, file.dump(1, '\t')));
    std::string text;
    ErrorCode e = kFailure;
    ASSERT_TRUE(HostDocumentFile::DumpFile(IDFile(path), &text, &e));
    EXPECT_EQ(kSuccess, e);
    // A value passed over in this section is not recorded as a failure, unlike one in the strict
    // parts of the file.
    EXPECT_EQ("", HostDocumentFile::GetReadFailure());
    const json dump = json::parse(text);
    const json& items = dump["pages"][0]["items"];
    // The rectangle is the page's only item, so index 0 is surely the one whose entries were
    // damaged.
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ("animated", items[0]["name"]);
    GetParam().check(items[0], dump);
}

INSTANTIATE_TEST_SUITE_P(Interactive, LenientSectionTest, ::testing::ValuesIn(kLenientSections),
                         CaseNameOf<&LenientCase::name>());

}  // namespace
