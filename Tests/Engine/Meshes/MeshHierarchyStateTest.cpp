// Running animations, curve animations, the hierarchy state and the tree
// evaluation: key sampling against numpy (fixtures and expectations from
// Tests/scripts/mesh_data_writer.py), time and notifications on a test
// clock, weights and layering over a two-level animation tree, node lists,
// reuse and drives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameTimer.h"
#include "Engine/Meshes/CurveAnimation.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshHierarchy.h"
#include "Engine/Meshes/MeshHierarchyState.h"
#include "Engine/Meshes/ProceduralTargetingAnimation.h"
#include "Engine/Meshes/ResourceAnimation.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Support/TestHelpers.h"
#include "Tests/Engine/Meshes/AnimationTestSupport.h"
#include "Tests/Engine/Meshes/MeshFixtures.h"
#include "Tests/Engine/Sound/SoundTestSupport.h"

using namespace AnimationTestSupport;

namespace
{
void ExpectQuaternion(const Quaternion& q, const std::vector<double>& e, double tolerance, const char* what)
{
    ASSERT_EQ(e.size(), 4u) << what;
    EXPECT_NEAR(q.x, e[0], tolerance) << what;
    EXPECT_NEAR(q.y, e[1], tolerance) << what;
    EXPECT_NEAR(q.z, e[2], tolerance) << what;
    EXPECT_NEAR(q.w, e[3], tolerance) << what;
}

// Records the notifications of the animations it is given to.
class RecordingCallback : public AnimationCallbackObject
{
public:
    void OnAnimationFinishing(int32_t id, bool reachedEnd) override
    {
        Finishing.push_back(id);
        ReachedEnd.push_back(reachedEnd);
    }
    void OnAnimationCooldown(int32_t id) override { Cooldown.push_back(id); }
    std::vector<int32_t> Finishing, Cooldown;
    std::vector<bool> ReachedEnd;
};

class AnimationFixture : public MeshFixtures::MountedFixtures
{
protected:
    void SetUp() override
    {
        MountedFixtures::SetUp();
        Clock.ResetTime();
    }
    void TearDown() override
    {
        State.reset();
        for (ResourceAnimation* r : Resources)
            delete r;
        MountedFixtures::TearDown();
    }

    ResourceAnimation* LoadFixture(const char* name)
    {
        auto* r = new ResourceAnimation(name);
        Resources.push_back(r);
        EXPECT_TRUE(r->Load()) << name;
        return r;
    }
    ResourceAnimation* Keep(ResourceAnimation* r)
    {
        Resources.push_back(r);
        return r;
    }
    // A curve animation on the test clock.
    CurveAnimation* Make(ResourceAnimation* r, AnimationParams params, float length = 1.0f, float endOffset = 0.0f,
                         float cooldown = 0.0f)
    {
        auto* a = new CurveAnimation(r, params, nullptr, 0, nullptr, length, 0.0f, endOffset, cooldown);
        a->SetTimer(&Clock);
        return a;
    }
    void MakeState(MeshHierarchy* h)
    {
        Hierarchy.reset(h);
        State.reset(new MeshHierarchyState(h->GetNodeCount(), h->GetBoneCount(), h->GetAnimationTreeSize(), nullptr));
    }
    bool Start(const char* node, BaseAnimation* a, float rootScale = 1.0f)
    {
        return State->StartAnimation(Hierarchy.get(), NameString(node), a, rootScale, 1.0f);
    }
    void Evaluate(float rootScale = 1.0f)
    {
        State->Invalidate();
        State->Evaluate(gAnimationEvaluationContext, Hierarchy.get(), nullptr, rootScale, 1.0f);
    }
    // The bone's skinning matrix back as a 4x4 matrix.
    Matrix Bone(uint32_t bone) const
    {
        Matrix m;
        m.LoadTransposed3x4(State->GetBoneMatrices() + bone * 12);
        return m;
    }
    // The model-space rotation the bone applies to a direction.
    Vector Direction(uint32_t bone, const Vector& d) const { return Bone(bone).RowTimes(d); }

    GameTimer Clock;
    std::vector<ResourceAnimation*> Resources;
    std::unique_ptr<MeshHierarchy> Hierarchy;
    std::unique_ptr<MeshHierarchyState> State;
};

// root (0, 1, 0) and arm (0, 0.5, 0) under it, one tree node "root".
MeshHierarchy* TwoBones()
{
    return MakeHierarchy({{"root", 255, 0, Vector(0, 1, 0, 1)}, {"arm", 0, 1, Vector(0, 0.5f, 0, 1)}}, 2,
                         {{"root", 0, 2, -1, -1, -1}});
}

AnimationParams Pinned(float progress)
{
    AnimationParams p;
    p.AttackTime = 0.0f;
    p.OverrideProgress = progress;
    return p;
}
}  // namespace

// ---------------------------------------------------------------------------
// Key sampling

TEST_F(AnimationFixture, KeysSampleAsNumpyBlendsThem)
{
    const auto& ref = MeshFixtures::SamplingReference();
    ResourceAnimation* turn = LoadFixture("sampling_turn");
    const XSIFileAnimation& data = turn->GetAnimation();
    ASSERT_EQ(data.CurveCount, 2u);
    // Progress 0.25 in time bounds 0..1 quantises to -16384.
    EXPECT_EQ(QuantiseAnimationTime(0.25f, data.RotationBounds), -16384);
    AnimationBounds flat;
    flat.Min.w = flat.Max.w = 0.5f;
    EXPECT_EQ(QuantiseAnimationTime(0.7f, flat), 0);  // equal time bounds: no division

    MakeState(TwoBones());
    for (float progress : {0.5f, 0.25f})
    {
        State.reset(new MeshHierarchyState(2, 2, 1, nullptr));
        CurveAnimation* a = Make(turn, Pinned(progress));
        ASSERT_TRUE(Start("root", a, 2.0f));
        Evaluate(2.0f);
        const std::string k = progress == 0.5f ? "turn_0.5." : "turn_0.25.";
        Quaternion r;
        Vector p, s;
        ASSERT_TRUE(a->GetCurveTransform(0, r, p, s));
        ExpectQuaternion(r, ref.at(k + "root_rotation"), 1e-4, "root");
        // Root positions carry the root scale (2); w is 0 after sampling.
        const std::vector<double>& e = ref.at(k + "root_position");
        EXPECT_NEAR(p.x, 2 * e[0], 2e-4);
        EXPECT_NEAR(p.y, 2 * e[1], 2e-4);
        EXPECT_NEAR(p.z, 2 * e[2], 2e-4);
        EXPECT_EQ(p.w, 0.0f);
        // No scale keys: unit scale.
        EXPECT_EQ(s.x, 1.0f);
        ASSERT_TRUE(a->GetCurveTransform(1, r, p, s));
        ExpectQuaternion(r, ref.at(k + "arm_rotation"), 1e-4, "arm");
        // No position keys: zero.
        EXPECT_EQ(p.x, 0.0f);
        EXPECT_EQ(p.y, 0.0f);
    }
    // Skinning matrices at 0.5: offset x model, stored as three rows of four.
    for (uint32_t bone = 0; bone < 2; ++bone)
    {
        State.reset(new MeshHierarchyState(2, 2, 1, nullptr));
        ASSERT_TRUE(Start("root", Make(turn, Pinned(0.5f)), 2.0f));
        Evaluate(2.0f);
        const std::vector<double>& e = ref.at("skinning." + std::to_string(bone));
        ASSERT_EQ(e.size(), 12u);
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR(State->GetBoneMatrices()[bone * 12 + i], e[size_t(i)], 2e-4) << bone << " " << i;
    }
}

TEST_F(AnimationFixture, ChannelsWithOneOrNoKeyAndLoopsAcrossTheEnd)
{
    const auto& ref = MeshFixtures::SamplingReference();
    AnimationBounds box;
    box.Min = Vector(-1, -1, -1, 0);
    box.Max = Vector(1, 1, 1, 1);
    const AnimationKey key{0, Snorm(0.5f), 0, 0};
    uint16_t hint = 0;
    // One key: constant whatever the progress.
    for (float progress : {0.0f, 0.3f, 1.0f})
    {
        const Vector v = SampleAnimationChannel(&key, 1, box, ANIMCHANNEL_POSITION, progress, false, &hint);
        EXPECT_NEAR(v.y, 0.5f, 1e-4);
    }
    // None: identity rotation, zero position, unit scale.
    const Vector r = SampleAnimationChannel(nullptr, 0, box, ANIMCHANNEL_ROTATION, 0.5f, false, &hint);
    const Vector p = SampleAnimationChannel(nullptr, 0, box, ANIMCHANNEL_POSITION, 0.5f, false, &hint);
    const Vector s = SampleAnimationChannel(nullptr, 0, box, ANIMCHANNEL_SCALE, 0.5f, false, &hint);
    EXPECT_EQ(r.w, 1.0f);
    EXPECT_EQ(r.y, 0.0f);
    EXPECT_EQ(p.x + p.y + p.z, 0.0f);
    EXPECT_EQ(s.x * s.y * s.z, 1.0f);

    // A loop blends its last key (T 0.8) into its first (T 0.1) over the gap
    // 1 - 0.8 + 0.1, on both sides of the end.
    ResourceAnimation* loop = LoadFixture("sampling_loop");
    const XSIFileAnimation& data = loop->GetAnimation();
    const AnimationKey* keys = data.KeyBuffer;
    for (const char* which : {"loop_0.95", "loop_0.05"})
    {
        const float progress = std::string(which) == "loop_0.95" ? 0.95f : 0.05f;
        uint16_t h = 0;
        const Vector q = SampleAnimationChannel(keys, 2, data.RotationBounds, ANIMCHANNEL_ROTATION, progress, true, &h);
        ExpectQuaternion(Quaternion(q.x, q.y, q.z, q.w), ref.at(which), 1e-4, which);
        // Without the loop flag the nearest end key holds.
        const Vector held =
            SampleAnimationChannel(keys, 2, data.RotationBounds, ANIMCHANNEL_ROTATION, progress, false, &h);
        EXPECT_NEAR(held.y, progress > 0.5f ? 0.0f : std::sin(15.0 * M_PI / 180.0), 1e-4) << which;
    }
}

// ---------------------------------------------------------------------------
// Time and notifications

TEST_F(AnimationFixture, TimeLoopsHoldsFinishesAndRunsBackwards)
{
    ResourceAnimation* turn = LoadFixture("sampling_turn");
    MakeState(TwoBones());
    AnimationEvaluationContext& ctx = gAnimationEvaluationContext;
    ctx.RootScale = ctx.HierarchyTranslationScale = 1.0f;
    AnimationParams p;
    p.AttackTime = 0.0f;

    struct Case
    {
        const char* Name;
        uint32_t Flags;
        float Length, EndOffset, StartOffset;
        std::vector<float> Steps;
        float Time;
    };
    const Case cases[] = {
        // A loop wraps at End = Length - RemovedFrames/30 (3 frames: 0.1 s).
        {"loop", ANIMFLAG_LOOP, 1.0f, 0.1f, 0.0f, {0.5f, 0.45f}, 0.05f},
        // Without it the time holds at End; progress End / Length.
        {"hold", 0, 2.0f, 0.5f, 0.0f, {1.0f, 1.0f, 1.0f}, 1.5f},
        // Backwards starts at Length - start and clamps at 0.
        {"backwards", ANIMFLAG_BACKWARDS, 1.0f, 0.0f, 0.25f, {}, 0.75f},
        {"backwards-past", ANIMFLAG_BACKWARDS, 1.0f, 0.0f, 3.0f, {}, 0.0f},
        {"backwards-run", ANIMFLAG_BACKWARDS, 1.0f, 0.0f, 0.0f, {0.25f, 1.0f}, 0.0f},
    };
    for (const Case& c : cases)
    {
        Clock.ResetTime();
        AnimationParams q = p;
        q.Flags = c.Flags;
        q.StartTimeOffset = c.StartOffset;
        std::unique_ptr<CurveAnimation> a(Make(turn, q, c.Length, c.EndOffset));
        a->Bind(Hierarchy.get(), 0, 0);
        for (float step : c.Steps)
        {
            Clock.Tick(step);
            a->Update(ctx, Hierarchy.get(), State.get());
        }
        EXPECT_NEAR(a->GetTime(), c.Time, 1e-5) << c.Name;
        if (!c.Steps.empty())
        {
            EXPECT_NEAR(a->GetProgress(), c.Time / c.Length, 1e-5) << c.Name;
        }
    }

    // OverrideProgress 0.5 pins the time whatever the clock does.
    {
        std::unique_ptr<CurveAnimation> a(Make(turn, Pinned(0.5f), 2.0f));
        a->Bind(Hierarchy.get(), 0, 0);
        for (float step : {0.3f, 0.7f, 0.1f})
        {
            Clock.Tick(step);
            a->Update(ctx, Hierarchy.get(), State.get());
            EXPECT_FLOAT_EQ(a->GetTime(), 1.0f);
        }
    }
}

TEST_F(AnimationFixture, AutoFinishNotificationsAndWaitingForTheAttack)
{
    ResourceAnimation* turn = LoadFixture("sampling_turn");
    MakeState(TwoBones());
    RecordingCallback callback;
    AnimationParams p;
    p.AttackTime = 0.0f;
    p.Flags = ANIMFLAG_AUTOFINISH;
    p.AutoFinishTime = 0.2f;
    p.Id = 7;
    p.CallbackObject = &callback;
    CurveAnimation* a = Make(turn, p, 1.0f, 0.0f, 0.5f);
    ASSERT_TRUE(Start("root", a));
    Clock.Tick(0.2f);
    Evaluate();
    EXPECT_TRUE(callback.Finishing.empty());
    EXPECT_TRUE(callback.Cooldown.empty());
    Clock.Tick(0.2f);  // 0.4 >= End * 0.5 - 0.2: cooldown
    Evaluate();
    ASSERT_EQ(callback.Cooldown.size(), 1u);
    EXPECT_EQ(callback.Cooldown[0], 7);
    Clock.Tick(0.45f);  // 0.85: within AutoFinishTime of the end
    Evaluate();
    ASSERT_EQ(callback.Finishing.size(), 1u);
    EXPECT_TRUE(callback.ReachedEnd[0]);
    EXPECT_TRUE(a->CheckStateFlag(BAFLAG_STOPPING));
    EXPECT_TRUE(a->GetWeightTransition().Active);
    EXPECT_EQ(a->GetWeightTransition().Duration, 0.2f);
    EXPECT_EQ(a->GetWeightTransition().Curve, uint32_t(FLOATTRANSITION_LINEAR));
    // Half the fade later the weight is half; past it the animation is gone,
    // and no second notification came.
    Clock.Tick(0.1f);
    Evaluate();
    EXPECT_NEAR(a->GetWeight(), 0.5f, 1e-4);
    Clock.Tick(0.2f);
    Evaluate();
    EXPECT_EQ(State->GetNodeAnimations(0).Size(), 0);
    EXPECT_EQ(callback.Finishing.size(), 1u);
    EXPECT_EQ(callback.Cooldown.size(), 1u);

    // A loop never notifies by itself.
    AnimationParams loop = p;
    loop.Flags = ANIMFLAG_LOOP;
    ASSERT_TRUE(Start("root", Make(turn, loop, 1.0f, 0.0f, 0.0f)));
    for (int i = 0; i < 8; ++i)
    {
        Clock.Tick(0.3f);
        Evaluate();
    }
    EXPECT_EQ(callback.Finishing.size(), 1u);
    EXPECT_EQ(callback.Cooldown.size(), 1u);

    // STARTAFTERATTACK: the time stands while the weight blends in.
    AnimationParams wait;
    wait.Flags = ANIMFLAG_STARTAFTERATTACK;
    wait.AttackTime = 1.0f;
    CurveAnimation* w = Make(turn, wait, 4.0f);
    ASSERT_TRUE(Start("root", w));
    EXPECT_TRUE(w->CheckStateFlag(BAFLAG_WAITFORATTACK));
    Clock.Tick(0.5f);
    Evaluate();
    EXPECT_EQ(w->GetTime(), 0.0f);
    EXPECT_TRUE(w->CheckStateFlag(BAFLAG_WAITFORATTACK));
    Clock.Tick(0.6f);
    Evaluate();  // the blend-in ends first, so this step already counts
    EXPECT_FALSE(w->CheckStateFlag(BAFLAG_WAITFORATTACK));
    EXPECT_NEAR(w->GetTime(), 0.6f, 1e-5);
}

TEST_F(AnimationFixture, AnAnimationWithoutLengthIsRefusedAndNoMatrixHoldsNaN)
{
    ResourceAnimation* turn = LoadFixture("sampling_turn");
    MakeState(TwoBones());
    for (float length : {0.0f, -1.0f})
    {
        std::unique_ptr<CurveAnimation> a(Make(turn, Pinned(-1.0f), length));
        EXPECT_FALSE(Start("root", a.get())) << length;
        EXPECT_FALSE(a->CheckStateFlag(BAFLAG_USED));
    }
    // End <= 0: every frame cut away.
    std::unique_ptr<CurveAnimation> cut(Make(turn, Pinned(-1.0f), 1.0f, 1.0f));
    EXPECT_FALSE(Start("root", cut.get()));
    // A missing tree node refuses too.
    std::unique_ptr<CurveAnimation> lost(Make(turn, Pinned(-1.0f)));
    EXPECT_FALSE(Start("nowhere", lost.get()));
    Clock.Tick(0.1f);
    Evaluate();
    for (int i = 0; i < 24; ++i)
        EXPECT_FALSE(std::isnan(State->GetBoneMatrices()[i])) << i;
}

// ---------------------------------------------------------------------------
// Weights and layering

TEST_F(AnimationFixture, WeightCurvesAndZeroDurations)
{
    ResourceAnimation* turn = LoadFixture("sampling_turn");
    std::unique_ptr<CurveAnimation> a(Make(turn, Pinned(-1.0f)));
    const struct
    {
        uint32_t Curve;
        float Expected;
    } curves[] = {{3, 0.5f}, {1, 0.70711f}, {0, 0.5f}, {2, 0.29289f}};
    AnimationEvaluationContext& ctx = gAnimationEvaluationContext;
    for (const auto& c : curves)
    {
        a->StartWeightTransition(FLOATTRANSITION_LINEAR, 0.0f, 0.0f);
        a->StartWeightTransition(c.Curve, 1.0f, 2.0f);
        Clock.Tick(1.0f);
        a->Update(ctx, nullptr, nullptr);
        EXPECT_NEAR(a->GetWeight(), c.Expected, 1e-4) << c.Curve;
    }
    a->StartWeightTransition(FLOATTRANSITION_SINE_EASEINOUT, 0.25f, 0.0f);
    EXPECT_EQ(a->GetWeight(), 0.25f);
    EXPECT_FALSE(a->IsWeightTransitionActive());
}

TEST_F(AnimationFixture, DeeperTreeNodesLayerOverTheirAncestors)
{
    // pelvis, leg (under pelvis), chest (under pelvis), head (under chest);
    // tree "root" over all four, "upper" over the chest only, so the head is
    // a gap that follows "root".
    MakeState(MakeHierarchy({{"pelvis", 255, 0, Vector(0, 1, 0, 1)},
                             {"leg", 0, 1, Vector(0, -0.5f, 0, 1)},
                             {"chest", 0, 2, Vector(0, 0.5f, 0, 1)},
                             {"head", 2, 3, Vector(0, 0.5f, 0, 1)}},
                            4, {{"root", 0, 4, -1, 1, -1}, {"upper", 2, 1, 0, -1, -1}}));
    const Quaternion yaw = Turn(Vector::UNITY, 90.0f);
    const Quaternion pitch = Turn(Vector::UNITX, 90.0f);
    ResourceAnimation* whole =
        Keep(MakePoseAnimation("whole", {{"pelvis", Quaternion()}, {"leg", yaw}, {"chest", yaw}, {"head", yaw}}));
    ResourceAnimation* upper = Keep(MakePoseAnimation("upper", {{"chest", pitch}, {"head", pitch}}));

    ASSERT_TRUE(Start("root", Make(whole, Pinned(0.0f))));
    CurveAnimation* layer = Make(upper, Pinned(0.0f));
    ASSERT_TRUE(Start("upper", layer));
    Evaluate();
    Matrix yawM, pitchM;
    yawM.LoadQuaternion(yaw);
    pitchM.LoadQuaternion(pitch);
    auto expectNear = [](const Vector& a, const Vector& b, const char* what) {
        EXPECT_NEAR(a.x, b.x, 1e-3) << what;
        EXPECT_NEAR(a.y, b.y, 1e-3) << what;
        EXPECT_NEAR(a.z, b.z, 1e-3) << what;
    };
    const Vector x(1, 0, 0, 0), y(0, 1, 0, 0);
    expectNear(Direction(1, x), yawM.RowTimes(x), "leg: root's pose");
    expectNear(Direction(2, y), pitchM.RowTimes(y), "chest: the layer replaces root");
    // The head is not in "upper": root's yaw, under the chest's pitch.
    expectNear(Direction(3, y), pitchM.RowTimes(yawM.RowTimes(y)), "head: a gap follows root");

    // At weight 0.5 the chest shows half of each: yaw and pitch slerped halfway.
    layer->GetParams().WeightFactor = 0.5f;
    Evaluate();
    Quaternion half;
    half.Slerp(yaw, pitch, 0.5f);
    Matrix halfM;
    halfM.LoadQuaternion(half);
    expectNear(Direction(2, y), halfM.RowTimes(y), "chest at half weight");
    expectNear(Direction(1, x), yawM.RowTimes(x), "leg at half weight");
}

// ---------------------------------------------------------------------------
// Node lists, reuse and drives

TEST_F(AnimationFixture, GroupsStopsAndReuse)
{
    ResourceAnimation* turn = LoadFixture("sampling_turn");
    MakeState(TwoBones());
    auto started = [&](int32_t group, uint32_t flags = 0, int32_t id = -1) {
        AnimationParams p;
        p.GroupMask = group;
        p.Flags = flags;
        p.Id = id;
        p.AttackTime = 0.0f;
        CurveAnimation* a = Make(turn, p);
        EXPECT_TRUE(Start("root", a));
        return a;
    };
    CurveAnimation* a2 = started(2);
    CurveAnimation* a1 = started(1);
    EXPECT_TRUE(a2->CheckStateFlag(BAFLAG_STOPPING));  // no shared bit: faded out
    EXPECT_FALSE(a1->CheckStateFlag(BAFLAG_STOPPING));
    CurveAnimation* a3 = started(3);
    EXPECT_FALSE(a1->CheckStateFlag(BAFLAG_STOPPING));  // 3 shares a bit with 1
    EXPECT_FALSE(a3->CheckStateFlag(BAFLAG_STOPPING));

    State->StopAnimation(Hierarchy.get(), 0, -1, 0.4f);
    EXPECT_TRUE(a1->CheckStateFlag(BAFLAG_STOPPING));
    EXPECT_TRUE(a3->CheckStateFlag(BAFLAG_STOPPING));
    const FloatTransition before = a3->GetWeightTransition();
    Clock.Tick(0.1f);
    State->StopAnimation(Hierarchy.get(), 0, -1, 5.0f);  // changes nothing
    EXPECT_EQ(a3->GetWeightTransition().Duration, before.Duration);
    EXPECT_EQ(a3->GetWeightTransition().StartTime.Ticks, before.StartTime.Ticks);

    // A looping animation fading out comes back over AttackTime x (1 - weight).
    CurveAnimation* loop = started(4, ANIMFLAG_LOOP, 9);
    Clock.Tick(0.0f);
    State->StopAnimation(Hierarchy.get(), 0, 9, 1.0f);
    Clock.Tick(0.5f);
    Evaluate();
    const float weight = loop->GetWeight();
    ASSERT_GT(weight, 0.0f);
    ASSERT_LT(weight, 1.0f);
    AnimationParams again;
    again.Flags = ANIMFLAG_IGNORESAME | ANIMFLAG_LOOP;
    again.Id = 9;
    again.GroupMask = 4;
    again.AttackTime = 0.8f;
    EXPECT_TRUE(State->ReuseMatchingAnimation(Hierarchy.get(), 0, again));
    EXPECT_FALSE(loop->CheckStateFlag(BAFLAG_STOPPING));
    EXPECT_NEAR(loop->GetWeightTransition().Duration, 0.8f * (1.0f - weight), 1e-5);
    EXPECT_EQ(loop->GetWeightTransition().Target, 1.0f);
}

TEST_F(AnimationFixture, DrivesTakeTheBaseAtTheFirstAndEndWithTheLast)
{
    ResourceAnimation* turn = LoadFixture("sampling_turn");
    MakeState(MakeHierarchy({{"root", 255, 0, Vector(0, 0, 0, 1)}, {"arm", 0, 1, Vector(0, 0.5f, 0, 1)}}, 2,
                            {{"root", 0, 2, -1, 1, -1}, {"upper", 1, 1, 0, -1, -1}}));
    Hierarchy->GetNode(0).Flags = 1;  // the root-motion node
    Entity mover;
    Matrix place;
    place.LoadTranslation(Vector(5, 0, 0, 1));
    mover.SetGlobalLocationMatrix(place);
    State->SetReferenceEntity(&mover, Matrix::ONE);

    AnimationParams drive = Pinned(1.0f);
    drive.Flags = ANIMFLAG_POSITIONDRIVE;
    CurveAnimation* a = Make(turn, drive);
    ASSERT_TRUE(Start("root", a));
    EXPECT_EQ(State->GetPositionDriveCount(), 1);
    EXPECT_EQ(State->GetDriveBaseMatrix().v[3].x, 5.0f);
    // The entity moves; a second drive on another node keeps the first base.
    Evaluate();
    EXPECT_NEAR(mover.GetGlobalLocationMatrix().v[3].x, 6.0f, 1e-3);  // 5 + the key's x of 1
    AnimationParams turnDrive = Pinned(1.0f);
    turnDrive.Flags = ANIMFLAG_ROTATIONDRIVE;
    CurveAnimation* b = Make(turn, turnDrive);
    ASSERT_TRUE(Start("upper", b));
    EXPECT_EQ(State->GetRotationDriveCount(), 1);
    EXPECT_EQ(State->GetDriveBaseMatrix().v[3].x, 5.0f);

    // Both fade out: the counts return to 0 and the entity stays put.
    State->StopAnimation(Hierarchy.get(), 0, -1, 0.0f);
    State->StopAnimation(Hierarchy.get(), 1, -1, 0.0f);
    EXPECT_EQ(State->GetPositionDriveCount(), 0);
    EXPECT_EQ(State->GetRotationDriveCount(), 0);
    const Matrix at = mover.GetGlobalLocationMatrix();
    Clock.Tick(0.1f);
    Evaluate();
    EXPECT_EQ(State->GetNodeAnimations(0).Size(), 0);
    EXPECT_EQ(mover.GetGlobalLocationMatrix(), at);

    // Without an owner or a reference entity a drive is ignored.
    State->SetReferenceEntity(nullptr, Matrix::ONE);
    CurveAnimation* lone = Make(turn, drive);
    ASSERT_TRUE(Start("root", lone));
    EXPECT_EQ(State->GetPositionDriveCount(), 0);
    EXPECT_FALSE(lone->CheckStateFlag(BAFLAG_POSITIONDRIVEACTIVE));
}

TEST_F(AnimationFixture, OneEvaluationPerTickUnlessSomethingStarts)
{
    ResourceAnimation* turn = LoadFixture("sampling_turn");
    MakeState(TwoBones());
    const GameTimer savedClock = gGame.GameTimer;
    ASSERT_TRUE(Start("root", Make(turn, Pinned(0.5f))));
    gGame.GameTimer.Tick(0.1f);
    State->Evaluate(gAnimationEvaluationContext, Hierarchy.get(), nullptr, 1.0f, 1.0f);
    const uint32_t count = State->GetEvaluationCount();
    State->Evaluate(gAnimationEvaluationContext, Hierarchy.get(), nullptr, 1.0f, 1.0f);
    EXPECT_EQ(State->GetEvaluationCount(), count);
    ASSERT_TRUE(Start("root", Make(turn, Pinned(0.25f))));
    State->Evaluate(gAnimationEvaluationContext, Hierarchy.get(), nullptr, 1.0f, 1.0f);
    EXPECT_EQ(State->GetEvaluationCount(), count + 1);
    gGame.GameTimer.Tick(0.1f);
    State->Evaluate(gAnimationEvaluationContext, Hierarchy.get(), nullptr, 1.0f, 1.0f);
    EXPECT_EQ(State->GetEvaluationCount(), count + 2);
    gGame.GameTimer = savedClock;
}

// ---------------------------------------------------------------------------
// Frame events

namespace
{
// A mesh that records the item actions its animations' frame events ask for.
class ItemRecordingMesh : public MeshEntity
{
public:
    void HandleAnimationItemAction(const NameString& itemName, uint32_t action) override
    {
        Actions.push_back(std::string(itemName.GetTextSafe()) + ":" + std::to_string(action));
    }
    std::vector<std::string> Actions;
};

DynArray<MeshTemplateAnimationFrameData> ItemEvents(std::initializer_list<std::tuple<const char*, uint32_t, float>> list)
{
    DynArray<MeshTemplateAnimationFrameData> events;
    for (const auto& e : list)
    {
        MeshTemplateAnimationFrameData d;
        d.ItemName = NameString(std::get<0>(e));
        d.ItemAction = std::get<1>(e);
        d.TimeStamp = std::get<2>(e);
        events.Add(d);
    }
    return events;
}
}  // namespace

TEST_F(AnimationFixture, ItemEventsFireOnceInTheirWindowAndHidesRunOnRemoval)
{
    ResourceAnimation* turn = LoadFixture("sampling_turn");
    Hierarchy.reset(TwoBones());
    ItemRecordingMesh mesh;
    State.reset(new MeshHierarchyState(Hierarchy->GetNodeCount(), Hierarchy->GetBoneCount(),
                                       Hierarchy->GetAnimationTreeSize(), &mesh));
    AnimationEvaluationContext& ctx = gAnimationEvaluationContext;
    // Show "a" at 0.05, hide it at 0.5, let the effect "b" end at 0.95; a
    // record without item or without action never fires.
    const DynArray<MeshTemplateAnimationFrameData> events =
        ItemEvents({{"a", 1, 0.05f}, {"a", 2, 0.5f}, {"b", 3, 0.95f}, {"", 1, 0.2f}, {"c", 0, 0.2f}});

    struct Case
    {
        const char* Name;
        uint32_t Flags;
        float StartOffset;
        std::vector<float> Steps;
        std::vector<std::vector<std::string>> Fired;  // per step
    };
    const Case cases[] = {
        // Forward; the wrap from 0.9 to 0.1 fires 0.95, then 0.05.
        {"loop", ANIMFLAG_LOOP, 0.0f, {0.3f, 0.6f, 0.2f}, {{"a:1"}, {"a:2"}, {"b:3", "a:1"}}},
        // A record exactly at the new progress fires now, not again.
        {"exact", 0, 0.0f, {0.5f, 0.1f}, {{"a:1", "a:2"}, {}}},
        // Backwards: mirrored actions, last record first.
        {"backwards", ANIMFLAG_BACKWARDS, 0.0f, {0.0f, 0.45f, 0.52f}, {{}, {"b:1"}, {"a:1", "a:2"}}},
        // A held non-loop never fires the records behind it again.
        {"hold", 0, 0.0f, {2.0f, 1.0f}, {{"a:1", "a:2", "b:3"}, {}}},
    };
    for (const Case& c : cases)
    {
        Clock.ResetTime();
        AnimationParams p;
        p.AttackTime = 0.0f;
        p.Flags = c.Flags;
        p.StartTimeOffset = c.StartOffset;
        std::unique_ptr<CurveAnimation> a(
            new CurveAnimation(turn, p, nullptr, 0, &events, 1.0f, 0.0f, 0.0f, 0.0f));
        a->SetTimer(&Clock);
        a->Bind(Hierarchy.get(), 0, 0);
        for (size_t i = 0; i < c.Steps.size(); ++i)
        {
            mesh.Actions.clear();
            Clock.Tick(c.Steps[i]);
            a->Update(ctx, Hierarchy.get(), State.get());
            EXPECT_EQ(mesh.Actions, c.Fired[i]) << c.Name << " step " << i;
        }
    }

    // Stopping: a show ahead stays hidden, a hide ahead still fires; what is
    // left at removal is applied then.
    {
        Clock.ResetTime();
        AnimationParams p;
        p.AttackTime = 0.0f;
        std::unique_ptr<CurveAnimation> a(
            new CurveAnimation(turn, p, nullptr, 0, &events, 2.0f, 0.0f, 0.0f, 0.0f));
        a->SetTimer(&Clock);
        a->Bind(Hierarchy.get(), 0, 0);
        Clock.Tick(0.05f);  // progress 0.025: nothing yet
        a->Update(ctx, Hierarchy.get(), State.get());
        a->FadeOut(Hierarchy.get(), State.get(), 5.0f);
        mesh.Actions.clear();
        Clock.Tick(1.0f);  // 0.525: the show at 0.05 is skipped, the hide fires
        a->Update(ctx, Hierarchy.get(), State.get());
        EXPECT_EQ(mesh.Actions, std::vector<std::string>({"a:2"}));
        mesh.Actions.clear();
        a->OnRemove(ctx, Hierarchy.get(), State.get());
        EXPECT_EQ(mesh.Actions, std::vector<std::string>({"b:3"}));
    }
    // Played backwards, removal hides what a show behind it brought out.
    {
        Clock.ResetTime();
        AnimationParams p;
        p.AttackTime = 0.0f;
        p.Flags = ANIMFLAG_BACKWARDS;
        std::unique_ptr<CurveAnimation> a(
            new CurveAnimation(turn, p, nullptr, 0, &events, 1.0f, 0.0f, 0.0f, 0.0f));
        a->SetTimer(&Clock);
        a->Bind(Hierarchy.get(), 0, 0);
        Clock.Tick(0.3f);
        a->Update(ctx, Hierarchy.get(), State.get());  // progress 0.7
        mesh.Actions.clear();
        a->OnRemove(ctx, Hierarchy.get(), State.get());
        EXPECT_EQ(mesh.Actions, std::vector<std::string>({"a:2"}));
    }
    State.reset();
}

namespace
{
// The sound entries' plays and volume changes, read from a sound engine that
// is never started.
struct SoundEventProbe
{
    SoundEventProbe()
    {
        gSoundEntriesContainer.SetSoundEngine(&Engine);
        for (const char* name : {"Step", "Clank"})
        {
            SoundEntryParams params;
            params.AddSound((std::string(name) + ".wav").c_str());
            params.Attenuate = true;  // 2D: no emitter needed
            params.Volume = 0.5f;
            gSoundEntriesContainer.AddSoundEntry(name, &params);
        }
    }
    ~SoundEventProbe()
    {
        gSoundEntriesContainer.RemoveAllSoundEntries();
        gSoundEntriesContainer.SetSoundEngine(nullptr);
    }
    // The sounds played and the volumes set since the last call.
    void Take(std::vector<std::string>& played, std::vector<float>& volumes)
    {
        played.clear();
        volumes.clear();
        SoundTest::PlayProbe::Message m;
        while (Engine.Next(m))
            if (m.Type == SoundEngine::COMMAND_PLAY)
            {
                uint32_t n = 0;
                std::memcpy(&n, m.Payload.data() + 60, 4);
                played.push_back(m.Payload.c_str() + 68 + n);
            }
            else if (m.Type == SoundEngine::COMMAND_VOLUME)
            {
                float volume = 0.0f;
                std::memcpy(&volume, m.Payload.data() + m.Payload.size() - 12, 4);
                volumes.push_back(volume);
            }
    }
    SoundTest::PlayProbe Engine;
};

DynArray<MeshTemplateAnimationFrameData> SoundEvents(std::initializer_list<std::pair<const char*, float>> list)
{
    DynArray<MeshTemplateAnimationFrameData> events;
    for (const auto& e : list)
    {
        MeshTemplateAnimationFrameData d;
        d.SoundEvent = NameString(e.first);
        d.TimeStamp = e.second;
        events.Add(d);
    }
    return events;
}
}  // namespace

TEST_F(AnimationFixture, SoundEventsPlayOncePerPassAndFollowTheWeight)
{
    ResourceAnimation* turn = LoadFixture("sampling_turn");
    // A state without owner: the 2D entries play without an emitter.
    MakeState(TwoBones());
    AnimationEvaluationContext& ctx = gAnimationEvaluationContext;
    SoundEventProbe probe;
    const DynArray<MeshTemplateAnimationFrameData> events = SoundEvents({{"Step", 0.25f}, {"Clank", 0.75f}});
    std::vector<std::string> played;
    std::vector<float> volumes;

    struct Case
    {
        const char* Name;
        uint32_t Flags;
        std::vector<float> Steps;
        std::vector<std::vector<std::string>> Played;  // per step
        std::vector<int> Following;                    // sounds following the weight after each step
    };
    const Case cases[] = {
        // A lap plays each once; the wrap plays what it passes and drops the
        // last lap's sounds from the weight.
        {"loop", ANIMFLAG_SOUNDS | ANIMFLAG_LOOP, {0.3f, 0.5f, 0.5f}, {{"Step.wav"}, {"Clank.wav"}, {"Step.wav"}},
         {1, 2, 1}},
        {"two at once", ANIMFLAG_SOUNDS, {0.8f, 0.1f}, {{"Step.wav", "Clank.wav"}, {}}, {2, 2}},
        {"backwards", ANIMFLAG_SOUNDS | ANIMFLAG_BACKWARDS, {0.0f, 0.3f, 0.5f}, {{}, {"Clank.wav"}, {"Step.wav"}},
         {0, 1, 2}},
        // A held non-loop plays nothing more.
        {"hold", ANIMFLAG_SOUNDS, {2.0f, 1.0f}, {{"Step.wav", "Clank.wav"}, {}}, {2, 2}},
        // Without ANIMFLAG_SOUNDS the events stay silent.
        {"silent", ANIMFLAG_LOOP, {0.8f}, {{}}, {0}},
    };
    for (const Case& c : cases)
    {
        Clock.ResetTime();
        AnimationParams p;
        p.AttackTime = 0.0f;
        p.Flags = c.Flags;
        std::unique_ptr<CurveAnimation> a(new CurveAnimation(turn, p, nullptr, 0, &events, 1.0f, 0.0f, 0.0f, 0.0f));
        a->SetTimer(&Clock);
        a->Bind(Hierarchy.get(), 0, 0);
        probe.Take(played, volumes);
        for (size_t i = 0; i < c.Steps.size(); ++i)
        {
            Clock.Tick(c.Steps[i]);
            a->Update(ctx, Hierarchy.get(), State.get());
            probe.Take(played, volumes);
            EXPECT_EQ(played, c.Played[i]) << c.Name << " step " << i;
            EXPECT_EQ(a->GetFollowingSoundCount(), c.Following[i]) << c.Name << " step " << i;
        }
    }

    // Played by the state's evaluation: a sound follows the animation's
    // weight (the entry's volume times the weight) while it fades out, and
    // fading out plays nothing new.
    Clock.ResetTime();
    AnimationParams p;
    p.AttackTime = 0.0f;
    p.Flags = ANIMFLAG_SOUNDS | ANIMFLAG_LOOP;
    auto* a = new CurveAnimation(turn, p, nullptr, 0, &events, 1.0f, 0.0f, 0.0f, 0.0f);
    a->SetTimer(&Clock);
    ASSERT_TRUE(Start("root", a));
    Clock.Tick(0.3f);
    Evaluate();
    probe.Take(played, volumes);
    ASSERT_EQ(played, std::vector<std::string>({"Step.wav"}));
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_NEAR(volumes[0], 0.5f, 1e-5f);
    State->StopAnimation(Hierarchy.get(), 0, -1, 1.0f);
    Clock.Tick(0.5f);
    Evaluate();
    probe.Take(played, volumes);
    EXPECT_TRUE(played.empty());
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_LT(a->GetWeight(), 1.0f);
    EXPECT_GT(a->GetWeight(), 0.0f);
    EXPECT_NEAR(volumes[0], 0.5f * a->GetWeight(), 1e-5f);
    State.reset();
}

// ---------------------------------------------------------------------------
// Procedural targeting

namespace
{
// Counts the start and stop notifications of a rotation.
class RotationListener : public EntityGameplayDelegate
{
public:
    void OnProcTargetingAnimRotStart() override { ++Starts; }
    void OnProcTargetingAnimRotStop() override { ++Stops; }
    int Starts = 0, Stops = 0;
};
}  // namespace

TEST_F(AnimationFixture, ProceduralTargetingTurnsTheShortWaySlowsDownAndReports)
{
    MakeState(TwoBones());
    AnimationParams p;
    p.AttackTime = 0.0f;

    // Goals against a plain frame: yaw about y, pitch negative upwards.
    {
        ProceduralTargetingAnimation a(p);
        const struct
        {
            Vector Point;
            float Pitch, Yaw;
        } goals[] = {
            {Vector(1, 0, 1, 1), 0.0f, 45.0f},
            {Vector(0, 1, 1, 1), 315.0f, 0.0f},
            {Vector(-1, 0, -1, 1), 0.0f, 225.0f},
            {Vector(0, -1, 1, 1), 45.0f, 0.0f},
        };
        for (const auto& g : goals)
        {
            const Vector angles = a.ComputeGoalAngles(Matrix::ONE, g.Point);
            EXPECT_NEAR(angles.x, g.Pitch, 1e-3) << g.Point.x << " " << g.Point.y << " " << g.Point.z;
            EXPECT_NEAR(angles.y, g.Yaw, 1e-3) << g.Point.x << " " << g.Point.y << " " << g.Point.z;
        }
        // Limits clamp the goal before it wraps.
        a.SetRotationLimits2(-10.0f, 10.0f, -30.0f, 30.0f);
        EXPECT_NEAR(a.ComputeGoalAngles(Matrix::ONE, Vector(-1, 0, -1, 1)).y, 330.0f, 1e-3);  // -135 held at -30
        EXPECT_NEAR(a.ComputeGoalAngles(Matrix::ONE, Vector(0, 1, 1, 1)).x, 350.0f, 1e-3);
    }

    // On the arm bone of a state: the targeting runs on the test clock.
    auto* a = new ProceduralTargetingAnimation(p);
    a->SetTimer(&Clock);
    ASSERT_TRUE(Start("root", a));
    EXPECT_TRUE(a->CheckStateFlag(BAFLAG_PROCEDURAL));
    Entity listener;
    RotationListener events;
    listener.SetGameplayDelegate(&events, false);
    a->SetRotationCallbackListener(&listener);
    auto step = [&](float seconds) {
        Clock.Tick(seconds);
        Evaluate();
        return a->GetRotationVector();
    };
    // The root bone stands at (0, 1, 0); a goal 10 degrees to the left
    // (350) is reached the short way, slowing down in the last 15 degrees.
    const float left = -10.0f * float(M_PI) / 180.0f;
    a->SetTargetPoint(std::sin(left), 1.0f, std::cos(left));
    EXPECT_NEAR(step(0.1f).y, 360.0f - 6.0f, 1e-3);  // 10/15 x 90 x 0.1
    EXPECT_NEAR(step(1.0f).y, 350.0f, 1e-3);         // never past the goal
    // 30 degrees away: full speed; 7.5 away: half speed.
    a->SetRotationVector(Vector(0, 20, 0, 0), false);
    EXPECT_NEAR(step(0.05f).y, 20.0f - 4.5f, 1e-3);
    a->SetRotationVector(Vector(0, 357.5f, 0, 0), false);
    EXPECT_NEAR(step(0.05f).y, 357.5f - 2.25f, 1e-3);
    // Held angles stay, and the bone shows them: a quarter turn left.
    a->SetRotationVector(Vector(0, 90, 0, 0), true);
    step(0.5f);
    EXPECT_NEAR(a->GetRotationVector().y, 90.0f, 1e-5);
    const Vector x = Direction(0, Vector(1, 0, 0, 0));
    EXPECT_NEAR(x.z, -1.0f, 1e-4);
    EXPECT_NEAR(x.x, 0.0f, 1e-4);

    // Rotation callbacks: a start after 0.1 s of turning, a stop after 0.1 s
    // of standing still, one each.
    a->SetRotationVector(Vector(0, 0, 0, 0), false);
    a->SetTargetPoint(1.0f, 1.0f, 0.0f);  // 90 degrees to the right
    for (int i = 0; i < 5; ++i)
        step(0.05f);
    EXPECT_EQ(events.Starts, 1);
    EXPECT_EQ(events.Stops, 0);
    for (int i = 0; i < 40; ++i)
        step(0.05f);
    EXPECT_NEAR(a->GetRotationVector().y, 90.0f, 1e-3);
    EXPECT_EQ(events.Starts, 1);
    EXPECT_EQ(events.Stops, 1);
    EXPECT_EQ(a->GetCallbackState(), ProceduralTargetingAnimation::ROTATION_IDLE);

    // A target entity that goes away turns the bone back to 0 and drops the
    // point.
    {
        Entity target;
        Matrix at = Matrix::ONE;
        at.v[3] = Vector(0.0f, 1.0f, -1.0f, 1.0f);
        target.SetGlobalLocationMatrix(at);
        a->SetTargetEntity(&target);
        step(0.1f);
        Vector point;
        EXPECT_TRUE(a->GetTargetPoint(&point));
        EXPECT_FLOAT_EQ(point.z, -1.0f);
    }
    for (int i = 0; i < 40; ++i)
        step(0.1f);
    Vector point;
    EXPECT_FALSE(a->GetTargetPoint(&point));
    EXPECT_NEAR(a->GetRotationVector().y, 0.0f, 1e-3);

    // Stop: weight 0 at once, gone at the next evaluation.
    SafePointer<BaseAnimation> alive(a);
    a->SetRotationCallbackListener(nullptr);
    a->Stop(1.0f);
    EXPECT_EQ(a->GetWeight(), 0.0f);
    Clock.Tick(0.1f);
    Evaluate();
    EXPECT_EQ(alive.Get(), nullptr);
}

TEST_F(AnimationFixture, TheStabilizerKeepsTheBoneOnThePointItLookedAt)
{
    MakeState(TwoBones());
    AnimationParams p;
    p.AttackTime = 0.0f;
    auto* a = new ProceduralTargetingAnimation(p);
    a->SetTimer(&Clock);
    ASSERT_TRUE(Start("root", a));
    a->EnableStabilizer(true);
    a->SetRotationSpeed(1000.0f, 1000.0f);
    a->SetTargetPoint(0.0f, 1.0f, 10.0f);  // straight ahead
    auto evaluate = [&](const Matrix& world) {
        Clock.Tick(0.1f);
        State->Invalidate();
        State->Evaluate(gAnimationEvaluationContext, Hierarchy.get(), &world, 1.0f, 1.0f);
    };
    evaluate(Matrix::ONE);
    ASSERT_TRUE(a->IsStabilizerValid());
    EXPECT_NEAR(a->GetStabilizerPoint().z, 10.0f, 1e-3);
    // The body steps 10 to the right: the bone swings back towards the
    // remembered point at once, whatever the speed limit.
    a->SetRotationSpeed(0.0f, 0.0f);
    Matrix moved = Matrix::ONE;
    moved.v[3] = Vector(10.0f, 0.0f, 0.0f, 1.0f);
    evaluate(moved);
    EXPECT_NEAR(a->GetRotationVector().y, 315.0f, 1e-2);
    // Off, it stops being valid.
    a->EnableStabilizer(false);
    EXPECT_FALSE(a->IsStabilizerValid());
}

// ---------------------------------------------------------------------------
// Node queries

namespace
{
// The node's rotation is the one its bone skins with (the bone offsets of
// these hierarchies only translate).
void ExpectRotationOfBone(const Matrix& node, const std::function<Vector(const Vector&)>& skin, const char* what)
{
    for (const Vector& axis : {Vector(1, 0, 0, 0), Vector(0, 1, 0, 0), Vector(0, 0, 1, 0)})
    {
        const Vector a = node.RowTimes(axis), b = skin(axis);
        EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
        EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
        EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
    }
}
}  // namespace

TEST_F(AnimationFixture, NodeTransformsAreEvaluatedOnTheirFirstRequestAndRefreshedAfter)
{
    ResourceAnimation* turn = LoadFixture("sampling_turn");
    MakeState(TwoBones());
    const GameTimer savedClock = gGame.GameTimer;
    AnimationParams params = Pinned(0.5f);
    params.Flags = ANIMFLAG_LOOP;
    ASSERT_TRUE(Start("root", Make(turn, params)));
    AnimationEvaluationContext& ctx = gAnimationEvaluationContext;
    const Matrix none = State->GetNodeTransform(-1, ctx, Hierarchy.get(), 1, 1);
    EXPECT_EQ(none.v[0].x, 1.0f);
    EXPECT_EQ(none.v[3].y, 0.0f);
    EXPECT_EQ(State->GetRequestedNodeCount(), 0);

    // Never evaluated before: the first request evaluates at once.
    const uint32_t before = State->GetEvaluationCount();
    const Matrix arm = State->GetNodeTransform(1, ctx, Hierarchy.get(), 1, 1);
    EXPECT_EQ(State->GetEvaluationCount(), before + 1);
    ExpectRotationOfBone(arm, [&](const Vector& d) { return Direction(1, d); }, "arm at 0.5");
    EXPECT_GT(std::fabs(arm.RowTimes(Vector(1, 0, 0, 0)).z), 0.1f);  // turned

    // A second request of the same tick evaluates nothing more; a new node
    // joins and evaluates again.
    State->GetNodeTransform(1, ctx, Hierarchy.get(), 1, 1);
    EXPECT_EQ(State->GetEvaluationCount(), before + 1);
    const Matrix root = State->GetNodeTransform(0, ctx, Hierarchy.get(), 1, 1);
    EXPECT_EQ(State->GetEvaluationCount(), before + 2);
    EXPECT_EQ(State->GetRequestedNodeCount(), 2);
    ExpectRotationOfBone(root, [&](const Vector& d) { return Direction(0, d); }, "root at 0.5");

    // Once asked for, every evaluation refreshes it.
    State->SetProgress(0, -1, 0.0f);
    gGame.GameTimer.Tick(0.1f);
    Evaluate();
    const Matrix later = State->GetNodeTransform(1, ctx, Hierarchy.get(), 1, 1);
    ExpectRotationOfBone(later, [&](const Vector& d) { return Direction(1, d); }, "arm at 0");
    EXPECT_GT(std::fabs(later.RowTimes(Vector(1, 0, 0, 0)).z - arm.RowTimes(Vector(1, 0, 0, 0)).z), 0.1f);
    gGame.GameTimer = savedClock;
}
