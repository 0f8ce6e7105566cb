// `layout-host store`: the session store, one "key = value" line per pair
// in key order; secrets are not shown.
#pragma once
#include "IHostCommand.h"

class MTStoreCommand : public IHostCommand {
public:
    int32 Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override;
};
