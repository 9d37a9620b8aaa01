/*
 * Turns a character's use of coffee, smokables and booze into tags, parameter levels, diary
 * entries and an achievement. Consumption events carry a record that is passed on by its kind to
 * one of three handlers; they draw on the global inventory and read the character's needs from the
 * config. The coffee and cigarette handlers also judge whether the day's need was met, while the
 * booze handler counts drinks towards a lasting tag. The begin of a day removes the tags granted
 * for the day before and turns drunkenness into a hangover. The achievement check asks the
 * dwellers for their needs by event and compares them with lists in the player's profile.
 */
#include "Ostrak/Components/OstrakStimulantComponent.h"

#include <climits>

#include "Core/ClassFactory.h"
#include "Core/Memory.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RandomSeed.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakAchievementProfileData.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/QVOstrakGamerProfile.h"
#include "Ostrak/Psyche/OstrakStimulantsConfig.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Visits/OstrakDiary.h"

RTTIPropertyManager* OstrakStimulantComponentConfig::GetPropertyManager() const { return BuildPropertyManager(); }
// The last argument registers the config with the class factory, so that it can be created by its
// class name. The component below passes an empty step instead, as it is made by the config's
// CreateComponent.
RTTI_IMPLEMENT_BUILDER(OstrakStimulantComponentConfig, OstrakComponentConfig::BuildPropertyManager(),
                       "OstrakComponentConfig", "A character's need of coffee, cigarettes and booze",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "OstrakComponentConfig",
                            &RTTIRegistration::CreateForFactory<OstrakStimulantComponentConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakStimulantComponentConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakStimulantComponentConfig>))

void OstrakStimulantComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakStimulantComponentConfig C;
    m->AddIntProperty("Coffes per day", &C::CoffesPerDay, 0, nullptr, "Units of coffee needed a day");
    m->AddIntProperty("Cigarettes per day", &C::CigarettesPerDay, 0, nullptr, "Smokables needed a day");
    m->AddIntProperty("Booze to become drunkard", &C::BoozeToBecomeDrunkard, 0, nullptr,
                      "Drinks after which the character is a drunkard (0: from the start, negative: never)");
}

OstrakComponent* OstrakStimulantComponentConfig::CreateComponent() { return new OstrakStimulantComponent(this); }

RTTIPropertyManager* OstrakStimulantComponent::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakStimulantComponent, OstrakComponent::BuildPropertyManager(), "OstrakComponent",
                       "A character's stimulants", (void)0)

void OstrakStimulantComponent::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakStimulantComponent C;
    m->AddBoolProperty("CoffeeRequirementFullfilled", &C::CoffeeRequirementFullfilled, 0, nullptr,
                       "The last evaluated day gave the character its coffee");
    m->AddBoolProperty("CigaretteRequirementFullfilled", &C::CigaretteRequirementFullfilled, 0, nullptr,
                       "The last evaluated day gave the character its cigarettes");
    m->AddEnumProperty("NotSmokingFor", &C::NotSmokingFor, 0, nullptr, "Evaluated days without cigarettes");
    m->AddIntProperty("DrunkBooze", &C::DrunkBooze, 0, nullptr, "Drinks towards becoming a drunkard");
}

namespace
{
const int32_t KEEP_LEVEL = INT_MAX;
// ConsumeCigarettes picks an entry with a remainder of 3, so that number has to change together
// with this list.
const char* const SMOKABLES[3] = {"Joint", "Cigarette", "QualityJoint"};
}  // namespace

// The events listed here are the ones HandleEvent has cases for; keep the two in step when adding
// one.
OstrakStimulantComponent::OstrakStimulantComponent(OstrakStimulantComponentConfig* config)
    : OstrakComponent(config), StimulantConfig(config)
{
    EventList.Add(OSTRAK_EVENT_CONSUME_STIMULANT);
    EventList.Add(OSTRAK_EVENT_GET_STIMULANTS_INFO);
    EventList.Add(OSTRAK_EVENT_ONDAYBEGINTICKPARAMETERS);
    EventList.Add(OSTRAK_EVENT_ONENDDAYORNIGHT);
    EventList.Add(OSTRAK_EVENT_ONSTARTAI);
    EventList.Add(OSTRAK_EVENT_ONFIRSTINIT);
}

// Data is cast by event id without a check of its type, so senders must pass the record that
// belongs to the event. Consumption kinds without a case are ignored, and unknown events go to the
// base class.
void OstrakStimulantComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result)
{
    switch (eventId)
    {
        case OSTRAK_EVENT_ONFIRSTINIT:
            OnFirstInit();
            break;
        case OSTRAK_EVENT_ONDAYBEGINTICKPARAMETERS:
            OnDayBegin();
            break;
        case OSTRAK_EVENT_ONENDDAYORNIGHT:
            OnEndDayOrNight();
            break;
        case OSTRAK_EVENT_CONSUME_STIMULANT:
        {
            if (!data)
                break;
            const auto& record = *static_cast<const OstrakStimulantConsumption*>(data);
            switch (static_cast<uint32_t>(record.Kind))
            {
                case STIMULANT_COFFEE: ConsumeCoffee(record); break;
                case STIMULANT_CIGARETTE: ConsumeCigarettes(record); break;
                case STIMULANT_BOOZE: ConsumeBooze(record); break;
                default: break;
            }
            break;
        }
        case OSTRAK_EVENT_GET_STIMULANTS_INFO:
        {
            // Without a config the record stays as the sender filled it, so senders need sensible
            // starting values in it.
            if (!data || !StimulantConfig)
                break;
            auto* info = static_cast<OstrakStimulantsInfo*>(data);
            info->CoffeeNeed = StimulantConfig->CoffesPerDay;
            info->SmokeNeed = StimulantConfig->CigarettesPerDay;
            // Given carries the number of drinks that makes a drunkard, not an amount handed out.
            info->Given = StimulantConfig->BoozeToBecomeDrunkard;
            info->HadCoffee = CoffeeRequirementFullfilled;
            info->HadCigarette = CigaretteRequirementFullfilled;
            break;
        }
        // Copies the config's numbers to the blackboard when the AI starts; a later change of the
        // config does not reach the blackboard until this event comes again. BoozePerDay receives
        // the drunkard limit.
        case OSTRAK_EVENT_ONSTARTAI:
            if (auto* entity = dynamic_cast<OstrakGameEntity*>(Owner()))
                if (StimulantConfig)
                {
                    AIBlackboard& board = entity->GetBlackboard();
                    board.SetInt(NameString("CigarettesPerDay"), StimulantConfig->CigarettesPerDay);
                    board.SetInt(NameString("BoozePerDay"), StimulantConfig->BoozeToBecomeDrunkard);
                    board.SetInt(NameString("CoffesPerDay"), StimulantConfig->CoffesPerDay);
                }
            break;
        default:
            OstrakComponent::HandleEvent(host, eventId, data, result);
            break;
    }
}

// Null without a host. The dynamic_casts in the callers pass a null through, so one test of their
// result covers both a missing owner and one of another type.
Entity* OstrakStimulantComponent::Owner() const { return GetMyHost() ? GetMyHost()->GetOwnerEntity() : nullptr; }

// A limit of 0 is handled here because ConsumeBooze gives the tag only for limits of 1 and more. A
// negative limit matches neither place.
void OstrakStimulantComponent::OnFirstInit()
{
    auto* entity = dynamic_cast<OstrakGameEntity*>(Owner());
    if (entity && StimulantConfig && StimulantConfig->BoozeToBecomeDrunkard == 0)
        entity->AddTag(NameString("Drunkard"));
}

// CanSmoke and CanCoffee last from the evaluation that granted them until this event. A character
// still drunk by now wakes with a hangover: both levels are set first, and the dependencies are
// solved once for the pair.
void OstrakStimulantComponent::OnDayBegin()
{
    auto* entity = dynamic_cast<OstrakItemEntity*>(Owner());
    if (!entity)
        return;
    entity->RemoveTag(NameString("CanSmoke"));
    entity->RemoveTag(NameString("CanCoffee"));
    entity->RemoveTag(NameString("Drunk"));
    if (entity->GetParameterValue(NameString("Drunk")) > 0.0f)
    {
        entity->SetParameterLevel(NameString("Drunk"), 0);
        entity->SetParameterLevel(NameString("Hangover"), 1);
        entity->SolveParameterDependency(false);
    }
}

// Concerns only drinks taken with Flag2, which set DrunkToday. They wear off at the end of the day
// or night, without the hangover that OnDayBegin gives to a character who is still drunk then.
void OstrakStimulantComponent::OnEndDayOrNight()
{
    if (!DrunkToday)
        return;
    DrunkToday = false;
    if (auto* entity = dynamic_cast<OstrakItemEntity*>(Owner()))
    {
        entity->SetParameterLevel(NameString("Drunk"), 0);
        entity->SolveParameterDependency(false);
    }
}

namespace
{
// Null when no profile is logged in. The pointer leads into the profile, so it is fetched anew for
// each use and not kept.
OstrakAchievementProfileData* AchievementRecord()
{
    QVOstrakGamerProfile* profile = gOstrakGameDelegate.GetLoggedInProfile();
    return profile ? &profile->GetAchievementData() : nullptr;
}

// Keeps a list free of duplicates. The achievement check compares list sizes with numbers of
// dwellers, so a dweller entered twice would distort it.
void AddOnce(DynArray<NameString>& list, const NameString& name)
{
    if (list.Find(name) < 0)
        list.Add(name);
}

// Every dweller with a coffee or cigarette need served today (the day state
// empties the profile's lists each day) unlocks the achievement.
void CheckStimulantsAchievement()
{
    OstrakAchievementProfileData* record = AchievementRecord();
    if (!record || !gOstrakScene)
        return;
    int coffee = 0;
    int cigarettes = 0;
    for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
    {
        OstrakGameEntity* dweller = gOstrakScene->GetDweller(i);
        if (!dweller)
            continue;
        // A fresh record for each dweller: one that does not answer the event leaves it unchanged,
        // and the numbers of the previous dweller must not be counted again.
        OstrakStimulantsInfo info;
        dweller->GetHost().SendEvent(OSTRAK_EVENT_GET_STIMULANTS_INFO, &info, true);
        coffee += info.CoffeeNeed > 0 ? 1 : 0;
        cigarettes += info.SmokeNeed > 0 ? 1 : 0;
    }
    // With three coffee drinkers and two smokers, the lists must hold exactly three and two names.
    // The first test is needed because without any needs both empty lists would match and unlock
    // the achievement.
    if ((coffee != 0 || cigarettes != 0) && record->DwellersCigaretteStimulants.Size() == cigarettes &&
        record->DwellersCoffeStimulants.Size() == coffee)
        gOstrakGameDelegate.UnlockAchievement("STIMULANTS_FOR_ALL_DWELLERS");
}
}  // namespace

// The coffee leaves the store whether or not the need is judged. Without Flag1 that is all that
// happens; with it the flag, the tag or the shortage follow from Value.
void OstrakStimulantComponent::ConsumeCoffee(const OstrakStimulantConsumption& record)
{
    gOstrakGlobalState.GlobalInventory.RemoveItems(NameString("Coffee"), record.Value > 0 ? record.Value : 0, false);
    if (!record.Flag1)
        return;
    // Without a config the need is -1, which counts as met but earns no tag and no entry in the
    // profile.
    const int32_t need = StimulantConfig ? StimulantConfig->CoffesPerDay : -1;
    auto* entity = dynamic_cast<OstrakItemEntity*>(Owner());
    // Any amount other than 0 meets the need, it is not compared with it: a need of 2 is met by a
    // Value of 1. A shortage takes both a Value of 0 and a need of at least 1.
    if (record.Value != 0 || need < 1)
        CoffeeRequirementFullfilled = true;
    else
    {
        CoffeeRequirementFullfilled = false;
        gOstrakDiary.LogStimulantShortage(entity, STIMULANT_COFFEE, 0);
        if (entity)
        {
            entity->SetParameterLevel(NameString("Sleepy"), 1);
            entity->SolveParameterDependency(false);
        }
    }
    if (CoffeeRequirementFullfilled && need >= 1 && entity)
    {
        entity->AddTag(NameString("CanCoffee"));
        // Inside this if, record is the profile's data and hides the consumption record of the
        // same name.
        if (OstrakAchievementProfileData* record = AchievementRecord())
            AddOnce(record->DwellersCoffeStimulants, entity->GetName());
    }
    CheckStimulantsAchievement();
}

// Takes the smokables in random portions of random kinds, so that the stock of all three shrinks
// in a mixed way, then judges the need as ConsumeCoffee does.
void OstrakStimulantComponent::ConsumeCigarettes(const OstrakStimulantConsumption& record)
{
    OstrakInventoryContainer& store = gOstrakGlobalState.GlobalInventory;
    int64_t available = 0;
    for (const char* name : SMOKABLES)
        available += store.GetItemCount(NameString(name));
    int64_t remaining = record.Value;
    // Ends when the amount is taken or the store has none of the three kinds left. A pick of a
    // kind that is out of stock removes nothing and just leads to another draw. Entering only with
    // at least 1 remaining also keeps the remainder by Value below from dividing by zero.
    while (remaining >= 1 && available > 0)
    {
        const uint32_t r1 = gRandomSeed.MultiplyCarryRandom();
        const uint32_t r2 = gRandomSeed.MultiplyCarryRandom();
        // The portion lies between 1 and Value and is cut to what remains. For a Value of 5, a
        // remainder of 3 gives 4; one is left, and the next portion is 1 whatever is drawn.
        const int64_t draw = static_cast<int64_t>(r2 % static_cast<uint32_t>(record.Value)) + 1;
        const int64_t take = draw < remaining ? draw : remaining;
        const int removed = store.RemoveItems(NameString(SMOKABLES[r1 % 3]), static_cast<int>(take), false);
        remaining -= removed;
        available -= removed;
    }
    if (!record.Flag1)
        return;
    const int32_t need = StimulantConfig ? StimulantConfig->CigarettesPerDay : -1;
    auto* entity = dynamic_cast<OstrakItemEntity*>(Owner());
    // Judged by the Value asked for, not by how many the loop found in the store.
    if (record.Value != 0 || need < 1)
        CigaretteRequirementFullfilled = true;
    else
    {
        // The counter is compared before it goes up. With a setting of 2, the first two shortages
        // (counter 0 and 1) stay out of the diary and the third is logged.
        if (NotSmokingFor >= gOstrakStimulantsConfig.LogEventNotSmokingForDays)
            gOstrakDiary.LogStimulantShortage(entity, STIMULANT_CIGARETTE, 0);
        CigaretteRequirementFullfilled = false;
        ++NotSmokingFor;
    }
    if (CigaretteRequirementFullfilled && need >= 1 && entity)
    {
        entity->AddTag(NameString("CanSmoke"));
        if (OstrakAchievementProfileData* record = AchievementRecord())
            AddOnce(record->DwellersCigaretteStimulants, entity->GetName());
    }
    CheckStimulantsAchievement();
}

// One call is one drink: Value is not read here. The effects on tags and parameters apply to each
// drink, while an item is taken from the store only with Flag2.
void OstrakStimulantComponent::ConsumeBooze(const OstrakStimulantConsumption& record)
{
    auto* entity = dynamic_cast<OstrakItemEntity*>(Owner());
    if (!entity)
        return;
    const int32_t limit = StimulantConfig ? StimulantConfig->BoozeToBecomeDrunkard : -1;
    entity->AddTag(NameString("Drunk"));
    // Counting stops one above the limit. With a limit of 3 the third drink brings the counter to
    // 3 and the Drunkard tag, the fourth brings it to 4, and there it stays. A negative limit is
    // below the starting 0, so nothing is counted.
    if (DrunkBooze <= limit)
        ++DrunkBooze;
    if (limit >= 1 && DrunkBooze >= limit)
        entity->AddTag(NameString("Drunkard"));
    // A new drink replaces the hangover by drunkenness, the reverse of what OnDayBegin does.
    entity->SetParameterLevel(NameString("Drunk"), 1);
    entity->SetParameterLevel(NameString("Hangover"), 0);
    const float depressed = entity->GetParameterValue(NameString("Depressed"));
    entity->SetParameterValue(NameString("Depressed"), KEEP_LEVEL,
                              gOstrakStimulantsConfig.GetDepressionAfterDrink(depressed));
    // Sent after the new Depressed value is stored, so that handlers of the morale update work
    // with it.
    entity->GetHost().SendEvent(OSTRAK_EVENT_UPDATEMORALE, nullptr, true);
    entity->SolveParameterDependency(false);
    if (record.Flag2)
    {
        // Hooch is used up first; the short-circuit leaves Alcohol alone unless taking Hooch
        // failed. The check reports a drink for which neither could be taken.
        const bool ret = entity->ConsumeGlobalItem(NameString("Hooch")) || entity->ConsumeGlobalItem(NameString("Alcohol"));
        AssertionCheck(ret, "ret", __FILE__, __LINE__);
        DrunkToday = true;
    }
}
