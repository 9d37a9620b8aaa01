// The game's input controllers: the shared input-mode set, go orders with
// their run rule, the item action buttons' states, and the shelter touch
// input turning the engine's taps into camera drags, pinch zoom, selections
// and go orders.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Engine/UI/UIScreen.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameFlow.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelter.h"
#include "Ostrak/Shelter/OstrakShelterCameraController.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Ostrak/UI/OstrakGamepadInputController.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Ostrak/UI/OstrakTouchInputController.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Tests/Engine/Sound/SoundTestSupport.h"
#include "Tests/Ostrak/Shelter/OstrakShelterTestSupport.h"
#include "Tests/Ostrak/UI/PanelRecipesSupport.h"

namespace
{
// One go order as a probe saw it, copied out of the event payload so that tests can compare it
// after the event is over.
struct HeardOrder
{
    std::string Dweller;
    Vector Position;
    bool Run;
};
// Both logs are shared by the probes and the tests. SetUp empties them, and tests clear them again
// before a step whose notes they compare in full.
std::vector<HeardOrder> gOrders;
std::vector<std::string> gModeCalls;

// Sits on a dweller and logs the go orders sent to it. Name tells apart the orders of the two
// dwellers, "A" and "B".
class OrderProbe : public OstrakComponent
{
public:
    explicit OrderProbe(const char* name) : Name(name) { EventList.Add(OSTRAK_EVENT_ORDERDWELLERTOGO); }
    const char* GetClassName() const override { return "OrderProbe"; }
    // The event id is not looked at, because the constructor lists a single event. Another event
    // added to EventList would be read here as a go order.
    void HandleEvent(OstrakComponentHost*, uint32_t, void* data, void*) override
    {
        const OstrakGoToOrder* order = static_cast<const OstrakGoToOrder*>(data);
        gOrders.push_back({Name, order->Position, order->Run});
    }
    std::string Name;
};

// A mode that notes its enter and leave, and takes the touches when asked.
class RecordingMode : public OstrakInputMode
{
public:
    // Registers no state with the controller itself. The tests put these objects into
    // gOstrakInputModes.Modes in place of the modes found there, after deleting those.
    RecordingMode(OstrakGameInputController* controller, const char* name, bool takesTouches)
        : OstrakInputMode(controller), Name(name), TakesTouches(takesTouches)
    {
    }
    void Enter() override { gModeCalls.push_back(Name + ".Enter"); }
    // The note carries the index of the mode that follows, so "normal.Leave1" shows where the
    // switch was heading as well as what was left.
    void Leave(int next) override { gModeCalls.push_back(Name + ".Leave" + std::to_string(next)); }
    // Normality hangs on the name, so a replacement for mode 0 has to be called "normal" to count
    // as the normal mode.
    bool IsNormal() const override { return Name == "normal"; }
    // True claims the touch for the mode. With it the controller starts no drag and gives no
    // order, which the placement test relies on.
    bool OnTapBegan(OstrakTouchRecord&) override { return TakesTouches; }
    bool OnTapEnded(OstrakTouchRecord&) override { return TakesTouches; }
    std::string Name;
    bool TakesTouches;
};

// A fixed view: the screen's unit square spans 16 x 9 world units of the
// shelter plane from (0, 0); the camera calls are noted.
class RecordingView : public OstrakInputView
{
public:
    void MoveBy(const Vector& delta) override { Moves.push_back(delta); }
    // Zoom stays as the test set it. Zoom requests are logged but not applied, so the drag factor
    // under test cannot drift.
    void ZoomBy(float delta) override { Zooms.push_back(delta); }
    float GetZoom() const override { return Zoom; }
    void ScrollUp() override { Scrolls += "U"; }
    void ScrollDown() override { Scrolls += "D"; }
    void ScrollLeft() override { Scrolls += "L"; }
    void ScrollRight() override { Scrolls += "R"; }
    // Screen y runs down while world z runs up, hence the flip: (0.5, 0.25) gives x = 8 and z =
    // 0.75 * 9 = 6.75. ScreenX and ScreenY in the fixture are the inverse and must change along
    // with this.
    bool ProjectScreenPoint(const Vector& p, Vector& out) const override
    {
        out = Vector(p.x * 16.0f, 0.0f, (1.0f - p.y) * 9.0f, 1.0f);
        return true;
    }
    // Unlike ProjectScreenPoint, this one does not flip y: (1, 1) gives (16, 0, 9).
    Vector UnprojectToShelter(const Vector& p) const override { return Vector(p.x * 16.0f, 0.0f, p.y * 9.0f, 1.0f); }
    // Gives the first listed dweller less than 0.5 away in x and less than 1 in z, or null for
    // bare ground. Dweller A at (2, 0, 1) is hit by a point at (2, 0, 1) but not by one at (5, 0,
    // 2).
    OstrakGameEntity* PickDweller(const Vector& p) const override
    {
        for (OstrakGameEntity* d : Pickable)
        {
            const Vector at = d->GetGlobalPosition();
            if (std::fabs(at.x - p.x) < 0.5f && std::fabs(at.z - p.z) < 1.0f)
                return d;
        }
        return nullptr;
    }
    std::vector<Vector> Moves;
    std::vector<float> Zooms;
    std::string Scrolls;
    float Zoom = 0.3f;
    // Filled in SetUp with both dwellers. Clearing it makes a tap count as a tap on the ground
    // wherever it lands.
    std::vector<OstrakGameEntity*> Pickable;
};

bool TestBinaryDataMode() { return true; }
// Stands for being in the shelter (true) or on a location (false), through the SceneHasHome hook.
// Tests flip it in mid-run, and SetUp puts it back to true.
bool gAtHome = true;
bool TestSceneHasHome() { return gAtHome; }

// Builds a one-room shelter with two dwellers and a game state whose touch controller looks
// through RecordingView. Global state that the tests change is saved in SetUp and put back in
// TearDown, since the whole test program shares it.
class OstrakGameInputControllerTest : public ShelterTest::UnitCellFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(UnitCellFixture::SetUp());
        SavedGameplay = gGame.GameplayTimer;
        SavedCursor = gGame.Input->GetCursorPosition();
        SavedOffset = gOstrakMainParams.MoveInputOffset;
        // Pinned so that expected positions do not depend on the loaded parameters: an order to z
        // = 2 arrives at 2 - 1.5 = 0.5.
        gOstrakMainParams.MoveInputOffset = -1.5f;
        gOrders.clear();
        gModeCalls.clear();

        RoomTemplate.SetName("Rooms/Probe");
        RoomTemplate.RoomWalkLinks.Add(ShelterTest::Link(0.0f, 0.0f, 1.0f, 0.0f, OSTRAK_LINK_SIMPLE));
        Entity* room = gEntityManager.CreateEntity(&RoomTemplate, nullptr, Matrix::ONE, 0);
        // The room spans 16 by 9 in x and z, the same area that RecordingView maps the unit square
        // onto, so points on the screen fall inside the room.
        room->SetLocalBoundingBox(BoundingBox4(Vector(0, -1, 0, 1), Vector(16, 1, 9, 1)));
        // What creating and initialising the scene prints to stderr is captured and dropped, to
        // keep it out of the test output.
        testing::internal::CaptureStderr();
        OstrakScene::Create(NameString(), NameString())->InitLevel();
        testing::internal::GetCapturedStderr();
        DwellerTemplate.SetName("Chars/Dweller");
        for (const char* name : {"A", "B"})
        {
            auto* d = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&DwellerTemplate, nullptr,
                                                                                  Matrix::ONE, 0));
            // The probe is named after its dweller, so a logged order tells who received it.
            d->GetHost().AddComponent(new OrderProbe(name));
            gOstrakScene->AddDweller(d);
            Dwellers.push_back(d);
            View.Pickable.push_back(d);
        }
        // The two stand 6 units apart, far beyond the pick range of 0.5, so a tap can never match
        // both.
        Dwellers[0]->SetGlobalPosition(Vector(2.0f, 0.0f, 1.0f, 1.0f));
        Dwellers[1]->SetGlobalPosition(Vector(8.0f, 0.0f, 1.0f, 1.0f));

        // The play probe takes the engine's place, and the entry maps the selection sound to
        // "Select.wav", the name that SelectSounds counts.
        gSoundEntriesContainer.SetSoundEngine(&Sounds);
        SoundEntryParams select;
        select.AddSound("Select.wav");
        select.Attenuate = true;
        gSoundEntriesContainer.AddSoundEntry("UI_SelectDweller", &select);

        // Both hooks are in place before the state is made current, so that entering the state
        // already sees the test's answers.
        OstrakGameDelegate::BinaryDataMode = &TestBinaryDataMode;
        gAtHome = true;
        OstrakGameFlow::SceneHasHome = &TestSceneHasHome;
        Game = new OstrakGameStateGame("Game");
        gOstrakGameDelegate.AddGameState(Game);
        testing::internal::CaptureStderr();
        gOstrakGameDelegate.MakeCurrentState(Game);
        testing::internal::GetCapturedStderr();
        // Whatever controllers the state holds are removed, which leaves Touch as the single one.
        // It gets the recording view before it is activated, so no pass runs without it.
        Game->DeleteInputControllers();
        Touch = new OstrakTouchInputController();
        Touch->SetView(&View);
        Game->AddInputController(Touch);
        Touch->Activate();
        // Done last, so that a test starts with nobody selected and no sound logged, whatever the
        // steps above caused.
        Selection().Reset();
        Sounds.Empty();
    }
    void TearDown() override
    {
        // Undoes SetUp roughly in reverse. The taps go first, while the controllers still exist,
        // and the base fixture is torn down at the very end.
        EndAllTaps();
        // The taps' events, which no game frame delivered, are not left to the next user of the input.
        gGame.Input->ClearEvents();
        Selection().Reset();
        testing::internal::CaptureStderr();
        // The delegate destroys the state it was given, so Game is just set to null and not
        // deleted.
        gOstrakGameDelegate.DestroyGameStates();
        Game = nullptr;
        testing::internal::GetCapturedStderr();
        gSoundEntriesContainer.RemoveAllSoundEntries();
        gSoundEntriesContainer.SetSoundEngine(nullptr);
        // The hooks are static pointers into this test's functions, so the defaults must come back
        // or later tests would get the answers from here.
        OstrakGameDelegate::BinaryDataMode = &OstrakGameDelegate::DefaultBinaryDataMode;
        OstrakGameFlow::SceneHasHome = &OstrakGameFlow::DefaultSceneHasHome;
        gOstrakGlobalState.Clear();
        gOstrakDiary.Clear();
        gOstrakShelterCameraController.FocusOnEntity(nullptr);
        gGame.ScreenStack.Clear(false);
        gGame.GameplayTimer = SavedGameplay;
        gGame.Input->SetCursorPosition(SavedCursor);
        // Minus one in both fields is the tests' way of having no pressure reading, so a firm
        // press does not turn later orders into runs.
        gGame.ForceTouch[0] = gGame.ForceTouch[1] = -1.0f;
        gOstrakMainParams.MoveInputOffset = SavedOffset;
        UnitCellFixture::TearDown();
    }
    static OstrakDwellerSelection& Selection() { return *gOstrakGameDelegate.GetFocusData(); }
    // Ending the taps is not enough: new taps still queued are fetched until none is left, and
    // closing the input frame then lets the ended ones go.
    static void EndAllTaps()
    {
        gGame.Input->EndAllTaps();
        while (gGame.Input->GetNewTap())
        {
        }
        gGame.Input->EndInputFrame();
    }
    // One input pass; the engine's ended taps go at its end.
    void Pass()
    {
        // The controller has to run before the frame is closed. The other way round, a tap that
        // ended would be gone before the controller saw it.
        Touch->ProcessInput();
        gGame.Input->EndInputFrame();
    }
    // A tap at the screen point (y down) that begins and ends within one
    // pass, as a quick mouse click does.
    void Tap(float x, float y, uint64_t touchId = 1)
    {
        gGame.Input->OnTapBegan(touchId, x, y);
        gGame.Input->OnTapEnded(touchId, x, y);
        Pass();
    }
    // Moves the gameplay clock, on which the 0.5 s window for repeated taps and orders is
    // measured. Without it, two taps in a test happen at the same moment.
    void Advance(float seconds) { gGame.GameplayTimer.Tick(seconds); }
    // A screen point (y down) over the shelter-plane point.
    static float ScreenX(float x) { return x / 16.0f; }
    // The inverse of the flip in RecordingView: z = 2 gives 1 - 2/9, about 0.778, which projects
    // back to 2 within rounding. Tests therefore compare tapped positions with a tolerance.
    static float ScreenY(float z) { return 1.0f - z / 9.0f; }
    // Reading uses the plays up, so a second call counts just what was played since the first.
    // Other sounds are taken out too, but not counted.
    int SelectSounds()
    {
        int plays = 0;
        SoundParamWrapper params;
        std::string name;
        while (Sounds.NextPlay(params, name))
            plays += name == "Select.wav";
        return plays;
    }

    OstrakRoomEntityTemplate RoomTemplate;
    // One template serves both dwellers. ItemTemplate has no name until a test gives it one and
    // creates entities from it.
    OstrakItemEntityTemplate DwellerTemplate, ItemTemplate;
    std::vector<OstrakItemEntity*> Dwellers;
    SoundTest::PlayProbe Sounds;
    OstrakGameStateGame* Game = nullptr;
    // Handed to Game by AddInputController, so the fixture does not delete it. A test that has
    // Game delete its controllers must not use this pointer afterwards.
    OstrakTouchInputController* Touch = nullptr;
    RecordingView View;
    ::GameTimer SavedGameplay;
    Vector SavedCursor;
    float SavedOffset = 0.0f;
};
}  // namespace

TEST_F(OstrakGameInputControllerTest, ModeSwitchesLeaveAndEnterAndPendingOnesWaitForTheNextUpdate)
{
    // Index 0 is the normal mode; the two others are the placement modes that this test calls
    // "craft" and "move".
    ASSERT_EQ(gOstrakInputModes.Modes.Size(), 3);
    EXPECT_TRUE(gOstrakInputModes.Modes[0]->IsNormal());
    for (int i = 0; i < 3; ++i)
    {
        // The set holds plain pointers, so the old mode must be deleted before its slot is taken
        // over by a recording one.
        delete gOstrakInputModes.Modes[i];
        gOstrakInputModes.Modes[i] = new RecordingMode(Touch, i == 0 ? "normal" : i == 1 ? "craft" : "move", false);
    }
    Touch->SwitchInputMode(1);
    // Switching to the mode already current is ignored: the log shows one leave and one enter for
    // the two calls.
    Touch->SwitchInputMode(1);
    EXPECT_EQ(gModeCalls, (std::vector<std::string>{"normal.Leave1", "craft.Enter"}));

    gModeCalls.clear();
    // A request is just noted. The index stays 1 until Update carries out the switch, with the
    // same leave and enter as a direct one.
    Touch->RequestInputMode(0);
    EXPECT_EQ(Touch->GetCurrentModeIndex(), 1);
    Touch->Update();
    EXPECT_EQ(Touch->GetCurrentModeIndex(), 0);
    EXPECT_FALSE(Touch->HasPendingSwitch());
    EXPECT_EQ(gModeCalls, (std::vector<std::string>{"craft.Leave0", "normal.Enter"}));

    // Activation and the end of the set leave a placement mode first, so
    // that what it paused and hid comes back.
    Touch->SwitchInputMode(2);
    gModeCalls.clear();
    // The log holds the leave alone: the index goes back to 0 without "normal.Enter". Activation
    // also moves the cursor to the origin.
    Touch->Activate();
    EXPECT_EQ(gModeCalls, (std::vector<std::string>{"move.Leave0"}));
    EXPECT_EQ(Touch->GetCurrentModeIndex(), 0);
    EXPECT_EQ(gGame.Input->GetCursorPosition(), Vector(0, 0, 0, 0));
    Touch->SwitchInputMode(1);
    gModeCalls.clear();
    // Touch is the last active controller here, so after leaving the current mode the shared set
    // is emptied as well.
    Touch->Deactivate();
    EXPECT_EQ(gModeCalls, (std::vector<std::string>{"craft.Leave0"}));
    EXPECT_EQ(gOstrakInputModes.Modes.Size(), 0);
    // Puts the controller back into the active state that SetUp gave it, before TearDown destroys
    // the game state.
    Touch->Activate();
}

TEST_F(OstrakGameInputControllerTest, ReactivatingAListedModeOnlyResetsIt)
{
    auto* pad = new OstrakGamepadInputController();
    // This deletes Touch as well, which is why the test sets the pointer to null at its end.
    Game->DeleteInputControllers();
    Game->AddInputController(pad);
    pad->Activate();
    // No touch controller is listed at this point, so one is created and activated on top of the
    // pad, which makes two.
    Game->SetInputController(INPUTMODE_TOUCH);
    ASSERT_EQ(Game->GetInputControllerCount(), 2);
    EXPECT_EQ(gOstrakInputModes.ActivatedControllers, 2);
    // Moves the shared mode away from 0, so that the reset by the next call can be seen.
    static_cast<OstrakGameInputController*>(Game->GetInputController(1))->SwitchInputMode(1);
    // The pad is already listed at index 0. The count and the order stay as they are, and just the
    // input mode goes back to 0.
    Game->SetInputController(INPUTMODE_GAMEPAD);
    EXPECT_EQ(Game->GetInputControllerCount(), 2);
    EXPECT_EQ(Game->GetInputController(0), pad);
    EXPECT_EQ(OstrakGameInputController::GetCurrentModeIndex(), 0);
    // Only the top controller hears of a new selection.
    EXPECT_EQ(gOstrakGameDelegate.GetActiveInputController(), Game->GetInputController(1));
    Touch = nullptr;
}

TEST_F(OstrakGameInputControllerTest, GoOrdersRunOnARepeatAForcedRunOrAFirmPress)
{
    // With nobody selected there is no one to receive the order: the call returns false and
    // nothing is sent.
    EXPECT_FALSE(Touch->OrderDwellerToGo(Vector(3, 0, 2, 1), false));
    EXPECT_TRUE(gOrders.empty());
    Selection().SetSelected(Dwellers[0]);
    struct Case
    {
        // Seconds since the order of the row before, because each row gives exactly one order. The
        // rows therefore depend on their sequence.
        float Wait;
        bool Force;
        // The pressure out of a maximum of 1; a negative value means no reading. 0.5 is above a
        // third and runs, 0.2 is below it and walks.
        float Pressure;
        bool Run;
    } cases[] = {
        {1.0f, false, -1.0f, false},  // first order walks
        {0.4f, false, -1.0f, true},   // again within 0.5 s runs
        {0.6f, false, -1.0f, false},  // later walks
        {0.6f, true, -1.0f, true},    // forced
        {0.6f, false, 0.5f, true},    // a firm press (above a third of the maximum)
        {0.6f, false, 0.2f, false},
    };
    for (const Case& c : cases)
    {
        Advance(c.Wait);
        gGame.ForceTouch[0] = c.Pressure;
        gGame.ForceTouch[1] = c.Pressure < 0.0f ? -1.0f : 1.0f;
        gOrders.clear();
        ASSERT_TRUE(Touch->OrderDwellerToGo(Vector(3, 0, 2, 1), c.Force));
        ASSERT_EQ(gOrders.size(), 1u);
        EXPECT_EQ(gOrders[0].Dweller, "A");
        // From (3, 0, 2), z becomes 2 + MoveInputOffset = 0.5, and y comes out as 1.
        EXPECT_EQ(gOrders[0].Position, Vector(3, 1, 0.5f, 1));
        EXPECT_EQ(gOrders[0].Run, c.Run) << c.Wait << " " << c.Force << " " << c.Pressure;
    }
}

// The state depends on the distance from the button's anchor to the proximity points, on the
// controller, on being at home and on a tag of the item.
TEST_F(OstrakGameInputControllerTest, ItemButtonStatesFollowTheControllerAndTheDwellersDistance)
{
    ItemTemplate.SetName("Items/Stove");
    auto* item = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&ItemTemplate, nullptr, Matrix::ONE, 0));
    // The two numbers are the near and the far radius. An anchor 1.5 away gives state 1, one 3
    // away gives 2 and one 5 away gives 3.
    const OstrakGameInputController::ProximityPoint point = {Vector(0, 5, 0, 1), 2.0f, 4.0f};
    // Neither added to the game nor activated: it is asked for button states and proximity points,
    // which need no input pass.
    OstrakGamepadInputController pad;
    struct Case
    {
        OstrakGameInputController* Controller;
        float AnchorX;
        int Points;
        uint32_t State;
    } cases[] = {
        {Touch, 10.0f, 0, 1},  // touch by day: every button active
        {&pad, 1.5f, 1, 1},    {&pad, 3.0f, 1, 2}, {&pad, 5.0f, 1, 3}, {&pad, 1.0f, 0, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Controller->ComputeItemButtonState(item, Vector(c.AnchorX, -7.0f, 0, 1), &point, c.Points),
                  c.State)
            << c.AnchorX;
    // On a location the touch controller follows the distances too.
    gAtHome = false;
    // The same anchor distance of 3 that gives the pad state 2 now gives the touch controller 2,
    // where at home it got 1 without any point.
    EXPECT_EQ(Touch->ComputeItemButtonState(item, Vector(3.0f, 0, 0, 1), &point, 1), 2u);
    gAtHome = true;
    // The tag makes the button active at a distance of 50, but not without a proximity point: with
    // none the state stays 3.
    item->AddTag(NameString("ForceActiveContextMenu"));
    EXPECT_EQ(pad.ComputeItemButtonState(item, Vector(50, 0, 0, 1), &point, 1), 1u);
    EXPECT_EQ(pad.ComputeItemButtonState(item, Vector(50, 0, 0, 1), &point, 0), 3u);

    // The proximity point: the selected dweller raised by 0.5, none under a
    // pausing screen.
    OstrakGameInputController::ProximityPoint points[1];
    EXPECT_EQ(pad.BuildProximityList(points), 0);
    Selection().SetSelected(Dwellers[0]);
    ASSERT_EQ(pad.BuildProximityList(points), 1);
    // z is the height here: the dweller stands at z = 1, and the point lies at 1.5.
    EXPECT_EQ(points[0].Point, Vector(2.0f, 0.0f, 1.5f, 1.0f));
    UIScreen* pausing = new UIScreen();
    pausing->PausesGameplay = true;
    gGame.AppendUIScreen(pausing);
    EXPECT_EQ(pad.BuildProximityList(points), 0);
    gGame.ScreenStack.RemoveScreen(pausing);
    // Taking the screen off the stack does not end the test's own reference, so it is released
    // separately.
    pausing->Release();
}

TEST_F(OstrakGameInputControllerTest, ADragPansTheCameraFasterWhenZoomedIn)
{
    // One zoom on each side of the change in speed: the factor is 1 at 0.3 and 1.7 at 1.0. Values
    // in between are not tested.
    for (float zoom : {0.3f, 1.0f})
    {
        View.Moves.clear();
        View.Zoom = zoom;
        gGame.Input->OnTapBegan(1, 0.5f, 0.5f);
        Pass();
        EXPECT_EQ(Touch->GetViewExtents(), Vector(0, 16, 1, 9));
        // The finger goes right by 0.1 and up by 0.1. Begin, move and end each get a pass of their
        // own, since a tap that begins and ends in one pass is a click.
        gGame.Input->OnTapMoved(1, 0.6f, 0.4f);
        Pass();
        gGame.Input->OnTapEnded(1, 0.6f, 0.4f);
        Pass();
        const float m = zoom > 0.5f ? 1.7f : 1.0f;
        // The moved-or-not pass after the begin pans by nothing.
        ASSERT_EQ(View.Moves.size(), 2u);
        // The camera goes against the finger, so the ground seems to stick to it. At zoom 0.3 the
        // move is (-1.6, -0.9) in x and z; at 1.0 it is (-2.72, -1.53).
        EXPECT_NEAR(View.Moves[1].x, -16.0f * 0.1f * m, 1e-4f);
        EXPECT_NEAR(View.Moves[1].z, -9.0f * 0.1f * m, 1e-4f);
    }
    // The ended drag was no tap.
    EXPECT_TRUE(gOrders.empty());
    EXPECT_EQ(Selection().GetSelected(), nullptr);
}

TEST_F(OstrakGameInputControllerTest, APinchZoomsAndStopsThePanUntilAllFingersAreUp)
{
    gGame.Input->OnTapBegan(1, 0.4f, 0.5f);
    gGame.Input->OnTapBegan(2, 0.6f, 0.5f);
    Pass();
    EXPECT_TRUE(Touch->IsPinching());
    // The pass in which the fingers came down may have logged something already, so both logs are
    // emptied before the measured move.
    View.Zooms.clear();
    View.Moves.clear();
    gGame.Input->OnTapMoved(1, 0.3f, 0.5f);
    gGame.Input->OnTapMoved(2, 0.7f, 0.5f);
    Pass();
    ASSERT_EQ(View.Zooms.size(), 1u);
    // The zoom follows the difference of the squared finger distances: 0.16 - 0.04 = 0.12, times
    // 100 gives 12, times CameraZoomMult. Fingers moving apart give a positive value.
    EXPECT_NEAR(View.Zooms[0], gOstrakMainParams.CameraZoomMult * 100.0f * (0.4f * 0.4f - 0.2f * 0.2f), 1e-4f);
    EXPECT_TRUE(View.Moves.empty());
    // One finger up: still no pan.
    gGame.Input->OnTapEnded(2, 0.7f, 0.5f);
    Pass();
    // The remaining finger moves far enough to pan in a plain drag. Were it allowed, the view
    // would jump whenever the fingers of a pinch are not lifted together.
    gGame.Input->OnTapMoved(1, 0.1f, 0.5f);
    Pass();
    EXPECT_TRUE(View.Moves.empty());
    EXPECT_TRUE(Touch->IsPinching());
    gGame.Input->OnTapEnded(1, 0.1f, 0.5f);
    Pass();
    EXPECT_FALSE(Touch->IsPinching());
    // The lifting of the last finger must not be taken for a tap on the ground.
    EXPECT_TRUE(gOrders.empty());
}

TEST_F(OstrakGameInputControllerTest, GroundTapsOrderTheSelectedDwellerAndDwellerTapsSelect)
{
    // A tap on a dweller selects it, with the sound, and orders nothing.
    Tap(ScreenX(2.0f), ScreenY(1.0f));
    EXPECT_EQ(Selection().GetSelected(), Dwellers[0]);
    EXPECT_EQ(SelectSounds(), 1);
    EXPECT_TRUE(gOrders.empty());

    // One second puts the next tap beyond the 0.5 s window, so the order that follows has no
    // reason to be a run.
    Advance(1.0f);
    Tap(ScreenX(5.0f), ScreenY(2.0f));
    ASSERT_EQ(gOrders.size(), 1u);
    EXPECT_EQ(gOrders[0].Dweller, "A");
    EXPECT_NEAR(gOrders[0].Position.x, 5.0f, 1e-4f);
    EXPECT_EQ(gOrders[0].Position.y, 1.0f);
    EXPECT_NEAR(gOrders[0].Position.z, 0.5f, 1e-4f);
    EXPECT_FALSE(gOrders[0].Run);
    // 0.3 s after the last order is inside the window, so this one runs although it goes to
    // another point.
    Advance(0.3f);
    Tap(ScreenX(6.0f), ScreenY(2.0f));
    ASSERT_EQ(gOrders.size(), 2u);
    EXPECT_TRUE(gOrders[1].Run);
    Advance(1.0f);
    // A full second has passed, so the run cannot come from the repeat rule: it comes from the
    // right button.
    Tap(ScreenX(6.0f), ScreenY(2.0f), LEMB_RIGHT);
    ASSERT_EQ(gOrders.size(), 3u);
    EXPECT_TRUE(gOrders[2].Run);

    // Another living dweller: selected, no order.
    Advance(1.0f);
    // Dweller B is selected in place of A, and the order count stays at 3, so the tap did not send
    // A there as well.
    Tap(ScreenX(8.0f), ScreenY(1.0f));
    EXPECT_EQ(Selection().GetSelected(), Dwellers[1]);
    EXPECT_EQ(gOrders.size(), 3u);
    // A second tap on it within 0.5 s orders it to the point.
    Advance(0.2f);
    // Just 0.2 s after the tap that selected B, so this one counts as an order and not as another
    // selection.
    Tap(ScreenX(8.0f), ScreenY(1.0f));
    ASSERT_EQ(gOrders.size(), 4u);
    EXPECT_EQ(gOrders[3].Dweller, "B");
}

TEST_F(OstrakGameInputControllerTest, NoOrderForTheUIAPlacementModeNoCellOrNoSelection)
{
    Tap(ScreenX(5.0f), ScreenY(2.0f));  // nobody selected
    EXPECT_TRUE(gOrders.empty());
    Selection().SetSelected(Dwellers[0]);

    // Raised by hand in place of a real touch on a HUD element. It has to be lowered again, or the
    // taps further down would be ignored for the wrong reason.
    Game->GetHudScreen()->TouchHandledByUI = true;
    Advance(1.0f);
    Tap(ScreenX(5.0f), ScreenY(2.0f));
    EXPECT_TRUE(gOrders.empty());
    Game->GetHudScreen()->TouchHandledByUI = false;

    // A placement mode that takes the touches: no drag, no order.
    delete gOstrakInputModes.Modes[1];
    // Takes the slot of placement mode 1 and claims the touches, which the tap sees on its
    // beginning and on its end.
    gOstrakInputModes.Modes[1] = new RecordingMode(Touch, "craft", true);
    Touch->SwitchInputMode(1);
    gGame.Input->OnTapBegan(1, 0.5f, 0.5f);
    Pass();
    // A dragging id of 0 means that no tap is dragging, so the tests use touch ids from 1 up.
    EXPECT_EQ(Touch->GetDraggingTapId(), 0u);
    gGame.Input->OnTapEnded(1, 0.5f, 0.5f);
    Pass();
    EXPECT_TRUE(gOrders.empty());
    // Back to the normal mode, since the recording one would go on claiming the taps below.
    Touch->ResetInputMode();

    // Outside the shelter's cells.
    View.Pickable.clear();
    // x comes out as 500 in the plane, far outside the room of 16. With Pickable empty, no dweller
    // can be hit either.
    Tap(500.0f / 16.0f, ScreenY(2.0f));
    EXPECT_TRUE(gOrders.empty());
    // The counter-check: the same dweller and the same mode, but a point inside the room, do give
    // an order.
    Tap(ScreenX(5.0f), ScreenY(2.0f));
    EXPECT_EQ(gOrders.size(), 1u);
}

TEST_F(OstrakGameInputControllerTest, ThePointerScrollsAtTheEdges)
{
    auto* pointer = new OstrakPointerInputController();
    pointer->SetView(&View);
    // Goes on top of Touch and uses the same RecordingView, so its scroll calls end up in
    // View.Scrolls.
    Game->AddInputController(pointer);
    pointer->Activate();
    struct Case
    {
        float X, Y;
        // The letters come in the order of the calls, with up or down before left or right. Screen
        // y grows downwards, so the corner (0, 0) gives "UL".
        const char* Scrolls;
    } cases[] = {{0.5f, 0.5f, ""}, {0.0f, 0.0f, "UL"}, {1.0f, 1.0f, "DR"}, {0.5f, 0.999f, "D"}, {0.001f, 0.5f, "L"}};
    for (const Case& c : cases)
    {
        View.Scrolls.clear();
        // The cursor is placed directly, without a mouse event. 0.001 and 0.999 show that a narrow
        // band inside the edge scrolls too.
        gGame.Input->SetCursorPosition(Vector(c.X, c.Y, 0, 0));
        pointer->ProcessInput();
        EXPECT_EQ(View.Scrolls, c.Scrolls) << c.X << "," << c.Y;
    }
}

// ---------------------------------------------------------------------------
// The gamepad controller

namespace
{
// What the pad probes noted, as short texts, in the order in which the events came. TakeHeard
// hands it over and empties it.
std::vector<std::string> gPadHeard;
std::vector<std::pair<Entity*, std::string>> gTargetNames;
// Tells an entity missing from the table ("?") from no entity at all ("none"), so a wrong target
// and a cleared one look different in a failure.
std::string TargetName(Entity* entity)
{
    for (const auto& entry : gTargetNames)
        if (entry.first == entity)
            return entry.second;
    return entity ? "?" : "none";
}

// Notes the pad's movement requests and answers the combat queries.
class PadProbe : public OstrakComponent
{
public:
    PadProbe()
    {
        // Just the listed events are heard. A branch added to HandleEvent does nothing until its
        // event is added here too.
        for (uint32_t id : {OSTRAK_EVENT_MOVEWITHGAMEPAD, OSTRAK_EVENT_ISINCOMBATMODE, OSTRAK_EVENT_SETCOMBATMODE,
                            OSTRAK_EVENT_GETDWELLERWEAPONS, OSTRAK_EVENT_DWELLERTAKEWEAPON,
                            OSTRAK_EVENT_ISDURINGMOVEMENT, OSTRAK_EVENT_BEGINTARGETING, OSTRAK_EVENT_INJECTATTACK})
            EventList.Add(id);
    }
    const char* GetClassName() const override { return "PadProbe"; }
    void HandleEvent(OstrakComponentHost*, uint32_t id, void* data, void* result) override
    {
        // This query is answered through result, while the other events use data both for input
        // and for answers. The null check lets it be sent without asking for an answer.
        if (id == OSTRAK_EVENT_ISDURINGMOVEMENT)
        {
            if (result)
                static_cast<IsDuringMovementAnswer*>(result)->Moving = Moving;
        }
        else if (id == OSTRAK_EVENT_MOVEWITHGAMEPAD)
        {
            const OstrakGamepadMove* move = static_cast<const OstrakGamepadMove*>(data);
            // The stick is logged in whole tenths, cut towards zero: 0.5 becomes 5 and -0.3
            // becomes -3. That keeps the texts free of rounding noise.
            gPadHeard.push_back("move " + std::to_string(move->MovementMode) + " " +
                                std::to_string(int(move->Sticks[0] * 10.0f)));
        }
        else if (id == OSTRAK_EVENT_ISINCOMBATMODE)
            *static_cast<bool*>(data) = Combat;
        else if (id == OSTRAK_EVENT_BEGINTARGETING)
            gPadHeard.push_back("aim " + TargetName(static_cast<OstrakTargetingRequest*>(data)->Target));
        else if (id == OSTRAK_EVENT_INJECTATTACK)
            gPadHeard.push_back("attack " + TargetName(*static_cast<Entity**>(data)));
        else if (id == OSTRAK_EVENT_SETCOMBATMODE)
        {
            // The request is kept, so the next combat query answers with it. This lets a test go
            // through entering and leaving combat over several passes.
            Combat = static_cast<OstrakCombatModeRequest*>(data)->Mode;
            gPadHeard.push_back(Combat ? "combat" : "no combat");
        }
        else if (id == OSTRAK_EVENT_GETDWELLERWEAPONS)
        {
            OstrakDwellerWeapons* weapons = static_cast<OstrakDwellerWeapons*>(data);
            // The order matters: Knife is index 0 and Pistol index 1, the indices that the
            // take-weapon branch stores in Selected.
            for (const char* name : {"Knife", "Pistol"})
            {
                OstrakDwellerWeaponEntry entry;
                entry.Name = NameString(name);
                weapons->Weapons.Add(entry);
            }
            weapons->Selected = Selected;
        }
        else if (id == OSTRAK_EVENT_DWELLERTAKEWEAPON)
        {
            const NameString& name = *static_cast<NameString*>(data);
            Selected = name == NameString("Knife") ? 0 : 1;
            gPadHeard.push_back(std::string("take ") + name.GetTextSafe());
        }
    }
    bool Combat = false;
    bool Moving = false;
    // Minus one means that no weapon is chosen yet.
    int32_t Selected = -1;
};

// The buttons' screen x, by button.
std::vector<std::pair<UIElement*, float>> gButtonX;
// Stands in for the projection of a button to the screen, so that tests place buttons by a number.
// The height is always 0.5, and an element missing from the table counts as not projected.
bool TableScreenPoint(UIElement* button, Vector& out)
{
    for (const auto& entry : gButtonX)
        if (entry.first == button)
        {
            out = Vector(entry.second, 0.5f, 0, 1);
            return true;
        }
    return false;
}


// Adds a gamepad controller on top of the touch one and a PadProbe on each dweller, with the
// device state fed in by hand.
class OstrakGamepadInputControllerTest : public OstrakGameInputControllerTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OstrakGameInputControllerTest::SetUp());
        SavedController = gProjectConfig.EnableController;
        // Changed for the whole program, so the old value is put back in TearDown.
        gProjectConfig.EnableController = true;
        SavedGameTimer = gGame.GameTimer;
        SavedTraditionalPause = gOstrakMainParams.TraditionalPause;
        gPadHeard.clear();
        for (OstrakItemEntity* d : Dwellers)
        {
            // The dweller's host gets the component, while Probes keeps a pointer so that a test
            // can change the answers, such as Combat or Moving.
            Probes.push_back(new PadProbe());
            d->GetHost().AddComponent(Probes.back());
        }
        Pad = new OstrakGamepadInputController();
        Game->AddInputController(Pad);
        Pad->Activate();
        // Starts with all buttons up, so the first PadPass counts as a fresh press.
        Release();
    }
    void TearDown() override
    {
        // The pad's own state is put back first. The base TearDown then destroys the game state
        // together with its controllers.
        Release();
        OstrakGamepadInputController::ButtonScreenPoint = &OstrakGamepadInputController::DefaultButtonScreenPoint;
        gButtonX.clear();
        gTargetNames.clear();
        GamepadInputBlocked = false;
        gOstrakMainParams.TraditionalPause = SavedTraditionalPause;
        gGame.GameTimer = SavedGameTimer;
        gProjectConfig.EnableController = SavedController;
        OstrakGameInputControllerTest::TearDown();
    }
    static void Release()
    {
        GameInput& input = *gGame.Input;
        // Blank states go to all controller slots. Updating twice makes the released state the
        // previous one as well, so a button in the next pass counts as newly pressed.
        for (int controller = 0; controller < GamepadDevice::MAX_CONTROLLERS; ++controller)
            input.GetGamepadDevice().SetPlatformState(controller, GamepadState());
        input.GetGamepadDevice().Update();
        input.GetGamepadDevice().Update();
        input.EndInputFrame();
        input.BeginInputFrame();
    }
    // One pass with the buttons down (newly, after a release) and the left stick.
    void PadPass(uint32_t buttons, float stickX = 0.0f)
    {
        GamepadState pad;
        pad.Connected = true;
        pad.Buttons = buttons;
        pad.StickX = stickX;
        gGame.Input->GetGamepadDevice().SetPlatformState(0, pad);
        gGame.Input->GetGamepadDevice().Update();
        Pad->ProcessInput();
        Release();
    }
    // The swap leaves the shared log empty, so each call gives what was heard since the last one.
    // Tests also call it just to drop notes.
    std::vector<std::string> TakeHeard()
    {
        std::vector<std::string> heard;
        heard.swap(gPadHeard);
        return heard;
    }

    OstrakGamepadInputController* Pad = nullptr;
    std::vector<PadProbe*> Probes;
    bool SavedController = false;
    bool SavedTraditionalPause = false;
    ::GameTimer SavedGameTimer;
};
typedef std::vector<std::string> Heard;
}  // namespace

TEST_F(OstrakGamepadInputControllerTest, TheStickMovesTheDwellerInTheModeOfTheHeldBindings)
{
    PadPass(0, 0.5f);  // nobody selected: nothing sent
    EXPECT_TRUE(TakeHeard().empty());
    Selection().SetSelected(Dwellers[0]);
    // Drops whatever the selection itself sent, so the comparison covers the two passes alone.
    TakeHeard();
    PadPass(0, 0.5f);
    // GamepadAction turns a binding into its button bits. Holding this one changes the logged mode
    // from 0 to 2, and the stick still gives the direction.
    PadPass(GamepadAction[PADBINDING_MOVEMENT_MODE_2], -0.3f);
    EXPECT_EQ(TakeHeard(), (Heard{"move 0 5", "move 2 -3"}));
    EXPECT_EQ(OstrakGameInputController::GetLastUsedInputMode(), INPUTMODE_GAMEPAD);

    // The gamepad lock lets input through only with binding 0.
    GamepadInputBlocked = true;
    PadPass(0, 0.5f);
    EXPECT_TRUE(TakeHeard().empty());
    PadPass(GamepadAction[PADBINDING_UNLOCK], 0.5f);
    EXPECT_EQ(TakeHeard(), (Heard{"move 0 5"}));
}

TEST_F(OstrakGamepadInputControllerTest, ShouldersCycleDwellersInTheShelterUnlessATraditionalPauseHolds)
{
    Selection().SetSelected(Dwellers[0]);
    // With two dwellers, next goes from A to B and previous goes back to A.
    PadPass(GamepadAction[PADBINDING_NEXT_DWELLER]);
    EXPECT_EQ(Selection().GetSelected(), Dwellers[1]);
    PadPass(GamepadAction[PADBINDING_PREVIOUS_DWELLER]);
    EXPECT_EQ(Selection().GetSelected(), Dwellers[0]);

    gOstrakMainParams.TraditionalPause = true;
    gGame.GameplayTimer.Pause(true);
    TakeHeard();
    PadPass(GamepadAction[PADBINDING_NEXT_DWELLER], 0.5f);
    EXPECT_EQ(Selection().GetSelected(), Dwellers[0]);
    EXPECT_EQ(TakeHeard(), (Heard{"move 0 5"}));  // movement still runs
    // Resumed before the location part, so that the kept dweller there is due to the location and
    // not to the pause.
    gGame.GameplayTimer.Pause(false);

    gAtHome = false;  // on a location the shoulders keep the dweller
    PadPass(GamepadAction[PADBINDING_NEXT_DWELLER]);
    EXPECT_EQ(Selection().GetSelected(), Dwellers[0]);
}

TEST_F(OstrakGamepadInputControllerTest, WeaponsCycleAndEnterAndLeaveCombatOnALocation)
{
    Selection().SetSelected(Dwellers[0]);
    // No direct check follows, but the probe remembers: had this press entered combat, the
    // "combat" at the start of the expected list would be missing.
    PadPass(GamepadAction[PADBINDING_NEXT_WEAPON]);  // in the shelter: nothing
    gAtHome = false;
    TakeHeard();
    // Each press builds on the state that the earlier ones left in the probe. The expected list is
    // shorter than the row of presses, as some of them change nothing.
    for (int entry : {PADBINDING_PREVIOUS_WEAPON, PADBINDING_NEXT_WEAPON, PADBINDING_NEXT_WEAPON,
                      PADBINDING_NEXT_WEAPON, PADBINDING_NEXT_WEAPON, PADBINDING_PREVIOUS_WEAPON,
                      PADBINDING_PREVIOUS_WEAPON, PADBINDING_PREVIOUS_WEAPON})
        PadPass(GamepadAction[entry]);
    std::vector<std::string> heard;
    // Movement and aiming are sent along with the passes, so they are filtered out to leave the
    // combat and weapon changes.
    for (const std::string& h : TakeHeard())
        if (h.compare(0, 4, "move") != 0 && h.compare(0, 3, "aim") != 0)
            heard.push_back(h);
    EXPECT_EQ(heard, (Heard{"combat", "take Knife", "take Pistol", "take Knife", "no combat"}));
}

TEST_F(OstrakGamepadInputControllerTest, VibrationsExpireOnTheGameClock)
{
    // The last number is the duration. After 0.3 s the one of 0.2 s is gone, and after 0.6 s the
    // one of 0.5 s as well.
    Pad->AddVibration(1.0f, 1.0f, 0.5f);
    Pad->AddVibration(0.5f, 0.5f, 0.2f);
    // GameTimer is moved, not the GameplayTimer of the other tests, so vibrations also run out
    // while gameplay is paused.
    gGame.GameTimer.Tick(0.3f);
    Pad->Update();
    EXPECT_EQ(Pad->GetVibrationCount(), 1);
    gGame.GameTimer.Tick(0.3f);
    Pad->Update();
    EXPECT_EQ(Pad->GetVibrationCount(), 0);
    // The delegate's request reaches the top controller only.
    gOstrakGameDelegate.VibrateGamepad(1.0f, 1.0f, 0.5f);
    EXPECT_EQ(Pad->GetVibrationCount(), 1);
}

namespace
{
OstrakHudScreen* gMenuHud = nullptr;
OstrakHudScreen* MenuHud() { return gMenuHud; }

// Two shelves right of dweller A, each with two action buttons from the
// item-action recipes, through a HUD of the test's own.
struct Shelves
{
    PanelTest::MountedTemplates Templates;
    // The hook as it was before Build. It is put back by the destructor, which looks at gMenuHud
    // to tell whether Build got that far.
    OstrakHudScreen* (*SavedHud)() = nullptr;
    std::vector<UIElement*> Buttons;

    // The ASSERT macros just leave this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well.
    void Build(OstrakItemEntityTemplate& itemTemplate)
    {
        ASSERT_TRUE(Templates.Mount(PanelTest::CompiledItemActionRecipes()));
        testing::internal::CaptureStderr();
        gMenuHud = new OstrakHudScreen("UI/Test/ItemActionUI");
        testing::internal::GetCapturedStderr();
        SavedHud = OstrakItemEntity::ContextMenuHud;
        OstrakItemEntity::ContextMenuHud = &MenuHud;
        gLua.RegisterClass("QVOstrakItemAction", "");
        gLua.RegisterClass("MenuAction", "QVOstrakItemAction");
        // The action class gets empty callbacks in Lua, and MenuAction says that it is enabled for
        // any user, so its buttons can be highlighted and pressed.
        ASSERT_EQ(gLua.Execute("for _, name in ipairs({'OnInit', 'OnUpdate', 'OnInterrupt'}) do\n"
                               "  QVOstrakItemAction[name] = function(self) end\n"
                               "end\n"
                               "function MenuAction:IsEnabled(user) return true end\n"),
                  1);
        OstrakGamepadInputController::ButtonScreenPoint = &TableScreenPoint;
        itemTemplate.SetName("Items/Shelf");
        // Dweller A stands at (2, 0, 1), so the shelves are 0.5 and 1 away from it.
        for (float x : {2.5f, 3.0f})
        {
            Matrix placement = Matrix::ONE;
            placement.v[3] = Vector(x, 0.0f, 1.0f, 1.0f);
            auto* item =
                static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&itemTemplate, nullptr, placement, 0));
            // The item bit is added to the group bits already there, which are kept.
            item->SetGroup(item->GetGroup() | OSTRAK_GROUP_ITEM);
            for (int i = 0; i < 2; ++i)
                item->AddAction("MenuAction")->SetVisibleInContextMenu(true);
            // The menu has to be built before the buttons are read, since they belong to it.
            // Buttons then holds both of the first shelf, followed by both of the second.
            item->RefreshContextMenu(true, false);
            ASSERT_NE(item->GetContextMenu(), nullptr);
            for (int i = 0; i < 2; ++i)
                Buttons.push_back(item->GetAction(i)->GetButton());
        }
    }
    ~Shelves()
    {
        // Nothing to undo when Build stopped before making the HUD; SavedHud would still be null
        // then and must not be installed.
        if (!gMenuHud)
            return;
        OstrakItemEntity::ContextMenuHud = SavedHud;
        gMenuHud->Release();
        gMenuHud = nullptr;
        // Elements may wait for deletion after their release, so they are removed here and not in
        // some later test.
        UIElement::ReleasePendingDeletion();
    }
};

// Counts the action events of a button. It derives from SafePointerRoot because listeners are
// handed over and called back through that type.
struct ActionCounter : SafePointerRoot
{
    int Actions = 0;
    static void Handler(SafePointerRoot* agent, const UIEvent&) { ++static_cast<ActionCounter*>(agent)->Actions; }
};
}  // namespace

TEST_F(OstrakGamepadInputControllerTest, TheHighlightFollowsTheButtonNearestTheHeadWhileMovingAndTheDpadCycles)
{
    Selection().SetSelected(Dwellers[0]);  // at (2, 0, 1)
    Shelves shelves;
    ASSERT_NO_FATAL_FAILURE(shelves.Build(ItemTemplate));
    const std::vector<UIElement*>& buttons = shelves.Buttons;
    // The buttons' screen x lie right of the head (the dweller has no eye
    // bone here): the one 0.1 off is nearest.
    Vector head;
    gGame.WorldPositionToScreenPoint(Dwellers[0]->GetGlobalPosition(), head);
    // The distances from the head are 0.4, 0.3, 0.1 and 0.2, so the third button is nearest
    // although it is not the first in the list.
    gButtonX = {{buttons[0], head.x + 0.4f}, {buttons[1], head.x + 0.3f}, {buttons[2], head.x + 0.1f},
                {buttons[3], head.x + 0.2f}};
    Pad->OnDwellerSelected();
    ASSERT_EQ(Pad->GetItemButtonCount(), 4);
    EXPECT_EQ(Pad->GetHighlightedButton(), buttons[2]);

    // The first pass after the selection chooses afresh; standing still
    // after that, the choice stays though the buttons move.
    PadPass(0);
    EXPECT_EQ(Pad->GetHighlightedButton(), buttons[2]);
    // The first button now sits right at the head. It would win if the nearest were looked for
    // while standing.
    gButtonX[0].second = head.x;
    PadPass(0);
    EXPECT_EQ(Pad->GetHighlightedButton(), buttons[2]);
    // Walking, it follows the nearest.
    Probes[0]->Moving = true;
    PadPass(0);
    EXPECT_EQ(Pad->GetHighlightedButton(), buttons[0]);
    // Standing again, so that the search for the nearest does not undo the choices made with the
    // D-pad.
    Probes[0]->Moving = false;

    // The D-pad cycles through the list, wrapping both ways.
    PadPass(GamepadAction[PADBINDING_PREVIOUS_BUTTON]);
    EXPECT_EQ(Pad->GetHighlightedButton(), buttons[3]);
    PadPass(GamepadAction[PADBINDING_NEXT_BUTTON]);
    EXPECT_EQ(Pad->GetHighlightedButton(), buttons[0]);
    PadPass(GamepadAction[PADBINDING_NEXT_BUTTON]);
    EXPECT_EQ(Pad->GetHighlightedButton(), buttons[1]);

    // Disabled highlighting drops the highlight.
    Pad->SetHighlightEnabled(false);
    EXPECT_EQ(Pad->GetHighlightedButton(), nullptr);
    Pad->SetHighlightEnabled(true);
    EXPECT_NE(Pad->GetHighlightedButton(), nullptr);
}

TEST_F(OstrakGamepadInputControllerTest, CombatTargetsCycleByBearingSkippingOffScreenMarkersAndTheTriggerAttacks)
{
    OstrakGameEntity* dweller = Dwellers[0];  // at (2, 0, 1)
    Selection().SetSelected(dweller);
    OstrakGamepadInputController::ButtonScreenPoint = &TableScreenPoint;
    ItemTemplate.SetName("Chars/Enemy");
    // The keys: the sine of the bearing, in the plane for the ranged list and
    // in space for the close-combat list (S would lead T1 by the plane's
    // formula). L and R, level left and right, tie at 0: R, read later,
    // comes first. Off sits off screen.
    struct Target
    {
        const char* Name;
        // The name of the blackboard list that the record goes to. Both lists are filled, and
        // cycling goes through them as one.
        const char* List;
        Vector At;
        // Read back through TableScreenPoint. 1.5 lies outside the unit range, which keeps Off out
        // of the cycle.
        float ScreenX;
    } targets[] = {
        {"T1", "HitTargets", Vector(3, 0, 3, 1), 0.6f},   {"L", "HitTargets", Vector(0, 0, 1, 1), 0.2f},
        {"D", "HitTargets", Vector(2, 0, -2, 1), 0.4f},   {"R", "ShootTargets", Vector(4, 0, 1, 1), 0.7f},
        {"Off", "ShootTargets", Vector(2, 0, 3, 1), 1.5f}, {"S", "ShootTargets", Vector(2, 3, 5, 1), 0.5f},
    };
    std::vector<UIElement*> markers;
    for (const Target& t : targets)
    {
        Matrix placement = Matrix::ONE;
        placement.v[3] = t.At;
        Entity* enemy = gEntityManager.CreateEntity(&ItemTemplate, nullptr, placement, 0);
        gTargetNames.push_back({enemy, t.Name});
        UIElement* marker = new UIElement();
        marker->Show();
        markers.push_back(marker);
        // The marker is put in the same table as the buttons, so the replaced projection finds it.
        gButtonX.push_back({marker, t.ScreenX});
        DwellerTargetingRecord record;
        record.Target = SafePointer<Entity>(enemy);
        record.Crosshair = SafePointer<UIElement>(marker);
        dweller->GetBlackboard().GetShootTargets(NameString(t.List))->Add(record);
    }
    struct Release
    {
        std::vector<UIElement*>& Markers;
        // Runs on every way out of the test. Being declared after the vector it refers to, it is
        // destroyed before it, so the reference is still good.
        ~Release()
        {
            for (UIElement* marker : Markers)
                marker->Release();
            UIElement::ReleasePendingDeletion();
        }
    } release{markers};
    markers[2]->Hide();  // D's marker waits to be shown

    // In the shelter, or out of combat, nothing is aimed at.
    PadPass(GamepadAction[PADBINDING_NEXT_TARGET]);
    gAtHome = false;
    PadPass(GamepadAction[PADBINDING_NEXT_TARGET]);
    EXPECT_EQ(Pad->GetTargetElement(), nullptr);
    std::vector<std::string> heard;
    // Takes the notes heard so far without the movement ones. Calling it and ignoring the result
    // simply empties the log.
    auto aims = [&heard, this]() {
        heard.clear();
        for (const std::string& h : TakeHeard())
            if (h.compare(0, 4, "move") != 0)
                heard.push_back(h);
        return heard;
    };
    // Two passes but a single aiming request, with no target.
    EXPECT_EQ(aims(), (Heard{"aim none"}));

    // Entering combat takes the first target; its highlight waits for the
    // marker to show.
    Probes[0]->Combat = true;
    PadPass(0);
    // D lies straight below the dweller: its offset (0, 0, -3) gives the sine -1, the lowest of
    // all, so it comes first.
    EXPECT_EQ(TargetName(Pad->GetTargetEntity()), "D");
    EXPECT_EQ(Pad->GetTargetElement(), markers[2]);
    EXPECT_TRUE(Pad->IsTargetPresetPending());
    markers[2]->Show();
    PadPass(0);
    EXPECT_FALSE(Pad->IsTargetPresetPending());
    // The dweller aims at D in both passes, so a hidden marker holds up the highlight but not the
    // aiming.
    EXPECT_EQ(aims(), (Heard{"aim D", "aim D"}));

    // The trigger cycles forward, wrapping; the other way wraps too.
    std::vector<std::string> order;
    for (int i = 0; i < 5; ++i)
    {
        PadPass(GamepadAction[PADBINDING_NEXT_TARGET]);
        order.push_back(TargetName(Pad->GetTargetEntity()));
    }
    // S has the offset (0, 3, 4): its sine is 4 / 5 = 0.8 in space but would be 1 in the plane. T1
    // with (1, 0, 2) has about 0.894 both ways. S coming before T1 shows that its y offset counts.
    EXPECT_EQ(order, (std::vector<std::string>{"R", "L", "S", "T1", "D"}));
    Pad->CycleTarget(-1);
    EXPECT_EQ(TargetName(Pad->GetTargetEntity()), "T1");

    // The attack trigger injects an attack on the target.
    aims();
    PadPass(GamepadAction[PADBINDING_ATTACK]);
    EXPECT_EQ(aims(), (Heard{"aim T1", "attack T1"}));

    // With every marker off screen the target is cleared.
    for (auto& entry : gButtonX)
        entry.second = -0.5f;
    Pad->CycleTarget(1);
    EXPECT_EQ(Pad->GetTargetElement(), nullptr);
    EXPECT_EQ(Pad->GetTargetEntity(), nullptr);
}

// The pad as the platform gives it: an SDL virtual controller read by the
// engine's input at the start of each input frame.
TEST_F(OstrakGamepadInputControllerTest, AVirtualSdlPadMovesTheDwellerPressesTheHighlightedButtonAndZoomsWithItsTriggers)
{
    Selection().SetSelected(Dwellers[0]);
    Shelves shelves;
    ASSERT_NO_FATAL_FAILURE(shelves.Build(ItemTemplate));
    Vector head;
    gGame.WorldPositionToScreenPoint(Dwellers[0]->GetGlobalPosition(), head);
    // The offsets grow from 0.1 to 0.4, so the first button is the nearest and gets the highlight.
    for (size_t i = 0; i < shelves.Buttons.size(); ++i)
        gButtonX.push_back({shelves.Buttons[i], head.x + 0.1f * float(i + 1)});
    Pad->OnDwellerSelected();
    ASSERT_EQ(Pad->GetHighlightedButton(), shelves.Buttons[0]);
    ActionCounter counter;
    shelves.Buttons[0]->AddEventListener(&counter, &ActionCounter::Handler, UIEVENT_ACTION, 0, UIEVENTFLAG_ONALL);

    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    GamepadDevice& device = gGame.Input->GetGamepadDevice();
    // Switches the device from hand-fed states to the real SDL ones. It comes before Init, so that
    // Init already runs with it on.
    GamepadDevice::SetPlatformEnabled(true);
    device.Init();
    struct VirtualPad
    {
        GamepadDevice& Device;
        int Index = -1;
        SDL_Joystick* Joystick = nullptr;
        // The joystick is closed before it is detached, and the SDL subsystem is shut down last,
        // once the device no longer reads from it.
        ~VirtualPad()
        {
            if (Joystick)
                SDL_JoystickClose(Joystick);
            if (Index >= 0)
                SDL_JoystickDetachVirtual(Index);
            GamepadDevice::SetPlatformEnabled(false);
            Device.Init();
            SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        }
    } pad{device};
    SDL_VirtualJoystickDesc desc;
    // Clears the optional callbacks and the remaining fields. The version is set afterwards,
    // because SDL checks it when the pad is attached.
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    // Buttons are numbered from 0, so the last one wanted plus one is the count: 14 + 1 = 15. The
    // masks then have one bit set per axis and per button.
    desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1u;
    desc.button_mask = (1u << desc.nbuttons) - 1u;
    desc.name = "Virtual test pad";
    // Gives a device index, or a negative value on failure. The opened joystick is needed as well,
    // since the virtual axes and buttons are set through it.
    pad.Index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(pad.Index, 0) << SDL_GetError();
    pad.Joystick = SDL_JoystickOpen(pad.Index);
    ASSERT_TRUE(pad.Joystick) << SDL_GetError();
    // One real input frame. Unlike PadPass it releases nothing, so a virtual button stays down
    // until the test lifts it.
    auto frame = [this]() {
        gGame.Input->BeginInputFrame();
        Pad->ProcessInput();
        gGame.Input->EndInputFrame();
    };
    frame();
    ASSERT_TRUE(gGame.Input->IsXControllerPresent());
    TakeHeard();

    // Half right on the left stick: the dweller is asked to move that way.
    SDL_JoystickSetVirtualAxis(pad.Joystick, SDL_CONTROLLER_AXIS_LEFTX, 16384);
    frame();
    EXPECT_EQ(TakeHeard(), (Heard{"move 0 5"}));
    EXPECT_EQ(OstrakGameInputController::GetLastUsedInputMode(), INPUTMODE_GAMEPAD);

    // A presses the highlighted button once, however long it is held.
    SDL_JoystickSetVirtualAxis(pad.Joystick, SDL_CONTROLLER_AXIS_LEFTX, 0);
    SDL_JoystickSetVirtualButton(pad.Joystick, SDL_CONTROLLER_BUTTON_A, 1);
    frame();
    frame();
    EXPECT_EQ(counter.Actions, 1);
    SDL_JoystickSetVirtualButton(pad.Joystick, SDL_CONTROLLER_BUTTON_A, 0);
    // A frame with the button up is needed in between; without it the second press would look like
    // the first one still held.
    frame();
    SDL_JoystickSetVirtualButton(pad.Joystick, SDL_CONTROLLER_BUTTON_A, 1);
    frame();
    EXPECT_EQ(counter.Actions, 2);

    // The triggers come as the pad's trigger bits and zoom while held: the
    // right one in (binding 26), the left one out (binding 27).
    OstrakShelterCameraController& camera = gOstrakShelterCameraController;
    const float savedZoom = camera.GetZoom();
    const float savedMult = gOstrakMainParams.GamepadCameraZoomMult;
    gOstrakMainParams.GamepadCameraZoomMult = 1.0f;
    // The camera can just be zoomed by a difference, so this brings it to 0.5 whatever it was
    // before.
    camera.ZoomBy(0.5f - savedZoom);
    // The step of 0.1 s with a multiplier of 1 makes each frame zoom by 0.1: 0.5 becomes 0.6.
    gGame.GameplayTimer.Tick(0.1f);
    SDL_JoystickSetVirtualAxis(pad.Joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    frame();
    EXPECT_NEAR(camera.GetZoom(), 0.6f, 1e-4f);
    SDL_JoystickSetVirtualAxis(pad.Joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    SDL_JoystickSetVirtualAxis(pad.Joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    frame();
    // The clock is not moved again, so both frames use the same step of 0.1: from 0.6 down to 0.4.
    frame();
    EXPECT_NEAR(camera.GetZoom(), 0.4f, 1e-4f);
    // The camera is global, and this test works on the real one and not on RecordingView, so its
    // zoom has to be put back.
    camera.ZoomBy(savedZoom - camera.GetZoom());
    gOstrakMainParams.GamepadCameraZoomMult = savedMult;
}
