// The page XML that the server composes for a page item or a folder of
// pages from what clients saved: the page fields become the Page element's
// attributes, each frame item below the page (directly, or inside a
// snippet) its element, built from the frame XML it was last sent, with the
// story that was last sent as its text. So a page saved is given back by
// the next load. A frame that no client has sent or made yet comes as the
// publishing XML of its nearest ancestor that has one gives it (its element
// with that QuorvaneID), so a page carries every frame the server holds.
#pragma once
#include <string>

class ServerStore;

// Whether the item is a page ("P_Page"), a snippet ("P_Snippet",
// "P_MasterSnippet") or holds pages below it, so that its publishing XML
// can be composed.
bool CanComposePages(const ServerStore& store, const std::string& id);

// A page item: its "Page" element. A snippet: a "Grid" element with the
// elements of its frames. Any other item: a "Pages" element with
// the page elements of the pages below it, in tree order. "" for an
// unknown item.
std::string ComposePagesXml(const ServerStore& store, const std::string& id);

// What the server answers a request for an item's publishing XML with when
// it writes that XML for the request: the name of the file (an upload of
// the item) and its text. highRes is the request's high-resolution flag;
// intoDocument its fromLibraryBrowser flag, which the plug-in sets when it
// places the item into the front document (a page, a snippet, a frame)
// rather than having it published. Every Book the XML holds gets
// "UseHighRes" from highRes, as the real service composes it for the
// request.
// - A publishing XML file of the item's own that holds a Book: that file.
// - Without one, to be published: a document or a page that the publishing
//   XML of its nearest ancestor that has one holds comes as a project of
//   its Book with that Document alone (a page: with that Page alone among
//   the Document's pages); a snippet as a project of one document of one
//   page that holds its composed Grid.
// - Otherwise the item's pages or Grid as ComposePagesXml composes them.
// An empty name: the item's own file as it is (or nothing, when it has none).
struct ComposedXml {
    std::string name, text;
};
ComposedXml ComposePublishXml(const ServerStore& store, const std::string& id, bool highRes, bool intoDocument);

// The text with the five XML entities written for "<", ">", "&", "'" and
// '"', as the server writes attribute values.
std::string EscapeXmlText(const std::string& text);
// The rendered text of a data field: a "TextFrame" element holding the
// value as one paragraph, escaped.
std::string ComposeFieldTextXml(const std::string& value);
