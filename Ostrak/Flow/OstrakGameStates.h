// The game states: OstrakGameStateBase and the states "Game" and "Ending".
// The game delegate owns one of each kind (with the menu state "Menu") and
// makes one current at a time: Init when it becomes current, Enter once the
// game scene exists, Tick and LateTick each logic step, Leave and Close when
// another one takes over. Every state has an overlay panel screen for its
// panels and an ordered list of input controllers whose last entry is the
// active one. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Ostrak/Flow/OstrakGameFlow.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Ostrak/UI/OstrakPanelScreen.h"

class QVOstrakGamerProfile;

class OstrakGameSetup;
class OstrakInputController;

class OstrakGameStateBase : public SafePointerRoot
{
public:
    explicit OstrakGameStateBase(const char* name) : Name(name) {}
    // Releases the overlay screen and deletes the controllers.
    ~OstrakGameStateBase() override;
    OstrakGameStateBase(const OstrakGameStateBase&) = delete;
    OstrakGameStateBase& operator=(const OstrakGameStateBase&) = delete;

    const NameString& GetName() const { return Name; }

    // Creates the overlay screen (asserting there is none), makes a visible
    // one block the game view's input and appends it to the screen stack.
    virtual void Init();
    // Shuts the overlay screen down. `next` is the state that takes over
    // (null at shutdown).
    virtual void Close(OstrakGameStateBase* next);
    virtual void Enter() {}
    virtual void Leave(OstrakGameStateBase* next) { (void)next; }
    // Each controller's step, then the open panel's update.
    virtual void Tick();
    // The open panel's input; then, unless a visible screen blocks the
    // game's input, each controller's input.
    virtual void LateTick();
    // A scene switch was requested / begins / the new game scene exists.
    virtual void OnSceneRequest(const char* sceneName) { (void)sceneName; }
    virtual void OnSceneSwitch() {}
    virtual void OnSceneCreated() {}
    virtual void OnTouchBegan(uint32_t value) { (void)value; }
    virtual void OnTouchEnded(uint32_t value) { (void)value; }
    virtual void OnKeyPress(uint32_t key);
    virtual void OnChar(uint32_t character);
    virtual void OnAppDeactivated() {}
    // The base creates the default controller when there is none.
    virtual void SetInputController(int inputMode);
    // Reactivates every controller; with none, adds the default controller
    // and activates it.
    virtual void ActivateInputControllers();
    // Prefetches the state's UI templates.
    virtual void PreloadUI();
    // Whether the state runs a game (the "Game" state).
    virtual bool IsInGame() const { return false; }
    // The flow of a state that runs a game; null otherwise.
    virtual OstrakGameFlow* GetFlow() { return nullptr; }

    // At the start of every logic and paused step: unless the active (last)
    // controller claims the input, each other controller that claims it, in
    // order, swaps places with the last one.
    void PromoteInputController();

    OstrakPanelScreen* GetOverlayScreen() const { return OverlayScreen.Get(); }
    int GetInputControllerCount() const { return InputControllers.Size(); }
    const DynArray<OstrakInputController*>& GetInputControllers() const { return InputControllers; }
    OstrakInputController* GetInputController(int index) const { return InputControllers[index]; }
    // Appends an owned controller; it becomes the active one.
    void AddInputController(OstrakInputController* controller) { InputControllers.Add(controller); }
    void DeleteInputControllers();

protected:
    SafePointer<OstrakPanelScreen> OverlayScreen;
    DynArray<OstrakInputController*> InputControllers;  // owned; the last is active

private:
    NameString Name;
};

// "Game": a running game in the shelter or at a scavenge location. It builds
// the in-game panels for phones or tablets, owns the HUD and the day/night
// flow, starts or loads a game and drives the flow every step.
class OstrakGameStateGame : public OstrakGameStateBase
{
public:
    // The value of the configured input mode that stands for the gamepad
    // and the touches together.
    static constexpr int INPUTMODE_GAMEPAD_AND_TOUCH = 5;

    explicit OstrakGameStateGame(const char* name) : OstrakGameStateBase(name) {}
    ~OstrakGameStateGame() override;

    void Init() override;
    void Close(OstrakGameStateBase* next) override;
    void Enter() override;
    void Leave(OstrakGameStateBase* next) override;
    void Tick() override;
    void LateTick() override;
    void OnSceneSwitch() override;
    void OnSceneCreated() override;
    void OnAppDeactivated() override;
    // Activates the last controller of that mode, or creates one (gamepad,
    // pointer or touch; other modes create none).
    void SetInputController(int inputMode) override;
    void PreloadUI() override;
    bool IsInGame() const override { return true; }
    OstrakGameFlow* GetFlow() override { return Flow; }
    OstrakHudScreen* GetHudScreen() const { return HudScreen.Get(); }

    // Starts a new game (newGame) or continues the profile's current save;
    // `setup` is a prepared game setup to copy, or null. A save to continue
    // that does not read begins a new game, tells the player so and keeps
    // the profile's records unwritten until the message is closed.
    void BeginGame(bool newGame = true, const OstrakGameSetup* setup = nullptr);

    // The game to continue did not read and a new one has begun.
    void ReportUnreadableSave(QVOstrakGamerProfile& profile);
    // Within Close: the state's panels are being taken down.
    bool IsClosing() const { return Closing; }

    // The HUD of the current "Game" state of the game delegate, or null.
    static OstrakHudScreen* GetCurrentHud();
    // Whether the story pack's timeline runs (read by the HUD and panels).
    static bool IsStoryPack() { return StoryPack; }

private:
    SafePointer<OstrakHudScreen> HudScreen;
    OstrakGameFlow* Flow = nullptr;  // owned; null until Init
    // Whether BeginGame has run: a game is running (the flow made by the
    // next Init learns it too).
    bool GameBegun = false;
    // Opens the message of ReportUnreadableSave once the state has its screen.
    void ShowUnreadableSaveMessage();

    // The message that the game to continue could not be read, and whether
    // it still waits for the state's screen.
    OstrakMessageBoxParams UnreadableSaveMessage;
    bool UnreadableSaveMessagePending = false;
    // Tells the player when the profile could not write a record; shown
    // once the state has its screen.
    void ShowFailedSaveMessage();
    OstrakMessageBoxParams FailedSaveMessage;
    bool FailedSaveMessagePending = false;
    bool Closing = false;
    static bool StoryPack;
};

// "Ending": the screens after a game is over.
class OstrakGameStateEnding : public OstrakGameStateBase
{
public:
    explicit OstrakGameStateEnding(const char* name) : OstrakGameStateBase(name) {}

    void Init() override;
    void Close(OstrakGameStateBase* next) override;
    void Enter() override;
    void Leave(OstrakGameStateBase* next) override;
    void PreloadUI() override;
};
