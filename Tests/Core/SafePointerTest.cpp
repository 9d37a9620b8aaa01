#include <gtest/gtest.h>

#include <string>

#include "Core/DynArray.h"
#include "Core/SafePointer.h"
#include "Support/ExpectedAssertions.h"

namespace
{
class Target : public SafePointerRoot
{
public:
    int Value = 7;
};

class DerivedTarget : public Target
{
};

std::string CaptureAssertions(void (*action)(void*), void* argument)
{
    testing::internal::CaptureStderr();
    action(argument);
    return testing::internal::GetCapturedStderr();
}
}  // namespace

TEST(SafePointer, ReadsNullAfterTheTargetDies)
{
    const int32_t liveBefore = SafePointerNode::GetLiveNodeCount();
    Target* target = new Target;
    SafePointer<Target> first = target;
    SafePointer<Target> second;
    second = first;
    EXPECT_EQ(target, first.Get());
    EXPECT_EQ(7, second->Value);

    SafePointerNode* node = first.GetNode();
    ASSERT_EQ(node, second.GetNode());
    EXPECT_EQ(3, node->ReferenceCount);  // the target's and two pointers'
    EXPECT_EQ(liveBefore + 1, SafePointerNode::GetLiveNodeCount());

    delete target;
    EXPECT_EQ(nullptr, first.Get());
    EXPECT_EQ(nullptr, second.Get());
    EXPECT_EQ(2, node->ReferenceCount);
    EXPECT_EQ(liveBefore + 1, SafePointerNode::GetLiveNodeCount());

    first.Reset();
    EXPECT_EQ(1, node->ReferenceCount);
    second.Reset();
    EXPECT_EQ(liveBefore, SafePointerNode::GetLiveNodeCount());

    // The pool hands the last returned node out first.
    Target next;
    EXPECT_EQ(node, next.GetNode());
    next.InvalidateSafePointers();
}

TEST(SafePointer, FirstPointerCreatesTheNode)
{
    Target target;
    EXPECT_FALSE(target.HasSafePointerNode());
    SafePointer<Target> pointer(&target);
    ASSERT_TRUE(target.HasSafePointerNode());
    EXPECT_EQ(2, target.GetNode()->ReferenceCount);
    EXPECT_EQ(pointer.GetNode(), target.GetNode());
}

TEST(SafePointer, InvalidationCutsExistingPointersOnly)
{
    Target target;
    SafePointer<Target> before = &target;
    target.InvalidateSafePointers();
    EXPECT_EQ(nullptr, before.Get());
    EXPECT_FALSE(target.HasSafePointerNode());

    SafePointer<Target> after = &target;
    EXPECT_EQ(&target, after.Get());
    EXPECT_NE(before.GetNode(), after.GetNode());
    EXPECT_EQ(nullptr, before.Get());
}

TEST(SafePointer, AssignmentsMoveReferencesBetweenNodes)
{
    Target a, b;
    SafePointer<Target> pointer = &a;
    SafePointerNode* nodeA = a.GetNode();
    pointer = &b;
    EXPECT_EQ(1, nodeA->ReferenceCount);
    EXPECT_EQ(2, b.GetNode()->ReferenceCount);
    EXPECT_EQ(&b, pointer.Get());

    const auto& itself = pointer;
    pointer = itself;  // self-assignment keeps the reference
    EXPECT_EQ(2, b.GetNode()->ReferenceCount);
    pointer = nullptr;
    EXPECT_EQ(nullptr, pointer.Get());
    EXPECT_EQ(1, b.GetNode()->ReferenceCount);

    SafePointer<Target> moved = SafePointer<Target>(&a);
    EXPECT_EQ(2, nodeA->ReferenceCount);
    SafePointer<Target> other;
    other = std::move(moved);
    EXPECT_EQ(nullptr, moved.GetNode());
    EXPECT_EQ(2, nodeA->ReferenceCount);
}

TEST(SafePointer, SelfAssignmentOfTheLastReferenceToADeadTarget)
{
    SafePointer<Target> pointer;
    {
        Target target;
        pointer = &target;
    }
    SafePointerNode* node = pointer.GetNode();
    ASSERT_EQ(1, node->ReferenceCount);
    const auto& itself = pointer;
    pointer = itself;
    EXPECT_EQ(node, pointer.GetNode());
    EXPECT_EQ(1, node->ReferenceCount);
    EXPECT_EQ(nullptr, pointer.Get());
}

TEST(SafePointer, PointerToDerivedConvertsToBase)
{
    DerivedTarget derived;
    SafePointer<DerivedTarget> pointer = &derived;
    SafePointer<Target> base = pointer;
    EXPECT_EQ(&derived, base.Get());
    EXPECT_EQ(3, derived.GetNode()->ReferenceCount);
}

TEST(SafePointer, DestroyingASharedObjectReportsAndStillInvalidates)
{
    const TestSupport::ExpectedAssertions assertionsExpected{
        "ReferenceCount == 0 && \"Deleting a shared object while there are still existing references!\""};
    Target* target = new Target;
    SafePointer<Target> pointer = target;
    target->ReferenceCount = 1;
    const std::string out = CaptureAssertions([](void* object) { delete static_cast<Target*>(object); }, target);
    EXPECT_NE(std::string::npos,
              out.find("Assertion failed! (ReferenceCount == 0 && \"Deleting a shared object while there are still "
                       "existing references!\")"))
        << out;
    EXPECT_EQ(nullptr, pointer.Get());
}

TEST(SafePointer, CheckInvalidatedReportsAHeldNode)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"Node == nullptr && \"SafePointerRoot has not been invalidated.\""};
    Target target;
    SafePointer<Target> pointer = &target;
    std::string out = CaptureAssertions([](void* object) { static_cast<Target*>(object)->CheckInvalidated(); }, &target);
    EXPECT_NE(std::string::npos, out.find("SafePointerRoot has not been invalidated.")) << out;

    target.InvalidateSafePointers();
    out = CaptureAssertions([](void* object) { static_cast<Target*>(object)->CheckInvalidated(); }, &target);
    EXPECT_EQ("", out);
}

TEST(SafePointer, ArrayOfPointersHoldsNullSlots)
{
    Target target;
    DynArray<SafePointer<Target>> pointers;
    for (int i = 0; i < 3; ++i)
        pointers.Add(SafePointer<Target>(&target));
    EXPECT_EQ(4, target.GetNode()->ReferenceCount);
    for (int i = pointers.Size(); i < pointers.MaxSize; ++i)
        EXPECT_EQ(nullptr, pointers.Data[i].Get());
    pointers.Reset();
    EXPECT_EQ(1, target.GetNode()->ReferenceCount);
}

TEST(SafePointer, CopiedObjectGetsItsOwnNode)
{
    Target original;
    SafePointer<Target> pointer = &original;
    Target copy(original);
    EXPECT_FALSE(copy.HasSafePointerNode());
    EXPECT_EQ(0, copy.ReferenceCount);
    copy = original;
    EXPECT_FALSE(copy.HasSafePointerNode());
    EXPECT_EQ(&original, pointer.Get());
}
