// MultiplayerPropertyContainer: the ordered replicated values of one entity
// (its MultiplayerProperties); a property is known by its index. So far the
// values themselves: floats and animation states, without interpolation,
// change masks or sending.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Engine/Multiplayer/MultiplayerProperty.h"
#include "Engine/Multiplayer/MultiplayerPropertyData.h"

class MultiplayerPropertyContainer
{
public:
    // Appends a property; -1 once the container holds 64.
    int32_t AddProperty(uint8_t type, uint8_t flags);
    int32_t AddFloat(uint8_t type, uint8_t flags, float value);
    // An animation property (no animation) that becomes the entity's one.
    int32_t AddAnim(uint8_t flags);
    // False for an index without a property of a fitting type.
    bool SetFloat(uint32_t index, float value);
    bool SetAnim(uint32_t index, const ReplicatedAnim& anim);
    // 0 and no animation for an index without such a property.
    float GetFloat(uint32_t index) const;
    ReplicatedAnim GetAnim(uint32_t index) const;
    int32_t GetPropertyCount() const { return Properties.Size(); }

    // Writes every property's server value as one chunk, in order. Bits of
    // serverOwned are cleared for client-owned properties when the owner is
    // not local; bits of breakLerp set where a value jumps.
    void Serialize(MultiplayerPropertyData& data, uint64_t& serverOwned, uint64_t& breakLerp, bool ownerIsLocal);
    // Reads, from a packed stream, the properties whose bits are set in dirty.
    // False when the stream is short or not read to its end.
    bool Deserialize(MultiplayerPropertyData& data, uint64_t dirty, uint64_t breakLerp, int64_t time, bool create);

    DynArray<MultiplayerProperty> Properties;
    uint8_t PropAnimID = 0xFF;
    uint8_t PropAnimProgressID = 0xFF;

private:
    static bool IsFloatType(int32_t type)
    {
        return type == MPPROPTYPE_FLOAT || type == MPPROPTYPE_FLOAT_POSY || type == MPPROPTYPE_FLOAT_ANIM_PROGRESS;
    }
};
