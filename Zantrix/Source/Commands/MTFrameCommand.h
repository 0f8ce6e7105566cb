// `layout-host frame`: loads a server frame item onto the current page of
// the front document, replacing the frame that showed it, as a panel's
// load does. Meant for `layout-host session` (`command frame ...`), where
// a document is open.
#pragma once
#include "IHostCommand.h"

class MTFrameCommand : public IHostCommand {
public:
    int32 Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override;
};
