// OstrakDwellerControllerComponent: the component through which the player
// controls one dweller. It keeps the dweller's night job and shelter
// membership, applies comfort and pending recoveries to the parameters,
// turns the player's orders (walking, using items, attacking a marked enemy)
// into AI blackboard values that the behaviour trees and the movement act
// on, chooses the weapon in hand and the combat and crouch modes, and keeps
// the two target lists of the blackboard ("ShootTargets" for close combat,
// "HitTargets" for ranged combat) with an on-screen marker per enemy.
// Everything it does not take itself goes to the parameter component's
// handling (the dweller's Lua parameter rules). Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "Core/DynArray.h"
#include "Core/Matrix.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Core/Timer.h"
#include "Core/Vector.h"
#include "Engine/UI/UIProperties.h"
#include "Ostrak/Components/OstrakParamComponent.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakRoomWalkLink.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"

class Entity;
class OstrakGameEntity;
class UIElement;
class UIScreen;
struct OstrakItemElementConfig;
struct UIEvent;

// Releases every record of a target list and frees the list's storage (the
// markers are destroyed by the caller first).
void FreeTargetingRecords(DwellerTargetingList& list);

class OstrakDwellerControllerConfig : public OstrakParamComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakDwellerControllerConfig)
public:
    const char* GetClassName() const override { return "OstrakDwellerControllerConfig"; }
    OstrakComponent* CreateComponent() override;
    // The template of the container a killed dweller leaves behind.
    void PrefetchDependencies() override;

    // Answered to OSTRAK_EVENT_GET_GUARD_MULTIPLIER.
    float GuardMult = 1.0f;
    // The behaviour trees that stay active while the character is a guest
    // (and are paused once it has joined).
    DynArray<NameString> GuestBTTrees;
};

class OstrakDwellerControllerComponent : public OstrakParamComponent
{
    RTTI_DECLARE_CLASS(OstrakDwellerControllerComponent)
public:
    // The dweller's night jobs (the names of the main parameters' NightJobs).
    enum : int32_t
    {
        STATE_SLEEP = 0,
        STATE_SLEEP_IN_BED = 1,
        STATE_GUARD = 2,
        STATE_WEAPON_GUARD = 3,
        STATE_SCAVENGE = 4,
        STATE_NONE = 5,
    };

    explicit OstrakDwellerControllerComponent(OstrakDwellerControllerConfig* config = nullptr);
    ~OstrakDwellerControllerComponent() override;

    const char* GetClassName() const override { return "OstrakDwellerControllerComponent"; }
    uint32_t HasSaveState() const override { return 1; }
    void OnAfterDeserialize(uint32_t flags) override;
    void OnAddToHost(OstrakComponentHost* host) override;
    void OnRemoveFromHost(OstrakComponentHost* host) override;
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

    const OstrakDwellerControllerConfig* GetControllerConfig() const { return ControllerConfig; }
    // Whether the character's blackboard holds that "Attitude" (without
    // creating the value).
    static bool HasAttitude(OstrakGameEntity* character, const NameString& attitude);
    // The dweller (null before the component has a host or when the host is
    // no game entity's).
    OstrakGameEntity* GetDweller() const;

    // ---- Targets
    void AddTarget(Entity* entity);
    void RemoveTarget(Entity* entity);
    void HideTargetMarkers();
    void ShowTargetMarkers();
    void DisableTargetMarkers();
    void EnableTargetMarkers();
    void RememberAttacker(Entity* entity);
    void AgeAttackers(float dt);
    void UpdateTargetPriorities();
    // The marker under the tap wins by priority (ranged list first); the
    // markers' selection candidates are those of the screen (null: the HUD).
    void SelectTargetAtTap(const Vector& tap, bool run, UIScreen* screen = nullptr);
    void SetForcedTarget(Entity* entity, bool run);
    void SetForcedCloseCombatTarget(Entity* entity, bool run, bool attackedFromBack);
    void InjectAttack(Entity* entity);
    void UpdateTargetWeaponIcon(DwellerTargetingRecord& record);
    // Steps 4 to 6 of the update: both lists, the movement check, can-shoot
    // and the announcement of the first ranged target.
    void UpdateTargets(float dt);
    // The lists in the dweller's blackboard (null without a dweller).
    DwellerTargetingList* GetCloseCombatTargets() const;
    DwellerTargetingList* GetRangedTargets() const;

    // ---- Weapons, combat mode and orders
    float GetCloseCombatRange();
    int32_t CountUsableWeapons(bool& hasMelee, bool& anyGun);
    void UpdateWeaponAvailability();
    bool CycleWeapon(int32_t step);
    void CheckWeaponSelection();
    void SetCombatMode(bool mode);
    void EnterCombatMode();
    void LeaveCombatMode();
    void GetWeapons(OstrakDwellerWeapons& answer);
    void TakeWeapon(const NameString& name);
    void UseItem(OstrakItemUseRequest& request);
    void OrderGoTo(const Vector& position, bool run);
    void GoTo(const Matrix& transform, bool run, QVOstrakItemAction* target);
    void SetForcedDestination(const Matrix& transform, bool run, QVOstrakItemAction* target);
    void EnterCrouchMode();
    void LeaveCrouchMode();

    // ---- Sleeping places and random placement
    // A taken spawn point (entity flag); placements never clear it.
    static constexpr uint32_t SPAWNPOINT_TAKEN_FLAG = 0x1000;
    // Puts the dweller to sleep: into the bed of that index (a kid always
    // into bed 0), onto a new mat on the floor, or - when it is not tired -
    // to a random spawn point. -1: no bed offered. An index with no bed
    // behind it gives a mat where the dweller stands.
    void RequestSleep(int32_t index);
    // Moves the dweller to a free spawn point of the scenario (a kid to a
    // child's point first) picked with rand(), and marks the point taken.
    void PlaceInRandomPosition();
    // Creates the "SleepingFloor" mat at the dweller's place, turned as its
    // sleeping action wants; null when it cannot be created. `action` gets
    // the mat's sleeping action (null when it has none).
    OstrakItemEntity* CreateSleepingMat(QVOstrakItemAction*& action);

    // ---- Saved state
    int32_t DwellerState = STATE_NONE;
    int32_t ComfortState = 0;
    int32_t DaysSinceJoin = -1;
    DynArray<OstrakApplyRecoveryInfo> Recovery;

    // ---- Run-time state (public for the scripts' views and the tests)
    SafePointer<QVOstrakItemAction> CurrentAction;
    uint32_t FocusStamp = 0;
    Entity* AnnouncedTarget = nullptr;  // plain: only compared
    uint64_t NextMarkerId = 0;
    bool InShootingSeries = false;
    int32_t MarkerVisibilityCounter = 1;
    int32_t MarkerEnableCounter = 1;
    bool Focused = false;
    bool InCoverBothSides = false;
    bool DuringMovement = false;
    bool SpecialMovement = false;
    bool CombatCooldownPending = false;
    bool CanShoot = true;
    bool HasAmmo = false;
    bool WeaponSwitching = false;
    bool UseKnifeInCloseCombat = false;
    bool HasUsableWeapon = false;
    SafePointer<Entity> SelectionEffect;
    bool CombatMode = false;
    int32_t WeaponIndex = -1;
    int32_t UsableWeaponCount = 0;
    bool AttackingFromShadow = false;
    float AttackFromShadowTimer = 0.0f;
    bool CrouchMode = false;
    struct PendingWalk
    {
        Time Stamp;
        Matrix Transform = Matrix::ONE;
        SafePointer<QVOstrakItemAction> Target;
        bool Pending = false;
    } PendingWalkOrder;
    bool RunRequested = true;
    bool RunningTag = false;
    float RunningTagTimer = 0.0f;
    bool DangerMusic = false;
    bool AttackedFromBack = false;
    struct RecentAttacker
    {
        SafePointer<Entity> Attacker;
        float Age = 0.0f;
    };
    DynArray<RecentAttacker> RecentAttackers;
    // The bed index of the latest sleep request (-1: none offered) and the
    // number of sleep and random-placement requests heard.
    int32_t RequestedSleepIndex = -1;
    int32_t SleepRequests = 0;
    int32_t PlaceRequests = 0;
    // The comfort the latest parameter tick applied (after the stimulants).
    int32_t LastComfort = 0;

private:
    void JoinSetup();
    void PauseOrRestartTrees(bool guest);
    void OnFocus(bool focused);
    void OnDayBegin();
    void ApplyRecovery();
    void ApplyComfort();
    void ProcessParameterChanges();
    void LeaveShelter();
    void Update();
    void UpdatePendingWalk();
    void UpdateTimers(float dt);
    void UpdateDangerMusic();
    void OnBeingShot();
    void EnterCloseCombatState(Entity* opponent);
    void OnInventoryChanged(int equipmentChanged);
    void RefreshHudSelection();
    // Moves every record of `from` farther than `range` (3D) into `to`,
    // setting its close-combat flag to `closeCombat`.
    void MoveFarRecords(DwellerTargetingList& from, DwellerTargetingList& to, float range, bool closeCombat);
    bool UpdateListRecord(DwellerTargetingList& list, int index, const Vector& position, float range, bool ranged);
    void SetRecordsCrosshairs(bool visible, bool track);
    void SetRecordsEnabled(bool enabled);
    void ApplyCrouchMode(bool crouch);
    bool IsTargetAttackable(Entity* target);
    const OstrakItemElementConfig* GetCarriedDefinition() const;
    void CarryItem(const NameString& name, uint8_t flag);
    static void OnMarkerClick(SafePointerRoot* agent, const UIEvent& event);
    static void OnMarkerDoubleClick(SafePointerRoot* agent, const UIEvent& event);

    OstrakDwellerControllerConfig* ControllerConfig = nullptr;
    bool InventoryListenerAdded = false;
};
