// The game entity's operations that hand their arguments to the components
// in one event (movement, suffering, speech, conversations, item actions,
// blocking) and those that act on the entity's mesh child, the scene's
// occluders and rooms, the diary and the selected dweller.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshHierarchy.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Components/OstrakNonAttackableComponent.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"
#include "Ostrak/Shelter/OstrakFieldOfVision.h"
#include "Ostrak/Shelter/OstrakNewMovementCompoment.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Tasks/AnimationRequest.h"
#include "Ostrak/Tasks/ConversationRequest.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Ostrak/UI/OstrakDwellerSelection.h"
#include "Ostrak/UI/OstrakInputController.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Support/OstrakLocationTestSupport.h"
#include "Support/TestHelpers.h"
#include "Tests/Engine/Meshes/AnimationTestSupport.h"

namespace
{
// What the components were told, and what they answer.
struct Heard
{
    int AnimationTagsChanged = 0;
    std::vector<SpeechRequest> Speeches;
    std::vector<ConversationRequest> Conversations;
    std::vector<Entity*> Requesters;
    // Suffer, Animation and Block keep just the latest request, while the vectors keep the
    // requests in order of arrival.
    OstrakSufferRequest Suffer;
    AnimationRequest Animation;
    OstrakBlockEntityRecord Block;
    std::vector<ItemActionRequest> Actions;
    // Filled together with Actions: entry i is the event id under which Actions[i] arrived.
    std::vector<uint32_t> ActionEvents;
    float Seconds = 0.0f;
};

// Stands in for the real components of an entity. It subscribes to the events under test, copies
// the payloads it is asked to record into the shared log and writes fixed answers back, so a test
// can check both what was sent and what the caller made of the reply.
class Answerer : public OstrakComponent
{
public:
    // The log is held by reference, so several Answerers in one test write to the same record, in
    // the order in which their events arrive.
    Answerer(Heard& heard, IsDuringMovementAnswer movement) : Log(heard), Movement(movement)
    {
        // This list and the switch in HandleEvent belong together. An id listed here without a
        // case of its own lands in the default branch, which reads the payload as an
        // ItemActionRequest, so an event with another payload type needs its own case.
        for (uint32_t id :
             {OSTRAK_EVENT_ANIMATIONTAGSCHANGED, OSTRAK_EVENT_ISDURINGMOVEMENT, OSTRAK_EVENT_SUFFER,
              OSTRAK_EVENT_SPEAK, OSTRAK_EVENT_GETPSYCHEINFO, OSTRAK_EVENT_BEGINCONVERSATION,
              OSTRAK_EVENT_ACCEPTCONVERSATION, OSTRAK_EVENT_BLOCKENTITY, OSTRAK_EVENT_CAN_RUN_ACTION,
              OSTRAK_EVENT_ISDIALOGUE_FINISHED, OSTRAK_EVENT_SETACTIONENTITY, OSTRAK_EVENT_UPDATEITEMACTION,
              OSTRAK_EVENT_UPDATEACTIONDURATION, OSTRAK_EVENT_ITEMACTION_COMPLETE,
              OSTRAK_EVENT_ITEMACTION_INTERUPTED, OSTRAK_EVENT_GETPERSONALINFO, OSTRAK_EVENT_PLAYSIMPLEANIMATION})
            EventList.Add(uint32_t(id));
    }
    const char* GetClassName() const override { return "Answerer"; }
    void HandleEvent(OstrakComponentHost* host, uint32_t id, void* data, void* result) override
    {
        switch (id)
        {
        case OSTRAK_EVENT_ANIMATIONTAGSCHANGED:
            ++Log.AnimationTagsChanged;
            break;
        case OSTRAK_EVENT_ISDURINGMOVEMENT:
            // This answer goes back through the result pointer, which may be null; the other
            // events answered here take their reply inside the payload.
            if (result)
                *static_cast<IsDuringMovementAnswer*>(result) = Movement;
            break;
        case OSTRAK_EVENT_SUFFER:
            // The copy is taken before Accepted is written, so the log shows the request as it was
            // sent. Just the stem "Hit" is accepted, which lets a test see both outcomes.
            Log.Suffer = *static_cast<OstrakSufferRequest*>(data);
            static_cast<OstrakSufferRequest*>(data)->Accepted = Log.Suffer.Stem == NameString("Hit");
            break;
        case OSTRAK_EVENT_PLAYSIMPLEANIMATION:
            Log.Animation = *static_cast<AnimationRequest*>(data);
            static_cast<AnimationRequest*>(data)->Accepted = Log.Animation.Name == NameString("Wave");
            break;
        case OSTRAK_EVENT_SPEAK:
            Log.Speeches.push_back(*static_cast<SpeechRequest*>(data));
            break;
        case OSTRAK_EVENT_GETPSYCHEINFO:
            // The cheer test expects animation names that begin with this tag, "Cheerful_00" to
            // "Cheerful_09".
            static_cast<OstrakPsycheInfo*>(data)->PsycheTag = NameString("Cheerful");
            break;
        case OSTRAK_EVENT_BEGINCONVERSATION:
            Log.Conversations.push_back(*static_cast<ConversationRequest*>(data));
            break;
        case OSTRAK_EVENT_ACCEPTCONVERSATION:
            Log.Requesters.push_back(static_cast<AIConversationRequest*>(data)->Requester.Get());
            break;
        case OSTRAK_EVENT_BLOCKENTITY:
            Log.Block = *static_cast<OstrakBlockEntityRecord*>(data);
            break;
        case OSTRAK_EVENT_GETPERSONALINFO:
            // Reports the entity's own name as the personal name; the diary test looks its
            // characters up by that same name.
            static_cast<OstrakPersonalInfo*>(data)->Name = host->GetOwnerEntity()->GetName();
            break;
        // The item action events share one payload type. They are logged whatever component they
        // name, but answered just for component id 7, so a request for id 3 leaves the caller with
        // its default answer.
        default:
        {
            ItemActionRequest& request = *static_cast<ItemActionRequest*>(data);
            Log.Actions.push_back(request);
            Log.ActionEvents.push_back(id);
            if (request.ComponentId != 7)
                break;
            // What First points to depends on the event: a bool to fill in for the two yes/no
            // questions, a float to fill in for the duration, and a float to read for the elapsed
            // seconds.
            if (id == OSTRAK_EVENT_CAN_RUN_ACTION || id == OSTRAK_EVENT_ISDIALOGUE_FINISHED)
                *static_cast<bool*>(request.First) = true;
            else if (id == OSTRAK_EVENT_UPDATEACTIONDURATION)
                *static_cast<float*>(request.First) = 4.5f;
            else if (id == OSTRAK_EVENT_UPDATEITEMACTION)
                Log.Seconds = *static_cast<float*>(request.First);
            break;
        }
        }
    }

private:
    Heard& Log;
    IsDuringMovementAnswer Movement;
};

// The active input controller, recording the icon-focusing changes.
class HighlightListener : public OstrakInputController
{
public:
    explicit HighlightListener(std::vector<int>& calls) : Calls(calls) {}
    void SetHighlightEnabled(bool enabled) override { Calls.push_back(enabled ? 1 : 0); }
    std::vector<int>& Calls;
};

// BinaryDataMode is a function pointer, so the replacement has to be a plain function.
bool BinaryData() { return true; }

// Adds to the location scene one log shared by the Answerers and one mesh template. Both are
// members, so they outlive the test body and TearDown, and components or meshes still in the scene
// at that point keep valid references.
class OstrakGameEntityForwardingTest : public LocationTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        MeshTemplate_.SetName("props/Body");
        MeshTemplate_.Type = ENTITY_MESH;
    }
    void TearDown() override
    {
        // The focus data belongs to a global delegate and may still hold a dweller selected by the
        // test, so the selection is dropped before the scene is torn down.
        gOstrakGameDelegate.GetFocusData()->Reset();
        SceneFixture::TearDown();
    }
    // Makes a character at position 0 whose host has an Answerer. Without a second argument it
    // replies to movement queries with a default-constructed answer.
    OstrakGameEntity* Listening(const char* name, IsDuringMovementAnswer movement = IsDuringMovementAnswer())
    {
        OstrakGameEntity* e = MakeCharacter(name, 0.0f);
        e->Host.AddComponent(new Answerer(Log, movement));
        return e;
    }
    // Creates the mesh as a child of the owner and marks it as a compound child; the tag test
    // asserts that GetCollidableChild then returns it. The cast to MeshEntity relies on SetUp
    // having given the template the type ENTITY_MESH.
    MeshEntity* AddMesh(OstrakGameEntity* owner)
    {
        Entity* mesh = gEntityManager.CreateEntity(&MeshTemplate_, owner, Matrix::ONE, 0);
        mesh->RaiseFlags(ENTITYFLAG_COMPOUNDCHILD, false);
        return static_cast<MeshEntity*>(mesh);
    }

    Heard Log;
    MeshTemplate MeshTemplate_;
};
}  // namespace

// The queries combine the flags of one answer. Stairs and climbing need Moving plus their own
// flag, and special movement needs Moving with NotSpecialMovement at 0. Passing true also demands
// that the entity is not waiting for a link. In the second row Moving, OnStairs and WaitingForLink
// are all 1, so IsMovingOnStairs(false) is true and IsMovingOnStairs(true) is false. In the last
// row Moving is 0, so the climbing and stairs flags count for nothing.
TEST_F(OstrakGameEntityForwardingTest, MovementQueriesTestTheFlagsOfMovingAnswersOnly)
{
    // Flags in record order: not special, climbing up, on stairs, waiting for link.
    const struct
    {
        uint8_t Moving, NotSpecial, Climbing, Stairs, Waiting;
        bool StairsAny, StairsFree, ClimbAny, ClimbFree, SpecialAny, SpecialFree;
    } cases[] = {
        {1, 1, 0, 1, 0, true, true, false, false, false, false},
        {1, 1, 0, 1, 1, true, false, false, false, false, false},
        {1, 1, 1, 0, 0, false, false, true, true, false, false},
        {1, 0, 0, 0, 1, false, false, false, false, true, false},
        {1, 0, 0, 0, 0, false, false, false, false, true, true},
        {0, 0, 1, 1, 0, false, false, false, false, false, false},  // standing still
    };
    for (const auto& c : cases)
    {
        IsDuringMovementAnswer status;
        status.Moving = c.Moving;
        status.NotSpecialMovement = c.NotSpecial;
        status.ClimbingUp = c.Climbing;
        status.OnStairs = c.Stairs;
        status.WaitingForLink = c.Waiting;
        OstrakGameEntity* e = Listening("Walker", status);
        // The loop variable is a reference into the array, so the pointer difference is the row
        // number printed on a failure.
        const std::string trace = std::to_string(&c - cases);
        EXPECT_EQ(e->IsMovingOnStairs(false), c.StairsAny) << trace;
        EXPECT_EQ(e->IsMovingOnStairs(true), c.StairsFree) << trace;
        EXPECT_EQ(e->IsMovingClimbingUp(false), c.ClimbAny) << trace;
        EXPECT_EQ(e->IsMovingClimbingUp(true), c.ClimbFree) << trace;
        EXPECT_EQ(e->IsDuringSpecialMovement(false), c.SpecialAny) << trace;
        EXPECT_EQ(e->IsDuringSpecialMovement(true), c.SpecialFree) << trace;
        // Takes this row's Walker out of the scene before the next row adds another of the same
        // name.
        gOstrakScene->RemoveEntity(e);
    }
    // Nobody answering: not moving at all.
    OstrakGameEntity* silent = MakeCharacter("Silent", 0.0f);
    EXPECT_FALSE(silent->IsDuringSpecialMovement(false));
}

TEST_F(OstrakGameEntityForwardingTest, AnimationTagsLiveOnTheMeshChildAndAlwaysTellTheComponents)
{
    OstrakGameEntity* e = Listening("Dancer");
    e->AddAnimationTag(NameString("Sneak"));  // no mesh child: only the event
    EXPECT_FALSE(e->HasAnimationTag(NameString("Sneak")));
    EXPECT_EQ(Log.AnimationTagsChanged, 1);

    MeshEntity* mesh = AddMesh(e);
    ASSERT_EQ(e->GetCollidableChild(), mesh);
    // The mesh may carry tags of its own, so the size is compared with this starting count and not
    // with a fixed number.
    const int baseTags = mesh->GetAnimationTags().Size();
    e->AddAnimationTag(NameString("Sneak"));
    // Adding the same tag again does not store it twice, yet the components are still told.
    e->AddAnimationTag(NameString("Sneak"));
    EXPECT_TRUE(e->HasAnimationTag(NameString("Sneak")));
    EXPECT_EQ(mesh->GetAnimationTags().Size(), baseTags + 1);
    e->RemoveAnimationTag(NameString("Sneak"));
    EXPECT_FALSE(e->HasAnimationTag(NameString("Sneak")));
    EXPECT_FALSE(e->HasAnimationTag(NameString()));
    // One event from the call without a mesh, two from the adds and one from the removal.
    EXPECT_EQ(Log.AnimationTagsChanged, 4);
}

TEST_F(OstrakGameEntityForwardingTest, WithoutAnEyeBoneTheEyeIsTheMeshBoxCentreLookingAlongItsForwardAxis)
{
    OstrakGameEntity* e = Listening("Watcher");
    // The value 9 is a marker: a failed query must leave the caller's vector as it was.
    Vector eye(9.0f, 9.0f, 9.0f, 1.0f);
    EXPECT_FALSE(e->GetEyePosition(eye));  // no mesh child: nothing written
    EXPECT_EQ(eye.x, 9.0f);
    Vector look(9.0f, 9.0f, 9.0f, 0.0f);
    EXPECT_FALSE(e->GetEyeTransform(look));

    MeshEntity* mesh = AddMesh(e);
    // The box runs from 0 to 4 in y, so its centre is 2 above the mesh origin. With the mesh at x
    // = 3 the eye is expected at (3, 2, 0).
    mesh->SetLocalBoundingBox(BoundingBox4(Vector(-1, 0, -1, 1), Vector(1, 4, 1, 1)));
    mesh->SetGlobalRotation(Vector(0.0f, 90.0f, 0.0f, 0.0f));
    mesh->SetGlobalPosition(Vector(3.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_TRUE(e->GetEyePosition(eye));
    EXPECT_NEAR(eye.x, 3.0f, 1e-4f);
    EXPECT_NEAR(eye.y, 2.0f, 1e-4f);
    EXPECT_NEAR(eye.z, 0.0f, 1e-4f);
    ASSERT_TRUE(e->GetEyeTransform(look));
    // Row 2 of the global matrix is the forward axis. The look direction is compared with it
    // directly, and the check on its absolute x below holds for either sense of rotation.
    const Vector& forward = mesh->GetGlobalLocationMatrix().v[2];
    EXPECT_NEAR(look.x, forward.x, 1e-5f);
    EXPECT_NEAR(look.z, forward.z, 1e-5f);
    EXPECT_NEAR(std::fabs(look.x), 1.0f, 1e-4f);  // turned a quarter: forward lies along x
}

TEST_F(OstrakGameEntityForwardingTest, TheEyeBoneGivesTheEyeAndLooksAgainstItsSecondAxis)
{
    using AnimationTestSupport::MakeHierarchy;
    MeshTemplate body;
    body.SetName("props/EyedBody");
    body.Type = ENTITY_MESH;
    auto* data = new MeshTemplateRenderingData();
    data->ShaderPresetDefinitions.Resize(1);
    data->ShaderPresetDefinitions[0].Name = NameString("Default");
    data->BoneCount = 2;
    // The bone positions add up along the hierarchy: Hips at y = 0.5 and Oko 1.0 above it put the
    // eye bone at 1.5. With the child placed at (3, 0, 2), the expected eye is (3, 1.5, 2).
    body.SetLevel(0, data,
                  MakeHierarchy({{"Hips", 255, 0, Vector(0, 0.5f, 0, 1)}, {"Oko", 0, 1, Vector(0, 1.0f, 0, 1)}}, 2,
                                {{"root", 0, 2, -1, -1, -1}}));
    OstrakGameEntity* e = Listening("Watcher");
    Entity* child = gEntityManager.CreateEntity(&body, e, Matrix::ONE, 0);
    child->RaiseFlags(ENTITYFLAG_COMPOUNDCHILD, false);
    child->SetGlobalPosition(Vector(3.0f, 0.0f, 2.0f, 1.0f));
    Vector eye, look;
    ASSERT_TRUE(e->GetEyePosition(eye));
    EXPECT_NEAR(eye.x, 3.0f, 1e-4f);
    EXPECT_NEAR(eye.y, 1.5f, 1e-4f);
    EXPECT_NEAR(eye.z, 2.0f, 1e-4f);
    ASSERT_TRUE(e->GetEyeTransform(look));
    EXPECT_NEAR(look.x, 0.0f, 1e-5f);
    // The bones are not rotated, so the bone's second axis is +y and the opposite direction is (0,
    // -1, 0).
    EXPECT_NEAR(look.y, -1.0f, 1e-5f);
    EXPECT_NEAR(look.z, 0.0f, 1e-5f);
    // The child was created from a template that is local to this test, so it has to go before the
    // template leaves scope; TearDown would run too late.
    gEntityManager.DestroyEntity(child);
}

TEST_F(OstrakGameEntityForwardingTest, SpeechRequestsCarryTheirArguments)
{
    OstrakGameEntity* e = Listening("Talker");
    OstrakGameEntity* listener = MakeCharacter("Listener", 1.0f);
    e->Speak(NameString("Hello"), listener);
    // The two numbers after the priority are the mark and skip switches, in that order.
    // SpeakComment sets the first and SpeakTimed the second, so swapped arguments would show up in
    // the table below.
    e->SpeakComment(NameString("Comment"), 1000, 1, 0);
    e->SpeakTimed(NameString("Line"), 5, 0, 1, 2.5f);
    DynArray<NameString> several;
    several.Add(NameString("A"));
    several.Add(NameString("B"));
    // A list of texts travels as one request with two entries, not as two speeches; hence four
    // requests from four calls.
    e->SpeakTextList(several);
    // Stops the test here if a request is absent, since the loop below indexes the vector without
    // checking.
    ASSERT_EQ(Log.Speeches.size(), 4u);
    const struct
    {
        const char* Text;
        Entity* Target;
        int32_t Priority;
        bool Mark, Skip;
        float Time;
    } expected[] = {
        {"Hello", listener, 0, false, false, 0.0f},
        {"Comment", nullptr, 1000, true, false, 0.0f},
        {"Line", nullptr, 5, false, true, 2.5f},
        {"A", nullptr, 0, false, false, 0.0f},
    };
    for (size_t i = 0; i < 4; ++i)
    {
        const SpeechRequest& r = Log.Speeches[i];
        const auto& x = expected[i];
        EXPECT_EQ(r.Texts[0], NameString(x.Text)) << i;
        EXPECT_EQ(r.Target.Get(), x.Target) << i;
        EXPECT_EQ(r.Priority, x.Priority) << i;
        EXPECT_EQ(r.MarkDuringSpeech, x.Mark) << i;
        EXPECT_EQ(r.SkipRepetitionFilter, x.Skip) << i;
        EXPECT_EQ(r.MinVisibleTime, x.Time) << i;
        // ShowBubble and Mode are not arguments of these calls, so all four requests must carry
        // the same values.
        EXPECT_TRUE(r.ShowBubble) << i;
        EXPECT_EQ(r.Mode, 1) << i;
    }
    EXPECT_EQ(Log.Speeches[0].Texts.Size(), 1);
    EXPECT_EQ(Log.Speeches[3].Texts.Size(), 2);
}

TEST_F(OstrakGameEntityForwardingTest, ACheerConversationPicksTheKidDialogueForAKid)
{
    OstrakEmotionalInfluenceConfig& config = gOstrakEmotionalInfluenceConfig;
    // The configuration is global, so the four values changed here are kept and put back.
    const NameString saved[] = {config.CheerDwellerConversationID, config.CheerKidConversationID,
                                config.CheerDwellerGiverRole, config.CheerDwellerTakerRole};
    config.CheerDwellerConversationID = NameString("CheerAdult");
    config.CheerKidConversationID = NameString("CheerKid");
    config.CheerDwellerGiverRole = NameString("Giver");
    config.CheerDwellerTakerRole = NameString("Taker");
    OstrakGameEntity* cheerer = Listening("Cheerer");
    OstrakGameEntity* adult = Listening("Adult");
    OstrakGameEntity* kid = Listening("Kid");
    // The tag is what sets the two cheered characters apart; otherwise they are built alike.
    kid->AddTag(NameString("Kid"));
    cheerer->StartCheerConversation(adult);
    cheerer->StartCheerConversation(kid);
    // Restored before the first ASSERT, because a failing ASSERT leaves the function at once and
    // would carry the test values into later tests.
    config.CheerDwellerConversationID = saved[0];
    config.CheerKidConversationID = saved[1];
    config.CheerDwellerGiverRole = saved[2];
    config.CheerDwellerTakerRole = saved[3];

    ASSERT_EQ(Log.Conversations.size(), 2u);
    EXPECT_EQ(Log.Conversations[0].ConversationId, NameString("CheerAdult"));
    EXPECT_EQ(Log.Conversations[1].ConversationId, NameString("CheerKid"));
    const ConversationRequest& r = Log.Conversations[1];
    EXPECT_EQ(r.MyRole, NameString("Giver"));
    ASSERT_EQ(r.Participants.Size(), 1);
    EXPECT_EQ(r.Participants[0].Role, NameString("Taker"));
    EXPECT_EQ(r.Participants[0].Participant.Get(), kid);
    // The animation list is the psyche tag followed by a two-digit number from 00 to 09, ten names
    // in all.
    ASSERT_EQ(r.Animations.Size(), 10);
    EXPECT_EQ(r.Animations[0], NameString("Cheerful_00"));
    EXPECT_EQ(r.Animations[9], NameString("Cheerful_09"));
    // Both cheered characters accepted with the cheerer as the requester.
    EXPECT_EQ(Log.Requesters, (std::vector<Entity*>{cheerer, cheerer}));
}

TEST_F(OstrakGameEntityForwardingTest, ItemActionRequestsNameTheComponentAndCarryArgumentsAndAnswers)
{
    OstrakGameEntity* e = Listening("Owner");
    OstrakGameEntity* user = MakeCharacter("User", 1.0f);
    EXPECT_EQ(e->CanRunAction(7, user), 1);
    EXPECT_EQ(e->CanRunAction(3, user), 0);  // another component's id: nobody answers
    EXPECT_EQ(e->IsDialogueFinished(7), 1);
    EXPECT_EQ(e->GetActionDuration(7), 4.5f);
    // Nobody fills in the duration for id 3, so the caller's own default of 0 comes back.
    EXPECT_EQ(e->GetActionDuration(3), 0.0f);
    e->UpdateAction(7, 1.25f);
    e->RaportActionUser(7, user);
    e->OnActionComplete(7);
    e->OnActionInterupted(7);
    EXPECT_EQ(Log.Seconds, 1.25f);
    // Nine calls make nine entries. The two requests for component 3 are included, because the
    // Answerer logs a request before it looks at the component id.
    const std::vector<uint32_t> order = {OSTRAK_EVENT_CAN_RUN_ACTION,         OSTRAK_EVENT_CAN_RUN_ACTION,
                                         OSTRAK_EVENT_ISDIALOGUE_FINISHED,    OSTRAK_EVENT_UPDATEACTIONDURATION,
                                         OSTRAK_EVENT_UPDATEACTIONDURATION,   OSTRAK_EVENT_UPDATEITEMACTION,
                                         OSTRAK_EVENT_SETACTIONENTITY,        OSTRAK_EVENT_ITEMACTION_COMPLETE,
                                         OSTRAK_EVENT_ITEMACTION_INTERUPTED};
    EXPECT_EQ(Log.ActionEvents, order);
    // The user travels as a pointer stored in the integer field Second. Entry 0 is the first
    // CanRunAction and entry 6 is RaportActionUser, the two kinds of call that pass a user.
    EXPECT_EQ(Log.Actions[0].Second, reinterpret_cast<intptr_t>(user));
    EXPECT_EQ(Log.Actions[6].Second, reinterpret_cast<intptr_t>(user));
    EXPECT_EQ(Log.Actions[6].ComponentId, 7);
}

TEST_F(OstrakGameEntityForwardingTest, AnimationsSufferingAndBlockingAreAskedOfTheMovement)
{
    OstrakGameEntity* e = Listening("Victim");
    // The return value is the Accepted field that the component wrote into the request: "Wave" is
    // accepted and "Shrug" is refused, though both requests arrive.
    EXPECT_TRUE(e->PlaySimpleAnimation(NameString("Wave"), true));
    EXPECT_EQ(Log.Animation.Loop, 1);
    EXPECT_EQ(Log.Animation.PivotMode, 0);
    EXPECT_FALSE(e->PlaySimpleAnimation(NameString("Shrug"), false));
    EXPECT_EQ(Log.Animation.Loop, 0);
    EXPECT_TRUE(e->Suffer(NameString("Hit")));
    // The short form of Suffer passes a duration of -1 and leaves the four switches off.
    EXPECT_EQ(Log.Suffer.Duration, -1.0f);
    EXPECT_FALSE(Log.Suffer.Resume || Log.Suffer.AsPush || Log.Suffer.Overlay || Log.Suffer.Interruptible);
    EXPECT_FALSE(e->Suffer(NameString("Shrug")));
    // Without a component to accept the request, even the stem "Hit" gives false.
    EXPECT_FALSE(MakeCharacter("Nobody", 0.0f)->Suffer(NameString("Hit")));

    OstrakItemEntity* item = MakeItem("Guard", 0.0f);
    item->Host.AddComponent(new Answerer(Log, IsDuringMovementAnswer()));
    item->Block(true);
    // Block and unblock use the same event and differ in the Block field; Stop stays 0 when
    // blocking.
    EXPECT_EQ(Log.Block.Block, 1);
    EXPECT_EQ(Log.Block.Stop, 0);
    item->Block(false);
    EXPECT_EQ(Log.Block.Block, 0);
}

TEST_F(OstrakGameEntityForwardingTest, DwellersAndEnemiesEnteringATriggerGoToTheDiary)
{
    Entity* trigger = MakeCharacter("Gate", 5.0f);
    // Dwellers and enemies are recorded on the spot, so 0 days have passed for them. The crate
    // gets neither group and must leave no entry, which the diary reports as -1.
    const struct
    {
        const char* Name;
        uint32_t Group;
        int Days;  // days since the character entered the trigger, -1: never
    } cases[] = {{"Dweller", OSTRAK_GROUP_DWELLER, 0}, {"Enemy", OSTRAK_GROUP_ENEMY, 0}, {"Crate", 0, -1}};
    for (const auto& c : cases)
    {
        OstrakGameEntity* e = Listening(c.Name);
        // The group is added to the bits the character already has, so those are kept.
        e->SetGroup(e->GetGroup() | c.Group);
        LocationTest::gEvents.clear();
        TestSupport::Stderr([&] { e->OnEnterTrigger(trigger); });
        EXPECT_EQ(gOstrakDiary.GetDaysSinceCharacterEnteredTrigger(NameString(c.Name), NameString("Gate")), c.Days)
            << c.Name;
    }
    // This query names just the trigger and asks for dwellers as a class; the entry made for
    // "Dweller" answers it.
    EXPECT_EQ(gOstrakDiary.GetDaysSinceDwellerEnteredTrigger(NameString("Gate")), 0);
    // The diary is global and would otherwise carry these entries into later tests.
    gOstrakDiary.Clear();
}

TEST_F(OstrakGameEntityForwardingTest, TheSelectedDwellerCommentsOnAProtectedCharacterOnlyTheFirstTime)
{
    OstrakGameEntity* dweller = Listening("Dweller");
    gOstrakGameDelegate.GetFocusData()->SetSelected(dweller, 0);
    OstrakNonAttackableComponentConfig* config = new OstrakNonAttackableComponentConfig();
    config->FirstTimeText = NameString("WhoIsThat");
    OstrakGameEntity* stranger = MakeCharacter("Stranger", 3.0f);
    // The configuration is added to the entity's list and its component to the host, so both the
    // stored data and the running component are present.
    stranger->AdditionalComponents.Add(config);
    stranger->Host.AddComponent(config->CreateComponent());

    Time (*savedNow)() = OstrakGameEntity::GameplayNow;
    // GameplayNow is a static function pointer, which a lambda without captures can replace. The
    // fixed time makes LastSeenTime comparable with an exact number.
    OstrakGameEntity::GameplayNow = [] { return Time(1234); };
    // The selected dweller speaks, not the stranger: the dweller has the Answerer that fills the
    // log. Of two sightings in a row just the first leads to a speech, and that speech has no
    // target.
    stranger->OnSeenByDweller();
    stranger->OnSeenByDweller();
    ASSERT_EQ(Log.Speeches.size(), 1u);
    EXPECT_EQ(Log.Speeches[0].Texts[0], NameString("WhoIsThat"));
    EXPECT_EQ(Log.Speeches[0].Target.Get(), nullptr);
    EXPECT_EQ(stranger->LastSeenTime.Ticks, 1234);
    // A character without the component is only stamped.
    OstrakGameEntity* plain = MakeCharacter("Plain", 4.0f);
    plain->OnSeenByDweller();
    OstrakGameEntity::GameplayNow = savedNow;
    EXPECT_EQ(plain->LastSeenTime.Ticks, 1234);
    EXPECT_EQ(Log.Speeches.size(), 1u);
}

TEST_F(OstrakGameEntityForwardingTest, PeepingThroughADoorUncoversTheRoomsOnBothSidesForADweller)
{
    OstrakScene& scene = *gOstrakScene;
    // Three rooms lie side by side, covering x from 0 to 4, 4 to 8 and 8 to 12. The door stands at
    // x = 4 and its box reaches 0.2 to either side, so it touches the first two rooms and stays
    // clear of the third.
    for (float x : {0.0f, 4.0f, 8.0f})
    {
        OstrakSceneRoom room;
        room.Box = BoundingBox4(Vector(x, -1, -1, 1), Vector(x + 4.0f, 4, 1, 1));
        scene.GetRooms().Add(room);
    }
    scene.GetDynamicOccluders().Resize(1);
    scene.GetDynamicOccluders()[0].Peep = false;
    OstrakGameEntity* door = MakeCharacter("Door", 4.0f);
    door->SetLocalBoundingBox(BoundingBox4(Vector(-0.2f, 0, -0.2f, 1), Vector(0.2f, 2, 0.2f, 1)));
    OstrakGameEntity* visitor = MakeCharacter("Visitor", 2.0f);
    OstrakGameEntity* dweller = MakeCharacter("Dweller", 2.0f);
    dweller->SetGroup(dweller->GetGroup() | OSTRAK_GROUP_DWELLER);

    door->EnablePeep(dweller, 1.0f);  // no occluder range yet
    EXPECT_FALSE(scene.GetDynamicOccluders()[0].Peep);
    // The range is half open: first 0 and end 1 cover occluder 0 alone.
    door->OccluderFirst = 0;
    door->OccluderEnd = 1;
    door->EnablePeep(visitor, 1.0f);  // opens, but uncovers nothing
    EXPECT_TRUE(scene.GetDynamicOccluders()[0].Peep);
    EXPECT_FALSE(scene.GetRooms()[0].Discovered || scene.GetRooms()[1].Discovered);
    // A negative amount closes the peep again, while the zero passed below is enough to uncover
    // rooms for a dweller.
    door->EnablePeep(dweller, -1.0f);
    EXPECT_FALSE(scene.GetDynamicOccluders()[0].Peep);
    // The counter belongs to a global object, so the test compares against its current value.
    // Uncovering two rooms must add one submission, not two.
    const int submissions = gOstrakFieldOfVision.GetSubmissionCount();
    door->EnablePeep(dweller, 0.0f);
    EXPECT_TRUE(scene.GetRooms()[0].Discovered);
    EXPECT_TRUE(scene.GetRooms()[1].Discovered);
    EXPECT_FALSE(scene.GetRooms()[2].Discovered);
    EXPECT_EQ(gOstrakFieldOfVision.GetSubmissionCount(), submissions + 1);
}

// An entity whose occluders were stored switched off (or on) sets its range of
// the scene's occluders so when it is initialised; without a range nothing changes.
TEST_F(OstrakGameEntityForwardingTest, InitAppliesTheStoredOccluderSwitchToItsRange)
{
    OstrakScene& scene = *gOstrakScene;
    scene.GetDynamicOccluders().Resize(3);
    const struct
    {
        // First is included and End is not. From the starting state on, off, on, the range 0 to 2
        // switched off gives off, off, on, and 1 to 3 switched on gives all on. The pair -1, -1
        // means no range and leaves the starting state.
        int32_t First, End;
        bool Enabled;
        bool Expected[3];
    } cases[] = {{0, 2, false, {false, false, true}}, {1, 3, true, {true, true, true}}, {-1, -1, false, {true, false, true}}};
    for (const auto& c : cases)
    {
        // Puts the occluders back to on, off, on, so that no row sees the result of the one before
        // it.
        for (int i = 0; i < 3; ++i)
            scene.GetDynamicOccluders()[i].Enabled = i != 1;
        auto* e = static_cast<OstrakGameEntity*>(gEntityManager.CreateEntity(&CharacterTemplate, nullptr, Matrix::ONE, 0));
        // The range and the switch must be set before AddEntity, since the result is checked
        // straight after that call.
        e->OccluderFirst = c.First;
        e->OccluderEnd = c.End;
        e->DynamicOccluderEnabled = c.Enabled;
        scene.AddEntity(e);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(scene.GetDynamicOccluders()[i].Enabled, c.Expected[i]) << c.First << ".." << c.End << " #" << i;
    }
}

TEST_F(OstrakGameEntityForwardingTest, OnlyTheSelectedDwellersIconFocusingChangeReachesTheInputController)
{
    OstrakGameDelegate::BinaryDataMode = &BinaryData;
    OstrakGameStateGame* game = new OstrakGameStateGame("Game");
    gOstrakGameDelegate.AddGameState(game);
    // The state has to be current for its controller to be the active one that receives the
    // change.
    TestSupport::Stderr([&] { gOstrakGameDelegate.MakeCurrentState(game); });
    std::vector<int> calls;
    game->AddInputController(new HighlightListener(calls));

    OstrakGameEntity* selected = MakeCharacter("Selected", 0.0f);
    OstrakGameEntity* other = MakeCharacter("Other", 1.0f);
    gOstrakGameDelegate.GetFocusData()->SetSelected(selected, 0);
    selected->SetIconFocusing(true);  // no change
    selected->SetIconFocusing(false);
    // The other character still stores its own new value, as the last check shows, but the
    // controller hears nothing of it.
    other->SetIconFocusing(false);
    selected->SetIconFocusing(true);
    // Two entries from four calls: off and on again for the selected dweller. Setting a value it
    // already has is not reported.
    EXPECT_EQ(calls, (std::vector<int>{0, 1}));
    EXPECT_TRUE(selected->IconFocusing);
    EXPECT_FALSE(other->IconFocusing);

    gOstrakGameDelegate.GetFocusData()->Reset();
    // The listener refers to the local vector of calls, so the states are destroyed while that
    // vector is still in scope.
    TestSupport::Stderr([] { gOstrakGameDelegate.DestroyGameStates(); });
    OstrakGameDelegate::BinaryDataMode = &OstrakGameDelegate::DefaultBinaryDataMode;
}
