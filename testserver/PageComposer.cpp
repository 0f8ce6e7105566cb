#include "PageComposer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <utility>
#include <pugixml.hpp>
#include <vector>

#include "FixtureFiles.h"
#include "ServerStore.h"

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool IsPage(const StoreItem& item) { return Lower(item.templateName) == "p_page"; }

bool IsSnippet(const StoreItem& item) {
    const std::string t = Lower(item.templateName);
    return t == "p_snippet" || t == "p_mastersnippet";
}

// The element of a frame item by its template; "" for an item that is no
// frame.
std::string FrameTag(const std::string& templateName) {
    static const std::pair<const char*, const char*> kTags[] = {{"p_textframe", "TextFrame"},
                                                                {"p_imageframe", "ImageFrame"},
                                                                {"p_emptyimageframe", "ImageFrame"},
                                                                {"p_rectangle", "Rectangle"},
                                                                {"p_ellipse", "Ellipse"},
                                                                {"p_path", "Path"},
                                                                {"p_polygon", "Path"},
                                                                {"p_line", "Line"},
                                                                {"p_stickynote", "StickyNote"}};
    const std::string t = Lower(templateName);
    for (const auto& [name, tag] : kTags)
        if (t == name) return tag;
    return {};
}

// The attributes that a page takes from its fields, in this order.
const char* const kPageFields[] = {"HorizontalGuides", "VerticalGuides", "Margin",    "Width",
                                   "Height",           "Transition",     "Direction", "Speed"};

std::string Attribute(const std::string& name, const std::string& value) {
    return " " + name + "=\"" + EscapeXmlText(value) + "\"";
}

// Collects what pugixml prints.
struct TextWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

// The node as XML text, without white space added.
std::string OuterXml(const pugi::xml_node& node) {
    TextWriter writer;
    node.print(writer, "", pugi::format_raw);
    return std::move(writer.text);
}

std::string InnerXml(const pugi::xml_node& node) {
    std::string out;
    for (const pugi::xml_node& child : node.children()) out += OuterXml(child);
    return out;
}

// One attribute set: its simple attributes as XML attributes (names that are
// no XML names are left out), its nested ones as element content.
struct AttributeSet {
    std::string attributes;
    std::string content;
    std::vector<std::string> names;
};

bool IsXmlName(const std::string& name) {
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
    return true;
}

AttributeSet ReadSet(const pugi::xml_node& set) {
    AttributeSet out;
    for (const pugi::xml_node& attr : set.children("attr")) {
        const std::string name = attr.attribute("name").value();
        if (attr.first_child()) {
            out.content += InnerXml(attr);
        } else if (IsXmlName(name) && std::find(out.names.begin(), out.names.end(), name) == out.names.end()) {
            out.attributes += Attribute(name, attr.attribute("value").value());
            out.names.push_back(name);
        }
    }
    return out;
}

bool Names(const AttributeSet& set, const char* name) {
    return std::find(set.names.begin(), set.names.end(), name) != set.names.end();
}

// The labels a frame element carries besides its saved attributes.
std::string Labels(const StoreItem& item, const AttributeSet& set) {
    std::string out;
    if (!Names(set, "QuorvaneID")) out += Attribute("QuorvaneID", item.id);
    auto group = item.fields.find("GroupID");
    if (!Names(set, "GroupID") && group != item.fields.end() && !group->second.empty())
        out += Attribute("GroupID", group->second);
    return out;
}

// The story of a text frame item: the last one sent, else the text of its
// latest static text item.
std::string StoryOf(const ServerStore& store, const StoreItem& item) {
    if (!item.contentXml.empty()) return item.contentXml;
    for (auto c = item.children.rbegin(); c != item.children.rend(); ++c) {
        const StoreItem* child = store.Find(*c);
        const std::string t = child ? Lower(child->templateName) : std::string();
        if (t != "p_statictext" && t != "p_text") continue;
        auto text = child->fields.find("Text");
        if (text != child->fields.end()) return text->second;
    }
    return {};
}

// Reads the publishing XML file of the fixture (only a plain name below
// files/) into doc with the parse options; false when it cannot be read.
bool LoadPublishedFile(const ServerStore& store, const std::string& file, pugi::xml_document& doc, unsigned options) {
    const std::string name = FixtureFileName("/files/" + file);
    return !name.empty() && doc.load_file((std::filesystem::path(store.Folder()) / "files" / name).c_str(), options);
}

// The item's nearest ancestor with a publishing XML file; nil when none
// has one.
const StoreItem* PublishingAncestor(const ServerStore& store, const StoreItem& item) {
    size_t depth = 0;
    const StoreItem* holder = store.Find(item.parent);
    for (; holder && holder->publishXml.empty() && depth <= store.ItemCount(); ++depth)
        holder = store.Find(holder->parent);
    return holder && !holder->publishXml.empty() ? holder : nullptr;
}

// The element that carries the QuorvaneID; empty when none does.
pugi::xml_node FindItemElement(const pugi::xml_node& root, const std::string& id) {
    return root.find_node([&](const pugi::xml_node& node) {
        return node.type() == pugi::node_element && id == node.attribute("QuorvaneID").value();
    });
}

// The publishing XML files that a composition reads, each parsed once.
class PublishedFiles {
public:
    explicit PublishedFiles(const ServerStore& store) : fStore(store) {}

    // The element that carries the item's QuorvaneID in the publishing XML
    // of the item's nearest ancestor that has one; empty when none does.
    pugi::xml_node FindElement(const StoreItem& item) {
        const StoreItem* holder = PublishingAncestor(fStore, item);
        if (!holder) return {};
        return FindItemElement(Parsed(holder->publishXml), item.id);
    }

private:
    const pugi::xml_document& Parsed(const std::string& file) {
        std::unique_ptr<pugi::xml_document>& doc = fFiles[file];
        if (doc) return *doc;
        doc = std::make_unique<pugi::xml_document>();
        LoadPublishedFile(fStore, file, *doc, pugi::parse_default);
        return *doc;
    }

    const ServerStore& fStore;
    std::map<std::string, std::unique_ptr<pugi::xml_document>> fFiles;
};

// A frame that no client has saved yet: its element in the publishing XML
// the server composed it into, with its "GroupID" field when the element
// has none. "" when that XML holds no element of the frame's kind for it.
std::string PublishedFrameXml(PublishedFiles& published, const StoreItem& item, const std::string& tag) {
    pugi::xml_node element = published.FindElement(item);
    if (!element || tag != element.name()) return {};
    pugi::xml_document copy;
    element = copy.append_copy(element);
    auto group = item.fields.find("GroupID");
    if (!element.attribute("GroupID") && group != item.fields.end() && !group->second.empty())
        element.append_attribute("GroupID") = group->second.c_str();
    return OuterXml(element);
}

// The element of one frame item; "" when it is no frame, or was never saved
// and was never composed, or its XML cannot be read.
std::string FrameXml(const ServerStore& store, PublishedFiles& published, const StoreItem& item) {
    const std::string tag = FrameTag(item.templateName);
    if (tag.empty()) return {};
    // The frame XML of the last frames save, else the attributes the item
    // was made with, else what the server composed for it.
    const std::string& saved = item.itemXml.empty() ? item.attributesXml : item.itemXml;
    if (saved.empty()) return PublishedFrameXml(published, item, tag);
    pugi::xml_document doc;
    if (!doc.load_string(saved.c_str(), pugi::parse_default)) return {};
    if (const pugi::xml_node image = doc.child("Image")) {
        // <Image><attrs>frame</attrs><attrs itemId="...">image</attrs></Image>
        const pugi::xml_node frameSet = image.child("attrs");
        const AttributeSet frame = ReadSet(frameSet);
        std::string xml = "<" + tag + frame.attributes + Labels(item, frame) + ">";
        for (pugi::xml_node set = frameSet.next_sibling("attrs"); set; set = set.next_sibling("attrs")) {
            const AttributeSet picture = ReadSet(set);
            const std::string id = set.attribute("itemId").value();
            xml += "<Image" + picture.attributes +
                   (id.empty() || Names(picture, "QuorvaneID") ? std::string() : Attribute("QuorvaneID", id)) + "/>";
        }
        return xml + "</" + tag + ">";
    }
    const pugi::xml_node set = doc.child("attrs");
    if (!set) return {};
    const AttributeSet frame = ReadSet(set);
    std::string content = frame.content;
    if (tag == "TextFrame") content = StoryOf(store, item);
    return "<" + tag + frame.attributes + Labels(item, frame) + ">" + content + "</" + tag + ">";
}

std::string PageXml(const ServerStore& store, PublishedFiles& published, const StoreItem& page) {
    std::string xml = "<Page" + Attribute("QuorvaneID", page.id);
    auto field = [&](const char* name) -> const std::string* {
        auto it = page.fields.find(name);
        return it == page.fields.end() ? nullptr : &it->second;
    };
    if (const std::string* number = field("PageNumber"); number && !number->empty())
        xml += Attribute("Number", *number);
    const std::string* prefix = field("MasterPrefix");
    const std::string* base = field("MasterBase");
    if (prefix && base && *base != "None") xml += Attribute("MasterPrefix", *prefix) + Attribute("MasterBase", *base);
    for (const char* name : kPageFields)
        if (const std::string* value = field(name); value && !value->empty()) xml += Attribute(name, *value);
    xml += ">";
    // The frames: children of the page, and children of its snippets.
    for (const std::string& c : page.children) {
        const StoreItem* child = store.Find(c);
        if (!child) continue;
        if (Lower(child->templateName) == "p_snippet") {
            for (const std::string& f : child->children)
                if (const StoreItem* frame = store.Find(f)) xml += FrameXml(store, published, *frame);
        } else {
            xml += FrameXml(store, published, *child);
        }
    }
    return xml + "</Page>";
}

// Writes every Book's "UseHighRes" from the flag; false when the XML
// holds no Book.
bool WriteUseHighRes(pugi::xml_node root, bool highRes) {
    struct Books : pugi::xml_tree_walker {
        bool highRes = false, found = false;
        bool for_each(pugi::xml_node& node) override {
            if (node.type() != pugi::node_element || std::strcmp(node.name(), "Book") != 0) return true;
            pugi::xml_attribute flag = node.attribute("UseHighRes");
            if (!flag) flag = node.append_attribute("UseHighRes");
            flag = highRes ? "True" : "False";
            found = true;
            return true;
        }
    } books;
    books.highRes = highRes;
    root.traverse(books);
    return books.found;
}

// The whole document as XML text, as it was read: its own declaration, no
// white space added.
std::string DocumentXml(const pugi::xml_document& doc) {
    TextWriter writer;
    doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration | pugi::format_no_empty_element_tags);
    return std::move(writer.text);
}

// How a publishing XML file given for a request is read: everything it
// holds kept (the white space between elements is text in a paragraph).
constexpr unsigned kWholeFile = pugi::parse_full | pugi::parse_ws_pcdata;

// Keeps of the element's parent only the element among the siblings of its
// tag.
void KeepAlone(const pugi::xml_node& element) {
    for (pugi::xml_node sibling = element.parent().child(element.name()), next; sibling; sibling = next) {
        next = sibling.next_sibling(element.name());
        if (sibling != element) element.parent().remove_child(sibling);
    }
}

// The nearest ancestor of the node with the tag; empty when none.
pugi::xml_node AncestorNamed(pugi::xml_node node, const char* tag) {
    node = node.parent();
    while (node && std::strcmp(node.name(), tag) != 0) node = node.parent();
    return node;
}

// A project of a document or a page alone, from the publishing XML of the
// item's nearest ancestor that has one: its Book with that Document alone
// and, for a page, that Page alone among the Document's pages. "" when the
// XML holds no Document or Page of the item.
std::string ProjectOfElement(const ServerStore& store, const StoreItem& item, bool highRes) {
    const StoreItem* holder = PublishingAncestor(store, item);
    pugi::xml_document doc;
    if (!holder || !LoadPublishedFile(store, holder->publishXml, doc, kWholeFile)) return {};
    const pugi::xml_node element = FindItemElement(doc, item.id);
    const bool isPage = std::strcmp(element.name(), "Page") == 0;
    const pugi::xml_node document = isPage ? AncestorNamed(element, "Document") : element;
    const pugi::xml_node book = AncestorNamed(document, "Book");
    if (std::strcmp(document.name(), "Document") != 0 || !book) return {};
    KeepAlone(book);
    KeepAlone(document);
    if (isPage) KeepAlone(element);
    WriteUseHighRes(doc, highRes);
    return DocumentXml(doc);
}

// A project of a snippet's frames alone: one document of one page that
// holds its Grid (lengths in millimetres, as the plug-in builds a snippet).
std::string ProjectOfSnippet(const ServerStore& store, const StoreItem& item, bool highRes) {
    const std::string names = Attribute("Name", item.name) + Attribute("QuorvaneID", item.id);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project Units=\"mm\" RequestSender=\"1\"><Books><Book" +
           names + Attribute("UseHighRes", highRes ? "True" : "False") + "><Documents><Document" + names +
           "><Pages><Page Number=\"1\">" + ComposePagesXml(store, item.id) +
           "</Page></Pages></Document></Documents></Book></Books></Project>\n";
}

}  // namespace

ComposedXml ComposePublishXml(const ServerStore& store, const std::string& id, bool highRes, bool intoDocument) {
    const StoreItem* item = store.Find(id);
    if (!item) return {};
    const char* name = highRes ? "publish-highres.xml" : "publish-lowres.xml";
    if (!item->publishXml.empty()) {
        pugi::xml_document doc;
        if (!LoadPublishedFile(store, item->publishXml, doc, kWholeFile) || !WriteUseHighRes(doc, highRes)) return {};
        return {name, DocumentXml(doc)};
    }
    if (!intoDocument) {
        std::string project = ProjectOfElement(store, *item, highRes);
        if (project.empty() && IsSnippet(*item)) project = ProjectOfSnippet(store, *item, highRes);
        if (!project.empty()) return {name, std::move(project)};
    }
    if (CanComposePages(store, id)) return {"pages.xml", ComposePagesXml(store, id)};
    return {};
}

bool CanComposePages(const ServerStore& store, const std::string& id) {
    const StoreItem* item = store.Find(id);
    if (!item) return false;
    if (IsPage(*item) || IsSnippet(*item)) return true;
    for (const StoreItem* d : store.Descendants(id))
        if (IsPage(*d)) return true;
    return false;
}

std::string ComposePagesXml(const ServerStore& store, const std::string& id) {
    const StoreItem* item = store.Find(id);
    if (!item) return {};
    PublishedFiles published(store);
    if (IsPage(*item)) return PageXml(store, published, *item);
    if (IsSnippet(*item)) {
        std::string xml = "<Grid>";
        for (const std::string& f : item->children)
            if (const StoreItem* frame = store.Find(f)) xml += FrameXml(store, published, *frame);
        return xml + "</Grid>";
    }
    std::string xml = "<Pages>";
    for (const StoreItem* d : store.Descendants(id))
        if (IsPage(*d)) xml += PageXml(store, published, *d);
    return xml + "</Pages>";
}

std::string EscapeXmlText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '\'':
                out += "&apos;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string ComposeFieldTextXml(const std::string& value) {
    return "<TextFrame><ParagraphStyle Style=\"[Basic Paragraph]\">" + EscapeXmlText(value) +
           "</ParagraphStyle></TextFrame>";
}
