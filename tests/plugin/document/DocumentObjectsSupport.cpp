/*
 * Runs a host in a temporary folder for each test, and makes, names, labels and finds page items
 * in its document. SetUp has to come first, as it creates the folder and the host;
 * NewLayoutDocument or SaveAndReopenHere then sets doc, which the finders use. Keep fills fItems
 * and Item reads it, while FindByName ignores that map and walks the document, so it also works
 * after a reopen.
 */
#include "DocumentObjectsSupport.h"

#include "CommandJournal.h"
#include "DocumentTestSupport.h"
#include "LayoutContext.h"

void DocumentObjectsTest::SetUp() {
    fDir = std::make_unique<TempDir>();
    fHost = std::make_unique<ScopedHost>(fDir->Path(), 0x100, true);
    ASSERT_TRUE(fHost->Started()) << fHost->Error();
}

void DocumentObjectsTest::TearDown() {
    // The order is the reverse of SetUp: the kept references go before the host that owns their
    // documents, and the host before the folder it runs in.
    fItems.clear();
    fHost.reset();
    fDir.reset();
}

UIDRef DocumentObjectsTest::NewLayoutDocument(int32 pages) {
    doc = HostLayout::NewDocument();
    EXPECT_TRUE(HostDocuments::IsDocument(doc));
    // The count starts at 1 because the new document already has its first page: for 3 pages, two
    // are added. The last spread is looked up again each time, as a new page can bring a new
    // spread.
    for (int32 i = 1; i < pages; ++i) {
        UIDRef lastSpread(doc.GetDataBase(), HostSpreads::GetNthSpread(doc, HostSpreads::CountSpreads(doc) - 1));
        HostPages::CreatePages(lastSpread, -1, 1);
    }
    // Commands spent on building the document are dropped, so CountCommands sees those that
    // follow.
    CmdUtils::ClearJournal();
    return doc;
}

UIDRef DocumentObjectsTest::Keep(const std::string& name, UID uid, const Labels& labels) {
    UIDRef item = Ref(uid);
    EXPECT_TRUE(uid.IsValid()) << name;
    HostPageItems::SetName(item, PMString(name));
    SetLabels(item, labels);
    // Keeping a second item under the same name replaces the first in the map.
    fItems[name] = item;
    return item;
}

UIDRef DocumentObjectsTest::Item(const std::string& name) const {
    auto it = fItems.find(name);
    return it == fItems.end() ? UIDRef::gNull : it->second;
}

namespace {
// Searches depth first, testing a child before its own children. Children that are not page items
// cannot match but are still searched, and a result counts as found when it has a database.
UIDRef FindBelow(const UIDRef& object, const PMString& name) {
    for (int32 i = 0; i < HostPageItems::CountChildren(object); ++i) {
        UIDRef child(object.GetDataBase(), HostPageItems::GetNthChild(object, i));
        if (HostPageItems::IsPageItem(child) && HostPageItems::GetName(child) == name) return child;
        UIDRef below = FindBelow(child, name);
        if (below.GetDataBase()) return below;
    }
    return UIDRef::gNull;
}
}  // namespace

UIDRef DocumentObjectsTest::FindByName(const std::string& name) const {
    IDataBase* db = doc.GetDataBase();
    std::vector<UID> spreads;
    for (int32 s = 0; s < HostSpreads::CountSpreads(doc); ++s) spreads.push_back(HostSpreads::GetNthSpread(doc, s));
    // Masters come after the ordinary spreads, so a name used on both gives the item on the
    // spread.
    for (int32 m = 0; m < HostMasters::CountMasterSpreads(doc); ++m)
        spreads.push_back(HostMasters::GetNthMasterSpread(doc, m));
    for (UID spread : spreads) {
        UIDRef found = FindBelow(UIDRef(db, spread), PMString(name));
        if (found.GetDataBase()) return found;
    }
    return UIDRef::gNull;
}

UIDRef DocumentObjectsTest::SaveAndReopenHere() {
    IDFile file(File("saved.indd"));
    EXPECT_EQ(kSuccess, HostDocuments::SaveDocumentAs(doc, file));
    EXPECT_EQ(kSuccess, HostDocuments::CloseDocument(doc));
    // The kept references belong to the database just closed; after this, Item gives gNull until
    // items are kept again.
    fItems.clear();
    ErrorCode e = kFailure;
    doc = HostLayout::OpenDocument(file, &e);
    EXPECT_EQ(kSuccess, e);
    return doc;
}

std::string DocumentObjectsTest::Names(const UIDList& items) const {
    std::string out;
    for (int32 i = 0; i < items.Length(); ++i) {
        std::string name = HostPageItems::GetName(items.GetRef(i)).GetUTF8String();
        out += (i ? "," : "") + (name.empty() ? std::string("-") : name);
    }
    return out;
}

std::string DocumentObjectsTest::Label(const UIDRef& object, const char* key) const {
    return HostLabels::GetLabel(object, PMString(key)).GetUTF8String();
}

void DocumentObjectsTest::SetLabels(const UIDRef& object, const Labels& labels) {
    for (const auto& l : labels) HostLabels::SetLabel(object, PMString(l.first), PMString(l.second));
}

UID DocumentObjectsTest::ImageFrame(const UIDRef& parent, const PMRect& bounds, const std::string& file) {
    // A picture that cannot be written gives an invalid UID, which Keep reports as a failure.
    if (!WritePNG(File(file), 40, 30)) return kInvalidUID;
    return HostImages::PlaceFileInNewFrame(parent, IDFile(File(file)), bounds);
}

int32 DocumentObjectsTest::CountCommands(ClassID cls) const {
    int32 n = 0;
    for (const CommandRecord& r : CmdUtils::GetJournal())
        if (r.commandClass == cls) ++n;
    return n;
}
