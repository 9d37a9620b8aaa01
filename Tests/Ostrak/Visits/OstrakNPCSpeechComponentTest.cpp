// NPC conversations driven through the item-action requests: line timing,
// taps that skip, cutscene mode, the animation tags of the user, and the
// visitor's request with its demands and answers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Tasks/AnimationRequest.h"
#include "Ostrak/UI/OstrakPanelScreen.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakNPCSpeechComponent.h"
#include "Support/TestFiles.h"

namespace
{
// Plays conversations between two characters, an owner named Visitor and a user named Dweller, and
// checks what each is asked to say and when. Listeners on both write the requests they get into
// the shared gHeard in order of arrival; Update() empties that list, moves the action to a given
// time and returns what was added. A conversation runs in a set order: ask for its duration,
// report the user, update, complete. The first fixture plays a plain list of lines, and the second
// adds a visitor whose demands are paid from the global inventory.
std::vector<std::string> gHeard;

// Writes down what a character is asked to say, to stop saying and to play.
class ListenerProbe : public OstrakComponent
{
public:
    explicit ListenerProbe(const char* who) : Who(who)
    {
        // HandleEvent takes whatever is neither a speak nor a shut-up request for an animation and
        // casts its data to match, so an id added here needs a branch of its own there.
        for (uint32_t id : {uint32_t(OSTRAK_EVENT_SPEAK), uint32_t(OSTRAK_EVENT_SHUTUP),
                            uint32_t(OSTRAK_EVENT_PLAYSIMPLEANIMATION)})
            EventList.Add(id);
    }
    const char* GetClassName() const override { return "ListenerProbe"; }
    void HandleEvent(OstrakComponentHost*, uint32_t id, void* data, void*) override
    {
        if (id == OSTRAK_EVENT_SPEAK)
        {
            const auto* request = static_cast<SpeechRequest*>(data);
            // snprintf stops at 159 characters plus the terminator, so a very long text would
            // shorten the record instead of overrunning the buffer.
            char line[160];
            std::snprintf(line, sizeof(line), "%s says %s for %.2f at %d", Who.c_str(),
                          request->Texts[0].GetTextSafe(), double(request->MinVisibleTime), request->Priority);
            gHeard.push_back(line);
        }
        else if (id == OSTRAK_EVENT_SHUTUP)
            gHeard.push_back(Who + " hushed");
        else
            gHeard.push_back(Who + " plays " + static_cast<AnimationRequest*>(data)->Name.GetTextSafe());
    }
    std::string Who;
};

class OstrakNPCSpeechTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Dir = TestSupport::MakeTempDir("npcspeech");
        ASSERT_FALSE(Dir.empty());
        int status = -1;
        TestSupport::RunTestScript("day_log_strings.py", Dir, &status);
        ASSERT_EQ(status, 0);
        FileSystem::UnmountAll();
        ASSERT_TRUE(FileSystem::MountDirectory("Common", Dir.c_str()));
        Previous = gStringManager;
        // LoadCompiled() needs the directory mounted above. The previous manager is kept so that
        // TearDown can put it back before this one is deleted.
        Manager = new StringManager();
        Manager->LoadCompiled();
        gStringManager = Manager;
        SavedTimePerCharacter = gOstrakMainParams.TimePerCharacter;
        // Pinned so that durations worked out from a text are the same in each run: 10 units give
        // 1.0 s here, before the factor of 1.15 that the tests expect.
        gOstrakMainParams.TimePerCharacter = 0.1f;
        // googletest allows one stderr capture at a time, so each capture must be closed before
        // another starts. Helpers that capture, such as Update(), cannot be called while one is
        // open.
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        testing::internal::GetCapturedStderr();
        Template.SetName("Chars/Talker");
        Owner = Make("Visitor", Vector(2, 0, 0, 1));
        User = Make("Dweller", Vector(0, 0, 0, 1));
        // The component runs a conversation only while its owner carries this tag; without it the
        // duration is 0 and no cutscene starts.
        Owner->AddTag(NameString("NPCSpeechAction"));
        // The user's body carries its animation tags.
        Body.SetName("Chars/TalkerBody");
        Body.Type = ENTITY_MESH;
        // Only the user gets a body. Tests that put "Sneak" on the user and look for it later
        // depend on this child and its compound flag.
        Entity* body = gEntityManager.CreateEntity(&Body, User, Matrix::ONE, 0);
        body->RaiseFlags(ENTITYFLAG_COMPOUNDCHILD, false);
        gHeard.clear();
        gOstrakDiary.Clear();
    }
    void TearDown() override
    {
        // A test can end in the middle of a conversation, after a failed ASSERT for instance, and
        // cutscene mode is global, so it is left here before the entities go.
        if (gOstrakGameDelegate.IsInCutsceneMode())
            gOstrakGameDelegate.ExitCutsceneMode();
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        testing::internal::GetCapturedStderr();
        gOstrakDiary.Clear();
        OstrakItemEntity::GetRefreshList().Reset();
        gOstrakMainParams.TimePerCharacter = SavedTimePerCharacter;
        // The global pointer is switched back before the delete so that it never points at a
        // destroyed manager.
        gStringManager = Previous;
        delete Manager;
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Dir);
        if (gGame.Input)
            gGame.Input->ClearEvents();
    }
    // The cast is unchecked and holds because Template is an item entity template. The listener
    // goes on at once, so it is already in place when Attach() adds the speech component.
    OstrakItemEntity* Make(const char* name, const Vector& at)
    {
        Matrix m = Matrix::ONE;
        m.v[3] = at;
        auto* entity = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, m, 0));
        entity->SetName(name);
        entity->GetHost().AddComponent(new ListenerProbe(name));
        return entity;
    }
    // Negative seconds ask for a time worked out from the text; other values are kept as they are.
    // The last argument picks the speaker: true for the visitor, false for the dweller.
    static OstrakSpeechDataEntry Line(float seconds, const char* text, bool owner)
    {
        OstrakSpeechDataEntry line;
        line.DuractionSeconds = seconds;
        line.SpeechText = NameString(text);
        line.IsOwner = owner;
        return line;
    }
    // The conversation of the example: -1 (10 units), 2.0, -1 (20 units).
    OstrakNPCSpeechComponent* Attach()
    {
        // Each call appends three more lines to the same Config, so a test attaches once. Tests
        // that need other Config fields set them before calling this.
        Config.Dialogue.Add(Line(-1.0f, "Talk/Ten", true));
        Config.Dialogue.Add(Line(2.0f, "Talk/Ten", false));
        Config.Dialogue.Add(Line(-1.0f, "Talk/Twenty", true));
        auto* component = static_cast<OstrakNPCSpeechComponent*>(Config.CreateComponent());
        testing::internal::CaptureStderr();
        Owner->GetHost().AddComponent(component);
        testing::internal::GetCapturedStderr();
        return component;
    }
    // Pressing leaves the input frame open, so that the action update that follows sees the tap as
    // new. Releasing closes that frame and runs an empty one, so the next press starts from a
    // clean state. The two calls must come in pairs with the same tap id.
    void Tap(bool down)
    {
        GameInput& input = *gGame.Input;
        if (down)
        {
            input.BeginInputFrame();
            input.OnTapBegan(41, 0.5f, 0.5f);
            return;
        }
        input.OnTapEnded(41, 0.5f, 0.5f);
        input.EndInputFrame();
        input.BeginInputFrame();
        input.EndInputFrame();
    }
    // The time is the total since the action began, not a step: calls with 0.5 and then 0.8 move
    // the action on by 0.3 s. An empty result means that neither character was asked for anything.
    std::string Update(int32_t id, float seconds, bool tap = false)
    {
        gHeard.clear();
        if (tap)
            Tap(true);
        testing::internal::CaptureStderr();
        Owner->UpdateAction(id, seconds);
        GameConsole::Flush();
        testing::internal::GetCapturedStderr();
        if (tap)
            Tap(false);
        std::string out;
        for (const std::string& line : gHeard)
            out += line + "; ";
        return out;
    }

    std::string Dir;
    StringManager* Manager = nullptr;
    StringManager* Previous = nullptr;
    float SavedTimePerCharacter = 0.0f;
    OstrakItemEntityTemplate Template;
    MeshTemplate Body;
    OstrakNPCSpeechComponentConfig Config;
    OstrakItemEntity* Owner = nullptr;
    OstrakItemEntity* User = nullptr;
};

// Asking for the duration writes the worked-out times back into Config.Dialogue, which is why the
// test can read them there.
TEST_F(OstrakNPCSpeechTest, LinesAreTimedFromTheirTextsOnceAndForAll)
{
    OstrakNPCSpeechComponent* component = Attach();
    const int32_t id = Owner->GetComponentId(NameString("NPCSpeechAction"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(component->GetComponentId(), id);
    // Asked again, nobody answers: the component keeps the id it gave.
    EXPECT_EQ(Owner->GetComponentId(NameString("NPCSpeechAction")), -1);
    EXPECT_EQ(component->GetComponentId(), id);
    EXPECT_EQ(Owner->GetComponentId(NameString("OtherAction")), -1);
    EXPECT_EQ(Owner->CanRunAction(id, User), 1);

    // The second pass shows that the work is not repeated. Start times added up again, or the
    // factor applied twice, would move the total away from 5.45.
    for (int request = 0; request < 2; ++request)
    {
        EXPECT_NEAR(Owner->GetActionDuration(id), 5.45f, 1e-5f);
        // 10 units * 0.1 * 1.15 = 1.15 and 20 * 0.1 * 1.15 = 2.3, while the fixed 2.0 gets no
        // factor. Each start is the sum of the durations before it: 1.15, then 1.15 + 2.0 = 3.15.
        const float durations[3] = {1.15f, 2.0f, 2.3f};
        const float starts[3] = {0.0f, 1.15f, 3.15f};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(Config.Dialogue[i].DuractionSeconds, durations[i], 1e-5f) << i;
            EXPECT_NEAR(Config.Dialogue[i].TimeToExecute, starts[i], 1e-5f) << i;
        }
    }
    // A request for another component is not answered.
    EXPECT_EQ(Owner->GetActionDuration(id + 1000), 0.0f);
}

TEST_F(OstrakNPCSpeechTest, ATapSkipsOnlyAfterTheGuardAndHushesTheOtherParty)
{
    Attach();
    const int32_t id = Owner->GetComponentId(NameString("NPCSpeechAction"));
    // The timing has to be known before the first update, so the duration is asked for before the
    // user is reported.
    Owner->GetActionDuration(id);
    User->AddAnimationTag(NameString("Sneak"));
    gHeard.clear();
    Owner->RaportActionUser(id, User);
    EXPECT_TRUE(gOstrakGameDelegate.IsInCutsceneMode());
    EXPECT_FALSE(User->HasAnimationTag(NameString("Sneak")));
    EXPECT_EQ(gHeard, (std::vector<std::string>{"Dweller hushed", "Visitor hushed"}));

    // Each line hushes the party that listens to it.
    EXPECT_EQ(Update(id, 0.0f), "Dweller hushed; Visitor says Talk/Ten for 1.15 at 1000; ");
    EXPECT_EQ(Update(id, 0.5f, true), "");  // within 0.75 s of the line's start
    // 0.8 s: the user's line starts at once, the visitor is hushed.
    EXPECT_EQ(Update(id, 0.8f, true), "Visitor hushed; Dweller says Talk/Ten for 2.00 at 1001; ");
    // The clock jumped to 1.15: from 0.8 + 2.0 s of action time the last line (3.15) is due.
    EXPECT_EQ(Update(id, 2.7f), "");
    // The skip moved the clock ahead by 1.15 - 0.8 = 0.35 s. Action time 2.7 is therefore 3.05,
    // still short of 3.15, and 2.9 is 3.25, which is past it.
    EXPECT_EQ(Update(id, 2.9f), "Dweller hushed; Visitor says Talk/Twenty for 2.30 at 1002; ");
    EXPECT_EQ(Owner->IsDialogueFinished(id), 0);
    Update(id, 5.0f);
    // 5.0 + 0.35 = 5.35 is below the total of 5.45, while 5.3 below gives 5.65 and ends the
    // dialogue.
    EXPECT_EQ(Owner->IsDialogueFinished(id), 0);  // the last line still shows
    Update(id, 5.3f);
    EXPECT_EQ(Owner->IsDialogueFinished(id), 1);

    testing::internal::CaptureStderr();
    // Completion undoes what reporting the user did: cutscene mode ends and the animation tag
    // taken off the user returns.
    Owner->OnActionComplete(id);
    GameConsole::Flush();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(gOstrakGameDelegate.IsInCutsceneMode());
    EXPECT_TRUE(User->HasAnimationTag(NameString("Sneak")));
    // "default" without a group: reported, not logged in the diary.
    EXPECT_NE(log.find("[ERROR] NULL GROUP FOR EVENT default"), std::string::npos) << log;
    EXPECT_EQ(gOstrakDiary.GetEntryCount(), 0);
}

TEST_F(OstrakNPCSpeechTest, CompletionTagsBothPartiesAndTheUserMustCarryItsTag)
{
    Config.EventGroupAfterDialogue = NameString("Story");
    Config.EventAfterDialogue = NameString("SettlerTalked");
    Config.UserAddTagAfterDialogue.Add(NameString("Listened"));
    Config.OwnerAddTagAfterDialogue.Add(NameString("AlreadySpoken"));
    Config.ReqTagUser = NameString("Adult");
    Attach();
    const int32_t id = Owner->GetComponentId(NameString("NPCSpeechAction"));
    // The required tag is looked up on the user at the time of the call, so adding it afterwards
    // changes the answer without attaching again.
    EXPECT_EQ(Owner->CanRunAction(id, User), 0);
    User->AddTag(NameString("Adult"));
    EXPECT_EQ(Owner->CanRunAction(id, User), 1);
    Owner->GetActionDuration(id);
    Owner->RaportActionUser(id, User);
    testing::internal::CaptureStderr();
    // No update came before this, so the tags and the event hang on completion alone and not on
    // the lines having been spoken.
    Owner->OnActionComplete(id);
    GameConsole::Flush();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(User->HasTag(NameString("Listened")));
    EXPECT_TRUE(Owner->HasTag(NameString("AlreadySpoken")));
    EXPECT_EQ(log.find("NULL GROUP"), std::string::npos) << log;
}

TEST_F(OstrakNPCSpeechTest, WithoutTheTagOnlyTheQueriesAreAnswered)
{
    Config.IconIndex = 7;
    Attach();
    Owner->RemoveTag(NameString("NPCSpeechAction"));
    const int32_t id = Owner->GetComponentId(NameString("NPCSpeechAction"));
    ASSERT_GT(id, 0);
    int32_t icon = 0;
    // The answer comes back through the pointer in the request. The icon starts at 0, so a 7 can
    // only have been written by the component.
    ItemActionRequest request{&icon, 0, id};
    Owner->GetHost().SendEvent(OSTRAK_EVENT_GETCOMPONENT_ICONINDEX, &request, true);
    EXPECT_EQ(icon, 7);
    // The same dialogue lasts 5.45 s when the tag is there, so 0 means that the request went
    // unanswered.
    EXPECT_EQ(Owner->GetActionDuration(id), 0.0f);
    Owner->RaportActionUser(id, User);
    EXPECT_FALSE(gOstrakGameDelegate.IsInCutsceneMode());
}

// Without this clean-up the game would stay in cutscene mode and the surviving user would lose its
// animation tag, as no completion can arrive any more.
TEST_F(OstrakNPCSpeechTest, ACharacterDestroyedMidConversationStillEndsIt)
{
    Attach();
    const int32_t id = Owner->GetComponentId(NameString("NPCSpeechAction"));
    Owner->GetActionDuration(id);
    User->AddAnimationTag(NameString("Sneak"));
    Owner->RaportActionUser(id, User);
    Update(id, 0.0f);
    ASSERT_TRUE(gOstrakGameDelegate.IsInCutsceneMode());
    testing::internal::CaptureStderr();
    gEntityManager.DestroyEntity(Owner);
    testing::internal::GetCapturedStderr();
    // The entity is gone, so the fixture must not keep a pointer to it.
    Owner = nullptr;
    EXPECT_FALSE(gOstrakGameDelegate.IsInCutsceneMode());
    EXPECT_TRUE(User->HasAnimationTag(NameString("Sneak")));
}
}  // namespace

namespace
{
class OstrakNPCSpeechQuestTest : public OstrakNPCSpeechTest
{
protected:
    void SetUp() override
    {
        // The base comes first because it creates the Owner and the string manager used below;
        // TearDown runs the other way round and calls the base last.
        OstrakNPCSpeechTest::SetUp();
        gOstrakItemConfig.Clear();
        for (const char* name : {"Water", "Food"})
        {
            OstrakItemElementConfig item;
            item.Name = NameString(name);
            item.Value = 1.0f;
            gOstrakItemConfig.Entries.Add(item);
        }
        gOstrakGlobalState.Clear();
        // The quest's conversations run under a different tag from the plain component's, so the
        // one set by the base is swapped.
        Owner->RemoveTag(NameString("NPCSpeechAction"));
        Owner->AddTag(NameString("NPCSpeechWindowAction"));
        // The sets are alternatives: either 2 Water or 1 Food settles the request.
        Quest.Data.Demands.Resize(2);
        Quest.Data.Demands[0].Items.Add(OstrakSimpleItemListEntry(NameString("Water"), 2));
        Quest.Data.Demands[1].Items.Add(OstrakSimpleItemListEntry(NameString("Food"), 1));
        // Text and speaker together differ for each conversation, so the string from Talk() tells
        // which one was played.
        Quest.OnIntroDialogue.Add(Line(1.0f, "Talk/Ten", true));
        Quest.OnYesDialogue.Add(Line(1.0f, "Talk/Twenty", true));
        Quest.OnPostponeDialogue.Add(Line(1.0f, "Talk/Ten", false));
        testing::internal::CaptureStderr();
        Owner->GetHost().AddComponent(Quest.CreateComponent());
        testing::internal::GetCapturedStderr();
    }
    void TearDown() override
    {
        gOstrakGlobalState.Clear();
        gOstrakItemConfig.Clear();
        OstrakNPCSpeechTest::TearDown();
    }
    // The action's script asks for a component nobody names: id -1 reaches the
    // quest's current conversation.
    std::string Talk()
    {
        Owner->GetActionDuration(-1);
        Owner->RaportActionUser(-1, User);
        // Update() clears gHeard first, so the hushes sent when the user was reported are not in
        // the result. Only the first line is played before completion.
        const std::string said = Update(-1, 0.0f);
        testing::internal::CaptureStderr();
        Owner->OnActionComplete(-1);
        testing::internal::GetCapturedStderr();
        return said;
    }
    OstrakNPCSpeechQuestConfig Quest;
};

TEST_F(OstrakNPCSpeechQuestTest, TheFirstPayableSetIsAskedForAndPaid)
{
    OstrakInventoryContainer& shelter = gOstrakGlobalState.GlobalInventory;
    shelter.AddItems(NameString("Water"), 1);
    shelter.AddItems(NameString("Food"), 3);
    OstrakNPCSpeechWindowData& data = Quest.Data;
    // One Water is short of the 2 that set 0 wants, while 3 Food cover the 1 of set 1, so index 1
    // is the first that can be paid.
    EXPECT_EQ(data.FindPayableDemandSet(), 1);
    EXPECT_TRUE(data.CanPayDemand());
    DynArray<OstrakSimpleItemListEntry> shown;
    data.GetDemandItems(shown);
    ASSERT_EQ(shown.Size(), 1);
    EXPECT_EQ(shown[0].Name, NameString("Food"));

    // The window's data request hands over the window data.
    OstrakNPCSpeechWindowParams params;
    params.Requester = SafePointer<Entity>(User);
    testing::internal::CaptureStderr();
    Owner->GetHost().SendEvent(OSTRAK_EVENT_GETNPC_SPEECHWINDOW_INFO, &params, true);
    testing::internal::GetCapturedStderr();
    // The address is compared: the window works on the quest's own data, so a payment made through
    // it changes what the quest says next.
    EXPECT_EQ(params.WindowData, &data);

    EXPECT_EQ(Talk(), "Dweller hushed; Visitor says Talk/Ten for 1.00 at 1000; ");  // the intro
    ASSERT_TRUE(data.PayDemand());
    // In state 0 the next talk plays the yes lines. Completing that talk sets 2 again, the state
    // in which the intro plays.
    EXPECT_EQ(data.AnswerState, 0);
    EXPECT_EQ(shelter.GetItemCount(NameString("Food")), 2);
    EXPECT_EQ(shelter.GetItemCount(NameString("Water")), 1);
    EXPECT_EQ(Talk(), "Dweller hushed; Visitor says Talk/Twenty for 1.00 at 1000; ");  // the thanks
    EXPECT_EQ(data.AnswerState, 2);
    EXPECT_FALSE(gOstrakGameDelegate.IsInCutsceneMode());
}

TEST_F(OstrakNPCSpeechQuestTest, WithoutAPayableSetNothingIsTaken)
{
    OstrakInventoryContainer& shelter = gOstrakGlobalState.GlobalInventory;
    shelter.AddItems(NameString("Water"), 1);
    OstrakNPCSpeechWindowData& data = Quest.Data;
    // Neither set is covered, with 1 of 2 Water and no Food, and -1 stands for no set.
    EXPECT_EQ(data.FindPayableDemandSet(), -1);
    DynArray<OstrakSimpleItemListEntry> shown;
    data.GetDemandItems(shown);
    ASSERT_EQ(shown.Size(), 1);
    EXPECT_EQ(shown[0].Name, NameString("Water"));  // the first set is shown
    // A refused payment leaves both the answer and the inventory alone; the single Water is not
    // taken as part payment.
    EXPECT_FALSE(data.PayDemand());
    EXPECT_EQ(data.AnswerState, 2);
    EXPECT_EQ(shelter.GetItemCount(NameString("Water")), 1);

    // Put off: the postponing conversation, then back to the intro.
    data.SetAnswerPostponed();
    EXPECT_EQ(Talk(), "Visitor hushed; Dweller says Talk/Ten for 1.00 at 1000; ");
    EXPECT_EQ(data.AnswerState, 2);
    // A visitor who has spoken and has no next-visit lines plays the intro again.
    Owner->AddTag(NameString("AlreadySpoken"));
    EXPECT_EQ(Talk(), "Dweller hushed; Visitor says Talk/Ten for 1.00 at 1000; ");
}
}  // namespace
