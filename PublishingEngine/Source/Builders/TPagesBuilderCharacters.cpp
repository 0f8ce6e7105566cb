// TPagesBuilder: the non-text items of story text - special characters,
// text variables, anchor characters and hyperlinks.
#include "TPagesBuilder.h"

#include "Hyperlinks.h"
#include "Styles.h"
#include "TBuilderXML.h"
#include "TPagesBuilderWalk.h"
#include "TStoryTextWords.h"
#include "TextIDs.h"
#include "TextModel.h"
#include "TextVariables.h"

namespace {

// This is the Unicode object replacement character, which stands in the text for an inline or
// anchored object.
constexpr UTF32TextChar kAnchorCharacter = 0xFFFC;

// The hyperlink's settings, in the host's order: as the page-item
// hyperlinks have them.
HyperlinkSettings TextHyperlinkSettings() {
    // The border has width 0 and no colour swatch. The look of linked text comes instead from the
    // character style, or from the default appearance that AppendHyperlink applies.
    HyperlinkSettings s;
    s.visible = 1;
    s.highlight = 1;
    s.borderWidth = 0;
    s.borderStyle = 1;
    s.borderColor = kInvalidUID;
    s.hidden = 0;
    s.sharedDestination = 0;
    return s;
}

}  // namespace

int32 TPagesBuilder::AppendSpecialCharacter(const UIDRef& story, const XMLReference& element, UID paragraphStyle,
                                            UID characterStyle, int32 position) {
    // The unchanged position means that nothing was inserted, so callers can assign the result
    // without testing it.
    if (!TBuilderXML::TagIs(element, TStoryTextWords::kSpecialCharacter) || !TBuilderXML::HasAttribute(element, "Type"))
        return position;
    const PMString type(TBuilderXML::GetAttribute(element, "Type"));
    // This table is searched before the break characters, so a type listed in both is inserted as
    // styled text.
    for (const auto& row : specialCharacters)
        if (row.first == type) return AppendStyledText(story, row.second, paragraphStyle, characterStyle, position);
    // Breaks take their own route, and the two styles are not passed on to it.
    for (const TStoryTextWords::BreakCharacter& row : TStoryTextWords::kBreakCharacters)
        if (type == PMString(row.type)) return AppendBreakChar(story, position, row.kind);
    // A type found in neither table is itself used as the text to insert.
    return AppendStyledText(story, type, paragraphStyle, characterStyle, position);
}

int32 TPagesBuilder::AppendTextVar(const UIDRef& story, const XMLReference& element, UID paragraphStyle,
                                   UID characterStyle, int32 position) {
    if (!TBuilderXML::TagIs(element, TStoryTextWords::kInsertVar)) return position;
    const PMString name(TBuilderXML::GetAttribute(element, "Name"));
    // A variable needs a name. The value may be empty, since it is not tested.
    if (name.IsEmpty()) return position;
    const PMString value(TBuilderXML::GetAttribute(element, "Value"));
    const UIDRef document = HostText::GetDocument(story);
    if (!HostText::IsStory(story) || !document.GetDataBase()) return position;
    // A variable of that name that exists already is used as it is.
    HostTextVariables::CreateVariable(document, name, value, kCustomTextVariableBoss);
    const int32 at = position < 0 ? 0 : position;
    HostTextVariables::InsertInstance(story, at, name);
    // The instance takes up one character in the story, hence the length of 1 for both styles and
    // the step of 1 below.
    HostText::ApplyParagraphStyle(story, position, 1, paragraphStyle);
    HostText::ApplyCharacterStyle(story, position, 1, characterStyle);
    position += 1;
    // Text inside the element follows the variable instance and moves the position on. The empty
    // second handler means that child elements add nothing.
    TPagesBuilderWalk::Walk(
        *this, element, [&](const WideString& text) { position = AppendText(story, PMString(text), position); },
        [](const XMLReference&, const WideString&) {});
    return position;
}

ErrorCode TPagesBuilder::InsertAnchorChar(const UIDRef& story, int32 position) {
    PMString anchor;
    anchor.AppendW(kAnchorCharacter);
    // The result is an error code and not a new position, so a caller that goes on inserting must
    // count the one character itself.
    return InsertText(story, anchor, position);
}

int32 TPagesBuilder::AppendHyperlink(const UIDRef& story, const XMLReference& element, int32 position) {
    if (!element.IsValid() || !HostText::IsStory(story)) return position;
    // The start is kept because the clearing of overrides and the hyperlink source both need the
    // full range, while position moves on with each insertion.
    const int32 start = position;
    // The content is read as a Format's is: its text, and the special
    // characters, variables, anchored objects, formatting and nested text
    // that the story export writes inside a linked run.
    K2Vector<uint32> formatStarts, formatEnds;
    // The three lists run in parallel: entry i of each holds the start, end and element of one
    // Format. They are filled during the walk and applied after it.
    K2Vector<XMLReference> formats;
    TPagesBuilderWalk::Walk(
        *this, element, [&](const WideString& text) { position = AppendText(story, PMString(text), position); },
        [&](const XMLReference& child, const WideString& tag) {
            if (tag == WideString(TStoryTextWords::kSpecialCharacter)) {
                position = AppendSpecialCharacter(story, child, kInvalidUID, kInvalidUID, position);
            } else if (tag == WideString(TStoryTextWords::kInsertVar)) {
                position = AppendTextVar(story, child, kInvalidUID, kInvalidUID, position);
            } else if (tag == WideString(TStoryTextWords::kFormat)) {
                position = TPagesBuilderWalk::AppendRecordedFormat(*this, story, child, kInvalidUID, kInvalidUID,
                                                                   formatStarts, formatEnds, formats, position);
            } else if (tag != WideString(TStoryTextWords::kCharacterStyle)) {
                // A CharacterStyle child matches no branch and inserts nothing. Any other tag not
                // handled above goes to AppendItem.
                position = TPagesBuilderWalk::AppendItem(*this, story, child, tag, position);
            }
        });
    // The linked text keeps no local attributes of its neighbours.
    if (position > start) HostText::ClearCharacterOverrides(story, start, position - start);
    // This must come after the clearing above, which would otherwise strip the local formatting
    // just applied.
    TPagesBuilderWalk::ApplyRecordedFormats(*this, story, formatStarts, formatEnds, formats);

    const PMString url(TBuilderXML::GetAttribute(element, "URL"));
    // Without a URL the content stays in the story as plain inserted text, and no hyperlink
    // objects are made.
    if (url.IsEmpty()) return position;
    const PMString name =
        TBuilderXML::HasAttribute(element, "Name") ? PMString(TBuilderXML::GetAttribute(element, "Name")) : url;
    PMString styleName(TBuilderXML::GetAttribute(element, "Style"));
    if (styleName.IsEmpty()) styleName = PMString("Hyperlink");
    const UIDRef document = HostText::GetDocument(story);
    UID style = HostTextStyles::FindStyle(document, kCharacterStyleKind, styleName);
    // The style is sought in two steps: the one named by the element, then "Hyperlink". If both
    // fail, style stays invalid and the default appearance is applied at the end.
    if (style == kInvalidUID) style = HostTextStyles::FindStyle(document, kCharacterStyleKind, PMString("Hyperlink"));

    // The source covers everything the element inserted.
    const UID source = HostHyperlinks::CreateTextSource(story, start, position - start, name, style, kTrue);
    // Source and destination come first because the hyperlink is built from their two UIDs. With
    // start 10 and position 15, the source covers 5 characters from 10.
    const UID destination = HostHyperlinks::CreateURLDestination(document, url, name, kTrue, kFalse);
    const UID hyperlink = HostHyperlinks::CreateHyperlink(document, source, destination, name, TextHyperlinkSettings());
    if (style == kInvalidUID) HostHyperlinks::ApplyDefaultAppearance(UIDRef(document.GetDataBase(), hyperlink));
    return position;
}
