// EntityUpdateRecord: the replication of one entity as it travels between the
// engine and its worker (command 14 from the server, event 21 to the client):
// what happened to it (created, updated, destroyed, torn off), its template
// and parent when new, its owner and its property values. 736 bytes,
// little-endian; the sender writes the properties as one chunk each, the
// receiver gets the packed stream of the dirty ones.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Core/SimpleGUID.h"
#include "Engine/Multiplayer/MultiplayerPropertyData.h"

enum : uint8_t
{
    ENTITY_STATE_UPDATE = 1,
    ENTITY_STATE_DESTROY = 2,
    ENTITY_STATE_CREATE = 4,
    ENTITY_STATE_TORNOFF = 8,
    ENTITY_STATE_ONLY_OWNER_RELEVANT = 0x80,
};

struct EntityUpdateRecord
{
    uint16_t EntityMultiplayerId = 4095;
    uint8_t Padding0[6] = {};
    uint8_t Flags = 0;
    uint8_t Padding1[7] = {};
    int64_t Time = 0;
    uint16_t Reserved = 0;
    SimpleGUID TemplateGUID;
    uint16_t ParentMultiplayerId = 4095;
    uint8_t OwnedByReceiver = 0;
    uint8_t Padding2[3] = {};
    int32_t OwnerPeerId = -1;
    uint8_t Padding3[4] = {};
    uint64_t DirtyPropertyMask = 0;
    uint64_t BreakLerpMask = 0;
    MultiplayerPropertyData PropertyData;
    uint64_t ServerOwnedMask = ~uint64_t(0);

    bool NeedsUpdate() const { return (Flags & ENTITY_STATE_UPDATE) != 0; }
    bool NeedsDestruction() const { return (Flags & ENTITY_STATE_DESTROY) != 0; }
    bool NeedsCreation() const { return (Flags & ENTITY_STATE_CREATE) != 0; }
    bool IsTornOff() const
    {
        const uint8_t all = ENTITY_STATE_UPDATE | ENTITY_STATE_DESTROY | ENTITY_STATE_TORNOFF;
        return (Flags & all) == all;
    }
};
static_assert(sizeof(EntityUpdateRecord) == 736, "EntityUpdateRecord is 736 bytes on the wire");
static_assert(offsetof(EntityUpdateRecord, TemplateGUID) == 26, "TemplateGUID at 26");
static_assert(offsetof(EntityUpdateRecord, OwnerPeerId) == 48, "OwnerPeerId at 48");
static_assert(offsetof(EntityUpdateRecord, PropertyData) == 72, "PropertyData at 72");
static_assert(offsetof(EntityUpdateRecord, ServerOwnedMask) == 728, "ServerOwnedMask at 728");
