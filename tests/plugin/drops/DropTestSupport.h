// The drops in this process against the stand-in server on this folder's
// fixture: a front document of two A4 pages in a layout window, the drop
// place on its first page, and readers of frames, labels and requests.
#pragma once
#include <string>
#include <vector>

#include "MTDropPlace.h"
#include "PagesTestSupport.h"

class DropTest : public PagesTest {
protected:
    void SetUp() override;

    // The place of a drop at (x, y) points from the first page's top-left,
    // with the modifier keys.
    MTDropPlace PlaceAt(double x, double y, int32 modifiers = 0) const;
    // A text frame on the first page at (x, y, w, h) from its top-left,
    // holding the text; labels as "key=value" pairs.
    UIDRef MakeTextFrame(double x, double y, double w, double h, const std::string& text,
                         const std::vector<std::pair<std::string, std::string>>& labels = {});
    // A graphic frame on the first page holding the fixture's chair image.
    UIDRef MakeImageFrame(double x, double y, double w, double h,
                          const std::vector<std::pair<std::string, std::string>>& labels = {});
    // The frame's story without its final return.
    std::string TextOf(const UIDRef& frame) const;
    // The binding labels of the item, "key=value" joined by " " (set ones only).
    std::string BindingOf(const UIDRef& item) const;
    // The page items of the first page (groups as one).
    UIDList ItemsOnPage() const;
    // How often the operation was asked since the last log clear.
    int CountRequests(const std::string& operation) const;

    UIDRef page, spread;
};
