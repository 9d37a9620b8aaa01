/*
 * Plays keyframed curves on the nodes of a hierarchy. Bind matches curves to nodes by name once
 * and allocates the buffers; each Update then moves the weight, the time and the progress, starts
 * the end fade or the next chained animation, fires the frame events passed since the last
 * progress, and samples the curves into TransformationBuffer. ApplyTargetingMode turns those
 * sampled rotations afterwards, so it has to follow Update, which overwrites them. Progress is
 * time divided by the full length and is what key sampling and events share.
 */
#include "Engine/Meshes/CurveAnimation.h"

#include <cmath>
#include <cstring>

#include "Core/Memory.h"
#include "Engine/Meshes/AnimationSoundSyncObject.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshHierarchy.h"
#include "Engine/Meshes/MeshHierarchyState.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/ResourceAnimation.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Sound/SoundEntriesContainer.h"

namespace
{
// A key's four components mapped into the channel's box.
Vector DecodeKey(const AnimationKey& key, const AnimationBounds& bounds)
{
    // Each component is a signed 16-bit fraction: -1 maps to the box's Min, 0 to the middle and 1
    // to its Max. With a box from 2 to 6, 0.5 gives u = 0.75 and the value 5. The fourth component
    // is the key's time.
    const Vector d = DecodeSnorm16Vector(&key.x);
    auto map = [](float lo, float hi, float dv) {
        const float u = 0.5f + 0.5f * dv;
        return lo * (1.0f - u) + hi * u;
    };
    return Vector(map(bounds.Min.x, bounds.Max.x, d.x), map(bounds.Min.y, bounds.Max.y, d.y),
                  map(bounds.Min.z, bounds.Max.z, d.z), map(bounds.Min.w, bounds.Max.w, d.w));
}

Quaternion RotationOf(const Vector& decoded)
{
    // The stored fourth component is the time, so the quaternion's w is rebuilt from unit length
    // and is never negative. Rounding can push the sum of squares above 1; the clamp keeps the
    // root from becoming NaN.
    const float s = 1.0f - decoded.x * decoded.x - decoded.y * decoded.y - decoded.z * decoded.z;
    return Quaternion(decoded.x, decoded.y, decoded.z, std::sqrt(s > 0.0f ? s : 0.0f));
}

// A frame event's time stamp lies after a progress; a progress of 0 (or
// less) counts as not yet reached, so an event at 0 fires.
bool After(float t, float progress) { return progress <= 0.0f ? t >= progress : t > progress; }

// (value - from) / span, 0 when the span is empty.
float Fraction(float value, float from, float span) { return span != 0.0f ? (value - from) / span : 0.0f; }
}  // namespace

// Turns a progress into the integer scale of the key times, so that the key search can compare
// integers. With time bounds 0 to 1, progress 0.75 gives s = 0.5 and 16383, and 0.25 gives -16384.
// The clamp to -2..2 leaves room beyond the 16-bit range, so a progress outside the bounds still
// sorts before or after the keys, and it keeps the cast in range. An empty span or a NaN progress
// gives 0.
int32_t QuantiseAnimationTime(float progress, const AnimationBounds& bounds)
{
    const float span = bounds.Max.w - bounds.Min.w;
    if (!(span != 0.0f) || std::isnan(progress))
        return 0;
    float s = 2.0f * (progress - bounds.Min.w) / span - 1.0f;
    if (!(s >= -2.0f))
        s = -2.0f;
    if (s > 2.0f)
        s = 2.0f;
    return static_cast<int32_t>(s > 0.0f ? s * 32767.0f : s * 32768.0f);
}

Vector SampleAnimationChannel(const AnimationKey* keys, uint32_t count, const AnimationBounds& bounds, int32_t channel,
                              float progress, bool loop, uint16_t* hint)
{
    if (count == 0)
        return channel == ANIMCHANNEL_ROTATION ? Vector(0.0f, 0.0f, 0.0f, 1.0f)
                                               : (channel == ANIMCHANNEL_POSITION ? Vector(0.0f, 0.0f, 0.0f, 0.0f)
                                                                                  : Vector(1.0f, 1.0f, 1.0f, 1.0f));
    // Rotations come back with w rebuilt; for the other channels w keeps the key time.
    auto finish = [channel](const Vector& decoded) {
        if (channel == ANIMCHANNEL_ROTATION)
        {
            const Quaternion q = RotationOf(decoded);
            return Vector(q.x, q.y, q.z, q.w);
        }
        return decoded;
    };
    if (count == 1)
        return finish(DecodeKey(keys[0], bounds));

    const int32_t q = QuantiseAnimationTime(progress, bounds);
    uint32_t k0 = 0;
    const uint32_t h = hint ? *hint : 0;
    // A hint is used only while the key before it is not later than q. After a wrap or a step
    // backwards that can fail, and the search starts again from key 0.
    if (h > 0 && h < count && int32_t(keys[h - 1].t) <= q)
        k0 = h;
    uint32_t k = k0;
    // k becomes the first key later than q: 0 means before the first key, count means at or past
    // the last.
    while (k < count && !(q < int32_t(keys[k].t)))
        ++k;
    // Kept below count, so that the next call can accept it even after the search ran past the
    // last key.
    if (hint)
        *hint = static_cast<uint16_t>(k < count - 1 ? k : count - 1);

    uint32_t a = 0, b = 0;
    float f = 0.0f;
    if (k > 0 && k < count)
    {
        a = k - 1;
        b = k;
        // The fraction uses the decoded times and the unrounded progress, so the blend stays finer
        // than the integer search.
        const float ta = DecodeKey(keys[a], bounds).w, tb = DecodeKey(keys[b], bounds).w;
        f = Fraction(progress, ta, tb - ta);
    }
    else if (loop)
    {
        a = count - 1;
        b = 0;
        const float tLast = DecodeKey(keys[a], bounds).w, tFirst = DecodeKey(keys[0], bounds).w;
        // A loop blends the last key into the first across the seam. With the last key at 0.9 and
        // the first at 0.1 the gap is 0.2: progress 0.95 gives f = 0.25, and progress 0.05, taken
        // as 1.05, gives 0.75.
        const float gap = 1.0f - tLast + tFirst;
        f = k == count ? Fraction(progress, tLast, gap) : Fraction(progress + 1.0f, tLast, gap);
    }
    else
        return finish(DecodeKey(keys[k == count ? count - 1 : 0], bounds));

    const Vector va = DecodeKey(keys[a], bounds), vb = DecodeKey(keys[b], bounds);
    if (channel == ANIMCHANNEL_ROTATION)
    {
        Quaternion r;
        r.Slerp(RotationOf(va), RotationOf(vb), f);
        return Vector(r.x, r.y, r.z, r.w);
    }
    return Vector(va.x * (1.0f - f) + vb.x * f, va.y * (1.0f - f) + vb.y * f, va.z * (1.0f - f) + vb.z * f,
                  va.w * (1.0f - f) + vb.w * f);
}

CurveAnimation::CurveAnimation(ResourceAnimation* resource, const AnimationParams& params, MeshTemplate* meshTemplate,
                               int32_t animationIndex, const DynArray<MeshTemplateAnimationFrameData>* events,
                               float length, float movementSpeed, float endTimeOffset, float cooldownPoint)
    : BaseAnimation(params),
      AnimationResource(resource),
      Length(length),
      MovementSpeed(movementSpeed),
      AnimationEndTimeOffset(endTimeOffset),
      CooldownPoint(cooldownPoint),
      Template(meshTemplate),
      AnimationIndex(animationIndex)
{
    // The animation holds its own reference to the resource and the template until the destructor
    // releases them; either may be null.
    if (AnimationResource)
        AnimationResource->AddRef();
    if (Template)
        Template->AddRef();
    DeriveSpeed();
    // Both start settings add up: with length 2, offset 0.2 and start progress 0.25 the start is
    // 0.7. Played backwards, the same distance is counted from the end, giving 1.3. A start past
    // the length is held at the last or the first moment.
    const float start = Params.StartTimeOffset + Params.StartProgress * Length;
    Time = start < Length ? start : Length;
    if (Params.Flags & ANIMFLAG_BACKWARDS)
        Time = Length - start > 0.0f ? Length - start : 0.0f;
    if (events)
        Events = *events;
}

CurveAnimation::~CurveAnimation()
{
    if (AnimationResource)
        AnimationResource->Release();
    if (Template)
        Template->Release();
    delete[] KeyHintTable;
    delete[] BoundCurves;
}

// Replaces a wanted movement speed by a playback factor: a wanted 3 on an animation that moves at
// 2 gives 1.5. Without a movement speed of its own the given multiplier stays. The flag is cleared
// in either case, as the request has been dealt with.
void CurveAnimation::DeriveSpeed()
{
    if (!(Params.Flags & ANIMFLAG_DESIREDSPEED))
        return;
    if (MovementSpeed > 0.0f)
        Params.SpeedMultiplier = Params.DesiredMovementSpeed / MovementSpeed;
    Params.Flags &= ~uint32_t(ANIMFLAG_DESIREDSPEED);
}

void CurveAnimation::UpdateParams(const AnimationParams& params)
{
    BaseAnimation::UpdateParams(params);
    // The assignment brought in a fresh multiplier and perhaps the desired-speed flag, so the
    // factor has to be worked out again.
    DeriveSpeed();
}

void CurveAnimation::Bind(const MeshHierarchy* hierarchy, int32_t treeNodeIndex, int32_t hierarchyIndex)
{
    (void)treeNodeIndex;
    BR_ASSERT(hierarchyIndex < 0xFF);
    ResetTables();
    // Binding works once per object: a second call would leak the buffers of the first.
    if (!BR_CHECK(!TransformationBuffer && !KeyHintTable))
        return;
    if (!AnimationResource || !hierarchy)
        return;
    BR_ASSERT(AnimationEndTimeOffset >= 0);
    const XSIFileAnimation& data = AnimationResource->GetAnimation();
    const uint32_t nodeCount = hierarchy->GetNodeCount();
    uint8_t bound[255];
    int32_t count = 0;
    uint32_t s = 0;
    // Stopping at 254 curves leaves room for the closing 0xFF entry in the table of 255.
    for (uint32_t c = 0; c < data.CurveCount && count < 254; ++c)
    {
        const NameString& name = data.CurveBuffer[c].Name;
        int32_t match = -1;
        // The search starts behind the last match and wraps round to the front. When curves are
        // stored in node order, each one is found at the first comparison.
        for (uint32_t n = s; n < nodeCount && match < 0; ++n)
            if (hierarchy->GetNode(n).Name == name)
                match = int32_t(n);
        for (uint32_t n = 0; n < s && n < nodeCount && match < 0; ++n)
            if (hierarchy->GetNode(n).Name == name)
                match = int32_t(n);
        // Curves without a node of that name are left out, and so are nodes from 255 up, whose
        // number would not fit beside the 0xFF marker.
        if (match < 0 || match >= 0xFF)
            continue;
        CurveIDToNodeID[count] = static_cast<uint8_t>(match);
        bound[count] = static_cast<uint8_t>(c);
        ++count;
        s = uint32_t(match) + 1;
    }
    BR_ASSERT(uint32_t(count) <= data.CurveCount);
    CurveIDToNodeID[count] = 0xFF;
    if (count == 0)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        // Two curves bound to one node would leave the reverse table pointing at only one of them.
        BR_ASSERT(NodeIDToCurveID[CurveIDToNodeID[i]] == 0xFF);
        NodeIDToCurveID[CurveIDToNodeID[i]] = static_cast<uint8_t>(i);
    }
    BoundCurveCount = count;
    TransformationBuffer = new AnimationTransform[count];
    // Three hints per curve, for rotation, position and scale; zero makes the first search start
    // at key 0.
    KeyHintTable = new uint16_t[size_t(count) * 3]();
    BoundCurves = new uint8_t[count];
    std::memcpy(BoundCurves, bound, size_t(count));
}

void CurveAnimation::Update(AnimationEvaluationContext& context, const MeshHierarchy* hierarchy,
                            MeshHierarchyState* state)
{
    // The weight goes first: if its fade ends here, BAFLAG_WAITFORATTACK is cleared and the time
    // already moves in this same call.
    UpdateWeight();
    const float p0 = Progress;
    BR_ASSERT(AnimationResource);
    const AnimationClockReading clock = ReadClock();
    const float dt = CheckStateFlag(BAFLAG_WAITFORATTACK) ? 0.0f : clock.Step;
    float step = dt * Params.SpeedMultiplier;
    if (Params.Flags & ANIMFLAG_BACKWARDS)
        step = -step;
    float t;
    // An override pins the time to a share of the length, but a stopping animation ignores it and
    // runs on by its clock while it fades.
    if (CheckStateFlag(BAFLAG_STOPPING) || !(Params.OverrideProgress >= 0.0f))
        t = Time + step;
    else
        t = Params.OverrideProgress * Length;
    const float end = Length - AnimationEndTimeOffset;
    if (!(Length > 0.0f) || !(end > 0.0f))
    {
        // Nothing to play: held at the start, never a division by zero.
        Time = 0.0f;
        Progress = 0.0f;
    }
    else if (Params.Flags & (ANIMFLAG_LOOP | ANIMFLAG_LOOPTIME))
    {
        // Adding end before the outer remainder lifts small negative times back into the lap. With
        // length 2 and end 1.5, a time of 1.6 becomes 0.1, and -0.1 from backwards play becomes
        // 1.4.
        Time = std::fmod(end + std::fmod(t, Length), end);
        if (std::isnan(Time))
            Time = 0.0f;
        Progress = Time / Length;
    }
    else
    {
        Time = t < end ? t : end;
        if (!(Time > 0.0f))
            Time = 0.0f;
        // Both points come AutoFinishTime early, to leave time for a blend. With end 2, a finish
        // time of 0.3 and a cooldown point of 0.5, forward play nears its end from 1.7 and cools
        // down from 0.7; backwards, the limits are 0.3 and 0.7, reached from above. The tests hold
        // on every later update too, and the state flags keep the notifications to one each.
        bool nearEnd, cooldown;
        if (Params.Flags & ANIMFLAG_BACKWARDS)
        {
            nearEnd = Time <= Params.AutoFinishTime;
            cooldown = Time <= end * (1.0f - CooldownPoint) - Params.AutoFinishTime;
        }
        else
        {
            nearEnd = end - Time <= Params.AutoFinishTime;
            cooldown = Time >= end * CooldownPoint - Params.AutoFinishTime;
        }
        if (cooldown)
            NotifyCooldown();
        if (nearEnd)
        {
            NotifyFinishing(true);
            if ((Params.Flags & ANIMFLAG_AUTOFINISH) && !CheckStateFlag(BAFLAG_STOPPING))
            {
                // The chain is tried first; only when no next animation starts does this one begin
                // its own fade. The stopping flag then keeps later updates from restarting that
                // fade.
                const bool chained =
                    (Params.Flags & ANIMFLAG_CHAIN) && state && state->StartNextChainedAnimation(Params);
                if (!chained)
                {
                    RaiseStateFlag(BAFLAG_STOPPING);
                    StartWeightTransition(FLOATTRANSITION_LINEAR, 0.0f, Params.AutoFinishTime);
                }
            }
        }
        // Divided by the full length and not by end: with length 2 and an end offset of 0.5, the
        // progress stops at 0.75.
        Progress = Time / Length;
    }
    if (AnimationSoundSyncObject* sync = Params.SyncObject.Get())
        sync->Update(Params.SpeedMultiplier >= 0.0f, Progress, GetWeight() * Params.WeightFactor);
    // Sounds already playing keep this branch going, since their volume follows the weight. Item
    // actions need an entity, while sounds can also start without one.
    if (Events.Size() || Sounds.Size())
    {
        MeshEntity* entity = state ? state->GetOwner() : nullptr;
        const bool stopping = CheckStateFlag(BAFLAG_STOPPING);
        if (entity)
            FireItemEvents(entity, stopping, p0);
        if (Params.Flags & ANIMFLAG_SOUNDS)
            FireSoundEvents(entity, stopping, p0);
    }
    if (TransformationBuffer)
        SampleKeys(context, hierarchy);
}

// Gives the action to run in place of another when time goes backwards: 1 becomes 2, and both 2
// and 3 become 1. A result of 0 means that nothing is run.
uint32_t CurveAnimation::MirrorItemAction(uint32_t action)
{
    switch (action)
    {
        case 1:
            return 2;
        case 2:
        case 3:
            return 1;
        default:
            return 0;
    }
}

void CurveAnimation::FireItemEvents(MeshEntity* entity, bool stopping, float p0)
{
    const float p = Progress;
    const bool loop = (Params.Flags & ANIMFLAG_LOOP) != 0;
    const int32_t count = Events.Size();
    // Each record is copied before it fires: its action may spawn or remove
    // entities while the list is walked.
    if (!(Params.Flags & ANIMFLAG_BACKWARDS))
    {
        auto fire = [&](bool (*inWindow)(float t, float p0, float p)) {
            for (int32_t i = 0; i < count; ++i)
            {
                const MeshTemplateAnimationFrameData event = Events[i];
                // A stopping animation no longer runs action 1, but still runs the others.
                if (event.ItemAction == 0 || event.ItemName.IsEmpty() || (stopping && event.ItemAction == 1))
                    continue;
                if (inWindow(event.TimeStamp, p0, p))
                    entity->HandleAnimationItemAction(event.ItemName, event.ItemAction);
            }
        };
        // A step fires the events after p0 up to and including p, so one that lies exactly on p is
        // not repeated by the next step.
        if (p >= p0)
            fire([](float t, float from, float to) { return After(t, from) && t <= to; });
        else if (loop)
        {
            // The lap's remainder goes first, then the start of the new one: from 0.9 to 0.1, an
            // event at 0.95 fires before one at 0.05. Without ANIMFLAG_LOOP a jump back fires
            // nothing.
            fire([](float t, float from, float) { return After(t, from); });
            fire([](float t, float, float to) { return t <= to; });
        }
        return;
    }
    auto fire = [&](bool (*inWindow)(float t, float p0, float p)) {
        // Walked from the last record to the first, so that events stored by rising time fire in
        // the order in which backwards play meets them.
        for (int32_t i = count - 1; i >= 0; --i)
        {
            const MeshTemplateAnimationFrameData event = Events[i];
            const uint32_t mirrored = MirrorItemAction(event.ItemAction);
            // The stored action is tested here: anything but 1 would mirror into 1, which a
            // stopping animation must not run.
            if (mirrored == 0 || event.ItemName.IsEmpty() || (stopping && event.ItemAction != 1))
                continue;
            if (inWindow(event.TimeStamp, p0, p))
                entity->HandleAnimationItemAction(event.ItemName, mirrored);
        }
    };
    // The far edge is left for the next step: going from 0.6 to 0.5, an event at 0.5 waits until
    // the progress drops below it. At progress 0 there is no lower step, and After lets an event
    // at 0 through.
    if (p <= p0)
        fire([](float t, float from, float to) { return t <= from && After(t, to); });
    else if (loop)
    {
        fire([](float t, float from, float) { return t < from; });
        fire([](float t, float, float to) { return t >= to; });
    }
}

void CurveAnimation::FireSoundEvents(MeshEntity* entity, bool stopping, float p0)
{
    const float p = Progress;
    const bool loop = (Params.Flags & ANIMFLAG_LOOP) != 0;
    const bool backwards = (Params.Flags & ANIMFLAG_BACKWARDS) != 0;
    const bool wrapped = backwards ? p > p0 : p < p0;
    // A new lap: the sounds of the last one play on but stop following.
    if (loop && wrapped)
        Sounds.Reset();
    // A stopping animation starts no new sounds, but the volumes below still follow its fade.
    if (!stopping)
    {
        for (int32_t i = 0; i < Events.Size(); ++i)
        {
            const MeshTemplateAnimationFrameData& event = Events[i];
            if (event.SoundEvent.IsEmpty())
                continue;
            const float t = event.TimeStamp;
            bool play;
            if (!backwards)
                play = p >= p0 ? After(t, p0) && t <= p : loop && (t > p0 || t <= p);
            else
                play = p <= p0 ? t <= p0 && After(t, p) : loop && (t < p0 || t >= p);
            if (play)
                PlaySoundEvent(entity, Events[i]);
        }
    }
    const float weight = GetWeight();
    // The engine is called only when the weight has changed. Each volume is the weight times the
    // entry's own volume, so 0.8 at weight 0.5 gives 0.4, and repeated updates do not compound.
    if (weight != LastSoundWeight)
    {
        for (const PlayingSound& sound : Sounds)
            if (sound.Id != uint32_t(-1))
                gSoundEntriesContainer.GetSoundEngine().SetVolume(sound.Id, weight * sound.BaseVolume, 0.0f, 0, 0);
        LastSoundWeight = weight;
    }
}

void CurveAnimation::PlaySoundEvent(MeshEntity* entity, const MeshTemplateAnimationFrameData& event)
{
    const NameString name = event.SoundEvent;
    const uint32_t flags = (Params.Flags & ANIMFLAG_SOUNDS2D) ? 0x20u : 0u;
    const uint32_t id = gSoundEntriesContainer.PlaySoundEntry(name.GetText(), entity, 0,
                                                              entity ? &entity->GetAnimationTags() : nullptr, flags,
                                                              nullptr, 0.0f, 1.0f);
    // An id of 0 leaves no sound whose volume could be followed, so nothing is recorded.
    if (id == 0)
        return;
    Sounds.Add(PlayingSound{id, gSoundEntriesContainer.GetEntryVolume(name.GetText())});
}

void CurveAnimation::OnRemove(AnimationEvaluationContext& context, const MeshHierarchy* hierarchy,
                              MeshHierarchyState* state)
{
    (void)context, (void)hierarchy;
    MeshEntity* entity = state ? state->GetOwner() : nullptr;
    if (!entity)
        return;
    // Runs the actions that the animation is removed too early to reach: forwards, any 2 or 3
    // later than the progress; backwards, any 1 still ahead, as its mirror 2. Actions that would
    // come out as 1 are dropped.
    const bool backwards = (Params.Flags & ANIMFLAG_BACKWARDS) != 0;
    for (int32_t i = 0; i < Events.Size(); ++i)
    {
        const MeshTemplateAnimationFrameData event = Events[i];
        if (event.ItemName.IsEmpty())
            continue;
        if (!backwards && (event.ItemAction == 2 || event.ItemAction == 3) && event.TimeStamp > Progress)
            entity->HandleAnimationItemAction(event.ItemName, event.ItemAction);
        else if (backwards && event.ItemAction == 1 && event.TimeStamp < Progress)
            entity->HandleAnimationItemAction(event.ItemName, 2);
    }
}

void CurveAnimation::SampleKeys(const AnimationEvaluationContext& context, const MeshHierarchy* hierarchy)
{
    const XSIFileAnimation& data = AnimationResource->GetAnimation();
    // Only ANIMFLAG_LOOP blends across the seam; with ANIMFLAG_LOOPTIME alone the time wraps, but
    // the keys hold at their ends.
    const bool loop = (Params.Flags & ANIMFLAG_LOOP) != 0;
    const uint32_t nodeCount = hierarchy ? hierarchy->GetNodeCount() : 0;
    for (int32_t v = 0; v < BoundCurveCount; ++v)
    {
        const uint32_t node = CurveIDToNodeID[v];
        if (node >= nodeCount || BoundCurves[v] >= data.CurveCount)
            continue;
        const AnimationCurveRecord& curve = data.CurveBuffer[BoundCurves[v]];
        // A curve's keys lie in one run, first rotation, then position, then scale, so the pointer
        // has to move past each group even when that group is empty.
        const AnimationKey* keys = data.KeyBuffer + curve.FirstKey;
        AnimationTransform& out = TransformationBuffer[v];
        const Vector r = SampleAnimationChannel(keys, curve.RotationKeyCount, data.RotationBounds,
                                                ANIMCHANNEL_ROTATION, Progress, loop, &KeyHintTable[v * 3]);
        out.Rotation = Quaternion(r.x, r.y, r.z, r.w);
        keys += curve.RotationKeyCount;
        Vector p = SampleAnimationChannel(keys, curve.PositionKeyCount, data.PositionBounds, ANIMCHANNEL_POSITION,
                                          Progress, loop, &KeyHintTable[v * 3 + 1]);
        // A node without a parent takes the root scale, the others the hierarchy's translation
        // scale. The key time in w is dropped from the position.
        const float scale = hierarchy->GetNode(node).Parent == 0xFF ? context.RootScale
                                                                      : context.HierarchyTranslationScale;
        out.Position = curve.PositionKeyCount ? Vector(p.x * scale, p.y * scale, p.z * scale, 0.0f)
                                              : Vector(0.0f, 0.0f, 0.0f, 0.0f);
        keys += curve.PositionKeyCount;
        out.Scale = SampleAnimationChannel(keys, curve.ScaleKeyCount, data.ScaleBounds, ANIMCHANNEL_SCALE, Progress,
                                           loop, &KeyHintTable[v * 3 + 2]);
    }
}

void CurveAnimation::ApplyTargetingMode(AnimationEvaluationContext& context, const MeshTemplateTargetingMode& mode)
{
    const MeshHierarchy* hierarchy = context.Hierarchy;
    const AnimationTargetingSelection& selection = context.TargetingSelection;
    // A negative range on either axis switches off both; a range at or above the maximum skips
    // just its own axis.
    if (selection.HorizontalRange < 0 || selection.VerticalRange < 0 || !hierarchy || !TransformationBuffer)
        return;
    const int32_t ranges[2] = {selection.HorizontalRange, selection.VerticalRange};
    const float weights[2] = {selection.HorizontalWeight, selection.VerticalWeight};
    const uint32_t nodeCount = hierarchy->GetNodeCount();
    for (int r = 0; r < 2; ++r)
    {
        if (ranges[r] >= MESHANIMATIONTARGETING_MAX)
            continue;
        const MeshTemplateTargetingMode::Range& range = mode.KeyRanges[ranges[r]];
        // p only moves forward within a range, so the keys must follow the order of the
        // hierarchy's nodes. A bone that is absent or lies before the last match runs p to the
        // end, and the rest of the range is skipped. Several keys for one bone work, as p stays on
        // the match.
        uint32_t p = 0;
        for (int32_t k = range.First; k < range.End && k < mode.Keys.Size(); ++k)
        {
            const TargetingKey& key = mode.Keys[k];
            while (p < nodeCount && !(hierarchy->GetNode(p).Name == key.Bone))
                ++p;
            if (p >= nodeCount)
                break;
            const uint8_t c = p < 255 ? NodeIDToCurveID[p] : 0xFF;
            if (c != 0xFF)
            {
                Quaternion turn;
                // The weight scales the turn, from none at 0 to the key's full rotation at 1. It
                // is applied on top of the sampled rotation, so a second call without an Update
                // between would add it again.
                turn.Slerp(Quaternion(), key.Rotation, weights[r]);
                TransformationBuffer[c].Rotation.MulInPlace(turn);
            }
        }
    }
}

// Reads the last key of each channel straight from the resource, so it works before Bind and for
// nodes that were not bound. Channels without keys keep the base's defaults, and the first curve
// with the name decides. Positions come without the scale that SampleKeys applies, and the play
// direction makes no difference.
void CurveAnimation::GetEndPose(const NameString& nodeName, Quaternion& rotation, Vector& position,
                                Vector& scale) const
{
    BaseAnimation::GetEndPose(nodeName, rotation, position, scale);
    if (!AnimationResource)
        return;
    const XSIFileAnimation& data = AnimationResource->GetAnimation();
    for (uint32_t c = 0; c < data.CurveCount; ++c)
    {
        const AnimationCurveRecord& curve = data.CurveBuffer[c];
        if (!(curve.Name == nodeName))
            continue;
        const AnimationKey* keys = data.KeyBuffer + curve.FirstKey;
        if (curve.RotationKeyCount)
            rotation = RotationOf(DecodeKey(keys[curve.RotationKeyCount - 1], data.RotationBounds));
        keys += curve.RotationKeyCount;
        if (curve.PositionKeyCount)
            position = DecodeKey(keys[curve.PositionKeyCount - 1], data.PositionBounds);
        keys += curve.PositionKeyCount;
        if (curve.ScaleKeyCount)
            scale = DecodeKey(keys[curve.ScaleKeyCount - 1], data.ScaleBounds);
        return;
    }
}
