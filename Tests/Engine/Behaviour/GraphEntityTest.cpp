// Graph templates' properties and defaults, and the graph's box around its
// nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Core/BitVector.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Scene/EntityLayer.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/TemplateManager.h"
#include "Tests/Support/SampleDataTestSupport.h"
#include "Engine/Scene/FlagEntity.h"
#include "Engine/Scene/GraphEntityRenderingContext.h"
#include "Tests/Engine/Scene/EntityTestSupport.h"

namespace
{
// A way to the flag with a given length (as a scene stores it).
void Link(FlagEntity* from, FlagEntity* to, float length)
{
    // The connection goes into the list of `from` only, so a two-way link takes two calls with the
    // ends swapped. AddConnection gets no length, so the length is written afterwards to the
    // connection looked up again by its target.
    from->AddConnection(to);
    from->FindConnection(to)->Length = length;
}

// Reads a property through its text form, as an editor or a file would see it. A name the manager
// doesn't know fails the test and gives an empty string.
std::string Text(const RTTIPropertyManager* m, const char* name, const void* object)
{
    const RTTIProperty* p = m->FindProperty(name);
    // EXPECT lets the function go on, and ASSERT can't be used where a value is returned, so the
    // null case needs its own return before the pointer is used.
    EXPECT_NE(p, nullptr) << name;
    if (!p)
        return "";
    // Zeroed, so the text is terminated even if ToString writes nothing.
    char buffer[256] = {};
    p->ToString(object, buffer, sizeof(buffer));
    return buffer;
}

using GraphEntityTest = EntitySceneTest;
}  // namespace

TEST(GraphTemplate, PropertiesInOrderWithTheirDefaults)
{
    GraphTemplate t;
    const RTTIPropertyManager* m = GraphTemplate::BuildPropertyManager();
    // FindProperty goes by the exact string, so these spellings have to agree with the ones used
    // in the lookups below.
    const char* names[] = {"Node template", "Width", "Texture", "Blend mode", "Mappnig size", "Cut off nasty ends"};
    // The loop indexes properties 0 to 5, so a different count must stop the test first.
    ASSERT_EQ(m->GetPropertyCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(m->GetProperty(i)->GetName(), names[i]);
    EXPECT_EQ(Text(m, "Node template", &t), "Graph/GraphNode");
    EXPECT_EQ(t.Width, 1.0f);
    EXPECT_EQ(Text(m, "Texture", &t), "");
    EXPECT_EQ(t.BlendMode, 0u);
    EXPECT_EQ(t.MappingSize, 10.0f);
    EXPECT_FALSE(t.CutOffNastyEnds);
    // Both colours are compared in their linear form rather than by their stored components.
    EXPECT_EQ(t.WireframeColor.ToLinearVector(), HDRColor(58, 179, 214, 255, 1.0f).ToLinearVector());

    // Blend modes are stored by number and shown by the names of the table.
    const struct
    {
        const char* Name;
        uint32_t Value;
    } modes[] = {{"None", 0}, {"Alpha", 1}, {"Add+Alpha", 3}, {"Inv alpha", 4}, {"Modulate inv", 7}, {"Max", 9}};
    for (const auto& c : modes)
    {
        // The text handed over is the decimal number, for example "3" for Add+Alpha. The name only
        // serves for display and is checked against the table at that same index.
        m->FindProperty("Blend mode")->FromString(&t, std::to_string(c.Value).c_str());
        EXPECT_EQ(t.BlendMode, c.Value) << c.Name;
        EXPECT_STREQ(GraphTemplate::BlendModeNames[c.Value], c.Name);
    }
    // A null entry follows the last name, so a walk over the table can stop there.
    EXPECT_EQ(GraphTemplate::BlendModeNames[10], nullptr);
    m->FindProperty("Mappnig size")->FromString(&t, "2.5");
    EXPECT_EQ(t.MappingSize, 2.5f);
    EXPECT_NE(GraphEntity::BuildPropertyManager()->FindProperty("Local bounding box"), nullptr);
}

TEST_F(GraphEntityTest, TheBoxHoldsTheNodesRaised)
{
    FlagTemplate flags;
    GraphTemplate graphs;
    auto* graph = static_cast<GraphEntity*>(gEntityManager.CreateEntity(&graphs, nullptr, Matrix::ONE, 0));
    ASSERT_NE(graph, nullptr);
    // A new graph starts dirty and animated, so its first update builds it without anyone asking.
    EXPECT_TRUE(graph->IsDirty());
    EXPECT_TRUE(graph->CheckFlag(ENTITYFLAG_ANIMATED));
    EXPECT_TRUE(graph->GetEnforcedRenderingFlags() & 0x20);

    // No nodes: the empty box.
    graph->UpdateLocalBoundingBox();
    // An empty box is inverted, with Min above Max. That tells it from a box around a single
    // point, where the two are equal.
    EXPECT_GT(graph->GetLocalBoundingBox().Min.x, graph->GetLocalBoundingBox().Max.x);

    Matrix at;
    at.LoadTranslation(Vector(1, 2, -3, 1));
    // The graph stands at Matrix::ONE, so the matrix means the same place whether it is read as
    // local or world.
    gEntityManager.CreateEntity(&flags, graph, at, 0);
    at.LoadTranslation(Vector(-4, 0, 5, 1));
    gEntityManager.CreateEntity(&flags, graph, at, 0);
    // Children of other classes are not nodes.
    at.LoadTranslation(Vector(100, 100, 100, 1));
    // Were this child counted, Max would be at least 100 on each axis.
    Make("not a node", graph, at);
    graph->UpdateLocalBoundingBox();
    EXPECT_EQ(graph->GetLocalBoundingBox().Min, Vector(-4, 0.4f, -3, 1));
    EXPECT_EQ(graph->GetLocalBoundingBox().Max, Vector(1, 2.4f, 5, 1));
    graph->Destroy();
}

namespace
{
// A graph with flag nodes at the given local points.
class GraphGeometryTest : public EntitySceneTest
{
protected:
    // The base sets up the scene first, since creating an entity needs it. A failed ASSERT here
    // makes gtest skip the test body, so the tests can use Graph without checking it.
    void SetUp() override
    {
        EntitySceneTest::SetUp();
        Graphs.Width = 2.0f;
        Graphs.MappingSize = 4.0f;
        Graphs.BlendMode = GRAPHBLEND_ADD;
        Graph = static_cast<GraphEntity*>(gEntityManager.CreateEntity(&Graphs, nullptr, Matrix::ONE, 0));
        ASSERT_NE(Graph, nullptr);
    }
    // Puts a flag on the ground plane as a child of the graph. The order of calls is the child
    // order, which decides where distances start in a ring.
    FlagEntity* Node(float x, float z)
    {
        Matrix at;
        at.LoadTranslation(Vector(x, 0, z, 1));
        return static_cast<FlagEntity*>(gEntityManager.CreateEntity(&Flags, Graph, at, 0));
    }
    // The templates are fixture members, so they still exist while TearDown runs.
    FlagTemplate Flags;
    GraphTemplate Graphs;
    GraphEntity* Graph = nullptr;
};
}  // namespace

TEST_F(GraphGeometryTest, LinksGivePiecesAndArrows)
{
    GraphGeometry g;
    Graph->BuildGeometry(g);  // no nodes: nothing
    EXPECT_EQ(g.StraightPieces.Size() + g.CurvePieces.Size() + g.Arrows.Size(), 0);

    FlagEntity* a = Node(0, 0);
    FlagEntity* b = Node(4, 0);
    FlagEntity* c = Node(4, 3);
    Link(a, b, 4.0f);
    Link(b, a, 4.0f);  // two-way
    Link(b, c, 3.0f);  // one-way
    Graph->BuildGeometry(g);
    // Three connections give two pieces, because a to b and b to a share one. Arrows go by
    // direction: two on the shared piece and one on b to c, three in all.
    ASSERT_EQ(g.StraightPieces.Size(), 2);
    ASSERT_EQ(g.Arrows.Size(), 3);
    EXPECT_EQ(g.CurvePieces.Size(), 0);
    // The two-way link: one piece raised by 0.25. Every node has a link in,
    // so the first node with one way out, a, starts the distances.
    const GraphStraightPiece& ab = g.StraightPieces[0];
    // The sum is 4 whichever end the piece starts from, so the test doesn't fix the direction in
    // which a shared link is stored.
    EXPECT_EQ(ab.From[0] + ab.To[0], 4.0f);
    EXPECT_EQ(ab.From[1], 0.25f);
    EXPECT_EQ(ab.To[1], 0.25f);
    // Arrows 0.6 either side of the middle, pointing along and back.
    EXPECT_EQ(g.Arrows[0].Position, Vector(2.0f + 0.6f * (ab.To[0] > ab.From[0] ? 1 : -1), 0.25f, 0, 1));
    EXPECT_EQ(g.Arrows[1].Direction, -g.Arrows[0].Direction);
    const GraphStraightPiece& bc = g.StraightPieces[1];
    EXPECT_EQ(bc.From[2], 0.0f);
    EXPECT_EQ(bc.To[2], 3.0f);
    // The link runs from z 0 to 3, so its middle is 1.5 and the single arrow sits at 2.1, ahead of
    // the middle in the link's direction.
    EXPECT_EQ(g.Arrows[2].Position, Vector(4, 0.25f, 1.5f + 0.6f, 1));
    EXPECT_EQ(g.Arrows[2].Direction, Vector(0, 0, 1, 0));
    // BuildGeometry also writes the distances to the nodes: a starts at 0, b gets 0 + 4 and c gets
    // 4 + 3. Node b can't be the start, as it has two ways out.
    EXPECT_EQ(a->PathDistance, 0.0f);
    EXPECT_EQ(b->PathDistance, 4.0f);
    EXPECT_EQ(c->PathDistance, 7.0f);
    EXPECT_EQ(c->IncomingCount, 1);
    EXPECT_EQ(c->Predecessor.Get(), b);
}

// Distances add up the stored link lengths, not the gaps between nodes: c and b are 1 apart, but
// their link counts 1.5.
TEST_F(GraphGeometryTest, DistancesStartWhereNothingLinksOrAtARingsFirstNode)
{
    FlagEntity* a = Node(0, 0);
    FlagEntity* b = Node(1, 0);
    FlagEntity* c = Node(2, 0);
    // A chain c -> b -> a starts at c, whatever the child order.
    Link(c, b, 1.5f);
    Link(b, a, 2.5f);
    GraphGeometry g;
    Graph->BuildGeometry(g);
    EXPECT_EQ(c->PathDistance, 0.0f);
    EXPECT_EQ(b->PathDistance, 1.5f);
    EXPECT_EQ(a->PathDistance, 4.0f);
    // Closed into a ring, every node has a link in: the first node in child
    // order with exactly one way out starts.
    Link(a, c, 1.0f);
    Graph->BuildGeometry(g);
    // The walk follows the links from a: c at 1, then b at 1 + 1.5. The link from b back to a
    // closes the ring and leaves a at 0.
    EXPECT_EQ(a->PathDistance, 0.0f);
    EXPECT_EQ(c->PathDistance, 1.0f);
    EXPECT_EQ(b->PathDistance, 2.5f);
    // The same geometry object held two arrows from the build before. Three, not five, shows that
    // a build replaces the old content.
    EXPECT_EQ(g.Arrows.Size(), 3);
}

TEST_F(GraphGeometryTest, ALoadedStateIsRebuiltAtTheNextVisibleFrame)
{
    // The order in which arguments are evaluated is not fixed, so either node may become the first
    // child. Nothing below depends on it.
    Link(Node(0, 0), Node(4, 0), 4.0f);
    Graph->Animate(0);
    // The graph has to be clean here, or the dirty mark seen after loading would prove nothing.
    ASSERT_FALSE(Graph->IsDirty());
    Graph->OnAfterDeserialize(0);
    EXPECT_TRUE(Graph->IsDirty());
    // The update clears the animated flag along with the dirty mark, so loading has to set both
    // again.
    EXPECT_TRUE(Graph->CheckFlag(ENTITYFLAG_ANIMATED));
}

TEST_F(GraphGeometryTest, ARemovedNodeRebuildsWithoutItsLinks)
{
    FlagEntity* a = Node(0, 0);
    FlagEntity* b = Node(4, 0);
    FlagEntity* c = Node(8, 0);
    Link(a, b, 4.0f);
    Link(a, c, 8.0f);
    Graph->Animate(0);  // the visible frame's update
    EXPECT_FALSE(Graph->IsDirty());
    EXPECT_FALSE(Graph->CheckFlag(ENTITYFLAG_ANIMATED));
    auto* context = dynamic_cast<GraphEntityRenderingContext*>(Graph->GetRenderingContext());
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->GetGeometry().StraightPieces.Size(), 2);
    EXPECT_EQ(context->GetWidth(), 2.0f);
    // The context keeps the reciprocal of the template's mapping size: 1 / 4.
    EXPECT_EQ(context->GetInverseMappingSize(), 0.25f);
    EXPECT_EQ(context->GetBlendMode(), uint32_t(GRAPHBLEND_ADD));

    // Destroying the child is enough to mark its graph for a rebuild; the test makes no call on
    // the graph itself.
    c->Destroy();
    EXPECT_TRUE(Graph->IsDirty());
    EXPECT_TRUE(Graph->CheckFlag(ENTITYFLAG_ANIMATED));
    Graph->Animate(0);
    // Fetched again, because the rebuild may have put another context in place of the first.
    context = dynamic_cast<GraphEntityRenderingContext*>(Graph->GetRenderingContext());
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->GetGeometry().StraightPieces.Size(), 1);
    // The link is gone from the source node's own list as well, not just from the drawn pieces.
    EXPECT_EQ(a->GetNeighbourCount(), 1);
}

namespace
{
// The closed forms of a uniform Catmull-Rom segment at its half:
// (-P0 + 9 P1 + 9 P2 - P3) / 16 and the tangent (P0 - 11 P1 + 11 P2 - P3) / 8.
Vector HalfPoint(const float p[4][4])
{
    // The first index is the point and the second the coordinate; index 3 holds a distance and is
    // left out. For (0,0,0), (2,0,0), (4,0,2), (4,0,5), x is (18 + 36 - 4) / 16 = 3.125 and z is
    // (18 - 5) / 16 = 0.8125.
    return Vector((-p[0][0] + 9 * p[1][0] + 9 * p[2][0] - p[3][0]) / 16, (-p[0][1] + 9 * p[1][1] + 9 * p[2][1] - p[3][1]) / 16,
                  (-p[0][2] + 9 * p[1][2] + 9 * p[2][2] - p[3][2]) / 16, 1.0f);
}
Vector HalfTangent(const float p[4][4])
{
    Vector t((p[0][0] - 11 * p[1][0] + 11 * p[2][0] - p[3][0]) / 8, (p[0][1] - 11 * p[1][1] + 11 * p[2][1] - p[3][1]) / 8,
             (p[0][2] - 11 * p[1][2] + 11 * p[2][2] - p[3][2]) / 8, 0.0f);
    // Scaled to length 1, so that multiplying by 0.6 gives a real distance. The points must not
    // give a zero tangent, such as four equal ones would.
    return t * (1.0f / std::sqrt(t.Dot3(t)));
}
// The expected values come from closed forms and may round differently, hence the tolerance.
// Comparing w as well keeps points (1) apart from directions (0).
void ExpectNear(const Vector& a, const Vector& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
    EXPECT_NEAR(a.w, b.w, 1e-5f);
}
}  // namespace

TEST(GraphGeometry, CurveChainsThroughControlPoints)
{
    // S, two control points, D; distances 10, 12, 15, 20.
    DynArray<Vector> points;
    points.Add(Vector(0, 0, 0, 10));
    points.Add(Vector(2, 0, 0, 12));
    points.Add(Vector(4, 0, 2, 15));
    points.Add(Vector(4, 0, 5, 20));
    const struct
    {
        // Before and After say whether a point beyond the chain is given, and the cuts drop the
        // end segments. FirstSegment is the chain segment that piece 0 should show. Four points
        // make segments 0 to 2, so cutting the first leaves 1 and 2, and cutting both leaves 1.
        bool Before, After, CutFirst, CutLast, TwoWay;
        int Pieces, FirstSegment;
    } cases[] = {
        {false, false, false, false, false, 3, 0},
        {true, true, false, false, true, 3, 0},
        {false, false, true, false, false, 2, 1},
        {false, false, true, true, false, 1, 1},
    };
    const Vector before(-3, 0, 0, 1), after(4, 0, 9, 1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "pieces " << c.Pieces << " before " << c.Before << " cut " << c.CutFirst);
        GraphGeometry g;
        g.AddCurveChain(points, c.Before ? &before : nullptr, c.After ? &after : nullptr, c.CutFirst, c.CutLast,
                        c.TwoWay);
        ASSERT_EQ(g.CurvePieces.Size(), c.Pieces);
        EXPECT_EQ(g.StraightPieces.Size(), 0);
        for (int i = 0; i < c.Pieces; ++i)
        {
            const int s = c.FirstSegment + i;
            const auto& p = g.CurvePieces[i].Points;
            // The piece's ends are the chain's points; the outer points are
            // the neighbours, or at the chain's ends the given points or the
            // end itself.
            const Vector p0 = s == 0 ? (c.Before ? before : points[0]) : points[s - 1];
            const Vector p3 = s == 2 ? (c.After ? after : points[3]) : points[s + 2];
            const Vector expected[4] = {p0, points[s], points[s + 1], p3};
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(Vector(p[k][0], p[k][1], p[k][2], 1.0f), Vector(expected[k].x, expected[k].y, expected[k].z, 1.0f))
                    << "piece " << i << " point " << k;
            // The fourth components are not the distances of the points they sit with. They run
            // from the segment's start to its end with weights 0, 1/4, 3/4 and 1: segment 0 gets
            // 10, 10.5, 11.5 and 12.
            const float a = points[s].w, b = points[s + 1].w;
            EXPECT_FLOAT_EQ(p[0][3], a);
            EXPECT_FLOAT_EQ(p[1][3], 0.75f * a + 0.25f * b);
            EXPECT_FLOAT_EQ(p[2][3], 0.25f * a + 0.75f * b);
            EXPECT_FLOAT_EQ(p[3][3], b);
        }
        // One arrow on the middle piece, 0.6 along its tangent at the half;
        // two-way links also one 0.6 back, pointing back.
        ASSERT_EQ(g.Arrows.Size(), c.TwoWay ? 2 : 1);
        // Integer division picks piece 1 of three, piece 1 of two and piece 0 of one, so with an
        // even count the arrow is on the later piece.
        const auto& middle = g.CurvePieces[c.Pieces / 2].Points;
        const Vector tangent = HalfTangent(middle);
        ExpectNear(g.Arrows[0].Position, HalfPoint(middle) + tangent * 0.6f);
        ExpectNear(g.Arrows[0].Direction, tangent);
        if (c.TwoWay)
        {
            ExpectNear(g.Arrows[1].Position, HalfPoint(middle) - tangent * 0.6f);
            ExpectNear(g.Arrows[1].Direction, -tangent);
        }
    }
    // A chain cut at both ends of a single segment draws nothing.
    DynArray<Vector> two;
    two.Add(points[0]);
    two.Add(points[3]);
    GraphGeometry g;
    g.AddCurveChain(two, nullptr, nullptr, true, true, false);
    EXPECT_EQ(g.CurvePieces.Size() + g.Arrows.Size(), 0);
}

TEST_F(GraphGeometryTest, AllNodesInSetAsksEveryNodesBit)
{
    FlagEntity* a = Node(0, 0);
    FlagEntity* b = Node(1, 0);
    // This child's bit is never set, yet the last check on the full set expects true: children
    // that are not nodes aren't asked.
    Make("not a node", Graph);
    BitVector bits;
    // An id is used as a bit index, so the set needs one bit more than the largest id.
    bits.Resize(std::max(a->GetReusableId(), b->GetReusableId()) + 1);
    EXPECT_FALSE(Graph->AllNodesInSet(bits));
    bits.Set(a->GetReusableId());
    EXPECT_FALSE(Graph->AllNodesInSet(bits));
    bits.Set(b->GetReusableId());
    EXPECT_TRUE(Graph->AllNodesInSet(bits));
    // An id past the set's bits is not in it.
    BitVector small;
    // Only bit 0 exists, and two nodes can't share an id, so at least one of them lies past the
    // end.
    small.Resize(1);
    EXPECT_FALSE(Graph->AllNodesInSet(small));
}

TEST_F(GraphGeometryTest, ANewGraphNeedsAFlagNodeTemplate)
{
    for (const char* path : {"No/Such/Template", ""})
    {
        // The path changes after the graph was created, so CreateNewGraph has to read its template
        // at the time of the call.
        Graphs.NodeTemplate.Set(path);
        // Each capture is ended by GetCapturedStderr in the same round, as gtest allows only one
        // at a time.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Graph->CreateNewGraph());
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(std::string("Cannot create graph because the 'Node template' property is invalid (") + path +
                           "). It should define a full path to a valid Flag template."),
                  std::string::npos)
            << log;
        // The refusal comes before anything is created, so no half-made graph stays behind.
        EXPECT_EQ(Graph->GetChildrenCount(), 0);
    }
}

#ifdef BRENIL_SAMPLE_DATA_DIR
namespace
{
// Works on templates from the sample data instead of ones built in the test, so it starts and
// stops its own managers rather than using the entity scene fixture.
class SampleGraphTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The containers are mounted before the managers start, and a failed mount ends SetUp
        // here.
        ASSERT_TRUE(TestSupport::MountSampleContainers());
        TestSupport::StartSampleManagers();
    }
    // gtest calls this even after a fatal failure in SetUp, so it can run when the managers were
    // never started.
    void TearDown() override { TestSupport::StopSampleManagers(); }
};
}  // namespace

TEST_F(SampleGraphTest, ANewGraphIsTwoLinkedNodesOnTheActiveLayer)
{
    // The cast gives null for a template of another class, so the check below covers a wrong type
    // as well as a missing one.
    auto* routes = dynamic_cast<GraphTemplate*>(gTemplateManager.FindTemplateByName("Graph/Route", true));
    ASSERT_NE(routes, nullptr);
    EXPECT_STREQ(routes->NodeTemplate.GetTextSafe(), "Graph/GraphNode");
    EXPECT_EQ(routes->Width, 0.5f);
    auto* graph = static_cast<GraphEntity*>(gEntityManager.CreateEntity(routes, nullptr, Matrix::ONE, 0));
    ASSERT_NE(graph, nullptr);
    // Set after the graph was created, so the layer check below also asks whether CreateNewGraph
    // puts the graph itself on the active layer, not just its new nodes.
    gEntityManager.GetLayerSystem()->ActiveLayerId = 3;
    ASSERT_TRUE(graph->CreateNewGraph());
    ASSERT_EQ(graph->GetChildrenCount(), 2);
    auto* first = dynamic_cast<FlagEntity*>(graph->GetChild(0));
    auto* second = dynamic_cast<FlagEntity*>(graph->GetChild(1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetLocalPosition(), Vector(0, 0, 0, 1));
    EXPECT_EQ(second->GetLocalPosition(), Vector(0, 0, 1, 1));
    // The link goes one way, from the first node to the second, which is why the display below has
    // a single arrow.
    ASSERT_EQ(first->GetNeighbourCount(), 1);
    EXPECT_EQ(first->GetNeighbour(0), second);
    EXPECT_EQ(second->GetNeighbourCount(), 0);
    EXPECT_TRUE(graph->IsDirty());
    EXPECT_TRUE(graph->CheckFlag(ENTITYFLAG_ANIMATED));
    // The list needs one common element type, hence the casts to Entity.
    for (Entity* e : {static_cast<Entity*>(graph), static_cast<Entity*>(first), static_cast<Entity*>(second)})
        EXPECT_EQ(e->GetLayer(), 3);
    // Its display: one straight piece, one arrow.
    GraphGeometry g;
    graph->BuildGeometry(g);
    EXPECT_EQ(g.StraightPieces.Size(), 1);
    EXPECT_EQ(g.Arrows.Size(), 1);
    // The layer system is reached through a global manager, so the active layer is set to 1 again
    // instead of leaving 3 behind.
    gEntityManager.GetLayerSystem()->ActiveLayerId = 1;
    // Done here, while the managers are still running; TearDown stops them next.
    graph->Destroy();
}
#endif
