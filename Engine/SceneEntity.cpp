/*
 * Applies the scene's parameter box by GUID and passes the world's y range to gEntityManager after
 * loading and after property changes.
 */
#include "Engine/SceneEntity.h"

#include "Engine/EntityManager.h"
#include "Engine/SceneParametersEntity.h"

void SceneEntity::ActivateSceneParameters()
{
    // A zero GUID skips the lookup; a missing entity or one of another type ends in
    // DeactivateOverrideParams.
    Entity* box = ActiveSceneParamBox.IsZero() ? nullptr : gEntityManager.FindEntityByGUID(ActiveSceneParamBox);
    if (box && box->GetTypeId() == ENTITY_SCENEPARAMBOX)
        static_cast<SceneParametersEntity*>(box)->ActivateOverrideParams();
    else
        SceneParametersEntity::DeactivateOverrideParams();
}

void SceneEntity::OnAfterDeserialize(uint32_t flags)
{
    Entity::OnAfterDeserialize(flags);
    PassHeightRange();
}

void SceneEntity::OnPropertyChanged(const char* propertyName)
{
    Entity::OnPropertyChanged(propertyName);
    PassHeightRange();
}

void SceneEntity::PassHeightRange()
{
    gEntityManager.SetHeightRange(UniverseBox.Min.y, UniverseBox.Max.y);
}
