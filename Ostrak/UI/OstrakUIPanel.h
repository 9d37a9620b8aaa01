// OstrakUIPanel: the base of every game window (menus, logs, the inventory,
// message boxes...). A panel owns one named element subtree of its panel
// screen (OstrakPanelScreen), which makes it active by name. The base plays
// the open and close sounds, closes with a delay measured on the game clock
// (optionally ending in a scene switch), answers its opener through the
// opener's callback, clicks the elements bound to gamepad actions, runs the
// keyboard back and accept handlers and stops the gameplay clocks while it
// is active. OstrakUIPanelParams is the opener's request. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Core/Timer.h"
#include "Engine/UI/UIElement.h"

class GameInput;

class OstrakPanelScreen;
class OstrakGameEntity;
class OstrakItemEntity;

// The controller button masks of the game's gamepad actions 0 to 28 (the
// XInput bits of the XINPUT_GAMEPAD_ script constants; 0 for none).
enum : uint32_t
{
    GAMEPAD_ACTION_COUNT = 29,
};
// The actions the game's flow states bind or test by name.
enum : uint32_t
{
    GAMEPAD_ACTION_INVENTORY = 3,
    GAMEPAD_ACTION_END_DAY = 8,
    GAMEPAD_ACTION_CHARACTER_DETAILS = 9,
    GAMEPAD_ACTION_MENU = 12,
    GAMEPAD_ACTION_GO_HOME = 13,
    GAMEPAD_ACTION_INGAME_MENU = 24,
};
extern const uint32_t GamepadAction[GAMEPAD_ACTION_COUNT];

// The opener's request; usually a local of the opener that lives for the
// open call only. Subclasses append their own fields.
class OstrakUIPanelParams
{
public:
    virtual ~OstrakUIPanelParams() = default;
    virtual const char* GetClassName() const { return "OstrakUIPanelParams"; }

    // Runs on CallbackTarget when the opened panel stops being active, with
    // {sender: the panel's shown root, user value: its GetResult, 0xffff,
    // 0xffff}; nothing while the target is gone.
    UIEventHandler Callback = nullptr;
    SafePointer<SafePointerRoot> CallbackTarget;
    // No open sound.
    bool Silent = false;
    NameString Name;
};

// The radio panel's request: the radio item it shows and the character who
// uses it (plain references, null when not set).
class OstrakUIPanelRadioParams : public OstrakUIPanelParams
{
public:
    const char* GetClassName() const override { return "OstrakUIPanelRadioParams"; }

    OstrakGameEntity* RadioItem = nullptr;
    OstrakItemEntity* User = nullptr;
};

class OstrakUIPanel : public SafePointerRoot
{
public:
    // A back or accept handler: a member of the panel taking one argument.
    typedef void (OstrakUIPanel::*Handler)(void* argument);

    // What the screen runs on the opener when the panel is left.
    struct CallbackRecord
    {
        UIEventHandler Callback = nullptr;
        SafePointer<SafePointerRoot> Target;
    };

    struct GamepadBinding
    {
        uint32_t Action = 0;
        SafePointer<UIElement> Element;
    };

    // Back handler BeginClose, sounds "UI_WindowPop" and "UI_Exit".
    OstrakUIPanel();
    ~OstrakUIPanel() override;
    OstrakUIPanel(const OstrakUIPanel&) = delete;
    OstrakUIPanel& operator=(const OstrakUIPanel&) = delete;

    // Completes a pending close once CloseDelay seconds of game clock have
    // passed since BeginClose: back to the previous panel, then the scene
    // request (when one is pending).
    virtual void Update();
    // Keys and characters: false (not handled).
    virtual bool OnKeyPressed(uint32_t key);
    // The back button: BeginClose(null); true.
    virtual bool OnBackPressed();
    virtual bool OnCharacter(uint32_t character);
    // The panel was left and hidden by the switch.
    virtual void OnHidden() {}
    virtual void OnActivated() {}
    // Gamepad bindings (gamepad input modes only), the keyboard back and
    // accept handlers, the mouse wheel over the wheel elements.
    virtual void ProcessInput();
    // Called once by the screen's AddPanel; subclasses call it first and
    // then find their elements below Root.
    virtual void Init(OstrakPanelScreen* owner, UIElement* root);
    // Starts the delayed close and plays the close sound; the argument is
    // the subclass's own.
    virtual void BeginClose(void* argument);
    // Back to the previous panel at once, without sound.
    virtual void GoBack();
    // The panel has been made visible and active by name (not when the back
    // stack returns to it); params is the opener's or null.
    virtual void Open(OstrakUIPanelParams* params);
    // The usual Callback of a panel that opens another one.
    virtual void OnChildPanelClosed(const UIEvent& event) { (void)event; }
    // The value the opener's callback receives.
    virtual uint64_t GetResult() { return 0; }
    virtual void OnLanguageChanged() {}
    // The panel became active: gamepad focus, gameplay clocks paused,
    // OnActivated.
    virtual void DoActivate();
    virtual void PlayOpenSound();
    virtual void PlayCloseSound();
    virtual void OnAfterActivate() {}

    // BeginClose(null), then a switch to the scene once the close completes.
    void CloseAndSwitchScene(const char* sceneName);
    // Binds the action (an index of GamepadAction) to the element; an action
    // keeps one binding, the newest element.
    void BindGamepadButton(uint32_t action, UIElement* element);
    // The same on any list of bindings (the HUD keeps its own).
    static void BindGamepadAction(DynArray<GamepadBinding>& bindings, uint32_t action, UIElement* element);
    // The binding's live element when its button was pressed for the first
    // time on any controller; the press is then ignored for the rest of the
    // input frame. Null otherwise.
    static UIElement* TakeGamepadPress(const GamepadBinding& binding, GameInput& input);
    // Whether the action's button was pressed for the first time on any
    // controller; the press is then ignored for the rest of the input frame.
    static bool TakeGamepadActionPress(uint32_t action, GameInput& input);
    void ClearGamepadBindings() { GamepadBindings.Reset(); }
    void SetBackHandler(Handler handler) { BackHandler = handler; }
    void SetAcceptHandler(Handler handler) { AcceptHandler = handler; }
    // Opens a panel of the owner over this one (never hiding it); null
    // without an owner.
    UIElement* OpenPanel(const char* name, OstrakUIPanelParams* params);
    // The owner's click on the element; nothing without an owner.
    void SimulateClick(UIElement* element);
    void GetCallback(CallbackRecord& record) const;
    // The panel stops being active: the gameplay clocks run again and, in a
    // gamepad input mode, the focus element is forgotten.
    void Deactivate();
    void AddWheelElement(UIElement* element) { WheelElements.Add(SafePointer<UIElement>(element)); }
    void SetFocusElement(UIElement* element) { FocusElement = element; }
    void SetOpenSound(const char* name) { OpenSound = NameString(name); }
    void SetCloseSound(const char* name) { CloseSound = NameString(name); }
    void SetCloseDelay(float seconds) { CloseDelay = seconds; }

    // A trampoline for OstrakUIPanelParams::Callback: OnChildPanelClosed of
    // the target panel.
    static void ChildPanelClosed(SafePointerRoot* panel, const UIEvent& event);

    // The close shared by all panels (at most one closes at a time).
    static bool IsClosePending() { return ClosePending; }
    static bool IsSceneRequestPending() { return SceneRequestPending; }
    // Drops a pending close and its scene request.
    static void ClearCloseState();
    // The configured input mode drives the UI with the gamepad (the gamepad
    // alone or with touches).
    static bool IsGamepadInputMode();
    // The picture (when it is one) shows a portrait texture and its tile
    // (x, y of a z by w grid); a tile without a grid shows the whole texture.
    static void ShowPortrait(UIElement* picture, const NameString& texture, const Vector& tile);
    // A panel opened for another dweller than the selected one appears once
    // the camera has gone over: transparent, then opaque over its last 0.2 s
    // of 1 s (action channel 0).
    static void FadeInAfterCameraMove(UIElement* root);

    OstrakPanelScreen* GetOwner() const { return Owner; }
    UIElement* GetRoot() const { return Root.Get(); }
    UIElement* GetFocusElement() const { return FocusElement.Get(); }
    const NameString& GetName() const { return Name; }
    const NameString& GetOpenSound() const { return OpenSound; }
    const NameString& GetCloseSound() const { return CloseSound; }
    float GetCloseDelay() const { return CloseDelay; }
    float GetOpenFadeTime() const { return OpenFadeTime; }
    int GetGamepadBindingCount() const { return GamepadBindings.Size(); }
    const GamepadBinding& GetGamepadBinding(int index) const { return GamepadBindings[index]; }

protected:
    Handler BackHandler = nullptr;
    Handler AcceptHandler = nullptr;
    UIEventHandler Callback = nullptr;
    SafePointer<SafePointerRoot> CallbackTarget;
    DynArray<SafePointer<UIElement>> WheelElements;
    SafePointer<UIElement> Root;
    SafePointer<UIElement> FocusElement;
    NameString Name;
    NameString OpenSound;
    NameString CloseSound;
    OstrakPanelScreen* Owner = nullptr;  // not owned
    float OpenFadeTime = 0.0f;
    float CloseDelay = 0.0f;
    DynArray<GamepadBinding> GamepadBindings;

private:
    static bool ClosePending;
    static Time CloseStartTime;  // the game clock's time at BeginClose
    static bool SceneRequestPending;
    static NameString RequestedScene;
};
