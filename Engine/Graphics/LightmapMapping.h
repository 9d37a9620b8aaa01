// LightmapMapping: where a lightmapped object lies in its scene lightmap.
// Lightmap texture coordinates are the object's coordinates times
// (UVMulAdd.x, UVMulAdd.y) plus (UVMulAdd.z, UVMulAdd.w); LightmapID picks the
// scene lightmap, LIGHTMAP_NONE when the object has none.
#pragma once

#include <cstdint>

#include "Core/RTTIRegistration.h"
#include "Core/Vector.h"

const uint32_t LIGHTMAP_NONE = 0xFFFFFFFFu;

struct LightmapMapping
{
    RTTI_DECLARE_RECORD(LightmapMapping)

    // The mapping that stands for "no lightmap": unit scale, no offset.
    static const LightmapMapping Default;

    bool operator==(const LightmapMapping& other) const
    {
        return UVMulAdd == other.UVMulAdd && LightmapID == other.LightmapID;
    }

    Vector UVMulAdd = Vector(0.0f, 0.0f, 0.0f, 0.0f);
    uint32_t LightmapID = LIGHTMAP_NONE;
};
