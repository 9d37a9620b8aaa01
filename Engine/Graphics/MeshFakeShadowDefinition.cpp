/*
 * Registers a mesh's fake-shadow settings as named properties, each bound to its field by a member
 * pointer: one switch, then the placement and movement limit of the body and of two heads.
 */
#include "Engine/Graphics/MeshFakeShadowDefinition.h"

#include "Core/RTTIPropertyManager.h"

RTTI_IMPLEMENT_RECORD(MeshFakeShadowDefinition, "How a mesh casts the mobile fake shadow")

void MeshFakeShadowDefinition::RegisterProperties(RTTIPropertyManager* m)
{
    typedef MeshFakeShadowDefinition D;
    // WorkA, WorkB, WorkIndices and WorkFlag are not registered, as they hold no data. A new data
    // field needs its own line here to become a property.
    m->AddBoolProperty("Enabled", &D::Enabled, 0, nullptr, "The mesh casts a fake shadow");
    m->AddVectorProperty("Body mapping", &D::BodyMapping, 0, nullptr, "Body rectangle in the fake-shadow texture");
    m->AddVectorProperty("Body scale offset", &D::BodyScaleOffset, 0, nullptr, "Body scale (xy) and offset (zw)");
    m->AddFloatProperty("Body pivot Y", &D::BodyPivotY, 0, nullptr, "Height of the body's pivot");
    m->AddFloatProperty("Body max shadow offset", &D::BodyMaxShadowOffset, 0, nullptr, "Farthest the body shadow moves");
    // Registration order need not follow the struct's layout: HeadBMapping is declared before
    // HeadAScaleOffset but registered after it.
    m->AddVectorProperty("HeadA mapping", &D::HeadAMapping, 0, nullptr, "First head rectangle in the texture");
    m->AddVectorProperty("HeadA scale offset", &D::HeadAScaleOffset, 0, nullptr, "First head scale and offset");
    m->AddFloatProperty("HeadA max shadow offset", &D::HeadAMaxShadowOffset, 0, nullptr,
                        "Farthest the first head shadow moves");
    m->AddVectorProperty("HeadB mapping", &D::HeadBMapping, 0, nullptr, "Second head rectangle in the texture");
    m->AddVectorProperty("HeadB scale offset", &D::HeadBScaleOffset, 0, nullptr, "Second head scale and offset");
    m->AddFloatProperty("HeadB max shadow offset", &D::HeadBMaxShadowOffset, 0, nullptr,
                        "Farthest the second head shadow moves");
}
