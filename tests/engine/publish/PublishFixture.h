// A running host (without the plug-in) on a cache of its own, a project
// folder, and helpers to write project files, make master documents and
// run the publishing run.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DocumentModel.h"
#include "PELogWriter.h"
#include "TPublisher.h"
#include "TestSupport.h"

// The section start of a document file as its bytes hold it
// ("\"startNumber\":N", "" for none): a book numbers its documents at its
// closing steps, so a document written before them has none of its own.
std::string StartNumberOf(const std::string& documentFileBytes);

class PublishFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The project folder's path and a file in it.
    const std::string& Folder() const { return fProject->Path(); }
    std::string InFolder(const std::string& name) const { return fProject->File(name); }
    // Writes the project file (project.xml unless named) and returns its path.
    std::string WriteProject(const std::string& xml, const std::string& name = "project.xml");
    // A host document of `pages` pages (612 x 792 points, master "A-Master"
    // applied) saved at the path and closed; with a rectangle (100 x 50
    // points at 10, 20 on the first page) when asked.
    bool MakeMaster(const std::string& path, int32 pages, bool withRectangle = false);
    // Runs the publishing run with the log; the result split at ";" with
    // the folder taken off paths inside it.
    std::vector<std::string> Publish(const std::string& projectPath, int16 snapshot = 0,
                                     const std::string& snapshotFile = "", const std::string& resolution = "",
                                     int16 wholePage = 0);
    std::string Relative(const std::string& path) const;
    // The texts of the information entries of the tag, and of the error
    // entries of the function, in order.
    std::vector<std::string> Infos(const std::string& tag = "Publish") const;
    std::vector<std::string> Errors(const std::string& function = "Publish") const;
    bool HasInfo(const std::string& text, const std::string& tag = "Publish") const;
    // The open document of the file, or UIDRef::gNull.
    UIDRef OpenDocumentOf(const std::string& path) const;

    PELogWriter fLog;
    std::string fRawResult;

private:
    std::unique_ptr<TempDir> fCache, fProject;
    std::unique_ptr<ScopedHost> fHost;
};
