// EntitySet: a named, coloured group of entities held by weak references,
// stored with the scene in the compact binary form. Every member keeps the
// sets it belongs to in its EntitySetHelper. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/HDRColor.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/SafePointer.h"
#include "Core/SimpleGUID.h"
#include "Core/Vector.h"

class Entity;
class EntitySet;

// The sets one entity belongs to, sorted by set GUID (each GUID once).
// Created on first need and owned by the entity.
struct EntitySetHelper
{
    // Inserted after every set whose GUID is not greater.
    void AddSet(EntitySet* set);
    // Every occurrence, keeping the order of the rest.
    void RemoveSet(EntitySet* set);
    // Editor markers: one box per set above the position (index < 0: all).
    void DrawMarkers(const Vector& position, int index) const;

    DynArray<EntitySet*> Sets;
};

class EntitySet : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(EntitySet)
public:
    // Empty: no name, zero GUID, colour (0, 0, 0, 0), no members.
    EntitySet() = default;
    // Leaves every member's helper.
    ~EntitySet() override;

    // A new GUID and a random opaque colour.
    void GenerateIdentity();
    void InitNew() { GenerateIdentity(); }
    // Adds a live entity once and records the set in its helper.
    void AddEntity(Entity* entity);
    void RemoveEntity(Entity* entity);
    void ClearEntities();
    // Drops the references to members that no longer exist.
    void PurgeDeadEntities();
    void PruneMembers() { PurgeDeadEntities(); }

    // Members leave and rejoin the set's helpers around a load.
    void OnBeforeDeserialize(uint32_t flags) override;
    void OnAfterDeserialize(uint32_t flags) override;

    // An empty text stores no name.
    void SetName(const char* name);
    const char* GetName() const { return Name; }
    char* const* GetNameAddress() const { return &Name; }
    void SetNameFrom(char* const* name) { SetName(*name); }

    char* Name = nullptr;
    SimpleGUID GUID;
    HDRColor Color;
    DynArray<SafePointer<Entity>> Entities;
};

// Walks entities captured at Init: the members of a set, or every entity
// sharing a set with a given entity (each once, never that entity).
class EntitySetIterator
{
public:
    EntitySetIterator() = default;
    explicit EntitySetIterator(const char* setName) { Init(setName); }
    explicit EntitySetIterator(Entity* entity) { Init(entity); }

    void Init(const char* setName);
    void Init(Entity* entity);
    // The next live entity, null at the end.
    Entity* GetNext();

private:
    void Reset();

    int Index = 0;
    DynArray<SafePointer<Entity>> Entities;
};
