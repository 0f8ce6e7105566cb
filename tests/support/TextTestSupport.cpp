/*
 * Gives each text test a host of its own with one new document, and short ways to fill and measure
 * it. SetUp builds folder, host and document in that order, and the helpers reach pages, stories
 * and styles through fDoc, so they work only after it. Tests usually lay a frame, put text into
 * its story and compose it. ExpectComposedAsFresh then checks that a composition kept through
 * edits matches one made from nothing.
 */
#include "TextTestSupport.h"
#include "CommandJournal.h"
#include "InstalledFontSettings.h"

void TextTest::SetUp() {
    fDir = std::make_unique<TempDir>();
    fHost = std::make_unique<ScopedHost>(fDir->Path(), 0x100, false);
    ASSERT_TRUE(fHost->Started()) << fHost->Error();
    HostFonts::ResetInstalledFamilies();
    fDoc = HostDocuments::NewDocument();
    ASSERT_TRUE(HostDocuments::IsDocument(fDoc));
    // Cleared last, so that CountCommands does not count what making the document may have
    // journaled.
    CmdUtils::ClearJournal();
}

void TextTest::TearDown() {
    // The host quits while its cache root still exists; the folder goes only after it.
    fHost.reset();
    fDir.reset();
}

UIDRef TextTest::Frame(PMReal x, PMReal y, PMReal width, PMReal height, int32 columns, PMReal gutter) {
    UIDRef page = Page();
    PMMatrix m = HostPages::GetPageToPasteboard(page);
    // Both corners are mapped, not the size: a frame at (36, 48) of 200 by 100 maps (36, 48) and
    // (236, 148).
    PMPoint a = m.Transform(PMPoint(x, y)), b = m.Transform(PMPoint(x + width, y + height));
    UID frame = HostPageItems::CreateTextFrame(page, PMRect(a, b), columns, gutter);
    // A gtest ASSERT needs a void function, so a frame that failed is reported here and the test
    // runs on with an invalid reference.
    EXPECT_TRUE(frame.IsValid());
    return Ref(frame);
}

void TextTest::Put(const UIDRef& story, const std::string& utf8) {
    WideString w;
    ASSERT_TRUE(StringUtils::ConvertUTF8ToWideString(utf8, w));
    // The length counts the final return: a story holding "abc" has length 4, so the text goes in
    // at 3 and repeated calls append in order.
    ASSERT_EQ(kSuccess, HostText::InsertText(story, HostText::GetLength(story) - 1, w));
}

int32 TextTest::CountCommands(ClassID cls) const {
    int32 n = 0;
    for (const CommandRecord& r : CmdUtils::GetJournal())
        if (r.commandClass == cls) ++n;
    return n;
}

// Replaces fDoc. References taken before the call name the closed document's database, so get them
// again through Ref, Page or StoryOf.
UIDRef TextTest::SaveAndReopen(const std::string& name) {
    std::string path = fDir->File(name);
    EXPECT_EQ(kSuccess, HostDocuments::SaveDocumentAs(fDoc, IDFile(path)));
    EXPECT_EQ(kSuccess, HostDocuments::CloseDocument(fDoc));
    // Starts as a failure, so an open that sets no code is not taken for a success.
    ErrorCode e = kFailure;
    fDoc = HostDocuments::OpenDocument(IDFile(path), &e);
    EXPECT_EQ(kSuccess, e);
    return fDoc;
}

void TextTest::UseFont(const char* family, const char* face, PMReal size, PMReal leading) {
    AttributeBossList a = FontAttributes(fDoc, family, face, size);
    a.ApplyAttribute(kTextAttrLeadBoss, AttrValue::Real(leading));
    // With hyphenation off, breaks in fixed-pitch text can be worked out by hand: 16 characters
    // take 96.02 pt, so a 17th does not fit in 100 pt.
    a.ApplyAttribute(kTextAttrHyphenationModeBoss, AttrValue::Int32(0));
    ASSERT_EQ(kSuccess,
              HostTextStyles::AddStyleAttributes(Ref(HostTextStyles::GetRootStyle(fDoc, kParagraphStyleKind)), a));
}

AttributeBossList FontAttributes(const UIDRef& document, const char* family, const char* face, PMReal size) {
    AttributeBossList a;
    // The family is held as a UID of this document, so the list is of use only for text and styles
    // of the same document.
    a.ApplyAttribute(kTextAttrFontUIDBoss, AttrValue::MakeUID(HostFonts::FindFamily(document, family, kTrue)));
    a.ApplyAttribute(kTextAttrFontStyleBoss, AttrValue::String(face));
    a.ApplyAttribute(kTextAttrPointSizeBoss, AttrValue::Real(size));
    return a;
}

void ExpectComposedAsFresh(const UIDRef& story, StoryComposition* keptOut) {
    StoryComposition kept, fresh;
    // Must come before Recompose, which would replace the kept state that is under test.
    ASSERT_TRUE(HostComposition::Compose(story, &kept));
    // Handed over before the comparisons, so the caller has it even when they fail.
    if (keptOut) *keptOut = kept;
    ASSERT_EQ(kSuccess, HostComposition::Recompose(story));
    ASSERT_TRUE(HostComposition::Compose(story, &fresh));
    // A differing count ends the check here, since the loop indexes both lists by one index.
    ASSERT_EQ(fresh.frames.size(), kept.frames.size());
    for (size_t i = 0; i < kept.frames.size(); ++i) {
        EXPECT_EQ(fresh.frames[i].frame, kept.frames[i].frame) << i;
        EXPECT_EQ(fresh.frames[i].start, kept.frames[i].start) << i;
        EXPECT_EQ(fresh.frames[i].end, kept.frames[i].end) << i;
        EXPECT_EQ(fresh.frames[i].lineCount, kept.frames[i].lineCount) << i;
    }
    ASSERT_EQ(fresh.lines.size(), kept.lines.size());
    for (size_t i = 0; i < kept.lines.size(); ++i) {
        EXPECT_EQ(fresh.lines[i].frame, kept.lines[i].frame) << i;
        EXPECT_EQ(fresh.lines[i].start, kept.lines[i].start) << i;
        EXPECT_EQ(fresh.lines[i].end, kept.lines[i].end) << i;
        EXPECT_DOUBLE_EQ(fresh.lines[i].top, kept.lines[i].top) << i;
        EXPECT_DOUBLE_EQ(fresh.lines[i].height, kept.lines[i].height) << i;
        EXPECT_DOUBLE_EQ(fresh.lines[i].width, kept.lines[i].width) << i;
        EXPECT_EQ(fresh.lines[i].column, kept.lines[i].column) << i;
        EXPECT_DOUBLE_EQ(fresh.lines[i].baseline, kept.lines[i].baseline) << i;
        EXPECT_DOUBLE_EQ(fresh.lines[i].left, kept.lines[i].left) << i;
        EXPECT_EQ(fresh.lines[i].hyphenated, kept.lines[i].hyphenated) << i;
    }
    ASSERT_EQ(fresh.anchors.size(), kept.anchors.size());
    for (size_t i = 0; i < kept.anchors.size(); ++i) {
        EXPECT_EQ(fresh.anchors[i].position, kept.anchors[i].position) << i;
        EXPECT_EQ(fresh.anchors[i].line, kept.anchors[i].line) << i;
        EXPECT_DOUBLE_EQ(fresh.anchors[i].x, kept.anchors[i].x) << i;
    }
    EXPECT_EQ(fresh.oversetStart, kept.oversetStart);
    EXPECT_EQ(fresh.oversetLines, kept.oversetLines);
}

AttributeBossList OneAttr(ClassID cls, const AttrValue& value) {
    AttributeBossList list;
    list.ApplyAttribute(cls, value);
    return list;
}
