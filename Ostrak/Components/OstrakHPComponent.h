// OstrakHPComponent: a character's hit points. It takes every hit
// (OSTRAK_EVENT_REDUCEHP) that shots, close combat and scripts deal, applies
// the "Shield" parameter, kills the character at zero, remembers the hit on
// the blackboard ("HPReducers") for the behaviour, shows the hit and asks the
// movement component for a reaction, keeps the HUD bar over the character
// and follows the "Wounded" parameter. Game thread only.
#pragma once

#include <cstdint>

#include "Ostrak/Entities/OstrakComponentBase.h"

struct OstrakHitRecord;
class UIElement;

class OstrakHPComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakHPComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakHPComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    float Health = 10.0f;
    bool VisibleInUI = true;
};

class OstrakHPComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakHPComponent)
public:
    explicit OstrakHPComponent(OstrakHPComponentConfig* config = nullptr);

    const char* GetClassName() const override { return "OstrakHPComponent"; }
    // Full hit points, then the HUD bar when the character shows one.
    void OnAddToHost(OstrakComponentHost* host) override;
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

    // One hit, in full (see the header comment); sets hit.Killed.
    void TakeHit(OstrakHitRecord& hit);
    // Ages the blackboard's hits and shows or hides the bar.
    void Update();
    // CurrentHP from "Wounded" of "WoundedMaxValue" (item entities only).
    void SyncWithWounded();

    // The maximum: the config's Health, 1 when that is not positive.
    float GetHealth() const { return Health; }
    float CurrentHP = 0.0f;

    UIElement* GetHPBar() const { return HPBar; }

private:
    void UpdateBar();
    void HideBar();
    void ShowHitVisualization(const OstrakHitRecord& hit);
    void AskHitReaction(const OstrakHitRecord& hit);

    float Health = 10.0f;
    bool VisibleInUI = true;
    UIElement* HPBar = nullptr;
    UIElement* HPBarFrame = nullptr;
    UIElement* HPBarFill = nullptr;
    bool HPBarShown = true;
    float LoggedHP = -1.0f;
};
