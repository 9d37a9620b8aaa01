// The speech tests' fixtures: a speaker (and a second character) with
// speech components, the strings of Tests/scripts/speech_strings.py, the
// bubble recipe of Tests/scripts/ui_speech_box_recipes.py, a fake gameplay
// clock and a screen for the bubbles.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/RandomSeed.h"
#include "Core/Timer.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIScreen.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Components/OstrakSpeechComponenet.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Psyche/OstrakSpeechesConfig.h"
#include "Ostrak/Tasks/AnimationRequest.h"
#include "Ostrak/Tasks/ConversationRequest.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Ostrak/Visits/OstrakDialogueSystem.h"
#include "Tests/Support/TestFiles.h"
#include "Tests/Ostrak/UI/PanelRecipesSupport.h"


namespace SpeechTest
{
// Puts test doubles behind the speech code's global hooks (clock, bubble parent, string manager,
// timing parameters) and puts the defaults or saved values back afterwards. Tests act by sending
// events to the speaker's component host and read the outcome from return values, the captured
// log, the bubble's text or the current variant. Two clocks are involved: gNow moves when a test
// writes it, while Step ticks the game timer, and neither moves the other. The conversation
// fixture builds on the single-speaker one, adding a second character, the dialogue data, taps and
// turned bodies.
inline Time gNow;
inline Time TestNow() { return gNow; }
// Points at the fixture's Screen between SetUp and TearDown and is null outside them, so a bubble
// parent is on offer just while a test runs.
inline UIElement* gParent = nullptr;
inline UIElement* TestParent() { return gParent; }

// What the speaker's own host is asked to play and where to turn.
class BodyProbe : public OstrakComponent
{
public:
    BodyProbe()
    {
        EventList.Add(OSTRAK_EVENT_PLAYSIMPLEANIMATION);
        EventList.Add(OSTRAK_EVENT_TURNTOWARDSPOINT);
    }
    const char* GetClassName() const override { return "BodyProbe"; }
    // The else branch relies on the constructor subscribing to exactly two events. Subscribing to
    // a third without a branch of its own would cast its payload to OstrakTurnRequest.
    void HandleEvent(OstrakComponentHost*, uint32_t eventId, void* data, void*) override
    {
        if (eventId == OSTRAK_EVENT_PLAYSIMPLEANIMATION)
            Played.push_back(static_cast<SimpleAnimationRequest*>(data)->Name.GetTextSafe());
        else
            Turns.push_back(static_cast<OstrakTurnRequest*>(data)->Point.x);
    }
    std::vector<std::string> Played;
    std::vector<float> Turns;
};

class OstrakSpeechComponentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Templates.Mount(PanelTest::CompileRecipeScript("ui_speech_box_recipes.py", "brenil_speech_box_"));
        Dir = TestSupport::MakeTempDir("speech");
        ASSERT_FALSE(Dir.empty());
        // Starts at a failing value, so a script run that leaves the status untouched does not
        // pass for success.
        int status = -1;
        TestSupport::RunTestScript("speech_strings.py", Dir, &status);
        ASSERT_EQ(status, 0);
        // Mounted before LoadCompiled, so that the strings just generated can be found when the
        // new manager loads.
        ASSERT_TRUE(FileSystem::MountDirectory("Common", Dir.c_str()));
        Previous = gStringManager;
        Manager = new StringManager();
        Manager->LoadCompiled();
        gStringManager = Manager;
        SavedTimePerCharacter = gOstrakMainParams.TimePerCharacter;
        gOstrakMainParams.TimePerCharacter = 0.2f;
        // A copy of the whole timer, because Step ticks the global one and later tests must not
        // inherit that time.
        SavedClock = gGame.GameTimer;
        // A zero start time means the timer was not yet initialised in this process; later tests
        // keep the first start time.
        if (Timer::StartTime.QuadPart == 0)
            Timer::Init();
        gNow = Time(1000);
        OstrakGameEntity::GameplayNow = &TestNow;
        Screen = new UIScreen();
        gParent = Screen;
        OstrakSpeechComponent::FindBubbleParent = &TestParent;
        // The recent texts are static, shared between components and tests. Clearing them here and
        // in TearDown keeps one test's lines from influencing what the next may say.
        OstrakSpeechComponent::ClearSceneRecentTexts();
        OstrakSpeechClassConfig chatter;
        chatter.ClassName = NameString("Chatter");
        // TearDown resets the whole class list, so a test may add further classes without removing
        // them itself.
        chatter.MinimalTimeInterval = 30.0f;
        gOstrakSpeechesConfig.Classes.Add(chatter);
        // The captured text is thrown away; this just keeps setup output out of the test log.
        // GoogleTest allows one stderr capture at a time, so this one must end before Speak starts
        // its own.
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        testing::internal::GetCapturedStderr();
        Template.SetName("Chars/Speaker");
        Speaker = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
        Speech = static_cast<OstrakSpeechComponent*>(Config.CreateComponent());
        Speaker->GetHost().AddComponent(Speech);
    }
    void TearDown() override
    {
        // Entities go first, while the screen, the strings and the templates they may use still
        // exist. The flush comes before the capture ends, so that pending console text lands in
        // the discarded output.
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        GameConsole::Flush();
        testing::internal::GetCapturedStderr();
        Screen->Release();
        gParent = nullptr;
        OstrakSpeechComponent::FindBubbleParent = &OstrakSpeechComponent::DefaultBubbleParent;
        OstrakSpeechComponent::ClearSceneRecentTexts();
        OstrakGameEntity::GameplayNow = &OstrakGameEntity::DefaultGameplayNow;
        gOstrakSpeechesConfig.Classes.Reset();
        gOstrakMainParams.TimePerCharacter = SavedTimePerCharacter;
        gGame.GameTimer = SavedClock;
        // The global pointer is switched back before the delete, so it does not point at a
        // destroyed manager.
        gStringManager = Previous;
        delete Manager;
        Templates.Unmount();
        // Drops every mount, not just "Common", and does so before the directory behind it is
        // deleted.
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Dir);
    }
    static SpeechRequest Request(std::initializer_list<const char*> texts)
    {
        SpeechRequest request;
        for (const char* text : texts)
            request.Texts.Add(NameString(text));
        return request;
    }
    // What the request expands to, sorted.
    std::set<std::string> Candidates(const SpeechRequest& request)
    {
        DynArray<NameString> ids;
        Speech->CollectCandidates(request, ids);
        // The set sorts the ids and folds duplicates, so a test sees which ids are possible but
        // not how often one was collected.
        std::set<std::string> out;
        for (const NameString& id : ids)
            out.insert(id.GetTextSafe());
        return out;
    }
    // The answer the speaker's components give to the request.
    float Speak(SpeechRequest request)
    {
        // The request arrives by value, so a handler that changes it leaves the caller's copy
        // alone. Exactly one component is expected to answer; with no answer the check fails and
        // -1 is returned. Log holds the output of the latest call and is overwritten by the next.
        DynArray<float> results;
        testing::internal::CaptureStderr();
        Speaker->GetHost().SendEventWithFloatResults(OSTRAK_EVENT_SPEAK, &request, &results, false);
        GameConsole::Flush();
        Log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(results.Size(), 1);
        return results.IsEmpty() ? -1.0f : results[0];
    }
    std::string BubbleText() const
    {
        UIElement* bubble = Speech->GetBubble();
        auto* text = bubble ? dynamic_cast<UITextBase*>(bubble->FindElementByName("TEXT")) : nullptr;
        if (!text)
            return "<none>";
        std::string out;
        for (const char16_t* c = text->GetText(); *c; ++c)
            out += *c < 128 ? char(*c) : '?';
        return out;
    }
    // Steps of 0.1 s of the game clock, as the game runs them.
    void Step(int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            // The timer ticks before the update, so the components already see the new time:
            // Step(10) gives ten updates and one second. The update goes to Speaker's host alone,
            // not to a second character's.
            gGame.GameTimer.Tick(0.1f);
            Speaker->GetHost().SendEvent(OSTRAK_EVENT_UPDATE, nullptr, false);
        }
    }
    void AddSpeechTag(const char* tag)
    {
        Speaker->GetHost().SendEvent(OSTRAK_EVENT_ADDSPEECHTAG, const_cast<char*>(tag), false);
    }

    PanelTest::MountedTemplates Templates;
    UIScreen* Screen = nullptr;
    std::string Dir;
    std::string Log;
    StringManager* Manager = nullptr;
    StringManager* Previous = nullptr;
    float SavedTimePerCharacter = 0.0f;
    GameTimer SavedClock;
    // The template and the config are members, not locals of SetUp, so they outlive the entities
    // and components made from them.
    OstrakItemEntityTemplate Template;
    OstrakSpeechComponentConfig Config;
    OstrakItemEntity* Speaker = nullptr;
    OstrakSpeechComponent* Speech = nullptr;
};

// Two characters with speech components and the dialogues "Chat" (variants
// Night {Giver, Taker}, Day, Calm) and "Mono" (two Giver lines), every line a
// bubble of 4 s.
class OstrakSpeechConversationTest : public OstrakSpeechComponentTest
{
protected:
    void SetUp() override
    {
        // The base comes first: it prepares the entity manager, the template and the config that
        // the second character needs.
        OstrakSpeechComponentTest::SetUp();
        ASSERT_TRUE(gOstrakDialogueSystem.Load());
        Other = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
        OtherSpeech = static_cast<OstrakSpeechComponent*>(Config.CreateComponent());
        Other->GetHost().AddComponent(OtherSpeech);
        Body.SetName("Chars/SpeakerBody");
        Body.Type = ENTITY_MESH;
        if (gGame.Input)
            gGame.Input->ClearEvents();
    }
    void TearDown() override
    {
        // Undone in reverse order. The base's entity clear also removes Other and the bodies, so
        // they need no cleanup here.
        gOstrakDialogueSystem.Clear();
        OstrakSpeechComponentTest::TearDown();
    }
    void Begin(const char* dialogue, bool invite, float timeout = -1.0f, bool face = false)
    {
        // Speaker takes the Giver role in each conversation begun here. Without invite the request
        // names no other participant, which suits a dialogue like "Mono" that has Giver lines
        // alone.
        ConversationRequest request;
        request.RotateToSpeaker = face ? 1 : 0;
        request.MyRole = NameString("Giver");
        request.ConversationId = NameString(dialogue);
        request.Timeout = timeout;
        if (invite)
            request.AddParticipant(NameString("Taker"), Other);
        Speaker->GetHost().SendEvent(OSTRAK_EVENT_BEGINCONVERSATION, &request, false);
    }
    void Accept()
    {
        // The acceptance goes to Other's host and names Speaker as the requester, so it belongs
        // after a Begin that invited Other.
        AIConversationRequest acceptance;
        acceptance.Requester = Speaker;
        Other->GetHost().SendEvent(OSTRAK_EVENT_ACCEPTCONVERSATION, &acceptance, false);
    }
    // One logic step with a tap that began in its input frame.
    void StepWithTap()
    {
        // Needs gGame.Input to be set. The step runs between the tap's begin and end, inside the
        // same input frame; the empty frame afterwards keeps the tap from being seen as new by the
        // next step.
        GameInput& input = *gGame.Input;
        input.BeginInputFrame();
        input.OnTapBegan(43, 0.5f, 0.5f);
        Step(1);
        input.OnTapEnded(43, 0.5f, 0.5f);
        input.EndInputFrame();
        input.BeginInputFrame();
        input.EndInputFrame();
    }
    // A body (the collidable child) turned so that its forward axis has
    // that x component.
    void GiveBody(OstrakItemEntity* character, float forwardX)
    {
        Matrix turned = Matrix::ONE;
        // Meant for -1, 0 and 1, which give unit axes. With 1, forward is (1, 0, 0) and the side
        // axis (0, 0, -1); with 0 both rows equal the identity's. A value such as 0.5 would leave
        // a forward axis of length 0.5.
        turned.v[2] = Vector(forwardX, 0, forwardX == 0.0f ? 1.0f : 0.0f, 0);
        turned.v[0] = Vector(forwardX == 0.0f ? 1.0f : 0.0f, 0, forwardX == 0.0f ? 0.0f : -forwardX, 0);
        Entity* body = gEntityManager.CreateEntity(&Body, character, turned, 0);
        body->RaiseFlags(ENTITYFLAG_COMPOUNDCHILD, false);
    }
    std::string VariantName() const
    {
        const OstrakDialogueVariant* variant = Speech->GetCurrentVariant();
        return variant ? variant->VariantName.GetTextSafe() : "<none>";
    }

    OstrakItemEntity* Other = nullptr;
    OstrakSpeechComponent* OtherSpeech = nullptr;
    MeshTemplate Body;
};

}  // namespace SpeechTest
