// Images, their natural size, and links.
#include "Links.h"
#include "DocFileIO.h"
#include "ObjectModel.h"
#include "ObjectModelChanges.h"
#include "ServiceProviders.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

extern "C" {
#include <jpeglib.h>
}

using namespace docmodel;

namespace {

// ---------------------------------------------------------------- image headers

struct JpegError {
    // Must stay the first member: libjpeg hands back a pointer to mgr alone, and JpegErrorExit
    // casts it to the whole JpegError to reach jump.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg does not expect error_exit to return, so this leaves through longjmp and lands in the
// setjmp branch of JpegSize, which cleans up.
void JpegErrorExit(j_common_ptr info) {
    JpegError* e = reinterpret_cast<JpegError*>(info->err);
    std::longjmp(e->jump, 1);
}

// Drops libjpeg's warnings and trace messages, which would otherwise go through its default
// message handler.
void JpegSilence(j_common_ptr, int) {}

// The pixel size from the file's JPEG header; false when it is no JPEG.
bool JpegSize(FILE* f, uint32* w, uint32* h) {
    jpeg_decompress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.emit_message = JpegSilence;
    // Armed before jpeg_create_decompress, so that a fatal error in any libjpeg call below comes
    // back here with a non-zero value instead of ending the process.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f);
    // Parses only up to the image's dimensions; no pixels are decoded. TRUE makes a file holding
    // tables but no image an error.
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    *w = info.image_width;
    *h = info.image_height;
    jpeg_destroy_decompress(&info);
    return true;
}

// Each byte is widened before its shift, since a byte of 0x80 or more promoted to int would run
// into the sign bit at 24. Bytes 00 00 03 20 give 800.
uint32 BigEndian32(const unsigned char* p) {
    return (uint32(p[0]) << 24) | (uint32(p[1]) << 16) | (uint32(p[2]) << 8) | uint32(p[3]);
}

// Tells the format by the leading bytes, not by the file's extension. w and h may be written even
// when the answer is false, so callers use them only on true.
bool HeaderSize(const std::string& path, uint32* w, uint32* h) {
    // A FIFO or device named as an image is refused, never waited on.
    FILE* f = FileUtils::OpenRegularFile(IDFile(path));
    if (!f) return false;
    // 24 bytes reach exactly to the end of the PNG height: signature 8, chunk length 4, "IHDR" 4,
    // width 4, height 4.
    unsigned char head[24] = {0};
    size_t n = std::fread(head, 1, sizeof head, f);
    bool ok = false;
    static const unsigned char kPNG[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (n >= 24 && std::memcmp(head, kPNG, 8) == 0 && std::memcmp(head + 12, "IHDR", 4) == 0) {
        *w = BigEndian32(head + 16);
        *h = BigEndian32(head + 20);
        ok = true;
    } else if (n >= 10 && (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0)) {
        *w = head[6] | (head[7] << 8);
        *h = head[8] | (head[9] << 8);
        // GIF stores its sizes low byte first, in two bytes each: 0x20 0x03 gives 0x0320 = 800.
        ok = true;
    } else if (n >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
        // The signature test has consumed the start of the file, and libjpeg has to read from the
        // first marker.
        std::rewind(f);
        ok = JpegSize(f, w, h);
    }
    std::fclose(f);
    // A zero side or one above 1,000,000 pixels counts as no image, so later geometry never starts
    // from an empty or absurd size.
    return ok && *w > 0 && *h > 0 && *w <= 1000000 && *h <= 1000000;
}

// ---------------------------------------------------------------- model helpers

UID NewLink(Doc* d, UID item, const IDFile& file) {
    // An invalid result means that no link object could be made; a file that does not exist still
    // gets its link, marked kLinkMissing.
    UID link = NewObject(d, kLinkBoss);
    if (!link.IsValid()) return kInvalidUID;
    LinkRec rec;
    rec.uri = URI::FromFile(file);
    rec.item = item;
    rec.state = FileUtils::DoesFileExist(IDFile(CanonicalPath(file.GetPath()))) ? kLinkNormal : kLinkMissing;
    AddLinkRecord(d, link, rec);
    // Closes the loop between the two records: the link names its item and the item names its
    // link. RemoveLink undoes both sides.
    if (ItemRec* r = Find(d->itemRecs, item)) r->link = link;
    return link;
}

// A UID without a link record is passed over, so the same link twice in a list does no harm the
// second time.
void RemoveLink(Doc* d, UID link) {
    const LinkRec* l = Find(LinkRecs(d), link);
    if (!l) return;
    // The item's reference is cleared only while it still names this link; an item already tied to
    // another link keeps that one.
    if (ItemRec* r = Find(d->itemRecs, l->item))
        if (r->link == link) r->link = kInvalidUID;
    // l points into the link records, so l->item is used above, before the record is removed.
    DeleteObject(d, link);
    RemoveLinkRecord(d, link);
}

// An image item of the file's natural size centred on the point, in no parent.
UID NewImage(Doc* d, const IDFile& file, PMReal w, PMReal h, const PMPoint& centre) {
    UID img = NewObject(d, kImageItemBoss);
    if (!img.IsValid()) return kInvalidUID;
    ItemRec r;
    r.kind = kImageItem;
    // The inner bounds lie around the origin and the matrix carries the place: 800 x 600 centred
    // on (500, 400) is stored as -400..400 by -300..300 and covers 100..900 by 100..700.
    r.inner = PMRect(-w / 2, -h / 2, w / 2, h / 2);
    r.matrix = PMMatrix::Translation(centre.X(), centre.Y());
    r.strokeWeight = 0;
    r.objectStyle = DefaultObjectStyleFor(d, r);
    d->itemRecs[img.Get()] = r;
    // NewLink writes the link's UID into the item's record, so the record has to be in itemRecs
    // before this call.
    NewLink(d, img, file);
    return img;
}

// Both UIDs must already have item records: the callers check or create them, and nothing is
// tested again here.
void PutIntoFrame(Doc* d, UID image, UID frame) {
    ItemRec* f = Find(d->itemRecs, frame);
    // Walks a copy of the child list, because each deletion alters the frame's own list.
    for (UID c : ShortUIDList(f->children.begin(), f->children.end())) DeleteItemTree(d, c);
    ItemRec* img = Find(d->itemRecs, image);
    // An image fresh from NewImage has no parent yet; one that sits in another frame has to leave
    // it first.
    if (img->parent.IsValid()) DetachChild(d, img->parent, image);
    AttachChild(d, frame, image);
    // Looked up again rather than held across the deletions and moves above.
    f = Find(d->itemRecs, frame);
    f->content = kContentGraphic;
}

}  // namespace

namespace {
// Counts the headers read by GetImageSize, not the answers given from its cache; atomic because
// CountHeaderReads reads it without the mutex.
std::atomic<int64> imageHeaderReads{0};
}  // namespace

namespace docmodel {
bool GetImageSize(const std::string& path, PMReal* w, PMReal* h) {
    // A file's header is read once: later asks find its size by the file's
    // canonical path, for as long as the file keeps its length and time.
    struct Known {
        std::uintmax_t length;
        std::filesystem::file_time_type time;
        bool ok;
        uint32 w, h;
    };
    // Held through the header read as well, so two threads asking for the same new file read it
    // once; the price is that other askers wait meanwhile.
    static std::mutex mutex;
    static std::map<std::string, Known> known;
    std::error_code ec;
    const std::string key = CanonicalPath(path);
    const std::uintmax_t length = std::filesystem::file_size(key, ec);
    // The time is asked for only when the length was found. An error in either leaves ec set, and
    // the cache is then neither searched nor filled.
    const std::filesystem::file_time_type time =
        ec ? std::filesystem::file_time_type() : std::filesystem::last_write_time(key, ec);
    uint32 pw = 0, ph = 0;
    bool ok = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = ec ? known.end() : known.find(key);
        if (it != known.end() && it->second.length == length && it->second.time == time) {
            ok = it->second.ok;
            pw = it->second.w;
            ph = it->second.h;
        } else {
            ok = HeaderSize(path, &pw, &ph);
            ++imageHeaderReads;
            // Failures are kept too, so a file that is no image is not opened again until its
            // length or time changes. A stale entry is overwritten in place.
            if (!ec) known[key] = Known{length, time, ok, pw, ph};
        }
    }
    if (!ok) return false;
    *w = pw;  // pixels at 72 dpi are points
    *h = ph;
    return true;
}
}  // namespace docmodel

// ---------------------------------------------------------------- URI

URI URI::FromFile(const IDFile& file) {
    std::string made;
    const std::string& path = CanonicalPathOf(file.GetPath(), made);
    std::string out = "file://";
    // Read as unsigned char: isalnum is undefined for negative values, and a negative byte would
    // print as more than two hex digits. A space becomes %20, the byte 0xE9 becomes %E9, and
    // slashes stay.
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/')
            out += static_cast<char>(c);
        else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return URI(out);
}

IDFile URI::ToFile() const {
    const std::string prefix = "file://";
    if (fText.compare(0, prefix.size(), prefix) != 0) return IDFile();
    std::string path;
    for (size_t i = prefix.size(); i < fText.size(); ++i) {
        // Only a percent sign followed by two hex digits is decoded; "100%" or "%4" at the end
        // stays as written. For %20 the digits give 32, a space, and i skips both of them.
        if (fText[i] == '%' && i + 2 < fText.size() && std::isxdigit(static_cast<unsigned char>(fText[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(fText[i + 2]))) {
            path += static_cast<char>(std::stoi(fText.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += fText[i];
        }
    }
    return IDFile(path);
}

// ---------------------------------------------------------------- images

namespace HostImages {

int64 CountHeaderReads() { return imageHeaderReads.load(); }

// Either output may be null when the caller wants only one side or just a yes or no; neither is
// written on failure.
bool16 GetNaturalSize(const IDFile& file, PMReal* width, PMReal* height) {
    PMReal w = 0, h = 0;
    if (file.IsEmpty() || FileUtils::IsDirectory(file) || !GetImageSize(file.GetPath(), &w, &h)) return kFalse;
    if (width) *width = w;
    if (height) *height = h;
    return kTrue;
}

UID ImportImage(const UIDRef& document, const IDFile& file) {
    Doc* d = FindDoc(document);
    PMReal w = 0, h = 0;
    // The reference must name the document's root. The size is read here, before RunCommand, so a
    // file that is no image starts no command.
    if (!d || document.GetUID() != d->root || !GetNaturalSize(file, &w, &h)) return kInvalidUID;
    UIDList result;
    ErrorCode e = RunCommand(
        kImportCmdBoss, UIDList(document),
        [&](UIDList& out) -> ErrorCode {
            // The image is centred on the pasteboard origin and has no parent; PlaceIntoFrame
            // later gives it one.
            UID img = NewImage(d, file, w, h, PMPoint(0, 0));
            if (!img.IsValid()) return kFailure;
            out = UIDList(UIDRef(d->db.get(), img));
            return kSuccess;
        },
        &result);
    return e == kSuccess ? result.First() : kInvalidUID;
}

ErrorCode PlaceIntoFrame(const UIDRef& image, const UIDRef& frame) {
    Doc* d = nil;
    ItemRec* img = ItemOf(image, &d);
    ItemRec* f = ItemOf(frame);
    if (!img || !f || img->kind != kImageItem || f->kind != kSplineItem || f->content == kContentText ||
        image.GetDataBase() != frame.GetDataBase())
        return kFailure;
    PlaceSignalData signal;
    // Has to be read before the command, which empties the frame and then fills it.
    signal.replaced = !f->children.empty();
    ErrorCode e = RunCommand(kPlaceItemInGraphicFrameCmdBoss, UIDList(frame), [&](UIDList& out) -> ErrorCode {
        PutIntoFrame(d, image.GetUID(), frame.GetUID());
        out = UIDList(image);
        return kSuccess;
    });
    if (e != kSuccess) return e;
    signal.placedItems = UIDList(image);
    const std::shared_ptr<const std::vector<ClassID>> classes = GetKeptClassesWithInterface(IID_IPLACERESPONDER);
    for (ClassID cls : *classes) {
        // Responders hear of the placing only after the command has succeeded, and only those
        // classes that serve this signal are instantiated.
        if (!HostServices::ServesSignal(cls, signal.signal)) continue;
        InterfacePtr<IPlaceResponder> r(
            static_cast<IPlaceResponder*>(ObjectModel::Get().CreateInstance(cls, IID_IPLACERESPONDER)));
        if (r) r->Respond(signal);
    }
    return kSuccess;
}

UID PlaceFileInNewFrame(const UIDRef& parent, const IDFile& file, const PMRect& bounds) {
    Doc* d = FindDoc(parent);
    PMReal w = 0, h = 0;
    if (!d || !GetNaturalSize(file, &w, &h)) return kInvalidUID;
    UIDList result;
    ErrorCode e = RunCommand(
        kImportAndPlaceCmdBoss, UIDList(parent),
        [&](UIDList& out) -> ErrorCode {
            UID frame = HostPageItems::CreateRectangle(parent, bounds, kContentGraphic);
            if (!frame.IsValid()) return kFailure;
            // Rebuilt from two corners so that b.Left() and b.Top() are the smaller values even
            // when bounds was given the other way round.
            PMRect b(bounds.LeftTop(), bounds.RightBottom());
            // The image keeps its natural size with its top left corner on the frame's: in a frame
            // starting at x = 100, an 800 wide image is centred on x = 500.
            UID img = NewImage(d, file, w, h, PMPoint(b.Left() + w / 2, b.Top() + h / 2));
            if (!img.IsValid()) {
                // Without this a failed import would leave an empty frame behind.
                DeleteItemTree(d, frame);
                return kFailure;
            }
            PutIntoFrame(d, img, frame);
            out = UIDList(UIDRef(d->db.get(), frame));
            return kSuccess;
        },
        &result);
    return e == kSuccess ? result.First() : kInvalidUID;
}

UID GetFrameContent(const UIDRef& frame) {
    Doc* d = nil;
    ItemRec* f = ItemOf(frame, &d);
    if (!f || f->kind != kSplineItem) return kInvalidUID;
    for (UID c : f->children)
        if (ItemRec* r = Find(d->itemRecs, c))
            if (r->kind == kImageItem) return c;
    return kInvalidUID;
}

}  // namespace HostImages

// ---------------------------------------------------------------- links

namespace HostLinks {

int32 CountLinks(const UIDRef& document) {
    Doc* d = FindDoc(document);
    return (d && document.GetUID() == d->root) ? static_cast<int32>(LinkList(d).size()) : 0;
}

UID GetNthLink(const UIDRef& document, int32 index) {
    Doc* d = FindDoc(document);
    if (!d || document.GetUID() != d->root || index < 0 || index >= static_cast<int32>(LinkList(d).size()))
        return kInvalidUID;
    return LinkList(d)[index];
}

UID GetLinkOf(const UIDRef& item) {
    ItemRec* r = ItemOf(item);
    return r ? r->link : kInvalidUID;
}

UID GetLinkedItem(const UIDRef& link) {
    LinkRec* l = LinkOf(link);
    return l ? l->item : kInvalidUID;
}

URI GetURI(const UIDRef& link) {
    LinkRec* l = LinkOf(link);
    return l ? l->uri : URI();
}

// An invalid link also answers kLinkMissing, so this alone does not tell it from a link whose file
// is gone.
LinkState GetState(const UIDRef& link) {
    LinkRec* l = LinkOf(link);
    return l ? l->state : kLinkMissing;
}

UIDList FindLinks(const UIDRef& document, const URI& uri, LinkState state) {
    Doc* d = FindDoc(document);
    UIDList out(document.GetDataBase());
    if (!d || document.GetUID() != d->root) return out;
    for (UID l : LinksOfURI(d, uri, state))
        if (Find(LinkRecs(d), l)) out.Append(l);
    return out;
}

// Removes the links but not the items, whose link field is cleared. UIDs that are no links are
// passed over and the command still succeeds.
ErrorCode DeleteLinks(const UIDList& links) {
    Doc* d = FindDoc(UIDRef(links.GetDataBase(), kInvalidUID));
    if (!d || links.IsEmpty()) return kFailure;
    return RunCommand(kDeleteLinksCmdBoss, links, [&](UIDList&) -> ErrorCode {
        for (int32 i = 0; i < links.Length(); ++i) RemoveLink(d, links[i]);
        return kSuccess;
    });
}

// Gives the image item a link of its own to the file that the content's link names; the two items
// do not share one link.
ErrorCode TieToContent(const UIDRef& content, const UIDRef& item) {
    Doc* d = nil;
    ItemRec* c = ItemOf(content, &d);
    ItemRec* it = ItemOf(item);
    if (!c || !it || content.GetDataBase() != item.GetDataBase() || it->kind != kImageItem) return kFailure;
    const LinkRec* source = Find(LinkRecs(d), c->link);
    if (!source) return kFailure;
    // Taken out before the command, because source points into the link records, which RemoveLink
    // and NewLink change.
    IDFile file = source->uri.ToFile();
    return RunCommand(kRelinkCmdBoss, UIDList(item), [&](UIDList&) -> ErrorCode {
        // The old link goes first: NewLink overwrites r->link, and the old link's UID would then
        // be lost.
        if (ItemRec* r = Find(d->itemRecs, item.GetUID()))
            if (r->link.IsValid()) RemoveLink(d, r->link);
        return NewLink(d, item.GetUID(), file).IsValid() ? kSuccess : kFailure;
    });
}

// The file need not exist, since NewLink then records it as missing. The item's bounds and matrix
// stay as they were.
ErrorCode Relink(const UIDRef& item, const IDFile& file) {
    Doc* d = nil;
    ItemRec* it = ItemOf(item, &d);
    if (!it || it->kind != kImageItem || file.IsEmpty()) return kFailure;
    return RunCommand(kRelinkCmdBoss, UIDList(item), [&](UIDList&) -> ErrorCode {
        if (ItemRec* r = Find(d->itemRecs, item.GetUID()))
            if (r->link.IsValid()) RemoveLink(d, r->link);
        return NewLink(d, item.GetUID(), file).IsValid() ? kSuccess : kFailure;
    });
}

void UpdateLink(const UIDRef& link) {
    Doc* d = nil;
    LinkRec* l = LinkOf(link, &d);
    if (!l) return;
    IDFile f = l->uri.ToFile();
    // Only presence counts: a directory is missing, and a file whose content has changed is still
    // normal.
    LinkState state =
        (!f.IsEmpty() && FileUtils::DoesFileExist(f) && !FileUtils::IsDirectory(f)) ? kLinkNormal : kLinkMissing;
    // Touch is called only for a real change, so checking the links of an unchanged document does
    // not mark it.
    if (state != l->state) {
        SetLinkState(d, l, state);
        Touch(d);
    }
}

void UpdateLinkStates(const UIDRef& document) {
    Doc* d = FindDoc(document);
    if (!d || document.GetUID() != d->root) return;
    for (UID l : LinkList(d)) UpdateLink(UIDRef(d->db.get(), l));
}

}  // namespace HostLinks
