// OstrakGamepadInputController: the game's controller for gamepad input
// (INPUTMODE_GAMEPAD). It moves the selected dweller with the left stick,
// steers the camera with the right stick, highlights the action button of a
// nearby item nearest the dweller's head so that the pad can press it,
// cycles the dweller, the highlighted button, the combat target and the
// weapon, starts attacks, and keeps the pad's vibrations. Input modes get the pad first. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"
#include "Ostrak/UI/OstrakGameInputController.h"

class Entity;
class UIElement;

// The game's gamepad binding entries this controller reads (indices of
// GamepadAction).
enum : int
{
    PADBINDING_UNLOCK = 0,
    PADBINDING_PRESS_BUTTON = 2,
    PADBINDING_NEXT_DWELLER = 4,
    PADBINDING_PREVIOUS_DWELLER = 5,
    PADBINDING_NEXT_BUTTON = 6,
    PADBINDING_PREVIOUS_BUTTON = 7,
    PADBINDING_MOVEMENT_MODE_1 = 10,
    PADBINDING_MOVEMENT_MODE_2 = 11,
    PADBINDING_NEXT_TARGET = 17,
    PADBINDING_PREVIOUS_TARGET = 18,
    PADBINDING_NEXT_WEAPON = 19,
    PADBINDING_PREVIOUS_WEAPON = 20,
    PADBINDING_ATTACK = 21,
    PADBINDING_ZOOM_IN = 26,
    PADBINDING_ZOOM_OUT = 27,
};

class OstrakGamepadInputController : public OstrakGameInputController
{
public:
    ~OstrakGamepadInputController() override;
    void Activate() override;
    void ProcessInput() override;
    // The base's step, then the vibrations.
    void Update() override;
    void OnDwellerSelected() override;
    void SetHighlightEnabled(bool enabled) override;
    void AddVibration(float left, float right, float duration) override;
    int GetInputMode() const override { return INPUTMODE_GAMEPAD; }
    void OnItemButtonsChanged() override { RefreshNearbyItems(true); }

    // The nearby items of the selected dweller and their buttons afresh.
    void RefreshNearbyItems(bool keep);
    // Chooses the highlighted button among the nearby items' buttons: the one
    // nearest the dweller's head on screen while it moves (or afresh), else
    // the remembered one.
    void ChooseHighlightedButton(bool keep);
    // +1 or -1 through the item buttons, wrapping.
    void CycleHighlightedButton(int step);
    // +1 or -1 through the dweller's weapons; past the first leaves combat,
    // out of combat a step forward enters it.
    void CycleWeapon(int step);
    // +1 or -1 through the combat targets whose markers are on screen, in
    // the order of their bearing from the dweller, wrapping (only in
    // combat on a location).
    void CycleTarget(int step);

    UIElement* GetHighlightedButton() const { return HighlightedButton.Get(); }
    UIElement* GetTargetElement() const { return TargetElement.Get(); }
    Entity* GetTargetEntity() const { return TargetEntity.Get(); }
    bool IsTargetPresetPending() const { return TargetPresetPending; }
    int GetItemButtonCount() const { return ItemButtons.Size(); }
    UIElement* GetItemButton(int index) const { return ItemButtons[index].Get(); }
    int GetVibrationCount() const { return Vibrations.Size(); }
    const Vector& GetLookVector() const { return LookVector; }
    const Vector& GetCameraOffset() const { return CameraOffset; }

    // Screen point of an item button or a target marker (its selection
    // candidate's centre on the HUD); tests answer from a table.
    static bool (*ButtonScreenPoint)(UIElement* button, Vector& out);
    static bool DefaultButtonScreenPoint(UIElement* button, Vector& out);

private:
    struct Vibration
    {
        float Left;
        float Right;
        float Remaining;
    };
    void Highlight(UIElement* button);
    void Unhighlight();
    void Move(OstrakGameEntity* dweller);
    void UpdateCamera(OstrakGameEntity* dweller);
    void RunBindings();
    // Each pass on a location: picks a first target on entering combat,
    // applies a highlight that waited for its marker, and aims the dweller.
    void UpdateTargeting(OstrakGameEntity* dweller);
    void SetTarget(UIElement* element, Entity* entity);
    bool IsDwellerMoving(OstrakGameEntity* dweller);

    Vector CameraOffset;
    Vector LookVector;
    Vector LastDwellerPosition;
    DynArray<SafePointer<OstrakItemEntity>> NearbyItems;
    DynArray<SafePointer<UIElement>> ItemButtons;
    SafePointer<OstrakItemEntity> NearestItem;
    SafePointer<UIElement> HighlightedButton;
    int32_t HighlightedButtonId = 0;
    SafePointer<UIElement> TargetElement;  // the marker of the current combat target
    SafePointer<Entity> TargetEntity;
    bool TargetPresetPending = false;  // the marker was hidden when it became the target
    DynArray<Vibration> Vibrations;
    bool Reselect = true;
    bool HighlightDisabled = false;
};
