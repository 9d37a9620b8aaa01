/*
 * Registers the properties of the loot generator definitions and looks them up by name. The list
 * configuration embeds the definitions, and each of them embeds its fixed pool, random pool and
 * value factors. OstrakLootGenerator reads a definition directly while it generates and
 * distributes, and calls GetValueMul for the factor of an item.
 */
#include "Ostrak/Data/OstrakLootGeneratorListConfig.h"

#include "Core/ClassFactory.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"

RTTI_IMPLEMENT_RECORD(OstrakRandomItemPoolItemEntry, "A candidate of a generator's random draws")

void OstrakRandomItemPoolItemEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakRandomItemPoolItemEntry C;
    // An entry with at least one tag ignores its name, so the two are alternatives and do not
    // narrow each other.
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Item name, used when Tags is empty");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("Tags", &C::Tags, 0, nullptr,
                                                                        "Every item carrying all these tags");
}

RTTI_IMPLEMENT_RECORD(OstrakItemPoolItemValueEntry, "A factor on an item's value in the draws")

void OstrakItemPoolItemValueEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakItemPoolItemValueEntry C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Item name");
    m->AddFloatProperty("ValueMul", &C::ValueMul, 0, nullptr, "Factor applied to the item's Value");
}

RTTI_IMPLEMENT_RECORD(OstrakLootGeneratorConfig, "One loot generator definition")

void OstrakLootGeneratorConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakLootGeneratorConfig C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Key of the definition");
    m->AddEnumProperty("MinRandomItems", &C::MinRandomItems, 0, nullptr, "Lower bound of the random draws");
    m->AddEnumProperty("MaxRandomItems", &C::MaxRandomItems, 0, nullptr, "Upper bound; 0 turns them off");
    // When set, a drawn item costs its multiplied value instead of 1, so a bound of 10 pays for
    // two items worth 5.
    m->AddBoolProperty("UseValueInRandomPoolBounds", &C::UseValueInRandomPoolBounds, 0, nullptr,
                       "The drawn bound is a value budget");
    m->AddFloatProperty("MaxContainerWeightDistortion", &C::MaxContainerWeightDistortion, 0, nullptr,
                        "Random distortion of container weights, 0 to 1");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakItemPoolItemEntry>>(
        "FixedPool", &C::FixedPool, 0x100000, nullptr, "Items generated every time");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakRandomItemPoolItemEntry>>(
        "RandomPool", &C::RandomPool, 0, nullptr, "Candidates of the draws; empty: every scavengable item");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakItemPoolItemValueEntry>>(
        "Value Multipliers", &C::ValueMultipliers, 0x100000, nullptr, "Per-item factors of the value");
}

// The first entry of a name wins, and an item without one keeps its plain value. In the random
// draws a factor below 1 makes an item more frequent: a value of 10 with 0.5 counts as 5 and
// weighs 1/5 instead of 1/10. A factor of 0 takes the item out of those draws.
float OstrakLootGeneratorConfig::GetValueMul(const NameString& itemName) const
{
    for (const OstrakItemPoolItemValueEntry& entry : ValueMultipliers)
        if (entry.Name == itemName)
            return entry.ValueMul;
    return 1.0f;
}

RTTIPropertyManager* OstrakLootGeneratorListConfig::GetPropertyManager() const { return BuildPropertyManager(); }
// The last argument is one comma expression, so its steps run from left to right. Registration
// reads ClassName from the manager, so the name must be set by then.
RTTI_IMPLEMENT_BUILDER(OstrakLootGeneratorListConfig, (void)0, "RTTIPropertiesBase", "Ostrak Loot Generators Config",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakLootGeneratorListConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakLootGeneratorListConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakLootGeneratorListConfig>))

void OstrakLootGeneratorListConfig::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakLootGeneratorConfig>>(
        "LootGenerators", &OstrakLootGeneratorListConfig::LootGenerators, 0x100000, nullptr,
        "Every generator definition; the first of equal names wins");
}

// The pointer leads into the LootGenerators array, so it is valid only until that array changes.
// An unknown name gives null, with which OstrakLootGenerator generates nothing and distributes
// with a factor of 1 and no distortion.
const OstrakLootGeneratorConfig* OstrakLootGeneratorListConfig::GetGeneratorByName(const NameString& name) const
{
    for (const OstrakLootGeneratorConfig& generator : LootGenerators)
        if (generator.Name == name)
            return &generator;
    return nullptr;
}

// The one shared list; lookups find nothing until it holds definitions.
OstrakLootGeneratorListConfig gOstrakLootGeneratorListConfig;
