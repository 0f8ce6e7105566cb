// Drawing for widget views. The host calls a view's Draw with a view port
// (IViewPort); the view sets up an AGMGraphicsContext for the port, itself
// and the shape, and draws through the context's graphics port
// (IGraphicsPort): graphics state, colour, paths, fill, stroke, images and
// text, in the view's own coordinates (its frame's top-left is (0, 0)).
// The ports draw with cairo; a GraphicsSurface is a port over a picture in
// memory that can be written as PNG.
#pragma once
#include <memory>
#include <string>
#include "IDFile.h"
#include "IPMUnknown.h"
#include "PMGeometry.h"
#include "PMString.h"

class IControlView;
typedef const void* HIShape;

// An image the port draws: 24-bit RGB (colour space 1), rows of
// byteWidth bytes, top row first. The bounds are (left, top, right,
// bottom) in pixels; the pixels stay the caller's.
struct AGMImageRecord {
    int16 bounds[4] = {0, 0, 0, 0};
    void* baseAddr = nil;
    int32 byteWidth = 0;
    int16 colorSpace = kRGBColorSpace;
    int16 bitsPerPixel = 24;
    void* decodeArray = nil;
    void* colorTab = nil;
    int32 reserved = 0;

    enum : int16 { kRGBColorSpace = 1 };
};

class IGraphicsPort {
public:
    enum { kDefaultIID = 0x1605 };
    virtual ~IGraphicsPort() = default;

    // The graphics state (colour, line settings, transformation, clip).
    virtual void SaveState() = 0;
    virtual void RestoreState() = 0;

    // Colour components are fractions (0..1).
    virtual void SetRGBColor(PMReal red, PMReal green, PMReal blue) = 0;
    virtual void SetLineWidth(PMReal width) = 0;
    virtual void SetMiterLimit(PMReal limit) = 0;

    // Paths: a fill or stroke uses the current path and clears it.
    virtual void StartNewPath() = 0;
    virtual void AddRectPath(PMReal left, PMReal top, PMReal width, PMReal height) = 0;
    virtual void MoveTo(PMReal x, PMReal y) = 0;
    virtual void LineTo(PMReal x, PMReal y) = 0;
    virtual void ClosePath() = 0;
    virtual void Fill() = 0;
    virtual void Stroke() = 0;
    // Further drawing is clipped to the current path (cleared).
    virtual void ClipToPath() = 0;

    virtual void Translate(PMReal dx, PMReal dy) = 0;
    virtual void Scale(PMReal sx, PMReal sy) = 0;

    // The image with its top-left at the origin, transformed by matrix;
    // an image whose record is not 24-bit RGB, or has no pixels, is not
    // drawn (false).
    virtual bool16 DrawImage(const AGMImageRecord& image, const PMMatrix& matrix) = 0;
    // The image file (any format the image import services read) scaled
    // into the rectangle with its proportions kept and centred; false when
    // it cannot be read.
    virtual bool16 DrawImageFile(const IDFile& file, const PMRect& into) = 0;

    // Text in the current colour in a sans-serif face of the size (points),
    // its baseline starting at (x, y).
    virtual void ShowText(PMReal x, PMReal y, const PMString& text, PMReal size) = 0;
    // The advance width of the text in that face and size.
    virtual PMReal MeasureText(const PMString& text, PMReal size) = 0;
};

// What the host hands a view's Draw: the port of the picture being drawn.
class IViewPort {
public:
    virtual ~IViewPort() = default;
    virtual IGraphicsPort* GetGraphicsPort() = 0;
};

// Set up for drawing one view: the port's coordinates become the view's
// (its frame's top-left at (0, 0)) and the drawing is clipped to the view;
// the port's state is restored when the context goes.
class AGMGraphicsContext {
public:
    AGMGraphicsContext(IViewPort* port, IControlView* view, HIShape shape);
    ~AGMGraphicsContext();
    AGMGraphicsContext(const AGMGraphicsContext&) = delete;
    AGMGraphicsContext& operator=(const AGMGraphicsContext&) = delete;

    // nil when there is no port.
    IGraphicsPort* GetPort() const { return fPort; }

private:
    IGraphicsPort* fPort = nil;
};

// A picture in memory (24-bit RGB, white at first) with its port, in
// pixels; the origin is at its top-left.
class GraphicsSurface : public IViewPort {
public:
    // A surface of at least 1 x 1 and at most 16384 pixels a side.
    GraphicsSurface(int32 width, int32 height);
    ~GraphicsSurface() override;
    GraphicsSurface(const GraphicsSurface&) = delete;
    GraphicsSurface& operator=(const GraphicsSurface&) = delete;

    IGraphicsPort* GetGraphicsPort() override;
    int32 GetWidth() const;
    int32 GetHeight() const;
    // The pixel's colour as 0xRRGGBB; 0 outside the picture.
    uint32 GetPixel(int32 x, int32 y) const;
    // A digest of the picture's size and every pixel's colour: two pictures
    // with the same digest look the same.
    uint64 GetPixelDigest() const;
    // Writes the picture as PNG (through a temporary file and a rename).
    ErrorCode WritePNG(const IDFile& file) const;

private:
    class Impl;
    std::unique_ptr<Impl> fImpl;
};

// Colours of the user interface (the utility interface on the utilities
// boss, IID 0x2203): 0 the face of panels and dialogs, 1 text, 2 frames of
// widgets, 3 the background of edit boxes, lists and pictures, 4 the
// highlight of selected rows, 5 disabled text.
struct UIColor {
    PMReal red = 0, green = 0, blue = 0;
};

class IUIColorUtils : public IPMUnknown {
public:
    enum { kDefaultIID = 0x2203 };
    // Black for a number outside the table.
    virtual UIColor GetRGBColor(int32 colorNumber) const = 0;
};
