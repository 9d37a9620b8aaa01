// Renderer lights: derived attenuation and cone terms, the directional-ambient
// list and its version, the light sub-commands of render task 40, the frame's
// visible-light list and the ambient-cube refresh rule.
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Renderer/RendererLight.h"
#include "RendererTestSupport.h"

using RendererTestSupport::RendererFixture;

namespace
{
// Identity except for the Z row, whose length the point and spot cases below use as the factor on
// both radii.
Matrix ZScaled(float length)
{
    Matrix m = Matrix::ONE;
    m.v[2] = Vector(0, 0, length, 0);
    return m;
}
}  // namespace

TEST(RendererLight, AttenuationAndConeTerms)
{
    // The attenuation is linear in squared distance: Scale = 1 / (inner² - outer²) and Offset =
    // -outer² * Scale. Radii 5 and 10 give 1 / (25 - 100) = -0.0133333 and 1.333333. A Z row of
    // length 2 makes them 10 and 20, so Scale becomes 1 / (100 - 400) = -0.0033333 while Offset
    // stays. In the spot row, softness 0.5 puts the inner angle at 15 of the 30 degrees: 1 / (cos
    // 15 - cos 30) = 10.00997, and -cos 30 times that is -8.66889.
    const struct
    {
        int32_t Kind;
        float Inner, Outer, ZLength, Width, Softness;
        float Scale, Offset, ConeScale, ConeOffset;
    } cases[] = {
        {RENDERERLIGHT_POINT, 5, 10, 1, 0, 0, -0.0133333f, 1.333333f, 0, 0},
        {RENDERERLIGHT_POINT, 5, 10, 2, 0, 0, -0.0033333f, 1.333333f, 0, 0},
        {RENDERERLIGHT_SPOT, 5, 10, 1, 30, 0.5f, -0.0133333f, 1.333333f, 10.00997f, -8.66889f},
    };
    for (const auto& c : cases)
    {
        RendererLight light(RENDERERLIGHT_POINT);
        // The transform goes in before the radii here, while the tube case further down does it
        // the other way round. The terms have to come out right in both orders.
        light.SetTransform(ZScaled(c.ZLength));
        if (c.Kind == RENDERERLIGHT_SPOT)
            light.UpdateSpotLight(Vector(1, 1, 1, 1), nullptr, Vector(), Vector(1, 1, 1, 1), 1, c.Inner, c.Outer,
                                  c.Width, c.Softness);
        else
            light.UpdatePointLight(Vector(1, 1, 1, 1), nullptr, Vector(), Vector(1, 1, 1, 1), 1, c.Inner, c.Outer);
        EXPECT_NEAR(light.AttenuationScale, c.Scale, 1e-6f) << c.ZLength;
        EXPECT_NEAR(light.AttenuationOffset, c.Offset, 1e-5f) << c.ZLength;
        EXPECT_NEAR(light.ConeScale, c.ConeScale, 2e-3f);
        EXPECT_NEAR(light.ConeOffset, c.ConeOffset, 2e-3f);
    }

    // Inner at or beyond the outer radius: the fall runs over the last 0.01.
    RendererLight light(RENDERERLIGHT_POINT);
    light.UpdatePointLight(Vector(1, 1, 1, 1), nullptr, Vector(), Vector(1, 1, 1, 1), 1, 12, 10);
    // With the inner radius at 12 the plain formula would give 1 / (144 - 100), a positive scale
    // that grows with distance. The expected fall runs from 9.99 to 10, so the scale is about -5.
    const float e = 10.0f, f = e - 0.01f;
    EXPECT_NEAR(light.AttenuationScale, 1.0f / (f * f - e * e), 1e-3f);
    // Squared distance times scale plus offset must be 1 where the fall begins and 0 at the outer
    // radius.
    EXPECT_NEAR(f * f * light.AttenuationScale + light.AttenuationOffset, 1.0f, 1e-3f);
    EXPECT_NEAR(e * e * light.AttenuationScale + light.AttenuationOffset, 0.0f, 1e-3f);

    // Softness 0: the inner angle is 0.999 of the width (29.97 degrees).
    light.UpdateSpotLight(Vector(1, 1, 1, 1), nullptr, Vector(), Vector(1, 1, 1, 1), 1, 5, 10, 30, 0);
    const double rad = 3.14159265358979 / 180.0;
    // The two cosines differ by only about 0.00026, so the scale is near 3800. That is why its
    // tolerance is relative, and why the next check, which cancels two numbers above 3000, allows
    // 1e-2.
    const double c = 1.0 / (std::cos(29.97 * rad) - std::cos(30.0 * rad));
    EXPECT_NEAR(light.ConeScale, c, c * 1e-3);
    EXPECT_NEAR(light.ConeScale * std::cos(29.97 * rad) + light.ConeOffset, 1.0, 1e-2);
    // Softness 1: the cone fades from the axis.
    light.UpdateSpotLight(Vector(1, 1, 1, 1), nullptr, Vector(), Vector(1, 1, 1, 1), 1, 5, 10, 30, 1);
    // The inner angle has shrunk to 0, whose cosine is 1, so full strength is reached only on the
    // axis itself.
    EXPECT_NEAR(light.ConeScale * 1.0f + light.ConeOffset, 1.0f, 1e-4f);

    // A tube measures its radius along the X row; a mirrored tube says so.
    Matrix mirrored = Matrix::ONE;
    // The X row has length 2 and the Z row stays at 1. Only a radius measured along X gives 1 /
    // (100 - 400) = -0.0033333; measured along Z it would be -0.0133333.
    mirrored.v[0] = Vector(-2, 0, 0, 0);
    light.UpdateTubeLight(Vector(1, 1, 1, 1), nullptr, Vector(), Vector(1, 1, 1, 1), 1, 5, 10, 4);
    light.SetTransform(mirrored);
    EXPECT_TRUE(light.Mirrored);
    EXPECT_NEAR(light.AttenuationScale, -0.0033333f, 1e-6f);
}

TEST(RendererLight, DirectionalAmbientListAndVersion)
{
    RendererLight first(RENDERERLIGHT_POINT), second(RENDERERLIGHT_POINT);
    // The version is a global counter that other tests also move, so the checks compare against
    // this starting value.
    const uint32_t start = gLightListVersion;
    first.UpdateDirectionalAmbientLight(Vector(1, 1, 1, 1), Vector(), Vector(), 1, 0, 0, nullptr, Vector(),
                                        Vector(1, 1, 1, 1), 0);
    second.UpdateDirectionalAmbientLight(Vector(1, 1, 1, 1), Vector(), Vector(), 1, 0, 0, nullptr, Vector(),
                                         Vector(1, 1, 1, 1), 0);
    // New lights join at the tail, so the list keeps the order of the first updates.
    EXPECT_EQ(gDirectionalAmbientLights.Head, &first);
    EXPECT_EQ(gDirectionalAmbientLights.Tail, &second);
    EXPECT_EQ(gLightListVersion, start + 2);
    // A second update keeps the place and still counts.
    first.UpdateDirectionalAmbientLight(Vector(1, 0, 0, 1), Vector(), Vector(), 1, 0, 0, nullptr, Vector(),
                                        Vector(1, 1, 1, 1), 0);
    EXPECT_EQ(gDirectionalAmbientLights.Head, &first);
    EXPECT_EQ(gLightListVersion, start + 3);
    // A transform of a linked light counts; turned into a point light it leaves.
    first.SetTransform(ZScaled(2));
    EXPECT_EQ(gLightListVersion, start + 4);
    first.UpdatePointLight(Vector(1, 1, 1, 1), nullptr, Vector(), Vector(1, 1, 1, 1), 1, 1, 2);
    // The change of kind alone takes the light out and counts once, without a call to Unlink.
    EXPECT_FALSE(first.Linked);
    EXPECT_EQ(gDirectionalAmbientLights.Head, &second);
    EXPECT_EQ(gLightListVersion, start + 5);
    // A point light's transform changes nothing of the list.
    first.SetTransform(ZScaled(3));
    EXPECT_EQ(gLightListVersion, start + 5);
    // The list points at the lights themselves, which are locals of this test, so the last one has
    // to leave before the test returns.
    second.Unlink();
    EXPECT_EQ(gDirectionalAmbientLights.Head, nullptr);
    EXPECT_EQ(gDirectionalAmbientLights.Tail, nullptr);
    EXPECT_EQ(gLightListVersion, start + 6);
}

// A suite of its own, because GoogleTest does not let TEST and TEST_F share one suite name, and
// RendererLight is already used with TEST.
class RendererLightTaskTest : public RendererFixture
{
};

TEST_F(RendererLightTaskTest, SubCommandsReachTheContextsLight)
{
    Start(1024, 768);
    // After the hand-over the test does not delete the context itself; it ends with
    // ScheduleDeletion and a flush. In between, the light's fields are read only after
    // FlushTasks(true) has run the queued commands.
    LightRenderingContext* context = new LightRenderingContext();
    context->HandOverToRenderThread();
    const uint32_t start = gLightListVersion;

    RendererLight::SendDirectionalAmbientLight(context, Vector(1, 0.5f, 0.25f, 1), Vector(0.1f, 0.2f, 0.3f, 1),
                                               Vector(0, 0, 1, 0.5f), 2, 2, 0.3f, nullptr, Vector(10, 20, 30, 0),
                                               Vector(2, 4, 8, 1), 0x40);
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(context->Light.Kind, RENDERERLIGHT_DIRECTIONAL_AMBIENT);
    EXPECT_TRUE(context->Light.Linked);
    EXPECT_EQ(context->Light.TwoSidedMode, 2);
    EXPECT_EQ(context->Light.MaskBits, 0x40u);
    EXPECT_FLOAT_EQ(context->Light.WrapAroundFactor, 0.3f);
    // The mask scale (2, 4, 8, 1) is kept as its reciprocal. These are powers of two, exact in a
    // float, so comparing with == is sound.
    EXPECT_TRUE(context->Light.MaskScaleReciprocal == Vector(0.5f, 0.25f, 0.125f, 1));
    EXPECT_TRUE(context->Light.SideColor == Vector(0, 0, 1, 0.5f));

    // Then a point light: it leaves the list; two changes of the version.
    RendererLight::SendPointLight(context, Vector(1, 1, 1, 1), 0.5f, 5, 10, nullptr, Vector(), Vector(1, 1, 1, 1));
    RendererLight::SendTransform(context, ZScaled(2));
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(context->Light.Kind, RENDERERLIGHT_POINT);
    EXPECT_FALSE(context->Light.Linked);
    // One count for joining the list and one for leaving it. The transform that follows finds a
    // point light outside the list and adds nothing.
    EXPECT_EQ(gLightListVersion, start + 2);
    EXPECT_NEAR(context->Light.AttenuationScale, -0.0033333f, 1e-6f);
    EXPECT_FLOAT_EQ(context->Light.SpecularMultiplier, 0.5f);

    // Both commands wait for the same flush and run in the order sent, so the tube's values are
    // the ones left in the light.
    RendererLight::SendSpotLight(context, Vector(1, 1, 1, 1), 1, 5, 10, 30, 0.5f, nullptr, Vector(), Vector(1, 1, 1, 1));
    RendererLight::SendTubeLight(context, Vector(1, 1, 1, 1), 1, 5, 10, 3, nullptr, Vector(), Vector(1, 1, 1, 1));
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(context->Light.Kind, RENDERERLIGHT_TUBE);
    EXPECT_FLOAT_EQ(context->Light.TubeLength, 3.0f);
    context->ScheduleDeletion(true, false);
    gBrenilRenderer.FlushTasks(true);
}

TEST_F(RendererLightTaskTest, VisibleLightsAreListedInsideTheGatheringWindow)
{
    Start(1024, 768);
    const uint32_t maxLights = BrenilRenderer::MAX_VISIBLE_LIGHTS;
    // The renderer's list holds pointers to these lights; being static, they outlive the test
    // body.
    static RendererLight lights[2] = {RendererLight(RENDERERLIGHT_POINT), RendererLight(RENDERERLIGHT_SPOT)};
    gBrenilRenderer.AddVisibleLight(&lights[0]);  // outside the window: ignored
    gBrenilRenderer.BeginGathering();
    // One light more than the list holds: the surplus one is dropped and the count stops at the
    // maximum.
    for (uint32_t i = 0; i < maxLights + 1; ++i)
        gBrenilRenderer.AddVisibleLight(&lights[i & 1]);
    gBrenilRenderer.FlushTasks(true);
    EXPECT_TRUE(gBrenilRenderer.IsGatheringActive());
    EXPECT_EQ(gBrenilRenderer.GetVisibleLightCount(), maxLights);
    EXPECT_EQ(gBrenilRenderer.GetVisibleLights()[0], &lights[0]);
    // Entry 511 is odd and so holds lights[1]. Had the early call before BeginGathering been
    // listed, all entries would sit one place later and this one would be lights[0]; entry 0 could
    // not show that.
    EXPECT_EQ(gBrenilRenderer.GetVisibleLights()[511], &lights[1]);
    gBrenilRenderer.RenderGathered(nullptr, 0);
    gBrenilRenderer.AddVisibleLight(&lights[0]);
    gBrenilRenderer.FlushTasks(true);
    EXPECT_FALSE(gBrenilRenderer.IsGatheringActive());
    // RenderGathered closes the window but leaves the list readable; it is emptied only by the
    // scene that follows.
    EXPECT_EQ(gBrenilRenderer.GetVisibleLightCount(), maxLights);
    gBrenilRenderer.BeginScene(nullptr, false);
    gBrenilRenderer.EndScene();
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(gBrenilRenderer.GetVisibleLightCount(), 0u);
}

TEST_F(RendererLightTaskTest, AmbientCubeFollowsTheListVersionAndTheRenderFlags)
{
    struct Case
    {
        bool Mobile;
        uint32_t Expected;
    };
    // Six frames are drawn per pass. On desktop the first, third, fourth and fifth refresh the
    // cube, which makes 4; the second and sixth find nothing changed. On mobile the cube is not
    // refreshed at all.
    for (const Case& c : {Case{false, 4}, Case{true, 0}})
    {
        RendererTestSupport::gAnswers.Mobile = c.Mobile;
        Start(1024, 768);
        RendererLight light(RENDERERLIGHT_POINT);
        auto frame = [] {
            gBrenilRenderer.BeginScene(nullptr, false);
            gBrenilRenderer.EndScene();
        };
        const uint32_t before = gBrenilRenderer.GetAmbientCubeRefreshCount();
        frame();  // first scene: refreshed
        frame();  // nothing changed
        // Runs the two queued frames before the light is touched, so neither of them can see the
        // new list version.
        gBrenilRenderer.FlushTasks(true);
        OnRenderThread([&](BrenilRenderer&) {
            light.UpdateDirectionalAmbientLight(Vector(1, 1, 1, 1), Vector(), Vector(), 1, 0, 0, nullptr, Vector(),
                                                Vector(1, 1, 1, 1), 0);
        });
        frame();  // the list changed
        gBrenilRenderer.SetFrameParameters(nullptr, 0x20);
        frame();  // the render flags changed
        gBrenilRenderer.ResetShaderState();
        frame();  // render task 16 forgets the version
        frame();
        gBrenilRenderer.FlushTasks(true);
        // The light is a local of this pass and still linked, so it must leave the list before it
        // goes out of scope. No frame follows, so this change of the version adds no refresh.
        OnRenderThread([&](BrenilRenderer&) { light.Unlink(); });
        EXPECT_EQ(gBrenilRenderer.GetAmbientCubeRefreshCount() - before, c.Expected)
            << (c.Mobile ? "mobile" : "desktop");
        gBrenilRenderer.Close();
    }
}

TEST(RendererLight, FrameLightsAddToTheFacesOfAnAmbientCubeTurnedTowardsThem)
{
    // A red point light at (3, 4, 0) (distance 5 from the origin), inner 2,
    // outer 10: attenuation (25 - 100) / (4 - 100) = 0.78125 at the origin.
    RendererLight red(RENDERERLIGHT_POINT);
    red.UpdatePointLight(Vector(1, 0, 0, 1), nullptr, Vector(), Vector(1, 1, 1, 1), 1, 2, 10);
    Matrix at = Matrix::ONE;
    at.v[3] = Vector(3, 4, 0, 1);
    red.SetTransform(at);
    // Out of reach: a green one 20 away; a directional-ambient one counts not.
    RendererLight far(RENDERERLIGHT_POINT);
    far.UpdatePointLight(Vector(0, 1, 0, 1), nullptr, Vector(), Vector(1, 1, 1, 1), 1, 2, 10);
    at.v[3] = Vector(0, 0, 20, 1);
    // At distance 20 the formula gives (400 - 100) / (4 - 100) = -3.125. It has to be cut off at
    // 0, or the light would take green away from the +z face.
    far.SetTransform(at);
    RendererLight ambient(RENDERERLIGHT_DIRECTIONAL_AMBIENT);
    // The null entry is within the count of 4 and must be skipped.
    RendererLight* lights[4] = {&red, &far, &ambient, nullptr};

    LightProbeData probe = {};
    // A base of 0.1 shows that the lights add to the colours already there and do not replace
    // them.
    for (Vector& c : probe.Colors)
        c = Vector(0.1f, 0.1f, 0.1f, 0.0f);
    AddLightsToAmbientCube(lights, 4, Vector(0, 0, 0, 1), probe);
    const float a = 0.78125f;
    // The direction to the red light is (0.6, 0.8, 0). Each face takes the attenuation times the
    // part of that direction along its own axis: 0.46875 on +x and 0.625 on +y. Faces turned away
    // get 0, not a negative amount.
    const float expected[6] = {0.6f * a, 0.0f, 0.8f * a, 0.0f, 0.0f, 0.0f};  // +x, -x, +y, -y, +z, -z
    for (int face = 0; face < 6; ++face)
    {
        EXPECT_NEAR(probe.Colors[face].x, 0.1f + expected[face], 1e-5f) << face;
        EXPECT_NEAR(probe.Colors[face].y, 0.1f, 1e-6f) << face;
        EXPECT_NEAR(probe.Colors[face].z, 0.1f, 1e-6f) << face;
    }
    // Within the inner distance: full strength; no list: nothing.
    LightProbeData near = {};
    // The red light is 1 above this point, straight along +y, which is face 2. The formula gives
    // (1 - 100) / (4 - 100) = 1.03125, limited to 1.
    AddLightsToAmbientCube(lights, 1, Vector(3, 3, 0, 1), near);
    EXPECT_NEAR(near.Colors[2].x, 1.0f, 1e-5f);
    // A null list is ignored even with a count of 3, so the colour from the call before stays as
    // it was.
    AddLightsToAmbientCube(nullptr, 3, Vector(3, 3, 0, 1), near);
    EXPECT_NEAR(near.Colors[2].x, 1.0f, 1e-5f);
    red.Unlink();
    far.Unlink();
    ambient.Unlink();
}
