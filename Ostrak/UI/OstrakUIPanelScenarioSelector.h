// OstrakUIPanelScenarioSelector: the board of pinned scenario photographs
// shown before a new game ("ScenarioSelector", and in story mode
// "ScenarioSelector_KV"). Each pin shows a scenario's picture and its
// starting characters; scenarios beyond the player's complication tier are
// stamped as locked or hidden. A pick (or the random button) starts a new
// game, after a confirmation when an unfinished saved game would be lost.
// Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "Core/NameString.h"
#include "Ostrak/Flow/OstrakGameSetup.h"
#include "Ostrak/UI/OstrakPanelScreen.h"
#include "Ostrak/UI/OstrakUIPanel.h"

class OstrakUIPanelScenarioSelector : public OstrakUIPanel
{
public:
    // storyMode 0: the classic board; 1: the story board.
    explicit OstrakUIPanelScenarioSelector(int32_t storyMode) : StoryMode(storyMode) {}

    void Init(OstrakPanelScreen* owner, UIElement* root) override;
    void Open(OstrakUIPanelParams* params) override;
    // Clears the game-start lock and the screen's covers-below flag.
    void BeginClose(void* argument) override;
    void DoActivate() override;
    void OnAfterActivate() override;
    // The start confirmation was left: YES starts the game.
    void OnChildPanelClosed(const UIEvent& event) override;

    void RebuildPins();
    void UpdatePageButtons();
    void PageLeft();
    void PageRight();
    // The pick of the scenario at that index of the list (beyond the list:
    // random), then the start request.
    void ChooseScenario(uint64_t index);
    void ChooseRandom();

    // The scenario index range of this board.
    int GetFirstScenario() const;
    int GetEndScenario() const;
    // The names of the dweller set's starting characters, joined by ", ";
    // containsChild (when given) tells whether one of them is a child.
    static std::string BuildNamesText(const NameString& dwellerSetName, bool* containsChild = nullptr);

    int32_t GetPageOffset() const { return PageOffset; }
    const NameString& GetSelectedScenario() const { return SelectedScenario; }
    bool IsForceNewContent() const { return Setup.ForceNewContent; }
    void ToggleForceContent();

private:
    void RequestStart();
    void StartGame();

    static void OnCustom(SafePointerRoot* agent, const UIEvent& event);
    static void OnRandom(SafePointerRoot* agent, const UIEvent& event);
    static void OnBack(SafePointerRoot* agent, const UIEvent& event);
    static void OnLeft(SafePointerRoot* agent, const UIEvent& event);
    static void OnRight(SafePointerRoot* agent, const UIEvent& event);
    static void OnForceContent(SafePointerRoot* agent, const UIEvent& event);
    static void OnForceHelp(SafePointerRoot* agent, const UIEvent& event);
    static void OnPin(SafePointerRoot* agent, const UIEvent& event);

    NameString SelectedScenario;
    SafePointer<UIElement> ForceContentButton;
    SafePointer<UIElement> ForceHelpButton;
    OstrakGameSetup Setup;
    int32_t StoryMode = 0;
    int32_t PageOffset = 0;
    int32_t PinsPerPage = 3;
    SafePointer<UIElement> LeftButton;
    SafePointer<UIElement> RightButton;
    SafePointer<UIElement> RandomButton;
    OstrakMessageBoxParams ConfirmParams;
    OstrakMessageBoxParams HelpParams;
};
