// Hyperlinks of a document: text sources (a range of a story's text),
// URL destinations, and hyperlinks that join a source to a destination.
//
// A text source covers a range of one story and moves with its text: text
// inserted before it moves it, text inserted inside it (not at its end)
// widens it, deleted text shrinks it, and linking frames carries it into
// the joined story. Sources, destinations and hyperlinks each have a name;
// names need not be unique (two hyperlinks may share one), and a look-up by
// name gives the first made. A source's character style, when given, is
// applied over its range when the source is made.
//
// Every change runs a command of the class named at the function; the
// failure value (kInvalidUID, kFailure, "" or -1) answers anything that is
// not of the kind asked for, and a closed document.
#pragma once
#include <vector>
#include "Documents.h"

// The further settings of a hyperlink, in the host's order; kept as given.
struct HyperlinkSettings {
    int32 visible = 1;
    int32 highlight = 1;
    int32 borderWidth = 0;
    int32 borderStyle = 1;
    UID borderColor;
    int32 hidden = 0;
    int32 sharedDestination = 0;
};

namespace HostHyperlinks {
// A source over [start, start + length) of the story (kNewHyperlinkTextSourceCmdBoss);
// the range must lie before the story's final return. kInvalidUID when it
// does not, or for no story.
UID CreateTextSource(const UIDRef& story, int32 start, int32 length, const PMString& name, UID characterStyle,
                     bool16 visible);
// A URL destination in the document (kNewURLDestinationCmdBoss).
UID CreateURLDestination(const UIDRef& document, const PMString& url, const PMString& name, bool16 shared,
                         bool16 hidden);
// A hyperlink from the source to the destination, both of the document
// (kNewHyperlinkCmdBoss); kInvalidUID when either is missing.
UID CreateHyperlink(const UIDRef& document, UID source, UID destination, const PMString& name,
                    const HyperlinkSettings& settings = HyperlinkSettings());
// Gives the hyperlink the host's default appearance: a visible rectangle
// around its source, for a source whose text has no character style that
// shows it (kHyperlinkAppearanceCmdBoss).
ErrorCode ApplyDefaultAppearance(const UIDRef& hyperlink);

int32 CountTextSources(const UIDRef& document);
UID GetNthTextSource(const UIDRef& document, int32 index);  // order of making
int32 CountDestinations(const UIDRef& document);
UID GetNthDestination(const UIDRef& document, int32 index);
int32 CountHyperlinks(const UIDRef& document);
UID GetNthHyperlink(const UIDRef& document, int32 index);
// The first hyperlink of that name; kInvalidUID when none.
UID FindHyperlink(const UIDRef& document, const PMString& name);

// The name of a source, destination or hyperlink.
PMString GetName(const UIDRef& object);
// The story and range of a text source; false for anything else. The story
// is kInvalidUID once the story has gone.
bool16 GetTextSourceRange(const UIDRef& source, UID* story, int32* start, int32* length);
UID GetTextSourceStyle(const UIDRef& source);
// The sources whose ranges lie in the story, in text order.
std::vector<UID> GetTextSourcesOf(const UIDRef& story);
PMString GetURL(const UIDRef& destination);
UID GetSource(const UIDRef& hyperlink);
UID GetDestination(const UIDRef& hyperlink);
bool16 GetSettings(const UIDRef& hyperlink, HyperlinkSettings* settings);
bool16 HasDefaultAppearance(const UIDRef& hyperlink);
// The hyperlinks whose source is the given one.
std::vector<UID> GetHyperlinksOfSource(const UIDRef& source);
}  // namespace HostHyperlinks
