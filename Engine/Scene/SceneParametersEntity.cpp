#include "Engine/Scene/SceneParametersEntity.h"

#include "Core/SafePointer.h"

namespace
{
SafePointer<SceneParametersEntity>& ActiveOverride()
{
    static SafePointer<SceneParametersEntity> active;
    return active;
}
}  // namespace

SceneParametersEntity::~SceneParametersEntity() = default;

void SceneParametersEntity::ActivateOverrideParams()
{
    ActiveOverride() = this;
}

void SceneParametersEntity::DeactivateOverrideParams()
{
    ActiveOverride().Reset();
}

SceneParametersEntity* SceneParametersEntity::GetActiveOverride()
{
    return ActiveOverride().Get();
}
