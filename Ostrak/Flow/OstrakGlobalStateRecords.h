// The records the global game state is built from: stored entity states
// (with their components' data), the per-location scavenging state, the
// shelter's revealed rooms, unlocked and winter locations, the radio's
// heard events and the layers imposed on the shelter at day begin. Plain
// reflected values, copied member by member inside their arrays.
#pragma once

#include <cstdint>

#include "Core/BitVector.h"
#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Core/SimpleGUID.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"

// The saved data of one savable component. ClassName stays the null name:
// restore hands the records to the entity's savable components in order.
struct OstrakGameStateCompomenetState
{
    NameString ClassName;
    DynArray<uint8_t> StateData;

    RTTI_DECLARE_RECORD(OstrakGameStateCompomenetState)
};

struct OstrakGameStateEntityState
{
    // Flags bit 0: the character is out scavenging.
    static constexpr uint32_t FLAG_SCAVENGING = 1u;

    SimpleGUID GUID;
    SimpleGUID TemplateGUID;
    DynArray<uint8_t> StateData;
    DynArray<OstrakGameStateCompomenetState> ComponentData;
    uint32_t Flags = 0;

    // Both GUIDs zero, both arrays empty.
    void Clear();

    RTTI_DECLARE_RECORD(OstrakGameStateEntityState)
};

struct OstrakGameStateEntityContainer
{
    DynArray<OstrakGameStateEntityState> Entitites;
    DynArray<OstrakGameStateEntityState> DisabledEntities;
    // Never filled since construction or the last Clear.
    bool Empty = true;

    void Clear();
    // The record of the GUID, or null.
    OstrakGameStateEntityState* Find(const SimpleGUID& guid);

    RTTI_DECLARE_RECORD(OstrakGameStateEntityContainer)
};

struct OstrakScavengeLocationState
{
    NameString LocationId;
    OstrakGameStateEntityContainer Entities;
    // One bit per room of the location's scene, set for revealed rooms.
    BitVector RoomVisibilityFlags;
    uint32_t OriginalItemCount = 0;
    float ScavengeProgress = 0.0f;
    uint32_t VisitedOnDay = 0;
    DynArray<SimpleGUID> RemovedEntities;
    uint32_t VisitCount = 0;
    DynArray<OstrakPreservedAIValueEntry> PreservedAIValues;

    RTTI_DECLARE_RECORD(OstrakScavengeLocationState)
};

struct OstrakShelterState
{
    // One bit per shelter room in the scene's room order.
    BitVector RoomVisibilityFlags;

    RTTI_DECLARE_RECORD(OstrakShelterState)
};

struct OstrakUnlockLocationData
{
    NameString Location;
    uint32_t UnlockedOnDay = 0;

    RTTI_DECLARE_RECORD(OstrakUnlockLocationData)
};

struct OstrakWinterLocationData
{
    NameString Location;
    uint32_t RemovedChoppingComponents = 0;

    RTTI_DECLARE_RECORD(OstrakWinterLocationData)
};

struct OstrakRadioEventData
{
    int32_t Day = 0;
    int32_t Log = 0;

    RTTI_DECLARE_RECORD(OstrakRadioEventData)
};

struct OstrakRadioChannelData
{
    DynArray<OstrakRadioEventData> Events;

    // The channel's name packed into Events as text: the characters and a
    // zero byte over consecutive 8-byte records.
    void SetNameText(const char* name);
    // The text packed by SetNameText (bounded by the records present).
    void GetNameText(char* buffer, uint32_t size) const;

    RTTI_DECLARE_RECORD(OstrakRadioChannelData)
};

// One line of the radio's log of heard broadcasts.
struct OstrakRadioLogEntry
{
    NameString Text;   // the broadcast's "Localized text"
    NameString Title;  // the channel's NameLocalized
    int32_t Day = 0;
    int32_t Log = 0;
};

struct OstrakLayerVisibilityData
{
    NameString LayerName;
    bool Visibility = false;

    RTTI_DECLARE_RECORD(OstrakLayerVisibilityData)
};
