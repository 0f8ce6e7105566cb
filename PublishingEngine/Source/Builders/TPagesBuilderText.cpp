// TPagesBuilder: paragraphs and character runs of story text XML, and the
// text primitives the other text operations share (insert, insert with
// styles, styles by name, text of a content item, break characters).
#include "TPagesBuilder.h"
#include "TInlineBuilder.h"
#include "TTableBuilder.h"

#include "ICommand.h"
#include "Styles.h"
#include "TBuilderXML.h"
#include "TStoryTextWords.h"
#include "TPagesBuilderWalk.h"
#include "TextModel.h"
#include "TextVariables.h"

namespace {

// The style of that name of the kind; created (with no based-on style) when
// missing and the name is not empty, then looked up again.
UID FindOrCreateStyle(TPagesBuilder& builder, const UIDRef& document, StyleKind kind, const WideString& name) {
    const PMString styleName(name);
    UID style = HostTextStyles::FindStyle(document, kind, styleName);
    // An empty name is looked up but never created, so it can come back as kInvalidUID.
    if (style == kInvalidUID && !name.empty()) {
        if (kind == kParagraphStyleKind)
            builder.CreateParaStyle(document, name);
        else
            builder.CreateCharStyle(document, name);
        // The create methods return nothing, so the new style's UID has to be found by name. If
        // creation failed, this gives kInvalidUID, and the callers insert no text.
        style = HostTextStyles::FindStyle(document, kind, styleName);
    }
    return style;
}

// "Default" unless the element has a non-empty Style.
WideString StyleNameOf(const XMLReference& element) {
    const WideString name = TBuilderXML::GetAttribute(element, "Style");
    return name.empty() ? WideString("Default") : name;
}

// Inserts a run of text at the position and gives it the styles; the run
// goes in as the import holds it, without passing through other forms.
// Returns the position after it.
int32 InsertStyledRun(const UIDRef& story, const WideString& text, UID paragraphStyle, UID characterStyle,
                      int32 position) {
    // Handing back the same position lets a caller carry on as if the run had been empty.
    if (!story.GetDataBase() || !HostText::IsStory(story)) return position;
    // Groups the insertion and its styling in one command sequence. Each Begin needs its End, so
    // no return may be placed between the two.
    CmdUtils::BeginCommandSequence();
    HostText::InsertText(story, position, text);
    // The length covers the new run alone. "abc" inserted at 10 is styled over 3 characters from
    // 10, and 13 is returned.
    const int32 length = text.CharCount();
    if (paragraphStyle != kInvalidUID) HostText::ApplyParagraphStyle(story, position, length, paragraphStyle);
    // Styled text takes no local attributes of its neighbours: a run's
    // local formatting comes from its Format elements alone.
    if (characterStyle != kInvalidUID) HostText::ApplyCharacterStyle(story, position, length, characterStyle, kTrue);
    CmdUtils::EndCommandSequence();
    return position + length;
}

// Shared by the paragraph and character forms. The kind is given twice, in the info and as an
// argument, and both must agree.
void CreateStyleNamed(const UIDRef& workspace, StyleKind kind, const WideString& name) {
    StyleInfo info;
    info.name = PMString(name);
    info.basedOn = kInvalidUID;
    info.nextStyle = kInvalidUID;
    info.kind = kind;
    info.creationSetting = 0;
    HostTextStyles::CreateStyle(workspace, kind, info);
}

}  // namespace

// ---------------------------------------------------------------- walking content

void TPagesBuilderWalk::Walk(TPagesBuilder& builder, const XMLReference& element,
                             const std::function<void(const WideString&)>& onText,
                             const std::function<void(const XMLReference&, const WideString&)>& onChild) {
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    if (!xml) return;
    const int32 childCount = xml->GetChildCount();
    // Text pieces and children alternate, beginning and ending with text. For "a", X, "b", Y the
    // calls are text "a", child X, text "b", child Y, then text "".
    int32 lastHandled = -1;
    // There is one more text piece than there are children, hence <= here. The last round has no
    // child left to hand over.
    for (int32 piece = 0; piece <= childCount; ++piece) {
        onText(builder.GetWideStringFromTextRange(element, piece));
        if (lastHandled + 1 < childCount) {
            ++lastHandled;
            const XMLReference child = xml->GetNthChild(lastHandled);
            onChild(child, TBuilderXML::GetTag(child));
        }
    }
}

// Handles the children that paragraphs and character runs treat alike. Each branch returns the
// position where the following text must go; an unknown tag inserts nothing and returns the
// position unchanged.
int32 TPagesBuilderWalk::AppendItem(TPagesBuilder& builder, const UIDRef& story, const XMLReference& child,
                                    const WideString& tag, int32 position) {
    if (tag == WideString(TStoryTextWords::kInline)) {
        // The anchored frame takes the anchor character just before the
        // position; the text goes on behind it.
        if (builder.InsertAnchorChar(story, position) != kSuccess) return position;
        // Starts at position + 1 because the anchor character now occupies position. Without the
        // anchor there is nothing to attach the frame to, so a failed insertion returns above.
        return TInlineBuilder(builder.useMM, builder.useHighRes, builder.projectFolder)
            .BuildInlineFrame(story, child, position + 1);
    }
    if (tag == WideString(TStoryTextWords::kHyperlinkTextSource))
        return builder.AppendHyperlink(story, child, position);
    if (tag == WideString(TStoryTextWords::kTable)) {
        TTableBuilder tables;
        // The table builder is a fresh object, so the unit, resolution and folder settings must be
        // copied over before CreateTable reads the element.
        tables.useMM = builder.useMM;
        tables.useHighRes = builder.useHighRes;
        tables.projectFolder = builder.projectFolder;
        return tables.CreateTable(story, child, position);
    }
    return position;
}

int32 TPagesBuilderWalk::AppendRecordedFormat(TPagesBuilder& builder, const UIDRef& story, const XMLReference& child,
                                              UID paragraphStyle, UID characterStyle, K2Vector<uint32>& starts,
                                              K2Vector<uint32>& ends, K2Vector<XMLReference>& formats, int32 position) {
    const int32 start = position;
    // The three lists grow together: index i in each belongs to the same Format element. The end
    // can be recorded only after the content is in, because its length is not known before.
    starts.push_back(static_cast<uint32>(position));
    formats.push_back(child);
    position = builder.AppendFormat(story, child, paragraphStyle, position);
    ends.push_back(static_cast<uint32>(position));
    // An empty Format leaves no range to clear or style, though its entry stays in the lists with
    // start equal to end.
    if (position > start) {
        // Overrides are cleared while the text is being built, before any recorded format is
        // applied. Applying the formatting at once would let this call wipe it out again.
        HostText::ClearCharacterOverrides(story, start, position - start);
        if (characterStyle != kInvalidUID)
            HostText::ApplyCharacterStyle(story, start, position - start, characterStyle);
    }
    return position;
}

void TPagesBuilderWalk::ApplyRecordedFormats(TPagesBuilder& builder, const UIDRef& story,
                                             const K2Vector<uint32>& starts, const K2Vector<uint32>& ends,
                                             const K2Vector<XMLReference>& formats) {
    // The recorded positions are absolute in the story. They still hold at this point because the
    // walk put later text behind them, not before them.
    for (size_t i = 0; i < formats.size(); ++i)
        builder.ApplyFormatting(story, static_cast<int32>(starts[i]), static_cast<int32>(ends[i]), formats[i]);
}

// ---------------------------------------------------------------- paragraphs and runs

int32 TPagesBuilder::AppendParagraph(const UIDRef& story, const XMLReference& element, int32 position) {
    // An element that is not a paragraph leaves the position as it was, so SetText can pass in
    // each child without checking its tag.
    if (!TBuilderXML::TagIs(element, TStoryTextWords::kParagraphStyle) || !HostText::IsStory(story)) return position;
    const UIDRef document = HostText::GetDocument(story);
    const UID paragraphStyle = FindOrCreateStyle(*this, document, kParagraphStyleKind, StyleNameOf(element));
    if (paragraphStyle == kInvalidUID) return position;
    // Text directly in the paragraph gets the root character style, so it does not carry on the
    // style of the run before it.
    const UID emptyRunStyle = HostTextStyles::GetRootStyle(document, kCharacterStyleKind);

    // These lists are also filled by AppendCharacter, so formats at paragraph level and inside
    // runs are applied together, in the order they were recorded.
    K2Vector<uint32> formatStarts, formatEnds;
    K2Vector<XMLReference> formats;
    // Both callbacks change the same position, each going on where the last stopped. Starting at
    // 0, "ab", a character run "cd" and then "e" move it to 2, 4 and 5.
    TPagesBuilderWalk::Walk(
        *this, element,
        [&](const WideString& text) {
            position = InsertStyledRun(story, text, paragraphStyle, emptyRunStyle, position);
        },
        [&](const XMLReference& child, const WideString& tag) {
            if (tag == WideString(TStoryTextWords::kCharacterStyle)) {
                position = AppendCharacter(story, child, paragraphStyle, formatStarts, formatEnds, formats, position);
            } else if (tag == WideString(TStoryTextWords::kFormat)) {
                position = TPagesBuilderWalk::AppendRecordedFormat(*this, story, child, paragraphStyle, emptyRunStyle,
                                                                   formatStarts, formatEnds, formats, position);
            } else if (tag == WideString(TStoryTextWords::kSpecialCharacter)) {
                position = AppendSpecialCharacter(story, child, paragraphStyle, emptyRunStyle, position);
            } else if (tag == WideString(TStoryTextWords::kInsertVar)) {
                position = AppendTextVar(story, child, paragraphStyle, emptyRunStyle, position);
            } else {
                position = TPagesBuilderWalk::AppendItem(*this, story, child, tag, position);
            }
        });
    // Runs after the whole paragraph is in place, so that the styles set while inserting do not
    // override the local formatting.
    TPagesBuilderWalk::ApplyRecordedFormats(*this, story, formatStarts, formatEnds, formats);
    return position;
}

// Records Format elements in the caller's lists without applying them. AppendParagraph does that
// at its end; another caller must do so itself through ApplyRecordedFormats.
int32 TPagesBuilder::AppendCharacter(const UIDRef& story, const XMLReference& element, UID paragraphStyle,
                                     K2Vector<uint32>& formatStarts, K2Vector<uint32>& formatEnds,
                                     K2Vector<XMLReference>& formats, int32 position) {
    if (!TBuilderXML::TagIs(element, TStoryTextWords::kCharacterStyle) || !HostText::IsStory(story)) return position;
    const UIDRef document = HostText::GetDocument(story);
    const UID characterStyle = FindOrCreateStyle(*this, document, kCharacterStyleKind, StyleNameOf(element));
    // Without a character style the run is left out altogether, its text and children included.
    if (characterStyle == kInvalidUID) return position;
    TPagesBuilderWalk::Walk(
        *this, element,
        [&](const WideString& text) {
            position = InsertStyledRun(story, text, paragraphStyle, characterStyle, position);
        },
        [&](const XMLReference& child, const WideString& tag) {
            if (tag == WideString(TStoryTextWords::kFormat)) {
                position = TPagesBuilderWalk::AppendRecordedFormat(*this, story, child, paragraphStyle, characterStyle,
                                                                   formatStarts, formatEnds, formats, position);
            } else if (tag == WideString(TStoryTextWords::kSpecialCharacter)) {
                position = AppendSpecialCharacter(story, child, paragraphStyle, characterStyle, position);
            } else if (tag == WideString(TStoryTextWords::kInsertVar)) {
                position = AppendTextVar(story, child, paragraphStyle, characterStyle, position);
            } else if (tag != WideString(TStoryTextWords::kCharacterStyle)) {
                // A character style nested directly inside another is passed over with its
                // content; other tags go to the shared item handling.
                position = TPagesBuilderWalk::AppendItem(*this, story, child, tag, position);
            }
        });
    return position;
}

// ---------------------------------------------------------------- text primitives

ErrorCode TPagesBuilder::InsertText(const UIDRef& story, PMString text, int32& position) {
    // Error code 1 reports a reference that is not a story; nothing is inserted then.
    if (!story.GetDataBase() || !HostText::IsStory(story)) return 1;
    return HostText::InsertText(story, position, WideString(text));
}

// The same insertion as the XML runs use, for callers that hold a PMString. Passing kInvalidUID
// for either style leaves that style unset.
int32 TPagesBuilder::AppendStyledText(const UIDRef& story, PMString text, UID paragraphStyle, UID characterStyle,
                                      int32 position) {
    return InsertStyledRun(story, WideString(text), paragraphStyle, characterStyle, position);
}

int32 TPagesBuilder::AppendText(const UIDRef& story, PMString text, int32 position) {
    // Tested before the sequence is opened, so an early return cannot leave one unfinished.
    if (!story.GetDataBase() || !HostText::IsStory(story)) return position;
    CmdUtils::BeginCommandSequence();
    InsertText(story, text, position);
    CmdUtils::EndCommandSequence();
    return position + text.CharCount();
}

// Inserts at the very start of the story, ahead of text already there. The result is the position
// after the new text, or 0 when the story or style cannot be had.
int32 TPagesBuilder::AppendSingleParagraph(const UIDRef& story, WideString paragraphStyleName, WideString text) {
    if (!HostText::IsStory(story)) return 0;
    const UIDRef document = HostText::GetDocument(story);
    // An empty name is not turned into "Default" here, unlike the Style attribute of story XML.
    const UID paragraphStyle = FindOrCreateStyle(*this, document, kParagraphStyleKind, paragraphStyleName);
    if (paragraphStyle == kInvalidUID) return 0;
    const UID characterStyle = HostTextStyles::GetDefaultStyle(document, kCharacterStyleKind);
    return InsertStyledRun(story, text, paragraphStyle, characterStyle, 0);
}

// FindOrCreateStyle passes the document as the workspace, so styles missing from an import are
// created in that document.
void TPagesBuilder::CreateParaStyle(const UIDRef& workspace, WideString name) {
    CreateStyleNamed(workspace, kParagraphStyleKind, name);
}

void TPagesBuilder::CreateCharStyle(const UIDRef& workspace, WideString name) {
    CreateStyleNamed(workspace, kCharacterStyleKind, name);
}

WideString TPagesBuilder::GetWideStringFromTextRange(const XMLReference& element, int32 piece) {
    InterfacePtr<IIDXMLElement> xml(element.Instantiate());
    // The upper bound is inclusive: with 2 children, pieces 0, 1 and 2 exist. Outside that range
    // the result is empty text.
    if (!xml || piece < 0 || piece > xml->GetChildCount()) return WideString();
    return xml->GetTextPiece(piece);
}

void TPagesBuilder::SetInsertLock(const UIDRef& story, const XMLReference& element) {
    if (!TBuilderXML::HasAttribute(element, "InsLck")) return;
    // Only a value containing "True" has an effect. Other values leave the story's lock as it is
    // and do not remove one.
    if (TBuilderXML::GetAttribute(element, "InsLck").Contains(WideString("True")))
        HostText::SetInsertLock(story, kTrue);
}

// A break takes up one character, so the position moves by 1. On failure it stays put, and the
// next insertion goes to the same place.
int32 TPagesBuilder::AppendBreakChar(const UIDRef& story, int32 position, int32 kind) {
    return HostText::InsertBreak(story, position, kind) == kSuccess ? position + 1 : position;
}
