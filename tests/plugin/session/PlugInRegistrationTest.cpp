// The plug-in's implementations as the host knows them once the plug-in is
// loaded: the 58 of the entry point's table, each under its number, and
// every one that is built registered exactly once; nothing else. The five
// persistent ones stream, and only they.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "IControlView.h"
#include "IPMStream.h"
#include "ObjectModel.h"
#include "TestSupport.h"
#include "ZantrixID.h"

namespace {

// The persistent flag defaults to false, so a row that gives only a name and a number expects an
// implementation without a stream function. Only the rows that end in true expect one.
struct TableRow {
    // Has to match the spelling in the ID list exactly, because Listed() takes its keys from the
    // stringized identifiers.
    const char* name;
    uint32 id;
    bool persistent = false;
};

// The registration table, in ImplementationID order.
const TableRow kTable[] = {
    {"kMTActionComponentImpl", 0x149700},
    {"kMTButtonObserverImpl", 0x149701},
    {"kMTTipImpl", 0x149702},
    {"kProjectTVWidgetMgrImpl", 0x149703},
    {"kProjectTVHierarchyAdapterImpl", 0x149704},
    {"kProjectTVDataModelImpl", 0x149705},
    {"kMTTreeviewObserverImpl", 0x149706},
    {"kMTStartupShutdownImpl", 0x149707},
    {"kSelectionSuiteASBImpl", 0x149708},
    {"kSelectionSuiteCSBImpl", 0x149709},
    {"kMTChangeOptionsCmdImpl", 0x14970A},
    {"kMTOptionsImpl", 0x14970B, true},
    {"kMTFacadeImpl", 0x14970C},
    {"kMTDialogControllerImpl", 0x14970D},
    {"kMTTreeviewEventHandlerImpl", 0x14970F},
    {"kPreviewImpl", 0x149710, true},
    {"kIVScrollBarObserverImpl", 0x149711},
    {"kIVGenPanelEventHandlerImpl", 0x149712},
    {"kPnlTrvDragDropSourceImpl", 0x149713},
    {"kPnlTrvDropTargetImpl", 0x149714},
    {"kIVCustomDataExchangeHandlerImpl", 0x149715},
    {"kIVCustomFlavorHelperImpl", 0x149716},
    {"kMTPanelControlViewImpl", 0x149719, true},
    {"kMTConnectionsListBoxObserverImpl", 0x14971A},
    {"kMTConnectionsTVHierarchyAdapterImpl", 0x14971B},
    {"kMTConnectionsTVWidgetMgrImpl", 0x14971C},
    {"kIVGenericPanelControlViewImpl", 0x14971D, true},
    {"kIVListBoxItemDragSourceImpl", 0x14971E},
    {"kMTSetScriptTagCmdImpl", 0x14971F},
    {"kCBFieldsTreeviewWidgetMgrImpl", 0x149720},
    {"kCBFieldsTreeNodeDragSourceImpl", 0x149721},
    {"kCBFieldDataExchangeHandlerImpl", 0x149723},
    {"kCBFieldFlavorHelperImpl", 0x149724},
    {"kIVGenericPanelWithScrollBarPanoramaImpl", 0x149728},
    {"kCBTreeviewWidgetMgrImpl", 0x149729},
    {"kMTDocumentObserverImpl", 0x14972A},
    {"kMTDocumentResponderImpl", 0x14972B},
    {"kMTDocumentServiceProviderImpl", 0x14972C},
    {"kMTReplaceServiceProviderImpl", 0x14972D},
    {"kMTReplaceResponderImpl", 0x14972E},
    {"kMTProjectDataExchangeHandlerImpl", 0x14972F},
    {"kMTProjectFlavorHelperImpl", 0x149730},
    {"kCBTreeNodeDataExchangeHandlerImpl", 0x149734},
    {"kCBTreeNodeDragSourceImpl", 0x149735},
    {"kCBGroupFlavorHelperImpl", 0x149736},
    {"kMTDialogObserverImpl", 0x149737},
    {"kRVTreeviewWidgetMgrImpl", 0x149738},
    {"kRVDataModelImpl", 0x149739},
    {"kMTObjectDataPersistImpl", 0x14973A, true},
    {"kRVSelectionObserverImpl", 0x14973B},
    {"kEBTreeviewWidgetMgrImpl", 0x14973C},
    {"kEBTreeNodeDragSourceImpl", 0x14973D},
    {"kEBTreeNodeDataExchangeHandlerImpl", 0x14973E},
    {"kEBFlavorHelperImpl", 0x14973F},
    {"kMTDrawablePageItemObserverImpl", 0x149740},
    {"kIVGenericPanelWithScrollBarEHImpl", 0x149741},
    {"kMTDragDataImpl", 0x149743},
    {"kMTAddConnectionDialogControllerImpl", 0x149744},
};

// Expands the ID list into a map from the constant's name to its number and whether it is built.
// The map is keyed by name, so two entries of the same name would collapse into one, and the size
// check against the table would then come out short.
std::map<std::string, std::pair<uint32, bool>> Listed() {
    std::map<std::string, std::pair<uint32, bool>> out;
// The # operator takes its argument as written, so the state counts as built only when the list
// spells it Built; any other word gives false. The number comes from the constant itself, and the
// offset argument is not used.
#define ZX_LISTED(name, offset, state) out[#name] = {name.Get(), std::string(#state) == "Built"};
    ZX_IMPLEMENTATION_IDS(ZX_LISTED)
#undef ZX_LISTED
    return out;
}

// Equal sizes and a hit for each row together rule out extra entries: if every distinct name in
// the table is found and the map is no larger, nothing else can be in it.
TEST(PlugInRegistration, TheListHoldsTheTableWithItsNumbers) {
    const auto listed = Listed();
    EXPECT_EQ(std::size(kTable), listed.size());
    for (const TableRow& row : kTable) {
        const auto it = listed.find(row.name);
        // Has to be an ASSERT, because the next line dereferences the iterator.
        ASSERT_NE(listed.end(), it) << row.name;
        EXPECT_EQ(row.id, it->second.first) << row.name;
    }
}

TEST(PlugInRegistration, EachBuiltImplementationIsKnownOnceAndNoOther) {
    // Declared before the host so that it is destroyed after it, and the directory outlives the
    // host that was given its path.
    TempDir cache;
    ScopedHost host(cache.Path());
    ASSERT_TRUE(host.Started()) << host.Error();
    std::map<uint32, int> registered;
    // Counts the registrations instead of collecting a set, so an implementation registered twice
    // shows up as 2.
    for (ImplementationID id : ObjectModel::Get().GetImplementations(kMTPluginID)) ++registered[id.Get()];
    const auto listed = Listed();
    for (const TableRow& row : kTable) {
        const bool built = listed.at(row.name).second;
        // An entry that is not built has to be absent, so its expected count is 0. The count()
        // test keeps the lookup from inserting the ID it asks for.
        EXPECT_EQ(built ? 1 : 0, registered.count(row.id) ? registered[row.id] : 0) << row.name;
        // Takes the checked ID out of the map, so whatever is left after the loop was registered
        // without a row in the table.
        registered.erase(row.id);
    }
    EXPECT_TRUE(registered.empty()) << "implementations outside the table";
}

TEST(PlugInRegistration, ThePersistentImplementationsStreamAndNoOther) {
    TempDir cache;
    ScopedHost host(cache.Path());
    ASSERT_TRUE(host.Started()) << host.Error();
    const auto listed = Listed();
    int persistent = 0;
    for (const TableRow& row : kTable) {
        const ImplementationRecord* record = ObjectModel::Get().FindImplementation(ImplementationID(row.id));
        // An entry that is not built may have no record, so it is skipped before the pointer is
        // used, and it does not add to the total.
        if (!listed.at(row.name).second) continue;
        ASSERT_NE(nullptr, record) << row.name;
        EXPECT_EQ(row.persistent, record->readWrite != nil) << row.name;
        persistent += row.persistent ? 1 : 0;
    }
    // The table marks five rows as persistent and the loop skips those not built, so the total
    // reaches 5 only when all five are built.
    EXPECT_EQ(5, persistent);
}

// The persistent views keep the widget's own data through a stream.
TEST(PlugInRegistration, APersistentViewStreamsItsWidgetData) {
    TempDir cache;
    ScopedHost host(cache.Path());
    ASSERT_TRUE(host.Started()) << host.Error();
    for (const char* name : {"kPreviewImpl", "kMTPanelControlViewImpl", "kIVGenericPanelControlViewImpl"}) {
        SCOPED_TRACE(name);
        const ImplementationID id(Listed().at(name).first);
        const ImplementationRecord* record = ObjectModel::Get().FindImplementation(id);
        ASSERT_TRUE(record && record->readWrite);
        // Rounds the object size up to whole units. With a 16-byte unit, 100 bytes give 6 + 1 = 7
        // units, or 112 bytes; an exact multiple gets one unit to spare.
        const size_t words = record->sizeOf() / sizeof(std::max_align_t) + 1;
        // Units of max_align_t give the alignment an ordinary object needs. The pointer owns only
        // the memory, not the object created in it.
        auto fromMemory = std::make_unique<std::max_align_t[]>(words);
        auto toMemory = std::make_unique<std::max_align_t[]>(words);
        IPMUnknown* from = record->create(fromMemory.get(), nil);
        IPMUnknown* to = record->create(toMemory.get(), nil);
        // An unchecked cast, valid only because each name in the loop belongs to a control view.
        // Another persistent implementation, such as the options map, must not be added to this
        // list.
        IControlView* view = static_cast<IControlView*>(from);
        view->Init(WidgetID(0x149709), PMRect(10, 20, 310, 420), 0);
        view->SetFrameBinding(IControlView::kBindLeft | IControlView::kBindRight);
        view->Disable(kFalse);
        MemoryWriteStream out;
        record->readWrite(from, &out, id);
        MemoryReadStream in(out.Bytes());
        // The same function writes or reads depending on the stream it is given, so both
        // directions are covered by one record entry.
        record->readWrite(to, &in, id);
        const IControlView* back = static_cast<IControlView*>(to);
        EXPECT_EQ(WidgetID(0x149709), back->GetWidgetID());
        EXPECT_EQ(PMRect(10, 20, 310, 420), back->GetFrame());
        EXPECT_EQ(uint32(IControlView::kBindLeft | IControlView::kBindRight), back->GetFrameBinding());
        EXPECT_FALSE(back->IsEnabled());
        EXPECT_TRUE(back->IsVisible());
        // A stream cut short changes nothing.
        std::vector<uint8> cut = out.Bytes();
        cut.resize(cut.size() / 2);
        MemoryReadStream shortStream(cut);
        record->readWrite(from, &shortStream, id);
        EXPECT_EQ(PMRect(10, 20, 310, 420), view->GetFrame());
        // Both objects have to be destroyed here, before the buffers go at the end of the pass,
        // since releasing the buffers runs no destructor of theirs.
        record->destroy(from);
        record->destroy(to);
    }
}

}  // namespace
