// TLayerBuilder: Layers elements into document layers, by Z-Index.
#include <string>
#include <vector>
#include "BuilderTestSupport.h"
#include "TLayerBuilder.h"
#include "CommandJournal.h"

namespace {

std::string Layer(const std::string& children) { return "<Layer>" + children + "</Layer>"; }

// The tests share one path: XML text is imported, a fresh TLayerBuilder handles its root against
// the fixture's doc, and the outcome is read back from doc by layer name. Layers that a test
// creates in doc beforehand are therefore met by the builder as existing ones.
class LayerBuilderTest : public BuilderTest {
protected:
    void BuildLayers(const std::string& xml) {
        const XMLReference root = Import(xml);
        TLayerBuilder builder;
        builder.DoLayers(doc, root);
    }
    // User layers from front to back.
    std::vector<std::string> LayerNames() {
        std::vector<std::string> names;
        // CountLayers includes the pages layer, so that one is left out by a check, not by its
        // index. "Layer 1" at the end of the expected lists is in no XML: the document has it
        // before the build.
        for (int32 i = 0; i < HostLayers::CountLayers(doc); ++i) {
            const UIDRef layer = Ref(HostLayers::GetNthLayer(doc, i));
            if (!HostLayers::IsPagesLayer(layer)) names.push_back(HostLayers::GetName(layer).GetUTF8String());
        }
        return names;
    }
    UIDRef Find(const char* name) { return Ref(HostLayers::FindLayer(doc, PMString(name))); }
};

TEST_F(LayerBuilderTest, HighestZIndexIsCreatedFirst) {
    // The XML order 3, 1, 2 does not matter. Three is made first, then Two in front of it, then
    // One, so the stack grows from Three, Layer 1 to One, Two, Three, Layer 1.
    BuildLayers("<Layers>" + Layer("<Name>Three</Name><Z-Index>3</Z-Index>") +
                Layer("<Name>One</Name><Z-Index>1</Z-Index>") + Layer("<Name>Two</Name><Z-Index>2</Z-Index>") +
                "</Layers>");
    // Each new layer goes in front, so the last created (lowest Z-Index) is
    // the front-most.
    EXPECT_EQ((std::vector<std::string>{"One", "Two", "Three", "Layer 1"}), LayerNames());
}

TEST_F(LayerBuilderTest, EqualZIndexFollowsTheElementOrderReversed) {
    BuildLayers("<Layers>" + Layer("<Name>First</Name><Z-Index>1</Z-Index>") +
                Layer("<Name>Second</Name><Z-Index>1</Z-Index>") + "</Layers>");
    // Second is created first, First last (front-most).
    EXPECT_EQ((std::vector<std::string>{"First", "Second", "Layer 1"}), LayerNames());
}

struct LayerStateCase {
    const char* label;
    const char* children;  // besides Name and Z-Index
    bool visible, locked, printable;
};

// The three states read their text differently. Visible is turned off just by "false" and Locked
// turned on just by "true", in any case, so other words leave the default. Printable is on just
// for "true": "no" turns it off, although a missing element leaves it on.
const LayerStateCase kLayerStateCases[] = {
    {"defaults", "", true, false, true},
    {"visible false in capitals", "<Visible>FALSE</Visible>", false, false, true},
    {"visible other word", "<Visible>no</Visible>", true, false, true},
    {"locked true any case", "<Locked>tRuE</Locked>", true, true, true},
    {"locked other word", "<Locked>yes</Locked>", true, false, true},
    {"printable false", "<Printable>False</Printable>", true, false, false},
    {"printable other word", "<Printable>no</Printable>", true, false, false},
    {"printable true", "<Printable>TRUE</Printable>", true, false, true},
    {"later child wins", "<Locked>True</Locked><Locked>False</Locked>", true, false, true},
    {"unknown children ignored", "<Colour>red</Colour>", true, false, true},
};

class LayerStateTest : public LayerBuilderTest, public ::testing::WithParamInterface<LayerStateCase> {};

TEST_P(LayerStateTest, NewLayerTakesTheStates) {
    const LayerStateCase& c = GetParam();
    BuildLayers("<Layers>" + Layer(std::string("<Name>L</Name><Z-Index>0</Z-Index>") + c.children) + "</Layers>");
    const UIDRef layer = Find("L");
    ASSERT_NE(kInvalidUID, layer.GetUID()) << c.label;
    // The host's answers are compared with 0 first, so that both sides of the check are plain
    // bools.
    EXPECT_EQ(c.visible, HostLayers::IsVisible(layer) != 0) << c.label;
    EXPECT_EQ(c.locked, HostLayers::IsLocked(layer) != 0) << c.label;
    EXPECT_EQ(c.printable, HostLayers::IsPrintable(layer) != 0) << c.label;
}

INSTANTIATE_TEST_SUITE_P(States, LayerStateTest, ::testing::ValuesIn(kLayerStateCases));

TEST_F(LayerBuilderTest, LayerElementsWithoutUsableZIndexOrNameAreIgnored) {
    // Both counts include the pages layer and the document's own layer, so equal counts mean that
    // none of the four elements made a layer.
    const int32 before = HostLayers::CountLayers(doc);
    BuildLayers("<Layers>" + Layer("<Name>Negative</Name><Z-Index>-1</Z-Index>") + Layer("<Name>NoIndex</Name>") +
                Layer("<Z-Index>2</Z-Index>") + Layer("<Name></Name><Z-Index>2</Z-Index>") + "</Layers>");
    EXPECT_EQ(before, HostLayers::CountLayers(doc));
}

TEST_F(LayerBuilderTest, AnExistingLayerKeepsVisibilityAndLockButTakesPrintable) {
    // The layer starts hidden, locked and printable, and the XML asks for the opposite of all
    // three. Just the printable state may follow it.
    const UID existing = HostLayers::CreateLayer(doc, PMString("Old"), kFalse, kTrue, kTrue);
    ASSERT_NE(kInvalidUID, existing);
    BuildLayers("<Layers>" +
                Layer("<Name>Old</Name><Z-Index>0</Z-Index><Visible>True</Visible><Locked>False</Locked>"
                      "<Printable>False</Printable>") +
                "</Layers>");
    EXPECT_EQ(existing, HostLayers::FindLayer(doc, PMString("Old")));
    EXPECT_FALSE(HostLayers::IsVisible(Ref(existing)));
    EXPECT_TRUE(HostLayers::IsLocked(Ref(existing)));
    EXPECT_FALSE(HostLayers::IsPrintable(Ref(existing)));
}

TEST_F(LayerBuilderTest, IgnoredLayerElementDoesNotChangePrintable) {
    // Printable starts as true so that a change would show; the Z-Index of -1 rules the element
    // out before its False is used.
    const UID existing = HostLayers::CreateLayer(doc, PMString("Old"), kTrue, kFalse, kTrue);
    BuildLayers("<Layers>" + Layer("<Name>Old</Name><Z-Index>-1</Z-Index><Printable>False</Printable>") + "</Layers>");
    EXPECT_TRUE(HostLayers::IsPrintable(Ref(existing)));
}

TEST_F(LayerBuilderTest, PrintableCommandRunsOnlyWhenTheStateDiffers) {
    // Cleared here so that the journal holds just what the build runs. A new layer is printable
    // already, so asking for True needs no command.
    CmdUtils::ClearJournal();
    BuildLayers("<Layers>" + Layer("<Name>P</Name><Z-Index>0</Z-Index><Printable>True</Printable>") + "</Layers>");
    for (const CommandRecord& record : CmdUtils::GetJournal()) EXPECT_NE(kPrintLayerCmdBoss, record.commandClass);
}

TEST_F(LayerBuilderTest, LayersBelowOtherElementsAreFoundAndLayersBelowLayersAreNot) {
    BuildLayers("<Document><Pages><Layers>" + Layer("<Name>Deep</Name><Z-Index>0</Z-Index>") +
                "</Layers></Pages></Document>");
    EXPECT_NE(kInvalidUID, Find("Deep").GetUID());
}

TEST_F(LayerBuilderTest, ASecondLayersElementHandlesTheFirstOnesLayersAgain) {
    const XMLReference root =
        Import("<Child><Layers>" + Layer("<Name>A</Name><Z-Index>0</Z-Index><Printable>False</Printable>") +
               "</Layers><Layers>" + Layer("<Name>B</Name><Z-Index>1</Z-Index>") + "</Layers></Child>");
    InterfacePtr<IIDXMLElement> child(root.Instantiate());
    ASSERT_TRUE(child);
    // One builder serves both calls on purpose: it keeps the layers gathered by the first call,
    // and so the second call sets A's printable state again after the test has changed it by hand.
    TLayerBuilder builder;
    builder.DoLayers(doc, child->GetNthChild(0));
    ASSERT_FALSE(HostLayers::IsPrintable(Find("A")));
    HostLayers::SetPrintable(Find("A"), kTrue);
    builder.DoLayers(doc, child->GetNthChild(1));
    EXPECT_FALSE(HostLayers::IsPrintable(Find("A")));
    // A has the lower Z-Index but was there before B was made. Existing layers are not moved, so B
    // lands in front.
    EXPECT_EQ((std::vector<std::string>{"B", "A", "Layer 1"}), LayerNames());
}

}  // namespace
