// Loading a font: Font::Load of a BinFont file with four 1024 x 512 one-byte
// pages (read through the file system, every field checked, the pages made
// into textures on the render thread of the OpenGL ES device on Mesa) beside
// the reference doing only the unavoidable work (fread of the same file and
// four glTexImage2D of its pages on the render thread), and beside FreeType
// alone rasterising the glyphs of a font that size at run time (the Latin
// range of DejaVu Sans at 20 px, FT_Load_Char with rendering), which the
// precompiled pages replace. Reported: time per load.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/RenderTask.h"
#include "Engine/UI/Font.h"
#include "Tests/Engine/Graphics/OpenGLFrameSupport.h"

namespace
{
const uint32_t kPages = 4, kPageHeight = 512;

std::string SourceRoot()
{
    const std::string file = __FILE__;
    return file.substr(0, file.rfind("/Benchmarks/"));
}

void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A BinFont of four 1024 x 512 pages, 352 glyphs spread over them.
std::string MakeFont()
{
    std::string out;
    PutU32(out, Font::BINFONT_MAGIC);
    PutU32(out, Font::BINFONT_VERSION);
    out.push_back(0);
    PutU32(out, kPages);
    for (uint32_t page = 0; page < kPages; ++page)
        PutU32(out, kPageHeight);
    for (uint32_t page = 0; page < kPages; ++page)
    {
        std::string pixels(Font::PAGE_WIDTH * kPageHeight, '\0');
        for (size_t i = 0; i < pixels.size(); i += 7)
            pixels[i] = static_cast<char>(i * 31);
        out += pixels;
    }
    PutU32(out, 352);
    for (uint32_t code = 32; code < 384; ++code)
    {
        PutU32(out, code);
        const uint32_t slot = code - 32;
        const uint16_t left = static_cast<uint16_t>((slot % 64) * 16), top = static_cast<uint16_t>((slot / 64) * 20);
        const uint8_t bytes[12] = {static_cast<uint8_t>(slot % kPages), 1, 14, 12,
                                   static_cast<uint8_t>(left & 0xFF), static_cast<uint8_t>(left >> 8),
                                   static_cast<uint8_t>((left + 12) & 0xFF), static_cast<uint8_t>((left + 12) >> 8),
                                   static_cast<uint8_t>(top & 0xFF), static_cast<uint8_t>(top >> 8),
                                   static_cast<uint8_t>((top + 16) & 0xFF), static_cast<uint8_t>((top + 16) >> 8)};
        out.append(reinterpret_cast<const char*>(bytes), sizeof(bytes));
    }
    PutU32(out, 24);
    return out;
}

// The renderer on Mesa with the font file where the engine looks for fonts.
class FontRig
{
public:
    bool Start(std::string& error)
    {
        if (!Rig.Start(SourceRoot(), 640, 480, 1.0f))
        {
            error = Rig.Error;
            return false;
        }
        char shaders[FILESYSTEM_MAX_PATH];
        if (!FileSystem::GetPhysicalPath("Shaders", nullptr, "Common", shaders, sizeof(shaders)))
        {
            error = "no font folder";
            return false;
        }
        const std::string folder = std::string(shaders) + "/../Fonts";
        std::system(("mkdir -p '" + folder + "'").c_str());
        Path = folder + "/bench~020.BinFont";
        const std::string bytes = MakeFont();
        FILE* f = std::fopen(Path.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        {
            if (f)
                std::fclose(f);
            error = "cannot write the font";
            return false;
        }
        std::fclose(f);
        return true;
    }
    // The reference leaves no texture bound, the font's pages are released
    // by the renderer: nothing of GL's state passes on.
    void Stop() { Rig.Stop(); }
    glframe::FrameRig Rig;
    std::string Path;
};

// False (the run skipped) when the rig does not start.
bool StartRig(FontRig& rig, benchmark::State& state)
{
    std::string error;
    if (rig.Start(error))
        return true;
    rig.Stop();
    state.SkipWithError(error.c_str());
    return false;
}

void BM_FontLoadFourPages(benchmark::State& state)
{
    FontRig rig;
    if (!StartRig(rig, state))
        return;
    for (auto _ : state)
    {
        Font font("bench~020");
        if (!font.Load() || font.GetPageCount() != kPages || !font.GetPageTexture(kPages - 1))
        {
            state.SkipWithError("the font did not load");
            break;
        }
        font.Clear();
        gBrenilRenderer.FlushTasks(true);
    }
    rig.Stop();
}
// A fixed count of loads: each run starts the renderer on Mesa (about a
// second), which a search for the count would do five times over.
BENCHMARK(BM_FontLoadFourPages)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// Render thread: the four pages of the file at the payload's pointer made
// into textures and deleted again.
void UploadPages(BrenilRenderer* renderer, uint32_t argument, RenderTaskStream& stream)
{
    (void)renderer, (void)argument;
    const std::vector<uint8_t>* data = stream.GetPointer<std::vector<uint8_t>>();
    if (!data || data->size() < 13 + kPages * (Font::PAGE_WIDTH * kPageHeight + 4))
        return;
    GLuint names[kPages];
    glGenTextures(kPages, names);
    const uint8_t* page = data->data() + 13 + 4 * kPages;
    for (uint32_t i = 0; i < kPages; ++i)
    {
        glBindTexture(GL_TEXTURE_2D, names[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, Font::PAGE_WIDTH, kPageHeight, 0, GL_ALPHA, GL_UNSIGNED_BYTE, page);
        page += Font::PAGE_WIDTH * kPageHeight;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glFinish();
    glDeleteTextures(kPages, names);
}

void BM_FreadAndTexImageFourPages(benchmark::State& state)
{
    FontRig rig;
    if (!StartRig(rig, state))
        return;
    std::vector<uint8_t> data;
    for (auto _ : state)
    {
        FILE* f = std::fopen(rig.Path.c_str(), "rb");
        if (!f)
        {
            state.SkipWithError("the font file did not open");
            break;
        }
        std::fseek(f, 0, SEEK_END);
        data.resize(static_cast<size_t>(std::ftell(f)));
        std::fseek(f, 0, SEEK_SET);
        const size_t read = std::fread(data.data(), 1, data.size(), f);
        std::fclose(f);
        benchmark::DoNotOptimize(read);
        gBrenilRenderer.BeginCall(UploadPages, 0, 8).PutPointer(&data);
        gBrenilRenderer.FlushTasks(true);
    }
    rig.Stop();
}
BENCHMARK(BM_FreadAndTexImageFourPages)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FreeTypeRasteriseLatin20(benchmark::State& state)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 ||
        FT_New_Face(library, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, 20) != 0)
    {
        if (library)
            FT_Done_FreeType(library);
        state.SkipWithError("DejaVu Sans (fonts-dejavu-core) did not open");
        return;
    }
    for (auto _ : state)
    {
        uint32_t covered = 0;
        for (FT_ULong code = 32; code < 384; ++code)
            if (FT_Load_Char(face, code, FT_LOAD_RENDER) == 0)
                covered += face->glyph->bitmap.rows;
        benchmark::DoNotOptimize(covered);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeRasteriseLatin20)->Unit(benchmark::kMillisecond);
}  // namespace
