// The list of IDs drives the constants, the resource file's "ids" block and
// the plug-in's factory list: the three agree.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "ObjectModel.h"
#include "TestSupport.h"
#include "ZantrixID.h"

namespace {

struct ListedID {
    std::string name;
    uint32 value;
    bool built;  // implementations only: registered by the plug-in
};

enum Space { kInterfaces, kClasses, kImplementations, kActions, kWidgets };
// A new space has to be added here as well as to Listed, whose final branch treats whatever it
// doesn't recognise as implementations.
const Space kSpaces[] = {kInterfaces, kClasses, kImplementations, kActions, kWidgets};

std::vector<ListedID> Listed(Space space) {
    std::vector<ListedID> out;
// One expansion yields both the constant's spelling and its compiled value, so name and number
// can't drift apart. The offset is ignored: the number checked is the one the constant really
// holds.
#define ZX_LISTED(name, offset) out.push_back({#name, name.Get(), false});
// The state word is turned into text and compared, so any word other than Built counts as not
// built.
#define ZX_LISTED_IMPLEMENTATION(name, offset, state) \
    out.push_back({#name, name.Get(), std::string(#state) == "Built"});
    if (space == kInterfaces) {
        ZX_INTERFACE_IDS(ZX_LISTED)
    } else if (space == kClasses) {
        ZX_CLASS_IDS(ZX_LISTED)
    } else if (space == kActions) {
        ZX_ACTION_IDS(ZX_LISTED)
    } else if (space == kWidgets) {
        ZX_WIDGET_IDS(ZX_LISTED)
    } else {
        ZX_IMPLEMENTATION_IDS(ZX_LISTED_IMPLEMENTATION)
    }
#undef ZX_LISTED
#undef ZX_LISTED_IMPLEMENTATION
    return out;
}

nlohmann::json ResourceFile() {
    const std::string library = PluginLibraryPath();
    // Looks beside the plug-in library: "/a/b/lib.so" becomes "/a/b/Zantrix.resources.json".
    // Without a slash, npos + 1 wraps to 0 and the bare file name remains.
    const std::string path = library.substr(0, library.rfind('/') + 1) + "Zantrix.resources.json";
    // Parsing without exceptions turns malformed text into a discarded value, which the is_object
    // check in the test below rejects.
    return nlohmann::json::parse(ReadFileText(path), nullptr, false);
}

uint32 Number(const nlohmann::json& text) {
    // Base 16 accepts the 0x prefix, so "0x149700" reads as 1349376. A missing or non-string entry
    // becomes 0 and fails the comparison with a non-zero ID.
    return text.is_string() ? static_cast<uint32>(std::stoul(text.get<std::string>(), nullptr, 16)) : 0;
}

TEST(PlugInIDs, EachSpaceHasDistinctNumbersAtThePrefix) {
    for (Space space : kSpaces) {
        std::set<uint32> seen;
        // The widgets of the later panels lie further from the prefix.
        const uint32 span = space == kWidgets ? 0x1000 : 0x100;
        for (const ListedID& id : Listed(space)) {
            // The set is new for each space, so the same number may occur in two spaces but not
            // twice in one.
            EXPECT_TRUE(seen.insert(id.value).second) << id.name << " repeats a number";
            EXPECT_GE(id.value, kMTPrefix) << id.name;
            EXPECT_LT(id.value, kMTPrefix + span) << id.name;
        }
    }
    // Pins the size of the list; adding or removing an implementation means changing this number
    // too.
    EXPECT_EQ(58u, Listed(kImplementations).size());
}

TEST(PlugInIDs, TheResourceFileNamesEveryListedIDAndNoOther) {
    const nlohmann::json file = ResourceFile();
    ASSERT_TRUE(file.is_object());
    ASSERT_TRUE(file.contains("ids"));
    const nlohmann::json& ids = file["ids"];
    // Starts at 1 for kMTPluginID, which is checked separately from the spaces. Once every listed
    // name has been found, equal sizes prove that the file holds no further name.
    size_t count = 1;
    EXPECT_EQ(kMTPluginID.Get(), Number(ids.value("kMTPluginID", nlohmann::json())));
    for (Space space : kSpaces)
        for (const ListedID& id : Listed(space)) {
            ++count;
            ASSERT_TRUE(ids.contains(id.name)) << id.name;
            EXPECT_EQ(id.value, Number(ids[id.name])) << id.name;
        }
    EXPECT_EQ(count, ids.size());
}

TEST(PlugInIDs, TheFactoriesAreTheBuiltImplementations) {
    // Declared before the host so that it is destroyed after it, keeping the folder in place while
    // the host runs.
    TempDir cache;
    ScopedHost host(cache.Path());
    ASSERT_TRUE(host.Started()) << host.Error();
    std::set<uint32> registered;
    const std::vector<ImplementationID> implementations = ObjectModel::Get().GetImplementations(kMTPluginID);
    for (ImplementationID id : implementations) registered.insert(id.Get());
    // Each exactly once.
    EXPECT_EQ(registered.size(), implementations.size());
    std::set<uint32> built;
    for (const ListedID& id : Listed(kImplementations))
        if (id.built) built.insert(id.value);
    // Equality works both ways: it catches a built implementation without a factory and a factory
    // whose entry isn't marked Built.
    EXPECT_EQ(built, registered);
    // Every implementation the resource file's classes and add-ins name is built.
    const nlohmann::json file = ResourceFile();
    std::set<std::string> builtNames;
    for (const ListedID& id : Listed(kImplementations))
        if (id.built) builtNames.insert(id.name);
    for (const char* group : {"classes", "addIns"})
        for (const nlohmann::json& entry : file.value(group, nlohmann::json::array()))
            for (const nlohmann::json& pair : entry.value("interfaces", nlohmann::json::array())) {
                const std::string implementation = pair.at(1).get<std::string>();
                // This is a starts-with test; implementation names with another prefix aren't
                // checked against the list.
                if (implementation.rfind("kMT", 0) == 0) {
                    EXPECT_EQ(1u, builtNames.count(implementation)) << implementation;
                }
            }
}

}  // namespace
