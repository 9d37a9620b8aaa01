/*
 * Loads a grid of light probes in stacked layers from a scene file and blends them into six
 * colours and three gradients for a box. Each layer has one probe index per cell and a table of
 * probes those indices point into. Load checks sizes and indices before it sets the grid size, and
 * any failure leaves the map empty. Sample calls InterpolateProbes at the box centre and at two
 * points along each axis, and keeps its result in the caller's record, whose centre decides
 * whether the next call has to sample again.
 */
#include "Engine/Graphics/GameLightProbeMap.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RTTIPropertyKinds.h"

namespace
{
// Layout by byte offset: magic 0, version 4, layer count 6, width 8, height 10, probe counts from
// 12, then minimum x, minimum z, maximum x and maximum z from 28. The 16 bytes between 12 and 28
// hold four counts, so another layer count needs another layout.
const uint32_t HEADER_SIZE = 44;
const char* const LIGHT_PROBE_EXTENSION = "lpd";
const char* const LIGHT_PROBE_DIRECTORY = "scenes";

inline float ClampF(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
// With a count of 10, -1 gives 0 and 10 gives 9. The count must not be 0, because count - 1 would
// wrap.
inline uint32_t ClampIndex(int64_t v, uint32_t count)
{
    if (v < 0)
        return 0;
    return static_cast<uint32_t>(v) >= count ? count - 1 : static_cast<uint32_t>(v);
}

template <class T>
T ReadLE(const uint8_t* p)
{
    // The copy lets p be unaligned. Bytes are taken in the machine's own order, so this relies on
    // a little-endian host.
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}
bool ReportCutShort(const char* fileName, uint64_t size, uint64_t needed)
{
    GameConsole::PrintError(3, "Game light probe map %s.%s is cut short (%llu of %llu bytes); the scene has no light probes",
                            fileName, LIGHT_PROBE_EXTENSION, static_cast<unsigned long long>(size),
                            static_cast<unsigned long long>(needed));
    return false;
}
}  // namespace

GameLightProbeMap::GameLightProbeMap() = default;

GameLightProbeMap::~GameLightProbeMap() { Clear(); }

// Also cleans up a load that stopped halfway, when some layers have arrays and later ones are
// still null, which delete[] accepts.
void GameLightProbeMap::Clear()
{
    for (uint32_t layer = 0; layer < LAYER_COUNT; ++layer)
    {
        delete[] CellProbes[layer];
        delete[] Probes[layer];
        CellProbes[layer] = nullptr;
        Probes[layer] = nullptr;
        DictProbeNum[layer] = 0;
    }
    Width = Height = 0;
    BoundsMin[0] = BoundsMin[1] = 0.0f;
    BoundsMax[0] = BoundsMax[1] = 1.0f;
}

bool GameLightProbeMap::Load(const char* name, const char* suffix)
{
    GameConsole::Print(1, 3, "Loading game light probe map %s", name ? name : "");
    // Emptied before the file is opened, so a failed load does not leave the previous map in use.
    Clear();
    char fileName[4096];
    std::snprintf(fileName, sizeof(fileName), "%s%s", name ? name : "", suffix ? suffix : "");
    FileReader reader;
    if (!reader.Open(fileName, LIGHT_PROBE_EXTENSION, LIGHT_PROBE_DIRECTORY, 0))
        return false;
    // A map of another version is left out quietly; a file cut short or
    // pointing outside its probes is broken data, and the log says which.
    uint8_t header[HEADER_SIZE];
    if (reader.GetSize() < HEADER_SIZE)
        return ReportCutShort(fileName, reader.GetSize(), HEADER_SIZE);
    if (!reader.Read(header, HEADER_SIZE) || ReadLE<uint32_t>(header) != FILE_MAGIC ||
        ReadLE<uint16_t>(header + 4) != FILE_VERSION || ReadLE<uint16_t>(header + 6) != LAYER_COUNT)
        return false;

    const uint32_t width = ReadLE<uint16_t>(header + 8);
    const uint32_t height = ReadLE<uint16_t>(header + 10);
    uint32_t counts[LAYER_COUNT];
    for (uint32_t layer = 0; layer < LAYER_COUNT; ++layer)
        counts[layer] = ReadLE<uint32_t>(header + 12 + 4 * layer);
    // The file must hold every array it announces before anything is allocated.
    const uint64_t cells = static_cast<uint64_t>(width) * height;
    // Summed in 64 bits: a grid of 65535 by 65535 cells already needs more index bytes per layer
    // than 32 bits can count. Extra bytes at the end of the file are accepted.
    uint64_t needed = HEADER_SIZE;
    for (uint32_t layer = 0; layer < LAYER_COUNT; ++layer)
        needed += cells * 4u + static_cast<uint64_t>(counts[layer]) * sizeof(GameLightProbe);
    if (needed > reader.GetSize())
        return ReportCutShort(fileName, reader.GetSize(), needed);

    bool ok = true;
    for (uint32_t layer = 0; layer < LAYER_COUNT && ok; ++layer)
    {
        // At least one element is allocated, so the arrays are real even for a grid or table of
        // size 0.
        CellProbes[layer] = new uint32_t[cells ? cells : 1];
        Probes[layer] = new GameLightProbe[counts[layer] ? counts[layer] : 1];
        DictProbeNum[layer] = counts[layer];
        ok = reader.Read(CellProbes[layer], static_cast<uint32_t>(cells * 4u)) &&
             reader.Read(Probes[layer], counts[layer] * static_cast<uint32_t>(sizeof(GameLightProbe)));
        for (uint64_t cell = 0; cell < cells && ok; ++cell)
        {
            // Checked once here so that lookups stay inside the table. A layer with cells but no
            // probes fails at its first cell, as no index is below 0.
            ok = CellProbes[layer][cell] < counts[layer];
            if (!ok)
                GameConsole::PrintError(3, "Game light probe map %s.%s: cell %llu of layer %u names probe %u of %u; "
                                           "the scene has no light probes",
                                        fileName, LIGHT_PROBE_EXTENSION, static_cast<unsigned long long>(cell), layer,
                                        CellProbes[layer][cell], counts[layer]);
        }
    }
    if (!ok)
    {
        Clear();
        return false;
    }
    // The size is set only after every layer has passed; until then it is still the 0 that Clear
    // left.
    Width = width;
    Height = height;
    BoundsMin[0] = ReadLE<float>(header + 28);
    BoundsMin[1] = ReadLE<float>(header + 32);
    BoundsMax[0] = ReadLE<float>(header + 36);
    BoundsMax[1] = ReadLE<float>(header + 40);
    GameConsole::Print(1, 3, "Loaded game light probe map (%dx%d)", static_cast<int>(Width), static_cast<int>(Height));
    return true;
}

void GameLightProbeMap::InterpolateProbes(Vector out[6], const Vector& position) const
{
    // Cleared first because the corners below add to it, and because the early return must hand
    // back black.
    for (int i = 0; i < 6; ++i)
        out[i] = Vector(0.0f, 0.0f, 0.0f, 0.0f);
    // A position that is not a number (a spoiled transform) has no cell: it
    // gets no light rather than an index made from nothing.
    if (IsEmpty() || !std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return;
    // Positions outside the bounds take the light of the nearest edge. An x that lies 2.5 cells
    // from the minimum gives cx 2 and fx 0.5.
    const float x = ClampF(position.x, BoundsMin[0], BoundsMax[0]) - BoundsMin[0];
    const float z = ClampF(position.z, BoundsMin[1], BoundsMax[1]) - BoundsMin[1];
    const uint32_t cx = ClampIndex(static_cast<int64_t>(x / CELL_SIZE), Width);
    const uint32_t cz = ClampIndex(static_cast<int64_t>(z / CELL_SIZE), Height);
    const float fx = ClampF((x - CELL_SIZE * static_cast<float>(cx)) / CELL_SIZE, 0.0f, 1.0f);
    const float fz = ClampF((z - CELL_SIZE * static_cast<float>(cz)) / CELL_SIZE, 0.0f, 1.0f);
    // Height counts from 0, not from a stored bound. At 1.25 layer heights, layer is 1 and fl is
    // 0.25; anything below 0 uses the bottom layer alone.
    const float h = ClampF(position.y, 0.0f, 3.0f * LAYER_HEIGHT);
    const uint32_t layer = ClampIndex(static_cast<int64_t>(h / LAYER_HEIGHT), LAYER_COUNT);
    const float fl = ClampF((h - LAYER_HEIGHT * static_cast<float>(layer)) / LAYER_HEIGHT, 0.0f, 1.0f);

    // Each row picks the lower or upper neighbour in x, z and layer. The eight weights add up to
    // 1: with fx and fz 0.5 and fl 0.25, the four lower corners get 0.1875 each and the four upper
    // ones 0.0625.
    static const uint8_t corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                          {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    for (const auto& corner : corners)
    {
        const float wx = corner[0] ? fx : 1.0f - fx;
        const float wz = corner[1] ? fz : 1.0f - fz;
        const float wl = corner[2] ? fl : 1.0f - fl;
        const float weight = wx * wz * wl;
        // In the last column the next cell clamps back to the same one, so its weight goes to the
        // edge probe instead of reading past the row.
        const uint32_t cellX = ClampIndex(static_cast<int64_t>(cx) + corner[0], Width);
        const uint32_t cellZ = ClampIndex(static_cast<int64_t>(cz) + corner[1], Height);
        const uint32_t l = ClampIndex(static_cast<int64_t>(layer) + corner[2], LAYER_COUNT);
        const uint32_t gameProbeIdx = CellProbes[l][cellX + cellZ * Width];
        // Load has already refused such indices. A corner skipped here loses its weight, so the
        // result would come out darker.
        if (!BR_CHECK(gameProbeIdx < DictProbeNum[l]))
            continue;
        const GameLightProbe& probe = Probes[l][gameProbeIdx];
        for (int i = 0; i < 6; ++i)
        {
            // A stored value of 255 at full weight adds 2.0, so colours can exceed 1.
            const float scale = weight / 127.5f;
            out[i].x += probe.Rgb[i][0] * scale;
            out[i].y += probe.Rgb[i][1] * scale;
            out[i].z += probe.Rgb[i][2] * scale;
        }
    }
}

void GameLightProbeMap::Sample(LightProbeData& record, const BoundingBox4& box, const Matrix& world,
                               uint32_t flags) const
{
    // Without a map the box gets plain white and no gradients, unlike InterpolateProbes, which
    // gives black.
    if (IsEmpty())
    {
        for (Vector& color : record.Colors)
            color = Vector(1.0f, 1.0f, 1.0f, 1.0f);
        record.Center = Vector(0.0f, 0.0f, 0.0f, 0.0f);
        for (Vector& gradient : record.Gradients)
            gradient = Vector(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    Vector center, extent;
    box.TransformCenterExtent(center, extent, world);
    // Bit 0 of flags forces a new sample. Otherwise the record stands until the centre has moved
    // past the threshold on some axis; a change of extent alone does not refresh it.
    if (!(flags & 1u) && std::fabs(record.Center.x - center.x) <= SAMPLE_MOVE_THRESHOLD &&
        std::fabs(record.Center.y - center.y) <= SAMPLE_MOVE_THRESHOLD &&
        std::fabs(record.Center.z - center.z) <= SAMPLE_MOVE_THRESHOLD)
        return;

    InterpolateProbes(record.Colors, center);
    for (int axis = 0; axis < 3; ++axis)
    {
        // The two points stay inside the box, 2d apart. With an extent of 10, d is 7, and a colour
        // difference of 0.28 becomes 0.02 per unit.
        const float d = 0.7f * extent[axis];
        Vector lower = center, upper = center;
        lower[axis] -= d;
        upper[axis] += d;
        Vector below[6], above[6];
        InterpolateProbes(below, lower);
        InterpolateProbes(above, upper);
        Vector gradient;
        // Only the colour at index 3 of the six feeds the gradient.
        gradient.Sub(above[3], below[3]);
        // A flat box has no extent along the axis: no gradient there.
        if (d != 0.0f)
            gradient.Mul(1.0f / (2.0f * d));
        else
            gradient = Vector(0.0f, 0.0f, 0.0f, 0.0f);
        record.Gradients[axis] = gradient;
    }
    // Stored only after a new sample, so small moves add up against the last sampled centre and
    // cannot creep past the threshold unnoticed.
    record.Center = center;
}
