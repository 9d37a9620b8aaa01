// OstrakScene: the per-step tick, the hit slow motion, the shelter's climate
// (outside temperature, heat, hourly illness and freezing samples, seasons)
// and the scene's day-begin update.
#include <cmath>
#include <cstdlib>

#include "Core/GameConsole.h"
#include "Core/RandomSeed.h"
#include "Engine/Framework/Game.h"
#include "Engine/Renderer/SceneParameters.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/SceneParametersEntity.h"
#include "Engine/Scene/SceneParametersTemplate.h"
#include "Engine/Scene/TemplateManager.h"
#include "Ostrak/Components/OstrakTriggerEntity.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakSickAndHeatConfig.h"
#include "Ostrak/Data/OstrakWinterConfig.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakScenePreprocessor.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/OstrakShelter.h"
#include "Ostrak/Visits/OstrakDiary.h"

namespace
{
// Both probability tables stop growing at this size. RollIllnessAndFreezing asserts the same count
// as a literal 24, so the two have to change together.
const int HOURLY_SAMPLES = 24;

// A checked downcast: the type register has to confirm the item type before the static_cast is
// valid. Null and entities of another type give null, which callers use as a filter.
OstrakItemEntity* AsItem(Entity* entity)
{
    if (!entity || !TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
        return nullptr;
    return static_cast<OstrakItemEntity*>(entity);
}

// Asks each heater for its heat by event and adds up the answers. With finish set, as in the
// night's sampling, each heater is first told to finish.
float HeaterSum(const DynArray<OstrakItemEntity*>& heaters, bool finish)
{
    float base = 0.0f;
    for (OstrakItemEntity* heater : heaters)
    {
        SafePointer<OstrakItemEntity> alive(heater);
        if (finish)
            heater->GetHost().SendEvent(OSTRAK_EVENT_FINISHHEATER, nullptr, false);
        // Stays 0 when the heater does not answer or was destroyed by the finish event, so it then
        // adds nothing.
        float heat = 0.0f;
        if (alive.Get())
            heater->GetHost().SendEvent(OSTRAK_EVENT_GETHEAT, &heat, false);
        base += heat;
    }
    return base;
}

// The heaters' summed output as a temperature above the outside one. The
// sum is held at zero or above: a negative base to a fractional power
// would make the heat not a number.
float HeatAbove(float base)
{
    const float clamped = base > 0.0f ? base : 0.0f;
    // With a coefficient of 2 and a curvature of 0.5, a sum of 9 gives 2 * 3 = 6 degrees above the
    // outside temperature.
    return gOstrakSickAndHeatConfig.HeatCoefficient * std::pow(clamped, gOstrakSickAndHeatConfig.HeatCurvature);
}

float Mean(const DynArray<float>& table)
{
    // Avoids a division by zero; an empty table counts as probability 0.
    if (table.IsEmpty())
        return 0.0f;
    float sum = 0.0f;
    for (float value : table)
        sum += value;
    return sum / static_cast<float>(table.Size());
}

// Middle-pivot quicksort on one need of the records, lowest first.
struct StimulantShare
{
    OstrakItemEntity* Dweller = nullptr;
    // A need of -1 gets nothing from RoundRobin, since 0 given is not below -1.
    int32_t CoffeeNeed = -1;
    int32_t SmokeNeed = -1;
    int32_t CoffeeGiven = 0;
    int32_t SmokeGiven = 0;
};

// The need to sort by is a member pointer, so the same code orders the records for coffee and for
// smokes. Records with equal needs may change places: two records that both need 2 are swapped.
void SortShares(DynArray<StimulantShare>& shares, int32_t StimulantShare::*need, int lo, int hi)
{
    while (lo < hi)
    {
        // Copied by value, since the swaps below may move the pivot's record.
        const int32_t pivot = shares[(lo + hi) / 2].*need;
        int i = lo;
        int j = hi;
        // Needs 3, 1, 2 have the pivot 1: the first pass swaps 3 and 1, giving 1, 3, 2, and stops
        // with i = 1 and j = 0. The loop then goes on with the part 3, 2.
        while (i <= j)
        {
            while (shares[i].*need < pivot)
                ++i;
            while (shares[j].*need > pivot)
                --j;
            if (i <= j)
            {
                const StimulantShare swap = shares[i];
                shares[i] = shares[j];
                shares[j] = swap;
                ++i;
                --j;
            }
        }
        // Recurse into the smaller side, loop on the larger.
        if (j - lo < hi - i)
        {
            // Recursing into the smaller part only keeps the recursion depth logarithmic even when
            // the pivots split badly.
            SortShares(shares, need, lo, j);
            lo = i;
        }
        else
        {
            SortShares(shares, need, i, hi);
            hi = j;
        }
    }
}

// Hands out `amount` units one per record and pass while the needs last.
void RoundRobin(DynArray<StimulantShare>& shares, int32_t StimulantShare::*need, int32_t StimulantShare::*given,
                int amount)
{
    // Ends the loop after a pass in which every need was already met, even if units are left.
    // Needs 1, 2, 3 with 4 units get 1, 1, 1 in the first pass and the last unit goes to the
    // second record: 1, 2, 1. As the list is sorted lowest first, small needs are met before large
    // ones.
    bool gave = true;
    while (amount > 0 && gave)
    {
        gave = false;
        for (StimulantShare& share : shares)
        {
            if (amount <= 0)
                break;
            if (share.*given < share.*need)
            {
                ++(share.*given);
                --amount;
                gave = true;
            }
        }
    }
}

void Consume(DynArray<StimulantShare>& shares, int32_t kind, int32_t StimulantShare::*given)
{
    for (StimulantShare& share : shares)
    {
        // A dweller with a Morale level above 3 gets no event, and the units counted for it are
        // not passed on to the others. Those at 3 or below get the event even when their share is
        // 0.
        if (!share.Dweller || share.Dweller->GetParameterLevel("Morale") > 3)
            continue;
        OstrakStimulantConsumption consumption;
        consumption.Kind = kind;
        consumption.Value = share.*given;
        consumption.Flag1 = true;
        share.Dweller->GetHost().SendEvent(OSTRAK_EVENT_CONSUME_STIMULANT, &consumption, true);
    }
}

template <class T>
void DropNulls(DynArray<SafePointer<T>>& list)
{
    // Backwards, so that a removal does not shift entries not yet looked at.
    for (int i = list.Size() - 1; i >= 0; --i)
        if (!list[i].Get())
            list.Remove(i);
}

template <class T>
void AddOnce(DynArray<SafePointer<T>>& list, T* entity)
{
    if (!entity)
        return;
    // Compared by entity, so that a character hit several times in one slowdown is listed once.
    for (const SafePointer<T>& entry : list)
        if (entry.Get() == entity)
            return;
    list.Add(SafePointer<T>(entity));
}
}  // namespace

float (*OstrakScene::StepTime)() = &OstrakScene::DefaultStepTime;

float OstrakScene::DefaultStepTime() { return gGame.GameTimer.GetElapsedGameTime(); }

float OstrakScene::GetHourDurationInSeconds()
{
    // With a day from 8 to 20 that lasts 600 seconds, an hour is 600 / 12 = 50 seconds. The end
    // hour has to be above the begin hour, as the difference is unsigned and used as a divisor.
    const uint32_t hours = gOstrakMainParams.DayEndHour - gOstrakMainParams.DayBeginHour;
    return gOstrakMainParams.DayDurationInSeconds / static_cast<float>(hours);
}

bool OstrakScene::IsWinterEffects() const
{
    return gOstrakGlobalState.IsWinterEffects || gOstrakWinterConfig.DebugWinter;
}

// ---------------------------------------------------------------------------
// Lists

void OstrakScene::AddEnemy(OstrakGameEntity* enemy)
{
    if (enemy)
        Enemies.Add(SafePointer<OstrakGameEntity>(enemy));
}

OstrakGameEntity* OstrakScene::GetEnemy(int index) const
{
    // Null stands both for an index out of range and for an enemy that no longer exists.
    return index >= 0 && index < Enemies.Size() ? Enemies[index].Get() : nullptr;
}

void OstrakScene::RemoveDweller(OstrakGameEntity* dweller)
{
    for (int i = Dwellers.Size() - 1; i >= 0; --i)
        if (Dwellers[i].Get() == dweller)
            Dwellers.Remove(i);
}

void OstrakScene::AddTrigger(Entity* trigger)
{
    if (trigger)
        Triggers.Add(SafePointer<Entity>(trigger));
}

void OstrakScene::AddAmbientEffectEntity(OstrakGameEntity* entity)
{
    if (entity)
        AmbientEffectEntities.Add(SafePointer<OstrakGameEntity>(entity));
}

void OstrakScene::RemoveAmbientEffectEntity(OstrakGameEntity* entity)
{
    for (int i = AmbientEffectEntities.Size() - 1; i >= 0; --i)
        if (AmbientEffectEntities[i].Get() == entity)
            AmbientEffectEntities.Remove(i);
}

void OstrakScene::PurgeDeadEntries()
{
    DropNulls(RoomEntities);
    DropNulls(ItemEntities);
    DropNulls(Entities);
    DropNulls(Dwellers);
    DropNulls(Enemies);
    DropNulls(ScheduledKills);
    DropNulls(AmbientEffectEntities);
    DropNulls(SlowdownAttackers);
    DropNulls(SlowdownVictims);
    DropNulls(Triggers);
}

void OstrakScene::RemoveDeadDwellers()
{
    // Collected first, because destroying an entity may change Dwellers while the loop walks it.
    DynArray<OstrakGameEntity*> dead;
    for (const SafePointer<OstrakGameEntity>& entry : Dwellers)
        if (OstrakGameEntity* dweller = entry.Get())
            if (dweller->IsDead())
                dead.Add(dweller);
    for (OstrakGameEntity* dweller : dead)
        gEntityManager.DestroyEntity(dweller);
    PurgeDeadEntries();
}

// ---------------------------------------------------------------------------
// Tick

void OstrakScene::Tick()
{
    const float dt = StepTime();
    // The entities act first; the steps below then work on what their updates left behind,
    // including kills queued in this same tick.
    TickGameEntities();
    // Queued kills: each leaves its cell as it goes (its de-initialisation).
    if (!ScheduledKills.IsEmpty())
    {
        RunScheduledKills();
        UpdateRoomOccupation();
    }
    // Comes after the updates and the kills, so that the overlap resolution gets lists without the
    // entities that went in this tick.
    PurgeDeadEntries();
    if (!gOstrakMainParams.DisableDwellerResolvingPosition)
        ResolveCharacterOverlaps();
    TickSoundEntries(dt);
    TickTriggers();
    OstrakItemEntity::RefreshSomeContextMenus();
    TickAmbientEffects(dt);
    TickHitSlowdown();
    // On a scavenge the shelter's heat, its hour timer and the hourly samples stand still.
    if (!gOstrakGameDelegate.IsScavenge())
        TickHeat(dt);
}

void OstrakScene::TickGameEntities()
{
    // The count is taken before the first update, so an entity appended during the pass waits for
    // the next tick. The second test in the loop covers a list that became shorter meanwhile.
    int count = Entities.Size();
    int i = 0;
    while (i < count && i < Entities.Size())
    {
        OstrakGameEntity* entity = Entities[i].Get();
        if (!entity)
        {
            Entities.Remove(i);
            // Lowered together with the list: with 5 entries and one of them empty, 4 are left to
            // update, and an appended entity does not slip in under the old count.
            --count;
            continue;
        }
        entity->Update();
        ++i;
    }
}

void OstrakScene::ResolveCharacterOverlaps()
{
    DynArray<OstrakPositionConflict> conflicts;
    Shelter->ResolveOverlaps(Dwellers, conflicts, true);
    for (const OstrakPositionConflict& conflict : conflicts)
        SendCharacterToPosition(conflict.Entity, conflict.TargetPosition);
    // Emptied so that the enemies' pass starts fresh and no dweller is sent to its position twice.
    // Dwellers are resolved among themselves and enemies among themselves, not against each other.
    conflicts.Clear();
    Shelter->ResolveOverlaps(Enemies, conflicts, false);
    for (const OstrakPositionConflict& conflict : conflicts)
        SendCharacterToPosition(conflict.Entity, conflict.TargetPosition);
}

void OstrakScene::TickTriggers()
{
    // The enter and leave pulses of the game's triggers last one tick.
    DropNulls(Triggers);
    for (const SafePointer<Entity>& entry : Triggers)
        if (Entity* trigger = entry.Get())
            if (TemplateRegister::GetInstance().IsA(trigger->GetTypeId(), OSTRAK_ENTITY_TRIGGER))
                static_cast<OstrakTriggerEntity*>(trigger)->UpdateMessages();
}

void OstrakScene::TickAmbientEffects(float dt)
{
    AmbientEffectTimer += dt;
    const float interval = gOstrakMainParams.AmbientEffectTimeInterval;
    if (AmbientEffectTimer < interval)
        return;
    // Keeps the overshoot so that the average pace holds: with an interval of 10, a timer at 10.2
    // goes on from 0.2. At most one effect plays in a tick.
    AmbientEffectTimer -= interval;
    // Has to come before the draw, which would otherwise take a remainder by zero.
    if (AmbientEffectEntities.IsEmpty())
        return;
    const int index = std::rand() % AmbientEffectEntities.Size();
    if (OstrakGameEntity* entity = AmbientEffectEntities[index].Get())
        entity->GetHost().SendEvent(OSTRAK_EVENT_PLAYAMBIENTEFFECT, nullptr, false);
}

// ---------------------------------------------------------------------------
// Hit slow motion

void OstrakScene::StartHitSlowdown(OstrakGameEntity* attacker, OstrakGameEntity* victim)
{
    if (!gOstrakMainParams.EnableSlowdownOnDwellerHit)
        return;
    gGame.SetTimeMultiplier(gOstrakMainParams.SlowdownOnDwellerHitSpeedMult,
                            gOstrakMainParams.SlowdownOnDwellerHitFadeInTime);
    // Another hit during the slow motion starts its duration again, while the characters already
    // listed stay listed.
    SlowdownElapsed = 0.0f;
    SlowdownActive = true;
    const NameString& fse = gOstrakMainParams.SlowdownOnDwellerHitFSETemplate;
    // The screen effect is optional: an empty name, an unknown template or one that is not a scene
    // parameter box leaves just the slow motion.
    if (!fse.IsEmpty() && gTemplateManager.IsInitialized())
        if (EntityTemplate* t = gTemplateManager.FindTemplateByName(fse.GetText(), true))
            if (TemplateRegister::GetInstance().IsA(t->GetType(), ENTITY_SCENEPARAMBOX))
                static_cast<SceneParametersTemplate*>(t)->Activate(ACTIVATESCENEPARAMSETFLAG_BYGAMETIME,
                                                                   gOstrakMainParams.SlowdownOnDwellerHitFSEFadeInTime);
    // Null characters are not listed. If either side ends up empty, the next TickHitSlowdown ends
    // the slow motion.
    AddOnce(SlowdownAttackers, attacker);
    AddOnce(SlowdownVictims, victim);
}

void OstrakScene::TickHitSlowdown()
{
    if (!SlowdownActive)
        return;
    const float multiplier = gGame.GetTimeMultiplier();
    // Dividing by the multiplier keeps the slowdown from stretching its own duration: a step of
    // 0.005 at a multiplier of 0.25 counts as 0.02. A multiplier of 0 adds nothing instead of
    // dividing by zero.
    SlowdownElapsed += multiplier > 0.0f ? StepTime() / multiplier : 0.0f;
    if (SlowdownElapsed <
        gOstrakMainParams.SlowdownOnDwellerHitDurationTime + gOstrakMainParams.SlowdownOnDwellerHitFadeInTime)
    {
        // Before the time is over, the dead and the vanished are taken off both sides. The slow
        // motion goes on only while each side still has someone alive; otherwise it falls through
        // to the early end below.
        for (DynArray<SafePointer<OstrakGameEntity>>* side : {&SlowdownAttackers, &SlowdownVictims})
            for (int i = side->Size() - 1; i >= 0; --i)
            {
                OstrakGameEntity* entity = (*side)[i].Get();
                if (!entity || entity->IsDead())
                    side->Remove(i);
            }
        if (!SlowdownAttackers.IsEmpty() && !SlowdownVictims.IsEmpty())
            return;
    }
    SlowdownActive = false;
    gGame.SetTimeMultiplier(1.0f, gOstrakMainParams.SlowdownOnDwellerHitFadeOutTime);
    if (Entity* box = SceneParamBox.Get())
        static_cast<SceneParametersEntity*>(box)->Activate(ACTIVATESCENEPARAMSETFLAG_KILLOVERRIDEMODEIFANY,
                                                           gOstrakMainParams.SlowdownOnDwellerHitFSEFadeOutTime);
    // Emptied so that the next slowdown does not start with characters from this one.
    SlowdownAttackers.Clear();
    SlowdownVictims.Clear();
}

// ---------------------------------------------------------------------------
// Climate

void OstrakScene::TakeHourlySample(float heat)
{
    const OstrakSickAndHeatConfig& c = gOstrakSickAndHeatConfig;
    DynArray<float>& freezeTable = gOstrakGlobalState.FreezeProbabilityTable;
    DynArray<float>& illnessTable = gOstrakGlobalState.IllnessProbabilityTable;
    // Each table fills on its own and ignores further samples once it has 24, so the earliest
    // hours are the ones that count.
    if (freezeTable.Size() < HOURLY_SAMPLES)
    {
        // The comparison keeps the base of the power above zero. With a freezing point of 5, a
        // coefficient of 0.02 and a curvature of 1, a heat of 2 gives 0.02 * 3 = 0.06, and a heat
        // of 5 or more gives 0.
        const float freeze =
            heat < c.FreezingTemp ? c.FreezingCoefficient * std::pow(c.FreezingTemp - heat, c.FreezingCurvature) : 0.0f;
        freezeTable.Add(freeze);
    }
    if (illnessTable.Size() < HOURLY_SAMPLES)
    {
        float illness = c.SickCoefficient * std::pow(c.OptimumTemp - heat, c.SickCurvature);
        if (illness > c.MaxSickProbability)
            illness = c.MaxSickProbability;
        // Above the optimum temperature the base is negative, and a fractional curvature makes the
        // result not a number. Such a value fails both comparisons, so it is tested by itself and
        // becomes the minimum.
        if (illness < c.MinSickProbability || std::isnan(illness))
            illness = c.MinSickProbability;
        illnessTable.Add(illness);
    }
}

void OstrakScene::TickHeat(float dt)
{
    DynArray<OstrakItemEntity*> heaters;
    GetItemEntitiesWithTag(gOstrakNameStringConstants.HeaterTag, heaters);
    const float base = HeaterSum(heaters, false);
    OstrakItemEntity* home = AsItem(GetHomeEntity());
    if (!home)
        return;
    const NameString heatName("Heat");
    const float outside = home->GetParameterValue(NameString("OutsideTemperature"));
    const float current = home->GetParameterValue(heatName);
    const float target = outside + HeatAbove(base);
    const float secondsPerHour = GetHourDurationInSeconds();
    float heat;
    // Warming takes time, cooling is immediate. With 20 degrees between outside and target and 50
    // seconds an hour, a step of 1 second adds 2 * 20 / 50 = 0.8 degrees, so the way from outside
    // to target takes half an hour of game time. A step beyond the target is set back to it in the
    // next tick.
    if (target - outside > 0.01f && target > current)
        heat = current + 2.0f * dt * (target - outside) / secondsPerHour;
    else
        heat = target;
    // A steady temperature costs no parameter writes and no updates of the dwellers.
    if (heat != current)
    {
        SafePointer<OstrakItemEntity> alive(home);
        home->SetParameterValue(heatName, OstrakItemEntity::KEEP_LEVEL, heat);
        if (alive.Get())
            home->SolveParameterDependency(false);
        // The home is tested again for each dweller, since every call gets its pointer and may run
        // code that ends it.
        for (int i = 0; alive.Get() && i < Dwellers.Size(); ++i)
            if (OstrakItemEntity* dweller = AsItem(Dwellers[i].Get()))
                dweller->RewriteShelterParams(home);
    }
    HeatHourTimer += dt;
    if (HeatHourTimer >= secondsPerHour)
    {
        // Only now is the local heat sampled, so the sample is the value just computed even if the
        // home was destroyed while it was stored.
        HeatHourTimer = 0.0f;
        TakeHourlySample(heat);
    }
    // The HUD refreshes its shelter display from the parameters it reads.
}

void OstrakScene::UpdateOutsideTemperature()
{
    const uint32_t day = gOstrakGlobalState.CurrentDay;
    const DynArray<OstrakTemperatureSettings>& set = gOstrakGlobalState.GameSetup.Timeline.TemperatureSet;
    // A line between two settings needs at least two of them; with fewer, the temperature and the
    // winter state stay as they are.
    if (set.Size() < 2)
        return;
    int segment = -1;
    // A segment includes its first day and excludes its last, so neighbours do not overlap and the
    // day difference used as a divisor below is at least 1. A day before the first setting, or on
    // or after the last one, finds no segment and changes nothing.
    for (int i = 0; i + 1 < set.Size(); ++i)
        if (set[i].Day <= day && day < set[i + 1].Day)
        {
            segment = i;
            break;
        }
    if (segment < 0)
        return;
    const OstrakTemperatureSettings& a = set[segment];
    const OstrakTemperatureSettings& b = set[segment + 1];
    // Linear between the two settings: from 10 degrees on day 1 to -10 on day 11, day 6 gets 10 +
    // (-20 / 10) * 5 = 0.
    const float t = a.Temperature + (b.Temperature - a.Temperature) / static_cast<float>(b.Day - a.Day) *
                                        static_cast<float>(day - a.Day);
    if (OstrakItemEntity* home = AsItem(GetHomeEntity()))
    {
        SafePointer<OstrakItemEntity> alive(home);
        home->SetParameterValue(NameString("OutsideTemperature"), OstrakItemEntity::KEEP_LEVEL, t);
        if (alive.Get())
            home->SolveParameterDependency(false);
        for (int i = 0; alive.Get() && i < Dwellers.Size(); ++i)
            if (OstrakItemEntity* dweller = AsItem(Dwellers[i].Get()))
                dweller->RewriteShelterParams(home);
    }
    // Two separate thresholds, so the winter state and its visible effects can begin at different
    // temperatures. Both are set even when there is no home to store the temperature in.
    const bool winter = t <= static_cast<float>(gOstrakWinterConfig.WinterStartsAt);
    const bool effects = t <= static_cast<float>(gOstrakWinterConfig.WinterEffectsStartsAt);
    gOstrakGlobalState.SetWinter(winter, effects);
}

void OstrakScene::SkipTimeForAllEntities(const OstrakSkipTimeInfo& info)
{
    const int count = Entities.Size();
    for (int i = 0; i < count && i < Entities.Size(); ++i)
        if (OstrakGameEntity* entity = Entities[i].Get())
            entity->SkipTime(info);
    // Sampled after the entities have skipped the time, so the heaters are asked in the state the
    // skip left them in.
    SampleNightTemperatures(info);
}

void OstrakScene::SampleNightTemperatures(const OstrakSkipTimeInfo& info)
{
    // Only a full table is emptied; one that the day filled in part is kept and topped up by the
    // night.
    if (gOstrakGlobalState.IllnessProbabilityTable.Size() >= HOURLY_SAMPLES)
        gOstrakGlobalState.IllnessProbabilityTable.Clear();
    if (gOstrakGlobalState.FreezeProbabilityTable.Size() >= HOURLY_SAMPLES)
        gOstrakGlobalState.FreezeProbabilityTable.Clear();
    DynArray<OstrakItemEntity*> heaters;
    GetItemEntitiesWithTag(gOstrakNameStringConstants.HeaterTag, heaters);
    OstrakItemEntity* home = AsItem(GetHomeEntity());
    if (!home)
        return;
    SafePointer<OstrakItemEntity> alive(home);
    const NameString heatName("Heat");
    const NameString outsideName("OutsideTemperature");
    // Runs once more than the night has hours: a night of 9 hours offers 10 samples. After 15
    // samples by day, 9 of them are stored and the table is full at 24.
    for (uint32_t h = 0; h <= info.Hours && alive.Get(); ++h)
    {
        const float base = HeaterSum(heaters, true);
        // The heaters' events may have ended the home, which is read next.
        if (!alive.Get())
            break;
        const float heat = home->GetParameterValue(outsideName) + HeatAbove(base);
        home->SetParameterValue(heatName, OstrakItemEntity::KEEP_LEVEL, heat);
        if (alive.Get())
            home->SolveParameterDependency(false);
        TakeHourlySample(heat);
    }
}

void OstrakScene::RollIllnessAndFreezing()
{
    DynArray<float>& illnessTable = gOstrakGlobalState.IllnessProbabilityTable;
    DynArray<float>& freezeTable = gOstrakGlobalState.FreezeProbabilityTable;
    // Both tables have to be full here, which relies on the night's sampling having run before the
    // rolls.
    BR_ASSERT(illnessTable.Size() == 24);
    BR_ASSERT(freezeTable.Size() == 24);
    const float pIll = Mean(illnessTable);
    const float pFreeze = Mean(freezeTable);
    const NameString sickName("Sick");

    DynArray<OstrakItemEntity*> dwellers;
    for (const SafePointer<OstrakGameEntity>& entry : Dwellers)
        if (OstrakItemEntity* dweller = AsItem(entry.Get()))
            dwellers.Add(dweller);
    // Highest "Sick" level first; ties keep the list order.
    DynArray<OstrakItemEntity*> order;
    DynArray<bool> picked;
    picked.Resize(dwellers.Size());
    for (int k = 0; k < dwellers.Size(); ++k)
        picked[k] = false;
    for (int n = 0; n < dwellers.Size(); ++n)
    {
        int best = -1;
        int32_t bestLevel = 0;
        for (int k = 0; k < dwellers.Size(); ++k)
        {
            if (picked[k])
                continue;
            // A selection by repeated search: each round takes the highest level not yet picked.
            // Only a strictly higher level replaces the best, which is what keeps ties in list
            // order.
            const int32_t level = dwellers[k]->GetParameterLevelByNameString(sickName);
            if (best < 0 || level > bestLevel)
            {
                best = k;
                bestLevel = level;
            }
        }
        picked[best] = true;
        order.Add(dwellers[best]);
    }

    SafePointer<OstrakItemEntity> sick;
    // Walks the order from its end, so the dweller with the lowest level draws first. The first
    // one whose draw does not exceed the probability falls ill and the loop stops, so at most one
    // dweller a night does. With a probability of 0.3, draws of 0.7 and 0.2 pass over the first
    // dweller and hit the second.
    for (int k = order.Size() - 1; k >= 0; --k)
    {
        OstrakItemEntity* dweller = order[k];
        const float r = gRandomSeed.CongruentialRandom();
        if (!(pIll >= r))
            continue;
        SafePointer<OstrakItemEntity> alive(dweller);
        dweller->SetParameterLevel(sickName, dweller->GetParameterLevelByNameString(sickName) + 1);
        const float r2 = gRandomSeed.CongruentialRandom();
        // A second draw against the same probability can add another level. It is taken before the
        // test for the dweller, so the generator advances equally whether or not the first level
        // ended it.
        if (alive.Get() && pIll >= r2)
            dweller->SetParameterLevel(sickName, dweller->GetParameterLevelByNameString(sickName) + 1);
        // Copies the guarded pointer, which is null if the new level has destroyed the dweller.
        sick = alive;
        break;
    }

    const NameString kid("Kid");
    // Unlike illness, freezing is drawn for each dweller separately, so one night can take
    // several.
    for (OstrakItemEntity* candidate : dwellers)
    {
        // The freezing draw steps the generator twice and reads the second value.
        gRandomSeed.CongruentialRandom16();
        const float r = gRandomSeed.CongruentialRandom();
        SafePointer<OstrakItemEntity> dweller(candidate);
        // Tested after the draw, so dwellers with the Kid tag use up random numbers too but do not
        // freeze.
        if (!dweller.Get() || !(r <= pFreeze) || dweller->HasTag(kid))
            continue;
        dweller->Die(NameString("Freeze"));
        // A dweller who froze gets no diary line about the sickness.
        if (sick.Get() == candidate)
            sick.Reset();
    }

    if (OstrakItemEntity* dweller = sick.Get())
    {
        int32_t dayBeginLevel = 0;
        dweller->GetParameterValueOnDayBegin(sickName, &dayBeginLevel);
        // The level equals the one at day begin although the roll picked this dweller, so the
        // diary notes a sickness without effect.
        if (dweller->GetParameterLevelByNameString(sickName) == dayBeginLevel)
            gOstrakDiary.LogDwellerSicknessNoEffect(dweller, 1);
    }
    // The next day has to collect its samples from empty tables.
    illnessTable.Clear();
    freezeTable.Clear();
}

// ---------------------------------------------------------------------------
// Day begin

void OstrakScene::ApplySeasonSetup()
{
    SetupParentGroupName = NameString("Setups");
    const NameString winterTag("winter");
    if (IsWinterEffects())
    {
        ApplyFSE(NameString("WINTER_FSE"));
        AddSceneSetupLayerGroup(NameString("Winter"));
        // Snow is added to about half of the winter days, drawn afresh each time.
        if (gRandomSeed.CongruentialRandom() > 0.5f)
            AddSceneSetupLayerGroup(NameString("Winter-Snow"));
        // The scene holds one reference on the season's tag.
        if (!gOstrakMusicDirector.HasTag(winterTag))
            gOstrakMusicDirector.AddTag(winterTag);
    }
    else
    {
        ApplyFSE(NameString("SUMMER_FSE"));
        AddSceneSetupLayerGroup(NameString("Summer"));
        // Removed only if present, so a run of summer days gives up the scene's one reference just
        // once.
        if (gOstrakMusicDirector.HasTag(winterTag))
            gOstrakMusicDirector.RemoveTag(winterTag);
    }
}

void OstrakScene::OnDayBegin()
{
    for (int i = 0; i < Entities.Size(); ++i)
        if (OstrakGameEntity* entity = Entities[i].Get())
            entity->GetHost().SendEvent(OSTRAK_EVENT_NEWSCENEPLAY, nullptr, false);
    // Comes before the night is simulated, because SampleNightTemperatures reads the outside
    // temperature set here.
    UpdateOutsideTemperature();

    // The first day has no night behind it, so there is nothing to skip or roll and the tables
    // just start empty.
    if (gOstrakGlobalState.CurrentDay == 1)
    {
        gOstrakGlobalState.IllnessProbabilityTable.Clear();
        gOstrakGlobalState.FreezeProbabilityTable.Clear();
    }
    else
    {
        // The steps up to the rolls may push parameters to a deadly level for a while. Deaths from
        // parameters are therefore held back and checked once at the end, when the night's changes
        // have been summed up.
        for (int i = Dwellers.Size() - 1; i >= 0; --i)
            if (OstrakGameEntity* dweller = Dwellers[i].Get())
            {
                OstrakBlockDeathFromParams block;
                block.Block = true;
                dweller->GetHost().SendEvent(OSTRAK_EVENT_BLOCKDEATHFROMPARAMS, &block, true);
            }
        const OstrakMainParams& p = gOstrakMainParams;
        OstrakSkipTimeInfo night;
        night.Flag = false;
        // A night runs past midnight, hence the 24: from 20 to 5 it is 5 - 20 + 24 = 9 hours. At
        // 600 seconds for a day of 12 hours, that makes 450 seconds.
        night.Hours = p.NightEndHour - p.DayEndHour + 24;
        night.Seconds = p.DayDurationInSeconds * static_cast<float>(night.Hours) /
                        static_cast<float>(p.DayEndHour - p.DayBeginHour);
        const bool playing = !Dwellers.IsEmpty() && !gOstrakGlobalState.Finished;
        if (playing)
            SkipTimeForAllEntities(night);
        TickDwellerParametersForNight();
        for (int i = 0; i < Entities.Size(); ++i)
            if (OstrakGameEntity* entity = Entities[i].Get())
                entity->GetHost().SendEvent(OSTRAK_EVENT_ONDAYBEGINTICKPARAMETERS, nullptr, false);
        ApplyDayBeginParameters();
        DistributeStimulants();
        // Far above a usual hour's length, so the first TickHeat of the day takes a sample at once
        // instead of after a full hour.
        HeatHourTimer = 99999.0f;
        // Tested again instead of reusing the earlier result, since the steps between may have
        // emptied the list or finished the game.
        if (!Dwellers.IsEmpty() && !gOstrakGlobalState.Finished)
        {
            RequestSleep();
            RollIllnessAndFreezing();
        }
        for (int i = Dwellers.Size() - 1; i >= 0; --i)
            if (OstrakGameEntity* dweller = Dwellers[i].Get())
            {
                OstrakBlockDeathFromParams block;
                block.Block = false;
                SafePointer<OstrakGameEntity> alive(dweller);
                dweller->GetHost().SendEvent(OSTRAK_EVENT_BLOCKDEATHFROMPARAMS, &block, true);
                // Lifting the block may already end the dweller, so the check is sent only to one
                // that still exists.
                if (alive.Get())
                    dweller->GetHost().SendEvent(OSTRAK_EVENT_CHECKDEATHFROMPARAMS, nullptr, true);
            }
    }

    if (NameString* notification = GlobalBlackboard.GetObject<NameString>(NameString("ShowVisitNotification")))
        *notification = NameString();
    // Emptied before the season is applied, so that the groups of the day before do not stay
    // beside the new ones.
    SetupLayerGroupNames.Clear();
    ApplySeasonSetup();

    if (OstrakItemEntity* home = AsItem(GetHomeEntity()))
    {
        SafePointer<OstrakItemEntity> alive(home);
        gOstrakGlobalState.GlobalInventory.TransferItemsFrom(home->EquipmentContainer, NameString(), -1);
        if (alive.Get())
            gOstrakDiary.LogShelterHeatLevel(static_cast<uint32_t>(home->GetParameterLevel("Heat")));
    }
}

void OstrakScene::TickDwellerParametersForNight()
{
    // Backwards, as these calls may take the current dweller off the list.
    for (int i = Dwellers.Size() - 1; i >= 0; --i)
    {
        OstrakItemEntity* dweller = AsItem(Dwellers[i].Get());
        if (!dweller)
            continue;
        SafePointer<OstrakItemEntity> alive(dweller);
        dweller->TickParameters(false);
        // Each step may end the dweller, so the next is taken only if it is still there.
        if (alive.Get())
            dweller->ApplyActivatedItems(false, -1);
        if (alive.Get())
            dweller->GetHost().SendEvent(OSTRAK_EVENT_SHUTUP, nullptr, true);
    }
    OstrakItemEntity* home = AsItem(GetHomeEntity());
    OstrakItemEntity* first = nullptr;
    // The home's tick needs the locked states of some dweller, and the first item entity in the
    // list provides them. Without one the home is not ticked.
    for (const SafePointer<OstrakGameEntity>& entry : Dwellers)
        if ((first = AsItem(entry.Get())) != nullptr)
            break;
    if (home && first)
    {
        OstrakTickParameters tick;
        tick.Flag = false;
        // Points into the dweller itself, so it is meant for the duration of this event only.
        tick.LockedStates = &first->LockedStates;
        home->GetHost().SendEvent(OSTRAK_EVENT_TICKPARAMETERS, &tick, false);
    }
}

void OstrakScene::ApplyDayBeginParameters()
{
    for (int i = 0; i < Dwellers.Size(); ++i)
        if (OstrakGameEntity* dweller = Dwellers[i].Get())
            dweller->OnDayBegin();
    if (OstrakItemEntity* home = AsItem(GetHomeEntity()))
        home->OnDayBegin();
}

void OstrakScene::DistributeStimulants()
{
    DynArray<StimulantShare> shares;
    int coffeeTotal = 0;
    int smokeTotal = 0;
    for (int i = 0; i < Dwellers.Size(); ++i)
    {
        OstrakItemEntity* dweller = AsItem(Dwellers[i].Get());
        if (!dweller)
            continue;
        OstrakStimulantsInfo info;
        // Preset to -1 so that a dweller who does not answer counts as having no need.
        info.CoffeeNeed = -1;
        info.SmokeNeed = -1;
        info.Given = 0;
        dweller->GetHost().SendEvent(OSTRAK_EVENT_GET_STIMULANTS_INFO, &info, true);
        StimulantShare share;
        share.Dweller = dweller;
        share.CoffeeNeed = info.CoffeeNeed;
        share.SmokeNeed = info.SmokeNeed;
        shares.Add(share);
        // Only positive needs are added; a -1 would lower the total and with it the amount handed
        // out.
        if (info.CoffeeNeed > 0)
            coffeeTotal += info.CoffeeNeed;
        if (info.SmokeNeed > 0)
            smokeTotal += info.SmokeNeed;
    }
    const OstrakInventoryContainer& stock = gOstrakGlobalState.GlobalInventory;

    if (shares.Size() >= 2)
        SortShares(shares, &StimulantShare::CoffeeNeed, 0, shares.Size() - 1);
    int coffee = stock.GetItemCount(NameString("Coffee"));
    // No more is handed out than is needed: a stock of 10 against needs of 1 and 2 gives 3. The
    // stock is only read here, and the shares reach the dwellers as events.
    if (coffee > coffeeTotal)
        coffee = coffeeTotal;
    RoundRobin(shares, &StimulantShare::CoffeeNeed, &StimulantShare::CoffeeGiven, coffee);
    Consume(shares, 1, &StimulantShare::CoffeeGiven);

    // Sorted again, as the order for coffee says nothing about the need for smokes.
    if (shares.Size() >= 2)
        SortShares(shares, &StimulantShare::SmokeNeed, 0, shares.Size() - 1);
    // The three items count as one supply, so a share is a number of smokes without saying which
    // kind.
    int smokes = stock.GetItemCount(NameString("Joint")) + stock.GetItemCount(NameString("Cigarette")) +
                 stock.GetItemCount(NameString("QualityJoint"));
    if (smokes > smokeTotal)
        smokes = smokeTotal;
    RoundRobin(shares, &StimulantShare::SmokeNeed, &StimulantShare::SmokeGiven, smokes);
    Consume(shares, 2, &StimulantShare::SmokeGiven);
}

void OstrakScene::RequestSleep()
{
    int32_t taken = 0;
    for (int i = 0; i < Dwellers.Size(); ++i)
    {
        OstrakGameEntity* dweller = Dwellers[i].Get();
        if (!dweller || dweller->IsDead())
            continue;
        OstrakSleepRequest request;
        // Tells each dweller how many before it were granted sleep. Answers of yes, no, yes are
        // asked with 0, 1 and 1, so the list order decides who comes first.
        request.Taken = taken;
        dweller->GetHost().SendEvent(OSTRAK_EVENT_REQUEST_SLEEP, &request, true);
        taken += request.Answer ? 1 : 0;
    }
}
