/*
 * Compares the entities near a set of test positions with those found by the previous calculation
 * and keeps the difference as two lists. A calculation gathers candidates from the grid cells
 * around each position, tests their x and z distance, derives the far and near lists, and then
 * stores the new state for the next comparison. Callers set the mask with Init, add positions,
 * calculate, and read the lists by index before the next calculation replaces them. The working
 * bit sets are shared by the monitors, so one calculation must finish before another starts.
 */
#include "Engine/Scene/EntitiesVicinityMonitor.h"

#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityManager.h"

namespace
{
// Scratch of one calculation, shared by all monitors (game thread only).
struct VicinityScratch
{
    BitVector Visited{EntityManager::MAX_ENTITIES};
    BitVector CurrentNear{EntityManager::MAX_ENTITIES};
    DynArray<Entity*> CurrentNearList;
};

VicinityScratch& Scratch()
{
    static VicinityScratch scratch;
    return scratch;
}
}  // namespace

EntitiesVicinityMonitor::EntitiesVicinityMonitor()
    : SearchedEntitiesGroupMask(ENTITYGROUP_NONE), NearBits(EntityManager::MAX_ENTITIES)
{
}

EntitiesVicinityMonitor::EntitiesVicinityMonitor(const EntitiesVicinityMonitor& other)
    : EntitiesVicinityMonitor()
{
    *this = other;
}

EntitiesVicinityMonitor& EntitiesVicinityMonitor::operator=(const EntitiesVicinityMonitor& other)
{
    BR_ASSERT(other.SearchedEntitiesGroupMask==ENTITYGROUP_NONE && other.TestPositions.Size()==0);
    BR_ASSERT(other.PrevNearEntities.Size()==0 && other.EntitiesChangedToNear.Size()==0 && other.EntitiesChangedToFar.Size()==0);
    // The source is required to be empty, so assigning copies nothing: it only brings the target
    // to the same empty state. Self-assignment leaves the monitor as it is.
    if (this != &other)
    {
        Init(ENTITYGROUP_NONE);
        TestPositions.Reset();
    }
    return *this;
}

void EntitiesVicinityMonitor::Init(uint32_t groupMask)
{
    SearchedEntitiesGroupMask = groupMask;
    TestPositions.Clear();
    NearBits.ClearAll();
    PrevNearEntities.Clear();
    EntitiesChangedToNear.Clear();
    EntitiesChangedToFar.Clear();
}

void EntitiesVicinityMonitor::Reset() { Init(SearchedEntitiesGroupMask); }

void EntitiesVicinityMonitor::AddTestPosition(const Vector& position, float radius)
{
    if (TestPositions.Size() == TestPositions.GetMaxSize())
        TestPositions.SetMaxSize(TestPositions.Size() + 1);
    // The squared radius spares the distance test a square root. With radius 5 it is 25, and an
    // entity 3 away in x and 4 in z gives 9 + 16 = 25, which still counts as near.
    TestPositions.Add(TestPosition{position, radius, radius * radius});
}

void EntitiesVicinityMonitor::CalculateEntitiesVicinityChange()
{
    VicinityScratch& s = Scratch();
    s.Visited.ClearAll();
    s.CurrentNear.ClearAll();
    s.CurrentNearList.Clear();

    const SimpleSubdivisionGrid& grid = gEntityManager.GetGrid();
    const int positionCount = TestPositions.Size();
    // With an empty mask no cell is searched, so the current set stays empty and the surviving
    // entities of the previous set are listed as changed to far.
    for (int p = 0; p < positionCount && SearchedEntitiesGroupMask != ENTITYGROUP_NONE; ++p)
    {
        const TestPosition& tp = TestPositions[p];
        const BoundingBox4 area(Vector(tp.Position.x - tp.Radius, 0.0f, tp.Position.z - tp.Radius, 1.0f),
                                Vector(tp.Position.x + tp.Radius, 0.0f, tp.Position.z + tp.Radius, 1.0f));
        const GridCellRange range = grid.ComputeRange(area);
        for (int32_t cx = range.X0; cx < range.X1; ++cx)
        {
            for (int32_t cz = range.Z0; cz < range.Z1; ++cz)
            {
                const SimpleSubdivisionGridCell* cell =
                    grid.GetCell(static_cast<uint32_t>(cx), static_cast<uint32_t>(cz));
                if (!cell)
                    continue;
                for (const SimpleSubdivisionGridEntry& entry : cell->Entries)
                {
                    Entity* e = entry.Ent;
                    if (!e->IsInGroups(SearchedEntitiesGroupMask) || s.Visited.Get(entry.ReusableId))
                        continue;
                    // An entity can be listed in several cells and lie in the area of several
                    // positions. Marking it before the test is enough, because the loop below
                    // tries it against all positions at once.
                    s.Visited.Set(entry.ReusableId);
                    const Vector& ep = e->GetGlobalPosition();
                    for (int q = 0; q < positionCount; ++q)
                    {
                        const TestPosition& tq = TestPositions[q];
                        const float dx = ep.x - tq.Position.x, dz = ep.z - tq.Position.z;
                        if (dx * dx + dz * dz <= tq.RadiusSquared)
                        {
                            s.CurrentNear.Set(entry.ReusableId);
                            s.CurrentNearList.Add(e);
                            break;
                        }
                    }
                }
            }
        }
    }

    EntitiesChangedToFar.Clear();
    // The safe pointers give null for entities destroyed since the last calculation, so those are
    // not reported as far.
    for (const SafePointer<Entity>& previous : PrevNearEntities)
        if (Entity* e = previous.Get())
            if (!s.CurrentNear.Get(e->GetReusableId()))
                EntitiesChangedToFar.Add(e);
    EntitiesChangedToNear.Clear();
    for (Entity* e : s.CurrentNearList)
        if (!NearBits.Get(e->GetReusableId()))
            EntitiesChangedToNear.Add(e);

    // The stored state may change only now: both lists above are differences against the old bits
    // and the old pointers.
    NearBits.Assign(s.CurrentNear);
    PrevNearEntities.Clear();
    for (Entity* e : s.CurrentNearList)
        PrevNearEntities.Add(SafePointer<Entity>(e));
    TestPositions.Clear();
}

Entity* EntitiesVicinityMonitor::GetEntityChangedToNear(int index) const
{
    if (!BR_CHECK(index >= 0 && index < EntitiesChangedToNear.Size()))
        return nullptr;
    return EntitiesChangedToNear[index];
}

Entity* EntitiesVicinityMonitor::GetEntityChangedToFar(int index) const
{
    if (!BR_CHECK(index >= 0 && index < EntitiesChangedToFar.Size()))
        return nullptr;
    return EntitiesChangedToFar[index];
}
