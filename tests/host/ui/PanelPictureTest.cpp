// Pictures of panels: the PNG has the panel's size and shows its widgets
// as a person would see them (hidden ones not at all, disabled ones grey).
#include "PanelPicture.h"

#include <algorithm>
#include <filesystem>

#include "ControlData.h"
#include "IPanelControlData.h"
#include "IStringListControlData.h"
#include "ImageImport.h"
#include "ObjectModel.h"
#include "ScrollBars.h"
#include "WidgetData.h"

#include "ExtrasTestSupport.h"

namespace {

class PanelPictureTest : public UIExtrasTest {
protected:
    // A widget of the kind at the frame (in its parent's coordinates) with
    // the text, put in the parent.
    IControlView* Add(IControlView* parent, WidgetKind kind, uint32 id, const PMRect& frame,
                      const char* text = nullptr) {
        InterfacePtr<IControlView> view(
            static_cast<IControlView*>(ObjectModel::Get().CreateInstance(GetWidgetKindClass(kind), IID_ICONTROLVIEW)));
        EXPECT_TRUE(view) << GetWidgetKindName(kind);
        if (!view) return nil;
        view->Init(WidgetID(id), frame, 0);
        view->SetWidgetKind(kind);
        if (text) {
            InterfacePtr<ITextControlData> data(view, UseDefaultIID());
            PMString t(text);
            t.SetTranslatable(kFalse);
            if (data) data->SetString(t, kFalse, kFalse);
        }
        if (parent) {
            InterfacePtr<IPanelControlData> children(parent, UseDefaultIID());
            children->AddWidget(view);
        }
        return parent ? view.get() : view.forget();
    }

    // Pixels darker than the level inside the rectangle of the picture.
    static int32 CountDark(const RGBImage& image, const PMRect& r, int level) {
        int32 n = 0;
        for (int32 y = static_cast<int32>(r.Top()); y < static_cast<int32>(r.Bottom()); ++y)
            for (int32 x = static_cast<int32>(r.Left()); x < static_cast<int32>(r.Right()); ++x) {
                const uint8* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 3];
                if (p[0] < level && p[1] < level && p[2] < level) ++n;
            }
        return n;
    }
    static bool AllOf(const RGBImage& image, const PMRect& r, uint32 color) {
        for (int32 y = static_cast<int32>(r.Top()); y < static_cast<int32>(r.Bottom()); ++y)
            for (int32 x = static_cast<int32>(r.Left()); x < static_cast<int32>(r.Right()); ++x)
                if (Pixel(image, x, y) != color) return false;
        return true;
    }
    static uint32 Pixel(const RGBImage& image, int32 x, int32 y) {
        const uint8* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 3];
        return (static_cast<uint32>(p[0]) << 16) | (static_cast<uint32>(p[1]) << 8) | p[2];
    }
};

TEST_F(PanelPictureTest, ThePictureHasThePanelsSizeAndShowsItsWidgets) {
    InterfacePtr<IControlView> panel(Add(nil, WidgetKind::kPanel, 0x149700, PMRect(0, 0, 240, 160)));
    ASSERT_TRUE(panel);
    Add(panel, WidgetKind::kButton, 0x149702, PMRect(10, 10, 90, 30), "Load");
    Add(panel, WidgetKind::kButton, 0x149703, PMRect(100, 10, 180, 30), "Save")->Disable(kFalse);
    Add(panel, WidgetKind::kButton, 0x149704, PMRect(190, 10, 235, 30), "Hidden")->Hide();
    Add(panel, WidgetKind::kEditBox, 0x149705, PMRect(10, 40, 120, 60), "typed text");
    IControlView* box = Add(panel, WidgetKind::kCheckBox, 0x149706, PMRect(130, 40, 235, 60), "Frames");
    InterfacePtr<ITriStateControlData>(box, UseDefaultIID())->Select(kFalse, kFalse);
    IControlView* list = Add(panel, WidgetKind::kList, 0x149707, PMRect(10, 70, 120, 150));
    InterfacePtr<IStringListControlData> rows(list, UseDefaultIID());
    ASSERT_TRUE(rows);
    for (const char* r : {"first", "second", "third"})
        rows->AddString(PMString(r), IStringListControlData::kEnd, kFalse, kFalse);
    InterfacePtr<IDropDownListController>(list, UseDefaultIID())->Select(1, kFalse, kFalse);
    // A group with a picture inside it.
    IControlView* group = Add(panel, WidgetKind::kPanel, 0x149708, PMRect(130, 70, 235, 150));
    IControlView* picture = Add(group, WidgetKind::kPicture, 0x149709, PMRect(5, 5, 100, 75));
    GraphicsSurface red(10, 10);
    red.GetGraphicsPort()->SetRGBColor(1, 0, 0);
    red.GetGraphicsPort()->AddRectPath(0, 0, 10, 10);
    red.GetGraphicsPort()->Fill();
    ASSERT_EQ(kSuccess, red.WritePNG(IDFile(File("red.png"))));
    InterfacePtr<ISysFileData>(picture, UseDefaultIID())->Set(IDFile(File("red.png")));

    ASSERT_EQ(kSuccess, HostPanelPicture::WritePanelPicture(panel, IDFile(File("panel.png"))));
    RGBImage image;
    ASSERT_TRUE(HostImageImport::ReadImage(IDFile(File("panel.png")), &image));
    EXPECT_EQ(240, image.width);
    EXPECT_EQ(160, image.height);

    const uint32 face = Pixel(image, 2, 2);
    EXPECT_EQ(0xEEEEEEu, face);                                      // the panel's face
    EXPECT_TRUE(AllOf(image, PMRect(190, 10, 235, 30), face));       // nothing of the hidden button
    EXPECT_GT(CountDark(image, PMRect(12, 12, 88, 28), 100), 10);    // the enabled button's caption
    EXPECT_EQ(0, CountDark(image, PMRect(102, 12, 178, 28), 100));   // the disabled one is grey...
    EXPECT_GT(CountDark(image, PMRect(102, 12, 178, 28), 200), 10);  // ...but there
    EXPECT_GT(CountDark(image, PMRect(12, 42, 118, 58), 100), 10);   // the edit box's text
    EXPECT_GT(CountDark(image, PMRect(131, 44, 142, 56), 100), 3);   // the tick
    EXPECT_EQ(0xBFD9FFu, Pixel(image, 115, 71 + 16 + 8));            // the selected row's highlight
    EXPECT_EQ(0xFF0000u, Pixel(image, 130 + 5 + 47, 70 + 5 + 35));   // the picture, inside its group
}

// A vertical bar of 104 points (a track of 100): the thumb shows the
// page's share of the range and where the value stands.
TEST_F(PanelPictureTest, AScrollBarsThumbShowsItsPageAndValue) {
    struct Case {
        const char* name;
        int32 maximum, page, value;
        int32 top, bottom;  // the thumb's rows in the track
    };
    const Case cases[] = {
        {"everything shown", 0, 100, 0, 0, 100},
        {"a quarter shown, at the start", 300, 100, 0, 0, 25},
        {"a quarter shown, at the end", 300, 100, 300, 75, 100},
        {"half shown, half way", 100, 100, 50, 25, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InterfacePtr<IControlView> panel(Add(nil, WidgetKind::kPanel, 0x149700, PMRect(0, 0, 40, 120)));
        ASSERT_TRUE(panel);
        IControlView* bar = Add(panel, WidgetKind::kScrollBar, 0x149746, PMRect(10, 8, 26, 112));
        InterfacePtr<IScrollBarControlData> data(bar, UseDefaultIID());
        ASSERT_TRUE(data);
        data->SetRange(0, c.maximum, c.page, 1, kFalse);
        data->SetValue(c.value, kFalse, kFalse);
        ASSERT_EQ(kSuccess, HostPanelPicture::WritePanelPicture(panel, IDFile(File("bar.png"))));
        RGBImage image;
        ASSERT_TRUE(HostImageImport::ReadImage(IDFile(File("bar.png")), &image));
        // Rows of the track (inside the frame) that the thumb darkens.
        const int32 trackTop = 8 + 2;
        for (int32 row = 0; row < 100; ++row) {
            const bool dark = CountDark(image, PMRect(16, trackTop + row, 20, trackTop + row + 1), 200) == 4;
            const bool inThumb = row >= c.top && row < c.bottom;
            if (row == c.top - 1 || row == c.bottom) continue;  // an edge may be shaded
            EXPECT_EQ(inThumb, dark) << "row " << row;
        }
    }
}

// The text a widget's picture shows: whole when it fits the room its kind
// gives it, else cut with "...".
TEST_F(PanelPictureTest, AWidgetsTextIsShownWholeOnlyWhenItFits) {
    struct Case {
        const char* name;
        WidgetKind kind;
        PMReal width;
        const char* text;
        bool whole;
    };
    const Case cases[] = {
        {"a wide button", WidgetKind::kButton, 120, "Save Content", true},
        {"a narrow button", WidgetKind::kButton, 36, "Save Content", false},
        {"a button whose insets leave too little", WidgetKind::kButton, 30, "Load", false},
        {"a static text", WidgetKind::kStaticLabel, 40, "Load", true},
        {"a check box's text beside its mark", WidgetKind::kCheckBox, 40, "Frames", false},
        {"a line break shown as a blank", WidgetKind::kText, 200, "two\nlines", true},
    };
    InterfacePtr<IControlView> panel(Add(nil, WidgetKind::kPanel, 0x149700, PMRect(0, 0, 240, 160)));
    ASSERT_TRUE(panel);
    uint32 id = 0x149701;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IControlView* view = Add(panel, c.kind, id++, PMRect(0, 0, c.width, 22), c.text);
        const std::string shown = HostPanelPicture::GetShownText(view).GetUTF8String();
        if (c.whole) {
            std::string line = c.text;
            std::replace(line.begin(), line.end(), '\n', ' ');
            EXPECT_EQ(shown, line);
        } else {
            EXPECT_GE(shown.size(), 3u);
            EXPECT_EQ(shown.substr(shown.size() - 3), "...") << shown;
        }
    }
    EXPECT_EQ(HostPanelPicture::GetShownText(nil), PMString());
    EXPECT_EQ(HostPanelPicture::GetShownText(panel), PMString());
}

TEST_F(PanelPictureTest, WhatCannotBeDrawnIsRefused) {
    EXPECT_EQ(kFailure, HostPanelPicture::WritePanelPicture(static_cast<IControlView*>(nil), IDFile(File("a.png"))));
    EXPECT_EQ(kFailure, HostPanelPicture::WritePanelPicture(WidgetID(0x7FFFFF), IDFile(File("a.png"))));
    InterfacePtr<IControlView> empty(Add(nil, WidgetKind::kPanel, 0x149700, PMRect(0, 0, 0, 50)));
    EXPECT_EQ(kFailure, HostPanelPicture::WritePanelPicture(empty, IDFile(File("a.png"))));
    InterfacePtr<IControlView> panel(Add(nil, WidgetKind::kPanel, 0x149700, PMRect(0, 0, 10, 10)));
    EXPECT_EQ(kFailure, HostPanelPicture::WritePanelPicture(panel, IDFile(File("no-such-folder/a.png"))));
    EXPECT_EQ(kSuccess, HostPanelPicture::WritePanelPicture(panel, IDFile(File("a.png"))));
}

// A changed picture is written only when the panel looks other than the
// picture the stamp tells of: a change the picture does not show (a data
// slot) writes nothing; a text shown, a size, a failed write do as said.
TEST_F(PanelPictureTest, AChangedPictureIsWrittenOnlyWhenThePanelLooksOther) {
    InterfacePtr<IControlView> panel(Add(nil, WidgetKind::kPanel, 0x149700, PMRect(0, 0, 120, 40)));
    ASSERT_TRUE(panel);
    IControlView* text = Add(panel, WidgetKind::kText, 0x149701, PMRect(10, 10, 110, 30), "before");
    HostPanelPicture::PanelPictureStamp stamp;
    bool16 written = kFalse;
    auto write = [&](const char* name) {
        return HostPanelPicture::WriteChangedPanelPicture(panel, IDFile(File(name)), &stamp, &written);
    };
    auto exists = [&](const char* name) { return std::filesystem::exists(File(name)); };

    // The first picture is written.
    ASSERT_EQ(kSuccess, write("1.png"));
    EXPECT_TRUE(written);
    EXPECT_TRUE(stamp.written);
    EXPECT_TRUE(exists("1.png"));
    // A data slot changed, and the panel drawn again: nothing written.
    InterfacePtr<IIntData>(text, UseDefaultIID())->Set(7);
    ASSERT_EQ(kSuccess, write("2.png"));
    EXPECT_FALSE(written);
    EXPECT_FALSE(exists("2.png"));
    // A failed write leaves the stamp as it was: the next write of the
    // changed text is still made.
    InterfacePtr<ITextControlData>(text, UseDefaultIID())->SetString(PMString("after"), kFalse, kFalse);
    const uint64 before = stamp.digest;
    EXPECT_EQ(kFailure, write("no-such-folder/3.png"));
    EXPECT_FALSE(written);
    EXPECT_EQ(before, stamp.digest);
    ASSERT_EQ(kSuccess, write("3.png"));
    EXPECT_TRUE(written);
    EXPECT_NE(before, stamp.digest);
    // The same again: nothing; a new size: written.
    ASSERT_EQ(kSuccess, write("4.png"));
    EXPECT_FALSE(written);
    panel->SetFrame(PMRect(0, 0, 120, 41));
    ASSERT_EQ(kSuccess, write("5.png"));
    EXPECT_TRUE(written);
    // A fresh stamp writes whatever the panel looks like.
    stamp = HostPanelPicture::PanelPictureStamp();
    ASSERT_EQ(kSuccess, write("6.png"));
    EXPECT_TRUE(written);
}

// Two surfaces that differ in one pixel, or only in size, have other
// digests; equal ones the same.
TEST(GraphicsSurfaceDigest, FollowsEveryPixelAndTheSize) {
    auto digest = [](int32 w, int32 h, int32 x, int32 y) {
        GraphicsSurface surface(w, h);
        if (x >= 0) {
            surface.GetGraphicsPort()->SetRGBColor(0, 0, 0);
            surface.GetGraphicsPort()->AddRectPath(x, y, 1, 1);
            surface.GetGraphicsPort()->Fill();
        }
        return surface.GetPixelDigest();
    };
    EXPECT_EQ(digest(20, 10, -1, 0), digest(20, 10, -1, 0));
    EXPECT_EQ(digest(20, 10, 19, 9), digest(20, 10, 19, 9));
    EXPECT_NE(digest(20, 10, -1, 0), digest(20, 10, 19, 9));
    EXPECT_NE(digest(20, 10, -1, 0), digest(20, 10, 0, 0));
    EXPECT_NE(digest(20, 10, 0, 0), digest(20, 10, 1, 0));
    EXPECT_NE(digest(20, 10, -1, 0), digest(10, 20, -1, 0));
}

}  // namespace
