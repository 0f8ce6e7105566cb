// MTMaster: a master document kept on the server as a media item
// ("P_MasterDocument", "File"), which a server document ("P_Document")
// names in its "Reference" field. It opens a master from the server as a
// new document, and sends the front document back as a master: a cleaned
// copy of the file (the two working copies stay in the cache folder
// "Master Documents"), its swatches, layers, styles and text preferences,
// and its page size and bleed; its document save also saves every page of
// the document item through MTPage.
//
// A plain class without state: make one for each call.
#pragma once
#include "HostTypes.h"
#include "IDocument.h"
#include "PMString.h"
#include "UIDRef.h"

class MTMaster {
public:
    // Opens the master of the session's selection: a document item's
    // "Reference", or the master item itself.
    void Load(WidgetID panel, WidgetID tree);
    void LoadMaster(PMString masterID, WidgetID panel, WidgetID tree);
    // Saves the selected document item: its master and specs, and its pages
    // that the front document holds, as the user chooses.
    void Save(WidgetID panel, WidgetID tree);
    // Uploads a cleaned copy of the front document as the master item id
    // (or as a new master under the folder id); the upload's result, ""
    // when nothing was uploaded.
    PMString SaveMasterItem(PMString name, PMString id, bool isNew);
    // Page width, page height and bleed as attribute XML of the item.
    void SaveDocumentItemSpecs(IDocument* document, PMString id);
    // Colors, layers, styles and preferences as attribute XML of the item.
    void SaveMasterDocumentSpecs(UIDRef document, PMString id);
    // The "Preferences" element; "" without text preferences.
    PMString PrintPreferences(const UIDRef& document);
    // Removes the document's XML structure, every page but the first (with
    // removeExtraPages) and every page item. Stops when the host refuses to
    // remove an XML element.
    void CleanDocument(const UIDRef& document, short removeExtraPages);

    // The texts the specs operations send (for the specs operations and
    // their tests).
    PMString GetDocumentSpecsXml(const UIDRef& document);
    PMString GetMasterSpecsXml(const UIDRef& document);
};
