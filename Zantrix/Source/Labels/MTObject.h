// MTObject: a page item, page, snippet or master as a server item. Its
// script-label members read and write the object's keyed labels directly:
// no transaction and no notification. The class holds no data; callers
// make one for each call.
//
// The label accessors are part of the foundations (MTObjectLabels.cpp).
// The server-frame members (loading a frame, its kind, group and thread,
// its XML for the server) belong to the document objects
// (Zantrix/Source/Document/) and may be called only from the plug-in.
#pragma once
#include <string>

#include "HostTypes.h"
#include "IDFile.h"
#include "PMString.h"
#include "UIDRef.h"
#include "XMLReference.h"

class MTObject {
public:
    MTObject() {}
    ~MTObject() {}

    // The value of "QuorvaneID"; "" when unset or the object has no labels.
    PMString GetQuorvaneID(const UIDRef& item);
    PMString GetScriptTagValue(const UIDRef& item, const PMString& key);
    // Sets key = value; nothing for an object without labels.
    void SetScriptTagValue(const UIDRef& item, const PMString& key, const PMString& value);

    // ---- server frames (Document/MTObjectFrames.cpp)
    // Replaces the frame that shows the item by the server's frame on the
    // active page. The XML is downloaded first: when it cannot be had the
    // layout stays as it was and the user is told.
    void LoadFrame(const UIDRef& document, const PMString& itemID);
    // Replaces the frame's text by the text of the file's TextFrame
    // element; with keepParagraphStyle the former single paragraph style
    // is applied again. True when the text was replaced.
    bool16 LoadFrameContent(const UIDRef& document, const UIDRef& frame, int16 keepParagraphStyle, const IDFile& file);
    bool16 LoadFrameContent(const UIDRef& document, const UIDRef& frame, const IDFile& file);
    // LoadFrameContent with the file's text at hand (the bytes its download
    // fetched) rather than read back; nil text reads the file.
    bool16 LoadFrameContent(const UIDRef& document, const UIDRef& frame, int16 keepParagraphStyle, const IDFile& file,
                            const std::string* text);
    // Whether the file's top element is a TextFrame and the frame a text frame.
    bool16 IsContentValid(const UIDRef& frame, const IDFile& file);
    bool16 IsContentValid(const UIDRef& frame, const IDFile& file, const std::string* text);
    // Imports the file below the element (no DTD, no external entities).
    bool16 ImportXML(const UIDRef& document, const IDFile& file, const XMLReference& parent);
    // ImportXML of the file's text at hand; nil text reads the file.
    bool16 ImportXML(const UIDRef& document, const IDFile& file, const std::string* text, const XMLReference& parent);
    // Sets "QuorvaneID" inside a transaction, without a notification.
    void SetQuorvaneIDs(const UIDRef& item, const PMString& id);
    // "P_ImageFrame", "P_EmptyImageFrame", "P_TextFrame", "P_Rectangle",
    // "P_Ellipse", "P_Line", "P_Polygon", "P_Path", or "".
    PMString GetObjectType(const UIDRef& item);
    // The decimal UID of the outermost group holding the item (the item's
    // own when it is a group); "" for an ungrouped item.
    PMString GetRootGroupID(const UIDRef& item);
    // The first frame of the text frame's thread; UIDRef::gNull for none.
    UIDRef GetFirstFrame(const UIDRef& frame);
    // Deletes every page item of the front document that shows the item.
    void DeleteFrameOfItem(const PMString& itemID);
    // The text frame's story as story XML; unchanged without a front document.
    void CollectContent(const UIDRef& item, PMString* content);
    // Keeps the server's static text item of a frame in step with its
    // field binding (see the page save).
    void CreateStaticTextItemIfNeeded(const UIDRef& item);

    // ---- by the item's template in a panel's tree (Document/MTObjectTree.cpp)
    // The frame XML of the item for the items envelope, its kind chosen by
    // the item's template in the tree (the project tree without one).
    PMString GetItemsXml(const UIDRef& frame, const PMString& itemID, WidgetID panel, WidgetID tree);
    PMString GetItemsXml(const UIDRef& frame, const PMString& itemID);
    // The frame XML for the template; an image frame's image item is the
    // item's first child in the tree.
    PMString GetObjectXml(const UIDRef& frame, const PMString& itemID, const PMString& templateName, WidgetID panel,
                          WidgetID tree);
    // Loads the server frame onto the active page of the front document when
    // the item's template in the tree is a frame's; else nothing.
    void Load(const PMString& itemID, WidgetID panel, WidgetID tree);

    // ---- frame XML for the server (Document/MTObjectFrameXml.cpp). Every
    // name and value is escaped once; a missing item gives the empty form.
    // The frame XML of a server template ("" for a template that is no
    // frame kind); image frames need the image item's ID ("" or "null":
    // no XML).
    PMString GetTemplateXml(const UIDRef& frame, const PMString& templateName, const PMString& imageItemID);
    PMString GetTextFrameAttributesXml(const UIDRef& frame);
    PMString GetRectangleAttributesXml(const UIDRef& frame);
    PMString GetEllipseAttributesXml(const UIDRef& frame);
    // Reads the points without changing the frame.
    PMString GetLineAttributesXml(const UIDRef& frame);
    PMString getAtt_PointsData(const UIDRef& frame, UID page);
    PMString GetImageFrameAttributesXml(const UIDRef& frame, const PMString& imageItemID);
    PMString GetImageAttributesXml(const UIDRef& frame, const PMString& imageItemID);
    PMString GetStickyNoteAttributesXml(const UIDRef& frame);
    PMString getAtt_Animation(const UIDRef& frame);
    PMString getAtt_Hyperlink(const UIDRef& frame);
    // Each sends the kind's attribute set for the item; the answer is not read.
    void SetTextFrameAttributes(const UIDRef& frame, const PMString& itemID);
    void SetRectangleAttributes(const UIDRef& frame, const PMString& itemID);
    void SetEllipseAttributes(const UIDRef& frame, const PMString& itemID);
    void SetLineAttributes(const UIDRef& frame, const PMString& itemID);
    void SetImageFrameAttributes(const UIDRef& frame, const PMString& itemID, const PMString& imageItemID);
};
