// Gamepad waits and locks on a character of a small scene: the locks follow
// only the selected dweller while the gamepad drives the game, and are
// written by the condition check itself; the ordered-move wait needs both
// the player's order and a forced move under way.
#include <gtest/gtest.h>

#include "Core/CoreInit.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Tasks/MovementRequest.h"
#include "Ostrak/UI/OstrakInputController.h"
#include "Tests/Ostrak/Tasks/OstrakTaskFakes.h"
#include "Tests/Ostrak/Tasks/OstrakTaskFixture.h"

namespace
{
class OstrakBTTaskGamepadTest : public TaskTest::TaskFixture
{
protected:
    void SetUp() override
    {
        TaskFixture::SetUp();
        SavedConfig = GetCoreConfig();
        SetCoreConfig(&Config);
        Movement = new TaskTest::Fake({OSTRAK_EVENT_ISDURINGMOVEMENT}, nullptr);
        Movement->RespondInResult = [this](uint32_t, void*, void* result) {
            auto* status = static_cast<IsDuringMovementAnswer*>(result);
            status->Moving = Moving ? 1 : 0;
            status->IsForcedMove = Forced ? 1 : 0;
        };
        Character->GetHost().AddComponent(Movement);
    }
    void TearDown() override
    {
        gOstrakGameDelegate.GetFocusData()->SetSelected(nullptr);
        SetCoreConfig(SavedConfig);
        GamepadInputBlocked = false;
        GamepadCameraUnlocked = false;
        TaskFixture::TearDown();
    }

    // The input mode lives in the engine's configuration.
    EngineConfig Config;
    CoreConfig* SavedConfig = nullptr;
    TaskTest::Fake* Movement = nullptr;
    bool Moving = false;
    bool Forced = false;
};

// Only the selected dweller in gamepad mode writes the switches; the check
// passes in every case, and it is the check that writes.
TEST_F(OstrakBTTaskGamepadTest, LocksFollowOnlyTheSelectedDwellerInGamepadMode)
{
    auto* block = Run(new BTTaskOstrakForceBlockGamepadInput(), false);
    BTTaskOstrakForceUnlockGamepadCamera unlock;
    block->BlockInput = true;
    unlock.UnlockCamera = true;
    OstrakGameEntity* other = MakeCharacter("Other", 3.0f);
    struct Case
    {
        OstrakGameEntity* selected;
        uint32_t mode;
        bool written;
    } cases[] = {
        {Character, INPUTMODE_GAMEPAD, true},
        {other, INPUTMODE_GAMEPAD, false},
        {nullptr, INPUTMODE_GAMEPAD, false},
        {Character, INPUTMODE_TOUCH, false},
    };
    for (const Case& c : cases)
    {
        GamepadInputBlocked = false;
        GamepadCameraUnlocked = false;
        gOstrakGameDelegate.GetFocusData()->SetSelected(c.selected);
        gConfigHelper.SetInputMode(c.mode);
        EXPECT_EQ(block->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
        EXPECT_EQ(unlock.OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
        EXPECT_EQ(GamepadInputBlocked, c.written) << c.mode;
        EXPECT_EQ(GamepadCameraUnlocked, c.written) << c.mode;
    }
    // Switching off works the same way, and a run ends at once.
    gOstrakGameDelegate.GetFocusData()->SetSelected(Character);
    gConfigHelper.SetInputMode(INPUTMODE_GAMEPAD);
    GamepadInputBlocked = true;
    block->BlockInput = false;
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_SUCCESS);
    EXPECT_FALSE(GamepadInputBlocked);
}

// The player's order (Issued) and a forced move under way are both needed;
// the wait ends when the forced move stops.
TEST_F(OstrakBTTaskGamepadTest, TheOrderedMoveWaitNeedsTheOrderAndAForcedMove)
{
    auto* wait = Run(new BTTaskOstrakEntityWaitWhileGamepadMovemement(), false);
    MovementRequest* order = Board().GetMovementRequest(NameString("ForcedDestination"));
    struct Case
    {
        bool issued, moving, forced, passes;
    } cases[] = {
        {true, true, true, true},
        {false, true, true, false},
        {true, true, false, false},
        {true, false, true, false},
    };
    for (const Case& c : cases)
    {
        order->Issued = c.issued ? 1 : 0;
        Moving = c.moving;
        Forced = c.forced;
        EXPECT_EQ(wait->OnCheckCondition(&Context, 0) == BEHAVIOUR_SUCCESS, c.passes)
            << c.issued << c.moving << c.forced;
    }
    order->Issued = 1;
    Moving = Forced = true;
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    Forced = false;  // the character still walks, but on its own account
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_SUCCESS);
}

// The plain wait ends at once for a character that stands still; the stick
// decorator compares the pushed time with Time, and passes Time 0 unasked.
TEST_F(OstrakBTTaskGamepadTest, PlainWaitAndStickTime)
{
    Run(new BTTaskOstrakEntityWaitWhileMovemement(), false);
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_SUCCESS);
    Moving = true;
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    Moving = false;
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_SUCCESS);

    BTTaskOstrakEntityCheckGamepadMoveAttemptDecorator stick;
    stick.Time = 0.0f;
    EXPECT_EQ(stick.OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    float pushed = 0.4f;
    Character->GetHost().AddComponent(new TaskTest::Fake(
        {OSTRAK_EVENT_GETGAMEPADMOVEATTEMPTTIME}, [&pushed](uint32_t, void* data) { *static_cast<float*>(data) = pushed; }));
    stick.Time = 0.5f;
    EXPECT_EQ(stick.OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    pushed = 0.5f;
    EXPECT_EQ(stick.OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
}
}  // namespace
