// FontDisplay: measures texts and draws them with a Font. Texts are UTF-16;
// the 8-bit entry points widen theirs first (at most 2047 bytes, each byte
// one unit by sign extension). Printing runs on the render thread, in batches
// of at most 512 quads from one fixed vertex array, a new batch whenever the
// glyph page changes; measuring runs on any thread that holds a loaded font.
#pragma once

#include <cstdint>

class Font;
struct FontGlyph;
struct Matrix;

struct FontMeasureResult
{
    int32_t Width = 0;
    uint32_t LineHeight = 0;
    uint32_t Reserved[2] = {0, 0};
};

// One corner of a glyph quad (16 bytes): pixels (y downwards), page texels,
// and the colour as normalised shorts (1.0 = 32767).
struct FontVertex
{
    int16_t X, Y;
    int16_t U, V;
    int16_t Color[4];
};
static_assert(sizeof(FontVertex) == 16, "vertex layout");

class FontDisplay
{
public:
    static constexpr int MAX_WIDENED_LENGTH = 2047;
    static constexpr uint32_t MAX_QUADS = 512;
    static constexpr uint32_t BLEND_MODES = 10;

    // Render thread, with the device states: the vertex declaration and the
    // pipeline states of every blend mode and page kind.
    static void Init();
    static void Shutdown();

    // Draws the text at the transform's origin, baseline at y = 0, in the
    // top and bottom colours with the outline colour; the printed width goes
    // to `printedWidth` when given. The font must be loaded. Character k
    // (from 0) fades by clamp(fadeStart + k * fadeStep, 0, 1).
    static void Print(Font* font, const char16_t* text, const Matrix& transform, const float topColor[4],
                      const float bottomColor[4], const float outlineColor[4], int32_t letterSpacing, uint32_t blendMode,
                      float fadeStep, float fadeStart, uint8_t orientation, uint32_t maxUnits, float* printedWidth);
    // Print with no fade, no unit limit and no width output.
    static void PrintASCII(Font* font, const char* text, const Matrix& transform, const float topColor[4],
                           const float bottomColor[4], const float outlineColor[4], int32_t letterSpacing,
                           uint32_t blendMode, uint8_t orientation);
    // Flags bit 0 keeps the last glyph's advance; without it the last
    // character counts by its image width.
    static void MeasureTextW(Font* font, const char16_t* text, FontMeasureResult& result, int32_t letterSpacing,
                             uint32_t maxUnits, uint32_t flags);
    // A null text counts as empty.
    static void MeasureText(Font* font, const char* text, FontMeasureResult& result, int32_t letterSpacing,
                            uint32_t maxUnits, uint32_t flags);

    // The 8-bit text widened into `out` (MAX_WIDENED_LENGTH + 1 units).
    static void Widen(const char* text, char16_t* out);
    // A colour component in -1..1 as a normalised short.
    static int16_t ToShortNormalized(float value);

    // The glyph of the character at `text[i]` (a surrogate pair combines
    // with the next unit when two units remain under `limit`); `units`
    // receives the units used (1 or 2). Null for a character without glyph.
    static const FontGlyph* NextGlyph(const Font* font, const char16_t* text, uint32_t i, uint32_t limit,
                                      uint32_t& units);

    // Draw calls made by Print since the last reset (tests).
    static uint32_t GetBatchCount();
    static void ResetBatchCount();
};
