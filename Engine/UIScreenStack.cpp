/*
 * Keeps screen pointers in push order, so the last array entry is the top one. The three touch
 * searches share one pattern: build a point, walk down from the top and stop at the first screen
 * that answers true.
 */
#include "Engine/UIScreenStack.h"

#include "Core/Memory.h"
#include "Core/Vector.h"
#include "Engine/UIScreen.h"

void UIScreenStack::Clear(bool release)
{
    (void)release;
    Screens.Clear();
}

void UIScreenStack::PushScreen(UIScreen* screen)
{
    // Null is refused here, which lets the touch loops call every entry without a test.
    if (BR_CHECK(screen))
        Screens.Add(screen);
}

UIScreen* UIScreenStack::GetTopScreen() const { return Screens.IsEmpty() ? nullptr : Screens.Last(); }

bool UIScreenStack::OnTouchBegin(uint32_t tapId, uint64_t touchId, float x, float y)
{
    const Vector point(x, y, 0.0f, 0.0f);
    // An empty stack starts at -1 and falls through to false.
    for (int i = Screens.Size() - 1; i >= 0; --i)
        if (Screens[i]->OnTouchBegin(point, tapId, touchId))
            return true;
    return false;
}

bool UIScreenStack::OnTouchEnd(uint32_t tapId, uint64_t touchId, float x, float y)
{
    const Vector point(x, y, 0.0f, 0.0f);
    for (int i = Screens.Size() - 1; i >= 0; --i)
        if (Screens[i]->OnTouchEnd(point, tapId, touchId))
            return true;
    return false;
}

bool UIScreenStack::OnTouchMove(uint32_t tapId, uint64_t touchId, float x, float y)
{
    const Vector point(x, y, 0.0f, 0.0f);
    for (int i = Screens.Size() - 1; i >= 0; --i)
        if (Screens[i]->OnTouchMove(point, tapId, touchId))
            return true;
    return false;
}

void UIScreenStack::OnTouchCancel(uint64_t touchId) { (void)touchId; }
