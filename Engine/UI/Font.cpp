/*
 * Loads a compiled bitmap font and answers glyph lookups. Load clears the old pages, LoadBinFont
 * reads the whole file, ParseBinFont checks it and copies pages and glyphs into the members, and
 * CreatePageTextures hands the pages to the renderer. With the renderer running, the pixels pass
 * to the texture jobs and the font keeps the textures; otherwise the pixels stay in PagePixels.
 * PageHeights and PageTextures are indexed by a glyph's Page, and Glyphs stays sorted by Code,
 * which FindGlyph relies on.
 */
#include "Engine/UI/Font.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/Graphics/TextureCreationJob.h"
#include "Engine/Graphics/TextureFormat.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/BrenilRendererStreamingInterface.h"

namespace
{
// Bounded little-endian cursor over a file held in memory.
struct BinFontCursor
{
    const uint8_t* P;
    const uint8_t* End;

    uint32_t Remaining() const { return static_cast<uint32_t>(End - P); }
    bool Bytes(void* out, uint32_t n)
    {
        // Compares with what is left instead of advancing P first, so a large n cannot carry the
        // pointer past End. A failed read moves nothing and leaves `out` as it was.
        if (Remaining() < n)
            return false;
        std::memcpy(out, P, n);
        P += n;
        return true;
    }
    bool U32(uint32_t& out)
    {
        uint8_t b[4];
        if (!Bytes(b, 4))
            return false;
        // Put together byte by byte, so the result does not depend on the machine's byte order: 01
        // 02 00 00 gives 513.
        out = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        return true;
    }
    bool U8(uint8_t& out) { return Bytes(&out, 1); }
};

bool ReadGlyph(BinFontCursor& in, FontGlyph& g)
{
    uint8_t b[16];
    if (!in.Bytes(b, 16))
        return false;
    g.Code = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    g.Page = b[4];
    // The offsets are signed, unlike the advance: a byte of 0xFE means -2.
    g.OffsetX = static_cast<int8_t>(b[5]);
    g.OffsetY = static_cast<int8_t>(b[6]);
    g.Advance = b[7];
    g.Left = static_cast<uint16_t>(b[8] | b[9] << 8);
    g.Right = static_cast<uint16_t>(b[10] | b[11] << 8);
    g.Top = static_cast<uint16_t>(b[12] | b[13] << 8);
    g.Bottom = static_cast<uint16_t>(b[14] | b[15] << 8);
    return true;
}
}  // namespace

// The name may carry an outline width and a size behind the face: "DejaVuSans#2~16" gives the face
// "dejavusans", OutlineWidth 2 and Size 16. The '#' is looked for only when there is a '~'.
// TwoBytesPerTexel is a first value here; ParseBinFont replaces it with the file's own flag.
Font::Font(const char* name) : Resource(name)
{
    char copy[MAX_FACE_NAME + 1];
    std::snprintf(copy, sizeof(copy), "%s", name ? name : "");
    char* tilde = std::strchr(copy, '~');
    if (tilde)
    {
        Size = std::atoi(tilde + 1);
        *tilde = 0;
        if (char* hash = std::strchr(copy, '#'))
        {
            OutlineWidth = std::atoi(hash + 1);
            *hash = 0;
        }
    }
    for (int i = 0; copy[i] && i < MAX_FACE_NAME; ++i)
        FaceName[i] = (copy[i] >= 'A' && copy[i] <= 'Z') ? static_cast<char>(copy[i] + ('a' - 'A')) : copy[i];
    TwoBytesPerTexel = OutlineWidth != 0;
}

Font::~Font()
{
    Clear();
    // Clear leaves the glyphs alone, so they are dropped separately.
    Glyphs.Reset();
}

void Font::FreePagePixels()
{
    for (uint8_t*& block : PagePixels)
    {
        MemoryFree(block);
        block = nullptr;
    }
    PagePixels.Reset();
}

void Font::Clear()
{
    FreePagePixels();
    for (DeviceTexture*& texture : PageTextures)
        if (texture)
        {
            BrenilRendererStreamingInterface::ReleaseTextureJob(texture, false);
            texture = nullptr;
        }
    PageTextures.Reset();
    PageHeights.Reset();
    LineHeight = 0;
    MemorySize = 0;
    SetSize(0);
}

// Reads into locals and touches the members only once the last field has been read, so a false
// return leaves the font as it was. The order is fixed: magic, version, texel flag, page count,
// page heights, page pixels, glyph count, glyphs, line height. Each failure after the first page
// block has been allocated must go through freePages.
bool Font::ParseBinFont(const uint8_t* data, uint32_t size)
{
    BinFontCursor in{data, data + size};
    uint32_t magic = 0, version = 0, pageCount = 0;
    uint8_t twoBytes = 0;
    if (!in.U32(magic) || magic != BINFONT_MAGIC || !in.U32(version) || version != BINFONT_VERSION ||
        !in.U8(twoBytes) || twoBytes > 1 || !in.U32(pageCount))
        return false;
    const uint32_t texelBytes = twoBytes ? 2 : 1;
    // Each page needs its height field: the count is bounded by what remains.
    if (pageCount > in.Remaining() / 4)
        return false;
    DynArray<uint32_t> heights;
    for (uint32_t i = 0; i < pageCount; ++i)
    {
        uint32_t height = 0;
        if (!in.U32(height) || height > 0xFFFFu)
            return false;
        heights.Add(height);
    }
    DynArray<uint8_t*> pages;
    auto freePages = [&pages]() {
        for (uint8_t* block : pages)
            MemoryFree(block);
        pages.Reset();
    };
    for (uint32_t i = 0; i < pageCount; ++i)
    {
        // Multiplied in 64 bits so that a tall page cannot wrap; once it is known to fit in the
        // remaining bytes, the casts to 32 bits below lose nothing.
        const uint64_t bytes = uint64_t(PAGE_WIDTH) * heights[i] * texelBytes;
        if (bytes > in.Remaining())
        {
            freePages();
            return false;
        }
        // A page of height 0 still gets a block of one byte, which keeps `pages` in step with
        // `heights`.
        uint8_t* block = static_cast<uint8_t*>(CountedMalloc(bytes ? static_cast<uint32_t>(bytes) : 1));
        in.Bytes(block, static_cast<uint32_t>(bytes));
        pages.Add(block);
    }
    uint32_t glyphCount = 0;
    // A glyph record takes 16 bytes, so the count is tested before room is reserved for it: 100
    // bytes left allow at most 6 glyphs.
    if (!in.U32(glyphCount) || glyphCount > in.Remaining() / 16)
    {
        freePages();
        return false;
    }
    DynArray<FontGlyph> glyphs;
    glyphs.SetMaxSize(static_cast<int>(glyphCount));
    for (uint32_t i = 0; i < glyphCount; ++i)
    {
        FontGlyph g;
        // The page test must come before heights[g.Page] is read. Codes must rise strictly, so a
        // duplicate or unsorted code refuses the file; the binary search in FindGlyph depends on
        // this.
        const bool ok = ReadGlyph(in, g) && g.Page < pageCount && g.Left <= g.Right && g.Right <= PAGE_WIDTH &&
                        g.Top <= g.Bottom && g.Bottom <= heights[g.Page] &&
                        (glyphs.IsEmpty() || glyphs.Last().Code < g.Code);
        if (!ok)
        {
            freePages();
            return false;
        }
        glyphs.Add(g);
    }
    uint32_t lineHeight = 0;
    if (!in.U32(lineHeight))
    {
        freePages();
        return false;
    }

    FreePagePixels();
    TwoBytesPerTexel = twoBytes != 0;
    PageHeights = heights;
    // Only the pointers are copied: the blocks now belong to PagePixels, and freePages must not
    // run after this.
    PagePixels = pages;
    Glyphs = glyphs;
    LineHeight = lineHeight;
    return true;
}

bool Font::LoadBinFont()
{
    FileReader reader;
    if (!reader.Open(GetName(), "BinFont", DIRECTORY, 0))
        return false;
    uint32_t size = 0;
    uint8_t* data = ReadWholeFile(reader, size);
    reader.Close();
    // ParseBinFont copies what it keeps, so the file's buffer can be freed whether it succeeded or
    // not.
    const bool ok = data && ParseBinFont(data, size);
    MemoryFree(data);
    return ok;
}

void Font::CreatePageTextures()
{
    const uint32_t format = TwoBytesPerTexel ? TEXTUREFORMAT_A8L8 : TEXTUREFORMAT_A8;
    MemorySize = 0;
    if (!gBrenilRenderer.IsRunning())
    {
        // No device to make textures on: the pages stay on the CPU.
        for (uint32_t height : PageHeights)
            MemorySize += height * (TwoBytesPerTexel ? 4096u : 1024u);
        SetSize(MemorySize);
        return;
    }
    DynArray<FontTextureCreationJob*> jobs;
    for (int i = 0; i < PageHeights.Size(); ++i)
    {
        const uint32_t bytes = PageHeights[i] * (TwoBytesPerTexel ? 4096u : 1024u);
        MemorySize += bytes;
        // The job takes the block; the data size is the memory counted.
        const uint32_t dataSize = PageHeights[i] * PAGE_WIDTH * (TwoBytesPerTexel ? 2u : 1u);
        FontTextureCreationJob* job = new FontTextureCreationJob(PAGE_WIDTH, PageHeights[i], 1, 0, format, 0, nullptr,
                                                                 PagePixels[i], dataSize, true);
        // The block now belongs to the job; a pointer left here could be freed a second time by
        // FreePagePixels.
        PagePixels[i] = nullptr;
        job->Submit(false);
        gBrenilRenderer.FlushTasks(false);
        jobs.Add(job);
    }
    PagePixels.Reset();
    // Waits only after the jobs have all been submitted, and in page order, so that
    // PageTextures[i] belongs to page i. The texture is read after Wait and before the job is
    // deleted.
    for (FontTextureCreationJob* job : jobs)
    {
        job->Wait();
        PageTextures.Add(job->Texture);
        delete job;
    }
    SetSize(MemorySize);
}

void Font::LoadSourceTTF()
{
    Clear();
    GameConsole::Print(1, 2, "Unable to load binary font file. Reading the source TTF (%s)", FaceName);
    FileReader reader;
    uint32_t size = 0;
    uint8_t* data = nullptr;
    if (reader.Open(FaceName, nullptr, DIRECTORY, 0))
        data = ReadWholeFile(reader, size);
    // The characters a rasteriser would have to make: Latin-1 and every
    // character the string table uses in any language.
    constexpr uint32_t kWords = 196608 / 32;
    uint32_t* set = static_cast<uint32_t*>(CountedMalloc(kWords * 4));
    std::memset(set, 0, kWords * 4);
    for (uint32_t c = 0; c < 256; ++c)
        set[c / 32] |= 1u << (c % 32);
    if (gStringManager)
        for (uint32_t slot = 0; slot < LANGUAGE_COUNT; ++slot)
            gStringManager->CollectUsedCharacters(slot, set, kWords);
    // No rasteriser is part of the engine: fonts are compiled ahead.
    MemoryFree(set);
    MemoryFree(data);
}

// When the compiled file cannot be loaded, the font ends up without pages, textures or glyphs, and
// FindGlyph then returns null for every code.
bool Font::Load()
{
    Clear();
    if (!LoadBinFont())
    {
        LoadSourceTTF();
        Glyphs.Reset();
        return false;
    }
    CreatePageTextures();
    return true;
}

// Finds the first glyph whose code is not below the one wanted, then checks for equality. With
// codes 32, 65 and 97, looking for 70 ends at index 2, where 97 does not match, so the result is
// null. The pointer leads into Glyphs and must not be kept across a Load.
const FontGlyph* Font::FindGlyph(uint32_t code) const
{
    int lo = 0, hi = Glyphs.Size();
    while (lo < hi)
    {
        const int mid = (lo + hi) / 2;
        if (Glyphs[mid].Code < code)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < Glyphs.Size() && Glyphs[lo].Code == code ? &Glyphs[lo] : nullptr;
}
