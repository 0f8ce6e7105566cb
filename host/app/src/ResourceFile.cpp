// Plug-in resource files: JSON, read with nlohmann-json. See docs/host.md
// for the format.
#include "HostApplication.h"
#include "StringTables.h"
#include "UIResources.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "IDFile.h"

using nlohmann::json;

namespace {

// The largest resource file read.
constexpr int64 kMaxResourceFileBytes = int64(16) << 20;

// What a JSON value is, as a message names it.
const char* DescribeKind(const json& v) {
    // The library keeps three number types, which a message need not tell apart.
    switch (v.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::object:
            return "an object";
        case json::value_t::array:
            return "a list";
        case json::value_t::string:
            return "a text";
        case json::value_t::boolean:
            return "true or false";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float:
            return "a number";
        default:
            return "a value of no JSON kind";
    }
}

// A text of the file as a message quotes it: cut after a few dozen bytes.
std::string Shorten(const std::string& text, size_t mostShown = 60) {
    if (text.size() <= mostShown) return text;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to the start of
    // a character it would split. With a two-byte character at bytes 59 and 60, the cut goes from
    // 60 to 59 and the character is left out.
    size_t cut = mostShown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "...";
}

// The longest chain of "ids" names that name further names.
constexpr int kMostNameSteps = 16;

// Turns the IDs of one resource file into numbers and carries the file's error. Value only sets
// the reason in why, so that each caller can put its own place in front of it; Fail sets error,
// which ends the loading. The ids are held by reference and must outlive the reader.
struct Reader {
    const json& ids;
    std::string error;
    std::string why;  // why the last Value failed

    // An ID: a whole number from 0 to 0xFFFFFFFF, a "0x..." text, or a
    // name of "ids" or of the object model; false with the reason in `why`.
    bool Value(const json& v, uint32& out, int depth = 0) {
        if (v.is_number()) {
            // The parser stores a whole number without a sign as unsigned, so -1 and 1.0 both fail
            // the first test, and 4294967296 fails the second.
            const bool inRange = v.is_number_unsigned() && v.get<uint64_t>() <= 0xFFFFFFFFull;
            if (!inRange) return Why("the ID " + Shorten(v.dump()) + " is not a whole number from 0 to 0xFFFFFFFF");
            out = static_cast<uint32>(v.get<uint64_t>());
            return true;
        }
        if (!v.is_string()) return Why("an ID must be a number or a name, not " + std::string(DescribeKind(v)));
        const std::string s = v.get<std::string>();
        // Tested before the names, so an entry of "ids" that looks like a hexadecimal number is
        // never reached. A bare "0x" has no digits and is treated as a name.
        if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
            // Ten characters are "0x" and eight digits, the most that fit 32 bits, so the
            // conversion below cannot overflow.
            const bool digits = s.size() <= 10 && s.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos;
            if (!digits) return Why("bad hexadecimal ID \"" + Shorten(s) + "\"");
            out = static_cast<uint32>(std::strtoul(s.c_str() + 2, nullptr, 16));
            return true;
        }
        // The file's own names come before those of the object model, so a file can give a known
        // name another value for itself.
        if (ids.is_object() && ids.contains(s)) {
            // Stops names that lead back to themselves: with "a" naming "b" and "b" naming "a",
            // the depth grows by one at each step and the name is refused at 16.
            if (depth >= kMostNameSteps) return Why("the name \"" + Shorten(s) + "\" names names without end");
            return Value(ids[s], out, depth + 1);
        }
        if (ObjectModel::Get().LookUpName(s, out)) return true;
        return Why("unknown name \"" + Shorten(s) + "\"");
    }
    // An ID at the key path, failing the file with the reason.
    bool ValueAt(const json& v, uint32& out, const std::string& path) {
        // The key path goes in front of the reason, as in "plugin.id: unknown name ...".
        return Value(v, out) || Fail(path + ": " + why);
    }

    // Appends the pairs to out as they are read, so after a failure out may hold the entries
    // before the bad one; the callers then drop the list.
    bool Interfaces(const json& list, std::vector<std::pair<PMIID, ImplementationID>>& out, const std::string& path) {
        if (!list.is_array()) return Fail("\"" + path + "\" must be a list, not " + DescribeKind(list));
        for (size_t i = 0; i < list.size(); ++i) {
            const json& e = list[i];
            const std::string at = path + "[" + std::to_string(i) + "]";
            if (!e.is_array() || e.size() != 2) return Fail(at + ": an interface entry is [interface, implementation]");
            uint32 iid, impl;
            if (!ValueAt(e[0], iid, at + "[0]") || !ValueAt(e[1], impl, at + "[1]")) return false;
            out.emplace_back(PMIID(iid), ImplementationID(impl));
        }
        return true;
    }

    // Returns false so that a caller can set the reason and fail in one statement. Each call
    // replaces the reason before it.
    bool Why(const std::string& reason) {
        why = reason;
        return false;
    }
    bool Fail(const std::string& message) {
        // The first error is kept, since a later one may only follow from it.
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
        // A missing key counts as success and leaves the value as it was; only a value of another
        // kind fails. The name and the implementation are therefore tested for being empty as
        // well.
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
            // Compared as a double, because a whole number in the file can be larger than any
            // signed integer type holds; converting to int32 first would change the value before
            // it could be checked.
            if (!order.is_number_integer() || order.get<double>() < -2147483648.0 || order.get<double>() > 2147483647.0)
                return fail("command " + d.name + ": \"order\" is a whole number");
            d.order = order.get<int32>();
        }
        if (c.contains("default")) {
            if (!c["default"].is_boolean()) return fail("command " + d.name + ": \"default\" is true or false");
            d.isDefault = c["default"].get<bool>();
        }
        // Compares the new command with those before it in this file only; the same name in
        // another plug-in's file is not noticed here.
        for (const HostCommandDecl& other : commands) {
            if (other.name == d.name) return fail("command " + d.name + " is declared twice");
            if (other.isDefault && d.isDefault) return fail("command " + d.name + ": only one command is the default");
        }
        commands.push_back(d);
    }
    // Appended in one go after the whole list has passed, so a bad entry adds no command at all.
    if (out) out->insert(out->end(), commands.begin(), commands.end());
    return true;
}

// The user interface's entries (docs/host.md, "Resource file: the user
// interface"): panels and dialog layouts with their widgets, actions and
// menu entries. Read into declarations first; declared once the file's
// classes are.
struct UIReader {
    // Shared with the rest of the loading: names are looked up through it, and a failure here is
    // recorded in its error, which LoadResourceFile tests.
    Reader& r;
    PluginID plugin;
    std::vector<PanelDecl> panels;
    std::vector<DialogDecl> dialogs;
    std::vector<NodeWidgetDecl> nodeWidgets;
    std::vector<WidgetLayoutDecl> widgetLayouts;
    std::vector<NodeWidgetClassDecl> nodeWidgetClasses;
    std::vector<ActionDecl> actions;
    std::vector<MenuItemDecl> menuItems;

    // Puts the entry in front of the reason, as in "panel kMyPanel: ...", and keeps to the rule
    // that the first error stays.
    bool Fail(const std::string& where, const std::string& what) { return r.Fail(where + ": " + what); }

    // As in Flag, Whole, Reals and ID, a missing key is no error and leaves *out alone, so the
    // value the caller set beforehand serves as the default. Keys that must be there are tested by
    // the caller.
    bool Text(const json& v, const char* key, std::string* out, const std::string& where) {
        if (!v.contains(key)) return true;
        if (!v[key].is_string()) return Fail(where, std::string("\"") + key + "\" must be a text");
        *out = v[key].get<std::string>();
        return true;
    }
    bool Flag(const json& v, const char* key, bool16* out, const std::string& where) {
        if (!v.contains(key)) return true;
        if (!v[key].is_boolean()) return Fail(where, std::string("\"") + key + "\" must be true or false");
        *out = v[key].get<bool>() ? kTrue : kFalse;
        return true;
    }
    bool Whole(const json& v, const char* key, int32* out, const std::string& where) {
        if (!v.contains(key)) return true;
        if (!v[key].is_number_integer()) return Fail(where, std::string("\"") + key + "\" must be a whole number");
        // Read as 64 bits, so that 2147483648 is seen to be out of range and does not turn
        // negative.
        const int64_t n = v[key].get<int64_t>();
        if (n < INT32_MIN || n > INT32_MAX) return Fail(where, std::string("\"") + key + "\" is out of range");
        *out = static_cast<int32>(n);
        return true;
    }
    // Reads a list of exactly count numbers. The list in *out is replaced only after every element
    // has passed, so a default set by the caller survives a missing key.
    bool Reals(const json& v, const char* key, size_t count, std::vector<PMReal>* out, const std::string& where) {
        if (!v.contains(key)) return true;
        const json& a = v[key];
        bool ok = a.is_array() && a.size() == count;
        for (size_t i = 0; ok && i < count; ++i) ok = a[i].is_number() && std::isfinite(a[i].get<double>());
        if (!ok) return Fail(where, std::string("\"") + key + "\" must be " + std::to_string(count) + " numbers");
        out->clear();
        for (const json& e : a) out->push_back(e.get<double>());
        return true;
    }
    // Uses Value and not ValueAt, so that the message names the entry and the key together. An ID
    // of 0 is accepted here, and a missing key usually ends up as 0 too, since the callers start
    // from it.
    bool ID(const json& v, const char* key, uint32* out, const std::string& where) {
        if (!v.contains(key)) return true;
        if (!r.Value(v[key], *out)) return Fail(where, std::string("bad \"") + key + "\": " + r.why);
        return true;
    }
    // Unlike Text, a missing key does not keep the old value: *out becomes an empty text.
    bool Key(const json& v, const char* key, PMString* out, const std::string& where) {
        std::string text;
        if (!Text(v, key, &text, where)) return false;
        *out = PMString(text);
        return true;
    }

    // Reads the widgets of a panel, a dialog or a layout, in the order of the file. The layout's
    // own description starts each message, so a widget is reported as "panel X, widget Y: ...".
    // Whether a parent ID belongs to a widget of the same list is not checked at this point.
    bool Widgets(const json& v, std::vector<WidgetDecl>* out, const std::string& layout) {
        if (!v.contains("widgets")) return true;
        if (!v["widgets"].is_array()) return Fail(layout, "\"widgets\" must be a list");
        for (const json& w : v["widgets"]) {
            WidgetDecl d;
            std::string kind;
            uint32 id = 0, parent = 0, cls = 0;
            if (!w.is_object() || !w.contains("id") || !w.contains("kind"))
                return Fail(layout, "a widget needs an \"id\" and a \"kind\"");
            // Only an ID written as a text gives the widget a name; for a number, messages show
            // the number itself.
            if (w["id"].is_string()) d.name = w["id"].get<std::string>();
            const std::string where = layout + ", widget " + (d.name.empty() ? w["id"].dump() : d.name);
            if (!ID(w, "id", &id, where) || !Text(w, "kind", &kind, where) || !ID(w, "parent", &parent, where) ||
                !ID(w, "class", &cls, where))
                return false;
            if (!FindWidgetKind(kind, &d.kind)) return Fail(where, "unknown kind \"" + kind + "\"");
            d.id = WidgetID(id);
            d.parent = WidgetID(parent);
            d.cls = ClassID(cls);
            // The file gives left, top, width and height, while PMRect takes left, top, right and
            // bottom: [10, 20, 100, 50] becomes the rectangle 10, 20, 110, 70. Without a "frame"
            // all four are 0.
            std::vector<PMReal> frame{0, 0, 0, 0};
            int32 rsrc = 0;
            if (!Reals(w, "frame", 4, &frame, where) || !Key(w, "text", &d.text, where) ||
                !Flag(w, "translatable", &d.translatable, where) || !Flag(w, "enabled", &d.enabled, where) ||
                !Flag(w, "shown", &d.shown, where) || !Whole(w, "selected", &d.selected, where) ||
                !Whole(w, "state", &d.state, where) || !Whole(w, "rsrc", &rsrc, where) ||
                !Flag(w, "rootShown", &d.rootShown, where))
                return false;
            if (!d.rootShown && d.kind != WidgetKind::kTree) return Fail(where, "only a tree hides its root");
            if (frame[2] < 0 || frame[3] < 0) return Fail(where, "a frame's width and height must not be negative");
            d.frame = PMRect(frame[0], frame[1], frame[0] + frame[2], frame[1] + frame[3]);
            d.rsrcID = rsrc;
            if (w.contains("binding")) {
                // Words among "left", "top", "right" and "bottom".
                if (!w["binding"].is_string()) return Fail(where, "\"binding\" must be a text of edges");
                // The text is split at blanks, so "left right" sets both edges and stretches over
                // any spacing; a repeated edge changes nothing, and an empty text adds no edge.
                std::istringstream edges(w["binding"].get<std::string>());
                for (std::string edge; edges >> edge;) {
                    if (edge == "left")
                        d.binding |= IControlView::kBindLeft;
                    else if (edge == "top")
                        d.binding |= IControlView::kBindTop;
                    else if (edge == "right")
                        d.binding |= IControlView::kBindRight;
                    else if (edge == "bottom")
                        d.binding |= IControlView::kBindBottom;
                    else
                        return Fail(where, "unknown edge \"" + edge + "\" in \"binding\"");
                }
            }
            // Checked for every kind of widget, not only for those that have a state to show.
            if (d.state < 0 || d.state > 2) return Fail(where, "\"state\" must be 0, 1 or 2");
            if (w.contains("entries")) {
                if (!w["entries"].is_array()) return Fail(where, "\"entries\" must be a list of texts");
                for (const json& e : w["entries"]) {
                    if (!e.is_string()) return Fail(where, "\"entries\" must be a list of texts");
                    PMString entry(e.get<std::string>());
                    // The entries follow the widget's own "translatable", which has been read by
                    // now; an entry cannot set it for itself.
                    entry.SetTranslatable(d.translatable);
                    d.entries.push_back(entry);
                }
            }
            // Set only here because the text is read before the flag is.
            d.text.SetTranslatable(d.translatable);
            out->push_back(d);
        }
        return true;
    }

    // A missing "size" gives 0 by 0, replacing what the declaration held.
    bool Size(const json& v, PMPoint* size, const std::string& where) {
        std::vector<PMReal> s{0, 0};
        if (!Reals(v, "size", 2, &s, where)) return false;
        if (s[0] < 0 || s[1] < 0) return Fail(where, "a size must not be negative");
        *size = PMPoint(s[0], s[1]);
        return true;
    }

    // Fills the lists of declarations from the file without touching the user interface. On the
    // first bad entry it stops and leaves the lists partly filled, which does no harm because
    // LoadResourceFile then never calls Declare.
    bool Read(const json& doc) {
        for (const json& p : doc.value("panels", json::array())) {
            PanelDecl d;
            uint32 id = 0, cls = 0;
            // Tested before the entry is described, because the description below reads the "id".
            if (!p.is_object() || !p.contains("id")) return r.Fail("a panel needs an \"id\"");
            if (p["id"].is_string()) d.name = p["id"].get<std::string>();
            const std::string where = "panel " + (d.name.empty() ? p["id"].dump() : d.name);
            if (!ID(p, "id", &id, where) || !ID(p, "class", &cls, where) || !Key(p, "title", &d.title, where) ||
                !Size(p, &d.size, where) || !Flag(p, "shown", &d.shown, where) || !Widgets(p, &d.widgets, where))
                return false;
            d.id = WidgetID(id);
            d.cls = ClassID(cls);
            // Each declaration except a menu entry carries the ID of its plug-in; a menu entry
            // refers to an action instead.
            d.plugin = plugin;
            panels.push_back(d);
        }
        for (const json& v : doc.value("dialogs", json::array())) {
            DialogDecl d;
            uint32 cls = 0, def = 0;
            // The view must be written as a number here; unlike an ID, it cannot be a name of
            // "ids".
            if (!v.is_object() || !v.contains("view") || !v["view"].is_number_integer())
                return r.Fail("a dialog needs a \"view\" number");
            const std::string where = "dialog " + v["view"].dump();
            if (!Whole(v, "view", &d.view, where) || !ID(v, "class", &cls, where) ||
                !Key(v, "title", &d.title, where) || !Size(v, &d.size, where) || !ID(v, "default", &def, where) ||
                !Widgets(v, &d.widgets, where))
                return false;
            d.cls = ClassID(cls);
            d.defaultWidget = WidgetID(def);
            d.plugin = plugin;
            dialogs.push_back(d);
        }
        // Node widget layouts and widget layouts share their shape.
        auto readLayouts = [&](const char* key, const std::string& noun, std::vector<NodeWidgetDecl>* out) {
            // The key picks the list, the noun goes into the messages and out receives the result.
            // Passing the list of widget layouts as this parameter works only while
            // WidgetLayoutDecl and NodeWidgetDecl are the same type.
            for (const json& v : doc.value(key, json::array())) {
                NodeWidgetDecl d;
                uint32 id = 0, cls = 0;
                if (!v.is_object() || !v.contains("view") || !v["view"].is_number_integer() || !v.contains("id"))
                    return r.Fail("a " + noun + " needs a \"view\" number and an \"id\"");
                if (v["id"].is_string()) d.name = v["id"].get<std::string>();
                const std::string where = noun + " " + v["view"].dump();
                if (!Whole(v, "view", &d.view, where) || !ID(v, "id", &id, where) || !ID(v, "class", &cls, where) ||
                    !Size(v, &d.size, where) || !Widgets(v, &d.widgets, where))
                    return false;
                d.id = WidgetID(id);
                d.cls = ClassID(cls);
                d.plugin = plugin;
                out->push_back(d);
            }
            return true;
        };
        if (!readLayouts("nodeWidgets", "node widget", &nodeWidgets) ||
            !readLayouts("widgetLayouts", "widget layout", &widgetLayouts))
            return false;
        for (const json& v : doc.value("nodeWidgetClasses", json::array())) {
            NodeWidgetClassDecl d;
            uint32 tree = 0, cls = 0;
            // Only the tree and the class are required; without a "view" the declaration keeps its
            // own default.
            if (!v.is_object() || !v.contains("tree") || !v.contains("class"))
                return r.Fail("a node widget class needs a \"tree\" and a \"class\"");
            const std::string where = "node widget class " + v["tree"].dump();
            if (!Whole(v, "view", &d.view, where) || !ID(v, "tree", &tree, where) || !ID(v, "class", &cls, where))
                return false;
            d.tree = WidgetID(tree);
            d.cls = ClassID(cls);
            d.plugin = plugin;
            nodeWidgetClasses.push_back(d);
        }
        for (const json& a : doc.value("actions", json::array())) {
            ActionDecl d;
            uint32 id = 0, component = 0, enabling = 0;
            if (!a.is_object() || !a.contains("id") || !a.contains("component"))
                return r.Fail("an action needs an \"id\" and a \"component\"");
            if (a["id"].is_string()) d.name = a["id"].get<std::string>();
            const std::string where = "action " + (d.name.empty() ? a["id"].dump() : d.name);
            // The "enabling" value goes through ID as the others do, so it may be a number, a
            // hexadecimal text or a name.
            if (!ID(a, "id", &id, where) || !ID(a, "component", &component, where) ||
                !Key(a, "name", &d.title, where) || !Key(a, "area", &d.area, where) ||
                !Whole(a, "type", &d.actionType, where) || !ID(a, "enabling", &enabling, where) ||
                !Flag(a, "enabled", &d.enabled, where))
                return false;
            d.id = ActionID(id);
            d.component = ClassID(component);
            d.enablingType = enabling;
            d.plugin = plugin;
            actions.push_back(d);
        }
        for (const json& m : doc.value("menus", json::array())) {
            MenuItemDecl d;
            uint32 action = 0;
            if (!m.is_object() || !m.contains("action") || !m.contains("path"))
                return r.Fail("a menu entry needs an \"action\" and a \"path\"");
            const std::string where = "menu entry " + m["action"].dump();
            std::vector<PMReal> position{0};
            // Has to come before the value is fetched below, since value() throws when the key
            // holds something that is no number.
            if (m.contains("position") && !(m["position"].is_number() && std::isfinite(m["position"].get<double>())))
                return Fail(where, "\"position\" must be a number");
            if (!ID(m, "action", &action, where) || !Key(m, "path", &d.path, where)) return false;
            d.action = ActionID(action);
            // An entry without a position gets 0.
            d.position = m.value("position", 0.0);
            menuItems.push_back(d);
        }
        return true;
    }

    // Declares what was read; false with a message for the first entry the
    // user interface refuses.
    bool Declare(std::string* why) {
        // Each kind is declared in turn, and the first refusal ends the work with its reason in
        // why. Entries declared before it are not taken back here; when a plug-in fails to load,
        // Start calls Quit, which clears the user interface's declarations.
        for (const PanelDecl& d : panels)
            if (!HostUIResources::DeclarePanel(d, why)) return false;
        for (const DialogDecl& d : dialogs)
            if (!HostUIResources::DeclareDialog(d, why)) return false;
        for (const NodeWidgetDecl& d : nodeWidgets)
            if (!HostUIResources::DeclareNodeWidget(d, why)) return false;
        for (const WidgetLayoutDecl& d : widgetLayouts)
            if (!HostUIResources::DeclareWidgetLayout(d, why)) return false;
        for (const NodeWidgetClassDecl& d : nodeWidgetClasses)
            if (!HostUIResources::DeclareNodeWidgetClass(d, why)) return false;
        for (const ActionDecl& d : actions)
            if (!HostUIResources::DeclareAction(d, why)) return false;
        for (const MenuItemDecl& d : menuItems)
            if (!HostUIResources::DeclareMenuItem(d, why)) return false;
        return true;
    }
};

// The parser's reason for a text that is not JSON, with the line and the
// column where it stops being JSON: "line 3, column 5: syntax error ...".
std::string DescribeSyntaxError(const std::string& text) {
    // Accepts every event, so the parser runs on until the text stops being JSON, and then keeps
    // the reason. Nothing is built from the text.
    struct Locator : nlohmann::json_sax<json> {
        std::string reason = "syntax error";
        bool null() override { return true; }
        bool boolean(bool) override { return true; }
        bool number_integer(number_integer_t) override { return true; }
        bool number_unsigned(number_unsigned_t) override { return true; }
        bool number_float(number_float_t, const string_t&) override { return true; }
        bool string(string_t&) override { return true; }
        bool binary(binary_t&) override { return true; }
        bool start_object(std::size_t) override { return true; }
        bool key(string_t&) override { return true; }
        bool end_object() override { return true; }
        bool start_array(std::size_t) override { return true; }
        bool end_array() override { return true; }
        bool parse_error(std::size_t, const std::string&, const json::exception& e) override {
            // "[json.exception.parse_error.101] parse error at line 3, column 5: ..."
            reason = e.what();
            const size_t at = reason.find("line ");
            if (at != std::string::npos) reason.erase(0, at);
            return false;
        }
    } locator;
    // The result is not needed, as the reason is already in the locator.
    json::sax_parse(text, &locator);
    return Shorten(locator.reason, 200);
}

// The key paths a resource file gives and the kind of value each takes:
// a list of objects, an object, or an object of texts (by locale).
enum class Shape { kListOfObjects, kObject, kTables };
// CheckShapes goes through this table, so a new top-level key needs a row here to have its kind
// checked; a key that is not in it passes without a word.
const std::pair<const char*, Shape> kTopLevelShapes[] = {
    {"plugin", Shape::kObject},
    {"ids", Shape::kObject},
    {"strings", Shape::kTables},
    {"classes", Shape::kListOfObjects},
    {"addIns", Shape::kListOfObjects},
    {"services", Shape::kListOfObjects},
    {"commands", Shape::kListOfObjects},
    {"panels", Shape::kListOfObjects},
    {"dialogs", Shape::kListOfObjects},
    {"nodeWidgets", Shape::kListOfObjects},
    {"widgetLayouts", Shape::kListOfObjects},
    {"nodeWidgetClasses", Shape::kListOfObjects},
    {"actions", Shape::kListOfObjects},
    {"menus", Shape::kListOfObjects},
};

// Refuses a value of the wrong kind under a known key, naming its key
// path: "\"strings.en_US.kKey\" must be a text, not a number". The
// entries' own keys are checked as they are read.
bool CheckShapes(const json& doc, std::string* error) {
    auto wrong = [error](const std::string& path, const char* kind, const json& v) {
        *error = "\"" + Shorten(path) + "\" must be " + kind + ", not " + DescribeKind(v);
        return false;
    };
    // Once this loop is through, the code that reads the lists can rely on each known key, where
    // present, having its kind, and on list entries being objects.
    for (const auto& [key, shape] : kTopLevelShapes) {
        if (!doc.contains(key)) continue;
        const json& v = doc[key];
        const std::string path = key;
        if (shape == Shape::kListOfObjects) {
            if (!v.is_array()) return wrong(path, "a list", v);
            for (size_t i = 0; i < v.size(); ++i)
                if (!v[i].is_object()) return wrong(path + "[" + std::to_string(i) + "]", "an object", v[i]);
            continue;
        }
        if (!v.is_object()) return wrong(path, "an object", v);
        // Only the string tables go deeper: each locale must hold an object, and each entry of
        // that object a text.
        if (shape != Shape::kTables) continue;
        for (const auto& locale : v.items()) {
            if (!locale.value().is_object()) return wrong(path + "." + locale.key(), "an object", locale.value());
            for (const auto& entry : locale.value().items())
                if (!entry.value().is_string())
                    return wrong(path + "." + locale.key() + "." + entry.key(), "a text", entry.value());
        }
    }
    // A named copy, because items() refers to the object it is called on, and a temporary would be
    // gone while the loop still runs.
    const json ids = doc.value("ids", json::object());
    for (const auto& entry : ids.items())
        if (!entry.value().is_number() && !entry.value().is_string())
            return wrong("ids." + entry.key(), "a number or a name", entry.value());
    // True for a missing key or a text; otherwise wrong writes the message and gives false.
    auto text = [&](const json& object, const char* key, const std::string& path) {
        return !object.contains(key) || object[key].is_string() || wrong(path + "." + key, "a text", object[key]);
    };
    // LoadResourceFile fetches these names as texts without testing them again, and the library
    // throws for a value of another kind.
    if (doc.contains("plugin") && !text(doc["plugin"], "name", "plugin")) return false;
    const json& classes = doc.value("classes", json::array());
    for (size_t i = 0; i < classes.size(); ++i)
        if (!text(classes[i], "name", "classes[" + std::to_string(i) + "]")) return false;
    return true;
}

// The text and value of the file whose commands were read last: layout-host
// reads the commands before it loads the plug-in, which reads the same file
// again; a file read again with the very same text takes the value read
// before instead of being parsed and checked once more.
struct KeptResourceFile {
    // Guards both the text and the value, which belong together: an empty text means that nothing
    // is kept.
    std::mutex lock;
    std::string text;
    json doc;
};
KeptResourceFile& KeptFile() {
    static KeptResourceFile kept;
    return kept;
}

// The file as one JSON object of the right shape; false with a message
// otherwise. Only a regular file of at most kMaxResourceFileBytes is read.
// *readText (when given) becomes the text read.
bool ParseResourceFile(const std::string& path, json* doc, std::string* error, std::string* readText = nullptr) {
    auto fail = [&](const std::string& message) {
        if (error) *error = message;
        return false;
    };
    FILE* file = FileUtils::OpenRegularFile(IDFile(path));
    if (!file)
        return fail("the resource file " + path + " cannot be read: " + FileUtils::DescribeUnreadable(IDFile(path)));
    // The size first, so a large file is refused unread; the reading stops
    // at the bound as well, for a file that grows meanwhile.
    struct stat info {};
    // A file of exactly 16777216 bytes still passes; one byte more is refused.
    bool tooLarge = ::fstat(fileno(file), &info) == 0 && info.st_size > kMaxResourceFileBytes;
    std::string text;
    char buffer[65536];
    for (size_t n; !tooLarge && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        text.append(buffer, n);
        // Tested after each block, so at most one buffer of 64 KiB is read past the bound.
        tooLarge = static_cast<int64>(text.size()) > kMaxResourceFileBytes;
    }
    // Must be asked before fclose, after which the stream can no longer be used.
    const bool readWhole = !std::ferror(file);
    std::fclose(file);
    if (tooLarge)
        return fail("the resource file " + path + " cannot be read: it is larger than " +
                    std::to_string(kMaxResourceFileBytes >> 20) + " MiB");
    if (!readWhole) return fail("the resource file " + path + " cannot be read: " + std::strerror(errno));
    {
        KeptResourceFile& kept = KeptFile();
        const std::lock_guard<std::mutex> hold(kept.lock);
        // The path plays no part, since the value depends on the text alone. Without the test for
        // an empty text, an empty file would match an empty store and pass with a null value in
        // place of being refused as invalid JSON.
        const bool same = !kept.text.empty() && kept.text == text;
        if (same) *doc = std::move(kept.doc);
        // Emptied whether it matched or not, so a kept value serves one reading at most and is not
        // held in memory for the rest of the run.
        kept.text.clear();
        kept.doc = json();
        if (same) {
            // This way out skips the checks below: only ReadResourceCommands fills the store, with
            // a value that has passed them.
            if (readText) *readText = std::move(text);
            return true;
        }
    }
    *doc = json::parse(text, nullptr, false);
    // The parser was told not to throw, so bad text gives a discarded value without a reason. The
    // text is parsed a second time for the message, and only in this case.
    if (doc->is_discarded())
        return fail("the resource file " + path + " is not valid JSON: " + DescribeSyntaxError(text));
    if (!doc->is_object())
        return fail("the resource file " + path + " holds " + DescribeKind(*doc) + ", not an object");
    std::string why;
    if (!CheckShapes(*doc, &why)) return fail(path + ": " + why);
    // Moved out last, because the message for a syntax error still needs the text.
    if (readText) *readText = std::move(text);
    return true;
}

}  // namespace

// Reads the file, takes its commands and then leaves text and value for the LoadResourceFile that
// is likely to follow. The commands are added to those already in the list, so several files can
// be gathered in one.
bool ReadResourceCommands(const std::string& path, std::vector<HostCommandDecl>* commands, std::string* error) {
    json doc;
    std::string text;
    if (!ParseResourceFile(path, &doc, error, &text)) return false;
    std::string why;
    if (!ReadCommands(doc, commands, &why)) {
        if (error) *error = path + ": " + why;
        return false;
    }
    // Reached only when the commands are good as well, so a refused file is parsed afresh next
    // time. Both are moved because nothing below uses them.
    KeptResourceFile& kept = KeptFile();
    const std::lock_guard<std::mutex> hold(kept.lock);
    kept.text = std::move(text);
    kept.doc = std::move(doc);
    return true;
}

bool LoadResourceFile(const std::string& path, PluginID* pluginID, std::vector<ClassID>* services,
                      std::string* pluginName, std::vector<HostCommandDecl>* commands, std::string* error) {
    json doc;
    if (!ParseResourceFile(path, &doc, error)) return false;
    // Static, so that the reader's reference to the ids stays valid when the file has none.
    static const json kEmpty = json::object();
    const json& ids = doc.contains("ids") ? doc["ids"] : kEmpty;
    // The one reader for the whole file. Each step below runs only while its error is empty, so
    // the first mistake ends the reading and is the one reported.
    Reader r{ids, {}, {}};

    // Everything is read and checked first; nothing is declared for a file
    // with an error in it.
    std::vector<BossClassDecl> classes;
    std::vector<std::pair<ClassID, std::vector<std::pair<PMIID, ImplementationID>>>> addIns;
    std::vector<ClassID> serviceClasses;
    uint32 pid = 0;
    // An ID that cannot be read is reported by ValueAt itself; 0 is refused separately, because
    // Value accepts it as a number.
    if (!doc.contains("plugin") || !doc["plugin"].contains("id"))
        r.Fail("the resource file has no \"plugin\" entry with an \"id\"");
    else if (r.ValueAt(doc["plugin"]["id"], pid, "plugin.id") && pid == 0)
        r.Fail("the plug-in ID must not be 0");
    if (pluginName && doc.contains("plugin") && doc["plugin"].contains("name"))
        *pluginName = doc["plugin"]["name"].get<std::string>();

    // Class names become names that later entries may use.
    const json& classList = doc.value("classes", json::array());
    // A pass of its own that gives every class its name before any parent or interface is read, so
    // a class may name a parent that stands further down the list.
    for (size_t i = 0; i < classList.size() && r.error.empty(); ++i) {
        const json& c = classList[i];
        uint32 id = 0;
        if (!c.contains("id")) {
            r.Fail("classes[" + std::to_string(i) + "]: a class entry needs an \"id\"");
            break;
        }
        if (!r.ValueAt(c["id"], id, "classes[" + std::to_string(i) + "].id")) break;
        // Reader::Value looks names up in the object model, so the name has to be there at once
        // and cannot wait for the declarations below.
        if (c.contains("name")) ObjectModel::Get().DefineName(c["name"], id);
    }
    for (size_t i = 0; i < classList.size() && r.error.empty(); ++i) {
        const json& c = classList[i];
        const std::string path = "classes[" + std::to_string(i) + "]";
        BossClassDecl d;
        uint32 id = 0, parent = 0;
        // The result is not tested, since the first pass has already read the same value.
        r.Value(c["id"], id);
        // A class without a "parent" keeps 0 as its parent.
        if (c.contains("parent") && !r.ValueAt(c["parent"], parent, path + ".parent")) break;
        d.id = ClassID(id);
        d.parent = ClassID(parent);
        d.owner = PluginID(pid);
        if (c.contains("name")) d.name = PMString(c["name"].get<std::string>());
        if (c.contains("interfaces") && !r.Interfaces(c["interfaces"], d.interfaces, path + ".interfaces")) break;
        classes.push_back(d);
    }
    // The list returned by value() is a copy, which this reference keeps alive to the end of the
    // function.
    const json& addInList = doc.value("addIns", json::array());
    for (size_t i = 0; i < addInList.size() && r.error.empty(); ++i) {
        const json& a = addInList[i];
        const std::string path = "addIns[" + std::to_string(i) + "]";
        uint32 cls = 0;
        std::vector<std::pair<PMIID, ImplementationID>> list;
        if (!a.contains("class") || !a.contains("interfaces")) {
            r.Fail(path + ": an add-in entry needs a \"class\" and \"interfaces\"");
            break;
        }
        // The class may be one of this file's, as their names are known by now, or one known to
        // the object model already.
        if (!r.ValueAt(a["class"], cls, path + ".class") || !r.Interfaces(a["interfaces"], list, path + ".interfaces"))
            break;
        addIns.emplace_back(ClassID(cls), list);
    }
    // Collected locally first, so the caller's list stays as it was when a later entry fails.
    std::vector<HostCommandDecl> commandDecls;
    if (r.error.empty()) {
        std::string why;
        if (!ReadCommands(doc, &commandDecls, &why)) r.Fail(why);
    }
    const json& serviceList = doc.value("services", json::array());
    for (size_t i = 0; i < serviceList.size() && r.error.empty(); ++i) {
        const std::string path = "services[" + std::to_string(i) + "]";
        uint32 cls = 0;
        if (!serviceList[i].contains("class")) {
            r.Fail(path + ": a service entry needs a \"class\"");
            break;
        }
        if (!r.ValueAt(serviceList[i]["class"], cls, path + ".class")) break;
        // Only the ID is noted. Whether the class offers the start-up service is found out when
        // RunServices asks for it.
        serviceClasses.push_back(ClassID(cls));
    }
    // The empty braces are the seven lists, in the order the struct declares them, so a new member
    // before or among them must be added here too.
    UIReader ui{r, PluginID(pid), {}, {}, {}, {}, {}, {}, {}};
    // The result can be ignored because every failure is also recorded in the reader's error,
    // tested next.
    if (r.error.empty()) ui.Read(doc);
    // The one way out for mistakes found while reading. Below this point the entries are handed to
    // the object model and the user interface, which can still refuse them.
    if (!r.error.empty()) {
        if (error) *error = path + ": " + r.error;
        return false;
    }

    for (const BossClassDecl& d : classes)
        if (ObjectModel::Get().DeclareClass(d) != kSuccess) {
            if (error) *error = path + ": class " + d.name.GetUTF8String() + " is declared twice";
            return false;
        }
    // Follows the classes, so that an add-in can extend a class this same file declares.
    for (const auto& a : addIns) ObjectModel::Get().AddIn(a.first, PluginID(pid), a.second);
    std::string why;
    // Comes after classes and add-ins, because widgets, actions and dialogs name classes by ID.
    if (!ui.Declare(&why)) {
        if (error) *error = path + ": " + why;
        return false;
    }
    // The ID, the services and the commands go to the caller only now that nothing can fail any
    // more, and each may be nil for a caller that does not want it. Services and commands are
    // added behind what the lists already hold.
    if (pluginID) *pluginID = PluginID(pid);
    if (services) services->insert(services->end(), serviceClasses.begin(), serviceClasses.end());
    if (commands) commands->insert(commands->end(), commandDecls.begin(), commandDecls.end());
    // Added last, locale by locale: an entry "kKey" under "en_US" is stored for that locale under
    // that key. The copy has a name so that it outlives the loop over its items.
    const json strings = doc.value("strings", json::object());
    for (const auto& loc : strings.items())
        for (const auto& kv : loc.value().items())
            StringTables::Add(loc.key(), PMString(kv.key()), PMString(kv.value().get<std::string>()));
    return true;
}
