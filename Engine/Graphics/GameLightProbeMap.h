// GameLightProbeMap: one scene's baked light probes, a regular grid of 5-unit
// cells over the ground plane with four height layers 10 units apart. Each
// cell of a layer names one of the layer's probes; a probe is an ambient cube
// of six colours. Render thread only.
//
// LightmapMapping: where a lightmapped object lies in its scene lightmap.
#pragma once

#include <cstdint>

#include "Core/BoundingBox4.h"
#include "Core/Matrix.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/Vector.h"
#include "Engine/Graphics/LightmapMapping.h"

// What a rendering context keeps of its last light-probe sample: the six
// colours, the sampled centre and the colour gradients along x, y and z.
struct LightProbeData
{
    Vector Colors[6];
    Vector Center;
    Vector Gradients[3];
};
static_assert(sizeof(LightProbeData) == 160, "six probe colours and four gradient rows");

// One probe as the file stores it: six colours of three bytes (b / 127.5).
struct GameLightProbe
{
    uint8_t Rgb[6][3];
};
static_assert(sizeof(GameLightProbe) == 18, "six colours of three bytes");

class GameLightProbeMap
{
public:
    static constexpr uint32_t FILE_MAGIC = 0x4C504400u;
    static constexpr uint16_t FILE_VERSION = 4;
    static constexpr uint32_t LAYER_COUNT = 4;
    static constexpr float CELL_SIZE = 5.0f;
    static constexpr float LAYER_HEIGHT = 10.0f;
    static constexpr float SAMPLE_MOVE_THRESHOLD = 0.1f;

    GameLightProbeMap();
    ~GameLightProbeMap();
    GameLightProbeMap(const GameLightProbeMap&) = delete;
    GameLightProbeMap& operator=(const GameLightProbeMap&) = delete;

    // Frees every array: the empty map.
    void Clear();
    // Reads the map "name + suffix" of kind "lpd" from "scenes". False, the map
    // left empty, when the file is missing, its header is not a version-4
    // four-layer map, it ends early, or a cell names a probe its layer lacks.
    bool Load(const char* name, const char* suffix);
    // Fills the record from the probes around the box placed by the matrix;
    // skipped while the centre moved at most 0.1 in every axis unless flags
    // bit 0 forces it. An empty map gives white light.
    void Sample(LightProbeData& record, const BoundingBox4& box, const Matrix& world, uint32_t flags) const;
    // The trilinear blend of the eight probes around the position.
    void InterpolateProbes(Vector out[6], const Vector& position) const;

    bool IsEmpty() const { return Width == 0 || Height == 0; }
    uint32_t GetWidth() const { return Width; }
    uint32_t GetHeight() const { return Height; }
    uint32_t GetProbeCount(uint32_t layer) const { return layer < LAYER_COUNT ? DictProbeNum[layer] : 0; }
    const float* GetBoundsMin() const { return BoundsMin; }
    const float* GetBoundsMax() const { return BoundsMax; }

private:
    uint32_t Width = 0;
    uint32_t Height = 0;
    float BoundsMin[2] = {0.0f, 0.0f};
    float BoundsMax[2] = {1.0f, 1.0f};
    uint32_t* CellProbes[LAYER_COUNT] = {};
    GameLightProbe* Probes[LAYER_COUNT] = {};
    uint32_t DictProbeNum[LAYER_COUNT] = {};
};

