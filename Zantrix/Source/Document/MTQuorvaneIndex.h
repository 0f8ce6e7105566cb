// Internal to the document objects: the page items of a document by their
// "QuorvaneID" label, so that finding frames by server ID costs the same
// however many frames the document holds. It indexes exactly what
// MTGeneralFunctions::GetListOfAllItems(document, 0) lists, with each
// item's place in that list, and is made again when the document has
// changed since (HostDocuments::GetChangeCount).
#pragma once
#include "K2Vector.h"
#include "PMString.h"
#include "UIDRef.h"

namespace MTQuorvaneIndex {
// The listed items whose "QuorvaneID" is one of the IDs (an empty ID
// matches nothing), in list order; found, when not nil, gets each
// item's label. An empty list on the document's database for no document.
UIDList FindItems(const UIDRef& document, const K2Vector<PMString>& ids, K2Vector<PMString>* found = nil);
// How many times an index was made (for the benchmark and the tests).
int64 CountBuilds();
}  // namespace MTQuorvaneIndex
