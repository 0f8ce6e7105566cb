// The client as the trees and their tasks use it: re-targeted from the
// session keys Username, LanguageIndex, URL, ProjectFolder and ServerHost
// before every use.
#pragma once

class TQuorvane;

class MTTreeClient {
public:
    static TQuorvane* Get();
};
