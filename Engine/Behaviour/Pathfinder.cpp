/*
 * Finds a route over a tile map in slices: Start resets the scratch, marks where the search may
 * end and pushes the source tile; Step pops, closes and expands tiles until one ends the search or
 * the heap runs empty; GetPath walks the stored directions back. One 16-bit word per tile holds
 * the open, closed and destination bits, the direction the tile was entered by and its slot in the
 * heap. OpenHeap and those words describe each other, so an entry that moves must have its slot
 * written again.
 */
#include "Engine/Behaviour/Pathfinder.h"

#include <cfloat>
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Framework/Profiler.h"

namespace
{
// The single-precision value nearest 1.41421, just below the square root of
// two, so that the straight-line estimate never exceeds a diagonal walk.
const float Diagonal = 1.41421f;

struct Direction
{
    int Dx, Dz;
    float Factor;
};
// The order is part of the result: ties between equal routes go to the
// first direction, and ParentDirection stores the index.
const Direction Directions[8] = {
    {-1, -1, Diagonal}, {-1, 0, 1.0f}, {-1, 1, Diagonal}, {0, -1, 1.0f},
    {0, 1, 1.0f},       {1, -1, Diagonal}, {1, 0, 1.0f},  {1, 1, Diagonal},
};

// Carries the tile's Id through a float bit by bit. The result is not a number to calculate with;
// whoever reads w has to copy the four bytes back into an integer.
float IndexBits(TileIndex tile)
{
    float f;
    std::memcpy(&f, &tile.Id, 4);
    return f;
}
}  // namespace

Pathfinder::Pathfinder()
{
    OpenHeap.SetMaxSize(ReservedOpenEntries);
}

Pathfinder::~Pathfinder()
{
    if (TemporaryTileData)
        MemoryFree(TemporaryTileData);
}

void Pathfinder::Reset(const TileMap* map)
{
    OpenHeap.Clear();
    ExactDestination = false;
    SourcePoint = DestinationPoint = Vector(0.0f, 0.0f, 0.0f, 1.0f);
    SourceTile = ResultTile = NearestTile = TileIndex();
    MaxCost = 0.0f;
    NearestEstimate = FLT_MAX;
    Map = map;
    Width = map ? map->GetWidth() : 0;
    const size_t count = map ? static_cast<size_t>(map->GetWidth()) * map->GetHeight() : 0;
    // The buffer is replaced only when the number of tiles changes. A 100 x 50 map followed by a
    // 50 x 100 one reuses the same 5000 words, since Width is set afresh above and the words are
    // zeroed below.
    if (count != TemporaryTileCount)
    {
        if (TemporaryTileData)
            MemoryFree(TemporaryTileData);
        TemporaryTileData = count ? static_cast<uint16_t*>(CountedMalloc(count * sizeof(uint16_t))) : nullptr;
        TemporaryTileCount = count;
    }
    if (count)
        std::memset(TemporaryTileData, 0, count * sizeof(uint16_t));
}

TileIndex Pathfinder::Neighbour(TileIndex tile, int direction) const
{
    // Signed on purpose: from x = 0 a step of -1 gives -1 and is refused, where an unsigned x
    // would wrap to a huge value.
    const int x = static_cast<int>(tile.X()) + Directions[direction].Dx;
    const int z = static_cast<int>(tile.Z()) + Directions[direction].Dz;
    if (x < 0 || z < 0 || x >= static_cast<int>(Map->GetWidth()) || z >= static_cast<int>(Map->GetHeight()))
        return TileIndex();
    return TileIndex(static_cast<uint32_t>(x), static_cast<uint32_t>(z));
}

bool Pathfinder::Start(const TileMap* map, const Vector& from, const Vector& to, bool exactDestination,
                       float maxCost)
{
    // A null map is refused before Reset, so an earlier search and its result stay as they were.
    if (!map)
        return false;
    // Reset comes first because the lookups below need Map and zeroed words. It also clears
    // ExactDestination, which MarkDestination reads, so that is set right after it. If a lookup
    // fails, the heap is still empty and Step and GetPath both return false.
    Reset(map);
    ExactDestination = exactDestination;
    SourceTile = FindNearestWalkableTile(from);
    if (!SourceTile.IsValid())
    {
        GameConsole::PrintError(2, "Cannot find path. Source tile cannot be found at position %f,%f,%f",
                                static_cast<double>(from.x), static_cast<double>(from.y), static_cast<double>(from.z));
        return false;
    }
    if (!MarkDestination(to))
    {
        GameConsole::PrintError(2, "Cannot find path. Destination tile cannot be found at position %f,%f,%f",
                                static_cast<double>(to.x), static_cast<double>(to.y), static_cast<double>(to.z));
        return false;
    }
    SourcePoint = from;
    DestinationPoint = to;
    MaxCost = maxCost;
    Push(SourceTile, 0.0f, Map->GetTilePosition(SourceTile).Distance(DestinationPoint));
    return true;
}

// Looks through the 11 x 11 tiles around the one under the point and keeps the free one whose
// centre is nearest. A point off the map, or a window without a free tile, gives an invalid index.
// Of equally near tiles the first met wins: lower z, then lower x.
TileIndex Pathfinder::FindNearestWalkableTile(const Vector& point) const
{
    const TileIndex tile = Map->GetTileAt(point);
    if (!tile.IsValid())
        return tile;
    TileIndex best;
    float bestDistance = FLT_MAX;
    for (int dz = -5; dz <= 5; ++dz)
        for (int dx = -5; dx <= 5; ++dx)
        {
            const int x = static_cast<int>(tile.X()) + dx, z = static_cast<int>(tile.Z()) + dz;
            if (x < 0 || z < 0 || x >= static_cast<int>(Map->GetWidth()) || z >= static_cast<int>(Map->GetHeight()))
                continue;
            if (!Map->IsFree(static_cast<uint32_t>(x), static_cast<uint32_t>(z)))
                continue;
            const float d = Map->GetTileCenter(static_cast<uint32_t>(x), static_cast<uint32_t>(z)).Distance2(point);
            if (!best.IsValid() || d < bestDistance)
            {
                best = TileIndex(static_cast<uint32_t>(x), static_cast<uint32_t>(z));
                bestDistance = d;
            }
        }
    return best;
}

bool Pathfinder::MarkDestination(const Vector& point)
{
    const TileIndex tile = Map->GetTileAt(point);
    if (!tile.IsValid())
        return false;
    if (IsFree(tile))
    {
        Word(tile) |= DestinationMarker;
        return true;
    }
    if (ExactDestination)
        return false;

    // Every free tile touching the blocked area around the point becomes a
    // candidate; the ring is never entered.
    const int width = static_cast<int>(Map->GetWidth()), height = static_cast<int>(Map->GetHeight());
    bool marked = false;
    FloodStack.Clear();
    if (FloodStack.GetMaxSize() < 512)
        FloodStack.SetMaxSize(512);
    // ClosedMarker goes on before a blocked tile is stacked, so each is stacked once. It does not
    // disturb the later search, since Step passes over blocked tiles anyway.
    Word(tile) |= ClosedMarker;
    FloodStack.Add(tile);
    while (!FloodStack.IsEmpty())
    {
        const TileIndex current = FloodStack.Last();
        FloodStack.Resize(FloodStack.Size() - 1);
        for (int j = 0; j < 8; ++j)
        {
            const int x = static_cast<int>(current.X()) + Directions[j].Dx;
            const int z = static_cast<int>(current.Z()) + Directions[j].Dz;
            if (x < 1 || z < 1 || x > width - 2 || z > height - 2)
                continue;
            const TileIndex next(static_cast<uint32_t>(x), static_cast<uint32_t>(z));
            uint16_t& word = Word(next);
            if (IsFree(next))
            {
                word |= DestinationMarker;
                marked = true;
            }
            else if (!(word & ClosedMarker))
            {
                word |= ClosedMarker;
                FloodStack.Add(next);
            }
        }
    }
    return marked;
}

// Decides whether the search ends at this marked tile; false means it does. A tile with no marked
// neighbour ends it. Otherwise the connected group shrinks to its member nearest the destination
// point, and unless that is this very tile the search carries on. When that member is popped
// later, its neighbours have lost their marks, so it ends the search.
bool Pathfinder::ResolveDestination(TileIndex tile)
{
    // Maps keep their outer ring closed; one that does not is still searched
    // without stepping off it.
    {
        const uint32_t mapWidth = Map->GetWidth(), mapHeight = Map->GetHeight();
        BR_ASSERT_INFO(tile.X() > 0 && tile.Z() > 0 && tile.X() < mapWidth - 1 && tile.Z() < mapHeight - 1,
                       "tile.X>0 && tile.Z>0 && tile.X<mapWidth-1 && tile.Z<mapHeight-1");
    }
    bool grouped = false;
    for (int j = 0; j < 8 && !grouped; ++j)
    {
        const TileIndex n = Neighbour(tile, j);
        grouped = n.IsValid() && (Word(n) & DestinationMarker);
    }
    if (!grouped)
        return false;

    // Collapse the touching candidates into the one nearest the point.
    TileIndex best = tile;
    float bestDistance = Map->GetTilePosition(tile).Distance(DestinationPoint);
    Word(tile) &= static_cast<uint16_t>(~DestinationMarker);
    FloodStack.Clear();
    if (FloodStack.GetMaxSize() < 512)
        FloodStack.SetMaxSize(512);
    FloodStack.Add(tile);
    while (!FloodStack.IsEmpty())
    {
        const TileIndex current = FloodStack.Last();
        FloodStack.Resize(FloodStack.Size() - 1);
        for (int j = 0; j < 8; ++j)
        {
            const TileIndex n = Neighbour(current, j);
            if (!n.IsValid() || !(Word(n) & DestinationMarker))
                continue;
            Word(n) &= static_cast<uint16_t>(~DestinationMarker);
            const float d = Map->GetTilePosition(n).Distance(DestinationPoint);
            if (d < bestDistance)
            {
                best = n;
                bestDistance = d;
            }
            FloodStack.Add(n);
        }
    }
    Word(best) |= DestinationMarker;
    return best.Id != tile.Id;
}

bool Pathfinder::Step(int maxSteps)
{
    if (!Map)
        return false;
    gProfiler.StartTimer(PROFILE_PATHFINDING, PROFILERTHREAD_GAME);
    int i = 0;
    while (!OpenHeap.IsEmpty())
    {
        // Tested before the pop, so a search that has used up its steps keeps its heap and the
        // next call goes on from there. With maxSteps 0 a call still takes one tile.
        if (i > maxSteps)
        {
            gProfiler.StopTimer(PROFILE_PATHFINDING, PROFILERTHREAD_GAME);
            return true;
        }
        const HeapEntry entry = Pop();
        // Remembers the taken tile with the lowest estimate for the fallback after the loop.
        if (entry.Estimate < NearestEstimate)
        {
            NearestTile = entry.Tile;
            NearestEstimate = entry.Estimate;
        }
        uint16_t& word = Word(entry.Tile);
        word |= ClosedMarker;
        if ((word & DestinationMarker) && !ResolveDestination(entry.Tile))
        {
            ResultTile = entry.Tile;
            break;
        }
        // MaxCost limits which tiles are expanded, not how long a path may be. With MaxCost 10 and
        // tile size 1, a tile of cost 9.5 may push a diagonal neighbour at 10.91421, which can
        // still end the search but is not expanded.
        if (entry.Cost < MaxCost)
        {
            {
                const uint32_t sx = entry.Tile.X(), sz = entry.Tile.Z();
                BR_ASSERT_INFO(sx > 0 && sz > 0 && sx < Map->GetWidth() - 1 && sz < Map->GetHeight() - 1,
                               "sx>0 && sz>0 && sx<Map->GetWidth()-1 && sz<Map->GetHeigh()-1");
            }
            for (int j = 0; j < 8; ++j)
            {
                const TileIndex n = Neighbour(entry.Tile, j);
                // A closed tile is never opened again, so its stored direction is final.
                if (!IsFree(n) || (Word(n) & ClosedMarker))
                    continue;
                const float cost = entry.Cost + Map->GetTileSize() * Directions[j].Factor;
                if (Word(n) & OpenSetMarker)
                    DecreaseCost(n, j, cost);
                else
                {
                    Word(n) = static_cast<uint16_t>((Word(n) & ~ParentMask) | (j << ParentShift));
                    Push(n, cost, Map->GetTilePosition(n).Distance(DestinationPoint));
                }
            }
        }
        ++i;
    }
    // There is no result here only when the heap ran out. The path then leads to the nearest taken
    // tile, but an exact destination gets none.
    if (!ResultTile.IsValid() && NearestTile.IsValid() && !ExactDestination)
        ResultTile = NearestTile;
    OpenHeap.Clear();
    gProfiler.StopTimer(PROFILE_PATHFINDING, PROFILERTHREAD_GAME);
    return false;
}

bool Pathfinder::GetPath(DynArray<Vector>& out) const
{
    out.Clear();
    if (!ResultTile.IsValid() || !Map)
        return false;
    TileIndex tile = ResultTile;
    // A chain never exceeds the tile count; the bound guards a corrupt one.
    for (size_t guard = 0; tile.Id != SourceTile.Id && guard <= TemporaryTileCount; ++guard)
    {
        Vector p = Map->GetTilePosition(tile);
        p.w = IndexBits(tile);
        out.Add(p);
        // The stored direction is the one the tile was entered by, so taking it away leads to the
        // parent: tile (5, 7) with direction 2, which is (-1, 1), was entered from (6, 6).
        const Direction& d = Directions[(Word(tile) & ParentMask) >> ParentShift];
        tile = TileIndex(static_cast<uint32_t>(static_cast<int>(tile.X()) - d.Dx),
                         static_cast<uint32_t>(static_cast<int>(tile.Z()) - d.Dz));
    }
    // The caller's exact starting point stands in for the source tile's position. When the result
    // is the source tile, this point is the whole path.
    Vector source = SourcePoint;
    source.w = IndexBits(SourceTile);
    out.Add(source);
    for (int a = 0, b = out.Size() - 1; a < b; ++a, --b)
    {
        const Vector t = out[a];
        out[a] = out[b];
        out[b] = t;
    }
    return true;
}

// Must follow each move of an entry within OpenHeap, or DecreaseCost looks in the wrong slot.
// Position 5 is stored as 5 << 6 = 320, above the six lower bits, which are kept.
void Pathfinder::SetHeapIndex(int position)
{
    uint16_t& word = Word(OpenHeap[position].Tile);
    word = static_cast<uint16_t>((word & ~HeapMask) | (position << HeapShift));
}

// Treats the slot at position as a gap: dearer parents slide down into it and the entry is written
// once at the end. Position 5 is n = 6, whose parent 3 sits in slot 2. Equal totals do not swap.
void Pathfinder::MoveUp(int position, HeapEntry entry)
{
    // 1-based arithmetic: the parent of n is n / 2.
    int n = position + 1;
    while (n > 1 && OpenHeap[n / 2 - 1].Total > entry.Total)
    {
        OpenHeap[n - 1] = OpenHeap[n / 2 - 1];
        SetHeapIndex(n - 1);
        n /= 2;
    }
    OpenHeap[n - 1] = entry;
    SetHeapIndex(n - 1);
}

void Pathfinder::Push(TileIndex tile, float cost, float estimate)
{
    uint16_t& word = Word(tile);
    BR_ASSERT_INFO(!(word & OpenSetMarker), "!TemporaryTileData[index].OpenSetMarker");
    word |= OpenSetMarker;
    const HeapEntry entry = {tile, cost, estimate, cost + estimate};
    OpenHeap.Add(entry);
    MoveUp(OpenHeap.Size() - 1, entry);
    if (OpenHeap.Size() > MaxOpenEntries)
    {
        // Drop the last leaf, not necessarily the dearest entry: the tile
        // loses its mark and may be pushed again.
        Word(OpenHeap.Last().Tile) &= static_cast<uint16_t>(~OpenSetMarker);
        OpenHeap.Resize(OpenHeap.Size() - 1);
    }
}

Pathfinder::HeapEntry Pathfinder::Pop()
{
    const HeapEntry root = OpenHeap[0];
    // The slot bits keep their old value, so they mean something only while OpenSetMarker is set.
    Word(root.Tile) &= static_cast<uint16_t>(~OpenSetMarker);
    const HeapEntry last = OpenHeap.Last();
    const int size = OpenHeap.Size() - 1;
    OpenHeap.Resize(size);
    // The heap is empty now, and going on would write to a slot 0 that no longer exists.
    if (size == 0)
        return root;
    // The last leaf sinks from the root along the cheaper child. For n = 1 the children are 2 and
    // 3, in slots 1 and 2, so OpenHeap[child] is the right one; on a tie the left is taken.
    int n = 1;
    for (;;)
    {
        int child = n * 2;
        if (child > size)
            break;
        if (child + 1 <= size && OpenHeap[child].Total < OpenHeap[child - 1].Total)
            ++child;
        if (!(last.Total > OpenHeap[child - 1].Total))
            break;
        OpenHeap[n - 1] = OpenHeap[child - 1];
        SetHeapIndex(n - 1);
        n = child;
    }
    OpenHeap[n - 1] = last;
    SetHeapIndex(n - 1);
    return root;
}

// Takes a cheaper route to a tile that already waits in the heap. The estimate depends on the tile
// alone, so only cost and total change: 5 + 4 = 9 becomes 4.5 + 4 = 8.5. A lower total can only
// move towards the root, which is why MoveUp is enough.
void Pathfinder::DecreaseCost(TileIndex tile, int direction, float cost)
{
    const int position = (Word(tile) & HeapMask) >> HeapShift;
    if (!(position < OpenHeap.Size() && OpenHeap[position].Tile.Id == tile.Id))
    {
        BR_ASSERT_INFO(false, "openHeap[openIndex].tile.Id==tile.Id");
        return;
    }
    HeapEntry entry = OpenHeap[position];
    // An equal cost changes nothing, so the direction found first stays.
    if (!(cost < entry.Cost))
        return;
    entry.Cost = cost;
    entry.Total = entry.Estimate + cost;
    uint16_t& word = Word(tile);
    word = static_cast<uint16_t>((word & ~ParentMask) | (direction << ParentShift));
    MoveUp(position, entry);
}
