// The input modes that can take the touches over from the game's input
// controllers: the normal mode (index 0) and the two item-placement modes
// (crafted item, moved item). One mode set is shared by every controller of
// the game; it exists while at least one controller is activated. Game
// thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"

class OstrakGameInputController;
struct OstrakCraftRequest;

// One finger that is down, as the touch controller follows it. Positions
// are {x, up, z, w}: x and the engine's y in the unit square of the view,
// up = 1 - y.
struct OstrakTouchRecord
{
    Vector StartPosition;
    Vector CurrentPosition;
    Vector PreviousPosition;
    uint64_t TapId = 0;
    uint64_t PlatformTouchId = 0;
    float Age = 0.0f;            // seconds of game clock since the touch began
    float MovedDistance = 0.0f;  // the engine's distance from the start
};

class OstrakInputMode : public SafePointerRoot
{
public:
    explicit OstrakInputMode(OstrakGameInputController* controller) : Controller(controller) {}
    virtual ~OstrakInputMode() = default;
    virtual void Enter() {}
    virtual void Leave(int newModeIndex) { (void)newModeIndex; }
    // True for the normal mode only.
    virtual bool IsNormal() const { return false; }
    // Each answers whether the mode handled the touch.
    virtual bool OnTapMoved(OstrakTouchRecord& touch) { (void)touch; return false; }
    virtual bool OnTapBegan(OstrakTouchRecord& touch) { (void)touch; return false; }
    virtual bool OnTapEnded(OstrakTouchRecord& touch) { (void)touch; return false; }
    // True blocks the controllers' own menu keys.
    virtual bool OnMenuKeys() { return false; }
    virtual bool OnGamepad() { return false; }
    // Hands a placement mode its crafting or move request.
    virtual void Setup(const OstrakCraftRequest& request) { (void)request; }
    OstrakGameInputController* GetController() const { return Controller; }

protected:
    OstrakGameInputController* Controller;  // the controller that built the set
};

class OstrakNormalInputMode : public OstrakInputMode
{
public:
    using OstrakInputMode::OstrakInputMode;
    bool IsNormal() const override { return true; }
};

// The set shared by every controller of the game.
struct OstrakInputModeSet
{
    enum
    {
        NORMAL = 0,
        CRAFTED_ITEM_PLACEMENT = 1,
        MOVE_ITEM = 2,
    };
    DynArray<OstrakInputMode*> Modes;  // owned
    int32_t Current = 0;
    int32_t LastUsedInputMode = 0;  // the input mode of the controller that last saw input
    int32_t ActivatedControllers = 0;

    OstrakInputMode* GetCurrent() const { return Modes.Size() > 0 ? Modes[Current] : nullptr; }
    bool IsNormalCurrent() const { return !GetCurrent() || GetCurrent()->IsNormal(); }
    // Deletes every mode object.
    void DeleteModes();
};

extern OstrakInputModeSet gOstrakInputModes;
