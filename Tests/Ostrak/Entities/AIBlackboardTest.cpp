/*
 * Checks a table of named, typed variables: insertion in sorted order, reads and writes that
 * refuse a second type, and ownership of stored objects. Names copies the variable names out in
 * table order so that ordering can be compared with plain string lists, and Stderr captures the
 * report that a mismatched access prints. The two counting structs keep their deletion counts in
 * statics, which the object test zeroes before it builds a board and reads after Clear and again
 * after the board is gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ostrak/Entities/AIBlackboard.h"
#include "Support/TestHelpers.h"

namespace
{
using TestSupport::Stderr;

const char* const kInconsistency = "AI blackboard type inconsistency for variable ";

std::vector<std::string> Names(const AIBlackboard& board)
{
    std::vector<std::string> names;
    for (int i = 0; i < board.GetCount(); ++i)
        names.push_back(board.GetVariable(i).Name.GetTextSafe());
    return names;
}

// Object types that count their deletions.
struct CountedA
{
    static int Deleted;
    ~CountedA() { ++Deleted; }
    int Value = 11;
};
int CountedA::Deleted = 0;
struct CountedB
{
    static int Deleted;
    ~CountedB() { ++Deleted; }
    double Value = 0.0;
};
int CountedB::Deleted = 0;
}  // namespace

TEST(AIBlackboardTest, VariablesStaySortedAndTheTableGrowsByOneSlot)
{
    AIBlackboard board;
    // A new board holds no slots until the first insertion.
    EXPECT_EQ(board.GetCapacity(), 0);
    const char* order[] = {"b", "a", "c"};
    for (int i = 0; i < 3; ++i)
    {
        // create goes both ways: true on entry permits an insertion, and on return it tells
        // whether one took place. It has to be set again for the next call.
        bool create = true;
        ASSERT_NE(board.FindOrAddVariable(NameString(order[i]), create), nullptr);
        EXPECT_TRUE(create);
        // No spare slots are kept: after "b", "a" and "c" the capacities are 1, 2 and 3.
        EXPECT_EQ(board.GetCapacity(), i + 1);
    }
    EXPECT_EQ(Names(board), (std::vector<std::string>{"a", "b", "c"}));

    bool create = true;
    AIBlackboard::Variable* b = board.FindOrAddVariable(NameString("b"), create);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(create);
    EXPECT_STREQ(b->Name.GetText(), "b");

    create = false;
    // With create false a missing name gives null and the table stays as it was.
    EXPECT_EQ(board.FindOrAddVariable(NameString("d"), create), nullptr);
    EXPECT_EQ(board.GetCount(), 3);
    EXPECT_EQ(board.GetCapacity(), 3);

    // Byte-wise text order: upper case before lower case, the empty name first.
    board.SetInt(NameString("B"), 1);
    board.SetInt(NameString(""), 2);
    board.SetInt(NameString("ab"), 3);
    EXPECT_EQ(Names(board), (std::vector<std::string>{"", "B", "a", "ab", "b", "c"}));
    // The index of the first name not below the key: "aa" sorts after "a" at 2 and before "ab" at
    // 3.
    EXPECT_EQ(board.LowerBound(NameString("aa")), 3);
    EXPECT_EQ(board.GetInt(NameString(""), 0), 2);
}

TEST(AIBlackboardTest, TypedAccessKeepsTheFirstType)
{
    AIBlackboard board;
    const NameString x("X");
    board.SetBool(x, true);
    std::string err = Stderr([&] { board.SetInt(x, 5); });
    EXPECT_NE(err.find(std::string(kInconsistency) + "X"), std::string::npos) << err;
    EXPECT_TRUE(board.GetBool(x, false));
    // A read of the wrong type is reported too, and returns the caller's default.
    err = Stderr([&] { EXPECT_EQ(board.GetInt(x, -7), -7); });
    EXPECT_NE(err.find(kInconsistency), std::string::npos) << err;

    board.SetInt(NameString("N"), -123456);
    EXPECT_EQ(board.GetInt(NameString("N"), 0), -123456);
    board.SetInt(NameString("N"), 9);
    EXPECT_EQ(board.GetInt(NameString("N"), 0), 9);

    // Missing: the default, nothing created.
    EXPECT_EQ(board.GetInt(NameString("Missing"), 4), 4);
    EXPECT_TRUE(board.GetBool(NameString("Missing"), true));
    EXPECT_EQ(board.GetCount(), 2);

    // A variable created by a lookup but never typed reads as zero, silently.
    bool create = true;
    board.FindOrAddVariable(NameString("Fresh"), create);
    err = Stderr([&] {
        EXPECT_FALSE(board.GetBool(NameString("Fresh"), true));
        EXPECT_EQ(board.GetInt(NameString("Fresh"), 8), 0);
    });
    EXPECT_TRUE(err.empty()) << err;
}

TEST(AIBlackboardTest, ObjectVariablesAreTypedByTheirDeleterAndFreedOnce)
{
    CountedA::Deleted = CountedB::Deleted = 0;
    {
        AIBlackboard board;
        // The first request for a name makes a default-constructed object, hence 11; a later one
        // for the same class returns the same pointer, so changes made through it last.
        CountedA* a = board.GetObject<CountedA>(NameString("Carried"));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->Value, 11);
        a->Value = 12;
        EXPECT_EQ(board.GetObject<CountedA>(NameString("Carried")), a);

        CountedB* wrong = nullptr;
        // Another class under a used name gives null and a report, not a pointer of the wrong
        // type.
        std::string err = Stderr([&] { wrong = board.GetObject<CountedB>(NameString("Carried")); });
        EXPECT_EQ(wrong, nullptr);
        EXPECT_NE(err.find(std::string(kInconsistency) + "Carried"), std::string::npos) << err;
        err = Stderr([&] { board.SetBool(NameString("Carried"), true); });
        EXPECT_NE(err.find(kInconsistency), std::string::npos) << err;
        EXPECT_EQ(board.GetObject<CountedA>(NameString("Carried"))->Value, 12);

        board.SetBool(NameString("Flag"), true);
        err = Stderr([&] { EXPECT_EQ(board.GetObject<CountedA>(NameString("Flag")), nullptr); });
        EXPECT_NE(err.find(kInconsistency), std::string::npos) << err;

        board.GetObject<CountedB>(NameString("Other"));
        board.Clear();
        EXPECT_EQ(CountedA::Deleted, 1);
        EXPECT_EQ(CountedB::Deleted, 1);
        EXPECT_EQ(board.GetCount(), 0);
        EXPECT_EQ(board.GetCapacity(), 0);

        // Left in the board so that the end of the scope has to free it: CountedA goes from 1 to 2
        // and CountedB stays at 1.
        board.GetObject<CountedA>(NameString("Again"));
    }
    // The destructor clears as well.
    EXPECT_EQ(CountedA::Deleted, 2);
    EXPECT_EQ(CountedB::Deleted, 1);
}
