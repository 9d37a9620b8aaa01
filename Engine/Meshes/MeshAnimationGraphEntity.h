// MeshAnimationGraphEntity (entity type 15): drives one node of a mesh's
// animation tree through a graph of named animation states. So far the
// controlled mesh and node and the start request; the graph's states come
// with the animation graph, until then every state is undefined. Game thread
// only.
#pragma once

#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityTemplate.h"

class MeshEntity;

class MeshAnimationGraphTemplate : public EntityTemplate
{
    RTTI_DECLARE_CLASS(MeshAnimationGraphTemplate)
public:
    MeshAnimationGraphTemplate();
    ~MeshAnimationGraphTemplate() override = default;

    const char* GetClassName() const override { return "MeshAnimationGraphTemplate"; }
    Entity* CreateEntity() override;
    const char* GetEntityClassName() const override { return "MeshAnimationGraphEntity"; }
};

class MeshAnimationGraphEntity : public Entity
{
    RTTI_DECLARE_CLASS(MeshAnimationGraphEntity)
public:
    MeshAnimationGraphEntity() { SetTypeId(ENTITY_ANIMATIONGRAPH); }
    ~MeshAnimationGraphEntity() override = default;

    // The mesh (held weakly) and the node of its animation tree the graph drives.
    void SetControlledMesh(MeshEntity* mesh, const char* nodeName = "root");
    // Plays the animation in the state, or moves the graph towards it; an
    // unknown state logs "Undefined animation state %s in entity %s".
    void StartAnimation(const char* animationName, const char* stateName);

    MeshEntity* GetControlledMesh() const { return ControlledMesh.Get(); }
    const NameString& GetControlledNode() const { return ControlledNode; }

private:
    SafePointer<MeshEntity> ControlledMesh;
    NameString ControlledNode;
};
