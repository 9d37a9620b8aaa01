/*
 * Draws the full-screen passes that follow the scene, from glow and blur through the tonemap to
 * FXAA, RGB shift, zoom blur and ambient occlusion. Init loads the shaders and has to run before
 * CreateDeviceStates, which builds pipeline states from them; Run draws nothing until both are
 * done, then picks the mobile or the standard chain. A typical pass opens its target on the
 * device, fills uniform blocks from the active scene parameters, sets a pipeline state and ends in
 * DrawQuad. Blur requests travel through the renderer's command stream, so their fields are
 * written on the render thread.
 */
#include "Engine/Graphics/PostprocessManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Core/Memory.h"
#include "Core/GameConsole.h"
#include "Engine/Framework/GameDelegate.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Graphics/RenderingDeviceMetaliOS.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/RenderTask.h"
#include "Engine/Renderer/SceneParameters.h"
#include "Engine/Renderer/SceneParametersWrapper.h"
#include "Engine/Scene/ResourceManager.h"

PostprocessManager gPostprocessManager;

namespace
{
const float kClearZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
// An automatic uniform list that holds nothing but its terminator, for blocks whose values are
// filled in by hand.
const AutoUniform kNoAutos[1] = {{AUTOUNIFORM_END, 0}};

// A name's index is its bit in the variant number: ENABLED is 1, ZOOM_BLUR 2, RGB_SHIFT 4.
// ChooseMobileVariant adds the same numbers, so the order must not change on its own.
const char* const kMobileVariantNames[3] = {"ENABLED", "ZOOM_BLUR", "RGB_SHIFT"};
// The option bits of a mobile variant, in the order of the names above.
const uint32_t MOBILEVARIANT_ZOOM_BLUR = 2, MOBILEVARIANT_RGB_SHIFT = 4;
// Indexed by bit like the mobile names: 1, 2, 4 and 8. TonemapStandard builds its variant from
// these numbers.
const char* const kStandardVariantNames[4] = {"ENABLED", "LOCAL_CONTRAST", "LOW_SPEC_MODE", "LUM_IN_ALPHA"};

// Takes the pointer by reference and clears it, so that releasing twice does no harm and a later
// test sees that the state is gone.
void ReleaseState(DevicePipelineState*& state)
{
    if (state)
        state->Release();
    state = nullptr;
}

void ReleaseDeclaration(DeviceVertexDeclaration*& declaration)
{
    if (declaration)
        declaration->Release();
    declaration = nullptr;
}

// The values of the scene look that the mobile tonemap reads; the defaults of
// a scene parameter set when none is in force.
struct TonemapValues
{
    Vector TopColor = Vector(0, 0, 0, 0), BottomColor = Vector(0, 0, 0, 0);
    Vector GlowColor = Vector(1, 1, 1, 1), NonGlowColor = Vector(1, 1, 1, 1);
    float ZoomBlurStrength = 0.0f, ZoomBlurSourceRatio = 0.0f, ZoomBlurBlurredRatio = 1.0f;
    float VignetteStart = 0.0f, VignetteEnd = 0.1f, VignetteAspect = 0.8f;
    float Saturation = 1.0f, Contrast = 1.0f, SquareContrast = 0.0f, Brightness = 1.0f;
    float GlowThreshold = 0.8f, GlowSoftness = 2.0f, GlowThresholdAuxiliary = 1.0f, GlowAuxiliaryMultiplier = 1.0f;
    float Exposition = 1.0f;
    Vector Custom[4];
    DeviceTexture* CloudTexture = nullptr;
};

// Unpacks the packed vectors of the active scene parameters into named values. Without an active
// set the defaults of the structure are returned, so the tonemap passes can run before any scene
// has set its look.
TonemapValues GetTonemapValues()
{
    TonemapValues values;
    const SceneParametersWrapper* set = gSceneParameters.GetActiveParams();
    if (!set)
        return values;
    const ScenePostprocessParams& p = set->Postprocess;
    values.TopColor = p.TopColor;
    values.BottomColor = p.BottomColor;
    values.GlowColor = p.GlowColor;
    values.NonGlowColor = p.NonGlowColor;
    values.ZoomBlurStrength = p.ZoomBlurStrength;
    values.ZoomBlurSourceRatio = p.ZoomBlurSourceRatio;
    values.ZoomBlurBlurredRatio = p.ZoomBlurBlurredRatio;
    values.VignetteStart = p.VignetteStart;
    values.VignetteEnd = p.VignetteEnd;
    values.VignetteAspect = p.VignetteAspect;
    // Contrast and saturation sit in the last two slots of ContrastValues; the first two hold the
    // local contrast, which TonemapStandard reads directly from the set.
    values.Contrast = p.ContrastValues[2];
    values.Saturation = p.ContrastValues[3];
    values.SquareContrast = p.DeviceValues[2];
    values.Brightness = p.DeviceValues[3];
    values.GlowThreshold = p.GlowValues[0];
    values.GlowSoftness = p.GlowValues[1];
    values.GlowThresholdAuxiliary = p.GlowValues[2];
    values.GlowAuxiliaryMultiplier = p.GlowValues[3];
    values.Exposition = p.Exposition;
    for (int i = 0; i < 4; ++i)
        values.Custom[i] = p.CustomParams[i];
    // The texture pointer is borrowed: no reference is taken here, so the values should not be
    // kept beyond the pass that asked for them.
    values.CloudTexture = set->CloudTexture;
    return values;
}

// The index counts vectors of four floats, not floats: index 4 writes block[16] to block[19]. The
// block must be large enough, as nothing checks it.
void PutVector(float* block, uint32_t index, float x, float y, float z, float w)
{
    block[index * 4 + 0] = x;
    block[index * 4 + 1] = y;
    block[index * 4 + 2] = z;
    block[index * 4 + 3] = w;
}

void PutVector(float* block, uint32_t index, const Vector& v) { PutVector(block, index, v.x, v.y, v.z, v.w); }

// The viewport's size, 1 x 1 before any viewport was set.
void GetViewportSize(const RenderingDeviceBase* device, float& vw, float& vh)
{
    // Callers divide by both sizes, so zero is replaced by 1.
    vw = static_cast<float>(device->CurrentViewportSizeX ? device->CurrentViewportSizeX : 1);
    vh = static_cast<float>(device->CurrentViewportSizeY ? device->CurrentViewportSizeY : 1);
}

// VignetteUVOffset of both tonemaps for the vignette aspect a (zero without
// one).
void PutVignetteUVOffset(float* block, uint32_t index, float a)
{
    // An aspect of 0.8 gives (1.6, 2.5, -0.8, -1.25). Read as scale and offset, this takes the
    // texture centre 0.5 to 0 on both axes: 0.5 * 1.6 - 0.8 and 0.5 * 2.5 - 1.25. Nothing is
    // written for an aspect of zero, so the caller has to clear the block beforehand.
    if (a != 0.0f)
        PutVector(block, index, 2.0f * a, 2.0f / a, -a, -1.0f / a);
}

// The delegate can be null, and the callers test for it.
GameDelegate* RenderDelegate() { return gBrenilRenderer.GetFrameState().Delegate; }
}  // namespace

PostprocessManager::PostprocessManager()
{
    // Not Matrix::ONE: the global manager may be constructed before it.
    InvViewProjection.Set(Vector(1, 0, 0, 0), Vector(0, 1, 0, 0), Vector(0, 0, 1, 0), Vector(0, 0, 0, 1));
    // The Last blocks keep the values of the most recent pass and are cleared here, so that
    // reading them before the first frame gives zeros.
    std::memset(LastTonemapVertexBlock, 0, sizeof(LastTonemapVertexBlock));
    std::memset(LastTonemapPixelBlock, 0, sizeof(LastTonemapPixelBlock));
}

PostprocessManager::~PostprocessManager()
{
    // These checks only report outline states that are still held; nothing is released here. By
    // this point ReleaseDeviceStates should have run, while the device still existed.
    if (!gAssertionsEnabled)
        return;
    for (int i = 0; i < 4; ++i)
    {
        BR_ASSERT_INFO(!_DSOutlineReconstruction[i], "!_DSOutlineReconstruction[i]");
        BR_ASSERT_INFO(!_OutlineReconstructionPipelineStates[i], "!_OutlineReconstructionPipelineStates[i]");
    }
}

RenderingDeviceBase* PostprocessManager::Device() const { return gBrenilRenderer.GetDevice(); }

// ---------------------------------------------------------------------------
// Arithmetic

GaussKernel PostprocessManager::ComputeGaussKernel(float sigma)
{
    // Builds a 13-tap Gaussian folded into seven fetches. Only the centre and one side are
    // computed, since the other side mirrors it. Sigma is a divisor and has to be above zero.
    float g[7];
    float total = 0.0f;
    for (int n = 0; n < 7; ++n)
    {
        g[n] = std::exp(-static_cast<float>(n * n) / (2.0f * sigma * sigma)) / (sigma * 2.5066283f);
        total += g[n];
    }
    // The sum so far covers the centre and one side. Doubling it counts the centre twice, so one
    // centre is taken off; after the division the 13 weights add up to 1.
    total = 2.0f * total - g[0];
    float w[7];
    for (int n = 0; n < 7; ++n)
        w[n] = g[n] / total;
    // Two neighbouring taps become one linear fetch placed between them, carrying their joint
    // weight. With sigma 1, taps 1 and 2 are in the ratio 0.6065 to 0.1353, so f2 is about 0.182
    // and the fetch sits at 1.182 texels, nearer to the stronger tap.
    const float w12 = w[1] + w[2], w34 = w[3] + w[4], w56 = w[5] + w[6];
    const float f2 = w[2] / w12, f4 = w[4] / w34, f6 = w[6] / w56;
    GaussKernel kernel;
    // Weights and negative offsets run from the outermost pair inwards, while the positive offsets
    // run outwards. The weight at index 0 therefore belongs to negative offset 0 and positive
    // offset 2. The fourth entry is the centre tap, with no offset.
    const float weights[4] = {w56, w34, w12, w[0]};
    const float negative[4] = {-(5.0f + f6), -(3.0f + f4), -(1.0f + f2), 0.0f};
    const float positive[4] = {1.0f + f2, 3.0f + f4, 5.0f + f6, 0.0f};
    std::memcpy(kernel.Weights, weights, sizeof(weights));
    std::memcpy(kernel.NegativeOffsets, negative, sizeof(negative));
    std::memcpy(kernel.PositiveOffsets, positive, sizeof(positive));
    return kernel;
}

void PostprocessManager::ComputeVignette(float start, float end, float& v1, float& v2)
{
    // Turns a start and end into a slope and a bias. The default range 0 to 0.1 gives v1 = -5 and
    // v2 = 10.
    const float e = end - start;
    // A range of nearly zero width would divide by almost nothing; slope 0 and bias 1 make the
    // result a constant one instead.
    if (std::fabs(e) > 0.001f)
    {
        v1 = -0.5f / e;
        v2 = (1.0f - start) / e;
    }
    else
    {
        v1 = 0.0f;
        v2 = 1.0f;
    }
}

uint32_t PostprocessManager::ChooseMobileVariant(bool glow, float zoomBlurStrength, float cameraScale, float& rgbShift)
{
    // Without glow the plain variant 0 is used, and zoom blur and RGB shift are not looked at:
    // their bits exist only together with ENABLED.
    if (!glow)
    {
        rgbShift = cameraScale;
        return 0;
    }
    // The numbers are the bits of the mobile option names. Glow with a zoom blur strength of 0.5
    // and a camera scale of 0 gives 1 + 2 = 3; a camera scale other than zero would make it 7.
    uint32_t variant = 1;
    if (zoomBlurStrength > 0.0001f)
        variant += 2;
    if (cameraScale != 0.0f)
        variant += 4;
    rgbShift = cameraScale / 1080.0f;
    return variant;
}

bool PostprocessManager::BuildLookupRow(const Vector* table, uint32_t tableEntries, uint32_t width, uint32_t* out)
{
    // A width below 4 would make the quarter zero and the division below meaningless. The upper
    // limit matches the row buffer of UpdateLookupTexture. On failure the output is left
    // untouched.
    if (!BR_CHECK(width <= 1024) || !table || !tableEntries || width < 4)
        return false;
    const float quarter = static_cast<float>(width / 4);
    // Clamps to 0..1 and rounds to the nearest byte: 0.5 becomes 128. The comparison is written so
    // that a NaN fails it and becomes 0.
    auto toByte = [](float c) {
        const float clamped = c > 0.0f ? (c < 1.0f ? c : 1.0f) : 0.0f;
        return static_cast<uint32_t>(clamped * 255.0f + 0.5f);
    };
    for (uint32_t i = 0; i < width; ++i)
    {
        // The row covers the input range 0 to 4, a quarter of its width for each unit. With a
        // width of 64, texel 16 stands for 1.0 and reads entry 16, while texel 4 stands for 0.25,
        // which the power raises to about 0.53, and reads entry 8. Dark inputs are thus spread
        // over more of the table.
        const float x = static_cast<float>(i) / quarter;
        uint32_t entry = static_cast<uint32_t>(std::floor(std::pow(x, 0.45454544f) * quarter));
        // The last entry stands in for inputs beyond the table's end.
        if (entry >= tableEntries)
            entry = tableEntries - 1;
        const Vector& c = table[entry];
        // Packs z into the lowest byte, then y, x and w, so that in memory on a little-endian
        // machine the bytes lie in the order z, y, x, w.
        out[i] = toByte(c.z) | (toByte(c.y) << 8) | (toByte(c.x) << 16) | (toByte(c.w) << 24);
    }
    return true;
}

float PostprocessManager::ComputeRGBShiftAmount(float seconds, float cameraScale, const float* table)
{
    const float step = 0.07936508f;  // 5 s over 63 intervals
    // The table holds 64 samples of a curve that repeats after five seconds. fmod keeps the sign
    // of its input, so a negative time is moved up by one period.
    float t = std::fmod(seconds, 5.0f);
    if (t < 0.0f)
        t += 5.0f;
    // At 6 seconds t is 1, which is interval 12.6: k is 12 and the result lies six tenths of the
    // way from entry 12 to entry 13, plus the camera scale.
    int32_t k = static_cast<int32_t>(std::floor(t / 5.0f * 63.0f));
    // The limit of 62 keeps k + 1 inside the table, also when rounding brings t to exactly 5.
    k = std::min(std::max(k, 0), 62);
    const float a = table[k], b = table[k + 1];
    return cameraScale + a + (t - static_cast<float>(k) * step) / step * (b - a);
}

void PostprocessManager::ComputeLocalContrastParams(float localContrast, float variation, float out[4])
{
    // Half the width of a band around 0.5. A variation of 0.5 gives the edges 0.25 and 0.75;
    // values below 0 close the band to a single point, and values above 1 leave it at the full
    // range 0 to 1.
    float v = 0.5f;
    if (variation < 0.0f)
        v = 0.0f;
    else if (variation <= 1.0f)
        v = variation * 0.5f;
    out[0] = localContrast;
    out[1] = 0.5f - v;
    out[2] = 0.5f + v;
    out[3] = 0.0f;
}

void PostprocessManager::ComputeExcludeFalloff(const float falloffs[4], float out[4])
{
    // falloffs: start 0, end 0, start 1, end 1.
    for (int pair = 0; pair < 2; ++pair)
    {
        // Each pair becomes a scale in out[0] or out[1] and a bias in out[2] or out[3]. Start 0.2
        // and end 0.7 give a scale of 2 / 1.732, about 1.155, and a bias of -0.4.
        const float start = falloffs[pair * 2], end = falloffs[pair * 2 + 1];
        // A pair with hardly any distance between its ends has no usable slope; scale 0 and bias 1
        // give a constant one.
        if (std::fabs(end - start) <= 0.001f)
        {
            out[pair] = 0.0f;
            out[pair + 2] = 1.0f;
            continue;
        }
        out[pair] = 1.0f / (end - start) / 1.732f;
        out[pair + 2] = -start / (end - start);
    }
}

void PostprocessManager::ComputeFXAAUniforms(uint32_t w0, uint32_t h0, const float values[6], float out[28])
{
    // The size of one texel, 1/1280 for a width of 1280. An unknown target size gives zero, which
    // collapses the sample offsets rather than dividing by zero.
    const float tx = w0 ? 1.0f / static_cast<float>(w0) : 0.0f;
    const float ty = h0 ? 1.0f / static_cast<float>(h0) : 0.0f;
    const float s = values[3];
    PutVector(out, 0, tx, ty, 0.0f, 0.0f);
    // The vectors up to index 3 are texel offsets at different distances around the pixel, the
    // first of them scaled by the fourth tuning value. The last two vectors pass the six tuning
    // values on, three in each.
    PutVector(out, 1, -s * tx, -s * ty, s * tx, s * ty);
    PutVector(out, 2, -2.0f * tx, -2.0f * ty, 2.0f * tx, 2.0f * ty);
    PutVector(out, 3, 8.0f * tx, 8.0f * ty, -4.0f * tx, -4.0f * ty);
    PutVector(out, 4, 1.0f, -1.0f, 0.25f, -0.25f);
    PutVector(out, 5, values[0], values[1], values[2], 0.0f);
    PutVector(out, 6, values[3], values[4], values[5], 0.0f);
}

void PostprocessManager::ComputeSSAOPrepareUniforms(float renderHeight, float radius, float intensity, float vw,
                                                    float vh, float p0, float p1, float out[36])
{
    // Two rings of four directions, the first half as long as the second; within a ring the
    // directions are quarter turns of one another.
    static const float kDirections[8][2] = {
        {0.439996f, 0.237493f},   {-0.237493f, 0.439996f}, {-0.439996f, -0.237493f}, {0.237494f, -0.439996f},
        {0.286383f, 0.958115f},   {-0.958115f, 0.286382f}, {0.958115f, -0.286382f},  {-0.286383f, -0.958115f},
    };
    // The radius is given for a height of 1080 and scales with the real one: radius 8 at height
    // 540 gives r = 4. Only the sampling distance is limited to 1..20 pixels; r and its square are
    // passed on without a limit.
    const float r = renderHeight / 1080.0f * radius;
    const float big = std::min(std::max(r, 1.0f), 20.0f);
    // The intensity is divided by the fourth power of r, so r = 4 with an intensity of 1 gives
    // 0.625 / 256, about 0.0024. A radius of zero switches the effect off instead of dividing by
    // zero.
    const float r4 = r * r * r * r;
    PutVector(out, 0, r, r * r, big, r4 > 0.0f ? intensity * 0.625f / r4 : 0.0f);
    const float ivw = vw > 0.0f ? 1.0f / vw : 0.0f, ivh = vh > 0.0f ? 1.0f / vh : 0.0f;
    for (uint32_t i = 0; i < 8; ++i)
    {
        const float x = kDirections[i][0] * big, y = kDirections[i][1] * big;
        // The first two components are the offset in texture coordinates. The other two are the
        // same offset doubled and scaled by the projection factors, with y negated because texture
        // and view space count it in opposite directions.
        PutVector(out, 1 + i, x * ivw, y * ivh, x * 2.0f * p0 * ivw, y * -2.0f * p1 * ivh);
    }
}

void PostprocessManager::BuildVariantOptions(uint32_t variant, const char* const* names, uint32_t nameCount, bool clamp,
                                             char* out, uint32_t outSize)
{
    if (!outSize)
        return;
    // The buffer is terminated first, so that a variant without the ENABLED bit gives an empty
    // option string, even when clamping is on.
    out[0] = 0;
    if (!(variant & 1))
        return;
    size_t used = 0;
    auto append = [&](const char* text) {
        // snprintf returns the length it would have needed, which may exceed the space left. The
        // position is therefore held at the last byte, and further appends add nothing instead of
        // writing past the end.
        const int n = std::snprintf(out + used, outSize - used, "%s ", text);
        if (n > 0)
            used = std::min<size_t>(used + static_cast<size_t>(n), outSize - 1);
    };
    if (clamp)
        append("GLOW_BLUR_CLAMP");
    // Mobile variant 5 with clamping gives "GLOW_BLUR_CLAMP ENABLED RGB_SHIFT ", with a space
    // after each option.
    for (uint32_t bit = 0; bit < nameCount; ++bit)
        if (variant & (1u << bit))
            append(names[bit]);
}

// ---------------------------------------------------------------------------
// Game thread

void PostprocessManager::LoadSlot(uint32_t slot, const char* family, const char* options, const char* uniformGroup)
{
    PostprocessShader& shader = Shaders[slot];
    // The group name is stored even when there is no shader family to load; CreateSlotState hands
    // it to the device together with the shaders.
    shader.UniformStructureId = NameString(uniformGroup);
    if (family && *family)
        shader.Shader.Load(family, options, 0);
}

void PostprocessManager::Init()
{
    RenderingDeviceBase* device = Device();
    // Bit 1 of the supported paths stands for the standard chain and bit 2 for the mobile one. A
    // device may offer both, and without a device no chain's shaders are loaded.
    SupportedPaths = device ? device->SupportedPostprocessPaths : 0;
    const bool clamp = gProjectConfig.GlowClamping;

    char options[256];
    // The clamp option ends in a space because the project's own options follow it directly.
    std::snprintf(options, sizeof(options), "%s%s", clamp ? "GLOW_BLUR_CLAMP " : "",
                  gProjectConfig.GlowSourceShaderOptions.GetTextSafe());
    LoadSlot(POSTPROCESSSLOT_GLOW_SOURCE, gProjectConfig.GlowSourceShader.GetTextSafe(), options, "PostprocessGlowSource");
    LoadSlot(POSTPROCESSSLOT_GAUSS_BLUR, "GaussBlur", clamp ? "GLOW_BLUR_CLAMP" : "", "PostprocessGaussBlur");

    const char* postprocess =
        gProjectConfig.PostprocessShader.IsEmpty() ? "Postprocess" : gProjectConfig.PostprocessShader.GetText();
    if (SupportedPaths & 1)
    {
        BR_ASSERT(!device->IsMobileDevice());
        // The loop counter is the variant number, so a slot's distance from
        // POSTPROCESSSLOT_STANDARD_FIRST gives its option bits. TonemapStandard relies on this
        // when it picks a slot.
        for (uint32_t i = 0; i < 16; ++i)
        {
            BuildVariantOptions(i, kStandardVariantNames, 4, clamp, options, sizeof(options));
            LoadSlot(POSTPROCESSSLOT_STANDARD_FIRST + i, postprocess, options, "PostprocessStandard");
        }
        struct Row
        {
            uint32_t Slot;
            const char* Family;
            const char* Options;
            const char* Group;
        };
        // The slot numbers here are the ones CreateDeviceStates and the passes use, for example 5
        // and 6 for preparing ambient occlusion without and with normal maps. A changed number has
        // to change in those places too.
        static const Row kRows[] = {
            {2, "ZoomBlur", "", "PostprocessZoomBlur"},
            {11, "PostprocessOutlines", "", "PostprocessOutlines"},
            {12, "PostprocessOutlines", "LUM_IN_ALPHA", "PostprocessOutlines"},
            {13, "PostprocessOutlines", "LOW_SPEC_MODE", "PostprocessOutlines"},
            {14, "PostprocessOutlines", "LOW_SPEC_MODE LUM_IN_ALPHA", "PostprocessOutlines"},
            {9, "Dilate", "", "PostprocessDilate"},
            {10, "Dilate", "MOBILEVIS", "PostprocessDilate"},
            {3, "FXAA", "", "PostprocessFXAA"},
            {4, "RGBShift", "", "PostprocessRGBShift"},
            {5, "SSAOPrepare", "", "PostprocessSSAOPrepare"},
            {6, "SSAOPrepare", "USE_NORMAL_MAPS", "PostprocessSSAOPrepare"},
            {7, "SSAOBlur", "", "PostprocessSSAOBlur"},
            {8, "SSAOBlur", "FINAL_PASS", "PostprocessSSAOBlur"},
        };
        for (const Row& row : kRows)
            LoadSlot(row.Slot, row.Family, row.Options, row.Group);
    }
    if (SupportedPaths & 2)
    {
        LoadSlot(POSTPROCESSSLOT_MOBILE_OUTLINES, "MobilePostprocessOutlines", "", "MobilePostprocessOutlines");
        char family[160];
        // The mobile tonemap has a shader family of its own, named after the project's postprocess
        // shader with "Mobile" in front.
        std::snprintf(family, sizeof(family), "Mobile%s", postprocess);
        for (uint32_t i = 0; i < 8; ++i)
        {
            BuildVariantOptions(i, kMobileVariantNames, 3, clamp, options, sizeof(options));
            LoadSlot(POSTPROCESSSLOT_MOBILE_FIRST + i, family, options, "MobilePostprocess");
        }
    }

    // Loading only starts the requests. The queued tasks and the resource manager are flushed
    // first, so that Resolve finds the shaders loaded.
    gBrenilRenderer.FlushTasks(false);
    if (gResourceManager.IsRunning())
        gResourceManager.Flush();
    for (uint32_t i = 16; i < 32; ++i)
        Shaders[i].Shader.Resolve();
    for (uint32_t i = 0; i < 16; ++i)
        Shaders[i].Shader.Resolve();
    for (uint32_t i = 32; i < 40; ++i)
        Shaders[i].Shader.Resolve();
    EffectsSuppressed = 0;
    // Set last, since CreateDeviceStates and Run take it as a sign that the shaders are in place.
    Initialized = true;
}

void PostprocessManager::Close()
{
    // Drops the shaders and group names of the slots, but not the pipeline states made from them;
    // those belong to ReleaseDeviceStates.
    for (uint32_t i = 16; i < 32; ++i)
    {
        Shaders[i].Shader.Release();
        Shaders[i].UniformStructureId = NameString();
    }
    for (uint32_t i = 0; i < 16; ++i)
    {
        Shaders[i].Shader.Release();
        Shaders[i].UniformStructureId = NameString();
    }
    for (uint32_t i = 32; i < 40; ++i)
    {
        Shaders[i].Shader.Release();
        Shaders[i].UniformStructureId = NameString();
    }
    Initialized = false;
}

void PostprocessManager::RequestBlurredImageRefresh(float sigma)
{
    // The size announced to the stream must match what follows: 8 bytes for the pointer and 4 for
    // the float. OnRenderCall reads them back in the same order, and argument 0 tells it which
    // request this is.
    gBrenilRenderer.BeginCall(OnRenderCall, 0, 12).PutPointer(this).Put(sigma);
}

void PostprocessManager::EnableBlurredImageRefreshing(bool on)
{
    // Here the payload is 9 bytes, the pointer and one byte for the flag, under argument 1.
    gBrenilRenderer.BeginCall(OnRenderCall, 1, 9).PutPointer(this).PutBool(on);
}

// ---------------------------------------------------------------------------
// Render thread: states

void PostprocessManager::OnRenderCall(BrenilRenderer* renderer, uint32_t argument, RenderTaskStream& stream)
{
    (void)renderer;
    // The manager's address comes first in both kinds of call, so it is read before the argument
    // is looked at.
    PostprocessManager* manager = stream.GetPointer<PostprocessManager>();
    if (!manager)
        return;
    if (argument == 0)
    {
        const float sigma = stream.Get<float>();
        // Both fields are set only after a complete read, so a broken call leaves the earlier
        // sigma and request as they were.
        if (stream.HasFailed())
            return;
        manager->BlurRefreshSigma = sigma;
        manager->BlurRefreshRequested = 1;
    }
    else if (argument == 1)
    {
        const uint8_t on = stream.Get<uint8_t>();
        if (!stream.HasFailed())
            manager->BlurRefreshContinuous = on;
    }
}

void PostprocessManager::CreateSlotState(uint32_t slot, uint32_t blendMode, bool depthStencil,
                                         DeviceVertexDeclaration* declaration)
{
    PostprocessShader& shader = Shaders[slot];
    // The old state is released before anything can return, so a slot that cannot be rebuilt ends
    // up empty instead of keeping a state made from older shaders.
    ReleaseState(shader.PipelineState);
    RenderingDeviceBase* device = Device();
    if (!device || !declaration)
        return;
    PipelineStateDesc desc;
    desc.VertexShader = shader.Shader.VertexShader;
    desc.PixelShader = shader.Shader.PixelShader;
    if (!desc.VertexShader || !desc.PixelShader)
    {
        // Only a slot that was asked for is worth a report.
        if (shader.Shader.VertexShaderResource || shader.Shader.PixelShaderResource)
            BR_ASSERT(desc.PixelShader && desc.VertexShader);
        return;
    }
    desc.BlendMode = blendMode;
    desc.HasDepthStencil = depthStencil ? 1 : 0;
    shader.PipelineState = device->GetPipelineState(desc, declaration->Desc, shader.UniformStructureId);
}

void PostprocessManager::CreateDeviceStates()
{
    RenderingDeviceBase* device = Device();
    if (!Initialized || !device)
        return;
    // These outline buffers should be gone before new states are made. The release below then lets
    // the function run again without losing references.
    BR_ASSERT_INFO(!OutlineTileVB, "!OutlineTileVB");
    BR_ASSERT_INFO(!OutlineTileIB[0], "!OutlineTileIB[0]");
    BR_ASSERT_INFO(!OutlineTileIB[1], "!OutlineTileIB[1]");
    ReleaseDeviceStates();

    VertexDeclarationDesc quad;
    // The quad's layout is three floats of position at offset 0 and two of texture coordinates at
    // offset 12, 20 bytes in total. The vertex array in DrawQuad has to match it. The
    // position-only layout has just two floats, 8 bytes.
    quad.VertexElements[0] = VertexElement{0, 0, VERTEXTYPE_FLOAT3, 0, VERTEXUSAGE_POSITION, 0};
    quad.VertexElements[1] = VertexElement{0, 12, VERTEXTYPE_FLOAT2, 0, VERTEXUSAGE_TEXCOORD, 0};
    quad.Strides[0] = 20;
    VertexDeclarationDesc positionOnly;
    positionOnly.VertexElements[0] = VertexElement{0, 0, VERTEXTYPE_FLOAT2, 0, VERTEXUSAGE_POSITION, 0};
    positionOnly.Strides[0] = 8;
    FullscreenQuadDeclaration = device->GetVertexDeclaration(quad);
    PositionOnlyDeclaration = device->GetVertexDeclaration(positionOnly);

    const NameString simple("Simple");
    const ShaderDefinition& fill = gShaderManager.StandardShaderDefinitions[STANDARDSHADER_SIMPLE];
    // A missing standard shader leaves the state null; the copy passes test for that and draw
    // nothing.
    if (fill.VertexShader && fill.PixelShader)
    {
        PipelineStateDesc desc;
        desc.VertexShader = fill.VertexShader;
        desc.PixelShader = fill.PixelShader;
        desc.HasDepthStencil = 1;
        FullscreenFillState = device->GetPipelineState(desc, positionOnly, simple);
    }
    // With glow clamping the copy has to use the clamping form of the shader, chosen by the same
    // project setting that adds GLOW_BLUR_CLAMP to the glow and blur shaders.
    const ShaderDefinition& copy = gShaderManager.StandardShaderDefinitions[gProjectConfig.GlowClamping
                                                                                ? STANDARDSHADER_SIMPLE_TEXTURE_CLAMP
                                                                                : STANDARDSHADER_SIMPLE_TEXTURE];
    if (copy.VertexShader && copy.PixelShader)
    {
        PipelineStateDesc desc;
        desc.VertexShader = copy.VertexShader;
        desc.PixelShader = copy.PixelShader;
        desc.HasDepthStencil = 1;
        FullscreenCopyState = device->GetPipelineState(desc, quad, simple);
    }

    if (device->IsMobileDevice())
    {
        // On mobile devices the glow source and the blur draw into targets without depth and
        // stencil, so their states must say so.
        CreateSlotState(POSTPROCESSSLOT_GAUSS_BLUR, BLEND_NONE, false, FullscreenQuadDeclaration);
        CreateSlotState(POSTPROCESSSLOT_GLOW_SOURCE, BLEND_NONE, false, FullscreenQuadDeclaration);
    }
    else
    {
        for (uint32_t slot = 0; slot <= 7; ++slot)
            CreateSlotState(slot, BLEND_NONE, true, FullscreenQuadDeclaration);
        // The final ambient occlusion blur multiplies its result into the target, which darkens
        // the picture instead of replacing it. The first blur in slot 7 simply overwrites.
        CreateSlotState(8, BLEND_MULTIPLY, true, FullscreenQuadDeclaration);
        // The dilate and outline passes draw with position-only vertices. The outlines are added
        // to what the target already holds.
        CreateSlotState(9, BLEND_NONE, true, PositionOnlyDeclaration);
        CreateSlotState(10, BLEND_NONE, true, PositionOnlyDeclaration);
        for (uint32_t slot = 11; slot <= 14; ++slot)
            CreateSlotState(slot, BLEND_ADD, true, PositionOnlyDeclaration);
    }
    if (SupportedPaths & 2)
        CreateSlotState(POSTPROCESSSLOT_MOBILE_OUTLINES, BLEND_ADD, true, PositionOnlyDeclaration);
    // Both ranges of tonemap variants are walked, and those that were not loaded for this device
    // are skipped.
    for (uint32_t slot = POSTPROCESSSLOT_STANDARD_FIRST; slot < POSTPROCESSSLOT_COUNT; ++slot)
        if (Shaders[slot].Shader.IsValid())
            CreateSlotState(slot, BLEND_NONE, true, FullscreenQuadDeclaration);

    // Comes after the declarations, since the outline states are built on the position-only one.
    CreateOutlineDeviceStates(PositionOnlyDeclaration);
    DeviceStatesCreated = true;
}

// Can be called at any time, also when nothing was created: the helpers skip null pointers and
// clear the others.
void PostprocessManager::ReleaseDeviceStates()
{
    ReleaseOutlineDeviceStates();
    ReleaseDeclaration(FullscreenQuadDeclaration);
    ReleaseDeclaration(PositionOnlyDeclaration);
    for (PostprocessShader& shader : Shaders)
        ReleaseState(shader.PipelineState);
    ReleaseState(FullscreenFillState);
    ReleaseState(FullscreenCopyState);
    DeviceStatesCreated = false;
}

void PostprocessManager::CreateRenderTargets()
{
    RenderingDeviceBase* device = Device();
    if (!device || device->IsMobileDevice())
        return;
    // Each lookup has two textures, so that an update can write one while the other may still be
    // in use by an earlier frame. The widths are 64 texels for colour and 1024 for tone, the most
    // that BuildLookupRow accepts.
    LookupTexturePair* pairs[2] = {&ColorLookup, &ToneLookup};
    const uint32_t widths[2] = {64, 1024};
    for (int p = 0; p < 2; ++p)
    {
        LookupTexturePair& pair = *pairs[p];
        for (DeviceTexture*& texture : pair.Textures)
            if (texture)
            {
                texture->Release();
                texture = nullptr;
            }
        pair.Width = widths[p];
        // New textures hold nothing useful yet; the flag makes the next full standard frame fill
        // them even if the scene parameters have not changed.
        pair.Dirty = true;
        for (DeviceTexture*& texture : pair.Textures)
        {
            BR_ASSERT(!texture);
            texture = device->CreateLookupTexture(pair.Width, 21, true);
        }
    }
}

void PostprocessManager::ReleaseRenderTargets()
{
    for (LookupTexturePair* pair : {&ColorLookup, &ToneLookup})
        for (DeviceTexture*& texture : pair->Textures)
            if (texture)
            {
                texture->Release();
                texture = nullptr;
            }
}

// ---------------------------------------------------------------------------
// Render thread: the chain

void PostprocessManager::DrawQuad()
{
    RenderingDeviceBase* device = Device();
    // Four corners clockwise from the top left, each with x, y, z, u and v. The texture coordinate
    // v is 0 at the top edge, and the two triangles share the diagonal from the top left to the
    // bottom right.
    static const float kVertices[20] = {-1.0f, 1.0f,  0.0f, 0.0f, 0.0f, 1.0f,  1.0f,  0.0f, 1.0f, 0.0f,
                                        1.0f,  -1.0f, 0.0f, 1.0f, 1.0f, -1.0f, -1.0f, 0.0f, 0.0f, 1.0f};
    static const uint16_t kIndices[6] = {0, 1, 2, 0, 2, 3};
    // The caller has to set the pipeline state and the uniforms before this, as the quad brings
    // only its geometry.
    device->SetUserVerticesAndIndices(FullscreenQuadDeclaration, kVertices, kIndices);
    device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLES, 4, 0, 2);
}

void PostprocessManager::UpdateCameraInverse()
{
    const RenderCameraState& camera = gBrenilRenderer.GetCameraState();
    // Copied once per chain, so that the tonemap sees one camera throughout. The fourth row of the
    // camera-to-world matrix is the camera's position.
    InvViewProjection = camera.InverseViewProjection;
    EyePosition = camera.CameraToWorld.v[3];
}

void PostprocessManager::Run(uint32_t flags)
{
    RenderingDeviceBase* device = Device();
    // The quad declaration exists only between CreateDeviceStates and ReleaseDeviceStates, so this
    // also covers a device whose states are gone.
    if (!device || !Initialized || !FullscreenQuadDeclaration)
        return;
    // A frame whose chain draws no outlines (a blur refresh) counts none.
    LastOutlineDrawCount = 0;
    // Visualization mode 1 shows the mobile chain on other devices as well.
    if (device->IsMobileDevice() || gBrenilRenderer.GetFrameState().VisualizationMode == 1)
        RunMobile(flags);
    else
        RunStandard(flags);
}

void PostprocessManager::RunMobile(uint32_t flags)
{
    RenderingDeviceBase* device = Device();
    // A refresh asked for in the middle of a frame nobody sees, whose scene
    // was not drawn, waits for the next frame, which is drawn in full for it.
    // (A blur pane asks for one each time it is shown: UIBlur::PlayReaction.)
    const bool refresh = IsBlurRefreshDue() && !device->IsFrameUnseen();
    UpdateCameraInverse();
    const ScreenLayout& layout = gBrenilRenderer.GetCurrentScreenLayout();
    // The Metal device has no outline targets (passes 3 and 14): a
    // highlighted mesh draws no outline there.
    const bool metal = dynamic_cast<RenderingDeviceMetaliOS*>(device) != nullptr;
    // Outline targets are filled before the depth and stencil contents are thrown away below. A
    // frame that refreshes the blurred image skips them, which keeps outlines out of that image.
    if ((flags & POSTPROCESSFLAG_FULL_EFFECTS) && !EffectsSuppressed && !metal && device->IsFSEEnabled() &&
        !refresh && layout.OutlinesEnabled)
        PostprocessManagerOutlines::Run(flags | POSTPROCESSFLAG_MOBILE_OUTLINES, OutlineParameters);

    device->DiscardDepthStencil();
    // The scene's last draw may have left culling, depth tests or a depth bias behind; a
    // full-screen quad must not inherit them.
    gBrenilRenderer.SetCullMode(0);
    gBrenilRenderer.SetNoStencilDepthStencilState(0, 0);
    gBrenilRenderer.SetDepthBias(0.0f);

    const TonemapValues values = GetTonemapValues();
    GameDelegate* gameDelegate = RenderDelegate();
    bool glow = false;
    // The glow pass is skipped when the glow colour is black, since it would add nothing, unless
    // the delegate wants it for purposes of its own.
    if (!EffectsSuppressed && (values.GlowColor.x > 0.0f || values.GlowColor.y > 0.0f || values.GlowColor.z > 0.0f ||
                               (gameDelegate && gameDelegate->WantsGlowPass())))
    {
        RenderGlowSource();
        if (gameDelegate)
            gameDelegate->OnGlowSourceRendered();
        // At quality level 1 and below the glow stays unblurred, which saves two passes. The
        // delegate is told about both steps either way.
        if (layout.QualityLevel > 1)
            GaussBlur(true, 1.0f, 1.0f, 0.0f, 0.0f, values.GlowSoftness, 0.5f);
        if (gameDelegate)
            gameDelegate->OnGlowBlurred();
        glow = true;
    }

    if (refresh)
    {
        // The picture is first drawn into an image of its own, which the blur then reads; the
        // screen is filled afterwards.
        device->BeginPass(6, kClearZero, 0);
        TonemapMobile(glow);
        device->EndPass(6);
        // A single request gets two rounds of blur, a refresh that is due without one gets a
        // single round. The request is cleared only after this line has read it.
        BlurScreenQuad(BlurRefreshRequested ? 2 : 1, 0.0f, 0.0f, 1.0f, 1.0f, BlurRefreshSigma);
        BlurRefreshRequested = 0;
        // When the image has the view's size its copy to the screen puts
        // each texel on its own pixel: the same tonemap drawn again into the
        // screen gives the same pixels, at half the copy's cost on Mesa's
        // software rasteriser (13 ms against 27 at 1280x720).
        uint32_t sw = 0, sh = 0, cw = 0, ch = 0;
        device->GetRenderTargetSize(RENDERTARGET_SCREEN, sw, sh);
        device->GetRenderTargetSize(RENDERTARGET_SCENE, cw, ch);
        if (sw == cw && sh == ch)
        {
            device->BeginPass(4, kClearZero, 0);
            TonemapMobile(glow);
            device->EndPass(4);
        }
        else
        {
            device->BeginPass(7, kClearZero, 0);
            CopyImageToScreen();
            device->EndPass(7);
        }
    }
    else
    {
        // The ordinary case draws the tonemap and the outlines directly into the screen within one
        // pass.
        device->BeginPass(4, kClearZero, 0);
        TonemapMobile(glow);
        RenderOutlines(true, false, false);
        device->EndPass(4);
    }
    device->ResetVertexStreams();
}

void PostprocessManager::RunStandard(uint32_t flags)
{
    RenderingDeviceBase* device = Device();
    BR_ASSERT(!device->IsMobileDevice());
    UpdateCameraInverse();
    const ScreenLayout& layout = gBrenilRenderer.GetCurrentScreenLayout();
    const SceneParametersWrapper* set = gSceneParameters.GetActiveParams();
    const bool full = (flags & POSTPROCESSFLAG_FULL_EFFECTS) != 0;
    // The flag separates the full chain from a plain tonemap: without it the outlines, lookup
    // updates, glow and extra passes are all left out.
    if (full)
    {
        if (!EffectsSuppressed && device->IsFSEEnabled() && layout.OutlinesEnabled)
            PostprocessManagerOutlines::Run(flags, OutlineParameters);
        device->DiscardDepthStencil();
        // The lookups are rebuilt when the scene parameters changed or when new textures are still
        // empty. The change mark is cleared only after both tables were handled.
        if (set && (gSceneParameters.HaveParamsChanged() || ColorLookup.Dirty || ToneLookup.Dirty))
        {
            UpdateLookupTexture(ToneLookup, set->Postprocess.ToneMapping, SCENEPARAMS_TONEMAPPING_ENTRIES);
            UpdateLookupTexture(ColorLookup, set->Postprocess.ColorLookup, SCENEPARAMS_COLORLOOKUP_ENTRIES);
            gSceneParameters.ClearParamsChanged();
        }
    }
    else
        device->DiscardDepthStencil();
    gBrenilRenderer.SetDepthBias(0.0f);
    gBrenilRenderer.SetCullMode(0);
    gBrenilRenderer.SetNoStencilDepthStencilState(0, 0);

    // Multipliers that tint the top and bottom colours of the tonemap; ones leave them as they
    // are.
    const Vector m = set ? set->Postprocess.ColorMultipliers[1] : Vector(1.0f, 1.0f, 1.0f, 1.0f);
    bool outlines = false, fxaa = false, rgbShift = false, zoom = false;
    float shift = 0.0f;
    if (full)
    {
        if (!EffectsSuppressed)
        {
            const float softness = set ? set->Postprocess.GlowValues[1] : 2.0f;
            RenderGlowSource();
            // The glow is blurred twice, the second time with the taps twice as far apart, which
            // widens it without more fetches per pass.
            GaussBlur(true, 1.0f, 1.0f, 0.0f, 0.0f, softness, 1.0f);
            GaussBlur(true, 1.0f, 1.0f, 0.0f, 0.0f, softness, 2.0f);
            // Outlines are composed only when this frame's outline passes left something to draw.
            outlines = layout.OutlinesEnabled && OutlineUnion != 0;
        }
        // FXAA needs the device's support, the caller's permission, the scene's wish and a quality
        // level above 2. The choice also changes the tonemap variant, so it has to be made before
        // the tonemap is drawn.
        fxaa = device->SupportsExtraPostprocessEffect() && (flags & POSTPROCESSFLAG_FXAA_ALLOWED) && set &&
               set->Postprocess.FXAAEnabled && layout.QualityLevel > 2;
        const BrenilRenderer::FrameState& frame = gBrenilRenderer.GetFrameState();
        if (set)
            shift = ComputeRGBShiftAmount(frame.FrameTimeSeconds[0], frame.CameraScale, set->Postprocess.ColorShift);
        // A shift of a hundredth or less would not show and is not worth a pass of its own.
        rgbShift = std::fabs(shift) > 0.01f && layout.QualityLevel >= 2;
        zoom = set && set->Postprocess.ZoomBlurStrength > 0.0001f && layout.QualityLevel > 1;
    }

    // Counts the passes from the tonemap to the end, with zoom blur taking two. FXAA and zoom blur
    // together give 4: the tonemap begins with 4, FXAA with 3 and the zoom passes with 2 and 1.
    // The device thus learns how many are left, the current one included.
    uint32_t passCount = 1 + (fxaa ? 1u : 0u) + (rgbShift ? 1u : 0u) + (zoom ? 2u : 0u);
    device->BeginPass(4, kClearZero, passCount);
    // The tonemap has to know about FXAA, because it then picks the variant that leaves luminance
    // in alpha.
    TonemapStandard(full, m, fxaa);
    if (outlines)
        RenderOutlines(false, fxaa, layout.QualityLevel < 2);
    device->EndPass(4);
    --passCount;
    // Wraps the later passes so that the count goes down with each one; a pass begun without it
    // would trip the check at the end.
    auto runPass = [&](void (PostprocessManager::*pass)(float), float argument) {
        device->BeginPass(5, kClearZero, passCount);
        (this->*pass)(argument);
        device->EndPass(5);
        --passCount;
    };
    if (fxaa)
    {
        device->BeginPass(5, kClearZero, passCount);
        RenderFXAA();
        device->EndPass(5);
        --passCount;
    }
    if (rgbShift)
        runPass(&PostprocessManager::RenderRGBShift, shift);
    if (zoom)
    {
        // Each zoom pass works on the result of the one before, so two of them smear further than
        // one.
        runPass(&PostprocessManager::RenderZoomBlur, 1.0f);
        runPass(&PostprocessManager::RenderZoomBlur, 1.0f);
    }
    BR_ASSERT_INFO(passCount == 0, "passCount == 0");
    device->ResetVertexStreams();
}

void PostprocessManager::SetBlocks(float* vertex, uint32_t vertexBytes, float* pixel, uint32_t pixelBytes)
{
    RenderingDeviceBase* device = Device();
    const Matrix identity = Matrix::ONE;
    // A null block leaves that stage's uniforms alone, as the ambient occlusion preparation does
    // for the vertex stage. The identity matrix stands in for an object transform, which
    // full-screen passes do not have.
    if (vertex)
        device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, vertex, vertexBytes, kNoAutos, &identity);
    if (pixel)
        device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, pixel, pixelBytes, kNoAutos, &identity);
}

void PostprocessManager::UpdateLookupTexture(LookupTexturePair& pair, const Vector* table, uint32_t tableEntries)
{
    // Switches to the other texture of the pair, so that the one the last frame sampled is not
    // overwritten while the GPU may still be reading it.
    pair.Current ^= 1u;
    DeviceTexture* texture = pair.Textures[pair.Current];
    RenderingDeviceBase* device = Device();
    if (!texture || !device)
        return;
    uint32_t row[1024];
    BR_ASSERT_INFO(sizeof(row) / sizeof(row[0]) >= pair.Width, "_countof(tmpBuffer)>=Width");
    if (!BuildLookupRow(table, tableEntries, pair.Width, row))
        return;
    device->UpdateLookupTexture(texture, pair.Width, row);
    // Cleared only after the upload; if the row could not be built, the next full frame tries
    // again.
    pair.Dirty = false;
}

void PostprocessManager::TonemapStandard(bool full, const Vector& m, bool fxaa)
{
    RenderingDeviceBase* device = Device();
    BR_ASSERT(!device->IsMobileDevice());
    const ScreenLayout& layout = gBrenilRenderer.GetCurrentScreenLayout();
    const SceneParametersWrapper* set = gSceneParameters.GetActiveParams();
    const TonemapValues values = GetTonemapValues();
    float contrast = values.Contrast, saturation = values.Saturation;
    uint32_t variant = 0;
    if (full)
    {
        // The numbers are the bits of the standard option names. A full frame with FXAA at quality
        // level 1 gives 1 + 8 + 4 = 13, and local contrast makes it 15.
        variant = 1;
        if (set && std::fabs(set->Postprocess.ContrastValues[0] - 1.0f) > 0.0001f)
            variant += 2;
        if (fxaa)
            variant += 8;
        if (layout.QualityLevel <= 1)
        {
            variant += 4;
            if (set)
            {
                // Scene parameters can correct contrast and saturation for the low quality
                // variant, whose simpler shader would otherwise look different.
                contrast *= set->Postprocess.DeviceValues[0];
                saturation *= set->Postprocess.DeviceValues[1];
            }
        }
    }
    const uint32_t slot = POSTPROCESSSLOT_STANDARD_FIRST + variant;
    LastStandardSlot = slot;

    const float h = device->GetHalfTexelOffset();
    float vw = 1.0f, vh = 1.0f;
    GetViewportSize(device, vw, vh);
    uint32_t w2 = 0, h2 = 0;
    device->GetRenderTargetSize(RENDERTARGET_EFFECT, w2, h2);
    const float a = values.VignetteAspect;

    float* vertex = LastStandardVertexBlock;
    // Unused and optional vectors have to read as zero: the vignette offset and the cloud matrix
    // rows are written only when there is something to write.
    std::memset(vertex, 0, sizeof(LastStandardVertexBlock));
    // The half texel is expressed in the viewport's size here and in the effect target's size in
    // the next vector, since the scene and the glow are sampled at different resolutions.
    PutVector(vertex, 0, 1.0f, 1.0f, h / vw, h / vh);
    PutVector(vertex, 1, 1.0f, 1.0f, w2 ? h / static_cast<float>(w2) : 0.0f, h2 ? h / static_cast<float>(h2) : 0.0f);
    PutVignetteUVOffset(vertex, 2, a);
    PutVector(vertex, 3, Vector(values.TopColor.x * m.x, values.TopColor.y * m.y, values.TopColor.z * m.z, values.TopColor.w * m.w));
    PutVector(vertex, 4, Vector(values.BottomColor.x * m.x, values.BottomColor.y * m.y, values.BottomColor.z * m.z,
                                values.BottomColor.w * m.w));
    for (uint32_t row = 0; row < 4; ++row)
        PutVector(vertex, 5 + row, InvViewProjection.v[row]);
    PutVector(vertex, 9, EyePosition);
    if (const Matrix* layer = gSceneParameters.GetLayerCloudMatrix())
    {
        PutVector(vertex, 10, layer->v[0]);
        PutVector(vertex, 11, layer->v[1]);
    }
    // Repeats the eye position with the height of the cloud layer in w, so the shader gets both in
    // one vector.
    PutVector(vertex, 12, EyePosition.x, EyePosition.y, EyePosition.z, set ? set->LayerCloudHeight : 0.0f);
    PutVector(vertex, 13, m);
    for (uint32_t i = 0; i < 4; ++i)
        PutVector(vertex, 14 + i, values.Custom[i]);

    float v1 = 0.0f, v2 = 1.0f;
    ComputeVignette(values.VignetteStart, values.VignetteEnd, v1, v2);
    float* pixel = LastStandardPixelBlock;
    std::memset(pixel, 0, sizeof(LastStandardPixelBlock));
    PutVector(pixel, 0, values.GlowColor);
    PutVector(pixel, 1, v1, v2, saturation, contrast);
    if (set)
    {
        const ScenePostprocessParams& p = set->Postprocess;
        // Writes vector 2 of the block, floats 8 to 11; the falloffs below go to vector 5, floats
        // 20 to 23.
        ComputeLocalContrastParams(p.ContrastValues[0], p.ContrastValues[1], pixel + 8);
        PutVector(pixel, 3, p.ExcludeColor[0]);
        PutVector(pixel, 4, p.ExcludeColor[1]);
        ComputeExcludeFalloff(p.ExcludeFalloffs, pixel + 20);
        PutVector(pixel, 6, -h / vw, -h / vh, -p.SharpenStrength, values.Exposition);
        PutVector(pixel, 7, set->LayerCloudColor);
        PutVector(pixel, 8, p.ColorMultipliers[2]);
    }
    else
    {
        // Neutral values for a frame without scene parameters: local contrast 1, exclusion
        // falloffs that are constantly one, no sharpening and a multiplier of one.
        ComputeLocalContrastParams(1.0f, 0.0f, pixel + 8);
        PutVector(pixel, 5, 0.0f, 0.0f, 1.0f, 1.0f);
        PutVector(pixel, 6, -h / vw, -h / vh, 0.0f, values.Exposition);
        PutVector(pixel, 8, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    PutVector(pixel, 9, values.NonGlowColor);
    for (uint32_t i = 0; i < 4; ++i)
        PutVector(pixel, 10 + i, values.Custom[i]);

    // The pointers lead to the four custom vectors of each block: float 56 is vector 14 and float
    // 40 is vector 10. The delegate can change them here because the blocks have not been uploaded
    // yet.
    if (GameDelegate* gameDelegate = RenderDelegate())
        gameDelegate->AdjustPostprocessParams(reinterpret_cast<Vector*>(vertex + 56), reinterpret_cast<Vector*>(pixel + 40));
    // Tested only after the blocks are filled, so they hold the frame's values even when the
    // shader is missing and nothing is drawn.
    if (!IsSlotUsable(slot))
        return;
    device->SetPipelineState(Shaders[slot].PipelineState);
    if (full)
    {
        const uint32_t lookupFlags = SAMPLER_CLAMP_U | SAMPLER_CLAMP_V | SAMPLER_FILTER_LINEAR;
        // Lookups are clamped, because wrapping would blend the brightest entry with the darkest
        // at the ends of the row. The cloud texture has no clamp flags and is free to repeat.
        device->SetTexture(3, ColorLookup.Textures[ColorLookup.Current], lookupFlags);
        device->SetTexture(4, ToneLookup.Textures[ToneLookup.Current], lookupFlags);
        device->SetTexture(5, values.CloudTexture, SAMPLER_FILTER_LINEAR);
    }
    SetBlocks(vertex, sizeof(LastStandardVertexBlock), pixel, sizeof(LastStandardPixelBlock));
    DrawQuad();
}

void PostprocessManager::RenderFXAA()
{
    RenderingDeviceBase* device = Device();
    uint32_t w0 = 0, h0 = 0;
    device->GetRenderTargetSize(RENDERTARGET_SCENE, w0, h0);
    const SceneParametersWrapper* set = gSceneParameters.GetActiveParams();
    // The six tuning values used when no scene parameters are active.
    static const float kDefaults[6] = {0.75f, 0.166f, 0.0833f, 0.5f, 0.125f, 0.05f};
    ComputeFXAAUniforms(w0, h0, set ? set->Postprocess.FXAAValues : kDefaults, LastFXAABlock);
    if (!IsSlotUsable(POSTPROCESSSLOT_FXAA))
        return;
    device->SetPipelineState(Shaders[POSTPROCESSSLOT_FXAA].PipelineState);
    const float h = device->GetHalfTexelOffset();
    float vw = 1.0f, vh = 1.0f;
    GetViewportSize(device, vw, vh);
    alignas(16) float vertex[4] = {1.0f, 1.0f, h / vw, h / vh};
    SetBlocks(vertex, sizeof(vertex), LastFXAABlock, sizeof(LastFXAABlock));
    DrawQuad();
}

void PostprocessManager::RenderRGBShift(float amount)
{
    RenderingDeviceBase* device = Device();
    uint32_t w1 = 0, h1 = 0;
    device->GetRenderTargetSize(RENDERTARGET_SCREEN, w1, h1);
    const float h = device->GetHalfTexelOffset();
    float vw = 1.0f, vh = 1.0f;
    GetViewportSize(device, vw, vh);
    const float fw = static_cast<float>(w1 ? w1 : 1), fh = static_cast<float>(h1 ? h1 : 1);
    // The amount is meant for a height of 1080 and is doubled: 3 at a height of 720 gives a shift
    // of 4 pixels. Dividing by the target's width and height turns that into texture coordinates.
    const float s = 2.0f * fh / 1080.0f * amount;
    float* blocks = LastRGBShiftBlocks;
    PutVector(blocks, 0, vw / fw, vh / fh, h / vw, h / vh);
    PutVector(blocks, 1, s / fw, s / fh, 0.0f, 0.0f);
    if (!IsSlotUsable(POSTPROCESSSLOT_RGB_SHIFT))
        return;
    device->SetPipelineState(Shaders[POSTPROCESSSLOT_RGB_SHIFT].PipelineState);
    // One array serves both stages: vector 0 goes to the vertex shader and vector 1 to the pixel
    // shader.
    SetBlocks(blocks, 16, blocks + 4, 16);
    DrawQuad();
}

void PostprocessManager::RenderZoomBlur(float factor)
{
    RenderingDeviceBase* device = Device();
    const TonemapValues values = GetTonemapValues();
    const float z = values.ZoomBlurStrength * factor;
    uint32_t w0 = 0, h0 = 0;
    device->GetRenderTargetSize(RENDERTARGET_SCENE, w0, h0);
    const float h = device->GetHalfTexelOffset();
    float vw = 1.0f, vh = 1.0f;
    GetViewportSize(device, vw, vh);
    float* blocks = LastZoomBlurBlocks;
    // The second term divides the viewport width, as the zoom shader expects.
    PutVector(blocks, 0, vw / static_cast<float>(w0 ? w0 : 1), vw / static_cast<float>(h0 ? h0 : 1), h / vw, h / vh);
    // The strength is scaled down and negated into a small step along the zoom direction.
    PutVector(blocks, 1, z * -0.005f, 0.0f, 0.0f, 0.0f);
    PutVector(blocks, 2, values.ZoomBlurBlurredRatio, values.ZoomBlurSourceRatio, 0.0f, 0.0f);
    if (!IsSlotUsable(POSTPROCESSSLOT_ZOOM_BLUR))
        return;
    device->SetPipelineState(Shaders[POSTPROCESSSLOT_ZOOM_BLUR].PipelineState);
    // The first two vectors, 32 bytes, belong to the vertex shader; the blend ratios in vector 2
    // go to the pixel shader.
    SetBlocks(blocks, 32, blocks + 8, 16);
    DrawQuad();
}

void PostprocessManager::RenderGlowSource()
{
    // Checked before the pass begins, so a missing shader does not leave an open pass behind.
    if (!IsSlotUsable(POSTPROCESSSLOT_GLOW_SOURCE))
        return;
    RenderingDeviceBase* device = Device();
    device->BeginPass(8, kClearZero, 0);
    device->SetPipelineState(Shaders[POSTPROCESSSLOT_GLOW_SOURCE].PipelineState);
    uint32_t w0 = 0, h0 = 0;
    device->GetRenderTargetSize(RENDERTARGET_SCENE, w0, h0);
    const float h = device->GetHalfTexelOffset();
    const float iw = w0 ? 1.0f / static_cast<float>(w0) : 0.0f;
    const float ih = h0 ? 1.0f / static_cast<float>(h0) : 0.0f;
    alignas(16) float vertex[8];
    PutVector(vertex, 0, 1.0f, 1.0f, h * iw, h * ih);
    // One texel of the scene in each direction, with signs that let the vertex shader place
    // samples around the pixel.
    PutVector(vertex, 1, iw, ih, -iw, ih);
    const TonemapValues values = GetTonemapValues();
    alignas(16) float pixel[4] = {values.GlowThreshold, values.Exposition, values.GlowThresholdAuxiliary,
                                  values.GlowAuxiliaryMultiplier};
    const Matrix identity = Matrix::ONE;
    device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, vertex, sizeof(vertex), kNoAutos, &identity);
    device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, pixel, sizeof(pixel), kNoAutos, &identity);
    DrawQuad();
    device->EndPass(8);
}

void PostprocessManager::GaussBlur(bool glow, float scaleX, float scaleY, float offsetX, float offsetY, float sigma,
                                   float kernelScale)
{
    if (!IsSlotUsable(POSTPROCESSSLOT_GAUSS_BLUR))
        return;
    RenderingDeviceBase* device = Device();
    gBrenilRenderer.SetDepthBias(0.0f);
    const GaussKernel kernel = ComputeGaussKernel(sigma);
    // Glow uses passes 9 and 10. The blurred screen image uses 11 and 12 and also records which
    // part of the screen it covers.
    uint32_t passes[2] = {9, 10};
    if (!glow)
    {
        // The area grows by 0.01 on each side, so that the blur has real pixels to read at its
        // edges: scale 1 and offset 0 become 1.02 and -0.01.
        device->BlurImageTransform[0] = scaleX + 0.02f;
        device->BlurImageTransform[1] = scaleY + 0.02f;
        device->BlurImageTransform[2] = offsetX - 0.01f;
        device->BlurImageTransform[3] = offsetY - 0.01f;
        passes[0] = 11;
        passes[1] = 12;
    }
    const Matrix identity = Matrix::ONE;
    for (int i = 0; i < 2; ++i)
    {
        device->BeginPass(passes[i], kClearZero, 0);
        device->SetPipelineState(Shaders[POSTPROCESSSLOT_GAUSS_BLUR].PipelineState);
        gBrenilRenderer.SetCullMode(0);
        gBrenilRenderer.SetNoStencilDepthStencilState(0, 0);
        const float h = device->GetHalfTexelOffset();
        float vw = 1.0f, vh = 1.0f;
        // Read after BeginPass, because the viewport has to be that of the pass being drawn.
        GetViewportSize(device, vw, vh);
        alignas(16) float vertex[16];
        // Maps the quad's corners from -1..1 to texture coordinates 0..1, with y flipped, and adds
        // the half texel of the device.
        PutVector(vertex, 0, 0.5f, -0.5f, 0.5f + h / vw, 0.5f + h / vh);
        // The kernel is separable, so the first pass steps vertically and the second horizontally.
        // Two passes of seven fetches replace a full square of taps. The offsets count texels, and
        // this vector turns them into texture coordinates.
        if (i == 0)
            PutVector(vertex, 1, 0.0f, kernelScale / vh, 0.0f, 0.0f);
        else
            PutVector(vertex, 1, kernelScale / vw, 0.0f, 0.0f, 0.0f);
        std::memcpy(vertex + 8, kernel.NegativeOffsets, 16);
        std::memcpy(vertex + 12, kernel.PositiveOffsets, 16);
        alignas(16) float pixel[4];
        std::memcpy(pixel, kernel.Weights, 16);
        device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, vertex, sizeof(vertex), kNoAutos, &identity);
        device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, pixel, sizeof(pixel), kNoAutos, &identity);
        DrawQuad();
        device->EndPass(passes[i]);
    }
}

void PostprocessManager::BlurScreenQuad(uint32_t iterations, float offsetX, float offsetY, float scaleX, float scaleY,
                                        float sigma)
{
    RenderingDeviceBase* device = Device();
    if (!device)
        return;
    // The first round uses the passes of the screen image and sets its transform; later rounds run
    // the glow passes, which leave that transform alone. With zero iterations nothing is drawn.
    for (uint32_t i = 0; i < iterations; ++i)
        GaussBlur(i != 0, scaleX, scaleY, offsetX, offsetY, sigma, 1.0f);
    device->ResetVertexStreams();
}

DeviceTexture* PostprocessManager::GetBlurTexture()
{
    RenderingDeviceBase* device = Device();
    return device ? device->GetBlurTexture() : nullptr;
}

void PostprocessManager::TonemapMobile(bool glow)
{
    RenderingDeviceBase* device = Device();
    const TonemapValues values = GetTonemapValues();
    float r = 0.0f;
    const uint32_t variant =
        ChooseMobileVariant(glow, values.ZoomBlurStrength, gBrenilRenderer.GetFrameState().CameraScale, r);
    // The slots of the mobile variants lie in the order of their option bits, so the variant
    // number can be added directly.
    const uint32_t slot = POSTPROCESSSLOT_MOBILE_FIRST + variant;
    LastTonemapSlot = slot;
    if (!IsSlotUsable(slot))
        return;
    device->SetPipelineState(Shaders[slot].PipelineState);
    device->SetTexture(5, values.CloudTexture, SAMPLER_FILTER_LINEAR);

    const float h = device->GetHalfTexelOffset();
    float vw = 1.0f, vh = 1.0f;
    GetViewportSize(device, vw, vh);
    uint32_t ew = 0, eh = 0;
    device->GetRenderTargetSize(RENDERTARGET_EFFECT, ew, eh);
    uint32_t sw = 0, sh = 0;
    device->GetRenderTargetSize(RENDERTARGET_SCENE, sw, sh);
    // Without zoom blur or RGB shift the scene is read once per pixel at the
    // pixel's own centre; when the scene target has the view's size that is
    // a texel centre, where a linear fetch returns the texel unmixed. A
    // point fetch returns the same texel, and Mesa's software rasteriser
    // does it at a fraction of the cost (the played chain's processor time
    // per frame about a tenth less).
    uint32_t sceneFlags = 0;
    DeviceTexture* scene = device->GetStageTexture(0, &sceneFlags);
    // The half-texel offset must be zero too, as it would move the fetch off the texel centre.
    // Only the filter bits are replaced; the other sampler flags of the scene texture are kept.
    if (scene && !(variant & (MOBILEVARIANT_ZOOM_BLUR | MOBILEVARIANT_RGB_SHIFT)) && h == 0.0f && sw != 0 &&
        static_cast<float>(sw) == vw && static_cast<float>(sh) == vh)
        device->SetTexture(0, scene, (sceneFlags & ~SAMPLER_FILTER_MASK) | SAMPLER_FILTER_POINT);
    const float a = values.VignetteAspect;

    float* vertex = LastTonemapVertexBlock;
    std::memset(vertex, 0, sizeof(LastTonemapVertexBlock));
    PutVector(vertex, 0, values.TopColor);
    PutVector(vertex, 1, values.BottomColor);
    PutVector(vertex, 2, values.ZoomBlurStrength * -0.005f, 0.0f, 0.0f, 0.0f);
    PutVector(vertex, 3, 1.0f, 1.0f, h / vw, h / vh);
    PutVector(vertex, 4, 1.0f, 1.0f, h / vw * static_cast<float>(ew) / vw, h / vh * static_cast<float>(ew) / vw);
    // The horizontal shift is multiplied by height over width, so that the colours move by the
    // same number of pixels on both axes. For r = 0.01 at 1280x720 it is 0.005625 across and 0.01
    // down.
    PutVector(vertex, 5, r * vh / vw, r, 0.0f, 0.0f);
    PutVignetteUVOffset(vertex, 6, a);
    for (uint32_t i = 0; i < 4; ++i)
        PutVector(vertex, 7 + i, values.Custom[i]);

    const ScreenLayout& layout = gBrenilRenderer.GetCurrentScreenLayout();
    // A negative brightness counts as zero, since the square root would otherwise give a NaN that
    // spreads over the whole picture. The root then scales both colours.
    const float b = std::sqrt(values.Brightness > 0.0f ? values.Brightness : 0.0f);
    const float q = values.SquareContrast;
    float v1 = 0.0f, v2 = 1.0f;
    ComputeVignette(values.VignetteStart, values.VignetteEnd, v1, v2);
    float* pixel = LastTonemapPixelBlock;
    std::memset(pixel, 0, sizeof(LastTonemapPixelBlock));
    PutVector(pixel, 0, values.NonGlowColor * b);
    PutVector(pixel, 1, values.GlowColor * b);
    PutVector(pixel, 2, values.Saturation, 0.0f, 0.0f, 0.0f);
    PutVector(pixel, 3, q, q, q, values.Contrast);
    PutVector(pixel, 4, values.ZoomBlurBlurredRatio, values.ZoomBlurSourceRatio, 0.0f,
              layout.QualityLevel > 1 ? 1.0f : 1.2f);
    PutVector(pixel, 5, v1, v2, values.Saturation, values.Contrast);
    for (uint32_t i = 0; i < 4; ++i)
        PutVector(pixel, 6 + i, values.Custom[i]);
    PutVector(pixel, 10, values.GlowThreshold, values.Exposition, values.GlowThresholdAuxiliary,
              values.GlowAuxiliaryMultiplier);

    // Floats 28 and 24 are the first custom vectors, index 7 of the vertex block and index 6 of
    // the pixel block. The call has to stay ahead of the upload to have an effect.
    if (GameDelegate* gameDelegate = RenderDelegate())
        gameDelegate->AdjustPostprocessParams(reinterpret_cast<Vector*>(vertex + 28), reinterpret_cast<Vector*>(pixel + 24));

    const Matrix identity = Matrix::ONE;
    device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, vertex, sizeof(LastTonemapVertexBlock), kNoAutos,
                                    &identity);
    device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, pixel, sizeof(LastTonemapPixelBlock), kNoAutos,
                                   &identity);
    DrawQuad();
}

void PostprocessManager::CopyImageToScreen()
{
    RenderingDeviceBase* device = Device();
    gBrenilRenderer.SetDepthBias(0.0f);
    if (!FullscreenCopyState)
        return;
    device->SetPipelineState(FullscreenCopyState);
    gBrenilRenderer.SetCullMode(0);
    gBrenilRenderer.SetNoStencilDepthStencilState(0, 0);
    // The standard copy shader takes six vectors: four rows of an identity matrix, the texture
    // scale with its offset, and a colour of white that leaves the image unchanged.
    alignas(16) float block[24] = {};
    block[0] = block[5] = block[10] = block[15] = 1.0f;
    // Where the device stores targets upside down, v is negated and moved up by one, so 0.25 reads
    // 0.75.
    if (device->FlipsTextureY())
        PutVector(block, 4, 1.0f, -1.0f, 0.0f, 1.0f);
    else
        PutVector(block, 4, 1.0f, 1.0f, 0.0f, 0.0f);
    PutVector(block, 5, 1.0f, 1.0f, 1.0f, 1.0f);
    const Matrix identity = Matrix::ONE;
    device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, block, sizeof(block), kNoAutos, &identity);
    DrawQuad();
}

void PostprocessManager::RenderFullscreenPass()
{
    RenderingDeviceBase* device = Device();
    gBrenilRenderer.SetDepthBias(0.0f);
    // The caller has already begun the pass and bound the source texture; here only the state, the
    // uniforms and the quad are set.
    if (!device || !FullscreenCopyState)
        return;
    device->SetPipelineState(FullscreenCopyState);
    gBrenilRenderer.SetCullMode(0);
    gBrenilRenderer.SetNoStencilDepthStencilState(0, 0);
    const float h = device->GetHalfTexelOffset();
    float vw = 1.0f, vh = 1.0f;
    GetViewportSize(device, vw, vh);
    alignas(16) float block[24] = {};
    block[0] = block[5] = block[10] = block[15] = 1.0f;
    PutVector(block, 4, 1.0f, 1.0f, h / vw, h / vh);
    PutVector(block, 5, 1.0f, 1.0f, 1.0f, 1.0f);
    const Matrix identity = Matrix::ONE;
    device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, block, sizeof(block), kNoAutos, &identity);
    DrawQuad();
}

void PostprocessManager::RenderSSAO()
{
    // Ambient occlusion belongs to the standard chain, which this platform's
    // mobile devices never run.
    RenderingDeviceBase* device = Device();
    if (!device || device->IsMobileDevice() || !FullscreenQuadDeclaration)
        return;
    const SceneParametersWrapper* set = gSceneParameters.GetActiveParams();
    if (!set)
        return;
    const ScenePostprocessParams& p = set->Postprocess;
    gBrenilRenderer.SetNoStencilDepthStencilState(0, 0);

    // Slot 6 holds the shader that uses normal maps, slot 5 the one that does without.
    const uint32_t prepare = p.SSAOUseNormalMaps ? 6u : 5u;
    device->BeginPass(21, kClearZero, 0);
    gBrenilRenderer.SetCullMode(0);
    const float h = device->GetHalfTexelOffset();
    float vw = 1.0f, vh = 1.0f;
    GetViewportSize(device, vw, vh);
    const Matrix& projection = gBrenilRenderer.GetCameraState().Projection;
    ComputeSSAOPrepareUniforms(static_cast<float>(gBrenilRenderer.GetCurrentScreenLayout().RenderHeight),
                               p.SSAORadius, p.SSAOIntensity, vw, vh, projection.v[0].x, projection.v[1].y,
                               LastSSAOPrepareBlock);
    // The pass is begun and ended even when the shader is missing, so its target is handled the
    // same way in both cases.
    if (IsSlotUsable(prepare))
    {
        device->SetPipelineState(Shaders[prepare].PipelineState);
        SetBlocks(nullptr, 0, LastSSAOPrepareBlock, sizeof(LastSSAOPrepareBlock));
        DrawQuad();
    }
    device->EndPass(21);

    gBrenilRenderer.SetDepthBias(0.0f);
    float* blur = LastSSAOBlurBlock;
    const float decrease = p.SSAODecreaseWithLighting;
    // The first blur steps one pixel horizontally. Vector 0 is rewritten before pass 23 to step
    // vertically, while the colour vectors stay the same for both.
    PutVector(blur, 0, 1.0f / vw, 0.0f, decrease, 0.0f);
    PutVector(blur, 1, 1.0f - p.SSAOColor.x, 1.0f - p.SSAOColor.y, 1.0f - p.SSAOColor.z, 0.0f);
    PutVector(blur, 2, p.SSAOColor.x, p.SSAOColor.y, p.SSAOColor.z, 1.0f);
    // Both blurs are needed: the first alone would leave a half-finished result, and the second
    // would read a target that was not drawn.
    if (!IsSlotUsable(7) || !IsSlotUsable(8))
        return;
    alignas(16) float vertex[4] = {1.0f, 1.0f, h / vw, h / vh};
    for (uint32_t pass = 22; pass <= 23; ++pass)
    {
        if (pass == 23)
            PutVector(blur, 0, 0.0f, 1.0f / vh, decrease, 0.0f);
        device->BeginPass(pass, kClearZero, 0);
        // Slot 8 is the final pass, whose state multiplies the occlusion into the picture.
        device->SetPipelineState(Shaders[pass == 22 ? 7 : 8].PipelineState);
        SetBlocks(vertex, sizeof(vertex), blur, sizeof(LastSSAOBlurBlock));
        DrawQuad();
        device->EndPass(pass);
    }
}
