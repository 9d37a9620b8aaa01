// UIScreenStack: the screens shown over the scene, bottom to top. Touches
// are offered to the screens from the top; the first screen that takes one
// ends the search. The stack does not own its screens. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"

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

private:
    DynArray<UIScreen*> Screens;
};
