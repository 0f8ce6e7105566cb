/*
 * Draws one picture from a pixel buffer that it decodes only on demand. Draw compares the widget's
 * file with the cached one and looks at the reread flag, calls createPreview if either asks for
 * it, then paints the background and the picture or the cross. createPreview replaces the buffer,
 * the image record and the cached file together, and only after a successful decode.
 */
#include "MTPreviewHandler.h"

#include <cmath>

#include "Cursors.h"
#include "ISession.h"
#include "ImageImport.h"
#include "InterfaceFactory.h"
#include "WidgetData.h"
#include "ZantrixID.h"

namespace {

// A side of at most this many pixels is decoded (a frame beyond it is no
// frame a panel shows).
const uint32 kMaxSide = 16384;

UIColor GetUIColor(int32 number) {
    InterfacePtr<IUIColorUtils> colors(UtilsBoss::QueryUtils<IUIColorUtils>());
    return colors ? colors->GetRGBColor(number) : UIColor();
}

void FillRect(IGraphicsPort* port, const UIColor& color, PMReal width, PMReal height) {
    port->SetRGBColor(color.red, color.green, color.blue);
    port->StartNewPath();
    port->AddRectPath(0, 0, width, height);
    port->Fill();
}

// From the box's lower left to its upper right, and from its lower right
// to its upper left.
void DrawRedCross(IGraphicsPort* port, int32 left, int32 top, int32 right, int32 bottom) {
    port->SetRGBColor(1.0, 0.0, 0.0);
    port->SetLineWidth(2.0);
    port->SetMiterLimit(2.0);
    port->StartNewPath();
    port->MoveTo(left, bottom);
    port->LineTo(right, top);
    port->MoveTo(right, bottom);
    port->LineTo(left, top);
    port->Stroke();
}

}  // namespace

MTPreviewHandler::MTPreviewHandler(IPMUnknown* boss) : DVControlView(boss) {}

MTPreviewHandler::~MTPreviewHandler() = default;

void MTPreviewHandler::Init(const WidgetID& widgetId, const PMRect& frame, RsrcID rsrcID) {
    DVControlView::Init(widgetId, frame, rsrcID);
}

void MTPreviewHandler::Draw(IViewPort* viewPort, HIShape shape) {
    AcquireWaitCursor wait;
    AGMGraphicsContext context(viewPort, this, shape);
    IGraphicsPort* port = context.GetPort();
    if (!port) return;
    port->SaveState();

    const UIColor face = GetUIColor(0);
    const UIColor background = GetUIColor(3);
    const PMRect frame = GetFrame();
    const PMReal w = frame.Width(), h = frame.Height();
    // A negative side becomes 0 before the unsigned cast, and createPreview refuses a side of 0.
    const uint32 width = w > 0 ? static_cast<uint32>(w) : 0, height = h > 0 ? static_cast<uint32>(h) : 0;
    const int32 cx = static_cast<int32>(w / 2), cy = static_cast<int32>(h / 2);
    // An eighth to each side of the centre: a width of 80 gives cx 40 and dx 10, so the cross runs
    // from 30 to 50.
    const int32 dx = static_cast<int32>(width / 8), dy = static_cast<int32>(height / 8);

    InterfacePtr<IBoolData> again(this, IID_IBOOLDATA);
    const bool readAgain = again && again->GetBool();
    // Cleared before the decode, so one request causes one read, even when that read fails.
    if (again) again->Set(kFalse);
    // The mean of the three components, scaled to 0..255 and rounded to nearest: three times 0.5
    // gives 127.5, stored as 128.
    const unsigned char gray =
        static_cast<unsigned char>(std::floor((face.red + face.green + face.blue) * 255.0 / 3.0 + 0.5));
    InterfacePtr<ISysFileData> fileData(this, IID_ISYSFILEDATA);
    const IDFile file = fileData ? fileData->GetSysFile() : IDFile();

    bool shown = false;
    // Until a first decode has worked fImage is null, so an unchanged file then gives the cross. A
    // new file that fails does not become fFile and is tried again at the next redraw.
    if (file == fFile && !readAgain)
        shown = fImage != nullptr;
    else
        shown = !createPreview(file, width, height, gray);
    FillRect(port, background, w, h);
    if (shown) {
        // Moves the origin so that the picture's middle falls on the frame's centre; RestoreState
        // undoes the shift.
        port->Translate(cx - fImage->bounds[2] / 2, cy - fImage->bounds[3] / 2);
        port->DrawImage(*fImage, PMMatrix());
    } else {
        DrawRedCross(port, cx - dx, cy - dy, cx + dx, cy + dy);
    }
    port->RestoreState();
}

bool MTPreviewHandler::createPreview(const IDFile& file, unsigned width, unsigned height, unsigned char gray) {
    // The upper limit also keeps the sides within the int16 bounds and the row length within
    // int32: 3 * 16384 is 49152.
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return true;
    for (int32 i = 0; i < HostImageImport::CountServices(); ++i) {
        const IImageImportService* service = HostImageImport::GetNthService(i);
        // The first service with full support decides: if its rendering fails, no later one is
        // tried.
        if (!service || service->CanImport(file) != kFullImportSupport) continue;
        // Rendered into a buffer of its own and kept only when it worked, so
        // a file that fails half-way leaves the cached picture whole.
        std::vector<uint8> pixels(static_cast<size_t>(3) * width * height, gray);
        AcquireWaitCursor wait;
        if (!service->RenderImage(file, pixels.data(), static_cast<int32>(width), static_cast<int32>(height),
                                  static_cast<int32>(3 * width), kTrue))
            return true;
        // The record's baseAddr points into fPixels, so the swap comes first and the vector must
        // not be resized while the record is in use.
        fPixels.swap(pixels);
        fImage = std::make_unique<AGMImageRecord>();
        fImage->bounds[2] = static_cast<int16>(width);
        fImage->bounds[3] = static_cast<int16>(height);
        fImage->byteWidth = static_cast<int32>(3 * width);
        fImage->baseAddr = fPixels.data();
        fCachedWidth = width;
        fCachedHeight = height;
        fFile = file;
        return false;
    }
    return true;
}

// Persistent: the host view base streams the widget's own data.
HOST_REGISTER_PERSISTENT_IMPL(MTPreviewHandler, kPreviewImpl)
