// Pictures of panels as a person would see them: the panel's face, then
// each shown widget by its kind (buttons, labels and texts, edit boxes,
// check boxes, drop-downs, lists and trees as rows, pictures, scroll
// bars; a tree's rows inside its frame, beside a scroll bar when they do
// not all show), its children inside it and clipped to it, and whatever the
// widget's view draws itself (IControlView::Draw, after the host's
// drawing of the widget). Disabled widgets, and those inside a disabled
// one, are greyed. Hidden widgets are not drawn; the panel itself is drawn
// whether it is shown or not. The picture has the panel's size, one pixel
// a point.
#pragma once
#include "GraphicsPort.h"
#include "IControlView.h"

namespace HostPanelPicture {
// The widget's own text as its picture shows it: on one line, cut with
// "..." when it is wider than the room the widget's kind gives it (a
// button's caption, a text, an edit box's or a check box's text, a
// drop-down's chosen entry); "" for nil, an empty text or a kind without
// a text of its own.
PMString GetShownText(IControlView* widget);
// Draws the panel into the port, the panel's top-left at the port's
// origin.
void DrawPanel(IControlView* panel, IViewPort* port);
// Writes the panel's picture as PNG (through a temporary file and a
// rename); kFailure for nil, a panel without size, or a file that cannot
// be written.
ErrorCode WritePanelPicture(IControlView* panel, const IDFile& file);
// The same for a panel of the panel manager; kFailure when there is none.
ErrorCode WritePanelPicture(const WidgetID& panel, const IDFile& file);

// The last picture written of a panel: whether there is one, and the
// digest of its pixels (GraphicsSurface::GetPixelDigest).
struct PanelPictureStamp {
    bool16 written = kFalse;
    uint64 digest = 0;
};
// Draws the panel and writes its picture as WritePanelPicture does, only
// when it looks other than the picture the stamp tells of; the stamp then
// tells of the new one. kSuccess with *written kFalse when the panel looks
// as it did (nothing is written); kFailure as WritePanelPicture, the stamp
// left as it was.
ErrorCode WriteChangedPanelPicture(IControlView* panel, const IDFile& file, PanelPictureStamp* stamp, bool16* written);
}  // namespace HostPanelPicture
