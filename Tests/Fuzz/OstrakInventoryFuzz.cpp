// An inventory container over arbitrary bytes, as a saved item entity
// stores it: whatever decodes must write again and read back to exactly
// the size it wrote, and the slot arithmetic must hold for every element
// (known items or not).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"

namespace
{
void InstallItems()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (const char* name : {"Knife", "Food"})
    {
        OstrakItemElementConfig item;
        item.Name = NameString(name);
        item.StackSize = name[0] == 'K' ? 1 : 0;
        item.HP = 10.0f;
        gOstrakItemConfig.Entries.Add(item);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InstallItems();
    const char* begin = reinterpret_cast<const char*>(data);
    const char* end = begin + size;
    OstrakInventoryContainer container;
    const uint32_t used = container.SolidDeserialize(begin, end, 0);
    if (used == RTTI_READ_FAILED)
        return 0;
    if (used > size)
        __builtin_trap();
    container.GetFreeSlotCount();
    OstrakInventoryContainer other;
    other.SlotCount = 3;
    other.CanAcceptAll(container, false);
    container.SortUnitsByHP();
    const uint32_t measured = container.SolidSerialize(nullptr, 0);
    std::vector<char> buffer(measured ? measured : 1);
    if (container.SolidSerialize(buffer.data(), 0) != measured)
        __builtin_trap();
    OstrakInventoryContainer again;
    if (again.SolidDeserialize(buffer.data(), buffer.data() + measured, 0) != measured)
        __builtin_trap();
    return 0;
}
