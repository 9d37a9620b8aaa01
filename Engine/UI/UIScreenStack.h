// UIScreenStack: the screens shown over the scene, bottom to top. Touches
// are offered to the screens from the top; the first screen that takes one
// ends the search. The stack does not own its screens. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Vector.h"

class GameTimer;
class UIScreen;

class UIScreenStack
{
public:
    // Empties the stack (the screens are not deleted).
    void Clear(bool release);
    void PushScreen(UIScreen* screen);
    bool IsEmpty() const { return Screens.IsEmpty(); }
    int GetScreenCount() const { return Screens.Size(); }
    // The topmost screen, or null.
    UIScreen* GetTopScreen() const;

    // Each true when a screen took the touch (x, y in the unit square).
    bool OnTouchBegin(uint32_t tapId, uint64_t touchId, float x, float y);
    bool OnTouchEnd(uint32_t tapId, uint64_t touchId, float x, float y);
    bool OnTouchMove(uint32_t tapId, uint64_t touchId, float x, float y);
    void OnTouchCancel(uint64_t touchId);

    // Once per frame: true when a visible screen covers the scene.
    bool Update();
    // True when a visible input screen stops gameplay from advancing.
    bool UpdateInputScreens();
    // Every screen, bottom to top.
    void Render(uint32_t width, uint32_t height, const GameTimer& smoothGameTimer,
                const GameTimer& smoothGameplayTimer);
    void UpdatePointerHover(const Vector& pointer);
    // The stick vector of the gamepad (d-pad folded in).
    void ProcessGamepadNavigation(const Vector& direction);
    // A typed character for the top screen that takes keys.
    void ProcessKeyEvent(uint32_t character);

private:
    DynArray<UIScreen*> Screens;
};
