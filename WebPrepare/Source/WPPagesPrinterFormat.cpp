// WPPagesPrinter: the local overrides of a character as the start tag of
// a Format element.
#include "WPPagesPrinter.h"

#include "Fonts.h"
#include "TStoryTextWords.h"
#include "WPGeneralFunctions.h"
#include "WPStoryText.h"

using namespace TStoryTextWords;

namespace {

// Turns one character's local overrides into the start tag of a Format element. The override list
// is read once into local variables, in whatever order it holds its attributes, and the tag is
// then written from those variables in a fixed order. Each attribute goes through WriteAttribute,
// which leaves the escaping to WPStoryText. The element stays open: the caller has to add the
// content and the end tag.
PMString Number(PMReal value) { return WPGeneralFunctions::RealToText(value); }

PMString Bool(bool value) { return PMString(value ? "True" : "False"); }

}  // namespace

WideString WPPagesPrinter::GetOverrideAttributes(DataWrapper<AttributeBossList> overrides,
                                                 const InDesign::TextRange& range) {
    PMString family, face;
    // The two arrays run parallel to kFormatNumbers, so index k means the same row in all three; a
    // row added to the table gets its slot here by itself.
    PMReal size = 0, numbers[sizeof(kFormatNumbers) / sizeof(kFormatNumbers[0])] = {};
    bool present[sizeof(kFormatNumbers) / sizeof(kFormatNumbers[0])] = {};
    bool underline = false, superScript = false, subScript = false, strike = false, allCaps = false, smallCaps = false;
    const AttributeBossList& list = *overrides;
    for (int32 n = 0; n < list.CountBosses(); ++n) {
        const ClassID cls = list.GetClassN(n);
        const AttrValue* value = list.FindValue(cls);
        if (value == nullptr) continue;
        if (cls == kTextAttrFontStyleBoss) {
            face = value->GetString();
        } else if (cls == kTextAttrPointSizeBoss) {
            size = value->GetReal();
        } else if (cls == kTextAttrCapitalModeBoss) {
            allCaps |= value->GetInt() == IDrawingStyle::kCapAll;
            smallCaps |= value->GetInt() == IDrawingStyle::kCapSmallLowercase;
        } else if (cls == kTextAttrUnderlineBoss) {
            underline |= value->GetInt() == IDrawingStyle::kUnderlineSingle;
        } else if (cls == kTextAttrFontUIDBoss) {
            // The attribute holds a bare UID, which means something only together with the story's
            // database. Without a database or a valid UID the family stays empty and Font is left
            // out.
            const UIDRef ref(range.GetStory().GetDataBase(), value->GetUID());
            if (ref.GetDataBase() && ref.GetUID().IsValid()) family = HostFonts::GetFamilyName(ref);
        } else if (cls == kTextAttrPositionModeBoss) {
            superScript |= value->GetInt() == IDrawingStyle::kPositionSuperscript;
            subScript |= value->GetInt() == IDrawingStyle::kPositionSubscript;
        } else if (cls == kTextAttrStrikethruBoss) {
            strike = value->GetInt() == 1;
        } else {
            // The search does not stop at the first match, so several rows may share one attribute
            // and each gets the value.
            for (size_t k = 0; k < sizeof(kFormatNumbers) / sizeof(kFormatNumbers[0]); ++k) {
                if (kFormatNumbers[k].attribute != cls) continue;
                numbers[k] = value->GetReal();
                present[k] = true;
            }
        }
    }
    // Bold and italic are found by substring in the lowered style name: "Semibold Italic" sets
    // both. Without a style override both are written as False.
    PMString lowerFace(face);
    lowerFace.ToLower();

    WideString result("<Format");
    if (!family.IsEmpty()) result.Append(WriteAttribute(PMString("Font"), family));
    if (size > kSmallestWrittenNumber) result.Append(WriteAttribute(PMString("FontSize"), Number(size)));
    result.Append(WriteAttribute(PMString("Bold"), Bool(lowerFace.Contains(PMString("bold")))));
    result.Append(WriteAttribute(PMString("Italic"), Bool(lowerFace.Contains(PMString("italic")))));
    result.Append(WriteAttribute(PMString("Underline"), Bool(underline)));
    result.Append(WriteAttribute(PMString("SuperScript"), Bool(superScript)));
    result.Append(WriteAttribute(PMString("SubScript"), Bool(subScript)));
    for (size_t k = 0; k < sizeof(kFormatNumbers) / sizeof(kFormatNumbers[0]); ++k) {
        // A row marked "always" is written whenever its override exists, even at zero or below;
        // the other rows need a value above the threshold.
        const bool written = kFormatNumbers[k].always ? present[k] : numbers[k] > kSmallestWrittenNumber;
        if (written) result.Append(WriteAttribute(PMString(kFormatNumbers[k].name), Number(numbers[k])));
    }
    // Unlike Bold to SubScript above, these three are written just when set, so their absence
    // stands for off.
    if (strike) result.Append(WriteAttribute(PMString("Strike"), Bool(true)));
    if (allCaps) result.Append(WriteAttribute(PMString("ACaps"), Bool(true)));
    if (smallCaps) result.Append(WriteAttribute(PMString("SCaps"), Bool(true)));
    result.Append(WideString(">"));
    return result;
}

WideString WPPagesPrinter::WriteAttribute(PMString name, PMString value) {
    WideString text;
    WPStoryText::AppendAttribute(&text, WideString(name), value);
    return text;
}
