// Shared pieces of the document tests: a running host without plug-ins,
// and small helpers over the document model.
#pragma once
#include <string>
#include <gtest/gtest.h>
#include "DocumentModel.h"
#include "ICommand.h"
#include "IDataBase.h"
#include "TestSupport.h"
#include "CommandJournal.h"

// The JSON text of a document or book file whole, as its reader takes it
// (a document written against a base document comes with the base
// applied); "" for a file that is neither.
std::string ReadWholeFileText(const std::string& path);

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A new document; fails the test when none is made.
    UIDRef NewDoc(const NewDocumentOptions& options = NewDocumentOptions());
    UIDRef Page(const UIDRef& doc, int32 index) { return UIDRef(doc.GetDataBase(), HostPages::GetNthPage(doc, index)); }
    UIDRef Ref(const UIDRef& doc, UID uid) { return UIDRef(doc.GetDataBase(), uid); }
    // The number of journal entries of the command class since the last ClearJournal.
    int32 CountCommands(ClassID cls) const;
    // A document saved to a file, closed and opened again.
    UIDRef SaveAndReopen(const UIDRef& doc, const std::string& name);
    std::string File(const std::string& name) const { return fDir->File(name); }

    std::unique_ptr<TempDir> fDir;
    std::unique_ptr<ScopedHost> fHost;
};

// A document test with one new document and its first page.
class OnePageTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        doc = NewDoc();
        page = Page(doc, 0);
    }
    UIDRef doc, page;
};

// Writes, with a host of its own, a one-page document with two 100 pt
// squares at (36, 36) and (200, 36) of the page, the first labelled
// label=first and the second label=second.
::testing::AssertionResult WriteTwoLabelledSquares(const std::string& path, const char* label, const char* first,
                                                   const char* second);

// Writes a small image file: a PNG header, a GIF header or a real JPEG.
bool WritePNG(const std::string& path, uint32 width, uint32 height);
bool WriteGIF(const std::string& path, uint16 width, uint16 height);
bool WriteJPEG(const std::string& path, uint32 width, uint32 height);
