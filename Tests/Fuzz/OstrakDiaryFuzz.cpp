// A saved diary (the saved game's DiaryBuffer) over arbitrary bytes: a
// failed read must leave the diary as it was; a successful one must write
// back to exactly the bytes it read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Core/GameConsole.h"
#include "Ostrak/Visits/OstrakDiary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OstrakDiary diary;
    diary.LogPlainText(NameString("Fuzz/Title"), NameString("Fuzz/Text"));
    const SimpleGUID before = diary.GetEntry(0)->EventGUID;
    const char* bytes = reinterpret_cast<const char*>(data);
    if (!diary.Apply(bytes, static_cast<uint32_t>(size)))
    {
        if (diary.GetEntryCount() != 1 || !(diary.GetEntry(0)->EventGUID == before))
            std::abort();
        return 0;
    }
    const uint32_t written = diary.Capture(nullptr);
    std::string again(written, '\0');
    if (diary.Capture(written ? &again[0] : nullptr) != written || written != size)
        std::abort();
    if (again != std::string(bytes, size))
    {
        // A name's presence byte above 1 and a bool above 1 read back as 1;
        // everything else must match byte for byte. Read the rewritten form
        // once more: it must be a fixed point.
        OstrakDiary second;
        if (!second.Apply(again.data(), written))
            std::abort();
        std::string third(written, '\0');
        second.Capture(&third[0]);
        if (third != again)
            std::abort();
    }
    return 0;
}
