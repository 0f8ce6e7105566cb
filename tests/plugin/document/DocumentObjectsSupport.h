// The document objects' tests: a host with the plug-in, a document in a
// layout window, and page items made, named and labelled in one call.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "DocumentModel.h"
#include "ISubject.h"
#include "TestSupport.h"

typedef std::vector<std::pair<std::string, std::string>> Labels;

class DocumentObjectsTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // A new document in a layout window (the front document).
    UIDRef NewLayoutDocument(int32 pages = 1);
    UIDRef Page(int32 index) const { return UIDRef(doc.GetDataBase(), HostPages::GetNthPage(doc, index)); }
    UIDRef Ref(UID uid) const { return UIDRef(doc.GetDataBase(), uid); }
    // Names the item, writes its labels and remembers it by name.
    UIDRef Keep(const std::string& name, UID uid, const Labels& labels = {});
    UIDRef Item(const std::string& name) const;
    // The page item of that name anywhere in the document (groups, masters
    // and hidden layers too); UIDRef::gNull when none.
    UIDRef FindByName(const std::string& name) const;
    // The document saved, closed and opened again in a layout window.
    UIDRef SaveAndReopenHere();
    // The names of the items ("-" for an unnamed one), joined by ",".
    std::string Names(const UIDList& items) const;
    std::string Label(const UIDRef& object, const char* key) const;
    void SetLabels(const UIDRef& object, const Labels& labels);
    // A graphic frame holding an image file of the test's folder.
    UID ImageFrame(const UIDRef& parent, const PMRect& bounds, const std::string& file);
    int32 CountCommands(ClassID cls) const;
    std::string File(const std::string& name) const { return fDir->File(name); }

    std::unique_ptr<TempDir> fDir;
    std::unique_ptr<ScopedHost> fHost;
    UIDRef doc;
    std::map<std::string, UIDRef> fItems;
};

// An observer that counts what a subject tells it, regular and lazy.
class CountingObserver : public IObserver {
public:
    CountingObserver() = default;
    void AddRef() const override {}
    void Release() const override {}
    IPMUnknown* QueryInterface(PMIID) const override { return nil; }
    void Update(const ClassID& theChange, ISubject*, const PMIID& protocol, void*) override {
        updates.push_back({theChange.Get(), protocol.Get()});
    }
    void LazyUpdate(ISubject*, const PMIID& protocol, const LazyNotificationData* data) override {
        lazyProtocols.push_back(protocol.Get());
        const auto* list = dynamic_cast<const ListLazyNotificationData*>(data);
        std::vector<ClassID> added;
        if (list) list->BreakoutChanges(&added, nil, nil);
        lazyAdded.push_back(added.empty() ? 0 : added.front().Get());
    }
    std::vector<std::pair<uint32, uint32>> updates;  // change, protocol
    std::vector<uint32> lazyProtocols;
    std::vector<uint32> lazyAdded;  // the first added class of each
};
