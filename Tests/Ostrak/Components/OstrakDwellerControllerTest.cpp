// The dweller controller: membership and days since joining, recoveries,
// comfort against the stimulants, the death entry, the danger music shared
// by several dwellers, sleep requests, the two target lists and their
// priorities, weapons, walk and item-use orders, crouching, and the
// refusal of an attack on an unattackable character.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/Timer.h"
#include "Engine/UI/UIScreen.h"
#include "Engine/Framework/Game.h"
#include "Ostrak/Components/OstrakDwellerControllerComponent.h"
#include "Ostrak/Components/OstrakNonAttackableComponent.h"
#include "Ostrak/Components/OstrakStimulantComponent.h"
#include "Ostrak/Data/OstrakComfortConfig.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"
#include "Ostrak/Psyche/OstrakStimulantsConfig.h"
#include "Ostrak/Shelter/OstrakNewMovementCompoment.h"
#include "Ostrak/Data/OstrakScenariosConfig.h"
#include "Ostrak/Tasks/MovementRequest.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Support/TestHelpers.h"
#include "Tests/Ostrak/Psyche/OstrakPsycheTestSupport.h"
#include "Tests/Ostrak/UI/PanelRecipesSupport.h"

namespace
{
using namespace PsycheTest;

// The gameplay clock of these tests. SetUp points the entities' GameplayNow hook at TestNow, so
// this time moves only when Advance is called. Sending an update does not move it; the length of
// an update step comes from gGame.GameTimer instead, and a test of a timeout has to drive the
// right one of the two.
Time gNow;
Time TestNow() { return gNow; }

// Stands in for the movement and the speech of a dweller: answers the
// movement and cover questions as set, and records what it is told.
class FakeBody : public OstrakComponent
{
public:
    FakeBody()
    {
        for (uint32_t id : {OSTRAK_EVENT_ISDURINGMOVEMENT, OSTRAK_EVENT_ISINCOVER, OSTRAK_EVENT_SPEAK,
                            OSTRAK_EVENT_START_ACTION, OSTRAK_EVENT_CARRYITEM, OSTRAK_EVENT_BEGINTARGETING,
                            OSTRAK_EVENT_PLACE_IN_RANDOM_POSITION})
            EventList.Add(id);
    }
    const char* GetClassName() const override { return "FakeBody"; }
    // Answers travel in two ways: the movement question is answered through result, the cover
    // question through data, which the controller passes in as a record to be filled. The other
    // cases only copy what they are told, so a test can look at it after the event is over.
    void HandleEvent(OstrakComponentHost*, uint32_t eventId, void* data, void* result) override
    {
        switch (eventId)
        {
        case OSTRAK_EVENT_ISDURINGMOVEMENT:
            // The movement question may be sent without a place for the answer, so a null result
            // is simply left alone.
            if (result)
            {
                auto* status = static_cast<IsDuringMovementAnswer*>(result);
                status->Moving = Moving;
                status->MoveMode = MoveMode;
            }
            break;
        case OSTRAK_EVENT_ISINCOVER:
            static_cast<OstrakCoverInfo*>(data)->InCover = InCover;
            break;
        case OSTRAK_EVENT_SPEAK:
            // The texts are copied into strings, as the request belongs to the sender and need not
            // outlive the event. Each text of a request becomes its own entry, so the size of
            // Spoken counts texts and not requests.
            for (const NameString& text : static_cast<SpeechRequest*>(data)->Texts)
                Spoken.push_back(text.GetTextSafe());
            break;
        case OSTRAK_EVENT_START_ACTION:
            // The whole request is copied by value. It is usually a local of the sender, so
            // keeping the pointer would leave the test reading a dead record.
            Started.push_back(*static_cast<ActionStartRequest*>(data));
            break;
        case OSTRAK_EVENT_CARRYITEM:
            Carried.push_back(static_cast<OstrakCarryItemRequest*>(data)->ItemName.GetTextSafe());
            break;
        case OSTRAK_EVENT_BEGINTARGETING:
            // Only the pointer is kept, without ownership. Tests compare it with an entity they
            // created and do not follow it.
            Targeted.push_back(static_cast<OstrakTargetingRequest*>(data)->Target);
            break;
        default:
            break;
        }
    }
    uint8_t Moving = 0;
    // 0 is a walk and 1 a run, the same values that the movement requests and the forced targets
    // carry.
    int32_t MoveMode = 0;
    bool InCover = false;
    std::vector<std::string> Spoken;
    std::vector<ActionStartRequest> Started;
    std::vector<std::string> Carried;
    std::vector<Entity*> Targeted;
};

class OstrakDwellerControllerTest : public PsycheWorld
{
protected:
    // Saves the global parameters and configs that the tests change, then puts in small known
    // values. A test that changes another global has to save and restore that one itself, as the
    // crouch, tag and force touch values are not kept here.
    void SetUp() override
    {
        // The base world is set up first, since what follows relies on its globals, such as the
        // scene and the templates, being ready for characters.
        PsycheWorld::SetUp();
        OstrakMainParams& p = gOstrakMainParams;
        SavedWeapons = p.DwellerWeapons;
        SavedRange = p.DwellerCloseCombatRange;
        SavedCoverRange = p.DwellerCloseCombatRangeInCover;
        SavedToggle = p.EnableToggleWeaponButton;
        SavedRunning = p.DwellerRunningTagDuration;
        SavedItems = gOstrakItemConfig.Entries;
        SavedComfort = gOstrakComfortConfig.ComfortEntries;
        SavedBedBonus = gOstrakComfortConfig.ComfortAddAfterSleepInBed;
        SavedCoffee = gOstrakStimulantsConfig.ComfortMultiplierDidntDrinkCoffee;
        SavedSmoke = gOstrakStimulantsConfig.ComfortMultiplierDidntSmoke;
        gOstrakMusicDirector.Reset();
        gOstrakGlobalState.GlobalInventory.Elements.Clear();
        p.DwellerWeapons.Clear();
        // The order matters: the controller's WeaponIndex is a position in this list, so 0 is the
        // pistol and 1 the knife, and -1 means bare hands.
        p.DwellerWeapons.Add(NameString("Pistol"));
        p.DwellerWeapons.Add(NameString("Knife"));
        // The four close combat ranges all differ: 5 for the dweller, 1.5 in cover, 6 for the
        // pistol and 2 for the knife. A measured range therefore tells by its number alone which
        // source it came from.
        p.DwellerCloseCombatRange = 5.0f;
        p.DwellerCloseCombatRangeInCover = 1.5f;
        p.EnableToggleWeaponButton = true;
        p.DwellerRunningTagDuration = 3.0f;
        AddItem("Pistol", OstrakItemElementConfig::SLOT_GUN, 3, 4, 6.0f);
        AddItem("Knife", OstrakItemElementConfig::SLOT_MEELEE, 7, 9, 2.0f);
        AddItem("Ammo", OstrakItemElementConfig::SLOT_NONE, 0, 0, 2.0f);
        // The timer's start is shared by the whole process, so it is set only when no earlier test
        // has done so.
        if (Timer::StartTime.QuadPart == 0)
            Timer::Init();
        gNow = Time(1000);
        OstrakGameEntity::GameplayNow = &TestNow;
        // Every update below is a step of 0.1 s unless a test says otherwise.
        SavedClock = gGame.GameTimer;
        // The tick comes after the clock was copied into SavedClock, so TearDown brings back the
        // state from before it. The update events sent by the tests then read 0.1 s as their step,
        // and ten of them make one second.
        gGame.GameTimer.Tick(0.1f);
    }
    void TearDown() override
    {
        gGame.GameTimer = SavedClock;
        // The hook must not keep pointing at the test clock, or entities of later tests would live
        // in a time that stands still.
        OstrakGameEntity::GameplayNow = &OstrakGameEntity::DefaultGameplayNow;
        gOstrakGlobalState.GlobalInventory.Elements.Clear();
        // The base tear-down runs while the test's weapons, items and comfort entries are still in
        // place; the saved ones are put back after it. The music director is reset after it too,
        // so a tag left by a dweller does not reach the next test.
        PsycheWorld::TearDown();
        gOstrakMusicDirector.Reset();
        OstrakMainParams& p = gOstrakMainParams;
        p.DwellerWeapons = SavedWeapons;
        p.DwellerCloseCombatRange = SavedRange;
        p.DwellerCloseCombatRangeInCover = SavedCoverRange;
        p.EnableToggleWeaponButton = SavedToggle;
        p.DwellerRunningTagDuration = SavedRunning;
        gOstrakItemConfig.Entries = SavedItems;
        gOstrakComfortConfig.ComfortEntries = SavedComfort;
        gOstrakComfortConfig.ComfortAddAfterSleepInBed = SavedBedBonus;
        gOstrakStimulantsConfig.ComfortMultiplierDidntDrinkCoffee = SavedCoffee;
        gOstrakStimulantsConfig.ComfortMultiplierDidntSmoke = SavedSmoke;
    }

    // Appends to the live item config without a check for duplicates, which is enough because
    // TearDown puts the saved entries back. The stack size of 100 is far above the few pieces the
    // tests add, so stacking does not affect them.
    static void AddItem(const char* name, uint32_t slot, uint32_t icon, uint32_t critical, float range)
    {
        OstrakItemElementConfig item;
        item.Name = NameString(name);
        item.Slot = slot;
        item.StackSize = 100;
        item.WeaponIconIndex = icon;
        item.CriticalWeaponIconIndex = critical;
        item.WeaponDwellerCloseCombatRange = range;
        gOstrakItemConfig.Entries.Add(item);
    }

    OstrakItemEntity* NewCharacter(const Vector& position)
    {
        Matrix at = Matrix::ONE;
        // Row 3 of the matrix holds the position; the other rows stay those of the unit matrix, so
        // the character is neither turned nor scaled.
        at.v[3] = position;
        auto* character =
            static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&DwellerTemplate, nullptr, at, 0));
        // SetParameterValue takes the name, then the level, then the value. Both parameters start
        // at level 0 and value 0, so comfort and morale rules begin from a known state in each
        // test.
        character->SetParameterValue(NameString("Depressed"), 0, 0.0f);
        character->SetParameterValue(NameString("Morale"), 0, 0.0f);
        return character;
    }

    // A dweller at the origin with its body stand-in and controller (added
    // last, as the archetype adds it); guests are tagged before.
    OstrakDwellerControllerComponent* AddController(OstrakItemEntity* dweller, bool guest = false)
    {
        // The tag has to be there before the controller is added, because the controller decides
        // at that moment whether the character is a member. A guest starts at -1 days and outside
        // the scene's dweller list.
        if (guest)
            dweller->AddTag(NameString("Guest"));
        // The host owns the body and Bodies only points to it. The vector follows the order of the
        // calls, so Bodies[0] belongs to the first dweller of a test and Bodies.back() to the
        // latest one.
        Bodies.push_back(new FakeBody());
        dweller->GetHost().AddComponent(Bodies.back());
        // The component works from this config for its whole life, so the config is handed to
        // Configs, which keeps it alive beyond this function.
        auto* config = new OstrakDwellerControllerConfig();
        Configs.emplace_back(config);
        auto* controller = static_cast<OstrakDwellerControllerComponent*>(config->CreateComponent());
        dweller->GetHost().AddComponent(controller);
        return controller;
    }
    OstrakItemEntity* NewEnemy(const Vector& position, std::vector<const char*> tags = {})
    {
        // The attitude is left as it is; tests that need one write it to the enemy's blackboard.
        // The Enemy tag is what makes the character count as a target, as a character without it
        // is passed over when seen.
        OstrakItemEntity* enemy = NewCharacter(position);
        enemy->AddTag(NameString("Enemy"));
        for (const char* tag : tags)
            enemy->AddTag(NameString(tag));
        return enemy;
    }
    static void Send(OstrakGameEntity* entity, uint32_t id, void* data = nullptr)
    {
        entity->GetHost().SendEvent(id, data, true);
    }
    static void See(OstrakGameEntity* dweller, Entity* enemy, bool seen)
    {
        // The event's data is the address of the pointer, not the entity itself. The local
        // parameter is enough for this, since it lives until the event has been handled.
        Send(dweller, seen ? OSTRAK_EVENT_TARGETINSIGHTRANGE : OSTRAK_EVENT_TARGETOUTOFSIGHTRANGE, &enemy);
    }
    static void Advance(float seconds)
    {
        // Moves the gameplay clock only. The fraction is cut to whole ticks, and nothing reacts
        // until the next update is sent, so an Advance is normally followed by an
        // OSTRAK_EVENT_UPDATE.
        gNow = Time(gNow.Ticks + static_cast<int64_t>(seconds * Timer::TicksPerSecondInteger));
    }
    static std::vector<Entity*> Targets(DwellerTargetingList* list)
    {
        // Keeps the order of the list, so a comparison with an expected vector checks the order of
        // the records as well as their targets.
        std::vector<Entity*> out;
        for (const DwellerTargetingRecord& record : *list)
            out.push_back(record.Target.Get());
        return out;
    }

    std::vector<FakeBody*> Bodies;  // owned by their hosts
    DynArray<NameString> SavedWeapons;
    float SavedRange = 0.0f;
    float SavedCoverRange = 0.0f;
    bool SavedToggle = false;
    float SavedRunning = 0.0f;
    GameTimer SavedClock;
    DynArray<OstrakItemElementConfig> SavedItems;
    DynArray<OstrakComfortEntry> SavedComfort;
    int32_t SavedBedBonus = 0;
    float SavedCoffee = 0.0f;
    float SavedSmoke = 0.0f;
};

const Vector kOrigin(0.0f, 0.0f, 0.0f, 1.0f);

TEST_F(OstrakDwellerControllerTest, DaysSinceJoinCountFromTheJoinAndGuestsStayUncounted)
{
    OstrakItemEntity* guest = NewCharacter(kOrigin);
    OstrakItemEntity* other = NewCharacter(kOrigin);
    EXPECT_FALSE(guest->IsInGroups(OSTRAK_GROUP_DWELLER));
    OstrakDwellerControllerComponent* controller = AddController(guest, true);
    OstrakDwellerControllerComponent* stays = AddController(other, true);
    // The controlled character is a dweller from the start, a guest too
    // (what a searched container, the outlines and the death rules ask).
    EXPECT_TRUE(guest->IsInGroups(OSTRAK_GROUP_DWELLER));
    const NameString days("DaysSinceJoin");
    // -1 stands for a character who has not joined. It is different from 0, which is the day of
    // joining itself.
    EXPECT_EQ(controller->DaysSinceJoin, -1);
    // The default of 99 tells a stored -1 from a missing key: if the controller had not written
    // the value, the answer would be 99.
    EXPECT_EQ(guest->GetBlackboard().GetInt(days, 99), -1);
    EXPECT_EQ(gOstrakScene->GetDwellerIndex(guest), -1);
    // A new day must not turn -1 into 0, or a guest would look like someone who joined today.
    Send(guest, OSTRAK_EVENT_DAYBEGIN);
    EXPECT_EQ(controller->DaysSinceJoin, -1);

    // Joining does several things at once: the count goes from -1 to 0 on the component and on the
    // blackboard, the Guest tag gives way to Dweller, and the character enters the scene's list.
    Send(guest, OSTRAK_EVENT_JOINSHELTER);
    EXPECT_EQ(controller->DaysSinceJoin, 0);
    EXPECT_EQ(guest->GetBlackboard().GetInt(days, 99), 0);
    EXPECT_FALSE(guest->HasTag("Guest"));
    EXPECT_TRUE(guest->HasTag("Dweller"));
    EXPECT_TRUE(guest->IsPlayerCharacter());
    EXPECT_GE(gOstrakScene->GetDwellerIndex(guest), 0);

    Send(guest, OSTRAK_EVENT_DAYBEGIN);
    // Both characters get the same day event, but only the one who joined goes from 0 to 1. The
    // other was tagged a guest and stays at -1.
    Send(other, OSTRAK_EVENT_DAYBEGIN);
    EXPECT_EQ(controller->DaysSinceJoin, 1);
    EXPECT_EQ(guest->GetBlackboard().GetInt(days, 99), 1);
    EXPECT_EQ(stays->DaysSinceJoin, -1);
    EXPECT_EQ(other->GetBlackboard().GetInt(days, 99), -1);

    // Joining again keeps one entry in the scene's list.
    const int count = gOstrakScene->GetDwellerCount();
    Send(guest, OSTRAK_EVENT_JOINSHELTER);
    EXPECT_EQ(gOstrakScene->GetDwellerCount(), count);
}

TEST_F(OstrakDwellerControllerTest, RecoveriesAreAddedInOrderAtTheDayBeginTickThenEmptied)
{
    OstrakItemEntity* dweller = NewCharacter(kOrigin);
    OstrakDwellerControllerComponent* controller = AddController(dweller);
    // Level 2 and value 10. The recoveries change the value only, so the level has to read 2 again
    // at the end.
    dweller->SetParameterValue(NameString("Tired"), 2, 10.0f);
    for (float amount : {-3.0f, -4.5f})
    {
        OstrakApplyRecovery recovery;
        recovery.Name = NameString("Tired");
        recovery.Amount = amount;
        Send(dweller, OSTRAK_EVENT_APPLYRECOVERY, &recovery);
    }
    ASSERT_EQ(controller->Recovery.Size(), 2);
    // Asking for a recovery only queues it. The value is still 10 here and changes at the day
    // begin tick, to 10 - 3 - 4.5 = 2.5.
    EXPECT_FLOAT_EQ(dweller->GetParameterValue(NameString("Tired")), 10.0f);
    Send(dweller, OSTRAK_EVENT_ONDAYBEGINTICKPARAMETERS);
    int32_t level = -1;
    EXPECT_FLOAT_EQ(dweller->GetParameterValue(NameString("Tired"), &level), 2.5f);
    EXPECT_EQ(level, 2);
    // The queue is emptied after use; otherwise the same 7.5 would be taken off again on the next
    // day.
    EXPECT_EQ(controller->Recovery.Size(), 0);
}

TEST_F(OstrakDwellerControllerTest, ComfortIsCutForEachMissingStimulantUnlessMoraleIsBroken)
{
    gOstrakComfortConfig.ComfortEntries.Clear();
    // The two ranges meet without a gap: 0 to 4 takes 5 from the depression down to a floor of 20,
    // and 5 to 100 takes 2 down to a floor of 65. The comfort left after the cuts decides which
    // one applies.
    OstrakComfortEntry low;
    low.FromComfort = 0;
    low.ToComfort = 4;
    low.DepressionLoss = 5;
    low.DepressionThreshold = 20;
    OstrakComfortEntry high;
    high.FromComfort = 5;
    high.ToComfort = 100;
    high.DepressionLoss = 2;
    high.DepressionThreshold = 65;
    gOstrakComfortConfig.ComfortEntries.Add(low);
    gOstrakComfortConfig.ComfortEntries.Add(high);
    gOstrakComfortConfig.ComfortAddAfterSleepInBed = 5;
    gOstrakStimulantsConfig.ComfortMultiplierDidntDrinkCoffee = 0.65f;
    gOstrakStimulantsConfig.ComfortMultiplierDidntSmoke = 0.65f;
    // The fraction is dropped before the cuts, so 10.9 counts as 10. Each cut drops it again: 10 *
    // 0.65 = 6.5 gives 6, and 6 * 0.65 = 3.9 gives 3. Multiplying both factors first would give
    // 4.225 and so 4, which the expected 3 rules out.
    gOstrakScene->SetShelterComfort(10.9f);
    struct Case
    {
        int32_t comfortState;
        bool coffee;
        bool smoke;
        int32_t morale;
        float depressed;
        int32_t comfort;
        float depressedAfter;
    } cases[] = {
        {0, true, true, 0, 70.0f, 10, 68.0f},   // the high range lowers by 2
        {0, true, true, 0, 66.0f, 10, 65.0f},   // not below its floor
        {0, true, true, 0, 65.0f, 10, 65.0f},   // at the floor: unchanged
        {0, false, true, 0, 30.0f, 6, 30.0f},   // no coffee: 10 -> 6
        {0, false, false, 0, 30.0f, 3, 25.0f},  // neither: 10 -> 6 -> 3, the low range
        {0, false, false, 4, 30.0f, 10, 30.0f}, // broken morale: not cut
        {1, true, true, 0, 70.0f, 15, 68.0f},   // after a bed: + 5
        {2, true, true, 0, 30.0f, 0, 25.0f},    // no comfort at all
    };
    // In the rows where 30 stays 30, the comfort is in the high range but the value is already
    // below its floor of 65. The floor only stops a decrease; it does not lift a lower value up to
    // 65.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "state " << c.comfortState << " coffee " << c.coffee << " smoke "
                                        << c.smoke << " morale " << c.morale);
        // Each case gets its own dweller, so no comfort state, stimulant or depression value is
        // carried over from the row before.
        OstrakItemEntity* dweller = NewCharacter(kOrigin);
        auto* stimulants = new OstrakStimulantComponentConfig();
        stimulants->CoffesPerDay = 1;
        stimulants->CigarettesPerDay = 1;
        Configs.emplace_back(stimulants);
        // The stimulant component is added before the controller, and its two answers are set
        // directly. This spares the test from acting out the drinking and smoking of a day.
        auto* taken = static_cast<OstrakStimulantComponent*>(stimulants->CreateComponent());
        taken->CoffeeRequirementFullfilled = c.coffee;
        taken->CigaretteRequirementFullfilled = c.smoke;
        dweller->GetHost().AddComponent(taken);
        OstrakDwellerControllerComponent* controller = AddController(dweller);
        // Written after the controller is added and before the tick, so the tick reads the values
        // of the case. Level 4 is the broken morale, for which the missing stimulants do not
        // count.
        dweller->SetParameterValue(NameString("Morale"), c.morale, 0.0f);
        dweller->SetParameterValue(NameString("Depressed"), 1, c.depressed);
        int32_t state = c.comfortState;
        // The state goes in first and the tick uses it: 0 leaves the shelter's comfort as it is, 1
        // adds the bed bonus (10 + 5 = 15), and 2 sets the comfort to 0, which falls into the low
        // range.
        Send(dweller, OSTRAK_EVENT_SETCOMFORTSTATE, &state);
        Send(dweller, OSTRAK_EVENT_TICKPARAMETERS);
        EXPECT_EQ(controller->LastComfort, c.comfort);
        EXPECT_FLOAT_EQ(dweller->GetParameterValue(NameString("Depressed")), c.depressedAfter);
    }
}

TEST_F(OstrakDwellerControllerTest, DeathEntryNamesTheCauseOrKilledOnScavenge)
{
    OstrakItemEntity* dweller = NewCharacter(kOrigin);
    AddController(dweller);
    OstrakDieRequest unnamed;
    // A request without a cause is entered in the diary as KilledOnScavenge. The name is filled in
    // by the controller, so whoever sends the event may leave it empty.
    Send(dweller, OSTRAK_EVENT_DIE, &unnamed);
    OstrakDieRequest shot;
    shot.Cause = NameString("Shot");
    Send(dweller, OSTRAK_EVENT_DIE, &shot);
    DynArray<OstrakDiaryEntry*> deaths;
    gOstrakDiary.FindEntriesByClassName(deaths, "OstrakDiaryEntryDwellerDied");
    // Each death event writes its own entry, and the search returns them in the order written. The
    // size is asserted first because the next lines index into the array.
    ASSERT_EQ(deaths.Size(), 2);
    EXPECT_STREQ(static_cast<OstrakDiaryEntryDwellerDied*>(deaths[0])->DeathCause.GetTextSafe(), "KilledOnScavenge");
    EXPECT_STREQ(static_cast<OstrakDiaryEntryDwellerDied*>(deaths[1])->DeathCause.GetTextSafe(), "Shot");
}

TEST_F(OstrakDwellerControllerTest, DangerMusicLastsUntilTheLastDwellerLosesSightOfABadEnemy)
{
    OstrakItemEntity* first = NewCharacter(kOrigin);
    OstrakItemEntity* second = NewCharacter(kOrigin);
    AddController(first);
    AddController(second);
    OstrakItemEntity* bad = NewEnemy(Vector(30.0f, 0.0f, 0.0f, 1.0f));
    *bad->GetBlackboard().GetNameString(NameString("Attitude")) = NameString("Bad");
    OstrakItemEntity* neutral = NewEnemy(Vector(30.0f, 0.0f, 0.0f, 1.0f));
    *neutral->GetBlackboard().GetNameString(NameString("Attitude")) = NameString("Neutral");
    const NameString danger("danger");
    // Replaces the dweller's sight list on the blackboard with one target, or with none for a null
    // pointer. The music follows this list, not the sight range events that See sends, so See
    // would not do here.
    auto sees = [](OstrakGameEntity* dweller, Entity* target) {
        DynArray<AISightTarget>* seen = dweller->GetBlackboard().GetSightTargets(NameString("SightTargets"));
        seen->Clear();
        if (target)
        {
            AISightTarget record;
            record.Target = target;
            seen->Add(record);
        }
    };
    auto step = [&] {
        Send(first, OSTRAK_EVENT_UPDATE);
        Send(second, OSTRAK_EVENT_UPDATE);
    };
    sees(first, neutral);
    step();
    EXPECT_FALSE(gOstrakMusicDirector.HasTag(danger));
    sees(first, bad);
    sees(second, bad);
    step();
    // The second step with the same sight must not add the tag again. A count of 2 therefore means
    // one tag for each dweller; a tag added in every step would give 4.
    step();
    EXPECT_EQ(gOstrakMusicDirector.GetTagCount(danger), 2);
    // The first dweller gives back its own tag only. The count drops from 2 to 1, so the music
    // goes on for the second dweller.
    sees(first, nullptr);
    step();
    EXPECT_TRUE(gOstrakMusicDirector.HasTag(danger));
    // Seeing a neutral enemy counts like seeing nobody. The second dweller gives back the last tag
    // and the music ends, although it still has a target in sight.
    sees(second, neutral);
    step();
    EXPECT_FALSE(gOstrakMusicDirector.HasTag(danger));
}

TEST_F(OstrakDwellerControllerTest, SleepRequestOffersABedOnlyToAnAdultSleepingInBed)
{
    struct Case
    {
        int32_t state;
        bool kid;
        // State 1 is sleeping in bed. It is the only state in the table that gets a yes, and only
        // without the Kid tag; states 0, 2 and 5 get a no for an adult as well.
        bool answer;
    } cases[] = {{1, false, true}, {1, true, false}, {0, false, false}, {2, false, false}, {5, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " kid " << c.kid);
        OstrakItemEntity* dweller = NewCharacter(kOrigin);
        if (c.kid)
            dweller->AddTag(NameString("Kid"));
        OstrakDwellerControllerComponent* controller = AddController(dweller);
        int32_t state = c.state;
        Send(dweller, OSTRAK_EVENT_SET_DWELLER_STATE, &state);
        OstrakSleepRequest request;
        request.Taken = 3;
        Send(dweller, OSTRAK_EVENT_REQUEST_SLEEP, &request);
        EXPECT_EQ(request.Answer, c.answer);
        // The index is kept even when the answer is no, so the answer and the stored index must be
        // read separately.
        EXPECT_EQ(controller->RequestedSleepIndex, 3);
        // A request without a record is allowed. It counts as a request, which makes two, and sets
        // the index to -1, so the 3 from the call before does not linger.
        Send(dweller, OSTRAK_EVENT_REQUEST_SLEEP);
        EXPECT_EQ(controller->RequestedSleepIndex, -1);
        EXPECT_EQ(controller->SleepRequests, 2);
    }
}

TEST_F(OstrakDwellerControllerTest, KidSleepingInBedIsWokenAndPlacedAtDayBegin)
{
    OstrakItemEntity* kid = NewCharacter(kOrigin);
    kid->AddTag(NameString("Kid"));
    OstrakItemEntity* adult = NewCharacter(kOrigin);
    OstrakDwellerControllerComponent* kidController = AddController(kid);
    OstrakDwellerControllerComponent* adultController = AddController(adult);
    int32_t inBed = 1;
    Send(kid, OSTRAK_EVENT_SET_DWELLER_STATE, &inBed);
    Send(adult, OSTRAK_EVENT_SET_DWELLER_STATE, &inBed);
    Send(kid, OSTRAK_EVENT_DAYBEGIN);
    Send(adult, OSTRAK_EVENT_DAYBEGIN);
    // The day begin takes a kid out of bed, to state 5, and asks once for a place to stand. An
    // adult in the same state is left asleep, with no place request.
    EXPECT_EQ(kidController->DwellerState, 5);
    EXPECT_EQ(kidController->PlaceRequests, 1);
    EXPECT_EQ(adultController->DwellerState, 1);
    EXPECT_EQ(adultController->PlaceRequests, 0);
}

TEST_F(OstrakDwellerControllerTest, TargetsSplitByTheCloseCombatRangeAndTheToggleButton)
{
    OstrakItemEntity* dweller = NewCharacter(kOrigin);
    OstrakDwellerControllerComponent* controller = AddController(dweller);
    // sqrt(3 * 3 + 4 * 4) = 5, the same as the dweller's range set in SetUp. The record lands in
    // close combat, so the limit itself still belongs to it.
    OstrakItemEntity* atRange = NewEnemy(Vector(3.0f, 4.0f, 0.0f, 1.0f));  // 3D distance exactly 5
    OstrakItemEntity* far = NewEnemy(Vector(0.0f, 0.0f, 8.0f, 1.0f));
    OstrakItemEntity* dead = NewEnemy(Vector(0.0f, 0.0f, 8.0f, 1.0f), {"Dead"});
    OstrakItemEntity* friendly = NewCharacter(Vector(1.0f, 0.0f, 0.0f, 1.0f));
    // Outside combat mode the toggle button keeps every target in close
    // combat; switched off, the distance decides.
    See(dweller, far, true);
    EXPECT_EQ(Targets(controller->GetCloseCombatTargets()), std::vector<Entity*>{far});
    // Takes the record out again, so that the second half starts with both lists empty and the far
    // enemy is sorted anew under the changed button setting.
    See(dweller, far, false);
    gOstrakMainParams.EnableToggleWeaponButton = false;
    // Four characters are reported but only two become targets: the dead one and the one without
    // the Enemy tag are dropped as they come in, whatever their distance.
    for (Entity* target : {static_cast<Entity*>(atRange), static_cast<Entity*>(far), static_cast<Entity*>(dead),
                           static_cast<Entity*>(friendly)})
        See(dweller, target, true);
    EXPECT_EQ(Targets(controller->GetCloseCombatTargets()), std::vector<Entity*>{atRange});
    EXPECT_EQ(Targets(controller->GetRangedTargets()), std::vector<Entity*>{far});
    // The record carries its own side as well: 1 in the close combat list, 0 in the ranged one. It
    // has to change along with the list when a target is moved.
    EXPECT_EQ((*controller->GetCloseCombatTargets())[0].CloseCombat, 1);
    EXPECT_EQ((*controller->GetRangedTargets())[0].CloseCombat, 0);

    // With the toggle button off every target ends the step in close combat.
    Send(dweller, OSTRAK_EVENT_UPDATE);
    // No gun in hand and no ammunition in stock at this point, so the dweller cannot shoot and has
    // no use for a ranged target.
    EXPECT_FALSE(controller->CanShoot);
    // The moved record is put behind those already there, so the near enemy stays first.
    EXPECT_EQ(Targets(controller->GetCloseCombatTargets()), (std::vector<Entity*>{atRange, far}));
    EXPECT_EQ(controller->GetRangedTargets()->Size(), 0);

    // A gun in hand with ammunition lets the dweller shoot: the step in
    // which that changes sends the far target to the ranged list, and with
    // the toggle button off the next step brings it back.
    gOstrakGlobalState.GlobalInventory.AddItems(NameString("Ammo"), 5);
    dweller->EquipmentContainer.AddItems(NameString("Pistol"), 1);  // equipped from what it holds
    dweller->EquipItem(NameString("Pistol"));
    dweller->GetBlackboard().GetCarriedItem(NameString("CarriedItem"))->ItemConfig =
        gOstrakItemConfig.GetEntryByName(NameString("Pistol"));
    Send(dweller, OSTRAK_EVENT_UPDATE);
    EXPECT_TRUE(controller->CanShoot);
    EXPECT_EQ(Targets(controller->GetRangedTargets()), std::vector<Entity*>{far});
    Send(dweller, OSTRAK_EVENT_UPDATE);
    EXPECT_EQ(controller->GetRangedTargets()->Size(), 0);
    EXPECT_EQ(controller->GetCloseCombatTargets()->Size(), 2);
    // With the button on, a gun in hand keeps the far target ranged.
    gOstrakMainParams.EnableToggleWeaponButton = true;
    Send(dweller, OSTRAK_EVENT_UPDATE);
    EXPECT_EQ(Targets(controller->GetRangedTargets()), std::vector<Entity*>{far});
    EXPECT_EQ(Targets(controller->GetCloseCombatTargets()), std::vector<Entity*>{atRange});

    // A gone enemy's record is dropped.
    gEntityManager.DestroyEntity(far);
    Send(dweller, OSTRAK_EVENT_UPDATE);
    EXPECT_EQ(controller->GetRangedTargets()->Size(), 0);
}

TEST_F(OstrakDwellerControllerTest, TargetListsAreTheOnesTheTasksRead)
{
    OstrakItemEntity* dweller = NewCharacter(kOrigin);
    // The tasks may ask for the lists before the controller does: the
    // controller must fill those same lists, not be refused them.
    AIBlackboard& blackboard = dweller->GetBlackboard();
    // Mind the names: ShootTargets is the list for close combat and HitTargets the one for ranged
    // targets, as the two comparisons after AddController show. Swapping them would make the tasks
    // attack in the wrong way.
    AIShootTargetList* shootTargets = blackboard.GetShootTargets(NameString("ShootTargets"));
    AIShootTargetList* hitTargets = blackboard.GetShootTargets(NameString("HitTargets"));
    ASSERT_TRUE(shootTargets && hitTargets);
    EXPECT_TRUE(shootTargets->IsEmpty());
    OstrakDwellerControllerComponent* controller = AddController(dweller);
    EXPECT_EQ(controller->GetCloseCombatTargets(), shootTargets);
    EXPECT_EQ(controller->GetRangedTargets(), hitTargets);

    OstrakItemEntity* enemy = NewEnemy(Vector(0.0f, 0.0f, 8.0f, 1.0f));
    See(dweller, enemy, true);
    // With the toggle button on and outside combat mode, an enemy at 8 units still goes to close
    // combat, so the record appears in ShootTargets and HitTargets stays empty.
    ASSERT_EQ(shootTargets->Size(), 1);
    EXPECT_EQ((*shootTargets)[0].Target.Get(), enemy);
    EXPECT_TRUE(hitTargets->IsEmpty());
    See(dweller, enemy, false);
    EXPECT_TRUE(shootTargets->IsEmpty());
}

TEST_F(OstrakDwellerControllerTest, RecentAttackersAndAttitudeRaiseThePriorityForTenSeconds)
{
    OstrakItemEntity* dweller = NewCharacter(kOrigin);
    OstrakDwellerControllerComponent* controller = AddController(dweller);
    OstrakItemEntity* warrior = NewEnemy(Vector(1.0f, 0.0f, 0.0f, 1.0f), {"Warrior", "WarriorRetreat"});
    *warrior->GetBlackboard().GetNameString(NameString("Attitude")) = NameString("Bad");
    OstrakItemEntity* fighter = NewEnemy(Vector(1.0f, 0.0f, 0.0f, 1.0f), {"Warrior"});
    OstrakItemEntity* coward = NewEnemy(Vector(1.0f, 0.0f, 0.0f, 1.0f), {"Coward"});
    // The wounded value goes into the priority as whole points: 42.7 adds 42, which makes the
    // expected 142.
    coward->SetParameterValue(NameString("Wounded"), 1, 42.7f);
    for (Entity* target : {static_cast<Entity*>(warrior), static_cast<Entity*>(fighter), static_cast<Entity*>(coward)})
        See(dweller, target, true);
    // The event carries the address of the shooter's pointer, as the sight events do with the
    // enemy's.
    Entity* shooter = warrior;
    Send(dweller, OSTRAK_EVENT_SHOTOCCURED, &shooter);
    Send(dweller, OSTRAK_EVENT_UPDATE);
    // A reference to the live list, so the later checks see the priorities of the latest update
    // and not a copy from the first one.
    const DwellerTargetingList& list = *controller->GetCloseCombatTargets();
    ASSERT_EQ(list.Size(), 3);
    // The recent shot is worth 10000 on top of the 1200 that remain when it has expired. It
    // outweighs tags, attitude and wounds together, so whoever attacked last comes before the
    // rest.
    EXPECT_EQ(list[0].Priority, 11200);
    EXPECT_EQ(list[1].Priority, 300);
    EXPECT_EQ(list[2].Priority, 142);
    // One update has already run, so 98 more make 99 steps of 0.1 s. The ten seconds are measured
    // by these steps; the gameplay clock does not move in this test.
    for (int i = 0; i < 98; ++i)
        Send(dweller, OSTRAK_EVENT_UPDATE);
    EXPECT_EQ(list[0].Priority, 11200);  // 9.9 s after the shot
    // Three more steps reach 10.2 s. The extra ones leave room for the rounding of 0.1 in a float,
    // which may put the exact end one step earlier or later.
    for (int i = 0; i < 3; ++i)
        Send(dweller, OSTRAK_EVENT_UPDATE);
    EXPECT_EQ(list[0].Priority, 1200);
}

TEST_F(OstrakDwellerControllerTest, RemovingTheForcedRangedTargetClearsItButNotAForcedCloseCombatTarget)
{
    OstrakItemEntity* dweller = NewCharacter(kOrigin);
    OstrakDwellerControllerComponent* controller = AddController(dweller);
    gOstrakMainParams.EnableToggleWeaponButton = false;
    OstrakItemEntity* far = NewEnemy(Vector(0.0f, 0.0f, 9.0f, 1.0f));
    OstrakItemEntity* near = NewEnemy(Vector(1.0f, 0.0f, 0.0f, 1.0f));
    See(dweller, far, true);
    See(dweller, near, true);
    ASSERT_EQ(Targets(controller->GetRangedTargets()), std::vector<Entity*>{far});
    // The second argument asks for a run, which shows as MoveMode 1. The order also reaches the
    // body as a targeting request.
    controller->SetForcedTarget(far, true);
    controller->SetForcedCloseCombatTarget(near, false, false);
    AIBlackboard& board = dweller->GetBlackboard();
    EXPECT_EQ(board.GetForcedTarget(NameString("ForcedTarget"))->Target.Get(), far);
    EXPECT_EQ(board.GetForcedTarget(NameString("ForcedTarget"))->MoveMode, 1);
    // SetCount grows with each accepted order, so a reader of the record can notice a new order
    // even when the target is the same as before.
    EXPECT_EQ(board.GetForcedTarget(NameString("ForcedCloseCombatTarget"))->SetCount, 1);
    EXPECT_EQ(Bodies[0]->Targeted.back(), far);
    See(dweller, far, false);
    See(dweller, near, false);
    EXPECT_EQ(board.GetForcedTarget(NameString("ForcedTarget"))->Target.Get(), nullptr);
    // The two forced targets are treated differently. Losing sight ends a ranged order, while an
    // order for close combat stays, though both target lists are empty by then.
    EXPECT_EQ(board.GetForcedTarget(NameString("ForcedCloseCombatTarget"))->Target.Get(), near);
    EXPECT_EQ(controller->GetRangedTargets()->Size() + controller->GetCloseCombatTargets()->Size(), 0);
}

TEST_F(OstrakDwellerControllerTest, TapOnOverlappingMarkersTakesTheHighestPriorityRangedFirst)
{
    OstrakItemEntity* dweller = NewCharacter(kOrigin);
    OstrakDwellerControllerComponent* controller = AddController(dweller);
    gOstrakMainParams.EnableToggleWeaponButton = false;
    OstrakItemEntity* near = NewEnemy(Vector(1.0f, 0.0f, 0.0f, 1.0f));
    OstrakItemEntity* far = NewEnemy(Vector(0.0f, 0.0f, 9.0f, 1.0f));
    OstrakItemEntity* aside = NewEnemy(Vector(0.0f, 0.0f, 12.0f, 1.0f));
    See(dweller, near, true);
    See(dweller, far, true);
    See(dweller, aside, true);
    // Counted before the screen is built and compared at the end, so a crosshair or screen left
    // alive by the test or the controller is noticed.
    const int32_t live = UIElement::GetLiveElementCount();
    UIScreen* screen = new UIScreen();
    // Crosshairs of the close record and the first ranged one overlap over
    // the whole screen; the other ranged one lies in the top left corner.
    SelectionCandidate candidates[3];
    // These point straight into the lists, so no target may be added or removed while they are in
    // use. From here on the test changes only priorities and forced targets.
    DwellerTargetingRecord* records[3] = {&(*controller->GetCloseCombatTargets())[0],
                                          &(*controller->GetRangedTargets())[0],
                                          &(*controller->GetRangedTargets())[1]};
    for (int i = 0; i < 3; ++i)
    {
        UIElement* crosshair = UIElement::Construct();
        screen->AddChild(crosshair);
        records[i]->Crosshair = crosshair;
        // The corners are in screen space from -1 to 1 and a tap is given from 0 to 1. The third
        // crosshair covers -1 to -0.5 on both axes, so the middle tap, which becomes (0, 0),
        // misses it.
        const float high = i == 2 ? -0.5f : 1.0f;
        const Vector corners[4] = {Vector(-1, -1, 0, 1), Vector(-1, high, 0, 1), Vector(high, high, 0, 1),
                                   Vector(high, -1, 0, 1)};
        for (int c = 0; c < 4; ++c)
            candidates[i].Corners[c] = corners[c];
        // The id links the rectangle to its crosshair, and the crosshair belongs to a record. This
        // is how a tap is traced back to an enemy.
        candidates[i].ElementId = crosshair->GetId();
        candidates[i].Flags = 0;
    }
    screen->SetSelectionCandidates(candidates, 3);
    AIBlackboard& board = dweller->GetBlackboard();
    const Vector middle(0.5f, 0.5f, 0.0f, 1.0f);
    // The tap hits the close and the far enemy, whose priorities are equal so far. On a tie the
    // ranged list goes first, so the far one is chosen and the close combat order stays empty.
    controller->SelectTargetAtTap(middle, false, screen);
    EXPECT_EQ(board.GetForcedTarget(NameString("ForcedTarget"))->Target.Get(), far);
    EXPECT_EQ(board.GetForcedTarget(NameString("ForcedCloseCombatTarget"))->Target.Get(), nullptr);
    // A higher priority wins across the lists; a double tap runs.
    records[0]->Priority = 1;
    controller->SelectTargetAtTap(middle, true, screen);
    EXPECT_EQ(board.GetForcedTarget(NameString("ForcedCloseCombatTarget"))->Target.Get(), near);
    EXPECT_EQ(board.GetForcedTarget(NameString("ForcedCloseCombatTarget"))->MoveMode, 1);
    // During a shooting series taps are ignored.
    Send(dweller, OSTRAK_EVENT_BEGINSHOOTINGSERIES);
    // The corner tap also hits the two crosshairs that cover the whole screen, and the near enemy
    // has priority 1 by now. The 5 is needed for the third enemy to win.
    records[2]->Priority = 5;
    // The tap (0.1, 0.9) becomes 2 * 0.1 - 1 = -0.8 across and, with the vertical axis turned
    // over, 1 - 2 * 0.9 = -0.8. Both lie between -1 and -0.5, inside the third crosshair.
    controller->SelectTargetAtTap(Vector(0.1f, 0.9f, 0.0f, 1.0f), false, screen);
    EXPECT_EQ(board.GetForcedTarget(NameString("ForcedTarget"))->Target.Get(), far);
    Send(dweller, OSTRAK_EVENT_ENDSHOOTINGSERIES);
    controller->SelectTargetAtTap(Vector(0.1f, 0.9f, 0.0f, 1.0f), false, screen);
    EXPECT_EQ(board.GetForcedTarget(NameString("ForcedTarget"))->Target.Get(), aside);
    screen->Release();
    // Released elements are only queued for deletion, so the queue has to be emptied before the
    // live count can match the one from the start.
    UIElement::ReleasePendingDeletion();
    EXPECT_EQ(UIElement::GetLiveElementCount(), live);
}

TEST_F(OstrakDwellerControllerTest, UnattackableTargetRefusesTheOrderWithItsText)
{
    OstrakItemEntity* dweller = NewCharacter(kOrigin);
    OstrakDwellerControllerComponent* controller = AddController(dweller);
    OstrakItemEntity* trader = NewEnemy(Vector(1.0f, 0.0f, 0.0f, 1.0f), {"UNATTACKABLE"});
    auto* config = new OstrakNonAttackableComponentConfig();
    config->AttackAttemptText = NameString("Txt_DontShootHim");
    config->FirstTimeText = NameString("Txt_WhoIsHe");
    Configs.emplace_back(config);
    auto* guard = static_cast<OstrakNonAttackableComponent*>(config->CreateComponent());
    trader->GetHost().AddComponent(guard);
    See(dweller, trader, true);
    // Both kinds of order are tried, and each must be refused before it changes its record: the
    // targets stay null and SetCount stays 0. The dweller says the refusal text once for each
    // attempt, which makes two entries.
    controller->SetForcedCloseCombatTarget(trader, true, false);
    controller->SetForcedTarget(trader, false);
    AIBlackboard& board = dweller->GetBlackboard();
    EXPECT_EQ(board.GetForcedTarget(NameString("ForcedCloseCombatTarget"))->Target.Get(), nullptr);
    EXPECT_EQ(board.GetForcedTarget(NameString("ForcedCloseCombatTarget"))->SetCount, 0);
    EXPECT_EQ(board.GetForcedTarget(NameString("ForcedTarget"))->Target.Get(), nullptr);
    EXPECT_EQ(Bodies[0]->Spoken, (std::vector<std::string>{"Txt_DontShootHim", "Txt_DontShootHim"}));
    EXPECT_TRUE(guard->IsEverUsed);
    // After the attempt the first-time comment is never said.
    gOstrakGameDelegate.GetFocusData()->SetSelected(dweller);
    trader->OnSeenByDweller();
    EXPECT_EQ(Bodies[0]->Spoken.size(), 2u);
    // The focus data is global and would otherwise keep pointing at a dweller that is gone after
    // the test.
    gOstrakGameDelegate.GetFocusData()->Clear();
}

TEST_F(OstrakDwellerControllerTest, NonAttackableProtectionEndsWithItsDiaryEventOrTag)
{
    auto* config = new OstrakNonAttackableComponentConfig();
    OstrakNonAttackableComponentEventsConfig event;
    event.TurnOffOnEventGroup = NameString("Story");
    event.TurnOffOnEvent = NameString("TraderBetrayed");
    config->TurnOffEvents.Add(event);
    // The event and the tag are separate ways out, and either of them is enough. One config serves
    // two enemies here, each of which leaves by a different way.
    config->TurnOffOnTag = NameString("Hostile");
    Configs.emplace_back(config);
    OstrakItemEntity* byEvent = NewEnemy(Vector(1.0f, 0.0f, 0.0f, 1.0f));
    OstrakItemEntity* byTag = NewEnemy(Vector(1.0f, 0.0f, 0.0f, 1.0f));
    auto* plain = new OstrakNonAttackableComponentConfig();
    Configs.emplace_back(plain);
    OstrakItemEntity* forever = NewEnemy(Vector(1.0f, 0.0f, 0.0f, 1.0f));
    byEvent->GetHost().AddComponent(config->CreateComponent());
    byTag->GetHost().AddComponent(config->CreateComponent());
    // This component has neither an event nor a tag to end it, so it keeps its protection through
    // the whole test.
    forever->GetHost().AddComponent(plain->CreateComponent());
    for (OstrakItemEntity* e : {byEvent, byTag, forever})
    {
        EXPECT_TRUE(e->HasTag("UNATTACKABLE"));
        Send(e, OSTRAK_EVENT_UPDATE);
        EXPECT_TRUE(e->HasTag("UNATTACKABLE"));
    }
    // The group matches but the event does not. Both have to match, so the protection remains.
    gOstrakDiary.LogPlainText(NameString("Story"), NameString("SomethingElse"));
    Send(byEvent, OSTRAK_EVENT_UPDATE);
    EXPECT_TRUE(byEvent->HasTag("UNATTACKABLE"));
    // Logging the event does not take the tag away by itself. The component notices it at its next
    // update, just as it does with the Hostile tag.
    gOstrakDiary.LogPlainText(NameString("Story"), NameString("TraderBetrayed"));
    byTag->AddTag(NameString("Hostile"));
    for (OstrakItemEntity* e : {byEvent, byTag, forever})
        Send(e, OSTRAK_EVENT_UPDATE);
    EXPECT_FALSE(byEvent->HasTag("UNATTACKABLE"));
    EXPECT_FALSE(byTag->HasTag("UNATTACKABLE"));
    EXPECT_TRUE(forever->HasTag("UNATTACKABLE"));
}

TEST_F(OstrakDwellerControllerTest, GunsWithoutAmmoAreNeitherCountedNorOffered)
{
    OstrakItemEntity* dweller = NewCharacter(kOrigin);
    OstrakDwellerControllerComponent* controller = AddController(dweller);
    // Asks for the weapons on offer and writes each as its name, a slash and the weapon used with
    // it in close combat. Nothing after the slash means that the entry has no second weapon.
    auto offered = [&] {
        OstrakDwellerWeapons answer;
        Send(dweller, OSTRAK_EVENT_GETDWELLERWEAPONS, &answer);
        std::vector<std::string> names;
        for (const OstrakDwellerWeaponEntry& entry : answer.Weapons)
            names.push_back(std::string(entry.Name.GetTextSafe()) + "/" + entry.CloseCombatName.GetTextSafe());
        return names;
    };
    bool melee = false;
    bool gun = false;
    gOstrakGlobalState.GlobalInventory.AddItems(NameString("Pistol"), 1);  // a dweller at home equips from the stock
    dweller->EquipItem(NameString("Pistol"));
    // The pistol is equipped, but without ammunition it counts for nothing. With no usable weapon
    // the offer falls back to the single entry Fists, so the list is not empty.
    EXPECT_EQ(controller->CountUsableWeapons(melee, gun), 0);
    EXPECT_EQ(offered(), (std::vector<std::string>{"Fists/"}));

    gOstrakGlobalState.GlobalInventory.AddItems(NameString("Knife"), 1);  // a dweller at home equips from the stock
    dweller->EquipItem(NameString("Knife"));
    EXPECT_EQ(controller->CountUsableWeapons(melee, gun), 1);
    EXPECT_TRUE(melee);
    EXPECT_FALSE(gun);
    // A melee weapon replaces the fists. The pistol is still equipped and still missing from the
    // offer.
    EXPECT_EQ(offered(), (std::vector<std::string>{"Knife/"}));

    gOstrakGlobalState.GlobalInventory.AddItems(NameString("Ammo"), 3);
    Send(dweller, OSTRAK_EVENT_UPDATE);  // has-ammo is read every step
    EXPECT_EQ(controller->CountUsableWeapons(melee, gun), 2);
    EXPECT_TRUE(gun);
    // Now the pistol is offered together with the knife for close combat, and the knife again
    // alone. The order is that of DwellerWeapons.
    EXPECT_EQ(offered(), (std::vector<std::string>{"Pistol/Knife", "Knife/"}));
}

TEST_F(OstrakDwellerControllerTest, CyclingPastTheEndGivesBareHandsOnlyWithoutAMeleeWeapon)
{
    OstrakItemEntity* dweller = NewCharacter(kOrigin);
    OstrakDwellerControllerComponent* controller = AddController(dweller);
    gOstrakGlobalState.GlobalInventory.AddItems(NameString("Ammo"), 3);
    // Set by hand because no update runs in this test, and the flag is otherwise refreshed from
    // the stock only in an update.
    controller->HasAmmo = true;
    gOstrakGlobalState.GlobalInventory.AddItems(NameString("Pistol"), 1);  // a dweller at home equips from the stock
    dweller->EquipItem(NameString("Pistol"));
    controller->WeaponIndex = 0;
    // The step from 0 leads past the pistol, and there is no knife to go on to. The result is -1,
    // bare hands, and false as the answer.
    EXPECT_FALSE(controller->CycleWeapon(1));
    EXPECT_EQ(controller->WeaponIndex, -1);

    gOstrakGlobalState.GlobalInventory.AddItems(NameString("Knife"), 1);  // a dweller at home equips from the stock
    dweller->EquipItem(NameString("Knife"));
    controller->WeaponIndex = 1;
    // With a knife equipped there is no stop at -1. Forward from the knife at 1 wraps around to
    // the pistol at 0, and backward from 0 returns to 1.
    EXPECT_TRUE(controller->CycleWeapon(1));
    EXPECT_EQ(controller->WeaponIndex, 0);
    EXPECT_TRUE(controller->CycleWeapon(-1));
    EXPECT_EQ(controller->WeaponIndex, 1);

    // Entering combat takes the first equipped weapon in hand.
    OstrakCombatModeRequest on;
    on.Mode = true;
    Send(dweller, OSTRAK_EVENT_SETCOMBATMODE, &on);
    EXPECT_TRUE(controller->CombatMode);
    // The index was 1 before, so entering combat does not keep the last choice but starts again
    // from the front of the list.
    EXPECT_EQ(controller->WeaponIndex, 0);
    EXPECT_EQ(Bodies[0]->Carried.back(), "Pistol");
    // Set because a gun is in hand and a knife is equipped as well. It changes the range at which
    // targets count as close, since the knife's range is used then.
    EXPECT_TRUE(controller->UseKnifeInCloseCombat);
}

TEST_F(OstrakDwellerControllerTest, CloseCombatRangeFollowsCoverAndTheWeaponInHand)
{
    OstrakItemEntity* dweller = NewCharacter(kOrigin);
    OstrakDwellerControllerComponent* controller = AddController(dweller);
    // With nothing in hand the general range of 5 applies; the pistol then brings its own 6.
    EXPECT_FLOAT_EQ(controller->GetCloseCombatRange(), 5.0f);
    dweller->GetBlackboard().GetCarriedItem(NameString("CarriedItem"))->ItemConfig =
        gOstrakItemConfig.GetEntryByName(NameString("Pistol"));
    EXPECT_FLOAT_EQ(controller->GetCloseCombatRange(), 6.0f);
    // A gun with a knife for close combat measures with the knife.
    controller->UseKnifeInCloseCombat = true;
    EXPECT_FLOAT_EQ(controller->GetCloseCombatRange(), 2.0f);
    // Cover comes before everything else: 1.5 applies even though the gun and the knife flag are
    // still set.
    Bodies[0]->InCover = true;
    EXPECT_FLOAT_EQ(controller->GetCloseCombatRange(), 1.5f);
}

TEST_F(OstrakDwellerControllerTest, WalkOrderWhileRunningKeepsRunningThenRepeatsAsAWalk)
{
    {
        OstrakItemEntity* dweller = NewCharacter(kOrigin);
        AddController(dweller);
        FakeBody* body = Bodies.back();
        // The body reports a run in progress. Without it the walk order would be carried out as a
        // walk at once and nothing would be left to repeat.
        body->Moving = 1;
        body->MoveMode = 1;
        OstrakGoToOrder order;
        order.Position = Vector(4.0f, 0.0f, 2.0f, 1.0f);
        Send(dweller, OSTRAK_EVENT_ORDERDWELLERTOGO, &order);
        // A reference to the record on the blackboard, so the checks after each update read its
        // current state.
        const MovementRequest& request =
            *dweller->GetBlackboard().GetMovementRequest(NameString("ForcedDestination"));
        // The order asked for a walk, but the request says 1, a run. The dweller does not slow
        // down abruptly; the walk is kept for later.
        EXPECT_EQ(request.MoveMode, 1u);
        EXPECT_EQ(request.RequestCounter, 1u);
        // Four flags are summed, so 4 means that each of them is 1.
        EXPECT_EQ(request.GoalMustBeStandable + request.ControllerFlag1 + request.ControllerFlag2 + request.Issued, 4);
        EXPECT_FLOAT_EQ(request.Destination.v[3].x, 4.0f);
        EXPECT_FLOAT_EQ(request.Destination.v[3].z, 2.0f);
        // At 0.5 s the walk is not due yet, and at 0.6 s it is. The counter then goes from 1 to 2
        // with MoveMode 0 and the same destination. This delay runs on the gameplay clock, not on
        // the update steps.
        Advance(0.5f);
        Send(dweller, OSTRAK_EVENT_UPDATE);
        EXPECT_EQ(request.RequestCounter, 1u);
        Advance(0.1f);
        Send(dweller, OSTRAK_EVENT_UPDATE);
        EXPECT_EQ(request.RequestCounter, 2u);
        EXPECT_EQ(request.MoveMode, 0u);
        EXPECT_FLOAT_EQ(request.Destination.v[3].x, 4.0f);
        // Once repeated, the walk is no longer pending.
        Advance(1.0f);
        Send(dweller, OSTRAK_EVENT_UPDATE);
        EXPECT_EQ(request.RequestCounter, 2u);
    }
}

TEST_F(OstrakDwellerControllerTest, TheRunningTagTimesOutInTheStepsOwnTimes)
{
    // Steps of half a second: the 3 s tag goes with the sixth.
    OstrakItemEntity* dweller = NewCharacter(kOrigin);
    AddController(dweller);
    OstrakGoToOrder order;
    order.Run = true;
    Send(dweller, OSTRAK_EVENT_ORDERDWELLERTOGO, &order);
    // Replaces the 0.1 s step from SetUp. Five updates make 2.5 s and the sixth reaches the 3 s of
    // DwellerRunningTagDuration; a tag counted in fixed steps would last longer.
    gGame.GameTimer.Tick(0.5f);
    for (int i = 0; i < 5; ++i)
        Send(dweller, OSTRAK_EVENT_UPDATE);
    EXPECT_TRUE(dweller->HasTag("Running"));
    Send(dweller, OSTRAK_EVENT_UPDATE);
    EXPECT_FALSE(dweller->HasTag("Running"));
}

TEST_F(OstrakDwellerControllerTest, RunOrderTagsTheDwellerRunningUntilTheTagTimesOut)
{
    OstrakItemEntity* dweller = NewCharacter(kOrigin);
    OstrakDwellerControllerComponent* controller = AddController(dweller);
    OstrakGoToOrder order;
    order.Run = true;
    Send(dweller, OSTRAK_EVENT_ORDERDWELLERTOGO, &order);
    EXPECT_TRUE(dweller->HasTag("Running"));
    // The request to run is used up by the order itself and does not stay set for a later one.
    EXPECT_FALSE(controller->RunRequested);
    // 29 steps of 0.1 s make 2.9 s, just short of the 3 s. Two more make 3.1 s, one step beyond
    // the limit to allow for rounding.
    for (int i = 0; i < 29; ++i)
        Send(dweller, OSTRAK_EVENT_UPDATE);
    EXPECT_TRUE(dweller->HasTag("Running"));
    Send(dweller, OSTRAK_EVENT_UPDATE);
    Send(dweller, OSTRAK_EVENT_UPDATE);
    EXPECT_FALSE(dweller->HasTag("Running"));
    // Only a hit allows the tag again.
    Send(dweller, OSTRAK_EVENT_ORDERDWELLERTOGO, &order);
    EXPECT_FALSE(dweller->HasTag("Running"));
    OstrakHitRecord hit;
    hit.HitType = 1;
    // The hit lifts the block that the expired tag left behind, but does not set the tag itself.
    // The next run order does that.
    Send(dweller, OSTRAK_EVENT_REDUCEHP, &hit);
    Send(dweller, OSTRAK_EVENT_ORDERDWELLERTOGO, &order);
    EXPECT_TRUE(dweller->HasTag("Running"));
}

TEST_F(OstrakDwellerControllerTest, CrouchModeOnlyAtLocationsAndItsSpeed)
{
    OstrakItemEntity* dweller = NewCharacter(kOrigin);
    OstrakDwellerControllerComponent* controller = AddController(dweller);
    bool crouch = true;
    Send(dweller, OSTRAK_EVENT_SETCROUCHMODE, &crouch);
    bool answer = true;
    Send(dweller, OSTRAK_EVENT_ISINCROUCHMODE, &answer);
    // The answer starts as true, so the false can only have been written by the controller.
    EXPECT_FALSE(answer);  // in the shelter nothing changes
    const MovementRequest& request = *dweller->GetBlackboard().GetMovementRequest(NameString("ForcedDestination"));
    // Called directly, which skips the check for the location that the event makes. Crouching sets
    // the destination's MoveMode to 0, and standing up sets it to 1.
    controller->EnterCrouchMode();
    Send(dweller, OSTRAK_EVENT_ISINCROUCHMODE, &answer);
    EXPECT_TRUE(answer);
    EXPECT_EQ(request.MoveMode, 0u);
    controller->LeaveCrouchMode();
    EXPECT_FALSE(controller->CrouchMode);
    EXPECT_EQ(request.MoveMode, 1u);
}

TEST_F(OstrakDwellerControllerTest, ItemUseThroughAnActionStartsItThroughTheMovement)
{
    OstrakItemEntity* dweller = NewCharacter(kOrigin);
    AddController(dweller);
    OstrakItemEntity* bench = NewCharacter(kOrigin);
    OstrakItemUseRequest through;
    through.Item = bench;
    through.Action = bench->AddAction("SitAction");
    // Any value but 0 is treated as yes here: the 3 arrives at the movement as a plain 1 in
    // ThroughMovement.
    through.ThroughAction = 3;
    through.StartInLoop = 1;
    Send(dweller, OSTRAK_EVENT_USEITEM, &through);
    // The movement reads its own start record, never the use request.
    ASSERT_EQ(Bodies[0]->Started.size(), 1u);
    EXPECT_EQ(Bodies[0]->Started[0].Action, through.Action);
    EXPECT_EQ(Bodies[0]->Started[0].ThroughMovement, 1);
    EXPECT_EQ(Bodies[0]->Started[0].StartInLoop, 1);
    const MovementRequest& request = *dweller->GetBlackboard().GetMovementRequest(NameString("ForcedDestination"));
    // The action itself takes the dweller to the item, so no walking request may be made as well.
    EXPECT_EQ(request.RequestCounter, 0u);

    // Otherwise the dweller walks there; a force touch of exactly a third
    // does not run.
    const float saved[2] = {gGame.ForceTouch[0], gGame.ForceTouch[1]};
    // 1.0 of a maximum of 3.0 is exactly a third and walks, while 1.01 is just above it and runs.
    // The limit is therefore a strict comparison.
    for (float force : {1.0f, 1.01f})
    {
        gGame.ForceTouch[0] = force;
        gGame.ForceTouch[1] = 3.0f;
        OstrakItemUseRequest walk;
        // The dweller walks to the stop transform of the request, whose row 3 is the position, and
        // no item or action is needed for that.
        walk.StopTransform.v[3] = Vector(2.0f, 0.0f, 1.0f, 1.0f);
        Send(dweller, OSTRAK_EVENT_USEITEM, &walk);
        EXPECT_EQ(request.MoveMode, force > 1.0f ? 1u : 0u);
        EXPECT_FLOAT_EQ(request.Destination.v[3].x, 2.0f);
    }
    // The force touch values belong to the global game and are not covered by TearDown.
    gGame.ForceTouch[0] = saved[0];
    gGame.ForceTouch[1] = saved[1];
    EXPECT_EQ(Bodies[0]->Started.size(), 1u);
}

TEST_F(OstrakDwellerControllerTest, AnswersItsStateQuestions)
{
    OstrakItemEntity* dweller = NewCharacter(kOrigin);
    OstrakDwellerControllerComponent* controller = AddController(dweller);
    // The cast is allowed because the config was created as a plain object in AddController; only
    // the accessor adds the const.
    auto* config = const_cast<OstrakDwellerControllerConfig*>(controller->GetControllerConfig());
    config->GuardMult = 1.75f;
    float guard = 0.0f;
    Send(dweller, OSTRAK_EVENT_GET_GUARD_MULTIPLIER, &guard);
    EXPECT_FLOAT_EQ(guard, 1.75f);
    int32_t state = 3;
    Send(dweller, OSTRAK_EVENT_SET_DWELLER_STATE, &state);
    // Overwritten before the question, so the 3 must come from the controller and not from the
    // variable that was used to set it.
    state = -1;
    Send(dweller, OSTRAK_EVENT_GET_DWELLER_STATE_INFO, &state);
    EXPECT_EQ(state, 3);
    Send(dweller, OSTRAK_EVENT_RESET_DWELLER_STATE);
    // The reset leads to state 5, the same one a kid gets when woken, and not to 0, which is a
    // sleeping state.
    EXPECT_EQ(controller->DwellerState, 5);
    // Being shot switches combat mode on through the dweller's own event.
    Send(dweller, OSTRAK_EVENT_ONBEINGSHOT);
    bool combat = false;
    Send(dweller, OSTRAK_EVENT_ISINCOMBATMODE, &combat);
    EXPECT_TRUE(combat);
}
}  // namespace

namespace
{
TEST_F(OstrakDwellerControllerTest, SavedStateIsTheFourPropertiesAndRestoresTheBlackboardDays)
{
    OstrakItemEntity* dweller = NewCharacter(kOrigin);
    OstrakDwellerControllerComponent* saved = AddController(dweller);
    saved->DwellerState = 3;
    saved->ComfortState = 1;
    saved->DaysSinceJoin = 7;
    OstrakApplyRecoveryInfo recovery;
    recovery.ParameterName = NameString("Tired");
    recovery.Modifier = -2.5f;
    saved->Recovery.Add(recovery);
    saved->CombatMode = true;  // run-time state is not stored
    // The first call has no buffer and only returns the size needed; the second writes into a
    // string of that size. Both must see the same state, so nothing may change in between.
    std::string bytes(saved->SolidSerialize(nullptr, 0), '\0');
    saved->SolidSerialize(&bytes[0], 0);

    OstrakItemEntity* other = NewCharacter(kOrigin);
    OstrakDwellerControllerComponent* loaded = AddController(other);
    // The end of the buffer is passed as a limit, and the result is the number of bytes read.
    // Equality with the size shows that reading and writing agree on the layout.
    ASSERT_EQ(loaded->SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0), uint32_t(bytes.size()));
    EXPECT_EQ(loaded->DwellerState, 3);
    EXPECT_EQ(loaded->ComfortState, 1);
    EXPECT_EQ(loaded->DaysSinceJoin, 7);
    ASSERT_EQ(loaded->Recovery.Size(), 1);
    EXPECT_EQ(loaded->Recovery[0].ParameterName, NameString("Tired"));
    EXPECT_FLOAT_EQ(loaded->Recovery[0].Modifier, -2.5f);
    EXPECT_FALSE(loaded->CombatMode);
    // The days also live on the blackboard, which is not part of the saved bytes. Loading has to
    // write them there again, or readers of the blackboard would still see the old count.
    EXPECT_EQ(other->GetBlackboard().GetInt(NameString("DaysSinceJoin"), 0), 7);
}
}  // namespace

namespace
{
TEST_F(OstrakDwellerControllerTest, LeavingTheShelterAndStoppingTheAiDropTheDwellersMarks)
{
    const DynArray<NameString> savedTags = gOstrakMainParams.DwellerTagsToRemove;
    gOstrakMainParams.DwellerTagsToRemove.Clear();
    gOstrakMainParams.DwellerTagsToRemove.Add(NameString("DuringCheer"));
    gOstrakMainParams.DwellerTagsToRemove.Add(NameString("Private"));
    OstrakItemEntity* dweller = NewCharacter(kOrigin);
    AddController(dweller);
    dweller->AddTag(NameString("DuringCheer"));
    dweller->AddTag(NameString("Private"));
    dweller->AddTag(NameString("Kid"));
    // Removes the tags named in DwellerTagsToRemove and leaves the others, so Kid survives. The
    // dweller stays a member, as the index check after it shows.
    Send(dweller, OSTRAK_EVENT_ONSTOPAI);
    EXPECT_FALSE(dweller->HasTag("DuringCheer"));
    EXPECT_FALSE(dweller->HasTag("Private"));
    EXPECT_TRUE(dweller->HasTag("Kid"));
    ASSERT_GE(gOstrakScene->GetDwellerIndex(dweller), 0);
    // Leaving is the reverse of joining: the dweller is out of the scene's list and loses the
    // Dweller tag. Its behaviour trees go as well, so nothing steers it any longer.
    Send(dweller, OSTRAK_EVENT_LEAVESHELTER);
    EXPECT_EQ(gOstrakScene->GetDwellerIndex(dweller), -1);
    EXPECT_FALSE(dweller->HasTag("Dweller"));
    EXPECT_EQ(dweller->GetBehaviourTrees().Size(), 0);
    gOstrakMainParams.DwellerTagsToRemove = savedTags;
}
}  // namespace

// ---- Sleeping places and random placement

class OstrakDwellerSleepTest : public OstrakDwellerControllerTest
{
protected:
    // Starts from empty spawn point lists, so a dweller can only be sent to points that the test
    // itself has made.
    void SetUp() override
    {
        OstrakDwellerControllerTest::SetUp();
        SavedPoints = gOstrakScenariosConfig.ShelterSpawnPoints;
        SavedChildPoints = gOstrakScenariosConfig.ShelterChildrenSpawnPoints;
        gOstrakScenariosConfig.ShelterSpawnPoints.Clear();
        gOstrakScenariosConfig.ShelterChildrenSpawnPoints.Clear();
        SavedBedTag = gOstrakNameStringConstants.SleepInBedTag;
        gOstrakNameStringConstants.SleepInBedTag = NameString("SleepInBed");
    }
    void TearDown() override
    {
        gOstrakScenariosConfig.ShelterSpawnPoints = SavedPoints;
        gOstrakScenariosConfig.ShelterChildrenSpawnPoints = SavedChildPoints;
        gOstrakNameStringConstants.SleepInBedTag = SavedBedTag;
        // Puts the shared generator back to the seed that a C program starts with, so the order of
        // the tests does not change what later ones draw.
        std::srand(1);
        OstrakDwellerControllerTest::TearDown();
    }
    // Named points at x = 10, 20, 30 ...
    std::vector<OstrakItemEntity*> SpawnPoints(std::vector<const char*> names, bool children = false)
    {
        std::vector<OstrakItemEntity*> points;
        for (const char* name : names)
        {
            OstrakItemEntity* point = NewCharacter(Vector(10.0f * float(points.size() + 1), 0.0f, 0.0f, 1.0f));
            // The config lists points by name only, so the entity has to carry the same name to be
            // found.
            point->SetName(name);
            (children ? gOstrakScenariosConfig.ShelterChildrenSpawnPoints : gOstrakScenariosConfig.ShelterSpawnPoints)
                .Add(NameString(name));
            points.push_back(point);
        }
        return points;
    }
    OstrakItemEntity* Bed(const Vector& at)
    {
        OstrakItemEntity* bed = NewCharacter(at);
        bed->AddTag(NameString("SleepInBed"));
        // The order of the two actions matters to the tests: GetAction(0) is the adult's way into
        // the bed and GetAction(1) the kid's.
        bed->AddAction("UseItemAction")->AddTagName(NameString("UseBed"));
        bed->AddAction("UseItemAction")->AddTagName(NameString("UseBedKid"));
        return bed;
    }
    static void SetState(OstrakItemEntity* dweller, int32_t state) { Send(dweller, OSTRAK_EVENT_SET_DWELLER_STATE, &state); }
    static void Sleep(OstrakItemEntity* dweller, int32_t index)
    {
        OstrakSleepRequest request;
        request.Taken = index;
        Send(dweller, OSTRAK_EVENT_REQUEST_SLEEP, &request);
    }

    DynArray<NameString> SavedPoints;
    DynArray<NameString> SavedChildPoints;
    NameString SavedBedTag;
};

TEST_F(OstrakDwellerSleepTest, NotTiredDwellersGoToAFreeSpawnPointInRandOrder)
{
    std::vector<OstrakItemEntity*> points = SpawnPoints({"S0", "S1", "S2"});
    // Tired level 0: in bed it keeps sleeping; on the floor it gets up.
    OstrakItemEntity* inBed = NewCharacter(kOrigin);
    OstrakDwellerControllerComponent* bedController = AddController(inBed);
    SetState(inBed, 1);
    // Sent without a record, so there is no bed index. A rested dweller in bed keeps its state and
    // asks for no place.
    Send(inBed, OSTRAK_EVENT_REQUEST_SLEEP);
    EXPECT_EQ(bedController->DwellerState, 1);
    EXPECT_EQ(bedController->PlaceRequests, 0);

    // glibc's rand() after srand(1): 1804289383, 846930886, 1681692777.
    std::vector<OstrakItemEntity*> sleepers;
    std::vector<OstrakDwellerControllerComponent*> controllers;
    for (int i = 0; i < 3; ++i)
    {
        sleepers.push_back(NewCharacter(kOrigin));
        controllers.push_back(AddController(sleepers.back()));
        SetState(sleepers.back(), 0);
    }
    // Seeded after the sleepers have been created, so that nothing drawn while creating them can
    // shift the numbers.
    std::srand(1);
    // Each draw picks among the points still free: 1804289383 % 3 = 1 gives S1 of the three,
    // 846930886 % 2 = 0 gives S0 of the two left, and then only S2 remains.
    std::vector<OstrakItemEntity*> order = {points[1], points[0], points[2]};
    for (size_t i = 0; i < order.size(); ++i)
    {
        OstrakItemEntity* expected = order[i];
        OstrakItemEntity* dweller = sleepers[i];
        OstrakDwellerControllerComponent* controller = controllers[i];
        Send(dweller, OSTRAK_EVENT_REQUEST_SLEEP);
        EXPECT_EQ(controller->DwellerState, 5);
        EXPECT_FLOAT_EQ(dweller->GetGlobalPosition().x, expected->GetGlobalPosition().x);
        // The flag on the point marks it as taken. It is what keeps the next dweller from being
        // sent to the same place.
        EXPECT_TRUE(expected->CheckFlag(OstrakDwellerControllerComponent::SPAWNPOINT_TAKEN_FLAG));
    }
    // Every point taken: nobody moves; a repositioned dweller stays once.
    OstrakItemEntity* last = NewCharacter(kOrigin);
    AddController(last);
    Send(last, OSTRAK_EVENT_PLACE_IN_RANDOM_POSITION);
    EXPECT_FLOAT_EQ(last->GetGlobalPosition().x, 0.0f);
    // Frees S0 again, so that from here on only the tag can keep the dweller where it is.
    points[0]->ClearFlags(OstrakDwellerControllerComponent::SPAWNPOINT_TAKEN_FLAG, false);
    last->AddTag(NameString("AlreadyRepositioned"));
    Send(last, OSTRAK_EVENT_PLACE_IN_RANDOM_POSITION);
    EXPECT_FLOAT_EQ(last->GetGlobalPosition().x, 0.0f);
    // The tag works once: the first request removes it and moves nobody, and the next one sends
    // the dweller to S0 at x = 10.
    EXPECT_FALSE(last->HasTag("AlreadyRepositioned"));
    Send(last, OSTRAK_EVENT_PLACE_IN_RANDOM_POSITION);
    EXPECT_FLOAT_EQ(last->GetGlobalPosition().x, 10.0f);
}

TEST_F(OstrakDwellerSleepTest, AKidTakesAChildPointFirst)
{
    std::vector<OstrakItemEntity*> general = SpawnPoints({"G0"});
    std::vector<OstrakItemEntity*> child = SpawnPoints({"C0"}, true);
    OstrakItemEntity* kid = NewCharacter(kOrigin);
    kid->AddTag(NameString("Kid"));
    AddController(kid);
    Send(kid, OSTRAK_EVENT_PLACE_IN_RANDOM_POSITION);
    EXPECT_FLOAT_EQ(kid->GetGlobalPosition().x, child[0]->GetGlobalPosition().x);
    // Back to the origin, so that the second placement shows as a move of its own.
    kid->SetGlobalPosition(kOrigin);
    Send(kid, OSTRAK_EVENT_PLACE_IN_RANDOM_POSITION);
    EXPECT_FLOAT_EQ(kid->GetGlobalPosition().x, general[0]->GetGlobalPosition().x);
}

TEST_F(OstrakDwellerSleepTest, BedsByIndexKidsInTheFirstAndAMatWithoutABed)
{
    std::vector<OstrakItemEntity*> beds = {Bed(Vector(5, 0, 0, 1)), Bed(Vector(6, 0, 0, 1)), Bed(Vector(7, 0, 0, 1))};
    struct Case
    {
        bool kid;
        int32_t index;
        // The beds stand at x = 5, 6 and 7. An adult with index 1 gets the one at 6, a kid gets
        // the first whatever its index, and index 5 is beyond the three beds.
        int32_t bed;  // -1: none
    } cases[] = {{false, 1, 1}, {true, 3, 0}, {false, 5, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kid " << c.kid << " index " << c.index);
        OstrakItemEntity* dweller = NewCharacter(kOrigin);
        // Tired level 2, as a dweller at level 0 is handled as not tired and would not be put to
        // bed.
        dweller->SetParameterValue(NameString("Tired"), 2, 2.0f);
        if (c.kid)
            dweller->AddTag(NameString("Kid"));
        OstrakDwellerControllerComponent* controller = AddController(dweller);
        SetState(dweller, 1);
        Sleep(dweller, c.index);
        FakeBody* body = Bodies.back();
        if (c.bed >= 0)
        {
            EXPECT_EQ(controller->DwellerState, 1);
            EXPECT_FLOAT_EQ(dweller->GetGlobalPosition().x, beds[c.bed]->GetGlobalPosition().x);
            ASSERT_EQ(body->Started.size(), 1u);
            EXPECT_EQ(body->Started[0].Action, beds[c.bed]->GetAction(c.kid ? 1 : 0));
            // The sleep action starts in its loop, so the dweller is lying down at once instead of
            // first acting out getting into bed.
            EXPECT_EQ(body->Started[0].StartInLoop, 1);
        }
        else
        {
            // No bed of that index: the mat where the dweller stands (no
            // mat template here, so nothing starts).
            EXPECT_EQ(controller->DwellerState, 0);
            EXPECT_FLOAT_EQ(dweller->GetGlobalPosition().x, 0.0f);
            EXPECT_EQ(body->Started.size(), 0u);
        }
    }

    // A repositioned dweller skips its bed placement once.
    OstrakItemEntity* moved = NewCharacter(kOrigin);
    moved->SetParameterValue(NameString("Tired"), 2, 2.0f);
    moved->AddTag(NameString("AlreadyRepositioned"));
    AddController(moved);
    SetState(moved, 1);
    Sleep(moved, 2);
    // Without the tag, index 2 would have put the dweller on the bed at x = 7. The tag is removed
    // in the same step, so the next sleep request places it again.
    EXPECT_FLOAT_EQ(moved->GetGlobalPosition().x, 0.0f);
    EXPECT_FALSE(moved->HasTag("AlreadyRepositioned"));
}

namespace
{
bool MarkerTestBinaryData() { return true; }

// A click on an enemy marker's crosshair as the HUD delivers it, straight
// to the element.
void ClickCrosshair(UIElement* crosshair, uint32_t type)
{
    // The tap position is left at its default, which is why the test below makes the tapped
    // crosshair larger than the screen.
    UIEvent click;
    click.Type = type;
    click.Target = crosshair;
    click.Flags = UIEVENTRECORD_DIRECT;
    UIElement::DispatchEvent(crosshair, click);
}

TEST_F(OstrakDwellerControllerTest, ClickOnAnEnabledEnemyMarkerMakesThatEnemyTheForcedTarget)
{
    // The markers are built by the HUD of the current game state from its
    // recipe "UI/GameUI" (with the button "CROSSHAIR").
    PanelTest::MountedTemplates templates;
    ASSERT_TRUE(templates.Mount(PanelTest::CompileRecipeScript("ui_hud_screen_recipes.py", "brenil_marker_hud_")));
    // Set before the game state is made current, because the HUD is built then and reads its
    // recipe in this mode.
    OstrakGameDelegate::BinaryDataMode = &MarkerTestBinaryData;
    auto* game = new OstrakGameStateGame("Game");
    gOstrakGameDelegate.AddGameState(game);
    TestSupport::Stderr([&] { gOstrakGameDelegate.MakeCurrentState(game); });
    OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud();
    ASSERT_NE(hud, nullptr);

    OstrakItemEntity* dweller = NewCharacter(kOrigin);
    OstrakDwellerControllerComponent* controller = AddController(dweller);
    gOstrakMainParams.EnableToggleWeaponButton = false;
    OstrakItemEntity* far = NewEnemy(Vector(0.0f, 0.0f, 9.0f, 1.0f));
    OstrakItemEntity* aside = NewEnemy(Vector(0.0f, 0.0f, 12.0f, 1.0f));
    // The HUD already exists at this point, so each new record gets a crosshair of its own. Seen
    // earlier, the enemies would have no marker to click on.
    See(dweller, far, true);
    See(dweller, aside, true);
    DwellerTargetingList* ranged = controller->GetRangedTargets();
    ASSERT_EQ(ranged->Size(), 2);
    UIElement* crosshairs[2] = {(*ranged)[0].Crosshair.Get(), (*ranged)[1].Crosshair.Get()};
    ASSERT_NE(crosshairs[0], nullptr);
    ASSERT_NE(crosshairs[1], nullptr);
    Entity* tapped = (*ranged)[1].Target.Get();
    // The tapped enemy's crosshair covers the whole screen (the tap lands
    // at its corner); the other's lies off screen.
    SelectionCandidate candidates[2];
    for (int i = 0; i < 2; ++i)
    {
        // The visible screen goes from -1 to 1. The tapped crosshair spans -2 to 2 and holds every
        // point of it, while the other spans 3 to 4 and cannot be hit.
        const float low = i == 1 ? -2.0f : 3.0f, high = i == 1 ? 2.0f : 4.0f;
        const Vector corners[4] = {Vector(low, low, 0, 1), Vector(low, high, 0, 1), Vector(high, high, 0, 1),
                                   Vector(high, low, 0, 1)};
        for (int c = 0; c < 4; ++c)
            candidates[i].Corners[c] = corners[c];
        candidates[i].ElementId = crosshairs[i]->GetId();
        candidates[i].Flags = 0;
    }
    hud->SetSelectionCandidates(candidates, 2);
    AIForcedTarget* forced = dweller->GetBlackboard().GetForcedTarget(NameString("ForcedTarget"));
    ASSERT_NE(forced, nullptr);

    // A disabled crosshair takes no tap.
    crosshairs[1]->SetEnable(false);
    ClickCrosshair(crosshairs[1], UIEVENT_CLICK);
    EXPECT_EQ(forced->Target.Get(), nullptr);
    // Enabled, a click chooses the tapped enemy (walking), a double click
    // makes the dweller run to it.
    crosshairs[1]->SetEnable(true);
    ClickCrosshair(crosshairs[1], UIEVENT_CLICK);
    EXPECT_EQ(forced->Target.Get(), tapped);
    EXPECT_EQ(forced->MoveMode, 0);
    // Emptied so that the double click has to set the target again. Otherwise the target left by
    // the single click would satisfy the next check.
    forced->Target = nullptr;
    ClickCrosshair(crosshairs[1], UIEVENT_DOUBLECLICK);
    EXPECT_EQ(forced->Target.Get(), tapped);
    EXPECT_EQ(forced->MoveMode, 1);

    // Both records are dropped while the HUD still exists, so that the markers go before the
    // screen that holds them.
    See(dweller, far, false);
    See(dweller, aside, false);
    TestSupport::Stderr([] { gOstrakGameDelegate.DestroyGameStates(); });
    // The hook is static and would otherwise stay on for later tests. The screen stack and the
    // pending deletions are cleared last, after the game states are gone.
    OstrakGameDelegate::BinaryDataMode = &OstrakGameDelegate::DefaultBinaryDataMode;
    gGame.ScreenStack.Clear(false);
    UIElement::ReleasePendingDeletion();
}
}  // namespace
