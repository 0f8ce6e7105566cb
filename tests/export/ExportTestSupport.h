// A running host with one new document for the export tests; documents
// built from Colors, Layers and Styles XML by the resource builders; the
// three printers' texts; golden files.
#pragma once
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "CaseName.h"
#include "DocumentModel.h"
#include "TestSupport.h"
#include "WPPagesPrinter.h"

// The three texts of a document's specifications as the printers write them.
struct Specifications {
    std::string colors;
    std::string layers;
    std::string styles;
};

Specifications PrintSpecifications(const UIDRef& document);
// Colors, Styles and Layers of the XML built into the document, in the
// order the document builder builds them.
void BuildSpecifications(const UIDRef& document, const std::string& xml);
// The text between <Style Stylename="name"> and its </Style>, both
// included, in the group element; empty when none.
std::string FindStyleElement(const std::string& styles, const std::string& group, const std::string& name);

// The document XML imported into the document and built by the document
// builder, lengths in millimetres, image files below the project folder.
void BuildInMillimetres(const UIDRef& document, const std::string& xml, const std::string& projectFolder);

// The exported pages as project XML, as the server sends it back: each
// item as the element of its kind with its list as attributes (values
// escaped), its path points as LinePoint children and its image as an
// Image child; an empty graphic frame as an ImageFrame.
std::string PagesAsProjectXML(const K2Vector<WPPageEntry>& pages);

// Compares the text with the golden file tests/export/golden/NAME; with
// ZX_WRITE_GOLDEN=1 in the environment the file is written instead.
void ExpectGolden(const std::string& name, const std::string& text);
std::string ReadFixture(const std::string& name);

class ExportTest : public ::testing::Test {
protected:
    TempDir cache;
    std::unique_ptr<ScopedHost> host;
    UIDRef doc;

    void SetUp() override {
        host = std::make_unique<ScopedHost>(cache.Path(), 0x100, false);
        ASSERT_TRUE(host->Started()) << host->Error();
        doc = HostDocuments::NewDocument();
        ASSERT_TRUE(HostDocuments::IsDocument(doc));
    }
    void TearDown() override {
        HostDocuments::CloseAll();
        host.reset();
    }
    UIDRef Ref(UID uid) const { return UIDRef(doc.GetDataBase(), uid); }
};
