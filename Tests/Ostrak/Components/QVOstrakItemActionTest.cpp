// Item actions through the real Lua 5.1 interpreter and the game package's
// bindings: the order of Lua calls and events of Begin, Complete and
// Interrupt, the failure feedback on a button built from the recipes of
// Tests/scripts/ui_item_action_recipes.py, reservations, availability and
// the stop transform.
#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Engine/UI/UIAction.h"
#include "Engine/UI/UIPicture.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Components/OstrakDwellerControllerComponent.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Data/OstrakWinterConfig.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Tests/Engine/Sound/SoundTestSupport.h"
#include "Tests/Ostrak/UI/EntityWorldSupport.h"
#include "Tests/Ostrak/UI/PanelRecipesSupport.h"

namespace
{
// Lua calls and events in the order they happen.
std::vector<std::string> gTrace;
// What the listeners answer.
bool gRefuse = false;
// Index into the action's failure speeches that the probe writes into its answer to CAN_USE_ITEM.
int32_t gSpeechIndex = 0;
// The probe's answer to the combat mode question, which stands for carrying a weapon in the
// availability cases.
bool gArmed = false;

// Called from Lua as Note(text). luaL_checkstring raises a Lua error if the argument is missing or
// is neither a string nor a number; the 0 tells Lua that nothing is returned.
int Note(lua_State* L)
{
    gTrace.push_back(luaL_checkstring(L, 1));
    return 0;
}

// Notes the action events its entity hears and answers the asking ones.
class ActionEventProbe : public OstrakComponent
{
public:
    explicit ActionEventProbe(const char* who) : Who(who)
    {
        // These are the same seven events the switch in HandleEvent deals with; a new one has to
        // be added in both places.
        for (uint32_t id : {uint32_t(OSTRAK_EVENT_CAN_USE_ITEM), uint32_t(OSTRAK_EVENT_BEGINITEMACTION),
                            uint32_t(OSTRAK_EVENT_FINISHITEMACTION), uint32_t(OSTRAK_EVENT_SPEAK),
                            uint32_t(OSTRAK_EVENT_STOPCURRENTACTION), uint32_t(OSTRAK_EVENT_ISINCOMBATMODE),
                            uint32_t(OSTRAK_EVENT_CHANGEACTIONANIMATION)})
            EventList.Add(id);
    }
    const char* GetClassName() const override { return "ActionEventProbe"; }
    void HandleEvent(OstrakComponentHost*, uint32_t id, void* data, void*) override
    {
        // The payload is untyped and its real type follows from the event id, so each cast has to
        // match what the sender of that event passes.
        switch (id)
        {
        case OSTRAK_EVENT_CAN_USE_ITEM:
        {
            OstrakItemActionCanUseRecord* record = static_cast<OstrakItemActionCanUseRecord*>(data);
            // The answer goes back through the sender's own record: Allowed decides whether the
            // action may begin, Index which failure speech is wanted.
            record->Allowed = !gRefuse;
            record->Index = gSpeechIndex;
            gTrace.push_back("CAN_USE_ITEM");
            break;
        }
        case OSTRAK_EVENT_BEGINITEMACTION:
            gTrace.push_back("BEGINITEMACTION");
            break;
        case OSTRAK_EVENT_FINISHITEMACTION:
        {
            const OstrakItemActionFinishRecord* record = static_cast<OstrakItemActionFinishRecord*>(data);
            // The bed and the user both carry a probe and both hear this event, so the entry names
            // the listener. The expected traces rely on the user being told before the owner.
            gTrace.push_back("FINISHITEMACTION " + Who + " " + record->ClassName.GetTextSafe() + " " +
                             std::to_string(record->Result));
            break;
        }
        case OSTRAK_EVENT_SPEAK:
            // Notes the first text of the request and assumes there is at least one.
            gTrace.push_back(std::string("SPEAK ") +
                             static_cast<SpeechRequest*>(data)->Texts[0].GetTextSafe());
            break;
        case OSTRAK_EVENT_STOPCURRENTACTION:
            gTrace.push_back(std::string("STOPCURRENTACTION ") + static_cast<NameString*>(data)->GetTextSafe());
            break;
        // Answered without a trace entry, so a combat mode question does not show up in the
        // expected call orders.
        case OSTRAK_EVENT_ISINCOMBATMODE:
            *static_cast<bool*>(data) = gArmed;
            break;
        case OSTRAK_EVENT_CHANGEACTIONANIMATION:
            gTrace.push_back(std::string("CHANGEACTIONANIMATION ") + static_cast<NameString*>(data)->GetTextSafe());
            break;
        }
    }
    std::string Who;
};

// Each test starts with a bed at the origin that owns one scripted action, and a dweller four
// units away as its user. Both carry a probe, so Lua hooks and native events land in one shared
// trace and their order can be compared as a whole.
class QVOstrakItemActionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The recipes are mounted before anything is built; BindButton later creates its button
        // from them. A failed ASSERT here leaves SetUp at once, which is why TearDown has to cope
        // with members still null.
        ASSERT_TRUE(Templates.Mount(PanelTest::CompiledItemActionRecipes()));
        PanelTest::OpenEntityWorld();
        lua_register(L(), "Note", &Note);
        // Has to come before the script below, which adds its functions to the BedAction table and
        // would fail if that table did not exist.
        gLua.RegisterClass("BedAction", "QVOstrakItemAction");
        // The script side of the action. The global "enabled" is what IsEnabled answers, so a test
        // switches the action off by running one line of Lua. IsEnabled and the begin, complete
        // and interrupt hooks note themselves; GetLocalPosition stays silent and returns an offset
        // that the stop transform test finds in its results.
        ASSERT_EQ(gLua.Execute("enabled = true\n"
                               "function BedAction:OnInit() end\n"
                               "function BedAction:IsEnabled(user) Note('IsEnabled') return enabled end\n"
                               "function BedAction:OnBegin(user) Note('OnBegin') end\n"
                               "function BedAction:OnComplete(result) Note('OnComplete ' .. result) end\n"
                               "function BedAction:OnInterrupt() Note('OnInterrupt') end\n"
                               "function BedAction:GetLocalPosition(user) return 0, 0.5, 0.25 end\n"),
                  1);
        gSoundEntriesContainer.SetSoundEngine(&Sounds);
        SoundEntryParams failure;
        failure.AddSound("Failure.wav");
        failure.Attenuate = true;
        gSoundEntriesContainer.AddSoundEntry("UI_DwellerActionFailure", &failure);
        // Drops anything the probe recorded during set-up, so FailureSounds counts from zero.
        Sounds.Empty();

        ItemTemplate.SetName("Items/Bed");
        Bed = Make(nullptr, 0.0f, "Bed");
        Bed->GetHost().AddComponent(new ActionEventProbe("owner"));
        User = Make(nullptr, 4.0f, "Dweller");
        User->SetGroup(User->GetGroup() | OSTRAK_GROUP_DWELLER);
        User->GetHost().AddComponent(new ActionEventProbe("user"));
        Action = Bed->AddAction("BedAction");
        ASSERT_NE(Action, nullptr);
        // The trace and the answers are globals that outlive a test. Resetting them as the last
        // step also discards whatever the set-up itself noted.
        gTrace.clear();
        gRefuse = false;
        gSpeechIndex = 0;
        gArmed = false;
    }
    void TearDown() override
    {
        // Just the tests that call BindButton have a button to release.
        if (Button)
            Button->Release();
        // Deletes the released elements now, while the entity world and the mounted templates are
        // still there.
        UIElement::ReleasePendingDeletion();
        PanelTest::CloseEntityWorld();
        gSoundEntriesContainer.RemoveAllSoundEntries();
        // The sound engine is a member of this fixture, so the global container must let go of it
        // before the fixture is destroyed.
        gSoundEntriesContainer.SetSoundEngine(nullptr);
        gOstrakGlobalState.Clear();
        // Undoes what the winter cases of the availability test switch on, along with the global
        // state cleared above.
        gOstrakWinterConfig.DebugWinter = false;
        Templates.Unmount();
    }
    lua_State* L() const { return gLua.GetState(); }
    OstrakItemEntity* Make(Entity* parent, float x, const char* name)
    {
        Matrix placement = Matrix::ONE;
        // Row 3 of the matrix is the translation, so x alone sets the place.
        placement.v[3] = Vector(x, 0.0f, 0.0f, 1.0f);
        Entity* e = gEntityManager.CreateEntity(&ItemTemplate, parent, placement, 0);
        e->SetName(name);
        return static_cast<OstrakItemEntity*>(e);
    }
    // A button of the recipe bound to the action, which is available.
    UIElement* BindButton()
    {
        Button = UIElement::CreateFromRecipe("UI/Test/ItemActionUI", "ItemActionButton");
        // An EXPECT, since the fatal ASSERT forms need a function returning void and this one
        // returns the button.
        EXPECT_NE(Button, nullptr);
        // The state is settled before the binding because binding draws the button. Availability
        // computed afterwards would leave the button due for a redraw.
        Action->SetVisibleInContextMenu(true);
        Action->UpdateAvailability(User);
        Action->BindButton(Button);
        return Button;
    }
    // The colour presets queued on the button: R for "CLOSED WARNING", W for white.
    std::string QueuedPresets() const
    {
        std::string looks;
        // Walks the linked list of queued actions and skips those that are not colour changes. The
        // green channel tells the two presets apart: below 0.5 is the warning colour, anything
        // higher is white. Two blinks therefore read "RWRW".
        for (UIAction* a = Button->GetFirstRenderAction(0); a; a = a->Next)
            if (const UIActionChangeColor* colour = dynamic_cast<const UIActionChangeColor*>(a))
                looks += colour->Target.y < 0.5f ? "R" : "W";
        return looks;
    }
    int FailureSounds()
    {
        int plays = 0;
        SoundParamWrapper params;
        std::string name;
        // Draws the recorded plays until none are left, so a later call counts just the new ones.
        // The comparison adds 1 for the failure sound and 0 for any other.
        while (Sounds.NextPlay(params, name))
            plays += name == "Failure.wav";
        return plays;
    }
    std::vector<std::string> TakeTrace()
    {
        std::vector<std::string> trace;
        // The swap hands the trace over and leaves the global one empty, so each check covers just
        // what happened since the previous one.
        trace.swap(gTrace);
        return trace;
    }

    PanelTest::MountedTemplates Templates;
    SoundTest::PlayProbe Sounds;
    OstrakItemEntityTemplate ItemTemplate;
    // The bed, user and action are plain pointers into the entity world and are not released here;
    // the button is the fixture's own to release.
    OstrakItemEntity* Bed = nullptr;
    OstrakItemEntity* User = nullptr;
    QVOstrakItemAction* Action = nullptr;
    UIElement* Button = nullptr;
};

using Trace = std::vector<std::string>;
}  // namespace

TEST_F(QVOstrakItemActionTest, BeginAsksScriptAndOwnerThenRunsAndTellsTheUser)
{
    // The height of the Lua stack is compared at the end, because a call into the script that
    // leaves a value behind would make it grow with each use.
    const int top = lua_gettop(L());
    Action->Begin(User);
    // The script is asked before the native listener, and OnBegin runs before the event goes out.
    // Both probes listen, yet each event appears once, so it goes to a single entity.
    EXPECT_EQ(TakeTrace(), (Trace{"IsEnabled", "CAN_USE_ITEM", "OnBegin", "BEGINITEMACTION"}));
    EXPECT_TRUE(Action->GetIsRunning());
    EXPECT_EQ(Action->GetUser(), User);

    // A disabled action does nothing beyond asking.
    Action->Complete(QVOstrakItemAction::OSTRAK_ACTIONCOMPLETE_SUCCESS);
    TakeTrace();
    ASSERT_EQ(gLua.Execute("enabled = false"), 1);
    Action->Begin(User);
    // A no from the script ends the attempt quietly: no listener is asked and OnComplete is not
    // called. A refusal by the listener, tested below, does complete the action.
    EXPECT_EQ(TakeTrace(), Trace{"IsEnabled"});
    EXPECT_FALSE(Action->GetIsRunning());
    EXPECT_EQ(lua_gettop(L()), top);

    // A dweller's controller takes the action from the event's weak reference.
    ASSERT_EQ(gLua.Execute("enabled = true"), 1);
    OstrakItemEntity* guard = Make(nullptr, 2.0f, "Guard");
    OstrakDwellerControllerComponent* controller = new OstrakDwellerControllerComponent();
    guard->GetHost().AddComponent(controller);
    // The tag is put on before Begin, as the controller takes its cover flag from the action while
    // it handles the begin event.
    Action->AddTag("CoverBoth");
    Action->Begin(guard);
    EXPECT_EQ(controller->CurrentAction.Get(), Action);
    EXPECT_TRUE(controller->InCoverBothSides);
}

TEST_F(QVOstrakItemActionTest, ARefusedBeginCompletesWithThreeBlinksAndSaysTheListenersSpeech)
{
    BindButton();
    Action->AddSpeechOnFailure(NameString("Speech/TooTired"));
    Action->AddSpeechOnFailure(NameString("Speech/BedTaken"));
    gRefuse = true;
    gSpeechIndex = 1;
    // Binding the button updated the availability, which already asked the script; those entries
    // must not count.
    TakeTrace();
    const int top = lua_gettop(L());
    Action->Begin(User);
    // The refusal goes straight to completion with result 3, without OnBegin or BEGINITEMACTION.
    // CAN_USE_ITEM appears twice: first for permission, then for the speech index, whose 1 picks
    // the second speech. No FINISHITEMACTION is heard, unlike the results 0, 1, 2 and 4 in the
    // other tests.
    EXPECT_EQ(TakeTrace(), (Trace{"IsEnabled", "CAN_USE_ITEM", "OnComplete 3", "CAN_USE_ITEM", "SPEAK Speech/BedTaken",
                                  "STOPCURRENTACTION BedAction"}));
    EXPECT_EQ(Action->GetCompletionResult(), 3u);
    EXPECT_EQ(Action->GetUser(), User);  // set also when refused
    EXPECT_FALSE(Action->GetIsRunning());
    EXPECT_EQ(QueuedPresets(), "RWRW");
    EXPECT_EQ(FailureSounds(), 1);
    EXPECT_EQ(lua_gettop(L()), top);
}

TEST_F(QVOstrakItemActionTest, CompletionFeedbackFollowsTheResultAndTheSpeechIndex)
{
    BindButton();
    Action->AddSpeechOnFailure(NameString("Speech/Broken"));
    Action->Begin(User);
    TakeTrace();
    struct Case
    {
        uint32_t Result;
        // With -1 the listener is asked for the index, which explains the CAN_USE_ITEM in the
        // first row. An index of 0 or more is used as given, so the other rows lack that entry.
        int32_t Speech;
        const char* Following;
        Trace Expected;
        const char* Presets;
        int Sounds;
    } cases[] = {
        // Success: no blink, no sound, no speech; the user stops its action.
        {0, -1, "", {"OnComplete 0", "FINISHITEMACTION user BedAction 0", "FINISHITEMACTION owner BedAction 0",
                     "CAN_USE_ITEM", "STOPCURRENTACTION BedAction"}, "", 0},
        // Failure with a speech index past the list: blink and sound only.
        {1, 1, "", {"OnComplete 1", "FINISHITEMACTION user BedAction 1", "FINISHITEMACTION owner BedAction 1",
                    "STOPCURRENTACTION BedAction"}, "RWRW", 1},
        // Failure with its speech; a following action keeps the user at it.
        {1, 0, "NextStep", {"OnComplete 1", "FINISHITEMACTION user BedAction 1", "FINISHITEMACTION owner BedAction 1",
                            "SPEAK Speech/Broken"}, "RWRW", 1},
        // An emotional failure blinks but says nothing.
        {2, 0, "", {"OnComplete 2", "FINISHITEMACTION user BedAction 2", "FINISHITEMACTION owner BedAction 2",
                    "STOPCURRENTACTION BedAction"}, "RWRW", 1},
    };
    for (const Case& c : cases)
    {
        // Presets queued by the previous row would still be in the list and be read as this row's
        // blinks.
        Button->RemoveAllActions();
        Action->SetFollowingActionTag(NameString(c.Following));
        // Begin ran once, before the loop. From the second row on the action is no longer running,
        // and Complete still notifies both sides and gives its feedback.
        Action->Complete(c.Result, c.Speech);
        EXPECT_EQ(TakeTrace(), c.Expected) << c.Result << "/" << c.Speech;
        EXPECT_EQ(QueuedPresets(), c.Presets) << c.Result << "/" << c.Speech;
        EXPECT_EQ(FailureSounds(), c.Sounds) << c.Result << "/" << c.Speech;
        EXPECT_EQ(Action->GetCompletionResult(), c.Result);
        EXPECT_FALSE(Action->GetIsRunning());
    }
}

TEST_F(QVOstrakItemActionTest, InterruptReachesLuaOnlyWhileRunning)
{
    // Nothing has begun yet, so neither the script nor the listeners may hear of it.
    Action->Interrupt();
    EXPECT_TRUE(TakeTrace().empty());
    Action->SetSpecialAnimation(NameString("GetUp"));
    Action->Begin(User);
    TakeTrace();
    Action->Interrupt();
    // An interruption reports result 4 to the user and then the owner, but sends no
    // STOPCURRENTACTION and no speech, unlike a completion without a following action.
    EXPECT_EQ(TakeTrace(), (Trace{"OnInterrupt", "FINISHITEMACTION user BedAction 4",
                                  "FINISHITEMACTION owner BedAction 4"}));
    EXPECT_EQ(Action->GetCompletionResult(), 4u);
    EXPECT_FALSE(Action->GetIsRunning());
    // The special animation was set before Begin; the interruption has dropped it, so nothing is
    // left to take.
    EXPECT_TRUE(Action->TakeSpecialAnimation().IsEmpty());

    // Script calls reach the native side: the user changes its animation.
    gLua.PushEntity(Action);
    // Takes the pushed action off the Lua stack and makes it reachable for the script as "action".
    lua_setglobal(L(), "action");
    ASSERT_EQ(gLua.Execute("action:ChangeAnimIDForUser('SleepLeft')"), 1);
    // The event still finds the user although the action was interrupted above: ending an action
    // does not forget who used it.
    EXPECT_EQ(TakeTrace(), Trace{"CHANGEACTIONANIMATION SleepLeft"});
}

TEST_F(QVOstrakItemActionTest, ReservationsFoldOnlyAdjacentRepeatsAndARemovalTakesEveryEntry)
{
    OstrakItemEntity* other = Make(nullptr, 8.0f, "Other");
    Action->AddReservation(User);
    Action->AddReservation(User);
    // The second add matches the last entry and is folded into it.
    EXPECT_EQ(Action->GetReservedUserCount(), 1);
    Action->AddReservation(other);
    Action->AddReservation(User);
    // The list is now User, other, User. The last add is not adjacent to the earlier entry of the
    // same user, so it counts again.
    EXPECT_EQ(Action->GetReservedUserCount(), 3);
    Action->RemoveReservation(User);
    // One removal took both entries of the user, at the front and at the back. The ASSERT protects
    // the read of entry 0 below.
    ASSERT_EQ(Action->GetReservedUserCount(), 1);
    EXPECT_EQ(Action->GetReservedUser(0), other);
    // A character that is gone leaves at the next update.
    gEntityManager.DestroyEntity(other);
    Action->OnUpdate();
    EXPECT_EQ(Action->GetReservedUserCount(), 0);
}

TEST_F(QVOstrakItemActionTest, AvailabilityFollowsTheVisibilityRules)
{
    struct Case
    {
        const char* Name;
        // A plain function pointer, so the lambdas cannot capture anything; a case changes things
        // through its two arguments or through globals.
        void (*Setup)(QVOstrakItemAction*, OstrakItemEntity*);
        // As the rows show, 0 is an action that can be used, 1 one that shows progress, 3 a
        // disabled one that stays visible, and 2 goes with the remaining rows.
        uint32_t State;
    } cases[] = {
        {"plain", [](QVOstrakItemAction*, OstrakItemEntity*) {}, 0},
        {"NPCOnly", [](QVOstrakItemAction* a, OstrakItemEntity*) { a->SetNPCOnly(true); }, 2},
        {"disabled", [](QVOstrakItemAction*, OstrakItemEntity*) { gLua.Execute("enabled = false"); }, 2},
        {"disabled, visible when disabled",
         [](QVOstrakItemAction* a, OstrakItemEntity*) {
             gLua.Execute("enabled = false");
             a->SetVisibleWhenDisabled(true);
         },
         3},
        {"progress", [](QVOstrakItemAction* a, OstrakItemEntity*) { a->ShowProgressAnimation(false); }, 1},
        {"unarmed, weapon only",
         [](QVOstrakItemAction* a, OstrakItemEntity*) { a->SetIsVisibleWithCarriedWeaponOnly(true); }, 2},
        {"armed, weapon only",
         [](QVOstrakItemAction* a, OstrakItemEntity*) {
             // Reaches the action through the user's probe, which hands this value back when asked
             // about combat mode.
             gArmed = true;
             a->SetIsVisibleWithCarriedWeaponOnly(true);
         },
         0},
        {"armed", [](QVOstrakItemAction*, OstrakItemEntity*) { gArmed = true; }, 2},
        {"armed, with weapon",
         [](QVOstrakItemAction* a, OstrakItemEntity*) {
             gArmed = true;
             a->SetIsVisibleWithCarriedWeapon(true);
         },
         0},
        {"summer", [](QVOstrakItemAction*, OstrakItemEntity* o) { o->AddTag(NameString("ActionHiddenInSummer")); }, 2},
        {"winter",
         [](QVOstrakItemAction*, OstrakItemEntity* o) {
             // The tag belongs on the owner, not on the action; winter then lifts the restriction
             // it brings.
             o->AddTag(NameString("ActionHiddenInSummer"));
             gOstrakGlobalState.IsWinter = true;
         },
         0},
        {"debug winter",
         [](QVOstrakItemAction*, OstrakItemEntity* o) {
             // IsWinter stays false in this row, so the debug switch alone has to lift the summer
             // restriction.
             o->AddTag(NameString("ActionHiddenInSummer"));
             gOstrakWinterConfig.DebugWinter = true;
         },
         0},
        {"running", [](QVOstrakItemAction* a, OstrakItemEntity*) { a->SetIsRunning(true); }, 2},
        {"running, visible when running",
         [](QVOstrakItemAction* a, OstrakItemEntity*) {
             // Sets the running flag directly, so the case needs no Begin and makes no Lua calls
             // or events of its own.
             a->SetIsRunning(true);
             a->SetVisibleWhenRunning(true);
         },
         0},
        {"forced off", [](QVOstrakItemAction* a, OstrakItemEntity*) { a->SetForceDisabled(true); }, 2},
        {"not at home", [](QVOstrakItemAction* a, OstrakItemEntity*) { a->SetAvailableInHomeShelter(false); }, 2},
        {"icon hidden", [](QVOstrakItemAction* a, OstrakItemEntity*) { a->ForceHideIcon(); }, 2},
        {"icon hidden on a special door",
         [](QVOstrakItemAction* a, OstrakItemEntity* o) {
             // The special door belongs to the owner and outweighs the hidden icon: the row above,
             // without it, ends at 2.
             o->ShelterSpecialDoor = true;
             a->ForceHideIcon();
         },
         0},
    };
    for (const Case& c : cases)
    {
        // A fresh owner and action per case, since the setters have no common reset; just the
        // globals need putting back by hand below.
        OstrakItemEntity* owner = Make(nullptr, 0.0f, c.Name);
        QVOstrakItemAction* action = owner->AddAction("BedAction");
        action->SetVisibleInContextMenu(true);
        gArmed = false;
        gOstrakGlobalState.IsWinter = false;
        gOstrakWinterConfig.DebugWinter = false;
        ASSERT_EQ(gLua.Execute("enabled = true"), 1);
        // Has to follow the resets above, which would otherwise undo what the case sets up.
        c.Setup(action, owner);
        action->UpdateAvailability(User);
        EXPECT_EQ(action->GetAvailabilityState(), c.State) << c.Name;
        // Without a user the state stays.
        action->UpdateAvailability(nullptr);
        EXPECT_EQ(action->GetAvailabilityState(), c.State) << c.Name;
    }
}

TEST_F(QVOstrakItemActionTest, TheButtonRedrawsOnChangeAndShowsItsCountAndTiles)
{
    BindButton();
    EXPECT_FALSE(Action->NeedsButtonRefresh());  // binding drew it
    Action->UpdateAvailability(User);
    EXPECT_FALSE(Action->NeedsButtonRefresh());  // unchanged
    ASSERT_EQ(gLua.Execute("enabled = false"), 1);
    // Without this the disabled action would go to state 2; with it the state becomes 3, a change
    // from 0 that the button has to show.
    Action->SetVisibleWhenDisabled(true);
    Action->UpdateAvailability(User);
    EXPECT_TRUE(Action->NeedsButtonRefresh());
    // The redraw brings the button up to date and clears its mark, so a further refresh is not
    // asked for until the state changes again.
    Action->RefreshButton();
    EXPECT_FALSE(Action->NeedsButtonRefresh());
    EXPECT_FALSE(Button->IsFlag(UISTATE_ENABLED));
    ASSERT_EQ(gLua.Execute("enabled = true"), 1);
    Action->UpdateAvailability(User);
    Action->RefreshButton();
    EXPECT_TRUE(Button->IsFlag(UISTATE_ENABLED));

    UIElement* count = Button->FindElementByName("COUNT");
    ASSERT_NE(count, nullptr);
    Action->SetCount(3);
    Action->SetCountTotal(5);
    EXPECT_STREQ(Action->GetCountText(), "3/5");
    EXPECT_TRUE(count->IsVisibleFlag());
    // A total of 1 hides the element and drops the "/total" part, but the text still follows the
    // count.
    Action->SetCountTotal(1);
    EXPECT_FALSE(count->IsVisibleFlag());
    EXPECT_STREQ(Action->GetCountText(), "3");

    // Tile 7 of a picture on three columns: column 1, row 2.
    UIPicture* subIcon = static_cast<UIPicture*>(Button->FindElementByName("SubIcon"));
    // 7 = 2 * 3 + 1, so the mapping starts one third across and two thirds down.
    subIcon->SetTextureTile(7u);
    EXPECT_NEAR(subIcon->GetRenderMappingOrigin().x, 1.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(subIcon->GetRenderMappingOrigin().y, 2.0f / 3.0f, 1e-6f);
    // A picture without tile columns shows column i, row 0.
    UIPicture* plain = UIPicture::Construct();
    plain->SetTextureTile(4u);
    EXPECT_NEAR(plain->GetRenderMappingOrigin().x, 4.0f, 1e-6f);
    EXPECT_NEAR(plain->GetRenderMappingOrigin().y, 0.0f, 1e-6f);
    // This picture was built by the test and belongs to no button, so it is released by hand.
    plain->Release();

    // The progress element shows the progress as its alpha.
    Action->UpdateProgress(0.25f);
    EXPECT_NEAR(Button->FindElementByName("PROGRESS")->GetRenderColor().w, 0.25f, 1e-6f);
}

TEST_F(QVOstrakItemActionTest, TheStopTransformTakesTheNearestStopWithinTheRangeBand)
{
    // Makes a stop as a named child of the bed. The bed stands at the origin, so these local
    // coordinates are also the global ones.
    auto stop = [&](const char* name, float x, float z) {
        Matrix placement = Matrix::ONE;
        placement.v[3] = Vector(x, 0.0f, z, 1.0f);
        gEntityManager.CreateEntity(&ItemTemplate, Bed, placement, 0)->SetName(name);
    };
    stop("~DwellerStop_L", -5.0f, 0.0f);
    stop("~DwellerStop_R", 5.0f, 3.0f);
    // The nearest stop to the user at x = 4, yet it is passed over until the action carries the
    // UseOltanStop2 tag.
    stop("~OltanStop2", 2.0f, 0.0f);
    auto at = [&](float x) {
        Matrix placement = Matrix::ONE;
        placement.v[3] = Vector(x, 0.0f, 0.0f, 1.0f);
        User->SetGlobalLocationMatrix(placement);
    };
    // Lua "GetLocalPosition" adds (0, 0.5, 0.25) to every answer.
    at(4.0f);
    Vector p = Action->GetUserStopTransform(User).v[3];
    // The right stop is the closer of the two dweller stops: 1 away in x, against 9 for the left
    // one. The script's offset is then added, so z is 3 + 0.25.
    EXPECT_FLOAT_EQ(p.x, 5.0f);
    EXPECT_FLOAT_EQ(p.y, 0.5f);
    EXPECT_FLOAT_EQ(p.z, 3.25f);
    Action->AddTag("IgnoreZ");
    // The tag drops the stop's own z of 3, while the script's 0.25 is still added.
    EXPECT_FLOAT_EQ(Action->GetUserStopTransform(User).v[3].z, 0.25f);
    Action->AddTag("UseOltanStop2");
    EXPECT_FLOAT_EQ(Action->GetUserStopTransform(User).v[3].x, 2.0f);
    // Back to the dweller stops for the table below. IgnoreZ stays on, so the right stop's z plays
    // no part and the bands work along x alone.
    Action->RemoveTag("UseOltanStop2");

    struct Band
    {
        // The stop is at x = 5. A user closer than Min is moved out to it on its own side (5.5
        // gives 6, 4.5 gives 4), one beyond Max is brought in (9 gives 8), and one between them
        // stays (7). Exactly on the stop, the user goes to the positive side, 6. With a Min of
        // 0.05 the answer is the stop itself, although the user is 4 away.
        float Min, Max, UserX, StopX;
    } bands[] = {{1, 3, 5.5f, 6}, {1, 3, 9, 8}, {1, 3, 7, 7}, {1, 3, 5, 6}, {1, 3, 4.5f, 4}, {0.05f, 3, 9, 5}};
    for (const Band& b : bands)
    {
        Action->SetActionMinRange(b.Min);
        Action->SetActionMaxRange(b.Max);
        at(b.UserX);
        EXPECT_FLOAT_EQ(Action->GetUserStopTransform(User).v[3].x, b.StopX) << b.Min << " " << b.UserX;
    }
}
