/*
 * Exercises single operations of a game entity in a scene built by the shared fixture: tags,
 * focus, death, cover and spawn placement. Probe components write the events they receive into the
 * shared gEvents log as "name:event id", and the tests count those lines to learn what the entity
 * sent. Results are steered from outside, through a static hook, template fields, probe
 * configurations and the global location states, so these have to be set before the call under
 * test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Data/OstrakLocationStateInfo.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Support/OstrakLocationTestSupport.h"
#include "Support/TestHelpers.h"

namespace
{
using LocationTest::gEvents;
using TestSupport::Stderr;

// The reply of the night-scavenge hook. It is a global because the hook is a plain function
// without parameters.
bool gOnScavenge = false;
bool OnScavenge() { return gOnScavenge; }

int EventCount(const std::string& line) { return int(std::count(gEvents.begin(), gEvents.end(), line)); }

class OstrakGameEntityOperationsTest : public LocationTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // The flag outlives a single test, so it is cleared here before the hook is installed.
        gOnScavenge = false;
        OstrakGameEntity::IsNightScavenge = &OnScavenge;
    }
};
}  // namespace

TEST_F(OstrakGameEntityOperationsTest, TagsAreKeptOnceAndRemovedEverywhere)
{
    OstrakGameEntity* e = MakeCharacter("Probe", 0.0f);
    e->AddTag(NameString("Hungry"));
    e->AddTag(NameString("Hungry"));
    EXPECT_EQ(e->GetTagCount(), 1);
    e->Tags.Add(NameString("Cold"));
    e->Tags.Add(NameString("Cold"));  // stored data may hold a tag twice
    // Tags.Add goes round the duplicate check of AddTag, so three entries exist here; RemoveTag
    // has to take out both "Cold" entries, not just the first.
    e->RemoveTag(NameString("Cold"));
    EXPECT_EQ(e->GetTagCount(), 1);
    EXPECT_TRUE(e->HasTag("Hungry"));
    EXPECT_TRUE(e->HasTagName(NameString("Hungry")));
    EXPECT_EQ(e->GetTag(0), NameString("Hungry"));
    // An index past the end gives an empty name instead of failing.
    EXPECT_TRUE(e->GetTag(1).IsEmpty());
}

TEST_F(OstrakGameEntityOperationsTest, FocusCountsHighlightsAndTellsTheComponents)
{
    OstrakGameEntity* e = MakeCharacter("Probe", 0.0f, Probe());
    e->SetFocus(true);
    e->SetFocus(true);
    e->SetFocus(false);
    // The counter and the flag are separate: after true, true, false the entity is unfocused while
    // its counter still stands at 1.
    EXPECT_EQ(e->HighlightCounter, 1);
    EXPECT_FALSE(e->Focused);
    // The event goes out for all three calls, also for the second, which leaves Focused as it was.
    EXPECT_EQ(EventCount("Probe:" + std::to_string(OSTRAK_EVENT_FOCUS)), 3);
}

TEST_F(OstrakGameEntityOperationsTest, DeathSchedulesDestructionOnlyWhereTheRulesSay)
{
    const struct
    {
        bool Dweller, Scavenge, DestroyOnDeath, Killed;
    } cases[] = {
        {true, false, false, true},   // a dweller at home
        {true, true, false, false},   // a dweller on a night scavenge
        {true, true, true, true},     // ... whose template destroys it anyway
        {false, false, false, false}, // not a dweller
    };
    for (const auto& c : cases)
    {
        CharacterTemplate.DestroyOnDeath = c.DestroyOnDeath;
        gOnScavenge = c.Scavenge;
        OstrakGameEntity* e = MakeCharacter("Victim", 0.0f, Probe());
        if (c.Dweller)
            e->SetGroup(e->GetGroup() | OSTRAK_GROUP_DWELLER);
        // Cleared after creation, so the counts below cover the two Die calls alone.
        gEvents.clear();
        e->Die(NameString("Hunger"));
        e->Die(NameString("Hunger"));  // nothing the second time
        EXPECT_TRUE(e->IsDead());
        EXPECT_TRUE(e->HasTag("Dead"));
        EXPECT_EQ(EventCount("Victim:" + std::to_string(OSTRAK_EVENT_DIE)), 1);
        EXPECT_EQ(EventCount("Victim:" + std::to_string(OSTRAK_EVENT_SHUTUP)), 1);
        EXPECT_EQ(gOstrakScene->IsKillScheduled(e), c.Killed);
        // The safe pointer reads null once the entity is gone; e itself must not be touched after
        // the tick unless alive still holds it.
        SafePointer<OstrakGameEntity> alive(e);
        Stderr([] { gOstrakScene->Tick(); });
        EXPECT_EQ(alive.Get() == nullptr, c.Killed);
        // A survivor is taken out so that the next case starts without an earlier victim in the
        // scene.
        if (alive.Get())
            gOstrakScene->RemoveEntity(e);
    }
}

TEST_F(OstrakGameEntityOperationsTest, UnansweredQuestionsGiveTheirDefaults)
{
    OstrakGameEntity* e = MakeCharacter("Probe", 0.0f);
    EXPECT_EQ(e->GetComponentId(NameString("Nobody")), -1);
    EXPECT_FALSE(e->IsDrinker());
    EXPECT_FALSE(e->IsDuringMovement());
    EXPECT_FALSE(e->IsInDoubleSidedCover());
    EXPECT_EQ(e->GetSoundEntryVolumeMultiplier(NameString("Steps")), 1.0f);
    LocationProbeConfig* smoker = Probe();
    smoker->SmokeNeed = 0;
    // A need of 0 is enough for a yes, so zero must not be treated as "no answer".
    EXPECT_TRUE(MakeCharacter("Smoker", 0.0f, smoker)->IsDrinker());
}

TEST_F(OstrakGameEntityOperationsTest, AOneSidedCoverProtectsFromTheFarSideOnly)
{
    OstrakItemEntity* wall = MakeItem("Wall", 1.0f);
    LocationProbeConfig* probe = Probe();
    probe->Cover = wall;
    OstrakGameEntity* e = MakeCharacter("Soldier", 0.0f, probe);
    // The soldier stands at x = 0 and the wall at x = 1, so a point at x = 2 has the wall in
    // between and one at x = -1 does not.
    EXPECT_TRUE(e->IsCoveredFrom(Vector(2.0f, 0.0f, 0.0f, 1.0f)));
    EXPECT_FALSE(e->IsCoveredFrom(Vector(-1.0f, 0.0f, 0.0f, 1.0f)));
    EXPECT_EQ(e->GetCoverBetween(Vector(2.0f, 0.0f, 0.0f, 1.0f)), wall);
    EXPECT_EQ(e->GetCoverBetween(Vector(-1.0f, 0.0f, 0.0f, 1.0f)), nullptr);

    // A cover with a "CoverBoth" action protects from both sides.
    QVOstrakItemAction* both = wall->AddAction("ScavengeAction");
    ASSERT_NE(both, nullptr);
    both->AddTag("CoverBoth");
    EXPECT_TRUE(e->IsInDoubleSidedCover());
    EXPECT_TRUE(e->IsCoveredFrom(Vector(-1.0f, 0.0f, 0.0f, 1.0f)));
    // With a double-sided cover this query gives null even for the point where it returned the
    // wall above, while IsCoveredFrom still says yes.
    EXPECT_EQ(e->GetCoverBetween(Vector(2.0f, 0.0f, 0.0f, 1.0f)), nullptr);
}

TEST_F(OstrakGameEntityOperationsTest, PlacementUsesAGatheredSpawnPointOrSaysThereIsNone)
{
    OstrakGameEntity* e = MakeCharacter("Bandit", 0.0f);
    std::string err = Stderr([&] { EXPECT_FALSE(e->PlaceAtSpawnPoint()); });
    EXPECT_NE(err.find("Entity has no associated spawn points"), std::string::npos) << err;
    EXPECT_EQ(e->GetGlobalPosition().x, 0.0f);

    // The location's spawn entry names the group that places the character.
    gEntityManager.SetSceneFileName("Harbour");
    // Placement follows a chain of names: the scene name picks the state, the entry for "Bandit"
    // gives the group "Docks", and a spawn point of that group gives the position.
    OstrakLocationStateInfo state;
    state.Config.SceneName = NameString("Harbour");
    OstrakCharacterSpawnEntry spawn;
    spawn.SpawnerGroupName = NameString("Docks");
    spawn.CharacterEntityName = NameString("Bandit");
    state.CharacterSpawns.Add(spawn);
    gOstrakGlobalState.LocationStates.Add(state);
    // A decoy in another group: ending at x = 3 instead of 6 would mean the group was ignored.
    MakeSpawnPoint("Elsewhere", "Yard", 3.0f);
    MakeSpawnPoint("Point", "Docks", 6.0f);
    // A fixed seed makes any random choice repeat from run to run.
    std::srand(7);
    EXPECT_TRUE(e->PlaceAtSpawnPoint());
    EXPECT_EQ(e->GetGlobalPosition().x, 6.0f);
}
