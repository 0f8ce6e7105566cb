// MTPreviewHandler: the view of a picture widget that shows a picture file
// scaled into its frame (the main panel's language flag, the image
// viewer's previews). Whoever wants a picture shown sets the widget's file
// data (and, to read the same file again, its boolean data) and
// invalidates the widget. The picture is decoded through the host's image
// import services only when the file changes or the boolean asks for it;
// other redraws draw the cached pixels. Without a readable picture the
// widget shows a red cross in a box a quarter of its size at its centre.
#pragma once
#include <memory>
#include <vector>

#include "GraphicsPort.h"
#include "IControlView.h"
#include "IDFile.h"

class MTPreviewHandler : public DVControlView {
public:
    explicit MTPreviewHandler(IPMUnknown* boss);
    ~MTPreviewHandler() override;

    void Init(const WidgetID& widgetId, const PMRect& frame, RsrcID rsrcID) override;
    void Draw(IViewPort* port, HIShape shape) override;

    // Reads the file into the cached pixels at the size, on the gray
    // background; false when it was read, true when it was not (the cache
    // then keeps its former pixels, and the file does not become the
    // cached one).
    bool createPreview(const IDFile& file, unsigned width, unsigned height, unsigned char gray);

private:
    std::unique_ptr<AGMImageRecord> fImage;
    IDFile fFile;
    std::vector<uint8> fPixels;
    uint32 fCachedWidth = 0;
    uint32 fCachedHeight = 0;
};
