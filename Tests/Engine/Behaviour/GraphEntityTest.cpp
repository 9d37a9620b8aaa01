// Graph templates' properties and defaults, and the graph's box around its
// nodes.
#include <gtest/gtest.h>

#include <string>

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/FlagEntity.h"
#include "Engine/Scene/GraphEntityRenderingContext.h"
#include "Tests/Engine/Scene/EntityTestSupport.h"

namespace
{
// A way to the flag with a given length (as a scene stores it).
void Link(FlagEntity* from, FlagEntity* to, float length)
{
    from->AddConnection(to);
    from->FindConnection(to)->Length = length;
}

std::string Text(const RTTIPropertyManager* m, const char* name, const void* object)
{
    const RTTIProperty* p = m->FindProperty(name);
    EXPECT_NE(p, nullptr) << name;
    if (!p)
        return "";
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
    const char* names[] = {"Node template", "Width", "Texture", "Blend mode", "Mappnig size", "Cut off nasty ends"};
    ASSERT_EQ(m->GetPropertyCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(m->GetProperty(i)->GetName(), names[i]);
    EXPECT_EQ(Text(m, "Node template", &t), "Graph/GraphNode");
    EXPECT_EQ(t.Width, 1.0f);
    EXPECT_EQ(Text(m, "Texture", &t), "");
    EXPECT_EQ(t.BlendMode, 0u);
    EXPECT_EQ(t.MappingSize, 10.0f);
    EXPECT_FALSE(t.CutOffNastyEnds);
    EXPECT_EQ(t.WireframeColor.ToLinearVector(), HDRColor(58, 179, 214, 255, 1.0f).ToLinearVector());

    // Blend modes are stored by number and shown by the names of the table.
    const struct
    {
        const char* Name;
        uint32_t Value;
    } modes[] = {{"None", 0}, {"Alpha", 1}, {"Add+Alpha", 3}, {"Inv alpha", 4}, {"Modulate inv", 7}, {"Max", 9}};
    for (const auto& c : modes)
    {
        m->FindProperty("Blend mode")->FromString(&t, std::to_string(c.Value).c_str());
        EXPECT_EQ(t.BlendMode, c.Value) << c.Name;
        EXPECT_STREQ(GraphTemplate::BlendModeNames[c.Value], c.Name);
    }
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
    EXPECT_TRUE(graph->IsDirty());
    EXPECT_TRUE(graph->CheckFlag(ENTITYFLAG_ANIMATED));
    EXPECT_TRUE(graph->GetEnforcedRenderingFlags() & 0x20);

    // No nodes: the empty box.
    graph->UpdateLocalBoundingBox();
    EXPECT_GT(graph->GetLocalBoundingBox().Min.x, graph->GetLocalBoundingBox().Max.x);

    Matrix at;
    at.LoadTranslation(Vector(1, 2, -3, 1));
    gEntityManager.CreateEntity(&flags, graph, at, 0);
    at.LoadTranslation(Vector(-4, 0, 5, 1));
    gEntityManager.CreateEntity(&flags, graph, at, 0);
    // Children of other classes are not nodes.
    at.LoadTranslation(Vector(100, 100, 100, 1));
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
    void SetUp() override
    {
        EntitySceneTest::SetUp();
        Graphs.Width = 2.0f;
        Graphs.MappingSize = 4.0f;
        Graphs.BlendMode = GRAPHBLEND_ADD;
        Graph = static_cast<GraphEntity*>(gEntityManager.CreateEntity(&Graphs, nullptr, Matrix::ONE, 0));
        ASSERT_NE(Graph, nullptr);
    }
    FlagEntity* Node(float x, float z)
    {
        Matrix at;
        at.LoadTranslation(Vector(x, 0, z, 1));
        return static_cast<FlagEntity*>(gEntityManager.CreateEntity(&Flags, Graph, at, 0));
    }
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
    ASSERT_EQ(g.StraightPieces.Size(), 2);
    ASSERT_EQ(g.Arrows.Size(), 3);
    EXPECT_EQ(g.CurvePieces.Size(), 0);
    // The two-way link: one piece raised by 0.25. Every node has a link in,
    // so the first node with one way out, a, starts the distances.
    const GraphStraightPiece& ab = g.StraightPieces[0];
    EXPECT_EQ(ab.From[0] + ab.To[0], 4.0f);
    EXPECT_EQ(ab.From[1], 0.25f);
    EXPECT_EQ(ab.To[1], 0.25f);
    // Arrows 0.6 either side of the middle, pointing along and back.
    EXPECT_EQ(g.Arrows[0].Position, Vector(2.0f + 0.6f * (ab.To[0] > ab.From[0] ? 1 : -1), 0.25f, 0, 1));
    EXPECT_EQ(g.Arrows[1].Direction, -g.Arrows[0].Direction);
    const GraphStraightPiece& bc = g.StraightPieces[1];
    EXPECT_EQ(bc.From[2], 0.0f);
    EXPECT_EQ(bc.To[2], 3.0f);
    EXPECT_EQ(g.Arrows[2].Position, Vector(4, 0.25f, 1.5f + 0.6f, 1));
    EXPECT_EQ(g.Arrows[2].Direction, Vector(0, 0, 1, 0));
    EXPECT_EQ(a->PathDistance, 0.0f);
    EXPECT_EQ(b->PathDistance, 4.0f);
    EXPECT_EQ(c->PathDistance, 7.0f);
    EXPECT_EQ(c->IncomingCount, 1);
    EXPECT_EQ(c->Predecessor.Get(), b);
}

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
    EXPECT_EQ(a->PathDistance, 0.0f);
    EXPECT_EQ(c->PathDistance, 1.0f);
    EXPECT_EQ(b->PathDistance, 2.5f);
    EXPECT_EQ(g.Arrows.Size(), 3);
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
    EXPECT_EQ(context->GetInverseMappingSize(), 0.25f);
    EXPECT_EQ(context->GetBlendMode(), uint32_t(GRAPHBLEND_ADD));

    c->Destroy();
    EXPECT_TRUE(Graph->IsDirty());
    EXPECT_TRUE(Graph->CheckFlag(ENTITYFLAG_ANIMATED));
    Graph->Animate(0);
    context = dynamic_cast<GraphEntityRenderingContext*>(Graph->GetRenderingContext());
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->GetGeometry().StraightPieces.Size(), 1);
    EXPECT_EQ(a->GetNeighbourCount(), 1);
}
