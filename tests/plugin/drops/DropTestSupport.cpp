/*
 * Builds a fresh scene for each drop test and reads back what a drop left behind. SetUp starts the
 * server on the drops fixture, logs in, and fixes the page and spread that the other helpers work
 * on. The frame makers and the drop place take coordinates from the page's top-left and shift them
 * into pasteboard coordinates. The readers turn stories, labels and the request log into plain
 * values that a test can compare.
 */
#include "DropTestSupport.h"

#include <algorithm>

#include "Appearance.h"
#include "Layers.h"
#include "LayoutContext.h"
#include "LayoutGeometry.h"
#include "Links.h"
#include "MTDocumentContext.h"
#include "PageItems.h"
#include "ScriptLabels.h"
#include "Spreads.h"
#include "Stories.h"
#include "TextModel.h"

void DropTest::SetUp() {
    PagesTest::SetUp();
    ZantrixServerOptions options;
    options.fixture = ZX_DROPS_FIXTURE_DIR;
    ASSERT_TRUE(StartServer(options));
    // A failed ASSERT ends SetUp at once, so page and spread are set only after the server has
    // started and the login has succeeded.
    ASSERT_TRUE(LogIn());
    SetSessionKey("URL", server.BaseURL());
    page = UIDRef(doc.GetDataBase(), PageAt(0));
    // Checked first because the next line dereferences the layout.
    ASSERT_TRUE(HostLayoutGeometry::GetFrontLayout());
    ASSERT_EQ(page, HostLayoutGeometry::GetFrontLayout()->GetPageRef());
    spread = UIDRef(doc.GetDataBase(), HostSpreads::GetSpreadOf(page));
    ClearAlerts();
    // Comes last so that requests logged during the login do not show up in CountRequests.
    server.ClearLog();
}

MTDropPlace DropTest::PlaceAt(double x, double y, int32 modifiers) const {
    MTDropPlace place;
    place.layout = HostLayoutGeometry::GetFrontLayout();
    place.document = doc;
    place.spread = spread;
    place.page = page;
    place.spreadLayer = HostLayoutGeometry::GetActiveSpreadLayer(place.layout);
    const PMRect bounds = HostPages::GetPageBoundsInPasteboard(page);
    place.point = PMPoint(bounds.Left() + x, bounds.Top() + y);
    place.modifiers = modifiers;
    place.client = MTDocumentContext::GetClient();
    place.useHighRes = kFalse;
    return place;
}

namespace {
// With the page's corner at (100, 50), x 10, y 20, w 30 and h 40 give left 110, top 70, right 140,
// bottom 110.
PMRect OnPage(const UIDRef& page, double x, double y, double w, double h) {
    const PMRect bounds = HostPages::GetPageBoundsInPasteboard(page);
    return PMRect(bounds.Left() + x, bounds.Top() + y, bounds.Left() + x + w, bounds.Top() + y + h);
}
void Label(const UIDRef& item, const std::vector<std::pair<std::string, std::string>>& labels) {
    for (const auto& [key, value] : labels) HostLabels::SetLabel(item, PMString(key.c_str()), PMString(value.c_str()));
}
}  // namespace

UIDRef DropTest::MakeTextFrame(double x, double y, double w, double h, const std::string& text,
                               const std::vector<std::pair<std::string, std::string>>& labels) {
    const UIDRef frame(doc.GetDataBase(), HostPageItems::CreateTextFrame(spread, OnPage(page, x, y, w, h), 1));
    // The text goes into the frame's story, so the story is looked up from the new frame.
    const UIDRef story(doc.GetDataBase(), HostStories::GetStory(frame));
    if (!text.empty()) HostText::InsertText(story, 0, WideString(text.c_str()));
    Label(frame, labels);
    return frame;
}

UIDRef DropTest::MakeImageFrame(double x, double y, double w, double h,
                                const std::vector<std::pair<std::string, std::string>>& labels) {
    const IDFile file(std::string(ZX_DROPS_FIXTURE_DIR) + "/files/chair.png");
    const UIDRef frame(doc.GetDataBase(), HostImages::PlaceFileInNewFrame(spread, file, OnPage(page, x, y, w, h)));
    Label(frame, labels);
    return frame;
}

std::string DropTest::TextOf(const UIDRef& frame) const {
    const UIDRef story(doc.GetDataBase(), HostStories::GetStory(frame));
    std::string text = HostText::GetText(story).GetUTF8String();
    // Drops one return at most: "a\r\r" reads as "a\r".
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
}

std::string DropTest::BindingOf(const UIDRef& item) const {
    std::string out;
    // The order of this list fixes the order in the result, so expected strings must follow it, as
    // in "QuorvaneID=7 RenderingID=3".
    for (const char* key : {"QuorvaneID", "QuorvaneFieldname", "ItemReferenceID", "ItemReferenceDisplayName",
                            "QuorvaneMediaID", "StaticToDynamic", "RenderingID"}) {
        const PMString value = HostLabels::GetLabel(item, PMString(key));
        if (!value.IsEmpty()) out += (out.empty() ? "" : " ") + std::string(key) + "=" + value.GetUTF8String();
    }
    return out;
}

UIDList DropTest::ItemsOnPage() const { return HostPages::GetItemsOnPage(page); }

int DropTest::CountRequests(const std::string& operation) const {
    const std::vector<std::string> ops = Operations();
    // Counts whole-name matches, case included.
    return static_cast<int>(std::count(ops.begin(), ops.end(), operation));
}
