/*
 * Registers the texture name and tile of OstrakTextureData, so that a record embedding one, such
 * as an end-log picture, exposes both by name.
 */
#include "Ostrak/Data/OstrakTextureData.h"

#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"

RTTI_IMPLEMENT_RECORD(OstrakTextureData, "A texture and the tile of it to show")

void OstrakTextureData::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakTextureData C;
    m->AddNameStringProperty("TextureName", &C::TextureName, 0, nullptr, "Texture");
    m->AddVectorProperty("TextureTileData", &C::TextureTileData, 0, nullptr, "Tile: x, y, width, height");
}
