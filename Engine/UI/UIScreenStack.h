// UIScreenStack: the screens the game shows, bottom (index 0) to top. The
// bottom screen is drawn first; input is offered from the top. Screens that
// block the scene or input below end the walks; screens that do not process
// input are passed over for touches and keys. The stack holds weak references
// (a destroyed screen reads as absent). Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"

class GameTimer;
class UIElement;
class UIScreen;

class UIScreenStack
{
public:
    // With release, every live screen gets its Release; then the stack empties.
    void Clear(bool release);
    // Appends a weak reference on top; null is ignored.
    void PushScreen(UIScreen* screen);
    // Removes every entry of the screen; null removes the dead entries.
    void RemoveScreen(UIScreen* screen);
    UIScreen* GetScreen(int index) const;
    bool IsEmpty() const { return Screens.IsEmpty(); }
    int GetScreenCount() const { return Screens.Size(); }
    // The topmost live screen, or null.
    UIScreen* GetTopScreen() const;

    // True when, from the top, a live screen blocks the scene while visible
    // (or while hidden with KeepsSceneBlockedWhenHidden).
    bool IsSceneRenderingBlocked() const;
    bool IsBlockedByVisibleScreen() const;
    bool IsGameplayPausedByScreen() const;

    // From the topmost visible scene-blocking screen (or the bottom) upwards:
    // each visible screen renders, then takes over its candidates.
    void Render(uint32_t viewWidth, uint32_t viewHeight, const GameTimer& uiTimer, const GameTimer& gameplayTimer,
                const Vector& pointer);
    // Mouse-over begin and end as the element under the pointer changes,
    // then the registered elements' updates of every visible screen.
    void UpdatePointerHover(const Vector& pointer);
    // Stick sectors move the gamepad focus once per change; the confirm
    // button clicks a focused element that is clickable with the gamepad.
    void ProcessGamepadNavigation(const Vector& stick);
    void SetFocusedElement(UIElement* element);
    UIElement* GetFocusedElement() const { return FocusedElement.Get(); }
    UIElement* GetHoveredElement() const { return HoveredElement.Get(); }
    int32_t GetNavigationSector() const { return NavigationSector; }
    // The sector 0..7 of a stick (0 right, 2 up), -1 inside the dead zone.
    static int32_t ComputeSector(const Vector& stick);

    // Each true when the UI took the input (x, y in the unit square).
    bool OnTouchBegin(uint32_t tapId, uint64_t touchId, float x, float y);
    bool OnTouchEnd(uint32_t tapId, uint64_t touchId, float x, float y);
    bool OnTouchMove(uint32_t tapId, uint64_t touchId, float x, float y);
    bool ProcessKeyEvent(uint32_t key);
    void RaiseScreenForTextInput(bool flag);
    // Every live screen, from the top, drops its press state.
    void OnTouchCancel(bool flag);

    bool NavigationBlocked = false;

private:
    enum TouchKind
    {
        TOUCH_BEGIN,
        TOUCH_END,
        TOUCH_MOVE
    };
    bool OfferTouch(TouchKind kind, uint32_t tapId, uint64_t touchId, float x, float y);

    DynArray<SafePointer<UIScreen>> Screens;
    SafePointer<UIElement> HoveredElement;
    SafePointer<UIElement> FocusedElement;
    int32_t NavigationSector = -1;
};
