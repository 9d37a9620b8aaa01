// The global state's scavenge locations: first and second visit through the
// level set-up (hooks, visit count, original loot count, enemies killed
// before), the progress shown to the player, the missing entrance, the
// scene's remembered values, the shelter's rooms; then the compiled sample
// location visited twice.
#include <gtest/gtest.h>

#include <lua.h>

#include <string>

#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakLocationStateInfo.h"
#include "Ostrak/Data/OstrakLootGeneratorListConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Support/OstrakLocationTestSupport.h"
#include "Support/SampleDataTestSupport.h"
#include "Support/TestHelpers.h"

namespace
{
using TestSupport::Stderr;

// Reads a Lua global as text. The string is copied before the pop because Lua's pointer is only
// good while the value stays on the stack. An unset global or a table gives no text and comes back
// as "".
std::string LuaGlobalText(const char* name)
{
    lua_State* L = gLua.GetState();
    lua_getglobal(L, name);
    const char* text = lua_tostring(L, -1);
    std::string result = text ? text : "";
    lua_pop(L, 1);
    return result;
}

// The box is 4 high and starts at z = 0, so two rooms with the same width and depth cover the same
// floor. Room(0, 2, 3) and Room(2, 4, 3) each cover 2 by 3, half the scene apiece.
OstrakSceneRoom Room(float minX, float maxX, float depth, bool discovered)
{
    OstrakSceneRoom room;
    room.Box = BoundingBox4(Vector(minX, 0.0f, 0.0f, 1.0f), Vector(maxX, 4.0f, depth, 1.0f));
    room.Discovered = discovered;
    return room;
}

// Runs the global state against a scene called Harbour, with known progress weights and a Lua hook
// trail in HookLog. The same name is used for the scene file, for the location state and for the
// InitLevel calls of the tests.
class OstrakGlobalStateScavengeTest : public LocationTest::SceneFixture
{
protected:
    void SetUp() override
    {
        LocationTest::SceneFixture::SetUp();
        // The parameters are global and outlive the test, so both weights are kept here before
        // they are overwritten, and TearDown puts them back.
        SavedAreaWeight = gOstrakMainParams.ScavengeProgressAreaWeight;
        SavedItemsWeight = gOstrakMainParams.ScavengeProgressItemsWeight;
        // Equal weights make the progress the plain average of the area share and the item share.
        gOstrakMainParams.ScavengeProgressAreaWeight = 1.0f;
        gOstrakMainParams.ScavengeProgressItemsWeight = 1.0f;
        gEntityManager.SetSceneFileName("Harbour");
        OstrakLocationStateInfo state;
        state.Config.SceneName = NameString("Harbour");
        gOstrakGlobalState.LocationStates.Add(state);
        // The location's script: each hook leaves its mark.
        gLua.Execute("HookLog = ''\n"
                     "function OstrakScene:OnBeforeInit(first) HookLog = HookLog .. 'B' .. tostring(first) .. ';' end\n"
                     "function OstrakScene:Init() HookLog = HookLog .. 'I;' end\n"
                     "function OstrakScene:OnAfterInit(first) HookLog = HookLog .. 'A' .. tostring(first) .. ';' end\n"
                     "function OstrakScene:OnSaveScavengeState() HookLog = HookLog .. 'S;' end\n");
    }
    void TearDown() override
    {
        gOstrakMainParams.ScavengeProgressAreaWeight = SavedAreaWeight;
        gOstrakMainParams.ScavengeProgressItemsWeight = SavedItemsWeight;
        LocationTest::SceneFixture::TearDown();
    }

    float SavedAreaWeight = 0.0f;
    float SavedItemsWeight = 0.0f;
};
}  // namespace

// Plays one location through InitLevel, OnSaveScavengeState and InitLevel again, without reloading
// the scene in between. What the second visit knows must therefore come from the location's
// record.
TEST_F(OstrakGlobalStateScavengeTest, TheFirstVisitCountsTheLootAndTheSecondDestroysTheKilledAgain)
{
    OstrakItemEntity* crate = MakeItem("Crate", 0.0f);
    // Loot is counted in elements, not units: three Wood and one Can make 2, not 4.
    crate->AddItemsToContainer(NameString("Wood"), 3);
    crate->AddItemsToContainer(NameString("Can"), 1);
    OstrakGameEntity* raider = MakeCharacter("Raider", 4.0f);
    // Groups are bit flags, so the enemy bit is added to those the raider already has.
    raider->SetGroup(raider->GetGroup() | OSTRAK_GROUP_ENEMY);
    // Kept by value because the second InitLevel destroys the raider, and its pointer must not be
    // used after that.
    const SimpleGUID raiderGUID = raider->GetGUID();
    ASSERT_FALSE(raiderGUID.IsZero());

    gOstrakGlobalState.CurrentDay = 3;
    // Default GUIDs go where the sample test passes its scavenger's entity and template.
    Stderr([] { gOstrakGlobalState.InitLevel(NameString("Harbour"), SimpleGUID(), SimpleGUID(), 90.0f); });
    // The order is fixed: before-init, Init, after-init. Both outer hooks are told that this is
    // the first visit.
    EXPECT_EQ(LuaGlobalText("HookLog"), "Btrue;I;Atrue;");
    EXPECT_EQ(gOstrakGlobalState.ScavengeTime, 90.0f);
    // The record is looked up again after each later call that could add or change records, so the
    // test does not rely on it staying at the same address.
    OstrakScavengeLocationState* state = gOstrakGlobalState.FindScavengeLocationState(NameString("Harbour"));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->VisitCount, 1u);
    // Counted once the preprocessor has run over the scene.
    EXPECT_EQ(state->OriginalItemCount, OstrakGlobalState::CountLootElements());
    EXPECT_EQ(state->OriginalItemCount, 2u);
    EXPECT_EQ(gOstrakGlobalState.FindScavengeLocationState(NameString("Elsewhere")), nullptr);

    // The raider falls and a ration is taken; the scavenger leaves.
    raider->Dead = true;
    crate->EquipmentContainer.RemoveItems(NameString("Can"), 1, false);
    // The day moves on before the save, so a VisitedOnDay of 4 shows that it is the day of leaving
    // that is stored, not day 3 of the set-up.
    gOstrakGlobalState.CurrentDay = 4;
    Stderr([] { gOstrakGlobalState.OnSaveScavengeState(NameString("Harbour")); });
    EXPECT_EQ(LuaGlobalText("HookLog"), "Btrue;I;Atrue;S;");
    state = gOstrakGlobalState.FindScavengeLocationState(NameString("Harbour"));
    // Only the dead raider is listed. The crate, though partly emptied, still stands and is not a
    // removed entity.
    ASSERT_EQ(state->RemovedEntities.Size(), 1);
    EXPECT_EQ(state->RemovedEntities[0], raiderGUID);
    EXPECT_EQ(state->VisitedOnDay, 4u);
    EXPECT_FALSE(state->Entities.Empty);
    // No rooms: fully explored; one of two elements taken.
    EXPECT_FLOAT_EQ(state->ScavengeProgress, 0.75f);

    // The next night the raider is in the scene again and goes again.
    gLua.Execute("HookLog = ''");
    // The same entity plays the freshly loaded raider. With Dead cleared, its removal below can
    // only follow from the GUID kept in RemovedEntities.
    raider->Dead = false;
    Stderr([] { gOstrakGlobalState.InitLevel(NameString("Harbour"), SimpleGUID(), SimpleGUID(), 60.0f); });
    // Same hooks, same order, but now the flag is false because the record already counts a visit.
    EXPECT_EQ(LuaGlobalText("HookLog"), "Bfalse;I;Afalse;");
    EXPECT_EQ(gEntityManager.FindEntityByGUID(raiderGUID), nullptr);
    state = gOstrakGlobalState.FindScavengeLocationState(NameString("Harbour"));
    EXPECT_EQ(state->VisitCount, 2u);
    // The first visit's count stays, although the Can is gone. Counting again would lower the
    // baseline to 1 and the loot already taken would no longer show in the progress.
    EXPECT_EQ(state->OriginalItemCount, 2u);
    // The second visit updates the existing record instead of adding another one for the same
    // location.
    EXPECT_EQ(gOstrakGlobalState.ScavengeLocationStates.Size(), 1);

    // Leaving a location never set up makes its record.
    Stderr([] { gOstrakGlobalState.OnSaveScavengeState(NameString("Pier")); });
    ASSERT_NE(gOstrakGlobalState.FindScavengeLocationState(NameString("Pier")), nullptr);
    // Saving alone does not count as a visit; the count rises in InitLevel.
    EXPECT_EQ(gOstrakGlobalState.FindScavengeLocationState(NameString("Pier"))->VisitCount, 0u);
}

// Progress is (area weight * discovered share + item weight * taken share) / (sum of the weights).
// The loot left is always 2 elements, Wood and Can, so an original count of 4 means a taken share
// of (4 - 2) / 4 = 0.5.
TEST_F(OstrakGlobalStateScavengeTest, ProgressWeighsTheDiscoveredAreaAndTheItemsTaken)
{
    OstrakItemEntity* crate = MakeItem("Crate", 0.0f);
    crate->AddItemsToContainer(NameString("Wood"), 1);
    crate->AddItemsToContainer(NameString("Can"), 1);
    OstrakItemEntity* dweller = MakeItem("Dweller", 1.0f);
    // The dweller bit keeps what this entity carries out of the loot count. Without it the Nails
    // would make 3 elements left and the expected values below would not hold.
    dweller->SetGroup(dweller->GetGroup() | OSTRAK_GROUP_DWELLER);
    dweller->AddItemsToContainer(NameString("Nails"), 1);  // not loot

    // The fourth row shows the weights at work: half the area at weight 3, nothing taken of 2
    // elements at weight 1, so (3 * 0.5 + 1 * 0) / 4 = 0.375.
    const struct
    {
        float AreaWeight;
        float ItemsWeight;
        bool SecondDiscovered;
        uint32_t OriginalItemCount;
        float Progress;
    } cases[] = {
        {1.0f, 1.0f, false, 4, 0.5f},  // half the area, half the items
        {1.0f, 1.0f, true, 0, 0.5f},   // no original count: the item weight still divides
        {1.0f, 1.0f, true, 4, 0.75f},  // all the area, half the items
        {3.0f, 1.0f, false, 2, 0.375f},
        {0.0f, 0.0f, true, 4, 0.0f},   // no weights: no progress, never NaN
    };
    for (const auto& c : cases)
    {
        gOstrakMainParams.ScavengeProgressAreaWeight = c.AreaWeight;
        gOstrakMainParams.ScavengeProgressItemsWeight = c.ItemsWeight;
        DynArray<OstrakSceneRoom>& rooms = gOstrakScene->GetRooms();
        // The rooms are rebuilt for each case, otherwise they would pile up and the flag count of
        // 2 would fail from the second case on.
        rooms.Reset();
        rooms.Add(Room(0.0f, 2.0f, 3.0f, true));
        rooms.Add(Room(2.0f, 4.0f, 3.0f, c.SecondDiscovered));
        OstrakScavengeLocationState state;
        state.OriginalItemCount = c.OriginalItemCount;
        Stderr([&] { gOstrakGlobalState.CaptureScavengeLocation(state); });
        EXPECT_FLOAT_EQ(state.ScavengeProgress, c.Progress) << c.AreaWeight << "/" << c.ItemsWeight;
        // There is one flag per room, in room order. The count is asserted first because the lines
        // below read flags 0 and 1.
        ASSERT_EQ(state.RoomVisibilityFlags.GetBitCount(), 2u);
        EXPECT_TRUE(state.RoomVisibilityFlags.Get(0));
        EXPECT_EQ(state.RoomVisibilityFlags.Get(1), c.SecondDiscovered);
    }

    // Written back over rooms of the same count only.
    OstrakScavengeLocationState stored;
    stored.RoomVisibilityFlags.Resize(2);
    // The last case left both rooms discovered. Flag 0 is clear here, so room 0 turning
    // undiscovered shows that restoring overwrites and does not merely add discoveries.
    stored.RoomVisibilityFlags.Set(1);
    Stderr([&] { gOstrakGlobalState.RestoreScavengeLocation(stored); });
    EXPECT_FALSE(gOstrakScene->GetRooms()[0].Discovered);
    EXPECT_TRUE(gOstrakScene->GetRooms()[1].Discovered);
    gOstrakScene->GetRooms().Add(Room(4.0f, 6.0f, 3.0f, true));
    // Two cleared flags now meet three rooms. Had they been applied, room 1 would turn
    // undiscovered; it stays discovered because the counts differ.
    stored.RoomVisibilityFlags.ClearAll();
    Stderr([&] { gOstrakGlobalState.RestoreScavengeLocation(stored); });
    EXPECT_TRUE(gOstrakScene->GetRooms()[1].Discovered);

    // The shelter's rooms go to their own record.
    gOstrakGlobalState.CaptureShelterRoomVisibility();
    ASSERT_EQ(gOstrakGlobalState.ShelterLocationState.RoomVisibilityFlags.GetBitCount(), 3u);
    EXPECT_TRUE(gOstrakGlobalState.ShelterLocationState.RoomVisibilityFlags.Get(2));
}

// Sends one remembered value from a record into the scene and back into a second record, then
// starts scavenging in a scene that has no entrance.
TEST_F(OstrakGlobalStateScavengeTest, RememberedValuesGoBackOnTheBlackboardAndTheEntranceIsRequired)
{
    OstrakScavengeLocationState stored;
    OstrakPreservedAIValueEntry entry;
    entry.Name = NameString("GateOpened");
    entry.Value = NameString("Yes");
    stored.PreservedAIValues.Add(entry);
    Stderr([&] { gOstrakGlobalState.RestoreScavengeLocation(stored); });
    const NameString* value = gOstrakScene->GetGlobalBlackboard().GetObject<NameString>(NameString("GateOpened"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, NameString("Yes"));
    // The value has to arrive in two places: on the global blackboard and among the scene's
    // remembered values.
    ASSERT_NE(gOstrakScene->FindRememberedValue(NameString("GateOpened")), nullptr);

    // Captured again as the scene remembers it.
    OstrakScavengeLocationState captured;
    Stderr([&] { gOstrakGlobalState.CaptureScavengeLocation(captured); });
    ASSERT_EQ(captured.PreservedAIValues.Size(), 1);
    EXPECT_EQ(captured.PreservedAIValues[0].Value, NameString("Yes"));

    SimpleGUID scavenger;
    scavenger.Bytes[0] = 7;
    // The missing entrance is reported on stderr and the call still returns, so the test looks for
    // the message in the captured text.
    const std::string log = Stderr([&] { gOstrakGlobalState.PrepareScavenging(scavenger, scavenger); });
    EXPECT_NE(log.find("Cannot find entitiy named 'Entrance'. It's required by the scavenging system"),
              std::string::npos)
        << log;
}

#ifdef BRENIL_SAMPLE_DATA_DIR
namespace
{
// Empties the scene between two visits and sets the entity manager up again for the next load. The
// global state is left alone, so the location's record survives into the second visit.
void UnloadSampleLocation()
{
    OstrakScene::Destroy();
    gEntityManager.Clear();
    gEntityManager.Init(BoundingBox4(Vector(-64, -25, -64, 1), Vector(64, 200, 64, 1)), 16.0f);
}
}  // namespace

TEST(OstrakGlobalStateSampleTest, TheSampleLocationIsVisitedTwiceThroughTheLevelSetUp)
{
    ASSERT_TRUE(TestSupport::MountSampleContainers());
    TestSupport::StartSampleManagers();
    // The generator is global. It gets a fixed seed below so that the loot is the same on each
    // run, and its earlier state goes back at the end.
    const RandomSeed savedSeed = gRandomSeed;
    testing::internal::CaptureStderr();
    gLua.Init();
    gOstrakItemConfig.Load();
    gOstrakLootGeneratorListConfig.Load();
    gRandomSeed.Init(20261215);
    OstrakLocationStateInfo made(NameString("SampleLocation"), NameString("Quiet"));
    made.Refresh();
    gOstrakGlobalState.LocationStates.Add(made);
    // Google Test allows one stderr capture at a time, so this one has to end before another
    // begins.
    testing::internal::GetCapturedStderr();

    // The night's scavenger, stored at home and marked away.
    OstrakGameStateEntityState home;
    home.GUID.FromString("5A3E0500-0000-4000-8000-000000000001");
    home.TemplateGUID.FromString("5A3E0100-0000-4000-8000-00000000A002");
    home.Flags = OstrakGameStateEntityState::FLAG_SCAVENGING;
    gOstrakGlobalState.HomeEntities.Entitites.Add(home);
    // The record was added to the array directly, so the flag that marks the set as empty has to
    // be cleared by hand.
    gOstrakGlobalState.HomeEntities.Empty = false;

    LocationTest::LoadSampleLocation();
    gOstrakGlobalState.CurrentDay = 2;
    Stderr([&] { gOstrakGlobalState.InitLevel(NameString("SampleLocation"), home.GUID, home.TemplateGUID, 120.0f); });
    OstrakScavengeLocationState* state = gOstrakGlobalState.FindScavengeLocationState(NameString("SampleLocation"));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->VisitCount, 1u);
    EXPECT_GT(state->OriginalItemCount, 0u);  // loot placed by the preprocessor, then counted
    EXPECT_EQ(state->OriginalItemCount, OstrakGlobalState::CountLootElements());
    Entity* scavenger = gEntityManager.FindEntityByGUID(home.GUID);
    ASSERT_NE(scavenger, nullptr);
    EXPECT_EQ(scavenger->GetGlobalPosition().x, -8.0f);  // at the entrance
    // What its dweller controller does for a real dweller.
    scavenger->SetGroup(scavenger->GetGroup() | OSTRAK_GROUP_DWELLER);
    // Copied as a number, to be compared with the record after the second visit.
    const uint32_t original = state->OriginalItemCount;

    // The scavenger empties the first crate it finds and leaves.
    for (Entity* e = gEntityManager.GetFirstLiveEntity(); e; e = e->GetNextLive())
        if (e->GetName() == NameString("CrateNorth"))
            static_cast<OstrakItemEntity*>(e)->EquipmentContainer.Elements.Reset();
    Stderr([] { gOstrakGlobalState.OnSaveScavengeState(NameString("SampleLocation")); });
    // Saving takes the scavenger out of the location's scene.
    EXPECT_EQ(gEntityManager.FindEntityByGUID(home.GUID), nullptr);
    state = gOstrakGlobalState.FindScavengeLocationState(NameString("SampleLocation"));
    // Only the bounds are checked, because the exact share depends on the loot that was placed and
    // on the rooms.
    EXPECT_GT(state->ScavengeProgress, 0.0f);
    EXPECT_LE(state->ScavengeProgress, 1.0f);

    // The next night: the scene loads afresh; nothing is placed again.
    UnloadSampleLocation();
    LocationTest::LoadSampleLocation();
    gOstrakGlobalState.CurrentDay = 3;
    Stderr([&] { gOstrakGlobalState.InitLevel(NameString("SampleLocation"), home.GUID, home.TemplateGUID, 120.0f); });
    state = gOstrakGlobalState.FindScavengeLocationState(NameString("SampleLocation"));
    EXPECT_EQ(state->VisitCount, 2u);
    EXPECT_EQ(state->OriginalItemCount, original);
    // The scavenger is placed again from its stored GUIDs, although the first save removed it.
    EXPECT_NE(gEntityManager.FindEntityByGUID(home.GUID), nullptr);
    EXPECT_EQ(gOstrakGlobalState.ScavengeLocationStates.Size(), 1);

    LocationTest::CloseSampleLocation();
    gRandomSeed = savedSeed;
}
#endif
