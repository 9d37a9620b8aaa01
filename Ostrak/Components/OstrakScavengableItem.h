// The scavengable item: a marker that level designers place in a location's
// scene to say where loot lies. Its template lists items (or item classes)
// with counts; when the location is prepared for the first time the items go
// into the container the marker belongs to, and every preparation deletes
// the markers (OstrakScenePreprocessor). Entity type 775, a compound.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/RTTIRegistration.h"
#include "Engine/Scene/CompoundEntity.h"
#include "Engine/Scene/CompoundTemplate.h"
#include "Ostrak/Items/OstrakItemEntityRecords.h"

enum : uint32_t
{
    OSTRAK_ENTITY_SCAVENGABLEITEM = 775,
};

class OstrakScavengableItemTemplate : public CompoundTemplate
{
    RTTI_DECLARE_CLASS(OstrakScavengableItemTemplate)
public:
    // Entity type 775.
    OstrakScavengableItemTemplate();

    const char* GetClassName() const override { return "OstrakScavengableItemTemplate"; }
    const char* GetEntityClassName() const override { return "OstrakScavengableItemEntity"; }
    Entity* CreateEntity() override;

    DynArray<OstrakItemEntityEquipmentEntry> Equipment;
};

// The placed marker: a plain compound entity.
class OstrakScavengableItemEntity : public CompoundEntity
{
    RTTI_DECLARE_CLASS(OstrakScavengableItemEntity)
public:
    OstrakScavengableItemTemplate* GetScavengableTemplate() const;
};
