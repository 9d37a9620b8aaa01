#include "Engine/Meshes/MeshEntity.h"

#include "Core/GameConsole.h"
#include "Engine/Scene/EntityRenderingContext.h"

RTTIPropertyManager* MeshEntity::GetPropertyManager() const
{
    return BuildPropertyManager();
}

// Made only by its template: no factory entry.
RTTI_IMPLEMENT_BUILDER(MeshEntity, Entity::BuildPropertyManager(), "Entity", "Entity showing a mesh template",
                       (manager->CreateFunction = &RTTIRegistration::Create<MeshEntity>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<MeshEntity>))

void MeshEntity::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

MeshEntity::MeshEntity() = default;

MeshEntity::~MeshEntity()
{
    for (const MountedEntity& mounted : MountedEntities)
        if (Entity* e = mounted.Ent.Get())
            e->SetMountedToBone(false);
}

void MeshEntity::SetShaderPreset(const NameString& name, uint32_t flags)
{
    (void)flags;
    ShaderPreset = name;
    // The template's rendering data lists no presets yet: every name selects
    // the first one.
    ShaderPresetIndex = 0;
}

void MeshEntity::SetLocalColor(const Vector& color)
{
    LocalColor = HDRColor::FromVector(color);
    if (RenderingContext)
        RenderingContext->SetColor(color.x, color.y, color.z, color.w);
}

void MeshEntity::SetLightmapMapping(const LightmapMapping& mapping)
{
    LmMapping = mapping;
}

bool MeshEntity::StartAnimation(const char* nodeName, const char* animationName, const AnimationPlayParams& params)
{
    if (!animationName || !animationName[0])
        return false;
    StartedAnimation started;
    started.Node.Set(nodeName);
    started.Animation.Set(animationName);
    started.Flags = params.Flags;
    started.BlendInTime = params.BlendInTime;
    started.StartTime = params.StartTime;
    StartedAnimations.Add(started);
    return true;
}

bool MeshEntity::MountEntityByName(const char* boneName, Entity* child, const Matrix& offset,
                                   uint32_t faceCameraMode)
{
    (void)faceCameraMode;
    if (!BR_CHECK(child))
        return false;
    if (child->GetParent() != this)
    {
        GameConsole::PrintError(2, "Cannot mount %s to %s in %s because only children can be mounted",
                                child->GetNameText(), boneName ? boneName : "", GetNameText());
        return false;
    }
    if (child->GetStateFlags() & ENTITYSTATE_MOUNTEDTOBONE)
    {
        GameConsole::PrintError(2, "Entity %s has already been mounted to some other entity", child->GetNameText());
        return false;
    }
    MountedEntity mounted;
    mounted.Ent = child;
    mounted.Bone.Set(boneName);
    mounted.Offset = offset;
    MountedEntities.Add(mounted);
    child->SetMountedToBone(true);
    return true;
}

void MeshEntity::UnmountEntity(Entity* child)
{
    for (int i = MountedEntities.Size() - 1; i >= 0; --i)
    {
        Entity* e = MountedEntities[i].Ent.Get();
        if (e == child || !e)
            MountedEntities.Remove(i);
    }
    if (child)
        child->SetMountedToBone(false);
}
