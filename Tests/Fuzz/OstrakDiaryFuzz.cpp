// A saved diary (the saved game's DiaryBuffer) over arbitrary bytes: a
// failed read must leave the diary as it was; a successful one must write a
// form that reads back to the same diary.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Core/GameConsole.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Tests/Fuzz/CaptureRoundTrip.h"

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
    CheckCaptureRoundTrip(diary);
    return 0;
}
