/*
 * Keeps the named outside-temperature curves together with the winter thresholds, the daily loss
 * of choppable objects and the breath-steam settings. The RegisterProperties methods tie each
 * stored value to a field, and the constructor and Clear empty the curves, names and vanishing
 * counts. Once the data is loaded, PreloadTemplates requests the two steam templates and FindEntry
 * looks up a curve by its name. Pointers from FindEntry lead into Entries, so they last only as
 * long as that list is unchanged.
 */
#include "Ostrak/Data/OstrakWinterConfig.h"

#include "Core/ClassFactory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Scene/TemplateManager.h"

RTTI_IMPLEMENT_RECORD(OstrakTemperatureSettings, "One point of a temperature curve")

void OstrakTemperatureSettings::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakTemperatureSettings C;
    m->AddEnumProperty("Day", &C::Day, 0, nullptr, "Game day of the point");
    m->AddFloatProperty("Temperature", &C::Temperature, 0, nullptr, "Outside temperature on that day (degrees)");
}

RTTI_IMPLEMENT_RECORD(OstrakWinterConfigEntry, "A named temperature curve")

void OstrakWinterConfigEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakWinterConfigEntry C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Key by which timeline definitions name this curve");
    // Nothing here sorts the points or checks their order, so the data itself must list them by
    // day.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakTemperatureSettings>>(
        "TemperatureSet", &C::TemperatureSet, 0x500000, nullptr, "Points of the curve, in ascending Day");
}

RTTI_IMPLEMENT_RECORD(OstrakTradingItemWinterEntry, "Winter multipliers of a trading item")

void OstrakTradingItemWinterEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakTradingItemWinterEntry C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Item name");
    // Value and count have separate multipliers, so winter can change an item's price without
    // changing how much of it there is.
    m->AddFloatProperty("Value multiplier", &C::ValueMultiplier, 0, nullptr, "Winter multiplier of the item's value");
    m->AddFloatProperty("Count multiplier", &C::CountMultiplier, 0, nullptr, "Winter multiplier of the item's count");
}

// The reflected class stands directly on RTTIPropertiesBase: the
// configuration base adds operations, not properties. The class factory
// knows it so that the data compiler can build its file from XML.
RTTIPropertyManager* OstrakWinterConfig::GetPropertyManager() const { return BuildPropertyManager(); }
// The base class name appears twice, once for the builder and once for the class factory; change
// both together.
RTTI_IMPLEMENT_BUILDER(OstrakWinterConfig, (void)0, "RTTIPropertiesBase", "Winter curves, thresholds and steam",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakWinterConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakWinterConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakWinterConfig>))

void OstrakWinterConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakWinterConfig C;
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakWinterConfigEntry>>(
        "Entries", &C::Entries, 0x100000, nullptr, "The named temperature curves");
    // A group entry refers to no field. Its place among the calls ties it to the properties listed
    // after it, so add a new setting beneath the group it belongs to.
    m->AddGroupProperty("Misc", 0, 0, nullptr);
    // Whole degrees, while the curve temperatures are floats. By the rule in the description, a
    // threshold of 3 takes in 3.0 and 2.9 but not 3.1.
    m->AddIntProperty("Winter starts at", &C::WinterStartsAt, 0, nullptr,
                      "Outside temperature at or below which the game is in winter");
    m->AddIntProperty("Winter effects starts at", &C::WinterEffectsStartsAt, 0, nullptr,
                      "Outside temperature at or below which winter effects apply; heat threshold of breath steam");
    m->AddNameStringProperty("Fuel Tag", &C::FuelTag, 0, nullptr, "Item tag of fuel");
    m->AddBoolProperty("DebugWinter", &C::DebugWinter, 0, nullptr, "Every winter test answers yes");
    m->AddNameStringProperty("Remove items matching tag after winter", &C::RemoveItemsMatchingTagAfterWinter, 0,
                             nullptr, "Items carrying this tag are removed when winter ends");
    m->AddGroupProperty("Vanishing Fuel", 0, 0, nullptr);
    m->AddEnumProperty("VanishFuelMin", &C::VanishFuelMin, 0, nullptr, "Stored, read by no rule");
    m->AddEnumProperty("VanishFuelMax", &C::VanishFuelMax, 0, nullptr, "Stored, read by no rule");
    // Both ends count: 2 and 4 allow 2, 3 or 4 objects a day, and the 0 and 0 set by Clear allow
    // none.
    m->AddEnumProperty("VanishChoppingMin", &C::VanishChoppingMin, 0, nullptr,
                       "Fewest choppable objects one winter day takes from the scavenge locations");
    m->AddEnumProperty("VanishChoppingMax", &C::VanishChoppingMax, 0, nullptr, "Most such objects (inclusive)");
    m->AddGroupProperty("Steam", 0, 0, nullptr);
    // An interval despite its name, so a larger number means fewer puffs. With 4 here and a spread
    // of 1, puffs come 3 to 5 seconds apart; a spread above the mean would reach below zero.
    m->AddFloatProperty("Steam frequency (s)", &C::SteamFrequency, 0, nullptr,
                        "Mean seconds between two breath-steam puffs");
    m->AddFloatProperty("Steam rand (s)", &C::SteamRand, 0, nullptr, "Half-width of the spread around that interval");
    // Acts on the countdown, not on the interval: at 2, a wait of 4 seconds is over after 2
    // seconds of movement.
    m->AddFloatProperty("Steam frequency locomotion mult", &C::SteamFrequencyLocomotionMult, 0, nullptr,
                        "How much faster the countdown runs while the character moves");
    m->AddNameStringProperty("Steam template", &C::SteamTemplate, 0, nullptr, "Puff of a character standing still");
    m->AddNameStringProperty("Steam template locomotion", &C::SteamTemplateLocomotion, 0, nullptr,
                             "Puff of a moving character");
}

// Clear is virtual, but a call from a constructor runs this class's version, even for a derived
// object.
OstrakWinterConfig::OstrakWinterConfig() { Clear(); }

// Leaves the two temperature thresholds, DebugWinter and the three steam numbers alone; they keep
// the values they had before the call.
void OstrakWinterConfig::Clear()
{
    // Ends the life of every entry, so curve pointers obtained earlier from FindEntry must be
    // dropped.
    Entries.Reset();
    FuelTag = NameString();
    SteamTemplate = NameString();
    SteamTemplateLocomotion = NameString();
    RemoveItemsMatchingTagAfterWinter = NameString();
    VanishFuelMin = 0;
    VanishFuelMax = 0;
    VanishChoppingMin = 0;
    VanishChoppingMax = 0;
}

// Reads the names at the moment of the call, so it belongs after loading; right after Clear there
// is no template to name.
void OstrakWinterConfig::PreloadTemplates()
{
    gTemplateManager.PrefetchTemplate(SteamTemplate.GetText());
    gTemplateManager.PrefetchTemplate(SteamTemplateLocomotion.GetText());
}

// Searches in list order, so the first of two curves with the same name wins. Callers must handle
// null for an unknown name.
const OstrakWinterConfigEntry* OstrakWinterConfig::FindEntry(const NameString& name) const
{
    // Iterates by reference because the address of the entry is returned; a copy would be gone
    // when the loop ends.
    for (const OstrakWinterConfigEntry& entry : Entries)
        if (entry.Name == name)
            return &entry;
    return nullptr;
}

// Built during static initialisation, when globals of other source files may not exist yet, so the
// constructor and Clear should touch only this object's own members.
OstrakWinterConfig gOstrakWinterConfig;
