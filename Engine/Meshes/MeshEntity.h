// MeshEntity: the entity that shows a MeshTemplate (ENTITY_MESH). It keeps
// the appearance an instance was given (shader preset, local colour,
// lightmap mapping), the animations started on it and the entities mounted
// on its bones, and forwards what the renderer needs to its rendering
// context. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/HDRColor.h"
#include "Core/Matrix.h"
#include "Core/NameString.h"
#include "Engine/Graphics/LightmapMapping.h"
#include "Engine/Meshes/AnimationPlayParams.h"
#include "Engine/Scene/Entity.h"

class MeshEntity : public Entity
{
    RTTI_DECLARE_CLASS(MeshEntity)
public:
    // One animation started on the entity, as asked.
    struct StartedAnimation
    {
        NameString Node;
        NameString Animation;
        uint32_t Flags = 0;
        float BlendInTime = 0.0f;
        float StartTime = 0.0f;
    };
    // One entity mounted on a bone.
    struct MountedEntity
    {
        SafePointer<Entity> Ent;
        NameString Bone;
        Matrix Offset;
    };

    MeshEntity();
    ~MeshEntity() override;

    const HDRColor& GetLocalColor() const override { return LocalColor; }

    // Stores the preset name and selects the preset's index (an unknown name
    // falls back to the default preset, else to index 0).
    void SetShaderPreset(const NameString& name, uint32_t flags);
    const NameString& GetShaderPreset() const { return ShaderPreset; }
    uint32_t GetShaderPresetIndex() const { return ShaderPresetIndex; }
    // Packs the colour and gives it unchanged to the rendering context.
    void SetLocalColor(const Vector& color);
    void SetLocalColor(const HDRColor& color) { SetLocalColor(color.ToVector()); }
    void SetLightmapMapping(const LightmapMapping& mapping);
    const LightmapMapping& GetLightmapMapping() const { return LmMapping; }

    // Starts a named animation on a node of the animation tree; false when it
    // cannot be started.
    bool StartAnimation(const char* nodeName, const char* animationName, const AnimationPlayParams& params);
    const DynArray<StartedAnimation>& GetStartedAnimations() const { return StartedAnimations; }

    // Mounts a child entity on a bone: "Cannot mount %s to %s in %s because
    // only children can be mounted" for an entity that is not a child.
    bool MountEntityByName(const char* boneName, Entity* child, const Matrix& offset, uint32_t faceCameraMode);
    void UnmountEntity(Entity* child);
    const DynArray<MountedEntity>& GetMountedEntities() const { return MountedEntities; }

protected:
    HDRColor LocalColor = HDRColor::WHITE;
    NameString ShaderPreset;
    uint32_t ShaderPresetIndex = 0;
    LightmapMapping LmMapping = LightmapMapping::GetDefault();
    DynArray<StartedAnimation> StartedAnimations;
    DynArray<MountedEntity> MountedEntities;
};
