// Near-entity gathering over the scene grid: the three shape tests, the
// group mask, one listing per entity, the cell walk order and the
// single-gatherer rule.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "Core/Memory.h"
#include "Engine/Behaviour/NearEntitiesGatherer.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Support/ExpectedAssertions.h"

namespace
{
class NearEntitiesGathererTest : public testing::Test
{
protected:
    void SetUp() override
    {
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-64, -25, -64, 1), Vector(64, 200, 64, 1)), 4.0f);
        testing::internal::GetCapturedStderr();
        Template.SetName("Probe/Entity");
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        testing::internal::GetCapturedStderr();
    }
    Entity* Make(const char* name, const Vector& position, float half, uint32_t group)
    {
        Entity* e = gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0);
        e->SetName(name);
        e->SetGroup(group);
        e->SetLocalBoundingBox(BoundingBox4(Vector(-half, -half, -half, 1), Vector(half, half, half, 1)));
        e->SetGlobalPosition(position);
        return e;
    }
    static std::string Names()
    {
        std::string text;
        for (int i = 0; i < NearEntitiesGatherer::GetEntitiesNumber(); ++i)
            if (Entity* e = NearEntitiesGatherer::GetEntity(i))
                text += (text.empty() ? "" : ",") + std::string(e->GetNameText());
        return text;
    }

    EntityTemplate Template;
};

TEST_F(NearEntitiesGathererTest, ShapeTestsAndGroupMask)
{
    Make("Near", Vector(3, 0, 0, 1), 0.5f, 2);    // box edge at x 2.5
    Make("High", Vector(0, 50, 2, 1), 0.5f, 2);   // far above, near on the ground plane
    Make("Other", Vector(-1, 0, 0, 1), 0.5f, 4);  // wrong group, one cell to the left
    Make("Wide", Vector(20, 0, 0, 1), 9.0f, 2);   // spans many cells, box edge at x 11
    Make("Far", Vector(30, 0, 30, 1), 0.5f, 2);

    const struct
    {
        const char* Name;
        float Range;
        const char* Expected;
    } ranges[] = {{"bound included", 2.5f, "High,Near"}, {"just short", 2.4f, "High"}, {"wide box", 11.0f, "High,Near,Wide"}};
    for (const auto& c : ranges)
    {
        NearEntitiesGatherer gatherer;
        gatherer.InitWithEntitiesWhoseBoxIsWithinRange2D(2, Vector(0, 0, 0, 1), c.Range);
        EXPECT_EQ(Names(), c.Expected) << c.Name;
    }
    {
        NearEntitiesGatherer gatherer;
        gatherer.InitWithEntitiesWhoseBoxIsWithinExtents(2 | 4, Vector(0, 0, 0, 1), Vector(3, 1, 3, 0));
        EXPECT_EQ(Names(), "Other,Near");  // High is above the extents
    }
    for (const auto& c : {std::make_pair(3.0f, "High,Near"), std::make_pair(2.9f, "High"),
                          std::make_pair(11.0f, "High,Near")})  // positions only: Wide's box does not count
    {
        NearEntitiesGatherer gatherer;
        gatherer.InitWithEntitiesInRange(2, Vector(0, 0, 0, 1), c.first);
        EXPECT_EQ(Names(), c.second) << c.first;
    }
    {
        NearEntitiesGatherer gatherer;
        gatherer.InitWithBoundingBox(6, BoundingBox4(Vector(-2, -1, -1, 1), Vector(20, 1, 1, 1)));
        EXPECT_EQ(Names(), "Other,Near,Wide");  // positions inside, bounds included
    }
    {
        NearEntitiesGatherer gatherer;
        gatherer.InitWithEntitiesWhoseBoxIsWithinRange2D(2, Vector(500, 0, 500, 1), 10.0f);
        EXPECT_EQ(NearEntitiesGatherer::GetEntitiesNumber(), 0);  // outside the grid
        EXPECT_EQ(NearEntitiesGatherer::GetEntity(0), nullptr);
    }
}

TEST_F(NearEntitiesGathererTest, DeadEntriesReadNullAndOnlyOneGathererAtATime)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"!EntitiesInUse", "EntitiesInUse"};
    Entity* doomed = Make("Doomed", Vector(1, 0, 1, 1), 0.5f, 1);
    testing::internal::CaptureStderr();
    {
        NearEntitiesGatherer gatherer;
        EXPECT_TRUE(NearEntitiesGatherer::IsInUse());
        gatherer.InitWithEntitiesWhoseBoxIsWithinRange2D(1, Vector(0, 0, 0, 1), 5.0f);
        EXPECT_EQ(NearEntitiesGatherer::GetEntitiesNumber(), 1);
        gEntityManager.DestroyEntity(doomed);
        EXPECT_EQ(NearEntitiesGatherer::GetEntity(0), nullptr);
        // A second gatherer is reported and still works; destroying it
        // clears the flag, so the first one's end is reported too.
        NearEntitiesGatherer second;
        second.InitWithEntitiesWhoseBoxIsWithinRange2D(1, Vector(0, 0, 0, 1), 5.0f);
        EXPECT_EQ(NearEntitiesGatherer::GetEntitiesNumber(), 0);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("There must not be more than one NearEntitiesGatherer at any time."), std::string::npos) << err;
    EXPECT_NE(err.find("Invalid state."), std::string::npos) << err;
    EXPECT_FALSE(NearEntitiesGatherer::IsInUse());
}
}  // namespace
