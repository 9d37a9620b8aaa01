#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "Core/SimpleGUID.h"

namespace
{
SimpleGUID MakeGUID(uint8_t byte15, uint8_t byte0)
{
    SimpleGUID guid;
    guid.Bytes[15] = byte15;
    guid.Bytes[0] = byte0;
    return guid;
}
}  // namespace

TEST(SimpleGUID, TextFormPutsMostSignificantByteFirst)
{
    const SimpleGUID guid = MakeGUID(0x12, 0xEF);
    char text[64];
    guid.ToString(text, sizeof(text));
    EXPECT_STREQ("12000000-0000-0000-0000-0000000000EF", text);
    EXPECT_STREQ(text, guid.ToStringUnsafe());

    SimpleGUID all;
    for (int i = 0; i < 16; ++i)
        all.Bytes[i] = static_cast<uint8_t>(0xA0 + i);
    EXPECT_STREQ("AFAEADAC-ABAA-A9A8-A7A6-A5A4A3A2A1A0", all.ToStringUnsafe());
}

TEST(SimpleGUID, ToStringTruncatesToTheBuffer)
{
    const SimpleGUID guid = MakeGUID(0x12, 0xEF);
    char text[9];
    std::memset(text, 'x', sizeof(text));
    guid.ToString(text, sizeof(text));
    EXPECT_STREQ("12000000", text);
}

TEST(SimpleGUID, ParsesItsTextFormInEitherCase)
{
    SimpleGUID parsed;
    ASSERT_TRUE(parsed.FromString("12000000-0000-0000-0000-0000000000EF"));
    EXPECT_EQ(MakeGUID(0x12, 0xEF), parsed);

    SimpleGUID lower;
    ASSERT_TRUE(lower.FromString("afaeadac-abaa-a9a8-a7a6-a5a4a3a2a1a0"));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(0xA0 + i, lower.Bytes[i]) << i;
}

TEST(SimpleGUID, FailedParseLeavesTheGUIDUnchanged)
{
    const SimpleGUID original = MakeGUID(0x55, 0x66);
    const char* const broken[] = {
        "12000000-0000-0000-0000-00000000EF",  // 15 fields
        "12000000-0000-0000",                  // 8 fields
        "",
        "not a guid",
        "12000000_0000-0000-0000-0000000000EF",  // wrong separator
    };
    for (const char* text : broken)
    {
        SimpleGUID guid = original;
        EXPECT_FALSE(guid.FromString(text)) << text;
        EXPECT_EQ(original, guid) << text;
    }
    SimpleGUID guid = original;
    EXPECT_FALSE(guid.FromString(nullptr));
    EXPECT_EQ(original, guid);
}

TEST(SimpleGUID, CompareOrdersAs128BitNumbers)
{
    const SimpleGUID high = MakeGUID(0x12, 0x00);
    const SimpleGUID lowWithBigByte0 = MakeGUID(0x11, 0xFF);
    EXPECT_GT(high.Compare(lowWithBigByte0), 0);
    EXPECT_LT(lowWithBigByte0.Compare(high), 0);
    EXPECT_EQ(1, high.Compare(lowWithBigByte0));  // difference of the first differing bytes
    EXPECT_EQ(0, high.Compare(MakeGUID(0x12, 0x00)));

    SimpleGUID a = MakeGUID(0x12, 0x01);
    SimpleGUID b = MakeGUID(0x12, 0x03);
    EXPECT_EQ(-2, a.Compare(b));
    EXPECT_TRUE(SimpleGUID::ZERO.IsZero());
    EXPECT_LT(SimpleGUID::ZERO.Compare(a), 0);
}

TEST(SimpleGUID, ClearGivesZero)
{
    SimpleGUID guid = MakeGUID(1, 2);
    EXPECT_FALSE(guid.IsZero());
    guid.Clear();
    EXPECT_EQ(SimpleGUID::ZERO, guid);
}

TEST(SimpleGUID, GeneratedGUIDsCarryVersionAndVariant)
{
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i)
    {
        SimpleGUID guid;
        guid.Generate();
        const std::string text = guid.ToStringUnsafe();
        ASSERT_EQ(36u, text.size());
        EXPECT_EQ('4', text[14]) << text;
        EXPECT_NE(std::string::npos, std::string("89AB").find(text[19])) << text;
        EXPECT_EQ(0x40, guid.Bytes[9] & 0xF0);
        EXPECT_EQ(0x80, guid.Bytes[7] & 0xC0);

        SimpleGUID reparsed;
        ASSERT_TRUE(reparsed.FromString(text.c_str()));
        EXPECT_EQ(guid, reparsed);
        seen.insert(text);
    }
    EXPECT_EQ(200u, seen.size());
}
