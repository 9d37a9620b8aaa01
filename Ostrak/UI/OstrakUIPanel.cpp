/*
 * Gives game windows their shared life cycle: opening, taking input while active and closing after
 * a delay. Open drops any close in progress and stores the opener's callback; DoActivate pauses
 * the gameplay clocks and Deactivate runs them again, so the two calls must be paired. BeginClose
 * only records the close in static state; Update later carries it out through the owner screen,
 * followed by a scene switch if one was requested. ProcessInput turns gamepad presses into clicks
 * on bound elements and keys into handler calls.
 */
#include "Ostrak/UI/OstrakUIPanel.h"

#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Engine/UI/UIPicture.h"
#include "Engine/UI/UIScrollPane.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Ostrak/UI/OstrakPanelScreen.h"

namespace
{
enum : uint32_t
{
    PAD_DPAD_UP = 0x1,
    PAD_DPAD_DOWN = 0x2,
    PAD_DPAD_LEFT = 0x4,
    PAD_DPAD_RIGHT = 0x8,
    PAD_START = 0x10,
    PAD_BACK = 0x20,
    PAD_LEFT_THUMB = 0x40,
    PAD_RIGHT_THUMB = 0x80,
    PAD_LEFT_SHOULDER = 0x100,
    PAD_RIGHT_SHOULDER = 0x200,
    PAD_A = 0x1000,
    PAD_B = 0x2000,
    PAD_X = 0x4000,
    PAD_Y = 0x8000,
    // XInput's button word is 16 bits wide and its triggers are analogue, so the two trigger bits
    // lie above that word.
    PAD_LEFT_TRIGGER = 0x10000,
    PAD_RIGHT_TRIGGER = 0x20000,
};

const uint32_t KEY_ESCAPE = 1;
const uint32_t KEY_RETURN = 28;
const uint32_t KEY_SPACE = 57;
}  // namespace

// Actions are positions in this table: inserting a row in the middle would shift the later ones,
// and names such as GAMEPAD_ACTION_MENU (12, PAD_START) would mean another button. Actions may
// share a button, as 0, 2 and 14 share PAD_A.
const uint32_t GamepadAction[GAMEPAD_ACTION_COUNT] = {
    PAD_A,                       // 0
    PAD_B,                       // 1
    PAD_A,                       // 2
    PAD_Y,                       // 3
    PAD_RIGHT_SHOULDER,          // 4
    PAD_LEFT_SHOULDER,           // 5
    PAD_DPAD_RIGHT,              // 6
    PAD_DPAD_LEFT,               // 7
    PAD_B,                       // 8
    PAD_X,                       // 9
    0,                           // 10
    PAD_RIGHT_TRIGGER,           // 11
    PAD_START,                   // 12
    PAD_B,                       // 13
    PAD_A,                       // 14
    PAD_RIGHT_SHOULDER,          // 15
    PAD_LEFT_SHOULDER,           // 16
    PAD_LEFT_TRIGGER,            // 17
    0,                           // 18
    PAD_DPAD_DOWN,               // 19
    PAD_DPAD_UP,                 // 20
    PAD_RIGHT_TRIGGER,           // 21
    PAD_Y,                       // 22
    PAD_X,                       // 23
    PAD_BACK,                    // 24
    PAD_START,                   // 25
    PAD_RIGHT_THUMB | 0x80000,   // 26
    PAD_LEFT_THUMB | 0x40000,    // 27
    PAD_BACK,                    // 28
};

bool OstrakUIPanel::ClosePending = false;
Time OstrakUIPanel::CloseStartTime;
bool OstrakUIPanel::SceneRequestPending = false;
NameString OstrakUIPanel::RequestedScene;

// The back handler points at a virtual member, so Escape reaches a subclass's own BeginClose
// without another SetBackHandler.
OstrakUIPanel::OstrakUIPanel()
    : BackHandler(&OstrakUIPanel::BeginClose), OpenSound("UI_WindowPop"), CloseSound("UI_Exit")
{
}

OstrakUIPanel::~OstrakUIPanel()
{
    GamepadBindings.Reset();
    FocusElement.Reset();
    Root.Reset();
    WheelElements.Reset();
    CallbackTarget.Reset();
}

void OstrakUIPanel::ClearCloseState()
{
    ClosePending = false;
    CloseStartTime = Time();
    SceneRequestPending = false;
    RequestedScene = NameString();
}

void OstrakUIPanel::ShowPortrait(UIElement* picture, const NameString& texture, const Vector& tile)
{
    if (!picture || !picture->IsUIPicture())
        return;
    UIPicture* shown = static_cast<UIPicture*>(picture);
    shown->SetTexture(texture.GetTextSafe());
    // A tile of (1, 0, 4, 2) shows column 1, row 0 of a 4 by 2 grid. With z or w below 1 the tile
    // is left alone.
    if (tile.z >= 1.0f && tile.w >= 1.0f)
        shown->SetTextureTile(uint32_t(tile.x), uint32_t(tile.y), uint32_t(tile.z), uint32_t(tile.w));
}

void OstrakUIPanel::FadeInAfterCameraMove(UIElement* root)
{
    if (!root)
        return;
    // The alpha drops at once, since the queued actions change nothing during the 0.8 s wait and
    // the root would be visible until the fade.
    root->SetColorRGBA(1.0f, 1.0f, 1.0f, 0.0f);
    root->Wait(0, 0, 0.8f);
    root->ChangeColorRGBA(0, 0, 0.2f, 1.0f, 1.0f, 1.0f, 1.0f);
}

bool OstrakUIPanel::IsGamepadInputMode()
{
    const uint32_t mode = gConfigHelper.GetInputMode();
    return mode == INPUTMODE_GAMEPAD || mode == uint32_t(OstrakGameStateGame::INPUTMODE_GAMEPAD_AND_TOUCH);
}

void OstrakUIPanel::Init(OstrakPanelScreen* owner, UIElement* root)
{
    Name = root ? root->GetName() : NameString();
    Root = root;
    Owner = owner;
    // Init zeroes both times, so a subclass that wants a close delay must set it after calling the
    // base Init.
    OpenFadeTime = 0.0f;
    CloseDelay = 0.0f;
}

void OstrakUIPanel::Update()
{
    // The delay is that of the panel being updated. With 0.3 s, an elapsed 0.2 s returns here and
    // 0.3 s goes on; with a delay of 0 the first Update after BeginClose completes the close.
    if (!ClosePending || gGame.GameTimer.GetElapsedGameTime(CloseStartTime) < CloseDelay)
        return;
    // The state goes first: the return may run callbacks that open panels.
    const bool switchScene = SceneRequestPending;
    // Has to be a copy, because ClearCloseState empties RequestedScene before the switch uses the
    // name.
    const NameString scene = RequestedScene;
    ClearCloseState();
    if (Owner)
        Owner->GoBack();
    if (switchScene)
        gGame.SwitchScene(scene.GetTextSafe(), 0, 255, nullptr);
}

bool OstrakUIPanel::OnKeyPressed(uint32_t key)
{
    (void)key;
    return false;
}

bool OstrakUIPanel::OnBackPressed()
{
    // Does not look at BackHandler: SetBackHandler changes what Escape does in ProcessInput, while
    // this path is changed by overriding.
    BeginClose(nullptr);
    return true;
}

bool OstrakUIPanel::OnCharacter(uint32_t character)
{
    (void)character;
    return false;
}

void OstrakUIPanel::Open(OstrakUIPanelParams* params)
{
    if (!params || !params->Silent)
        PlayOpenSound();
    ClearCloseState();
    // Null params clear the callback too, so an earlier opener is not called for this opening.
    CallbackTarget = params ? params->CallbackTarget : SafePointer<SafePointerRoot>();
    Callback = params ? params->Callback : nullptr;
}

void OstrakUIPanel::PlayOpenSound()
{
    if (!OpenSound.IsEmpty())
        gSoundEntriesContainer.PlaySoundEntry(OpenSound.GetText(), nullptr, 0, nullptr, 0, nullptr, 0.0f, 1.0f);
}

void OstrakUIPanel::PlayCloseSound()
{
    if (!CloseSound.IsEmpty())
        gSoundEntriesContainer.PlaySoundEntry(CloseSound.GetText(), nullptr, 0, nullptr, 0, nullptr, 0.0f, 1.0f);
}

void OstrakUIPanel::BeginClose(void* argument)
{
    (void)argument;
    ClosePending = true;
    // Timed on GameTimer because the gameplay clocks are paused while a panel is active. A second
    // BeginClose during the delay starts the wait again.
    CloseStartTime = gGame.GameTimer.GetGameTime();
    PlayCloseSound();
    // The touch that closed the panel does not also act on the shelter.
    if (OstrakHudScreen* hud = OstrakGameStateGame::GetCurrentHud())
        hud->TouchHandledByUI = true;
}

void OstrakUIPanel::CloseAndSwitchScene(const char* sceneName)
{
    // Nothing switches yet: Update does it after the delay, and a panel opened before then cancels
    // it through ClearCloseState.
    BeginClose(nullptr);
    SceneRequestPending = true;
    RequestedScene = NameString(sceneName);
}

void OstrakUIPanel::GoBack()
{
    if (Owner)
        Owner->GoBack();
}

void OstrakUIPanel::DoActivate()
{
    if (UIElement* focus = FocusElement.Get())
        gGame.ScreenStack.SetFocusedElement(focus);
    gGame.GameplayTimer.Pause(true);
    gGame.SmoothGameplayTimer.Pause(true);
    OnActivated();
}

void OstrakUIPanel::Deactivate()
{
    gGame.GameplayTimer.Pause(false);
    gGame.SmoothGameplayTimer.Pause(false);
    if (IsGamepadInputMode())
        FocusElement.Reset();
}

void OstrakUIPanel::ProcessInput()
{
    GameInput* input = gGame.Input;
    if (!input)
        return;
    // The size is read again on each round, as a click may run code that rebinds or clears the
    // list. When two bindings share a button, the earlier one takes the press and the later one no
    // longer sees it.
    if (IsGamepadInputMode())
        for (int i = 0; i < GamepadBindings.Size(); ++i)
            if (UIElement* element = TakeGamepadPress(GamepadBindings[i], *input))
                SimulateClick(element);

    if (BackHandler && input->IsKeyPressedForTheFirstTime(KEY_ESCAPE))
        (this->*BackHandler)(nullptr);
    if (AcceptHandler)
        for (uint32_t key : {KEY_SPACE, KEY_RETURN})
            if (input->IsKeyPressedForTheFirstTime(key))
                (this->*AcceptHandler)(nullptr);

    const float wheel = input->GetMouseWheel();
    if (wheel == 0.0f || !Owner)
        return;
    // A pane scrolls when it is still alive, is a selection candidate of the owner and lies under
    // the cursor. The loop does not stop at the first match.
    for (int i = 0; i < WheelElements.Size(); ++i)
    {
        UIElement* element = WheelElements[i].Get();
        if (!element || !element->IsUIScrollPane())
            continue;
        const int candidate = Owner->FindSelectionCandidate(element->GetId());
        if (candidate >= 0 && Owner->IsPointInSelectionCandidate(candidate, input->GetCursorPosition()))
            static_cast<UIScrollPane*>(element)->ScrollByWheel(wheel);
    }
}

void OstrakUIPanel::BindGamepadButton(uint32_t action, UIElement* element)
{
    BindGamepadAction(GamepadBindings, action, element);
}

void OstrakUIPanel::BindGamepadAction(DynArray<GamepadBinding>& bindings, uint32_t action, UIElement* element)
{
    if (action >= GAMEPAD_ACTION_COUNT)
        return;
    for (GamepadBinding& binding : bindings)
        if (binding.Action == action)
        {
            // Replaced in place, so the action keeps its position and with it its priority over
            // later bindings on the same button.
            binding.Element = element;
            return;
        }
    GamepadBinding binding;
    binding.Action = action;
    binding.Element = element;
    bindings.Add(binding);
}

UIElement* OstrakUIPanel::TakeGamepadPress(const GamepadBinding& binding, GameInput& input)
{
    UIElement* element = binding.Element.Get();
    // The element is tested first: a binding whose element is gone must not use up a press that
    // another binding could take.
    return element && TakeGamepadActionPress(binding.Action, input) ? element : nullptr;
}

bool OstrakUIPanel::TakeGamepadActionPress(uint32_t action, GameInput& input)
{
    // Out-of-range actions and those without a button both give mask 0 and count as not pressed.
    const uint32_t mask = action < GAMEPAD_ACTION_COUNT ? GamepadAction[action] : 0;
    if (!mask || !input.IsXControllerKeyPressedForTheFirstTime(mask, CONTROLLERINDEX_ANY))
        return false;
    // Nothing else reacts to this press in this input frame.
    input.IgnoreKey(mask, CONTROLLERINDEX_ANY);
    return true;
}

UIElement* OstrakUIPanel::OpenPanel(const char* name, OstrakUIPanelParams* params)
{
    return Owner ? Owner->OpenPanel(name, params) : nullptr;
}

void OstrakUIPanel::SimulateClick(UIElement* element)
{
    if (Owner)
        Owner->SimulateClick(element);
}

void OstrakUIPanel::GetCallback(CallbackRecord& record) const
{
    record.Callback = Callback;
    record.Target = CallbackTarget;
}

void OstrakUIPanel::ChildPanelClosed(SafePointerRoot* panel, const UIEvent& event)
{
    // The cast is unchecked, so an opener using this trampoline must set CallbackTarget to an
    // OstrakUIPanel.
    static_cast<OstrakUIPanel*>(panel)->OnChildPanelClosed(event);
}
