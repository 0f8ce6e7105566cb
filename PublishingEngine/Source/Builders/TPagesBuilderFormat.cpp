// TPagesBuilder: local formatting of story text. A Format element's
// content is inserted where it stands; its attributes are applied later,
// after its whole paragraph, as one attribute list in one command.
#include "TPagesBuilder.h"

#include "Fonts.h"
#include "ObjectModel.h"
#include "SnpTextAttrHelper.h"
#include "TBuilderXML.h"
#include "TGeneric.h"
#include "TPagesBuilderWalk.h"
#include "TStoryTextWords.h"
#include "TextModel.h"

namespace {

// The font-style names tried for bold, italic and both, with the face test
// that accepts each; the first accepted name is applied.
enum FaceTest { kBoldTest, kItalicTest, kBoldItalicTest };
// Each name carries its own test, because a table may mix kinds: the bold italic table also holds
// names that need only pass as bold.
struct FaceName {
    const char* name;
    FaceTest test;
};
const FaceName kBoldNames[] = {{"Bold", kBoldTest}, {"Black", kBoldTest}, {"Heavy", kBoldTest}};
const FaceName kItalicNames[] = {{"Italic", kItalicTest}, {"Oblique", kItalicTest}};
// The order is the preference. If "Bold Italic" is not accepted, a plain bold name is taken, so
// the text may end up bold without italic.
const FaceName kBoldItalicNames[] = {
    {"Bold Italic", kBoldItalicTest}, {"Bold", kBoldTest}, {"Black", kBoldTest}, {"Heavy", kBoldTest}};

// Sizes below this limit are raised to 1.0 in ApplyFormatting. It lies just under 1 so that a size
// of 1 stays as it is.
constexpr PMReal kSmallestFontSize = 0.99999999;

bool Flag(const XMLReference& element, const char* name) {
    // The value only has to contain "True" somewhere; it need not equal it.
    return TBuilderXML::GetAttribute(element, name).Contains(WideString("True"));
}

bool PassesTest(const PMString& name, FaceTest test) {
    switch (test) {
        case kBoldTest:
            return HostFonts::IsBoldFace(name) != 0;
        case kItalicTest:
            return HostFonts::IsItalicFace(name) != 0;
        default:
            return HostFonts::IsBoldItalicFace(name) != 0;
    }
}

// The array size is deduced, so a name can be added to a table without changing a count.
template <size_t N>
PMString FirstFace(const FaceName (&names)[N]) {
    for (const FaceName& f : names)
        if (PassesTest(PMString(f.name), f.test)) return PMString(f.name);
    // An empty string means that no name was accepted, and ApplyFormatting then adds no face
    // attribute.
    return PMString();
}

// Adds the attribute object to the list and drops the caller's reference;
// false when there is no object.
bool Add(AttributeBossList* list, IPMUnknown* attribute) {
    // On success the caller's pointer has been released and must not be used again. The result
    // feeds the flag that decides whether a Format is applied at all.
    if (!attribute) return false;
    list->ApplyAttribute(attribute);
    attribute->Release();
    return true;
}

}  // namespace

int32 TPagesBuilder::AppendFormat(const UIDRef& story, const XMLReference& element, UID paragraphStyle,
                                  int32 position) {
    // The unchanged position tells the caller that nothing was inserted.
    if (!element.IsValid() || !HostText::IsStory(story)) return position;
    TPagesBuilderWalk::Walk(
        *this, element,
        [&](const WideString& text) {
            const PMString piece(text);
            InsertText(story, piece, position);
            // The position moves on by the characters of the piece, so the next text or child
            // lands directly behind it: from 12, "abc" leads to 15.
            position += piece.CharCount();
        },
        [&](const XMLReference& child, const WideString& tag) {
            if (tag == WideString(TStoryTextWords::kSpecialCharacter)) {
                position = AppendSpecialCharacter(story, child, paragraphStyle, kInvalidUID, position);
            } else if (tag == WideString(TStoryTextWords::kInsertVar)) {
                // No character style is passed to special characters and variables here, only the
                // paragraph style of the surrounding text.
                position = AppendTextVar(story, child, paragraphStyle, kInvalidUID, position);
            } else if (tag != WideString(TStoryTextWords::kFormat) &&
                       tag != WideString(TStoryTextWords::kCharacterStyle)) {
                // Nested Format and CharacterStyle children are left out by this handler, so they
                // insert nothing here. Other tags become items at the current position.
                position = TPagesBuilderWalk::AppendItem(*this, story, child, tag, position);
            }
        });
    return position;
}

// The end is exclusive: start 20 and end 26 format 6 characters. Both must be positions in the
// story as it stands now, after the insertions.
void TPagesBuilder::ApplyFormatting(const UIDRef& story, int32 start, int32 end, const XMLReference& element) {
    if (!HostText::IsStory(story) || !element.IsValid()) return;
    const bool bold = Flag(element, "Bold");
    const bool italic = Flag(element, "Italic");
    const bool underline = Flag(element, "Underline");
    const bool superScript = Flag(element, "SuperScript");
    const bool subScript = Flag(element, "SubScript");
    const WideString font = TBuilderXML::GetAttribute(element, "Font");
    const WideString fontSize = TBuilderXML::GetAttribute(element, "FontSize");
    const bool strike = Flag(element, "Strike");
    const bool allCaps = Flag(element, "ACaps");
    const bool smallCaps = Flag(element, "SCaps");

    AttributeBossList list;
    if (!font.empty()) {
        const UIDRef document = HostText::GetDocument(story);
        const UID family = HostFonts::FindFamily(document, PMString(font), kTrue);
        InterfacePtr<ITextAttrUID> attribute(static_cast<ITextAttrUID*>(
            ObjectModel::Get().CreateInstance(kTextAttrFontUIDBoss, PMIID(ITextAttrUID::kDefaultIID))));
        // The font does not go through Add, because the InterfacePtr releases its own reference. A
        // font attribute that cannot be created is passed over and does not cancel the rest.
        if (document.GetDataBase() && attribute) {
            attribute->Set(family);
            list.ApplyAttribute(attribute);
        }
    }
    PMString face;
    // Both flags together must be tested first, or a bold italic Format would stop at the bold
    // branch.
    if (bold && italic)
        face = FirstFace(kBoldItalicNames);
    else if (bold)
        face = FirstFace(kBoldNames);
    else if (italic)
        face = FirstFace(kItalicNames);
    // The result of Add is ignored on purpose of the rule below: a missing face attribute does not
    // cancel the Format.
    if (!face.IsEmpty()) Add(&list, SnpTextAttrHelper::CreateTextFontStyleAttribute(kTextAttrFontStyleBoss, face));

    // Any attribute below that cannot be made cancels the whole Format.
    bool made = true;
    if (!fontSize.empty()) {
        PMReal size = TGeneric::ToPMReal(fontSize);
        // A size of "0.5", zero or a negative number becomes 1.0, while "12" stays 12.
        if (size < kSmallestFontSize) size = 1.0;
        // The &= operator does not short-circuit, so Add still runs, and releases its attribute,
        // after an earlier one has failed.
        made &= Add(&list, SnpTextAttrHelper::CreateTextAttribute<ITextAttrRealNumber>(kTextAttrPointSizeBoss, size));
    }
    if (underline)
        made &= Add(&list, SnpTextAttrHelper::CreateTextAttribute<ITextAttrUnderlineMode>(
                               kTextAttrUnderlineBoss, IDrawingStyle::kUnderlineSingle));
    if (superScript)
        made &= Add(&list, SnpTextAttrHelper::CreateTextAttribute<ITextAttrPositionMode>(
                               kTextAttrPositionModeBoss, IDrawingStyle::kPositionSuperscript));
    // Superscript and subscript are modes of one attribute class. An element with both flags adds
    // that class twice, subscript last.
    if (subScript)
        made &= Add(&list, SnpTextAttrHelper::CreateTextAttribute<ITextAttrPositionMode>(
                               kTextAttrPositionModeBoss, IDrawingStyle::kPositionSubscript));
    for (const TStoryTextWords::FormatNumber& n : TStoryTextWords::kFormatNumbers) {
        const WideString value = TBuilderXML::GetAttribute(element, n.name);
        // Only an empty value is skipped. A value of "0" is still added, so it can set a number
        // explicitly to zero.
        if (value.empty()) continue;
        made &= Add(
            &list, SnpTextAttrHelper::CreateTextAttribute<ITextAttrRealNumber>(n.attribute, TGeneric::ToPMReal(value)));
    }
    if (strike) made &= Add(&list, SnpTextAttrHelper::CreateTextBool16Attribute(kTextAttrStrikethruBoss, kTrue));
    if (allCaps)
        made &= Add(&list, SnpTextAttrHelper::CreateTextAttribute<ITextAttrCapitalMode>(kTextAttrCapitalModeBoss,
                                                                                        IDrawingStyle::kCapAll));
    // As with the position modes, all caps and small caps share one attribute class, and small
    // caps is added after all caps.
    if (smallCaps)
        made &= Add(&list, SnpTextAttrHelper::CreateTextAttribute<ITextAttrCapitalMode>(
                               kTextAttrCapitalModeBoss, IDrawingStyle::kCapSmallLowercase));
    // Nothing has touched the story up to here, so returning leaves the text fully unformatted by
    // this element, including the font and face already in the list.
    if (!made) return;
    HostText::ApplyCharacterAttributes(story, start, end - start, list);
}
