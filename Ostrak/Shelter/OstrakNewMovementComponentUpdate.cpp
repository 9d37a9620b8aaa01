// The per-step update of OstrakNewMovementComponent: the state loop, the
// start of each path link, walking a link along its spline, stamina, the
// stop that ends a movement, the graph look-ahead and the occupancy tables.
#include "Ostrak/Shelter/OstrakNewMovementCompoment.h"

#include <cmath>

#include "Core/CatmullRom.h"
#include "Core/GameConsole.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/Profiler.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshHierarchy.h"
#include "Engine/Meshes/MeshHierarchyState.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakWalkingConfig.h"
#include "Ostrak/Shelter/QVOstrakWalkingLinkEvaluator.h"

namespace
{
// Passes of one update's state loop at most; a loop that keeps handing time
// on past this is a fault, reported once per update.
const int MAX_UPDATE_PASSES = 256;
// Samples of a walking segment: the selected dweller's and everyone else's.
const int FINE_SAMPLES = 499;
// Chords for the cheaper estimate. AdvanceSpline measures the whole segment with them on every
// call, while the fine variant only walks samples from the current parameter onwards.
const int COARSE_SAMPLES = 99;
// A segment shorter than this counts as reached.
const float MIN_SEGMENT_LENGTH = 1e-6f;

// Returns null for a class outside the table, negative ones included, so the two predicates below
// answer false for an unknown link class instead of reading past the array.
const WalkLinkConnectorParam* Connector(int32_t linkClass)
{
    return linkClass >= 0 && linkClass < WALKLINK_CONNECTOR_COUNT ? &gOstrakMainParams.WalkLinkConnectorParams[linkClass]
                                                                   : nullptr;
}

// An exclusive link class admits one dweller at a time; BeginLink takes the occupancy bit for it
// when OneAtATime is set.
bool IsExclusive(int32_t linkClass)
{
    const WalkLinkConnectorParam* c = Connector(linkClass);
    return c && c->Flag1 != 0;
}

bool IsLookAheadPassable(int32_t linkClass)
{
    const WalkLinkConnectorParam* c = Connector(linkClass);
    return c && c->Flag5 != 0;
}

float Distance3(const Vector& a, const Vector& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The flat spline point (z = 0 control points).
Vector SplinePoint(const Vector& a, const Vector& b, const Vector& c, const Vector& d, float u)
{
    Vector p;
    CatmullRom(p, a, b, c, d, u);
    return p;
}

// Modes 1, 5 and 6 are walked as a run. When running is refused they fall back to 0, 3 and 4, so
// this list and those two fallbacks must stay in step.
bool IsRunMode(int32_t mode) { return mode == 1 || mode == 5 || mode == 6; }
}  // namespace

// ---- Occupancy.

void OstrakNewMovementComponent::OccupyEdge(int32_t linkId)
{
    // Asking again for the link already held changes nothing, which lets BeginLink run twice on
    // one point without dropping the bit in between.
    if (linkId == OccupiedEdgeIndex)
        return;
    // The old link is released before the range test, so an id that is out of range still leaves
    // the component holding nothing, with OccupiedEdgeIndex at -1.
    ReleaseEdge();
    if (linkId >= static_cast<int32_t>(OSTRAK_MAX_LINK_INDICES) || !BR_CHECK(linkId >= -1))
        return;
    OccupiedEdgeIndex = linkId;
    // One bit per link, eight to a byte: link 19 lives in byte 2 (19 >> 3) as bit 3 (19 & 7), mask
    // 0x08.
    if (linkId >= 0)
        OccupiedLinks[linkId >> 3] |= static_cast<uint8_t>(1u << (linkId & 7));
}

void OstrakNewMovementComponent::ReleaseEdge()
{
    // An index of -1 means no link is held and must not reach the table, since shifting it would
    // address a byte before the array.
    if (OccupiedEdgeIndex >= 0 && OccupiedEdgeIndex < static_cast<int32_t>(OSTRAK_MAX_LINK_INDICES))
        OccupiedLinks[OccupiedEdgeIndex >> 3] &= static_cast<uint8_t>(~(1u << (OccupiedEdgeIndex & 7)));
    OccupiedEdgeIndex = -1;
}

// Moves this component's single reservation from its old node to a new one. Nodes carry a count
// and not a bit, because several reservations may fall on the same node; the old count must drop
// before the new index replaces it.
void OstrakNewMovementComponent::ReserveNode(int32_t nodeIndex)
{
    if (nodeIndex == ReservedNodeIndex)
        return;
    const int32_t limit = static_cast<int32_t>(OSTRAK_MAX_WALKING_NODES);
    if (ReservedNodeIndex >= 0 && ReservedNodeIndex < limit)
    {
        // A count that would go below zero is reported and left alone.
        if (BR_CHECK(ReservedNodesVector[ReservedNodeIndex] > 0))
            --ReservedNodesVector[ReservedNodeIndex];
    }
    // An index outside the table is stored as -1, so the next call finds nothing to give back.
    ReservedNodeIndex = nodeIndex >= 0 && nodeIndex < limit ? nodeIndex : -1;
    if (ReservedNodeIndex >= 0 && ReservedNodesVector[ReservedNodeIndex] < 127)
        ++ReservedNodesVector[ReservedNodeIndex];
}

// ---- Small operations.

void OstrakNewMovementComponent::DisableRootDrive(bool flag)
{
    MeshEntity* mesh = GetMesh();
    MeshHierarchyState* state = mesh ? mesh->GetHierarchyState() : nullptr;
    if (!state)
        return;
    const MeshHierarchy* hierarchy = mesh->GetCurrentHierarchy();
    // Without a hierarchy or a node named "root" the call falls back to node 0, so the drive
    // change still applies to the top of the tree.
    int32_t root = hierarchy ? hierarchy->FindTreeNode(NameString("root")) : 0;
    if (root < 0)
        root = 0;
    state->DisableDrives(hierarchy, root, flag);
}

// Switches the state and remembers the old one. Leaving SUFFER_ANIMATED does more: unless
// keepSuffer is set, the movement in progress is stopped as well.
void OstrakNewMovementComponent::SetMovementState(int32_t state, bool keepSuffer)
{
    if (state == MovementState)
        return;
    // Idle is expected only after the moving marker is down; StopMovement clears MovingMarker
    // before it asks for idle for this reason.
    BR_CHECK(state != OSTRAKMOVEMENTSTATE_IDLE || !MovingMarker);
    const int32_t old = MovementState;
    PreviousMovementState = old;
    MovementState = state;
    if (old != OSTRAKMOVEMENTSTATE_SUFFER_ANIMATED)
        return;
    if (!keepSuffer)
    {
        // StopMovement calls back into this method with idle. MovementState already holds the new
        // state by then, so the nested call leaves at the suffer test above and does not recurse
        // further.
        StopMovement(false, false, false, true);
        if (MovementState != state)
        {
            // The nested stop may have replaced the requested state with idle, so both the state
            // and its predecessor are put back as the caller asked for them.
            PreviousMovementState = old;
            MovementState = state;
        }
    }
    if (SufferState == 0)
        SufferState = 2;
}

// Changes the kind of movement and tells listeners. A change between two moving kinds, such as
// walk to run, sends a stop event followed by a start event.
void OstrakNewMovementComponent::SetMovementKind(int32_t kind)
{
    if (kind == MovementKind)
        return;
    const int32_t old = MovementKind;
    OstrakComponentHost* host = GetMyHost();
    if (old != OSTRAKMOVEMENTKIND_NONE)
    {
        // The stop notification runs while MovementKind still holds the old kind; the start
        // notification further down runs once the new one is in place. Handlers that read the kind
        // depend on this order.
        OnStopMoving();
        if (host)
            host->SendEvent(OSTRAK_EVENT_DWELLERSTOPSMOVE, nullptr, true);
    }
    PreviousMovementKind = old;
    MovementKind = kind;
    if (kind != OSTRAKMOVEMENTKIND_NONE)
    {
        OnStartMoving();
        if (host)
            host->SendEvent(OSTRAK_EVENT_DWELLERSTARTSMOVE, nullptr, true);
    }
}

void OstrakNewMovementComponent::PlayIdle(bool blend, bool allowAiming)
{
    DisableRootDrive(true);
    AnimationParams params;
    params.Flags |= ANIMFLAG_LOOP;
    const char* name = "idle";
    const char* mode = nullptr;
    params.Id = OSTRAKANIM_IDLE;
    // The targeting idle needs both an entity in carried slot 2 and a live aim target; if either
    // is gone the plain idle is played.
    if (allowAiming && CarriedEntities[2].Get() && AimTarget.Get())
    {
        name = "idle-targeting";
        mode = "normal";
        params.Id = OSTRAKANIM_IDLE_TARGETING;
    }
    // NoIdleBlend suppresses blending for one idle. It is spent by the next call that asks for a
    // blend, while a call without blend leaves it set.
    if (blend && !NoIdleBlend)
        params.Flags |= 0x4;
    else
        params.AttackTime = 0.0f;
    if (blend)
        NoIdleBlend = 0;
    PlayAnimation(name, params, false, mode);
}

// ---- Look-ahead.

bool OstrakNewMovementComponent::LookAhead(int32_t steps, const Vector& direction, OstrakWalkingNode* outNode,
                                           int32_t* outStepsWalked, const Vector* position, int32_t* outNodeIndex)
{
    // Walks the node graph from the node nearest to the position, one edge per step along the
    // given direction, and returns true only if every requested step was possible. Zero steps
    // return false. The early exits leave outStepsWalked untouched, so callers must initialise it.
    if (outNodeIndex)
        *outNodeIndex = -1;
    Ostrak* shelter = GetShelter();
    if (!shelter)
        return false;
    const Vector from = position ? *position : GetPosition();
    int32_t node = shelter->FindNearestNode(false, from.x, from.y, from.z);
    if (node < 0)
        return false;
    auto report = [&](int32_t index) {
        if (outNode)
            *outNode = shelter->GetNode(index);
        if (outNodeIndex)
            *outNodeIndex = index;
    };
    const OstrakWalkingNode& start = shelter->GetNode(node);
    // A position 1.2 or more away from its nearest node on x or z counts as off the graph: the
    // node is still reported, but no step is tried.
    if (std::fabs(start.Position[0] - from.x) >= 1.2f || std::fabs(start.Position[2] - from.z) >= 1.2f)
    {
        report(node);
        return false;
    }
    // The heading is taken in x and z alone. A zero direction stays zero, so the alignment test
    // below never passes and the walk ends after no steps.
    float dx = direction.x, dz = direction.z;
    const float dl = std::sqrt(dx * dx + dz * dz);
    if (dl > 0.0f)
        dx /= dl, dz /= dl;
    Entity* character = GetGameEntity();
    int32_t walked = 0;
    while (walked < steps)
    {
        const OstrakWalkingNode& current = shelter->GetNode(node);
        // A disabled node ends the walk even when it is the start node.
        if (current.DisabledCount != 0)
            break;
        int32_t next = -1;
        // The first edge that passes every test is taken, not the best aligned one, so the order
        // of a node's edges matters.
        for (uint32_t e = 0; e < current.EdgeCount && e < OSTRAK_MAX_NODE_EDGES && next < 0; ++e)
        {
            const OstrakWalkingEdge& edge = current.Edges[e];
            const int32_t cls = static_cast<int32_t>(edge.LinkClass);
            // Leaving a door is passable whatever the connector table says; other classes depend
            // on their Flag5.
            bool usable = cls == static_cast<int32_t>(OSTRAK_LINK_DOOROUT) || IsLookAheadPassable(cls);
            // An entry into a door that the table does not allow is still usable if the door is
            // tagged Open and at least two steps remain. With steps 3 and walked 2 only one
            // remains, so the walk will not end inside the doorway.
            if (!usable && cls == static_cast<int32_t>(OSTRAK_LINK_DOORIN) && steps - walked > 1 &&
                shelter->IsNodeInUse(edge.Target))
            {
                const OstrakNodeRecord* record = shelter->GetNodeRecordIfAny(static_cast<uint32_t>(edge.Target));
                Entity* door = record ? record->Door.Get() : nullptr;
                if (door && TemplateRegister::GetInstance().IsA(door->GetTypeId(), OSTRAK_ENTITY_GAMEENTITY) &&
                    static_cast<OstrakGameEntity*>(door)->HasTag("Open"))
                    usable = true;
            }
            if (!usable || !shelter->IsNodeInUse(edge.Target))
                continue;
            // An edge without a record has no evaluators to ask and stays usable. One refusing
            // evaluator rules out this edge only, and the remaining edges are still tried.
            if (OstrakEdgeRecord* record = shelter->GetOrCreateEdgeRecord(const_cast<OstrakWalkingEdge&>(edge), false))
            {
                bool refused = false;
                for (SafePointer<QVOstrakWalkingLinkEvaluator>& evaluator : record->Evaluators)
                    if (evaluator.Get() && !evaluator.Get()->Evaluate(character, true))
                    {
                        refused = true;
                        break;
                    }
                if (refused)
                    continue;
            }
            const OstrakWalkingNode& target = shelter->GetNode(edge.Target);
            if (target.DisabledCount != 0)
                continue;
            float ex = target.Position[0] - current.Position[0], ez = target.Position[2] - current.Position[2];
            const float el = std::sqrt(ex * ex + ez * ez);
            // Two nodes at the same x and z give no direction; skipping them also avoids dividing
            // by zero.
            if (el <= 0.0f)
                continue;
            // 0.9 is the cosine of about 26 degrees. Heading along x, an edge of (1, 0.4) gives
            // 0.93 and is followed, while (1, 0.5) gives 0.89 and is not.
            if ((ex * dx + ez * dz) / el > 0.9f)
                next = edge.Target;
        }
        if (next < 0)
            break;
        node = next;
        ++walked;
    }
    if (outStepsWalked)
        *outStepsWalked = walked;
    report(node);
    return steps > 0 && walked == steps;
}

// ---- The update.

float OstrakNewMovementComponent::UpdateState(float available)
{
    // Runs one pass of the current state and returns the part of the time it did not use, which
    // Update feeds into the next pass. The state is copied first because the handlers change it.
    const int32_t state = MovementState;
    switch (state)
    {
    case OSTRAKMOVEMENTSTATE_IDLE:
        return 0.0f;
    case OSTRAKMOVEMENTSTATE_NEXTLINK:
        BeginLink(true);
        // Starting a link costs no time, so the whole step passes on to the new state. If the
        // state did not change, 0 is returned, or the loop would repeat the same pass with the
        // same time.
        return MovementState != OSTRAKMOVEMENTSTATE_NEXTLINK ? available : 0.0f;
    case OSTRAKMOVEMENTSTATE_WALK:
        return UpdateWalk(available);
    case OSTRAKMOVEMENTSTATE_WAITFORLINK:
        return UpdateWaitForLink(available);
    default:
        break;
    }
    // The range tests from here on rely on the order of the state values; a state inserted into
    // the enumeration inside such a range is sent to that range's handler.
    if (state >= OSTRAKMOVEMENTSTATE_SPECIAL_TURN && state <= OSTRAKMOVEMENTSTATE_TURNTOPOINT)
        return UpdateSpecialMovement(available);
    if (state >= OSTRAKMOVEMENTSTATE_ACTION_START && state <= OSTRAKMOVEMENTSTATE_ACTION_HIT)
        return UpdateActionState(available);
    if (state == OSTRAKMOVEMENTSTATE_SIMPLEANIMATION || state == OSTRAKMOVEMENTSTATE_SIMPLEANIMATION_END)
        return UpdateSimpleAnimationState(available);
    if (state == OSTRAKMOVEMENTSTATE_AIM || state == OSTRAKMOVEMENTSTATE_SHOT)
        return UpdateAimState(available);
    if (state >= OSTRAKMOVEMENTSTATE_DOOR_WAIT && state <= OSTRAKMOVEMENTSTATE_DOOR_TURN)
        return UpdateDoorState(available);
    if (state == OSTRAKMOVEMENTSTATE_SUFFER || state == OSTRAKMOVEMENTSTATE_SUFFER_ANIMATED)
        return UpdateSufferState(available);
    if (state == OSTRAKMOVEMENTSTATE_FREEFLY)
        return UpdateFreeFly(available);
    if (state == OSTRAKMOVEMENTSTATE_DEAD)
        return UpdateDeadState(available);
    if (state >= OSTRAKMOVEMENTSTATE_CLOSECOMBAT_ENTER && state <= OSTRAKMOVEMENTSTATE_CLOSECOMBAT_ATTACK)
        return UpdateCloseCombatState(available);
    if (state >= OSTRAKMOVEMENTSTATE_RUNTURN && state <= OSTRAKMOVEMENTSTATE_DOOR_KICK)
        return UpdateTurnAndStopState(available);
    if (state == OSTRAKMOVEMENTSTATE_LEAVELEVEL)
        return UpdateLeaveLevel(available);
    if (state == OSTRAKMOVEMENTSTATE_REPOSITION)
        return UpdateRepositionState(available);
    // A state without a handler uses up the step, which ends the loop.
    return 0.0f;
}

// Advances the component by the game time plus extraTime, in as many state passes as the time
// allows, then refreshes what depends on the result: aim, shot, distance, sound and allowed move
// mode.
void OstrakNewMovementComponent::Update(float extraTime)
{
    const float elapsed = gGame.GameplayTimer.GetElapsedGameTime();
    const float step = elapsed + extraTime;
    const float xBefore = GetPosition().x;
    // A step of a millisecond or less skips the state passes, but the refresh work after them
    // still runs.
    if (step > 0.001f)
    {
        FacingBlendTime = MovementKind == OSTRAKMOVEMENTKIND_RUN ? 0.4f : 0.5f;
        float available = step;
        int passes = 0;
        // Each pass gets the time the last one left. If a walk reaches its point after 0.020 of a
        // 0.033 step, the next pass starts the following link with 0.013, so a dweller loses no
        // time at path points.
        for (;;)
        {
            // While the drive owns the rotation, or an action loops, the transition is pinned to
            // the actual yaw. When it takes over again it starts from where the body really points
            // and does not jump back to an old target.
            if (RotationDriveActive || MovementState == OSTRAKMOVEMENTSTATE_ACTION_LOOP)
            {
                const float yaw = GetYaw();
                Rotation.Active = false;
                Rotation.Current = Rotation.StartValue = Rotation.Target = yaw;
                Rotation.StartTime = Time();
                Rotation.Duration = 0.0f;
                Rotation.Curve = FLOATTRANSITION_LINEAR;
                TurnStarted = 0;
                Turning = 0;
            }
            else
            {
                // Otherwise the transition is the source of the yaw, and Turning simply mirrors
                // whether it is still active.
                Rotation.Update(GetNow());
                SetYaw(Rotation.Current);
                Turning = Rotation.Active ? 1 : 0;
                if (!Turning)
                    TurnStarted = 0;
            }
            float left = UpdateState(available);
            // Written as a negated comparison so that a NaN is turned into 0 along with negative
            // values.
            if (!(left >= 0.0f))
                left = 0.0f;
            // A handler may not hand back more than it was given; used would turn negative and
            // stamina would drain backwards.
            if (left > available)
                left = available;
            const float used = available - left;
            // Regeneration also runs while moving, so the net rate is the difference. With a
            // regeneration of 2 and a run drain of 5, 0.1 seconds of running give 0.2 - 0.5 =
            // -0.3. The kind is read after the pass, so a pass that ends a movement is charged
            // without a drain.
            float s = Stamina + StaminaRegeneration * used;
            if (MovementKind == OSTRAKMOVEMENTKIND_WALK)
                s -= StaminaDrainWalk * used;
            else if (MovementKind == OSTRAKMOVEMENTKIND_SLOWWALK)
                s -= StaminaDrainSlowWalk * used;
            else if (MovementKind == OSTRAKMOVEMENTKIND_RUN)
                s -= StaminaDrainRun * used;
            Stamina = s < 0.0f ? 0.0f : (s > MaxStamina ? MaxStamina : s);
            RefreshStaminaBar();
            if (!(left > 0.001f))
                break;
            // The pass counter is advanced inside the check, so the check has to evaluate its
            // expression for the limit to work.
            if (!BR_CHECK(++passes < MAX_UPDATE_PASSES))
                break;
            available = left;
        }
    }
    // Runs after the state passes, so every pass of one update reads the speed left by the
    // previous update or by a Start made during the passes.
    Speed.Update(GetNow());
    RefreshAimTarget();
    UpdateAimAngles();
    if (ShotInProgress)
    {
        // A shot lasts as long as an animation with the shot id sits on the "Upper" node. A
        // missing mesh, hierarchy or node counts as no such animation, so the shot ends instead of
        // staying in progress forever.
        bool shooting = false;
        MeshEntity* mesh = GetMesh();
        const MeshHierarchy* hierarchy = mesh ? mesh->GetCurrentHierarchy() : nullptr;
        const int32_t upper = hierarchy ? hierarchy->FindTreeNode(NameString("Upper")) : -1;
        if (upper >= 0 && mesh->GetHierarchyState() && upper < mesh->GetHierarchyState()->GetAnimationTreeSize())
            for (const SafePointer<BaseAnimation>& a : mesh->GetHierarchyState()->GetNodeAnimations(upper))
                if (a.Get() && a->GetParams().Id == OSTRAKANIM_SHOT)
                    shooting = true;
        if (!shooting)
        {
            ShotInProgress = 0;
            ShotOccurred = 1;
        }
    }
    const Vector position = GetPosition();
    // Adds up every displacement, whatever moved the entity; BeginLink uses the sum to tell
    // whether a dweller has really left its standstill.
    DistanceMoved += Distance3(LastPosition, position);
    LastPosition = position;
    UpdateMovementSoundPosition();
    OstrakGameEntity* entity = GetGameEntity();
    if (gOstrakScene && gOstrakScene->IsWinterEffects() && entity && !entity->IsDead())
        UpdateBreathEffects();
    const OstrakWalkerConfig* config = GetWalkerConfig();
    // The same refusal test as in BeginLink, except for morale. Only the mode is lowered here;
    // MovementKind keeps its value until something sets it anew.
    if (Stamina < MinStaminaToRun || SpeedMultipliers[0] <= 0.0f || !config || config->RunSpeed <= 0.0f)
    {
        if (MoveMode == 1)
            MoveMode = 0;
        else if (MoveMode == 5)
            MoveMode = 3;
        else if (MoveMode == 6)
            MoveMode = 4;
    }
    // The attempt flag must be raised again before each update for the time to add up; one update
    // without it sets the time back to zero. extraTime is not counted.
    if (GamepadMoveAttempted)
    {
        GamepadMoveAttemptTime += elapsed;
        GamepadMoveAttempted = 0;
    }
    else
        GamepadMoveAttemptTime = 0.0f;
    // The profiler's horizontal speed counter (counter 82).
    if (elapsed > 0.0f)
        gProfiler.SetValue(PROFILE_TESTL, PROFILERTHREAD_GAME, std::fabs(GetPosition().x - xBefore) / elapsed);
}

// ---- Links.

void OstrakNewMovementComponent::BeginLink(bool advance)
{
    // Sets up the movement towards a path point. With advance the index moves on first; without it
    // the same point is tried again, which is how UpdateWaitForLink enters a link that has become
    // free.
    if (advance)
    {
        // Read before the index moves, since it describes the link just left. UpdateWalk needs it
        // to keep a straight facing right after a ladder.
        if (HasCurrentPoint())
            PreviousLinkClass = Path[PathIndex].LinkType;
        ++PathIndex;
        if (HasCurrentPoint() && PathIndex > 0)
        {
            // For the final point of a path with more than one point, the reference is the point
            // before it; for the other points it is zero.
            if ((Path[PathIndex].Flags & OSTRAKPATHPOINT_FINAL) && Path.Size() > 1)
                GroundReference = Path[PathIndex - 1].Position;
            else
                GroundReference = Vector(0.0f, 0.0f, 0.0f, 0.0f);
        }
    }
    OstrakGameEntity* entity = GetGameEntity();
    const Vector position = GetPosition();
    if (!HasCurrentPoint())
    {
        // The path is done.
        if (entity && entity == gOstrakGameDelegate.GetFocusData()->GetSelected())
        {
            Vector screen;
            gGame.WorldPositionToScreenPoint(position, screen);
            GameConsole::Print(1, 4, "Dweller %s arrived at (%.2f, %.2f), on screen at (%.3f, %.3f)",
                               entity->GetName().GetTextSafe(), double(position.x), double(position.z),
                               double(screen.x), double(screen.y));
        }
        // Done before StopMovement, while the path state of this movement is still in place.
        if (PassedDoor.Get())
            CloseDoorBehind();
        StopMovement(true, false, false, true);
        // A state queued for the arrival overrides what StopMovement chose, even an action start,
        // and is then cleared so that it acts once.
        if (NextMovementState != OSTRAKMOVEMENTSTATE_NONE)
        {
            SetMovementState(NextMovementState);
            NextMovementState = OSTRAKMOVEMENTSTATE_NONE;
        }
        // These follow-ups need a dweller that ended up idle. One is run per arrival, in the order
        // facing, reposition, animation, and the flags of those passed over stay set.
        if (MovementState == OSTRAKMOVEMENTSTATE_IDLE)
        {
            if (FaceDirectionOnArrival)
            {
                FaceDirectionOnArrival = 0;
                RotateTowards(ArrivalFacing, FLOATTRANSITION_LINEAR, false, false, 0.3f);
                SetMovementState(OSTRAKMOVEMENTSTATE_TURNTOPOINT);
            }
            else if (RepositionPending)
            {
                RepositionPending = 0;
                OstrakRepositionRecord record;
                record.Position = RepositionTarget;
                record.Facing = RepositionFacing;
                record.NextState = RepositionNextState;
                Reposition(record);
            }
            else if (ResumeSimpleAnimation)
            {
                ResumeSimpleAnimation = 0;
                PlaySimpleAnimation(SimpleAnimation, true);
            }
        }
        SplineParameter = 0.0f;
        SegmentStart = GetPosition();
        return;
    }
    OstrakPathPoint& point = Path[PathIndex];
    const int32_t linkClass = point.LinkType;
    // Points reached by stairs, ladders or non-stop links are left out, so LastWalkablePoint keeps
    // the last one before them.
    if (linkClass != static_cast<int32_t>(OSTRAK_LINK_STAIRS) && linkClass != static_cast<int32_t>(OSTRAK_LINK_LADDER) &&
        linkClass != static_cast<int32_t>(OSTRAK_LINK_SIMPLENONSTOP))
        LastWalkablePoint = point.Position;

    // Running and moving permissions.
    const OstrakWalkerConfig* config = GetWalkerConfig();
    // A missing config refuses running as well, since there is no run speed to use.
    bool runRefused = Stamina < MinStaminaToRun || SpeedMultipliers[0] <= 0.0f || !config || config->RunSpeed <= 0.0f;
    if (!runRefused && config && entity &&
        TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY) &&
        static_cast<OstrakItemEntity*>(entity)->GetParameterLevel("Morale") >= config->MinMoraleLevelToDisableRun)
        runRefused = true;
    bool checkMoving = true;
    if (runRefused)
    {
        // Modes 5 and 6 drop to their walking counterparts and skip the stamina test below. Mode 1
        // becomes 0 and goes through it, so an exhausted runner can be stopped in this same call.
        if (MoveMode == 6 || MoveMode == 5)
        {
            MoveMode = MoveMode == 6 ? 4 : 3;
            checkMoving = false;
        }
        else if (MoveMode == 1)
            MoveMode = 0;
    }
    if (checkMoving && (MoveMode == 0 || MoveMode == 2) && (Stamina < MinStaminaToMove || SpeedMultipliers[1] <= 0.0f))
    {
        StopMovement(false, false, false, true);
        // StopMovement has cleared the path, so point refers to nothing from here on and the
        // method must be left. The same holds for the other stops in this method.
        return;
    }

    // Walking-link evaluators guarding the link.
    if (!(DoorMode & 0x200) && !IgnoreDoors)
    {
        if (OstrakEdgeRecord* record = GetLinkEvaluators(PathIndex))
        {
            for (SafePointer<QVOstrakWalkingLinkEvaluator>& evaluator : record->Evaluators)
            {
                QVOstrakWalkingLinkEvaluator* e = evaluator.Get();
                // Empty slots are passed over; the first evaluator that refuses ends the movement.
                if (!e || e->Evaluate(entity, false))
                    continue;
                // Asked before the stop, because StopMovement drops the pending action unless it
                // is told to start it.
                const bool startPending = PendingAction.Get() ? e->ShouldPerformPendingAction(entity) : false;
                StopMovement(startPending, false, false, true);
                return;
            }
        }
    }

    SegmentTarget = point.Position;
    // A non-stop link leaves the flag as it was, so one in the middle of a staircase still counts
    // as stairs.
    if (linkClass == static_cast<int32_t>(OSTRAK_LINK_STAIRS))
        OnStairsLink = 1;
    else if (linkClass != static_cast<int32_t>(OSTRAK_LINK_SIMPLENONSTOP))
        OnStairsLink = 0;

    // One At A Time.
    const int32_t linkId = static_cast<int32_t>(point.LinkIndex);
    bool waiting = false;
    if (IsExclusive(linkClass) && OneAtATime)
    {
        if (linkId >= 0)
        {
            // The link this dweller already holds is not treated as occupied, otherwise it would
            // end up waiting for itself.
            if (linkId != OccupiedEdgeIndex && IsLinkOccupied(linkId))
            {
                // Makes the idle on the next line start without a blend; PlayIdle clears the flag
                // again.
                NoIdleBlend = 1;
                PlayIdle(true, false);
                SetMovementState(OSTRAKMOVEMENTSTATE_WAITFORLINK);
                SetMovementKind(OSTRAKMOVEMENTKIND_NONE);
                waiting = true;
            }
            else
                OccupyEdge(linkId);
        }
    }
    else
        ReleaseEdge();

    // A waiting dweller gets none of the link's set-up, which is done when BeginLink(false)
    // succeeds later.
    if (!waiting)
    {
        // These values belong to one link. The cases below fill in just what differs, so a value
        // left from the previous link would leak into this one without the reset.
        SpecialClimbingUp = 0;
        SpecialWall = 0;
        SpecialAlignment = 0;
        SpecialHeading = 0.0f;
        SpecialBlendOutTime = 0.0f;
        SpecialStartAnimation = NameString();
        SpecialSound1 = NameString();
        SpecialSound2 = NameString();
        SegmentOrigin = position;
        LinkStartPoint = PathIndex > 0 ? Path[PathIndex - 1].Position : Vector(0.0f, 0.0f, 0.0f, 0.0f);

        bool walking = true;
        const bool above = point.Position.z > position.z;
        switch (linkClass)
        {
        case OSTRAK_LINK_LADDER:
            DisableRootDrive(true);
            SpecialAlignment = 1;
            SpecialHeading = 270.0f;
            SpecialStartAnimation = NameString("climb-up");
            SpecialClimbingUp = 1;
            AfterClimb = 1;
            // The fast descent needs a target that is not higher and a dweller who runs, is in run
            // mode, or has run mode deferred. Other descents go through LADDERDOWN_TURN; a target
            // at equal height counts as down.
            if ((MovementKind == OSTRAKMOVEMENTKIND_RUN || MoveMode == 1 || DeferredMoveMode == 1) && !above)
            {
                SpecialStartAnimation = NameString("climb-down-fast");
                SpecialClimbingUp = 0;
                SetMovementState(OSTRAKMOVEMENTSTATE_SPECIAL_TURN);
            }
            else
                SetMovementState(above ? OSTRAKMOVEMENTSTATE_SPECIAL_TURN : OSTRAKMOVEMENTSTATE_LADDERDOWN_TURN);
            walking = false;
            break;
        case OSTRAK_LINK_EDGELEFT:
        case OSTRAK_LINK_EDGERIGHT:
        {
            const bool left = linkClass == static_cast<int32_t>(OSTRAK_LINK_EDGELEFT);
            SpecialWall = 1;
            SpecialAlignment = 1;
            // The heading mirrors between climbing and descending: up on a left edge faces 180 and
            // on a right edge 0, while down on a left edge keeps the 0 from the reset and on a
            // right edge faces 180. The box animations swap sides in the same way.
            if (above)
            {
                SpecialHeading = left ? 180.0f : 0.0f;
                SpecialStartAnimation = NameString(left ? "climb-wall-up-left" : "climb-wall-up-right");
            }
            else
            {
                if (!left)
                    SpecialHeading = 180.0f;
                const bool box =
                    gOstrakScene && gOstrakScene->IsThereAClimableItemNextTo(SegmentTarget.x, SegmentTarget.z);
                SpecialStartAnimation =
                    NameString(!box ? "climb-wall-down" : (left ? "climb-wall-down-box-right" : "climb-wall-down-box-left"));
                SpecialSound1 = NameString("Fall");
                SpecialSound2 = NameString("Fall");
            }
            SetMovementState(OSTRAKMOVEMENTSTATE_SPECIAL_TURN);
            walking = false;
            break;
        }
        case OSTRAK_LINK_HOLE:
            SpecialBlendOutTime = 0.1f;
            // The jump faces the side the target is on: heading 0 for a greater x, 180 otherwise,
            // equal x included.
            if (!(point.Position.x > position.x))
                SpecialHeading = 180.0f;
            SpecialStartAnimation = NameString(MoveMode == 1 ? "jump-run" : "jump");
            SpecialSound1 = NameString("Fall");
            SpecialSound2 = NameString("Fall");
            SetMovementState(OSTRAKMOVEMENTSTATE_SPECIAL_TURN);
            walking = false;
            break;
        case OSTRAK_LINK_DOORIN:
        {
            DoorAction = nullptr;
            // Walking is set first, so each early exit from this case leaves an ordinary walk
            // through the doorway.
            SetMovementState(OSTRAKMOVEMENTSTATE_WALK);
            Ostrak* shelter = GetShelter();
            const OstrakNodeRecord* record =
                shelter && point.NodeIndex >= 0 ? shelter->GetNodeRecordIfAny(static_cast<uint32_t>(point.NodeIndex))
                                                : nullptr;
            Entity* door = record ? record->Door.Get() : nullptr;
            if (IgnoreDoors || !door || !TemplateRegister::GetInstance().IsA(door->GetTypeId(), OSTRAK_ENTITY_GAMEENTITY))
                break;
            OstrakGameEntity* doorEntity = static_cast<OstrakGameEntity*>(door);
            PassedDoor = door;
            QVOstrakItemAction* pending = PendingAction.Get();
            const bool pendingIsDoor = pending && reinterpret_cast<Entity*>(pending->GetOwner()) == door;
            const bool locked = doorEntity->HasTag("Locked");
            // A door with neither tag is taken as open. PassedDoorState records the result: 1
            // open, 2 closed, 3 locked.
            if (!locked && !doorEntity->HasTag("Closed"))
            {
                PassedDoorState = 1;
                break;
            }
            PassedDoorState = locked ? 3 : 2;
            walking = false;
            if (pendingIsDoor)
            {
                // The pending action belongs to this very door, so the dweller has arrived where
                // it stands. The arrival test is skipped and StopMovement goes straight to the
                // action start.
                FinalPoint = position;
                StopMovement(true, true, false, true);
                return;
            }
            if (MayUseDoors && TemplateRegister::GetInstance().IsA(door->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
            {
                OstrakItemEntity* item = static_cast<OstrakItemEntity*>(door);
                // A locked door needs either bit 0x200 in DoorMode or an entity tagged "Key"; a
                // closed one is just toggled. If no action results, the movement ends below and
                // the pending action is dropped.
                if (locked && ((DoorMode & 0x200) || (entity && entity->HasTag("Key"))))
                    DoorAction = item->GetActionWithTag("UnlockAction");
                else if (!locked)
                    DoorAction = item->GetActionWithTag("ToggleDoor");
            }
            if (DoorAction.Get())
            {
                PlayIdle(true, false);
                SetMovementState(OSTRAKMOVEMENTSTATE_DOOR_WAIT);
            }
            else
            {
                StopMovement(false, false, false, true);
                return;
            }
            break;
        }
        case OSTRAK_LINK_DOOROUT:
            IsBusy = 0;
            SetMovementState(OSTRAKMOVEMENTSTATE_WALK);
            break;
        default:
            // Simple, Stairs, SimpleNonStop and unknown classes are walked.
            if (linkClass == static_cast<int32_t>(OSTRAK_LINK_SIMPLE))
                BR_CHECK(std::fabs(point.Position.z - position.z) <= 1.0f);
            SetMovementState(OSTRAKMOVEMENTSTATE_WALK);
            break;
        }

        // Has to run before SetMovementKind below, which overwrites the kind being tested. Between
        // standstill and 0.1 of distance the flag keeps its value; UpdateWalk reads it to pick the
        // speed ramp.
        if (MovementKind == OSTRAKMOVEMENTKIND_NONE)
            StartedFromStandstill = 1;
        else if (DistanceMoved >= 0.1f)
            StartedFromStandstill = 0;
        // The door is closed once the dweller goes on to the next link. The entry link itself is
        // excluded because it has only just set PassedDoor.
        if (advance && linkClass != static_cast<int32_t>(OSTRAK_LINK_DOORIN) && PassedDoor.Get())
            CloseDoorBehind();
        int32_t kind = OSTRAKMOVEMENTKIND_NONE;
        if (walking)
        {
            if (IsRunMode(MoveMode))
                kind = OSTRAKMOVEMENTKIND_RUN;
            else if (MoveMode == 2 || MoveMode == 7 || MoveMode == 8)
                kind = OSTRAKMOVEMENTKIND_SLOWWALK;
            else
                kind = OSTRAKMOVEMENTKIND_WALK;
        }
        // A link that is not walked gets no movement kind, so changing from walking to a climb or
        // a jump sends the stop event.
        SetMovementKind(kind);
    }

    if (advance)
    {
        if (PathIndex < 0)
            PreviousOccupiedNode = OccupiedNode = -1;
        else
        {
            // Moving from node 7 to node 8 records 7 as the previous one. If the point lies on the
            // node already held, there is no previous node and -1 is stored.
            PreviousOccupiedNode = point.NodeIndex == OccupiedNode ? -1 : OccupiedNode;
            OccupiedNode = point.NodeIndex;
        }
    }
    // The segment starts where the dweller actually stands and not at the preceding path point, so
    // a start off the path causes no jump.
    SplineParameter = 0.0f;
    SegmentStart = GetPosition();
}

float OstrakNewMovementComponent::UpdateWaitForLink(float available)
{
    (void)available;
    // The link is tried again without advancing. The wait uses up its step either way, so the walk
    // begins in the next update.
    if (!HasCurrentPoint() || !IsLinkOccupied(static_cast<int32_t>(Path[PathIndex].LinkIndex)))
        BeginLink(false);
    return 0.0f;
}

// ---- Walking.

void OstrakNewMovementComponent::GetSplinePoints(Vector& a, Vector& b, Vector& c, Vector& d) const
{
    // The walked curve runs from b to c, with a and d shaping its ends. The caller must have made
    // sure that a current point exists.
    c = Path[PathIndex].Position;
    b = SegmentStart;
    // SegmentStart stands in for the point at PathIndex - 1, so the neighbour before it is at
    // PathIndex - 2. Early in the path that is replaced by mirroring c at b: b = 1 and c = 3 give
    // a = -1.
    if (PathIndex >= 2)
        a = Path[PathIndex - 2].Position;
    else
        a = Vector(2.0f * b.x - c.x, 2.0f * b.y - c.y, 2.0f * b.z - c.z, 1.0f);
    if (PathIndex + 1 < Path.Size())
        d = Path[PathIndex + 1].Position;
    else
    {
        // On the last segment the end point doubles as d, and a is moved to lie from c as it lay
        // from b: a = -2, b = 0 and c = 2 turn a into 0.
        d = c;
        a = Vector(c.x + (a.x - b.x), c.y + (a.y - b.y), c.z + (a.z - b.z), 1.0f);
    }
    // The curve is flat; UpdateWalk works out z separately, so height differences neither lengthen
    // the path nor bend it.
    a.z = b.z = c.z = d.z = 0.0f;
    a.w = b.w = c.w = d.w = 1.0f;
}

float OstrakNewMovementComponent::AdvanceSpline(const Vector& a, const Vector& b, const Vector& c, const Vector& d,
                                                float distance, bool fine)
{
    // Moves SplineParameter forward by a distance and returns what is left once the end is passed,
    // or 0 if the segment is not finished.
    float u = SplineParameter;
    if (fine)
    {
        // Walk the 499-sample polyline from u: whole samples while they fit,
        // then the part of the next one that is left.
        int k = static_cast<int>(u * FINE_SAMPLES);
        if (k < 0)
            k = 0;
        Vector previous = SplinePoint(a, b, c, d, u);
        float rest = distance;
        float restOfSegment = 0.0f;
        while (k < FINE_SAMPLES)
        {
            const float uNext = static_cast<float>(k + 1) / FINE_SAMPLES;
            // Rounding can put the next sample at or behind u; such samples are skipped so that
            // the parameter never moves back.
            if (uNext <= u)
            {
                ++k;
                continue;
            }
            const Vector next = SplinePoint(a, b, c, d, uNext);
            const float length = Distance3(previous, next);
            if (length > rest)
            {
                // The last piece is interpolated: 0.01 left of a 0.04 chord moves u a quarter of
                // the way to the next sample.
                u += (uNext - u) * (rest / length);
                SplineParameter = u > 1.0f ? 1.0f : u;
                return 0.0f;
            }
            rest -= length;
            restOfSegment += length;
            u = uNext;
            previous = next;
            ++k;
        }
        (void)restOfSegment;
        SplineParameter = 1.0f;
        return rest;
    }
    // The coarse variant treats the parameter as proportional to length: 0.5 along a segment of
    // length 2 adds 0.25. Uneven curves are therefore walked at a slightly uneven pace.
    float length = 0.0f;
    Vector previous = SplinePoint(a, b, c, d, 0.0f);
    for (int k = 1; k <= COARSE_SAMPLES; ++k)
    {
        const Vector next = SplinePoint(a, b, c, d, static_cast<float>(k) / COARSE_SAMPLES);
        length += Distance3(previous, next);
        previous = next;
    }
    // Guards the division below and passes the whole distance on to the next segment.
    if (length < MIN_SEGMENT_LENGTH)
    {
        SplineParameter = 1.0f;
        return distance;
    }
    u += distance / length;
    if (u > 1.0f)
    {
        // The overshoot is turned back into distance: u = 1.1 on a length of 2 leaves 0.2.
        const float over = length * (u - 1.0f);
        SplineParameter = 1.0f;
        return over;
    }
    SplineParameter = u;
    return 0.0f;
}

// Moves along the current segment, after choosing speed, turns, run starts and stops. Several of
// those take over the pass and return 0; time is handed back only when the segment's end is
// reached.
float OstrakNewMovementComponent::UpdateWalk(float available)
{
    if (!HasCurrentPoint())
    {
        StopMovement(true, false, false, true);
        return 0.0f;
    }
    if (PointReached())
    {
        BeginLink(true);
        // BeginLink may have ended the path, started a wait or chosen a climb or a door. In each
        // case there is nothing to walk in this pass.
        if (PathIndex < 0 || MovementState == OSTRAKMOVEMENTSTATE_WAITFORLINK)
            return 0.0f;
        if (!HasCurrentPoint() || MovementState != OSTRAKMOVEMENTSTATE_WALK)
            return 0.0f;
    }
    if (MovementKind == OSTRAKMOVEMENTKIND_NONE)
        return 0.0f;

    RefreshLinkContext();
    Vector a, b, c, d;
    GetSplinePoints(a, b, c, d);
    const Vector position = GetPosition();
    // Refers into Path, which StopMovement clears, so it must not be used after a call that
    // stopped the movement.
    const OstrakPathPoint& point = Path[PathIndex];

    Vector direction(point.Position.x - position.x, point.Position.y - position.y, point.Position.z - position.z, 0.0f);
    float length = direction.Length();
    // The floor keeps the division finite when the dweller stands almost on the point; the
    // direction is then shorter than one.
    if (length < 0.009f)
        length = 0.009f;
    direction.Mul(1.0f / length);
    if (AfterClimb && !HoldMoveMode)
    {
        if (DeferredMoveMode > 0)
        {
            MoveMode = DeferredMoveMode;
            DeferredMoveMode = -1;
        }
        // With at most one point after the current one, a climber finishes at a walk: in a path of
        // 5 that is index 3 or 4. The kind is written directly, so no stop and start events are
        // sent.
        if (PathIndex > Path.Size() - 3)
        {
            MoveMode = 0;
            MovementKind = OSTRAKMOVEMENTKIND_WALK;
            Speed.Start(GetNow(), GetSpeed(OSTRAKMOVEMENTKIND_WALK), FLOATTRANSITION_LINEAR, 0.0f);
        }
        // After a climb the current point can lie almost straight above or below, which gives no
        // useful heading; the next point supplies it instead.
        if (std::fabs(direction.x) < 0.01f && PathIndex + 1 < Path.Size())
        {
            const Vector& n = Path[PathIndex + 1].Position;
            direction = Vector(n.x - position.x, n.y - position.y, n.z - position.z, 0.0f);
            float l = direction.Length();
            direction.Mul(1.0f / (l < 0.009f ? 0.009f : l));
        }
    }

    int32_t stepsAhead = 0;
    // The return value is ignored; only the count matters, and it stays 0 if the look-ahead gives
    // up early.
    LookAhead(3, direction, nullptr, &stepsAhead);

    const OstrakWalkerConfig* config = GetWalkerConfig();
    const bool onStairs = point.LinkType == static_cast<int32_t>(OSTRAK_LINK_STAIRS);
    // Ramp times: 1 for a run, none for a walk from standstill, 2 for a walk that follows other
    // movement.
    float duration = MovementKind == OSTRAKMOVEMENTKIND_RUN ? 1.0f : (StartedFromStandstill ? 0.0f : 2.0f);
    if (GamepadDriven)
        duration *= gOstrakMainParams.GamepadRotationTimeMultiplier;
    if (Rotation.Active && onStairs)
    {
        // Two requests in a row: half the run speed over no time, then the configured speed over
        // the ramp. The order matters, as the later one sets the final target.
        Speed.Start(GetNow(), (config ? config->RunSpeed : 0.0f) * SpeedMultipliers[0] * 0.5f, FLOATTRANSITION_LINEAR,
                    0.0f);
        Speed.Start(GetNow(), GetSpeed(0), FLOATTRANSITION_LINEAR, duration);
    }
    else if (!Speed.Active)
        Speed.Start(GetNow(), GetSpeed(0), FLOATTRANSITION_LINEAR, duration);
    const float configured = GetSpeed(0);
    // The ramp is capped by the configured speed, so a lowered limit acts at once while a raised
    // one is approached gradually.
    CurrentSpeed = Speed.Current < configured ? Speed.Current : configured;
    if (CurrentSpeed < 0.0f)
        CurrentSpeed = 0.0f;

    OstrakGameEntity* entity = GetGameEntity();
    const Vector& facing = entity ? entity->GetGlobalLocationMatrix().v[0] : Vector(1.0f, 0.0f, 0.0f, 0.0f);
    const float dot = direction.Dot3(facing);
    // Below -0.1 the target lies more than about 96 degrees away from the facing. BeginTurn
    // returning true means the turn has taken over this pass.
    if (!RotationDriveActive && !TurnStarted && dot < -0.1f && PreviousMovementState != OSTRAKMOVEMENTSTATE_ACTION_EXIT)
    {
        if (BeginTurn(direction, false))
            return 0.0f;
    }
    // A run start needs a heading within about 18 degrees, two free nodes ahead, no rotation in
    // progress and no ladder within 2.
    if (dot > 0.95f && stepsAhead > 1 && !Rotation.Active && DistanceToLinkClass(OSTRAK_LINK_LADDER) > 2.0f)
    {
        if (!TryRunStart())
            return 0.0f;
    }
    if (MoveMode == 1 && CurrentSpeed > 0.0f && !TurnStarted)
    {
        if (!TryStopBeforeTarget(0, 0.5f, 1.0f))
            return 0.0f;
    }
    if (DeferredMoveMode > 0 && !HoldMoveMode && !TurnStarted && !RotationDriveActive &&
        DistanceToLinkClass(OSTRAK_LINK_LADDER) > 1.0f)
    {
        MoveMode = DeferredMoveMode;
        DeferredMoveMode = -1;
    }
    if (AnimationCompletion.FinishedAnimationCode == OSTRAKANIM_IDLE_TURN ||
        AnimationCompletion.FinishedAnimationCode == OSTRAKANIM_RUN_TURN)
        TurnAnimationCode = 0;
    // A turn with its own animation keeps the speed computed above; otherwise StartSegment decides
    // it. The stairs factor comes afterwards, or it would be overwritten.
    if (!((RotationDriveActive || TurnStarted) && TurnAnimationCode))
        CurrentSpeed = StartSegment();
    if (onStairs && config)
        CurrentSpeed *= MovementKind == OSTRAKMOVEMENTKIND_RUN ? config->StairsRunMultiplier : config->StairsWalkMultiplier;

    // The drive moves the body during this time, so the spline must not advance as well.
    if (RotationDriveActive)
        return 0.0f;
    // Refresh the control points: the segment's own start is where it began.
    const float distance = available * CurrentSpeed;
    float leftOver = 0.0f;
    if (distance > 0.0f)
    {
        const float overDistance = AdvanceSpline(a, b, c, d, distance, IsSelectedCharacter());
        // The distance past the end becomes time again: 0.1 too far at a speed of 2 returns 0.05
        // for the next link.
        if (SplineParameter >= 1.0f && CurrentSpeed > 0.0f)
            leftOver = overDistance / CurrentSpeed;
    }
    float u = SplineParameter;
    if (u < 0.0f)
        u = 0.0f;
    if (u > 1.0f)
        u = 1.0f;
    SplineParameter = u;

    Vector next = SplinePoint(a, b, c, d, u);
    // Height is blended linearly over the parameter: from 0 to 3 at u = 0.5 gives 1.5.
    next.z = SegmentStart.z * (1.0f - u) + point.Position.z * u;
    next.w = 1.0f;
    Vector tangent;
    CatmullRomTangent(tangent, a, b, c, d, u);
    float tx = tangent.x, ty = tangent.y;
    const float tl = std::sqrt(tx * tx + ty * ty);
    if (tl > 0.0f)
    {
        tx /= tl;
        ty /= tl;
        // On a ladder link and the one after it the facing is snapped to plus or minus x, since
        // the flat tangent there may point almost anywhere.
        if (point.LinkType == static_cast<int32_t>(OSTRAK_LINK_LADDER) ||
            PreviousLinkClass == static_cast<int32_t>(OSTRAK_LINK_LADDER))
        {
            tx = tx < 0.0f ? -1.0f : 1.0f;
            ty = 0.0f;
        }
        if (!TurnStarted)
        {
            const float yaw = std::atan2(ty, tx) * 57.29578f;
            // Takes the short way round the circle: a yaw of 170 against a target of -170 differs
            // by 340, which becomes 20.
            float difference = std::fmod(std::fabs(yaw - Rotation.Target), 360.0f);
            if (difference > 180.0f)
                difference = 360.0f - difference;
            // A turn that already heads for this yaw is left alone; restarting it on each pass
            // would keep pushing its end back.
            if (!Rotation.Active || difference > 0.01f)
                RotateTowards(Vector(tx, ty, 0.0f, 0.0f), FLOATTRANSITION_LINEAR, false, false, FacingBlendTime);
            FacingSide = tangent.x < 0.0f ? -1 : 1;
        }
    }
    if (!RotationDriveActive)
        SetPosition(next);
    return u >= 1.0f ? leftOver : 0.0f;
}

// ---- Stopping.

void OstrakNewMovementComponent::StopMovement(bool startPendingAction, bool skipArrivalTest, bool resumeRequest,
                                              bool syncRotation)
{
    // Ends any movement and then settles what follows: an action start, an idle, a stop animation,
    // or a fresh request to the same destination.
    OnStairsLink = 0;
    DisableRootDrive(true);
    // Frees an exclusive link so that a dweller waiting for it can enter.
    ReleaseEdge();
    if (Ostrak* shelter = GetShelter())
    {
        MeshEntity* mesh = GetMesh();
        const Vector p = mesh ? mesh->GetGlobalPosition() : GetPosition();
        // The node nearest to where the body stands is reserved, replacing this component's
        // earlier reservation.
        ReserveNode(shelter->FindNearestNode2D(true, p.x, p.z));
    }
    // Sent while the path still exists, so stop handlers can look at it.
    SetMovementKind(OSTRAKMOVEMENTKIND_NONE);
    PathIndex = -1;
    PreviousLinkClass = -1;
    MovingMarker = 0;
    for (OstrakPathPoint& point : Path)
        point.Reset();
    Path.Clear();
    CurrentSpeed = 0.0f;
    PreviousMoveMode = 0;
    Speed.Current = Speed.StartValue = Speed.Target = 0.0f;
    Speed.Active = false;
    if (syncRotation)
    {
        // Cancels a turn in progress by making the actual yaw its end; without this the body would
        // go on turning after the stop.
        const float yaw = GetYaw();
        Rotation.Current = Rotation.StartValue = Rotation.Target = yaw;
        Rotation.Active = false;
    }
    SegmentTarget = Vector(0.0f, 0.0f, 0.0f, 0.0f);
    GroundReference = Vector(0.0f, 0.0f, 0.0f, 0.0f);
    // Close combat keeps its state and its pending action; only the movement itself has ended.
    if (MovementState >= OSTRAKMOVEMENTSTATE_CLOSECOMBAT_ENTER && MovementState <= OSTRAKMOVEMENTSTATE_CLOSECOMBAT_ATTACK)
        return;
    if (MovementState == OSTRAKMOVEMENTSTATE_LEAVELEVEL)
    {
        OstrakGameEntity* entity = GetGameEntity();
        // A disposable entity in group 0x800 that leaves the level is scheduled for removal and
        // stays in this state; others become idle.
        if (entity && entity->IsInGroups(0x800) && entity->HasTag("Disposable"))
        {
            if (gOstrakScene)
                gOstrakScene->ScheduleKill(entity);
            return;
        }
    }
    SetMovementState(OSTRAKMOVEMENTSTATE_IDLE);
    QVOstrakItemAction* pending = PendingAction.Get();
    bool atAction = pending && startPendingAction;
    if (startPendingAction && !skipArrivalTest && pending)
    {
        const Vector p = GetPosition();
        const float dx = p.x - FinalPoint.x, dz = p.z - FinalPoint.z;
        // Arrived means within 0.1 in x and z, compared as squares: 0.06 and 0.07 give 0.0085,
        // below 0.01. Farther away the action still starts unless the exact position is required.
        atAction = dx * dx + dz * dz < 0.010000001f ? true : !ExactPositionRequired;
    }
    // The stop animation takes the place of the idle, but an action about to start has priority
    // and discards it.
    if (RunStopInstant && !atAction)
    {
        AnimationParams params;
        PlayAnimation("Run-stop-instant", params, true);
        RunStopInstant = 0;
        if (!resumeRequest)
        {
            SetPendingAction(nullptr, false, true);
            return;
        }
    }
    else
    {
        PlayIdle(true, !atAction);
        RunStopInstant = 0;
        if (atAction)
        {
            // A request stored for later is dropped once the action starts.
            HasStoredRequest = 0;
            SetMovementState(OSTRAKMOVEMENTSTATE_ACTION_START);
            return;
        }
        if (!resumeRequest)
        {
            SetPendingAction(nullptr, false, true);
            return;
        }
    }
    // Resuming: the path was cleared above, but the destination, pending action and mode were
    // kept, so they are enough to ask for the same movement again.
    MovementRequest request;
    request.TargetAction = PendingAction.Get();
    request.Destination = Destination;
    request.MoveMode = static_cast<uint32_t>(MoveMode);
    GoTo(request);
}
