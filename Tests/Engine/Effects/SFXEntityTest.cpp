// Effect entities: defaults, the effect context made from the template,
// commands reaching it, and the end of a one-shot effect deleting the entity
// (its numbered callbacks called as the scheduler would).
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Effects/ParticleSystemContext.h"
#include "Engine/Effects/SFXContext.h"
#include "Engine/Effects/SFXDefinition.h"
#include "Engine/Effects/SFXElementContext.h"
#include "Engine/Effects/SFXElementDefinition.h"
#include "Engine/Effects/SFXEntity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"

namespace
{
// Exercises effect entities with no scheduler and no render thread: the tests create them through
// gEntityManager, advance their contexts by calling UpdateOnRenderThread with explicit time steps,
// and deliver the numbered callbacks by hand. The fixture empties and sets up the global entity
// manager around each of its tests and owns one template that the entities made by Make share. The
// template's definition links the contexts running on it, so its first and last context show
// whether one has really gone. The sample-data tests do without the fixture and run between
// StartSampleManagers and StopSampleManagers instead.
class SFXEntityTest : public testing::Test
{
protected:
    // The two scale keys give the effect its length of 0.5 s. A step of 0.25 s therefore leaves it
    // running, and a further 0.5 s brings it to 0.75 s, past the end.
    void SetUp() override
    {
        // GoogleTest allows one stderr capture at a time, so each capture has to be closed before
        // the next begins. Make captures too and must not be called while a test has its own
        // capture open.
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-100, -10, -100, 1), Vector(100, 100, 100, 1)), 50.0f);
        testing::internal::GetCapturedStderr();
        auto* element = new SFXSoundElementDefinition();
        element->Scale.AddKey(Vector(1, 1, 1, 0), -1, 0.0f);
        element->Scale.AddKey(Vector(2, 2, 2, 0), -1, 0.5f);
        // The description doubles as the element's name in commands: SetElementLocalColor("Ring",
        // ...) finds the element through it.
        element->SetPropertyFromString("Description", "Ring");
        Effect.GetDefinition().ElementDefinitions.Add(element);
        Effect.GetDefinition().DeleteTimeout = 0.25f;
        // Comes last, once the element and the timeout are in place, because the definition is
        // filled in by hand here rather than loaded.
        Effect.GetDefinition().OnAfterDeserialize(0);
    }
    // Runs before the fixture's members are destroyed, so the entities and their contexts go while
    // the definition they point to still exists.
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        testing::internal::GetCapturedStderr();
    }
    // Returns null after a recorded failure instead of ending the test, since a fatal assertion
    // cannot be used in a function that returns a value. Callers therefore check the result with
    // ASSERT_NE before using it.
    SFXEntity* Make(const char* name)
    {
        testing::internal::CaptureStderr();
        Entity* e = gEntityManager.CreateEntity(&Effect, nullptr, Matrix::ONE, 0);
        testing::internal::GetCapturedStderr();
        EXPECT_NE(e, nullptr);
        if (e)
            e->SetName(name);
        return static_cast<SFXEntity*>(e);
    }
    // Has to outlive every entity made from it; several entities of one test may share it.
    SFXTemplate Effect;
};
}  // namespace

TEST_F(SFXEntityTest, DefaultsAndContextFromTheTemplate)
{
    SFXEntity* e = Make("Ring");
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->StartAtGameInit);
    EXPECT_TRUE(e->GetDeleteAtStop());
    SFXContext* context = e->GetEffectContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->GetDefinition(), &Effect.GetDefinition());
    // The mask limits the check to bits 2 to 4, so flags outside them can change without failing
    // this test.
    EXPECT_EQ(context->GetFlags() & 0x1C, 4u | SFXCONTEXTFLAG_STOPWHENHIDDEN) << "gameplay clock, pauses when hidden";
    EXPECT_EQ(context->GetOwner(), e);
    // 0x2E0 covers bits 5, 6, 7 and 9. Bit 5 must be set and the other three clear.
    EXPECT_EQ(e->GetEnforcedRenderingFlags() & 0x2E0, 0x20u) << "drawn with the elements' passes";
    EXPECT_EQ(Effect.GetDefinition().GetFirstContext(), context);

    // Commands reach the context (applied at once without a render thread).
    e->SetSpawnRateMultiplier(-2.0f);
    // A negative rate is clamped: -2 reads back as 0.
    EXPECT_EQ(context->GetSpawnRateMultiplier(), 0.0f);
    e->SetSpeedMultiplier(0.5f);
    EXPECT_EQ(context->GetSpeedMultiplier(), 0.5f);
    e->SetElementLocalColor("Ring", Vector(1, 0, 0, 1));
    EXPECT_EQ(context->GetElementContext(0)->LocalColor, Vector(1, 0, 0, 1));

    // Restart makes a new context; the old one leaves the definition.
    testing::internal::CaptureStderr();
    e->Restart();
    testing::internal::GetCapturedStderr();
    EXPECT_NE(e->GetEffectContext(), nullptr);
    // First and last being the same context shows that the list has a single entry. The context is
    // fetched from the entity again because the pointer taken before Restart no longer names the
    // current one.
    EXPECT_EQ(Effect.GetDefinition().GetFirstContext(), e->GetEffectContext());
    EXPECT_EQ(Effect.GetDefinition().GetLastContext(), e->GetEffectContext());
    EXPECT_TRUE(e->GetEffectContext()->IsActive());
}

// Watching the end: not finished schedules another look; finished schedules
// the deletion, which happens only while "DeleteAtStop" holds.
TEST_F(SFXEntityTest, AFinishedOneShotEffectDeletesItsEntity)
{
    SFXEntity* e = Make("Ring");
    ASSERT_NE(e, nullptr);
    testing::internal::CaptureStderr();
    e->Restart();
    // Read after Restart, which replaces the context; a pointer taken earlier would be the wrong
    // one to step.
    SFXContext* context = e->GetEffectContext();
    // The last argument is the step of the gameplay clock, which this effect runs on, so the other
    // clocks can stay at 0.
    context->UpdateOnRenderThread(0, 0, 0, 0, 0, 0.25f);
    EXPECT_FALSE(context->IsFinished());
    e->OnScheduledCallback(SFXCALLBACK_WATCH_END);
    context->UpdateOnRenderThread(0, 0, 0, 0, 0, 0.5f);
    EXPECT_TRUE(context->IsFinished());
    e->OnScheduledCallback(SFXCALLBACK_WATCH_END);

    // The deletion callback reads the setting when it is called, not when it was scheduled. The
    // first call finds false and leaves the entity alone; the second finds true and destroys it.
    e->SetDeleteAtStop(false);
    e->OnScheduledCallback(SFXCALLBACK_DELETE);
    EXPECT_EQ(gEntityManager.FindEntityByName("Ring"), e) << "kept: the setting changed before the deletion";
    e->SetDeleteAtStop(true);
    e->OnScheduledCallback(SFXCALLBACK_DELETE);
    testing::internal::GetCapturedStderr();
    // From here on e and context point to destroyed objects, so the outcome is checked by name and
    // through the definition, which the fixture still owns.
    EXPECT_EQ(gEntityManager.FindEntityByName("Ring"), nullptr);
    EXPECT_EQ(Effect.GetDefinition().GetFirstContext(), nullptr) << "the entity's context left the definition";
}

// The box measured from a running effect is part of the entity's stored form,
// so a loaded effect is culled by its real size before the render thread has
// measured it again.
TEST_F(SFXEntityTest, StoredFormKeepsTheMeasuredBox)
{
    SFXEntity* source = Make("Measured");
    SFXEntity* target = Make("Loaded");
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    const BoundingBox4 measured(Vector(-3, 0, -2, 1), Vector(4, 5, 6, 1));
    source->SetLocalBoundingBox(measured);
    // The default is true, so a false value read from the target later can only have come from the
    // stored bytes.
    source->DeleteAtStop = false;

    // The first call, with no buffer, only returns the size needed; the second writes into a
    // buffer of that size. Both need the same flags, or the size would not match what is written.
    std::vector<char> bytes(source->SolidSerialize(nullptr, SERIALIZATIONFLAG_SKIPTRANSIENT));
    source->SolidSerialize(bytes.data(), SERIALIZATIONFLAG_SKIPTRANSIENT);
    testing::internal::CaptureStderr();
    const uint32_t read = target->SolidDeserialize(bytes.data(), bytes.data() + bytes.size(),
                                                   SERIALIZATIONFLAG_SKIPTRANSIENT);
    target->OnAfterDeserialize(0);
    testing::internal::GetCapturedStderr();
    // The reader has to consume exactly what was written; a field handled on one side only would
    // make the counts differ.
    ASSERT_EQ(read, bytes.size());
    EXPECT_EQ(target->GetLocalBoundingBox().Min, measured.Min);
    EXPECT_EQ(target->GetLocalBoundingBox().Max, measured.Max);
    // The target was created at the identity matrix, so its world box equals its local one, here
    // with the maximum corner (4, 5, 6).
    EXPECT_EQ(target->GetWorldBoundingBox().Max, measured.Max) << "the world bounds follow the loaded box";
    EXPECT_FALSE(target->GetDeleteAtStop());
}

// A beam's local X axis spans from its position to the target point, for
// targets in every direction.
TEST_F(SFXEntityTest, BeamSpansFromItsPositionToTheTarget)
{
    // A local template, so the entity made from it is destroyed before the test returns.
    SFXBeamTemplate beamTemplate;
    EXPECT_TRUE(TemplateRegister::GetInstance().IsA(beamTemplate.GetType(), ENTITY_SFX));
    testing::internal::CaptureStderr();
    Entity* e = gEntityManager.CreateEntity(&beamTemplate, nullptr, Matrix::ONE, ENTITYCREATION_DONOTCREATERENDERINGCONTEXT);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->IsSFX());
    auto* beam = static_cast<SFXBeamEntity*>(e);
    const Vector source(1, 2, 3, 1);
    // Relative to the source these lie at (4, 0, 0), (0, 0, -7), (-3, 4, 0) and (2, -2, 4): along
    // an axis, against one, in a plane and fully oblique, with lengths of 4, 7, 5 and about 4.9.
    const Vector targets[] = {Vector(5, 2, 3, 1), Vector(1, 2, -4, 1), Vector(-2, 6, 3, 1), Vector(3, 0, 7, 1)};
    for (const Vector& target : targets)
    {
        // UpdateBeam writes its rotation and length into the entity's matrix, so each pass starts
        // again from a plain translation.
        Matrix at = Matrix::ONE;
        at.LoadTranslation(source);
        beam->SetGlobalLocationMatrix(at);
        beam->SetTargetPoint(target);
        beam->UpdateBeam();
        // Transforming the point (1, 0, 0) adds the matrix's X row to its translation row, so the
        // X row holds both direction and length. For the first target, (4, 0, 0) + (1, 2, 3) gives
        // (5, 2, 3).
        Vector end = beam->GetGlobalLocationMatrix().RowTimes(Vector(1, 0, 0, 1));
        EXPECT_NEAR(end.x, target.x, 1e-4f);
        EXPECT_NEAR(end.y, target.y, 1e-4f);
        EXPECT_NEAR(end.z, target.z, 1e-4f);
        // Compared exactly: aiming may change the axes but must leave the position row untouched.
        EXPECT_EQ(beam->GetGlobalLocationMatrix().v[3], source);
    }
    testing::internal::CaptureStderr();
    gEntityManager.DestroyEntity(e);
    testing::internal::GetCapturedStderr();
}

// A beam aimed at an entity is marked for the render-update pass and, in
// each rendered frame's update, reaches wherever its target has moved.
TEST_F(SFXEntityTest, BeamFollowsItsTargetEveryRenderedFrame)
{
    SFXBeamTemplate beamTemplate;
    EntityTemplate plain;
    testing::internal::CaptureStderr();
    Entity* e = gEntityManager.CreateEntity(&beamTemplate, nullptr, Matrix::ONE, ENTITYCREATION_DONOTCREATERENDERINGCONTEXT);
    Entity* target = gEntityManager.CreateEntity(&plain, nullptr, Matrix::ONE, ENTITYCREATION_DONOTCREATERENDERINGCONTEXT);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(e, nullptr);
    ASSERT_NE(target, nullptr);
    auto* beam = static_cast<SFXBeamEntity*>(e);
    // Checked before SetTarget, so the flag comes with the beam itself and does not depend on
    // having a target.
    EXPECT_NE(beam->GetFlags() & ENTITYFLAG_ANIMATED, 0u);
    beam->SetTarget(target, -1);
    for (const Vector& place : {Vector(4, 0, 0, 1), Vector(4, 3, -2, 1), Vector(-1, 1, 5, 1)})
    {
        Matrix at;
        at.LoadTranslation(place);
        target->SetGlobalLocationMatrix(at);
        // Animate alone has to pick up the target's new position and rebuild the matrix; the test
        // calls neither SetTargetPoint nor UpdateBeam. The beam stays at the origin, so its end
        // equals the target's place.
        beam->Animate(0);
        const Vector end = beam->GetGlobalLocationMatrix().RowTimes(Vector(1, 0, 0, 1));
        EXPECT_NEAR(end.x, place.x, 1e-4f);
        EXPECT_NEAR(end.y, place.y, 1e-4f);
        EXPECT_NEAR(end.z, place.z, 1e-4f);
        EXPECT_EQ(beam->GetTargetPoint().x, place.x) << "the target point follows the entity";
    }
    testing::internal::CaptureStderr();
    // The target goes first on purpose of order: the beam is then animated once more with its
    // target destroyed, and that call has to return normally.
    gEntityManager.DestroyEntity(target);
    beam->Animate(0);
    gEntityManager.DestroyEntity(e);
    testing::internal::GetCapturedStderr();
}

#ifdef BRENIL_SAMPLE_DATA_DIR
#include "Support/SampleDataTestSupport.h"

// The sample's noise rings: compiled SFX templates whose ring grows and fades
// over 1.2 s; an entity made of one ends its effect and deletes itself.
TEST(SFXSampleData, NoiseRingsGrowFadeAndEnd)
{
    // Without the sample containers the test ends here and counts as passed. Nothing has been
    // started yet, so there is nothing to stop.
    if (!TestSupport::MountSampleContainers())
        return;
    TestSupport::StartSampleManagers();
    for (const char* name : {"Effects/NoiseRing", "Effects/NoiseRingEnemy"})
    {
        // The cast yields null both for a template that was not found and for one of another type,
        // so the next check covers both cases.
        auto* t = dynamic_cast<SFXTemplate*>(gTemplateManager.FindTemplateByName(name, true));
        ASSERT_NE(t, nullptr) << name;
        const SFXDefinition& d = t->GetDefinition();
        ASSERT_EQ(d.ElementDefinitions.Size(), 1) << name;
        const auto* quad = dynamic_cast<const SFXQuadElementDefinition*>(d.ElementDefinitions[0]);
        ASSERT_NE(quad, nullptr) << name;
        EXPECT_STREQ(quad->Description, "Ring");
        EXPECT_EQ(quad->Scale.GetKeyCount(), 2);
        EXPECT_EQ(quad->Color.Keys[1].a, 0) << "faded out at the end";

        testing::internal::CaptureStderr();
        Entity* ring = gEntityManager.CreateEntity(t, nullptr, Matrix::ONE, 0);
        testing::internal::GetCapturedStderr();
        ASSERT_NE(ring, nullptr);
        ASSERT_TRUE(ring->IsSFX());
        auto* sfx = static_cast<SFXEntity*>(ring);
        testing::internal::CaptureStderr();
        sfx->Restart();
        testing::internal::GetCapturedStderr();
        SFXContext* context = sfx->GetEffectContext();
        ASSERT_NE(context, nullptr);
        float previous = 0.0f;
        // Ten frames of 0.1 s reach 1.0 s, still inside the 1.2 s effect; the 0.3 s step after the
        // loop takes it to 1.3 s and past the end. Since previous starts at 0, the first frame
        // must already show a size above 0.
        for (int frame = 0; frame < 10; ++frame)
        {
            context->UpdateOnRenderThread(0, 0, 0, 0.1f, 0.1f, 0.1f);
            const float size = context->GetElementContext(0)->LocalMatrix.v[0].x;
            EXPECT_GT(size, previous) << "frame " << frame;
            previous = size;
        }
        EXPECT_FALSE(context->IsFinished());
        context->UpdateOnRenderThread(0, 0, 0, 0.3f, 0.3f, 0.3f);
        EXPECT_TRUE(context->IsFinished());
        // Both templates use this name in turn, which works because the first entity is deleted
        // before the second is named.
        ring->SetName("Ring");
        testing::internal::CaptureStderr();
        sfx->OnScheduledCallback(SFXCALLBACK_WATCH_END);
        sfx->OnScheduledCallback(SFXCALLBACK_DELETE);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(gEntityManager.FindEntityByName("Ring"), nullptr) << name;
    }
    TestSupport::StopSampleManagers();
}

// The door's alarm: a camera-facing glow and a light flashing together in
// the "Alarm" loop; the effect runs until the loop is broken.
TEST(SFXSampleData, DoorAlarmFlashesUntilItsLoopIsBroken)
{
    if (!TestSupport::MountSampleContainers())
        return;
    TestSupport::StartSampleManagers();
    auto* t = dynamic_cast<SFXTemplate*>(gTemplateManager.FindTemplateByName("Effects/DoorAlarm", true));
    ASSERT_NE(t, nullptr);
    const SFXDefinition& d = t->GetDefinition();
    ASSERT_EQ(d.ElementDefinitions.Size(), 2);
    const auto* glow = dynamic_cast<const SFXQuadElementDefinition*>(d.ElementDefinitions[0]);
    const auto* light = dynamic_cast<const SFXPointLightElementDefinition*>(d.ElementDefinitions[1]);
    ASSERT_NE(glow, nullptr);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(glow->FaceCameraMode, uint32_t(SFXFACECAMERA_SCREEN_FULL));
    EXPECT_EQ(d.GetPassMask() & (SFXPASS_LIGHT | SFXPASS_TRANSPARENT), uint32_t(SFXPASS_LIGHT | SFXPASS_TRANSPARENT));
    // Both colour loops carry the same name, so a single BreakLoop call releases the glow and the
    // light together.
    for (const SFXElementDefinition* element : {static_cast<const SFXElementDefinition*>(glow),
                                                static_cast<const SFXElementDefinition*>(light)})
    {
        ASSERT_EQ(element->Color.Loops.Size(), 1);
        EXPECT_STREQ(element->Color.Loops[0].Name.GetText(), "Alarm");
    }

    testing::internal::CaptureStderr();
    Entity* entity = gEntityManager.CreateEntity(t, nullptr, Matrix::ONE, 0);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(entity, nullptr);
    auto* sfx = static_cast<SFXEntity*>(entity);
    testing::internal::CaptureStderr();
    sfx->Restart();
    testing::internal::GetCapturedStderr();
    SFXContext* context = sfx->GetEffectContext();
    ASSERT_NE(context, nullptr);
    // Quarter seconds: bright, half, dark, half, bright, ... for ten seconds.
    const uint8_t expected[4] = {128, 0, 128, 255};
    for (int step = 0; step < 40; ++step)
    {
        context->UpdateOnRenderThread(0, 0, 0, 0.25f, 0.25f, 0.25f);
        const uint8_t alpha = context->GetElementContext(0)->EvaluateColor(*glow).a;
        EXPECT_NEAR(alpha, expected[step % 4], 2) << "step " << step;
        EXPECT_EQ(context->GetElementContext(1)->EvaluateColor(*light).a, alpha) << "the light flashes with the glow";
    }
    auto* lightContext = static_cast<SFXLightElementContext*>(context->GetElementContext(1));
    EXPECT_FLOAT_EQ(lightContext->InnerRadius, 1.5f);
    EXPECT_FLOAT_EQ(lightContext->OuterRadius, 4.0f);
    EXPECT_FALSE(context->IsFinished());
    sfx->BreakLoop("Alarm");
    // Once the loop is broken the keys play on to their end. Two steps of 0.6 s make 1.2 s, more
    // than one full cycle.
    context->UpdateOnRenderThread(0, 0, 0, 0.6f, 0.6f, 0.6f);
    context->UpdateOnRenderThread(0, 0, 0, 0.6f, 0.6f, 0.6f);
    EXPECT_TRUE(context->IsFinished());
    testing::internal::CaptureStderr();
    gEntityManager.DestroyEntity(entity);
    testing::internal::GetCapturedStderr();
    TestSupport::StopSampleManagers();
}

// A nested effect (the sample's noise ring) with start delay 1 and restart
// after 2, stepped by 1/32 s: it starts just past 1 s, starts again from its
// beginning just past 3 s and 5 s (the restart's own step is added to each
// period), and its parent never finishes.
TEST(SFXSampleData, NestedEffectStartsAfterItsDelayAndRestarts)
{
    if (!TestSupport::MountSampleContainers())
        return;
    TestSupport::StartSampleManagers();
    {
        // The inner block destroys the definition before the sample managers are stopped.
        SFXDefinition parent;
        auto* embedded = new SFXEmbeddedSfxElementDefinition();
        embedded->SetPropertyFromString("SFX template", "5A3E0100-0000-4000-8000-0000000079A0");
        embedded->StartDelay = 1.0f;
        embedded->RestartAfter = 2.0f;
        parent.ElementDefinitions.Add(embedded);
        parent.OnAfterDeserialize(0);
        ASSERT_NE(embedded->GetSFXTemplate(), nullptr);
        // This context has no owning entity, so the test drives Init, Start and the updates itself
        // and ends with Release. That call has to come before the block closes, while the
        // definition is still there.
        auto* context = new SFXContext(nullptr, nullptr, 0);
        context->Init(&parent, Matrix::ONE, false, 0);
        context->Start();
        auto* element = static_cast<SFXEmbeddedSfxElementContext*>(context->GetElementContext(0));
        ASSERT_NE(element, nullptr);
        // Fetched once and used for the whole run, so the test relies on a restart reusing the
        // same nested context.
        SFXContext* nested = element->GetNestedContext();
        ASSERT_NE(nested, nullptr);
        EXPECT_FALSE(nested->IsActive()) << "the start waits for the delay";
        std::vector<float> starts;
        float previous = -1.0f;
        // 1/32 is exact in binary and t is computed from the step number, so no rounding error
        // builds up. The 192 steps cover 6 s, which leaves room for the starts near 1, 3 and 5 s
        // but not for one near 7 s.
        const float dt = 1.0f / 32.0f;
        for (int step = 1; step <= 6 * 32; ++step)
        {
            const float t = dt * float(step);
            context->UpdateOnRenderThread(t, t, t, dt, dt, dt);
            const SFXElementContext* ring = nested->GetElementContext(0);
            const float played = nested->IsActive() && ring ? ring->GetState(0).PlayTime : -1.0f;
            // A start is either a change from not playing (-1) to playing, or a play time that has
            // jumped back. Going from -1 to 0.03 counts; going from 0.03 to 0.06 does not.
            if (played >= 0.0f && (previous < 0.0f || played < previous))
                starts.push_back(t);
            previous = played;
        }
        ASSERT_EQ(starts.size(), 3u);
        EXPECT_NEAR(starts[0], 1.0f, 2.5f * dt);
        EXPECT_NEAR(starts[1], 3.0f, 2.5f * dt);
        // The tolerance is one step wider than for the earlier starts, because the extra step of
        // each restart accumulates.
        EXPECT_NEAR(starts[2], 5.0f, 3.5f * dt);
        EXPECT_FALSE(context->IsFinished()) << "a restarting element keeps its effect alive";
        context->Release();
    }
    TestSupport::StopSampleManagers();
}

// A particle element over the sample's heater smoke whose spawn rate drops
// to 0 at 2 s: emission stops then, and the element stays alive while the
// last particles can live (the system's longest life after the stop).
TEST(SFXSampleData, ParticleElementLivesUntilItsLastParticlesDie)
{
    if (!TestSupport::MountSampleContainers())
        return;
    TestSupport::StartSampleManagers();
    {
        SFXDefinition definition;
        auto* particles = new SFXParticleElementDefinition();
        particles->SetPropertyFromString("Particle template", "5A3E0100-0000-4000-8000-0000000078B0");
        // Without interpolation the rate stays at 1 until the second key and then drops straight
        // to 0. Blending between the keys would thin the emission out gradually instead.
        particles->SpawnRateMultiplier.InterpolationType = ENVELOPE_INTERPOLATION_NONE;
        particles->SpawnRateMultiplier.AddKey(Vector(1, 0, 0, 0), -1, 0.0f);
        particles->SpawnRateMultiplier.AddKey(Vector(0, 0, 0, 0), -1, 2.0f);
        definition.ElementDefinitions.Add(particles);
        definition.OnAfterDeserialize(0);
        ASSERT_NE(particles->GetParticleTemplate(), nullptr);
        auto* context = new SFXContext(nullptr, nullptr, 0);
        context->Init(&definition, Matrix::ONE, false, 0);
        context->Start();
        auto* element = static_cast<SFXParticleElementContext*>(context->GetElementContext(0));
        ASSERT_NE(element, nullptr);
        ASSERT_NE(element->Particles, nullptr);
        // The longest a single particle can live: the minimum plus the whole random range.
        const float life = element->Particles->MinimumLife + element->Particles->LifeRange;
        float stoppedAt = -1.0f, lastAlive = 0.0f;
        // 80 steps of 0.1 s cover 8 s. With emission ending at 2 s, the final IsFinished check
        // holds only for a longest life of less than about 6 s.
        for (int step = 1; step <= 80; ++step)
        {
            const float t = 0.1f * float(step);
            context->UpdateOnRenderThread(t, t, t, 0.1f, 0.1f, 0.1f);
            // stoppedAt keeps the first step without emission, while lastAlive is overwritten on
            // each step the element is still alive and so ends up as the last one.
            if (stoppedAt < 0.0f && !element->Emitting)
                stoppedAt = t;
            if (element->Alive)
                lastAlive = t;
            // Ends short of 2 s, so rounding around the key's time cannot affect the check.
            if (t < 1.9f)
                EXPECT_TRUE(element->Particles->IsSpawning()) << t;
        }
        // One step of 0.1 s plus a little for rounding, since the stop can only be noticed at a
        // step.
        EXPECT_NEAR(stoppedAt, 2.0f, 0.11f);
        EXPECT_FALSE(element->Particles->IsSpawning());
        EXPECT_NEAR(lastAlive, stoppedAt + life, 0.11f) << "life " << life;
        EXPECT_TRUE(context->IsFinished());
        context->Release();
    }
    TestSupport::StopSampleManagers();
}
#endif
