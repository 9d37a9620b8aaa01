#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ostrak/Components/OstrakSpawnPointComponent.h"
#include "Support/OstrakLocationTestSupport.h"

namespace
{
struct PointSpec
{
    const char* Name;
    bool UseGroup;
    const char* Group;
    std::vector<const char*> Reserved;
};

class OstrakSpawnPointComponentTest : public LocationTest::SceneFixture
{
protected:
    OstrakGameEntity* MakePoint(const PointSpec& spec)
    {
        auto* config = new OstrakSpawnPointComponentConfig();
        config->UseGroup = spec.UseGroup;
        config->GroupName = NameString(spec.Group);
        for (const char* name : spec.Reserved)
            config->EntityNames.Add(NameString(name));
        OstrakGameEntity* point = static_cast<OstrakGameEntity*>(
            gEntityManager.CreateEntity(&CharacterTemplate, nullptr, Matrix::ONE, 0));
        point->SetName(spec.Name);
        point->AdditionalComponents.Add(config);
        gOstrakScene->AddEntity(point);
        return point;
    }

    // The names the scene's spawn points gather for the query, in order,
    // and whether a reserved point took it.
    static std::string Gather(const char* group, const char* entity, bool* claimed = nullptr)
    {
        DynArray<SafePointer<Entity>> result;
        OstrakSpawnPointQuery query;
        query.GroupName = NameString(group);
        query.EntityName = NameString(entity);
        query.Result = &result;
        for (int i = 0; i < gOstrakScene->GetSpawnPointCount(); ++i)
            gOstrakScene->GetSpawnPoint(i)->Host.SendEvent(OSTRAK_EVENT_GATHERSPAWNPOINTS, &query, true);
        if (claimed)
            *claimed = query.Claimed;
        std::string names;
        for (SafePointer<Entity>& e : result)
            names += std::string(names.empty() ? "" : " ") + e.Get()->GetName().GetTextSafe();
        return names;
    }
};
}  // namespace

TEST_F(OstrakSpawnPointComponentTest, APointJoinsTheScenesListTaggedWhenItsEntityStarts)
{
    EXPECT_EQ(gOstrakScene->GetSpawnPointCount(), 0);
    OstrakGameEntity* point = MakePoint({"Gate", true, "Yard", {}});
    ASSERT_EQ(gOstrakScene->GetSpawnPointCount(), 1);
    EXPECT_EQ(gOstrakScene->GetSpawnPoint(0), point);
    EXPECT_TRUE(point->HasTag(NameString("SpawnPoint")));
    EXPECT_NE(point->Host.FindComponentByClassName(NameString("OstrakSpawnPointComponent"), false), nullptr);
}

TEST_F(OstrakSpawnPointComponentTest, GroupAndReservedPointsAnswerTheQueryInListOrder)
{
    // Scene order: two yard points, a dock point, a point reserved for the
    // trader, then a third yard point.
    for (const PointSpec& spec : std::vector<PointSpec>{{"Y1", true, "Yard", {}},
                                                        {"Y2", true, "Yard", {}},
                                                        {"D1", true, "Docks", {}},
                                                        {"T", false, "Yard", {"Guard", "Trader"}},
                                                        {"Y3", true, "Yard", {}}})
        MakePoint(spec);

    struct Case
    {
        const char* Group;
        const char* Entity;
        const char* Gathered;
        bool Claimed;
    } cases[] = {
        // The whole group gathers, the reserved point too (no entity named).
        {"Yard", "", "Y1 Y2 T Y3", false},
        {"Docks", "", "D1 T", false},
        {"Nowhere", "", "T", false},
        // A character of a group: only the group's points.
        {"Docks", "Bandit", "D1", false},
        // The reserved character: the reserved point alone, and the yard
        // point after it adds nothing.
        {"Yard", "Trader", "T", true},
        {"Docks", "Guard", "T", true},
    };
    for (const Case& c : cases)
    {
        bool claimed = false;
        EXPECT_EQ(Gather(c.Group, c.Entity, &claimed), c.Gathered) << c.Group << "/" << c.Entity;
        EXPECT_EQ(claimed, c.Claimed) << c.Group << "/" << c.Entity;
    }
}
