// The game states: OstrakGameStateBase and the states "Game" and "Ending".
// The game delegate owns one of each kind (with the menu state "Menu") and
// makes one current at a time: Init when it becomes current, Enter once the
// game scene exists, Tick and LateTick each logic step, Leave and Close when
// another one takes over. The overlay panel screens, input controllers and
// HUDs of the states join them with the game UI. Game thread only.
#pragma once

#include <cstdint>

#include "Core/NameString.h"
#include "Ostrak/Flow/OstrakGameFlow.h"

class OstrakGameStateBase
{
public:
    explicit OstrakGameStateBase(const char* name) : Name(name) {}
    virtual ~OstrakGameStateBase() = default;
    OstrakGameStateBase(const OstrakGameStateBase&) = delete;
    OstrakGameStateBase& operator=(const OstrakGameStateBase&) = delete;

    const NameString& GetName() const { return Name; }

    virtual void Init() {}
    // `next` is the state that takes over (null at shutdown).
    virtual void Close(OstrakGameStateBase* next) { (void)next; }
    virtual void Enter() {}
    virtual void Leave(OstrakGameStateBase* next) { (void)next; }
    virtual void Tick() {}
    virtual void LateTick() {}
    // A scene switch was requested / begins / the new game scene exists.
    virtual void OnSceneRequest(const char* sceneName) { (void)sceneName; }
    virtual void OnSceneSwitch() {}
    virtual void OnSceneCreated() {}
    virtual void OnTouchBegan(uint32_t value) { (void)value; }
    virtual void OnTouchEnded(uint32_t value) { (void)value; }
    virtual void OnAppDeactivated() {}
    virtual void SetInputController(int inputMode) { (void)inputMode; }
    // Whether the state runs a game (the "Game" state).
    virtual bool IsInGame() const { return false; }
    // The flow of a state that runs a game; null otherwise.
    virtual OstrakGameFlow* GetFlow() { return nullptr; }

private:
    NameString Name;
};

// "Game": a running game. Its flow drives the day and the night; the game
// scene's own step runs inside the state's step.
class OstrakGameStateGame : public OstrakGameStateBase
{
public:
    explicit OstrakGameStateGame(const char* name) : OstrakGameStateBase(name) {}

    void Tick() override;
    bool IsInGame() const override { return true; }
    OstrakGameFlow* GetFlow() override { return &Flow; }
    // Starts a new game (nothing to set up yet beyond the flow's start).
    void BeginGame();

private:
    OstrakGameFlow Flow;
};

// "Ending": the screens after a game is over.
class OstrakGameStateEnding : public OstrakGameStateBase
{
public:
    explicit OstrakGameStateEnding(const char* name) : OstrakGameStateBase(name) {}
};
