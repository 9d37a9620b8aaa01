// Fonts: resource names, the BinFont reader over files of the independent
// Python writer (good ones and every kind of broken one), the load through
// the file system with its TTF fallback, the measuring rules, the sample
// font compiled by the font compiler measured against FreeType through
// Python, and the size choice of text elements against the font table.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Engine/UI/Font.h"
#include "Engine/UI/FontDisplay.h"
#include "Engine/UI/UIFontTable.h"
#include "Engine/UI/UITextBase.h"
#include "Tests/Support/TestFiles.h"
#include "Tests/Support/TestHelpers.h"

namespace
{
// The writer's fixtures, written once per process.
class BinFontFiles
{
public:
    static BinFontFiles& Get()
    {
        // A function-local static: the files are written at the first call, shared by the tests
        // that follow, and removed by the destructor when the process ends.
        static BinFontFiles files;
        return files;
    }
    bool Ok() const { return Written; }
    const std::string& Directory() const { return Dir; }
    std::string Bytes(const std::string& variant) const
    {
        return TestSupport::ReadFile(Dir + "/common/Fonts/" + variant + ".BinFont");
    }

private:
    // The common/Fonts layout lets the load test mount the same directory as "common". The folder
    // must exist before the script writes into it.
    BinFontFiles()
    {
        Dir = TestSupport::MakeTempDir("brenil_binfont_");
        TestSupport::RunCommand("mkdir -p '" + Dir + "/common/Fonts'");
        // Starts as a failure, so a script that never reports a status leaves Written false. The
        // good file must also have content.
        int status = -1;
        TestSupport::RunTestScript("binfont_fixture.py", "write '" + Dir + "/common/Fonts'", &status);
        Written = status == 0 && !Bytes("good").empty();
    }
    ~BinFontFiles() { TestSupport::RemoveTree(Dir); }
    std::string Dir;
    bool Written = false;
};

// Feeds the bytes straight to the reader, without the file system or the fallback that Load goes
// through.
bool Parse(Font& font, const std::string& bytes)
{
    return font.ParseBinFont(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
}

TEST(FontTest, ResourceNamesGiveFaceSizeAndOutline)
{
    const struct
    {
        const char* Name;
        const char* Face;
        int Size;
        int Outline;
        bool TwoBytes;
    } cases[] = {
        {"Arial#2~024", "arial", 24, 2, true},
        {"Arial#2", "arial#2", 0, 0, false},  // no '~': the whole name is the face
        {"DejaVuSans~020", "dejavusans", 20, 0, false},
        {"dejavusans~020_Polish", "dejavusans", 20, 0, false},
        {"vuzev$l.ttf", "vuzev$l.ttf", 0, 0, false},
        {"", "", 0, 0, false},
    };
    // In "Arial#2~024" the part before '#' is the face, lowered to "arial", 2 is the outline and
    // 024 the size 24. Text after the digits, such as "_Polish", changes neither face nor size.
    for (const auto& c : cases)
    {
        Font font(c.Name);
        EXPECT_STREQ(font.GetFaceName(), c.Face) << c.Name;
        EXPECT_EQ(font.GetSize(), c.Size) << c.Name;
        EXPECT_EQ(font.GetOutlineWidth(), c.Outline) << c.Name;
        EXPECT_EQ(font.IsTwoBytesPerTexel(), c.TwoBytes) << c.Name;
    }
}

TEST(FontTest, ReaderTakesTheWritersFileAndRefusesBrokenOnes)
{
    ASSERT_TRUE(BinFontFiles::Get().Ok()) << "the BinFont writer did not run";
    Font good("good");
    ASSERT_TRUE(Parse(good, BinFontFiles::Get().Bytes("good")));
    ASSERT_EQ(good.GetPageCount(), 2u);
    EXPECT_EQ(good.GetPageHeight(0), 16u);
    EXPECT_EQ(good.GetPageHeight(1), 12u);
    // The second page is checked by content as well, so a reader that mixed up where the pages
    // start would be noticed.
    EXPECT_EQ(good.GetPagePixels(1)[5], 0x22);
    EXPECT_EQ(good.GetLineHeight(), 15u);
    ASSERT_EQ(good.GetGlyphs().Size(), 3);
    const FontGlyph* b = good.FindGlyph('B');
    ASSERT_NE(b, nullptr);
    // Offsets are signed: a glyph may begin left of the pen position.
    EXPECT_EQ(b->OffsetX, -2);
    EXPECT_EQ(b->Right - b->Left, 6);
    // The file holds A, B and C. 'D' and '@' are the codes just above and just below that range,
    // so the search is tried past both ends.
    EXPECT_EQ(good.FindGlyph('D'), nullptr);
    EXPECT_EQ(good.FindGlyph('@'), nullptr);

    Font two("two");
    ASSERT_TRUE(Parse(two, BinFontFiles::Get().Bytes("two-byte")));
    EXPECT_TRUE(two.IsTwoBytesPerTexel());

    // A file without pages is valid, not an error.
    Font empty("empty");
    EXPECT_TRUE(Parse(empty, BinFontFiles::Get().Bytes("empty")));
    EXPECT_EQ(empty.GetPageCount(), 0u);

    for (const char* variant : {"version5", "version7", "truncated", "truncated-page", "page-out-of-range", "unsorted",
                                "duplicate", "outside-page", "outside-width", "huge-pages", "huge-glyphs"})
    {
        // A failed read keeps what the font had.
        Font font(variant);
        // The good file is read first, so the three glyphs found after the refusal prove that the
        // broken file replaced nothing.
        ASSERT_TRUE(Parse(font, BinFontFiles::Get().Bytes("good")));
        EXPECT_FALSE(Parse(font, BinFontFiles::Get().Bytes(variant))) << variant;
        EXPECT_EQ(font.GetGlyphs().Size(), 3) << variant;
    }
}

TEST(FontTest, LoadReadsCommonFontsAndFallsBackToTheSourceName)
{
    ASSERT_TRUE(BinFontFiles::Get().Ok());
    // Whatever earlier tests mounted is dropped, so font files can only come from the fixture
    // directory.
    FileSystem::UnmountAll();
    ASSERT_TRUE(FileSystem::MountDirectory("common", (BinFontFiles::Get().Directory() + "/common").c_str()));
    {
        Font one("good"), two("two-byte");
        EXPECT_TRUE(one.Load());
        EXPECT_TRUE(two.Load());
        // 28 rows of 1024 one-byte texels give 28672 bytes; the two-byte font must then report
        // 114688.
        EXPECT_EQ(one.GetMemorySize(), (16u + 12u) * 1024u);
        // Two-byte pages count four times the memory of one-byte pages.
        EXPECT_EQ(two.GetMemorySize(), 4 * one.GetMemorySize());

        for (const char* name : {"missing~020", "version5", "version7", "truncated", "unsorted", "page-out-of-range"})
        {
            Font font(name);
            // Starts true, so the check below fails unless Load really ran and returned false.
            bool loaded = true;
            const std::string log = TestSupport::Stderr([&] {
                loaded = font.Load();
                // Flushed inside the capture, so that the message has reached stderr before the
                // capture ends.
                GameConsole::Flush();
            });
            EXPECT_FALSE(loaded) << name;
            // Unlike the refused parse over a loaded font, these fonts had nothing before, so they
            // stay empty with line height 0.
            EXPECT_EQ(font.GetGlyphs().Size(), 0) << name;
            EXPECT_EQ(font.GetLineHeight(), 0u) << name;
            char expected[256];
            // The message names the face, not the resource: "missing~020" is reported as
            // "missing".
            std::snprintf(expected, sizeof(expected), "Unable to load binary font file. Reading the source TTF (%s)",
                          font.GetFaceName());
            EXPECT_NE(log.find(expected), std::string::npos) << name << ": " << log;
        }
    }
    FileSystem::UnmountAll();
}

TEST(FontTest, MeasuringCountsAdvancesAndTheLastImage)
{
    ASSERT_TRUE(BinFontFiles::Get().Ok());
    Font font("good");
    ASSERT_TRUE(Parse(font, BinFontFiles::Get().Bytes("good")));
    // A: advance 9, image 7; B: advance 8, image 6; C: advance 7, image 6.
    const struct
    {
        const char16_t* Text;
        int32_t Spacing;
        // The number of characters measured at most; 0xFFFFFFFF means the whole text and 0 gives
        // width 0.
        uint32_t Limit;
        // With 0 the width ends at the last glyph's image: "AB" with spacing 1 is 9 + 1 + 6 = 16.
        // With 1 the last character counts its full advance and spacing too: 9 + 8 + 2 = 19.
        uint32_t Flags;
        int32_t Width;
    } cases[] = {
        {u"AB", 1, 0xFFFFFFFFu, 0, 9 + 1 + 6},
        {u"AB", 1, 0xFFFFFFFFu, 1, 9 + 8 + 2},
        {u"AB", 0, 1, 0, 7},        // the limit cuts before B
        {u"AX", 0, 0xFFFFFFFFu, 0, 9},  // a last character without glyph: no image correction
        {u"AXB", 0, 0xFFFFFFFFu, 0, 9 + 6},
        {u"", 0, 0xFFFFFFFFu, 0, 0},
        {u"ABC", 0, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        FontMeasureResult r;
        FontDisplay::MeasureTextW(&font, c.Text, r, c.Spacing, c.Limit, c.Flags);
        EXPECT_EQ(r.Width, c.Width) << static_cast<int>(c.Text[0]) << " limit " << c.Limit << " flags " << c.Flags;
        // The line height comes from the font, so even the empty text and the limit of 0 report
        // 15.
        EXPECT_EQ(r.LineHeight, 15u);
        EXPECT_EQ(r.Reserved[0], 0u);
    }
    // 8-bit texts widen by sign extension: bytes past 0x7F find no glyph.
    FontMeasureResult r;
    FontDisplay::MeasureText(&font, "A\xC1", r, 0, 0xFFFFFFFFu, 0);
    // 0xC1 becomes 0xFFC1, which has no glyph. The result is A's full advance of 9, as for "AX"
    // above, not its image width of 7.
    EXPECT_EQ(r.Width, 9);
    FontDisplay::MeasureText(&font, nullptr, r, 0, 0xFFFFFFFFu, 0);
    EXPECT_EQ(r.Width, 0);
    // One more than the longest widened text, for the terminator.
    char16_t wide[FontDisplay::MAX_WIDENED_LENGTH + 1];
    FontDisplay::Widen("\x80z", wide);
    EXPECT_EQ(wide[0], 0xFF80);
    EXPECT_EQ(wide[1], u'z');
    EXPECT_EQ(FontDisplay::ToShortNormalized(1.0f), 32767);
    // Values outside the range are clamped, not wrapped.
    EXPECT_EQ(FontDisplay::ToShortNormalized(-2.0f), -32768);
    // 0.5 * 32767 is 16383.5, and the fraction is cut off, not rounded.
    EXPECT_EQ(FontDisplay::ToShortNormalized(0.5f), 16383);
}

#ifdef BRENIL_SAMPLE_DATA_DIR
// The sample font made by the font compiler: the Python reader checks every
// glyph against FreeType's own rendering and measures "Day 3"; the engine's
// reader and measure agree.
TEST(FontTest, CompiledSampleFontMeasuresAsFreeType)
{
    const std::string file = std::string(BRENIL_SAMPLE_DATA_DIR) + "/data/common/Fonts/dejavusans~020.BinFont";
    int status = -1;
    // The script gets the file, the pixel size and the text. It prints the width for flags 0, the
    // width for flags 1 and the line height, in the order they are read below.
    const std::string out = TestSupport::RunTestScript("binfont_fixture.py", "check '" + file + "' 20 'Day 3'", &status);
    ASSERT_EQ(status, 0) << out;
    std::istringstream in(out);
    int32_t width0 = -1, width1 = -1;
    uint32_t lineHeight = 0;
    in >> width0 >> width1 >> lineHeight;
    // Output that is not a number leaves width0 at zero or less, so the test stops here and shows
    // what the script printed.
    ASSERT_GT(width0, 0) << out;

    Font font("dejavusans~020");
    ASSERT_TRUE(Parse(font, TestSupport::ReadFile(file)));
    FontMeasureResult r;
    FontDisplay::MeasureTextW(&font, u"Day 3", r, 0, 0xFFFFFFFFu, 0);
    EXPECT_EQ(r.Width, width0);
    EXPECT_EQ(r.LineHeight, lineHeight);
    FontDisplay::MeasureTextW(&font, u"Day 3", r, 0, 0xFFFFFFFFu, 1);
    EXPECT_EQ(r.Width, width1);
}
#endif

// The size a text element asks for: the ladder, then the greatest compiled
// size not above it, up-scaled by whole factors past the largest.
class TextFontSizeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The font table is global. It is copied and emptied, so the choices below depend only on
        // the three definitions added here; TearDown puts the copy back, also after a failed
        // check.
        Saved = gUIFontTable.FontDefinitions;
        gUIFontTable.FontDefinitions.Reset();
        Add("arial", 0, {12, 20, 32});
        Add("big", 0, {12, 24, 48});
        // The same face with outline 2 is a definition of its own, so its sizes are not mixed with
        // those of plain arial.
        Add("arial", 2, {24});
    }
    void TearDown() override { gUIFontTable.FontDefinitions = Saved; }
    void Add(const char* face, uint32_t outline, std::initializer_list<uint8_t> sizes)
    {
        gUIFontTable.FontDefinitions.Add(UIFontDefinition());
        // The entry is filled in place through a reference, which is valid only until the next Add
        // to the table.
        UIFontDefinition& d = gUIFontTable.FontDefinitions.Last();
        d.Font = NameString(face);
        d.OutlineWidth = outline;
        for (uint8_t s : sizes)
            d.SupportedSizes.Add(s);
    }
    DynArray<UIFontDefinition> Saved;
};

TEST_F(TextFontSizeTest, LadderAndTableChooseTheFont)
{
    const struct
    {
        uint32_t In, Out;
    } ladder[] = {{8, 8}, {9, 8}, {16, 16}, {17, 16}, {33, 30}, {65, 60}, {129, 120}, {255, 240}, {300, 255}};
    // Sizes snap down to a step of the ladder, never up: 17 gives 16 and 33 gives 30. Anything
    // past the top, such as 300, ends at 255.
    for (const auto& c : ladder)
        EXPECT_EQ(UITextBase::SnapToSizeLadder(c.In), c.Out) << c.In;

    const struct
    {
        const char* Face;
        uint32_t Size;
        uint32_t Outline;
        const char* Name;
        // The factor that makes up for a size larger than any compiled one. For "big" at 100 the
        // largest is 48, which fits twice, so the text uses "big~048" at scale 2. "Arial" at 24
        // lies between 20 and 32, so it takes 20 and is not scaled.
        float Scale;
    } cases[] = {
        {"Arial", 24, 0, "arial~020", 1.0f},
        {"arial", 12, 0, "arial~012", 1.0f},
        {"arial", 10, 0, "arial~010", 1.0f},  // below every size: unchanged
        {"big", 100, 0, "big~048", 2.0f},
        {"big", 48, 0, "big~048", 1.0f},
        {"arial", 26, 2, "arial#2~024", 1.0f},
        {"unknown", 24, 0, "unknown~024", 1.0f},
    };
    for (const auto& c : cases)
    {
        UIText* text = new UIText();
        text->SetFont(c.Face, c.Size, true, c.Outline);
        // Covers the face in lower case, the outline and the chosen size in three digits. A face
        // missing from the table keeps the size asked for, as "unknown~024" shows.
        EXPECT_STREQ(text->GetFontResourceName(), c.Name) << c.Face << " " << c.Size;
        EXPECT_FLOAT_EQ(text->GetScaleY(), c.Scale) << c.Face << " " << c.Size;
        EXPECT_FLOAT_EQ(text->GetScaleX(), c.Scale) << c.Face << " " << c.Size;
        std::string lower = c.Face;
        // The element keeps its font name in lower case, so the expected name is lowered too. The
        // cast to unsigned char is needed because tolower is undefined for negative values other
        // than EOF.
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(text->GetFontName().GetTextSafe(), lower);
        text->Release();
    }
}
}  // namespace
