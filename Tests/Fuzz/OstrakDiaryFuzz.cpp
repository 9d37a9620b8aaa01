// A saved diary (the saved game's DiaryBuffer) over arbitrary bytes: a
// failed read must leave the diary as it was; a successful one must write a
// form that reads back to the same diary. The diary read into holds entries
// replaced by earlier reads, so that the bytes are also read over them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Core/GameConsole.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Tests/Fuzz/CaptureRoundTrip.h"

namespace
{
// A saved diary of a few common classes.
const std::string& Earlier()
{
    static const std::string bytes = [] {
        OstrakDiary diary;
        diary.LogPlainText(NameString("Fuzz/Title"), NameString("Fuzz/Other"));
        auto* returned = new OstrakDiaryEntryReturnedFromScavenge();
        returned->Items.Resize(2);
        returned->Items[0].Name = NameString("Water");
        diary.AddEntry(returned, true);
        auto* location = new OstrakDiaryEntryLocationVisited();
        location->LocationName = NameString("Fuzz/Location");
        diary.AddEntry(location, true);
        diary.AddEntry(new OstrakDiaryEntryChildLonely(), true);
        std::string form(diary.Capture(nullptr), '\0');
        diary.Capture(&form[0]);
        return form;
    }();
    return bytes;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OstrakDiary diary;
    const std::string& earlier = Earlier();
    // Read twice: the diary keeps the entries of the first read.
    for (int i = 0; i < 2; ++i)
        if (!diary.Apply(earlier.data(), static_cast<uint32_t>(earlier.size())))
            std::abort();
    const SimpleGUID before = diary.GetEntry(0)->EventGUID;
    const char* bytes = reinterpret_cast<const char*>(data);
    if (!diary.Apply(bytes, static_cast<uint32_t>(size)))
    {
        if (diary.GetEntryCount() != 4 || !(diary.GetEntry(0)->EventGUID == before))
            std::abort();
        return 0;
    }
    CheckCaptureRoundTrip(diary);
    return 0;
}
