// Tool tips of the host: a widget whose boss serves no ITip shows none,
// and the tip event names the widget, the tip as answered and as shown.
#include <gtest/gtest.h>

#include "Tips.h"
#include "UITestSupport.h"

namespace {

class HostTipsTest : public UIHostTest {};

TEST_F(HostTipsTest, AWidgetWithoutATipShowsNone) {
    IControlView* edit = uitest::FindWidget(uitest::kEditBox);
    ASSERT_TRUE(edit);
    bool16 translatable = kTrue;
    EXPECT_EQ("", HostTips::GetTip(edit, &translatable).GetUTF8String());
    EXPECT_FALSE(translatable);
    const UIEvent event = HostTips::DumpTip(edit);
    EXPECT_EQ("tip", event.GetKind());
    EXPECT_EQ(R"({"event":"tip","widget":"0x610006","key":"","text":"","translatable":false})", event.ToJSON());
    EXPECT_EQ("", HostTips::GetTip(nil).GetUTF8String());
}

}  // namespace
