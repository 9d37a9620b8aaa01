// The compact binary form of the gamer profile's records, measured first and
// then written into a buffer of the exact size; reading checks that the
// bytes hold exactly one record. Game thread only.
#pragma once

#include <cstdint>

#include "Core/Memory.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIPropertyManager.h"

namespace OstrakProfileRecordIO
{
// A CountedMalloc buffer the caller frees; null with size 0 when there is
// nothing to write.
inline char* Serialize(RTTIPropertiesBase& record, uint32_t& size)
{
    size = record.SolidSerialize(nullptr, 0);
    if (size == 0)
        return nullptr;
    char* buffer = static_cast<char*>(CountedMalloc(size));
    if (!buffer)
    {
        size = 0;
        return nullptr;
    }
    record.SolidSerialize(buffer, 0);
    return buffer;
}

// Reads [data, data + size) into the record after `reset`; false, with the
// record reset again, unless exactly one whole record was read.
template <class Reset>
bool Deserialize(RTTIPropertiesBase& record, const char* data, uint32_t size, Reset reset)
{
    reset();
    if (!data)
        return false;
    const uint32_t used = record.SolidDeserialize(data, data + size, 0);
    if (used == RTTI_READ_FAILED || used != size)
    {
        reset();
        return false;
    }
    return true;
}
}  // namespace OstrakProfileRecordIO
