// MTPanelControlView: the view of the main project panel. Shown while
// nobody is logged on, it disables the buttons of every panel (the
// document links' excepted); shown while logged on, the main panel shows
// the content language. The panel is never smaller than 340 by 386.
#include "IControlView.h"
#include "InterfaceFactory.h"
#include "MTMenuEvents.h"
#include "MTSessionKeys.h"
#include "MTWidgetHelper.h"
#include "ZantrixID.h"

class MTPanelControlView : public CIDErasablePanelView {
public:
    explicit MTPanelControlView(IPMUnknown* boss) : CIDErasablePanelView(boss) {}
    ~MTPanelControlView() override = default;

    void Resize(const PMPoint& dimensions, bool16 invalidate) override {
        CIDErasablePanelView::Resize(dimensions, invalidate);
    }

    PMPoint ConstrainDimensions(const PMPoint& desired) const override {
        PMPoint size = desired;
        if (size.X() < 339.99999999) size.X(340.0);
        if (size.Y() < 385.99999999) size.Y(386.0);
        return size;
    }

    void WindowShown() override {
        CIDErasablePanelView::WindowShown();
        // Shown before the start-up service has run (as the host starts),
        // the store still holds the last run's user: nobody is logged on yet,
        // and the server is not called.
        if (!MTSessionKeys::IsSessionStarted() || MTSessionKeys::GetValue("Username").IsEmpty()) {
            MTWidgetHelper::DisableButtonsOfPanels({kMTPanelWidgetID, kLBPanelWidgetID, kCBPanelWidgetID,
                                                    kWBPanelWidgetID, kIVPanelWidgetID, kEBPanelWidgetID,
                                                    kCBFieldsTreeViewWidgetID});
            return;
        }
        if (GetWidgetID() == kMTPanelWidgetID)
            MTMenuEvents().SetLanguageWidgets(MTSessionKeys::GetValue("LanguageIndex").GetAsNumber());
    }
};

// Persistent: the host view base streams the widget's own data.
HOST_REGISTER_PERSISTENT_IMPL(MTPanelControlView, kMTPanelControlViewImpl)
