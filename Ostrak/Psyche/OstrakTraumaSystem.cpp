/*
 * Decides once a day which dweller, if any, is struck by a trauma effect, and hands the result to
 * ApplyEffect. OnDayBegin first checks whether the whole group is broken, which has its own
 * resolution. Otherwise it goes through the configured passes, and in each one DrawEffect adds up
 * the chances of the effects that IsEffectPossible allows and makes a single random draw. The
 * first pass in which anyone draws an effect ends the day's check. Dweller parameters come from
 * the item entity, while states, psyche and protectors are asked for by events that fill a record.
 * An outcome can remove dwellers, so scene indexes and pointers collected earlier must not be used
 * after it.
 */
#include "Ostrak/Psyche/OstrakTraumaSystem.h"

#include "Core/Memory.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RandomSeed.h"
#include "Ostrak/Data/OstrakStealTable.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakScavengeReturnSystem.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"
#include "Ostrak/Psyche/OstrakStimulantsConfig.h"
#include "Ostrak/Psyche/OstrakTraumaEffectData.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"

OstrakTraumaSystem gOstrakTraumaSystem;

RTTIPropertyManager* OstrakTraumaSystem::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakTraumaSystem, RTTIPropertiesBase::BuildPropertyManager(), "RTTIPropertiesBase",
                       "The dwellers' daily trauma check",
                       (manager->CreateFunction = &RTTIRegistration::Create<OstrakTraumaSystem>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakTraumaSystem>))

void OstrakTraumaSystem::RegisterProperties(RTTIPropertyManager*) {}

namespace
{
// Morale levels rise as morale falls: this level and anything above it counts as broken.
const int32_t MORALE_BROKEN = 4;

// Interned once: the check asks for them for every dweller and effect.
#define OSTRAK_INTERNED_NAME(Function, Text)      \
    const NameString& Function()                  \
    {                                             \
        static const NameString name(Text);       \
        return name;                              \
    }
// Each name is built at the first call and not at program start, so it does not depend on the
// order in which global objects are constructed.
OSTRAK_INTERNED_NAME(DEPRESSED, "Depressed")
OSTRAK_INTERNED_NAME(MORALE, "Morale")
OSTRAK_INTERNED_NAME(KID, "Kid")
OSTRAK_INTERNED_NAME(DRUNKARD, "Drunkard")
#undef OSTRAK_INTERNED_NAME

OstrakItemEntity* AsItem(OstrakGameEntity* entity) { return dynamic_cast<OstrakItemEntity*>(entity); }

float GetDepressed(OstrakGameEntity* dweller)
{
    // An entity that is not an item entity has no parameters; it counts as not depressed.
    OstrakItemEntity* item = AsItem(dweller);
    return item ? item->GetParameterValue(DEPRESSED()) : 0.0f;
}

int32_t GetMoraleLevel(OstrakGameEntity* dweller)
{
    OstrakItemEntity* item = AsItem(dweller);
    // The fallback of 0 lies below MORALE_BROKEN, so such an entity also keeps the group from
    // counting as broken.
    return item ? item->GetParameterLevelByNameString(MORALE()) : 0;
}

int32_t GetLevel(OstrakGameEntity* dweller, const NameString& parameter)
{
    OstrakItemEntity* item = AsItem(dweller);
    return item ? item->GetParameterLevelByNameString(parameter) : 0;
}

// The dweller must not be null; callers check their list entries first.
bool IsKid(OstrakGameEntity* dweller) { return dweller->HasTag(KID()); }

int GetStoreCount(const char* name) { return gOstrakGlobalState.GlobalInventory.GetItemCount(NameString(name)); }

// The first ChildHelp entry the child qualifies for that has an item in the
// shelter it can consume.
bool CanChildBeHelped(OstrakGameEntity* child)
{
    auto* record = dynamic_cast<OstrakTraumaEffectChildHelpData*>(
        gOstrakEmotionalInfluenceConfig.FindTraumaEffect(OSTRAK_TRAUMA_CHILDHELP));
    OstrakItemEntity* item = AsItem(child);
    if (!record || !item)
        return false;
    for (const OstrakTraumaEffectChildHelpDataParamEntry& entry : record->Params)
    {
        // The minimum itself qualifies: with the default of 3, level 2 is skipped and level 3
        // passes.
        if (item->GetParameterLevelByNameString(entry.ParameterName) < entry.MinParameterLevel)
            continue;
        for (const NameString& name : entry.ItemsToConsume)
            if (item->GetGlobalItemCount(name) >= 1 && item->CanConsumedItem(name, true))
                return true;
    }
    return false;
}

bool CanChildLeave(OstrakGameEntity* child)
{
    auto* record = dynamic_cast<OstrakTraumaEffectChildLeftData*>(
        gOstrakEmotionalInfluenceConfig.FindTraumaEffect(OSTRAK_TRAUMA_CHILDLEFT));
    if (!record)
        return false;
    for (const OstrakTraumaEffectChildLeftDataParamEntry& entry : record->Params)
    {
        const int32_t level = GetLevel(child, entry.ParameterName);
        // Both ends count. With the defaults of 3 and 6, levels 3 to 6 let the child leave and
        // level 2 does not. One matching entry is enough; an empty list never allows it.
        if (entry.FromParameterLevel <= level && level <= entry.ToParameterLevel)
            return true;
    }
    return false;
}

// Gives a stamp of the given type to every dweller still in the list.
void StampEveryDweller(uint32_t type)
{
    // The count is read again on each step because this runs after a removal. The scene must
    // exist, which ResolveAllBroken has checked.
    for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
        if (OstrakGameEntity* dweller = gOstrakScene->GetDweller(i))
            gOstrakDiary.LogStamp(dweller, type, 0);
}
}  // namespace

void OstrakTraumaSystem::OnDayBegin()
{
    if (!gOstrakScene)
        return;
    // Comes before any draw: a fully broken group gets its own resolution and no ordinary effect
    // on the same day.
    if (AreAllDwellersBroken())
    {
        ResolveAllBroken();
        return;
    }
    const int count = gOstrakScene->GetDwellerCount();
    const int32_t passes = gOstrakEmotionalInfluenceConfig.GetTraumaPassCount();
    DynArray<OstrakGameEntity*> dwellers;
    // Empty slots are copied as null to keep this list and the drawn effects on the same indexes.
    for (int i = 0; i < count; ++i)
        dwellers.Add(gOstrakScene->GetDweller(i));
    DynArray<uint32_t> drawn;
    drawn.Resize(count);
    for (int32_t pass = 0; pass < passes; ++pass)
    {
        // Everyone draws before anyone is struck, so no outcome of this pass can influence another
        // dweller's chances in it.
        for (int i = 0; i < count; ++i)
            drawn[i] = dwellers[i] ? DrawEffect(dwellers[i], pass) : 0;
        int victim = -1;
        // Starting below zero lets a dweller with no depression at all be the victim if nobody
        // else drew an effect.
        float best = -1.0f;
        for (int i = 0; i < count; ++i)
        {
            if (drawn[i] == OSTRAK_TRAUMA_NONE)
                continue;
            const float depressed = GetDepressed(dwellers[i]);
            // The first one wins a tie: if three dwellers drew effects at depressions 20, 45 and
            // 45, the second suffers its effect and the other two draws are dropped.
            if (depressed > best)
            {
                best = depressed;
                victim = i;
            }
        }
        if (victim >= 0)
        {
            ApplyEffect(dwellers[victim], drawn[victim]);
            // Stops after one outcome. This keeps the limit of one effect a day, and the outcome
            // may have removed dwellers that the copied list still points to.
            return;
        }
    }
}

bool OstrakTraumaSystem::AreAllDwellersBroken() const
{
    if (!gOstrakScene || gOstrakScene->GetDwellerCount() == 0)
        return false;
    int broken = 0;
    for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
        if (OstrakGameEntity* dweller = gOstrakScene->GetDweller(i))
            if (GetMoraleLevel(dweller) >= MORALE_BROKEN)
                ++broken;
    // An empty slot adds to the total but not to the broken ones, so with three slots, one of them
    // empty, two broken dwellers give 2 >= 3, which is false.
    return broken >= gOstrakScene->GetDwellerCount();
}

void OstrakTraumaSystem::ResolveAllBroken()
{
    if (!gOstrakScene)
        return;
    const int count = gOstrakScene->GetDwellerCount();
    if (count == 0)
        return;
    if (count == 1)
    {
        OstrakGameEntity* dweller = gOstrakScene->GetDweller(0);
        if (!dweller || dweller->IsDead())
            return;
        // Drawn before the child test, so the generator advances for a child too. A child gets the
        // stamp whatever the draw, and so does an adult at exactly 0.5.
        const float r = gRandomSeed.CongruentialRandom();
        if (r > 0.5f && !IsKid(dweller))
            ApplyEffect(dweller, OSTRAK_TRAUMA_SUICIDE);
        else
            gOstrakDiary.LogStamp(dweller, OSTRAK_DIARY_FORCECHEERUP, 0);
        return;
    }
    if (OstrakGameEntity* kid = gOstrakScene->GetFirstLivingKid())
    {
        if (count == 2)
        {
            // With two in the list, a departure of one alone would leave the other behind, so the
            // child and its companion go together.
            ApplyChildLeft(kid);
            return;
        }
        OstrakChildProtectorInfo protector;
        kid->GetHost().SendEvent(OSTRAK_EVENT_GETCHILDPROTECTOR, &protector, true);
        for (int i = 0; i < count; ++i)
        {
            OstrakGameEntity* dweller = gOstrakScene->GetDweller(i);
            // Neither the child nor its protector is chosen, so the pair stays together. The first
            // remaining dweller in list order leaves, without regard to depression.
            if (dweller && dweller != kid && dweller != protector.Protector)
            {
                ApplyEffect(dweller, OSTRAK_TRAUMA_LEFTSHELTER);
                // Needed after the removal: the list has changed, while count still holds the old
                // size.
                break;
            }
        }
        // Runs after the departure so that only those who stay are stamped.
        StampEveryDweller(OSTRAK_DIARY_FORCECHEERUP);
        return;
    }
    OstrakGameEntity* leaving = nullptr;
    float best = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        OstrakGameEntity* dweller = gOstrakScene->GetDweller(i);
        if (!dweller)
            continue;
        const float depressed = GetDepressed(dweller);
        // Unlike the daily draw, equal values favour the later dweller: 30, 50 and 50 pick the
        // third. Starting from 0 with this test also accepts a dweller with no depression.
        if (depressed >= best)
        {
            best = depressed;
            leaving = dweller;
        }
    }
    // Applied only after the loop has ended, since it changes the list being walked.
    if (leaving)
        ApplyEffect(leaving, OSTRAK_TRAUMA_LEFTSHELTER);
    StampEveryDweller(OSTRAK_DIARY_FORCECHEERUP);
}

uint32_t OstrakTraumaSystem::DrawEffect(OstrakGameEntity* dweller, int32_t pass)
{
    const float depressed = GetDepressed(dweller);
    const int32_t morale = GetMoraleLevel(dweller);
    OstrakPsycheInfo psyche;
    // Asked once per draw; the tags select the probability curves for every record below.
    dweller->GetHost().SendEvent(OSTRAK_EVENT_GETPSYCHEINFO, &psyche, true);

    struct Entry
    {
        // The running total up to and including this effect, so the effect's own share is the part
        // above the previous entry.
        float Sum;
        uint32_t EffectId;
    };
    DynArray<Entry> entries;
    float sum = 0.0f;
    for (const OstrakTraumaEffectData* record : gOstrakEmotionalInfluenceConfig.TraumaEffects)
    {
        // The pass is compared in 64 bits because one side is unsigned and the other signed.
        // Impossible effects are dropped here and take no share of the draw.
        if (!record || static_cast<int64_t>(record->ProcessingPass) != pass ||
            !IsEffectPossible(dweller, record->EffectId))
            continue;
        const float p = record->GetProbability(psyche.PsycheTag, psyche.PsycheTagModifier, morale, depressed);
        // An effect without a chance gets no entry, so the sums rise from one entry to the next
        // and the search below can stop at the first that exceeds the draw.
        if (p > 0.0f)
        {
            sum += p;
            entries.Add(Entry{sum, record->EffectId});
        }
    }
    // Scaled to percent to match the sums. With chances of 10 and 15 the sums are 10 and 25: a
    // draw of 4 gives the first effect, 18 the second, and 60 none.
    const float c = gRandomSeed.CongruentialRandom() * 100.0f;
    float previous = 0.0f;
    for (int i = 0; i < entries.Size(); ++i)
    {
        // A draw on a sum falls between two entries and gives nothing.
        if (c < entries[i].Sum)
            return (i == 0 || c > previous) ? entries[i].EffectId : OSTRAK_TRAUMA_NONE;
        previous = entries[i].Sum;
    }
    // The draw reached or passed the last sum, or the pass had no possible effect for this
    // dweller.
    return OSTRAK_TRAUMA_NONE;
}

bool OstrakTraumaSystem::IsEffectPossible(OstrakGameEntity* dweller, uint32_t effectId) const
{
    if (!gOstrakScene)
        return false;
    const bool kid = IsKid(dweller);
    const int dwellers = gOstrakScene->GetDwellerCount();
    switch (effectId)
    {
        case OSTRAK_TRAUMA_AFFRAY:
        case OSTRAK_TRAUMA_LEFTSHELTER:
        case OSTRAK_TRAUMA_CHAT:
        case OSTRAK_TRAUMA_FIGHT:
            // These need a second grown person, so living adults are counted and children do not
            // help.
            return !kid && gOstrakScene->GetLivingAdultDwellerCount() > 1;
        case OSTRAK_TRAUMA_CRY:
        case OSTRAK_TRAUMA_PROTECTORLEFT:
            return true;
        case OSTRAK_TRAUMA_LEFTANDROBBEDSHELTER:
            // Here the whole dweller list counts, children included: someone must remain behind,
            // and the store must hold something worth listing.
            return !kid && dwellers >= 2 && CanRobShelter();
        case OSTRAK_TRAUMA_INSOMNIA:
            // Same unsigned test as in the outcome, so a dweller whose state is unknown (-1) is
            // not eligible.
            return !kid && static_cast<uint32_t>(GetDwellerState(dweller)) < 2;
        case OSTRAK_TRAUMA_CIGARETTETRAUMA:
        {
            if (kid)
                return false;
            const int smokes = GetStoreCount("Joint") + GetStoreCount("Cigarette") + GetStoreCount("QualityJoint");
            // Widened to 64 bits so that the signed count and the configured minimum compare by
            // value. Reaching the minimum is enough.
            if (static_cast<int64_t>(smokes) < static_cast<int64_t>(gOstrakStimulantsConfig.MinCigarettesToTriggerTrauma))
                return false;
            OstrakStimulantsInfo info;
            dweller->GetHost().SendEvent(OSTRAK_EVENT_GET_STIMULANTS_INFO, &info, true);
            // A dweller who has had a cigarette according to the stimulants record is spared.
            return !info.HadCigarette;
        }
        case OSTRAK_TRAUMA_DRUNKTRAUMA:
        {
            if (kid)
                return false;
            const int booze = GetStoreCount("Alcohol") + GetStoreCount("Hooch");
            // Enough drink in the store is only half of it: the dweller must also carry the
            // Drunkard tag.
            return static_cast<int64_t>(booze) >= static_cast<int64_t>(gOstrakStimulantsConfig.MinBoozeToTriggerTrauma) &&
                   dweller->HasTag(DRUNKARD());
        }
        case OSTRAK_TRAUMA_CHILDHELP:
            return kid && dwellers >= 2 && CanChildBeHelped(dweller);
        case OSTRAK_TRAUMA_CHILDLEFT:
            // No count of dwellers is needed, because ApplyChildLeft handles a child with no
            // companion.
            return kid && CanChildLeave(dweller);
        case OSTRAK_TRAUMA_NIGHTMARES:
        case OSTRAK_TRAUMA_ANGER:
        case OSTRAK_TRAUMA_CATATONIA:
        case OSTRAK_TRAUMA_IMAGINARYFRIEND:
            return kid;
        case OSTRAK_TRAUMA_WETBED:
            return kid && GetDwellerState(dweller) == 1;
        case OSTRAK_TRAUMA_PANICATTACK:
        case OSTRAK_TRAUMA_FIRESTART:
        case OSTRAK_TRAUMA_ATTENTIONDEMAND:
        case OSTRAK_TRAUMA_REENACTMENT:
        case OSTRAK_TRAUMA_HIDING:
            // The outcome names an adult the child turns to, so at least one must be alive.
            return kid && gOstrakScene->GetLivingAdultDwellerCount() != 0;
        default:  // None, Suicide and ids past the last
            return true;
    }
}

bool OstrakTraumaSystem::CanRobShelter() const
{
    const DynArray<NameString>& excluded = gOstrakEmotionalInfluenceConfig.LeftAndRobbedTraumaData.ExcludedItems;
    for (const OstrakStolenItemDefinition& entry : gOstrakGlobalState.GetSeasonSettings().StolenItemsDefinitions)
        if (!excluded.Contains(entry.Name) && gOstrakGlobalState.GlobalInventory.GetItemCount(entry.Name) >= 1)
            return true;
    return false;
}

void OstrakTraumaSystem::CommitSuicideOnScavenge(OstrakGameEntity* dweller)
{
    AssertionCheck(gOstrakGameDelegate.IsScavenge(), "gOstrakGameDelegate.IsScavenge()", __FILE__, __LINE__);
    // Must come before the diary is locked, or this entry would be held back as well.
    gOstrakDiary.LogTraumaEffect(dweller, OSTRAK_TRAUMA_SUICIDE, OSTRAK_DIARY_GRAVE_EVENT, NameString::Null);
    gOstrakDiary.Locked = true;
    gOstrakScavengeReturnSystem.RemoveScavenger(dweller);
    // Unlocked again before the location is left, so that later entries are not held back.
    gOstrakDiary.Locked = false;
    gOstrakGameDelegate.OnExitLocation();
}
