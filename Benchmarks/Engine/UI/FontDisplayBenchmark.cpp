// Measuring 3072 UTF-16 units of Latin text with FontDisplay::MeasureTextW
// (a halving search per character over a font of 352 glyphs) beside a plain
// loop that sums advances from a 64K-entry table indexed by the unit: the
// cost of the sorted glyph table against a direct lookup; wrapping the same
// text into a 400-unit text box beside FreeType summing the advances of the
// same units (FT_Get_Advance, DejaVu Sans at 20 px). Reported: ns per unit.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/UI/Font.h"
#include "Engine/UI/FontDisplay.h"
#include "Engine/UI/UITextBase.h"

namespace
{
void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A BinFont of one 1024 x 64 page with glyphs for 32..383, advance 5 to 14.
std::string MakeFont()
{
    std::string out;
    PutU32(out, Font::BINFONT_MAGIC);
    PutU32(out, Font::BINFONT_VERSION);
    out.push_back(0);
    PutU32(out, 1);
    PutU32(out, 64);
    out.append(1024 * 64, '\0');
    PutU32(out, 352);
    for (uint32_t code = 32; code < 384; ++code)
    {
        PutU32(out, code);
        const uint8_t bytes[12] = {0, 1, 10, static_cast<uint8_t>(5 + code % 10), 2, 0, 10, 0, 2, 0, 14, 0};
        out.append(reinterpret_cast<const char*>(bytes), sizeof(bytes));
    }
    PutU32(out, 16);
    return out;
}

std::vector<char16_t> MakeText()
{
    static const char kWords[] = "The shelter holds for another day; the stove burns and the radio hums. ";
    std::vector<char16_t> text;
    for (size_t i = 0; text.size() < 3072; ++i)
        text.push_back(static_cast<char16_t>(kWords[i % (sizeof(kWords) - 1)]));
    text.push_back(0);
    return text;
}

// The benchmark font parsed into `font`; false (the run skipped) when it does not parse.
bool ParseBenchFont(Font& font, benchmark::State& state)
{
    const std::string bytes = MakeFont();
    if (font.ParseBinFont(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size())))
        return true;
    state.SkipWithError("font did not parse");
    return false;
}

void BM_FontDisplayMeasure3072(benchmark::State& state)
{
    Font font("bench~020");
    if (!ParseBenchFont(font, state))
        return;
    const std::vector<char16_t> text = MakeText();
    for (auto _ : state)
    {
        FontMeasureResult result;
        FontDisplay::MeasureTextW(&font, text.data(), result, 0, 0xFFFFFFFFu, 1);
        benchmark::DoNotOptimize(result.Width);
    }
    state.counters["ns/unit"] = benchmark::Counter(3072.0, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_FontDisplayMeasure3072);

void BM_PlainAdvanceTableSum3072(benchmark::State& state)
{
    std::vector<uint8_t> advances(65536, 0);
    for (uint32_t code = 32; code < 384; ++code)
        advances[code] = static_cast<uint8_t>(5 + code % 10);
    const std::vector<char16_t> text = MakeText();
    for (auto _ : state)
    {
        int32_t width = 0;
        for (size_t i = 0; text[i]; ++i)
            width += advances[text[i]];
        benchmark::DoNotOptimize(width);
    }
    state.counters["ns/unit"] = benchmark::Counter(3072.0, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainAdvanceTableSum3072);

// A text box whose render side measures with the benchmark's font.
class BenchTextBox : public UITextBox
{
public:
    explicit BenchTextBox(Font* font) { _Font = font; }
    ~BenchTextBox() override { _Font = nullptr; }
};

void BM_TextBoxWordWrap3072(benchmark::State& state)
{
    Font font("bench~020");
    if (!ParseBenchFont(font, state))
        return;
    const std::vector<char16_t> text = MakeText();
    BenchTextBox* box = new BenchTextBox(&font);
    box->RenderSetSize(Vector(400, 300, 0, 0));
    for (auto _ : state)
    {
        box->RenderSetText(text.data());
        benchmark::DoNotOptimize(box->GetRenderLineCount());
    }
    box->Release();
    state.counters["ns/unit"] = benchmark::Counter(3072.0, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_TextBoxWordWrap3072);

void BM_FreeTypeAdvanceSum3072(benchmark::State& state)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 ||
        FT_New_Face(library, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, 20) != 0)
    {
        state.SkipWithError("DejaVu Sans (fonts-dejavu-core) did not open");
        if (library)
            FT_Done_FreeType(library);
        return;
    }
    const std::vector<char16_t> text = MakeText();
    for (auto _ : state)
    {
        FT_Fixed width = 0;
        for (size_t i = 0; text[i]; ++i)
        {
            FT_Fixed advance = 0;
            FT_Get_Advance(face, FT_Get_Char_Index(face, text[i]), FT_LOAD_DEFAULT, &advance);
            width += advance;
        }
        benchmark::DoNotOptimize(width);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    state.counters["ns/unit"] = benchmark::Counter(3072.0, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_FreeTypeAdvanceSum3072);
}  // namespace
