// OstrakCombatComponent: the combat answers of a character that can fight.
// It shoots and animates nothing itself: it computes ranged hit chances and
// damage, decides close combats (who wins, where both stand, which states
// they enter, the damage, cooldowns and stamina costs when the animations are
// over) and keeps the cooldown and the recent shooting and fast movement the
// ranged chances read. Game thread only.
#pragma once

#include <cstdint>

#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

class Entity;
class OstrakGameEntity;
struct OstrakDistantCombatQuery;

class OstrakCombatComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakCombatComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakCombatComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    float BaseHitProbability = 0.5f;
    float BaseCloseCombatHitProbability = 0.5f;
    float FluctuationPeriod = 1.0f;
    float FluctuationAmplitude = 0.0f;
    float FluctuationAmplitudeCutoff = 0.0f;
};

class OstrakCombatComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakCombatComponent)
public:
    explicit OstrakCombatComponent(OstrakCombatComponentConfig* config = nullptr);

    const char* GetClassName() const override { return "OstrakCombatComponent"; }
    // The host becomes attackable while the component is on it.
    void OnAddToHost(OstrakComponentHost* host) override;
    void OnRemoveFromHost(OstrakComponentHost* host) override;
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

    // Ranged chance, damage and flags of a shot from the host at query.Target.
    void CalculateDistantCombat(OstrakDistantCombatQuery& query);
    // The close-combat hit chance of attacker against defender, computed with
    // this component's config and phase; special: an attack from the shadow
    // or from behind.
    float GetCloseCombatHitProbability(OstrakGameEntity* attacker, OstrakGameEntity* defender, bool& special) const;
    void BeginCloseCombat(OstrakGameEntity* target);
    void JoinCloseCombat(OstrakGameEntity* target);
    // One game step of dt seconds.
    void Update(float dt);
    // The damage the attacker deals with this component's WinProbability,
    // sent to the victim; whether it killed.
    bool DealCloseCombatDamage(OstrakGameEntity* attacker, OstrakGameEntity* victim, int32_t hitType, float multiplier,
                               float angle);

    const OstrakCombatComponentConfig& GetConfig() const;

    bool DuringCloseCombat = false;
    bool CloseCombatResolved = false;
    SafePointer<Entity> Opponent;
    float CombatCooldown = 0.0f;
    bool WaitingForCloseCombat = false;
    SafePointer<Entity> PendingOpponent;
    // Seconds on the component's game clock (advanced by the update step).
    double LastShotTime = 0.0;
    double LastFastMoveTime = 0.0;
    bool IsMovingFast = false;
    float WinProbability = 0.0f;
    bool SpecialAttack = false;
    bool InstantKill = false;
    NameString OpponentWeaponTag;
    float FluctuationPhase = 0.0f;
    int32_t DwellersInSight = 0;
    float TimeSinceAnyDwellerInSight = 1000.0f;
    NameString PreviousCarriedItem;
    uint32_t CloseCombatCount = 0;
    bool WeaponSwapped = false;
    double Now = 0.0;

private:
    OstrakGameEntity* Host() const;
    void StartCloseCombat(OstrakGameEntity* target);
    void Resolve();
    void TakeCloseCombatWeapon();
    void FinishCloseCombat();
    void OnFinish(float cooldown, bool won);
    void ExtendCooldown(float time);
    void TagOpponentWeapon(OstrakGameEntity* other);
    void Simulate(Entity* opponent, Entity*& winner, float& damage);
    bool PerformsCoverAction(OstrakGameEntity* character, const Vector& shooter, const Vector& target) const;
    void UpdateFastMovement();

    OstrakCombatComponentConfig* Config = nullptr;
};
