// The walk over an element's content that the page builder's text
// operations share: text piece 0, child 0, text piece 1, child 1, ...,
// the text piece after the last child. Internal to the page builder.
#pragma once
#include <functional>
#include "K2Vector.h"
#include "UIDRef.h"
#include "WideString.h"
#include "XMLReference.h"

class TPagesBuilder;

namespace TPagesBuilderWalk {
// Calls onText for every text piece and onChild for every child with its
// tag, alternating in document order.
void Walk(TPagesBuilder& builder, const XMLReference& element, const std::function<void(const WideString&)>& onText,
          const std::function<void(const XMLReference&, const WideString&)>& onChild);
// Inline, Table and HyperlinkTextSource children, as every walk treats
// them; any other tag inserts nothing. The position after the item.
int32 AppendItem(TPagesBuilder& builder, const UIDRef& story, const XMLReference& child, const WideString& tag,
                 int32 position);
// A Format child: records its start, inserts its content, records its end.
// The content takes the character style of the run that holds the Format
// (none: kInvalidUID) and none of its neighbours' local attributes: those
// it gets are the Format's own, applied later.
int32 AppendRecordedFormat(TPagesBuilder& builder, const UIDRef& story, const XMLReference& child, UID paragraphStyle,
                           UID characterStyle, K2Vector<uint32>& starts, K2Vector<uint32>& ends,
                           K2Vector<XMLReference>& formats, int32 position);
// Applies the recorded Formats in the order they were met.
void ApplyRecordedFormats(TPagesBuilder& builder, const UIDRef& story, const K2Vector<uint32>& starts,
                          const K2Vector<uint32>& ends, const K2Vector<XMLReference>& formats);
}  // namespace TPagesBuilderWalk
