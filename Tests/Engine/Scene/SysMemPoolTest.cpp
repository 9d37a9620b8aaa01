/*
 * Exercises a pool that hands out aligned chunks of one memory block by best fit and merges free
 * neighbours on release. A chunk goes from Allocate, which sets its loading flag, through
 * FinishLoading to Release. One list links all chunks and a second links the free ones; the tests
 * count both to see splits and merges, and a single chunk at the end means that everything came
 * back. The pool's dumps on stderr are also compared with an independent model.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "Core/GameConsole.h"
#include "Engine/Scene/SysMemPool.h"
#include "Support/TestFiles.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// Returns what f writes to stderr. The console is flushed before the capture ends, so that text it
// still holds is included. Captures cannot be nested, so f must not start one itself.
template <class F>
std::string StderrOf(F&& f)
{
    testing::internal::CaptureStderr();
    f();
    GameConsole::Flush();
    return testing::internal::GetCapturedStderr();
}

class TestPool : public SysMemPool
{
public:
    // Deinit is called here because NewChunk's override is out of reach once the base destructor
    // runs.
    ~TestPool() override { Deinit(); }
    int ChunksMade = 0;
    // While set, NewChunk returns null, as if no chunk object could be had.
    bool RefuseChunks = false;

protected:
    SysMemPoolChunk* NewChunk() override
    {
        if (RefuseChunks)
            return nullptr;
        ++ChunksMade;
        return new SysMemPoolChunk();
    }
};

// Follows NextFree, so chunks in use are left out; CountChunks follows Next and includes them.
int CountFree(const SysMemPool& pool)
{
    int n = 0;
    for (const SysMemPoolChunk* c = pool.GetFirstFreeChunk(); c; c = c->NextFree)
        ++n;
    return n;
}

int CountChunks(const SysMemPool& pool)
{
    int n = 0;
    for (const SysMemPoolChunk* c = pool.GetFirstChunk(); c; c = c->Next)
        ++n;
    return n;
}

// Gives a chunk that is ready for release. A refused allocation is passed on as null and never
// reaches FinishLoading.
SysMemPoolChunk* Loaded(SysMemPool& pool, uint32_t size)
{
    SysMemPoolChunk* c = pool.Allocate(size);
    if (c)
        pool.FinishLoading(c);
    return c;
}
}  // namespace

TEST(SysMemPool, SizesRoundUpToTheAlignmentAndChunksStayAligned)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"a != 0 && Alignment % a == 0"};
    TestPool pool;
    ASSERT_TRUE(pool.Init(1024, 16, 0));
    SysMemPoolChunk* c = pool.Allocate(10);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Size, 16u);
    EXPECT_TRUE(c->LoadingFlag);
    pool.FinishLoading(c);
    // A smaller alignment that divides the pool's is met by it; the size
    // still rounds up to the pool alignment.
    SysMemPoolChunk* d = pool.Allocate(3, 4);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Size, 16u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pool.GetMemory(d)) % 16, 0u);
    pool.FinishLoading(d);
    // An alignment that does not divide the pool's is refused.
    std::string log = StderrOf([&] { EXPECT_EQ(pool.Allocate(8, 24), nullptr); });
    // 16 % 24 is 16, not 0, so alignment 24 fails the condition; the 4 above passed because 16 % 4
    // is 0.
    EXPECT_NE(log.find("Assertion failed"), std::string::npos);
    pool.Release(c);
    pool.Release(d);
    // The pieces split off for both chunks have merged back into one.
    EXPECT_EQ(CountChunks(pool), 1);
}

TEST(SysMemPool, ReleasesMergeIntoOneFreeChunk)
{
    TestPool pool;
    ASSERT_TRUE(pool.Init(48, 16, 0));
    SysMemPoolChunk* a = Loaded(pool, 16);
    SysMemPoolChunk* b = Loaded(pool, 16);
    SysMemPoolChunk* c = Loaded(pool, 16);  // exact fit of the last free chunk
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(CountFree(pool), 0);
    // The order tries each kind of merge: b has no free neighbour, a joins the free chunk after
    // it, and c joins the free chunk before it. The free count therefore stays at 1.
    pool.Release(b);
    EXPECT_EQ(CountFree(pool), 1);
    pool.Release(a);
    EXPECT_EQ(CountFree(pool), 1);
    pool.Release(c);
    EXPECT_EQ(CountFree(pool), 1);
    ASSERT_EQ(CountChunks(pool), 1);
    EXPECT_EQ(pool.GetFirstChunk()->Offset, 0u);
    EXPECT_EQ(pool.GetFirstChunk()->Size, 48u);
}

TEST(SysMemPool, BestFitTakesTheSmallestSurplusAndARefusalChangesNothing)
{
    TestPool pool;
    ASSERT_TRUE(pool.Init(256, 16, 0));
    SysMemPoolChunk* c[6];
    // The chunks lie at offsets 0, 64, 80, 112, 128 and 176, with 64 bytes left over at 192. The
    // 16-byte chunks stay in use and keep the holes from merging.
    const uint32_t sizes[6] = {64, 16, 32, 16, 48, 16};
    for (int i = 0; i < 6; ++i)
        ASSERT_NE(c[i] = Loaded(pool, sizes[i]), nullptr);
    // Free holes of 64, 32 and 48 bytes (and 64 at the end).
    pool.Release(c[0]);
    pool.Release(c[2]);
    pool.Release(c[4]);
    SysMemPoolChunk* x = Loaded(pool, 20);  // 32: the 32-byte hole exactly
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->Offset, 80u);
    // 40 rounds up to 48, which fits the hole at 128 with no surplus; the 64-byte holes would
    // leave 16.
    SysMemPoolChunk* y = Loaded(pool, 40);  // 48: exact; then a 40-byte request...
    EXPECT_EQ(y->Offset, 128u);
    SysMemPoolChunk* z = Loaded(pool, 1);   // 16 from the first of the two 64-byte holes
    EXPECT_EQ(z->Offset, 0u);
    const int chunks = CountChunks(pool);
    // 100 rounds up to 112. The free bytes add up to exactly that, 48 at offset 16 and 64 at 192,
    // but no single hole is large enough.
    EXPECT_EQ(pool.Allocate(100), nullptr);
    EXPECT_EQ(CountChunks(pool), chunks);
    // No chunk object: none, nothing changed.
    pool.RefuseChunks = true;
    // Taking 16 bytes from a hole of 48 or 64 means splitting it, which needs a new chunk object.
    // Without one the hole must stay whole.
    EXPECT_EQ(pool.Allocate(16), nullptr);
    EXPECT_EQ(CountChunks(pool), chunks);
    pool.RefuseChunks = false;
    for (SysMemPoolChunk* k : {c[1], c[3], c[5], x, y, z})
        pool.Release(k);
    EXPECT_EQ(CountChunks(pool), 1);
}

TEST(SysMemPool, DeinitWithLiveChunksLeaksTheBlockInsteadOfFreeingIt)
{
    TestPool pool;
    ASSERT_TRUE(pool.Init(64, 16, 0));
    SysMemPoolChunk* all = Loaded(pool, 64);
    ASSERT_NE(all, nullptr);
    std::string log = StderrOf([&] { pool.Deinit(); });
    EXPECT_NE(log.find("chunks in use"), std::string::npos) << log;
    // With a chunk still in use Deinit only logs and leaves the pool as it was, so it can be
    // called again later.
    EXPECT_TRUE(pool.IsInitialized());
    // The chunk's memory is still the pool's.
    pool.GetMemory(all)[63] = 1;
    pool.Release(all);
    // The destructor calls Deinit once more after this, so a closed pool has to accept the call.
    pool.Deinit();
    EXPECT_FALSE(pool.IsInitialized());
}

TEST(SysMemPool, DumpOfAnEmptyPool)
{
    TestPool pool;
    ASSERT_TRUE(pool.Init(4096, 16, 0));
    const std::string log = StderrOf([&] { pool.Dump(); });
    // The whole text is compared, so a change of wording breaks this test and the model's
    // comparison below.
    EXPECT_EQ(log, "Dump of memory pool of size 4096 and alignment 16\nHigh watermark: 0\n");
}

// A 10k-operation random trace from the independent best-fit model; the
// pool's dumps must equal the model's byte for byte.
TEST(SysMemPool, DumpsMatchTheIndependentModelOverARandomTrace)
{
    const std::string dir = TestSupport::MakeTempDir("brenil_pool_");
    ASSERT_FALSE(dir.empty());
    const std::string trace = dir + "/trace.txt";
    // The script writes the operations to the trace file and prints the dumps it expects. Its pool
    // size and alignment, 1048576 and 16, must equal those given to Init.
    const std::string expected =
        TestSupport::RunTestScript("sysmempool_model.py", "11 10000 1048576 16 '" + trace + "'");
    ASSERT_FALSE(expected.empty());

    TestPool pool;
    ASSERT_TRUE(pool.Init(1048576, 16, 0));
    std::map<int, SysMemPoolChunk*> chunks;
    // Numbers the successful allocations only; the F and R lines of the trace refer to chunks by
    // this number.
    int next = 0;
    std::ifstream in(trace);
    std::string actual;
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        char op = 0;
        words >> op;
        if (op == 'A')
        {
            uint32_t n = 0;
            std::string failed;
            words >> n >> failed;
            SysMemPoolChunk* c = pool.Allocate(n);
            // A "-" after the size marks a request the model refused. A disagreement has to stop
            // the test here, since it would shift the numbers of all later chunks.
            ASSERT_EQ(c == nullptr, failed == "-") << line;
            if (c)
                chunks[next++] = c;
        }
        else if (op == 'F')
        {
            int k = 0;
            words >> k;
            pool.FinishLoading(chunks.at(k));
        }
        else if (op == 'R')
        {
            int k = 0;
            words >> k;
            pool.Release(chunks.at(k));
            chunks.erase(k);
        }
        else if (op == 'D')
            actual += StderrOf([&] { pool.Dump(); });
    }
    EXPECT_EQ(actual, expected);
    // The trace may leave chunks in use, some still loading. These are finished and released so
    // that the pool can merge back into one chunk.
    for (auto& entry : chunks)
    {
        if (entry.second->LoadingFlag)
            pool.FinishLoading(entry.second);
        pool.Release(entry.second);
    }
    EXPECT_EQ(CountChunks(pool), 1);
    TestSupport::RemoveTree(dir);
}
