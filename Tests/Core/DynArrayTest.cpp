/*
 * Checks DynArray with plain numbers and with class elements that own memory, and DynStack
 * briefly. The typed tests run once with int and once with Counted; the Get overloads and Values
 * turn both into ints, so one expected list serves both. For class elements the slots up to
 * MaxSize hold constructed objects, and Counted::Live reveals a lost or doubled one. Misuse is
 * provoked on purpose: the assertion is declared as expected, and its text is then looked for in
 * the captured stderr.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/DynArray.h"
#include "Support/TestHelpers.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// Class element in the manner of a name: owns heap memory (so a lost or double
// release shows under the sanitizers) and counts its live instances.
struct Counted
{
    // Tests compare this with a count taken earlier, not with zero, because an element kept by the
    // array code can outlive a test.
    static int Live;
    int* Value = nullptr;

    // Leaves Value null, which is how the tests recognise a default slot; Get() then gives 0, like
    // a zeroed int.
    Counted() { ++Live; }
    Counted(int v) : Value(new int(v)) { ++Live; }
    Counted(const Counted& other) : Value(other.Value ? new int(*other.Value) : nullptr) { ++Live; }
    Counted& operator=(const Counted& other)
    {
        // Without this check, self-assignment would delete the int and then read it.
        if (this != &other)
        {
            delete Value;
            Value = other.Value ? new int(*other.Value) : nullptr;
        }
        return *this;
    }
    ~Counted()
    {
        delete Value;
        --Live;
    }
    int Get() const { return Value ? *Value : 0; }
    bool operator==(const Counted& other) const { return Get() == other.Get(); }
};
int Counted::Live = 0;

int Get(int v) { return v; }
int Get(const Counted& v) { return v.Get(); }

template <typename T>
std::vector<int> Values(const DynArray<T>& a)
{
    std::vector<int> out;
    for (int i = 0; i < a.Size(); ++i)
        out.push_back(Get(a[i]));
    return out;
}

template <typename T>
void Fill(DynArray<T>& a, std::initializer_list<int> values)
{
    for (int v : values)
        a.Add(T(v));
}

using TestSupport::Stderr;

// Opts in through the nested typedef. The default of 5 tells a constructed slot from zeroed
// memory.
struct TaggedRecord
{
    typedef void DynArrayClassElementTag;
    int X = 5;
};
// Opts in through the trait specialisation below, which has to stand before the first use of a
// DynArray of this type.
struct SpecialisedRecord
{
    int X = 7;
};
}  // namespace

template <>
struct DynArrayClassElement<SpecialisedRecord> : std::true_type
{
};

static_assert(!DynArray<int>::ClassElements, "numbers are plain");
static_assert(!DynArray<const char*>::ClassElements, "pointers are plain");
static_assert(DynArray<Counted>::ClassElements, "owning records are class elements");
static_assert(DynArray<TaggedRecord>::ClassElements, "tag opts in");
static_assert(DynArray<SpecialisedRecord>::ClassElements, "specialisation opts in");
// Pins the layout: two 4-byte counters and a pointer make 16 bytes where pointers take 8, so an
// added member stops the build.
static_assert(sizeof(DynArray<int>) == 8 + sizeof(void*), "CurrentSize, MaxSize, Data");

template <typename T>
class DynArrayPolicyTest : public testing::Test
{
protected:
    void SetUp() override { LiveBefore = Counted::Live; }
    // The arrays of the test body are destroyed by now, so each Counted they held must be gone.
    // With int elements the count does not move.
    void TearDown() override { EXPECT_EQ(Counted::Live, LiveBefore); }
    int LiveBefore = 0;
};
using ElementTypes = testing::Types<int, Counted>;
TYPED_TEST_SUITE(DynArrayPolicyTest, ElementTypes);

TYPED_TEST(DynArrayPolicyTest, CapacityDoublesFromTwo)
{
    DynArray<TypeParam> a;
    EXPECT_EQ(a.Data, nullptr);
    EXPECT_EQ(a.MaxSize, 0);
    // MaxSize after each add. The array grows only when it is full: the third add takes it from 2
    // to 4, the fifth to 8 and the ninth to 16.
    const int expected[] = {2, 2, 4, 4, 8, 8, 8, 8, 16};
    for (int i = 0; i < 9; ++i)
    {
        a.Add(TypeParam(i + 1));
        EXPECT_EQ(a.MaxSize, expected[i]) << "after add " << i + 1;
    }
    EXPECT_EQ(Values(a), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TYPED_TEST(DynArrayPolicyTest, AddOfOwnElementAcrossReallocation)
{
    for (int index = 0; index < 4; ++index)
    {
        DynArray<TypeParam> a;
        Fill(a, {10, 11, 12, 13});
        ASSERT_EQ(a.Size(), a.MaxSize);  // full: the add reallocates
        // The argument refers into the block that this call replaces, so its value must be secured
        // before the old block goes. Index 2 must append 12.
        a.Add(a[index]);
        EXPECT_EQ(Values(a), (std::vector<int>{10, 11, 12, 13, 10 + index})) << "index " << index;
    }
}

// Insert(position, a[index]) stores the element as it was before the call,
// with and without growth, for every position and index of [a, b, c].
TYPED_TEST(DynArrayPolicyTest, InsertOfOwnElementEveryPositionAndIndex)
{
    for (int grow = 0; grow < 2; ++grow)
        for (int position = 0; position <= 3; ++position)
            for (int index = 0; index < 3; ++index)
            {
                DynArray<TypeParam> a;
                // Capacity 3 is full after the fill, so the insert doubles it to 6; capacity 4 has
                // one slot to spare and the elements shift within the block.
                a.SetMaxSize(grow ? 3 : 4);
                Fill(a, {1, 2, 3});
                std::vector<int> expected{1, 2, 3};
                // std::vector accepts a reference to its own element here and inserts the old
                // value, so it serves as the model: position 0 with index 2 gives 3, 1, 2, 3.
                expected.insert(expected.begin() + position, expected[index]);
                a.Insert(position, a[index]);
                EXPECT_EQ(Values(a), expected) << "grow " << grow << " position " << position << " index " << index;
                EXPECT_EQ(a.MaxSize, grow ? 6 : 4);
            }
}

TYPED_TEST(DynArrayPolicyTest, InsertAtEndAndPastEnd)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"position>=0 && position <= CurrentSize"};
    DynArray<TypeParam> a;
    Fill(a, {1, 2});
    // Position 2 equals the size and appends. The size is then 3, which makes 4 the first position
    // to be refused.
    a.Insert(2, TypeParam(3));
    EXPECT_EQ(Values(a), (std::vector<int>{1, 2, 3}));
    const std::string out = Stderr([&] { a.Insert(4, TypeParam(9)); });
    EXPECT_NE(out.find("(position>=0 && position <= CurrentSize)"), std::string::npos) << out;
    EXPECT_EQ(Values(a), (std::vector<int>{1, 2, 3}));
}

TYPED_TEST(DynArrayPolicyTest, Removals)
{
    // Remove keeps the order, RemoveFast moves the last element into the gap, and RemoveRange
    // includes both of its ends. On 1, 2, 3, 4 they give 1, 3, 4 for Remove(1), 1, 4, 3 for
    // RemoveFast(1) and 1, 4 for RemoveRange(1, 2).
    struct Case
    {
        const char* name;
        void (*op)(DynArray<TypeParam>&);
        std::vector<int> expected;
    } cases[] = {
        {"Remove(1)", [](DynArray<TypeParam>& a) { a.Remove(1); }, {1, 3, 4}},
        {"Remove(last)", [](DynArray<TypeParam>& a) { a.Remove(3); }, {1, 2, 3}},
        {"RemoveFast(1)", [](DynArray<TypeParam>& a) { a.RemoveFast(1); }, {1, 4, 3}},
        {"RemoveFast(last)", [](DynArray<TypeParam>& a) { a.RemoveFast(3); }, {1, 2, 3}},
        {"RemoveRange(1,2)", [](DynArray<TypeParam>& a) { a.RemoveRange(1, 2); }, {1, 4}},
        {"RemoveRange(0,0)", [](DynArray<TypeParam>& a) { a.RemoveRange(0, 0); }, {2, 3, 4}},
        {"RemoveRange(0,3)", [](DynArray<TypeParam>& a) { a.RemoveRange(0, 3); }, {}},
        {"RemoveRange(2,3)", [](DynArray<TypeParam>& a) { a.RemoveRange(2, 3); }, {1, 2}},
        {"RemoveRange(0,2)", [](DynArray<TypeParam>& a) { a.RemoveRange(0, 2); }, {4}},
    };
    for (const Case& c : cases)
    {
        DynArray<TypeParam> a;
        Fill(a, {1, 2, 3, 4});
        c.op(a);
        EXPECT_EQ(Values(a), c.expected) << c.name;
        // An int has no Value member, so this branch must be dropped at compile time for plain
        // elements.
        if constexpr (DynArray<TypeParam>::ClassElements)
        {
            // A removed element has to give up its memory at once and not when the slot is next
            // used: after RemoveRange(0, 3) all four slots are default again.
            for (int i = a.Size(); i < a.MaxSize; ++i)
                EXPECT_EQ(a.Data[i].Value, nullptr) << c.name << ": vacated slot " << i << " not reset";
        }
    }
}

TYPED_TEST(DynArrayPolicyTest, BadIndicesReportAndTouchNothing)
{
    {
        // The stand-in element for failed accesses lives on per thread.
        const TestSupport::ExpectedAssertions assertionsExpected{"index < CurrentSize && index>=0"};
        DynArray<TypeParam> warm;
        Stderr([&] { warm[0]; });
        this->LiveBefore = Counted::Live;
    }
    // Each case's assertion, as the array's own check writes it (its class
    // elements and its plain ones check the capacity apart).
    const char* const shrink =
        DynArrayClassElement<TypeParam>::value ? "newMaxSize>=CurrentSize" : "newMaxSize >= CurrentSize";
    struct Case
    {
        const char* name;
        void (*op)(DynArray<TypeParam>&);
        // The condition exactly as the assertion prints it, spaces included, because it is both
        // declared as expected and searched for in the output.
        const char* condition;
    } cases[] = {
        {"read past end", [](DynArray<TypeParam>& a) { EXPECT_EQ(Get(a[2]), 0); }, "index < CurrentSize && index>=0"},
        {"read -1", [](DynArray<TypeParam>& a) { EXPECT_EQ(Get(static_cast<const DynArray<TypeParam>&>(a)[-1]), 0); },
         "index < CurrentSize && index>=0"},
        {"write far", [](DynArray<TypeParam>& a) { a[1000] = TypeParam(99); }, "index < CurrentSize && index>=0"},
        {"Remove(2)", [](DynArray<TypeParam>& a) { a.Remove(2); }, "index>=0 && index<CurrentSize"},
        {"RemoveFast(-1)", [](DynArray<TypeParam>& a) { a.RemoveFast(-1); }, "index>=0 && index<CurrentSize"},
        {"RemoveRange(1,2)", [](DynArray<TypeParam>& a) { a.RemoveRange(1, 2); },
         "index1>=0 && index1<CurrentSize && index2>=0 && index2<CurrentSize && index2>=index1"},
        {"RemoveRange(1,0)", [](DynArray<TypeParam>& a) { a.RemoveRange(1, 0); },
         "index1>=0 && index1<CurrentSize && index2>=0 && index2<CurrentSize && index2>=index1"},
        {"InsertElements(3,1)", [](DynArray<TypeParam>& a) { a.InsertElements(3, 1); },
         "position>=0 && position <= CurrentSize && number > 0"},
        {"shrink below size", [](DynArray<TypeParam>& a) { a.SetMaxSize(1); }, shrink},
    };
    for (const Case& c : cases)
    {
        const TestSupport::ExpectedAssertions assertionsExpected{c.condition};
        DynArray<TypeParam> a;
        Fill(a, {1, 2});  // exactly full: any stray access is outside the block
        const std::string out = Stderr([&] { c.op(a); });
        EXPECT_NE(out.find(std::string("(") + c.condition + ")"), std::string::npos) << c.name << ": " << out;
        EXPECT_EQ(Values(a), (std::vector<int>{1, 2})) << c.name;
        EXPECT_EQ(a.MaxSize, 2) << c.name;
    }
    const TestSupport::ExpectedAssertions assertionsExpected{"CurrentSize > 0"};
    DynArray<TypeParam> empty;
    // A failed access yields a default element, so Last() of an empty array reads as 0, even after
    // the 99 written through a[1000] above.
    const std::string out = Stderr([&] { EXPECT_EQ(Get(empty.Last()), 0); });
    EXPECT_NE(out.find("(CurrentSize > 0)"), std::string::npos) << out;
}

TYPED_TEST(DynArrayPolicyTest, CopyAppendInsertElementsAndFind)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"IsInside(ptr)"};
    DynArray<TypeParam> a;
    Fill(a, {1, 2, 3});
    DynArray<TypeParam> b(a);
    EXPECT_EQ(b.MaxSize, 3);  // exactly the other's size
    b.Append(b);              // a run from the array itself, across growth
    EXPECT_EQ(Values(b), (std::vector<int>{1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(b.MaxSize, 6);
    // Opens two slots before index 1 and takes the size from 6 to 8. The capacity goes to the 8
    // needed, not to twice the old 6.
    b.InsertElements(1, 2);
    EXPECT_EQ(b.MaxSize, 8);
    b[1] = TypeParam(7);
    b[2] = TypeParam(8);
    EXPECT_EQ(Values(b), (std::vector<int>{1, 7, 8, 2, 3, 1, 2, 3}));
    // Returns the number of elements removed, here those at indices 3 and 6; the rest keep their
    // order.
    EXPECT_EQ(b.RemoveValue(TypeParam(2)), 2);
    EXPECT_EQ(Values(b), (std::vector<int>{1, 7, 8, 3, 1, 3}));
    // The value 3 now stands at indices 3 and 5, and Find gives the first.
    EXPECT_EQ(b.Find(TypeParam(3)), 3);
    EXPECT_EQ(b.Find(TypeParam(42)), -1);
    EXPECT_TRUE(b.IsInside(&b[5]));
    // One past the last of the six elements counts as outside, whatever the capacity.
    EXPECT_FALSE(b.IsInside(b.Data + 6));
    EXPECT_EQ(b.GetIndex(&b[4]), 4);
    const std::string out = Stderr([&] { EXPECT_EQ(b.GetIndex(&a[0]), -1); });
    EXPECT_NE(out.find("(IsInside(ptr))"), std::string::npos) << out;

    a = b;
    EXPECT_EQ(Values(a), Values(b));
    a.Clear();
    EXPECT_EQ(a.Size(), 0);
    // Clear empties the array but keeps its block of 6 slots; Reset gives up the block too.
    EXPECT_EQ(a.MaxSize, 6);
    a.Reset();
    EXPECT_EQ(a.Data, nullptr);
    EXPECT_EQ(a.MaxSize, 0);
}

TYPED_TEST(DynArrayPolicyTest, SortedBounds)
{
    DynArray<TypeParam> a;
    Fill(a, {1, 3, 3, 5});
    // The two comparers take their arguments in opposite order: element then key for LowerBound,
    // key then element for UpperBound.
    auto less = [](const TypeParam& x, int key) { return Get(x) < key; };
    auto greater = [](int key, const TypeParam& x) { return key < Get(x); };
    // LowerBound gives the first element not less than the key and UpperBound the first one
    // greater, so 1 and 3 enclose the two equal elements. When no element qualifies the result is
    // the size, as 4 for key 6.
    EXPECT_EQ(a.LowerBound(3, less), 1);
    EXPECT_EQ(a.UpperBound(3, greater), 3);
    EXPECT_EQ(a.LowerBound(6, less), 4);
    EXPECT_EQ(a.UpperBound(0, greater), 0);
}

TEST(DynArray, ClassSlotsAreConstructedUpToCapacity)
{
    const int before = Counted::Live;
    {
        DynArray<Counted> a;
        Fill(a, {1, 2, 3});
        EXPECT_EQ(a.MaxSize, 4);
        EXPECT_EQ(Counted::Live - before, 4);  // three live plus one default slot
        EXPECT_EQ(a.Data[3].Value, nullptr);
        a.SetMaxSize(10);
        // The four objects of the old block must be destroyed as well as ten created; otherwise
        // the difference would be 14.
        EXPECT_EQ(Counted::Live - before, 10);
        for (int i = 3; i < 10; ++i)
            EXPECT_EQ(a.Data[i].Value, nullptr);
        // The slots go back to default objects but stay constructed, so the loop may read all ten
        // through Data although the size is now 0.
        a.Clear();
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(a.Data[i].Value, nullptr);
    }
    EXPECT_EQ(Counted::Live, before);
}

TEST(DynArray, ClassCapacityNeverShrinksToExactSize)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"newMaxSize - CurrentSize > 0"};
    DynArray<Counted> a;
    Fill(a, {1, 2, 3});
    // SetMaxSize needs room beyond the size for class elements: 3 - 3 > 0 is false, so the call
    // asserts and the elements stay as they are.
    const std::string out = Stderr([&] { a.SetMaxSize(3); });
    EXPECT_NE(out.find("(newMaxSize - CurrentSize > 0)"), std::string::npos) << out;
    EXPECT_EQ(Values(a), (std::vector<int>{1, 2, 3}));
}

TEST(DynArray, OptedInRecordsHoldTheirDefaultValue)
{
    DynArray<TaggedRecord> a;
    // Setting the capacity constructs the slots at once, while the size is still 0.
    a.SetMaxSize(4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a.Data[i].X, 5);
    TaggedRecord r;
    r.X = 1;
    a.Add(r);
    // The used slot must return to the record's own default of 5, neither keeping the 1 nor
    // becoming 0.
    a.Clear();
    EXPECT_EQ(a.Data[0].X, 5);
}

TEST(DynStack, PushPopTop)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"!IsEmpty()"};
    DynStack<int> s;
    s.Push(1);
    s.Push(2);
    EXPECT_EQ(s.Top(), 2);
    s.Pop();
    EXPECT_EQ(s.Top(), 1);
    s.Pop();
    EXPECT_TRUE(s.IsEmpty());
    // Top() of an empty stack reports the assertion and yields 0 instead of reading in front of
    // the first element.
    const std::string out = Stderr([&] { EXPECT_EQ(s.Top(), 0); });
    EXPECT_NE(out.find("(!IsEmpty())"), std::string::npos) << out;
}
