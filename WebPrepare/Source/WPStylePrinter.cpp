// The walk over the four kinds of style and the merging of each style's
// attributes along its based-on chain.
#include "WPStylePrinter.h"
#include "Styles.h"
#include "TextAttributes.h"
#include "WPGeneralFunctions.h"

// What differs between the four groups of the Styles element.
struct WPStyleGroup {
    StyleKind kind;
    const char* element;
    // Pointers to methods of WPStylePrinter, so that one loop in PrintGroup serves all four
    // groups. The table and cell groups share the report method and differ in the print method.
    void (WPStylePrinter::*report)(UID, AttributeBossList*);
    PMString (WPStylePrinter::*print)(PMString, AttributeBossList*);
};

// A friend of the printer, which is how it reaches the private GetDocument.
struct WPStyleWalk {
    static PMString PrintGroup(WPStylePrinter& printer, const WPStyleGroup& group) {
        PMString out("<");
        out.Append(group.element).Append(">");
        const UIDRef document = printer.GetDocument();
        // Without a document the loop is left out but both tags are still written, so the group
        // comes out as an empty element.
        if (HostDocuments::IsDocument(document)) {
            const int32 count = HostTextStyles::CountStyles(document, group.kind);
            for (int32 i = 0; i < count; ++i) {
                const UID style = HostTextStyles::GetNthStyle(document, group.kind, i);
                // The root style gets no element of its own. ReportAttributes still merges its
                // attributes into a style whose based-on chain reaches it.
                if (style == HostTextStyles::GetRootStyle(document, group.kind)) continue;
                StyleInfo info;
                if (!HostTextStyles::GetStyleInfo(UIDRef(document.GetDataBase(), style), &info)) continue;
                // A new list for each style: the report method adds to what the list already
                // holds, so a shared one would carry attributes from one style into the next.
                AttributeBossList list;
                (printer.*group.report)(style, &list);
                // The name is escaped here because the print methods put it between the quotes of
                // Stylename as it stands.
                out.Append((printer.*group.print)(WPGeneralFunctions::ReplaceSpecialChars(info.name), &list));
            }
        }
        out.Append("</").Append(group.element).Append(">");
        return out;
    }
};

namespace {

const WPStyleGroup kParagraphGroup = {kParagraphStyleKind, "ParagraphStyles", &WPStylePrinter::ReportTextAttributes,
                                      &WPStylePrinter::PrintTextAttributes};
const WPStyleGroup kCharacterGroup = {kCharacterStyleKind, "CharacterStyles", &WPStylePrinter::ReportTextAttributes,
                                      &WPStylePrinter::PrintTextAttributes};
const WPStyleGroup kTableGroup = {kTableStyleKind, "TableStyles", &WPStylePrinter::ReportTableAttributes,
                                  &WPStylePrinter::PrintTableAttributes};
const WPStyleGroup kCellGroup = {kCellStyleKind, "CellStyles", &WPStylePrinter::ReportTableAttributes,
                                 &WPStylePrinter::PrintCellAttributes};

}  // namespace

UIDRef WPStylePrinter::GetDocument() const { return document != nullptr ? *document : UIDRef::gNull; }

WideString WPStylePrinter::PrintStyles() {
    // From here on ReportAttributes keeps its merged lists. The map must start empty because its
    // keys are bare UIDs, which do not tell one document from another.
    walking = true;
    mergedLists.clear();
    PMString out("<Styles>");
    out.Append(PrintParagraphStyles());
    out.Append(PrintCharacterStyles());
    out.Append(PrintTableStyles());
    out.Append(PrintCellStyles());
    out.Append("</Styles>");
    walking = false;
    mergedLists.clear();
    inChain.clear();
    return WideString(out);
}

PMString WPStylePrinter::PrintParagraphStyles() { return WPStyleWalk::PrintGroup(*this, kParagraphGroup); }

PMString WPStylePrinter::PrintCharacterStyles() { return WPStyleWalk::PrintGroup(*this, kCharacterGroup); }

PMString WPStylePrinter::PrintTableStyles() { return WPStyleWalk::PrintGroup(*this, kTableGroup); }

PMString WPStylePrinter::PrintCellStyles() { return WPStyleWalk::PrintGroup(*this, kCellGroup); }

void WPStylePrinter::ReportTextAttributes(UID style, AttributeBossList* list) { ReportAttributes(style, list); }

void WPStylePrinter::ReportTableAttributes(UID style, AttributeBossList* list) { ReportAttributes(style, list); }

void WPStylePrinter::ReportAttributes(UID style, AttributeBossList* list) {
    const UIDRef document = GetDocument();
    if (list == nullptr || document.GetDataBase() == nullptr) return;
    // A kept list already holds the whole chain, so the climb ends here. Ten styles based on one
    // parent merge that parent once in a walk.
    const auto made = mergedLists.find(style.Get());
    if (made != mergedLists.end()) {
        list->ApplyAttributes(made->second.get());
        return;
    }
    const UIDRef ref(document.GetDataBase(), style);
    StyleInfo info;
    // A style that is no style ends the chain; so does one already in it.
    if (!HostTextStyles::GetStyleInfo(ref, &info) || inChain.count(style.Get()) != 0) return;
    // The style is marked before the recursion so that a loop ends. With A based on B and B based
    // on A, a first report on A marks A, goes to B, comes back to A, finds the mark and returns;
    // B's attributes are then applied first and A's own last.
    inChain.insert(style.Get());
    // Merged apart from the caller's list, which may already hold other attributes; a kept list
    // must hold this chain alone.
    auto merged = std::make_shared<AttributeBossList>();
    // Ancestors must go in before the style's own attributes, or inherited values would be applied
    // over them.
    ReportAttributes(info.basedOn, merged.get());
    const AttributeBossList own = HostTextStyles::GetAttributes(ref);
    merged->ApplyAttributes(&own);
    // The mark belongs to the current chain only. If it stayed, a second report on this style
    // outside a walk would add nothing.
    inChain.erase(style.Get());
    list->ApplyAttributes(merged.get());
    // Outside a walk the document may change between calls: nothing is kept.
    if (walking) mergedLists[style.Get()] = merged;
}
