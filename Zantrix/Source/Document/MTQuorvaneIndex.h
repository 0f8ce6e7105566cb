// Internal to the document objects: the page items of a document by their
// "QuorvaneID" label, so that finding and filtering frames by server ID
// costs the same per frame however many frames the document holds; and the
// records of its field-bound frames, kept likewise. The index
// indexes exactly what MTGeneralFunctions::GetListOfAllItems(document, 0)
// lists, with each item's place in that list, and is made again when the
// document has changed since (HostDocuments::GetChangeCount).
#pragma once
#include <memory>
#include <vector>
#include "K2Vector.h"
#include "MTDataRefItem.h"
#include "PMString.h"
#include "UIDRef.h"

namespace MTQuorvaneIndex {

// The listed items whose "QuorvaneID" is one of the IDs (an empty ID
// matches nothing), in list order; found, when not nil, gets each
// item's label. An empty list on the document's database for no document.
UIDList FindItems(const UIDRef& document, const K2Vector<PMString>& ids, K2Vector<PMString>* found = nil);

// The wanted IDs of a document's items, for filtering a list of them.
class IDFilter {
public:
    enum Answer { kNotIndexed, kNoID, kOtherID, kWantedID };
    // Without wanted IDs every non-empty ID is kOtherID.
    IDFilter(const UIDRef& document, const K2Vector<PMString>* wanted);
    ~IDFilter();
    // kNotIndexed for an item the index does not hold (not listed), whose
    // label the caller reads itself; id gets the label of a kWantedID item
    // (held by the index until the document changes).
    Answer Classify(UID item, const PMString** id) const;

private:
    struct Data;
    std::unique_ptr<Data> fData;
};

// The records MTGeneralFunctions::RetrieveTags gives for the document,
// made by collect when the document has changed since they were last
// made (or never were). Records made again do not change those handed
// out before.
std::shared_ptr<const K2Vector<MTDataRefItem>> GetTaggedRecords(
    const UIDRef& document, K2Vector<MTDataRefItem> (*collect)(const UIDRef& document));

// Drops all that is kept for a document that is closing, so that a later
// document on the same database starts afresh.
void Forget(const UIDRef& document);

// How many times an index was made (for the tests).
int64 CountBuilds();

}  // namespace MTQuorvaneIndex
