// The danger decorator over a path of one stairs step whose module stands
// in a three-floor scene: the strict distance boundary, the floors that
// count, the staging and its undoing; and the position-conflict switch.
#include <gtest/gtest.h>

#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/OstrakShelter.h"
#include "Ostrak/Shelter/OstrakShelterPathfinder.h"
#include "Tests/Ostrak/Tasks/OstrakTaskFakes.h"
#include "Tests/Ostrak/Tasks/OstrakTaskFixture.h"

namespace
{
class OstrakBTTaskPathDangerTest : public TaskTest::TaskFixture
{
protected:
    void SetUp() override
    {
        TaskFixture::SetUp();
        // Floors 0, 1 and 2, four units high each.
        for (int level = 0; level < 3; ++level)
        {
            OstrakSceneRoom room;
            room.Box = BoundingBox4(Vector(0, -10, 4.0f * level, 1), Vector(20, 10, 4.0f * level + 4.0f, 1));
            room.Level = level;
            gOstrakScene->GetRooms().Add(room);
        }
        // The stairs module, centred at (10, 0, 2) on floor 0.
        ModuleTemplate.SetName("Rooms/Stairs");
        Module = static_cast<OstrakRoomEntity*>(gEntityManager.CreateEntity(&ModuleTemplate, nullptr, Matrix::ONE, 0));
        Module->SetLocalBoundingBox(BoundingBox4(Vector(-1, -1, -1, 1), Vector(1, 1, 1, 1)));
        Module->SetGlobalPosition(Vector(10, 0, 2, 1));
        OstrakWalkingEdge edge;
        OstrakEdgeRecord* record = gOstrakScene->GetShelter()->GetOrCreateEdgeRecord(edge, true);
        ASSERT_NE(record, nullptr);
        record->OwnerRoom = SafePointer<OstrakRoomEntity>(Module);
        OstrakPathPoint start;
        OstrakPathPoint stairs;
        stairs.LinkType = OSTRAK_LINK_STAIRS;
        stairs.EdgeRecordIndex = edge.EdgeRecordIndex;
        Path.Add(start);
        Path.Add(stairs);
        Character->GetHost().AddComponent(new TaskTest::Fake({OSTRAK_EVENT_GETMOVEMENTPATH}, [this](uint32_t, void* data) {
            *static_cast<const DynArray<OstrakPathPoint>**>(data) = &Path;
        }));
        // A dweller with a body.
        Dweller = MakeItem("Dweller", 0.0f);
        BodyTemplate.Type = ENTITY_MESH;
        Entity* body = gEntityManager.CreateEntity(&BodyTemplate, Dweller, Matrix::ONE, 0);
        body->RaiseFlags(ENTITYFLAG_COMPOUNDCHILD, false);
        gOstrakScene->AddDweller(Dweller);
    }
    void Place(float x, float z) { Dweller->SetGlobalPosition(Vector(x, 0, z, 1)); }

    OstrakRoomEntityTemplate ModuleTemplate;
    MeshTemplate BodyTemplate;
    OstrakRoomEntity* Module = nullptr;
    OstrakItemEntity* Dweller = nullptr;
    DynArray<OstrakPathPoint> Path;
};

TEST_F(OstrakBTTaskPathDangerTest, ADwellerStrictlyWithinTheDistanceOnANearFloorMakesThePassageDangerous)
{
    auto* danger = Run(new BTTaskOstrakEntityIsDangerModuleOnMyPathDecorator(), true);
    Place(11.5f, 2.0f);
    // With every switch off nothing is dangerous.
    EXPECT_EQ(danger->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    danger->IsLadderDanger = true;
    EXPECT_EQ(danger->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    danger->IsStairsDanger = true;
    struct Case
    {
        float x, z, distance;
        bool dangerous;
    } cases[] = {
        {11.9f, 2.0f, 2.0f, true},
        {12.0f, 2.0f, 2.0f, false},   // exactly at the distance: strict
        {10.0f, 4.5f, 15.0f, true},   // the floor above counts
        {10.0f, 8.5f, 15.0f, false},  // two floors up does not
        {10.0f, 14.0f, 15.0f, true},  // outside every room: always counts
    };
    for (const Case& c : cases)
    {
        Place(c.x, c.z);
        danger->DistanceFromModuleToDweller = c.distance;
        EXPECT_EQ(danger->OnCheckCondition(&Context, 0) == BEHAVIOUR_SUCCESS, c.dangerous) << c.x << " " << c.z;
        danger->InvertCondition = true;
        EXPECT_EQ(danger->OnCheckCondition(&Context, 0) == BEHAVIOUR_SUCCESS, !c.dangerous) << c.x << " " << c.z;
        danger->InvertCondition = false;
    }
    // Without a path nothing is found.
    Path.Clear();
    Place(11.0f, 2.0f);
    EXPECT_EQ(danger->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
}

// Saving the module stages it over the earlier target; a rejected branch
// puts that back; a started one publishes it. Inverted, nothing is staged.
TEST_F(OstrakBTTaskPathDangerTest, TheModuleIsStagedAndUndone)
{
    auto* danger = Run(new BTTaskOstrakEntityIsDangerModuleOnMyPathDecorator(), true);
    danger->IsStairsDanger = true;
    danger->SaveModuleAsTargetAndPosition = true;
    Place(11.0f, 2.0f);
    SetTarget("ConditionAttackTarget", Dweller);
    Destination("ConditionGoToDestination").Transform.LoadTranslation(Vector(-4, 0, 0, 1));

    danger->InvertCondition = true;
    EXPECT_EQ(danger->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    EXPECT_EQ(TargetIn("ConditionAttackTarget"), Dweller);
    danger->InvertCondition = false;

    ASSERT_EQ(danger->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(TargetIn("ConditionAttackTarget"), Module);
    EXPECT_FLOAT_EQ(Destination("ConditionGoToDestination").Transform.v[3].x, 10.0f);
    EXPECT_FLOAT_EQ(Destination("ConditionGoToDestination").Transform.v[3].z, 2.0f);
    danger->OnConditionRejected(&Context, 0);
    EXPECT_EQ(TargetIn("ConditionAttackTarget"), Dweller);
    EXPECT_FLOAT_EQ(Destination("ConditionGoToDestination").Transform.v[3].x, -4.0f);

    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    EXPECT_EQ(TargetIn("AttackTarget"), Module);
    EXPECT_FLOAT_EQ(Destination("GoToDestination").Transform.v[3].x, 10.0f);
}

// The decorator form leaves the switch opposite to its property when the
// branch ends, even when the switch held that value before.
TEST_F(OstrakBTTaskPathDangerTest, TheConflictSwitchEndsOppositeToItsProperty)
{
    BTTaskOstrakEntitySetResolvePositionConflicts set;
    set.ResolvePositionConflicts = true;
    EXPECT_EQ(set.OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_TRUE(Character->ResolvePositionConflicts);

    auto* around = Run(new BTTaskOstrakEntitySetResolvePositionConflictsDecorator(), true);
    around->ResolvePositionConflicts = true;
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    EXPECT_TRUE(Character->ResolvePositionConflicts);
    Child->Result = BEHAVIOUR_SUCCESS;
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_SUCCESS);
    EXPECT_FALSE(Character->ResolvePositionConflicts);
}
}  // namespace
