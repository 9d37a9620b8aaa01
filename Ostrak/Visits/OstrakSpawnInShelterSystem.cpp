/*
 * Plans which characters arrive in the shelter and creates the game's first dwellers. Init copies
 * the configured spawn groups into the system, and OnDayBegin then works on those copies: it
 * counts each group down, moves a chosen character into the priority queue and may release the
 * head of the queue into SpawnsForThisDay. SpawnInitialDwellers works apart from that plan,
 * creating entities at the scenario's spawn points. The two meet in the list of spawned template
 * names, which it fills and IsSpawnable reads. The RegisterProperties methods describe the records
 * and the configuration to the reflection.
 */
#include "Ostrak/Visits/OstrakSpawnInShelterSystem.h"

#include <cstdlib>

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"
#include "Core/RandomSeed.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Components/OstrakDwellerControllerComponent.h"
#include "Ostrak/Data/OstrakScenariosConfig.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Visits/OstrakVisitsSystem.h"

RTTI_IMPLEMENT_RECORD(OstrakSpawnInShelterCharacterEntry, "A character a spawn group may bring")

void OstrakSpawnInShelterCharacterEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakSpawnInShelterCharacterEntry C;
    m->AddNameStringProperty("TemplateName", &C::TemplateName, 0, nullptr, "Full template name");
    m->AddFloatProperty("Weight", &C::Weight, 0, nullptr, "Weight in the group's choice");
    m->AddIntProperty("Count", &C::Count, 0, nullptr, "Choices left; negative: no limit");
    m->AddBoolProperty("IgnoreIfExists", &C::IgnoreIfExists, 0, nullptr, nullptr);
    m->AddBoolProperty("IgnoreIfEverExisted", &C::IgnoreIfEverExisted, 0, nullptr, nullptr);
}

RTTI_IMPLEMENT_RECORD(OstrakSpawnInShelterCharacterGroupEntry, "Characters on one spawn cycle")

void OstrakSpawnInShelterCharacterGroupEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakSpawnInShelterCharacterGroupEntry C;
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakSpawnInShelterCharacterEntry>>(
        "Characters", &C::Characters, 0, nullptr, nullptr);
    m->AddIntProperty("Priority", &C::Priority, 0, nullptr, "Higher is released first");
    m->AddIntProperty("SpawnDayRateMin", &C::SpawnDayRateMin, 0, nullptr, nullptr);
    m->AddIntProperty("SpawnDayRateMax", &C::SpawnDayRateMax, 0, nullptr, nullptr);
    m->AddNameStringProperty("AdditionalConditionScriptName", &C::AdditionalConditionScriptName, 0, nullptr,
                             "Global Lua function that must answer true");
    m->AddIntProperty("ActualDaysToSpawn", &C::ActualDaysToSpawn, 2, nullptr, nullptr);
    m->AddFloatProperty("HourOfSpawn", &C::HourOfSpawn, 0, nullptr, "Hour of the day's clock");
}

RTTIPropertyManager* OstrakSpawnInShelterConfig::GetPropertyManager() const { return BuildPropertyManager(); }
// The last argument works on the new manager: it stores the id the class factory returns for this
// class, and the functions that create and destroy a configuration.
RTTI_IMPLEMENT_BUILDER(OstrakSpawnInShelterConfig, (void)0, "RTTIPropertiesBase", "Ostrak Spawns Config",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakSpawnInShelterConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakSpawnInShelterConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakSpawnInShelterConfig>))

void OstrakSpawnInShelterConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakSpawnInShelterConfig C;
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakSpawnInShelterCharacterGroupEntry>>(
        "Spawns", &C::Spawns, 0, nullptr, "The spawn groups");
    m->AddNameStringProperty("SpawnPointEntityName", &C::SpawnPointEntityName, 0, nullptr, nullptr);
    m->AddIntProperty("MinSpawnDayInverval", &C::MinSpawnDayInverval, 0, nullptr, "Least days between releases");
}

void OstrakSpawnInShelterConfig::Clear()
{
    Spawns.Reset();
    SpawnPointEntityName = NameString();
}

// Asks for the template of each configured character, whatever its count, weight or conditions,
// since those are only judged during play.
void OstrakSpawnInShelterConfig::PreloadTemplates()
{
    for (const OstrakSpawnInShelterCharacterGroupEntry& group : Spawns)
        for (const OstrakSpawnInShelterCharacterEntry& character : group.Characters)
            gTemplateManager.PrefetchTemplate(character.TemplateName.GetTextSafe());
}

RTTI_IMPLEMENT_RECORD(OstrakPendingSpawn, "A chosen character waiting for release")

void OstrakPendingSpawn::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakPendingSpawn C;
    m->AddMemberProperty<RTTIPropertyEmbeddedRecord<OstrakSpawnInShelterCharacterEntry>>("Character", &C::Character,
                                                                                         0, nullptr, nullptr);
    m->AddIntProperty("Priority", &C::Priority, 0, nullptr, nullptr);
    m->AddFloatProperty("SpawnHour", &C::SpawnHour, 0, nullptr, nullptr);
}

OstrakSpawnInShelterSystem gOstrakSpawnInShelterSystem;
OstrakSpawnInShelterConfig gOstrakSpawnInShelterConfig;

// Looks only at the two flags, so an entry with neither set always passes; Weight and Count are
// the caller's business. OnDayBegin asks twice, when a character is chosen and again when it is
// released, because the answer can change while it waits in the queue.
bool OstrakSpawnInShelterCharacterEntry::IsSpawnable() const
{
    if (IgnoreIfEverExisted)
        for (const NameString& name : gOstrakSpawnInShelterSystem.GetSpawnedFromTemplates())
            if (name == TemplateName)
                return false;
    if (IgnoreIfExists)
        for (Entity* entity = gEntityManager.GetFirstLiveEntity(); entity; entity = entity->GetNextLive())
            if (TemplateName == entity->GetTemplateFullName(false))
                return false;
    return true;
}

namespace
{
// A group's countdown: Min + rand() % span, or Min when the range is empty.
int32_t DrawCycle(const OstrakSpawnInShelterCharacterGroupEntry& group, int32_t extra)
{
    // The span is at least 1 here, so the remainder is defined. With Min 2 and Max 5, extra 0
    // (from Init) gives 2 to 4 days and extra 1 (from OnDayBegin) gives 2 to 5.
    if (group.SpawnDayRateMin < group.SpawnDayRateMax)
        return group.SpawnDayRateMin + std::rand() % (group.SpawnDayRateMax - group.SpawnDayRateMin + extra);
    return group.SpawnDayRateMin;
}

bool ConditionHolds(const NameString& function)
{
    // No name means no condition. A call that fails counts as a false answer, so the group stays
    // due.
    if (function.IsEmpty())
        return true;
    if (!gLua.CallGlobalFunction(function.GetText(), 0, 1))
        return false;
    // The call leaves its one result on top of the Lua stack; it is read before the pop, which
    // keeps the stack level from one call to the next.
    const bool answer = gLua.GetBool(-1);
    gLua.Pop(1);
    return answer;
}
}  // namespace

void OstrakSpawnInShelterSystem::Init()
{
    Active = true;
    SpawnedFromTemplates.Reset();
    Spawns.Reset();
    PendingSpawns.Reset();
    // The groups are copied because play changes them: countdowns run and used-up characters are
    // removed, while the configuration keeps its full counts for the next game.
    for (const OstrakSpawnInShelterCharacterGroupEntry& group : gOstrakSpawnInShelterConfig.Spawns)
        Spawns.Add(group);
    // Both loops run from the end, so a removal cannot disturb the indexes still to be visited.
    for (int g = Spawns.Size() - 1; g >= 0; --g)
    {
        OstrakSpawnInShelterCharacterGroupEntry& group = Spawns[g];
        for (int c = group.Characters.Size() - 1; c >= 0; --c)
            if (group.Characters[c].Count == 0)
                group.Characters.RemoveFast(c);
        if (group.Characters.Size() > 0)
            group.ActualDaysToSpawn = DrawCycle(group, 0);
        else
            Spawns.RemoveFast(g);
    }
}

void OstrakSpawnInShelterSystem::OnDayBegin()
{
    if (gOstrakGlobalState.CurrentDay < 2)
        return;
    // Counted before the release test below, so with a least interval of 1 a release is possible
    // on consecutive days.
    ++DaysFromLastSpawn;
    for (int g = Spawns.Size() - 1; g >= 0; --g)
    {
        OstrakSpawnInShelterCharacterGroupEntry& group = Spawns[g];
        // A countdown of 3 becomes 2, then 1, and the group is due on the third call. While a
        // condition holds a group back, the countdown goes on below zero, which still counts as
        // due.
        if (--group.ActualDaysToSpawn > 0)
            continue;
        // A false condition keeps the group due: it is asked again tomorrow.
        if (!ConditionHolds(group.AdditionalConditionScriptName))
            continue;
        // Holds indexes into group.Characters, which stay valid because nothing is removed from it
        // until the choice is made.
        DynArray<int> spawnable;
        float sum = 0.0f;
        for (int c = 0; c < group.Characters.Size(); ++c)
            if (group.Characters[c].IsSpawnable())
            {
                spawnable.Add(c);
                sum += group.Characters[c].Weight;
            }
        if (spawnable.Size() > 0)
        {
            // A weighted choice: x is used up weight by weight until it falls within one. With
            // weights 1 and 3 and a draw of 0.5, x is 2; it exceeds 1, drops to 1, and fits within
            // 3, so the second character is chosen.
            float x = sum * gRandomSeed.CongruentialRandom();
            // The fallback when rounding leaves x above the final weight.
            int chosen = spawnable.Last();
            for (int c : spawnable)
            {
                if (x <= group.Characters[c].Weight)
                {
                    chosen = c;
                    break;
                }
                x -= group.Characters[c].Weight;
            }
            OstrakPendingSpawn pending;
            // Taken as a copy, since the character may leave the group below while this one still
            // waits.
            pending.Character = group.Characters[chosen];
            pending.Priority = group.Priority;
            pending.SpawnHour = group.HourOfSpawn;
            int at = 0;
            // Keeps the queue in falling priority, with equals in the order they were chosen: into
            // 5, 3, 3 a new 4 goes to index 1 and a new 3 to the end.
            while (at < PendingSpawns.Size() && PendingSpawns[at].Priority >= pending.Priority)
                ++at;
            PendingSpawns.Insert(at, pending);
            OstrakSpawnInShelterCharacterEntry& character = group.Characters[chosen];
            // The first test leaves negative counts untouched, so they never run out. A count of 1
            // reaches 0 and the character is removed, after which the reference must not be used.
            if (character.Count >= 0 && --character.Count == 0)
                group.Characters.RemoveFast(chosen);
        }
        // Also reached when no character was spawnable: the group then spends no count and simply
        // starts a new cycle. A group without characters is dropped for the rest of the game.
        if (group.Characters.Size() > 0)
            group.ActualDaysToSpawn = DrawCycle(group, 1);
        else
            Spawns.RemoveFast(g);
    }
    // When the interval is too short or a visit is new, the queue is left as it is and waits for a
    // later day.
    if (DaysFromLastSpawn >= gOstrakSpawnInShelterConfig.MinSpawnDayInverval && PendingSpawns.Size() > 0 &&
        !gOstrakVisitsSystem.WasNewVisit)
    {
        // A copy, because the element is removed before it is used.
        const OstrakPendingSpawn first = PendingSpawns[0];
        PendingSpawns.Remove(0);
        // A character that no longer qualifies is dropped from the queue without restarting the
        // interval, so the next one can be tried the following day.
        if (first.Character.IsSpawnable())
        {
            SpawnsForThisDay.Add(first);
            DaysFromLastSpawn = 0;
        }
    }
}

void OstrakSpawnInShelterSystem::Clear()
{
    Active = false;
    Spawns.Reset();
    PendingSpawns.Reset();
    SpawnsForThisDay.Reset();
    SpawnedFromTemplates.Reset();
    DaysFromLastSpawn = 0;
    LastSpawnedDweller = nullptr;
}

void OstrakSpawnInShelterSystem::SpawnInitialDwellers()
{
    const uint32_t taken = OstrakDwellerControllerComponent::SPAWNPOINT_TAKEN_FLAG;
    DynArray<Entity*> points;
    for (const NameString& name : gOstrakScenariosConfig.ShelterSpawnPoints)
        if (Entity* point = gEntityManager.FindEntityByName(name.GetTextSafe()))
            if (!point->CheckFlag(taken))
                points.Add(point);
    // Besides having nowhere to put a dweller, an empty list would make the remainder below a
    // division by zero.
    if (points.Size() == 0)
        return;

    const OstrakGameSetup& setup = gOstrakGlobalState.GameSetup;
    // Safe pointers, because a dweller may be gone by the time the parameters are handed out.
    DynArray<SafePointer<OstrakGameEntity>> created;
    for (const NameString& templateName : setup.GetDwellerSet().DwellerTemplates)
    {
        const int index = std::rand() % points.Size();
        Entity* point = points[index];
        Entity* entity =
            gEntityManager.CreateEntityInGame(templateName.GetTextSafe(), nullptr, point->GetGlobalLocationMatrix(), 0);
        if (OstrakGameEntity* dweller = dynamic_cast<OstrakGameEntity*>(entity))
        {
            // Made before AddEntity, so that a dweller destroyed during that call is noticed and
            // not kept.
            SafePointer<OstrakGameEntity> alive(dweller);
            if (gOstrakScene)
                gOstrakScene->AddEntity(dweller);
            if (alive.Get())
            {
                LastSpawnedDweller = dweller;
                created.Add(alive);
            }
        }
        SpawnedFromTemplates.Add(templateName);
        point->RaiseFlags(taken, false);
        // The last point always stays, so the list never becomes empty: with two points and four
        // dwellers, the first takes one point and the other three share the second.
        if (points.Size() > 1)
            points.RemoveFast(index);
    }
    if (created.Size() == 0)
        return;

    // One initial parameter pair per new dweller, in a random order.
    DynArray<int> order;
    // Indexes of the dwellers still without a pair; each pick takes one out, so no dweller gets
    // two.
    for (int i = 0; i < created.Size(); ++i)
        order.Add(i);
    for (const OstrakInitialCharacterParameterEntry& pair : setup.GetShelterSetup().InitialParameters)
    {
        // Pairs beyond the number of dwellers go unused; with fewer pairs, the remaining dwellers
        // keep the levels they were created with.
        if (order.Size() == 0)
            break;
        const int pick = int(gRandomSeed.MultiplyCarryRandom() % uint32_t(order.Size()));
        // The cast gives null for a dweller that is gone or of another class; its pair is used up
        // all the same.
        if (auto* dweller = dynamic_cast<OstrakItemEntity*>(created[order[pick]].Get()))
            dweller->SetParameterLevel(pair.ParameterName, pair.ParameterLevel);
        order.RemoveFast(pick);
    }
    // Runs after all pairs are handed out, so the stored values include the initial levels;
    // dwellers without a pair are stored too.
    for (const SafePointer<OstrakGameEntity>& entry : created)
        if (auto* dweller = dynamic_cast<OstrakItemEntity*>(entry.Get()))
            dweller->StoreParametersOnDayBegin();
}
