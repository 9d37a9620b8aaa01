// The console's line formatter gives the bytes vsnprintf gives, for the
// conversions it does itself and for those it hands on, whole and cut to
// every buffer size; lines without a log thread reach standard error whole.
#include <gtest/gtest.h>

#include <cinttypes>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "Core/GameConsole.h"

namespace
{
// Text is the whole buffer, terminator and untouched bytes included, and Length is the number of
// characters stored before the terminator.
struct Formatted
{
    std::string Text;
    size_t Length;
};

// The buffer starts out filled with 0x7f, so a byte written past the terminator shows up as a
// difference. A va_list is used up by the call that reads it, which is why this function and
// Reference each start their own from the same arguments.
Formatted Own(size_t size, const char* format, ...)
{
    std::string buffer(size, '\x7f');
    va_list args;
    va_start(args, format);
    const size_t length = GameConsole::FormatLine(&buffer[0], size, format, args);
    va_end(args);
    return {buffer, length};
}

Formatted Reference(size_t size, const char* format, ...)
{
    std::string buffer(size, '\x7f');
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(&buffer[0], size, format, args);
    va_end(args);
    // vsnprintf returns the length the full line would have had, so it is brought down to what was
    // stored: 25 characters into 8 bytes count as 7. A negative result turns into a huge number
    // and ends up as size - 1 too.
    return {buffer, static_cast<size_t>(length) < size ? static_cast<size_t>(length) : size - 1};
}

// Every buffer size from 1 to past the whole line: the stored bytes
// (terminator included, the rest untouched) and the length agree.
#define EXPECT_SAME_AS_VSNPRINTF(...)                                                         \
    for (size_t size = 1; size < 72; ++size)                                                  \
    {                                                                                         \
        const Formatted own = Own(size, __VA_ARGS__);                                         \
        const Formatted reference = Reference(size, __VA_ARGS__);                             \
        EXPECT_EQ(own.Text, reference.Text) << #__VA_ARGS__ << " in " << size << " bytes";    \
        EXPECT_EQ(own.Length, reference.Length) << #__VA_ARGS__ << " in " << size << " bytes"; \
    }
}  // namespace

TEST(GameConsoleFormatLine, OwnConversionsMatchVsnprintf)
{
    EXPECT_SAME_AS_VSNPRINTF("Storing Entry date [%d] - %d:%d", 12, 7, 45);
    EXPECT_SAME_AS_VSNPRINTF("plain text, no conversion");
    EXPECT_SAME_AS_VSNPRINTF("%d %i %d %d", 0, -1, INT_MIN, INT_MAX);
    EXPECT_SAME_AS_VSNPRINTF("%u %u %x %X %x", 0u, UINT_MAX, 0xBEEFu, 0xC0FFEEu, 0u);
    EXPECT_SAME_AS_VSNPRINTF("%ld %lu %lld %llu %llx", LONG_MIN, ULONG_MAX, LLONG_MIN, ULLONG_MAX, ULLONG_MAX);
    // The casts give each argument the exact type its length modifier reads; a variadic call
    // converts nothing to fit the format.
    EXPECT_SAME_AS_VSNPRINTF("%zu %zd %jd %ju %td", size_t(123456789), ptrdiff_t(-42), intmax_t(-7), uintmax_t(7),
                             ptrdiff_t(-3));
    // These values do not fit the short types and have to wrap before printing: 27680, 4464, 56,
    // 44 and 2345.
    EXPECT_SAME_AS_VSNPRINTF("%hd %hu %hhd %hhu %hx", -300000, 70000, -200, 300, 0x12345);
    // The sign comes before the zeros, so -42 gives -0042. A minus flag overrides the zero flag,
    // and a number wider than its field is printed whole.
    EXPECT_SAME_AS_VSNPRINTF("[%5d|%-5d|%05d|%-05d|%05d]", -42, -42, -42, 42, 1234567);
    EXPECT_SAME_AS_VSNPRINTF("[%08X|%-8x|%2u|%02d:%02d]", 0xABCu, 0xABCu, 12345u, 6, 5);
    EXPECT_SAME_AS_VSNPRINTF("[%s|%10s|%-10s|%2s|%s]", "abc", "abc", "abc", "abcdef", "");
    EXPECT_SAME_AS_VSNPRINTF("[%s]", static_cast<const char*>(nullptr));
    // The final %%d prints a percent sign and the letter d, and must not consume an argument.
    EXPECT_SAME_AS_VSNPRINTF("[%c%c|%3c|%-3c] 100%% %%d", 'o', 'k', 'x', 'y');
}

TEST(GameConsoleFormatLine, OtherConversionsAreVsnprintfs)
{
    EXPECT_SAME_AS_VSNPRINTF("%.3f %g %e", 3.14159, 0.5, 1e10);
    EXPECT_SAME_AS_VSNPRINTF("%s %.6f, %.6f", "r0:", 1.0, -2.5);
    // A star takes its width or precision from the argument list ahead of the value, so handing a
    // conversion on must leave the list at the right place. The line is abc, then 42 padded to
    // six, +5, 5 behind a space, and 0xff.
    EXPECT_SAME_AS_VSNPRINTF("%.*s|%*d|%+d|% d|%#x", 3, "abcdef", 6, 42, 5, 5, 255u);
    EXPECT_SAME_AS_VSNPRINTF("%p %ls", static_cast<void*>(nullptr), L"wide");
    EXPECT_SAME_AS_VSNPRINTF("%05s|%lc", "zero", L'w');
}

TEST(GameConsoleFormatLine, ALongLineIsCutAtTheBuffer)
{
    const std::string word(10000, 'w');
    // 8191 characters and the terminator fill the buffer, so nothing after the first conversion
    // gets in.
    const Formatted own = Own(8192, "%s and %d", word.c_str(), 5);
    EXPECT_EQ(own.Length, 8191u);
    EXPECT_EQ(own.Text.substr(0, 8191), word.substr(0, 8191));
    EXPECT_EQ(own.Text[8191], '\0');
}

TEST(GameConsoleStandardError, ALineWithoutALogThreadIsWrittenWholeWithItsNewline)
{
    // With a log thread running the lines would take another route and the long one would be cut,
    // so the test depends on no other test leaving the console initialised.
    ASSERT_FALSE(GameConsole::IsRunning());
    const std::string text(5000, 'q');
    testing::internal::CaptureStderr();
    GameConsole::Print(0, 2, "line %d: %s", 1, text.c_str());
    GameConsole::PrintText(0, 0, "OstrakDiaryEntryPlainText");
    GameConsole::PrintWarning(2, "Storing Entry date [%d] - %d:%d", 3, 6, 0);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "line 1: " + text + "\nOstrakDiaryEntryPlainText\nStoring Entry date [3] - 6:0\n");
}

TEST(GameConsoleStandardError, ABatchWithoutALogThreadWritesTheSameLines)
{
    // The same calls with and without a batch give the same bytes: long
    // lines whole, every line with its newline, the order kept.
    ASSERT_FALSE(GameConsole::IsRunning());
    const std::string text(5000, 'q');
    // Each call prints 1206 lines: two for each of 600 rounds, and two more in rounds 0, 200 and
    // 400.
    auto calls = [&] {
        for (int i = 0; i < 600; ++i)
        {
            GameConsole::PrintText(0, 0, "OstrakDiaryEntryPlainText");
            GameConsole::PrintWarning(2, "Storing Entry date [%d] - %d:%d", i, 6, 0);
            if (i % 200 == 0)
            {
                GameConsole::Print(0, 2, "line %d: %s", i, text.c_str());
                GameConsole::Print(2, 4, "script %d", i);
            }
        }
    };
    testing::internal::CaptureStderr();
    calls();
    const std::string plain = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    {
        // The scope ends the batch before the captured text is read, so lines still held back are
        // out by then. The inner batch ends in the middle, and the second set of calls must still
        // follow the first in order.
        GameConsole::LineBatch batch;
        {
            GameConsole::LineBatch nested;
            calls();
        }
        calls();
    }
    const std::string batched = testing::internal::GetCapturedStderr();
    EXPECT_EQ(batched, plain + plain);
    // Guards the comparison above, which would also hold if both outputs were empty.
    EXPECT_NE(plain.find("Storing Entry date [599] - 6:0\n"), std::string::npos);
}
