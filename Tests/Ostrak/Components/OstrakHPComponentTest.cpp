// The HP component: shield, death (once), the killer's diary entry, the
// blackboard's recent hits, the hit reaction names asked of the movement,
// the push-down of climbers and the hit points that follow "Wounded".
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Ostrak/Components/OstrakHPComponent.h"
#include "Ostrak/Data/OstrakGraphicsConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Tests/Ostrak/Psyche/OstrakPsycheTestSupport.h"

namespace
{
using namespace PsycheTest;

// Plays the movement component's part: answers how the character moves and
// records the reactions and deaths it is asked for.
class BodyAnswers : public OstrakComponent
{
public:
    // The four events listed here are the ones HandleEvent sorts out. OSTRAK_EVENT_DIE has no case
    // of its own and falls to the default, so an event added to this list without a case would be
    // counted as a death.
    BodyAnswers()
    {
        for (uint32_t id : {OSTRAK_EVENT_ISDURINGMOVEMENT, OSTRAK_EVENT_SUFFER, OSTRAK_EVENT_PUSHDOWN, OSTRAK_EVENT_DIE})
            EventList.Add(id);
    }
    const char* GetClassName() const override { return "BodyAnswers"; }
    void HandleEvent(OstrakComponentHost*, uint32_t eventId, void* data, void* result) override
    {
        switch (eventId)
        {
            case OSTRAK_EVENT_ISDURINGMOVEMENT:
                // The answer is written through the result pointer, not through the data; a sender
                // that passes none is left without an answer.
                if (result)
                    *static_cast<IsDuringMovementAnswer*>(result) = Movement;
                break;
            case OSTRAK_EVENT_SUFFER:
                // The request is copied, so a test can still read it after the sender's record is
                // gone.
                Suffers.push_back(*static_cast<OstrakSufferRequest*>(data));
                break;
            case OSTRAK_EVENT_PUSHDOWN:
                ++PushDowns;
                break;
            default:
                ++Deaths;
                break;
        }
    }
    // Tests change this between hits to put the character on stairs or on a climb; assigning a
    // fresh IsDuringMovementAnswer takes it back to the default.
    IsDuringMovementAnswer Movement;
    std::vector<OstrakSufferRequest> Suffers;
    int PushDowns = 0;
    int Deaths = 0;
};

// Hits go in as OSTRAK_EVENT_REDUCEHP and hit points are read back with OSTRAK_EVENT_GETHP, so the
// tests see the component as other code does. The critical animation time is a global, replaced by
// a known number for the length of a test.
class OstrakHPComponentTest : public PsycheWorld
{
protected:
    void SetUp() override
    {
        PsycheWorld::SetUp();
        SavedCriticalTime = gOstrakMainParams.CriticalHitAnimationTime;
        gOstrakMainParams.CriticalHitAnimationTime = 1.75f;
    }
    void TearDown() override
    {
        gOstrakMainParams.CriticalHitAnimationTime = SavedCriticalTime;
        PsycheWorld::TearDown();
    }

    OstrakHPComponent* AddHP(OstrakItemEntity* character, float health)
    {
        auto* config = new OstrakHPComponentConfig();
        config->Health = health;
        // The base fixture's list keeps the configuration, so it stays alive beside the component
        // made from it.
        Configs.emplace_back(config);
        auto* hp = static_cast<OstrakHPComponent*>(config->CreateComponent());
        character->GetHost().AddComponent(hp);
        return hp;
    }
    BodyAnswers* AddBody(OstrakItemEntity* character)
    {
        auto* body = new BodyAnswers();
        character->GetHost().AddComponent(body);
        return body;
    }
    // The default type 4 is one of the close combat types, which ask the movement for no reaction.
    // Tests of the reactions pass type 1.
    static OstrakHitRecord Hit(float damage, int32_t type = 4)
    {
        OstrakHitRecord hit;
        hit.Damage = damage;
        hit.HitType = type;
        return hit;
    }
    // The record is taken by reference because the component writes back into it: Killed tells the
    // sender how the hit ended.
    static void Send(OstrakItemEntity* character, OstrakHitRecord& hit)
    {
        character->GetHost().SendEvent(OSTRAK_EVENT_REDUCEHP, &hit, true);
    }
    static OstrakHPInfo HP(OstrakItemEntity* character)
    {
        OstrakHPInfo info;
        character->GetHost().SendEvent(OSTRAK_EVENT_GETHP, &info, true);
        return info;
    }
    // The diary is global and may hold entries from elsewhere, so callers compare the count before
    // and after a hit. The cast picks out the killed entries among the other kinds.
    static int KilledEntries()
    {
        int n = 0;
        for (OstrakDiaryEntry* entry : gOstrakDiary.GetEntries())
            n += dynamic_cast<OstrakDiaryEntryCharacterKilled*>(entry) ? 1 : 0;
        return n;
    }

    float SavedCriticalTime = 0.0f;
};

TEST_F(OstrakHPComponentTest, TheShieldTakesItsShareOfAHit)
{
    OstrakItemEntity* dweller = AddDweller(DwellerSpec("Marko"), false);
    // A shield of 0.25 takes a quarter of the damage: 4 * (1 - 0.25) = 3, which leaves 7 of 10.
    dweller->SetParameterValue(NameString("Shield"), 0, 0.25f);
    AddHP(dweller, 10.0f);
    EXPECT_EQ(HP(dweller).Current, 10.0f);
    OstrakHitRecord hit = Hit(4.0f);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Send(dweller, hit);
    // Both streams are joined, so the test does not depend on which of them the hit is logged to.
    const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_FLOAT_EQ(HP(dweller).Current, 7.0f);
    EXPECT_EQ(HP(dweller).Maximum, 10.0f);
    EXPECT_FALSE(hit.Killed);
    EXPECT_FALSE(dweller->IsDead());
    EXPECT_NE(log.find("of 10.0"), std::string::npos) << log;
}

TEST_F(OstrakHPComponentTest, AKillKillsOnceAndTheDwellerKillerIsLoggedOnce)
{
    OstrakItemEntity* killer = AddDweller(DwellerSpec("Marko"), false);
    // The bit is added to the groups the character already has. The enemy in the next test has its
    // groups replaced instead.
    killer->SetGroup(killer->GetGroup() | OSTRAK_GROUP_DWELLER);
    OstrakItemEntity* bandit = AddDweller(DwellerSpec("Bandit"), false);
    // The shield is there to show that it cannot soften a kill.
    bandit->SetParameterValue(NameString("Shield"), 0, 0.5f);
    AddHP(bandit, 10.0f);
    BodyAnswers* body = AddBody(bandit);
    // Without damage the hit points would stay at 10; it is the Kill flag that takes them to 0.
    OstrakHitRecord kill = Hit(0.0f, 2);
    kill.Kill = true;
    kill.Attacker = killer;
    const int before = KilledEntries();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Send(bandit, kill);
    EXPECT_TRUE(kill.Killed);
    EXPECT_TRUE(bandit->IsDead());
    EXPECT_EQ(HP(bandit).Current, 0.0f);
    EXPECT_EQ(body->Deaths, 1);
    EXPECT_EQ(KilledEntries(), before + 1);
    // A second hit on the dead changes nothing.
    OstrakHitRecord again = Hit(3.0f, 4);
    // The attacker is named again, so the absent second entry comes from the victim being dead
    // already and not from a hit without an attacker.
    again.Attacker = killer;
    Send(bandit, again);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(again.Killed);
    EXPECT_EQ(body->Deaths, 1);
    EXPECT_EQ(KilledEntries(), before + 1);
    EXPECT_EQ(HP(bandit).Current, 0.0f);
}

TEST_F(OstrakHPComponentTest, HitsUnderZeroKillAndEnemyKillersWriteNoEntry)
{
    OstrakItemEntity* enemy = AddDweller(DwellerSpec("Enemy"), false);
    // The whole group value is replaced, so no dweller bit is left that could earn the killer an
    // entry.
    enemy->SetGroup(OSTRAK_GROUP_ENEMY);
    OstrakItemEntity* dweller = AddDweller(DwellerSpec("Marko"), false);
    AddHP(dweller, 3.0f);
    // 3 - 5 is below zero, so the damage itself kills; the Kill flag is not set here.
    OstrakHitRecord hit = Hit(5.0f);
    hit.Attacker = enemy;
    const int before = KilledEntries();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Send(dweller, hit);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(hit.Killed);
    EXPECT_TRUE(dweller->IsDead());
    EXPECT_EQ(KilledEntries(), before);
}

TEST_F(OstrakHPComponentTest, RangedHitsAskTheReactionTheirDirectionCoverAndCriticalNameFor)
{
    // One ranged hit and the name it must ask for. The parts come in a fixed order: normal or
    // stairs, direction, "critical", "cover".
    struct Case
    {
        int32_t direction;
        bool critical;
        bool cover;
        bool stairs;
        const char* stem;
    };
    const Case cases[] = {
        {-1, true, true, false, "hit-normal-back-critical-cover"},
        {1, false, false, false, "hit-normal-front"},
        {1, false, true, true, "hit-stairs-cover"},
        {-1, false, false, false, "hit-normal-back"},
    };
    // On stairs the direction drops out of the name: the third case is shot from direction 1 and
    // still asks for "hit-stairs-cover". Off the stairs -1 reads as "back" and 1 as "front".
    for (const Case& c : cases)
    {
        OstrakItemEntity* dweller = AddDweller(DwellerSpec("Marko"), false);
        AddHP(dweller, 100.0f);
        BodyAnswers* body = AddBody(dweller);
        body->Movement.Moving = c.stairs ? 1 : 0;
        body->Movement.OnStairs = c.stairs ? 1 : 0;
        // Type 1 is the ranged hit. One point of 100 keeps the dweller alive, so the hit ends in a
        // reaction and not in a death.
        OstrakHitRecord hit = Hit(1.0f, 1);
        hit.ShotDirection = c.direction;
        hit.Critical = c.critical;
        hit.InCover = c.cover;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Send(dweller, hit);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        // Fatal, because the next line takes the first element. It also shows that one hit asks
        // for one reaction.
        ASSERT_EQ(body->Suffers.size(), 1u) << c.stem;
        const OstrakSufferRequest& s = body->Suffers[0];
        const std::string stem = s.Stem.GetTextSafe();
        const std::string base = c.stem;
        // A random draw picks the variant, so the bare name and both suffixes count as right here;
        // the next test pins the draw.
        EXPECT_TRUE(stem == base || stem == base + "-2" || stem == base + "-3") << stem;
        EXPECT_TRUE(s.Overlay);
        EXPECT_FALSE(s.Interruptible);
        // A critical hit plays for the configured 1.75 seconds; any other passes -1 instead of a
        // length.
        EXPECT_EQ(s.Duration, c.critical ? 1.75f : -1.0f);
        EXPECT_EQ(s.AsPush, c.critical);
        // The two flags are opposites: a critical hit acts as a push and does not resume, a plain
        // one resumes and is no push.
        EXPECT_EQ(s.Resume, !c.critical);
    }
}

TEST_F(OstrakHPComponentTest, TheVariantSuffixFollowsTheDrawOfRand)
{
    // glibc's rand() after srand(1): 1804289383 (rest 1), 846930886 (rest 1),
    // 1681692777 (rest 0).
    OstrakItemEntity* dweller = AddDweller(DwellerSpec("Marko"), false);
    AddHP(dweller, 100.0f);
    BodyAnswers* body = AddBody(dweller);
    // Seeded after the dweller is set up, so no draw made during the setup can shift the sequence.
    srand(1);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i)
    {
        OstrakHitRecord hit = Hit(1.0f, 1);
        Send(dweller, hit);
    }
    testing::internal::GetCapturedStdout();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(body->Suffers.size(), 3u);
    // The rests are those of a division by 3. 1804289383 and 846930886 both leave 1, which gives
    // "-2"; 1681692777 leaves 0, which gives the bare name. A hit that drew more than once would
    // break this sequence.
    EXPECT_STREQ(body->Suffers[0].Stem.GetTextSafe(), "hit-normal-front-2");
    EXPECT_STREQ(body->Suffers[1].Stem.GetTextSafe(), "hit-normal-front-2");
    EXPECT_STREQ(body->Suffers[2].Stem.GetTextSafe(), "hit-normal-front");
}

TEST_F(OstrakHPComponentTest, ClimbersArePushedDownByCriticalHitsOnlyAndCloseCombatAsksNoReaction)
{
    OstrakItemEntity* dweller = AddDweller(DwellerSpec("Marko"), false);
    AddHP(dweller, 100.0f);
    BodyAnswers* body = AddBody(dweller);
    body->Movement.Moving = 1;
    body->Movement.ClimbingUp = 1;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    OstrakHitRecord plain = Hit(1.0f, 1);
    Send(dweller, plain);
    // A plain hit on a climber costs hit points and nothing else: no push-down here, and the empty
    // list checked below shows no reaction either.
    EXPECT_EQ(body->PushDowns, 0);
    OstrakHitRecord critical = Hit(1.0f, 1);
    critical.Critical = true;
    Send(dweller, critical);
    EXPECT_EQ(body->PushDowns, 1);
    // Covers both hits so far: the push-down takes the place of the reaction, it does not come on
    // top of it.
    EXPECT_TRUE(body->Suffers.empty());
    // A climber waiting at a link is not climbing: it reacts as it stands.
    body->Movement.WaitingForLink = 1;
    OstrakHitRecord waiting = Hit(1.0f, 1);
    Send(dweller, waiting);
    EXPECT_EQ(body->Suffers.size(), 1u);
    // Back to a character that merely stands, so the missing reactions below come from the hit
    // type and not from the climb.
    body->Movement = IsDuringMovementAnswer();
    for (int32_t type : {2, 3, 4})
    {
        OstrakHitRecord melee = Hit(1.0f, type);
        // Critical as well, to show that the type is decisive: even a critical close combat hit
        // asks for neither a reaction nor a push-down.
        melee.Critical = true;
        Send(dweller, melee);
    }
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(body->Suffers.size(), 1u);
    EXPECT_EQ(body->PushDowns, 1);
}

TEST_F(OstrakHPComponentTest, RecentHitsStayOnTheBlackboardForTenUpdates)
{
    OstrakItemEntity* dweller = AddDweller(DwellerSpec("Marko"), false);
    AddHP(dweller, 100.0f);
    OstrakItemEntity* enemy = AddDweller(DwellerSpec("Enemy"), false);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    OstrakHitRecord hit = Hit(2.0f);
    hit.Attacker = enemy;
    Send(dweller, hit);
    // The list is fetched once and read again after the updates, so it must stay the same object
    // while its entries come and go.
    DynArray<AIHPReducer>* reducers = dweller->GetBlackboard().GetHPReducers(NameString("HPReducers"));
    // Fatal, since the next lines take the first entry.
    ASSERT_EQ(reducers->Size(), 1);
    EXPECT_EQ((*reducers)[0].Source.Get(), enemy);
    EXPECT_EQ((*reducers)[0].Amount, 2.0f);
    // Nine updates leave the entry in place; the tenth, sent further down, is the one that drops
    // it.
    for (int i = 0; i < 9; ++i)
        dweller->GetHost().SendEvent(OSTRAK_EVENT_UPDATE, nullptr, true);
    EXPECT_EQ(reducers->Size(), 1);
    // This hit arrives when the first is nine updates old. The next update is the tenth for the
    // first hit but just the first for this one, so each entry has to age by itself.
    OstrakHitRecord later = Hit(1.0f);
    Send(dweller, later);
    dweller->GetHost().SendEvent(OSTRAK_EVENT_UPDATE, nullptr, true);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(reducers->Size(), 1);
    // The amount tells which entry survived: 1 is the later hit, 2 would be the first.
    EXPECT_EQ((*reducers)[0].Amount, 1.0f);
}

TEST_F(OstrakHPComponentTest, HitPointsFollowWounded)
{
    struct Case
    {
        float wounded;
        float woundedMax;
        float expected;
    };
    // A maximum of 0 or less keeps the hit points (4 here).
    const Case cases[] = {{30.0f, 40.0f, 2.5f}, {0.0f, 40.0f, 10.0f}, {50.0f, 40.0f, 0.0f},
                          {-10.0f, 40.0f, 10.0f}, {30.0f, 0.0f, 4.0f}, {30.0f, -1.0f, 4.0f}};
    // Hit points are the maximum times the part that is not wounded, held between 0 and the
    // maximum. With a maximum of 10, 30 of 40 gives 10 * (1 - 0.75) = 2.5; 50 of 40 would give
    // -2.5 and is held at 0; -10 of 40 would give 12.5 and is held at 10.
    for (const Case& c : cases)
    {
        OstrakItemEntity* dweller = AddDweller(DwellerSpec("Marko"), false);
        OstrakHPComponent* hp = AddHP(dweller, 10.0f);
        // Set directly to a value that none of the computed cases yields, so hit points that were
        // kept can be told from hit points that were worked out.
        hp->CurrentHP = 4.0f;
        dweller->SetParameterValue(NameString("WoundedMaxValue"), 0, c.woundedMax);
        dweller->SetParameterValue(NameString("Wounded"), 0, c.wounded);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        dweller->GetHost().SendEvent(OSTRAK_EVENT_SYNCTOOWNERSTATEPARAMS, nullptr, true);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_FLOAT_EQ(HP(dweller).Current, c.expected) << c.wounded << " of " << c.woundedMax;
    }
}

TEST_F(OstrakHPComponentTest, HitsWriteWoundedBackAndAPercentageSetsTheHitPoints)
{
    OstrakItemEntity* dweller = AddDweller(DwellerSpec("Marko"), false);
    dweller->SetParameterValue(NameString("WoundedMaxValue"), 0, 40.0f);
    AddHP(dweller, 10.0f);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    OstrakHitRecord hit = Hit(2.5f);
    Send(dweller, hit);
    // The reverse of the sum in the previous test: 2.5 of 10 hit points lost is a quarter, and a
    // quarter of 40 is 10.
    EXPECT_FLOAT_EQ(dweller->GetParameterValue(NameString("Wounded")), 10.0f);
    // Despite the event's name the value is a fraction of the maximum: 0.5 of 10 gives 5, whatever
    // the hit before had left.
    float fraction = 0.5f;
    dweller->GetHost().SendEvent(OSTRAK_EVENT_SETHPPERCENTAGE, &fraction, true);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_FLOAT_EQ(HP(dweller).Current, 5.0f);
}

TEST_F(OstrakHPComponentTest, AHealthThatIsNotPositiveIsReadAsOne)
{
    OstrakItemEntity* dweller = AddDweller(DwellerSpec("Marko"), false);
    // The capture starts before the component is added, because the complaint about the health is
    // written while it is being set up.
    testing::internal::CaptureStderr();
    AddHP(dweller, 0.0f);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("not positive"), std::string::npos) << log;
    EXPECT_EQ(HP(dweller).Maximum, 1.0f);
    EXPECT_EQ(HP(dweller).Current, 1.0f);
}
}  // namespace

namespace
{
TEST_F(OstrakHPComponentTest, OnlyDamagingHitsWithVisualisationAskForTheHitTemplate)
{
    const NameString saved = gOstrakGraphicsConfig.HitVisualizationTemplateName;
    // No such template exists, so a request for it leaves its name in the log. The test takes the
    // name in the log as the sign that the component asked.
    gOstrakGraphicsConfig.HitVisualizationTemplateName = NameString("Effects/NoSuchHitTemplate");
    struct Case
    {
        float damage;
        bool kill;
        bool noVisualisation;
        bool asks;
    };
    const Case cases[] = {{2.0f, false, false, true}, {0.0f, true, false, false}, {2.0f, false, true, false},
                          {0.0f, false, false, false}};
    // Damage is what asks for the effect: a kill without damage kills but shows nothing, and
    // NoHitVisualization silences a hit that does damage.
    for (const Case& c : cases)
    {
        OstrakItemEntity* dweller = AddDweller(DwellerSpec("Marko"), false);
        AddHP(dweller, 10.0f);
        OstrakHitRecord hit = Hit(c.damage);
        hit.Kill = c.kill;
        hit.NoHitVisualization = c.noVisualisation;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Send(dweller, hit);
        const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_EQ(log.find("NoSuchHitTemplate") != std::string::npos, c.asks)
            << c.damage << ' ' << c.kill << ' ' << c.noVisualisation << ": " << log;
        // 2 of 10 points do not kill, so the Kill flag alone decides the outcome in each case.
        EXPECT_EQ(hit.Killed, c.kill);
    }
    // Restored by hand, as TearDown does not know this setting. The checks in the loop are not
    // fatal, so a failed case still gets here.
    gOstrakGraphicsConfig.HitVisualizationTemplateName = saved;
}
}  // namespace
