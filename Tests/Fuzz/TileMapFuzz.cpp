// The tile-map reader and the path search over arbitrary bytes: the first
// eight bytes are made the magic and version half of the time, so that most
// inputs reach the size checks. A load consumes the header and exactly its
// tiles or nothing; a search on what loaded ends and its path walks free
// neighbouring tiles.
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Core/Memory.h"
#include "Engine/Behaviour/Pathfinder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 9 || size > (1u << 20))
        return 0;
    gAssertionsEnabled = 0;
    std::vector<char> bytes(data + 9, data + size);
    if ((data[0] & 1) && bytes.size() >= 8)
    {
        const uint32_t head[2] = {TileMap::TileMapFileMagic, TileMap::TileMapFileVersion};
        std::memcpy(bytes.data(), head, 8);
    }
    TileMap map;
    const uint32_t used = map.Load(bytes.data(), bytes.data() + bytes.size(), (data[0] & 2) != 0);
    if (used == 0)
        return 0;
    if (used != TileMap::HeaderSize + map.GetWidth() * map.GetHeight() || used > bytes.size())
        __builtin_trap();
    if (map.GetWidth() == 0 || map.GetHeight() == 0 || map.GetWidth() * map.GetHeight() > 4096)
        return 0;
    // Points on the map: fractions of its extent from the input bytes.
    const float size2 = map.GetTileSize();
    const Vector origin = map.GetOrigin();
    auto at = [&](uint8_t a, uint8_t b) {
        return Vector(origin.x + (a / 255.0f) * map.GetWidth() * size2, origin.y,
                      origin.z + (b / 255.0f) * map.GetHeight() * size2, 1.0f);
    };
    Pathfinder finder;
    if (!finder.Start(&map, at(data[1], data[2]), at(data[3], data[4]), (data[0] & 4) != 0,
                      (data[0] & 8) ? FLT_MAX : size2 * data[5]))
        return 0;
    int calls = 0;
    while (finder.Step(data[6]))
        if (++calls > 100000)
            __builtin_trap();
    DynArray<Vector> path;
    if (!finder.GetPath(path))
        return 0;
    for (int i = 1; i < path.Size(); ++i)
    {
        TileIndex a, b;
        std::memcpy(&a.Id, &path[i - 1].w, 4);
        std::memcpy(&b.Id, &path[i].w, 4);
        if (std::abs(int(a.X()) - int(b.X())) > 1 || std::abs(int(a.Z()) - int(b.Z())) > 1 ||
            !map.IsFree(b.X(), b.Z()))
            __builtin_trap();
    }
    return 0;
}
