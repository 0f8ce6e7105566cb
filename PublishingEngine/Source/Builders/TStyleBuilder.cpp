/*
 * Builds or updates a document's character, paragraph, cell and table styles from Style elements.
 * DoStyles finds the Styles elements, DoStylesElement goes through their containers, and
 * DoStyleOfKind looks each Stylename up within its kind. A name that exists goes through an Adjust
 * method to EditStyle, and a new one through a BuildNew method to CreateStyle. The name indexes in
 * the builder are filled before the containers are walked and cleared afterwards; a call from
 * outside that span searches the document instead.
 */
#include "TStyleBuilder.h"
#include <boost/shared_ptr.hpp>
#include "Styles.h"
#include "TBuilderXML.h"
#include "TextAttributes.h"

namespace {

// What differs between the four kinds of style.
struct KindOfStyle {
    // Also the subscript into the builder's styleIndex, which has four entries, so its value must
    // stay within 0 to 3.
    StyleKind kind;
    void (*readSettings)(const XMLReference& styleElement, AttributeBossList* list);
};

// Character and paragraph styles share one settings reader, so only the kind passed to the host
// separates them.
const KindOfStyle kCharacterKind = {kCharacterStyleKind, &TStyleBuilder::GetAttributes};
const KindOfStyle kParagraphKind = {kParagraphStyleKind, &TStyleBuilder::GetAttributes};
const KindOfStyle kTableKind = {kTableStyleKind, &TStyleBuilder::GetTableAttributes};
const KindOfStyle kCellKind = {kCellStyleKind, &TStyleBuilder::GetCellAttributes};

// Any nonzero value selects paragraph styles, not just 1.
const KindOfStyle& TextKind(int16 isParagraph) { return isParagraph != 0 ? kParagraphKind : kCharacterKind; }

// The Stylename of a Style element; false when it has none.
bool GetStyleName(const XMLReference& styleElement, PMString* name) {
    // On false, *name is left as it was, so callers must test the result before using it.
    if (!TBuilderXML::HasAttribute(styleElement, "Stylename")) return false;
    *name = PMString(TBuilderXML::GetAttribute(styleElement, "Stylename"));
    return true;
}

// Makes the style without looking for one of the same name; DoStyleOfKind does that search first.
// A Style without a Stylename creates nothing, and the caller gets no result to tell it so.
void CreateStyle(const UIDRef& document, const XMLReference& styleElement, const KindOfStyle& kind) {
    if (!HostDocuments::IsDocument(document)) return;
    PMString name;
    if (!GetStyleName(styleElement, &name)) return;
    StyleInfo info;
    info.name = name;
    info.basedOn = HostTextStyles::GetRootStyle(document, kind.kind);
    info.nextStyle = kInvalidUID;
    info.kind = kind.kind;
    info.creationSetting = 0;
    boost::shared_ptr<AttributeBossList> settings(new AttributeBossList());
    // The list starts empty, so it holds only what the reader puts in; everything else is left to
    // the root style set in basedOn.
    kind.readSettings(styleElement, settings.get());
    HostTextStyles::CreateStyle(document, kind.kind, info, *settings);
}

// The style keeps its description and every setting that the element
// does not name.
void EditStyle(const UIDRef& document, UID style, const XMLReference& styleElement, const KindOfStyle& kind) {
    if (!HostDocuments::IsDocument(document)) return;
    const UIDRef styleRef(document.GetDataBase(), style);
    StyleInfo info;
    // The description is read here and handed back unchanged to the host's EditStyle, which is how
    // the name, parent and next style survive the edit.
    if (!HostTextStyles::GetStyleInfo(styleRef, &info)) return;
    boost::shared_ptr<AttributeBossList> settings(new AttributeBossList());
    const AttributeBossList current = HostTextStyles::GetAttributes(styleRef);
    // Current settings go in first and the named ones second, so that the element wins where both
    // have a value. With a current size of 10 and leading of 12, an element naming only size 14
    // gives 14 and 12. Reversing the two calls would undo the edit.
    settings->ApplyAttributes(&current);
    AttributeBossList named;
    kind.readSettings(styleElement, &named);
    settings->ApplyAttributes(&named);
    HostTextStyles::EditStyle(styleRef, info, *settings);
}

}  // namespace

// The walk's access to the builder's style index.
struct TStyleBuilderWalk {
    // Returns a reference, so that Build, Add and Clear act on the builder's own index.
    static TNameIndex& Index(TStyleBuilder& builder, StyleKind kind) { return builder.styleIndex[kind]; }

    // Reads the names of all four kinds once, so that DoStyleOfKind need not search the document
    // for every Style. Both callbacks take the same position i, which keeps each name paired with
    // its own UID.
    static void BuildIndexes(TStyleBuilder& builder, const UIDRef& document) {
        if (!HostDocuments::IsDocument(document)) return;
        for (StyleKind kind : {kCharacterStyleKind, kParagraphStyleKind, kTableStyleKind, kCellStyleKind}) {
            Index(builder, kind)
                .Build(
                    HostTextStyles::CountStyles(document, kind),
                    [&](int32 i) {
                        return HostTextStyles::GetName(
                            UIDRef(document.GetDataBase(), HostTextStyles::GetNthStyle(document, kind, i)));
                    },
                    [&](int32 i) { return HostTextStyles::GetNthStyle(document, kind, i); });
        }
    }

    static void ClearIndexes(TStyleBuilder& builder) {
        for (TNameIndex& index : builder.styleIndex) index.Clear();
    }

    // One style of a kind: a Style element at or below the element.
    static void DoStyleOfKind(TStyleBuilder& builder, const UIDRef& document, const XMLReference& element,
                              const KindOfStyle& kind) {
        InterfacePtr<IIDXMLElement> xml(element.Instantiate());
        if (!xml) return;
        // Elements with other tags are searched to any depth, but the search stops at a Style:
        // Styles nested inside one are not visited.
        if (!TBuilderXML::TagIs(element, "Style")) {
            const int32 count = xml->GetChildCount();
            for (int32 i = 0; i < count; ++i) DoStyleOfKind(builder, document, xml->GetNthChild(i), kind);
            return;
        }
        if (!HostDocuments::IsDocument(document)) return;
        PMString name;
        if (!GetStyleName(element, &name)) return;
        TNameIndex& index = Index(builder, kind.kind);
        // The index serves calls made under DoStylesElement; direct calls to DoStyle, DoCellStyle
        // or DoTableStyle find it unbuilt and ask the document.
        const UID existing = index.IsBuilt() ? index.Find(name) : HostTextStyles::FindStyle(document, kind.kind, name);
        if (existing != kInvalidUID) {
            switch (kind.kind) {
                case kTableStyleKind:
                    builder.AdjustTableStyle(document, existing, element);
                    break;
                case kCellStyleKind:
                    builder.AdjustCellStyle(document, existing, element);
                    break;
                default:
                    // The 0 stands for paragraph styles too, because AdjustStyle takes the kind
                    // from the style itself.
                    builder.AdjustStyle(document, existing, element, 0);
                    break;
            }
            return;
        }
        // Taken before the build because it is also the position an appended style will get: with
        // 12 styles at positions 0 to 11, the new one is at 12.
        const int32 before = HostTextStyles::CountStyles(document, kind.kind);
        switch (kind.kind) {
            case kTableStyleKind:
                builder.BuildNewTableStyle(document, element);
                break;
            case kCellStyleKind:
                builder.BuildNewCellStyle(document, element);
                break;
            default:
                builder.BuildNewStyle(document, element, kind.kind == kParagraphStyleKind ? 1 : 0);
                break;
        }
        // An unchanged count means that no style was made, so there is nothing to index.
        if (!index.IsBuilt() || HostTextStyles::CountStyles(document, kind.kind) == before) return;
        // A new style joins the end of its kind's list; otherwise it is looked up.
        UID created = HostTextStyles::GetNthStyle(document, kind.kind, before);
        // Comparing the name guards against a host list that did not append the style, which would
        // otherwise pair this name with another style's UID.
        if (HostTextStyles::GetName(UIDRef(document.GetDataBase(), created)) != name)
            created = HostTextStyles::FindStyle(document, kind.kind, name);
        // Keeps the index in step with the document, so a later Style of the same name and kind in
        // this Styles element adjusts this style instead of creating a second one.
        index.Add(name, created);
    }
};

// Each Styles element found gets its own round of building and clearing the indexes, so a later
// one sees the styles that an earlier one made.
void TStyleBuilder::DoStyles(const UIDRef& document, const XMLReference& element) {
    TBuilderXML::ForEachTagged(element, "Styles",
                               [&](const XMLReference& styles) { DoStylesElement(document, styles); });
}

void TStyleBuilder::DoStylesElement(const UIDRef& document, const XMLReference& stylesElement) {
    InterfacePtr<IIDXMLElement> xml(stylesElement.Instantiate());
    if (!xml) return;
    const int32 count = xml->GetChildCount();
    TStyleBuilderWalk::BuildIndexes(*this, document);
    // Character styles first, so that paragraph styles find those they name.
    static const char* const kContainers[] = {"CharacterStyles", "ParagraphStyles", "CellStyles", "TableStyles"};
    // Each pass visits all children but handles one container tag, so the order of kinds does not
    // depend on the XML. If ParagraphStyles is child 0 and CharacterStyles child 1, pass 0 handles
    // child 1 and pass 1 then handles child 0. Repeated containers of one tag are all handled, in
    // document order.
    for (int32 pass = 0; pass < 4; ++pass) {
        for (int32 i = 0; i < count; ++i) {
            const XMLReference container = xml->GetNthChild(i);
            if (!TBuilderXML::TagIs(container, kContainers[pass])) continue;
            const int32 styles = TBuilderXML::GetChildCount(container);
            for (int32 j = 0; j < styles; ++j) {
                const XMLReference child = TBuilderXML::GetChild(container, j);
                // The case numbers are positions in kContainers, so the array and this switch must
                // be changed together.
                switch (pass) {
                    case 0:
                        DoStyle(document, child, 0);
                        break;
                    case 1:
                        DoStyle(document, child, 1);
                        break;
                    case 2:
                        DoCellStyle(document, child);
                        break;
                    default:
                        DoTableStyle(document, child);
                        break;
                }
            }
        }
    }
    // The indexes describe the document only during this walk; left in place, they would miss
    // styles changed afterwards by other means.
    TStyleBuilderWalk::ClearIndexes(*this);
}

void TStyleBuilder::DoStyle(const UIDRef& document, const XMLReference& element, int16 isParagraph) {
    TStyleBuilderWalk::DoStyleOfKind(*this, document, element, TextKind(isParagraph));
}

void TStyleBuilder::DoCellStyle(const UIDRef& document, const XMLReference& element) {
    TStyleBuilderWalk::DoStyleOfKind(*this, document, element, kCellKind);
}

void TStyleBuilder::DoTableStyle(const UIDRef& document, const XMLReference& element) {
    TStyleBuilderWalk::DoStyleOfKind(*this, document, element, kTableKind);
}

void TStyleBuilder::BuildNewStyle(const UIDRef& document, const XMLReference& styleElement, int16 isParagraph) {
    CreateStyle(document, styleElement, TextKind(isParagraph));
}

void TStyleBuilder::BuildNewTableStyle(const UIDRef& document, const XMLReference& styleElement) {
    CreateStyle(document, styleElement, kTableKind);
}

void TStyleBuilder::BuildNewCellStyle(const UIDRef& document, const XMLReference& styleElement) {
    CreateStyle(document, styleElement, kCellKind);
}

void TStyleBuilder::AdjustStyle(const UIDRef& document, UID style, const XMLReference& styleElement,
                                int16 /*isParagraph*/) {
    // The kind is the style's own.
    const int32 kind = HostTextStyles::GetKind(UIDRef(document.GetDataBase(), style));
    // A style of another kind is left untouched, since the text settings reader does not fit it.
    if (kind != kCharacterStyleKind && kind != kParagraphStyleKind) return;
    EditStyle(document, style, styleElement, TextKind(kind == kParagraphStyleKind ? 1 : 0));
}

// Unlike AdjustStyle, this does not check the style's kind, so the caller must pass the UID of a
// table style.
void TStyleBuilder::AdjustTableStyle(const UIDRef& document, UID style, const XMLReference& styleElement) {
    EditStyle(document, style, styleElement, kTableKind);
}

void TStyleBuilder::AdjustCellStyle(const UIDRef& document, UID style, const XMLReference& styleElement) {
    EditStyle(document, style, styleElement, kCellKind);
}
