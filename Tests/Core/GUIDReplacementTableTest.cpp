/*
 * Checks the table that maps one GUID to another, its effect on reflected GUID properties, and the
 * binary form of the table and of a string history. Entries are kept sorted by their original
 * GUID, which is why lookups can be tested by index. One table at a time can be made active for
 * the process, and from then on GUIDs read from text are redirected through it while binary reads
 * are not. The round trips first call WriteBinary with a null buffer to learn the size, then write
 * and read back.
 */
#include <gtest/gtest.h>

#include <string>

#include "Core/GUIDReplacementTable.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/StringHistoryContainer.h"
#include "Support/RTTITestClasses.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// Byte 15 is compared first, so high decides the sort order. C has the larger low byte but the
// smaller high one, and must still sort before A.
SimpleGUID G(uint8_t high, uint8_t low)
{
    SimpleGUID g;
    g.Bytes[15] = high;
    g.Bytes[0] = low;
    return g;
}

const SimpleGUID A = G(0x10, 1), B = G(0x20, 2), C = G(0x05, 9), D = G(0x30, 3), E = G(0x40, 4), F = G(0x50, 5);
}  // namespace

TEST(GUIDReplacementTable, ReplacesKnownGUIDsOnly)
{
    GUIDReplacementTable table;
    table.AddEntry(A, B, false);
    table.AddEntry(C, D, false);
    EXPECT_EQ(table.Replace(A), B);
    EXPECT_EQ(table.Replace(C), D);
    EXPECT_EQ(table.Replace(E), E);
    // B occurs as a replacement but not as an original, so it comes back unchanged.
    EXPECT_EQ(table.Replace(B), B);
    // Kept sorted by Original, byte 15 most significant: C (0x05..) before A (0x10..).
    ASSERT_EQ(table.Entries.Size(), 2);
    EXPECT_EQ(table.Entries[0].Original, C);
    EXPECT_EQ(table.FindEntry(A), 1);
    EXPECT_EQ(table.FindEntry(E), -1);
}

TEST(GUIDReplacementTable, OverwriteAndDuplicates)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"ind==0 || cmp(Entries[ind-1])!=0"};
    GUIDReplacementTable table;
    table.AddEntry(A, B, false);
    table.AddEntry(C, D, false);
    // With true as the last argument an existing entry is rewritten in place: A now leads to E and
    // the count stays at 2.
    table.AddEntry(A, E, true);
    ASSERT_EQ(table.Entries.Size(), 2);
    EXPECT_EQ(table.Replace(A), E);

    testing::internal::CaptureStderr();
    // With false a second entry for A is reported but still added. It goes in at index 2, behind
    // the A at index 1, which is the neighbour the assertion compares with. A lookup has to settle
    // on the first of the equals, so A keeps leading to E.
    table.AddEntry(A, F, false);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("ind==0 || cmp(Entries[ind-1])!=0"), std::string::npos) << out;
    ASSERT_EQ(table.Entries.Size(), 3);
    EXPECT_EQ(table.Entries[1].Original, A);
    EXPECT_EQ(table.Entries[1].Replacement, E);  // the older one first
    EXPECT_EQ(table.Entries[2].Original, A);
    EXPECT_EQ(table.Entries[2].Replacement, F);
    EXPECT_EQ(table.Replace(A), E);
}

TEST(GUIDReplacementTable, ActiveTableRedirectsTextButNotBinary)
{
    GUIDReplacementTable table;
    table.AddEntry(A, B, false);
    char text[40];
    A.ToString(text, sizeof(text));
    char replaced[40];
    B.ToString(replaced, sizeof(replaced));

    SampleKinds object;
    const RTTIProperty* guid = SampleKinds::BuildPropertyManager()->FindProperty("Guid");
    // The active table is a process-wide pointer to a local object, so it has to be cleared before
    // this test returns. The checks up to that point are EXPECTs, which go on after a failure and
    // so still reach the reset.
    GUIDReplacementTable::SetActive(&table);
    EXPECT_TRUE(object.SetPropertyFromString("Guid", text));
    EXPECT_EQ(object.Guid, B);
    const char* bytes = reinterpret_cast<const char*>(A.Bytes);
    // The binary read takes exactly 16 bytes and stores A as it is, although the active table maps
    // A to B.
    EXPECT_EQ(guid->ReadBinary(bytes, bytes + 16, &object, 0), 16u);
    EXPECT_EQ(object.Guid, A);
    GUIDReplacementTable::SetActive(nullptr);

    // Without an active table the text is stored as read.
    EXPECT_TRUE(object.SetPropertyFromString("Guid", replaced));
    EXPECT_EQ(object.Guid, B);
    EXPECT_TRUE(object.SetPropertyFromString("Guid", text));
    EXPECT_EQ(object.Guid, A);
}

TEST(GUIDReplacementTable, IsAReflectedRecord)
{
    GUIDReplacementTable table;
    table.AddEntry(A, B, false);
    table.AddEntry(C, D, false);
    const RTTIPropertyManager* manager = GUIDReplacementTable::BuildPropertyManager();
    EXPECT_EQ(RTTI::FindManager("GUIDReplacementTable"), manager);
    EXPECT_EQ(manager->Parent, nullptr);
    EXPECT_EQ(manager->FindProperty("Entries")->GetType(), uint32_t(PROPERTY_DYNARRAY_OF_EMBEDDED_OBJECTS));
    const RTTIPropertyManager* entry = GUIDReplacementEntry::BuildPropertyManager();
    EXPECT_EQ(entry->FindProperty("Original")->GetType(), uint32_t(PROPERTY_GUID));
    EXPECT_EQ(entry->FindProperty("Replacement")->GetType(), uint32_t(PROPERTY_GUID));

    const uint32_t size = manager->WriteBinary(nullptr, &table, 0);
    // A 4-byte count, then two entries of two 16-byte GUIDs each: 68 bytes.
    EXPECT_EQ(size, 4u + 2 * 32);
    std::string bytes(size, '\0');
    manager->WriteBinary(&bytes[0], &table, 0);
    GUIDReplacementTable copy;
    // This entry must vanish: reading replaces the contents instead of appending to them, so E
    // maps to itself afterwards.
    copy.AddEntry(E, F, false);
    EXPECT_EQ(manager->ReadBinary(bytes.data(), bytes.data() + size, &copy, 0), size);
    EXPECT_TRUE(manager->ObjectsEqual(&table, &copy));
    EXPECT_EQ(copy.Replace(C), D);
    EXPECT_EQ(copy.Replace(E), E);
}

TEST(StringHistoryContainer, NewContainerIsEmptyWithMaximum32)
{
    StringHistoryContainer history;
    const RTTIPropertyManager* manager = StringHistoryContainer::BuildPropertyManager();
    EXPECT_STREQ(manager->GetPropertyValueAsText(&history, "Maximum size"), "32");
    EXPECT_EQ(manager->FindProperty("History")->GetType(), uint32_t(PROPERTY_DYNARRAY));
    char bytes[8];
    EXPECT_EQ(manager->WriteBinary(bytes, &history, 0), 8u);
    // A count of 0 followed by the maximum, 32 or 0x20, both as 4-byte little-endian numbers.
    EXPECT_EQ(ToHex(bytes, 8), "0000000020000000");

    history.History.Add(NameString("first"));
    history.History.Add(NameString("second"));
    const uint32_t size = manager->WriteBinary(nullptr, &history, 0);
    std::string data(size, '\0');
    manager->WriteBinary(&data[0], &history, 0);
    StringHistoryContainer copy;
    EXPECT_EQ(manager->ReadBinary(data.data(), data.data() + size, &copy, 0), size);
    ASSERT_EQ(copy.History.Size(), 2);
    EXPECT_TRUE(copy.History[1] == "second");
}
