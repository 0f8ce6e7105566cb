// The drag payload and the private flavours' handlers as the plug-in
// registers them, on a running host: one handler per flavour, each with
// the payload on its boss; clearing the scrap keeps the payload.
#include <gtest/gtest.h>

#include "CaseName.h"
#include "DragDrop.h"
#include "IMTDragData.h"
#include "TestSupport.h"

namespace {

struct FlavorCase {
    const char* label;
    PMFlavor flavor;
    PMFlavor expected;
};
const FlavorCase kFlavors[] = {
    {"AOL1 thumbnail", kIVThumbnailDragFlavor, 0x414F4C31},        {"AOL2 field", kCBFieldDragFlavor, 0x414F4C32},
    {"AOL3 master snippet", kMTProjectNodeDragFlavor, 0x414F4C33}, {"AOL4 content item", kCBItemDragFlavor, 0x414F4C34},
    {"AOL5 rendering", kEBRenderingDragFlavor, 0x414F4C35},
};

class DragPayloadTest : public ::testing::TestWithParam<FlavorCase> {
protected:
    TempDir cache;
};

TEST_P(DragPayloadTest, EachFlavourHasItsHandlerWithAPayloadThatClearingKeeps) {
    ScopedHost host(cache.Path());
    ASSERT_TRUE(host.Started()) << host.Error();
    InterfacePtr<IDragDropController> controller(HostDragDrop::QueryController());
    ASSERT_TRUE(controller);
    InterfacePtr<IDataExchangeHandler> handler(controller->QueryHandler(GetParam().flavor));
    ASSERT_TRUE(handler);
    EXPECT_EQ(GetParam().expected, handler->GetFlavor());
    InterfacePtr<IMTDragData> payload(handler, UseDefaultIID());
    ASSERT_TRUE(payload);
    // Fresh: all four empty.
    EXPECT_EQ(PMString(), payload->GetDragItemID());
    EXPECT_EQ(PMString(), payload->GetItemReferenceID());
    EXPECT_EQ(PMString(), payload->GetItemFieldName());
    EXPECT_EQ(PMString(), payload->GetItemReferenceDisplayName());
    payload->SetDragItemID(PMString("{TF-PRICE}"));
    payload->SetItemReferenceID(PMString("{CI-CHAIR}"));
    payload->SetItemFieldName(PMString("Price"));
    payload->SetItemReferenceDisplayName(PMString("Garden chair"));
    handler->Clear();
    EXPECT_TRUE(handler->IsEmpty());
    EXPECT_EQ(PMString("{TF-PRICE}"), payload->GetDragItemID());
    EXPECT_EQ(PMString("{CI-CHAIR}"), payload->GetItemReferenceID());
    EXPECT_EQ(PMString("Price"), payload->GetItemFieldName());
    EXPECT_EQ(PMString("Garden chair"), payload->GetItemReferenceDisplayName());
    payload->SetItemFieldName(PMString());
    EXPECT_EQ(PMString(), payload->GetItemFieldName());
    // The scrap's root lies in the handler's own database.
    InterfacePtr<IPageItemScrapData> scrap(handler, UseDefaultIID());
    ASSERT_TRUE(scrap);
    EXPECT_EQ(GetDataBase(handler), scrap->GetRootNode().GetDataBase());
}

INSTANTIATE_TEST_SUITE_P(Flavors, DragPayloadTest, ::testing::ValuesIn(kFlavors), CaseNameOf<&FlavorCase::label>());

}  // namespace
