// The data of controls: the text of a widget (with its translatable flag),
// the state of check boxes and buttons, and the selection of drop-down lists
// and lists. Each setter may redraw the widget (invalidate) and tell the
// widget's observers (notifyOfChange) through the widget's ISubject, with
// the protocol of the interface and the message named below.
#pragma once
#include "IPMUnknown.h"
#include "PMString.h"
#include "UIIDs.h"

// The widget's text. A translatable text is a string key the host looks up
// when it shows it (GetDisplayString); user input and server values are
// marked not translatable. Message kTextChangeStateMessage.
class ITextControlData : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F1303 };
    virtual void SetString(const PMString& text, bool16 invalidate = kTrue, bool16 notifyOfChange = kTrue) = 0;
    virtual PMString GetString() const = 0;
    // The text as shown: translated when it is translatable.
    virtual PMString GetDisplayString() const = 0;
};

// A check box's or button's state. Messages kTrueStateMessage (selected)
// and kFalseStateMessage (unselected or mixed), protocol 0x62B.
class ITriStateControlData : public IPMUnknown {
public:
    enum { kDefaultIID = 0x62B };
    enum TriState { kUnselected = 0, kMixed = 1, kSelected = 2 };
    virtual void SetState(TriState state, bool16 invalidate = kTrue, bool16 notifyOfChange = kTrue) = 0;
    virtual TriState GetState() const = 0;
    void Select(bool16 invalidate = kTrue, bool16 notify = kTrue) { SetState(kSelected, invalidate, notify); }
    void Deselect(bool16 invalidate = kTrue, bool16 notify = kTrue) { SetState(kUnselected, invalidate, notify); }
    bool16 IsSelected() const { return GetState() == kSelected; }
};

// A push button: a press broadcasts kTrueStateMessage on protocol 0x602
// (and on 0x62B, for observers of the button's state); the button does not
// stay selected.
class IBooleanControlData : public IPMUnknown {
public:
    enum { kDefaultIID = 0x602 };
    virtual void Press(bool16 notifyOfChange = kTrue) = 0;
    virtual int32 GetPressCount() const = 0;
};

// The selection of a drop-down list or a list (its entries are the widget's
// IStringListControlData). Message kPopupChangeStateMessage.
class IDropDownListController : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F1304 };
    enum { kNoSelection = -1 };
    // An index outside the list selects nothing.
    virtual void Select(int32 index, bool16 invalidate = kTrue, bool16 notifyOfChange = kTrue) = 0;
    virtual void Deselect(bool16 invalidate = kTrue, bool16 notifyOfChange = kTrue) = 0;
    virtual int32 GetSelected() const = 0;  // kNoSelection when none
    virtual bool16 IsSelected() const { return GetSelected() != kNoSelection; }
};
