/*
 * Describes the custom scenario settings to the reflection system, so that the inherited Load can
 * fill them from one file without any reading code here. Records nest by value: float ranges sit
 * in the temperature, winter and difficulty records, and those sit in the one global
 * OstrakCustomScenariosConfig. Three of the records also register a function that gives their text
 * form. Difficulty levels own heap-allocated visit types, so they move by swapping and delete
 * those objects when destroyed. Clear empties the configuration's lists and also runs in its
 * constructor.
 */
#include "Ostrak/Data/OstrakCustomScenariosConfig.h"

#include <cstdio>
#include <utility>

#include "Core/ClassFactory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"
#include "Ostrak/Visits/OstrakVisitsSystemConfig.h"

namespace
{
const uint32_t kEditor = 0x500000;
const uint32_t kEditorInline = 0x400000;

// Leaves out the terminating zero, so several calls in a row build one continuous text in the same
// list. A null text counts as empty and adds nothing.
void AppendText(DynArray<char>& out, const char* text)
{
    for (const char* p = text ? text : ""; *p; ++p)
        out.Add(*p);
}

// The first 20 names, each followed by "; ".
void DescribeNames(const DynArray<NameString>& names, DynArray<char>& out)
{
    // The size test comes first, so a short or empty list ends the loop before an element is read.
    // Of 25 names, those at indexes 0 to 19 are written and the last five are left out without a
    // mark. Two names A and B give "A; B; ", closing separator included.
    for (int i = 0; i < names.Size() && i < 20; ++i)
    {
        AppendText(out, names[i].GetTextSafe());
        AppendText(out, "; ");
    }
}

// Turns a record's Describe method into a plain function on an untyped pointer, as
// DescribeFunction takes it. The cast checks nothing, so the object must really be a C; the
// builders below name the same type for create, destroy and describe.
template <class C>
void DescribeRecord(const void* object, DynArray<char>& out)
{
    static_cast<const C*>(object)->Describe(out);
}

// Exchanges two lists by their three fields, so no element is copied, moved or destroyed, and the
// non-copyable owners below can use it in noexcept moves. The fields must change together, or one
// list's count would be paired with the other's storage.
template <class C>
void SwapLists(DynArray<C>& a, DynArray<C>& b)
{
    std::swap(a.CurrentSize, b.CurrentSize);
    std::swap(a.MaxSize, b.MaxSize);
    std::swap(a.Data, b.Data);
}
}  // namespace

// ---- OstrakFloatRangeDef

RTTI_IMPLEMENT_BUILDER(OstrakFloatRangeDef, (void)0, "RTTIPropertiesBase", "A closed range of floats",
                       (manager->CreateFunction = &RTTIRegistration::Create<OstrakFloatRangeDef>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakFloatRangeDef>,
                        manager->DescribeFunction = &DescribeRecord<OstrakFloatRangeDef>))

void OstrakFloatRangeDef::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddFloatProperty("Min", &OstrakFloatRangeDef::Min, 0, nullptr, "Lower end");
    m->AddFloatProperty("Max", &OstrakFloatRangeDef::Max, 0, nullptr, "Upper end");
}

void OstrakFloatRangeDef::Describe(DynArray<char>& out) const
{
    // Large enough for any two finite floats: the largest prints as 39 digits, a point and 6
    // decimals, so with a sign each end takes at most 47 characters. Two ends, 5 characters of
    // brackets and separator and the terminating zero make 100. A range of 0.5 to 2 gives
    // "[0.500000 : 2.000000]".
    char text[128];
    std::snprintf(text, sizeof(text), "[%f : %f]", static_cast<double>(Min), static_cast<double>(Max));
    AppendText(out, text);
}

// ---- Records of the settings

RTTI_IMPLEMENT_RECORD(OstrakCustomScenarioLocationGroupDistribution, "Location-group amounts by war length")
void OstrakCustomScenarioLocationGroupDistribution::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakCustomScenarioLocationGroupDistribution C;
    m->AddMemberProperty<RTTIPropertyEmbeddedRecord<OstrakFloatRangeDef>>("WarDurationRange", &C::WarDurationRange,
                                                                         kEditor, nullptr, "War lengths in days");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyFloat>>("GroupAmounts", &C::GroupAmounts, kEditor, nullptr,
                                                                  "One amount per location group");
}

RTTI_IMPLEMENT_RECORD(OstrakCustomScenarioTemperatureSettings, "Temperatures before winter")
void OstrakCustomScenarioTemperatureSettings::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakCustomScenarioTemperatureSettings C;
    // The uint32_t members here are registered as enums, the int32_t ones through the int kinds.
    // The null stands where the Gender properties of the custom dweller records pass their value
    // names; a plain number has none.
    m->AddEnumProperty("DaysBeforeWinter", &C::DaysBeforeWinter, 0, nullptr, "Days of war before winter");
    m->AddMemberProperty<RTTIPropertyEmbeddedRecord<OstrakFloatRangeDef>>(
        "DailyTemperatureChange", &C::DailyTemperatureChange, kEditorInline, nullptr, "Change from day to day");
    m->AddMemberProperty<RTTIPropertyEmbeddedRecord<OstrakFloatRangeDef>>(
        "TemperatureRange", &C::TemperatureRange, kEditorInline, nullptr, "Temperatures before winter");
}

RTTI_IMPLEMENT_RECORD(OstrakCustomScenarioWinterPowerSettings, "A winter strength")
void OstrakCustomScenarioWinterPowerSettings::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakCustomScenarioWinterPowerSettings C;
    m->AddMemberProperty<RTTIPropertyEmbeddedRecord<OstrakFloatRangeDef>>(
        "MinTeperatureRange", &C::MinTeperatureRange, kEditorInline, nullptr, "Lowest temperature of winter");
    // The property kind has to fit the element: records held by value use this one, plain values
    // use RTTIPropertyDynarray with the kind of the value, as the next property does, and pointers
    // to objects use RTTIPropertyDynarrayOfPolyObjectPointers.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakFloatRangeDef>>("Duration", &C::Duration,
                                                                                    kEditor, nullptr, "Lengths");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyInt>>("DaysToMinTemperatureByLength",
                                                                &C::DaysToMinTemperatureByLength, kEditorInline,
                                                                nullptr, "Days to the lowest temperature");
}

RTTI_IMPLEMENT_RECORD(OstrakCustomScenarioWinterSettings, "Winter start and strength")
void OstrakCustomScenarioWinterSettings::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakCustomScenarioWinterSettings C;
    m->AddIntProperty("MaxTemperature", &C::MaxTemperature, 0, nullptr, "Highest temperature of winter");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakFloatRangeDef>>(
        "StartDayPercentageRange", &C::StartDayPercentageRange, kEditor, nullptr, "Winter start, percent of the war");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakCustomScenarioWinterPowerSettings>>(
        "PowerSettings", &C::PowerSettings, kEditor, nullptr, "Winter strengths");
}

// Uses the full builder because this record also sets DescribeFunction, for which
// RTTI_IMPLEMENT_RECORD has no argument. The assignments form one expression in parentheses, which
// keep the commas between them from splitting it into further macro arguments.
RTTI_IMPLEMENT_BUILDER(OstrakCustomScenarioPriceChangeBucketDef, (void)0, "RTTIPropertiesBase",
                       "Items whose prices change together",
                       (manager->CreateFunction = &RTTIRegistration::Create<OstrakCustomScenarioPriceChangeBucketDef>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakCustomScenarioPriceChangeBucketDef>,
                        manager->DescribeFunction = &DescribeRecord<OstrakCustomScenarioPriceChangeBucketDef>))
void OstrakCustomScenarioPriceChangeBucketDef::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakCustomScenarioPriceChangeBucketDef C;
    m->AddFloatProperty("OccuranceProbability", &C::OccuranceProbability, 0, nullptr, "Chance of the bucket");
    m->AddBoolProperty("WinterOnly", &C::WinterOnly, 0, nullptr, "Only in winter");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("ItemNames", &C::ItemNames, 0, nullptr,
                                                                       "Item type names");
}
// Only the names show in the text: two buckets with the same names but another probability or
// WinterOnly value read alike.
void OstrakCustomScenarioPriceChangeBucketDef::Describe(DynArray<char>& out) const { DescribeNames(ItemNames, out); }

RTTI_IMPLEMENT_BUILDER(OstrakCustomScenarioItemVanishingSettings, (void)0, "RTTIPropertiesBase",
                       "Kinds of items that may vanish",
                       (manager->CreateFunction = &RTTIRegistration::Create<OstrakCustomScenarioItemVanishingSettings>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakCustomScenarioItemVanishingSettings>,
                        manager->DescribeFunction = &DescribeRecord<OstrakCustomScenarioItemVanishingSettings>))
void OstrakCustomScenarioItemVanishingSettings::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakCustomScenarioItemVanishingSettings C;
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("ItemTags", &C::ItemTags, 0, nullptr,
                                                                       "Item tags");
    m->AddMemberProperty<RTTIPropertyEmbeddedRecord<OstrakFloatRangeDef>>(
        "ValuePercentageRange", &C::ValuePercentageRange, kEditor, nullptr, "Share of the value that vanishes");
}
void OstrakCustomScenarioItemVanishingSettings::Describe(DynArray<char>& out) const { DescribeNames(ItemTags, out); }

// ---- OstrakCustomScenarioDifficultySettings

RTTI_IMPLEMENT_RECORD(OstrakCustomScenarioDifficultySettings, "A difficulty level of custom scenarios")
void OstrakCustomScenarioDifficultySettings::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakCustomScenarioDifficultySettings C;
    typedef RTTIPropertyEmbeddedRecord<OstrakFloatRangeDef> Range;
    m->AddNameStringProperty("LocalizedDescription", &C::LocalizedDescription, 0, nullptr, "Description key");
    // The list holds base pointers, so its elements can be of classes derived from
    // OstrakVisitTypeInfo. They are deleted by this record's destructor, so nothing else may
    // delete them.
    m->AddMemberProperty<RTTIPropertyDynarrayOfPolyObjectPointers<OstrakVisitTypeInfo>>(
        "VisitTypesSettings", &C::VisitTypesSettings, 0x100000, nullptr, "Visit types of this level");
    // The number equals the count of properties registered for the group right after it: 5 here,
    // up to BanditsAttackEventsLength, then 6 for the price changes and 3 for the vanishing items.
    // Whoever adds or removes a property in a group has to change its number too and keep the
    // group's properties together.
    m->AddGroupProperty("Shelter Attacks", 5, 0, "");
    m->AddBoolProperty("EnabledInWinter", &C::EnabledInWinter, 0, nullptr, "Attacks in winter too");
    m->AddMemberProperty<Range>("AttackDaysPercentage", &C::AttackDaysPercentage, kEditorInline, nullptr, "");
    m->AddMemberProperty<Range>("AttackPower", &C::AttackPower, kEditorInline, nullptr, "");
    m->AddMemberProperty<Range>("BanditsAttackEventsCount", &C::BanditsAttackEventsCount, kEditorInline, nullptr, "");
    m->AddMemberProperty<Range>("BanditsAttackEventsLength", &C::BanditsAttackEventsLength, kEditorInline, nullptr, "");
    m->AddGroupProperty("Item Price Changes", 6, 0, "");
    m->AddEnumProperty("PriceEventsCount", &C::PriceEventsCount, 0, nullptr, "Price-change periods");
    m->AddEnumProperty("MinDaysBetweenPriceEvents", &C::MinDaysBetweenPriceEvents, 0, nullptr, "");
    m->AddMemberProperty<Range>("PriceEventDaysPercentage", &C::PriceEventDaysPercentage, kEditorInline, nullptr, "");
    m->AddMemberProperty<Range>("PriceMultiplier", &C::PriceMultiplier, kEditorInline, nullptr, "");
    m->AddMemberProperty<Range>("PriceMultiplierWinter", &C::PriceMultiplierWinter, kEditorInline, nullptr, "");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakCustomScenarioPriceChangeBucketDef>>(
        "PriceChangeBuckets", &C::PriceChangeBuckets, kEditor, nullptr, "Items whose prices change together");
    m->AddGroupProperty("Item Vanishing", 3, 0, "");
    m->AddMemberProperty<Range>("VanishingEventsCount", &C::VanishingEventsCount, kEditorInline, nullptr, "");
    m->AddMemberProperty<Range>("VanishingEventDaysPercentage", &C::VanishingEventDaysPercentage, kEditorInline,
                                nullptr, "");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakCustomScenarioItemVanishingSettings>>(
        "VanishingItemTypes", &C::VanishingItemTypes, kEditor, nullptr, "Kinds of items that may vanish");
}

// The list holds bare pointers, so the objects behind them are deleted here. A record whose
// contents were moved into a newly constructed one has an empty list by now, and nothing is
// deleted twice.
OstrakCustomScenarioDifficultySettings::~OstrakCustomScenarioDifficultySettings()
{
    for (OstrakVisitTypeInfo* info : VisitTypesSettings)
        delete info;
}

// Does the work of both move operations. All sixteen members are exchanged; a new member has to be
// added here as well, or it would stay behind in a move while the rest changes hands.
void OstrakCustomScenarioDifficultySettings::Swap(OstrakCustomScenarioDifficultySettings& o) noexcept
{
    std::swap(LocalizedDescription, o.LocalizedDescription);
    SwapLists(VisitTypesSettings, o.VisitTypesSettings);
    std::swap(EnabledInWinter, o.EnabledInWinter);
    std::swap(AttackDaysPercentage, o.AttackDaysPercentage);
    std::swap(AttackPower, o.AttackPower);
    std::swap(BanditsAttackEventsCount, o.BanditsAttackEventsCount);
    std::swap(BanditsAttackEventsLength, o.BanditsAttackEventsLength);
    std::swap(PriceEventsCount, o.PriceEventsCount);
    std::swap(MinDaysBetweenPriceEvents, o.MinDaysBetweenPriceEvents);
    std::swap(PriceEventDaysPercentage, o.PriceEventDaysPercentage);
    std::swap(PriceMultiplier, o.PriceMultiplier);
    std::swap(PriceMultiplierWinter, o.PriceMultiplierWinter);
    SwapLists(PriceChangeBuckets, o.PriceChangeBuckets);
    std::swap(VanishingEventsCount, o.VanishingEventsCount);
    std::swap(VanishingEventDaysPercentage, o.VanishingEventDaysPercentage);
    SwapLists(VanishingItemTypes, o.VanishingItemTypes);
}

OstrakCustomScenarioDifficultySettings::OstrakCustomScenarioDifficultySettings(
    OstrakCustomScenarioDifficultySettings&& other) noexcept
{
    // The members hold their declared defaults at this point, so the swap leaves the source like a
    // fresh record, with empty lists, PriceEventsCount 0 and MinDaysBetweenPriceEvents 1.
    Swap(other);
}

OstrakCustomScenarioDifficultySettings& OstrakCustomScenarioDifficultySettings::operator=(
    OstrakCustomScenarioDifficultySettings&& other) noexcept
{
    // The visit types held until now go to the source and live on until it is destroyed; nothing
    // is deleted at this point.
    Swap(other);
    return *this;
}

// ---- OstrakCustomScenariosConfig

RTTIPropertyManager* OstrakCustomScenariosConfig::GetPropertyManager() const { return BuildPropertyManager(); }
// Unlike the records above, this class is also registered by name in the class factory.
// OstrakLoadSolidFile needs both CreateFunction and DestroyFunction: with them it tries a file on
// a temporary second instance, and without either it would decode straight into the global one.
RTTI_IMPLEMENT_BUILDER(OstrakCustomScenariosConfig, (void)0, "RTTIPropertiesBase", "Ostrak Custom Scenarios Config",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakCustomScenariosConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakCustomScenariosConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakCustomScenariosConfig>))

void OstrakCustomScenariosConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakCustomScenariosConfig C;
    m->AddEnumProperty("MaxDwellers", &C::MaxDwellers, 0, nullptr, "Most dwellers of a custom scenario");
    m->AddMemberProperty<RTTIPropertyEmbeddedRecord<OstrakFloatRangeDef>>("WarDuration", &C::WarDuration, 0, nullptr,
                                                                         "War length in days");
    m->AddNameStringProperty("VisitsGroupName", &C::VisitsGroupName, 0, nullptr, "Visit group");
    m->AddNameStringProperty("LocationPackName", &C::LocationPackName, 0, nullptr, "Location pack");
    m->AddFloatProperty("MinLocationsToDaysRatio", &C::MinLocationsToDaysRatio, 0, nullptr,
                        "Lowest ratio of locations to days of war");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakCustomScenarioLocationGroupDistribution>>(
        "LocationGroupDistribution", &C::LocationGroupDistribution, kEditor, nullptr, "By war length");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>(
        "AvailableDwellerTemplates", &C::AvailableDwellerTemplates, 0, nullptr, "Dweller templates to choose from");
    m->AddMemberProperty<RTTIPropertyEmbeddedRecord<OstrakCustomScenarioTemperatureSettings>>(
        "TeperatureSettings", &C::TeperatureSettings, kEditorInline, nullptr, "Temperatures before winter");
    m->AddMemberProperty<RTTIPropertyEmbeddedRecord<OstrakCustomScenarioWinterSettings>>(
        "WinterSettings", &C::WinterSettings, kEditor, nullptr, "Winter");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakCustomScenarioDifficultySettings>>(
        "DifficultySettings", &C::DifficultySettings, kEditor, nullptr, "Difficulty levels");
    // The 3 covers the template, portrait and pattern lists that follow.
    m->AddGroupProperty("Custom Dwellers", 3, 0, "");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakCustomDwellerTemplateDef>>(
        "CustomDwellerTemplates", &C::CustomDwellerTemplates, kEditor, nullptr, "Templates");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakCustomDwellerPortraitDef>>(
        "CustomDwellerPortraits", &C::CustomDwellerPortraits, kEditor, nullptr, "Portraits");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakCustomDwellerPatternDef>>(
        "CustomDwellerPatterns", &C::CustomDwellerPatterns, kEditor, nullptr, "Patterns");
}

// When the constructor calls this, the lists are still empty and the virtual call resolves to this
// version. Numbers do not return to their defaults: a MaxDwellers loaded as 8 stays 8 and does not
// go back to 5.
void OstrakCustomScenariosConfig::Clear()
{
    AvailableDwellerTemplates.Reset();
    LocationGroupDistribution.Reset();
    // Destroying these records also deletes the visit types they own, just as the patterns below
    // delete their component configurations. Pointers to any of them must not be used after this.
    DifficultySettings.Reset();
    CustomDwellerTemplates.Reset();
    CustomDwellerPortraits.Reset();
    CustomDwellerPatterns.Reset();
}

// Constructed during static initialization, whose order across source files C++ leaves open, so
// static initializers elsewhere cannot count on it being ready. It holds just the defaults until
// it is loaded.
OstrakCustomScenariosConfig gOstrakCustomScenariosConfig;
