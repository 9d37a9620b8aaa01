// BrenilFontCompiler: rasterises the UI fonts into the "BinFont" files the
// engine reads, with FreeType, from the faces that fontconfig finds.
//
//   BrenilFontCompiler LIST.json OUTPUT_DIR
//
// The list (the same file the data compiler turns into "Fonts.Config"):
//   {"Faces": [{"Font": "dejavusans", "Family": "DejaVu Sans",
//               "Outline width": 0, "Supported sizes": [12, 20, 32]}, ...],
//    "Files": [{"Name": "vuzev$l.ttf", "Family": "DejaVu Sans", "Size": 12}]}
// Each face gives one file per size, "<font>~<size:03>.BinFont" or, with an
// outline, "<font>#<outline>~<size:03>.BinFont"; each entry of "Files" one
// file named "<name>.BinFont". A family that fontconfig only substitutes is
// an error: the fonts must be the ones asked for.
//
// Glyph images are FreeType's bitmaps (offsets = bitmap left and top),
// packed on shelves into pages 1024 texels wide with two empty texels
// around each. Plain fonts have one byte per texel (coverage); outline fonts
// two (luminance: the fill; alpha: the fill with its stroked outline).
// Exit status 0 when every file was written.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H
#include <json/json.h>
#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kMagic = 0x23F20AE3u;
constexpr uint32_t kVersion = 6;
constexpr int kPageWidth = 1024;
// Pack allocates each page at this full height; CompileFont then writes only the rows in use.
constexpr int kMaxPageHeight = 1024;
// The gap is shared: neighbours in a row stand two texels apart, not four, because each glyph adds
// the padding only on its far side.
constexpr int kPadding = 2;

// Rasterise fills in the code, offsets, advance, size and images; Pack adds Page, Left and Top.
// Both images are row by row without gaps, and when Outline is filled it has the same size as
// Fill.
struct Glyph
{
    uint32_t Code = 0;
    int Page = 0;
    int OffsetX = 0, OffsetY = 0, Advance = 0;
    int Left = 0, Top = 0, Width = 0, Height = 0;
    std::vector<uint8_t> Fill;     // Width x Height coverage
    std::vector<uint8_t> Outline;  // Width x Height fill with outline (outline fonts)
};

struct Page
{
    // Rows in use, counted from the top and including the padding below the lowest glyph.
    int Height = 0;
    std::vector<uint8_t> Texels;  // kPageWidth x kMaxPageHeight x bytes per texel
};

// Counts failed entries over the whole run. An error does not stop the run, so one bad font leaves
// the others to be built, and main turns the count into the exit status.
int gErrors = 0;

void Error(const std::string& what)
{
    std::fprintf(stderr, "BrenilFontCompiler: %s\n", what.c_str());
    ++gErrors;
}

// The characters every font holds: printable ASCII, Latin-1 and Latin
// Extended-A (the Polish letters among them).
std::vector<uint32_t> CharacterSet()
{
    // The upper bounds are exclusive, so the control codes 127 to 159 are left out. The ranges
    // give 95 + 224 codes and the punctuation 8 more, 327 in all, without duplicates. This is what
    // is asked for; characters the face lacks are dropped later.
    std::vector<uint32_t> codes;
    for (uint32_t c = 32; c < 127; ++c)
        codes.push_back(c);
    for (uint32_t c = 160; c < 0x180; ++c)
        codes.push_back(c);
    for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2026u, 0x20ACu})
        codes.push_back(c);
    return codes;
}

// The file of the family, or "" when fontconfig has only a substitute.
std::string FindFace(const std::string& family)
{
    // The text is parsed as a fontconfig name, so characters such as ':' and '-' act as pattern
    // syntax rather than as part of the family.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pattern)
        return "";
    // FcFontMatch expects both substitutions to have been applied to the pattern first.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    std::string file;
    if (match)
    {
        // These strings belong to the match, so the path is copied into file before the match is
        // destroyed.
        FcChar8* matchedFamily = nullptr;
        FcChar8* path = nullptr;
        // FcFontMatch returns the nearest font even when the family is not installed, so a match
        // alone proves nothing. Only the comparison of names, ignoring case, tells the wanted
        // family from a substitute.
        if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
            FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
            strcasecmp(reinterpret_cast<const char*>(matchedFamily), family.c_str()) == 0)
            file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
    }
    return file;
}

// Renders one character at the size already set on the face. False means that the glyph is to be
// left out: CompileFont drops it without counting an error, and whatever was put in out is
// discarded with it.
bool Rasterise(FT_Library library, FT_Face face, FT_Stroker stroker, uint32_t code, int outline, Glyph& out)
{
    // Index 0 is the face's "missing glyph" image; skipping it keeps that box out of the font.
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0)
        return false;
    out.Code = code;
    // Advances are in 1/64 pixel, and adding 32 rounds to the nearest: 620 (9.69 pixels) becomes
    // 652 >> 6 = 10.
    out.Advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
    FT_Glyph fillGlyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &fillGlyph) != 0)
        return false;
    // The conversion replaces the outline glyph by its bitmap (and frees it).
    FT_Glyph fill = fillGlyph;
    if (FT_Glyph_To_Bitmap(&fill, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0)
    {
        // A failed conversion leaves the original glyph alone, so it still has to be freed here.
        FT_Done_Glyph(fillGlyph);
        return false;
    }
    const FT_BitmapGlyph fillBitmap = reinterpret_cast<FT_BitmapGlyph>(fill);
    bool ok = true;
    if (outline == 0)
    {
        out.OffsetX = fillBitmap->left;
        out.OffsetY = fillBitmap->top;
        out.Width = static_cast<int>(fillBitmap->bitmap.width);
        out.Height = static_cast<int>(fillBitmap->bitmap.rows);
        out.Fill.assign(static_cast<size_t>(out.Width) * out.Height, 0);
        // Copied row by row because the bitmap's pitch can be larger than its width. A space has
        // no rows, so it keeps an empty image and only its advance counts.
        for (int y = 0; y < out.Height; ++y)
            std::memcpy(out.Fill.data() + y * out.Width, fillBitmap->bitmap.buffer + y * fillBitmap->bitmap.pitch,
                        static_cast<size_t>(out.Width));
    }
    else
    {
        FT_Glyph strokeGlyph = nullptr;
        // The face's slot still holds the loaded outline, so a second copy can be stroked. The
        // arguments 0, 1 choose the outside border and free the input, so strokeGlyph is the one
        // handle to release, also when a later step fails.
        ok = FT_Get_Glyph(face->glyph, &strokeGlyph) == 0 &&
             FT_Glyph_StrokeBorder(&strokeGlyph, stroker, 0, 1) == 0 &&
             FT_Glyph_To_Bitmap(&strokeGlyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0;
        if (ok)
        {
            const FT_BitmapGlyph s = reinterpret_cast<FT_BitmapGlyph>(strokeGlyph);
            // The image spans both bitmaps.
            const int left = std::min(s->left, fillBitmap->left);
            // Tops are measured upwards from the baseline, so the upper edge is the larger value
            // and the lower edge is top minus rows. With tops 10 and 12 and rows 10 and 14, top is
            // 12, bottom is -2 and the height 14.
            const int top = std::max(s->top, fillBitmap->top);
            const int right = std::max(s->left + static_cast<int>(s->bitmap.width),
                                       fillBitmap->left + static_cast<int>(fillBitmap->bitmap.width));
            const int bottom = std::min(s->top - static_cast<int>(s->bitmap.rows),
                                        fillBitmap->top - static_cast<int>(fillBitmap->bitmap.rows));
            out.OffsetX = left;
            out.OffsetY = top;
            out.Width = std::max(0, right - left);
            out.Height = std::max(0, top - bottom);
            out.Fill.assign(static_cast<size_t>(out.Width) * out.Height, 0);
            out.Outline.assign(out.Fill.size(), 0);
            // Moves a bitmap from its own origin into the common box. Taking the maximum instead
            // of overwriting lets the fill be laid over the stroke without its faint edge texels
            // lowering what is there.
            auto blit = [&](const FT_BitmapGlyph b, std::vector<uint8_t>& target) {
                for (int y = 0; y < static_cast<int>(b->bitmap.rows); ++y)
                    for (int x = 0; x < static_cast<int>(b->bitmap.width); ++x)
                    {
                        const int tx = b->left - left + x, ty = top - b->top + y;
                        uint8_t& t = target[static_cast<size_t>(ty) * out.Width + tx];
                        t = std::max(t, b->bitmap.buffer[y * b->bitmap.pitch + x]);
                    }
            };
            blit(fillBitmap, out.Fill);
            blit(s, out.Outline);
            blit(fillBitmap, out.Outline);
        }
        if (strokeGlyph)
            FT_Done_Glyph(strokeGlyph);
    }
    (void)library;
    FT_Done_Glyph(fill);
    // The file stores the offsets as signed bytes and the advance as an unsigned one. Anything
    // outside these ranges is refused here, since the casts in CompileFont would wrap it.
    return ok && out.OffsetX >= -128 && out.OffsetX <= 127 && out.OffsetY >= -128 && out.OffsetY <= 127 &&
           out.Advance >= 0 && out.Advance <= 255;
}

// Shelf packing: glyphs sorted by height fill rows left to right; a glyph
// that does not fit the page's remaining height starts the next page.
void Pack(std::vector<Glyph>& glyphs, std::vector<Page>& pages, int bytesPerTexel)
{
    // The pointers stay valid because glyphs itself is neither resized nor reordered in here; only
    // this list is sorted.
    std::vector<Glyph*> order;
    for (Glyph& g : glyphs)
        order.push_back(&g);
    // With the tallest first, the glyphs of a row have similar heights and little room is lost.
    // The stable sort keeps equal heights in their given order, so the same input gives the same
    // layout.
    std::stable_sort(order.begin(), order.end(), [](const Glyph* a, const Glyph* b) { return a->Height > b->Height; });
    int x = kPadding, y = kPadding, rowHeight = 0;
    auto newPage = [&]() {
        pages.push_back(Page());
        // Filled with zeros, so that padding and unused space are empty without being written
        // again.
        pages.back().Texels.assign(static_cast<size_t>(kPageWidth) * kMaxPageHeight * bytesPerTexel, 0);
        x = kPadding;
        y = kPadding;
        rowHeight = 0;
    };
    // There is a page even when there are no glyphs, which keeps pages.back() valid; its Height
    // then stays 0.
    newPage();
    for (Glyph* g : order)
    {
        // The right padding must fit as well: at x = 1000 a width of 22 just fits (1024), while 23
        // starts a new row.
        if (x + g->Width + kPadding > kPageWidth)
        {
            x = kPadding;
            y += rowHeight + kPadding;
            rowHeight = 0;
        }
        // Tested after the row change, when y is final. As heights never increase, only the first
        // glyph of a row can fail this.
        if (y + g->Height + kPadding > kMaxPageHeight)
            newPage();
        g->Page = static_cast<int>(pages.size()) - 1;
        g->Left = x;
        g->Top = y;
        Page& page = pages.back();
        for (int row = 0; row < g->Height; ++row)
            for (int col = 0; col < g->Width; ++col)
            {
                const size_t src = static_cast<size_t>(row) * g->Width + col;
                uint8_t* texel =
                    page.Texels.data() + (static_cast<size_t>(y + row) * kPageWidth + x + col) * bytesPerTexel;
                if (bytesPerTexel == 1)
                    texel[0] = g->Fill[src];
                else
                {
                    texel[0] = g->Fill[src];     // luminance: the fill
                    texel[1] = g->Outline[src];  // alpha: fill with outline
                }
            }
        // The last row may be shorter than the space it was offered, so the height follows the
        // glyphs placed and not y alone.
        page.Height = std::max(page.Height, y + g->Height + kPadding);
        x += g->Width + kPadding;
        rowHeight = std::max(rowHeight, g->Height);
    }
}

// Writes the lowest byte first whatever the machine's byte order: 6 becomes 06 00 00 00.
void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Keeps the low 16 bits, lowest byte first. Texel coordinates reach at most 1024, which is written
// as 00 04.
void PutU16(std::string& out, uint32_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// Builds one font from lookup to file: find the face, rasterise, pack, serialise, write. Each
// failure is reported through Error before returning false, so the caller only counts successes.
bool CompileFont(FT_Library library, const std::string& family, int size, int outline, const std::string& path)
{
    const std::string file = FindFace(family);
    if (file.empty())
    {
        Error("no face of the family \"" + family + "\" (fontconfig offers only a substitute)");
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &face) != 0)
    {
        Error("cannot open " + file);
        return false;
    }
    // A width of 0 means "the same as the height".
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0)
    {
        FT_Done_Face(face);
        Error("cannot set size " + std::to_string(size) + " of " + file);
        return false;
    }
    FT_Stroker stroker = nullptr;
    if (outline)
    {
        FT_Stroker_New(library, &stroker);
        // The radius is in 1/64 pixel, so an outline of 2 gives 128. For plain fonts the stroker
        // stays null and Rasterise does not touch it.
        FT_Stroker_Set(stroker, outline * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    }
    std::vector<Glyph> glyphs;
    for (uint32_t code : CharacterSet())
    {
        Glyph g;
        if (Rasterise(library, face, stroker, code, outline, g))
            glyphs.push_back(std::move(g));
    }
    // Rounded up to whole pixels: 897/64 becomes 960 >> 6 = 15. It must be read before the face is
    // released, which owns the metrics.
    const uint32_t lineHeight = static_cast<uint32_t>((face->size->metrics.height + 63) >> 6);
    if (stroker)
        FT_Stroker_Done(stroker);
    FT_Done_Face(face);

    const int bytesPerTexel = outline ? 2 : 1;
    std::vector<Page> pages;
    Pack(glyphs, pages, bytesPerTexel);
    // Records are written in ascending character code. Pack has stored its results in the glyphs
    // themselves, so they may move now.
    std::sort(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& b) { return a.Code < b.Code; });

    // The whole file is put together in memory, so nothing is created on disk before the font is
    // complete.
    std::string out;
    PutU32(out, kMagic);
    PutU32(out, kVersion);
    out.push_back(static_cast<char>(outline ? 1 : 0));
    PutU32(out, static_cast<uint32_t>(pages.size()));
    // All heights come before the texels, since they give the length of each page's block: a
    // height of 40 in an outline font means 1024 x 40 x 2 = 81920 bytes.
    for (const Page& page : pages)
        PutU32(out, static_cast<uint32_t>(page.Height));
    for (const Page& page : pages)
        out.append(reinterpret_cast<const char*>(page.Texels.data()),
                   static_cast<size_t>(kPageWidth) * page.Height * bytesPerTexel);
    PutU32(out, static_cast<uint32_t>(glyphs.size()));
    for (const Glyph& g : glyphs)
    {
        // Each record takes 16 bytes: the code, four single bytes and four 16-bit edges. Right and
        // bottom are exclusive, so Left 2 and Width 8 are written as 2 and 10.
        PutU32(out, g.Code);
        out.push_back(static_cast<char>(g.Page));
        out.push_back(static_cast<char>(static_cast<int8_t>(g.OffsetX)));
        out.push_back(static_cast<char>(static_cast<int8_t>(g.OffsetY)));
        out.push_back(static_cast<char>(g.Advance));
        PutU16(out, static_cast<uint32_t>(g.Left));
        PutU16(out, static_cast<uint32_t>(g.Left + g.Width));
        PutU16(out, static_cast<uint32_t>(g.Top));
        PutU16(out, static_cast<uint32_t>(g.Top + g.Height));
    }
    PutU32(out, lineHeight);

    std::ofstream stream(path, std::ios::binary);
    stream.write(out.data(), static_cast<std::streamsize>(out.size()));
    // A failed open also leaves the stream in a failed state, so this one test covers opening and
    // writing.
    if (!stream)
    {
        Error("cannot write " + path);
        return false;
    }
    return true;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s LIST.json OUTPUT_DIR\n", argv[0]);
        // Status 2 stands for a run that could not begin; failed fonts give 1 at the end.
        return 2;
    }
    std::ifstream in(argv[1]);
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    if (!in || !Json::parseFromStream(builder, in, &root, &errors) || !root.isObject())
    {
        std::fprintf(stderr, "%s: not a font list (%s)\n", argv[1], errors.c_str());
        return 2;
    }
    const std::string output = argv[2];
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0 || !FcInit())
    {
        std::fprintf(stderr, "BrenilFontCompiler: FreeType or fontconfig did not start\n");
        return 2;
    }
    int written = 0;
    for (const Json::Value& face : root["Faces"])
    {
        // Missing members read as an empty string or 0. A missing outline therefore means a plain
        // font, while a missing name or size is caught by the check below.
        const std::string font = face["Font"].asString();
        const std::string family = face["Family"].asString();
        const int outline = face["Outline width"].asInt();
        for (const Json::Value& sizeValue : face["Supported sizes"])
        {
            const int size = sizeValue.asInt();
            // A slash would lead out of the output directory, and the bound on size keeps the
            // number within the three digits of the file name.
            if (font.empty() || font.find('/') != std::string::npos || size <= 0 || size > 255 || outline < 0 || outline > 16)
            {
                Error("bad face entry for \"" + font + "\"");
                continue;
            }
            char name[512];
            // "dejavusans" at size 12 gives "dejavusans~012", and with an outline of 2
            // "dejavusans#2~012".
            if (outline)
                std::snprintf(name, sizeof(name), "%s#%d~%03d", font.c_str(), outline, size);
            else
                std::snprintf(name, sizeof(name), "%s~%03d", font.c_str(), size);
            written += CompileFont(library, family, size, outline, output + "/" + name + ".BinFont") ? 1 : 0;
        }
    }
    for (const Json::Value& file : root["Files"])
    {
        const std::string name = file["Name"].asString();
        const int size = file["Size"].asInt();
        const int outline = file["Outline width"].asInt();
        if (name.empty() || name.find('/') != std::string::npos || size <= 0 || size > 255 || outline < 0 ||
            outline > 16)
        {
            Error("bad file entry \"" + name + "\"");
            continue;
        }
        written += CompileFont(library, file["Family"].asString(), size, outline, output + "/" + name + ".BinFont")
                       ? 1
                       : 0;
    }
    FT_Done_FreeType(library);
    // fontconfig frees what reading its configuration allocated only here.
    FcFini();
    std::printf("%s: %d font file(s), %d error(s)\n", output.c_str(), written, gErrors);
    return gErrors ? 1 : 0;
}
