#include <gtest/gtest.h>

#include <cmath>

#include "Core/HDRColor.h"
#include "Engine/Renderer/RendererSceneSubdivisionGrid.h"
#include "Engine/Scene/EntityRenderingContext.h"
#include "Tests/Engine/Scene/EntityTestSupport.h"
#include "Support/ExpectedAssertions.h"

// Without a render thread taking tasks, commands apply at once on the
// calling thread, as the render thread would apply them in queue order.
namespace
{
class CountingContext : public EntityRenderingContext
{
public:
    using EntityRenderingContext::EntityRenderingContext;
    void OnGridCellsChanged() override { ++GridUpdates; }
    int GridUpdates = 0;
};

class PassEntity : public Entity
{
public:
    void SetPass(uint8_t pass) { RenderingPass = pass; }
};

class EntityRenderingContextTest : public testing::Test
{
protected:
    // 4 x 4 cells of 100 over -200..200.
    void SetUp() override { BuildRenderGrid(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f); }
    void TearDown() override
    {
        EXPECT_EQ(_RendererSceneSubdivisionGrid.CountAllEntries(), 0);
        _RendererSceneSubdivisionGrid.Reset();
    }

    static void Place(EntityRenderingContext* c, float x, float z)
    {
        c->SetTransform(TranslationMatrix(x, 0, z), TranslationMatrix(-x, 0, -z), false,
                        BoundingBox4(Vector(-1, -1, -1, 1), Vector(1, 1, 1, 1)));
    }
};
}  // namespace

TEST_F(EntityRenderingContextTest, AMoveWithinTheSameCellsChangesNoGridEntry)
{
    auto* c = new CountingContext(5, nullptr, nullptr, 0);
    EXPECT_TRUE(c->Cells.IsEmpty());  // unregistered until its first transform
    Place(c, 10, 10);
    EXPECT_EQ(_RendererSceneSubdivisionGrid.CountEntries(c), 1);
    RendererGridCell* gridCell = _RendererSceneSubdivisionGrid.GetCell(2, 2);
    ASSERT_NE(gridCell, nullptr);
    DynArray<RendererGridEntry>* cell = &gridCell->Entries;
    ASSERT_EQ(cell->Size(), 1);
    EXPECT_EQ((*cell)[0].Id, 5u);
    const RendererGridEntry* storage = cell->GetData();
    const GridCellRange before = c->Cells;
    Place(c, 50, 60);
    EXPECT_EQ(c->Cells, before);
    EXPECT_EQ(cell->GetData(), storage);
    EXPECT_EQ(cell->Size(), 1);
    EXPECT_EQ(c->GridUpdates, 2);
    // Across a border: the box covers two cells, then one elsewhere.
    Place(c, 100, 60);
    EXPECT_EQ(_RendererSceneSubdivisionGrid.CountEntries(c), 2);
    Place(c, -150, -150);
    EXPECT_EQ(_RendererSceneSubdivisionGrid.CountEntries(c), 1);
    EXPECT_EQ(_RendererSceneSubdivisionGrid.GetCell(0, 0)->Entries.Size(), 1);
    EXPECT_EQ(cell->Size(), 0);
    c->Release();
}

TEST_F(EntityRenderingContextTest, RenderFlag1NeverEntersTheGrid)
{
    auto* c = new EntityRenderingContext(1, nullptr, nullptr, CONTEXTRENDERFLAG_NOGRID);
    Place(c, 10, 10);
    c->Refresh();
    EXPECT_EQ(_RendererSceneSubdivisionGrid.CountEntries(c), 0);
    EXPECT_TRUE(c->Cells.IsEmpty());
    c->Release();
}

TEST_F(EntityRenderingContextTest, OwnerFieldsAndRenderingPass)
{
    EntityTemplate t;
    t.SortOffset = 2.5f;
    PassEntity owner;
    const struct
    {
        uint8_t Pass;
        uint32_t Expected;
    } cases[] = {{0, 1}, {3, 4}, {4, 1}, {7, 1}};
    for (const auto& c : cases)
    {
        owner.SetPass(c.Pass);
        EntityRenderingContext context(3, &owner, &t, 0x44);
        EXPECT_EQ(context.RenderingPass, c.Expected) << int(c.Pass);
        EXPECT_EQ(context.DerivedFlag, 2u);
        EXPECT_FLOAT_EQ(context.SortOffset, 2.5f);  // "Sort offset from Template" by default
    }
    EntityRenderingContext none;
    EXPECT_EQ(none.RenderingPass, 1u);
    EXPECT_EQ(none.Cells.X0, -1);
    // Copying the pass of another context, and of none.
    EntityRenderingContext copy;
    owner.SetPass(2);
    EntityRenderingContext source(1, &owner, nullptr, 0);
    copy.CopyRenderingPass(&source);
    EXPECT_EQ(copy.RenderingPass, 3u);
    copy.CopyRenderingPass(nullptr);
    EXPECT_EQ(copy.RenderingPass, 0u);

    // A fresh context already carries its owner's world matrix and its
    // inverse, before any transform command arrives.
    PassEntity placed;
    placed.SetLocalPosition(Vector(5, 2, -3, 1));
    EntityRenderingContext fresh(2, &placed, nullptr, 0);
    EXPECT_EQ(fresh.World.v[3], Vector(5, 2, -3, 1));
    EXPECT_EQ(fresh.InverseWorld.v[3], Vector(-5, -2, 3, 1));
}

TEST_F(EntityRenderingContextTest, ColourMultiplierLinearFormFollowsTheSwitchInTheOppositeSense)
{
    EntityRenderingContext c;
    const uint8_t saved = SceneLightingModeSet;
    SceneLightingModeSet = 0;
    c.SetColorMultiplier(Vector(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(c.LinearColor.x, powf(0.5f, 2.2f));
    EXPECT_NEAR(c.LinearColor.x, 0.2176376f, 1e-7f);
    EXPECT_EQ(c.LinearColor.w, 0.5f);
    SceneLightingModeSet = 1;
    c.SetColorMultiplier(Vector(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(c.LinearColor.x, 0.5f);
    SceneLightingModeSet = saved;
    c.SetVisible(false);
    EXPECT_TRUE(c.Hidden);
    c.SetVisible(true);
    EXPECT_FALSE(c.Hidden);
    c.SetLayer(9);
    EXPECT_EQ(c.Layer, 9);
}

TEST_F(EntityRenderingContextTest, AGridRebuiltUnderAFiledContextIsReportedAndForgotten)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"Cells[i].Entries.Size()==0"};
    auto* c = new EntityRenderingContext(9, nullptr, nullptr, 0);
    Place(c, 10, 10);
    ASSERT_EQ(_RendererSceneSubdivisionGrid.CountEntries(c), 1);
    // The new layout (2 x 2 cells) finds the context still filed: reported,
    // and the context no longer claims cells of the old one.
    testing::internal::CaptureStderr();
    BuildRenderGrid(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 200.0f);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("Entries.Size()==0"), std::string::npos) << report;
    EXPECT_TRUE(c->Cells.IsEmpty());
    // Leaving touches nothing of the new layout; the next move files it there.
    testing::internal::CaptureStderr();
    Place(c, 150, 150);
    EXPECT_EQ(_RendererSceneSubdivisionGrid.CountEntries(c), 1);
    EXPECT_EQ(_RendererSceneSubdivisionGrid.GetCell(1, 1)->Entries.Size(), 1);
    c->Release();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(_RendererSceneSubdivisionGrid.CountAllEntries(), 0);
}
