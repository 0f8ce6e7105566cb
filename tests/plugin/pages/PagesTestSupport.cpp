/*
 * Brings the process to a known state before each test and turns what the tests compare into plain
 * strings. SetUp logs in, writes the session keys and opens a two-page document; tests then build
 * pages from XML and read back items, alerts and server operations. BuildPages and PageItems ask
 * the host for its front document instead of using doc, so they follow whichever document is in
 * front.
 */
#include "PagesTestSupport.h"

#include <nlohmann/json.hpp>

#include "CAlert.h"
#include "Documents.h"
#include "IMTFacade.h"
#include "ISession.h"
#include "MTObject.h"
#include "RecordedAlerts.h"
#include "Spreads.h"
#include "TPagesBuilder.h"
#include "TQuorvane.h"
#include "WPPagesPrinter.h"
#include "XMLReference.h"

void SetSessionKey(const char* key, const std::string& value) {
    InterfacePtr<IMTFacade> facade(UtilsBoss::QueryUtils<IMTFacade>());
    // A fatal assertion returns from this function only, so SetUp carries on with its next step
    // even when the facade is missing.
    ASSERT_TRUE(facade);
    facade->SetKeyValuePair(PMString(key), PMString(value.c_str()));
}

void PagesTest::SetUp() {
    ServerTest::SetUp();
    ASSERT_TRUE(LogIn());
    SetSessionKey("Username", kDemoUser);
    SetSessionKey("LanguageIndex", "0");
    SetSessionKey("URL", server.BaseURL());
    SetSessionKey("ProjectFolder", cache.Path());
    SetSessionKey("ServerHost", kServerHost);
    SetSessionKey("UseHighRes", "false");
    doc = NewFrontDocument(2);
    // Clearing comes last so that log-in and document set-up leave no alert or request behind;
    // tests that expect an exact alert list or an empty log rely on this.
    ClearAlerts();
    server.ClearLog();
}

void PagesTest::TearDown() {
    HostDocuments::CloseAll();
    ServerTest::TearDown();
}

UIDRef PagesTest::NewFrontDocument(int32 pages) {
    NewDocumentOptions options;
    // Points are millimetres * 72 / 25.4, so 210 mm gives 595.2756.
    options.pageWidth = 595.275590551181;   // 210 mm
    options.pageHeight = 841.889763779528;  // 297 mm
    options.pageCount = pages;
    options.openWindow = kTrue;
    const UIDRef made = HostDocuments::NewDocument(options);
    HostDocuments::SetFrontDocument(made);
    return made;
}

UID PagesTest::PageAt(int32 index) const {
    const UIDRef front = HostDocuments::GetFrontDocument();
    return HostPages::GetNthPage(front, index);
}

void PagesTest::BuildPages(const std::string& pagesXml) {
    const UIDRef front = HostDocuments::GetFrontDocument();
    // The wrapper supplies the single root that XML needs, so callers may pass several Page
    // elements in a row.
    ASSERT_EQ(kSuccess, HostXML::ImportXMLString(front, "<Pages>" + pagesXml + "</Pages>"));
    TPagesBuilder builder(1, 0, PMString(cache.Path().c_str()));
    builder.DoPages(front, HostXML::GetRootElement(front));
}

namespace {
std::string List(const WPAttributeList& list) {
    std::string out;
    // Each attribute brings its own leading space, for example " X=20 Y=60", and keeps its place
    // in the list, so a changed order changes the string.
    for (const WPAttribute& a : list) out += " " + a.name.GetUTF8String() + "=" + a.value.GetUTF8String();
    return out;
}
}  // namespace

std::string PagesTest::PageItems(UID page) const {
    const UIDRef front = HostDocuments::GetFrontDocument();
    const UIDRef pageRef(front.GetDataBase(), page);
    const PMString number = HostPages::GetPageNumberString(pageRef);
    std::string out;
    for (const WPPageEntry& entry : WPPagesPrinter::CollectPages(front)) {
        // The collected entries cover the whole document and are matched by page number string; a
        // page without an entry yields an empty result.
        if (entry.page != number) continue;
        for (const WPPageItemEntry& item : entry.items) {
            out += item.kind.GetUTF8String() + " id=" + MTObject().GetQuorvaneID(item.item).GetUTF8String() +
                   List(item.attributes);
            if (item.hasImage) out += " image:" + List(item.image);
            for (const WPAttributeList& point : item.points) out += " point:" + List(point);
            WideString story;
            WPPagesPrinter(&front, 1).CollectContent(item.item, &story);
            // Items without text get no story part at all.
            if (!story.empty()) out += " story:" + story.GetUTF8String();
            out += "\n";
        }
    }
    return out;
}

std::vector<std::string> PagesTest::AlertKeys() const {
    std::vector<std::string> keys;
    for (const AlertRecord& record : HostAlerts::GetRecords()) keys.push_back(record.message.GetUTF8String());
    return keys;
}

void PagesTest::ClearAlerts() const { HostAlerts::ClearRecords(); }

std::vector<std::string> PagesTest::Operations() const {
    std::vector<std::string> out;
    for (const std::string& line : server.Log())
        out.push_back(nlohmann::json::parse(line, nullptr, false).value("operation", std::string()));
    return out;
}

std::vector<std::string> PagesTest::ChildTemplates(const std::string& id) {
    std::vector<std::string> out;
    server.WithStore([&](ServerStore& s) {
        // An unknown ID gives an empty list, and a child ID with no item in the store is skipped.
        // Only direct children are read, in stored order, so callers sort when order doesn't
        // matter.
        if (const StoreItem* item = s.Find(id))
            for (const std::string& c : item->children)
                if (const StoreItem* child = s.Find(c)) out.push_back(child->templateName);
    });
    return out;
}
