// EntitySet: a named, coloured group of entities held by weak references,
// stored with the scene in the compact binary form. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/HDRColor.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/SafePointer.h"
#include "Core/SimpleGUID.h"

class Entity;

class EntitySet : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(EntitySet)
public:
    // Empty: no name, zero GUID, colour (0, 0, 0, 0), no members.
    EntitySet() = default;
    ~EntitySet() override;

    // A new GUID and a random opaque colour.
    void InitNew();
    // Drops the references to members that no longer exist.
    void PruneMembers();

    // An empty text stores no name.
    void SetName(const char* name);
    const char* GetName() const { return Name; }
    char* const* GetNameAddress() const { return &Name; }
    void SetNameFrom(char* const* name) { SetName(*name); }

    char* Name = nullptr;
    SimpleGUID GUID;
    HDRColor Color;
    DynArray<SafePointer<Entity>> Entities;
};
