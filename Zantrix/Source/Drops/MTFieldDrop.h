// MTFieldDrop: a data field of a content item dropped onto the layout binds
// a frame to the field and fills it with the field's content. A text field
// is rendered by the server into the text frame under the point (the first
// frame of its thread), or into a new 112 pt square text frame; an image
// field's image goes into the graphic frame under the point, or into a new
// frame at the point.
//
// The binding is the labels "QuorvaneFieldname", "ItemReferenceID" and
// "ItemReferenceDisplayName" (and "QuorvaneMediaID", "StaticToDynamic").
// A new frame is always bound; an existing frame already bound to a field
// is bound to the dropped one; an unbound frame only gets the content,
// unless the modifier is held.
//
// Content that did not arrive changes nothing: an existing frame stays as
// it was, a new frame is removed again. A drop that ends without effect
// tells the user why and gives kFailure (MTDropResult).
#pragma once
#include "K2Vector.h"
#include "MTDropPlace.h"
#include "MTSetScriptTagCmd.h"
#include "PMString.h"
#include "UIDRef.h"

// What the field's drag carries.
struct MTFieldDrag {
    PMString fieldNodeID;    // the field's node in the content browser's fields tree
    PMString fieldName;      // the data field's name
    PMString contentItemID;  // the content item that owns the field
    PMString contentDisplayName;
};

class MTFieldDrop {
public:
    // The side of a new frame, and the gutter it is made with.
    static const int32 kNewFrameSide = 112;
    static const int32 kNewFrameGutter = 12;

    // Drops the field of the kind (the field node's template, any case): a
    // kind holding "text" is a text field, else one holding "image" an image
    // field; any other is refused. kSuccess when a frame took the field.
    ErrorCode Drop(const MTDropPlace& place, const MTFieldDrag& drag, const PMString& kind);
    ErrorCode DropTextField(const MTDropPlace& place, const MTFieldDrag& drag);
    ErrorCode DropImageField(const MTDropPlace& place, const MTFieldDrag& drag, bool16 isQRCode);

    // The bounds of a new frame for a drop at the point: a square of the
    // new frame's side centred on the point.
    static PMRect GetNewFrameBounds(const PMPoint& point);

    // The label pairs a text field's drop writes on its target. existingField
    // is the target's "QuorvaneFieldname"; showsStaticText whether the
    // target's server item shows a static text ("P_Text" first child).
    static K2Vector<MTScriptTagPair> GetTextFieldPairs(const MTFieldDrag& drag, const PMString& existingField,
                                                       bool16 isNew, bool16 showsStaticText, bool16 modifierHeld);

    // The label pairs an image field's drop writes on an existing graphic
    // frame; *refused when the frame refuses the field (a QR code onto an
    // unbound frame without the modifier).
    static K2Vector<MTScriptTagPair> GetImageFieldPairs(const MTFieldDrag& drag, const PMString& mediaID,
                                                        bool16 fieldBound, bool16 hasContent, bool16 hasQuorvaneID,
                                                        bool16 isQRCode, bool16 modifierHeld, bool16* refused);
};
