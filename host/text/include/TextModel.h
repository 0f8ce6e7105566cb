// The text of stories: characters, paragraph and character formatting,
// owned items. The document model (Stories.h) decides which story a text
// frame shows and in which frames a story runs; this model keeps what the
// story holds.
//
// Text: positions count characters (a character outside the Basic
// Multilingual Plane is one). A story always ends with its final paragraph
// return, which counts in its length, so an empty story has length 1 and
// its text is "\r". Paragraphs end with U+000D; the characters below have a
// meaning of their own (see docs/host.md, "The text model"):
//   U+FFFC an anchored object (owned item kInlineBoss)
//   U+0017 a text-variable instance (owned item kTextVariableInstanceBoss)
//   U+0016 a table (owned item of the tables module), U+001B each further
//          body row of the table
//   U+001D column break, U+001E frame break, U+001F page break
//   U+000A and U+2028 forced line breaks
// Inserted text takes the character formatting of the character before the
// insertion point, unless that is a paragraph return (or there is none):
// then of the character at the insertion point. A paragraph's formatting
// lives with its first character: text inserted into a paragraph belongs
// to it, a paragraph that is split keeps its formatting in both parts, and
// deleting a return joins the next paragraph into the first, which keeps
// its own formatting.
//
// Formatting: each paragraph has a paragraph style and local paragraph
// attributes; each character has a character style and local character
// attributes. The effective value of an attribute at a character is the
// first found in: its local character attributes, its character style's
// merged attributes (along the based-on chain), its paragraph's local
// attributes, its paragraph style's merged attributes.
//
// Every change runs a command of the class named at the function, so it
// shows in the command journal, and broadcasts IID_ITEXTMODEL on the
// story's subject. Calls with something that is no story, a range outside
// the story or a deleted or closed reference fail and change nothing.
#pragma once
#include <vector>
#include "Documents.h"
#include "TextAttributes.h"
#include "WideString.h"

namespace TextChars {
constexpr UTF32TextChar kParagraphEnd = 0x000D;
constexpr UTF32TextChar kForcedLineBreak = 0x000A;
constexpr UTF32TextChar kLineSeparator = 0x2028;
constexpr UTF32TextChar kAnchoredObject = 0xFFFC;
constexpr UTF32TextChar kTextVariable = 0x0017;
constexpr UTF32TextChar kTable = 0x0016;
constexpr UTF32TextChar kTableContinued = 0x001B;
constexpr UTF32TextChar kColumnBreak = 0x001D;
constexpr UTF32TextChar kFrameBreak = 0x001E;
constexpr UTF32TextChar kPageBreak = 0x001F;
}  // namespace TextChars

// The break kinds of InsertBreak.
enum TextBreakKind { kColumnBreakKind = 1, kFrameBreakKind = 2, kPageBreakKind = 3 };

// A run of text with one style and one set of local attributes.
struct TextRun {
    int32 start = 0;
    int32 length = 0;
    UID style;
    AttributeBossList overrides;
};

// An item that a character of the story owns.
struct OwnedItem {
    int32 position = 0;
    ClassID kind;  // kInlineBoss, kTextVariableInstanceBoss or another module's (kTableBoss)
    UID uid;
};

namespace InDesign {
// A range of one story's text: the story, the index of its first
// character and its length. It holds no reference to the story's text.
class TextRange {
public:
    TextRange() = default;
    TextRange(const UIDRef& story, int32 start, int32 length) : fStory(story), fStart(start), fLength(length) {}
    const UIDRef& GetStory() const { return fStory; }
    int32 Start() const { return fStart; }
    int32 End() const { return fStart + fLength; }
    int32 Length() const { return fLength; }

private:
    UIDRef fStory;
    int32 fStart = 0;
    int32 fLength = 0;
};
}  // namespace InDesign

class ITextFrameColumn;

namespace HostText {
bool16 IsStory(const UIDRef& ref);
// The document that holds the story.
UIDRef GetDocument(const UIDRef& story);

// ---- text
int32 GetLength(const UIDRef& story);  // 0 for no story
WideString GetText(const UIDRef& story, int32 start = 0, int32 length = -1);
UTF32TextChar GetChar(const UIDRef& story, int32 index);  // 0 outside
// Inserts before `position` (0 .. length - 1) (kInsertTextCmdBoss). Empty
// text succeeds and changes nothing.
ErrorCode InsertText(const UIDRef& story, int32 position, const WideString& text);
// Deletes [start, start + length); the final return cannot be deleted
// (kDeleteTextCmdBoss). Owned items in the range are deleted with their
// characters (an anchored object with its page item).
ErrorCode DeleteText(const UIDRef& story, int32 start, int32 length);
// Delete then insert, one command (kReplaceTextCmdBoss); the new text takes
// the formatting of the first replaced character.
ErrorCode ReplaceText(const UIDRef& story, int32 start, int32 length, const WideString& text);
// Inserts a break character of the kind (kInsertBreakCharacterCmdBoss).
ErrorCode InsertBreak(const UIDRef& story, int32 position, int32 kind);
// Makes room for the story to grow to `length` characters without moving
// its text on the way: for a caller about to insert much text piece by
// piece. Changes nothing the story holds.
void ReserveText(const UIDRef& story, int32 length);
// The insert lock: kept and saved; the host's own commands are not refused.
bool16 GetInsertLock(const UIDRef& story);
ErrorCode SetInsertLock(const UIDRef& story, bool16 locked);  // kSetStoryLockCmdBoss

// ---- paragraphs
int32 CountParagraphs(const UIDRef& story);
// The paragraph that holds the index: its start and its length including
// its return. false for an index outside the story.
bool16 GetParagraphRange(const UIDRef& story, int32 index, int32* start, int32* length);

// ---- formatting. Styles are of the story's document; an invalid style
// UID (kInvalidUID) is refused. The range of a paragraph operation is
// widened to whole paragraphs; a length of 0 names the paragraph that
// holds `start`.
// Applies the style; with clearOverrides the local attributes of the
// range go (kApplyTextStyleCmdBoss).
ErrorCode ApplyParagraphStyle(const UIDRef& story, int32 start, int32 length, UID style,
                              bool16 clearOverrides = kFalse);
ErrorCode ApplyCharacterStyle(const UIDRef& story, int32 start, int32 length, UID style,
                              bool16 clearOverrides = kFalse);
// Adds the attributes to the local attributes of the range, replacing
// those of the same class (kApplyTextAttrCmdBoss). An empty list succeeds.
ErrorCode ApplyParagraphAttributes(const UIDRef& story, int32 start, int32 length, const AttributeBossList& attributes);
ErrorCode ApplyCharacterAttributes(const UIDRef& story, int32 start, int32 length, const AttributeBossList& attributes);
// Removes local attributes of the range (kClearTextOverridesCmdBoss).
ErrorCode ClearParagraphOverrides(const UIDRef& story, int32 start, int32 length);
ErrorCode ClearCharacterOverrides(const UIDRef& story, int32 start, int32 length);

// The style at the index; *runLength (when given) is the number of
// characters from the index on with the same style.
UID GetParagraphStyle(const UIDRef& story, int32 index, int32* runLength = nil);
UID GetCharacterStyle(const UIDRef& story, int32 index, int32* runLength = nil);
// Local attributes at the index; *runLength as above (same attributes).
AttributeBossList GetParagraphOverrides(const UIDRef& story, int32 index, int32* runLength = nil);
AttributeBossList GetCharacterOverrides(const UIDRef& story, int32 index, int32* runLength = nil);
// Paragraph runs (whole paragraphs with one style and one set of local
// attributes) and character runs (split where the character style or the
// local attributes change) that touch [start, end); end -1: the story's end.
std::vector<TextRun> GetParagraphRuns(const UIDRef& story, int32 start = 0, int32 end = -1);
std::vector<TextRun> GetCharacterRuns(const UIDRef& story, int32 start = 0, int32 end = -1);
// The effective value of an attribute at the index (see above); false when
// no level sets it.
bool16 GetEffectiveAttribute(const UIDRef& story, int32 index, ClassID attribute, AttrValue* value);
// Every effective attribute at the index.
AttributeBossList GetEffectiveAttributes(const UIDRef& story, int32 index);

// ---- owned items, in text order, of [start, end); end -1: the story's end.
std::vector<OwnedItem> GetOwnedItems(const UIDRef& story, int32 start = 0, int32 end = -1);
// The item owned by the character at the index; uid kInvalidUID when none.
OwnedItem GetOwnedItemAt(const UIDRef& story, int32 index);
// Makes the object, of another host module's class (a table), the owned
// item of the character at the index, which must own none. No command of
// its own: the caller's command covers it. Deleting the character deletes
// the object (the modules hear ObjectDeleting). A copied story gets the
// characters without such items; the owning module attaches its copies when
// it hears ObjectCopied.
ErrorCode AttachOwnedItem(const UIDRef& story, int32 index, ClassID kind, UID item);
// The story and position of an owned item (an anchored object or a
// variable instance); UIDRef::gNull and -1 when none.
UIDRef GetOwnerStory(const UIDRef& ownedItem);
int32 GetOwnedItemPosition(const UIDRef& ownedItem);

// ---- text frames. A text frame is its own column item: the column
// interface is answered for text frames only (nil otherwise).
ITextFrameColumn* QueryTextFrameColumn(const UIDRef& frame);
}  // namespace HostText

// One text frame's column item.
class ITextFrameColumn : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F0301 };
    // The graphic frame that holds the column (the frame itself).
    virtual UIDRef GetFrameRef() const = 0;
    virtual UIDRef GetStoryRef() const = 0;
    // Index of the frame in its story's frame list; -1 when not a text frame.
    virtual int32 GetIndexInThread() const = 0;
    virtual bool16 IsFirstInThread() const = 0;
    virtual bool16 IsLastInThread() const = 0;
    // True when the story runs through this frame alone.
    virtual bool16 IsStandAlone() const = 0;
    // The first character this frame shows (composition).
    virtual int32 GetTextStart() const = 0;
    virtual int32 GetTextSpan() const = 0;
};
