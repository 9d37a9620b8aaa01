/*
 * Turns a screen size and the renderer settings into a ScreenLayout, and builds and searches the
 * list of display modes. ComputeScreenLayout works in a fixed order, since each step reads the one
 * before: back buffer, scaled render size, letterbox, then the options that depend on the clamped
 * quality level. BuildDisplayModes fills the kind of list that FindDisplayMode picks from. Nothing
 * is kept between calls except what the caller's layout holds.
 */
#include "Engine/Renderer/ScreenLayout.h"

#include <cmath>

namespace
{
// Widths offered as display modes, ascending.
const uint32_t kDisplayModeWidths[] = {800, 848, 960, 1024, 1280, 1376, 1440, 1680, 1800, 1920};

// Zero, negative and NaN inputs all fail the comparison and give 0, because converting a negative
// float to an unsigned integer is undefined.
uint32_t Truncate(float value) { return value > 0.0f ? static_cast<uint32_t>(value) : 0u; }

float Fraction(uint32_t part, uint32_t whole)
{
    return whole ? static_cast<float>(part) / static_cast<float>(whole) : 0.0f;
}
}  // namespace

uint32_t GetLayoutShadowMapSize(uint32_t settingSize, uint32_t qualityLevel)
{
    if (qualityLevel == 0)
        return 0;
    // The limit comes before the halving, so a setting of 5000 gives 2048 at quality 1, and a
    // setting of 8 is raised to 16 and then halved to 8.
    uint32_t size = settingSize < 16 ? 16 : (settingSize > 4096 ? 4096 : settingSize);
    if (qualityLevel == 1)
        size /= 2;
    return size;
}

void ComputeScreenLayout(const ScreenLayoutSettings& settings, uint32_t width, uint32_t height, bool allowScaling,
                         bool scaledResolution, ScreenLayout& layout)
{
    const float scale = allowScaling && scaledResolution ? settings.SemiResolutionScreenScale : 1.0f;
    layout.ScaledResolution = scaledResolution;

    // One zero dimension is enough to keep both old values, so the caller must pass a layout that
    // already holds a back buffer in that case.
    if (width && height)
    {
        layout.BackBufferWidth = width;
        layout.BackBufferHeight = height;
    }

    layout.ViewportWidth = layout.RenderWidth = layout.BackBufferWidth;
    layout.ViewportHeight = layout.RenderHeight = layout.BackBufferHeight;
    if (scale < 1.0f)
    {
        layout.RenderWidth = Truncate(scale * static_cast<float>(layout.BackBufferWidth));
        layout.RenderHeight = Truncate(scale * static_cast<float>(layout.BackBufferHeight));
    }
    // Saved here because the letterbox step below may still shrink RenderWidth or RenderHeight.
    layout.FullRenderWidth = layout.RenderWidth;
    layout.FullRenderHeight = layout.RenderHeight;
    layout.ViewportX = layout.ViewportY = 0;
    layout.ViewportLeft = layout.ViewportTop = 0.0f;
    layout.ViewportWidthFraction = layout.ViewportHeightFraction = 1.0f;

    // Packaged data letterboxes the output to the device's aspect ratio; the
    // arithmetic is single precision, like the ratio itself.
    const float target = settings.StandaloneBuild ? settings.DeviceAspectRatio : 0.0f;
    layout.TargetAspectRatio = target;
    if (target > 0.0f && layout.BackBufferHeight)
    {
        const float ratio = static_cast<float>(layout.BackBufferWidth) / static_cast<float>(layout.BackBufferHeight);
        // Small differences in aspect are left unletterboxed: 1366 x 768 is about 1.779 against a
        // target of 1.778, while 16:10 (1.6) gets bars.
        if (std::fabs(ratio - target) > 0.05f)
        {
            if (ratio > target)
            {
                // The render width follows from the already scaled render height, so the scale
                // survives. For 2560 x 1080 at 16:9 and scale 0.5, the render size is 960 x 540
                // and the viewport is 1920 x 1080 at X 320.
                layout.RenderWidth = Truncate(target * static_cast<float>(layout.RenderHeight));
                layout.ViewportWidth = Truncate(target * static_cast<float>(layout.BackBufferHeight));
                layout.ViewportX = (layout.BackBufferWidth - layout.ViewportWidth) / 2;
            }
            else
            {
                // Too narrow a screen keeps its width and gets bars above and below: 2048 x 1536
                // at 16:9 has a viewport height of 1152 and starts at Y 192.
                layout.RenderHeight = Truncate(static_cast<float>(layout.RenderWidth) / target);
                layout.ViewportHeight = Truncate(static_cast<float>(layout.BackBufferWidth) / target);
                layout.ViewportY = (layout.BackBufferHeight - layout.ViewportHeight) / 2;
            }
            layout.ViewportLeft = Fraction(layout.ViewportX, layout.BackBufferWidth);
            layout.ViewportTop = Fraction(layout.ViewportY, layout.BackBufferHeight);
            layout.ViewportWidthFraction = Fraction(layout.ViewportWidth, layout.BackBufferWidth);
            layout.ViewportHeightFraction = Fraction(layout.ViewportHeight, layout.BackBufferHeight);
        }
    }

    const uint32_t quality = settings.QualityLevel > 4 ? 4 : settings.QualityLevel;
    layout.QualityLevel = quality;
    layout.ShadowMapSize = GetLayoutShadowMapSize(settings.ShadowMapSize, quality);
    layout.ShadowMapsEnabled = settings.EnableShadowMap && quality > 0;
    layout.GPUSync = settings.GPUSync;
    layout.FilterKernelSize = Truncate(settings.FilterKernelSize);
    layout.DepthBias = settings.DepthBias;
    layout.SlopeDepthBias = settings.SlopeDepthBias;
    layout.ShadowFiltering = quality > 2 && settings.EnableShadowMap && settings.EnableShadowMapFiltering;
    layout.CascadedShadowMaps = settings.UseCascadedShadowMaps;
    layout.OutlinesEnabled = settings.EnableOutlines || settings.Outlines;
    layout.VSync = settings.VSync && allowScaling;
    layout.StandaloneBuild = settings.StandaloneBuild;
    layout.ResolutionScale = scale;
    layout.FakeShadows = settings.FakeShadows;
    layout.Reserved = 0;
    layout.PostUpscaleDepthStencil = settings.PostUpscaleDepthStencil;
    layout.EffectSoftnessDistance = settings.EffectSoftnessDistance;
}

void BuildDisplayModes(uint32_t drawableWidth, uint32_t drawableHeight, DynArray<DisplayMode>& modes)
{
    modes.Clear();
    uint32_t lastWidth = 0;
    for (uint32_t width : kDisplayModeWidths)
    {
        if (width > drawableWidth)
            break;
        // The product is taken in 64 bits so it cannot overflow, and the division rounds down:
        // width 800 on a 1366 x 768 drawable gives 449.
        const uint64_t height = drawableWidth ? static_cast<uint64_t>(drawableHeight) * width / drawableWidth : 0;
        modes.Add(DisplayMode{width, static_cast<uint32_t>(height)});
        lastWidth = width;
    }
    // Also when no standard width fits: the list is never empty.
    if (lastWidth < drawableWidth || modes.Size() == 0)
        modes.Add(DisplayMode{drawableWidth, drawableHeight});
}

int FindDisplayMode(const DynArray<DisplayMode>& modes, uint32_t& width, uint32_t& height)
{
    if (modes.Size() == 0)
        return -1;
    int best = 0;
    uint64_t bestArea = 0;
    bool found = false;
    for (int i = 0; i < modes.Size(); ++i)
    {
        const DisplayMode& mode = modes[i];
        if (mode.Width > width || mode.Height > height)
            continue;
        const uint64_t area = static_cast<uint64_t>(mode.Width) * mode.Height;
        // On equal areas the later mode wins.
        if (!found || area >= bestArea)
        {
            best = i;
            bestArea = area;
            found = true;
        }
    }
    // When nothing fitted, best is still 0, so this can raise the request above what was asked
    // for.
    width = modes[best].Width;
    height = modes[best].Height;
    return best;
}
