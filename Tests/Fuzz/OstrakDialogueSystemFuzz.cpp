// "Dialogues.bin" over arbitrary bytes: a read either succeeds and writes a
// form that reads back to the same dialogues, or fails and leaves none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Ostrak/Visits/OstrakDialogueSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OstrakDialogueSystem system;
    const char* bytes = reinterpret_cast<const char*>(data);
    const uint32_t used = system.SolidDeserialize(bytes, bytes + size, 0);
    if (used == 0xFFFFFFFFu || used > size)
    {
        system.Clear();
        return 0;
    }
    std::vector<char> again(system.SolidSerialize(nullptr, 0));
    if (!again.empty())
        system.SolidSerialize(again.data(), 0);
    OstrakDialogueSystem copy;
    if (copy.SolidDeserialize(again.data(), again.data() + again.size(), 0) != again.size())
        std::abort();
    if (copy.GetDialogues().Size() != system.GetDialogues().Size())
        std::abort();
    for (int i = 0; i < copy.GetDialogues().Size(); ++i)
        if (copy.GetDialogues()[i].Name != system.GetDialogues()[i].Name ||
            copy.GetDialogues()[i].Variants.Size() != system.GetDialogues()[i].Variants.Size())
            std::abort();
    return 0;
}
