/*
 * Collects entities around a point or inside a box by walking the cells of the entity manager's
 * subdivision grid. Each Init method turns its query into an x/z span plus a test kind and hands
 * both to Gather, which empties the shared result list, visits the cells and keeps the entities
 * that pass. The list, the in-use flag and the seen bits are shared by all gatherers, so a new
 * query replaces the previous results. Callers run one Init method first, then read by index up to
 * GetEntitiesNumber.
 */
#include "Engine/Behaviour/NearEntitiesGatherer.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "Core/Memory.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityManager.h"

namespace
{
DynArray<SafePointer<Entity>>& Results()
{
    static DynArray<SafePointer<Entity>> results;
    return results;
}

// Asserted clear on construction, because two live gatherers would overwrite each other's results.
bool EntitiesInUse = false;
// One bit per reusable entity id (below 32768).
uint32_t SeenBits[32768 / 32];

// Turns a cell coordinate into a loop bound from 0 to count inclusive; count itself is valid
// because the upper bound is exclusive. The negated comparison also sends NaN to 0, which keeps it
// away from the integer cast.
int32_t ClampCell(float value, uint32_t count)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= static_cast<float>(count))
        return static_cast<int32_t>(count);
    return static_cast<int32_t>(value);
}

// Axis-aligned world box of the entity, grown from the invalid box so that nothing but the
// entity's own transformed box contributes.
BoundingBox4 WorldBoxOf(const Entity* entity)
{
    BoundingBox4 box = BoundingBox4::INVALID;
    box.Expand3D(entity->GetLocalBoundingBox(), entity->GetGlobalLocationMatrix());
    return box;
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
}  // namespace

NearEntitiesGatherer::NearEntitiesGatherer()
{
    BR_ASSERT_INFO(!EntitiesInUse, "There must not be more than one NearEntitiesGatherer at any time.");
    EntitiesInUse = true;
}

NearEntitiesGatherer::~NearEntitiesGatherer()
{
    if (!TakesUseFlag)
        return;
    BR_ASSERT_INFO(EntitiesInUse, "Invalid state.");
    EntitiesInUse = false;
}

bool NearEntitiesGatherer::IsInUse() { return EntitiesInUse; }

int NearEntitiesGatherer::GetEntitiesNumber() { return Results().Size(); }

// An index outside the current results gives null.
Entity* NearEntitiesGatherer::GetEntity(int index)
{
    if (index < 0 || index >= Results().Size())
        return nullptr;
    return Results()[index].Get();
}

void NearEntitiesGatherer::InitWithEntitiesWhoseBoxIsWithinRange2D(uint32_t mask, const Vector& point, float range)
{
    Gather(mask, point.x - range, point.x + range, point.z - range, point.z + range, TEST_BOX_RANGE_2D, point,
           Vector(range, range, range, 0.0f));
}

// Extents are half sizes per axis, and unlike the range queries height counts here.
void NearEntitiesGatherer::InitWithEntitiesWhoseBoxIsWithinExtents(uint32_t mask, const Vector& point,
                                                                   const Vector& extents)
{
    Gather(mask, point.x - extents.x, point.x + extents.x, point.z - extents.z, point.z + extents.z,
           TEST_BOX_EXTENTS, point, extents);
}

void NearEntitiesGatherer::InitWithEntitiesInRange(uint32_t mask, const Vector& point, float range)
{
    Gather(mask, point.x - range, point.x + range, point.z - range, point.z + range, TEST_POSITION_RANGE_2D, point,
           Vector(range, range, range, 0.0f));
}

// The test reads the corners from the point and size arguments: Min travels as point, Max as size.
void NearEntitiesGatherer::InitWithBoundingBox(uint32_t mask, const BoundingBox4& box)
{
    Gather(mask, box.Min.x, box.Max.x, box.Min.z, box.Max.z, TEST_POSITION_IN_BOX, box.Min, box.Max);
}

// The box is relative to the point, so both corners are shifted into world space first.
void NearEntitiesGatherer::InitWithBoxAroundPoint(uint32_t mask, const Vector& point, const BoundingBox4& box)
{
    const Vector low(box.Min.x + point.x, box.Min.y + point.y, box.Min.z + point.z, box.Min.w);
    const Vector high(box.Max.x + point.x, box.Max.y + point.y, box.Max.z + point.z, box.Max.w);
    InitWithBoundingBox(mask, BoundingBox4(low, high));
}

// The enclosing axis-aligned box only picks the grid cells; the exact test is made against the
// oriented box itself.
void NearEntitiesGatherer::InitWithOBB(uint32_t mask, const OBBox4& box)
{
    BoundingBox4 around;
    around.Transform3D(box);
    Gather(mask, around.Min.x, around.Max.x, around.Min.z, around.Max.z, TEST_POSITION_IN_OBB, around.Min,
           around.Max, false, &box);
}

void NearEntitiesGatherer::InitWithEntitiesWhoesOBBIsWithinRange(uint32_t mask, const Vector& point, float range)
{
    Gather(mask, point.x - range, point.x + range, point.z - range, point.z + range, TEST_OBB_RANGE_2D, point,
           Vector(range, range, range, 0.0f));
}

void NearEntitiesGatherer::InitWithEntitiesWhoesOBBIsWithinRange3D(uint32_t mask, const Vector& point, float range)
{
    Gather(mask, point.x - range, point.x + range, point.z - range, point.z + range, TEST_OBB_RANGE_3D, point,
           Vector(range, range, range, 0.0f));
}

// The zero mask is not consulted, since the final true accepts entities of any group.
void NearEntitiesGatherer::InitWithAllEntitiesWhoesOBBIsWithinRange3D(const Vector& point, float range)
{
    Gather(0, point.x - range, point.x + range, point.z - range, point.z + range, TEST_OBB_RANGE_3D, point,
           Vector(range, range, range, 0.0f), true);
}

void NearEntitiesGatherer::Gather(uint32_t mask, float minX, float maxX, float minZ, float maxZ, Test test,
                                  const Vector& point, const Vector& size, bool anyGroup, const OBBox4* box)
{
    DynArray<SafePointer<Entity>>& results = Results();
    // Clearing comes before the early return below, so a query on an empty grid yields no results,
    // not the previous ones.
    results.Clear();
    std::memset(SeenBits, 0, sizeof(SeenBits));
    SimpleSubdivisionGrid& grid = gEntityManager.GetGrid();
    const float cell = grid.GetCellSizeValue();
    const uint32_t countX = grid.GetCellXCount();
    const uint32_t countZ = grid.GetCellZCount();
    if (countX == 0 || countZ == 0 || !(cell > 0.0f))
        return;
    const Vector& origin = grid.GetWorldBox().Min;
    // The spans are half open. With origin 0 and cell size 10, a query from 12 to 35 gives x0 = 1
    // and x1 = 3 + 1 = 4, visiting cells 1, 2 and 3. A query wholly outside the grid clamps both
    // ends to the same value and visits nothing.
    const int32_t x0 = ClampCell(std::floor((minX - origin.x) / cell), countX);
    const int32_t x1 = ClampCell(std::floor((maxX - origin.x) / cell) + 1.0f, countX);
    const int32_t z0 = ClampCell(std::floor((minZ - origin.z) / cell), countZ);
    const int32_t z1 = ClampCell(std::floor((maxZ - origin.z) / cell) + 1.0f, countZ);
    for (int32_t cx = x0; cx < x1; ++cx)
        for (int32_t cz = z0; cz < z1; ++cz)
        {
            const SimpleSubdivisionGridCell* gridCell = grid.GetCell(static_cast<uint32_t>(cx), static_cast<uint32_t>(cz));
            if (!gridCell)
                continue;
            for (const SimpleSubdivisionGridEntry& entry : gridCell->Entries)
            {
                Entity* entity = entry.Ent;
                if (!entity || (!anyGroup && (entity->GetGroup() & mask) == 0))
                    continue;
                // An entity can be listed in several cells, so its id marks one bit: id 70 is bit
                // 6 of word 2. The mask keeps the index inside the array.
                const uint32_t id = entry.ReusableId & 32767u;
                if (SeenBits[id >> 5] & (1u << (id & 31)))
                    continue;
                // Marked before testing, so a rejected entity is not tested again in the next
                // cell; the outcome does not depend on the cell.
                SeenBits[id >> 5] |= 1u << (id & 31);
                bool taken;
                if (test == TEST_POSITION_IN_BOX)
                    taken = BoundingBox4(point, size).Inside3D(entity->GetGlobalPosition());
                else if (test == TEST_POSITION_IN_OBB)
                    taken = box->Inside3D(entity->GetGlobalPosition());
                else if (test == TEST_OBB_RANGE_2D || test == TEST_OBB_RANGE_3D)
                {
                    OBBox4 oriented;
                    oriented.Transform3D(entity->GetLocalBoundingBox(), entity->GetGlobalLocationMatrix());
                    Vector nearest;
                    oriented.GetClosestPoint(point, nearest);
                    const float dx = nearest.x - point.x;
                    const float dy = test == TEST_OBB_RANGE_3D ? nearest.y - point.y : 0.0f;
                    const float dz = nearest.z - point.z;
                    // Squared distances avoid a root, and an entity exactly at the range is taken.
                    taken = dx * dx + dy * dy + dz * dz <= size.x * size.x;
                }
                else if (test == TEST_POSITION_RANGE_2D)
                {
                    const Vector& at = entity->GetGlobalPosition();
                    const float dx = at.x - point.x;
                    const float dz = at.z - point.z;
                    taken = dx * dx + dz * dz <= size.x * size.x;
                }
                else
                {
                    const BoundingBox4 box = WorldBoxOf(entity);
                    // Offset from the point to the nearest point of the box, zero on an axis where
                    // the point lies within it. For x = 2 and a box from 5 to 8, nx is 3.
                    const float nx = Clamp(point.x, box.Min.x, box.Max.x) - point.x;
                    const float ny = Clamp(point.y, box.Min.y, box.Max.y) - point.y;
                    const float nz = Clamp(point.z, box.Min.z, box.Max.z) - point.z;
                    if (test == TEST_BOX_RANGE_2D)
                        taken = nx * nx + nz * nz <= size.x * size.x;
                    else
                        taken = std::fabs(nx) <= size.x && std::fabs(ny) <= size.y && std::fabs(nz) <= size.z;
                }
                if (taken)
                    results.Add(SafePointer<Entity>(entity));
            }
        }
}
