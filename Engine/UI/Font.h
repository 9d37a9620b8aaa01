// Font: the font resource (class 3), one face at one pixel size and outline
// width, read from a pre-rasterised "BinFont" file in "common/Fonts": glyph
// pages 1024 texels wide and a table of glyph records sorted by code. The
// resource name carries the face, the outline width after '#' and the size
// after '~' ("arial#2~024"); the file is named after the whole name.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Engine/Scene/Resource.h"

class DeviceTexture;

// One glyph, as stored in the file (16 bytes, little-endian).
struct FontGlyph
{
    uint32_t Code;    // the UTF-16 unit, or the key of a surrogate pair
    uint8_t Page;
    int8_t OffsetX;   // added to the pen for the image's left edge
    int8_t OffsetY;   // rows of the image above the baseline
    uint8_t Advance;  // pixels the pen moves
    uint16_t Left, Right;  // texel columns; Right is exclusive
    uint16_t Top, Bottom;  // texel rows; Bottom is exclusive
};
static_assert(sizeof(FontGlyph) == 16, "file layout");

class Font : public Resource
{
public:
    static constexpr uint32_t BINFONT_MAGIC = 0x23F20AE3u;
    static constexpr uint32_t BINFONT_VERSION = 6;
    static constexpr uint32_t PAGE_WIDTH = 1024;
    static constexpr const char* DIRECTORY = "common/Fonts";
    static constexpr int MAX_FACE_NAME = 127;

    // Parses the name: the face (lower-cased, cut at '#' and '~' when the
    // name has a '~'), the outline width and the size.
    explicit Font(const char* name);
    ~Font() override;

    uint32_t GetResourceClass() const override { return RESOURCECLASS_FONT; }
    // Reads the BinFont file and makes the page textures; on failure the
    // source TTF fallback runs and the load fails.
    bool Load() override;
    // Frees the CPU pages, hands the page textures to the render thread for
    // release and sets the line height to 0. The glyphs stay.
    void Clear();

    // Parses a whole BinFont file held in memory into the font's pages and
    // glyphs: every field is checked against what remains, glyphs must lie
    // inside their pages and come in strictly ascending code order. False
    // (with nothing kept) for anything else.
    bool ParseBinFont(const uint8_t* data, uint32_t size);

    // The glyph of exactly that code, or null (lower-bound search).
    const FontGlyph* FindGlyph(uint32_t code) const;

    const char* GetFaceName() const { return FaceName; }
    int GetSize() const { return Size; }
    int GetOutlineWidth() const { return OutlineWidth; }
    bool IsTwoBytesPerTexel() const { return TwoBytesPerTexel; }
    uint32_t GetLineHeight() const { return LineHeight; }
    uint32_t GetPageCount() const { return static_cast<uint32_t>(PageHeights.Size()); }
    uint32_t GetPageHeight(uint32_t page) const { return page < GetPageCount() ? PageHeights[page] : 0; }
    // The page's device texture (render thread), or null.
    DeviceTexture* GetPageTexture(uint32_t page) const
    {
        return page < static_cast<uint32_t>(PageTextures.Size()) ? PageTextures[page] : nullptr;
    }
    // The CPU copy of a page while no texture was made from it, or null.
    const uint8_t* GetPagePixels(uint32_t page) const
    {
        return page < static_cast<uint32_t>(PagePixels.Size()) ? PagePixels[page] : nullptr;
    }
    const DynArray<FontGlyph>& GetGlyphs() const { return Glyphs; }
    uint32_t GetMemorySize() const { return MemorySize; }

private:
    bool LoadBinFont();
    void CreatePageTextures();
    // Logs the fallback and reads the source file; no glyph is made.
    void LoadSourceTTF();
    void FreePagePixels();

    char FaceName[MAX_FACE_NAME + 1] = {};
    int Size = 0;
    int OutlineWidth = 0;
    bool TwoBytesPerTexel = false;
    DynArray<uint32_t> PageHeights;
    DynArray<uint8_t*> PagePixels;
    DynArray<DeviceTexture*> PageTextures;
    DynArray<FontGlyph> Glyphs;
    uint32_t LineHeight = 0;
    uint32_t MemorySize = 0;
};
