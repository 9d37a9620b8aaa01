// PostprocessManager (gPostprocessManager): turns the rendered scene into the
// final image on the render thread. The mobile chain detects and blurs glow,
// tone-maps with the scene parameter set in force (vignette, saturation,
// contrast, zoom blur and RGB shift as shader variants), draws the entity
// outlines and, on request, keeps a blurred copy of the final image for the
// UI's blur elements. Each pass is one full-screen quad into a numbered pass
// of the device, which binds the pass's target and textures.
//
// Init and Close (shaders) and the two blur requests run on the game thread;
// everything else on the render thread.
#pragma once

#include <cstdint>

#include "Core/Matrix.h"
#include "Core/NameString.h"
#include "Core/Vector.h"
#include "Engine/Graphics/PostprocessManagerOutlines.h"
#include "Engine/Graphics/ShaderManager.h"

class BrenilRenderer;
class DeviceTexture;
class RenderTaskStream;
class RenderingDeviceBase;

struct PostprocessShader
{
    DevicePipelineState* PipelineState = nullptr;
    ShaderWrapper Shader;
    NameString UniformStructureId;
};

struct LookupTexturePair
{
    DeviceTexture* Textures[2] = {nullptr, nullptr};
    uint32_t Current = 0;
    uint32_t Width = 0;
    bool Dirty = true;
};

// Shader slots.
enum : uint32_t
{
    POSTPROCESSSLOT_GAUSS_BLUR = 0,
    POSTPROCESSSLOT_GLOW_SOURCE = 1,
    POSTPROCESSSLOT_ZOOM_BLUR = 2,
    POSTPROCESSSLOT_FXAA = 3,
    POSTPROCESSSLOT_RGB_SHIFT = 4,
    POSTPROCESSSLOT_DILATE = 9,
    POSTPROCESSSLOT_DILATE_MOBILEVIS = 10,
    POSTPROCESSSLOT_OUTLINES = 11,
    POSTPROCESSSLOT_MOBILE_OUTLINES = 15,
    POSTPROCESSSLOT_STANDARD_FIRST = 16,
    POSTPROCESSSLOT_MOBILE_FIRST = 32,
    POSTPROCESSSLOT_COUNT = 40,
};

// Flags of Run.
enum : uint32_t
{
    POSTPROCESSFLAG_FULL_EFFECTS = 0x1,
    POSTPROCESSFLAG_FXAA_ALLOWED = 0x4,
    POSTPROCESSFLAG_MOBILE_OUTLINES = 0x10,
};

// The 13-tap Gauss kernel as three bilinear pairs around the centre.
struct GaussKernel
{
    float Weights[4];          // (W56, W34, W12, w0)
    float NegativeOffsets[4];  // (-(5 + f6), -(3 + f4), -(1 + f2), 0)
    float PositiveOffsets[4];  // (1 + f2, 3 + f4, 5 + f6, 0)
};

class PostprocessManager : public PostprocessManagerOutlines
{
public:
    PostprocessManager();
    // Reports what Close and ReleaseDeviceStates left behind.
    ~PostprocessManager();

    // ---- Game thread.
    // Loads the shaders of the chains the device supports and waits for them.
    void Init();
    // Releases the shaders.
    void Close();
    bool IsInitialized() const { return Initialized; }
    // Render task 40 calls: one refresh of the blurred image with that sigma
    // (two blur iterations), or a refresh every frame while on.
    void RequestBlurredImageRefresh(float sigma);
    void EnableBlurredImageRefreshing(bool on);

    // ---- Render thread.
    // Whether the next postprocess run refreshes the blurred image.
    bool IsBlurRefreshDue() const { return BlurRefreshRequested || BlurRefreshContinuous; }
    static void OnRenderCall(BrenilRenderer* renderer, uint32_t argument, RenderTaskStream& stream);
    // Render tasks 3 and 4; nothing happens while the chain is not loaded.
    void CreateDeviceStates();
    void ReleaseDeviceStates();
    // The lookup textures of the standard chain (none on a mobile device).
    void CreateRenderTargets();
    void ReleaseRenderTargets();
    // Render task 23.
    void Run(uint32_t flags);
    void RunMobile(uint32_t flags);
    // The standard chain: never reached on this platform's mobile devices.
    void RunStandard(uint32_t flags);
    void RenderGlowSource();
    void GaussBlur(bool glow, float scaleX, float scaleY, float offsetX, float offsetY, float sigma, float kernelScale);
    void BlurScreenQuad(uint32_t iterations, float offsetX, float offsetY, float scaleX, float scaleY, float sigma);
    DeviceTexture* GetBlurTexture();
    void TonemapMobile(bool glow);
    // The standard tonemap (full effects or a plain copy), with the colour
    // multiplier m and whether FXAA follows.
    void TonemapStandard(bool full, const Vector& m, bool fxaa);
    void RenderFXAA();
    void RenderRGBShift(float amount);
    void RenderZoomBlur(float factor);
    // Flips the pair and uploads the table into its new current texture.
    void UpdateLookupTexture(LookupTexturePair& pair, const Vector* table, uint32_t tableEntries);
    void CopyImageToScreen();
    void RenderFullscreenPass();
    // Ambient occlusion of the standard chain.
    void RenderSSAO();
    // Render task 22.
    void SetOutlineParameters(const OutlineParams& parameters) { OutlineParameters = parameters; }

    // ---- Arithmetic of the passes.
    static GaussKernel ComputeGaussKernel(float sigma);
    // The vignette terms V1 and V2 of the tonemap.
    static void ComputeVignette(float start, float end, float& v1, float& v2);
    // The mobile tonemap variant (0..7) and the RGB-shift amount r.
    static uint32_t ChooseMobileVariant(bool glow, float zoomBlurStrength, float cameraScale, float& rgbShift);
    // The option string of variant i of a variant family (names by bit).
    // One lookup texture row: texel i takes table entry
    // floor((i / (width / 4))^0.45454544 * width / 4), clamped to [0, 1] and
    // packed as one word with blue in the lowest byte. False above 1024.
    static bool BuildLookupRow(const Vector* table, uint32_t tableEntries, uint32_t width, uint32_t* out);
    // The RGB-shift amount of the standard chain at `seconds` on the frame
    // clock: the camera scale plus the colour-shift table (64 entries over
    // five seconds) interpolated.
    static float ComputeRGBShiftAmount(float seconds, float cameraScale, const float* table);
    // LocalContrastParams and LookupExcludeFalloff of the standard tonemap.
    static void ComputeLocalContrastParams(float localContrast, float variation, float out[4]);
    static void ComputeExcludeFalloff(const float falloffs[4], float out[4]);
    // The FXAA pixel block (seven vectors) for a scene target of w0 x h0 and
    // the six FXAA values of the scene look (subpix, edge, edge minimum; the
    // same three of the console path).
    static void ComputeFXAAUniforms(uint32_t w0, uint32_t h0, const float values[6], float out[28]);
    // The SSAO prepare pixel block (nine vectors): UserParams, then the eight
    // sample offsets for the viewport and the projection's scale terms.
    static void ComputeSSAOPrepareUniforms(float renderHeight, float radius, float intensity, float vw, float vh,
                                           float p0, float p1, float out[36]);
    static void BuildVariantOptions(uint32_t variant, const char* const* names, uint32_t nameCount, bool clamp,
                                    char* out, uint32_t outSize);

    bool IsSlotUsable(uint32_t slot) const
    {
        return slot < POSTPROCESSSLOT_COUNT && Shaders[slot].PipelineState && Shaders[slot].Shader.IsValid();
    }

    PostprocessShader Shaders[POSTPROCESSSLOT_COUNT];
    DevicePipelineState* FullscreenFillState = nullptr;
    DevicePipelineState* FullscreenCopyState = nullptr;
    DeviceVertexDeclaration* FullscreenQuadDeclaration = nullptr;
    DeviceVertexDeclaration* PositionOnlyDeclaration = nullptr;
    uint8_t BlurRefreshRequested = 0;
    uint8_t BlurRefreshContinuous = 0;
    float BlurRefreshSigma = 0.0f;
    OutlineParams OutlineParameters;
    LookupTexturePair ColorLookup;
    LookupTexturePair ToneLookup;
    Matrix InvViewProjection;  // identity at construction
    Vector EyePosition = Vector(1.0f, 1.0f, 1.0f, 1.0f);
    uint8_t EffectsSuppressed = 0;

    // What the last mobile tonemap used (tests): the slot and both blocks.
    uint32_t LastTonemapSlot = 0;
    alignas(16) float LastTonemapVertexBlock[44];
    alignas(16) float LastTonemapPixelBlock[44];
    // What the last standard passes used (tests): the tonemap slot and
    // blocks, the FXAA, RGB-shift, zoom-blur and SSAO pixel blocks.
    uint32_t LastStandardSlot = 0;
    alignas(16) float LastStandardVertexBlock[72];
    alignas(16) float LastStandardPixelBlock[56];
    alignas(16) float LastFXAABlock[28];
    alignas(16) float LastRGBShiftBlocks[8];    // vertex UVOffsets, pixel RGBOffset
    alignas(16) float LastZoomBlurBlocks[12];   // vertex UVOffsets and ZoomStrength, pixel ZoomBlurParams
    alignas(16) float LastSSAOPrepareBlock[36];
    alignas(16) float LastSSAOBlurBlock[12];

private:
    void LoadSlot(uint32_t slot, const char* family, const char* options, const char* uniformGroup);
    void CreateSlotState(uint32_t slot, uint32_t blendMode, bool depthStencil, DeviceVertexDeclaration* declaration);
    void UpdateCameraInverse();
    // The full-screen quad of the current pipeline state.
    void DrawQuad();
    void SetBlocks(float* vertex, uint32_t vertexBytes, float* pixel, uint32_t pixelBytes);
    RenderingDeviceBase* Device() const;

    uint32_t SupportedPaths = 0;
    bool Initialized = false;
    bool DeviceStatesCreated = false;
};

extern PostprocessManager gPostprocessManager;
