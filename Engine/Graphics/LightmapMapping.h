// LightmapMapping: where a lightmapped object lies in its scene lightmap.
// Lightmap texture coordinates are the object's coordinates times
// (UVMulAdd.x, UVMulAdd.y) plus (UVMulAdd.z, UVMulAdd.w); LightmapID picks the
// scene lightmap, NO_LIGHTMAP when the object has none.
#pragma once

#include <cstdint>

#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/Vector.h"

class LightmapMapping : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(LightmapMapping)

public:
    static constexpr uint32_t NO_LIGHTMAP = 0xFFFFFFFFu;

    LightmapMapping() = default;
    LightmapMapping(const Vector& uvMulAdd, uint32_t lightmapId) : UVMulAdd(uvMulAdd), LightmapID(lightmapId) {}

    // Lightmap coordinates = object coordinates * (x, y) + (z, w).
    Vector UVMulAdd = Vector(0, 0, 0, 0);
    uint32_t LightmapID = NO_LIGHTMAP;

    bool operator==(const LightmapMapping& other) const
    {
        return UVMulAdd == other.UVMulAdd && LightmapID == other.LightmapID;
    }

    // {(1, 1, 0, 0), none}: no lightmap.
    static const LightmapMapping& GetDefault();
};
