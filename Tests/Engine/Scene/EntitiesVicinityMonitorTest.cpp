// The vicinity monitor beside a brute-force model (Tests/scripts/vicinity_model.py)
// over random entities, groups and test positions, and its edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Engine/Scene/EntitiesVicinityMonitor.h"
#include "Tests/Core/MathTestSupport.h"
#include "Tests/Engine/Scene/EntityTestSupport.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// Turns the near or the far list into indices into the entities vector, so that it can be compared
// with the model's answer. A destroyed entity's slot holds null, so a stale pointer to it in the
// list is not found and fails the test.
std::set<int> Listed(const EntitiesVicinityMonitor& monitor, bool near, const std::vector<Entity*>& entities)
{
    std::set<int> out;
    const int count = near ? monitor.GetEntitiesChangedToNearNumber() : monitor.GetEntitiesChangedToFarNumber();
    for (int i = 0; i < count; ++i)
    {
        Entity* e = near ? monitor.GetEntityChangedToNear(i) : monitor.GetEntityChangedToFar(i);
        const auto found = std::find(entities.begin(), entities.end(), e);
        EXPECT_NE(found, entities.end());
        const int index = static_cast<int>(found - entities.begin());
        EXPECT_TRUE(out.insert(index).second) << "listed twice: " << index;
    }
    return out;
}

std::set<int> Indices(const std::vector<std::string>& fields)
{
    std::set<int> out;
    // Field 0 is the keyword, so a line with nothing after it gives an empty set.
    for (size_t i = 1; i < fields.size(); ++i)
        out.insert(std::stoi(fields[i]));
    return out;
}

using VicinityMonitorTest = EntitySceneTest;
}  // namespace

TEST_F(VicinityMonitorTest, MatchesTheBruteForceModel)
{
    for (int seed : {1, 2, 3, 17, 99})
    {
        // The last argument, 16, must agree with the number of calculations checked after the
        // loop.
        const auto lines = MathTest::SplitLines(MathTest::RunPythonScript(
            "vicinity_model.py", std::to_string(seed) + " 120 16"));
        ASSERT_FALSE(lines.empty());
        std::vector<Entity*> entities;
        // Each seed gets a new monitor, so nothing counted as near under one seed carries over to
        // the next.
        EntitiesVicinityMonitor monitor;
        int calculations = 0;
        for (size_t l = 0; l < lines.size(); ++l)
        {
            const auto& f = lines[l];
            if (f[0] == "entity")
            {
                // Fields 2 to 4 are the position and field 5 is the group. Later lines refer to an
                // entity by the order in which it was made here.
                Entity* e = Make(nullptr, nullptr,
                                 TranslationMatrix(std::stof(f[2]), std::stof(f[3]), std::stof(f[4])));
                e->SetGroup(static_cast<uint32_t>(std::stoul(f[5])));
                entities.push_back(e);
            }
            else if (f[0] == "init")
                monitor.Init(static_cast<uint32_t>(std::stoul(f[1])));
            else if (f[0] == "destroy")
            {
                // The slot is set to null through the reference rather than erased, because
                // erasing would shift the indices of all later entities.
                Entity*& e = entities[std::stoul(f[1])];
                e->Destroy();
                e = nullptr;
            }
            else if (f[0] == "pos")
                monitor.AddTestPosition(Vector(std::stof(f[1]), std::stof(f[2]), std::stof(f[3]), 1.0f),
                                        std::stof(f[4]));
            else if (f[0] == "calc")
            {
                monitor.CalculateEntitiesVicinityChange();
                // A calculation uses up the test positions, so each round has to add its own.
                EXPECT_EQ(monitor.GetTestPositionCount(), 0);
                // Two answer lines follow each calc line, the near list and then the far list;
                // this makes sure both exist before they are read.
                ASSERT_LT(l + 2, lines.size());
                EXPECT_EQ(Listed(monitor, true, entities), Indices(lines[l + 1])) << seed << " calc " << calculations;
                EXPECT_EQ(Listed(monitor, false, entities), Indices(lines[l + 2])) << seed << " calc " << calculations;
                // Steps over the two answer lines; the loop's own increment then moves past the
                // calc line.
                l += 2;
                ++calculations;
            }
        }
        // Catches output with too few calc lines, which would otherwise pass with little or
        // nothing compared.
        EXPECT_EQ(calculations, 16);
        // Survivors are destroyed so that the next seed's monitor does not find them.
        for (Entity* e : entities)
            if (e)
                e->Destroy();
    }
}

TEST_F(VicinityMonitorTest, EdgeCases)
{
    const TestSupport::ExpectedAssertions assertionsExpected{
        "index >= 0 && index < EntitiesChangedToFar.Size()",
        "index >= 0 && index < EntitiesChangedToNear.Size()",
        "other.PrevNearEntities.Size()==0 && other.EntitiesChangedToNear.Size()==0 && other.EntitiesChangedToFar.Size()==0",
        "other.SearchedEntitiesGroupMask==ENTITYGROUP_NONE && other.TestPositions.Size()==0"};
    Entity* onCircle = Make("onCircle", nullptr, TranslationMatrix(10, 0, 0));
    // Its height of 150 does not count: on the ground it is only 3 away from the first position.
    Entity* high = Make("high", nullptr, TranslationMatrix(0, 150, 3));
    // It is well within the radius, but its group 2 is outside the mask 1, so it must not be
    // listed.
    Entity* other = Make("other", nullptr, TranslationMatrix(1, 0, 1));
    onCircle->SetGroup(1);
    high->SetGroup(1);
    other->SetGroup(2);

    EntitiesVicinityMonitor monitor;
    monitor.Init(1);
    // At exactly the radius, and far above: near; near to two positions: once.
    monitor.AddTestPosition(Vector(0, 0, 0, 1), 10.0f);
    // From here onCircle is 5 away and high is sqrt(25 + 9), about 5.83, both within 6. Each
    // entity is thus near to both positions and must still be listed once.
    monitor.AddTestPosition(Vector(5, -40, 0, 1), 6.0f);
    EXPECT_EQ(monitor.GetTestPositionCapacity(), 2);  // grows by one at a time
    monitor.CalculateEntitiesVicinityChange();
    EXPECT_EQ(monitor.GetEntitiesChangedToNearNumber(), 2);
    EXPECT_EQ(monitor.GetEntitiesChangedToFarNumber(), 0);

    // Still near: no change; then a calculation without positions: all far.
    monitor.AddTestPosition(Vector(0, 0, 0, 1), 10.0f);
    monitor.CalculateEntitiesVicinityChange();
    EXPECT_EQ(monitor.GetEntitiesChangedToNearNumber(), 0);
    // The calculation before used up its position, so this one has none and both entities turn
    // far.
    monitor.CalculateEntitiesVicinityChange();
    EXPECT_EQ(monitor.GetEntitiesChangedToFarNumber(), 2);

    // Mask 0 finds nothing.
    monitor.Init(ENTITYGROUP_NONE);
    // A radius of 100 covers all three entities, so only the empty mask can keep them out.
    monitor.AddTestPosition(Vector(0, 0, 0, 1), 100.0f);
    monitor.CalculateEntitiesVicinityChange();
    EXPECT_EQ(monitor.GetEntitiesChangedToNearNumber(), 0);
    EXPECT_EQ(monitor.GetEntitiesChangedToFarNumber(), 0);

    // Out-of-range indices answer null with a report.
    const std::string err = StderrOf([&] {
        EXPECT_EQ(monitor.GetEntityChangedToNear(0), nullptr);
        EXPECT_EQ(monitor.GetEntityChangedToFar(-1), nullptr);
    });
    EXPECT_NE(err.find("Assertion failed"), std::string::npos);

    // A copy is empty; copying a monitor in use is reported.
    EntitiesVicinityMonitor used;
    // After the calculation this monitor holds near entities and a mask, which is what the copy
    // constructor objects to.
    used.Init(1);
    used.AddTestPosition(Vector(0, 0, 0, 1), 10.0f);
    used.CalculateEntitiesVicinityChange();
    std::string copyErr = StderrOf([&] {
        EntitiesVicinityMonitor copy(used);
        EXPECT_EQ(copy.GetSearchedEntitiesGroupMask(), uint32_t(ENTITYGROUP_NONE));
        // The copy's mask is empty, so even a position near two entities finds nothing.
        copy.AddTestPosition(Vector(0, 0, 0, 1), 10.0f);
        copy.CalculateEntitiesVicinityChange();
        EXPECT_EQ(copy.GetEntitiesChangedToNearNumber(), 0);
    });
    EXPECT_NE(copyErr.find("other.PrevNearEntities.Size()==0"), std::string::npos);
    copyErr = StderrOf([&] {
        // A monitor that was never used can be copied without any report.
        EntitiesVicinityMonitor fresh;
        EntitiesVicinityMonitor copy(fresh);
        EXPECT_EQ(copy.GetTestPositionCount(), 0);
    });
    EXPECT_EQ(copyErr, "");
}
