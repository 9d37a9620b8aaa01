#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Core/SafePointer.h"

namespace
{
class Target : public SafePointerRoot
{
public:
    int Value = 0;
};
}  // namespace

TEST(SafePointerThread, TargetDestroyedOnAnotherThreadReadsNull)
{
    Target* target = new Target;
    SafePointer<Target> pointer = target;
    SafePointerNode* node = pointer.GetNode();
    std::thread destroyer([target] { delete target; });
    destroyer.join();
    EXPECT_EQ(nullptr, pointer.Get());
    EXPECT_EQ(1, node->ReferenceCount);
}

// Objects and their weak references live and die on several threads at once;
// every node goes through the one pool.
TEST(SafePointerThread, ThreadsShareTheNodePool)
{
    const int32_t liveBefore = SafePointerNode::GetLiveNodeCount();
    const int ThreadCount = 4;
    const int Rounds = 2000;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < ThreadCount; ++t)
    {
        threads.emplace_back([&failures, t] {
            for (int round = 0; round < Rounds; ++round)
            {
                Target* a = new Target;
                Target* b = new Target;
                a->Value = t;
                SafePointer<Target> first = a;
                SafePointer<Target> second = b;
                SafePointer<Target> third = first;
                if (third->Value != t)
                    ++failures;
                delete a;
                if (first.Get() || third.Get() || second.Get() != b)
                    ++failures;
                delete b;
                if (second.Get())
                    ++failures;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(liveBefore, SafePointerNode::GetLiveNodeCount());
}

// A target made on one thread and handed to another, which takes the weak
// references, destroys the target and hands the references back.
TEST(SafePointerThread, HandedOverTargetDiesOnTheReceivingThread)
{
    std::vector<Target*> targets;
    for (int i = 0; i < 64; ++i)
        targets.push_back(new Target);
    std::vector<SafePointer<Target>> pointers(targets.begin(), targets.end());
    std::thread receiver([&targets] {
        for (Target* target : targets)
            delete target;
    });
    receiver.join();
    for (const SafePointer<Target>& pointer : pointers)
        EXPECT_EQ(nullptr, pointer.Get());
}
