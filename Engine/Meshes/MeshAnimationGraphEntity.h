// MeshAnimationGraphEntity (entity type 15): drives one node of a mesh's
// animation tree through a graph of named animation states. The template
// holds the states and the transitions between them (each played by one
// animation of the mesh); the entity walks the shortest chain of
// transitions to a requested state, one animation after the other. Game
// thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Engine/Meshes/BaseAnimation.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityTemplate.h"

class MeshEntity;
class MeshAnimationGraphEntity;

struct MeshAnimationGraphStateTransition
{
    RTTI_DECLARE_RECORD(MeshAnimationGraphStateTransition)
    typedef void DynArrayClassElementTag;

    NameString ToState;
    NameString Animation;
    int32_t ToStateIndex = -1;  // index in States, -1 when no state has that name
};

struct MeshAnimationGraphState
{
    RTTI_DECLARE_RECORD(MeshAnimationGraphState)
    typedef void DynArrayClassElementTag;

    NameString Name;
    DynArray<MeshAnimationGraphStateTransition> Transitions;
};

class MeshAnimationGraphTemplate : public EntityTemplate
{
    RTTI_DECLARE_CLASS(MeshAnimationGraphTemplate)
public:
    // A search visits state indices below this.
    static constexpr int32_t MAX_STATES = 1024;

    MeshAnimationGraphTemplate();
    ~MeshAnimationGraphTemplate() override;

    const char* GetClassName() const override { return "MeshAnimationGraphTemplate"; }
    Entity* CreateEntity() override;
    const char* GetEntityClassName() const override { return "MeshAnimationGraphEntity"; }
    // Any property change rebuilds the states from the definition text.
    void OnPropertyChanged(const char* propertyName) override;
    bool ReadBinaryData(TemplateBinaryReader& reader, uint32_t dataVersion) override;

    // Replaces the definition text ("from to animation" per line) and
    // rebuilds the states from it.
    void SetDefinition(const char* text);
    // States in order of first mention; every destination is a state.
    void RebuildFromDefinition();
    // Every transition's destination index (after loading and rebuilds).
    void ResolveIndices();
    int32_t FindState(const NameString& name) const;
    const DynArray<MeshAnimationGraphState>& GetStates() const { return States; }

private:
    char* Definition = nullptr;  // owned
    DynArray<MeshAnimationGraphState> States;
};

class MeshAnimationGraphEntity : public Entity
{
    RTTI_DECLARE_CLASS(MeshAnimationGraphEntity)
public:
    MeshAnimationGraphEntity();
    ~MeshAnimationGraphEntity() override = default;

    // The mesh (held weakly) and the node of its animation tree the graph drives.
    void SetControlledMesh(MeshEntity* mesh, const char* nodeName = "root");
    // In the current state (or with none yet): plays the animation (and
    // enters the state). Otherwise queues the shortest chain of states to
    // the requested one and plays its first transition; an unknown state
    // logs "Undefined animation state %s in entity %s", one without a path
    // does nothing.
    void StartAnimation(const char* animationName, const char* stateName);
    // The template binding; the queue is emptied.
    void SetTemplate(EntityTemplate* entityTemplate, uint32_t creationFlags) override;
    void ChangeTemplate(EntityTemplate* entityTemplate) override;
    // Enters the next queued state by its transition animation; called when
    // the previous transition reports finishing.
    virtual void PlayNextTransition();

    MeshEntity* GetControlledMesh() const { return ControlledMesh.Get(); }
    const NameString& GetControlledNode() const { return ControlledNode; }
    const NameString& GetCurrentState() const { return CurrentState; }
    // States still to be entered, the next one last.
    const DynArray<NameString>& GetQueue() const { return Queue; }

private:
    // Each finishing transition advances the chain by one state.
    class TransitionCallback : public AnimationCallbackObject
    {
    public:
        explicit TransitionCallback(MeshAnimationGraphEntity& owner) : Owner(owner) {}
        void OnAnimationFinishing(int32_t, bool) override { Owner.PlayNextTransition(); }

    private:
        MeshAnimationGraphEntity& Owner;
    };

    const MeshAnimationGraphTemplate* GetGraphTemplate() const;
    void PlayInPlace(const char* animationName);
    // Breadth-first from `from` to `to`; fills the queue with the states
    // after `from`, the requested one first.
    void QueueShortestPath(const MeshAnimationGraphTemplate& graph, int32_t from, int32_t to);

    TransitionCallback Callback;
    SafePointer<MeshEntity> ControlledMesh;
    NameString ControlledNode;
    NameString CurrentState;
    DynArray<NameString> Queue;
    int32_t AnimationCounter = 0;
};
