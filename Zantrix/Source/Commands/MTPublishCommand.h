// `layout-host publish`: the publishing run on a project file, its result
// string printed on one line.
#pragma once
#include "IHostCommand.h"

class MTPublishCommand : public IHostCommand {
public:
    int32 Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override;
};
