#include "Engine/Graphics/LightmapMapping.h"

#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"

const LightmapMapping LightmapMapping::Default = {Vector(1.0f, 1.0f, 0.0f, 0.0f), LIGHTMAP_NONE};

RTTI_IMPLEMENT_RECORD(LightmapMapping, "Place of an object in its scene lightmap")

void LightmapMapping::RegisterProperties(RTTIPropertyManager* m)
{
    typedef LightmapMapping C;
    m->AddVectorProperty("UVMulAdd", &C::UVMulAdd, 0, nullptr, "Lightmap UV scale (xy) and offset (zw)");
    m->AddMemberProperty<RTTIPropertyUnsigned>("LightmapID", &C::LightmapID, 0, nullptr,
                                               "Scene lightmap index; 4294967295 for none");
}
