// OstrakUIPanelCinematics: the "Cinematics" panel, a sequence of videos,
// texts and pauses played one entry after another (the game's intro when the
// menu is first entered, a trigger's clip over the running game). It closes
// after the last entry; a skip ends only the current entry, the back key ends
// the whole sequence. While it plays, the overlay screen it was opened on is
// black and hides the scene and the screens below; its close (or its being
// left without one) gives both back. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Timer.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/UI/OstrakUIPanel.h"

class OstrakUIPanelCinematicsParams : public OstrakUIPanelParams
{
public:
    const char* GetClassName() const override { return "OstrakUIPanelCinematicsParams"; }

    // The entries to play; null: the main parameters' intro sequence.
    DynArray<OstrakIntroSequenceEntry>* Sequence = nullptr;
    bool Skippable = false;
};

class OstrakUIPanelCinematics : public OstrakUIPanel
{
public:
    void Init(OstrakPanelScreen* owner, UIElement* root) override;
    void Open(OstrakUIPanelParams* params) override;
    void Update() override;
    // Stops a playing video and gives the cursor, the scene and the screens
    // below back.
    void BeginClose(void* argument) override;
    // Left without a close (another panel took its place): the scene and the
    // screens below are given back all the same.
    void OnHidden() override;

    // Ends the current entry at once.
    void SkipStep(void* argument);
    // Ends the whole sequence: the next update closes the panel.
    void SkipAll(void* argument);

    bool IsStepRunning() const;
    // Whether the video engine still plays the clip this panel started.
    bool IsOwnVideoPlaying() const;
    int32_t GetIndex() const { return Index; }
    int32_t GetStepType() const { return StepType; }
    int GetEntryCount() const { return Sequence ? Sequence->Size() : 0; }

private:
    void StartEntry(const OstrakIntroSequenceEntry& entry);
    void StartTimedStep(const Time& now);
    static void OnBackButton(SafePointerRoot* agent, const UIEvent& event);
    // Blacks the overlay screen out and makes it hide the scene; once only
    // until ReleaseScreen.
    void HoldScreen();
    // The overlay screen's own colour again, and its scene blocking as it
    // was before HoldScreen.
    void ReleaseScreen();

    SafePointer<UIElement> VideoParent;
    SafePointer<UIElement> TextParent;
    SafePointer<UIElement> Text;
    SafePointer<UIElement> ImageParent;
    SafePointer<UIElement> SaveInfoParent;  // not in the recipes
    SafePointer<UIElement> SaveInfoText;
    DynArray<OstrakIntroSequenceEntry>* Sequence = nullptr;
    Time StepStart;
    bool StepTimed = false;  // a text, pause or save-information step runs
    bool Skippable = false;
    int32_t Index = 0;
    int32_t StepType = -1;
    // The video engine's play count just after this panel's clip started;
    // -1 before it starts one.
    int32_t OwnPlay = -1;
    // The screen this panel blacked out, and whether it hid the scene
    // before.
    SafePointer<OstrakPanelScreen> HeldScreen;
    bool HeldScreenBlocked = false;
};
