// TriggerEntity: an invisible volume that keeps the sorted list of the
// entities inside it and tells its script ("OnEnter", "OnExit",
// "OnCleared") or its gameplay delegate when the list changes. A trigger
// whose parent is a trigger is a sub-trigger: the top trigger of such a tree
// counts in how many of its sub-triggers an entity is and reports only the
// first enter and the last exit. The decisions are made by the per-step
// check of EntityTriggerSupport. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Engine/Scene/Entity.h"

class TriggerTemplate;

class TriggerEntity : public Entity
{
    RTTI_DECLARE_CLASS(TriggerEntity)

public:
    struct InsideEntry
    {
        Entity* Ent;
        int32_t Counter;  // sub-triggers holding the entity (1 without sub-triggers)
    };

    // Raises ENTITYFLAG_POSTFSE.
    TriggerEntity();
    ~TriggerEntity() override;

    // Raises ENTITYFLAG_POSTFSE again after loading.
    void OnAfterDeserialize(uint32_t flags) override;
    // Exits every entity inside (ExitAll), then the base.
    void Destroy() override;
    // The base, then the local box is multiplied by the template's Scale.
    void SetTemplate(EntityTemplate* entityTemplate, uint32_t creationFlags) override;
    void DebugDraw(uint32_t renderFlags) override;
    // The base, then CheckInside.
    void OnGlobalTransformChanged() override;

    // ---- The volume tests (now, without changing the list).
    bool IsInside(Entity* entity);
    bool IsPositionInside(const Vector& point);
    // Sphere: the point itself and true when it is inside (local squared
    // length up to 1.001), else the nearest surface point and false. Box:
    // the nearest point of the box, true when within 0.01 on every axis.
    bool GetClosestPoint(const Vector& point, Vector& out);

    // ---- Script operations.
    int GetEntitiesInsideCount() const { return EntitiesInside.Size(); }
    // Null (after an assertion) out of range.
    Entity* GetEntityInside(int index) const;
    bool IsActive() const { return Active; }
    // On: the candidates around it are marked; off: every entity exits.
    void Activate(bool on);
    // Empties the list (children that are triggers first) without exits;
    // then one "OnCleared".
    void ClearInsideList();
    // Marks the entities inside and every entity with a trigger helper in
    // the grid cells the trigger covers; nothing while inactive.
    void CheckInside();
    void SetPositionMaxRange(float range);
    float GetPositionMaxRange() const { return PositionMaxRange; }
    static void ClearAllTriggers();
    static void RecheckAllTriggers();

    // ---- The list operations of the check.
    // The entity enters (sub-triggers report through their top trigger).
    void OnEnter(Entity* entity);
    // The entity exits; an entity that is not listed is reported and nothing changes.
    void OnExit(Entity* entity);
    // The same without any notification (an entity going away while the
    // trigger is inactive).
    void RemoveSilently(Entity* entity);
    // Exits of every entity inside, children that are triggers first.
    void ExitAll();
    // The last trigger reached going up the parents that are triggers.
    TriggerEntity* GetTopTrigger();
    // Index of the entity's entry, or -1.
    int FindInside(const Entity* entity) const;
    const DynArray<InsideEntry>& GetEntitiesInside() const { return EntitiesInside; }
    TriggerTemplate* GetTriggerTemplate() const;

    DynArray<InsideEntry> EntitiesInside;  // sorted by entity address
    float PositionMaxRange = 0.0f;
    bool Active = true;
    char* CustomUserData = nullptr;  // owned

private:
    // The place after every entry whose entity is at or below the address.
    int UpperBound(const Entity* entity) const;
    void Notify(const char* method, Entity* entity);
    void Exit(Entity* entity, bool notify);
};

// Radius of an entity for triggers in mode "Position with radius"; only for
// entities with a trigger helper (asserts "f >= 0.f").
void Entity_SetRadiusForTrigger(Entity* entity, float radius);
float Entity_GetRadiusForTrigger(const Entity* entity);
