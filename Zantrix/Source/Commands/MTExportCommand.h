// `layout-host export FILE`: the specifications that the export writes
// for a saved document (its swatches, layers and styles) as one JSON object.
#pragma once
#include "IHostCommand.h"

class MTExportCommand : public IHostCommand {
public:
    int32 Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override;
};
