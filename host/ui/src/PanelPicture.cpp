// Drawing panels and their widgets into pictures.
#include "PanelPicture.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "ControlData.h"
#include "HostTreeViews.h"
#include "IPanelControlData.h"
#include "ISession.h"
#include "IStringListControlData.h"
#include "ITreeViewController.h"
#include "ITreeViewMgr.h"
#include "Panels.h"
#include "PendingTrees.h"
#include "ScrollBars.h"
#include "WidgetData.h"

namespace {

constexpr PMReal kTextSize = 11;
constexpr PMReal kRowHeight = 16;
constexpr PMReal kInset = 4;
// The width of the scroll bar a tree shows inside its frame's right edge.
constexpr PMReal kTreeScrollBarWidth = 15;

// The colours of the pictures (the user interface's colour table).
enum UIColorNumber {
    kFaceColor = 0,
    kTextColor = 1,
    kFrameColor = 2,
    kFieldColor = 3,
    kHighlightColor = 4,
    kGreyColor = 5
};

// The text on one line (line breaks shown as blanks), cut with "..." when
// it is wider than the width.
PMString FitText(IGraphicsPort* port, const PMString& text, PMReal width) {
    std::string line = text.GetUTF8String();
    std::replace(line.begin(), line.end(), '\r', ' ');
    std::replace(line.begin(), line.end(), '\n', ' ');
    PMString shown(line);
    while (port->MeasureText(shown, kTextSize) > width && !line.empty()) {
        // Drop the last UTF-8 character: its continuation bytes, then its lead.
        while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80) line.pop_back();
        if (!line.empty()) line.pop_back();
        shown = PMString(line + "...");
    }
    return shown;
}

class Painter {
public:
    explicit Painter(IGraphicsPort* port) : fPort(port) {
        InterfacePtr<IUIColorUtils> colors(UtilsBoss::QueryUtils<IUIColorUtils>());
        for (int32 i = 0; i <= kGreyColor; ++i) fColors[i] = colors ? colors->GetRGBColor(i) : UIColor{0.5, 0.5, 0.5};
    }

    void SetColor(int32 number) {
        fPort->SetRGBColor(fColors[number].red, fColors[number].green, fColors[number].blue);
    }

    void FillRect(const PMRect& r, int32 color) {
        SetColor(color);
        fPort->StartNewPath();
        fPort->AddRectPath(r.Left(), r.Top(), r.Width(), r.Height());
        fPort->Fill();
    }

    void FrameRect(const PMRect& r, int32 color) {
        SetColor(color);
        fPort->SetLineWidth(1);
        fPort->StartNewPath();
        fPort->AddRectPath(r.Left() + 0.5, r.Top() + 0.5, std::max(0.0, r.Width() - 1), std::max(0.0, r.Height() - 1));
        fPort->Stroke();
    }

    // The text on one line in the box, cut as FitText cuts it, vertically
    // centred; centred or left-aligned.
    void Text(const PMString& text, const PMRect& box, int32 color, bool centred) {
        if (text.IsEmpty() || box.Width() <= 0) return;
        const PMString shown = FitText(fPort, text, box.Width());
        const PMReal width = fPort->MeasureText(shown, kTextSize);
        const PMReal x = centred ? box.Left() + (box.Width() - width) / 2 : box.Left();
        const PMReal y = box.Top() + box.Height() / 2 + kTextSize * 0.36;
        SetColor(color);
        fPort->ShowText(x, y, shown, kTextSize);
    }

    IGraphicsPort* Port() const { return fPort; }

private:
    IGraphicsPort* fPort;
    UIColor fColors[kGreyColor + 1];
};

PMString TextOf(IControlView* view) {
    InterfacePtr<ITextControlData> text(view, UseDefaultIID());
    return text ? text->GetDisplayString() : PMString();
}

int32 SelectedIndex(IControlView* view) {
    InterfacePtr<IDropDownListController> list(view, UseDefaultIID());
    return list ? list->GetSelected() : IDropDownListController::kNoSelection;
}

// Where a widget shows its own text (in its coordinates): the text, the
// box it is fitted into and whether it is centred. Kinds without a text of
// their own give an empty text.
struct TextPlace {
    PMString text;
    PMRect box;
    bool centred = false;
};

PMReal CheckMarkSide(const PMRect& box) { return std::min<PMReal>(12, box.Height()); }
PMReal DropDownArrowWidth(const PMRect& box) { return std::min<PMReal>(box.Height(), 16); }

TextPlace PlaceTextOf(IControlView* view) {
    const PMRect frame = view->GetFrame();
    const PMRect box(0, 0, frame.Width(), frame.Height());
    const PMRect inner(box.Left() + kInset, box.Top(), box.Right() - kInset, box.Bottom());
    TextPlace place;
    switch (view->GetWidgetKind()) {
        case WidgetKind::kButton:
            if (view->GetWidgetID() != kTreeNodeExpanderWidgetID) place = {TextOf(view), inner, true};
            break;
        case WidgetKind::kText:
        case WidgetKind::kStaticLabel:
            place = {TextOf(view), box, false};
            break;
        case WidgetKind::kEditBox:
            place = {TextOf(view), inner, false};
            break;
        case WidgetKind::kCheckBox:
            place = {TextOf(view), PMRect(CheckMarkSide(box) + kInset, 0, box.Right(), box.Bottom()), false};
            break;
        case WidgetKind::kDropDown: {
            InterfacePtr<IStringListControlData> entries(view, UseDefaultIID());
            const int32 selected = SelectedIndex(view);
            if (entries && selected >= 0 && selected < entries->Length()) place.text = entries->GetString(selected);
            place.box = PMRect(kInset, 0, box.Right() - DropDownArrowWidth(box) - kInset, box.Bottom());
            break;
        }
        default:
            break;
    }
    return place;
}

void DrawRows(Painter& p, IControlView* view, const PMRect& box, int32 textColor) {
    InterfacePtr<IStringListControlData> rows(view, UseDefaultIID());
    if (!rows) return;
    const int32 selected = SelectedIndex(view);
    for (int32 i = 0; i < rows->Length(); ++i) {
        const PMRect row(box.Left() + 1, box.Top() + 1 + i * kRowHeight, box.Right() - 1,
                         box.Top() + 1 + (i + 1) * kRowHeight);
        if (row.Top() >= box.Bottom()) break;
        if (i == selected) p.FillRect(row, kHighlightColor);
        p.Text(rows->GetString(i), PMRect(row.Left() + kInset, row.Top(), row.Right() - kInset, row.Bottom()),
               textColor, false);
    }
}

// A tree node's expander: a triangle pointing right (collapsed) or down
// (expanded).
void DrawExpander(Painter& p, IControlView* view, const PMRect& box, int32 color) {
    InterfacePtr<ITriStateControlData> state(view, UseDefaultIID());
    const bool open = state && state->GetState() == ITriStateControlData::kSelected;
    const PMReal cx = box.Width() / 2, cy = box.Height() / 2, r = std::min<PMReal>(4, box.Width() / 3);
    IGraphicsPort* port = p.Port();
    p.SetColor(color);
    port->StartNewPath();
    if (open) {
        port->MoveTo(cx - r, cy - r / 2);
        port->LineTo(cx + r, cy - r / 2);
        port->LineTo(cx, cy + r);
    } else {
        port->MoveTo(cx - r / 2, cy - r);
        port->LineTo(cx + r, cy);
        port->LineTo(cx - r / 2, cy + r);
    }
    port->ClosePath();
    port->Fill();
}

// What a scroll bar shows: its range, page and value.
struct ScrollRange {
    PMReal minimum = 0, maximum = 0, page = 1, value = 0;
};

// A scroll bar's track and thumb in the box: the thumb shows the page's
// share of the range and where the value stands in it (a bar without a
// range shows a third, at the start).
void DrawScrollBar(Painter& p, const PMRect& box, int32 frameColor, const ScrollRange* range) {
    p.FillRect(box, kFaceColor);
    p.FrameRect(box, frameColor);
    const bool vertical = box.Height() >= box.Width();
    const PMReal track = std::max<PMReal>(0, (vertical ? box.Height() : box.Width()) - 4);
    PMReal length = track / 3, start = 0;
    if (range) {
        const PMReal span = range->maximum - range->minimum;
        length = std::max<PMReal>(std::min<PMReal>(track, 8), track * range->page / (span + range->page));
        if (span > 0) start = (track - length) * (range->value - range->minimum) / span;
    }
    const PMReal left = box.Left() + 2, top = box.Top() + 2;
    const PMRect thumb = vertical ? PMRect(left, top + start, box.Right() - 2, top + start + length)
                                  : PMRect(left + start, top, left + start + length, box.Bottom() - 2);
    p.FillRect(thumb, frameColor);
}

// Where a tree draws its rows, in its coordinates: inside its frame, left
// of its scroll bar when it shows one (`bar` is then the bar's box, else
// empty).
PMRect PlaceTreeRows(IControlView* view, PMRect* bar) {
    const PMRect frame = view->GetFrame();
    PMRect rows(1, 1, std::max<PMReal>(1, frame.Width() - 1), std::max<PMReal>(1, frame.Height() - 1));
    *bar = PMRect();
    InterfacePtr<ITreeViewMgr> tree(view, UseDefaultIID());
    if (tree && HostTreeViews::NeedsScrollBar(tree.get())) {
        const PMReal left = std::max(rows.Left(), rows.Right() - kTreeScrollBarWidth);
        *bar = PMRect(left, rows.Top(), rows.Right(), rows.Bottom());
        rows.Right(left);
    }
    return rows;
}

// Clips the port to the box (until the state saved before is restored).
void ClipTo(IGraphicsPort* port, const PMRect& box) {
    port->StartNewPath();
    port->AddRectPath(box.Left(), box.Top(), box.Width(), box.Height());
    port->ClipToPath();
}

// A tree's face: its field and frame, the rows of its selected nodes
// highlighted (behind their node widgets, which are drawn as its
// children) and its scroll bar, which shows the rows shown among all.
void DrawTreeFace(Painter& p, IControlView* view, const PMRect& box, int32 frameColor) {
    p.FillRect(box, kFieldColor);
    p.FrameRect(box, frameColor);
    InterfacePtr<ITreeViewMgr> tree(view, UseDefaultIID());
    InterfacePtr<ITreeViewController> selection(view, UseDefaultIID());
    if (!tree || !selection) return;
    PMRect bar;
    const PMRect rows = PlaceTreeRows(view, &bar);
    IGraphicsPort* port = p.Port();
    port->SaveState();
    ClipTo(port, rows);
    for (const NodeID& node : selection->GetSelectedItems())
        if (IControlView* row = tree->GetWidgetOfNode(node)) {
            const PMRect f = row->GetFrame();
            p.FillRect(PMRect(rows.Left(), f.Top(), rows.Right(), f.Bottom()), kHighlightColor);
        }
    port->RestoreState();
    if (bar.IsEmpty()) return;
    ScrollRange range;
    const int32 first = tree->GetFirstShownRow(), shown = tree->GetShownRowCount();
    range.maximum = std::max(first, tree->GetRowCount() - shown);
    range.page = shown;
    range.value = first;
    DrawScrollBar(p, bar, frameColor, &range);
}

// The host's drawing of one widget, in its own coordinates.
void DrawWidgetFace(Painter& p, IControlView* view, bool enabled, bool root) {
    const PMRect frame = view->GetFrame();
    const PMRect box(0, 0, frame.Width(), frame.Height());
    const int32 textColor = enabled ? kTextColor : kGreyColor;
    const int32 frameColor = enabled ? kFrameColor : kGreyColor;
    const TextPlace text = PlaceTextOf(view);
    switch (view->GetWidgetKind()) {
        case WidgetKind::kPanel:
            if (root) p.FillRect(box, kFaceColor);
            break;
        case WidgetKind::kButton:
            if (view->GetWidgetID() == kTreeNodeExpanderWidgetID) {
                DrawExpander(p, view, box, textColor);
                break;
            }
            p.FillRect(box, enabled ? kFieldColor : kFaceColor);
            p.FrameRect(box, frameColor);
            p.Text(text.text, text.box, textColor, text.centred);
            break;
        case WidgetKind::kText:
        case WidgetKind::kStaticLabel:
            // A text whose boolean data is set is a selected item's name.
            if (InterfacePtr<IBoolData> selected(view, UseDefaultIID()); selected && selected->GetBool())
                p.FillRect(box, kHighlightColor);
            p.Text(text.text, text.box, textColor, text.centred);
            break;
        case WidgetKind::kEditBox:
            p.FillRect(box, enabled ? kFieldColor : kFaceColor);
            p.FrameRect(box, frameColor);
            p.Text(text.text, text.box, textColor, text.centred);
            break;
        case WidgetKind::kCheckBox: {
            const PMReal side = CheckMarkSide(box);
            const PMRect mark(0, (box.Height() - side) / 2, side, (box.Height() + side) / 2);
            p.FillRect(mark, enabled ? kFieldColor : kFaceColor);
            p.FrameRect(mark, frameColor);
            InterfacePtr<ITriStateControlData> state(view, UseDefaultIID());
            IGraphicsPort* port = p.Port();
            p.SetColor(textColor);
            port->SetLineWidth(1.5);
            port->StartNewPath();
            if (state && state->GetState() == ITriStateControlData::kSelected) {
                port->MoveTo(mark.Left() + 2.5, mark.Top() + side / 2);
                port->LineTo(mark.Left() + side * 0.42, mark.Bottom() - 2.5);
                port->LineTo(mark.Right() - 2.5, mark.Top() + 2.5);
                port->Stroke();
            } else if (state && state->GetState() == ITriStateControlData::kMixed) {
                port->MoveTo(mark.Left() + 3, mark.Top() + side / 2);
                port->LineTo(mark.Right() - 3, mark.Top() + side / 2);
                port->Stroke();
            }
            p.Text(text.text, text.box, textColor, text.centred);
            break;
        }
        case WidgetKind::kDropDown: {
            p.FillRect(box, enabled ? kFieldColor : kFaceColor);
            p.FrameRect(box, frameColor);
            p.Text(text.text, text.box, textColor, text.centred);
            const PMReal arrow = DropDownArrowWidth(box);
            IGraphicsPort* port = p.Port();
            p.SetColor(textColor);
            const PMReal cx = box.Right() - arrow / 2, cy = box.Height() / 2;
            port->StartNewPath();
            port->MoveTo(cx - 4, cy - 2);
            port->LineTo(cx + 4, cy - 2);
            port->LineTo(cx, cy + 3);
            port->ClosePath();
            port->Fill();
            break;
        }
        case WidgetKind::kList:
            p.FillRect(box, kFieldColor);
            p.FrameRect(box, frameColor);
            DrawRows(p, view, box, textColor);
            break;
        case WidgetKind::kTree:
            DrawTreeFace(p, view, box, frameColor);
            break;
        case WidgetKind::kPicture: {
            p.FillRect(box, kFieldColor);
            InterfacePtr<ISysFileData> file(view, UseDefaultIID());
            if (file && !file->GetSysFile().IsEmpty()) {
                p.Port()->DrawImageFile(file->GetSysFile(), PMRect(1, 1, box.Right() - 1, box.Bottom() - 1));
            } else if (const RsrcID icon = view->GetRsrcID()) {
                // A picture resource the host does not hold (an icon): a
                // square in a colour of its own number.
                const uint32 n = static_cast<uint32>(icon) * 2654435761u;
                p.Port()->SetRGBColor(0.3 + (n >> 24 & 0xFF) / 510.0, 0.3 + (n >> 16 & 0xFF) / 510.0,
                                      0.3 + (n >> 8 & 0xFF) / 510.0);
                p.Port()->StartNewPath();
                p.Port()->AddRectPath(2, 2, std::max<PMReal>(0, box.Width() - 4),
                                      std::max<PMReal>(0, box.Height() - 4));
                p.Port()->Fill();
            }
            p.FrameRect(box, frameColor);
            break;
        }
        case WidgetKind::kScrollBar: {
            InterfacePtr<IScrollBarControlData> bar(view, UseDefaultIID());
            ScrollRange range;
            if (bar) {
                range.minimum = bar->GetMinimum();
                range.maximum = bar->GetMaximum();
                range.page = bar->GetPage();
                range.value = bar->GetValue();
            }
            DrawScrollBar(p, box, frameColor, bar ? &range : nil);
            break;
        }
    }
}

// The widget and its children; the port stands at the parent's origin.
void DrawWidget(Painter& p, IViewPort* viewPort, IControlView* view, bool parentEnabled, bool root) {
    if (!root && !view->IsVisible()) return;
    const bool enabled = parentEnabled && view->IsEnabled();
    {
        AGMGraphicsContext context(viewPort, view, nil);
        DrawWidgetFace(p, view, enabled, root);
    }
    // The view's own drawing (a plug-in's view), in its coordinates.
    view->Draw(viewPort, nil);
    InterfacePtr<IPanelControlData> children(view, UseDefaultIID());
    if (!children || children->Length() == 0) return;
    AGMGraphicsContext context(viewPort, view, nil);
    // Children are clipped to the widget, a tree's rows to the inside of
    // its frame left of its scroll bar: those outside (a tree's rows laid
    // out beyond those shown) draw nothing.
    PMRect area(0, 0, view->GetFrame().Width(), view->GetFrame().Height());
    if (view->GetWidgetKind() == WidgetKind::kTree) {
        PMRect bar;
        area = PlaceTreeRows(view, &bar);
        ClipTo(p.Port(), area);
    }
    for (int32 i = 0; i < children->Length(); ++i) {
        IControlView* child = children->GetWidget(i);
        if (!child) continue;
        const PMRect f = child->GetFrame();
        if (f.Right() <= area.Left() || f.Bottom() <= area.Top() || f.Left() >= area.Right() ||
            f.Top() >= area.Bottom())
            continue;
        DrawWidget(p, viewPort, child, enabled, false);
    }
}

}  // namespace

namespace HostPanelPicture {

PMString GetShownText(IControlView* widget) {
    if (!widget) return PMString();
    const TextPlace place = PlaceTextOf(widget);
    if (place.text.IsEmpty() || place.box.Width() <= 0) return PMString();
    GraphicsSurface measure(1, 1);
    return FitText(measure.GetGraphicsPort(), place.text, place.box.Width());
}

void DrawPanel(IControlView* panel, IViewPort* port) {
    if (!panel || !port || !port->GetGraphicsPort()) return;
    HostPendingTrees::LayOutBelow(panel);
    Painter painter(port->GetGraphicsPort());
    // The panel's own top-left stands at the origin.
    IGraphicsPort* g = port->GetGraphicsPort();
    g->SaveState();
    g->Translate(-panel->GetFrame().Left(), -panel->GetFrame().Top());
    DrawWidget(painter, port, panel, true, true);
    g->RestoreState();
}

namespace {
// The panel drawn on a surface of its size; nil for nil or a panel without
// size (or one larger than a surface takes).
std::unique_ptr<GraphicsSurface> DrawPanelSurface(IControlView* panel) {
    if (!panel) return nullptr;
    const PMRect frame = panel->GetFrame();
    const int32 w = static_cast<int32>(std::ceil(frame.Width())), h = static_cast<int32>(std::ceil(frame.Height()));
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return nullptr;
    auto surface = std::make_unique<GraphicsSurface>(w, h);
    DrawPanel(panel, surface.get());
    return surface;
}
}  // namespace

ErrorCode WritePanelPicture(IControlView* panel, const IDFile& file) {
    const std::unique_ptr<GraphicsSurface> surface = DrawPanelSurface(panel);
    return surface ? surface->WritePNG(file) : kFailure;
}

ErrorCode WriteChangedPanelPicture(IControlView* panel, const IDFile& file, PanelPictureStamp* stamp, bool16* written) {
    *written = kFalse;
    const std::unique_ptr<GraphicsSurface> surface = DrawPanelSurface(panel);
    if (!surface) return kFailure;
    const uint64 digest = surface->GetPixelDigest();
    if (stamp->written && stamp->digest == digest) return kSuccess;
    if (surface->WritePNG(file) != kSuccess) return kFailure;
    stamp->written = kTrue;
    stamp->digest = digest;
    *written = kTrue;
    return kSuccess;
}

ErrorCode WritePanelPicture(const WidgetID& panel, const IDFile& file) {
    InterfacePtr<IControlView> view(PanelUtils::QueryPanelByWidgetID(panel));
    return WritePanelPicture(view.get(), file);
}

}  // namespace HostPanelPicture
