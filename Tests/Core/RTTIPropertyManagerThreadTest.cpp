#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Core/GUIDReplacementTable.h"
#include "Support/RTTITestClasses.h"

// The game thread and the resource loader thread read and write reflected
// objects at the same time: the shared registries are only read, and the text
// buffer and the active GUID table belong to each thread.
TEST(RTTIPropertyManagerThread, TwoThreadsSerialiseIndependently)
{
    auto work = [](int seed, bool& ok) {
        GUIDReplacementTable table;
        SimpleGUID original, replacement;
        original.Bytes[15] = static_cast<uint8_t>(seed);
        replacement.Bytes[15] = static_cast<uint8_t>(seed + 100);
        table.AddEntry(original, replacement, false);
        GUIDReplacementTable::SetActive(&table);
        char guidText[40];
        original.ToString(guidText, sizeof(guidText));
        char expectedGuid[40];
        replacement.ToString(expectedGuid, sizeof(expectedGuid));

        ok = true;
        for (int i = 0; i < 300 && ok; ++i)
        {
            SampleKinds object;
            const std::string number = std::to_string(seed * 1000 + i);
            object.SetPropertyFromString("Int", number.c_str());
            object.SetPropertyFromString("Name", ("name" + number).c_str());
            object.SetPropertyFromString("Guid", guidText);
            ok = ok && number == object.GetPropertyValueAsString("Int");
            ok = ok && std::string(expectedGuid) == object.GetPropertyValueAsString("Guid");

            SampleContainers containers;
            FillSampleContainers(containers);
            const std::vector<char> bytes = WriteObject(containers, 0);
            SampleContainers copy;
            ok = ok && copy.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(),
                                             SERIALIZATIONFLAG_LOADINGTHREAD) == bytes.size();
            ok = ok && SameContents(containers, copy);
        }
        GUIDReplacementTable::SetActive(nullptr);
    };
    bool okA = false, okB = false;
    testing::internal::CaptureStderr();  // the polymorphic reader logs class names
    std::thread a(work, 1, std::ref(okA));
    std::thread b(work, 2, std::ref(okB));
    a.join();
    b.join();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(okA);
    EXPECT_TRUE(okB);
}
