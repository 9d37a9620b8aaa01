/*
 * Registers the two mapping fields as named properties and provides one shared mapping for objects
 * that have no lightmap.
 */
#include "Engine/Graphics/LightmapMapping.h"

#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"

RTTI_IMPLEMENT_CLASS(LightmapMapping, RTTIPropertiesBase, "Placement of an object in its scene lightmap")

void LightmapMapping::RegisterProperties(RTTIPropertyManager* m)
{
    typedef LightmapMapping C;
    m->AddVectorProperty("UVMulAdd", &C::UVMulAdd, 0, nullptr, "Lightmap coordinates: xy scale, zw offset");
    m->AddMemberProperty<RTTIPropertyUnsigned>("LightmapID", &C::LightmapID, 0, nullptr,
                                               "Scene lightmap index, 4294967295 for none");
}

const LightmapMapping& LightmapMapping::GetDefault()
{
    // Built on the first call and shared afterwards. Scale 1 and offset 0 leave coordinates
    // unchanged, whereas a default-constructed mapping has scale 0.
    static const LightmapMapping mapping(Vector(1.0f, 1.0f, 0.0f, 0.0f), NO_LIGHTMAP);
    return mapping;
}
