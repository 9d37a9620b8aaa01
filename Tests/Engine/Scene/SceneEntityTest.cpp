#include <gtest/gtest.h>

#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTriggerSupport.h"
#include "Engine/Scene/SceneEntity.h"
#include "Engine/Scene/SceneParametersEntity.h"

TEST(SceneEntity, ActivatesTheNamedSceneParametersBox)
{
    SimpleGUID boxGuid, plainGuid;
    boxGuid.Bytes[15] = 0x61;
    plainGuid.Bytes[15] = 0x62;
    SceneParametersEntity box;
    box.SetGUID(boxGuid);
    Entity plain;
    plain.SetGUID(plainGuid);

    SceneEntity root;
    root.ActiveSceneParamBox = boxGuid;
    root.ActivateSceneParameters();
    EXPECT_EQ(SceneParametersEntity::GetActiveOverride(), &box);

    // A GUID naming an entity of another kind falls back to the defaults.
    root.ActiveSceneParamBox = plainGuid;
    root.ActivateSceneParameters();
    EXPECT_EQ(SceneParametersEntity::GetActiveOverride(), nullptr);

    box.ActivateOverrideParams();
    SceneParametersEntity::DeactivateOverrideParams();
    EXPECT_EQ(SceneParametersEntity::GetActiveOverride(), nullptr);
}

TEST(SceneEntity, PassesItsHeightRangeAfterALoadOrAnEdit)
{
    SceneEntity root;
    root.OnAfterDeserialize(0);
    EXPECT_EQ(gEntityManager.GetMinimumHeight(), -25.0f);
    EXPECT_EQ(gEntityManager.GetMaximumHeight(), 200.0f);
    root.UniverseBoxMaxY = 120.0f;
    root.OnPropertyChanged("Universe bbox max y");
    EXPECT_EQ(gEntityManager.GetMaximumHeight(), 120.0f);
}

TEST(EntityTriggerSupport, OnlyRegisteredEntitiesAreListedOnce)
{
    Entity mover, bystander;
    EntityTriggerSupport::Register(&mover);
    EntityTriggerSupport::OnEntityMoved(&mover);
    EntityTriggerSupport::OnEntityMoved(&mover);
    EntityTriggerSupport::OnEntityMoved(&bystander);
    EXPECT_EQ(EntityTriggerSupport::GetTableSize(), 1);
    EntityTriggerSupport::CheckTriggerTable();
    EXPECT_EQ(EntityTriggerSupport::GetTableSize(), 0);
    EntityTriggerSupport::OnEntityMoved(&mover);
    EntityTriggerSupport::Unregister(&mover);
    EXPECT_FALSE(EntityTriggerSupport::IsRegistered(&mover));
    EXPECT_EQ(EntityTriggerSupport::GetTableSize(), 0);
    EntityTriggerSupport::ClearTriggerTable();
}
