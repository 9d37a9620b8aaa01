// A character's smart-object rules: the intro queue (configuration order for
// equal indices, missing entities skipped), the probability and time period
// with their global fallbacks, which items a template entry admits and with
// which weight, and the tooling step that rebuilds the entries from a scene.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Ostrak/Components/OstrakSmartObjectsComponent.h"
#include "Ostrak/Components/OstrakSmartObjectsConfig.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Tasks/OstrakBTTaskSmartItems.h"
#include "Tests/Ostrak/Shelter/OstrakShelterTestSupport.h"

namespace
{
// The default intro index of -1 marks an ordinary item, one that takes no place in the intro
// queue; indices from 0 upwards do.
OstrakSmartObjectEntityEntry EntityEntry(const char* name, float probability, int32_t intro = -1)
{
    OstrakSmartObjectEntityEntry entry;
    entry.EntityName = NameString(name);
    entry.Probability = probability;
    entry.IntroIndex = intro;
    return entry;
}

// Adds to the shelter world a set of named templates and helpers that make items and characters.
// The global probability and time period are saved and restored around a test, so tests may
// overwrite them freely.
class SmartObjectsFixture : public ShelterTest::WorldFixture
{
protected:
    void SetUp() override
    {
        // An ASSERT inside StartWorld only returns from StartWorld; this wrapper makes SetUp stop
        // as well, and with it the test.
        ASSERT_NO_FATAL_FAILURE(StartWorld());
        // Templates made here have no directory: their full names are their names.
        ChairTemplate.SetName("Chair");
        RadioTemplate.SetName("Radio");
        CharacterTemplate.SetName("Character");
        SavedProbability = gOstrakSmartObjectsConfig.Probability;
        SavedPeriod = gOstrakSmartObjectsConfig.TimePeriod;
    }
    void TearDown() override
    {
        // The world goes first, while the templates and configurations its entities use are still
        // alive as members.
        StopWorld();
        gOstrakSmartObjectsConfig.Probability = SavedProbability;
        gOstrakSmartObjectsConfig.TimePeriod = SavedPeriod;
    }
    // The entity's own name matters as much as its template: configuration entries pick single
    // items by that name.
    OstrakItemEntity* Make(OstrakItemEntityTemplate& t, const char* name)
    {
        auto* e = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&t, nullptr, Matrix::ONE, 0));
        e->SetName(name);
        return e;
    }
    OstrakItemEntity* Character(OstrakSmartObjectsComponentConfig& config)
    {
        OstrakItemEntity* e = Make(CharacterTemplate, "Npc");
        e->GetHost().AddComponent(config.CreateComponent());
        return e;
    }
    // Sends the query by address, so the component writes its answer into it. The fields are
    // filled beforehand with values the component has to overwrite.
    static OstrakSmartItemQuery Ask(OstrakItemEntity* character, Entity* item)
    {
        OstrakSmartItemQuery query;
        query.Item = item;
        query.Allowed = true;  // the component clears what the sender set
        // No case expects a weight of 9, so an answer the component never filled in cannot pass.
        query.Weight = 9.0f;
        character->GetHost().SendEvent(OSTRAK_EVENT_ISSMARTITEMIGNORED, &query, true);
        return query;
    }

    // Configurations outlive their components, which go with the world.
    OstrakSmartObjectsComponentConfig& NewConfig()
    {
        // Held by pointer so that references handed out earlier survive the vector's growth.
        Configs.push_back(std::make_unique<OstrakSmartObjectsComponentConfig>());
        return *Configs.back();
    }

    std::vector<std::unique_ptr<OstrakSmartObjectsComponentConfig>> Configs;
    OstrakItemEntityTemplate ChairTemplate;
    OstrakItemEntityTemplate RadioTemplate;
    OstrakItemEntityTemplate CharacterTemplate;
    // These two are used by a single test but are members all the same: as locals they would be
    // gone before StopWorld removes the entities made from them.
    OstrakItemEntityTemplate TableTemplate;
    OstrakItemEntityTemplate LampTemplate;
    float SavedProbability = 1.0f;
    float SavedPeriod = 1.0f;
};

TEST_F(SmartObjectsFixture, IntroItemsComeInIndexOrderAndEqualIndicesInConfigurationOrder)
{
    OstrakSmartObjectsComponentConfig& config = NewConfig();
    OstrakSmartObjectEntry chairs;
    chairs.TemplateName = NameString("Chair");
    // Added out of order on purpose: 2, 0, 1 in this template, then 1 and -1 in the next. Sorted,
    // that gives Gone (0), ChairA (1), RadioA (1), ChairB (2). ChairA precedes RadioA because its
    // template was configured first, and RadioB with -1 never enters the queue.
    chairs.Entities.Add(EntityEntry("ChairB", 1.0f, 2));
    chairs.Entities.Add(EntityEntry("Gone", 1.0f, 0));
    chairs.Entities.Add(EntityEntry("ChairA", 1.0f, 1));
    config.SmartObjectTemplates.Add(chairs);
    OstrakSmartObjectEntry radios;
    radios.TemplateName = NameString("Radio");
    radios.Entities.Add(EntityEntry("RadioA", 1.0f, 1));
    radios.Entities.Add(EntityEntry("RadioB", 1.0f, -1));
    config.SmartObjectTemplates.Add(radios);
    Make(ChairTemplate, "ChairA");
    Make(ChairTemplate, "ChairB");
    Make(RadioTemplate, "RadioA");
    OstrakItemEntity* npc = Character(config);

    std::string order;
    // Each event takes one item off the queue. Three items can be found, so the fourth request
    // shows what an exhausted queue answers.
    for (int i = 0; i < 4; ++i)
    {
        // A non-null marker that must never be dereferenced. It proves that the component writes
        // null when the queue is empty, instead of leaving the variable alone.
        Entity* intro = reinterpret_cast<Entity*>(1);
        npc->GetHost().SendEvent(OSTRAK_EVENT_GETINTROSMARTITEM, &intro, true);
        order += intro ? intro->GetName().GetText() : "none";
        order += " ";
    }
    // "Gone" (index 0) names no entity and is skipped.
    EXPECT_EQ(order, "ChairA RadioA ChairB none ");
}

TEST_F(SmartObjectsFixture, ProbabilityAndTimePeriodFallBackToTheGlobalConfiguration)
{
    gOstrakSmartObjectsConfig.Probability = 1.0f;
    gOstrakSmartObjectsConfig.TimePeriod = 30.0f;
    // Only a negative value means "use the global one". Zero is a setting of its own: {0, 0} must
    // come back as 0 and 0, not as 1 and 30.
    const struct
    {
        float Probability, Period;
        float ExpectedProbability, ExpectedPeriod;
    } cases[] = {{-1.0f, -1.0f, 1.0f, 30.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, {0.25f, 12.0f, 0.25f, 12.0f}};
    for (const auto& c : cases)
    {
        OstrakSmartObjectsComponentConfig& config = NewConfig();
        config.Probability = c.Probability;
        config.TimePeriod = c.Period;
        OstrakItemEntity* npc = Character(config);
        // Starts at a value no case expects, so an event that nobody answers fails the check.
        float probability = 9.0f;
        float period = 9.0f;
        npc->GetHost().SendEvent(OSTRAK_EVENT_GETSMARTITEMSPROBABILITY, &probability, true);
        npc->GetHost().SendEvent(OSTRAK_EVENT_GETSMARTITEMSTIMEPERIOD, &period, true);
        EXPECT_EQ(probability, c.ExpectedProbability) << c.Probability;
        EXPECT_EQ(period, c.ExpectedPeriod) << c.Period;
    }
}

TEST_F(SmartObjectsFixture, ATemplateEntryAdmitsItsListedItemsWithTheirWeights)
{
    OstrakItemEntity* chairA = Make(ChairTemplate, "ChairA");
    OstrakItemEntity* chairB = Make(ChairTemplate, "ChairB");
    OstrakItemEntity* introChair = Make(ChairTemplate, "IntroChair");
    OstrakItemEntity* radio = Make(RadioTemplate, "Radio1");
    // Allowed reports whether the character has an entry for the item's template, Ignored whether
    // that entry then rules the item out. Both are true for ChairB when just ChairA is listed.
    // Intro items do not make a list restrictive: with only IntroChair at index 0, ChairB is
    // admitted with weight 1, while IntroChair itself is ignored because the intro queue serves
    // it.
    const struct
    {
        const char* Name;
        bool Exclude;
        std::vector<OstrakSmartObjectEntityEntry> Entities;
        OstrakItemEntity* Item;
        bool Listed, Excluded;
        float Weight;
    } cases[] = {
        {"no entry for the template", false, {}, radio, false, false, 1.0f},
        {"no entities: every item", false, {}, chairB, true, false, 1.0f},
        {"listed with weight", false, {EntityEntry("ChairA", 0.3f)}, chairA, true, false, 0.3f},
        {"not listed", false, {EntityEntry("ChairA", 0.3f)}, chairB, true, true, 1.0f},
        {"excluded template", true, {EntityEntry("ChairA", 0.3f)}, chairA, true, true, 1.0f},
        {"intro item", false, {EntityEntry("IntroChair", 1.0f, 0)}, introChair, true, true, 1.0f},
        {"beside intro items only", false, {EntityEntry("IntroChair", 1.0f, 0)}, chairB, true, false, 1.0f},
    };
    for (const auto& c : cases)
    {
        OstrakSmartObjectsComponentConfig& config = NewConfig();
        OstrakSmartObjectEntry entry;
        // The entry is for chairs in every case, so the radio is the item without an entry.
        entry.TemplateName = NameString("Chair");
        entry.Exclude = c.Exclude;
        for (const OstrakSmartObjectEntityEntry& e : c.Entities)
            entry.Entities.Add(e);
        config.SmartObjectTemplates.Add(entry);
        // A new character with its own configuration answers in each case, so nothing carries over
        // from the previous one.
        const OstrakSmartItemQuery answer = Ask(Character(config), c.Item);
        EXPECT_EQ(answer.Allowed, c.Listed) << c.Name;
        EXPECT_EQ(answer.Ignored, c.Excluded) << c.Name;
        EXPECT_EQ(answer.Weight, c.Weight) << c.Name;
    }
}

// The tooling step keeps the entries of the scene's smart objects that have
// an item-action tree, drops the rest and adds an empty entry for each smart
// object that had none; the configuration objects are loaded first.
TEST_F(SmartObjectsFixture, TheToolingStepRebuildsTheTemplateEntriesFromTheScene)
{
    // Static because the lambda below must convert to a plain function pointer and so cannot
    // capture a local. It is reset by hand since it keeps its value if the test runs again in the
    // same process.
    static int loads;
    loads = 0;
    void (*savedLoad)() = OstrakSmartObjectsComponentConfig::LoadConfigs;
    OstrakSmartObjectsComponentConfig::LoadConfigs = [] { ++loads; };
    const DynArray<NameString> savedTemplates = gOstrakSmartObjectsConfig.SmartObjectTemplates;
    OstrakItemEntityTemplate& tableTemplate = TableTemplate;
    tableTemplate.SetName("Table");
    OstrakItemEntityTemplate& lampTemplate = LampTemplate;
    lampTemplate.SetName("Lamp");
    ChairTemplate.ItemActionBTreeName = NameString("Sit");
    RadioTemplate.ItemActionBTreeName = NameString("Listen");
    lampTemplate.ItemActionBTreeName = NameString("Switch");
    // Smart objects: chairs, radios and tables; the lamp is none, and the
    // table has no item-action tree.
    gOstrakSmartObjectsConfig.SmartObjectTemplates.Reset();
    // Listed in an order other than the scene's. The lamp has an action tree but is missing here,
    // and the table is here but has no tree, so each fails a different condition.
    for (const char* name : {"Table", "Radio", "Chair"})
        gOstrakSmartObjectsConfig.SmartObjectTemplates.Add(NameString(name));

    OstrakSmartObjectsComponentConfig& config = NewConfig();
    const char* const before[] = {"Stale", "Radio", "Table"};
    for (const char* name : before)
    {
        OstrakSmartObjectEntry entry;
        entry.TemplateName = NameString(name);
        // The flag marks an entry as an old one. An entry dropped and created anew would lose it,
        // which is how the final string tells kept from added.
        entry.Exclude = true;
        config.SmartObjectTemplates.Add(entry);
    }
    config.UpdateFromLoadedScene();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(config.SmartObjectTemplates.Size(), 0) << "an empty scene leaves no entry";

    // The run on the empty scene removed all three, Radio included, so they are put back before
    // the scene is filled.
    for (const char* name : before)
    {
        OstrakSmartObjectEntry entry;
        entry.TemplateName = NameString(name);
        entry.Exclude = true;
        config.SmartObjectTemplates.Add(entry);
    }
    Make(ChairTemplate, "ChairA");
    // A second chair of the same template must not produce a second entry.
    Make(ChairTemplate, "ChairB");
    Make(RadioTemplate, "Radio1");
    Make(tableTemplate, "Table1");
    Make(lampTemplate, "Lamp1");
    // Run twice to show that a repeat changes nothing. With the earlier run that makes three
    // calls, hence three loads.
    config.UpdateFromLoadedScene();
    config.UpdateFromLoadedScene();
    std::string entries;
    for (const OstrakSmartObjectEntry& entry : config.SmartObjectTemplates)
        entries += std::string(entry.TemplateName.GetText()) + (entry.Exclude ? "(excluded) " : " ");
    // The radio's entry keeps its settings; the chair's new one is empty and
    // comes once however often the step runs.
    EXPECT_EQ(entries, "Radio(excluded) Chair ");
    EXPECT_EQ(loads, 3);

    // The list and the load hook are global and not covered by TearDown, so the test restores both
    // itself.
    gOstrakSmartObjectsConfig.SmartObjectTemplates = savedTemplates;
    OstrakSmartObjectsComponentConfig::LoadConfigs = savedLoad;
}
}  // namespace
