// The body's tasks on characters of a small scene: the randomised wait
// against the independent model of the engine's generator
// (Tests/scripts/random_seed_model.py), a burst of three bullets against
// fake combat and movement components, and two characters starting a
// synchronised animation together.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/RandomSeed.h"
#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Engine/Framework/Game.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Tasks/AnimationRequest.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "Support/SampleDataTestSupport.h"
#include "Support/OstrakLocationTestSupport.h"
#include "Tests/Ostrak/Tasks/OstrakTaskFakes.h"

namespace
{
using TaskTest::Fake;
using TaskTest::Runner;

class OstrakBTTaskAnimationTest : public LocationTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        SavedClock = gGame.GameplayTimer;
        SavedItems = gOstrakItemConfig.Entries;
        SavedSkull = gOstrakMainParams.SkullCombatModeEnabled;
        SavedMixed = gOstrakMainParams.MixedCombatMode;
        gGame.GameplayTimer.Reset();
    }
    void TearDown() override
    {
        for (Runner& r : Runners)
            r.Stop();
        gGame.GameplayTimer = SavedClock;
        gOstrakItemConfig.Entries = SavedItems;
        gOstrakMainParams.SkullCombatModeEnabled = SavedSkull;
        gOstrakMainParams.MixedCombatMode = SavedMixed;
        SceneFixture::TearDown();
    }
    static OstrakItemElementConfig& AddItem(const char* name)
    {
        OstrakItemElementConfig item;
        item.Name = NameString(name);
        item.StackSize = 100;
        gOstrakItemConfig.Entries.Add(item);
        return gOstrakItemConfig.Entries[gOstrakItemConfig.Entries.Size() - 1];
    }
    // One step of the gameplay clock, then every tree in order.
    void Step(float seconds)
    {
        gGame.GameplayTimer.Tick(seconds);
        for (Runner& r : Runners)
            if (r.Record.Root)
                Last.push_back(r.Tick());
    }

    GameTimer SavedClock;
    DynArray<OstrakItemElementConfig> SavedItems;
    bool SavedSkull = false;
    bool SavedMixed = false;
    Runner Runners[2];
    std::vector<BehaviourStatus> Last;
};

// ---------------------------------------------------------------------------
// Wait

// The span is drawn from the engine's generator as 1 + 0.25 (1 - 2r); the
// wait ends at the first step that reaches it, and a paused clock holds it.
TEST_F(OstrakBTTaskAnimationTest, WaitDrawsItsSpanFromTheGeneratorAndEndsAtThePredictedStep)
{
    for (uint32_t seed : {0x12345678u, 0x9E3779B9u, 0x7F001234u})
    {
        const std::vector<uint32_t> model = TestSupport::RandomSeedModel("lcg", 1, seed, 0, 0);
        ASSERT_EQ(model.size(), 2u);
        const float r = float(model[0]) / 65536.0f;
        const float span = 1.0f + 0.25f * (1.0f - 2.0f * r);
        const float step = 0.05f;
        // Seeds whose span falls right on a step would test the rounding.
        ASSERT_GT(std::abs(span / step - std::round(span / step)), 0.02f) << seed;
        const int predicted = int(std::ceil(span / step));

        OstrakGameEntity* me = MakeCharacter("Waiter", 0.0f);
        Runner& runner = Runners[0];
        runner.Stop();
        runner.Start(me, new BTTaskOstrakWait());
        Seed(seed, 1, 2);
        EXPECT_EQ(runner.Tick(), BEHAVIOUR_RUNNING);
        EXPECT_EQ(gRandomSeed.Words[0], model[1]) << "one draw";

        // Paused, no number of steps ends it.
        gGame.GameplayTimer.Pause(true);
        for (int i = 0; i < 100; ++i)
        {
            gGame.GameplayTimer.Tick(step);
            ASSERT_EQ(runner.Tick(), BEHAVIOUR_RUNNING);
        }
        gGame.GameplayTimer.Pause(false);

        int ended = 0;
        for (int i = 1; i <= 40 && !ended; ++i)
        {
            gGame.GameplayTimer.Tick(step);
            if (runner.Tick() == BEHAVIOUR_SUCCESS)
                ended = i;
        }
        EXPECT_EQ(ended, predicted) << "seed " << seed << " span " << span;
    }
}

// ---------------------------------------------------------------------------
// Shoot

class OstrakBTTaskShootTest : public OstrakBTTaskAnimationTest
{
protected:
    void SetUp() override
    {
        OstrakBTTaskAnimationTest::SetUp();
        gOstrakItemConfig.Entries.Clear();
        OstrakItemElementConfig& pistol = AddItem("Pistol");
        pistol.BulletsPerShot = 3;
        pistol.BulletTimeInterval = 0.3f;
        pistol.CooldownTime = 2.0f;
        pistol.HitReactionTime = 0.4f;
        AddItem("Ammo");
        AddItem("Shell");
        gOstrakMainParams.SkullCombatModeEnabled = false;

        Shooter = MakeItem("Shooter", 0.0f);
        Target = MakeCharacter("Target", 5.0f);
        Cover = MakeItem("Crate", 2.5f);
        Shooter->AddItemsToContainer(NameString("Ammo"), 10);
        Shooter->SetParameterValue(NameString("WeaponCooldownMult"), OstrakItemEntity::KEEP_LEVEL, 1.5f);

        Combat = new Fake({OSTRAK_EVENT_ISDURINGCOMBATCOOLDOWN, OSTRAK_EVENT_SINGLESHOT, OSTRAK_EVENT_HASSHOTOCCURED,
                           OSTRAK_EVENT_CALCULATEDISTANTCOMBAT, OSTRAK_EVENT_ISINRANGE, OSTRAK_EVENT_SHOTOCCURED},
                          [this](uint32_t e, void* data) {
                              if (e == OSTRAK_EVENT_SINGLESHOT)
                                  *static_cast<int32_t*>(data) = 0;
                              else if (e == OSTRAK_EVENT_HASSHOTOCCURED)
                                  static_cast<uint8_t*>(data)[0] = 1;
                              else if (e == OSTRAK_EVENT_CALCULATEDISTANTCOMBAT)
                              {
                                  auto* q = static_cast<OstrakDistantCombatQuery*>(data);
                                  EXPECT_EQ(q->Target, Target);
                                  q->Probability = 0.5f;
                                  q->Damage = 7.0f;
                              }
                              else if (e == OSTRAK_EVENT_ISINRANGE)
                                  static_cast<OstrakIsInRangeQuery*>(data)->InRange = true;
                          });
        Shooter->GetHost().AddComponent(Combat);
        Body = new Fake({OSTRAK_EVENT_REDUCEHP, OSTRAK_EVENT_ISINCOVER}, [this](uint32_t e, void* data) {
            if (e == OSTRAK_EVENT_REDUCEHP)
                Hits.push_back(*static_cast<OstrakHitRecord*>(data));
            else if (InCover)
            {
                static_cast<OstrakCoverInfo*>(data)->InCover = true;
                static_cast<OstrakCoverInfo*>(data)->Cover = Cover;
            }
        });
        Target->GetHost().AddComponent(Body);
        Chips = new Fake({OSTRAK_EVENT_REDUCEHP}, [this](uint32_t, void* data) {
            CoverHits.push_back(*static_cast<OstrakHitRecord*>(data));
        });
        Cover->GetHost().AddComponent(Chips);

        Shooter->GetBlackboard().GetTarget(NameString("AttackTarget"))->Target = SafePointer<Entity>(Target);
        Shooter->GetBlackboard().GetCarriedItem(NameString("CarriedItem"))->ItemConfig =
            gOstrakItemConfig.GetEntryWithName("Pistol");
        Node = new BTTaskOstrakEntityShoot();
        Runners[0].Start(Shooter, Node);
    }
    int Ammo() { return Shooter->GetInventoryHoldingItem(NameString("Ammo"))
                            ? Shooter->GetInventoryHoldingItem(NameString("Ammo"))->GetItemCount(NameString("Ammo"))
                            : 0; }
    // Steps of 0.1 s until the task ends; its answer.
    BehaviourStatus RunToEnd()
    {
        for (int i = 0; i < 100; ++i)
        {
            gGame.GameplayTimer.Tick(0.1f);
            const BehaviourStatus s = Runners[0].Tick();
            if (s != BEHAVIOUR_RUNNING)
                return s;
        }
        return BEHAVIOUR_RUNNING;
    }

    OstrakItemEntity* Shooter = nullptr;
    OstrakGameEntity* Target = nullptr;
    OstrakItemEntity* Cover = nullptr;
    Fake* Combat = nullptr;
    Fake* Body = nullptr;
    Fake* Chips = nullptr;
    BTTaskOstrakEntityShoot* Node = nullptr;
    bool InCover = false;
    std::vector<OstrakHitRecord> Hits;
    std::vector<OstrakHitRecord> CoverHits;
};

// Three bullets: the chances asked once, one hit test per bullet in the
// generator's order, one "Ammo" each, the shooter recorded by the target,
// and the weapon's cooldown scaled by the shooter's multiplier.
TEST_F(OstrakBTTaskShootTest, ABurstOfThreeFollowsTheGeneratorsHitPattern)
{
    const uint32_t seed = 0x0BADCAFEu;
    const std::vector<uint32_t> model = TestSupport::RandomSeedModel("lcg", 3, seed, 0, 0);
    std::vector<bool> pattern;
    for (int i = 0; i < 3; ++i)
        pattern.push_back(float(model[i]) / 65536.0f < 0.5f);
    // This seed gives hit, hit, miss: both branches are exercised.
    ASSERT_EQ(pattern, (std::vector<bool>{true, true, false}));
    Seed(seed, 1, 2);

    EXPECT_EQ(RunToEnd(), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Combat->Count[OSTRAK_EVENT_CALCULATEDISTANTCOMBAT], 1);
    EXPECT_EQ(Combat->Count[OSTRAK_EVENT_SHOTOCCURED], 3);
    EXPECT_EQ(Combat->Count[OSTRAK_EVENT_ISINRANGE], 3);
    EXPECT_EQ(gRandomSeed.Words[0], model[3]) << "one draw per bullet (no shells defined)";
    const size_t expectedHits = size_t(pattern[0]) + size_t(pattern[1]) + size_t(pattern[2]);
    ASSERT_EQ(Hits.size(), expectedHits) << pattern[0] << pattern[1] << pattern[2];
    for (const OstrakHitRecord& hit : Hits)
    {
        EXPECT_EQ(hit.Damage, 7.0f);
        EXPECT_EQ(hit.Attacker.Get(), Shooter);
        EXPECT_EQ(hit.HitType, 1);
        EXPECT_EQ(hit.CooldownTime, 0.4f);
        EXPECT_FALSE(hit.InCover);
    }
    EXPECT_EQ(Ammo(), 7);
    const AIShooterList* shooters = Target->GetBlackboard().GetShooters(NameString("Shooters"));
    ASSERT_NE(shooters, nullptr);
    ASSERT_GE(shooters->Size(), 1);
    EXPECT_EQ((*shooters)[0].Shooter.Get(), Shooter);

    const int64_t cooldown = Shooter->GetBlackboard().GetCarriedItem(NameString("CarriedItem"))->CooldownEnd;
    const int64_t expected = gGame.GameplayTimer.GetGameTime().Ticks + int64_t(3.0 * Timer::TicksPerSecond);
    EXPECT_NEAR(double(cooldown), double(expected), Timer::TicksPerSecond * 1e-3);
}

// The bullets of a burst come BulletTimeInterval apart.
TEST_F(OstrakBTTaskShootTest, BulletsOfABurstComeTheIntervalApart)
{
    std::vector<int> fired;
    for (int i = 0; i < 20 && fired.size() < 3; ++i)
    {
        const int before = Combat->Count[OSTRAK_EVENT_SHOTOCCURED];
        if (i > 0)
            gGame.GameplayTimer.Tick(0.1f);
        Runners[0].Tick();
        if (Combat->Count[OSTRAK_EVENT_SHOTOCCURED] != before)
            fired.push_back(i);
    }
    // 0.3 s apart in steps of 0.1 s: the first at once, then every third
    // step (the clock's float steps may land a step late, never early).
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[0], 0);
    EXPECT_GE(fired[1] - fired[0], 3);
    EXPECT_LE(fired[1] - fired[0], 4);
    EXPECT_GE(fired[2] - fired[1], 3);
    EXPECT_LE(fired[2] - fired[1], 4);
}

// Every bullet hits in the skull mode; a target behind a one-sided cover
// between the two: the cover takes 1.0 from the shooter and the hit is
// marked covered. The stock running dry ends the burst early with success.
TEST_F(OstrakBTTaskShootTest, CoverTakesAPointAndAnEmptyStockEndsTheBurst)
{
    gOstrakMainParams.SkullCombatModeEnabled = true;
    gOstrakMainParams.MixedCombatMode = false;
    InCover = true;
    Shooter->GetInventoryHoldingItem(NameString("Ammo"))->RemoveItems(NameString("Ammo"), 8, false);
    ASSERT_EQ(Ammo(), 2);

    EXPECT_EQ(RunToEnd(), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Combat->Count[OSTRAK_EVENT_SHOTOCCURED], 2);
    EXPECT_EQ(Ammo(), 0);
    ASSERT_EQ(Hits.size(), 2u);
    EXPECT_TRUE(Hits[0].InCover);
    ASSERT_EQ(CoverHits.size(), 2u);
    EXPECT_EQ(CoverHits[0].Damage, 1.0f);
    EXPECT_EQ(CoverHits[0].Attacker.Get(), Shooter);
}

// Without ammunition or a weapon the node is refused; a refused shot or a
// dead target fails, and the cooldown is still set.
TEST_F(OstrakBTTaskShootTest, RefusalsAndFailures)
{
    EXPECT_EQ(Node->OnCheckCondition(&Runners[0].Context, 0), BEHAVIOUR_SUCCESS);
    Shooter->GetInventoryHoldingItem(NameString("Ammo"))->RemoveItems(NameString("Ammo"), 10, false);
    EXPECT_EQ(Node->OnCheckCondition(&Runners[0].Context, 0), BEHAVIOUR_FAILURE);
    Shooter->AddItemsToContainer(NameString("Ammo"), 1);

    // The combat component refuses (a state other than 0, 2 and 3).
    Combat->Respond = [](uint32_t e, void* data) {
        if (e == OSTRAK_EVENT_SINGLESHOT)
            *static_cast<int32_t*>(data) = 1;
    };
    EXPECT_EQ(RunToEnd(), BEHAVIOUR_FAILURE);
    EXPECT_GT(Shooter->GetBlackboard().GetCarriedItem(NameString("CarriedItem"))->CooldownEnd,
              gGame.GameplayTimer.GetGameTime().Ticks);
    EXPECT_EQ(Ammo(), 1);

    // The shot reported failed.
    Combat->Respond = [](uint32_t e, void* data) {
        if (e == OSTRAK_EVENT_HASSHOTOCCURED)
            static_cast<uint8_t*>(data)[1] = 1;
    };
    gGame.GameplayTimer.Tick(5.0f);
    EXPECT_EQ(RunToEnd(), BEHAVIOUR_FAILURE);

    // The target gone.
    gGame.GameplayTimer.Tick(5.0f);
    gEntityManager.DestroyEntity(Target);
    EXPECT_EQ(RunToEnd(), BEHAVIOUR_FAILURE);
}

// ---------------------------------------------------------------------------
// PlayAnimation

// Two characters whose synchronised nodes target each other: the first
// waits, and both start in the tick the second reaches its node (the first
// one's tree ticking after the second's in that tick).
TEST_F(OstrakBTTaskAnimationTest, SynchronisedAnimationsStartTogether)
{
    OstrakGameEntity* a = MakeCharacter("A", 0.0f);
    OstrakGameEntity* b = MakeCharacter("B", 1.0f);
    std::map<OstrakGameEntity*, int> startedAt;
    std::map<OstrakGameEntity*, NameString> played;
    int now = 0;
    for (OstrakGameEntity* who : {a, b})
        who->GetHost().AddComponent(new Fake(
            {OSTRAK_EVENT_PLAYSIMPLEANIMATION, OSTRAK_EVENT_CHECKIFSIMPLEANIMATIONSTILLPLAYING},
            [&, who](uint32_t e, void* data) {
                if (e == OSTRAK_EVENT_PLAYSIMPLEANIMATION)
                {
                    auto* request = static_cast<AnimationRequest*>(data);
                    played[who] = request->Name;
                    if (!request->Name.IsEmpty())
                    {
                        request->Accepted = 1;
                        startedAt[who] = now;
                    }
                }
                else
                    *static_cast<int32_t*>(data) = 1;
            }));
    a->GetBlackboard().GetTarget(NameString("AttackTarget"))->Target = SafePointer<Entity>(b);
    b->GetBlackboard().GetTarget(NameString("AttackTarget"))->Target = SafePointer<Entity>(a);
    for (OstrakGameEntity* who : {b, a})
    {
        auto* node = new BTTaskOstrakEntityPlayAnimation();
        node->AnimationName = NameString("Hug");
        node->WaitForTarget = true;
        Runners[who == a ? 1 : 0].Start(who, node);
    }

    // Ticks 1 and 2: only A's tree runs; A waits.
    for (now = 1; now <= 2; ++now)
    {
        gGame.GameplayTimer.Tick(0.1f);
        EXPECT_EQ(Runners[1].Tick(), BEHAVIOUR_RUNNING);
    }
    EXPECT_TRUE(startedAt.empty());
    EXPECT_TRUE(a->GetBlackboard().GetBool(NameString("WaitingForSynchronizedAnimation"), false));
    // Tick 3: B reaches its node, then A's tree ticks.
    Step(0.1f);
    EXPECT_EQ(startedAt.size(), 2u);
    EXPECT_EQ(startedAt[a], 3);
    EXPECT_EQ(startedAt[b], 3);
    EXPECT_FALSE(a->GetBlackboard().GetBool(NameString("WaitingForSynchronizedAnimation"), true));
    EXPECT_EQ(played[a], NameString("Hug"));

    // Interrupted, the animation is stopped with an empty request.
    Runners[1].Root->Abort(&Runners[1].Context, 0);
    EXPECT_TRUE(played[a].IsEmpty());
    // The fakes answer into this test's locals: release the trees now.
    Runners[0].Stop();
    Runners[1].Stop();
}

// An animation nobody starts is logged and the node succeeds; so does a
// synchronised one without a target.
TEST_F(OstrakBTTaskAnimationTest, UnplayedAnimationsAreLoggedAndSucceed)
{
    OstrakGameEntity* me = MakeCharacter("Me", 0.0f);
    auto* node = new BTTaskOstrakEntityPlayAnimation();
    node->AnimationName = NameString("Dance");
    node->Name = NameString("Dance node");
    Runners[0].Start(me, node);
    BehaviourStatus status = BEHAVIOUR_RUNNING;
    std::string log = TestSupport::Stderr([&] { status = Runners[0].Tick(); });
    EXPECT_EQ(status, BEHAVIOUR_SUCCESS);
    EXPECT_NE(log.find("Unable to play animation Dance in BTnode Dance node"), std::string::npos) << log;

    node->WaitForTarget = true;
    log = TestSupport::Stderr([&] { status = Runners[0].Tick(); });
    EXPECT_EQ(status, BEHAVIOUR_SUCCESS);
    EXPECT_NE(log.find("Unable to play synchronized animation in BTnode Dance node beacuse theres no target set!"),
              std::string::npos)
        << log;
}
}  // namespace
