/*
 * Builds a document from its imported XML in a fixed order of steps. Build goes down the structure
 * until it meets a Document element and hands it to BuildDocumentElement, which reads the
 * attributes, sets up the pages and then makes one walk that collects the elements the later steps
 * ask for. Resources come first, so that flows and pages find them in place; layer states follow
 * once the layers and pages exist. The work on single kinds is left to builders made on the spot,
 * and the notes of the page builders gather in this object. The caller's settings, such as useMM
 * and projectFolder, must be set before Build, because the steps read them as they run.
 */
#include "TDocumentBuilder.h"
#include <cmath>
#include "DocumentPreferences.h"
#include "IDataBase.h"
#include "Layers.h"
#include "LocaleSetting.h"
#include "Spreads.h"
#include "TBuilderXML.h"
#include "TColorBuilder.h"
#include "TCommands.h"
#include "TFunctions.h"
#include "TGeneric.h"
#include "TLayerBuilder.h"
#include "TLayerHelper.h"
#include "TPagesBuilder.h"
#include "TStyleBuilder.h"
#include "TextIDs.h"
#include "TextVariables.h"

namespace {

// Used when MarkFontSize is absent or not above 0.
constexpr int32 kDefaultWatermarkSize = 58;
constexpr const char* kDefaultWatermarkColor = "#555555";
// A key and not the text to show: SetWaterMark translates it before use.
constexpr const char* kDefaultWatermarkTextKey = "0x149700kDefaultWatermarkText";

// Letter case does not matter, but "True" is the one word accepted: an empty value, "1" or "yes"
// all count as false.
bool IsTrue(const WideString& value) { return TBuilderXML::IsWord(value, "True"); }

// A page is wide when its width exceeds its height by more than a small
// tolerance; a square page is not wide.
bool IsWide(PMReal width, PMReal height) {
    // Compares angles instead of dividing the sides: a square gives atan2 = pi/4, so exactly 1
    // after the division. A 297 by 210 page gives about 1.22 and is wide, 210 by 297 gives about
    // 0.78 and is not. A height of 0 needs no special case, as atan2 accepts it.
    const PMReal kQuarterPi = std::atan(1.0);
    return std::atan2(std::fabs(width), std::fabs(height)) / kQuarterPi > 1.00000001;
}

// An element's attributes read through one interface of it; an element
// that does not resolve has none.
class AttributeReader {
public:
    explicit AttributeReader(const XMLReference& element) : fXML(element.Instantiate()) {}
    bool IsValid() const { return fXML != nil; }
    bool Has(const WideString& name) const { return fXML && fXML->HasAttribute(name); }
    // "" when absent.
    WideString Get(const WideString& name) const { return fXML ? fXML->GetAttributeValue(name) : WideString(); }

private:
    // Held for the reader's whole life, which is why readers are put in a block of their own where
    // the document is changed afterwards.
    InterfacePtr<IIDXMLElement> fXML;
};

// The last child of the element with the tag, as text; empty when none.
PMString GetLastChildText(const XMLReference& element, const char* tag) {
    PMString text;
    const int32 count = TBuilderXML::GetChildCount(element);
    for (int32 i = 0; i < count; ++i) {
        const XMLReference child = TBuilderXML::GetChild(element, i);
        // The loop goes on after a match, so a later child of the tag replaces an earlier one,
        // even when its text is empty.
        if (TBuilderXML::TagIs(child, tag)) text = TGeneric::GetStringFromElement(child);
    }
    return text;
}

}  // namespace

void TDocumentBuilder::Build(const UIDRef& document, const XMLReference& element, int16 exportSWF) {
    if (TBuilderXML::TagIs(element, "Document")) {
        BuildDocumentElement(document, element, exportSWF);
        return;
    }
    // Reached for an element above or beside the Document element: each child is tried in turn, so
    // every Document that is not inside another one gets built.
    const int32 count = TBuilderXML::GetChildCount(element);
    for (int32 i = 0; i < count; ++i) Build(document, TBuilderXML::GetChild(element, i), exportSWF);
    // Runs after the children, since the layers it looks up by name may have been created by a
    // Document among them.
    ApplyLayerVisibilityAndLock(document, element, exportSWF);
    SetWaterMark(element, document);
}

void TDocumentBuilder::BuildDocumentElement(const UIDRef& document, const XMLReference& documentElement,
                                            int16 exportSWF) {
    static const WideString kPageWidth("PageWidth"), kPageHeight("PageHeight"), kBleed("Bleed"),
        kQuorvaneIDAttribute("QuorvaneID");
    WideString pageWidth, pageHeight, bleed, quorvaneID;
    {
        // The block ends the reader, and with it the hold on the element's interface, before the
        // document is changed; the four values are copies that stay.
        const AttributeReader attributes(documentElement);
        pageWidth = attributes.Get(kPageWidth);
        pageHeight = attributes.Get(kPageHeight);
        bleed = attributes.Get(kBleed);
        quorvaneID = attributes.Get(kQuorvaneIDAttribute);
    }

    static const PMString kQuorvaneID("QuorvaneID");
    // Written whether or not the element has the attribute; without it the label gets empty text.
    TFunctions().SetFrameLabel(document, PMString(quorvaneID), kQuorvaneID);

    PageSetupPrefs setup;
    // Without a current page setup there are no fallback values for the size and bleed, so the
    // build ends here, before any resource or page is made.
    if (!HostDocuments::IsDocument(document) || !HostPreferences::GetPageSetup(document, &setup)) return;

    // An absent or empty size keeps the document's current one, and each side is decided by
    // itself: a Document with just PageWidth keeps its height.
    const PMReal width = pageWidth.empty() ? setup.pageWidth : TGeneric::ConvertMMToPoint(useMM, pageWidth);
    const PMReal height = pageHeight.empty() ? setup.pageHeight : TGeneric::ConvertMMToPoint(useMM, pageHeight);
    // The four sides start from the current setup and may differ; a Bleed value in the XML then
    // sets all of them to the same length.
    PMReal bleeds[4] = {setup.bleed[0], setup.bleed[1], setup.bleed[2], setup.bleed[3]};
    if (!bleed.empty()) {
        const PMReal points = TGeneric::ConvertMMToPoint(TGeneric::ToPMReal(bleed));
        for (PMReal& side : bleeds) side = points;
    }

    SetStartPageNumber(documentElement, document);
    SetShufflePref(documentElement, document);

    // Page setup: the further values of the current setup are passed on.
    PageSetupPrefs wanted = setup;
    wanted.pageWidth = width;
    wanted.pageHeight = height;
    // Derived from the final width and height, so it also fits when one of them came from the
    // current setup.
    wanted.wide = IsWide(width, height) ? kTrue : kFalse;
    for (int32 i = 0; i < 4; ++i) wanted.bleed[i] = bleeds[i];
    HostPreferences::SetPageSetup(document, wanted);

    // Every step below looks for its tags in the Document element's
    // structure: all are found in one walk.
    const TBuilderXML::TTaggedElements tagged(
        documentElement, {"Preferences", "Colors", "Styles", "Layers", "Flows", "Variables", "Layer"});
    // A tag asked of tagged here or below should be in its list above. One that is missing is
    // still found, but each query for it walks the structure again.
    tagged.ForEachTagged("Preferences",
                         [&](const XMLReference& preferences) { SetGeneralSettings(document, preferences); });

    // Each resource kind in turn over the children, each child's own walk.
    const int32 count = tagged.GetChildCount();
    // One kind is finished over all children before the next begins, so a colour under the last
    // child already exists when the styles under the first are built.
    for (int32 i = 0; i < count; ++i) {
        TColorBuilder colors;
        tagged.ForEachTaggedIn(i, "Colors", [&](const XMLReference& found) { colors.DoColorsElement(document, found); });
    }
    // One style builder serves all the children, so anything it keeps carries over from one Styles
    // element to the next; colours and layers get a new builder for each child.
    TStyleBuilder styles;
    for (int32 i = 0; i < count; ++i)
        tagged.ForEachTaggedIn(i, "Styles", [&](const XMLReference& found) { styles.DoStylesElement(document, found); });
    for (int32 i = 0; i < count; ++i) {
        TLayerBuilder layers;
        tagged.ForEachTaggedIn(i, "Layers", [&](const XMLReference& found) { layers.DoLayersElement(document, found); });
    }
    static const PMString kDefaultLayer("Default"), kNotesLayer("Notes");
    TLayerHelper().CreateLayer(document, kDefaultLayer, kTrue, kFalse);
    TLayerHelper().CreateLayer(document, kNotesLayer, kTrue, kFalse);
    // Flows and pages alternate child by child, so what one child builds comes before the flows
    // and pages of the next. Each loop of this kind follows the order of the XML.
    for (int32 i = 0; i < count; ++i) {
        tagged.ForEachTaggedIn(i, "Flows", [&](const XMLReference& found) { DoFlowsElement(document, found); });
        // Takes the child itself and not a tagged element: finding the pages in it is left to the
        // page builder.
        DoPages(document, tagged.GetChild(i));
    }
    for (int32 i = 0; i < count; ++i)
        tagged.ForEachTaggedIn(i, "Variables", [&](const XMLReference& found) { DoVariables(document, found); });

    // Needs the layers to exist, because ApplyLayerState looks them up by name and passes over
    // those it cannot find. A Layer inside a Layers element is in the list too, as the walk stops
    // looking below a found element for that one tag alone.
    tagged.ForEachTagged("Layer", [&](const XMLReference& layer) { ApplyLayerState(document, layer, exportSWF); });
    SetWaterMark(documentElement, document);
}

void TDocumentBuilder::SetStartPageNumber(const XMLReference& documentElement, const UIDRef& document) {
    // the first page of the first Pages element, read through one interface
    // of each element (let go before the page changes the document)
    XMLReference firstPage;
    // Kept beside the reference so that the call after the block depends on a page really having
    // been found.
    bool hasPage = false;
    {
        InterfacePtr<IIDXMLElement> xml(documentElement.Instantiate());
        const int32 count = xml ? xml->GetChildCount() : 0;
        for (int32 i = 0; i < count; ++i) {
            const XMLReference child = xml->GetNthChild(i);
            // Looks at direct children alone. The first Pages ends the search even when it is
            // empty, so a later Pages with children does not give the start number.
            if (!TBuilderXML::TagIs(child, "Pages")) continue;
            InterfacePtr<IIDXMLElement> pages(child.Instantiate());
            hasPage = pages && pages->GetChildCount() > 0;
            if (hasPage) firstPage = pages->GetNthChild(0);
            break;
        }
    }
    if (hasPage) SetTheNumber_page(firstPage, document);
}

void TDocumentBuilder::SetTheNumber_page(const XMLReference& pageElement, const UIDRef& document) {
    static const WideString kNumber("Number"), kContNr("ContNr");
    PMString number;
    bool hasContNr = false;
    WideString contNr;
    {
        const AttributeReader attributes(pageElement);
        number = PMString(attributes.Get(kNumber));
        // Presence is kept apart from the value: without ContNr the section keeps its setting,
        // while an empty ContNr switches continued numbering on, since it is not "False".
        hasContNr = attributes.Has(kContNr);
        if (hasContNr) contNr = attributes.Get(kContNr);
    }
    // A missing number, or one that is 0 or less, leaves everything as it is: ContNr is then not
    // applied either, and no page is added and removed.
    if (number.IsEmpty() || number.GetAsNumber() <= 0 || document.GetDataBase() == nil) return;
    if (!HostDocuments::IsDocument(document)) return;
    if (HostSections::CountSections(document) > 0) {
        // The start number goes to the first section alone; further sections are not touched.
        const UIDRef section(document.GetDataBase(), HostSections::GetNthSection(document, 0));
        if (section.GetUID() == kInvalidUID) return;
        HostSections::SetStartNumber(section, number.GetAsNumber());
        // Only the exact word "False" switches continued numbering off.
        if (hasContNr) HostSections::SetContinueNumbering(section, contNr != WideString("False"));
    }
    // A page added and taken away again at once, so that the pages are
    // numbered anew.
    const UID page = TCommands().CreatePage(document, -1, kInvalidUIDRef);
    TCommands().DeletePage(page, document);
}

void TDocumentBuilder::SetShufflePref(const XMLReference& documentElement, const UIDRef& document) {
    // An absent Shuffle keeps the document's setting, whereas a present one that is not "True",
    // even an empty one, switches shuffling off.
    if (!TBuilderXML::HasAttribute(documentElement, "Shuffle")) return;
    if (!HostDocuments::IsDocument(document)) return;
    HostPreferences::SetAllowPageShuffle(document, IsTrue(TBuilderXML::GetAttribute(documentElement, "Shuffle")));
}

void TDocumentBuilder::SetGeneralSettings(const UIDRef& document, const XMLReference& preferencesElement) {
    // Filled with the current settings first, because SetTextPrefs writes the whole record back
    // and this method replaces just four of its values.
    TextPrefs prefs;
    if (!HostDocuments::IsDocument(document) || !HostPreferences::GetTextPrefs(document, &prefs)) return;
    // All four must be present: with one missing, none is applied. The reads below go by position,
    // so the order of the names must match the fields they are assigned to.
    static const char* const kNames[4] = {"SuperScriptPos", "SuperScriptSize", "SubScriptPos", "SubScriptSize"};
    for (const char* name : kNames)
        if (!TBuilderXML::HasAttribute(preferencesElement, name)) return;
    prefs.superscriptPosition = TGeneric::ToPMReal(TBuilderXML::GetAttribute(preferencesElement, kNames[0]));
    prefs.superscriptSize = TGeneric::ToPMReal(TBuilderXML::GetAttribute(preferencesElement, kNames[1]));
    prefs.subscriptPosition = TGeneric::ToPMReal(TBuilderXML::GetAttribute(preferencesElement, kNames[2]));
    prefs.subscriptSize = TGeneric::ToPMReal(TBuilderXML::GetAttribute(preferencesElement, kNames[3]));
    // Opened after the checks and reads, so an early return leaves no transaction behind.
    DataBaseTransaction transaction(document.GetDataBase());
    HostPreferences::SetTextPrefs(document, prefs);
}

void TDocumentBuilder::DoVariables(const UIDRef& document, const XMLReference& variablesElement) {
    const int32 count = TBuilderXML::GetChildCount(variablesElement);
    for (int32 i = 0; i < count; ++i) {
        const XMLReference update = TBuilderXML::GetChild(variablesElement, i);
        // Declared inside the loop, so that an update lacking one part cannot pick up the Find or
        // Replace of the update before it. Within one update the last of each counts.
        XMLReference find, replace;
        const int32 parts = TBuilderXML::GetChildCount(update);
        for (int32 j = 0; j < parts; ++j) {
            const XMLReference part = TBuilderXML::GetChild(update, j);
            if (TBuilderXML::TagIs(part, "Find"))
                find = part;
            else if (TBuilderXML::TagIs(part, "Replace"))
                replace = part;
        }
        // Both parts must be there as elements. The test is on the references and not on their
        // text, so an empty Replace still leads to an update.
        if (find.IsValid() && replace.IsValid())
            UpdateVariable(document, TGeneric::GetStringFromElement(find), TGeneric::GetStringFromElement(replace));
    }
}

void TDocumentBuilder::UpdateVariable(const UIDRef& document, PMString name, PMString text) {
    if (!HostDocuments::IsDocument(document)) return;
    const UID variable = HostTextVariables::FindVariable(document, name);
    // A variable the document does not have is passed over; none is created.
    if (variable == kInvalidUID) return;
    DataBaseTransaction transaction(document.GetDataBase());
    HostTextVariables::SetText(UIDRef(document.GetDataBase(), variable), text);
}

void TDocumentBuilder::ApplyLayerVisibilityAndLock(const UIDRef& document, const XMLReference& element,
                                                   int16 exportSWF) {
    TBuilderXML::ForEachTagged(element, "Layer",
                               [&](const XMLReference& layer) { ApplyLayerState(document, layer, exportSWF); });
}

void TDocumentBuilder::ApplyLayerState(const UIDRef& document, const XMLReference& layerElement, int16 exportSWF) {
    // The three values are read from child elements, not attributes, and the last child of each
    // tag counts.
    const PMString name = GetLastChildText(layerElement, "Name");
    // A Layer without a Visible child gives empty text and so ends up hidden; without a Locked
    // child it ends up unlocked.
    bool16 visible = IsTrue(WideString(GetLastChildText(layerElement, "Visible")));
    const bool16 locked = IsTrue(WideString(GetLastChildText(layerElement, "Locked")));
    // For these layers the Visible value of the XML is overruled: exportSWF 0 hides the layer and
    // any other value shows it. The lock still follows the XML.
    if (LocaleSetting::IsProductClass(kServerProductFS) && name.Contains(PMString("IA:")))
        visible = exportSWF != 0 ? kTrue : kFalse;
    const UID layer = HostLayers::FindLayer(document, name);
    if (layer == kInvalidUID) return;
    TLayerHelper().SetLayerVisible(document, layer, visible);
    TLayerHelper().SetLayerLocked(document, layer, locked);
}

void TDocumentBuilder::SetWaterMark(const XMLReference& element, const UIDRef& document) {
    static const WideString kWaterMark("WaterMark"), kMarkText("MarkText"), kMarkFontSize("MarkFontSize"),
        kMarkFontColor("MarkFontColor");
    const AttributeReader attributes(element);
    if (!attributes.IsValid()) return;
    WatermarkPrefs prefs;
    // Without the WaterMark attribute the mark is not shown, yet the remaining settings are still
    // filled in and written.
    prefs.shown = attributes.Has(kWaterMark) && IsTrue(attributes.Get(kWaterMark));
    const WideString text = attributes.Get(kMarkText);
    if (text.empty()) {
        static const PMString kTextKey(kDefaultWatermarkTextKey);
        prefs.text = kTextKey;
        // Works in place on the copy in prefs, so the static key stays a key for the next call.
        prefs.text.Translate();
    } else {
        prefs.text = PMString(text);
    }
    prefs.pointSize =
        attributes.Has(kMarkFontSize) ? TGeneric::ToInt32(attributes.Get(kMarkFontSize)) : kDefaultWatermarkSize;
    // Catches a size that was given but cannot be used: "0" or "-5" becomes 58, the same as when
    // the attribute is absent.
    if (prefs.pointSize <= 0) prefs.pointSize = kDefaultWatermarkSize;
    // the default colour is the kept name itself, not a copy of it
    const WideString givenColor = attributes.Get(kMarkFontColor);
    // A reference to one of two strings that both outlive it. The given colour must stay a named
    // variable for this, as a temporary in its place would force a copy.
    const WideString& color = givenColor.empty() ? TBuilderXML::WideName(kDefaultWatermarkColor) : givenColor;

    // Placed before the colour lookup, which works on the document, and before the final write.
    if (!HostDocuments::IsDocument(document)) return;
    // From here on the values are fixed, apart from the colour; the XML has no attribute for them.
    prefs.flag2 = 1;
    prefs.flag3 = 0;
    static const PMString kFontFamily("Arial");
    prefs.fontFamily = kFontFamily;
    prefs.fontStyle = PMString();
    prefs.color = TFunctions().GetColorUID(document, color);
    prefs.opacity = 100;
    prefs.rotation = -15;
    prefs.placement1 = 1;
    prefs.offset1 = 0.0;
    prefs.placement2 = 1;
    prefs.offset2 = 0.0;
    // Hands over the whole record built here. The current watermark is never read, so nothing of
    // it is merged in.
    HostPreferences::SetWatermark(document, prefs);
}

void TDocumentBuilder::DoPages(const UIDRef& document, const XMLReference& element) {
    // A new page builder for each call, given the caller's settings as they stand now.
    TPagesBuilder pages(useMM, useHighRes, projectFolder);
    pages.DoPages(document, element);
    // Appended and not assigned, because this runs once for each child of the Document and the
    // notes of earlier children must stay.
    notes.insert(notes.end(), pages.notes.begin(), pages.notes.end());
}
