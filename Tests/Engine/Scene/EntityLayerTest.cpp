/*
 * Tests the tree of layer groups, the masks built from it for shown, in-game and frozen layers,
 * and the static table that finds a layer by its id. The fixture builds a three-level tree whose
 * nodes belong to the layer system, and its reset in the teardown destroys them. Masks use the id
 * itself as the bit number, while the table keeps a layer at id minus 1. The table and the scene
 * variation are global, so layer systems alive at the same time share them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Core/RTTIPropertyKinds.h"
#include "Engine/Scene/EntityLayer.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// Id 40, for example, is bit 8 of word 1.
bool Bit(const uint32_t mask[LAYER_MASK_WORDS], uint32_t id) { return (mask[id / 32] >> (id % 32)) & 1u; }

// Makes a copy that a layer or group can own as its name. The pointer starts as null because
// Assign has no earlier text to replace.
char* Text(const char* text)
{
    char* copy = nullptr;
    RTTIOwnedText::Assign(copy, text);
    return copy;
}

EntityLayer* NewLayer(const char* name, uint8_t id)
{
    EntityLayer* layer = new EntityLayer();
    layer->Name = Text(name);
    // Goes through SetId because that also enters the layer in the id table; the id alone would
    // leave the table without it.
    layer->SetId(id);
    return layer;
}

EntityLayerGroup* NewGroup(const char* name)
{
    EntityLayerGroup* group = new EntityLayerGroup();
    group->Name = Text(name);
    return group;
}

// LAYERS: Default(1), Walls(3); Interior: Floors(4), Lights(5); Interior/Upstairs: Roof(6)
class EntityLayerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gSceneVariation = 255;
        Walls = NewLayer("Walls", 3);
        Layers.Root.AddLayer(Walls);
        Interior = NewGroup("Interior");
        Floors = NewLayer("Floors", 4);
        Lights = NewLayer("Lights", 5);
        Interior->AddLayer(Floors);
        Interior->AddLayer(Lights);
        Upstairs = NewGroup("Upstairs");
        Roof = NewLayer("Roof", 6);
        Upstairs->AddLayer(Roof);
        Interior->Children.Add(Upstairs);
        Layers.Root.Children.Add(Interior);
    }
    void TearDown() override
    {
        Layers.Reset();
        gSceneVariation = 255;
    }

    EntityLayerSystem Layers;
    // These only point into the tree below Layers.Root; a test that removes or resets a layer must
    // not use its pointer afterwards.
    EntityLayer* Walls = nullptr;
    EntityLayer* Floors = nullptr;
    EntityLayer* Lights = nullptr;
    EntityLayer* Roof = nullptr;
    EntityLayerGroup* Interior = nullptr;
    EntityLayerGroup* Upstairs = nullptr;
};
}  // namespace

TEST_F(EntityLayerTest, ResetLeavesTheDefaultLayerActive)
{
    Layers.Reset();
    EXPECT_STREQ(Layers.Root.Name, "LAYERS");
    EXPECT_TRUE(Layers.Root.Expanded);
    ASSERT_EQ(Layers.Root.Layers.Size(), 1);
    EXPECT_EQ(Layers.Root.Children.Size(), 0);
    EntityLayer* layer = Layers.Root.Layers[0];
    EXPECT_STREQ(layer->Name, "Default");
    EXPECT_EQ(layer->GetId(), 1);
    EXPECT_TRUE(layer->Persistent);
    EXPECT_FALSE(layer->GUID.IsZero());
    // Id 1 sits in slot 0 of the table.
    EXPECT_EQ(EntityLayer::LayersById[0], layer);
    EXPECT_EQ(Layers.ActiveLayerId, 1);
    // The layers of before are gone from the table.
    for (uint32_t id = 2; id <= MAX_ENTITY_LAYERS; ++id)
        EXPECT_EQ(EntityLayer::LayersById[id - 1], nullptr) << id;
    uint32_t shown[LAYER_MASK_WORDS], inGame[LAYER_MASK_WORDS], frozen[LAYER_MASK_WORDS];
    Layers.GetShownLayersMask(shown);
    Layers.GetInGameLayersMask(inGame);
    Layers.GetFrozenLayersMask(frozen);
    for (uint32_t w = 0; w < LAYER_MASK_WORDS; ++w)
    {
        // All bits are set although only one layer exists, because ids without a layer count as
        // shown; in the frozen mask they count as not frozen.
        EXPECT_EQ(shown[w], 0xFFFFFFFFu);
        EXPECT_EQ(inGame[w], 0xFFFFFFFFu);
        EXPECT_EQ(frozen[w], 0u);
    }
}

TEST_F(EntityLayerTest, HidingInGameByNameGroupAndPattern)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough, since the lambdas capture nothing and get the layer
        // system as an argument.
        void (*hide)(EntityLayerSystem&);
        bool shownInGame[7];  // ids 0 to 6
    };
    const Case cases[] = {
        {"layer by name", [](EntityLayerSystem& s) { EXPECT_NE(s.HideLayerInGame("Walls", true), nullptr); },
         {true, true, true, false, true, true, true}},
        {"group and its subgroups", [](EntityLayerSystem& s) { s.HideLayerGroupInGame("Interior", true); },
         {true, true, true, true, false, false, false}},
        {"subgroup only", [](EntityLayerSystem& s) { s.HideLayerGroupInGame("Upstairs", true); },
         {true, true, true, true, true, true, false}},
        {"pattern", [](EntityLayerSystem& s) { s.HideLayersInGameByPattern("oo", true); },
         {true, true, true, true, false, true, false}},
        {"the root's own name finds no group", [](EntityLayerSystem& s) { s.HideLayerGroupInGame("LAYERS", true); },
         {true, true, true, true, true, true, true}},
        {"unknown layer", [](EntityLayerSystem& s) { EXPECT_EQ(s.HideLayerInGame("Nope", true), nullptr); },
         {true, true, true, true, true, true, true}},
    };
    // The cases share one tree, so each must undo its hiding before the next one starts. The
    // pattern "oo" is found inside the names Floors and Roof, which explains the cleared bits 4
    // and 6.
    for (const Case& c : cases)
    {
        c.hide(Layers);
        uint32_t mask[LAYER_MASK_WORDS];
        Layers.GetInGameLayersMask(mask);
        for (uint32_t id = 0; id < 7; ++id)
            EXPECT_EQ(Bit(mask, id), c.shownInGame[id]) << c.what << " id " << id;
        EXPECT_TRUE(Bit(mask, 200)) << "an id without layer counts as shown";
        // Show everything again.
        Layers.Root.SetVisibleInGameRecursive(true);
    }
    Layers.HideLayerInGame("Walls", true);
    Layers.HideLayerInGame("Walls", false);
    EXPECT_TRUE(Walls->VisibleInGame);
}

TEST_F(EntityLayerTest, ShownAndFrozenMasks)
{
    // Reaches the layers of the subgroup too, so ids 4, 5 and 6 go dark. Roof is also frozen,
    // which shows that a hidden layer still counts in the frozen mask.
    Interior->SetVisibleRecursive(false);
    Roof->Frozen = true;
    Walls->Frozen = true;
    // With the scene variation at 255 this mask has no effect, so layer 3 is still expected to be
    // shown in the first check.
    Walls->SceneVariationMask = 1u << 2;
    uint32_t shown[LAYER_MASK_WORDS], frozen[LAYER_MASK_WORDS];
    Layers.GetShownLayersMask(shown);
    Layers.GetFrozenLayersMask(frozen);
    const bool expectedShown[7] = {true, true, true, true, false, false, false};
    const bool expectedFrozen[7] = {false, false, false, true, false, false, true};
    for (uint32_t id = 0; id < 7; ++id)
    {
        EXPECT_EQ(Bit(shown, id), expectedShown[id]) << id;
        EXPECT_EQ(Bit(frozen, id), expectedFrozen[id]) << id;
    }
    // A scene variation hides layers without its bit (taken modulo 32).
    gSceneVariation = 34;
    // 34 modulo 32 is 2, the one bit that Walls has. Variation 3 asks for bit 3, which Walls lacks
    // and the default layer has.
    Layers.GetShownLayersMask(shown);
    EXPECT_TRUE(Bit(shown, 3));
    gSceneVariation = 3;
    Layers.GetShownLayersMask(shown);
    EXPECT_FALSE(Bit(shown, 3));
    EXPECT_TRUE(Bit(shown, 1));
}

TEST_F(EntityLayerTest, GroupSearches)
{
    // Announces the assertion that removing a layer from the wrong group raises near the end of
    // this test.
    const TestSupport::ExpectedAssertions assertionsExpected{"ind >= 0 && \"Layer to delete not found\""};
    EXPECT_EQ(Layers.Root.FindLayerByName("Roof"), Roof);
    EXPECT_EQ(Layers.Root.FindLayerByName("Default"), Layers.Root.Layers[0]);
    EXPECT_EQ(Layers.Root.FindGroupByName("Upstairs"), Upstairs);
    // The search by name looks at the groups below the root but not at the root itself, while the
    // search by layer can return the root.
    EXPECT_EQ(Layers.Root.FindGroupByName("LAYERS"), nullptr);
    EXPECT_EQ(Layers.Root.FindGroupContainingLayer(Roof), Upstairs);
    EXPECT_EQ(Layers.Root.FindGroupContainingLayer(Walls), &Layers.Root);
    EXPECT_EQ(Interior->IndexOfLayer(Lights), 1);
    // Index lookups stay within one group: Walls belongs to the root, so Interior does not know
    // it, and Upstairs is a grandchild of the root and not a child.
    EXPECT_EQ(Interior->IndexOfLayer(Walls), -1);
    EXPECT_EQ(Interior->FindLayerIndexByName("Lights"), 1);
    EXPECT_EQ(Layers.Root.IndexOfChildGroupByName("Interior"), 0);
    EXPECT_EQ(Layers.Root.IndexOfChildGroupByName("Upstairs"), -1);

    // A null name finds the first unnamed layer.
    EntityLayer* unnamed = new EntityLayer();
    // The returned value is the new layer's index, 1 because Roof already has 0.
    EXPECT_EQ(Upstairs->AddLayer(unnamed), 1);
    EXPECT_EQ(Layers.Root.FindLayerByName(nullptr), unnamed);
    Upstairs->RemoveLayer(unnamed);
    EXPECT_EQ(Upstairs->Layers.Size(), 1);

    testing::internal::CaptureStderr();
    Upstairs->RemoveLayer(Walls);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Layer to delete not found"), std::string::npos);
    // The failed removal has changed nothing: Default and Walls are both still in the root.
    EXPECT_EQ(Layers.Root.Layers.Size(), 2);
}

TEST_F(EntityLayerTest, IdTableFollowsSetIdAndDestruction)
{
    EXPECT_EQ(EntityLayer::LayersById[2], Walls);
    Walls->SetId(9);
    // A change of id empties the old slot before the new one counts, so a lookup by the old id
    // finds nothing.
    EXPECT_EQ(EntityLayer::LayersById[2], nullptr);
    EXPECT_EQ(EntityLayer::LayersById[8], Walls);
    // Two layers with one id: the later one is in the table, and destroying
    // the earlier one clears the slot.
    Floors->SetId(9);
    EXPECT_EQ(EntityLayer::LayersById[8], Floors);
    Layers.Root.RemoveLayer(Walls);
    EXPECT_EQ(EntityLayer::LayersById[8], nullptr);
    Floors->SetId(0);
    // Slot 3 was given up when Floors moved from id 4 to 9. Id 0 has no slot of its own, since
    // slots start at id 1.
    EXPECT_EQ(EntityLayer::LayersById[3], nullptr);
}

TEST_F(EntityLayerTest, GroupColourReachesMembersWithoutTheirOwn)
{
    Lights->Color = HDRColor(1, 2, 3, 255, 0.0f);
    Lights->OnPropertyChanged("Color");
    EXPECT_TRUE(Lights->ProprietaryColorSet);
    Upstairs->Color = HDRColor(9, 9, 9, 255, 0.0f);
    Upstairs->OnPropertyChanged("Color");
    EXPECT_TRUE(Upstairs->ProprietaryColorSet);

    const HDRColor red(255, 0, 0, 255, 1.0f);
    Interior->Color = red;
    // Assigning the field only stores the colour; this call, given the property's name, updates
    // the flag and passes the colour down.
    Interior->OnPropertyChanged("Color");
    EXPECT_FALSE(Interior->ProprietaryColorSet);
    EXPECT_EQ(Floors->Color, red);
    EXPECT_EQ(Lights->Color, HDRColor(1, 2, 3, 255, 0.0f));
    EXPECT_EQ(Upstairs->Color, HDRColor(9, 9, 9, 255, 0.0f));  // keeps its own
    EXPECT_EQ(Roof->Color, red);                               // but its layers follow
    EXPECT_FALSE(Walls->Color == red);

    struct Case
    {
        HDRColor color;
        bool proprietary;
    };
    // The last component scales red, green and blue, so three of these colours come out black, and
    // those set the flag. Green 5 scaled by 1 clears it.
    const Case cases[] = {
        {HDRColor(0, 0, 0, 255, 1.0f), true},
        {HDRColor(0, 0, 0, 0, 0.0f), true},
        {HDRColor(0, 5, 0, 255, 1.0f), false},
        {HDRColor(0, 5, 0, 255, 0.0f), true},
    };
    // One layer runs through all cases, so the flag has to go from true to false and back, which
    // shows that it is decided anew each time.
    for (const Case& c : cases)
    {
        Walls->Color = c.color;
        Walls->OnPropertyChanged("Color");
        EXPECT_EQ(Walls->ProprietaryColorSet, c.proprietary);
    }
}

TEST_F(EntityLayerTest, LoadedLayersTakeTheirIdsThroughSetId)
{
    Walls->SetId(40);
    Walls->Frozen = true;
    // The first call has no buffer and only returns the size; the second writes into a buffer of
    // that size.
    const uint32_t size = Layers.SolidSerialize(nullptr, 0);
    std::string data(size, '\0');
    Layers.SolidSerialize(&data[0], 0);

    EntityLayerSystem copy;  // a Reset of its own: "Default" takes id 1
    // The return value is the number of bytes read, so equality means that the data was used up
    // completely.
    ASSERT_EQ(copy.SolidDeserialize(data.data(), data.data() + data.size(), SERIALIZATIONFLAG_LOADINGTHREAD), size);
    EntityLayer* loaded = copy.Root.FindLayerByName("Walls");
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded, Walls);
    EXPECT_EQ(loaded->GetId(), 40);
    // The table is shared by both systems, so the loaded layer with id 40 takes slot 39 from the
    // original Walls, which still exists.
    EXPECT_EQ(EntityLayer::LayersById[39], loaded);
    EXPECT_TRUE(loaded->Frozen);
    EXPECT_EQ(copy.Root.FindLayerByName("Roof")->GetId(), 6);
    EXPECT_EQ(copy.ActiveLayerId, 1);
}
