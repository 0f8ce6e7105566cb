// A running host with one new document for the builder tests, and small
// helpers to import XML fixtures into the document's XML structure.
#pragma once
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "DocumentFile.h"
#include "DocumentModel.h"
#include "ICommand.h"
#include "LocaleSetting.h"
#include "TestSupport.h"
#include "TextDump.h"

class BuilderTest : public ::testing::Test {
protected:
    TempDir cache;
    std::unique_ptr<ScopedHost> host;
    UIDRef doc;

    void SetUp() override { StartHost(kInDesignProductFS); }
    void TearDown() override {
        HostDocuments::CloseAll();
        host.reset();
    }
    void StartHost(uint32 productFS) {
        if (host) {
            HostDocuments::CloseAll();
            host.reset();
        }
        host = std::make_unique<ScopedHost>(cache.Path(), productFS, false);
        ASSERT_TRUE(host->Started()) << host->Error();
        doc = HostDocuments::NewDocument();
        ASSERT_TRUE(HostDocuments::IsDocument(doc));
    }
    // Imports the fixture into the document; its top element becomes the root.
    XMLReference Import(const std::string& xml) {
        EXPECT_EQ(kSuccess, HostXML::ImportXMLString(doc, xml)) << xml;
        return HostXML::GetRootElement(doc);
    }
    UIDRef Ref(UID uid) const { return UIDRef(doc.GetDataBase(), uid); }
    // Saves the document under the name in the cache folder and returns
    // its dump with the text part, as layout-host dump prints it.
    std::string SaveAndDumpText(const std::string& name) {
        const IDFile file(cache.Path() + "/" + name);
        EXPECT_EQ(kSuccess, HostDocuments::SaveDocumentAs(doc, file));
        std::string text;
        ErrorCode error = kFailure;
        EXPECT_TRUE(HostDocumentFile::DumpFile(file, &text, &error));
        HostTextDump::AddTextToFileDump(file, &text);
        return text;
    }
};
