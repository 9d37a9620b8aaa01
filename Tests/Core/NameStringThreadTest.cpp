#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Core/NameString.h"

// Every thread interns, copies and releases the same texts; each text must
// still have exactly one entry and the counts must come back.
TEST(NameStringThread, ThreadsInternTheSameTexts)
{
    const int ThreadCount = 4;
    const int TextCount = 200;
    std::vector<std::string> texts;
    for (int i = 0; i < TextCount; ++i)
        texts.push_back("NameStringThreadTest." + std::to_string(i));

    const NameString anchor(texts[0].c_str());
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < ThreadCount; ++t)
    {
        threads.emplace_back([&texts, &failures, &anchor, t] {
            for (int round = 0; round < 20; ++round)
            {
                std::vector<NameString> names;
                for (int i = 0; i < TextCount; ++i)
                    names.emplace_back(texts[(i + t * 37) % TextCount].c_str());
                for (const NameString& name : names)
                {
                    NameString copy = name;
                    if (copy != name || !(copy == name.GetText()))
                        ++failures;
                }
                if (NameString(texts[0].c_str()) != anchor)
                    ++failures;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, failures.load());
    for (int i = 0; i < TextCount; ++i)
    {
        const NameString name(texts[i].c_str());
        EXPECT_EQ(i == 0 ? 2 : 1, NameStringTable::Instance().GetReferenceCount(name.GetText())) << texts[i];
    }
}
