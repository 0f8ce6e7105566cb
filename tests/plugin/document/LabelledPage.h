// A document whose pages hold labelled frames of every template: a text
// flow of three frames ("story", out of order), an image frame and an empty
// graphic frame bound to fields, shapes, nested groups whose members share
// an ID, unlabelled frames, a frame on a second page, a frame on a master
// and one on a hidden layer. Page 2 is labelled "P2".
#pragma once
#include "DocumentObjectsSupport.h"

class LabelledPageTest : public DocumentObjectsTest {
public:
    void SetUp() override;
    // Pasteboard bounds on a page, from the page's top-left.
    PMRect OnPage(const UIDRef& page, PMReal left, PMReal top, PMReal width, PMReal height) const;
    std::string Selection() const;
};
