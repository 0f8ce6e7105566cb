// Scroll bars and their synchroniser with a panorama.
//
// A scroll bar (kScrollBarWidgetBoss) has a range of whole values, a page
// (the part of the range shown at once), an arrow step and a value held
// inside the range. The value is the widget's integer data slot
// (IIntData), so dumps show it as "int-data". Setting the value may tell
// the bar's observers (kScrollBarChangedMessage on the protocol
// IID_ISCROLLBARCONTROLDATA); setting the range never does.
//
// The scroll-bar synchroniser (kScrollBarPanoramaSyncBoss) binds an
// optional horizontal bar, an optional vertical bar and a panorama
// (Panorama.h): it sets each bar's range, page, step and value from the
// panorama now and whenever the panorama tells it changed, and scrolls
// the panorama (through its ScrollBy, so its constraints hold) when a
// bar's value is set with notification. The synchroniser holds a
// reference to each bound widget until it is unbound (Unbind, a new Bind,
// or its end): whoever makes it unbinds it before the widgets may go.
#pragma once
#include "IPMUnknown.h"

class IControlView;
class IPanorama;

constexpr PMIID IID_ISCROLLBARPANORAMASYNC = PMIID(0x613);
constexpr ClassID kScrollBarPanoramaSyncBoss = ClassID(0x618);
constexpr PMIID IID_ISCROLLBARCONTROLDATA = PMIID(0x7F1A02);  // also the protocol of its changes
constexpr ClassID kScrollBarChangedMessage = ClassID(0x7F1A02);
constexpr ImplementationID kScrollBarControlDataImpl = ImplementationID(0x7F1A02);
constexpr ImplementationID kScrollBarPanoramaSyncImpl = ImplementationID(0x7F1A03);
constexpr ImplementationID kScrollBarSyncObserverImpl = ImplementationID(0x7F1A04);

class IScrollBarControlData : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F1A02 };
    // A maximum below the minimum is the minimum; a page or step below 1
    // is 1. The value is moved inside the new range without telling.
    virtual void SetRange(int32 minimum, int32 maximum, int32 page, int32 step, bool16 invalidate = kTrue) = 0;
    virtual int32 GetMinimum() const = 0;
    virtual int32 GetMaximum() const = 0;
    virtual int32 GetPage() const = 0;
    virtual int32 GetStep() const = 0;
    // The value is held inside the range; observers are told only when it
    // changed.
    virtual void SetValue(int32 value, bool16 invalidate = kTrue, bool16 notifyOfChange = kTrue) = 0;
    virtual int32 GetValue() const = 0;
};

class IScrollBarPanoramaSync : public IPMUnknown {
public:
    enum { kDefaultIID = 0x613 };
    // Binds the bars (either may be nil) to the panorama, replacing what
    // was bound, and sets the bars from the panorama. A nil panorama
    // binds nothing.
    virtual void Bind(IControlView* horizontal, IControlView* vertical, IPanorama* panorama) = 0;
    virtual void Unbind() = 0;
    virtual IPanorama* GetPanorama() const = 0;
    virtual IControlView* GetScrollBar(bool16 vertical) const = 0;
    // Sets the bars' ranges, pages, steps and values from the panorama.
    virtual void UpdateScrollBars() = 0;
    // Scrolls the panorama to the bar's value on the bar's axis.
    virtual void UpdatePanorama(IControlView* bar) = 0;
};
