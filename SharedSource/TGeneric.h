// TGeneric: the system's box of small shared conversions. It has no state;
// every member is static, and callers either call through the class or make
// a local TGeneric that holds nothing. The members are grouped by topic;
// each group is defined in its own source file (TGeneric.cpp holds the text,
// number, unit and identifier members and the files a project names).
#pragma once
#include <string>
#include "HostTypes.h"
#include "IDFile.h"
#include "IPMUnknown.h"
#include "PMGeometry.h"
#include "IStringListControlData.h"
#include "K2Vector.h"
#include "PMString.h"
#include "WideString.h"

class IPanelControlData;
class XMLReference;
namespace Transform {
class CoordinateSpace;
}

class TGeneric {
public:
    TGeneric() {}
    ~TGeneric() {}

    // ---- Text encodings (TGeneric.cpp)

    // UTF-8 text up to its zero byte into 32-bit code points. A length of 0
    // gives the empty string; otherwise the length is not used. False, with
    // *out unchanged, for invalid UTF-8 or a nil argument. A U+0000 ends the
    // text.
    static bool UTF8ToString16(const char* utf8, int32 length, std::wstring* out);
    // The text as 32-bit code points, through UTF-8; empty when it cannot be
    // converted.
    static std::wstring ConvertPMStringToWCharT(const PMString& text);

    // ---- Checks (TGeneric.cpp)

    // Whether the whole text is a server address: optional http:// or
    // https://, an IPv4 address or a host name, optional port and "/".
    static bool IsValidUrlDomain(PMString address);
    // True for "" and for exactly "null".
    static bool IsStringNullOrEmpty(const PMString& text);
    // 1 when equal, else 0; caseSensitive 0 compares lower-cased copies.
    static int16 CompareWStr(WideString a, WideString b, int16 caseSensitive);

    // ---- Editing (TGeneric.cpp)

    // The text before the first (first != 0) or last occurrence of the
    // separator; the text unchanged when it does not occur.
    static PMString RemoveLastPart(PMString text, PMString separator, int16 first);
    // Lower-cases both strings in place, then removes part once from the
    // start (fromStart) or from the end (when its first occurrence ends the
    // text).
    static void Truncate(PMString& text, PMString& part, bool fromStart);
    // Replaces every occurrence of search by replacement, in place.
    static void ReplaceString(PMString& text, PMString search, PMString replacement);
    // The text without its last character when that character is the given
    // one and the text is longer than one character.
    static PMString RemoveLastCharacter(PMString text, PMString character);

    // ---- Splitting (TGeneric.cpp)

    // Pieces between separators, empty ones kept; one trailing separator is
    // dropped first.
    static K2Vector<PMString> SplitStringToVector(PMString text, PMString separator);
    // Appends the non-empty "|"-separated pieces to the list, without redraw
    // or notification.
    static void SplitStringToStringList(PMString text, InterfacePtr<IStringListControlData> list);
    // Splits alternating IDs and display names at "|", appends the names
    // (odd positions) to the list with redraw and notification, and returns
    // every piece.
    static K2Vector<PMString> SplitDisplayNamesToStringList(PMString text, InterfacePtr<IStringListControlData> list);

    // ---- Numbers and units (TGeneric.cpp)

    // The host's number parsers; text that is not a number gives 0.
    static PMReal ToPMReal(WideString text);
    static int16 ToInt16(WideString text);
    static int32 ToInt32(WideString text);
    // Through the session's measurement system and its millimetre unit;
    // 0 when either is missing. Nothing is rounded.
    static PMReal ConvertMMToPoint(PMReal millimetres);
    // The number of the text, converted from millimetres when useMM != 0.
    static PMReal ConvertMMToPoint(int16 useMM, WideString number);
    static PMReal ConvertPointToMM(PMReal points);

    // ---- Reading the document's XML (TGenericXML.cpp)

    // The attribute's value as written; defaultValue for an invalid element
    // or an absent attribute.
    static WideString GetAttrVal(const XMLReference& element, const WideString& name, const WideString& defaultValue);
    // The element's text content, nested elements included, without line
    // breaks, tabs and a few control characters.
    static PMString GetStringFromElement(const XMLReference& element);

    // ---- Geometry and scripts (TGenericGeometry.cpp)

    // Each transforms the one item about the reference point (pasteboard
    // coordinates). Rotate and Skew negate the angle first: the item's
    // matrix rotation (skew) changes by minus the angle given.
    static void Rotate(const UIDRef& item, const PMPoint& reference, PMReal degrees);
    static void Rotate(const UIDRef& item, const PMPoint& reference, PMReal degrees,
                       const Transform::CoordinateSpace& space);
    // Plain factors (1 keeps the size).
    static void Scale(const UIDRef& item, const PMPoint& reference, PMReal xFactor, PMReal yFactor);
    static void Skew(const UIDRef& item, const PMPoint& reference, PMReal degrees);
    // The item's untransformed width and height, in points.
    static void Resize(const UIDRef& item, const PMPoint& reference, PMReal width, PMReal height);
    // Runs the script through the host's script runner; false with
    // "No script to execute" or "Script failed to run." in *errorText.
    static bool RunScript(const IDFile& script, PMString* errorText);
    // The layers "Default" and "Notes", visible and unlocked, where the
    // document lacks them (defined with the layer operations, TLayerHelper.cpp).
    static void CreateDefaultLayers(const UIDRef& document);

    // ---- Widgets and panels (TGenericWidgets.cpp)

    // Each finds the widget in the panel's widget tree, at any depth; with
    // the panel's WidgetID it first finds the panel through the panel
    // manager. A non-zero flag enables (hides) the widget, zero disables
    // (shows) it. A panel or widget that is not found is ignored.
    static void EnableControl(WidgetID widget, int16 enable, InterfacePtr<IPanelControlData> panel);
    static void EnableControl(WidgetID widget, int16 enable, WidgetID panel);
    static void HideControl(WidgetID widget, int16 hide, WidgetID panel);
    // Hides (non-zero) or shows (zero) the panel's own view.
    static void HidePanel(WidgetID panel, int16 hide);

    // ---- Colour values (TGenericColor.cpp)

    // The swatch's colour as a ColorValue text: "c=..;m=..;y=..;k=..;" or
    // "#RRGGBB"; "" for any other colour space or no colour.
    static PMString ConvertColor(const UIDRef& document, const UIDRef& swatch);

    // ---- Identifiers (TGeneric.cpp)

    // A new random UUID in its 36-character text form, without braces.
    static PMString CreateGuid();

    // ---- Files a project names (TGeneric.cpp)

    // Whether a file that a project names (an image's source) is taken as
    // written: it exists and, links resolved, lies inside the project
    // folder or the application cache folder. The one rule of both the
    // pages builder, which places such a file as it is named, and the
    // downloads of the files an XML names, which fetch none of them.
    static bool16 IsTakenAsWritten(const IDFile& file, const PMString& projectFolder);
};
