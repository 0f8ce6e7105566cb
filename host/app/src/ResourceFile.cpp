// Plug-in resource files: JSON, read with nlohmann-json. See docs/host.md
// for the format.
#include "HostApplication.h"
#include "StringTables.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

using nlohmann::json;

namespace {

struct Reader {
    const json& ids;
    std::string error;

    bool Value(const json& v, uint32& out) {
        if (v.is_number_unsigned() || v.is_number_integer()) {
            out = v.get<uint32>();
            return true;
        }
        if (!v.is_string()) return Fail("an ID must be a number or a name");
        std::string s = v.get<std::string>();
        if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
            char* end = nullptr;
            unsigned long n = std::strtoul(s.c_str() + 2, &end, 16);
            if (*end != '\0') return Fail("bad hexadecimal ID \"" + s + "\"");
            out = static_cast<uint32>(n);
            return true;
        }
        if (ids.is_object() && ids.contains(s)) return Value(ids[s], out);
        if (ObjectModel::Get().LookUpName(s, out)) return true;
        return Fail("unknown name \"" + s + "\"");
    }

    bool Interfaces(const json& list, std::vector<std::pair<PMIID, ImplementationID>>& out) {
        if (!list.is_array()) return Fail("\"interfaces\" must be a list");
        for (const json& e : list) {
            if (!e.is_array() || e.size() != 2) return Fail("an interface entry is [interface, implementation]");
            uint32 iid, impl;
            if (!Value(e[0], iid) || !Value(e[1], impl)) return false;
            out.emplace_back(PMIID(iid), ImplementationID(impl));
        }
        return true;
    }

    bool Fail(const std::string& message) {
        if (error.empty()) error = message;
        return false;
    }
};

// The command-line commands: each needs a name (a word that is no option)
// and an implementation; usage and summary are texts, order a whole
// number, default a boolean. A name is declared once, one command at most
// is the default.
bool ReadCommands(const json& doc, std::vector<HostCommandDecl>* out, std::string* error) {
    if (!doc.contains("commands")) return true;
    const json& list = doc["commands"];
    auto fail = [&](const std::string& message) {
        if (error) *error = message;
        return false;
    };
    if (!list.is_array()) return fail("\"commands\" must be a list");
    std::vector<HostCommandDecl> commands;
    for (const json& c : list) {
        auto text = [&](const char* key, std::string* value) {
            if (!c.contains(key)) return true;
            if (!c[key].is_string()) return false;
            *value = c[key].get<std::string>();
            return true;
        };
        HostCommandDecl d;
        if (!c.is_object() || !text("name", &d.name) || !text("implementation", &d.implementation) || d.name.empty() ||
            d.name[0] == '-' || d.implementation.empty())
            return fail("a command entry needs a \"name\" and an \"implementation\"");
        if (!text("usage", &d.usage) || !text("summary", &d.summary))
            return fail("command " + d.name + ": \"usage\" and \"summary\" are texts");
        if (c.contains("order")) {
            const json& order = c["order"];
            if (!order.is_number_integer() || order.get<double>() < -2147483648.0 || order.get<double>() > 2147483647.0)
                return fail("command " + d.name + ": \"order\" is a whole number");
            d.order = order.get<int32>();
        }
        if (c.contains("default")) {
            if (!c["default"].is_boolean()) return fail("command " + d.name + ": \"default\" is true or false");
            d.isDefault = c["default"].get<bool>();
        }
        for (const HostCommandDecl& other : commands) {
            if (other.name == d.name) return fail("command " + d.name + " is declared twice");
            if (other.isDefault && d.isDefault) return fail("command " + d.name + ": only one command is the default");
        }
        commands.push_back(d);
    }
    if (out) out->insert(out->end(), commands.begin(), commands.end());
    return true;
}

// The file as one JSON object; false with a message otherwise.
bool ParseResourceFile(const std::string& path, json* doc, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read the resource file " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    *doc = json::parse(text.str(), nullptr, false);
    if (doc->is_discarded() || !doc->is_object()) {
        if (error) *error = "the resource file " + path + " is not valid JSON";
        return false;
    }
    return true;
}

}  // namespace

bool ReadResourceCommands(const std::string& path, std::vector<HostCommandDecl>* commands, std::string* error) {
    json doc;
    if (!ParseResourceFile(path, &doc, error)) return false;
    std::string why;
    if (!ReadCommands(doc, commands, &why)) {
        if (error) *error = path + ": " + why;
        return false;
    }
    return true;
}

bool LoadResourceFile(const std::string& path, PluginID* pluginID, std::vector<ClassID>* services,
                      std::string* pluginName, std::vector<HostCommandDecl>* commands, std::string* error) {
    json doc;
    if (!ParseResourceFile(path, &doc, error)) return false;
    static const json kEmpty = json::object();
    const json& ids = doc.contains("ids") ? doc["ids"] : kEmpty;
    Reader r{ids, {}};

    // Everything is read and checked first; nothing is declared for a file
    // with an error in it.
    std::vector<BossClassDecl> classes;
    std::vector<std::pair<ClassID, std::vector<std::pair<PMIID, ImplementationID>>>> addIns;
    std::vector<ClassID> serviceClasses;
    uint32 pid = 0;
    if (!doc.contains("plugin") || !doc["plugin"].is_object() || !doc["plugin"].contains("id"))
        r.Fail("the resource file has no \"plugin\" entry with an \"id\"");
    else if (r.Value(doc["plugin"]["id"], pid) && pid == 0)
        r.Fail("the plug-in ID must not be 0");
    if (pluginName && doc.contains("plugin") && doc["plugin"].contains("name") && doc["plugin"]["name"].is_string())
        *pluginName = doc["plugin"]["name"].get<std::string>();

    // Class names become names that later entries may use.
    if (doc.contains("classes")) {
        for (const json& c : doc["classes"]) {
            uint32 id = 0;
            if (!c.is_object() || !c.contains("id") || !r.Value(c["id"], id)) {
                r.Fail("a class entry needs an \"id\"");
                break;
            }
            if (c.contains("name") && c["name"].is_string()) ObjectModel::Get().DefineName(c["name"], id);
        }
        for (const json& c : doc["classes"]) {
            if (!r.error.empty()) break;
            BossClassDecl d;
            uint32 id = 0, parent = 0;
            r.Value(c["id"], id);
            if (c.contains("parent") && !r.Value(c["parent"], parent)) break;
            d.id = ClassID(id);
            d.parent = ClassID(parent);
            d.owner = PluginID(pid);
            if (c.contains("name") && c["name"].is_string()) d.name = PMString(c["name"].get<std::string>());
            if (c.contains("interfaces") && !r.Interfaces(c["interfaces"], d.interfaces)) break;
            classes.push_back(d);
        }
    }
    if (doc.contains("addIns") && r.error.empty()) {
        for (const json& a : doc["addIns"]) {
            uint32 cls = 0;
            std::vector<std::pair<PMIID, ImplementationID>> list;
            if (!a.is_object() || !a.contains("class") || !r.Value(a["class"], cls) ||
                !r.Interfaces(a.value("interfaces", json::array()), list)) {
                r.Fail("an add-in entry needs a \"class\" and \"interfaces\"");
                break;
            }
            addIns.emplace_back(ClassID(cls), list);
        }
    }
    std::vector<HostCommandDecl> commandDecls;
    if (r.error.empty()) {
        std::string why;
        if (!ReadCommands(doc, &commandDecls, &why)) r.Fail(why);
    }
    if (doc.contains("services") && r.error.empty()) {
        for (const json& s : doc["services"]) {
            uint32 cls = 0;
            if (!s.is_object() || !s.contains("class") || !r.Value(s["class"], cls)) {
                r.Fail("a service entry needs a \"class\"");
                break;
            }
            serviceClasses.push_back(ClassID(cls));
        }
    }
    if (!r.error.empty()) {
        if (error) *error = path + ": " + r.error;
        return false;
    }

    for (const BossClassDecl& d : classes)
        if (ObjectModel::Get().DeclareClass(d) != kSuccess) {
            if (error) *error = path + ": class " + d.name.GetUTF8String() + " is declared twice";
            return false;
        }
    for (const auto& a : addIns) ObjectModel::Get().AddIn(a.first, PluginID(pid), a.second);
    if (pluginID) *pluginID = PluginID(pid);
    if (services) services->insert(services->end(), serviceClasses.begin(), serviceClasses.end());
    if (commands) commands->insert(commands->end(), commandDecls.begin(), commandDecls.end());
    if (doc.contains("strings") && doc["strings"].is_object())
        for (const auto& loc : doc["strings"].items())
            if (loc.value().is_object())
                for (const auto& kv : loc.value().items())
                    if (kv.value().is_string())
                        StringTables::Add(loc.key(), PMString(kv.key()), PMString(kv.value().get<std::string>()));
    return true;
}
