// FontDisplay: measures texts and draws them with a Font. Texts are UTF-16;
// the 8-bit entry points widen theirs first (at most 2047 bytes, each byte
// one unit by sign extension). Printing runs on the render thread; measuring
// on any thread that holds a loaded font. This form has no glyph pages yet:
// the binary font reader comes with the UI fonts, and until then a font has
// no glyphs, so nothing is printed and every text measures 0 wide.
#pragma once

#include <cstdint>

class Font;
struct Matrix;

struct FontMeasureResult
{
    int32_t Width = 0;
    uint32_t LineHeight = 0;
    uint32_t Reserved[2] = {0, 0};
};

class FontDisplay
{
public:
    static constexpr int MAX_WIDENED_LENGTH = 2047;

    // Draws the text at the transform's origin, baseline at y = 0, in the
    // top and bottom colours with the outline colour; the printed width goes
    // to `printedWidth` when given. The font must be loaded.
    static void Print(Font* font, const char16_t* text, const Matrix& transform, const float topColor[4],
                      const float bottomColor[4], const float outlineColor[4], int32_t letterSpacing, uint32_t blendMode,
                      float fadeStep, float fadeStart, uint8_t orientation, uint32_t maxUnits, float* printedWidth);
    // Print with no fade, no unit limit and no width output.
    static void PrintASCII(Font* font, const char* text, const Matrix& transform, const float topColor[4],
                           const float bottomColor[4], const float outlineColor[4], int32_t letterSpacing,
                           uint32_t blendMode, uint8_t orientation);
    // Flags bit 0 keeps the last glyph's advance.
    static void MeasureTextW(Font* font, const char16_t* text, FontMeasureResult& result, int32_t letterSpacing,
                             uint32_t maxUnits, uint32_t flags);
    // A null text counts as empty.
    static void MeasureText(Font* font, const char* text, FontMeasureResult& result, int32_t letterSpacing,
                            uint32_t maxUnits, uint32_t flags);

    // The 8-bit text widened into `out` (MAX_WIDENED_LENGTH + 1 units).
    static void Widen(const char* text, char16_t* out);
};
