/*
 * Condenses the diary entries of one night in two separate passes, each working on a local summary
 * object that is dropped at the end. A pass collects the entries once, then its steps talk to each
 * other through flags: a step hides an entry with the disabled bit, and later steps pass over it.
 * Nothing is removed from the diary; replacements are appended to its list and so never enter the
 * collected list being walked. Both passes depend on the order of their steps.
 */
#include "Ostrak/Visits/OstrakDiaryDaySummary.h"

#include <string>

#include "Core/GameConsole.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Ostrak/Visits/OstrakDiaryEntryShelterAttacked.h"

namespace
{
// Kind numbers of the diary's kind table that the passes read.
enum : int
{
    kDwellerSickness = 12,
    kDwellerWounded = 13,
    kDwellerHungry = 20,
    kGroupWounded = 29,
    kGroupSick = 30,
    kGroupHungry = 31,
    kSicknessNoEffect = 33,
    kEndOfMourning = 39,
    kChildLonely = 42,
    kChildWorkHard = 43,
};
// Both values are MoraleEntity classes. Kills of class 4 are counted under class 3, and a beating
// of either class can fold with a theft.
const uint32_t kCivilian = 3;
const uint32_t kDefencelessVictim = 4;

bool Has(const OstrakDiaryEntry* entry, uint32_t bits) { return (entry->Flags & bits) != 0; }

bool IsDeath(const OstrakDiaryEntry* entry)
{
    const int kind = entry->GetKind();
    return kind == OSTRAK_DIARY_DWELLERDIED || kind == OSTRAK_DIARY_KV1_DWELLERDIED;
}

// Covers the single entries and the group entries of a condition, and anger as well;
// MarkAilmentsOfTheDead uses it to choose what to mark.
bool IsAilment(int kind)
{
    switch (kind)
    {
        case kDwellerSickness:
        case kDwellerWounded:
        case kDwellerHungry:
        case kGroupWounded:
        case kGroupSick:
        case kGroupHungry:
        case kSicknessNoEffect:
        case OSTRAK_DIARY_DWELLERANGRY:
            return true;
        default:
            return false;
    }
}

// Checks the class through the reflection data before the static cast, and gives null for an entry
// of another class, so callers can cast and test in one step.
template <class C>
C* As(OstrakDiaryEntry* entry)
{
    return OstrakDiaryIsOfClass(entry, C::BuildPropertyManager()) ? static_cast<C*>(entry) : nullptr;
}

// Gives the group classes one common function signature, so GroupCondition can create the right
// one only after it knows a group is needed.
template <class C>
OstrakDiaryGroupLeveledParamEntry* Make()
{
    return new C();
}

// Flags are left out on purpose of the copy: FoldBeatingAndTheft has already disabled the source
// entry by then, and a copied flag would hide the new entry too.
void CopyMoment(const OstrakDiaryEntry& from, OstrakDiaryEntry& to)
{
    to.Day = from.Day;
    to.Time = from.Time;
    to.DwellerGuid = from.DwellerGuid;
    to.DwellerName = from.DwellerName;
}
}  // namespace

// Both sets of lists are emptied first, since the killed lists point to entries of the previous
// collection.
void OstrakDiaryDaySummary::Collect(const OstrakDiary& diary, uint32_t day, const OstrakTime& time)
{
    Collected.Reset();
    for (DynArray<OstrakDiaryEntry*>& list : Killed)
        list.Reset();
    diary.CollectEntriesOfDay(day, time, Collected);
}

// Callers fill in the entry's fields first and leave the pointer to the diary's list afterwards.
// The number of names serves the log line only.
void OstrakDiaryDaySummary::Append(OstrakDiary& diary, OstrakDiaryEntry* entry, int names)
{
    entry->ResolveConfigEntry();
    diary.GetEntries().Add(entry);
    GameConsole::Print(1, 2, "Day summary: %s (%d characters)", entry->GetKindName(), names);
}

// ---- First pass

bool OstrakDiaryDaySummary::HasDeathOfTheNight() const
{
    // Only a death flagged as a scavenge event counts; a death without that flag leaves the
    // night's events to be grouped as usual.
    for (const OstrakDiaryEntry* entry : Collected)
        if (Has(entry, OSTRAK_DIARY_SCAVENGE_EVENT) && IsDeath(entry))
            return true;
    return false;
}

void OstrakDiaryDaySummary::HideKillsAfterADeath()
{
    for (OstrakDiaryEntry* entry : Collected)
        if (Has(entry, OSTRAK_DIARY_SCAVENGE_EVENT) && !IsDeath(entry))
            entry->AddFlags(OSTRAK_DIARY_DISABLED);
}

void OstrakDiaryDaySummary::GroupKilledCharacter(const OstrakDiary& diary, OstrakDiaryEntry* entry)
{
    const OstrakDiaryEntryCharacterKilled* killed = As<OstrakDiaryEntryCharacterKilled>(entry);
    const OstrakPersonalInfo* character = killed ? diary.FindCharacterByName(killed->CharacterName) : nullptr;
    if (!character)
        return;
    // A class 3 victim and a class 4 victim therefore land together in Killed[3] and make a group
    // of two.
    const uint32_t group = character->MoraleEntity == kDefencelessVictim ? kCivilian : character->MoraleEntity;
    // The bound keeps an unexpected class from indexing past the array; such a kill stays a single
    // entry.
    if (group < static_cast<uint32_t>(kClassCount))
        Killed[group].Add(entry);
    // The kill outweighs whatever else the night says about this character, so a fight with the
    // same character is hidden. The walk in SummariseNightEvents then skips the hidden entries.
    for (OstrakDiaryEntry* other : Collected)
        if (other != entry && !other->IsDisabled() && other->ConcernsCharacter(*character))
            other->AddFlags(OSTRAK_DIARY_DISABLED);
}

void OstrakDiaryDaySummary::FoldBeatingAndTheft(OstrakDiary& diary, OstrakDiaryEntry* entry)
{
    const OstrakDiaryEntryCombat* aggression = As<OstrakDiaryEntryCombat>(entry);
    const OstrakPersonalInfo* opponent = aggression ? diary.FindCharacterByName(aggression->OpponentName) : nullptr;
    if (!opponent)
        return;
    const bool civilian = opponent->MoraleEntity == kCivilian || opponent->MoraleEntity == kDefencelessVictim;
    // Every theft of the night becomes one beating-and-theft entry; the new
    // entries go to the diary, not into this walk.
    for (OstrakDiaryEntry* other : Collected)
    {
        // Kills are passed over so that a beating can't hide the killing of the same opponent.
        if (other->IsDisabled() || other->GetKind() == OSTRAK_DIARY_CHARACTERKILLED)
            continue;
        if (other != entry && other->ConcernsCharacter(*opponent))
            other->AddFlags(OSTRAK_DIARY_DISABLED);
        else if (civilian && other->GetKind() == OSTRAK_DIARY_ITEMSSTOLEN)
        {
            // Disabling the theft also stops a later beating in the same walk from folding it a
            // second time.
            entry->AddFlags(OSTRAK_DIARY_DISABLED);
            other->AddFlags(OSTRAK_DIARY_DISABLED);
            auto* beaten = new OstrakDiaryEntryBeatAndItemsStolen();
            // The day, time and dweller come from the beating, not from the theft.
            CopyMoment(*entry, *beaten);
            beaten->CharacterName = aggression->OpponentName;
            Append(diary, beaten, 1);
        }
    }
}

void OstrakDiaryDaySummary::MakeKilledGroups(OstrakDiary& diary)
{
    for (int cls = 0; cls < kClassCount; ++cls)
    {
        const DynArray<OstrakDiaryEntry*>& list = Killed[cls];
        // A lone kill keeps its own entry.
        if (list.Size() < 2)
            continue;
        auto* group = new OstrakDiaryEntryGroupCharacterKilled();
        group->MoraleEntity = static_cast<uint32_t>(cls);
        // The lists keep the collected order, newest first, so the group takes the moment of its
        // latest kill.
        CopyMoment(*list[0], *group);
        for (OstrakDiaryEntry* entry : list)
        {
            entry->AddFlags(OSTRAK_DIARY_DISABLED);
            // The unchecked cast holds because GroupKilledCharacter adds an entry only after As
            // has confirmed its class.
            group->CharacterNames.Add(static_cast<OstrakDiaryEntryCharacterKilled*>(entry)->CharacterName);
        }
        Append(diary, group, group->CharacterNames.Size());
    }
}

void OstrakDiaryDaySummary::SummariseNightEvents(OstrakDiary& diary, uint32_t day, const OstrakTime& time)
{
    OstrakDiaryDaySummary summary;
    summary.Collect(diary, day, time);
    // A death ends the pass here: the other scavenge events are hidden, so there is nothing of
    // them to fold.
    if (summary.HasDeathOfTheNight())
    {
        summary.HideKillsAfterADeath();
        return;
    }
    for (int i = 0; i < summary.Collected.Size(); ++i)
    {
        OstrakDiaryEntry* entry = summary.Collected[i];
        // An entry visible at collection may have been hidden by an earlier turn of this loop.
        if (entry->IsDisabled())
            continue;
        if (entry->GetKind() == OSTRAK_DIARY_CHARACTERKILLED)
            summary.GroupKilledCharacter(diary, entry);
        else if (entry->GetKind() == OSTRAK_DIARY_DWELLERAGGRESSION)
            summary.FoldBeatingAndTheft(diary, entry);
    }
    // Must follow the loop, because a class's list is complete only when the whole night has been
    // walked.
    summary.MakeKilledGroups(diary);
}

// ---- Second pass

void OstrakDiaryDaySummary::MarkAilmentsOfTheDead(const OstrakDiary& diary)
{
    const uint32_t skip = OSTRAK_DIARY_DISABLED | OSTRAK_DIARY_COVERED;
    for (OstrakDiaryEntry* death : Collected)
    {
        if (!IsDeath(death) || Has(death, skip))
            continue;
        const OstrakPersonalInfo* dweller = diary.FindCharacterByName(death->DwellerName);
        if (!dweller)
            continue;
        for (OstrakDiaryEntry* other : Collected)
            if (other != death && !Has(other, skip) && IsAilment(other->GetKind()) &&
                other->ConcernsCharacter(*dweller))
                other->AddFlags(OSTRAK_DIARY_COVERED);
    }
}

// Whether a group is made depends on the dwellers' present levels in the scene, while its names
// come from the night's entries. Levels 0, 1, 2 and 3 give a count of 2 and a highest level of 3;
// with a count below 2 the single entries stay untouched.
void OstrakDiaryDaySummary::GroupCondition(OstrakDiary& diary, const char* parameter, int kind,
                                           OstrakDiaryGroupLeveledParamEntry* (*make)())
{
    int count = 0;
    int32_t highest = -1;
    const NameString name(parameter);
    for (int i = 0; gOstrakScene && i < gOstrakScene->GetDwellerCount(); ++i)
    {
        Entity* dweller = gOstrakScene->GetDweller(i);
        // The template check must come before the cast to OstrakItemEntity below.
        if (!dweller || !TemplateRegister::GetInstance().IsA(dweller->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
            continue;
        int32_t level = 0;
        static_cast<OstrakItemEntity*>(dweller)->GetParameterValue(name, &level);
        if (level > 1)
        {
            ++count;
            if (level > highest)
                highest = level;
        }
    }
    if (count < 2)
        return;
    OstrakDiaryGroupLeveledParamEntry* group = make();
    for (OstrakDiaryEntry* entry : Collected)
        if (entry->GetKind() == kind && !Has(entry, OSTRAK_DIARY_SCAVENGE_EVENT | OSTRAK_DIARY_DISABLED))
        {
            entry->AddFlags(OSTRAK_DIARY_DISABLED);
            group->CharacterNames.Add(entry->DwellerName);
        }
    // At least two dwellers were above level 1 here, so the highest is 2 or more and the starting
    // -1 can't reach the unsigned cast.
    group->Level = static_cast<uint32_t>(highest);
    Append(diary, group, group->CharacterNames.Size());
}

void OstrakDiaryDaySummary::HideChildEntriesWithoutChild()
{
    // One living child keeps all these entries; without a scene they are hidden as if no child
    // were left.
    if (gOstrakScene && gOstrakScene->GetFirstLivingKid())
        return;
    for (OstrakDiaryEntry* entry : Collected)
    {
        const int kind = entry->GetKind();
        if (!entry->IsDisabled() && (kind == kEndOfMourning || kind == kChildLonely || kind == kChildWorkHard))
            entry->AddFlags(OSTRAK_DIARY_DISABLED);
    }
}

void OstrakDiaryDaySummary::LogAttackReports() const
{
    for (OstrakDiaryEntry* entry : Collected)
        if (const OstrakDiaryEntryShelterAttacked* attack = As<OstrakDiaryEntryShelterAttacked>(entry))
        {
            DynArray<char16_t> report;
            attack->BuildDayLogReport(report);
            std::string text;
            // Reduces UTF-16 to ASCII for the console: zeros are dropped and each unit from 128 up
            // becomes a question mark, so a surrogate pair shows as two.
            for (char16_t unit : report)
                if (unit)
                    text += unit < 128 ? static_cast<char>(unit) : '?';
            GameConsole::Print(1, 2, "Day summary: ShelterAttacked: %s", text.c_str());
        }
}

void OstrakDiaryDaySummary::SummariseDwellerConditions(OstrakDiary& diary, uint32_t day, const OstrakTime& time)
{
    OstrakDiaryDaySummary summary;
    summary.Collect(diary, day, time);
    // The raid was resolved after the first pass: the morning's log tells it.
    summary.LogAttackReports();
    // Marking has to come before the grouping, which disables the single entries it folds; marking
    // skips disabled entries and would miss them.
    summary.MarkAilmentsOfTheDead(diary);
    summary.GroupCondition(diary, "Wounded", kDwellerWounded, &Make<OstrakDiaryEntryGroupWounded>);
    summary.GroupCondition(diary, "Hungry", kDwellerHungry, &Make<OstrakDiaryEntryGroupHungry>);
    summary.GroupCondition(diary, "Sick", kDwellerSickness, &Make<OstrakDiaryEntryGroupSick>);
    summary.HideChildEntriesWithoutChild();
}
