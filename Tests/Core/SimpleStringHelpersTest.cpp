/*
 * Exercises the text helpers for char and char16_t: replacing in place, appending to a DynArray,
 * converting into fixed buffers, filling ^name^ tags and upper-casing. Appended results carry a
 * size but no terminator, so ToString rebuilds a string by length before comparing. Fixed buffers
 * are filled with a marker value first, which shows exactly how many units a conversion wrote. The
 * last test runs a Python script and compares the whole case table with its output, while the
 * tests before it check single mappings by hand.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "Core/SimpleStringHelpers.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// Goes by the array's size, so a zero unit appended by mistake would stay in the result and fail
// the comparison.
std::u16string ToString(const DynArray<char16_t>& units) { return std::u16string(units.begin(), units.end()); }

// Leaves IsWide at its default, which marks the entry as narrow. The entry is returned and then
// added by value, so it depends on the copying that ReplacementEntriesCopyTheirTexts checks.
StringReplacementEntry NarrowEntry(const char* name, const char* value)
{
    StringReplacementEntry entry;
    entry.Name.Set(name);
    entry.SetText(value);
    return entry;
}

// IsWide has to be set along with the wide text, because the substitution must know which of the
// two texts to use. The value may be null, which gives an entry with a name and no text.
StringReplacementEntry WideEntry(const char* name, const char16_t* value)
{
    StringReplacementEntry entry;
    entry.Name.Set(name);
    entry.IsWide = 1;
    entry.SetWideText(value);
    return entry;
}
}  // namespace

TEST(SimpleStringHelpers, ReplaceCharInPlace)
{
    char text[] = "a/b/c";
    SimpleStringHelpers::ReplaceChar(text, '/', '\\');
    EXPECT_STREQ("a\\b\\c", text);
    // Null text is accepted and ignored; reaching the end of the test without a crash is the
    // check.
    SimpleStringHelpers::ReplaceChar(nullptr, 'a', 'b');
}

TEST(SimpleStringHelpers, AppendFunctionsGrowToTheExactSize)
{
    DynArray<char> text;
    SimpleStringHelpers::AppendText(text, "abc");
    EXPECT_EQ(3, text.Size());
    // Capacity must equal the size: 3 after "abc", then 5 after two more units. Growth with spare
    // room would fail here.
    EXPECT_EQ(3, text.MaxSize);
    // Null and empty text both append nothing, so the final size of 5 counts just "abc" and the
    // two units of the wide text.
    SimpleStringHelpers::AppendText(text, nullptr);
    SimpleStringHelpers::AppendText(text, "");
    // U+0165 keeps 0x65, which is 'e', so the array ends up as "abcde".
    SimpleStringHelpers::AppendWideAsText(text, u"d\u0165");  // low byte of each unit
    EXPECT_EQ(std::string("abcd\x65"), std::string(text.begin(), text.end()));
    EXPECT_EQ(5, text.MaxSize);

    DynArray<char16_t> wide;
    SimpleStringHelpers::AppendWide(wide, u"x\u0416");
    SimpleStringHelpers::AppendWide(wide, nullptr);
    // The byte 0xE9 must widen to 0x00E9. Where char is signed, a plain conversion would extend
    // the sign and give 0xFFE9.
    SimpleStringHelpers::AppendTextAsWide(wide, "yz\xE9");
    EXPECT_EQ(u"x\u0416yz\u00E9", ToString(wide));
    EXPECT_EQ(5, wide.MaxSize);
}

TEST(SimpleStringHelpers, TextToWideWritesNoTerminator)
{
    char16_t buffer[8];
    // 0xFFFF marks units that were not written, so buffer[3] shows that no zero follows the three
    // copied units.
    std::fill(buffer, buffer + 8, char16_t(0xFFFF));
    SimpleStringHelpers::TextToWide(buffer, 8, "abc");
    EXPECT_EQ(u"abc", std::u16string(buffer, 3));
    EXPECT_EQ(0xFFFF, buffer[3]);

    std::fill(buffer, buffer + 8, char16_t(0xFFFF));
    // The length counts units and bounds the copy: with room for 3, "abcdef" is cut to "abc" and
    // buffer[3] stays untouched.
    SimpleStringHelpers::TextToWide(buffer, 3, "abcdef");
    EXPECT_EQ(u"abc", std::u16string(buffer, 3));
    EXPECT_EQ(0xFFFF, buffer[3]);

    std::fill(buffer, buffer + 8, char16_t(0xFFFF));
    SimpleStringHelpers::TextToWideN(buffer, 8, "abcdef", 2);
    EXPECT_EQ(u"ab", std::u16string(buffer, 2));
    EXPECT_EQ(0xFFFF, buffer[2]);

    // Empty input is the exception to the rule above: null and "" both write a single zero unit,
    // and nothing after it.
    for (const char* empty : {static_cast<const char*>(nullptr), ""})
    {
        std::fill(buffer, buffer + 8, char16_t(0xFFFF));
        SimpleStringHelpers::TextToWide(buffer, 8, empty);
        EXPECT_EQ(0, buffer[0]);
        EXPECT_EQ(0xFFFF, buffer[1]);
    }
}

// Text with content is refused with false and the buffer keeps its old "0". Empty text succeeds
// and writes a terminator, so callers must check the result before using the buffer.
TEST(SimpleStringHelpers, WideToTextOnlyConvertsTheEmptyText)
{
    char buffer[8] = "0";
    EXPECT_FALSE(SimpleStringHelpers::WideToText(buffer, 8, u"12"));
    EXPECT_STREQ("0", buffer);
    EXPECT_FALSE(SimpleStringHelpers::WideToTextN(buffer, 8, u"12", 2));
    EXPECT_STREQ("0", buffer);

    EXPECT_TRUE(SimpleStringHelpers::WideToText(buffer, 8, u""));
    EXPECT_STREQ("", buffer);
    // Puts "0" back, since the previous call already emptied the buffer and the next one could
    // otherwise pass without writing.
    std::strcpy(buffer, "0");
    EXPECT_TRUE(SimpleStringHelpers::WideToText(buffer, 8, nullptr));
    EXPECT_STREQ("", buffer);
    std::strcpy(buffer, "0");
    // The count decides, not the text: "12" with a count of 0 is treated as empty.
    EXPECT_TRUE(SimpleStringHelpers::WideToTextN(buffer, 8, u"12", 0));
    EXPECT_STREQ("", buffer);
}

TEST(SimpleStringHelpers, ConversionsReportAMissingBuffer)
{
    // Declares the assertion text that the calls below are meant to trigger. A null buffer and a
    // length of 0 both count as no buffer, and unit must keep 0x1234.
    const TestSupport::ExpectedAssertions assertionsExpected{"outBuf != NULL && bufLen > 0"};
    testing::internal::CaptureStderr();
    SimpleStringHelpers::TextToWide(nullptr, 4, "abc");
    char16_t unit = 0x1234;
    SimpleStringHelpers::TextToWide(&unit, 0, "abc");
    EXPECT_FALSE(SimpleStringHelpers::WideToText(nullptr, 4, u""));
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(0x1234, unit);
    EXPECT_NE(std::string::npos, out.find("Assertion failed! (outBuf != NULL && bufLen > 0)")) << out;
}

TEST(SimpleStringHelpers, SubstituteParamsReplacesTags)
{
    DynArray<StringReplacementEntry> entries;
    entries.Add(NarrowEntry("who", "Bob"));
    entries.Add(WideEntry("what", u"\u017C\u00F3\u0142w"));
    entries.Add(NarrowEntry("who", "Second"));  // the first entry of a name wins
    entries.Add(WideEntry("nothing", nullptr));
    // Names at the length limit: a tag of 63 characters is found, while one of 64 gives nothing
    // although an entry was added under that same name.
    const std::string name63(63, 'n');
    const std::string name64(64, 'm');
    entries.Add(NarrowEntry(name63.c_str(), "63"));
    entries.Add(NarrowEntry(name64.c_str(), "64"));

    struct Case
    {
        std::u16string Text;
        std::u16string Expected;
    };
    const std::u16string tag63 = u"^" + std::u16string(name63.begin(), name63.end()) + u"^";
    const std::u16string tag64 = u"^" + std::u16string(name64.begin(), name64.end()) + u"^";
    // An unknown name, an empty tag and an entry without text all vanish from the output. A caret
    // that is never closed drops the rest, so "a^b" gives "a".
    const Case cases[] = {
        {u"Hi ^who^!", u"Hi Bob!"},
        {u"^what^ and ^who^", u"\u017C\u00F3\u0142w and Bob"},
        {u"a^^b", u"ab"},
        {u"a^b", u"a"},
        {u"a^b^", u"a"},
        {u"x^nobody^y", u"xy"},
        {u"[^nothing^]", u"[]"},
        {u"<" + tag63 + u">", u"<63>"},
        {u"<" + tag64 + u">", u"<>"},
        {u"^who^^who^", u"BobBob"},
        {u"plain", u"plain"},
        {u"", u""},
    };
    for (const Case& c : cases)
    {
        DynArray<char16_t> out;
        // The leading "=" has to survive, which shows that the result is appended and the array is
        // not cleared first.
        SimpleStringHelpers::AppendWide(out, u"=");
        SimpleStringHelpers::SubstituteParams(out, c.Text.c_str(), entries);
        EXPECT_EQ(u"=" + c.Expected, ToString(out)) << std::string(c.Text.begin(), c.Text.end());
    }

    DynArray<char16_t> out;
    SimpleStringHelpers::SubstituteParams(out, nullptr, entries);
    EXPECT_EQ(0, out.Size());
}

TEST(SimpleStringHelpers, SubstituteParamsReservesTheTextLength)
{
    DynArray<StringReplacementEntry> none;
    DynArray<char16_t> out;
    SimpleStringHelpers::SubstituteParams(out, u"abcdefghij", none);
    EXPECT_EQ(10, out.Size());
    // Exact capacity shows that room for the whole text is reserved up front instead of growing
    // unit by unit.
    EXPECT_EQ(10, out.MaxSize);
}

TEST(SimpleStringHelpers, ReplacementEntriesCopyTheirTexts)
{
    DynArray<StringReplacementEntry> entries;
    entries.Add(NarrowEntry("a", "one"));
    entries.Add(WideEntry("b", u"two"));
    DynArray<StringReplacementEntry> copy = entries;
    // Emptying the source array first means the copy can pass only if it owns its texts.
    entries.Reset();
    ASSERT_EQ(2, copy.Size());
    EXPECT_STREQ("one", copy[0].Text);
    EXPECT_EQ(u"two", std::u16string(copy[1].WideText));
    EXPECT_EQ(NameString("b"), copy[1].Name);
}

TEST(SimpleStringHelpers, ToUpperWideKeepsBarredSpans)
{
    struct Case
    {
        std::u16string Text;
        uint32_t Flags;
        std::u16string Expected;
    };
    // With flag 1 a bar opens a span that keeps its case and the next bar closes it; a span left
    // open runs to the end, as in "AB|cd". The bars themselves stay.
    const Case cases[] = {
        {u"ab|cd|ef", 1, u"AB|cd|EF"},
        {u"ab|cd|ef", 0, u"AB|CD|EF"},
        {u"ab|cd", 1, u"AB|cd"},
        {u"\u00E9t\u00E9 \u0436\u0438\u0437\u043D\u044C 1!", 0, u"\u00C9T\u00C9 \u0416\u0418\u0417\u041D\u042C 1!"},
        {u"\u0450\u03C2", 0, u"\u0450\u03C2"},  // no entry in the table
    };
    for (const Case& c : cases)
    {
        std::u16string text = c.Text;
        // Works in place on the string's own units, so the length cannot change.
        SimpleStringHelpers::ToUpperWide(&text[0], c.Flags);
        EXPECT_EQ(c.Expected, text) << std::string(c.Text.begin(), c.Text.end());
    }
    SimpleStringHelpers::ToUpperWide(nullptr, 1);
}

// Zero means "no entry", also for letters that are already upper case. Callers must keep the
// original character then, as ToUpperWide does for U+0450.
TEST(SimpleStringHelpers, ToUpperCharGivesZeroWithoutEntry)
{
    EXPECT_EQ(u'A', SimpleStringHelpers::ToUpperChar(u'a'));
    EXPECT_EQ(0, SimpleStringHelpers::ToUpperChar(u'A'));
    EXPECT_EQ(0, SimpleStringHelpers::ToUpperChar(u'1'));
    EXPECT_EQ(0x018E, SimpleStringHelpers::ToUpperChar(0x0258));
    EXPECT_EQ(0x10A0, SimpleStringHelpers::ToUpperChar(0x10D0));
    EXPECT_EQ(0x1F88, SimpleStringHelpers::ToUpperChar(0x1F80));
    EXPECT_EQ(0, SimpleStringHelpers::ToUpperChar(0x0289));
    EXPECT_EQ(0xFF21, SimpleStringHelpers::ToUpperChar(0xFF41));
    EXPECT_EQ(0xFF3A, SimpleStringHelpers::ToUpperChar(0xFF5A));
}

// The table against a reference built independently from Python's Unicode
// database with the early edition's differences applied.
TEST(SimpleStringHelpers, CaseTableMatchesTheReference)
{
    const std::string command = std::string("python3 ") + BRENIL_TEST_SCRIPTS_DIR + "/SimpleStringHelpersCaseTable.py";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    std::map<unsigned, unsigned> reference;
    int referenceCount = -1;
    char line[128];
    while (std::fgets(line, sizeof(line), pipe))
    {
        unsigned lower = 0, upper = 0;
        int count = 0;
        // The script prints one "count N" line and one line of two hex numbers per pair.
        if (std::sscanf(line, "count %d", &count) == 1)
            referenceCount = count;
        else if (std::sscanf(line, "%x %x", &lower, &upper) == 2)
            reference[lower] = upper;
    }
    // popen succeeds even if the shell cannot start python3, so the exit status is what reveals a
    // failed script.
    ASSERT_EQ(0, pclose(pipe));
    ASSERT_EQ(666, referenceCount);
    // The map merges repeated keys, so a size equal to the count also rules out duplicates in the
    // reference.
    ASSERT_EQ(666u, reference.size());

    int32_t count = 0;
    const SimpleStringHelpers::CasePair* table = SimpleStringHelpers::GetCaseTable(count);
    ASSERT_EQ(666, count);
    for (int32_t i = 0; i < count; ++i)
    {
        if (i > 0)
        {
            // Strictly rising keys rule out duplicates. With equal counts and each key found in
            // the reference, the two tables hold the same pairs.
            EXPECT_LT(table[i - 1].Lower, table[i].Lower) << i;
        }
        const auto found = reference.find(table[i].Lower);
        ASSERT_NE(reference.end(), found) << std::hex << table[i].Lower;
        EXPECT_EQ(found->second, table[i].Upper) << std::hex << table[i].Lower;
        EXPECT_EQ(static_cast<char16_t>(table[i].Upper), SimpleStringHelpers::ToUpperChar(table[i].Lower));
    }
}
