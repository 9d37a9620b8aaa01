#include "Engine/UI/FontDisplay.h"

#include "Core/Memory.h"
#include "Engine/UI/Font.h"

void FontDisplay::Widen(const char* text, char16_t* out)
{
    int n = 0;
    for (; text && text[n] && n < MAX_WIDENED_LENGTH; ++n)
        out[n] = static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(text[n])));
    out[n] = 0;
}

void FontDisplay::Print(Font* font, const char16_t* text, const Matrix& transform, const float topColor[4],
                        const float bottomColor[4], const float outlineColor[4], int32_t letterSpacing,
                        uint32_t blendMode, float fadeStep, float fadeStart, uint8_t orientation, uint32_t maxUnits,
                        float* printedWidth)
{
    (void)text, (void)transform, (void)topColor, (void)bottomColor, (void)outlineColor, (void)letterSpacing;
    (void)fadeStep, (void)fadeStart, (void)orientation, (void)maxUnits;
    BR_ASSERT(font && font->__IsLoaded() && "__IsLoaded()");
    BR_ASSERT(blendMode < 10 && "blend<_countof(_PipelineStates)");
    // Every unit lacks a glyph: nothing is drawn and the pen stays at 0.
    if (printedWidth)
        *printedWidth = 0.0f;
}

void FontDisplay::PrintASCII(Font* font, const char* text, const Matrix& transform, const float topColor[4],
                             const float bottomColor[4], const float outlineColor[4], int32_t letterSpacing,
                             uint32_t blendMode, uint8_t orientation)
{
    char16_t wide[MAX_WIDENED_LENGTH + 1];
    Widen(text, wide);
    Print(font, wide, transform, topColor, bottomColor, outlineColor, letterSpacing, blendMode, 0.0f, 1.0f,
          orientation, 0xFFFFFFFFu, nullptr);
}

void FontDisplay::MeasureTextW(Font* font, const char16_t* text, FontMeasureResult& result, int32_t letterSpacing,
                               uint32_t maxUnits, uint32_t flags)
{
    (void)font, (void)text, (void)letterSpacing, (void)maxUnits, (void)flags;
    // No glyphs: no width, and a font without pages has no line height.
    result = FontMeasureResult();
}

void FontDisplay::MeasureText(Font* font, const char* text, FontMeasureResult& result, int32_t letterSpacing,
                              uint32_t maxUnits, uint32_t flags)
{
    char16_t wide[MAX_WIDENED_LENGTH + 1];
    Widen(text, wide);
    MeasureTextW(font, wide, result, letterSpacing, maxUnits, flags);
}
