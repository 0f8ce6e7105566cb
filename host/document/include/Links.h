// Images and links. Placing a file imports it as an image item (class
// kImageItemBoss) whose untransformed size is the file's natural size -
// its pixel size at 72 dpi, read from the file's header - and gives the
// image a link to the file.
//
// Formats: JPEG (through libjpeg), PNG and GIF (their headers). Other
// files, and image files whose header cannot be read, are not imported.
//
// A link names its file by URI ("file://" and the absolute path, with
// characters outside the unreserved set and "/" percent-encoded) and has a
// state, normal or missing. The state is set when the link is made and
// checked again when the document is opened and by UpdateLinkStates; it
// does not follow the file in between.
#pragma once
#include <vector>
#include "Documents.h"

class URI {
public:
    URI() = default;
    explicit URI(const std::string& text) : fText(text) {}
    static URI FromFile(const IDFile& file);
    // The file of a "file://" URI; an empty IDFile for anything else.
    IDFile ToFile() const;
    const std::string& GetText() const { return fText; }
    bool operator==(const URI& o) const { return fText == o.fText; }
    bool operator!=(const URI& o) const { return fText != o.fText; }

private:
    std::string fText;
};

enum LinkState { kLinkNormal = 0, kLinkMissing = 1 };

// Told after PlaceIntoFrame: every declared class with IID_IPLACERESPONDER
// that serves kAfterReplaceSignal (ServiceProviders.h) is created (outside
// any database) and told, in the order the classes were declared, with
// the frame's new content. replaced is true when the
// frame held content that the place replaced.
constexpr int32 kAfterReplaceSignal = 0x730B;
struct PlaceSignalData {
    int32 signal = kAfterReplaceSignal;
    bool16 replaced = kFalse;
    UIDList placedItems;  // the frame's new content (the placed image)
};

class IPlaceResponder : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F0150 };
    virtual void Respond(const PlaceSignalData& data) = 0;
};

namespace HostImages {
// The natural size in points of an image file; false when the file cannot
// be read as an image of a known format. A file's header is read once and
// its size kept while the file keeps its length and modification time.
bool16 GetNaturalSize(const IDFile& file, PMReal* width, PMReal* height);
// Imports the file as an image that lies in no frame yet, centred on the
// pasteboard origin of the document's first spread (kImportCmdBoss).
// Such an image is placed with PlaceIntoFrame; until then it has no parent
// and shows on no page. kInvalidUID on failure.
UID ImportImage(const UIDRef& document, const IDFile& file);
// Puts the image into the graphic frame, replacing the frame's content, at
// the image's current place (kPlaceItemInGraphicFrameCmdBoss). A frame
// with no content type becomes a graphic frame.
ErrorCode PlaceIntoFrame(const UIDRef& image, const UIDRef& frame);
// A new graphic frame at the bounds holding the file's image at its
// natural size with its top-left at the frame's top-left
// (kImportAndPlaceCmdBoss). kInvalidUID on failure; nothing is left then.
UID PlaceFileInNewFrame(const UIDRef& parent, const IDFile& file, const PMRect& bounds);
// The image of a graphic frame; kInvalidUID for an empty frame.
UID GetFrameContent(const UIDRef& frame);
// How many image headers have been read in this process.
int64 CountHeaderReads();
}  // namespace HostImages

namespace HostLinks {
int32 CountLinks(const UIDRef& document);
UID GetNthLink(const UIDRef& document, int32 index);
UID GetLinkOf(const UIDRef& item);      // the link of an image; kInvalidUID when none
UID GetLinkedItem(const UIDRef& link);  // the image that holds the link
URI GetURI(const UIDRef& link);
LinkState GetState(const UIDRef& link);
// The links of the document to the URI in that state, in link order.
UIDList FindLinks(const UIDRef& document, const URI& uri, LinkState state);
// Deletes the links (kDeleteLinksCmdBoss); their images stay, unlinked.
ErrorCode DeleteLinks(const UIDList& links);
// Gives the item (an image) a new link to the file of the content's link,
// replacing its own, with the state checked now (kRelinkCmdBoss).
ErrorCode TieToContent(const UIDRef& content, const UIDRef& item);
// Points the item's link (or a new one) at the file (kRelinkCmdBoss).
ErrorCode Relink(const UIDRef& item, const IDFile& file);
// Checks the file of each link of the document and sets its state.
void UpdateLinkStates(const UIDRef& document);
void UpdateLink(const UIDRef& link);
}  // namespace HostLinks
