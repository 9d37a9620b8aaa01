/*
 * Manages the bond between a child and its protector, keeps the child's counts for diary and
 * achievements, and sets up the play action of objects. Interactions earn adults points; at the
 * threshold the child's component adopts the adult, tells the adult's component by event and
 * records the pair in the diary. Each day begin searches the diary for the protector's departure;
 * a loss starts a mourning count, and a successor is chosen once enough days have passed.
 * DaysSinceParentDeath drives this cycle, is negative outside it, and is mirrored on the child's
 * blackboard, so whoever changes it must see that WriteBlackboard follows. Adult and child
 * components reach each other through host events.
 */
#include "Ostrak/Psyche/OstrakChildPlayComponent.h"

#include <algorithm>
#include <cstring>

#include "Core/ClassFactory.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakAchievementTracker.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"
#include "Ostrak/Psyche/OstrakTraumaEffectData.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"

namespace
{
// "Morale" levels from which a child's day counts as bad.
const int32_t SAD_MORALE = 2;
// Counted in OSTRAK_EVENT_ONENDDAYORNIGHT events in a row, not in calendar days.
const int32_t GOOD_MORALE_DAYS_FOR_ACHIEVEMENT = 3;
const int32_t CRAFTED_ITEMS_FOR_ACHIEVEMENT = 10;

// The trauma effects after which the dweller is gone from the shelter.
const char* const DEPARTURE_EFFECTS[] = {"Suicide", "LeftShelter", "LeftAndRobbedShelter", "ChildLeft",
                                         "ProtectorLeft"};

bool ContainsGuid(const DynArray<SimpleGUID>& list, const SimpleGUID& guid)
{
    for (const SimpleGUID& entry : list)
        if (entry == guid)
            return true;
    return false;
}

bool ContainsName(const DynArray<NameString>& list, const NameString& name)
{
    for (const NameString& entry : list)
        if (entry == name)
            return true;
    return false;
}

// Whether the entry tells that its dweller died or left the shelter for good.
bool IsDeparture(const OstrakDiaryEntry& entry)
{
    // Looks at the entry alone; whose departure it is must be tested by the caller through
    // DwellerGuid.
    switch (entry.GetKind())
    {
        case OSTRAK_DIARY_DWELLERDIED:
        case OSTRAK_DIARY_KV1_DWELLERDIED:
            return true;
        case OSTRAK_DIARY_TRAUMA:
        {
            // The effect's name follows from its id, also when the
            // configuration did not describe the effect.
            const auto* trauma = dynamic_cast<const OstrakDiaryEntryTraumaEffect*>(&entry);
            // The range test protects the name table. When the cast fails or the id is too large,
            // the entry's sub id serves as the name.
            const char* name = trauma && trauma->TraumaEffectId < OSTRAK_TRAUMA_COUNT
                                   ? OstrakTraumaEffectIdNames[trauma->TraumaEffectId]
                                   : entry.GetSubId();
            for (const char* effect : DEPARTURE_EFFECTS)
                if (name && std::strcmp(name, effect) == 0)
                    return true;
            return false;
        }
        // Anger alone is no departure: the dweller must also have run away.
        case OSTRAK_DIARY_DWELLERANGRY:
        {
            const auto* angry = dynamic_cast<const OstrakDiaryEntryDwellerAngry*>(&entry);
            return angry && angry->RunAway;
        }
        default:
            return false;
    }
}
}  // namespace

// ---- Registration.

RTTI_IMPLEMENT_RECORD(OstrakChildProtectorCandidateEntry, "An adult that earned points with a child")

void OstrakChildProtectorCandidateEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakChildProtectorCandidateEntry C;
    m->AddGUIDProperty("DwellerGUID", &C::DwellerGUID, 0, nullptr, "The adult");
    m->AddFloatProperty("Points", &C::Points, 0, nullptr, "Points earned with the child");
}

RTTIPropertyManager* OstrakChildComponentConfig::GetPropertyManager() const { return BuildPropertyManager(); }
// Besides building the property list, this registers the class with the class factory, so that a
// config can be created from its class name. The components of this code pass (void)0 instead, as
// CreateComponent makes them and they need their config.
RTTI_IMPLEMENT_BUILDER(OstrakChildComponentConfig, OstrakComponentConfig::BuildPropertyManager(),
                       "OstrakComponentConfig", "A child's protector rules and diary counts",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "OstrakComponentConfig",
                            &RTTIRegistration::CreateForFactory<OstrakChildComponentConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakChildComponentConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakChildComponentConfig>))

void OstrakChildComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakChildComponentConfig C;
    m->AddFloatProperty("ProtectorInteractionPointsThreshold", &C::ProtectorInteractionPointsThreshold, 0, nullptr,
                        "Points at which an adult can become the protector");
    m->AddNameStringProperty("InitialProtectorTemplateName", &C::InitialProtectorTemplateName, 0, nullptr,
                             "Full template name of the dweller protecting the child from the start");
    m->AddIntProperty("NightsAloneToRaiseDiaryEvent", &C::NightsAloneToRaiseDiaryEvent, 0, nullptr,
                      "Scene plays without an adult before the diary notes it");
    m->AddIntProperty("CraftingPerDaysToHardWork", &C::CraftingPerDaysToHardWork, 0, nullptr,
                      "Items crafted in one count period before the diary notes the hard work");
    m->AddIntProperty("DaysWithoutChildPlayToDiaryEvent", &C::DaysWithoutChildPlayToDiaryEvent, 0, nullptr,
                      "Days without play before the diary notes the loneliness");
}

// The component takes its thresholds from this config whenever an event comes in, so the config
// has to stay alive as long as the component does.
OstrakComponent* OstrakChildComponentConfig::CreateComponent() { return new OstrakChildComponent(this); }

RTTIPropertyManager* OstrakChildComponent::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakChildComponent, OstrakComponent::BuildPropertyManager(), "OstrakComponent",
                       "A child's protector and counts", (void)0)

void OstrakChildComponent::RegisterProperties(RTTIPropertyManager* m)
{
    // The component's lasting state. A field left out of this list would not come back with
    // deserialisation, and its count would begin anew.
    typedef OstrakChildComponent C;
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakChildProtectorCandidateEntry>>(
        "Candidates", &C::Candidates, 0x100000, nullptr, "Every adult that earned points");
    m->AddGUIDProperty("CurrentProtector", &C::CurrentProtector, 0, nullptr, "The protector's GUID");
    m->AddIntProperty("DaysSinceParentDeath", &C::DaysSinceParentDeath, 0, nullptr,
                      "Days since the protector was lost (-1: not mourning)");
    m->AddBoolProperty("InitialParentFound", &C::InitialParentFound, 0, nullptr,
                       "The initial protector lookup has run");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyGUID>>("ProtectorsHistory", &C::ProtectorsHistory, 0,
                                                                 nullptr, "Every protector, oldest first");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("ItemsCanCraft", &C::ItemsCanCraft, 0,
                                                                       nullptr, "Items the child was taught");
    m->AddBoolProperty("InMourning", &C::InMourning, 0, nullptr, "The first part of mourning");
    m->AddIntProperty("NightsAloneInShelter", &C::NightsAloneInShelter, 0, nullptr,
                      "Consecutive scene plays without a living adult");
    m->AddIntProperty("DaysWithoutPlay", &C::DaysWithoutPlay, 0, nullptr, "Consecutive scene plays without play");
    m->AddIntProperty("CraftingsCount", &C::CraftingsCount, 0, nullptr, "Items crafted in the count period");
    m->AddBoolProperty("PlayedPreviousDay", &C::PlayedPreviousDay, 0, nullptr,
                       "The child played since the last scene play");
    m->AddIntProperty("TotalCraftedItems", &C::TotalCraftedItems, 0, nullptr, "Items crafted in the whole game");
    m->AddBoolProperty("GoodMorale", &C::GoodMorale, 0, nullptr,
                       "Morale stayed Neutral or better since the last end of day or night");
    m->AddIntProperty("GoodMoraleDays", &C::GoodMoraleDays, 0, nullptr,
                      "Consecutive day and night ends with good morale");
}

RTTIPropertyManager* OstrakChildProtectorComponentConfig::GetPropertyManager() const
{
    return BuildPropertyManager();
}
RTTI_IMPLEMENT_BUILDER(OstrakChildProtectorComponentConfig, OstrakComponentConfig::BuildPropertyManager(),
                       "OstrakComponentConfig", "An adult who can protect a child",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "OstrakComponentConfig",
                            &RTTIRegistration::CreateForFactory<OstrakChildProtectorComponentConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakChildProtectorComponentConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakChildProtectorComponentConfig>))

void OstrakChildProtectorComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddFloatProperty("ChildInteractionPointsMultiplier",
                        &OstrakChildProtectorComponentConfig::ChildInteractionPointsMultiplier, 0, nullptr,
                        "Factor of every point earned with a child");
}

// Same pattern as for the child: the point factor is read from the config at each query.
OstrakComponent* OstrakChildProtectorComponentConfig::CreateComponent()
{
    return new OstrakChildProtectorComponent(this);
}

RTTIPropertyManager* OstrakChildProtectorComponent::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakChildProtectorComponent, OstrakComponent::BuildPropertyManager(), "OstrakComponent",
                       "The child an adult protects", (void)0)

void OstrakChildProtectorComponent::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddGUIDProperty("CurrentChildGUID", &OstrakChildProtectorComponent::CurrentChildGUID, 0, nullptr,
                       "The child this adult protects");
}

RTTIPropertyManager* OstrakChildPlayComponentConfig::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakChildPlayComponentConfig, OstrakComponentConfig::BuildPropertyManager(),
                       "OstrakComponentConfig", "A play object's child play action",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "OstrakComponentConfig",
                            &RTTIRegistration::CreateForFactory<OstrakChildPlayComponentConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakChildPlayComponentConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakChildPlayComponentConfig>))

void OstrakChildPlayComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakChildPlayComponentConfig C;
    m->AddNameStringProperty("ChildAnimationTag", &C::ChildAnimationTag, 0, nullptr, "The child's animation tag");
    m->AddNameStringProperty("ItemAnimationName", &C::ItemAnimationName, 0, nullptr,
                             "The object's animation while played with");
    m->AddNameStringProperty("IdleItemAnimationName", &C::IdleItemAnimationName, 0, nullptr,
                             "The object's animation at rest");
    m->AddFloatProperty("Duration", &C::Duration, 0, nullptr, "Seconds of one play");
    m->AddBoolProperty("VisibleIcon", &C::VisibleIcon, 0, nullptr, "The action shows in the context menu");
    m->AddBoolProperty("OnlyOncePerDay", &C::OnlyOncePerDay, 0, nullptr, "At most one play a day");
    m->AddBoolProperty("EnableAfterNightWithChild", &C::EnableAfterNightWithChild, 0, nullptr,
                       "Offered only after a night the child spent in the shelter");
}

OstrakComponent* OstrakChildPlayComponentConfig::CreateComponent() { return new OstrakChildPlayComponent(this); }

RTTIPropertyManager* OstrakChildPlayComponent::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakChildPlayComponent, OstrakComponent::BuildPropertyManager(), "OstrakComponent",
                       "A play object for children", (void)0)

void OstrakChildPlayComponent::RegisterProperties(RTTIPropertyManager*) {}

// ---- The child.

OstrakChildComponent::OstrakChildComponent(OstrakChildComponentConfig* config)
    : OstrakComponent(config), ChildConfig(config)
{
    // HandleEvent has a case for each event listed here; a change to one of the two lists needs
    // the same change in the other.
    EventList.Add(OSTRAK_EVENT_GETCHILDPROTECTOR);
    EventList.Add(OSTRAK_EVENT_ADDCHILDINTERACTIONPOINTS);
    EventList.Add(OSTRAK_EVENT_ONSTARTAI);
    EventList.Add(OSTRAK_EVENT_JOINSHELTER);
    EventList.Add(OSTRAK_EVENT_DAYBEGIN);
    EventList.Add(OSTRAK_EVENT_ONAFTERALLINIT);
    EventList.Add(OSTRAK_EVENT_GETCHILDINTERACTIONPOINTS);
    EventList.Add(OSTRAK_EVENT_WASEVERPROTECTOR);
    EventList.Add(OSTRAK_EVENT_ISTAUGHTTOCRAFTCRAFTING);
    EventList.Add(OSTRAK_EVENT_TEACHCRAFTING);
    EventList.Add(OSTRAK_EVENT_FIRSTDAYSPAWN);
    EventList.Add(OSTRAK_EVENT_NEWSCENEPLAY);
    EventList.Add(OSTRAK_EVENT_NOTIFYINTERACTION);
    EventList.Add(OSTRAK_EVENT_CRAFTINGCOMPLETE);
    EventList.Add(OSTRAK_EVENT_ONENDDAYORNIGHT);
    EventList.Add(OSTRAK_EVENT_UPDATE);
}

void OstrakChildComponent::OnAddToHost(OstrakComponentHost* host)
{
    // The base call comes first because WriteBlackboard finds the child through the host.
    OstrakComponent::OnAddToHost(host);
    WriteBlackboard();
}

void OstrakChildComponent::OnAfterDeserialize(uint32_t serializationFlags)
{
    // Loading may have replaced DaysSinceParentDeath after the value was last mirrored, so it is
    // written again. The assertion keeps this off the loading thread, as the write reaches into
    // the child entity.
    OstrakComponent::OnAfterDeserialize(serializationFlags);
    AssertionCheck((serializationFlags & SERIALIZATIONFLAG_LOADINGTHREAD) == 0,
                   "(serializationFlags&SERIALIZATIONFLAG_LOADINGTHREAD)==0", __FILE__, __LINE__);
    WriteBlackboard();
}

OstrakGameEntity* OstrakChildComponent::GetChild() const
{
    // Null without a host, or when the owner is not a game entity. Code that uses the child
    // directly has to test for it.
    return GetMyHost() ? dynamic_cast<OstrakGameEntity*>(GetMyHost()->GetOwnerEntity()) : nullptr;
}

SimpleGUID OstrakChildComponent::GetChildGuid() const
{
    const OstrakGameEntity* child = GetChild();
    return child ? child->GetGUID() : SimpleGUID();
}

int32_t OstrakChildComponent::GetMoraleLevel() const
{
    // Higher levels are worse. An owner without parameters gives 0, which lies below SAD_MORALE
    // and so counts as good morale.
    const auto* child = dynamic_cast<const OstrakItemEntity*>(GetChild());
    return child ? child->GetParameterLevel("Morale") : 0;
}

void OstrakChildComponent::WriteBlackboard()
{
    // Does nothing without a child. This is why it may run during loading before the component has
    // a host; OnAddToHost then makes up for it.
    if (OstrakGameEntity* child = GetChild())
        child->GetBlackboard().SetInt(NameString("DaysSinceParentDeath"), DaysSinceParentDeath);
}

void OstrakChildComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result)
{
    // The type behind data depends on the event. Queries are answered by writing into the sender's
    // structure, so a field not written keeps what the sender put there.
    switch (eventId)
    {
        case OSTRAK_EVENT_UPDATE:
            OnUpdate();
            break;
        case OSTRAK_EVENT_ONENDDAYORNIGHT:
            OnEndDayOrNight();
            break;
        case OSTRAK_EVENT_DAYBEGIN:
            OnDayBegin();
            break;
        case OSTRAK_EVENT_NEWSCENEPLAY:
            OnNewScenePlay();
            break;
        case OSTRAK_EVENT_JOINSHELTER:
        case OSTRAK_EVENT_ONSTARTAI:
            WriteBlackboard();
            break;
        // Accepted without any action; the case also keeps the event from reaching the base class.
        case OSTRAK_EVENT_ONAFTERALLINIT:
            break;
        case OSTRAK_EVENT_GETCHILDPROTECTOR:
            if (data)
                AnswerProtectorQuery(*static_cast<OstrakChildProtectorInfo*>(data));
            break;
        case OSTRAK_EVENT_ADDCHILDINTERACTIONPOINTS:
            if (data)
            {
                const auto& interaction = *static_cast<const OstrakChildInteraction*>(data);
                AddInteractionPoints(interaction.Adult, interaction.InteractionName);
            }
            break;
        case OSTRAK_EVENT_GETCHILDINTERACTIONPOINTS:
        {
            // An adult who is not a candidate leaves Points as the sender set it.
            auto* query = static_cast<OstrakChildInteractionPoints*>(data);
            if (!query || !query->Dweller)
                break;
            for (const OstrakChildProtectorCandidateEntry& candidate : Candidates)
                if (candidate.DwellerGUID == query->Dweller->GetGUID())
                {
                    query->Points = candidate.Points;
                    break;
                }
            break;
        }
        // The present protector counts too, because BecomeProtected enters the adult in the
        // history at once.
        case OSTRAK_EVENT_WASEVERPROTECTOR:
            if (auto* query = static_cast<OstrakWasEverProtectorInfo*>(data))
                query->Answer = ContainsGuid(ProtectorsHistory, query->CharacterGUID);
            break;
        case OSTRAK_EVENT_TEACHCRAFTING:
            if (data)
                TeachCrafting(*static_cast<const NameString*>(data));
            break;
        case OSTRAK_EVENT_ISTAUGHTTOCRAFTCRAFTING:
            if (auto* query = static_cast<OstrakTaughtToCraftInfo*>(data))
                query->Taught = ContainsName(ItemsCanCraft, query->ItemName);
            break;
        // A child tagged as a guest has not moved in, so no new home is noted for it.
        case OSTRAK_EVENT_FIRSTDAYSPAWN:
            if (OstrakGameEntity* child = GetChild())
                if (!child->HasTag("Guest"))
                    gOstrakDiary.LogChildNewHome(child, 0);
            break;
        // Any such notification counts as play. The mark holds until the next OnNewScenePlay has
        // used it.
        case OSTRAK_EVENT_NOTIFYINTERACTION:
            PlayedPreviousDay = true;
            break;
        case OSTRAK_EVENT_CRAFTINGCOMPLETE:
            OnCraftingComplete(static_cast<const OstrakItemElementConfig*>(data));
            break;
        // Only events without a case above are passed on to the base class.
        default:
            OstrakComponent::HandleEvent(host, eventId, data, result);
            break;
    }
}

void OstrakChildComponent::OnUpdate()
{
    // Watches the morale between two period ends: a dip breaks the run even if the child has
    // recovered by the end of the day or night.
    if (GetMoraleLevel() >= SAD_MORALE)
    {
        GoodMoraleDays = 0;
        GoodMorale = false;
    }
}

void OstrakChildComponent::OnEndDayOrNight()
{
    // With good morale throughout, three ends give 1, 2, 3 and the third unlocks. If OnUpdate saw
    // a dip but the level is fine now, the count stays at 0 and a fresh period starts. The
    // equality test fires once per run, not again at 4 or 5.
    if (GetMoraleLevel() >= SAD_MORALE)
        GoodMoraleDays = 0;
    else if (GoodMorale && ++GoodMoraleDays == GOOD_MORALE_DAYS_FOR_ACHIEVEMENT)
        gOstrakAchievementTracker.UnlockAchievement("BETTER_DAYS");
    // Starts the next period as good; OnUpdate takes the mark away when needed.
    GoodMorale = true;
}

// Common last step of all ways to gain a protector. It does not touch DaysSinceParentDeath, which
// remains the caller's task. The adult may be null: then the event to the adult is skipped, while
// history and diary still get the GUID.
void OstrakChildComponent::BecomeProtected(const SimpleGUID& guid, Entity* adult)
{
    CurrentProtector = guid;
    GameConsole::Print(0, 0, "CHILD: GAINED PROTECTOR");
    // The newest protector must be the last element, because OnDayBegin and AnswerProtectorQuery
    // read Last() as the one most recently lost.
    ProtectorsHistory.Add(guid);
    const SimpleGUID childGuid = GetChildGuid();
    if (auto* protector = dynamic_cast<OstrakGameEntity*>(adult))
    {
        OstrakChildInfo record;
        record.ChildGUID = childGuid;
        // The adult's component stores the child's GUID from this record, which makes the bond
        // known on both sides.
        protector->GetHost().SendEvent(OSTRAK_EVENT_SETCHILD, &record, true);
    }
    gOstrakDiary.SetProtector(childGuid, guid);
}

void OstrakChildComponent::AddInteractionPoints(Entity* adult, const NameString& interactionName)
{
    if (!adult || !ChildConfig)
        return;
    // Candidates are kept by GUID and not by pointer, so their points outlast the entity.
    const SimpleGUID adultGuid = adult->GetGUID();
    int index = -1;
    for (int i = 0; i < Candidates.Size(); ++i)
        if (Candidates[i].DwellerGUID == adultGuid)
        {
            index = i;
            break;
        }
    // An adult enters the list at the first interaction, before it is known whether that
    // interaction earns anything.
    if (index < 0)
    {
        OstrakChildProtectorCandidateEntry candidate;
        candidate.DwellerGUID = adultGuid;
        Candidates.Add(candidate);
        index = Candidates.Size() - 1;
    }

    const OstrakChildInteractionData* interaction = nullptr;
    for (const OstrakChildInteractionData& record : gOstrakEmotionalInfluenceConfig.Interactions)
        if (record.InteractionName == interactionName)
        {
            interaction = &record;
            break;
        }
    // An interaction that is not configured earns no points and cannot lead to a bond.
    if (!interaction)
        return;
    // Copied out now, so the configuration record is not needed any more once the event below has
    // run foreign code.
    const float interactionPoints = interaction->InteractionPoints;

    // An adult who does not answer keeps the structure's default factor. With a factor of 2 and an
    // interaction worth 5, a candidate at 10 points rises to 20.
    OstrakChildProtectorData multiplier;
    if (auto* game = dynamic_cast<OstrakGameEntity*>(adult))
        game->GetHost().SendEvent(OSTRAK_EVENT_GETCHILDPROTECTORDATA, &multiplier, true);
    // The candidate list is re-read: the adult's answer ran outside this component.
    if (index >= Candidates.Size())
        return;
    const float points = Candidates[index].Points + multiplier.Multiplier * interactionPoints;
    Candidates[index].Points = points;
    GameConsole::Print(0, 0, "CHILD: NEW POINTS: %f", static_cast<double>(points));

    // Points go on growing while the child has a protector. They do not replace that protector,
    // but they count when a successor is chosen.
    if (!CurrentProtector.IsZero())
        return;
    // Reaching the threshold exactly is enough. During mourning (count 0 or more) no bond is made
    // here; the points wait for ChooseNewProtector.
    if (points >= ChildConfig->ProtectorInteractionPointsThreshold && DaysSinceParentDeath < 0)
    {
        DaysSinceParentDeath = -1;
        WriteBlackboard();
        BecomeProtected(adultGuid, adult);
        gOstrakAchievementTracker.UnlockAchievement("BOND_FOR_LIFE");
    }
}

void OstrakChildComponent::FindInitialProtector()
{
    if (InitialParentFound)
        return;
    // Set before the checks below, so the search runs once whatever its outcome. The flag is a
    // registered property, which keeps a loaded game from searching again.
    InitialParentFound = true;
    if (!ChildConfig || ChildConfig->InitialProtectorTemplateName.IsEmpty() || !gOstrakScene)
        return;
    const char* wanted = ChildConfig->InitialProtectorTemplateName.GetTextSafe();
    for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
    {
        OstrakGameEntity* dweller = gOstrakScene->GetDweller(i);
        // Exact match of the full template name, case included; the first such dweller wins. This
        // bond needs no points and unlocks no achievement.
        if (dweller && std::strcmp(dweller->GetTemplateFullName(false), wanted) == 0)
        {
            BecomeProtected(dweller->GetGUID(), dweller);
            return;
        }
    }
}

// Takes the living candidate with the most points at or above the threshold. False means nobody
// qualifies; OnDayBegin then keeps the count running and tries again the next day.
bool OstrakChildComponent::ChooseNewProtector()
{
    if (!ChildConfig)
        return false;
    // Candidates keep their points after they died or left; only those still
    // among the living can take the child over.
    int best = -1;
    for (int i = 0; i < Candidates.Size(); ++i)
    {
        // Equal points do not displace the earlier candidate: with a threshold of 10 and points
        // 12, 15, 15 the second one is chosen.
        if (Candidates[i].Points < ChildConfig->ProtectorInteractionPointsThreshold ||
            (best >= 0 && Candidates[i].Points <= Candidates[best].Points))
            continue;
        const Entity* adult = gEntityManager.FindEntityByGUID(Candidates[i].DwellerGUID);
        const auto* game = dynamic_cast<const OstrakGameEntity*>(adult);
        // Tested before best is set, so a dead leader does not block the others: with 15 points
        // dead and 12 alive, the 12 wins. An adult without an entity is passed over as well.
        if (!adult || (game && game->HasTag("Dead")))
            continue;
        best = i;
    }
    if (best < 0)
        return false;
    const SimpleGUID guid = Candidates[best].DwellerGUID;
    BecomeProtected(guid, gEntityManager.FindEntityByGUID(guid));
    gOstrakAchievementTracker.UnlockAchievement("BOND_FOR_LIFE");
    return true;
}

// The caller must make sure that CurrentProtector is set, since a zero GUID could match entries
// that belong to no dweller.
void OstrakChildComponent::CheckProtectorLost()
{
    // The day is unsigned, so subtracting 2 on day 1 would wrap round to a huge number. Day 5
    // gives 3; days 1 and 2 give 0.
    const uint32_t dayOfWar = gOstrakCurrentDateTime.DayOfWar;
    BR_ASSERT(dayOfWar > 0);
    // Two days back; on the first days everything from the start counts.
    const uint32_t since = dayOfWar > 2 ? dayOfWar - 2 : 0;
    // The hour is capped at 24, whatever the configured end of the day is.
    const OstrakTime time{std::min<uint32_t>(gOstrakMainParams.DayEndHour, 24), 0};
    DynArray<OstrakDiaryEntry*> entries;
    gOstrakDiary.CollectEntriesOfDay(since, time, entries);
    bool lost = false;
    for (const OstrakDiaryEntry* entry : entries)
        if (entry && entry->DwellerGuid == CurrentProtector && IsDeparture(*entry))
        {
            lost = true;
            break;
        }
    if (!lost)
        return;
    // The lost protector's GUID survives as the last element of ProtectorsHistory, from which the
    // mourned name is taken later. The count starts at 0, and the next day begin makes it 1.
    CurrentProtector = SimpleGUID();
    DaysSinceParentDeath = 0;
    WriteBlackboard();
    GameConsole::Print(0, 0, "CHILD: LOST PROTECTOR");
    InMourning = true;
}

void OstrakChildComponent::OnDayBegin()
{
    // Comes first, so a protector found now is already covered by the loss check further down.
    FindInitialProtector();
    if (DaysSinceParentDeath >= 0)
    {
        // With DaysToNewProtector at 3, a loss noticed on one morning leaves 0; the next three
        // mornings give 1, 2 and 3, and on the third the search for a successor begins.
        ++DaysSinceParentDeath;
        if (CurrentProtector.IsZero() && DaysSinceParentDeath >= gOstrakEmotionalInfluenceConfig.DaysToNewProtector)
        {
            // The end of mourning is logged once. If no successor is found, later mornings still
            // search, but InMourning is already off.
            if (InMourning)
            {
                InMourning = false;
                OstrakPersonalInfo childRecord;
                if (GetMyHost())
                    GetMyHost()->SendEvent(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE, &childRecord, true);
                // Stays empty when the history has no protector or the diary has no record of the
                // last one; the entry is logged all the same.
                NameString mournedName;
                if (ProtectorsHistory.Size() > 0)
                    if (const OstrakPersonalInfo* protector = gOstrakDiary.FindCharacterByGuid(ProtectorsHistory.Last()))
                        mournedName = protector->Name;
                gOstrakDiary.LogEndOfMourning(mournedName, childRecord.Name, 0);
            }
            // Only success ends the count. Otherwise it grows on, stays above the limit, and the
            // search repeats each morning.
            if (ChooseNewProtector())
                DaysSinceParentDeath = -1;
        }
    }
    // Runs after the count was raised, so a loss found today keeps its 0 until tomorrow. A
    // successor chosen a moment ago is checked here as well.
    if (DaysSinceParentDeath < 0 && !CurrentProtector.IsZero())
        CheckProtectorLost();
    // Mirrors whatever the steps above left in the count, be it raised or set back to -1.
    WriteBlackboard();
}

void OstrakChildComponent::OnNewScenePlay()
{
    if (!ChildConfig)
        return;
    // Without a scene the other branch is taken and the count of lonely nights is cleared.
    if (gOstrakScene && gOstrakScene->GetLivingAdultDwellerCount() == 0)
    {
        // With a limit of 2, the second lonely play in a row logs the entry and resets the count,
        // so two more are needed for the next. A limit of 0 is not reached, because the count is
        // raised before it is compared.
        if (++NightsAloneInShelter == ChildConfig->NightsAloneToRaiseDiaryEvent)
        {
            gOstrakDiary.LogChildLeftAlone(GetChild(), 0);
            NightsAloneInShelter = 0;
        }
    }
    else
        NightsAloneInShelter = 0;

    // Before day 2 the child is not counted as neglected, whether it played or not.
    if (PlayedPreviousDay || gOstrakGlobalState.CurrentDay < 2)
        DaysWithoutPlay = 0;
    else if (++DaysWithoutPlay == ChildConfig->DaysWithoutChildPlayToDiaryEvent)
    {
        gOstrakDiary.LogChildLonely(GetChild(), 0);
        DaysWithoutPlay = 0;
    }
    // Cleared after the test above has used it; the flag and CraftingsCount now gather for the
    // next period.
    PlayedPreviousDay = false;
    CraftingsCount = 0;
}

void OstrakChildComponent::AnswerProtectorQuery(OstrakChildProtectorInfo& info) const
{
    // Null when there is no protector, and also when the protector's GUID finds no entity.
    info.Protector = CurrentProtector.IsZero() ? nullptr : gEntityManager.FindEntityByGUID(CurrentProtector);
    // Between two protectors the last one describes the answer, so texts can still name the person
    // who was lost. With no protector so far, the remaining fields stay as the sender set them.
    SimpleGUID guid = CurrentProtector;
    if (guid.IsZero())
    {
        if (ProtectorsHistory.Size() == 0)
            return;
        guid = ProtectorsHistory.Last();
    }
    const OstrakPersonalInfo* record = gOstrakDiary.FindCharacterByGuid(guid);
    // A character unknown to the diary also leaves name, gender and GUID unchanged.
    if (!record)
        return;
    info.Female = record->IsMale ? 0 : 1;
    DynArray<char16_t> name;
    record->GetDisplayName(name);
    // Emptied first because the units are appended; a reused structure would otherwise keep its
    // old name in front.
    info.DisplayName.Clear();
    for (char16_t unit : name)
        info.DisplayName.Add(static_cast<uint16_t>(unit));
    info.LocalizedProtectorName = record->LocalizedProtectorName;
    // This is the present protector, so the GUID is zero when the name and gender above describe a
    // lost one. That lets the sender tell the two cases apart.
    info.ProtectorGUID = CurrentProtector;
}

void OstrakChildComponent::TeachCrafting(const NameString& itemName)
{
    // A skill already known ends here, which keeps the list free of repeats and skips the check
    // for the achievement.
    if (ContainsName(ItemsCanCraft, itemName))
        return;
    ItemsCanCraft.Add(itemName);
    // The two cooked foods are one skill.
    const char* text = itemName.GetTextSafe();
    // Teaching "CookedFood" also adds "CookedFood2", and the other way round, so later queries for
    // either name find it.
    if (std::strcmp(text, "CookedFood") == 0)
        ItemsCanCraft.Add(NameString("CookedFood2"));
    else if (std::strcmp(text, "CookedFood2") == 0)
        ItemsCanCraft.Add(NameString("CookedFood"));
    // One teachable item that is still unknown is enough to stop; items that cannot be taught to
    // children do not matter.
    for (const OstrakItemElementConfig& item : gOstrakItemConfig.Entries)
        if (item.ChildCanBeTaught && !ContainsName(ItemsCanCraft, item.Name))
            return;
    gOstrakAchievementTracker.UnlockAchievement("THE_SCHOOL_OF_LIFE");
}

void OstrakChildComponent::OnCraftingComplete(const OstrakItemElementConfig* item)
{
    if (!ChildConfig)
        return;
    // With a limit of 3, the third item in a period logs the hard work and starts again at 0, so a
    // sixth would log it once more. OnNewScenePlay clears the rest. Snow counts here too.
    if (++CraftingsCount == ChildConfig->CraftingPerDaysToHardWork)
    {
        CraftingsCount = 0;
        gOstrakDiary.LogChildWorkHard(GetChild(), 0);
    }
    ++TotalCraftedItems;
    // A null item is treated like snow, so the early return below also keeps the recipe loop from
    // reading through null.
    const bool snow = !item || std::strcmp(item->Name.GetTextSafe(), "Snow") == 0;
    if (TotalCraftedItems == CRAFTED_ITEMS_FOR_ACHIEVEMENT && !snow)
        gOstrakAchievementTracker.UnlockAchievement("EVERYBODY_GOT_TO_LEARN");
    if (snow)
        return;
    // A single recipe meant for children is enough, so the search ends at the first.
    for (const OstrakItemElementCraftingRecipe& recipe : item->CraftingRecipes)
        if (recipe.OnlyForChildren)
        {
            gOstrakAchievementTracker.UnlockAchievement("OUR_OWN_PLAYGROUND");
            break;
        }
}

// ---- The protector.

OstrakChildProtectorComponent::OstrakChildProtectorComponent(OstrakChildProtectorComponentConfig* config)
    : OstrakComponent(config), ProtectorConfig(config)
{
    // Counterpart of the events the child's component sends: the factor is asked for in
    // AddInteractionPoints, and the child is set in BecomeProtected.
    EventList.Add(OSTRAK_EVENT_GETCHILDPROTECTORDATA);
    EventList.Add(OSTRAK_EVENT_SETCHILD);
    EventList.Add(OSTRAK_EVENT_GETCHILD);
}

void OstrakChildProtectorComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data,
                                                void* result)
{
    switch (eventId)
    {
        case OSTRAK_EVENT_GETCHILDPROTECTORDATA:
            // Without a config the sender's default factor stays in place.
            if (data && ProtectorConfig)
                static_cast<OstrakChildProtectorData*>(data)->Multiplier =
                    ProtectorConfig->ChildInteractionPointsMultiplier;
            break;
        case OSTRAK_EVENT_GETCHILD:
            if (data)
                static_cast<OstrakChildInfo*>(data)->ChildGUID = CurrentChildGUID;
            break;
        case OSTRAK_EVENT_SETCHILD:
            // There is room for one child: a later OSTRAK_EVENT_SETCHILD replaces the GUID stored
            // before.
            if (data)
                CurrentChildGUID = static_cast<const OstrakChildInfo*>(data)->ChildGUID;
            break;
        default:
            OstrakComponent::HandleEvent(host, eventId, data, result);
            break;
    }
}

// ---- The play object.

OstrakChildPlayComponent::OstrakChildPlayComponent(OstrakChildPlayComponentConfig* config)
    : OstrakComponent(config), PlayConfig(config)
{
}

void OstrakChildPlayComponent::OnAddToHost(OstrakComponentHost* host)
{
    // The base call precedes the lookup of the owner, which goes through the host.
    OstrakComponent::OnAddToHost(host);
    auto* owner = GetMyHost() ? dynamic_cast<OstrakItemEntity*>(GetMyHost()->GetOwnerEntity()) : nullptr;
    // Only an item entity with an action tagged "ChildPlay" can be set up; otherwise the method
    // ends and the settings have no effect.
    QVOstrakItemAction* action = owner ? owner->GetActionWithTag("ChildPlay") : nullptr;
    if (!action || !PlayConfig)
        return;
    // Lua receives the arguments in the order they are pushed: child's tag, object's animation,
    // duration, idle animation. The 4 in the call must match the number of pushes, or the script
    // gets wrong values.
    gLua.PushString(PlayConfig->ChildAnimationTag.GetTextSafe());
    gLua.PushString(PlayConfig->ItemAnimationName.GetTextSafe());
    gLua.PushFloat(PlayConfig->Duration);
    gLua.PushString(PlayConfig->IdleItemAnimationName.GetTextSafe());
    gLua.CallEntityMethod(action, "SetAnimations", 4, 0);
    action->SetVisibleInContextMenu(PlayConfig->VisibleIcon);
    // Each setting is pushed right before its own call, which takes exactly that one argument.
    gLua.PushBool(PlayConfig->OnlyOncePerDay);
    gLua.CallEntityMethod(action, "SetOnlyOncePerDay", 1, 0);
    gLua.PushBool(PlayConfig->EnableAfterNightWithChild);
    gLua.CallEntityMethod(action, "SetEnableAfterNightWithChild", 1, 0);
}
