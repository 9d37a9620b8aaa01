// Screen layouts for drawable sizes of real devices, worked out by hand from
// the letterbox rule; shadow-map sizes; display modes.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "Engine/Renderer/ScreenLayout.h"

namespace
{
// Checks how a drawable size and a group of settings become a screen layout, a shadow-map size and
// a list of display modes. Tables of inputs and expected results drive most tests: each row is run
// through ComputeScreenLayout, GetLayoutShadowMapSize, BuildDisplayModes or FindDisplayMode and
// compared field by field. The layout is passed in by the caller and carries state, since a zero
// size keeps what an earlier call stored. Mode lookup works on the list that BuildDisplayModes
// fills.
struct LayoutCase
{
    const char* Name;
    uint32_t Width, Height;
    // AllowScaling is what the caller permits and Scaled is what it requests; Scale takes effect
    // only when both are true.
    bool Standalone, AllowScaling, Scaled;
    float Scale;
    // Expected.
    uint32_t ViewportX, ViewportY, ViewportWidth, ViewportHeight;
    // The render size covers the letterboxed area and the full render size the whole drawable,
    // both after scaling. In the half-resolution case they are 999 x 562 and 1218 x 562, while the
    // viewport stays at 2000 x 1125 back-buffer pixels.
    uint32_t RenderWidth, RenderHeight, FullRenderWidth, FullRenderHeight;
    // The viewport's offset and size as fractions of the back buffer, always taken from the
    // unscaled size: an offset of 192 in a height of 1536 gives 0.125.
    float Left, Top, WidthFraction, HeightFraction;
    // The aspect ratio aimed at, or 0 when the layout is not for a standalone build and no
    // letterboxing applies.
    float Target;
};

const float A = 16.0f / 9.0f;

// Hand-computed in single precision: a = 1.7777778.
const LayoutCase kCases[] = {
    // Wider than 16:9 (r = 2.1653): pillarbox. 1125 a = 2000; (2436 - 2000) / 2 = 218.
    {"iPhoneX", 2436, 1125, true, false, false, 1.0f, 218, 0, 2000, 1125, 2000, 1125, 2436, 1125, 218.0f / 2436,
     0.0f, 2000.0f / 2436, 1.0f, A},
    // Narrower (r = 1.3333): letterbox. 2048 / a = 1152; (1536 - 1152) / 2 = 192.
    {"iPadRetina", 2048, 1536, true, false, false, 1.0f, 0, 192, 2048, 1152, 2048, 1152, 2048, 1536, 0.0f, 0.125f,
     1.0f, 0.75f, A},
    // 2732 / a = 1536.75, truncated; (2048 - 1536) / 2 = 256.
    {"iPadPro", 2732, 2048, true, false, false, 1.0f, 0, 256, 2732, 1536, 2732, 1536, 2732, 2048, 0.0f, 0.125f, 1.0f,
     0.75f, A},
    // Portrait: 1125 / a = 632.8125 -> 632; (2436 - 632) / 2 = 902.
    {"Portrait", 1125, 2436, true, false, false, 1.0f, 0, 902, 1125, 632, 1125, 632, 1125, 2436, 0.0f,
     902.0f / 2436, 1.0f, 632.0f / 2436, A},
    // Within 0.05 of the target (r = 1.7787): left alone.
    {"iPhone8", 1334, 750, true, false, false, 1.0f, 0, 0, 1334, 750, 1334, 750, 1334, 750, 0.0f, 0.0f, 1.0f, 1.0f, A},
    {"Exact16by9", 1920, 1080, true, false, false, 1.0f, 0, 0, 1920, 1080, 1920, 1080, 1920, 1080, 0.0f, 0.0f, 1.0f,
     1.0f, A},
    // Source data is never letterboxed.
    {"NotStandalone", 2436, 1125, false, false, false, 1.0f, 0, 0, 2436, 1125, 2436, 1125, 2436, 1125, 0.0f, 0.0f,
     1.0f, 1.0f, 0.0f},
    // Half resolution: 1218 x 562 (562.5 truncated); letterboxed render width a 562 = 999.11 -> 999.
    {"HalfResolution", 2436, 1125, true, true, true, 0.5f, 218, 0, 2000, 1125, 999, 562, 1218, 562, 218.0f / 2436,
     0.0f, 2000.0f / 2436, 1.0f, A},
    // Scaling needs both flags.
    {"ScaleNotAllowed", 1334, 750, false, false, true, 0.5f, 0, 0, 1334, 750, 1334, 750, 1334, 750, 0.0f, 0.0f, 1.0f,
     1.0f, 0.0f},
    {"ScaleNotAsked", 1334, 750, false, true, false, 0.5f, 0, 0, 1334, 750, 1334, 750, 1334, 750, 0.0f, 0.0f, 1.0f,
     1.0f, 0.0f},
};

TEST(ScreenLayoutTest, LayoutsOfDeviceSizesMatchTheLetterboxRule)
{
    for (const LayoutCase& c : kCases)
    {
        // Names the row in each failure message, since all cases share the same assertions.
        SCOPED_TRACE(c.Name);
        ScreenLayoutSettings settings;
        settings.StandaloneBuild = c.Standalone;
        settings.SemiResolutionScreenScale = c.Scale;
        ScreenLayout layout;
        ComputeScreenLayout(settings, c.Width, c.Height, c.AllowScaling, c.Scaled, layout);
        EXPECT_EQ(layout.BackBufferWidth, c.Width);
        EXPECT_EQ(layout.BackBufferHeight, c.Height);
        EXPECT_EQ(layout.ViewportX, c.ViewportX);
        EXPECT_EQ(layout.ViewportY, c.ViewportY);
        EXPECT_EQ(layout.ViewportWidth, c.ViewportWidth);
        EXPECT_EQ(layout.ViewportHeight, c.ViewportHeight);
        EXPECT_EQ(layout.RenderWidth, c.RenderWidth);
        EXPECT_EQ(layout.RenderHeight, c.RenderHeight);
        EXPECT_EQ(layout.FullRenderWidth, c.FullRenderWidth);
        EXPECT_EQ(layout.FullRenderHeight, c.FullRenderHeight);
        EXPECT_FLOAT_EQ(layout.ViewportLeft, c.Left);
        EXPECT_FLOAT_EQ(layout.ViewportTop, c.Top);
        EXPECT_FLOAT_EQ(layout.ViewportWidthFraction, c.WidthFraction);
        EXPECT_FLOAT_EQ(layout.ViewportHeightFraction, c.HeightFraction);
        EXPECT_FLOAT_EQ(layout.TargetAspectRatio, c.Target);
        // The layout reports a scale of 1 unless scaling is both allowed and requested, whatever
        // the setting says.
        EXPECT_FLOAT_EQ(layout.ResolutionScale, c.AllowScaling && c.Scaled ? c.Scale : 1.0f);
        // This flag mirrors the request alone. In the ScaleNotAllowed row it is 1 although the
        // resolution scale stays 1, so it does not tell whether the render size was reduced.
        EXPECT_EQ(layout.ScaledResolution, c.Scaled ? 1 : 0);
        EXPECT_EQ(layout.StandaloneBuild, c.Standalone ? 1 : 0);
    }
}

TEST(ScreenLayoutTest, ZeroSizeKeepsTheBackBufferAndLetterboxingIsRecomputed)
{
    ScreenLayoutSettings settings;
    settings.StandaloneBuild = true;
    ScreenLayout layout;
    ComputeScreenLayout(settings, 2436, 1125, false, false, layout);
    // A size of 0 x 0 means no new size: the back buffer and the 218-pixel pillarbox from the
    // first call must survive. This works only because the same layout object is passed again.
    ComputeScreenLayout(settings, 0, 0, false, false, layout);
    EXPECT_EQ(layout.BackBufferWidth, 2436u);
    EXPECT_EQ(layout.ViewportX, 218u);
    // A new size clears the old letterbox.
    ComputeScreenLayout(settings, 1920, 1080, false, false, layout);
    EXPECT_EQ(layout.ViewportX, 0u);
    EXPECT_EQ(layout.ViewportWidth, 1920u);
    EXPECT_FLOAT_EQ(layout.ViewportLeft, 0.0f);
    EXPECT_FLOAT_EQ(layout.ViewportWidthFraction, 1.0f);
}

TEST(ScreenLayoutTest, ShadowMapSizeRules)
{
    struct
    {
        // The setting is first limited to 16..4096 and then halved at quality 1; quality 0 gives
        // 0. The order shows in the small row: 8 is raised to 16 and halved to 8. At the other end
        // 8192 becomes 4096, then 2048. A value such as 1000 is not rounded to a power of two.
        uint32_t Setting, Quality, Expected;
    } rows[] = {
        {8, 2, 16}, {8192, 2, 4096}, {2048, 1, 1024}, {2048, 0, 0}, {8, 1, 8}, {8192, 1, 2048}, {1000, 4, 1000},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.Setting << " at quality " << row.Quality);
        EXPECT_EQ(GetLayoutShadowMapSize(row.Setting, row.Quality), row.Expected);
        ScreenLayoutSettings settings;
        settings.ShadowMapSize = row.Setting;
        settings.QualityLevel = row.Quality;
        ScreenLayout layout;
        // The layout must apply the same rule as the direct call above, so the two cannot drift
        // apart.
        ComputeScreenLayout(settings, 640, 480, false, false, layout);
        EXPECT_EQ(layout.ShadowMapSize, row.Expected);
        // Only quality 0 turns shadow maps off here.
        EXPECT_EQ(layout.ShadowMapsEnabled, row.Quality > 0 ? 1 : 0);
    }
}

TEST(ScreenLayoutTest, SettingsBecomeDisplayOptions)
{
    struct
    {
        uint32_t Quality;
        // Filtering comes out as 1 only with quality 3 or more, the shadow map enabled and
        // filtering enabled; rows two to four each miss one of these. VSync follows the
        // AllowScaling argument in every row.
        bool ShadowMap, Filtering, AllowScaling;
        uint8_t ShadowFiltering, VSync;
    } rows[] = {
        {3, true, true, true, 1, 1}, {2, true, true, true, 0, 1}, {3, false, true, false, 0, 0},
        {4, true, false, true, 0, 1}, {9, true, true, true, 1, 1},
    };
    for (const auto& row : rows)
    {
        ScreenLayoutSettings settings;
        settings.QualityLevel = row.Quality;
        settings.EnableShadowMap = row.ShadowMap;
        settings.EnableShadowMapFiltering = row.Filtering;
        // The fraction is dropped, not rounded: 5.75 becomes 5 where rounding would give 6.
        settings.FilterKernelSize = 5.75f;
        settings.DepthBias = 0.25f;
        settings.SlopeDepthBias = 0.5f;
        settings.UseCascadedShadowMaps = true;
        // OutlinesEnabled is expected to be 1 with this flag false, so Outlines being true is
        // enough.
        settings.EnableOutlines = false;
        settings.Outlines = true;
        settings.FakeShadows = true;
        settings.PostUpscaleDepthStencil = true;
        settings.EffectSoftnessDistance = 7.0f;
        settings.GPUSync = false;
        ScreenLayout layout;
        // Filling the layout with 0xAB makes any field that the call fails to write stand out,
        // because the pattern is neither 0 nor 1. The check that Reserved is 0 depends on this.
        std::memset(static_cast<void*>(&layout), 0xAB, sizeof(layout));
        ComputeScreenLayout(settings, 800, 600, row.AllowScaling, false, layout);
        // Quality levels above 4 are limited to 4, so the row with 9 behaves like the highest
        // level.
        EXPECT_EQ(layout.QualityLevel, row.Quality > 4 ? 4u : row.Quality);
        EXPECT_EQ(layout.ShadowFiltering, row.ShadowFiltering);
        EXPECT_EQ(layout.VSync, row.VSync);
        EXPECT_EQ(layout.FilterKernelSize, 5u);
        EXPECT_FLOAT_EQ(layout.DepthBias, 0.25f);
        EXPECT_FLOAT_EQ(layout.SlopeDepthBias, 0.5f);
        // Expected in every row, including the one with EnableShadowMap false: the cascade option
        // is passed on independently of it.
        EXPECT_EQ(layout.CascadedShadowMaps, 1);
        EXPECT_EQ(layout.OutlinesEnabled, 1);
        EXPECT_EQ(layout.FakeShadows, 1);
        EXPECT_EQ(layout.Reserved, 0);
        EXPECT_EQ(layout.PostUpscaleDepthStencil, 1);
        EXPECT_EQ(layout.GPUSync, 0);
        EXPECT_FLOAT_EQ(layout.EffectSoftnessDistance, 7.0f);
    }
}

TEST(ScreenLayoutTest, DisplayModesFollowTheDrawable)
{
    struct
    {
        uint32_t Width, Height;
        // Each height is the width times the drawable's ratio, truncated: 800 * 750 / 1334 =
        // 449.78 gives 449. Widths beyond the drawable are left out and the drawable itself comes
        // last. At 1024 x 768 the standard width equals the drawable's, and the mode is listed
        // once.
        std::vector<std::pair<uint32_t, uint32_t>> Modes;
    } rows[] = {
        {1334, 750, {{800, 449}, {848, 476}, {960, 539}, {1024, 575}, {1280, 719}, {1334, 750}}},
        {1920, 1080,
         {{800, 450}, {848, 477}, {960, 540}, {1024, 576}, {1280, 720}, {1376, 774}, {1440, 810}, {1680, 945},
          {1800, 1012}, {1920, 1080}}},
        {1024, 768, {{800, 600}, {848, 636}, {960, 720}, {1024, 768}}},
        // Narrower than every standard width: the drawable alone.
        {640, 480, {{640, 480}}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.Width << "x" << row.Height);
        DynArray<DisplayMode> modes;
        BuildDisplayModes(row.Width, row.Height, modes);
        // The sizes must agree before the loop, which indexes the expected list by the position in
        // the actual one.
        ASSERT_EQ(static_cast<size_t>(modes.Size()), row.Modes.size());
        for (int i = 0; i < modes.Size(); ++i)
        {
            EXPECT_EQ(modes[i].Width, row.Modes[i].first);
            EXPECT_EQ(modes[i].Height, row.Modes[i].second);
        }
    }
}

TEST(ScreenLayoutTest, DisplayModeLookup)
{
    DynArray<DisplayMode> modes;
    // Gives six modes, from 800 x 449 at index 0 to the drawable at index 5; the expected indices
    // below refer to this list.
    BuildDisplayModes(1334, 750, modes);
    struct
    {
        uint32_t Width, Height;
        int Index;
        uint32_t OutWidth, OutHeight;
    } rows[] = {
        {100, 100, 0, 800, 449},     // smaller than every mode: the first
        {1300, 740, 4, 1280, 719},   // the largest that fits
        {1334, 750, 5, 1334, 750},   // exactly the drawable
        {4000, 3000, 5, 1334, 750},  // larger than all
        {1280, 500, 1, 848, 476},    // the height decides
    };
    for (const auto& row : rows)
    {
        // FindDisplayMode overwrites the width and height it is given with those of the chosen
        // mode, so it gets copies and not the row's own values.
        uint32_t width = row.Width, height = row.Height;
        EXPECT_EQ(FindDisplayMode(modes, width, height), row.Index);
        EXPECT_EQ(width, row.OutWidth);
        EXPECT_EQ(height, row.OutHeight);
    }
    DynArray<DisplayMode> none;
    uint32_t width = 5, height = 5;
    // With no modes to choose from the result is -1 and the width passed in keeps its value, so
    // callers must check the index before using it.
    EXPECT_EQ(FindDisplayMode(none, width, height), -1);
    EXPECT_EQ(width, 5u);
}
}  // namespace
