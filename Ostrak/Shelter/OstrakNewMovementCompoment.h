// OstrakNewMovementComponent: walks, runs, climbs, turns, opens doors and
// plays the body animations of one character along paths of the shelter's
// walking graph. Made by OstrakWalkerConfig (OstrakWalkingConfig.h); the rest
// of the game talks to it only through game events sent to the character's
// component host.
//
// The class is spread over several units:
//   OstrakNewMovementCompoment.cpp          data, construction, events
//   OstrakNewMovementComponentUpdate.cpp    the per-step update, link
//                                           traversal, walking, occupancy
//   OstrakNewMovementComponentStates.cpp    the other movement states
//   OstrakNewMovementComponentGoTo.cpp      go-to requests, path preparation
//   OstrakNewMovementComponentStopping.cpp  stops, leaving the level,
//                                           repositioning, path queries
//   OstrakNewMovementComponentAnimation.cpp animation starts, turning,
//                                           locomotion animation choice
//
// Walking-graph occupancy is shared by all characters through OccupiedLinks
// and ReservedNodesVector (below). Game thread only; no locks.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Matrix.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Core/Timer.h"
#include "Core/Vector.h"
#include "Engine/Framework/FloatTransition.h"
#include "Engine/Meshes/AnimationParams.h"
#include "Engine/Meshes/BaseAnimation.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/OstrakSceneSound.h"
#include "Ostrak/Shelter/OstrakShelter.h"
#include "Ostrak/Tasks/AnimationRequest.h"
#include "Ostrak/Tasks/MovementRequest.h"

class Entity;
class MeshEntity;
class OstrakGameEntity;
class OstrakItemEntity;
class OstrakNewMovementComponent;
class OstrakPathQuery;
class OstrakWalkerConfig;
struct OstrakGamepadMove;
struct OstrakCloseCombatEnter;
class QVOstrakItemAction;
class UIElement;

// Movement states (MovementState). 3, 10 and 48 to 53 are never entered.
enum : int32_t
{
    OSTRAKMOVEMENTSTATE_IDLE = 0,
    OSTRAKMOVEMENTSTATE_NEXTLINK = 1,
    OSTRAKMOVEMENTSTATE_WALK = 2,
    OSTRAKMOVEMENTSTATE_SPECIAL_TURN = 4,
    OSTRAKMOVEMENTSTATE_SPECIAL_APPROACH = 5,
    OSTRAKMOVEMENTSTATE_SPECIAL_PLAY = 6,
    OSTRAKMOVEMENTSTATE_LADDERDOWN_TURN = 7,
    OSTRAKMOVEMENTSTATE_LADDERDOWN_START = 8,
    OSTRAKMOVEMENTSTATE_LADDERDOWN_PLAY = 9,
    OSTRAKMOVEMENTSTATE_TURNTOPOINT = 11,
    OSTRAKMOVEMENTSTATE_WAITFORLINK = 12,
    OSTRAKMOVEMENTSTATE_ACTION_START = 13,
    OSTRAKMOVEMENTSTATE_ACTION_ALIGN = 14,
    OSTRAKMOVEMENTSTATE_ACTION_ENTER = 15,
    OSTRAKMOVEMENTSTATE_ACTION_LOOPSTART = 16,
    OSTRAKMOVEMENTSTATE_ACTION_LOOP = 17,
    OSTRAKMOVEMENTSTATE_COVER_ATTACKBEGIN = 18,
    OSTRAKMOVEMENTSTATE_COVER_ATTACK = 19,
    OSTRAKMOVEMENTSTATE_COVER_ATTACKEND = 20,
    OSTRAKMOVEMENTSTATE_COVER_ATTACKIDLE = 21,
    OSTRAKMOVEMENTSTATE_COVER_ATTACKBEGINFROMLEAN = 22,
    OSTRAKMOVEMENTSTATE_COVER_BACKTOLOOP = 23,
    OSTRAKMOVEMENTSTATE_COVER_LEAN = 24,
    OSTRAKMOVEMENTSTATE_COVER_LEANTOATTACK = 25,
    OSTRAKMOVEMENTSTATE_ACTION_EXIT = 26,
    OSTRAKMOVEMENTSTATE_ACTION_EXITFAST = 27,
    OSTRAKMOVEMENTSTATE_ACTION_END = 28,
    OSTRAKMOVEMENTSTATE_ACTION_CUSTOMANIM = 29,
    OSTRAKMOVEMENTSTATE_ACTION_HIT = 30,
    OSTRAKMOVEMENTSTATE_SIMPLEANIMATION = 31,
    OSTRAKMOVEMENTSTATE_SIMPLEANIMATION_END = 32,
    OSTRAKMOVEMENTSTATE_AIM = 33,
    OSTRAKMOVEMENTSTATE_SHOT = 34,
    OSTRAKMOVEMENTSTATE_DOOR_WAIT = 35,
    OSTRAKMOVEMENTSTATE_DOOR_PASS = 36,
    OSTRAKMOVEMENTSTATE_DOOR_TURN = 37,
    OSTRAKMOVEMENTSTATE_DEAD = 38,
    OSTRAKMOVEMENTSTATE_SUFFER = 39,
    OSTRAKMOVEMENTSTATE_SUFFER_ANIMATED = 40,
    OSTRAKMOVEMENTSTATE_FREEFLY = 41,
    OSTRAKMOVEMENTSTATE_CLOSECOMBAT_ENTER = 42,
    OSTRAKMOVEMENTSTATE_CLOSECOMBAT_APPROACH = 43,
    OSTRAKMOVEMENTSTATE_CLOSECOMBAT_LEAVE = 44,
    OSTRAKMOVEMENTSTATE_CLOSECOMBAT_ANIM = 45,
    OSTRAKMOVEMENTSTATE_CLOSECOMBAT_RESULT = 46,
    OSTRAKMOVEMENTSTATE_CLOSECOMBAT_ATTACK = 47,
    OSTRAKMOVEMENTSTATE_RUNTURN = 54,
    OSTRAKMOVEMENTSTATE_WALKTURNRUN = 55,
    OSTRAKMOVEMENTSTATE_RUNSTART = 56,
    OSTRAKMOVEMENTSTATE_STOPBEFORETARGET = 57,
    OSTRAKMOVEMENTSTATE_RUNSTOP = 58,
    OSTRAKMOVEMENTSTATE_PUSHED = 59,
    OSTRAKMOVEMENTSTATE_DOOR_KICK = 60,
    OSTRAKMOVEMENTSTATE_LEAVELEVEL = 61,
    OSTRAKMOVEMENTSTATE_REPOSITION = 62,
    // No state: NextMovementState's "none".
    OSTRAKMOVEMENTSTATE_NONE = 63,
};

// Movement kinds (MovementKind).
enum : int32_t
{
    OSTRAKMOVEMENTKIND_NONE = 0,
    OSTRAKMOVEMENTKIND_WALK = 1,
    OSTRAKMOVEMENTKIND_SLOWWALK = 2,
    OSTRAKMOVEMENTKIND_RUN = 3,
};

// Codes of the animations the component starts (AnimationParams::Id); they
// come back in the completion record and the animation events.
enum : int32_t
{
    OSTRAKANIM_IDLE = 0x10000,
    OSTRAKANIM_IDLE_TARGETING = 0x10001,
    OSTRAKANIM_WALK = 0x10002,
    OSTRAKANIM_WALK_UP = 0x10003,
    OSTRAKANIM_WALK_DOWN = 0x10004,
    OSTRAKANIM_SLOWWALK = 0x10005,
    OSTRAKANIM_SLOWWALK_UP = 0x10006,
    OSTRAKANIM_SLOWWALK_DOWN = 0x10007,
    OSTRAKANIM_RUN = 0x10008,
    OSTRAKANIM_RUN_START = 0x10009,
    OSTRAKANIM_RUN_STOP = 0x1000B,
    OSTRAKANIM_RUN_UP = 0x1000C,
    OSTRAKANIM_RUN_DOWN = 0x1000D,
    OSTRAKANIM_ACTION_ENTER = 0x1000E,
    OSTRAKANIM_ACTION_IDLE = 0x1000F,
    OSTRAKANIM_ACTION_SPECIAL = 0x10010,
    OSTRAKANIM_ACTION_EXIT = 0x10011,
    OSTRAKANIM_BATTLE = 0x10012,
    OSTRAKANIM_SHOT = 0x10013,
    OSTRAKANIM_ATTACK_BEGIN = 0x10014,
    OSTRAKANIM_ATTACK_END = 0x10015,
    OSTRAKANIM_COVER_ATTACK = 0x10016,
    OSTRAKANIM_ATTACK_IDLE = 0x10017,
    OSTRAKANIM_SPECIAL_MOVEMENT = 0x10018,
    OSTRAKANIM_DIE = 0x10019,
    OSTRAKANIM_SUFFER_ENTER = 0x1001A,
    OSTRAKANIM_SUFFER_IDLE = 0x1001B,
    OSTRAKANIM_SUFFER_EXIT = 0x1001C,
    OSTRAKANIM_CLOSECOMBAT = 0x1001D,
    OSTRAKANIM_SIMPLE_ENTER = 0x1001E,
    OSTRAKANIM_SIMPLE_IDLE = 0x1001F,
    OSTRAKANIM_SIMPLE_EXIT = 0x10020,
    OSTRAKANIM_IDLE_TURN = 0x10021,
    OSTRAKANIM_RUN_TURN = 0x10022,
    OSTRAKANIM_DOOR_KICK = 0x10023,
};

// Bit of OstrakPathPoint::Flags: the final point of the path.
enum : uint32_t
{
    OSTRAKPATHPOINT_FINAL = 0x1,
};

// Walking-graph occupancy shared by every character (game thread).
// One bit per link index: some character is on that exclusive link.
extern uint8_t OccupiedLinks[OSTRAK_MAX_LINK_INDICES / 8];
// Per walking node: how many characters reserved it as their standing place.
extern int8_t ReservedNodesVector[OSTRAK_MAX_WALKING_NODES];
bool IsLinkOccupied(int32_t linkIndex);
// Clears both tables (a new level).
void ClearWalkingOccupancy();

// OSTRAK_EVENT_STOPMOVEMENTWHENPOSSIBLE (the event may also come without one:
// an instant stop without target or reservations). The go-to task uses the
// same record.
struct OstrakStopRecord
{
    uint8_t HasTarget = 0;
    uint8_t StoppedAtOnce = 0;  // out
    Entity* Target = nullptr;   // not owned; valid during the call
    uint8_t RespectReservations = 0;
    uint8_t StopExactly = 0;
    Entity* ReservationTarget = nullptr;
    uint8_t Instant = 0;
};

// OSTRAK_EVENT_SINGLESHOT. The shooting task keeps it in its own data.
struct OstrakShotRecord
{
    // Out: 0 the shot was taken into the state machine, 2 not now, 3 the
    // action was left, 4 nothing done.
    int32_t Result = 4;
    Entity* Target = nullptr;  // not owned; valid during the call
};

// OSTRAK_EVENT_ISENTITYONPATH.
struct OstrakEntityOnPathRecord
{
    Entity* Target = nullptr;
    uint8_t OnPath = 0;  // out
};

// OSTRAK_EVENT_CALCULATEDISTANCETO.
struct OstrakDistanceRecord
{
    float X = 0.0f;
    float Y = 0.0f;  // not read
    float Z = 0.0f;
    float Distance = 3.4028235e38f;  // out
    OstrakPathQuery* Query = nullptr;
};

// OSTRAK_EVENT_START_ACTION.
struct ActionStartRequest
{
    QVOstrakItemAction* Action = nullptr;
    uint8_t ThroughMovement = 0;
    uint8_t StartInLoop = 0;
};

// OSTRAK_EVENT_CHECKIFWALKABLEPATHEXISTS.
struct OstrakWalkablePathQuery
{
    int32_t Steps = 0;
    Vector Direction{1.0f, 0.0f, 0.0f, 0.0f};
    float Distance = 0.0f;     // out
    int32_t StepsWalked = 0;   // out
};

// OSTRAK_EVENT_BLOCKENTITY.
struct OstrakBlockEntityRecord
{
    uint8_t Block = 0;
    uint8_t Stop = 0;
};

// OSTRAK_EVENT_GETSTAMINA.
struct OstrakStaminaInfo
{
    float Stamina = 0.0f;
    float Fraction = 0.0f;
};

// The other records of the movement's events (OSTRAK_EVENT_GETPOTENTIALSTOPPOSITION,
// OSTRAK_EVENT_TURNTOWARDSPOINT, OSTRAK_EVENT_ISRUNNINGITEMACTION,
// OSTRAK_EVENT_DIE, OSTRAK_EVENT_ISINCOVER) are the game entity's
// (OstrakGameEntity.h).

// The finishing notifications of the component's tracked animations.
class OstrakAnimationCompletion : public AnimationCallbackObject
{
public:
    virtual void Finish(int32_t code, bool success);
    virtual void Reset();
    // A new tracked animation: everything cleared, success suppressed until
    // the animation has begun.
    void Rearm();
    void OnAnimationFinishing(int32_t id, bool reachedEnd) override { Finish(id, reachedEnd); }

    uint8_t AnimationFinished = 0;
    uint8_t SuccessAnimationFinishFlag = 0;
    uint8_t SuppressSuccess = 1;
    uint8_t TurnNeeded = 0;
    int32_t FinishedAnimationCode = 0;
};

// The animation events of sequences (simple animations, suffering).
class OstrakMovementAnimationListener : public AnimationCallbackObject
{
public:
    explicit OstrakMovementAnimationListener(OstrakNewMovementComponent* owner) : Owner(owner) {}
    virtual void OnAnimationEvent(int32_t code);
    virtual void OnSecondNotification(int32_t code) { (void)code; }
    void OnAnimationFinishing(int32_t id, bool reachedEnd) override;

    OstrakNewMovementComponent* Owner;
};

class OstrakNewMovementComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakNewMovementComponent)
public:
    // The defaults; registers the 64 listened events.
    explicit OstrakNewMovementComponent(OstrakWalkerConfig* config = nullptr);
    // Asserts that no exclusive link is still held.
    ~OstrakNewMovementComponent() override;

    void OnAddToHost(OstrakComponentHost* host) override;
    // Drops the current action, releases the exclusive link and the
    // reserved node.
    void OnRemoveFromHost(OstrakComponentHost* host) override;
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;
    const char* GetClassName() const override { return "OstrakNewMovementComponent"; }

    virtual bool IsInCover();
    // The movement kind became non-zero / left a non-zero kind.
    virtual void OnStartMoving();
    virtual void OnStopMoving();
    // A timed movement sound (climbing, falls).
    virtual void PlayMovementSound(const NameString& name);

    // ---- Construction, events (OstrakNewMovementCompoment.cpp).
    void SetCurrentAction(QVOstrakItemAction* action);
    // Goes back to the walking plane: a go-to to the own transform.
    void ReturnToWalkingPlane();
    // The OSTRAK_EVENT_ISDURINGMOVEMENT answer.
    void FillMovementStatus(IsDuringMovementAnswer& status) const;
    void OnAfterInit();
    void BeginTargeting(Entity* target, const NameString& boneName);
    void StartAction(const ActionStartRequest& request);
    void SetStaminaParams(const float* values);
    void SetSpeedMultipliers(const float* values);
    void RefreshStaminaBar();
    // Animation events of sequences (simple animations, suffering).
    void OnAnimationEvent(int32_t code);

    // ---- Update, link traversal, walking, occupancy
    // (OstrakNewMovementComponentUpdate.cpp).
    void Update(float extraTime);
    void SetMovementState(int32_t state, bool keepSuffer = false);
    void BeginLink(bool advance);
    void StopMovement(bool startPendingAction, bool skipArrivalTest, bool resumeRequest, bool syncRotation);
    void PlayIdle(bool blend, bool allowAiming);
    void SetMovementKind(int32_t kind);
    // Walks the graph from the node nearest to position (the character's
    // when null); true when all steps were walked.
    bool LookAhead(int32_t steps, const Vector& direction, OstrakWalkingNode* outNode, int32_t* outStepsWalked,
                   const Vector* position = nullptr, int32_t* outNodeIndex = nullptr);
    void OccupyEdge(int32_t linkId);
    void ReleaseEdge();
    void ReserveNode(int32_t nodeIndex);
    void DisableRootDrive(bool flag);
    // One pass of the walking state with the time available; the time left.
    float UpdateWalk(float available);
    float UpdateWaitForLink(float available);
    // The state's handler for one pass; the time it did not use.
    float UpdateState(float available);
    // The Catmull-Rom control points of the current segment (flat in z).
    void GetSplinePoints(Vector& a, Vector& b, Vector& c, Vector& d) const;
    // Advances SplineParameter by distance along the segment; the distance
    // that did not fit (0 when the segment was not finished).
    float AdvanceSpline(const Vector& a, const Vector& b, const Vector& c, const Vector& d, float distance,
                        bool fine);
    // The world position of the body's sound bone "being" (the character's
    // position without it).
    Vector GetSoundBonePosition() const;
    // Whether this character is the selected dweller (finer walking).
    bool IsSelectedCharacter() const;

    // ---- Other movement states (OstrakNewMovementComponentStates.cpp).
    float UpdateSpecialMovement(float available);
    float UpdateActionState(float available);
    float UpdateSimpleAnimationState(float available);
    float UpdateAimState(float available);
    float UpdateDoorState(float available);
    float UpdateSufferState(float available);
    float UpdateFreeFly(float available);
    // The body falls to its floor (state 38).
    float UpdateDeadState(float available);
    float UpdateCloseCombatState(float available);
    float UpdateTurnAndStopState(float available);
    // State 59: the push after a shot plays out, then the state it broke.
    float UpdatePushedState();
    // Stopping from a run before a target (57, 58).
    void BeginRunStop();
    void UpdateRunStopState();
    // The saved pending action (when any) goes on after the stop, or the
    // character stops at the end of its path.
    void ResumeAfterRunStop();
    // A dweller killed on a scavenge leaves its belongings in a container.
    void LeaveKilledDwellerContainer();
    float UpdateLeaveLevel(float available);
    float UpdateRepositionState(float available);
    void PlaySimpleAnimation(AnimationRequest& request, bool resuming);
    // The current simple animation's exit ("%s-exit"); with queueIt and a
    // named request, that request plays after it.
    void EndSimpleAnimation(AnimationRequest& request, bool queueIt);
    void SingleShot(OstrakShotRecord& record);
    void BeginCoverLean();
    void EndCoverLean();
    void ChangeActionAnimation(const NameString& name);
    void EndSuffer(bool forced);
    void Suffer(void* record);
    void Die(const OstrakDieRequest& record);
    // OSTRAK_EVENT_CARRYITEM: one weapon at a time, mounted on its bone.
    void CarryItem(const OstrakCarryItemRequest& request);
    // OSTRAK_EVENT_GETCARRIEDITEM.
    void FillCarriedItems(OstrakCarriedItems& out) const;
    void CloseDoorBehind();
    void PushAfterCloseCombat(bool lost);
    void PushAfterShot(const NameString& animation, int32_t nextState);
    // Pushed down to the floor below (or pulled up to the one above): the
    // death animation and a free fall to that floor.
    void PushDownOrUp(bool up);
    void EnterCloseCombat(const OstrakCloseCombatEnter& record);
    void LeaveCloseCombat();
    // The fight (or, with push, the initial push) animation toward the opponent.
    void PlayCloseCombatAnimation(bool push);
    // One pass of the root-motion budget; signed along the fight's direction
    // in the close-combat states.
    void CorrectRootMotion(bool signedAlongCombat);
    // Whether the body's animation set has the animation.
    bool HasAnimation(const char* name) const;
    void UpdateMovementSoundPosition();
    // PlayAnimation, not completing; a missing animation counts as finished
    // at once, with one log line naming it (false then).
    bool PlayAnimationOrFinish(const char* name, AnimationParams& params);
    // DoorMode, or "Close All" (56) at the shelter's exit door.
    int32_t DoorModeBits(const OstrakGameEntity* door) const;
    // More than one enemy within 1 of the door.
    bool IsDoorwayCrowded(const Entity* door) const;
    void UpdateBreathEffects();
    // The winter breath: both effects mounted on the head, or none.
    void CreateBreathEffects();
    // "Steam frequency (s)" +- "Steam rand (s)" by the shared roll.
    static float NextBreathInterval();

    // ---- Go-to requests and path preparation
    // (OstrakNewMovementComponentGoTo.cpp).
    void GoTo(MovementRequest& request);
    // Logs the path just found (the selected dweller's, as the player ordered it).
    void LogPath(const char* name) const;
    // A tapped order's start: the stored request dropped, then GoTo.
    void GoToCell(MovementRequest& request);
    void SetPendingAction(QVOstrakItemAction* action, bool reserve, bool releaseOld,
                          const NameString& animationOverride = NameString());
    void AvoidReservedDestination(Entity* target);
    void ExtendPathPastDoor();

    // ---- Stopping, leaving the level, repositioning, path queries
    // (OstrakNewMovementComponentStopping.cpp).
    void StopWhenPossible(OstrakStopRecord* record);
    void GetOutOfLevel();
    void Reposition(const OstrakRepositionRecord& record);
    void GetPotentialStopPosition(OstrakStopPositionQuery& record);
    void IsEntityOnPath(OstrakEntityOnPathRecord& record);
    void CalculateDistanceTo(OstrakDistanceRecord& record);
    bool ResumeFromNearestPoint(bool endRootDrive);
    bool PointReached();
    float DistanceToLinkClass(int32_t linkClass);
    OstrakEdgeRecord* GetLinkEvaluators(int32_t pointIndex);
    void FindStopPoint(bool checkDoors);
    bool TryStopBeforeTarget(int32_t mode, float minimum, float maximum);

    // ---- Animation starts, turning, locomotion choice
    // (OstrakNewMovementComponentAnimation.cpp).
    bool PlayAnimation(const char* name, AnimationParams& params, bool completeIfMissing,
                       const char* targetingMode = nullptr, int32_t* outIndex = nullptr);
    // params.NestedParams hold the parts of the sequence.
    bool PlayAnimationSequence(AnimationParams& params, bool completeIfMissing, const char* targetingMode = nullptr,
                               int32_t* outIndex = nullptr);
    static void AddSuffixedNames(DynArray<NameString>& names, const char* stem);
    float GetSpeed(int32_t kind);
    void RotateTo(uint32_t curve, bool absolute, bool noWrap, float yaw, float time);
    void RotateTowards(const Vector& direction, uint32_t curve, bool absolute, bool noWrap, float time);
    bool BeginTurn(const Vector& direction, bool force);
    void TurnTowardsPoint(const OstrakTurnRequest& record);
    void RefreshLinkContext();
    int32_t CountPointsAhead(float minimumY);
    float StartSegment();
    void UpdateSlopeMode();
    void ChooseLocomotionAnimation();
    bool TryRunStart();
    void ResumeAfterTurn();
    void RefreshAimTarget();
    void UpdateAimAngles();

    // ---- Helpers.
    OstrakGameEntity* GetGameEntity() const;
    MeshEntity* GetMesh() const;
    OstrakWalkerConfig* GetWalkerConfig() const;
    // The gameplay clock's time.
    static Time GetNow();
    // The entity's position / yaw in degrees (refreshing a stale rotation).
    Vector GetPosition() const;
    float GetYaw() const;
    void SetYaw(float yaw);
    void SetPosition(const Vector& position);
    // The current path point, or null when PathIndex is outside the path.
    OstrakPathPoint* GetCurrentPoint();
    bool HasCurrentPoint() const { return PathIndex >= 0 && PathIndex < Path.Size(); }
    // The shelter graph of the scene, or null.
    static Ostrak* GetShelter();

    // ---- Data. 1. Link context.
    int32_t PointsAhead = 0;
    float FarthestAheadDistance = 0.0f;
    int32_t StepsAhead = 0;
    OstrakWalkingNode LookAheadNode;
    int32_t CurrentLinkClass = 0;
    int32_t PreviousPointLinkClass = 0;
    int32_t NextLinkClass = 0;
    Vector LookDirection{1.0f, 0.0f, 0.0f, 0.0f};
    // 2. Path and the destination transform of the current request.
    DynArray<OstrakPathPoint> Path;
    Matrix Destination = Matrix::ONE;
    // 3. Segment bookkeeping and the special-movement record.
    Vector FinalPoint{0.0f, 0.0f, 0.0f, 1.0f};
    Vector SegmentTarget{0.0f, 0.0f, 0.0f, 0.0f};
    Vector GroundReference{0.0f, 0.0f, 0.0f, 0.0f};
    Vector SegmentOrigin{0.0f, 0.0f, 0.0f, 1.0f};
    Vector LinkStartPoint{0.0f, 0.0f, 0.0f, 0.0f};
    float SpecialHeading = 0.0f;
    float SpecialBlendOutTime = 0.0f;  // the hole drop time
    NameString SpecialStartAnimation;
    NameString SpecialSound1;
    NameString SpecialSound2;
    uint8_t ExactPositionRequired = 0;
    uint8_t SpecialClimbingUp = 0;
    uint8_t SpecialWall = 0;
    uint8_t SpecialAlignment = 0;
    uint8_t MayUseDoors = 1;
    // 4. States and modes.
    int32_t MovementState = OSTRAKMOVEMENTSTATE_IDLE;
    int32_t PreviousMovementState = OSTRAKMOVEMENTSTATE_IDLE;
    int32_t NextMovementState = OSTRAKMOVEMENTSTATE_NONE;
    int32_t MoveMode = 0;
    int32_t DoorMode = 16;
    int32_t PreviousMoveMode = 0;
    int32_t DeferredMoveMode = -1;
    uint8_t HoldMoveMode = 0;
    // 5. Item actions and doors.
    SafePointer<QVOstrakItemAction> CurrentAction;
    SafePointer<QVOstrakItemAction> PendingAction;
    SafePointer<QVOstrakItemAction> DoorAction;
    SafePointer<QVOstrakItemAction> SavedPendingAction;
    SafePointer<QVOstrakItemAction> PreviousAction;
    SafePointer<QVOstrakItemAction> LastAction;
    SafePointer<Entity> PassedDoor;
    int32_t PassedDoorState = 0;
    uint8_t HasStoredRequest = 0;
    MovementRequest StoredRequest;
    uint8_t CurrentActionReserved = 0;
    uint8_t PendingActionReserved = 0;
    uint8_t CurrentActionIsCover = 0;
    uint8_t CoverAttackAllowed = 0;
    NameString CurrentActionName;
    NameString PendingActionName;
    float ActionRotation = 3.4028235e38f;
    // 6. Walking-graph occupancy.
    int32_t PathIndex = -1;
    int32_t PreviousLinkClass = -1;
    int32_t OccupiedNode = -1;
    int32_t PreviousOccupiedNode = -1;
    int32_t OccupiedEdgeIndex = -1;
    int32_t MovementKind = OSTRAKMOVEMENTKIND_NONE;
    int32_t PreviousMovementKind = OSTRAKMOVEMENTKIND_NONE;
    uint8_t MovingMarker = 0;
    uint8_t NoIdleBlend = 0;
    // 7. Yaw (degrees) and speed (units per second).
    FloatTransition Rotation;
    FloatTransition Speed;
    // 8. Animation tracking.
    OstrakAnimationCompletion AnimationCompletion;
    OstrakMovementAnimationListener AnimationEventListener;
    // 9. Carried items by equipment slot (OstrakItemElementConfig::Slot):
    // the mounted entity and the item definition; CarriedItemName is the
    // animation tag of the gun in slot 1.
    NameString CarriedItemName;
    SafePointer<Entity> CarriedEntities[6];
    const OstrakItemElementConfig* CarriedDefinitions[6] = {};
    Time CarryTime;
    // 10. Aiming and shooting.
    int32_t BeingBoneIndex = -1;
    SafePointer<Entity> AimTarget;
    int32_t AimTargetBone = -1;
    uint8_t HasAimTarget = 0;
    uint8_t ShotInProgress = 0;
    uint8_t ShotOccurred = 0;
    uint8_t ShotPending = 0;
    Vector AimTargetPosition{0.0f, 0.0f, 0.0f, 1.0f};
    Time LastAimTurnTime;
    // 11. Timed animation sounds.
    NameString TimedSoundName1;
    NameString TimedSoundName2;
    Time TimedSoundTime1;
    Time TimedSoundTime2;
    // 12. Close combat and pushes.
    uint8_t IsCloseCombatWinner = 0;
    Vector CloseCombatStart{0.0f, 0.0f, 0.0f, 1.0f};
    Vector CloseCombatVector1{0.0f, 0.0f, 0.0f, 0.0f};
    Vector CloseCombatVector2{0.0f, 0.0f, 0.0f, 0.0f};
    Vector CloseCombatDirection{0.0f, 0.0f, 0.0f, 0.0f};
    int32_t CloseCombatKind = 0;
    SafePointer<Entity> CloseCombatOpponent;
    uint8_t RootMotionActive = 0;
    float RootMotionBudget = 0.0f;
    Vector RootMotionStart{0.0f, 0.0f, 0.0f, 1.0f};
    // 13. Suffering.
    int32_t SufferState = 2;
    int32_t SufferNextMovementState = OSTRAKMOVEMENTSTATE_NONE;
    float SufferTimer = 0.0f;
    // The suffering may be ended by a go-to or a shot.
    uint8_t SufferInterruptible = 0;
    float SimpleAnimationTimer = -1.0f;
    // 14. Stamina.
    float MaxStamina = 1.0f;
    float StaminaRegeneration = 0.0f;
    float StaminaDrainRun = 0.0f;
    float MinStaminaToRun = 0.0f;
    float StaminaDrainWalk = 0.0f;
    float MinStaminaToMove = 0.0f;
    float StaminaDrainSlowWalk = 0.0f;
    float Stamina = 10000000.0f;
    // 15. Run, walk, slow walk, special movement.
    float SpeedMultipliers[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // 16. Stamina bar and its "BarElement".
    SafePointer<UIElement> StaminaBar;
    SafePointer<UIElement> StaminaBarElement;
    // 17. Walking.
    Vector PositionAtAdd{0.0f, 0.0f, 0.0f, 1.0f};
    float CurrentSpeed = 0.0f;
    uint8_t Focused = 0;
    uint8_t StartedFromStandstill = 0;
    float DistanceMoved = 0.0f;
    // The walk or run sound of the current move (the scene owns it).
    SafePointer<OstrakSoundEntry> MovementSound;
    Vector LastPosition{0.0f, 0.0f, 0.0f, 1.0f};
    uint8_t RunStopActive = 0;
    uint8_t RotationDriveActive = 0;
    int32_t NextAfterStopState = OSTRAKMOVEMENTSTATE_NONE;
    Vector RunStopStart{0.0f, 0.0f, 0.0f, 1.0f};
    // How far in x a run stop may still carry the character (from where it
    // began towards StopPoint).
    float RunStopDistance = 0.0f;
    uint8_t AfterClimb = 0;
    uint8_t TurnStarted = 0;
    uint8_t RunStopInstant = 0;
    uint8_t OnStairsLink = 0;
    Vector LastWalkablePoint{0.0f, 0.0f, 0.0f, 1.0f};
    Vector SegmentStart{0.0f, 0.0f, 0.0f, 1.0f};
    Vector SplinePrevious{0.0f, 0.0f, 0.0f, 1.0f};
    Vector SplineCurrent{0.0f, 0.0f, 0.0f, 1.0f};
    Vector SplineNext{0.0f, 0.0f, 0.0f, 1.0f};
    float SplineParameter = 0.0f;
    // 18. Walker misc settings.
    uint8_t IgnoreDoors = 0;
    uint8_t OneAtATime = 1;
    uint32_t AddIgnoreMask = 0;
    NameString FallSoundId;
    NameString RunSoundId;
    NameString WalkSoundId;
    // 19. +1 or -1.
    int32_t FacingSide = 1;
    // 20. Simple animations.
    AnimationRequest SimpleAnimation;
    AnimationRequest QueuedSimpleAnimation;
    uint8_t ResumeSimpleAnimation = 0;
    uint8_t SimpleAnimationStopping = 0;
    uint8_t IsBusy = 0;
    uint8_t KeepPositionAfterAnimation = 0;
    // 21. Winter breath.
    float SteamTimer = -1.0f;
    SafePointer<Entity> SteamEffect;
    SafePointer<Entity> SteamLocomotionEffect;
    // 22. Reposition.
    Vector RepositionStart{0.0f, 0.0f, 0.0f, 1.0f};
    Vector RepositionTarget{0.0f, 0.0f, 0.0f, 1.0f};
    Vector RepositionFacing{1.0f, 0.0f, 0.0f, 0.0f};
    int32_t RepositionNextState = OSTRAKMOVEMENTSTATE_NONE;
    float RepositionProgress = 0.0f;
    uint8_t RepositionPending = 0;
    // 23. Blocking, the reserved node, gamepad.
    uint8_t Blocked = 0;
    int32_t ReservedNodeIndex = -1;
    float GamepadMoveAttemptTime = 0.0f;
    uint8_t CanBreakMovementToAction = 1;
    uint8_t GamepadDriven = 0;
    // Set by a gamepad move request during the step.
    uint8_t GamepadMoveAttempted = 0;
    // 24. Stops, arrival, turning and aiming.
    float DistanceToStop = 0.0f;
    uint8_t StopRequested = 0;
    uint8_t FaceDirectionOnArrival = 0;
    Vector ArrivalFacing{1.0f, 0.0f, 0.0f, 0.0f};
    uint8_t KeepCurrentAction = 0;
    // The death animation chosen at the last death (empty: none).
    NameString LastDeathAnimation;
    float DeathFloorHeight = 0.0f;
    float DeathFallRate = 0.0f;
    Vector FreeFlyTarget{0.0f, 0.0f, 0.0f, 1.0f};
    Vector StopPoint{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t TurnAnimationCode = 0;
    uint8_t ForceNextTurn = 0;
    float LocomotionStartPhase = 0.0f;
    Vector SegmentStartPosition{0.0f, 0.0f, 0.0f, 1.0f};
    float AimYaw = 0.0f;
    float AimPitch = 0.0f;
    uint8_t StopBeforeTargetMode = 0;
    // The time of the add (gameplay clock).
    Time AddTime;
    // This pass of the update: the rotation transition is still running.
    uint8_t Turning = 0;
    // This update: seconds a facing turn takes while walking.
    float FacingBlendTime = 0.5f;

    // Extra fields of the go-to, stopping and animation units go below.

    // ---- Gamepad walking (OstrakNewMovementComponentGamepad.cpp).
    // One node a floor probe passed.
    struct WalkProbe
    {
        int32_t Node = -1;
        Vector Position{0.0f, 0.0f, 0.0f, 1.0f};
    };
    // Turns the stick into one movement order written to the blackboard's
    // "ForcedDestination" and started by GoToCell: up or down the nearest
    // stair or ladder, through a hole or door, or along the floor; releasing
    // the stick stops a floor walk. The record's MovementMode comes back as
    // the speed the order used.
    void MoveWithGamepad(OstrakGamepadMove& stick);
    // Follows the floor from the node nearest to `start` in the direction's
    // X sign over Simple links on one level, up to 8 nodes (kind 3, a run,
    // the same way); true when a node was passed.
    bool ProbeWalk(int32_t kind, const Vector& direction, WalkProbe (&probes)[8], int32_t& count,
                   const Vector& start, int32_t& endNode);

    // The speed of the last gamepad order; a slower speed asked for since
    // PendingGamepadTime (-1: none).
    int32_t LastGamepadMode = 0;
    int32_t PendingGamepadMode = -1;
    Time PendingGamepadTime;
    Time LastStickInputTime;
    uint8_t GamepadMoving = 0;
    uint8_t StickReleased = 0;
    // Where the nearest stair or ladder up / down starts (w 1), when found.
    uint8_t HasGamepadUpHint = 0;
    uint8_t HasGamepadDownHint = 0;
    Vector GamepadUpHint{0.0f, 0.0f, 0.0f, 1.0f};
    Vector GamepadDownHint{0.0f, 0.0f, 0.0f, 1.0f};

    // ---- Go-to, stopping and animation helpers.
    // The main parameters' Stoppable / Walkable flags of a link class (false
    // outside the table).
    static bool IsStoppableLink(int32_t linkClass);
    static bool IsWalkableLink(int32_t linkClass);
    // Ends the path at the last point before the next Stoppable link after
    // PathIndex; with the record's reservation handling.
    void CutPathAtNextStop(OstrakStopRecord* record);
    // Stops on the nearest walking node, or walks to a free one when the
    // record asks to respect reservations.
    void StopHere(OstrakStopRecord* record, bool instant);
    void GoToWithStopRecord(const Vector& destination, OstrakStopRecord* record);
    // Going back to LastWalkablePoint is shorter than going on to `ahead`
    // (toward the record's target when it has one).
    bool ShouldWalkBack(const Vector& ahead, OstrakStopRecord* record);
    // The Rotation transition inactive at the entity's yaw / the Speed
    // transition inactive at the speed.
    void ResetRotationToYaw();
    void SetSpeedAtOnce(float speed);
    void StopRootAnimations(float blendTime);

    // The destination saved with SavedPendingAction by a stop before a target.
    Matrix SavedDestination = Matrix::ONE;
    // The template animation index PlayAnimation started last (-1: none).
    int32_t LastStartedAnimationIndex = -1;
    // The yaw the pushed state turns to before its next-after-stop state.
    float PushedTargetYaw = 0.0f;
    // Whether the game is on a scavenge, and the making of the killed
    // dweller's container in game (the delegate's test and the entity
    // manager); tests replace them.
    static bool (*IsScavengeNow)();
    static Entity* (*CreateContainerEntity)(const char* templateName, const Matrix& placement);
    static bool DefaultIsScavengeNow();
    static Entity* DefaultCreateContainerEntity(const char* templateName, const Matrix& placement);
    // Told of every animation start with its name and request (tools and
    // tests); null normally.
    static void (*AnimationRecorder)(OstrakNewMovementComponent* component, const char* name,
                                     const AnimationParams& params, bool started);
};
