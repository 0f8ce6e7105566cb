// The page, master, snippet and soft-text objects in this process with the
// plug-in loaded, against the stand-in server on loopback (the sample
// fixture): logged in as the sample's user, the session keys set as the
// log-in sets them, and a new front document in a layout window.
#pragma once
#include <string>
#include <vector>

#include "ServerTestSupport.h"
#include "UIDRef.h"

class PagesTest : public ServerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new front document of A4 pages (in a layout window).
    UIDRef NewFrontDocument(int32 pages);
    UID PageAt(int32 index) const;
    // Builds the Page elements (millimetres) into the front document, as
    // the page builder builds server XML.
    void BuildPages(const std::string& pagesXml);

    // Every page item of the page as the export writes it: kind, attribute
    // list, image and points, one line per item; labels as "QuorvaneID".
    std::string PageItems(UID page) const;
    // The keys of the alerts since the last ClearAlerts.
    std::vector<std::string> AlertKeys() const;
    void ClearAlerts() const;
    // The operations of the server's request log since its last clear.
    std::vector<std::string> Operations() const;
    // The items below an item in the server's store, with their template.
    std::vector<std::string> ChildTemplates(const std::string& id);

    UIDRef doc;
};

void SetSessionKey(const char* key, const std::string& value);
