/*
 * Moves and animates one character through a state machine kept in MovementState. Requests arrive
 * as events: HandleEvent casts the untyped data or result slot and passes the work to a method,
 * which changes the state, starts an animation or sets an action, and OSTRAK_EVENT_UPDATE carries
 * it on. Ends of animations come back through the listener to OnAnimationEvent, which leaves
 * simple animations and suffering. Link and node occupancy lie in two global arrays that all
 * characters share. The component must be taken off its host before it is destroyed, so that its
 * link is given back.
 */
#include "Ostrak/Shelter/OstrakNewMovementCompoment.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "Core/GameConsole.h"
#include "Core/RandomSeed.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Framework/Game.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshHierarchyState.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakSceneSound.h"
#include "Ostrak/Shelter/OstrakWalkingConfig.h"
#include "Ostrak/UI/OstrakHudScreen.h"

// One bit for each link, eight links to a byte, read by IsLinkOccupied.
uint8_t OccupiedLinks[OSTRAK_MAX_LINK_INDICES / 8];
int8_t ReservedNodesVector[OSTRAK_MAX_WALKING_NODES];

// The byte is the index divided by 8 and the bit is the remainder: link 19 is bit 3 of byte 2. An
// index out of range answers false, and that includes -1, which stands for no link in
// OccupiedEdgeIndex.
bool IsLinkOccupied(int32_t linkIndex)
{
    if (linkIndex < 0 || linkIndex >= static_cast<int32_t>(OSTRAK_MAX_LINK_INDICES))
        return false;
    return (OccupiedLinks[linkIndex >> 3] & (1u << (linkIndex & 7))) != 0;
}

// Wipes the marks of all characters at once but not what each component remembers of its own link
// and node. Called while someone stands on a link, it leaves the two at odds.
void ClearWalkingOccupancy()
{
    std::memset(OccupiedLinks, 0, sizeof(OccupiedLinks));
    std::memset(ReservedNodesVector, 0, sizeof(ReservedNodesVector));
}

// ---- Animation tracking.

void OstrakAnimationCompletion::Finish(int32_t code, bool success)
{
    // The code and the finished flag are set on each call, but success is recorded only when it is
    // not suppressed. After Rearm, a successful finish therefore sets AnimationFinished alone
    // until Reset has lifted the suppression.
    FinishedAnimationCode = code;
    AnimationFinished = 1;
    if (success && !SuppressSuccess)
        SuccessAnimationFinishFlag = 1;
}

// Lets the next success count again. The assert demands that the earlier success flag has been
// cleared first; AnimationFinished and the code stay as they are.
void OstrakAnimationCompletion::Reset()
{
    BR_ASSERT(!SuccessAnimationFinishFlag);
    SuppressSuccess = 0;
}

// Forgets the last result and suppresses success until Reset. Rearm followed by Finish(5, true)
// leaves the success flag at 0, while Rearm, Reset and Finish(5, true) set it to 1.
void OstrakAnimationCompletion::Rearm()
{
    AnimationFinished = 0;
    SuccessAnimationFinishFlag = 0;
    TurnNeeded = 0;
    SuppressSuccess = 1;
}

// Owner is null once the component is destroyed, so an event that comes late is dropped.
void OstrakMovementAnimationListener::OnAnimationEvent(int32_t code)
{
    if (Owner)
        Owner->OnAnimationEvent(code);
}

void OstrakMovementAnimationListener::OnAnimationFinishing(int32_t id, bool reachedEnd)
{
    // A sequence reports its parts as they end: the "-idle" and "-exit"
    // parts of simple animations and the end of suffering.
    (void)reachedEnd;
    // The id is from the same set of codes as the animation events, so both kinds of report meet
    // in one handler. A part counts as ended even if it did not reach its end.
    OnAnimationEvent(id);
}

// ---- The component.

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakNewMovementComponent, OstrakComponent,
                              "Walks, climbs, turns and animates a character")

void OstrakNewMovementComponent::RegisterProperties(RTTIPropertyManager*) {}

OstrakNewMovementComponent::OstrakNewMovementComponent(OstrakWalkerConfig* config)
    : OstrakComponent(config), AnimationEventListener(this)
{
    // The value of 90 only holds until OnAddToHost reads the entity's real yaw. Current, start and
    // target are equal, so no turn is under way.
    Rotation.Current = Rotation.StartValue = Rotation.Target = 90.0f;
    Speed.Current = Speed.StartValue = Speed.Target = 0.0f;
    // These names stand until OnAfterInit replaces them with the ones from the walker's
    // configuration.
    FallSoundId = NameString("Fall");
    RunSoundId = NameString("Run");
    WalkSoundId = NameString("Walk");
    StoredRequest.Reset();
    // Each id here has its case in HandleEvent, so a new event needs both an entry and a case.
    static const uint32_t Events[] = {
        OSTRAK_EVENT_PLAYSIMPLEANIMATION, OSTRAK_EVENT_CHECKIFSIMPLEANIMATIONSTILLPLAYING, OSTRAK_EVENT_GOTOCELL,
        OSTRAK_EVENT_UPDATE, OSTRAK_EVENT_GETOCCUPIEDWALKINGNODE, OSTRAK_EVENT_ISDURINGMOVEMENT,
        OSTRAK_EVENT_SINGLESHOT, OSTRAK_EVENT_HASSHOTOCCURED, OSTRAK_EVENT_STOPMOVEMENTWHENPOSSIBLE,
        OSTRAK_EVENT_CARRYITEM, OSTRAK_EVENT_ISRUNNINGITEMACTION, OSTRAK_EVENT_BEGINTARGETING, OSTRAK_EVENT_ISINCOVER,
        OSTRAK_EVENT_DIE, OSTRAK_EVENT_GETCARRIEDITEM, OSTRAK_EVENT_BEGINCOVERLEAN, OSTRAK_EVENT_ENDCOVERLEAN,
        OSTRAK_EVENT_TURNTOWARDSPOINT, OSTRAK_EVENT_SUFFER, OSTRAK_EVENT_GETSUFFERSTATE, OSTRAK_EVENT_SETSTAMINAPARAMS,
        OSTRAK_EVENT_GETSTAMINA, OSTRAK_EVENT_SETMOVEMENTSPEEDMULTIPLIERS, OSTRAK_EVENT_GETSOUNDPOSITION,
        OSTRAK_EVENT_ENTERCLOSECOMBATSTATE, OSTRAK_EVENT_LEAVECLOSECOMBATSTATE, OSTRAK_EVENT_GETPOTENTIALSTOPPOSITION,
        OSTRAK_EVENT_PUSHAFTERCLOSECOMBAT, OSTRAK_EVENT_GETMOVEMENTSTATE, OSTRAK_EVENT_REDUCESTAMINA,
        OSTRAK_EVENT_ANIMATIONTAGSCHANGED, OSTRAK_EVENT_ISENTITYONPATH, OSTRAK_EVENT_GETMOVEMENTDESTINATION,
        OSTRAK_EVENT_STOPCURRENTACTION, OSTRAK_EVENT_CHANGEACTIONANIMATION, OSTRAK_EVENT_GETADDITIONALIGNOREMASK,
        OSTRAK_EVENT_PUSHDOWN, OSTRAK_EVENT_PULLUP, OSTRAK_EVENT_ISDURINGFREEFLY, OSTRAK_EVENT_START_ACTION,
        OSTRAK_EVENT_GETPENDINGITEMACTION, OSTRAK_EVENT_ISDURINGCLOSECOMBATANIMATION, OSTRAK_EVENT_PUSHAFTERSHOT,
        OSTRAK_EVENT_FOCUS, OSTRAK_EVENT_ONENDDAYORNIGHT, OSTRAK_EVENT_ONAFTERINIT, OSTRAK_EVENT_GETMOVEMENTPATH,
        OSTRAK_EVENT_CALCULATEDISTANCETO, OSTRAK_EVENT_MOVEWITHGAMEPAD, OSTRAK_EVENT_CHECKIFWALKABLEPATHEXISTS,
        OSTRAK_EVENT_GETPREVIOUSITEMACTION, OSTRAK_EVENT_GET_DOOR_MODE, OSTRAK_EVENT_BLOCKENTITY,
        OSTRAK_EVENT_FORCEENDOFSUFFER, OSTRAK_EVENT_GETOUTOFLEVEL, OSTRAK_EVENT_GETCURRENTLINKINDEX,
        OSTRAK_EVENT_REPOSITION, OSTRAK_EVENT_DAYBEGIN, OSTRAK_EVENT_PLACE_IN_RANDOM_POSITION,
        OSTRAK_EVENT_ISINANYSUFFER, OSTRAK_EVENT_GETGAMEPADMOVEATTEMPTTIME, OSTRAK_EVENT_SETCANBREAKMOVEMENTTOACTION,
        OSTRAK_EVENT_ISDURINGREPOSITION, OSTRAK_EVENT_SET_ROTATION,
    };
    for (uint32_t id : Events)
        EventList.Add(id);
}

// The link must be free by now; OnRemoveFromHost releases it. Clearing the listener's owner keeps
// an animation that still reports from reaching a destroyed component.
OstrakNewMovementComponent::~OstrakNewMovementComponent()
{
    BR_ASSERT(OccupiedEdgeIndex == -1);
    AnimationEventListener.Owner = nullptr;
}

// ---- Helpers.

OstrakGameEntity* OstrakNewMovementComponent::GetGameEntity() const
{
    // The cast does not check the type, so the component belongs only on hosts whose owner is a
    // game entity. Without a host the answer is null, and the helpers below allow for that.
    Entity* owner = GetMyHost() ? GetMyHost()->GetOwnerEntity() : nullptr;
    return static_cast<OstrakGameEntity*>(owner);
}

MeshEntity* OstrakNewMovementComponent::GetMesh() const
{
    OstrakGameEntity* entity = GetGameEntity();
    return entity ? entity->GetCollidableChild() : nullptr;
}

OstrakWalkerConfig* OstrakNewMovementComponent::GetWalkerConfig() const
{
    return static_cast<OstrakWalkerConfig*>(Config);
}

Time OstrakNewMovementComponent::GetNow() { return gGame.GameplayTimer.GetGameTime(); }

Vector OstrakNewMovementComponent::GetPosition() const
{
    OstrakGameEntity* entity = GetGameEntity();
    // Without an entity this is the origin, with w at 1 as for any point.
    return entity ? entity->GetGlobalPosition() : Vector(0.0f, 0.0f, 0.0f, 1.0f);
}

void OstrakNewMovementComponent::SetPosition(const Vector& position)
{
    // Forces w to 1, whatever the caller's vector holds there.
    if (OstrakGameEntity* entity = GetGameEntity())
        entity->SetGlobalPosition(Vector(position.x, position.y, position.z, 1.0f));
}

float OstrakNewMovementComponent::GetYaw() const
{
    OstrakGameEntity* entity = GetGameEntity();
    // The yaw is the z component of the rotation, in degrees.
    return entity ? entity->GetGlobalRotation().z : 0.0f;
}

void OstrakNewMovementComponent::SetYaw(float yaw)
{
    if (OstrakGameEntity* entity = GetGameEntity())
    {
        // Reads the whole rotation first so that the other two angles are kept.
        Vector rotation = entity->GetGlobalRotation();
        rotation.z = yaw;
        entity->SetGlobalRotation(rotation);
    }
}

// Points into the Path array itself, so it must not be held across a change of the path.
OstrakPathPoint* OstrakNewMovementComponent::GetCurrentPoint() { return HasCurrentPoint() ? &Path[PathIndex] : nullptr; }

Ostrak* OstrakNewMovementComponent::GetShelter() { return gOstrakScene ? gOstrakScene->GetShelter() : nullptr; }

Vector OstrakNewMovementComponent::GetSoundBonePosition() const
{
    // Sounds come from the body ("being"), not from the feet.
    MeshEntity* mesh = GetMesh();
    // Without a mesh or the bone, the entity's own position has to do.
    if (!mesh || BeingBoneIndex < 0)
        return GetPosition();
    Vector position = mesh->GetGlobalHierarchyPositionVector(BeingBoneIndex);
    position.w = 1.0f;
    return position;
}

bool OstrakNewMovementComponent::IsSelectedCharacter() const
{
    OstrakGameEntity* entity = GetGameEntity();
    // The entity is tested first; otherwise a component without one would count as selected
    // whenever nobody is selected.
    return entity && gOstrakGameDelegate.GetFocusData()->GetSelected() == entity;
}

// ---- Adding and removing.

void OstrakNewMovementComponent::OnAddToHost(OstrakComponentHost* host)
{
    // Has to run first, because the helpers used below reach the entity through GetMyHost.
    OstrakComponent::OnAddToHost(host);
    OstrakGameEntity* entity = GetGameEntity();
    const float yaw = GetYaw();
    Rotation.Active = false;
    Speed.Active = false;
    // Takes the yaw the entity already has, so the character does not turn away from the
    // constructor's 90 degrees.
    Rotation.Current = yaw;
    Speed.Current = CurrentSpeed;
    if (MeshEntity* mesh = GetMesh())
    {
        if (MeshHierarchyState* state = mesh->GetHierarchyState())
            state->SetReferenceEntity(entity, entity->GetGlobalLocationMatrix());
        // Looked up once and kept for GetSoundBonePosition, which treats a negative index as no
        // bone.
        BeingBoneIndex = mesh->GetHierarchySubobjectIndex("being");
    }
    PlayIdle(true, true);
    // Only dwellers get a stamina bar, and only when the parameters do not hide it.
    if (entity && entity->IsInGroups(OSTRAK_GROUP_DWELLER) && !gOstrakMainParams.HideStaminaBar)
    {
        MeshEntity* mesh = GetMesh();
        OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud();
        if (mesh && hud)
        {
            UIElement* bar = hud->CreateStaminaBar(mesh);
            StaminaBar = bar;
            // RefreshStaminaBar scales this inner element, not the whole bar. When it is null, the
            // refresh does nothing.
            StaminaBarElement = bar ? bar->FindElementByName("BarElement") : nullptr;
            RefreshStaminaBar();
        }
    }
    if (entity)
    {
        PositionAtAdd = entity->GetGlobalPosition();
        LastPosition = PositionAtAdd;
    }
    AddTime = GetNow();
}

void OstrakNewMovementComponent::OnRemoveFromHost(OstrakComponentHost* host)
{
    // Comes before the base class call, since giving back an action's reservation needs the
    // entity, which is reached through the host. Releasing the link here is what the destructor's
    // assert relies on.
    SetCurrentAction(nullptr);
    ReleaseEdge();
    ReserveNode(-1);
    OstrakComponent::OnRemoveFromHost(host);
}

// Only the components of this build.
bool OstrakNewMovementComponent::IsInCover()
{
    // Leaning out to attack (18 to 23) leaves the cover.
    const QVOstrakItemAction* action = CurrentAction.Get();
    // Needs an action that runs and was a cover when it began. ACTION_LOOP itself still counts,
    // COVER_BACKTOLOOP does not, and the states after it count again.
    const int32_t s = MovementState;
    return action && action->GetIsRunning() && CurrentActionIsCover &&
           ((s >= OSTRAKMOVEMENTSTATE_NEXTLINK && s <= OSTRAKMOVEMENTSTATE_ACTION_LOOP) ||
            s > OSTRAKMOVEMENTSTATE_COVER_BACKTOLOOP);
}

void OstrakNewMovementComponent::OnStartMoving()
{
    OstrakGameEntity* entity = GetGameEntity();
    // A sound that somehow still runs is ended before the next one starts.
    if (OstrakSoundEntry* running = MovementSound.Get())
        running->Finish();
    MovementSound = nullptr;
    // The entry is kept so that OnStopMoving can end it. Mode 1 plays the run sound, and all other
    // modes the walk sound.
    if (entity && gOstrakScene)
        MovementSound = gOstrakScene->StartSound(entity->GetSoundPosition(), entity,
                                                 MoveMode == 1 ? RunSoundId : WalkSoundId, NameString());
    DistanceMoved = 0.0f;
    // The roll flips the tag instead of setting it, so a dweller who has hands in pockets takes
    // them out at the next winning roll. Scavenging leaves the tag alone.
    if (entity && entity->IsInGroups(OSTRAK_GROUP_DWELLER) && !gOstrakGameDelegate.IsScavenge() &&
        gRandomSeed.CongruentialRandom() < gOstrakMainParams.ChanceToPutHandsIntoPockets)
    {
        const NameString pockets("Pockets");
        if (entity->HasAnimationTag(pockets))
            entity->RemoveAnimationTag(pockets);
        else
            entity->AddAnimationTag(pockets);
    }
}

// Ends the sound that OnStartMoving began and zeroes the distance, so FillMovementStatus reports 0
// for a character who has stopped.
void OstrakNewMovementComponent::OnStopMoving()
{
    if (OstrakSoundEntry* running = MovementSound.Get())
        running->Finish();
    MovementSound = nullptr;
    DistanceMoved = 0.0f;
}

void OstrakNewMovementComponent::PlayMovementSound(const NameString& name)
{
    OstrakGameEntity* entity = GetGameEntity();
    if (!entity || !gOstrakScene)
        return;
    // The entry is not kept, so OnStopMoving will not cut this sound short.
    gOstrakScene->StartSound(entity->GetSoundPosition(), entity, name, NameString());
    // The gamepad shakes only for the dweller who is selected, not for others who fall out of the
    // player's focus.
    if (entity->IsInGroups(OSTRAK_GROUP_DWELLER) && gOstrakGameDelegate.GetFocusData()->GetSelected() == entity)
        gOstrakGameDelegate.VibrateGamepad(gOstrakMainParams.GamepadVibrationDwellerFallStrength,
                                           gOstrakMainParams.GamepadVibrationDwellerFallStrength,
                                           gOstrakMainParams.GamepadVibrationDwellerFallDuration);
}

// ---- Actions.

void OstrakNewMovementComponent::SetCurrentAction(QVOstrakItemAction* action)
{
    // The old action is interrupted and its reservation given back before the new one is stored.
    // Passing the action that is already running interrupts it as well.
    if (QVOstrakItemAction* current = CurrentAction.Get())
    {
        if (current->GetIsRunning())
            current->Interrupt();
        if (CurrentActionReserved)
            current->RemoveReservation(GetGameEntity());
    }
    CurrentAction = action;
    // The flag spoke for the old action; the new one starts without a reservation.
    CurrentActionReserved = 0;
    // Null clears only the current action. PreviousAction and LastAction take the new action
    // itself and keep it afterwards, so OSTRAK_EVENT_GETPREVIOUSITEMACTION can still name it after
    // a call with null.
    if (action)
    {
        PreviousAction = action;
        LastAction = action;
    }
}

// Sends the character to the very place where it stands and leaves it to GoTo to bring it back to
// the plane. The pending action goes along as the target, so it is not lost on the way.
void OstrakNewMovementComponent::ReturnToWalkingPlane()
{
    MovementRequest request;
    if (OstrakGameEntity* entity = GetGameEntity())
        request.Destination = entity->GetGlobalLocationMatrix();
    request.TargetAction = PendingAction.Get();
    GoTo(request);
}

// Starts an action in one of two ways. StartInLoop puts the character straight into the idle loop,
// with no approach or entry; otherwise the action becomes current and pending, and the state
// machine takes it through ACTION_START.
void OstrakNewMovementComponent::StartAction(const ActionStartRequest& request)
{
    QVOstrakItemAction* action = request.Action;
    if (request.StartInLoop)
    {
        // A loop start is taken only when it comes through movement. Otherwise it returns here,
        // before the current action is touched.
        if (!request.ThroughMovement)
            return;
        SetCurrentAction(action);
        // The old action has just been cleared, so a null action here means leaving it through the
        // exit state.
        if (!action)
        {
            SetMovementState(OSTRAKMOVEMENTSTATE_ACTION_EXIT);
            return;
        }
        if (action->HasTag("UseItemRotation"))
        {
            const Matrix stop = action->GetUserStopTransform(GetGameEntity());
            // The first row of the stop transform gives the direction to face. A row of (0, 1)
            // gives 90 degrees and (-1, 0) gives 180. When both parts are under 0.001 there is no
            // direction to speak of, and the yaw is 0.
            const Vector& f = stop.v[0];
            float yaw = 0.0f;
            if (std::fabs(f.x) >= 0.001f || std::fabs(f.y) >= 0.001f)
                yaw = std::atan2(f.y, f.x) * 57.29578f;
            SetYaw(yaw);
            // Any turn in progress is stopped at the new yaw, so it can't go on from the old
            // values.
            Rotation.Current = Rotation.StartValue = Rotation.Target = yaw;
            Rotation.Active = false;
        }
        CurrentActionName = action->GetName();
        // Begin may end with the action destroyed. The pointer shows this, and the method leaves
        // before it touches the action again.
        SafePointer<QVOstrakItemAction> alive(action);
        action->Begin(GetGameEntity());
        if (!alive.Get())
            return;
        CurrentActionIsCover = action->IsCover() ? 1 : 0;
        char name[1024];
        // An action named "Sleep" plays "action-Sleep-idle"; a name too long for the buffer is cut
        // off.
        std::snprintf(name, sizeof(name), "action-%s-idle", CurrentActionName.GetText());
        AnimationParams params;
        params.Id = OSTRAKANIM_ACTION_IDLE;
        params.Flags |= ANIMFLAG_LOOP;
        PlayAnimation(name, params, false);
        SetMovementState(OSTRAKMOVEMENTSTATE_ACTION_LOOP);
        return;
    }
    SetCurrentAction(action);
    // The stop transform depends on who uses the item, so it is asked for with this entity.
    if (action)
        Destination = action->GetUserStopTransform(GetGameEntity());
    SetPendingAction(action, false, true);
    SetMovementState(OSTRAKMOVEMENTSTATE_ACTION_START);
    CurrentActionName = action ? action->GetName() : NameString();
    // Runs one update at once, so the action gets going in this call and does not wait for the
    // next OSTRAK_EVENT_UPDATE.
    Update(1.0f);
}

// ---- Status.

void OstrakNewMovementComponent::FillMovementStatus(IsDuringMovementAnswer& status) const
{
    const int32_t state = MovementState;
    // The steps that lead up to an action count as moving even without a walk. Being pushed counts
    // only when a turn to a point follows.
    status.Moving = (IsBusy || MovingMarker || state == OSTRAKMOVEMENTSTATE_TURNTOPOINT ||
                       state == OSTRAKMOVEMENTSTATE_ACTION_START || state == OSTRAKMOVEMENTSTATE_ACTION_ALIGN ||
                       state == OSTRAKMOVEMENTSTATE_ACTION_ENTER ||
                       (state == OSTRAKMOVEMENTSTATE_PUSHED && NextAfterStopState == OSTRAKMOVEMENTSTATE_TURNTOPOINT))
                          ? 1
                          : 0;
    status.MoveMode = MoveMode;
    // The special states form one range, from SPECIAL_TURN to LADDERDOWN_PLAY, both included.
    status.NotSpecialMovement = (state < OSTRAKMOVEMENTSTATE_SPECIAL_TURN || state > OSTRAKMOVEMENTSTATE_LADDERDOWN_PLAY) ? 1 : 0;
    if (MovingMarker && Path.Size() > 0)
    {
        // A negative index means the first point, and the bound is tested again before the point
        // is read. The previous link counts too, so a character who has just left a stairs link is
        // still reported on stairs.
        const int32_t index = PathIndex < 0 ? 0 : PathIndex;
        const bool onStairs = (index < Path.Size() && Path[index].LinkType == OSTRAK_LINK_STAIRS) ||
                              PreviousLinkClass == static_cast<int32_t>(OSTRAK_LINK_STAIRS);
        if (onStairs)
        {
            // Stairs count as special movement even though their states lie outside the range
            // above.
            status.OnStairs = 1;
            status.NotSpecialMovement = 0;
        }
    }
    // Written only on stairs or in special movement; otherwise the caller's value stays.
    if (!status.NotSpecialMovement || status.OnStairs)
        status.ClimbingUp = SpecialStartAnimation == NameString("climb-up") ? 1 : 0;
    status.WaitingForLink = state == OSTRAKMOVEMENTSTATE_WAITFORLINK ? 1 : 0;
    status.DistanceMoved = DistanceMoved;
    status.MovedByGamepad = GamepadDriven;
    status.IsForcedMove = HasStoredRequest ? StoredRequest.Issued : 0;
}

// ---- After init.

void OstrakNewMovementComponent::OnAfterInit()
{
    // The host is asked for the settings; if nobody answers, the defaults of the record are used.
    // They replace the sound names set in the constructor.
    WalkerMiscInfo info;
    if (OstrakComponentHost* host = GetMyHost())
        host->SendEvent(OSTRAK_EVENT_GET_WALKER_MISC_CONFIG, &info, true);
    IgnoreDoors = info.IgnoreDoors;
    AddIgnoreMask = info.AddIgnoreMask;
    WalkSoundId = info.WalkSoundId;
    RunSoundId = info.RunSoundId;
    FallSoundId = info.FallSoundId;
    OneAtATime = info.OneAtATime;
    // Walkers who ignore doors get no breath, even in winter.
    if (gOstrakScene && gOstrakScene->IsWinterEffects() && !IgnoreDoors)
        CreateBreathEffects();
    if (Ostrak* shelter = GetShelter())
    {
        const Vector p = GetPosition();
        // The character takes the node nearest to where it was placed, so
        // OSTRAK_EVENT_GETOCCUPIEDWALKINGNODE has an answer before the first walk.
        OccupiedNode = shelter->FindNearestNode(false, p.x, p.y, p.z);
    }
}

void OstrakNewMovementComponent::BeginTargeting(Entity* target, const NameString& boneName)
{
    // Aims at the target, or stops aiming when it is null. The aim changes in any state, but only
    // an idle character is turned and moved on to the next state.
    AimTarget = target;
    if (target)
    {
        HasAimTarget = 1;
        // The type is checked before the cast, because an entity of another kind may be aimed at
        // too; only a game entity has its bone looked up.
        OstrakGameEntity* game = nullptr;
        if (TemplateRegister::GetInstance().IsA(target->GetTypeId(), OSTRAK_ENTITY_GAMEENTITY))
            game = static_cast<OstrakGameEntity*>(target);
        if (MeshEntity* mesh = game ? game->GetCollidableChild() : nullptr)
            AimTargetBone = mesh->GetHierarchySubobjectIndex(boneName.GetText());
    }
    else
    {
        AimTargetBone = -1;
        HasAimTarget = 0;
    }
    RefreshAimTarget();
    if (MovementState != OSTRAKMOVEMENTSTATE_IDLE)
        return;
    if (target)
    {
        Vector d;
        // The vector runs from the character to the target. With the target at x 3 and the
        // character at x 5, d.x is -2 and the facing side is -1; at equal x it is 1.
        d.Sub(target->GetGlobalPosition(), GetPosition());
        RotateTowards(d, FLOATTRANSITION_LINEAR, false, false, 0.3f);
        FacingSide = d.x < 0.0f ? -1 : 1;
    }
    SetMovementState(OSTRAKMOVEMENTSTATE_NEXTLINK);
}

// ---- Stamina and speed multipliers.

void OstrakNewMovementComponent::SetStaminaParams(const float* v)
{
    // The record is seven floats in this fixed order, with no count to check, so the sender must
    // fill them all.
    MaxStamina = v[0];
    StaminaRegeneration = v[1];
    StaminaDrainRun = v[2];
    MinStaminaToRun = v[3];
    StaminaDrainWalk = v[4];
    MinStaminaToMove = v[5];
    StaminaDrainSlowWalk = v[6];
    // A lower maximum cuts the stamina down, but a higher one does not fill it up: 80 with a
    // maximum of 50 becomes 50, and with 120 it stays 80.
    if (Stamina > MaxStamina)
        Stamina = MaxStamina;
    RefreshStaminaBar();
}

void OstrakNewMovementComponent::RefreshStaminaBar()
{
    UIElement* bar = StaminaBarElement.Get();
    // Written as a negated comparison so that a maximum that is not a number stops here too, as
    // well as zero and below, before the division.
    if (!bar || !(MaxStamina > 0.0f))
        return;
    const float fill = Stamina / MaxStamina;
    // The scale is kept between 0 and 1: 30 of 120 gives 0.25. A result that is not finite shows
    // as a full bar.
    bar->SetScaleXYZ(std::isfinite(fill) ? std::max(0.0f, std::min(fill, 1.0f)) : 1.0f, 1.0f, 1.0f);
}

void OstrakNewMovementComponent::SetSpeedMultipliers(const float* v)
{
    // The record holds run, walk, special movement, slow walk.
    SpeedMultipliers[0] = v[0];
    SpeedMultipliers[1] = v[1];
    // The last two change places, since the member keeps slow walk before special movement. A
    // record of 1.2, 1, 0.8, 0.5 is stored as 1.2, 1, 0.5, 0.8.
    SpeedMultipliers[2] = v[3];
    SpeedMultipliers[3] = v[2];
    OstrakGameEntity* entity = GetGameEntity();
    // For all others the stored values are final. Only the character with this tag goes on, and
    // may have them replaced below.
    if (!entity || !entity->HasTag("KV_Story1_dweller"))
        return;
    bool badCondition = false;
    if (TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
    {
        OstrakItemEntity* item = static_cast<OstrakItemEntity*>(entity);
        // One level above 2 among the four is enough. An entity that is not an item entity has no
        // such levels and counts as being in good condition.
        for (const char* name : {"Hungry", "Tired", "Wounded", "Sick"})
            if (item->GetParameterLevel(name) > 2)
                badCondition = true;
    }
    if (badCondition)
    {
        GameConsole::Print(0, 0, "OSTRAK_EVENT_SETMOVEMENTSPEEDMULTIPLIERS: Oltan Zombie");
        return;
    }
    GameConsole::Print(0, 0, "OSTRAK_EVENT_SETMOVEMENTSPEEDMULTIPLIERS: Oltan NOT Zombie");
    // Reached only in good condition; it overwrites the multipliers that were stored at the top.
    for (float& m : SpeedMultipliers)
        m = 1.0f;
}

// ---- Animation events.

void OstrakNewMovementComponent::OnAnimationEvent(int32_t code)
{
    // Read once, because the calls below change MovementState.
    const int32_t state = MovementState;
    // The end of suffering matters only while the character still suffers. If it has moved on, a
    // late report must not end another state.
    if (code == OSTRAKANIM_SUFFER_EXIT)
    {
        if (state == OSTRAKMOVEMENTSTATE_SUFFER || state == OSTRAKMOVEMENTSTATE_SUFFER_ANIMATED)
            EndSuffer(false);
        return;
    }
    if (code == OSTRAKANIM_SIMPLE_IDLE)
    {
        // The end of the idle part does not finish the animation. It moves on to the end state,
        // and the exit code brings the character back below.
        if (state == OSTRAKMOVEMENTSTATE_SIMPLEANIMATION)
        {
            SetMovementState(OSTRAKMOVEMENTSTATE_SIMPLEANIMATION_END);
            SimpleAnimationStopping = 1;
        }
        return;
    }
    // Ignored while the animation's timer still has time left, or when another state has taken
    // over in the meantime.
    if (code != OSTRAKANIM_SIMPLE_EXIT || SimpleAnimationTimer > 0.0f ||
        (state != OSTRAKMOVEMENTSTATE_SIMPLEANIMATION && state != OSTRAKMOVEMENTSTATE_SIMPLEANIMATION_END))
        return;
    // A path point left over means that the animation interrupted a walk. It is noted before the
    // calls below.
    const bool hasPoint = HasCurrentPoint();
    if (!hasPoint)
        SetMovementState(OSTRAKMOVEMENTSTATE_IDLE);
    PlayIdle(true, true);
    // With a point left, the walk takes up its link again. Otherwise a queued state comes first,
    // then keeping the present place, then the way back to the walking plane when y is more than
    // 0.1 off it, and last a plain stop. With the plane at 2.0, a y of 2.3 leads back and 2.05
    // just stops.
    if (hasPoint)
    {
        RotationDriveActive = 0;
        DisableRootDrive(true);
        BeginLink(false);
    }
    else if (NextMovementState != OSTRAKMOVEMENTSTATE_NONE)
        SetMovementState(OSTRAKMOVEMENTSTATE_NEXTLINK);
    else if (KeepPositionAfterAnimation)
        StopMovement(true, false, false, true);
    else if (std::fabs(GetPosition().y - gOstrakMainParams.DepthOfMovement) > 0.1f)
        ReturnToWalkingPlane();
    else
        StopMovement(false, true, false, true);
    // A negative value marks the timer as not running.
    SimpleAnimationTimer = -1.0f;
}

// ---- Events.

namespace
{
// Yes/no and number answers go into the sender's answer slot when it
// collects answers, else into the data record.
void AnswerInt(void* data, void* result, int32_t value)
{
    // The slot wins when both are given, and with neither the answer is dropped. Four bytes are
    // written, so a record that holds a single byte can't be answered this way.
    if (result)
        *static_cast<int32_t*>(result) = value;
    else if (data)
        *static_cast<int32_t*>(data) = value;
}
}  // namespace

// The event id alone decides what data and result point to, and no cast is checked, so sender and
// case must agree on the type. Many events that take over the character clear NextMovementState
// first, so that a state queued earlier does not follow the new one.
void OstrakNewMovementComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result)
{
    // Comes before the test for death, so this question is answered for a dead character as well.
    if (eventId == OSTRAK_EVENT_CHECKIFWALKABLEPATHEXISTS)
    {
        if (!data)
            return;
        OstrakWalkablePathQuery& query = *static_cast<OstrakWalkablePathQuery*>(data);
        OstrakWalkingNode node;
        // LookAhead gets the steps counted so far and updates them. The distance is measured along
        // x only.
        int32_t walked = query.StepsWalked;
        LookAhead(query.Steps, query.Direction, &node, &walked);
        query.Distance = std::fabs(node.Position[0] - GetPosition().x);
        query.StepsWalked = walked;
        return;
    }
    // In death only the question for the state and the update get through; everything else, such
    // as a new walk or shot, is ignored.
    if (MovementState == OSTRAKMOVEMENTSTATE_DEAD)
    {
        if (eventId == OSTRAK_EVENT_GETMOVEMENTSTATE && data)
            *static_cast<int32_t*>(data) = OSTRAKMOVEMENTSTATE_DEAD;
        else if (eventId == OSTRAK_EVENT_UPDATE)
            Update(0.0f);
        return;
    }
    switch (eventId)
    {
    case OSTRAK_EVENT_UPDATE:
        Update(0.0f);
        return;
    case OSTRAK_EVENT_ANIMATIONTAGSCHANGED:
        // Tags can change which idle animation fits, so it is played again, but only when standing
        // idle.
        if (MovementState == OSTRAKMOVEMENTSTATE_IDLE)
            PlayIdle(false, true);
        return;
    case OSTRAK_EVENT_CARRYITEM:
        if (data)
            CarryItem(*static_cast<const OstrakCarryItemRequest*>(data));
        return;
    case OSTRAK_EVENT_GETCARRIEDITEM:
        if (data)
            FillCarriedItems(*static_cast<OstrakCarriedItems*>(data));
        return;
    case OSTRAK_EVENT_DIE:
        NextMovementState = OSTRAKMOVEMENTSTATE_NONE;
        Die(data ? *static_cast<OstrakDieRequest*>(data) : OstrakDieRequest());
        return;
    case OSTRAK_EVENT_ISRUNNINGITEMACTION:
        if (data)
        {
            OstrakRunningItemActionInfo& out = *static_cast<OstrakRunningItemActionInfo*>(data);
            QVOstrakItemAction* current = CurrentAction.Get();
            QVOstrakItemAction* pending = PendingAction.Get();
            const int32_t s = MovementState;
            // An action that is only pending already counts as running. The current action is
            // named before the pending one.
            out.Running = (pending || (current && current->GetIsRunning())) ? 1 : 0;
            out.OutsideActionStates = !((s >= 13 && s <= 17) || (s >= 26 && s <= 29)) ? 1 : 0;
            out.HasPending = pending ? 1 : 0;
            out.Action = current ? static_cast<void*>(current) : static_cast<void*>(pending);
        }
        return;
    case OSTRAK_EVENT_PLAYSIMPLEANIMATION:
        if (data)
            PlaySimpleAnimation(*static_cast<AnimationRequest*>(data), false);
        return;
    case OSTRAK_EVENT_CHECKIFSIMPLEANIMATIONSTILLPLAYING:
    {
        const int32_t s = MovementState;
        // States 31 and 32 are the simple animation itself. In 1, 2 and 11 the answer is yes only
        // if an animation is waiting to be resumed.
        AnswerInt(data, result, (s == 31 || s == 32 || ((s == 1 || s == 2 || s == 11) && ResumeSimpleAnimation)) ? 1 : 0);
        return;
    }
    case OSTRAK_EVENT_GOTOCELL:
        if (data)
            GoToCell(*static_cast<MovementRequest*>(data));
        return;
    case OSTRAK_EVENT_GETOCCUPIEDWALKINGNODE:
        // Only a character who is idle or in a simple animation stands on a node; in other states
        // the answer is -1.
        AnswerInt(data, result,
                  (MovementState == OSTRAKMOVEMENTSTATE_IDLE || MovementState == OSTRAKMOVEMENTSTATE_SIMPLEANIMATION)
                      ? OccupiedNode
                      : -1);
        return;
    case OSTRAK_EVENT_ISDURINGMOVEMENT:
        if (result)
            FillMovementStatus(*static_cast<IsDuringMovementAnswer*>(result));
        return;
    case OSTRAK_EVENT_SINGLESHOT:
        NextMovementState = OSTRAKMOVEMENTSTATE_NONE;
        if (data)
            SingleShot(*static_cast<OstrakShotRecord*>(data));
        return;
    case OSTRAK_EVENT_HASSHOTOCCURED:
        if (data)
        {
            // The answer is two bytes: whether the shot has occurred, then whether it is still
            // pending.
            static_cast<uint8_t*>(data)[0] = ShotOccurred;
            static_cast<uint8_t*>(data)[1] = ShotPending;
        }
        return;
    case OSTRAK_EVENT_STOPCURRENTACTION:
    {
        QVOstrakItemAction* current = CurrentAction.Get();
        const NameString* name = static_cast<const NameString*>(data);
        // With a name given, only an action of that name is stopped, in upper or lower case alike.
        // Without one, whatever is current is stopped.
        if (current && name && !name->IsEmpty())
        {
            if (strcasecmp(current->GetName().GetText(), name->GetText()) == 0)
                SetCurrentAction(nullptr);
            return;
        }
        SetCurrentAction(nullptr);
        return;
    }
    case OSTRAK_EVENT_ONAFTERINIT:
        OnAfterInit();
        return;
    case OSTRAK_EVENT_FOCUS:
        if (data)
        {
            Focused = *static_cast<uint8_t*>(data);
            // What the character carries lights up with it.
            for (SafePointer<Entity>& carried : CarriedEntities)
                if (Entity* e = carried.Get())
                    if (TemplateRegister::GetInstance().IsA(e->GetTypeId(), ENTITY_MESH))
                        static_cast<MeshEntity*>(e)->SetShaderPreset(Focused ? "Focused" : "Default");
        }
        return;
    case OSTRAK_EVENT_MOVEWITHGAMEPAD:
        GamepadMoveAttempted = 1;
        if (data && MovementState != OSTRAKMOVEMENTSTATE_DEAD)
            MoveWithGamepad(*static_cast<OstrakGamepadMove*>(data));
        return;
    case OSTRAK_EVENT_STOPMOVEMENTWHENPOSSIBLE:
        NextMovementState = OSTRAKMOVEMENTSTATE_NONE;
        StopWhenPossible(static_cast<OstrakStopRecord*>(data));
        return;
    case OSTRAK_EVENT_GETPOTENTIALSTOPPOSITION:
        if (data)
            GetPotentialStopPosition(*static_cast<OstrakStopPositionQuery*>(data));
        return;
    case OSTRAK_EVENT_BEGINTARGETING:
        if (data)
        {
            // Mirrors the sender's record, so the fields must keep their order and types.
            struct TargetingRecord
            {
                Entity* Target;
                NameString Bone;
            };
            TargetingRecord& record = *static_cast<TargetingRecord*>(data);
            BeginTargeting(record.Target, record.Bone);
        }
        return;
    case OSTRAK_EVENT_ISINCOVER:
        if (data)
        {
            OstrakCoverInfo& out = *static_cast<OstrakCoverInfo*>(data);
            out.InCover = IsInCover();
            if (out.InCover && CurrentAction.Get())
                out.Cover = reinterpret_cast<OstrakGameEntity*>(CurrentAction.Get()->GetOwner());
        }
        return;
    case OSTRAK_EVENT_DAYBEGIN:
        SegmentTarget = GetPosition();
        return;
    case OSTRAK_EVENT_ONENDDAYORNIGHT:
    {
        // The script is called while the action still runs. Clearing the current action further
        // down interrupts it, so this must come first.
        if (QVOstrakItemAction* current = CurrentAction.Get())
            if (current->GetIsRunning())
                current->CallLua("OnAfterLastAnimation", 0);
        if (MeshEntity* mesh = GetMesh())
            mesh->ReleaseMountedEntities();
        SetCurrentAction(nullptr);
        QVOstrakItemAction* pending = PendingAction.Get();
        // A walk to an action with the tag "UseEntrance" may go on past the end of the day or
        // night; other walks are stopped.
        if (!(pending && pending->HasTag("UseEntrance")) && MovingMarker)
            StopMovement(false, false, false, true);
        return;
    }
    case OSTRAK_EVENT_PLACE_IN_RANDOM_POSITION:
        StopMovement(false, true, false, true);
        return;
    case OSTRAK_EVENT_BEGINCOVERLEAN:
        NextMovementState = OSTRAKMOVEMENTSTATE_NONE;
        BeginCoverLean();
        return;
    case OSTRAK_EVENT_ENDCOVERLEAN:
        NextMovementState = OSTRAKMOVEMENTSTATE_NONE;
        EndCoverLean();
        return;
    case OSTRAK_EVENT_ENTERCLOSECOMBATSTATE:
        NextMovementState = OSTRAKMOVEMENTSTATE_NONE;
        if (data)
            EnterCloseCombat(*static_cast<const OstrakCloseCombatEnter*>(data));
        return;
    case OSTRAK_EVENT_LEAVECLOSECOMBATSTATE:
        NextMovementState = OSTRAKMOVEMENTSTATE_NONE;
        LeaveCloseCombat();
        return;
    case OSTRAK_EVENT_TURNTOWARDSPOINT:
        NextMovementState = OSTRAKMOVEMENTSTATE_NONE;
        if (data)
            TurnTowardsPoint(*static_cast<OstrakTurnRequest*>(data));
        return;
    case OSTRAK_EVENT_GETOUTOFLEVEL:
        GetOutOfLevel();
        return;
    case OSTRAK_EVENT_REPOSITION:
        if (data)
            Reposition(*static_cast<OstrakRepositionRecord*>(data));
        return;
    case OSTRAK_EVENT_SUFFER:
        Suffer(data);
        return;
    case OSTRAK_EVENT_GETSUFFERSTATE:
        AnswerInt(data, result, SufferState);
        return;
    case OSTRAK_EVENT_ISINANYSUFFER:
    {
        const int32_t s = MovementState;
        AnswerInt(data, result, (s == 30 || s == 39 || s == 40 || s == 46 || s == 59) ? 1 : 0);
        return;
    }
    case OSTRAK_EVENT_FORCEENDOFSUFFER:
        // Passes true for a forced end, where the end of the animation passes false.
        if (MovementState == OSTRAKMOVEMENTSTATE_SUFFER || MovementState == OSTRAKMOVEMENTSTATE_SUFFER_ANIMATED)
            EndSuffer(true);
        return;
    case OSTRAK_EVENT_SETSTAMINAPARAMS:
        if (data)
            SetStaminaParams(static_cast<const float*>(data));
        return;
    case OSTRAK_EVENT_GETSTAMINA:
        if (data)
        {
            OstrakStaminaInfo& out = *static_cast<OstrakStaminaInfo*>(data);
            // Stamina below zero is reported as 0, and the fraction is taken from that value.
            out.Stamina = Stamina < 0.0f ? 0.0f : Stamina;
            out.Fraction = out.Stamina / MaxStamina;
        }
        return;
    case OSTRAK_EVENT_REDUCESTAMINA:
        if (data)
        {
            const float amount = *static_cast<const float*>(data);
            // The result never falls below zero: 10 less 25 gives 0.
            Stamina = Stamina - amount > 0.0f ? Stamina - amount : 0.0f;
            RefreshStaminaBar();
        }
        return;
    case OSTRAK_EVENT_SETMOVEMENTSPEEDMULTIPLIERS:
        if (data)
            SetSpeedMultipliers(static_cast<const float*>(data));
        return;
    case OSTRAK_EVENT_GETSOUNDPOSITION:
        if (data)
            *static_cast<Vector*>(data) = GetSoundBonePosition();
        return;
    case OSTRAK_EVENT_ISDURINGCLOSECOMBATANIMATION:
    {
        const int32_t s = MovementState;
        // An entry into close combat that is only queued already counts.
        AnswerInt(data, result,
                  ((s >= 42 && s <= 45) || s == 47 || NextMovementState == OSTRAKMOVEMENTSTATE_CLOSECOMBAT_ENTER) ? 1 : 0);
        return;
    }
    case OSTRAK_EVENT_PUSHAFTERCLOSECOMBAT:
        if (data)
            PushAfterCloseCombat(*static_cast<bool*>(data));
        return;
    case OSTRAK_EVENT_PUSHAFTERSHOT:
        if (data)
        {
            struct PushRecord
            {
                NameString Animation;
                int32_t NextState;
            };
            PushRecord& record = *static_cast<PushRecord*>(data);
            PushAfterShot(record.Animation, record.NextState);
        }
        return;
    case OSTRAK_EVENT_GETMOVEMENTSTATE:
        AnswerInt(data, result, MovementState);
        return;
    case OSTRAK_EVENT_ISENTITYONPATH:
        if (result)
        {
            // The game entity's form: the entity as data, the answer in the slot.
            OstrakEntityOnPathRecord record;
            record.Target = static_cast<Entity*>(data);
            IsEntityOnPath(record);
            *static_cast<int32_t*>(result) = record.OnPath;
        }
        else if (data)
            IsEntityOnPath(*static_cast<OstrakEntityOnPathRecord*>(data));
        return;
    case OSTRAK_EVENT_CALCULATEDISTANCETO:
        if (data)
            CalculateDistanceTo(*static_cast<OstrakDistanceRecord*>(data));
        return;
    case OSTRAK_EVENT_GETMOVEMENTDESTINATION:
        // The destination is the last point of the path. An empty path gives the zero vector, not
        // the character's own position.
        if (data)
            *static_cast<Vector*>(data) = Path.Size() ? Path[Path.Size() - 1].Position : Vector(0, 0, 0, 0);
        return;
    case OSTRAK_EVENT_GETMOVEMENTPATH:
        // Hands out the live path and not a copy, so it changes as the character moves and must
        // not outlive the component.
        if (data)
            *static_cast<DynArray<OstrakPathPoint>**>(data) = &Path;
        return;
    case OSTRAK_EVENT_CHANGEACTIONANIMATION:
        if (data)
            ChangeActionAnimation(*static_cast<const NameString*>(data));
        return;
    case OSTRAK_EVENT_GETADDITIONALIGNOREMASK:
        if (data)
            *static_cast<uint32_t*>(data) = AddIgnoreMask;
        return;
    case OSTRAK_EVENT_PUSHDOWN:
    case OSTRAK_EVENT_PULLUP:
        PushDownOrUp(eventId == OSTRAK_EVENT_PULLUP);
        return;
    case OSTRAK_EVENT_ISDURINGFREEFLY:
        // Its data is one byte.
        if (result)
            *static_cast<int32_t*>(result) = MovementState == OSTRAKMOVEMENTSTATE_FREEFLY ? 1 : 0;
        else if (data)
            *static_cast<uint8_t*>(data) = MovementState == OSTRAKMOVEMENTSTATE_FREEFLY ? 1 : 0;
        return;
    case OSTRAK_EVENT_START_ACTION:
        if (data)
            StartAction(*static_cast<ActionStartRequest*>(data));
        return;
    case OSTRAK_EVENT_GETPENDINGITEMACTION:
        if (data)
            *static_cast<QVOstrakItemAction**>(data) = PendingAction.Get();
        return;
    case OSTRAK_EVENT_GETPREVIOUSITEMACTION:
        if (data)
            *static_cast<QVOstrakItemAction**>(data) = PreviousAction.Get();
        return;
    case OSTRAK_EVENT_GET_DOOR_MODE:
        AnswerInt(data, result, DoorMode);
        return;
    case OSTRAK_EVENT_BLOCKENTITY:
        if (data)
        {
            const OstrakBlockEntityRecord& record = *static_cast<const OstrakBlockEntityRecord*>(data);
            // Stopping and blocking are separate: a record can stop without blocking, and one with
            // Block at 0 lifts an earlier block.
            if (record.Stop)
                StopWhenPossible(nullptr);
            Blocked = record.Block;
        }
        return;
    case OSTRAK_EVENT_GETCURRENTLINKINDEX:
        // The answer is -1 when no link is held.
        AnswerInt(data, result, OccupiedEdgeIndex);
        return;
    case OSTRAK_EVENT_GETGAMEPADMOVEATTEMPTTIME:
        if (data)
            *static_cast<float*>(data) = GamepadMoveAttemptTime;
        return;
    case OSTRAK_EVENT_SETCANBREAKMOVEMENTTOACTION:
        if (data)
            CanBreakMovementToAction = *static_cast<uint8_t*>(data);
        return;
    case OSTRAK_EVENT_ISDURINGREPOSITION:
    {
        OstrakGameEntity* entity = GetGameEntity();
        // A reposition that is still pending counts only while the entity reports that it is
        // moving.
        AnswerInt(data, result,
                  (MovementState == OSTRAKMOVEMENTSTATE_REPOSITION ||
                   (RepositionPending && entity && entity->IsDuringMovement()))
                      ? 1
                      : 0);
        return;
    }
    case OSTRAK_EVENT_SET_ROTATION:
        if (data)
        {
            // Sets all three angles at once, with no turn. The yaw is read back and the running
            // turn stopped, so Rotation agrees with the entity.
            RotationDriveActive = 1;
            if (OstrakGameEntity* entity = GetGameEntity())
                entity->SetGlobalRotation(*static_cast<const Vector*>(data));
            const float yaw = GetYaw();
            Rotation.Active = false;
            Rotation.Current = Rotation.StartValue = Rotation.Target = yaw;
        }
        return;
    default:
        // Events without a case here go to the base class.
        OstrakComponent::HandleEvent(host, eventId, data, result);
    }
}
