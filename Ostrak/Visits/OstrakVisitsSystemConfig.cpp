/*
 * Registers the visit data with the property system and answers lookups on it. Loading fills the
 * lists through the registered properties; OnAfterDeserialize then numbers the visit types by
 * position, and the lookup methods search the lists from the front. GetDailyPoints mixes
 * configured gains with a draw from the shared random generator, and the Dweller variant also
 * reads the scene, the scavenge system and the visits system. The configuration owns the objects
 * behind VisitTypes and Visits, while groups and initial states are held by value. The lookups
 * return pointers to stored data, so a caller must not keep one across a Clear.
 */
#include "Ostrak/Visits/OstrakVisitsSystemConfig.h"

#include "Core/ClassFactory.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RandomSeed.h"
#include "Engine/Scene/TemplateManager.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakScavengeReturnSystem.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Visits/OstrakVisitsSystem.h"

namespace
{
// For lists that own their objects. Null elements are fine, because deleting a null pointer does
// nothing.
template <class T>
void DeleteAll(DynArray<T*>& list)
{
    for (T* object : list)
        delete object;
    // Emptying the list after the deletes leaves no dangling pointers behind, so a second call
    // finds nothing to free.
    list.Reset();
}

// The day's random part: (word >> 16) / 65535, from the word before the step.
float DrawDailyUnit() { return float(gRandomSeed.CongruentialRandom16()) / 65535.0f; }
}  // namespace

// ---------------------------------------------------------------------------
// Visit types

RTTI_IMPLEMENT_CLASS(OstrakVisitTypeInfo, RTTIPropertiesBase, "The daily points of a visit type")

void OstrakVisitTypeInfo::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakVisitTypeInfo C;
    m->AddEnumProperty("Type", &C::Type, PROP_HASVALUENAMES, const_cast<char**>(OstrakVisitTypeNames), "The visit type");
    m->AddFloatProperty("DailyPointsGain", &C::DailyPointsGain, 0, nullptr, "Fixed points per day");
    m->AddFloatProperty("DailyPointsRandMin", &C::DailyPointsRandMin, 0, nullptr, "Lower bound of the random part");
    m->AddFloatProperty("DailyPointsRandMax", &C::DailyPointsRandMax, 0, nullptr, "Upper bound of the random part");
    m->AddEnumProperty("Priority", &C::Priority, 0, nullptr, "Position in the list; lower is preferred");
}

// The result is the fixed gain plus a point between the two random bounds. With a gain of 0.2,
// bounds of 0.1 and 0.3 and a draw of 0.5, the day brings 0.2 + 0.1 + 0.5 * 0.2 = 0.4 points.
// Nothing clamps the sum, so negative configured values lower it.
float OstrakVisitTypeInfo::GetDailyPoints()
{
    // This test stands before the draw, so a blocked Helper day leaves the shared generator where
    // it was. Moving the draw above it would shift the numbers that later users of the generator
    // get.
    if (Type == OSTRAK_VISIT_HELPER &&
        gOstrakGlobalState.LastDayOverallState < gOstrakVisitsSystemConfig.MinOverallStateForHelpers)
        return 0.0f;
    const float r = DrawDailyUnit();
    return DailyPointsGain + DailyPointsRandMin + r * (DailyPointsRandMax - DailyPointsRandMin);
}

RTTI_IMPLEMENT_CLASS(OstrakVisitTypeDwellerJoinInfo, OstrakVisitTypeInfo, "Daily points by the shelter's head count")

void OstrakVisitTypeDwellerJoinInfo::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakVisitTypeDwellerJoinInfo C;
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyFloat>>(
        "DailyPointGainsWithDwellers", &C::DailyPointGainsWithDwellers, 0, nullptr,
        "Fixed daily gain by the number of dwellers present, away or held");
}

// Replaces the fixed gain by a table value indexed with the head count; the inherited
// DailyPointsGain is not read. With a table of 1.0, 0.5 and 0.0, one person gives 0.5 plus the
// random part, two give nothing because the gain is zero, and three lie past the table and give
// nothing either.
float OstrakVisitTypeDwellerJoinInfo::GetDailyPoints()
{
    // Drawn before the early returns below, so the shared generator advances by one step whatever
    // the head count is.
    const float r = DrawDailyUnit();
    // People out scavenging or held by a visit still belong to the shelter. Without them the count
    // would drop while they are away and the table would be read at too small an index.
    int count = gOstrakScavengeReturnSystem.GetCount() + int(gOstrakVisitsSystem.CountVisitsHoldingCharacters());
    if (gOstrakScene)
        count += gOstrakScene->GetLivingAdultDwellerCount();
    // Guards the array access, and with it an empty table, which yields zero points at any head
    // count.
    if (count >= DailyPointGainsWithDwellers.Size())
        return 0.0f;
    const float gain = DailyPointGainsWithDwellers[count];
    // A gain of zero or less switches the type off completely, random part included. The negated
    // comparison also catches a value that is not a number.
    if (!(gain > 0.0f))
        return 0.0f;
    return gain + DailyPointsRandMin + r * (DailyPointsRandMax - DailyPointsRandMin);
}

// ---------------------------------------------------------------------------
// Groups and joining states

OSTRAK_IMPLEMENT_VERSIONED_RECORD(OstrakVisitEntryInGroup, 3, "A visit of a group with its conditions")

void OstrakVisitEntryInGroup::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakVisitEntryInGroup C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Name of a visit of the configuration");
    m->AddNameStringProperty("ValidFromEnterTrigger", &C::ValidFromEnterTrigger, 0, nullptr,
                             "Possible only after a character entered this trigger");
    // SetLastPropertyVersion refers to the property added just before it. Keep the two calls
    // together: a property inserted between them would take over the version, and the one above
    // would lose it.
    m->SetLastPropertyVersion(2);
    m->AddNameStringProperty("ValidFromEvent", &C::ValidFromEvent, 0, nullptr,
                             "Possible only after the diary holds this story event");
    m->SetLastPropertyVersion(3);
    m->AddNameStringProperty("RequiredNPCAlive", &C::RequiredNPCAlive, 0, nullptr,
                             "Possible only while this character was not killed");
    m->SetLastPropertyVersion(2);
    m->AddIntProperty("FixedDaysAfterPassRequirments", &C::FixedDaysAfterPassRequirments, 0, nullptr,
                      "-1: planned daily; else pinned this many days after the conditions hold");
    m->SetLastPropertyVersion(2);
    m->AddIntProperty("ValidFromDay", &C::ValidFromDay, 0, nullptr, "First possible day, -1 none");
    m->AddIntProperty("ValidToDay", &C::ValidToDay, 0, nullptr, "Last possible day, -1 none");
    m->AddBoolProperty("ExactDay", &C::ExactDay, 0, nullptr, "Bound to its day window exactly");
}

RTTI_IMPLEMENT_RECORD(OstrakVisitEntryGroup, "A named list of visits")

void OstrakVisitEntryGroup::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakVisitEntryGroup C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Group name a story timeline refers to");
    // The groups hold visit names with conditions, not the visit objects themselves; the objects
    // live in the configuration's Visits list.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakVisitEntryInGroup>>(
        "Visits", &C::Visits, 0, nullptr, "The visits of the group with their conditions");
}

RTTI_IMPLEMENT_RECORD(OstrakJoiningDwellerInitialStateVariantParamEntry, "One parameter of a newcomer")

void OstrakJoiningDwellerInitialStateVariantParamEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakJoiningDwellerInitialStateVariantParamEntry C;
    m->AddNameStringProperty("Param", &C::Param, 0, nullptr, "Parameter name");
    m->AddFloatProperty("ParamValue", &C::ParamValue, 0, nullptr, "Value to set");
}

RTTI_IMPLEMENT_RECORD(OstrakJoiningDwellerInitialStateVariantEntry, "Parameter values applied together")

void OstrakJoiningDwellerInitialStateVariantEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakJoiningDwellerInitialStateVariantEntry C;
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakJoiningDwellerInitialStateVariantParamEntry>>(
        "Params", &C::Params, 0, nullptr, "The parameter values");
}

RTTI_IMPLEMENT_RECORD(OstrakJoiningDwellerInitialStateEntry, "Initial states of newcomers in a day range")

void OstrakJoiningDwellerInitialStateEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakJoiningDwellerInitialStateEntry C;
    m->AddIntProperty("DayFrom", &C::DayFrom, 0, nullptr, "First day; negative: no lower bound");
    m->AddIntProperty("DayTo", &C::DayTo, 0, nullptr, "Last day; negative: no upper bound");
    // Initial states nest three levels deep: a day range holds variants, and a variant holds
    // parameter values. One variant is picked per visitor and its parameters are set together.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakJoiningDwellerInitialStateVariantEntry>>(
        "Variants", &C::Variants, 0, nullptr, "Equally likely alternatives");
}

// ---------------------------------------------------------------------------
// The configuration

OSTRAK_IMPLEMENT_CONFIG_CLASS(OstrakVisitsSystemConfig, 0, "Ostrak Visits Config")

void OstrakVisitsSystemConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakVisitsSystemConfig C;
    // Held by pointer because the elements can be of a derived class, such as the Dweller type
    // with its head-count table. A by-value list would cut that table off.
    m->AddMemberProperty<RTTIPropertyDynarrayOfPolyObjectPointers<OstrakVisitTypeInfo>>(
        "VisitTypes", &C::VisitTypes, 0, nullptr, "One record per visit type; its position is its priority");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakVisitEntryGroup>>(
        "VisitGroups", &C::VisitGroups, 0, nullptr, "Named lists of visits a story timeline selects");
    m->AddMemberProperty<RTTIPropertyDynarrayOfPolyObjectPointers<OstrakVisitEntry>>(
        "Visits", &C::Visits, 0, nullptr, "Every visit definition");
    m->AddFloatProperty("DailyPointsVisitTreshold", &C::DailyPointsVisitTreshold, 0, nullptr,
                        "Points a type needs before a visit of it is planned");
    m->AddEnumProperty("SpawnHourMin", &C::SpawnHourMin, 0, nullptr, "Earliest arrival hour");
    m->AddEnumProperty("SpawnHourMax", &C::SpawnHourMax, 0, nullptr, "Latest arrival hour");
    m->AddNameStringProperty("SpawnPointEntityName", &C::SpawnPointEntityName, 0, nullptr,
                             "Scene entity at which visitors are created");
    m->AddBoolProperty("DebugMode", &C::DebugMode, 0, nullptr, "Visitors' behaviour trees run in debug");
    m->AddFloatProperty("MinOverallStateForHelpers", &C::MinOverallStateForHelpers, 0, nullptr,
                        "Least last-day overall state at which Helpers gain points");
    m->AddEnumProperty("MinDaysBetweenHelpers", &C::MinDaysBetweenHelpers, 0, nullptr,
                       "Days between two Helper visits");
    m->AddFloatProperty("FollowingStoryVisitProbability [0-1]", &C::FollowingStoryVisitProbability, 0, nullptr,
                        "Chance to continue a running story line");
    m->AddFloatProperty("NewStoryVisitProbability [0-1]", &C::NewStoryVisitProbability, 0, nullptr,
                        "Chance to start a new story line");
    m->AddFloatProperty("SimpleQuestVisitProbability [0-1]", &C::SimpleQuestVisitProbability, 0, nullptr,
                        "Chance to pick a simple quest");
    m->AddEnumProperty("DefaultDepression", &C::DefaultDepression, 0, nullptr,
                       "Depressed value of every joining dweller");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakJoiningDwellerInitialStateEntry>>(
        "JoiningDwellersInitialStates", &C::JoiningDwellersInitialStates, 0, nullptr,
        "Initial parameters of joining dwellers by day range");
}

// Within a destructor the virtual call resolves to this class's own Clear, so the owned objects
// are freed here even if a subclass overrides it.
OstrakVisitsSystemConfig::~OstrakVisitsSystemConfig() { Clear(); }

// The lists held by value only need a Reset, while Visits and VisitTypes own their objects and go
// through DeleteAll. Code that still holds a visit or type pointer must drop it before this runs.
void OstrakVisitsSystemConfig::Clear()
{
    JoiningDwellersInitialStates.Reset();
    SpawnPointEntityName = NameString::Null;
    DeleteAll(Visits);
    VisitGroups.Reset();
    DeleteAll(VisitTypes);
}

// A visit decides by itself what to prefetch. Null elements are skipped here and in the other
// walks over the pointer lists, so a gap in the data does no harm.
void OstrakVisitsSystemConfig::PreloadTemplates()
{
    for (OstrakVisitEntry* visit : Visits)
        if (visit)
            visit->PrefetchTemplates();
}

void OstrakVisitsSystemConfig::CollectResourceNames(DynArray<NameString>& names)
{
    for (OstrakVisitEntry* visit : Visits)
        if (visit)
            visit->CollectResourceNames(names);
}

// Runs after the base class step and overwrites any Priority read from the data, which makes list
// order the one source of preference. A null element still uses up its position: a list of A,
// null, B gives A priority 0 and B priority 2.
void OstrakVisitsSystemConfig::OnAfterDeserialize(uint32_t flags)
{
    OstrakConfigBase::OnAfterDeserialize(flags);
    for (int i = 0; i < VisitTypes.Size(); ++i)
        if (VisitTypes[i])
            VisitTypes[i]->Priority = uint32_t(i);
}

// The result may be a derived object behind the base pointer; GetDailyPoints is virtual, so
// callers need not tell the kinds apart. Should two records share a type, the later one is not
// reached.
OstrakVisitTypeInfo* OstrakVisitsSystemConfig::GetVisitTypeInfo(uint32_t type) const
{
    for (OstrakVisitTypeInfo* info : VisitTypes)
        if (info && info->Type == type)
            return info;
    return nullptr;
}

// The returned pointer leads into the VisitGroups array itself, so it is valid only as long as
// that array is not changed.
const OstrakVisitEntryGroup* OstrakVisitsSystemConfig::FindVisitGroup(const NameString& name) const
{
    for (const OstrakVisitEntryGroup& group : VisitGroups)
        if (group.Name == name)
            return &group;
    return nullptr;
}

OstrakVisitEntry* OstrakVisitsSystemConfig::FindVisitEntry(const NameString& name) const
{
    for (OstrakVisitEntry* visit : Visits)
        if (visit && visit->Name == name)
            return visit;
    return nullptr;
}

// Ranges may overlap, and then list order decides. With ranges -1 to 5 and 3 to 10, day 4 takes
// the first entry, day 7 the second and day 11 gets null, which callers must handle.
const OstrakJoiningDwellerInitialStateEntry* OstrakVisitsSystemConfig::FindInitialState(int32_t day) const
{
    for (const OstrakJoiningDwellerInitialStateEntry& entry : JoiningDwellersInitialStates)
        if (entry.Contains(day))
            return &entry;
    return nullptr;
}

// The single shared instance. Helper types read their threshold from this object, not from the
// configuration that contains them.
OstrakVisitsSystemConfig gOstrakVisitsSystemConfig;
