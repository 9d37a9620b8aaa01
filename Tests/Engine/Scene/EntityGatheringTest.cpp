/*
 * Exercises the entity manager's visibility gathering, render passes, nearest-flag search and line
 * of sight on a small grid world. Most tests place entities, gather them through a hand-made box
 * view into the manager's visible list, and then inspect that list or render from it. The list
 * outlives a single gathering and holds plain entity pointers, so tests clear it between
 * gatherings and the fixture clears it before the scene is torn down. Entities made from a
 * template local to a test are destroyed before that template goes out of scope.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityGathering.h"
#include "Engine/Scene/EntityLayer.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Tests/Engine/Scene/EntityTestSupport.h"

namespace
{
// The 400 x 400 world of the entity scene in 100-unit cells, seen through a
// box-shaped frustum over x and z in [minX, maxX] x [minZ, maxZ], every height.
GatheringView BoxView(float minX, float minZ, float maxX, float maxZ, uint8_t quality = 4)
{
    GatheringView view;
    view.MinX = minX;
    view.MinZ = minZ;
    view.MaxX = maxX;
    view.MaxZ = maxZ;
    // A point is inside when x, y, z times the plane's normal plus w is not negative. With maxX =
    // 200, plane 2 gives 50 at x = 150 and -50 at x = 250.
    view.Planes[0] = Vector(0, 1, 0, 1000);     // y >= -1000
    view.Planes[1] = Vector(0, -1, 0, 1000);    // y <= 1000
    view.Planes[2] = Vector(-1, 0, 0, maxX);    // x <= maxX
    view.Planes[3] = Vector(1, 0, 0, -minX);    // x >= minX
    view.Planes[4] = Vector(0, 0, -1, maxZ);    // z <= maxZ
    view.Planes[5] = Vector(0, 0, 1, -minZ);    // z >= minZ
    view.QualityLevel = quality;
    // Rendered entities report this number as their last rendered frame, which is how the post
    // pass test tells drawn (7) from not drawn (0).
    view.FrameCounter = 7;
    return view;
}

class EntityGatheringTest : public EntitySceneTest
{
protected:
    void TearDown() override
    {
        gEntityManager.ClearVisibleEntities();
        EntitySceneTest::TearDown();
    }

    // Counts instead of searching, so an entity gathered twice shows up as 2.
    static int Occurrences(const Entity* e)
    {
        const DynArray<Entity*>& v = gEntityManager.GetVisibleEntities();
        return static_cast<int>(std::count(v.begin(), v.end(), e));
    }
};
}  // namespace

TEST_F(EntityGatheringTest, AnEntitySpanningFourCellsIsGatheredOnce)
{
    Entity* big = Make("Big");
    // The box straddles x = 0 and z = 0, which are both cell borders, so it lies in the four cells
    // around the origin. The gathering visits all four and must still list the entity once.
    big->SetLocalBoundingBox(BoundingBox4(Vector(-60, -1, -60, 1), Vector(60, 1, 60, 1)));
    ASSERT_EQ(gEntityManager.GetGrid().CountCellsHolding(big, SimpleSubdivisionGrid::SECONDARY), 4);
    Entity* small = Make("Small", nullptr, TranslationMatrix(150, 0, 150));

    gEntityManager.GatherVisibleEntities(BoxView(-200, -200, 200, 200), false, 0, 0);
    EXPECT_EQ(Occurrences(big), 1);
    EXPECT_EQ(Occurrences(small), 1);
    EXPECT_EQ(gEntityManager.GetVisibleEntities().Size(), 2);
}

TEST_F(EntityGatheringTest, OnlyEntitiesInsideTheViewAreGathered)
{
    Entity* inside = Make("Inside", nullptr, TranslationMatrix(-150, 0, -150));
    Entity* outsideCell = Make("OutsideCell", nullptr, TranslationMatrix(150, 0, 150));
    // In a cell the view reaches, but beyond the frustum.
    Entity* outsidePlane = Make("OutsidePlane", nullptr, TranslationMatrix(-150, 0, -60));
    // The view ends at z = -100, the border of the cell from -100 to 0 that holds OutsidePlane.
    // Its centre at z = -60 gives -(-60) + (-100) = -40 for plane 4, so the plane test has to
    // reject what the cell range lets through.
    gEntityManager.GatherVisibleEntities(BoxView(-200, -200, -100, -100), false, 0, 0);
    EXPECT_EQ(Occurrences(inside), 1);
    EXPECT_EQ(Occurrences(outsideCell), 0);
    EXPECT_EQ(Occurrences(outsidePlane), 0);
}

TEST_F(EntityGatheringTest, HiddenLayerQualityAndViewBlocksKeepEntitiesOut)
{
    // Both templates are opened to the tactical view, so each entity below that is kept out has
    // one reason of its own, and the plain one has none.
    Template.VisibleInTacticalView = true;
    EntityTemplate fancy;
    fancy.SetName("props/Fancy");
    fancy.VisibleInTacticalView = true;
    fancy.MinimumQualityLevel = 3;
    EntityLayer hiddenLayer;
    hiddenLayer.SetId(7);
    hiddenLayer.VisibleInGame = false;

    Entity* plain = Make("Plain");
    Entity* hidden = Make("Hidden");
    hidden->Hide(false);
    Entity* onHiddenLayer = Make("OnHiddenLayer");
    onHiddenLayer->SetLayer(uint8_t(7));
    Entity* highQuality = gEntityManager.CreateEntity(&fancy, nullptr, Matrix::ONE, 0);
    ASSERT_NE(highQuality, nullptr);
    Entity* notTactical = Make("NotTactical");
    // The entity's own setting overrides the template's, which allows the tactical view.
    notTactical->SetVisibleInTacticalView(ENTITYOVERRIDETEMPLATEFLAG_FALSE);

    // Quality 2 is below the 3 that the fancy template asks for, and the last argument blocks
    // entities not meant for the tactical view.
    gEntityManager.GatherVisibleEntities(BoxView(-200, -200, 200, 200, 2), false, 0, ENTITYBLOCKRENDERINGMASK_TACTICALVIEW);
    EXPECT_EQ(Occurrences(plain), 1);
    for (Entity* e : {hidden, onHiddenLayer, highQuality, notTactical})
        EXPECT_EQ(Occurrences(e), 0) << e->GetNameText();

    // At quality 3 and outside the tactical view both come back.
    gEntityManager.ClearVisibleEntities();
    gEntityManager.GatherVisibleEntities(BoxView(-200, -200, 200, 200, 3), false, 0, 0);
    EXPECT_EQ(Occurrences(highQuality), 1);
    EXPECT_EQ(Occurrences(notTactical), 1);
    EXPECT_EQ(Occurrences(hidden), 0);
    // The editor's layer set shows the layer hidden in game.
    hiddenLayer.Visible = true;
    gEntityManager.ClearVisibleEntities();
    // The third argument chooses which layer switch counts: false uses VisibleInGame, true uses
    // Visible. VisibleInGame is still false here, so only the editor's switch can bring the entity
    // back.
    gEntityManager.GatherVisibleEntities(BoxView(-200, -200, 200, 200, 3), true, 0, 0);
    EXPECT_EQ(Occurrences(onHiddenLayer), 1);

    // The template is local to this test, so the entity made from it has to go first.
    gEntityManager.DestroyEntity(highQuality);
    gEntityManager.ClearVisibleEntities();
    // The layer object with id 7 ends with this test, so the entity is moved off that id
    // beforehand.
    onHiddenLayer->SetLayer(uint8_t(1));
}

TEST_F(EntityGatheringTest, PostFSEEntitiesAreDrawnOnlyInTheSecondPostPass)
{
    Entity* main = Make("Main");
    Entity* preFSE = Make("PreFSE");
    preFSE->RaiseFlags(ENTITYFLAG_PREFSEPOSTPASS, false);
    Entity* postFSE = Make("PostFSE");
    postFSE->RaiseFlags(ENTITYFLAG_POSTFSE, false);

    gEntityManager.GatherVisibleEntities(BoxView(-200, -200, 200, 200), false, 0, 0);
    // Draws from the list gathered above instead of gathering again. Entities with either post
    // pass flag are set aside in the post pass list and stay undrawn here.
    gEntityManager.RenderVisibleEntities(RENDERFLAG_NOGATHERING, 0, nullptr);
    EXPECT_EQ(main->GetLastRenderedFrame(), 7u);
    EXPECT_EQ(preFSE->GetLastRenderedFrame(), 0u);
    EXPECT_EQ(postFSE->GetLastRenderedFrame(), 0u);
    EXPECT_EQ(gEntityManager.GetPostPassEntities().Size(), 2);

    // Both calls pass the same two flags as the third argument and one of them as the fourth. Only
    // the entity whose bits among the two equal the fourth argument is drawn, so each call leaves
    // the other entity alone.
    gEntityManager.RenderPostPass(0, 0, ENTITYFLAG_PREFSEPOSTPASS | ENTITYFLAG_POSTFSE, ENTITYFLAG_PREFSEPOSTPASS);
    EXPECT_EQ(preFSE->GetLastRenderedFrame(), 7u);
    EXPECT_EQ(postFSE->GetLastRenderedFrame(), 0u);
    gEntityManager.RenderPostPass(0, 0, ENTITYFLAG_PREFSEPOSTPASS | ENTITYFLAG_POSTFSE, ENTITYFLAG_POSTFSE);
    EXPECT_EQ(postFSE->GetLastRenderedFrame(), 7u);

    gEntityManager.ClearVisibleEntities();
    EXPECT_EQ(gEntityManager.GetVisibleEntities().Size(), 0);
    EXPECT_EQ(gEntityManager.GetPostPassEntities().Size(), 0);
}

TEST_F(EntityGatheringTest, NearestFlagSkipsTheCentreAndTheRadiusAndHonoursTheDirection)
{
    EntityTemplate flagTemplate;
    flagTemplate.SetName("markers/Flag");
    flagTemplate.Type = ENTITY_FLAG;
    auto flag = [&](float x, float z) {
        return gEntityManager.CreateEntity(&flagTemplate, nullptr, TranslationMatrix(x, 0, z), 0);
    };
    // Distances from the centre (10, 0, 10) are 0, 20, 12 and 6. The entity that is no flag stands
    // only 1 away and would win if the type were not checked.
    Entity* atCentre = flag(10, 10);
    Entity* atRadius = flag(30, 10);  // exactly 20 away
    Entity* near = flag(10, 22);
    Entity* nearer = flag(4, 10);
    Make("NotAFlag", nullptr, TranslationMatrix(11, 0, 10));
    ASSERT_TRUE(atCentre && atRadius && near && nearer);

    // With radius 20 the search leaves out distance 0 and also exactly 20, so 6 wins; excluding
    // that flag leaves 12. In the directed search the flag at 12 lies straight along +z, with
    // cosine 1 against the limit 0.9, while the one at 6 lies along -x with cosine 0.
    const Vector centre(10, 0, 10, 1);
    EXPECT_EQ(gEntityManager.GetNearestFlag(centre, 20.0f, nullptr), nearer);
    EXPECT_EQ(gEntityManager.GetNearestFlag(centre, 20.0f, nearer), near);
    // Only flags towards +z.
    EXPECT_EQ(gEntityManager.GetNearestFlag(centre, nullptr, Vector(0, 0, 1, 0), 20.0f, 0.9f), near);
    // The closest candidate is 6 away and the flag at the centre does not count, so nothing is
    // left within 5.
    EXPECT_EQ(gEntityManager.GetNearestFlag(centre, 5.0f, nullptr), nullptr);
    for (Entity* e : {atCentre, atRadius, near, nearer})
        gEntityManager.DestroyEntity(e);
}

TEST(GatheringViewTest, CameraViewBoxAndPlanes)
{
    // Looking down the z axis from the origin with a 90-degree frustum.
    Matrix view = Matrix::ONE;
    Matrix projection;
    // A near plane 2 wide at distance 1 has a half width of 1, so the sides open at 45 degrees
    // each. At the far distance of 100 the half width is 100, which gives the x range expected
    // below.
    projection.LoadPerspectiveLH(2.0f, 2.0f, 1.0f, 100.0f);
    GatheringView g;
    g.SetFromCamera(view, projection);
    EXPECT_NEAR(g.MinZ, 1.0f, 1e-3f);
    EXPECT_NEAR(g.MaxZ, 100.0f, 1e-2f);
    EXPECT_NEAR(g.MinX, -100.0f, 1e-2f);
    EXPECT_NEAR(g.MaxX, 100.0f, 1e-2f);
    auto inside = [&](const Vector& p) {
        for (const Vector& plane : g.Planes)
            if (plane.Dot4(p) < 0.0f)
                return false;
        return true;
    };
    // At z = 50 the sides stand at x = -50 and x = 50, so x = 60 falls outside.
    EXPECT_TRUE(inside(Vector(0, 0, 50, 1)));
    EXPECT_FALSE(inside(Vector(0, 0, -5, 1)));   // behind
    EXPECT_FALSE(inside(Vector(0, 0, 150, 1)));  // beyond the far plane
    EXPECT_FALSE(inside(Vector(60, 0, 50, 1)));  // off to the side
}


TEST_F(EntityGatheringTest, LineOfSightFindsTheNearestBlockerAlongTheSegment)
{
    BlockingTemplate blocking;
    blocking.SetName("walls/Wall");
    Entity* nearWall = gEntityManager.CreateEntity(&blocking, nullptr, TranslationMatrix(-100, 0, 0), 0);
    Entity* farWall = gEntityManager.CreateEntity(&blocking, nullptr, TranslationMatrix(120, 0, 0), 0);
    Make("Harmless", nullptr, TranslationMatrix(0, 0, 0));  // a base entity never blocks
    ASSERT_TRUE(nearWall && farWall);

    const Vector from(-190, 0, 0, 1), to(190, 0, 0, 1);
    LOSResult result;
    // The call returns true for a free line and false for a blocked one, with the blocker
    // described in the result.
    EXPECT_FALSE(gEntityManager.LOS(from, to, 0, result, 0, nullptr, nullptr));
    EXPECT_EQ(result.Result, uint32_t(LOSRESULT_ENTITY));
    EXPECT_EQ(result.Ent, nearWall);
    // The segment comes from -x, so it meets the wall's near face, one unit before its centre at
    // -100.
    EXPECT_NEAR(result.Point.x, -101.0f, 1e-3f);

    // Ignoring the near wall finds the far one; ignoring both the line is free.
    EXPECT_FALSE(gEntityManager.LOS(from, to, LOSFLAG_BINARY, result, 0, nearWall, nullptr));
    EXPECT_EQ(result.Ent, farWall);
    // The same result object is used again after a hit, so a free line must also clear the entity
    // and the result code left by the previous call.
    EXPECT_TRUE(gEntityManager.LOS(from, to, 0, result, 0, nearWall, farWall));
    EXPECT_EQ(result.Result, uint32_t(LOSRESULT_NONE));
    EXPECT_EQ(result.Ent, nullptr);

    // A segment that passes beside both is free.
    EXPECT_TRUE(gEntityManager.LOS(Vector(-190, 0, 50, 1), Vector(190, 0, 50, 1), 0, result, 0, nullptr, nullptr));
    gEntityManager.DestroyEntity(nearWall);
    gEntityManager.DestroyEntity(farWall);
}

// Turned, stretched entities around a slanted view's edges, and some well
// inside it: the gathering keeps exactly those the exact placed-box test
// keeps, whether or not it needed that test to decide.
TEST_F(EntityGatheringTest, TurnedEntitiesAtTheViewsEdgesAreGatheredAsTheExactTestDecides)
{
    GatheringView view = BoxView(-200, -200, 200, 200);
    // A slanted side: 0.6 x + 0.8 z <= 60.
    view.Planes[2] = Vector(-0.6f, 0.0f, -0.8f, 60.0f);
    std::vector<Entity*> made;
    int index = 0;
    for (float x = -190.0f; x <= 190.0f; x += 23.0f)
        for (float z = -190.0f; z <= 190.0f; z += 29.0f)
        {
            Matrix turn;
            // Steps of 37 degrees spread the directions over neighbouring entities. Half a turn is
            // enough, since the box looks the same after 180 degrees.
            turn.LoadYRotation(static_cast<float>((index * 37) % 180));
            Matrix place = TranslationMatrix(x, 0.0f, z);
            Matrix world;
            // The turn is applied before the move, so each box turns about its own centre instead
            // of swinging around the world's origin.
            world.Mul(turn, place);
            const std::string name = "Turned" + std::to_string(index++);
            Entity* e = Make(name.c_str(), nullptr, world);
            // A long, thin box makes its upright box much larger than itself once turned: at 45
            // degrees the upright half size is (9 + 1.5) * 0.707, about 7.4, along both x and z.
            e->SetLocalBoundingBox(BoundingBox4(Vector(-9, -1, -1.5f, 1), Vector(9, 1, 1.5f, 1)));
            made.push_back(e);
        }

    gEntityManager.GatherVisibleEntities(view, false, 0, 0);
    int kept = 0, cut = 0, outsideButReaching = 0;
    for (Entity* e : made)
    {
        // This test of the turned box against the planes is the reference; the gathering may take
        // shortcuts but must agree with it for every entity.
        const bool exact = e->GetLocalBoundingBox().IntersectsTransformed(view.Planes, e->GetGlobalLocationMatrix());
        EXPECT_EQ(Occurrences(e), exact ? 1 : 0) << e->GetNameText();
        kept += exact;
        // Placed boxes the slanted plane cuts: partly in view.
        BoundingBox4 placed;
        placed.Transform3D(e->GetLocalBoundingBox(), e->GetGlobalLocationMatrix());
        const Vector& q = view.Planes[2];
        // The normal (-0.6, 0, -0.8) has length 1, so d is the signed distance to the slanted
        // side. The extreme start values are replaced by the first corner; corners on both sides
        // mean that the plane cuts the upright box.
        float lowest = 1e30f, highest = -1e30f;
        for (uint32_t corner = 0; corner < 8; ++corner)
        {
            Vector p;
            placed.GetVertex(p, corner);
            const float d = q.x * p.x + q.y * p.y + q.z * p.z + q.w;
            lowest = std::min(lowest, d);
            highest = std::max(highest, d);
        }
        cut += lowest < 0.0f && highest > 0.0f;
        // Out of view although its upright box reaches into it.
        outsideButReaching += !exact && highest > 0.0f;
    }
    // These bounds check the scene, not the gathering: without enough entities inside, outside,
    // cut and wrongly reached by their upright box, the agreement above would prove little.
    EXPECT_GT(kept, 40);
    EXPECT_LT(kept, static_cast<int>(made.size()) - 40);
    EXPECT_GT(cut, 10);
    EXPECT_GT(outsideButReaching, 3);
    // The size catches strays in the list that the count per entity would miss.
    EXPECT_EQ(gEntityManager.GetVisibleEntities().Size(), kept);
}

namespace
{
// Records the flags of every debug-view call.
class DebugDrawnEntity : public Entity
{
public:
    void DebugDraw(uint32_t flags) override { Calls.push_back(flags); }
    std::vector<uint32_t> Calls;
};

class DebugDrawnTemplate : public EntityTemplate
{
public:
    // The manager creates entities through this override, which is what makes the cast to
    // DebugDrawnEntity in the test valid.
    Entity* CreateEntity() override { return new DebugDrawnEntity(); }
};
}  // namespace

// The debug view reaches each gathered entity's own drawing once per pass,
// with the entity's enforced flags (the selected mark among them); without
// the helper flag nobody is asked.
TEST_F(EntityGatheringTest, TheHelperPassCallsEachEntitysDebugDraw)
{
    DebugDrawnTemplate drawnTemplate;
    auto* e = static_cast<DebugDrawnEntity*>(
        gEntityManager.CreateEntity(&drawnTemplate, nullptr, Matrix::ONE, ENTITYCREATION_DONOTCREATERENDERINGCONTEXT));
    ASSERT_NE(e, nullptr);
    e->RaiseFlags(ENTITYFLAG_SELECTED, false);
    e->OnAfterDeserialize(0);  // takes the selected mark into the rendering flags

    gEntityManager.GatherVisibleEntities(BoxView(-200, -200, 200, 200), false, 0, 0);
    gEntityManager.RenderVisibleEntities(RENDERFLAG_NOGATHERING, 0, nullptr);
    // The first pass runs without the helper flag, so the single call counted after the second
    // pass comes from that pass alone.
    EXPECT_TRUE(e->Calls.empty());
    gEntityManager.RenderVisibleEntities(RENDERFLAG_NOGATHERING | RENDERFLAG_EDITORHELPERS, 0, nullptr);
    ASSERT_EQ(e->Calls.size(), 1u);
    EXPECT_NE(e->Calls[0] & ENTITYRENDERFLAG_SELECTED, 0u);
    // The list is emptied while the entity still exists, and the entity is destroyed while its
    // local template does.
    gEntityManager.ClearVisibleEntities();
    gEntityManager.DestroyEntity(e);
}
