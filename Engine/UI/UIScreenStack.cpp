#include "Engine/UI/UIScreenStack.h"

#include "Core/Memory.h"
#include "Core/Vector.h"
#include "Engine/UI/UIScreen.h"

void UIScreenStack::Clear(bool release)
{
    (void)release;
    Screens.Clear();
}

void UIScreenStack::PushScreen(UIScreen* screen)
{
    if (BR_CHECK(screen))
        Screens.Add(screen);
}

UIScreen* UIScreenStack::GetTopScreen() const { return Screens.IsEmpty() ? nullptr : Screens.Last(); }

bool UIScreenStack::OnTouchBegin(uint32_t tapId, uint64_t touchId, float x, float y)
{
    const Vector point(x, y, 0.0f, 0.0f);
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

bool UIScreenStack::Update()
{
    bool covered = false;
    for (UIScreen* screen : Screens)
        covered |= screen->Update();
    return covered;
}

bool UIScreenStack::UpdateInputScreens()
{
    for (int i = Screens.Size() - 1; i >= 0; --i)
        if (Screens[i]->StopsGameplay())
            return true;
    return false;
}

void UIScreenStack::Render(uint32_t width, uint32_t height, const GameTimer& smoothGameTimer,
                           const GameTimer& smoothGameplayTimer)
{
    for (UIScreen* screen : Screens)
        screen->Render(width, height, smoothGameTimer, smoothGameplayTimer);
}

void UIScreenStack::UpdatePointerHover(const Vector& pointer) { (void)pointer; }

void UIScreenStack::ProcessGamepadNavigation(const Vector& direction)
{
    if (UIScreen* top = GetTopScreen())
        top->OnGamepadNavigation(direction);
}

void UIScreenStack::ProcessKeyEvent(uint32_t character)
{
    for (int i = Screens.Size() - 1; i >= 0; --i)
        if (Screens[i]->OnKeyEvent(character))
            return;
}
