/*
 * Packs the arguments of one script call into a fixed block of bytes and reads them back. The Add
 * methods all reserve space through Reserve, which records type and offset in the next slot, and
 * then copy the value to that offset. The getters look the slot up again and return a default when
 * the type differs. A receiver calls IsWithinBounds once on a record that came from outside before
 * using the getters.
 */
#include "Engine/Multiplayer/MPMethodCall.h"

#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Memory.h"

namespace
{
// Bytes of an argument's data after its offset; strings add their length.
uint32_t FixedSize(uint8_t type)
{
    // For a string the 1 is its length byte; the caller adds the characters.
    switch (type)
    {
    case MPMETHODARG_BOOL: return 1;
    case MPMETHODARG_FLOAT: return 4;
    case MPMETHODARG_ENTITY: return 2;
    case MPMETHODARG_VECTOR: return 16;
    case MPMETHODARG_STRING: return 1;
    default: return 0;
    }
}
}  // namespace

// Checks both limits before it changes anything, so a refused argument leaves the record as it
// was.
bool MPMethodCall::Reserve(uint8_t type, uint32_t size, uint32_t& offset)
{
    if (!BR_CHECK(ArgumentNum < MP_METHOD_CALL_MAX_ARGS && "ArgumentNum < ARRAYSIZE( Arguments )"))
        return false;
    // The strict comparison keeps NextArgDataOffset at 255 or less, so even a nil added last gets
    // an offset inside Data, as IsWithinBounds demands. A vector at offset 239 ends at 255 and
    // fits; at 240 it is refused.
    if (!BR_CHECK(NextArgDataOffset + size < sizeof(Data) && "NextArgDataOffset + dataSize < ARRAYSIZE( Data )"))
        return false;
    offset = NextArgDataOffset;
    Arguments[ArgumentNum].Type = type;
    Arguments[ArgumentNum].DataOffset = offset;
    ++ArgumentNum;
    NextArgDataOffset += size;
    return true;
}

bool MPMethodCall::AddNil()
{
    uint32_t offset;
    return Reserve(MPMETHODARG_NIL, 0, offset);
}

bool MPMethodCall::AddBool(bool value)
{
    uint32_t offset;
    if (!Reserve(MPMETHODARG_BOOL, 1, offset))
        return false;
    Data[offset] = value ? 1 : 0;
    return true;
}

bool MPMethodCall::AddFloat(float value)
{
    uint32_t offset;
    if (!Reserve(MPMETHODARG_FLOAT, 4, offset))
        return false;
    std::memcpy(Data + offset, &value, 4);
    return true;
}

bool MPMethodCall::AddEntityId(uint16_t id)
{
    uint32_t offset;
    if (!Reserve(MPMETHODARG_ENTITY, 2, offset))
        return false;
    std::memcpy(Data + offset, &id, 2);
    return true;
}

bool MPMethodCall::AddVector(const Vector& value)
{
    uint32_t offset;
    if (!Reserve(MPMETHODARG_VECTOR, 16, offset))
        return false;
    const float v[4] = {value.x, value.y, value.z, value.w};
    std::memcpy(Data + offset, v, 16);
    return true;
}

bool MPMethodCall::AddString(const char* bytes, uint32_t length)
{
    // The length is stored in one byte. The longest string, 254 bytes, takes 255 with that byte
    // and so fits only while no other data is present.
    if (!BR_CHECK(length < 0xFF && "length < 0xFF"))
        return false;
    uint32_t offset;
    if (!Reserve(MPMETHODARG_STRING, 1 + length, offset))
        return false;
    Data[offset] = uint8_t(length);
    if (length)
        std::memcpy(Data + offset + 1, bytes, length);
    return true;
}

// The limit is the number of slots, not ArgumentNum: a slot that was not filled is zero and
// therefore reads as nil.
uint8_t MPMethodCall::GetArgType(uint32_t i) const
{
    if (!BR_CHECK(i < MP_METHOD_CALL_MAX_ARGS && "argID < ARRAYSIZE( Arguments )"))
        return MPMETHODARG_NIL;
    return Arguments[i].Type;
}

bool MPMethodCall::GetBool(uint32_t i) const
{
    // GetArgType comes first because it returns nil for an index past the slots, which stops the
    // expression before Arguments[i] is read. The other getters rely on the same order.
    return GetArgType(i) == MPMETHODARG_BOOL && Arguments[i].DataOffset < sizeof(Data) &&
           Data[Arguments[i].DataOffset] != 0;
}

float MPMethodCall::GetFloat(uint32_t i) const
{
    float value = 0.0f;
    if (GetArgType(i) == MPMETHODARG_FLOAT && Arguments[i].DataOffset + 4 <= sizeof(Data))
        std::memcpy(&value, Data + Arguments[i].DataOffset, 4);
    return value;
}

uint16_t MPMethodCall::GetEntityId(uint32_t i) const
{
    // 4095 is also the default entity id in EntityUpdateRecord; it is returned when the argument
    // is not an entity.
    uint16_t id = 4095;
    if (GetArgType(i) == MPMETHODARG_ENTITY && Arguments[i].DataOffset + 2 <= sizeof(Data))
        std::memcpy(&id, Data + Arguments[i].DataOffset, 2);
    return id;
}

Vector MPMethodCall::GetVector(uint32_t i) const
{
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (GetArgType(i) == MPMETHODARG_VECTOR && Arguments[i].DataOffset + 16 <= sizeof(Data))
        std::memcpy(v, Data + Arguments[i].DataOffset, 16);
    return Vector(v[0], v[1], v[2], v[3]);
}

uint32_t MPMethodCall::GetStringLength(uint32_t i) const
{
    if (GetArgType(i) != MPMETHODARG_STRING || Arguments[i].DataOffset >= sizeof(Data))
        return 0;
    const uint32_t length = Data[Arguments[i].DataOffset];
    // A length byte that points past the end of Data counts as an empty string.
    return Arguments[i].DataOffset + 1 + length <= sizeof(Data) ? length : 0;
}

const char* MPMethodCall::GetString(uint32_t i) const
{
    if (GetArgType(i) != MPMETHODARG_STRING || Arguments[i].DataOffset + 1 > sizeof(Data))
        return "";
    return reinterpret_cast<const char*>(Data + Arguments[i].DataOffset + 1);
}

bool MPMethodCall::IsWithinBounds() const
{
    // ArgumentNum limits the loop below, so it is checked before a slot is read.
    if (ArgumentNum > MP_METHOD_CALL_MAX_ARGS || NextArgDataOffset > sizeof(Data))
        return false;
    for (uint32_t i = 0; i < ArgumentNum; ++i)
    {
        const uint8_t type = Arguments[i].Type;
        const uint32_t offset = Arguments[i].DataOffset;
        // The offset is checked before Data[offset] is read for a string's length. It also keeps
        // the sum below small, so it cannot wrap: a string at offset 250 with length 5 ends at 256
        // and passes, with length 6 it fails.
        if (type > MPMETHODARG_STRING || offset >= sizeof(Data))
            return false;
        uint32_t size = FixedSize(type);
        if (type == MPMETHODARG_STRING)
            size += Data[offset];
        if (offset + size > sizeof(Data))
            return false;
    }
    return true;
}
