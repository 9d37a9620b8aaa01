#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/IdAllocator.h"
#include "Support/ExpectedAssertions.h"

// Steps: 'a' allocates (the expected id in `value`), 'f' frees `value`; after
// each step NextId and the free-stack height are checked.
struct IdStep
{
    char op;
    int value;
    int nextId;
    int freeCount;
};

TEST(IdAllocator, ReuseAndCompaction)
{
    const std::vector<std::vector<IdStep>> cases = {
        // Freed in any order, the counter shrinks once the highest are back.
        {{'a', 0, 1, 0}, {'a', 1, 2, 0}, {'a', 2, 3, 0}, {'a', 3, 4, 0},
         {'f', 1, 4, 1}, {'f', 3, 3, 1}, {'f', 2, 1, 0}, {'a', 1, 2, 0}},
        {{'a', 0, 1, 0}, {'a', 1, 2, 0}, {'a', 2, 3, 0}, {'f', 0, 3, 1}, {'a', 0, 3, 0}},
        {{'a', 0, 1, 0}, {'a', 1, 2, 0}, {'a', 2, 3, 0}, {'f', 1, 3, 1}, {'f', 2, 1, 0}},
        // Most recently freed comes back first.
        {{'a', 0, 1, 0}, {'a', 1, 2, 0}, {'a', 2, 3, 0}, {'a', 3, 4, 0},
         {'f', 0, 4, 1}, {'f', 2, 4, 2}, {'a', 2, 4, 1}, {'a', 0, 4, 0}, {'a', 4, 5, 0}},
        // Popping a free id exposes one just below the counter: compacted away.
        {{'a', 0, 1, 0}, {'a', 1, 2, 0}, {'a', 2, 3, 0}, {'a', 3, 4, 0}, {'a', 4, 5, 0},
         {'f', 3, 5, 1}, {'f', 1, 5, 2}, {'f', 4, 4, 2}, {'a', 1, 3, 0}},
    };
    for (size_t c = 0; c < cases.size(); ++c)
    {
        IdAllocator ids;
        for (size_t s = 0; s < cases[c].size(); ++s)
        {
            const IdStep& step = cases[c][s];
            if (step.op == 'a')
                EXPECT_EQ(ids.Allocate(), step.value) << "case " << c << " step " << s;
            else
                ids.Free(step.value);
            EXPECT_EQ(ids.GetNextId(), step.nextId) << "case " << c << " step " << s;
            EXPECT_EQ(ids.GetFreeIdCount(), step.freeCount) << "case " << c << " step " << s;
        }
    }
}

TEST(IdAllocator, IdsNeverHandedOutAreReportedAndRefused)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"id>=0 && id<NextId"};
    for (int bad : {-1, 3, 100})
    {
        IdAllocator ids;
        ids.Allocate();
        ids.Allocate();
        ids.Allocate();
        testing::internal::CaptureStderr();
        ids.Free(bad);
        const std::string out = testing::internal::GetCapturedStderr();
        EXPECT_NE(out.find("(id>=0 && id<NextId)"), std::string::npos) << bad << ": " << out;
        EXPECT_EQ(ids.GetNextId(), 3) << bad;
        EXPECT_EQ(ids.GetFreeIdCount(), 0) << bad;
        EXPECT_EQ(ids.Allocate(), 3) << bad;
    }
}
