// The BinFont reader over arbitrary bytes: the first eight bytes are made the
// magic and version half of the time, so that most inputs reach the page and
// glyph tables. A read either keeps a consistent font (every glyph inside its
// page, codes ascending) or fails and keeps nothing; measuring the result
// never reads outside it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Core/Memory.h"
#include "Engine/UI/Font.h"
#include "Engine/UI/FontDisplay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 22))
        return 0;
    gAssertionsEnabled = 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    if ((data[0] & 1) && bytes.size() >= 8)
    {
        const uint32_t head[2] = {Font::BINFONT_MAGIC, Font::BINFONT_VERSION};
        std::memcpy(bytes.data(), head, 8);
    }
    Font font("fuzz~020");
    if (!font.ParseBinFont(bytes.data(), static_cast<uint32_t>(bytes.size())))
        return 0;
    const DynArray<FontGlyph>& glyphs = font.GetGlyphs();
    for (int i = 0; i < glyphs.Size(); ++i)
    {
        const FontGlyph& g = glyphs[i];
        if (g.Page >= font.GetPageCount() || g.Right > Font::PAGE_WIDTH || g.Bottom > font.GetPageHeight(g.Page) ||
            g.Left > g.Right || g.Top > g.Bottom || (i && glyphs[i - 1].Code >= g.Code))
            __builtin_trap();
    }
    char16_t text[64];
    for (int i = 0; i < 63; ++i)
        text[i] = static_cast<char16_t>(data[i % size] | (data[(i + 1) % size] & 0x3) << 8 | 0x20);
    text[63] = 0;
    FontMeasureResult result;
    FontDisplay::MeasureTextW(&font, text, result, 1, 0xFFFFFFFFu, 0);
    return 0;
}
