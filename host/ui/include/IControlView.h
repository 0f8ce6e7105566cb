// A widget's view: its ID, kind, frame, enabled and shown states, and the
// callbacks the host makes on a panel's view (post-create, shown, hidden,
// constrain dimensions, resize) and on any view that draws (Draw). Every
// widget boss serves IControlView; CControlView is the host's
// implementation, which a plug-in's view derives from and overrides.
#pragma once
#include <string>
#include "IPMStream.h"
#include <vector>
#include "IPMUnknown.h"
#include "PMGeometry.h"
#include "UIIDs.h"

class IViewPort;              // the drawing port (GraphicsPort.h)
typedef const void* HIShape;  // the region to draw; nil for the whole view

enum class WidgetKind : int32 {
    kPanel,
    kButton,
    kText,
    kEditBox,
    kCheckBox,
    kDropDown,
    kPicture,
    kTree,
    kList,
    kScrollBar,
    kStaticLabel,
};

// The kind's name in resource files and dumps ("panel", "button", "text",
// "editbox", "checkbox", "dropdown", "picture", "tree", "list",
// "scrollbar", "label"); false for an unknown name.
const char* GetWidgetKindName(WidgetKind kind);
bool16 FindWidgetKind(const std::string& name, WidgetKind* kind);
// The host's widget class of a kind (kButtonWidgetBoss, ...).
ClassID GetWidgetKindClass(WidgetKind kind);

class IControlView : public IPMUnknown {
public:
    enum { kDefaultIID = 0x601 };

    // Called once when the widget is made, before it is put in its parent.
    virtual void Init(const WidgetID& widgetId, const PMRect& frame, RsrcID rsrcID) = 0;
    virtual WidgetID GetWidgetID() const = 0;
    virtual void SetWidgetID(const WidgetID& widgetId) = 0;
    virtual WidgetKind GetWidgetKind() const = 0;
    virtual void SetWidgetKind(WidgetKind kind) = 0;
    virtual RsrcID GetRsrcID() const = 0;
    virtual void SetRsrcID(RsrcID rsrcID) = 0;

    // The widget's own states. A widget can be used only when it and every
    // widget above it are enabled and shown (IsReachable).
    virtual void Enable(bool16 enable = kTrue, bool16 invalidate = kTrue) = 0;
    virtual void Disable(bool16 invalidate = kTrue) = 0;
    virtual bool16 IsEnabled() const = 0;
    virtual void Show(bool16 show = kTrue) = 0;
    virtual void Hide() = 0;
    virtual bool16 IsVisible() const = 0;
    virtual bool16 IsReachable() const = 0;

    // Marks the widget for redrawing; counted (GetInvalidationCount) so
    // tests and the picture writer see what changed.
    virtual void Invalidate() = 0;
    virtual int32 GetInvalidationCount() const = 0;

    // The frame in the parent's coordinates; the size is the frame's.
    virtual PMRect GetFrame() const = 0;
    virtual void SetFrame(const PMRect& frame, bool16 invalidate = kTrue) = 0;

    // The frame binding: which edges of the parent the widget's edges
    // follow when its parent (a panel) is resized (kBindNone keeps the
    // frame; kBindLeft | kBindRight stretches the width with the parent,
    // kBindRight alone moves the widget with the right edge; likewise top
    // and bottom). A bound edge keeps its distance to the parent's edge as
    // it was when the parent was last resized after the frame was set, so
    // the frame follows from the parent's size alone: a width or height
    // that would fall below 0 is 0, and any sequence of resizes ending at
    // one size gives one frame. A resized widget gets Resize with its new
    // size.
    enum FrameBinding : uint32 { kBindNone = 0, kBindLeft = 1, kBindTop = 2, kBindRight = 4, kBindBottom = 8 };
    virtual void SetFrameBinding(uint32 binding) = 0;
    virtual uint32 GetFrameBinding() const = 0;

    // Panel view callbacks.
    virtual void DoPostCreate() = 0;
    virtual void WindowShown() = 0;
    virtual void WindowHidden() = 0;
    virtual PMPoint ConstrainDimensions(const PMPoint& desired) const = 0;
    virtual void Resize(const PMPoint& dimensions, bool16 invalidate) = 0;

    // Drawing: the host calls Draw when it draws the widget (a picture of
    // the panel); the default draws nothing of its own.
    virtual void Draw(IViewPort* port, HIShape shape) = 0;
};

// The host's control view. Derive a plug-in's view from it (or from one of
// the names below, which the plug-in's design uses) and call the base in
// the overrides that should keep the host's behaviour.
class CControlView : public CPMUnknown<IControlView> {
public:
    explicit CControlView(IPMUnknown* boss) : CPMUnknown<IControlView>(boss) {}

    void Init(const WidgetID& widgetId, const PMRect& frame, RsrcID rsrcID) override;
    WidgetID GetWidgetID() const override { return fWidgetID; }
    void SetWidgetID(const WidgetID& widgetId) override { fWidgetID = widgetId; }
    WidgetKind GetWidgetKind() const override { return fKind; }
    void SetWidgetKind(WidgetKind kind) override { fKind = kind; }
    RsrcID GetRsrcID() const override { return fRsrcID; }
    void SetRsrcID(RsrcID rsrcID) override { fRsrcID = rsrcID; }

    void Enable(bool16 enable = kTrue, bool16 invalidate = kTrue) override;
    void Disable(bool16 invalidate = kTrue) override { Enable(kFalse, invalidate); }
    bool16 IsEnabled() const override { return fEnabled; }
    void Show(bool16 show = kTrue) override;
    void Hide() override { Show(kFalse); }
    bool16 IsVisible() const override { return fShown; }
    bool16 IsReachable() const override;

    void Invalidate() override { ++fInvalidations; }
    int32 GetInvalidationCount() const override { return fInvalidations; }

    PMRect GetFrame() const override { return fFrame; }
    void SetFrame(const PMRect& frame, bool16 invalidate = kTrue) override;
    void SetFrameBinding(uint32 binding) override { fBinding = binding; }
    uint32 GetFrameBinding() const override { return fBinding; }

    void DoPostCreate() override {}
    void WindowShown() override {}
    void WindowHidden() override {}
    PMPoint ConstrainDimensions(const PMPoint& desired) const override { return desired; }
    // Sets the frame's size, keeping its top left corner; the children of
    // a panel then follow their frame bindings.
    void Resize(const PMPoint& dimensions, bool16 invalidate) override;

    void Draw(IViewPort*, HIShape) override {}

    // Streams the view's own host data (its widget ID, frame, frame
    // binding, enabled and shown states) for a persistent view; a stream
    // cut short changes nothing.
    virtual void ReadWrite(IPMStream* stream, ImplementationID id);

private:
    // What a resize gave a bound child on each axis (0 across, 1 down):
    // the edges it set and the distances they keep, the near edge's from
    // the near side (from the far side when only the far edge is bound)
    // and the far edge's from the far side. A child whose edges differ
    // from those given was moved since: its distances are taken anew.
    struct ChildAnchor {
        const IControlView* child = nil;
        bool known[2] = {false, false};
        PMReal givenNear[2], givenFar[2];
        PMReal nearDistance[2], farDistance[2];
    };
    std::vector<ChildAnchor> fAnchors;
    WidgetID fWidgetID;
    WidgetKind fKind = WidgetKind::kPanel;
    RsrcID fRsrcID = 0;
    PMRect fFrame;
    uint32 fBinding = kBindNone;
    bool16 fEnabled = kTrue;
    bool16 fShown = kTrue;
    int32 fInvalidations = 0;
};

// The names the plug-in's design gives the host's view bases.
typedef CControlView CIDErasablePanelView;
typedef CControlView DVControlView;
typedef CControlView DVPanelView;
