// OstrakRoomEntity: a room of the shelter, an item entity whose template
// (OstrakRoomEntityTemplate, entity type 770 under the item entity) carries
// the room's walking geometry for the shelter graph (walk links and disable
// points as fractions of the room's base box), its occlusion type and its
// construction settings. The entity adds per-room construction overrides and
// tracks which item occupies its construction spot. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/Vector.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/OstrakRoomWalkLink.h"

enum : uint32_t
{
    OSTRAK_ENTITY_ROOMENTITY = 770,
};

enum OstrakOcclusionType : uint32_t
{
    OSTRAK_OCCLUSION_NONE = 0,
    OSTRAK_OCCLUSION_BOX = 1,
    OSTRAK_OCCLUSION_FACE = 2,
};

class OstrakRoomEntityTemplate : public OstrakItemEntityTemplate
{
    RTTI_DECLARE_CLASS(OstrakRoomEntityTemplate)
public:
    // Entity type 770.
    OstrakRoomEntityTemplate();

    const char* GetClassName() const override { return "OstrakRoomEntityTemplate"; }
    Entity* CreateEntity() override;
    const char* GetEntityClassName() const override { return "OstrakRoomEntity"; }

    DynArray<OstrakRoomWalkLink> RoomWalkLinks;
    DynArray<OstrakRoomDisablePoint> RoomDisablePoints;
    uint32_t OcclusionType = OSTRAK_OCCLUSION_NONE;
    bool EnableConstruction = false;
    Vector ConstructionOffset{0.0f, 0.0f, 0.0f, 0.0f};
};

class OstrakRoomEntity : public OstrakItemEntity
{
    RTTI_DECLARE_CLASS(OstrakRoomEntity)
public:
    enum ConstructionOverride : uint8_t
    {
        CONSTRUCTION_TEMPLATE_DEFAULT = 0,
        CONSTRUCTION_TRUE = 1,
        CONSTRUCTION_FALSE = 2,
    };

    // Group bit OSTRAK_GROUP_ROOM set, OSTRAK_GROUP_VISIBLETOSENSORS cleared.
    OstrakRoomEntity();

    // The item entity's initialisation; rooms answer to the item entities'
    // script class unless the scripts give them more.
    void Init() override;

    OstrakRoomEntityTemplate* GetRoomTemplate() const;
    // The direct child "~Base", or the room itself.
    Entity* GetBaseEntity();
    // The base entity's local box placed by its world matrix: the box the
    // room's walking geometry is relative to.
    BoundingBox4 GetBaseWorldBox();

    // "True" / "False" override the template's EnableConstruction (false
    // without a template).
    bool IsConstructionEnabled() const;
    // LocalConstructionOffset plus the template's ConstructionOffset.
    Vector GetConstructionOffset() const;
    bool HasConstructionTag(const NameString& tag) const;
    // The first gathered item entity (group 256, colliding with
    // construction, not a dweller) whose "~OccupationCollider" (or itself)
    // overlaps the room's box; null when the spot is free.
    void UpdateConstructionOccupant();
    OstrakItemEntity* GetConstructionOccupant() const { return ConstructionOccupant; }
    // The nearest other construction-enabled room (x not greater / not less
    // than this room's) within the room's width, optionally with the tag.
    OstrakRoomEntity* FindConstructionNeighbourLeft(const NameString& tag);
    OstrakRoomEntity* FindConstructionNeighbourRight(const NameString& tag);

    // Sets OSTRAK_GROUP_VISIBLETOSENSORS: a room with actions is sensed.
    void MarkVisibleToSensors() { GroupMask |= OSTRAK_GROUP_VISIBLETOSENSORS; }

    uint8_t EnableConstruction = CONSTRUCTION_TEMPLATE_DEFAULT;
    DynArray<NameString> ConstructionTags;
    Vector LocalConstructionOffset{0.0f, 0.0f, 0.0f, 0.0f};

private:
    OstrakRoomEntity* FindConstructionNeighbour(const NameString& tag, bool left);

    OstrakItemEntity* ConstructionOccupant = nullptr;
};
