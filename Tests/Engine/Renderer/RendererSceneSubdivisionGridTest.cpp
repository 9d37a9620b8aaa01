// The render-side grid of shadow casters and the shadow-volume arithmetic,
// against fixed figures and the numpy reference; the shadow tasks on a mobile
// device begin no pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/RendererSceneSubdivisionGrid.h"
#include "Engine/Renderer/ScreenLayout.h"
#include "Engine/Scene/EntityRenderingContext.h"
#include "Tests/Engine/Graphics/PostprocessReference.h"
#include "Tests/Engine/Renderer/RendererTestSupport.h"
#include "Tests/Support/RecordingRenderingDevice.h"
#include "Tests/Support/TestFiles.h"

namespace
{
// Hands one command line to the reference and returns the numbers it prints, in order. Callers
// assert the size before indexing, so a run that yields too few ends the test instead of reading
// past the vector.
std::vector<double> Reference(const std::string& arguments)
{
    return PostprocessReference::Numbers(PostprocessReference::Run(arguments));
}

// `user` must point to an int that outlives the visit. The entry is ignored, so this counts calls,
// and a context reported twice shows up as a count that is too high.
void CountVisit(const RendererGridEntry& entry, void* user)
{
    (void)entry;
    ++*static_cast<int*>(user);
}
}  // namespace

void CountTick(void* user) { ++*static_cast<int*>(user); }

// Rebuilding a grid frees the old cells with a tick after every 8th, which
// keeps a loading screen moving over a large grid.
TEST(RendererSceneSubdivisionGridTest, RebuildTicksAfterEveryEighthOldCell)
{
    struct Case
    {
        // Side of the old square grid. 9 cells pass the 8th once, 16 tick after the 8th and the
        // 16th, and 100 tick 12 times with four cells left over. A side of 10 rounds to no cells,
        // so nothing is freed.
        float Width;
        int Ticks;
    };
    // 3 x 3 = 9 cells, 4 x 4 = 16, 10 x 10 = 100, no cells.
    for (const Case& c : {Case{90, 1}, Case{120, 2}, Case{300, 12}, Case{10, 0}})
    {
        RendererSceneSubdivisionGrid grid;
        grid.Create(BoundingBox4(Vector(0, 0, 0, 1), Vector(c.Width, 10, c.Width, 1)), 30.0f);
        int ticks = 0;
        // The call under test: it drops the old cells and lays out 60 / 30 = 2 by 2 new ones. Four
        // new cells cannot reach an 8th, so the ticks come from the old layout.
        grid.Create(BoundingBox4(Vector(0, 0, 0, 1), Vector(60, 10, 60, 1)), 30.0f, CountTick, &ticks);
        EXPECT_EQ(ticks, c.Ticks) << c.Width;
        EXPECT_EQ(grid.GetCellXCount(), 2u) << "the new layout stands";
    }
}

TEST(RendererSceneSubdivisionGridTest, CellsHeightsAndVisitingOnce)
{
    RendererSceneSubdivisionGrid grid;
    struct Case
    {
        float Width, Cell;
        uint32_t Count;
    };
    // The count is the side divided by the cell size, rounded to the nearest whole number: 100 /
    // 30 = 3.33 gives 3, 105 / 30 = 3.5 gives 4, 10 / 30 = 0.33 gives 0. A cell size of 0 has to
    // give an empty grid, not a division by zero.
    for (const Case& c : {Case{100, 30, 3}, Case{105, 30, 4}, Case{10, 30, 0}, Case{100, 0, 0}})
    {
        grid.Create(BoundingBox4(Vector(-c.Width / 2, 0, 0, 1), Vector(c.Width / 2, 10, c.Width, 1)), c.Cell);
        EXPECT_EQ(grid.GetCellXCount(), c.Count) << c.Width << "/" << c.Cell;
        EXPECT_EQ(grid.GetCellZCount(), c.Count) << c.Width << "/" << c.Cell;
    }

    grid.Create(BoundingBox4(Vector(0, 0, 0, 1), Vector(100, 10, 100, 1)), 30.0f);
    grid.SetHeightRange(-5.0f, 50.0f);
    RendererGridCell* cell = grid.GetCell(2, 1);
    ASSERT_NE(cell, nullptr);
    // Cells keep the size asked for: three of 30 reach 90 and are not stretched over the 100 of
    // the box. Cell (2, 1) starts at x = 2 * 30 = 60 and ends at z = (1 + 1) * 30 = 60.
    EXPECT_FLOAT_EQ(cell->Box.Min.x, 60.0f);
    EXPECT_FLOAT_EQ(cell->Box.Max.z, 60.0f);
    EXPECT_FLOAT_EQ(cell->Box.Min.y, -5.0f);
    EXPECT_FLOAT_EQ(cell->Box.Max.y, 50.0f);
    EXPECT_FLOAT_EQ(grid.GetBox().Max.y, 50.0f);

    // A context in two cells is visited once; another context once more.
    EntityRenderingContext* a = reinterpret_cast<EntityRenderingContext*>(0x1000);
    // Both addresses are made up and have no object behind them, so this test may only use grid
    // calls that treat a context as a pointer to compare and do not look inside it.
    EntityRenderingContext* b = reinterpret_cast<EntityRenderingContext*>(0x2000);
    grid.AddEntry(0, 0, 7, a);
    grid.AddEntry(1, 0, 7, a);
    grid.AddEntry(1, 1, 9, b);
    int visits = 0;
    EXPECT_EQ(grid.VisitOnce(BoundingBox4(Vector(0, 0, 0, 1), Vector(100, 10, 100, 1)), CountVisit, &visits), 2u);
    EXPECT_EQ(visits, 2);
    // The light box over the first cell only.
    EXPECT_EQ(grid.VisitOnce(BoundingBox4(Vector(1, 0, 1, 1), Vector(20, 10, 20, 1)), nullptr, nullptr), 1u);
    // Outside the grid: nothing.
    EXPECT_EQ(grid.VisitOnce(BoundingBox4(Vector(-90, 0, -90, 1), Vector(-80, 10, -80, 1)), nullptr, nullptr), 0u);
    // A box gone NaN covers no cell (an entity moved to a NaN position).
    const float nan = std::nanf("");
    // Here x is NaN, below it z: one bad axis is enough to empty the range. Converting NaN to an
    // integer is undefined, so the range has to be rejected before cell indices are made from it.
    EXPECT_EQ(grid.VisitOnce(BoundingBox4(Vector(nan, 0, 1, 1), Vector(nan, 10, 20, 1)), nullptr, nullptr), 0u);
    const GridCellRange none = grid.ComputeRange(BoundingBox4(Vector(1, 0, nan, 1), Vector(20, 10, nan, 1)));
    EXPECT_TRUE(none.IsEmpty());
    grid.RemoveEntry(0, 0, a);
    grid.RemoveEntry(1, 0, a);
    grid.RemoveEntry(1, 1, b);
    grid.Reset();
}

TEST(RendererSceneSubdivisionGridTest, CascadeSplitsAndTheCutViewVolume)
{
    float splits[4];
    ShadowMath::ComputeCascadeSplits(1.0f, 1000.0f, 0.5f, 4, splits);
    // Each split is the mean of a logarithmic and an even division, weighted by the 0.5. For the
    // first, 1000^(1/4) = 5.6234 and 1 + 999 / 4 = 250.75 average to 128.1867. The last split is
    // the far distance itself.
    const float expected[4] = {128.1867f, 266.0614f, 464.0390f, 1000.0f};
    const std::vector<double> reference = Reference("splits 1 1000 0.5 4");
    ASSERT_EQ(reference.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(splits[i], expected[i], 2e-3) << i;
        EXPECT_NEAR(splits[i], reference[size_t(i)], 2e-3) << i;
    }

    // A camera above the ground looking down at 30 degrees.
    Matrix view, projection, viewProjection, inverse;
    view.LoadLookAtLH(Vector(0, 10, 0, 1), Vector(0, 4, 10, 1), Vector(0, 1, 0, 0));
    projection.LoadPerspectiveFovLH(60.0f, 16.0f / 9.0f, 1.0f, 100.0f);
    viewProjection.Mul(projection, view);
    inverse.InverseFrom(viewProjection);
    Vector corners[8];
    ShadowMath::CutViewVolume(inverse, 0.0f, 0.0f, corners);
    std::string arguments = "cut 0 0";
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            char number[32];
            // Nine significant digits carry a float through text unchanged, so the reference works
            // on the same matrix.
            std::snprintf(number, sizeof(number), " %.9g", inverse.v[r][c]);
            arguments += number;
        }
    const std::vector<double> cut = Reference(arguments);
    ASSERT_EQ(cut.size(), 24u);
    int cutCorners = 0;
    for (int i = 0; i < 8; ++i)
    {
        // The reference gives x, y and z for each corner in turn. On x and z the tolerance grows
        // with the value, as float error does with distance: at 100 it is 0.02.
        EXPECT_NEAR(corners[i].x, cut[size_t(i * 3)], 1e-2 + std::fabs(cut[size_t(i * 3)]) * 1e-4) << i;
        EXPECT_NEAR(corners[i].y, cut[size_t(i * 3 + 1)], 1e-2) << i;
        EXPECT_NEAR(corners[i].z, cut[size_t(i * 3 + 2)], 1e-2 + std::fabs(cut[size_t(i * 3 + 2)]) * 1e-4) << i;
        // Indices 4 to 7 are the far corners. At depth 100 the upper ones sit at a height of about
        // 8, the lower ones near -91 before the cut. The near corners, at depth 1 from a camera 10
        // up, cannot reach the ground.
        if (i >= 4 && std::fabs(corners[i].y) < 1e-3)
            ++cutCorners;
    }
    // Looking 31 degrees down with a 60-degree view: the two lower far
    // corners lie below the ground and end on it; the upper two stay above.
    EXPECT_EQ(cutCorners, 2);

    // The light view is orthonormal and looks along the light.
    Matrix light;
    ShadowMath::BuildLightView(Vector(0.3f, -0.8f, 0.5f, 0), light);
    // The direction is not normalised, and w = 0 keeps any translation out. A rotation preserves
    // length, so all of sqrt(0.98) = 0.98995 has to arrive on z.
    const Vector along = light.RowTimes(Vector(0.3f, -0.8f, 0.5f, 0));
    EXPECT_NEAR(along.x, 0.0f, 1e-5);
    EXPECT_NEAR(along.y, 0.0f, 1e-5);
    EXPECT_NEAR(along.z, std::sqrt(0.09f + 0.64f + 0.25f), 1e-5);
}

TEST(RendererSceneSubdivisionGridTest, ShadowPassesNeedADeviceThatIsNotMobile)
{
    RecordingLog log;
    RecordingRenderingDevice device(&log);
    DeviceSettings settings;
    settings.ShadowMapSize = 1024;
    device.SetDeviceSettings(settings);
    ScreenLayout layout;
    layout.ShadowMapsEnabled = 1;
    // The allowed case. The refusals below take away the strength, the layout switch and the
    // device in turn; ShadowMapsEnabled goes back to 1 before the mobile check so that this
    // refusal has a single cause.
    EXPECT_TRUE(ShadowMath::ShadowPassAllowed(&device, layout, 0.5f));
    EXPECT_FALSE(ShadowMath::ShadowPassAllowed(&device, layout, 0.0f));
    layout.ShadowMapsEnabled = 0;
    EXPECT_FALSE(ShadowMath::ShadowPassAllowed(&device, layout, 0.5f));
    layout.ShadowMapsEnabled = 1;
    device.Mobile = true;
    EXPECT_FALSE(ShadowMath::ShadowPassAllowed(&device, layout, 0.5f));
    EXPECT_FALSE(ShadowMath::ShadowPassAllowed(nullptr, layout, 0.5f));
}

namespace
{
// Adds nothing but a suite name of its own: googletest does not let TEST and TEST_F cases share a
// suite, and the grid tests above use TEST.
class RendererShadowTaskTest : public RendererTestSupport::RendererFixture
{
};
}  // namespace

TEST_F(RendererShadowTaskTest, GridTasksBuildTheGridAndShadowTasksBeginNoPass)
{
    // Has to be set between SetUp, which resets the answers, and Start, where the device factory
    // copies them into the new device.
    RendererTestSupport::gAnswers.Mobile = true;
    Start(640, 360);
    gBrenilRenderer.CreateSceneSubdivisionGrid(BoundingBox4(Vector(0, 0, 0, 1), Vector(105, 10, 100, 1)), 30.0f);
    gBrenilRenderer.SetSceneSubdivisionGridParameters(-2.0f, 40.0f);
    RendererTestSupport::gLog.Clear();
    gBrenilRenderer.RenderShadowMap(0, true);
    gBrenilRenderer.RenderCascadedShadowMaps(0, 4, 0.5f, true);
    // Waits until the render thread has worked through the tasks queued above; before that the log
    // and the grid are not ready to be read here.
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(RendererTestSupport::gLog.Count("BeginPass"), 0);
    EXPECT_EQ(_RendererSceneSubdivisionGrid.GetCellXCount(), 4u);
    EXPECT_EQ(_RendererSceneSubdivisionGrid.GetCellZCount(), 3u);
    EXPECT_FLOAT_EQ(_RendererSceneSubdivisionGrid.GetBox().Min.y, -2.0f);
    EXPECT_FLOAT_EQ(_RendererSceneSubdivisionGrid.GetBox().Max.y, 40.0f);
    // The grid is a global that outlives the test. Closing the renderer first makes sure that no
    // task still uses it when this thread empties it.
    gBrenilRenderer.Close();
    _RendererSceneSubdivisionGrid.Reset();
}

TEST(RendererSceneSubdivisionGridTest, CascadesAndTheSingleMapFitTheirVolumes)
{
    // A camera 20 up, looking down the z axis and 30 degrees towards the
    // ground; the sun from above and the side.
    Matrix view, cameraToWorld, projection, viewProjection, inverse;
    view.LoadLookAtLH(Vector(0, 20, 0, 1), Vector(0, 20 - 11.547f, 20, 1), Vector(0, 1, 0, 0));
    cameraToWorld.InverseFrom(view);
    projection.LoadPerspectiveFovLH(60.0f, 16.0f / 9.0f, 1.0f, 300.0f);
    viewProjection.Mul(projection, view);
    inverse.InverseFrom(viewProjection);
    const Vector sun(0.4f, -0.8f, 0.3f, 0.0f);
    const BoundingBox4 grid(Vector(-200, 0, -50, 1), Vector(200, 30, 400, 1));

    // The slice corners against the reference.
    Vector corners[8];
    ShadowMath::ComputeSliceCorners(cameraToWorld, 5.0f, 40.0f, 60.0f, 16.0f / 9.0f, corners);
    // to_string keeps six decimals, so the reference gets 1.777778 for 16 / 9. At depth 40 that
    // moves a corner by about 0.000005, far below the tolerance of 0.001.
    std::string arguments = "slice 5 40 60 " + std::to_string(16.0 / 9.0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            char number[32];
            std::snprintf(number, sizeof(number), " %.9g", cameraToWorld.v[r][c]);
            arguments += number;
        }
    const std::vector<double> slice = Reference(arguments);
    ASSERT_EQ(slice.size(), 24u);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_NEAR(corners[i].x, slice[size_t(i * 3)], 1e-3) << i;
        EXPECT_NEAR(corners[i].y, slice[size_t(i * 3 + 1)], 1e-3) << i;
        EXPECT_NEAR(corners[i].z, slice[size_t(i * 3 + 2)], 1e-3) << i;
    }

    // Each cascade's clamped slice lands inside its own quadrant of the
    // atlas, cascade 0 top left, with depths in [0, 1].
    CascadeSetUp cascades;
    ShadowMath::SetUpCascades(sun, cameraToWorld, projection, grid, 1.0f, 300.0f, 60.0f, 16.0f / 9.0f, 4, 0.5f,
                              cascades);
    ASSERT_EQ(cascades.Count, 4u);
    float splits[4];
    ShadowMath::ComputeCascadeSplits(1.0f, 300.0f, 0.5f, 4, splits);
    // Centres of the quadrants. Half a quadrant is 0.25, so cascade 0 may use 0 to 0.5 on both
    // axes.
    const float quadrants[4][2] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(cascades.Splits[i], splits[i]);
        const Vector clip = projection.RowTimes(Vector(0, 0, splits[i], 1));
        EXPECT_NEAR(cascades.SplitDepths[i], clip.z / clip.w, 1e-6);
        Vector slab[8];
        // A slice starts where the one before it ended. The first starts at the camera, at 0 and
        // not at the near distance of 1, and ends at (4.162 + 75.75) / 2 = 39.96.
        ShadowMath::ComputeSliceCorners(cameraToWorld, i ? splits[i - 1] : 0.0f, splits[i], 60.0f, 16.0f / 9.0f, slab);
        for (Vector& p : slab)
        {
            // Without the clamp the test would demand cover for space outside the grid: at depth
            // 300 the view reaches x = 308 to each side, while the grid ends at 200.
            p.x = std::min(std::max(p.x, grid.Min.x), grid.Max.x);
            p.y = std::min(std::max(p.y, grid.Min.y), grid.Max.y);
            p.z = std::min(std::max(p.z, grid.Min.z), grid.Max.z);
            const Vector t = cascades.WorldToCascade[i].RowTimes(p);
            EXPECT_GE(t.x, quadrants[i][0] - 0.25f - 1e-4f) << i;
            EXPECT_LE(t.x, quadrants[i][0] + 0.25f + 1e-4f) << i;
            EXPECT_GE(t.y, quadrants[i][1] - 0.25f - 1e-4f) << i;
            EXPECT_LE(t.y, quadrants[i][1] + 0.25f + 1e-4f) << i;
            EXPECT_GE(t.z, -1e-4f) << i;
            EXPECT_LE(t.z, 1.0f + 1e-4f) << i;
        }
        // The view-to-cascade matrix takes camera space first.
        const Vector viewPoint(1.0f, -2.0f, splits[i] * 0.5f + 1.0f, 1.0f);
        const Vector a = cascades.ViewToCascade[i].RowTimes(viewPoint);
        const Vector b = cascades.WorldToCascade[i].RowTimes(cameraToWorld.RowTimes(viewPoint));
        EXPECT_NEAR(a.x, b.x, 1e-4);
        EXPECT_NEAR(a.y, b.y, 1e-4);
    }

    // The single map: the box snapped to whole sizes and texel steps; the
    // cut view volume inside the map within a texel, depths pulled towards
    // the light by the offset.
    ShadowMapSetUp map;
    ShadowMath::SetUpShadowMap(sun, inverse, cameraToWorld, grid.Min.y, grid.Max.y, 1024, map);
    const float sizeX = map.Box.Max.x - map.Box.Min.x, sizeY = map.Box.Max.y - map.Box.Min.y;
    EXPECT_FLOAT_EQ(sizeX, std::round(sizeX));
    EXPECT_FLOAT_EQ(sizeY, std::round(sizeY));
    const float centreX = (map.Box.Min.x + map.Box.Max.x) * 0.5f;
    // remainder gives the signed distance to the nearest multiple of a texel, so a centre just
    // below a multiple counts as close, where fmod would return almost a whole texel. A box that
    // moves in whole texels keeps shadow edges from crawling as the camera moves.
    EXPECT_NEAR(std::remainder(centreX, sizeX / 1024.0f), 0.0f, 1e-3);
    Vector cut[8];
    ShadowMath::CutViewVolume(inverse, 0.0f, grid.Min.y, cut);
    for (const Vector& p : cut)
    {
        const Vector t = map.ShadowTexture.RowTimes(p);
        // Snapping can shift the box against the volume it encloses, so each edge gets one texel
        // of slack.
        EXPECT_GE(t.x, -1.0f / 1024.0f - 1e-4f);
        EXPECT_LE(t.x, 1.0f + 1.0f / 1024.0f + 1e-4f);
        EXPECT_GE(t.y, -1.0f / 1024.0f - 1e-4f);
        EXPECT_LE(t.y, 1.0f + 1.0f / 1024.0f + 1e-4f);
        EXPECT_GE(t.z, -ShadowMath::DEPTH_OFFSET - 1e-4f);
        EXPECT_LE(t.z, 1.0f + 1e-4f);
    }
    // A point high in the light's view (the top of the sun side) is up in
    // the texture: y grows downwards.
    const Vector upper = map.ShadowTexture.RowTimes(map.InverseLightView.RowTimes(Vector(0, map.Box.Max.y, map.Box.Min.z, 1)));
    EXPECT_NEAR(upper.y, 0.0f, 1e-4);
}

TEST_F(RendererShadowTaskTest, AFullDeviceDrawsEachCasterOncePerPass)
{
    RendererTestSupport::gAnswers.Mobile = false;
    // SetUp has put back the default hooks, so the pair is installed here; without it the wire
    // boxes counted below would not be drawn.
    RendererTestSupport::UseFakeSimpleShaders();  // the debug boxes
    Start(640, 360);
    gBrenilRenderer.CreateSceneSubdivisionGrid(BoundingBox4(Vector(-60, 0, -60, 1), Vector(60, 10, 60, 1)), 30.0f);
    gBrenilRenderer.SetSceneSubdivisionGridParameters(0.0f, 20.0f);
    gBrenilRenderer.SetViewportParameters(1.0f, 200.0f, 60.0f, 16.0f / 9.0f);
    Matrix view, projection;
    view.LoadLookAtLH(Vector(0, 15, -30, 1), Vector(0, 0, 0, 1), Vector(0, 1, 0, 0));
    projection.LoadPerspectiveFovLH(60.0f, 16.0f / 9.0f, 1.0f, 200.0f);
    gBrenilRenderer.SetCamera(view, projection, Matrix::ONE);
    // Three casters in the middle, filed in every cell they touch; one of
    // them hidden.
    EntityRenderingContext casters[3];
    casters[2].Hidden = true;
    // Scene values and grid cells are in use on the render thread, so they are written there.
    // Cells 1 and 2 on each axis surround the origin of the 4 x 4 grid; three casters in four
    // cells make 12 entries.
    OnRenderThread([&](BrenilRenderer& renderer) {
        renderer.GetSceneValues().ShadowStrength = 0.6f;
        renderer.GetSceneValues().SunDirection = Vector(0.3f, -0.9f, 0.2f, 0.0f);
        for (uint32_t i = 0; i < 3; ++i)
            for (uint32_t cx = 1; cx <= 2; ++cx)
                for (uint32_t cz = 1; cz <= 2; ++cz)
                    _RendererSceneSubdivisionGrid.AddEntry(cx, cz, 100 + i, &casters[i]);
    });
    RendererTestSupport::gLog.Clear();
    gBrenilRenderer.RenderShadowMap(0, false);
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(RendererTestSupport::gLog.Count("BeginPass 19 "), 1);
    EXPECT_EQ(RendererTestSupport::gLog.Count("EndPass 19"), 1);
    EXPECT_EQ(RendererTestSupport::gLog.Count("DrawIndexedPrimitive"), 0);
    // Visiting once brings the 12 entries down to three contexts, and the hidden one drops out.
    EXPECT_EQ(gRendererShadowMaps.LastCasterCount, 2u);

    RendererTestSupport::gLog.Clear();
    gBrenilRenderer.RenderCascadedShadowMaps(0, 3, 0.5f, true);
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(RendererTestSupport::gLog.Count("BeginPass 20 "), 3);
    EXPECT_EQ(RendererTestSupport::gLog.Count("EndPass 20"), 1);
    // The debug display: one wire box per cascade.
    EXPECT_EQ(RendererTestSupport::gLog.Count("DrawIndexedPrimitive"), 3);
    EXPECT_EQ(gRendererShadowMaps.CascadeCount, 3u);
    Matrix first;
    OnRenderThread([&](BrenilRenderer& renderer) { first = renderer.GetSceneValues().ShadowCascadeMatrices[0]; });
    EXPECT_FLOAT_EQ(first.v[3].w, gRendererShadowMaps.Cascades.WorldToCascade[0].v[3].w);
    EXPECT_FLOAT_EQ(first.v[0].x, gRendererShadowMaps.Cascades.WorldToCascade[0].v[0].x);

    // A shadow strength of 0 draws nothing.
    OnRenderThread([&](BrenilRenderer& renderer) { renderer.GetSceneValues().ShadowStrength = 0.0f; });
    RendererTestSupport::gLog.Clear();
    gBrenilRenderer.RenderShadowMap(0, false);
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(RendererTestSupport::gLog.Count("BeginPass"), 0);

    // The grid holds pointers to casters on this stack frame, so their entries have to go before
    // the array does.
    OnRenderThread([&](BrenilRenderer&) {
        for (uint32_t i = 0; i < 3; ++i)
            for (uint32_t cx = 1; cx <= 2; ++cx)
                for (uint32_t cz = 1; cz <= 2; ++cz)
                    _RendererSceneSubdivisionGrid.RemoveEntry(cx, cz, &casters[i]);
    });
    gBrenilRenderer.Close();
    _RendererSceneSubdivisionGrid.Reset();
}
