// The workbox through `layout-host session` against the stand-in server:
// the tree filled from the projects root, the workflow of the selected
// item (lines, commands, accept with a comment), and the item's project
// opened in the project panel.
#include <gtest/gtest.h>

#include "WorkboxSessionSupport.h"

namespace {

using Workbox = BrowserSession;
using Strings = std::vector<std::string>;

TEST_F(Workbox, OpensTheSelectedPagesProjectInTheProjectPanel) {
    RunScript("open-project.session");
    // Logged on, nothing selected: refresh on, the rest off.
    EXPECT_TRUE(Enabled(4, "0x14977D"));
    EXPECT_FALSE(Enabled(4, "0x14977F"));
    EXPECT_FALSE(Enabled(4, "0x149786"));
    EXPECT_EQ(Rows(6), (Strings{"Workbox +", "  Catalogue 2027", "  Brochure"}));
    EXPECT_EQ(run.Keys(15).value("ProjectItemID", ""), "{PRJ-A}");
    EXPECT_EQ(run.Keys(15).value("SelectedItemID", ""), "{PG-A1}");
    EXPECT_TRUE(Enabled(12, "0x14977F"));
    EXPECT_EQ(RequestField("LookupProject", 0, "itemID"), "{PG-A1}");
    EXPECT_EQ(Rows(14), (Strings{"Catalogue 2027 +", "  Catalogue book +", "    Cover +", "      Pages +",
                                 "        Page 1 *", "        Page 2", "    Products +"}));
    // The project panel is shown, the page selected in both trees.
    EXPECT_FALSE(run.Event(16, "panel").is_null());
}

}  // namespace
