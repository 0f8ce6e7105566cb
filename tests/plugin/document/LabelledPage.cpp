/*
 * Builds the two-page document that the label tests start from, and offers helpers for placing
 * items and reading the selection. SetUp creates each item at a position relative to its page,
 * which OnPage turns into pasteboard bounds, and registers it through Keep under a short name with
 * its first labels. Order matters: group members exist before their group, the inner group before
 * the outer one, and the hidden layer before its frame.
 */
#include "LabelledPage.h"

#include "LayoutContext.h"

// Width and height become right and bottom edges. With a page whose top-left is (100, 50), the
// arguments 10, 70, 100, 50 give left 110, top 120, right 210, bottom 170.
PMRect LabelledPageTest::OnPage(const UIDRef& page, PMReal left, PMReal top, PMReal width, PMReal height) const {
    PMRect b = HostPages::GetPageBoundsInPasteboard(page);
    return PMRect(b.Left() + left, b.Top() + top, b.Left() + left + width, b.Top() + top + height);
}

std::string LabelledPageTest::Selection() const { return Names(HostLayout::GetSelectedItems()); }

void LabelledPageTest::SetUp() {
    DocumentObjectsTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so this one has to stop
    // by itself.
    if (HasFatalFailure()) return;
    NewLayoutDocument(2);
    UIDRef p1 = Page(0), p2 = Page(1);
    // The orders 2, 0 and 1 make the flow run T2, T3, T1, which differs from both creation order
    // and position on the page. FitFrame is "TRUE", "yes" or absent, one variant per frame.
    Keep("T1", HostPageItems::CreateTextFrame(p1, OnPage(p1, 10, 10, 100, 50)),
         {{"QuorvaneID", "Q1"}, {"FlowName", "story"}, {"FlowOrder", "2"}});
    Keep("T2", HostPageItems::CreateTextFrame(p1, OnPage(p1, 10, 70, 100, 50)),
         {{"QuorvaneID", "Q2"}, {"FlowName", "story"}, {"FlowOrder", "0"}, {"FitFrame", "TRUE"}});
    Keep("T3", HostPageItems::CreateTextFrame(p1, OnPage(p1, 10, 130, 100, 50)),
         {{"QuorvaneID", "Q3"}, {"FlowName", "story"}, {"FlowOrder", "1"}, {"FitFrame", "yes"}});
    Keep("Img", ImageFrame(p1, OnPage(p1, 200, 10, 60, 60), "photo.png"),
         {{"QuorvaneID", "Q4"}, {"QuorvaneFieldname", "Photo"}, {"ItemReferenceID", "R4"}});
    Keep("Empty", HostPageItems::CreateRectangle(p1, OnPage(p1, 200, 80, 60, 60), kContentGraphic),
         {{"QuorvaneID", "Q5"}, {"QuorvaneFieldname", "Caption"}});
    Keep("Rect", HostPageItems::CreateRectangle(p1, OnPage(p1, 300, 10, 40, 40)), {{"QuorvaneID", "Q6"}});
    Keep("Oval", HostPageItems::CreateEllipse(p1, OnPage(p1, 300, 60, 40, 40)), {{"QuorvaneID", "Q7"}});
    PMRect l = OnPage(p1, 300, 110, 40, 0);
    Keep("Line",
         HostPageItems::CreatePath(p1, {PMPathPoint::Line(l.LeftTop()), PMPathPoint::Line(l.RightBottom())}, kFalse),
         {{"QuorvaneID", "Q8"}});
    Keep("Poly", HostPageItems::CreatePolygon(p1, OnPage(p1, 300, 130, 40, 40)), {{"QuorvaneID", "Q9"}});
    PMRect t = OnPage(p1, 300, 180, 40, 40);
    Keep("Path",
         HostPageItems::CreatePath(
             p1, {PMPathPoint::Line(t.LeftTop()), PMPathPoint::Line(PMPoint(t.Right(), t.Top())), PMPathPoint::Line(t.RightBottom())},
             kFalse),
         {{"QuorvaneID", "Q10"}});
    UIDRef g1 = Keep("G1", HostPageItems::CreateRectangle(p1, OnPage(p1, 10, 300, 20, 20)), {{"QuorvaneID", "Dup"}});
    // Shares "Dup" with G1 but will sit one group deeper, so the two holders of one ID have
    // different parents.
    UIDRef g2 = Keep("G2", HostPageItems::CreateRectangle(p1, OnPage(p1, 40, 300, 20, 20)), {{"QuorvaneID", "Dup"}});
    UIDRef g3 = Keep("G3", HostPageItems::CreateRectangle(p1, OnPage(p1, 70, 300, 20, 20)));
    UIDList inner(doc.GetDataBase());
    inner.Append(g2.GetUID());
    inner.Append(g3.GetUID());
    UIDRef innerGroup = Keep("Inner", HostPageItems::Group(inner));
    UIDList outer(doc.GetDataBase());
    outer.Append(g1.GetUID());
    outer.Append(innerGroup.GetUID());
    Keep("Outer", HostPageItems::Group(outer), {{"QuorvaneID", "OuterID"}});
    // "Plain" has an ID label with an empty value, while "Bare" below has no label at all.
    Keep("Plain", HostPageItems::CreateRectangle(p1, OnPage(p1, 10, 400, 20, 20)), {{"QuorvaneID", ""}});
    Keep("Bare", HostPageItems::CreateRectangle(p1, OnPage(p1, 40, 400, 20, 20)));
    Keep("T4", HostPageItems::CreateTextFrame(p2, OnPage(p2, 10, 10, 100, 50)),
         {{"QuorvaneID", "Q11"}, {"QuorvaneFieldname", "Body"}, {"ItemReferenceID", "R11"}, {"FlowName", "other"}});
    UIDRef masterSpread(doc.GetDataBase(), HostMasters::GetNthMasterSpread(doc, 0));
    UIDRef masterPage(doc.GetDataBase(), HostSpreads::GetNthPage(masterSpread, 0));
    Keep("M1", HostPageItems::CreateRectangle(masterPage, OnPage(masterPage, 10, 10, 20, 20)),
         {{"QuorvaneID", "M1"}, {"QuorvaneFieldname", "X"}, {"ItemReferenceID", "RM"}});
    UID hidden = HostLayers::CreateLayer(doc, PMString("Hidden"), kFalse);
    UIDRef spread1(doc.GetDataBase(), HostSpreads::GetNthSpread(doc, 0));
    // A layer is document-wide, but an item needs a parent on a spread: the layer's part on the
    // first spread.
    UIDRef hiddenOnSpread1(doc.GetDataBase(), HostLayers::GetSpreadLayer(spread1, Ref(hidden)));
    Keep("H1", HostPageItems::CreateRectangle(hiddenOnSpread1, OnPage(p1, 10, 500, 20, 20)), {{"QuorvaneID", "H1"}});
    SetLabels(p2, {{"QuorvaneID", "P2"}});
}
