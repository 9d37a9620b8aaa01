// The small block pool: blocks are aligned, distinct while held and reused
// after their free, sizes above the classes come from the heap, and blocks
// made on one thread and freed on another serve the freeing thread next;
// reflected objects come from it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/SmallBlockPool.h"

TEST(SmallBlockPool, BlocksAreAlignedDistinctAndReusedPerSizeClass)
{
    std::vector<void*> held;
    std::set<void*> seen;
    for (size_t size : {1u, 15u, 16u, 17u, 100u, 255u, 256u})
        for (int i = 0; i < 200; ++i)
        {
            void* block = SmallBlockPool::Allocate(size);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << size;
            EXPECT_TRUE(seen.insert(block).second) << "a held block handed out twice";
            std::memset(block, 0xA5, size);
            held.push_back(block);
        }
    // Last freed is next allocated, within its class.
    void* last = held.back();
    SmallBlockPool::Free(last, 256);
    EXPECT_EQ(SmallBlockPool::Allocate(250), last);
    void* large = SmallBlockPool::Allocate(SmallBlockPool::MAX_SIZE + 1);
    std::memset(large, 0, SmallBlockPool::MAX_SIZE + 1);
    SmallBlockPool::Free(large, SmallBlockPool::MAX_SIZE + 1);
    SmallBlockPool::Free(nullptr, 16);
    size_t at = 0;
    for (size_t size : {1u, 15u, 16u, 17u, 100u, 255u, 256u})
        for (int i = 0; i < 200; ++i)
            SmallBlockPool::Free(held[at++], size);
}

TEST(SmallBlockPool, BlocksFreedOnAnotherThreadServeThatThread)
{
    const int count = 5000;
    std::vector<char*> made(count);
    std::thread maker([&] {
        for (int i = 0; i < count; ++i)
        {
            made[i] = static_cast<char*>(SmallBlockPool::Allocate(40));
            std::memset(made[i], i & 0xFF, 40);
        }
    });
    maker.join();
    std::set<char*> freed;
    std::thread freer([&] {
        for (char* block : made)
        {
            freed.insert(block);
            SmallBlockPool::Free(block, 40);
        }
        // The freeing thread's next blocks of that class are the freed ones.
        for (int i = 0; i < 100; ++i)
        {
            char* block = static_cast<char*>(SmallBlockPool::Allocate(48));
            EXPECT_EQ(freed.count(block), 1u);
            SmallBlockPool::Free(block, 48);
        }
    });
    freer.join();
    EXPECT_GE(SmallBlockPool::GetChunkCount(), 1u);
}

namespace
{
class PoolTestObject : public RTTIPropertiesBase
{
public:
    ~PoolTestObject() override { RTTIOwnedText::Free(Text); }
    char* Text = nullptr;
    uint8_t Padding[40] = {};
};
}  // namespace

TEST(SmallBlockPool, ReflectedObjectsComeAndGoThroughIt)
{
    std::vector<PoolTestObject*> objects;
    for (int i = 0; i < 1000; ++i)
    {
        PoolTestObject* object = new PoolTestObject();
        RTTIOwnedText::Assign(object->Text, i % 2 ? "a short text" : "a text a little longer than the short one");
        objects.push_back(object);
    }
    // Objects deleted through the base give their own size back.
    for (PoolTestObject* object : objects)
    {
        RTTIOwnedText::Assign(object->Text, "x");
        EXPECT_STREQ(object->Text, "x");
        RTTIPropertiesBase* base = object;
        delete base;
    }
    std::thread other([] {
        PoolTestObject* object = new PoolTestObject();
        RTTIOwnedText::Assign(object->Text, "made on another thread");
        EXPECT_STREQ(object->Text, "made on another thread");
        delete object;
    });
    other.join();
    char16_t* wide = nullptr;
    const char16_t text[] = u"wide text";
    RTTIOwnedText::Assign(wide, text);
    EXPECT_EQ(std::memcmp(wide, text, sizeof(text)), 0);
    RTTIOwnedText::Free(wide);
    EXPECT_EQ(wide, nullptr);
}
