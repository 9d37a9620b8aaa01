// OstrakTextureData: a picture as data names it, a texture and the tile of it
// to show (x, y of the tile's corner and its width and height, in texture
// units; the whole texture is 0, 0, 1, 1).
#pragma once

#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Core/Vector.h"

struct OstrakTextureData
{
    NameString TextureName;
    Vector TextureTileData{0.0f, 0.0f, 1.0f, 1.0f};

    RTTI_DECLARE_RECORD(OstrakTextureData)
};
