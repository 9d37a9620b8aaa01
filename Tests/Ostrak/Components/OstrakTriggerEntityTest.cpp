/*
 * Reports entries and exits to trigger entities by hand, calls UpdateMessages as the tick, and
 * checks what reaches the receiver: message counters on its blackboard, tags, animation tags on
 * its mesh, music tags and the log of its hook. MakeTrigger builds the triggers from one template
 * shared by the whole test, so a test puts its template tags in place before the visitor enters.
 * The fixture remembers the triggers weakly, and TearDown empties those still alive before the
 * base fixture takes its turn. The music director and the assertion switch are globals, so they
 * are cleared or put back around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support/ExpectedAssertions.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Effects/SFXEntity.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/ScriptScheduler.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Scene/EntityScriptCalls.h"
#include "Ostrak/Components/OstrakTriggerEntity.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Support/OstrakLocationTestSupport.h"

namespace
{
// These names serve both as the messages of the made triggers and as the blackboard keys that
// Counters reads, so the two sides must go on sharing them.
const NameString Enter("Entered");
const NameString Stay("Inside");
const NameString Leave("Left");

class OstrakTriggerEntityTest : public LocationTest::SceneFixture
{
protected:
    void SetUp() override
    {
        LocationTest::SceneFixture::SetUp();
        SavedAssertions = gAssertionsEnabled;
        // The director outlives a single test; a tag left active by another one would upset the
        // exact tag counts of the music test.
        gOstrakMusicDirector.ClearTags();
    }
    void TearDown() override
    {
        // The tests report enters by hand, without the entities' trigger
        // helpers that take them out of the triggers when they go.
        for (const SafePointer<OstrakTriggerEntity>& trigger : Made)
            if (OstrakTriggerEntity* t = trigger.Get())
                while (t->GetEntitiesInsideCount() > 0)
                    t->RemoveSilently(t->GetEntityInside(0));
        gOstrakMusicDirector.ClearTags();
        gAssertionsEnabled = SavedAssertions;
        LocationTest::SceneFixture::TearDown();
    }

    OstrakTriggerEntity* MakeTrigger(const char* name, const NameString& stay = Stay)
    {
        // The unchecked cast holds because Template is an OstrakTriggerTemplate; a template of
        // another kind would need another cast.
        auto* trigger = static_cast<OstrakTriggerEntity*>(
            gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, ENTITYCREATION_DONOTCREATERENDERINGCONTEXT));
        trigger->SetName(name);
        trigger->OnEnterMessage = Enter;
        trigger->OnStayMessage = stay;
        trigger->OnLeaveMessage = Leave;
        // Held weakly because a test may destroy its trigger itself, as the music test does. Such
        // an entry yields null in TearDown and is passed over.
        Made.push_back(SafePointer<OstrakTriggerEntity>(trigger));
        return trigger;
    }
    OstrakGameEntity* MakeDweller(const char* name)
    {
        OstrakGameEntity* dweller = MakeCharacter(name, 0.0f);
        // The bit is or-ed in, so the groups the character already has stay. It is what makes a
        // visitor count as a dweller: the music test uses a character without it as the
        // counterexample.
        dweller->SetGroup(dweller->GetGroup() | OSTRAK_GROUP_DWELLER);
        return dweller;
    }
    // Enter, stay and leave counters of the entity's blackboard.
    static std::string Counters(OstrakGameEntity* e)
    {
        const AIBlackboard& b = e->GetBlackboard();
        // Three digits in the order enter, stay, leave; a key missing from the blackboard reads as
        // 0. "110" means enter 1, stay 1, leave 0. The string is unambiguous as long as each
        // counter stays below ten.
        return std::to_string(b.GetInt(Enter, 0)) + std::to_string(b.GetInt(Stay, 0)) +
               std::to_string(b.GetInt(Leave, 0));
    }

    // The templates are members, not locals of a test, so they still exist while TearDown deals
    // with the entities made from them.
    OstrakTriggerTemplate Template;
    MeshTemplate Body;
    bool SavedAssertions = true;
    std::vector<SafePointer<OstrakTriggerEntity>> Made;
};
}  // namespace

TEST_F(OstrakTriggerEntityTest, EnterAndLeavePulsesLastOneTickAndStayLastsWhileInside)
{
    OstrakTriggerEntity* yard = MakeTrigger("Yard");
    OstrakGameEntity* dweller = MakeDweller("Cook");
    yard->OnEnter(dweller);  // the engine's report reaches the game's trigger
    // The entry sets the enter pulse and the stay message at once, before any tick.
    EXPECT_EQ(Counters(dweller), "110");
    yard->UpdateMessages();
    EXPECT_EQ(Counters(dweller), "010");
    yard->UpdateMessages();
    // A second tick changes nothing: stay is a level held at 1 while the visitor is inside, not a
    // count of ticks.
    EXPECT_EQ(Counters(dweller), "010");
    yard->OnExit(dweller);
    // The exit itself takes the stay message away and sets the leave pulse; the tick is needed
    // just to end that pulse.
    EXPECT_EQ(Counters(dweller), "001");
    yard->UpdateMessages();
    EXPECT_EQ(Counters(dweller), "000");
    EXPECT_EQ(yard->GetVisitors().Size(), 0);
}

TEST_F(OstrakTriggerEntityTest, ComingAndGoingWithinOneTickLeavesTheRightPulse)
{
    OstrakTriggerEntity* yard = MakeTrigger("Yard");
    OstrakGameEntity* dweller = MakeDweller("Cook");
    // In and out before the tick: only the leave pulse shows.
    yard->OnEnter(dweller);
    // No tick has ended the enter pulse yet, so the exit has to take it back along with the stay
    // message.
    yard->OnExit(dweller);
    EXPECT_EQ(Counters(dweller), "001");
    // Back before the tick: no leave pulse, a new enter pulse, inside.
    yard->OnEnter(dweller);
    // The new entry withdraws the waiting leave pulse, turning "001" into "110" without a tick
    // between them.
    EXPECT_EQ(Counters(dweller), "110");
    // Two entries before the first tick still leave a single record of the visitor.
    EXPECT_EQ(yard->GetVisitors().Size(), 1);
    yard->UpdateMessages();
    EXPECT_EQ(Counters(dweller), "010");
}

TEST_F(OstrakTriggerEntityTest, OverlappingTriggersAddUpTheirStayMessages)
{
    OstrakTriggerEntity* porch = MakeTrigger("Porch");
    OstrakTriggerEntity* yard = MakeTrigger("Yard");
    OstrakGameEntity* dweller = MakeDweller("Cook");
    porch->OnEnter(dweller);
    yard->OnEnter(dweller);
    porch->UpdateMessages();
    yard->UpdateMessages();
    // Each trigger adds 1 to the same key, giving 2. The exit from the porch must therefore
    // subtract its own share, leaving 1; clearing the key would lose the yard's stay message while
    // the dweller is still in the yard.
    EXPECT_EQ(dweller->GetBlackboard().GetInt(Stay, 0), 2);
    porch->OnExit(dweller);
    EXPECT_EQ(dweller->GetBlackboard().GetInt(Stay, 0), 1);
}

TEST_F(OstrakTriggerEntityTest, TagsComeWithTheVisitAndGoWithIt)
{
    Template.Tags.Add(NameString("Outdoors"));
    OstrakTriggerEntity* yard = MakeTrigger("Yard");
    // One tag sits on the template and one on the trigger itself, so the test can tell the two
    // sources apart while the visitor has to receive both.
    yard->Tags.Add(NameString("InYard"));
    OstrakGameEntity* dweller = MakeDweller("Cook");
    yard->OnEnter(dweller);
    EXPECT_TRUE(dweller->HasTag("InYard"));
    EXPECT_TRUE(dweller->HasTag("Outdoors"));
    EXPECT_TRUE(yard->HasTag(NameString("InYard")));
    EXPECT_FALSE(yard->HasTag(NameString("Outdoors")));  // the template's are not the trigger's own
    yard->OnExit(dweller);
    // Both tags go with the exit itself; no UpdateMessages call comes between.
    EXPECT_FALSE(dweller->HasTag("InYard"));
    EXPECT_FALSE(dweller->HasTag("Outdoors"));
}

TEST_F(OstrakTriggerEntityTest, AnOverrideReceiverTakesEveryEffectButTheHook)
{
    OstrakTriggerEntity* yard = MakeTrigger("Yard");
    yard->Tags.Add(NameString("Lit"));
    // The override is a name, set here before any entity called "Lamp" exists. It works because
    // the name is looked up later, when a visit needs its receiver.
    yard->OverrideReceiverName = NameString("Lamp");
    OstrakGameEntity* lamp = MakeCharacter("Lamp", 3.0f);
    OstrakGameEntity* dweller = MakeDweller("Cook");
    yard->OnEnter(dweller);
    EXPECT_EQ(Counters(lamp), "110");
    EXPECT_TRUE(lamp->HasTag("Lit"));
    EXPECT_EQ(Counters(dweller), "000");
    EXPECT_FALSE(dweller->HasTag("Lit"));
    yard->OnExit(dweller);
    yard->UpdateMessages();
    // The exit reaches the lamp as well, and the tick then ends its leave pulse, so the lamp is
    // back at zero for the fallback check below.
    EXPECT_EQ(Counters(lamp), "000");
    EXPECT_FALSE(lamp->HasTag("Lit"));

    // A name of no game entity falls back to the one that entered.
    yard->OverrideReceiverName = NameString("Nobody");
    yard->OnEnter(dweller);
    EXPECT_EQ(Counters(dweller), "110");
    EXPECT_EQ(Counters(lamp), "000");
}

TEST_F(OstrakTriggerEntityTest, OnlyTheShelterDwellersSetTheExteriorMusic)
{
    struct Case
    {
        // The first row shows that upper case in the template makes no difference: "EXTERIOR"
        // turns on "exterior" in the director.
        const char* TemplateTag;
        bool Dweller;
        bool Guest;
        const char* Music;  // the director's tag turned on, or null
    } cases[] = {
        {"EXTERIOR", true, false, "exterior"}, {"exterior", true, true, nullptr},
        {"exterior", false, false, nullptr},   {"AmbientAlt", true, false, "ambientalt"},
        {"Windy", true, false, nullptr},
    };
    for (const Case& c : cases)
    {
        // The template is shared by all rounds, so the previous round's tag has to go before the
        // next one is added.
        Template.AnimationTags.Clear();
        Template.AnimationTags.Add(NameString(c.TemplateTag));
        OstrakTriggerEntity* yard = MakeTrigger("Yard");
        OstrakGameEntity* visitor = c.Dweller ? MakeDweller("Someone") : MakeCharacter("Someone", 0.0f);
        // The second row differs from the first in this tag and in letter case, and turns on no
        // music: a dweller who is a guest does not count.
        if (c.Guest)
            visitor->AddTag(NameString("Guest"));
        yard->OnEnter(visitor);
        const DynArray<NameString>& tags = gOstrakMusicDirector.GetActiveTags();
        if (c.Music)
        {
            // An ASSERT, because tags[0] below must not be read from an empty list.
            ASSERT_EQ(tags.Size(), 1) << c.TemplateTag;
            EXPECT_STREQ(tags[0].GetText(), c.Music);
        }
        else
            EXPECT_EQ(tags.Size(), 0) << c.TemplateTag << " dweller " << c.Dweller << " guest " << c.Guest;
        yard->OnExit(visitor);
        // The exit takes the music tag away at once, so the next round starts from an empty
        // director.
        EXPECT_EQ(gOstrakMusicDirector.GetActiveTags().Size(), 0) << c.TemplateTag;
        // Each round ends with its trigger and visitor destroyed, so the next one starts with a
        // fresh pair under the same names.
        gEntityManager.DestroyEntity(yard);
        gEntityManager.DestroyEntity(visitor);
    }
}

TEST_F(OstrakTriggerEntityTest, AnimationTagsGoOnTheReceiversCollidableMesh)
{
    // As with the plain tags, one animation tag comes from the template and one from the trigger,
    // and the mesh must gain and lose both.
    Template.AnimationTags.Add(NameString("Cold"));
    OstrakTriggerEntity* yard = MakeTrigger("Yard");
    yard->AnimationTags.Add(NameString("Squint"));
    OstrakGameEntity* dweller = MakeDweller("Cook");
    auto* mesh = static_cast<MeshEntity*>(
        gEntityManager.CreateEntity(&Body, dweller, Matrix::ONE, ENTITYCREATION_DONOTCREATERENDERINGCONTEXT));
    mesh->RaiseFlags(ENTITYFLAG_COMPOUNDCHILD, false);
    // Guards the precondition of the checks below: the tags are looked up on this mesh, which
    // proves something only if it is the child the dweller reports as collidable.
    ASSERT_EQ(dweller->GetCollidableChild(), mesh);
    yard->OnEnter(dweller);
    EXPECT_TRUE(mesh->HasAnimationTag(NameString("Squint")));
    EXPECT_TRUE(mesh->HasAnimationTag(NameString("Cold")));
    yard->OnExit(dweller);
    EXPECT_FALSE(mesh->HasAnimationTag(NameString("Squint")));
    EXPECT_FALSE(mesh->HasAnimationTag(NameString("Cold")));
}

TEST_F(OstrakTriggerEntityTest, PlainEntitiesGetNothingButTheirCharacterHearsTheHook)
{
    OstrakTriggerEntity* yard = MakeTrigger("Yard");
    yard->EventOnEnter = true;
    OstrakGameEntity* dweller = MakeDweller("Cook");
    // A plain child of the dweller (its lantern) walks in with it.
    Entity* lantern = gEntityManager.CreateEntity(&Template, dweller, Matrix::ONE,
                                                  ENTITYCREATION_DONOTCREATERENDERINGCONTEXT);
    // The hook is observed through its log line, so stderr is captured around the entry. The
    // console is flushed before the capture ends, or text still waiting there could be missed.
    testing::internal::CaptureStderr();
    yard->OnEnter(lantern);
    GameConsole::Flush();
    const std::string log = testing::internal::GetCapturedStderr();
    // The hook made an entry in the global diary, which would otherwise stay there for later
    // tests.
    gOstrakDiary.Clear();
    EXPECT_EQ(yard->GetVisitors().Size(), 0);
    // The messages are not passed up to the parent: the lantern's entry leaves the dweller's
    // counters at zero, although the hook runs for the dweller.
    EXPECT_EQ(Counters(dweller), "000");
    // The dweller's own hook logs its entry in the diary.
    EXPECT_NE(log.find("LogCharacterEnterTrigger"), std::string::npos) << log;
    EXPECT_NE(log.find("trigger name: Yard, isDweller: yes"), std::string::npos) << log;

    // Without the switch nobody hears of it.
    yard->EventOnEnter = false;
    // The lantern's first visit is closed before it enters again, so the second entry is a new one
    // and differs just in the switch.
    yard->OnExit(lantern);
    testing::internal::CaptureStderr();
    yard->OnEnter(lantern);
    GameConsole::Flush();
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("LogCharacterEnterTrigger"), std::string::npos);
}

TEST_F(OstrakTriggerEntityTest, ClearingLetsEveryVisitorLeaveAndDestroyedOnesAreSkipped)
{
    OstrakTriggerEntity* yard = MakeTrigger("Yard");
    OstrakGameEntity* cook = MakeDweller("Cook");
    OstrakGameEntity* scout = MakeDweller("Scout");
    yard->OnEnter(cook);
    yard->OnEnter(scout);
    yard->UpdateMessages();
    yard->RemoveSilently(scout);  // what the scout's trigger helper does as it goes
    gEntityManager.DestroyEntity(scout);  // the game's trigger holds its visitors weakly
    yard->ClearInsideList();
    // Clearing the list gives the cook the same leave pulse as an ordinary exit, and the next tick
    // ends it the same way.
    EXPECT_EQ(Counters(cook), "001");
    yard->UpdateMessages();
    EXPECT_EQ(Counters(cook), "000");
    EXPECT_EQ(yard->GetVisitors().Size(), 0);
}

TEST_F(OstrakTriggerEntityTest, ReenteringWhileInsideIsReportedAndCountedOnce)
{
    OstrakTriggerEntity* yard = MakeTrigger("Yard");
    OstrakGameEntity* cook = MakeDweller("Cook");
    // This test calls the receiver functions directly instead of going through OnEnter and OnExit.
    yard->OnReceiverEnter(cook);
    {
        // The engine never does this; the record stays one.
        const TestSupport::ExpectedAssertions assertionsExpected{"false @ OstrakTriggerEntity:205"};
        // The second entry trips the assertion but adds no record. The enclosing block limits the
        // expectation to this one call.
        yard->OnReceiverEnter(cook);
    }
    EXPECT_EQ(yard->GetVisitors().Size(), 1);
    yard->OnReceiverLeave(cook);
    {
        const TestSupport::ExpectedAssertions assertionsExpected{"false @ OstrakTriggerEntity:249"};
        // The first leave already closed the visit, so the second finds nobody to let go and trips
        // its own assertion.
        yard->OnReceiverLeave(cook);
    }
    yard->UpdateMessages();
    EXPECT_EQ(yard->GetVisitors().Size(), 0);
}

TEST_F(OstrakTriggerEntityTest, HelvinTriggersStartTheirEffectsTwentySecondsIn)
{
    SFXTemplate effect;
    // The effects' start waits on the game clock's scheduler.
    ScriptScheduler scheduler;
    // The fixture does not restore this pointer, so the test saves it and puts it back itself.
    ScriptScheduler* const savedScheduler = gGame.ScriptCallScheduler;
    gGame.ScriptCallScheduler = &scheduler;
    for (const bool helvin : {true, false})
    {
        OstrakTriggerEntity* fire = MakeTrigger("Fire");
        if (helvin)
            fire->Tags.Add(NameString("HelvinDLC"));
        Entity* smoke[2];
        for (Entity*& e : smoke)
        {
            e = gEntityManager.CreateEntity(&effect, fire, Matrix::ONE, ENTITYCREATION_DONOTCREATERENDERINGCONTEXT);
            // Any start callback the new effect already has is removed first, so the remaining
            // time read below can come from the 25 s one alone.
            EntityScriptCalls::DeleteCallbacks(e, SFXCALLBACK_START);
            ScheduleEntityCallback(e, SFXCALLBACK_START, 0, 25.0f);
        }
        // With the HelvinDLC tag the start moves 20 s closer, so 25 s becomes 5 s for both
        // effects. Without the tag the call leaves 25 s untouched.
        fire->PrewarmEffects();
        for (Entity* e : smoke)
            EXPECT_NEAR(e->GetCallbackRemainingTime(SFXCALLBACK_START, 0), helvin ? 5.0f : 25.0f, 1e-3f) << helvin;
        gEntityManager.DestroyEntity(fire);
    }
    // The scheduler is a local variable: it is emptied and the global pointer restored before it
    // goes out of scope, or the game would be left pointing at a dead object.
    scheduler.Clear();
    gGame.ScriptCallScheduler = savedScheduler;
}
