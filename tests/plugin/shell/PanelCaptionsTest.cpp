// The plug-in's panels as the user sees them at their declared sizes:
// every button shows its whole caption in the panel's picture, lies inside
// its panel and covers no other widget.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ControlData.h"
#include "IControlView.h"
#include "IPanelControlData.h"
#include "PanelPicture.h"
#include "Panels.h"
#include "ShellTestSupport.h"

namespace {

// Starts a host, walks every panel the panel manager lists and checks each shown button against
// the panel's picture, its bounds and its neighbours. CollectShown first flattens a panel's widget
// tree into one list with frames in panel coordinates, which makes widgets from different
// containers comparable. The checks then run over that list, with widget IDs in hexadecimal in the
// failure messages.
std::string Hex(uint32 id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(id));
    return text;
}

// The comparisons are strict, so widgets that merely touch do not overlap: with one ending at 10
// and the next starting at 10, 10 < 10 is false.
bool Overlap(const PMRect& a, const PMRect& b) {
    return a.Left() < b.Right() && b.Left() < a.Right() && a.Top() < b.Bottom() && b.Top() < a.Bottom();
}

// The shown widgets below the container, each with its frame in the
// panel's coordinates.
void CollectShown(IControlView* container, const PMPoint& origin, std::vector<std::pair<IControlView*, PMRect>>* out) {
    InterfacePtr<IPanelControlData> children(container, UseDefaultIID());
    // A widget without child data is a leaf and ends the recursion.
    if (!children) return;
    for (int32 i = 0; i < children->Length(); ++i) {
        IControlView* child = children->GetWidget(i);
        // A hidden widget is left out together with everything inside it.
        if (!child || !child->IsVisible()) continue;
        PMRect frame = child->GetFrame();
        // A child's frame is relative to its container: left 5 in a group at 20 becomes 25, and
        // the moved corner is the origin for the next level.
        frame.MoveRel(origin.X(), origin.Y());
        out->emplace_back(child, frame);
        CollectShown(child, frame.LeftTop(), out);
    }
}

TEST(PanelCaptions, EveryButtonShowsItsWholeCaptionInsideItsPanel) {
    ShellHost host;
    ASSERT_TRUE(host.Started()) << host.Error();
    InterfacePtr<IPanelMgr> panels(PanelUtils::QueryPanelMgr());
    ASSERT_TRUE(panels);
    int buttons = 0;
    for (const WidgetID& id : panels->GetPanelIDs()) {
        InterfacePtr<IControlView> panel(PanelUtils::QueryPanelByWidgetID(id));
        ASSERT_TRUE(panel) << Hex(id.Get());
        // Starts at zero because the collected frames are measured from the panel's own corner,
        // wherever the panel itself lies.
        const PMRect bounds(0, 0, panel->GetFrame().Width(), panel->GetFrame().Height());
        std::vector<std::pair<IControlView*, PMRect>> shown;
        CollectShown(panel, PMPoint(0, 0), &shown);
        for (const auto& [view, frame] : shown) {
            if (view->GetWidgetKind() != WidgetKind::kButton) continue;
            ++buttons;
            const std::string where = "panel " + Hex(id.Get()) + ", button " + Hex(view->GetWidgetID().Get());
            InterfacePtr<ITextControlData> text(view, UseDefaultIID());
            ASSERT_TRUE(text) << where;
            const PMString caption = text->GetDisplayString();
            EXPECT_FALSE(caption.IsEmpty()) << where;
            EXPECT_EQ(HostPanelPicture::GetShownText(view), caption) << where;
            EXPECT_TRUE(frame.Left() >= bounds.Left() && frame.Top() >= bounds.Top() &&
                        frame.Right() <= bounds.Right() && frame.Bottom() <= bounds.Bottom())
                << where << " lies outside its panel";
            // Container panels are exempt, since they naturally overlap the buttons they hold. Two
            // overlapping buttons are reported twice, once from each side.
            for (const auto& [other, otherFrame] : shown)
                if (other != view && other->GetWidgetKind() != WidgetKind::kPanel && Overlap(frame, otherFrame))
                    ADD_FAILURE() << where << " covers widget " << Hex(other->GetWidgetID().Get());
        }
    }
    // A lower bound, so the test cannot pass by finding no panels or buttons to check.
    EXPECT_GE(buttons, 50);
}

}  // namespace
