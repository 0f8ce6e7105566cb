// The files of the sample catalogue that are not written by hand: the
// master documents (documents of this host) and the product pictures.
// `ZX_WRITE_SAMPLES=1 zx_publish_tests --gtest_filter=SampleProject.*`
// writes them anew into samples/catalog and samples/server/files.
#pragma once
#include <string>

// The catalogue's master: one A4 page; the masters "A-Master" (a green
// band at the top, a rule and the folio line at the foot) and "C-Cover"
// (a cream page with a green foot).
bool MakeSampleMaster(const std::string& path);
// The contents document: the catalogue's master whose first page holds a
// table of contents built with the style "Catalogue contents" (the
// paragraphs in "Heading", with their page numbers), and the master
// "B-Contents" (A-Master's items and a text frame on the layer "flow" for
// the contents that do not fit page 1).
bool MakeSampleContents(const std::string& path);
// The pictures, each at full size (`name`.png) and as a small proof
// (`name`_low.png), drawn with cairo: garden, chair, planter, parasol and,
// with `withDiscs`, the colour discs leaf and sky (the server's build makes
// its own). Returns false when one cannot be written.
bool MakeSamplePictures(const std::string& folder, bool withDiscs);
