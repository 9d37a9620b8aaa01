// The game's stored records over arbitrary bytes: the first byte picks the
// record (odd: a loot component configuration with its item list; even, by
// bits 1-2: a personal record, the emotion influence configuration with its
// event data and trauma effects, the stimulants or the speeches
// configuration), the rest is its compact binary form. Whatever decodes must write
// again and read back to exactly the size it wrote.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Ostrak/Data/OstrakLootComponent.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"
#include "Ostrak/Psyche/OstrakSpeechesConfig.h"
#include "Ostrak/Psyche/OstrakStimulantsConfig.h"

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
    else if (((data[0] >> 1) & 3) == 1)
        RoundTrip<OstrakEmotionalInfluenceConfig>(begin, end);
    else if (((data[0] >> 1) & 3) == 2)
        RoundTrip<OstrakStimulantsConfig>(begin, end);
    else if (((data[0] >> 1) & 3) == 3)
        RoundTrip<OstrakSpeechesConfig>(begin, end);
    else
        RoundTrip<OstrakPersonalInfo>(begin, end);
    return 0;
}
