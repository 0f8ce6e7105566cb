// The XML structure of a document: elements, attributes, text pieces, and
// the import of an XML file.
#include "XMLReference.h"
#include "DocFileIO.h"
#include "FieldTable.h"

#include <pugixml.hpp>
#include <unordered_set>
#include <utility>

#include <algorithm>
#include <unordered_map>

using namespace docmodel;

namespace {

constexpr int32 kMaxXMLDepth = 1000;

const std::u32string kNoTag;

struct XNode {
    uint32 parent = 0;
    const std::u32string* tag = &kNoTag;  // one of its tree's tags
    std::vector<std::pair<std::u32string, std::u32string>> attrs;
    std::vector<uint32> children;
    std::vector<std::u32string> pieces{std::u32string()};  // children + 1
};

struct XTree {
    std::unordered_map<uint32, XNode> nodes;  // by element ID
    // Each tag once: a document repeats a few tags over many elements.
    std::unordered_set<std::u32string> tags;
    uint32 root = 0;
    uint32 next = 1;
    const std::u32string* Tag(std::u32string tag) { return &*tags.insert(std::move(tag)).first; }
};

XTree* TreeOf(Doc* d) { return d ? static_cast<XTree*>(d->xml.get()) : nil; }

XNode* NodeOf(const XMLReference& ref, XTree** tree = nil) {
    Doc* d = FindDoc(ref.GetDataBase());
    XTree* t = TreeOf(d);
    if (tree) *tree = t;
    if (!t) return nil;
    auto it = t->nodes.find(ref.GetID());
    return it == t->nodes.end() ? nil : &it->second;
}

std::u32string U32(const WideString& w) { return w.GetText(); }
WideString W(const std::u32string& s) { return WideString(s); }

void RemoveSubtree(XTree* t, uint32 id) {
    std::vector<uint32> stack{id};
    while (!stack.empty()) {
        uint32 n = stack.back();
        stack.pop_back();
        auto it = t->nodes.find(n);
        if (it == t->nodes.end()) continue;
        for (uint32 c : it->second.children) stack.push_back(c);
        t->nodes.erase(it);
    }
}

class XMLElement : public IIDXMLElement {
public:
    explicit XMLElement(const XMLReference& ref) : fRef(ref) {}
    IPMUnknown* QueryInterface(PMIID iid) const override {
        if (iid == IID_IUNKNOWN || iid == IID_IXMLELEMENT) {
            AddRef();
            return const_cast<XMLElement*>(this);
        }
        return nil;
    }
    void AddRef() const override { ++fRefs; }
    void Release() const override {
        if (--fRefs <= 0) delete this;
    }

    XMLReference GetXMLReference() const override { return fRef; }
    WideString GetTagString() const override {
        XNode* n = NodeOf(fRef);
        return n ? W(*n->tag) : WideString();
    }
    void SetTag(const WideString& tag) override {
        XTree* t = nil;
        XNode* n = NodeOf(fRef, &t);
        if (!n || tag.empty()) return;
        n->tag = t->Tag(U32(tag));
        Touch(FindDoc(fRef.GetDataBase()));
    }
    XMLReference GetParent() const override {
        XNode* n = NodeOf(fRef);
        return (n && n->parent) ? XMLReference(fRef.GetDataBase(), n->parent) : kInvalidXMLReference;
    }
    int32 GetChildCount() const override {
        XNode* n = NodeOf(fRef);
        return n ? static_cast<int32>(n->children.size()) : 0;
    }
    XMLReference GetNthChild(int32 index) const override {
        XNode* n = NodeOf(fRef);
        if (!n || index < 0 || index >= static_cast<int32>(n->children.size())) return kInvalidXMLReference;
        return XMLReference(fRef.GetDataBase(), n->children[index]);
    }
    int32 FindChild(const XMLReference& child) const override {
        XNode* n = NodeOf(fRef);
        if (!n || child.GetDataBase() != fRef.GetDataBase()) return -1;
        for (size_t i = 0; i < n->children.size(); ++i)
            if (n->children[i] == child.GetID()) return static_cast<int32>(i);
        return -1;
    }
    bool16 HasAttribute(const WideString& name) const override {
        XNode* n = NodeOf(fRef);
        if (!n) return kFalse;
        for (const auto& a : n->attrs)
            if (a.first == name.GetText()) return kTrue;
        return kFalse;
    }
    WideString GetAttributeValue(const WideString& name) const override {
        XNode* n = NodeOf(fRef);
        if (!n) return WideString();
        for (const auto& a : n->attrs)
            if (a.first == name.GetText()) return W(a.second);
        return WideString();
    }
    int32 GetAttributeCount() const override {
        XNode* n = NodeOf(fRef);
        return n ? static_cast<int32>(n->attrs.size()) : 0;
    }
    WideString GetAttributeNameAt(int32 index) const override {
        XNode* n = NodeOf(fRef);
        if (!n || index < 0 || index >= static_cast<int32>(n->attrs.size())) return WideString();
        return W(n->attrs[index].first);
    }
    void SetAttribute(const WideString& name, const WideString& value) override {
        XNode* n = NodeOf(fRef);
        if (!n || name.empty()) return;
        Touch(FindDoc(fRef.GetDataBase()));
        for (auto& a : n->attrs)
            if (a.first == name.GetText()) {
                a.second = U32(value);
                return;
            }
        n->attrs.emplace_back(U32(name), U32(value));
    }
    void RemoveAttribute(const WideString& name) override {
        XNode* n = NodeOf(fRef);
        if (!n) return;
        for (auto it = n->attrs.begin(); it != n->attrs.end(); ++it)
            if (it->first == name.GetText()) {
                n->attrs.erase(it);
                Touch(FindDoc(fRef.GetDataBase()));
                return;
            }
    }
    WideString GetTextPiece(int32 index) const override {
        XNode* n = NodeOf(fRef);
        if (!n || index < 0 || index >= static_cast<int32>(n->pieces.size())) return WideString();
        return W(n->pieces[index]);
    }
    WideString GetTextContent() const override {
        XTree* t = nil;
        XNode* n = NodeOf(fRef, &t);
        if (!n) return WideString();
        std::u32string out;
        // (node, next piece index) pairs: piece i, then child i, ...
        std::vector<std::pair<const XNode*, size_t>> stack{{n, 0}};
        while (!stack.empty()) {
            auto& top = stack.back();
            const XNode* node = top.first;
            size_t i = top.second;
            if (i < node->pieces.size()) out += node->pieces[i];
            if (i < node->children.size()) {
                top.second = i + 1;
                auto it = t->nodes.find(node->children[i]);
                if (it != t->nodes.end()) stack.emplace_back(&it->second, 0);
            } else {
                stack.pop_back();
            }
        }
        return W(out);
    }
    XMLReference AddChild(const WideString& tag) override {
        XTree* t = nil;
        XNode* n = NodeOf(fRef, &t);
        if (!n || tag.empty()) return kInvalidXMLReference;
        uint32 id = t->next++;
        XNode child;
        child.parent = fRef.GetID();
        child.tag = t->Tag(U32(tag));
        t->nodes[id] = std::move(child);
        n = &t->nodes[fRef.GetID()];
        n->children.push_back(id);
        n->pieces.emplace_back();
        Touch(FindDoc(fRef.GetDataBase()));
        return XMLReference(fRef.GetDataBase(), id);
    }
    void SetTextPiece(int32 index, const WideString& text) override {
        XNode* n = NodeOf(fRef);
        if (!n || index < 0 || index >= static_cast<int32>(n->pieces.size())) return;
        n->pieces[index] = U32(text);
        Touch(FindDoc(fRef.GetDataBase()));
    }
    bool16 RemoveChild(const XMLReference& child) override {
        XTree* t = nil;
        XNode* n = NodeOf(fRef, &t);
        int32 index = FindChild(child);
        if (!n || index < 0) return kFalse;
        n->children.erase(n->children.begin() + index);
        // the pieces around the child join
        n->pieces[index] += n->pieces[index + 1];
        n->pieces.erase(n->pieces.begin() + index + 1);
        RemoveSubtree(t, child.GetID());
        Touch(FindDoc(fRef.GetDataBase()));
        return kTrue;
    }

private:
    XMLReference fRef;
    mutable int32 fRefs = 1;
};

// Builds nodes from a parsed file into the tree; 0 on failure (bad UTF-8,
// too deep). Walks without recursion.
uint32 BuildFrom(XTree* t, const pugi::xml_node& top, int32 maxDepth = kMaxXMLDepth) {
    std::vector<uint32> made;
    auto fail = [&]() {
        for (uint32 id : made) t->nodes.erase(id);
        return 0u;
    };
    struct Step {
        pugi::xml_node node;
        uint32 parent;
        int32 depth;
    };
    std::vector<Step> stack{{top, 0, 1}};
    uint32 rootID = 0;
    while (!stack.empty()) {
        Step s = stack.back();
        stack.pop_back();
        if (s.depth > maxDepth) return fail();
        uint32 id = t->next++;
        made.push_back(id);
        XNode n;
        n.parent = s.parent;
        std::u32string tag;
        if (!HostUnicode::DecodeUTF8(s.node.name(), tag)) return fail();
        n.tag = t->Tag(std::move(tag));
        for (pugi::xml_attribute a : s.node.attributes()) {
            std::u32string name, value;
            if (!HostUnicode::DecodeUTF8(a.name(), name) || !HostUnicode::DecodeUTF8(a.value(), value)) return fail();
            n.attrs.emplace_back(std::move(name), std::move(value));
        }
        std::vector<pugi::xml_node> elements;
        // Each list at its size: a large structure holds many small lists.
        size_t count = 0;
        for (pugi::xml_node c : s.node.children()) count += c.type() == pugi::node_element ? 1 : 0;
        elements.reserve(count);
        n.children.reserve(count);
        n.pieces.reserve(count + 1);
        for (pugi::xml_node c : s.node.children()) {
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
                std::u32string text;
                if (!HostUnicode::DecodeUTF8(c.value(), text)) return fail();
                n.pieces.back() += text;
            } else if (c.type() == pugi::node_element) {
                elements.push_back(c);
                n.pieces.emplace_back();
            }
        }
        t->nodes.emplace(id, std::move(n));
        if (s.parent)
            t->nodes[s.parent].children.push_back(id);
        else
            rootID = id;
        // children in reverse so that they are made in document order
        for (auto it = elements.rbegin(); it != elements.rend(); ++it) stack.push_back(Step{*it, id, s.depth + 1});
    }
    return rootID;
}

ErrorCode ImportParsed(const UIDRef& document, pugi::xml_document& parsed) {
    Doc* d = FindDoc(document);
    if (!d || document.GetUID() != d->root) return kFailure;
    pugi::xml_node top = parsed.document_element();
    if (!top) return kFailure;
    return RunCommand(kImportXMLFileCmdBoss, UIDList(document), [&](UIDList&) -> ErrorCode {
        XTree* t = TreeOf(d);
        if (!t) return kFailure;
        uint32 id = BuildFrom(t, top);
        if (!id) return kFailure;
        if (t->root) RemoveSubtree(t, t->root);
        t->root = id;
        Touch(d);
        return kSuccess;
    });
}

// The parsed file's top element as the last child of the element, in one
// import command on the element's document.
ErrorCode ImportParsedInto(const XMLReference& parent, pugi::xml_document& parsed) {
    Doc* d = FindDoc(parent.GetDataBase());
    XTree* t = nil;
    if (!d || d->isBook || !NodeOf(parent, &t) || !t) return kFailure;
    pugi::xml_node top = parsed.document_element();
    if (!top) return kFailure;
    const uint32 parentID = parent.GetID();
    return RunCommand(kImportXMLFileCmdBoss, UIDList(UIDRef(d->db.get(), d->root)), [&](UIDList&) -> ErrorCode {
        auto it = t->nodes.find(parentID);
        if (it == t->nodes.end()) return kFailure;
        // Nesting counts from the structure's root, as a whole-file import does.
        int32 depth = 1;
        for (uint32 up = it->second.parent; up && depth <= kMaxXMLDepth; ++depth) up = t->nodes[up].parent;
        if (depth >= kMaxXMLDepth) return kFailure;
        uint32 id = BuildFrom(t, top, kMaxXMLDepth - depth);
        if (!id) return kFailure;
        t->nodes[id].parent = parentID;
        XNode& p = t->nodes[parentID];
        p.children.push_back(id);
        p.pieces.emplace_back();
        Touch(d);
        return kSuccess;
    });
}

// No DOCTYPE nodes and no entity expansion; character data of blanks only
// (the indentation between elements) is kept as text.
const unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata;

void AppendTo(pugi::xml_node out, XTree* t, uint32 id, int32 depth) {
    auto it = t->nodes.find(id);
    if (it == t->nodes.end() || depth > kMaxXMLDepth) return;
    const XNode& n = it->second;
    pugi::xml_node e = out.append_child(HostUnicode::EncodeUTF8(*n.tag).c_str());
    for (const auto& a : n.attrs)
        e.append_attribute(HostUnicode::EncodeUTF8(a.first).c_str()) = HostUnicode::EncodeUTF8(a.second).c_str();
    for (size_t i = 0; i < n.pieces.size(); ++i) {
        if (!n.pieces[i].empty())
            e.append_child(pugi::node_pcdata).set_value(HostUnicode::EncodeUTF8(n.pieces[i]).c_str());
        if (i < n.children.size()) AppendTo(e, t, n.children[i], depth + 1);
    }
}

}  // namespace

// ---------------------------------------------------------------- XMLReference

const XMLReference kInvalidXMLReference;

XMLReference::XMLReference(IDataBase* db, uint32 elementID)
    : fDB(db), fSerial(db ? db->GetSerial() : 0), fID(elementID) {}

IDataBase* XMLReference::GetDataBase() const { return IDataBase::IsLive(fDB, fSerial) ? fDB : nil; }

bool16 XMLReference::IsValid() const { return NodeOf(*this) != nil; }

IIDXMLElement* XMLReference::Instantiate() const {
    if (!IsValid()) return nil;
    return new XMLElement(*this);
}

bool XMLReference::operator<(const XMLReference& o) const {
    if (fSerial != o.fSerial) return fSerial < o.fSerial;
    return fID < o.fID;
}

// ---------------------------------------------------------------- store

namespace docmodel {

void InitXMLStructure(Doc* d) {
    auto t = std::make_shared<XTree>();
    XNode root;
    root.tag = t->Tag(U"Root");
    t->root = t->next++;
    t->nodes[t->root] = std::move(root);
    d->xml = t;
}

nlohmann::json WriteXMLStructure(Doc* d) {
    nlohmann::json j = nlohmann::json::object();
    nlohmann::json nodes = nlohmann::json::array();
    if (!WriteXMLStructureNodes(d, &j, [&](nlohmann::json&& n) { nodes.push_back(std::move(n)); })) return j;
    j["nodes"] = std::move(nodes);
    return j;
}

namespace {
using hostfile::FieldReader;
using hostfile::FieldTable;

nlohmann::json WriteText(const std::u32string& text) { return HostUnicode::EncodeUTF8(text); }

void ReadText(FieldReader& r, const nlohmann::json& j, std::u32string& text) {
    if (!j.is_string() || !HostUnicode::DecodeUTF8(j.get_ref<const std::string&>(), text)) r.Fail();
}

// A list of the JSON values `write` makes, read back by `read` in each
// element's scope.
template <class T>
nlohmann::json WriteEach(const std::vector<T>& list, nlohmann::json (*write)(const T&)) {
    nlohmann::json out = nlohmann::json::array();
    for (const T& e : list) out.push_back(write(e));
    return out;
}

template <class T>
void ReadEach(FieldReader& r, const nlohmann::json& j, std::vector<T>& list,
              void (*read)(FieldReader&, const nlohmann::json&, T&)) {
    list.clear();
    hostfile::ReadValues(r, j, list, read);
}

using Attribute = std::pair<std::u32string, std::u32string>;

nlohmann::json WriteAttribute(const Attribute& a) { return {WriteText(a.first), WriteText(a.second)}; }

void ReadAttribute(FieldReader& r, const nlohmann::json& j, Attribute& a) {
    if (!j.is_array() || j.size() != 2) {
        r.Fail();
        return;
    }
    ReadText(r, j[0], a.first);
    ReadText(r, j[1], a.second);
}

nlohmann::json WriteChild(const uint32& id) { return id; }
void ReadChild(FieldReader& r, const nlohmann::json& j, uint32& id) { id = r.U32(j); }

// An element of the structure (its ID is the key of its node, written
// beside its fields as "id"). The tag is one of the tree's tags: reading
// needs the tree.
FieldTable<XNode> NodeFields(XTree* tree) {
    return {
        hostfile::U32("parent", &XNode::parent),
        hostfile::Value(
            "tag", &XNode::tag, [](const std::u32string* tag) { return WriteText(*tag); },
            [tree](FieldReader& r, const nlohmann::json& j, const std::u32string*& tag) {
                std::u32string text;
                ReadText(r, j, text);
                if (tree) tag = tree->Tag(std::move(text));
            }),
        hostfile::Value(
            "attributes", &XNode::attrs, [](const std::vector<Attribute>& a) { return WriteEach(a, &WriteAttribute); },
            [](FieldReader& r, const nlohmann::json& j, std::vector<Attribute>& a) {
                ReadEach(r, j, a, &ReadAttribute);
            }),
        hostfile::Value(
            "children", &XNode::children, [](const std::vector<uint32>& c) { return WriteEach(c, &WriteChild); },
            [](FieldReader& r, const nlohmann::json& j, std::vector<uint32>& c) { ReadEach(r, j, c, &ReadChild); }),
        hostfile::Value(
            "pieces", &XNode::pieces, [](const std::vector<std::u32string>& p) { return WriteEach(p, &WriteText); },
            [](FieldReader& r, const nlohmann::json& j, std::vector<std::u32string>& p) {
                ReadEach(r, j, p, &ReadText);
            }),
    };
}
}  // namespace

bool WriteXMLStructureNodes(Doc* d, nlohmann::json* head, const std::function<void(nlohmann::json&&)>& node) {
    XTree* t = TreeOf(d);
    if (!t) return false;
    (*head)["root"] = t->root;
    (*head)["next"] = t->next;
    if (!node) return true;
    // in ID order, so that a saved structure reads the same every time
    std::vector<const std::pair<const uint32, XNode>*> ordered;
    ordered.reserve(t->nodes.size());
    for (const auto& e : t->nodes) ordered.push_back(&e);
    std::sort(ordered.begin(), ordered.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    const FieldTable<XNode> fields = NodeFields(nil);
    uint32 previous = 0;
    for (const auto* entry : ordered) {
        nlohmann::json n = hostfile::WriteFields(fields, entry->second);
        // an ID that follows the previous node's is left out; the parents
        // follow from the children, and text pieces that are all empty from
        // their count
        if (entry->first != previous + 1) n["id"] = entry->first;
        previous = entry->first;
        n.erase("parent");
        const std::vector<std::u32string>& pieces = entry->second.pieces;
        if (std::all_of(pieces.begin(), pieces.end(), [](const std::u32string& p) { return p.empty(); }))
            n.erase("pieces");
        node(std::move(n));
    }
    return true;
}

bool ReadXMLStructure(Doc* d, const nlohmann::json& j, FieldReader& r) {
    auto t = std::make_shared<XTree>();
    t->root = r.U32(j, "root");
    t->next = r.U32(j, "next");
    if (!r.IsOK()) return false;
    const FieldTable<XNode> fields = NodeFields(t.get());
    std::unordered_map<uint32, size_t> indexOf;  // for the key paths of the checks below
    uint32 previous = 0;
    r.Elements(j, "nodes", [&](size_t index, const nlohmann::json& n) {
        // no ID: the one after the previous node's
        const uint32 id = n.is_object() && !n.contains("id") ? previous + 1 : r.U32(n, "id");
        previous = id;
        XNode x;
        hostfile::ReadFields(r, fields, n, x);
        if (!r.IsOK()) return;
        // no pieces: as many empty ones as the children need
        if (n.is_object() && !n.contains("pieces")) x.pieces.assign(x.children.size() + 1, std::u32string());
        if (id == 0 || id >= t->next || t->nodes.count(id)) {
            r.FailMember("id");
            return;
        }
        if (x.pieces.size() != x.children.size() + 1) {
            r.FailMember("pieces");
            return;
        }
        t->nodes.emplace(id, std::move(x));
        indexOf[id] = index;
    });
    if (!r.IsOK()) return false;
    // a child without its parent (none written) takes the node that lists it
    for (const auto& e : t->nodes)
        for (uint32 child : e.second.children) {
            auto it = t->nodes.find(child);
            if (it != t->nodes.end() && it->second.parent == 0) it->second.parent = e.first;
        }
    // every child must exist and name this node as its parent; the root must exist
    if (!t->nodes.count(t->root) || t->nodes[t->root].parent != 0) return r.FailMember("root");
    for (const auto& e : t->nodes)
        for (size_t i = 0; i < e.second.children.size(); ++i) {
            auto it = t->nodes.find(e.second.children[i]);
            if (it == t->nodes.end() || it->second.parent != e.first)
                return r.FailAt(r.GetPath() + ".nodes[" + std::to_string(indexOf[e.first]) + "].children[" +
                                std::to_string(i) + "]");
        }
    d->xml = t;
    return true;
}

}  // namespace docmodel

// ---------------------------------------------------------------- HostXML

namespace HostXML {

XMLReference GetRootElement(const UIDRef& document) {
    Doc* d = FindDoc(document);
    if (!d || document.GetUID() != d->root) return kInvalidXMLReference;
    XTree* t = TreeOf(d);
    return (t && t->root) ? XMLReference(d->db.get(), t->root) : kInvalidXMLReference;
}

ErrorCode ImportXMLFile(const UIDRef& document, const IDFile& file) {
    if (!HostDocuments::IsDocument(document) || !FileUtils::DoesFileExist(file) || FileUtils::IsDirectory(file))
        return kFailure;
    pugi::xml_document parsed;
    if (!parsed.load_file(file.GetPath().c_str(), kParseOptions)) return kFailure;
    return ImportParsed(document, parsed);
}

ErrorCode ImportXMLString(const UIDRef& document, const std::string& utf8) {
    if (!HostDocuments::IsDocument(document)) return kFailure;
    pugi::xml_document parsed;
    if (!parsed.load_buffer(utf8.data(), utf8.size(), kParseOptions, pugi::encoding_utf8)) return kFailure;
    return ImportParsed(document, parsed);
}

ErrorCode ImportXMLFileInto(const XMLReference& parent, const IDFile& file) {
    if (!parent.IsValid() || !FileUtils::DoesFileExist(file) || FileUtils::IsDirectory(file)) return kFailure;
    pugi::xml_document parsed;
    if (!parsed.load_file(file.GetPath().c_str(), kParseOptions)) return kFailure;
    return ImportParsedInto(parent, parsed);
}

std::string ExportXMLString(const XMLReference& element) {
    XTree* t = nil;
    if (!NodeOf(element, &t)) return std::string();
    pugi::xml_document out;
    AppendTo(out, t, element.GetID(), 1);
    struct Writer : pugi::xml_writer {
        std::string text;
        void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
    } w;
    out.save(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return w.text;
}

int32 CountElements(const UIDRef& document) {
    Doc* d = FindDoc(document);
    XTree* t = TreeOf(d);
    return t ? static_cast<int32>(t->nodes.size()) : 0;
}

}  // namespace HostXML
