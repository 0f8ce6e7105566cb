// Text, table and cell attributes.
//
// An attribute is an object of an attribute class (a ClassID, the numbers
// the system's builders and export use) that holds one typed value. It is
// made through the object model (ObjectModel::CreateInstance(class, value
// interface ID)), answers IAttrReport (0x232) and the value interfaces of
// its kind (a class that does not serve the interface asked for gives nil).
// Every value interface of one object reads and writes the same value.
//
// AttributeBossList is a list of attributes keyed by class: applying an
// attribute of a class that the list holds replaces it. The list keeps
// copies of the values, so it owns nothing of the objects handed to it;
// QueryBossN / QueryByClassID give a new object holding the value.
//
// Value kinds and the value interfaces that read them:
//   UID          0x1B01 (text), 0xB61C (table and cell)
//   boolean      0x1B02, 0xB648
//   int32        0x1B04, 0xB602, and the enumerations below
//   int16        0x1B07
//   real         0x1B06, 0xB614
//   string       0x1B08; the font-style name 0x1B0D
//   tab stops    0x1B05
//   stroke type  0x1B6E, 0xB626 (a stroke style's class and UID)
//   class        0x1A400 (numbering format)
//   enumerations: 0x1B09 alignment, 0x1B0B hyphenation mode, 0x1B0C
//   capitalisation, 0x1B0E start of paragraph, 0x1B0F position, 0x1B10
//   underline, 0x1B13 rule width, 0x1B18 (32-bit view of a flag),
//   0x1A401 list type, 0x1A403 bullet character, 0x1A404 list alignment.
// Reading through an interface of another integer kind converts (a flag
// reads 0 or 1, an integer read as a flag is true when not 0).
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "IPMUnknown.h"
#include "PMString.h"
#include "TextIDs.h"
#include "UIDRef.h"

// ---------------------------------------------------------------- value types
struct TabStop {
    PMReal position = 0;  // points from the paragraph's left edge
    int32 alignment = 0;  // the host's tab alignment code, kept as given
    UTF32TextChar alignToChar = 0;
    PMString leader;  // up to 8 characters
    int16 GetLeaderCount() const { return static_cast<int16>(leader.CharCount()); }
    bool operator==(const TabStop& o) const {
        return position == o.position && alignment == o.alignment && alignToChar == o.alignToChar && leader == o.leader;
    }
};

// Tab stops in ascending position; inserting a stop at the position of an
// existing one replaces it. A leader longer than 8 characters is cut.
class TabStopTable {
public:
    void Insert(const TabStop& stop);
    int32 size() const { return static_cast<int32>(fStops.size()); }
    bool empty() const { return fStops.empty(); }
    const TabStop& operator[](int32 i) const { return fStops[static_cast<size_t>(i)]; }
    std::vector<TabStop>::const_iterator begin() const { return fStops.begin(); }
    std::vector<TabStop>::const_iterator end() const { return fStops.end(); }
    void clear() { fStops.clear(); }
    bool operator==(const TabStopTable& o) const { return fStops == o.fStops; }
    bool operator!=(const TabStopTable& o) const { return !(*this == o); }

private:
    std::vector<TabStop> fStops;
};

// A stroke style as stroke-type attributes hold it: the class of the
// stroke style's object and its UID in the document.
struct StrokeTypeID {
    ClassID cls;
    UID uid;
    bool operator==(const StrokeTypeID& o) const { return cls == o.cls && uid == o.uid; }
};

struct IDrawingStyle {
    enum UnderlineMode { kUnderlineNone = 0, kUnderlineSingle = 1 };
    enum PositionMode {
        kPositionNormal = 0,
        kPositionSuperscript = 1,
        kPositionSubscript = 2,
        kPositionSuperior = 3,
        kPositionInferior = 4,
        kPositionNumerator = 5,
        kPositionDenominator = 6
    };
    enum CapitalizeMode { kCapNormal = 0, kCapSmallLowercase = 1, kCapAll = 2, kCapSmallAll = 3 };
};

// One attribute value.
class AttrValue {
public:
    enum Kind { kNone = 0, kBool, kInt16, kInt32, kReal, kUID, kString, kTabs, kStrokeType, kClass };

    AttrValue() = default;
    static AttrValue Bool(bool16 v);
    static AttrValue Int16(int16 v);
    static AttrValue Int32(int32 v);
    static AttrValue Real(PMReal v);
    static AttrValue MakeUID(UID v);
    static AttrValue String(const PMString& v);
    static AttrValue Tabs(const TabStopTable& v);
    static AttrValue Stroke(const StrokeTypeID& v);
    static AttrValue Class(ClassID v);
    // The zero value of a kind (false, 0, kInvalidUID, "", no stops).
    static AttrValue Zero(Kind kind);

    Kind GetKind() const { return fKind; }
    bool16 GetBool() const;
    int32 GetInt() const;    // bool, int16, int32, class; a real truncated
    PMReal GetReal() const;  // any number
    UID GetUID() const { return fKind == kUID ? fUID : kInvalidUID; }
    PMString GetString() const { return fKind == kString ? fString : PMString(); }
    const TabStopTable& GetTabs() const { return fTabs; }
    StrokeTypeID GetStrokeType() const { return fKind == kStrokeType ? fStroke : StrokeTypeID(); }
    ClassID GetClass() const { return fKind == kClass ? ClassID(static_cast<uint32>(fInt)) : kInvalidClass; }

    // Keeps the kind and sets the value from another value (converting
    // between number kinds; other kinds are taken as given).
    void Assign(const AttrValue& v);

    bool operator==(const AttrValue& o) const;
    bool operator!=(const AttrValue& o) const { return !(*this == o); }

private:
    Kind fKind = kNone;
    int32 fInt = 0;
    PMReal fReal = 0;
    UID fUID;
    PMString fString;
    TabStopTable fTabs;
    StrokeTypeID fStroke;
};

// ---------------------------------------------------------------- interfaces
class IAttrReport : public IPMUnknown {
public:
    enum { kDefaultIID = 0x232 };
    virtual ClassID GetAttributeClass() const = 0;
    virtual AttrValue GetValue() const = 0;
    virtual void SetValue(const AttrValue& value) = 0;  // converted to the class's kind
};

template <uint32 kIID, class T>
class IAttrValue : public IPMUnknown {
public:
    enum { kDefaultIID = kIID };
    virtual T Get() const = 0;
    virtual void Set(const T& value) = 0;
};

typedef IAttrValue<0x1B01, UID> ITextAttrUID;
typedef IAttrValue<0x1B02, bool16> ITextAttrBoolean;
typedef IAttrValue<0x1B04, int32> ITextAttrInt32;
typedef IAttrValue<0x1B05, TabStopTable> ITextAttrTabs;
typedef IAttrValue<0x1B06, PMReal> ITextAttrRealNumber;
typedef IAttrValue<0x1B07, int16> ITextAttrInt16;
typedef IAttrValue<0x1B08, PMString> ITextAttrString;
typedef IAttrValue<0x1B09, int32> ITextAttrAlign;
typedef IAttrValue<0x1B0B, int32> ITextAttrHyphenMode;
typedef IAttrValue<0x1B0C, IDrawingStyle::CapitalizeMode> ITextAttrCapitalMode;
typedef IAttrValue<0x1B0E, int32> ITextAttrStartParagraph;
typedef IAttrValue<0x1B0F, IDrawingStyle::PositionMode> ITextAttrPositionMode;
typedef IAttrValue<0x1B10, IDrawingStyle::UnderlineMode> ITextAttrUnderlineMode;
typedef IAttrValue<0x1B13, int32> ITextAttrRuleWidth;
typedef IAttrValue<0x1B18, int32> ITextAttrFlag32;
typedef IAttrValue<0x1B6E, StrokeTypeID> ITextAttrStrokeType;
typedef IAttrValue<0x1A400, ClassID> ITextAttrNumberingFormat;
typedef IAttrValue<0x1A401, int32> ITextAttrListType;
typedef IAttrValue<0x1A403, UTF32TextChar> ITextAttrBulletChar;
typedef IAttrValue<0x1A404, int32> ITextAttrListAlignment;
typedef IAttrValue<0xB614, PMReal> ITableAttrRealNumber;
typedef IAttrValue<0xB61C, UID> ITableAttrUID;
typedef IAttrValue<0xB648, bool16> ITableAttrBoolean;
typedef IAttrValue<0xB602, int32> ITableAttrInt32;
typedef IAttrValue<0xB626, StrokeTypeID> ITableAttrStrokeType;

// The font-style name (0x1B0D). The flag is kept but has no effect.
class ITextAttrFont : public IPMUnknown {
public:
    enum { kDefaultIID = 0x1B0D };
    virtual PMString GetFontName() const = 0;
    virtual void SetFontName(const PMString& name, bool16 flag) = 0;
};

// ---------------------------------------------------------------- lists
class AttributeBossList {
public:
    AttributeBossList() = default;

    // Applies the attribute object (its class and value); nil or an object
    // without IAttrReport is ignored.
    void ApplyAttribute(const IPMUnknown* attribute);
    void ApplyAttribute(ClassID cls, const AttrValue& value);
    // Applies every attribute of the other list, replacing those of the same class.
    void ApplyAttributes(const AttributeBossList* other);
    void RemoveAttribute(ClassID cls);
    void ClearAll() { fValues.reset(); }

    int32 CountBosses() const { return static_cast<int32>(Values().size()); }
    // Attributes in ascending class order.
    ClassID GetClassN(int32 n) const;
    // A new attribute object of the n-th class holding its value, asked for
    // iid (nil when out of range or the class does not serve iid).
    IPMUnknown* QueryBossN(int32 n, PMIID iid) const;
    IPMUnknown* QueryByClassID(ClassID cls, PMIID iid) const;
    bool16 ContainsClass(ClassID cls) const { return Values().count(cls.Get()) > 0; }
    const AttrValue* FindValue(ClassID cls) const;

    bool operator==(const AttributeBossList& o) const { return fValues == o.fValues || Values() == o.Values(); }
    bool operator!=(const AttributeBossList& o) const { return !(*this == o); }

private:
    using Map = std::map<uint32, AttrValue>;
    const Map& Values() const;
    // The list's own values, copied first while other lists share them.
    Map& EditValues();

    // Copies share the values until one of them changes (the styles of
    // every new document start from the same lists).
    std::shared_ptr<Map> fValues;
};

// A shared holder, as the export receives override lists.
template <class T>
class DataWrapper {
public:
    DataWrapper() : fData(std::make_shared<T>()) {}
    explicit DataWrapper(const T& value) : fData(std::make_shared<T>(value)) {}
    T* operator->() const { return fData.get(); }
    T& operator*() const { return *fData; }
    T* get() const { return fData.get(); }

private:
    std::shared_ptr<T> fData;
};

// ---------------------------------------------------------------- attribute classes
// The classes the host itself reads; the full table is in
// HostTextAttributes (every class the builders and export name).
constexpr ClassID kTextAttrColorBoss = ClassID(0x1B01);      // fill colour (swatch UID)
constexpr ClassID kTextAttrFontStyleBoss = ClassID(0x1B02);  // font style name
constexpr ClassID kTextAttrPointSizeBoss = ClassID(0x1B03);
constexpr ClassID kTextAttrHorizontalScaleBoss = ClassID(0x1B06);
constexpr ClassID kTextAttrTrackBoss = ClassID(0x1B0B);
constexpr ClassID kTextAttrBaselineShiftBoss = ClassID(0x1B10);
constexpr ClassID kTextAttrCapitalModeBoss = ClassID(0x1B11);
constexpr ClassID kTextAttrVerticalScaleBoss = ClassID(0x1B15);
constexpr ClassID kTextAttrLeftIndentBoss = ClassID(0x1B16);
constexpr ClassID kTextAttrRightIndentBoss = ClassID(0x1B17);
constexpr ClassID kTextAttrFirstLineIndentBoss = ClassID(0x1B18);
constexpr ClassID kTextAttrLeadBoss = ClassID(0x1B1B);  // leading; 0 or less: auto
constexpr ClassID kTextAttrLanguageBoss = ClassID(0x1B1D);
constexpr ClassID kTextAttrHyphenationModeBoss = ClassID(0x1B1F);
constexpr ClassID kTextAttrTabsBoss = ClassID(0x1B29);
constexpr ClassID kTextAttrUnderlineBoss = ClassID(0x1B2A);
constexpr ClassID kTextAttrFontUIDBoss = ClassID(0x1B2B);  // font family (UID)
constexpr ClassID kTextAttrKerningBoss = ClassID(0x1B2C);  // the host's own choice
constexpr ClassID kTextAttrLetterspaceDesBoss = ClassID(0x1B30);
constexpr ClassID kTextAttrPositionModeBoss = ClassID(0x1B3C);
constexpr ClassID kTextAttrStrikethruBoss = ClassID(0x1B3D);
constexpr ClassID kTextAttrSkewBoss = ClassID(0x1B4B);
constexpr ClassID kTextAttrAlignmentBoss = ClassID(0x1B7E);
// Space before and after a paragraph (points): the host's own classes.
constexpr ClassID kTextAttrSpaceBeforeBoss = ClassID(0x7F0340);
constexpr ClassID kTextAttrSpaceAfterBoss = ClassID(0x7F0341);
constexpr ClassID kTextAttrBalanceLinesBoss = ClassID(0x1B73);
constexpr ClassID kTextAttrListTypeBoss = ClassID(0x1A401);
constexpr ClassID kTextAttrBulletCharBoss = ClassID(0x1A406);
constexpr ClassID kTextAttrNumberingFormatBoss = ClassID(0x1A40B);

namespace HostTextAttributes {
// Whether the class is a declared text, table or cell attribute.
bool16 IsAttributeClass(ClassID cls);
bool16 IsTableAttribute(ClassID cls);       // table and cell attributes
AttrValue::Kind GetValueKind(ClassID cls);  // kNone for an unknown class
// The value a new attribute object of the class holds.
AttrValue GetInitialValue(ClassID cls);
// A short English name ("point size"); "" for an unknown class.
PMString GetAttributeName(ClassID cls);
std::vector<ClassID> GetAttributeClasses();
// A new attribute object holding the value (converted to the class's kind),
// asked for iid; nil for an unknown class or an interface it does not serve.
IPMUnknown* CreateAttribute(ClassID cls, const AttrValue& value, PMIID iid = IID_IATTRREPORT);
}  // namespace HostTextAttributes
