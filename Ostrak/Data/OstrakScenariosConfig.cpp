/*
 * Registers, stores and looks up the records a new game is put together from. The lists are filled
 * through the registered properties, after which OnAfterDeserialize puts the steal tables in
 * order. A caller can then start from a scenario and follow its names with the Find methods, each
 * a linear search through one list. The pointers they return lead into the lists themselves, so
 * they must not be kept across Clear or a change to the list. The same lists supply the templates
 * to prefetch and the texture names to gather.
 */
#include "Ostrak/Data/OstrakScenariosConfig.h"

#include <cstring>

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyObjects.h"
#include "Engine/Scene/TemplateManager.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"

namespace
{
// Adds no closing 0, so several calls in a row build one text. A null pointer counts as an empty
// text.
void AppendText(DynArray<char>& out, const char* text)
{
    for (const char* p = text ? text : ""; *p; ++p)
        out.Add(*p);
}

void DescribeSetupIdPair(const void* object, DynArray<char>& out)
{
    // A pair named "A" and "B" reads "A :: B"; the tier is left out. The cast is unchecked, so the
    // object must really be an OstrakInitialSetupIdPair.
    const OstrakInitialSetupIdPair& pair = *static_cast<const OstrakInitialSetupIdPair*>(object);
    AppendText(out, pair.ShelterSetupName.GetText());
    AppendText(out, " :: ");
    AppendText(out, pair.DwellerSetName.GetText());
}

// Shared by the lookups by name; T needs a Name member. The scan starts at the front, so of two
// entries with equal names the later one can never be reached. The const_cast lets the const
// lookup methods hand out an entry that the caller may change.
template <class T>
T* FindByName(const DynArray<T>& list, const NameString& name)
{
    for (const T& entry : list)
        if (entry.Name == name)
            return const_cast<T*>(&entry);
    return nullptr;
}
}  // namespace

OSTRAK_IMPLEMENT_CONFIG_CLASS(OstrakScenariosConfig, 3, "The scenarios and what they name")

void OstrakScenariosConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakScenariosConfig C;
    m->AddGroupProperty("Scenario Definitons", 0, 0, "");
    m->AddIntProperty("ClassicScenariosCount", &C::ClassicScenariosCount, 0, nullptr,
                      "Scenarios at the head of the list that form the base list");
    // Applies to the property added just before, ClassicScenariosCount, so nothing may be
    // registered between the two calls.
    m->SetLastPropertyVersion(3);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakScenarioDef>>(
        "Scenarios", &C::Scenarios, 0x100000, nullptr, "The scenarios, in panel order");
    m->AddGroupProperty("Initial Setup Definitons", 0, 0, "");
    m->AddNameStringProperty("ShelterInitialSetupLayerParent", &C::ShelterInitialSetupLayerParent, 0, nullptr,
                             "Parent group of the shelter scene's set-up layer groups");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>(
        "ShelterSpawnPoints", &C::ShelterSpawnPoints, 0, nullptr, "Shelter entities used as spawn points");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>(
        "ShelterChildrenSpawnPoints", &C::ShelterChildrenSpawnPoints, 0, nullptr, "Spawn points of children");
    m->SetLastPropertyVersion(2);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakInitialShelterSetup>>(
        "ShelterSetups", &C::ShelterSetups, 0x100000, nullptr, "Initial shelter setups");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakInitialDwellerSet>>(
        "DwellerSets", &C::DwellerSets, 0x100000, nullptr, "Initial dweller sets");
    m->AddGroupProperty("Timeline Definitons", 0, 0, "");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakTimelineDef>>(
        "Timelines", &C::Timelines, 0x100000, nullptr, "Timeline definitions");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakMajorEventDefinition>>(
        "MajorEventsDefinitions", &C::MajorEventsDefinitions, 0x100000, nullptr, "Presentation of major events");
    m->AddGroupProperty("Shelter Attacks", 0, 0, "");
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<OstrakShelterAttackConfig>>(
        "ShelterAttackConfig", &C::ShelterAttackConfig, 0x500000, nullptr, "Night raid rules");
    m->AddGroupProperty("Steal Tables", 0, 0, "");
    // Both seasons use the same record type and differ only in key and member, so each key must
    // stay paired with its own member.
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<OstrakGlobalStealTable>>("Winter", &C::Winter, 0x500000,
                                                                             nullptr, "Steal table in winter");
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<OstrakGlobalStealTable>>("Summer", &C::Summer, 0x500000,
                                                                             nullptr, "Steal table otherwise");
}

OSTRAK_IMPLEMENT_VERSIONED_RECORD(OstrakScenarioDef, 2, "A scenario")

void OstrakScenarioDef::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakScenarioDef C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Key of the scenario");
    m->AddIntProperty("ComplicationTier", &C::ComplicationTier, 0, nullptr, "Tier needed to be offered");
    m->AddNameStringProperty("DwellerSetName", &C::DwellerSetName, 0, nullptr, "Initial dweller set");
    m->AddNameStringProperty("HomeSceneName", &C::HomeSceneName, 0, nullptr, "Scene of the shelter");
    m->SetLastPropertyVersion(2);
    m->AddNameStringProperty("LocationPackName", &C::LocationPackName, 0, nullptr, "Location pack");
    // A version covers a single property, which is why the call is repeated: the one above is for
    // HomeSceneName, this one for LocationPackName.
    m->SetLastPropertyVersion(2);
    m->AddNameStringProperty("ShelterSetupName", &C::ShelterSetupName, 0, nullptr, "Initial shelter setup");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("TimelineNames", &C::TimelineNames, 0,
                                                                       nullptr, "Candidate timelines");
    m->AddGroupProperty("Visuals", 0, 0, "");
    m->AddNameStringProperty("TextureName", &C::TextureName, 0, nullptr, "Texture of the scenario's picture");
    // The default (0, 0, 1, 1) describes a grid of one column and one row, so the picture is then
    // the whole texture.
    m->AddVectorProperty("TextureTileData", &C::TextureTileData, 0, nullptr,
                         "x = tile column, y = tile row, z = tile columns, w = tile rows");
}

// DescribeFunction is set in addition to creation and destruction, so that a pair can be given as
// readable text.
RTTI_IMPLEMENT_BUILDER(OstrakInitialSetupIdPair, (void)0, "RTTIPropertiesBase", "A shelter setup and a dweller set",
                       (manager->CreateFunction = &RTTIRegistration::Create<OstrakInitialSetupIdPair>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakInitialSetupIdPair>,
                        manager->DescribeFunction = &DescribeSetupIdPair))

void OstrakInitialSetupIdPair::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakInitialSetupIdPair C;
    m->AddEnumProperty("ComplicationTier", &C::ComplicationTier, 0, nullptr, "Tier");
    m->AddNameStringProperty("ShelterSetupName", &C::ShelterSetupName, 0, nullptr, "Shelter setup");
    m->AddNameStringProperty("DwellerSetName", &C::DwellerSetName, 0, nullptr, "Dweller set");
}

OstrakScenariosConfig gOstrakScenariosConfig;

// Clear is virtual, but a call from a constructor or destructor runs this class's own version,
// even for a derived object.
OstrakScenariosConfig::OstrakScenariosConfig() { Clear(); }

OstrakScenariosConfig::~OstrakScenariosConfig() { Clear(); }

void OstrakScenariosConfig::Clear()
{
    ClassicScenariosCount = 0;
    Scenarios.Reset();
    Timelines.Reset();
    MajorEventsDefinitions.Reset();
    // Only the item list of each steal table is emptied; the tables are direct members and remain,
    // ready to be filled again.
    Winter.StolenItemsDefinitions.Reset();
    Summer.StolenItemsDefinitions.Reset();
    ShelterSpawnPoints.Reset();
    ShelterSetups.Reset();
    DwellerSets.Reset();
    ShelterChildrenSpawnPoints.Reset();
    ShelterInitialSetupLayerParent = NameString();
    ShelterAttackConfig.ClearRules();
}

void OstrakScenariosConfig::PreloadTemplates()
{
    // Duplicates are not filtered: a template that two sets name is requested twice.
    for (const OstrakInitialDwellerSet& set : DwellerSets)
        for (const NameString& path : set.DwellerTemplates)
            gTemplateManager.PrefetchTemplate(path.GetText());
}

void OstrakScenariosConfig::CollectResourceNames(DynArray<NameString>& names)
{
    // Names are added behind whatever the list already holds, and a picture used by two events
    // appears twice.
    for (const OstrakMajorEventDefinition& definition : MajorEventsDefinitions)
        if (!definition.Picture.IsEmpty())
            names.Add(definition.Picture);
    for (const OstrakScenarioDef& scenario : Scenarios)
        names.Add(scenario.TextureName);
}

void OstrakScenariosConfig::OnAfterDeserialize(uint32_t)
{
    // Sorting has to wait until the properties are filled, as earlier there would be nothing to
    // order. The two tables are independent of each other.
    Summer.SortByPriority();
    Winter.SortByPriority();
}

OstrakScenarioDef* OstrakScenariosConfig::FindScenario(const NameString& name) const
{
    return FindByName(Scenarios, name);
}

OstrakTimelineDef* OstrakScenariosConfig::FindTimeline(const NameString& name) const
{
    return FindByName(Timelines, name);
}

OstrakInitialShelterSetup* OstrakScenariosConfig::FindShelterSetup(const NameString& name) const
{
    return FindByName(ShelterSetups, name);
}

OstrakInitialDwellerSet* OstrakScenariosConfig::FindDwellerSet(const NameString& name) const
{
    return FindByName(DwellerSets, name);
}

// The key is a number here, so FindByName does not fit, but the behaviour is the same: first match
// from the front, a pointer into the list, null when no definition has the id.
OstrakMajorEventDefinition* OstrakScenariosConfig::FindMajorEventDefinition(uint32_t majorEventId) const
{
    for (const OstrakMajorEventDefinition& definition : MajorEventsDefinitions)
        if (definition.MajorEventID == majorEventId)
            return const_cast<OstrakMajorEventDefinition*>(&definition);
    return nullptr;
}

// Searches the list nested in the raid configuration, not one held directly by this class.
OstrakShelterAttackRuleSet* OstrakScenariosConfig::FindShelterAttackRuleSet(const NameString& name) const
{
    return FindByName(ShelterAttackConfig.AttackRules, name);
}

// With 10 scenarios, a count of 4 gives 4, while counts of 0, -1 or 12 all give 10. The result is
// thus never above the size of the list and can serve as a loop's end.
int OstrakScenariosConfig::GetClassicScenariosEnd() const
{
    if (ClassicScenariosCount <= 0 || ClassicScenariosCount > Scenarios.Size())
        return Scenarios.Size();
    return ClassicScenariosCount;
}

// With 10 scenarios and a count of 4 this gives 4, just where the base list ends, so the two lists
// do not overlap. For a count of 0 or less it gives 0 while the end is 10, and both lists cover
// everything. A count of 12 gives 10, which leaves the story-pack list empty.
int OstrakScenariosConfig::GetStoryPackScenariosBegin() const
{
    if (ClassicScenariosCount <= 0)
        return 0;
    return ClassicScenariosCount > Scenarios.Size() ? Scenarios.Size() : ClassicScenariosCount;
}
