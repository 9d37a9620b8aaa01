/*
 * Runs the intern table behind NameString under several threads at once and checks that a text
 * never ends up with two entries or a wrong reference count. Worker lambdas share the text lists
 * and an atomic failure counter, and the main thread reads that counter only after joining them.
 * The first test stresses creating, copying and releasing the same texts; the second stresses
 * lookups while other threads make the index grow.
 */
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
                // Thread t starts at text t * 37, so thread 3 begins at text 111 and wraps round
                // after 199. The threads work on different texts at any moment, yet each covers
                // all 200.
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
        // This name holds one reference itself, and the anchor holds a second one to texts[0]. A
        // higher count would mean that a worker's name was never released.
        const NameString name(texts[i].c_str());
        EXPECT_EQ(i == 0 ? 2 : 1, NameStringTable::Instance().GetReferenceCount(name.GetText())) << texts[i];
    }
}

// Lookups start fetching the index before they take the lock: threads that
// add enough new texts to grow the index several times run beside threads that
// look up texts already there, and every text keeps one entry.
TEST(NameStringThread, LookupsRunWhileTheIndexGrows)
{
    const int Growers = 2;
    const int Readers = 2;
    const int NewPerThread = 20000;
    std::vector<std::string> known;
    std::vector<NameString> keep;
    for (int i = 0; i < 100; ++i)
    {
        known.push_back("NameStringGrowthTest.Known." + std::to_string(i));
        keep.emplace_back(known.back().c_str());
    }
    std::atomic<bool> growing{true};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Growers; ++t)
        threads.emplace_back([t, &failures] {
            // The names stay alive until the thread ends, so their entries pile up and the index
            // has to grow instead of reusing freed places.
            std::vector<NameString> names;
            for (int i = 0; i < NewPerThread; ++i)
                names.emplace_back(("NameStringGrowthTest.New." + std::to_string(t) + "." + std::to_string(i)).c_str());
            // Interning the same text again must give the same text pointer; a different pointer
            // would mean a second entry made during growth. Every 97th text is sampled.
            for (int i = 0; i < NewPerThread; i += 97)
                if (names[i].GetText() !=
                    NameString(("NameStringGrowthTest.New." + std::to_string(t) + "." + std::to_string(i)).c_str()).GetText())
                    ++failures;
        });
    for (int t = 0; t < Readers; ++t)
        threads.emplace_back([&known, &keep, &growing, &failures] {
            // The body runs before the flag is tested, so a reader makes at least one pass even if
            // the growers have already finished.
            do
            {
                for (size_t i = 0; i < known.size(); ++i)
                    if (NameString(known[i].c_str()) != keep[i])
                        ++failures;
            } while (growing.load());
        });
    // The growers fill the first places of the vector and must be joined first: the readers loop
    // until the flag is cleared, so joining them earlier would never return.
    for (int t = 0; t < Growers; ++t)
        threads[t].join();
    growing.store(false);
    for (size_t t = Growers; t < threads.size(); ++t)
        threads[t].join();
    EXPECT_EQ(0, failures.load());
    for (size_t i = 0; i < known.size(); ++i)
        EXPECT_EQ(1, NameStringTable::Instance().GetReferenceCount(keep[i].GetText())) << known[i];
}
