// Running effects without a render thread (commands apply at once) and with
// the frame times given by the test: multipliers, loops, the end of an
// effect, the rule for effects that are not drawn, bounds, nesting, and the
// element rules of quads and lights.
#include <gtest/gtest.h>

#include "Support/ExpectedAssertions.h"
#include "Core/Memory.h"
#include "Engine/Effects/SFXContext.h"
#include "Engine/Effects/SFXDefinition.h"
#include "Engine/Effects/SFXElementContext.h"
#include "Engine/Effects/SFXElementDefinition.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Support/TestHelpers.h"

namespace
{
// One update of the context on the game clock.
void Step(SFXContext& context, float dt) { context.UpdateOnRenderThread(0.0, 0.0, 0.0, 0.0f, dt, 0.0f); }

// An element whose scale is keyed over `seconds`, with an optional loop
// over the whole curve.
SFXSoundElementDefinition* Keyed(float seconds, const char* loop = nullptr, const char* description = nullptr)
{
    auto* element = new SFXSoundElementDefinition();
    element->Scale.AddKey(Vector(1, 1, 1, 0), -1, 0.0f);
    element->Scale.AddKey(Vector(2, 2, 2, 0), -1, seconds);
    if (loop)
    {
        EnvelopeLoop l;
        l.End = EnvelopeTimeToKeyUnits(seconds);
        l.Name.Set(loop);
        element->Scale.Loops.Add(l);
    }
    if (description)
        element->SetPropertyFromString("Description", description);
    return element;
}

struct Effect
{
    SFXDefinition Definition;
    SFXContext* Context = nullptr;
    explicit Effect(std::initializer_list<SFXElementDefinition*> elements, uint32_t flags = 1)
    {
        for (SFXElementDefinition* element : elements)
            Definition.ElementDefinitions.Add(element);
        Definition.OnAfterDeserialize(0);
        Context = new SFXContext(nullptr, nullptr, flags);
        Context->Init(&Definition, Matrix::ONE, false, 0);
    }
    ~Effect() { Context->Release(); }
};
}  // namespace

// The multipliers as the render side stores them: a spawn rate of -2 is 0;
// a speed of 0 freezes the effect's time without stopping it.
TEST(SFXContext, MultipliersAndFrozenTime)
{
    Effect effect({Keyed(2.0f)});
    SFXContext& c = *effect.Context;
    c.Start();
    c.SetSpawnRateMultiplier(-2.0f);
    EXPECT_EQ(c.GetSpawnRateMultiplier(), 0.0f);
    c.SetSpawnRateMultiplier(0.5f);
    EXPECT_EQ(c.GetSpawnRateMultiplier(), 0.5f);
    c.SetSpeedMultiplier(0.0f);
    for (int i = 0; i < 10; ++i)
        Step(c, 1.0f);
    EXPECT_TRUE(c.IsActive());
    EXPECT_EQ(c.GetElementContext(0)->GetState(0).PlayTime, 0.0f);
    EXPECT_FALSE(c.IsFinished()) << "frozen, not over";
    c.SetSpeedMultiplier(2.0f);
    Step(c, 0.5f);
    EXPECT_FLOAT_EQ(c.GetElementContext(0)->GetState(0).PlayTime, 1.0f);
    EXPECT_FALSE(c.IsFinished());
    Step(c, 0.6f);
    EXPECT_TRUE(c.IsFinished()) << "past the last key";
}

// A looping element keeps its effect going until the loop is broken; by
// name only that loop ends, and an effect off the live list finishes at once.
TEST(SFXContext, LoopsKeepTheEffectUntilBroken)
{
    Effect effect({Keyed(1.0f, "Loop", "Ring"), Keyed(0.5f, "Other")});
    SFXContext& c = *effect.Context;
    c.Start();
    EXPECT_TRUE(c.IsRegistered());
    for (int i = 0; i < 30; ++i)
        Step(c, 0.25f);
    EXPECT_FALSE(c.IsFinished());
    EXPECT_FALSE(c.GetElementContext(0)->CanStop);
    c.BreakLoop("Loop");
    Step(c, 1.0f);
    EXPECT_TRUE(c.GetElementContext(0)->CanStop);
    EXPECT_FALSE(c.GetElementContext(1)->CanStop) << "the other loop still runs";
    EXPECT_FALSE(c.IsFinished());
    c.ActivateLoop("Loop");
    EXPECT_EQ(c.GetElementContext(0)->GetState(3 * sizeof(EnvelopeState)).ExitedLoops, 0u) << "restored";

    // Not drawn for more than three frames: off the live list; the loop
    // break of every loop then finishes it at once.
    Effect hidden({Keyed(1.0f, "Loop")}, 1 | SFXCONTEXTFLAG_STOPWHENHIDDEN);
    SFXContext& h = *hidden.Context;
    h.Start();
    h.LastGatheredFrame = gBrenilRenderer.GetExecutedFrameCounter() - 4;
    Step(h, 0.1f);
    EXPECT_FALSE(h.IsRegistered());
    EXPECT_TRUE(h.IsActive()) << "a looping element cannot stop";
    EXPECT_FALSE(h.IsFinished());
    h.BreakLoop(nullptr);
    EXPECT_FALSE(h.IsActive());
    EXPECT_TRUE(h.IsFinished());
}

// A definition without elements finishes at its first update; a context
// that is not drawn and can stop becomes inactive and finished.
TEST(SFXContext, EmptyAndHiddenEffectsFinish)
{
    Effect empty({});
    empty.Context->Start();
    EXPECT_EQ(empty.Context->GetElementCount(), 0u);
    Step(*empty.Context, 0.1f);
    EXPECT_TRUE(empty.Context->IsFinished());

    Effect hidden({Keyed(5.0f)}, 1 | SFXCONTEXTFLAG_STOPWHENHIDDEN);
    hidden.Context->Start();
    hidden.Context->GatherRenderTasks(Vector(1, 1, 1, 1));
    Step(*hidden.Context, 0.1f);
    EXPECT_TRUE(hidden.Context->IsActive()) << "drawn this frame";
    hidden.Context->LastGatheredFrame = gBrenilRenderer.GetExecutedFrameCounter() - 4;
    Step(*hidden.Context, 0.1f);
    EXPECT_FALSE(hidden.Context->IsActive());
    EXPECT_TRUE(hidden.Context->IsFinished());
}

// Element commands reach only the elements of that name.
TEST(SFXContext, ElementCommandsByName)
{
    Effect effect({Keyed(1.0f, nullptr, "Ring"), Keyed(1.0f, nullptr, "Glow")});
    SFXContext& c = *effect.Context;
    c.SetElementLocalColor("Glow", Vector(1, 0, 0, 0.5f));
    EXPECT_EQ(c.GetElementContext(0)->LocalColor, Vector(1, 1, 1, 1));
    EXPECT_EQ(c.GetElementContext(1)->LocalColor, Vector(1, 0, 0, 0.5f));
    c.AdvanceTime(0.75f);
    EXPECT_FLOAT_EQ(c.GetElementContext(0)->GetState(0).PlayTime, 0.75f);
}

// Commands shorter than their opcode needs are refused; unknown opcodes do nothing.
TEST(SFXContext, MalformedCommandsAreRefused)
{
    Effect effect({Keyed(1.0f, "Loop", "Ring")});
    SFXContext& c = *effect.Context;
    const uint8_t shortFloat[2] = {0, 0};
    EXPECT_FALSE(c.ProcessRenderCommand(SFXCOMMAND_SPEED, shortFloat, 2));
    EXPECT_EQ(c.GetSpeedMultiplier(), 1.0f);
    // A name length beyond the payload.
    const uint8_t name[8] = {200, 0, 0, 0, 'R', 'i', 'n', 0};
    EXPECT_FALSE(c.ProcessRenderCommand(SFXCOMMAND_BREAKLOOP, name, 8));
    // A name without its terminator.
    const uint8_t open[8] = {4, 0, 0, 0, 'R', 'i', 'n', 'g'};
    EXPECT_FALSE(c.ProcessRenderCommand(SFXCOMMAND_BREAKLOOP, open, 8));
    EXPECT_EQ(c.GetElementContext(0)->GetState(2 * sizeof(EnvelopeState)).ExitedLoops, 0u);
    {
        const TestSupport::ExpectedAssertions assertionsExpected{"false && \"unknown effect command\""};
        EXPECT_TRUE(c.ProcessRenderCommand(SFXCOMMAND_INVALID, nullptr, 0));
        EXPECT_TRUE(c.ProcessRenderCommand(17, nullptr, 0));
    }
}

// Bounds: the elements' boxes through their local matrices, scaled by the
// definition, published with a margin once the previous ones were read.
TEST(SFXContext, BoundsArePublishedOncePerRead)
{
    auto* light = new SFXPointLightElementDefinition();
    light->Range.ConstantValue = Vector(3, 1, 0, 0);
    Effect effect({light});
    effect.Definition.ScaleForAllElements = Vector(2, 2, 2, 1);
    SFXContext& c = *effect.Context;
    c.Start();
    Step(c, 0.1f);
    Vector lo, hi;
    ASSERT_TRUE(c.ReadBackBounds(lo, hi));
    EXPECT_NEAR(lo.x, -6.01f, 1e-5f);
    EXPECT_NEAR(hi.z, 6.01f, 1e-5f);
    EXPECT_EQ(lo.w, 1.0f);
    EXPECT_FALSE(c.ReadBackBounds(lo, hi)) << "nothing new";
    Step(c, 0.1f);
    EXPECT_TRUE(c.ReadBackBounds(lo, hi));
}

// A nested effect that holds an embedded effect: the third level is refused.
TEST(SFXContext, ThirdNestingLevelIsRefused)
{
    SFXDefinition definition;
    definition.ElementDefinitions.Add(new SFXEmbeddedSfxElementDefinition());
    definition.ElementDefinitions.Add(Keyed(1.0f));
    definition.OnAfterDeserialize(0);
    auto* nested = new SFXContext(nullptr, nullptr, 1, true);
    const std::string err = TestSupport::Stderr([&] { nested->Init(&definition, Matrix::ONE, false, 0); });
    EXPECT_NE(err.find("SFXes with nested SFXes with nested SFXes are not allowed! Don't be silly..."),
              std::string::npos)
        << err;
    EXPECT_EQ(nested->GetElementContext(0), nullptr);
    EXPECT_NE(nested->GetElementContext(1), nullptr);
    EXPECT_FALSE(nested->IsRegistered()) << "its embedded element updates it";
    nested->Release();

    // A disabled embedded element is refused the same way.
    SFXDefinition disabled;
    auto* embedded = new SFXEmbeddedSfxElementDefinition();
    embedded->Enabled = false;
    disabled.ElementDefinitions.Add(embedded);
    disabled.OnAfterDeserialize(0);
    auto* second = new SFXContext(nullptr, nullptr, 1, true);
    const std::string refused = TestSupport::Stderr([&] { second->Init(&disabled, Matrix::ONE, false, 0); });
    EXPECT_NE(refused.find("SFXes with nested SFXes with nested SFXes are not allowed!"), std::string::npos)
        << refused;
    EXPECT_EQ(second->GetElementContext(0), nullptr);
    second->Release();
}

// Quad frames from the curve: constant 2.5 over 4 frames shows frame 2
// blending half-way to 3; over 3 frames the next one wraps to 0.
TEST(SFXQuadElementContext, FrameCurve)
{
    struct Case
    {
        uint32_t x;
        uint32_t current, next;
    } cases[] = {{4, 2, 3}, {3, 2, 0}};
    for (const Case& test : cases)
    {
        auto* quad = new SFXQuadElementDefinition();
        quad->SetTextureFramesX(test.x);
        quad->FrameAnimationCurve.ConstantValue = Vector(2.5f, 0, 0, 0);
        Effect effect({quad});
        effect.Context->Start();
        Step(*effect.Context, 0.1f);
        auto* frames = static_cast<SFXQuadElementContext*>(effect.Context->GetElementContext(0));
        ASSERT_NE(frames, nullptr);
        EXPECT_EQ(frames->CurrentFrame, test.current);
        EXPECT_EQ(frames->NextFrame, test.next);
        EXPECT_FLOAT_EQ(frames->FrameBlend, 0.5f);
        EXPECT_EQ(frames->BoundsMin, Vector(-0.5f, -0.5f, 0, 1)) << "the unit quad around its UV centre";
    }
}

// Random frames with two frames alternate every timeout, the blend rising between.
TEST(SFXQuadElementContext, RandomFramesAlternate)
{
    auto* quad = new SFXQuadElementDefinition();
    quad->SetTextureFramesX(2);
    quad->RandomFrameTimeout = 1.0f;
    Effect effect({quad});
    effect.Context->Start();
    auto* frames = static_cast<SFXQuadElementContext*>(effect.Context->GetElementContext(0));
    Step(*effect.Context, 0.01f);
    const uint32_t first = frames->CurrentFrame;
    EXPECT_NE(frames->NextFrame, first);
    Step(*effect.Context, 0.5f);
    EXPECT_NEAR(frames->FrameBlend, 0.5f, 1e-5f);
    Step(*effect.Context, 0.6f);
    EXPECT_NE(frames->CurrentFrame, first);
    EXPECT_EQ(frames->FrameBlend, 0.0f);
}

// A light's "Range" (3, 1): inner radius 1, outer 3, bounds of +-3.
TEST(SFXLightElementContext, RangeGivesRadiiAndBounds)
{
    auto* light = new SFXSpotLightElementDefinition();
    light->Range.ConstantValue = Vector(3, 1, 0, 0);
    Effect effect({light});
    effect.Context->Start();
    Step(*effect.Context, 0.1f);
    auto* context = static_cast<SFXLightElementContext*>(effect.Context->GetElementContext(0));
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->InnerRadius, 1.0f);
    EXPECT_EQ(context->OuterRadius, 3.0f);
    EXPECT_EQ(context->BoundsMin, Vector(-3, -3, -3, 1));
    EXPECT_EQ(context->BoundsMax, Vector(3, 3, 3, 1));
    EXPECT_FALSE(context->Alive) << "only constant envelopes";
}

// Lens flares seen through an identity camera (the screen point is the
// element's position): distance 1 mirrors the point through the centre, in
// full colour at (0.5, 0.2) and half faded near the edge at (0.8, 0.1);
// distance 2 leaves the point and fades only at the very edge. The size
// keeps its pixels: 1/1024 of the width, the height in the aspect's steps.
TEST(SFXQuadElementDefinition, LensFlarePlacement)
{
    struct Case
    {
        float distance, x, y;
        float placedX, placedY, fade;
    } cases[] = {
        {1.0f, 0.5f, 0.2f, -0.5f, -0.2f, 1.0f},
        {1.0f, 0.8f, 0.1f, -0.8f, -0.1f, 0.5f},
        {1.0f, 0.1f, 0.0f, -0.1f, 0.0f, 0.7f},
        {2.0f, 0.95f, 0.0f, 0.95f, 0.0f, 0.5f},
        {2.0f, -1.2f, 0.0f, -1.2f, 0.0f, 0.0f},
    };
    for (const Case& test : cases)
    {
        SFXQuadElementDefinition quad;
        quad.RenderAsLensFlare = true;
        quad.FlareDistance = test.distance;
        Matrix element;
        element.LoadScale3(102.4f, 182.0f, 1.0f);
        element.v[3] = Vector(test.x, test.y, 0.5f, 1.0f);
        Matrix placed;
        const float fade = quad.PlaceLensFlare(element, Matrix::ONE, 1280, 720, placed);
        SCOPED_TRACE(testing::Message() << "distance " << test.distance << " at " << test.x << ", " << test.y);
        EXPECT_NEAR(fade, test.fade, 1e-5f);
        // The quad's centre (0.5, 0.5) lands on the placed point.
        const Vector centre = placed.RowTimes(Vector(0.5f, 0.5f, 0.5f, 1.0f));
        EXPECT_NEAR(centre.x, test.placedX, 1e-5f);
        EXPECT_NEAR(centre.y, test.placedY, 1e-5f);
        EXPECT_NEAR(centre.z, 0.0f, 1e-6f);
        // 1280 x 1024 / 720 = 1820 in integer steps.
        EXPECT_NEAR(placed.v[0].x, 102.4f / 1024.0f, 1e-6f);
        EXPECT_NEAR(placed.v[1].y, 182.0f / 1820.0f, 1e-6f);
    }
}
