/*
 * Drives the shelter's small components one at a time and checks what they leave in the scene, the
 * entity manager, the sound engine or the global configuration. Most tests take a configuration
 * from Own, let MakeHost put its component on a fresh item entity, then send that entity's host
 * the events by hand, with Step standing for one frame of game time. The fixture starts the sample
 * managers, Lua and a scene before a test and takes them down afterwards, because all of these are
 * process-wide globals. The tests are compiled only when BRENIL_SAMPLE_DATA_DIR is defined, since
 * they mount the sample containers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>
#include <string>

#include "Core/GameConsole.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/TriggerEntity.h"
#include "Engine/Scene/TriggerTemplate.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshHierarchyState.h"
#include "Ostrak/Components/OstrakAmbientEffectComponent.h"
#include "Ostrak/Components/OstrakAmbientSoundComponent.h"
#include "Ostrak/Components/OstrakAutoAnimationPlayComponent.h"
#include "Ostrak/Components/OstrakLocationComponent.h"
#include "Ostrak/Components/OstrakScavengeLocationListComponent.h"
#include "Ostrak/Components/OstrakSpawnEntityComponent.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Support/SampleDataTestSupport.h"

#ifdef BRENIL_SAMPLE_DATA_DIR

// The small components of the shelter's entities, on the compiled sample
// templates ("Props/Crate" is what they spawn).
namespace
{
// Configurations and templates are members because the fixture object is destroyed after TearDown
// has run, so they are still there while the scene and the managers shut down.
class OstrakShelterSmallComponentsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A failure here ends SetUp and skips the test body, but GoogleTest still runs TearDown.
        ASSERT_TRUE(TestSupport::MountSampleContainers());
        TestSupport::StartSampleManagers();
        // GoogleTest allows one stderr capture at a time, so this one has to be closed before a
        // test calls Quiet, which opens its own.
        testing::internal::CaptureStderr();
        gLua.Init();
        // The script classes an item entity's start declares: the test's
        // item entities are made without a start, and a trigger hands the
        // ones entering it to scripts.
        gLua.RegisterClass("OstrakGameEntity", "CompoundEntity");
        gLua.RegisterClass("OstrakItemEntity", "OstrakGameEntity");
        testing::internal::GetCapturedStderr();
        OstrakScene::Create(NameString(), NameString());
        // Step advances the global game timer, so a copy is kept and TearDown puts it back;
        // otherwise one test's seconds would carry over into the next.
        SavedTimer = gGame.GameTimer;
        HostTemplate.SetName("Props/Spawner");
    }
    void TearDown() override
    {
        // The scene goes before the managers, and Lua closes after both, the reverse of the order
        // in SetUp.
        testing::internal::CaptureStderr();
        OstrakScene::Destroy();
        testing::internal::GetCapturedStderr();
        TestSupport::StopSampleManagers();
        testing::internal::CaptureStderr();
        gLua.Close();
        testing::internal::GetCapturedStderr();
        gGame.GameTimer = SavedTimer;
        gOstrakGlobalState.Clear();
        // The list is reached through the class and outlives a test, so it is emptied for the next
        // one.
        OstrakItemEntity::GetRefreshList().Reset();
    }
    // Places the host at (3, 0, 4) and adds the component without initialising the entity. A test
    // that needs an initialisation event must send it itself. The component is the first on the
    // host, which is why tests find it at GetComponents()[0].
    OstrakItemEntity* MakeHost(OstrakComponentConfig& config)
    {
        Matrix at = Matrix::ONE;
        at.LoadTranslation(3.0f, 0.0f, 4.0f);
        OstrakItemEntity* host =
            static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&HostTemplate, nullptr, at, 0));
        host->GetHost().AddComponent(config.CreateComponent());
        return host;
    }
    // One logic step of that length.
    static void Step(OstrakItemEntity* host, float seconds)
    {
        // The clock moves before the event goes out, so the components handle the update with the
        // new time already in place.
        gGame.GameTimer.Tick(seconds);
        host->GetHost().SendEvent(OSTRAK_EVENT_UPDATE, nullptr, false);
    }
    // Runs the code with stderr captured and returns the text, so expected messages stay out of
    // the test log and can still be searched. It cannot be nested, nor used while another capture
    // is open.
    static std::string Quiet(const std::function<void()>& run)
    {
        testing::internal::CaptureStderr();
        run();
        // The console is flushed while the capture is still open, so that text it holds back ends
        // up in the returned string.
        GameConsole::Flush();
        return testing::internal::GetCapturedStderr();
    }

    // Configurations live until the entities holding their components are gone.
    template <class C>
    C& Own()
    {
        // The object lives on the heap, so the returned reference stays valid when Configs grows
        // and moves its pointers.
        C* config = new C();
        Configs.emplace_back(config);
        return *config;
    }

    GameTimer SavedTimer;
    OstrakItemEntityTemplate HostTemplate;
    TriggerTemplate TriggerKind;
    std::vector<std::unique_ptr<OstrakComponentConfig>> Configs;
};
}  // namespace

TEST_F(OstrakShelterSmallComponentsTest, ASpawnerWithTheDefaultsSpawnsAfterTenSecondsAndIsQueuedForDestruction)
{
    auto& config = Own<OstrakSpawnEntityComponentConfig>();
    config.TemplateName = NameString("Props/Crate");
    OstrakItemEntity* spawner = MakeHost(config);
    // Counted once the spawner exists, so any later difference comes from what it spawns.
    const uint32_t before = gEntityManager.GetLiveEntityCount();
    // Three steps of 3.0 make 9.0 seconds, still short of the default ten.
    for (int i = 0; i < 3; ++i)
        Step(spawner, 3.0f);
    EXPECT_EQ(gEntityManager.GetLiveEntityCount(), before);
    EXPECT_FALSE(gOstrakScene->IsKillScheduled(spawner));
    Quiet([&] { Step(spawner, 1.0f); });  // 10.0 reached
    EXPECT_EQ(gEntityManager.GetLiveEntityCount(), before + 1);
    // The kill is only scheduled: the spawner still counts as live, which is why the total is
    // before + 1, and it can still receive updates.
    EXPECT_TRUE(gOstrakScene->IsKillScheduled(spawner));
    // Updated again before its destruction, it spawns no more.
    Quiet([&] { Step(spawner, 20.0f); });
    EXPECT_EQ(gEntityManager.GetLiveEntityCount(), before + 1);

    // A missing template makes nothing, and its spawner goes all the same.
    config.TemplateName = NameString("Props/NoSuchThing");
    // With a delay of zero the first step, however short, is enough to attempt the spawn. The
    // first spawner shares this configuration but gets no further update.
    config.SpawnAfterTime = 0.0f;
    OstrakItemEntity* broken = MakeHost(config);
    const std::string err = Quiet([&] { Step(broken, 0.1f); });
    EXPECT_NE(err.find("Props/NoSuchThing"), std::string::npos) << err;
    EXPECT_TRUE(gOstrakScene->IsKillScheduled(broken));
}

TEST_F(OstrakShelterSmallComponentsTest, ATriggerSpawnsOnceAGameEntityInsideCarriesAnEnablingTag)
{
    TriggerEntity* trigger =
        static_cast<TriggerEntity*>(gEntityManager.CreateEntity(&TriggerKind, nullptr, Matrix::ONE, 0));
    // The trigger must exist under this name before MakeHost: the component is expected to know it
    // straight afterwards, with no event sent and no step run.
    trigger->SetName("DoorTrigger");
    auto& config = Own<OstrakSpawnEntityComponentConfig>();
    config.TemplateName = NameString("Props/Crate");
    // A negative time switches the timer off, so the trigger is the one way left to spawn. The
    // 100-second step below leaves the elapsed time at 0.
    config.SpawnAfterTime = -1.0f;
    config.NameOfTriggerEnablingSpawn = NameString("DoorTrigger");
    config.TriggerEnablingTags.Add(NameString("Dweller"));
    OstrakItemEntity* spawner = MakeHost(config);
    auto* component = static_cast<OstrakSpawnEntityComponent*>(spawner->GetHost().GetComponents()[0]);
    EXPECT_EQ(component->GetEnablingTrigger(), trigger);

    // A plain entity and an untagged character inside: nothing, however long.
    Entity* crate = nullptr;
    Quiet([&] { crate = gEntityManager.CreateEntityInGame("Props/Crate", nullptr, Matrix::ONE, 0); });
    ASSERT_NE(crate, nullptr);
    OstrakItemEntity* visitor =
        static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&HostTemplate, nullptr, Matrix::ONE, 0));
    // OnEnter is called directly to fill the trigger's inside list, so no movement or collision is
    // needed.
    trigger->OnEnter(crate);
    trigger->OnEnter(visitor);
    const uint32_t before = gEntityManager.GetLiveEntityCount();
    Step(spawner, 100.0f);
    EXPECT_EQ(gEntityManager.GetLiveEntityCount(), before);
    EXPECT_FLOAT_EQ(component->GetElapsedTime(), 0.0f);  // no timer

    // The visitor is already inside and does not enter again: the spawner looks at the tags on its
    // update, not at the moment of entry.
    visitor->AddTag(NameString("Dweller"));
    Quiet([&] { Step(spawner, 0.1f); });
    EXPECT_EQ(gEntityManager.GetLiveEntityCount(), before + 1);
    EXPECT_TRUE(gOstrakScene->IsKillScheduled(spawner));

    // A name that finds no trigger leaves only the timer.
    config.NameOfTriggerEnablingSpawn = NameString("NoSuchTrigger");
    OstrakItemEntity* lone = MakeHost(config);
    EXPECT_EQ(static_cast<OstrakSpawnEntityComponent*>(lone->GetHost().GetComponents()[0])->GetEnablingTrigger(),
              nullptr);
    // The list was filled by hand: it is emptied by hand before the entities go.
    Quiet([&] { trigger->ClearInsideList(); });
}

TEST_F(OstrakShelterSmallComponentsTest, AnAmbientEffectMakesATemplateOfItsTableAtItsEntity)
{
    auto& config = Own<OstrakAmbientEffectComponentConfig>();
    OstrakItemEntity* empty = MakeHost(config);
    empty->GetHost().SendEvent(OSTRAK_EVENT_ONAFTERINIT, nullptr, true);
    // Even a host with an empty effect table registers with the scene; the play event then simply
    // creates nothing.
    EXPECT_EQ(gOstrakScene->GetAmbientEffectEntityCount(), 1);
    uint32_t before = gEntityManager.GetLiveEntityCount();
    empty->GetHost().SendEvent(OSTRAK_EVENT_PLAYAMBIENTEFFECT, nullptr, false);
    EXPECT_EQ(gEntityManager.GetLiveEntityCount(), before);

    auto& one = Own<OstrakAmbientEffectComponentConfig>();
    // A single name in the table leaves no choice open, so five play events must give exactly five
    // entities.
    one.SFXTable.Add(NameString("Props/Crate"));
    OstrakItemEntity* host = MakeHost(one);
    host->GetHost().SendEvent(OSTRAK_EVENT_ONAFTERINIT, nullptr, true);
    EXPECT_EQ(gOstrakScene->GetAmbientEffectEntityCount(), 2);
    before = gEntityManager.GetLiveEntityCount();
    Quiet([&] {
        for (int i = 0; i < 5; ++i)
            host->GetHost().SendEvent(OSTRAK_EVENT_PLAYAMBIENTEFFECT, nullptr, false);
    });
    EXPECT_EQ(gEntityManager.GetLiveEntityCount(), before + 5);
    // Leaving its host takes the entity off the scene's list.
    host->GetHost().RemoveAllComponents();
    // From two back to one: the host with the empty table still has its component and stays
    // registered.
    EXPECT_EQ(gOstrakScene->GetAmbientEffectEntityCount(), 1);
}

TEST_F(OstrakShelterSmallComponentsTest, AnAmbientSoundPlaysFromInitialisationUntilItsComponentLeaves)
{
    // Noted before the test adds its own entry. The clean-up at the end clears the whole table, so
    // it is done only if the table was empty to begin with.
    const bool noEntries = gSoundEntriesContainer.GetEntryCount() == 0;
    testing::internal::CaptureStderr();
    gSoundEngine.Start();
    gSoundEngine.Flush();
    testing::internal::GetCapturedStderr();
    // The engine's counter runs on, so the test compares against this starting value instead of
    // expecting an absolute number.
    const uint32_t stopsBefore = gSoundEngine.GetCommandCount(SoundEngine::COMMAND_STOP);
    SoundEntryParams hum;
    hum.AddSound("Hum.wav");
    hum.Loop = true;
    // The entry has to be in the table before the initialisation event, which makes the component
    // look for it by name.
    gSoundEntriesContainer.AddSoundEntry("Ambient_Hum", &hum);

    auto& config = Own<OstrakAmbientSoundComponentConfig>();
    config.SoundTableEntryName = NameString("Ambient_Hum");
    OstrakItemEntity* host = MakeHost(config);
    auto* component = static_cast<OstrakAmbientSoundComponent*>(host->GetHost().GetComponents()[0]);
    // The voice id tells three states apart: 0 before initialisation, above 0 once a sound plays,
    // and -1 when initialisation found no entry name.
    EXPECT_EQ(component->GetAmbientVoiceId(), 0);
    host->GetHost().SendEvent(OSTRAK_EVENT_ONAFTERINIT, nullptr, true);
    EXPECT_GT(component->GetAmbientVoiceId(), 0);
    EXPECT_EQ(gOstrakMusicDirector.GetAmbientSoundCount(), 1);

    // No entry name: -1 and nothing plays.
    auto& silent = Own<OstrakAmbientSoundComponentConfig>();
    OstrakItemEntity* quiet = MakeHost(silent);
    quiet->GetHost().SendEvent(OSTRAK_EVENT_ONAFTERINIT, nullptr, true);
    EXPECT_EQ(static_cast<OstrakAmbientSoundComponent*>(quiet->GetHost().GetComponents()[0])->GetAmbientVoiceId(), -1);
    EXPECT_EQ(gOstrakMusicDirector.GetAmbientSoundCount(), 1);

    host->GetHost().RemoveAllComponents();
    EXPECT_EQ(gOstrakMusicDirector.GetAmbientSoundCount(), 0);
    quiet->GetHost().RemoveAllComponents();
    // The sound thread frees the entities' audio stubs: they go while it runs.
    testing::internal::CaptureStderr();
    gEntityManager.DestroyEntity(host);
    gEntityManager.DestroyEntity(quiet);
    gSoundEngine.Shutdown();
    testing::internal::GetCapturedStderr();
    // Two hosts lost their components but one stop is expected, since the silent one had no voice
    // to stop.
    EXPECT_EQ(gSoundEngine.GetCommandCount(SoundEngine::COMMAND_STOP) - stopsBefore, 1u);
    if (noEntries)
        gSoundEntriesContainer.RemoveAllSoundEntries();
}

TEST_F(OstrakShelterSmallComponentsTest, TheSceneKeepsTheLastLocationUntilThatOneLeaves)
{
    auto& first = Own<OstrakLocationComponentConfig>();
    auto& second = Own<OstrakLocationComponentConfig>();
    OstrakItemEntity* a = MakeHost(first);
    // The scene stores the address of the configuration as soon as the component is added, with no
    // initialisation event, and a later location replaces it.
    EXPECT_EQ(gOstrakScene->GetLocationConfig(), &first);
    OstrakItemEntity* b = MakeHost(second);
    EXPECT_EQ(gOstrakScene->GetLocationConfig(), &second);
    a->GetHost().RemoveAllComponents();  // not the stored one
    EXPECT_EQ(gOstrakScene->GetLocationConfig(), &second);
    b->GetHost().RemoveAllComponents();
    EXPECT_EQ(gOstrakScene->GetLocationConfig(), nullptr);
}

TEST_F(OstrakShelterSmallComponentsTest, ALocationListCopiesOnlyItsAllUnlockedSwitch)
{
    const bool savedAll = gOstrakScavengeLocationsConfig.AllUnlocked;
    // Forced to false so that the copy made by the component shows, whatever value was there
    // before.
    gOstrakScavengeLocationsConfig.AllUnlocked = false;
    const int locations = gOstrakScavengeLocationsConfig.LocationPacks.Size();
    auto& config = Own<OstrakScavengeLocationListComponentConfig>();
    config.ScavengeLocations.AllUnlocked = true;
    OstrakItemEntity* host = MakeHost(config);
    host->GetHost().SendEvent(OSTRAK_EVENT_ONAFTERINIT, nullptr, true);
    EXPECT_FALSE(gOstrakScavengeLocationsConfig.AllUnlocked);  // only the first initialisation
    host->GetHost().SendEvent(OSTRAK_EVENT_ONFIRSTINIT, nullptr, true);
    EXPECT_TRUE(gOstrakScavengeLocationsConfig.AllUnlocked);
    EXPECT_EQ(gOstrakScavengeLocationsConfig.LocationPacks.Size(), locations);
    // The checks above are all EXPECT, which do not leave the function, so this restore is reached
    // even when one fails.
    gOstrakScavengeLocationsConfig.AllUnlocked = savedAll;
}

TEST_F(OstrakShelterSmallComponentsTest, TheSampleLampStartsItsLoopOnTheRootNodeWhenSetUp)
{
    OstrakGameEntity* lamp = nullptr;
    const std::string err = Quiet([&] {
        lamp = dynamic_cast<OstrakGameEntity*>(
            gEntityManager.CreateEntityInGame("Props/SwingingLamp", nullptr, Matrix::ONE, 0));
        // Init is called by hand because the animation is expected once the entity is set up. The
        // null test lets the assertion below report the captured text instead of crashing here.
        if (lamp)
            lamp->Init();
    });
    ASSERT_NE(lamp, nullptr) << err;
    MeshEntity* body = lamp->GetCollidableChild();
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->GetHierarchyState(), nullptr);
    MeshHierarchyState::RootAnimationInfo info = {};
    ASSERT_TRUE(body->GetHierarchyState()->GetRootAnimationInfo(info)) << err;
    EXPECT_EQ(info.AnimationIndex, body->FindAnimationIndex("Loop"));
    // Needed beside the comparison above, which would also hold if both sides were the same
    // negative index.
    EXPECT_GE(info.AnimationIndex, 0);
    // Looping, driving position and rotation, with its sounds.
    EXPECT_EQ(body->GetHierarchyState()->GetAnimationFlags(-1), 22529u);
    EXPECT_EQ(err.find("not found"), std::string::npos) << err;

    // No mesh child: nothing starts, nothing fails.
    auto& config = Own<OstrakAutoAnimationPlayComponentConfig>();
    // Adding the component is the whole exercise here; the check below confirms that the host
    // really had no mesh to animate.
    OstrakItemEntity* bare = MakeHost(config);
    EXPECT_EQ(bare->GetCollidableChild(), nullptr);
}

#endif
