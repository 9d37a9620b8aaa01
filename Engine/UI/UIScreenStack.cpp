/*
 * Walks a list of weak screen references, each walk skipping entries whose screen is gone. Render
 * goes upwards from a start index, while input, hover and gamepad walks go down from the top until
 * a screen answers or a blocking one ends them. Pointer and stick handling also keep the hovered
 * and the focused element between calls, again as weak references, so a destroyed element simply
 * reads as null. The stick's last sector is kept as well, which is how a held stick is told from a
 * new push.
 */
#include "Engine/UI/UIScreenStack.h"

#include <cmath>

#include "Core/Memory.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/UI/UIScreen.h"

namespace
{
const uint32_t kGamepadFocusable = 0x400;
const uint32_t kGamepadConfirm = 0x1000;

// Either flag is enough. Callers test visibility first, so a hidden screen does not end their
// walk.
bool StopsWalk(const UIScreen* screen) { return screen->BlocksSceneRendering || screen->BlocksInputBelow; }
}  // namespace

// ---------------------------------------------------------------------------
// Set-up

void UIScreenStack::Clear(bool release)
{
    if (release)
    {
        // Copied first: a released screen may leave the stack meanwhile.
        DynArray<SafePointer<UIScreen>> screens = Screens;
        // Get is asked again for each entry, so a screen destroyed by an earlier Release in this
        // loop is skipped.
        for (SafePointer<UIScreen>& screen : screens)
            if (UIScreen* s = screen.Get())
                s->Release();
    }
    // Also drops a screen that was pushed while the loop above ran.
    Screens.Reset();
}

void UIScreenStack::PushScreen(UIScreen* screen)
{
    // Duplicates are not looked for: a screen pushed twice has two entries and is drawn and
    // offered input once for each.
    if (screen)
        Screens.Add(SafePointer<UIScreen>(screen));
}

void UIScreenStack::RemoveScreen(UIScreen* screen)
{
    // Counting down keeps the indexes still to be visited right after a removal.
    for (int i = Screens.Size() - 1; i >= 0; --i)
        if (Screens[i].Get() == screen)
            Screens.Remove(i);
}

UIScreen* UIScreenStack::GetScreen(int index) const
{
    if (!BR_CHECK(index < Screens.Size() && index >= 0))
        return nullptr;
    // Null here can also mean a valid index whose screen has been destroyed.
    return Screens[index].Get();
}

UIScreen* UIScreenStack::GetTopScreen() const
{
    // Visibility is not asked, so a hidden screen can be the top one.
    for (int i = Screens.Size() - 1; i >= 0; --i)
        if (UIScreen* screen = Screens[i].Get())
            return screen;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Queries

bool UIScreenStack::IsSceneRenderingBlocked() const
{
    for (int i = Screens.Size() - 1; i >= 0; --i)
    {
        const UIScreen* screen = Screens[i].Get();
        // A hidden screen can count here but cannot be the start in Render, so the scene may be
        // blocked while this screen draws nothing.
        if (screen && screen->BlocksSceneRendering && (screen->IsVisible() || screen->KeepsSceneBlockedWhenHidden))
            return true;
    }
    return false;
}

bool UIScreenStack::IsBlockedByVisibleScreen() const
{
    for (int i = Screens.Size() - 1; i >= 0; --i)
    {
        const UIScreen* screen = Screens[i].Get();
        // Unlike the scene query, blocking input below is enough, and a hidden screen does not
        // count.
        if (screen && screen->IsVisible() && StopsWalk(screen))
            return true;
    }
    return false;
}

bool UIScreenStack::IsGameplayPausedByScreen() const
{
    for (int i = Screens.Size() - 1; i >= 0; --i)
    {
        const UIScreen* screen = Screens[i].Get();
        // Blocking screens do not end this walk: a pausing screen counts even when covered.
        if (screen && screen->IsVisible() && screen->PausesGameplay)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Per frame

void UIScreenStack::Render(uint32_t viewWidth, uint32_t viewHeight, const GameTimer& uiTimer,
                           const GameTimer& gameplayTimer, const Vector& pointer)
{
    // With three visible screens of which index 1 blocks the scene, start is 1: screens 1 and 2
    // render, and screen 0 neither renders nor syncs its candidates.
    int start = 0;
    for (int i = Screens.Size() - 1; i >= 0; --i)
    {
        const UIScreen* screen = Screens[i].Get();
        if (screen && screen->IsVisible() && screen->BlocksSceneRendering)
        {
            start = i;
            break;
        }
    }
    for (int i = start; i < Screens.Size(); ++i)
    {
        UIScreen* screen = Screens[i].Get();
        if (!screen || !screen->IsVisible())
            continue;
        screen->Render(viewWidth, viewHeight, uiTimer, gameplayTimer, pointer);
        screen->SyncSelectionCandidates(pointer);
    }
}

void UIScreenStack::UpdatePointerHover(const Vector& pointer)
{
    // Stays null when the hardware cursor is off, so the comparison below then ends a running
    // hover.
    UIElement* hovered = nullptr;
    if (gGame.HardwareCursorEnabled && !Screens.IsEmpty())
    {
        for (int i = Screens.Size() - 1; i >= 0 && !hovered; --i)
        {
            UIScreen* screen = Screens[i].Get();
            if (!screen || !screen->IsVisible())
                continue;
            hovered = screen->GetElementAtScreenPosition(pointer);
            // A blocking screen without a hit leaves hovered null, so nothing beneath it reacts to
            // the pointer.
            if (!hovered && StopsWalk(screen))
                break;
        }
    }
    if (hovered != HoveredElement.Get())
    {
        // A destroyed old element reads as null and gets no end event; a live one gets its end
        // before the new one begins.
        if (UIElement* old = HoveredElement.Get())
            UIElement::ConsumeMouseOverEnd(old);
        HoveredElement = hovered;
        if (hovered)
            UIElement::ConsumeMouseOverBegin(hovered);
    }
    // Runs whether or not the hover changed, and goes on past blocking screens.
    for (int i = Screens.Size() - 1; i >= 0; --i)
    {
        UIScreen* screen = Screens[i].Get();
        if (screen && screen->IsVisible())
            screen->UpdateRegisteredElements();
    }
}

int32_t UIScreenStack::ComputeSector(const Vector& stick)
{
    // Squared lengths are compared: 0.2025 is 0.45 squared. A stick at (0.3, 0.3) gives 0.18 and
    // is idle; (0.4, 0.3) gives 0.25 and counts.
    if (stick.x * stick.x + stick.y * stick.y < 0.2025f)
        return -1;
    // atan2 yields -180 to 180 degrees; adding 360 and taking the remainder makes it 0 to 360.
    // Straight down is -90 and becomes 270.
    const float angle = std::fmod(std::atan2(stick.y, stick.x) * 57.29578f + 360.0f, 360.0f);
    // Adding half a sector centres each sector on its direction. 270 gives 6; 350 gives 372.5 /
    // 45, cut to 8, which the mask wraps to 0.
    return static_cast<int32_t>((angle + 22.5f) / 45.0f) & 7;
}

void UIScreenStack::ProcessGamepadNavigation(const Vector& stick)
{
    // Returns before the sector is stored, so after unblocking the stick is compared with the
    // sector from before the block.
    if (NavigationBlocked)
        return;
    const int32_t sector = ComputeSector(stick);
    if (sector != NavigationSector)
    {
        if (gGame.Input)
            gGame.Input->SetCursorPosition(Vector(0.0f, 0.0f, 0.0f, 0.0f));
        NavigationSector = sector;
        if (sector != -1)
        {
            // Stays false without a focused element under a screen that knows its centre; the
            // search then starts from the middle of the screen.
            bool haveStart = false;
            Vector start;
            if (UIElement* focused = FocusedElement.Get())
            {
                UIElement* top = focused->GetTopParent();
                if (top && top->IsUIScreen())
                    haveStart = static_cast<UIScreen*>(top)->GetSelectionCandidateCenter(focused->GetId(), start);
            }
            // The direction is the sector's middle, not the raw stick angle: sector 2 gives 90
            // degrees, that is (0, 1).
            const float radians = static_cast<float>(sector) * 45.0f * 0.017453292f;
            const Vector direction(std::cos(radians), std::sin(radians), 0.0f, 0.0f);
            for (int i = Screens.Size() - 1; i >= 0; --i)
            {
                UIScreen* screen = Screens[i].Get();
                if (!screen || !screen->IsVisible())
                    continue;
                UIElement* found =
                    haveStart ? screen->FindCandidateInDirection(start, direction, true, kGamepadFocusable,
                                                                 kGamepadFocusable, 0.5f)
                              : screen->GetElementNearPoint(Vector(0.5f, 0.5f, 0.0f, 0.0f), nullptr, kGamepadFocusable,
                                                            kGamepadFocusable);
                // The first screen with a match wins, even if a lower one has a nearer element.
                // Without a match the old focus stays.
                if (found)
                {
                    SetFocusedElement(found);
                    break;
                }
                if (StopsWalk(screen))
                    break;
            }
        }
    }

    // Read again after the move, so a confirm in the same call clicks the newly focused element.
    UIElement* focused = FocusedElement.Get();
    if (!focused || !focused->ClickableWithGamepad || !gGame.Input ||
        !gGame.Input->IsXControllerKeyPressedForTheFirstTime(kGamepadConfirm, CONTROLLERINDEX_ANY))
        return;
    // Done before the walk, so the press is used up even if a blocking screen above prevents the
    // click.
    gGame.Input->IgnoreKey(kGamepadConfirm, CONTROLLERINDEX_ANY);
    UIElement* top = focused->GetTopParent();
    for (int i = Screens.Size() - 1; i >= 0; --i)
    {
        UIScreen* screen = Screens[i].Get();
        if (!screen || !screen->IsVisible())
            continue;
        // Tested before StopsWalk, so a blocking screen can still have its own elements clicked.
        if (screen == top)
        {
            screen->SimulateClick(focused);
            return;
        }
        if (StopsWalk(screen))
            return;
    }
}

void UIScreenStack::SetFocusedElement(UIElement* element)
{
    UIElement* old = FocusedElement.Get();
    if (old == element)
        return;
    auto look = [](UIElement* e, bool on) {
        const uint32_t state = e->GetStateBits();
        // The same choice serves for taking the look off and putting it on: tri-state elements
        // without this bit are selected, others highlighted.
        if ((state & UISTATE_TRISTATE) && !(state & 0x400))
            e->SetSelect(on, true, 0xffff, 0xffff);
        else
            e->SetHighlight(on, true, 0xffff, 0xffff);
    };
    if (old)
        look(old, false);
    FocusedElement = element;
    if (element)
        look(element, true);
}

// ---------------------------------------------------------------------------
// Input

bool UIScreenStack::OfferTouch(TouchKind kind, uint32_t tapId, uint64_t touchId, float x, float y)
{
    const Vector point(x, y, 0.0f, 1.0f);
    for (int i = Screens.Size() - 1; i >= 0; --i)
    {
        UIScreen* screen = Screens[i].Get();
        // This skip comes before StopsWalk, so a blocking screen that does not process input lets
        // the touch through.
        if (!screen || !screen->IsVisible() || !screen->ProcessesInput)
            continue;
        // The handler may destroy its own screen; the weak reference reveals that afterwards.
        SafePointer<UIScreen> alive(screen);
        bool taken = false;
        switch (kind)
        {
        case TOUCH_BEGIN: taken = screen->OnTouchBegin(point, tapId, touchId); break;
        case TOUCH_END: taken = screen->OnTouchEnd(point, tapId, touchId); break;
        case TOUCH_MOVE: taken = screen->OnTouchMove(point, tapId, touchId); break;
        }
        if (taken)
            return true;
        // The alive test must come first, since StopsWalk reads the screen. A blocking or
        // destroyed screen counts as having taken the touch, even when its handler returned false.
        if (!alive.Get() || StopsWalk(screen))
            return true;
    }
    return false;
}

bool UIScreenStack::OnTouchBegin(uint32_t tapId, uint64_t touchId, float x, float y)
{
    return OfferTouch(TOUCH_BEGIN, tapId, touchId, x, y);
}

bool UIScreenStack::OnTouchEnd(uint32_t tapId, uint64_t touchId, float x, float y)
{
    return OfferTouch(TOUCH_END, tapId, touchId, x, y);
}

bool UIScreenStack::OnTouchMove(uint32_t tapId, uint64_t touchId, float x, float y)
{
    return OfferTouch(TOUCH_MOVE, tapId, touchId, x, y);
}

bool UIScreenStack::ProcessKeyEvent(uint32_t key)
{
    for (int i = Screens.Size() - 1; i >= 0; --i)
    {
        UIScreen* screen = Screens[i].Get();
        if (!screen || !screen->IsVisible() || !screen->ProcessesInput)
            continue;
        if (screen->OnKeyEvent(key))
            return true;
        // Unlike a touch, a key that ends at a blocking screen is reported as not taken.
        if (StopsWalk(screen))
            return false;
    }
    return false;
}

void UIScreenStack::RaiseScreenForTextInput(bool flag)
{
    (void)flag;
    for (int i = Screens.Size() - 1; i >= 0; --i)
    {
        UIScreen* screen = Screens[i].Get();
        if (!screen || !screen->IsVisible())
            continue;
        screen->RaiseForTextInput();
        if (StopsWalk(screen))
            return;
    }
}

void UIScreenStack::OnTouchCancel(bool flag)
{
    // Neither visibility nor blocking matters here, so a press on a screen that was since hidden
    // or covered is dropped too.
    for (int i = Screens.Size() - 1; i >= 0; --i)
        if (UIScreen* screen = Screens[i].Get())
            screen->OnTouchCancel(flag);
}
