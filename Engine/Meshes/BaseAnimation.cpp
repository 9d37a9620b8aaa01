/*
 * Gives animations their shared parts: the weight fade, the choice of clock, the once-only
 * notifications and the lookup from a hierarchy node to its sampled transform. The base Update
 * moves only the weight; CurveAnimation advances the time and fills TransformationBuffer through
 * the tables that are reset here. FadeOut ties the parts together: it notifies, raises the
 * stopping flag and starts a fade that later updates carry on.
 */
#include "Engine/Meshes/BaseAnimation.h"

#include <cstring>

#include "Core/Memory.h"
#include "Engine/Framework/EngineTimer.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameTimer.h"
#include "Engine/Meshes/MeshHierarchyState.h"

// The weight starts at 0 and no fade is begun here; StartWeightTransition has to raise it.
BaseAnimation::BaseAnimation(const AnimationParams& params) : Params(params)
{
    Weight.Current = Weight.StartValue = Weight.Target = 0.0f;
    ResetTables();
}

BaseAnimation::~BaseAnimation()
{
    BR_ASSERT(!CheckStateFlag(BAFLAG_USED));
    delete[] TransformationBuffer;
}

void BaseAnimation::ResetTables()
{
    // Filling with 0xFF marks each entry as unmapped, so 255 cannot serve as a node or curve
    // number.
    std::memset(CurveIDToNodeID, 0xFF, sizeof(CurveIDToNodeID));
    std::memset(NodeIDToCurveID, 0xFF, sizeof(NodeIDToCurveID));
}

void BaseAnimation::Bind(const MeshHierarchy* hierarchy, int32_t treeNodeIndex, int32_t hierarchyIndex)
{
    (void)hierarchy, (void)treeNodeIndex, (void)hierarchyIndex;
    ResetTables();
}

void BaseAnimation::Update(AnimationEvaluationContext& context, const MeshHierarchy* hierarchy,
                           MeshHierarchyState* state)
{
    (void)context, (void)hierarchy, (void)state;
    UpdateWeight();
}

void BaseAnimation::GetEndPose(const NameString& nodeName, Quaternion& rotation, Vector& position,
                               Vector& scale) const
{
    (void)nodeName;
    rotation = Quaternion();
    position = Vector(0.0f, 0.0f, 0.0f, 0.0f);
    scale = Vector(1.0f, 1.0f, 1.0f, 1.0f);
}

// Only the parameters change. Weight, progress and state flags stay, so a finish already notified
// is not reported to a new callback, and a timer set by SetTimer still outranks the new clock
// flags.
void BaseAnimation::UpdateParams(const AnimationParams& params)
{
    // The record's own assignment copies the nested list deeply and
    // re-points the callback object.
    Params = params;
}

AnimationClockReading BaseAnimation::ReadClock() const
{
    AnimationClockReading reading;
    const GameTimer* clock = Timer;
    if (!clock)
    {
        // The clock bits are compared as a whole: zero, which is ANIMFLAG_GAMETIME, and a mix of
        // several clock bits both end in the default game timer.
        switch (Params.Flags & ANIMFLAG_CLOCKMASK)
        {
        case ANIMFLAG_GAMEPLAYTIME:
            clock = &gGame.GameplayTimer;
            break;
        case ANIMFLAG_SYSTEMTIME:
            reading.Now = gEngineTimer.GetSystemTime();
            reading.Step = gEngineTimer.GetElapsedSystemTime();
            return reading;
        case ANIMFLAG_SMOOTHGAMEPLAYTIME:
            clock = &gGame.SmoothGameplayTimer;
            break;
        case ANIMFLAG_SMOOTHGAMETIME:
            clock = &gGame.SmoothGameTimer;
            break;
        default:
            clock = &gGame.GameTimer;
            break;
        }
    }
    reading.Now = clock->GetGameTime();
    reading.Step = clock->GetElapsedGameTime();
    return reading;
}

void BaseAnimation::StartWeightTransition(uint32_t curve, float target, float duration)
{
    Weight.Start(ReadClock().Now, target, curve, duration);
}

void BaseAnimation::UpdateWeight()
{
    if (Weight.Active)
    {
        Weight.Update(ReadClock().Now);
        if (!Weight.Active)
            ClearStateFlag(BAFLAG_WAITFORATTACK);
    }
    else
        ClearStateFlag(BAFLAG_WAITFORATTACK);
}

void BaseAnimation::NotifyFinishing(bool reachedEnd)
{
    if (CheckStateFlag(BAFLAG_FINISHNOTIFIED))
        return;
    // Raised before the call, so a callback that makes this animation finish again does not get a
    // second notification.
    RaiseStateFlag(BAFLAG_FINISHNOTIFIED);
    if (AnimationCallbackObject* callback = Params.CallbackObject.Get())
        callback->OnAnimationFinishing(Params.Id, reachedEnd);
}

void BaseAnimation::NotifyCooldown()
{
    if (CheckStateFlag(BAFLAG_COOLDOWNNOTIFIED))
        return;
    RaiseStateFlag(BAFLAG_COOLDOWNNOTIFIED);
    if (AnimationCallbackObject* callback = Params.CallbackObject.Get())
        callback->OnAnimationCooldown(Params.Id);
}

void BaseAnimation::FadeOut(const MeshHierarchy* hierarchy, MeshHierarchyState* state, float duration)
{
    if (CheckStateFlag(BAFLAG_STOPPING))
        return;
    // False tells the callback that the animation was cut short; if the end was already reported,
    // this call does nothing.
    NotifyFinishing(false);
    RaiseStateFlag(BAFLAG_STOPPING);
    if (state)
        state->ReleaseDrives(hierarchy, this);
    StartWeightTransition(FLOATTRANSITION_SINE_EASEIN, 0.0f, duration);
}

bool BaseAnimation::GetCurveTransform(uint32_t nodeIndex, Quaternion& rotation, Vector& position, Vector& scale) const
{
    if (nodeIndex >= 255 || NodeIDToCurveID[nodeIndex] == 0xFF || !TransformationBuffer)
        return false;
    const uint8_t curve = NodeIDToCurveID[nodeIndex];
    BR_ASSERT(CurveIDToNodeID[curve] == nodeIndex);
    const AnimationTransform& t = TransformationBuffer[curve];
    rotation = t.Rotation;
    position = t.Position;
    scale = t.Scale;
    return true;
}
