// EntitiesVicinityMonitor: answers, each time a script asks, which entities of
// chosen groups came near to or went away from a set of test positions since
// the previous question. Test positions (a point and a radius) are added
// before each calculation and used up by it; distances count x and z only.
// Game thread only.
#pragma once

#include <cstdint>

#include "Core/BitVector.h"
#include "Core/DynArray.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"

class Entity;

class EntitiesVicinityMonitor
{
public:
    struct TestPosition
    {
        Vector Position;
        float Radius;
        float RadiusSquared;
    };

    EntitiesVicinityMonitor();
    ~EntitiesVicinityMonitor() = default;
    // A copy is always empty; copying a monitor in use is reported.
    EntitiesVicinityMonitor(const EntitiesVicinityMonitor& other);
    EntitiesVicinityMonitor& operator=(const EntitiesVicinityMonitor& other);

    // Sets the group mask and forgets everything else.
    void Init(uint32_t groupMask);
    // As Init, keeping the mask.
    void Reset();
    void AddTestPosition(const Vector& position, float radius);
    // Finds the entities near the test positions, lists the changes against
    // the previous calculation and empties the test positions.
    void CalculateEntitiesVicinityChange();

    int GetEntitiesChangedToNearNumber() const { return EntitiesChangedToNear.Size(); }
    // Null (reported) for an index out of range.
    Entity* GetEntityChangedToNear(int index) const;
    int GetEntitiesChangedToFarNumber() const { return EntitiesChangedToFar.Size(); }
    Entity* GetEntityChangedToFar(int index) const;

    uint32_t GetSearchedEntitiesGroupMask() const { return SearchedEntitiesGroupMask; }
    int GetTestPositionCount() const { return TestPositions.Size(); }
    int GetTestPositionCapacity() const { return TestPositions.GetMaxSize(); }

private:
    uint32_t SearchedEntitiesGroupMask;
    DynArray<TestPosition> TestPositions;
    BitVector NearBits;
    DynArray<SafePointer<Entity>> PrevNearEntities;
    DynArray<Entity*> EntitiesChangedToNear;
    DynArray<Entity*> EntitiesChangedToFar;
};
