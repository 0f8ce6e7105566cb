// `layout-host load`: logs in to the server, asks for an item's publishing
// XML (downloaded with its masters and images into the cache), runs the
// publishing run on it, prints its result and logs off.
#pragma once
#include "IHostCommand.h"

class MTLoadCommand : public IHostCommand {
public:
    int32 Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override;
};
