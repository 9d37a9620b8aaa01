/*
 * Checks the component that puts a loot generator, looked up by name in the global list, into the
 * current scene. The fixture fills the list and creates the scene, and each test then attaches
 * components to a host and reads the generator back from the scene. The list, the scene and the
 * host outlast single calls, so teardown has to undo all three. The last test runs without the
 * fixture, because it needs there to be no scene.
 */
#include <gtest/gtest.h>

#include "Core/ClassFactory.h"
#include "Ostrak/Components/OstrakLootGeneratorComponent.h"
#include "Ostrak/Data/OstrakLootGeneratorListConfig.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Support/TestHelpers.h"

namespace
{
// Two generators in the list and a scene; the host is a bare component host.
class OstrakLootGeneratorComponentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"Crates", "Barrels"})
        {
            OstrakLootGeneratorConfig g;
            g.Name = NameString(name);
            gOstrakLootGeneratorListConfig.LootGenerators.Add(g);
        }
        TestSupport::Stderr([] { OstrakScene::Create(NameString(), NameString()); });
    }
    // Components go first, while the scene that their removal changes and the list that holds
    // their generators still exist.
    void TearDown() override
    {
        Host.RemoveAllComponents();
        TestSupport::Stderr([] { OstrakScene::Destroy(); });
        gOstrakLootGeneratorListConfig.Clear();
    }
    void Add(OstrakLootGeneratorComponentConfig& config, const char* name)
    {
        config.LootGeneratorName = NameString(name);
        OstrakComponent* component = config.CreateComponent();
        Host.AddComponent(component);
    }
    static const OstrakLootGeneratorConfig* Named(const char* name)
    {
        return gOstrakLootGeneratorListConfig.GetGeneratorByName(NameString(name));
    }

    // Configurations outlive the components, which the host removes at the end.
    OstrakLootGeneratorComponentConfig Crates;
    OstrakComponentHost Host;
};
}  // namespace

TEST_F(OstrakLootGeneratorComponentTest, AddingNamesTheScenesGeneratorAndRemovingClearsOnlyItsOwn)
{
    Add(Crates, "Crates");
    EXPECT_EQ(gOstrakScene->GetLootGenerator(), Named("Crates"));
    // The component does its work on being added and removed, so it registers no listener even for
    // the loot query.
    EXPECT_FALSE(Host.HasListener(OSTRAK_EVENT_GETLOOTINFO, true));

    // Someone else set another generator since: removal leaves it.
    gOstrakScene->SetLootGenerator(Named("Barrels"));
    // Removal compares the scene's generator with the component's own: Barrels is not Crates, so
    // it stays.
    Host.RemoveAllComponents();
    EXPECT_EQ(gOstrakScene->GetLootGenerator(), Named("Barrels"));

    Add(Crates, "Crates");
    Host.RemoveAllComponents();
    EXPECT_EQ(gOstrakScene->GetLootGenerator(), nullptr);
}

TEST_F(OstrakLootGeneratorComponentTest, AnUnknownNameLeavesTheSceneWithoutAGenerator)
{
    gOstrakScene->SetLootGenerator(Named("Barrels"));
    // The list has no "Chests", so the failed lookup replaces Barrels with null instead of keeping
    // the earlier generator.
    Add(Crates, "Chests");
    EXPECT_EQ(gOstrakScene->GetLootGenerator(), nullptr);
}

TEST_F(OstrakLootGeneratorComponentTest, TheConfigurationLoadsByClassNameWithItsProperty)
{
    RTTIPropertiesBase* made = ClassFactory::CreateObject("OstrakLootGeneratorComponentConfig");
    auto* config = dynamic_cast<OstrakLootGeneratorComponentConfig*>(made);
    ASSERT_NE(config, nullptr);
    EXPECT_TRUE(config->LootGeneratorName.IsEmpty());
    EXPECT_STREQ(config->GetPropertyManager()->GetParent()->GetClassName(), "OstrakComponentConfig");
    EXPECT_NE(config->GetPropertyManager()->FindProperty("LootGeneratorName"), nullptr);
    OstrakComponent* component = config->CreateComponent();
    ASSERT_NE(component, nullptr);
    EXPECT_STREQ(component->GetClassName(), "OstrakLootGeneratorComponent");
    EXPECT_EQ(component->GetEventList().Size(), 0);
    // This component never joined a host, so the test destroys it itself, ahead of the
    // configuration that made it.
    component->Destroy();
    delete made;
}

TEST(OstrakLootGeneratorComponentNoScene, WithoutASceneAddingAndRemovingDoNothing)
{
    // Holds only if earlier tests destroyed their scene, as the fixture's teardown does.
    ASSERT_EQ(gOstrakScene, nullptr);
    OstrakLootGeneratorComponentConfig config;
    config.LootGeneratorName = NameString("Crates");
    OstrakComponentHost host;
    host.AddComponent(config.CreateComponent());
    host.RemoveAllComponents();
}
