/*
 * Checks PoolAllocator, which cuts fixed-size nodes from chunks of 65536 bytes and adds a chunk
 * when the nodes run out. The tests follow node sizes, reuse of freed nodes, chunk growth and the
 * memory limit through the returned pointers and GetChunkCount. Where misuse is meant to trip an
 * assertion, its text is announced through ExpectedAssertions before the call, and the output is
 * captured with Stderr.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "Core/PoolAllocator.h"
#include "Support/TestHelpers.h"
#include "Support/ExpectedAssertions.h"

namespace
{
using TestSupport::Stderr;
}  // namespace

TEST(PoolAllocator, SmallObjectsReportAndServeAsPointerSize)
{
    const TestSupport::ExpectedAssertions assertionsExpected{
        "objectSize >= sizeof(void*) && \"PoolAllocator is not optimal for objects with size less than sizeof(void*).\""};
    PoolAllocator* pool = nullptr;
    // The constructor itself reports the small size, so the pool is made inside the capture and
    // kept by pointer to outlive the lambda.
    const std::string out = Stderr([&] { pool = new PoolAllocator(4); });
    EXPECT_NE(out.find("PoolAllocator is not optimal for objects with size less than sizeof(void*)."), std::string::npos)
        << out;
    EXPECT_EQ(pool->GetObjectSize(nullptr), 8u);
    char* a = static_cast<char*>(pool->Allocate());
    char* b = static_cast<char*>(pool->Allocate());
    // Objects of 4 bytes are served as nodes of 8, the size of a pointer here, so two allocations
    // in a row lie 8 bytes apart.
    EXPECT_EQ(b - a, 8);
    delete pool;
}

TEST(PoolAllocator, LastFreedIsNextAllocated)
{
    PoolAllocator pool(16);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    void* c = pool.Allocate();
    pool.Free(a);
    // Freed nodes come back last in, first out: c was freed after a, so c is handed out first,
    // then a. With both used up, d must be a node not seen before.
    pool.Free(c);
    EXPECT_EQ(pool.Allocate(), c);
    EXPECT_EQ(pool.Allocate(), a);
    void* d = pool.Allocate();
    EXPECT_TRUE(d != a && d != b && d != c);
}

TEST(PoolAllocator, ChunkHolds4096NodesThenAnotherIsAdded)
{
    PoolAllocator pool(16);
    EXPECT_EQ(pool.GetChunkSize(), 65536u);
    EXPECT_EQ(pool.GetChunkCount(), 1);  // the first chunk comes with the pool
    std::set<void*> seen;
    // 4096 nodes of 16 bytes fill the 65536-byte chunk exactly, so the allocation at i = 4096 is
    // the first to need a second chunk.
    for (int i = 0; i < 4097; ++i)
    {
        void* p = pool.Allocate();
        std::memset(p, 0xAB, 16);  // whole object writable (sanitizers watch)
        EXPECT_TRUE(seen.insert(p).second);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(void*), 0u);
        EXPECT_EQ(pool.GetChunkCount(), i < 4096 ? 1 : 2);
    }
}

TEST(PoolAllocator, OddSizesStayAligned)
{
    PoolAllocator pool(12);
    // 12 is rounded up to 16, the next multiple of the pointer size; packed at 12 bytes, every
    // second node would be misaligned.
    EXPECT_EQ(pool.GetObjectSize(nullptr), 16u);
    EXPECT_EQ(pool.GetChunkSize(), 65536u);
    PoolAllocator big(100000);  // larger than a chunk: one object per chunk
    void* p = big.Allocate();
    std::memset(p, 1, 100000);
    big.Allocate();
    EXPECT_EQ(big.GetChunkCount(), 2);
}

TEST(PoolAllocator, LimitCapsTheLastChunkThenReportsAndGoesOn)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"!\"Maximum number of object instances is already allocated.\""};
    PoolAllocator pool(16);
    // Past the first chunk 53 bytes are allowed: three nodes take 48 and the 5 left over are too
    // few for a fourth. The second chunk is therefore cut short at 3 nodes.
    pool.SetMemoryLimit(65536 + 3 * 16 + 5);  // room for 3 more whole objects
    for (int i = 0; i < 4096 + 3; ++i)
        std::memset(pool.Allocate(), 0, 16);
    EXPECT_EQ(pool.GetChunkCount(), 2);
    void* p = nullptr;
    const std::string out = Stderr([&] { p = pool.Allocate(); });
    EXPECT_NE(out.find("Maximum number of object instances is already allocated."), std::string::npos) << out;
    ASSERT_NE(p, nullptr);
    std::memset(p, 0, 16);
    // Going over the limit is reported but not refused: the object comes from a third chunk.
    EXPECT_EQ(pool.GetChunkCount(), 3);
}

TEST(PoolAllocator, ReallocationIsRefused)
{
    const TestSupport::ExpectedAssertions assertionsExpected{
        "!\"PoolAllocator doesn't support reallocation.\"",
        "size <= ObjectSize && \"PoolAllocator serves only objects of its own size.\""};
    PoolAllocator pool(16);
    void* p = pool.Allocate();
    // Both start as p so that the nulls expected below can only come from the two calls.
    void* r1 = p;
    void* r2 = p;
    const std::string out = Stderr([&] {
        r1 = pool.Reallocate(p, 32);
        r2 = pool.ReallocateAligned(p, 32, 16);
    });
    EXPECT_EQ(r1, nullptr);
    EXPECT_EQ(r2, nullptr);
    size_t count = 0;
    for (size_t at = out.find("PoolAllocator doesn't support reallocation."); at != std::string::npos;
         at = out.find("PoolAllocator doesn't support reallocation.", at + 1))
        ++count;
    EXPECT_EQ(count, 2u) << out;

    // Through the base interface a size is passed: 16 fits the node, while 17 is one byte too many
    // and gives null with an assertion.
    MemoryAllocator& allocator = pool;
    EXPECT_NE(allocator.Allocate(16), nullptr);
    void* tooBig = p;
    const std::string out2 = Stderr([&] { tooBig = allocator.Allocate(17); });
    EXPECT_EQ(tooBig, nullptr);
    EXPECT_NE(out2.find("Assertion failed!"), std::string::npos);
}
