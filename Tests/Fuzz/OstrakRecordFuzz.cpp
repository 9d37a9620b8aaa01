// The game's stored records over arbitrary bytes: the first byte picks the
// record (a personal record or a loot component configuration with its item
// list), the rest is its compact binary form. Whatever decodes must write
// again and read back to exactly the size it wrote.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Ostrak/Data/OstrakLootComponent.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"

namespace
{
template <class Record>
void RoundTrip(const char* data, const char* end)
{
    Record record;
    const uint32_t used = record.SolidDeserialize(data, end, 0);
    if (used == RTTI_READ_FAILED)
        return;
    if (used > static_cast<uint32_t>(end - data))
        __builtin_trap();
    const uint32_t measured = record.SolidSerialize(nullptr, 0);
    std::vector<char> buffer(measured ? measured : 1);
    if (record.SolidSerialize(buffer.data(), 0) != measured)
        __builtin_trap();
    Record again;
    if (again.SolidDeserialize(buffer.data(), buffer.data() + measured, 0) != measured)
        __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const char* begin = reinterpret_cast<const char*>(data + 1);
    const char* end = reinterpret_cast<const char*>(data + size);
    if (data[0] & 1)
        RoundTrip<OstrakLootComponentConfig>(begin, end);
    else
        RoundTrip<OstrakPersonalInfo>(begin, end);
    return 0;
}
