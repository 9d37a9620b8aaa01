// The guitar player: a guitar action makes the character a player (with or
// without a fitting track), any other action does not, the end of the action
// ends the play, and listeners find the play good only while it lasts.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Core/RandomSeed.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Ostrak/Components/OstrakGuitarPlayerComponent.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"
#include "Tests/Ostrak/Shelter/OstrakShelterTestSupport.h"

namespace
{
// Plays the guitar component through its events: a test builds a player and a guitar in a fresh
// world, sends the begin and end of an item action to the player's host, and reads the component's
// fields, the player's tag and the listeners' answer. The track list and the random generator are
// globals, so SetUp saves both and TearDown puts them back.
class GuitarFixture : public ShelterTest::WorldFixture
{
protected:
    void SetUp() override
    {
        // A fatal assertion inside StartWorld leaves just StartWorld; the wrapper makes SetUp stop
        // as well.
        ASSERT_NO_FATAL_FAILURE(StartWorld());
        Template.SetName("Chars/Player");
        for (const char* action : {"PlayGuitar", "SitDown"})
            gLua.RegisterClass(action, "QVOstrakItemAction");
        // The script adds methods to the global tables PlayGuitar and SitDown, so it has to run
        // after both classes are registered.
        ASSERT_EQ(gLua.Execute("function PlayGuitar:OnInit() end\nfunction SitDown:OnInit() end\n"), 1);
        SavedTracks = gOstrakEmotionalInfluenceConfig.GuitarTracks;
        SavedSeed = gRandomSeed;
        OstrakGuitarTrackConfig blues;
        blues.SoundTableEntryName = NameString("Guitar_Blues");
        // The one track carries the tag "Blues": a player tagged "Jazz" finds no track, a player
        // tagged "Jazz" and "Blues" finds this one.
        blues.GuitarTags.Add(NameString("Blues"));
        gOstrakEmotionalInfluenceConfig.GuitarTracks.Reset();
        gOstrakEmotionalInfluenceConfig.GuitarTracks.Add(blues);
        OstrakScene::Create(NameString(), NameString());
    }
    void TearDown() override
    {
        // The world goes first, while the test's track list is still in place for the components
        // that go with it.
        StopWorld();
        gOstrakEmotionalInfluenceConfig.GuitarTracks = SavedTracks;
        gRandomSeed = SavedSeed;
    }
    // A character with a guitar player of the config, and a guitar (an item
    // offering a guitar action and a plain one).
    OstrakGuitarPlayerComponent* Player(OstrakGuitarPlayerComponentConfig& config, OstrakItemEntity** player)
    {
        *player = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
        auto* component = static_cast<OstrakGuitarPlayerComponent*>(config.CreateComponent());
        (*player)->GetHost().AddComponent(component);
        // Each call replaces the fixture's guitar and its two actions, so after a second call
        // Begin and Finish must be given the new ones.
        Guitar = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
        GuitarAction = Guitar->AddAction("PlayGuitar");
        // Of the two actions this one alone gets the tag; SitDown stays the plain action.
        GuitarAction->AddTag("GuitarAction");
        SitAction = Guitar->AddAction("SitDown");
        return component;
    }
    static void Begin(OstrakItemEntity* player, QVOstrakItemAction* action)
    {
        // The payload is the address of a local weak pointer, good just for the duration of the
        // call. The tests read the effect right after it.
        SafePointer<QVOstrakItemAction> weak(action);
        player->GetHost().SendEvent(OSTRAK_EVENT_BEGINITEMACTION, &weak, true);
    }
    static void Finish(OstrakItemEntity* player, QVOstrakItemAction* action, uint32_t result)
    {
        OstrakItemActionFinishRecord record;
        record.Action = SafePointer<QVOstrakItemAction>(action);
        record.Result = result;
        player->GetHost().SendEvent(OSTRAK_EVENT_FINISHITEMACTION, &record, true);
    }
    static bool Listen(OstrakItemEntity* player)
    {
        // 7 is neither yes nor no: if no component answers, the check below fails instead of
        // passing for a "no".
        uint8_t answer = 7;
        player->GetHost().SendEvent(OSTRAK_EVENT_CANLISTENTOGUITARPLAY, &answer, true);
        EXPECT_LE(answer, 1);
        return answer == 1;
    }

    // Configurations outlive their components, which go with the world.
    OstrakGuitarPlayerComponentConfig& NewConfig()
    {
        // The vector holds pointers, so references handed out earlier stay valid when it grows.
        Configs.push_back(std::make_unique<OstrakGuitarPlayerComponentConfig>());
        return *Configs.back();
    }

    std::vector<std::unique_ptr<OstrakGuitarPlayerComponentConfig>> Configs;
    OstrakItemEntityTemplate Template;
    OstrakItemEntity* Guitar = nullptr;
    QVOstrakItemAction* GuitarAction = nullptr;
    QVOstrakItemAction* SitAction = nullptr;
    DynArray<OstrakGuitarTrackConfig> SavedTracks;
    RandomSeed SavedSeed;
};

TEST_F(GuitarFixture, APlayerWithoutAFittingTrackPlaysSilentlyUntilTheGuitarActionEnds)
{
    for (const char* tag : {"", "Jazz"})
    {
        SCOPED_TRACE(tag);
        OstrakGuitarPlayerComponentConfig& config = NewConfig();
        if (tag[0])
            config.PlayerTags.Add(NameString(tag));
        // The draw stays below 1, so a probability of 1 makes each listening during the play a
        // good one.
        config.ProbabilityOfGoodPlay = 1.0f;
        OstrakItemEntity* player = nullptr;
        OstrakGuitarPlayerComponent* guitar = Player(config, &player);
        EXPECT_FALSE(Listen(player)) << "nobody plays yet";

        Begin(player, SitAction);
        EXPECT_FALSE(guitar->Playing);
        Begin(player, GuitarAction);
        EXPECT_TRUE(guitar->Playing);
        // Playing and sounding are separate: without a track the sound id stays 0, yet the tag is
        // set and listeners are answered.
        EXPECT_EQ(guitar->TrackSoundId, 0);
        EXPECT_TRUE(player->HasTag(NameString("GuitarPlayer")));
        EXPECT_TRUE(Listen(player));

        // The end of another action leaves the play; any end of the guitar
        // action stops it.
        Finish(player, SitAction, 0);
        EXPECT_TRUE(guitar->Playing);
        Finish(player, GuitarAction, 2);
        EXPECT_FALSE(guitar->Playing);
        EXPECT_FALSE(player->HasTag(NameString("GuitarPlayer")));
        EXPECT_FALSE(Listen(player));
    }
}

TEST_F(GuitarFixture, AFittingTrackSoundsWhileTheGuitarActionRunsAndStopsWithIt)
{
    // The track plays at the player through its audio stub; the sound thread
    // frees the stubs.
    testing::internal::CaptureStderr();
    gSoundEngine.Start();
    gSoundEngine.Flush();
    testing::internal::GetCapturedStderr();
    // The engine's counter is global and may already hold stops, so the test compares the
    // difference.
    const uint32_t stopsBefore = gSoundEngine.GetCommandCount(SoundEngine::COMMAND_STOP);
    SoundEntryParams blues;
    blues.AddSound("Blues.wav");
    // The entry has the name the configured track asks for and must exist before the action
    // begins.
    gSoundEntriesContainer.AddSoundEntry("Guitar_Blues", &blues);
    OstrakGuitarPlayerComponentConfig& config = NewConfig();
    // "Jazz" comes first and fits no track, so the search has to go on to the second tag.
    config.PlayerTags.Add(NameString("Jazz"));
    config.PlayerTags.Add(NameString("Blues"));
    OstrakItemEntity* player = nullptr;
    OstrakGuitarPlayerComponent* guitar = Player(config, &player);
    Begin(player, GuitarAction);
    EXPECT_NE(guitar->TrackSoundId, 0);
    EXPECT_TRUE(player->HasTag(NameString("GuitarPlayer")));
    Finish(player, GuitarAction, 1);
    EXPECT_EQ(guitar->TrackSoundId, 0);
    EXPECT_FALSE(player->HasTag(NameString("GuitarPlayer")));

    testing::internal::CaptureStderr();
    // Both entities go while the sound engine still runs; Shutdown follows.
    gEntityManager.DestroyEntity(player);
    gEntityManager.DestroyEntity(Guitar);
    gSoundEngine.Shutdown();
    testing::internal::GetCapturedStderr();
    // One stop in all: the end of the action and the later destruction of the player do not each
    // send one.
    EXPECT_EQ(gSoundEngine.GetCommandCount(SoundEngine::COMMAND_STOP) - stopsBefore, 1u);
    gSoundEntriesContainer.RemoveAllSoundEntries();
}

TEST_F(GuitarFixture, ListenersDrawTheSharedGeneratorAgainstTheProbabilityOfAGoodPlay)
{
    // u is the upper 16 bits of the state before it steps, over 65536.
    const struct
    {
        float Probability;
        uint32_t State;
        bool Good;
    } cases[] = {
        {0.5f, 0x7FFF0000u, true},   // u just under 0.5
        {0.5f, 0x80010000u, false},  // u just over 0.5
        {0.0f, 0x0000FFFFu, true},   // u is 0
        {0.0f, 0x00010000u, false},
        {1.0f, 0xFFFF0000u, true},
    };
    // The play is good when u is not above the probability. 0x7FFF0000 gives 32767 / 65536, just
    // under 0.5; 0x80010000 gives 32769 / 65536, just over. 0x0000FFFF has upper bits of 0, so u
    // is 0 and passes even a probability of 0, while 0x00010000 gives 1 / 65536 and fails it.
    for (const auto& c : cases)
    {
        OstrakGuitarPlayerComponentConfig& config = NewConfig();
        config.ProbabilityOfGoodPlay = c.Probability;
        OstrakItemEntity* player = nullptr;
        Player(config, &player);
        Begin(player, GuitarAction);
        // The state is set right before the question, so draws made while the player was created
        // or began to play cannot shift it.
        gRandomSeed.Words[0] = c.State;
        EXPECT_EQ(Listen(player), c.Good) << c.Probability << " " << c.State;
        // The unsigned product wraps at 32 bits, as the generator's own step does; a second draw
        // would leave another state.
        EXPECT_EQ(gRandomSeed.Words[0], c.State * 214013u + 2531011u) << "one draw";
    }
}
}  // namespace
