// The emotional component's speech candidates: what a dweller may say about
// the events of the last 24 game hours, for the speech component.
#include <strings.h>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/MiddlePivotQuickSort.h"
#include "Engine/Framework/StringManager.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Psyche/OstrakEmotionalComponent.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryEntryShelterAttacked.h"

namespace
{
void SetHeroName(OstrakStoryEventSpeech& speech, const OstrakPersonalInfo& character)
{
    DynArray<char16_t> name;
    character.GetDisplayName(name);
    speech.HeroName.Clear();
    for (char16_t unit : name)
        speech.HeroName.Add(static_cast<uint16_t>(unit));
}

// One common tag is enough, and case is ignored. If either list is empty the answer is false, so a
// character without tags is no friend by this test.
bool ShareGroupTag(const DynArray<NameString>& a, const DynArray<NameString>& b)
{
    for (const NameString& mine : a)
        for (const NameString& theirs : b)
            if (mine.EqualsNoCase(theirs))
                return true;
    return false;
}
}  // namespace

// GetText takes an owner flag, the reverse of forOthers. On failure textOut keeps its old value.
bool OstrakEmotionalComponent::ChooseSpeechText(bool forOthers, const OstrakDiaryEntry* entry,
                                                NameString& textOut) const
{
    const uint32_t morale = static_cast<uint32_t>(GetMoraleLevel());
    const OstrakGameEntity* dweller = GetDweller();
    const NameString group(entry->GetKindName());
    NameString text;
    if (entry->GetKind() == OSTRAK_DIARY_SHELTERATTACKED)
    {
        const auto* attack = dynamic_cast<const OstrakDiaryEntryShelterAttacked*>(entry);
        DynArray<OstrakEmotionalEventData*> data;
        gOstrakEmotionalInfluenceConfig.CollectEventDataOfGroup(group, data);
        for (const OstrakEmotionalEventData* candidate : data)
        {
            // Without a loss to compare, a candidate is skipped. Bounds are inclusive, so with
            // records for 0 to 10 and 10 to 20 a loss of 10 fits both: the earlier one is asked
            // first, and the later one only if the first has no text for this speaker.
            const auto* graded = dynamic_cast<const OstrakEmotionalEventShelterAttackData*>(candidate);
            if (!attack || !graded || !graded->HoldsLoss(attack->Loss))
                continue;
            text = candidate->GetText(!forOthers, morale, dweller);
            if (!text.IsEmpty())
                break;
        }
    }
    else if (const OstrakEmotionalEventData* data =
                 gOstrakEmotionalInfluenceConfig.FindEventData(group, NameString(entry->GetSubId())))
        text = data->GetText(!forOthers, morale, dweller);
    if (text.IsEmpty())
        return false;
    textOut = text;
    return true;
}

void OstrakEmotionalComponent::CollectStoryEventSpeeches(OstrakStoryEventSpeechesInfo& info)
{
    GameConsole::PrintWarning(2, "[DIARY] Speeches");
    const uint32_t dayOfWar = gOstrakCurrentDateTime.DayOfWar;
    // The day is unsigned, so on day 0 the subtraction below would wrap to a huge day. On day 5 at
    // 14:00 the entries start from day 4 at 14:00.
    if (!AssertionCheck(dayOfWar > 0, "dayOfWar > 0", __FILE__, __LINE__))
        return;
    DynArray<OstrakDiaryEntry*> entries;
    // Quietly: every dweller walks the same entries, and each walk would
    // log every entry of the last day again.
    gOstrakDiary.CollectEntriesSince(dayOfWar - 1, gOstrakCurrentDateTime.Time, entries, OSTRAK_DIARY_COVERED, true,
                                     true);
    const SimpleGUID own = GetDwellerGuid();
    for (int i = 0; i < entries.Size(); ++i)
    {
        const OstrakDiaryEntry* entry = entries[i];
        // Copies of what the sends below may move.
        const SimpleGUID heroGuid = entry->DwellerGuid;
        const SimpleGUID eventGuid = entry->EventGUID;
        const NameString heroName = entry->DwellerName;
        OstrakStoryEventSpeech speech;
        if (!ChooseSpeechText(!(heroGuid == own), entry, speech.SpeechID))
            continue;

        // Stays null when the hero is not among the scene's dwellers; the diary's character data
        // is used instead further down.
        OstrakGameEntity* hero = nullptr;
        if (gOstrakScene)
            for (int d = 0; d < gOstrakScene->GetDwellerCount() && !hero; ++d)
                if (OstrakGameEntity* other = gOstrakScene->GetDweller(d))
                    if (other->GetGUID() == heroGuid)
                        hero = other;
        const OstrakPersonalInfo* byName = gOstrakDiary.FindCharacterByName(heroName);
        if (byName)
            SetHeroName(speech, *byName);
        if (hero)
        {
            OstrakAreWeFriendsInfo friends;
            friends.Other = hero;
            // The payload is read right after the send, so a handler has to answer during the
            // call. Without a host the payload's defaults count as the answer.
            if (GetMyHost())
                GetMyHost()->SendEvent(OSTRAK_EVENT_AREWEFRIENDS, &friends, true);
            speech.IsFriend = friends.Friends;
            speech.HeroIsMale = friends.OtherIsMale;
            for (const OstrakEmotionalMemoryData& record : EventsMemory)
                if (record.EventGUID == eventGuid)
                {
                    // A remembered modifier of zero leaves the speech's default in place. Only the
                    // first memory of the event is looked at.
                    if (record.DepressionModifier != 0.0f)
                        speech.DepressionModifier = record.DepressionModifier;
                    break;
                }
        }
        else if (const OstrakPersonalInfo* known = gOstrakDiary.FindCharacterByGuid(heroGuid))
        {
            speech.HeroIsMale = known->IsMale;
            DynArray<NameString> theirTags;
            // The tags are copied so that the diary's character is not read again after
            // GetPersonalInfo.
            theirTags = known->GroupTags;
            OstrakPersonalInfo mine;
            GetPersonalInfo(mine, false);
            speech.IsFriend = ShareGroupTag(mine.GroupTags, theirTags);
        }

        OstrakWasEverProtectorInfo protector;
        protector.CharacterGUID = heroGuid;
        if (GetMyHost())
            GetMyHost()->SendEvent(OSTRAK_EVENT_WASEVERPROTECTOR, &protector, true);
        // Looked up afresh, since the pointer found before the sends may no longer be valid.
        byName = gOstrakDiary.FindCharacterByName(heroName);
        if (protector.Answer && byName && !byName->LocalizedProtectorName.IsEmpty())
        {
            const char16_t* text =
                gStringManager ? gStringManager->GetStringForLanguage(byName->LocalizedProtectorName.GetText(),
                                                                      byName->IsMale ? 0 : 1, 2, LANGUAGE_CURRENT,
                                                                      nullptr, true, false)
                               : nullptr;
            speech.HeroName.Clear();
            for (const char16_t* unit = text; unit && *unit; ++unit)
                speech.HeroName.Add(static_cast<uint16_t>(*unit));
            // The terminator is added even when no string was found, which leaves a name of just
            // the zero unit.
            speech.HeroName.Add(0);
        }
        info.SpeechData.Add(speech);
    }
}

void OstrakEmotionalComponent::TrimStoryEventSpeeches(OstrakStoryEventSpeechesInfo& info)
{
    // A negative request counts as zero and empties the list.
    const int toFetch = info.ToFetch > 0 ? info.ToFetch : 0;
    if (info.SpeechData.Size() <= toFetch)
        return;
    // Sorting has to come before the cut: modifiers 3, -1 and 5 with two to fetch leave 5 and 3. A
    // list that already fits returns above in its collected order.
    MiddlePivotQuickSort(info.SpeechData, 0, info.SpeechData.Size() - 1,
                         [](const OstrakStoryEventSpeech& a, const OstrakStoryEventSpeech& b) {
                             return a.DepressionModifier > b.DepressionModifier;
                         });
    info.SpeechData.Resize(toFetch);
    AssertionCheck(info.SpeechData.Size() <= toFetch, "info->SpeechData.Size() <= (int)toFetch", __FILE__, __LINE__);
}
