// The sniper location: aiming at the character exposed longest, the shot
// after the aim and reload times, characters hidden in cover, and the plain
// miss when only covered people are in the area.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Core/RandomSeed.h"
#include "Core/Timer.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/TriggerEntity.h"
#include "Engine/Scene/TriggerTemplate.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Ostrak/Components/OstrakSniperLocationComponent.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Tests/Engine/Sound/SoundTestSupport.h"
#include "Tests/Ostrak/Shelter/OstrakShelterTestSupport.h"

namespace
{
// Drives a sniper location by hand. The tests set a clock, report characters entering and leaving
// two triggers through the triggers' gameplay delegates, and send the sniper's host an update
// event, on which a shot can fall. What came of it is read from a hit probe on each character, a
// sound probe, the component's own target list and the log. SetUp names both triggers before a
// sniper is created, and the config refers to them by those names. Time stands still between calls
// of At, so a test sets the time first, then reports a trigger event or updates.
int64_t gNowTicks = 0;
Time TestNow() { return Time(gNowTicks); }

// Counts the hits a character takes.
class HitProbe : public OstrakComponent
{
public:
    HitProbe() { EventList.Add(OSTRAK_EVENT_REDUCEHP); }
    const char* GetClassName() const override { return "HitProbe"; }
    void HandleEvent(OstrakComponentHost*, uint32_t, void* data, void*) override
    {
        // Copies the record, so a test can still look at it after the event has returned and the
        // sender's record is gone.
        Hits.push_back(*static_cast<const OstrakHitRecord*>(data));
    }
    std::vector<OstrakHitRecord> Hits;
};

// Replaces the gameplay clock, the random seed and the sound engine behind the sound entries, all
// of them globals, and puts them back in TearDown so that later tests don't run on this fixture's
// state.
class SniperFixture : public ShelterTest::WorldFixture
{
protected:
    void SetUp() override
    {
        // An ASSERT inside StartWorld leaves only StartWorld; this wrapper makes SetUp stop as
        // well.
        ASSERT_NO_FATAL_FAILURE(StartWorld());
        OstrakGameEntity::GameplayNow = &TestNow;
        gNowTicks = 0;
        SavedSeed = gRandomSeed;
        CharacterTemplate.SetName("Chars/Scavenger");
        HostTemplate.SetName("Location/Sniper");
        // Plays at an entity go through its audio stub to the sound thread,
        // which frees the stubs; plays without one reach the probe.
        testing::internal::CaptureStderr();
        gSoundEngine.Start();
        gSoundEngine.Flush();
        testing::internal::GetCapturedStderr();
        // From here on the entries play into the probe, which must happen before the entries are
        // used by a shot.
        gSoundEntriesContainer.SetSoundEngine(&Sounds);
        // Each entry gets a sound file of its own name, so the name the probe returns tells which
        // entry was played. Attenuate is false for the first, which ends in 't', and true for the
        // second, which ends in 'D'.
        for (const char* entry : {"Weapons_SniperShot", "Weapons_SniperShot3D"})
        {
            SoundEntryParams shot;
            shot.AddSound((std::string(entry) + ".wav").c_str());
            shot.Attenuate = std::string(entry).back() == 'D';  // the entry's 2-D flag
            gSoundEntriesContainer.AddSoundEntry(entry, &shot);
        }
        // Drops whatever was recorded so far, so TakeSounds returns only what the test itself
        // caused.
        Sounds.Empty();
        Area = Trigger("SniperArea");
        Cover = Trigger("Cover");
        Config.SniperTriggerName = NameString("SniperArea");
        Config.CoverTriggersName = NameString("Cover");
    }
    void TearDown() override
    {
        // The world goes first, while the config and templates its entities were made from are
        // still alive as fixture members.
        StopWorld();
        testing::internal::CaptureStderr();
        gSoundEngine.Shutdown();
        testing::internal::GetCapturedStderr();
        gSoundEntriesContainer.RemoveAllSoundEntries();
        // The probe dies with the fixture, so the container must not keep a pointer to it.
        gSoundEntriesContainer.SetSoundEngine(nullptr);
        OstrakGameEntity::GameplayNow = &OstrakGameEntity::DefaultGameplayNow;
        gRandomSeed = SavedSeed;
    }
    // Position and size don't matter: the tests call OnTriggerEntered and OnTriggerExited
    // themselves and move nobody.
    TriggerEntity* Trigger(const char* name)
    {
        auto* t = static_cast<TriggerEntity*>(gEntityManager.CreateEntity(&TriggerKind, nullptr, Matrix::ONE, 0));
        t->SetName(name);
        return t;
    }
    // SniperHost is overwritten on each call, so Update reaches only the sniper created last.
    OstrakSniperLocationComponent* Sniper()
    {
        auto* host = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&HostTemplate, nullptr, Matrix::ONE, 0));
        auto* sniper = static_cast<OstrakSniperLocationComponent*>(Config.CreateComponent());
        host->GetHost().AddComponent(sniper);
        SniperHost = host;
        return sniper;
    }
    OstrakItemEntity* Character(const char* name, HitProbe** probe)
    {
        auto* e =
            static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&CharacterTemplate, nullptr, Matrix::ONE, 0));
        e->SetName(name);
        *probe = new HitProbe();
        e->GetHost().AddComponent(*probe);
        return e;
    }
    // The product is cut to whole ticks. Times such as 2.5 or 3.25 are exact in binary; 2.99 is
    // not, and serves only as a time shortly before a limit.
    static void At(float seconds) { gNowTicks = static_cast<int64_t>(seconds * Timer::TicksPerSecond); }
    void Update() { SniperHost->GetHost().SendEvent(OSTRAK_EVENT_UPDATE, nullptr, true); }
    // Empties the probe while reading it, so a second call returns only sounds played after the
    // first.
    std::vector<std::string> TakeSounds()
    {
        std::vector<std::string> names;
        SoundParamWrapper params;
        std::string name;
        while (Sounds.NextPlay(params, name))
            names.push_back(name);
        return names;
    }

    OstrakSniperLocationComponentConfig Config;
    TriggerTemplate TriggerKind;
    OstrakItemEntityTemplate CharacterTemplate;
    OstrakItemEntityTemplate HostTemplate;
    SoundTest::PlayProbe Sounds;
    TriggerEntity* Area = nullptr;
    TriggerEntity* Cover = nullptr;
    OstrakItemEntity* SniperHost = nullptr;
    RandomSeed SavedSeed;
};

TEST_F(SniperFixture, AnExposedCharacterIsShotOneSecondAfterItIsChosenAndTheFirstExposedComesFirst)
{
    OstrakSniperLocationComponent* sniper = Sniper();
    ASSERT_NE(Area->GetGameplayDelegate(), nullptr);
    HitProbe* firstHits = nullptr;
    HitProbe* secondHits = nullptr;
    OstrakItemEntity* first = Character("First", &firstHits);
    OstrakItemEntity* second = Character("Second", &secondHits);
    At(2.0f);
    Area->GetGameplayDelegate()->OnTriggerEntered(first);
    At(2.5f);
    Area->GetGameplayDelegate()->OnTriggerEntered(second);
    EXPECT_EQ(sniper->TargetsInSniperTrigger, 2);
    // An index into SniperTargets, not a count: the first character, exposed since 2.0 s, stays
    // chosen although a second one came at 2.5 s.
    EXPECT_EQ(sniper->CurrentTarget, 0);

    At(2.99f);
    Update();
    EXPECT_TRUE(firstHits->Hits.empty());
    At(3.0f);
    Update();
    ASSERT_EQ(firstHits->Hits.size(), 1u);
    EXPECT_TRUE(secondHits->Hits.empty());
    const OstrakHitRecord& hit = firstHits->Hits[0];
    EXPECT_EQ(hit.Damage, 1.0f);
    EXPECT_EQ(hit.HitType, 1);
    EXPECT_EQ(hit.Attacker.Get(), SniperHost);
    EXPECT_TRUE(hit.PushAfterShot);

    // The first leaves: the second is chosen and shot after its own aim.
    At(3.25f);
    Area->GetGameplayDelegate()->OnTriggerExited(first);
    // Still 0, but now the second character, which moved up when the first was removed from the
    // list.
    EXPECT_EQ(sniper->CurrentTarget, 0);
    EXPECT_EQ(sniper->SniperTargets.Size(), 1);
    // The second has been exposed for 1.625 s and the last shot was 1.125 s ago, yet nothing is
    // fired: its one second of aim runs from 3.25 s, when it was chosen, and ends at 4.25 s.
    At(4.125f);
    Update();
    EXPECT_TRUE(secondHits->Hits.empty());
    At(4.25f);
    Update();
    EXPECT_EQ(secondHits->Hits.size(), 1u);
    EXPECT_EQ(firstHits->Hits.size(), 1u);
}

TEST_F(SniperFixture, ACharacterInCoverIsATargetOnlyFromTheMomentItLeavesIt)
{
    OstrakSniperLocationComponent* sniper = Sniper();
    ASSERT_NE(Cover->GetGameplayDelegate(), nullptr);
    Config.CoverHitOnCoveredPeopleProbability = 0.0f;
    HitProbe* hits = nullptr;
    OstrakItemEntity* runner = Character("Runner", &hits);
    At(1.0f);
    Cover->GetGameplayDelegate()->OnTriggerEntered(runner);
    Area->GetGameplayDelegate()->OnTriggerEntered(runner);
    // A covered character counts as present in the area but can't be chosen, and -1 means that no
    // one is aimed at.
    EXPECT_EQ(sniper->CurrentTarget, -1);
    EXPECT_EQ(sniper->TargetsInSniperTrigger, 1);

    // Only covered people in the area: a plain miss, nobody hit.
    gRandomSeed.Words[0] = 0x00010000u;  // u above 0
    At(2.0f);
    Update();
    EXPECT_TRUE(hits->Hits.empty());
    EXPECT_EQ(TakeSounds(), std::vector<std::string>({"Weapons_SniperShot3D.wav"}));

    // Out of cover at 2.5 s: exposed from then on, and aimed at.
    At(2.5f);
    Cover->GetGameplayDelegate()->OnTriggerExited(runner);
    ASSERT_EQ(sniper->CurrentTarget, 0);
    // The time of leaving cover, 2.5 s, and not 1.0 s, when the runner entered the area.
    EXPECT_EQ(sniper->SniperTargets[0].ExposedSince, static_cast<int64_t>(2.5 * Timer::TicksPerSecond));
    // Aim runs from 2.5 s, so 3.49 s is too early and 3.5 s is enough. The miss at 2.0 s doesn't
    // hold the shot back.
    At(3.49f);
    Update();
    EXPECT_TRUE(hits->Hits.empty());
    At(3.5f);
    Update();
    EXPECT_EQ(hits->Hits.size(), 1u);

    // A character that dies is dropped without a shot.
    runner->Dead = true;
    // 6.5 s after the last shot, so neither aim nor reload could explain why no second hit comes.
    At(10.0f);
    Update();
    EXPECT_EQ(sniper->SniperTargets.Size(), 0);
    EXPECT_EQ(sniper->TargetsInSniperTrigger, 0);
    EXPECT_EQ(hits->Hits.size(), 1u);
}
// The log tells of every shot: the exposed character shot and for how much,
// a shot at people in cover that goes wide, or one that hits their cover.
TEST_F(SniperFixture, EachShotIsLoggedWithItsTargetOrTheCoverItHits)
{
    struct Case
    {
        float CoverHitProbability;
        bool Covered;
        const char* Line;
    };
    // The third case keeps a cover probability of 1.0 and still hits the runner, since that value
    // matters only for people in cover.
    const Case cases[] = {
        {0.0f, true, "Sniper: a shot at people in cover goes wide\n"},
        {1.0f, true, "Sniper: a shot hits the cover of Runner\n"},
        {1.0f, false, "Sniper: shoots Runner for 1.0\n"},
    };
    // The clock goes back to 1.0 s each round, and a new sniper is made each time, so no shot of
    // an earlier round counts towards its reload.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Line);
        Config.CoverHitOnCoveredPeopleProbability = c.CoverHitProbability;
        OstrakSniperLocationComponent* sniper = Sniper();
        HitProbe* hits = nullptr;
        OstrakItemEntity* runner = Character("Runner", &hits);
        gRandomSeed.Words[0] = 0x00010000u;  // u above 0
        At(1.0f);
        // Cover is reported before the area, so the runner is already hidden when the sniper first
        // learns of it.
        if (c.Covered)
            Cover->GetGameplayDelegate()->OnTriggerEntered(runner);
        Area->GetGameplayDelegate()->OnTriggerEntered(runner);
        testing::internal::CaptureStderr();
        At(2.0f);
        Update();
        // Console output must be flushed before the capture ends, or the line could be missing
        // from the log.
        GameConsole::Flush();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.Line), std::string::npos) << log;
        // A shot that strikes the cover reaches the log, but does no damage to the runner behind
        // it.
        EXPECT_EQ(hits->Hits.size(), c.Covered ? 0u : 1u);
        TakeSounds();
        // The runner outlives the round, so it has to leave both triggers before the next sniper
        // is set up with them.
        if (c.Covered)
            Cover->GetGameplayDelegate()->OnTriggerExited(runner);
        Area->GetGameplayDelegate()->OnTriggerExited(runner);
        EXPECT_EQ(sniper->SniperTargets.Size(), 0);
    }
}
}  // namespace
