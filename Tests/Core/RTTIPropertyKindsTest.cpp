/*
 * Runs the property kinds of SampleKinds through their text form and their binary form. A table
 * drives the main test: a value is set from text, read back as text, written to bytes in both byte
 * orders, compared with hex made by a separate Python script, and read into a second object. The
 * later tests take up what the table cannot express, such as kind numbers, equality, truncated
 * text, short input and the source named in an error. Messages on stderr are part of the expected
 * results, so a capture has to start before the call that prints and be fetched after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Support/RTTITestClasses.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// One row of the table. Case is also the key into the fixture map, so a row added here needs a
// line of the same name from the script.
struct KindCase
{
    const char* Case;      // name of the case in rtti_fixture.py
    const char* Property;  // property of SampleKinds
    const char* Text;      // set from this text; null: Setup sets the value
    const char* Expected;  // text read back
    // When this is not null it gives the object its value, and Text is not used.
    void (*Setup)(SampleKinds&);
};

// The Unicode kind does not take its value from text, so tests that need one assign the member
// directly through this helper.
void SetUnicode(SampleKinds& o)
{
    RTTIOwnedText::Assign(o.Unicode, u"Hi");
}

std::string Repeat(char c, int n)
{
    return std::string(static_cast<size_t>(n), c);
}
// Both strings must be defined ahead of Cases, which keeps their c_str() pointers: objects of one
// file are initialised from top to bottom. Forty bits also need a second 32-bit word in the bit
// vector.
const std::string Ones40 = Repeat('1', 40);
const std::string Matrix16 = "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16";

// Narrow kinds keep the low bits of the parsed number: 70000 - 65536 = 4464 for Short, 200 - 256 =
// -56 for Char, 300 - 256 = 44 for a color byte. Int and Unsigned saturate instead. In
// color_floats the largest of the first three numbers, 2, becomes the fifth value and divides
// those three: 1 / 2 * 255 = 127.5 is cut to 127 and 0.5 / 2 * 255 = 63.75 to 63, while the fourth
// number, 1, gives 255 undivided.
const KindCase Cases[] = {
    {"float_1_5", "Float", "1.5", "1.500000", nullptr},
    {"float_empty", "Float", "", "0.000000", nullptr},
    {"float_huge", "Float", "1e39", "inf", nullptr},
    {"float_neg", "Float", " -0.25", "-0.250000", nullptr},
    {"int_neg", "Int", "-42", "-42", nullptr},
    {"int_none", "Int", "abc", "0", nullptr},
    {"int_saturate", "Int", "99999999999", "2147483647", nullptr},
    {"unsigned_minus1", "Unsigned", "-1", "4294967295", nullptr},
    {"unsigned_big", "Unsigned", "99999999999", "4294967295", nullptr},
    {"short_trunc", "Short", "70000", "4464", nullptr},
    {"string_hello", "String", "hello", "hello", nullptr},
    {"string_empty", "String", "", "", nullptr},
    {"unicode_hi", "Unicode", nullptr, "", SetUnicode},
    {"vector", "Vec", "1 2 3 4", "1.000000 2.000000 3.000000 4.000000", nullptr},
    {"vector_partial", "Vec", "1 2", "1.000000 2.000000 0.000000 0.000000", nullptr},
    {"vector3", "Vec3", "1 2 3", "1.000000 2.000000 3.000000", nullptr},
    {"box", "Box", "1 2 3 4 5 6 7 8",
     "1.000000 2.000000 3.000000 4.000000 5.000000 6.000000 7.000000 8.000000", nullptr},
    {"quat", "Quat", "0 0 0.5 1", "0.000000 0.000000 0.500000 1.000000", nullptr},
    {"matrix", "Mat", Matrix16.c_str(),
     "1.000000 2.000000 3.000000 4.000000 5.000000 6.000000 7.000000 8.000000 9.000000 10.000000 11.000000 "
     "12.000000 13.000000 14.000000 15.000000 16.000000",
     nullptr},
    {"bool_5", "Bool", "5", "1", nullptr},
    {"bool_0", "Bool", "0", "0", nullptr},
    {"guid", "Guid", "12000000-0000-0000-0000-0000000000EF", "12000000-0000-0000-0000-0000000000EF", nullptr},
    {"guid_bad", "Guid", "nonsense", "00000000-0000-0000-0000-000000000000", nullptr},
    {"name_ab", "Name", "Ab", "Ab", nullptr},
    {"name_empty", "Name", "", "", nullptr},
    {"color_bytes", "Color", "255 128 0 255 2.0", "255 128 0 255 2.000000", nullptr},
    {"color_floats", "Color", "2 1 0.5 1", "255 127 63 255 2.000000", nullptr},
    {"color_trunc", "Color", "300 0 0 0 1", "44 0 0 0 1.000000", nullptr},
    {"char_neg", "Char", "-5", "-5", nullptr},
    {"char_wrap", "Char", "200", "-56", nullptr},
    {"uchar_255", "UChar", "255", "255", nullptr},
    {"uchar_256", "UChar", "256", "0", nullptr},
    {"words", "Words", "F00000000000000001000000", "F00000000000000001000000", nullptr},
    {"bits_1011", "Bits", "1011", "1011", nullptr},
    {"bits_40", "Bits", Ones40.c_str(), Ones40.c_str(), nullptr},
    {"block", "Block", "BA10", "BA10", nullptr},
    {"block_short", "Block", "BA1", "BA10", nullptr},
    {"group", "Group", "", "", nullptr},
    {"separator", "Separator", "", "", nullptr},
};

// case -> (plain hex, swapped hex) from the independent writer.
std::map<std::string, std::pair<std::string, std::string>> LoadFixture()
{
    std::map<std::string, std::pair<std::string, std::string>> fixture;
    // Each line holds three fields split by white space. An empty form is sent as "-", since the
    // stream operator would skip an empty field and take the next one in its place.
    std::istringstream lines(RunTestScript("rtti_fixture.py", "kinds"));
    std::string name, plain, swapped;
    while (lines >> name >> plain >> swapped)
        fixture[name] = {plain == "-" ? "" : plain, swapped == "-" ? "" : swapped};
    return fixture;
}

// Writes in two passes: a null buffer only measures, then the same call with a real buffer must
// report the same size. A kind whose two passes disagree would overrun buffers sized by the first.
std::string WriteProperty(const RTTIProperty* property, const void* object, uint32_t flags)
{
    const uint32_t size = property->WriteBinary(nullptr, object, flags);
    // The extra byte keeps data() from being null when the size is 0; a null buffer would turn the
    // second pass into another measuring pass.
    std::vector<char> bytes(size + 1);
    EXPECT_EQ(size, property->WriteBinary(bytes.data(), object, flags));
    return ToHex(bytes.data(), size);
}
}  // namespace

TEST(RTTIPropertyKinds, TextAndBinaryFormsOfEveryKind)
{
    const auto fixture = LoadFixture();
    // This has to stop the test on a mismatch, because fixture.at() below throws for a name the
    // script did not send.
    ASSERT_EQ(fixture.size(), sizeof(Cases) / sizeof(Cases[0])) << "the Python writer and this table list the same cases";
    const RTTIPropertyManager* manager = SampleKinds::BuildPropertyManager();

    for (const KindCase& c : Cases)
    {
        SCOPED_TRACE(c.Case);
        const RTTIProperty* property = manager->FindProperty(c.Property);
        ASSERT_NE(property, nullptr);
        // A new object for each row keeps one case's value from reaching the next.
        SampleKinds object;
        if (c.Setup)
            c.Setup(object);
        else
            EXPECT_TRUE(object.SetPropertyFromString(c.Property, c.Text));
        // For unicode_hi the expected text is empty although a value is set, so that row is really
        // tested by the byte comparisons further down.
        EXPECT_STREQ(object.GetPropertyValueAsString(c.Property), c.Expected);

        const auto& expected = fixture.at(c.Case);
        EXPECT_EQ(WriteProperty(property, &object, 0), expected.first);
        EXPECT_EQ(WriteProperty(property, &object, SERIALIZATIONFLAG_SWAPBYTES), expected.second);

        // The reader takes the plain form back (it never swaps).
        const std::vector<char> bytes = FromHex(expected.first);
        // The copy starts from the defaults, so a match with the source has to come from the bytes
        // just read.
        SampleKinds copy;
        // Group and Separator have no bytes, and data() of an empty vector may be null. The
        // literal supplies a valid address for an empty range, from which the read must report 0
        // bytes.
        const char* data = bytes.empty() ? "" : bytes.data();
        EXPECT_EQ(property->ReadBinary(data, data + bytes.size(), &copy, 0), bytes.size());
        EXPECT_TRUE(property->Equals(&object, &copy));
        EXPECT_STREQ(copy.GetPropertyValueAsString(c.Property), c.Expected);
    }
}

TEST(RTTIPropertyKinds, KindNumbersAndTextForms)
{
    const RTTIPropertyManager* manager = SampleKinds::BuildPropertyManager();
    // The numbers are spelled out, not taken from the named constants, so renumbering a kind fails
    // here. They enter the layout hash, and through it the layout signature of a class.
    const struct
    {
        const char* Property;
        uint32_t Kind;
    } kinds[] = {{"Group", 1},  {"Float", 10}, {"Int", 11},    {"Unsigned", 12}, {"Short", 13}, {"String", 14},
                 {"Unicode", 15}, {"Vec", 16}, {"Vec3", 17},  {"Box", 18},      {"Quat", 19},  {"Mat", 20},
                 {"Bool", 21},  {"Guid", 22},  {"Name", 23},   {"Color", 24},    {"Char", 25},  {"UChar", 26},
                 {"Words", 28}, {"Bits", 29},  {"Block", 30},  {"Separator", 2}};
    for (const auto& k : kinds)
    {
        const RTTIProperty* property = manager->FindProperty(k.Property);
        ASSERT_NE(property, nullptr) << k.Property;
        EXPECT_EQ(property->GetType(), k.Kind) << k.Property;
        EXPECT_TRUE(property->StringBasedProperty()) << k.Property;
        // The hash is the kind number XOR the flags, so a Float with flags 0 gives 10 and an Int
        // with flags 4 gives 11 ^ 4 = 15.
        EXPECT_EQ(property->GetLayoutHash(nullptr), k.Kind ^ property->GetFlags()) << k.Property;
    }
}

TEST(RTTIPropertyKinds, EqualityRules)
{
    SampleKinds a, b;
    const RTTIPropertyManager* manager = SampleKinds::BuildPropertyManager();
    // A null text equals an empty one.
    RTTIOwnedText::Assign(b.String, "");
    // Assigning an empty text leaves a null pointer, not an allocated empty string.
    EXPECT_EQ(b.String, nullptr);
    EXPECT_TRUE(manager->FindProperty("String")->Equals(&a, &b));
    // NaN is unequal to itself.
    a.Float = NAN;
    // Passing one object as both sides shows that the values are compared, not the addresses or
    // the raw bytes.
    EXPECT_FALSE(manager->FindProperty("Float")->Equals(&a, &a));
    // Groups and separators always compare equal.
    EXPECT_TRUE(manager->FindProperty("Group")->Equals(&a, &b));
    // The NaN has to go first, or the comparison of the whole objects below would fail because of
    // it.
    a.Float = 0.0f;
    EXPECT_TRUE(manager->ObjectsEqual(&a, &b));
    // A different bit count alone makes the objects unequal.
    a.Bits.Resize(3);
    EXPECT_FALSE(manager->ObjectsEqual(&a, &b));
}

TEST(RTTIPropertyKinds, UnicodeTextIsNotParsedAndKeepsTheValue)
{
    SampleKinds object;
    SetUnicode(object);
    testing::internal::CaptureStderr();
    {
        const TestSupport::ExpectedAssertions assertionsExpected{"false @ RTTIPropertyKinds.cpp"};
        // The result is true although no text was taken: it tells that the property exists and has
        // a text form, not that the value changed.
        EXPECT_TRUE(object.SetPropertyFromString("Unicode", "x"));
    }
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Assertion failed! (false)"), std::string::npos) << out;
    // Building a u16string from a null pointer is undefined, so the test must stop here if the
    // value was lost.
    ASSERT_NE(object.Unicode, nullptr);
    EXPECT_EQ(std::u16string(object.Unicode), u"Hi");
}

TEST(RTTIPropertyKinds, BitVectorBitsPastTheCountStayClear)
{
    // 4 bits whose stored word has bits above the count set: they are dropped,
    // so the vector still equals one holding only the low bits.
    const RTTIPropertyManager* manager = SampleKinds::BuildPropertyManager();
    const RTTIProperty* bits = manager->FindProperty("Bits");
    // A little-endian count of 4, then one 32-bit word 0x0000FFFD. Its low four bits are 0xD; the
    // twelve set bits above them lie past the count.
    const char data[] = {4, 0, 0, 0, static_cast<char>(0xFD), static_cast<char>(0xFF), 0, 0};
    SampleKinds read, expected;
    EXPECT_EQ(bits->ReadBinary(data, data + sizeof(data), &read, 0), 8u);
    // The first character is bit 0, so "1011" is 1 + 4 + 8 = 13 = 0xD.
    expected.SetPropertyFromString("Bits", "1011");
    EXPECT_TRUE(bits->Equals(&read, &expected));
    EXPECT_EQ(read.Bits.GetWords()[0], 0xDu);
}

TEST(RTTIPropertyKinds, TextIsTruncatedToTheBuffer)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"bufferSize>2*Size"};
    SampleKinds object;
    object.SetPropertyFromString("String", "abcdef");
    object.SetPropertyFromString("Name", "abcdef");
    object.SetPropertyFromString("Vec", "1 2 3 4");
    object.SetPropertyFromString("Bits", "101010");
    const RTTIPropertyManager* manager = SampleKinds::BuildPropertyManager();
    for (const char* name : {"String", "Name", "Vec", "Bits"})
    {
        // ToString is told of 4 bytes only. The terminator must then be at index 3, and the fifth
        // byte is a guard that has to keep its 'x'.
        char buffer[5];
        std::memset(buffer, 'x', sizeof(buffer));
        manager->FindProperty(name)->ToString(&object, buffer, 4);
        EXPECT_EQ(buffer[3], 0) << name;
        EXPECT_EQ(buffer[4], 'x') << name;
    }
    // A block wider than the buffer reports and writes what fits.
    char buffer[4];
    // The block is 2 bytes and needs 4 hex digits and a terminator. With a 4-byte buffer the check
    // 4 > 2 * 2 fails, and only the first byte, "BA", fits with its terminator.
    object.SetPropertyFromString("Block", "BA10");
    testing::internal::CaptureStderr();
    manager->FindProperty("Block")->ToString(&object, buffer, sizeof(buffer));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("bufferSize>2*Size"), std::string::npos);
    EXPECT_STREQ(buffer, "BA");
}

TEST(RTTIPropertyKinds, ReadingTooFewBytesFailsForEveryKind)
{
    // Every kind that stores bytes refuses a buffer one byte short of its form.
    const RTTIPropertyManager* manager = SampleKinds::BuildPropertyManager();
    SampleKinds object;
    // Kinds of variable length get a value first, so that the cut falls inside real content and
    // not at the marker or count of an empty one.
    object.SetPropertyFromString("String", "abc");
    object.SetPropertyFromString("Name", "abc");
    object.SetPropertyFromString("Bits", "10101");
    SetUnicode(object);
    for (const RTTIProperty* property : manager->Properties)
    {
        const uint32_t size = property->WriteBinary(nullptr, &object, 0);
        // A kind without bytes cannot be cut short.
        if (size == 0)
            continue;
        std::vector<char> full(size);
        property->WriteBinary(full.data(), &object, 0);
        // The heap block is as large as the shortened data, which lets a memory checker see a read
        // past the end. When the form is a single byte the range is empty, yet one byte is still
        // allocated.
        char* shortCopy = new char[size - 1 ? size - 1 : 1];
        std::memcpy(shortCopy, full.data(), size - 1);
        SampleKinds target;
        testing::internal::CaptureStderr();
        EXPECT_EQ(property->ReadBinary(shortCopy, shortCopy + size - 1, &target, 0), RTTI_READ_FAILED)
            << property->GetName();
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Binary data ends inside property"), std::string::npos);
        delete[] shortCopy;
    }
}

TEST(RTTIPropertyKinds, ReadFailuresNameTheInnermostSourceBeingRead)
{
    const RTTIPropertyManager* manager = SampleKinds::BuildPropertyManager();
    SampleKinds object, target;
    const RTTIProperty* property = nullptr;
    // Takes the first property that writes more than one byte, so that a read cut by one byte
    // still has something to start on.
    for (const RTTIProperty* candidate : manager->Properties)
        if (!property && candidate->WriteBinary(nullptr, &object, 0) > 1)
            property = candidate;
    ASSERT_NE(property, nullptr);
    const uint32_t size = property->WriteBinary(nullptr, &object, 0);
    std::vector<char> full(size + 1);
    property->WriteBinary(full.data(), &object, 0);
    // Repeats the same failing read, so the messages can differ only by the RTTIReadSource objects
    // alive at the time of the call.
    auto failure = [&]() {
        testing::internal::CaptureStderr();
        EXPECT_EQ(property->ReadBinary(full.data(), full.data() + size - 1, &target, 0), RTTI_READ_FAILED);
        return testing::internal::GetCapturedStderr();
    };
    const std::string plain = "Binary data ends inside property " + std::string(property->GetName());
    const std::string bare = failure();
    EXPECT_NE(bare.find(plain), std::string::npos) << bare;
    // With no source alive the message must stop at the property name.
    EXPECT_EQ(bare.find(plain + " of "), std::string::npos) << bare;
    {
        RTTIReadSource outer("common/Outer.bin");
        {
            // The inner source hides the outer one only while it lives; when its scope ends, the
            // message names the outer one again.
            RTTIReadSource inner("record Inner");
            EXPECT_NE(failure().find(plain + " of record Inner"), std::string::npos);
        }
        EXPECT_NE(failure().find(plain + " of common/Outer.bin"), std::string::npos);
    }
    // A source left behind would turn up in the errors of later reads that have nothing to do with
    // it.
    EXPECT_EQ(RTTIReadSource::GetCurrent(), nullptr);
}

TEST(RTTIPropertyKinds, TextReadersHaveDefinedResults)
{
    // ReadInt skips the blanks, takes "-7" and moves the pointer to "x". The second call finds no
    // digits there and returns false.
    const char* p = "  -7x";
    int32_t i = 0;
    EXPECT_TRUE(RTTIText::ReadInt(p, i));
    EXPECT_EQ(i, -7);
    EXPECT_STREQ(p, "x");
    EXPECT_FALSE(RTTIText::ReadInt(p, i));

    uint32_t u = 0;
    const char* q = "-99999999999";
    EXPECT_TRUE(RTTIText::ReadUnsigned(q, u));
    EXPECT_EQ(u, 1u);  // the saturated magnitude, negated modulo 2^32

    // Converting a double outside the float range is undefined in C++, so the helper has to pick
    // the infinities itself.
    EXPECT_EQ(RTTIText::DoubleToFloat(1e300), INFINITY);
    EXPECT_EQ(RTTIText::DoubleToFloat(-1e300), -INFINITY);
    EXPECT_TRUE(std::isnan(RTTIText::DoubleToFloat(NAN)));

    float f[3];
    // The result is the count of numbers read. Reading stops at "nope", so the 3 after it is not
    // taken and the rest is filled with zeros; the array starts uninitialised, so the zeros come
    // from the reader.
    EXPECT_EQ(RTTIText::ReadFloats("1.5 nope 3", f, 3), 1);
    EXPECT_EQ(f[0], 1.5f);
    EXPECT_EQ(f[1], 0.0f);
    EXPECT_EQ(f[2], 0.0f);
}

TEST(RTTIPropertyKinds, ANameReadOverANameBecomesTheStoredOneWhateverItHeld)
{
    // Marker byte 1, the text, its terminator; a name already held is kept
    // only when the stored text is exactly its own.
    const struct
    {
        const char* Held;
        // Built with an explicit length because the bytes contain zeros. A hex escape swallows any
        // hex digits that follow, so a text starting with such a character would need its literal
        // split after the marker.
        std::string Bytes;
        const char* Expected;  // null: the read fails and the name stays
    } cases[] = {
        {"Water", std::string("\x01Water\0", 7), "Water"},
        {"Water", std::string("\x01Wat\0", 5), "Wat"},
        {"Wat", std::string("\x01Water\0", 7), "Water"},
        {"Water", std::string("\x01Waker\0", 7), "Waker"},
        {"Water", std::string("\x01Wa\0er\0", 8), "Wa"},
        {"", std::string("\x01Water\0", 7), "Water"},
        {"Water", std::string("\x00", 1), ""},
        {"Water", std::string("\x01Water", 6), nullptr},
        {"Water", std::string("\x01Wat", 4), nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.Held) + " <- " + c.Bytes.substr(1));
        NameString name(c.Held);
        const uint32_t used = RTTINameStringTraits::ReadBinary(c.Bytes.data(), c.Bytes.data() + c.Bytes.size(), name);
        if (!c.Expected)
        {
            EXPECT_EQ(used, RTTI_READ_FAILED);
            // A failed read must leave the held name alone, even when the bytes before the end
            // match the start of it.
            EXPECT_EQ(name, NameString(c.Held));
            continue;
        }
        EXPECT_EQ(name, NameString(c.Expected));
        // Marker, text and terminator: "Water" uses 5 + 2 = 7 bytes. "Wa" uses 4 of its 8, because
        // the text ends at the first zero and the rest is left for the next reader. An empty name
        // is the marker alone.
        EXPECT_EQ(used, c.Expected[0] ? uint32_t(std::strlen(c.Expected) + 2) : 1u);
    }
}
