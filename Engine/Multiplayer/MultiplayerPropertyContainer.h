// MultiplayerPropertyContainer: the ordered replicated values of one entity
// (its MultiplayerProperties); a property is known by its index. So far the
// values themselves: floats and animation states, without interpolation,
// change masks or sending.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Engine/Multiplayer/ReplicatedEnc.h"

enum : uint8_t
{
    MPPROPTYPE_UNKNOWN = 0,
    MPPROPTYPE_INT = 1,
    MPPROPTYPE_FLOAT = 2,
    MPPROPTYPE_FLOAT_POSY = 3,
    MPPROPTYPE_FLOAT_ANIM_PROGRESS = 4,
    MPPROPTYPE_VEC_ANGLEY = 5,
    MPPROPTYPE_VEC_ANGLEXY = 6,
    MPPROPTYPE_VEC_ANGLEXYZ = 7,
    MPPROPTYPE_VEC_SCALE = 8,
    MPPROPTYPE_VEC_POS = 9,
    MPPROPTYPE_BOOL = 11,
    MPPROPTYPE_ANIM = 12,
    MPPROPTYPE_ENTITY = 13,
};

// How a property replicates: a callback on change, no interpolation, or the
// owning client (not the authority) writes it.
enum : uint8_t
{
    MPPROPFLAG_NULL = 0,
    MPPROPFLAG_CALLBACK = 1,
    MPPROPFLAG_DISABLELERP = 2,
    MPPROPFLAG_CBNOLERP = 3,
    MPPROPFLAG_OWNEDBYCLIENT = 4,
};

constexpr uint32_t MAX_ENTITY_MULTIPLAYER_PROPS = 64;

struct MultiplayerProperty
{
    uint8_t Type = MPPROPTYPE_UNKNOWN;
    uint8_t Flags = 0;
    float Float = 0.0f;
    ReplicatedAnim Anim;
};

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

    DynArray<MultiplayerProperty> Properties;
    uint8_t PropAnimID = 0xFF;
    uint8_t PropAnimProgressID = 0xFF;

private:
    static bool IsFloatType(uint8_t type)
    {
        return type == MPPROPTYPE_FLOAT || type == MPPROPTYPE_FLOAT_POSY || type == MPPROPTYPE_FLOAT_ANIM_PROGRESS;
    }
};
