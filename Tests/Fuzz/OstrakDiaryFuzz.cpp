// A saved diary (the saved game's DiaryBuffer) over arbitrary bytes: a
// failed read must leave the diary as it was; a successful one must write a
// form that reads back to the same diary.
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
    // What was read writes a form that reads back to itself. (It need not
    // equal the input: records of an older class version come back in the
    // current one, and presence bytes and bools above 1 read as 1.)
    const uint32_t written = diary.Capture(nullptr);
    std::string again(written, '\0');
    if (diary.Capture(written ? &again[0] : nullptr) != written)
        std::abort();
    OstrakDiary second;
    if (!second.Apply(again.data(), written))
        std::abort();
    std::string third(second.Capture(nullptr), '\0');
    second.Capture(third.empty() ? nullptr : &third[0]);
    if (third != again)
        std::abort();
    return 0;
}
