// Graph templates' properties and defaults, and the graph's box around its
// nodes.
#include <gtest/gtest.h>

#include <string>

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/FlagEntity.h"
#include "Tests/Engine/Scene/EntityTestSupport.h"

namespace
{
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
