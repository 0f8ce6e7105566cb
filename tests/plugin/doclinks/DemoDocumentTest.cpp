// The demo's document of the document-links panel
// (samples/sessions/links-demo.indd): a page whose frames are bound to the
// sample server's garden chair (its photo, and a weight it lacks) and an
// unbound frame. With ZX_WRITE_SAMPLES=1 the test writes the file anew;
// otherwise it checks that the kept file still opens with those bindings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "DocumentModel.h"
#include "LayoutContext.h"
#include "TestSupport.h"

namespace {

typedef std::vector<std::pair<const char*, const char*>> Labels;

const std::string kDemoDocument = "/samples/sessions/links-demo.indd";

// Names the frame, then writes its labels one by one in list order; an empty list sets the name
// alone.
void SetLabels(const UIDRef& item, const char* name, const Labels& labels) {
    HostPageItems::SetName(item, PMString(name));
    for (const auto& [key, value] : labels) HostLabels::SetLabel(item, PMString(key), PMString(value));
}

void MakeDemoDocument(const std::string& path) {
    const UIDRef doc = HostLayout::NewDocument();
    ASSERT_TRUE(HostDocuments::IsDocument(doc));
    const UIDRef page(doc.GetDataBase(), HostPages::GetNthPage(doc, 0));
    const PMRect b = HostPages::GetPageBoundsInPasteboard(page);
    // Takes an offset from the page's top left corner plus a width and height, and gives the left,
    // top, right and bottom edges in pasteboard coordinates: at(40, 220, 200, 30) spans left + 40
    // to left + 240 and top + 220 to top + 250.
    auto at = [&](PMReal x, PMReal y, PMReal w, PMReal h) {
        return PMRect(b.Left() + x, b.Top() + y, b.Left() + x + w, b.Top() + y + h);
    };
    // Shared by the photo and weight frames, which pick both pairs by index and add a field name
    // of their own, so the two refer to the same item.
    const Labels chair = {{"ItemReferenceID", "{PR-1}"}, {"ItemReferenceDisplayName", "Garden chair"}};
    SetLabels(UIDRef(doc.GetDataBase(), HostPageItems::CreateRectangle(page, at(40, 40, 200, 160), kContentGraphic)),
              "photo", {chair[0], chair[1], {"QuorvaneFieldname", "Photo"}});
    SetLabels(UIDRef(doc.GetDataBase(), HostPageItems::CreateTextFrame(page, at(40, 220, 200, 30))), "weight",
              {chair[0], chair[1], {"QuorvaneFieldname", "Weight"}});
    SetLabels(UIDRef(doc.GetDataBase(), HostPageItems::CreateTextFrame(page, at(40, 280, 200, 30))), "caption", {});
    ASSERT_EQ(kSuccess, HostDocuments::SaveDocumentAs(doc, IDFile(path)));
}

TEST(DocLinksDemoDocument, OpensWithItsBoundFrames) {
    TempDir cache;
    ScopedHost host(cache.Path());
    ASSERT_TRUE(host.Started()) << host.Error();
    const std::string path = SourceDir() + kDemoDocument;
    const char* write = std::getenv("ZX_WRITE_SAMPLES");
    // The null check comes first because a std::string cannot be built from a null pointer. A
    // newly written file goes through the same checks below as a kept one.
    if (write && std::string(write) == "1") MakeDemoDocument(path);
    // Starts as a failure, so an open that leaves it unset cannot pass.
    ErrorCode error = kFailure;
    const UIDRef doc = HostLayout::OpenDocument(IDFile(path), &error);
    ASSERT_EQ(kSuccess, error) << path;
    const UIDList photo = HostLayout::FindItemsByLabels({{PMString("QuorvaneFieldname"), PMString("Photo")}});
    const UIDList weight = HostLayout::FindItemsByLabels({{PMString("QuorvaneFieldname"), PMString("Weight")}});
    // Exactly one match each: none would leave GetRef(0) nothing to return, and a second would
    // make the binding ambiguous.
    ASSERT_EQ(1, photo.Length());
    ASSERT_EQ(1, weight.Length());
    EXPECT_EQ("{PR-1}", HostLabels::GetLabel(photo.GetRef(0), PMString("ItemReferenceID")).GetUTF8String());
    EXPECT_EQ("{PR-1}", HostLabels::GetLabel(weight.GetRef(0), PMString("ItemReferenceID")).GetUTF8String());
    EXPECT_EQ(kSuccess, HostDocuments::CloseDocument(doc));
}

}  // namespace
