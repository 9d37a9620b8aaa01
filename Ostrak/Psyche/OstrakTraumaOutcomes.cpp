// What each trauma effect does when it strikes a dweller.
#include <cfloat>

#include "Core/Memory.h"
#include "Core/RandomSeed.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakScavengeReturnSystem.h"
#include "Ostrak/Data/OstrakStealTable.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"
#include "Ostrak/Psyche/OstrakStimulantsConfig.h"
#include "Ostrak/Psyche/OstrakTraumaEffectData.h"
#include "Ostrak/Psyche/OstrakTraumaSystem.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"

namespace
{
// LogTrauma passes these flags for its entries; suicide and the two plain departures from the
// shelter pass OSTRAK_DIARY_GRAVE_EVENT instead.
const uint32_t TRAUMA_FLAGS = 0x02;

// Holds the diary's new entries back for its lifetime.
class DiaryLock
{
public:
    // The lock is a plain flag and not a counter, so two of these must not overlap: the end of the
    // inner one would reopen the diary while the outer one still needs it closed.
    DiaryLock() { gOstrakDiary.Locked = true; }
    ~DiaryLock() { gOstrakDiary.Locked = false; }
    DiaryLock(const DiaryLock&) = delete;
    DiaryLock& operator=(const DiaryLock&) = delete;
};

float GetHP(Entity* entity)
{
    // The event fills the record in place. An entity that is not an OstrakGameEntity is sent
    // nothing, so the result is then the record's initial Current.
    OstrakHPInfo hp;
    if (auto* character = dynamic_cast<OstrakGameEntity*>(entity))
        character->GetHost().SendEvent(OSTRAK_EVENT_GETHP, &hp, true);
    return hp.Current;
}

void LogTrauma(OstrakGameEntity* dweller, uint32_t effectId, const NameString& other = NameString::Null)
{
    gOstrakDiary.LogTraumaEffect(dweller, effectId, TRAUMA_FLAGS, other);
}
}  // namespace

int32_t OstrakTraumaSystem::GetDwellerState(OstrakGameEntity* dweller)
{
    // Starting from -1 lets callers tell an unanswered query from a real state. Those that cast
    // the result to unsigned see 4294967295, which fails a test such as "below 2".
    int32_t state = -1;
    if (dweller)
        dweller->GetHost().SendEvent(OSTRAK_EVENT_GET_DWELLER_STATE_INFO, &state, true);
    return state;
}

void OstrakTraumaSystem::SetDwellerState(OstrakGameEntity* dweller, int32_t state)
{
    // Null is accepted, so ApplyChat can pass a partner it did not find.
    if (dweller)
        dweller->GetHost().SendEvent(OSTRAK_EVENT_SET_DWELLER_STATE, &state, true);
}

NameString OstrakTraumaSystem::GetPersonalName(OstrakGameEntity* character)
{
    if (!character)
        return NameString::Null;
    OstrakPersonalInfo info;
    character->GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE, &info, true);
    return info.Name;
}

void OstrakTraumaSystem::RemoveDweller(OstrakGameEntity* dweller, const NameString& cause)
{
    if (!dweller)
        return;
    // Held until the function returns, so it covers both the death and the removal from the scene.
    // Callers therefore write their own diary entry first; one logged from inside would be held
    // back too.
    DiaryLock lock;
    // The death comes before the scene work and does not depend on it: without a scene the dweller
    // still dies.
    dweller->Die(cause, 0, 0, 0.0f);
    if (gOstrakScene)
    {
        gOstrakScene->RemoveEntity(dweller);
        // The dweller list may be shorter after this, so a loop over scene indexes must stop or
        // start again once a dweller has been removed.
        gOstrakScene->PurgeDeadEntries();
    }
}

OstrakGameEntity* OstrakTraumaSystem::FindChildAdult(OstrakGameEntity* child)
{
    OstrakChildProtectorInfo protector;
    // A protector that answers the event wins at once, whatever the interaction points of the
    // others. The child itself must not be null here.
    child->GetHost().SendEvent(OSTRAK_EVENT_GETCHILDPROTECTOR, &protector, true);
    if (auto* adult = dynamic_cast<OstrakGameEntity*>(protector.Protector))
        return adult;
    if (!gOstrakScene)
        return nullptr;
    OstrakGameEntity* best = nullptr;
    float bestPoints = -FLT_MAX;
    for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
    {
        OstrakGameEntity* dweller = gOstrakScene->GetDweller(i);
        if (!dweller || dweller == child)
            continue;
        OstrakChildInteractionPoints points;
        points.Dweller = dweller;
        child->GetHost().SendEvent(OSTRAK_EVENT_GETCHILDINTERACTIONPOINTS, &points, true);
        // The test for no best yet accepts the first candidate whatever its points. After that
        // only a strictly higher value replaces it: with 4, 7 and 7 points the second dweller is
        // returned.
        if (!best || points.Points > bestPoints)
        {
            best = dweller;
            bestPoints = points.Points;
        }
    }
    return best;
}

void OstrakTraumaSystem::ApplyEffect(OstrakGameEntity* dweller, uint32_t effectId)
{
    if (!dweller)
        return;
    // Only the chat case reads the record. It may be null or of the base class, and the cast there
    // then gives null.
    const OstrakTraumaEffectData* record = gOstrakEmotionalInfluenceConfig.FindTraumaEffect(effectId);
    switch (effectId)
    {
        case OSTRAK_TRAUMA_SUICIDE:
            // Logged before the removal, because RemoveDweller locks the diary.
            gOstrakDiary.LogTraumaEffect(dweller, OSTRAK_TRAUMA_SUICIDE, OSTRAK_DIARY_GRAVE_EVENT, NameString::Null);
            RemoveDweller(dweller, NameString("Suicide"));
            break;
        case OSTRAK_TRAUMA_CRY:
            ApplyCry(dweller);
            break;
        case OSTRAK_TRAUMA_LEFTSHELTER:
            // The empty item list marks a departure with nothing taken; the robbery passes a
            // filled one through the same call.
            gOstrakDiary.LogTraumaDwellerLeftShelter(dweller, DynArray<OstrakSimpleItemListEntry>(),
                                                     OSTRAK_DIARY_GRAVE_EVENT);
            RemoveDweller(dweller, NameString("LeftShelter"));
            break;
        case OSTRAK_TRAUMA_LEFTANDROBBEDSHELTER:
            ApplyLeftAndRobbedShelter(dweller);
            break;
        case OSTRAK_TRAUMA_CHAT:
        {
            // A record of another class has no limit of its own: the default one.
            const auto* chat = dynamic_cast<const OstrakTraumaEffectChattingData*>(record);
            ApplyChat(dweller, chat ? chat->MaxTiredValue : OstrakTraumaEffectChattingData().MaxTiredValue);
            break;
        }
        case OSTRAK_TRAUMA_FIGHT:
            ApplyFight(dweller);
            break;
        case OSTRAK_TRAUMA_INSOMNIA:
            // Only states 0 and 1 are changed to 5. An unanswered query (-1) becomes a huge
            // unsigned value and leaves the dweller alone, but the entry is logged either way.
            if (static_cast<uint32_t>(GetDwellerState(dweller)) < 2)
                SetDwellerState(dweller, 5);
            LogTrauma(dweller, OSTRAK_TRAUMA_INSOMNIA);
            break;
        case OSTRAK_TRAUMA_CIGARETTETRAUMA:
            ApplyCigaretteTrauma(dweller);
            break;
        case OSTRAK_TRAUMA_DRUNKTRAUMA:
            ApplyDrunkTrauma(dweller);
            break;
        case OSTRAK_TRAUMA_CHILDHELP:
            ApplyChildHelp(dweller);
            break;
        case OSTRAK_TRAUMA_CHILDLEFT:
            ApplyChildLeft(dweller);
            break;
        case OSTRAK_TRAUMA_PANICATTACK:
        case OSTRAK_TRAUMA_FIRESTART:
        case OSTRAK_TRAUMA_ATTENTIONDEMAND:
        case OSTRAK_TRAUMA_REENACTMENT:
        case OSTRAK_TRAUMA_HIDING:
            // These effects change nothing but the diary. The entry names the person the child
            // turns to, or carries an empty name when FindChildAdult returns null.
            LogTrauma(dweller, effectId, GetPersonalName(FindChildAdult(dweller)));
            break;
        default:
            // Effects without an outcome of their own, such as Affray, Nightmares or WetBed, end
            // here with just a diary entry.
            LogTrauma(dweller, effectId);
            break;
    }
}

void OstrakTraumaSystem::ApplyCry(OstrakGameEntity* dweller)
{
    if (gOstrakScene)
        for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
        {
            OstrakGameEntity* other = gOstrakScene->GetDweller(i);
            // Every dweller in state 1 is put into state 0, the crying one included, since the
            // loop does not leave it out.
            if (other && GetDwellerState(other) == 1)
                SetDwellerState(other, 0);
        }
    LogTrauma(dweller, OSTRAK_TRAUMA_CRY);
}

void OstrakTraumaSystem::ApplyChat(OstrakGameEntity* dweller, float maxTiredValue)
{
    OstrakGameEntity* best = nullptr;
    float bestTired = 200.0f;
    int32_t state = -1;
    if (gOstrakScene)
        for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
        {
            OstrakGameEntity* other = gOstrakScene->GetDweller(i);
            if (!other || other == dweller)
                continue;
            other->GetHost().SendEvent(OSTRAK_EVENT_GET_DWELLER_STATE_INFO, &state, true);
            auto* item = dynamic_cast<OstrakItemEntity*>(other);
            const float tired = item ? item->GetParameterValue(NameString("Tired")) : 0.0f;
            if ((best && state == 1 && tired <= maxTiredValue) || tired < bestTired)
            {
                best = other;
                bestTired = tired;
            }
        }
    SetDwellerState(dweller, 5);
    // With nobody else in the shelter best is null: this call does nothing and the entry below
    // gets an empty name.
    SetDwellerState(best, 5);
    LogTrauma(dweller, OSTRAK_TRAUMA_CHAT, GetPersonalName(best));
}

void OstrakTraumaSystem::ApplyFight(OstrakGameEntity* dweller)
{
    OstrakGameEntity* opponent = nullptr;
    float opponentHP = 0.0f;
    if (gOstrakScene)
    {
        // Men first; the women only when no other grown man lives here.
        bool anyMan = false;
        // Pass 0 looks at men and pass 1 at every grown dweller. Pass 1 runs only if pass 0 met no
        // man, so it then has only women to choose from. A man with no HP left still sets anyMan
        // and so still rules out the second pass.
        for (int pass = 0; pass < 2 && !anyMan; ++pass)
        {
            float best = 0.0f;
            for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
            {
                OstrakGameEntity* other = gOstrakScene->GetDweller(i);
                // Children are left out of both passes, and so is the dweller who starts the
                // fight.
                if (!other || other == dweller || other->HasTag(NameString("Kid")))
                    continue;
                if (pass == 0)
                {
                    OstrakPersonalInfo info;
                    other->GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE, &info, true);
                    if (!info.IsMale)
                        continue;
                    anyMan = true;
                }
                const float hp = GetHP(other);
                // The healthiest candidate is picked, the first one on ties. Because best starts
                // at 0, someone with 0 HP is never chosen, and opponent can stay null.
                if (hp > best)
                {
                    best = hp;
                    opponent = other;
                }
            }
            // Kept from the search so that the opponent's HP need not be asked for again. It
            // belongs to the last pass run, which is the one that set opponent.
            opponentHP = best;
        }
    }
    if (opponent)
    {
        OstrakCloseCombatSimulation combat;
        combat.Opponent = opponent;
        // The simulation fills in Winner and Damage; the wound itself is dealt below, after the
        // damage has been limited.
        dweller->GetHost().SendEvent(OSTRAK_EVENT_SIMULATECLOSECOMBAT, &combat, true);
        // Any winner other than the dweller makes the dweller the loser.
        OstrakGameEntity* loser = combat.Winner != dweller ? dweller : opponent;
        const float hp = loser == dweller ? GetHP(dweller) : opponentHP;
        float damage = combat.Damage;
        // A fight among dwellers wounds but never kills: the loser keeps 15
        // HP, and one already below that loses nothing (and gains nothing).
        if (hp - damage <= 15.0f)
            damage = hp - 15.0f > 0.0f ? hp - 15.0f : 0.0f;
        OstrakHitRecord hit;
        hit.Damage = damage;
        hit.Attacker = SafePointer<Entity>(combat.Winner);
        loser->GetHost().SendEvent(OSTRAK_EVENT_REDUCEHP, &hit, true);
    }
    // Logged even when no opponent was found; the name is then empty.
    LogTrauma(dweller, OSTRAK_TRAUMA_FIGHT, GetPersonalName(opponent));
}

void OstrakTraumaSystem::ApplyLeftAndRobbedShelter(OstrakGameEntity* dweller)
{
    auto* item = dynamic_cast<OstrakItemEntity*>(dweller);
    DynArray<OstrakSimpleItemListEntry> itemsTaken;
    if (item)
    {
        const OstrakRobberyData& robbery = gOstrakEmotionalInfluenceConfig.LeftAndRobbedTraumaData;
        DynArray<OstrakSimpleItemListEntry> list;
        // The season's steal table says what can be taken. Only the names are copied here; the
        // exclusions, load and value limits are applied by the call that takes the items.
        for (const OstrakStolenItemDefinition& entry : gOstrakGlobalState.GetSeasonSettings().StolenItemsDefinitions)
        {
            OstrakSimpleItemListEntry listed;
            listed.Name = entry.Name;
            list.Add(listed);
        }
        item->EquipmentContainer.TakeListedItems(list, gOstrakGlobalState.GlobalInventory, robbery.ExcludedItems,
                                                 robbery.MaxLoad, static_cast<int>(robbery.MaxValue));
        // The diary's list is read back from the container after the taking, so it reflects what
        // the container holds and not what was asked for.
        item->EquipmentContainer.ToSimpleItemList(itemsTaken);
    }
    AssertionCheck(itemsTaken.Size() > 0, "itemsTaken.Size() > 0", __FILE__, __LINE__);
    // The entry has to be written before RemoveDweller closes the diary.
    gOstrakDiary.LogTraumaDwellerLeftShelter(dweller, itemsTaken, OSTRAK_DIARY_GRAVE_EVENT);
    RemoveDweller(dweller, NameString("Suicide"));
}

void OstrakTraumaSystem::ApplyCigaretteTrauma(OstrakGameEntity* dweller)
{
    const uint32_t from = gOstrakStimulantsConfig.RemoveFrom;
    const uint32_t to = gOstrakStimulantsConfig.RemoveTo;
    // Drawn before the range is checked, so the generator advances once per call even when the
    // range leaves no choice.
    const uint32_t draw = gRandomSeed.MultiplyCarryRandom();
    // A reversed range (or one spanning every value) takes its lower end.
    const uint32_t span = to >= from ? to - from + 1u : 0u;
    // Both ends are included. From 2 to 5 gives a span of 4, so a draw of 10 yields 10 % 4 + 2 =
    // 4. A span of 0 must skip the remainder, which would divide by zero.
    const uint32_t count = span ? draw % span + from : from;
    OstrakStimulantConsumption consumption;
    consumption.Kind = STIMULANT_CIGARETTE;
    consumption.Value = static_cast<int32_t>(count);
    consumption.Flag1 = false;
    consumption.Flag2 = false;
    dweller->GetHost().SendEvent(OSTRAK_EVENT_CONSUME_STIMULANT, &consumption, true);
    LogTrauma(dweller, OSTRAK_TRAUMA_CIGARETTETRAUMA);
}

void OstrakTraumaSystem::ApplyDrunkTrauma(OstrakGameEntity* dweller)
{
    OstrakStimulantConsumption consumption;
    consumption.Kind = STIMULANT_BOOZE;
    // One unit each time, unlike the cigarettes, whose number is drawn from a configured range.
    consumption.Value = 1;
    dweller->GetHost().SendEvent(OSTRAK_EVENT_CONSUME_STIMULANT, &consumption, true);
    LogTrauma(dweller, OSTRAK_TRAUMA_DRUNKTRAUMA);
}

void OstrakTraumaSystem::ApplyChildHelp(OstrakGameEntity* child)
{
    // The helper is only named in the diary; the item is consumed through the child.
    OstrakGameEntity* helper = FindChildAdult(child);
    AssertionCheck(helper != nullptr, "helper", __FILE__, __LINE__);
    const auto* record = dynamic_cast<const OstrakTraumaEffectChildHelpData*>(
        gOstrakEmotionalInfluenceConfig.FindTraumaEffect(OSTRAK_TRAUMA_CHILDHELP));
    auto* item = dynamic_cast<OstrakItemEntity*>(child);
    if (record && item)
    {
        bool consumed = false;
        // Entries are tried in configuration order until one item has been consumed, so their
        // order sets the priority and a child uses up at most one item per strike.
        for (int e = 0; e < record->Params.Size() && !consumed; ++e)
        {
            const OstrakTraumaEffectChildHelpDataParamEntry& entry = record->Params[e];
            if (item->GetParameterLevelByNameString(entry.ParameterName) < entry.MinParameterLevel)
                continue;
            for (const NameString& name : entry.ItemsToConsume)
                if (item->GetGlobalItemCount(name) >= 1)
                {
                    // A false result leaves consumed unset, and the search goes on with the next
                    // entry.
                    consumed = item->ConsumeGlobalItem(name);
                    break;
                }
        }
    }
    LogTrauma(child, OSTRAK_TRAUMA_CHILDHELP, GetPersonalName(helper));
}

void OstrakTraumaSystem::ApplyChildLeft(OstrakGameEntity* child)
{
    if (!child)
        return;
    OstrakGameEntity* companion = FindChildAdult(child);
    // A child alone in the scene can still leave with someone who is out scavenging. The table is
    // checked first so that nobody is recalled from an empty one.
    if (!companion && gOstrakScavengeReturnSystem.GetCount() > 0)
        companion = gOstrakScavengeReturnSystem.RecallFirstScavenger();
    if (!companion)
    {
        // With no companion at all this becomes an ordinary departure, logged and carried out by
        // the LeftShelter case.
        ApplyEffect(child, OSTRAK_TRAUMA_LEFTSHELTER);
        return;
    }
    // Both names are read while both people are still in place, because each entry needs the name
    // of the other.
    const NameString companionName = GetPersonalName(companion);
    const NameString childName = GetPersonalName(child);
    LogTrauma(child, OSTRAK_TRAUMA_CHILDLEFT, companionName);
    // The two entries are the two sides of one departure. Both must be logged before the first
    // removal locks the diary.
    LogTrauma(companion, OSTRAK_TRAUMA_PROTECTORLEFT, childName);
    RemoveDweller(child, NameString("LeftShelter"));
    RemoveDweller(companion, NameString("LeftShelter"));
}
