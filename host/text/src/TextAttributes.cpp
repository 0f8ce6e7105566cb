// Attribute values, attribute objects and attribute lists; the table of
// every text, table and cell attribute class the host declares.
#include "TextAttributes.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "HostRegistration.h"
#include "ObjectModel.h"

// ---------------------------------------------------------------- values

void TabStopTable::Insert(const TabStop& stop) {
    // Works on a copy because the leader may be cut to eight characters, while the caller's stop
    // is const.
    TabStop s = stop;
    if (s.leader.CharCount() > 8) s.leader = s.leader.Substring(0, 8);
    // The stops stay sorted by position with one stop to a position. With stops at 36 and 72, a
    // new one at 50 goes between them and a new one at 72 replaces the old.
    auto it = std::lower_bound(fStops.begin(), fStops.end(), s,
                               [](const TabStop& a, const TabStop& b) { return a.position < b.position; });
    if (it != fStops.end() && it->position == s.position)
        *it = s;
    else
        fStops.insert(it, s);
}

AttrValue AttrValue::Bool(bool16 v) {
    AttrValue a;
    a.fKind = kBool;
    // Stored as exactly 1 or 0, so two true values compare equal whatever non-zero number they
    // were made from.
    a.fInt = v ? 1 : 0;
    return a;
}
AttrValue AttrValue::Int16(int16 v) {
    AttrValue a;
    a.fKind = kInt16;
    // Booleans, both integer kinds and class IDs share fInt; fKind tells them apart.
    a.fInt = v;
    return a;
}
AttrValue AttrValue::Int32(int32 v) {
    AttrValue a;
    a.fKind = kInt32;
    a.fInt = v;
    return a;
}
AttrValue AttrValue::Real(PMReal v) {
    AttrValue a;
    a.fKind = kReal;
    a.fReal = v;
    return a;
}
AttrValue AttrValue::MakeUID(UID v) {
    AttrValue a;
    a.fKind = kUID;
    a.fUID = v;
    return a;
}
AttrValue AttrValue::String(const PMString& v) {
    AttrValue a;
    a.fKind = kString;
    a.fString = v;
    return a;
}
AttrValue AttrValue::Tabs(const TabStopTable& v) {
    AttrValue a;
    a.fKind = kTabs;
    a.fTabs = v;
    return a;
}
AttrValue AttrValue::Stroke(const StrokeTypeID& v) {
    AttrValue a;
    a.fKind = kStrokeType;
    a.fStroke = v;
    return a;
}
AttrValue AttrValue::Class(ClassID v) {
    AttrValue a;
    a.fKind = kClass;
    // The ID is held in the signed integer member and only changes its type, so a class value can
    // pass through the number paths of Assign.
    a.fInt = static_cast<int32>(v.Get());
    return a;
}
// Sets the kind and leaves the value members at their defaults. GetInitialValue uses it to give an
// attribute class its kind before a value arrives.
AttrValue AttrValue::Zero(Kind kind) {
    AttrValue a;
    a.fKind = kind;
    return a;
}

namespace {
// The kinds that Assign converts among. UIDs, strings, tab stops and stroke types are not numbers
// and pass only between values of the same kind.
bool IsNumberKind(AttrValue::Kind k) {
    return k == AttrValue::kBool || k == AttrValue::kInt16 || k == AttrValue::kInt32 || k == AttrValue::kReal ||
           k == AttrValue::kClass;
}
}  // namespace

// A real is true when it is not zero, so 0.5 gives true although GetInt would make it 0. A kind
// that is no number gives false.
bool16 AttrValue::GetBool() const {
    if (fKind == kReal) return fReal != 0;
    return IsNumberKind(fKind) ? (fInt != 0) : kFalse;
}

int32 AttrValue::GetInt() const {
    if (fKind == kReal) {
        // Casting a real outside the range of int32 is undefined in C++, so infinities, NaN and
        // values too large give 0: 3e9 becomes 0 and is not clamped.
        if (!std::isfinite(fReal) || fReal >= 2147483647.0 || fReal <= -2147483648.0) return 0;
        // The cast cuts towards zero: 2.9 gives 2 and -2.9 gives -2.
        return static_cast<int32>(fReal);
    }
    return IsNumberKind(fKind) ? fInt : 0;
}

// Integers, booleans and class IDs widen to a real; a kind that is no number gives 0.
PMReal AttrValue::GetReal() const {
    if (fKind == kReal) return fReal;
    return IsNumberKind(fKind) ? static_cast<PMReal>(fInt) : 0;
}

// Takes over another value while keeping this one's kind, which is how an attribute holds to the
// kind of its class. A value that cannot be converted is ignored without notice, so the old value
// stays.
void AttrValue::Assign(const AttrValue& v) {
    // A value without a kind has nothing to keep and becomes a full copy, kind included.
    if (fKind == kNone) {
        *this = v;
        return;
    }
    switch (fKind) {
        case kBool:
            // Goes through GetBool and not GetInt, so a real 0.5 counts as true.
            if (IsNumberKind(v.fKind)) fInt = v.GetBool() ? 1 : 0;
            break;
        case kInt16:
            // Narrowed after conversion to int32: a real 12.7 becomes 12, while 70000 does not fit
            // and wraps to 4464.
            if (IsNumberKind(v.fKind)) fInt = static_cast<int16>(v.GetInt());
            break;
        case kInt32:
        case kClass:
            if (IsNumberKind(v.fKind)) fInt = v.GetInt();
            break;
        case kReal:
            // An Int32 of 12 becomes the real 12.0 here, so callers may pass whole numbers for
            // measures.
            if (IsNumberKind(v.fKind)) fReal = v.GetReal();
            break;
        default:
            // UIDs, strings, tab stops and stroke types are taken only from their own kind.
            if (v.fKind == fKind) *this = v;
            break;
    }
}

// Kinds are compared first, so an Int32 of 1 and a Bool of 1 are not equal. Values are best
// compared after Assign has brought them to the same kind.
bool AttrValue::operator==(const AttrValue& o) const {
    if (fKind != o.fKind) return false;
    switch (fKind) {
        case kNone:
            return true;
        case kReal:
            return fReal == o.fReal;
        case kUID:
            return fUID == o.fUID;
        case kString:
            return fString == o.fString;
        case kTabs:
            return fTabs == o.fTabs;
        case kStrokeType:
            return fStroke == o.fStroke;
        default:
            // Reached by the kinds held in fInt: Bool, Int16, Int32 and Class.
            return fInt == o.fInt;
    }
}

// ---------------------------------------------------------------- the class table

namespace {

// A family of value interfaces served together, with the stored kind.
enum Family {
    fUID,
    fBool,
    // A boolean that is also served through a 32-bit flag interface; both views read the one
    // stored boolean.
    fBoolFlag32,
    fInt16,
    fInt32,
    fReal,
    fString,
    fFontStyle,
    fAlign,
    // Like fAlign, but the value is also offered through a list alignment interface.
    fListAlign,
    fCap,
    fPos,
    fUnderline,
    fHyph,
    fStart,
    fRuleWidth,
    fTabs,
    fStroke,
    fListType,
    fBullet,
    fNumFmt,
    // The table and cell families begin here and must stay after the text families, because
    // IsTableAttribute tests for bReal or later.
    bReal,
    bUID,
    bBool,
    bInt,
    bStroke,
};

// One row of the class table. A row is enough to declare the class at registration and to give its
// stored kind, its interfaces and its name in queries.
struct AttrClass {
    // Meant as a key: if a number stood in two rows, the lookup would find only the first.
    uint32 cls;
    Family family;
    // Serves both as the name the class is declared with and as the answer of GetAttributeName.
    const char* name;
};

// Every attribute class that the builders write and the export reads, by
// the numbers they use.
const AttrClass kAttrClasses[] = {
    // character and paragraph attributes
    {0x1B01, fUID, "fill colour"},
    {0x1B02, fFontStyle, "font style"},
    {0x1B03, fReal, "point size"},
    {0x1B06, fReal, "horizontal scale"},
    {0x1B08, fBool, "ligatures"},
    {0x1B0A, fReal, "stroke weight"},
    {0x1B0B, fReal, "tracking"},
    {0x1B10, fReal, "baseline shift"},
    {0x1B11, fCap, "capitalisation"},
    {0x1B12, fUID, "stroke colour"},
    {0x1B14, fInt16, "hyphen ladder"},
    {0x1B15, fReal, "vertical scale"},
    {0x1B16, fReal, "left indent"},
    {0x1B17, fReal, "right indent"},
    {0x1B18, fReal, "first-line indent"},
    {0x1B1A, fReal, "auto leading"},
    {0x1B1B, fReal, "leading"},
    {0x1B1D, fUID, "language"},
    {0x1B1F, fHyph, "hyphenation mode"},
    {0x1B20, fInt16, "hyphenate before last"},
    {0x1B21, fInt16, "hyphenate after first"},
    {0x1B22, fBool, "hyphenate capitalized"},
    {0x1B23, fInt16, "shortest word"},
    {0x1B24, fBool, "no break"},
    {0x1B25, fReal, "hyphenation zone"},
    {0x1B29, fTabs, "tab stops"},
    {0x1B2A, fUnderline, "underline"},
    {0x1B2B, fUID, "font family"},
    {0x1B2C, fReal, "kerning"},
    {0x1B2D, fReal, "word space desired"},
    {0x1B2E, fReal, "word space maximum"},
    {0x1B2F, fReal, "word space minimum"},
    {0x1B30, fReal, "letter space desired"},
    {0x1B31, fReal, "letter space maximum"},
    {0x1B32, fReal, "letter space minimum"},
    {0x1B33, fReal, "glyph scale desired"},
    {0x1B34, fReal, "glyph scale maximum"},
    {0x1B35, fReal, "glyph scale minimum"},
    {0x1B37, fStart, "start paragraph"},
    {0x1B38, fBool, "keep together"},
    {0x1B39, fInt16, "keep with next"},
    {0x1B3A, fInt16, "keep first lines"},
    {0x1B3B, fInt16, "keep last lines"},
    {0x1B3C, fPos, "position"},
    {0x1B3D, fBool, "strikethrough"},
    {0x1B40, fBool, "keep all lines"},
    {0x1B41, fReal, "stroke tint"},
    {0x1B42, fReal, "fill tint"},
    {0x1B43, fBool, "stroke overprint"},
    {0x1B44, fBool, "fill overprint"},
    {0x1B4B, fReal, "skew"},
    {0x1B4C, fUID, "rule above colour"},
    {0x1B4D, fReal, "rule above weight"},
    {0x1B4E, fReal, "rule above tint"},
    {0x1B4F, fReal, "rule above offset"},
    {0x1B50, fReal, "rule above left indent"},
    {0x1B51, fReal, "rule above right indent"},
    {0x1B52, fRuleWidth, "rule above width"},
    {0x1B53, fUID, "rule below colour"},
    {0x1B54, fReal, "rule below weight"},
    {0x1B55, fReal, "rule below tint"},
    {0x1B56, fReal, "rule below offset"},
    {0x1B57, fReal, "rule below left indent"},
    {0x1B58, fReal, "rule below right indent"},
    {0x1B59, fRuleWidth, "rule below width"},
    {0x1B5A, fBool, "rule above overprint"},
    {0x1B5B, fBool, "rule below overprint"},
    {0x1B5C, fBool, "rule above on"},
    {0x1B5D, fBool, "rule below on"},
    {0x1B65, fReal, "last-line indent"},
    {0x1B68, fBool, "hyphenate last word"},
    {0x1B6B, fAlign, "single word justification"},
    {0x1B71, fStroke, "rule above stroke type"},
    {0x1B72, fStroke, "rule below stroke type"},
    {0x1B73, fBoolFlag32, "balance ragged lines"},
    {0x1B77, fUID, "rule above gap colour"},
    {0x1B78, fReal, "rule above gap tint"},
    {0x1B79, fBool, "rule above gap overprint"},
    {0x1B7B, fUID, "rule below gap colour"},
    {0x1B7C, fReal, "rule below gap tint"},
    {0x1B7D, fBool, "rule below gap overprint"},
    {0x1B7E, fAlign, "paragraph alignment"},
    {0x1B83, fInt16, "hyphenation limit"},
    {0x1B85, fBool, "hyphenate across columns"},
    {0x1B86, fBool, "rule above keep in frame"},
    {0x1B8D, fUID, "underline colour"},
    {0x1B8E, fUID, "underline gap colour"},
    {0x1B8F, fBool, "underline gap overprint"},
    {0x1B90, fReal, "underline gap tint"},
    {0x1B91, fReal, "underline offset"},
    {0x1B92, fBool, "underline overprint"},
    {0x1B93, fReal, "underline tint"},
    {0x1B94, fReal, "underline weight"},
    {0x1B95, fStroke, "underline type"},
    {0x1B96, fUID, "strikethrough colour"},
    {0x1B97, fUID, "strikethrough gap colour"},
    {0x1B98, fBool, "strikethrough gap overprint"},
    {0x1B99, fReal, "strikethrough gap tint"},
    {0x1B9A, fReal, "strikethrough offset"},
    {0x1B9B, fBool, "strikethrough overprint"},
    {0x1B9C, fReal, "strikethrough tint"},
    {0x1B9D, fStroke, "strikethrough type"},
    {0x1B9E, fReal, "strikethrough weight"},
    {0x7F0340, fReal, "space before"},
    {0x7F0341, fReal, "space after"},
    // bullets and numbering
    {0x1A401, fListType, "list type"},
    {0x1A406, fBullet, "bullet character"},
    {0x1A407, fInt32, "numbering start at"},
    {0x1A40B, fNumFmt, "numbering format"},
    {0x1A419, fBool, "continue numbering"},
    {0x1A41F, fUID, "bullet character style"},
    {0x1A420, fUID, "number character style"},
    {0x1A421, fListAlign, "bullet alignment"},
    {0x1A422, fListAlign, "number alignment"},
    {0x1A423, fString, "number text"},
    {0x1A424, fString, "text after bullet"},
    // table: outer border (left, top, right, bottom in the builder's order)
    {0xB653, bReal, "border weight left"},
    {0xB659, bReal, "border weight top"},
    {0xB656, bReal, "border weight right"},
    {0xB65C, bReal, "border weight bottom"},
    {0xB654, bUID, "border colour left"},
    {0xB65A, bUID, "border colour top"},
    {0xB657, bUID, "border colour right"},
    {0xB65D, bUID, "border colour bottom"},
    {0xB655, bStroke, "border type left"},
    {0xB65B, bStroke, "border type top"},
    {0xB658, bStroke, "border type right"},
    {0xB65E, bStroke, "border type bottom"},
    {0xB6AC, bReal, "border tint left"},
    {0xB6AE, bReal, "border tint top"},
    {0xB6AD, bReal, "border tint right"},
    {0xB6AF, bReal, "border tint bottom"},
    {0xB6BE, bBool, "border overprint left"},
    {0xB6C0, bBool, "border overprint top"},
    {0xB6BF, bBool, "border overprint right"},
    {0xB6C1, bBool, "border overprint bottom"},
    {0x10429, bUID, "border gap colour left"},
    {0x1042B, bUID, "border gap colour top"},
    {0x1042A, bUID, "border gap colour right"},
    {0x1042C, bUID, "border gap colour bottom"},
    {0x10418, bReal, "border gap tint left"},
    {0x1041A, bReal, "border gap tint top"},
    {0x10419, bReal, "border gap tint right"},
    {0x1041B, bReal, "border gap tint bottom"},
    {0x1043A, bBool, "border gap overprint left"},
    {0x1043C, bBool, "border gap overprint top"},
    {0x1043B, bBool, "border gap overprint right"},
    {0x1043D, bBool, "border gap overprint bottom"},
    {0xB662, bReal, "space before table"},
    {0xB663, bReal, "space after table"},
    // table: row strokes
    {0xB686, bInt, "row first count"},
    {0xB690, bReal, "row first weight"},
    {0xB688, bStroke, "row first type"},
    {0xB684, bUID, "row first colour"},
    {0xB6B4, bReal, "row first tint"},
    {0xB6C6, bBool, "row first overprint"},
    {0x1042D, bUID, "row first gap colour"},
    {0x1041C, bReal, "row first gap tint"},
    {0x1043E, bBool, "row first gap overprint"},
    {0xB687, bInt, "row next count"},
    {0xB691, bReal, "row next weight"},
    {0xB689, bStroke, "row next type"},
    {0xB685, bUID, "row next colour"},
    {0xB6B5, bReal, "row next tint"},
    {0xB6C7, bBool, "row next overprint"},
    {0x1042E, bUID, "row next gap colour"},
    {0x1041D, bReal, "row next gap tint"},
    {0x1043F, bBool, "row next gap overprint"},
    {0xB6E2, bInt, "row strokes skip first"},
    {0xB6E3, bInt, "row strokes skip last"},
    // table: column strokes
    {0xB68C, bInt, "column first count"},
    {0xB692, bReal, "column first weight"},
    {0xB68E, bStroke, "column first type"},
    {0xB68A, bUID, "column first colour"},
    {0xB6B6, bReal, "column first tint"},
    {0xB6C8, bBool, "column first overprint"},
    {0x1042F, bUID, "column first gap colour"},
    {0x1041E, bReal, "column first gap tint"},
    {0x10440, bBool, "column first gap overprint"},
    {0xB68D, bInt, "column next count"},
    {0xB693, bReal, "column next weight"},
    {0xB68F, bStroke, "column next type"},
    {0xB68B, bUID, "column next colour"},
    {0xB6B7, bReal, "column next tint"},
    {0xB6C9, bBool, "column next overprint"},
    {0x10430, bUID, "column next gap colour"},
    {0x1041F, bReal, "column next gap tint"},
    {0x10441, bBool, "column next gap overprint"},
    {0xB6E4, bInt, "column strokes skip first"},
    {0xB6E5, bInt, "column strokes skip last"},
    // table: alternating fills
    {0xB683, bInt, "fill pattern"},
    {0xB67D, bInt, "row fill first count"},
    {0xB67B, bUID, "row fill first colour"},
    {0xB6B0, bReal, "row fill first tint"},
    {0xB6C2, bBool, "row fill first overprint"},
    {0xB67E, bInt, "row fill next count"},
    {0xB67C, bUID, "row fill next colour"},
    {0xB6B1, bReal, "row fill next tint"},
    {0xB6C3, bBool, "row fill next overprint"},
    {0xB695, bInt, "row fill skip first"},
    {0xB696, bInt, "row fill skip last"},
    {0xB681, bInt, "column fill first count"},
    {0xB67F, bUID, "column fill first colour"},
    {0xB6B2, bReal, "column fill first tint"},
    {0xB6C4, bBool, "column fill first overprint"},
    {0xB682, bInt, "column fill next count"},
    {0xB680, bUID, "column fill next colour"},
    {0xB6B3, bReal, "column fill next tint"},
    {0xB6C5, bBool, "column fill next overprint"},
    {0xB697, bInt, "column fill skip first"},
    {0xB698, bInt, "column fill skip last"},
    // table: header and footer repeat; rows
    {0x10408, bInt, "header repeat"},
    {0x10409, bInt, "footer repeat"},
    {0xB69F, bInt, "row height mode"},
    {0xB60C, bReal, "row height"},
    {0xB66E, bReal, "row minimum height"},
    {0xB66F, bReal, "row maximum height"},
    {0xB6A1, bInt, "keep with next row"},
    {0x10407, bInt, "start row"},
    // cell
    {0xB62B, bReal, "cell inset left"},
    {0xB62C, bReal, "cell inset top"},
    {0xB62D, bReal, "cell inset right"},
    {0xB62E, bReal, "cell inset bottom"},
    {0xB677, bInt, "vertical justification"},
    {0xB678, bReal, "vertical justification spacing limit"},
    {0xB676, bInt, "first baseline offset"},
    {0xB6D2, bReal, "first baseline minimum"},
    {0xB6DE, bBool, "clip contents"},
    {0xB675, bReal, "text rotation"},
    {0xB645, bReal, "cell stroke weight left"},
    {0xB647, bReal, "cell stroke weight top"},
    {0xB646, bReal, "cell stroke weight right"},
    {0xB648, bReal, "cell stroke weight bottom"},
    {0xB64D, bStroke, "cell stroke type left"},
    {0xB64F, bStroke, "cell stroke type top"},
    {0xB64E, bStroke, "cell stroke type right"},
    {0xB650, bStroke, "cell stroke type bottom"},
    {0xB649, bUID, "cell stroke colour left"},
    {0xB64A, bUID, "cell stroke colour top"},
    {0xB64B, bUID, "cell stroke colour right"},
    {0xB64C, bUID, "cell stroke colour bottom"},
    {0xB6A8, bReal, "cell stroke tint left"},
    {0xB6AA, bReal, "cell stroke tint top"},
    {0xB6A9, bReal, "cell stroke tint right"},
    {0xB6AB, bReal, "cell stroke tint bottom"},
    {0xB6BA, bBool, "cell stroke overprint left"},
    {0xB6BC, bBool, "cell stroke overprint top"},
    {0xB6BB, bBool, "cell stroke overprint right"},
    {0xB6BD, bBool, "cell stroke overprint bottom"},
    {0x10420, bUID, "cell gap colour left"},
    {0x10422, bUID, "cell gap colour top"},
    {0x10421, bUID, "cell gap colour right"},
    {0x10423, bUID, "cell gap colour bottom"},
    {0x1040F, bReal, "cell gap tint left"},
    {0x10411, bReal, "cell gap tint top"},
    {0x10410, bReal, "cell gap tint right"},
    {0x10412, bReal, "cell gap tint bottom"},
    {0x10431, bBool, "cell gap overprint left"},
    {0x10433, bBool, "cell gap overprint top"},
    {0x10432, bBool, "cell gap overprint right"},
    {0x10434, bBool, "cell gap overprint bottom"},
    {0xB63D, bUID, "cell fill colour"},
    {0xB63E, bReal, "cell fill tint"},
    {0xB639, bBool, "cell fill overprint"},
    {0xB6D3, bBool, "diagonal lines"},
    {0xB6D5, bBool, "diagonal left top"},
    {0xB6D6, bBool, "diagonal right top"},
    {0xB6D7, bBool, "diagonals on top"},
    {0xB6D8, bReal, "diagonal weight"},
    {0xB6D9, bStroke, "diagonal type"},
    {0xB6DA, bUID, "diagonal colour"},
    {0xB6DB, bReal, "diagonal tint"},
    {0xB6DC, bBool, "diagonal overprint"},
    {0x10424, bUID, "diagonal gap colour"},
    {0x10413, bReal, "diagonal gap tint"},
    {0x10435, bBool, "diagonal gap overprint"},
};

// Maps a family to the kind its value is stored as. Several families may share a kind and differ
// only in the interfaces that InterfacesOf gives them.
AttrValue::Kind KindOf(Family f) {
    switch (f) {
        case fUID:
        case bUID:
            return AttrValue::kUID;
        case fBool:
        // Stored as a boolean although one of its interfaces speaks int32, so setting the flag to
        // 5 reads back as 1.
        case fBoolFlag32:
        case bBool:
            return AttrValue::kBool;
        case fInt16:
            return AttrValue::kInt16;
        case fReal:
        case bReal:
            return AttrValue::kReal;
        case fString:
        // A font style is kept as its name.
        case fFontStyle:
            return AttrValue::kString;
        case fTabs:
            return AttrValue::kTabs;
        case fStroke:
        case bStroke:
            return AttrValue::kStrokeType;
        case fNumFmt:
            return AttrValue::kClass;
        // Takes the two plain integer families and the ones for modes, alignments, list types and
        // bullet characters. A new family lands here unless it gets a case, so one that stores
        // something else needs its own.
        default:
            return AttrValue::kInt32;
    }
}

// Implementation IDs of the value interfaces.
enum : uint32 {
    // The others count up from this one, so kImplBool is 0x7F0311 and kImplTableStroke is
    // 0x7F0329. A new entry in the middle would renumber those after it.
    kImplUID = 0x7F0310,
    kImplBool,
    kImplInt32,
    kImplTabs,
    kImplReal,
    kImplInt16,
    kImplString,
    kImplAlign,
    kImplHyph,
    kImplCap,
    kImplFont,
    kImplStart,
    kImplPos,
    kImplUnderline,
    kImplRuleWidth,
    kImplFlag32,
    kImplStroke,
    kImplNumFmt,
    kImplListType,
    kImplBullet,
    kImplListAlign,
    kImplTableReal,
    kImplTableUID,
    kImplTableBool,
    kImplTableInt32,
    kImplTableStroke,
};

// Lists the value interfaces an attribute class of this family offers, each with the
// implementation that serves it. The report interface is missing here because registration adds it
// to each class.
std::vector<std::pair<PMIID, ImplementationID>> InterfacesOf(Family f) {
    auto p = [](uint32 iid, uint32 impl) { return std::make_pair(PMIID(iid), ImplementationID(impl)); };
    switch (f) {
        case fUID:
            return {p(0x1B01, kImplUID)};
        case fBool:
            return {p(0x1B02, kImplBool)};
        case fBoolFlag32:
            // Two interfaces over one value: what is set through either is read through both.
            return {p(0x1B02, kImplBool), p(0x1B18, kImplFlag32)};
        case fInt16:
            return {p(0x1B07, kImplInt16)};
        case fInt32:
            return {p(0x1B04, kImplInt32)};
        case fReal:
            return {p(0x1B06, kImplReal)};
        case fString:
            return {p(0x1B08, kImplString)};
        case fFontStyle:
            return {p(0x1B0D, kImplFont)};
        case fAlign:
            return {p(0x1B09, kImplAlign)};
        case fListAlign:
            // The general alignment interface and the list one share the stored integer, so they
            // cannot disagree.
            return {p(0x1B09, kImplAlign), p(0x1A404, kImplListAlign)};
        case fCap:
            return {p(0x1B0C, kImplCap)};
        case fPos:
            return {p(0x1B0F, kImplPos)};
        case fUnderline:
            return {p(0x1B10, kImplUnderline)};
        case fHyph:
            return {p(0x1B0B, kImplHyph)};
        case fStart:
            return {p(0x1B0E, kImplStart)};
        case fRuleWidth:
            return {p(0x1B13, kImplRuleWidth)};
        case fTabs:
            return {p(0x1B05, kImplTabs)};
        case fStroke:
            return {p(0x1B6E, kImplStroke)};
        case fListType:
            return {p(0x1A401, kImplListType)};
        case fBullet:
            return {p(0x1A403, kImplBullet)};
        case fNumFmt:
            return {p(0x1A400, kImplNumFmt)};
        // Table attributes have interface IDs of their own, which is why a real or a UID needs a
        // second family for tables though the stored kind is the same.
        case bReal:
            return {p(0xB614, kImplTableReal)};
        case bUID:
            return {p(0xB61C, kImplTableUID)};
        case bBool:
            return {p(0xB648, kImplTableBool)};
        case bInt:
            return {p(0xB602, kImplTableInt32)};
        case bStroke:
            return {p(0xB626, kImplTableStroke)};
    }
    // Reached only by a value outside the enumeration, as the switch has a case for each family.
    return {};
}

// Built once on first use, so lookups work during registration as well. The pointers go into the
// constant table above, which does not move or end while the program runs.
const std::unordered_map<uint32, const AttrClass*>& ClassIndex() {
    static const std::unordered_map<uint32, const AttrClass*> index = [] {
        std::unordered_map<uint32, const AttrClass*> m;
        // emplace leaves an existing key alone, so the first row of a class wins.
        for (const AttrClass& c : kAttrClasses) m.emplace(c.cls, &c);
        return m;
    }();
    return index;
}

// Nil means that the class is not an attribute class; the queries below turn that into kNone, an
// empty name or nil.
const AttrClass* FindClass(ClassID cls) {
    auto it = ClassIndex().find(cls.Get());
    return it == ClassIndex().end() ? nil : it->second;
}

// ---------------------------------------------------------------- attribute objects

class AttrReport : public CPMUnknown<IAttrReport> {
public:
    // Holds the one value of an attribute object. The typed interfaces on the same boss keep
    // nothing themselves and go through this one, which keeps them in step.
    explicit AttrReport(IPMUnknown* boss) : CPMUnknown<IAttrReport>(boss) {}
    ClassID GetAttributeClass() const override { return ::GetClass(this); }
    AttrValue GetValue() const override {
        // A fresh object must report the initial value of its class, so the value is set up before
        // reading.
        Init();
        return fValue;
    }
    void SetValue(const AttrValue& value) override {
        // Must come before Assign: it gives fValue its kind, and without it the first value would
        // be taken as it is, with whatever kind it has.
        Init();
        fValue.Assign(value);
    }

private:
    void Init() const {
        // Runs once; without the flag a later read would put the initial value back over one that
        // was set.
        if (fInit) return;
        fValue = HostTextAttributes::GetInitialValue(::GetClass(this));
        fInit = true;
    }
    // Mutable because the const GetValue may be the first call and has to fill it.
    mutable AttrValue fValue;
    mutable bool fInit = false;
};

// Reaches the report interface of the object that self belongs to. Without one it gives a value of
// kind kNone, which the number getters read as false or 0.
AttrValue Load(const IPMUnknown* self) {
    InterfacePtr<IAttrReport> r(self, IID_IATTRREPORT);
    return r ? r->GetValue() : AttrValue();
}
void Store(const IPMUnknown* self, const AttrValue& v) {
    InterfacePtr<IAttrReport> r(self, IID_IATTRREPORT);
    // Without a report interface there is nowhere to keep the value, and the call does nothing.
    if (r) r->SetValue(v);
}

// Makes a typed view of the attribute's value. GET is an expression over the loaded value v and
// MAKE one over the argument x, so those two names are part of the macro's contract. Set builds a
// value of the interface's own kind; the report then converts it to the kind of the class.
#define ZX_ATTR_IMPL(Name, Iface, T, GET, MAKE)                      \
    class Name : public CPMUnknown<Iface> {                          \
    public:                                                          \
        explicit Name(IPMUnknown* boss) : CPMUnknown<Iface>(boss) {} \
        T Get() const override {                                     \
            AttrValue v = Load(this);                                \
            return GET;                                              \
        }                                                            \
        void Set(const T& x) override { Store(this, MAKE); }         \
    };

// Views whose type is an enumeration or a character travel as Int32 and are cast on the way out,
// without a check that the number is one of the enumeration's values.
ZX_ATTR_IMPL(AttrUIDImpl, ITextAttrUID, UID, v.GetUID(), AttrValue::MakeUID(x))
ZX_ATTR_IMPL(AttrBoolImpl, ITextAttrBoolean, bool16, v.GetBool(), AttrValue::Bool(x))
ZX_ATTR_IMPL(AttrInt32Impl, ITextAttrInt32, int32, v.GetInt(), AttrValue::Int32(x))
ZX_ATTR_IMPL(AttrTabsImpl, ITextAttrTabs, TabStopTable, v.GetTabs(), AttrValue::Tabs(x))
ZX_ATTR_IMPL(AttrRealImpl, ITextAttrRealNumber, PMReal, v.GetReal(), AttrValue::Real(x))
ZX_ATTR_IMPL(AttrInt16Impl, ITextAttrInt16, int16, static_cast<int16>(v.GetInt()), AttrValue::Int16(x))
ZX_ATTR_IMPL(AttrStringImpl, ITextAttrString, PMString, v.GetString(), AttrValue::String(x))
ZX_ATTR_IMPL(AttrAlignImpl, ITextAttrAlign, int32, v.GetInt(), AttrValue::Int32(x))
ZX_ATTR_IMPL(AttrHyphImpl, ITextAttrHyphenMode, int32, v.GetInt(), AttrValue::Int32(x))
ZX_ATTR_IMPL(AttrCapImpl, ITextAttrCapitalMode, IDrawingStyle::CapitalizeMode,
             static_cast<IDrawingStyle::CapitalizeMode>(v.GetInt()), AttrValue::Int32(x))
ZX_ATTR_IMPL(AttrStartImpl, ITextAttrStartParagraph, int32, v.GetInt(), AttrValue::Int32(x))
ZX_ATTR_IMPL(AttrPosImpl, ITextAttrPositionMode, IDrawingStyle::PositionMode,
             static_cast<IDrawingStyle::PositionMode>(v.GetInt()), AttrValue::Int32(x))
ZX_ATTR_IMPL(AttrUnderlineImpl, ITextAttrUnderlineMode, IDrawingStyle::UnderlineMode,
             static_cast<IDrawingStyle::UnderlineMode>(v.GetInt()), AttrValue::Int32(x))
ZX_ATTR_IMPL(AttrRuleWidthImpl, ITextAttrRuleWidth, int32, v.GetInt(), AttrValue::Int32(x))
ZX_ATTR_IMPL(AttrFlag32Impl, ITextAttrFlag32, int32, v.GetInt(), AttrValue::Int32(x))
ZX_ATTR_IMPL(AttrStrokeImpl, ITextAttrStrokeType, StrokeTypeID, v.GetStrokeType(), AttrValue::Stroke(x))
ZX_ATTR_IMPL(AttrNumFmtImpl, ITextAttrNumberingFormat, ClassID, v.GetClass(), AttrValue::Class(x))
ZX_ATTR_IMPL(AttrListTypeImpl, ITextAttrListType, int32, v.GetInt(), AttrValue::Int32(x))
ZX_ATTR_IMPL(AttrBulletImpl, ITextAttrBulletChar, UTF32TextChar, static_cast<UTF32TextChar>(v.GetInt()),
             AttrValue::Int32(static_cast<int32>(x)))
ZX_ATTR_IMPL(AttrListAlignImpl, ITextAttrListAlignment, int32, v.GetInt(), AttrValue::Int32(x))
ZX_ATTR_IMPL(TableRealImpl, ITableAttrRealNumber, PMReal, v.GetReal(), AttrValue::Real(x))
ZX_ATTR_IMPL(TableUIDImpl, ITableAttrUID, UID, v.GetUID(), AttrValue::MakeUID(x))
ZX_ATTR_IMPL(TableBoolImpl, ITableAttrBoolean, bool16, v.GetBool(), AttrValue::Bool(x))
ZX_ATTR_IMPL(TableInt32Impl, ITableAttrInt32, int32, v.GetInt(), AttrValue::Int32(x))
ZX_ATTR_IMPL(TableStrokeImpl, ITableAttrStrokeType, StrokeTypeID, v.GetStrokeType(), AttrValue::Stroke(x))
#undef ZX_ATTR_IMPL

class AttrFontImpl : public CPMUnknown<ITextAttrFont> {
public:
    // Written by hand because this interface names its calls GetFontName and SetFontName, which
    // the macro does not produce.
    explicit AttrFontImpl(IPMUnknown* boss) : CPMUnknown<ITextAttrFont>(boss) {}
    PMString GetFontName() const override { return Load(this).GetString(); }
    // The second argument is ignored: the name is stored as given.
    void SetFontName(const PMString& name, bool16) override { Store(this, AttrValue::String(name)); }
};

// Registers the implementations and then declares one boss class for each table row. An
// implementation ID that InterfacesOf hands out must also be registered here, so a new family
// needs both.
void RegisterAttributeModel() {
    RegisterHostImpl<AttrReport>(kAttrReportImpl);
    RegisterHostImpl<AttrUIDImpl>(ImplementationID(kImplUID));
    RegisterHostImpl<AttrBoolImpl>(ImplementationID(kImplBool));
    RegisterHostImpl<AttrInt32Impl>(ImplementationID(kImplInt32));
    RegisterHostImpl<AttrTabsImpl>(ImplementationID(kImplTabs));
    RegisterHostImpl<AttrRealImpl>(ImplementationID(kImplReal));
    RegisterHostImpl<AttrInt16Impl>(ImplementationID(kImplInt16));
    RegisterHostImpl<AttrStringImpl>(ImplementationID(kImplString));
    RegisterHostImpl<AttrAlignImpl>(ImplementationID(kImplAlign));
    RegisterHostImpl<AttrHyphImpl>(ImplementationID(kImplHyph));
    RegisterHostImpl<AttrCapImpl>(ImplementationID(kImplCap));
    RegisterHostImpl<AttrFontImpl>(ImplementationID(kImplFont));
    RegisterHostImpl<AttrStartImpl>(ImplementationID(kImplStart));
    RegisterHostImpl<AttrPosImpl>(ImplementationID(kImplPos));
    RegisterHostImpl<AttrUnderlineImpl>(ImplementationID(kImplUnderline));
    RegisterHostImpl<AttrRuleWidthImpl>(ImplementationID(kImplRuleWidth));
    RegisterHostImpl<AttrFlag32Impl>(ImplementationID(kImplFlag32));
    RegisterHostImpl<AttrStrokeImpl>(ImplementationID(kImplStroke));
    RegisterHostImpl<AttrNumFmtImpl>(ImplementationID(kImplNumFmt));
    RegisterHostImpl<AttrListTypeImpl>(ImplementationID(kImplListType));
    RegisterHostImpl<AttrBulletImpl>(ImplementationID(kImplBullet));
    RegisterHostImpl<AttrListAlignImpl>(ImplementationID(kImplListAlign));
    RegisterHostImpl<TableRealImpl>(ImplementationID(kImplTableReal));
    RegisterHostImpl<TableUIDImpl>(ImplementationID(kImplTableUID));
    RegisterHostImpl<TableBoolImpl>(ImplementationID(kImplTableBool));
    RegisterHostImpl<TableInt32Impl>(ImplementationID(kImplTableInt32));
    RegisterHostImpl<TableStrokeImpl>(ImplementationID(kImplTableStroke));

    ObjectModel& om = ObjectModel::Get();
    for (const AttrClass& c : kAttrClasses) {
        // Each class gets the report interface first, because the typed interfaces have no value
        // to work on without it.
        std::vector<std::pair<PMIID, ImplementationID>> ifaces{{IID_IATTRREPORT, kAttrReportImpl}};
        // Adds one interface for most families and two for those served in two forms, such as the
        // list alignments.
        for (const auto& i : InterfacesOf(c.family)) ifaces.push_back(i);
        // The classes have no parent, so an attribute object offers just the interfaces gathered
        // here.
        om.DeclareClass(BossClassDecl{ClassID(c.cls), kInvalidClass, PMString(c.name), kHostPluginID, ifaces});
    }
}

// Passes the registration on when static objects are constructed, in the same way as the other
// host modules do.
HostModuleRegistrar gAttributeRegistrar(&RegisterAttributeModel);

}  // namespace

// ---------------------------------------------------------------- lists

void AttributeBossList::ApplyAttribute(const IPMUnknown* attribute) {
    // A nil object or one without a report interface is passed over, and the list stays as it was.
    if (!attribute) return;
    InterfacePtr<IAttrReport> r(attribute, IID_IATTRREPORT);
    if (!r) return;
    // Only the class and the value are taken, not the object, so changing the object later does
    // not touch the list.
    ApplyAttribute(r->GetAttributeClass(), r->GetValue());
}

void AttributeBossList::ApplyAttribute(ClassID cls, const AttrValue& value) {
    // An invalid class cannot serve as a key, so nothing is stored.
    if (!cls.IsValid()) return;
    // A value of a known class takes the class's kind.
    AttrValue stored = HostTextAttributes::GetInitialValue(cls);
    // Point size given as Int32 12 is stored as the real 12.0. A value that cannot be converted
    // leaves the initial value standing, and a class not in the table takes the value as it is.
    stored.Assign(value);
    // Replaces an earlier value of the same class, so a class occurs once in a list.
    EditValues()[cls.Get()] = stored;
}

// Merges the other list into this one. Where both have a class the other's value wins; classes
// found only here stay.
void AttributeBossList::ApplyAttributes(const AttributeBossList* other) {
    // Leaving early here also avoids making or copying a map when there is nothing to add.
    if (!other || other == this || other->Values().empty()) return;
    if (Values().empty()) {
        // An empty list takes over the other's map by sharing the pointer, so copying a whole list
        // costs no map copy until one side is edited.
        fValues = other->fValues;
        return;
    }
    // Compares the pointers: two lists on the same map have the same values, and going on would
    // split them for nothing.
    if (fValues == other->fValues) return;
    // If this map is shared with a third list, it is copied here first, so that list does not see
    // the merge.
    Map& values = EditValues();
    for (const auto& e : other->Values()) values[e.first] = e.second;
}

void AttributeBossList::RemoveAttribute(ClassID cls) {
    // The check comes first because EditValues may copy a shared map, which would be wasted if the
    // class is not there.
    if (Values().count(cls.Get())) EditValues().erase(cls.Get());
}

const AttributeBossList::Map& AttributeBossList::Values() const {
    // A list without a map reads as empty through this constant, so readers need no nil check and
    // an unused list holds no map.
    static const Map kNone;
    return fValues ? *fValues : kNone;
}

// The only way to a changeable map, which keeps copy-on-write working. If lists A and B share a
// map and A is edited, A gets its own copy and B keeps the old values. Pointers and references
// taken from the list earlier may then refer to the old map.
AttributeBossList::Map& AttributeBossList::EditValues() {
    if (!fValues)
        fValues = std::make_shared<Map>();
    else if (fValues.use_count() > 1)
        fValues = std::make_shared<Map>(*fValues);
    return *fValues;
}

ClassID AttributeBossList::GetClassN(int32 n) const {
    // An index out of range, and so any index into an empty list, gives kInvalidClass, which
    // QueryBossN turns into nil.
    if (n < 0 || n >= CountBosses()) return kInvalidClass;
    auto it = Values().begin();
    // The index follows the map's own order, not the order in which attributes were applied, and
    // may name another class after an edit.
    std::advance(it, n);
    return ClassID(it->first);
}

IPMUnknown* AttributeBossList::QueryBossN(int32 n, PMIID iid) const {
    // Going through the class means an index out of range is caught in one place.
    ClassID cls = GetClassN(n);
    return cls.IsValid() ? QueryByClassID(cls, iid) : nil;
}

// Makes a new attribute object for each call, loaded with the list's value. Changing that object
// does not change the list; it has to be given back through ApplyAttribute. The result may be nil,
// either because the class is not in the list or because it lacks the interface.
IPMUnknown* AttributeBossList::QueryByClassID(ClassID cls, PMIID iid) const {
    const AttrValue* v = FindValue(cls);
    return v ? HostTextAttributes::CreateAttribute(cls, *v, iid) : nil;
}

// Points into the list's map, so the pointer should be used before the list is next changed. Nil
// means the class is not set here, which differs from being set to zero.
const AttrValue* AttributeBossList::FindValue(ClassID cls) const {
    const Map& values = Values();
    auto it = values.find(cls.Get());
    return it == values.end() ? nil : &it->second;
}

// ---------------------------------------------------------------- queries

namespace HostTextAttributes {

bool16 IsAttributeClass(ClassID cls) { return FindClass(cls) != nil; }

bool16 IsTableAttribute(ClassID cls) {
    const AttrClass* c = FindClass(cls);
    // Relies on the order of the Family enumeration, where the table and cell families are last.
    // An unknown class gives false.
    return c && c->family >= bReal;
}

AttrValue::Kind GetValueKind(ClassID cls) {
    const AttrClass* c = FindClass(cls);
    // kNone marks a class that is not in the table, since KindOf gives a real kind for each
    // family.
    return c ? KindOf(c->family) : AttrValue::kNone;
}

// The starting point for both attribute objects and list entries: its kind decides what a later
// Assign converts to.
AttrValue GetInitialValue(ClassID cls) {
    const AttrClass* c = FindClass(cls);
    if (!c) return AttrValue();  // kNone: Assign takes any value as given
    // A rule's width starts at "column" (1).
    if (c->family == fRuleWidth) return AttrValue::Int32(1);
    // Zero, false, empty or no UID, according to the kind; a class that should start elsewhere
    // needs a case above.
    return AttrValue::Zero(KindOf(c->family));
}

PMString GetAttributeName(ClassID cls) {
    const AttrClass* c = FindClass(cls);
    // An unknown class gives an empty string, so callers can tell it from a declared one, as the
    // rows carry names.
    return c ? PMString(c->name) : PMString();
}

std::vector<ClassID> GetAttributeClasses() {
    std::vector<ClassID> out;
    for (const AttrClass& c : kAttrClasses) out.push_back(ClassID(c.cls));
    // The table is grouped by subject, so the classes are sorted to give callers an order that
    // does not depend on how the rows are arranged.
    std::sort(out.begin(), out.end());
    return out;
}

// Creates an attribute object, gives it the value and returns the interface asked for, which the
// caller has to release.
IPMUnknown* CreateAttribute(ClassID cls, const AttrValue& value, PMIID iid) {
    // Only classes from the table are sure to have the report interface that takes the value, so
    // others are turned away before anything is created.
    if (!FindClass(cls)) return nil;
    InterfacePtr<IAttrReport> r(static_cast<IAttrReport*>(ObjectModel::Get().CreateInstance(cls, IID_IATTRREPORT)));
    if (!r) return nil;
    // The value passes through the report, so it is converted to the class's kind in the same way
    // as in a list.
    r->SetValue(value);
    // The query adds a reference for the caller before r lets go of its own, so the object
    // survives the return. If the class does not offer iid the result is nil and r's release gives
    // up the object.
    return r->QueryInterface(iid);
}

}  // namespace HostTextAttributes
