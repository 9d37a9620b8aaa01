#include "Engine/Scene/EntitySet.h"

#include <cstdlib>

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Scene/EngineRTTIExtensions.h"
#include "Engine/Scene/Entity.h"

RTTI_IMPLEMENT_CLASS(EntitySet, RTTIPropertiesBase, "A named group of entities")

void EntitySet::RegisterProperties(RTTIPropertyManager* m)
{
    typedef EntitySet C;
    m->AddAccessorProperty<RTTIPropertyString, C>("Name", &C::GetNameAddress, &C::SetNameFrom, 0, nullptr,
                                                  "Name of the set, matched without regard to case");
    m->AddColorProperty("Color", &C::Color, 8, nullptr, "Marker colour");
    m->AddGUIDProperty("GUID", &C::GUID, 4, nullptr, "Identity of the set");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyEntitySafePointer>>("Entities", &C::Entities, 0, nullptr,
                                                                            "Members");
}

EntitySet::~EntitySet()
{
    RTTIOwnedText::Free(Name);
}

void EntitySet::InitNew()
{
    GUID.Generate();
    const float scale = 1.0f / 2147483648.0f;
    const float x = static_cast<float>(std::rand()) * scale;
    const float y = static_cast<float>(std::rand()) * scale;
    const float z = static_cast<float>(std::rand()) * scale;
    Color = HDRColor::FromVector(Vector(x, y, z, 1.0f));
}

void EntitySet::PruneMembers()
{
    for (int i = Entities.Size() - 1; i >= 0; --i)
        if (!Entities[i].Get())
            Entities.Remove(i);
}

void EntitySet::SetName(const char* name)
{
    RTTIOwnedText::Assign(Name, name);
}
