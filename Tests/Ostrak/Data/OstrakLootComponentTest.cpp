/*
 * Checks how loot component configurations answer a host's loot query. A configuration makes a
 * component, the component is attached to a host, and OSTRAK_EVENT_GETLOOTINFO sent to that host
 * fills an OstrakLootInfo with a value limit and three parallel lists of names, tag flags and
 * weights. In the container test the configurations are deleted after the hosts have gone out of
 * scope.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Core/ClassFactory.h"
#include "Ostrak/Data/OstrakLootComponent.h"
#include "Support/RTTITestClasses.h"

namespace
{
// Goes through the class factory by name and hands the object to the caller, which must delete it.
// With no entries the pool stays as the factory made it.
OstrakLootComponentConfig* MakeConfig(float maxValue, std::vector<OstrakLootItemEntry> entries)
{
    auto* config = static_cast<OstrakLootComponentConfig*>(ClassFactory::CreateObject("OstrakLootComponentConfig"));
    config->MaxTotalValue = maxValue;
    for (const OstrakLootItemEntry& entry : entries)
        config->ItemPool.Add(entry);
    return config;
}

OstrakLootItemEntry Entry(const char* name, bool tag, uint32_t weight)
{
    OstrakLootItemEntry entry;
    entry.Name = name;
    entry.Tag = tag;
    entry.Weight = weight;
    return entry;
}
}  // namespace

TEST(OstrakLootComponentTest, TheConfigIsCreatedByNameAndMakesItsComponent)
{
    RTTIPropertiesBase* object = ClassFactory::CreateObject("OstrakLootComponentConfig");
    auto* config = dynamic_cast<OstrakLootComponentConfig*>(object);
    ASSERT_NE(config, nullptr);
    EXPECT_TRUE(config->LuaClassName.IsEmpty());
    EXPECT_EQ(config->MaxTotalValue, 0.0f);
    EXPECT_STREQ(config->GetPropertyManager()->GetParent()->GetClassName(), "OstrakComponentConfig");
    OstrakComponent* component = config->CreateComponent();
    ASSERT_NE(component, nullptr);
    EXPECT_STREQ(component->GetClassName(), "OstrakLootComponent");
    EXPECT_EQ(component->GetConfig(), config);
    EXPECT_EQ(component->GetEventList().Size(), 1);
    EXPECT_EQ(component->GetEventList()[0], static_cast<uint32_t>(OSTRAK_EVENT_GETLOOTINFO));
    // The configuration's LuaClassName is empty, so the component answers with its own class name.
    EXPECT_STREQ(component->GetLuaClassName(), "OstrakLootComponent");
    // The component points back at its configuration, so it goes first.
    component->Destroy();
    delete config;
}

TEST(OstrakLootComponentTest, ContainersReportTheirLimitAndPreferences)
{
    // 4000000000 is above the int32 maximum of 2147483647, so a signed step on the way to the
    // float weight would show up as a negative number. The two Food entries differ in their tag
    // flag and must not be merged.
    OstrakLootComponentConfig* big = MakeConfig(
        100.0f, {Entry("Cans", false, 4000000000u), Entry("Food", true, 2), Entry("Food", false, 1)});
    OstrakLootComponentConfig* empty = MakeConfig(8.0f, {});

    {
        // An empty pool: only the limit.
        OstrakComponentHost crate;
        crate.AddComponent(empty->CreateComponent());
        OstrakLootInfo info;
        // Starting from -1 proves that the 8 below was written by the handler.
        info.MaxTotalValue = -1.0f;
        DynArray<int32_t> results;
        EXPECT_EQ(crate.SendEventWithResults(OSTRAK_EVENT_GETLOOTINFO, &info, &results, true), 1);
        EXPECT_EQ(info.MaxTotalValue, 8.0f);
        EXPECT_TRUE(info.Names.IsEmpty() && info.TagFlags.IsEmpty() && info.Weights.IsEmpty());
        EXPECT_EQ(results[0], 0);
    }
    {
        // Two loot components under one host (the second on a child): the
        // entries append in order and the last limit stays.
        OstrakComponentHost crate, lid;
        crate.AddChildHost(&lid);
        crate.AddComponent(big->CreateComponent());
        lid.AddComponent(empty->CreateComponent());
        OstrakLootInfo info;
        // The crate's own component writes 100 and adds three entries, then the one on the lid
        // overwrites the limit with 8 and adds none.
        EXPECT_EQ(crate.SendEvent(OSTRAK_EVENT_GETLOOTINFO, &info, true), 2);
        EXPECT_EQ(info.MaxTotalValue, 8.0f);
        ASSERT_EQ(info.Names.Size(), 3);
        ASSERT_EQ(info.TagFlags.Size(), 3);
        ASSERT_EQ(info.Weights.Size(), 3);
        EXPECT_STREQ(info.Names[0].GetText(), "Cans");
        EXPECT_EQ(info.Weights[0], 4.0e9f);
        EXPECT_FALSE(info.TagFlags[0]);
        EXPECT_STREQ(info.Names[1].GetText(), "Food");
        EXPECT_TRUE(info.TagFlags[1]);
        EXPECT_EQ(info.Weights[1], 2.0f);
        EXPECT_FALSE(info.TagFlags[2]);

        // Other ids are ignored; a host without a loot component has no listener.
        EXPECT_EQ(crate.SendEvent(OSTRAK_EVENT_DIE, &info, true), 0);
        OstrakComponentHost wall;
        EXPECT_FALSE(wall.HasListener(OSTRAK_EVENT_GETLOOTINFO, true));
    }
    delete big;
    delete empty;
}
