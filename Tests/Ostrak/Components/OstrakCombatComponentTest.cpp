// The combat component: ranged chances against the independent model in
// Tests/scripts/ostrak_ranged_hit_model.py, the target-movement table,
// close-combat rolls against the multiply-with-carry model in
// Tests/scripts/random_seed_model.py, placement, the fluctuation, the finish
// with its cooldowns, stamina costs, damage and push, and the cooldown kept
// from hits.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "Core/RandomSeed.h"
#include "Ostrak/Components/OstrakCombatComponent.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Support/TestFiles.h"
#include "Tests/Ostrak/Psyche/OstrakPsycheTestSupport.h"

namespace
{
using namespace PsycheTest;

// Plays the movement and HP components: answers how the character moves
// and records what the combat asks of it.
class FighterAnswers : public OstrakComponent
{
public:
    // HandleEvent's default branch counts the end of a cooldown, which is right just because the
    // other eight events in this list have cases of their own. A further event added here needs
    // its own case.
    FighterAnswers()
    {
        for (uint32_t id : {OSTRAK_EVENT_ISDURINGMOVEMENT, OSTRAK_EVENT_ENTERCLOSECOMBATSTATE,
                            OSTRAK_EVENT_LEAVECLOSECOMBATSTATE, OSTRAK_EVENT_REDUCESTAMINA, OSTRAK_EVENT_REDUCEHP,
                            OSTRAK_EVENT_PUSHAFTERCLOSECOMBAT, OSTRAK_EVENT_FINISHCLOSECOMBAT,
                            OSTRAK_EVENT_BEGINCOMBATCOOLDOWN, OSTRAK_EVENT_ENDCOMBATCOOLDOWN})
            EventList.Add(id);
    }
    const char* GetClassName() const override { return "FighterAnswers"; }
    void HandleEvent(OstrakComponentHost*, uint32_t eventId, void* data, void* result) override
    {
        switch (eventId)
        {
            case OSTRAK_EVENT_ISDURINGMOVEMENT:
                // The answer goes out through the result pointer, which a sender may leave null.
                if (result)
                    *static_cast<IsDuringMovementAnswer*>(result) = Movement;
                break;
            case OSTRAK_EVENT_ENTERCLOSECOMBATSTATE:
                // The payload is copied, because it belongs to the sender and may be gone when the
                // test looks at it.
                Enters.push_back(*static_cast<OstrakCloseCombatEnter*>(data));
                break;
            case OSTRAK_EVENT_LEAVECLOSECOMBATSTATE:
                ++Leaves;
                break;
            case OSTRAK_EVENT_REDUCESTAMINA:
                Stamina.push_back(*static_cast<float*>(data));
                break;
            case OSTRAK_EVENT_REDUCEHP:
                Hits.push_back(*static_cast<OstrakHitRecord*>(data));
                break;
            case OSTRAK_EVENT_PUSHAFTERCLOSECOMBAT:
                ++Pushes;
                break;
            case OSTRAK_EVENT_FINISHCLOSECOMBAT:
                Finishes.push_back(*static_cast<OstrakCloseCombatFinish*>(data));
                break;
            case OSTRAK_EVENT_BEGINCOMBATCOOLDOWN:
                ++CooldownBegins;
                break;
            default:
                ++CooldownEnds;
                break;
        }
    }
    // Set by a test to choose how this character claims to move; the other members just record
    // what arrived.
    IsDuringMovementAnswer Movement;
    std::vector<OstrakCloseCombatEnter> Enters;
    std::vector<float> Stamina;
    std::vector<OstrakHitRecord> Hits;
    std::vector<OstrakCloseCombatFinish> Finishes;
    int Leaves = 0;
    int Pushes = 0;
    int CooldownBegins = 0;
    int CooldownEnds = 0;
};

// Bundles one character with the two components the tests look into. The pointers are borrowed;
// the entity's host holds both components.
struct Fighter
{
    OstrakItemEntity* Entity = nullptr;
    OstrakCombatComponent* Combat = nullptr;
    FighterAnswers* Answers = nullptr;
};

class OstrakCombatComponentTest : public PsycheWorld
{
protected:
    void SetUp() override
    {
        PsycheWorld::SetUp();
        OstrakMainParams& mp = gOstrakMainParams;
        // Keeps the parameters as raw bytes, from HitProbModCoveredTarget up to and including
        // WeakCloseCombatThreshold. This relies on the order of the fields in the struct, and a
        // field outside that span is not covered by the copy.
        Saved.assign(reinterpret_cast<const char*>(&mp.HitProbModCoveredTarget),
                     reinterpret_cast<const char*>(&mp.WeakCloseCombatThreshold + 1));
        // The nine movement modifiers are kept separately from the byte span.
        SavedMoving.assign(mp.DwellersHitProbModMovingTarget, mp.DwellersHitProbModMovingTarget + 9);
        mp.SkullCombatModeEnabled = false;
        mp.HitProbModTargetNotInCombat = 0.1f;
        mp.DwellersHitProbModBackAttack = 0.2f;
        mp.HitProbModSideAttack = 0.0f;
        mp.HitProbModTopAttack = 0.0f;
        mp.MinHitProb = 0.05f;
        mp.MaxHitProb = 0.95f;
        mp.BaseDistanceDamage = 2.0f;
        mp.DamageMultOnBackAttack = 1.5f;
        // Three settings serve nine movement modes. As the ranged test's table shows, modes 0, 3
        // and 4 count as walking, 1, 5 and 6 as running, and 2, 7 and 8 as slow.
        mp.DwellersHitProbModMovingTarget[0] = -0.15f;  // walking
        mp.DwellersHitProbModMovingTarget[1] = -0.3f;   // running
        mp.DwellersHitProbModMovingTarget[2] = -0.05f;  // slowly
        mp.CloseCombatAnimationRange = 1.2f;
        mp.CloseCombatBaseDamage = 3.0f;
        mp.CloseCombatProbabilityPowerForDamage = 2.0f;
        mp.CloseCombatEnemyCooldownOnWin = 1.0f;
        mp.CloseCombatEnemyCooldownOnLoose = 4.0f;
        mp.CloseCombatStaminaCostOnWin = 0.5f;
        mp.CloseCombatStaminaCostOnLoose = 2.5f;
        mp.CloseCombatProbabilityAddFromDominance = 0.0f;
        mp.CloseCombatProbabilityMultiplierFromDamage = 0.0f;
        mp.WeakCloseCombatThreshold = 0.0f;
        // The numbers set above are round ones chosen for the expected values in the tests, so
        // changing one means working those values out again.
        mp.DepthOfMovement = 0.0f;
    }
    void TearDown() override
    {
        OstrakMainParams& mp = gOstrakMainParams;
        // Puts the bytes back to the same starting field, before the base class takes down the
        // world.
        std::copy(Saved.begin(), Saved.end(), reinterpret_cast<char*>(&mp.HitProbModCoveredTarget));
        std::copy(SavedMoving.begin(), SavedMoving.end(), mp.DwellersHitProbModMovingTarget);
        PsycheWorld::TearDown();
    }

    // Makes a character on the x axis with a combat component of its own. ranged is the base
    // chance for shots and close the one for close combat. The group replaces the one AddDweller
    // gave, so this also makes enemies, and it is set before the combat component joins.
    Fighter AddFighter(const char* name, uint32_t group, float x, float ranged = 0.5f, float close = 0.5f)
    {
        Fighter f;
        f.Entity = AddDweller(DwellerSpec(name), false);
        f.Entity->SetGroup(group);
        f.Entity->SetGlobalPosition(Vector(x, 0.0f, 0.0f, 1.0f));
        // Each fighter gets its own configuration, so a test can change one without touching the
        // opponent. Configs holds on to it, because the component keeps referring to it through
        // GetConfig.
        auto* config = new OstrakCombatComponentConfig();
        config->BaseHitProbability = ranged;
        config->BaseCloseCombatHitProbability = close;
        Configs.emplace_back(config);
        f.Combat = static_cast<OstrakCombatComponent*>(config->CreateComponent());
        f.Entity->GetHost().AddComponent(f.Combat);
        f.Answers = new FighterAnswers();
        f.Entity->GetHost().AddComponent(f.Answers);
        return f;
    }
    // Turns the entity to look along x without moving it. With fx of 1 or -1 the side and forward
    // axes are perpendicular unit vectors. With 0 both are zero, so the entity faces nowhere and
    // counts as attacked neither from the back nor from the front.
    static void Face(OstrakItemEntity* e, float fx)
    {
        Matrix m = Matrix::ONE;
        m.v[0] = Vector(0.0f, 0.0f, -fx, 0.0f);
        m.v[2] = Vector(fx, 0.0f, 0.0f, 0.0f);
        m.v[3] = e->GetGlobalPosition();
        e->SetGlobalLocationMatrix(m);
    }
    static void Begin(const Fighter& host, const Fighter& target)
    {
        // The event carries the address of an Entity pointer. The local variable supplies one of
        // exactly that type, since the fighter holds an OstrakItemEntity pointer.
        Entity* slot = target.Entity;
        host.Entity->GetHost().SendEvent(OSTRAK_EVENT_BEGINCLOSECOMBAT, &slot, true);
    }
    static OstrakDistantCombatQuery Shoot(const Fighter& shooter, const Fighter& target)
    {
        OstrakDistantCombatQuery query;
        query.Target = target.Entity;
        // The component fills in the query in place. The flag starts at 0, so a 1 afterwards was
        // set by the component as the sign of a back attack.
        query.FlagA = 0;
        shooter.Entity->GetHost().SendEvent(OSTRAK_EVENT_CALCULATEDISTANTCOMBAT, &query, true);
        return query;
    }

    std::vector<char> Saved;
    std::vector<float> SavedMoving;
};

TEST_F(OstrakCombatComponentTest, RangedChancesMatchTheIndependentModel)
{
    // The blackboard gets a pointer to this local item, so it has to outlive all the shots fired
    // in the loop.
    OstrakItemElementConfig rifle;
    rifle.Name = NameString("Rifle");
    rifle.CombatSinA = 0.1f;
    rifle.CombatSinB = 0.2f;
    rifle.CombatSinC = 1.1f;
    rifle.CombatSinMax = 0.9f;
    struct Case
    {
        float distance;
        int32_t mode;   // -1: standing
        float facing;   // +1: away from the shooter (a back attack)
        float mult;
    };
    // Covers the three speeds, standing still, a back attack while moving and while standing, a
    // front attack, multipliers above and below 1, and distances from 1 to 30.
    const Case cases[] = {{6.0f, 0, 0.0f, 1.0f},  {6.0f, 4, 0.0f, 1.0f},  {6.0f, 5, 0.0f, 1.0f},
                          {6.0f, 8, 1.0f, 0.8f},  {14.0f, -1, 1.0f, 1.0f}, {1.0f, 1, -1.0f, 1.3f},
                          {30.0f, 0, 0.0f, 1.0f}};
    const float moving[9] = {-0.15f, -0.3f, -0.05f, -0.15f, -0.15f, -0.3f, -0.3f, -0.05f, -0.05f};
    std::ostringstream arguments;
    std::vector<OstrakDistantCombatQuery> answers;
    for (const Case& c : cases)
    {
        Fighter shooter = AddFighter("Marko", OSTRAK_GROUP_DWELLER, 0.0f, 0.6f);
        // The multiplier is read from the shooter as an entity parameter, and the weapon from its
        // blackboard, so both must be set before Shoot.
        shooter.Entity->SetParameterValue(NameString("ShotProbabilityMult"), 0, c.mult);
        shooter.Entity->GetBlackboard().GetCarriedItem(NameString("CarriedItem"))->ItemConfig = &rifle;
        Fighter target = AddFighter("Bandit", OSTRAK_GROUP_ENEMY, c.distance);
        Face(target.Entity, c.facing);
        target.Answers->Movement.Moving = c.mode >= 0 ? 1 : 0;
        target.Answers->Movement.MoveMode = c.mode >= 0 ? c.mode : 0;
        answers.push_back(Shoot(shooter, target));
        // Twelve numbers for each case, in the order the script reads them. The fourth case gives
        // "0.6 -0.05 0.2 0.1 6 0.1 0.2 1.1 0.9 0.8 0.05 0.95": base, movement, back attack, target
        // not in combat, distance, the four weapon values, the multiplier and the two limits.
        arguments << "0.6 " << (c.mode >= 0 ? moving[c.mode] : 0.0f) << ' ' << (c.facing > 0.0f ? 0.2f : 0.0f)
                  << " 0.1 " << c.distance << " 0.1 0.2 1.1 0.9 " << c.mult << " 0.05 0.95 ";
    }
    int status = 0;
    // The model runs once for all cases and prints one chance per case, read back in the same
    // order.
    std::istringstream model(TestSupport::RunTestScript("ostrak_ranged_hit_model.py", arguments.str(), &status));
    ASSERT_EQ(status, 0);
    for (size_t i = 0; i < answers.size(); ++i)
    {
        double expected = -1.0;
        model >> expected;
        EXPECT_NEAR(answers[i].Probability, expected, 1e-5) << "case " << i;
        // Facing away from the shooter is a back attack, which raises the damage from 2.0 to 2.0 x
        // 1.5 = 3.0 as well as the chance.
        const bool back = cases[i].facing > 0.0f;
        EXPECT_EQ(answers[i].FlagA, back ? 1 : 0) << "case " << i;
        EXPECT_FLOAT_EQ(answers[i].Damage, back ? 3.0f : 2.0f) << "case " << i;
    }
}

TEST_F(OstrakCombatComponentTest, EqualFightsAreDecidedByTheSharedMultiplyWithCarryRoll)
{
    Fighter h = AddFighter("Raider", OSTRAK_GROUP_ENEMY, 0.0f);
    Fighter o = AddFighter("Guard", OSTRAK_GROUP_ENEMY, 2.0f);
    // These three words must equal the seeds given to the script below. The comparison goes roll
    // by roll, so a different start or a further draw from the generator would put the two out of
    // step.
    gRandomSeed.Words[0] = 11;
    gRandomSeed.Words[1] = 362436069;
    gRandomSeed.Words[2] = 521288629;
    const int rolls = 1000;
    int status = 0;
    std::istringstream model(
        TestSupport::RunTestScript("random_seed_model.py", "1000 11 362436069 521288629 0 0", &status));
    ASSERT_EQ(status, 0);
    std::string line;
    // The script prints two series. The first line is skipped, and the tag confirms that the next
    // numbers belong to the wanted one.
    std::getline(model, line);  // the congruential draws
    std::string tag;
    model >> tag;
    ASSERT_EQ(tag, "mwc");
    int hostWins = 0;
    testing::internal::CaptureStderr();
    for (int i = 0; i < rolls; ++i)
    {
        uint64_t r = 0;
        model >> r;
        // No update runs between rolls, so the last fight is never finished. Both flags are
        // cleared by hand, or the fighters would still count as being in combat.
        h.Combat->DuringCloseCombat = o.Combat->DuringCloseCombat = false;
        Begin(h, o);
        const bool won = h.Entity->GetBlackboard().GetInt(NameString("LastCloseCombatResult"), 0) == 1;
        // At a chance of 0.5 the host wins when the roll modulo 100 is below 50: 149 leaves 49 and
        // wins, 150 leaves 50 and loses. A match over 1000 fights also shows that a fight takes
        // one draw.
        ASSERT_EQ(won, r % 100 < 50) << "roll " << i << ": " << r;
        // The blackboard stores 1 for a win and 2 for a loss, and the two fighters must hold
        // opposite results.
        EXPECT_EQ(o.Entity->GetBlackboard().GetInt(NameString("LastCloseCombatResult"), 0), won ? 2 : 1);
        hostWins += won ? 1 : 0;
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_GT(hostWins, 400);
    EXPECT_LT(hostWins, 600);
    EXPECT_NE(log.find("CLOSE COMBAT"), std::string::npos);
    EXPECT_NE(log.find("win prob 0.500000"), std::string::npos);
    EXPECT_EQ(h.Combat->CloseCombatCount, uint32_t(rolls));
}

// With equal x there is no natural left and right, so the tie has to be settled by role, with the
// host on the left.
TEST_F(OstrakCombatComponentTest, FightersAtTheSameXStandWithTheHostOnTheLeft)
{
    Fighter h = AddFighter("Raider", OSTRAK_GROUP_ENEMY, 3.0f);
    Fighter o = AddFighter("Guard", OSTRAK_GROUP_ENEMY, 3.0f);
    testing::internal::CaptureStderr();
    Begin(h, o);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(h.Answers->Enters.size(), 1u);
    ASSERT_EQ(o.Answers->Enters.size(), 1u);
    // The scene has no walking graph, so the points are moved the whole way
    // round (around the middle, then by half the range); the host stays on
    // the left at the animation's range either way.
    EXPECT_FLOAT_EQ(o.Answers->Enters[0].TargetPosition.x - h.Answers->Enters[0].TargetPosition.x, 1.2f);
    // The host on the left looks along +x and the opponent along -x, so they face each other.
    EXPECT_EQ(h.Answers->Enters[0].Facing.x, 1.0f);
    EXPECT_EQ(o.Answers->Enters[0].Facing.x, -1.0f);
    EXPECT_NE(h.Answers->Enters[0].Winner, o.Answers->Enters[0].Winner);
    // Both are in the fight, but just the host has it marked as resolved. One side has to own the
    // outcome, or the fight would be rolled and finished twice.
    EXPECT_TRUE(h.Combat->DuringCloseCombat && h.Combat->CloseCombatResolved);
    EXPECT_TRUE(o.Combat->DuringCloseCombat);
    EXPECT_FALSE(o.Combat->CloseCombatResolved);
}

// The roll is left to chance, so the test first reads who won and then phrases its expectations
// for winner and loser. They hold for both outcomes.
TEST_F(OstrakCombatComponentTest, TheFinishSendsCooldownsStaminaDamageAndThePush)
{
    Fighter h = AddFighter("Raider", OSTRAK_GROUP_ENEMY, 0.0f, 0.5f, 0.75f);
    Fighter o = AddFighter("Guard", OSTRAK_GROUP_ENEMY, 2.0f, 0.5f, 0.25f);
    testing::internal::CaptureStderr();
    Begin(h, o);
    const bool hostWon = h.Entity->GetBlackboard().GetInt(NameString("LastCloseCombatResult"), 0) == 1;
    // Nobody plays an animation here, so the next update finishes the fight.
    h.Entity->GetHost().SendEvent(OSTRAK_EVENT_UPDATE, nullptr, true);
    testing::internal::GetCapturedStderr();
    const Fighter& winner = hostWon ? h : o;
    const Fighter& loser = hostWon ? o : h;
    // The winner's own chance of winning, from the two base chances 0.75 and 0.25.
    const float q = hostWon ? 0.75f : 0.25f;
    ASSERT_EQ(winner.Answers->Finishes.size(), 1u);
    ASSERT_EQ(loser.Answers->Finishes.size(), 1u);
    EXPECT_TRUE(winner.Answers->Finishes[0].Won);
    EXPECT_EQ(winner.Answers->Finishes[0].Cooldown, 1.0f);
    EXPECT_FALSE(loser.Answers->Finishes[0].Won);
    EXPECT_EQ(loser.Answers->Finishes[0].Cooldown, 4.0f);
    EXPECT_EQ(winner.Answers->Stamina, std::vector<float>{0.5f});
    EXPECT_EQ(loser.Answers->Stamina, std::vector<float>{2.5f});
    // Each fighter leaves the combat state once, though the update was sent to the host alone.
    EXPECT_EQ(h.Answers->Leaves, 1);
    EXPECT_EQ(o.Answers->Leaves, 1);
    EXPECT_TRUE(winner.Answers->Hits.empty());
    ASSERT_EQ(loser.Answers->Hits.size(), 1u);
    // Base damage 3 times the winner's chance to the power 2. The favourite deals 3 x 0.5625 =
    // 1.6875, the outsider 3 x 0.0625 = 0.1875.
    EXPECT_FLOAT_EQ(loser.Answers->Hits[0].Damage, 3.0f * q * q);
    EXPECT_EQ(loser.Answers->Hits[0].HitType, 4);
    EXPECT_EQ(loser.Answers->Hits[0].Attacker.Get(), winner.Entity);
    EXPECT_TRUE(loser.Answers->Hits[0].NoHitVisualization);
    EXPECT_EQ(loser.Answers->Pushes, 1);
    EXPECT_EQ(winner.Answers->Pushes, 0);
    EXPECT_FALSE(h.Combat->DuringCloseCombat);
    EXPECT_FALSE(o.Combat->DuringCloseCombat);
    // The finish started both fighters' cooldowns.
    EXPECT_EQ(winner.Combat->CombatCooldown, 1.0f);
    EXPECT_EQ(loser.Combat->CombatCooldown, 4.0f);
    // The loser also takes a hit in the same finish, yet its cooldown is announced once.
    EXPECT_EQ(loser.Answers->CooldownBegins, 1);
}

TEST_F(OstrakCombatComponentTest, TheFluctuationIsATriangleHeldByTheCutoff)
{
    struct Case
    {
        float amplitude;
        float cutoff;
        float phase;
        float expected;
    };
    // Period 1: v = -a + 4a*phase up to 0.5, then back down.
    const Case cases[] = {{0.0f, 1.0f, 0.1f, 0.5f},  {0.2f, 0.0f, 0.1f, 0.5f},   {0.2f, 1.0f, 0.0f, 0.4f},
                          {0.2f, 1.0f, 0.5f, 0.6f},  {0.2f, 1.0f, 0.75f, 0.5f},  {0.2f, 0.1f, 0.0f, 0.45f}};
    for (const Case& c : cases)
    {
        Fighter h = AddFighter("Raider", OSTRAK_GROUP_ENEMY, 0.0f);
        Fighter o = AddFighter("Guard", OSTRAK_GROUP_ENEMY, 1.0f);
        // GetConfig is read-only, but this configuration was made for this fighter alone, so
        // writing to it affects no other case.
        auto* config = const_cast<OstrakCombatComponentConfig*>(&o.Combat->GetConfig());
        config->FluctuationAmplitude = c.amplitude;
        config->FluctuationAmplitudeCutoff = c.cutoff;
        o.Combat->FluctuationPhase = c.phase;
        OstrakCloseCombatHitProbInfo info;
        // The answer depends on both fighters, so the opponent must be named before the question
        // is sent.
        info.Other = h.Entity;
        o.Entity->GetHost().SendEvent(OSTRAK_EVENT_GETCLOSECOMBATHITPROBINFO, &info, true);
        EXPECT_NEAR(info.Value, c.expected, 1e-6) << c.amplitude << ' ' << c.cutoff << ' ' << c.phase;
        EXPECT_FALSE(info.NotAnswered);
        // The base chance is reported without the fluctuation, whatever the phase.
        EXPECT_EQ(info.BaseProbability, 0.5f);
    }
}

TEST_F(OstrakCombatComponentTest, HitsExtendTheCooldownWhichEndsOnce)
{
    Fighter f = AddFighter("Raider", OSTRAK_GROUP_ENEMY, 0.0f);
    // AddFighter set the enemy group before the combat component joined, so the attackable bit was
    // added afterwards.
    EXPECT_TRUE(f.Entity->GetGroup() & OSTRAK_GROUP_ATTACKABLE);
    OstrakHitRecord hit;
    hit.CooldownTime = 0.25f;
    f.Entity->GetHost().SendEvent(OSTRAK_EVENT_REDUCEHP, &hit, true);
    // The shorter hit neither shortens nor adds to the running cooldown: after 0.25 and 0.15 it is
    // still 0.25. It also sends no second begin event.
    hit.CooldownTime = 0.15f;
    f.Entity->GetHost().SendEvent(OSTRAK_EVENT_REDUCEHP, &hit, true);
    EXPECT_EQ(f.Answers->CooldownBegins, 1);
    EXPECT_EQ(f.Combat->CombatCooldown, 0.25f);
    bool cooling = false;
    f.Entity->GetHost().SendEvent(OSTRAK_EVENT_ISDURINGCOMBATCOOLDOWN, &cooling, true);
    EXPECT_TRUE(cooling);
    for (int i = 0; i < 5; ++i)
        f.Entity->GetHost().SendEvent(OSTRAK_EVENT_UPDATE, nullptr, true);
    // The countdown stops at exactly 0 and not below, and the end is announced once over the five
    // updates.
    EXPECT_EQ(f.Combat->CombatCooldown, 0.0f);
    EXPECT_EQ(f.Answers->CooldownEnds, 1);

    // Dwellers coming into and out of sight (a slot holding the entity).
    OstrakItemEntity* dweller = AddDweller(DwellerSpec("Marko"), false);
    dweller->SetGroup(OSTRAK_GROUP_DWELLER);
    // The sight events take the address of an Entity pointer, as the start of close combat does.
    Entity* slot = dweller;
    f.Entity->GetHost().SendEvent(OSTRAK_EVENT_TARGETTRULYINSIGHTRANGE, &slot, true);
    EXPECT_EQ(f.Combat->DwellersInSight, 1);
    // Sighting a dweller sets the timer back to zero, while the counter follows dwellers in and
    // out and must return to 0 here.
    EXPECT_EQ(f.Combat->TimeSinceAnyDwellerInSight, 0.0f);
    f.Entity->GetHost().SendEvent(OSTRAK_EVENT_TARGETTRULYOUTOFSIGHTRANGE, &slot, true);
    EXPECT_EQ(f.Combat->DwellersInSight, 0);
}
}  // namespace
