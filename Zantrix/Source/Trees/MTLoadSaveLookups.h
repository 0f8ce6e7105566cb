// The panels' trees offered to the document objects: the look-ups through
// which frames read a panel's tree (their template and image item), and the
// project tree's root, selection, node removal and refresh for the pages,
// snippets and masters after they changed the server. Installed when the
// plug-in loads and again before each task that needs them; a look-up
// another part installed stays.
#pragma once

namespace MTLoadSaveLookups {
void Install();
// The document links panel's refresh, when a part offers one.
void RefreshDocumentLinks();
}  // namespace MTLoadSaveLookups
