// OstrakSniperLocationComponent: an unseen sniper covering an open area of
// a scavenge location. It watches the sniper trigger (the area under fire)
// and cover triggers (hiding places in it): characters in the area and in
// no cover are exposed; the sniper aims at the one exposed longest, shoots
// it after an aim time and reloads. With only covered characters in the
// area it sometimes hits their cover, which restarts a miss effect near
// them. Covered dwellers standing idle play a hiding animation. Game thread
// only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Engine/Scene/Entity.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

class OstrakSniperLocationComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakSniperLocationComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakSniperLocationComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    float ReloadTimeMin = 1.0f;
    float ReloadTimeMax = 1.0f;
    float CoveredReloadTimeMin = 1.0f;
    float CoveredReloadTimeMax = 1.0f;
    float AimTimeMin = 1.0f;
    float AimTimeMax = 1.0f;
    float DamageMin = 1.0f;
    float DamageMax = 1.0f;
    // Around a covered character, where miss effects are looked for.
    float EffectRange = 20.0f;
    NameString SniperTriggerName;
    // Shared by all cover triggers.
    NameString CoverTriggersName;
    NameString MissEffectsName;
    float CoverHitOnCoveredPeopleProbability = 0.5f;
    // The hiding animation of covered dwellers.
    NameString AnimationName;
    // When set, every sniper sound is played at this entity.
    NameString SourceOfSoundEntityName;
    NameString OverrideSufferAnimation;
};

// One character known to the sniper.
struct OstrakSniperTarget
{
    int32_t CoverCount = 0;
    bool InSniperTrigger = false;
    SafePointer<Entity> Character;
    // Clock ticks; the largest value while never exposed.
    int64_t ExposedSince = INT64_MAX;
};

class OstrakSniperLocationComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakSniperLocationComponent)
public:
    explicit OstrakSniperLocationComponent(OstrakSniperLocationComponentConfig* config = nullptr);

    const char* GetClassName() const override { return "OstrakSniperLocationComponent"; }
    // Puts its delegates on the sniper trigger and the cover triggers.
    void OnAddToHost(OstrakComponentHost* host) override;
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

    // The triggers' notifications, for the first game entity up the
    // parents of what entered or left.
    void OnSniperTriggerEnter(Entity* character);
    void OnSniperTriggerExit(Entity* character);
    void OnCoverTriggerEnter(Entity* character);
    void OnCoverTriggerExit(Entity* character);
    void Update();

    DynArray<OstrakSniperTarget> SniperTargets;
    int64_t NextShotTime = 0;
    int64_t AimEndTime = 0;
    // Index into SniperTargets; -1 none, -2 a target that has just gone.
    int32_t CurrentTarget = -1;
    int32_t TargetsInSniperTrigger = 0;
    SafePointer<Entity> SoundSource;

private:
    int FindTarget(const Entity* character) const;
    // Drops the entry, keeping CurrentTarget on the same character; true
    // when the removed entry was the current target.
    bool RemoveTarget(int index);
    void Reload();
    void SelectTarget(bool afterCover);
    void Shoot();
    void ShootAtCover();
    void PlayShot(Entity* at);
    int64_t SecondsToTicks(float seconds) const;

    const OstrakSniperLocationComponentConfig* SniperConfig = nullptr;
};

// Put on a trigger: tells the component of what enters and leaves. Holds
// the component weakly, so a trigger outliving it reports nothing.
class OstrakSniperTriggerDelegate : public EntityGameplayDelegate
{
public:
    OstrakSniperTriggerDelegate(OstrakSniperLocationComponent* component, bool cover)
        : Component(component), Cover(cover)
    {
    }
    void OnTriggerEntered(Entity* entity) override;
    void OnTriggerExited(Entity* entity) override;

    SafePointer<OstrakSniperLocationComponent> Component;
    bool Cover = false;
};
