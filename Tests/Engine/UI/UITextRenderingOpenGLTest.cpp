// Texts on Mesa through the renderer, the resource loader and the OpenGL ES
// device, with the sample fonts the font compiler made: glyph coverage read
// back against FreeType's own rendering (through the Python binding), colour
// tags, the literal mode, the 512-quad batches and the outline fonts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Engine/UI/Font.h"
#include "Engine/UI/FontDisplay.h"
#include "Engine/UI/UIFontTable.h"
#include "Engine/UI/UIScreen.h"
#include "Engine/UI/UITextBase.h"
#include "Tests/Engine/UI/UIScreenOpenGLFixture.h"
#include "Tests/Support/TestFiles.h"

#ifdef BRENIL_SAMPLE_DATA_DIR
namespace
{
bool IsRed(const uint8_t* p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; }
bool IsWhite(const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }

class UITextRenderingOpenGLTest : public UIScreenOpenGLFixture
{
protected:
    void SetUp() override
    {
        SavedFonts = gUIFontTable.FontDefinitions;
        UIScreenOpenGLFixture::SetUp();
        if (IsSkipped())
            return;
        gUIFontTable.FontDefinitions.Reset();
        for (uint32_t outline : {0u, 2u})
        {
            gUIFontTable.FontDefinitions.Add(UIFontDefinition());
            gUIFontTable.FontDefinitions.Last().Font = NameString("dejavusans");
            gUIFontTable.FontDefinitions.Last().OutlineWidth = outline;
            gUIFontTable.FontDefinitions.Last().SupportedSizes.Add(20);
        }
    }
    void TearDown() override
    {
        // The screen takes its texts with it.
        UIScreenOpenGLFixture::TearDown();
        gUIFontTable.FontDefinitions = SavedFonts;
    }
    void Start()
    {
        ASSERT_NO_FATAL_FAILURE(UIScreenOpenGLFixture::Start(640, 480));
        // The compiled sample fonts go where the engine looks for them.
        char shaders[FILESYSTEM_MAX_PATH];
        ASSERT_TRUE(FileSystem::GetPhysicalPath("Shaders", nullptr, "Common", shaders, sizeof(shaders)));
        const std::string fonts = std::string(shaders) + "/../Fonts";
        TestSupport::RunCommand("mkdir -p '" + fonts + "' && cp '" + std::string(BRENIL_SAMPLE_DATA_DIR) +
                                "/data/common/Fonts/'dejavusans*~020.BinFont '" + fonts + "/'");
    }
    UIText* Text(const char* text, float x, float baseline, uint32_t outline = 0)
    {
        UIText* element = new UIText();
        element->SetFont("DejaVuSans", 20, true, outline);
        element->SetText(text);
        element->SetPositionXYZ(x, baseline, 0.0f);
        element->SetLinearColorRGBA(1, 1, 1, 1);
        Screen->AddChild(element);
        return element;
    }
    // The RGBA bytes at (x, y), y from the top.
    const uint8_t* At(uint32_t x, uint32_t y) const { return &Pixels[(size_t(y) * FrameWidth + x) * 4]; }
    int Count(uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1, bool (*test)(const uint8_t*)) const
    {
        int n = 0;
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1 && x < FrameWidth; ++x)
                n += test(At(x, y)) ? 1 : 0;
        return n;
    }

    DynArray<UIFontDefinition> SavedFonts;
};
}  // namespace

TEST_F(UITextRenderingOpenGLTest, GlyphsMatchFreeTypeAtTheirPenPositions)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // "Day 3" and a character whose image lies at page column 900 or more.
    UIText* text = Text("Day 3", 100.0f, 200.0f);
    Font* font = text->GetFont();
    ASSERT_NE(font, nullptr);
    ASSERT_GT(font->GetLineHeight(), 0u);
    std::string line = "Day 3";
    for (const FontGlyph& g : font->GetGlyphs())
        if (g.Left >= 900 && g.Code < 127 && g.Code > 32)
        {
            line += static_cast<char>(g.Code);
            break;
        }
    ASSERT_EQ(line.size(), 6u) << "no glyph at column 900 or beyond";
    text->SetText(line.c_str());
    Frame();

    // The reference: FreeType's bitmaps placed at the pen positions, as rows
    // of coverage values around the baseline.
    int status = -1;
    const std::string out = TestSupport::RunTestScript(
        "binfont_fixture.py", "render 20 '" + line + "' 100 200 " + std::to_string(Width) + " 160 240", &status);
    ASSERT_EQ(status, 0) << out;
    std::istringstream in(out);
    int checked = 0, lit = 0;
    for (uint32_t y = 160; y < 240; ++y)
        for (uint32_t x = 0; x < Width; ++x)
        {
            int expected = -1;
            in >> expected;
            ASSERT_GE(expected, 0) << "short reference";
            const uint8_t* p = At(x, y);
            ASSERT_NEAR(int(p[0]), expected, 2) << "at " << x << ", " << y;
            ++checked;
            lit += expected > 0 ? 1 : 0;
        }
    EXPECT_GT(lit, 100);
}

TEST_F(UITextRenderingOpenGLTest, ColourTagsAndTheLiteralMode)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const char* tagged = "|#color=FF0000|12|#defaultcolor|34";
    Text(tagged, 50.0f, 100.0f);
    UIText* literal = Text(tagged, 50.0f, 200.0f);
    literal->RaiseFlag(UIFLAG_NOSPECIALTAGSUBSTITUTION);
    Frame();
    Font* font = literal->GetFont();
    ASSERT_NE(font, nullptr);
    FontMeasureResult twelve, all, bars;
    FontDisplay::MeasureTextW(font, u"12", twelve, 0, 0xFFFFFFFFu, 1);
    FontDisplay::MeasureTextW(font, u"1234", all, 0, 0xFFFFFFFFu, 1);
    FontDisplay::MeasureTextW(font, u"|#color=FF0000|12|#defaultcolor|34", bars, 0, 0xFFFFFFFFu, 1);
    const uint32_t split = 50 + twelve.Width, end = 50 + all.Width;
    // "12" red, "34" in the starting white, nothing beyond.
    EXPECT_GT(Count(50, split, 80, 105, IsRed), 20);
    EXPECT_EQ(Count(50, split, 80, 105, IsWhite), 0);
    EXPECT_GT(Count(split, end, 80, 105, IsWhite), 20);
    EXPECT_EQ(Count(split, end, 80, 105, IsRed), 0);
    EXPECT_EQ(Count(end + 2, Width, 80, 105, IsWhite), 0);
    // Literally: bars and tag texts printed in white, as wide as measured.
    EXPECT_EQ(Count(0, Width, 180, 205, IsRed), 0);
    EXPECT_GT(Count(50 + bars.Width - 20, 50 + bars.Width, 180, 205, IsWhite), 5);
    EXPECT_EQ(Count(50 + bars.Width + 2, Width, 180, 205, IsWhite), 0);
}

TEST_F(UITextRenderingOpenGLTest, ATextBoxCarriesAColourTagIntoItsNextLines)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    UITextBox* box = new UITextBox();
    box->SetFont("DejaVuSans", 20, true, 0);
    box->SetSizeXY(400.0f, 200.0f);
    box->SetText("|#color=FF0000|11\n22\n33|#defaultcolor|44\n55");
    box->SetPositionXYZ(50.0f, 100.0f, 0.0f);
    box->SetLinearColorRGBA(1, 1, 1, 1);
    Screen->AddChild(box);
    Frame();
    ASSERT_EQ(box->GetRenderLineCount(), 4);
    Font* font = box->GetFont();
    ASSERT_NE(font, nullptr);
    FontMeasureResult two;
    FontDisplay::MeasureTextW(font, u"22", two, 0, 0xFFFFFFFFu, 1);
    const uint32_t lineHeight = font->GetLineHeight();
    // Rows of each line: the pen's baseline row is the box's top plus whole
    // line heights; glyph pixels lie within a line height above it.
    auto rows = [&](int line, bool (*test)(const uint8_t*)) {
        const uint32_t base = 100 + uint32_t(line) * lineHeight;
        return Count(50, 50 + 2 * two.Width + 4, base - lineHeight + 2, base + 4, test);
    };
    // The red of the first line lasts through the second and the start of
    // the third; the reset makes "44" and the last line white again.
    for (int line : {0, 1})
    {
        EXPECT_GT(rows(line, IsRed), 20) << line;
        EXPECT_EQ(rows(line, IsWhite), 0) << line;
    }
    EXPECT_GT(Count(50, 50 + two.Width, 100 + lineHeight + 2, 100 + 2 * lineHeight + 4, IsRed), 20);
    EXPECT_GT(Count(50 + two.Width, 50 + 2 * two.Width + 2, 100 + lineHeight + 2, 100 + 2 * lineHeight + 4, IsWhite),
              20);
    EXPECT_GT(rows(3, IsWhite), 20);
    EXPECT_EQ(rows(3, IsRed), 0);
}

TEST_F(UITextRenderingOpenGLTest, SixHundredCharactersDrawInTwoBatches)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Text(std::string(600, '.').c_str(), 0.0f, 100.0f);
    FontDisplay::ResetBatchCount();
    Frame();
    EXPECT_EQ(FontDisplay::GetBatchCount(), 2u);  // 512 + 88 quads
}

TEST_F(UITextRenderingOpenGLTest, OutlineFontsRingTheFill)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    UIText* text = Text("HH", 100.0f, 100.0f, 2);
    ASSERT_NE(text->GetFont(), nullptr);
    EXPECT_TRUE(text->GetFont()->IsTwoBytesPerTexel());
    text->SetOutlineColor(Vector(1, 0, 0, 1));
    Frame();
    // The fill is white, the ring around it red; on a row through the bars,
    // red comes before the first white pixel.
    EXPECT_GT(Count(95, 160, 75, 105, IsWhite), 20);
    EXPECT_GT(Count(95, 160, 75, 105, IsRed), 20);
    int firstRed = -1, firstWhite = -1;
    for (uint32_t x = 90; x < 160 && firstWhite < 0; ++x)
    {
        if (firstRed < 0 && IsRed(At(x, 92)))
            firstRed = int(x);
        if (IsWhite(At(x, 92)))
            firstWhite = int(x);
    }
    EXPECT_GE(firstRed, 0);
    EXPECT_LT(firstRed, firstWhite);
}
#endif
