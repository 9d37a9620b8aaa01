// NearEntitiesGatherer: which entities of some groups are near a point or
// inside a box, answered from the entity manager's subdivision grid. Every
// gathering empties one program-wide result list and refills it; only one
// gatherer may exist at a time, so game code makes one on its stack, calls
// one initialiser, reads the list and lets the gatherer go before any other
// code gathers. An entity listed in several cells is tested once; the list
// follows the cell walk (x outer, z inner, ascending). Game thread only.
#pragma once

#include <cstdint>

#include "Core/BoundingBox4.h"
#include "Core/DynArray.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"

class Entity;

class NearEntitiesGatherer
{
public:
    // A second live gatherer is reported ("There must not be more than one
    // NearEntitiesGatherer at any time.") and still works.
    NearEntitiesGatherer();
    // A gatherer that scripts own: the collector decides when it goes, so it
    // takes no part in the one-gatherer check.
    struct ScriptOwned
    {
    };
    explicit NearEntitiesGatherer(ScriptOwned) : TakesUseFlag(false) {}
    ~NearEntitiesGatherer();
    NearEntitiesGatherer(const NearEntitiesGatherer&) = delete;
    NearEntitiesGatherer& operator=(const NearEntitiesGatherer&) = delete;

    // Entities (group mask AND mask not 0) whose world box comes within
    // range of the point in x and z (bound included).
    void InitWithEntitiesWhoseBoxIsWithinRange2D(uint32_t mask, const Vector& point, float range);
    // Entities whose world box comes inside point +- extents in x, y and z.
    void InitWithEntitiesWhoseBoxIsWithinExtents(uint32_t mask, const Vector& point, const Vector& extents);
    // Entities whose world position lies within range of the point in x and
    // z (bound included).
    void InitWithEntitiesInRange(uint32_t mask, const Vector& point, float range);
    // Entities whose world position lies in the box (bounds included).
    void InitWithBoundingBox(uint32_t mask, const BoundingBox4& box);
    // As InitWithBoundingBox with the box moved by the point.
    void InitWithBoxAroundPoint(uint32_t mask, const Vector& point, const BoundingBox4& box);
    // Entities whose world position lies in the oriented box.
    void InitWithOBB(uint32_t mask, const OBBox4& box);
    // Entities whose oriented box (local box placed by the world matrix) has
    // its point nearest to the point within range: in x and z, or in x, y
    // and z; the All form takes every group, group mask 0 included.
    void InitWithEntitiesWhoesOBBIsWithinRange(uint32_t mask, const Vector& point, float range);
    void InitWithEntitiesWhoesOBBIsWithinRange3D(uint32_t mask, const Vector& point, float range);
    void InitWithAllEntitiesWhoesOBBIsWithinRange3D(const Vector& point, float range);

    // The shared result list of the last gathering; entries of entities
    // destroyed since read null.
    static int GetEntitiesNumber();
    // Null outside the list or for a dead entry.
    static Entity* GetEntity(int index);
    static bool IsInUse();

private:
    enum Test
    {
        TEST_BOX_RANGE_2D,
        TEST_BOX_EXTENTS,
        TEST_POSITION_IN_BOX,
        TEST_POSITION_RANGE_2D,
        TEST_POSITION_IN_OBB,
        TEST_OBB_RANGE_2D,
        TEST_OBB_RANGE_3D,
    };
    // Visits the cells over [minX, maxX] x [minZ, maxZ]; the test reads a
    // and b: the point and range / extents, or the box's minimum and maximum.
    // anyGroup skips the group test; box is the oriented box of
    // TEST_POSITION_IN_OBB.
    void Gather(uint32_t mask, float minX, float maxX, float minZ, float maxZ, Test test, const Vector& a,
                const Vector& b, bool anyGroup = false, const OBBox4* box = nullptr);

    bool TakesUseFlag = true;
};
