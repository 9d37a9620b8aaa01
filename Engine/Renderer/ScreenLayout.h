// The screen layout: back-buffer, viewport and render sizes with the display
// options that go with them. The game thread computes one from the screen size
// and the settings; render task 6 carries it to the render thread as a 104-byte
// wire record, which is why the field order and widths are fixed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Core/DynArray.h"

struct ScreenLayout
{
    uint32_t BackBufferWidth = 0;
    uint32_t BackBufferHeight = 0;
    uint32_t ViewportX = 0;  // letterbox origin, 0 without letterboxing
    uint32_t ViewportY = 0;
    uint32_t ViewportWidth = 0;
    uint32_t ViewportHeight = 0;
    uint32_t RenderWidth = 0;  // scene render target: viewport size times the resolution scale
    uint32_t RenderHeight = 0;
    uint32_t FullRenderWidth = 0;  // render size before letterboxing
    uint32_t FullRenderHeight = 0;
    float ViewportLeft = 0.0f;  // the viewport as fractions of the back buffer
    float ViewportTop = 0.0f;
    float ViewportWidthFraction = 1.0f;
    float ViewportHeightFraction = 1.0f;
    uint32_t QualityLevel = 0;  // 0..4
    uint32_t ShadowMapSize = 0;  // 16..4096, halved at quality 1, 0 at quality 0
    uint8_t ShadowMapsEnabled = 0;
    uint8_t GPUSync = 0;
    uint8_t Unused66[2] = {};
    uint32_t FilterKernelSize = 0;
    float DepthBias = 0.0f;
    float SlopeDepthBias = 0.0f;
    uint8_t ShadowFiltering = 0;
    uint8_t CascadedShadowMaps = 0;
    uint8_t OutlinesEnabled = 0;
    uint8_t VSync = 0;
    uint8_t ScaledResolution = 0;
    uint8_t StandaloneBuild = 0;
    uint8_t Unused86[2] = {};
    float ResolutionScale = 1.0f;
    uint8_t FakeShadows = 0;
    uint8_t Reserved = 0;  // always 0; becomes the device's trilinear-filtering switch
    uint8_t PostUpscaleDepthStencil = 0;
    uint8_t Unused95 = 0;
    float TargetAspectRatio = 0.0f;  // 0 when the output is not letterboxed
    float EffectSoftnessDistance = 0.0f;
};

static_assert(sizeof(ScreenLayout) == 104, "the wire record of render task 6");
static_assert(offsetof(ScreenLayout, QualityLevel) == 56, "wire offset");
static_assert(offsetof(ScreenLayout, FilterKernelSize) == 68, "wire offset");
static_assert(offsetof(ScreenLayout, ShadowFiltering) == 80, "wire offset");
static_assert(offsetof(ScreenLayout, ResolutionScale) == 88, "wire offset");
static_assert(offsetof(ScreenLayout, FakeShadows) == 92, "wire offset");
static_assert(offsetof(ScreenLayout, TargetAspectRatio) == 96, "wire offset");
static_assert(offsetof(ScreenLayout, EffectSoftnessDistance) == 100, "wire offset");

// The settings a layout is computed from: the renderer group of the engine
// configuration, the project's rendering values and the packaged-data mode.
struct ScreenLayoutSettings
{
    uint32_t QualityLevel = 2;               // "GFX quality level"
    uint32_t ShadowMapSize = 2048;           // "Shadow map size"
    bool EnableShadowMap = true;             // "Enable shadow map"
    bool EnableShadowMapFiltering = true;    // "Enable shadow map filtering"
    bool GPUSync = true;                     // "GPU Sync"
    bool VSync = true;                       // "VSync"
    bool EnableOutlines = true;              // "Enable outlines"
    float SemiResolutionScreenScale = 1.0f;  // "Semi resolution screen scale"
    float FilterKernelSize = 3.0f;           // engine "Filter kernel size"
    float DepthBias = 0.01f;                 // engine "Depth bias"
    float SlopeDepthBias = 0.02f;            // engine "Slope depth bias"
    bool UseCascadedShadowMaps = false;      // engine "Use cascaded shadow maps"
    bool Outlines = false;                   // engine "Outlines"
    bool FakeShadows = false;                // engine "Fake shadows"
    bool PostUpscaleDepthStencil = false;    // engine "Post upscale depth/stencil"
    float EffectSoftnessDistance = 2.5f;     // engine "Effect softness distance"
    bool StandaloneBuild = false;            // packaged-data mode: letterbox to the device's aspect
    float DeviceAspectRatio = 16.0f / 9.0f;
};

// Sizes back buffer, viewport and render target for a screen of width x height
// (0 x 0 keeps the layout's back buffer) and copies the display options.
// Scaling applies only when both flags are set.
void ComputeScreenLayout(const ScreenLayoutSettings& settings, uint32_t width, uint32_t height, bool allowScaling,
                         bool scaledResolution, ScreenLayout& layout);

// "Shadow map size" limited to 16..4096, halved at quality 1; 0 at quality 0.
uint32_t GetLayoutShadowMapSize(uint32_t settingSize, uint32_t qualityLevel);

struct DisplayMode
{
    uint32_t Width;
    uint32_t Height;
};

// The standard widths up to the drawable's width, each with the drawable's
// proportions, then the drawable itself when the last width is below it. A
// drawable narrower than every standard width is the only mode.
void BuildDisplayModes(uint32_t drawableWidth, uint32_t drawableHeight, DynArray<DisplayMode>& modes);
// The index of the largest mode that fits the request (the first mode when
// none does); the request becomes that mode's size. -1 for an empty list.
int FindDisplayMode(const DynArray<DisplayMode>& modes, uint32_t& width, uint32_t& height);
