/*
 * Turns diary entries into a dweller's depression, trauma, morale, biography texts and anger.
 * Control enters through HandleEvent, either with one fresh entry or with a batch gathered from
 * the diary at day begin or after scavenging. Both routes end in ProcessEmotionalEvent, which
 * looks up a modifier in the shared influence configuration, stores a memory record and passes the
 * modifier on to trauma and UpdateMorale. EventsMemory ties the routes together: an entry whose
 * GUID is stored there is not weighed again. History steps and morale rises are written back to
 * the diary, which calls into this component again before the write returns, so counters and state
 * have to be in order around those calls.
 */
#include "Ostrak/Psyche/OstrakEmotionalComponent.h"

#include <cmath>
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RandomSeed.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Psyche/OstrakBioLogSettingsEntry.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryEntryShelterAttacked.h"

namespace
{
const NameString& Depressed()
{
    // Built on the first call rather than during static initialisation, so the name does not
    // depend on the order in which source files are initialised.
    static const NameString name("Depressed");
    return name;
}
const NameString& Morale()
{
    static const NameString name("Morale");
    return name;
}
}  // namespace

// The state is shared through gRandomSeed, so each extra draw shifts the numbers that later users
// of that state receive.
uint32_t OstrakPsycheRandom() { return gRandomSeed.MultiplyCarryRandom(); }

// ---- Registration, in start-up order.

RTTI_IMPLEMENT_RECORD(OstrakMoraleConfig, "The depression bound of one morale level")

void OstrakMoraleConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakMoraleConfig C;
    m->AddEnumProperty("Morale level", &C::MoraleLevel, 0,
                       const_cast<void*>(static_cast<const void*>(OstrakMoraleLevelNames)),
                       "Level of the \"Morale\" parameter");
    m->AddFloatProperty("Depressed value", &C::DepressedValue, 0, nullptr, "Highest depression of this level");
}

RTTIPropertyManager* OstrakEmotionalComponent::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakEmotionalComponent, OstrakComponent::BuildPropertyManager(), "OstrakComponent",
                       "A dweller's psyche", manager->SetClassVersion(2))

void OstrakEmotionalComponent::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakEmotionalComponent C;
    m->AddFloatProperty("TraumaValue", &C::TraumaValue, 0, nullptr, "Trauma accumulated from strong events");
    m->AddBoolProperty("Traumatised", &C::Traumatised, 0, nullptr, "Trauma passed the threshold");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakEmotionalMemoryData>>(
        "EventsMemory", &C::EventsMemory, 0x100000, nullptr, "Diary entries taken into account");
    m->AddBoolProperty("NewInfoInBio", &C::NewInfoInBio, 0, nullptr, "The biography holds unseen news");
    m->AddIntProperty("RemainingDaysToUpdateHistory", &C::RemainingDaysToUpdateHistory, 0, nullptr,
                      "Day begins left before the next history step");
    m->AddIntProperty("UpdateHistoryDaysInterval", &C::UpdateHistoryDaysInterval, 0, nullptr,
                      "Days between two history steps");
    m->AddIntProperty("HistoryTier", &C::HistoryTier, 0, nullptr, "History steps taken");
    m->AddEnumProperty("AngryPoints", &C::AngryPoints, 0, nullptr, "Current anger");
    m->AddIntProperty("PastMoraleLevel", &C::PastMoraleLevel, 0, nullptr, "Highest morale level recorded");
    // Applies to the property added just before it, PastMoraleLevel, so a property inserted
    // between the two lines would take the version mark instead.
    m->SetLastPropertyVersion(2);
}

RTTIPropertyManager* OstrakEmotionalComponentConfig::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakEmotionalComponentConfig, OstrakComponentConfig::BuildPropertyManager(),
                       "OstrakComponentConfig", "A dweller's psyche type and morale levels",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "OstrakComponentConfig",
                            &RTTIRegistration::CreateForFactory<OstrakEmotionalComponentConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakEmotionalComponentConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakEmotionalComponentConfig>))

void OstrakEmotionalComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakEmotionalComponentConfig C;
    m->AddNameStringProperty("Psyche tag", &C::PsycheTag, 0, nullptr, "The dweller's psyche type");
    m->AddNameStringProperty("Psyche tag modifier", &C::PsycheTagModifier, 0, nullptr,
                             "Psyche sub-type while traumatised");
    m->AddFloatProperty("Trauma treshold", &C::TraumaTreshold, 0, nullptr, "Trauma above which it is traumatised");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakMoraleConfig>>(
        "Morale config", &C::MoraleConfig, 0x100000, nullptr, "Depression bounds of the morale levels");
}

OSTRAK_IMPLEMENT_VERSIONED_RECORD(OstrakEmotionalMemoryData, 2, "A diary entry a dweller took into account")

void OstrakEmotionalMemoryData::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakEmotionalMemoryData C;
    m->AddGUIDProperty("EventGUID", &C::EventGUID, 0, nullptr, "The diary entry");
    m->AddFloatProperty("DepressionModifier", &C::DepressionModifier, 0, nullptr, "Depression change it caused");
    m->AddBoolProperty("ReadInBioLog", &C::ReadInBioLog, 0, nullptr, "Seen in the biography");
    m->AddIntProperty("TextID", &C::TextID, 0, nullptr, "Index of the chosen text, or the history tier");
    m->AddNameStringProperty("UsedTextID", &C::UsedTextID, 0, nullptr, "The chosen biography text");
    m->AddBoolProperty("ForceInBioLog", &C::ForceInBioLog, 0, nullptr, "Always in the biography");
    // Marks ForceInBioLog alone. The second flag needs its own call after it, because each call
    // covers one property.
    m->SetLastPropertyVersion(2);
    m->AddBoolProperty("ForceInBioLogChildProtectorRelation", &C::ForceInBioLogChildProtectorRelation, 0, nullptr,
                       "In the biography for a child or its protector");
    m->SetLastPropertyVersion(2);
}

// ---- Configuration

OstrakEmotionalComponentConfig::OstrakEmotionalComponentConfig()
{
    // The bounds must rise with the index: UpdateMorale relies on that order to find the level and
    // checks that there are exactly five.
    for (uint32_t i = 0; i < 5; ++i)
    {
        OstrakMoraleConfig level;
        level.MoraleLevel = i;
        level.DepressedValue = 20.0f * static_cast<float>(i);
        MoraleConfig.Add(level);
    }
}

// Comes from a plain new and no pointer to it is kept here, so the caller takes over the
// component.
OstrakComponent* OstrakEmotionalComponentConfig::CreateComponent() { return new OstrakEmotionalComponent(this); }

// ---- Component

OstrakEmotionalComponent::OstrakEmotionalComponent(OstrakEmotionalComponentConfig* config) : OstrakComponent(config)
{
    // Every event id with a case in HandleEvent is entered here; a new case needs its id added to
    // this list as well.
    for (uint32_t id : {uint32_t(OSTRAK_EVENT_ONFIRSTINIT), uint32_t(OSTRAK_EVENT_ONAFTERSCENEINIT),
                        uint32_t(OSTRAK_EVENT_DAYBEGIN), uint32_t(OSTRAK_EVENT_ONSTORYEVENT),
                        uint32_t(OSTRAK_EVENT_GETSTORYEVENTSPEECHES), uint32_t(OSTRAK_EVENT_BACKFROMSCAVENGE),
                        uint32_t(OSTRAK_EVENT_GETPSYCHEINFO), uint32_t(OSTRAK_EVENT_GETEVENTSMEMORY),
                        uint32_t(OSTRAK_EVENT_UPDATEBIOLOGINDICATOR), uint32_t(OSTRAK_EVENT_DEBUGPRINTPSYCHE),
                        uint32_t(OSTRAK_GET_TRAUMAINFO), uint32_t(OSTRAK_GET_DWELLERHISTORYINFO),
                        uint32_t(OSTRAK_UPDATE_DWELLERHISTORYINFO), uint32_t(OSTRAK_EVENT_ONWARENDED),
                        uint32_t(OSTRAK_EVENT_GETUSEDBIOLOGTEXTS), uint32_t(OSTRAK_EVENT_ADD_ANGRY_POINTS),
                        uint32_t(OSTRAK_EVENT_GET_ANGRY_LEAVEPROBABILITY), uint32_t(OSTRAK_EVENT_UPDATEMORALE)})
        EventList.Add(id);
}

const OstrakEmotionalComponentConfig* OstrakEmotionalComponent::GetEmotionalConfig() const
{
    // One shared instance, built on first use, stands in for a null configuration, so callers can
    // use the result without a null check. It has empty psyche tags, a trauma threshold of 100 and
    // the five default morale levels.
    static const OstrakEmotionalComponentConfig defaults;
    const auto* config = static_cast<const OstrakEmotionalComponentConfig*>(GetConfig());
    return config ? config : &defaults;
}

OstrakGameEntity* OstrakEmotionalComponent::GetDweller() const
{
    // The dynamic_cast gives null when the owner is some other kind of entity, so callers have to
    // expect null even when a host exists.
    return GetMyHost() ? dynamic_cast<OstrakGameEntity*>(GetMyHost()->GetOwnerEntity()) : nullptr;
}

OstrakItemEntity* OstrakEmotionalComponent::GetItemDweller() const
{
    return GetMyHost() ? dynamic_cast<OstrakItemEntity*>(GetMyHost()->GetOwnerEntity()) : nullptr;
}

bool OstrakEmotionalComponent::IsKid() const
{
    const OstrakGameEntity* dweller = GetDweller();
    return dweller && dweller->HasTag("Kid");
}

NameString OstrakEmotionalComponent::CurrentPsycheModifier() const
{
    // Trauma is accumulated for kids too and can set Traumatised, but a kid goes on using the
    // values without a modifier.
    return Traumatised && !IsKid() ? GetEmotionalConfig()->PsycheTagModifier : NameString::Null;
}

void OstrakEmotionalComponent::GetPersonalInfo(OstrakPersonalInfo& record, bool simple) const
{
    // The record is filled by whoever answers the event on the host. Without a host it keeps the
    // values it was constructed with.
    if (GetMyHost())
        GetMyHost()->SendEvent(simple ? OSTRAK_EVENT_GETPERSONALINFO_SIMPLE : OSTRAK_EVENT_GETPERSONALINFO, &record,
                               true);
}

SimpleGUID OstrakEmotionalComponent::GetDwellerGuid() const
{
    const OstrakGameEntity* dweller = GetDweller();
    return dweller ? dweller->GetGUID() : SimpleGUID();
}

int32_t OstrakEmotionalComponent::GetMoraleLevel() const
{
    const OstrakItemEntity* dweller = GetItemDweller();
    // Level 0 is also the answer when the owner is not an item entity, so it does not prove that
    // the parameter was read.
    return dweller ? dweller->GetParameterLevelByNameString(Morale()) : 0;
}

int OstrakEmotionalComponent::FindBioLogSettingsIndex() const
{
    // The id is asked from the host on each call and the index is not stored. Callers must handle
    // -1 before indexing BioLogSettings.
    OstrakPersonalInfo record;
    GetPersonalInfo(record, true);
    const DynArray<OstrakBioLogSettingsEntry>& settings = gOstrakEmotionalInfluenceConfig.BioLogSettings;
    for (int i = 0; i < settings.Size(); ++i)
        if (settings[i].DwellerID == record.BioLogID)
            return i;
    return -1;
}

// The event id decides what data points to, and for many events data is also where the answer is
// written. Cases that dereference it test for null first; a story event passes it on unchecked
// because ProcessEmotionalEvent rejects null itself.
void OstrakEmotionalComponent::HandleEvent(OstrakComponentHost*, uint32_t eventId, void* data, void*)
{
    switch (eventId)
    {
    case OSTRAK_EVENT_ONFIRSTINIT:
        InitHistorySchedule();
        break;
    // The order matters. Entries are weighed first with rise logging off, then a history step may
    // add an entry of its own, and only then does UpdateMorale compare the final level with the
    // recorded one. A morning with several entries therefore logs at most the level it ends on,
    // not each level passed on the way.
    case OSTRAK_EVENT_DAYBEGIN:
        ProcessDiaryEvents(false);
        UpdateHistory();
        UpdateMorale(true, 0.0f);
        FadeAngryPoints();
        break;
    // A rise caused by scavenge entries is not logged here. PastMoraleLevel stays as it was, so a
    // later UpdateMorale call with logging on still notices the rise if it lasts.
    case OSTRAK_EVENT_BACKFROMSCAVENGE:
        ProcessDiaryEvents(true);
        UpdateMorale(false, 0.0f);
        break;
    case OSTRAK_EVENT_UPDATEMORALE:
        UpdateMorale(true, 0.0f);
        break;
    case OSTRAK_EVENT_ONSTORYEVENT:
        ProcessEmotionalEvent(static_cast<OstrakDiaryEntry*>(data));
        break;
    case OSTRAK_EVENT_GETSTORYEVENTSPEECHES:
        if (data)
        {
            auto& info = *static_cast<OstrakStoryEventSpeechesInfo*>(data);
            CollectStoryEventSpeeches(info);
            TrimStoryEventSpeeches(info);
        }
        break;
    case OSTRAK_EVENT_GETPSYCHEINFO:
        if (data)
        {
            auto& info = *static_cast<OstrakPsycheInfo*>(data);
            info.PsycheTag = GetEmotionalConfig()->PsycheTag;
            info.PsycheTagModifier = CurrentPsycheModifier();
        }
        break;
    case OSTRAK_EVENT_DEBUGPRINTPSYCHE:
    {
        OstrakPersonalInfo record;
        GetPersonalInfo(record, false);
        const OstrakEmotionalComponentConfig* config = GetEmotionalConfig();
        GameConsole::PrintWarning(0, "Character Psyche: CharacterName: %s Psyche Type: [%s/%s] Trauma: [%.2f/%.2f]",
                                  record.Name.GetTextSafe(), config->PsycheTag.GetTextSafe(),
                                  config->PsycheTagModifier.GetTextSafe(), double(TraumaValue),
                                  double(config->TraumaTreshold));
        break;
    }
    case OSTRAK_EVENT_GETEVENTSMEMORY:
        // Hands out the live array, not a copy. The receiver may reorder it, so code here must not
        // take the last element for the newest record, and a later Add may move the elements.
        if (data)
            static_cast<OstrakEventsMemoryInfo*>(data)->Memory = &EventsMemory;
        break;
    case OSTRAK_EVENT_GETUSEDBIOLOGTEXTS:
        if (data)
            CollectUsedBioLogTexts(*static_cast<DynArray<NameString>*>(data));
        break;
    case OSTRAK_EVENT_UPDATEBIOLOGINDICATOR:
        if (data)
        {
            auto& indicator = *static_cast<OstrakBioLogIndicator*>(data);
            // One event serves both directions: with Set it stores the caller's value, without it
            // the caller gets the current one.
            if (indicator.Set)
                NewInfoInBio = indicator.Value;
            else
                indicator.Value = NewInfoInBio;
        }
        break;
    case OSTRAK_GET_TRAUMAINFO:
        if (data)
        {
            auto& info = *static_cast<OstrakTraumaInfo*>(data);
            info.Traumatised = Traumatised;
            info.TraumaValue = TraumaValue;
        }
        break;
    case OSTRAK_GET_DWELLERHISTORYINFO:
        if (data)
        {
            auto& info = *static_cast<OstrakDwellerHistoryInfo*>(data);
            info.RemainingDaysToUpdateHistory = RemainingDaysToUpdateHistory;
            info.UpdateHistoryDaysInterval = UpdateHistoryDaysInterval;
        }
        break;
    case OSTRAK_UPDATE_DWELLERHISTORYINFO:
        // A countdown is accepted only while the present one is not negative. The value -1 stands
        // for no schedule, either before one was set up or after the last tier, and must not be
        // revived from outside.
        if (data && RemainingDaysToUpdateHistory >= 0)
            RemainingDaysToUpdateHistory = *static_cast<int32_t*>(data);
        break;
    case OSTRAK_EVENT_ONWARENDED:
        gOstrakDiary.LogWarEnded(GetDweller(), 0);
        break;
    case OSTRAK_EVENT_ADD_ANGRY_POINTS:
        if (data)
            AddAngryPoints(*static_cast<uint32_t*>(data));
        break;
    case OSTRAK_EVENT_GET_ANGRY_LEAVEPROBABILITY:
        if (data)
            *static_cast<float*>(data) =
                gOstrakEmotionalInfluenceConfig.GetLeaveProbability(GetEmotionalConfig()->PsycheTag, AngryPoints);
        break;
    default:
        break;
    }
}

// ---- History

void OstrakEmotionalComponent::InitHistorySchedule()
{
    // Two -1 values mean that no schedule exists yet. In any other state this is just a reload of
    // the countdown, which is how UpdateHistory uses it after a step.
    if (RemainingDaysToUpdateHistory != -1 || UpdateHistoryDaysInterval != -1)
    {
        RemainingDaysToUpdateHistory = UpdateHistoryDaysInterval;
        return;
    }
    const int index = FindBioLogSettingsIndex();
    // Without a settings entry both values stay at -1, and UpdateHistory then returns at its
    // interval check.
    if (index < 0)
        return;
    const int tiers = gOstrakEmotionalInfluenceConfig.BioLogSettings[index].DwellerHistory.Size();
    const uint32_t duration = gOstrakGlobalState.GameSetup.GetWarDuration();
    // The war is split evenly over the tiers with integer division: 30 days and 3 tiers give an
    // interval of 10. Treating fewer than one tier as one avoids a division by zero.
    const uint32_t interval = duration / static_cast<uint32_t>(tiers > 1 ? tiers : 1);
    // The first countdown is drawn from 1 to the interval, so 1 to 10 for an interval of 10. A war
    // shorter than its number of tiers gives interval 0; the inner minimum of 1 keeps the modulo
    // valid and the countdown becomes 1.
    RemainingDaysToUpdateHistory = static_cast<int32_t>(1 + OstrakPsycheRandom() % (interval > 1 ? interval : 1));
    UpdateHistoryDaysInterval = static_cast<int32_t>(interval);
}

void OstrakEmotionalComponent::UpdateHistory()
{
    // Tested before the countdown is touched, so in this timeline, or without a schedule, the
    // counter stands still.
    if (std::strcmp(gOstrakGameDelegate.GetTimelineName(), "KV_Story1") == 0 || UpdateHistoryDaysInterval < 0)
        return;
    // The value before the decrement decides. A countdown of 2 lets two day begins pass and the
    // third, which finds 0, takes the step. An interval of 0 never leads to a step.
    const int32_t before = RemainingDaysToUpdateHistory--;
    if (before > 0 || UpdateHistoryDaysInterval == 0)
        return;
    const int index = FindBioLogSettingsIndex();
    const int count = gOstrakEmotionalInfluenceConfig.BioLogSettings.Size();
    // FindBioLogSettingsIndex can return -1, which would index outside the array below.
    if (!AssertionCheck(index < count && index >= 0, "index < CurrentSize && index>=0", __FILE__, __LINE__))
        return;
    const int tiers = gOstrakEmotionalInfluenceConfig.BioLogSettings[index].DwellerHistory.Size();
    // Reaching the last tier ends the schedule without a stamp: with 3 tiers, HistoryTier 0 and 1
    // are stamped and the next due day restores the two -1 values.
    if (HistoryTier == tiers - 1)
    {
        RemainingDaysToUpdateHistory = -1;
        UpdateHistoryDaysInterval = -1;
        return;
    }
    // The stamp comes back to this component at once and is remembered with
    // the current tier.
    gOstrakDiary.LogStamp(GetDweller(), OSTRAK_DIARY_DWELLERHISTORY, 0);
    // The interval is already set, so this takes the reload branch and draws no random number.
    InitHistorySchedule();
    ++HistoryTier;
}

// ---- Diary entries

void OstrakEmotionalComponent::ProcessDiaryEvents(bool scavenge)
{
    const uint32_t dayOfWar = gOstrakCurrentDateTime.DayOfWar;
    // The day is unsigned, so day 0 would wrap to a huge number in the subtraction below.
    if (!AssertionCheck(dayOfWar > 0, "dayOfWar > 0", __FILE__, __LINE__))
        return;
    OstrakTime since;
    // The window opens on the previous day at the hour the day ends, capped at 24. On day 5 with
    // DayEndHour 20 it starts on day 4 at 20:00.
    since.Hours = gOstrakMainParams.DayEndHour < 24 ? gOstrakMainParams.DayEndHour : 24;
    OstrakPersonalInfo record;
    GetPersonalInfo(record, false);
    GameConsole::PrintWarning(2, "[DIARY] Emotional component %sevents FOR %s", scavenge ? "SCAVENGE " : "",
                              record.Name.GetTextSafe());
    DynArray<OstrakDiaryEntry*> entries;
    // Quietly: every dweller walks the same entries each morning, and the
    // day log's walk has logged them already.
    gOstrakDiary.CollectEntriesSince(dayOfWar - 1, since, entries, scavenge ? 0u : uint32_t(OSTRAK_DIARY_SCAVENGE_EVENT), true,
                                     true);

    // A separate pass comes first because a cheer-up has to affect the whole batch, including
    // entries that stand before it in the list.
    const SimpleGUID own = GetDwellerGuid();
    for (int i = 0; i < entries.Size(); ++i)
    {
        if (entries[i]->GetKind() != OSTRAK_DIARY_FORCECHEERUP || !(entries[i]->DwellerGuid == own))
            continue;
        CheerUp = true;
        const DynArray<OstrakMoraleConfig>& levels = GetEmotionalConfig()->MoraleConfig;
        // Places depression just under the bound of the fourth level: 60 - 5 = 55 with the default
        // levels. The fallback of 100 covers configurations with fewer than four levels, where
        // levels[3] would be out of range.
        const float value = levels.Size() >= 4 ? levels[3].DepressedValue - 5.0f : 100.0f;
        if (OstrakItemEntity* dweller = GetItemDweller())
            dweller->SetParameterValue(Depressed(), OstrakItemEntity::KEEP_LEVEL, value);
        break;
    }
    for (int i = 0; i < entries.Size(); ++i)
    {
        // Only entries from the batch's own side are weighed: scavenge entries when the dweller
        // returns, the others at day begin.
        const bool scavengeEvent = (entries[i]->Flags & OSTRAK_DIARY_SCAVENGE_EVENT) != 0;
        if (scavengeEvent == scavenge)
            ProcessEmotionalEvent(entries[i]);
    }
    // Left set, it would keep later story events with a positive modifier from raising depression.
    CheerUp = false;
}

bool OstrakEmotionalComponent::IsEventInMemory(const OstrakDiaryEntry* entry) const
{
    for (const OstrakEmotionalMemoryData& record : EventsMemory)
        if (record.EventGUID == entry->EventGUID)
            return true;
    return false;
}

void OstrakEmotionalComponent::ProcessEmotionalEvent(OstrakDiaryEntry* entry)
{
    // The same entry can arrive at once as a story event and again in a morning batch. The GUID
    // test keeps a remembered entry from being counted twice.
    if (!entry || (entry->Flags & OSTRAK_DIARY_DISABLED) || IsEventInMemory(entry))
        return;
    OstrakPersonalInfo personal;
    GetPersonalInfo(personal, true);
    GameConsole::Print(0, 0, "Processing Emotions Event: Dweller: %s GroupID: %s EventID: %s",
                       personal.Name.GetTextSafe(), entry->GetKindName(), entry->GetSubId());
    // Taken before trauma is updated, so the entry that pushes a dweller over the threshold is
    // still weighed with the values from before. The traumatised values apply from the next entry
    // on.
    const float m = GetDepressionModifier(entry);
    // A covered entry gets no memory record and no biography text, yet its modifier still counts
    // towards trauma and depression below.
    if (!(entry->Flags & OSTRAK_DIARY_COVERED))
    {
        const bool history = entry->GetKind() == OSTRAK_DIARY_DWELLERHISTORY;
        OstrakEmotionalMemoryData record;
        record.EventGUID = entry->EventGUID;
        record.DepressionModifier = m;
        // For a history entry this is the tier at the time of the stamp, which is why
        // UpdateHistory raises HistoryTier only after logging. For others, -1 means no text
        // chosen, until ChooseBioLogText replaces it with an index.
        record.TextID = history ? HistoryTier : -1;
        record.ForceInBioLog = entry->IsForcedInBioLog();
        record.ForceInBioLogChildProtectorRelation = entry->IsForcedInBioLogForChildProtectorRelation();
        // Must run before the Add: it reads EventsMemory as the past, and both its empty test and
        // its search for the newest record would otherwise see the record being built.
        ChooseBioLogText(history, entry, record);
        EventsMemory.Add(record);
        NewestEventGUID = record.EventGUID;
    }
    // An entry without effect ends here. While memory holds exactly one record, morale is still
    // derived once from the current depression.
    if (m == 0.0f)
    {
        if (EventsMemory.Size() == 1)
            UpdateMorale(false, 0.0f);
        return;
    }
    if (gOstrakEmotionalInfluenceConfig.GetImpactLevel(m) >= 1)
    {
        TraumaValue += m;
        // The comparison is strict: with a threshold of 100, a sum of 100 does not traumatise and
        // 101 does. The flag is not cleared when a later entry lowers the sum.
        if (TraumaValue > GetEmotionalConfig()->TraumaTreshold)
            Traumatised = true;
    }
    // In a cheer-up batch a worsening entry is still remembered and still adds trauma, but leaves
    // depression alone. Improving entries pass through.
    if (CheerUp && m > 0.0f)
        return;
    const int kind = entry->GetKind();
    // A kid who loses a parent is first set to a depression of 45, whatever it was, and the
    // modifier is then added on top: a modifier of 10 ends at 55.
    if ((kind == OSTRAK_DIARY_DWELLERDIED || kind == OSTRAK_DIARY_KV1_DWELLERDIED) && IsKid() &&
        entry->IsDwellerParent())
        if (OstrakItemEntity* dweller = GetItemDweller())
            dweller->SetParameterValue(Depressed(), OstrakItemEntity::KEEP_LEVEL, 45.0f);
    UpdateMorale(false, m);
}

const DynArray<OstrakPsycheValue>* OstrakEmotionalComponent::FindDepressionModifiers(const OstrakDiaryEntry* entry,
                                                                                   bool forOthers,
                                                                                   float& defaultOut) const
{
    const OstrakEmotionalEventData* match = nullptr;
    const NameString group(entry->GetKindName());
    // Shelter attacks are told apart by how much was lost, not by sub id, so the group's data is
    // searched for the first grade that holds the loss. Other kinds are found directly by group
    // and sub id.
    if (entry->GetKind() == OSTRAK_DIARY_SHELTERATTACKED)
    {
        const auto* attack = dynamic_cast<const OstrakDiaryEntryShelterAttacked*>(entry);
        DynArray<OstrakEmotionalEventData*> data;
        gOstrakEmotionalInfluenceConfig.CollectEventDataOfGroup(group, data);
        for (const OstrakEmotionalEventData* candidate : data)
        {
            const auto* graded = dynamic_cast<const OstrakEmotionalEventShelterAttackData*>(candidate);
            if (attack && graded && graded->HoldsLoss(attack->Loss))
            {
                match = candidate;
                break;
            }
        }
    }
    else
        match = gOstrakEmotionalInfluenceConfig.FindEventData(group, NameString(entry->GetSubId()));
    // On null, defaultOut is left untouched, so the caller must not depend on it in that case.
    if (!match)
        return nullptr;
    defaultOut = match->GetDefaultDepressionModifier(!forOthers);
    // Points into the influence configuration's own data, so the caller must neither free nor keep
    // it.
    return &match->GetDepressionModifiers(!forOthers);
}

float OstrakEmotionalComponent::GetDepressionModifier(const OstrakDiaryEntry* entry) const
{
    OstrakPersonalInfo personal;
    GetPersonalInfo(personal, true);
    // Decides between two sets of values: one for the character the entry is about and one for
    // dwellers who merely witness it.
    const bool hero = entry->IsAboutCharacter(personal.Name);
    float fallback = 0.0f;
    const DynArray<OstrakPsycheValue>* values = FindDepressionModifiers(entry, !hero, fallback);
    if (!values)
        return 0.0f;
    const NameString& tag = GetEmotionalConfig()->PsycheTag;
    const NameString modifier = CurrentPsycheModifier();
    // Applies only to a kid watching something happen to its parent; a kid's own entries are not
    // scaled.
    const float multiplier = !hero && IsKid() && entry->IsDwellerParent()
                                 ? gOstrakEmotionalInfluenceConfig.ChildSpectatorProtectorHeroEmoInfluenceMultiplier
                                 : 1.0f;
    const OstrakPsycheValue* found = nullptr;
    // An exact match of tag and modifier wins. Failing that, the tag's entry without a modifier is
    // used, so a traumatised dweller with no special value reacts like an untraumatised one of the
    // same tag. The event's default comes last.
    for (const OstrakPsycheValue& value : *values)
        if (value.PsycheTag == tag && value.PsycheTagModifier == modifier)
        {
            found = &value;
            break;
        }
    if (!found)
        for (const OstrakPsycheValue& value : *values)
            if (value.PsycheTag == tag && value.PsycheTagModifier.IsEmpty())
            {
                found = &value;
                break;
            }
    // Rounds to the nearest whole number with halves going up: 1.5 * 5 = 7.5 becomes 8, and -7.5
    // becomes -7. The default is returned as it is, neither scaled nor rounded.
    return found ? std::floor(multiplier * found->DepressionModifier + 0.5f) : fallback;
}

bool OstrakEmotionalComponent::QualifiesForBioLog(const OstrakDiaryEntry* entry) const
{
    // Strong relief counts as much as strong distress because the sign is dropped. A modifier
    // exactly at the limit does not qualify.
    if (std::fabs(GetDepressionModifier(entry)) > gOstrakEmotionalInfluenceConfig.BioLogAbsDepressionValue)
        return true;
    if (entry->IsForcedInBioLog())
        return true;
    if (!entry->IsForcedInBioLogForChildProtectorRelation())
        return false;
    // The relation works both ways: a kid remembers what concerns its parent, and below, an adult
    // what concerns the child in its care.
    if (IsKid())
        return entry->IsDwellerParent();
    OstrakChildInfo child;
    if (GetMyHost())
        GetMyHost()->SendEvent(OSTRAK_EVENT_GETCHILD, &child, true);
    // The GUID stays zero when nobody on the host reported a child.
    if (child.ChildGUID.IsZero())
        return false;
    // Entries are matched by character name, so the child's GUID must first be turned into its
    // diary record.
    const OstrakPersonalInfo* record = gOstrakDiary.FindCharacterByGuid(child.ChildGUID);
    return record && entry->IsAboutCharacter(record->Name);
}

void OstrakEmotionalComponent::ChooseBioLogText(bool isHistory, OstrakDiaryEntry* entry,
                                                OstrakEmotionalMemoryData& record)
{
    OstrakGameEntity* dweller = GetDweller();
    DynArray<NameString> candidates;
    // For the dweller's own history the candidates only show whether there is any text to
    // announce. The record keeps the tier as its TextID and gets no UsedTextID.
    if (isHistory && entry->DwellerGuid == GetDwellerGuid())
    {
        if (EventsMemory.IsEmpty())
            return;
        // The newest record by its GUID: the biography view may have sorted
        // the array. A copy, as the lookups below send events.
        OstrakEmotionalMemoryData newest = EventsMemory[EventsMemory.Size() - 1];
        for (const OstrakEmotionalMemoryData& stored : EventsMemory)
            if (stored.EventGUID == NewestEventGUID)
                newest = stored;
        AppendBioLogEntryText(dweller, entry, &newest, candidates);
        if (!candidates.IsEmpty())
            NewInfoInBio = true;
        return;
    }
    if (!QualifiesForBioLog(entry))
        return;
    AppendBioLogEntryText(dweller, entry, nullptr, candidates);
    // The first entry ever remembered gets no chosen text and raises no news flag, even if it
    // qualifies.
    if (EventsMemory.IsEmpty())
        return;
    const int32_t index = PickUnusedBioLogText(dweller, candidates);
    if (index == -1)
        return;
    record.TextID = index;
    // Storing the name is what makes CollectUsedBioLogTexts report this text as taken. The index
    // alone has meaning only within this candidate list.
    record.UsedTextID = candidates[index];
    NewInfoInBio = true;
}

void OstrakEmotionalComponent::CollectUsedBioLogTexts(DynArray<NameString>& out) const
{
    // Appends without clearing, so names already gathered in the array are kept.
    for (const OstrakEmotionalMemoryData& record : EventsMemory)
        if (!record.UsedTextID.IsEmpty())
            out.Add(record.UsedTextID);
}

// ---- Morale and anger

void OstrakEmotionalComponent::UpdateMorale(bool logRise, float delta)
{
    OstrakItemEntity* dweller = GetItemDweller();
    if (!dweller)
        return;
    const float d = dweller->GetParameterValue(Depressed()) + delta;
    dweller->SetParameterValue(Depressed(), OstrakItemEntity::KEEP_LEVEL, d);
    // Solved once so that the Morale level read next follows the new depression, and again after
    // the level is set so that dependent parameters follow it.
    dweller->SolveParameterDependency(false);
    int32_t level = dweller->GetParameterLevelByNameString(Morale());
    const DynArray<OstrakMoraleConfig>& levels = GetEmotionalConfig()->MoraleConfig;
    AssertionCheck(levels.Size() == 5, "cfg->MoraleConfig.Size()==5", __FILE__, __LINE__);
    // Walks down from the highest bound and overwrites the level on each match, so the lowest
    // bound that still holds d wins. With the defaults, 35 matches 80, 60 and 40 and ends at level
    // 2, and exactly 40 is level 2 too. Above 80 nothing matches and the level read before stays.
    for (int i = levels.Size() - 1; i >= 0; --i)
        if (levels[i].DepressedValue >= d)
            level = static_cast<int32_t>(levels[i].MoraleLevel);
    dweller->SetParameterLevel(Morale(), level);
    dweller->SolveParameterDependency(false);
    const int32_t reached = dweller->GetParameterLevelByNameString(Morale());
    // Only a new maximum is logged: levels going 2, 3, 2, 3 log 2 and 3 once each.
    if (logRise && reached > PastMoraleLevel)
    {
        // Recorded before the diary call, since that call sends the new entry back to this
        // component before it returns.
        PastMoraleLevel = reached;
        gOstrakDiary.LogDwellerMorale(dweller, static_cast<uint32_t>(reached));
    }
}

void OstrakEmotionalComponent::AddAngryPoints(uint32_t points)
{
    // The running total and the list of pairs have to change together, because FadeAngryPoints
    // later subtracts exactly what a pair holds.
    AngryPoints += points;
    AngryPointsPair pair;
    pair.DaysLeft = static_cast<int32_t>(gOstrakEmotionalInfluenceConfig.FadeAngryPointAfter);
    pair.Points = static_cast<int32_t>(points);
    AngryPointList.Add(pair);
    // Tested on each addition, so every further one made at or above the limit logs another entry.
    if (AngryPoints >= gOstrakEmotionalInfluenceConfig.AngryPointLimit)
    {
        DynArray<OstrakSimpleItemListEntry> none;
        gOstrakDiary.LogDwellerAngry(GetDweller(), none, false, OSTRAK_DIARY_GRAVE_EVENT);
    }
}

void OstrakEmotionalComponent::FadeAngryPoints()
{
    for (int i = 0; i < AngryPointList.Size(); ++i)
    {
        // Counts day begins: 2 points added with FadeAngryPointAfter at 3 leave the total at the
        // third one.
        if (--AngryPointList[i].DaysLeft != 0)
            continue;
        AngryPoints -= static_cast<uint32_t>(AngryPointList[i].Points);
        AngryPointList.Remove(i);
        break;
    }
}
