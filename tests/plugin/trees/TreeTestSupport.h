// The tree tests: a host with the plug-in, and the stand-in server on the
// trees' fixture (projects, books, documents, pages folders, pages and
// frames) with the session logged in, so the plug-in's trees fetch from
// it. The server's request log tells which tree requests were made.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IProjectTVDataModel.h"
#include "TestSupport.h"
#include "ZantrixServer.h"

class IControlView;

std::string GetSessionValue(const char* key);
void SetSessionValue(const char* key, const std::string& value);

class TreeServerTest : public ::testing::Test {
public:
    // The model of a panel's tree (AddRef'd by the pointer's holder).
    static InterfacePtr<IProjectTVDataModel> QueryModel(WidgetID panel, WidgetID tree);
    static IControlView* FindTree(WidgetID panel, WidgetID tree);

    // The ID lists of the tree requests since the log was last cleared.
    std::vector<std::string> TreeRequests() const;
    void ClearLog() { server.ClearLog(); }
    // Changes of the server's items.
    void RenameItem(const std::string& id, const std::string& name);
    void MoveItem(const std::string& id, const std::string& parent);
    void DeleteItem(const std::string& id);

    ZantrixServer server;

protected:
    void SetUp() override;
    void TearDown() override;
};
