// The tree core's look-ups for the document objects: the walk up a panel's
// tree of MTGeneralFunctions::GetParentOfMaster, and the upkeep of the
// project tree after a page or snippet changed on the server (the node of
// a deleted item removed, the project tree refreshed). The plug-in installs
// them when it loads; the other look-ups of the page objects keep asking
// the server.
#pragma once

namespace MTTreeLookups {
void Install();
}
