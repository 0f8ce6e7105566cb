// TPagesBuilder: placeholder until the page builder lands - the
// constructor with the special-character table, and the page builder's
// operations that the text-frame and flow operations call.
#include "TPagesBuilder.h"

#include "ScriptLabels.h"
#include "Spreads.h"
#include "TBuilderXML.h"
#include "TFunctions.h"
#include "TGeneric.h"

namespace {

// (code text, character) rows of the special-character table, in order.
struct SpecialCharacterRow {
    const char* code;
    UTF32TextChar character;
};
// Apart from the two entities, a code is the character's number in decimal, as 8211 is 0x2013. The
// exception is 10, which stands for 0x000D and not 0x000A, so the characters cannot be computed
// from the codes.
const SpecialCharacterRow kSpecialCharacterRows[] = {
    {"&lt;", '<'},     {"&gt;", '>'},     {"3", 0x0003},    {"7", 0x0007},    {"8", 0x0008},    {"9", 0x0009},
    {"10", 0x000D},    {"24", 0x0018},    {"25", 0x0019},   {"160", 0x00A0},  {"173", 0x00AD},  {"8193", 0x2001},
    {"8194", 0x2002},  {"8195", 0x2003},  {"8199", 0x2007}, {"8200", 0x2008}, {"8201", 0x2009}, {"8202", 0x200A},
    {"8209", 0x2011},  {"8211", 0x2013},  {"8212", 0x2014},
};

}  // namespace

TPagesBuilder::TPagesBuilder(int16 mm, int16 highRes, PMString folder)
    : projectFolder(folder), useMM(mm), useHighRes(highRes) {
    // Copies the rows in table order, turning each character into a string of its own.
    for (const SpecialCharacterRow& row : kSpecialCharacterRows) {
        PMString character;
        character.AppendW(row.character);
        specialCharacters.push_back(std::make_pair(PMString(row.code), character));
    }
}

TPagesBuilder::~TPagesBuilder() {}

// Without an ID the target's label is left as it is, not cleared.
void TPagesBuilder::SetQuorvaneIDs(const UIDRef& target, const XMLReference& element) {
    const WideString id = TBuilderXML::GetAttribute(element, "QuorvaneID");
    if (id.empty()) return;
    TFunctions().SetFrameLabel(target, PMString(id), PMString("QuorvaneID"));
}

// Groups are kept per spread, so one GroupID used on two spreads makes two groups. The tests come
// before the map access, which would otherwise create empty entries.
void TPagesBuilder::StoreItemsGroups(const UIDRef& item, const XMLReference& element) {
    const PMString group(TBuilderXML::GetAttribute(element, "GroupID"));
    const UID spread = HostSpreads::GetSpreadOf(item);
    if (group.IsEmpty() || !spread.IsValid()) return;
    UIDList& list = itemGroups[spread][group];
    // A list just created by the map has no database yet and must take the item's before a UID is
    // appended.
    if (list.GetDataBase() == nil) list = UIDList(item.GetDataBase());
    if (list.Location(item.GetUID()) < 0) list.Append(item.GetUID());
}

PMRect TPagesBuilder::GetFrameRect(const XMLReference& element) {
    if (!element.IsValid()) return PMRect();
    auto length = [&](const char* name) {
        return TGeneric::ConvertMMToPoint(useMM, TGeneric::GetAttrVal(element, WideString(name), WideString("")));
    };
    const PMReal x = length("X"), y = length("Y"), w = length("Width"), h = length("Height");
    return PMRect(x - w / 2, y - h / 2, x + w / 2, y + h / 2);
}

// Registers a frame with its flow. The name is stored once, but the frame is appended to
// flowFrames and flowOrders on each call, one entry in each, without a test for repeats.
void TPagesBuilder::UpdateLinkedTextFramesVectors(WideString flowName, WideString flowOrder, const UIDRef& frame) {
    const PMString name(flowName);
    bool known = false;
    for (const PMString& n : flowNames) known = known || n == name;
    if (!known) flowNames.push_back(name);
    flowFrames.push_back(std::make_pair(name, frame));
    flowOrders.push_back(std::make_pair(TGeneric::ToInt32(flowOrder), frame));
}
