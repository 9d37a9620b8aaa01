// Scene parameter sets built from a template filled in code: directions from
// angles, the two-sided modes, specular fallbacks, sampled curve tables, the
// cloud matrix against numpy, a Bezier colour segment against Python, and the
// zoom-blur rule of a blend.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "Core/Envelope.h"
#include "Core/HDRColor.h"
#include "Engine/Renderer/SceneParametersWrapper.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/SceneParametersTemplate.h"
#include "Support/TestFiles.h"

namespace
{
// Checks how scene parameter sets are computed from a template and how two sets blend. The wrapper
// tests set inputs on a template or directly on wrappers, run Init or Blend, and compare the
// resulting Sun, Cloud and Postprocess values with worked numbers or with a Python script given
// the same inputs. The Bezier test drives an envelope on its own, without a wrapper, and the last
// test covers the template's property names, defaults and entity creation. Vectors are compared
// component by component within a tolerance, with a label that tells which quantity failed.
void ExpectVector(const Vector& v, const Vector& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(v.x, expected.x, tolerance) << what;
    EXPECT_NEAR(v.y, expected.y, tolerance) << what;
    EXPECT_NEAR(v.z, expected.z, tolerance) << what;
    EXPECT_NEAR(v.w, expected.w, tolerance) << what;
}

// Lerp writes into the object it is called on, so a local receives the result and both inputs stay
// unchanged. The one caller passes 0.5, where swapping a and b would make no difference.
Vector Mix(const Vector& a, const Vector& b, float t)
{
    Vector r;
    r.Lerp(a, b, t);
    return r;
}
}  // namespace

TEST(SceneParametersWrapper, SunFromTheTemplate)
{
    SceneParametersTemplate t;
    t.LightPitch = 45.0f;
    t.LightYaw = 0.0f;
    t.Color = HDRColor(255, 128, 64, 255, 2.0f);
    t.SecondaryColor = HDRColor(0, 64, 255, 128, 1.0f);
    t.SpecularMultiplier = 0.5f;
    SceneParametersWrapper set;
    set.Init(t, false);
    // The expected values fit (sin yaw * cos pitch, -sin pitch, cos yaw * cos pitch, 0). Pitch 45
    // and yaw 0 give (0, -0.70711, 0.70711, 0), so a positive pitch turns the direction towards
    // negative y.
    ExpectVector(set.Sun.LightDirection, Vector(0, -0.70711f, 0.70711f, 0), 1e-5f, "light direction");
    // Without separate specular values the light's angles and colour serve.
    EXPECT_EQ(set.Sun.SpecularYaw, 0.0f);
    EXPECT_EQ(set.Sun.SpecularPitch, 45.0f);
    ExpectVector(set.Sun.SpecularDirection, set.Sun.LightDirection, 1e-6f, "specular direction");
    // The specular multiplier scales all four components. The fourth holds the colour's HDR
    // multiplier and not its alpha: 2.0 * 0.5 = 1.0, where an alpha of 255 taken as 1 would give
    // 0.5.
    const Vector color = t.Color.ToLinearVector();
    ExpectVector(set.Sun.SpecularColor, Vector(color.x * 0.5f, color.y * 0.5f, color.z * 0.5f, 2.0f * 0.5f), 1e-6f,
                 "specular colour");
    ExpectVector(set.Sun.ColorAlwaysLinear, t.Color.ToLinearVectorAlways(), 1e-6f, "always linear");

    // From here on the specular angles and colour come from their own fields, while the light's
    // pitch of 45 stays set. A direction still taken from the light would therefore show up as a
    // mismatch.
    t.SeparateSpecularParams = true;
    t.SpecularYaw = 90.0f;
    t.SpecularPitch = 0.0f;
    t.SpecularColor = HDRColor(255, 255, 255, 255, 3.0f);
    SceneParametersWrapper separate;
    separate.Init(t, false);
    ExpectVector(separate.Sun.SpecularDirection, Vector(1, 0, 0, 0), 1e-5f, "yaw 90");
    // SpecularMultiplier is still 0.5 from the first setup and applies to the separate colour as
    // well: 3.0 * 0.5 = 1.5.
    EXPECT_NEAR(separate.Sun.SpecularColor.w, 1.5f, 1e-6f);

    // The two-sided modes, each with side alpha 0 (no mix) and 1 (the side colour).
    const Vector secondary = t.SecondaryColor.ToLinearVector();
    // Expected colours per mode: single leaves both at zero, double fills only the secondary
    // colour, and Gooch also sets the back colour halfway between the main and the secondary
    // colour.
    const struct
    {
        uint32_t Mode;
        Vector Secondary, Back;
    } modes[] = {{SCENETWOSIDED_SINGLE, Vector(0, 0, 0, 0), Vector(0, 0, 0, 0)},
                 {SCENETWOSIDED_DOUBLE, secondary, Vector(0, 0, 0, 0)},
                 {SCENETWOSIDED_GOOCH, secondary, Mix(color, secondary, 0.5f)}};
    for (const auto& m : modes)
    {
        for (uint8_t alpha : {uint8_t(0), uint8_t(255)})
        {
            t.TwoSidedMode = m.Mode;
            t.SideColor = HDRColor(10, 200, 30, alpha, 1.0f);
            // A new wrapper for each combination keeps a colour written by an earlier mode from
            // passing as the result of this one.
            SceneParametersWrapper s;
            s.Init(t, false);
            ExpectVector(s.Sun.SecondaryColor, m.Secondary, 1e-6f, "secondary");
            // Side alpha 255 replaces the mode's back colour entirely, even in single mode where
            // it would be zero; alpha 0 leaves the mode's own value.
            const Vector back = alpha ? t.SideColor.ToLinearVector() : m.Back;
            ExpectVector(s.Sun.BackColor, back, 1e-6f, alpha ? "back, side alpha 1" : "back, side alpha 0");
        }
    }
}

TEST(SceneParametersWrapper, SampledTablesAndDefaults)
{
    SceneParametersWrapper defaults;
    // A wrapper that was never given a template holds identity ramps. Tone mapping entry i is i /
    // 255.75, so entry 1023 reaches 4.0 and inputs up to four times white are covered; the colour
    // lookup is i / 63, so entry 21 is one third.
    EXPECT_FLOAT_EQ(defaults.Postprocess.ToneMapping[1023].x, 4.0f);
    EXPECT_FLOAT_EQ(defaults.Postprocess.ToneMapping[100].y, 100.0f / 255.75f);
    EXPECT_FLOAT_EQ(defaults.Postprocess.ColorLookup[21].z, 21.0f / 63.0f);
    EXPECT_EQ(defaults.Postprocess.VignetteNoiseMode, 0);
    EXPECT_EQ(defaults.Postprocess.VignetteNoiseRange, 0.0f);

    // A template's defaults: the tone curve rises over the first second and
    // stays at 1; the colour lookup is a ramp over one second.
    SceneParametersTemplate t;
    // Key times, values and flags are parallel arrays, so all three are emptied together before
    // new keys go in. Clearing only some would leave the default curve's entries out of step with
    // the added ones.
    t.RGBShiftScaleCurve.KeyTimes.Reset();
    t.RGBShiftScaleCurve.Keys.Reset();
    t.RGBShiftScaleCurve.KeyFlags.Reset();
    t.RGBShiftScaleCurve.AddKey(Vector(0, 0, 0, 0), -1, 0.0f);
    t.RGBShiftScaleCurve.AddKey(Vector(5, 0, 0, 0), -1, 5.0f);
    t.RGBShiftScaleCurveLength = 2.5f;
    SceneParametersWrapper set;
    set.Init(t, false);
    // Entry 128 samples the curve at 128 * 4 / 1023 = 0.5005 s, on the rising part, and entry 1000
    // at about 3.91 s, on the flat part. The first needs a tolerance because its value is
    // interpolated.
    EXPECT_NEAR(set.Postprocess.ToneMapping[128].x, 128.0f * 4.0f / 1023.0f, 2e-3f);
    EXPECT_FLOAT_EQ(set.Postprocess.ToneMapping[1000].w, 1.0f);
    EXPECT_NEAR(set.Postprocess.ColorLookup[32].x, 32.0f / 63.0f, 5e-3f);
    EXPECT_EQ(set.Postprocess.ColorLookup[32].w, 0.0f);
    // The colour-shift table repeats the first 2.5 s of the curve.
    for (uint32_t i = 0; i < SCENEPARAMS_COLORSHIFT_ENTRIES; ++i)
        EXPECT_NEAR(set.Postprocess.ColorShift[i], std::fmod(5.0 * i / 63.0, 2.5), 2e-3) << i;
}

TEST(SceneParametersWrapper, CloudMatrixMatchesNumpy)
{
    SceneParametersTemplate t;
    t.CloudProjectionYaw = 30.0f;
    t.CloudProjectionPitch = 60.0f;
    t.CloudProjectionScale = 4.0f;
    t.CloudProjectionRotation = 15.0f;
    SceneParametersWrapper set;
    set.Init(t, false);
    // The script's arguments follow the order yaw, pitch, scale, rotation, matching the template
    // fields above. Its output is read as sixteen numbers, row by row.
    std::istringstream reference(TestSupport::RunTestScript("scene_params_reference.py", "cloud 30 60 4 15"));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            double expected = 0.0;
            // A failed read ends the test here; otherwise a short or empty script output would
            // leave zeros that could match the matrix's zero elements.
            ASSERT_TRUE(static_cast<bool>(reference >> expected));
            EXPECT_NEAR(set.Cloud.ProjectionMatrix.v[r][c], expected, 1e-5) << r << "," << c;
        }
}

TEST(SceneParametersWrapper, BezierColourSegmentMatchesPython)
{
    TEnvelopeHDRColor envelope;
    envelope.InterpolationType = ENVELOPE_INTERPOLATION_CUBICBEZIER;
    const HDRColor keys[4] = {HDRColor(10, 200, 30, 255, 1.0f), HDRColor(250, 20, 90, 128, 2.0f),
                              HDRColor(60, 60, 240, 0, 0.5f), HDRColor(100, 180, 20, 64, 1.5f)};
    // Keys sit at times 0, 1, 2 and 3, so both sample times below fall between keys and the result
    // has to come from interpolation, not from a stored key.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(envelope.AddKey(keys[i], -1, float(i)));
    std::string keyText;
    for (const HDRColor& k : keys)
    {
        std::ostringstream one;
        // Each key becomes a space followed by r,g,b,a,multiplier, for example " 10,200,30,255,1".
        // The casts to int make the channels print as numbers even if they are stored as bytes.
        one << " " << int(k.r) << "," << int(k.g) << "," << int(k.b) << "," << int(k.a) << "," << k.Multiplier;
        keyText += one.str();
    }
    for (float t : {0.75f, 1.5f})
    {
        // Each time starts from its own reset state, so the advance to 1.5 does not add to the
        // earlier 0.75. Evaluate reads the position that Advance left in the state.
        EnvelopeState state;
        envelope.ResetState(state);
        envelope.Advance(state, t);
        HDRColor out;
        envelope.Evaluate(state, out);
        std::ostringstream args;
        args << "bezier " << t << keyText;
        std::istringstream reference(TestSupport::RunTestScript("scene_params_reference.py", args.str()));
        int r = 0, g = 0, b = 0, a = 0;
        double m = 0;
        ASSERT_TRUE(static_cast<bool>(reference >> r >> g >> b >> a >> m));
        // The channels must agree exactly, so rounding to integers has to match the script's; only
        // the multiplier has a tolerance.
        EXPECT_EQ(int(out.r), r) << t;
        EXPECT_EQ(int(out.g), g) << t;
        EXPECT_EQ(int(out.b), b) << t;
        EXPECT_EQ(int(out.a), a) << t;
        EXPECT_NEAR(out.Multiplier, m, 1e-5) << t;
    }
}

TEST(SceneParametersWrapper, BlendRules)
{
    SceneParametersWrapper a, b, out;
    // Only the pitch is set, not the stored directions. The blend must rebuild the direction from
    // the mixed pitch of 45: averaging the directions for 0 and 90 would give (0, -0.5, 0.5),
    // which is not of unit length.
    a.Sun.LightPitch = 0.0f;
    b.Sun.LightPitch = 90.0f;
    a.Postprocess.Exposition = 1.0f;
    b.Postprocess.Exposition = 3.0f;
    b.Postprocess.SSAORadius = 40.0f;
    out.Blend(a, b, 0.5f);
    EXPECT_FLOAT_EQ(out.Postprocess.Exposition, 2.0f);
    EXPECT_FLOAT_EQ(out.Postprocess.SSAORadius, 40.0f) << "taken from the target whatever the factor";
    // Angles blend, and the direction follows them.
    ExpectVector(out.Sun.LightDirection, SceneParametersWrapper::DirectionFromAngles(0.0f, 45.0f), 1e-6f, "direction");

    // Zoom-blur ratios at f 0.5 for the three strength cases.
    const struct
    {
        // With no source strength the target's ratios are taken at once (0.8, 0.3). With both
        // strengths set they mix evenly (0.5, 0.4). With no target strength the results lie
        // halfway from 0.2 to 1 and from 0.5 to 0.
        float SourceStrength, TargetStrength, Source, Blurred;
    } zoom[] = {{0.0f, 1.0f, 0.8f, 0.3f}, {1.0f, 1.0f, 0.5f, 0.4f}, {1.0f, 0.0f, 0.6f, 0.25f}};
    a.Postprocess.ZoomBlurSourceRatio = 0.2f;
    a.Postprocess.ZoomBlurBlurredRatio = 0.5f;
    b.Postprocess.ZoomBlurSourceRatio = 0.8f;
    b.Postprocess.ZoomBlurBlurredRatio = 0.3f;
    for (const auto& z : zoom)
    {
        a.Postprocess.ZoomBlurStrength = z.SourceStrength;
        b.Postprocess.ZoomBlurStrength = z.TargetStrength;
        out.Blend(a, b, 0.5f);
        EXPECT_NEAR(out.Postprocess.ZoomBlurSourceRatio, z.Source, 1e-6f) << z.SourceStrength << z.TargetStrength;
        EXPECT_NEAR(out.Postprocess.ZoomBlurBlurredRatio, z.Blurred, 1e-6f) << z.SourceStrength << z.TargetStrength;
    }
    // Factor 1 gives the target in every blended field.
    out.Blend(a, b, 1.0f);
    EXPECT_FLOAT_EQ(out.Postprocess.Exposition, 3.0f);
    EXPECT_FLOAT_EQ(out.Sun.LightPitch, 90.0f);
}

TEST(SceneParametersTemplate, PropertyTable)
{
    SceneParametersTemplate t;
    RTTIPropertyManager* manager = t.GetPropertyManager();
    ASSERT_NE(manager, nullptr);
    // Lookup is by the exact text, spelling included, so changing any of these strings in the
    // property table makes the lookup fail.
    for (const char* name : {"Attack time", "Affects sun", "Two sided mode", "Cloud texture file name",
                             "Layer cloud heigh", "Tone mapping curve", "Color lookup curve",
                             "RGB shift scale curve length (max=5)", "iOS Fake diffuse normal scale",
                             "Light proble multiplier", "Param 4"})
        EXPECT_NE(manager->FindPropertyInHierarchy(name), nullptr) << name;
    EXPECT_EQ(t.GetType(), uint32_t(ENTITY_SCENEPARAMBOX));
    EXPECT_EQ(t.WireframeColor, HDRColor(255, 127, 0, 255, 1.0f));
    EXPECT_EQ(t.ToneMappingCurve.GetKeyCount(), 3);
    // The last tone key is at 4 s, the same end as the range that the 1024-entry tone table
    // samples.
    EXPECT_FLOAT_EQ(t.ToneMappingCurve.GetKeyTime(2), 4.0f);
    Entity* box = t.CreateEntity();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetTypeId(), uint32_t(ENTITY_SCENEPARAMBOX));
    // CreateEntity hands the caller a raw pointer to own, so the test deletes it.
    delete box;
}
