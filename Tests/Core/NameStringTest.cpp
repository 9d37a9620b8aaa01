/*
 * Checks NameString, a counted reference to text held once in the shared NameStringTable. Names
 * with equal text point to the same characters, so many tests compare pointers, reference counts
 * and entry counts directly. The table is one instance for the whole process and keeps entries
 * whose count has dropped to 0, so tests that check exact counts use texts of their own.
 * MemoryOutput and MemoryInput stand in for files in the Save and Load tests, with StoredName
 * building the expected bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Core/InputStream.h"
#include "Core/NameString.h"

namespace
{
class MemoryOutput : public OutputStream
{
public:
    bool IsValid() const override { return true; }
    bool Write(const void* data, uint32_t length) override
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        Bytes.insert(Bytes.end(), bytes, bytes + length);
        return true;
    }
    FILE* GetFile() override { return nullptr; }

    std::vector<uint8_t> Bytes;
};

// Serves bytes from memory. Position never exceeds Bytes.size(), so the subtraction in Read cannot
// underflow, and a read that asks for too much fails without moving Position.
class MemoryInput : public InputStream
{
public:
    explicit MemoryInput(std::vector<uint8_t> bytes) : Bytes(std::move(bytes)) {}
    bool IsValid() const override { return true; }
    uint32_t GetSize() override { return static_cast<uint32_t>(Bytes.size()); }
    uint64_t GetFileTime() override { return 0; }
    bool Read(void* buffer, uint32_t length) override
    {
        if (length > Bytes.size() - Position)
            return false;
        // A null buffer skips the bytes: Position advances but nothing is copied.
        if (buffer)
            std::memcpy(buffer, Bytes.data() + Position, length);
        Position += length;
        return true;
    }
    bool ReadByte(uint8_t& out) override { return Read(&out, 1); }
    FILE* DetachFile(bool) override { return nullptr; }

    std::vector<uint8_t> Bytes;
    size_t Position = 0;
};

// The stored form written by hand: u32 little-endian length, then the text.
std::vector<uint8_t> StoredName(const std::string& text)
{
    const uint32_t length = static_cast<uint32_t>(text.size());
    std::vector<uint8_t> bytes = {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// The count is looked up by the interned pointer, so it covers all names sharing that text, the
// argument included.
int32_t Count(const NameString& name) { return NameStringTable::Instance().GetReferenceCount(name.GetText()); }
}  // namespace

TEST(NameString, InterningSharesOneEntryPerText)
{
    NameString a("NameStringTest.Abc");
    NameString b("NameStringTest.Abc");
    EXPECT_EQ(a.GetText(), b.GetText());
    EXPECT_EQ(a, b);
    EXPECT_EQ(2, Count(a));

    // Case makes a separate entry, so == differs while the NoCase comparisons still match.
    NameString lower("NameStringTest.abc");
    EXPECT_NE(a, lower);
    EXPECT_TRUE(a.EqualsNoCase(lower));
    EXPECT_EQ(0, a.CompareNoCase(lower));
    EXPECT_STREQ("NameStringTest.Abc", a.GetText());
    EXPECT_EQ(18, a.GetLength());
}

TEST(NameString, EntryWithNoReferencesStaysAndIsReused)
{
    NameStringTable& table = NameStringTable::Instance();
    const char* characters = nullptr;
    {
        NameString a("NameStringTest.Reused");
        NameString b("NameStringTest.Reused");
        characters = a.GetText();
    }
    // characters may be used after both names are gone because the table keeps the entry, now with
    // a count of 0.
    EXPECT_EQ(0, table.GetReferenceCount(characters));
    const int32_t entries = table.GetEntryCount();

    NameString again("NameStringTest.Reused");
    EXPECT_EQ(characters, again.GetText());
    EXPECT_EQ(1, Count(again));
    EXPECT_EQ(entries, table.GetEntryCount());
}

TEST(NameString, CopiesAndAssignmentsCountReferences)
{
    NameString a("NameStringTest.Copy");
    const char* copyCharacters = a.GetText();
    {
        NameString copy(a);
        EXPECT_EQ(2, Count(a));
        NameString assigned;
        assigned = a;
        EXPECT_EQ(3, Count(a));
        const NameString& itself = assigned;
        // Releasing and retaking the reference carelessly would show here as a count other than 3.
        assigned = itself;  // same entry: no change
        EXPECT_EQ(3, Count(a));
        // The move hands over the reference of copy, so the total stays at 3 and copy becomes
        // empty. At the end of the scope assigned and moved release theirs, which leaves 1.
        NameString moved(std::move(copy));
        EXPECT_TRUE(copy.IsEmpty());
        EXPECT_EQ(3, Count(a));
    }
    EXPECT_EQ(1, Count(a));

    NameString other("NameStringTest.Other");
    // Assignment releases the old entry (1 to 0) and adds a reference to the new one (1 to 2).
    a = other;
    EXPECT_EQ(0, NameStringTable::Instance().GetReferenceCount(copyCharacters));
    EXPECT_EQ(2, Count(other));

    a.Set("NameStringTest.Copy");
    EXPECT_EQ(1, Count(other));
    EXPECT_EQ(a, "NameStringTest.Copy");
    // The argument points into the entry the name already holds. The count must still be 1
    // afterwards: 2 would mean a leaked reference, 0 a lost one.
    a.Set(a.GetText());  // setting a name to its own text keeps it
    EXPECT_EQ(a, "NameStringTest.Copy");
    EXPECT_EQ(1, Count(a));
    a.Set("");
    EXPECT_TRUE(a.IsEmpty());
}

// An empty name holds no text at all: "" and null both give a null GetText, and GetTextSafe turns
// that into "". Comparisons must therefore cope with null on either side, and an empty name sorts
// before any other.
TEST(NameString, EmptyNameIsNullAndComparesFirst)
{
    const NameString fromEmpty("");
    const NameString fromNull(nullptr);
    EXPECT_EQ(nullptr, fromEmpty.GetText());
    EXPECT_EQ(nullptr, fromNull.GetText());
    EXPECT_EQ(NameString::Null, fromEmpty);
    EXPECT_TRUE(fromEmpty == "");
    EXPECT_TRUE(fromEmpty == static_cast<const char*>(nullptr));
    EXPECT_FALSE(fromEmpty == "A");
    EXPECT_STREQ("", fromEmpty.GetTextSafe());

    const NameString a("A");
    EXPECT_FALSE(a == static_cast<const char*>(nullptr));
    EXPECT_FALSE(a == "");
    EXPECT_LT(NameString::Null.Compare(a), 0);
    EXPECT_GT(a.Compare(NameString::Null), 0);
    EXPECT_EQ(0, NameString::Null.Compare(fromEmpty));
    EXPECT_TRUE(NameString::Null.EqualsNoCase(fromEmpty));
    EXPECT_FALSE(NameString::Null.EqualsNoCase(a));
    EXPECT_FALSE(a.EqualsNoCase(NameString::Null));
    EXPECT_LT(NameString::Null.CompareNoCase(a), 0);
}

// Only the sign of Compare is checked, since its size carries no promise here. As signed chars,
// 0x80 would be -128 and sort before 0x7F. "a" follows "B" byte-wise (97 against 66) but precedes
// it when case is ignored.
TEST(NameString, CompareIsByteWise)
{
    struct Case
    {
        const char* A;
        const char* B;
        int Sign;
    };
    const Case cases[] = {
        {"A", "B", -1}, {"B", "A", 1}, {"a", "B", 1}, {"Ab", "A", 1}, {"A", "Ab", -1}, {"Same", "Same", 0},
        {"\x7F", "\x80", -1},  // bytes compare unsigned
    };
    for (const Case& c : cases)
    {
        const int result = NameString(c.A).Compare(NameString(c.B));
        EXPECT_EQ(c.Sign, (result > 0) - (result < 0)) << c.A << " vs " << c.B;
    }
    EXPECT_LT(NameString("a").CompareNoCase(NameString("B")), 0);
    EXPECT_GT(NameString("b").CompareNoCase(NameString("A")), 0);
}

TEST(NameString, ConcatenationIsInterned)
{
    const NameString a("NameStringTest.Left");
    const NameString b(".Right");
    const NameString joined = a + b;
    EXPECT_EQ(NameString("NameStringTest.Left.Right"), joined);
    // Adding an empty name on either side gives back the other name's entry.
    EXPECT_EQ(a, a + NameString::Null);
    EXPECT_EQ(b, NameString::Null + b);
    EXPECT_TRUE((NameString::Null + NameString::Null).IsEmpty());

    const std::string longA(400, 'x');
    const std::string longB(300, 'y');
    EXPECT_EQ(NameString((longA + longB).c_str()), NameString(longA.c_str()) + NameString(longB.c_str()));
}

TEST(NameString, SaveWritesLengthAndCharacters)
{
    MemoryOutput out;
    ASSERT_TRUE(NameString("Bob").Save(out));
    EXPECT_EQ(StoredName("Bob"), out.Bytes);

    MemoryOutput empty;
    ASSERT_TRUE(NameString::Null.Save(empty));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0}), empty.Bytes);
}

// A stored length of 0 counts as success but does not clear the name. Loading a saved empty name
// into one that already has text therefore keeps the old text.
TEST(NameString, LoadOfEmptyNameLeavesTheNameUnchanged)
{
    NameString name("NameStringTest.Kept");
    MemoryInput in(std::vector<uint8_t>{0, 0, 0, 0});
    ASSERT_TRUE(name.Load(in));
    EXPECT_EQ(name, "NameStringTest.Kept");
}

TEST(NameString, LoadReadsShortAndLongNames)
{
    // The lengths include both sides of 512 and one far above it. The repeating alphabet reveals a
    // misplaced piece, because 512 is not a multiple of 26.
    for (const size_t length : {size_t(1), size_t(512), size_t(513), size_t(600), size_t(200000)})
    {
        std::string text(length, 'n');
        for (size_t i = 0; i < length; ++i)
            text[i] = static_cast<char>('a' + i % 26);
        MemoryInput in(StoredName(text));
        NameString name;
        ASSERT_TRUE(name.Load(in)) << length;
        EXPECT_EQ(static_cast<int32_t>(length), name.GetLength());
        EXPECT_EQ(name, text.c_str());
        // Load must consume exactly 4 + length bytes, or whatever follows in the stream would be
        // read from the wrong place.
        EXPECT_EQ(in.Bytes.size(), in.Position);
    }
}

// Load may replace the name only after the whole text has been read. Lengths are little-endian, so
// the last case asks for 1024 bytes and finds one.
TEST(NameString, LoadOfTruncatedDataFailsAndKeepsTheName)
{
    std::vector<std::vector<uint8_t>> broken = {
        {1, 0},                            // short length
        {5, 0, 0, 0, 'a', 'b'},            // short text
        {0xFF, 0xFF, 0xFF, 0xFF, 'a'},     // length far beyond the data
        {0x00, 0x04, 0x00, 0x00, 'a'},     // heap path, short text
    };
    for (auto& bytes : broken)
    {
        NameString name("NameStringTest.Before");
        MemoryInput in(bytes);
        EXPECT_FALSE(name.Load(in));
        EXPECT_EQ(name, "NameStringTest.Before");
    }
}

TEST(NameString, NameStringArrayHoldsEmptySlots)
{
    DynArray<NameString> names;
    const NameString a("NameStringTest.InArray");
    for (int i = 0; i < 5; ++i)
        names.Add(a);
    // One reference for a and one for each of the five elements. Slots between Size and MaxSize
    // must hold empty names and add nothing to the count, and Reset gives the five references
    // back.
    EXPECT_EQ(6, Count(a));
    for (int i = names.Size(); i < names.MaxSize; ++i)
        EXPECT_TRUE(names.Data[i].IsEmpty());
    names.Reset();
    EXPECT_EQ(1, Count(a));
}

TEST(NameString, TableKeepsTotalSize)
{
    NameStringTable& table = NameStringTable::Instance();
    const size_t sizeBefore = table.GetTotalSize();
    const int32_t entriesBefore = table.GetEntryCount();
    const NameString fresh("NameStringTest.TotalSize");
    // This is 1 the first time and 0 if the text is already in the table, as when the test is
    // repeated in one process. The sum below holds both ways.
    const int32_t added = table.GetEntryCount() - entriesBefore;
    // The text has 24 characters, and an entry adds 9 bytes to that: 33 in all.
    EXPECT_EQ(sizeBefore + static_cast<size_t>(added) * (24 + 9), table.GetTotalSize());
}

TEST(NameString, ManyNamesKeepTheirEntriesAsTheIndexGrows)
{
    // Enough texts to grow the table's index several times; texts that differ
    // only in case, length or a trailing byte stay distinct entries.
    NameStringTable& table = NameStringTable::Instance();
    const int32_t before = table.GetEntryCount();
    std::vector<NameString> names;
    std::vector<const char*> first;
    for (int i = 0; i < 6000; ++i)
    {
        // Multiples of three get a trailing x: Name0x, Name1, Name2, Name3x.
        const std::string text = "IndexGrowth/Name" + std::to_string(i) + (i % 3 ? "" : "x");
        names.emplace_back(text.c_str());
        first.push_back(names.back().GetText());
    }
    // Exact only while none of these texts was in the table before, so no other test may use them.
    EXPECT_EQ(table.GetEntryCount(), before + 6000);
    for (int i = 0; i < 6000; ++i)
    {
        const std::string text = "IndexGrowth/Name" + std::to_string(i) + (i % 3 ? "" : "x");
        const NameString again(text.c_str());
        // The pointers taken at insertion must stay valid while the index grows, since names hold
        // them directly.
        ASSERT_EQ(again.GetText(), first[i]) << text;
        // One reference in names and one in again.
        EXPECT_EQ(Count(again), 2);
    }
    const NameString upper("INDEXGROWTH/NAME1");
    // Interns only the first 12 characters of a longer text, so the table has to end its own copy
    // with a zero. Intern hands out a reference that no NameString owns, hence the explicit
    // Release.
    const char* prefix = table.Intern("IndexGrowth/Name1", 12);
    EXPECT_STREQ(prefix, "IndexGrowth/");
    table.Release(prefix);
    EXPECT_NE(upper.GetText(), first[1]);
    EXPECT_STREQ(NameString("IndexGrowth/Name1").GetText(), "IndexGrowth/Name1");
    // The two extra entries are the upper-case name and the prefix, which stays after its release.
    EXPECT_EQ(table.GetEntryCount(), before + 6000 + 2);
    // Released names stay and are found again.
    names.clear();
    EXPECT_EQ(NameString("IndexGrowth/Name43").GetText(), first[43]);
    EXPECT_EQ(table.GetEntryCount(), before + 6002);
}
