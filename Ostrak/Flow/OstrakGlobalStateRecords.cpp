/*
 * Describes the game-state records to the reflection system and supplies the few operations they
 * need. Each RegisterProperties binds a name to a member through a pointer and a property kind,
 * and the embedded kinds nest records: a location holds a container, which holds entity states,
 * which hold component records. Besides registration there is clearing, lookup by GUID and the
 * packing of a channel name into radio event records. SetNameText and GetNameText form a pair that
 * shares one byte layout, and that layout depends on the size of OstrakRadioEventData.
 */
#include "Ostrak/Flow/OstrakGlobalStateRecords.h"

#include <cstring>

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"

namespace
{
// Flag word of the records' saved-only properties.
constexpr uint32_t SAVED_FLAGS = 2;
}  // namespace

// Both records are read whole, so saved entities read again over a list of
// them reuse their data's storage. (Their lists are registered here alone.)
template <>
struct RTTIRecordReadsInPlace<OstrakGameStateCompomenetState> : std::true_type
{
};
// Entity states contain component records in ComponentData, so the trait is given at both levels
// of the nesting.
template <>
struct RTTIRecordReadsInPlace<OstrakGameStateEntityState> : std::true_type
{
};

RTTI_IMPLEMENT_RECORD(OstrakGameStateCompomenetState, "Saved data of one savable component")

void OstrakGameStateCompomenetState::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakGameStateCompomenetState C;
    m->AddNameStringProperty("ClassName", &C::ClassName, 0, nullptr, "Component class (left null)");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyUnsignedChar>>("StateData", &C::StateData, 0, nullptr,
                                                                         "The component's compact form");
}

RTTI_IMPLEMENT_RECORD(OstrakGameStateEntityState, "Saved state of one entity")

void OstrakGameStateEntityState::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakGameStateEntityState C;
    m->AddGUIDProperty("GUID", &C::GUID, 0, nullptr, "The entity's GUID");
    m->AddGUIDProperty("TemplateGUID", &C::TemplateGUID, 0, nullptr, "The entity's template");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyUnsignedChar>>("StateData", &C::StateData, 0, nullptr,
                                                                         "The entity's compact form");
    // These records carry no usable class name, so their order is what ties each one to its
    // component. Reordering or dropping one would hand the data to the wrong component.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakGameStateCompomenetState>>(
        "ComponentData", &C::ComponentData, 0, nullptr, "One record per savable component");
    m->AddMemberProperty<RTTIPropertyUnsigned>("Flags", &C::Flags, 0, nullptr, "Bit 0: away scavenging");
}

void OstrakGameStateEntityState::Clear()
{
    GUID.Clear();
    TemplateGUID.Clear();
    StateData.Reset();
    ComponentData.Reset();
}

RTTI_IMPLEMENT_RECORD(OstrakGameStateEntityContainer, "Saved states of a scene's savable entities")

void OstrakGameStateEntityContainer::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakGameStateEntityContainer C;
    // Both lists use the same record type, but they are separate: Find searches only this one.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakGameStateEntityState>>(
        "Entitites", &C::Entitites, 0, nullptr, "Stored entity states");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakGameStateEntityState>>(
        "DisabledEntities", &C::DisabledEntities, 0, nullptr, "Entity states kept out of the scene");
    m->AddBoolProperty("Empty", &C::Empty, 0, nullptr, "Never filled");
}

// Returns the container to its newly built state. The flag is needed besides the empty lists
// because a scene without savable entities also yields empty lists, and only Empty tells that case
// from a container never filled.
void OstrakGameStateEntityContainer::Clear()
{
    Entitites.Reset();
    DisabledEntities.Reset();
    Empty = true;
}

// A linear search in which the first record wins if a GUID occurs twice. DisabledEntities is not
// searched, so null does not prove that the entity has no stored state. The pointer leads into the
// list and must not be used after the list is resized or cleared.
OstrakGameStateEntityState* OstrakGameStateEntityContainer::Find(const SimpleGUID& guid)
{
    for (OstrakGameStateEntityState& state : Entitites)
        if (state.GUID == guid)
            return &state;
    return nullptr;
}

RTTI_IMPLEMENT_RECORD(OstrakScavengeLocationState, "What a game keeps of one visited scavenge location")

void OstrakScavengeLocationState::RegisterProperties(RTTIPropertyManager* m)
{
    // Members are bound by pointer, so the registration order need not follow the declaration
    // order in the struct.
    typedef OstrakScavengeLocationState C;
    m->AddNameStringProperty("LocationId", &C::LocationId, 0, nullptr, "The location's name");
    // The bits have no room names attached, so they fit only a scene whose rooms keep the same
    // order.
    m->AddMemberProperty<RTTIPropertyBitVector>("RoomVisibilityFlags", &C::RoomVisibilityFlags, SAVED_FLAGS,
                                                nullptr, "Revealed rooms, in the scene's room order");
    m->AddFloatProperty("ScavengeProgress", &C::ScavengeProgress, 0, nullptr, "How much is used up, 0 to 1");
    m->AddMemberProperty<RTTIPropertyUnsigned>("OriginalItemCount", &C::OriginalItemCount, 0, nullptr,
                                               "Loot items at the first visit");
    m->AddMemberProperty<RTTIPropertyUnsigned>("VisitedOnDay", &C::VisitedOnDay, 0, nullptr, "Day of the last visit");
    m->AddMemberProperty<RTTIPropertyUnsigned>("VisitCount", &C::VisitCount, 0, nullptr, "Number of visits");
    // The container is embedded by value, so every location carries its own entity states.
    m->AddMemberProperty<RTTIPropertyEmbeddedRecord<OstrakGameStateEntityContainer>>(
        "Entities", &C::Entities, 0, nullptr, "The location's savable entities");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakPreservedAIValueEntry>>(
        "PreservedAIValues", &C::PreservedAIValues, SAVED_FLAGS, nullptr, "The scene's remembered values");
    // Only GUIDs are kept here, as opposed to the full entity states held in Entities.
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyGUID>>("RemovedEntities", &C::RemovedEntities, 0, nullptr,
                                                                 "Hostile characters dead when left");
}

RTTI_IMPLEMENT_RECORD(OstrakShelterState, "The shelter's revealed rooms")

void OstrakShelterState::RegisterProperties(RTTIPropertyManager* m)
{
    // Registered with the same flag word as the room bits of a scavenge location.
    m->AddMemberProperty<RTTIPropertyBitVector>("RoomVisibilityFlags", &OstrakShelterState::RoomVisibilityFlags,
                                                SAVED_FLAGS, nullptr, "Revealed rooms, in the scene's room order");
}

RTTI_IMPLEMENT_RECORD(OstrakUnlockLocationData, "A location the player may scavenge")

void OstrakUnlockLocationData::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakUnlockLocationData C;
    m->AddNameStringProperty("Location", &C::Location, 0, nullptr, "The location's name");
    m->AddMemberProperty<RTTIPropertyUnsigned>("UnlockedOnDay", &C::UnlockedOnDay, 0, nullptr, "Day of unlocking");
}

RTTI_IMPLEMENT_RECORD(OstrakWinterLocationData, "Winter's removals at one location")

void OstrakWinterLocationData::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakWinterLocationData C;
    m->AddNameStringProperty("Location", &C::Location, 0, nullptr, "The location's name");
    m->AddMemberProperty<RTTIPropertyUnsigned>("RemovedChoppingComponents", &C::RemovedChoppingComponents, 0,
                                               nullptr, "Wood-chopping objects removed by winter");
}

RTTI_IMPLEMENT_RECORD(OstrakRadioEventData, "A radio event heard")

void OstrakRadioEventData::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakRadioEventData C;
    // Day and Log are 32 bits each and make up the 8-byte record that SetNameText divides by.
    // Adding a member or changing a type here would break the packing of channel names.
    m->AddIntProperty("Day", &C::Day, 0, nullptr, "Day on which it was heard, 0: not yet");
    m->AddIntProperty("Log", &C::Log, 0, nullptr, "Order in which it was heard");
}

RTTI_IMPLEMENT_RECORD(OstrakRadioChannelData, "A radio channel's progress")

void OstrakRadioChannelData::RegisterProperties(RTTIPropertyManager* m)
{
    // The same property serves both uses of the record. In a progress entry the values are days
    // and orders, while in a name entry they are the bytes of the text, so Day and Log mean
    // nothing there.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakRadioEventData>>(
        "Events", &OstrakRadioChannelData::Events, 0, nullptr, "Per event: day and order heard");
}

// Replaces everything in Events, so it must be called on name entries and never on one that holds
// progress. A null name is stored like an empty one.
void OstrakRadioChannelData::SetNameText(const char* name)
{
    const uint32_t length = name ? uint32_t(strlen(name)) : 0;
    // Rounds the characters plus the closing zero up to whole records. Seven characters give 15 /
    // 8 = 1 record, eight give 16 / 8 = 2, and an empty name still gets 1, so there is always room
    // for the zero.
    const uint32_t records = (length + 1 + 7) / 8;
    Events.Reset();
    Events.Resize(int(records));
    // Zeroing first fixes the bytes behind the text as well, so equal names always give equal
    // records.
    for (OstrakRadioEventData& record : Events)
        record = OstrakRadioEventData();
    char* bytes = reinterpret_cast<char*>(Events.GetData());
    // A null name has length 0 and must not reach memcpy, which requires valid pointers even for
    // zero bytes.
    if (length)
        memcpy(bytes, name, length);
    bytes[length] = '\0';
}

// Always leaves a terminated string in a usable buffer, cutting the text to size - 1 characters if
// needed.
void OstrakRadioChannelData::GetNameText(char* buffer, uint32_t size) const
{
    // With size 0 there is no room even for the closing zero, so nothing is written.
    if (!buffer || size == 0)
        return;
    const char* bytes = reinterpret_cast<const char*>(Events.GetData());
    // An entry without records gives 0 here. The loop then ends before it reads any byte, and the
    // result is an empty string.
    const uint32_t available = uint32_t(Events.Size()) * uint32_t(sizeof(OstrakRadioEventData));
    uint32_t i = 0;
    // The order of the tests matters: i is checked against the available bytes before bytes[i] is
    // read. This also stops at the end of the records when they hold no zero byte, as progress
    // data may. A 256-byte buffer takes at most 255 characters.
    for (; i + 1 < size && i < available && bytes[i]; ++i)
        buffer[i] = bytes[i];
    buffer[i] = '\0';
}

RTTI_IMPLEMENT_RECORD(OstrakLayerVisibilityData, "A layer shown or hidden at day begin")

void OstrakLayerVisibilityData::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakLayerVisibilityData C;
    // One field serves for a single layer and for a group, and the record itself does not say
    // which is meant.
    m->AddNameStringProperty("LayerName", &C::LayerName, 0, nullptr, "Layer or layer group");
    m->AddBoolProperty("Visibility", &C::Visibility, 0, nullptr, "Shown when true");
}
